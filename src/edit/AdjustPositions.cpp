#include "edit/AdjustPositions.h"

#include "core/PlayListEntry.h"
#include "core/SampleInfo.h"
#include "project/Project.h"

namespace {

// Applies one scaling rule to every section window, range and cursor.
template <class F>
void ScaleEveryPosition(Project* project, F&& scale)
{
    for (SampleInfo* track : Nodes<SampleInfo>(project->tracks)) {
        for (Section& section : track->sections) {
            section.first = scale(section.first);
            section.last = scale(section.last);
        }
    }
    for (MinList* list : {&project->ranges, &project->cursors}) {
        for (PlayListEntry* entry : Nodes<PlayListEntry>(*list)) {
            entry->sourceStart = scale(entry->sourceStart);
            entry->sourceEnd = scale(entry->sourceEnd);
        }
    }
}

} // namespace

void AdjustPositions(Project* project, SampleIndex /*oldLength*/, SampleIndex /*a*/, SampleIndex /*b*/,
                     AdjustType type)
{
    if (!project)
        return;
    switch (type) {
    case AdjustType::Halved:
        ScaleEveryPosition(project, [](std::int32_t v) { return v / 2; });
        break;
    case AdjustType::Doubled:
        ScaleEveryPosition(project, [](std::int32_t v) { return static_cast<std::int32_t>(std::int64_t{v} * 2); });
        break;
    default:
        // The moves of deletions, insertions, extractions and resampling
        // belong to the range editing code.
        break;
    }
}
