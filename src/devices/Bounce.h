#pragma once

#include "devices/BlockRenderer.h"

#include <cstdint>
#include <functional>
#include <span>

namespace twr {

struct Project;

// Bouncing: a virtual project rendered as "Play once" plays it, for a new HD
// project. User-interface thread (the renderer reads project data).

// Which stretch of the virtual project a bounce renders.
enum class BounceWindow { MarkedRange, CompleteProject };
// Whether the bounce is scaled so that its loudest sample reaches full scale.
enum class BounceLevel { AsRendered, FullScale };

struct BounceRequest {
    BounceWindow window = BounceWindow::CompleteProject;
    BounceLevel level = BounceLevel::AsRendered;
    // Asked before every block; true ends the bounce (null: never).
    std::function<bool()> cancelled;
};

enum class BounceResult { Done, Failed, Cancelled };

// The stretch [start, end) a bounce renders: the marked range (its borders in
// either order) or [0, length). Empty when only a cursor or no range is
// marked.
PlayWindow BounceWindowOf(const Project* project, BounceWindow window);

// Renders the window of a virtual project block by block through the
// playback renderer (the block size and channels of playback: one channel for
// a one-track project, two otherwise) and hands each block's interleaved
// 16-bit frames to sink, which returns false to fail the bounce. With
// FullScale a first pass finds the peak and the second scales every sample by
// 32767 / peak (a silent project stays silent). Memory does not grow with the
// length. The progress bar runs over both passes. The project is not
// changed, not even for a while. Failed after a message: not a virtual project ("This
// operation is only available with virtual projects!"), "No range marked !"
// for MarkedRange without a range, or a track that cannot be read; Failed
// without one when the sink refused.
BounceResult RenderBounce(Project* project, const BounceRequest& request,
                          const std::function<bool(std::span<const std::int16_t>)>& sink);

} // namespace twr
