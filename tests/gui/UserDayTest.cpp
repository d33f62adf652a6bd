// A user's day on the real main window, through real events: two WAV files
// imported, ranges marked with the mouse and stored, a cut, an insert and its
// undo, a virtual project arranged by dragging ranges into it, a fade, a
// volume and a crossfade set on its objects, the bounce with "Save as
// HD-Project...", the export of the result to WAV, and the arrangement
// saved, closed and opened again. The exported samples are checked against a
// mix computed here from the sources, the volumes and the fades.
#include "FrameTestSupport.h"
#include "ReferenceMix.h"

#include "core/CommandIds.h"
#include "core/PlayListEntry.h"
#include "core/SystemLists.h"
#include "core/Text.h"
#include "dialogs/ParameterForHdProjectDialog.h"
#include "project/RangeList.h"
#include "view/CTwr4View.h"
#include "view/ProjectWindows.h"
#include "view/ViewGeometry.h"

#include <QCheckBox>
#include <QFileDialog>
#include <QMdiArea>
#include <QMouseEvent>
#include <QRadioButton>

#include <cstring>
#include <fstream>

using namespace twr;
using namespace twrtest;

namespace {

using Frames = std::vector<std::int16_t>;

void WriteWave(const std::string& path, const Samples& samples, std::int32_t rate)
{
    auto le = [](std::vector<char>& out, std::uint32_t v, int bytes) {
        for (int i = 0; i < bytes; ++i)
            out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
    };
    std::vector<char> out{'R', 'I', 'F', 'F'};
    const auto data = static_cast<std::uint32_t>(samples.size() * 2);
    le(out, 36 + data, 4);
    for (char c : std::string("WAVEfmt "))
        out.push_back(c);
    le(out, 16, 4);
    le(out, 1, 2);
    le(out, 1, 2);
    le(out, static_cast<std::uint32_t>(rate), 4);
    le(out, static_cast<std::uint32_t>(rate * 2), 4);
    le(out, 2, 2);
    le(out, 16, 2);
    for (char c : std::string("data"))
        out.push_back(c);
    le(out, data, 4);
    for (const std::int32_t v : samples)
        le(out, static_cast<std::uint16_t>(v), 2);
    std::ofstream(path, std::ios::binary).write(out.data(), static_cast<std::streamsize>(out.size()));
}

// The channel count and the 16-bit frames of a PCM WAV file.
std::pair<int, Frames> ReadWave(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    const std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    auto u32 = [&](std::size_t at) {
        return static_cast<std::uint32_t>(bytes[at] | bytes[at + 1] << 8 | bytes[at + 2] << 16 | bytes[at + 3] << 24);
    };
    int channels = 0;
    for (std::size_t at = 12; at + 8 <= bytes.size();) {
        const std::string id(bytes.begin() + static_cast<std::ptrdiff_t>(at),
                             bytes.begin() + static_cast<std::ptrdiff_t>(at + 4));
        const std::uint32_t size = u32(at + 4);
        if (id == "fmt ")
            channels = bytes[at + 10];
        if (id == "data") {
            Frames frames;
            for (std::size_t i = at + 8; i + 1 < at + 8 + size && i + 1 < bytes.size(); i += 2)
                frames.push_back(static_cast<std::int16_t>(bytes[i] | bytes[i + 1] << 8));
            return {channels, frames};
        }
        at += 8 + size + (size & 1);
    }
    return {channels, {}};
}

Samples Concat(std::initializer_list<Samples> parts)
{
    Samples out;
    for (const Samples& part : parts)
        out.insert(out.end(), part.begin(), part.end());
    return out;
}

Samples Slice(const Samples& samples, SampleIndex from, SampleIndex to)
{
    return {samples.begin() + from, samples.begin() + to};
}

std::vector<PlayListEntry> ObjectsOf(Project* project)
{
    std::vector<PlayListEntry> objects;
    for (SampleInfo* track : Nodes<SampleInfo>(project->tracks))
        for (PlayListEntry* o : Nodes<PlayListEntry>(track->objects))
            objects.push_back(*o);
    return objects;
}

class UserDayTest : public FrameTest {
protected:
    void SetUp() override
    {
        FrameTest::SetUp();
        for (const char* sub : {"import", "hd", "vip", "ram"})
            std::filesystem::create_directories(Path(sub));
        CopyToField(gSettings.importDirectory, Path("import"));
        CopyToField(gSettings.hdDirectory, Path("hd"));
        CopyToField(gSettings.vipDirectory, Path("vip"));
        CopyToField(gSettings.ramDirectory, Path("ram"));
        gSettings.undoFlags = kUndoRam | kUndoVirtual;
        gSettings.crossFadeLength = 2000;
        m_frame->resize(1600, 1000);
    }

