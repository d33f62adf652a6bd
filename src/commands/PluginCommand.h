#pragma once

class QWidget;
namespace twr {
struct Project;
}

// "Plug-in Effects...": on the marked range of a physical project, the
// plug-in dialog; its Preview plays the first 30 seconds of the range
// through the plug-in on the play device (Escape stops), OK remembers the
// settings and applies the effect with the progress bar (Escape cancels and
// leaves the project as it was). True when the project changed. GUI thread
// only.
bool RunPluginEffect(QWidget* parent, twr::Project* project);

// True when at least one LV2 effect is installed (loads the plug-ins on the
// first call).
bool PluginEffectsInstalled();
