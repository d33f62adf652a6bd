#pragma once

namespace twr {

// Start-up defaults, reading and writing of the settings (gSettings, gFont)
// and of the system lists record. TWR4.INI is found through
// SettingsFilePath() (ConfigPaths.h) at each call. User-interface thread only.
//
// Start-up calls InitGlobals, then ReadSettings; exit calls WriteSettings.

// Creates the SystemLists record (CreateSystemLists) and sets every setting to
// its start-up value. Returns false, after the allocator's message, when the
// record cannot be allocated; start-up must end then.
[[nodiscard]] bool InitGlobals();

// Fills gSettings and gFont from TWR4.INI over the InitGlobals values and
// copies both into gSettingsSnapshot and gFontSnapshot. A missing file gives
// every key its default; an unreadable one does too, after a message. Values
// that do not fit their field keep the part that fits; buffer sizes, the
// buffer count and the record rate index are brought into their ranges.
void ReadSettings();

// Writes every persistent setting that differs from its snapshot into
// TWR4.INI, changing only those keys' lines (the file and its sections are
// created when needed; nothing is written, not even a new file, when nothing
// changed). Then copies gFont into gFontSnapshot. Returns false after a
// message when the file cannot be read or written; the file is then as it was.
[[nodiscard]] bool WriteSettings();

// Undoes InitGlobals: frees the SystemLists record and its pools and clears
// the settings records and their snapshots. Used at exit by twrtool and
// between tests. Every pooled record must have been returned first.
void ReleaseGlobals();

} // namespace twr
