#include "core/FontSettings.h"

FontSettings gFont{};
FontSettings gFontSnapshot{};
