/*
 * Crossfades two selected objects, or two pairs of them. PickSelected gathers the selection in
 * track order and refuses unless there is at most one selected object per track and exactly 2 or 4
 * in all. Order assigns the earlier-starting object as first and checks that lengths and partner
 * windows agree. CrossfadeObjects centres the fade between the first's end and the second's start
 * and runs every check before it writes anything. EndFirst then trims the first object and its
 * partner to end at the fade's end, and StartSecond moves the second object and its partner to
 * start at the fade's beginning, relinking each in its track.
 */
#include "edit/ObjectCrossfade.h"

#include "core/PlayListEntry.h"
#include "core/SampleInfo.h"
#include "core/ShowMessage.h"
#include "edit/ObjectArrangement.h"
#include "edit/PlayListEntryOps.h"
#include "project/Project.h"
#include "project/ProjectChanges.h"

#include <utility>
#include <vector>

namespace twr {

namespace {

// Keeps the track alongside the object, because StartSecond must unlink and relink the object in
// that track.
struct Picked {
    PlayListEntry* object = nullptr;
    SampleInfo* track = nullptr;
};

// First and second object of the crossfade, each with its partner on another
// track when four objects take part.
struct Pair {
    Picked first;
    Picked second;
    Picked firstPartner;
    Picked secondPartner;
};

// The selected objects in track order; false after a refusal.
bool PickSelected(Project* project, std::vector<Picked>& picked)
{
    for (SampleInfo* track : Nodes<SampleInfo>(project->tracks)) {
        // Counts selected objects per track; a second one on the same track refuses the whole
        // command.
        std::int32_t onTrack = 0;
        for (PlayListEntry* object : Nodes<PlayListEntry>(track->objects)) {
            if (!(object->flags & kObjectSelected))
                continue;
            if (++onTrack > 1) {
                ShowMessage("Only 1 selected object per track permitted");
                return false;
            }
            picked.push_back({object, track});
        }
    }
    if (picked.size() != 2 && picked.size() != 4) {
        ShowMessage("Only 2 or 4 objects have to be selected");
        return false;
    }
    return true;
}

bool SameWindow(const PlayListEntry* a, const PlayListEntry* b)
{
    return a->start == b->start && a->end == b->end && a->sourceStart == b->sourceStart &&
           a->sourceProject == b->sourceProject;
}

bool Order(const std::vector<Picked>& picked, Pair& pair)
{
    // With four objects, the first two picked (in track order) form one pair and the last two the
    // other.
    const bool four = picked.size() == 4;
    pair.first = picked[0];
    pair.second = four ? picked[2] : picked[1];
    if (four) {
        pair.firstPartner = picked[1];
        pair.secondPartner = picked[3];
    }
    if (pair.first.object->start == pair.second.object->start) {
        ShowMessage("Both objects must not have the same start time!");
        return false;
    }
    if (pair.second.object->start < pair.first.object->start) {
        // The partners are swapped together with their objects, so each pair stays together.
        std::swap(pair.first, pair.second);
        std::swap(pair.firstPartner, pair.secondPartner);
    }
    const PlayListEntry* f = pair.first.object;
    const PlayListEntry* s = pair.second.object;
    // The second object must end no earlier than the first.
    if (s->end < f->end) {
        ShowMessage("First object is too long");
        return false;
    }
    if (four && !SameWindow(pair.firstPartner.object, f)) {
        ShowMessage("Left objects have different start or end times");
        return false;
    }
    if (four && !SameWindow(pair.secondPartner.object, s)) {
        ShowMessage("Right objects have different start or end times");
        return false;
    }
    return true;
}

// Takes the source project's length in preference to the track's; with neither the length is 0.
SampleIndex SourceLength(const PlayListEntry* object)
{
    if (object->sourceProject)
        return object->sourceProject->length;
    return object->sourceTrack ? object->sourceTrack->length : 0;
}

// The fades must stay outside the crossfade: the first object's fade-in has
// to end before its fade-out of `length` begins, the second's fade-out has to
// begin after its fade-in ends (partners included, their fades may differ).
bool FirstFadesFit(const Pair& pair, SampleIndex fadeOutStart)
{
    // For two objects the partner is empty and is skipped through its null object.
    for (const Picked& first : {pair.first, pair.firstPartner}) {
        if (first.object && first.object->start + first.object->fadeIn > fadeOutStart) {
            ShowMessage("Conflict with fade in in the first object");
            return false;
        }
    }
    return true;
}

bool SecondFadesFit(const Pair& pair, SampleIndex fadeInEnd)
{
    for (const Picked& second : {pair.second, pair.secondPartner}) {
        if (second.object && second.object->end - second.object->fadeOut < fadeInEnd) {
            ShowMessage("Conflict with fade out in the second object");
            return false;
        }
    }
    return true;
}

void EndFirst(PlayListEntry* f, SampleIndex end, SampleCount length)
{
    // Keeps the start anchored and recomputes sourceEnd from the new end. For example, start 1000,
    // sourceStart 200 and a new end of 1600 give sourceEnd 800.
    f->sourceEnd = end - f->start + f->sourceStart;
    f->end = end;
    f->fadeOut = length;
}

void StartSecond(SampleInfo* track, PlayListEntry* s, SampleIndex start, SampleCount length)
{
    const SampleIndex oldStart = s->start;
    // Keeps the end anchored. For example, end 3000, sourceEnd 5000 and a new start of 1400 give
    // sourceStart 3400.
    s->sourceStart = start - s->end + s->sourceEnd;
    s->start = start;
    s->fadeIn = length;
    if (s->hotspot != 0)
        s->hotspot += oldStart - start;
    // An earlier start may pass other objects of the track: keep the order.
    UnlinkObject(track, s);
    LinkObjectByStart(track, s);
}

} // namespace

ObjectEdit CrossfadeObjects(Project* project, SampleCount length)
{
    if (!RequireVirtual(project) || length < 0)
        return ObjectEdit::Refused;
    std::vector<Picked> picked;
    Pair pair;
    if (!PickSelected(project, picked) || !Order(picked, pair))
        return ObjectEdit::Refused;
    PlayListEntry* f = pair.first.object;
    PlayListEntry* s = pair.second.object;
    if (f->end - f->start < length) {
        ShowMessage("Fade range is longer than the first object");
        return ObjectEdit::Refused;
    }
    if (s->end - s->start < length) {
        ShowMessage("Fade range is longer than the second object");
        return ObjectEdit::Refused;
    }
    // For example, the first ending at 1000, the second starting at 1400 and a length of 300 give
    // middle 1200, from 1050 and to 1350. If the objects overlap, the middle lies inside the
    // overlap.
    const SampleIndex middle = f->end + (s->start - f->end) / 2;
    const SampleIndex half = length / 2;
    const SampleIndex from = middle - half;
    const SampleIndex to = middle + half;
    // The sum is widened to 64 bits. The first object's source must still hold material up to `to`
    // once it is extended.
    if (static_cast<std::int64_t>(f->sourceStart) + (to - f->start) > SourceLength(f)) {
        ShowMessage("Not enough material on ending of the first object!");
        return ObjectEdit::Refused;
    }
    // The first object's fade-out begins at to - length.
    if (!FirstFadesFit(pair, to - length))
        return ObjectEdit::Refused;
    // After the move, the second object's sourceStart would be sourceEnd - (end - from), and it
    // must not become negative.
    if (s->sourceEnd - (s->end - from) < 0) {
        ShowMessage("Not enough material on beginning of the second object!");
        return ObjectEdit::Refused;
    }
    if (!SecondFadesFit(pair, from + length))
        return ObjectEdit::Refused;
    // Writing starts only after every check has passed, so a refusal changes no object.
    for (const Picked& first : {pair.first, pair.firstPartner}) {
        if (first.object)
            EndFirst(first.object, to, length);
    }
    for (const Picked& second : {pair.second, pair.secondPartner}) {
        if (second.object)
            StartSecond(second.track, second.object, from, length);
    }
    MarkArrangementChanged(project);
    // Marks every track, because the partners may sit on any tracks.
    MarkObjectsChanged(project, kAllTracks);
    return ObjectEdit::Changed;
}

} // namespace twr
