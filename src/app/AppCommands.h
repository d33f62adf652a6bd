/*
 * Names the integer ids of the commands that the application shell, the main frame and the
 * document lifecycle handle. A command is known only by its number, so each constant must keep a
 * distinct value. Changing a value changes which command any code comparing against that constant
 * will reach.
 */
#pragma once

// Numbers of the commands that the application shell, the main frame and the
// document lifecycle implement.
namespace AppCommand {
inline constexpr int kPlayOnce = 102;
inline constexpr int kImportSample = 32803;
inline constexpr int kImportSampleNoProject = 32805;
inline constexpr int kSystem = 32808;
inline constexpr int kOpenRam = 32897;
inline constexpr int kOpenHd = 32898;
inline constexpr int kOpenVirtual = 32899;
inline constexpr int kRecord = 32903;
inline constexpr int kExportSample = 32904;
inline constexpr int kNewVirtual = 32907;
inline constexpr int kRenameProject = 32908;
inline constexpr int kDeleteHdProject = 32909;
inline constexpr int kCursorManager = 32923;
inline constexpr int kRangeManager = 32924;
inline constexpr int kMagicEye = 32974;
inline constexpr int kFileNew = 57600;
inline constexpr int kFileOpen = 57601;
inline constexpr int kFileSave = 57603;
inline constexpr int kFileSaveAs = 57604;
inline constexpr int kFilePrint = 57607;
inline constexpr int kArrangeIcons = 57649;
inline constexpr int kCascade = 57650;
inline constexpr int kTile = 57651;
inline constexpr int kAbout = 57664;
inline constexpr int kExit = 57665;
inline constexpr int kHelp = 57669;
inline constexpr int kToggleToolbar = 59392;
inline constexpr int kToggleStatusbar = 59393;
}  // namespace AppCommand
