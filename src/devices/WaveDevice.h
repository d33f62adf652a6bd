#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace twr {

// The wave device interface the playback and recording engines drive: device
// lists with product names, query and open with a PCM format, queues of
// blocks, reset, close, a speed factor and error texts. Real devices come
// from PortAudio, followed in every list by the program's own virtual devices.
//
// Threads: every function and member here is called on the user-interface
// thread, except where a comment says otherwise. A device hands finished
// blocks back through a lock-free queue; the engine drains it with TakeDone()
// on the user-interface thread, after the device's notice function (called on
// the device's own thread) has told that thread to look.

// A PCM format: block align = channels x bits / 8, bytes per second = rate x
// block align. 8-bit data is unsigned (0x80 = silence), 16-bit data signed.
struct WaveFormat {
    std::int32_t channels = 2; // 1 or 2
    std::int32_t sampleRate = 44100;
    std::int32_t bits = 16; // 8 or 16
    std::int32_t BlockAlign() const { return channels * bits / 8; }
    std::int32_t BytesPerSecond() const { return sampleRate * BlockAlign(); }
};

// A block header: data and length belong to the caller, who must not touch
// the data while the block is queued. user is the caller's own value.
struct WaveHeader {
    std::uint8_t* data = nullptr;
    std::uint32_t length = 0;        // bytes
    std::uint32_t bytesRecorded = 0; // input: bytes filled when the block came back
    std::uint32_t flags = 0;         // kWaveHeaderLast on the last block of a playback
    std::uint32_t loops = 0;
    void* user = nullptr;
};
inline constexpr std::uint32_t kWaveHeaderLast = 1u << 0;

// Result codes: 0 is success, anything else an error with a text.
enum class WaveResult : std::int32_t {
    Ok = 0,
    BadDevice,  // no device with that number
    BadFormat,  // the device cannot take this format
    Allocated,  // the device is busy
    NotOpen,    // the device is not open
    QueueFull,  // more blocks than the device can queue
    DeviceLost, // the device stopped working (unplugged)
    HostError,  // the audio system refused the request
};
// The text of a result, as the device reports it ("The specified device is
// not open." and the like).
std::string WaveErrorText(WaveResult result);

// Called on the device's thread whenever a block has been put on the done
// queue or the device failed. Must not block, allocate or take locks: the
// GUI posts a queued event, headless code wakes its pump.
using WaveNoticeFunction = void (*)(void* context) noexcept;

// Whether a device plays or records.
enum class WaveDirection { Output, Input };

// One open device. Blocks are queued with Queue (output: write, input: add
// buffer) and come back in order through TakeDone. Reset returns every queued
// block as done (input blocks with what they hold so far).
class WaveDevice {
public:
    virtual ~WaveDevice() = default;
    WaveDevice(const WaveDevice&) = delete;
    WaveDevice& operator=(const WaveDevice&) = delete;

    virtual WaveDirection Direction() const = 0;
    virtual const WaveFormat& Format() const = 0;
    // Queues a block; the device owns it until TakeDone hands it back.
    [[nodiscard]] virtual WaveResult Queue(WaveHeader* header) = 0;
    // Input: starts recording into the queued blocks; Stop pauses it.
    // Output starts by itself once the queued blocks fill the device's own
    // buffer or a block flagged last is queued, and at the latest with Start
    // (which a player calls after queueing its first blocks).
    [[nodiscard]] virtual WaveResult Start() = 0;
    virtual void Stop() = 0;
    // Returns every queued block as done and stops the device's stream;
    // the notice function runs once when any block came back this way.
    virtual void Reset() = 0;
    // Next finished block, or null. User-interface thread.
    virtual WaveHeader* TakeDone() = 0;
    // Output: play faster or slower; 16.16 fixed point, 0x10000 = normal.
    virtual void SetPlaybackRate(std::uint32_t factor) = 0;
    // Set once the device stopped working (an unplugged card); the engines
    // stop and report it.
    virtual bool Failed() const = 0;
    // Blocks the device had to wait for (output) or could not store (input)
    // since it was opened.
    virtual std::int64_t Underruns() const = 0;
    // Blocks queued and not yet handed back.
    virtual std::int32_t Queued() const = 0;

protected:
    WaveDevice() = default;
};

// Device lists: the real devices of the direction, then the virtual ones. At
// most kMaxWaveDevices are listed. Names are product names.
inline constexpr int kMaxWaveDevices = 20;
std::vector<std::string> WaveDeviceNames(WaveDirection direction);
std::int32_t WaveDeviceCount(WaveDirection direction);

// Checks whether a device can take a format without opening it.
[[nodiscard]] WaveResult QueryWaveDevice(WaveDirection direction, std::int32_t device, const WaveFormat& format);
// Opens a device; notice(context) runs on the device's thread after each
// finished block. Null with the reason in result when it fails.
std::unique_ptr<WaveDevice> OpenWaveDevice(WaveDirection direction, std::int32_t device, const WaveFormat& format,
                                           WaveNoticeFunction notice, void* context, WaveResult& result);

} // namespace twr
