#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace twr {

// The longest directory a project record can hold (its field has room for
// this many characters and the terminating zero).
inline constexpr std::size_t kProjectDirectoryLimit = 99;

// Checks a directory setting (key names it in the text): a project
// directory longer than a project record holds would make every project
// placed there fail to load or save. The reason, or none when it fits.
std::optional<std::string> CheckProjectDirectory(std::string_view key, std::string_view directory);

} // namespace twr
