// The command line every twrtool command shares: the command list, --help,
// and exit status 2 with a message for wrong arguments.
#include "FileCommandFixture.h"

#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

namespace {

using filetest::FileCommandTest;
using filetest::WaveBytes;
using testing::HasSubstr;
using testing::IsEmpty;
using testing::StartsWith;
using tooltest::ToolResult;

// The exact text on standard error when the command is missing or unknown, compared byte for byte,
// so a change to any command's summary line or to their alphabetical order has to be made here
// too.
constexpr const char* kCommandList =
    "usage: twrtool COMMAND [ARGS...]\n"
    "\n"
    "commands:\n"
    "  apply IN STEP... [--out OUT] [--force] [--clip FILE] [--clip-out FILE] [--set KEY=VALUE...]  run editing and "
    "effect "
    "STEPs on IN in order and describe the result as JSON\n"
    "  convert [--bits 16|24|32f] [--quality Q] IN OUT  load or import IN and write OUT in the format its extension "
    "names\n"
    "  devices  list the wave devices and the MIDI ports as JSON\n"
    "  info [--loudness] FILE  load or import FILE and describe the project as JSON\n"
    "  play IN [--device N]  play IN through an output device until its end or Ctrl+C\n"
    "  plugins  list the installed LV2 effects that apply can run, with their controls, as JSON\n"
    "  render IN OUT.wav [--range S:E] [--force] [--set KEY=VALUE]...  render IN into a 16-bit WAV file as \"Play "
    "once\" "
    "plays it\n"
    "  samples FILE --track T [--start S] [--count N]  print samples of track T (0 = first), one per line\n"
    "  sds-receive OUT.rap --port P [--in-port P] [--channel N] [--sample N] [--wait S]  receive a MIDI sample dump "
    "from port P and save it as OUT.rap\n"
    "  sds-send IN --port P [--in-port P] [--channel N] [--sample N]  send IN's sample to MIDI port P as a MIDI "
    "sample dump\n"
    "  settings [--set KEY=VALUE...]  show the settings of TWR4.INI as JSON; --set changes keys first\n";

// Adds nothing to the fixture; it is the common base for the plain and parameterised suites below.
class CommandLineTest : public FileCommandTest {};

TEST_F(CommandLineTest, WithoutACommandPrintsTheCommandList)
{
    const ToolResult none = Run({});
    // No arguments at all is a usage error: exit 2, the list on standard error and nothing on
    // standard output.
    EXPECT_EQ(none.exitCode, 2);
    EXPECT_EQ(none.err, kCommandList);
    EXPECT_THAT(none.out, IsEmpty());

    const ToolResult unknown = Run({"frobnicate", "x"});
    EXPECT_EQ(unknown.exitCode, 2);
    // An unknown command gets one line naming it, followed by the same list.
    EXPECT_EQ(unknown.err, std::string("twrtool: unknown command 'frobnicate'\n") + kCommandList);

    const ToolResult help = Run({"--help"});
    // Asked for, help is a success: it goes to standard output with exit 0, and it begins with
    // "Usage:" where the error list has "usage:", so the two texts are checked separately.
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_THAT(help.err, IsEmpty());
    EXPECT_THAT(help.out, HasSubstr("Usage: twrtool COMMAND [ARGS...]\n"));
    for (const char* line : {"convert", "info", "samples", "settings", "show the settings of TWR4.INI as JSON"})
        EXPECT_THAT(help.out, HasSubstr(line));
}

// One command's help expectation: usage is the rest of the "Usage: twrtool COMMAND " line up to
// its newline, and options are pieces that must appear anywhere in the output. PrintTo names a
// failing case by its command.
struct HelpCase {
    const char* command;
    const char* usage;
    std::vector<const char*> options;
    friend void PrintTo(const HelpCase& c, std::ostream* os) { *os << c.command; }
};

class CommandHelpTest : public CommandLineTest, public testing::WithParamInterface<HelpCase> {};

TEST_P(CommandHelpTest, PrintsUsageAndOptionsOnStandardOutput)
{
    const HelpCase& c = GetParam();
    // Both spellings must behave the same: exit 0, empty standard error, and the full usage line.
    for (const char* flag : {"--help", "-h"}) {
        const ToolResult r = Run({c.command, flag});
        EXPECT_EQ(r.exitCode, 0) << flag;
        EXPECT_THAT(r.err, IsEmpty());
        EXPECT_THAT(r.out, HasSubstr(std::string("Usage: twrtool ") + c.command + " " + c.usage + "\n"));
        EXPECT_THAT(r.out, HasSubstr("-h,--help"));
        for (const char* option : c.options)
            EXPECT_THAT(r.out, HasSubstr(option));
    }
}

// Each case is named after its command; gtest accepts only letters, digits and underscores in
// these names, so a command with a hyphen would need a different name here.
INSTANTIATE_TEST_SUITE_P(
    Commands, CommandHelpTest,
    testing::Values(
        HelpCase{"settings", "[--set KEY=VALUE...]", {"--set KEY=VALUE"}},
        HelpCase{"info", "[--loudness] FILE", {"FILE", "--loudness"}},
        HelpCase{"samples", "FILE --track T [--start S] [--count N]", {"--track T", "--start S", "--count N"}},
        HelpCase{"convert", "[--bits 16|24|32f] [--quality Q] IN OUT", {"IN", "OUT", "--bits", "--quality"}}),
    [](const auto& param) { return std::string(param.param.command); });

TEST_F(CommandLineTest, HelpRunsNothing)
{
    // Help anywhere on the line stops the command: convert's arguments are complete, yet out.rap
    // must not appear.
    const std::string wav = Write("in.wav", WaveBytes(1, 8000, {1, 2}));
    EXPECT_EQ(Run({"convert", wav, Path("out.rap"), "--help"}).exitCode, 0);
    EXPECT_FALSE(std::filesystem::exists(Path("out.rap")));
    const std::string ini = Dir("config") + "/TWR4.INI";
    // The settings file is removed first, so its absence afterwards shows that --set was not
    // carried out.
    std::filesystem::remove(ini);
    EXPECT_EQ(Run({"settings", "--set", "RamBuffer=16384", "--help"}).exitCode, 0);
    EXPECT_FALSE(std::filesystem::exists(ini));
}

// One wrong command line and the message the tool must give for it. The first word of args is
// always the command, because the expected text is built from it.
struct WrongCase {
    const char* name;
    std::vector<std::string> args; // "IN" stands for an existing WAV file
    const char* message;           // after "twrtool COMMAND: "
    friend void PrintTo(const WrongCase& c, std::ostream* os) { *os << c.name; }
};

class WrongArgumentsTest : public CommandLineTest, public testing::WithParamInterface<WrongCase> {};

TEST_P(WrongArgumentsTest, ExitWithStatus2AndAMessage)
{
    const WrongCase& c = GetParam();
    const std::string wav = Write("in.wav", WaveBytes(1, 8000, {1, 2, 3}));
    std::vector<std::string> args;
    for (const std::string& arg : c.args)
        args.push_back(arg == "IN" ? wav : arg);
    // Every input file exists, so status 2 here can only come from the arguments, never from a
    // load failure.
    const ToolResult r = Run(args);
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_THAT(r.out, IsEmpty());
    // The whole of standard error is fixed: the command's own prefix, the message, then the
    // pointer to that command's help.
    EXPECT_EQ(r.err, "twrtool " + args.front() + ": " + c.message + "\nRun \"twrtool " + args.front() +
                         " --help\" for more information.\n");
    // A rejected line must write nothing, not even when it names a valid output, as ExtraArgument
    // does.
    EXPECT_FALSE(std::filesystem::exists(Path("out.rap")));
}

INSTANTIATE_TEST_SUITE_P(
    Arguments, WrongArgumentsTest,
    testing::Values(
        WrongCase{"UnknownOption", {"info", "--verbose", "IN"}, "unexpected argument \"--verbose\""},
        WrongCase{"MisspeltOption", {"samples", "IN", "--trak", "0"}, "unexpected arguments \"--trak\" \"0\""},
        WrongCase{"ExtraArgument", {"convert", "IN", "out.rap", "more"}, "unexpected argument \"more\""},
        WrongCase{"MissingFile", {"info"}, "FILE is required"},
        WrongCase{"MissingOutput", {"convert", "IN"}, "OUT is required"},
        WrongCase{"MissingOption", {"samples", "IN", "--start", "1"}, "--track is required"},
        WrongCase{"MissingValue", {"samples", "IN", "--track"}, "--track: 1 required T missing"},
        WrongCase{"NotANumber", {"samples", "IN", "--track", "one"}, "--track: one is not a whole decimal number"},
        WrongCase{"Fraction",
                  {"samples", "IN", "--track", "0", "--count", "1.5"},
                  "--count: 1.5 is not a whole decimal number"},
        WrongCase{"Hexadecimal",
                  {"samples", "IN", "--track", "0", "--start", "0x10"},
                  "--start: 0x10 is not a whole decimal number"},
        WrongCase{"Negative", {"samples", "IN", "--track", "0", "--start", "-1"}, "--start: -1 is less than 0"},
        WrongCase{"BeyondSixtyFourBits",
                  {"samples", "IN", "--track", "99999999999999999999"},
                  "--track: 99999999999999999999 is out of range"},
        WrongCase{"NoAssignment", {"settings", "--set", "RamBuffer"}, "--set: \"RamBuffer\" is not KEY=VALUE"},
        WrongCase{"NoKey", {"settings", "--set", "=4096"}, "--set: \"=4096\" is not KEY=VALUE"}),
    [](const auto& param) { return std::string(param.param.name); });

// One accepted samples command line and the exact output it must print.
struct SamplesCase {
    const char* name;
    std::vector<std::string> args; // after "samples"; "FILE" stands for a WAV of the samples 0 to 11
    const char* out;
    friend void PrintTo(const SamplesCase& c, std::ostream* os) { *os << c.name; }
};

class SamplesArgumentsTest : public CommandLineTest, public testing::WithParamInterface<SamplesCase> {};

// Numbers are decimal whatever their leading zeros, options come in any
// order and a repeated option takes its last value.
TEST_P(SamplesArgumentsTest, ReadAsTheyAlwaysWere)
{
    // The samples are 0 to 11, so each printed value equals its own index, and the output shows
    // directly which start and count were used.
    std::vector<std::int16_t> samples;
    for (std::int16_t i = 0; i < 12; ++i)
        samples.push_back(i);
    const std::string wav = Write("count.wav", WaveBytes(1, 8000, samples));
    std::vector<std::string> args{"samples"};
    for (const std::string& arg : GetParam().args)
        args.push_back(arg == "FILE" ? wav : arg);
    const ToolResult r = Run(args);
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out, GetParam().out);
}

