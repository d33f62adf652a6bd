/*
 * Reads and edits INI files as lists of lines, so lines it does not touch are written back as they
 * were. ReadWholeFile and SplitLines turn a file into an IniText, FindSection and FindKey locate
 * the first matching section and key, SetKey edits the lines, and JoinLines with
 * WriteFileAtomically store the result.
 */
#include "IniProfile.h"

#include "TextMatch.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

namespace {

struct IniText {
    std::vector<std::string> lines; // without line ends
    std::string newline = "\n";
    bool endsWithNewline = true;
};

bool HasLineBreak(std::string_view text)
{
    return text.find_first_of("\r\n") != std::string_view::npos;
}

// Reads a file; a missing file reads as empty, an unreadable one fails.
std::optional<std::string> ReadWholeFile(const std::string& path)
{
    // When opening fails, a file that provably does not exist reads as empty text so writers
    // create it; an unreadable file or a failed existence check gives nothing.
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        std::error_code ec;
        if (!std::filesystem::exists(path, ec) && !ec)
            return std::string();
        return std::nullopt;
    }
    std::ostringstream text;
    text << in.rdbuf();
    if (in.bad())
        return std::nullopt;
    return text.str();
}

IniText SplitLines(const std::string& content)
{
    IniText ini;
    // A single CRLF anywhere makes CRLF the line end that JoinLines puts after every line.
    if (content.find("\r\n") != std::string::npos)
        ini.newline = "\r\n";
    std::size_t start = 0;
    // Example: "a=1\r\nb=2" gives the lines "a=1" and "b=2", newline "\r\n" and endsWithNewline
    // false; empty content gives no lines.
    while (start < content.size()) {
        auto end = content.find('\n', start);
        if (end == std::string::npos) {
            ini.lines.push_back(content.substr(start));
            ini.endsWithNewline = false;
            break;
        }
        std::string line = content.substr(start, end - start);
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        ini.lines.push_back(std::move(line));
        start = end + 1;
    }
    return ini;
}

std::string JoinLines(const IniText& ini)
{
    std::string text;
    for (std::size_t i = 0; i < ini.lines.size(); ++i) {
        text += ini.lines[i];
        // Every line but the last gets a line end; the last gets one only when the file had it, so
        // the example above joins back to "a=1\r\nb=2".
        if (i + 1 < ini.lines.size() || ini.endsWithNewline)
            text += ini.newline;
    }
    return text;
}

// The section name of a "[name]" line, or nothing.
std::optional<std::string_view> SectionOf(std::string_view line)
{
    line = Trim(line);
    // Needs "[" first after trimming and a "]" somewhere; text after the "]" is ignored and "[]"
    // gives an empty name.
    if (line.size() < 2 || line.front() != '[')
        return std::nullopt;
    const auto close = line.find(']');
    if (close == std::string_view::npos)
        return std::nullopt;
    return Trim(line.substr(1, close - 1));
}

// The key of a "key=value" line, or nothing for comments and other lines.
std::optional<std::string_view> KeyOf(std::string_view line)
{
    const std::string_view trimmed = Trim(line);
    if (trimmed.empty() || trimmed.front() == ';')
        return std::nullopt;
    const auto equals = line.find('=');
    if (equals == std::string_view::npos)
        return std::nullopt;
    return Trim(line.substr(0, equals));
}

struct SectionRange {
    std::size_t header;    // index of the "[name]" line
    std::size_t end;       // one past the last line of the section
    std::size_t lastEntry; // index of its last non-blank line
};

std::optional<SectionRange> FindSection(const IniText& ini, std::string_view section)
{
    for (std::size_t i = 0; i < ini.lines.size(); ++i) {
        const auto name = SectionOf(ini.lines[i]);
        if (!name || !EqualNoCase(*name, section))
            continue;
        // lastEntry starts at the header and skips blank lines. For the lines "[P]", "a=1", "",
        // "[Q]" the range is header 0, end 3, lastEntry 1, so a new key lands before the blank
        // separator. Only the first section with the name is used.
        SectionRange range{i, i + 1, i};
        while (range.end < ini.lines.size() && !SectionOf(ini.lines[range.end])) {
            if (!Trim(ini.lines[range.end]).empty())
                range.lastEntry = range.end;
            ++range.end;
        }
        return range;
    }
    return std::nullopt;
}

std::optional<std::size_t> FindKey(const IniText& ini, const SectionRange& range, std::string_view key)
{
    for (std::size_t i = range.header + 1; i < range.end; ++i) {
        const auto name = KeyOf(ini.lines[i]);
        if (name && EqualNoCase(*name, key))
            return i;
    }
    return std::nullopt;
}

// Sets key=value in the parsed text; returns whether anything changed.
bool SetKey(IniText& ini, std::string_view section, std::string_view key, std::string_view value, bool replaceExisting)
{
    const std::string line = std::string(key) + "=" + std::string(value);
    const auto range = FindSection(ini, section);
    if (!range) {
        if (!ini.lines.empty() && !Trim(ini.lines.back()).empty())
            ini.lines.emplace_back();
        ini.lines.push_back("[" + std::string(section) + "]");
        ini.lines.push_back(line);
        ini.endsWithNewline = true;
        return true;
    }
    if (const auto index = FindKey(ini, *range, key)) {
        // With replaceExisting false, as when merging, an existing key is kept; an identical line
        // counts as no change, which spares a rewrite.
        if (!replaceExisting || ini.lines[*index] == line)
            return false;
        ini.lines[*index] = line;
        return true;
    }
    ini.lines.insert(ini.lines.begin() + static_cast<std::ptrdiff_t>(range->lastEntry + 1), line);
    // If the inserted line is now the last line, it gets a line end; in the example above "b=2" is
    // inserted at index 2 instead.
    if (range->lastEntry + 1 == ini.lines.size() - 1)
        ini.endsWithNewline = true;
    return true;
}

} // namespace

