#include "devices/RecordingEngine.h"

#include "core/AppSettings.h"
#include "core/BlockFile.h"
#include "core/SampleInfo.h"
#include "core/SettingKeys.h"
#include "core/ShowMessage.h"
#include "core/VPointer.h"
#include "devices/MediaLink.h"
#include "devices/PlaybackEngine.h"
#include "edit/SamplePrimitives.h"
#include "project/CursorList.h"
#include "project/Project.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace twr {

namespace {

constexpr std::uint32_t kRamChunkBytes = 32768;    // per channel: one memory block per track
constexpr std::uint32_t kMonitorBlockBytes = 4096; // 1024 stereo 16-bit frames
constexpr std::int32_t kRecordDecay = 10;
constexpr std::int32_t kMonitorDecay = 2;
constexpr std::size_t kRecordNameLength = 13;
constexpr std::size_t kRecordPathLength = 100;

std::int32_t PeakOf16(std::span<const std::int16_t> samples)
{
    std::int32_t peak = 0;
    for (std::int16_t s : samples)
        peak = std::max(peak, std::abs(static_cast<std::int32_t>(s)));
    return std::min(peak >> 8, 127);
}

std::int32_t PeakOf8(std::span<const std::int8_t> samples)
{
    std::int32_t peak = 0;
    for (std::int8_t s : samples)
        peak = std::max(peak, std::abs(static_cast<std::int32_t>(s)));
    return std::min(peak, 127);
}

} // namespace

RecordingEngine::RecordingEngine(PlaybackEngine& playback) : m_playback(playback), m_factory(&CreateProject)
{}

RecordingEngine::~RecordingEngine()
{
    StopRecording();
    CloseInput();
}

void RecordingEngine::SetNoticeFunction(WaveNoticeFunction function, void* context)
{
    m_noticeFunction = function ? function : &NoticeSignal::Raise;
    m_noticeContext = function ? context : &m_signal;
}

void RecordingEngine::SetProjectFactory(std::function<Project*(const ProjectParams&)> factory)
{
    m_factory = factory ? std::move(factory) : std::function<Project*(const ProjectParams&)>(&CreateProject);
}

std::string RecordingEngine::MarkButtonText() const
{
    return "Mark Cursor " + std::to_string(m_markNumber);
}

std::string RecordingEngine::StatusText() const
{
    return m_recording ? "Press right mousebutton to Stop recording" : "";
}

std::int64_t RecordingEngine::Overruns() const
{
    return m_device ? m_device->Underruns() : 0;
}

bool RecordingEngine::OpenDevice(std::int32_t bits, std::int32_t channels, std::int32_t rate)
{
    m_playback.CloseDevice();
    CloseInput();
    WaveFormat format;
    format.bits = bits;
    format.channels = channels;
    format.sampleRate = rate;
    WaveResult result = QueryWaveDevice(WaveDirection::Input, gSettings.recordDevice, format);
    if (result == WaveResult::Ok)
        m_device = OpenWaveDevice(WaveDirection::Input, gSettings.recordDevice, format, m_noticeFunction,
                                  m_noticeContext, result);
    if (!m_device) {
        ShowMessageF("The Waveform-Device cannot record this format!\nbecause:\n%s", WaveErrorText(result).c_str());
        return false;
    }
    return true;
}

void RecordingEngine::CloseInput()
{
    if (!m_device)
        return;
    m_device->Stop();
    m_device->Reset();
    // Blocks handed back by the reset are dropped unprocessed.
    while (m_device->TakeDone()) {
    }
    m_device.reset();
}

bool RecordingEngine::Submit(std::int32_t index, std::uint32_t bytes, BlockMode mode)
{
    std::span<std::int16_t> buffer = m_playback.OutputBuffer(index);
    if (buffer.size_bytes() < bytes) {
        ShowMessage("Failed to read block from device");
        return false;
    }
    InputBlock& block = m_blocks[static_cast<std::size_t>(index)];
    block.header = {};
    block.header.data = reinterpret_cast<std::uint8_t*>(buffer.data());
    block.header.length = bytes;
    block.header.user = &block;
    block.mode = mode;
    const WaveResult result = m_device->Queue(&block.header);
    if (result == WaveResult::DeviceLost)
        return false; // reported once, by ReportLostDevice
    if (result != WaveResult::Ok) {
        ShowMessage("Failed to read block from device");
        return false;
    }
    return true;
}

