#pragma once

namespace twr {

struct SampleInfo;

// Gives each of two tracks the samples of the other: block lists, block
// counts, lengths and (HD) block files change places; everything else of
// the records (format, graphic levels, objects, view data, use count) stays.
// An operation builds its result in a track of its own and exchanges it in
// at the end, so that a failure on the way leaves the project as it was.
// Both tracks must have one width and storage and no open pointer.
void ExchangeTrackSamples(SampleInfo* a, SampleInfo* b);

} // namespace twr
