#pragma once

#include <cstdio>
#include <memory>
#include <string>

// The setup log: one text file to which the installer appends formatted
// lines. At most one log is open at a time; writing while none is open does
// nothing. Used on the user-interface thread only.

enum class LogMode { New, Append };

// Opens (and with LogMode::New empties) the log file. Returns false when it
// cannot be opened; the previous log, if any, is closed first.
[[nodiscard]] bool OpenLogFile(const std::string& path, LogMode mode);

// Formats one line of at most 258 bytes (longer text is cut) and appends it
// with a line end.
void WriteToLogFile(const char* format, ...) __attribute__((format(printf, 1, 2)));

void CloseLogFile();
