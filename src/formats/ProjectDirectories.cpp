/*
 * Maps each directory kind to its text field in the global settings and builds the path helpers on
 * plain string slicing at the last '/'. RememberDirectory writes a chosen file's directory into
 * that field and its name into the dialogs' file-name buffer, and DirectoryFor reads the field
 * back with trailing slashes trimmed. SetProjectLocation and CheckProjectPath refuse, with a
 * message, a directory or name that would not fit the fixed project or block-file fields, so the
 * check can run before anything is written.
 */
#include "formats/ProjectDirectories.h"

#include "core/AppSettings.h"
#include "core/PathLimits.h"
#include "core/SampleInfo.h"
#include "core/ShowMessage.h"
#include "core/Text.h"
#include "project/Project.h"

#include <cstdio>
#include <filesystem>
#include <system_error>

namespace twr {

// Ties the limit to the field: the field holds kProjectDirectoryLimit characters plus a
// terminating zero, and the build stops if the two constants drift apart.
static_assert(kProjectDirectoryLimit + 1 == kProjectDirectorySize, "the directory limit is the record's field");

namespace {

// Returns the settings field itself, which RememberDirectory overwrites in place.
char* SettingFor(DirectoryKind kind)
{
    switch (kind) {
    case DirectoryKind::Import:
        return gSettings.importDirectory;
    case DirectoryKind::Hd:
        return gSettings.hdDirectory;
    case DirectoryKind::Ram:
        return gSettings.ramDirectory;
    case DirectoryKind::Vip:
        return gSettings.vipDirectory;
    }
    // Reached only for a value outside the enumeration, such as one cast from an integer; it falls
    // back to the import directory.
    return gSettings.importDirectory;
}

} // namespace

std::string DirectoryFor(DirectoryKind kind)
{
    std::string directory = SettingFor(kind);
    // A lone "/" is kept, so "/home/x//" becomes "/home/x" while "/" stays "/".
    while (directory.size() > 1 && directory.back() == '/')
        directory.pop_back();
    return directory;
}

void RememberDirectory(DirectoryKind kind, const char* path)
{
    if (!path || !*path)
        return;
    // DirName gives "." for a path without "/", so such a path stores "." as the directory.
    const std::string directory = DirName(path);
    const std::string name = BaseName(path);
    CopyToField(std::span<char>(SettingFor(kind), kSettingsTextSize), directory);
    CopyToField(gSettings.fileNameBuffer, name);
}

std::string JoinPath(std::string_view directory, std::string_view name)
{
    std::string path(directory);
    // No separator is added to an empty directory: JoinPath("", "a") is "a" and JoinPath("/", "a")
    // is "/a".
    if (!path.empty() && path.back() != '/')
        path += '/';
    path += name;
    return path;
}

std::string BaseName(std::string_view path)
{
    const std::size_t slash = path.rfind('/');
    // "dir/sub/file.wav" gives "file.wav"; a path ending in "/" gives an empty name.
    return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

std::string DirName(std::string_view path)
{
    const std::size_t slash = path.rfind('/');
    if (slash == std::string_view::npos)
        return ".";
    // A slash at position 0 means the root, so "/x" yields "/" rather than an empty string.
    if (slash == 0)
        return "/";
    return std::string(path.substr(0, slash));
}

std::string ReplaceExtension(std::string_view name, std::string_view extension)
{
    const std::size_t dot = name.rfind('.');
    // A dot at position 0 marks a hidden name, not an extension: ".cfg" with ".rap" becomes
    // ".cfg.rap", while "song.tar.gz" becomes "song.tar.rap".
    std::string out(dot == std::string_view::npos || dot == 0 ? name : name.substr(0, dot));
    out += extension;
    return out;
}

bool IsBareFileName(std::string_view name)
{
    // Backslashes are refused as well, so a name cannot carry separators of that style out of its
    // directory.
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string_view::npos &&
           name.find('\\') == std::string_view::npos;
}

std::string FindFileIgnoringCase(std::string_view directory, std::string_view name)
{
    std::string exact = JoinPath(directory, name);
    std::error_code error;
    // The exact name wins whenever it exists; the directory scan runs only as a fallback.
    if (std::filesystem::exists(exact, error))
        return exact;
    const std::string where = directory.empty() ? std::string(".") : std::string(directory);
    // An error opening or advancing the iterator ends the scan quietly; the first case-insensitive
    // match in directory order is taken.
    for (std::filesystem::directory_iterator it(where, error), end; !error && it != end; it.increment(error)) {
        const std::string candidate = it->path().filename().string();
        if (EqualsIgnoringCase(candidate, name))
            return JoinPath(directory, candidate);
    }
    // Without a match the exact path is returned even though it does not exist, so the failure
    // shows when the caller opens it.
    return exact;
}

bool SetProjectLocation(ProjectParams& params, std::string_view directory, std::string_view name)
{
    // The comparison is >= because each field needs room for a terminating zero: a field of N
    // bytes takes at most N-1 characters, as the message reports.
    if (name.size() >= sizeof params.name || directory.size() >= sizeof params.directory) {
        const std::string path = JoinPath(directory, name);
        ShowMessageF("Path too long for a project (at most %d characters of directory and %d of name):\n %s\n",
                     static_cast<int>(sizeof params.directory) - 1, static_cast<int>(sizeof params.name) - 1,
                     path.c_str());
        return false;
    }
    // Copied only after both checks pass, so a refused location leaves params untouched.
    CopyToField(params.name, name);
    CopyToField(params.directory, directory);
    return true;
}

bool CheckProjectPath(const char* path, bool hd)
{
    ProjectParams params;
    // A null path fails without a message; SetProjectLocation shows its own.
    if (!path || !SetProjectLocation(params, DirName(path), BaseName(path)))
        return false;
    if (hd) {
        // The last track's names are the longest (a hexadecimal digit each).
        const std::string blockName = SampleFileName(params.directory, params.name, kMaxTracks - 1);
        // The check uses SampleFileName's full result, directory included, and >= leaves room for
        // the terminating zero of a kBlockFileNameSize field.
        if (blockName.size() >= kBlockFileNameSize) {
            ShowMessageF("Path too long for the block files of an HD project (at most %d characters):\n %s\n",
                         static_cast<int>(kBlockFileNameSize) - 1, blockName.c_str());
            return false;
        }
    }
    return true;
}

} // namespace twr
