/*
 * Collects change notices for projects and delivers them to subscribed listeners in batches. The
 * Mark functions merge into one pending ProjectChange per project. Outside any ProjectChangeScope
 * they deliver at once; inside one, the end of the outermost scope delivers. Deliver swaps the
 * pending list out as a batch, calls the listeners with it, and repeats while listeners mark new
 * changes. Unsubscribing during a delivery only empties the listener's call, and empty entries are
 * erased once no batch is in flight.
 */
#include "project/ProjectChanges.h"

#include "project/Project.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace twr {

namespace {

struct Listener {
    // Tokens are handed out from 1, so a subscription holding 0 owns no listener.
    std::uint64_t token = 0;
    ProjectChangeListener call; // empty once unsubscribed during a delivery
};

struct ChangeState {
    std::vector<Listener> listeners;
    std::vector<ProjectChange> pending;
    std::vector<ProjectChange>* inFlight = nullptr; // the batch being delivered
    int scopeDepth = 0;
    std::uint64_t nextToken = 1;
    // Counts batches delivered to at least one listener; ProjectChangeDeliveries reads it.
    std::uint64_t deliveries = 0;
};

ChangeState& State()
{
    static ChangeState state;
    return state;
}

void DropUnsubscribed(ChangeState& state)
{
    std::erase_if(state.listeners, [](const Listener& listener) { return !listener.call; });
}

// Calls every listener with the batch. Listeners may subscribe, unsubscribe
// and mark new changes while they are called: new listeners wait for the
// next batch, and new marks form that batch.
void CallListeners(ChangeState& state, std::vector<ProjectChange>& batch)
{
    // The count is taken before any call, so listeners added during this batch are first called
    // with the next one.
    const std::size_t count = state.listeners.size();
    if (count > 0)
        ++state.deliveries;
    for (std::size_t i = 0; i < count && i < state.listeners.size(); ++i) {
        if (!state.listeners[i].call)
            continue;
        // The listener is copied before the call. A subscribing listener's push_back may
        // reallocate the vector, and an unsubscribe empties the stored function; either would
        // destroy the function being run.
        const ProjectChangeListener call = state.listeners[i].call;
        call(batch);
    }
}

void Deliver()
{
    ChangeState& state = State();
    if (state.inFlight)
        return; // the running delivery takes the new marks as its next batch
    while (!state.pending.empty()) {
        std::vector<ProjectChange> batch;
        // Swapping leaves pending empty, so marks made by listeners collect there and the loop
        // delivers them as the next batch.
        batch.swap(state.pending);
        state.inFlight = &batch;
        CallListeners(state, batch);
        state.inFlight = nullptr;
    }
    DropUnsubscribed(state);
}

ProjectChange& PendingFor(Project* project)
{
    std::vector<ProjectChange>& pending = State().pending;
    // One entry per project, so later marks merge into it.
    const auto it = std::find_if(pending.begin(), pending.end(),
                                 [project](const ProjectChange& change) { return change.project == project; });
    if (it != pending.end())
        return *it;
    ProjectChange& change = pending.emplace_back();
    change.project = project;
    return change;
}

void DeliverOutsideScopes()
{
    if (State().scopeDepth == 0)
        Deliver();
}

} // namespace

std::int32_t ProjectChange::LowestTrack() const
{
    // The lowest t whose TrackBit is set in tracks, searching 32 bits; -1 when none is set.
    for (std::int32_t t = 0; t < 32; ++t) {
        if (tracks & TrackBit(t))
            return t;
    }
    return -1;
}

bool ProjectChange::SamplesChangedIn(std::int32_t track, SampleIndex from, SampleIndex to) const
{
    // Half-open overlap: a change over 100..200 matches a query of 150..300 but not 200..300.
    return Has(ProjectChangeFlags::Samples) && (tracks == kAllTracks || (tracks & TrackBit(track)) != 0) &&
           from < end && start < to;
}

void MarkProjectChanged(Project* project, ProjectChangeFlags what)
{
    if (!project || !Any(what))
        return;
    ProjectChange& change = PendingFor(project);
    change.what = change.what | what;
    DeliverOutsideScopes();
}

