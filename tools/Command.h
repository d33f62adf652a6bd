#pragma once

#include <span>
#include <string_view>

// A twrtool subcommand. Each command file registers itself with a static
// CommandRegistration, so adding a command never touches main().
struct Command {
    std::string_view name;
    std::string_view usage;  // one line for the help text
    int (*run)(std::span<char*> args);  // args after the command name; returns the exit status
};

struct CommandRegistration {
    explicit CommandRegistration(const Command& command);
};

