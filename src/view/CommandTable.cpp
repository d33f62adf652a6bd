/*
 * Holds the one table of all commands as a constexpr array: number, menu text with an optional tab
 * and shortcut hint, menu mask, keys, handling class, status tip and an optional flag for the main
 * frame. The rows are sorted by command number, and a static_assert checks this at compile time.
 * That order lets FindCommand find a command by binary search. CommandTable hands out the whole
 * table, CommandKeys turns a row's key text into key sequences, and MenuItemText swaps the written
 * hint after the tab for the first of those keys. Rows with a menu mask of 0 set neither menu bit.
 */
#include "view/CommandTable.h"

#include "core/CommandIds.h"

#include <algorithm>
#include <array>

namespace {

using namespace CommandId;

// Short names for the values of the table's columns, so that each row fits
// on one line: the class that handles a command, the menus that show it, and
// whether the main frame handles it too.
constexpr HandlerClass V = HandlerClass::View;
// Like V above: one letter per handling class, so a row reads as the class that runs the command.
constexpr HandlerClass D = HandlerClass::Document;
constexpr HandlerClass F = HandlerClass::MainFrame;
constexpr HandlerClass A = HandlerClass::Application;
constexpr HandlerClass W = HandlerClass::Framework;
// The menu masks are bit flags: M2 for the menu shown with no project open, M3 for the one with a
// project, and M23 sets both bits so the entry appears in both.
constexpr int M2 = kMenuNoProject;
constexpr int M3 = kMenuProject;
constexpr int M23 = kMenuNoProject | kMenuProject;
// Used as an optional last field of a row. Rows that do not name it leave the field at its
// default.
constexpr bool kFrameToo = true;

// Sorted by command number. Keys use QKeySequence's portable names; "Num+"
// is a key of the numeric keypad.
constexpr std::array kCommands = std::to_array<CommandInfo>({
    {kPlayOnce, "Play once", M3, "", V, "Play marked range once"},
    {kSectionToBeginning, "Section to beginning", M3, "", D, "Section to beginning of the sample"},
    {kSectionLeft, "Section left", M3, "", D, "1 section left"},
    {kHalfSectionLeft, "Half Section left", M3, "", D, "Half a section left"},
    {kOnePixelOneSample, "1 Pixel = 1 Sample", M3, "", D, "1 Screen-Pixel = 1 Sample"},
    {kZoomIn, "Zoom In", M3, "", D, "Zoom In"},
    {kRangeToSection, "Range to Section", M3, "", D, "Use range as section"},
    {kZoomOut, "Zoom Out", M3, "", D, "Zoom Out"},
    {kShowAll, "Show all", M3, "", D, "Show entire project"},
    {kHalfSectionRight, "Half Section right", M3, "", D, "Half a section right"},
    {kSectionRight, "Section right", M3, "", D, "1 section right"},
    {kSectionToEnd, "Section to end", M3, "", D, "Section to end of the sample"},
    {kFlipRangeLeft, "Flip Range left", M3, "Ctrl+Shift+Left", D, "Move range one length left"},
    {kFlipRangeRight, "Flip Range right", M3, "Ctrl+Shift+Right", D, "Move range one length right"},
    {kRangeAll, "Range all\ta", M3, "A", D, "Mark range over entire project"},
    {kCursorToBeginning, "Cursor to beginning\tPos1", M3, "Home", D, "Sets Cursor to beginning of project"},
    {kCursorToEnd, "Cursor to end\tEnde", M3, "End", D, "Set cursor to end of project"},
    {kStepLeft, "", 0, "Left", D, ""},
    {kStepRight, "", 0, "Right", D, ""},
    {kOneSection, "1", M3, "", V, "Show 1 section of the project"},
    {kTwoSections, "2", M3, "Num+.", V, "Show 2 sections of the project"},
    {kThreeSections, "3", M3, "", V, "Show 3 sections of the project"},
    {kSectionToBottom, "Section to bottom", M3, "", D, "View to upper border of sample"},
    {kSectionUp, "Section up", M3, "", D, "Move section upward"},
    {kHalfSectionUp, "Half section up", M3, "", D, "Move section upward half"},
    {kSingle, "Single", M3, "", D, "1 pixel = 1 bit"},
    {kVerticalZoomIn, "Zoom In", M3, "", D, "Zoom in vertically"},
    {kVerticalRangeToSection, "Range to Section", M3, "", D, "Zoom in range vertically"},
    {kVerticalZoomOut, "Zoom Out", M3, "", D, "Zoom in range vertically"},
    {kVerticalShowAll, "Show all", M3, "", D, "Show all vertically"},
    {kLowerHalf, "Lower half", M3, "", D, "Move section downward half"},
    {kLower, "Lower", M3, "", D, "Move section downward"},
    {kLowerEnd, "Lower End", M3, "", D, "Move section to lower border of sample"},
    {kImportSample, "&Import Sample...", M3, "", A, "Import a sample"},
    {kDeleteRange, "Delete\tDel", M3, "Del", D, "Delete marked range"},
    {kImportSampleNoProject, "Import Sample...", M2, "", A, "Import a file in Tonewright"},
    {kExtractRange, "Extract", M3, "", D, "Extract range"},
    {kInsertWorkspace, "Insert Workspace", M3, "", D, "Insert memory in size of the range"},
    {kSystem, "S&ystem...\ty", M23, "Y", A, "Set pathes and buffers for different project-types"},
    {kNewObject, "New Object", M3, "", V, "Create new object in virtual project"},
    {kCopyObjects, "Copy Objects", M3, "", V, "Copy all selected objetcs into Clip"},
    {kCutObjects, "Cut Objects", M3, "", V, "Cut all selected objetcs into Clip"},
    {kGroupObjects, "Group Objects", M3, "", V, "Group all selected objects"},
    {kUngroupObjects, "Ungroup Objects", M3, "", V, "Ungroup all selected objects"},
    {kInsertObjects, "Insert Objects", M3, "", V, "Insert objects from Clip into project"},
    {kLockObjects, "Lock Objects", M3, "", V, "Lock selected objects against moving"},
    {kUnlockObjects, "Unlock Objects", M3, "", V, "Unlock selected objects for moving"},
    {kHotspot, "Hotspot", M3, "", V, "Add sync-point to selected objects"},
    {kDeleteObjects, "Delete Objects\tCtrl+Del", M3, "Ctrl+Del", V, "Delete selected objects"},
    {kStoreRange1, "1\tShft+F1", M3, "Shift+F1", V, "Store marked range to function-key F1"},
    {kStoreRange2, "2\tShft+F2", M3, "Shift+F2", V, "Store marked range to function-key F2"},
    {kStoreRange3, "3\tShft+F3", M3, "Shift+F3", V, "Store marked range to function-key F3"},
    {kStoreRange4, "4\tShft+F4", M3, "Shift+F4", V, "Store marked range to function-key F4"},
    {kStoreRange5, "5\tShft+F5", M3, "Shift+F5", V, "Store marked range to function-key F5"},
    {kStoreRange6, "6\tShft+F6", M3, "Shift+F6", V, "Store marked range to function-key F6"},
    {kStoreRange7, "7\tShft+F7", M3, "Shift+F7", V, "Store marked range to function-key F7"},
    {kStoreRange8, "8\tShft+F8", M3, "Shift+F8", V, "Store marked range to function-key F8"},
    {kStoreRange9, "9\tShft+F9", M3, "Shift+F9", V, "Store marked range to function-key F9"},
    {kStoreRange10, "10\tShft+F10", M3, "Shift+F10", V, "Store marked range to function-key F10"},
    {kStoreRangeOther, "Other\tShft+F11", M3, "Shift+F11", V, "Change the name of marked range"},
    {kGetRange1, "1       \tF1", M3, "F1", V, ""},
    {kGetRange2, "2\tF2", M3, "F2", V, ""},
    {kGetRange3, "3\tF3", M3, "F3", V, ""},
    {kGetRange4, "4\tF4", M3, "F4", V, ""},
    {kGetRange5, "5\tF5", M3, "F5", V, ""},
    {kGetRange6, "6\tF6", M3, "F6", V, ""},
    {kGetRange7, "7\tF7", M3, "F7", V, ""},
    {kGetRange8, "8\tF8", M3, "F8", V, ""},
    {kGetRange9, "9\tF9", M3, "F9", V, ""},
    {kGetRange10, "10\tF10", M3, "F10", V, ""},
    {kStoreCursorOther, "Other\tShft+ß", M3, "?", V, ""},
    {kStoreCursor1, "1\tShft+1", M3, "Shift+1", V, ""},
    {kStoreCursor2, "2\tShft+2", M3, "Shift+2", V, ""},
    {kStoreCursor3, "3\tShft+3", M3, "Shift+3", V, ""},
    {kStoreCursor4, "4\tShft+4", M3, "Shift+4", V, ""},
    {kStoreCursor5, "5\tShft+5", M3, "Shift+5", V, ""},
    {kStoreCursor6, "6\tShft+6", M3, "Shift+6", V, ""},
    {kStoreCursor7, "7\tShft+7", M3, "Shift+7;Shift+Pause", V, ""},
    {kStoreCursor8, "8\tShft+8", M3, "Shift+8", V, ""},
    {kStoreCursor9, "9\tShft+9", M3, "Shift+9", V, ""},
    {kStoreCursor10, "10\tShft+0", M3, "Shift+0", V, ""},
    {kGetCursor1, "1", M3, "1", V, ""},
    {kGetCursor2, "2", M3, "2", V, ""},
    {kGetCursor3, "3", M3, "3", V, ""},
    {kGetCursor4, "4", M3, "4", V, ""},
    {kGetCursor5, "5", M3, "5", V, ""},
    {kGetCursor6, "6", M3, "6", V, ""},
    {kGetCursor7, "7", M3, "7", V, ""},
    {kGetCursor8, "8", M3, "8", V, ""},
    {kGetCursor9, "9", M3, "9", V, ""},
    {kGetCursor10, "10", M3, "0", V, ""},
    {kExtractObjects, "Extract Objects", M3, "", V, "Delete all non-selected objects"},
    {kSetZero, "Set Zero", M3, "", V, "Set range to zero"},
    {kHalfAmplitude, "Amplitude / 2", M3, "", V, "Half amplitude of the project"},
    {kDoubleAmplitude, "Amplitude * 2", M3, "", V, "Double amplitude of the project"},
    {kInvert, "Invert", M3, "", V, "Invert phase in marked range"},
    {kBackward, "Backward", M3, "", V, "Flip sample-data backwards"},
    {kFade, "Fade In/Out...\tf", M3, "F", V, "Fade marked range in or out"},
    {kNormalize, "Normalize...\tn", M3, "N", V, "Normalize data in marked range"},
    {kRangeToBeginning, "Range to beginning", M3, "Ctrl+Left", V,
     "Mark range from the beginning to the right range-border"},
    {kRangeToEnd, "Range to end", M3, "Ctrl+Right", V,
     "Mark range from the left range-border to the end of the project"},
    {kGetLastRange, "Get last Range", M3, "", V, "Activate last marked range"},
    {kRangeStartToNextZero, "Beginning of Range -> 0\tPgUp", M3, "PgUp", V, "Move range-start to next zero-crossing"},
    {kRangeEndToNextZero, "End of Range -> 0\tShft+PgUp", M3, "PgDown", V, "Mobe range-end to next zero-crossing"},
    {kRangeStartToPreviousZero, "Beginning of Range <- 0\tPgDn", M3, "Shift+PgUp", V,
     "Move range-start to previous zero-crossing"},
    {kRangeEndToPreviousZero, "End of Range <- 0\tShft+PgDn", M3, "Shift+PgDown", V,
     "Move range-end to previous zero-crossing"},
    {kFixVertically, "Fix vertically", M3, "", V, "Range-marking only horizontally"},
    {kGrid, "Grid\t#", M3, "#", V, "Shows grid"},
    {kUnitsSamples, "&Samples", M3, "", V, "Base of koordinates are samples"},
    {kUnitsMilliseconds, "&Milliseconds", M3, "", V, "Base of koordinates are milliseconds"},
    {kUnitsSmpte24, "SMPTE 2&4 Frames", M3, "", V, "Base of koordinates are 24 frames per second"},
    {kUnitsSmpte25, "SMPTE 2&5 Frames", M3, "", V, "Base of koordinates are 25 frames per second"},
    {kUnitsSmpte30, "SMPTE &30 Frames", M3, "", V, "Base of koordinates are 30 frames per second"},
    {kUnitsBeats, "&Beats", M3, "", V, "Base of koordinates are 4/4-bars "},
    {kSplitRange, "Split Range", M3, "B", V, "Shows marked range in 3 sections (for searching loops!)"},
    {kGridLine, "---------------------------", M3, "", V, ""},
    {kGridDashes, "- - - - - - - - - - - - - - - ", M3, "", V, ""},
    {kGridDots, ". . . . . . . . . . . . . . . . . ", M3, "", V, ""},
    {kGridDashDotDot, "_ . . _ . . _ . . _ . . _ . ", M3, "", V, ""},
    {kGridDashDot, "_ . _ . _ . _ . _ . _ . _", M3, "", V, ""},
    {kOpenRam, "RAM\tl", M23, "L", V, "Load RAM-Project", kFrameToo},
    {kOpenHd, "HD\tShft+l", M23, "Shift+L", V, "Open Harddisk-Project", kFrameToo},
    {kOpenVirtual, "Virtual\to", M23, "O", V, "Open virtual project", kFrameToo},
    {kRecord, "Record...", M23, "", F, "Record a new project"},
    {kExportSample, "E&xport Sample...", M3, "", V, "Export active project"},
    {kNewVirtual, "Virtual...\te", M3, "E", V, "Open a virtual project, choose number of tracks"},
    {kRenameProject, "Rename Project...", M3, "", V, "Rename active project"},
    {kDeleteHdProject, "Delete HD-Project...", M23, "", F, "Erase HD-Project from harddisk"},
    {kObjectBackgroundColour, "Object Background Colour...", M3, "", V, "Change backgroundcolour for selected objects"},
    {kObjectName, "Objectname...", M3, "", V, "Change name of selected objetcs"},
    {kSplitProject, "Split Project", M3, "", V, "Split one multitrack-project into two projects"},
    {kLinkProjects, "Link Projects", M3, "", V, "Link two projects to one multitrack-project"},
    {kChangeResolution, "Change Resolution...", M3, "", V, "Changes bit-resolution of actual project"},
    {kMono, "Mono", M3, "", V, "Convert active project to Mono (1 track)"},
    {kStereo, "Stereo", M3, "", V, "Convert active project to Stereo (2 tracks)"},
    {kResample, "Resample...", M3, "", V, "Resampling and Timestretching of active project "},
    {kEcho, "Echo...", M3, "", V, "Calculate echo-effect"},
    {kReverb, "Reverb...", M3, "", V, "Calculate reverb-effect"},
    {kCrossfade, "Cross&fade", M3, "", V, "Crossfade range with Clip or between objects in VIP"},
    {kMixWithClip, "&Mix with Clip", M3, "", V, "Mix range with Clip"},
    {kCursorManager, "Cursor Manager...", M3, "", V, "Open Project-Manager", kFrameToo},
    {kRangeManager, "Range Manager...", M3, "", V, "Open Range-Manager", kFrameToo},
    {kOverwriteWithClip, "Overwrite with Clip", M3, "", V, "Overwrite marked range with Clip"},
    {kForegroundColour, "Foregroundcolour...", M3, "", V, "Set colour for sample"},
    {kBackgroundColour, "Backgroundcolour...", M3, "", V, "Set backgroundcolour for sample"},
    {kObjectForegroundColour, "Object Foreground Colour...", M3, "", V, "Set colour for selected objects"},
    {kGraphicRefresh, "Graphic Refresh", M3, "", V, "Recalculate graphic-data of the actual project"},
    {kFilter, "Filter...", M3, "", V, "Calculate digital filters with actual project"},
    {kRangeEditor, "Range Editor...", M3, "", V, "Edit range-borders numerically"},
    {kDuplicateObjects, "Duplicate Objects", M3, "", V, "Duplicates objects at the same position"},
    {kSelectObjects, "Select Objects", M3, "", V, "Select object in marked range"},
    {kSwitchSelection, "Switch Selection", M3, "", V, "Invert selection of objects"},
    {kSplitObjects, "Split Objects", M3, "", V, "Split selected objects at cusor-position"},
    {kRasterOff, "Raster off\tq", M3, "Q", V, "Free positioning of objects and ranges"},
    {kRasterOn, "Raster on\tr", M3, "R", V, "Snap objects and ranges to object-borders"},
    {kDrawMode1, "Mode 1", M3, "", V, "Choose drawmode 1"},
    {kDrawMode2, "Mode 2", M3, "", V, "Choose drawmode 2"},
    {kDrawModeDefine, "Define...\tShft+Tab", M3, "Shift+Tab", V, "Change drawmode-parameters for objects"},
    {kDrawModeSwitch, "Switch Mode\tTab", M3, "Tab", V, "Switch drawmode for objects"},
    {kFontSelection, "Font Selection...", M3, "", V, "Set font"},
    {kDoubleSampleData, "Sampledata * 2", M3, "", V, "Double samples by interpolation"},
    {kHalveSampleData, "Sampledata / 2", M3, "", V, "Half samples"},
    {kPlayParameter, "Play Parameter...\tp", M3, "P", V, "Settings for playback (sample rate, output device...)"},
    {kPlayLoop, "Play loop", M3, "", V, "Play the marked range as loop"},
    {kPlayInRange, "Play in Range", M3, "", V, "Play into the range"},
    {kStop, "Stop", M3, "", V, "Abort the playback"},
    {kPause, "", 0, "Esc", V, "Pause playback"},
    {kSaveAsHdProject, "Save as HD-Project...", M3, "", V, "Store virtual project as HD-project (Bouncing)"},
    {kGridColour, "Grid Colour...", M3, "", V, "Set colours for grid"},
    {kRasterDefinition, "Raster Definition...\tShft+r", M3, "Shift+R", V, ""},
    {kBuildLoop, "Build Loop", M3, "", V, "Smooth loop actual range with a crossfade"},
    {kUndo, "Undo\tCtrl+z", M3, "Ctrl+Z", V, "Undo last action"},
    {kRedo, "Redo\tCtrl+a", M3, "Ctrl+A;Ctrl+Shift+Z", V, "Undo last Undo action"},
    {kUndoDefinitions, "Undo-Definitions...", M3, "", V, "Choose Undo parameter for several project types"},
    {kMidiSampleDump, "MIDI Sample Dump...", M3, "", V, "Send/Receive a sample to/from an external device via MIDI"},
    {kMediaLink, "Media Link...", M3, "", V, "Plays a MIDI- or AVI-file together with the project"},
    {kMagicEye, "3D Sample...", M23, "", F, ""},
    {kPluginEffects, "Plug-in Effects...", M3, "", V, "Apply an installed LV2 effect plug-in to the range"},
    {kFileNew, "", 0, "Ctrl+N", A, "Create a new document"},
    {kFileOpen, "", 0, "Ctrl+O", A, "Open an existing document"},
    {kFileSave, "Save Project\ts", M3, "Ctrl+S", D, "Save active Project"},
    {kFileSaveAs, "Save Project as...\tShft+s", M3, "Shift+S", D, "Save active Project with new name"},
    {kFilePrint, "", 0, "Ctrl+P", V, "Print the active document"},
    {kFilePrintPreview, "Print Pre&view", M3, "", V, "Display full pages"},
    {kCopy, "Copy\tc", M3, "C;Ctrl+C;Ctrl+Ins", D, "Copy range into Clip"},
    {kCut, "Cut\tx", M3, "Shift+Del;X;Ctrl+X", D, "Cut Range into Clip"},
    {kInsert, "Insert\tv", M3, "V;Ctrl+V;Shift+Ins", D, "Insert Clip into project"},
    {kArrangeIcons, "&Arrange Icons", M3, "", W, "Arrange Icons at the bottom of the main-window"},
    {kCascade, "&Cascade", M3, "", W, "Project windows will be arranged overlapping"},
    // Enter is both the main Enter key and the one of the numeric keypad.
    {kTile, "&Tile\tEnter", M3, "Return;Num+Enter", W, "Project windows will be arranged"},
    {kAbout, "About Tonewright...", M23, "", A, "Program informations will be displayed"},
    {kExit, "Exit", M23, "", W, "Exit Tonewright"},
    {kHelp, "Help...", M23, "", V, "A short description of Tonewright will be displayed", kFrameToo},
    {kToggleToolbar, "Toolbar", M23, "", W, "Shows or hides the toolbar"},
    {kToggleStatusbar, "Statusbar", M23, "", W, "Shows or hides the statusbar"},
});

// The build fails when a row is out of order by number, which the binary search in FindCommand
// depends on. is_sorted allows equal neighbours, so a repeated number still compiles, and
// lower_bound then finds the first of those rows.
static_assert(std::ranges::is_sorted(kCommands, {}, &CommandInfo::id));

} // namespace

