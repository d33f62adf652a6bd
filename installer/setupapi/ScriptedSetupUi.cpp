/*
 * Answers setup dialogs from a queue of scripted answers, falls back to default answers, and
 * writes the results into the symbol table. RunDialog keeps a stack of dialog ids with the same
 * rule as the Qt front end and takes the front answer only when it names the dialog shown. Every
 * dialog and message box goes through Record, which also echoes it to the trace stream.
 * DefaultAnswer keeps two flags: when a bad-path dialog follows a default destination answer, the
 * next destination dialog is answered EXIT.
 */
#include "ScriptedSetupUi.h"

#include "SymbolTable.h"

// Answers are held in a deque so that consumed ones can be removed from the front cheaply.
ScriptedSetupUi::ScriptedSetupUi(std::vector<ScriptedAnswer> answers) : m_answers(answers.begin(), answers.end())
{}

void ScriptedSetupUi::ShowFrame(std::string_view)
{}

void ScriptedSetupUi::CloseFrame()
{
    m_stack.clear();
}

void ScriptedSetupUi::RunDialog(int id, int, SymbolTable& symbols)
{
    // A repeated id on top of the stack is not pushed again.
    if (m_stack.empty() || m_stack.back() != id)
        m_stack.push_back(id);

    ScriptedAnswer answer;
    // An answer for another dialog stays queued rather than being skipped, so a script out of step
    // with the dialogs gets defaults until the dialog it names appears.
    if (!m_answers.empty() && m_answers.front().dialog == id) {
        answer = std::move(m_answers.front());
        m_answers.pop_front();
    }
    else {
        answer = DefaultAnswer(id, symbols);
    }
    if (id == dialog::kDestination) {
        // The dialog hands back every field, changed or not.
        symbols.Set(symbol::kEditOut, symbols.Get(symbol::kEditIn));
        symbols.Set(symbol::kEditOut2, symbols.Get(symbol::kEditIn2));
        symbols.Set(symbol::kEditOut3, symbols.Get(symbol::kEditIn3));
    }
    for (const auto& [name, value] : answer.fields)
        symbols.Set(name, value);
    symbols.Set(symbol::kDialogEvent, DialogEventName(answer.event));
    // Dialog 300 answered BACK is recorded as "300 BACK".
    Record(m_shown, std::to_string(id) + " " + std::string(DialogEventName(answer.event)), "dialog");
}

ScriptedAnswer ScriptedSetupUi::DefaultAnswer(int id, const SymbolTable&)
{
    ScriptedAnswer answer{id, DialogEvent::Continue, {}};
    switch (id) {
    case dialog::kQuit:
        answer.event = DialogEvent::Exit;
        break;
    case dialog::kBadPath:
        // A bad-path dialog marks a refusal only after a default destination was given; a scripted
        // destination answer never sets m_defaultDestinationGiven.
        if (m_defaultDestinationGiven)
            m_defaultDestinationRefused = true;
        break;
    case dialog::kDestination:
        if (m_defaultDestinationRefused) {
            answer.event = DialogEvent::Exit;
            break;
        }
        m_defaultDestinationGiven = true;
        if (m_hasDefaults) {
            answer.fields[symbol::kEditOut] = m_defaults.destination;
            answer.fields[symbol::kEditOut2] = m_defaults.settings;
            answer.fields[symbol::kEditOut3] = m_defaults.projects;
        }
        break;
    default:
        break;
    }
    return answer;
}

void ScriptedSetupUi::PopDialogs(int count)
{
    for (; count > 0 && !m_stack.empty(); --count)
        m_stack.pop_back();
}

void ScriptedSetupUi::BeginProgress(int)
{
    m_progressSteps = 0;
}

void ScriptedSetupUi::StepProgress(int done, std::string_view)
{
    m_progressSteps = done;
}

void ScriptedSetupUi::EndProgress()
{}

void ScriptedSetupUi::ShowErrorBox(std::string_view caption, std::string_view text)
{
    // Errors and warnings are handled alike here, and both end up in Boxes().
    ShowWarningBox(caption, text);
}

void ScriptedSetupUi::ShowWarningBox(std::string_view caption, std::string_view text)
{
    std::string line = std::string(caption) + ": " + std::string(text);
    // When a trace is set, the line reaches it through Record instead, so it is not printed twice.
    if (!m_trace && m_messages) {
        std::fprintf(m_messages, "%s\n", line.c_str());
        std::fflush(m_messages);
    }
    Record(m_boxes, std::move(line), "box");
}

void ScriptedSetupUi::Record(std::vector<std::string>& list, std::string line, const char* kind)
{
    if (m_trace) {
        std::fprintf(m_trace, "%s %s\n", kind, line.c_str());
        std::fflush(m_trace);
    }
    list.push_back(std::move(line));
}
