#pragma once

#include "dsp/PluginEffect.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace twr {
struct Project;
}

// The steps of twrtool apply: each runs one menu command of the project
// view the way it runs after its dialog returned OK with the settings as
// they stand.

enum class StepKind {
    Range,
    SetZero,
    AmplitudeDouble,
    AmplitudeHalf,
    Invert,
    Backward,
    SamplesDouble,
    SamplesHalf,
    StartToNextZero,
    EndToNextZero,
    StartToPreviousZero,
    EndToPreviousZero,
    Fade,
    Normalize,
    Copy,
    Cut,
    Delete,
    Extract,
    Insert,
    InsertWorkspace,
    Overwrite,
    Mix,
    Crossfade,
    BuildLoop,
    Mono,
    Stereo,
    Resolution,
    Undo,
    Redo,
    Echo,
    Reverb,
    Filter,
    Resample,
    Plugin,
    Loudness,
};

struct Step {
    StepKind kind = StepKind::Range;
    std::int32_t first = 0;   // range start, or the new bits
    std::int32_t second = 0;  // range end
    twr::PluginParams plugin; // the effect of a plugin= step
    double target = 0;        // loudness: LUFS
    double ceiling = 0;       // loudness: true-peak ceiling, dBTP
};

// The step a word names ("fade", "range=0:100", "resolution=8"), or nothing
// when the word names no step or its values are malformed.
std::optional<Step> ParseStep(std::string_view word);

// What a step left behind.
struct StepResult {
    bool changed = false; // the command reported a change
    // The project the user looks at afterwards: the exchanged copy after a
    // physical Undo or Redo, the new project after a resolution change
    // between 8 and 16 bits, otherwise the project itself.
    twr::Project* project = nullptr;
};

// The step of "plugin=URI[,SYMBOL=VALUE...]", or nothing with error saying
// why: a malformed word, a URI that is not installed, an unknown symbol or a
// value outside its control's range.
std::optional<Step> ParsePluginStep(std::string_view word, std::string& error);

// Runs one step on the project. Messages go through ShowMessage.
StepResult RunStep(twr::Project* project, const Step& step);

// The names of every step without values, for the help text.
std::string StepNames();
