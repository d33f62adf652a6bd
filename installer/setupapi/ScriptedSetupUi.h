#pragma once

#include "DialogEvent.h"
#include "SetupUi.h"

#include <cstdio>
#include <deque>
#include <map>
#include <string>
#include <vector>

// One scripted answer: the dialog it is meant for, the event it gives and the
// output symbols it sets (for the destination dialog "EditTextOut",
// "EditTextOut2", "EditTextOut3").
struct ScriptedAnswer {
    int dialog = 0;
    DialogEvent event = DialogEvent::Continue;
    std::map<std::string, std::string> fields;
};

// Answers the dialogs without a user. Answers are taken in order while the
// next one is meant for the dialog shown; otherwise a default answer is given:
// CONTINUE everywhere, the destination dialog with the default fields (or its
// input values when no defaults are set), and "quit" in the quit confirmation.
// A destination dialog that comes back after its default answer was refused
// is answered EXIT, so a scripted install with a bad directory ends as
// cancelled instead of asking forever.
// Every dialog shown and every message box is recorded (and printed to the
// trace stream when one is set), so scripted installs can be followed.
class ScriptedSetupUi final : public SetupUi {
public:
    struct Defaults {
        std::string destination; // "EditTextOut"
        std::string settings;    // "EditTextOut2"
        std::string projects;    // "EditTextOut3"
    };

    ScriptedSetupUi() = default;
    explicit ScriptedSetupUi(std::vector<ScriptedAnswer> answers);

    void SetDefaults(Defaults defaults)
    {
        m_defaults = std::move(defaults);
        m_hasDefaults = true;
    }
    // Lines "dialog <n> <EVENT>" and "box <caption>: <text>" go here as they happen.
    void SetTrace(std::FILE* stream) { m_trace = stream; }
    // Without a trace, message boxes are printed here as "<caption>: <text>",
    // so that a scripted install still reports what went wrong.
    void SetMessageStream(std::FILE* stream) { m_messages = stream; }
    void AddAnswer(ScriptedAnswer answer) { m_answers.push_back(std::move(answer)); }

    // "100 CONTINUE", "300 BACK", ... in the order the dialogs were shown.
    const std::vector<std::string>& Shown() const { return m_shown; }
    // "<caption>: <text>" of every message box.
    const std::vector<std::string>& Boxes() const { return m_boxes; }
    // The dialog stack, bottom first.
    const std::vector<int>& Stack() const { return m_stack; }
    int ProgressSteps() const { return m_progressSteps; }

    void ShowFrame(std::string_view caption) override;
    void CloseFrame() override;
    void RunDialog(int id, int helpId, SymbolTable& symbols) override;
    void PopDialogs(int count) override;
    void BeginProgress(int total) override;
    void StepProgress(int done, std::string_view fileName) override;
    void EndProgress() override;
    void ShowErrorBox(std::string_view caption, std::string_view text) override;
    void ShowWarningBox(std::string_view caption, std::string_view text) override;

private:
    ScriptedAnswer DefaultAnswer(int id, const SymbolTable& symbols);
    void Record(std::vector<std::string>& list, std::string line, const char* kind);

    std::deque<ScriptedAnswer> m_answers;
    Defaults m_defaults;
    bool m_hasDefaults = false;
    bool m_defaultDestinationRefused = false;
    bool m_defaultDestinationGiven = false;
    std::FILE* m_trace = nullptr;
    std::FILE* m_messages = nullptr;
    std::vector<std::string> m_shown;
    std::vector<std::string> m_boxes;
    std::vector<int> m_stack;
    int m_progressSteps = 0;
};
