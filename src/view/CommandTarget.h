#pragma once

#include <functional>
#include <unordered_map>

// The classes a command can be routed to, in routing order.
enum class HandlerClass { View, Document, MainFrame, Application, Framework };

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

private:
    struct Handler {
        std::function<void()> run;
        bool implemented = false;
    };

    HandlerClass m_class;
    std::unordered_map<int, Handler> m_handlers;
};
