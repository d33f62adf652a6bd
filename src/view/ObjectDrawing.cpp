/*
 * Draws the objects (play list entries) of a track in a Section. Each visible object gets its
 * source waveform, drawn as if the project were physical, and a frame from its start to its
 * visible end at its volume level. It then gets labels, an inverted fade outline, and inverted
 * selection handles and lock mark. Marks are drawn in Not or invert mode, so drawing them twice
 * erases them. The kObjectHandlesShown and kObjectLockShown flags record what is on screen, and
 * RefreshObjectMarks inverts only marks whose wanted state differs. DrawObjects overlays the grid
 * and records the drawn range, and RedrawTracksFrom repaints whole tracks from an index on.
 */
#include "view/ObjectDrawing.h"

#include "core/AppSettings.h"
#include "core/PlayListEntry.h"
#include "core/SampleInfo.h"
#include "core/Section.h"
#include "core/ShowMessage.h"
#include "project/Project.h"
#include "view/DeviceContext.h"
#include "view/ProjectDrawing.h"
#include "view/ProjectWindows.h"
#include "view/TrackDrawing.h"
#include "view/ViewGeometry.h"
#include "view/ViewSettings.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

using namespace twr;

namespace {

// Amplitude at the bottom of object frames and fade outlines.
constexpr std::int32_t kLowestAmplitude = -32768;
constexpr ColourRef kHotspotColour = 0xC0C0C0;
// Bands shorter than this many pixels draw no objects.
constexpr int kMinimumObjectBand = 8;
// Pixels per character, used to cut label text to the object's width.
constexpr int kCharacterWidth = 8;
constexpr ColourRef kMissingSourceColour = 0x0000C0; // dark red (0x00BBGGRR)

// While the waveform inside an object is drawn, the virtual project is
// treated as a physical one with the grid off and the scan mode of the
// object's source project.
class PhysicalDrawing {
public:
    // Saves the three fields, then overwrites them. The destructor restores them when the scope
    // ends, even on an early return or exception. Copying is deleted, so the restore happens
    // exactly once.
    PhysicalDrawing(Project* project, std::int32_t drawMode)
        : m_project(project), m_kind(project->kind), m_grid(project->gridShown), m_mode(project->objectDrawMode)
    {
        project->kind = ProjectKind::Physical;
        project->gridShown = 0;
        project->objectDrawMode = drawMode;
    }
    ~PhysicalDrawing()
    {
        m_project->kind = m_kind;
        m_project->gridShown = m_grid;
        m_project->objectDrawMode = m_mode;
    }
    PhysicalDrawing(const PhysicalDrawing&) = delete;
    PhysicalDrawing& operator=(const PhysicalDrawing&) = delete;

private:
    Project* m_project;
    ProjectKind m_kind;
    std::int32_t m_grid;
    std::int32_t m_mode;
};

PlayListEntry* NextObject(PlayListEntry* object)
{
    return static_cast<PlayListEntry*>(NextNode(object));
}

// Fixed-size name fields may lack a terminating null, and strnlen stops at the field size.
std::string_view NameOf(const char* name, std::size_t size)
{
    return {name, strnlen(name, size)};
}

void DrawWaveform(Project* project, const Section& band, const PlayListEntry& object, std::int32_t visibleEnd,
                  std::int32_t bits)
{
    SampleInfo* source = object.sourceTrack;
    if (!source)
        return;
    Section local{};
    local.left = SampleToX(band, object.start);
    local.width = SampleToX(band, visibleEnd) - local.left;
    local.top = AmplitudeToY(band, VolumeAmplitude(object.volume));
    local.height = band.top + band.height - local.top;
    local.upper = source->maxValue;
    local.lower = (bits & kDrawHalf) ? 0 : source->minValue;
    local.first = object.start > band.first ? object.sourceStart : object.sourceStart + (band.first - object.start);
    local.last = object.sourceStart + (std::min(visibleEnd, band.last) - object.start);
    if (local.height <= 3)
        return;
    const ColourRef wave = (bits & kDrawSample) ? object.colour : kNoColour;
    const ColourRef back = (bits & kDrawBackground) ? object.backgroundColour : kNoColour;
    // The source project's scan mode, or 0 for an object without one.
    const std::int32_t scanMode = object.sourceProject ? object.sourceProject->objectDrawMode : 0;
    const PhysicalDrawing physical(project, scanMode);
    DrawTrackSection(project, source, local, TrackRole::Other, wave, back);
}

// The label width is (w-5)/8 characters, so w=85 gives 10. The name sits on the top row when the
// band is over 10 pixels. The second row, for bands over 25 pixels, shows either the missing
// source in red or the source project name. A nonzero group goes below the second row, or on the
// second row if that row is empty.
void DrawLabels(Project* project, const Section& band, const PlayListEntry& object, std::int32_t visibleEnd,
                std::int32_t bits)
{
    const std::int32_t x = SampleToX(band, object.start);
    const std::int32_t w = SampleToX(band, visibleEnd) - x;
    const std::int32_t characters = (w - 5) / kCharacterWidth;
    if (characters <= 0)
        return;
    const auto cut = [characters](std::string_view text) {
        return text.substr(0, std::min(text.size(), static_cast<std::size_t>(characters)));
    };
    if ((bits & kDrawObjectName) && band.height > 10)
        DrawClippedText(project, x + 4, band.top, cut(NameOf(object.name, sizeof object.name)), w - 5, kColourBlack);
    bool projectNameWritten = false;
    if (IsObjectWithoutSound(object) && band.height > 25) {
        // Said whatever the label settings are: the object plays nothing.
        const std::string text = "missing: " + std::string(NameOf(object.missingSource, sizeof object.missingSource));
        DrawClippedText(project, x + 4, band.top + 11, cut(text), w - 5, kMissingSourceColour);
        projectNameWritten = true;
    }
    else if ((bits & kDrawProjectName) && band.height > 25 && object.sourceProject) {
        const Project* source = object.sourceProject;
        DrawClippedText(project, x + 4, band.top + 11, cut(NameOf(source->name, sizeof source->name)), w - 5,
                        kColourBlack);
        projectNameWritten = true;
    }
    if ((bits & kDrawGroupNumber) && band.height > 30 && object.group != 0) {
        char group[16];
        std::snprintf(group, sizeof group, "%d", static_cast<int>(object.group));
        DrawClippedText(project, x + 4, band.top + (projectNameWritten ? 22 : 10), cut(group), w - 5, kColourBlack);
    }
}

// The order is waveform, frame, labels, inverted fade outline, then marks. The hotspot is stored
// relative to the start and drawn only when nonzero. The shown flags are cleared and set again for
// the marks inverted here, which keeps them matching the screen for RefreshObjectMarks.
void DrawOneObject(Project* project, const Section& band, PlayListEntry* object, std::int32_t bits)
{
    const std::int32_t visibleEnd = VisibleEnd(object);
    DrawWaveform(project, band, *object, visibleEnd, bits);
    const std::optional<std::int32_t> hotspot =
        object->hotspot != 0 ? std::optional<std::int32_t>(object->start + object->hotspot) : std::nullopt;
    DrawObjectFrame(project, band, object->start, visibleEnd, hotspot, VolumeAmplitude(object->volume));
    DrawLabels(project, band, *object, visibleEnd, bits);
    if (object->fadeIn != 0 || object->fadeOut != 0)
        InvertFadeOutline(project, band, *object);
    // The band was filled anew: marks drawn earlier are gone.
    object->flags &= ~(kObjectHandlesShown | kObjectLockShown);
    if (object->flags & kObjectSelected) {
        InvertSelectionHandles(project, object, band);
        object->flags |= kObjectHandlesShown;
    }
    if (object->flags & kObjectLocked) {
        InvertLockMark(project, object, band);
        object->flags |= kObjectLockShown;
    }
}

struct Point {
    std::int32_t x;
    std::int32_t y;
};

// The product is taken in 64 bits, so numerator*height cannot overflow before the division. The
// callers' conditions imply the divisor is positive.
std::int32_t Scaled(std::int64_t numerator, std::int32_t height, std::int32_t divisor)
{
    return static_cast<std::int32_t>(numerator * height / divisor);
}

} // namespace

