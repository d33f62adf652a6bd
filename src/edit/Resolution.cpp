/*
 * Changes the bit resolution of a physical project. When the sample width stays the same, an undo
 * copy is taken and each track, with its graphic levels, is shifted in place. When the width
 * changes, a fresh project is created under a name whose block files do not exist yet, and the
 * tracks, settings, ranges and cursors are copied into it with bit conversion. In both cases the
 * amplitude-valued view values (current range, stored range bounds, section bounds) are then
 * shifted by the same number of bits, so they stay in step with the samples.
 */
#include "edit/Resolution.h"

#include "core/PlayListEntry.h"
#include "core/SampleInfo.h"
#include "core/ShowMessage.h"
#include "core/Text.h"
#include "edit/SamplePrimitives.h"
#include "edit/Undo.h"
#include "project/CursorList.h"
#include "project/Project.h"
#include "project/ProjectChanges.h"
#include "project/RangeList.h"

#include <string>
#include <sys/stat.h>

namespace twr {

namespace {

// Upper limit for newBits in ChangeResolution; the lower limit there is 1.
constexpr std::int32_t kMaxBits = 16;

// An amplitude value moved by shift bits (left when positive, arithmetic
// right when negative), as the samples are.
std::int32_t ShiftAmplitude(std::int32_t value, std::int32_t shift)
{
    // A positive shift multiplies in 64 bits by 2^shift and truncates to 32 bits, for example -3
    // with shift 8 gives -768.
    if (shift >= 0)
        return static_cast<std::int32_t>(static_cast<std::int64_t>(value) * (std::int64_t{1} << shift));
    // A negative shift is an arithmetic right shift, which rounds toward minus infinity: 32767
    // with shift -8 gives 127, and -1 stays -1.
    return value >> -shift;
}

// Applies the shift to the project's current range, to the upper and lower bound of each stored
// range, and to the bounds of each section of each track.
void ShiftViewAmplitudes(Project* project, std::int32_t shift)
{
    project->currentRange.upper = ShiftAmplitude(project->currentRange.upper, shift);
    project->currentRange.lower = ShiftAmplitude(project->currentRange.lower, shift);
    for (PlayListEntry* range : Nodes<PlayListEntry>(project->ranges)) {
        range->upperBound = ShiftAmplitude(range->upperBound, shift);
        range->lowerBound = ShiftAmplitude(range->lowerBound, shift);
    }
    for (SampleInfo* track : Nodes<SampleInfo>(project->tracks)) {
        for (Section& section : track->sections) {
            section.upper = ShiftAmplitude(section.upper, shift);
            section.lower = ShiftAmplitude(section.lower, shift);
        }
    }
}

// Any failure of stat, not only a missing file, counts as "does not exist".
bool FileExists(const std::string& path)
{
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0;
}

// "Temp", or for HD storage the first of "Temp", "Temp1", "Temp2", ... whose
// block files exist nowhere yet: creating the new project's block files must
// never empty those of another project (an earlier "Temp" among them).
std::string NewProjectName(const Project* project)
{
    // Tries "Temp", then "Temp1", "Temp2" and so on. If "Temp" is taken and "Temp1" is free, the
    // result is "Temp1".
    std::string name = "Temp";
    // Only HD storage is checked; any other storage gets "Temp" unchecked.
    if (project->storage != kStorageHd)
        return name;
    for (int n = 1; n < 1000; ++n) {
        // A name is taken when a project of that name is already open in the directory, or when a
        // sample or graphic file exists for any track index below the converted project's track
        // count. The scan stops at the first hit.
        bool taken = FindProject(name.c_str(), project->directory) != nullptr;
        for (std::int32_t t = 0; t < project->trackCount && !taken; ++t)
            taken = FileExists(SampleFileName(project->directory, name.c_str(), t)) ||
                    FileExists(GraphicFileName(project->directory, name.c_str(), t));
        if (!taken)
            break;
        name = "Temp" + std::to_string(n);
    }
    return name;
}

// Creates a project with the old one's length, storage, track count, directory, kind and rate but
// with newBits, then copies its view settings. It fills the tracks in list order and copies the
// ranges and cursors over the whole length.
Project* ConvertIntoNewProject(Project* project, std::int32_t newBits)
{
    ProjectParams params;
    params.length = project->length;
    params.bits = newBits;
    params.storage = project->storage;
    params.trackCount = project->trackCount;
    CopyToField(params.name, NewProjectName(project));
    CopyToField(params.directory, project->directory);
    params.kind = project->kind;
    params.sampleRate = project->sampleRate;
    Project* converted = CreateProject(params);
    if (!converted) {
        ShowMessage("Could not open new project");
        return nullptr;
    }
    converted->sectionCount = project->sectionCount;
    converted->gridShown = project->gridShown;
    converted->objectDrawMode = project->objectDrawMode;
    converted->activeSection = project->activeSection;
    // Tracks are paired by list position; the loop stops early if the new project has fewer
    // tracks.
    auto* to = static_cast<SampleInfo*>(FirstNode(&converted->tracks));
    for (SampleInfo* from : Nodes<SampleInfo>(project->tracks)) {
        if (!to)
            break;
        // Section windows are copied unshifted here; ChangeResolution shifts them afterwards
        // together with the ranges.
        for (int s = 0; s < kMaxSections; ++s)
            to->sections[s] = from->sections[s];
        // Converts the whole track from position 0 and rebuilds the destination's graphic levels
        // from the converted samples.
        CopyConvertBits(from, to, 0, 0, from->length);
        to = static_cast<SampleInfo*>(NextNode(to));
    }
    converted->sampleRate = project->sampleRate;
    converted->currentRange = project->currentRange;
    CopyRangesInto(project, converted, 0, project->length);
    CopyCursorsInto(project, converted, 0, project->length);
    converted->changeCounter = project->changeCounter + 1;
    converted->modified = 1;
    project->changeCounter = 0;
    return converted;
}

} // namespace

Project* ChangeResolution(Project* project, std::int32_t newBits)
{
    // Virtual projects are refused, as is a null project.
    if (!project || project->IsVirtual())
        return nullptr;
    auto* first = static_cast<SampleInfo*>(FirstNode(&project->tracks));
    // The first track's bits stand for the project's. Choosing the current value, for example 16
    // when first->bits is 16, returns null with nothing changed.
    if (!first || newBits < 1 || newBits > kMaxBits || newBits == first->bits)
        return nullptr;
    // For example 8 to 16 bits gives +8, and 16 to 12 gives -4.
    const std::int32_t shift = newBits - first->bits;
    if (BytesPerSample(newBits) == first->bytesPerSample) {
        // The undo copy is taken before any track is touched; if it fails, nothing changes and
        // null is returned.
        if (!SaveUndo(project))
            return nullptr;
        for (SampleInfo* track : Nodes<SampleInfo>(project->tracks))
            ConvertBitsInPlace(track, newBits);
        ShiftViewAmplitudes(project, shift);
        MarkChanged(project, ProjectChangeFlags::Length | ProjectChangeFlags::Title);
        return project;
    }
    // The old project is left as it is. Only the new project's view values are shifted, after they
    // were copied unshifted from the old one.
    Project* converted = ConvertIntoNewProject(project, newBits);
    if (converted)
        ShiftViewAmplitudes(converted, shift);
    return converted;
}

} // namespace twr
