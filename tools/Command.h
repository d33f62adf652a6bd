#pragma once

#include <CLI/CLI.hpp>

#include <functional>
#include <span>
#include <string_view>

// A twrtool command. Each command file registers itself with a static
// CommandRegistration, so adding a command touches no other file:
//
//   CommandAction DeclareInfo(CLI::App& app)
//   {
//       auto path = std::make_shared<std::string>();
//       app.add_option("FILE", *path, "the file to load or import")->required();
//       return [path] { return RunInfo(*path); };
//   }
//   const CommandRegistration kRegistration({"info", "FILE", "describe FILE as JSON", DeclareInfo});
//
// main() gives every command a CLI11 subcommand of its own: the same --help,
// the same error texts and exit status 2 for wrong arguments, before the
// command runs.

constexpr int kExitSuccess = 0;
constexpr int kExitFailure = 1; // the operation failed
constexpr int kExitUsage = 2;   // wrong arguments

// Runs the command once its arguments are parsed; returns the exit status.
using CommandAction = std::function<int()>;

struct Command {
    std::string_view name;
    std::string_view synopsis;    // its arguments as the usage line shows them: "IN OUT"
    std::string_view description; // one line: what the command does
    // Declares the command's arguments on its subcommand (which already has
    // --help) and returns what runs the command with their values.
    CommandAction (*declare)(CLI::App& app);
};

struct CommandRegistration {
    explicit CommandRegistration(const Command& command);
};