// Mode 1 picks the second setting. A null project or any other mode picks the first.
std::int32_t ObjectDrawBits(const Project* project)
{
    return project && project->objectDrawMode == 1 ? gSettings.objectDrawMode2 : gSettings.objectDrawMode1;
}

// The end is cut to the next list entry's start when that entry starts before this one ends. For
// example, end 5000 with the next start 4000 gives 4000.
std::int32_t VisibleEnd(PlayListEntry* object)
{
    const PlayListEntry* next = NextObject(object);
    return next && next->start < object->end ? next->start : object->end;
}

// An object that only touches an edge (end == first, or start == last) is not visible.
bool ObjectVisibleIn(const PlayListEntry* object, const Section& section)
{
    return object->start < section.last && object->end > section.first;
}

// Needs a device context, a track and a band at least kMinimumObjectBand high. The grid is drawn
// after the objects, so its lines lie on top. The drawn fields record the ranges just painted.
void DrawObjects(Project* project, SampleInfo* track, Section& section, TimeLabels timeLabels)
{
    if (!ProjectDc(project) || !track || section.height < kMinimumObjectBand)
        return;
    const std::int32_t bits = ObjectDrawBits(project);
    for (PlayListEntry* object : Nodes<PlayListEntry>(track->objects)) {
        if (ObjectVisibleIn(object, section))
            DrawOneObject(project, section, object, bits);
    }
    section.playMark = 0;
    if (project->gridShown)
        DrawGrid(project, section, GridLines::Yes, timeLabels);
    section.drawnUpper = section.upper;
    section.drawnLower = section.lower;
    section.drawnFirst = section.first;
    section.drawnLast = section.last;
}

