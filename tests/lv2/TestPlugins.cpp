// The LV2 plug-ins of the tests, one bundle loaded through LV2_PATH:
//  - gain: out[n] = gain * polarity * in[n - delay], reporting delay as its
//    latency;
//  - swap: a stereo effect whose left output is the right input and whose
//    right output is the left input;
//  - nan: writes NaN after its first block;
//  - picky: a copy that refuses to start below 32000 Hz.
#include <lv2/core/lv2.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <new>
#include <vector>

namespace {

struct Plugin {
    std::vector<float*> ports;
    std::vector<float> line; // delay line of the gain
    std::size_t write = 0;
    std::uint64_t frames = 0;
};

LV2_Handle Instantiate(const LV2_Descriptor* descriptor, double rate, const char*, const LV2_Feature* const*)
{
    if (std::strcmp(descriptor->URI, "urn:tonewright:test:picky") == 0 && rate < 32000.0)
        return nullptr;
    auto* plugin = new (std::nothrow) Plugin();
    if (plugin) {
        plugin->ports.assign(8, nullptr);
        plugin->line.assign(65536, 0.0F);
    }
    return plugin;
}

void Connect(LV2_Handle handle, std::uint32_t port, void* data)
{
    auto* plugin = static_cast<Plugin*>(handle);
    if (port < plugin->ports.size())
        plugin->ports[port] = static_cast<float*>(data);
}

void Cleanup(LV2_Handle handle)
{
    delete static_cast<Plugin*>(handle);
}

// Ports: 0 in, 1 out, 2 gain, 3 delay, 4 polarity, 5 latency (output).
void RunGain(LV2_Handle handle, std::uint32_t frames)
{
    auto* p = static_cast<Plugin*>(handle);
    const float gain = *p->ports[2];
    const auto delay = static_cast<std::size_t>(std::lround(*p->ports[3]));
    const float sign = *p->ports[4] >= 0.5F ? -1.0F : 1.0F;
    const std::size_t size = p->line.size();
    for (std::uint32_t i = 0; i < frames; ++i) {
        p->line[p->write] = p->ports[0][i];
        p->ports[1][i] = gain * sign * p->line[(p->write + size - delay) % size];
        p->write = (p->write + 1) % size;
    }
    if (p->ports[5])
        *p->ports[5] = static_cast<float>(delay);
}

// Ports: 0 left in, 1 right in, 2 left out, 3 right out.
void RunSwap(LV2_Handle handle, std::uint32_t frames)
{
    auto* p = static_cast<Plugin*>(handle);
    std::vector<float> left(p->ports[0], p->ports[0] + frames);
    std::memmove(p->ports[2], p->ports[1], frames * sizeof(float));
    std::memcpy(p->ports[3], left.data(), frames * sizeof(float));
}

// Ports: 0 in, 1 out.
void RunNan(LV2_Handle handle, std::uint32_t frames)
{
    auto* p = static_cast<Plugin*>(handle);
    for (std::uint32_t i = 0; i < frames; ++i)
        p->ports[1][i] = p->frames > 0 ? std::numeric_limits<float>::quiet_NaN() : p->ports[0][i];
    p->frames += frames;
}

const LV2_Descriptor kDescriptors[] = {
    {"urn:tonewright:test:gain", Instantiate, Connect, nullptr, RunGain, nullptr, Cleanup, nullptr},
    {"urn:tonewright:test:swap", Instantiate, Connect, nullptr, RunSwap, nullptr, Cleanup, nullptr},
    {"urn:tonewright:test:nan", Instantiate, Connect, nullptr, RunNan, nullptr, Cleanup, nullptr},
    {"urn:tonewright:test:picky", Instantiate, Connect, nullptr, RunNan, nullptr, Cleanup, nullptr},
};

} // namespace

extern "C" LV2_SYMBOL_EXPORT const LV2_Descriptor* lv2_descriptor(std::uint32_t index)
{
    return index < std::size(kDescriptors) ? &kDescriptors[index] : nullptr;
}
