/*
 * Keeps the profile document as a vector of raw lines, each string holding its own line ending, so
 * Text joins them back into the exact file. Lookups scan the lines in order and track whether the
 * latest header names the wanted section. FindKeyLine is the one search shared by Find and
 * SetString, and GetInt and GetString use it through Find. Load reads the whole file through a
 * descriptor, after type and size checks, before splitting it into lines, and Save writes the
 * joined text through AtomicFile. The one-call profile functions build a fresh IniFile for every
 * call.
 */
#include "core/IniFile.h"

#include "core/AtomicFile.h"
#include "core/Text.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <string_view>
#include <system_error>

namespace twr {

namespace {

// '\r' counts as a blank, so a stray carriage return inside a line is trimmed. '\n' does not,
// because only a line ending can hold one.
constexpr std::string_view kBlanks = " \t\v\f\r";
// The byte-order mark is skipped only at the start of the first line, in FindKeyLine and AddKey.
constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";

std::string_view TrimBlanks(std::string_view text)
{
    const auto first = text.find_first_not_of(kBlanks);
    if (first == std::string_view::npos)
        return {};
    const auto last = text.find_last_not_of(kBlanks);
    // last exists whenever first does, so the result is never empty here: "  a b " gives "a b".
    return text.substr(first, last - first + 1);
}

// The line without its line ending.
std::string_view Content(const std::string& line)
{
    std::string_view content(line);
    // '\n' is removed before '\r', so "x\r\n" and "x\n" both give "x", and so does a last line
    // "x\r".
    if (content.ends_with('\n'))
        content.remove_suffix(1);
    if (content.ends_with('\r'))
        content.remove_suffix(1);
    return content;
}

// The section named by a header line, or nullopt when the line is no header.
std::optional<std::string_view> SectionName(std::string_view content)
{
    // Trimming first lets an indented header count, and "[ Name ] rest" gives "Name".
    std::string_view text = TrimBlanks(content);
    if (!text.starts_with('['))
        return std::nullopt;
    text.remove_prefix(1);
    // Windows accepts a header without its closing bracket; so do we.
    if (const auto close = text.find(']'); close != std::string_view::npos)
        text = text.substr(0, close);
    return TrimBlanks(text);
}

struct KeyValue {
    std::string_view key;
    std::size_t valueStart; // within the content
};

std::optional<KeyValue> ParseKeyLine(std::string_view content)
{
    const std::string_view text = TrimBlanks(content);
    // Comments and headers are refused on the trimmed text, but '=' is searched for in the
    // untrimmed content, so valueStart is measured from the start of the content.
    if (text.empty() || text.starts_with(';') || text.starts_with('['))
        return std::nullopt;
    const auto equals = content.find('=');
    if (equals == std::string_view::npos)
        return std::nullopt;
    // A line starting with '=', such as "=x", has an empty key and never matches.
    const std::string_view key = TrimBlanks(content.substr(0, equals));
    if (key.empty())
        return std::nullopt;
    std::size_t valueStart = equals + 1;
    // Only spaces and tabs after '=' are skipped. For "Key =  5", equals is 4 and valueStart moves
    // from 5 to 7, the '5'.
    while (valueStart < content.size() && (content[valueStart] == ' ' || content[valueStart] == '\t'))
        ++valueStart;
    return KeyValue{key, valueStart};
}

bool IsStorableName(std::string_view name)
{
    // A stored name must be found again on read: it has no outer blanks (trimming would change
    // it), no '=' or ']' that would cut it short, no line break or NUL, and no leading ';' or '['
    // that would turn the line into a comment or a header. The length 5 keeps the NUL byte in the
    // set.
    return !name.empty() && name == TrimBlanks(name) &&
           name.find_first_of(std::string_view("\n\r\0=]", 5)) == std::string_view::npos && !name.starts_with(';') &&
           !name.starts_with('[');
}

bool IsStorableValue(std::string_view value)
{
    // Values may hold '=', ']' or outer blanks. Only line breaks and NUL are refused, though outer
    // blanks are trimmed away when the value is read back.
    return value.find_first_of(std::string_view("\n\r\0", 3)) == std::string_view::npos;
}

std::string ErrnoText(std::string_view what, const std::filesystem::path& path, int error)
{
    // Produces messages of the form "Cannot open <path>: <errno text>", using the generic
    // category's text for the errno value.
    return std::string(what) + " " + path.string() + ": " + std::generic_category().message(error);
}

// The file a save replaces: a symbolic link is followed, so that a settings
// file kept elsewhere (dotfile repositories) stays linked.
std::filesystem::path SaveTarget(const std::filesystem::path& path)
{
    std::error_code error;
    // Only a link is resolved. If resolving reports an error, the path itself is replaced.
    if (std::filesystem::is_symlink(path, error)) {
        auto target = std::filesystem::weakly_canonical(path, error);
        if (!error)
            return target;
    }
    return path;
}

} // namespace

std::uint16_t ParseProfileInt(std::string_view value)
{
    std::string_view text = TrimBlanks(value);
    bool negative = false;
    // Only one sign is taken: "--5" stops at the second '-' and reads 0.
    if (!text.empty() && (text.front() == '-' || text.front() == '+')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    std::int64_t number = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            break;
        // Capping at 1,000,000 on each digit keeps a long digit string from overflowing, and the
        // cap is still above the clamp below.
        number = std::min<std::int64_t>(number * 10 + (c - '0'), 1'000'000);
    }
    if (negative)
        number = -number;
    // "-1" stays -1, and -1 & 0xFFFF is 65535. "70000" clamps to 65535, and "-40000" clamps to
    // -32768, which is 32768 as 16 bits.
    number = std::clamp<std::int64_t>(number, -32768, 65535);
    return static_cast<std::uint16_t>(number & 0xFFFF);
}

IniFile::IniFile(std::string_view text)
{
    std::size_t start = 0;
    while (start < text.size()) {
        const auto newline = text.find('\n', start);
        // Each line keeps its '\n', a last line without one is kept as it is, and empty text gives
        // no lines.
        const auto end = newline == std::string_view::npos ? text.size() : newline + 1;
        m_lines.emplace_back(text.substr(start, end - start));
        start = end;
    }
}

IniFile::LoadResult IniFile::Load(const std::filesystem::path& path)
{
    *this = IniFile();
    // O_NONBLOCK: a named pipe in place of the file must not hang the start-up;
    // it is refused below like any other file that is not a regular file.
    const int descriptor = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    // ENOTDIR, where part of the path is a regular file, also counts as Missing. Both results
    // leave the document empty from the reset above.
    if (descriptor < 0) {
        if (errno == ENOENT || errno == ENOTDIR)
            return LoadResult::Missing;
        m_error = ErrnoText("Cannot open", path, errno);
        return LoadResult::Unreadable;
    }
    struct stat status {};
    std::string text;
    // Each check runs only when the one before it passed. When ok is false the read loop is
    // skipped, but the descriptor is still closed below.
    bool ok = ::fstat(descriptor, &status) == 0;
    if (!ok)
        m_error = ErrnoText("Cannot examine", path, errno);
    else if (!S_ISREG(status.st_mode)) {
        ok = false;
        m_error = path.string() + " is not a regular file";
    }
    else if (static_cast<std::uintmax_t>(status.st_size) > kMaxFileSize) {
        ok = false;
        m_error = path.string() + " is too large for a settings file";
    }
    // The size limit is checked again while reading, because the bytes read can exceed st_size
    // when the file grows after fstat.
    char buffer[16384];
    while (ok) {
        const ssize_t got = ::read(descriptor, buffer, sizeof buffer);
        // A read interrupted by a signal is retried.
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0) {
            ok = false;
            m_error = ErrnoText("Cannot read", path, errno);
        }
        else if (got == 0)
            break;
        else if (text.size() + static_cast<std::size_t>(got) > kMaxFileSize) {
            ok = false;
            m_error = path.string() + " is too large for a settings file";
        }
        else
            text.append(buffer, static_cast<std::size_t>(got));
    }
    ::close(descriptor);
    // On failure the document stays as reset at the start, and Error explains why.
    if (!ok)
        return LoadResult::Unreadable;
    *this = IniFile(text);
    return LoadResult::Loaded;
}

