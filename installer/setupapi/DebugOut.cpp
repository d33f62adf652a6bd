/*
 * Keeps a process-wide output mode and name; DbgOut formats a message and writes it to standard
 * error when the mode is On, or when it is Auto and a debugger is attached.
 */
#include "DebugOut.h"

#include <cstdarg>
#include <cstdio>
#include <fstream>
#include <string>

namespace {

DebugOutput g_mode = DebugOutput::Auto;
std::string g_name = "Tonewright-Install";

bool DebuggerAttached()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("TracerPid:", 0) == 0)
            return std::stol(line.substr(10)) != 0;
    }
    return false;
}

} // namespace

void SetDebugOutput(DebugOutput mode)
{
    g_mode = mode;
}

void SetDebugName(std::string name)
{
    g_name = std::move(name);
}

bool IsDebugOutputOn()
{
    switch (g_mode) {
    case DebugOutput::On:
        return true;
    case DebugOutput::Off:
        return false;
    case DebugOutput::Auto:
        break;
    }
    return DebuggerAttached();
}

void DbgOut(const char* format, ...)
{
    if (!IsDebugOutputOn())
        return;
    char text[1024];
    va_list args;
    va_start(args, format);
    // Text longer than 1023 characters is cut off.
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    std::fprintf(stderr, "%s: %s\n", g_name.c_str(), text);
}
