/*
 * Tests the setup services an install script calls: menu groups and launchers, directories, INI
 * keys, INF reading and section copying, and starting dialogs. They run in a SetupSession whose UI
 * is a ScriptedSetupUi that records the boxes shown and answers dialogs from a script.
 * XDG_CONFIG_HOME and XDG_DATA_HOME point into the scratch directory, so menu and settings files
 * land there. A failing service shows one error box and throws SetupUnwind, and ExpectUnwind
 * collects only the boxes shown during its call.
 */
#include "SetupServices.h"
#include "IniProfile.h"
#include "ProgramGroups.h"
#include "ScriptedSetupUi.h"
#include "SetupErrors.h"
#include "SetupSession.h"

#include "InstallerTestSupport.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <array>

namespace {

using insttest::ReadFileBytes;
using insttest::WriteFileBytes;
namespace fs = std::filesystem;

// A session answered by script, with the menu and configuration directories
// inside a scratch directory.
class SetupServices : public ::testing::Test {
protected:
    // Runs `call`, which must unwind with `code`; returns the boxes shown.
    template <typename Call>
    std::vector<std::string> ExpectUnwind(Call call, int code = kUnwindError)
    {
        // Counting the boxes already shown lets only those from this call be returned.
        const std::size_t before = ui.Boxes().size();
        try {
            call();
            // Reached only if the call returned normally instead of throwing.
            ADD_FAILURE() << "no unwinding";
        }
        catch (const SetupUnwind& unwind) {
            EXPECT_EQ(unwind.Code(), code);
        }
        return {ui.Boxes().begin() + static_cast<std::ptrdiff_t>(before), ui.Boxes().end()};
    }