void MarkSamplesChanged(Project* project, std::uint32_t tracks, SampleIndex start, SampleIndex end)
{
    // Empty intervals and empty track masks are ignored.
    if (!project || tracks == 0 || end <= start)
        return;
    ProjectChange& change = PendingFor(project);
    // Merging widens the interval to cover both: 100..200 and then 500..600 give 100..600, the
    // samples between included.
    if (change.Has(ProjectChangeFlags::Samples)) {
        change.start = std::min(change.start, start);
        change.end = std::max(change.end, end);
    }
    else {
        change.start = start;
        change.end = end;
    }
    change.tracks |= tracks;
    change.what = change.what | ProjectChangeFlags::Samples;
    DeliverOutsideScopes();
}

void MarkObjectsChanged(Project* project, std::uint32_t tracks)
{
    if (!project || tracks == 0)
        return;
    ProjectChange& change = PendingFor(project);
    change.tracks |= tracks;
    change.what = change.what | ProjectChangeFlags::Objects;
    DeliverOutsideScopes();
}

void MarkRangeChanged(Project* project, const MarkedRange& before)
{
    if (!project)
        return;
    std::vector<ProjectChange>& pending = State().pending;
    const bool marked = std::any_of(pending.begin(), pending.end(), [project](const ProjectChange& change) {
        return change.project == project && change.Has(ProjectChangeFlags::Range);
    });
    // A range marked earlier in the scope keeps the range shown before it.
    if (marked || before == project->currentRange)
        return;
    // Reached only for the first range mark of this project while it is pending, and only when the
    // range differs from the current one.
    ProjectChange& change = PendingFor(project);
    change.rangeBefore = before;
    change.what = change.what | ProjectChangeFlags::Range;
    DeliverOutsideScopes();
}

ProjectChangeScope::ProjectChangeScope()
{
    ++State().scopeDepth;
}

ProjectChangeScope::~ProjectChangeScope()
{
    // Only the outermost scope delivers; nested scopes just count down.
    if (--State().scopeDepth == 0)
        Deliver();
}

// The moved-from subscription gets token 0, so its Reset does nothing.
ProjectChangeSubscription::ProjectChangeSubscription(ProjectChangeSubscription&& other) noexcept
    : m_token(std::exchange(other.m_token, 0))
{}

ProjectChangeSubscription& ProjectChangeSubscription::operator=(ProjectChangeSubscription&& other) noexcept
{
    if (this != &other) {
        // The listener held before is unsubscribed first.
        Reset();
        m_token = std::exchange(other.m_token, 0);
    }
    return *this;
}

void ProjectChangeSubscription::Reset()
{
    if (m_token == 0)
        return;
    ChangeState& state = State();
    // During a delivery the entry is only emptied, so CallListeners' indices stay valid; it is
    // erased here, or at the end of Deliver.
    for (Listener& listener : state.listeners) {
        if (listener.token == m_token)
            listener.call = nullptr;
    }
    if (!state.inFlight)
        DropUnsubscribed(state);
    m_token = 0;
}

ProjectChangeSubscription SubscribeProjectChanges(ProjectChangeListener listener)
{
    // An empty listener gets a subscription with token 0.
    if (!listener)
        return {};
    ChangeState& state = State();
    const std::uint64_t token = state.nextToken++;
    state.listeners.push_back({token, std::move(listener)});
    return ProjectChangeSubscription(token);
}

void ForgetProjectChanges(Project* project)
{
    if (!project)
        return;
    ChangeState& state = State();
    std::erase_if(state.pending, [project](const ProjectChange& change) { return change.project == project; });
    if (!state.inFlight)
        return;
    // Listeners still to be called see the notice without its project.
    for (ProjectChange& change : *state.inFlight) {
        if (change.project == project)
            change = ProjectChange{};
    }
}

std::uint64_t ProjectChangeDeliveries()
{
    return State().deliveries;
}

void MarkChanged(Project* project, ProjectChangeFlags what)
{
    if (!project)
        return;
    // Counts the change and marks the project modified before any listener hears of it.
    ++project->changeCounter;
    project->modified = 1;
    MarkProjectChanged(project, what);
}

} // namespace twr
