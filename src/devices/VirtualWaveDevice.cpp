/*
 * Implements a virtual wave output and a virtual wave input, each driven by its own thread that
 * moves one short slice of frames per step against a steady clock. Module-wide settings (input
 * source, pace, loss after a number of blocks, output capture) live in globals set by the free
 * functions. The source and the capture choice are copied when a device is constructed, while pace
 * and loss are read on every step or finished block. The user-interface thread starts, stops and
 * resets through atomic flags. Reset waits in a handshake until the device thread has handed the
 * blocks back and sent its notice.
 */
#include "devices/VirtualWaveDevice.h"

#include "devices/QueuedWaveDevice.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstring>
#include <numbers>
#include <thread>

namespace twr {

namespace {

using Clock = std::chrono::steady_clock;

// Copied into each device at construction, so a new source affects only devices opened afterwards.
VirtualInputSource gSource;
std::atomic<double> gPace{1.0};
// -1 turns the loss off. Any value of zero or more is the count of finished blocks after which a
// device fails.
std::atomic<std::int32_t> gLossAfter{-1};

// What the virtual output played, for tests and soak runs.
struct Capture {
    std::vector<std::uint8_t> bytes;
    // Bytes written so far into bytes. It is stored by the device thread and read by
    // TakeVirtualOutputCapture.
    std::atomic<std::size_t> size{0};
};
Capture gCapture;

// Time slice in which a device thread moves data: short enough that a reset
// or a stop is seen quickly.
constexpr auto kSlice = std::chrono::milliseconds(5);

// Shared by the virtual output and input: the thread, the handshake of a
// reset and the clock.
class VirtualDevice : public QueuedWaveDevice {
public:
    VirtualDevice(WaveDirection direction, const WaveFormat& format, WaveNoticeFunction notice, void* context)
        : QueuedWaveDevice(direction, format, notice, context),
          m_source(gSource),
          m_capture(direction == WaveDirection::Output && !gCapture.bytes.empty())
    {
        // The thread is started in the body, after every member is initialised, because Run reads
        // them at once.
        m_thread = std::thread([this] { Run(); });
    }
    ~VirtualDevice() override
    {
        // Resetting first hands the queued blocks back and waits for the thread's acknowledgement;
        // only then is the thread told to quit and joined. The qualified call avoids virtual
        // dispatch inside the destructor.
        VirtualDevice::Reset();
        m_quit.store(true);
        m_thread.join();
    }

    WaveResult Queue(WaveHeader* header) override
    {
        const WaveResult result = Enqueue(header);
        // An output starts moving data as soon as one block has been queued.
        if (result == WaveResult::Ok && m_direction == WaveDirection::Output)
            m_running.store(true);
        return result;
    }
    WaveResult Start() override
    {
        // A device that has failed refuses to start again.
        if (m_failed.load())
            return WaveResult::DeviceLost;
        m_running.store(true);
        return WaveResult::Ok;
    }
    void Stop() override { m_running.store(false); }
    void Reset() override
    {
        m_running.store(false);
        m_resetRequest.store(true);
        // Spins until Run has called ReturnAll and Notify and cleared the request.
        while (m_resetRequest.load())
            std::this_thread::sleep_for(std::chrono::microseconds(100));
    }

private:
    void Run() noexcept
    {
        while (!m_quit.load()) {
            // A reset is served before anything else, even while stopped or failed, so the waiting
            // Reset is answered on a paused device too.
            if (m_resetRequest.load()) {
                ReturnAll();
                m_clockValid = false;
                Notify();
                m_resetRequest.store(false);
                continue;
            }
            if (!m_running.load() || m_failed.load()) {
                // Invalidating the clock while paused makes the next Wait start a fresh schedule,
                // instead of rushing to catch up the paused time.
                m_clockValid = false;
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
                continue;
            }
            Step();
        }
    }

    // Moves one slice of frames into or out of the current block, then waits
    // until the clock has reached the end of that slice.
    void Step() noexcept
    {
        if (!m_current) {
            if (!NextBlock()) {
                Starve();
                return;
            }
            m_starving = false;
        }
        const double pace = gPace.load();
        // Frames per second of the clock: the format's rate times the 16.16 playback factor times
        // the pace. A pace of 0 or less uses 1.0 here and skips waiting.
        const double rate = m_format.sampleRate * (m_rate.load() / 65536.0) * (pace > 0 ? pace : 1.0);
        const auto align = static_cast<std::uint32_t>(m_format.BlockAlign());
        // At 44100 Hz, factor 0x10000 and pace 1, a 5 ms slice is 220 frames. At least one frame
        // moves, and never more than the whole frames left in the block.
        const auto sliceFrames = std::max<std::uint32_t>(
            1, static_cast<std::uint32_t>(rate * std::chrono::duration<double>(kSlice).count()));
        const std::uint32_t frames = std::min(sliceFrames, (m_current->length - m_offset) / align);
        Move(frames);
        m_offset += frames * align;
        if (pace > 0)
            Wait(frames, rate);
        // A block is finished once less than one frame of it remains, so a trailing partial frame
        // is never moved.
        if (m_current->length - m_offset < align)
            Finish();
    }

    void Move(std::uint32_t frames) noexcept
    {
        std::uint8_t* data = m_current->data + m_offset;
        const std::uint32_t bytes = frames * static_cast<std::uint32_t>(m_format.BlockAlign());
        if (m_direction == WaveDirection::Input) {
            Produce(data, frames);
            // bytesRecorded grows with each slice, so a block handed back by a reset holds exactly
            // the frames filled so far.
            m_current->bytesRecorded = m_offset + bytes;
            return;
        }
        if (m_capture) {
            const std::size_t at = gCapture.size.load();
            // Copying stops when the capture buffer is full. Apart from the capture, output data
            // goes nowhere.
            const std::size_t n = std::min<std::size_t>(bytes, gCapture.bytes.size() - at);
            std::memcpy(gCapture.bytes.data() + at, data, n);
            gCapture.size.store(at + n);
        }
    }

