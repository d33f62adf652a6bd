#pragma once

// Runs the twrtool binary (path in the environment variable TWRTOOL) as a
// child process and captures its standard output, standard error and exit
// status. Also a scratch directory for the files a command reads or writes.
//
//   tooltest::ScratchDirectory dir;
//   auto result = tooltest::RunTool({"settings"}, {{"XDG_CONFIG_HOME", dir.String()}});
//   EXPECT_EQ(result.exitCode, 0);
//   EXPECT_THAT(result.out, HasSubstr("\"RamBuffer\": 4096"));

#include "core/ScratchDirectory.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

extern char** environ;

namespace tooltest {

struct ToolResult {
    int exitCode = -1;        // the exit status; 128 + signal number when the tool was killed; -1 when it did not start
    std::string out;          // standard output
    std::string err;          // standard error
    long peakResidentKiB = 0; // the child's largest resident set
};

// An environment change for the child: a value, or nullopt to remove the variable.
using EnvironmentChange = std::pair<std::string, std::optional<std::string>>;

using coretest::ScratchDirectory;

inline std::string ReadWholeFile(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void WriteWholeFile(const std::filesystem::path& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

// The twrtool binary under test: $TWRTOOL, else the twrtool next to the test
// runner (both land at the top of the build directory).
inline std::string ToolPath()
{
    if (const char* path = std::getenv("TWRTOOL"); path && *path)
        return path;
    std::error_code error;
    const auto beside = std::filesystem::read_symlink("/proc/self/exe", error).parent_path() / "twrtool";
    if (!error && std::filesystem::exists(beside, error))
        return beside.string();
    return "twrtool";
}

// Runs an executable with the arguments, this process's environment changed
// by `environment`, and `input` on standard input.
inline ToolResult RunProgram(const std::string& program, const std::vector<std::string>& args,
                             const std::vector<EnvironmentChange>& environment = {}, const std::string& input = {})
{
    ToolResult result;
    ScratchDirectory capture;
    const auto inPath = capture.Path() / "stdin";
    const auto outPath = capture.Path() / "stdout";
    const auto errPath = capture.Path() / "stderr";
    WriteWholeFile(inPath, input);

    std::vector<std::string> env;
    for (char** entry = environ; *entry; ++entry) {
        const std::string text = *entry;
        const std::string name = text.substr(0, text.find('='));
        bool changed = false;
        for (const auto& change : environment)
            changed = changed || change.first == name;
        if (!changed)
            env.push_back(text);
    }
    for (const auto& [name, value] : environment) {
        if (value)
            env.push_back(name + "=" + *value);
    }

    std::vector<std::string> argvText{program};
    argvText.insert(argvText.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& text : argvText)
        argv.push_back(text.data());
    argv.push_back(nullptr);
    std::vector<char*> envp;
    for (std::string& text : env)
        envp.push_back(text.data());
    envp.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, inPath.c_str(), O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    pid_t child = 0;
    const int spawned = posix_spawn(&child, program.c_str(), &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) {
        result.err = "cannot start " + program;
        return result;
    }
    int status = 0;
    struct rusage usage {};
    while (wait4(child, &status, 0, &usage) < 0 && errno == EINTR) {
    }
    result.peakResidentKiB = usage.ru_maxrss;
    if (WIFEXITED(status))
        result.exitCode = WEXITSTATUS(status);
    else if (WIFSIGNALED(status))
        result.exitCode = 128 + WTERMSIG(status);
    result.out = ReadWholeFile(outPath);
    result.err = ReadWholeFile(errPath);
    return result;
}

// Runs twrtool with the arguments (the command name first).
inline ToolResult RunTool(const std::vector<std::string>& args, const std::vector<EnvironmentChange>& environment = {},
                          const std::string& input = {})
{
    return RunProgram(ToolPath(), args, environment, input);
}

} // namespace tooltest