// The left and top edges are white and the right and bottom black. The bottom lies one pixel below
// the lowest amplitude. The dotted grey hotspot line runs from the volume level to the bottom, and
// only when it lies in the Section's sample range. A transparent background leaves the dot gaps
// showing what is beneath.
void DrawObjectFrame(Project* project, const Section& section, std::int32_t start, std::int32_t visibleEnd,
                     std::optional<std::int32_t> hotspot, std::int32_t volumeAmplitude)
{
    DeviceContext* dc = ProjectDc(project);
    if (!dc)
        return;
    const DeviceContext::State saved = dc->SaveState();
    const std::int32_t x0 = SampleToX(section, start);
    const std::int32_t x1 = SampleToX(section, visibleEnd);
    const std::int32_t yv = AmplitudeToY(section, volumeAmplitude);
    const std::int32_t yb = AmplitudeToY(section, kLowestAmplitude) + 1;
    dc->SetDrawMode(DrawMode::CopyPen);
    dc->SelectPen(kColourWhite);
    dc->MoveTo(x0, yb);
    dc->LineTo(x0, yv);
    dc->LineTo(x1, yv);
    dc->SelectPen(kColourBlack);
    dc->LineTo(x1, yb);
    dc->LineTo(x0, yb);
    if (hotspot && *hotspot >= section.first && *hotspot <= section.last) {
        const std::int32_t xh = SampleToX(section, *hotspot);
        dc->SetBackgroundMode(BackgroundMode::Transparent);
        dc->SelectPen(kHotspotColour, PenStyle::Dot);
        dc->MoveTo(xh, yv);
        dc->LineTo(xh, yb);
    }
    dc->RestoreState(saved);
}

