#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace twr {

// Text helpers shared by the settings, the project records and the files.

// Equal when the texts differ only in the case of the letters A-Z; every
// other byte (digits, punctuation, bytes of UTF-8 characters) must match
// exactly, whatever the locale. This is how profile sections and keys, file
// names and project names are compared.
bool EqualsIgnoringCase(std::string_view a, std::string_view b);

// The length of the longest beginning of text of at most maxBytes bytes that
// does not split a UTF-8 character. Bytes that are no valid UTF-8 count as
// characters of their own.
std::size_t WholeCharacterLength(std::string_view text, std::size_t maxBytes);

// Copies text into a fixed text field of a record: cut at the last whole
// UTF-8 character that fits, always terminated, the rest of the field zeroed.
void CopyToField(std::span<char> field, std::string_view text);

// The value in groups of three digits separated by '.' ("1.234.567"), with a
// leading '-' for negative values.
std::string GroupDigits(std::int64_t value);

} // namespace twr
