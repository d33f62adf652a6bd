#pragma once

#include <functional>

class CTwr4View;
namespace twr {
struct Project;
}

// The handlers of a project window's commands live above the view: the
// application registers at start-up what every new view is given and what
// runs when a project window receives the focus. Until then a view has only
// its own commands (sections, Split Range, zoom and scroll). GUI thread only.
struct ViewCommandHooks {
    // Installs the command handlers on a view just made, after its own.
    std::function<void(CTwr4View* view)> install;
    // A project window received the focus; project is its project (may be null).
    std::function<void(twr::Project* project)> focused;
};

// Replaces the registered hooks; views made earlier keep what they have.
void SetViewCommandHooks(ViewCommandHooks hooks);
const ViewCommandHooks& CurrentViewCommandHooks();
