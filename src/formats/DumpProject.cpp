/*
 * Converts between a project's first track and a DumpSample. DumpSampleFromProject reads the track
 * into 32-bit values, scaled up when the track is narrower than the dump minimum, and sends the
 * current range as a forward loop. CreateDumpProject builds a one-track RAM project, writes the
 * values at the stored depth and turns the loop back into the current range. SaveDumpAsProject
 * adds writing the project file.
 */
#include "formats/DumpProject.h"

#include "core/SampleInfo.h"
#include "core/ShowMessage.h"
#include "core/TrackReader.h"
#include "core/VPointer.h"
#include "edit/SamplePrimitives.h"
#include "edit/SampleRuns.h"
#include "formats/ProjectDirectories.h"
#include "formats/ProjectTail.h"
#include "formats/RamProjectFile.h"
#include "project/Project.h"

#include <algorithm>
#include <cstring>
#include <span>
#include <vector>

namespace twr {

namespace {

// Reads 64 KiB pieces, whole samples at a time. One-byte samples are signed 8-bit; wider ones are
// read as 16-bit words. Each value is multiplied by 2^shift, e.g. shift 2 turns 5 into 20. An
// unreadable track gives an empty vector.
std::vector<std::int32_t> ReadFirstTrack(SampleInfo* track, std::int32_t shift)
{
    std::vector<std::int32_t> samples;
    samples.reserve(static_cast<std::size_t>(track->length));
    TrackReader reader(track);
    if (!reader.Ok())
        return {};
    const auto width = static_cast<std::size_t>(track->bytesPerSample);
    for (auto bytes = reader.Next(1 << 16); !bytes.empty(); bytes = reader.Next(1 << 16)) {
        for (std::size_t at = 0; at + width <= bytes.size(); at += width) {
            std::int16_t word = 0;
            if (width == 1)
                word = static_cast<std::int8_t>(bytes[at]);
            else
                std::memcpy(&word, bytes.data() + at, sizeof word);
            samples.push_back(static_cast<std::int32_t>(word) * (1 << shift));
        }
    }
    return samples;
}

// Writes the values (already of the track's depth) into the track.
bool WriteTrackValues(SampleInfo* track, const std::vector<std::int32_t>& values, std::int32_t bits)
{
    if (values.empty())
        return true;
    VPointer* p = CreateVPointer(track, 0, kAccessWrite, track->bytesPerSample);
    if (!p)
        return false;
    const auto count = static_cast<std::int32_t>(values.size());
    std::int32_t walked = 0;
    std::size_t done = 0;
    // WithSampleType calls the lambda with the pointer's sample type as S. WalkRuns hands the
    // track over in contiguous runs, and `done` carries the next value's index from one run to the
    // next. The write succeeds only when all count values were written.
    WithSampleType(p->step, [&](auto tag) {
        using S = decltype(tag);
        walked = WalkRuns<S>(p, count, [&](std::span<S> run) {
            for (S& sample : run)
                sample = static_cast<S>(DumpStoredValue(values[done++], bits));
        });
    });
    FreeVPointer(p);
    return walked == count;
}

} // namespace

std::optional<DumpSample> DumpSampleFromProject(Project* project, std::uint8_t channel, std::uint16_t sampleNumber)
{
    if (!RequirePhysical(project))
        return std::nullopt;
    if (project->length > kDumpMaxLength) {
        ShowMessage(kDumpLengthLimitText);
        return std::nullopt;
    }
    SampleInfo* track = GetTrack(project, 0);
    if (!track || project->length <= 0) {
        ShowMessage(kDumpNoSamplesText);
        return std::nullopt;
    }
    DumpSample sample;
    DumpHeader& h = sample.header;
    h.channel = channel;
    h.sampleNumber = sampleNumber;
    h.bits = std::max(track->bits, kDumpMinBits);
    h.periodNs = DumpPeriodForRate(project->sampleRate);
    // The shift is 0 unless the track is narrower than the dump minimum.
    sample.samples = ReadFirstTrack(track, h.bits - track->bits);
    h.length = static_cast<std::int32_t>(sample.samples.size());
    // A short or failed read gives no dump, with no message here.
    if (h.length != project->length)
        return std::nullopt;
    const MarkedRange& range = project->currentRange;
    // The loop end is inclusive: range 100..200 is sent as loop 100..199. An empty or negative
    // range, or one beyond the samples, sends no loop.
    if (range.start >= 0 && range.end > range.start && range.end <= h.length) {
        h.loopType = DumpLoopType::Forward;
        h.loopStart = range.start;
        h.loopEnd = range.end - 1;
    }
    return sample;
}

Project* CreateDumpProject(const DumpSample& sample, std::string_view directory, std::string_view name)
{
    const DumpHeader& h = sample.header;
    ProjectParams params;
    params.length = static_cast<std::int32_t>(sample.samples.size());
    params.bits = DumpStoredBits(h.bits);
    params.storage = kStorageRam;
    params.trackCount = 1;
    params.sampleRate = DumpRateForPeriod(h.periodNs);
    if (!SetProjectLocation(params, directory, name))
        return nullptr;
    // ProjectPtr owns the project until release, so each failure below frees it.
    ProjectPtr project(CreateProject(params));
    if (!project)
        return nullptr;
    if (!WriteTrackValues(GetTrack(project.get(), 0), sample.samples, h.bits))
        return nullptr;
    project->sampleRate = params.sampleRate;
    project->modified = 1;
    ResetLoadedView(project.get());
    if (DumpLoopValid(h) && h.loopEnd < project->length) {
        project->currentRange.start = h.loopStart;
        project->currentRange.end = h.loopEnd + 1;
    }
    BuildProjectGraphic(project.get(), 0, project->length);
    return project.release();
}

Project* SaveDumpAsProject(const DumpSample& sample, const char* path)
{
    ProjectPtr project(CreateDumpProject(sample, DirName(path), BaseName(path)));
    if (!project || !WriteRamProjectFile(project.get(), path))
        return nullptr;
    // Just written, the project now matches its file.
    project->modified = 0;
    return project.release();
}

} // namespace twr
