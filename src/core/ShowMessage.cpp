/*
 * Each text goes either into a per-thread held list or to one process-wide sink, which is standard
 * error by default. HeldMessages swaps the thread's list pointer in and restores the outer one.
 * MessageCollector swaps the sink in the same way and may pass texts on to the sink it replaced.
 * Each collector restores the sink it saw, so collectors must end in the reverse order of their
 * creation.
 */
#include "core/ShowMessage.h"

#include <cstdarg>
#include <cstdio>
#include <iostream>
#include <string>
#include <utility>

namespace twr {

namespace {

void WriteToStandardError(std::string_view text)
{
    std::cerr << text << '\n';
}

MessageSink& CurrentSink()
{
    static MessageSink sink = WriteToStandardError;
    return sink;
}

// Null sends this thread's messages to the sink.
thread_local std::vector<std::string>* t_held = nullptr;

} // namespace

void ShowMessage(std::string_view text)
{
    // Held texts skip the sink, and any MessageCollector with it.
    if (t_held) {
        t_held->emplace_back(text);
        return;
    }
    CurrentSink()(text);
}

void ShowMessageF(const char* format, ...)
{
    // Sized for the text, so long file names are never cut off.
    va_list args;
    va_start(args, format);
    va_list measure;
    va_copy(measure, args);
    // A null buffer only measures; the copy is needed because a va_list can be used only once.
    const int length = std::vsnprintf(nullptr, 0, format, measure);
    va_end(measure);
    // A negative length, from an encoding error, gives an empty text. The write below uses size()
    // + 1 for the terminator that std::string keeps past its end.
    std::string text(length > 0 ? static_cast<std::size_t>(length) : 0, '\0');
    if (length > 0)
        std::vsnprintf(text.data(), text.size() + 1, format, args);
    va_end(args);
    ShowMessage(text);
}

MessageSink SetMessageSink(MessageSink sink)
{
    MessageSink previous = std::move(CurrentSink());
    // An empty sink is never stored, so CurrentSink() can always be called.
    CurrentSink() = sink ? std::move(sink) : MessageSink(WriteToStandardError);
    return previous;
}

HeldMessages::HeldMessages(std::vector<std::string>& into) : m_previous(std::exchange(t_held, &into))
{}

HeldMessages::~HeldMessages()
{
    t_held = m_previous;
}

MessageCollector::MessageCollector() : MessageCollector(Forward::No)
{}

MessageCollector::MessageCollector(Forward forward)
{
    // The lambda reads m_previous only when a text arrives, after this assignment has finished.
    m_previous = SetMessageSink([this, forward](std::string_view text) {
        m_texts.emplace_back(text);
        if (forward == Forward::Yes && m_previous)
            m_previous(text);
    });
}

MessageCollector::~MessageCollector()
{
    SetMessageSink(std::move(m_previous));
}

} // namespace twr
