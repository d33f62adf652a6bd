/*
 * Hosts LV2 effect plug-ins through lilv with one lazily created world. Host builds a HostWorld on
 * first use, loading every bundle and preparing the URID map, unmap and log features; ReleaseWorld
 * destroys it, so the next call builds a new one and any pointer or reference handed out before
 * dangles. InstalledPlugins catalogues once per world: Describe drops instruments, plug-ins that
 * fail verification or require an unsupported feature, any with a port it cannot feed, and any
 * whose main audio inputs and outputs are not one or two of each, then the list is sorted. Presets
 * are found as related resources and their port values read through a lilv state.
 */
#include "dsp/Lv2Host.h"

#include "dsp/Lv2World.h"

#include <lv2/atom/atom.h>
#include <lv2/buf-size/buf-size.h>
#include <lv2/log/log.h>
#include <lv2/options/options.h>
#include <lv2/port-props/port-props.h>
#include <lv2/presets/presets.h>
#include <lv2/state/state.h>
#include <lv2/units/units.h>

#include <algorithm>
#include <array>
#include <cstdarg>
#include <cstring>
#include <memory>
#include <string>
#include <unordered_map>

namespace twr {

namespace {

// The lv2core side-chain property, used by RoleOf to tell extra audio inputs from main ones.
constexpr const char* kSideChain = "http://lv2plug.in/ns/lv2core#isSideChain";
// The label predicate read for preset names.
constexpr const char* kRdfsLabel = "http://www.w3.org/2000/01/rdf-schema#label";

// The features the host provides; a plug-in that requires any other is not
// offered.
constexpr std::array kSupportedFeatures{
    LV2_URID__map,
    LV2_URID__unmap,
    LV2_OPTIONS__options,
    LV2_LOG__log,
    LV2_BUF_SIZE__boundedBlockLength,
    LV2_BUF_SIZE__fixedBlockLength,
    LV2_BUF_SIZE__powerOf2BlockLength,
    LV2_BUF_SIZE__coarseBlockLength,
    LV2_STATE__loadDefaultState,
    LV2_CORE__isLive,
    LV2_CORE__hardRTCapable,
    LV2_CORE__inPlaceBroken,
};

// Log messages from plug-ins are dropped; both handlers report that nothing was written.
int LogPrintf(LV2_Log_Handle /*handle*/, LV2_URID /*type*/, const char* /*format*/, ...)
{
    return 0;
}

int LogVPrintf(LV2_Log_Handle /*handle*/, LV2_URID /*type*/, const char* /*format*/, va_list /*arguments*/)
{
    return 0;
}

// Frees a lilv node when its owner goes.
struct NodeFree {
    void operator()(LilvNode* node) const { lilv_node_free(node); }
};
using NodePtr = std::unique_ptr<LilvNode, NodeFree>;

// Frees a lilv node collection when its owner goes.
struct NodesFree {
    void operator()(LilvNodes* nodes) const { lilv_nodes_free(nodes); }
};
using NodesPtr = std::unique_ptr<LilvNodes, NodesFree>;

// The world with the nodes the catalog asks about, the URI map and the
// catalog itself.
struct HostWorld {
    LilvWorld* world = nullptr;
    // URI to id; ids start at 1, since 0 means no URID in LV2.
    std::unordered_map<std::string, LV2_URID> ids;
    std::vector<std::string> uris; // by id - 1
    // The map, unmap and log handles point at this object and the features point at these members,
    // so a HostWorld must not be copied or moved; it lives in a unique_ptr.
    LV2_URID_Map map{};
    LV2_URID_Unmap unmap{};
    LV2_Log_Log log{};
    LV2_Feature mapFeature{};
    LV2_Feature unmapFeature{};
    LV2_Feature logFeature{};
    std::vector<PluginDescription> plugins;
    bool catalogued = false;

