#pragma once

#include <algorithm>
#include <cctype>
#include <string_view>

// Text helpers of the INF and INI readers, which compare section and key
// names the way the profile files do: without regard to case, ignoring
// surrounding blanks.

// The text without leading and trailing blanks, tabs and carriage returns.
inline std::string_view Trim(std::string_view text)
{
    const auto first = text.find_first_not_of(" \t\r");
    if (first == std::string_view::npos)
        return {};
    const auto last = text.find_last_not_of(" \t\r");
    return text.substr(first, last - first + 1);
}

// True when both texts are equal but for the case of their letters.
inline bool EqualNoCase(std::string_view a, std::string_view b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}
