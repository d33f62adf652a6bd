/*
 * Drives one interactive setup run. It shows the frame, reads the INF and loops between the
 * welcome and destination dialogs, then installs. Quitting and failures travel as SetupUnwind
 * exceptions, which RunSetup turns into an outcome. The matching closing dialog and CloseFrame
 * therefore run after an unwind as well.
 */
#include "SetupFlow.h"

#include "DebugOut.h"
#include "InstallSteps.h"
#include "LogFile.h"
#include "SetupErrors.h"
#include "SetupPaths.h"
#include "SetupServices.h"
#include "SetupSession.h"
#include "SetupUi.h"

namespace {

constexpr const char* kLibrary = "mscuistf.dll";
constexpr const char* kInfName = "TWRSETUP.INF";

DialogEvent RunDialog(int id, const char* procedure, int helpId = 0)
{
    // A help procedure is named only when a help dialog is given.
    return UIStartDlg(kLibrary, id, procedure, helpId, helpId ? "FHelpDlgProc" : "");
}

void Welcome()
{
    // Any event other than Continue asks whether to quit; if the user stays, the welcome dialog
    // runs again.
    while (RunDialog(dialog::kWelcome, "FInfoDlgProc", dialog::kHelp) != DialogEvent::Continue)
        ConfirmQuit();
    UIPop(1);
}

// Asks for the three directories until they are valid. Returns false when the
// user goes back to the welcome dialog.
bool AskDestinations(InstallerState& state)
{
    SymbolTable& symbols = SetupSession::Current().Symbols();
    while (true) {
        symbols.Set(symbol::kEditIn, state.dest);
        symbols.Set(symbol::kEditIn3, state.proDir);
        symbols.Set(symbol::kEditIn2, state.winDir);
        symbols.Set(symbol::kEditFocus, "END");
        const DialogEvent event = RunDialog(dialog::kDestination, "FEditDlgProc", dialog::kHelp);
        state.dest = symbols.Get(symbol::kEditOut);
        state.proDir = symbols.Get(symbol::kEditOut3);
        state.winDir = symbols.Get(symbol::kEditOut2);
        switch (event) {
        case DialogEvent::Continue:
            // Each entered value is kept in the state even when it is invalid, so the next round
            // of the dialog shows it again.
            if (IsValidDirectory(state.dest) && IsValidDirectory(state.proDir) && IsValidDirectory(state.winDir))
                return true;
            // The bad-path notice repeats while it is reactivated and is then popped, which
            // returns to the destination dialog.
            while (RunDialog(dialog::kBadPath, "FInfo0DlgProc") == DialogEvent::Reactivate) {
            }
            UIPop(1);
            break;
        case DialogEvent::Reactivate:
            break;
        case DialogEvent::Back:
            UIPop(1);
            return false;
        case DialogEvent::Exit:
            ConfirmQuit();
            break;
        }
    }
}

void ShowClosingDialog(SetupOutcome outcome)
{
    const int id = outcome == SetupOutcome::Complete    ? dialog::kComplete
                   : outcome == SetupOutcome::Cancelled ? dialog::kCancelled
                                                        : dialog::kFailed;
    while (RunDialog(id, "FInfo0DlgProc") == DialogEvent::Reactivate) {
    }
    UIPop(1);
}

std::string InfPath()
{
    const SymbolTable& symbols = SetupSession::Current().Symbols();
    // STF_SRCINFPATH takes precedence. Otherwise STF_CWDDIR is joined by plain concatenation and
    // must end in "/": "/media/cd/" gives "/media/cd/TWRSETUP.INF".
    std::string path = symbols.Get(symbol::kSourceInfPath);
    if (path.empty())
        path = symbols.Get(symbol::kWorkingDir) + kInfName;
    return path;
}

} // namespace

void ConfirmQuit()
{
    while (true) {
        // Reactivate and Back both run the quit dialog again.
        switch (RunDialog(dialog::kQuit, "FQuitDlgProc", dialog::kHelp)) {
        case DialogEvent::Exit:
            throw SetupUnwind(kUnwindUserQuit);
        case DialogEvent::Continue:
            UIPop(1);
            return;
        case DialogEvent::Reactivate:
        case DialogEvent::Back:
            break;
        }
    }
}

SetupOutcome RunSetup(InstallerState& state)
{
    SetupSession& session = SetupSession::Current();
    SetupOutcome outcome = SetupOutcome::Complete;
    try {
        session.Ui().ShowFrame(state.caption);
        const std::string infPath = InfPath();
        DbgOut("Reading ini file: %s", infPath.c_str());
        ReadInfFile(infPath);
        // Going back from the destination dialog returns to the welcome dialog.
        do {
            Welcome();
        } while (!AskDestinations(state));
        // The destination dialog is popped before installing.
        UIPop(1);
        Install(state);
    }
    catch (const SetupUnwind& unwind) {
        // A user quit becomes Cancelled and any other unwind code becomes Failed. The log is
        // closed because Install leaves it open when it unwinds.
        outcome = unwind.Code() == kUnwindUserQuit ? SetupOutcome::Cancelled : SetupOutcome::Failed;
        CloseLogFile();
    }
    try {
        ShowClosingDialog(outcome);
    }
    catch (const SetupUnwind&) {
        // Nothing is left to unwind to: the run ends with what it had.
    }
    session.Ui().CloseFrame();
    return outcome;
}
