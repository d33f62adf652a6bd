#pragma once

#include <functional>
#include <optional>
#include <unordered_map>

// The classes a command can be routed to, in routing order.
enum class HandlerClass { View, Document, MainFrame, Application, Framework };

// How a menu item or toolbar button shows a command's state: a check mark
// for a setting that is on or off, a radio mark for one of several choices.
enum class CheckStyle { Check, Radio };

struct CommandCheck {
    CheckStyle style = CheckStyle::Check;
    bool checked = false;
};

// A class that handles numbered commands. Commands are routed view ->
// document -> main frame -> application -> framework; the first target with a
// handler for the command runs it. Each target starts with a handler (doing
// nothing) for every command the command table assigns to its class (the main
// frame also for the commands it takes while no project window exists), and
// the code that implements a command replaces that handler with SetHandler.
// GUI thread only.
class CommandTarget {
public:
    explicit CommandTarget(HandlerClass handlerClass);
    virtual ~CommandTarget() = default;
    CommandTarget(const CommandTarget&) = delete;
    CommandTarget& operator=(const CommandTarget&) = delete;

    HandlerClass Class() const { return m_class; }
    bool HasHandler(int command) const { return m_handlers.contains(command); }
    // True once SetHandler installed a handler for the command (the
    // pre-registered ones do nothing).
    bool IsImplemented(int command) const;
    // Runs the handler; false when this target has none for the command.
    bool Execute(int command);
    void SetHandler(int command, std::function<void()> handler);

    // The state query of a command that shows a mark: asked along the same
    // routing as the command whenever menus and toolbars are brought up to
    // date, the first target with a query answering.
    void SetCheckState(int command, CheckStyle style, std::function<bool()> isChecked);
    // The command's mark now; nothing when this target has no query for it.
    std::optional<CommandCheck> CheckState(int command) const;

private:
    struct Handler {
        std::function<void()> run;
        bool implemented = false;
    };

    HandlerClass m_class;
    struct CheckQuery {
        CheckStyle style;
        std::function<bool()> isChecked;
    };

    std::unordered_map<int, Handler> m_handlers;
    std::unordered_map<int, CheckQuery> m_checks;
};
