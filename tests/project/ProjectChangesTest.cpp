/*
 * Tests how marks of project changes reach listeners. A mark made outside any ProjectChangeScope
 * is delivered at once. Marks made inside nested scopes are gathered and delivered once, when the
 * outermost scope ends, as one notice per project in the order each project was first marked. Each
 * notice merges the flags, the track bits, the sample stretch and the range from before the first
 * change. Empty marks are dropped. Listeners may subscribe or unsubscribe during a delivery, and
 * marks made inside a listener arrive as the next delivery.
 */
#include "TestSupport.h"

#include "project/ProjectChanges.h"

#include <vector>

using namespace twr;

namespace twrtest {
namespace {

// Every delivery a listener received, copied.
struct Recorder {
    // Declared before the subscription, so it already exists when the subscription is made and is
    // still alive when the subscription is destroyed, since members are destroyed in reverse
    // order.
    std::vector<std::vector<ProjectChange>> deliveries;
    ProjectChangeSubscription subscription = SubscribeProjectChanges(
        [this](std::span<const ProjectChange> changes) { deliveries.emplace_back(changes.begin(), changes.end()); });
};

TEST(ProjectChangesTest, AMarkOutsideAnyScopeIsDeliveredAtOnce)
{
    Project project{};
    Recorder recorder;
    MarkProjectChanged(&project, ProjectChangeFlags::Cursors);
    ASSERT_EQ(recorder.deliveries.size(), 1u);
    ASSERT_EQ(recorder.deliveries[0].size(), 1u);
    EXPECT_EQ(recorder.deliveries[0][0].project, &project);
    EXPECT_EQ(recorder.deliveries[0][0].what, ProjectChangeFlags::Cursors);
}

TEST(ProjectChangesTest, MarksOfNestedScopesArriveOnceAtTheOutermostEndOneNoticePerProject)
{
    Project a{};
    Project b{};
    a.currentRange = {10, 20, 5, -5};
    Recorder recorder;
    {
        const ProjectChangeScope outer;
        // Project a is marked first, so its notice comes first, even though b is marked next
        // inside the inner scope.
        MarkSamplesChanged(&a, TrackBit(1), 500, 600);
        {
            const ProjectChangeScope inner;
            MarkObjectsChanged(&b, TrackBit(2));
            // The stretch 100–200 on track 0 is merged with 500–600 on track 1 into one span,
            // 100–600, with both track bits set.
            MarkSamplesChanged(&a, TrackBit(0), 100, 200);
            a.currentRange = {30, 40, 5, -5};
            // Each range mark passes the range that was shown before. Only the first one, {10,
            // 20}, is kept as rangeBefore.
            MarkRangeChanged(&a, {10, 20, 5, -5});
            a.currentRange = {50, 60, 5, -5};
            MarkRangeChanged(&a, {30, 40, 5, -5});
        }
        EXPECT_TRUE(recorder.deliveries.empty()) << "an inner scope does not deliver";
        MarkProjectChanged(&b, ProjectChangeFlags::Title);
    }
    ASSERT_EQ(recorder.deliveries.size(), 1u);
    const std::vector<ProjectChange>& notices = recorder.deliveries[0];
    ASSERT_EQ(notices.size(), 2u);
    const ProjectChange& first = notices[0];
    EXPECT_EQ(first.project, &a) << "in the order of the first marks";
    EXPECT_EQ(first.what, ProjectChangeFlags::Samples | ProjectChangeFlags::Range);
    EXPECT_EQ(first.tracks, TrackBit(0) | TrackBit(1));
    EXPECT_EQ(first.start, 100);
    EXPECT_EQ(first.end, 600);
    EXPECT_EQ(first.rangeBefore, (MarkedRange{10, 20, 5, -5})) << "the range shown before the first change";
    EXPECT_EQ(first.LowestTrack(), 0);
    EXPECT_TRUE(first.SamplesChangedIn(1, 550, 700));
    // The merged stretch 100–600 excludes its end, so 600–700 does not overlap it, while 550–700
    // does.
    EXPECT_FALSE(first.SamplesChangedIn(1, 600, 700)) << "the stretch ends before 600";
    EXPECT_FALSE(first.SamplesChangedIn(2, 0, 1000)) << "track 2 kept its samples";
    EXPECT_EQ(notices[1].project, &b);
    EXPECT_EQ(notices[1].what, ProjectChangeFlags::Objects | ProjectChangeFlags::Title);
    EXPECT_EQ(notices[1].tracks, TrackBit(2));
}

TEST(ProjectChangesTest, EmptyMarksAndUnchangedRangesAreNotDelivered)
{
    Project project{};
    project.currentRange = {10, 20, 5, -5};
    Recorder recorder;
    // Each of these marks carries nothing: no flags, no project, a stretch of zero length (300 to
    // 300), no track bits, or a range equal to the current one.
    MarkProjectChanged(&project, ProjectChangeFlags::None);
    MarkProjectChanged(nullptr, ProjectChangeFlags::Length);
    MarkSamplesChanged(&project, TrackBit(0), 300, 300);
    MarkObjectsChanged(&project, 0);
    MarkRangeChanged(&project, project.currentRange);
    EXPECT_TRUE(recorder.deliveries.empty());
}

TEST(ProjectChangesTest, ListenersComeAndGoSafelyAndMarksTheyMakeFollowAsTheNextDelivery)
{
    Project project{};
    Project follower{};
    // Subscribed first, so it is called before dropper and dropped in each delivery.
    Recorder kept;
    ProjectChangeSubscription dropped;
    int droppedCalls = 0;
    // The first listener unsubscribes the second and marks another project
    // while it is being called.
    ProjectChangeSubscription dropper = SubscribeProjectChanges([&](std::span<const ProjectChange> changes) {
        // Runs during the first delivery, before dropped's turn, so dropped is never called. The
        // mark on follower is delivered after this delivery ends. Its own call for follower does
        // not mark again, because changes[0].project is then follower.
        dropped.Reset();
        if (changes[0].project == &project)
            MarkProjectChanged(&follower, ProjectChangeFlags::Title);
    });
    dropped = SubscribeProjectChanges([&](std::span<const ProjectChange>) { ++droppedCalls; });

    MarkProjectChanged(&project, ProjectChangeFlags::Cursors);
    EXPECT_EQ(droppedCalls, 0) << "unsubscribed before its turn";
    ASSERT_EQ(kept.deliveries.size(), 2u);
    EXPECT_EQ(kept.deliveries[0][0].project, &project);
    EXPECT_EQ(kept.deliveries[1][0].project, &follower);

    {
        // Subscribes and unsubscribes at once, so it must not be called by the mark below.
        const Recorder gone;
    }
    dropper.Reset();
    MarkProjectChanged(&project, ProjectChangeFlags::Cursors);
    EXPECT_EQ(kept.deliveries.size(), 3u) << "destroyed subscriptions are not called";
}

TEST(ProjectChangesTest, WithoutListenersMarksCostNoDelivery)
{
    Project project{};
    // The delivery counter shows whether any delivery happened. With no Recorder alive, neither
    // the scoped mark nor the direct one may raise it.
    const std::uint64_t before = ProjectChangeDeliveries();
    {
        const ProjectChangeScope scope;
        MarkProjectChanged(&project, ProjectChangeFlags::Length);
    }
    MarkProjectChanged(&project, ProjectChangeFlags::Length);
    EXPECT_EQ(ProjectChangeDeliveries(), before);
}

class ProjectChangesFreeTest : public EngineTest {};

TEST_F(ProjectChangesFreeTest, AProjectFreedBeforeDeliveryIsNotNamed)
{
    ProjectPtr kept = MakeProject({.length = 1000});
    // Made with CreateProject rather than as a ProjectPtr, so it can be freed by hand inside the
    // scope below.
    Project* freed = CreateProject(ToParams({.length = 1000}, TempPath()));
    ASSERT_TRUE(kept && freed);
    Recorder recorder;
    {
        const ProjectChangeScope scope;
        MarkProjectChanged(freed, ProjectChangeFlags::Length);
        MarkProjectChanged(kept.get(), ProjectChangeFlags::Title);
        // Freed after being marked but before the scope ends and delivers, so its notice must be
        // dropped and only kept is named.
        FreeProject(freed);
    }
    ASSERT_EQ(recorder.deliveries.size(), 1u);
    ASSERT_EQ(recorder.deliveries[0].size(), 1u);
    EXPECT_EQ(recorder.deliveries[0][0].project, kept.get());
}

} // namespace
} // namespace twrtest
