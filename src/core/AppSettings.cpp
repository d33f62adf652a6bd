/*
 * Defines the global settings record and its snapshot, both zero-initialized.
 */
#include "core/AppSettings.h"

namespace twr {

AppSettings gSettings{};
AppSettings gSettingsSnapshot{};

} // namespace twr
