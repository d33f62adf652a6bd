#include "view/DropPreview.h"

#include "core/PlayListEntry.h"
#include "core/SampleInfo.h"
#include "edit/ObjectArrangement.h"
#include "edit/ObjectCreation.h"
#include "edit/VirtualUndo.h"
#include "project/Project.h"
#include "view/DeviceContext.h"
#include "view/ObjectDrawing.h"
#include "view/OpenProjects.h"
#include "view/ProjectDrawing.h"
#include "view/ViewGeometry.h"

#include <algorithm>

namespace {

struct DropState {
    Project* source = nullptr;
    Project* target = nullptr;
    std::int32_t section = -1;
    std::int32_t track = -1;
    std::int32_t sourceTracks = 0;
    PlayListEntry preview{};
};

DropState gDrop;

bool PreviewShown()
{
    return gDrop.target && gDrop.section >= 0 && ProjectIsOpen(gDrop.target);
}

void ClearPreview()
{
    gDrop.target = nullptr;
    gDrop.section = -1;
    gDrop.track = -1;
}

} // namespace

void SetDragSource(Project* project)
{
    gDrop.source = project;
}

Project* DragSource()
{
    return ProjectIsOpen(gDrop.source) ? gDrop.source : nullptr;
}

void PreviewDrop(Project* source, Project* target, std::int32_t x, std::int32_t y)
{
    if (!source || !target || !target->IsVirtual())
        return;
    const std::int32_t track = FindTrackAt(target, x, y);
    const Section* section = FindSectionAt(target, x, y);
    if (track < 0 || !section)
        return;
    if (PreviewShown())
        DrawDropOutline(gDrop.target, gDrop.preview, gDrop.track, gDrop.sourceTracks);
    const MarkedRange& range = source->currentRange;
    PlayListEntry& preview = gDrop.preview;
    preview.sourceStart = std::min(range.start, range.end);
    preview.sourceEnd = std::max(range.start, range.end);
    preview.volume = kVolumeUnity;
    preview.fadeIn = 0;
    preview.fadeOut = 0;
    gDrop.sourceTracks = source->trackCount;
    preview.start = XToSample(*section, x);
    preview.end = preview.start + (preview.sourceEnd - preview.sourceStart);
    gDrop.target = target;
    gDrop.section = FindSectionIndexAt(target, x, y);
    gDrop.track = track;
    DrawDropOutline(target, preview, track, gDrop.sourceTracks);
}

void DrawDropOutline(Project* target, const PlayListEntry& entry, std::int32_t firstTrack, std::int32_t trackCount)
{
    DeviceContext* dc = ProjectDc(target);
    if (!dc)
        return;
    for (std::int32_t t = firstTrack; t < firstTrack + trackCount; ++t) {
        SampleInfo* track = ProjectTrack(target, t);
        if (!track)
            break;
        for (int j = 0; j < target->sectionCount && j < kMaxSections; ++j)
            InvertFadeOutline(target, track->sections[j], entry);
    }
    dc->Release();
}

void CompleteDrop()
{
    if (PreviewShown()) {
        Project* target = gDrop.target;
        const std::int32_t firstTrack = gDrop.track;
        ClearPreview();
        // The new objects are marked on the previewed tracks, whose redraw
        // removes the outline; without objects the outline goes here.
        const CreatedObjects created = DropRangeObjects(target, gDrop.preview.start, firstTrack);
        if (created.count > 0)
            SaveVirtualUndo(target);
        else
            RedrawTracksFrom(target, firstTrack);
    }
    ClearPreview();
    gDrop.source = nullptr;
}

DropPreviewState CurrentDropPreview()
{
    if (!PreviewShown())
        return {};
    return {gDrop.target, gDrop.section, gDrop.track, gDrop.sourceTracks, gDrop.preview.start, gDrop.preview.end};
}
