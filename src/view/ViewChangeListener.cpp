// How a project window answers a delivery of project changes: it draws what
// the notice of its own project says (changed samples only in the columns
// that show them), and redraws whole when samples of a physical project
// that its objects play changed.

#include "view/CTwr4View.h"

#include "core/PlayListEntry.h"
#include "core/SampleInfo.h"
#include "project/MarkedRangeOps.h"
#include "project/Project.h"
#include "view/DeviceContext.h"
#include "view/ObjectDrawing.h"
#include "view/ProjectDrawing.h"
#include "view/RangeDrawing.h"
#include "view/ViewGeometry.h"

using namespace twr;

namespace {

constexpr ProjectChangeFlags kRedrawsWhole =
    ProjectChangeFlags::Length | ProjectChangeFlags::Appearance | ProjectChangeFlags::Layout;

// Grid labels show positions in the unit and follow the raster, so with a
// grid shown a settings change redraws everything.
bool NeedsWholeRedraw(const Project* project, const ProjectChange& change)
{
    return change.Has(kRedrawsWhole) || (change.Has(ProjectChangeFlags::Settings) && project->gridShown);
}

std::int32_t TrackIndex(Project* project, const SampleInfo* track)
{
    std::int32_t index = 0;
    for (SampleInfo* candidate : Nodes<SampleInfo>(project->tracks)) {
        if (candidate == track)
            return index;
        ++index;
    }
    return -1;
}

// True when an object of the virtual project plays samples the change
// altered (or its source changed length without saying which samples).
bool PlaysChangedSamples(Project* project, const ProjectChange& change)
{
    Project* source = change.project;
    if (!project->IsVirtual() || !source || source == project || source->IsVirtual() ||
        !change.Has(ProjectChangeFlags::Samples | ProjectChangeFlags::Length))
        return false;
    for (SampleInfo* track : Nodes<SampleInfo>(project->tracks)) {
        for (PlayListEntry* object : Nodes<PlayListEntry>(track->objects)) {
            if (object->sourceProject != source)
                continue;
            if (!change.Has(ProjectChangeFlags::Samples) ||
                change.SamplesChangedIn(TrackIndex(source, object->sourceTrack), object->sourceStart,
                                        object->sourceEnd))
                return true;
        }
    }
    return false;
}

// A window that showed the whole of an empty project (a recording as it
// starts) shows the whole project once it has samples, as a window that
// showed everything keeps doing when samples are inserted.
void WidenEmptyWindows(Project* project)
{
    if (project->length <= 0)
        return;
    for (SampleInfo* track : Nodes<SampleInfo>(project->tracks)) {
        for (int j = 0; j < project->sectionCount && j < kMaxSections; ++j) {
            Section& s = track->sections[j];
            if (s.first == 0 && s.last == 0)
                s.last = project->length;
        }
    }
}

// The status line and the section lengths on the horizontal position bars.
void RedrawPositionTexts(Project* project)
{
    DeviceContext* dc = ProjectDc(project);
    if (!dc)
        return;
    DrawStatusLine(project);
    if (SampleInfo* first = FirstTrack(project)) {
        for (int j = 0; j < project->sectionCount && j < kMaxSections; ++j)
            DrawPositionBar(project, first, first->sections[j], project->horizontalBars[j], BarOrientation::Horizontal);
    }
    dc->Release();
}

// The marks go first, on the picture they were drawn into; bands redrawn
// afterwards draw the current range and object marks themselves.
void DrawOwnChange(Project* project, const ProjectChange& change)
{
    if (change.Has(ProjectChangeFlags::Range))
        DrawRangeChange(project, {change.rangeBefore, project->currentRange});
    if (change.Has(ProjectChangeFlags::ObjectMarks))
        RefreshObjectMarks(project);
    if (change.Has(ProjectChangeFlags::Cursors))
        RedrawCursorStrips(project);
    if (change.Has(ProjectChangeFlags::Settings))
        RedrawPositionTexts(project);
    if (change.Has(ProjectChangeFlags::SectionWindows))
        RedrawChangedSections(project, WithBars::Yes);
    // A band's outline reaches into the next band, so the bands below a
    // changed track are drawn again too; changed samples of a physical
    // project only where they are shown.
    const bool samplesOnly =
        change.Has(ProjectChangeFlags::Samples) && !change.Has(ProjectChangeFlags::Objects) && !project->IsVirtual();
    if (samplesOnly) {
        if (!RedrawSampleSpans(project, change.tracks, change.start, change.end))
            RedrawTracksFrom(project, change.LowestTrack());
    }
    else if (change.Has(ProjectChangeFlags::Samples | ProjectChangeFlags::Objects))
        RedrawTracksFrom(project, change.LowestTrack());
    if (change.Has(ProjectChangeFlags::Title))
        UpdateProjectTitle(project);
}

} // namespace

void CTwr4View::OnProjectChanges(std::span<const ProjectChange> changes)
{
    Project* project = GetProject();
    if (!project)
        return;
    const ProjectChange* own = nullptr;
    bool whole = false;
    for (const ProjectChange& change : changes) {
        if (change.project == project) {
            own = &change;
            if (change.Has(ProjectChangeFlags::Length))
                WidenEmptyWindows(project);
            whole = whole || NeedsWholeRedraw(project, change);
        }
        else {
            whole = whole || PlaysChangedSamples(project, change);
        }
    }
    if (!own && !whole)
        return;
    ++m_changesDrawn;
    if (whole) {
        RedrawWindow();
        return;
    }
    DrawOwnChange(project, *own);
}
