/*
 * A target starts with a do-nothing handler for each command-table row of its class; SetHandler
 * replaces or adds one, and Execute reports whether this target had any.
 */
#include "app/CommandTarget.h"

#include "app/CommandTable.h"

CommandTarget::CommandTarget(HandlerClass handlerClass) : m_class(handlerClass)
{
    for (const CommandInfo& info : CommandTable()) {
        if (info.handler == handlerClass)
            m_handlers.emplace(info.id, [] {});
    }
}

bool CommandTarget::Execute(int command)
{
    const auto it = m_handlers.find(command);
    if (it == m_handlers.end())
        return false;
    it->second();
    return true;
}

void CommandTarget::SetHandler(int command, std::function<void()> handler)
{
    m_handlers[command] = std::move(handler);
}
