#pragma once

#include <exception>
#include <initializer_list>
#include <string>
#include <string_view>

// How a setup run stops early. The main flow catches SetupUnwind and shows
// the closing dialog that fits the code.
inline constexpr int kUnwindError = 1024;    // a service failed
inline constexpr int kUnwindUserQuit = 1025; // the user chose to quit

class SetupUnwind : public std::exception {
public:
    explicit SetupUnwind(int code) : m_code(code) {}
    int Code() const { return m_code; }
    const char* what() const noexcept override { return "setup unwinds"; }

private:
    int m_code;
};

// The kinds of service failure shown in the error box.
inline constexpr std::string_view kFailed = "Failed";
inline constexpr std::string_view kAlreadyInitialized = "Already Initialized";
inline constexpr std::string_view kNotYetImplemented = "NYI";

// "a, b, c": the arguments of an operation as the error box shows them.
std::string FormatArguments(std::initializer_list<std::string_view> arguments);

// The text of the error box: "<kind>: <operation> (<arguments>)", or
// "<kind>: <operation>" when there are no arguments.
std::string ApiErrorText(std::string_view kind, std::string_view operation, std::string_view arguments);

// Shows the error box captioned "Twr-Setup API Error" with ApiErrorText.
void ShowApiError(std::string_view kind, std::string_view operation, std::string_view arguments);

// Shows the error box, then unwinds with kUnwindError.
[[noreturn]] void StfApiErr(std::string_view kind, std::string_view operation, std::string_view arguments);

// StfApiErr of kind "Bad Arg <argument>".
[[noreturn]] void BadArgErr(unsigned argument, std::string_view operation, std::string_view arguments);

// Beeps and shows the formatted text in a warning box captioned with the
// session's application name.
void Error(const char* format, ...) __attribute__((format(printf, 1, 2)));
