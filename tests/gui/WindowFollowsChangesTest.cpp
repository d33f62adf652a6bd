// Windows show what their projects hold after every change: Undo and Redo of
// an arrangement, the clip and the undo copy filled after their windows
// opened, and a recording that has just ended.
#include "FrameTestSupport.h"

#include "core/CommandIds.h"
#include "core/PlayListEntry.h"
#include "core/SampleInfo.h"
#include "core/Text.h"
#include "edit/ClipEdit.h"
#include "edit/ObjectCreation.h"
#include "edit/Undo.h"
#include "edit/VirtualUndo.h"
#include "project/ProjectChanges.h"
#include "view/CTwr4View.h"
#include "view/DeviceContext.h"
#include "view/ProjectWindowHost.h"
#include "view/ProjectWindows.h"
#include "view/ViewGeometry.h"

#include <QFileDialog>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>

#include <filesystem>

#include <numeric>

using namespace twr;
using namespace twrtest;

namespace {

class WindowFollowsChangesTest : public FrameTest {
protected:
    void SetUp() override
    {
        FrameTest::SetUp();
        gSettings.undoFlags = kUndoRam | kUndoVirtual;
        m_frame->resize(1200, 900);
    }

    Project* NewProject(const char* name, ProjectKind kind, std::int32_t tracks, std::int32_t length)
    {
        ProjectParams params;
        params.length = length;
        params.trackCount = tracks;
        params.kind = kind;
        params.bits = 16;
        CopyToField(params.name, name);
        CopyToField(params.directory, m_home.String());
        return NewProjectDocument(params);
    }

    // A one-track RAM project of a loud square wave.
    Project* LoudProject(const char* name, std::int32_t length)
    {
        Project* project = NewProject(name, ProjectKind::Physical, 1, length);
        if (!project)
            return nullptr;
        std::vector<std::int32_t> values(static_cast<std::size_t>(length));
        for (std::size_t i = 0; i < values.size(); ++i)
            values[i] = (i / 50) % 2 ? 20000 : -20000;
        WriteTrack(GetTrack(project, 0), values);
        MarkSamplesChanged(project, kAllTracks, 0, length);
        return project;
    }

    static void Mouse(CTwr4View* view, QEvent::Type type, Qt::MouseButton button, Qt::MouseButtons held, QPoint at)
    {
        QMouseEvent event(type, QPointF(at), QPointF(view->mapToGlobal(at)), button, held, Qt::NoModifier);
        QApplication::sendEvent(view, &event);
    }

    // Pixels in the band of track t that differ from the band's background:
    // the picture of the objects (or samples) shown there.
    static int Drawn(Project* project, int t)
    {
        const CTwr4View* view = ProjectView(project);
        const Section& s = GetTrack(project, t)->sections[0];
        const QImage& image = view->Image();
        const QRgb background = image.pixel(s.left + 2, s.top + s.height - 2);
        int count = 0;
        for (int y = s.top + 2; y < s.top + s.height - 2; ++y)
            for (int x = s.left + 2; x < s.left + s.width - 2; ++x)
                count += image.pixel(x, y) != background ? 1 : 0;
        return count;
    }

