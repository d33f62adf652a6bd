#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace twr {

// The installed LV2 effect plug-ins, found through lilv on the standard LV2
// path and LV2_PATH. The plug-ins are loaded on the first call that needs
// them, not at start-up. User-interface thread only.

// One labelled value of a control (an enumeration entry or a scale point).
struct PluginLabel {
    float value = 0.0F;
    std::string label;
};

// An input control port of a plug-in.
struct PluginControl {
    std::string symbol;
    std::string name;
    std::uint32_t port = 0;
    float min = 0.0F;
    float max = 1.0F;
    float defaultValue = 0.0F;
    bool integer = false;
    bool toggled = false;
    bool enumeration = false;
    bool logarithmic = false;
    // min, max and the default are fractions of the sample rate.
    bool bySampleRate = false;
    std::string unit; // shown after the value ("dB", "Hz"); empty for none
    std::vector<PluginLabel> labels;
};

// What the host connects to each port of a plug-in.
enum class PluginPortRole : std::uint8_t {
    AudioIn,
    AudioOut,
    SideChainIn, // an extra audio input: fed silence
    ControlIn,
    ControlOut,
    AtomIn, // fed an empty sequence
    AtomOut,
    Unused, // an optional port of another kind: left unconnected
};

// An effect the program can apply: as many audio outputs as main audio
// inputs, one or two of them, and no port it cannot feed.
struct PluginDescription {
    std::string uri;
    std::string name;
    std::string className; // the plug-in's class ("Delay", "Filter", ...)
    std::int32_t audioIn = 0;
    std::int32_t audioOut = 0;
    std::optional<std::uint32_t> latencyPort; // the output port reporting the latency
    std::vector<PluginControl> controls;      // in port order
    std::vector<PluginPortRole> ports;        // by port index
    bool HasLatency() const { return latencyPort.has_value(); }
};

struct PluginPreset {
    std::string uri;
    std::string label;
};

// The installed effects the program can apply, ordered by class and name.
const std::vector<PluginDescription>& InstalledPlugins();
// The effect with that URI, or null.
const PluginDescription* FindPlugin(std::string_view uri);
// The presets of an effect (lilv presets), ordered by label.
std::vector<PluginPreset> PluginPresets(std::string_view uri);
// The control values a preset sets, as symbol and value.
std::vector<std::pair<std::string, float>> PresetValues(std::string_view presetUri);
// Forgets the loaded plug-ins, so that the next call loads them anew (after
// LV2_PATH changed).
void ReleasePluginWorld();

} // namespace twr
