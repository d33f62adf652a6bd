/*
 * Exercises the object editor dialog on a virtual project whose two tracks hold objects A, B and
 * C, all pointing into one 50000-frame source project. The fixture builds the objects and picks
 * which are selected. It also snapshots an object's raw bytes, so a refused edit can be checked to
 * leave the object exactly as it was. Tests type into the dialog's fields, accept, and check the
 * objects' positions, source windows, volume, fades and colours, the project's change counter and
 * length, and the message shown when an edit breaks a rule. The commands that open the editor, the
 * object name dialog and the draw mode dialog are driven through AnswerNextDialog.
 */
#include "DialogTestSupport.h"

#include "commands/ObjectDialogCommands.h"
#include "core/PlayListEntry.h"
#include "core/Pools.h"
#include "dialogs/ObjectDrawmodeDialog.h"
#include "dialogs/ObjectEditorDialog.h"
#include "edit/PlayListEntryOps.h"
#include "project/RangeList.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>

#include <cstring>

using namespace twr;

namespace twrtest {
namespace {

// Two virtual tracks over a 50000-sample source track.
class DialogObjectEditorTest : public DialogTest {
protected:
    void SetUp() override
    {
        DialogTest::SetUp();
        // The source is a plain project. The arrangement is a two-track virtual project twice as
        // long, so objects can be placed past the source's length.
        m_source = NewProject({.length = 50000, .name = "SOURCE.RAP"});
        m_vip = NewProject({.length = 100000, .tracks = 2, .kind = ProjectKind::Virtual, .name = "ARRANGE.VIP"});
        ASSERT_TRUE(m_source && m_vip);
        // A spans 1000..11000 on track 0 and plays the source from 2000. B spans 5000..8000 on
        // track 1 from source 40000, so it has only 10000 frames of source to draw on. C sits on
        // track 0, unselected.
        m_a = AddObject(0, 1000, 11000, 2000, "A", kObjectSelected);
        m_b = AddObject(1, 5000, 8000, 40000, "B", kObjectSelected);
        m_c = AddObject(0, 20000, 21000, 0, "C", 0);
        m_a->fadeIn = 500;
        m_a->fadeOut = 500;
        m_b->volume = 30000;
    }

    // Adds an object to the arrangement that plays m_source from sourceStart, names it, and
    // returns it for the tests to inspect.
    PlayListEntry* AddObject(int trackIndex, SampleIndex start, SampleIndex end, SampleIndex sourceStart,
                             const char* name, std::uint32_t flags)
    {
        PlayListEntry* object = AddSourceObject(m_vip, trackIndex, start, end, m_source, sourceStart, flags);
        SetEntryName(object, name);
        return object;
    }

    // Clears the selected flag on all three objects first, so only the listed ones end up
    // selected. An empty list leaves none selected.
    void Select(std::initializer_list<PlayListEntry*> selected)
    {
        for (PlayListEntry* object : {m_a, m_b, m_c})
            object->flags &= ~kObjectSelected;
        for (PlayListEntry* object : selected)
            object->flags |= kObjectSelected;
    }

    // The object's bytes, to tell that nothing at all changed.
    static std::vector<unsigned char> Bytes(const PlayListEntry* object)
    {
        // Copying the whole struct lets a test compare every field at once, including ones it does
        // not name.
        std::vector<unsigned char> bytes(sizeof *object);
        std::memcpy(bytes.data(), object, sizeof *object);
        return bytes;
    }

    static void Set(QWidget* dialog, const char* name, const QString& text)
    {
        Control<QLineEdit>(dialog, name)->setText(text);
    }

    std::vector<PlayListEntry*> TrackObjects(int trackIndex)
    {
        std::vector<PlayListEntry*> objects;
        // Returns the track's objects in list order, which the tests use to check that a moved
        // object is re-sorted by start.
        for (PlayListEntry* object : Nodes<PlayListEntry>(GetTrack(m_vip, trackIndex)->objects))
            objects.push_back(object);
        return objects;
    }

