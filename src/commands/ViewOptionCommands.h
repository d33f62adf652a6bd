#pragma once

#include "view/DeviceContext.h"

class CTwr4View;
class QFont;
namespace twr {
struct Project;
}

// The view options of the Setup menu: "Grid" and its five line styles, the
// waveform, background and grid colours, the program font, and "Graphic
// Refresh". Installed on every project view. GUI thread only.
void InstallViewOptionCommands(CTwr4View* view);

// Whether the project shows its grid (false for no project).
bool GridShown(const twr::Project* project);
// The pen style grid lines are drawn in, and the command of the grid menu
// that chooses it.
PenStyle CurrentGridStyle();
int CurrentGridStyleCommand();

// The colours the three colour commands edit.
enum class ViewColour { Foreground, Background, Grid };

// Stores the colour; when it differs from the old one, the project windows
// that draw with it are redrawn: only physical projects for the waveform
// colour, every project for the background and grid colours. False when the
// colour was already set.
bool SetViewColour(ViewColour which, twr::ColourRef colour);

// Makes the font the program font (kept in the font settings, written to
// the settings file at exit), at most 11 points, and redraws every project
// window, all of which label with it.
void SetProgramFont(const QFont& chosen);