    std::string Path(const std::string& name) const { return m_home.String() + "/" + name; }

    // Runs the drivers on the modal dialogs that open one after the other
    // while `action` runs; returns how many appeared.
    static int WithModals(std::vector<std::function<void(QWidget*)>> drivers, const std::function<void()>& action)
    {
        std::size_t next = 0;
        QPointer<QWidget> last;
        QTimer poll;
        poll.setInterval(5);
        QObject::connect(&poll, &QTimer::timeout, &poll, [&] {
            QWidget* modal = QApplication::activeModalWidget();
            if (!modal || modal == last || next >= drivers.size())
                return;
            last = modal;
            const QPointer<QWidget> guard(modal);
            drivers[next++](modal);
            if (guard && guard->isVisible())
                if (auto* dialog = qobject_cast<QDialog*>(guard.data()))
                    dialog->reject();
        });
        poll.start();
        action();
        return static_cast<int>(next);
    }

    static std::function<void(QWidget*)> ChooseFile(const std::string& path)
    {
        return [path](QWidget* modal) {
            auto* dialog = qobject_cast<QFileDialog*>(modal);
            ASSERT_TRUE(dialog) << "a file dialog";
            dialog->selectFile(QString::fromStdString(path));
            static_cast<QDialog*>(dialog)->accept(); // QFileDialog's own accept checks the name
        };
    }

    // The command as its menu item gives it.
    void Trigger(int command)
    {
        m_frame->UpdateCommandStates();
        QAction* action = m_frame->CommandAction(command);
        ASSERT_TRUE(action && action->isEnabled()) << command;
        action->trigger();
    }

    Project* ActiveProject() const
    {
        CTwr4Doc* doc = m_frame->ActiveDocument();
        return doc ? doc->GetProject() : nullptr;
    }

    // Clicks into the project's window, which makes it the active one.
    void Activate(Project* project)
    {
        CChildFrame* frame = ProjectFrame(project);
        ASSERT_TRUE(frame);
        m_frame->MdiArea()->setActiveSubWindow(frame);
        ProjectView(project)->setFocus();
        QApplication::processEvents();
        ASSERT_EQ(ActiveProject(), project);
    }

    void Tile()
    {
        m_frame->MdiArea()->tileSubWindows();
        QApplication::processEvents();
    }

    static void Mouse(CTwr4View* view, QEvent::Type type, Qt::MouseButton button, Qt::MouseButtons held, QPoint at)
    {
        QMouseEvent event(type, QPointF(at), QPointF(view->mapToGlobal(at)), button, held, Qt::NoModifier);
        QApplication::sendEvent(view, &event);
    }
    static void Drag(CTwr4View* view, Qt::MouseButton button, QPoint from, QPoint to)
    {
        Mouse(view, QEvent::MouseButtonPress, button, button, from);
        Mouse(view, QEvent::MouseMove, Qt::NoButton, button, to);
        Mouse(view, QEvent::MouseButtonRelease, button, Qt::NoButton, to);
    }
    static const Section& Band(Project* project, int t = 0) { return GetTrack(project, t)->sections[0]; }
    static QPoint At(Project* project, SampleIndex sample, int t = 0, int rowsDown = -1)
    {
        const Section& s = Band(project, t);
        return {SampleToX(s, sample), s.top + (rowsDown < 0 ? s.height / 2 : rowsDown)};
    }

    // Marks a range with the left mouse button; returns it as marked.
    MarkedRange MarkRange(Project* project, SampleIndex from, SampleIndex to)
    {
        Activate(project);
        Drag(ProjectView(project), Qt::LeftButton, At(project, from), At(project, to));
        return project->currentRange;
    }

    // Drags a range of the source with the left button onto a track of the
    // virtual project; returns the object made there.
    PlayListEntry* DropRange(Project* source, SampleIndex from, SampleIndex to, Project* target, int track,
                             SampleIndex at)
    {
        Activate(source);
        CTwr4View* view = ProjectView(source);
        CTwr4View* targetView = ProjectView(target);
        Mouse(view, QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton, At(source, from));
        Mouse(view, QEvent::MouseMove, Qt::NoButton, Qt::LeftButton, At(source, to));
        const QPoint there = view->mapFromGlobal(targetView->mapToGlobal(At(target, at, track)));
        Mouse(view, QEvent::MouseMove, Qt::NoButton, Qt::LeftButton, there);
        Mouse(view, QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton, there);
        SampleInfo* t = GetTrack(target, track);
        return t->objectCount == 1 ? static_cast<PlayListEntry*>(FirstNode(&t->objects)) : nullptr;
    }

