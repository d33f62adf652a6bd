/*
 * Drives RasterDefinitionDialog and BarDefinitionsDialog against a physical or virtual project
 * made for each test, reading results back from the project's raster and bar fields. Tests check
 * which raster choices are enabled when a dialog opens. They trace how the range and free-bar
 * buttons turn a marked range and a beat count into step and offset, and how typing a tempo or
 * choosing fixed bar recomputes the step. They also check how the closing buttons store rasterOn
 * and rasterKind. Refusals are checked twice: through the messages collected by the DialogTest
 * fixture, and by project fields that must stay unchanged.
 */
#include "DialogTestSupport.h"

#include "dialogs/BarDefinitionsDialog.h"
#include "dialogs/RasterDefinitionDialog.h"

#include <QPushButton>
#include <QRadioButton>

using namespace twr;

namespace twrtest {
namespace {

class DialogRasterDefinitionTest : public DialogTest {
protected:
    // The base SetUp runs first so the engine lists and saved settings exist before NewProject
    // adds a project; the ASSERT stops the test if it could not be made.
    void SetUp() override
    {
        DialogTest::SetUp();
        // A new physical project: raster off, fixed bar, one beat at 120 BPM.
        m_project = NewProject({.length = 200000});
        ASSERT_TRUE(m_project);
    }

    // QLineEdit::setText raises textChanged but not textEdited, which Qt raises only for user
    // edits; emitting it here reaches the dialog's per-keystroke handler as typing would.
    static void TypeTempo(QWidget* dialog, const QString& text)
    {
        // The field named "160" is the one that shows the project's tempo (it reads "120" on a new
        // project).
        auto* edit = Control<QLineEdit>(dialog, "160");
        edit->setText(text);
        emit edit->textEdited(text);
    }

