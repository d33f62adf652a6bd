/*
 * Formats service errors and reports them to the current setup session's interface, or to stderr
 * when no session exists. StfApiErr and BadArgErr show the error box and then throw SetupUnwind
 * with kUnwindError, so nothing after the call runs. Error only shows a warning box and returns.
 */
#include "SetupErrors.h"

#include "SetupSession.h"
#include "SetupUi.h"

#include <cstdarg>
#include <cstdio>

namespace {
constexpr std::string_view kApiErrorCaption = "Twr-Setup API Error";
}

std::string FormatArguments(std::initializer_list<std::string_view> arguments)
{
    std::string text;
    for (std::string_view argument : arguments) {
        // Separators go only between items: {"a", "b"} gives "a, b", and an empty list gives an
        // empty string.
        if (!text.empty())
            text += ", ";
        text += argument;
    }
    return text;
}

std::string ApiErrorText(std::string_view kind, std::string_view operation, std::string_view arguments)
{
    std::string text = std::string(kind) + ": " + std::string(operation);
    if (!arguments.empty())
        text += " (" + std::string(arguments) + ")";
    return text;
}

void ShowApiError(std::string_view kind, std::string_view operation, std::string_view arguments)
{
    const std::string text = ApiErrorText(kind, operation, arguments);
    if (SetupSession::HasCurrent())
        SetupSession::Current().Ui().ShowErrorBox(kApiErrorCaption, text);
    else
        std::fprintf(stderr, "%s: %s\n", kApiErrorCaption.data(), text.c_str());
}

void StfApiErr(std::string_view kind, std::string_view operation, std::string_view arguments)
{
    ShowApiError(kind, operation, arguments);
    throw SetupUnwind(kUnwindError);
}

void BadArgErr(unsigned argument, std::string_view operation, std::string_view arguments)
{
    // Argument 2 gives the kind "Bad Arg 2".
    StfApiErr("Bad Arg " + std::to_string(argument), operation, arguments);
}

void Error(const char* format, ...)
{
    char text[1024];
    va_list args;
    va_start(args, format);
    // Text longer than 1023 bytes is cut off; vsnprintf still zero-terminates the buffer.
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    if (SetupSession::HasCurrent()) {
        SetupSession& session = SetupSession::Current();
        session.Ui().ShowWarningBox(session.AppName(), text);
    }
    else {
        std::fprintf(stderr, "%s\n", text);
    }
}