// LeadingZeros reads 010 as ten, not as octal eight, and 02 as a count of two, so it prints 10 and
// 11. RepeatedOption keeps --start 9 and, with no count, prints to the end: 9, 10, 11.
INSTANTIATE_TEST_SUITE_P(
    Samples, SamplesArgumentsTest,
    testing::Values(
        SamplesCase{"LeadingZeros", {"FILE", "--track", "00", "--start", "010", "--count", "02"}, "10\n11\n"},
        SamplesCase{"FileLast", {"--track", "0", "--count", "1", "--start", "3", "FILE"}, "3\n"},
        SamplesCase{"RepeatedOption", {"FILE", "--track", "0", "--start", "1", "--start", "9"}, "9\n10\n11\n"},
        SamplesCase{"ValueAfterEquals", {"FILE", "--track=0", "--start=11"}, "11\n"}),
    [](const auto& param) { return std::string(param.param.name); });

TEST_F(CommandLineTest, AWordThatNamesACommandIsAnArgument)
{
    // "settings" is the file to open, not a second command.
    const ToolResult r = Run({"info", "settings"});
    // The word is opened as a file and fails as a load, so the status is 1 and not the argument
    // error 2.
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_THAT(r.err, StartsWith("Cannot open File settings"));
}

} // namespace
