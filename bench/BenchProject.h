#pragma once

// A 16-bit RAM project filled with pseudo-random samples (a linear
// congruential sequence, the top bits of each step), for the benchmarks
// that edit or process whole tracks. Ends the program when it cannot be made.

#include "core/BlockEntry.h"
#include "core/MinList.h"
#include "core/SampleInfo.h"
#include "project/Project.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace twrbench {

inline twr::Project* NoisyRamProject(const char* name, std::int32_t length, std::int32_t tracks, std::int32_t rate,
                                     int shift)
{
    using namespace twr;
    ProjectParams params;
    params.length = length;
    params.bits = 16;
    params.storage = kStorageRam;
    params.trackCount = tracks;
    params.sampleRate = rate;
    std::snprintf(params.name, sizeof params.name, "%s", name);
    Project* project = CreateProject(params);
    if (!project) {
        std::fprintf(stderr, "cannot create the project\n");
        std::exit(1);
    }
    std::uint32_t state = 1;
    for (SampleInfo* track : Nodes<SampleInfo>(project->tracks)) {
        for (BlockEntry* block : Nodes<BlockEntry>(track->blocks)) {
            for (std::int32_t i = 0; i < block->size; ++i) {
                state = state * 1664525u + 1013904223u;
                block->data[i] = static_cast<std::uint8_t>(state >> shift);
            }
        }
    }
    return project;
}

} // namespace twrbench
