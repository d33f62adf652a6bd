/*
 * Holds the main window's two menu bars as constant arrays of MenuEntry, written with small
 * constexpr helpers that each fill one entry's kind, command, text and operation menu. Nesting is
 * by pairing: each Menu and Submenu entry is closed by a later End, and an End closes the
 * innermost one still open. To add an item inside a submenu, place it before that submenu's End.
 * The two accessor functions hand the arrays out as spans; the arrays have static storage, so the
 * spans stay valid for the whole run.
 */
#include "app/MenuLayout.h"

#include "core/CommandIds.h"

using namespace CommandId;
using twr::OperationMenu;

namespace {

// A top-level menu of the bar. Command stays 0 and the operation menu is value-initialised,
// because the title is the one field this kind carries.
constexpr MenuEntry Menu(const char* title)
{
    return {MenuEntryKind::Menu, 0, title, {}};
}

// Like Menu, but opens a submenu inside whatever menu or submenu is still open at this point of
// the list.
constexpr MenuEntry Submenu(const char* title)
{
    return {MenuEntryKind::Submenu, 0, title, {}};
}

// Closes one level and carries no title, so its text is null.
constexpr MenuEntry End()
{
    return {MenuEntryKind::End, 0, nullptr, {}};
}

// With text left null, the entry takes the command table's text for the command; a given text
// replaces it.
constexpr MenuEntry Item(int command, const char* text = nullptr)
{
    return {MenuEntryKind::Item, command, text, {}};
}

constexpr MenuEntry Separator()
{
    return {MenuEntryKind::Separator, 0, nullptr, {}};
}

// Stands in one entry for every row of the operation table that belongs to the given menu.
// Separators written around it in these arrays come in addition to the table's own.
constexpr MenuEntry OperationsOf(OperationMenu menu)
{
    return {MenuEntryKind::Operations, 0, nullptr, menu};
}

// The bar while no project window exists. Only here do some items carry their own texts, each with
// a tab before one letter. Import uses kImportSampleNoProject, a command id separate from the
// project bar's kImportSample. The Project title has no '&', so it gets no Qt mnemonic letter,
// unlike "&Project" in the other bar.
constexpr MenuEntry kNoProjectMenus[] = {
    Menu("Project"),
    Submenu("Open Project..."),
    Item(kOpenRam, "Ram\tl"),
    Item(kOpenHd, "HD\tL"),
    Item(kOpenVirtual, "Virtual\to"),
    End(),
    Item(kImportSampleNoProject),
    Item(kRecord),
    Item(kDeleteHdProject),
    Separator(),
    Item(kExit),
    End(),

    Menu("View"),
    Item(kToggleToolbar, "&Toolbar"),
    Item(kToggleStatusbar, "&Statusbar"),
    End(),

    Menu("Setup"),
    Item(kSystem, "System...\ty"),
    End(),

    Menu("&Help"),
    Item(kHelp, "Help"),
    Item(kAbout, "&About Tonewright..."),
    Item(kMagicEye),
    End(),
};

// The bar while a project window is active. Cut and Edit consist of nothing but operation rows,
// while Range and Special mix fixed items with operation rows at the places shown. Drawmode's End
// is directly followed by the Object menu's End, so items meant for the Object menu itself go
// before the submenu or after that first End.
constexpr MenuEntry kProjectMenus[] = {
    Menu("&Project"),
    Submenu("Open Project..."),
    Item(kOpenRam),
    Item(kOpenHd),
    Item(kOpenVirtual),
    End(),
    Item(kNewVirtual),
    Separator(),
    Item(kFileSave),
    Item(kFileSaveAs),
    Item(kSaveAsHdProject),
    Item(kRenameProject),
    Separator(),
    Item(kImportSample),
    Item(kExportSample),
    Item(kFilePrintPreview),
    Separator(),
    Item(kRecord),
    Item(kDeleteHdProject),
    Separator(),
    Item(kExit),
    End(),

    Menu("&Object"),
    Item(kNewObject),
    Separator(),
    Item(kCopyObjects),
    Item(kCutObjects),
    Item(kInsertObjects),
    Item(kDuplicateObjects),
    Item(kDeleteObjects),
    Item(kExtractObjects),
    Separator(),
    Item(kSelectObjects),
    Item(kSwitchSelection),
    Item(kSplitObjects),
    Item(kHotspot),
    Separator(),
    Item(kGroupObjects),
    Item(kUngroupObjects),
    Item(kLockObjects),
    Item(kUnlockObjects),
    Separator(),
    Item(kObjectName),
    Item(kObjectForegroundColour),
    Item(kObjectBackgroundColour),
    Separator(),
    Submenu("Drawmode"),
    Item(kDrawMode1),
    Item(kDrawMode2),
    Separator(),
    Item(kDrawModeDefine),
    Item(kDrawModeSwitch),
    End(),
    End(),

    Menu("&Cut"),
    OperationsOf(OperationMenu::Cut),
    End(),

    Menu("&Edit"),
    OperationsOf(OperationMenu::Edit),
    End(),

    Menu("&Range"),
    Item(kRangeAll),
    Item(kGetLastRange),
    Item(kRangeToBeginning),
    Item(kRangeToEnd),
    Item(kFlipRangeLeft),
    Item(kFlipRangeRight),
    Separator(),
    Item(kCursorToBeginning),
    Item(kCursorToEnd),
    Separator(),
    OperationsOf(OperationMenu::Range),
    Separator(),
    Item(kFixVertically),
    Item(kSplitRange),
    Separator(),
    Submenu("Store Range"),
    Item(kStoreRange1),
    Item(kStoreRange2),
    Item(kStoreRange3),
    Item(kStoreRange4),
    Item(kStoreRange5),
    Item(kStoreRange6),
    Item(kStoreRange7),
    Item(kStoreRange8),
    Item(kStoreRange9),
    Item(kStoreRange10),
    Separator(),
    Item(kStoreRangeOther),
    End(),
    Submenu("Get Range"),
    Item(kGetRange1),
    Item(kGetRange2),
    Item(kGetRange3),
    Item(kGetRange4),
    Item(kGetRange5),
    Item(kGetRange6),
    Item(kGetRange7),
    Item(kGetRange8),
    Item(kGetRange9),
    Item(kGetRange10),
    End(),
    Submenu("Store Cursor"),
    Item(kStoreCursor1),
    Item(kStoreCursor2),
    Item(kStoreCursor3),
    Item(kStoreCursor4),
    Item(kStoreCursor5),
    Item(kStoreCursor6),
    Item(kStoreCursor7),
    Item(kStoreCursor8),
    Item(kStoreCursor9),
    Item(kStoreCursor10),
    Separator(),
    Item(kStoreCursorOther),
    End(),
    Submenu("Get Cursor"),
    Item(kGetCursor1),
    Item(kGetCursor2),
    Item(kGetCursor3),
    Item(kGetCursor4),
    Item(kGetCursor5),
    Item(kGetCursor6),
    Item(kGetCursor7),
    Item(kGetCursor8),
    Item(kGetCursor9),
    Item(kGetCursor10),
    End(),
    Separator(),
    Item(kRangeManager),
    Item(kCursorManager),
    Item(kRangeEditor),
    Separator(),
    Item(kRasterOn),
    Item(kRasterOff),
    Item(kRasterDefinition),
    End(),

    Menu("Se&tup"),
    Item(kSystem),
    Item(kPlayParameter),
    Item(kUndoDefinitions),
    Separator(),
    Submenu("Units"),
    Item(kUnitsSamples),
    Item(kUnitsMilliseconds),
    Item(kUnitsSmpte24),
    Item(kUnitsSmpte25),
    Item(kUnitsSmpte30),
    Item(kUnitsBeats),
    End(),
    Item(kGrid),
    Submenu("Grid View"),
    Item(kGridLine),
    Item(kGridDashes),
    Item(kGridDots),
    Item(kGridDashDotDot),
    Item(kGridDashDot),
    End(),
    Separator(),
    Item(kForegroundColour),
    Item(kBackgroundColour),
    Item(kGridColour),
    Item(kFontSelection),
    Separator(),
    Item(kToggleToolbar),
    Item(kToggleStatusbar),
    End(),

    Menu("S&pecial"),
    Item(kPlayOnce),
    Item(kPlayLoop),
    Item(kPlayInRange),
    Item(kStop),
    Separator(),
    Item(kSplitProject),
    Item(kLinkProjects),
    OperationsOf(OperationMenu::Special),
    Separator(),
    Item(kGraphicRefresh),
    Separator(),
    Item(kMidiSampleDump),
    Item(kMediaLink),
    End(),

    Menu("&Window"),
    Item(kCascade),
    Item(kTile),
    Item(kArrangeIcons),
    Separator(),
    Submenu("Sections"),
    Item(kOneSection),
    Item(kTwoSections),
    Item(kThreeSections),
    End(),
    Submenu("Horizontal"),
    Item(kSectionToBeginning),
    Item(kSectionLeft),
    Item(kHalfSectionLeft),
    Item(kOnePixelOneSample),
    Item(kZoomIn),
    Item(kRangeToSection),
    Item(kZoomOut),
    Item(kShowAll),
    Item(kHalfSectionRight),
    Item(kSectionRight),
    Item(kSectionToEnd),
    End(),
    Submenu("Vertical"),
    Item(kSectionToBottom),
    Item(kSectionUp),
    Item(kHalfSectionUp),
    Item(kSingle),
    Item(kVerticalZoomIn),
    Item(kVerticalRangeToSection),
    Item(kVerticalZoomOut),
    Item(kVerticalShowAll),
    Item(kLowerHalf),
    Item(kLower),
    Item(kLowerEnd),
    End(),
    End(),

    Menu("&Help"),
    Item(kHelp),
    Item(kAbout),
    Item(kMagicEye),
    End(),
};

} // namespace

// The whole array converts to the span, and its length follows the array's entry count, so entries
// added above need no change here.
std::span<const MenuEntry> NoProjectMenuLayout()
{
    return kNoProjectMenus;
}

std::span<const MenuEntry> ProjectMenuLayout()
{
    return kProjectMenus;
}
