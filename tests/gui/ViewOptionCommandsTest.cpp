/*
 * Drives the view option commands through the main frame and checks their effect on open project
 * windows. Covered are the grid toggle and its line styles, the colour and font choosers, graphic
 * refresh, and what focusing a project window does to the active project, the playback project and
 * an armed link mode. Commands go through RouteCommand or a key press, and modal dialogs are
 * answered inside WithModal. Flush runs the pending window work before anything is checked.
 * ChangesDrawn counts redraws, so each test compares counts taken before and after a command.
 */
#include "FrameTestSupport.h"

#include "commands/ViewOptionCommands.h"
#include "core/CommandIds.h"
#include "core/ConfigPaths.h"
#include "core/FontSettings.h"
#include "core/IniFile.h"
#include "core/SampleInfo.h"
#include "core/SystemLists.h"
#include "core/Text.h"
#include "edit/LinkMode.h"
#include "view/CTwr4View.h"
#include "view/DeviceContext.h"
#include "view/PlaybackFocus.h"
#include "view/ProjectWindowHost.h"
#include "view/ProjectWindows.h"
#include "view/ViewSettings.h"

#include <QColorDialog>
#include <QFontDialog>
#include <QFontInfo>

#include <cstring>
#include <vector>

using namespace twr;
using namespace twrtest;

namespace {

using namespace CommandId;

constexpr ColourRef kGridGreen = 0x00FF00;

// The grid colour is set to pure green so LongestGridRuns can find grid pixels by colour alone.
class ViewOptionCommandsTest : public FrameTest {
protected:
    void SetUp() override
    {
        FrameTest::SetUp();
        // gFont is global and the font test changes it, so it is saved here and restored in
        // TearDown.
        m_savedFont = gFont;
        gSettings.gridColour = static_cast<std::int32_t>(kGridGreen);
        gSettings.gridStyle = 0;
    }

    void TearDown() override
    {
        gFont = m_savedFont;
        FrameTest::TearDown();
    }

    Project* NewProject(const char* name, ProjectKind kind, std::int32_t length = 2000)
    {
        ProjectParams params;
        params.length = length;
        params.trackCount = 1;
        params.kind = kind;
        CopyToField(params.name, name);
        CopyToField(params.directory, m_home.String());
        Project* project = NewProjectDocument(params);
        // Flush lets the new window be created, laid out and drawn before the caller inspects it.
        Flush();
        return project;
    }

    static int Drawn(Project* project)
    {
        CTwr4View* view = ProjectView(project);
        // -1 marks a project without a view, so it cannot be mistaken for a count of zero.
        return view ? view->ChangesDrawn() : -1;
    }

    // Longest run of grid-coloured pixels in one column and in one row of
    // the first track's band in the first section.
    struct GridRuns {
        int column = 0;
        int row = 0;
    };
    static GridRuns LongestGridRuns(Project* project)
    {
        CTwr4View* view = ProjectView(project);
        const Section& s = GetTrack(project, 0)->sections[0];
        GridRuns runs;
        // The bounds are inclusive, so the band's right and bottom border pixels are counted too.
        for (int x = s.left; x <= s.left + s.width; ++x) {
            int count = 0;
            for (int y = s.top; y <= s.top + s.height; ++y)
                count += view->Dc().GetPixel(x, y) == kGridGreen ? 1 : 0;
            runs.column = std::max(runs.column, count);
        }
        for (int y = s.top; y <= s.top + s.height; ++y) {
            int count = 0;
            for (int x = s.left; x <= s.left + s.width; ++x)
                count += view->Dc().GetPixel(x, y) == kGridGreen ? 1 : 0;
            runs.row = std::max(runs.row, count);
        }
        return runs;
    }

    // Runs a colour command with the chooser set to `colour`, or cancelled.
    bool ChooseColour(int command, std::optional<ColourRef> colour, ColourRef* preselected = nullptr)
    {
        // The first callback answers the dialog once it is open; the second opens it by routing
        // the command.
        return WithModal(
            [&](QWidget* modal) {
                auto* dialog = qobject_cast<QColorDialog*>(modal);
                ASSERT_NE(dialog, nullptr);
                // Read before setCurrentColor, so it holds the colour the dialog opened with.
                if (preselected)
                    *preselected = FromQRgb(dialog->currentColor().rgb());
                if (!colour) {
                    dialog->reject();
                    return;
                }
                dialog->setCurrentColor(QColor::fromRgb(ToQRgb(*colour)));
                dialog->accept();
            },
            [&] { m_frame->RouteCommand(command); });
    }

