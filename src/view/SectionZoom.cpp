/*
 * Maps the zoom and scroll command ids onto window moves of the active section and sets how many
 * sections a project shows. A command changes only the first track's active section window,
 * bounded by the project length, the current range and the track's value range. RunZoomCommand
 * then copies that window to the other tracks and marks it changed so the view redraws.
 * SetSectionCount fills new sections with windows taken from existing ones.
 */
#include "view/SectionZoom.h"

#include "core/CommandIds.h"
#include "core/SampleInfo.h"
#include "project/Project.h"
#include "project/ProjectChanges.h"
#include "project/SectionMath.h"
#include "view/ProjectDrawing.h"
#include "view/ViewGeometry.h"

#include <algorithm>
#include <array>

using namespace twr;

namespace {

using namespace CommandId;

// Eleven horizontal and eleven vertical ids. ChangeSectionWindow turns an id into a SectionMove by
// subtracting the first id of its group, so each group must match the order of SectionMove.
constexpr std::array<int, 22> kZoomCommands{kSectionToBeginning,
                                            kSectionLeft,
                                            kHalfSectionLeft,
                                            kOnePixelOneSample,
                                            kZoomIn,
                                            kRangeToSection,
                                            kZoomOut,
                                            kShowAll,
                                            kHalfSectionRight,
                                            kSectionRight,
                                            kSectionToEnd,
                                            kSectionToBottom,
                                            kSectionUp,
                                            kHalfSectionUp,
                                            kSingle,
                                            kVerticalZoomIn,
                                            kVerticalRangeToSection,
                                            kVerticalZoomOut,
                                            kVerticalShowAll,
                                            kLowerHalf,
                                            kLower,
                                            kLowerEnd};

} // namespace

std::span<const int> ZoomCommandIds()
{
    return kZoomCommands;
}

bool ChangeSectionWindow(Project* project, int command)
{
    SampleInfo* track = FirstTrack(project);
    Section* section = ActiveSection(project);
    if (!track || !section)
        return false;
    const SectionLimits limits{project->length, project->currentRange, track->minValue, track->maxValue};
    // Horizontal ids map by their offset from kSectionToBeginning: kSectionLeft, one past it,
    // becomes SectionMove value 1.
    if (command >= kSectionToBeginning && command <= kSectionToEnd)
        return MoveSectionWindow(*section, static_cast<SectionMove>(command - kSectionToBeginning), limits);
    if (command >= kSectionToBottom && command <= kLowerEnd) {
        // Vertical ids map by their offset from kSectionToBottom, counted from
        // SectionMove::ToBottom: kSectionUp becomes the move right after ToBottom.
        const int vertical = static_cast<int>(SectionMove::ToBottom) + command - kSectionToBottom;
        return MoveSectionWindow(*section, static_cast<SectionMove>(vertical), limits);
    }
    return false;
}

void RunZoomCommand(Project* project, int command)
{
    if (!ChangeSectionWindow(project, command))
        return;
    // Only the active section changed, so only its window is copied to the other tracks.
    CopySectionWindow(project, project->activeSection);
    MarkProjectChanged(project, ProjectChangeFlags::SectionWindows);
}

bool SetSectionCount(Project* project, int count)
{
    // A count outside 1..kMaxSections, or equal to the current one, changes nothing and returns
    // false.
    if (!project || count < 1 || count > kMaxSections || project->sectionCount == count)
        return false;
    const int previous = project->sectionCount;
    // With one section left, section 0 becomes active whichever section was active before.
    if (count == 1) {
        project->activeSection = 0;
        SetActiveFlags(project);
    }
    else if (count == 2) {
        // A new second section is set up from section 0. When the disappearing third section was
        // active, section 0 takes over.
        if (previous == 1)
            CopySectionWindows(project, 0, 1);
        if (project->activeSection == 2) {
            project->activeSection = 0;
            SetActiveFlags(project);
        }
    }
    else {
        // For three sections, coming from one both new sections are set up from section 0; coming
        // from two, the third is set up from section 1.
        if (previous == 1) {
            CopySectionWindows(project, 0, 1);
            CopySectionWindows(project, 0, 2);
        }
        else {
            CopySectionWindows(project, 1, 2);
        }
    }
    project->sectionCount = count;
    return true;
}
