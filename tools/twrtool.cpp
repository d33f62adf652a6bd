// twrtool: the headless command line on the Tonewright engine.
#include "Command.h"

#include "core/ShowMessage.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace {

std::vector<Command>& Commands()
{
    static std::vector<Command> commands;
    return commands;
}

void PrintUsage()
{
    std::fputs("usage: twrtool COMMAND [ARGS...]\n\ncommands:\n", stderr);
    std::vector<Command> sorted(Commands());
    std::sort(sorted.begin(), sorted.end(), [](const Command& a, const Command& b) { return a.name < b.name; });
    for (const Command& c : sorted)
        std::fprintf(stderr, "  %.*s\n", static_cast<int>(c.usage.size()), c.usage.data());
}

} // namespace

CommandRegistration::CommandRegistration(const Command& command)
{
    Commands().push_back(command);
}

int main(int argc, char* argv[])
{
    if (argc < 2) {
        PrintUsage();
        return 2;
    }
    const std::string_view name = argv[1];
    for (const Command& c : Commands()) {
        if (c.name == name)
            return c.run(std::span<char*>(argv + 2, static_cast<std::size_t>(argc - 2)));
    }
    std::fprintf(stderr, "twrtool: unknown command '%s'\n", argv[1]);
    PrintUsage();
    return 2;
}
