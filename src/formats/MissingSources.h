#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace twr {

struct PlayListEntry;
struct Project;

// Objects of virtual projects whose source project was missing when they
// were loaded keep the stored reference (PlayListEntry::missingSource) and
// play silence until that project is open. User-interface thread only.

// Makes the object play its stored track of source: true when the source
// has that track and holds the object's source range. The object then
// takes one use of the track and forgets the stored reference.
bool AttachSource(PlayListEntry* object, Project* source);

// After a physical project was opened: attaches every object without sound
// of the open virtual projects that names this project (letter case of A-Z
// ignored). Returns how many objects were attached; their projects are
// marked as having changed objects.
std::int32_t AttachMissingSources(Project* source);

// Objects without sound in a virtual project.
std::int32_t CountObjectsWithoutSound(Project* project);

// The source projects that objects without sound name, each once (letter
// case of A-Z ignored), in the order of the tracks and objects.
std::vector<std::string> MissingSourceNames(Project* project);

} // namespace twr
