#include "core/AppSettings.h"

AppSettings gSettings{};
AppSettings gSettingsSnapshot{};

