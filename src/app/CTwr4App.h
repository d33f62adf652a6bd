#pragma once

#include "view/CommandTarget.h"

#include <QApplication>
#include <QString>
#include <QStringList>

#include <memory>

class CMainFrame;
class DialogSizing;
class SoundControl;

// The application object: starts the program (settings, main frame, start
// screen), holds the short-description text and handles the application
// commands (About, Import, System, Open, New). One per process. GUI thread
// only.
class CTwr4App : public QApplication, public CommandTarget {
    Q_OBJECT

public:
    CTwr4App(int& argc, char** argv);
    ~CTwr4App() override;

    // The application object of this process, or null when the QApplication
    // is not a CTwr4App.
    static CTwr4App* Instance();

    // What start-up shows. Tests skip the start screen and keep the message
    // sink they installed instead of message boxes.
    struct StartOptions {
        bool startScreen = true;
        bool messageBoxes = true;
        bool recovery = true; // offers the unsaved edits killed runs left
    };
    // The start-up steps up to the message loop. False when start-up must end
    // (the reason has been shown).
    bool InitInstance(StartOptions options);
    bool InitInstance() { return InitInstance(StartOptions{}); }
    // Undoes InitInstance without writing the settings: the main window and
    // every project window go, then the global lists.
    void ExitInstance();

    CMainFrame* MainFrame() const { return m_mainFrame.get(); }
    // The sound engines of the program; null outside InitInstance..ExitInstance.
    SoundControl* Sound() const { return m_sound.get(); }
    // The text of twrhelp.txt read at start-up (empty when it was missing).
    const QString& HelpText() const { return m_helpText; }
    // Reads twrhelp.txt from the program's directory, else the current one;
    // shows "Cannot open Helpfile (twrhelp.txt)" when neither has it.
    void LoadHelpText();
    // Writes the settings and the recent files that changed during the run
    // (at exit).
    void WriteChangedSettings() const;
    // `twr4 FILE...`: opens each file named after the program in the
    // arguments (the toolkit's own options already taken out) as the open
    // commands would; one that fails shows the loader's message and the
    // others still open. Returns how many opened.
    int OpenCommandLineFiles(const QStringList& arguments);

    bool notify(QObject* receiver, QEvent* event) override;

private:
    void SetDialogColours();
    void InstallHandlers();
    void ShowAbout();
    void ShowSystemDialog();

    std::unique_ptr<DialogSizing> m_dialogSizing;
    std::unique_ptr<CMainFrame> m_mainFrame;
    std::unique_ptr<SoundControl> m_sound;
    QString m_helpText;
    bool m_globalsReady = false;
    bool m_ownsMessageSink = false;
};
