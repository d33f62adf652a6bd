#include "formats/SampleImport.h"

#include "core/MarkedRange.h"
#include "core/MemoryLimits.h"
#include "core/Progress.h"
#include "core/SampleInfo.h"
#include "core/ShowMessage.h"
#include "core/SystemLists.h"
#include "core/Text.h"
#include "edit/SamplePrimitives.h"
#include "formats/DumpFile.h"
#include "formats/DumpProject.h"
#include "formats/FileAccess.h"
#include "formats/FileKind.h"
#include "formats/HdProjectFile.h"
#include "formats/NativeHeader.h"
#include "formats/ProjectDirectories.h"
#include "formats/ProjectTail.h"
#include "formats/RamFileStream.h"
#include "formats/RamProjectFile.h"
#include "formats/SampleSource.h"
#include "formats/SndfileImport.h"
#include "formats/TrackFill.h"
#include "project/Project.h"

#include <algorithm>
#include <climits>
#include <condition_variable>
#include <cstdio>
#include <deque>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <thread>
#include <vector>

namespace twr {

namespace {

// How the samples of a detected file land in the tracks.
struct Layout {
    SampleCoding coding;
    ChannelLayout channels;
};

std::optional<Layout> LayoutFor(FileKind kind)
{
    switch (kind) {
    case FileKind::Iff8svx:
    case FileKind::Iff8svxStereo:
    case FileKind::Mono8Signed:
        return Layout{SampleCoding::Signed8, ChannelLayout::Sequential};
    case FileKind::Stereo8Signed:
        return Layout{SampleCoding::Signed8, ChannelLayout::Interleaved};
    case FileKind::Mono16:
    case FileKind::Stereo16:
        return Layout{SampleCoding::Signed16LE, ChannelLayout::Interleaved};
    case FileKind::Mono8Unsigned:
    case FileKind::Stereo8Unsigned:
        return Layout{SampleCoding::Unsigned8, ChannelLayout::Interleaved};
    default:
        return std::nullopt;
    }
}

// Frames that the rest of the file holds for a frame size, at most limit.
std::int32_t FramesAvailable(const FileAccess& file, std::int64_t frameBytes, std::int64_t limit)
{
    if (frameBytes <= 0)
        return 0;
    return static_cast<std::int32_t>(
        std::clamp<std::int64_t>(file.Remaining() / frameBytes, 0, std::max<std::int64_t>(limit, 0)));
}

// The WAV files the built-in reader takes: integer PCM of 1..16 bits in one
// or two channels. Everything else goes through libsndfile.
bool NativeWave(const DetectedHeaders& h)
{
    const bool pcm = h.waveFormatTag == kWaveFormatPcm ||
                     (h.waveFormatTag == kWaveFormatExtensible && h.waveSubFormat == kWaveFormatPcm);
    return pcm && h.sample.bits >= 1 && h.sample.bits <= 16 && (h.sample.channels == 1 || h.sample.channels == 2);
}

// Sizes that writers of a stream put in the WAV header before they know the
// real one.
bool PlaceholderSize(std::int64_t bytes)
{
    return bytes >= 0x7FFFFFF0 && bytes <= 0xFFFFFFFF;
}

// Completes the header for the detected kind (bits, width, channels, length
// in frames) and returns the kind the samples are read as. A file that holds
// fewer samples than it announces is reported, and cut set.
FileKind CompleteHeader(FileKind kind, FileAccess& file, const char* path, DetectedHeaders& h, bool& cut)
{
    cut = false;
    SampleHeader& s = h.sample;
    switch (kind) {
    case FileKind::Iff8svx:
    case FileKind::Iff8svxStereo: {
        // The BODY size counts, but never more than the file holds.
        const std::int64_t bytes = std::min<std::int64_t>(s.length, file.Remaining());
        const std::int64_t perTrack = s.channels == 2 ? 2 : 1;
        if (bytes < s.length) {
            ShowSampleFileCut(path, bytes / perTrack, s.length / perTrack);
            cut = true;
        }
        s.bits = 8;
        s.bytesPerSample = 1;
        s.length = static_cast<std::int32_t>(bytes / perTrack);
        return kind;
    }
    case FileKind::Stereo16:
    case FileKind::Mono16:
    case FileKind::Stereo8Signed:
    case FileKind::Mono8Signed: {
        // MAES: the mode fixes width and channels.
        const bool wide = kind == FileKind::Stereo16 || kind == FileKind::Mono16;
        s.bits = wide ? 16 : 8;
        s.bytesPerSample = wide ? 2 : 1;
        s.channels = kind == FileKind::Stereo16 || kind == FileKind::Stereo8Signed ? 2 : 1;
        break;
    }
    case FileKind::Wave: {
        s.bytesPerSample = BytesPerSample(s.bits);
        const std::int64_t frame = static_cast<std::int64_t>(s.channels) * s.bytesPerSample;
        const std::int64_t frames = frame > 0 ? h.dataBytes / frame : 0;
        if (frame > 0 && h.declaredDataBytes > h.dataBytes && !PlaceholderSize(h.declaredDataBytes)) {
            ShowSampleFileCut(path, frames, h.declaredDataBytes / frame);
            cut = true;
        }
        // Sample positions have 32 bits: a longer file keeps its beginning.
        if (frames > INT32_MAX)
            ShowSampleFileTooLong(path, frames);
        s.length = static_cast<std::int32_t>(std::min<std::int64_t>(frames, INT32_MAX));
        // WAV samples narrower than their container are stored left-aligned,
        // so they fill the whole 8- or 16-bit range.
        s.bits = s.bytesPerSample == 1 ? 8 : 16;
        if (s.channels == 1)
            return s.bits > 8 ? FileKind::Mono16 : FileKind::Mono8Unsigned;
        return s.bits > 8 ? FileKind::Stereo16 : FileKind::Stereo8Unsigned;
    }
    default:
        return kind;
    }
    // MAES: the frame count of the header, but never more than the file holds.
    const std::int32_t announced = s.length;
    s.length = FramesAvailable(file, static_cast<std::int64_t>(s.channels) * s.bytesPerSample, s.length);
    if (s.length < announced) {
        ShowSampleFileCut(path, s.length, announced);
        cut = true;
    }
    return kind;
}

// A name nobody uses yet: no open project and no file in directory has it.
bool NameFree(const std::string& name, std::string_view directory)
{
    if (gSystemLists)
        for (Project* project : Nodes<Project>(gSystemLists->physicalProjects))
            if (EqualsIgnoringCase(project->name, name))
                return false;
    std::error_code error;
    return !std::filesystem::exists(FindFileIgnoringCase(directory, name), error);
}

// The project name of an imported file: its file name with the extension
// ".RAP". A name longer than a project holds is cut at a whole character and,
// where the cut name is taken, numbered ("~2", "~3", ...), so that two long
// names with the same beginning give two projects.
std::string ImportName(const char* path, std::string_view directory)
{
    static constexpr std::string_view kExtension = ".RAP";
    std::string name = ReplaceExtension(BaseName(path), kExtension);
    constexpr auto kLimit = static_cast<std::size_t>(kProjectNameSize - 1);
    if (name.size() <= kLimit)
        return name;
    const std::string_view stem = std::string_view(name).substr(0, name.size() - kExtension.size());
    std::string candidate;
    for (int number = 1; number < 10000; ++number) {
        const std::string suffix = (number == 1 ? "" : "~" + std::to_string(number)) + std::string(kExtension);
        candidate = std::string(stem.substr(0, WholeCharacterLength(stem, kLimit - suffix.size()))) + suffix;
        if (NameFree(candidate, directory))
            break;
    }
    return candidate;
}

std::optional<ProjectParams> ParamsForImport(const SampleHeader& header, const char* path)
{
    ProjectParams params = ParamsFromHeader(header, kStorageRam);
    const std::string directory = DirectoryFor(DirectoryKind::Ram);
    if (!SetProjectLocation(params, directory, ImportName(path, directory)))
        return std::nullopt;
    return params;
}

void FinishImport(Project* project, std::int32_t rate)
{
    project->sampleRate = rate;
    project->modified = 1;
    ResetLoadedView(project);
    BuildProjectGraphic(project, 0, project->length);
}

// An HD project file: a project on the file's block files (no graphic
// data), with the file's ranges, cursors and settings; no samples are read.
Project* ImportHdProject(FileAccess& file, const char* path, const DetectedHeaders& headers)
{
    const SampleHeader& header = headers.sample;
    if (!headers.headerComplete || !CheckNativeHeader(header))
        return nullptr;
    std::optional<ProjectParams> base = ParamsForImport(header, path);
    if (!base)
        return nullptr;
    ProjectParams params = *base;
    params.storage = kStorageHdNoGraphic;
    // Importing reads: the block files are opened read-only, never through a link.
    params.hdFiles = BlockFileOpen::Read;
    if (!SetProjectLocation(params, DirName(path), BaseName(path)))
        return nullptr;
    if (!CheckHdBlockFiles(params.directory, params.name, header, nullptr))
        return nullptr;
    ProjectPtr project(CreateProject(params));
    if (!project)
        return nullptr;
    project->sampleRate = header.rate;
    ResetLoadedView(project.get());
    ReadProjectTail(file, path, project.get());
    project->modified = 1;
    return project.release();
}

// A sample file holding a MIDI sample dump: a one-track project of its
// samples, rate and loop.
Project* ImportDump(FileAccess& file, const char* path)
{
    const std::optional<DumpSample> sample = ReadDumpFile(file, path);
    if (!sample)
        return nullptr;
    const std::string directory = DirectoryFor(DirectoryKind::Ram);
    return CreateDumpProject(*sample, directory, ImportName(path, directory));
}

// What is shown when neither the built-in readers nor libsndfile take a file.
void ShowNotImportable(const DetectedHeaders& headers, bool recognisedWave)
{
    if (recognisedWave) {
        ShowMessage("Modus nicht implementiert");
        return;
    }
    if (!headers.waveProblem.empty())
        ShowMessage(headers.waveProblem);
    ShowMessage("Not a Wave File!");
}

// Files the built-in readers do not take: libsndfile, else the refusal.
Project* ImportOther(const char* path, const DetectedHeaders& headers, bool recognisedWave)
{
    SampleHeader defaults;
    const std::optional<ProjectParams> params = ParamsForImport(defaults, path);
    if (!params)
        return nullptr;
    Project* project = nullptr;
    switch (ImportWithSndfile(path, *params, &project)) {
    case SndfileResult::Imported:
        FinishImport(project, project->sampleRate);
        return project;
    case SndfileResult::Failed:
        return nullptr;
    case SndfileResult::NotReadable:
        break;
    }
    ShowNotImportable(headers, recognisedWave);
    return nullptr;
}

// The loop an IFF file announces (one-shot part, then the repeated part) as
// the project's first range, or none.
MarkedRange IffLoop(const DetectedHeaders& headers, std::int32_t length)
{
    MarkedRange range;
    if (headers.repeat == 0)
        return range;
    const std::int64_t oneShot = std::min<std::int64_t>(headers.oneShot, length);
    const std::int64_t end = std::min<std::int64_t>(oneShot + headers.repeat, length);
    range.start = static_cast<std::int32_t>(oneShot);
    range.end = static_cast<std::int32_t>(end);
    return range;
}

// Frames per piece of a streamed import: large enough that each track's
// piece goes to its file in one write, without passing a buffer.
constexpr std::size_t kStreamFrames = 1 << 18;
// Pieces in flight between the reading and the writing thread.
constexpr std::size_t kStreamPieces = 3;

// Hands pieces of frames from the reading thread to the thread that appends
// them to the writer, through a few buffers that go round, so that reading
// the next piece overlaps writing the last one. The writer's messages are
// shown by the reading thread once the writing thread has ended.
class PiecePipe {
public:
    PiecePipe(HdProjectWriter& writer, std::size_t pieceValues) : m_writer(writer)
    {
        for (std::size_t i = 0; i < kStreamPieces; ++i) {
            // Every piece is overwritten by the reader before it is used.
            m_buffers.push_back(std::make_unique_for_overwrite<std::int16_t[]>(pieceValues));
            m_free.emplace_back(m_buffers.back().get(), pieceValues);
        }
        m_thread = std::thread([this] { Write(); });
    }
    PiecePipe(const PiecePipe&) = delete;
    PiecePipe& operator=(const PiecePipe&) = delete;
    ~PiecePipe() { (void)Close(); }

