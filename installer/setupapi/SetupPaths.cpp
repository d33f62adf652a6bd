/*
 * Checks and builds file system paths and finds the user's home, configuration and data
 * directories. XDG_CONFIG_HOME and XDG_DATA_HOME are used when they hold absolute paths; otherwise
 * the paths fall back to .config and .local/share under HomeDirectory.
 */
#include "SetupPaths.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>

namespace {

constexpr std::size_t kMaxComponent = 255;

std::string AbsoluteEnv(const char* name)
{
    const char* value = std::getenv(name);
    // A relative or empty value counts as unset.
    if (value && value[0] == '/')
        return value;
    return {};
}

} // namespace

bool IsValidDirectory(std::string_view path)
{
    // Only absolute paths pass, and each component between slashes may be at most 255 bytes; empty
    // components from doubled slashes are allowed, so "/opt//x" passes and "opt/x" fails.
    if (path.empty() || path.front() != '/' || path.find('\0') != std::string_view::npos)
        return false;
    std::size_t start = 1;
    while (start < path.size()) {
        std::size_t end = path.find('/', start);
        if (end == std::string_view::npos)
            end = path.size();
        if (end - start > kMaxComponent)
            return false;
        start = end + 1;
    }
    return true;
}

bool IsValidFilePath(std::string_view path)
{
    // A trailing slash marks a directory, so "/opt/" is a valid directory but not a valid file
    // path.
    return IsValidDirectory(path) && path.back() != '/';
}

bool IsValidSectionName(std::string_view section)
{
    return !section.empty() && section.find(']') == std::string_view::npos;
}

bool IsPlainFileName(std::string_view name)
{
    return !name.empty() && name.size() <= kMaxComponent && name != "." && name != ".." &&
           name.find('/') == std::string_view::npos && name.find('\0') == std::string_view::npos;
}

std::string MakePath(std::string_view directory, std::string_view name)
{
    // When one side is empty, the other is returned unchanged; otherwise exactly one slash joins
    // them, so ("/a", "b") and ("/a/", "b") both give "/a/b".
    if (name.empty())
        return std::string(directory);
    if (directory.empty())
        return std::string(name);
    std::string result(directory);
    if (result.back() != '/')
        result += '/';
    result += name;
    return result;
}

std::string HomeDirectory()
{
    std::string home = AbsoluteEnv("HOME");
    if (!home.empty())
        return home;
    // Without an absolute HOME, the password entry's directory is used, then "/" when there is
    // none.
    if (const passwd* entry = getpwuid(getuid()); entry && entry->pw_dir)
        return entry->pw_dir;
    return "/";
}

std::string ConfigDirectory()
{
    std::string dir = AbsoluteEnv("XDG_CONFIG_HOME");
    return dir.empty() ? MakePath(HomeDirectory(), ".config") : dir;
}

std::string DataDirectory()
{
    std::string dir = AbsoluteEnv("XDG_DATA_HOME");
    return dir.empty() ? MakePath(HomeDirectory(), ".local/share") : dir;
}
