/*
 * Builds the command handlers of a project window: tables pair each menu command id with the
 * operation it runs, and one CommandInstaller puts each handler on the view or its document as the
 * command table assigns it. Handlers added through Add run inside a change scope and take back
 * commands whose writes failed; those added through AddLive run bare, so their dialogs show
 * changes while open. Dialog, colour and naming commands capture the view as their parent window;
 * the rest get only the project.
 */
#include "commands/ViewCommandWiring.h"

#include "commands/ObjectDialogCommands.h"
#include "commands/ObjectViewCommands.h"
#include "commands/RangeDialogCommands.h"
#include "commands/RangeViewCommands.h"
#include "core/CommandIds.h"
#include "dialogs/MediaLinkDialog.h"
#include "dialogs/QtMediaBackend.h"
#include "edit/ObjectCommands.h"
#include "project/ProjectChanges.h"
#include "view/CTwr4Doc.h"
#include "view/CTwr4View.h"
#include "view/CommandTable.h"

#include <tuple>
#include <utility>

using namespace twr;

namespace {

using namespace CommandId;

// The numbered slots of each stored range and cursor family; slot 0 (kOtherSlot) is added
// separately.
constexpr int kSlots = 10;

using Installer = CommandInstaller;

void InstallRangeCommands(Installer& in)
{
    const std::pair<int, RangeCommand> commands[] = {
        {kFlipRangeLeft, RangeCommand::FlipLeft},
        {kFlipRangeRight, RangeCommand::FlipRight},
        {kRangeAll, RangeCommand::All},
        {kCursorToBeginning, RangeCommand::CursorToBeginning},
        {kCursorToEnd, RangeCommand::CursorToEnd},
        {kStepLeft, RangeCommand::StepLeft},
        {kStepRight, RangeCommand::StepRight},
        {kRangeToBeginning, RangeCommand::RangeToBeginning},
        {kRangeToEnd, RangeCommand::RangeToEnd},
    };
    for (const auto& entry : commands) {
        const RangeCommand command = entry.second;
        // Each handler captures its own RangeCommand by value, so one lambda shape serves all nine
        // commands.
        in.Add(entry.first, [command](Project* project) { RunRangeCommand(project, command); });
    }
    // Plain functions taking a project convert straight to the installer's std::function.
    in.Add(kGetLastRange, GetLastRange);
    in.Add(kFixVertically, FixVertically);
}

void InstallStoredRangesAndCursors(Installer& in)
{
    CTwr4View* view = in.View();
    for (int n = 1; n <= kSlots; ++n) {
        // Ids are computed as the first id plus n − 1, e.g. n = 3 gives kStoreRange1 + 2, so the
        // ten ids of each family must be consecutive.
        in.Add(kStoreRange1 + n - 1, [view, n](Project* project) { StoreRangeCommand(view, project, n); });
        in.Add(kGetRange1 + n - 1, [n](Project* project) { GetRangeCommand(project, n); });
        in.Add(kStoreCursor1 + n - 1, [view, n](Project* project) { StoreCursorCommand(view, project, n); });
        in.Add(kGetCursor1 + n - 1, [n](Project* project) { GetCursorCommand(project, n); });
    }
    // The "Other" commands have ids of their own outside the ten and pass slot 0, which asks for a
    // name.
    in.Add(kStoreRangeOther, [view](Project* project) { StoreRangeCommand(view, project, kOtherSlot); });
    in.Add(kStoreCursorOther, [view](Project* project) { StoreCursorCommand(view, project, kOtherSlot); });
}

void InstallUnitsAndRaster(Installer& in)
{
    const std::pair<int, UnitChoice> units[] = {
        {kUnitsSamples, UnitChoice::Samples}, {kUnitsMilliseconds, UnitChoice::Milliseconds},
        {kUnitsSmpte24, UnitChoice::Smpte24}, {kUnitsSmpte25, UnitChoice::Smpte25},
        {kUnitsSmpte30, UnitChoice::Smpte30}, {kUnitsBeats, UnitChoice::Beats},
    };
    for (const auto& entry : units) {
        const UnitChoice choice = entry.second;
        // The same six ids and units as the radio checks in ViewCommandChecks.cpp, so every unit
        // command has both a handler and a mark.
        in.Add(entry.first, [choice](Project* project) { UnitCommand(project, choice); });
    }
    in.Add(kRasterOff, [](Project* project) { RasterCommand(project, RasterChoice::Off); });
    in.Add(kRasterOn, [](Project* project) { RasterCommand(project, RasterChoice::On); });
}

void InstallRangeDialogs(Installer& in)
{
    CTwr4View* view = in.View();
    in.Add(kRasterDefinition, [view](Project* project) { RunRasterDefinition(view, project); });
    in.Add(kBarDefinitions, [view](Project* project) { RunBarDefinitions(view, project); });
    // The editor and the managers skip the change scope and the write check, so every action they
    // take shows in the view while they are open.
    in.AddLive(kRangeEditor, [view](Project* project) { RunRangeEditor(view, project); });
    in.AddLive(kRangeManager, [view](Project* project) { RunRangeManager(view, project); });
    in.AddLive(kCursorManager, [view](Project* project) { RunCursorManager(view, project); });
    in.Add(kMediaLink, [view](Project* project) { RunMediaLink(view, project); });
}

void InstallObjectCommands(Installer& in)
{
    const std::pair<int, ObjectEdit (*)(Project*)> commands[] = {
        {kDeleteObjects, DeleteObjects},       {kExtractObjects, ExtractObjects}, {kSelectObjects, SelectObjects},
        {kSwitchSelection, SwitchSelection},   {kLockObjects, LockObjects},       {kUnlockObjects, UnlockObjects},
        {kDuplicateObjects, DuplicateObjects}, {kSplitObjects, SplitObjects},     {kHotspot, SetObjectHotspot},
        {kGroupObjects, GroupObjects},         {kUngroupObjects, UngroupObjects},
    };
    for (const auto& entry : commands) {
        ObjectEdit (*const command)(Project*) = entry.second;
        // The function pointer is copied into the closure, and RunObjectCommand runs it and
        // records the undo state.
        in.Add(entry.first, [command](Project* project) { RunObjectCommand(project, command); });
    }
    in.Add(kNewObject, NewObjectCommand);
    in.Add(kCopyObjects, CopyObjectsCommand);
    in.Add(kCutObjects, CutObjectsCommand);
    in.Add(kInsertObjects, InsertObjectsCommand);

    CTwr4View* view = in.View();
    in.Add(kObjectForegroundColour,
           [view](Project* project) { ObjectColourCommand(view, project, ObjectColour::Foreground); });
    in.Add(kObjectBackgroundColour,
           [view](Project* project) { ObjectColourCommand(view, project, ObjectColour::Background); });
    in.Add(kObjectName, [view](Project* project) { ObjectNameCommand(view, project); });
    in.Add(kObjectEditor, [view](Project* project) { RunObjectEditor(view, project); });
}

void InstallDrawModes(Installer& in)
{
    in.Add(kDrawMode1, [](Project* project) { DrawModeCommand(project, DrawModeChoice::Mode1); });
    in.Add(kDrawMode2, [](Project* project) { DrawModeCommand(project, DrawModeChoice::Mode2); });
    in.Add(kDrawModeSwitch, [](Project* project) { DrawModeCommand(project, DrawModeChoice::Switch); });
    CTwr4View* view = in.View();
    in.Add(kDrawModeDefine, [view](Project* project) { RunObjectDrawmode(view, project); });
}

} // namespace

void InstallRangeAndObjectCommands(CTwr4View* view)
{
    // A null view gets no handlers.
    if (!view)
        return;
    // A project's linked video or wave file may play as soon as it has a
    // window, before any dialog has opened.
    InstallQtMediaBackend();
    // One installer serves every group, so all handlers land on the same view and document.
    Installer in(view);
    InstallRangeCommands(in);
    InstallStoredRangesAndCursors(in);
    InstallUnitsAndRaster(in);
    InstallRangeDialogs(in);
    InstallObjectCommands(in);
    InstallDrawModes(in);
}
