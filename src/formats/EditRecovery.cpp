/*
 * Keeps on disk, for each modified HD physical project, a line-based record naming the working
 * files that hold its unsaved samples, so a later run can rebuild the edits. KeepRecoveryRecord
 * writes the record into the working files' session directory under a new generation number. It
 * remembers the path and text by project serial in Kept(), so an unchanged record is not rewritten
 * and a replaced one is removed. FindRecoverableEdits scans the work areas' sessions, keeps the
 * newest record per serial and parses it with ReadRecord. RecoverEdits then reopens the saved
 * project, or builds a new one for a never-saved project, and hands it the working files.
 */
#include "formats/EditRecovery.h"

#include "core/BlockFile.h"
#include "core/SafeRename.h"
#include "core/SampleInfo.h"
#include "core/ShowMessage.h"
#include "core/SystemLists.h"
#include "core/Text.h"
#include "core/WorkArea.h"
#include "edit/ClipEdit.h"
#include "edit/SamplePrimitives.h"
#include "edit/Undo.h"
#include "formats/ProjectFile.h"
#include "project/Project.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <filesystem>
#include <fstream>
#include <limits>
#include <map>
#include <optional>
#include <string_view>

namespace twr {

namespace {

// First line of every record; ReadRecord refuses any file whose first line differs.
constexpr const char* kRecordHeader = "TWR-RECOVER 1";
// The line that marks the record of a project that was never saved (a
// record without it starts from the project's saved file).
constexpr const char* kNeverSavedKind = "kind=never-saved";

struct KeptRecord {
    std::string path; // the record file
    std::string text; // what it holds
};

// Keyed by project serial; an entry means this run put that project's record on disk, at path,
// holding text.
std::map<std::uint64_t, KeptRecord>& Kept()
{
    static std::map<std::uint64_t, KeptRecord> kept;
    return kept;
}

// Examples: "/w/s1/t0" gives "/w/s1", "t0" gives ".", and "/t0" gives "".
std::string ParentOf(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string(".") : path.substr(0, slash);
}

bool WriteNewFile(const std::string& path, const std::string& text)
{
    // O_EXCL makes an existing file a failure instead of overwriting it, O_NOFOLLOW refuses a
    // symbolic link at the path, and 0600 gives access to the owner only. A short write counts as
    // failure, and the partial file is removed.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    const bool written = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    ::close(fd);
    if (!written)
        ::unlink(path.c_str());
    return written;
}

// The record of a project that was never saved: everything a new project
// of its name needs, and per track the working file that holds all of its
// samples.
// Adds track t's working file to the record's track lines; every file of a
// record lies in one session (the first file names it). False for a file
// elsewhere or a name the record cannot hold.
bool AddTrackLine(std::string& tracks, std::int32_t t, const std::string& file, std::string& session)
{
    // The first file fixes the session. Records are read line by line, so a name with a newline
    // could not be read back. Line form: "track=3 /w/s1/t3".
    if (session.empty())
        session = ParentOf(file);
    if (ParentOf(file) != session || file.find('\n') != std::string::npos)
        return false;
    tracks += "track=" + std::to_string(t) + " " + file + "\n";
    return true;
}

std::string NeverSavedRecordText(Project* project, std::string& session)
{
    if (project->length <= 0 || project->trackCount <= 0)
        return {};
    std::string tracks;
    for (std::int32_t t = 0; t < project->trackCount; ++t) {
        const SampleInfo* track = GetTrack(project, t);
        // Every track must be a working file without layout, since there is no saved file to read
        // anything from; otherwise no record is written.
        if (!track || !track->blockFile || !track->blockFile->working || track->blockFile->layout)
            return {};
        if (!AddTrackLine(tracks, t, track->blockFile->name, session))
            return {};
    }
    const std::string path = ProjectFilePath(project);
    // The three text fields are checked together, because a newline in any of them would split a
    // record line.
    const std::string fields = path + project->directory + project->name;
    if (fields.find('\n') != std::string::npos)
        return {};
    // Layout: header, kind line, one key=value line per field (bits from the first track), then
    // the track lines; ReadRecord finds each line by its prefix.
    return std::string(kRecordHeader) + "\n" + kNeverSavedKind + "\nproject=" + path +
           "\ndirectory=" + project->directory + "\nname=" + project->name +
           "\nrate=" + std::to_string(project->sampleRate) + "\nbits=" + std::to_string(GetTrack(project, 0)->bits) +
           "\ntrackcount=" + std::to_string(project->trackCount) + "\nlength=" + std::to_string(project->length) +
           "\n" + tracks;
}

// The record's text for project; "" when there is nothing to keep.
std::string RecordText(Project* project, std::string& session)
{
    // Virtual, RAM and unmodified projects get "", which makes KeepRecoveryRecord drop any record
    // kept for them.
    if (!project || project->IsVirtual() || project->storage != kStorageHd || !project->modified)
        return {};
    if (!project->loadedFromFile)
        return NeverSavedRecordText(project, session);
    const std::string path = ProjectFilePath(project);
    std::string tracks;
    for (std::int32_t t = 0; t < project->trackCount; ++t) {
        const SampleInfo* track = GetTrack(project, t);
        // A track without a working file reads from the saved file and needs no line.
        if (!track || !track->blockFile || !track->blockFile->working)
            continue;
        if (!AddTrackLine(tracks, t, track->blockFile->name, session))
            return {};
        // The chunk state goes back to TakeWorkFile on recovery, so the working file can be
        // matched with the saved file.
        if (const std::string chunks = BlockFileChunkState(track->blockFile); !chunks.empty())
            tracks += "chunks=" + std::to_string(t) + " " + chunks + "\n";
    }
    // Without a track line there is nothing to recover, so no record is written.
    if (tracks.empty() || path.find('\n') != std::string::npos)
        return {};
    return std::string(kRecordHeader) + "\nproject=" + path + "\nlength=" + std::to_string(project->length) + "\n" +
           tracks;
}

// A whole decimal number of at most max; nullopt for anything else.
std::optional<std::int32_t> NumberOf(std::string_view text, std::int32_t max)
{
    // With max 255: "42" gives 42, while "", "-1", "4x", " 4" and "300" give nullopt; a value too
    // large for int32 already fails in from_chars.
    std::int32_t value = -1;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc{} || end != text.data() + text.size() || value < 0 || value > max)
        return std::nullopt;
    return value;
}

// "index rest" of a track or chunks line.
std::optional<std::pair<std::int32_t, std::string>> IndexedLine(std::string_view text)
{
    // Only the first space splits, so the rest may hold spaces: "2 a b" gives (2, "a b"). The
    // index is at most 255.
    const std::size_t space = text.find(' ');
    if (space == std::string_view::npos)
        return std::nullopt;
    const auto index = NumberOf(text.substr(0, space), 255);
    if (!index)
        return std::nullopt;
    return std::make_pair(*index, std::string(text.substr(space + 1)));
}

// The fields of a never-saved project's record hold a project that can be
// built: a format the program makes, every track once, and names that fit.
bool NeverSavedFieldsValid(const RecoverableEdits& edits)
{
    // Chunk lines are refused because a never-saved project has no saved file to read unchanged
    // regions from.
    if (edits.sampleRate <= 0 || edits.bits < 1 || edits.bits > 24 || BytesPerSample(edits.bits) == 0 ||
        edits.trackCount < 1 || edits.trackCount > kMaxTracks || edits.length <= 0 || !edits.chunks.empty() ||
        edits.name.empty() || edits.name.find('/') != std::string::npos || edits.name.size() >= kProjectNameSize ||
        edits.directory.size() >= kProjectDirectorySize ||
        edits.tracks.size() != static_cast<std::size_t>(edits.trackCount))
        return false;
    std::vector<bool> seen(static_cast<std::size_t>(edits.trackCount), false);
    for (const auto& [index, file] : edits.tracks) {
        if (index >= edits.trackCount || seen[static_cast<std::size_t>(index)])
            return false;
        seen[static_cast<std::size_t>(index)] = true;
    }
    return true;
}

std::optional<RecoverableEdits> ReadRecord(const std::string& record, const std::string& session)
{
    std::ifstream in(record, std::ios::binary);
    std::string line;
    // Line order does not matter and unknown lines are skipped; a repeated key overrides the
    // earlier one, except track and chunk lines, which accumulate.
    if (!std::getline(in, line) || line != kRecordHeader)
        return std::nullopt;
    RecoverableEdits edits;
    edits.record = record;
    bool haveLength = false;
    // A failure stores -1, so a bad number never stands as a plausible field value.
    const auto number = [](const std::string& text, std::size_t from, std::int32_t& value) {
        const auto read = NumberOf(std::string_view(text).substr(from), std::numeric_limits<std::int32_t>::max());
        value = read.value_or(-1);
        return read.has_value();
    };
    while (std::getline(in, line)) {
        if (line == kNeverSavedKind) {
            edits.neverSaved = true;
        }
        else if (line.starts_with("project=")) {
            edits.projectPath = line.substr(8);
        }
        else if (line.starts_with("directory=")) {
            edits.directory = line.substr(10);
        }
        else if (line.starts_with("name=")) {
            edits.name = line.substr(5);
        }
        else if (line.starts_with("rate=")) {
            if (!number(line, 5, edits.sampleRate))
                return std::nullopt;
        }
        else if (line.starts_with("bits=")) {
            if (!number(line, 5, edits.bits))
                return std::nullopt;
        }
        else if (line.starts_with("trackcount=")) {
            if (!number(line, 11, edits.trackCount))
                return std::nullopt;
        }
        else if (line.starts_with("length=")) {
            // A bad length does not stop parsing; it leaves haveLength false, so the record is
            // refused further down.
            haveLength = number(line, 7, edits.length);
        }
        else if (line.starts_with("track=")) {
            // Example with session "/w/s1": "/w/s1/t0" passes, but "/w/s2/t0" and "/w/s1/sub/t0"
            // end the parse with no record.
            auto track = IndexedLine(std::string_view(line).substr(6));
            if (!track)
                return std::nullopt;
            // Only files of the record's own session are ever taken.
            if (ParentOf(track->second) != session || track->second.find("/../") != std::string::npos)
                return std::nullopt;
            edits.tracks.push_back(std::move(*track));
        }
        else if (line.starts_with("chunks=")) {
            auto chunks = IndexedLine(std::string_view(line).substr(7));
            if (!chunks)
                return std::nullopt;
            edits.chunks.push_back(std::move(*chunks));
        }
    }
    // Every record needs a project path, a length and at least one track line.
    if (edits.projectPath.empty() || !haveLength || edits.tracks.empty())
        return std::nullopt;
    if (edits.neverSaved && !NeverSavedFieldsValid(edits))
        return std::nullopt;
    return edits;
}

// A new project of the record's name and format whose tracks take the
// recorded working files (moved into this run's session), unsaved.
Project* RecoverNeverSaved(const RecoverableEdits& edits)
{
    // Created with length 0; the working files supply the samples and SetSampleSize then gives
    // each track its length.
    ProjectParams params;
    params.length = 0;
    params.bits = edits.bits;
    params.storage = kStorageHd;
    params.trackCount = edits.trackCount;
    params.sampleRate = edits.sampleRate;
    CopyToField(params.name, edits.name);
    CopyToField(params.directory, edits.directory);
    ProjectPtr project(CreateProject(params));
    bool whole = project != nullptr;
    // The minimum size of each working file: e.g. 2 bytes per sample and length 44100 need 88200
    // bytes.
    const std::int64_t bytes = std::int64_t{BytesPerSample(edits.bits)} * edits.length;
    for (const auto& [index, file] : edits.tracks) {
        SampleInfo* track = whole ? GetTrack(project.get(), index) : nullptr;
        if (!track || !track->blockFile) {
            whole = false;
            break;
        }
        std::string path;
        // Sets `path` to the adopted file's path; fd < 0 when it cannot be taken.
        const int fd = AdoptWorkFile(edits.directory, file, path);
        struct stat info {};
        // A working file shorter than the recorded length lost samples: the
        // project is not rebuilt with zeros in their place.
        if (fd >= 0 && (::fstat(fd, &info) != 0 || info.st_size < bytes)) {
            ::close(fd);
            // The adopted short file is removed, so it is not offered again.
            RemoveWorkFile(path);
            whole = false;
            break;
        }
        if (fd < 0 || !TakeWorkFile(track->blockFile, fd, path.c_str())) {
            whole = false;
            break;
        }
    }
    // Stops at the first track whose size cannot be set.
    for (std::int32_t t = 0; whole && t < project->trackCount; ++t)
        whole = SetSampleSize(GetTrack(project.get(), t), edits.length) != 0;
    // ProjectPtr frees the half-built project on this return.
    if (!whole) {
        ShowMessageF("The unsaved samples of %s could not be recovered", edits.projectPath.c_str());
        return nullptr;
    }
    project->length = edits.length;
    BuildProjectGraphic(project.get(), 0, project->length);
    project->modified = 1;
    // loadedFromFile stays 0, so the record written next is again of the never-saved form; it
    // replaces the record RecoverEdits deleted.
    project->loadedFromFile = 0;
    KeepRecoveryRecord(project.get());
    return project.release();
}

} // namespace

