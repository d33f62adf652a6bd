#pragma once

#include "core/Types.h"
#include "devices/ByteRing.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <span>
#include <thread>
#include <vector>

namespace twr {

// The writer thread of a recording. Recorded device frames reach it through
// a lock-free queue that holds kRecordQueueSeconds of sound, so that neither
// a busy user-interface thread nor a slow disk makes the input device wait
// for its blocks:
//
//   device thread           writer thread                 user-interface thread
//   Push(frames)  ->  queue  ->  split into the tracks,   ->  Adopt: grows the tracks,
//                               peaks; hard disk: written     RAM: copies the samples in,
//                               into the block files; RAM:    length, meters, messages
//                               into a spool per track
//
// The writer touches no project record, no pool and no message: the tracks
// grow on the user-interface thread, which copies a RAM take in from the
// spools (kRecordSpoolSeconds each) and, for a hard-disk take, only sizes
// the tracks to what the block files hold. A failed write stops the writer
// and is reported by the user-interface thread (WriteError).
inline constexpr std::int32_t kRecordQueueSeconds = 10;
inline constexpr std::int32_t kRecordSpoolSeconds = 60;

class RecordWriter {
public:
    // One track's destination: the block file's descriptor for a hard-disk
    // track, -1 for a RAM track.
    struct Destination {
        int fd = -1;
    };

    // channels 1 or 2, bits 8 (device bytes unsigned, stored signed) or 16.
    // Throws std::bad_alloc when the queue or the spools cannot be made.
    RecordWriter(std::int32_t channels, std::int32_t bits, std::int32_t sampleRate,
                 std::span<const Destination> destinations);
    ~RecordWriter();
    RecordWriter(const RecordWriter&) = delete;
    RecordWriter& operator=(const RecordWriter&) = delete;

    // Producer (the device thread while recording runs; the user-interface
    // thread once the device is reset): queues whole interleaved frames.
    // False, counted as an overrun, when the queue has no room for them.
    bool Push(std::span<const std::uint8_t> frames) noexcept;
    // User-interface thread: the writer stores what is queued and then ends;
    // Done() tells when it has. The spools of a RAM take must be emptied
    // meanwhile, or the writer waits for them.
    void RequestFinish();
    bool Done() const { return m_done.load(std::memory_order_acquire); }
    // The writer drops whatever is still queued and ends at once.
    void Abandon();

    // Frames stored in every track (hard disk: written; RAM: in the spools).
    SampleCount FramesStored() const { return m_stored.load(std::memory_order_acquire); }
    // Frames the queue had no room for.
    std::int64_t Overruns() const { return m_overruns.load(); }
    // The errno of a failed write to a block file, 0 while none failed.
    int WriteError() const { return m_error.load(std::memory_order_acquire); }
    // The largest sample (0..127, as the meters count) of a channel since the
    // last call.
    std::int32_t TakePeak(int channel) { return m_peaks[channel ? 1 : 0].exchange(0); }
    // Hard disk: held while the block files are sized to what is stored, so
    // that no write runs meanwhile; try only: the user-interface thread
    // never waits for the disk.
    std::unique_lock<std::mutex> TryHoldFiles() { return std::unique_lock(m_files, std::try_to_lock); }
    std::unique_lock<std::mutex> HoldFiles() { return std::unique_lock(m_files); }
    // RAM: takes the next count samples of a channel's spool (track bytes).
    bool TakeSpooled(int channel, std::span<std::uint8_t> out);

private:
    void Run();
    void Store(std::span<const std::uint8_t> frames);
    std::int64_t WriteFile(int fd, std::int64_t offset, std::span<const std::uint8_t> bytes);

    std::int32_t m_channels;
    std::int32_t m_width;
    std::uint32_t m_align;
    std::array<Destination, 2> m_destinations{};
    bool m_hardDisk = false;
    ByteRing m_queue;
    std::vector<std::unique_ptr<ByteRing>> m_spools;
    std::array<std::vector<std::uint8_t>, 2> m_split;
    std::array<std::int64_t, 2> m_written{0, 0}; // hard disk: bytes written per track
    std::atomic<SampleCount> m_stored{0};
    std::atomic<std::int64_t> m_overruns{0};
    std::atomic<int> m_error{0};
    std::array<std::atomic<std::int32_t>, 2> m_peaks{};
    std::atomic<bool> m_finish{false};
    std::atomic<bool> m_abandon{false};
    std::atomic<bool> m_done{false};
    std::mutex m_files;
    std::thread m_thread;
};

} // namespace twr
