#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace twr {

// The private-profile service: an INI file held as its exact lines, read and
// changed with the semantics of the Windows profile functions that the
// program's settings rely on.
//
//  - Sections ("[Name]") and keys ("Key=Value") are matched without regard to
//    ASCII case. Blanks around section names, keys and values are ignored.
//  - Lines starting with ';', lines without '=' and lines before the first
//    section are kept but never match. When a key occurs twice, the first one
//    counts; a section that occurs twice is searched in file order.
//  - A change rewrites exactly one line (or adds one, with its section when
//    needed); every other byte of the file, comments, unknown sections, key
//    order and line endings included, stays as it was.
//
// Values are bytes: NUL bytes and invalid UTF-8 do no harm, they simply end up
// in the values. Not thread-safe; the settings use it on the user-interface
// thread (and in twrtool).
class IniFile {
public:
    // Size of the text buffer of a profile read: values are cut to 259 bytes.
    static constexpr std::size_t kTextBufferSize = 260;
    // Files larger than this are not settings files; they are not loaded.
    static constexpr std::uintmax_t kMaxFileSize = std::uintmax_t{16} * 1024 * 1024;

    enum class LoadResult {
        Loaded,    // the file was read
        Missing,   // no such file: the document is empty
        Unreadable // the file exists but cannot be read (error() says why): the document is empty
    };

    IniFile() = default;
    // A document from text already in memory.
    explicit IniFile(std::string_view text);

    // Replaces the document by the file's contents.
    [[nodiscard]] LoadResult Load(const std::filesystem::path& path);
    // Writes the document to path atomically: a temporary file in the same
    // directory is written, flushed and renamed over the old file, so a crash
    // leaves either the old or the new file. Creates missing directories. An
    // existing file keeps its permissions. False (and error() set) on failure;
    // the old file is then unchanged.
    [[nodiscard]] bool Save(const std::filesystem::path& path);
    // Why the last Load or Save failed.
    const std::string& Error() const { return m_error; }

    // The trimmed value of the first matching key, uncut; nullopt when absent.
    std::optional<std::string> Find(std::string_view section, std::string_view key) const;

    // Integer read: absent or empty key gives defaultValue (as 16 bits);
    // otherwise leading blanks and one sign are skipped and the decimal digits
    // that follow are read (none: 0). The result is clamped to -32768..65535
    // and returned as its low 16 bits, so "-1" reads as 65535 and a value
    // written as a signed 16-bit number reads back as the same 16 bits.
    std::uint16_t GetInt(std::string_view section, std::string_view key, std::int32_t defaultValue) const;

    // Text read into a 260-byte buffer: the value (or defaultValue when the key
    // is absent) cut at its first NUL byte and to 259 bytes.
    std::string GetString(std::string_view section, std::string_view key, std::string_view defaultValue) const;

    // Sets one key: changes the first matching line in place (keeping its
    // spelling and what stands before the value), else adds the key at the end
    // of the first matching section, else appends the section. Returns false
    // and changes nothing when the section, key or value cannot be stored on
    // one line (line breaks, NUL bytes, '=' or ']' in names, empty names).
    [[nodiscard]] bool SetString(std::string_view section, std::string_view key, std::string_view value);

    // True when a SetString changed the document since it was built or loaded.
    bool IsModified() const { return m_modified; }
    // The whole document, byte for byte.
    std::string Text() const;

private:
    struct KeyLine {
        std::size_t index;
        std::size_t valueStart; // offset of the value (blanks after '=' skipped) within the line
    };
    std::optional<KeyLine> FindKeyLine(std::string_view section, std::string_view key) const;
    void AddKey(std::string_view section, std::string_view key, std::string_view value);
    std::string_view LineEnding() const;
    void TerminateLastLine();

    std::vector<std::string> m_lines; // each with its own line ending; the last one may have none
    std::string m_error;
    bool m_modified = false;
};

// One-call forms of the profile operations for code that touches a single key.
// They load the file on every call; ReadProfileString and ReadProfileInt treat
// a missing or unreadable file as empty. WriteProfileString refuses to rewrite
// a file it cannot read (it would lose that file's other lines) and returns false.
std::uint16_t ReadProfileInt(const std::filesystem::path& file, std::string_view section, std::string_view key,
                             std::int32_t defaultValue);
std::string ReadProfileString(const std::filesystem::path& file, std::string_view section, std::string_view key,
                              std::string_view defaultValue);
[[nodiscard]] bool WriteProfileString(const std::filesystem::path& file, std::string_view section, std::string_view key,
                                      std::string_view value, std::string* error = nullptr);

// The Windows reading of an integer profile value (see IniFile::GetInt) for a
// value that is present.
std::uint16_t ParseProfileInt(std::string_view value);

} // namespace twr
