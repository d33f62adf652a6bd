#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <utility>
#include <vector>

namespace twr {

// The rollback journal of an HD save that writes the changed regions of a
// track into the project's own sample file (a save that kept the track's
// length). Before the first byte is written there, the journal
// ".NAME.twr-journal" beside the project's file holds the old bytes of
// every region the save writes, synced, and then a closing mark, synced
// too: a journal without its mark was cut short before any project file
// was touched and means nothing. A complete journal whose save has not
// committed (its new header still waits under the hidden new name) is hot:
// the next writer, under the directory lock, puts its old bytes back before
// anything else, and readers meanwhile read them in place of the file's.

// The journal's name for the project file at path.
std::string SaveJournalName(const std::string& path);

// The old bytes of one file: the file's name (the project's sample file),
// a descriptor to read them from and the byte ranges (offset, length).
struct SaveJournalFile {
    std::string name;
    int fd = -1;
    std::vector<std::pair<std::int64_t, std::int64_t>> ranges;
};

// Writes a complete journal (a new file; none may exist) and syncs it and
// its directory. False with errno set, with no journal left.
bool WriteSaveJournal(const std::string& journal, std::span<const SaveJournalFile> files);

// One region of a complete journal: the file, where in it, and where its
// old bytes start in the journal.
struct SaveJournalRegion {
    std::string file;
    std::int64_t offset = 0;
    std::int64_t length = 0;
    std::int64_t from = 0;
};

// The regions of the journal; false for a journal that is missing,
// incomplete or damaged (it holds nothing to put back).
bool ReadSaveJournal(const std::string& journal, std::vector<SaveJournalRegion>& regions);

// Puts the old bytes of a complete journal back into the files (never
// through a symbolic link), syncs them and removes the journal; a journal
// that is not complete is just removed. False with errno set when a file
// cannot be written: the journal stays then, for the next try.
bool RollBackSaveJournal(const std::string& journal);

} // namespace twr
