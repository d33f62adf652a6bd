#include "formats/EditRecovery.h"

#include "core/BlockFile.h"
#include "core/SafeRename.h"
#include "core/SampleInfo.h"
#include "core/ShowMessage.h"
#include "core/SystemLists.h"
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
#include <map>
#include <optional>

namespace twr {

namespace {

constexpr const char* kRecordHeader = "TWR-RECOVER 1";

struct KeptRecord {
    std::string path; // the record file
    std::string text; // what it holds
};

std::map<std::uint64_t, KeptRecord>& Kept()
{
    static std::map<std::uint64_t, KeptRecord> kept;
    return kept;
}

std::string ParentOf(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string(".") : path.substr(0, slash);
}

bool WriteNewFile(const std::string& path, const std::string& text)
{
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    const bool written = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    ::close(fd);
    if (!written)
        ::unlink(path.c_str());
    return written;
}

// The record's text for project; "" when there is nothing to keep.
std::string RecordText(Project* project, std::string& session)
{
    if (!project || project->IsVirtual() || project->storage != kStorageHd || !project->modified ||
        !project->loadedFromFile)
        return {};
    const std::string path = ProjectFilePath(project);
    std::string tracks;
    for (std::int32_t t = 0; t < project->trackCount; ++t) {
        const SampleInfo* track = GetTrack(project, t);
        if (!track || !track->blockFile || !track->blockFile->working)
            continue;
        const std::string file = track->blockFile->name;
        if (session.empty())
            session = ParentOf(file);
        if (ParentOf(file) != session || file.find('\n') != std::string::npos)
            return {};
        tracks += "track=" + std::to_string(t) + " " + file + "\n";
        if (const std::string chunks = BlockFileChunkState(track->blockFile); !chunks.empty())
            tracks += "chunks=" + std::to_string(t) + " " + chunks + "\n";
    }
    if (tracks.empty() || path.find('\n') != std::string::npos)
        return {};
    return std::string(kRecordHeader) + "\nproject=" + path + "\nlength=" + std::to_string(project->length) + "\n" +
           tracks;
}

std::optional<RecoverableEdits> ReadRecord(const std::string& record, const std::string& session)
{
    std::ifstream in(record, std::ios::binary);
    std::string line;
    if (!std::getline(in, line) || line != kRecordHeader)
        return std::nullopt;
    RecoverableEdits edits;
    edits.record = record;
    bool haveLength = false;
    while (std::getline(in, line)) {
        if (line.starts_with("project=")) {
            edits.projectPath = line.substr(8);
        }
        else if (line.starts_with("length=")) {
            const char* text = line.c_str() + 7;
            haveLength = std::from_chars(text, line.c_str() + line.size(), edits.length).ec == std::errc{};
        }
        else if (line.starts_with("track=")) {
            const std::size_t space = line.find(' ');
            std::int32_t index = -1;
            if (space == std::string::npos ||
                std::from_chars(line.c_str() + 6, line.c_str() + space, index).ec != std::errc{} || index < 0 ||
                index > 255)
                return std::nullopt;
            std::string file = line.substr(space + 1);
            // Only files of the record's own session are ever taken.
            if (ParentOf(file) != session || file.find("/../") != std::string::npos)
                return std::nullopt;
            edits.tracks.emplace_back(index, std::move(file));
        }
        else if (line.starts_with("chunks=")) {
            const std::size_t space = line.find(' ');
            std::int32_t index = -1;
            if (space == std::string::npos ||
                std::from_chars(line.c_str() + 7, line.c_str() + space, index).ec != std::errc{} || index < 0 ||
                index > 255)
                return std::nullopt;
            edits.chunks.emplace_back(index, line.substr(space + 1));
        }
    }
    if (edits.projectPath.empty() || !haveLength || edits.length < 0 || edits.tracks.empty())
        return std::nullopt;
    return edits;
}

} // namespace

void KeepRecoveryRecord(Project* project)
{
    if (!project)
        return;
    std::string session;
    const std::string text = RecordText(project, session);
    if (text.empty()) {
        DropRecoveryRecord(project);
        return;
    }
    auto& kept = Kept();
    const auto found = kept.find(project->serial);
    if (found != kept.end() && found->second.text == text)
        return;
    static unsigned generation = 0;
    const std::string name =
        session + "/" + kRecoveryFilePrefix + std::to_string(project->serial) + "-" + std::to_string(++generation);
    const std::string fresh = session + "/n" + std::to_string(project->serial) + "-" + std::to_string(generation);
    // Written under a name of its own and then put in place: a record is
    // always whole.
    if (!WriteNewFile(fresh, text))
        return;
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
            for (std::filesystem::directory_iterator it(session, error), end; !error && it != end;
                 it.increment(error)) {
                const std::string name = it->path().filename().string();
                if (!name.starts_with(kRecoveryFilePrefix) || !it->is_regular_file())
                    continue;
                const std::string rest = name.substr(std::string(kRecoveryFilePrefix).size());
                const std::size_t dash = rest.rfind('-');
                unsigned generation = 0;
                if (dash == std::string::npos ||
                    std::from_chars(rest.c_str() + dash + 1, rest.c_str() + rest.size(), generation).ec != std::errc{})
                    continue;
                auto& slot = newest[rest.substr(0, dash)];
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
                if (auto edits = ReadRecord(record.second, session))
                    found.push_back(std::move(*edits));
                else
                    ::unlink(record.second.c_str());
            }
        }
    }
    return found;
}

Project* RecoverEdits(const RecoverableEdits& edits)
{
    ::unlink(edits.record.c_str());
    if (FindOpenProjectFile(edits.projectPath.c_str())) {
        ShowMessageF("%s is open; its unsaved changes are not recovered", edits.projectPath.c_str());
        return nullptr;
    }
    Project* project = OpenProjectFile(edits.projectPath.c_str());
    if (!project)
        return nullptr;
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
        FreeProject(project);
        return nullptr;
    }
    project->length = edits.length;
    BuildProjectGraphic(project, 0, project->length);
    project->modified = 1;
    KeepRecoveryRecord(project);
    return project;
}

void DiscardEdits(const RecoverableEdits& edits)
{
    ::unlink(edits.record.c_str());
}

} // namespace twr
