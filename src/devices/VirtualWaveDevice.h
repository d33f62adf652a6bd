#pragma once

#include "devices/WaveDevice.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace twr {

// The program's own wave devices, listed after the real ones: an output that
// consumes blocks and an input that produces them, each at the format's real
// rate on a clock of its own thread. The input plays a test tone or constant
// values, so recording can be tried without a sound card.

// Names of the virtual devices as the device lists show them.
inline constexpr const char* kVirtualOutputName = "Tonewright virtual output";
inline constexpr const char* kVirtualInputName = "Tonewright virtual input";

// What the virtual input produces.
struct VirtualInputSource {
    enum class Kind { Tone, Constant };
    Kind kind = Kind::Tone;
    std::int32_t amplitude = 16384; // tone: peak value (16-bit)
    std::int32_t frequency = 440;   // tone: Hz of the left channel; the right one plays 1.5 times that
    std::int16_t left = 0;          // constant: 16-bit values of both channels
    std::int16_t right = 0;
};

// Chooses what the virtual input produces from the next open on.
void SetVirtualInputSource(VirtualInputSource source);
// The 16-bit value the virtual input produces at a frame and channel (0 left,
// 1 right) of its stream at a rate; a device of fewer bits or one channel
// takes the high byte or the left channel of it.
std::int16_t VirtualInputValue(const VirtualInputSource& source, std::int64_t frame, int channel,
                               std::int32_t sampleRate);

// How fast the virtual clocks run: 1 = real time, 10 = ten times as fast,
// 0 = as fast as blocks arrive. Tests speed the clock up.
void SetVirtualDevicePace(double pace);

// Makes every open virtual device fail as an unplugged card would, after it
// finished `afterBlocks` more blocks (tests of a lost device). -1 cancels.
void SetVirtualDeviceLoss(std::int32_t afterBlocks);

// Keeps a copy of everything the virtual output plays (at most maxBytes)
// from the next open on; 0 turns it off. The capture is filled on the
// device thread and read after the device is closed.
void SetVirtualOutputCapture(std::size_t maxBytes);
std::vector<std::uint8_t> TakeVirtualOutputCapture();

std::unique_ptr<WaveDevice> OpenVirtualDevice(WaveDirection direction, const WaveFormat& format,
                                              WaveNoticeFunction notice, void* context);

} // namespace twr