// Builds one closed path: along the bottom from start to end, up the fade-out ramp to the volume
// level, across to the fade-in end, and down its ramp back to the start. The path is drawn in Not
// mode, so a second call erases it.
void InvertFadeOutline(Project* project, const Section& s, const PlayListEntry& object)
{
    if (!ProjectViewWidget(project)) {
        ShowMessage("No pi_TwrView in invertra");
        return;
    }
    DeviceContext* dc = ProjectDc(project);
    if (!dc) {
        ShowMessage("No pDc in invertra");
        return;
    }
    const std::int32_t start = object.start;
    const std::int32_t end = object.end;
    const std::int32_t fadeIn = object.fadeIn;
    const std::int32_t fadeOut = object.fadeOut;
    const std::int32_t xs = SampleToX(s, start);
    const std::int32_t xe = SampleToX(s, end);
    const std::int32_t xi = SampleToX(s, start + fadeIn);
    const std::int32_t xo = SampleToX(s, end - fadeOut);
    const std::int32_t yv = AmplitudeToY(s, VolumeAmplitude(object.volume));
    const std::int32_t yb = AmplitudeToY(s, kLowestAmplitude);
    const std::int32_t h = yb - yv;
    const std::int32_t leftEdge = s.left;
    const std::int32_t rightEdge = s.left + s.width;

    std::vector<Point> points{{xs, yb + 1}, {xe, yb + 1}};
    // Where a ramp crosses an edge of the Section, its height there.
    if (end > s.last && end - fadeOut < s.last)
        points.push_back({rightEdge, Scaled(static_cast<std::int64_t>(fadeOut) - end + s.last, h, fadeOut) + yv});
    if (end > s.first && end - fadeOut < s.first)
        points.push_back({leftEdge, Scaled(static_cast<std::int64_t>(fadeOut) - end + s.first, h, fadeOut) + yv});
    points.push_back({xo, yv});
    points.push_back({xi, yv});
    if (start < s.last && s.last < start + fadeIn)
        points.push_back({rightEdge, Scaled(static_cast<std::int64_t>(start) + fadeIn - s.last, h, fadeIn) + yv});
    if (start < s.first && s.first < start + fadeIn)
        points.push_back({leftEdge, yb + Scaled(static_cast<std::int64_t>(start) - s.first, h, fadeIn)});
    points.push_back({xs, yb + 1});

    const DeviceContext::State saved = dc->SaveState();
    dc->SelectPen(kColourBlack);
    dc->SetDrawMode(DrawMode::Not);
    dc->MoveTo(points.front().x, points.front().y);
    for (std::size_t i = 1; i < points.size(); ++i)
        dc->LineTo(points[i].x, points[i].y);
    dc->RestoreState(saved);
}

// Inverts 4-pixel rectangles. Two sit in the bottom 8 pixels of the band, at the start and at the
// visible end. Two sit below the volume line (at most 9 pixels, never past the bottom), at the
// fade-in end and the fade-out start. One more sits midway between those two. A second call with
// the same Section inverts them back.
void InvertSelectionHandles(Project* project, PlayListEntry* object, const Section& s)
{
    DeviceContext* dc = ProjectDc(project);
    if (!dc || !object)
        return;
    const std::int32_t visibleEnd = VisibleEnd(object);
    if (visibleEnd == object->start)
        return;
    const PlayListEntry* next = NextObject(object);
    const std::int32_t xs = SampleToX(s, object->start);
    const std::int32_t xE = SampleToX(s, visibleEnd);
    const std::int32_t h8 = std::min(s.height, 8);
    const std::int32_t b = s.top + s.height;
    const std::int32_t yv = AmplitudeToY(s, VolumeAmplitude(object->volume));
    const std::int32_t bottom = std::min(yv + 9, b);
    const std::int32_t rightLimit = s.left + s.width;

    if (xs + 5 < rightLimit && object->start >= s.first)
        dc->InvertRect(xs + 1, b - h8 + 1, xs + 5, b + 1);
    // There is no end handle when the next object cuts this one short.
    if (xE - 4 > s.left && s.last >= visibleEnd && visibleEnd == object->end)
        dc->InvertRect(xE - 4, b - h8 + 1, xE, b + 1);
    const std::int32_t fadeInEnd = object->start + object->fadeIn;
    const std::int32_t xi = SampleToX(s, fadeInEnd);
    if (xi + 5 < rightLimit && fadeInEnd >= s.first)
        dc->InvertRect(xi + 1, yv + 1, xi + 5, bottom);
    const std::int32_t fadeOutStart = object->end - object->fadeOut;
    const std::int32_t fo = next ? std::min(fadeOutStart, next->start) : fadeOutStart;
    const std::int32_t xo = SampleToX(s, fo);
    // The fade-out handle is hidden when the next object starts before the fade-out does.
    if (xo - 4 > s.left && s.last >= fo && fo == fadeOutStart)
        dc->InvertRect(xo - 4, yv + 1, xo, bottom);
    const std::int32_t a = std::max(fadeInEnd, s.first);
    const std::int32_t c = std::min(s.last, fo);
    // The midpoint of the visible span between them. A fade-in end of 1000, a fade-out start of
    // 3000 and first 1500 give 2250.
    const std::int32_t xm = SampleToX(s, a + (c - a) / 2);
    if (xm + 5 < rightLimit)
        dc->InvertRect(xm + 1, yv + 1, xm + 5, bottom);
}

