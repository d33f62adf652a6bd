#pragma once

#include "DialogEvent.h"

#include <span>
#include <string>
#include <string_view>

// The toolkit operations the installer calls, on the current SetupSession.
// Each checks its arguments first: a bad argument shows the error box with
// "Bad Arg <n>" and unwinds with kUnwindError before the service runs; a
// service that fails shows the error box with "Failed" and unwinds likewise.

// Modes of the services.
inline constexpr int kModeNone = 0;
inline constexpr int kModeOverwrite = 1024; // replace what exists

// The longest program group name.
inline constexpr std::size_t kMaxGroupName = 24;

// Creates the directory and any missing parents (mode 0). An existing
// directory is fine.
void CreateDir(const std::string& path, int mode);

// Queues the files of an INF section for copying from `source` to `destination`.
void AddSectionFilesToCopyList(const std::string& section, const std::string& source, const std::string& destination);

// Copies every queued file with the progress display.
void CopyFilesInCopyList();

// Writes key=value into an INI file (a full path, or "WIN.INI" for the file
// of that name in the configuration directory). With kModeOverwrite an
// existing key is replaced; otherwise an existing key keeps its value.
void CreateIniKeyValue(const std::string& file, const std::string& section, const std::string& key,
                       const std::string& value, int mode);

// Creates the program group (a menu folder) / makes sure it exists.
void CreateProgmanGroup(const std::string& group, int mode);
void ShowProgmanGroup(const std::string& group, int command, int mode);

// Creates a launcher titled `title` in the group that runs `commandLine`
// (program and arguments). `other`, when not empty, is the launcher's icon.
// With kModeOverwrite an existing launcher of that title is replaced.
void CreateProgManItem(const std::string& group, const std::string& title, std::span<const std::string> commandLine,
                       const std::string& other, int mode);

// Runs a dialog of the dialog library and returns its event.
DialogEvent UIStartDlg(std::string_view library, int dialog, std::string_view procedure, int helpDialog,
                       std::string_view helpProcedure);

// Removes the last `count` dialogs.
void UIPop(int count);

// Reads the INF file into the session; failure shows "Failed to read <path>"
// and unwinds with kUnwindError.
void ReadInfFile(const std::string& path);
