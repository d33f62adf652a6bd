/*
 * Moves every stored position of a project after its samples changed. Adjust passes each track
 * section through AdjustSection, and each stored range and cursor through AdjustRange, with one
 * Change. The Change holds the old and new length, the border pair a and b, and the kind of edit.
 * The results are saturated into 32 bits, since the stored fields are int32 and the math here is
 * done in int64.
 */
#include "edit/AdjustPositions.h"

#include "core/AppSettings.h"
#include "core/PlayListEntry.h"
#include "core/SampleInfo.h"
#include "project/Project.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

namespace twr {

namespace {

struct Window {
    std::int64_t first;
    std::int64_t last;
};

struct Change {
    std::int64_t oldLength;
    std::int64_t newLength;
    std::int64_t a;
    std::int64_t b;
    AdjustType type;
    double factor; // of AdjustType::Scaled
};

std::int32_t Clamp32(std::int64_t value)
{
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(value, std::numeric_limits<std::int32_t>::min(),
                                                              std::numeric_limits<std::int32_t>::max()));
}

std::int64_t Scale(std::int64_t value, AdjustType type, double factor)
{
    switch (type) {
    case AdjustType::Halved:
        return value / 2;
    case AdjustType::Doubled:
        return value * 2;
    case AdjustType::Scaled:
        // Truncates toward zero: 7 scaled by 0.5 gives 3, and -7 gives -3.
        return static_cast<std::int64_t>(std::trunc(static_cast<double>(value) * factor));
    default:
        return value;
    }
}

Window AdjustSection(Window w, const Change& c)
{
    // Sections fall back to showing the whole new project when an edit leaves them nothing to
    // show.
    const Window whole{0, c.newLength};
    switch (c.type) {
    case AdjustType::Deleted: {
        const std::int64_t gap = c.b - c.a;
        // Positions after a move left by the deleted width and are floored at 0. With a = 100 and
        // b = 300, a section from 250 to 400 becomes 50 to 200.
        auto shift = [&](std::int64_t v) { return v > c.a ? std::max<std::int64_t>(v - gap, 0) : v; };
        w = {shift(w.first), shift(w.last)};
        return w.first >= w.last ? whole : w;
    }
    case AdjustType::Inserted:
        // Only a section that was exactly as wide as the old project grows to the new length;
        // every other section keeps its positions.
        return w.last - w.first == c.oldLength ? Window{w.first, c.newLength} : w;
    case AdjustType::Kept:
        return whole;
    default:
        return {Scale(w.first, c.type, c.factor), Scale(w.last, c.type, c.factor)};
    }
}

// A stored range [rs, re]; cursors come here with rs == re.
Window AdjustRange(Window r, const Change& c, bool cursor)
{
    const Window whole{0, c.newLength};
    switch (c.type) {
    case AdjustType::Deleted: {
        const std::int64_t gap = c.b - c.a;
        // Positions inside (a, b] collapse to a, and later ones move left by the gap. With a = 100
        // and b = 300, a range from 50 to 400 becomes 50 to 200, and one from 150 to 250 collapses
        // to 100 and becomes the whole project.
        auto shift = [&](std::int64_t v) { return v > c.b ? v - gap : (v > c.a ? c.a : v); };
        r = {shift(r.first), shift(r.last)};
        // A cursor may collapse; only a range becomes the whole project when it empties.
        return (!cursor && r.first >= r.last) ? whole : r;
    }
    case AdjustType::Inserted: {
        // A range that covered the whole old project covers the whole new one.
        if (!cursor && r.last - r.first == c.oldLength)
            return whole;
        const std::int64_t gap = c.b - c.a;
        // A position exactly at a stays put, so a range ending at the insert point does not take
        // in the inserted samples.
        auto shift = [&](std::int64_t v) { return v > c.a ? v + gap : v; };
        return {shift(r.first), shift(r.last)};
    }
    case AdjustType::Kept: {
        const bool startsInside = r.first >= c.a && r.first <= c.b;
        const bool endsInside = r.last >= c.a && r.last <= c.b;
        // Positions inside the kept [a, b] become relative to a. With a = 100, 150 becomes 50.
        if (startsInside && endsInside)
            return {r.first - c.a, r.last - c.a};
        if (cursor) {
            // A cursor keeps one position: the nearer end of what is left.
            const std::int64_t position = r.first < c.a ? 0 : c.newLength;
            return {position, position};
        }
        // A range that crosses one border of the kept part is cut at it. With a = 100 and b = 300,
        // a range from 50 to 150 becomes 0 to 50.
        if (r.first < c.a && endsInside)
            return {0, r.last - c.a};
        if (startsInside && r.last > c.b)
            return {r.first - c.a, c.newLength};
        // This covers a range lying wholly outside the kept part or spanning both of its borders.
        return whole;
    }
    default:
        return {Scale(r.first, c.type, c.factor), Scale(r.last, c.type, c.factor)};
    }
}

} // namespace

namespace {

void Adjust(Project* project, const Change& change)
{
    for (SampleInfo* track : Nodes<SampleInfo>(project->tracks)) {
        for (Section& section : track->sections) {
            const Window w = AdjustSection({section.first, section.last}, change);
            section.first = Clamp32(w.first);
            section.last = Clamp32(w.last);
        }
    }
    for (PlayListEntry* range : Nodes<PlayListEntry>(project->ranges)) {
        const Window r = AdjustRange({range->sourceStart, range->sourceEnd}, change, false);
        range->sourceStart = Clamp32(r.first);
        range->sourceEnd = Clamp32(r.last);
    }
    for (PlayListEntry* cursor : Nodes<PlayListEntry>(project->cursors)) {
        // Only sourceStart is read; both fields are written from it, so a cursor always leaves
        // with start equal to end.
        const Window r = AdjustRange({cursor->sourceStart, cursor->sourceStart}, change, true);
        cursor->sourceStart = Clamp32(r.first);
        cursor->sourceEnd = Clamp32(r.last);
    }
}

} // namespace

void AdjustPositions(Project* project, SampleIndex oldLength, SampleIndex a, SampleIndex b, AdjustType type)
{
    if (project)
        Adjust(project, {oldLength, project->length, a, b, type, gSettings.resampleFactor});
}

void ScalePositions(Project* project, SampleIndex oldLength, double factor)
{
    // The borders a and b are 0; only Scale uses the factor.
    if (project)
        Adjust(project, {oldLength, project->length, 0, 0, AdjustType::Scaled, factor});
}

} // namespace twr
