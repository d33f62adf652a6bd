#include "formats/HdProjectFile.h"

#include "core/AtomicFile.h"
#include "core/BlockEntry.h"
#include "core/BlockFile.h"
#include "core/PositionedWrite.h"
#include "core/SampleInfo.h"
#include "core/ShowMessage.h"
#include "core/TrackReader.h"
#include "core/WorkArea.h"
#include "edit/SamplePrimitives.h"
#include "edit/SamplePrimitivesKernels.h"
#include "formats/FileAccess.h"
#include "formats/FileKind.h"
#include "formats/HdProjectFiles.h"
#include "formats/HdSaveJournal.h"
#include "formats/HdSaveSteps.h"
#include "formats/NativeHeader.h"
#include "formats/ProjectDirectories.h"
#include "formats/ProjectFile.h"
#include "formats/ProjectTail.h"
#include "project/Project.h"

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <limits>
#include <span>
#include <string>
#include <sys/file.h>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>
#include <utility>
#include <vector>

namespace twr {

namespace {

std::int64_t SizeOf(const std::string& path)
{
    std::error_code error;
    const auto size = std::filesystem::file_size(path, error);
    return error ? -1 : static_cast<std::int64_t>(size);
}

bool Exists(const std::string& path)
{
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0;
}

// The names a save writes under before it commits, and under which it keeps
// the old files until the commit is complete: ".NAME.twr-new" and
// ".NAME.twr-old" beside the file.
std::string HiddenName(const std::string& target, const char* suffix)
{
    const std::string directory = DirName(target);
    return (directory.empty() ? std::string() : directory + "/") + "." + BaseName(target) + suffix;
}
std::string NewName(const std::string& target)
{
    return HiddenName(target, ".twr-new");
}
std::string OldName(const std::string& target)
{
    return HiddenName(target, ".twr-old");
}

// Every file an HD project at path may own: the header and the sample and
// graphic files of up to kMaxTracks tracks.
std::vector<std::string> ProjectFiles(const std::string& path)
{
    const std::string directory = DirName(path);
    const std::string name = BaseName(path);
    std::vector<std::string> files;
    for (std::int32_t t = 0; t < kMaxTracks; ++t) {
        files.push_back(SampleFileName(directory.c_str(), name.c_str(), t));
        files.push_back(GraphicFileName(directory.c_str(), name.c_str(), t));
    }
    files.push_back(path); // the header: renamed last, it is the commit point
    return files;
}

void SyncDirectory(const std::string& directory)
{
    const int fd = ::open(directory.empty() ? "." : directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

// Holds the lock on the project's directory that one save (or recovery)
// takes at a time, so that two saves never mix their files.
class DirectoryLock {
public:
    explicit DirectoryLock(const std::string& directory)
    {
        m_fd = ::open(directory.empty() ? "." : directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (m_fd >= 0 && ::flock(m_fd, LOCK_EX) != 0) {
            ::close(m_fd);
            m_fd = -1;
        }
    }
    ~DirectoryLock()
    {
        if (m_fd >= 0)
            ::close(m_fd); // releases the lock
    }
    DirectoryLock(const DirectoryLock&) = delete;
    DirectoryLock& operator=(const DirectoryLock&) = delete;
    bool Ok() const { return m_fd >= 0; }

private:
    int m_fd = -1;
};

// Finishes what an interrupted save left (the directory lock is held). While
// the new header waits under its hidden name the save had not committed: the
// old files come back and the new ones go. Without it the save had committed
// (or never reached its commit): what is left over goes.
bool RecoverInterruptedSave(const std::string& path)
{
    const bool committed = !Exists(NewName(path));
    // Old bytes a save kept of regions it wrote into the project's files go
    // back first (a committed save's journal just goes).
    const std::string journal = SaveJournalName(path);
    if (Exists(journal) && (committed ? std::remove(journal.c_str()) != 0 : !RollBackSaveJournal(journal)))
        return false;
    std::vector<std::string> temporaryPrefixes;
    for (const std::string& file : ProjectFiles(path)) {
        if (!committed && Exists(OldName(file)))
            std::rename(OldName(file).c_str(), file.c_str());
        std::remove(OldName(file).c_str());
        std::remove(NewName(file).c_str());
        temporaryPrefixes.push_back("." + BaseName(NewName(file)) + ".tmp");
    }
    // The files a killed writer was still filling under its hidden new names
    // (their writers hold a lock on them while they live).
    const std::string directory = DirName(path);
    std::error_code error;
    for (std::filesystem::directory_iterator it(directory.empty() ? "." : directory, error), end; !error && it != end;
         it.increment(error)) {
        const std::string name = it->path().filename().string();
        const bool temporary = std::any_of(temporaryPrefixes.begin(), temporaryPrefixes.end(),
                                           [&name](const std::string& prefix) { return name.starts_with(prefix); });
        if (temporary)
            RemoveIfUnlocked(it->path().c_str());
    }
    SyncDirectory(directory);
    return true;
}

// The file that holds what was last saved under a block file's name: while
// a save that was cut short waits uncommitted (its new header is still
// under the hidden name), the old file it kept aside; else the file itself.
// Readers never tidy up: that is the next writer's job, under the lock.
std::string SavedBlockFile(const std::string& headerPath, const std::string& file)
{
    if (Exists(NewName(headerPath)) && Exists(OldName(file)))
        return OldName(file);
    return file;
}

// The old bytes that a hot journal of the project at headerPath keeps of
// the file open as fd (a reader takes them in place of the file's).
BlockFileOldBytes JournalOldBytes(const std::string& headerPath, int fd)
{
    BlockFileOldBytes old;
    const std::string journal = SaveJournalName(headerPath);
    std::vector<SaveJournalRegion> regions;
    struct stat open {};
    if (!Exists(journal) || !Exists(NewName(headerPath)) || ::fstat(fd, &open) != 0 ||
        !ReadSaveJournal(journal, regions))
        return old;
    for (const SaveJournalRegion& region : regions) {
        struct stat named {};
        if (::stat(region.file.c_str(), &named) == 0 && named.st_dev == open.st_dev && named.st_ino == open.st_ino)
            old.regions.push_back({region.offset, region.length, region.from});
    }
    if (!old.regions.empty())
        old.fd = ::open(journal.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    return old;
}

bool InterruptedSaveLeft(const std::string& path)
{
    if (Exists(SaveJournalName(path)))
        return true;
    for (const std::string& file : ProjectFiles(path))
        if (Exists(OldName(file)) || Exists(NewName(file)))
            return true;
    return false;
}

// Writes the samples of one track level into a file (complete and synced
// under its name when it returns true).
bool WriteBlockFileCopy(SampleInfo* track, const std::string& name, const std::string& shownName)
{
    AtomicFile out(name);
    TrackReader reader(track);
    if (!reader.Ok())
        return ShowWriteFailure(shownName.c_str(), "cannot read the samples");
    for (auto bytes = reader.Next(1 << 20); !bytes.empty(); bytes = reader.Next(1 << 20))
        out.Write(bytes);
    if (!out.Commit())
        return ShowWriteFailure(shownName.c_str(), out.ErrorText());
    return true;
}

// Puts the working file of a changed track (a file of the program's own)
// under the hidden new name of target with a hard link, so that a save
// copies no sample; the commit then moves it into place like any new file.
// False when the level has no working file or it cannot be linked (the
// caller copies the samples then).
bool LinkWorkingFile(SampleInfo* level, const std::string& target)
{
    BlockFile* file = level->storage == kStorageHd ? level->blockFile : nullptr;
    const int fd = BlockFileDescriptor(file);
    if (!file || !file->working || fd < 0)
        return false;
    {
        MessageCollector quiet; // a file that cannot be filled is copied by the caller, who reports
        if (!FillBlockFile(file))
            return false;
    }
    const auto bytes = static_cast<off_t>(std::int64_t{level->bytesPerSample} * level->length);
    if (::ftruncate(fd, bytes) != 0 || ::fsync(fd) != 0)
        return false;
    const mode_t mask = ::umask(0);
    ::umask(mask);
    struct stat old {};
    const bool replaced = ::stat(target.c_str(), &old) == 0 && S_ISREG(old.st_mode);
    (void)::fchmod(fd, replaced ? (old.st_mode & 07777) : (0666 & ~mask));
    std::remove(NewName(target).c_str());
    return ::link(file->name, NewName(target).c_str()) == 0;
}

// The files of one save: each written under its hidden new name first.
class HdSave {
public:
    explicit HdSave(std::string path) : m_path(std::move(path)) {}
    ~HdSave()
    {
        // An unfinished save leaves nothing behind: regions written into
        // the project's files get their old bytes back. Where that fails,
        // the new header stays under its hidden name, so that the journal
        // still counts as uncommitted for the next writer to roll back.
        const bool journalLeft = m_journalWritten && !RollBackSaveJournal(SaveJournalName(m_path));
        for (const std::string& target : m_targets)
            if (!journalLeft || target != m_path)
                std::remove(NewName(target).c_str());
        for (const InPlace& file : m_inPlace)
            ::flock(BlockFileSavedDescriptor(file.file), LOCK_SH);
    }
    HdSave(const HdSave&) = delete;
    HdSave& operator=(const HdSave&) = delete;

    bool WriteLevel(SampleInfo* level, const std::string& target)
    {
        m_targets.push_back(target);
        if (!Step(HdSaveStep::WriteFile))
            return ShowWriteFailure(target.c_str(), m_reason);
        if (WritesInPlace(level, target)) {
            m_targets.pop_back();
            m_inPlace.push_back({level->blockFile, target});
            return true;
        }
        if (LinkWorkingFile(level, target)) {
            m_adopted.emplace_back(level->blockFile, target);
            return true;
        }
        if (level->storage == kStorageHd && level->blockFile)
            m_copied.emplace_back(level->blockFile, target);
        return WriteBlockFileCopy(level, NewName(target), target);
    }

    // After a successful commit the tracks read the files just saved: a
    // working file put in place is the project's file now (the next change
    // copies it again), and a track whose samples were copied reads the
    // copy, so that the next save of the same name writes nothing for it.
    // Writes the changed regions of the tracks that kept their length into
    // the project's files, after their old bytes are safe in the journal.
    // False after a message, with the files as they were.
    bool WriteInPlace()
    {
        if (m_inPlace.empty())
            return true;
        std::vector<SaveJournalFile> files;
        for (const InPlace& file : m_inPlace)
            files.push_back({file.target, BlockFileSavedDescriptor(file.file), BlockFileChangedRanges(file.file)});
        if (std::all_of(files.begin(), files.end(), [](const SaveJournalFile& f) { return f.ranges.empty(); }))
            return true;
        const std::string journal = SaveJournalName(m_path);
        if (!Step(HdSaveStep::WriteFile) || (!WriteSaveJournal(journal, files) && Fail()))
            return ShowWriteFailure(m_path.c_str(), m_reason);
        m_journalWritten = true;
        for (std::size_t i = 0; i < files.size(); ++i) {
            if (!files[i].ranges.empty() && !WriteRegions(m_inPlace[i], files[i].ranges)) {
                Fail();
                (void)RollBackSaveJournal(journal);
                m_journalWritten = false;
                return ShowWriteFailure(m_inPlace[i].target.c_str(), m_reason);
            }
        }
        return true;
    }

    void RebindSavedFiles()
    {
        for (const InPlace& file : m_inPlace) {
            const int saved = BlockFileSavedDescriptor(file.file);
            SetBlockFileSavedInPlace(file.file, file.target.c_str());
            ::flock(saved, LOCK_SH);
        }
        m_inPlace.clear();
        for (const auto& [file, target] : m_adopted)
            SetBlockFileSaved(file, target.c_str());
        MessageCollector quiet; // a file that cannot be reopened is simply kept
        for (const auto& [file, target] : m_copied)
            (void)ReadBlockFileFrom(file, target.c_str());
        m_adopted.clear();
        m_copied.clear();
    }

    // Registers a file that the caller writes under NewName(target) itself.
    bool Stage(const std::string& target)
    {
        m_targets.push_back(target);
        if (!Step(HdSaveStep::WriteFile))
            return ShowWriteFailure(target.c_str(), m_reason);
        return true;
    }

    // Registers a file that the commit removes (with the old files kept
    // until the header is in place, so a failure brings it back).
    void StageRemoval(const std::string& target) { m_removals.push_back(target); }

    bool WriteHeader(Project* project)
    {
        m_targets.push_back(m_path);
        if (!Step(HdSaveStep::WriteFile))
            return ShowWriteFailure(m_path.c_str(), m_reason);
        AtomicFile out(NewName(m_path));
        WriteNativeHeader(out, "SAMH", HeaderOf(project, FileKind::HdProject));
        WriteProjectTail(out, project);
        if (!out.Commit())
            return ShowWriteFailure(m_path.c_str(), out.ErrorText());
        return true;
    }

    // Puts the new files in place, the header last. The old files stay
    // under their hidden names until the header is in place, so a failure
    // before that brings every one of them back.
    bool Commit()
    {
        std::vector<std::string> moved;
        for (const std::string& target : m_removals) {
            const bool ok = Step(HdSaveStep::KeepOld) &&
                            (::link(target.c_str(), OldName(target).c_str()) == 0 || Fail()) &&
                            Step(HdSaveStep::Replace) && (::unlink(target.c_str()) == 0 || Fail());
            if (!ok) {
                std::remove(OldName(target).c_str());
                RollBack(moved);
                return false;
            }
            moved.push_back(target);
        }
        for (const std::string& target : m_targets) {
            const bool hadOld = Exists(target);
            const bool ok = Step(HdSaveStep::KeepOld) &&
                            (!hadOld || ::link(target.c_str(), OldName(target).c_str()) == 0 || Fail()) &&
                            Step(HdSaveStep::Replace) &&
                            (::rename(NewName(target).c_str(), target.c_str()) == 0 || Fail());
            if (!ok) {
                std::remove(OldName(target).c_str());
                RollBack(moved);
                return false;
            }
            moved.push_back(target);
        }
        SyncDirectory(DirName(m_path));
        // Committed: the old bytes of the regions written in place are no
        // longer wanted.
        if (m_journalWritten) {
            std::remove(SaveJournalName(m_path).c_str());
            m_journalWritten = false;
        }
        for (const std::string& target : m_removals)
            std::remove(OldName(target).c_str());
        for (const std::string& target : m_targets)
            std::remove(OldName(target).c_str());
        m_removals.clear();
        m_targets.clear();
        SyncDirectory(DirName(m_path));
        return true;
    }

private:
    bool Step(HdSaveStep step)
    {
        if (!HdSaveStepAllowed(step)) {
            errno = EIO;
            return Fail();
        }
        return true;
    }

    bool Fail()
    {
        if (m_reason.empty())
            m_reason = std::strerror(errno ? errno : EIO);
        return false;
    }

    // A track can take its save in place when its working file shares the
    // project's file of target (the very file, not one a save has replaced
    // since), the length is the saved one and no other reader anywhere has
    // that file open (its shared lock would refuse the exclusive one, which
    // is held until the save ends). In place, the changed bytes are written
    // twice (journal and file); linking the working file copies the bytes
    // it does not hold yet: the save takes the cheaper way, so an edit of a
    // few regions writes just those and one of nearly everything copies
    // next to nothing.
    static bool WritesInPlace(const SampleInfo* level, const std::string& target)
    {
        BlockFile* file = level->storage == kStorageHd ? level->blockFile : nullptr;
        const int saved = BlockFileSavedDescriptor(file);
        struct stat open {};
        struct stat named {};
        if (saved < 0 || !BlockFileKeepsSavedLength(file) || ::fstat(saved, &open) != 0 ||
            open.st_size != std::int64_t{level->bytesPerSample} * level->length ||
            ::lstat(target.c_str(), &named) != 0 || !S_ISREG(named.st_mode) || named.st_dev != open.st_dev ||
            named.st_ino != open.st_ino)
            return false;
        std::int64_t changed = 0;
        for (const auto& [offset, length] : BlockFileChangedRanges(file))
            changed += length;
        if (open.st_size - changed < 2 * changed)
            return false;
        if (::flock(saved, LOCK_EX | LOCK_NB) == 0)
            return true;
        ::flock(saved, LOCK_SH | LOCK_NB); // a refused change may have dropped the shared lock
        return false;
    }

    struct InPlace {
        BlockFile* file;
        std::string target;
    };

    // Copies the changed regions from the working file into the project's
    // file and syncs it.
    static bool WriteRegions(const InPlace& file, const std::vector<std::pair<std::int64_t, std::int64_t>>& ranges)
    {
        const int out = ::open(file.target.c_str(), O_WRONLY | O_NOFOLLOW | O_CLOEXEC);
        struct stat opened {};
        struct stat saved {};
        bool ok = out >= 0 && ::fstat(out, &opened) == 0 && ::fstat(BlockFileSavedDescriptor(file.file), &saved) == 0 &&
                  opened.st_ino == saved.st_ino && opened.st_dev == saved.st_dev;
        if (out >= 0 && !ok)
            errno = ESTALE;
        std::vector<std::uint8_t> buffer;
        const int in = BlockFileDescriptor(file.file);
        for (const auto& [offset, length] : ranges) {
            std::int64_t done = 0;
            while (ok && done < length) {
                auto from = static_cast<off_t>(offset + done);
                auto to = static_cast<off_t>(offset + done);
                const ssize_t n = ::copy_file_range(in, &from, out, &to, static_cast<std::size_t>(length - done), 0);
                if (n < 0 && errno == EINTR)
                    continue;
                if (n > 0) {
                    done += n;
                    continue;
                }
                // Where the kernel cannot copy: reading and writing.
                buffer.resize(1 << 20);
                const auto want =
                    static_cast<std::size_t>(std::min<std::int64_t>(length - done, std::int64_t{1} << 20));
                const ssize_t r = ::pread(in, buffer.data(), want, static_cast<off_t>(offset + done));
                if (r <= 0) {
                    errno = r == 0 ? EIO : errno;
                    ok = false;
                    break;
                }
                const PositionedWriteResult written =
                    WriteAllAt(out, offset + done, std::span(buffer.data(), static_cast<std::size_t>(r)));
                errno = written.error;
                ok = written.error == 0;
                done += r;
            }
        }
        ok = ok && ::fsync(out) == 0;
        if (out >= 0) {
            const int error = errno;
            ::close(out);
            errno = error;
        }
        return ok;
    }

    void RollBack(const std::vector<std::string>& moved)
    {
        if (m_journalWritten && RollBackSaveJournal(SaveJournalName(m_path)))
            m_journalWritten = false;
        for (const std::string& target : moved) {
            if (Exists(OldName(target)))
                std::rename(OldName(target).c_str(), target.c_str());
            else
                std::remove(target.c_str());
        }
        SyncDirectory(DirName(m_path));
        ShowWriteFailure(m_path.c_str(), m_reason);
    }

    std::string m_path;
    std::vector<std::string> m_targets;
    std::vector<std::string> m_removals;
    std::vector<std::pair<BlockFile*, std::string>> m_adopted;
    std::vector<std::pair<BlockFile*, std::string>> m_copied;
    std::vector<InPlace> m_inPlace;
    bool m_journalWritten = false;
    std::string m_reason;
};

// True when the level reads the very file that name is now (not one a
// save has replaced since: after an undo exchange a track may read an
// older file of the same name).
bool IsOwnFile(const SampleInfo* level, const std::string& name)
{
    struct stat open {};
    struct stat named {};
    return level->storage == kStorageHd && level->blockFile && !level->blockFile->working &&
           ::fstat(BlockFileDescriptor(level->blockFile), &open) == 0 && ::stat(name.c_str(), &named) == 0 &&
           open.st_dev == named.st_dev && open.st_ino == named.st_ino;
}

// Writes every block file of path that is not already the project's own file
// on disk (a RAM project, an HD project saved under another name, or graphic
// data kept in memory).
bool WriteBlockFilesFor(HdSave& save, Project* project, const std::string& directory, const std::string& name)
{
    std::int32_t t = 0;
    for (SampleInfo* track : Nodes<SampleInfo>(project->tracks)) {
        const std::string sampleName = SampleFileName(directory.c_str(), name.c_str(), t);
        if (!IsOwnFile(track, sampleName) && !save.WriteLevel(track, sampleName))
            return false;
        const std::string graphicName = GraphicFileName(directory.c_str(), name.c_str(), t);
        if (track->graphic && !IsOwnFile(track->graphic, graphicName) && !save.WriteLevel(track->graphic, graphicName))
            return false;
        ++t;
    }
    return true;
}

// The block files of tracks beyond trackCount that a project of this name
// left (a project that had more tracks, or one whose track was removed) go
// with the commit: a later project with more tracks must not find them.
// A file still open as a track's own (one that could not be renamed after
// its index) stays.
void StageStaleTrackFiles(HdSave& save, const std::string& directory, const std::string& name, std::int32_t trackCount,
                          Project* project)
{
    const auto inUse = [project](const std::string& file) {
        if (project)
            for (SampleInfo* track : Nodes<SampleInfo>(project->tracks))
                for (const SampleInfo* level = track; level; level = level->graphic)
                    if (level->blockFile && SameFile(file.c_str(), level->blockFile->name))
                        return true;
        return false;
    };
    for (std::int32_t t = trackCount; t < kMaxTracks; ++t) {
        for (const std::string& file :
             {SampleFileName(directory.c_str(), name.c_str(), t), GraphicFileName(directory.c_str(), name.c_str(), t)})
            if (Exists(file) && !inUse(file))
                save.StageRemoval(file);
    }
}

// Fills a level kept in memory from its file; false when the file cannot be
// read in full (the level is rebuilt then).
bool ReadGraphicFile(SampleInfo* level, const std::string& name)
{
    MessageCollector quiet; // a missing or damaged graphic file is rebuilt, not reported
    BlockFile* file = OpenBlockFile(name.c_str(), BlockFileOpen::Read);
    if (!file)
        return false;
    bool ok = true;
    for (BlockEntry* block : Nodes<BlockEntry>(level->blocks)) {
        if (!block->data ||
            !ReadBlockFile(file, block->firstByte, std::span(block->data, static_cast<std::size_t>(block->size)))) {
            ok = false;
            break;
        }
    }
    CloseBlockFile(file);
    return ok;
}

bool Writable(const std::string& path)
{
    return ::access(path.c_str(), W_OK) == 0;
}

} // namespace

// Weak, so that a test program's own definition takes its place.
__attribute__((weak)) bool HdSaveStepAllowed(HdSaveStep /*step*/)
{
    return true;
}

bool RecoverHdProject(const char* path)
{
    if (!path || !InterruptedSaveLeft(path))
        return true;
    DirectoryLock lock(DirName(path));
    if (!lock.Ok() || !Writable(DirName(path).empty() ? "." : DirName(path)) || !RecoverInterruptedSave(path)) {
        ShowMessageF("HD project was not saved completely\n %s\n", path);
        return false;
    }
    return true;
}

bool CheckHdBlockFiles(const char* directory, const char* name, const SampleHeader& header, bool* graphicUsable)
{
    // Opening attaches the files as they are: a sample file shorter than the
    // header says would be grown with silence, so it is refused instead.
    const std::int64_t width = BytesPerSample(header.bits);
    const std::int64_t needed = width * header.length;
    const std::string headerPath = JoinPath(directory, name);
    bool graphic = true;
    for (std::int32_t t = 0; t < header.channels; ++t) {
        const std::string sampleName = SavedBlockFile(headerPath, SampleFileName(directory, name, t));
        const std::string graphicName = SavedBlockFile(headerPath, GraphicFileName(directory, name, t));
        // Block files are the project's own: a link may point anywhere.
        for (const std::string& file : {sampleName, graphicName}) {
            struct stat info {};
            if (::lstat(file.c_str(), &info) == 0 && S_ISLNK(info.st_mode)) {
                ShowMessageF("HD block file is a symbolic link, not opened\n %s\n", file.c_str());
                return false;
            }
        }
        const std::int64_t size = SizeOf(sampleName);
        if (size < 0) {
            ShowMessageF("Cannot open File\n %s\n", sampleName.c_str());
            return false;
        }
        if (size < needed) {
            ShowMessageF("Read error in File %s\nRequested: %ld Actual: %ld\n", sampleName.c_str(),
                         static_cast<long>(needed), static_cast<long>(size));
            return false;
        }
        if (SizeOf(graphicName) < width * (header.length / kGraphicReduction))
            graphic = false;
    }
    if (graphicUsable)
        *graphicUsable = graphic;
    return true;
}

Project* LoadHdProjectFile(const char* path)
{
    if (!path)
        return nullptr;
    // A save cut short by a crash or a kill is left for the next writer to
    // tidy up; meanwhile the project is read as last saved.
    const std::string headerPath = path;
    const BlockFileReadRedirect saved(
        [headerPath](const std::string& file) { return SavedBlockFile(headerPath, file); });
    const BlockFileOldBytesSource oldBytes(
        [headerPath](const std::string&, int fd) { return JournalOldBytes(headerPath, fd); });
    std::optional<FileAccess> file = FileAccess::Open(path, OpenMode::Existing);
    if (!file)
        return nullptr;
    DetectedHeaders headers;
    if (DetectFileKind(*file, path, headers) != FileKind::HdProject) {
        ShowMessage("This is not a HD-Projekt !");
        return nullptr;
    }
    const SampleHeader& header = headers.sample;
    if (!headers.headerComplete || !CheckNativeHeader(header))
        return nullptr;

    ProjectParams params = ParamsFromHeader(header, kStorageHd);
    params.hdFiles = BlockFileOpen::Read;
    if (!SetProjectLocation(params, DirName(path), BaseName(path)))
        return nullptr;

    bool graphicUsable = true;
    if (!CheckHdBlockFiles(params.directory, params.name, header, &graphicUsable))
        return nullptr;

    ProjectPtr project(CreateProject(params));
    if (!project)
        return nullptr;
    project->sampleRate = header.rate;
    ResetLoadedView(project.get());
    if (!ReadProjectTail(*file, path, project.get()))
        project->loadErrors = 1;
    file->Close();
    // The graphic data is read into memory where its file is complete and
    // rebuilt from the samples elsewhere; nothing is written.
    std::int32_t t = 0;
    for (SampleInfo* track : Nodes<SampleInfo>(project->tracks)) {
        SampleInfo* level1 = track->graphic;
        if (level1) {
            const std::string graphicName = GraphicFileName(params.directory, params.name, t);
            if (graphicUsable && ReadGraphicFile(level1, graphicName))
                BuildSubSample(level1, 0, level1->length);
            else
                BuildSubSample(track, 0, track->length);
        }
        ++t;
    }
    // A project whose files or directory cannot be written is for viewing
    // and playing only.
    bool writable = Writable(path) && Writable(params.directory);
    for (SampleInfo* track : Nodes<SampleInfo>(project->tracks))
        writable = writable && track->blockFile && Writable(track->blockFile->name);
    project->readOnly = writable ? 0 : 1;
    project->modified = 0;
    project->loadedFromFile = 1;
    return project.release();
}

bool WriteHdProjectFile(Project* project, const char* path, OtherSpelling other)
{
    if (!RequirePhysical(project) || !path)
        return false;
    if (!CheckProjectPath(path, true))
        return false;
    const std::string directory = DirName(path);
    const std::string name = BaseName(path);
    DirectoryLock lock(directory);
    if (!lock.Ok())
        return ShowWriteFailure(path, "cannot lock the project directory");
    const std::string otherPath = OtherSpellingOf(path);
    if (!otherPath.empty() && other == OtherSpelling::Refuse)
        return RefuseOtherSpelling(path, otherPath);
    if (!RecoverInterruptedSave(path))
        return ShowWriteFailure(path, "an interrupted save cannot be undone");
    SweepWorkArea(directory);
    HdSave save(path);
    if (!WriteBlockFilesFor(save, project, directory, name) || !save.WriteHeader(project) || !save.WriteInPlace())
        return false;
    StageStaleTrackFiles(save, directory, name, project->trackCount, project);
    if (!otherPath.empty()) {
        // The other spelling goes with the commit, with block files of its
        // own where its name differs in more than the extension.
        save.StageRemoval(otherPath);
        const std::string otherName = BaseName(otherPath);
        for (std::int32_t t = 0; t < kMaxTracks; ++t)
            for (const std::string& file : {SampleFileName(directory.c_str(), otherName.c_str(), t),
                                            GraphicFileName(directory.c_str(), otherName.c_str(), t)})
                if (Exists(file) && file != SampleFileName(directory.c_str(), name.c_str(), t) &&
                    file != GraphicFileName(directory.c_str(), name.c_str(), t))
                    save.StageRemoval(file);
    }
    if (!save.Commit())
        return false;
    save.RebindSavedFiles();
    return true;
}

// The graphic values of one track as its samples arrive: one peak per full
// group of kGraphicReduction samples, as the graphic file holds them.
class GraphicPeaks {
public:
    explicit GraphicPeaks(std::int32_t bits) : m_bits(bits), m_maxValue((1 << (bits - 1)) - 1) {}

    // Adds the track's samples (every stride-th value) and appends the
    // values of the groups they complete to out, in the track's width. The
    // running peak and count stay in locals: stores into out could alias
    // the members and would force a reload for every sample.
    void Add(const std::int16_t* values, std::size_t count, std::size_t stride, std::vector<std::uint8_t>& out)
    {
        std::int32_t high = m_high;
        std::int32_t low = m_low;
        std::int32_t inGroup = m_inGroup;
        const std::size_t width = m_bits == 8 ? 1 : 2;
        const std::size_t before = out.size();
        out.resize(before + (static_cast<std::size_t>(inGroup) + count) / kGraphicReduction * width);
        std::uint8_t* next = out.data() + before;
        std::size_t i = 0;
        if (stride == 1) {
            // Whole groups of contiguous samples: a fixed count of plain
            // loads, which the compiler turns into vector minimum and maximum.
            for (; inGroup == 0 && count - i >= kGraphicReduction; i += kGraphicReduction) {
                std::int16_t groupHigh = 0;
                std::int16_t groupLow = 0;
                const std::int16_t* v = values + i;
                for (std::int32_t k = 0; k < kGraphicReduction; ++k) {
                    groupHigh = std::max(groupHigh, v[k]);
                    groupLow = std::min(groupLow, v[k]);
                }
                next = PutPeak(next, groupHigh, groupLow);
            }
        }
        while (i < count) {
            // The samples that complete the current group, or all that are left.
            const std::size_t take = std::min(count - i, static_cast<std::size_t>(kGraphicReduction - inGroup));
            const std::int16_t* v = values + i * stride;
            for (std::size_t k = 0; k < take; ++k, v += stride) {
                high = std::max(high, static_cast<std::int32_t>(*v));
                low = std::min(low, static_cast<std::int32_t>(*v));
            }
            i += take;
            inGroup += static_cast<std::int32_t>(take);
            if (inGroup < kGraphicReduction)
                break;
            next = PutPeak(next, high, low);
            high = low = 0;
            inGroup = 0;
        }
        m_high = high;
        m_low = low;
        m_inGroup = inGroup;
    }

private:
    // Writes the value of a group with the given extremes in the track's
    // width; returns the byte behind it.
    std::uint8_t* PutPeak(std::uint8_t* out, std::int32_t high, std::int32_t low) const
    {
        if (m_bits == 8) {
            *out++ = static_cast<std::uint8_t>(
                PeakValue<std::int8_t>(static_cast<std::int8_t>(high), static_cast<std::int8_t>(low), m_maxValue));
            return out;
        }
        const auto peak = static_cast<std::uint16_t>(
            PeakValue<std::int16_t>(static_cast<std::int16_t>(high), static_cast<std::int16_t>(low), m_maxValue));
        *out++ = static_cast<std::uint8_t>(peak & 0xFF);
        *out++ = static_cast<std::uint8_t>(peak >> 8);
        return out;
    }

    std::int32_t m_bits;
    std::int32_t m_maxValue;
    std::int32_t m_high = 0;
    std::int32_t m_low = 0;
    std::int32_t m_inGroup = 0;
};

struct HdProjectWriter::State {
    State(std::string target, std::int32_t trackCount, std::int32_t rate, std::int32_t sampleBits)
        : path(std::move(target)),
          directory(DirName(path)),
          name(BaseName(path)),
          lock(directory),
          save(path),
          channels(trackCount),
          sampleRate(rate),
          bits(sampleBits)
    {}

    // Shows the first failure only; every later call just reports it.
    bool Fail(const std::string& shownPath, const std::string& reason)
    {
        if (!failed)
            ShowWriteFailure(shownPath.c_str(), reason);
        failed = true;
        return false;
    }

    bool Open();
    bool WriteTrackFiles();

    std::string path;
    std::string directory;
    std::string name;
    DirectoryLock lock;
    HdSave save;
    std::int32_t channels;
    std::int32_t sampleRate;
    std::int32_t bits;
    std::int32_t rangeStart = 0;
    std::int32_t rangeEnd = 0;
    std::vector<std::unique_ptr<AtomicFile>> tracks; // sample files, then graphic files
    std::vector<std::string> targets;
    std::vector<GraphicPeaks> peaks; // one per track
    // One track's samples (of 8 or 16 bits) and graphic values of a piece.
    struct Scratch {
        std::vector<std::uint8_t> bytes;
        std::vector<std::int16_t> words;
        std::vector<std::uint8_t> graphic;
    };
    std::vector<Scratch> scratch; // one per track
    std::int64_t frames = 0;
    bool failed = false;
};

bool HdProjectWriter::State::Open()
{
    if (!CheckProjectPath(path.c_str(), true)) {
        failed = true; // after its message
        return false;
    }
    const std::string withSlash = directory + "/";
    if (FindProject(name.c_str(), directory.c_str()) || FindProject(name.c_str(), withSlash.c_str())) {
        ShowMessageF("Project %s is open and cannot be replaced", name.c_str());
        failed = true;
        return false;
    }
    if (!lock.Ok())
        return Fail(path, "cannot lock the project directory");
    if (const std::string other = OtherSpellingOf(path); !other.empty()) {
        failed = true;
        return RefuseOtherSpelling(path, other);
    }
    if (!RecoverInterruptedSave(path))
        return Fail(path, "an interrupted save cannot be undone");
    SweepWorkArea(directory);
    for (int graphic = 0; graphic < 2; ++graphic) {
        for (std::int32_t t = 0; t < channels; ++t) {
            const std::string target = graphic ? GraphicFileName(directory.c_str(), name.c_str(), t)
                                               : SampleFileName(directory.c_str(), name.c_str(), t);
            if (!save.Stage(target)) {
                failed = true;
                return false;
            }
            tracks.push_back(std::make_unique<AtomicFile>(NewName(target)));
            targets.push_back(target);
            if (!tracks.back()->Ok())
                return Fail(target, tracks.back()->ErrorText());
        }
    }
    peaks.assign(static_cast<std::size_t>(channels), GraphicPeaks(bits));
    scratch.resize(static_cast<std::size_t>(channels));
    return true;
}

// Puts each track's samples under its hidden new name.
bool HdProjectWriter::State::WriteTrackFiles()
{
    for (std::size_t t = 0; t < tracks.size(); ++t)
        if (!tracks[t]->Commit())
            return Fail(targets[t], tracks[t]->ErrorText());
    return true;
}

HdProjectWriter::HdProjectWriter(const char* path, std::int32_t channels, std::int32_t sampleRate, std::int32_t bits)
    : m_state(std::make_unique<State>(path ? path : "", std::clamp(channels, 1, kMaxTracks), sampleRate,
                                      bits <= 8 ? 8 : 16))
{
    if (!path || !*path) {
        ShowMessage("No name for HD block file");
        m_state->failed = true;
        return;
    }
    (void)m_state->Open();
}

HdProjectWriter::~HdProjectWriter() = default;

bool HdProjectWriter::Ok() const
{
    return !m_state->failed;
}

std::int64_t HdProjectWriter::Frames() const
{
    return m_state->frames;
}

bool HdProjectWriter::Append(std::span<const std::int16_t> frames)
{
    State& s = *m_state;
    if (s.failed)
        return false;
    const auto channels = static_cast<std::size_t>(s.channels);
    const std::size_t count = frames.size() / channels;
    const std::size_t width = s.bits == 8 ? 1 : 2;
    // Block records keep byte positions in 32 bits.
    if ((s.frames + static_cast<std::int64_t>(count)) * static_cast<std::int64_t>(width) >
        std::numeric_limits<std::int32_t>::max())
        return s.Fail(s.path, "the project would be longer than an HD track can hold");
    static_assert(std::endian::native == std::endian::little, "track files hold little-endian words");
    // Each track's samples, taken out of the frames, go to its sample file
    // and its peaks to its graphic file.
    const auto appendTrack = [&s, &frames, channels, count, width](std::int32_t track) {
        const auto c = static_cast<std::size_t>(track);
        State::Scratch& scratch = s.scratch[c];
        const std::int16_t* in = frames.data() + c;
        if (width == 1) {
            scratch.bytes.resize(count);
            for (std::size_t i = 0; i < count; ++i, in += channels)
                scratch.bytes[i] = static_cast<std::uint8_t>(*in);
            s.tracks[c]->Write(scratch.bytes);
        }
        else {
            // Whole samples: the host is little-endian like the files.
            scratch.words.resize(count);
            std::int16_t* out = scratch.words.data();
            for (std::size_t i = 0; i < count; ++i, in += channels)
                out[i] = *in;
            s.tracks[c]->Write(std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(out), count * 2));
        }
        if (!s.tracks[c]->Ok())
            return;
        scratch.graphic.clear();
        if (width == 1)
            s.peaks[c].Add(frames.data() + c, count, channels, scratch.graphic);
        else
            s.peaks[c].Add(scratch.words.data(), count, 1, scratch.graphic);
        s.tracks[channels + c]->Write(scratch.graphic);
    };
    for (std::int32_t t = 0; t < s.channels; ++t)
        appendTrack(t);
    for (std::size_t c = 0; c < channels; ++c) {
        if (!s.tracks[c]->Ok())
            return s.Fail(s.targets[c], s.tracks[c]->ErrorText());
        if (!s.tracks[channels + c]->Ok())
            return s.Fail(s.targets[channels + c], s.tracks[channels + c]->ErrorText());
    }
    s.frames += static_cast<std::int64_t>(count);
    return true;
}

void HdProjectWriter::SetCurrentRange(std::int32_t start, std::int32_t end)
{
    m_state->rangeStart = start;
    m_state->rangeEnd = end;
}

bool HdProjectWriter::Commit()
{
    State& s = *m_state;
    if (s.failed || !s.WriteTrackFiles())
        return false;
    // The header comes from a project of the new one's shape.
    ProjectParams params;
    params.trackCount = s.channels;
    params.sampleRate = s.sampleRate;
    params.bits = s.bits;
    if (!SetProjectLocation(params, s.directory, s.name)) {
        s.failed = true;
        return false;
    }
    ProjectPtr shape(CreateProject(params));
    if (!shape) {
        s.failed = true;
        return false;
    }
    shape->length = static_cast<std::int32_t>(s.frames);
    shape->sampleRate = s.sampleRate;
    // The view a freshly loaded project of this length opens with.
    ResetLoadedView(shape.get());
    shape->currentRange.start = s.rangeStart;
    shape->currentRange.end = s.rangeEnd;
    const bool written = s.save.WriteHeader(shape.get());
    shape.reset();
    StageStaleTrackFiles(s.save, s.directory, s.name, s.channels, nullptr);
    if (!written || !s.save.Commit()) {
        s.failed = true;
        return false;
    }
    return true;
}

} // namespace twr
