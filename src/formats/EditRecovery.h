#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace twr {

struct Project;

// Unsaved edits of HD projects, kept so that a run that is killed loses
// none of them. The edited tracks already live in working files of the
// session (core/WorkArea.h); a small record beside them, "recover-*" in the
// session directory, names the project's file, its length, which working
// file holds which track and, for a working file that holds only the
// changed regions, which regions those are. The record is rewritten (a new file put in place
// with a rename, then the old one removed) whenever that changes, and goes
// when the project is saved or closed. A session of a run that ended
// without removing its directory keeps its records; the next start offers
// each to be recovered or discarded. User-interface thread only.

// Brings the record of project up to date: written when it is an HD project
// loaded from (or saved to) its file with unsaved changes in working files,
// removed otherwise. Quiet: a record that cannot be written is left out.
void KeepRecoveryRecord(Project* project);

// KeepRecoveryRecord on every open physical project but the clip and the
// undo copy (after each command: an undo exchange changes which project
// holds which files).
void KeepRecoveryRecords();

// Removes the record of project (it was closed or saved).
void DropRecoveryRecord(const Project* project);

// Unsaved edits a killed run left. A project that was never saved has no
// file to start from: its record carries its name, format and track count,
// and every track's working file holds all of its samples.
struct RecoverableEdits {
    std::string record;      // the record file
    std::string projectPath; // the project's file (where it would be saved)
    std::int32_t length = 0; // samples per track
    bool neverSaved = false; // rebuilt from the fields below, not opened
    std::string directory;   // never saved: the project's directory and name
    std::string name;
    std::int32_t sampleRate = 0;
    std::int32_t bits = 0;
    std::int32_t trackCount = 0;
    std::vector<std::pair<std::int32_t, std::string>> tracks; // track index, working file
    // Track index and copy-on-write state of a working file that holds only
    // the changed regions (the rest still comes from the saved project).
    std::vector<std::pair<std::int32_t, std::string>> chunks;
};

// The edits left in the work areas of these directories (each work area
// once), ended runs only. A damaged record is removed with a message.
std::vector<RecoverableEdits> FindRecoverableEdits(const std::vector<std::string>& directories);

// Opens the project with the edits as unsaved changes (its files on disk
// stay as saved; the working files move into this run's session); a project
// that was never saved is rebuilt as a new, unsaved project of its name
// holding those samples. Null after a message; the record is removed
// either way.
[[nodiscard]] Project* RecoverEdits(const RecoverableEdits& edits);

// Forgets the edits: removes the record, so that the next sweep takes the
// working files.
void DiscardEdits(const RecoverableEdits& edits);

} // namespace twr
