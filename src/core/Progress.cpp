/*
 * Turns progress positions into bar columns and hands each column to the installed sink. One
 * process-wide state holds the sink, whether a bar is shown, the last drawn column and the global
 * range, while a per-thread flag set by ProgressSilence turns every call on that thread into
 * nothing. A Start call, pointer or global, resets and clears the bar. Later SetGlobalProgress or
 * DrawPointerProgress calls draw only while the bar is shown, and EndProgress hides and clears it.
 */
#include "core/Progress.h"

#include "core/VPointer.h"

#include <algorithm>
#include <utility>

namespace twr {

namespace {

// Pointer-driven progress spans 512 columns, the global one 256; both start
// at column 20 of the bar.
constexpr std::int32_t kFirstColumn = 20;
constexpr std::int64_t kPointerColumns = 512;
constexpr std::int64_t kGlobalColumns = 256;
// Far beyond the bar; only keeps a runaway index from drawing forever.
constexpr std::int64_t kColumnLimit = 4096;

struct ProgressState {
    ProgressSink* sink = nullptr;
    bool shown = false;
    // Starts one left of the first column, so the first draw at column 20 is a single line.
    std::int32_t lastColumn = kFirstColumn - 1;
    std::int32_t globalFirst = 0;
    std::int32_t globalLast = 0;
};

ProgressState& State()
{
    static ProgressState state;
    return state;
}

void DrawEmpty()
{
    if (State().sink)
        State().sink->DrawEmptyBar();
}

// Draws up to column x: one line when it moved by less than two columns
// (or back), otherwise every column in between.
void DrawTo(std::int64_t column)
{
    ProgressState& state = State();
    const auto x = static_cast<std::int32_t>(std::clamp<std::int64_t>(column, -kColumnLimit, kColumnLimit));
    if (x == state.lastColumn)
        return;
    if (state.sink) {
        if (x - state.lastColumn < 2) {
            state.sink->DrawColumn(x);
        }
        else {
            for (std::int32_t c = state.lastColumn + 1; c <= x; ++c)
                state.sink->DrawColumn(c);
        }
    }
    // lastColumn moves even with no sink installed, so a sink set later continues from the current
    // position.
    state.lastColumn = x;
}

thread_local bool t_silent = false;

void Start()
{
    State().shown = true;
    State().lastColumn = kFirstColumn - 1;
    DrawEmpty();
}

} // namespace

ProgressSink* SetProgressSink(ProgressSink* sink)
{
    ProgressSink* previous = State().sink;
    State().sink = sink;
    return previous;
}

// Keeps the thread's earlier flag, so nested silences put back the right state.
ProgressSilence::ProgressSilence() : m_previous(std::exchange(t_silent, true))
{}

ProgressSilence::~ProgressSilence()
{
    t_silent = m_previous;
}

void StartProgress(VPointer* pointer, std::int32_t first, std::int32_t last)
{
    if (!pointer || t_silent)
        return;
    pointer->progressFirst = first;
    pointer->progressLast = last;
    // progressOn lets DrawPointerProgress tell started pointers from others; EndProgress leaves it
    // set.
    pointer->progressOn = 1;
    Start();
}

void StartGlobalProgress(std::int32_t first, std::int32_t last)
{
    if (t_silent)
        return;
    State().globalFirst = first;
    State().globalLast = last;
    Start();
}

void SetGlobalProgress(std::int32_t index)
{
    const ProgressState& state = State();
    if (!state.shown || t_silent)
        return;
    const std::int64_t span = std::int64_t{state.globalLast} - state.globalFirst;
    if (span == 0)
        return;
    // Example: range 0..10 at index 5 gives 5*256/10+20 = 148.
    DrawTo((std::int64_t{index} - state.globalFirst) * kGlobalColumns / span + kFirstColumn);
}

void EndProgress()
{
    if (t_silent)
        return;
    State().shown = false;
    DrawEmpty();
}

void DrawPointerProgress(VPointer* pointer, std::int32_t blockFirst, std::int32_t blockEnd)
{
    if (!pointer || t_silent || !State().shown || !pointer->progressOn)
        return;
    const std::int64_t span = std::int64_t{pointer->progressLast} - pointer->progressFirst;
    if (span == 0)
        return;
    // Backward example: range 1000..0 with blockEnd 500 gives -500*512/-1000+20 = 276.
    if (span > 0) {
        // Example: range 0..1,000,000 gives divisor 1953, so a block starting at 500,000 draws to
        // 256+20 = 276; a span of 512 or less maps one sample to one column.
        const std::int64_t divisor = span > kPointerColumns ? span / kPointerColumns : 1;
        DrawTo((std::int64_t{blockFirst} - pointer->progressFirst) / divisor + kFirstColumn);
    }
    else {
        // A walk from a higher to a lower index.
        DrawTo((std::int64_t{blockEnd} - pointer->progressFirst) * kPointerColumns / span + kFirstColumn);
    }
}

} // namespace twr