    insttest::ScratchDirectory dir;
    // The environment overrides are built from dir, and session takes a reference to ui, so these
    // members must stay in this declaration order.
    insttest::EnvironmentOverride config{"XDG_CONFIG_HOME", dir / "config"};
    insttest::EnvironmentOverride data{"XDG_DATA_HOME", dir / "data"};
    ScriptedSetupUi ui;
    SetupSession session{ui};
};

TEST_F(SetupServices, AGroupNameOf25CharactersIsRefusedBeforeTheServiceRuns)
{
    const std::string name25(25, 'G');
    // The unary plus turns each captureless lambda into a plain function pointer, giving the
    // initializer list a single element type.
    for (auto call : {+[](const std::string& g) { ShowProgmanGroup(g, 1, 0); },
                      +[](const std::string& g) { CreateProgmanGroup(g, 0); },
                      +[](const std::string& g) {
                          const std::array<std::string, 1> program{"/bin/true"};
                          CreateProgManItem(g, "Item", program, "", kModeOverwrite);
                      }}) {
        const auto boxes = ExpectUnwind([&] { call(name25); });
        ASSERT_EQ(boxes.size(), 1u);
        // The box starts with the bad-argument prefix and lists the arguments, the 25-character
        // group name first followed by ", ".
        EXPECT_EQ(boxes[0].rfind("Twr-Setup API Error: Bad Arg 1: ", 0), 0u) << boxes[0];
        EXPECT_NE(boxes[0].find("(" + name25 + ", "), std::string::npos) << boxes[0];
    }
    // The refusal happens before any menu or data file is written.
    EXPECT_FALSE(fs::exists(dir / "config")) << "no menu file was written";
    EXPECT_FALSE(fs::exists(dir / "data"));
    const auto empty = ExpectUnwind([] { ShowProgmanGroup("", 1, 0); });
    EXPECT_EQ(empty.size(), 1u);

    // At 24 characters the same call succeeds and writes the group's directory file.
    ShowProgmanGroup(std::string(24, 'G'), 1, 0);
    EXPECT_TRUE(fs::exists(MenuDirectoryFile(std::string(24, 'G'))));
}

TEST_F(SetupServices, ErrorBoxesNameTheFailedOperationAndItsArguments)
{
    // A bad argument gives the form "Bad Arg N: Operation (arguments)", and a relative directory
    // counts as bad argument 1.
    EXPECT_EQ(ExpectUnwind([] { CreateDir("relative/VORN", 0); }),
              std::vector<std::string>{"Twr-Setup API Error: Bad Arg 1: CreateDir (relative/VORN, 0)"});
    // A section name containing ']' fails argument 1, and a relative source or destination fails
    // argument 2 or 3.
    EXPECT_EQ(ExpectUnwind([&] { AddSectionFilesToCopyList("VO]RN", dir / "", dir / ""); }).at(0).substr(0, 42),
              "Twr-Setup API Error: Bad Arg 1: AddSection");
    EXPECT_NE(ExpectUnwind([&] { AddSectionFilesToCopyList("VORN", "src", dir / ""); }).at(0).find("Bad Arg 2"),
              std::string::npos);
    EXPECT_NE(ExpectUnwind([&] { AddSectionFilesToCopyList("VORN", dir / "", "dst"); }).at(0).find("Bad Arg 3"),
              std::string::npos);
    // A bare "TWR4.INI" is refused as argument 1, while the bare "WIN.INI" further down is placed
    // in the configuration directory.
    EXPECT_NE(ExpectUnwind([] { CreateIniKeyValue("TWR4.INI", "Paths", "K", "V", 0); }).at(0).find("Bad Arg 1"),
              std::string::npos);
    EXPECT_NE(ExpectUnwind([&] { CreateIniKeyValue(dir / "T.INI", "", "K", "V", 0); }).at(0).find("Bad Arg 2"),
              std::string::npos);

    // A file where a directory should be: the service fails.
    WriteFileBytes(dir.Path() / "blocker", "x");
    // When the arguments are valid but the operation itself fails, the box says "Failed:" instead
    // of "Bad Arg".
    EXPECT_EQ(ExpectUnwind([&] { CreateDir(dir / "blocker", 0); }),
              std::vector<std::string>{"Twr-Setup API Error: Failed: CreateDir (" + (dir / "blocker") + ", 0)"});
}

TEST_F(SetupServices, IniValuesAreReplacedOnlyInOverwriteMode)
{
    const std::string ini = dir / "config/TWR4.INI";
    WriteFileBytes(ini, "[Paths]\nRamDirectory=/mine\n");
    // kModeNone keeps an existing value but still adds a key that is missing.
    CreateIniKeyValue(ini, "Paths", "RamDirectory", "/setup", kModeNone);
    CreateIniKeyValue(ini, "Paths", "VipDirectory", "/setup/VIP", kModeNone);
    EXPECT_EQ(ReadProfileString(ini, "Paths", "RamDirectory"), "/mine");
    EXPECT_EQ(ReadProfileString(ini, "Paths", "VipDirectory"), "/setup/VIP");
    CreateIniKeyValue(ini, "Paths", "RamDirectory", "/setup", kModeOverwrite);
    EXPECT_EQ(ReadProfileString(ini, "Paths", "RamDirectory"), "/setup");

    CreateIniKeyValue("WIN.INI", "Tonewright", "Installed", "1", kModeOverwrite);
    // The bare name WIN.INI is resolved to XDG_CONFIG_HOME/WIN.INI.
    EXPECT_EQ(ReadProfileString(dir / "config/WIN.INI", "Tonewright", "Installed"), "1");
}

TEST_F(SetupServices, CopiesSectionsKeepingPermissionsSkippingOptionalFilesAndMergingIni)
{
    const fs::path src = dir.Path() / "src";
    WriteFileBytes(src / "twr4", "#!/bin/sh\n");
    ::chmod((src / "twr4").c_str(), 0755);
    WriteFileBytes(src / "README.txt", "read me");
    WriteFileBytes(src / "TWR4.INI", "[Factors]\nRamBuffer=8192\nEchoDelay=300\n");
    WriteFileBytes(src / "TWRSETUP.INF", "[VORN]\ntwr4\ntwrhelp.txt, OPTIONAL\nREADME.txt, RENAME=Twr-Demo.txt\n"
                                         "[WINDOWS]\nTWR4.INI, OVERWRITE=MERGEINI\n[BROKEN]\nmissing.rap\n");
    // The sections read here are what the AddSectionFilesToCopyList calls below look up.
    ReadInfFile((src / "TWRSETUP.INF").string());

    const std::string dest = dir / "apps/VORN";
    // The destination does not exist yet, and the copy creates it.
    AddSectionFilesToCopyList("VORN", src.string() + "/", dest);
    CopyFilesInCopyList();
    struct stat info {};
    ASSERT_EQ(::stat((dest + "/twr4").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0755u);
    EXPECT_EQ(ReadFileBytes(dest + "/Twr-Demo.txt"), "read me");
    EXPECT_FALSE(fs::exists(dest + "/twrhelp.txt"));
    // Three progress steps match the section's three entries, although only two files were copied.
    EXPECT_EQ(ui.ProgressSteps(), 3);

    const std::string settings = dir / "config";
    // With OVERWRITE=MERGEINI the existing RamBuffer of 65536 survives, and the missing EchoDelay
    // is added.
    WriteFileBytes(settings + "/TWR4.INI", "[Factors]\nRamBuffer=65536\n");
    AddSectionFilesToCopyList("WINDOWS", src.string(), settings);
    CopyFilesInCopyList();
    EXPECT_EQ(ReadProfileString(settings + "/TWR4.INI", "Factors", "RamBuffer"), "65536");
    EXPECT_EQ(ReadProfileString(settings + "/TWR4.INI", "Factors", "EchoDelay"), "300");

    AddSectionFilesToCopyList("BROKEN", src.string(), dest);
    // A missing file that is not optional fails the copy, and the box names its full source path.
    const auto boxes = ExpectUnwind([] { CopyFilesInCopyList(); });
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], "Twr-Setup API Error: Failed: CopyFilesInCopyList (" + (src / "missing.rap").string() + ")");
    // A section missing from the INF fails at AddSectionFilesToCopyList itself, with a "Failed:"
    // box.
    EXPECT_NE(ExpectUnwind([&] { AddSectionFilesToCopyList("RAP", src.string(), dest); }).at(0).find("Failed: "),
              std::string::npos)
        << "a section the INF lacks";
}

