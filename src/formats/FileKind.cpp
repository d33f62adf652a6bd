#include "formats/FileKind.h"

#include "formats/ByteOrder.h"
#include "formats/DumpFile.h"
#include "formats/FileAccess.h"
#include "formats/WaveCheck.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <string>
#include <vector>

namespace twr {

namespace {

using Tag = std::array<std::uint8_t, 4>;

constexpr std::uint32_t kChanStereo = 6;
// Chunks looked at before the BODY chunk (or in any other FORM): real files
// have a handful; more only come from damaged or hostile files, on which
// other readers may spin for ever.
constexpr int kMaxIffChunks = 1000;

void RefuseChunkCount(DetectedHeaders& headers, const char* path)
{
    char text[600];
    std::snprintf(text, sizeof text, "File damaged (more than %d chunks)\n %s\n", kMaxIffChunks, path);
    headers.refusal = text;
}

// A file that breaks off or names a type the program does not know is
// refused with the reason; the loaders are never given it.
void RefuseDamaged(DetectedHeaders& headers, const char* path, const std::string& reason)
{
    headers.refusal = "File damaged (" + reason + ")\n " + (path ? path : "") + "\n";
}

// A tag as text for a message: bytes that are no printable ASCII as '?'.
std::string TagText(std::span<const std::uint8_t> tag)
{
    std::string text;
    for (const std::uint8_t byte : tag)
        text += (byte >= 0x20 && byte < 0x7F) ? static_cast<char>(byte) : '?';
    return text;
}

// A FORM of another type (AIFF and its kin) goes to libsndfile; its chunks
// are counted first so that an absurd count is refused instead.
FileKind CountForeignFormChunks(FileAccess& file, const char* path, DetectedHeaders& headers)
{
    const std::int64_t size = file.Size();
    std::int64_t at = file.Position();
    for (int chunks = 0; at + 8 <= size; ++chunks) {
        if (chunks == kMaxIffChunks) {
            RefuseChunkCount(headers, path);
            break;
        }
        file.Seek(at, SeekFrom::Start);
        std::array<std::uint8_t, 8> header{};
        if (file.ReadQuiet(header) != 8)
            break;
        const std::uint32_t chunkSize = GetU32BE(header, 4);
        at += 8 + static_cast<std::int64_t>(chunkSize) + (chunkSize & 1);
    }
    return FileKind::Unknown;
}

bool ReadTag(FileAccess& file, const char* path, Tag& tag)
{
    return file.ReadChecked(tag, path) == 4;
}

bool ReadTagQuiet(FileAccess& file, Tag& tag)
{
    return file.ReadQuiet(tag) == 4;
}

// IFF: after "FORM". Numbers are big-endian. Returns 6, 7, 2 or 0.
FileKind CheckIff(FileAccess& file, const char* path, DetectedHeaders& headers)
{
    std::array<std::uint8_t, 8> form{};
    if (file.ReadQuiet(form) != 8) {
        RefuseDamaged(headers, path, "the FORM header is cut off");
        return FileKind::Short;
    }
    if (!TagIs(std::span<const std::uint8_t>(form).subspan(4), "8SVX"))
        return CountForeignFormChunks(file, path, headers);
    // The chunk behind the form type is taken as the voice header.
    std::array<std::uint8_t, 28> voice{};
    if (file.ReadChecked(voice, path) != 28)
        return FileKind::Short;
    headers.oneShot = GetU32BE(voice, 8);
    headers.repeat = GetU32BE(voice, 12);
    // The voice header's own rate (samples per second, 16 bits at body
    // offset 12); files that leave it 0 keep the default rate.
    if (const std::uint32_t rate = (static_cast<std::uint32_t>(voice[20]) << 8) | voice[21]; rate > 0)
        headers.sample.rate = static_cast<std::int32_t>(rate);
    // Skip the rest of a voice header longer than 20 bytes (and its pad byte).
    const std::uint32_t voiceSize = GetU32BE(voice, 4);
    if (voiceSize > 20)
        file.Seek(static_cast<std::int64_t>(voiceSize - 20) + (voiceSize & 1), SeekFrom::Current);
    for (int chunks = 0;; ++chunks) {
        if (chunks == kMaxIffChunks) {
            RefuseChunkCount(headers, path);
            return FileKind::Unknown;
        }
        Tag tag{};
        std::array<std::uint8_t, 4> size{};
        if (!ReadTagQuiet(file, tag) || file.ReadQuiet(size) != 4) {
            RefuseDamaged(headers, path, "no BODY chunk");
            return FileKind::Short;
        }
        const std::uint32_t chunkSize = GetU32BE(size);
        if (TagIs(tag, "BODY")) {
            headers.dataStart = file.Position();
            headers.sample.length = static_cast<std::int32_t>(std::min<std::uint32_t>(chunkSize, INT32_MAX));
            break;
        }
        if (file.Remaining() < static_cast<std::int64_t>(chunkSize)) {
            RefuseDamaged(headers, path, "chunk \"" + TagText(tag) + "\" reaches past the end of the file");
            return FileKind::Short;
        }
        std::uint32_t skip = chunkSize;
        if (TagIs(tag, "CHAN")) {
            // 2 = left, 4 = right, 6 = both: only 6 is a stereo file.
            std::array<std::uint8_t, 4> channel{};
            if (chunkSize >= 4 && file.ReadQuiet(channel) == 4) {
                skip -= 4;
                if (GetU32BE(channel) == kChanStereo)
                    headers.sample.channels = 2;
            }
            else if (chunkSize < 4) {
                headers.sample.channels = 2;
            }
        }
        file.Seek(static_cast<std::int64_t>(skip) + (chunkSize & 1), SeekFrom::Current);
    }
    return headers.sample.channels == 2 ? FileKind::Iff8svxStereo : FileKind::Iff8svx;
}

// MAES: after the tag. Returns 10..13, 2 or 0.
FileKind CheckMaes(FileAccess& file, const char* path, DetectedHeaders& headers)
{
    std::array<std::uint8_t, 20> header{};
    if (file.ReadChecked(header, path) != 20)
        return FileKind::Short;
    headers.sample.length = GetI32LE(header, 12);
    headers.dataStart = file.Position();
    switch (header[9]) {
    case 0:
        return FileKind::Stereo16;
    case 1:
        return FileKind::Mono16;
    case 2:
        return FileKind::Stereo8Signed;
    case 3:
        return FileKind::Mono8Signed;
    default:
        return FileKind::Unknown;
    }
}

// A capture of MIDI data may hold real-time bytes (clock, active sensing)
// before or inside the dump header. True when the first bytes, without them,
// begin a dump header (headers.dump receives the 17 bytes behind F0 7E; the
// dump reader starts again at the file's beginning); otherwise the file is
// back behind its first tag.
bool DumpBehindRealTimeBytes(FileAccess& file, DetectedHeaders& headers)
{
    constexpr std::size_t kLook = std::size_t{64} * 1024;
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(std::min<std::int64_t>(file.Size(), kLook)));
    file.Seek(0, SeekFrom::Start);
    const std::int32_t got = file.ReadQuiet(bytes);
    bytes.resize(static_cast<std::size_t>(std::max(got, 0)));
    std::erase_if(bytes, IsMidiRealTime);
    if (bytes.size() < 2 + headers.dump.size() || bytes[0] != 0xF0 || bytes[1] != kNonRealTime) {
        file.Seek(4, SeekFrom::Start);
        return false;
    }
    std::copy_n(bytes.begin() + 2, headers.dump.size(), headers.dump.begin());
    return true;
}

FileKind CheckVorn(FileAccess& file, const char* path, DetectedHeaders& headers)
{
    Tag second{};
    if (!ReadTag(file, path, second))
        return FileKind::Short;
    auto readHeader = [&](FileKind kind) {
        // A short header still returns the kind (after the read-error
        // message); the loaders check the header values themselves.
        std::array<std::uint8_t, kSampleHeaderSize> bytes{};
        if (file.ReadChecked(bytes, path) == kSampleHeaderSize) {
            headers.sample = DecodeSampleHeader(bytes);
            headers.sample.format = KindCode(kind);
            headers.headerComplete = true;
        }
        return kind;
    };
    if (TagIs(second, "SAMP"))
        return FileKind::SampleFile;
    if (TagIs(second, "SAMH"))
        return readHeader(FileKind::HdProject);
    if (TagIs(second, "SAMR"))
        return readHeader(FileKind::RamProject);
    if (TagIs(second, "RANG"))
        return FileKind::RangeList;
    if (TagIs(second, "PLAY"))
        return FileKind::VirtualProject;
    if (TagIs(second, "KEYT"))
        return FileKind::KeyTable;
    if (TagIs(second, "SAMD"))
        return FileKind::SampleDump;
    RefuseDamaged(headers, path, "unknown file type \"" + TagText(second) + R"(" behind "VORN")");
    return FileKind::Short;
}

} // namespace

