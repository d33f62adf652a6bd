#include "dsp/PluginEffect.h"

#include "core/Progress.h"
#include "core/SampleInfo.h"
#include "core/ShowMessage.h"
#include "core/VPointer.h"
#include "dsp/Lv2Host.h"
#include "dsp/Lv2Plugin.h"
#include "dsp/OperationFrame.h"
#include "dsp/SampleSpill.h"
#include "edit/SamplePrimitives.h"
#include "edit/SampleRuns.h"
#include "edit/Undo.h"
#include "project/Project.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>

#if defined(__SSE__)
#include <xmmintrin.h>
#endif

namespace twr {

namespace {

// A plug-in that claims to need more than a minute of latency is not run.
constexpr std::int64_t kMaxLatencySeconds = 60;

// Denormal floats are flushed to zero (inputs and results) while a plug-in
// runs, so that decaying filters and reverbs neither slow down nor leave
// tiny negative values that would round to -1.
class DenormalsFlushed {
public:
#if defined(__SSE__)
    DenormalsFlushed() : m_saved(_mm_getcsr())
    {
        _mm_setcsr(m_saved | 0x8040U);
    }
    ~DenormalsFlushed()
    {
        _mm_setcsr(m_saved);
    }
#else
    DenormalsFlushed() = default;
    ~DenormalsFlushed() = default;
#endif
    DenormalsFlushed(const DenormalsFlushed&) = delete;
    DenormalsFlushed& operator=(const DenormalsFlushed&) = delete;

private:
#if defined(__SSE__)
    unsigned m_saved;
#endif
};

// One channel of a run: the track, where its samples are read, and where
// its results wait until every track has finished.
struct Channel {
    SampleInfo* track = nullptr;
    PointerPtr reader;
    SampleSpill spill;
    double scale = 32768.0; // full scale of the track's bits
};

// Reads n samples of the channel into the plug-in's input as floats in
// [-1, 1); the rest of the block is silence.
void FillInput(Channel& channel, std::span<float> input, std::int32_t n)
{
    std::size_t k = 0;
    const double inverse = 1.0 / channel.scale;
    if (n > 0) {
        WithSampleType(channel.track->bytesPerSample, [&](auto tag) {
            using S = decltype(tag);
            WalkRuns<S>(channel.reader.get(), n, [&](std::span<S> run) {
                for (const S sample : run)
                    input[k++] = static_cast<float>(sample * inverse);
            });
        });
    }
    std::fill(input.begin() + static_cast<std::ptrdiff_t>(k), input.end(), 0.0F);
}

// Rounds results toward minus infinity into the track's range and keeps
// them; false at the first result that is not a finite number.
bool KeepOutput(Channel& channel, std::span<const float> output, std::vector<std::int16_t>& scratch)
{
    scratch.resize(output.size());
    const auto low = static_cast<double>(channel.track->minValue);
    const auto high = static_cast<double>(channel.track->maxValue);
    for (std::size_t i = 0; i < output.size(); ++i) {
        const float y = output[i];
        if (!std::isfinite(y))
            return false;
        scratch[i] = static_cast<std::int16_t>(std::clamp(std::floor(y * channel.scale), low, high));
    }
    return channel.spill.Append(scratch);
}

// Writes the kept results over [start, start + count) of the channel's track.
bool WriteBack(Channel& channel, SampleIndex start, SampleCount count)
{
    PointerPtr writer = OpenTrackPointer(channel.track, start, kAccessWrite);
    if (!writer)
        return false;
    if (!channel.spill.Rewind())
        return false;
    bool ok = true;
    std::vector<std::int16_t> buffer;
    WithSampleType(channel.track->bytesPerSample, [&](auto tag) {
        using S = decltype(tag);
        WalkRuns<S>(writer.get(), count, [&](std::span<S> run) {
            buffer.resize(run.size());
            ok = ok && channel.spill.Read(buffer);
            if (!ok)
                return;
            std::transform(buffer.begin(), buffer.end(), run.begin(),
                           [](std::int16_t value) { return static_cast<S>(value); });
        });
    });
    return ok;
}

struct RunContext {
    const PluginDescription& description;
    std::span<const float> controls;
    std::int32_t sampleRate = 0;
    SampleIndex start = 0;
    const CancelCheck& cancelled;
    std::int32_t done = 0; // samples of the progress bar already walked
};

// Runs one instance over the channels (one or two tracks) for count samples.
PluginRun RunInstance(RunContext& context, std::span<Channel> channels, SampleCount count)
{
    const auto plugin = Lv2Plugin::Create(context.description, context.sampleRate, context.controls);
    if (!plugin) {
        ShowMessageF("The plug-in \"%s\" cannot run at %d Hz", context.description.name.c_str(), context.sampleRate);
        return PluginRun::Failed;
    }
    for (Channel& channel : channels) {
        channel.reader = OpenTrackPointer(channel.track, context.start, kAccessRead);
        if (!channel.reader)
            return PluginRun::Failed;
    }
    const DenormalsFlushed flushed;
    std::vector<std::int16_t> scratch;
    std::int64_t skip = -1; // output frames still to drop for the latency; -1 before the first block
    SampleCount fed = 0;
    SampleCount kept = 0;
    while (kept < count) {
        if (context.cancelled && context.cancelled())
            return PluginRun::Cancelled;
        const SampleCount n = std::min(Lv2Plugin::kBlockFrames, count - fed);
        for (std::size_t c = 0; c < channels.size(); ++c)
            FillInput(channels[c], plugin->Input(static_cast<std::int32_t>(c)), n);
        fed += n;
        plugin->Run();
        if (skip < 0) {
            skip = plugin->Latency();
            if (skip > kMaxLatencySeconds * context.sampleRate) {
                ShowMessageF("The plug-in \"%s\" reports a latency of %lld samples", context.description.name.c_str(),
                             static_cast<long long>(skip));
                return PluginRun::Failed;
            }
        }
        const auto drop = static_cast<std::int32_t>(std::min<std::int64_t>(skip, Lv2Plugin::kBlockFrames));
        skip -= drop;
        const std::int32_t take = std::min(Lv2Plugin::kBlockFrames - drop, count - kept);
        for (std::size_t c = 0; c < channels.size(); ++c) {
            const auto output = plugin->Output(static_cast<std::int32_t>(c))
                                    .subspan(static_cast<std::size_t>(drop), static_cast<std::size_t>(take));
            if (!KeepOutput(channels[c], output, scratch)) {
                ShowMessageF("The plug-in \"%s\" produced samples that are not numbers; the project is unchanged",
                             context.description.name.c_str());
                return PluginRun::Failed;
            }
        }
        kept += take;
        SetGlobalProgress(context.done + kept);
    }
    for (Channel& channel : channels)
        channel.reader.reset();
    context.done += count;
    return PluginRun::Done;
}

// Ends the progress bar on every way out.
struct ProgressRun {
    explicit ProgressRun(std::int32_t total) { StartGlobalProgress(0, total); }
    ~ProgressRun() { EndProgress(); }
    ProgressRun(const ProgressRun&) = delete;
    ProgressRun& operator=(const ProgressRun&) = delete;
};

std::string FloatText(float value)
{
    char text[32];
    const auto [end, error] = std::to_chars(text, text + sizeof text, value);
    return error == std::errc() ? std::string(text, end) : std::string("?");
}

bool InRange(const PluginControl& control, float value, std::int32_t sampleRate)
{
    if (control.bySampleRate && sampleRate <= 0)
        return true;
    const float factor = control.bySampleRate ? static_cast<float>(sampleRate) : 1.0F;
    return value >= control.min * factor && value <= control.max * factor;
}

} // namespace

std::optional<std::vector<float>> ResolveControls(const PluginDescription& description, const PluginParams& params,
                                                  std::int32_t sampleRate, std::string* error)
{
    const auto refuse = [error](const std::string& text) {
        if (error)
            *error = text;
        else
            ShowMessage(text.c_str());
        return std::nullopt;
    };
    std::vector<float> values;
    for (const PluginControl& control : description.controls)
        values.push_back(control.bySampleRate && sampleRate > 0 ? control.defaultValue * static_cast<float>(sampleRate)
                                                                : control.defaultValue);
    for (const auto& entry : params.values) {
        const std::string& symbol = entry.first;
        const float value = entry.second;
        const auto it = std::find_if(description.controls.begin(), description.controls.end(),
                                     [&symbol](const PluginControl& c) { return c.symbol == symbol; });
        if (it == description.controls.end()) {
            return refuse("The plug-in " + description.uri + " has no control \"" + symbol + "\"");
        }
        if (!std::isfinite(value) || !InRange(*it, value, sampleRate)) {
            const float factor = it->bySampleRate ? static_cast<float>(sampleRate) : 1.0F;
            return refuse("The value " + FloatText(value) + " of \"" + symbol + "\" lies outside " +
                          FloatText(it->min * factor) + ".." + FloatText(it->max * factor));
        }
        values[static_cast<std::size_t>(it - description.controls.begin())] = value;
    }
    return values;
}

namespace {

// ProcessPlugin, with beforeWrite called once every result is in and before
// the first sample changes; when it returns false nothing is written.
PluginRun RunPlugin(Project* project, SampleRegion region, const PluginParams& params, const CancelCheck& cancelled,
                    const std::function<bool()>& beforeWrite)
{
    if (!IsPhysicalWithTracks(project) || region.Count() <= 0)
        return PluginRun::Failed;
    const PluginDescription* description = FindPlugin(params.uri);
    if (!description) {
        ShowMessageF("The LV2 plug-in %s is not installed", params.uri.c_str());
        return PluginRun::Failed;
    }
    const auto controls = ResolveControls(*description, params, project->sampleRate);
    if (!controls)
        return PluginRun::Failed;
    const auto width = static_cast<std::int32_t>(description->audioIn);
    if (project->trackCount % width != 0) {
        ShowMessageF("The stereo plug-in \"%s\" needs an even number of tracks", description->name.c_str());
        return PluginRun::Failed;
    }
    std::vector<Channel> channels(static_cast<std::size_t>(project->trackCount));
    for (std::int32_t t = 0; t < project->trackCount; ++t) {
        SampleInfo* track = GetTrack(project, t);
        if (!track || (track->bytesPerSample != 1 && track->bytesPerSample != 2))
            return PluginRun::Failed;
        auto& channel = channels[static_cast<std::size_t>(t)];
        channel.track = track;
        channel.scale = -static_cast<double>(track->minValue);
    }
    // Every channel of an instance runs over the same stretch: the part of
    // the region that all of its tracks hold.
    const auto countOf = [&region](std::span<const Channel> group) {
        SampleCount count = region.Count();
        for (const Channel& channel : group)
            count = std::max(0, std::min(count, channel.track->length - region.start));
        return count;
    };
    std::int64_t total = 0;
    for (std::size_t t = 0; t < channels.size(); t += static_cast<std::size_t>(width))
        total += countOf(std::span(channels).subspan(t, static_cast<std::size_t>(width)));
    RunContext context{*description, *controls, project->sampleRate, region.start, cancelled};
    {
        const ProgressRun progress(static_cast<std::int32_t>(std::min<std::int64_t>(total, INT32_MAX)));
        for (std::size_t t = 0; t < channels.size(); t += static_cast<std::size_t>(width)) {
            const auto group = std::span(channels).subspan(t, static_cast<std::size_t>(width));
            const SampleCount count = countOf(group);
            if (count <= 0)
                continue;
            const PluginRun run = RunInstance(context, group, count);
            if (run != PluginRun::Done)
                return run;
        }
    }
    if (beforeWrite && !beforeWrite())
        return PluginRun::Failed;
    bool written = true;
    for (std::size_t t = 0; t < channels.size(); t += static_cast<std::size_t>(width)) {
        const auto group = std::span(channels).subspan(t, static_cast<std::size_t>(width));
        const SampleCount count = countOf(group);
        for (Channel& channel : group) {
            if (count > 0 && !WriteBack(channel, region.start, count)) {
                ShowMessage("No Pointer in Plug-in Effect");
                written = false;
            }
        }
    }
    return written ? PluginRun::Done : PluginRun::Failed;
}

} // namespace

PluginRun ProcessPlugin(Project* project, SampleRegion region, const PluginParams& params, const CancelCheck& cancelled)
{
    return RunPlugin(project, region, params, cancelled, {});
}

bool ApplyPlugin(Project* project, const PluginParams& params, const CancelCheck& cancelled)
{
    if (!RequirePhysical(project))
        return false;
    SampleRegion region;
    if (!RequireRange(project, region))
        return false;
    // The checks that need no processing come before the undo copy, so that
    // a refused request leaves even the undo copy as it was.
    const PluginDescription* description = FindPlugin(params.uri);
    if (!description) {
        ShowMessageF("The LV2 plug-in %s is not installed", params.uri.c_str());
        return false;
    }
    if (!ResolveControls(*description, params, project->sampleRate))
        return false;
    if (!IsPhysicalWithTracks(project))
        return false;
    // The undo copy is taken once every result is in, before the first
    // sample changes: a cancel or a failure leaves the old undo copy too.
    const PluginRun run = RunPlugin(project, region, params, cancelled, [project] { return SaveUndo(project); });
    if (run != PluginRun::Done)
        return false;
    BuildProjectGraphic(project, region.start, region.Count());
    MarkSamplesEdited(project, region.start, region.end);
    return true;
}

} // namespace twr
