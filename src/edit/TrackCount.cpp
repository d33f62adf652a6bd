/*
 * Changes how many tracks a project has by moving whole track nodes between project track lists,
 * mixing two tracks into one, or building a copied second track. Each public operation runs its
 * refusal checks first, shows the first message that applies and returns before touching the
 * lists. Afterwards it updates trackCount, length and the change counters and calls MarkChanged.
 * SplitProject moves the tail half of the list into a new project. LinkProjects first equalises
 * the lengths with ExtendProject, then appends every armed track to the target.
 */
#include "edit/TrackCount.h"

#include "core/BlockFile.h"
#include "core/GraphicLevels.h"
#include "core/MemoryLimits.h"
#include "core/PlayListEntry.h"
#include "core/SampleInfo.h"
#include "core/ShowMessage.h"
#include "core/Text.h"
#include "edit/PlayListEntryOps.h"
#include "edit/SampleMix.h"
#include "edit/SamplePrimitives.h"
#include "project/CursorList.h"
#include "project/Project.h"
#include "project/ProjectChanges.h"
#include "project/RangeList.h"
#include "project/SectionMath.h"

#include <algorithm>
#include <memory>
#include <ranges>
#include <string>
#include <vector>

namespace twr {

namespace {

// Bytes of the stem kept before the suffix, so the suffix lands at most at the eighth position.
constexpr std::size_t kSplitNameStem = 7;

// Only physical projects are checked, so a virtual project never counts as in use here. True means
// the message was already shown and the caller must stop.
bool RefusedInUse(Project* project)
{
    if (!project->IsVirtual() && TrackInUse(project)) {
        ShowMessage("Project is used in a VIP, cannot change track number!");
        return true;
    }
    return false;
}

// Null for a project without tracks; LinkRefused tests this before any first-track field is read.
SampleInfo* FirstTrackOf(Project* project)
{
    return static_cast<SampleInfo*>(FirstNode(&project->tracks));
}

// Renames the project. The block files keep their names: a track reads the
// project's file or a working file of its own, and a save writes the files
// under the project's name.
void Rename(Project* project, const std::string& newName)
{
    CopyToField(project->name, newName);
}

// NAME.EXT -> NAME<suffix>.EXT with NAME cut to 7 characters (never inside a
// UTF-8 character); any directory part is dropped.
std::string SplitName(const char* name, char suffix)
{
    // The directory part is dropped first so that a dot in a directory is not taken for the
    // extension: "dir.x/LONGNAME.RAP" with '1' gives stem "LONGNAM" and "LONGNAM1.RAP". A name
    // without a dot gets no extension.
    std::string file = name;
    if (const auto slash = file.find_last_of('/'); slash != std::string::npos)
        file.erase(0, slash + 1);
    const auto dot = file.find_last_of('.');
    std::string stem = dot == std::string::npos ? file : file.substr(0, dot);
    const std::string extension = dot == std::string::npos ? std::string() : file.substr(dot);
    stem.resize(WholeCharacterLength(stem, kSplitNameStem));
    return stem + suffix + extension;
}

// The new project of a split: no tracks yet, P's storage, kind, directory
// and rate.
Project* CreateSplitPartner(Project* project)
{
    // Length and track count start at zero because SplitProject moves tracks in and then sets both
    // itself; the name "Temp" is replaced by Rename.
    ProjectParams params;
    params.length = 0;
    params.bits = 16;
    params.storage = project->storage;
    params.trackCount = 0;
    CopyToField(params.name, "Temp");
    CopyToField(params.directory, project->directory);
    params.kind = project->kind;
    params.sampleRate = project->sampleRate;
    return CreateProject(params);
}

bool LinkRefused(Project* target, Project* armed)
{
    // The checks run in this order and stop at the first failure, so only one message is shown.
    if (target == armed) {
        ShowMessage("Cannot link project with itself");
        return true;
    }
    if (target->kind != armed->kind) {
        ShowMessage("Cannot link a physical project with a virtual project");
        return true;
    }
    // Both projects need the same count of one to four tracks. The null first-track test sits here
    // so that the storage and bit comparisons below can read both first tracks.
    if (target->trackCount != armed->trackCount || armed->trackCount > 4 || armed->trackCount < 1 ||
        !FirstTrackOf(target) || !FirstTrackOf(armed)) {
        ShowMessage("Wrong track-count!");
        return true;
    }
    if (RefusedInUse(target) || RefusedInUse(armed))
        return true;
    if (FirstTrackOf(target)->storage != FirstTrackOf(armed)->storage) {
        ShowMessage("Cannot link a Ram-project with a HD-project");
        return true;
    }
    if (FirstTrackOf(target)->bits != FirstTrackOf(armed)->bits) {
        ShowMessage("Only projects with the same bit resolution can be linked");
        return true;
    }
    return false;
}

// The second track of "Stereo": T's length, bits and storage under P's block
// file names of track 1, with graphic levels when T has them. Null (nothing
// left behind) when any part cannot be made.
TrackPtr CreateSecondTrack(Project* project, SampleInfo* first)
{
    // The files are named with track number 1 under the project's directory and name, for the
    // samples here and for the graphic file below.
    SampleParams params;
    params.length = first->length;
    params.bits = first->bits;
    params.storage = first->storage;
    TrackPtr track(CreateSample(params, SampleFileName(project->directory, project->name, 1).c_str()));
    // A failed CreateSample returns the null track as it is. Without graphic levels on the first
    // track, the new track gets none either.
    if (!track || !first->graphic)
        return track;
    if (!AddGraphicLevels(track.get(), params, GraphicFileName(project->directory, project->name, 1).c_str()))
        return nullptr;
    return track;
}

// A virtual track's arrangement over [0, length) copied unshifted.
void CopyObjects(SampleInfo* from, SampleInfo* to, SampleIndex length)
{
    // after holds the last copy made, so each entry is linked behind the previous one and the
    // arrangement keeps its order. A failed copy is skipped, and the next entry links behind the
    // last success.
    PlayListEntry* after = nullptr;
    for (PlayListEntry* object : Nodes<PlayListEntry>(from->objects)) {
        if (object->start <= length && object->end >= 0) {
            if (PlayListEntry* copy = CopyPlayListEntry(to, object, after, 0, length))
                after = copy;
        }
    }
}

} // namespace

Project* SplitProject(Project* project)
{
    // The null and in-use checks both return null before anything is created.
    if (!project || RefusedInUse(project))
        return nullptr;
    const std::int32_t count = project->trackCount;
    if (count != 2 && count != 4 && count != 8) {
        ShowMessage("Wrong track-count!");
        return nullptr;
    }
    Project* partner = CreateSplitPartner(project);
    if (!partner) {
        ShowMessage("Could not open new project");
        return nullptr;
    }
    partner->sectionCount = project->sectionCount;
    partner->gridShown = project->gridShown;
    partner->objectDrawMode = project->objectDrawMode;

    // The tail half moves. For A B C D, RemTail takes D and then C, and AddHead puts each in
    // front, so the partner holds C D in their old order and the project keeps A B.
    const std::int32_t half = count / 2;
    project->trackCount = half;
    partner->trackCount = half;
    for (std::int32_t k = half - 1; k >= 0; --k)
        AddHead(&partner->tracks, RemTail(&project->tracks));

    // A project whose files cannot be renamed keeps its old name (after the
    // renaming's message); the other is still renamed.
    const std::string firstName = SplitName(project->name, '1');
    // Both names come from the old name before either Rename runs, so the second suffix is never
    // applied to the already renamed NAME1.
    const std::string secondName = SplitName(project->name, '2');
    Rename(project, firstName);
    Rename(partner, secondName);

    // Ranges and cursors are copied over the whole length, so both halves line up sample for
    // sample.
    partner->length = project->length;
    CopyRangesInto(project, partner, 0, project->length);
    CopyCursorsInto(project, partner, 0, project->length);
    partner->currentRange = project->currentRange;
    partner->sampleRate = project->sampleRate;
    partner->activeSection = project->activeSection;
    partner->draggedCursor = project->draggedCursor;

    // Neither project matches a file on disk any more.
    MarkChanged(project, ProjectChangeFlags::Length | ProjectChangeFlags::Title);
    // The partner starts with the project's change count, is marked modified and gets the same
    // change flags.
    partner->changeCounter = project->changeCounter;
    partner->modified = 1;
    MarkProjectChanged(partner, ProjectChangeFlags::Length | ProjectChangeFlags::Title);
    return partner;
}

std::int32_t ExtendProject(Project* project, SampleCount newLength)
{
    if (!project)
        return 0;
    // oldLength is read before the loop so that a failure can set every track, already grown or
    // not, back to it.
    const SampleCount oldLength = project->length;
    if (!project->IsVirtual()) {
        for (SampleInfo* track : Nodes<SampleInfo>(project->tracks)) {
            // Example: from 1000 to 1500, each track is resized and Clear zero-fills samples 1000
            // to 1499 with their graphic values. If the third track cannot grow, all tracks go
            // back to 1000 and 0 is returned.
            if (!SetSampleSize(track, newLength)) {
                for (SampleInfo* any : Nodes<SampleInfo>(project->tracks))
                    (void)SetSampleSize(any, oldLength);
                // modified is set on failure too, since the tracks were resized.
                project->modified = 1;
                return 0;
            }
            Clear(track, oldLength, newLength - oldLength);
        }
    }
    // A virtual project skips the loop and only takes the new length.
    project->modified = 1;
    project->length = newLength;
    return 1;
}

std::int32_t LinkProjects(Project* target, Project* armed)
{
    if (!target || !armed || LinkRefused(target, armed))
        return 0;
    // Both lengths come from the first tracks; the shorter project is grown so that the moved
    // tracks match the target.
    const SampleCount targetLength = FirstTrackOf(target)->length;
    const SampleCount armedLength = FirstTrackOf(armed)->length;
    if (armedLength > targetLength && !ExtendProject(target, armedLength))
        return 0;
    if (targetLength > armedLength && !ExtendProject(armed, targetLength))
        return 0;

    // moving is read before the loop drains the armed list. RemHead with AddTail keeps the armed
    // order behind the target's tracks: A B plus C D gives A B C D.
    const std::int32_t moving = armed->trackCount;
    for (std::int32_t i = 0; i < moving; ++i) {
        auto* track = static_cast<SampleInfo*>(RemHead(&armed->tracks));
        AddTail(&target->tracks, track);
    }
    target->length = std::max(target->length, armed->length);
    target->trackCount += moving;
    InitViewWindows(target);
    armed->trackCount = 0;
    // The armed project's pending changes move with its tracks; armed is left with zero tracks and
    // a zero counter.
    target->changeCounter += armed->changeCounter;
    armed->changeCounter = 0;
    MarkChanged(target, ProjectChangeFlags::Length | ProjectChangeFlags::Title);
    return 1;
}

bool MakeMono(Project* project)
{
    if (!project || RefusedInUse(project))
        return false;
    if (project->trackCount != 2 || project->IsVirtual())
        return false;
    SampleInfo* first = FirstTrackOf(project);
    auto* second = static_cast<SampleInfo*>(NextNode(first));
    // The second node must exist even when trackCount says 2.
    if (!second)
        return false;
    // The second track is mixed into the first over the whole project length. Remove comes before
    // FreeTrack, so the list never holds a freed node.
    AddSample(second, first, 0, project->length);
    Remove(second);
    FreeTrack(second);
    project->trackCount = 1;
    MarkChanged(project, ProjectChangeFlags::Length | ProjectChangeFlags::Title);
    return true;
}

bool MakeStereo(Project* project)
{
    if (!project || RefusedInUse(project))
        return false;
    SampleInfo* first = FirstTrackOf(project);
    // Only a one-track project with a first track goes on. A RAM physical project then also needs
    // room for length times bytesPerSample, taken in 64 bits: 1,000,000 samples at 2 bytes ask for
    // 2,000,000 bytes.
    if (project->trackCount != 1 || !first)
        return false;
    // The second track of a RAM project is a copy in memory.
    if (!project->IsVirtual() && first->storage != kStorageHd &&
        !RequireSampleMemory(std::int64_t{first->length} * first->bytesPerSample))
        return false;
    TrackPtr second = CreateSecondTrack(project, first);
    if (!second)
        return false;
    // A virtual track gets copies of the arrangement objects. A physical one gets every sample
    // copied, and Copy repeats the copy on the graphic children.
    if (project->IsVirtual())
        CopyObjects(first, second.get(), project->length);
    else
        Copy(first, second.get(), 0, 0, first->length);
    // release hands the track to the list only after the copy, so every earlier return leaves the
    // list untouched.
    AddTail(&project->tracks, second.release());
    project->trackCount = 2;
    // Each shown section, capped at kMaxSections, is set up for the new track before the active
    // flags are set.
    for (std::int32_t s = 0; s < project->sectionCount && s < kMaxSections; ++s)
        CopySectionWindow(project, s);
    SetActiveFlags(project);
    MarkChanged(project, ProjectChangeFlags::Length | ProjectChangeFlags::Title);
    return true;
}

} // namespace twr
