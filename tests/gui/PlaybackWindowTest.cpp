/*
 * Tests playback started from project windows and the window scrolling that follows it, using the
 * sound fixture's projects, playback state and virtual output device. AutoscrollWindow is checked
 * directly on a bare Section. The other tests route commands or send keys and mouse clicks through
 * the main frame, then wait for playback to start or end. They check the run state, the count of
 * play cursors and any messages, and some check that the view's picture or the track data is
 * unchanged afterwards.
 */
#include "SoundTestSupport.h"

#include "core/AppSettings.h"
#include "core/CommandIds.h"
#include "view/PlayCursor.h"

#include <QKeyEvent>
#include <QStatusBar>

using namespace twr;

namespace twrtest {
namespace {

using namespace CommandId;

constexpr std::int32_t kTenSeconds = 441000;

class PlaybackWindowTest : public SoundTest {
protected:
    // A key press as the window system sends it for a held key.
    static void SendRepeat(QWidget* widget, Qt::Key key)
    {
        // The final true marks the event as an auto-repeat, and Space carries a space as its text.
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, key == Qt::Key_Space ? " " : "", true);
        QApplication::sendEvent(widget, &press);
    }
};

TEST(AutoscrollWindowTest, TheWindowFollowsThePlayPositionAsTheSpeedSays)
{
    const MarkedRange none{-1, -1, 0, 0};
    const MarkedRange cursorInside{1500, 1500, 0, 0};
    struct Case {
        const char* what;
        SampleIndex position;
        MarkedRange range;
        AutoscrollSpeed speed;
        std::int32_t first, last; // the window afterwards
    };
    // The window [1000, 2000] of a project of 10000 samples.
    const Case cases[] = {
        {"before the window", 200, none, AutoscrollSpeed::Quick, 200, 1200},
        {"after the window", 2500, none, AutoscrollSpeed::Quick, 2500, 3500},
        {"after the window near the end", 9600, none, AutoscrollSpeed::Quick, 9000, 10000},
        {"quick stays inside", 1900, none, AutoscrollSpeed::Quick, 1000, 2000},
        {"slow, first three quarters", 1700, none, AutoscrollSpeed::Slow, 1000, 2000},
        {"slow, last quarter", 1800, none, AutoscrollSpeed::Slow, 1500, 2500},
        {"slow, both range borders shown", 1800, cursorInside, AutoscrollSpeed::Slow, 1000, 2000},
    };
    // Quick jumps make the position the window's first sample, pulled back so that the last sample
    // never passes 10000: 9600 gives 9000 to 10000. Slow scrolls only in the last quarter, 1750 to
    // 2000, and then by half a window, so 1800 gives 1500 to 2500, unless both borders of the
    // marked range are in view.
    for (const Case& c : cases) {
        Section s;
        s.first = 1000;
        s.last = 2000;
        const bool moved = AutoscrollWindow(s, c.position, 10000, c.range, c.speed);
        EXPECT_EQ(s.first, c.first) << c.what;
        EXPECT_EQ(s.last, c.last) << c.what;
        // The returned flag is true only when the window moved.
        EXPECT_EQ(moved, c.first != 1000) << c.what;
    }
    // The half step never passes the end of the project.
    Section nearEnd;
    nearEnd.first = 8800;
    nearEnd.last = 9800;
    EXPECT_TRUE(AutoscrollWindow(nearEnd, 9700, 10000, none, AutoscrollSpeed::Slow));
    // 9700 lies in the last quarter, and the half step to 9300 to 10300 is cut back to 9000 to
    // 10000.
    EXPECT_EQ(nearEnd.first, 9000);
    EXPECT_EQ(nearEnd.last, 10000);
}

TEST_F(PlaybackWindowTest, PlayOnceMovesACursorThroughEverySectionAndLeavesThePictureAsItWas)
{
    Project* project = NewSoundProject("PLAY.RAP", kTenSeconds, 2);
    ASSERT_NE(project, nullptr);
    ASSERT_TRUE(m_frame->RouteCommand(kTwoSections));
    CTwr4View* view = ProjectView(project);
    view->RedrawWindow();
    const QImage before = view->Image().copy();

    ASSERT_TRUE(m_frame->RouteCommand(kPlayOnce));
    ASSERT_TRUE(Playback().Playing());
    EXPECT_EQ(Playback().State(), RunState::Playing);
    // Two tracks in two sections: four cursors.
    ASSERT_TRUE(WaitFor([&] { return PlayMarks(project) == 4; }));
    // Reading the position after the cursors appear lets the next wait see it advance.
    const SampleIndex early = Playback().DisplayedPosition();
    EXPECT_NE(view->Image(), before);
    ASSERT_TRUE(WaitFor([&] { return Playback().DisplayedPosition() > early || !Playback().Playing(); }));

    ASSERT_TRUE(WaitFor([&] { return !Playback().Playing(); }));
    EXPECT_EQ(Playback().State(), RunState::Idle);
    EXPECT_EQ(PlayMarks(project), 0);
    // Once playback ends, every cursor is erased and the picture matches the one taken before
    // playing.
    EXPECT_EQ(view->Image(), before);
    EXPECT_THAT(Messages(), testing::IsEmpty());
}

TEST_F(PlaybackWindowTest, AutoscrollKeepsTheCursorInTheWindow)
{
    gSettings.optionFlags = kOptionAutoscroll | kOptionQuickAutoscroll;
    Project* project = NewSoundProject("SCROLL.RAP", kTenSeconds);
    ASSERT_NE(project, nullptr);
    Section& shown = GetTrack(project, 0)->sections[0];
    // The window starts 20000 samples wide at 0, so by the time the position passes 60000 the test
    // expects it to have scrolled.
    shown.first = 0;
    shown.last = 20000;
    ProjectView(project)->RedrawWindow();

    ASSERT_TRUE(m_frame->RouteCommand(kPlayOnce));
    ASSERT_TRUE(WaitFor([&] { return Playback().DisplayedPosition() > 60000 || !Playback().Playing(); }));
    // Each step keeps the window's width and shows the position.
    const SampleIndex position = Playback().DisplayedPosition();
    EXPECT_GT(shown.first, 0);
    EXPECT_EQ(shown.last - shown.first, 20000);
    // The window is required to contain the position only while playback is still running.
    if (Playback().Playing()) {
        EXPECT_LE(shown.first, position);
        EXPECT_GE(shown.last, position);
    }
    ASSERT_TRUE(WaitFor([&] { return !Playback().Playing(); }));
    EXPECT_EQ(PlayMarks(project), 0);
}

TEST_F(PlaybackWindowTest, EscapeStopsFromAnyWindowOfTheProgram)
{
    Project* project = NewSoundProject("ESC.RAP", kTenSeconds);
    ASSERT_NE(project, nullptr);
    ASSERT_TRUE(m_frame->RouteCommand(kPlayLoop));
    ASSERT_TRUE(PlayOnFor(3));
    // Escape goes to the status bar, outside the project window.
    QTest::keyClick(m_frame->statusBar(), Qt::Key_Escape);
    ASSERT_TRUE(WaitFor([&] { return !Playback().Playing(); }));
    EXPECT_EQ(Playback().State(), RunState::Idle);
    EXPECT_EQ(PlayMarks(project), 0);
}

TEST_F(PlaybackWindowTest, AHeldSpaceActsOnlyOnceAndSpaceElsewhereHaltsPlayback)
{
    Project* project = NewSoundProject("SPACE.RAP", kTenSeconds);
    ASSERT_NE(project, nullptr);
    project->playModeFlags = 0; // Space plays a loop
    CTwr4View* view = ProjectView(project);

    // Space in the window starts; its repeats while held change nothing.
    QTest::keyPress(view, Qt::Key_Space);
    ASSERT_TRUE(Playback().Playing());
    for (int i = 0; i < 5; ++i) {
        // After each repeat the test checks that playback carries on.
        SendRepeat(view, Qt::Key_Space);
        ASSERT_TRUE(PlayOnFor(2));
    }
    EXPECT_TRUE(Playback().Playing());
    QTest::keyRelease(view, Qt::Key_Space);
    // Released and pressed again: it stops, and the state is idle.
    QTest::keyClick(view, Qt::Key_Space);
    ASSERT_TRUE(WaitFor([&] { return !Playback().Playing(); }));
    EXPECT_EQ(Playback().State(), RunState::Idle);

    // Space outside the project window halts the playback the engine polls.
    ASSERT_TRUE(m_frame->RouteCommand(kPlayLoop));
    ASSERT_TRUE(PlayOnFor(2));
    QTest::keyClick(m_frame->statusBar(), Qt::Key_Space);
    ASSERT_TRUE(WaitFor([&] { return !Playback().Playing(); }));
    EXPECT_EQ(Playback().State(), RunState::Halted);
    // From halted, Space in the window only leaves the halted state.
    QTest::keyClick(view, Qt::Key_Space);
    EXPECT_FALSE(Playback().Playing());
    EXPECT_EQ(Playback().State(), RunState::Idle);
    // The middle button starts again; Stop ends it and the state is idle.
    QTest::mouseClick(view, Qt::MiddleButton);
    ASSERT_TRUE(Playback().Playing());
    ASSERT_TRUE(m_frame->RouteCommand(kStop));
    ASSERT_TRUE(WaitFor([&] { return !Playback().Playing(); }));
    EXPECT_EQ(Playback().State(), RunState::Idle);
    EXPECT_EQ(PlayMarks(project), 0);
}

TEST_F(PlaybackWindowTest, DeviceFaultsGiveAMessageAndStopCleanly)
{
    Project* project = NewSoundProject("FAULT.RAP", kTenSeconds);
    ASSERT_NE(project, nullptr);
    const Samples samples = ReadTrack(GetTrack(project, 0));

    // With device 33 selected, the play command is still handled but no playback starts, and one
    // message says why.
    gSettings.playDevice = 33;
    EXPECT_TRUE(m_frame->RouteCommand(kPlayOnce));
    EXPECT_FALSE(Playback().Playing());
    ASSERT_EQ(Messages().size(), 1u);
    EXPECT_THAT(Messages()[0], testing::StartsWith("waveform-device cannot play this format!\nbecause:\n"));
    EXPECT_EQ(Playback().State(), RunState::Idle);

    // The card goes away while playing.
    gSettings.playDevice = DeviceIndex(WaveDirection::Output, kVirtualOutputName);
    // The virtual output device is made to fail during the loop; the track data read beforehand
    // shows afterwards that the samples are unchanged.
    SetVirtualDeviceLoss(4);
    ASSERT_TRUE(m_frame->RouteCommand(kPlayLoop));
    ASSERT_TRUE(WaitFor([&] { return !Playback().Playing(); }));
    ASSERT_EQ(Messages().size(), 2u);
    EXPECT_EQ(Messages()[1], "Playback stopped: the waveform-device is no longer available.");
    EXPECT_EQ(Playback().State(), RunState::Idle);
    EXPECT_EQ(PlayMarks(project), 0);
    EXPECT_EQ(ReadTrack(GetTrack(project, 0)), samples);

    // A device that works again plays again.
    SetVirtualDeviceLoss(-1);
    ASSERT_TRUE(m_frame->RouteCommand(kPlayLoop));
    EXPECT_TRUE(Playback().Playing());
    ASSERT_TRUE(m_frame->RouteCommand(kStop));
    ASSERT_TRUE(WaitFor([&] { return !Playback().Playing(); }));
}

TEST_F(PlaybackWindowTest, ClosingThePlayedWindowStopsThePlayback)
{
    Project* other = NewSoundProject("OTHER.RAP", 1000);
    Project* project = NewSoundProject("CLOSE.RAP", kTenSeconds);
    ASSERT_TRUE(other && project);
    ASSERT_TRUE(m_frame->RouteCommand(kPlayLoop));
    ASSERT_TRUE(PlayOnFor(2));
    // A QPointer turns null once its object is deleted, which shows that close followed by Flush
    // destroyed the frame.
    const QPointer<CChildFrame> frame = ProjectFrame(project);
    frame->close();
    Flush();
    EXPECT_TRUE(frame.isNull());
    EXPECT_FALSE(Playback().Playing());
    EXPECT_EQ(Playback().State(), RunState::Idle);
    EXPECT_EQ(Sound().ProjectForPlayback(), nullptr);
    QTest::qWait(20);

    // The next window focused is the one played.
    TakeFocusForPlayback(other);
    ASSERT_TRUE(m_frame->RouteCommand(kPlayOnce));
    // Playback goes to the focused project, not to the one closed before.
    EXPECT_EQ(Playback().PlayedProject(), other);
    ASSERT_TRUE(WaitFor([&] { return !Playback().Playing(); }));
    EXPECT_THAT(Messages(), testing::IsEmpty());
}

} // namespace
} // namespace twrtest
