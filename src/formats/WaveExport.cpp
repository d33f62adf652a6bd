/*
 * Exports a physical 8- or 16-bit mono or stereo project as a PCM WAVE file. ExportWave checks the
 * project and computes the data size. WriteWaveHeader then writes the RIFF or RF64 header.
 * WriteFrames pulls each track through its own TrackReader and interleaves the samples behind that
 * header. Finally a pad byte evens out odd data and the AtomicFile is committed. The header has to
 * come first, because every later step only appends to out.
 */
#include "formats/WaveExport.h"

#include "core/AtomicFile.h"
#include "core/SampleInfo.h"
#include "core/ShowMessage.h"
#include "core/TrackReader.h"
#include "formats/ByteOrder.h"
#include "project/Project.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <vector>

namespace twr {

namespace {

// Marks the files this program wrote (an INFO software entry).
constexpr char kSoftwareText[] = "made by Tonewright ";
// 4 + 8 + 20 = 32 bytes: the INFO form type, the ISFT chunk header, and the text with its
// terminating zero (19 characters plus one). That length is even, so the ISFT chunk needs no pad
// byte.
constexpr std::size_t kInfoChunkSize = 4 + 8 + sizeof kSoftwareText; // "INFO" + ISFT chunk
constexpr std::size_t kFramesPerPiece = 16384;

// The ds64 table length is always written as 0, so no further chunk sizes follow the three 64-bit
// fields.
constexpr std::size_t kDs64ChunkSize = 28; // RIFF size, data size, frame count (64 bits each), table length
constexpr std::uint32_t kSizeInDs64 = 0xFFFFFFFF;
// The RIFF form's bytes besides the samples and the ds64 chunk: "WAVE", the
// fmt chunk, the INFO list and the data chunk's header.
constexpr auto kFormOverhead = static_cast<std::int64_t>(4 + (8 + 16) + (8 + kInfoChunkSize) + 8);

// RIFF sizes have 32 bits; a file whose samples do not fit is written as
// RF64, whose "ds64" chunk carries the 64-bit sizes.
bool NeedsRf64(std::int64_t dataBytes)
{
    // With the 76-byte overhead (4 + 24 + 40 + 8), 4294967218 data bytes still fit (76 +
    // 4294967218 = 0xFFFFFFFE). 4294967219 bytes plus their pad byte reach 0x100000000 and need
    // RF64.
    return kFormOverhead + dataBytes + (dataBytes & 1) > 0xFFFFFFFFLL;
}

// Interleaves the tracks' samples frame by frame into the file.
bool WriteFrames(AtomicFile& out, Project* project, std::int32_t width)
{
    const auto channels = static_cast<std::size_t>(project->trackCount);
    std::vector<std::unique_ptr<TrackReader>> readers;
    // One reader per track, in list order, so track c becomes channel c of every frame; any reader
    // that fails to open ends the export.
    for (SampleInfo* track : Nodes<SampleInfo>(project->tracks)) {
        readers.push_back(std::make_unique<TrackReader>(track));
        if (!readers.back()->Ok())
            return false;
    }
    // The buffer holds at most 16384 frames and no more than the project needs. The lower bound 1
    // keeps it non-empty for an empty project, whose loop then never runs.
    const auto pieceFrames = static_cast<std::size_t>(std::clamp<std::int64_t>(project->length, 1, kFramesPerPiece));
    std::vector<std::uint8_t> frames(pieceFrames * channels * static_cast<std::size_t>(width));
    // Bytes a reader delivered that are not yet written; they carry over to the next piece when
    // another track delivered fewer frames.
    std::array<std::span<const std::uint8_t>, 2> pending{};
    std::int64_t left = project->length;
    while (left > 0) {
        std::size_t count =
            static_cast<std::size_t>(std::min<std::int64_t>(left, static_cast<std::int64_t>(pieceFrames)));
        for (std::size_t c = 0; c < channels; ++c) {
            if (pending[c].empty())
                pending[c] = readers[c]->Next(kFramesPerPiece * static_cast<std::size_t>(width));
            // A reader that runs dry before the project's length is written fails the export.
            if (pending[c].empty())
                return false;
            // A piece is only as long as the shortest pending span, so each written frame has a
            // sample from every track. For example, with 16384 frames left and one track holding
            // 5000 frames, only 5000 are interleaved and the other track's rest waits.
            count = std::min(count, pending[c].size() / static_cast<std::size_t>(width));
        }
        for (std::size_t c = 0; c < channels; ++c) {
            const std::uint8_t* in = pending[c].data();
            // Track c's sample sits at byte c * width of each frame, and the next frame is stride
            // bytes further on: stereo 16-bit gives offsets 0 and 2 with stride 4.
            std::uint8_t* o = frames.data() + c * static_cast<std::size_t>(width);
            const std::size_t stride = channels * static_cast<std::size_t>(width);
            if (width == 1) {
                // Adding 0x80 with wrap-around turns each byte into the unsigned 8-bit form the
                // header promises: 0x00 becomes 0x80 and 0xFF becomes 0x7F.
                for (std::size_t i = 0; i < count; ++i, o += stride)
                    *o = static_cast<std::uint8_t>(in[i] + 0x80);
            }
            else {
                for (std::size_t i = 0; i < count; ++i, o += stride) {
                    // The sample is copied out in native byte order, with memcpy rather than a
                    // possibly unaligned read, and written little-endian.
                    std::int16_t v = 0;
                    std::memcpy(&v, in + 2 * i, 2);
                    PutI16LE(std::span<std::uint8_t>(o, 2), 0, v);
                }
            }
            pending[c] = pending[c].subspan(count * static_cast<std::size_t>(width));
        }
        out.Write(std::span<const std::uint8_t>(frames.data(), count * channels * static_cast<std::size_t>(width)));
        left -= static_cast<std::int64_t>(count);
    }
    return true;
}

} // namespace

void WriteWaveHeader(AtomicFile& out, std::int32_t channels, std::int32_t bits, std::int32_t rate,
                     std::int64_t dataBytes, std::int64_t frames)
{
    const bool rf64 = NeedsRf64(dataBytes);
    // Bytes per frame, e.g. 2 channels * 16 bits / 8 = 4; at 44100 Hz the byte rate written below
    // is then 176400.
    const auto blockAlign = static_cast<std::uint32_t>(channels * bits / 8);
    const std::int64_t ds64Bytes = rf64 ? 8 + static_cast<std::int64_t>(kDs64ChunkSize) : 0;
    // Counts everything behind the RIFF size field, including the ds64 chunk when present and the
    // pad byte an odd data size gets.
    const std::int64_t riffSize = kFormOverhead + ds64Bytes + dataBytes + (dataBytes & 1);
    // Room for the largest header, 120 bytes with ds64; a plain RIFF header uses only the first
    // 84.
    std::array<std::uint8_t, 12 + 8 + kDs64ChunkSize + 24 + 8 + kInfoChunkSize + 8> h{};
    std::memcpy(h.data(), rf64 ? "RF64" : "RIFF", 4);
    // In RF64 both 32-bit size fields hold 0xFFFFFFFF and the real sizes sit in ds64.
    PutU32LE(h, 4, rf64 ? kSizeInDs64 : static_cast<std::uint32_t>(riffSize));
    std::memcpy(h.data() + 8, "WAVE", 4);
    std::size_t at = 12;
    if (rf64) {
        const auto put64 = [&](std::size_t where, std::int64_t value) {
            PutU32LE(h, where, static_cast<std::uint32_t>(value));
            PutU32LE(h, where + 4, static_cast<std::uint32_t>(static_cast<std::uint64_t>(value) >> 32));
        };
        std::memcpy(h.data() + at, "ds64", 4);
        PutU32LE(h, at + 4, kDs64ChunkSize);
        put64(at + 8, riffSize);
        put64(at + 16, dataBytes);
        put64(at + 24, frames);
        PutU32LE(h, at + 32, 0);
        at += 8 + kDs64ChunkSize;
    }
    std::memcpy(h.data() + at, "fmt ", 4);
    PutU32LE(h, at + 4, 16);
    // Format tag 1 is integer PCM, in the 16-byte base form with no extension.
    PutU16LE(h, at + 8, 1);
    PutU16LE(h, at + 10, static_cast<std::uint16_t>(channels));
    PutU32LE(h, at + 12, static_cast<std::uint32_t>(rate));
    PutU32LE(h, at + 16, static_cast<std::uint32_t>(rate) * blockAlign);
    PutU16LE(h, at + 20, static_cast<std::uint16_t>(blockAlign));
    PutU16LE(h, at + 22, static_cast<std::uint16_t>(bits));
    at += 24;
    std::memcpy(h.data() + at, "LIST", 4);
    PutU32LE(h, at + 4, kInfoChunkSize);
    std::memcpy(h.data() + at + 8, "INFOISFT", 8);
    PutU32LE(h, at + 16, sizeof kSoftwareText);
    std::memcpy(h.data() + at + 20, kSoftwareText, sizeof kSoftwareText);
    at += 8 + kInfoChunkSize;
    std::memcpy(h.data() + at, "data", 4);
    PutU32LE(h, at + 4, rf64 ? kSizeInDs64 : static_cast<std::uint32_t>(dataBytes));
    at += 8;
    // Only the bytes actually filled are written, so the unused ds64 room of a plain RIFF header
    // is left out.
    out.Write(std::span<const std::uint8_t>(h.data(), at));
}

bool ExportWave(Project* project, const char* path)
{
    if (!RequirePhysical(project))
        return false;
    const SampleInfo* first = GetTrack(project, 0);
    if (!first || (first->bits != 8 && first->bits != 16)) {
        ShowMessage("Export only with 8- or 16-bit projects");
        return false;
    }
    if (project->trackCount != 1 && project->trackCount != 2) {
        ShowMessage("Export only with Mono- or Stereo-projects");
        return false;
    }
    const std::int32_t width = first->bytesPerSample;
    if (project->sampleRate <= 0) {
        ShowMessageF("Invalid sample rate %d: the project is not exported\n", project->sampleRate);
        return false;
    }
    // For example, 100000 frames * 2 tracks * 2 bytes = 400000. An odd size arises only with one
    // track and an odd length * width.
    const std::int64_t dataBytes = static_cast<std::int64_t>(project->length) * project->trackCount * width;
    AtomicFile out(path);
    WriteWaveHeader(out, project->trackCount, first->bits, project->sampleRate, dataBytes, project->length);
    if (!WriteFrames(out, project, width))
        return ShowWriteFailure(path, "cannot read the samples");
    // The pad byte completes the even size that riffSize in the header already counted.
    if (dataBytes & 1)
        out.WriteZeros(1);
    if (!out.Commit())
        return ShowWriteFailure(path, out.ErrorText());
    return true;
}

} // namespace twr