    HostWorld()
    {
        world = lilv_world_new();
        // Loads every bundle lilv finds on the LV2 path.
        lilv_world_load_all(world);
        map = {this, &HostWorld::Map};
        unmap = {this, &HostWorld::Unmap};
        log = {this, &LogPrintf, &LogVPrintf};
        mapFeature = {LV2_URID__map, &map};
        unmapFeature = {LV2_URID__unmap, &unmap};
        logFeature = {LV2_LOG__log, &log};
    }
    ~HostWorld() { lilv_world_free(world); }
    HostWorld(const HostWorld&) = delete;
    HostWorld& operator=(const HostWorld&) = delete;

    static LV2_URID Map(LV2_URID_Map_Handle handle, const char* uri)
    {
        auto* self = static_cast<HostWorld*>(handle);
        // A new URI gets the next id, a known one its old id: mapping "a", "b", "a" gives 1, 2, 1.
        const auto [it, added] = self->ids.try_emplace(uri, static_cast<LV2_URID>(self->uris.size() + 1));
        if (added)
            self->uris.emplace_back(uri);
        return it->second;
    }
    static const char* Unmap(LV2_URID_Unmap_Handle handle, LV2_URID id)
    {
        const auto* self = static_cast<HostWorld*>(handle);
        // Null for id 0 or any id never handed out.
        return id >= 1 && id <= self->uris.size() ? self->uris[id - 1].c_str() : nullptr;
    }
    // An owned node, which may be null.
    NodePtr Uri(const char* uri) const { return NodePtr(lilv_new_uri(world, uri)); }
};

std::unique_ptr<HostWorld>& TheWorld()
{
    // Kept outside Host so that ReleaseWorld can reset it.
    static std::unique_ptr<HostWorld> world;
    return world;
}

HostWorld& Host()
{
    auto& world = TheWorld();
    if (!world)
        world = std::make_unique<HostWorld>();
    return *world;
}

std::string NodeText(const LilvNode* node)
{
    if (!node)
        return {};
    // Empty for a null node or a node without text.
    const char* text = lilv_node_as_string(node);
    return text ? text : "";
}

float NodeFloat(const LilvNode* node, float fallback)
{
    // Only float and integer literals are read; any other node or null gives the fallback.
    return node && (lilv_node_is_float(node) || lilv_node_is_int(node)) ? lilv_node_as_float(node) : fallback;
}

bool RequiresOnlySupported(const LilvPlugin* plugin)
{
    const NodesPtr required(lilv_plugin_get_required_features(plugin));
    LILV_FOREACH(nodes, i, required.get())
    {
        // A required feature whose URI cannot be read counts as unsupported.
        const char* uri = lilv_node_as_uri(lilv_nodes_get(required.get(), i));
        const bool known = std::any_of(kSupportedFeatures.begin(), kSupportedFeatures.end(),
                                       [uri](const char* feature) { return uri && std::strcmp(uri, feature) == 0; });
        if (!known)
            return false;
    }
    return true;
}

// The unit's symbol ("dB"), read from the unit's own description.
std::string UnitSymbol(HostWorld& host, const LilvPlugin* plugin, const LilvPort* port)
{
    // Empty when the port has no unit or the unit has no symbol.
    const NodePtr unitPredicate = host.Uri(LV2_UNITS__unit);
    const NodePtr unit(lilv_port_get(plugin, port, unitPredicate.get()));
    if (!unit)
        return {};
    const NodePtr symbolPredicate = host.Uri(LV2_UNITS__symbol);
    const NodePtr symbol(lilv_world_get(host.world, unit.get(), symbolPredicate.get(), nullptr));
    if (symbol)
        return NodeText(symbol.get());
    return {};
}

PluginControl DescribeControl(HostWorld& host, const LilvPlugin* plugin, const LilvPort* port, std::uint32_t index)
{
    PluginControl control;
    control.port = index;
    control.symbol = NodeText(lilv_port_get_symbol(plugin, port));
    const NodePtr name(lilv_port_get_name(plugin, port));
    // A port without a name is shown by its symbol.
    control.name = name ? NodeText(name.get()) : control.symbol;
    const auto has = [&](const char* property) {
        const NodePtr node = host.Uri(property);
        return lilv_port_has_property(plugin, port, node.get());
    };
    control.integer = has(LV2_CORE__integer);
    control.toggled = has(LV2_CORE__toggled);
    control.enumeration = has(LV2_CORE__enumeration);
    control.logarithmic = has(LV2_PORT_PROPS__logarithmic);
    control.bySampleRate = has(LV2_CORE__sampleRate);
    LilvNode* def = nullptr;
    LilvNode* min = nullptr;
    LilvNode* max = nullptr;
    // lilv hands back new nodes that the caller must free; the owners below free them on every
    // return.
    lilv_port_get_range(plugin, port, &def, &min, &max);
    const NodePtr defOwner(def);
    const NodePtr minOwner(min);
    const NodePtr maxOwner(max);
    control.min = NodeFloat(min, 0.0F);
    // Without a maximum a toggle gets 1 and any other control min + 1, so no range gives 0 to 1
    // with default 0; a reversed range such as 10 to 2 is swapped to 2 to 10.
    control.max = NodeFloat(max, control.toggled ? 1.0F : control.min + 1.0F);
    if (control.max < control.min)
        std::swap(control.min, control.max);
    // The default falls back to the minimum and is always kept inside the range.
    control.defaultValue = std::clamp(NodeFloat(def, control.min), control.min, control.max);
    control.unit = UnitSymbol(host, plugin, port);
    if (LilvScalePoints* points = lilv_port_get_scale_points(plugin, port)) {
        LILV_FOREACH(scale_points, i, points)
        {
            const LilvScalePoint* point = lilv_scale_points_get(points, i);
            control.labels.push_back(PluginLabel{NodeFloat(lilv_scale_point_get_value(point), 0.0F),
                                                 NodeText(lilv_scale_point_get_label(point))});
        }
        lilv_scale_points_free(points);
        // Labels are ordered by value, whatever order the plug-in lists them in.
        std::sort(control.labels.begin(), control.labels.end(),
                  [](const PluginLabel& a, const PluginLabel& b) { return a.value < b.value; });
    }
    return control;
}

// What the host connects to one port; nothing when it cannot feed the port.
std::optional<PluginPortRole> RoleOf(HostWorld& host, const LilvPlugin* plugin, const LilvPort* port)
{
    const auto is = [&](const char* kind) {
        const NodePtr node = host.Uri(kind);
        return lilv_port_is_a(plugin, port, node.get());
    };
    const auto has = [&](const char* property) {
        const NodePtr node = host.Uri(property);
        return lilv_port_has_property(plugin, port, node.get());
    };
    const bool input = is(LV2_CORE__InputPort);
    const bool output = is(LV2_CORE__OutputPort);
    // A port that is neither input nor output, or both, cannot be fed.
    if (input == output)
        return std::nullopt;
    if (is(LV2_CORE__AudioPort)) {
        if (input)
            return has(kSideChain) ? PluginPortRole::SideChainIn : PluginPortRole::AudioIn;
        return PluginPortRole::AudioOut;
    }
    if (is(LV2_CORE__ControlPort))
        return input ? PluginPortRole::ControlIn : PluginPortRole::ControlOut;
    if (is(LV2_ATOM__AtomPort))
        return input ? PluginPortRole::AtomIn : PluginPortRole::AtomOut;
    // A port of any other kind is acceptable only when optional; otherwise nothing is returned and
    // Describe drops the plug-in.
    if (has(LV2_CORE__connectionOptional))
        return PluginPortRole::Unused;
    return std::nullopt;
}

// "Amplifier" for the class label "Amplifier Plugin"; the base class stays "Plugin".
std::string ClassLabel(std::string label)
{
    constexpr std::string_view kSuffix = " Plugin";
    // The suffix goes only when the label is longer than it, so " Plugin" alone stays; an empty
    // label becomes "Plugin".
    if (label.size() > kSuffix.size() && label.ends_with(kSuffix))
        label.resize(label.size() - kSuffix.size());
    return label.empty() ? "Plugin" : label;
}

std::optional<PluginDescription> Describe(HostWorld& host, const LilvPlugin* plugin)
{
    const LilvPluginClass* pluginClass = lilv_plugin_get_class(plugin);
    const NodePtr instrument = host.Uri(LV2_CORE__InstrumentPlugin);
    // Only a class that is exactly the instrument class is dropped here.
    if (pluginClass && lilv_node_equals(lilv_plugin_class_get_uri(pluginClass), instrument.get()))
        return std::nullopt;
    if (!lilv_plugin_verify(plugin) || !RequiresOnlySupported(plugin))
        return std::nullopt;
    PluginDescription description;
    description.uri = NodeText(lilv_plugin_get_uri(plugin));
    const NodePtr name(lilv_plugin_get_name(plugin));
    description.name = name ? NodeText(name.get()) : description.uri;
    description.className = pluginClass ? ClassLabel(NodeText(lilv_plugin_class_get_label(pluginClass))) : "Plugin";
    const std::uint32_t count = lilv_plugin_get_num_ports(plugin);
    for (std::uint32_t i = 0; i < count; ++i) {
        const LilvPort* port = lilv_plugin_get_port_by_index(plugin, i);
        const auto role = RoleOf(host, plugin, port);
        // One port without a role drops the whole plug-in.
        if (!role)
            return std::nullopt;
        description.ports.push_back(*role);
        if (*role == PluginPortRole::AudioIn)
            ++description.audioIn;
        else if (*role == PluginPortRole::AudioOut)
            ++description.audioOut;
        else if (*role == PluginPortRole::ControlIn)
            description.controls.push_back(DescribeControl(host, plugin, port, i));
    }
    // Side-chain inputs are not counted: 2 in and 2 out pass, 1 in and 2 out or 3 and 3 do not.
    if (description.audioIn != description.audioOut || description.audioIn < 1 || description.audioIn > 2)
        return std::nullopt;
    if (lilv_plugin_has_latency(plugin)) {
        const std::uint32_t port = lilv_plugin_get_latency_port_index(plugin);
        // The latency port is kept only when it is a real port index and a control output.
        if (port < count && description.ports[port] == PluginPortRole::ControlOut)
            description.latencyPort = port;
    }
    return description;
}

void Catalogue(HostWorld& host)
{
    // Set first, so the catalogue is built once per world even when no plug-in qualifies.
    host.catalogued = true;
    const LilvPlugins* plugins = lilv_world_get_all_plugins(host.world);
    LILV_FOREACH(plugins, i, plugins)
    {
        if (auto description = Describe(host, lilv_plugins_get(plugins, i)))
            host.plugins.push_back(std::move(*description));
    }
    std::sort(host.plugins.begin(), host.plugins.end(), [](const PluginDescription& a, const PluginDescription& b) {
        // Ordered by class, then name, then URI to break ties.
        return std::tie(a.className, a.name, a.uri) < std::tie(b.className, b.name, b.uri);
    });
}

} // namespace

namespace lv2 {

LilvWorld* World()
{
    return Host().world;
}

// Looks among all plug-ins of the world, including those Describe drops; null when the URI node
// cannot be made or nothing matches.
const LilvPlugin* FindLilvPlugin(std::string_view uri)
{
    HostWorld& host = Host();
    const NodePtr node = host.Uri(std::string(uri).c_str());
    if (!node)
        return nullptr;
    return lilv_plugins_get_by_uri(lilv_world_get_all_plugins(host.world), node.get());
}

LV2_URID MapUri(const char* uri)
{
    // Mapping creates the world if it does not exist yet.
    return HostWorld::Map(&Host(), uri);
}

const LV2_Feature* UridMapFeature()
{
    return &Host().mapFeature;
}

const LV2_Feature* UridUnmapFeature()
{
    return &Host().unmapFeature;
}

const LV2_Feature* LogFeature()
{
    return &Host().logFeature;
}

void ReleaseWorld()
{
    TheWorld().reset();
}

} // namespace lv2

const std::vector<PluginDescription>& InstalledPlugins()
{
    HostWorld& host = Host();
    if (!host.catalogued)
        Catalogue(host);
    return host.plugins;
}

const PluginDescription* FindPlugin(std::string_view uri)
{
    const auto& plugins = InstalledPlugins();
    // Linear search; the pointer stays valid until ReleasePluginWorld.
    const auto it =
        std::find_if(plugins.begin(), plugins.end(), [uri](const PluginDescription& p) { return p.uri == uri; });
    return it == plugins.end() ? nullptr : &*it;
}

std::vector<PluginPreset> PluginPresets(std::string_view uri)
{
    std::vector<PluginPreset> presets;
    const LilvPlugin* plugin = lv2::FindLilvPlugin(uri);
    if (!plugin)
        return presets;
    HostWorld& host = Host();
    const NodePtr presetClass = host.Uri(LV2_PRESETS__Preset);
    const NodePtr label = host.Uri(kRdfsLabel);
    const NodesPtr related(lilv_plugin_get_related(plugin, presetClass.get()));
    LILV_FOREACH(nodes, i, related.get())
    {
        const LilvNode* preset = lilv_nodes_get(related.get(), i);
        // The preset's own resource is loaded so that its label can be read; a preset without a
        // label is named by its URI.
        lilv_world_load_resource(host.world, preset);
        const NodePtr text(lilv_world_get(host.world, preset, label.get(), nullptr));
        presets.push_back(PluginPreset{NodeText(preset), text ? NodeText(text.get()) : NodeText(preset)});
    }
    std::sort(presets.begin(), presets.end(),
              [](const PluginPreset& a, const PluginPreset& b) { return a.label < b.label; });
    return presets;
}

std::vector<std::pair<std::string, float>> PresetValues(std::string_view presetUri)
{
    std::vector<std::pair<std::string, float>> values;
    HostWorld& host = Host();
    const NodePtr preset = host.Uri(std::string(presetUri).c_str());
    if (!preset)
        return values;
    lilv_world_load_resource(host.world, preset.get());
    // Null when the preset cannot be turned into a state; the list is then empty.
    LilvState* state = lilv_state_new_from_world(host.world, &host.map, preset.get());
    if (!state)
        return values;
    // Captureless, so it converts to the C callback lilv expects; values are copied with memcpy,
    // so no alignment of value is assumed.
    const auto take = [](const char* symbol, void* data, const void* value, std::uint32_t size, std::uint32_t type) {
        auto* out = static_cast<std::vector<std::pair<std::string, float>>*>(data);
        const LV2_URID floatType = lv2::MapUri(LV2_ATOM__Float);
        const LV2_URID doubleType = lv2::MapUri(LV2_ATOM__Double);
        const LV2_URID intType = lv2::MapUri(LV2_ATOM__Int);
        float v = 0.0F;
        // Only float, double and 32-bit integer values are kept, as floats; a port value of any
        // other type or size is skipped.
        if (type == floatType && size == sizeof(float))
            std::memcpy(&v, value, sizeof v);
        else if (type == doubleType && size == sizeof(double)) {
            double d = 0.0;
            std::memcpy(&d, value, sizeof d);
            v = static_cast<float>(d);
        }
        else if (type == intType && size == sizeof(std::int32_t)) {
            std::int32_t n = 0;
            std::memcpy(&n, value, sizeof n);
            v = static_cast<float>(n);
        }
        else
            return;
        out->emplace_back(symbol, v);
    };
    // Calls take once for each port value the preset stores.
    lilv_state_emit_port_values(state, take, &values);
    lilv_state_free(state);
    return values;
}

void ReleasePluginWorld()
{
    lv2::ReleaseWorld();
}

} // namespace twr
