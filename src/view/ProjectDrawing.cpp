/*
 * Draws a project window's picture through the device context registered for its view: track
 * waveforms per section, the inverted marked range, position bars, cursor-flag strips, the status
 * line and the title. Each entry point fetches the context with ProjectDc and returns early
 * without one; the full and partial redraws release it when done, while helpers such as
 * InvertRange fetch it again themselves. The partial redraws pick what to draw by comparing
 * sections with their drawn windows or by clipping to the columns a sample change reaches, and
 * draw those parts as a full redraw would.
 */
#include "view/ProjectDrawing.h"

#include "core/PlayListEntry.h"
#include "core/SampleInfo.h"
#include "core/Section.h"
#include "core/Text.h"
#include "project/Project.h"
#include "project/ProjectChanges.h"
#include "project/TimeUnits.h"
#include "view/CTwr4View.h"
#include "view/DeviceContext.h"
#include "view/ProjectWindows.h"
#include "view/TrackDrawing.h"
#include "view/ViewGeometry.h"
#include "view/ViewSettings.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <utility>

using namespace twr;

namespace {

// Fixed scale for the bars: the horizontal bar's amplitude axis and the vertical bar's time axis
// span it, so a range over it fills the bar across that axis.
constexpr std::int32_t kBarAmplitude = 16000;
constexpr int kStatusBlanks = 103;

std::string Position(Project* project, std::int32_t value)
{
    return FormatPosition(project, value, CurrentSmpteFrameRate());
}

// Length of the UTF-8 text without its last character.
std::size_t DropLastCharacter(std::string_view text)
{
    // Steps back one byte, then over UTF-8 continuation bytes (10xxxxxx). For "aé" (61 C3 A9) size
    // goes 3, 2, 1 and 1 is returned, so the two-byte character is dropped whole; empty text
    // yields 0.
    std::size_t size = text.size();
    if (size == 0)
        return 0;
    --size;
    while (size > 0 && (static_cast<unsigned char>(text[size]) & 0xC0) == 0x80)
        --size;
    return size;
}

void DrawTracks(Project* project, const ViewColours& colours)
{
    // Only the first track of the list is drawn in the First role; the range is inverted after
    // each section so it lies over the waveform.
    bool firstTrack = true;
    for (SampleInfo* track : Nodes<SampleInfo>(project->tracks)) {
        for (int j = 0; j < project->sectionCount && j < kMaxSections; ++j) {
            DrawTrackSection(project, track, track->sections[j], firstTrack ? TrackRole::First : TrackRole::Other,
                             colours.foreground, colours.background);
            InvertRange(project, track->sections[j], project->currentRange);
        }
        firstTrack = false;
    }
}

void DrawBars(Project* project, SampleInfo* first, int j, bool horizontal, bool vertical)
{
    // Virtual projects have no vertical bars; the two flags let a caller draw one axis only.
    if (vertical && !project->IsVirtual())
        DrawPositionBar(project, first, first->sections[j], project->verticalBars[j], BarOrientation::Vertical);
    if (horizontal)
        DrawPositionBar(project, first, first->sections[j], project->horizontalBars[j], BarOrientation::Horizontal);
}

} // namespace

DeviceContext* ProjectDc(Project* project)
{
    DeviceContext* dc = ProjectDrawingContext(project);
    return dc && dc->IsValid() ? dc : nullptr;
}

void RedrawProject(Project* project)
{
    DeviceContext* dc = ProjectDc(project);
    if (!dc)
        return;
    const ViewColours colours = CurrentViewColours();
    // The picture is built in layers: tracks with range, status line, every cursor strip, every
    // bar, then the title.
    DrawTracks(project, colours);
    DrawStatusLine(project);
    if (SampleInfo* first = FirstTrack(project)) {
        for (int j = 0; j < project->sectionCount && j < kMaxSections; ++j)
            DrawCursorStrip(project, first->sections[j]);
        for (int j = 0; j < project->sectionCount && j < kMaxSections; ++j)
            DrawBars(project, first, j, true, true);
    }
    UpdateProjectTitle(project);
    dc->Release();
}

