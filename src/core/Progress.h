#pragma once

#include <cstdint>
#include <functional>

namespace twr {

struct VPointer;

// The progress bar of long operations. The engine computes which columns to
// draw; a sink draws them (the main frame's status bar in the GUI, nothing in
// twrtool, a recorder in tests). User-interface thread only, or on a thread
// that silences it (ProgressSilence).
class ProgressSink {
public:
    virtual ~ProgressSink() = default;
    // Draws the empty bar: rectangle (1,1)-(540,18) in light grey.
    virtual void DrawEmptyBar() = 0;
    // Draws the vertical line of one column (x from 20).
    virtual void DrawColumn(std::int32_t x) = 0;
};

// Installs a sink (null: none) and returns the previous one.
ProgressSink* SetProgressSink(ProgressSink* sink);

void StartProgress(VPointer* pointer, std::int32_t first, std::int32_t last);
void StartGlobalProgress(std::int32_t first, std::int32_t last);
void SetGlobalProgress(std::int32_t index);
void EndProgress();
// Draws the progress of a pointer entering a block with the given first and
// end sample (called by NextPage / PrevPage).
void DrawPointerProgress(VPointer* pointer, std::int32_t blockFirst, std::int32_t blockEnd);

// While it lives, the progress calls of this thread do nothing (pointers
// started on it drive no bar): for work on threads beside the one that shows
// the progress (TrackWorkers.h).
class ProgressSilence {
public:
    ProgressSilence();
    ~ProgressSilence();
    ProgressSilence(const ProgressSilence&) = delete;
    ProgressSilence& operator=(const ProgressSilence&) = delete;

private:
    bool m_previous;
};

} // namespace twr