    Project* m_source = nullptr;
    Project* m_vip = nullptr;
    PlayListEntry* m_a = nullptr;
    PlayListEntry* m_b = nullptr;
    PlayListEntry* m_c = nullptr;
};

TEST_F(DialogObjectEditorTest, FieldsShowTheFirstSelectedObject)
{
    Select({m_a});
    ObjectEditorDialog dialog(m_vip);
    EXPECT_EQ(dialog.ObjectCount(), 1);
    // A's untouched volume shows as 65535, and with box 194 ticked the volume field is disabled.
    EXPECT_EQ(Control<QLineEdit>(&dialog, "193")->text(), "65535");
    EXPECT_TRUE(Control<QCheckBox>(&dialog, "194")->isChecked());
    EXPECT_FALSE(Control<QLineEdit>(&dialog, "193")->isEnabled());
    EXPECT_EQ(Control<QLineEdit>(&dialog, "198")->text(), "500");
    EXPECT_FALSE(Control<QCheckBox>(&dialog, "199")->isChecked());
    EXPECT_EQ(Control<QLineEdit>(&dialog, "196")->text(), "500");
    // Times show in the project's unit, here plain frames with dots grouping thousands, so
    // "11.000" is 11000.
    EXPECT_EQ(Control<QLineEdit>(&dialog, "106")->text(), "1.000");
    EXPECT_EQ(Control<QLineEdit>(&dialog, "107")->text(), "11.000");
}

TEST_F(DialogObjectEditorTest, OkWithoutChangesLeavesTheObjectsAndTheProjectAlone)
{
    // SetUp already selected A and B, and nothing is changed before accepting.
    const std::int32_t counter = m_vip->changeCounter;
    const std::vector<unsigned char> before = Bytes(m_a);
    ObjectEditorDialog dialog(m_vip);
    dialog.accept();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    // Unchanged fields write nothing, so the change counter and A's bytes stay the same.
    EXPECT_FALSE(dialog.ChangedObjects());
    EXPECT_EQ(m_vip->changeCounter, counter);
    EXPECT_EQ(Bytes(m_a), before);
}

TEST_F(DialogObjectEditorTest, EditsVolumeFadesAndPositionOfOneObject)
{
    Select({m_a});
    const std::int32_t counter = m_vip->changeCounter;
    ObjectEditorDialog dialog(m_vip);
    // Unticking 194 enables the volume field so its value is taken.
    Control<QCheckBox>(&dialog, "194")->setChecked(false);
    Set(&dialog, "193", "20000");
    // "1.500" reads as 1500 frames, since the dots only group digits.
    Set(&dialog, "198", "1.500");
    // Ticking 197 sets the fade out to zero, as the expected fadeOut of 0 shows.
    Control<QCheckBox>(&dialog, "197")->setChecked(true);
    Set(&dialog, "106", "30.000");
    dialog.accept();

    ASSERT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_TRUE(Messages().empty());
    EXPECT_EQ(m_a->volume, 20000);
    EXPECT_EQ(m_a->fadeIn, 1500);
    EXPECT_EQ(m_a->fadeOut, 0);
    // A new start moves the object; its source window stays.
    EXPECT_EQ(m_a->start, 30000);
    EXPECT_EQ(m_a->end, 40000);
    EXPECT_EQ(m_a->sourceStart, 2000);
    EXPECT_EQ(m_a->sourceEnd, 12000);
    // C starts at 20000, so A, now at 30000, comes after it in track 0's list.
    EXPECT_EQ(TrackObjects(0), (std::vector<PlayListEntry*>{m_c, m_a})) << "the track stays ordered by start";
    // One accept with changes counts as one change to the project.
    EXPECT_EQ(m_vip->changeCounter, counter + 1);
}

TEST_F(DialogObjectEditorTest, NewEndResizesAndTheSourceWindowFollows)
{
    Select({m_a});
    ObjectEditorDialog dialog(m_vip);
    // A new end keeps the start and the source start, and the source end moves by the same amount:
    // end 11000 → 4000 gives source end 12000 → 5000.
    Set(&dialog, "107", "4000");
    dialog.accept();
    EXPECT_EQ(m_a->start, 1000);
    EXPECT_EQ(m_a->end, 4000);
    EXPECT_EQ(m_a->sourceStart, 2000);
    EXPECT_EQ(m_a->sourceEnd, 5000);
    EXPECT_TRUE(ObjectIsConsistent(m_a));
}

TEST_F(DialogObjectEditorTest, TimesAreReadAndWrittenInTheProjectUnit)
{
    // In milliseconds at 44100 Hz, A's start of 44100 frames is 1000 ms, shown as "1.000 ms".
    m_vip->timeUnit = kUnitMilliseconds;
    Select({m_a});
    m_a->start = 44100;
    m_a->end = 54100;
    ObjectEditorDialog dialog(m_vip);
    EXPECT_EQ(Control<QLineEdit>(&dialog, "106")->text(), "1.000 ms");
    Set(&dialog, "106", "2.000 ms");
    dialog.accept();
    // 2000 ms is 88200 frames, and the end follows to keep A's 10000-frame length.
    EXPECT_EQ(m_a->start, 88200);
    EXPECT_EQ(m_a->end, 98200);
}

TEST_F(DialogObjectEditorTest, ObjectsPassingTheEndGrowTheProject)
{
    Select({m_a});
    ObjectEditorDialog dialog(m_vip);
    // A start of 95000 plus A's 10000-frame length ends at 105000, past the project's 100000. The
    // expected length of 131250 is a quarter more than that new end.
    Set(&dialog, "106", "95.000");
    dialog.accept();
    EXPECT_EQ(m_a->end, 105000);
    EXPECT_EQ(m_vip->length, 131250);
}

// One refused edit: the field to type into, its text, and the message the dialog must show.
struct Refusal {
    const char* field;
    const char* text;
    const char* message;
};

// Runs the refusal test once for each Refusal value listed below.
class DialogObjectEditorRefusal : public DialogObjectEditorTest, public testing::WithParamInterface<Refusal> {};

TEST_P(DialogObjectEditorRefusal, BrokenObjectsAreRefusedAndTheDialogStaysOpen)
{
    const Refusal& r = GetParam();
    Select({m_a});
    const std::vector<unsigned char> before = Bytes(m_a);
    ObjectEditorDialog dialog(m_vip);
    // All three boxes are cleared, so the typed volume or fade field is the one that counts.
    Control<QCheckBox>(&dialog, "194")->setChecked(false);
    Control<QCheckBox>(&dialog, "199")->setChecked(false);
    Control<QCheckBox>(&dialog, "197")->setChecked(false);
    Set(&dialog, r.field, QString::fromLatin1(r.text));
    dialog.accept();

    EXPECT_EQ(Messages(), (std::vector<std::string>{r.message}));
    // A refusal keeps the dialog open instead of accepting it.
    EXPECT_NE(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(Bytes(m_a), before) << "the object is unchanged";
}

// Each case is worked against A (1000..11000, source from 2000). An end of 1000 equals the start.
// "60.000" needs source up to 61000, but the source holds 50000, so A can be at most 48000 long. A
// start of 2147483000 plus the 10000-frame length passes the 32-bit signed limit of 2147483647. A
// fade in of 10001 exceeds the 10000 length. A fade out of 9501 plus A's fade in of 500 makes
// 10001. An end of 1900 leaves 900 frames for fades of 500 each.
INSTANTIATE_TEST_SUITE_P(
    Invariants, DialogObjectEditorRefusal,
    testing::Values(Refusal{"193", "70000", "The volume must be a number from 0 to 65535."},
                    Refusal{"193", "-1", "The volume must be a number from 0 to 65535."},
                    Refusal{"107", "1000", "The end time must lie after the start time."},
                    Refusal{"107", "900", "The end time must lie after the start time."},
                    Refusal{"107", "60.000",
                            "The object would end behind the end of its source track (at most 48.000 long)."},
                    Refusal{"106", "2147483000", "The end time is too large."},
                    Refusal{"198", "10.001", "The fade in is longer than the object."},
                    Refusal{"196", "9.501", "Fade in and fade out together are longer than the object."},
                    // Shortening the object below its fades.
                    Refusal{"107", "1.900", "Fade in and fade out together are longer than the object."}),
    [](const auto& test) {
        // Names each case after its field and text.
        return CaseName({test.param.field, test.param.text});
    });

TEST_F(DialogObjectEditorTest, LockedObjectsKeepTheirPlace)
{
    Select({m_a});
    // Moving or resizing is refused for a locked object, while other fields are still applied.
    m_a->flags |= kObjectLocked;
    ObjectEditorDialog dialog(m_vip);
    Set(&dialog, "106", "5000");
    dialog.accept();
    EXPECT_EQ(Messages(), (std::vector<std::string>{"Locked objects cannot be moved or resized."}));
    EXPECT_EQ(m_a->start, 1000);

    ClearMessages();
    // The same dialog, left open by the refusal, is accepted again with the start set back to its
    // own value, so only the volume changes.
    Set(&dialog, "106", "1.000");
    Set(&dialog, "193", "100");
    Control<QCheckBox>(&dialog, "194")->setChecked(false);
    dialog.accept();
    EXPECT_TRUE(Messages().empty());
    EXPECT_EQ(m_a->volume, 100) << "a locked object still takes a new volume";
}

TEST_F(DialogObjectEditorTest, SeveralObjectsTakeTheSameChange)
{
    Select({m_a, m_b});
    ObjectEditorDialog dialog(m_vip);
    EXPECT_EQ(dialog.ObjectCount(), 2);
    // ObjectCount counts the selected objects, and the info label starts with that count.
    EXPECT_TRUE(Control<QLabel>(&dialog, "selectionInfo")->text().startsWith("2 selected objects"));
    Control<QCheckBox>(&dialog, "194")->setChecked(false);
    Set(&dialog, "193", "12345");
    Set(&dialog, "106", "3.000");  // the first object moves by +2000
    Set(&dialog, "107", "13.500"); // its end by +2500: each object grows by 500
    // SetBackgroundColour sets the colour without the chooser, and the colour goes to every
    // selected object.
    dialog.SetBackgroundColour(0x123456);
    dialog.accept();

    ASSERT_EQ(dialog.result(), QDialog::Accepted) << (Messages().empty() ? "" : Messages().front());
    EXPECT_EQ(m_a->start, 3000);
    EXPECT_EQ(m_a->end, 13500);
    // A's source end follows its new length of 10500: 2000 + 10500 = 12500.
    EXPECT_EQ(m_a->sourceEnd, 12500);
    EXPECT_EQ(m_b->start, 7000);
    // B moves by the same 2000 and grows by the same 500: 5000..8000 becomes 7000..10500, with
    // source 40000..43500.
    EXPECT_EQ(m_b->end, 10500);
    EXPECT_EQ(m_b->sourceStart, 40000);
    EXPECT_EQ(m_b->sourceEnd, 43500);
    EXPECT_EQ(m_a->volume, 12345);
    EXPECT_EQ(m_b->volume, 12345);
    EXPECT_EQ(m_a->backgroundColour, 0x123456u);
    EXPECT_EQ(m_b->backgroundColour, 0x123456u);
    EXPECT_EQ(m_a->fadeIn, 500) << "fields left alone keep each object's value";
    EXPECT_EQ(m_b->fadeIn, 0);
    EXPECT_EQ(m_c->start, 20000) << "unselected objects are not touched";
    EXPECT_EQ(m_c->volume, kVolumeUnity);
}

TEST_F(DialogObjectEditorTest, OneObjectThatCannotTakeTheChangeStopsAll)
{
    Select({m_a, m_b});
    const std::vector<unsigned char> beforeA = Bytes(m_a);
    const std::vector<unsigned char> beforeB = Bytes(m_b);
    ObjectEditorDialog dialog(m_vip);
    // A could end 8000 later, but B's source window ends 7000 before its
    // source's end.
    Set(&dialog, "107", "19.000");
    dialog.accept();

    // The message names the object that cannot take the change. The "10.000" limit is B's 50000 −
    // 40000 frames of source.
    EXPECT_EQ(Messages(), (std::vector<std::string>{"The object would end behind the end of its source track "
                                                    "(at most 10.000 long). (object \"B\")"}));
    EXPECT_NE(dialog.result(), QDialog::Accepted);
    // The edit is all-or-nothing: A, which could take it, is also left byte-for-byte unchanged.
    EXPECT_EQ(Bytes(m_a), beforeA);
    EXPECT_EQ(Bytes(m_b), beforeB);
}

TEST_F(DialogObjectEditorTest, MovingSeveralObjectsStopsAtTheProjectStart)
{
    m_b->start = 500;
    m_b->end = 3500;
    Select({m_a, m_b});
    const std::vector<unsigned char> beforeA = Bytes(m_a);
    ObjectEditorDialog dialog(m_vip);
    Set(&dialog, "106", "0"); // A moves back by 1000, B would start at -500
    dialog.accept();

    EXPECT_EQ(Messages(),
              (std::vector<std::string>{"The start time lies before the beginning of the project. (object \"B\")"}));
    // A's snapshot matches, so no object moved, even though A alone would fit.
    EXPECT_EQ(Bytes(m_a), beforeA);
    EXPECT_EQ(m_b->start, 500);
}

TEST_F(DialogObjectEditorTest, ColourButtonsUseTheColourChooser)
{
    Select({m_a});
    ObjectEditorDialog dialog(m_vip);
    // The answer handles the chooser that the button opens, which must be Qt's own dialog rather
    // than the native one.
    AnswerNextDialog([](QDialog* asked) {
        auto* chooser = qobject_cast<QColorDialog*>(asked);
        ASSERT_NE(chooser, nullptr);
        EXPECT_TRUE(chooser->testOption(QColorDialog::DontUseNativeDialog));
        chooser->setCurrentColor(QColor(10, 20, 30));
        chooser->accept();
    });
    // "202" sets the object colour and "203" the background colour, as the results below show.
    Control<QPushButton>(&dialog, "202")->click();
    AnswerNextDialog([](QDialog* asked) { asked->reject(); });
    Control<QPushButton>(&dialog, "203")->click();
    dialog.accept();

    // QColor(10, 20, 30) is stored as 0x1E140A: red 10 in the low byte, green 20 in the middle
    // byte and blue 30 in the high byte.
    EXPECT_EQ(m_a->colour, 0x1E140Au);
    EXPECT_EQ(m_a->backgroundColour, 0xFFFFFFu) << "a cancelled chooser changes nothing";
}

TEST_F(DialogObjectEditorTest, CommandNeedsAVirtualProjectAndASelection)
{
    // The command checks the project kind first, so a plain project gets the message and no
    // editor.
    RunObjectEditor(nullptr, m_source);
    EXPECT_EQ(Messages(), (std::vector<std::string>{"This operation is only available with virtual projects!"}));

    ClearMessages();
    // With no selection, the command refuses with a message instead of opening the dialog.
    Select({});
    RunObjectEditor(nullptr, m_vip);
    EXPECT_EQ(Messages(), (std::vector<std::string>{"No object selected !"}));
}

TEST_F(DialogObjectEditorTest, CommandAppliesTheEdit)
{
    Select({m_b});
    AnswerNextDialog([](QDialog* editor) {
        // The command opens the dialog named "dialog136", and accepting it applies the fade to B.
        EXPECT_EQ(editor->objectName(), "dialog136");
        Control<QCheckBox>(editor, "199")->setChecked(false);
        Control<QLineEdit>(editor, "198")->setText("1000");
        editor->accept();
    });
    RunObjectEditor(nullptr, m_vip);
    EXPECT_EQ(m_b->fadeIn, 1000);
}

TEST_F(DialogObjectEditorTest, ObjectNameDialogAsksForTheName)
{
    AnswerNextDialog([](QDialog* asked) {
        EXPECT_EQ(asked->windowTitle(), "Object Name");
        EXPECT_EQ(asked->objectName(), "dialog121");
        EXPECT_EQ(Control<QLineEdit>(asked, "101")->text(), "Object");
        Control<QLineEdit>(asked, "101")->setText("Verse");
        asked->accept();
    });
    EXPECT_EQ(AskObjectName(nullptr), std::optional<std::string>("Verse"));

    // Rejecting gives no name at all, not an empty one.
    AnswerNextDialog([](QDialog* asked) { asked->reject(); });
    EXPECT_EQ(AskObjectName(nullptr), std::nullopt);
}

TEST_F(DialogObjectEditorTest, DrawmodeDialogMirrorsAndWritesTheBits)
{
    // Bits 0x13 and 0x100 of the first value and 0x02 of the second are set, and active mode 0
    // ticks radio 134.
    ObjectDrawmodeDialog dialog(0x13 | 0x100, 0x02, 0);
    EXPECT_TRUE(Control<QCheckBox>(&dialog, "125")->isChecked());
    EXPECT_TRUE(Control<QCheckBox>(&dialog, "126")->isChecked());
    EXPECT_FALSE(Control<QCheckBox>(&dialog, "127")->isChecked());
    EXPECT_FALSE(Control<QCheckBox>(&dialog, "128")->isChecked());
    EXPECT_TRUE(Control<QCheckBox>(&dialog, "136")->isChecked());
    EXPECT_FALSE(Control<QCheckBox>(&dialog, "148")->isChecked());
    EXPECT_TRUE(Control<QCheckBox>(&dialog, "130")->isChecked());
    EXPECT_TRUE(Control<QRadioButton>(&dialog, "134")->isChecked());

    // Unticking 136 clears 0x10 of the first value. The 0x100 bit has no box and stays.
    Control<QCheckBox>(&dialog, "136")->setChecked(false);
    Control<QCheckBox>(&dialog, "149")->setChecked(true);
    Control<QCheckBox>(&dialog, "132")->setChecked(true);
    Control<QRadioButton>(&dialog, "133")->setChecked(true);
    EXPECT_EQ(dialog.Def1(), 0x03 | 0x100) << "bits the dialog does not show are kept";
    // Ticking 149 and 132 adds 0x28 to the second value's 0x02, and radio 133 selects mode 1.
    EXPECT_EQ(dialog.Def2(), 0x2A);
    EXPECT_EQ(dialog.ActiveMode(), 1);
}

TEST_F(DialogObjectEditorTest, DrawmodeCommandStoresTheSettingsOnOkOnly)
{
    // Unticking 135 clears 0x10, turning 0x12 into 0x02.
    gSettings.objectDrawMode2 = 0x12;
    AnswerNextDialog([](QDialog* asked) {
        Control<QCheckBox>(asked, "135")->setChecked(false); // "Background" of mode 2
        Control<QRadioButton>(asked, "133")->setChecked(true);
        asked->accept();
    });
    RunObjectDrawmode(nullptr, m_vip);
    EXPECT_EQ(gSettings.objectDrawMode2, 0x02);
    // The first value reads 19 (0x13) after the accepted dialog, which did not touch it.
    EXPECT_EQ(gSettings.objectDrawMode1, 19);
    EXPECT_EQ(m_vip->objectDrawMode, 1);

    AnswerNextDialog([](QDialog* asked) {
        Control<QCheckBox>(asked, "125")->setChecked(false);
        Control<QRadioButton>(asked, "134")->setChecked(true);
        asked->reject();
    });
    RunObjectDrawmode(nullptr, m_vip);
    // The rejected dialog's unticked box and radio choice are discarded, so both values stay as
    // before.
    EXPECT_EQ(gSettings.objectDrawMode1, 19);
    EXPECT_EQ(m_vip->objectDrawMode, 1);
}

} // namespace
} // namespace twrtest