TEST_F(SetupServices, AnUnreadableInfFileIsReportedAndUnwinds)
{
    const auto boxes = ExpectUnwind([&] { ReadInfFile(dir / "TWRSETUP.INF"); });
    // An unreadable INF gives its own message form instead of the API error prefix.
    EXPECT_EQ(boxes, std::vector<std::string>{"Tonewright-Install: Failed to read " + (dir / "TWRSETUP.INF")});
}

TEST_F(SetupServices, LaunchersLandInTheGroupsMenuFolderAndQuoteTheirCommand)
{
    // The path holds a space, a '%' and double quotes, so the quoting rules below are exercised.
    const std::array<std::string, 2> open{"xdg-open", "/opt/my apps/VORN/100% \"fun\".txt"};
    CreateProgManItem("VORN", "TwrHelp.txt", open, "/opt/my apps/VORN/tonewright.svg", kModeOverwrite);
    const std::string item = ReadFileBytes(MenuItemFile("VORN", "TwrHelp.txt"));
    EXPECT_NE(item.find("Name=TwrHelp.txt\n"), std::string::npos);
    // Each argument is quoted, '%' is doubled and each inner quote is written as two backslashes
    // and a quote in the file.
    EXPECT_NE(item.find("Exec=\"xdg-open\" \"/opt/my apps/VORN/100%% \\\\\"fun\\\\\".txt\"\n"), std::string::npos)
        << item;
    EXPECT_NE(item.find("Icon=/opt/my apps/VORN/tonewright.svg\n"), std::string::npos);

    const std::string menu = ReadFileBytes(MenuMergeFile("VORN"));
    EXPECT_NE(menu.find("<Name>VORN</Name>"), std::string::npos);
    // The merge file names the group and lists the launcher by its file name.
    EXPECT_NE(
        menu.find("<Filename>" + fs::path(MenuItemFile("VORN", "TwrHelp.txt")).filename().string() + "</Filename>"),
        std::string::npos)
        << menu;
    EXPECT_NE(ReadFileBytes(MenuDirectoryFile("VORN")).find("Type=Directory\nVersion=1.0\nName=VORN\n"),
              std::string::npos);

    // Without overwrite mode an existing launcher stays as it is.
    const std::array<std::string, 1> other{"/bin/false"};
    CreateProgManItem("VORN", "TwrHelp.txt", other, "", kModeNone);
    EXPECT_EQ(ReadFileBytes(MenuItemFile("VORN", "TwrHelp.txt")), item);
    CreateProgManItem("VORN", "TwrHelp.txt", other, "", kModeOverwrite);
    EXPECT_NE(ReadFileBytes(MenuItemFile("VORN", "TwrHelp.txt")).find("Exec=\"/bin/false\"\n"), std::string::npos);
}

TEST_F(SetupServices, GroupAndTitleNamesCannotEscapeTheMenuDirectories)
{
    const std::array<std::string, 1> program{"/bin/true"};
    // Names containing "../" still land directly in data/applications, and the merge file still
    // lands in config/menus/applications-merged.
    CreateProgManItem("../../x", "../../../evil", program, "", kModeOverwrite);
    const fs::path item(MenuItemFile("../../x", "../../../evil"));
    EXPECT_EQ(item.parent_path(), dir.Path() / "data/applications");
    EXPECT_TRUE(fs::exists(item));
    EXPECT_EQ(fs::path(MenuMergeFile("../../x")).parent_path(), dir.Path() / "config/menus/applications-merged");
}

TEST_F(SetupServices, UIStartDlgReturnsTheEventTheDialogLeft)
{
    // Answers are given in call order, each with its dialog number and the event to leave.
    ui.AddAnswer({100, DialogEvent::Back, {}});
    ui.AddAnswer({200, DialogEvent::Reactivate, {}});
    EXPECT_EQ(UIStartDlg("mscuistf.dll", 100, "FInfoDlgProc", 900, "FHelpDlgProc"), DialogEvent::Back);
    EXPECT_EQ(UIStartDlg("mscuistf.dll", 200, "FQuitDlgProc", 900, "FHelpDlgProc"), DialogEvent::Reactivate);
    EXPECT_EQ(ui.Stack(), (std::vector<int>{100, 200}));
    // UIPop(1) removes only the top dialog, 200.
    UIPop(1);
    EXPECT_EQ(ui.Stack(), std::vector<int>{100});

    // Empty, lowercase and unknown text all map to Continue.
    for (const char* text : {"CONTINUE", "", "continue", "SOMETHING"})
        EXPECT_EQ(ParseDialogEvent(text), DialogEvent::Continue) << text;
    // EXIT, REACTIVATE and BACK map to the numbers 1, 2 and 3.
    EXPECT_EQ(static_cast<int>(ParseDialogEvent("EXIT")), 1);
    EXPECT_EQ(static_cast<int>(ParseDialogEvent("REACTIVATE")), 2);
    EXPECT_EQ(static_cast<int>(ParseDialogEvent("BACK")), 3);
}

} // namespace
