/*
 * Copies installer files. CopyAll walks the queued items in order and, from whether source and
 * destination exist and from each item's overwrite mode, skips the item, merges it as a profile
 * file or copies it. Each copy goes through CopyFileAtomically, which writes a temporary file
 * beside the destination and renames it over, so the destination is either left as it was or fully
 * replaced.
 */
#include "CopyList.h"

#include "FileDescriptor.h"
#include "IniProfile.h"
#include "SetupPaths.h"
#include "SetupUi.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>

namespace {

bool CopyBytes(int from, int to)
{
    char buffer[65536];
    while (true) {
        const ssize_t n = ::read(from, buffer, sizeof buffer);
        // Interrupted reads are retried, and a read of 0 bytes is end of file, which ends the copy
        // successfully.
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return false;
        if (n == 0)
            return true;
        ssize_t written = 0;
        // write may take fewer bytes than asked, so the rest of the chunk is written in a loop; a
        // write of 0 counts as failure.
        while (written < n) {
            const ssize_t w = ::write(to, buffer + written, static_cast<std::size_t>(n - written));
            if (w < 0 && errno == EINTR)
                continue;
            if (w <= 0)
                return false;
            written += w;
        }
    }
}

bool Exists(const std::string& path)
{
    struct stat info {};
    // lstat does not follow links, so a dangling symbolic link counts as existing.
    return ::lstat(path.c_str(), &info) == 0;
}

} // namespace

bool CopyFileAtomically(const std::string& source, const std::string& destination)
{
    FileDescriptor from(::open(source.c_str(), O_RDONLY | O_CLOEXEC));
    struct stat info {};
    if (from.Get() < 0 || ::fstat(from.Get(), &info) != 0 || !S_ISREG(info.st_mode))
        return false;
    std::error_code ec;
    const std::filesystem::path target(destination);
    // The error is not checked; when the directory is missing, mkstemp fails below and the copy
    // returns false.
    std::filesystem::create_directories(target.parent_path(), ec);

    std::string temp = destination + ".XXXXXX";
    FileDescriptor to(::mkstemp(temp.data()));
    if (to.Get() < 0)
        return false;
    // The chain stops at the first failing step; the mask keeps only the rwx bits, and fsync puts
    // the data on disk before the rename makes it visible.
    bool ok = ::fchmod(to.Get(), info.st_mode & 0777) == 0 && CopyBytes(from.Get(), to.Get()) && ::fsync(to.Get()) == 0;
    // Close runs even after a failure, and its result counts.
    ok = to.Close() && ok;
    ok = ok && ::rename(temp.c_str(), destination.c_str()) == 0;
    if (!ok)
        ::unlink(temp.c_str());
    return ok;
}

void CopyList::AddSection(const std::vector<InfEntry>& entries, const std::string& sourceDir,
                          const std::string& destinationDir)
{
    for (const InfEntry& entry : entries) {
        m_items.push_back({MakePath(sourceDir, entry.source), MakePath(destinationDir, entry.destination),
                           entry.optional, entry.overwrite});
    }
}

bool CopyList::CopyAll(SetupUi& ui, std::string* failed)
{
    std::vector<Item> items;
    // The queue is emptied first, so it stays empty even when a copy fails.
    items.swap(m_items);
    ui.BeginProgress(static_cast<int>(items.size()));
    int done = 0;
    for (const Item& item : items) {
        const std::string name = std::filesystem::path(item.destination).filename().string();
        ui.StepProgress(done, name);
        bool ok = true;
        // A missing source fails the whole run unless the item is optional.
        if (!Exists(item.source)) {
            ok = item.optional;
        }
        else if (item.overwrite == OverwriteMode::Never && Exists(item.destination)) {
            ok = true;
        }
        else if (item.overwrite == OverwriteMode::MergeIni && Exists(item.destination)) {
            ok = MergeProfileFile(item.source, item.destination);
        }
        else {
            ok = CopyFileAtomically(item.source, item.destination);
        }
        if (!ok) {
            if (failed)
                *failed = item.source;
            ui.EndProgress();
            return false;
        }
        ++done;
    }
    ui.StepProgress(done, {});
    ui.EndProgress();
    return true;
}
