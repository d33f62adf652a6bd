// twrtool: the headless command line on the Tonewright engine.
#include "Command.h"
#include "core/FileHandles.h"
#include "core/WorkArea.h"

#include <CLI/CLI.hpp>

#include <algorithm>
#include <cstdio>
#include <exception>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

constexpr const char* kDescription = "Tonewright's engine without windows, for scripts and quick checks";

std::vector<Command>& Commands()
{
    static std::vector<Command> commands;
    return commands;
}

std::vector<Command> SortedCommands()
{
    std::vector<Command> sorted(Commands());
    std::sort(sorted.begin(), sorted.end(), [](const Command& a, const Command& b) { return a.name < b.name; });
    return sorted;
}

std::string UsageLine(const Command& c)
{
    std::string line(c.name);
    if (!c.synopsis.empty()) {
        line += ' ';
        line += c.synopsis;
    }
    return line;
}

// The list that twrtool without arguments and with an unknown command
// prints on standard error.
void PrintCommandList()
{
    std::fputs("usage: twrtool COMMAND [ARGS...]\n\ncommands:\n", stderr);
    for (const Command& c : SortedCommands())
        std::fprintf(stderr, "  %s  %.*s\n", UsageLine(c).c_str(), static_cast<int>(c.description.size()),
                     c.description.data());
}

// CLI11's help with the usage line of the command (CLI11 would show only
// "[OPTIONS]" and the positional arguments).
class HelpFormatter : public CLI::Formatter {
public:
    explicit HelpFormatter(std::string usage) : m_usage(std::move(usage)) {}
    std::string make_usage(const CLI::App* /*app*/, std::string /*name*/) const override
    {
        return get_label("Usage") + ": " + m_usage + "\n";
    }

private:
    std::string m_usage;
};

struct DeclaredCommand {
    CLI::App* app;
    CommandAction run;
};

std::string Quoted(const std::vector<std::string>& words)
{
    std::string text;
    for (const std::string& word : words)
        text += (text.empty() ? "\"" : " \"") + word + "\"";
    return text;
}

// Reports a parse that ended before any command ran: help on standard
// output with status 0, anything else on standard error with status 2.
int ReportParseEnd(const CLI::App& app, const CLI::ParseError& error)
{
    if (error.get_exit_code() == static_cast<int>(CLI::ExitCodes::Success))
        return app.exit(error);
    // What the parse left over, without the "--" that ends the options.
    std::vector<std::string> extras = app.remaining(true);
    std::erase(extras, "--");
    const std::vector<CLI::App*> chosen = app.get_subcommands();
    if (chosen.empty()) {
        if (!extras.empty())
            std::fprintf(stderr, "twrtool: unknown command '%s'\n", extras.front().c_str());
        else
            std::fprintf(stderr, "twrtool: %s\n", error.what());
        PrintCommandList();
        return kExitUsage;
    }
    const std::string& name = chosen.front()->get_name();
    // Arguments left over explain a missing one best ("--trak 1" leaves
    // --track missing; "-x" as a file name leaves FILE missing).
    const bool unexpected =
        dynamic_cast<const CLI::ExtrasError*>(&error) || dynamic_cast<const CLI::RequiredError*>(&error);
    std::string text = error.what();
    if (unexpected && !extras.empty())
        text = (extras.size() > 1 ? "unexpected arguments " : "unexpected argument ") + Quoted(extras);
    std::fprintf(stderr, "twrtool %s: %s\nRun \"twrtool %s --help\" for more information.\n", name.c_str(),
                 text.c_str(), name.c_str());
    return kExitUsage;
}

int Run(int argc, char* argv[])
{
    if (argc < 2) {
        PrintCommandList();
        return kExitUsage;
    }
    CLI::App app(kDescription, "twrtool");
    app.formatter(std::make_shared<HelpFormatter>("twrtool COMMAND [ARGS...]"));
    app.footer("Run \"twrtool COMMAND --help\" for the arguments of a command.");
    // At most one command: after it, even a word that names a command (a
    // file called "settings") is an argument.
    app.require_subcommand(0, 1);
    // A repeated option takes its last value, as options of most tools do.
    app.option_defaults()->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);

    std::vector<DeclaredCommand> declared;
    for (const Command& c : SortedCommands()) {
        CLI::App* sub = app.add_subcommand(std::string(c.name), std::string(c.description));
        sub->group("Commands");
        sub->footer("");
        sub->formatter(std::make_shared<HelpFormatter>("twrtool " + UsageLine(c)));
        declared.push_back({sub, c.declare(*sub)});
    }

    try {
        app.parse(argc, argv);
    }
    catch (const CLI::ParseError& error) {
        return ReportParseEnd(app, error);
    }
    for (const DeclaredCommand& command : declared) {
        if (!command.app->parsed())
            continue;
        try {
            return command.run();
        }
        catch (const std::exception& error) {
            std::fprintf(stderr, "twrtool %s: %s\n", command.app->get_name().c_str(), error.what());
            return kExitFailure;
        }
    }
    // Only options of twrtool itself and no command.
    PrintCommandList();
    return kExitUsage;
}

} // namespace

CommandRegistration::CommandRegistration(const Command& command)
{
    Commands().push_back(command);
}

int main(int argc, char* argv[])
{
    // Working files of killed runs are found again through the list.
    twr::EnableWorkAreaList();
    twr::FailWritesPastFileSizeLimit();
    try {
        return Run(argc, argv);
    }
    catch (const std::exception& error) {
        std::fprintf(stderr, "twrtool: %s\n", error.what());
    }
    catch (...) {
        std::fputs("twrtool: unexpected failure\n", stderr);
    }
    return kExitFailure;
}
