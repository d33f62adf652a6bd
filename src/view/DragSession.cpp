/*
 * Looks up remembered projects and grabbed cursors again by serial on each use, so that a closed
 * project yields null rather than a stale pointer, and holds the one drag session of the program.
 */
#include "view/DragSession.h"

#include "core/MinList.h"
#include "project/Project.h"

using namespace twr;

ProjectRef::ProjectRef(const Project* project) : m_serial(project ? project->serial : kNoSerial)
{}

Project* ProjectRef::Get() const
{
    return FindProjectBySerial(m_serial);
}

bool ProjectRef::Is(const Project* project) const
{
    // An empty reference holds kNoSerial and is rejected first, so it never matches a project even
    // if that project's serial were kNoSerial.
    return project && m_serial != kNoSerial && project->serial == m_serial;
}

PlayListEntry* CursorGrab::Resolve(const Project* owner) const
{
    if (!this->project.Is(owner) || section < 0 || section >= kMaxSections)
        return nullptr;
    Project* live = this->project.Get();
    if (!live)
        return nullptr;
    for (PlayListEntry* entry : Nodes<PlayListEntry>(live->cursors)) {
        if (entry->serial == cursor)
            return entry;
    }
    return nullptr;
}

DragSession& CurrentDragSession()
{
    static DragSession session;
    return session;
}
