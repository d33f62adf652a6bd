// twrtool plugins: lists the installed LV2 effects that apply can run, with
// their controls, as JSON.
#include "Command.h"
#include "JsonPrinter.h"

#include "dsp/Lv2Host.h"

#include <CLI/CLI.hpp>

#include <charconv>
#include <string>

using namespace twr;

namespace {

// The float as the double its shortest text reads as (0.1, not 0.100000001).
double Shortest(float value)
{
    // std::to_chars writes a float as its shortest round-trip text and stod reads that as a
    // double, so 0.1f becomes 0.1 rather than 0.10000000149011612; if to_chars fails, the plainly
    // widened value is used.
    char text[32];
    const auto [end, error] = std::to_chars(text, text + sizeof text, value);
    return error == std::errc() ? std::stod(std::string(text, end)) : static_cast<double>(value);
}

Json ControlJson(const PluginControl& control)
{
    Json json = Json::object();
    json["symbol"] = control.symbol;
    json["name"] = control.name;
    json["min"] = Shortest(control.min);
    json["max"] = Shortest(control.max);
    json["default"] = Shortest(control.defaultValue);
    // The labels member is left out entirely, not written as [], when the control has none.
    if (!control.labels.empty()) {
        Json labels = Json::array();
        for (const PluginLabel& label : control.labels)
            labels.push_back(Json{{"value", Shortest(label.value)}, {"label", label.label}});
        json["labels"] = labels;
    }
    return json;
}

int RunPlugins()
{
    Json list = Json::array();
    // One object per plugin in the order InstalledPlugins returns them; members keep the order
    // they are added in, since Json is ordered.
    for (const PluginDescription& plugin : InstalledPlugins()) {
        Json json = Json::object();
        json["uri"] = plugin.uri;
        json["name"] = plugin.name;
        json["class"] = plugin.className;
        json["audioIn"] = plugin.audioIn;
        json["audioOut"] = plugin.audioOut;
        json["latency"] = plugin.HasLatency();
        Json controls = Json::array();
        for (const PluginControl& control : plugin.controls)
            controls.push_back(ControlJson(control));
        json["controls"] = controls;
        list.push_back(json);
    }
    PrintJson(list);
    // Called after PrintJson, once every description has been copied into list.
    ReleasePluginWorld();
    return kExitSuccess;
}

CommandAction DeclarePlugins(CLI::App& /*app*/)
{
    return [] { return RunPlugins(); };
}

const CommandRegistration kRegistration({"plugins", "",
                                         "list the installed LV2 effects that apply can run, with their controls, "
                                         "as JSON",
                                         DeclarePlugins});

} // namespace
