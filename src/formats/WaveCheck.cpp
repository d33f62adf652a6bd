#include "formats/WaveCheck.h"

#include "core/ShowMessage.h"
#include "formats/ByteOrder.h"
#include "formats/FileAccess.h"

#include <algorithm>
#include <array>
#include <optional>
#include <string>
#include <vector>

namespace twr {

namespace {

struct Chunk {
    std::array<std::uint8_t, 4> id{};
    std::int64_t dataStart = 0; // first byte behind the 8-byte chunk header
    std::int64_t size = 0;      // as stored
};

// Leading chunks tolerated in front of the RIFF chunk.
constexpr int kMaxTopLevelChunks = 16;
// Chunks looked at inside the RIFF chunk: real files have a handful; a
// damaged one full of empty chunks must not keep the reader busy for long.
constexpr int kMaxChunks = 100000;

std::optional<Chunk> ReadChunkHeader(FileAccess& file, std::int64_t at, std::int64_t limit)
{
    if (at + 8 > limit)
        return std::nullopt;
    file.Seek(at, SeekFrom::Start);
    std::array<std::uint8_t, 8> header{};
    if (file.ReadQuiet(header) != 8)
        return std::nullopt;
    Chunk chunk;
    std::copy_n(header.begin(), 4, chunk.id.begin());
    chunk.dataStart = at + 8;
    chunk.size = GetU32LE(header, 4);
    return chunk;
}

// Next chunk position: chunks are padded to an even size.
std::int64_t NextChunk(const Chunk& chunk)
{
    return chunk.dataStart + chunk.size + (chunk.size & 1);
}

// RF64 keeps the real sizes of the RIFF and data chunks in its "ds64"
// chunk; the 32-bit fields then hold 0xFFFFFFFF.
constexpr std::int64_t kSizeInDs64 = 0xFFFFFFFF;

struct Ds64 {
    std::int64_t riffSize = -1;
    std::int64_t dataSize = -1;
};

// Sets tooMany when the chunk limit ends the search (a damaged file).
std::optional<Chunk> FindChunk(FileAccess& file, std::int64_t from, std::int64_t limit, const char (&id)[5],
                               bool& tooMany)
{
    int chunks = 0;
    for (std::int64_t at = from; at + 8 <= limit;) {
        if (chunks++ == kMaxChunks) {
            tooMany = true;
            return std::nullopt;
        }
        const std::optional<Chunk> chunk = ReadChunkHeader(file, at, limit);
        if (!chunk)
            return std::nullopt;
        if (TagIs(chunk->id, id))
            return chunk;
        at = NextChunk(*chunk);
    }
    return std::nullopt;
}

// The RIFF (or RF64 / BW64) chunk of form type WAVE; its body ends at the
// returned limit.
std::optional<Chunk> FindRiffWave(FileAccess& file, std::int64_t fileSize, bool& rf64)
{
    std::int64_t at = 0;
    for (int n = 0; n < kMaxTopLevelChunks && at + 12 <= fileSize; ++n) {
        const std::optional<Chunk> chunk = ReadChunkHeader(file, at, fileSize);
        if (!chunk)
            return std::nullopt;
        const bool wide = TagIs(chunk->id, "RF64") || TagIs(chunk->id, "BW64");
        if (TagIs(chunk->id, "RIFF") || wide) {
            std::array<std::uint8_t, 4> form{};
            if (file.ReadQuiet(form) == 4 && TagIs(form, "WAVE")) {
                rf64 = wide;
                return chunk;
            }
        }
        at = NextChunk(*chunk);
    }
    return std::nullopt;
}

// The ds64 chunk must come first in an RF64 body.
std::optional<Ds64> ReadDs64(FileAccess& file, std::int64_t bodyStart, std::int64_t fileSize)
{
    const std::optional<Chunk> chunk = ReadChunkHeader(file, bodyStart, fileSize);
    if (!chunk || !TagIs(chunk->id, "ds64") || chunk->size < 16)
        return std::nullopt;
    std::array<std::uint8_t, 16> body{};
    if (file.ReadQuiet(body) != 16)
        return std::nullopt;
    const auto get64 = [&](std::size_t at) {
        return static_cast<std::int64_t>(GetU32LE(body, at)) |
               (static_cast<std::int64_t>(GetU32LE(body, at + 4)) << 32);
    };
    Ds64 sizes;
    sizes.riffSize = get64(0);
    sizes.dataSize = get64(8);
    if (sizes.riffSize < 0 || sizes.dataSize < 0)
        return std::nullopt;
    return sizes;
}

class ProblemReporter {
public:
    ProblemReporter(DetectedHeaders& headers, WaveMessages mode) : m_headers(headers), m_mode(mode) {}
    bool Fail(const std::string& text)
    {
        if (m_mode == WaveMessages::Show)
            ShowMessage(text);
        else
            m_headers.waveProblem = text;
        return false;
    }

private:
    DetectedHeaders& m_headers;
    WaveMessages m_mode;
};

} // namespace

bool CheckWave(FileAccess& file, const char* path, DetectedHeaders& headers, WaveMessages messages)
{
    ProblemReporter report(headers, messages);
    const std::int64_t fileSize = file.Size();
    bool rf64 = false;
    std::optional<Chunk> riff = FindRiffWave(file, fileSize, rf64);
    if (!riff)
        return false;
    const std::int64_t bodyStart = riff->dataStart + 4;
    std::optional<Ds64> ds64;
    if (rf64) {
        ds64 = ReadDs64(file, bodyStart, fileSize);
        if (!ds64)
            return report.Fail("Wave-file defect!");
        if (riff->size == kSizeInDs64)
            riff->size = ds64->riffSize;
    }
    // Streaming writers leave the RIFF size at 0 or 0xFFFFFFFF: the body then
    // reaches to the end of the file.
    std::int64_t riffEnd = riff->dataStart + riff->size;
    if (riff->size < 4 || riffEnd > fileSize)
        riffEnd = fileSize;

    bool tooMany = false;
    const auto refuseChunks = [&] {
        headers.refusal = std::string("File damaged (more than ") + std::to_string(kMaxChunks) + " chunks)\n " +
                          (path ? path : "") + "\n";
        return false;
    };
    const std::optional<Chunk> format = FindChunk(file, bodyStart, riffEnd, "fmt ", tooMany);
    if (tooMany)
        return refuseChunks();
    if (!format)
        return report.Fail("Wave-file defect!");
    // The format chunk is read whole; a size beyond the file is a short read.
    if (format->size < 16 || format->dataStart + format->size > fileSize)
        return report.Fail("Failed to read format chunk.");
    // Only the first 40 bytes carry what is used (the extensible sub-format ends there).
    std::vector<std::uint8_t> body(static_cast<std::size_t>(std::min<std::int64_t>(format->size, 40)));
    file.Seek(format->dataStart, SeekFrom::Start);
    if (file.ReadQuiet(body) != static_cast<std::int32_t>(body.size()))
        return report.Fail("Failed to read format chunk.");

    const std::uint16_t tag = GetU16LE(body, 0);
    std::uint16_t subFormat = 0;
    if (tag == kWaveFormatExtensible && body.size() >= 26)
        subFormat = GetU16LE(body, 24);
    const bool pcmLike =
        tag == kWaveFormatPcm || tag == kWaveFormatFloat ||
        (tag == kWaveFormatExtensible && (subFormat == kWaveFormatPcm || subFormat == kWaveFormatFloat));
    if (!pcmLike)
        return report.Fail("File is no PCM file");
    headers.waveFormatTag = tag;
    headers.waveSubFormat = subFormat;
    headers.sample.bits = GetU16LE(body, 14);
    headers.sample.channels = GetU16LE(body, 2);
    headers.sample.rate = GetI32LE(body, 4);
    // A rate of 0 (or one beyond what a signed field holds) cannot be played
    // or written back; such a file is refused, not imported.
    if (headers.sample.rate <= 0) {
        headers.refusal = std::string("Invalid sample rate ") + std::to_string(GetU32LE(body, 4)) + " in File " +
                          (path ? path : "") + "\n";
        return false;
    }

    // Some writers put the data chunk in front of the format chunk, so the
    // whole RIFF body is searched.
    std::optional<Chunk> data = FindChunk(file, bodyStart, riffEnd, "data", tooMany);
    if (tooMany)
        return refuseChunks();
    if (!data)
        return report.Fail("WAVE file has no data chunk.");
    if (ds64 && data->size == kSizeInDs64)
        data->size = ds64->dataSize;
    // A data size beyond the end of the file (a cut-off or still-growing
    // recording) counts only the bytes that are there.
    const std::int64_t available = std::max<std::int64_t>(0, fileSize - data->dataStart);
    const std::int64_t dataBytes = std::min<std::int64_t>(data->size, available);
    headers.dataBytes = dataBytes;
    headers.declaredDataBytes = data->size;
    headers.sample.length = static_cast<std::int32_t>(std::min<std::int64_t>(dataBytes, INT32_MAX));
    headers.sample.format = KindCode(FileKind::Wave);
    if (dataBytes == 0)
        return report.Fail("File does not contain sample data");
    headers.dataStart = data->dataStart;
    file.Seek(data->dataStart, SeekFrom::Start);
    return true;
}

} // namespace twr
