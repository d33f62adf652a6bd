#pragma once

#include "core/Types.h"

namespace twr {

struct SampleInfo;

// Range operations on the objects of one track, used by the edit commands of
// virtual projects (delete, extract, insert, insert workspace, copy, cut).
// Pieces made by splits carry kObjectNew; the caller gives them fresh group
// numbers (RenumberNewObjects). Each returns false when the entry pool ran
// out (what was done so far stays) or a track is missing. User-interface
// thread only.

// Splits every object with start < p < end at p.
bool SplitAt(SampleInfo* track, SampleIndex p);
// Splits at p; objects starting at or after p move right by q - p.
bool OpenGap(SampleInfo* track, SampleIndex p, SampleIndex q);
// Splits at p and q; objects starting in [p, q) are freed, those starting at
// or after q move left by q - p.
bool CloseGap(SampleInfo* track, SampleIndex p, SampleIndex q);
// Splits at p and q; only objects starting in [p, q) stay, moved by -p.
bool KeepWindow(SampleInfo* track, SampleIndex p, SampleIndex q);
// Splits at p and q; objects starting in [p, q) move into the clip track
// (appended), shifted by -p, no longer marked new.
bool TakeWindow(SampleInfo* track, SampleInfo* clipTrack, SampleIndex p, SampleIndex q);
// Appends to the clip track a copy of every object overlapping [p, q), cut to
// the window and moved by -p.
bool CopyWindow(SampleInfo* track, SampleInfo* clipTrack, SampleIndex p, SampleIndex q);
// Inserts a copy of every object of the clip track, moved by +d, behind the
// last object of the track whose start is below the copy's start.
bool PasteAll(SampleInfo* clipTrack, SampleInfo* track, SampleIndex d);

} // namespace twr