    FontSettings m_savedFont{};
};

TEST_F(ViewOptionCommandsTest, GridShowsTimeLinesAndOnPhysicalProjectsAmplitudeLines)
{
    struct Case {
        ProjectKind kind;
        bool amplitudeLines;
    };
    const Case cases[] = {{ProjectKind::Physical, true}, {ProjectKind::Virtual, false}};
    for (const Case& c : cases) {
        Project* project = NewProject(c.kind == ProjectKind::Virtual ? "GRID.VIP" : "GRID.RAP", c.kind);
        ASSERT_NE(project, nullptr);
        const Section& s = GetTrack(project, 0)->sections[0];
        // The band must be tall enough that half its height is a meaningful threshold for a line
        // across it.
        ASSERT_GT(s.height, 20);
        EXPECT_EQ(LongestGridRuns(project).column, 0);

        // The '#' key toggles the grid; the second press below turns it off again.
        Press(QKeySequence("#"));
        Flush();
        EXPECT_TRUE(GridShown(project));
        const GridRuns runs = LongestGridRuns(project);
        // A column run longer than half the band means a vertical time line across it; a row run
        // longer than half the width means a horizontal amplitude line.
        EXPECT_GT(runs.column, s.height / 2) << "time lines";
        if (c.amplitudeLines) {
            EXPECT_GT(runs.row, s.width / 2) << "amplitude lines";
        }
        else {
            EXPECT_LT(runs.row, s.width / 4) << "no amplitude lines on a virtual project";
        }

        Press(QKeySequence("#"));
        Flush();
        EXPECT_FALSE(GridShown(project));
        EXPECT_EQ(LongestGridRuns(project).column, 0);
    }
}

TEST_F(ViewOptionCommandsTest, GridLineStylesChangeThePenWithoutRedrawing)
{
    Project* project = NewProject("STYLE.RAP", ProjectKind::Physical);
    ASSERT_NE(project, nullptr);
    struct Case {
        int command;
        PenStyle style;
    };
    const Case cases[] = {
        {kGridDashes, PenStyle::Dash},           {kGridDots, PenStyle::Dot},   {kGridDashDot, PenStyle::DashDot},
        {kGridDashDotDot, PenStyle::DashDotDot}, {kGridLine, PenStyle::Solid},
    };
    // Each style command must switch the current grid pen and its checked command while leaving
    // the redraw count unchanged; kGridLine comes last and leaves the style at solid.
    for (const Case& c : cases) {
        const int drawn = Drawn(project);
        ASSERT_TRUE(m_frame->RouteCommand(c.command));
        Flush();
        EXPECT_EQ(CurrentGridStyle(), c.style) << c.command;
        EXPECT_EQ(CurrentGridStyleCommand(), c.command);
        EXPECT_EQ(Drawn(project), drawn) << c.command;
    }
}

TEST_F(ViewOptionCommandsTest, ColourCommandsRedrawTheProjectsThatUseTheColourOnlyWhenItChanges)
{
    Project* physical = NewProject("WAVE.RAP", ProjectKind::Physical);
    Project* arrangement = NewProject("ARRANGE.VIP", ProjectKind::Virtual);
    ASSERT_TRUE(physical && arrangement);
    struct Case {
        int command;
        std::int32_t AppSettings::*setting;
        // The virtual project is not redrawn for the foreground colour, but it is for the
        // background and grid colours.
        bool virtualRedrawn;
    };
    const Case cases[] = {
        {kForegroundColour, &AppSettings::foregroundColour, false},
        {kBackgroundColour, &AppSettings::backgroundColour, true},
        {kGridColour, &AppSettings::gridColour, true},
    };
    constexpr ColourRef kChosen = 0x203040;
    for (const Case& c : cases) {
        const auto old = static_cast<ColourRef>(gSettings.*c.setting);
        const int physicalBefore = Drawn(physical);
        const int virtualBefore = Drawn(arrangement);

        // Cancel keeps the colour; the chooser starts at the current one.
        ColourRef preselected = 0xFFFFFFFF;
        // preselected starts at a value the dialog must overwrite with the current colour for the
        // next check to pass.
        EXPECT_TRUE(ChooseColour(c.command, std::nullopt, &preselected));
        EXPECT_EQ(preselected, old) << c.command;
        EXPECT_EQ(static_cast<ColourRef>(gSettings.*c.setting), old);

        EXPECT_TRUE(ChooseColour(c.command, kChosen));
        Flush();
        EXPECT_EQ(static_cast<ColourRef>(gSettings.*c.setting), kChosen) << c.command;
        EXPECT_EQ(Drawn(physical), physicalBefore + 1) << c.command;
        EXPECT_EQ(Drawn(arrangement), virtualBefore + (c.virtualRedrawn ? 1 : 0)) << c.command;

        // The same colour again redraws nothing.
        EXPECT_TRUE(ChooseColour(c.command, kChosen));
        Flush();
        EXPECT_EQ(Drawn(physical), physicalBefore + 1) << c.command;
        EXPECT_EQ(Drawn(arrangement), virtualBefore + (c.virtualRedrawn ? 1 : 0)) << c.command;
    }
    // The waveform background of the physical window is the new colour.
    const Section& s = GetTrack(physical, 0)->sections[0];
    // After the loop all three colours are kChosen, so this pixel has that colour whichever of
    // them is drawn there.
    EXPECT_EQ(ProjectView(physical)->Dc().GetPixel(s.left + 2, s.top + 2), kChosen);
}

TEST_F(ViewOptionCommandsTest, FontSelectionKeepsTheFontAtMostElevenPointsAndRedrawsEveryWindow)
{
    Project* first = NewProject("ONE.RAP", ProjectKind::Physical);
    Project* second = NewProject("TWO.VIP", ProjectKind::Virtual);
    ASSERT_TRUE(first && second);
    const QString family = QFontInfo(QApplication::font()).family();

    const FontSettings before = gFont;
    EXPECT_TRUE(WithModal([](QWidget* modal) { qobject_cast<QDialog*>(modal)->reject(); },
                          [&] { m_frame->RouteCommand(kFontSelection); }));
    // Cancelling must leave every byte of gFont unchanged.
    EXPECT_EQ(std::memcmp(&gFont, &before, sizeof gFont), 0);

    const int firstDrawn = Drawn(first);
    const int secondDrawn = Drawn(second);
    EXPECT_TRUE(WithModal(
        [&](QWidget* modal) {
            auto* dialog = qobject_cast<QFontDialog*>(modal);
            ASSERT_NE(dialog, nullptr);
            QFont font(family);
            // A 30-point bold request, far above the limit, shows the size being cut down.
            font.setPointSize(30);
            font.setBold(true);
            dialog->setCurrentFont(font);
            dialog->accept();
        },
        [&] { m_frame->RouteCommand(kFontSelection); }));
    Flush();
    EXPECT_EQ(QString::fromLatin1(gFont.faceName), family);
    // The height is stored negated as a pixel size. Its magnitude must not exceed the pixel size
    // of an 11-point font, and the bold choice must give a weight of at least 600.
    EXPECT_LT(gFont.height, 0);
    EXPECT_LE(-gFont.height, QFontInfo([] {
                                 QFont eleven;
                                 eleven.setPointSize(11);
                                 return eleven;
                             }())
                                 .pixelSize());
    EXPECT_GE(gFont.weight, 600);
    // The program font built from the settings uses the same pixel size.
    EXPECT_EQ(ProgramFont().pixelSize(), -gFont.height);
    EXPECT_EQ(Drawn(first), firstDrawn + 1);
    EXPECT_EQ(Drawn(second), secondDrawn + 1);

    // The font reaches the settings file at exit.
    m_app->WriteChangedSettings();
    // WriteChangedSettings writes the settings as on exit, so the face name can be read back from
    // the settings file.
    IniFile ini;
    ASSERT_EQ(ini.Load(SettingsFilePath()), IniFile::LoadResult::Loaded);
    EXPECT_EQ(ini.GetString("Font", "FaceName", ""), family.toStdString());
}

TEST_F(ViewOptionCommandsTest, GraphicRefreshRebuildsTheGraphicDataOfEveryTrack)
{
    // 512 samples make four groups of 128, so the graphic track holds four values.
    Project* project = NewProject("PEAKS.RAP", ProjectKind::Physical, 128 * 4);
    ASSERT_NE(project, nullptr);
    SampleInfo* track = GetTrack(project, 0);
    ASSERT_NE(track->graphic, nullptr);
    std::vector<std::int32_t> values(128 * 4, 0);
    values[5] = 1000;    // group 0: peak 1000
    values[130] = -2000; // group 1: peak 2000
    values[300] = 300;   // group 2
    WriteTrack(track, values);
    // The graphic is zeroed so that the expected values can only come from the rebuild.
    WriteTrack(track->graphic, {0, 0, 0, 0});
    const int drawn = Drawn(project);

    ASSERT_TRUE(m_frame->RouteCommand(kGraphicRefresh));
    Flush();
    // Each value is the largest magnitude in its group: 1000 at index 5 in group 0, and 2000 from
    // -2000 at index 130 in group 1. It is 300 at index 300 in group 2 (256 to 383) and 0 for the
    // silent group 3.
    EXPECT_EQ(ReadTrack(track->graphic, 0, 4), (Samples{1000, 2000, 300, 0}));
    EXPECT_EQ(Drawn(project), drawn + 1);

    // A virtual project has no graphic data; the command just redraws it.
    Project* arrangement = NewProject("EMPTY.VIP", ProjectKind::Virtual);
    ASSERT_NE(arrangement, nullptr);
    ASSERT_TRUE(m_frame->RouteCommand(kGraphicRefresh));
    Flush();
    // Refreshing with a virtual project open must not show any message.
    EXPECT_TRUE(Messages().empty());
}

// The focus steps of a project window.
class FocusStepsTest : public ViewOptionCommandsTest {
protected:
    // The hooks capture locals of a test, so they are reset before those locals go out of scope.
    void TearDown() override
    {
        (void)SetPlaybackFocusHooks({});
        ViewOptionCommandsTest::TearDown();
    }

