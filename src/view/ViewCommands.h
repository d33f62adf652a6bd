/*
 * Command identifiers as integer constants in runs of consecutive values: eleven horizontal
 * commands from 32768, three section counts from 32787, eleven vertical commands from 32790, and
 * Split Range on its own at 32890.
 */
#pragma once

// Numbers of the commands the project view implements (zoom and scroll of
// the active section, the number of sections, Split Range).
namespace ViewCommand {
inline constexpr int kSectionToBeginning = 32768;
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

// The three section commands differ by one, so the number of sections is the value minus 32786,
// e.g. kThreeSections 32789 gives 3.
inline constexpr int kOneSection = 32787;
inline constexpr int kTwoSections = 32788;
inline constexpr int kThreeSections = 32789;

// Each vertical command sits 22 above its horizontal counterpart in the same order, e.g. kZoomIn
// 32772 and kVerticalZoomIn 32794, kSectionToEnd 32778 and kLowerEnd 32800.
inline constexpr int kSectionToBottom = 32790;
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

inline constexpr int kSplitRange = 32890;
}  // namespace ViewCommand
