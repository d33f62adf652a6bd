#pragma once

#include <cstdint>
#include <memory>

namespace twr {

class FileAccess;
class AtomicFile;
struct Project;

// The part every native project file ends with: the range list section (a
// counted list of range records and a second counted list that is read and
// discarded), the cursor list section and the settings block.

// Reads the three sections into the project, each only after the previous
// one was read whole. A count that the rest of the file cannot hold shows
// the read-error message and ends the reading; the project keeps what was
// read. False when the reading ended early.
bool ReadProjectTail(FileAccess& file, const char* path, Project* project);
// Writes the three sections of the project.
void WriteProjectTail(AtomicFile& out, Project* project);

// What a freshly loaded project shows: one section, no grid, section 0
// active, the current range a cursor at 0 with half the amplitude range as
// bounds, and every track's sections showing the whole project.
void ResetLoadedView(Project* project);

// Adds a stored range / cursor (cursors stay sorted by position). False
// after the pool's message when no entry is left.
bool AppendRange(Project* project, std::int32_t start, std::int32_t end, std::int32_t lower, std::int32_t upper,
                 const char* name);
bool InsertCursor(Project* project, std::int32_t position, const char* name);

} // namespace twr
