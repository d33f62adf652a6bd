#pragma once

#include "core/Types.h"

#include <cstdint>

namespace twr {

struct Project;

// Changes of a project's track count: whole tracks move between projects
// (only the block files of HD tracks get new names), or are mixed down or
// copied. A physical project whose tracks objects of a virtual project use
// is refused by each of them with "Project is used in a VIP, cannot change
// track number!". Projects created here are on the project lists; the caller
// gives them a window. User-interface thread only.

// "Split Project": a project of 2, 4 or 8 tracks keeps its first half and a
// new project (returned) takes the second half, with the same length, rate,
// directory, stored ranges, cursors and current range. NAME.EXT is renamed
// NAME1.EXT and the new project is NAME2.EXT (the name cut to 7 characters
// first: LONGNAME.RAP gives LONGNAM1.RAP and LONGNAM2.RAP). Null after
// "Wrong track-count!", the in-use refusal or "Could not open new project".
[[nodiscard]] Project* SplitProject(Project* project);

// Appends the armed project's tracks to the target (zero-filling the shorter
// of the two to the longer length) and leaves the armed project without
// tracks; the caller then closes the armed project. 1 when linked; 0 with
// both projects unchanged after the first refusal that applies ("Cannot link
// project with itself", "Cannot link a physical project with a virtual
// project", "Wrong track-count!", the in-use refusal, "Cannot link a
// Ram-project with a HD-project", "Only projects with the same bit resolution
// can be linked"), or silently for a null armed project or a failed growth.
std::int32_t LinkProjects(Project* target, Project* armed);

// Grows every track of the project to newLength, zero-filling from the old
// length (graphic data included). 1 on success; 0 with every track back at
// its old length. Virtual projects only take the length.
std::int32_t ExtendProject(Project* project, SampleCount newLength);

// "Mono": a two-track physical project becomes one track, the average of
// both. Any other project is left unchanged without a message. True when
// the project changed.
bool MakeMono(Project* project);

// "Stereo": a one-track project gets a second track that copies the first
// (samples, graphic data, or for a virtual project its objects). Any other
// track count is left unchanged without a message. True when the project
// changed.
bool MakeStereo(Project* project);

} // namespace twr
