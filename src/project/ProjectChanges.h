#pragma once

#include "core/MarkedRange.h"
#include "core/Types.h"

#include <cstdint>
#include <functional>
#include <limits>
#include <span>

namespace twr {

struct Project;

// One notification of project changes. An operation marks what it changed
// in a project; whoever shows projects (the project windows) subscribes and
// draws what the notice says. Marks made while a ProjectChangeScope is open
// are gathered, one notice per project, and delivered together when the
// outermost scope ends; a mark outside any scope is delivered at once.
// Without subscribers (twrtool, engine tests) marking costs next to nothing.
// User-interface thread only; no locks.

// What changed; the flags combine.
enum class ProjectChangeFlags : std::uint32_t {
    None = 0,
    Samples = 1u << 0,        // sample values of `tracks` over [start, end)
    Length = 1u << 1,         // length or track count: everything is drawn anew
    Range = 1u << 2,          // the current range; `rangeBefore` is what was shown
    Cursors = 1u << 3,        // the stored cursors
    Objects = 1u << 4,        // objects of `tracks` added, removed, moved or altered
    ObjectMarks = 1u << 5,    // selection or lock of objects
    Title = 1u << 6,          // name, sample rate or format shown in the title
    Settings = 1u << 7,       // unit, raster or bar definitions: positions and grid
    Appearance = 1u << 8,     // draw mode or grid: everything is drawn anew
    SectionWindows = 1u << 9, // sample or amplitude windows of sections (zoom, scroll)
    Layout = 1u << 10,        // number of sections: laid out and drawn anew
};

constexpr ProjectChangeFlags operator|(ProjectChangeFlags a, ProjectChangeFlags b)
{
    return static_cast<ProjectChangeFlags>(static_cast<std::uint32_t>(a) | static_cast<std::uint32_t>(b));
}
constexpr ProjectChangeFlags operator&(ProjectChangeFlags a, ProjectChangeFlags b)
{
    return static_cast<ProjectChangeFlags>(static_cast<std::uint32_t>(a) & static_cast<std::uint32_t>(b));
}
constexpr bool Any(ProjectChangeFlags flags)
{
    return flags != ProjectChangeFlags::None;
}

// Track mask bit of track t (0-based); every track.
constexpr std::uint32_t TrackBit(std::int32_t t)
{
    return t >= 0 && t < 32 ? 1u << t : 0u;
}
inline constexpr std::uint32_t kAllTracks = 0xFFFFFFFFu;
// Tracks 0 .. count - 1.
constexpr std::uint32_t TracksBelow(std::int32_t count)
{
    return count >= 32 ? kAllTracks : count <= 0 ? 0u : (1u << count) - 1u;
}

// The changes of one project gathered for one notice.
struct ProjectChange {
    Project* project = nullptr;
    ProjectChangeFlags what = ProjectChangeFlags::None;
    std::uint32_t tracks = 0;  // Samples, Objects: bit t for track t
    SampleIndex start = 0;     // Samples: first changed sample
    SampleIndex end = 0;       // Samples: one past the last changed sample
    MarkedRange rangeBefore{}; // Range: the current range before the first change

    bool Has(ProjectChangeFlags flags) const { return Any(what & flags); }
    // Lowest track of the mask, -1 for none.
    std::int32_t LowestTrack() const;
    // True when the samples of the track changed somewhere in [from, to).
    bool SamplesChangedIn(std::int32_t track, SampleIndex from, SampleIndex to) const;
};

// Marks a change that carries no details. Null projects are ignored.
void MarkProjectChanged(Project* project, ProjectChangeFlags what);
// Counts a change of the project's data (the change counter goes up, the
// project is marked as not saved) and marks `what` for the windows. Changed
// samples are marked with MarkSamplesChanged besides, so that only they are
// drawn anew; Length only when the length or the track count changed.
void MarkChanged(Project* project, ProjectChangeFlags what);
// The end of a span that reaches to the end of the project, whatever its
// length was or is (an edit that moves every sample behind its start).
inline constexpr SampleIndex kToProjectEnd = std::numeric_limits<SampleIndex>::max();

// Sample values of the tracks in the mask changed over [start, end).
void MarkSamplesChanged(Project* project, std::uint32_t tracks, SampleIndex start, SampleIndex end);
// Objects of the tracks in the mask changed (kAllTracks: any track).
void MarkObjectsChanged(Project* project, std::uint32_t tracks);
// The current range changed; `before` is the range that was current before
// the change. Nothing is marked when the range is `before` again.
void MarkRangeChanged(Project* project, const MarkedRange& before);

// Gathers the marks of one command. Scopes nest; the outermost delivers.
class ProjectChangeScope {
public:
    ProjectChangeScope();
    ~ProjectChangeScope();
    ProjectChangeScope(const ProjectChangeScope&) = delete;
    ProjectChangeScope& operator=(const ProjectChangeScope&) = delete;
};

// Called once per delivery with one notice per changed project, in the
// order in which the projects were first marked. A project freed by an
// earlier listener of the same delivery leaves a notice with a null project.
using ProjectChangeListener = std::function<void(std::span<const ProjectChange>)>;

// Keeps a listener subscribed for as long as it lives.
class ProjectChangeSubscription {
public:
    ProjectChangeSubscription() = default;
    explicit ProjectChangeSubscription(std::uint64_t token) : m_token(token) {}
    ~ProjectChangeSubscription() { Reset(); }
    ProjectChangeSubscription(ProjectChangeSubscription&& other) noexcept;
    ProjectChangeSubscription& operator=(ProjectChangeSubscription&& other) noexcept;
    ProjectChangeSubscription(const ProjectChangeSubscription&) = delete;
    ProjectChangeSubscription& operator=(const ProjectChangeSubscription&) = delete;

    // Unsubscribes now; the listener is not called again.
    void Reset();

private:
    std::uint64_t m_token = 0;
};

[[nodiscard]] ProjectChangeSubscription SubscribeProjectChanges(ProjectChangeListener listener);

// Drops the pending changes of a project that is being freed (FreeProject
// calls it), so no notice ever names a freed project.
void ForgetProjectChanges(Project* project);

// Number of deliveries so far (each one call of every listener).
std::uint64_t ProjectChangeDeliveries();

} // namespace twr
