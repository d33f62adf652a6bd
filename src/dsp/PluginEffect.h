#pragma once

#include "project/SampleRegion.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace twr {

struct PluginDescription;
struct Project;

// An LV2 effect with its settings: the plug-in's URI and the values of its
// controls by symbol; controls not named take their defaults.
struct PluginParams {
    std::string uri;
    std::vector<std::pair<std::string, float>> values;
};

// Asked before every block; true cancels (null: never).
using CancelCheck = std::function<bool()>;

enum class PluginRun { Done, Failed, Cancelled };

// The value of every control of the description in its order, from the
// params over the defaults. Nothing after a message naming the control when
// a symbol is unknown or a value lies outside the control's range (ranges
// given as fractions of the sample rate are checked at sampleRate; 0 skips
// those). With error given, the message goes there instead.
std::optional<std::vector<float>> ResolveControls(const PluginDescription& description, const PluginParams& params,
                                                  std::int32_t sampleRate, std::string* error = nullptr);

// Runs the effect over [region.start, region.end) of every track at the
// project's rate: a mono effect once per track, a stereo one once per pair of
// tracks (tracks 1+2, 3+4, ...; refused for an odd track count). Samples go
// in as floats at full scale (8-bit ones at full precision), the reported
// latency is compensated so the output lines up with the input sample for
// sample, denormals are flushed and each result is rounded once toward minus
// infinity (as "Amplitude / 2" rounds) and held within the track's range.
// The output is gathered first and written only when every track finished,
// so a cancel, an instance that cannot be made, or output that is NaN or
// infinite (the last two after a message) leave the samples as they were.
// No undo copy, no change counted; the progress bar runs over the region.
PluginRun ProcessPlugin(Project* project, SampleRegion region, const PluginParams& params,
                        const CancelCheck& cancelled = {});

// The plug-in effect command: on the current range of a physical project
// ("No range marked !" when there is none), with the undo copy taken before
// the samples change, the graphic data of the range rebuilt and the change
// counted. An unknown URI, symbol or value gives a message and changes
// nothing. True when the project changed. User-interface thread only.
bool ApplyPlugin(Project* project, const PluginParams& params, const CancelCheck& cancelled = {});

} // namespace twr
