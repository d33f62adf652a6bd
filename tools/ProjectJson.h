#pragma once

#include "JsonPrinter.h"

#include "core/ShowMessage.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace twr {
struct Project;
}

// What the file commands of twrtool share: the program's start-up state
// (globals and TWR4.INI), the collection of every message, the release of
// every project at the end, and the JSON form of a project.

// Start-up as the program does it (InitGlobals, ReadSettings) and, on
// destruction, every open project freed and the globals released. Every
// message shown meanwhile is collected and also printed to standard error.
class ToolSession {
public:
    ToolSession();
    ~ToolSession();
    ToolSession(const ToolSession&) = delete;
    ToolSession& operator=(const ToolSession&) = delete;

    bool Ok() const { return m_ok; }
    const std::vector<std::string>& Messages() const { return m_messages.Texts(); }

private:
    // Prints each message on one line of standard error (line breaks inside
    // a message become blanks); restores the previous sink when it ends.
    struct OneLineErrors {
        OneLineErrors();
        ~OneLineErrors();
        OneLineErrors(const OneLineErrors&) = delete;
        OneLineErrors& operator=(const OneLineErrors&) = delete;
        twr::MessageSink previous;
    };

    OneLineErrors m_errors;
    twr::MessageCollector m_messages{twr::MessageCollector::Forward::Yes};
    bool m_ok = false;
};

// The detector's kind code of a file, found without any message (-1 when
// the file cannot be opened).
std::int32_t QuietFileKind(const char* path);

// Adds the members of a loaded project (name, format, ranges, cursors,
// settings, media link, objects of a virtual project) to the object json.
void AddProjectMembers(Json& json, twr::Project* project);
