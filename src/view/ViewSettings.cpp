/*
 * Turns the global program settings into drawing values each time they are asked for. Colours are
 * masked to their low 24 bits, the grid style is limited to known pen styles, and the stored font
 * record becomes a QFont. The SMPTE rate falls back to a default when it is not set.
 */
#include "view/ViewSettings.h"

#include "core/AppSettings.h"
#include "core/FontSettings.h"
#include "project/TimeUnits.h"

#include <QString>

#include <algorithm>

#include <cstdlib>
#include <cstring>

using namespace twr;

namespace {

ColourRef ToColour(std::int32_t value)
{
    // Only the low three bytes are kept, so any high byte of the stored value is dropped.
    return static_cast<ColourRef>(value) & 0x00FFFFFF;
}

PenStyle ToPenStyle(std::int32_t style)
{
    // Any stored style outside Solid..DashDotDot falls back to Solid.
    if (style < 0 || style > static_cast<std::int32_t>(PenStyle::DashDotDot))
        return PenStyle::Solid;
    return static_cast<PenStyle>(style);
}

} // namespace

ViewColours CurrentViewColours()
{
    return {ToColour(gSettings.foregroundColour), ToColour(gSettings.backgroundColour), ToColour(gSettings.gridColour),
            ToPenStyle(gSettings.gridStyle)};
}

QFont ProgramFont()
{
    // A stored height of zero stands for no chosen font.
    if (gFont.height == 0)
        return DefaultDeviceFont();
    // The face name may fill its whole field with no terminating zero, so its length is bounded by
    // the field size.
    const std::size_t nameLength = strnlen(gFont.faceName, sizeof gFont.faceName);
    QFont font(QString::fromLatin1(gFont.faceName, static_cast<qsizetype>(nameLength)));
    // The stored height may be negative; its magnitude is used, at least 1 pixel, so -13 gives 13.
    font.setPixelSize(std::max(1, std::abs(static_cast<int>(gFont.height))));
    if (gFont.weight > 0)
        font.setWeight(static_cast<QFont::Weight>(std::clamp(static_cast<int>(gFont.weight), 1, 1000)));
    font.setItalic(gFont.italic != 0);
    font.setUnderline(gFont.underline != 0);
    return font;
}

std::int32_t CurrentSmpteFrameRate()
{
    return gSettings.smpteFrameRate > 0 ? gSettings.smpteFrameRate : kDefaultSmpteFrameRate;
}
