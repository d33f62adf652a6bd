#pragma once

class CTwr4View;

// Installs the handlers of the range, cursor, raster, unit and object
// commands of a project window, each on the class the command table
// assigns it (the view or its document), together with the commands that
// open the range, cursor, raster, bar and object dialogs. Called once by
// the view's constructor. GUI thread only.
void InstallRangeAndObjectCommands(CTwr4View* view);
