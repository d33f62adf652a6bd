#pragma once

#include <cstdint>

namespace twr {
struct Project;
}

// A command whose samples did not all reach their files (a full disk, a
// file-size limit) has failed, whatever it returned: the block file layer
// showed the message; this takes the edit back so that the project is what
// it was before the command. User-interface thread only.
struct WriteWatch {
    std::uint64_t failures = 0;      // BlockFileFailures() before the command
    std::uint64_t projectSerial = 0; // the project the command works on (0: none)
    std::uint64_t undoSerial = 0;    // the undo copy before it (0: none)
};

// What the command on project (may be null) is compared with afterwards.
WriteWatch WatchWrites(const twr::Project* project);

// True when a write failed since watch was taken. A physical project that a
// failed edit left half changed gets its state back from the undo copy the
// edit made (that copy then holds nothing to redo), and is drawn anew.
bool TakeBackFailedWrites(const WriteWatch& watch);