    // True when the window shows what a full redraw of its project draws.
    static bool MatchesFullRedraw(Project* project)
    {
        CTwr4View* view = ProjectView(project);
        const QImage shown = view->Image().copy();
        view->RedrawWindow();
        return shown == view->Image();
    }
};

// As a user arranges: a new virtual project of 1000 samples shown whole,
// objects dropped beyond its end (it grows, the snapshot keeps the window
// of 1000 samples), "Show all", a move with the mouse, then Undo and Redo.
TEST_F(WindowFollowsChangesTest, UndoAndRedoOfAnArrangementShowItAtOnce)
{
    Project* source = LoudProject("SRC.RAP", 20000);
    ASSERT_TRUE(source);
    Project* vip = NewProject("ARR.VIP", ProjectKind::Virtual, 2, 1000);
    ASSERT_TRUE(vip);
    m_frame->MdiArea()->tileSubWindows();
    Flush();
    {
        const ProjectChangeScope scope;
        ASSERT_TRUE(PlaceObject(GetTrack(vip, 0), {source, GetTrack(source, 0), 0, 4000, 1000}));
        ASSERT_TRUE(PlaceObject(GetTrack(vip, 1), {source, GetTrack(source, 0), 0, 4000, 9000}));
        vip->length = 20000;
        SaveVirtualUndo(vip);
        MarkProjectChanged(vip, ProjectChangeFlags::Length | ProjectChangeFlags::Objects);
    }
    Flush();
    ASSERT_EQ(GetTrack(vip, 0)->sections[0].last, 1000);
    ASSERT_TRUE(m_frame->RouteCommand(CommandId::kShowAll));
    Flush();
    ASSERT_EQ(GetTrack(vip, 0)->sections[0].last, 20000);
    const int shownBefore = Drawn(vip, 0);
    ASSERT_GT(shownBefore, 0);

    // The first object dragged with the right button from 1000 to 11000.
    CTwr4View* view = ProjectView(vip);
    const Section& band = GetTrack(vip, 0)->sections[0];
    const QPoint from(SampleToX(band, 3000), band.top + band.height / 2);
    const QPoint to(SampleToX(band, 13000), from.y());
    Mouse(view, QEvent::MouseButtonPress, Qt::RightButton, Qt::RightButton, from);
    Mouse(view, QEvent::MouseMove, Qt::NoButton, Qt::RightButton, to);
    Mouse(view, QEvent::MouseButtonRelease, Qt::RightButton, Qt::NoButton, to);
    Flush();
    auto* moved = static_cast<PlayListEntry*>(FirstNode(&GetTrack(vip, 0)->objects));
    ASSERT_TRUE(moved);
    const SampleIndex movedTo = moved->start;
    ASSERT_GT(movedTo, 5000);

    for (const char* key : {"Ctrl+Z", "Ctrl+A"}) {
        ProjectFrame(vip)->activateWindow();
        m_frame->MdiArea()->setActiveSubWindow(ProjectFrame(vip));
        Press(QKeySequence(key));
        Flush();
        auto* object = static_cast<PlayListEntry*>(FirstNode(&GetTrack(vip, 0)->objects));
        ASSERT_TRUE(object) << key;
        EXPECT_EQ(object->start, std::string(key) == "Ctrl+Z" ? 1000 : movedTo) << key;
        EXPECT_GT(Drawn(vip, 0), shownBefore / 2) << key << ": the objects are shown";
        EXPECT_GT(Drawn(vip, 1), shownBefore / 2) << key;
        EXPECT_EQ(GetTrack(vip, 0)->sections[0].last, 20000) << key << ": the window the user chose stays";
        EXPECT_TRUE(MatchesFullRedraw(vip)) << key;
    }
    EXPECT_THAT(Messages(), testing::IsEmpty());
}

// The clip and the undo copy are made empty and filled afterwards: their
// titles, their Window menu entries and their pictures follow the filling.
TEST_F(WindowFollowsChangesTest, ClipAndUndoCopyShowWhatTheyHold)
{
    Project* project = LoudProject("TAKE.RAP", 4000);
    ASSERT_TRUE(project);
    project->currentRange = {1000, 1700, 32767, -32768};
    Press(QKeySequence("C"));
    Flush();
    Project* clip = FindClip(0);
    ASSERT_TRUE(clip);
    ASSERT_EQ(clip->length, 700);
    EXPECT_THAT(std::string(clip->title), testing::HasSubstr("L: 700 M: 1.400"));
    EXPECT_THAT(ProjectFrame(clip)->windowTitle().toStdString(), testing::HasSubstr("L: 700 M: 1.400"));

    ASSERT_TRUE(m_frame->RouteCommand(CommandId::kSetZero));
    Flush();
    Project* copy = FindUndoCopy();
    ASSERT_TRUE(copy);
    EXPECT_THAT(ProjectFrame(copy)->windowTitle().toStdString(), testing::HasSubstr("L: 4.000 M: 8.000"));

    // The Window menu names both as their windows do.
    QMenu* windows = nullptr;
    for (QAction* action : m_frame->menuBar()->actions()) {
        if (action->menu() && action->text().remove('&') == "Window")
            windows = action->menu();
    }
    ASSERT_TRUE(windows);
    emit windows->aboutToShow();
    QStringList entries;
    for (QAction* action : windows->actions())
        entries << action->text();
    const QString joined = entries.join('|');
    EXPECT_TRUE(joined.contains("Clip  16 Bits 44100 Hz L: 700 M: 1.400")) << joined.toStdString();
    EXPECT_TRUE(joined.contains("Undo  16 Bits 44100 Hz L: 4.000 M: 8.000")) << joined.toStdString();

    // Restored, the clip shows its sound, as a full redraw draws it.
    ProjectFrame(clip)->showNormal();
    Flush();
    EXPECT_GT(Drawn(clip, 0), 0);
    EXPECT_TRUE(MatchesFullRedraw(clip));
    EXPECT_THAT(Messages(), testing::IsEmpty());
}

// With several steps, Ctrl+Z goes back one state at a time in the same
// window, the minimised "Undo" showing the state the next Ctrl+Z restores;
// Ctrl+Shift+Z and Ctrl+A go forward again.
TEST_F(WindowFollowsChangesTest, UndoStepsGoBackAndForwardInTheSameWindow)
{
    gSettings.undoSteps = 10;
    Project* project = LoudProject("STEPS.RAP", 4000);
    ASSERT_TRUE(project);
    std::vector<Samples> states{ReadTrack(GetTrack(project, 0))};
    for (SampleIndex at : {0, 1000, 2000}) {
        project->currentRange = {at, at + 300, 32767, -32768};
        ASSERT_TRUE(m_frame->RouteCommand(CommandId::kSetZero));
        Flush();
        states.push_back(ReadTrack(GetTrack(project, 0)));
    }
    CChildFrame* frame = ProjectFrame(project);
    const std::pair<const char*, std::size_t> keys[] = {
        {"Ctrl+Z", 2}, {"Ctrl+Z", 1}, {"Ctrl+Z", 0}, {"Ctrl+Shift+Z", 1}, {"Ctrl+A", 2}, {"Ctrl+Shift+Z", 3},
    };
    for (const auto& [key, at] : keys) {
        m_frame->MdiArea()->setActiveSubWindow(frame);
        Press(QKeySequence(key));
        Flush();
        ASSERT_EQ(m_frame->ActiveDocument()->GetProject(), project) << key << " " << at;
        EXPECT_EQ(ReadTrack(GetTrack(project, 0)), states[at]) << key << " " << at;
        EXPECT_TRUE(MatchesFullRedraw(project)) << key << " " << at;
        Project* copy = FindUndoCopy();
        EXPECT_EQ(copy != nullptr, at > 0) << key << " " << at;
        if (copy && at > 0) {
            EXPECT_EQ(ReadTrack(GetTrack(copy, 0)), states[at - 1]) << key << " " << at;
            EXPECT_TRUE(ProjectFrame(copy)->isMinimized()) << key << " " << at;
        }
    }
    EXPECT_THAT(Messages(), testing::IsEmpty());
}

// After an Undo exchange the edited state is the undo copy: neither it nor
// the clip asks to be saved at exit, and nothing is written for them. Save on
// one of them asks for a name.
TEST_F(WindowFollowsChangesTest, ClipAndUndoCopyNeverAskToBeSavedAndSaveAsksForAName)
{
    Project* project = LoudProject("TAKE.RAP", 4000);
    ASSERT_TRUE(project);
    project->modified = 0;
    project->currentRange = {1000, 1700, 32767, -32768};
    Press(QKeySequence("X"));
    Flush();
    ASSERT_TRUE(FindClip(0));
    FindClip(0)->modified = 1; // as any later change of its own would leave it
    Press(QKeySequence("Ctrl+Z"));
    Flush();
    Project* copy = FindUndoCopy();
    ASSERT_TRUE(copy);
    ASSERT_EQ(copy->length, 3300) << "the cut state went to the undo copy";
    ASSERT_NE(copy->modified, 0);

    // Save on the undo copy's window offers the file dialog.
    m_frame->MdiArea()->setActiveSubWindow(ProjectFrame(copy));
    Flush();
    ASSERT_EQ(m_frame->ActiveDocument()->GetProject(), copy);
    QString offered;
    EXPECT_TRUE(WithModal(
        [&](QWidget* modal) {
            auto* dialog = qobject_cast<QFileDialog*>(modal);
            ASSERT_TRUE(dialog);
            offered = dialog->windowTitle();
            dialog->reject();
        },
        [&] { m_frame->RouteCommand(CommandId::kFileSave); }));
    EXPECT_EQ(offered, "Project save as...");

    const bool asked =
        WithModal([](QWidget* modal) { qobject_cast<QDialog*>(modal)->reject(); }, [&] { m_frame->close(); });
    EXPECT_FALSE(asked);
    EXPECT_FALSE(std::filesystem::exists(m_home.String() + "/Undo"));
    EXPECT_FALSE(std::filesystem::exists(m_home.String() + "/Clip"));
    EXPECT_THAT(Messages(), testing::IsEmpty());
}

} // namespace
