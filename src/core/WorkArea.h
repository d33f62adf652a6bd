#pragma once

#include <string>
#include <vector>

namespace twr {

// The program's own working files: the samples of edited, new, recorded and
// copied HD tracks (the clip, the undo copy) and what is kept to recover
// unsaved edits. They live in a hidden work area beside the project,
// "<directory>/.twr-work", so that putting one in place is a rename on the
// same file system, never a copy. Each running program works in a session
// directory of its own there, locked for its whole life; files get unique
// names and are made with O_EXCL and O_NOFOLLOW, so that nothing planted
// under any name is written through or followed. A session ends at exit
// (every file it left goes); what a killed run left is swept by the next
// run that uses the work area, except unsaved edits kept for recovery.
// User-interface thread only.

inline constexpr const char* kWorkAreaName = ".twr-work";

// The work area of a project directory ("" stands for the current one).
std::string WorkAreaOf(const std::string& directory);

// This program's session directory in the work area of directory, made
// (with the work area) when missing. "" after a message.
std::string WorkSessionDirectory(const std::string& directory);

// Makes a new, empty working file for a project in directory; returns its
// descriptor (opened for reading and writing) and its path in path. -1 after
// a message.
int CreateWorkFile(const std::string& directory, std::string& path);

// Moves the working file from (left by an ended run in the work area of
// directory) into this program's session under a new name, for recovered
// edits; returns its descriptor (reading and writing) and its new path in
// path. Only a regular file of this user is taken, never through a link.
// -1 after a message.
int AdoptWorkFile(const std::string& directory, const std::string& from, std::string& path);

// True when path names a file in a session directory of a work area.
bool IsWorkFile(const std::string& path);

// Removes a working file; a path outside a work area is never touched.
void RemoveWorkFile(const std::string& path);

// What a sweep takes away.
enum class SweepKind {
    KeepRecoverable, // sessions of ended runs, except those holding unsaved edits
    Everything,      // sessions of ended runs, recoverable edits too
};

// Removes the session directories of ended runs from the work area of
// directory (and the work area when it is then empty). Sessions of running
// programs are never touched.
void SweepWorkArea(const std::string& directory, SweepKind kind = SweepKind::KeepRecoverable);

// Ends this program's sessions: removes every session directory it made
// and the work areas that are empty then. Runs at exit by itself.
void EndWorkSessions();

// The list of work areas in the configuration directory ("twr-work-areas"),
// which lets a start find what a killed run left. Off until enabled (the
// programs enable it at start-up; tests never touch the user's files).
void EnableWorkAreaList();
// The work areas on the list that still exist.
std::vector<std::string> ListedWorkAreas();

// The session directories of ended runs in a work area that hold unsaved
// edits ("recover-*" entries: RecoveryFilePrefix).
std::vector<std::string> RecoverableSessions(const std::string& workArea);

// How the names of the entries that keep unsaved edits begin.
inline constexpr const char* kRecoveryFilePrefix = "recover-";

} // namespace twr