bool RecordingEngine::CreateRecordingProject(const RecordSettings& settings)
{
    const std::uint32_t bufferBytes = static_cast<std::uint32_t>(m_playback.OutputBuffer(0).size_bytes());
    m_chunkBytes = settings.storage == 2 ? static_cast<std::uint32_t>(gSettings.recordBuffer) * 2 : kRamChunkBytes;
    // After a fallback to small buffers a chunk is what one buffer holds.
    m_chunkBytes = std::min(m_chunkBytes, bufferBytes / static_cast<std::uint32_t>(settings.channels)) & ~3u;
    ProjectParams params;
    params.length = 0;
    params.bits = settings.bits;
    params.storage = settings.storage;
    params.trackCount = settings.channels;
    params.sampleRate = settings.sampleRate;
    CopyToField(params.name, settings.name.substr(0, kRecordNameLength));
    if (settings.storage == 2) {
        const std::string path = settings.directory.substr(0, kRecordPathLength);
        CopyToField(params.directory, path);
        CopyToField(gSettings.hdDirectory, path);
    }
    else {
        CopyToField(params.directory, gSettings.ramDirectory);
    }
    m_project = m_chunkBytes > 0 ? m_factory(params) : nullptr;
    if (!m_project) {
        ShowMessage("Could not open new project");
        return false;
    }
    m_recordedFrames = 0;
    m_tracks[0] = GetTrack(m_project, 0);
    m_tracks[1] = settings.channels == 2 ? GetTrack(m_project, 1) : nullptr;
    try {
        for (auto& split : m_split)
            split.assign(m_chunkBytes, 0);
    }
    catch (const std::bad_alloc&) {
        ShowMessage("Could not open new project");
        return false;
    }
    return true;
}

bool RecordingEngine::StartRecording(const RecordSettings& settings)
{
    if (m_recording)
        return false;
    m_markNumber = 1;
    if (m_monitoring) {
        m_monitoring = false;
        CloseInput();
    }
    if (m_playback.BufferCount() == 0)
        return false;
    m_channels = settings.channels == 1 ? 1 : 2;
    m_bits = settings.bits == 8 ? 8 : 16;
    m_storage = settings.storage == 2 ? 2 : 1;
    RecordSettings chosen = settings;
    chosen.channels = m_channels;
    chosen.bits = m_bits;
    chosen.storage = m_storage;
    if (!CreateRecordingProject(chosen))
        return false;
    if (!OpenDevice(m_bits, m_channels, settings.sampleRate))
        return false;
    m_peaks[0] = m_peaks[1] = 0;
    m_chunks = 0;
    if (m_keys)
        m_keys->RightButtonPressed();
    for (std::int32_t i = 0; i < m_playback.BufferCount(); ++i)
        if (!Submit(i, static_cast<std::uint32_t>(m_channels) * m_chunkBytes, BlockMode::Record))
            return false;
    PlayProgramMediaLink();
    if (m_device->Start() != WaveResult::Ok) {
        ShowMessage("Failed to read block from device");
        return false;
    }
    m_recording = true;
    return true;
}

void RecordingEngine::ToggleMonitor(std::int32_t sampleRate)
{
    if (m_recording)
        return;
    if (m_monitoring) {
        m_monitoring = false;
        CloseInput();
        return;
    }
    if (m_playback.BufferCount() < 2 || !OpenDevice(16, 2, sampleRate))
        return;
    for (std::int32_t i = 0; i < 2; ++i)
        if (!Submit(i, kMonitorBlockBytes, BlockMode::Monitor))
            return;
    if (m_device->Start() != WaveResult::Ok)
        return;
    m_monitoring = true;
}

void RecordingEngine::MarkCursor()
{
    if (!m_recording || !m_project)
        return;
    if (!AddCursorEntry(m_project, m_recordedFrames, std::to_string(m_markNumber)))
        return;
    ++m_markNumber;
}

bool RecordingEngine::WriteTrack(SampleInfo* track, SampleIndex at, const std::uint8_t* bytes, std::uint32_t count)
{
    if (track->storage == kStorageHd)
        return WriteBlockFile(track->blockFile, std::int64_t{at} * track->bytesPerSample,
                              std::span<const std::uint8_t>(bytes, count));
    VPointer* pointer = CreateVPointer(track, at, kAccessWrite, track->bytesPerSample);
    if (!pointer)
        return false;
    std::uint32_t done = 0;
    bool ok = true;
    while (done < count) {
        if (pointer->current >= pointer->pageEnd && !NextPage(pointer)) {
            ok = false;
            break;
        }
        const auto n =
            std::min<std::uint32_t>(count - done, static_cast<std::uint32_t>(pointer->pageEnd - pointer->current));
        std::memcpy(pointer->current, bytes + done, n);
        pointer->current += n;
        done += n;
    }
    FreeVPointer(pointer);
    return ok;
}

// Splits a chunk of interleaved device frames into the tracks (8-bit device
// bytes are unsigned, the tracks' signed), notes the peaks and appends it.
bool RecordingEngine::AppendChunk(const std::uint8_t* data, std::uint32_t bytes)
{
    const auto width = static_cast<std::uint32_t>(m_bits / 8);
    const std::uint32_t align = width * static_cast<std::uint32_t>(m_channels);
    const std::uint32_t frames = std::min(bytes, m_chunkBytes * static_cast<std::uint32_t>(m_channels)) / align;
    if (frames == 0)
        return true;
    for (std::uint32_t i = 0; i < frames; ++i)
        for (int c = 0; c < m_channels; ++c) {
            const std::uint8_t* from = data + std::size_t{i} * align + static_cast<std::size_t>(c) * width;
            std::uint8_t* to = m_split[c].data() + std::size_t{i} * width;
            if (width == 1)
                *to = static_cast<std::uint8_t>(*from - 128);
            else
                std::memcpy(to, from, 2);
        }
    const SampleIndex at = m_recordedFrames;
    for (int c = 0; c < m_channels; ++c) {
        SampleInfo* track = m_tracks[c];
        if (!SetSampleSizeAdd(track, at + static_cast<SampleIndex>(frames)) ||
            !WriteTrack(track, at, m_split[c].data(), frames * width))
            return false;
        const std::int32_t peak = width == 1
                                      ? PeakOf8({reinterpret_cast<const std::int8_t*>(m_split[c].data()), frames})
                                      : PeakOf16({reinterpret_cast<const std::int16_t*>(m_split[c].data()), frames});
        m_peaks[c] = std::max(m_peaks[c], peak);
    }
    if (m_channels == 1)
        m_peaks[1] = m_peaks[0];
    m_recordedFrames += static_cast<SampleCount>(frames);
    m_project->length = m_recordedFrames;
    ++m_chunks;
    return true;
}

