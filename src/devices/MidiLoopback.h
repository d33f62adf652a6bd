#pragma once

#include "devices/MidiDevice.h"

#include <memory>

namespace twr {

// The program's own loop-back pair: every message sent to a loop-back
// output is delivered, on the sending thread, to every loop-back input open
// at that moment (the sender's own input included, as on a shared MIDI
// cable with a merger).
std::unique_ptr<MidiInput> OpenLoopbackInput();
std::unique_ptr<MidiOutput> OpenLoopbackOutput();

} // namespace twr
