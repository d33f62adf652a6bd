/*
 * Runs the installer's toolkit services on the current SetupSession. Each service first formats
 * its arguments into one text and then checks them in order, handing the position of a bad one to
 * BadArgErr; only then does it do its work, reporting failure through StfApiErr with kFailed.
 * Copying takes two calls. AddSectionFilesToCopyList queues an INF section on the session's copy
 * list and needs ReadInfFile to have set the session's INF first; CopyFilesInCopyList then copies
 * the queue. The dialog services hand the session's symbol table to the UI and read the event back
 * from it.
 */
#include "SetupServices.h"

#include "DebugOut.h"
#include "IniProfile.h"
#include "ProgramGroups.h"
#include "SetupErrors.h"
#include "SetupPaths.h"
#include "SetupSession.h"
#include "SetupUi.h"

#include <cstdio>
#include <filesystem>

namespace {

// CreateIniKeyValue accepts this bare name in place of a full path and maps it into the
// configuration directory.
constexpr std::string_view kWinIni = "WIN.INI";

// A group name must hold 1..kMaxGroupName bytes, so a 25-byte name is rejected.
bool IsValidGroup(std::string_view group)
{
    return !group.empty() && group.size() <= kMaxGroupName;
}

// Builds the error text only: {"xdg-open", "/a/b"} gives "xdg-open /a/b", and an empty span gives
// the empty text.
std::string Join(std::span<const std::string> words)
{
    std::string text;
    for (const std::string& word : words) {
        if (!text.empty())
            text += ' ';
        text += word;
    }
    return text;
}

} // namespace

void CreateDir(const std::string& path, int mode)
{
    // The arguments are formatted before any check so that the error box can show them when a
    // check fails.
    const std::string arguments = FormatArguments({path, std::to_string(mode)});
    if (!IsValidDirectory(path))
        BadArgErr(1, "CreateDir", arguments);
    std::error_code ec;
    // The error code is ignored and success is judged by the result: an existing directory passes,
    // and a file standing at the path fails.
    std::filesystem::create_directories(path, ec);
    if (!std::filesystem::is_directory(path))
        StfApiErr(kFailed, "CreateDir", arguments);
}

void AddSectionFilesToCopyList(const std::string& section, const std::string& source, const std::string& destination)
{
    const std::string arguments = FormatArguments({section, source, destination});
    if (!IsValidSectionName(section))
        BadArgErr(1, "AddSectionFilesToCopyList", arguments);
    if (!IsValidDirectory(source))
        BadArgErr(2, "AddSectionFilesToCopyList", arguments);
    if (!IsValidDirectory(destination))
        BadArgErr(3, "AddSectionFilesToCopyList", arguments);
    SetupSession& session = SetupSession::Current();
    // A session without an INF and an unknown section both give null, and both fail the service.
    const std::vector<InfEntry>* entries = session.Inf() ? session.Inf()->Section(section) : nullptr;
    if (!entries)
        StfApiErr(kFailed, "AddSectionFilesToCopyList", arguments);
    session.Copies().AddSection(*entries, source, destination);
}

void CopyFilesInCopyList()
{
    SetupSession& session = SetupSession::Current();
    std::string failed;
    // The error box shows the text CopyAll leaves in `failed` rather than the arguments.
    if (!session.Copies().CopyAll(session.Ui(), &failed))
        StfApiErr(kFailed, "CopyFilesInCopyList", failed);
}

void CreateIniKeyValue(const std::string& file, const std::string& section, const std::string& key,
                       const std::string& value, int mode)
{
    const std::string arguments = FormatArguments({file, section, key, value, std::to_string(mode)});
    // WIN.INI is let through as a bare name; any other file must be an absolute path that does not
    // end in "/".
    if (file != kWinIni && !IsValidFilePath(file))
        BadArgErr(1, "CreateIniKeyValue", arguments);
    if (!IsValidSectionName(section))
        BadArgErr(2, "CreateIniKeyValue", arguments);
    // With a configuration directory of "/home/u/.config", WIN.INI becomes
    // "/home/u/.config/WIN.INI".
    const std::string path = file == kWinIni ? MakePath(ConfigDirectory(), kWinIni) : file;
    bool ok = true;
    // Without kModeOverwrite the write happens only when ReadProfileString finds nothing, so an
    // existing key keeps its value and ok stays true.
    if ((mode & kModeOverwrite) != 0 || !ReadProfileString(path, section, key))
        ok = WriteProfileString(path, section, key, value);
    if (!ok)
        StfApiErr(kFailed, "CreateIniKeyValue", arguments);
}