namespace {

// Columns a change of samples [start, end) reaches in a section: a line of
// the waveform joins each sample to the next, and a column of a reduced
// picture sums a few samples on either side, so the span is widened by a
// sample before and after and by a few columns; within the band.
std::pair<int, int> ChangedColumns(const Section& s, SampleIndex start, SampleIndex end)
{
    constexpr int kMargin = 3;
    // Example: window 1000..2000 and change [1200, 1300) give columns from x(1199) - 3 to x(1300)
    // + 4, held within the band's left edge and one column past its width. At the window's edges
    // no neighbour outside it is taken.
    const std::int32_t lastBefore = start > s.first ? start - 1 : s.first;
    const std::int32_t firstAfter = end < s.last ? end : s.last;
    const int left = std::max(SampleToX(s, lastBefore) - kMargin, s.left);
    const int right = std::min(SampleToX(s, firstAfter) + kMargin + 1, s.left + s.width + 1);
    return {left, right};
}

} // namespace

bool RedrawSampleSpans(Project* project, std::uint32_t tracks, SampleIndex start, SampleIndex end)
{
    DeviceContext* dc = ProjectDc(project);
    // Without a context nothing is shown, so true: the caller has no full redraw to do.
    if (!dc)
        return true;
    for (SampleInfo* track : Nodes<SampleInfo>(project->tracks)) {
        for (int j = 0; j < project->sectionCount && j < kMaxSections; ++j) {
            // A play mark in any band of any track stops the partial redraw before anything is
            // drawn.
            if (track->sections[j].playMark)
                return false;
        }
    }
    const ViewColours colours = CurrentViewColours();
    SampleInfo* first = FirstTrack(project);
    std::int32_t index = 0;
    for (SampleInfo* track : Nodes<SampleInfo>(project->tracks)) {
        // The bit follows the track's place in the list and is counted before the skip, so
        // unchanged tracks still use up their bit.
        const bool changed = tracks == kAllTracks || (tracks & TrackBit(index)) != 0;
        ++index;
        if (!changed)
            continue;
        auto* below = static_cast<SampleInfo*>(NextNode(track));
        for (int j = 0; j < project->sectionCount && j < kMaxSections; ++j) {
            Section& s = track->sections[j];
            // Skips empty bands and windows the change misses; end is exclusive and s.last
            // inclusive, so a change starting at s.last still counts.
            if (s.height < 1 || end <= s.first || start > s.last)
                continue;
            const auto [left, right] = ChangedColumns(s, start, end);
            // The band's fill reaches into the band below, which a full
            // redraw draws afterwards: its rows stay as they are.
            int bottom = s.top + s.height + 2;
            if (below)
                bottom = std::min(bottom, below->sections[j].top);
            dc->SetClip(left, s.top, right, bottom);
            DrawTrackSection(project, track, s, track == first ? TrackRole::First : TrackRole::Other,
                             colours.foreground, colours.background);
            InvertRange(project, s, project->currentRange);
            dc->ClearClip();
        }
    }
    dc->Release();
    return true;
}

void RedrawChangedSections(Project* project, WithBars withBars)
{
    DeviceContext* dc = ProjectDc(project);
    if (!dc)
        return;
    const ViewColours colours = CurrentViewColours();
    SampleInfo* first = FirstTrack(project);
    for (SampleInfo* track : Nodes<SampleInfo>(project->tracks)) {
        for (int j = 0; j < project->sectionCount && j < kMaxSections; ++j) {
            Section& s = track->sections[j];
            const bool amplitudeChanged = s.upper != s.drawnUpper || s.lower != s.drawnLower;
            const bool windowChanged = s.first != s.drawnFirst || s.last != s.drawnLast;
            if (!amplitudeChanged && !windowChanged)
                continue;
            // Tracks after the first redraw only their band and range; bars and the cursor strip
            // belong to the first track.
            if (track != first) {
                DrawTrackSection(project, track, s, TrackRole::Other, colours.foreground, colours.background);
                InvertRange(project, s, project->currentRange);
                continue;
            }
            if (withBars == WithBars::Yes)
                DrawBars(project, first, j, windowChanged, amplitudeChanged);
            // The fill removes the time labels, so the first track always
            // draws them again, also when only the amplitude window changed.
            DrawTrackSection(project, track, s, TrackRole::First, colours.foreground, colours.background);
            InvertRange(project, s, project->currentRange);
            DrawCursorStrip(project, s);
        }
    }
    dc->Release();
}

