#pragma once

#include <algorithm>
#include <cstring>
#include <span>
#include <string_view>

// Copies text into a fixed text field of a record, cut to the field's size
// less the terminating zero (never in the middle of a UTF-8 character).
inline void CopyText(std::span<char> field, std::string_view text)
{
    if (field.empty())
        return;
    std::size_t length = std::min(text.size(), field.size() - 1);
    while (length > 0 && length < text.size() && (static_cast<unsigned char>(text[length]) & 0xC0) == 0x80)
        --length;
    std::memcpy(field.data(), text.data(), length);
    field[length] = '\0';
}
