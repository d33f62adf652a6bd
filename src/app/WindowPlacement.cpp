/*
 * Computes project-window frames from the workspace size alone. PositionsIn counts how many
 * diagonal offsets fit, and both functions take the window index modulo that count, so frames
 * start again at the top left.
 */
#include "app/WindowPlacement.h"

#include <algorithm>

namespace {

// How many positions `step` apart fit in `room` pixels, counting the first.
int PositionsIn(int room, int step)
{
    // A zero or negative step gives one position, and negative room counts as zero.
    return step > 0 ? std::max(room, 0) / step + 1 : 1;
}

} // namespace

QRect NewWindowGeometry(QSize workspace, int openWindows, int step)
{
    // Example: workspace 800×600, step 20 gives size 600×400; a room of 200 gives 11 positions, so
    // openWindows 11 goes back to offset 0.
    const QSize size(std::max(workspace.width() * 3 / 4, 1), std::max(workspace.height() * 2 / 3, 1));
    const int positions = std::min(PositionsIn(workspace.width() - size.width(), step),
                                   PositionsIn(workspace.height() - size.height(), step));
    const int offset = (std::max(openWindows, 0) % positions) * step;
    return {QPoint(offset, offset), size};
}

std::vector<QRect> CascadeGeometries(QSize workspace, int count, int step)
{
    std::vector<QRect> frames;
    if (count <= 0)
        return frames;
    // Example: 900×600, count 5, step 20: min(5, 16, 11) = 5 positions, spread 80, size 820×520.
    const int positions =
        std::min({count, PositionsIn(workspace.width() / 3, step), PositionsIn(workspace.height() / 3, step)});
    const int spread = (positions - 1) * step;
    const QSize size(std::max(workspace.width() - spread, 1), std::max(workspace.height() - spread, 1));
    for (int i = 0; i < count; ++i) {
        const int offset = (i % positions) * step;
        frames.emplace_back(QPoint(offset, offset), size);
    }
    return frames;
}
