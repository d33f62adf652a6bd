// twrtool devices: lists the wave output and input devices and the MIDI
// ports by number, the real ones first and the program's own devices last.
#include "Command.h"
#include "JsonPrinter.h"

#include "devices/MidiDevice.h"
#include "devices/WaveDevice.h"

#include <CLI/CLI.hpp>

using namespace twr;

namespace {

Json DeviceList(WaveDirection direction)
{
    Json list = Json::array();
    std::int32_t index = 0;
    for (const std::string& name : WaveDeviceNames(direction))
        list.push_back(Json{{"index", index++}, {"name", name}});
    return list;
}

Json MidiList(MidiDirection direction)
{
    Json list = Json::array();
    std::int32_t index = 0;
    for (const std::string& name : MidiDeviceNames(direction))
        list.push_back(Json{{"index", index++}, {"name", name}});
    return list;
}

int RunDevices()
{
    Json json = Json::object();
    json["output"] = DeviceList(WaveDirection::Output);
    json["input"] = DeviceList(WaveDirection::Input);
    json["midiOutput"] = MidiList(MidiDirection::Output);
    json["midiInput"] = MidiList(MidiDirection::Input);
    PrintJson(json);
    return kExitSuccess;
}

CommandAction DeclareDevices(CLI::App& /*app*/)
{
    return [] { return RunDevices(); };
}

const CommandRegistration kRegistration({"devices", "", "list the wave devices and the MIDI ports as JSON",
                                         DeclareDevices});

} // namespace
