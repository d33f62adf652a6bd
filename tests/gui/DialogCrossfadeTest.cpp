/*
 * Tests the crossfade dialog and command on a virtual project whose two tracks draw on a
 * 10000-sample source at 22050 Hz. The dialog writes gSettings.crossFadeLength as soon as a field
 * is left or a range is fetched, so Cancel does not restore it. RunObjectCrossfade opens the
 * dialog, which AnswerNextDialog answers here, and then moves the two selected objects so that
 * they overlap.
 */
#include "DialogTestSupport.h"

#include "commands/ObjectDialogCommands.h"
#include "core/PlayListEntry.h"
#include "core/Pools.h"
#include "dialogs/CrossfadeParameterDialog.h"
#include "edit/PlayListEntryOps.h"

#include <QPushButton>

using namespace twr;

namespace twrtest {
namespace {

// A virtual project of two tracks over a 10000-sample source, 22050 Hz.
class DialogCrossfadeTest : public DialogTest {
protected:
    void SetUp() override
    {
        DialogTest::SetUp();
        m_source = NewProject({.length = 10000, .sampleRate = 22050, .name = "SOURCE.RAP"});
        m_vip = NewProject(
            {.length = 20000, .tracks = 2, .kind = ProjectKind::Virtual, .sampleRate = 22050, .name = "ARRANGE.VIP"});
        ASSERT_TRUE(m_source && m_vip);
        // Every test starts from 1000 samples, which the samples field shows grouped as "1.000".
        gSettings.crossFadeLength = 1000;
    }

    // Places a selected object on the given track from start to end, playing the source from
    // sourceStart.
    PlayListEntry* AddObject(int trackIndex, SampleIndex start, SampleIndex end, SampleIndex sourceStart)
    {
        return AddSourceObject(m_vip, trackIndex, start, end, m_source, sourceStart, kObjectSelected);
    }

    Project* m_source = nullptr;
    Project* m_vip = nullptr;
};

TEST_F(DialogCrossfadeTest, LeavingAFieldStoresTheLengthAtOnceAndRewritesTheOthers)
{
    CrossfadeParameterDialog dialog(m_vip);
    EXPECT_EQ(Control<QLineEdit>(&dialog, "205")->text(), "1.000");
    Enter(&dialog, "205", "48000");
    EXPECT_EQ(gSettings.crossFadeLength, 48000);
    // 48000 samples at 22050 Hz is 2.1768 s, shown cut to 2.176; the last field reads 00:02:04,
    // and 04 fits 0.176 s counted in twenty-fourths.
    EXPECT_EQ(Control<QLineEdit>(&dialog, "206")->text(), "2.176 ms");
    EXPECT_EQ(Control<QLineEdit>(&dialog, "207")->text(), "00:02:04");
    // Rejecting does not undo the length that was stored when the field was left.
    dialog.reject();
    EXPECT_EQ(gSettings.crossFadeLength, 48000);

    // A field read in its own unit: 1500 ms at 22050 Hz.
    Enter(&dialog, "206", "1500");
    // 1.5 s × 22050 = 33075 samples, and 0.5 s is 12 twenty-fourths in the last field.
    EXPECT_EQ(dialog.Duration(), 33075);
    EXPECT_EQ(Control<QLineEdit>(&dialog, "207")->text(), "00:01:12");
}

TEST_F(DialogCrossfadeTest, GetRangeTakesTheMarkedLengthAndRefusesACursor)
{
    CrossfadeParameterDialog dialog(m_vip);
    // Start equal to end is a cursor, not a range, so the button reports it and keeps 1000.
    m_vip->currentRange = {300, 300, 0, 0};
    Control<QPushButton>(&dialog, "212")->click();
    EXPECT_EQ(Messages(), (std::vector<std::string>{"No range marked !"}));
    EXPECT_EQ(gSettings.crossFadeLength, 1000);
    m_vip->currentRange = {300, 2800, 0, 0};
    Control<QPushButton>(&dialog, "212")->click();
    // 2800 − 300 = 2500 samples, stored at once.
    EXPECT_EQ(gSettings.crossFadeLength, 2500);
    EXPECT_EQ(Control<QLineEdit>(&dialog, "205")->text(), "2.500");
}

TEST_F(DialogCrossfadeTest, CrossfadeCommandOverlapsTheTwoSelectedObjects)
{
    PlayListEntry* x = AddObject(0, 0, 1000, 0);
    PlayListEntry* y = AddObject(1, 1200, 3000, 2000);
    AnswerNextDialog([](QDialog* dialog) {
        Enter(dialog, "205", "100");
        dialog->accept();
    });
    // The gap from x's end at 1000 to y's start at 1200 is centred on 1100; a 100-sample fade puts
    // x's end at 1100 + 50 = 1150 and y's start at 1100 − 50 = 1050.
    RunObjectCrossfade(nullptr, m_vip);
    EXPECT_TRUE(Messages().empty());
    EXPECT_EQ(x->end, 1150);
    EXPECT_EQ(x->fadeOut, 100);
    EXPECT_EQ(y->start, 1050);
    EXPECT_EQ(y->fadeIn, 100);
    // y moved 150 earlier, so its sourceStart drops from 2000 to 1850 and the audio already under
    // y stays where it was.
    EXPECT_EQ(y->sourceStart, 1850);
}

TEST_F(DialogCrossfadeTest, CancelLeavesTheObjectsAlone)
{
    PlayListEntry* x = AddObject(0, 0, 1000, 0);
    PlayListEntry* y = AddObject(1, 1200, 3000, 2000);
    // A cancelled dialog stops the command before any object is touched.
    AnswerNextDialog([](QDialog* dialog) { dialog->reject(); });
    RunObjectCrossfade(nullptr, m_vip);
    EXPECT_EQ(x->end, 1000);
    EXPECT_EQ(y->start, 1200);
}

} // namespace
} // namespace twrtest