// Every row in order of command number, for building menus, toolbars and shortcuts.
std::span<const CommandInfo> CommandTable()
{
    // The span points into static storage, so it stays valid for the whole run of the program.
    return kCommands;
}

// Null for a number that has no row in the table.
const CommandInfo* FindCommand(int id)
{
    // Finds the first row whose number is not below id, in logarithmic time. For an id that falls
    // between two rows, this lands on the larger one.
    const auto it = std::ranges::lower_bound(kCommands, id, {}, &CommandInfo::id);
    // The equality check turns a missing number, or a search past the last row, into null rather
    // than a neighbouring row.
    return it != kCommands.end() && it->id == id ? &*it : nullptr;
}

// Turns a row's key text into key sequences, in the order they are written. For example,
// "C;Ctrl+C;Ctrl+Ins" gives three sequences.
QList<QKeySequence> CommandKeys(const CommandInfo& info)
{
    QList<QKeySequence> keys;
    // keys is a string_view, so its data and size are passed explicitly and no terminating zero is
    // assumed.
    const QString texts = QString::fromUtf8(info.keys.data(), static_cast<qsizetype>(info.keys.size()));
    // A semicolon separates the keys of one command. SkipEmptyParts makes an empty key text give
    // an empty list, and it ignores a stray semicolon.
    for (const QString& key : texts.split(';', Qt::SkipEmptyParts))
        keys.append(QKeySequence::fromString(key, QKeySequence::PortableText));
    return keys;
}

// Builds the text of a menu entry: the part before the first tab, then a tab and the first key in
// the platform's own notation. For example, "Copy\tc" with the keys C, Ctrl+C and Ctrl+Ins becomes
// "Copy", a tab and C.
QString MenuItemText(std::string_view text, const QList<QKeySequence>& keys)
{
    QString item = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
    // Cuts at the first tab and drops the written hint, or keeps the whole text when there is no
    // tab.
    item.truncate(item.indexOf('\t') < 0 ? item.size() : item.indexOf('\t'));
    // With no keys the entry shows no hint at all, even if the table text had one after its tab.
    if (!keys.isEmpty())
        item += '\t' + keys.constFirst().toString(QKeySequence::NativeText);
    return item;
}
