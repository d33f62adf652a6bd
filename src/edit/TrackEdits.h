#pragma once

#include "core/Types.h"

namespace twr {

struct Project;

// Removing, keeping and inserting samples on every track of a physical
// project, graphic levels included. RAM projects rearrange their blocks
// (only the partial blocks at the borders are copied; inserted clip material
// shares the clip's memory); HD projects move their samples inside the block
// files. Each is all-or-nothing: when memory runs out, the message is shown,
// false is returned and no sample has changed. The project's length is set.
// User-interface thread only.

// Removes [s, e).
bool DeleteProjectSamples(Project* project, SampleIndex s, SampleIndex e);
// Keeps only [s, e).
bool KeepProjectSamples(Project* project, SampleIndex s, SampleIndex e);
// Inserts count samples at s: track k of the clip for k below both track
// counts (converted when the bits differ), silence on the other tracks and
// everywhere for a null clip.
bool InsertProjectSamples(Project* project, SampleIndex s, Project* clip, SampleCount count);
// The bytes of new sample memory InsertProjectSamples takes for a RAM
// project: none where the clip's blocks are shared, else the inserted
// samples of every track. 0 for an HD project.
std::int64_t InsertedSampleMemory(Project* project, Project* clip, SampleCount count);
// Fills the empty tracks of a new project (the clip, the undo copy) with
// source [s, s + count): RAM tracks share the source's memory, HD tracks copy
// their block files with the kernel's file copy. False after a message.
bool FillFromProject(Project* destination, Project* source, SampleIndex s, SampleCount count);

} // namespace twr
