/*
 * Plays a project through a wave output device by keeping a ring of 2 to 9 rendered blocks queued.
 * Start fills every buffer through BlockRenderer and queues it. Each block that comes back, taken
 * in ProcessNotices, goes to OnBlockDone, which reports the position, polls the stop and space
 * keys and queues the next block. It keeps doing this until a stop request or the last block ends
 * the playback. Stop only resets the device, so the blocks still return through the notices.
 * CloseDevice drains them at once. The buffer sizes come from gSettings, and the count actually
 * allocated is written back to it.
 */
#include "devices/PlaybackEngine.h"

#include "core/AppSettings.h"
#include "core/ShowMessage.h"
#include "devices/MediaLink.h"
#include "devices/TrackRender.h"
#include "project/Project.h"

#include <algorithm>
#include <new>

namespace twr {

namespace {

// The smallest buffer size allocated, whatever the settings ask for.
constexpr std::int32_t kLeastBufferFrames = 16384;
// Used when neither the wanted nor the previous size can be allocated.
constexpr std::int32_t kFallbackBufferFrames = 8192;
constexpr std::int32_t kOutputSpare = 250; // frames each output buffer holds beyond N
constexpr std::int32_t kTrackSpare = 500;  // frames each track buffer holds beyond N

} // namespace

PlaybackEngine::PlaybackEngine() : m_mediaSync(&LinkedMediaSync())
{}

PlaybackEngine::~PlaybackEngine()
{
    CloseDevice();
}

std::int32_t PlaybackEngine::WantedBufferFrames()
{
    // The buffers must hold the largest of the four block-size settings: if all four are 4096,
    // this gives 16384.
    return std::max(
        {gSettings.ramBuffer, gSettings.hdBuffer, gSettings.vipBuffer, gSettings.recordBuffer, kLeastBufferFrames});
}

void PlaybackEngine::FreeBuffers()
{
    m_outputs.clear();
    m_outputs.shrink_to_fit();
    m_storage = RenderStorage{};
    m_bufferFrames = 0;
    gSettings.allocatedBufferCount = 0;
}

bool PlaybackEngine::TryAllocateBuffers(std::int32_t frames)
{
    // The old buffers are freed first, so their memory can be reused for the new ones.
    FreeBuffers();
    const std::int32_t count = std::clamp(gSettings.bufferNumber, 2, 9);
    try {
        m_storage.Allocate(frames + kTrackSpare);
        for (std::int32_t i = 0; i < count; ++i)
            m_outputs.emplace_back(static_cast<std::size_t>(frames + kOutputSpare) * 2, std::int16_t{0});
    }
    catch (const std::bad_alloc&) {
        // A partial allocation is undone, leaving no buffers and an allocated count of zero.
        FreeBuffers();
        return false;
    }
    m_bufferFrames = frames;
    gSettings.allocatedBufferCount = count;
    return true;
}

bool PlaybackEngine::AllocateBuffers(std::int32_t frames)
{
    if (TryAllocateBuffers(frames))
        return true;
    ShowMessage("Global memory full !\n Please choose smaller buffer sizes");
    return false;
}

void PlaybackEngine::ReallocateBuffers()
{
    const std::int32_t wanted = WantedBufferFrames();
    // Nothing is reallocated while both the size and the clamped count are unchanged, so the
    // device stays open.
    if (wanted == m_bufferFrames && gSettings.allocatedBufferCount == std::clamp(gSettings.bufferNumber, 2, 9))
        return;
    if (m_playing)
        Stop();
    CloseDevice();
    const std::int32_t previous = m_bufferFrames;
    if (TryAllocateBuffers(wanted))
        return;
    // One message, then the previous size or 8192 frames; with neither the
    // play commands find no buffers.
    ShowMessage("Global memory full !\n Please choose smaller buffer sizes");
    std::int32_t inForce = 0;
    if (previous > 0 && TryAllocateBuffers(previous))
        inForce = previous;
    else if (TryAllocateBuffers(kFallbackBufferFrames))
        inForce = kFallbackBufferFrames;
    if (inForce == 0)
        return; // no buffers: the play commands find none
    // Each block size is capped at the size in force: with 8192 in force, a hdBuffer of 32768
    // becomes 8192, and the blocks fit the buffers.
    for (std::int32_t* setting :
         {&gSettings.ramBuffer, &gSettings.hdBuffer, &gSettings.vipBuffer, &gSettings.recordBuffer})
        *setting = std::min(*setting, inForce);
}

std::span<std::int16_t> PlaybackEngine::OutputBuffer(std::int32_t i)
{
    // An index outside the ring gives an empty span.
    if (i < 0 || i >= BufferCount())
        return {};
    return m_outputs[static_cast<std::size_t>(i)];
}

std::int32_t PlaybackEngine::BlockFramesFor(const Project* project)
{
    if (project->IsVirtual())
        return gSettings.vipBuffer;
    // A storage value of 2 picks hdBuffer; any other value picks ramBuffer.
    return project->storage == 2 ? gSettings.hdBuffer : gSettings.ramBuffer;
}

void PlaybackEngine::SetNoticeFunction(WaveNoticeFunction function, void* context)
{
    // A null function falls back to the engine's own NoticeSignal, which WaitForNotices can then
    // wait on.
    m_noticeFunction = function ? function : &NoticeSignal::Raise;
    m_noticeContext = function ? context : &m_signal;
}

bool PlaybackEngine::PlayOnce(Project* project)
{
    // A call made while playing acts as a toggle: it stops the playback and reports no start.
    if (m_playing || !project) {
        Stop();
        return false;
    }
    project->playModeFlags = static_cast<std::uint8_t>((project->playModeFlags | kPlayOnceFlag) & ~kPlayIntoRangeFlag);
    return Start(project, PlayMode::Once);
}

bool PlaybackEngine::PlayLoop(Project* project)
{
    if (m_playing || !project) {
        Stop();
        return false;
    }
    // Only the into-range flag is kept, and that flag alone chooses between IntoRange and Loop.
    project->playModeFlags &= kPlayIntoRangeFlag;
    return Start(project, (project->playModeFlags & kPlayIntoRangeFlag) ? PlayMode::IntoRange : PlayMode::Loop);
}

bool PlaybackEngine::PlayIntoRange(Project* project)
{
    if (m_playing || !project) {
        Stop();
        return false;
    }
    project->playModeFlags = static_cast<std::uint8_t>((project->playModeFlags | kPlayIntoRangeFlag) & ~kPlayOnceFlag);
    return Start(project, PlayMode::IntoRange);
}

void PlaybackEngine::PlayButton(Project* project)
{
    if (m_runState == RunState::Playing) {
        Stop();
        m_runState = RunState::Idle;
    }
    else if (m_runState == RunState::Halted) {
        m_runState = RunState::Idle;
    }
    else if (project) {
        project->playModeFlags &= static_cast<std::uint8_t>(~kPlayIntoRangeFlag);
        PlayOnce(project);
    }
}

void PlaybackEngine::PlayLoopButton(Project* project)
{
    if (m_runState == RunState::Playing) {
        Stop();
        m_runState = RunState::Idle;
    }
    else if (m_runState == RunState::Halted) {
        m_runState = RunState::Idle;
    }
    else if (project) {
        project->playModeFlags &= static_cast<std::uint8_t>(~(kPlayIntoRangeFlag | kPlayOnceFlag));
        PlayLoop(project);
    }
}

bool PlaybackEngine::OpenDevice(Project* project)
{
    CloseDevice();
    WaveFormat format;
    format.channels = PlaybackChannels(project);
    format.sampleRate = project->sampleRate;
    format.bits = 16;
    WaveResult result = QueryWaveDevice(WaveDirection::Output, gSettings.playDevice, format);
    if (result != WaveResult::Ok) {
        ShowMessageF("waveform-device cannot play this format!\nbecause:\n%s", WaveErrorText(result).c_str());
        return false;
    }
    m_device =
        OpenWaveDevice(WaveDirection::Output, gSettings.playDevice, format, m_noticeFunction, m_noticeContext, result);
    if (!m_device) {
        ShowMessageF("Cannot open waveform-device\nbecause:\n%s!", WaveErrorText(result).c_str());
        return false;
    }
    return true;
}

bool PlaybackEngine::Start(Project* project, PlayMode mode)
{
    // With no buffers allocated, after a failed ReallocateBuffers, nothing can play.
    if (m_outputs.empty() || m_bufferFrames <= 0)
        return false;
    // The device of an earlier playback stays open; closing it hands back
    // its last blocks, which must not count against this playback.
    CloseDevice();
    m_project = project;
    m_startRate = project->sampleRate;
    m_current = 0;
    m_stopRequest = false;
    m_outstanding = 0;
    m_blocksQueued = 0;
    m_externalStop.store(false);
    // The block size is limited to the buffer size: a vipBuffer of 32768 with 16384-frame buffers
    // gives blocks of 16384 frames.
    m_framesPerBlock = std::clamp(BlockFramesFor(project), 1, m_bufferFrames);
    if (m_keys) {
        // The key results are dropped here. With m_spaceArmed false, a space still held at the
        // start only arms the key once it is seen released, so it cannot halt the new playback at
        // once.
        m_keys->EscapePressed();
        m_keys->SpacePressed();
    }
    m_spaceArmed = false;
    if (m_runState == RunState::Idle)
        m_runState = RunState::Playing;
    project->playRatio[0] = 1;
    project->playRatio[1] = 1;
    m_channels = PlaybackChannels(project);
    if (!OpenDevice(project)) {
        m_runState = RunState::Idle;
        m_project = nullptr;
        return false;
    }
    // Closing the device of the previous playback raised the stop request.
    m_stopRequest = false;
    m_renderer = std::make_unique<BlockRenderer>(project, mode, m_framesPerBlock, &m_storage);
    const SampleIndex firstFrame = m_renderer->Window().start;
    m_displayed = -1;
    // The loop primes the ring with up to BufferCount blocks; a short project or a key press can
    // end it early.
    for (std::int32_t i = 0; i < BufferCount() && !m_stopRequest; ++i) {
        PollKeys();
        if (!m_stopRequest)
            WriteBlock();
    }
    // The device may wait for more sound than the first blocks hold.
    if (m_outstanding > 0 && m_device->Start() != WaveResult::Ok) {
        ShowMessage("Failed to write block to device");
        m_device->Reset();
        // The returned headers are only drained here, not passed to OnBlockDone, and the stop
        // request keeps any more blocks from being written.
        while (m_device->TakeDone()) {
        }
        m_outstanding = 0;
        m_stopRequest = true;
    }
    // A playback with no block queued counts as over before it starts.
    m_playing = m_outstanding > 0;
    if (!m_playing)
        m_runState = RunState::Idle;
    if (m_playing && m_mediaSync) {
        m_mediaProject = project->serial;
        m_mediaSync->PlaybackStarted(project, firstFrame);
    }
    return m_playing;
}

void PlaybackEngine::WriteBlock()
{
    // The index moves first, so after Start sets m_current to 0 the first block goes into buffer
    // 1; with two buffers they alternate 1, 0, 1, and so on.
    m_current = (m_current + 1) % BufferCount();
    Slot& slot = m_slots[static_cast<std::size_t>(m_current)];
    std::span<std::int16_t> buffer = OutputBuffer(m_current);
    RenderedBlock block;
    if (!m_renderer->Fill(buffer, block))
        m_stopRequest = true;
    if (block.last)
        m_stopRequest = true;
    slot.output = m_current;
    slot.end = block.end;
    slot.jumped = block.jumped;
    // A block written after a stop request is marked last, so its return ends the playback.
    slot.last = m_stopRequest;
    slot.header = {};
    slot.header.data = reinterpret_cast<std::uint8_t*>(buffer.data());
    // The length is in bytes of 16-bit samples: 8192 frames in stereo give 32768 bytes.
    slot.header.length = static_cast<std::uint32_t>(m_framesPerBlock * 2 * m_channels);
    slot.header.flags = slot.last ? kWaveHeaderLast : 0;
    // Each buffer has one slot, and the header carries it back to OnBlockDone.
    slot.header.user = &slot;
    const WaveResult result = m_device->Queue(&slot.header);
    if (result != WaveResult::Ok) {
        // A lost device is reported once, by ProcessNotices.
        if (result != WaveResult::DeviceLost)
            ShowMessage("Failed to write block to device");
        m_stopRequest = true;
        return;
    }
    ++m_outstanding;
    ++m_blocksQueued;
}

void PlaybackEngine::PollKeys()
{
    const bool escape = (m_keys && m_keys->EscapePressed()) || m_externalStop.load();
    if (escape) {
        m_stopRequest = true;
        m_displayed = -1;
        m_runState = RunState::Idle;
        Stop();
        return;
    }
    if (!m_keys)
        return;
    if (m_keys->SpacePressed()) {
        if (m_spaceArmed) {
            if (m_runState == RunState::Playing)
                m_runState = RunState::Halted;
            m_stopRequest = true;
            m_displayed = -1;
            Stop();
        }
    }
    else {
        // A space press halts only after one poll saw the key released.
        m_spaceArmed = true;
    }
}

void PlaybackEngine::ProcessNotices()
{
    if (!m_device)
        return;
    while (WaveHeader* header = m_device ? m_device->TakeDone() : nullptr)
        OnBlockDone(header);
    if (m_device && m_device->Failed())
        ReportLostDevice();
}

void PlaybackEngine::ReportLostDevice()
{
    ShowMessage("Playback stopped: the waveform-device is no longer available.");
    m_stopRequest = true;
    m_device->Reset();
    while (WaveHeader* header = m_device->TakeDone())
        OnBlockDone(header);
    const bool wasPlaying = m_playing;
    m_playing = false;
    m_outstanding = 0;
    m_runState = RunState::Idle;
    m_device.reset();
    // Reported through Notify(-1) after the device is dropped, so the listener sees no position.
    Notify(-1);
    // wasPlaying is read after the drain: when the drained blocks already ended the playback,
    // Ended is not called a second time.
    if (wasPlaying)
        Ended();
}

void PlaybackEngine::OnBlockDone(WaveHeader* header)
{
    const Slot* slot = static_cast<const Slot*>(header->user);
    m_displayed = slot->end;
    const bool wasPlaying = m_playing;
    // When the last outstanding block returns, the playback is over even without a last flag.
    if (--m_outstanding <= 0) {
        m_outstanding = 0;
        m_stopRequest = true;
        m_playing = false;
    }
    if (slot->last) {
        m_stopRequest = true;
        m_runState = RunState::Idle;
        Stop();
        m_playing = false;
    }
    // Keys are polled only while blocks are still outstanding.
    if (m_playing)
        PollKeys();
    if (m_stopRequest) {
        m_displayed = -1;
        Notify(-1);
    }
    else {
        Notify(m_displayed);
        // A linked medium follows the loop back.
        if (slot->jumped && m_mediaSync && m_mediaProject)
            if (Project* project = FindProjectBySerial(m_mediaProject))
                m_mediaSync->PlaybackJumped(project, slot->end);
        // The block that just came back frees a buffer, so one new block keeps the ring full.
        WriteBlock();
    }
    // Ended runs only on the change from playing to not playing, once per playback.
    if (wasPlaying && !m_playing)
        Ended();
}

void PlaybackEngine::Ended()
{
    if (m_mediaSync && m_mediaProject) {
        m_mediaSync->PlaybackStopped(FindProjectBySerial(m_mediaProject));
        m_mediaProject = 0;
    }
    if (m_listener)
        m_listener->PlaybackEnded();
}

void PlaybackEngine::Notify(SampleIndex position)
{
    if (m_listener)
        m_listener->PlayPositionChanged(position);
}

void PlaybackEngine::Stop()
{
    if (!m_playing || !m_device)
        return;
    m_stopRequest = true;
    m_displayed = -1;
    // The blocks come back through the notices, which end the playback when
    // the last one returns. The first two buffers are silent afterwards, for
    // the next start and for recording.
    m_device->Reset();
    // Both buffers are zeroed right after Reset, while their blocks may still be waiting to come
    // back through the notices.
    for (std::int32_t i = 0; i < std::min(2, BufferCount()); ++i)
        std::fill(m_outputs[static_cast<std::size_t>(i)].begin(), m_outputs[static_cast<std::size_t>(i)].end(),
                  std::int16_t{0});
    Notify(-1);
}

void PlaybackEngine::SetSpeed(std::int32_t rate)
{
    if (!m_playing || !m_device || m_startRate <= 0 || rate <= 0)
        return;
    // The factor is 16.16 fixed point, in steps of 1/256: a rate of 22050 against 44100 gives 128
    // * 256 = 32768 (0.5), and 44100 gives 65536 (1.0).
    const auto factor = static_cast<std::uint32_t>(((std::int64_t{rate} * 256) / m_startRate) * 256);
    m_device->SetPlaybackRate(factor);
    if (m_mediaSync && m_mediaProject)
        if (Project* project = FindProjectBySerial(m_mediaProject))
            m_mediaSync->PlaybackSpeedChanged(project, static_cast<double>(rate) / m_startRate);
}

void PlaybackEngine::CloseDevice()
{
    if (!m_device)
        return;
    m_stopRequest = true;
    m_device->Reset();
    // With the stop request set, OnBlockDone writes no new block, so this drain ends.
    while (WaveHeader* header = m_device->TakeDone())
        OnBlockDone(header);
    m_playing = false;
    m_outstanding = 0;
    m_device.reset();
}

bool PlaybackEngine::WaitForNotices(std::chrono::milliseconds timeout)
{
    if (!m_playing)
        return false;
    // A caller-supplied notice function has its own wake-up, so the engine only processes what has
    // already arrived.
    if (m_noticeFunction == &NoticeSignal::Raise)
        m_signal.Wait(timeout);
    ProcessNotices();
    // A headless loop can keep calling this while it returns true.
    return m_playing;
}

std::int64_t PlaybackEngine::Underruns() const
{
    // Without a device there is nothing to count, so the result is 0.
    return m_device ? m_device->Underruns() : 0;
}

} // namespace twr
