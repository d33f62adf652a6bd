/*
 * Renders a virtual project's window with a BlockRenderer fixed to that window in play-once mode,
 * and passes each block's audible frames to a callback. RenderBounce checks the project and the
 * range, then for FullScale runs a measuring pass that only records the peak, followed by a second
 * pass that scales each block before handing it to the sink. ProgressScope opens one progress bar
 * sized for all passes and closes it on every return, while `done` keeps counting across both
 * passes.
 */
#include "devices/Bounce.h"

#include "core/Progress.h"
#include "devices/PlaybackEngine.h"
#include "project/Project.h"
#include "project/SampleRegion.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace twr {

namespace {

constexpr std::int32_t kFullScale = 32767;
// The progress calls take 32-bit values, so totals and counts are clamped to this before the cast.
constexpr std::int64_t kProgressMax = 0x7FFFFFFF;

// One pass of "Play once" over the window (the project's range stays as it
// is, and so does what its windows show); each block's audible frames go to
// `block`. `done` counts the frames of all passes for the progress bar.
BounceResult RenderPass(Project* project, PlayWindow window, const BounceRequest& request, std::int64_t& done,
                        const std::function<bool(std::span<std::int16_t>)>& block)
{
    // The renderer uses playback's block size, and std::max keeps it at least one frame.
    BlockRenderer renderer(project, PlayMode::Once, std::max(PlaybackEngine::BlockFramesFor(project), 1));
    renderer.FixWindow(window);
    // One full block of interleaved values, as Fill requires at least F x channels.
    std::vector<std::int16_t> samples(static_cast<std::size_t>(renderer.FramesPerBlock() * renderer.Channels()));
    for (;;) {
        if (request.cancelled && request.cancelled())
            return BounceResult::Cancelled;
        RenderedBlock rendered;
        if (!renderer.Fill(samples, rendered))
            return BounceResult::Failed;
        // Only audible frames go on, so the silence padding the last block is dropped; for
        // example, 300 audible frames in stereo give 600 values.
        const auto values = static_cast<std::size_t>(rendered.audible) * static_cast<std::size_t>(renderer.Channels());
        if (values > 0 && !block(std::span<std::int16_t>(samples.data(), values)))
            return BounceResult::Failed;
        done += rendered.audible;
        SetGlobalProgress(static_cast<std::int32_t>(std::min(done, kProgressMax)));
        if (rendered.last)
            return BounceResult::Done;
    }
}

std::int32_t Peak(std::span<const std::int16_t> samples)
{
    std::int32_t peak = 0;
    for (const std::int16_t v : samples)
        peak = std::max(peak, std::abs(static_cast<std::int32_t>(v)));
    return peak;
}

void Scale(std::span<std::int16_t> samples, std::int32_t peak)
{
    for (std::int16_t& v : samples) {
        // The peak is at least |v|, so the result stays within range; for example, with peak
        // 16384, a sample of -16384 becomes -32767 and 8192 becomes 16383.
        const std::int64_t scaled = std::int64_t{v} * kFullScale / peak;
        v = static_cast<std::int16_t>(std::clamp<std::int64_t>(scaled, -kFullScale - 1, kFullScale));
    }
}

class ProgressScope {
public:
    explicit ProgressScope(std::int64_t total)
    {
        StartGlobalProgress(0, static_cast<std::int32_t>(std::min(total, kProgressMax)));
    }
    // Closes the bar on every return from RenderBounce, including Failed and Cancelled.
    ~ProgressScope() { EndProgress(); }
    ProgressScope(const ProgressScope&) = delete;
    ProgressScope& operator=(const ProgressScope&) = delete;
};

} // namespace

PlayWindow BounceWindowOf(const Project* project, BounceWindow window)
{
    if (window == BounceWindow::CompleteProject)
        return {0, project->length};
    const SampleRegion region = CurrentRegion(project);
    return {region.start, region.end};
}

BounceResult RenderBounce(Project* project, const BounceRequest& request,
                          const std::function<bool(std::span<const std::int16_t>)>& sink)
{
    if (!RequireVirtual(project))
        return BounceResult::Failed;
    // The range is checked only for MarkedRange, which fails after RequireRange's message when no
    // range is marked.
    if (SampleRegion marked; request.window == BounceWindow::MarkedRange && !RequireRange(project, marked))
        return BounceResult::Failed;
    const PlayWindow window = BounceWindowOf(project, request.window);
    // An empty window renders nothing and opens no progress bar.
    if (window.start == window.end)
        return BounceResult::Done; // an empty project bounces to an empty one
    const bool fullScale = request.level == BounceLevel::FullScale;
    const std::int64_t length = window.end - window.start;
    // FullScale counts the window twice: a 44100-frame window gives a bar of 88200, and the
    // measuring pass ends at 44100.
    const ProgressScope progress(fullScale ? 2 * length : length);
    std::int64_t done = 0;
    // Stays 0 without FullScale or for a silent window, and then the second pass leaves samples
    // unscaled.
    std::int32_t peak = 0;
    if (fullScale) {
        const BounceResult measured = RenderPass(project, window, request, done, [&](std::span<std::int16_t> block) {
            peak = std::max(peak, Peak(block));
            return true;
        });
        if (measured != BounceResult::Done)
            return measured;
    }
    return RenderPass(project, window, request, done, [&](std::span<std::int16_t> block) {
        // This check also keeps the division in Scale away from zero.
        if (peak > 0)
            Scale(block, peak);
        return sink(block);
    });
}

} // namespace twr
