#pragma once

#include "dsp/PluginEffect.h"

#include <string_view>

namespace twr {

// The last settings of each LV2 effect, kept in TWR4.INI in a section of
// their own ("LV2 Plug-ins", one key per plug-in URI, the value
// "symbol=value;symbol=value"). User-interface thread only.

// The remembered values of the plug-in; empty when none are remembered.
PluginParams RememberedPluginSettings(std::string_view uri);
// Remembers the values; false when the settings file cannot be written (or
// the URI cannot be a key).
bool RememberPluginSettings(const PluginParams& params);

} // namespace twr
