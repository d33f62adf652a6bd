/*
 * Gives a view the closures that tell whether each toggle and choice command is on, for menus and
 * toolbars to mark. The project queries call GetProject each time they are asked, so they follow
 * whichever project the view shows and report false when it has none. The grid styles read the
 * program-wide settings instead, so they are marked with or without a project.
 */
#include "commands/ViewCommandChecks.h"

#include "core/AppSettings.h"
#include "core/CommandIds.h"
#include "project/Project.h"
#include "project/TimeUnits.h"
#include "view/CTwr4View.h"
#include "view/DeviceContext.h"

#include <functional>
#include <utility>

using namespace twr;

namespace {

using namespace CommandId;

// Adds one state query that reads the view's project; without a project
// nothing is marked.
void AddCheck(CTwr4View* view, int command, CheckStyle style, std::function<bool(const Project&)> test)
{
    // The test is moved into the closure; each call reads the view's project afresh rather than a
    // project fixed at install time.
    view->SetCheckState(command, style, [view, test = std::move(test)] {
        const Project* project = view->GetProject();
        return project && test(*project);
    });
}

void AddUnitChoices(CTwr4View* view)
{
    const std::pair<int, UnitChoice> units[] = {
        {kUnitsSamples, UnitChoice::Samples}, {kUnitsMilliseconds, UnitChoice::Milliseconds},
        {kUnitsSmpte24, UnitChoice::Smpte24}, {kUnitsSmpte25, UnitChoice::Smpte25},
        {kUnitsSmpte30, UnitChoice::Smpte30}, {kUnitsBeats, UnitChoice::Beats},
    };
    for (const auto& [id, choice] : units) {
        // The init-capture copies the unit out of the structured binding, so each query keeps the
        // unit of its own row.
        AddCheck(view, id, CheckStyle::Radio,
                 [choice = choice](const Project& project) { return CurrentUnitChoice(&project) == choice; });
    }
}

void AddGridStyles(CTwr4View* view)
{
    const std::pair<int, PenStyle> styles[] = {
        {kGridLine, PenStyle::Solid},      {kGridDashes, PenStyle::Dash},
        {kGridDots, PenStyle::Dot},        {kGridDashDotDot, PenStyle::DashDotDot},
        {kGridDashDot, PenStyle::DashDot},
    };
    // The grid style is a program-wide setting.
    for (const auto& [id, style] : styles) {
        // Compares the setting with the pen style's integer value; no project is read, so a style
        // stays marked in a view without a project.
        view->SetCheckState(id, CheckStyle::Radio,
                            [style = style] { return gSettings.gridStyle == static_cast<std::int32_t>(style); });
    }
}

} // namespace

void InstallCommandChecks(CTwr4View* view)
{
    if (!view)
        return;
    AddCheck(view, kFixVertically, CheckStyle::Check, [](const Project& project) { return project.verticalFix != 0; });
    AddCheck(view, kGrid, CheckStyle::Check, [](const Project& project) { return project.gridShown != 0; });
    // The two raster queries are complements, so with a project exactly one is marked; without a
    // project neither is.
    AddCheck(view, kRasterOn, CheckStyle::Radio, [](const Project& project) { return project.rasterOn != 0; });
    AddCheck(view, kRasterOff, CheckStyle::Radio, [](const Project& project) { return project.rasterOn == 0; });
    // Draw mode 1 is an objectDrawMode of 0; any other value marks mode 2.
    AddCheck(view, kDrawMode1, CheckStyle::Radio, [](const Project& project) { return project.objectDrawMode == 0; });
    AddCheck(view, kDrawMode2, CheckStyle::Radio, [](const Project& project) { return project.objectDrawMode != 0; });
    const int sectionCommands[] = {kOneSection, kTwoSections, kThreeSections};
    // Count indexes the table at count − 1, e.g. kTwoSections is marked when sectionCount is 2; a
    // count outside 1 to 3 marks none of the three.
    for (int count = 1; count <= 3; ++count) {
        AddCheck(view, sectionCommands[count - 1], CheckStyle::Radio,
                 [count](const Project& project) { return project.sectionCount == count; });
    }
    AddUnitChoices(view);
    AddGridStyles(view);
}
