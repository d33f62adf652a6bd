/*
 * Builds desktop-menu entries: a directory entry naming the group, one launcher file per item, and
 * a menu merge file that places the group's launchers in the applications menu. CreateMenuItem
 * writes a launcher and then calls CreateMenuGroup. CreateMenuGroup rewrites the directory entry
 * and regenerates the merge file by scanning the applications directory for launchers that carry
 * the group's marker line, so the merge file lists the launchers found at that moment. File names
 * come from FileNamePart with a fixed vendor prefix.
 */
#include "ProgramGroups.h"

#include "IniProfile.h"
#include "SetupPaths.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

namespace {

constexpr std::string_view kVendor = "tonewright-";
constexpr std::string_view kGroupKey = "X-Tonewright-Group=";

// Keeps letters, digits, "." and "-" and writes every other byte as "_" plus two lower-case hex
// digits, so "My Apps" becomes "My_20Apps"; the four-byte buffer holds those three characters and
// the terminator.
std::string FileNamePart(std::string_view name)
{
    std::string part;
    for (unsigned char c : name) {
        if (std::isalnum(c) || c == '.' || c == '-') {
            part += static_cast<char>(c);
        }
        else {
            char escaped[4];
            std::snprintf(escaped, sizeof escaped, "_%02x", c);
            part += escaped;
        }
    }
    return part;
}

std::string EscapeXml(std::string_view text)
{
    std::string out;
    for (char c : text) {
        switch (c) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += "&quot;";
            break;
        default:
            out += c;
            break;
        }
    }
    return out;
}

std::string ApplicationsDirectory()
{
    return MakePath(DataDirectory(), "applications");
}

// The launchers of a group, found by the group line they carry.
std::vector<std::string> ItemsOfGroup(std::string_view group)
{
    namespace fs = std::filesystem;
    std::vector<std::string> items;
    // Compared line for line with what CreateMenuItem writes, so both must escape the group the
    // same way.
    const std::string marker = std::string(kGroupKey) + EscapeDesktopValue(group);
    std::error_code ec;
    // A missing applications directory sets ec and yields no items.
    for (const auto& entry : fs::directory_iterator(ApplicationsDirectory(), ec)) {
        const std::string name = entry.path().filename().string();
        if (name.rfind(kVendor, 0) != 0 || entry.path().extension() != ".desktop")
            continue;
        std::ifstream in(entry.path());
        std::string line;
        while (std::getline(in, line)) {
            if (line == marker) {
                items.push_back(name);
                break;
            }
        }
    }
    // Sorting makes the merge file independent of directory order.
    std::sort(items.begin(), items.end());
    return items;
}

bool WriteMergeFile(std::string_view group)
{
    std::ostringstream menu;
    // Menu readers take the merge file without a document type.
    menu << "<Menu>\n"
            "  <Name>Applications</Name>\n"
            "  <Menu>\n"
            "    <Name>"
         << EscapeXml(group)
         << "</Name>\n"
            "    <Directory>"
         << kVendor << FileNamePart(group)
         << ".directory</Directory>\n"
            "    <Include>\n";
    for (const std::string& item : ItemsOfGroup(group))
        menu << "      <Filename>" << EscapeXml(item) << "</Filename>\n";
    menu << "    </Include>\n"
            "  </Menu>\n"
            "</Menu>\n";
    return WriteFileAtomically(MenuMergeFile(group), menu.str());
}

} // namespace

std::string MenuDirectoryFile(std::string_view group)
{
    return MakePath(MakePath(DataDirectory(), "desktop-directories"),
                    std::string(kVendor) + FileNamePart(group) + ".directory");
}

std::string MenuMergeFile(std::string_view group)
{
    return MakePath(MakePath(ConfigDirectory(), "menus/applications-merged"),
                    std::string(kVendor) + FileNamePart(group) + ".menu");
}

// Example: group "My Apps" and title "Read me" give the prefix followed by
// "My_20Apps-Read_20me.desktop".
std::string MenuItemFile(std::string_view group, std::string_view title)
{
    return MakePath(ApplicationsDirectory(),
                    std::string(kVendor) + FileNamePart(group) + "-" + FileNamePart(title) + ".desktop");
}

// Escapes backslash, line end, tab and carriage return, so a value stays on its single key line.
std::string EscapeDesktopValue(std::string_view value)
{
    std::string out;
    for (char c : value) {
        switch (c) {
        case '\\':
            out += "\\\\";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\t':
            out += "\\t";
            break;
        case '\r':
            out += "\\r";
            break;
        default:
            out += c;
            break;
        }
    }
    return out;
}

// Example: 50% "x" becomes "50%% \"x\"". CreateMenuItem then passes the whole Exec line through
// EscapeDesktopValue, which doubles each backslash again.
std::string QuoteExecArgument(std::string_view argument)
{
    // Inside double quotes the characters ", `, $ and \ need a backslash; a
    // literal percent sign is doubled because "%" starts a field code.
    std::string out = "\"";
    for (char c : argument) {
        if (c == '"' || c == '`' || c == '$' || c == '\\')
            out += '\\';
        if (c == '%')
            out += '%';
        out += c;
    }
    out += '"';
    return out;
}

bool CreateMenuGroup(std::string_view group)
{
    std::ostringstream entry;
    entry << "[Desktop Entry]\n"
             "Type=Directory\n"
             "Version=1.0\n"
             "Name="
          << EscapeDesktopValue(group)
          << "\n"
             "Icon=folder\n";
    // Short-circuit: the merge file is written only after the directory entry was written.
    return WriteFileAtomically(MenuDirectoryFile(group), entry.str()) && WriteMergeFile(group);
}

bool CreateMenuItem(std::string_view group, std::string_view title, std::span<const std::string> arguments,
                    std::string_view workingDir, std::string_view icon, Replace replace)
{
    // Without a command there is nothing to launch, so no file is written.
    if (arguments.empty())
        return false;
    const std::string path = MenuItemFile(group, title);
    std::error_code ec;
    // An existing launcher is kept, but the group files are still refreshed so the menu lists it.
    if (replace == Replace::No && std::filesystem::exists(path, ec))
        return CreateMenuGroup(group);

    std::string exec;
    for (const std::string& argument : arguments) {
        if (!exec.empty())
            exec += ' ';
        exec += QuoteExecArgument(argument);
    }
    std::ostringstream entry;
    entry << "[Desktop Entry]\n"
             "Type=Application\n"
             "Version=1.0\n"
             "Name="
          << EscapeDesktopValue(title)
          << "\n"
             "Exec="
          << EscapeDesktopValue(exec) << "\n";
    if (!workingDir.empty())
        entry << "Path=" << EscapeDesktopValue(workingDir) << "\n";
    if (!icon.empty())
        entry << "Icon=" << EscapeDesktopValue(icon) << "\n";
    // The marker line written last is what ItemsOfGroup looks for.
    entry << "Terminal=false\n"
             "Categories=X-Tonewright;\n"
          << kGroupKey << EscapeDesktopValue(group) << "\n";
    // The launcher is written before the group, so the merge file regenerated afterwards includes
    // it.
    return WriteFileAtomically(path, entry.str()) && CreateMenuGroup(group);
}