    void Produce(std::uint8_t* data, std::uint32_t frames) noexcept
    {
        // m_produced runs on across blocks, so the tone continues without a jump from one block to
        // the next.
        for (std::uint32_t i = 0; i < frames; ++i, ++m_produced) {
            for (int c = 0; c < m_format.channels; ++c) {
                const std::int16_t value = VirtualInputValue(m_source, m_produced, c, m_format.sampleRate);
                // 8-bit keeps the high byte of the 16-bit value and adds 128 for the unsigned
                // form, e.g. 16384 becomes 64 + 128 = 192.
                if (m_format.bits == 8) {
                    *data++ = static_cast<std::uint8_t>((value >> 8) + 128);
                }
                else {
                    std::memcpy(data, &value, 2);
                    data += 2;
                }
            }
        }
    }

    void Wait(std::uint32_t frames, double rate) noexcept
    {
        // Deadlines are counted from one start time over all frames moved since then, so an
        // oversleep in one slice is made up in the next. For example, 441 frames at 44100 Hz fall
        // due 10 ms after the start.
        if (!m_clockValid) {
            m_clockStart = Clock::now();
            m_clockFrames = 0;
            m_clockValid = true;
        }
        m_clockFrames += frames;
        const auto due = m_clockStart + std::chrono::duration_cast<Clock::duration>(
                                            std::chrono::duration<double>(static_cast<double>(m_clockFrames) / rate));
        std::this_thread::sleep_until(due);
    }

    void Finish() noexcept
    {
        if (m_direction == WaveDirection::Input)
            m_current->bytesRecorded = m_offset;
        const std::int32_t loss = gLossAfter.load();
        // Finished blocks are counted per device. With a setting of 3, the third finished block
        // marks the device failed, after which Run stops moving data; that block is still handed
        // back.
        if (loss >= 0 && ++m_finished >= loss)
            m_failed.store(true);
        HandBack();
    }

    // No block to move: a device that keeps running has to wait for data
    // (output) or has nowhere to put it (input), which counts once per gap.
    void Starve() noexcept
    {
        // An output whose last handed-back block carried the last flag is not starving. An input
        // without blocks always is.
        const bool expected = m_direction == WaveDirection::Output ? !m_lastWasFinal : true;
        // m_starving limits the count to once per gap. A valid clock means data was moving just
        // before.
        if (expected && !m_starving && m_clockValid)
            m_underruns.fetch_add(1);
        m_starving = true;
        // The clock restarts with the next block, so the gap is not made up with a burst.
        m_clockValid = false;
        std::this_thread::sleep_for(std::chrono::microseconds(500));
    }

    VirtualInputSource m_source;
    bool m_capture;
    std::atomic<bool> m_running{false};
    std::atomic<bool> m_quit{false};
    std::atomic<bool> m_resetRequest{false};
    // Device thread only.
    std::int64_t m_produced = 0;
    std::int32_t m_finished = 0;
    bool m_clockValid = false;
    Clock::time_point m_clockStart{};
    std::int64_t m_clockFrames = 0;
    std::thread m_thread;
};

} // namespace

void SetVirtualInputSource(VirtualInputSource source)
{
    gSource = source;
}

std::int16_t VirtualInputValue(const VirtualInputSource& source, std::int64_t frame, int channel,
                               std::int32_t sampleRate)
{
    switch (source.kind) {
    case VirtualInputSource::Kind::Constant:
        // Channel 0 takes left and every other channel takes right.
        return channel == 0 ? source.left : source.right;
    case VirtualInputSource::Kind::Tone:
        break;
    }
    const double frequency = source.frequency * (channel == 0 ? 1.0 : 1.5);
    // Two seconds hold whole periods of both channels (whole-hertz tones), so
    // the phase is taken modulo that and long runs keep their precision.
    const std::int64_t period = std::max<std::int64_t>(1, std::int64_t{sampleRate} * 2);
    const double t = static_cast<double>(frame % period) / sampleRate;
    return static_cast<std::int16_t>(std::lround(source.amplitude * std::sin(2 * std::numbers::pi * frequency * t)));
}

void SetVirtualDevicePace(double pace)
{
    gPace.store(pace);
}

void SetVirtualDeviceLoss(std::int32_t afterBlocks)
{
    gLossAfter.store(afterBlocks);
}

void SetVirtualOutputCapture(std::size_t maxBytes)
{
    // Size 0 leaves an empty buffer, which devices opened later take as capture off. Either way
    // the fill restarts at the beginning.
    gCapture.bytes.assign(maxBytes, 0);
    gCapture.size.store(0);
}

std::vector<std::uint8_t> TakeVirtualOutputCapture()
{
    // Only the filled prefix is returned. The size is reset, so the buffer fills again from its
    // start.
    std::vector<std::uint8_t> bytes(gCapture.bytes.begin(),
                                    gCapture.bytes.begin() + static_cast<std::ptrdiff_t>(gCapture.size.load()));
    gCapture.size.store(0);
    return bytes;
}

std::unique_ptr<WaveDevice> OpenVirtualDevice(WaveDirection direction, const WaveFormat& format,
                                              WaveNoticeFunction notice, void* context)
{
    return std::make_unique<VirtualDevice>(direction, format, notice, context);
}

} // namespace twr
