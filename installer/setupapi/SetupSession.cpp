/*
 * Tracks the current session through one global pointer. Each session saves the pointer it
 * replaces and restores it on destruction, so sessions must end in reverse order.
 */
#include "SetupSession.h"

#include "DebugOut.h"

#include <cassert>

namespace {
SetupSession* g_current = nullptr;
}

SetupSession::SetupSession(SetupUi& ui, std::string appName)
    : m_ui(ui), m_appName(std::move(appName)), m_previous(g_current)
{
    g_current = this;
    SetDebugName(m_appName);
}

SetupSession::~SetupSession()
{
    g_current = m_previous;
}

SetupSession& SetupSession::Current()
{
    assert(g_current);
    return *g_current;
}

bool SetupSession::HasCurrent()
{
    return g_current != nullptr;
}
