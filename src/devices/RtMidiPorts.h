#pragma once

#include "devices/MidiDevice.h"

#include <memory>
#include <string>
#include <vector>

namespace twr {

// The real MIDI ports, through RtMidi over the ALSA sequencer, numbered per
// direction in the sequencer's order. Without the sequencer (no
// /dev/snd/seq) the lists are empty and opening fails with RtMidi's text.

std::vector<std::string> RtMidiPortNames(MidiDirection direction);
std::unique_ptr<MidiInput> OpenRtMidiInput(std::int32_t port, std::string& error);
std::unique_ptr<MidiOutput> OpenRtMidiOutput(std::int32_t port, std::string& error);

} // namespace twr
