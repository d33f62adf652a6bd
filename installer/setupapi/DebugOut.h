#pragma once

#include <string>

// Diagnostics for whoever debugs the installer. DbgOut writes
// "<application name>: <text>" and a line end to standard error, but only
// when debug output is on: when a debugger is attached to the process, or
// after SetDebugOutput(DebugOutput::On).

enum class DebugOutput { Auto, On, Off };

void SetDebugOutput(DebugOutput mode);
void SetDebugName(std::string name);
bool IsDebugOutputOn();

void DbgOut(const char* format, ...) __attribute__((format(printf, 1, 2)));
