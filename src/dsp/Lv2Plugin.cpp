/*
 * Hosts one LV2 effect through lilv. Create finds the installed plug-in, builds an options list
 * and a feature list that point into the object's own members, instantiates the plug-in, connects
 * every port to a buffer the object owns and activates it. Callers fill Input, call Run for one
 * kBlockFrames block and read Output. Control ports read from and write into m_portValues by port
 * index, so Latency reads an output control there after a run. The object is made only through
 * Create and cannot be copied.
 */
#include "dsp/Lv2Plugin.h"

#include "dsp/Lv2World.h"

#include <lv2/atom/atom.h>
#include <lv2/buf-size/buf-size.h>
#include <lv2/parameters/parameters.h>

#include <cmath>
#include <cstring>

namespace twr {

namespace {

// Capacity of each atom port buffer. ConnectPorts stores it as 8192 uint64 words (65536 / 8), and
// ResetAtoms offers all but the 8-byte atom header to output ports.
constexpr std::size_t kAtomBytes = 65536;

// The block-length promises the host keeps (it always runs full blocks of
// kBlockFrames frames); they carry no data.
const LV2_Feature kBoundedBlockLength{LV2_BUF_SIZE__boundedBlockLength, nullptr};
const LV2_Feature kFixedBlockLength{LV2_BUF_SIZE__fixedBlockLength, nullptr};
const LV2_Feature kPowerOf2BlockLength{LV2_BUF_SIZE__powerOf2BlockLength, nullptr};

} // namespace

std::unique_ptr<Lv2Plugin> Lv2Plugin::Create(const PluginDescription& description, double sampleRate,
                                             std::span<const float> controls)
{
    const LilvPlugin* plugin = lv2::FindLilvPlugin(description.uri);
    // A control count that differs from the description's is refused before anything is
    // instantiated, because ConnectPorts reads controls[c] for every control of the description.
    if (!plugin || controls.size() != description.controls.size())
        return nullptr;
    std::unique_ptr<Lv2Plugin> self(new Lv2Plugin());
    // Kept as a float member because the sampleRate option below points at m_rate as a float atom.
    self->m_rate = static_cast<float>(sampleRate);
    const LV2_URID intType = lv2::MapUri(LV2_ATOM__Int);
    const LV2_URID floatType = lv2::MapUri(LV2_ATOM__Float);
    // Minimum, maximum and nominal block length all point at the same m_blockLength, 1024, so the
    // plug-in sees that every run has exactly kBlockFrames frames.
    for (const char* key :
         {LV2_BUF_SIZE__minBlockLength, LV2_BUF_SIZE__maxBlockLength, LV2_BUF_SIZE__nominalBlockLength}) {
        self->m_options.push_back(
            {LV2_OPTIONS_INSTANCE, 0, lv2::MapUri(key), sizeof(std::int32_t), intType, &self->m_blockLength});
    }
    self->m_options.push_back(
        {LV2_OPTIONS_INSTANCE, 0, lv2::MapUri(LV2_PARAMETERS__sampleRate), sizeof(float), floatType, &self->m_rate});
    // The all-zero entry ends the options array.
    self->m_options.push_back({LV2_OPTIONS_INSTANCE, 0, 0, 0, 0, nullptr});
    // The array's address is taken only after the last push_back, since an earlier push could
    // reallocate m_options and leave a stale pointer.
    self->m_optionsFeature = {LV2_OPTIONS__options, self->m_options.data()};
    // Null-terminated, as lilv_plugin_instantiate expects of a feature array.
    self->m_features = {lv2::UridMapFeature(), lv2::UridUnmapFeature(), lv2::LogFeature(),     &self->m_optionsFeature,
                        &kBoundedBlockLength,  &kFixedBlockLength,      &kPowerOf2BlockLength, nullptr};
    self->m_instance = lilv_plugin_instantiate(plugin, sampleRate, self->m_features.data());
    // On failure self is destroyed with m_instance still null, so the destructor skips deactivate
    // and free.
    if (!self->m_instance)
        return nullptr;
    self->ConnectPorts(description, controls);
    lilv_instance_activate(self->m_instance);
    return self;
}

Lv2Plugin::~Lv2Plugin()
{
    // Create activates every instance it returns, so a non-null instance is always deactivated
    // before it is freed.
    if (m_instance) {
        lilv_instance_deactivate(m_instance);
        lilv_instance_free(m_instance);
    }
}

void Lv2Plugin::ConnectPorts(const PluginDescription& description, std::span<const float> controls)
{
    const auto frames = static_cast<std::size_t>(kBlockFrames);
    // Every side-chain input reads this one zero block.
    m_silence.assign(frames, 0.0F);
    // Sized to all ports so an index equals a port number. For example, control 0 on port 3 sets
    // m_portValues[3] = controls[0].
    m_portValues.assign(description.ports.size(), 0.0F);
    for (std::size_t c = 0; c < description.controls.size(); ++c)
        m_portValues[description.controls[c].port] = controls[c];
    std::size_t atomCount = 0;
    for (const PluginPortRole role : description.ports)
        atomCount += role == PluginPortRole::AtomIn || role == PluginPortRole::AtomOut ? 1 : 0;
    // Reserved up front: the plug-in keeps the addresses of these buffers.
    m_inputs.reserve(static_cast<std::size_t>(description.audioIn));
    m_outputs.reserve(static_cast<std::size_t>(description.audioOut));
    m_atoms.reserve(atomCount);
    for (std::uint32_t port = 0; port < description.ports.size(); ++port) {
        void* buffer = nullptr;
        switch (description.ports[port]) {
        case PluginPortRole::AudioIn:
            buffer = m_inputs.emplace_back(frames, 0.0F).data();
            break;
        case PluginPortRole::AudioOut:
            buffer = m_outputs.emplace_back(frames, 0.0F).data();
            break;
        case PluginPortRole::SideChainIn:
            buffer = m_silence.data();
            break;
        case PluginPortRole::ControlIn:
        case PluginPortRole::ControlOut:
            buffer = &m_portValues[port];
            break;
        case PluginPortRole::AtomIn:
        case PluginPortRole::AtomOut: {
            AtomBuffer& atom = m_atoms.emplace_back();
            atom.input = description.ports[port] == PluginPortRole::AtomIn;
            // 65536 / 8 = 8192 zeroed words, which gives the atom storage its 8-byte alignment.
            atom.data.assign(kAtomBytes / sizeof(std::uint64_t), 0);
            buffer = atom.data.data();
            break;
        }
        // Unused ports are still connected, with a null buffer.
        case PluginPortRole::Unused:
            break;
        }
        lilv_instance_connect_port(m_instance, port, buffer);
    }
    // Without a latency port m_latencyPort stays -1 and Latency returns 0.
    if (description.latencyPort)
        m_latencyPort = *description.latencyPort;
}

// Input sequences start empty and output sequences offer their whole
// capacity, before every run.
void Lv2Plugin::ResetAtoms()
{
    // Without atom ports the two URI lookups are skipped.
    if (m_atoms.empty())
        return;
    const LV2_URID sequence = lv2::MapUri(LV2_ATOM__Sequence);
    const LV2_URID chunk = lv2::MapUri(LV2_ATOM__Chunk);
    for (AtomBuffer& atom : m_atoms) {
        auto* header = reinterpret_cast<LV2_Atom_Sequence*>(atom.data.data());
        if (atom.input) {
            // The size covers only the body's unit and pad fields, so the sequence holds no
            // events.
            header->atom.size = sizeof(LV2_Atom_Sequence_Body);
            header->atom.type = sequence;
            header->body.unit = 0;
            header->body.pad = 0;
        }
        else {
            // 65536 - 8 = 65528 bytes of room for the plug-in to write into.
            header->atom.size = static_cast<std::uint32_t>(kAtomBytes - sizeof(LV2_Atom));
            header->atom.type = chunk;
        }
    }
}

std::span<float> Lv2Plugin::Input(std::int32_t channel)
{
    // Not bounds-checked: channel must lie in [0, Channels()).
    return m_inputs[static_cast<std::size_t>(channel)];
}

std::span<const float> Lv2Plugin::Output(std::int32_t channel) const
{
    // Also unchecked; the valid range is the number of audio outputs, which may differ from
    // Channels().
    return m_outputs[static_cast<std::size_t>(channel)];
}

void Lv2Plugin::Run()
{
    // Resetting before each run lets an output sequence that was filled in the last block offer
    // its full capacity again.
    ResetAtoms();
    lilv_instance_run(m_instance, static_cast<std::uint32_t>(kBlockFrames));
}

std::int32_t Lv2Plugin::Latency() const
{
    if (m_latencyPort < 0)
        return 0;
    const float latency = m_portValues[static_cast<std::size_t>(m_latencyPort)];
    // NaN, infinities, zero and negative values all give 0.
    if (!std::isfinite(latency) || latency <= 0.0F)
        return 0;
    // Values of 2e9 or more saturate to INT32_MAX so the cast stays in range. Otherwise lround
    // rounds halves away from zero: 480.4 gives 480 and 480.5 gives 481.
    return latency >= 2.0e9F ? INT32_MAX : static_cast<std::int32_t>(std::lround(latency));
}

} // namespace twr
