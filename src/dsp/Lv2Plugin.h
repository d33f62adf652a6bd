#pragma once

#include "dsp/Lv2Host.h"

#include <lv2/core/lv2.h>
#include <lv2/options/options.h>

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

struct LilvInstanceImpl;

namespace twr {

// One running instance of an LV2 effect: instantiated at a sample rate with
// fixed control values, activated, and run block by block on buffers of its
// own (every block has kBlockFrames frames, so the plug-in may rely on a
// fixed, power-of-two block length). User-interface thread only.
class Lv2Plugin {
public:
    static constexpr std::int32_t kBlockFrames = 1024;

    // The instance, or null when the plug-in is not installed or refuses to
    // run at that rate. controls holds one value per control of the
    // description, in its order.
    static std::unique_ptr<Lv2Plugin> Create(const PluginDescription& description, double sampleRate,
                                             std::span<const float> controls);
    ~Lv2Plugin();
    Lv2Plugin(const Lv2Plugin&) = delete;
    Lv2Plugin& operator=(const Lv2Plugin&) = delete;

    std::int32_t Channels() const { return static_cast<std::int32_t>(m_inputs.size()); }
    // The block the next Run reads from / wrote to, per audio channel.
    std::span<float> Input(std::int32_t channel);
    std::span<const float> Output(std::int32_t channel) const;
    // Processes one block.
    void Run();
    // The latency the plug-in reports in samples (0 without a latency port),
    // valid after the first Run.
    std::int32_t Latency() const;

private:
    Lv2Plugin() = default;
    void ConnectPorts(const PluginDescription& description, std::span<const float> controls);
    void ResetAtoms();

    LilvInstanceImpl* m_instance = nullptr;
    std::vector<std::vector<float>> m_inputs;
    std::vector<std::vector<float>> m_outputs;
    std::vector<float> m_silence;
    std::vector<float> m_portValues; // control values by port index
    struct AtomBuffer {
        bool input = false;
        std::vector<std::uint64_t> data; // 8-byte aligned atom storage
    };
    std::vector<AtomBuffer> m_atoms;
    std::int32_t m_blockLength = kBlockFrames;
    float m_rate = 0.0F;
    std::vector<LV2_Options_Option> m_options;
    LV2_Feature m_optionsFeature{};
    std::vector<const LV2_Feature*> m_features;
    std::int64_t m_latencyPort = -1;
};

} // namespace twr