void InvertRange(Project* project, const Section& section, const MarkedRange& range)
{
    DeviceContext* dc = ProjectDc(project);
    // A negative start means no range is marked.
    if (!dc || range.start < 0)
        return;
    // Equal ends mark a cursor: one column over the band's height plus one row, drawn only inside
    // the time window.
    if (range.start == range.end) {
        if (range.start < section.first || range.start > section.last)
            return;
        const std::int32_t x = SampleToX(section, range.start);
        dc->InvertRect(x, section.top, x + 1, section.top + section.height + 1);
        return;
    }
    // Ends are ordered first, so a range marked backwards or with upper below lower gives the same
    // rectangle; the +1 makes the right column and bottom row inclusive.
    const std::int32_t left = SampleToX(section, std::min(range.start, range.end));
    const std::int32_t top = AmplitudeToY(section, std::max(range.upper, range.lower));
    const std::int32_t right = SampleToX(section, std::max(range.start, range.end)) + 1;
    const std::int32_t bottom = AmplitudeToY(section, std::min(range.upper, range.lower)) + 1;
    if (right < left || bottom < top)
        return;
    dc->InvertRect(left, top, right, bottom);
}

void DrawPositionBar(Project* project, SampleInfo* firstTrack, const Section& section, Section& bar,
                     BarOrientation orientation)
{
    DeviceContext* dc = ProjectDc(project);
    // Bars under 3 pixels high are skipped; the others get a black frame just outside them, and
    // the context's pen and brush are restored afterwards.
    if (!dc || !firstTrack || bar.height < 3)
        return;
    const DeviceContext::State saved = dc->SaveState();
    dc->SelectPen(kColourBlack);
    dc->SelectDefaultBrush();
    dc->Rectangle(bar.left - 2, bar.top - 2, bar.left + bar.width + 4, bar.top + bar.height + 3);
    if (orientation == BarOrientation::Horizontal) {
        // The bar's own window is overwritten: time over the whole project and amplitude fixed at
        // plus and minus kBarAmplitude, so the inverted part fills the bar's height and shows
        // where the section's window lies in the project.
        bar.upper = kBarAmplitude;
        bar.lower = -kBarAmplitude;
        bar.first = 0;
        bar.last = project->length;
        InvertRange(project, bar, {section.first, section.last, kBarAmplitude, -kBarAmplitude});
        const std::int32_t xa = SampleToX(bar, section.first);
        const std::int32_t xb = SampleToX(bar, section.last) + 1;
        DrawClippedText(project, xa, bar.top - 2, Position(project, section.last - section.first), xb - xa,
                        kColourWhite);
    }
    else {
        // Here time runs 0..kBarAmplitude and amplitude over the first track's full range, so the
        // inverted part fills the bar's width and shows the section's amplitude window.
        bar.first = 0;
        bar.last = kBarAmplitude;
        bar.lower = firstTrack->minValue;
        bar.upper = firstTrack->maxValue;
        InvertRange(project, bar, {0, kBarAmplitude, section.upper, section.lower});
    }
    dc->RestoreState(saved);
}

