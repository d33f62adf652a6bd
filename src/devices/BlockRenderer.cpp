/*
 * Renders a project into fixed-size blocks of 16-bit frames for playback, interleaved when there
 * are two channels. ComputePlayWindow turns the current range into the span to play. BlockRenderer
 * keeps the position, the window and the stop and lead-in flags across calls. Fill refreshes the
 * window, lets ForwardFill render, loop, chain the lead-in or stop the span, and then interleaves
 * the channel buffers into the caller's block. RenderPlayOnce drives one Once renderer until its
 * last block and hands the audible samples to a sink.
 */
#include "devices/BlockRenderer.h"

#include "core/PlaybackMix.h"
#include "core/SampleInfo.h"
#include "devices/TrackRender.h"
#include "project/Project.h"

#include <algorithm>

namespace twr {

PlayWindow ComputePlayWindow(const Project* project, bool intoRange)
{
    // The range may run backwards: start 300 and end 100 give a = 100 and b = 300, so the window
    // is {100, 300}.
    const SampleIndex a = std::min(project->currentRange.start, project->currentRange.end);
    const SampleIndex b = std::max(project->currentRange.start, project->currentRange.end);
    // A negative start means no range. Then lo and hi are both 0 and the fallback below plays the
    // whole project.
    const bool hasRange = project->currentRange.start >= 0;
    SampleIndex lo = hasRange ? a : 0;
    SampleIndex hi = hasRange ? b : 0;
    // The lead-in runs from 0 up to the range's lower end: a range 100..300 gives {0, 100}.
    if (intoRange) {
        lo = 0;
        hi = hasRange ? a : 0;
    }
    lo = std::clamp(lo, 0, project->length);
    hi = std::clamp(hi, 0, project->length);
    // An empty span plays from it to the end, so an empty range at 500 gives {500, length}. One at
    // the project's end, or no range at all, gives {0, length}.
    if (lo == hi) {
        if (hi == project->length)
            return {0, project->length};
        return {hi, project->length};
    }
    return {lo, hi};
}

// Sizes both channel buffers, both 32-bit mix buffers and the scratch buffer to frames, all
// zeroed, and records frames as the capacity.
void RenderStorage::Allocate(std::int32_t frames)
{
    const auto size = static_cast<std::size_t>(frames);
    for (int c = 0; c < 2; ++c) {
        channel[c].assign(size, 0);
        mix[c].assign(size, 0);
    }
    scratch.assign(size, 0);
    capacity = frames;
}

BlockRenderer::BlockRenderer(Project* project, PlayMode mode, std::int32_t framesPerBlock, RenderStorage* storage)
    : m_project(project),
      m_mode(mode),
      m_intoRange(mode == PlayMode::IntoRange),
      m_frames(std::max(framesPerBlock, 1)),
      m_channels(PlaybackChannels(project)),
      m_storage(storage)
{
    // Shared storage smaller than one block is not used; the renderer then allocates its own. The
    // cached raw pointers require the storage to outlive the renderer and not be resized.
    if (!m_storage || m_storage->capacity < m_frames) {
        m_own.Allocate(m_frames);
        m_storage = &m_own;
    }
    for (int c = 0; c < 2; ++c) {
        m_channel[c] = m_storage->channel[c].data();
        m_mix[c] = m_storage->mix[c].data();
    }
    m_scratch = m_storage->scratch.data();
}

void BlockRenderer::FixWindow(PlayWindow window)
{
    m_fixed = true;
    // The end is clamped no lower than the start, so a reversed fixed window becomes empty.
    m_fixedWindow.start = std::clamp(window.start, 0, m_project->length);
    m_fixedWindow.end = std::clamp(window.end, m_fixedWindow.start, m_project->length);
    m_position = m_fixedWindow.start;
}

bool BlockRenderer::UpdateWindow()
{
    m_window = m_fixed ? m_fixedWindow : ComputePlayWindow(m_project, m_intoRange);
    // Returns true only when the position had to move because it was outside the window: position
    // 900 with window {100, 300} goes to 100 and returns true.
    if (m_position >= m_window.start && m_position < m_window.end)
        return false;
    const bool moved = m_position != m_window.start;
    m_position = m_window.start;
    return moved;
}

bool BlockRenderer::Fill(std::span<std::int16_t> out, RenderedBlock& block)
{
    block = {};
    block.frames = m_frames;
    // The first block never reports a jump, because there is nothing before it to jump from.
    block.jumped = UpdateWindow() && m_started;
    m_started = true;
    const bool ok = ForwardFill(block);
    if (!ok)
        m_stop = true;
    const auto frames = static_cast<std::size_t>(m_frames);
    // out must hold frames × channels values. With one channel, only channel 0 is copied out.
    if (m_channels == 1) {
        std::copy_n(m_channel[0], frames, out.begin());
    }
    else {
        for (std::size_t i = 0; i < frames; ++i) {
            out[2 * i] = m_channel[0][i];
            out[2 * i + 1] = m_channel[1][i];
        }
    }
    const SampleIndex a = std::min(m_project->currentRange.start, m_project->currentRange.end);
    const SampleIndex b = std::max(m_project->currentRange.start, m_project->currentRange.end);
    // The reported end is capped at the range's upper end, the project length when there is no
    // range or it is empty, or the fixed window's end.
    SampleIndex limit = (m_project->currentRange.start < 0 || a == b) ? m_project->length : b;
    if (m_fixed)
        limit = m_fixedWindow.end;
    block.end = std::min<SampleIndex>(limit, m_position);
    block.last = m_stop;
    return ok;
}

// Renders count frames of the project from position into the channel
// buffers at offset `at`.
bool BlockRenderer::RenderInto(SampleIndex position, std::int32_t count, std::int32_t at)
{
    if (count <= 0)
        return true;
    const auto n = static_cast<std::size_t>(count);
    const std::int32_t tracks = m_project->trackCount;
    // With at most two tracks, track t renders straight into channel t with no mixing.
    if (tracks <= 2) {
        for (std::int32_t t = 0; t < tracks; ++t) {
            std::span<std::int16_t> part(m_channel[t] + at, n);
            if (!RenderTrack(m_project, GetTrack(m_project, t), position, part))
                return false;
        }
        return true;
    }
    // Even tracks left, odd tracks right, each side divided by its track count.
    for (std::int32_t* mix : m_mix)
        std::fill_n(mix + at, n, 0);
    for (std::int32_t t = 0; t < tracks; ++t) {
        // Each track renders into the shared scratch buffer and is added into its side's 32-bit
        // mix before the next track overwrites it.
        std::span<std::int16_t> part(m_scratch, n);
        if (!RenderTrack(m_project, GetTrack(m_project, t), position, part))
            return false;
        AddToMix(part, std::span<std::int32_t>(m_mix[MixSide(t)] + at, n));
    }
    for (int c = 0; c < 2; ++c)
        FinishMix(std::span<const std::int32_t>(m_mix[c] + at, n), tracks,
                  std::span<std::int16_t>(m_channel[c] + at, n));
    return true;
}

void BlockRenderer::Silence(std::int32_t at, std::int32_t count)
{
    for (int c = 0; c < m_channels; ++c)
        std::fill_n(m_channel[c] + at, count, std::int16_t{0});
}

// Copies count frames from `from` to `to` upward, frame by frame, so that a
// stretch shorter than the copy repeats.
void BlockRenderer::Repeat(std::int32_t from, std::int32_t to, std::int32_t count)
{
    for (int c = 0; c < m_channels; ++c)
        for (std::int32_t i = 0; i < count; ++i)
            m_channel[c][to + i] = m_channel[c][from + i];
}

bool BlockRenderer::ForwardFill(RenderedBlock& block)
{
    std::int32_t at = 0; // frames of the block written
    std::int32_t wanted = m_frames;
    if (m_stop) {
        Silence(0, m_frames);
        return true;
    }
    for (;;) {
        const std::int32_t rem = m_window.end - m_position;
        // The strict test sends the case where the block exactly reaches the window's end down the
        // path below, so looping or stopping happens within this block.
        if (wanted < rem) {
            if (!RenderInto(m_position, wanted, at))
                return false;
            m_position += wanted;
            block.audible = m_frames;
            return true;
        }
        if (!RenderInto(m_position, rem, at))
            return false;
        at += rem;
        m_position += rem;
        std::int32_t space = wanted - rem;
        // UpdateWindow, now called with the lead-in flag cleared, yields the range's window. The
        // frames already written stay, and the rest of the block continues from the range's start.
        if (m_intoRange) {
            // The lead-in is over: the range itself follows, as a loop.
            m_intoRange = false;
            (void)UpdateWindow();
            m_position = m_window.start;
            block.jumped = true;
            wanted = space;
            if (wanted == 0)
                break;
            continue;
        }
        if (m_mode == PlayMode::Once) {
            m_stop = true;
            // Only the frames already rendered are audible, and the remainder of the block is
            // silenced.
            block.audible = at;
            Silence(at, space);
            return true;
        }
        m_position = m_window.start;
        block.jumped = true;
        const std::int32_t len = m_window.end - m_window.start;
        if (len <= 0) {
            // Nothing to loop over: silence, and the playback ends.
            m_stop = true;
            block.audible = at;
            Silence(at, space);
            return true;
        }
        // Example: a loop of 100 frames and 250 frames of space. It renders 100, repeats them over
        // the next 150, and leaves the position at start + 50, where the third pass stopped.
        const std::int32_t times = space / len;
        if (times >= 1) {
            if (!RenderInto(m_window.start, len, at))
                return false;
            // Copying forward from an overlapping source repeats the rendered stretch with period
            // len across the rest of the block.
            Repeat(at, at + len, space - len);
            m_position = m_window.start + (space - len * times);
        }
        else {
            if (!RenderInto(m_window.start, space, at))
                return false;
            // With space 0 this renders nothing and leaves the position at the window's start.
            m_position = m_window.start + space;
        }
        break;
    }
    block.audible = m_frames;
    return true;
}

bool RenderPlayOnce(Project* project, std::int32_t framesPerBlock,
                    const std::function<bool(std::span<const std::int16_t>)>& sink)
{
    BlockRenderer renderer(project, PlayMode::Once, framesPerBlock);
    // Sized for one interleaved block, frames × channels values.
    std::vector<std::int16_t> block(static_cast<std::size_t>(renderer.FramesPerBlock() * renderer.Channels()));
    for (;;) {
        RenderedBlock rendered;
        if (!renderer.Fill(block, rendered))
            return false;
        // Only the audible frames go to the sink, so the silent tail of the final block is
        // dropped; a sink returning false aborts the play.
        const auto values = static_cast<std::size_t>(rendered.audible) * static_cast<std::size_t>(renderer.Channels());
        if (values > 0 && !sink(std::span<const std::int16_t>(block.data(), values)))
            return false;
        if (rendered.last)
            return true;
    }
}

} // namespace twr
