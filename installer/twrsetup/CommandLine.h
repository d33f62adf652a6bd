#pragma once

#include "ScriptedSetupUi.h"

#include <optional>
#include <string>
#include <vector>

// What the command line asks of a run:
//   twrsetup [--source DIR] [--inf FILE] [--dest DIR] [--projects DIR]
//            [--settings DIR] [--unattended] [--answers FILE] [--trace]
//            [--debug] [--help]
// --dest, --projects and --settings preset the three directories of the
// destination dialog; with --unattended they answer it, and every dialog is
// answered by script: from --answers FILE first, by default otherwise.
struct CommandLine {
    std::string source; // install source directory (holds TWRSETUP.INF)
    std::string inf;    // explicit INF file
    std::string dest;
    std::string projects;
    std::string settings;
    bool unattended = false;
    bool trace = false; // print each dialog and its answer to standard output
    bool debug = false;
    bool help = false;
    std::vector<ScriptedAnswer> answers;
};

// Parses the arguments (without the program name). On failure returns
// nothing and puts the reason into `error`. Relative directories are made
// absolute against the working directory.
std::optional<CommandLine> ParseCommandLine(const std::vector<std::string>& args, std::string& error);

// Reads an answer file: one answer per line, "<dialog> <EVENT>", followed by
// indented "<symbol>=<value>" lines for the fields it sets; "#" starts a
// comment line.
std::optional<std::vector<ScriptedAnswer>> ReadAnswerFile(const std::string& path, std::string& error);

// The usage text printed by --help.
const char* UsageText();
