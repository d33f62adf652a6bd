/*
 * Keeps one process-wide log file in a function-local static. OpenLogFile replaces it,
 * WriteToLogFile appends to it, and CloseLogFile or program exit closes it.
 */
#include "LogFile.h"

#include <cstdarg>

namespace {

constexpr std::size_t kMaxLine = 258;

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};

std::unique_ptr<std::FILE, FileCloser>& Log()
{
    static std::unique_ptr<std::FILE, FileCloser> log;
    return log;
}

} // namespace

bool OpenLogFile(const std::string& path, LogMode mode)
{
    Log().reset();
    Log().reset(std::fopen(path.c_str(), mode == LogMode::New ? "w" : "a"));
    return Log() != nullptr;
}

void WriteToLogFile(const char* format, ...)
{
    if (!Log())
        return;
    // The byte beyond kMaxLine holds the terminator that vsnprintf always writes; each line is
    // flushed at once.
    char line[kMaxLine + 1];
    va_list args;
    va_start(args, format);
    std::vsnprintf(line, sizeof line, format, args);
    va_end(args);
    std::fputs(line, Log().get());
    std::fputc('\n', Log().get());
    std::fflush(Log().get());
}

void CloseLogFile()
{
    Log().reset();
}
