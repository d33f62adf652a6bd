#pragma once

#include "dsp/Operations.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace twr {
struct Project;
}

// The steps of twrtool apply: "range=S:E" marks a range; every other step
// is a row of the operation table and runs its menu command of the project
// view the way it runs after its dialog returned OK with the settings as
// they stand.

struct Step {
    const twr::Operation* operation = nullptr; // null: range=
    std::int32_t first = 0;                    // range start
    std::int32_t second = 0;                   // range end
    twr::OperationArgs args;                   // the values of resolution=, loudness= and plugin=
};

// The step a word names ("fade", "range=0:100", "resolution=8"), or nothing
// when the word names no step or its values are malformed.
std::optional<Step> ParseStep(std::string_view word);

// What a step left behind: whether the command reported a change, and the
// project the user looks at afterwards.
using StepResult = twr::OperationResult;

// The step of "plugin=URI[,SYMBOL=VALUE...]", or nothing with error saying
// why: a malformed word, a URI that is not installed, an unknown symbol or a
// value outside its control's range.
std::optional<Step> ParsePluginStep(std::string_view word, std::string& error);

// Runs one step on the project. Messages go through ShowMessage.
StepResult RunStep(twr::Project* project, const Step& step);

// The names of every step, with the form of their values, for the help text.
std::string StepNames();