void KeepRecoveryRecord(Project* project)
{
    if (!project)
        return;
    std::string session;
    // RecordText fills session from the first working file.
    const std::string text = RecordText(project, session);
    if (text.empty()) {
        DropRecoveryRecord(project);
        return;
    }
    auto& kept = Kept();
    const auto found = kept.find(project->serial);
    // An unchanged record is not written again.
    if (found != kept.end() && found->second.text == text)
        return;
    // One counter serves every project of the run, so each name is new: serial 7 gets generation
    // 3, then 4, written first as "<session>/n7-4" and then renamed to the prefixed name.
    static unsigned generation = 0;
    const std::string name =
        session + "/" + kRecoveryFilePrefix + std::to_string(project->serial) + "-" + std::to_string(++generation);
    const std::string fresh = session + "/n" + std::to_string(project->serial) + "-" + std::to_string(generation);
    // Written under a name of its own and then put in place: a record is
    // always whole.
    if (!WriteNewFile(fresh, text))
        return;
    // RenameNoReplace does not overwrite. If the name is taken, the new record is dropped and the
    // kept one stays. The old file goes only once its successor is in place, so a written record
    // is replaced, never lost.
    if (!RenameNoReplace(fresh.c_str(), name.c_str())) {
        ::unlink(fresh.c_str());
        return;
    }
    if (found != kept.end())
        ::unlink(found->second.path.c_str());
    kept[project->serial] = KeptRecord{name, text};
}

