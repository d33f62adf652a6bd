#include "core/ShowMessage.h"

#include <cstdarg>
#include <cstdio>
#include <iostream>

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

} // namespace

void ShowMessage(std::string_view text)
{
    CurrentSink()(text);
}

void ShowMessageF(const char* format, ...)
{
    char buffer[1024];
    va_list args;
    va_start(args, format);
    std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    ShowMessage(buffer);
}

MessageSink SetMessageSink(MessageSink sink)
{
    MessageSink previous = std::move(CurrentSink());
    CurrentSink() = sink ? std::move(sink) : MessageSink(WriteToStandardError);
    return previous;
}

MessageCollector::MessageCollector() : MessageCollector(Forward::No) {}

MessageCollector::MessageCollector(Forward forward)
{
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