    // A free buffer to read into, or an empty span once writing failed.
    std::span<std::int16_t> Take()
    {
        std::unique_lock lock(m_mutex);
        m_changed.wait(lock, [this] { return !m_free.empty() || m_failed; });
        if (m_failed)
            return {};
        const std::span<std::int16_t> piece = m_free.front();
        m_free.pop_front();
        return piece;
    }
    // Queues the first values of a buffer from Take for writing.
    void Put(std::span<std::int16_t> piece, std::size_t values)
    {
        {
            const std::lock_guard lock(m_mutex);
            m_full.push_back({piece, values});
        }
        m_changed.notify_all();
    }
    // Waits until everything queued is written; false when a write failed
    // (after its message).
    [[nodiscard]] bool Close()
    {
        if (m_thread.joinable()) {
            {
                const std::lock_guard lock(m_mutex);
                m_closing = true;
            }
            m_changed.notify_all();
            m_thread.join();
            for (const std::string& text : m_messages)
                ShowMessage(text);
            m_messages.clear();
        }
        return !m_failed;
    }

private:
    struct Queued {
        std::span<std::int16_t> piece;
        std::size_t values;
    };

    void Write()
    {
        HeldMessages held(m_messages);
        for (;;) {
            Queued next;
            {
                std::unique_lock lock(m_mutex);
                m_changed.wait(lock, [this] { return !m_full.empty() || m_closing; });
                if (m_full.empty())
                    return;
                next = m_full.front();
                m_full.pop_front();
            }
            const bool written = m_writer.Append(next.piece.first(next.values));
            {
                const std::lock_guard lock(m_mutex);
                m_free.push_back(next.piece);
                m_failed = m_failed || !written;
            }
            m_changed.notify_all();
            if (!written)
                return;
        }
    }

