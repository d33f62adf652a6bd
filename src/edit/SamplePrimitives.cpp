/*
 * Sample-moving primitives for tracks read and written through paged VPointers: forward and
 * backward copy, clearing, rebuilding the graphic summaries, and bit conversion. Copy,
 * CopyBackward and Clear first work on the track and then repeat themselves on track->graphic,
 * with positions and counts divided by kGraphicReduction. BuildSubSample instead writes the
 * graphic from its parent, and BuildTrackGraphic goes down two levels. Pointers are opened per
 * call, StartProgress is called before the walk, and they are freed by PointerPair or explicitly.
 * Between RAM tracks, Copy may share blocks instead of copying bytes.
 */
#include "edit/SamplePrimitives.h"

#include "core/BlockEntry.h"
#include "core/BlockSplice.h"
#include "core/Progress.h"
#include "core/SampleInfo.h"
#include "core/ShowMessage.h"
#include "core/VPointer.h"
#include "edit/SamplePrimitivesKernels.h"
#include "edit/SampleRuns.h"
#include "project/Project.h"

#include <algorithm>
#include <cassert>
#include <cstddef>
#include <cstring>
#include <span>
#include <utility>

namespace twr {

// Every walk moves data in runs that end at the nearer page border of its
// pointers, so the inner work is one memcpy / memmove / memset or one tight
// loop per run. The results are those of walking sample by sample, including
// overlapping moves on one track, and the pointers change pages at the same
// samples, so the progress bar advances as it would sample by sample.

namespace {

// Widths 1 and 2 go to the byte and short constructors whatever the track's own width. Any other
// width must equal the track's width, or the message is shown and null returned.
VPointer* OpenPointer(SampleInfo* track, std::int32_t index, std::int32_t mode, std::int32_t width)
{
    if (width == 1)
        return CreateBytePointer(track, index, mode);
    if (width == 2)
        return CreateShortPointer(track, index, mode);
    if (!track || track->bytesPerSample != width) {
        ShowMessage("Cannot allocate ShortPointer for other sample");
        return nullptr;
    }
    return CreateVPointer(track, index, mode, width);
}

// Frees whatever it still holds when it goes out of scope, so early returns need no cleanup of
// their own.
struct PointerPair {
    VPointer* source = nullptr;
    VPointer* destination = nullptr;
    ~PointerPair()
    {
        FreeVPointer(source);
        FreeVPointer(destination);
    }

