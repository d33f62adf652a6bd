#include "formats/TrackFill.h"

#include "core/BlockEntry.h"
#include "core/MinList.h"
#include "core/Progress.h"
#include "core/SampleInfo.h"
#include "formats/FileAccess.h"
#include "project/Project.h"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <span>
#include <stop_token>
#include <thread>
#include <vector>

namespace twr {

namespace {

// Track samples are kept in host order; the files are little-endian.
static_assert(std::endian::native == std::endian::little, "sample blocks are filled as little-endian words");

constexpr std::size_t kReadChunk = 4u << 20;

void ConvertInPlace(std::uint8_t* data, std::size_t bytes, SampleCoding coding)
{
    if (coding == SampleCoding::Unsigned8) {
        for (std::size_t i = 0; i < bytes; ++i)
            data[i] = static_cast<std::uint8_t>(data[i] + 0x80);
    }
}

std::int32_t CountBlocks(Project* project)
{
    std::int32_t blocks = 0;
    for (SampleInfo* track : Nodes<SampleInfo>(project->tracks))
        blocks += track->blockCount;
    return blocks;
}

// A piece of sample memory that the reader will fill.
struct MemoryRun {
    std::uint8_t* start;
    std::size_t bytes;
};

// Below this much sample memory the readier is not worth its thread.
constexpr std::size_t kReadyMinimum = std::size_t{8} << 20;
// Contiguous blocks are readied together up to this size.
constexpr std::size_t kReadyRun = std::size_t{2} << 20;

// The memory of the project's blocks in the order the reader fills it:
// track after track, or, for interleaved files, row of blocks after row of
// blocks (contiguous blocks of a track are one run).
std::vector<MemoryRun> BlocksInFillOrder(Project* project, bool sequential)
{
    struct Placed {
        std::size_t row;
        MemoryRun run;
    };
    std::vector<Placed> placed;
    std::size_t total = 0;
    std::size_t track = 0;
    for (SampleInfo* info : Nodes<SampleInfo>(project->tracks)) {
        std::size_t row = 0;
        for (BlockEntry* block : Nodes<BlockEntry>(info->blocks)) {
            if (block->data && block->size > 0) {
                const auto size = static_cast<std::size_t>(block->size);
                MemoryRun* last = placed.empty() ? nullptr : &placed.back().run;
                if (last && last->start + last->bytes == block->data && last->bytes + size <= kReadyRun)
                    last->bytes += size;
                else
                    placed.push_back({sequential ? track : row, {block->data, size}});
                total += size;
            }
            ++row;
        }
        ++track;
    }
    if (total < kReadyMinimum)
        return {};
    std::stable_sort(placed.begin(), placed.end(), [](const Placed& a, const Placed& b) { return a.row < b.row; });
    std::vector<MemoryRun> runs;
    runs.reserve(placed.size());
    for (const Placed& p : placed)
        runs.push_back(p.run);
    return runs;
}

// Has the kernel provide the pages of fresh sample memory (zeroed, mapped
// writable) on a thread of its own, ahead of the reader, which then only
// copies. The contents are never touched, so the reader may overtake it.
class PageReadier {
public:
    explicit PageReadier(std::vector<MemoryRun> runs) : m_runs(std::move(runs))
    {
#ifdef MADV_POPULATE_WRITE
        if (!m_runs.empty())
            m_thread = std::jthread([this](const std::stop_token& stop) { Run(stop); });
#endif
    }
    PageReadier(const PageReadier&) = delete;
    PageReadier& operator=(const PageReadier&) = delete;
    ~PageReadier() = default; // stops and joins the thread

private:
    void Run([[maybe_unused]] const std::stop_token& stop) const
    {
#ifdef MADV_POPULATE_WRITE
        const auto page = static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE));
        for (const MemoryRun& run : m_runs) {
            if (stop.stop_requested())
                return;
            const auto address = reinterpret_cast<std::uintptr_t>(run.start);
            const std::uintptr_t first = address & ~(page - 1);
            const std::uintptr_t end = (address + run.bytes + page - 1) & ~(page - 1);
            // A system without the request has nothing to be readied.
            if (::madvise(run.start - (address - first), end - first, MADV_POPULATE_WRITE) != 0 && errno == EINVAL)
                return;
        }
#endif
    }

    std::vector<MemoryRun> m_runs;
    std::jthread m_thread;
};

class BlockProgress {
public:
    explicit BlockProgress(std::int32_t total) { StartGlobalProgress(0, total); }
    ~BlockProgress() { EndProgress(); }
    BlockProgress(const BlockProgress&) = delete;
    BlockProgress& operator=(const BlockProgress&) = delete;
    void Step() { SetGlobalProgress(++m_done); }

private:
    std::int32_t m_done = 0;
};

bool FillSequential(FileAccess& file, const char* path, Project* project, SampleCoding coding,
                    FillListener* listener)
{
    BlockProgress progress(CountBlocks(project));
    std::size_t index = 0;
    for (SampleInfo* track : Nodes<SampleInfo>(project->tracks)) {
        for (BlockEntry* block : Nodes<BlockEntry>(track->blocks)) {
            if (!block->resident || !block->data)
                continue;
            const auto size = static_cast<std::size_t>(block->size);
            if (file.ReadChecked(std::span<std::uint8_t>(block->data, size), path) != block->size)
                return false;
            ConvertInPlace(block->data, size, coding);
            if (listener)
                listener->Filled(index, block->endByte);
            progress.Step();
        }
        ++index;
    }
    return true;
}

