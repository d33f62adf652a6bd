/*
 * Snaps sample positions to the project's raster and edits the raster fields kept in Project.
 * SnapPosition picks the object-border search when the kind is Objects and SnapToGrid for every
 * other kind, using rasterStep and rasterOffset. The definition functions fill those fields from a
 * beat length or from the current range. Raster on, kind and tempo are set apart from step and
 * offset.
 */
#include "project/Raster.h"

#include "core/PlayListEntry.h"
#include "core/SampleInfo.h"
#include "project/Project.h"
#include "project/SampleRegion.h"

#include <cmath>
#include <cstdlib>

namespace twr {

namespace {

std::int64_t Distance(SampleIndex a, SampleIndex b)
{
    // The difference is taken in 64 bits, so positions far apart cannot overflow.
    return std::llabs(static_cast<std::int64_t>(a) - b);
}

void Consider(SampleIndex candidate, SampleIndex position, SampleIndex& best)
{
    // The strict comparison keeps the earlier candidate on equal distance.
    if (Distance(candidate, position) < Distance(best, position))
        best = candidate;
}

bool TakeRangeStep(Project* project, std::int32_t divisor)
{
    // RequireRange shows "No range marked !" when the range is empty; the region itself is not
    // used further.
    if (SampleRegion region; !RequireRange(project, region))
        return false;
    const MarkedRange& range = project->currentRange;
    // The step comes from the unclamped current range, and a divisor of 0 or less counts as 1.
    // Example: range [1000, 5800) with 4 beats gives step 1200 and offset 1000 % 1200 = 1000.
    std::int32_t step = (range.end - range.start) / (divisor > 0 ? divisor : 1);
    if (step <= 0)
        step = 1;
    project->rasterStep = step;
    project->rasterOffset = range.start % step;
    return true;
}

} // namespace

SampleIndex SnapToGrid(SampleIndex position, std::int32_t step, std::int32_t offset)
{
    if (step < 1)
        step = 1;
    // Example: step 100, offset 30. Position 181 gives q = 1 and r = 51 > 50, so the result is
    // 230. Position 180 gives r = 50, which rounds down to 130.
    std::int64_t q = (static_cast<std::int64_t>(position) - offset) / step;
    const std::int64_t r = position - q * step - offset;
    if (r > step / 2)
        ++q;
    return static_cast<SampleIndex>(q * step + offset);
}

SampleIndex NearestObjectBorder(Project* project, SampleIndex position, SnapBorders borders)
{
    // best starts at 0, so sample 0 is always a candidate, and a null project or one without
    // objects returns 0.
    SampleIndex best = 0;
    if (!project)
        return best;
    for (SampleInfo* track : Nodes<SampleInfo>(project->tracks)) {
        for (PlayListEntry* object : Nodes<PlayListEntry>(track->objects)) {
            if (borders == SnapBorders::SkipSelected && (object->flags & kObjectSelected))
                continue;
            Consider(object->start, position, best);
            Consider(object->end, position, best);
            // The hotspot counts as a border, measured from the object's start.
            Consider(object->start + object->hotspot, position, best);
        }
    }
    return best;
}

SampleIndex SnapPosition(Project* project, SampleIndex position, double samplesPerPixel, SnapBorders borders)
{
    if (!project || !project->rasterOn)
        return position;
    if (project->rasterKind == static_cast<std::int32_t>(RasterKind::Objects)) {
        const SampleIndex border = NearestObjectBorder(project, position, borders);
        // A scale of 0 or less counts as 1 sample per pixel. Example: a border 500 samples away at
        // 64 samples per pixel is about 7.8 pixels away, which is under 10, so the position snaps
        // to it.
        const double pixels =
            static_cast<double>(Distance(border, position)) / (samplesPerPixel > 0.0 ? samplesPerPixel : 1.0);
        return pixels < kObjectSnapPixels ? border : position;
    }
    return SnapToGrid(position, project->rasterStep, project->rasterOffset);
}

void RasterOff(Project* project)
{
    if (project)
        project->rasterOn = 0;
}

void RasterOn(Project* project)
{
    if (project)
        project->rasterOn = 1;
}

std::int32_t BeatLength(std::int32_t sampleRate, double tempo)
{
    // The negated test also sends NaN to 1.
    if (!(tempo > 0.0))
        return 1;
    const double beat = std::trunc(sampleRate * 60.0 / tempo);
    // Example: rate 44100 at tempo 120 gives 22050. The result is capped at the largest int32, and
    // anything below one sample gives 1.
    return beat >= 1.0 ? static_cast<std::int32_t>(std::fmin(beat, 2147483647.0)) : 1;
}

void SetFixedBarRaster(Project* project, double tempo)
{
    if (!project)
        return;
    project->rasterStep = BeatLength(project->sampleRate, tempo);
    project->rasterOffset = 0;
    // The step is set even for a tempo of 0 or less (it becomes 1), but such a tempo is not
    // stored.
    if (tempo > 0.0)
        project->tempo = static_cast<float>(tempo);
}

bool TakeRangeRaster(Project* project)
{
    return project && TakeRangeStep(project, 1);
}

bool TakeFreeBarRaster(Project* project, std::int32_t beats)
{
    return project && TakeRangeStep(project, beats);
}

void CloseRasterDefinition(Project* project, RasterSwitch raster, RasterKind kind, double tempo)
{
    if (!project)
        return;
    project->rasterOn = raster == RasterSwitch::On ? 1 : 0;
    project->rasterKind = static_cast<std::int32_t>(kind);
    if (tempo > 0.0)
        project->tempo = static_cast<float>(tempo);
}

} // namespace twr
