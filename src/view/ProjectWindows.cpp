/*
 * Keeps, per project serial, guarded pointers to the frame and view showing a project and the
 * view's device context. Registration fills one slot of an entry; unregistration clears a slot
 * only when the caller's pointer is the one stored, and the entry goes once both guarded pointers
 * are null. Lookups give null for a missing entry or a destroyed widget.
 */
#include "view/ProjectWindows.h"

#include "project/Project.h"
#include "view/CChildFrame.h"
#include "view/CTwr4View.h"

#include <QPointer>

#include <cstdint>
#include <unordered_map>

using namespace twr;

namespace {

struct Windows {
    QPointer<CChildFrame> frame;
    QPointer<QWidget> view;
    DeviceContext* dc = nullptr;

    // The context alone keeps no entry alive; it counts only through its view.
    bool Empty() const { return !frame && !view; }
};

std::unordered_map<std::uint64_t, Windows>& Registry()
{
    static std::unordered_map<std::uint64_t, Windows> registry;
    return registry;
}

const Windows* Find(const Project* project)
{
    if (!project)
        return nullptr;
    const auto it = Registry().find(project->serial);
    return it != Registry().end() ? &it->second : nullptr;
}

void EraseIfEmpty(std::uint64_t serial)
{
    const auto it = Registry().find(serial);
    if (it != Registry().end() && it->second.Empty())
        Registry().erase(it);
}

// Entries of windows destroyed without unregistering are dropped when the
// next one registers, so the map stays as small as the set of windows.
void DropDestroyed()
{
    std::erase_if(Registry(), [](const auto& entry) { return entry.second.Empty(); });
}

} // namespace

void RegisterProjectFrame(const Project* project, CChildFrame* frame)
{
    if (!project)
        return;
    DropDestroyed();
    // The sweep runs before operator[], so the entry made here is not swept away while still
    // empty.
    Registry()[project->serial].frame = frame;
}

void UnregisterProjectFrame(const Project* project, const CChildFrame* frame)
{
    if (!project)
        return;
    const auto it = Registry().find(project->serial);
    // A frame being torn down clears nothing when a newer frame has replaced it.
    if (it == Registry().end() || it->second.frame != frame)
        return;
    it->second.frame = nullptr;
    EraseIfEmpty(project->serial);
}

void RegisterProjectView(const Project* project, QWidget* view, DeviceContext* dc)
{
    if (!project)
        return;
    Windows& windows = Registry()[project->serial];
    // Re-registering the same pair returns early and skips the sweep.
    if (windows.view == view && windows.dc == dc)
        return;
    DropDestroyed();
    // Looked up again: the operator[] above may have made an empty entry that DropDestroyed has
    // just erased.
    Windows& fresh = Registry()[project->serial];
    fresh.view = view;
    fresh.dc = view ? dc : nullptr;
}

void UnregisterProjectView(const Project* project, const QWidget* view)
{
    if (!project)
        return;
    const auto it = Registry().find(project->serial);
    if (it == Registry().end() || it->second.view != view)
        return;
    it->second.view = nullptr;
    it->second.dc = nullptr;
    EraseIfEmpty(project->serial);
}

CChildFrame* ProjectFrame(const Project* project)
{
    const Windows* windows = Find(project);
    return windows ? windows->frame.data() : nullptr;
}

QWidget* ProjectViewWidget(const Project* project)
{
    const Windows* windows = Find(project);
    return windows ? windows->view.data() : nullptr;
}

CTwr4View* ProjectView(const Project* project)
{
    return qobject_cast<CTwr4View*>(ProjectViewWidget(project));
}

DeviceContext* ProjectDrawingContext(const Project* project)
{
    const Windows* windows = Find(project);
    return windows && windows->view ? windows->dc : nullptr;
}
