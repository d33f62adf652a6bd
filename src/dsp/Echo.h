#pragma once

#include "core/Types.h"

#include <cstdint>

namespace twr {

struct Project;

// The echo's delay in milliseconds and the per cent of each repetition
// (settings EchoDelay and EchoDecay).
struct EchoParams {
    std::int32_t delayMs = 0;
    std::int32_t decayPercent = 0;
};

EchoParams EchoParamsFromSettings();

// "Echo...": adds a decaying repetition of the whole project to itself,
// y[n] = x[n] + y[n - D] * decay / 100 with D = rate * delay / 1000,
// clamped to each track's value range (8- and 16-bit tracks). Refused for a
// virtual project and when D is not shorter than the project ("Project is
// shorter than the delay"); otherwise takes the undo copy, processes every
// track, rebuilds the graphic data of [D, length) and counts the change.
// True when the project changed. User-interface thread only.
bool Echo(Project* project, const EchoParams& params);

// Echo with the settings' delay and decay.
bool Echo(Project* project);

// The delay in samples for a rate and a delay in milliseconds.
SampleCount EchoDelaySamples(std::int32_t sampleRate, std::int32_t delayMs);

} // namespace twr
