#pragma once

#include "devices/WaveDevice.h"

#include <memory>
#include <string>
#include <vector>

namespace twr {

// The real wave devices, through PortAudio (ALSA, PulseAudio, PipeWire and
// JACK behind it). PortAudio is started on first use with ALSA's start-up
// messages silenced. Devices are numbered per direction in PortAudio's order.

std::vector<std::string> PortAudioDeviceNames(WaveDirection direction);
[[nodiscard]] WaveResult QueryPortAudioDevice(WaveDirection direction, std::int32_t device, const WaveFormat& format);
std::unique_ptr<WaveDevice> OpenPortAudioDevice(WaveDirection direction, std::int32_t device, const WaveFormat& format,
                                                WaveNoticeFunction notice, void* context, WaveResult& result);
// The text PortAudio gave for the last failure of a query or an open.
std::string PortAudioLastError();

} // namespace twr
