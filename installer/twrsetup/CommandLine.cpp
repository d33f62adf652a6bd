/*
 * Turns the installer's arguments into a CommandLine and reads answer files for unattended runs.
 * ParseCommandLine scans the options in order and stops at the first unknown option or missing
 * value, leaving a message in `error`. It then checks --answers against --unattended and makes the
 * path options absolute. Only after that does it read the answer file, whose errors name the file
 * and the line.
 */
#include "CommandLine.h"

#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

// The empty text stays empty so that an option not given stays unset. An absolute path comes back
// unchanged, and when resolving fails the path comes back as typed.
std::string Absolute(const std::string& path)
{
    if (path.empty() || path.front() == '/')
        return path;
    std::error_code ec;
    std::string absolute = std::filesystem::absolute(path, ec).string();
    if (ec)
        return path;
    // Keep a trailing "/" the user typed.
    if (path.back() == '/' && (absolute.empty() || absolute.back() != '/'))
        absolute += '/';
    return absolute;
}

// The words must match exactly in upper case, so "continue" is rejected.
std::optional<DialogEvent> EventFromWord(const std::string& word)
{
    if (word == "CONTINUE")
        return DialogEvent::Continue;
    if (word == "EXIT")
        return DialogEvent::Exit;
    if (word == "REACTIVATE")
        return DialogEvent::Reactivate;
    if (word == "BACK")
        return DialogEvent::Back;
    return std::nullopt;
}

} // namespace

const char* UsageText()
{
    return "Usage: twrsetup [options]\n"
           "Installs Tonewright: the program, its help text, a demo document and example\n"
           "projects, the project directories, TWR4.INI and the \"VORN\" menu folder.\n"
           "\n"
           "  --source DIR     install from DIR (holds TWRSETUP.INF and the files)\n"
           "  --inf FILE       read the file list from FILE instead of DIR/TWRSETUP.INF\n"
           "  --dest DIR       program directory; Tonewright goes into DIR/VORN\n"
           "  --projects DIR   parent of the project directories RAP, HDP and VIP\n"
           "  --settings DIR   directory of TWR4.INI (default: the configuration directory)\n"
           "  --unattended     install without asking; the options above answer the dialogs\n"
           "  --answers FILE   answer the dialogs from FILE (with --unattended)\n"
           "  --trace          print every dialog shown and its answer\n"
           "  --debug          print diagnostics to standard error\n"
           "  --help           show this text\n"
           "\n"
           "Exit status: 0 installed, 1 failed, 2 cancelled, 3 another setup is running,\n"
           "64 wrong command line.\n";
}

std::optional<CommandLine> ParseCommandLine(const std::vector<std::string>& args, std::string& error)
{
    CommandLine line;
    std::string answerFile;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        // Takes the next argument as the option's value and skips over it; at the end of the list
        // it reports the missing value instead. The value is taken as it is, so "--dest --trace"
        // sets dest to "--trace".
        auto value = [&](std::string& target) {
            if (i + 1 >= args.size()) {
                error = "option " + arg + " needs a value";
                return false;
            }
            target = args[++i];
            return true;
        };
        bool ok = true;
        if (arg == "--source")
            ok = value(line.source);
        else if (arg == "--inf")
            ok = value(line.inf);
        else if (arg == "--dest")
            ok = value(line.dest);
        else if (arg == "--projects")
            ok = value(line.projects);
        else if (arg == "--settings")
            ok = value(line.settings);
        else if (arg == "--answers")
            ok = value(answerFile);
        else if (arg == "--unattended")
            line.unattended = true;
        else if (arg == "--trace")
            line.trace = true;
        else if (arg == "--debug")
            line.debug = true;
        else if (arg == "--help" || arg == "-h")
            line.help = true;
        else {
            error = "unknown option " + arg;
            return std::nullopt;
        }
        // The loop stops at the first option that lacks its value.
        if (!ok)
            return std::nullopt;
    }
    // This is checked after the whole scan, so --answers and --unattended may come in either
    // order.
    if (!answerFile.empty() && !line.unattended) {
        error = "--answers needs --unattended";
        return std::nullopt;
    }
    line.source = Absolute(line.source);
    line.inf = Absolute(line.inf);
    line.dest = Absolute(line.dest);
    line.projects = Absolute(line.projects);
    line.settings = Absolute(line.settings);
    // The answer file name is not made absolute and is opened against the working directory.
    if (!answerFile.empty()) {
        auto answers = ReadAnswerFile(answerFile, error);
        if (!answers)
            return std::nullopt;
        line.answers = std::move(*answers);
    }
    return line;
}

std::optional<std::vector<ScriptedAnswer>> ReadAnswerFile(const std::string& path, std::string& error)
{
    std::ifstream in(path);
    if (!in) {
        error = "cannot read the answer file " + path;
        return std::nullopt;
    }
    std::vector<ScriptedAnswer> answers;
    std::string text;
    int lineNumber = 0;
    while (std::getline(in, text)) {
        ++lineNumber;
        // A line ending in CR LF is read like one ending in LF.
        if (!text.empty() && text.back() == '\r')
            text.pop_back();
        const auto first = text.find_first_not_of(" \t");
        // Blank lines and lines whose first non-blank character is "#" are skipped.
        if (first == std::string::npos || text[first] == '#')
            continue;
        const auto fail = [&](const char* why) {
            error = path + ":" + std::to_string(lineNumber) + ": " + why;
            return std::nullopt;
        };
        // An indented line is a field of the last answer: "  EditTextOut=/opt" sets EditTextOut to
        // "/opt". All text after the first "=" is kept, and a symbol that is repeated keeps its
        // last value.
        if (first > 0) {
            const auto equals = text.find('=', first);
            if (answers.empty() || equals == std::string::npos)
                return fail("expected <symbol>=<value> under an answer");
            answers.back().fields[text.substr(first, equals - first)] = text.substr(equals + 1);
            continue;
        }
        std::istringstream words(text);
        int dialog = 0;
        std::string eventWord, rest;
        // The line must hold exactly two words: "3 CONTINUE" passes, while "3 CONTINUE now" and "x
        // CONTINUE" fail.
        if (!(words >> dialog >> eventWord) || (words >> rest))
            return fail("expected <dialog> <EVENT>");
        const auto event = EventFromWord(eventWord);
        if (!event)
            return fail("the event is one of CONTINUE, EXIT, REACTIVATE, BACK");
        // A new answer starts without fields; the indented lines that follow fill them.
        answers.push_back({dialog, *event, {}});
    }
    return answers;
}
