/*
 * Gives every command a fixed int in namespace CommandId, in three bands: 102 for playing once,
 * 32768 to 32975 for the program's own commands, and 57600 and up for file, clip, window, help,
 * toolbar and status-bar commands. The constants are inline constexpr, so every file that includes
 * the header shares one definition and can use them as case labels. The values are not contiguous,
 * since some numbers in each band are unassigned, and no value is used twice.
 */
#pragma once

// The numbers of the program's commands: every menu item, toolbar button and
// accelerator key sends one of them (see the command table); two have
// handlers but no menu item or key. Handlers, menus, toolbars and tests name
// commands through these constants.
namespace CommandId {

// Playback (the view).
inline constexpr int kPlayOnce = 102;

// Horizontal zoom and scroll of the active section.
inline constexpr int kSectionToBeginning = 32768;
// kSectionToBeginning through kSectionToEnd take the eleven consecutive values 32768 to 32778.
inline constexpr int kSectionLeft = 32769;
inline constexpr int kHalfSectionLeft = 32770;
inline constexpr int kOnePixelOneSample = 32771;
inline constexpr int kZoomIn = 32772;
inline constexpr int kRangeToSection = 32773;
inline constexpr int kZoomOut = 32774;
inline constexpr int kShowAll = 32775;
inline constexpr int kHalfSectionRight = 32776;
inline constexpr int kSectionRight = 32777;
inline constexpr int kSectionToEnd = 32778;

// Range and cursor movement.
inline constexpr int kFlipRangeLeft = 32779;
// The two flips are adjacent at 32779 and 32780, and kRangeAll, the cursor jumps and the steps
// follow without a gap up to 32785.
inline constexpr int kFlipRangeRight = 32780;
inline constexpr int kRangeAll = 32781;
inline constexpr int kCursorToBeginning = 32782;
inline constexpr int kCursorToEnd = 32783;
inline constexpr int kStepLeft = 32784;
inline constexpr int kStepRight = 32785;

// Number of sections.
inline constexpr int kOneSection = 32787;
// 32786 is unassigned, so the section counts start at 32787 and count n is kOneSection + n - 1,
// e.g. two sections is 32787 + 1 = 32788.
inline constexpr int kTwoSections = 32788;
inline constexpr int kThreeSections = 32789;

// Vertical zoom and scroll of the active section.
inline constexpr int kSectionToBottom = 32790;
// Each vertical constant is the horizontal constant in the same position plus 22, e.g.
// kVerticalZoomIn is kZoomIn + 22 = 32772 + 22 = 32794, and kLowerEnd is kSectionToEnd + 22 =
// 32800.
inline constexpr int kSectionUp = 32791;
inline constexpr int kHalfSectionUp = 32792;
inline constexpr int kSingle = 32793;
inline constexpr int kVerticalZoomIn = 32794;
inline constexpr int kVerticalRangeToSection = 32795;
inline constexpr int kVerticalZoomOut = 32796;
inline constexpr int kVerticalShowAll = 32797;
inline constexpr int kLowerHalf = 32798;
inline constexpr int kLower = 32799;
inline constexpr int kLowerEnd = 32800;

// Import, range editing through the clip, System.
inline constexpr int kImportSample = 32803;
// 32801 and 32802 are unassigned, and kImportSample and kImportSampleNoProject are not adjacent
// because kDeleteRange lies between them.
inline constexpr int kDeleteRange = 32804;
inline constexpr int kImportSampleNoProject = 32805;
inline constexpr int kExtractRange = 32806;
inline constexpr int kInsertWorkspace = 32807;
inline constexpr int kSystem = 32808;

// Objects of virtual projects.
inline constexpr int kNewObject = 32809;
// The object commands run from 32809 to 32819 with 32816 unassigned, so kUnlockObjects is
// kLockObjects + 2, not + 1.
inline constexpr int kCopyObjects = 32810;
inline constexpr int kCutObjects = 32811;
inline constexpr int kGroupObjects = 32812;
inline constexpr int kUngroupObjects = 32813;
inline constexpr int kInsertObjects = 32814;
inline constexpr int kLockObjects = 32815;
inline constexpr int kUnlockObjects = 32817;
inline constexpr int kHotspot = 32818;
inline constexpr int kDeleteObjects = 32819;

// Stored ranges and cursors: store and get, slots 1 to 10 and the named ones.
inline constexpr int kStoreRange1 = 32820;
// The ten store-range slots are consecutive from 32820, so slot n (1 to 10) is kStoreRange1 + n -
// 1, e.g. slot 10 is 32820 + 9 = 32829, and kStoreRangeOther follows directly at 32830.
inline constexpr int kStoreRange2 = 32821;
inline constexpr int kStoreRange3 = 32822;
inline constexpr int kStoreRange4 = 32823;
inline constexpr int kStoreRange5 = 32824;
inline constexpr int kStoreRange6 = 32825;
inline constexpr int kStoreRange7 = 32826;
inline constexpr int kStoreRange8 = 32827;
inline constexpr int kStoreRange9 = 32828;
inline constexpr int kStoreRange10 = 32829;
inline constexpr int kStoreRangeOther = 32830;
// The get-range slots start at 32831, right after kStoreRangeOther, and slot n is kGetRange1 + n -
// 1. There is no get constant paired with kStoreRangeOther, and 32841 is unassigned.
inline constexpr int kGetRange1 = 32831;
inline constexpr int kGetRange2 = 32832;
inline constexpr int kGetRange3 = 32833;
inline constexpr int kGetRange4 = 32834;
inline constexpr int kGetRange5 = 32835;
inline constexpr int kGetRange6 = 32836;
inline constexpr int kGetRange7 = 32837;
inline constexpr int kGetRange8 = 32838;
inline constexpr int kGetRange9 = 32839;
inline constexpr int kGetRange10 = 32840;
// Unlike the range group, the cursor group puts its Other constant first: kStoreCursorOther is
// 32842, and store slot n is 32843 + n - 1.
inline constexpr int kStoreCursorOther = 32842;
inline constexpr int kStoreCursor1 = 32843;
inline constexpr int kStoreCursor2 = 32844;
inline constexpr int kStoreCursor3 = 32845;
inline constexpr int kStoreCursor4 = 32846;
inline constexpr int kStoreCursor5 = 32847;
inline constexpr int kStoreCursor6 = 32848;
inline constexpr int kStoreCursor7 = 32849;
inline constexpr int kStoreCursor8 = 32850;
inline constexpr int kStoreCursor9 = 32851;
inline constexpr int kStoreCursor10 = 32852;
// Get-cursor slot n is 32853 + n - 1, ending at 32862. 32863 is unassigned, and kExtractObjects
// comes after it by value, apart from the other object constants.
inline constexpr int kGetCursor1 = 32853;
inline constexpr int kGetCursor2 = 32854;
inline constexpr int kGetCursor3 = 32855;
inline constexpr int kGetCursor4 = 32856;
inline constexpr int kGetCursor5 = 32857;
inline constexpr int kGetCursor6 = 32858;
inline constexpr int kGetCursor7 = 32859;
inline constexpr int kGetCursor8 = 32860;
inline constexpr int kGetCursor9 = 32861;
inline constexpr int kGetCursor10 = 32862;
inline constexpr int kExtractObjects = 32864;

// Sample operations.
inline constexpr int kSetZero = 32867;
// 32865 and 32866 are unassigned, and the seven sample operations take 32867 to 32873 without a
// gap.
inline constexpr int kHalfAmplitude = 32868;
inline constexpr int kDoubleAmplitude = 32869;
inline constexpr int kInvert = 32870;
inline constexpr int kBackward = 32871;
inline constexpr int kFade = 32872;
inline constexpr int kNormalize = 32873;

// Range marking.
inline constexpr int kRangeToBeginning = 32874;
// The range-marking constants continue from the sample operations without a gap, 32874 to 32881.
inline constexpr int kRangeToEnd = 32875;
inline constexpr int kGetLastRange = 32876;
inline constexpr int kRangeStartToNextZero = 32877;
inline constexpr int kRangeEndToNextZero = 32878;
inline constexpr int kRangeStartToPreviousZero = 32879;
inline constexpr int kRangeEndToPreviousZero = 32880;
inline constexpr int kFixVertically = 32881;

// Grid, time units and Split Range.
inline constexpr int kGrid = 32882;
// 32883 is unassigned between kGrid and the units, and the six unit constants are consecutive,
// 32884 to 32889.
inline constexpr int kUnitsSamples = 32884;
inline constexpr int kUnitsMilliseconds = 32885;
inline constexpr int kUnitsSmpte24 = 32886;
inline constexpr int kUnitsSmpte25 = 32887;
inline constexpr int kUnitsSmpte30 = 32888;
inline constexpr int kUnitsBeats = 32889;
inline constexpr int kSplitRange = 32890;
// 32891 is unassigned, and the five grid line styles are consecutive from kGridLine, 32892 to
// 32896.
inline constexpr int kGridLine = 32892;
inline constexpr int kGridDashes = 32893;
inline constexpr int kGridDots = 32894;
inline constexpr int kGridDashDotDot = 32895;
inline constexpr int kGridDashDot = 32896;

// Opening, saving and managing projects.
inline constexpr int kOpenRam = 32897;
// The three open commands are consecutive. 32900 to 32902 and 32905 to 32906 are unassigned.
inline constexpr int kOpenHd = 32898;
inline constexpr int kOpenVirtual = 32899;
inline constexpr int kRecord = 32903;
inline constexpr int kExportSample = 32904;
inline constexpr int kNewVirtual = 32907;
inline constexpr int kRenameProject = 32908;
inline constexpr int kDeleteHdProject = 32909;

// Object colours and names, track counts, effects, managers, raster, draw modes, playback, undo, devices.
inline constexpr int kObjectBackgroundColour = 32910;
// This group holds the rest of the band in increasing value, not by topic. Its unassigned values
// are 32917, 32925 to 32928, 32932, 32935, 32938, 32943, 32953, 32955 and 32962 to 32964.
inline constexpr int kObjectName = 32911;
inline constexpr int kSplitProject = 32912;
inline constexpr int kLinkProjects = 32913;
inline constexpr int kChangeResolution = 32914;
inline constexpr int kMono = 32915;
inline constexpr int kStereo = 32916;
inline constexpr int kResample = 32918;
inline constexpr int kEcho = 32919;
inline constexpr int kReverb = 32920;
inline constexpr int kCrossfade = 32921;
inline constexpr int kMixWithClip = 32922;
inline constexpr int kCursorManager = 32923;
inline constexpr int kRangeManager = 32924;
inline constexpr int kOverwriteWithClip = 32929;
inline constexpr int kForegroundColour = 32930;
inline constexpr int kBackgroundColour = 32931;
inline constexpr int kObjectForegroundColour = 32933;
inline constexpr int kGraphicRefresh = 32934;
inline constexpr int kFilter = 32936;
inline constexpr int kRangeEditor = 32937;
inline constexpr int kDuplicateObjects = 32939;
inline constexpr int kSelectObjects = 32940;
inline constexpr int kSwitchSelection = 32941;
inline constexpr int kSplitObjects = 32942;
inline constexpr int kRasterOff = 32944;
inline constexpr int kRasterOn = 32945;
inline constexpr int kDrawMode1 = 32946;
inline constexpr int kDrawMode2 = 32947;
inline constexpr int kDrawModeDefine = 32948;
inline constexpr int kDrawModeSwitch = 32949;
inline constexpr int kFontSelection = 32950;
inline constexpr int kDoubleSampleData = 32951;
inline constexpr int kHalveSampleData = 32952;
inline constexpr int kPlayParameter = 32954;
inline constexpr int kPlayLoop = 32956;
inline constexpr int kPlayInRange = 32957;
inline constexpr int kStop = 32958;
inline constexpr int kPause = 32959;
inline constexpr int kSaveAsHdProject = 32960;
inline constexpr int kBarDefinitions = 32961; // no menu item or key
inline constexpr int kGridColour = 32965;
inline constexpr int kRasterDefinition = 32966;
inline constexpr int kBuildLoop = 32967;
inline constexpr int kUndo = 32968;
inline constexpr int kRedo = 32969;
inline constexpr int kUndoDefinitions = 32970;
inline constexpr int kMidiSampleDump = 32971;
inline constexpr int kMediaLink = 32972;
inline constexpr int kObjectEditor = 32973; // no menu item or key
inline constexpr int kMagicEye = 32974;
inline constexpr int kPluginEffects = 32975;

// File, clip, window and help commands.
inline constexpr int kFileNew = 57600;
// 57602, 57605 and 57606 are unassigned among the file commands, and the clip, window and help
// commands start again at 57634, 57649 and 57664.
inline constexpr int kFileOpen = 57601;
inline constexpr int kFileSave = 57603;
inline constexpr int kFileSaveAs = 57604;
inline constexpr int kFilePrint = 57607;
inline constexpr int kFilePrintPreview = 57608;
// kCopy, kCut and kInsert are 57634, 57635 and 57637, so 57636 is unassigned.
inline constexpr int kCopy = 57634;
inline constexpr int kCut = 57635;
inline constexpr int kInsert = 57637;
inline constexpr int kArrangeIcons = 57649;
inline constexpr int kCascade = 57650;
inline constexpr int kTile = 57651;
inline constexpr int kAbout = 57664;
inline constexpr int kExit = 57665;
inline constexpr int kHelp = 57669;

// Toolbar and status bar.
inline constexpr int kToggleToolbar = 59392;
// The two toggles are adjacent, at 59392 and 59393, the highest values here.
inline constexpr int kToggleStatusbar = 59393;
} // namespace CommandId
