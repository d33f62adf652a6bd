#pragma once

// Shared by the long playback and recording runs (engine and program):
// their settings from the environment, the resident memory, and the check
// of a take recorded from the virtual input's tone.

#include "TestSupport.h"

#include "core/Types.h"
#include "devices/VirtualWaveDevice.h"
#include "project/Project.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>

namespace twrtest {

inline double EnvNumber(const char* name, double fallback)
{
    const char* text = std::getenv(name);
    return text ? std::atof(text) : fallback;
}

// Resident memory in KiB.
inline long ResidentKiB()
{
    std::ifstream statm("/proc/self/statm");
    long size = 0;
    long resident = 0;
    statm >> size >> resident;
    return resident * 4;
}

// The first `frames` frames of both tracks of a take hold what the virtual
// input's default tone gave at 44.1 kHz (compared in pieces).
inline void ExpectVirtualTone(twr::Project* take, twr::SampleCount frames)
{
    const twr::VirtualInputSource tone{};
    for (int c = 0; c < 2; ++c) {
        twr::SampleInfo* track = twr::GetTrack(take, c);
        for (twr::SampleIndex at = 0; at < frames; at += 1 << 20) {
            const std::int32_t n = std::min<std::int32_t>(1 << 20, frames - at);
            const Samples got = ReadTrack(track, at, n);
            for (std::int32_t i = 0; i < n; ++i)
                ASSERT_EQ(got[static_cast<std::size_t>(i)], twr::VirtualInputValue(tone, at + i, c, 44100))
                    << "channel " << c << " frame " << at + i;
        }
    }
}

} // namespace twrtest
