/*
 * Shows, as an inverted outline, the objects that dropping a physical project's marked range would
 * create in a virtual project, and creates them on release. The preview's target, section, track
 * and entry live in the drag session's drop state. PreviewDrop erases the previous outline by
 * inverting it a second time, then fills in the entry and draws the new one. CompleteDrop clears
 * the preview before it either creates the objects or redraws the tracks.
 */
#include "view/DropPreview.h"

#include "core/PlayListEntry.h"
#include "core/SampleInfo.h"
#include "edit/ObjectArrangement.h"
#include "edit/ObjectCreation.h"
#include "edit/VirtualUndo.h"
#include "project/Project.h"
#include "view/DeviceContext.h"
#include "view/DragSession.h"
#include "view/ObjectDrawing.h"
#include "view/ProjectDrawing.h"
#include "view/ViewGeometry.h"

#include <algorithm>

using namespace twr;

namespace {

DropDrag& Drop()
{
    return CurrentDragSession().drop;
}

// The project showing the outline, while it is open.
Project* PreviewTarget()
{
    // A section of -1 means no preview is shown; Get returns null once the target has closed, so
    // an outline is never erased in a closed project.
    return Drop().section >= 0 ? Drop().target.Get() : nullptr;
}

void ClearPreview()
{
    Drop().target = {};
    Drop().section = -1;
    Drop().track = -1;
}

} // namespace

void SetDragSource(Project* project)
{
    Drop().source = ProjectRef(project);
}

Project* DragSource()
{
    return Drop().source.Get();
}

void PreviewDrop(Project* source, Project* target, std::int32_t x, std::int32_t y)
{
    if (!source || !target || !target->IsVirtual())
        return;
    const std::int32_t track = FindTrackAt(target, x, y);
    const Section* section = FindSectionAt(target, x, y);
    if (track < 0 || !section)
        return;
    DropDrag& drop = Drop();
    // Inverting again restores the old pixels only if the same entry, track and track count are
    // used, so the drop fields are overwritten only after this call.
    if (Project* shown = PreviewTarget())
        DrawDropOutline(shown, drop.preview, drop.track, drop.sourceTracks);
    const MarkedRange& range = source->currentRange;
    PlayListEntry& preview = drop.preview;
    // A range marked backwards is put in order: start 900 and end 100 give source 100 .. 900, and
    // the object's end becomes its start plus 800.
    preview.sourceStart = std::min(range.start, range.end);
    preview.sourceEnd = std::max(range.start, range.end);
    preview.volume = kVolumeUnity;
    preview.fadeIn = 0;
    preview.fadeOut = 0;
    drop.sourceTracks = source->trackCount;
    preview.start = XToSample(*section, x);
    preview.end = preview.start + (preview.sourceEnd - preview.sourceStart);
    drop.target = ProjectRef(target);
    drop.section = FindSectionIndexAt(target, x, y);
    drop.track = track;
    DrawDropOutline(target, preview, track, drop.sourceTracks);
}

void DrawDropOutline(Project* target, const PlayListEntry& entry, std::int32_t firstTrack, std::int32_t trackCount)
{
    DeviceContext* dc = ProjectDc(target);
    if (!dc)
        return;
    for (std::int32_t t = firstTrack; t < firstTrack + trackCount; ++t) {
        SampleInfo* track = ProjectTrack(target, t);
        // A null track ends the loop, so the outline covers only the tracks the target has, even
        // when the source has more.
        if (!track)
            break;
        for (int j = 0; j < target->sectionCount && j < kMaxSections; ++j)
            InvertFadeOutline(target, track->sections[j], entry);
    }
    dc->Release();
}

void CompleteDrop()
{
    DropDrag& drop = Drop();
    if (Project* target = PreviewTarget()) {
        // The first track is taken before ClearPreview resets it to -1.
        const std::int32_t firstTrack = drop.track;
        ClearPreview();
        if (!drop.source.Get()) {
            // The source was closed during the drag: nothing is dropped, and
            // redrawing the previewed tracks removes the outline.
            RedrawTracksFrom(target, firstTrack);
            drop.source = {};
            return;
        }
        // The new objects are marked on the previewed tracks, whose redraw
        // removes the outline; without objects the outline goes here.
        const CreatedObjects created = DropRangeObjects(target, drop.preview.start, firstTrack);
        if (created.count > 0)
            SaveVirtualUndo(target);
        else
            RedrawTracksFrom(target, firstTrack);
    }
    // Also reached when no preview is shown, so the source is cleared on every release.
    ClearPreview();
    drop.source = {};
}

DropPreviewState CurrentDropPreview()
{
    Project* target = PreviewTarget();
    if (!target)
        return {};
    const DropDrag& drop = Drop();
    return {target, drop.section, drop.track, drop.sourceTracks, drop.preview.start, drop.preview.end};
}
