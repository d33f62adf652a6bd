/*
 * Exercises the echo, reverb, filter and resample dialogs against settings fixed in SetUp. The
 * tests check fields, upside-down scroll bars, preset buttons, and what OK, Cancel and the range
 * checks leave in gSettings. Echo and resample write their values before checking ranges, so a
 * refused OK can still change gSettings while the dialog stays open with a message. ResampleDialog
 * keeps factor, halftones, new length and new rate in step, working from the project's length and
 * sample rate. Entering halftones, a new length or a new rate recomputes the factor and the other
 * figures, and the chosen algorithm decides whether the factor moves the rate or the duration.
 */
#include "DialogTestSupport.h"

#include "dialogs/EchoDialog.h"
#include "dialogs/FilterDialog.h"
#include "dialogs/ResampleDialog.h"
#include "dialogs/ReverbDialog.h"
#include "dsp/Filters.h"

#include <QCheckBox>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>

namespace twrtest {
namespace {

class DialogEffectsTest : public DialogTest {
protected:
    // Fixed starting values, so each dialog opens showing the same fields.
    void SetUp() override
    {
        DialogTest::SetUp();
        gSettings.echoDelay = 300;
        gSettings.echoDecay = 80;
        gSettings.reverbAmount = 50;
        gSettings.reverbDecay = 70;
        gSettings.reverbRoom = 40;
        gSettings.resampleFactor = 1.0;
        gSettings.resampleAlgorithm = 0;
        gSettings.resampleDelta = 0;
    }