void CreateProgmanGroup(const std::string& group, int mode)
{
    const std::string arguments = FormatArguments({group, std::to_string(mode)});
    if (!IsValidGroup(group))
        BadArgErr(1, "CreateProgmanGroup", arguments);
    if (!CreateMenuGroup(group))
        StfApiErr(kFailed, "CreateProgmanGroup", arguments);
}

void ShowProgmanGroup(const std::string& group, int command, int mode)
{
    // The command and the mode only appear in the error text; they do not change what is done.
    const std::string arguments = FormatArguments({group, std::to_string(command), std::to_string(mode)});
    if (!IsValidGroup(group))
        BadArgErr(1, "ShowProgmanGroup", arguments);
    // A menu folder is visible as soon as it exists; showing makes sure it does.
    if (!CreateMenuGroup(group))
        StfApiErr(kFailed, "ShowProgmanGroup", arguments);
}

void CreateProgManItem(const std::string& group, const std::string& title, std::span<const std::string> commandLine,
                       const std::string& other, int mode)
{
    const std::string arguments = FormatArguments({group, title, Join(commandLine), other, std::to_string(mode)});
    if (!IsValidGroup(group))
        BadArgErr(1, "CreateProgManItem", arguments);
    if (commandLine.empty())
        BadArgErr(3, "CreateProgManItem", arguments);
    // A program given by its full path runs in its own directory.
    const std::filesystem::path program(commandLine.front());
    // A program of "/opt/x/twr4" runs in "/opt/x"; a bare name such as "xdg-open" gets an empty
    // working directory.
    const std::string workingDir = program.is_absolute() ? program.parent_path().string() : std::string();
    // Only the kModeOverwrite bit of the mode matters here.
    const Replace replace = (mode & kModeOverwrite) != 0 ? Replace::Yes : Replace::No;
    if (!CreateMenuItem(group, title, commandLine, workingDir, other, replace))
        StfApiErr(kFailed, "CreateProgManItem", arguments);
}

DialogEvent UIStartDlg(std::string_view library, int dialog, std::string_view procedure, int helpDialog,
                       std::string_view helpProcedure)
{
    // A string_view need not end in NUL, so each one is printed with an explicit length through
    // "%.*s".
    DbgOut("UIStartDlg %.*s %d %.*s (help %d %.*s)", static_cast<int>(library.size()), library.data(), dialog,
           static_cast<int>(procedure.size()), procedure.data(), helpDialog, static_cast<int>(helpProcedure.size()),
           helpProcedure.data());
    SetupSession& session = SetupSession::Current();
    // The library and procedure names are only logged. The UI runs the dialog by its number and
    // leaves DLGEVENT in the symbols, which is parsed into the result.
    session.Ui().RunDialog(dialog, helpDialog, session.Symbols());
    return ParseDialogEvent(session.Symbols().Get(symbol::kDialogEvent));
}

void UIPop(int count)
{
    SetupSession::Current().Ui().PopDialogs(count);
}

void ReadInfFile(const std::string& path)
{
    // The detailed reason goes to standard error, while the error box names only the path.
    std::string why;
    auto inf = InfFile::Read(path, &why);
    if (!inf) {
        std::fprintf(stderr, "%s: %s\n", path.c_str(), why.c_str());
        Error("Failed to read %s", path.c_str());
        throw SetupUnwind(kUnwindError);
    }
    // Any INF read earlier is replaced.
    SetupSession::Current().SetInf(std::move(*inf));
}
