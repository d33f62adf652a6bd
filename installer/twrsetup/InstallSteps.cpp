/*
 * Carries out the install once the directories are chosen. It creates dest/VORN and the RAP, HDP
 * and VIP directories under proDir, then opens the log in the program directory. It copies the INF
 * sections and patches the example projects to point at the RAP directory. Last it writes the
 * project paths into TWR4.INI and makes the menu folder with its launchers. Every step goes
 * through services that unwind on failure, so the first failing step ends the install.
 */
#include "InstallSteps.h"

#include "LogFile.h"
#include "ReplaceFile.h"
#include "SetupErrors.h"
#include "SetupPaths.h"
#include "SetupServices.h"
#include "SetupSession.h"

#include <array>

namespace {

constexpr std::array kExampleProjects{"house.vip", "shuffle.vip", "synth1.vip", "synth2.vip"};

constexpr const char* kProgram = "twr4";
constexpr const char* kHelpFile = "twrhelp.txt";
constexpr const char* kDemoFile = "Twr-Demo.txt";
constexpr const char* kIconFile = "tonewright.svg";
constexpr const char* kOpener = "xdg-open";

// Queues one section and copies it at once, so that its files are on disk before the next step.
void CopySection(const char* section, const std::string& source, const std::string& destination)
{
    AddSectionFilesToCopyList(section, source, destination);
    CopyFilesInCopyList();
}

void CreateLaunchers(const InstallerState& state)
{
    const std::string icon = MakePath(state.dest, kIconFile);
    const std::array program{MakePath(state.dest, kProgram)};
    // The help text and the demo document open through xdg-open; the program launcher runs the
    // program alone.
    const std::array help{std::string(kOpener), MakePath(state.dest, kHelpFile)};
    const std::array demo{std::string(kOpener), MakePath(state.dest, kDemoFile)};
    CreateProgManItem(state.progmanGroup, "Tonewright-Demo", program, icon, kModeOverwrite);
    CreateProgManItem(state.progmanGroup, "TwrHelp.txt", help, icon, kModeOverwrite);
    CreateProgManItem(state.progmanGroup, "Twr-Demo.txt", demo, icon, kModeOverwrite);
}

} // namespace

void Install(InstallerState& state)
{
    const std::string source = SetupSession::Current().Symbols().Get(symbol::kSourceDir);
    const std::string programDir = MakePath(state.dest, "VORN");
    const std::string rapDir = MakePath(state.proDir, "RAP");
    const std::string hdpDir = MakePath(state.proDir, "HDP");
    const std::string vipDir = MakePath(state.proDir, "VIP");
    CreateDir(programDir, kModeNone);
    CreateDir(rapDir, kModeNone);
    CreateDir(hdpDir, kModeNone);
    CreateDir(vipDir, kModeNone);
    // From here on dest names the program directory, which the log, the copies and the launchers
    // use; the state keeps this value even if a later step unwinds.
    state.dest = programDir;

    const std::string logPath = MakePath(state.dest, "LOGFILE.TXT");
    if (!OpenLogFile(logPath, LogMode::New))
        StfApiErr(kFailed, "OpenLogFile", logPath);
    WriteToLogFile("%s", "");
    WriteToLogFile("  User chose as destination directory: %s", state.dest.c_str());
    WriteToLogFile("%s", "");

    CopySection("VORN", source, state.dest);
    CopySection("VIP", source, vipDir);
    // This must follow the VIP copy because it edits the copied examples, putting the RAP
    // directory in place of the placeholder inside a field of kExampleLinkField bytes.
    for (const char* example : kExampleProjects)
        ReplaceFile(MakePath(vipDir, example), kExampleRapPlaceholder, rapDir, kExampleLinkField);
    CopySection("RAP", source, rapDir);
    CopySection("WINDOWS", source, state.winDir);

    const std::string ini = MakePath(state.winDir, "TWR4.INI");
    // PlayListDirectory and VipDirectory both receive the VIP directory, and kModeOverwrite
    // replaces values already in the file.
    CreateIniKeyValue(ini, "Paths", "HDDirectory", hdpDir, kModeOverwrite);
    CreateIniKeyValue(ini, "Paths", "RamDirectory", rapDir, kModeOverwrite);
    CreateIniKeyValue(ini, "Paths", "PlayListDirectory", vipDir, kModeOverwrite);
    CreateIniKeyValue(ini, "Paths", "VipDirectory", vipDir, kModeOverwrite);

    CreateProgmanGroup(state.progmanGroup, kModeNone);
    ShowProgmanGroup(state.progmanGroup, 1, kModeNone);
    CreateLaunchers(state);
    // The log is closed here only when every step succeeds; after an unwind RunSetup closes it.
    CloseLogFile();
}
