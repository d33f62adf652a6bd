#pragma once

// Scratch directories, scoped environment variables and file helpers for the
// installer tests, and the way to run the twrsetup program beside the runner.

#include "core/ScratchDirectory.h"

#include <QProcess>
#include <QProcessEnvironment>
#include <QStringList>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <system_error>

namespace insttest {

namespace fs = std::filesystem;

using coretest::ScratchDirectory;

// Scoped environment variables and whole-file reads are the core tests' own.
using coretest::EnvironmentOverride;
using coretest::ReadFileBytes;

inline void WriteFileBytes(const fs::path& path, const std::string& bytes)
{
    fs::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

// The programs land at the top of the build directory, beside this runner.
inline fs::path BuildProgram(const char* name)
{
    std::error_code ec;
    return fs::read_symlink("/proc/self/exe", ec).parent_path() / name;
}

// The source tree: from TWR_TEST_DATA (<source>/tests/data) when it is set,
// else from the CMake cache of the build directory the runner lives in.
inline fs::path SourceDirectory()
{
    if (const char* data = std::getenv("TWR_TEST_DATA"); data && *data)
        return fs::path(data).parent_path().parent_path();
    std::ifstream cache(BuildProgram("CMakeCache.txt"));
    const std::string key = "CMAKE_HOME_DIRECTORY:INTERNAL=";
    std::string line;
    while (std::getline(cache, line)) {
        if (line.rfind(key, 0) == 0)
            return line.substr(key.size());
    }
    return {};
}

struct ProgramRun {
    int exitCode = -1;
    bool finished = false;
    std::string out;
    std::string err;
};

// Runs a program with extra environment variables and waits for it.
inline ProgramRun RunProgram(const fs::path& program, const QStringList& args, const QProcessEnvironment& env,
                             int timeoutMs = 60000)
{
    QProcess process;
    process.setProcessEnvironment(env);
    process.start(QString::fromStdString(program.string()), args);
    ProgramRun run;
    if (!process.waitForStarted(10000))
        return run;
    run.finished = process.waitForFinished(timeoutMs);
    if (!run.finished) {
        process.kill();
        process.waitForFinished();
    }
    run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.out = process.readAllStandardOutput().toStdString();
    run.err = process.readAllStandardError().toStdString();
    return run;
}

} // namespace insttest
