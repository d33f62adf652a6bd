/*
 * Defines the two font globals, both zero-initialized, so height starts at 0 and the system font
 * is used.
 */
#include "core/FontSettings.h"

namespace twr {

FontSettings gFont{};
FontSettings gFontSnapshot{};

} // namespace twr
