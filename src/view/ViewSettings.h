#pragma once

#include "core/Types.h"
#include "view/DeviceContext.h"

#include <QFont>

// The drawing settings of the project views, read from the program settings
// at each use: waveform, background and grid colours, the grid pen style and
// the program font of labels. GUI thread only.
struct ViewColours {
    twr::ColourRef foreground;
    twr::ColourRef background;
    twr::ColourRef grid;
    PenStyle gridStyle;
};

ViewColours CurrentViewColours();
// The program font, or the device context's default font when none is chosen.
QFont ProgramFont();
// Frames per second of the SMPTE unit (the settings' value, 25 when unset).
std::int32_t CurrentSmpteFrameRate();