void DrawCursorStrip(Project* project, const Section& section)
{
    DeviceContext* dc = ProjectDc(project);
    if (!dc)
        return;
    const DeviceContext::State saved = dc->SaveState();
    // The strip sits above the band: it is cleared in the background colour from 13 to 1 rows
    // above base, then each flag is drawn in black.
    const std::int32_t base = section.top - 2;
    dc->SelectPen(dc->BackgroundColour());
    dc->SelectDefaultBrush();
    dc->Rectangle(section.left - 3, base - 13, section.left + section.width + 4, base - 1);
    dc->SelectPen(kColourBlack);
    for (PlayListEntry* cursor : Nodes<PlayListEntry>(project->cursors)) {
        const std::int32_t position = cursor->sourceStart;
        if (position < section.first || position > section.last)
            continue;
        const std::int32_t x = SampleToX(section, position);
        dc->Line(x, base - 10, x, base - 1);
        dc->Line(x - 1, base - 10, x - 1, base - 5);
        const auto* next = static_cast<PlayListEntry*>(NextNode(cursor));
        // The name may use the room up to the next listed cursor when that lies before the
        // window's end, else up to the window's end.
        const std::int32_t limit = (next && next->sourceStart <= section.last) ? next->sourceStart : section.last;
        const std::int32_t room = SampleToX(section, limit) - x;
        const std::string_view name(cursor->name, strnlen(cursor->name, sizeof cursor->name));
        // A first cut keeps room / 8 bytes of the name, e.g. 6 for 50 pixels, none for negative
        // room; DrawClippedText then trims to the drawn width.
        const std::size_t characters = static_cast<std::size_t>(std::max(room / 8, 0));
        DrawClippedText(project, x + 4, base - 15, name.substr(0, characters), room, kColourBlack);
    }
    dc->RestoreState(saved);
}

void DrawStatusLine(Project* project)
{
    DeviceContext* dc = ProjectDc(project);
    if (!dc || project->currentRange.start < 0)
        return;
    const MarkedRange& range = project->currentRange;
    std::string text;
    if (range.start == range.end) {
        text = "P: " + Position(project, range.start);
    }
    else {
        const std::int32_t low = std::min(range.start, range.end);
        const std::int32_t high = std::max(range.start, range.end);
        text = "S: " + Position(project, low) + "  L: " + Position(project, high - low);
    }
    const DeviceContext::State saved = dc->SaveState();
    dc->SelectDefaults();
    // The blanks erase a longer earlier text before the new one is written in the same place.
    dc->TextOut(5, 0, std::string(kStatusBlanks, ' '));
    dc->TextOut(5, 0, text);
    dc->RestoreState(saved);
}

void UpdateProjectTitle(Project* project)
{
    if (!project)
        return;
    const std::string name(project->name, strnlen(project->name, sizeof project->name));
    SampleInfo* first = FirstTrack(project);
    if (project->kind == ProjectKind::Physical) {
        const std::int32_t bits = first ? first->bits : 0;
        // Memory in bytes, computed in 64 bits: 2 tracks of 3-byte samples and 1,000,000 samples
        // give 6,000,000; without a first track bits and memory show 0.
        const std::int64_t memory =
            first ? static_cast<std::int64_t>(project->trackCount) * first->bytesPerSample * first->length : 0;
        std::snprintf(project->title, sizeof project->title, "%s  %ld Bits %ld Hz L: %s M: %s ", name.c_str(),
                      static_cast<long>(bits), static_cast<long>(project->sampleRate),
                      GroupDigits(project->length).c_str(), GroupDigits(memory).c_str());
    }
    else if (project->IsVirtual()) {
        std::snprintf(project->title, sizeof project->title, "%s  %ld Hz L: %s", name.c_str(),
                      static_cast<long>(project->sampleRate), GroupDigits(project->length).c_str());
    }
    else {
        std::snprintf(project->title, sizeof project->title, " %s ", name.c_str());
    }
    if (CTwr4View* view = ProjectView(project))
        view->SetTitleText(project->title);
}

int DrawClippedText(Project* project, int x, int y, std::string_view text, int maxWidth, ColourRef colour)
{
    DeviceContext* dc = ProjectDc(project);
    if (!dc)
        return 0;
    const DeviceContext::State saved = dc->SaveState();
    dc->SetBackgroundMode(BackgroundMode::Transparent);
    dc->SelectFont(ProgramFont());
    dc->SetTextColour(colour);
    // Trimming stops once the text is narrower than maxWidth: "abcdef" at 8 pixels a character
    // against 40 ends as "abcd", returning 32. Empty text has width 0, so a maxWidth of 0 or less
    // draws nothing.
    int width = dc->GetTextExtent(text).width;
    while (!text.empty() && width >= maxWidth) {
        text = text.substr(0, DropLastCharacter(text));
        width = text.empty() ? 0 : dc->GetTextExtent(text).width;
    }
    dc->TextOut(x, y, text);
    dc->RestoreState(saved);
    return width;
}