bool IniFile::Save(const std::filesystem::path& path)
{
    m_error.clear();
    // The directories are created, and the file written, for the link's target rather than for the
    // link itself.
    const std::filesystem::path target = SaveTarget(path);
    std::filesystem::path directory = target.parent_path();
    // A bare file name has no parent path, so "." makes the current directory the one that is
    // created and named in messages.
    if (directory.empty())
        directory = ".";
    std::error_code dirError;
    std::filesystem::create_directories(directory, dirError);
    if (dirError) {
        m_error = "Cannot create " + directory.string() + ": " + dirError.message();
        return false;
    }

    AtomicFile file(target.string());
    const std::string text = Text();
    file.Write(std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
    if (!file.Commit()) {
        // The failed stage decides which path the message names: the directory for Create, the
        // target for Replace, and the temporary file for every other stage.
        switch (file.FailedAt()) {
        case AtomicFile::Stage::Create:
            m_error = ErrnoText("Cannot create a file in", directory, file.Error());
            break;
        case AtomicFile::Stage::Replace:
            m_error = ErrnoText("Cannot replace", target, file.Error());
            break;
        default:
            m_error = ErrnoText("Cannot write", file.TemporaryPath(), file.Error());
            break;
        }
        return false;
    }
    // m_modified is cleared only after a successful commit, so after a failed save the document
    // still counts as changed.
    m_modified = false;
    return true;
}

std::optional<IniFile::KeyLine> IniFile::FindKeyLine(std::string_view section, std::string_view key) const
{
    bool inSection = false;
    for (std::size_t i = 0; i < m_lines.size(); ++i) {
        std::string_view content = Content(m_lines[i]);
        std::size_t offset = 0;
        // Only the first line can carry the mark. offset adds its three bytes back, so valueStart
        // counts from the start of the stored line, which is what SetString slices by.
        if (i == 0 && content.starts_with(kUtf8Bom)) {
            content.remove_prefix(kUtf8Bom.size());
            offset = kUtf8Bom.size();
        }
        // Every header, matching or not, sets inSection anew, so a second section with the same
        // name is searched again later in file order.
        if (const auto name = SectionName(content)) {
            inSection = EqualsIgnoringCase(*name, section);
            continue;
        }
        if (!inSection)
            continue;
        // The search returns at the first matching key, so that key wins.
        if (const auto keyValue = ParseKeyLine(content); keyValue && EqualsIgnoringCase(keyValue->key, key))
            return KeyLine{i, offset + keyValue->valueStart};
    }
    return std::nullopt;
}

std::optional<std::string> IniFile::Find(std::string_view section, std::string_view key) const
{
    const auto line = FindKeyLine(section, key);
    if (!line)
        return std::nullopt;
    const std::string_view content = Content(m_lines[line->index]);
    // min keeps substr within the content. Blanks on both sides of the value are trimmed away.
    return std::string(TrimBlanks(content.substr(std::min(line->valueStart, content.size()))));
}

std::uint16_t IniFile::GetInt(std::string_view section, std::string_view key, std::int32_t defaultValue) const
{
    const auto value = Find(section, key);
    // An empty value counts as absent, so "Key=" returns defaultValue. A default of -1, for
    // example, returns 65535.
    if (!value || value->empty())
        return static_cast<std::uint16_t>(defaultValue & 0xFFFF);
    return ParseProfileInt(*value);
}

std::string IniFile::GetString(std::string_view section, std::string_view key, std::string_view defaultValue) const
{
    const auto value = Find(section, key);
    std::string text = value ? *value : std::string(defaultValue);
    // The text is cut at its first NUL and then to 259 bytes, and defaultValue goes through the
    // same cuts.
    if (const auto nul = text.find('\0'); nul != std::string::npos)
        text.resize(nul);
    if (text.size() > kTextBufferSize - 1)
        text.resize(kTextBufferSize - 1);
    return text;
}

bool IniFile::SetString(std::string_view section, std::string_view key, std::string_view value)
{
    if (!IsStorableName(section) || !IsStorableName(key) || !IsStorableValue(value))
        return false;
    // An existing line keeps everything before its value, so "KEY = old" becomes "KEY = new" with
    // its own spelling and spacing.
    if (const auto line = FindKeyLine(section, key)) {
        std::string& text = m_lines[line->index];
        const std::string_view content = Content(text);
        // ending is whatever follows the content: "\r\n", "\n", or nothing on an unterminated last
        // line.
        const std::string ending(std::string_view(text).substr(content.size()));
        std::string changed = text.substr(0, line->valueStart);
        changed.append(value);
        changed.append(ending);
        // Setting a key to the value it already has leaves m_modified as it was, so
        // WriteProfileString skips the save.
        if (changed != text) {
            text = std::move(changed);
            m_modified = true;
        }
        return true;
    }
    // A newly added key always marks the document as modified.
    AddKey(section, key, value);
    m_modified = true;
    return true;
}

void IniFile::AddKey(std::string_view section, std::string_view key, std::string_view value)
{
    const std::string ending(LineEnding());
    std::string keyLine = std::string(key) + "=" + std::string(value) + ending;

    // Behind the last non-blank line of the first section with that name.
    std::optional<std::size_t> insertAt;
    bool inSection = false;
    // The scan stops at the first header after the first matching section, so a later section with
    // the same name never gets new keys. insertAt ends up behind that section's last non-blank
    // line (comments included), or right behind its header when the section has no such line.
    for (std::size_t i = 0; i < m_lines.size(); ++i) {
        std::string_view content = Content(m_lines[i]);
        // Skipping the mark lets a header on the first line still be recognized.
        if (i == 0 && content.starts_with(kUtf8Bom))
            content.remove_prefix(kUtf8Bom.size());
        if (const auto name = SectionName(content)) {
            if (inSection)
                break;
            inSection = EqualsIgnoringCase(*name, section);
            if (inSection)
                insertAt = i + 1;
            continue;
        }
        if (inSection && !TrimBlanks(content).empty())
            insertAt = i + 1;
    }
    if (insertAt) {
        // The line before the insert point may be the file's unterminated last line, and it gets
        // an ending so the new key does not join it.
        std::string& previous = m_lines[*insertAt - 1];
        if (!previous.ends_with('\n'))
            previous.append(ending);
        m_lines.insert(m_lines.begin() + static_cast<std::ptrdiff_t>(*insertAt), std::move(keyLine));
        return;
    }

    TerminateLastLine();
    // A blank line separates the new section from non-blank text above it. None is added to an
    // empty document or after a blank line.
    if (!m_lines.empty() && !TrimBlanks(Content(m_lines.back())).empty())
        m_lines.push_back(ending);
    m_lines.push_back("[" + std::string(section) + "]" + ending);
    m_lines.push_back(std::move(keyLine));
}

std::string_view IniFile::LineEnding() const
{
    // Follow the file: the first line ending it has, else a plain newline.
    for (const std::string& line : m_lines) {
        // "\r\n" is checked before '\n' because a line ending in "\r\n" also ends in '\n'.
        if (line.ends_with("\r\n"))
            return "\r\n";
        if (line.ends_with('\n'))
            return "\n";
    }
    // An empty document, or one whose only line has no ending, gets a plain newline.
    return "\n";
}

void IniFile::TerminateLastLine()
{
    // Called before a new section is appended, so that its header starts on a line of its own.
    if (!m_lines.empty() && !m_lines.back().ends_with('\n'))
        m_lines.back().append(LineEnding());
}

std::string IniFile::Text() const
{
    std::string text;
    for (const std::string& line : m_lines)
        text += line;
    return text;
}

std::uint16_t ReadProfileInt(const std::filesystem::path& file, std::string_view section, std::string_view key,
                             std::int32_t defaultValue)
{
    IniFile ini;
    (void)ini.Load(file);
    return ini.GetInt(section, key, defaultValue);
}

std::string ReadProfileString(const std::filesystem::path& file, std::string_view section, std::string_view key,
                              std::string_view defaultValue)
{
    IniFile ini;
    (void)ini.Load(file);
    // As with ReadProfileInt, an unusable file yields defaultValue, cut like any other value.
    return ini.GetString(section, key, defaultValue);
}

bool WriteProfileString(const std::filesystem::path& file, std::string_view section, std::string_view key,
                        std::string_view value, std::string* error)
{
    IniFile ini;
    auto fail = [&](std::string text) {
        if (error)
            *error = std::move(text);
        return false;
    };
    // A missing file is no obstacle, because the key goes into a new file. Only Unreadable stops
    // the write.
    if (ini.Load(file) == IniFile::LoadResult::Unreadable)
        return fail(ini.Error());
    if (!ini.SetString(section, key, value))
        return fail("Cannot store " + std::string(key) + " in a settings file");
    // When nothing changed, Save is not called and the file on disk is left untouched.
    if (!ini.IsModified())
        return true;
    if (!ini.Save(file))
        return fail(ini.Error());
    return true;
}

} // namespace twr
