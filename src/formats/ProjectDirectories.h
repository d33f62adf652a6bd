#pragma once

#include <string>
#include <string_view>

namespace twr {

// The four working directories of the settings (import, HD, RAM and virtual
// projects) as the file commands use them, and the path helpers of the
// loaders. User-interface thread only.

struct ProjectParams;

enum class DirectoryKind { Import, Hd, Ram, Vip };

// Puts name and directory into the creation parameters of a project. The
// project's fields hold at most 89 / 99 characters; a longer name or
// directory would make the project save elsewhere, so it is refused with a
// message (false).
bool SetProjectLocation(ProjectParams& params, std::string_view directory, std::string_view name);

// Checks, before anything is written, that a project file at path can be
// opened again: its directory and name fit a project record and, for an HD
// project, the block file names fit theirs. False after the message.
bool CheckProjectPath(const char* path, bool hd);

// The directory setting of that kind, without a trailing "/".
std::string DirectoryFor(DirectoryKind kind);

// After a file dialog was confirmed with path: stores the chosen file's
// directory back into the directory setting of that kind and its bare file
// name into the dialogs' file-name buffer, so the next dialog of the kind
// opens there. The GUI calls it after every Load, Import, Export and Save As
// dialog.
void RememberDirectory(DirectoryKind kind, const char* path);

// Joins a directory and a name with "/" (none added when the directory is
// empty or already ends in "/").
std::string JoinPath(std::string_view directory, std::string_view name);
// The path of name in directory. Names in files written on systems whose
// file names ignore case may differ in case from the file on disk: when the
// exact name is not there, an entry that differs only in the case of A-Z is
// taken. Without any match the joined path is returned.
std::string FindFileIgnoringCase(std::string_view directory, std::string_view name);
// The file name of a path without its directory, and the directory without
// the name ("." for a bare name).
std::string BaseName(std::string_view path);
std::string DirName(std::string_view path);
// The name with its extension (from the last ".") replaced by extension.
std::string ReplaceExtension(std::string_view name, std::string_view extension);
// True for a name that stays inside its directory: not empty, no "/", not
// "." or "..". Names read from files must pass this before they are joined
// to a directory.
bool IsBareFileName(std::string_view name);

} // namespace twr