    // Owned by the fixture's project list, so it stays valid until TearDown.
    Project* m_project = nullptr;
};

TEST_F(DialogRasterDefinitionTest, OpeningShowsKindAndEnablesWhatTheProjectAllows)
{
    // A zero step is what keeps the range and free-bar choices disabled below.
    m_project->rasterStep = 0;
    RasterDefinitionDialog dialog(m_project);

    EXPECT_TRUE(Control<QRadioButton>(&dialog, "choiceFixedBar")->isChecked());
    EXPECT_EQ(dialog.CurrentChoice(), RasterDefinitionDialog::FixedBar);
    EXPECT_EQ(Control<QLineEdit>(&dialog, "160")->text(), "120");
    EXPECT_EQ(Control<QLineEdit>(&dialog, "174")->text(), "4");
    EXPECT_FALSE(Control<QRadioButton>(&dialog, "choiceObject")->isEnabled()) << "objects: virtual only";
    EXPECT_FALSE(Control<QRadioButton>(&dialog, "choiceRange")->isEnabled()) << "no step yet";
    EXPECT_FALSE(Control<QRadioButton>(&dialog, "choiceFreeBar")->isEnabled());
    EXPECT_FALSE(Control<QPushButton>(&dialog, "173")->isEnabled()) << "no range marked";
    EXPECT_FALSE(Control<QPushButton>(&dialog, "170")->isEnabled());

    m_project->currentRange = {10, 20, 0, 0};
    // A virtual project opens on the Object choice. With a range marked on it, both range buttons
    // are enabled.
    auto vip = NewProject({.length = 1000, .kind = ProjectKind::Virtual, .name = "V.VIP"});
    vip->currentRange = {10, 20, 0, 0};
    RasterDefinitionDialog virtualDialog(vip);
    EXPECT_TRUE(Control<QRadioButton>(&virtualDialog, "choiceObject")->isChecked());
    EXPECT_TRUE(Control<QRadioButton>(&virtualDialog, "choiceObject")->isEnabled());
    EXPECT_TRUE(Control<QPushButton>(&virtualDialog, "173")->isEnabled());
    EXPECT_TRUE(Control<QPushButton>(&virtualDialog, "170")->isEnabled());
}

// One row: the button to click, the marked range, the beat text typed into "174", and the step and
// offset the project must end with.
struct GetRangeCase {
    const char* button;
    SampleIndex start;
    SampleIndex end;
    const char* beats;
    std::int32_t step;
    std::int32_t offset;
};

class DialogRasterGetRange : public DialogRasterDefinitionTest, public testing::WithParamInterface<GetRangeCase> {};

TEST_P(DialogRasterGetRange, StepAndOffsetComeFromTheMarkedRange)
{
    const GetRangeCase& c = GetParam();
    m_project->currentRange = {c.start, c.end, 100, -100};
    m_project->rasterStep = 0;
    RasterDefinitionDialog dialog(m_project);
    // The beat count is typed before the click because the free-bar button reads it at click time.
    Control<QLineEdit>(&dialog, "174")->setText(QString::fromLatin1(c.beats));
    Control<QPushButton>(&dialog, c.button)->click();

    EXPECT_EQ(m_project->rasterStep, c.step);
    EXPECT_EQ(m_project->rasterOffset, c.offset);
    EXPECT_TRUE(Control<QRadioButton>(&dialog, "choiceRange")->isEnabled());
    EXPECT_TRUE(Control<QRadioButton>(&dialog, "choiceFreeBar")->isEnabled());
    EXPECT_TRUE(Messages().empty());
}

// "173" gives step = end − start and offset = start mod step: 45100 − 1000 = 44100, offset 1000;
// 130000 − 100000 = 30000, 100000 mod 30000 = 10000. "170" divides the range by the beats: 44100 /
// 4 = 11025 with 30000 mod 11025 = 7950; 44100 / 3 = 14700 with 30000 mod 14700 = 600.
INSTANTIATE_TEST_SUITE_P(RangeAndFreeBar, DialogRasterGetRange,
                         testing::Values(GetRangeCase{"173", 1000, 45100, "4", 44100, 1000},
                                         GetRangeCase{"173", 100000, 130000, "4", 30000, 10000},
                                         GetRangeCase{"170", 3000, 47100, "4", 11025, 3000},
                                         GetRangeCase{"170", 30000, 74100, "4", 11025, 7950},
                                         GetRangeCase{"170", 30000, 74100, "3", 14700, 600},
                                         GetRangeCase{"170", 10, 13, "8", 1, 0}), // 3 / 8 = 0 becomes 1
                         [](const auto& test) {
                             const GetRangeCase& c = test.param;
                             // The beat text is part of the name because it alone separates the
                             // two 30000–74100 cases.
                             return CaseName({c.button, std::to_string(c.start), std::to_string(c.end), c.beats});
                         });

TEST_F(DialogRasterDefinitionTest, GetRangeRefusesACursorAndABadBeatCount)
{
    // Sentinel values: the checks at the end prove that every refused call left step and offset
    // alone.
    m_project->rasterStep = 777;
    m_project->rasterOffset = 7;
    // Start equal to end is a cursor, not a range, so both range calls refuse it with the same
    // message.
    m_project->currentRange = {500, 500, 0, 0};
    RasterDefinitionDialog dialog(m_project);
    dialog.GetRangeForRange();
    dialog.GetRangeForFreeBar();
    EXPECT_EQ(Messages(), (std::vector<std::string>{"No range marked !", "No range marked !"}));

    ClearMessages();
    // A valid range now, so only the beat count can fail: 0 and 33 lie just outside 1..32, −2 is
    // negative and "many" is no number. Each one posts one message.
    m_project->currentRange = {0, 1000, 0, 0};
    for (const char* beats : {"0", "33", "-2", "many"}) {
        Control<QLineEdit>(&dialog, "174")->setText(QString::fromLatin1(beats));
        dialog.GetRangeForFreeBar();
    }
    EXPECT_EQ(Messages().size(), 4u);
    EXPECT_EQ(Messages().front(), "The number of beats must be from 1 to 32.");
    EXPECT_EQ(m_project->rasterStep, 777);
    EXPECT_EQ(m_project->rasterOffset, 7);
}

TEST_F(DialogRasterDefinitionTest, TempoFieldSetsTheFixedBarRasterWhileTyping)
{
    m_project->rasterOffset = 99;
    RasterDefinitionDialog dialog(m_project);
    TypeTempo(&dialog, "90");
    // 29400 = 44100 × 60 / 90, the same samples-per-beat rule that gives 44100 at 60 BPM in
    // ChoosingFixedBarAppliesTheTempo. Typing a tempo also resets the offset of 99 to 0.
    EXPECT_EQ(m_project->rasterStep, 29400);
    EXPECT_EQ(m_project->rasterOffset, 0);
    EXPECT_FLOAT_EQ(m_project->tempo, 90.0f);

    // An empty field while typing defines no beat: nothing changes.
    TypeTempo(&dialog, "");
    EXPECT_EQ(m_project->rasterStep, 29400);
    EXPECT_FLOAT_EQ(m_project->tempo, 90.0f);
    EXPECT_TRUE(Messages().empty());
}

TEST_F(DialogRasterDefinitionTest, ChoosingTheRangeRasterNeedsAStep)
{
    auto vip = NewProject({.length = 1000, .kind = ProjectKind::Virtual, .name = "V.VIP"});
    vip->rasterStep = 0;
    RasterDefinitionDialog dialog(vip);
    // With step 0 the Range choice is refused (the message text ends in a space), and the virtual
    // project's Object choice stays.
    dialog.ChooseRange();
    EXPECT_EQ(Messages(), (std::vector<std::string>{"No raster defined ! "}));
    EXPECT_EQ(dialog.CurrentChoice(), RasterDefinitionDialog::Object);

    // No new dialog is needed: ChooseRange reads the project's step at the time of the call.
    vip->rasterStep = 100;
    dialog.ChooseRange();
    EXPECT_EQ(dialog.CurrentChoice(), RasterDefinitionDialog::Range);
}

TEST_F(DialogRasterDefinitionTest, ChoosingFixedBarAppliesTheTempo)
{
    // Kind 2 is the value the Range choice stores (see RasterOnAndOffStoreKindAndTempo), so the
    // click below switches away from it.
    m_project->rasterKind = 2;
    m_project->rasterStep = 5;
    m_project->rasterOffset = 3;
    m_project->tempo = 60.0f;
    RasterDefinitionDialog dialog(m_project);
    Control<QRadioButton>(&dialog, "choiceFixedBar")->click();
    EXPECT_EQ(dialog.CurrentChoice(), RasterDefinitionDialog::FixedBar);
    EXPECT_EQ(m_project->rasterStep, 44100);
    EXPECT_EQ(m_project->rasterOffset, 0);
}

TEST_F(DialogRasterDefinitionTest, RasterOnAndOffStoreKindAndTempo)
{
    // A range of 0..4410 gives step 4410 through "173", which in turn enables the Range choice.
    m_project->currentRange = {0, 4410, 0, 0};
    {
        RasterDefinitionDialog dialog(m_project);
        Control<QPushButton>(&dialog, "173")->click();
        Control<QRadioButton>(&dialog, "choiceRange")->click();
        // Button "1" accepts: it stores raster on together with the Range kind 2.
        Control<QPushButton>(&dialog, "1")->click();
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
    }
    EXPECT_EQ(m_project->rasterOn, 1);
    EXPECT_EQ(m_project->rasterKind, 2);
    EXPECT_EQ(m_project->rasterStep, 4410);

    {
        // A fresh dialog opens from the stored state. Button "2" closes with raster off, yet the
        // free-bar kind 4 is still stored.
        RasterDefinitionDialog dialog(m_project);
        Control<QRadioButton>(&dialog, "choiceFreeBar")->click();
        Control<QPushButton>(&dialog, "2")->click();
    }
    EXPECT_EQ(m_project->rasterOn, 0);
    EXPECT_EQ(m_project->rasterKind, 4);
}

TEST_F(DialogRasterDefinitionTest, NoKindStaysNoKind)
{
    m_project->rasterKind = 0;
    RasterDefinitionDialog dialog(m_project);
    EXPECT_EQ(dialog.CurrentChoice(), RasterDefinitionDialog::None);
    // The None choice survives accept, and accept still turns the raster on.
    dialog.accept();
    EXPECT_EQ(m_project->rasterKind, 0);
    EXPECT_EQ(m_project->rasterOn, 1);
}

TEST_F(DialogRasterDefinitionTest, RasterOnRefusesAnUnusableTempo)
{
    RasterDefinitionDialog dialog(m_project);
    // A tempo of 0 is not applied while typing, so the project keeps 120 BPM.
    TypeTempo(&dialog, "0");
    dialog.accept();
    EXPECT_EQ(Messages(), (std::vector<std::string>{"The tempo must be greater than 0 and at most 10000 BPM."}));
    EXPECT_EQ(m_project->rasterOn, 0) << "the dialog stays open";
    EXPECT_FLOAT_EQ(m_project->tempo, 120.0f);

    dialog.reject(); // "Raster off" keeps the project's tempo
    EXPECT_FLOAT_EQ(m_project->tempo, 120.0f);
}

TEST_F(DialogRasterDefinitionTest, BarOptionsOpenTheBarDefinitions)
{
    RasterDefinitionDialog dialog(m_project);
    // The answer is queued on a zero timer, so it runs inside the event loop of the bar dialog's
    // exec(), which the click below starts.
    AnswerNextDialog([](QDialog* bars) {
        EXPECT_EQ(bars->objectName(), "dialog130");
        Control<QLineEdit>(bars, "102")->setText("3");
        Control<QLineEdit>(bars, "103")->setText("90");
        bars->accept();
    });
    Control<QPushButton>(&dialog, "barOptions")->click();
    EXPECT_EQ(m_project->beatsPerBar, 3);
    // The tempo entered in the bar definitions is copied into this dialog's tempo field.
    EXPECT_EQ(Control<QLineEdit>(&dialog, "160")->text(), "90");

    dialog.accept();
    EXPECT_FLOAT_EQ(m_project->tempo, 90.0f) << "closing keeps the tempo of the bar definitions";
}

TEST_F(DialogRasterDefinitionTest, BarDefinitionsWriteBackOnOk)
{
    BarDefinitionsDialog dialog(m_project);
    // The fields open with the project's values: 4 beats per bar, unit 4, 120 BPM, 96 pulses per
    // quarter.
    EXPECT_EQ(Control<QLineEdit>(&dialog, "102")->text(), "4");
    EXPECT_EQ(Control<QLineEdit>(&dialog, "161")->text(), "4");
    EXPECT_EQ(Control<QLineEdit>(&dialog, "103")->text(), "120");
    EXPECT_EQ(Control<QLineEdit>(&dialog, "162")->text(), "96");

    Control<QLineEdit>(&dialog, "102")->setText("6");
    // A leading space is accepted and read as 8.
    Control<QLineEdit>(&dialog, "161")->setText(" 8");
    Control<QLineEdit>(&dialog, "103")->setText("97.5");
    Control<QLineEdit>(&dialog, "162")->setText("480");
    dialog.accept();

    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(m_project->beatsPerBar, 6);
    EXPECT_EQ(m_project->beatUnit, 8);
    EXPECT_FLOAT_EQ(m_project->tempo, 97.5f);
    EXPECT_EQ(m_project->pulsesPerQuarter, 480);
}

struct BadBarCase {
    const char* field;
    const char* text;
    const char* message;
};

class DialogBarDefinitionsRefusal : public DialogRasterDefinitionTest,
                                    public testing::WithParamInterface<BadBarCase> {};

TEST_P(DialogBarDefinitionsRefusal, ValuesThatBreakTheBarArithmeticAreRefused)
{
    // One bad field is enough to refuse the whole dialog, so all four project fields must keep
    // their starting values.
    const BadBarCase& c = GetParam();
    BarDefinitionsDialog dialog(m_project);
    Control<QLineEdit>(&dialog, c.field)->setText(QString::fromLatin1(c.text));
    dialog.accept();

    EXPECT_EQ(Messages(), (std::vector<std::string>{c.message}));
    EXPECT_NE(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(m_project->beatsPerBar, 4);
    EXPECT_EQ(m_project->beatUnit, 4);
    EXPECT_FLOAT_EQ(m_project->tempo, 120.0f);
    EXPECT_EQ(m_project->pulsesPerQuarter, 96);
}

// 0 and 40000 fall outside 1..32767, as do −4 and an empty pulses field. A tempo of 0, a word, and
// "inf" all fail the tempo range.
INSTANTIATE_TEST_SUITE_P(
    Fields, DialogBarDefinitionsRefusal,
    testing::Values(BadBarCase{"102", "0", "Please enter an integer between 1 and 32767."},
                    BadBarCase{"102", "40000", "Please enter an integer between 1 and 32767."},
                    BadBarCase{"161", "-4", "Please enter an integer between 1 and 32767."},
                    BadBarCase{"162", "", "Please enter an integer between 1 and 32767."},
                    BadBarCase{"103", "0", "The tempo must be greater than 0 and at most 10000 BPM."},
                    BadBarCase{"103", "fast", "The tempo must be greater than 0 and at most 10000 BPM."},
                    BadBarCase{"103", "inf", "The tempo must be greater than 0 and at most 10000 BPM."}),
    [](const auto& test) {
        return CaseName({test.param.field, test.param.text});
    });

} // namespace
} // namespace twrtest
