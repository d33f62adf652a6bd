/*
 * Copies raw sample bytes from a file straight into the blocks of a RAM project's tracks.
 * FillTracks chooses between two paths: sequential, which reads each track's blocks one after
 * another directly from the file, and interleaved, which reads through ChunkSource in pieces of up
 * to 4 MiB and splits every frame among the current blocks of all tracks, walking their block
 * lists in step. Both turn unsigned 8-bit bytes into signed ones, tell the optional listener how
 * far each track is filled, and advance the progress bar once per block. A short read returns
 * false, leaving the blocks read until then filled.
 */
#include "formats/TrackFill.h"

#include "core/BlockEntry.h"
#include "core/MinList.h"
#include "core/Progress.h"
#include "core/SampleInfo.h"
#include "formats/FileAccess.h"
#include "project/Project.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <memory>
#include <span>
#include <vector>

namespace twr {

namespace {

// Track samples are kept in host order; the files are little-endian.
static_assert(std::endian::native == std::endian::little, "sample blocks are filled as little-endian words");

// The most bytes the interleaved path buffers at once; a smaller file gets a buffer of its own
// size.
constexpr std::size_t kReadChunk = 4u << 20;

// Adding 0x80 with wraparound moves unsigned silence 0x80 to 0 and 0x00 to 0x80, the signed byte
// -128; other codings already match the block layout.
void ConvertInPlace(std::uint8_t* data, std::size_t bytes, SampleCoding coding)
{
    if (coding == SampleCoding::Unsigned8) {
        for (std::size_t i = 0; i < bytes; ++i)
            data[i] = static_cast<std::uint8_t>(data[i] + 0x80);
    }
}

// Sum of all tracks' blocks: the number of progress steps.
std::int32_t CountBlocks(Project* project)
{
    std::int32_t blocks = 0;
    for (SampleInfo* track : Nodes<SampleInfo>(project->tracks))
        blocks += track->blockCount;
    return blocks;
}

// Starts the progress bar when built and ends it when destroyed, so every return path ends it.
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

// index counts tracks in list order, so the listener gets the track index and the byte end of each
// block read.
bool FillSequential(FileAccess& file, const char* path, Project* project, SampleCoding coding, FillListener* listener)
{
    BlockProgress progress(CountBlocks(project));
    std::size_t index = 0;
    for (SampleInfo* track : Nodes<SampleInfo>(project->tracks)) {
        for (BlockEntry* block : Nodes<BlockEntry>(track->blocks)) {
            // Blocks that are not resident or have no data take no bytes from the file.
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
    // m_size is min(total, 4 MiB); the buffer is allocated uninitialised.
    ChunkSource(FileAccess& file, const char* path, std::int64_t total)
        : m_file(file),
          m_path(path),
          m_left(total),
          m_size(static_cast<std::size_t>(std::min<std::int64_t>(total, kReadChunk))),
          // Filled by reads before anything is taken from it.
          m_buffer(std::make_unique_for_overwrite<std::uint8_t[]>(m_size))
    {}

    // The next count bytes (count <= the chunk size), or an empty span after
    // a short read.
    std::span<const std::uint8_t> Take(std::size_t count)
    {
        // When fewer than count bytes are buffered, the unread tail moves to the front and the
        // rest is refilled up to m_size or the bytes left in total. With 4 MiB buffered, 100
        // unread and count 8192, the 100 bytes move and up to 4 MiB - 100 bytes are read.
        if (m_end - m_pos < count) {
            std::memmove(m_buffer.get(), m_buffer.get() + m_pos, m_end - m_pos);
            m_end -= m_pos;
            m_pos = 0;
            const auto want =
                static_cast<std::size_t>(std::min<std::int64_t>(m_left, static_cast<std::int64_t>(m_size - m_end)));
            if (want > 0) {
                const std::int32_t got =
                    m_file.ReadChecked(std::span<std::uint8_t>(m_buffer.get() + m_end, want), m_path);
                // A short read returns empty without adding the partial bytes to m_end.
                if (got != static_cast<std::int32_t>(want))
                    return {};
                m_end += want;
                m_left -= static_cast<std::int64_t>(want);
            }
            // The file part is used up but still holds fewer than count bytes.
            if (m_end - m_pos < count)
                return {};
        }
        // The span points into the buffer, so it stays valid only until the next Take moves or
        // overwrites it.
        std::span<const std::uint8_t> out(m_buffer.get() + m_pos, count);
        m_pos += count;
        return out;
    }

private:
    FileAccess& m_file;
    const char* m_path;
    std::int64_t m_left;
    std::size_t m_size;
    std::unique_ptr<std::uint8_t[]> m_buffer;
    std::size_t m_pos = 0;
    std::size_t m_end = 0;
};

// Builds each value from its low then high byte: bytes 0x34 0x12 become 0x1234. Stereo takes a
// loop of its own with the same result.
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

// Writes the blocks as bytes; offset is 0x80 for unsigned input and 0 for signed.
void Deinterleave8(std::span<const std::uint8_t> in, std::span<std::int16_t* const> out, std::size_t frames,
                   std::uint8_t offset)
{
    const std::size_t channels = out.size();
    const std::uint8_t* p = in.data();
    for (std::size_t f = 0; f < frames; ++f)
        for (std::size_t c = 0; c < channels; ++c, ++p)
            reinterpret_cast<std::uint8_t*>(out[c])[f] = static_cast<std::uint8_t>(*p + offset);
}

// Collects the first block of each track; more tracks than kMaxTracks, or a count differing from
// trackCount, returns false before anything is read.
bool FillInterleaved(FileAccess& file, const char* path, Project* project, SampleCoding coding, FillListener* listener)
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
    // Width and length come from the first track: 1000 samples of 2 bytes in 2 tracks make 4000
    // bytes to read.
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
        // Each track's current block must exist, have data and match track 0's size; otherwise the
        // fill stops with false.
        for (std::size_t c = 0; c < channels; ++c) {
            if (!blocks[c] || blocks[c]->size != size || !blocks[c]->data)
                return false;
            targets[c] = reinterpret_cast<std::int16_t*>(blocks[c]->data);
        }
        // An 8192-byte block of 16-bit samples holds 4096 frames, so 8192 * channels bytes are
        // taken from the file for this step.
        const auto frames = static_cast<std::size_t>(size / width);
        const std::span<const std::uint8_t> in = source.Take(static_cast<std::size_t>(size) * channels);
        if (in.empty())
            return false;
        const std::span<std::int16_t* const> out(targets.data(), channels);
        if (coding == SampleCoding::Signed16LE)
            Deinterleave16(in, out, frames);
        else
            Deinterleave8(in, out, frames, coding == SampleCoding::Unsigned8 ? 0x80 : 0);
        // After each step every track's listener call and progress step follow, then its block
        // advances; the loop ends when track 0 has no next block.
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
    // One track reads the same either way, so it takes the simpler sequential path.
    if (layout == ChannelLayout::Sequential || project->trackCount == 1)
        return FillSequential(file, path, project, coding, listener);
    return FillInterleaved(file, path, project, coding, listener);
}

} // namespace twr
