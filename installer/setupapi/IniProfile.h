#pragma once

#include <optional>
#include <string>
#include <string_view>

// INI files with the semantics of private profile files: section names in
// square brackets, "key=value" lines; sections and keys are found without
// regard to case; the first matching key counts. Writing changes one key in
// place (or adds it at the end of its section, or adds the section at the end
// of the file, creating the file and its directory when needed) and keeps
// every other line byte for byte. Files are replaced atomically: written to a
// temporary file beside them, then renamed over the old one.

// The value of a key, or nothing when the file, section or key is missing.
std::optional<std::string> ReadProfileString(const std::string& path, std::string_view section, std::string_view key);

// Writes key=value into the section. Refuses (returns false) a section with
// "]" or a line break, a key with "=" or a line break, a value with a line
// break, and files it cannot read or write.
[[nodiscard]] bool WriteProfileString(const std::string& path, std::string_view section, std::string_view key,
                                      std::string_view value);

// Adds to `destination` every key of `source` that `destination` lacks
// (creating sections as needed); existing keys keep their values. A missing
// destination becomes a copy of the source.
[[nodiscard]] bool MergeProfileFile(const std::string& source, const std::string& destination);

// Writes `content` to `path` through a temporary file in the same directory
// and a rename, keeping the permissions of an existing file (0644 otherwise).
// Creates the directory when needed. A symbolic link is followed: the file it
// points to is replaced and the link stays.
[[nodiscard]] bool WriteFileAtomically(const std::string& path, std::string_view content);
