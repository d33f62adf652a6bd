/*
 * Checks how objects in a virtual project window are painted by reading pixels back from the view
 * image. The fixture opens a one-track source and a four-track virtual project of 10000 samples,
 * and Object adds an object whose background colour and volume each test chooses. Several tests
 * draw marks or outlines twice and expect the first picture back, which shows that those marks
 * invert pixels instead of painting over them.
 */
#include "MouseTestSupport.h"

#include "core/AppSettings.h"
#include "core/CommandIds.h"
#include "core/SampleInfo.h"
#include "view/ObjectMouse.h"

#include <cstdio>

using namespace twr;

using namespace twrtest;

using namespace CommandId;

namespace {

constexpr ColourRef kRed = 0x0000FF;
constexpr ColourRef kBlue = 0xFF0000;

class ObjectViewTest : public MouseTest {
protected:
    void SetUp() override
    {
        MouseTest::SetUp();
        source = OpenSource(1).Get();
        window = &OpenVirtual(4, 10000, {0, 0});
        project = window->Get();
        view = window->view.get();
        // Background only: no waveform or labels over the object colour.
        gSettings.objectDrawMode1 = 0x10;
    }

    const Section& Band(int t = 0) const { return GetTrack(project, t)->sections[0]; }

    // Adds an object reading from source sample 1000; the default volume 65535 puts the volume
    // line at the top of the band.
    PlayListEntry* Object(SampleIndex start, SampleIndex end, ColourRef background, std::int32_t volume = 65535,
                          int track = 0)
    {
        PlayListEntry* object = AddObject(project, track, start, end, source, 1000);
        object->backgroundColour = background;
        object->volume = volume;
        return object;
    }

