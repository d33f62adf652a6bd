#pragma once

#include "core/Types.h"

#include <cstdint>
#include <functional>
#include <span>
#include <vector>

namespace twr {

struct Project;

// How a playback runs through its window.
enum class PlayMode {
    Once,      // the window once, then stop
    Loop,      // the window over and over
    IntoRange, // from 0 to the range start, then the range as a loop
};

// The stretch [start, end) a playback runs through, computed from the
// project's current range before every block: a marked range plays the
// range; a cursor plays from the cursor to the end (the whole project when
// the cursor stands at the end); play-into-range first plays [0, range start).
struct PlayWindow {
    SampleIndex start = 0;
    SampleIndex end = 0;
};
PlayWindow ComputePlayWindow(const Project* project, bool intoRange);

// What one rendered block holds.
struct RenderedBlock {
    std::int32_t frames = 0;  // frames of the block (always the block size)
    std::int32_t audible = 0; // frames of sound before the silence that ends a play-once run
    SampleIndex end = 0;      // project position at the block's end (the play cursor after it)
    bool last = false;        // no block follows
    bool jumped = false;      // the position jumped inside the block: a loop came round, a lead-in
                              // ended, or the window moved away from it
};

// The track buffers a renderer works in: two channel buffers, the scratch
// of one track and the two sums of a mix, each of a capacity in frames.
// The playback engine allocates them once with its buffers.
struct RenderStorage {
    std::int32_t capacity = 0;
    std::vector<std::int16_t> channel[2];
    std::vector<std::int16_t> scratch;
    std::vector<std::int32_t> mix[2];
    // Throws std::bad_alloc when memory is short.
    void Allocate(std::int32_t frames);
};

// Renders a project block by block into interleaved 16-bit frames exactly as
// the playback engine queues them: one channel for a one-track project, two
// otherwise (tracks 1 and 2 left and right; with 4 or 8 tracks the even
// tracks mixed left and the odd ones right, each scaled so that a full-scale
// sum cannot clip). Used by playback and by `twrtool render`.
// User-interface thread; the project must not change during a Fill.
class BlockRenderer {
public:
    // framesPerBlock: the block size F. The project must outlive the
    // renderer, and so must storage when given (its capacity at least F);
    // without it the renderer allocates its own.
    BlockRenderer(Project* project, PlayMode mode, std::int32_t framesPerBlock, RenderStorage* storage = nullptr);

    std::int32_t Channels() const { return m_channels; }
    std::int32_t FramesPerBlock() const { return m_frames; }
    SampleIndex Position() const { return m_position; }
    // The window of the first block (for the length of a play-once render).
    PlayWindow Window() const { return m_fixed ? m_fixedWindow : ComputePlayWindow(m_project, m_intoRange); }
    // Plays window (within the project) instead of following the project's
    // range; call before the first Fill.
    void FixWindow(PlayWindow window);

    // Renders the next block into out (at least F x channels values). A
    // failed read of a track returns false after its message.
    [[nodiscard]] bool Fill(std::span<std::int16_t> out, RenderedBlock& block);

private:
    [[nodiscard]] bool RenderInto(SampleIndex position, std::int32_t count, std::int32_t at);
    [[nodiscard]] bool ForwardFill(RenderedBlock& block);
    void Silence(std::int32_t at, std::int32_t count);
    void Repeat(std::int32_t from, std::int32_t to, std::int32_t count);
    // Follows the project's range; true when the position had to move.
    bool UpdateWindow();

    Project* m_project;
    PlayMode m_mode;
    bool m_intoRange;
    std::int32_t m_frames;
    std::int32_t m_channels;
    SampleIndex m_position = 0;
    PlayWindow m_window;
    bool m_fixed = false;
    PlayWindow m_fixedWindow;
    bool m_stop = false;
    bool m_started = false; // a block was filled
    RenderStorage m_own;
    RenderStorage* m_storage;
    // The storage's buffers.
    std::int16_t* m_channel[2];
    std::int16_t* m_scratch;
    std::int32_t* m_mix[2];
};

// Renders a play-once run of the project through a BlockRenderer, block by
// block as the playback engine queues them, and hands each block's sound
// (interleaved frames, without the silence that pads the last block) to
// sink; a sink returning false ends the run. False after a message when a
// track cannot be read, or when the sink refused.
[[nodiscard]] bool RenderPlayOnce(Project* project, std::int32_t framesPerBlock,
                                  const std::function<bool(std::span<const std::int16_t>)>& sink);

} // namespace twr
