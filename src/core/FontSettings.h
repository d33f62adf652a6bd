#pragma once

#include <cstdint>

namespace twr {

// The program font as a logical-font description: the GUI creates its display
// font from it when height is not 0 (else it uses the system font). Only
// height, weight, italic, underline, pitchAndFamily and faceName are kept in
// section "Font" of TWR4.INI. User-interface thread only.

inline constexpr int kFaceNameSize = 32; // bytes, terminating zero included

struct FontSettings {
    std::int16_t height;      // Font/Height: character height in logical units, 0 = system font
    std::int16_t width;       // always 0
    std::int16_t escapement;  // always 0
    std::int16_t orientation; // always 0
    std::int16_t weight;      // Font/Weight: 0..1000, 400 normal, 700 bold
    std::uint8_t italic;      // Font/Italic
    std::uint8_t underline;   // Font/Underline
    std::uint8_t strikeOut;
    std::uint8_t charSet;
    std::uint8_t outPrecision;
    std::uint8_t clipPrecision;
    std::uint8_t quality;
    std::uint8_t pitchAndFamily;  // Font/PitchAndFamily
    char faceName[kFaceNameSize]; // Font/FaceName
};

// The font of this run and its state when it was last read or written.
extern FontSettings gFont;
extern FontSettings gFontSnapshot;

} // namespace twr
