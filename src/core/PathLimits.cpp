/*
 * Flags a directory setting as too long only when its key is one of the four project-directory
 * keys; any other key passes whatever its length.
 */
#include "core/PathLimits.h"

#include <array>

namespace twr {

std::optional<std::string> CheckProjectDirectory(std::string_view key, std::string_view directory)
{
    static constexpr std::array<std::string_view, 4> kProjectDirectoryKeys = {"ImportDirectory", "HDDirectory",
                                                                              "RamDirectory", "VipDirectory"};
    bool projectDirectory = false;
    for (std::string_view name : kProjectDirectoryKeys)
        projectDirectory = projectDirectory || name == key;
    // Exactly 99 characters still fits; 100 gives the reason text.
    if (!projectDirectory || directory.size() <= kProjectDirectoryLimit)
        return std::nullopt;
    return std::string(key) + " is longer than " + std::to_string(kProjectDirectoryLimit) +
           " characters: no project could be kept there";
}

} // namespace twr
