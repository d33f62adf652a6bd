#include "core/Text.h"

#include <algorithm>
#include <cstring>

namespace twr {

namespace {

char FoldAToZ(char c)
{
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

bool IsContinuationByte(char c)
{
    return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

} // namespace

bool EqualsIgnoringCase(std::string_view a, std::string_view b)
{
    return std::ranges::equal(a, b, [](char x, char y) { return FoldAToZ(x) == FoldAToZ(y); });
}

std::size_t WholeCharacterLength(std::string_view text, std::size_t maxBytes)
{
    std::size_t length = std::min(text.size(), maxBytes);
    if (length < text.size()) {
        // Step back over at most three continuation bytes to the start of
        // the character that did not fit. Bytes that are no valid UTF-8 are
        // cut where they stand.
        std::size_t start = length;
        for (int step = 0; step < 3 && start > 0 && IsContinuationByte(text[start]); ++step)
            --start;
        if (!IsContinuationByte(text[start]))
            length = start;
    }
    return length;
}

void CopyToField(std::span<char> field, std::string_view text)
{
    if (field.empty())
        return;
    const std::size_t length = WholeCharacterLength(text, field.size() - 1);
    std::memcpy(field.data(), text.data(), length);
    std::fill(field.begin() + static_cast<std::ptrdiff_t>(length), field.end(), '\0');
}

std::string GroupDigits(std::int64_t value)
{
    // The magnitude as unsigned, so that the smallest value has one too.
    const std::uint64_t magnitude =
        value < 0 ? 0 - static_cast<std::uint64_t>(value) : static_cast<std::uint64_t>(value);
    const std::string digits = std::to_string(magnitude);
    std::string grouped = value < 0 ? "-" : "";
    const std::size_t lead = digits.size() % 3 == 0 ? 3 : digits.size() % 3;
    grouped.append(digits, 0, lead);
    for (std::size_t i = lead; i < digits.size(); i += 3)
        grouped.append(".").append(digits, i, 3);
    return grouped;
}

} // namespace twr