SampleHeader DecodeSampleHeader(std::span<const std::uint8_t, kSampleHeaderSize> bytes)
{
    SampleHeader h;
    h.format = GetI32LE(bytes, 0);
    h.bits = GetI32LE(bytes, 4);
    h.bytesPerSample = GetI32LE(bytes, 8);
    h.channels = GetI32LE(bytes, 12);
    h.length = GetI32LE(bytes, 16);
    h.rate = GetI32LE(bytes, 20);
    h.reserved = GetI32LE(bytes, 24);
    return h;
}

void EncodeSampleHeader(const SampleHeader& h, std::span<std::uint8_t, kSampleHeaderSize> bytes)
{
    PutI32LE(bytes, 0, h.format);
    PutI32LE(bytes, 4, h.bits);
    PutI32LE(bytes, 8, h.bytesPerSample);
    PutI32LE(bytes, 12, h.channels);
    PutI32LE(bytes, 16, h.length);
    PutI32LE(bytes, 20, h.rate);
    PutI32LE(bytes, 24, h.reserved);
}

FileKind DetectFileKind(FileAccess& file, const char* path, DetectedHeaders& headers, WaveMessages waveMessages)
{
    if (CheckWave(file, path, headers, waveMessages))
        return FileKind::Wave;
    // A failed WAV check may have filled some fields; the other kinds start
    // from the defaults.
    headers.sample = SampleHeader{};
    file.Seek(0, SeekFrom::Start);
    Tag first{};
    if (!ReadTag(file, path, first))
        return FileKind::Short;
    if (TagIs(first, "FORM"))
        return CheckIff(file, path, headers);
    if (first[0] == 0xF0 && first[1] == 0x7E)
        return file.ReadChecked(headers.dump, path) == 17 ? FileKind::MidiDump : FileKind::Short;
    if ((first[0] == 0xF0 || IsMidiRealTime(first[0])) && DumpBehindRealTimeBytes(file, headers))
        return FileKind::MidiDump;
    if (TagIs(first, "VORN"))
        return CheckVorn(file, path, headers);
    if (TagIs(first, "SAMP")) {
        Tag second{};
        if (!ReadTag(file, path, second))
            return FileKind::Short;
        if (TagIs(second, "PLAY"))
            return FileKind::OldVirtual;
        RefuseDamaged(headers, path, "unknown file type \"" + TagText(second) + R"(" behind "SAMP")");
        return FileKind::Short;
    }
    if (TagIs(first, "MAES"))
        return CheckMaes(file, path, headers);
    return FileKind::Unknown;
}

} // namespace twr
