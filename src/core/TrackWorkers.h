#pragma once

#include <cstdint>
#include <functional>

namespace twr {

// Work on the tracks of a project at the same time, one track per thread.
// Item 0 runs on the calling thread as before: it drives the progress bar
// and shows its messages at once. The other items run on worker threads (or
// on the calling thread once it is done with item 0); their progress is not
// drawn, and the messages they show are held and shown by the calling thread
// after all items ended, in item order, so the user sees what a run one
// track after the other would have shown. Returns when every item ended.
//
// The work of one item must touch only its own track: sample memory, block
// records and pointers of other tracks stay untouched, and so does every
// other shared record. Pointers may be made and freed (the record counter
// is atomic), and a write pointer may make a shared block private
// (BlockShare.h serialises that). Not for HD tracks, whose pages share the
// block-file service.
void RunPerTrack(std::int32_t count, const std::function<void(std::int32_t)>& work);

// Threads RunPerTrack uses at most: the machine's cores, or TWR_THREADS when
// that is set to a whole number of at least 1 (1 runs every item on the
// calling thread, for measurements on one core).
std::int32_t WorkerThreadLimit();

} // namespace twr