void KeepRecoveryRecords()
{
    if (!gSystemLists)
        return;
    const Project* undoCopy = FindUndoCopy();
    for (Project* project : Nodes<Project>(gSystemLists->physicalProjects)) {
        // The undo copy and clips keep no record; any they had is removed.
        if (project == undoCopy || IsClip(project))
            DropRecoveryRecord(project);
        else
            KeepRecoveryRecord(project);
    }
}

void DropRecoveryRecord(const Project* project)
{
    if (!project)
        return;
    auto& kept = Kept();
    const auto found = kept.find(project->serial);
    if (found == kept.end())
        return;
    ::unlink(found->second.path.c_str());
    kept.erase(found);
}

std::vector<RecoverableEdits> FindRecoverableEdits(const std::vector<std::string>& directories)
{
    std::vector<std::string> areas;
    // Directories whose work areas canonicalise to the same path are scanned once; when
    // canonicalising fails, the area's own text is used.
    for (const std::string& directory : directories) {
        std::error_code error;
        std::string area = WorkAreaOf(directory);
        const std::filesystem::path canonical = std::filesystem::weakly_canonical(area, error);
        if (!error)
            area = canonical.string();
        if (std::find(areas.begin(), areas.end(), area) == areas.end())
            areas.push_back(area);
    }
    std::vector<RecoverableEdits> found;
    for (const std::string& area : areas) {
        for (const std::string& session : RecoverableSessions(area)) {
            // The newest record of each project; a run killed while putting
            // a new one in place leaves the old one too.
            std::map<std::string, std::pair<unsigned, std::string>> newest;
            std::error_code error;
            // `newest` maps the serial text before the last dash to the highest generation seen
            // and that file's path.
            for (std::filesystem::directory_iterator it(session, error), end; !error && it != end;
                 it.increment(error)) {
                const std::string name = it->path().filename().string();
                if (!name.starts_with(kRecoveryFilePrefix) || !it->is_regular_file())
                    continue;
                const std::string rest = name.substr(std::string(kRecoveryFilePrefix).size());
                const std::size_t dash = rest.rfind('-');
                unsigned generation = 0;
                // A name with no dash, or no number after it, is skipped and left on disk; the
                // number need not reach the end of the name.
                if (dash == std::string::npos ||
                    std::from_chars(rest.c_str() + dash + 1, rest.c_str() + rest.size(), generation).ec != std::errc{})
                    continue;
                auto& slot = newest[rest.substr(0, dash)];
                // Example: "…7-3" then "…7-5": 7-5 takes the slot and 7-3 is deleted. If 7-5 comes
                // first, 7-3 is deleted as it is read. Either way, only the newest file stays.
                if (slot.second.empty() || generation > slot.first) {
                    if (!slot.second.empty())
                        ::unlink(slot.second.c_str());
                    slot = {generation, it->path().string()};
                }
                else {
                    ::unlink(it->path().c_str());
                }
            }
            for (const auto& [serial, record] : newest) {
                // A damaged record is deleted after its message, so it is reported only once.
                if (auto edits = ReadRecord(record.second, session)) {
                    found.push_back(std::move(*edits));
                }
                else {
                    ShowMessageF("The recovery record %s is damaged; its changes cannot be recovered",
                                 record.second.c_str());
                    ::unlink(record.second.c_str());
                }
            }
        }
    }
    return found;
}

