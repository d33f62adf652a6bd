/*
 * Checks, converts and writes the sample header that native RAM and HD project files carry after
 * their two tags.
 */
#include "formats/NativeHeader.h"

#include "core/AtomicFile.h"
#include "core/SampleInfo.h"
#include "core/ShowMessage.h"
#include "project/Project.h"

#include <array>

namespace twr {

bool CheckNativeHeader(const SampleHeader& header)
{
    // The channel count becomes the project's track count, so it is held to 1..kMaxTracks here.
    if (header.bits < 1 || header.bits > 16 || header.channels < 1 || header.channels > kMaxTracks ||
        header.length < 0) {
        ShowMessage("Wroong file format !");
        return false;
    }
    return true;
}

ProjectParams ParamsFromHeader(const SampleHeader& header, std::int32_t storage)
{
    ProjectParams params;
    params.length = header.length;
    params.bits = header.bits;
    params.storage = storage;
    params.trackCount = header.channels;
    params.kind = ProjectKind::Physical;
    params.sampleRate = header.rate;
    return params;
}

SampleHeader HeaderOf(Project* project, FileKind kind)
{
    SampleHeader header;
    const SampleInfo* first = GetTrack(project, 0);
    header.format = KindCode(kind);
    // A project without a first track gets 16 bits and the byte width that BytesPerSample gives
    // for them.
    header.bits = first ? first->bits : 16;
    header.bytesPerSample = first ? first->bytesPerSample : BytesPerSample(header.bits);
    header.channels = project->trackCount;
    header.length = project->length;
    header.rate = project->sampleRate;
    header.reserved = 0;
    return header;
}

void WriteNativeHeader(AtomicFile& out, const char (&secondTag)[5], const SampleHeader& header)
{
    out.WriteTag("VORN");
    out.WriteTag(secondTag);
    // The buffer starts zeroed, so any byte that EncodeSampleHeader leaves alone is written as 0.
    std::array<std::uint8_t, kSampleHeaderSize> bytes{};
    EncodeSampleHeader(header, bytes);
    out.Write(bytes);
}

} // namespace twr
