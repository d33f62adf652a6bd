/*
 * Each target keeps two maps keyed by command number: one to handlers, one to mark queries. The
 * constructor seeds do-nothing handlers from the command table, so routing stops at the right
 * class before any code installs a real handler. SetHandler later replaces that entry and flags it
 * as implemented. CheckState runs the query on every call, so the mark reflects the state at the
 * moment menus are refreshed.
 */
#include "view/CommandTarget.h"

#include "view/CommandTable.h"

CommandTarget::CommandTarget(HandlerClass handlerClass) : m_class(handlerClass)
{
    for (const CommandInfo& info : CommandTable()) {
        // The main frame also claims rows flagged frameWithoutProject, whatever handler class the
        // row names, so those commands are found when no view or document target exists.
        const bool frameFallback = handlerClass == HandlerClass::MainFrame && info.frameWithoutProject;
        if (info.handler == handlerClass || frameFallback)
            m_handlers.emplace(info.id, Handler{[] {}, false});
    }
}

bool CommandTarget::IsImplemented(int command) const
{
    const auto it = m_handlers.find(command);
    return it != m_handlers.end() && it->second.implemented;
}

bool CommandTarget::Execute(int command)
{
    const auto it = m_handlers.find(command);
    if (it == m_handlers.end())
        return false;
    // A copy: the handler may replace itself (or close the window owning
    // this target) while it runs.
    const std::function<void()> run = it->second.run;
    run();
    return true;
}

void CommandTarget::SetHandler(int command, std::function<void()> handler)
{
    // Both a pre-registered entry and an unknown number end up implemented; a second call
    // overwrites the first handler.
    m_handlers[command] = Handler{std::move(handler), true};
}

void CommandTarget::SetCheckState(int command, CheckStyle style, std::function<bool()> isChecked)
{
    m_checks[command] = CheckQuery{style, std::move(isChecked)};
}

std::optional<CommandCheck> CommandTarget::CheckState(int command) const
{
    const auto it = m_checks.find(command);
    if (it == m_checks.end())
        return std::nullopt;
    return CommandCheck{it->second.style, it->second.isChecked()};
}