    // Opens a read pointer on the source and a write pointer on the
    // destination, each with its track's width. False after the copy's
    // message when either cannot be made (nothing is left open).
    bool OpenForCopy(SampleInfo* from, std::int32_t fromIndex, SampleInfo* to, std::int32_t toIndex, std::int32_t width)
    {
        // A width of 0 (kEachTracksWidth) opens each pointer with its own track's width.
        source = OpenPointer(from, fromIndex, kAccessRead, width ? width : from->bytesPerSample);
        if (!source) {
            ShowMessage("No Source Pointer in Copy");
            return false;
        }
        destination = OpenPointer(to, toIndex, kAccessWrite, width ? width : to->bytesPerSample);
        if (!destination) {
            // The source is freed at once and nulled, so the destructor does not free it a second
            // time.
            FreeVPointer(source);
            source = nullptr;
            ShowMessage("No Dest Pointer in Copy");
            return false;
        }
        return true;
    }
};

// Width argument of OpenForCopy meaning "each track's own width".
constexpr std::int32_t kEachTracksWidth = 0;

// Copies the bytes as a sample-by-sample upward copy would: where the
// destination overlaps the source from above, the copied values repeat.
void UpwardCopy(std::span<std::byte> destination, std::span<const std::byte> source)
{
    // When the destination starts inside the source and above it, memmove would copy the original
    // bytes, but a forward loop replicates them. The copy therefore goes in chunks of `distance`,
    // each reading bytes the previous chunk wrote. For example, with from = 0, to = 2 and n = 6,
    // the source bytes AB fill the destination as ABABAB.
    const std::size_t n = destination.size();
    std::byte* to = destination.data();
    const std::byte* from = source.data();
    if (to > from && to < from + n) {
        const auto distance = static_cast<std::size_t>(to - from);
        for (std::size_t i = 0; i < n; i += distance)
            std::memcpy(to + i, from + i, std::min(distance, n - i));
    }
    else {
        // Without that overlap, memmove gives the same bytes as a forward loop.
        std::memmove(to, from, n);
    }
}

// The mirror image: n bytes ending at the given ends, copied from the top down.
void DownwardCopy(std::uint8_t* destination, const std::uint8_t* source, std::size_t n)
{
    // Destination below the source and overlapping it: chunks of `distance` are copied from the
    // top down, so the lower chunks read values the upper chunks just wrote, as a top-down sample
    // loop would.
    if (destination < source && source < destination + n) {
        const auto distance = static_cast<std::size_t>(source - destination);
        for (std::size_t done = 0; done < n; done += distance) {
            const std::size_t m = std::min(distance, n - done);
            std::memcpy(destination + n - done - m, source + n - done - m, m);
        }
    }
    else {
        std::memmove(destination, source, n);
    }
}

// Bytes from the current sample up to the end of the loaded page.
std::size_t BytesLeftInPage(const VPointer* p)
{
    return static_cast<std::size_t>(p->pageEnd - p->current);
}

// Counts the current sample itself, because a downward walk still has to copy it. With current at
// pageStart this is one step of bytes.
std::size_t BytesDownToPageStart(const VPointer* p)
{
    return static_cast<std::size_t>(p->current - p->pageStart) + static_cast<std::size_t>(p->step);
}

// Calls body(sample type tag) with the signed integer type of a track's
// sample width (1, 2 or 4 bytes); other widths do nothing.
template <class F>
void WithSampleWidth(std::int32_t width, F&& body)
{
    // 4-byte tracks use int32_t here; any other width is left to WithSampleType.
    if (width == 4)
        body(std::int32_t{});
    else
        WithSampleType(width, std::forward<F>(body));
}

// Runs UpwardCopy on each matching pair of page runs, so copies that overlap on one track match a
// forward sample-by-sample copy.
void CopyRunsUpward(VPointer* source, VPointer* destination, std::int32_t width, std::int32_t count)
{
    WithSampleWidth(width, [&](auto tag) {
        using S = decltype(tag);
        ForEachRunPair<const S, S>(source, destination, count, [](std::span<const S> from, std::span<S> to) {
            UpwardCopy(std::as_writable_bytes(to), std::as_bytes(from));
        });
    });
}

// Each pass copies the largest block that ends at (and includes) both current samples and stays
// inside both loaded pages. It then moves down and loads the previous page when current falls
// below pageStart. A failing PrevPage ends the copy silently.
void CopyRunsDownward(VPointer* source, VPointer* destination, std::int64_t bytes)
{
    while (bytes > 0) {
        const std::size_t n = std::min(
            {BytesDownToPageStart(source), BytesDownToPageStart(destination), static_cast<std::size_t>(bytes)});
        const std::ptrdiff_t step = source->step;
        // The start of the block whose last sample sits at current. With step 2, current at
        // pageStart + 10 and n 12, it starts at pageStart.
        DownwardCopy(destination->current + step - n, source->current + step - n, n);
        source->current -= n;
        destination->current -= n;
        bytes -= static_cast<std::int64_t>(n);
        // Returns before any page change, so no earlier page is loaded after the last byte.
        if (bytes == 0)
            return;
        if (source->current < source->pageStart && !PrevPage(source))
            return;
        if (destination->current < destination->pageStart && !PrevPage(destination))
            return;
    }
}

// Writes one value and moves to the next page at the page end. If there is no next page, `ended`
// tells the callers to stop writing.
template <class S>
void WriteGroupValue(VPointer* destination, S value, bool& ended)
{
    *reinterpret_cast<S*>(destination->current) = value;
    destination->current += sizeof(S);
    if (destination->current >= destination->pageEnd && !NextPage(destination))
        ended = true;
}

// Walks `samples` samples from the source pointer (which stands on a group
// border) and writes one peak per group of kGraphicReduction through the
// destination pointer; a final partial group is summarised from the samples
// present.
template <class S>
void BuildGroups(VPointer* source, VPointer* destination, std::int32_t samples, std::int32_t maxValue)
{
    // The fast path: at a group border with at least one whole group left in this source page,
    // PeakGroups summarises as many whole groups as both pages allow. Otherwise extremes are
    // accumulated sample run by sample run, and inGroup carries a group across a source page
    // border.
    constexpr std::int32_t kGroup = kGraphicReduction;
    S high = 0;
    S low = 0;
    std::int32_t inGroup = 0;
    bool ended = false;
    while (samples > 0 && !ended) {
        const auto* current = reinterpret_cast<const S*>(source->current);
        const std::int32_t available =
            std::min(static_cast<std::int32_t>(BytesLeftInPage(source) / sizeof(S)), samples);
        std::int32_t used = 0;
        while (used < available && !ended) {
            if (inGroup == 0 && available - used >= kGroup) {
                const auto room = static_cast<std::int32_t>(BytesLeftInPage(destination) / sizeof(S));
                // The destination's room bounds the fast path. For example, 1000 samples left but
                // room for 3 values gives 3 groups (384 samples), and the loop continues after the
                // page change.
                const std::int32_t groups = std::min((available - used) / kGroup, room);
                PeakGroups<S>(current + used, reinterpret_cast<S*>(destination->current), groups, maxValue);
                used += groups * kGroup;
                destination->current += static_cast<std::size_t>(groups) * sizeof(S);
                if (destination->current >= destination->pageEnd && !NextPage(destination))
                    ended = true;
                continue;
            }
            // Completes the open group if possible. With inGroup at 100 and 50 samples left in the
            // page, 28 are taken and the group's value is written.
            const std::int32_t take = std::min(kGroup - inGroup, available - used);
            AccumulateExtremes<S>(current + used, take, high, low);
            used += take;
            inGroup += take;
            if (inGroup == kGroup) {
                WriteGroupValue<S>(destination, PeakValue<S>(high, low, maxValue), ended);
                high = low = 0;
                inGroup = 0;
            }
        }
        samples -= available;
        source->current += static_cast<std::size_t>(available) * sizeof(S);
        if (source->current >= source->pageEnd && !NextPage(source))
            break;
    }
    // A trailing partial group is written from the samples it has. For example, 300 samples give
    // two full groups and a third from 44 samples.
    if (inGroup > 0 && !ended)
        WriteGroupValue<S>(destination, PeakValue<S>(high, low, maxValue), ended);
}

// Converts between sample types run by run, applying the bit shift with ShiftSamples.
template <class From, class To>
void ConvertRuns(VPointer* source, VPointer* destination, std::int32_t count, std::int32_t shift)
{
    ForEachRunPair<const From, To>(source, destination, count, [shift](std::span<const From> from, std::span<To> to) {
        ShiftSamples<From, To>(from.data(), to.data(), static_cast<std::int32_t>(to.size()), shift);
    });
}

// Reads and writes the same run, so the track is rewritten where it lies.
template <class S>
void ShiftInPlace(VPointer* pointer, std::int32_t count, std::int32_t shift)
{
    ForEachRun<S>(pointer, count, [shift](std::span<S> run) {
        ShiftSamples<S, S>(run.data(), run.data(), static_cast<std::int32_t>(run.size()), shift);
    });
}

// Number of graphic values (one per 128 samples) that cover [position, position + count).
std::int32_t CoveringGroups(std::int32_t position, std::int32_t count)
{
    // For example, position 100 and count 200 end at 300, so ceil(300/128) - 100/128 = 3 - 0 = 3
    // groups (0, 1 and 2).
    if (count <= 0)
        return 0;
    const std::int64_t end = std::int64_t{position} + count;
    return static_cast<std::int32_t>((end + kGraphicReduction - 1) / kGraphicReduction - position / kGraphicReduction);
}

// Between two RAM tracks a copy of at least one block's worth shares the
// source's memory instead of copying it (copy-on-write, BlockShare.h): the
// clip and the undo copy then cost no sample copy.
bool CopyBySharing(SampleInfo* source, SampleInfo* destination, std::int32_t sourcePosition,
                   std::int32_t destinationPosition, std::int32_t count)
{
    // Sharing needs distinct tracks, both able to splice, equal widths, at least kBlockSizeLimit
    // bytes, and both start positions inside their tracks. If any condition fails, or ShareSamples
    // returns false, Copy falls back to copying bytes.
    if (source == destination || !CanSplice(source) || !CanSplice(destination) ||
        source->bytesPerSample != destination->bytesPerSample ||
        std::int64_t{count} * source->bytesPerSample < kBlockSizeLimit || sourcePosition < 0 ||
        sourcePosition >= source->length || destinationPosition < 0 || destinationPosition >= destination->length)
        return false;
    return ShareSamples(source, destination, sourcePosition, destinationPosition, count);
}

} // namespace

// A count of 0 or less copies nothing at this level, but the call still recurses into the graphic
// levels.
void Copy(SampleInfo* source, SampleInfo* destination, std::int32_t sourcePosition, std::int32_t destinationPosition,
          std::int32_t count)
{
    if (!source || !destination)
        return;
    if (count > 0 && !CopyBySharing(source, destination, sourcePosition, destinationPosition, count)) {
        // Both pointers use the source's width. For widths 1 and 2 the destination is opened at
        // that width even if its own width differs.
        const std::int32_t width = source->bytesPerSample;
        PointerPair pair;
        if (!pair.OpenForCopy(source, sourcePosition, destination, destinationPosition, width))
            return;
        StartProgress(pair.destination, destinationPosition, destinationPosition + count);
        CopyRunsUpward(pair.source, pair.destination, width, count);
    }
    // Recurses after this level's copy. The count truncates, so 300 samples copy 2 graphic values.
    if (source->graphic && destination->graphic)
        Copy(source->graphic, destination->graphic, sourcePosition / kGraphicReduction,
             destinationPosition / kGraphicReduction, count / kGraphicReduction);
}

// Opens both pointers on the last sample of each range and walks down. When the destination lies
// above an overlapping source on the same track, each source sample is read before it is
// overwritten.
void CopyBackward(SampleInfo* source, SampleInfo* destination, std::int32_t sourcePosition,
                  std::int32_t destinationPosition, std::int32_t count)
{
    if (!source || !destination)
        return;
    if (count > 0) {
        const std::int32_t width = source->bytesPerSample;
        PointerPair pair;
        if (!pair.OpenForCopy(source, sourcePosition + count - 1, destination, destinationPosition + count - 1, width))
            return;
        StartProgress(pair.destination, destinationPosition + count, destinationPosition);
        // The count is turned into bytes in 64 bits so that large counts cannot overflow.
        CopyRunsDownward(pair.source, pair.destination, std::int64_t{count} * width);
    }
    if (source->graphic && destination->graphic)
        CopyBackward(source->graphic, destination->graphic, sourcePosition / kGraphicReduction,
                     destinationPosition / kGraphicReduction, count / kGraphicReduction);
}

void Clear(SampleInfo* track, std::int32_t position, std::int32_t count)
{
    if (!track || count <= 0)
        return;
    // This pointer is not held by a PointerPair; it is freed explicitly after the walk.
    VPointer* pointer = OpenPointer(track, position, kAccessWrite, track->bytesPerSample);
    if (!pointer) {
        ShowMessage("No Pointer in Clear");
        return;
    }
    StartProgress(pointer, position, position + count);
    WithSampleWidth(track->bytesPerSample, [&](auto tag) {
        using S = decltype(tag);
        // All-zero bytes are sample value 0 in every signed integer width.
        ForEachRun<S>(pointer, count, [](std::span<S> run) { std::memset(run.data(), 0, run.size_bytes()); });
    });
    FreeVPointer(pointer);
    // count / kGraphicReduction truncates, so a graphic value whose group is only partly cleared
    // keeps its old value.
    if (track->graphic)
        Clear(track->graphic, position / kGraphicReduction, count / kGraphicReduction);
}

void BuildSubSample(SampleInfo* track, std::int32_t position, std::int32_t count)
{
    // Does nothing without a graphic child of non-zero length.
    if (!track || !track->graphic || track->graphic->length == 0 || count <= 0)
        return;
    SampleInfo* graphic = track->graphic;
    // Each graphic value summarises one aligned group of 128 samples; every
    // group the range touches is recomputed in full.
    const std::int32_t firstGroup = std::max(position, 0) / kGraphicReduction;
    // The range is cut to the track and widened to whole groups. For example, position 200, count
    // 100 and length 1000 give firstGroup 1, endGroup 3, firstSample 128 and samples 256.
    const std::int64_t end = std::min<std::int64_t>(std::int64_t{position} + count, track->length);
    const std::int64_t endGroup =
        std::min<std::int64_t>((end + kGraphicReduction - 1) / kGraphicReduction, graphic->length);
    if (endGroup <= firstGroup)
        return;
    const std::int32_t firstSample = firstGroup * kGraphicReduction;
    const auto samples =
        static_cast<std::int32_t>(std::min<std::int64_t>(endGroup * kGraphicReduction, track->length) - firstSample);

    const std::int32_t width = track->bytesPerSample;
    PointerPair pair;
    // The width is set explicitly because OpenForCopy's messages do not fit here.
    pair.source = OpenPointer(track, firstSample, kAccessRead, width);
    if (!pair.source) {
        ShowMessage("No SourcePointer in BuildSubSample");
        return;
    }
    pair.destination = OpenPointer(graphic, firstGroup, kAccessWrite, graphic->bytesPerSample);
    if (!pair.destination) {
        FreeVPointer(pair.source);
        pair.source = nullptr;
        ShowMessage("No DestPointer in BuildSubSample");
        return;
    }
    // Progress is shown over the requested range, not the widened one.
    StartProgress(pair.source, position, position + count);
    // Only the pairs 1/1 and 2/2 are built; any other combination leaves the graphic unchanged.
    if (width == 1 && graphic->bytesPerSample == 1)
        BuildGroups<std::int8_t>(pair.source, pair.destination, samples, track->maxValue);
    else if (width == 2 && graphic->bytesPerSample == 2)
        BuildGroups<std::int16_t>(pair.source, pair.destination, samples, track->maxValue);
}

// Rebuilds the first graphic level, then the second from the first. The order matters because the
// second level summarises values the first call has just written.
void BuildTrackGraphic(SampleInfo* track, std::int32_t position, std::int32_t count)
{
    if (!track)
        return;
    BuildSubSample(track, position, count);
    // CoveringGroups counts every group the range touches. For example, position 100 and count 200
    // touch 3 groups, where 200/128 would give only 1.
    if (track->graphic)
        BuildSubSample(track->graphic, position / kGraphicReduction, CoveringGroups(position, count));
}

// Rebuilds the same sample range on each track of the project.
void BuildProjectGraphic(Project* project, std::int32_t position, std::int32_t count)
{
    if (!project)
        return;
    for (SampleInfo* track : Nodes<SampleInfo>(project->tracks))
        BuildTrackGraphic(track, position, count);
}

void CopyConvertBits(SampleInfo* source, SampleInfo* destination, std::int32_t sourcePosition,
                     std::int32_t destinationPosition, std::int32_t count)
{
    if (!source || !destination || count <= 0)
        return;
    {
        PointerPair pair;
        if (!pair.OpenForCopy(source, sourcePosition, destination, destinationPosition, kEachTracksWidth))
            return;
        StartProgress(pair.destination, destinationPosition, destinationPosition + count);
        // The shift is destination bits minus source bits, for example +8 from 8 to 16 bits.
        const std::int32_t shift = destination->bits - source->bits;
        const std::int32_t from = source->bytesPerSample;
        const std::int32_t to = destination->bytesPerSample;
        if (from == 1 && to == 1)
            ConvertRuns<std::int8_t, std::int8_t>(pair.source, pair.destination, count, shift);
        else if (from == 1 && to == 2)
            ConvertRuns<std::int8_t, std::int16_t>(pair.source, pair.destination, count, shift);
        else if (from == 2 && to == 1)
            ConvertRuns<std::int16_t, std::int8_t>(pair.source, pair.destination, count, shift);
        else if (from == 2 && to == 2)
            ConvertRuns<std::int16_t, std::int16_t>(pair.source, pair.destination, count, shift);
    }
    // The peaks of the converted samples, not shifted peaks: the shift
    // changes how the most negative value is summarised.
    BuildTrackGraphic(destination, destinationPosition, count);
}

// Walks the track and then each graphic level below it. Each level's samples are shifted where
// they lie, including the stored peaks, and its format is then set to newBits.
void ConvertBitsInPlace(SampleInfo* track, std::int32_t newBits)
{
    if (!track)
        return;
    const std::int32_t width = BytesPerSample(newBits);
    assert(width == track->bytesPerSample && "in-place conversion keeps the sample width");
    // The assert catches a width change in debug builds; this check makes other builds return
    // unchanged.
    if (newBits < 1 || width != track->bytesPerSample)
        return;
    const std::int32_t shift = newBits - track->bits;
    for (SampleInfo* level = track; level; level = level->graphic) {
        // A shift of 0 or an empty level skips the rewrite, but SetFormat still runs for that
        // level.
        if (shift != 0 && level->length > 0) {
            VPointer* pointer = OpenPointer(level, 0, kAccessWrite, width);
            // A pointer that cannot be opened stops the walk: this level and the ones below keep
            // their old format.
            if (!pointer)
                return;
            StartProgress(pointer, 0, level->length);
            if (width == 1)
                ShiftInPlace<std::int8_t>(pointer, level->length, shift);
            else if (width == 2)
                ShiftInPlace<std::int16_t>(pointer, level->length, shift);
            FreeVPointer(pointer);
        }
        SetFormat(level, newBits, width);
    }
}

} // namespace twr
