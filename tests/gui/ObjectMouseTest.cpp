/*
 * Drives the object mouse handling of a virtual project window with simulated right-button
 * presses, moves, releases and double clicks. Each test then checks the resulting object windows,
 * selection flags, source ranges and project length. The fixture opens a two-track source project
 * and a four-track virtual project of 10000 samples, shown at 20 samples per pixel, so points from
 * Body and At convert back to exact samples. Most tests end by comparing the view with a full
 * redraw, which checks that the drawing done during the gesture left the same picture.
 */
#include "MouseTestSupport.h"

#include "core/AppSettings.h"
#include "core/SystemLists.h"
#include "view/DropPreview.h"
#include "view/ObjectMouse.h"

using namespace twr;

using namespace twrtest;

namespace {

// The virtual project shows 20 samples per pixel from 0: positions that are
// multiples of 20 map to columns and back exactly.
constexpr int kSamplesPerPixel = 20;

// Fixture for these tests; Band and Body read the virtual project, which is set only in SetUp.
class ObjectMouseTest : public MouseTest {
protected:
    void SetUp() override
    {
        MouseTest::SetUp();
        sourceWindow = &OpenSource(2);
        source = sourceWindow->Get();
        window = &OpenVirtual(4, 10000, {900, 0});
        project = window->Get();
        view = window->view.get();
        const Section& s = Band();
        // The shown window is the section's width in pixels times kSamplesPerPixel samples long,
        // which makes each pixel column 20 samples wide.
        ShowWindow(project, 0, s.width * kSamplesPerPixel);
        view->RedrawWindow();
    }

    const Section& Band(int t = 0) const { return GetTrack(project, t)->sections[0]; }
    // A point inside the object's body at sample, clear of every handle.
    QPoint Body(SampleIndex sample, int t = 0) const { return At(Band(t), sample, Band(t).height / 2); }

    // Start and end of one object, compared by the defaulted == so that EXPECT_EQ can match whole
    // vectors of them.
    struct Span {
        SampleIndex start, end;
        friend bool operator==(const Span&, const Span&) = default;
    };
    // Lists a track's objects in their list order; the Ctrl-drag test relies on this when it
    // expects the original before the copy.
    static std::vector<Span> WindowsOf(SampleInfo* track)
    {
        std::vector<Span> windows;
        for (PlayListEntry* object : Nodes<PlayListEntry>(track->objects))
            windows.push_back({object->start, object->end});
        return windows;
    }