std::optional<std::string> ReadProfileString(const std::string& path, std::string_view section, std::string_view key)
{
    const auto content = ReadWholeFile(path);
    if (!content)
        return std::nullopt;
    const IniText ini = SplitLines(*content);
    const auto range = FindSection(ini, section);
    if (!range)
        return std::nullopt;
    const auto index = FindKey(ini, *range, key);
    if (!index)
        return std::nullopt;
    const std::string& line = ini.lines[*index];
    // The value is everything after the first "=", trimmed, so it may itself contain "=".
    return std::string(Trim(std::string_view(line).substr(line.find('=') + 1)));
}

bool WriteProfileString(const std::string& path, std::string_view section, std::string_view key, std::string_view value)
{
    // Each refused input would write a line that reads back as something else: a header, a
    // comment, a different key or a split line.
    if (Trim(section).empty() || section.find(']') != std::string_view::npos || HasLineBreak(section) ||
        Trim(key).empty() || key.find('=') != std::string_view::npos || HasLineBreak(key) || HasLineBreak(value) ||
        Trim(key).front() == ';' || Trim(key).front() == '[')
        return false;
    const auto content = ReadWholeFile(path);
    if (!content)
        return false;
    IniText ini = SplitLines(*content);
    // Unchanged content counts as success without writing the file.
    if (!SetKey(ini, Trim(section), Trim(key), value, true))
        return true;
    return WriteFileAtomically(path, JoinLines(ini));
}

bool MergeProfileFile(const std::string& source, const std::string& destination)
{
    const auto sourceText = ReadWholeFile(source);
    const auto destinationText = ReadWholeFile(destination);
    if (!sourceText || !destinationText)
        return false;
    const IniText from = SplitLines(*sourceText);
    IniText to = SplitLines(*destinationText);
    bool changed = false;
    std::string_view section;
    bool inSection = false;
    // Keys before the first header or under "[]" are skipped; the section view stays valid because
    // it points into the unchanged source lines.
    for (const std::string& line : from.lines) {
        if (const auto name = SectionOf(line)) {
            section = *name;
            inSection = !section.empty();
            continue;
        }
        const auto key = KeyOf(line);
        if (!inSection || !key || key->empty())
            continue;
        const std::string value(Trim(std::string_view(line).substr(line.find('=') + 1)));
        changed |= SetKey(to, section, *key, value, false);
    }
    // An empty destination, whether missing or existing, receives the source text verbatim with
    // its comments and layout; a non-empty one is rewritten only when a key was added.
    if (!changed && !destinationText->empty())
        return true;
    return WriteFileAtomically(destination, destinationText->empty() ? *sourceText : JoinLines(to));
}

bool WriteFileAtomically(const std::string& linkOrPath, std::string_view content)
{
    namespace fs = std::filesystem;
    // A settings file kept elsewhere behind a symbolic link stays there: the
    // file it points to is replaced, not the link.
    std::error_code ec;
    std::string path = linkOrPath;
    // canonical resolves the whole chain of links; if that fails, the given path is used.
    if (fs::is_symlink(linkOrPath, ec)) {
        const fs::path resolved = fs::canonical(linkOrPath, ec);
        if (!ec)
            path = resolved.string();
    }
    const fs::path target(path);
    if (target.has_parent_path())
        fs::create_directories(target.parent_path(), ec);
    mode_t mode = 0644;
    struct stat existing {};
    if (::stat(path.c_str(), &existing) == 0)
        mode = existing.st_mode & 07777;

    // The temporary file sits beside the target so the final rename stays within one file system
    // and replaces the target in one step.
    std::string temp = path + ".XXXXXX";
    const int fd = ::mkstemp(temp.data());
    if (fd < 0)
        return false;
    // mkstemp creates the file with mode 0600, so the kept or default mode is applied explicitly.
    bool ok = ::fchmod(fd, mode) == 0;
    std::size_t written = 0;
    // Loops over short writes and retries after EINTR; a write of zero bytes counts as failure so
    // the loop cannot spin forever.
    while (ok && written < content.size()) {
        const ssize_t n = ::write(fd, content.data() + written, content.size() - written);
        if (n < 0 && errno == EINTR)
            continue;
        ok = n > 0;
        if (ok)
            written += static_cast<std::size_t>(n);
    }
    // fsync puts the new bytes on disk before the rename replaces the old file. The descriptor is
    // closed even after a failure, and any failure removes the temporary file and leaves the
    // target as it was.
    ok = ok && ::fsync(fd) == 0;
    ok = (::close(fd) == 0) && ok;
    ok = ok && ::rename(temp.c_str(), path.c_str()) == 0;
    if (!ok)
        ::unlink(temp.c_str());
    return ok;
}