    Project* Import(const std::string& path)
    {
        EXPECT_EQ(WithModals({ChooseFile(path)}, [&] { Trigger(CommandId::kImportSample); }), 1);
        return ActiveProject();
    }
};

TEST_F(UserDayTest, FromTwoWaveFilesToABouncedAndExportedMix)
{
    const Samples waveA = Pattern(40000, 16, 21);
    const Samples waveB = Pattern(40000, 16, 22);
    WriteWave(Path("import/a.wav"), waveA, 22050);
    WriteWave(Path("import/b.wav"), waveB, 22050);

    // Import both files.
    Project* a = Import(Path("import/a.wav"));
    ASSERT_TRUE(a);
    Project* b = Import(Path("import/b.wav"));
    ASSERT_TRUE(b && b != a);
    Tile();
    EXPECT_EQ(ReadTrack(GetTrack(a, 0)), waveA);

    // Mark a range in each and store it as range 1; F1 brings it back.
    const MarkedRange storedA = MarkRange(a, 5000, 15000);
    EXPECT_LT(std::abs(storedA.start - 5000), 200);
    EXPECT_LT(std::abs(storedA.end - 15000), 200);
    Press(QKeySequence("Shift+F1"));
    const MarkedRange storedB = MarkRange(b, 2000, 14000);
    Press(QKeySequence("Shift+F1"));
    MarkRange(b, 30000, 31000);
    Press(QKeySequence("F1"));
    EXPECT_EQ(b->currentRange.start, storedB.start);
    EXPECT_EQ(b->currentRange.end, storedB.end);
    ASSERT_TRUE(FindRangeByName(a, StoredRangeName(1)));

    // Cut a stretch of a, insert it at a cursor, and undo the insert.
    const MarkedRange cut = MarkRange(a, 20000, 24000);
    Press(QKeySequence("X"));
    const Samples afterCut = Concat({Slice(waveA, 0, cut.start), Slice(waveA, cut.end, 40000)});
    ASSERT_EQ(ReadTrack(GetTrack(a, 0)), afterCut);
    const MarkedRange cursor = MarkRange(a, 30000, 30000);
    ASSERT_EQ(cursor.start, cursor.end);
    Press(QKeySequence("V"));
    EXPECT_EQ(ReadTrack(GetTrack(a, 0)),
              Concat({Slice(afterCut, 0, cursor.start), Slice(waveA, cut.start, cut.end),
                      Slice(afterCut, cursor.start, static_cast<SampleIndex>(afterCut.size()))}));
    // Undo shows the undo copy, which holds the state before the insert, as
    // the project.
    Press(QKeySequence("Ctrl+Z"));
    Flush();
    a = ActiveProject();
    ASSERT_TRUE(a);
    ASSERT_EQ(ReadTrack(GetTrack(a, 0)), afterCut);

    // A virtual project of two tracks, arranged by dragging the stored ranges
    // into it.
    ASSERT_EQ(WithModals({[](QWidget* modal) {
                             modal->findChild<QRadioButton*>("151")->click();
                             qobject_cast<QDialog*>(modal)->accept();
                         }},
                         [&] { Press(QKeySequence("E")); }),
              1);
    Project* vip = ActiveProject();
    ASSERT_TRUE(vip && vip->IsVirtual());
    ASSERT_EQ(vip->trackCount, 2);
    Tile();
    Activate(a);
    Press(QKeySequence("F1"));
    PlayListEntry* x = DropRange(a, storedA.start, storedA.end, vip, 0, 100);
    ASSERT_TRUE(x);
    Activate(vip);
    Trigger(CommandId::kShowAll);
    PlayListEntry* y = DropRange(b, storedB.start, storedB.end, vip, 1, x->start + 4000);
    ASSERT_TRUE(y);
    Activate(vip);
    Trigger(CommandId::kShowAll);
    ASSERT_LT(x->start, y->start);
    ASSERT_GT(y->end, x->end);

    // A fade-in on the first object and a lower volume on the second, with
    // their handles.
    {
        CTwr4View* view = ProjectView(vip);
        const Section& s0 = Band(vip, 0);
        Drag(view, Qt::RightButton, QPoint(SampleToX(s0, x->start) + 3, s0.top + 3),
             QPoint(SampleToX(s0, x->start + 1500) + 3, s0.top + 3));
        EXPECT_GT(x->fadeIn, 1000);
        const Section& s1 = Band(vip, 1);
        const SampleIndex middle = y->start + (y->end - y->start) / 2;
        Drag(view, Qt::RightButton, QPoint(SampleToX(s1, middle) + 2, s1.top + 2),
             QPoint(SampleToX(s1, middle) + 2, AmplitudeToY(s1, -8000)));
        EXPECT_LT(y->volume, 40000);
        EXPECT_GT(y->volume, 10000);
    }

    // Both objects selected through a range over them, then the crossfade.
    MarkRange(vip, x->start + 10, y->end - 10);
    Trigger(CommandId::kSelectObjects);
    ASSERT_EQ(WithModals({[](QWidget* modal) { qobject_cast<QDialog*>(modal)->accept(); }},
                         [&] { Trigger(CommandId::kCrossfade); }),
              1);
    EXPECT_EQ(x->fadeOut, 2000);
    EXPECT_EQ(y->fadeIn, 2000);
    EXPECT_EQ(x->end - y->start, 2000);

    // Bounce the whole arrangement into a new HD project, which opens.
    gSettings.optionFlags &= ~(kFlagBounceFullScale | kFlagBounceCompleteProject); // the range, unscaled
    const std::size_t windows = m_frame->ChildFrames().size();
    ASSERT_EQ(WithModals({[](QWidget* modal) {
                              modal->findChild<QRadioButton*>("156")->click();
                              EXPECT_FALSE(modal->findChild<QCheckBox*>("204")->isChecked());
                              qobject_cast<QDialog*>(modal)->accept();
                          },
                          ChooseFile(Path("hd/DAY.HDP"))},
                         [&] { Trigger(CommandId::kSaveAsHdProject); }),
              2);
    ASSERT_EQ(m_frame->ChildFrames().size(), windows + 1);
    Project* bounced = ActiveProject();
    ASSERT_TRUE(bounced);
    EXPECT_FALSE(bounced->IsVirtual());
    EXPECT_EQ(std::string(bounced->name), "DAY.HDP");
    EXPECT_EQ(bounced->length, vip->length);
    EXPECT_EQ(bounced->sampleRate, 22050);

    // Export it and compare with the mix computed from the sources.
    ASSERT_EQ(WithModals({ChooseFile(Path("import/day.wav"))}, [&] { Trigger(CommandId::kExportSample); }), 1);
    const auto [channels, exported] = ReadWave(Path("import/day.wav"));
    EXPECT_EQ(channels, 2);
    EXPECT_EQ(ReadTrack(GetTrack(a, 0)), afterCut) << "the sources the mix is computed from";
    EXPECT_EQ(ReadTrack(GetTrack(b, 0)), waveB);
    EXPECT_EQ(FirstMismatch(exported, ReferenceMix(vip, 0, vip->length)), -1);
    // Silence before the first object, sound in each object.
    EXPECT_EQ(exported[0], 0);
    EXPECT_NE(exported[2 * static_cast<std::size_t>(x->start + 3000)], 0);
    EXPECT_NE(exported[2 * static_cast<std::size_t>(y->end - 3000) + 1], 0);

    // The arrangement saved, closed and opened again plays the same.
    const std::vector<PlayListEntry> arranged = ObjectsOf(vip);
    Activate(vip);
    Press(QKeySequence("Ctrl+S"));
    const std::string vipPath = Path("vip/") + vip->name;
    ASSERT_TRUE(std::filesystem::exists(vipPath));
    ProjectFrame(vip)->close();
    Flush();
    ASSERT_EQ(gSystemLists->virtualProjectCount, 0);
    ASSERT_EQ(WithModals({ChooseFile(vipPath)}, [&] { Trigger(CommandId::kOpenVirtual); }), 1);
    Project* reopened = ActiveProject();
    ASSERT_TRUE(reopened && reopened->IsVirtual());
    const std::vector<PlayListEntry> back = ObjectsOf(reopened);
    ASSERT_EQ(back.size(), arranged.size());
    for (std::size_t i = 0; i < back.size(); ++i) {
        EXPECT_EQ(back[i].sourceProject, arranged[i].sourceProject);
        EXPECT_EQ(back[i].start, arranged[i].start);
        EXPECT_EQ(back[i].end, arranged[i].end);
        EXPECT_EQ(back[i].sourceStart, arranged[i].sourceStart);
        EXPECT_EQ(back[i].fadeIn, arranged[i].fadeIn);
        EXPECT_EQ(back[i].fadeOut, arranged[i].fadeOut);
        EXPECT_EQ(back[i].volume, arranged[i].volume);
    }
    EXPECT_EQ(FirstMismatch(exported, ReferenceMix(reopened, 0, reopened->length)), -1);
    EXPECT_THAT(Messages(), testing::IsEmpty());
}

} // namespace
