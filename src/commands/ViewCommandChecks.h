#pragma once

class CTwr4View;

// Gives the view the state queries of its toggles and choices, so menus and
// toolbars mark them: "Fix vertically" and "Grid" as checks; the units, the
// raster on/off pair, the object draw modes, the section count and the grid
// styles as radio choices. GUI thread only.
void InstallCommandChecks(CTwr4View* view);