// Reads the file in large pieces and hands them out in the sizes asked for.
class ChunkSource {
public:
    ChunkSource(FileAccess& file, const char* path, std::int64_t total)
        : m_file(file),
          m_path(path),
          m_left(total),
          m_buffer(static_cast<std::size_t>(std::min<std::int64_t>(total, kReadChunk)))
    {}

    // The next count bytes (count <= the chunk size), or an empty span after
    // a short read.
    std::span<const std::uint8_t> Take(std::size_t count)
    {
        if (m_end - m_pos < count) {
            std::memmove(m_buffer.data(), m_buffer.data() + m_pos, m_end - m_pos);
            m_end -= m_pos;
            m_pos = 0;
            const auto want = static_cast<std::size_t>(
                std::min<std::int64_t>(m_left, static_cast<std::int64_t>(m_buffer.size() - m_end)));
            if (want > 0) {
                const std::int32_t got =
                    m_file.ReadChecked(std::span<std::uint8_t>(m_buffer.data() + m_end, want), m_path);
                if (got != static_cast<std::int32_t>(want))
                    return {};
                m_end += want;
                m_left -= static_cast<std::int64_t>(want);
            }
            if (m_end - m_pos < count)
                return {};
        }
        std::span<const std::uint8_t> out(m_buffer.data() + m_pos, count);
        m_pos += count;
        return out;
    }

private:
    FileAccess& m_file;
    const char* m_path;
    std::int64_t m_left;
    std::vector<std::uint8_t> m_buffer;
    std::size_t m_pos = 0;
    std::size_t m_end = 0;
};

void Deinterleave16(std::span<const std::uint8_t> in, std::span<std::int16_t* const> out, std::size_t frames)
{
    const std::size_t channels = out.size();
    if (channels == 2) {
        std::int16_t* left = out[0];
        std::int16_t* right = out[1];
        const std::uint8_t* p = in.data();
        for (std::size_t f = 0; f < frames; ++f, p += 4) {
            left[f] = static_cast<std::int16_t>(p[0] | (p[1] << 8));
            right[f] = static_cast<std::int16_t>(p[2] | (p[3] << 8));
        }
        return;
    }
    const std::uint8_t* p = in.data();
    for (std::size_t f = 0; f < frames; ++f)
        for (std::size_t c = 0; c < channels; ++c, p += 2)
            out[c][f] = static_cast<std::int16_t>(p[0] | (p[1] << 8));
}

void Deinterleave8(std::span<const std::uint8_t> in, std::span<std::int16_t* const> out, std::size_t frames,
                   std::uint8_t offset)
{
    const std::size_t channels = out.size();
    const std::uint8_t* p = in.data();
    for (std::size_t f = 0; f < frames; ++f)
        for (std::size_t c = 0; c < channels; ++c, ++p)
            reinterpret_cast<std::uint8_t*>(out[c])[f] = static_cast<std::uint8_t>(*p + offset);
}

bool FillInterleaved(FileAccess& file, const char* path, Project* project, SampleCoding coding,
                     FillListener* listener)
{
    const auto channels = static_cast<std::size_t>(project->trackCount);
    std::array<BlockEntry*, kMaxTracks> blocks{};
    std::array<SampleInfo*, kMaxTracks> tracks{};
    std::size_t t = 0;
    for (SampleInfo* track : Nodes<SampleInfo>(project->tracks)) {
        if (t == kMaxTracks)
            return false;
        tracks[t] = track;
        blocks[t++] = static_cast<BlockEntry*>(FirstNode(&track->blocks));
    }
    if (t != channels || channels == 0)
        return false;
    const std::int32_t width = tracks[0]->bytesPerSample;
    const std::int64_t total =
        static_cast<std::int64_t>(tracks[0]->length) * width * static_cast<std::int64_t>(channels);
    ChunkSource source(file, path, total);
    BlockProgress progress(CountBlocks(project));
    std::array<std::int16_t*, kMaxTracks> targets{};
    // Tracks of one project have the same length and bits, so their blocks
    // line up: block i of every track covers the same samples.
    while (blocks[0]) {
        const std::int32_t size = blocks[0]->size;
        for (std::size_t c = 0; c < channels; ++c) {
            if (!blocks[c] || blocks[c]->size != size || !blocks[c]->data)
                return false;
            targets[c] = reinterpret_cast<std::int16_t*>(blocks[c]->data);
        }
        const auto frames = static_cast<std::size_t>(size / width);
        const std::span<const std::uint8_t> in = source.Take(static_cast<std::size_t>(size) * channels);
        if (in.empty())
            return false;
        const std::span<std::int16_t* const> out(targets.data(), channels);
        if (coding == SampleCoding::Signed16LE)
            Deinterleave16(in, out, frames);
        else
            Deinterleave8(in, out, frames, coding == SampleCoding::Unsigned8 ? 0x80 : 0);
        for (std::size_t c = 0; c < channels; ++c) {
            if (listener)
                listener->Filled(c, blocks[c]->endByte);
            blocks[c] = static_cast<BlockEntry*>(NextNode(blocks[c]));
            progress.Step();
        }
    }
    return true;
}

} // namespace

bool FillTracks(FileAccess& file, const char* path, Project* project, SampleCoding coding, ChannelLayout layout,
                FillListener* listener)
{
    const bool sequential = layout == ChannelLayout::Sequential || project->trackCount == 1;
    PageReadier readier(BlocksInFillOrder(project, sequential));
    if (sequential)
        return FillSequential(file, path, project, coding, listener);
    return FillInterleaved(file, path, project, coding, listener);
}

} // namespace twr