void RecordingEngine::MonitorBlock(const WaveHeader* header)
{
    const auto* samples = reinterpret_cast<const std::int16_t*>(header->data);
    const std::uint32_t frames = header->bytesRecorded / 4;
    std::int32_t largest[2] = {0, 0};
    for (std::uint32_t i = 0; i < frames; ++i)
        for (int c = 0; c < 2; ++c)
            largest[c] = std::max<std::int32_t>(largest[c], samples[2 * i + static_cast<std::uint32_t>(c)]);
    for (int c = 0; c < 2; ++c)
        m_meters[static_cast<std::size_t>(c)].Update(largest[c] >> 8, kMonitorDecay);
    if (m_listener)
        m_listener->LevelsChanged(m_meters[0], m_meters[1]);
}

void RecordingEngine::OnInputBlock(WaveHeader* header)
{
    const auto* block = static_cast<const InputBlock*>(header->user);
    const auto index = static_cast<std::int32_t>(block - m_blocks.data());
    if (block->mode == BlockMode::Record && m_recording) {
        if (!AppendChunk(header->data, header->bytesRecorded)) {
            StopRecording();
            return;
        }
    }
    if (m_keys && m_recording && m_keys->RightButtonPressed()) {
        StopRecording();
        return;
    }
    if (block->mode == BlockMode::Record && m_recording) {
        if (!Submit(index, header->length, BlockMode::Record)) {
            if (m_device->Failed())
                ReportLostDevice();
            else
                StopRecording();
            return;
        }
        if (m_listener)
            m_listener->RecordedLengthChanged(m_recordedFrames);
        if (gSettings.optionFlags & kOptionGraphicWhileRecording) {
            m_meters[0].Update(m_peaks[0], kRecordDecay);
            m_meters[1].Update(m_peaks[1], kRecordDecay);
            m_peaks[0] = m_peaks[1] = 0;
            if (m_listener)
                m_listener->LevelsChanged(m_meters[0], m_meters[1]);
        }
    }
    else if (block->mode == BlockMode::Monitor && m_monitoring) {
        MonitorBlock(header);
        Submit(index, kMonitorBlockBytes, BlockMode::Monitor);
    }
}

void RecordingEngine::ProcessNotices()
{
    while (m_device && !m_finishing) {
        WaveHeader* header = m_device->TakeDone();
        if (!header)
            break;
        OnInputBlock(header);
    }
    if (m_device && m_device->Failed() && (m_recording || m_monitoring))
        ReportLostDevice();
}

void RecordingEngine::ReportLostDevice()
{
    ShowMessage(m_recording ? "Recording stopped: the waveform-device is no longer available."
                            : "Monitor stopped: the waveform-device is no longer available.");
    StopRecording();
}

bool RecordingEngine::WaitForNotices(std::chrono::milliseconds timeout)
{
    if (!m_recording && !m_monitoring)
        return false;
    if (m_noticeFunction == &NoticeSignal::Raise)
        m_signal.Wait(timeout);
    ProcessNotices();
    return m_recording || m_monitoring;
}

void RecordingEngine::StopRecording()
{
    if (m_recording) {
        // What the device holds comes back with the reset: full blocks not yet
        // taken and the block being filled, which keeps its samples.
        m_finishing = true;
        m_device->Stop();
        m_device->Reset();
        bool ok = true;
        while (WaveHeader* header = m_device->TakeDone())
            if (ok && header->bytesRecorded > 0)
                ok = AppendChunk(header->data, header->bytesRecorded);
        m_recording = false;
        m_finishing = false;
        FinishRecording();
        CloseInput();
        m_markNumber = 1;
        if (m_listener)
            m_listener->RecordingStopped(m_project);
        return;
    }
    if (m_monitoring) {
        m_monitoring = false;
        CloseInput();
    }
}

void RecordingEngine::FinishRecording()
{
    HandMediaLinkToRecording(m_project);
    for (SampleInfo* track : m_tracks)
        if (track && !SetSampleSize(track, m_recordedFrames))
            break;
    m_project->length = m_recordedFrames;
    if (m_recordedFrames > 0)
        BuildProjectGraphic(m_project, 0, m_recordedFrames);
}

} // namespace twr