    Project* source = nullptr;
    Window* window = nullptr;
    Project* project = nullptr;
    CTwr4View* view = nullptr;
};

TEST_F(ObjectViewTest, TheVolumeLineIsTheTopOfTheObject)
{
    struct Case {
        std::int32_t volume;
        bool fillsBand;
    };
    // 65535 maps to amplitude 32767, the band's top row; 32768 maps to amplitude 0, its middle
    // row.
    for (const Case& c : {Case{65535, true}, Case{32768, false}}) {
        SCOPED_TRACE(c.volume);
        PlayListEntry* object = Object(2000, 6000, kRed, c.volume);
        view->RedrawWindow();
        const Section& s = Band();
        const int x = SampleToX(s, 4000);
        const int volumeRow = AmplitudeToY(s, c.volume - 32768);
        EXPECT_EQ(volumeRow, c.fillsBand ? s.top : AmplitudeToY(s, 0));
        EXPECT_EQ(PixelOf(view, x, volumeRow), kColourWhite) << "the volume line";
        // Rows from volumeRow + 1 down to the band's bottom edge inclusive are counted, so every
        // one of them must be red.
        EXPECT_EQ(CountIn(view, x, volumeRow + 1, x + 1, s.top + s.height + 1, kRed), s.top + s.height - volumeRow)
            << "the object fills its band below the volume line";
        if (!c.fillsBand) {
            EXPECT_EQ(PixelOf(view, x, s.top + 2), kTestBackground);
        }
        // Freeing the object lets the next case start on an empty track.
        FreeObject(GetTrack(project, 0), object);
    }
}

TEST_F(ObjectViewTest, AnEarlierObjectIsDrawnOnlyUpToTheNextOnesStart)
{
    PlayListEntry* earlier = Object(1000, 5000, kRed);
    // The later blue object at half volume covers only the lower half of the band, so at 4000 the
    // band's top shows the background and not the earlier red.
    Object(3000, 7000, kBlue, 32768);
    view->RedrawWindow();
    const Section& s = Band();
    EXPECT_EQ(PixelOf(view, SampleToX(s, 2000), s.top + 5), kRed);
    EXPECT_EQ(PixelOf(view, SampleToX(s, 4000), s.top + 5), kTestBackground) << "the earlier object stops at 3000";
    EXPECT_EQ(PixelOf(view, SampleToX(s, 4000), s.top + s.height - 5), kBlue);

    // Selected, it shows its start handle but no end handle at the cut.
    const QImage unselected = view->Image().copy();
    earlier->flags |= kObjectSelected;
    view->RedrawWindow();
    const int bottom = s.top + s.height;
    const int xs = SampleToX(s, 1000);
    const int xe = SampleToX(s, 3000);
    // A changed pixel just inside the start shows the start handle; an unchanged pixel just before
    // 3000 shows that no end handle is drawn where the object is cut.
    EXPECT_NE(view->Image().pixel(xs + 2, bottom - 1), unselected.pixel(xs + 2, bottom - 1));
    EXPECT_EQ(view->Image().pixel(xe - 2, bottom - 1), unselected.pixel(xe - 2, bottom - 1));
}

TEST_F(ObjectViewTest, HandlesAndLockMarksAreInvertedOnAndOff)
{
    PlayListEntry* object = Object(2000, 6000, kRed);
    object->fadeIn = 500;
    object->fadeOut = 800;
    view->RedrawWindow();
    const QImage plain = view->Image().copy();

    // Each bit is set, refreshed, cleared and refreshed again; getting the exact plain image back
    // shows the marks were inverted and inverted back.
    for (const std::uint32_t bit : {kObjectSelected, kObjectLocked, kObjectSelected | kObjectLocked}) {
        SCOPED_TRACE(bit);
        object->flags |= bit;
        RefreshObjectMarks(project);
        EXPECT_NE(view->Image(), plain);
        EXPECT_TRUE(MatchesFullRedraw(view)) << "the marks are those a redraw draws";
        object->flags &= ~bit;
        RefreshObjectMarks(project);
        EXPECT_EQ(view->Image(), plain);
    }
}

TEST_F(ObjectViewTest, FadeOutlinesCutAtTheSectionEdgesVanishWhenDrawnTwice)
{
    // Both ramps cross an edge of the shown window.
    PlayListEntry* object = Object(1000, 9000, kRed, 50000);
    object->fadeIn = 3000;
    object->fadeOut = 3000;
    object->flags = kObjectSelected;
    // The window 2500 to 7500 cuts both ramps: the fade-in runs 1000 to 4000 and the fade-out 6000
    // to 9000.
    ShowWindow(project, 2500, 7500);
    view->RedrawWindow();
    const QImage drawn = view->Image().copy();
    DrawMoveOutline(project);
    EXPECT_NE(view->Image(), drawn);
    // The second outline inverts the same pixels again and restores the picture.
    DrawMoveOutline(project);
    EXPECT_EQ(view->Image(), drawn);
    EXPECT_THAT(Messages(), testing::IsEmpty());
}

TEST_F(ObjectViewTest, TheSourceWaveformIsDrawnInTheObjectColour)
{
    gSettings.objectDrawMode1 = 0x13; // sample, name, background
    PlayListEntry* object = Object(2000, 6000, kRed);
    object->colour = kBlue;
    view->RedrawWindow();
    const Section& s = Band();
    // More than 100 blue pixels inside the object show that the waveform is drawn in the object's
    // colour, not its background.
    EXPECT_GT(CountIn(view, SampleToX(s, 2000) + 1, s.top, SampleToX(s, 6000), s.top + s.height, kBlue), 100);
    EXPECT_EQ(CountIn(view, s, kBlue),
              CountIn(view, SampleToX(s, 2000), s.top, SampleToX(s, 6000) + 1, s.top + s.height + 1, kBlue))
        << "nothing outside the object";

    // Mode 2 shows nothing but the frame with the default definition 2 (name).
    gSettings.objectDrawMode2 = 0;
    // With objectDrawMode2 at 0, switching to mode 2 sets the project's mode to 1 and leaves no
    // blue; the switch command returns to mode 0 and brings the waveform back.
    ASSERT_TRUE(view->Execute(kDrawMode2));
    EXPECT_EQ(project->objectDrawMode, 1);
    EXPECT_EQ(CountIn(view, s, kBlue), 0);
    ASSERT_TRUE(view->Execute(kDrawModeSwitch));
    EXPECT_EQ(project->objectDrawMode, 0);
    EXPECT_GT(CountIn(view, s, kBlue), 100);
}

// An object whose source project is missing says so in dark red, whatever
// the label settings show.
TEST_F(ObjectViewTest, AnObjectWithoutItsSourceIsLabelledAsMissing)
{
    constexpr ColourRef kMissingText = 0x0000C0;
    PlayListEntry* object = Object(2000, 6000, kBlue);
    view->RedrawWindow();
    const Section& s = Band();
    ASSERT_GT(s.height, 25);
    const auto text = [&] {
        return CountIn(view, SampleToX(s, 2000), s.top, SampleToX(s, 6000), s.top + s.height, kMissingText);
    };
    EXPECT_EQ(text(), 0);
    // The use of the source track is dropped before its pointer is cleared, and missingSource gets
    // the name the label shows.
    DropUse(object->sourceTrack);
    object->sourceTrack = nullptr;
    object->sourceProject = nullptr;
    std::snprintf(object->missingSource, sizeof object->missingSource, "GONE.RAP");
    view->RedrawWindow();
    EXPECT_GT(text(), 20);
}

} // namespace