    HdProjectWriter& m_writer;
    std::vector<std::unique_ptr<std::int16_t[]>> m_buffers;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::deque<std::span<std::int16_t>> m_free; // under m_mutex
    std::deque<Queued> m_full;                  // under m_mutex
    bool m_closing = false;                     // under m_mutex
    bool m_failed = false;                      // under m_mutex until the thread ends
    std::vector<std::string> m_messages;        // the writing thread's
    std::thread m_thread;
};

HdImportResult StreamToHd(SampleSource& source, const char* target, const MarkedRange& range, bool cut,
                          bool writeDamaged)
{
    const SourceFormat& format = source.Format();
    HdProjectWriter writer(target, format.channels, format.sampleRate, format.bits);
    if (!writer.Ok())
        return HdImportResult::Failed;
    const auto channels = static_cast<std::size_t>(format.channels);
    StartGlobalProgress(0, static_cast<std::int32_t>(std::clamp<std::int64_t>(format.frames, 1, INT32_MAX)));
    bool ok = true;
    {
        PiecePipe pipe(writer, kStreamFrames * channels);
        std::int64_t read = 0;
        for (;;) {
            const std::span<std::int16_t> piece = pipe.Take();
            if (piece.empty()) {
                ok = false;
                break;
            }
            const std::int64_t got = source.Read(piece);
            if (got < 0)
                ok = false;
            if (got <= 0)
                break;
            pipe.Put(piece, static_cast<std::size_t>(got) * channels);
            read += got;
            SetGlobalProgress(static_cast<std::int32_t>(std::min<std::int64_t>(read, INT32_MAX)));
        }
        ok = pipe.Close() && ok;
    }
    EndProgress();
    if (!ok)
        return HdImportResult::Failed;
    // The writer leaves nothing behind unless it commits.
    if ((cut || source.Damaged()) && !writeDamaged)
        return HdImportResult::LoadErrors;
    writer.SetCurrentRange(range.start, range.end);
    return writer.Commit() ? HdImportResult::Written : HdImportResult::Failed;
}

HdImportResult StreamOtherToHd(const char* path, const char* target, const DetectedHeaders& headers,
                               bool recognisedWave, bool writeDamaged)
{
    SndfileResult result = SndfileResult::NotReadable;
    const std::unique_ptr<SampleSource> source = OpenSndfileSource(path, result);
    if (source)
        return StreamToHd(*source, target, MarkedRange{}, false, writeDamaged);
    if (result == SndfileResult::NotReadable)
        ShowNotImportable(headers, recognisedWave);
    return HdImportResult::Failed;
}

// What the import of a sample file is to write as it reads: a RAM project
// file at target, for files of the built-in readers.
struct StreamRequest {
    const char* target = nullptr;
    std::unique_ptr<RamFileStream> stream; // made with the project
    bool notSample = false;                // another loader reads the file
};

// ImportSample, and with a request the file written while the samples are
// read (files of other loaders are left to them then).
Project* ImportFrom(const char* path, StreamRequest* request)
{
    std::optional<FileAccess> file = FileAccess::Open(path, OpenMode::Existing);
    if (!file)
        return nullptr;
    DetectedHeaders headers;
    FileKind kind = DetectFileKind(*file, path, headers, WaveMessages::Hold);
    // A file damaged so that other readers may never finish with it is not
    // handed on.
    if (!headers.refusal.empty()) {
        ShowMessage(headers.refusal);
        return nullptr;
    }
    const bool native = LayoutFor(kind) || (kind == FileKind::Wave && NativeWave(headers));
    if (request && !native && kind != FileKind::Short) {
        request->notSample = true;
        return nullptr;
    }
    switch (kind) {
    case FileKind::Short:
        return nullptr;
    case FileKind::Unknown:
        file->Close();
        return ImportOther(path, headers, false);
    case FileKind::VirtualProject:
    case FileKind::OldVirtual:
        return nullptr;
    case FileKind::RamProject:
        file->Close();
        return LoadRamProjectFile(path, kLoadRam);
    case FileKind::HdProject:
        return ImportHdProject(*file, path, headers);
    case FileKind::MidiDump:
        return ImportDump(*file, path);
    case FileKind::Wave:
        if (!NativeWave(headers)) {
            file->Close();
            return ImportOther(path, headers, true);
        }
        break;
    default:
        break;
    }
    bool cut = false;
    kind = CompleteHeader(kind, *file, path, headers, cut);
    const SampleHeader& header = headers.sample;
    const std::optional<ProjectParams> params = ParamsForImport(header, path);
    if (!params ||
        !RequireSampleMemory(std::int64_t{params->length} * params->trackCount * BytesPerSample(params->bits)))
        return nullptr;
    ProjectPtr project(CreateProject(*params));
    if (!project)
        return nullptr;
    if (request) {
        request->stream = std::make_unique<RamFileStream>(project.get(), request->target);
        if (!request->stream->Ok())
            return nullptr;
    }
    if (const std::optional<Layout> layout = LayoutFor(kind)) {
        // Samples the file lacks are silent: the project is not complete.
        if (!FillTracks(*file, path, project.get(), layout->coding, layout->channels,
                        request ? request->stream.get() : nullptr) ||
            cut)
            project->loadErrors = 1;
    }
    else {
        ShowMessage("Modus nicht implementiert");
    }
    FinishImport(project.get(), header.rate);
    if (kind == FileKind::Iff8svx || kind == FileKind::Iff8svxStereo) {
        // The one-shot part ends where the repeated part begins.
        const MarkedRange loop = IffLoop(headers, project->length);
        project->currentRange.start = loop.start;
        project->currentRange.end = loop.end;
    }
    return project.release();
}

} // namespace

Project* ImportSample(const char* path)
{
    return ImportFrom(path, nullptr);
}

HdImportResult ImportSampleToRamFile(const char* path, const char* target, bool writeDamaged, Project** imported)
{
    if (imported)
        *imported = nullptr;
    StreamRequest request;
    request.target = target;
    ProjectPtr project(ImportFrom(path, &request));
    if (!project)
        return request.notSample ? HdImportResult::NotSample : HdImportResult::Failed;
    // The stream leaves nothing behind unless it finishes.
    if (project->loadErrors && !writeDamaged)
        return HdImportResult::LoadErrors;
    if (!request.stream || !request.stream->Finish(project.get()))
        return HdImportResult::Failed;
    if (imported)
        *imported = project.release();
    return HdImportResult::Written;
}

HdImportResult ImportSampleToHd(const char* path, const char* target, bool writeDamaged)
{
    std::optional<FileAccess> file = FileAccess::Open(path, OpenMode::Existing);
    if (!file)
        return HdImportResult::Failed;
    DetectedHeaders headers;
    FileKind kind = DetectFileKind(*file, path, headers, WaveMessages::Hold);
    if (!headers.refusal.empty()) {
        ShowMessage(headers.refusal);
        return HdImportResult::Failed;
    }
    switch (kind) {
    case FileKind::Unknown:
        file->Close();
        return StreamOtherToHd(path, target, headers, false, writeDamaged);
    case FileKind::Wave:
        if (!NativeWave(headers)) {
            file->Close();
            return StreamOtherToHd(path, target, headers, true, writeDamaged);
        }
        break;
    default:
        break;
    }
    // A project file or a dump is checked and reported by its own loader.
    if (!LayoutFor(kind) && kind != FileKind::Wave)
        return HdImportResult::NotSample;
    bool cut = false;
    const FileKind readAs = CompleteHeader(kind, *file, path, headers, cut);
    const std::optional<Layout> layout = LayoutFor(readAs);
    // Project files, dumps and whatever else is not plain samples take the
    // ordinary way.
    if (!layout)
        return HdImportResult::NotSample;
    const SampleHeader& header = headers.sample;
    SourceFormat format;
    format.channels = header.channels;
    format.bits = header.bits <= 8 ? 8 : 16;
    format.sampleRate = header.rate;
    format.frames = header.length;
    FileSampleSource source(std::move(*file), path, format, layout->coding, layout->channels);
    const bool iff = readAs == FileKind::Iff8svx || readAs == FileKind::Iff8svxStereo;
    const MarkedRange range = iff ? IffLoop(headers, header.length) : MarkedRange{};
    return StreamToHd(source, target, range, cut, writeDamaged);
}

} // namespace twr
