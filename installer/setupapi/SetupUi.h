#pragma once

#include <string_view>

class SymbolTable;

// What the toolkit shows to the user: the frame window, the numbered dialogs,
// the copy progress and message boxes. The interactive installer puts Qt
// widgets behind it (QtSetupUi); scripted installs and tests answer the dialogs
// from a script (ScriptedSetupUi). Used on the user-interface thread only.
class SetupUi {
public:
    virtual ~SetupUi() = default;

    // Shows the setup frame with its caption (the background of the dialogs).
    virtual void ShowFrame(std::string_view caption) = 0;
    virtual void CloseFrame() = 0;

    // Runs dialog `id` and waits for the answer. The dialog reads its fields
    // from the input symbols and leaves the event in "DLGEVENT" and its fields
    // in the output symbols. When `helpId` is not 0 the dialog offers help,
    // shown as dialog `helpId` on top of it. Running the dialog that is on top
    // of the dialog stack again reuses it; any other dialog is pushed.
    virtual void RunDialog(int id, int helpId, SymbolTable& symbols) = 0;

    // Removes the top `count` dialogs from the stack (fewer when it holds fewer).
    virtual void PopDialogs(int count) = 0;

    // Copy progress: Begin with the number of steps, Step after each file with
    // the steps done and the file name, End when copying stops.
    virtual void BeginProgress(int total) = 0;
    virtual void StepProgress(int done, std::string_view fileName) = 0;
    virtual void EndProgress() = 0;

    // A modal error box (service failures) and a warning box with a beep.
    virtual void ShowErrorBox(std::string_view caption, std::string_view text) = 0;
    virtual void ShowWarningBox(std::string_view caption, std::string_view text) = 0;
};
