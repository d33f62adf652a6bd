#include "MouseTestSupport.h"

#include "core/SystemLists.h"
#include "view/DropPreview.h"
#include "view/RangeMouse.h"

using namespace twr;

using namespace twrtest;

namespace {

// A project window closed while a mouse drag that began in it (or passes
// over it) is still running: the remaining events of the drag reach other
// windows and must neither touch the freed project nor take a new project
// that may have got its address for it. Under AddressSanitizer a use of the
// freed project fails the test.
class CloseDuringDragTest : public MouseTest {
protected:
    void SetUp() override
    {
        MouseTest::SetUp();
        source = &OpenSource(2);
        arrangement = &OpenVirtual(4, 10000, {900, 0});
        ShowWindow(arrangement->Get(), 0, Band(arrangement->Get()).width * 20);
        arrangement->view->RedrawWindow();
    }

    static const Section& Band(Project* project, int t = 0) { return GetTrack(project, t)->sections[0]; }
    static QPoint Middle(Project* project, SampleIndex sample, int t = 0)
    {
        return At(Band(project, t), sample, Band(project, t).height / 2);
    }
    static std::vector<PlayListEntry*> ObjectsOf(Project* project)
    {
        std::vector<PlayListEntry*> objects;
        for (SampleInfo* track : Nodes<SampleInfo>(project->tracks))
            for (PlayListEntry* object : Nodes<PlayListEntry>(track->objects))
                objects.push_back(object);
        return objects;
    }

    // Marks a range in the source and drags it over the second track of
    // the virtual project, where the outline shows; returns that point in
    // the source view's coordinates.
    QPoint StartDrop()
    {
        CTwr4View* sourceView = source->view.get();
        Press(sourceView, Qt::LeftButton, Middle(source->Get(), 20000));
        Move(sourceView, Qt::LeftButton, Middle(source->Get(), 40000));
        const QPoint over =
            sourceView->mapFromGlobal(arrangement->view->mapToGlobal(Middle(arrangement->Get(), 3000, 1)));
        Move(sourceView, Qt::LeftButton, over);
        EXPECT_EQ(CurrentDropPreview().target, arrangement->Get());
        return over;
    }

    Window* source = nullptr;
    Window* arrangement = nullptr;
};

TEST_F(CloseDuringDragTest, ARangeDragWhoseWindowClosedEndsWithoutMarkingElsewhere)
{
    Project* first = source->Get();
    CTwr4View* firstView = source->view.get();
    Press(firstView, Qt::LeftButton, Middle(first, 20000));
    Move(firstView, Qt::LeftButton, Middle(first, 40000));
    ASSERT_TRUE(CurrentRangeMarking().marking);
    Close(*source);

    // A new physical project, quite possibly at the freed one's address,
    // gets the rest of the drag.
    Window& next = OpenSource(2);
    Project* nextProject = next.Get();
    const MarkedRange before = nextProject->currentRange;
    Move(next.view.get(), Qt::LeftButton, Middle(nextProject, 60000));
    Release(next.view.get(), Qt::LeftButton, Middle(nextProject, 60000));
    EXPECT_EQ(nextProject->currentRange, before) << "the marking belonged to the closed project";
    EXPECT_FALSE(CurrentRangeMarking().marking);
    EXPECT_EQ(DragSource(), nullptr);
    EXPECT_TRUE(MatchesFullRedraw(next.view.get()));

    // The virtual project under the pointer gets no drop either.
    Move(arrangement->view.get(), Qt::LeftButton, Middle(arrangement->Get(), 3000));
    Release(arrangement->view.get(), Qt::LeftButton, Middle(arrangement->Get(), 3000));
    EXPECT_TRUE(ObjectsOf(arrangement->Get()).empty());
    EXPECT_EQ(CurrentDropPreview().target, nullptr);
    EXPECT_THAT(Messages(), testing::IsEmpty());
}

TEST_F(CloseDuringDragTest, AnObjectDragWhoseProjectClosedLeavesOtherObjectsWhereTheyAre)
{
    Project* first = arrangement->Get();
    AddObject(first, 0, 1000, 3000, source->Get());
    arrangement->view->RedrawWindow();
    CTwr4View* firstView = arrangement->view.get();
    Press(firstView, Qt::RightButton, Middle(first, 2000));
    Move(firstView, Qt::RightButton, Middle(first, 4000));
    Close(*arrangement);

    // Another virtual project with an object at the same place gets the
    // rest of the drag.
    Window& next = OpenVirtual(4, 10000, {900, 0});
    Project* nextProject = next.Get();
    ShowWindow(nextProject, 0, Band(nextProject).width * 20);
    PlayListEntry* object = AddObject(nextProject, 0, 1000, 3000, source->Get());
    object->flags = kObjectSelected;
    next.view->RedrawWindow();
    Move(next.view.get(), Qt::RightButton, Middle(nextProject, 6000, 1));
    Release(next.view.get(), Qt::RightButton, Middle(nextProject, 6000, 1));
    ASSERT_EQ(ObjectsOf(nextProject), std::vector<PlayListEntry*>{object});
    EXPECT_EQ(object->start, 1000);
    EXPECT_EQ(object->end, 3000);
    EXPECT_EQ(GetTrack(nextProject, 0)->objectCount, 1);
    EXPECT_TRUE(MatchesFullRedraw(next.view.get()));
    EXPECT_THAT(Messages(), testing::IsEmpty());
}

TEST_F(CloseDuringDragTest, ADropWhoseTargetClosedDropsNothing)
{
    CTwr4View* sourceView = source->view.get();
    const QPoint over = StartDrop();
    Close(*arrangement);
    // A new virtual project, quite possibly at the freed one's address.
    Window& next = OpenVirtual(4, 10000, {900, 0});
    Release(sourceView, Qt::LeftButton, over);
    EXPECT_TRUE(ObjectsOf(next.Get()).empty());
    EXPECT_EQ(CurrentDropPreview().target, nullptr);
    EXPECT_EQ(DragSource(), nullptr);
    EXPECT_THAT(Messages(), testing::IsEmpty());
}

TEST_F(CloseDuringDragTest, ADropWhoseSourceClosedDropsNothingAndRemovesTheOutline)
{
    StartDrop();
    Close(*source);
    CTwr4View* target = arrangement->view.get();
    const QPoint at = Middle(arrangement->Get(), 4000, 1);
    Move(target, Qt::LeftButton, at);
    Release(target, Qt::LeftButton, at);
    EXPECT_TRUE(ObjectsOf(arrangement->Get()).empty());
    EXPECT_EQ(CurrentDropPreview().target, nullptr);
    EXPECT_EQ(DragSource(), nullptr);
    EXPECT_TRUE(MatchesFullRedraw(target)) << "the outline is gone";
    EXPECT_THAT(Messages(), testing::IsEmpty());
}

} // namespace
