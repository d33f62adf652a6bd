#pragma once

class CTwr4View;

// Installs the play commands of a project window on its view: "Play once",
// "Play loop", "Play in Range", "Stop" and "Play Parameter...", for the
// project for playback of the program's SoundControl (the view's own project
// while there is none). Without a SoundControl (views made in tests without
// the application) nothing is installed, so the commands stay disabled.
// GUI thread only.
void InstallPlayCommands(CTwr4View* view);