    void Focus(Project* project)
    {
        // MouseFocusReason matches a click; Flush lets the focus handlers run.
        ProjectView(project)->setFocus(Qt::MouseFocusReason);
        Flush();
    }
};

TEST_F(FocusStepsTest, FocusChoosesTheActiveAndThePlaybackProjectAndActivatesTheWindow)
{
    // The first hook tells whether playback is running; the second records each sample rate handed
    // to playback.
    std::vector<std::int32_t> rates;
    bool playing = false;
    (void)SetPlaybackFocusHooks({[&] { return playing; }, [&](std::int32_t rate) { rates.push_back(rate); }});
    Project* physical = NewProject("WAVE.RAP", ProjectKind::Physical);
    Project* arrangement = NewProject("ARRANGE.VIP", ProjectKind::Virtual);
    ASSERT_TRUE(physical && arrangement);
    physical->sampleRate = 32000;
    arrangement->sampleRate = 11025;

    Focus(physical);
    EXPECT_EQ(gSystemLists->activeProject, physical);
    EXPECT_EQ(ProjectForPlayback(), physical);
    EXPECT_EQ(m_frame->ActiveChild(), ProjectFrame(physical));

    // A virtual project leaves the active project, but is played.
    rates.clear();
    // Focusing the physical window may already have recorded 32000; clearing keeps only the rate
    // from this switch.
    Focus(arrangement);
    EXPECT_EQ(gSystemLists->activeProject, physical);
    EXPECT_EQ(ProjectForPlayback(), arrangement);
    EXPECT_EQ(rates, (std::vector<std::int32_t>{11025}));
    EXPECT_EQ(m_frame->ActiveChild(), ProjectFrame(arrangement));

    // While a playback runs the project for playback stays.
    playing = true;
    rates.clear();
    Focus(physical);
    EXPECT_EQ(ProjectForPlayback(), arrangement);
    EXPECT_TRUE(rates.empty());

    // A closed project is never handed out (the playback keeps the focus
    // that the window left behind from choosing another).
    playing = false;
    // Focused while idle so the virtual project becomes the playback project, then playback is
    // marked running so the closing window cannot pass the choice to another project.
    Focus(arrangement);
    playing = true;
    // Deleting the frame closes the project window.
    delete ProjectFrame(arrangement);
    Flush();
    EXPECT_EQ(ProjectForPlayback(), nullptr);
}

TEST_F(FocusStepsTest, ArmedLinkModeIsRefusedOnceByAVirtualWindow)
{
    Project* physical = NewProject("WAVE.RAP", ProjectKind::Physical);
    Project* arrangement = NewProject("ARRANGE.VIP", ProjectKind::Virtual);
    ASSERT_TRUE(physical && arrangement);
    Focus(physical);
    ASSERT_TRUE(m_frame->RouteCommand(kLinkProjects));
    ASSERT_TRUE(CurrentLinkMode().armed);
    // Clears the messages from arming so only the refusal is counted.
    m_messages->Clear();

    Focus(arrangement);
    EXPECT_FALSE(CurrentLinkMode().armed);
    // Focusing the virtual window disarms link mode and posts exactly one message.
    EXPECT_EQ(Messages().size(), 1u);
    Focus(physical);
    Focus(arrangement);
    // Link mode is no longer armed, so focusing the virtual window again adds no message.
    EXPECT_EQ(Messages().size(), 1u);
    // The refused link leaves the physical project's track count alone, and its window stays open.
    EXPECT_EQ(physical->trackCount, 1);
    EXPECT_TRUE(ProjectFrame(physical));
}

} // namespace
