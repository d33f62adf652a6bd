/*
 * Turns recorded device frames into per-track samples: Push puts whole interleaved frames into a
 * byte queue that holds kRecordQueueSeconds of sound, and a thread started by the constructor
 * drains it in pieces through Store. Store splits the channels, raises per-channel peaks, then
 * either writes each channel to its file at a running offset or fills per-channel spools that
 * TakeSpooled reads. m_stored publishes the frames every destination holds. RequestFinish lets the
 * thread drain the queue and stop; Abandon makes it drop what remains, and the destructor abandons
 * and joins.
 */
#include "devices/RecordWriter.h"

#include "core/PositionedWrite.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <unistd.h>

namespace twr {

namespace {

// The most the writer takes from the queue at once.
constexpr std::size_t kPieceBytes = 65536;
// How long the writer sleeps when it has nothing to do or a spool is full:
// the queue holds seconds, so a look every few milliseconds is plenty.
constexpr auto kIdleWait = std::chrono::milliseconds(5);
constexpr auto kSpoolWait = std::chrono::milliseconds(2);

// Raises peak only when value is larger; a failed exchange reloads seen, so the loop ends once
// another store already holds a value at least as large (peak 40, value 30: no change).
void RaisePeak(std::atomic<std::int32_t>& peak, std::int32_t value)
{
    std::int32_t seen = peak.load();
    while (seen < value && !peak.compare_exchange_weak(seen, value)) {
    }
}

} // namespace

RecordWriter::RecordWriter(std::int32_t channels, std::int32_t bits, std::int32_t sampleRate,
                           std::span<const Destination> destinations)
    : m_channels(channels == 1 ? 1 : 2),
      m_width(bits == 8 ? 1 : 2),
      m_align(static_cast<std::uint32_t>(m_channels * m_width)),
      m_queue(static_cast<std::size_t>(kRecordQueueSeconds) * static_cast<std::size_t>(std::max(sampleRate, 1)) *
              m_align)
{
    // Only as many destinations as there are channels are copied; extra ones are ignored.
    for (std::size_t c = 0; c < static_cast<std::size_t>(m_channels) && c < destinations.size(); ++c)
        m_destinations[c] = destinations[c];
    // The first destination's descriptor picks the mode: files when it is valid, otherwise one
    // spool per channel sized for kRecordSpoolSeconds of that channel's samples.
    m_hardDisk = m_destinations[0].fd >= 0;
    // Stereo 16-bit: align 4 gives 16384 frames per piece and a 32768-byte split buffer per
    // channel.
    const std::size_t pieceFrames = kPieceBytes / m_align;
    for (std::size_t c = 0; c < static_cast<std::size_t>(m_channels); ++c) {
        m_split[c].assign(pieceFrames * static_cast<std::size_t>(m_width), 0);
        if (!m_hardDisk)
            m_spools.push_back(std::make_unique<ByteRing>(static_cast<std::size_t>(kRecordSpoolSeconds) *
                                                          static_cast<std::size_t>(std::max(sampleRate, 1)) *
                                                          static_cast<std::size_t>(m_width)));
    }
    // The thread starts last because Run reads every member set above.
    m_thread = std::thread([this] { Run(); });
}

RecordWriter::~RecordWriter()
{
    // Abandoning first keeps the thread from draining the queue or waiting on a full spool before
    // the join.
    Abandon();
    if (m_thread.joinable())
        m_thread.join();
}

bool RecordWriter::Push(std::span<const std::uint8_t> frames) noexcept
{
    // A trailing partial frame is dropped: 10 bytes with align 4 push 8.
    const std::size_t whole = frames.size() - frames.size() % m_align;
    if (whole == 0)
        return true;
    if (!m_queue.Write(frames.first(whole))) {
        m_overruns.fetch_add(1);
        return false;
    }
    return true;
}

void RecordWriter::Abandon()
{
    m_abandon.store(true);
    m_finish.store(true);
}

bool RecordWriter::TakeSpooled(int channel, std::span<std::uint8_t> out)
{
    const auto c = static_cast<std::size_t>(channel);
    return c < m_spools.size() && m_spools[c]->Read(out);
}

void RecordWriter::Run()
{
    std::vector<std::uint8_t> piece(kPieceBytes - kPieceBytes % m_align);
    for (;;) {
        // The finish flag is read before the queue is looked at, so the loop leaves only after a
        // pass that saw finishing and then found no whole frame left.
        const bool finishing = m_finish.load(std::memory_order_acquire);
        const std::size_t available = m_queue.Available();
        const std::size_t bytes = std::min(available, piece.size()) / m_align * m_align;
        if (bytes > 0 && !m_abandon.load()) {
            const std::span<std::uint8_t> frames(piece.data(), bytes);
            // After a write error, frames are still read out of the queue but discarded, so the
            // queue keeps emptying.
            if (m_queue.Read(frames) && m_error.load() == 0)
                Store(frames);
            continue;
        }
        if (finishing)
            break;
        std::this_thread::sleep_for(kIdleWait);
    }
    m_done.store(true, std::memory_order_release);
}

// Splits interleaved device frames into the tracks' samples (8-bit device
// bytes are unsigned, the tracks' signed), notes the peaks and stores them.
void RecordWriter::Store(std::span<const std::uint8_t> frames)
{
    const std::size_t count = frames.size() / m_align;
    const auto width = static_cast<std::size_t>(m_width);
    for (std::size_t c = 0; c < static_cast<std::size_t>(m_channels); ++c) {
        std::uint8_t* to = m_split[c].data();
        std::int32_t peak = 0;
        for (std::size_t i = 0; i < count; ++i) {
            const std::uint8_t* from = frames.data() + i * m_align + c * width;
            if (width == 1) {
                // Unsigned device bytes become signed: 200 gives 72, 0 gives -128, whose magnitude
                // 128 is clipped to 127 below.
                const auto value = static_cast<std::int8_t>(static_cast<std::uint8_t>(*from - 128));
                to[i] = static_cast<std::uint8_t>(value);
                peak = std::max(peak, std::abs(static_cast<std::int32_t>(value)));
            }
            else {
                std::int16_t value = 0;
                std::memcpy(&value, from, 2);
                std::memcpy(to + 2 * i, &value, 2);
                // The magnitude is scaled to the 8-bit range: 32767 gives 127, -32768 gives 128
                // and is clipped to 127.
                peak = std::max(peak, std::abs(static_cast<std::int32_t>(value)) >> 8);
            }
        }
        RaisePeak(m_peaks[c], std::min(peak, 127));
    }
    // A mono take reports the same peak on both sides.
    if (m_channels == 1)
        RaisePeak(m_peaks[1], m_peaks[0].load());

    const std::size_t bytes = count * width;
    if (m_hardDisk) {
        const std::lock_guard hold(m_files);
        // The frames stored are those every file holds: width 2 with 4000 and 3000 bytes written
        // gives 1500.
        std::int64_t least = -1;
        for (std::size_t c = 0; c < static_cast<std::size_t>(m_channels); ++c) {
            m_written[c] += WriteFile(m_destinations[c].fd, m_written[c], {m_split[c].data(), bytes});
            least = least < 0 ? m_written[c] : std::min(least, m_written[c]);
        }
        m_stored.store(static_cast<SampleCount>(least / m_width), std::memory_order_release);
        return;
    }
    for (std::size_t c = 0; c < static_cast<std::size_t>(m_channels); ++c) {
        // A full spool waits for the user-interface thread to take from it;
        // meanwhile the queue takes the device's frames.
        while (!m_spools[c]->Write({m_split[c].data(), bytes})) {
            if (m_abandon.load())
                return;
            std::this_thread::sleep_for(kSpoolWait);
        }
    }
    // Only this thread writes m_stored, so a plain load and store stand in for an atomic add.
    m_stored.store(m_stored.load(std::memory_order_relaxed) + static_cast<SampleCount>(count),
                   std::memory_order_release);
}

// Writes at offset; returns the bytes written, all of them unless the write
// failed (then the error is kept for the user-interface thread).
std::int64_t RecordWriter::WriteFile(int fd, std::int64_t offset, std::span<const std::uint8_t> bytes)
{
    const PositionedWriteResult result = WriteAllAt(fd, offset, bytes);
    // A failed write may return fewer bytes; its error is kept for the user-interface thread.
    if (result.error != 0)
        m_error.store(result.error, std::memory_order_release);
    return static_cast<std::int64_t>(result.written);
}

void RecordWriter::RequestFinish()
{
    m_finish.store(true, std::memory_order_release);
}

} // namespace twr
