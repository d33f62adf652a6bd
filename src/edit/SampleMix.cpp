/*
 * Adds one track's samples into another's in two forms: an averaging mix and a sum clipped to the
 * destination's value range. Both first clip the count with FittingCount so that neither walk
 * leaves its track. WalkPair then opens a read pointer and a write pointer and hands the body
 * matching spans run by run. Afterwards each operation calls itself on the graphic children, with
 * positions and count divided by kGraphicReduction, whenever both tracks have one.
 */
#include "edit/SampleMix.h"

#include "core/Progress.h"
#include "core/SampleInfo.h"
#include "core/ShowMessage.h"
#include "edit/SampleRuns.h"

#include <algorithm>

namespace twr {

namespace {

// Pointer texts of one operation, per sample width.
struct PointerTexts {
    // Which pair of texts is shown is chosen by the destination's width: 1 byte uses the 8 texts,
    // any other width the 16 texts.
    const char* source8;
    const char* destination8;
    const char* source16;
    const char* destination16;
};

constexpr PointerTexts kAddTexts{"No Source Pointer in AddSample", "No Dest Pointer in add",
                                 "No Source Pointer in AddSample", "No Dest Pointer in AddSample"};
constexpr PointerTexts kMixTexts{"No Source Pointer in Copy", "No Dest Pointer in add", "No SourcePointer in AddSample",
                                 "No DestPointer in AddSample"};

// count clipped so that both walks stay inside their tracks.
SampleCount FittingCount(const SampleInfo* source, const SampleInfo* destination, SampleIndex sourcePosition,
                         SampleIndex destinationPosition, SampleCount count)
{
    // A negative start writes nothing at this level, but the caller still recurses into the
    // graphic levels.
    if (sourcePosition < 0 || destinationPosition < 0)
        return 0;
    // The count is the smallest of count and the room left in each track, but never below 0. For
    // example, count 1000, source length 500 and destination length 300, both at position 100,
    // give min(1000, 400, 200) = 200.
    return std::max(0, std::min({count, source->length - sourcePosition, destination->length - destinationPosition}));
}

// Opens the read and write pointers and runs body(std::span<const S>,
// std::span<S>) over count samples, run by run.
template <class Body>
void WalkPair(SampleInfo* source, SampleInfo* destination, SampleIndex sourcePosition, SampleIndex destinationPosition,
              SampleCount count, const PointerTexts& texts, Body&& body)
{
    // Only selects which failure texts are shown.
    const bool narrow = destination->bytesPerSample == 1;
    PointerPtr read = OpenTrackPointer(source, sourcePosition, kAccessRead);
    if (!read) {
        ShowMessage(narrow ? texts.source8 : texts.source16);
        return;
    }
    PointerPtr write = OpenTrackPointer(destination, destinationPosition, kAccessWrite);
    // A step mismatch is reported as a destination failure, because the run pairing advances both
    // pointers by the same step.
    if (!write || write->step != read->step) {
        ShowMessage(narrow ? texts.destination8 : texts.destination16);
        return;
    }
    // Progress follows the destination range being written.
    StartProgress(write.get(), destinationPosition, destinationPosition + count);
    // The sample type comes from the source width; both tracks are expected to share it.
    WithSampleType(source->bytesPerSample, [&](auto tag) {
        using S = decltype(tag);
        ForEachRunPair<S, S>(read.get(), write.get(), count,
                             [&](std::span<S> in, std::span<S> out) { body(std::span<const S>(in), out); });
    });
}

} // namespace

void AddSample(SampleInfo* source, SampleInfo* destination, SampleIndex position, SampleCount count)
{
    if (!source || !destination || source->length == 0)
        return;
    const SampleCount n = FittingCount(source, destination, position, position, count);
    if (n > 0) {
        WalkPair(source, destination, position, position, n, kAddTexts, [](auto in, auto out) {
            // The sum is formed in 32 bits so it cannot overflow the sample type. The arithmetic
            // >> 1 floors: 3 + 4 gives 3, and -3 + -4 gives -4.
            for (std::size_t i = 0; i < out.size(); ++i)
                out[i] = static_cast<std::remove_reference_t<decltype(out[i])>>(
                    (static_cast<std::int32_t>(in[i]) + static_cast<std::int32_t>(out[i])) >> 1);
        });
    }
    // This runs even when nothing was written at this level. count / kGraphicReduction truncates,
    // so a count of 200 becomes 1.
    if (source->graphic && destination->graphic)
        AddSample(source->graphic, destination->graphic, position / kGraphicReduction, count / kGraphicReduction);
}

void MixInto(SampleInfo* source, SampleInfo* destination, SampleIndex sourcePosition, SampleIndex destinationPosition,
             SampleCount count)
{
    if (!source || !destination)
        return;
    const SampleCount n = FittingCount(source, destination, sourcePosition, destinationPosition, count);
    if (n > 0) {
        // Bounds are taken from the destination, so the source's range plays no part in the
        // clipping.
        const std::int32_t low = destination->minValue;
        const std::int32_t high = destination->maxValue;
        WalkPair(source, destination, sourcePosition, destinationPosition, n, kMixTexts,
                 [low, high](auto in, auto out) {
                     using S = std::remove_reference_t<decltype(out[0])>;
                     // For 8-bit samples with a maximum of 127, 100 + 50 clamps to 127.
                     for (std::size_t i = 0; i < out.size(); ++i)
                         out[i] = ClampSample<S>(static_cast<std::int32_t>(out[i]) + in[i], low, high);
                 });
    }
    if (source->graphic && destination->graphic)
        MixInto(source->graphic, destination->graphic, sourcePosition / kGraphicReduction,
                destinationPosition / kGraphicReduction, count / kGraphicReduction);
}

} // namespace twr