    static QString Text(QWidget* dialog, const char* name) { return Control<QLineEdit>(dialog, name)->text(); }
};

TEST_F(DialogEffectsTest, EchoScrollBarFollowsTheFieldAndKeepsToItsSteps)
{
    EchoDialog dialog(nullptr);
    auto* decay = Control<QScrollBar>(&dialog, "184");
    EXPECT_EQ(Text(&dialog, "183"), "80");
    EXPECT_EQ(decay->maximum(), 200);
    EXPECT_EQ(decay->value(), 120); // the top of the bar is the maximum

    struct Step {
        QAbstractSlider::SliderAction action;
        const char* before;
        const char* after;
    };
    // The bar runs from 0 to 200 and holds 200 minus the field, with a page step of 10 and a
    // single step of 1. A step that would pass a bound is dropped rather than clamped. From 195
    // the bar is at 5, and a page down to −5 leaves 195; from 190 it reaches 0 exactly and reads
    // 200. Likewise 9 sits at 191, so a page up to 201 is dropped, while 10 goes to 200 and reads
    // 0.
    for (const Step& step :
         {Step{QAbstractSlider::SliderPageStepSub, "195", "195"},
          Step{QAbstractSlider::SliderPageStepSub, "190", "200"},
          Step{QAbstractSlider::SliderSingleStepSub, "200", "200"},
          Step{QAbstractSlider::SliderSingleStepSub, "199", "200"},
          Step{QAbstractSlider::SliderSingleStepAdd, "0", "0"}, Step{QAbstractSlider::SliderSingleStepAdd, "7", "6"},
          Step{QAbstractSlider::SliderPageStepAdd, "9", "9"}, Step{QAbstractSlider::SliderPageStepAdd, "10", "0"},
          Step{QAbstractSlider::SliderToMinimum, "10", "200"}, Step{QAbstractSlider::SliderToMaximum, "10", "0"}}) {
        Control<QLineEdit>(&dialog, "183")->setText(QString::fromLatin1(step.before));
        decay->triggerAction(step.action);
        EXPECT_EQ(Text(&dialog, "183"), QString::fromLatin1(step.after)) << step.action << " from " << step.before;
        // After every step the bar still equals 200 minus the field.
        EXPECT_EQ(decay->value(), 200 - Text(&dialog, "183").toInt());
    }

    // A drag: the value is max - thumb position.
    decay->setSliderPosition(150);
    EXPECT_EQ(Text(&dialog, "183"), "50");

    // Beyond the bar's maximum the value is kept and the thumb pins at the top.
    Control<QLineEdit>(&dialog, "177")->setText(" 5000xyz");
    // Delay field 177 drives bar 178. A value of 0 shows that the blank and the letters did not
    // stop the field from reading a number at or past the bar's maximum.
    EXPECT_EQ(Control<QScrollBar>(&dialog, "178")->value(), 0);
}

TEST_F(DialogEffectsTest, EchoPresetsAndOkStoreTheSettingsCancelKeepsThem)
{
    {
        EchoDialog dialog(nullptr);
        Control<QPushButton>(&dialog, "177-500")->click();
        Control<QPushButton>(&dialog, "183-95")->click();
        // 200 − 95 = 105.
        EXPECT_EQ(Control<QScrollBar>(&dialog, "184")->value(), 105);
        // Cancel after two presets keeps the 300 delay.
        dialog.reject();
        EXPECT_EQ(gSettings.echoDelay, 300);
    }
    EchoDialog dialog(nullptr);
    Control<QPushButton>(&dialog, "177-500")->click();
    Control<QPushButton>(&dialog, "183-95")->click();
    dialog.accept();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(gSettings.echoDelay, 500);
    EXPECT_EQ(gSettings.echoDecay, 95);
}

TEST_F(DialogEffectsTest, OutOfRangeValuesKeepTheDialogOpenWithTheRangeMessage)
{
    EchoDialog echo(nullptr);
    echo.show();
    Control<QLineEdit>(&echo, "177")->setText("12000");
    echo.accept();
    // 12000 lies outside the 0..10000 delay range, so OK leaves the dialog visible.
    EXPECT_TRUE(echo.isVisible());
    EXPECT_EQ(gSettings.echoDelay, 12000); // stored before the check
    Control<QLineEdit>(&echo, "177")->setText("2500");
    Control<QLineEdit>(&echo, "183")->setText("-1");
    // The delay of 2500 now passes, so the decay of −1 is the value reported.
    echo.accept();
    EXPECT_TRUE(echo.isVisible());

    ReverbDialog reverb(nullptr);
    reverb.show();
    Control<QLineEdit>(&reverb, "196")->setText("101");
    reverb.accept();
    // Messages from both dialogs collect in order, one for each refused OK.
    EXPECT_TRUE(reverb.isVisible());
    EXPECT_EQ(Messages(), (std::vector<std::string>{"Please enter an integer between 0 and 10000.",
                                                    "Please enter an integer between 0 and 200.",
                                                    "Please enter an integer between 0 and 100."}));
}

TEST_F(DialogEffectsTest, ReverbColumnsEditTheirOwnSettings)
{
    ReverbDialog dialog(nullptr);
    EXPECT_EQ(Text(&dialog, "196"), "50");
    EXPECT_EQ(Text(&dialog, "201"), "70");
    EXPECT_EQ(Text(&dialog, "193"), "40");
    EXPECT_EQ(Control<QScrollBar>(&dialog, "184")->maximum(), 300);
    // Each column has its own field, with preset buttons named after that field.
    Control<QPushButton>(&dialog, "196-80")->click();
    Control<QPushButton>(&dialog, "201-200")->click();
    Control<QPushButton>(&dialog, "193-150")->click();
    dialog.accept();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(gSettings.reverbAmount, 80);
    EXPECT_EQ(gSettings.reverbDecay, 200);
    EXPECT_EQ(gSettings.reverbRoom, 150);
}

TEST_F(DialogEffectsTest, FilterOkStoresTheFrequenciesAndRebuildsTheSelection)
{
    gSettings.filterSelection = kBandPassActive;
    gSettings.highPassFrequency = 1000;
    gSettings.bandPassFrequency = 2000;
    gSettings.bandPassWidth = 1000;
    gSettings.lowPassFrequency = 4000;
    FilterDialog dialog(nullptr);
    // Only kBandPassActive is set, so 215 is the only one of these boxes that starts checked.
    EXPECT_TRUE(Control<QCheckBox>(&dialog, "215")->isChecked());
    EXPECT_FALSE(Control<QCheckBox>(&dialog, "214")->isChecked());
    EXPECT_EQ(Control<QScrollBar>(&dialog, "209")->value(), 16000);
    Control<QLineEdit>(&dialog, "210")->setText("150");
    Control<QLineEdit>(&dialog, "208")->setText("25000"); // no range check on the filters
    Control<QLineEdit>(&dialog, "213")->setText("300");
    Control<QCheckBox>(&dialog, "215")->setChecked(false);
    Control<QCheckBox>(&dialog, "214")->setChecked(true);
    Control<QCheckBox>(&dialog, "216")->setChecked(true);
    dialog.accept();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(gSettings.highPassFrequency, 150);
    EXPECT_EQ(gSettings.lowPassFrequency, 25000);
    // The band-pass frequency was not edited and keeps 2000.
    EXPECT_EQ(gSettings.bandPassFrequency, 2000);
    EXPECT_EQ(gSettings.bandPassWidth, 300);
    // The selection is rebuilt from the check boxes, not added to the old one. Unchecking 215
    // drops kBandPassActive, and the two boxes that were checked supply the other two bits.
    EXPECT_EQ(gSettings.filterSelection, kHighPassActive | kLowPassActive);
}

TEST_F(DialogEffectsTest, ResampleShowsOldAndNewFiguresForEachAlgorithm)
{
    Project* project = NewProject({.length = 22050, .sampleRate = 22050});
    gSettings.resampleFactor = 2.0;
    ResampleDialog dialog(project);
    // Under algorithm 0, a factor of 2 takes the 22050-sample length and the 22050 Hz rate to
    // 44100 each. The duration therefore stays 44100 / 44100 s = 1000 ms, the same as the old
    // 22050 / 22050.
    EXPECT_EQ(Text(&dialog, "163"), "2.000000");
    EXPECT_EQ(Text(&dialog, "165"), "22050");
    EXPECT_EQ(Text(&dialog, "169"), "1000");
    EXPECT_EQ(Text(&dialog, "166"), "44100");
    EXPECT_EQ(Text(&dialog, "168"), "44100");
    EXPECT_EQ(Text(&dialog, "170"), "1000");
    EXPECT_TRUE(Control<QLineEdit>(&dialog, "167")->isReadOnly());

    // An algorithm button is stored at once and the new figures follow.
    Control<QRadioButton>(&dialog, "algorithm3")->click();
    EXPECT_EQ(gSettings.resampleAlgorithm, 3);
    // Under algorithm 3 the rate stays at 22050, so the doubled length lasts 2000 ms.
    EXPECT_EQ(Text(&dialog, "168"), "22050");
    EXPECT_EQ(Text(&dialog, "170"), "2000");
    dialog.reject();
    // Cancel keeps the algorithm the click already stored.
    EXPECT_EQ(gSettings.resampleAlgorithm, 3);
    EXPECT_EQ(gSettings.resampleFactor, 2.0);
}

TEST_F(DialogEffectsTest, ResampleHalftonesAndNewFiguresSetTheFactor)
{
    Project* project = NewProject({.length = 1000, .sampleRate = 22050});
    ResampleDialog dialog(project);
    // 12 halftones give 2^(12/12) = 2, and −12 give 0.5.
    Enter(&dialog, "164", "12");
    EXPECT_EQ(Text(&dialog, "163"), "2.000000");
    EXPECT_NEAR(dialog.Factor(), 2.0, 1e-6);
    Enter(&dialog, "164", "-12");
    EXPECT_EQ(Text(&dialog, "163"), "0.500000");
    // A new length of 1500 on the 1000-sample project is a factor of 1.5, which makes the new rate
    // 22050 × 1.5 = 33075.
    Enter(&dialog, "166", "1500");
    EXPECT_EQ(Text(&dialog, "163"), "1.500000");
    EXPECT_EQ(Text(&dialog, "168"), "33075");
    // A new rate of 44100 is a factor of 2, so the new length becomes 2 × 1000 = 2000.
    Enter(&dialog, "168", "44100");
    EXPECT_EQ(Text(&dialog, "166"), "2000");
    // A factor text of 0 changes nothing else.
    Control<QLineEdit>(&dialog, "163")->setText("0");
    EXPECT_EQ(Text(&dialog, "166"), "2000");
    EXPECT_EQ(dialog.Factor(), 2.0);
}

TEST_F(DialogEffectsTest, ResampleGetLengthAndRangeChecks)
{
    Project* project = NewProject({.length = 1000, .sampleRate = 22050});
    ResampleDialog dialog(project);
    dialog.show();
    project->currentRange = {300, 300, 0, 0};
    // Start equal to end is refused as a cursor.
    Control<QPushButton>(&dialog, "175")->click();
    EXPECT_EQ(Messages(), (std::vector<std::string>{"No range marked !"}));
    project->currentRange = {700, 250, 0, 0};
    // With the start at 700 after the end at 250, the length is still 700 − 250 = 450.
    Control<QPushButton>(&dialog, "175")->click();
    EXPECT_EQ(Text(&dialog, "176"), "450");

    Control<QLineEdit>(&dialog, "163")->setText("9");
    // 9 lies above the upper limit of 8.
    dialog.accept();
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(gSettings.resampleFactor, 9.0); // stored before the check
    Control<QLineEdit>(&dialog, "163")->setText("1.5");
    // 40 halftones exceed ±36, so OK is refused again, this time with the halftone range.
    Control<QLineEdit>(&dialog, "164")->setText("40");
    dialog.accept();
    EXPECT_TRUE(dialog.isVisible());
    Control<QLineEdit>(&dialog, "164")->setText("7");
    dialog.accept();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    // The stored factor is the factor field's 1.5, not one derived from the 7 halftones, and the
    // fetched length of 450 is stored as resampleDelta.
    EXPECT_EQ(gSettings.resampleFactor, 1.5);
    EXPECT_EQ(gSettings.resampleDelta, 450);
    EXPECT_EQ(Messages(), (std::vector<std::string>{"No range marked !", "Please enter a number between 0.125 and 8.",
                                                    "Please enter an integer between -36 and 36."}));
}

} // namespace
} // namespace twrtest
