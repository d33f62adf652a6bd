/*
 * Maps dialog numbers from the dialog namespace to fixed English captions, body texts and help
 * texts. Both functions switch on the number alone and keep no state. Numbers without a case fall
 * back to generic output instead of failing, so callers always receive strings.
 */
#include "DialogTexts.h"

#include "DialogEvent.h"

// Each case returns a title and text pair built from literals. The installed file names, directory
// names and menu folder named in the texts are plain prose here, so changing where setup installs
// things means changing these strings by hand.
DialogText TextOfDialog(int id)
{
    switch (id) {
    case dialog::kWelcome:
        return {QStringLiteral("Welcome"),
                QStringLiteral("Welcome to the Tonewright setup.\n\n"
                               "Setup installs Tonewright, its short description, a demo document and "
                               "example projects, creates the project directories, writes the directories "
                               "into TWR4.INI and adds the folder \"VORN\" with three launchers to your "
                               "application menu.\n\n"
                               "Choose Continue to go on, or Exit to leave without installing.")};
    // Shown when the user asks to leave; the text points to running setup again, not to undoing
    // anything.
    case dialog::kQuit:
        return {QStringLiteral("Exit Setup"),
                QStringLiteral("Tonewright is not completely installed yet.\n\n"
                               "If you exit now, you can run twrsetup again later to install it.")};
    case dialog::kDestination:
        return {QStringLiteral("Directories"),
                QStringLiteral("Setup installs the program into the folder VORN inside the program "
                               "directory and creates the project directories RAP, HDP and VIP inside "
                               "the project directory. TWR4.INI is written into the settings directory.")};
    case dialog::kFailed:
        return {QStringLiteral("Setup Failed"),
                QStringLiteral("Tonewright could not be installed completely.\n\n"
                               "Correct the problem that was reported and run twrsetup again.")};
    case dialog::kCancelled:
        return {QStringLiteral("Setup Cancelled"),
                QStringLiteral("Setup was cancelled; Tonewright is not completely installed.\n\n"
                               "Run twrsetup again to install it.")};
    case dialog::kComplete:
        return {QStringLiteral("Setup Complete"),
                QStringLiteral("Tonewright is installed.\n\n"
                               "Start it from the folder \"VORN\" of your application menu: "
                               "Tonewright-Demo starts the program, TwrHelp.txt shows its short "
                               "description and Twr-Demo.txt the demo notes.")};
    case dialog::kHelp:
        // The help dialog gets a title but an empty body text from this function.
        return {QStringLiteral("Setup Help"), QString()};
    case dialog::kBadPath:
        // This message only describes the expected directory form; no path is checked in this
        // function.
        return {QStringLiteral("Invalid Directory"),
                QStringLiteral("One of the directories is not valid.\n\n"
                               "Enter each directory as an absolute path (beginning with \"/\") whose "
                               "names are at most 255 bytes long.")};
    default:
        break;
    }
    // Fallback for any other number: for example, id 500 gives an empty title and the text "Setup
    // dialog 500".
    return {QString(), QStringLiteral("Setup dialog %1").arg(id)};
}

// Only the welcome, quit and destination dialogs have their own help; every other number, kHelp
// included, gets the shared fallback sentence.
QString HelpTextOfDialog(int id)
{
    switch (id) {
    case dialog::kWelcome:
        return QStringLiteral("Setup copies the program, its short description, a demo document and "
                              "the example projects into the directories you choose in the next "
                              "step. Apart from those directories it changes only TWR4.INI (four "
                              "directory keys of section \"Paths\") and your application menu.");
    case dialog::kQuit:
        return QStringLiteral("Choose Exit Setup to stop now: nothing more is installed. "
                              "Choose Continue to return to setup.");
    case dialog::kDestination:
        return QStringLiteral("Program directory: Tonewright is installed into its subdirectory "
                              "VORN, together with the log file LOGFILE.TXT.\n\n"
                              "Project directory: its subdirectories RAP, HDP and VIP hold RAM "
                              "projects, HD projects and virtual projects. The example projects "
                              "go there.\n\n"
                              "Settings directory: where Tonewright reads TWR4.INI, normally "
                              "~/.config.\n\n"
                              "Enter every directory as an absolute path.");
    default:
        break;
    }
    // Also returned for unknown numbers, so the help dialog always has text to show.
    return QStringLiteral("No help is available for this step.");
}
