#include "dsp/Echo.h"

#include "core/AppSettings.h"
#include "core/Progress.h"
#include "core/SampleInfo.h"
#include "core/ShowMessage.h"
#include "core/VPointer.h"
#include "dsp/OperationFrame.h"
#include "edit/SamplePrimitives.h"
#include "edit/SampleRuns.h"
#include "edit/Undo.h"
#include "project/Project.h"
#include "project/ProjectChanges.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <span>

namespace twr {

namespace {

// The write pointer runs D samples ahead of the read pointer on
// the same track; what it writes is read again D samples later, which makes
// the echo recursive. Both pointers walk the same memory, so each stretch is
// limited by the nearer page border of the two.
template <class S>
void EchoRuns(VPointer* reader, VPointer* writer, std::int32_t count, std::int32_t decay, std::int32_t low,
              std::int32_t high)
{
    ForEachRunPair<const S, S>(reader, writer, count, [decay, low, high](std::span<const S> in, std::span<S> out) {
        // in and out may overlap (delay shorter than the stretch): the loop
        // must run in order so that echoes written here are read again.
        for (std::size_t i = 0; i < out.size(); ++i) {
            // 64-bit, so that a decay far beyond the dialog's range cannot overflow.
            const std::int64_t y = out[i] + std::int64_t{in[i]} * decay / 100;
            out[i] = static_cast<S>(std::clamp<std::int64_t>(y, low, high));
        }
    });
}

void EchoTrack(SampleInfo* track, SampleCount delay, std::int32_t decay)
{
    const std::int32_t width = track->bytesPerSample;
    if (width != 1 && width != 2)
        return;
    VPointer* reader = CreateVPointer(track, 0, kAccessRead, width);
    if (!reader) {
        ShowMessage("No Source Pointer in Copy");
        return;
    }
    VPointer* writer = CreateVPointer(track, delay, kAccessWrite, width);
    if (!writer) {
        FreeVPointer(reader);
        ShowMessage("No Dest Pointer in Echoe");
        return;
    }
    StartProgress(writer, delay, track->length);
    const std::int32_t count = track->length - delay;
    if (width == 1)
        EchoRuns<std::int8_t>(reader, writer, count, decay, track->minValue, track->maxValue);
    else
        EchoRuns<std::int16_t>(reader, writer, count, decay, track->minValue, track->maxValue);
    FreeVPointer(writer);
    FreeVPointer(reader);
}

} // namespace

SampleCount EchoDelaySamples(std::int32_t sampleRate, std::int32_t delayMs)
{
    const std::int64_t d = std::int64_t{sampleRate} * delayMs / 1000;
    return static_cast<SampleCount>(std::clamp<std::int64_t>(d, 0, INT32_MAX));
}

EchoParams EchoParamsFromSettings()
{
    return {gSettings.echoDelay, gSettings.echoDecay};
}

bool Echo(Project* project)
{
    return Echo(project, EchoParamsFromSettings());
}

bool Echo(Project* project, const EchoParams& params)
{
    if (!RequirePhysical(project))
        return false;
    SampleInfo* first = GetTrack(project, 0);
    const SampleCount delay = EchoDelaySamples(project->sampleRate, params.delayMs);
    if (!first || delay >= first->length) {
        ShowMessage("Project is shorter than the delay");
        return false;
    }
    if (!SaveUndo(project))
        return false;
    const std::int32_t decay = params.decayPercent;
    ForEachTrack(project, [&](SampleInfo* track, std::int32_t) {
        if (delay < track->length)
            EchoTrack(track, delay, decay);
    });
    BuildGraphicOfTracks(project, delay, project->length - delay);
    MarkSamplesEdited(project, delay, project->length);
    return true;
}

} // namespace twr