    Window* sourceWindow = nullptr;
    Project* source = nullptr;
    Window* window = nullptr;
    Project* project = nullptr;
    CTwr4View* view = nullptr;
};

TEST_F(ObjectMouseTest, ARightClickSelectsTheObjectAndItsGroupAndEmptySpaceDeselects)
{
    PlayListEntry* a = AddObject(project, 0, 1000, 3000, source, 4000);
    PlayListEntry* b = AddObject(project, 1, 1000, 3000, source);
    PlayListEntry* c = AddObject(project, 2, 5000, 7000, source);
    // a and b share group 7 on different tracks, so clicking a must select b too; c starts
    // selected to show that a plain click clears it.
    a->group = b->group = 7;
    c->flags = kObjectSelected;
    view->RedrawWindow();

    Press(view, Qt::RightButton, Body(2000));
    Release(view, Qt::RightButton, Body(2000));
    EXPECT_TRUE(a->flags & kObjectSelected);
    EXPECT_TRUE(b->flags & kObjectSelected) << "its group comes with it";
    EXPECT_FALSE(c->flags & kObjectSelected) << "without Shift the others are deselected";
    // a reads source samples from 4000, so its 2000-sample window shows as 4000 to 6000 in the
    // source.
    EXPECT_EQ(source->currentRange.start, 4000) << "the source shows the object's window";
    EXPECT_EQ(source->currentRange.end, 6000);
    EXPECT_TRUE(MatchesFullRedraw(sourceWindow->view.get()));
    EXPECT_EQ(gSystemLists->activeProject, source);
    EXPECT_TRUE(MatchesFullRedraw(view));

    Press(view, Qt::RightButton, Body(6000, 2), Qt::ShiftModifier);
    Release(view, Qt::RightButton, Body(6000, 2), Qt::ShiftModifier);
    EXPECT_TRUE(a->flags & c->flags & kObjectSelected) << "Shift adds to the selection";

    // Track 3 holds no object, so this point is empty space.
    Press(view, Qt::RightButton, Body(9000, 3), Qt::ShiftModifier);
    Release(view, Qt::RightButton, Body(9000, 3), Qt::ShiftModifier);
    EXPECT_FALSE((a->flags | b->flags | c->flags) & kObjectSelected) << "empty space deselects, Shift or not";
    EXPECT_TRUE(MatchesFullRedraw(view));
    EXPECT_THAT(Messages(), testing::IsEmpty());
}

TEST_F(ObjectMouseTest, MovingTheSelectionStopsItsLeftmostObjectAtZero)
{
    AddObject(project, 0, 100, 2100, source);
    PlayListEntry* other = AddObject(project, 1, 3000, 5000, source);
    // other starts selected, so the Shift click on the first object builds a two-object selection
    // that moves as one.
    other->flags = kObjectSelected;
    view->RedrawWindow();
    // -500 samples for a selection whose leftmost object starts at 100.
    Press(view, Qt::RightButton, Body(1100), Qt::ShiftModifier);
    Move(view, Qt::RightButton, Body(600), Qt::ShiftModifier);
    Release(view, Qt::RightButton, Body(600), Qt::ShiftModifier);
    // The requested -500 is cut to -100, the leftmost start, and both objects move by that amount:
    // 3000 - 100 gives 2900.
    EXPECT_EQ(WindowsOf(GetTrack(project, 0)), (std::vector<Span>{{0, 2000}}));
    EXPECT_EQ(WindowsOf(GetTrack(project, 1)), (std::vector<Span>{{2900, 4900}}));
    EXPECT_EQ(project->length, 10000);
    EXPECT_TRUE(MatchesFullRedraw(view));
}

TEST_F(ObjectMouseTest, MovingAcrossTracksKeepsTheSelectionInsideTheProject)
{
    AddObject(project, 1, 1000, 2000, source)->flags = kObjectSelected;
    AddObject(project, 2, 1000, 2000, source)->flags = kObjectSelected;
    view->RedrawWindow();
    Press(view, Qt::RightButton, Body(1500, 1), Qt::ShiftModifier);
    Move(view, Qt::RightButton, Body(1500, 3), Qt::ShiftModifier);
    Release(view, Qt::RightButton, Body(1500, 3), Qt::ShiftModifier);
    // The selection moves by one track only: the object from track 1 lands on track 2 and the one
    // from track 2 on track 3.
    EXPECT_TRUE(GetTrack(project, 1)->objects.IsEmpty());
    EXPECT_EQ(WindowsOf(GetTrack(project, 2)).size(), 1u);
    EXPECT_EQ(WindowsOf(GetTrack(project, 3)).size(), 1u) << "two tracks down would leave the project";
    EXPECT_TRUE(MatchesFullRedraw(view));
}

TEST_F(ObjectMouseTest, WithTheObjectRasterAMovedObjectSnapsToANearBorder)
{
    PlayListEntry* moved = AddObject(project, 0, 1000, 2000, source);
    AddObject(project, 1, 5000, 6000, source);
    // These two settings switch on the object raster named in the test, which snaps to the borders
    // of other objects.
    project->rasterOn = 1;
    project->rasterKind = 1;
    view->RedrawWindow();
    struct Case {
        SampleIndex to;    // where the pointer goes from 1500
        SampleIndex start; // where the object lands
    };
    // 50 samples (2.5 pixels) from the border at 5000 snaps; 400 (20 pixels) does not.
    for (const Case& c : {Case{5450, 5000}, Case{4100, 3600}}) {
        // Each case restarts the object at 1000 to 2000, because Drag moves it in place.
        moved->start = 1000;
        moved->end = 2000;
        view->RedrawWindow();
        // The pointer's offset is added to the start: 5450 - 1500 gives start 4950, 50 from 5000,
        // so it snaps; 4100 - 1500 gives start 3600, and its end 4600 is 400 from 5000, so it does
        // not snap.
        Drag(view, Qt::RightButton, Body(1500), Body(c.to));
        EXPECT_EQ(moved->start, c.start) << c.to;
        // Snapping moves the object without trimming it.
        EXPECT_EQ(moved->end - moved->start, 1000);
    }
}

TEST_F(ObjectMouseTest, ObjectsDraggedIntoAnotherVirtualProjectMoveThere)
{
    // The second project's window opens at {1800, 0}, so the pointer can travel from the first
    // view into it.
    Window& other = OpenVirtual(2, 10000, {1800, 0});
    Project* second = other.Get();
    second->sampleRate = 8000;
    ShowWindow(second, 0, GetTrack(second, 0)->sections[0].width * kSamplesPerPixel);
    PlayListEntry* resident = AddObject(second, 0, 6000, 7000, source);
    resident->flags = kObjectSelected;
    other.view->RedrawWindow();
    AddObject(project, 1, 1000, 2000, source);
    view->RedrawWindow();

    Press(view, Qt::RightButton, Body(1500, 1));
    const QPoint there = At(GetTrack(second, 1)->sections[0], 2500, 60);
    // The target point is mapped through global coordinates into the first view, because all
    // events go to the view where the press began.
    Move(view, Qt::RightButton, view->mapFromGlobal(other.view->mapToGlobal(there)));
    Release(view, Qt::RightButton, view->mapFromGlobal(other.view->mapToGlobal(there)));

    EXPECT_TRUE(GetTrack(project, 1)->objects.IsEmpty());
    // Grabbed 500 samples into the object and dropped at 2500, the object keeps that offset and
    // starts at 2000.
    EXPECT_EQ(WindowsOf(GetTrack(second, 1)), (std::vector<Span>{{2000, 3000}}));
    EXPECT_EQ(WindowsOf(GetTrack(second, 0)), (std::vector<Span>{{6000, 7000}})) << "not selected, not moved";
    EXPECT_FALSE(resident->flags & kObjectSelected) << "entering the project deselects its objects";
    EXPECT_EQ(second->sampleRate, project->sampleRate);
    EXPECT_TRUE(MatchesFullRedraw(view));
    EXPECT_TRUE(MatchesFullRedraw(other.view.get()));
}

TEST_F(ObjectMouseTest, CtrlDraggingMovesACopyAndLeavesTheObject)
{
    PlayListEntry* original = AddObject(project, 0, 1000, 3000, source);
    view->RedrawWindow();
    Press(view, Qt::RightButton, Body(2000), Qt::ControlModifier);
    Move(view, Qt::RightButton, Body(3000), Qt::ControlModifier);
    Release(view, Qt::RightButton, Body(3000), Qt::ControlModifier);
    // The copy is shifted by the 1000-sample drag and follows the original in the list, while the
    // original stays at 1000 to 3000.
    EXPECT_EQ(WindowsOf(GetTrack(project, 0)), (std::vector<Span>{{1000, 3000}, {2000, 4000}}));
    EXPECT_FALSE(original->flags & kObjectSelected);
    EXPECT_TRUE(MatchesFullRedraw(view));
}

TEST_F(ObjectMouseTest, HandlesTrimFadeAndSetTheVolume)
{
    // The object spans 1000 to 5000 and reads source samples from 2000.
    PlayListEntry* object = AddObject(project, 0, 1000, 5000, source, 2000);
    view->RedrawWindow();
    const Section& s = Band();
    const int bottom = s.top + s.height;

    // The fade-in handle cannot go left of the start.
    Drag(view, Qt::RightButton, QPoint(SampleToX(s, 1000) + 3, s.top + 3), QPoint(SampleToX(s, 500), s.top + 3));
    EXPECT_EQ(object->fadeIn, 0);
    EXPECT_EQ(object->start, 1000);
    Drag(view, Qt::RightButton, QPoint(SampleToX(s, 1000) + 3, s.top + 3), QPoint(SampleToX(s, 2000) + 3, s.top + 3));
    EXPECT_EQ(object->fadeIn, 1000);

    // The start handle trims the source window along.
    Drag(view, Qt::RightButton, QPoint(SampleToX(s, 1000) + 2, bottom - 2), QPoint(SampleToX(s, 800) + 2, bottom - 2));
    EXPECT_EQ(object->start, 800);
    EXPECT_EQ(object->sourceStart, 1800);
    EXPECT_EQ(source->currentRange.start, 1800) << "the source shows the trimmed window";

    // The volume handle sits in the middle of the volume line between the fades.
    const SampleIndex a = object->start + object->fadeIn;
    const SampleIndex b = object->end - object->fadeOut;
    const int xm = SampleToX(s, a + (b - a) / 2);
    Drag(view, Qt::RightButton, QPoint(xm + 2, s.top + 2), QPoint(xm + 2, AmplitudeToY(s, 0)));
    // volume is stored as amplitude plus 32768, so dragging to the zero-amplitude row gives that
    // row's amplitude plus 32768.
    EXPECT_EQ(object->volume, YToAmplitude(s, AmplitudeToY(s, 0)) + 32768);
    EXPECT_TRUE(MatchesFullRedraw(view));
}

TEST_F(ObjectMouseTest, ObjectsMovedPastTheEndGrowTheProject)
{
    AddObject(project, 0, 8000, 9000, source);
    view->RedrawWindow();
    Drag(view, Qt::RightButton, Body(8500), Body(10500));
    EXPECT_EQ(WindowsOf(GetTrack(project, 0)), (std::vector<Span>{{10000, 11000}}));
    // The project grows to a quarter beyond the new last end: 11000 * 5 / 4 is 13750.
    EXPECT_EQ(project->length, 11000 * 5 / 4);
    EXPECT_TRUE(MatchesFullRedraw(view));
}

TEST_F(ObjectMouseTest, DroppingATwoTrackRangeIntoTheLastTrackMakesOneObject)
{
    CTwr4View* sourceView = sourceWindow->view.get();
    const Section& sourceBand = GetTrack(source, 0)->sections[0];
    // A left-button press and move in the source selects samples 20000 to 40000.
    Press(sourceView, Qt::LeftButton, At(sourceBand, 20000, 50));
    Move(sourceView, Qt::LeftButton, At(sourceBand, 40000, 50));
    // Over the last track of the virtual project, which lies beside the
    // source's window.
    const QPoint target = Body(3000, 3);
    const QPoint there = sourceView->mapFromGlobal(view->mapToGlobal(target));
    Move(sourceView, Qt::LeftButton, there);
    // While the pointer is over the target, the preview shows where the drop will go: track 3,
    // from 3000 for the range's 20000 samples.
    const DropPreviewState preview = CurrentDropPreview();
    EXPECT_EQ(preview.target, project);
    EXPECT_EQ(preview.track, 3);
    EXPECT_EQ(preview.start, 3000);
    EXPECT_EQ(preview.end, 23000);
    Release(sourceView, Qt::LeftButton, there);

    // Track 3 has no track below it, so the range becomes a single object there, and the earlier
    // tracks stay empty.
    for (int t = 0; t < 3; ++t)
        EXPECT_TRUE(GetTrack(project, t)->objects.IsEmpty()) << t;
    ASSERT_EQ(GetTrack(project, 3)->objectCount, 1);
    const auto* object = static_cast<PlayListEntry*>(FirstNode(&GetTrack(project, 3)->objects));
    EXPECT_EQ(object->start, 3000);
    EXPECT_EQ(object->sourceStart, 20000);
    EXPECT_EQ(object->sourceEnd, 40000);
    EXPECT_EQ(object->sourceProject, source);
    EXPECT_EQ(project->length, 23000 * 5 / 4) << "the project grows to take the object";
    // After the release, both the preview and the drag source are cleared.
    EXPECT_EQ(CurrentDropPreview().target, nullptr);
    EXPECT_EQ(DragSource(), nullptr);
    EXPECT_TRUE(MatchesFullRedraw(view));
    EXPECT_THAT(Messages(), testing::IsEmpty());
}

TEST_F(ObjectMouseTest, ARightDoubleClickShowsTheObjectsSource)
{
    AddObject(project, 0, 1000, 3000, source, 7000);
    view->RedrawWindow();
    // The double click shows the object's source window: source start 7000 plus the object's 2000
    // samples gives 7000 to 9000.
    DoubleClick(view, Qt::RightButton, Body(2000));
    EXPECT_EQ(source->currentRange.start, 7000);
    EXPECT_EQ(source->currentRange.end, 9000);
    EXPECT_TRUE(MatchesFullRedraw(sourceWindow->view.get()));
}

} // namespace
