/*
 * Resets or copies the per-track section windows (sample span and amplitude bounds) after a
 * project's track list changes. Each function walks the project's track list and keeps section
 * indices below kMaxSections.
 */
#include "edit/TrackCountViews.h"

#include "core/SampleInfo.h"
#include "project/Project.h"

void ResetViewWindows(Project* project)
{
    auto* first = static_cast<SampleInfo*>(FirstNode(&project->tracks));
    if (!first)
        return;
    // Integer halving: an 8-bit track's 127 and -128 give 63 and -64.
    project->currentRange = {0, 0, first->maxValue / 2, first->minValue / 2};
    for (SampleInfo* track : Nodes<SampleInfo>(project->tracks)) {
        for (std::int32_t s = 0; s < project->sectionCount && s < kMaxSections; ++s) {
            Section& section = track->sections[s];
            section.upper = section.drawnUpper = track->maxValue;
            section.lower = section.drawnLower = track->minValue;
            section.first = section.drawnFirst = 0;
            section.last = section.drawnLast = project->length;
        }
    }
}

void CopyFirstTrackWindow(Project* project, std::int32_t index)
{
    auto* first = static_cast<SampleInfo*>(FirstNode(&project->tracks));
    // An empty project or an index outside the sections returns early. Only the window bounds are
    // copied; the drawn values and the active flag stay.
    if (!first || index < 0 || index >= kMaxSections)
        return;
    const Section& from = first->sections[index];
    for (SampleInfo* track : Nodes<SampleInfo>(project->tracks)) {
        Section& to = track->sections[index];
        to.upper = from.upper;
        to.lower = from.lower;
        to.first = from.first;
        to.last = from.last;
    }
}

void SetSectionActiveFlags(Project* project)
{
    // Sets all kMaxSections sections, not only the shown ones, so that exactly the active one is
    // 1.
    for (SampleInfo* track : Nodes<SampleInfo>(project->tracks)) {
        for (std::int32_t s = 0; s < kMaxSections; ++s)
            track->sections[s].active = s == project->activeSection ? 1 : 0;
    }
}