// A diagonal line across the full band height, from the start to the visible end, in Not mode.
// Drawing it again removes it.
void InvertLockMark(Project* project, PlayListEntry* object, const Section& s)
{
    DeviceContext* dc = ProjectDc(project);
    if (!dc || !object)
        return;
    const DeviceContext::State saved = dc->SaveState();
    dc->SelectPen(kColourBlack);
    dc->SetDrawMode(DrawMode::Not);
    dc->Line(SampleToX(s, object->start), s.top, SampleToX(s, VisibleEnd(object)), s.top + s.height);
    dc->RestoreState(saved);
}

// For each object, compares the wanted marks (selected, locked) with the shown flags. A differing
// flag is flipped, and the mark is inverted once in every section where the object is visible, up
// to kMaxSections. Releases the context at the end.
void RefreshObjectMarks(Project* project)
{
    DeviceContext* dc = ProjectDc(project);
    if (!dc)
        return;
    for (SampleInfo* track : Nodes<SampleInfo>(project->tracks)) {
        for (PlayListEntry* object : Nodes<PlayListEntry>(track->objects)) {
            const bool selected = (object->flags & kObjectSelected) != 0;
            const bool locked = (object->flags & kObjectLocked) != 0;
            const bool toggleHandles = selected != ((object->flags & kObjectHandlesShown) != 0);
            const bool toggleLock = locked != ((object->flags & kObjectLockShown) != 0);
            if (toggleHandles)
                object->flags ^= kObjectHandlesShown;
            if (toggleLock)
                object->flags ^= kObjectLockShown;
            for (int j = 0; j < project->sectionCount && j < kMaxSections; ++j) {
                const Section& s = track->sections[j];
                if (!ObjectVisibleIn(object, s))
                    continue;
                if (toggleHandles)
                    InvertSelectionHandles(project, object, s);
                if (toggleLock)
                    InvertLockMark(project, object, s);
            }
        }
    }
    dc->Release();
}

// Skips the first tracks, counting from 0, and repaints every section of the rest in the view
// colours. The first track is drawn with TrackRole::First. The current range is inverted again
// after each section, since the repaint covered it. A negative first does nothing.
void RedrawTracksFrom(Project* project, int first)
{
    DeviceContext* dc = ProjectDc(project);
    if (!dc || first < 0)
        return;
    const ViewColours colours = CurrentViewColours();
    int index = 0;
    for (SampleInfo* track : Nodes<SampleInfo>(project->tracks)) {
        if (index++ < first)
            continue;
        const TrackRole role = track == FirstTrack(project) ? TrackRole::First : TrackRole::Other;
        for (int j = 0; j < project->sectionCount && j < kMaxSections; ++j) {
            DrawTrackSection(project, track, track->sections[j], role, colours.foreground, colours.background);
            InvertRange(project, track->sections[j], project->currentRange);
        }
    }
    dc->Release();
}
