/*
 * Deletes, keeps, inserts and fills sample ranges on every track of a project, on the sample data
 * and on up to two graphic levels reached through graphic. Each operation takes one of two paths.
 * When every level can splice, it splits blocks at the range borders and unlinks or links block
 * chains without moving samples. Otherwise it copies samples and resizes the tracks. Both paths
 * end in FinishTracks, which resizes the graphic level, recomputes the graphic groups at the new
 * seams and stores the project length.
 */
#include "edit/TrackEdits.h"

#include "core/BlockFile.h"
#include "core/BlockSplice.h"
#include "core/SampleInfo.h"
#include "core/ShowMessage.h"
#include "edit/SamplePrimitives.h"
#include "project/Project.h"

#include <algorithm>
#include <vector>

namespace twr {

namespace {

// The sample level plus at most two graphic levels per track.
constexpr std::int32_t kLevels = 3;

// Position p of the sample level on graphic level `level`.
std::int32_t AtLevel(std::int32_t p, int level)
{
    // Each step divides with truncation, so every sample of one group maps to that group's index
    // on the level above.
    for (int i = 0; i < level; ++i)
        p /= kGraphicReduction;
    return p;
}

std::vector<SampleInfo*> Levels(SampleInfo* track)
{
    std::vector<SampleInfo*> levels;
    // Follows graphic from the track itself and stops at a null graphic or after kLevels entries;
    // the first element is the track.
    for (SampleInfo* level = track; level && levels.size() < kLevels; level = level->graphic)
        levels.push_back(level);
    return levels;
}

bool ProjectCanSplice(Project* project)
{
    for (SampleInfo* track : Nodes<SampleInfo>(project->tracks)) {
        for (SampleInfo* level : Levels(track)) {
            // One level that cannot splice sends the whole project to the copying path.
            if (!CanSplice(level))
                return false;
        }
    }
    return true;
}

// Splits every level of every track at the given sample positions; the
// samples do not change, so a failure needs no repair.
bool SplitAll(Project* project, std::initializer_list<SampleIndex> positions)
{
    for (SampleInfo* track : Nodes<SampleInfo>(project->tracks)) {
        int level = 0;
        for (SampleInfo* data : Levels(track)) {
            for (SampleIndex p : positions) {
                // Positions are clamped to each level's length, so a border at the project end
                // never lies past a shorter graphic level.
                if (!SplitBlockAt(data, std::min(AtLevel(p, level), data->length)))
                    return false;
            }
            ++level;
        }
    }
    return true;
}

// The graphic levels get the lengths of the new sample length, and the
// groups at the given borders are computed again from the samples.
void FinishGraphic(SampleInfo* track, SampleCount length, std::initializer_list<SampleIndex> borders)
{
    if (!track->graphic)
        return;
    (void)SetSampleSize(track->graphic, length / kGraphicReduction);
    for (SampleIndex p : borders) {
        // Rebuilding two values from one before the border covers the groups on both sides of a
        // seam. max keeps a border at 0 from becoming -1.
        const SampleIndex from = std::max(p - 1, 0);
        BuildSubSample(track, from, 2);
        BuildSubSample(track->graphic, from / kGraphicReduction, 2);
    }
}

void FinishTracks(Project* project, SampleCount length, std::initializer_list<SampleIndex> borders)
{
    for (SampleInfo* track : Nodes<SampleInfo>(project->tracks))
        FinishGraphic(track, length, borders);
    project->length = length;
}

// Grows every track to length; on a failure every track gets its old length back.
bool GrowAll(Project* project, SampleCount length)
{
    // old is the project length, so on failure every track, grown or not, is set back to it.
    const SampleCount old = project->length;
    for (SampleInfo* track : Nodes<SampleInfo>(project->tracks)) {
        if (!SetSampleSize(track, length)) {
            for (SampleInfo* undo : Nodes<SampleInfo>(project->tracks))
                (void)SetSampleSize(undo, old);
            return false;
        }
    }
    return true;
}

bool SameFormat(SampleInfo* a, SampleInfo* b)
{
    return a && b && a->bits == b->bits && a->bytesPerSample == b->bytesPerSample;
}

// Builds, per track and level, the chain that an insertion links in.
bool MakeInsertChains(Project* project, Project* clip, SampleCount count, std::vector<BlockChain>& chains)
{
    // next walks the chains in the same track and level order as InsertBySplicing, so chain i
    // matches the i-th level there.
    std::int32_t k = 0;
    std::size_t next = 0;
    for (SampleInfo* track : Nodes<SampleInfo>(project->tracks)) {
        // Project track k takes clip track k. Tracks past the clip's count, or every track when
        // there is no clip, get silence.
        SampleInfo* clipTrack = clip && k < clip->trackCount ? GetTrack(clip, k) : nullptr;
        const std::vector<SampleInfo*> clipLevels = clipTrack ? Levels(clipTrack) : std::vector<SampleInfo*>{};
        int level = 0;
        for (SampleInfo* data : Levels(track)) {
            BlockChain& chain = chains[next++];
            const SampleCount n = AtLevel(count, level);
            // A clip level that exists is shared from its start for n samples; a missing one
            // becomes silence of the level's own width.
            const bool ok = level < static_cast<int>(clipLevels.size())
                                ? MakeSharedChain(clipLevels[static_cast<std::size_t>(level)], 0, n, chain)
                                : MakeSilentChain(data->bytesPerSample, n, chain);
            if (!ok)
                return false;
            ++level;
        }
        ++k;
    }
    return true;
}

bool InsertBySplicing(Project* project, SampleIndex s, Project* clip, SampleCount count)
{
    // One chain per level of every track, counted first so that the vector can be indexed in step.
    std::size_t levels = 0;
    for (SampleInfo* track : Nodes<SampleInfo>(project->tracks))
        levels += Levels(track).size();
    std::vector<BlockChain> chains(levels);
    if (!SplitAll(project, {s}) || !MakeInsertChains(project, clip, count, chains))
        return false;
    std::size_t next = 0;
    for (SampleInfo* track : Nodes<SampleInfo>(project->tracks)) {
        int level = 0;
        for (SampleInfo* data : Levels(track)) {
            // The blocks are joined again at both seams of the linked chain.
            const SampleIndex at = std::min(AtLevel(s, level), data->length);
            const SampleCount n = chains[next].samples;
            LinkChain(data, at, chains[next++]);
            JoinBlocksAt(data, at);
            JoinBlocksAt(data, at + n);
            ++level;
        }
    }
    // s and s + count are the seams where graphic groups mix old and new samples.
    FinishTracks(project, project->length + count, {s, s + count});
    return true;
}

bool InsertByCopying(Project* project, SampleIndex s, Project* clip, SampleCount count)
{
    const SampleCount old = project->length;
    if (!GrowAll(project, old + count))
        return false;
    std::int32_t k = 0;
    for (SampleInfo* track : Nodes<SampleInfo>(project->tracks)) {
        // The tail [s, old) moves up by count. CopyBackward starts at the last sample, so the
        // overlapping source is read before it is overwritten. With s equal to old nothing moves.
        CopyBackward(track, track, s, s + count, old - s);
        SampleInfo* clipTrack = clip && k < clip->trackCount ? GetTrack(clip, k) : nullptr;
        // The gap gets silence without a clip track, a plain copy at the same format, or a shifted
        // conversion otherwise.
        if (!clipTrack)
            Clear(track, s, count);
        else if (SameFormat(clipTrack, track))
            Copy(clipTrack, track, 0, s, count);
        else
            CopyConvertBits(clipTrack, track, 0, s, count);
        ++k;
    }
    FinishTracks(project, old + count, {s, s + count});
    return true;
}

bool ClipCanBeShared(Project* project, Project* clip)
{
    // A null clip inserts silence, which needs no shared blocks.
    if (!clip)
        return true;
    if (!ProjectCanSplice(clip))
        return false;
    // Only the tracks that both projects have are compared; extra project tracks get silence.
    const std::int32_t tracks = std::min(project->trackCount, clip->trackCount);
    for (std::int32_t k = 0; k < tracks; ++k) {
        if (!SameFormat(GetTrack(clip, k), GetTrack(project, k)))
            return false;
    }
    return true;
}

bool CanCopyFiles(SampleInfo* from, SampleInfo* to)
{
    // A file copy needs both levels on disk with block files, no open pointers on either and the
    // same sample width.
    return from->storage == kStorageHd && to->storage == kStorageHd && from->blockFile && to->blockFile &&
           from->pointerCount == 0 && to->pointerCount == 0 && from->bytesPerSample == to->bytesPerSample;
}

// One level of a new track: shared memory, a file copy, or a plain copy.
bool FillLevel(SampleInfo* to, SampleInfo* from, SampleIndex s, SampleCount count)
{
    if (count <= 0)
        return true;
    // An empty target that can splice shares the source blocks. A failed chain build fails the
    // level without falling back to a copy.
    if (CanSplice(to) && CanSplice(from) && to->length == 0 && from->bytesPerSample == to->bytesPerSample) {
        BlockChain chain;
        if (MakeSharedChain(from, s, count, chain)) {
            LinkChain(to, 0, chain);
            return true;
        }
        return false;
    }
    // A target that is too short grows before the copy.
    if (to->length < count && !SetSampleSizeAdd(to, count))
        return false;
    if (CanCopyFiles(from, to)) {
        const std::int64_t width = from->bytesPerSample;
        // Offsets are in bytes: s = 100 on a 2-byte track starts at byte 200, and count 50 copies
        // 100 bytes. width is 64-bit, so the products are taken in 64 bits.
        return CopyBlockFileRegion(from->blockFile, s * width, to->blockFile, 0, count * width);
    }
    Copy(from, to, s, 0, count);
    return true;
}

} // namespace

bool DeleteProjectSamples(Project* project, SampleIndex s, SampleIndex e)
{
    // Example: length 1000 with s = 200 and e = 300 gives 900.
    const SampleCount length = project->length - (e - s);
    if (ProjectCanSplice(project)) {
        if (!SplitAll(project, {s, e}))
            return false;
        for (SampleInfo* track : Nodes<SampleInfo>(project->tracks)) {
            int level = 0;
            for (SampleInfo* data : Levels(track)) {
                const SampleIndex a = std::min(AtLevel(s, level), data->length);
                // Unlinks [s, e) on each level with both ends scaled and clamped, then joins the
                // blocks that meet at the seam.
                UnlinkRange(data, a, std::min(AtLevel(e, level), data->length));
                JoinBlocksAt(data, a);
                ++level;
            }
        }
    }
    else {
        for (SampleInfo* track : Nodes<SampleInfo>(project->tracks)) {
            // An upward Copy suits a move toward lower positions: the 700 samples from 300 go to
            // 200 before the tracks shrink to 900.
            Copy(track, track, e, s, project->length - e);
            (void)SetSampleSize(track, length);
        }
    }
    // After a deletion, s is the only seam.
    FinishTracks(project, length, {s});
    return true;
}

bool KeepProjectSamples(Project* project, SampleIndex s, SampleIndex e)
{
    const SampleCount length = e - s;
    if (ProjectCanSplice(project)) {
        if (!SplitAll(project, {s, e}))
            return false;
        for (SampleInfo* track : Nodes<SampleInfo>(project->tracks)) {
            int level = 0;
            for (SampleInfo* data : Levels(track)) {
                // The tail goes before the head, because unlinking the head first would shift the
                // later positions and e would no longer mark the kept range's end.
                UnlinkRange(data, std::min(AtLevel(e, level), data->length), data->length);
                UnlinkRange(data, 0, std::min(AtLevel(s, level), data->length));
                ++level;
            }
        }
    }
    else {
        for (SampleInfo* track : Nodes<SampleInfo>(project->tracks)) {
            // Moves [s, e) down to 0 before the tracks shrink to e - s.
            Copy(track, track, s, 0, length);
            (void)SetSampleSize(track, length);
        }
    }
    // Both ends of the kept range are new borders.
    FinishTracks(project, length, {0, length});
    return true;
}

bool InsertProjectSamples(Project* project, SampleIndex s, Project* clip, SampleCount count)
{
    // A count of zero or below changes nothing and counts as success.
    if (count <= 0)
        return true;
    // Splicing needs every project level spliceable and, for a clip, every clip level spliceable
    // with matching formats; otherwise samples are copied.
    if (ProjectCanSplice(project) && ClipCanBeShared(project, clip))
        return InsertBySplicing(project, s, clip, count);
    return InsertByCopying(project, s, clip, count);
}

std::int64_t InsertedSampleMemory(Project* project, Project* clip, SampleCount count)
{
    // Zero when a clip will be spliced. Otherwise it is count times bytesPerSample for each track
    // not on HD: count 44100 on two 2-byte RAM tracks gives 176,400 bytes. Graphic levels are not
    // counted.
    if (count <= 0 || (clip && ProjectCanSplice(project) && ClipCanBeShared(project, clip)))
        return 0;
    std::int64_t bytes = 0;
    for (SampleInfo* track : Nodes<SampleInfo>(project->tracks)) {
        if (track->storage != kStorageHd)
            bytes += std::int64_t{count} * track->bytesPerSample;
    }
    return bytes;
}

bool FillFromProject(Project* destination, Project* source, SampleIndex s, SampleCount count)
{
    std::int32_t k = 0;
    for (SampleInfo* track : Nodes<SampleInfo>(destination->tracks)) {
        // Destination track k reads source track k. Filling stops at the first missing source
        // track, and each track fills only the levels that both tracks have.
        SampleInfo* from = GetTrack(source, k++);
        if (!from)
            break;
        const std::vector<SampleInfo*> fromLevels = Levels(from);
        int level = 0;
        for (SampleInfo* to : Levels(track)) {
            if (level >= static_cast<int>(fromLevels.size()))
                break;
            if (!FillLevel(to, fromLevels[static_cast<std::size_t>(level)], AtLevel(s, level), AtLevel(count, level)))
                return false;
            ++level;
        }
    }
    // The length becomes count even when some tracks were skipped.
    destination->length = count;
    return true;
}

} // namespace twr