Project* RecoverEdits(const RecoverableEdits& edits)
{
    ::unlink(edits.record.c_str());
    // The record is already deleted, so each record is offered once; a successful recovery writes
    // a fresh one through KeepRecoveryRecord.
    if (edits.neverSaved)
        return RecoverNeverSaved(edits);
    // A project whose file is already open is left alone; its record is already gone.
    if (FindOpenProjectFile(edits.projectPath.c_str())) {
        ShowMessageF("%s is open; its unsaved changes are not recovered", edits.projectPath.c_str());
        return nullptr;
    }
    Project* project = OpenProjectFile(edits.projectPath.c_str());
    if (!project)
        return nullptr;
    // Working files are taken only by a physical HD project.
    bool whole = project->storage == kStorageHd && !project->IsVirtual();
    for (const auto& [index, file] : edits.tracks) {
        SampleInfo* track = whole ? GetTrack(project, index) : nullptr;
        if (!track || !track->blockFile) {
            whole = false;
            break;
        }
        // A working file of changed regions reads the rest from the saved
        // project: that file must still be the one it was made from.
        std::string chunks;
        // When several chunk lines name the track, the last one is used.
        for (const auto& [chunkIndex, state] : edits.chunks)
            if (chunkIndex == index)
                chunks = state;
        std::string path;
        const int fd = AdoptWorkFile(project->directory, file, path);
        if (fd < 0 || !TakeWorkFile(track->blockFile, fd, path.c_str(), chunks)) {
            whole = false;
            break;
        }
    }
    for (std::int32_t t = 0; whole && t < project->trackCount; ++t)
        whole = SetSampleSize(GetTrack(project, t), edits.length) != 0;
    if (!whole) {
        ShowMessageF("The unsaved changes of %s could not be recovered", edits.projectPath.c_str());
        // The opened project is freed, so nothing of the failed recovery stays open.
        FreeProject(project);
        return nullptr;
    }
    project->length = edits.length;
    BuildProjectGraphic(project, 0, project->length);
    project->modified = 1;
    KeepRecoveryRecord(project);
    return project;
}

// Removes only the record, so these edits are not offered again.
void DiscardEdits(const RecoverableEdits& edits)
{
    ::unlink(edits.record.c_str());
}

} // namespace twr
