#include "edit/ClipEdit.h"

#include "core/SampleInfo.h"
#include "core/ShowMessage.h"
#include "core/VPointer.h"
#include "edit/Undo.h"
#include "project/Project.h"
#include "project/ProjectChanges.h"

#include <algorithm>

namespace twr {

// "Mix with Clip": the clipping sum of the clip into the project from the
// range start.

namespace {

struct MixTexts {
    const char* noSource;
    const char* noDestination;
};

MixTexts TextsFor(std::int32_t width)
{
    if (width == 1)
        return {"No Source Pointer in Copy", "No Dest Pointer in add"};
    return {"No SourcePointer in AddSample", "No DestPointer in AddSample"};
}

template <class S>
void AddRuns(VPointer* source, VPointer* destination, std::int32_t count, std::int32_t low, std::int32_t high)
{
    while (count > 0) {
        const auto left = static_cast<std::int32_t>(
            std::min(source->pageEnd - source->current, destination->pageEnd - destination->current) /
            static_cast<std::ptrdiff_t>(sizeof(S)));
        const std::int32_t n = std::min(left, count);
        const auto* in = reinterpret_cast<const S*>(source->current);
        auto* out = reinterpret_cast<S*>(destination->current);
        for (std::int32_t i = 0; i < n; ++i)
            out[i] = static_cast<S>(std::clamp<std::int32_t>(out[i] + in[i], low, high));
        source->current += static_cast<std::size_t>(n) * sizeof(S);
        destination->current += static_cast<std::size_t>(n) * sizeof(S);
        count -= n;
        if (count == 0)
            return;
        if (source->current >= source->pageEnd && !NextPage(source))
            return;
        if (destination->current >= destination->pageEnd && !NextPage(destination))
            return;
    }
}

void MixTrack(SampleInfo* from, SampleInfo* to, SampleIndex s, SampleCount count)
{
    if (!from || !to || count <= 0 || from->bytesPerSample != to->bytesPerSample)
        return;
    const std::int32_t width = to->bytesPerSample;
    const MixTexts texts = TextsFor(width);
    VPointer* source = CreateVPointer(from, 0, kAccessRead, width);
    if (!source) {
        ShowMessage(texts.noSource);
        return;
    }
    VPointer* destination = CreateVPointer(to, s, kAccessWrite, width);
    if (!destination) {
        FreeVPointer(source);
        ShowMessage(texts.noDestination);
        return;
    }
    if (width == 1)
        AddRuns<std::int8_t>(source, destination, count, to->minValue, to->maxValue);
    else
        AddRuns<std::int16_t>(source, destination, count, to->minValue, to->maxValue);
    FreeVPointer(destination);
    FreeVPointer(source);
    if (from->graphic && to->graphic)
        MixTrack(from->graphic, to->graphic, s / kGraphicReduction, count / kGraphicReduction);
}

} // namespace

bool ClipMix(Project* project)
{
    if (!project)
        return false;
    Project* clip = FindClip(project->IsVirtual() ? 1 : 0);
    if (!clip) {
        ShowMessage("No Clip !");
        return false;
    }
    if (clip == project) {
        ShowMessage("Cannot mix Clip with Clip");
        return false;
    }
    if (clip->length <= 0) {
        ShowMessage("Clip is empty !");
        return false;
    }
    const SampleIndex s = std::clamp(std::min(project->currentRange.start, project->currentRange.end), 0,
                                     project->length);
    const SampleCount count = std::min(clip->length, project->length - s);
    SampleInfo* first = GetTrack(project, 0);
    SampleInfo* clipFirst = GetTrack(clip, 0);
    if (!first || !clipFirst || first->bits != clipFirst->bits) {
        ShowMessage("Project and Clip have different resolutions!");
        return false;
    }
    if (project->IsVirtual())
        return false;
    SaveUndo(project);
    const std::int32_t tracks = std::min(project->trackCount, clip->trackCount);
    for (std::int32_t k = 0; k < tracks; ++k)
        MixTrack(GetTrack(clip, k), GetTrack(project, k), s, count);
    CountProjectChange(project, ProjectChangeFlags::Length);
    return true;
}

}  // namespace twr
