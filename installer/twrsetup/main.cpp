// twrsetup: installs Tonewright from an install source tree (TWRSETUP.INF and
// the files it lists), interactively or, with --unattended, by script.

#include "CommandLine.h"
#include "DebugOut.h"
#include "InstallerState.h"
#include "QtSetupUi.h"
#include "ScriptedSetupUi.h"
#include "SetupErrors.h"
#include "SetupFlow.h"
#include "SetupPaths.h"
#include "SetupSession.h"
#include "SingleInstance.h"

#include <QApplication>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

// Process exit codes: 0 installed, 1 failed, 2 cancelled, 3 another setup holds the lock, and 64
// for a command line that does not parse.
constexpr int kExitInstalled = 0;
constexpr int kExitFailed = 1;
constexpr int kExitCancelled = 2;
constexpr int kExitAlreadyRunning = 3;
constexpr int kExitUsage = 64;

// Reads the running binary's path from /proc; when that link cannot be read, the current working
// directory is used instead, or an empty string if that fails too.
std::string ExecutableDirectory()
{
    std::error_code ec;
    const auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::filesystem::current_path(ec).string() : exe.parent_path().string();
}

bool HasInf(const std::filesystem::path& dir)
{
    std::error_code ec;
    return std::filesystem::is_regular_file(dir / "TWRSETUP.INF", ec);
}

// Where to install from when no --source is given: the program's own
// directory when it holds TWRSETUP.INF (a copied setup tree), the staged tree
// beside it in a build directory, or the tree of an installed package.
std::string DefaultSource()
{
    const std::filesystem::path exeDir(ExecutableDirectory());
    // Candidates are tried in order and the first holding TWRSETUP.INF wins; weakly_canonical
    // folds the "..", so /opt/t/bin/../share/tonewright/setup becomes
    // /opt/t/share/tonewright/setup. With no match the program directory is returned even without
    // an INF.
    for (const auto& candidate : {exeDir, exeDir / "setup-source", exeDir / ".." / "share" / "tonewright" / "setup"}) {
        if (HasInf(candidate))
            return std::filesystem::weakly_canonical(candidate).string();
    }
    return exeDir.string();
}

// Sets the source symbols. Fails when the source is not a directory.
bool InitInstall(const CommandLine& line, SymbolTable& symbols)
{
    std::string source = line.source.empty() ? DefaultSource() : line.source;
    std::error_code ec;
    if (!IsValidDirectory(source) || !std::filesystem::is_directory(source, ec)) {
        ShowApiError(kFailed, "InitInstall", source);
        return false;
    }
    // Both directory symbols end in a slash: "/media/src" is stored as "/media/src/".
    if (source.back() != '/')
        source += '/';
    symbols.Set(symbol::kSourceDir, source);
    symbols.Set(symbol::kWorkingDir, source);
    symbols.Set(symbol::kSourceInfPath, line.inf);
    return true;
}

bool HasDisplay()
{
    // Any non-empty value counts, so setting QT_QPA_PLATFORM alone lets the Qt interface start
    // without an X or Wayland display.
    for (const char* name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"}) {
        const char* value = std::getenv(name);
        if (value && *value)
            return true;
    }
    return false;
}

int ExitCodeOf(SetupOutcome outcome)
{
    // Failed and any value outside the listed cases map to kExitFailed.
    switch (outcome) {
    case SetupOutcome::Complete:
        return kExitInstalled;
    case SetupOutcome::Cancelled:
        return kExitCancelled;
    case SetupOutcome::Failed:
        break;
    }
    return kExitFailed;
}

int Run(SetupUi& ui, const CommandLine& line, InstallerState& state)
{
    // RunSetup works on the current SetupSession and needs the source symbols, so the session must
    // exist and InitInstall must succeed before it runs.
    SetupSession session(ui, state.appName);
    DbgOut("Initializing");
    if (!InitInstall(line, session.Symbols()))
        return kExitFailed;
    return ExitCodeOf(RunSetup(state));
}

} // namespace

int main(int argc, char** argv)
{
    const std::vector<std::string> args(argv + 1, argv + argc);
    std::string error;
    const auto line = ParseCommandLine(args, error);
    if (!line) {
        std::fprintf(stderr, "twrsetup: %s\n\n%s", error.c_str(), UsageText());
        return kExitUsage;
    }
    if (line->help) {
        std::fputs(UsageText(), stdout);
        return kExitInstalled;
    }

    // The lock is taken only after parsing, so --help and usage errors still work while another
    // setup runs. It is held until main returns. With the lock taken elsewhere, an interactive run
    // exits with 3 and prints nothing.
    const SingleInstance instance;
    if (!instance.Acquired()) {
        if (!instance.Problem().empty())
            std::fprintf(stderr, "twrsetup: %s\n", instance.Problem().c_str());
        else if (line->unattended)
            std::fprintf(stderr, "twrsetup: another setup is running\n");
        return kExitAlreadyRunning;
    }
    if (line->debug)
        SetDebugOutput(DebugOutput::On);

    // Command-line paths replace the defaults only when they are non-empty.
    InstallerState state = DefaultInstallerState();
    if (!line->dest.empty())
        state.dest = line->dest;
    if (!line->projects.empty())
        state.proDir = line->projects;
    if (!line->settings.empty())
        state.winDir = line->settings;

    if (line->unattended) {
        ScriptedSetupUi ui(line->answers);
        // The scripted UI gets the defaults after the command-line overrides, so its answers start
        // from the paths actually used.
        ui.SetDefaults({state.dest, state.winDir, state.proDir});
        if (line->trace)
            ui.SetTrace(stdout);
        ui.SetMessageStream(stderr);
        return Run(ui, *line, state);
    }

    // The display check comes before QApplication is built, so a headless interactive run ends
    // with exit code 1 and a pointer to --unattended.
    if (!HasDisplay()) {
        ShowApiError(kFailed, "InitFrame", "no display; use --unattended to install without one");
        return kExitFailed;
    }
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("twrsetup"));
    QApplication::setApplicationDisplayName(QStringLiteral("Tonewright Setup"));
    QtSetupUi ui;
    return Run(ui, *line, state);
}
