/*
 * Drives the normalize, fade, undo-options and resolution dialogs through controls found by object
 * name and checks what reaches gSettings. For normalize, fade and undo, fields and preset buttons
 * only edit the dialog, and the values are written on OK. A value out of range makes OK fail with
 * a message: result() stays Rejected and gSettings keeps its old values. The normalize and fade
 * scroll bars run upside down, so each bar's value is its maximum minus the field.
 */
#include "DialogTestSupport.h"

#include "dialogs/FadeDialog.h"
#include "dialogs/NormalizeDialog.h"
#include "dialogs/ResolutionDialog.h"
#include "dialogs/UndoOptionsDialog.h"

#include <QCheckBox>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>

using namespace twr;

namespace twrtest {
namespace {

class DialogEditOptionsTest : public DialogTest {
protected:
    // Helpers that read a field's text or click a button or check box found by its object name.
    static QString Text(QWidget* dialog, const char* name) { return Control<QLineEdit>(dialog, name)->text(); }
    static void Click(QWidget* dialog, const char* name) { Control<QAbstractButton>(dialog, name)->click(); }
};

TEST_F(DialogEditOptionsTest, NormalizeStartsFromItsSettingAndStoresOnlyOnOk)
{
    gSettings.normalizeFactor = 80;
    NormalizeDialog dialog;
    auto* bar = Control<QScrollBar>(&dialog, "123");
    EXPECT_EQ(Text(&dialog, "127"), "80");
    EXPECT_EQ(bar->maximum(), 400);
    // 400 − 80 = 320, because the bar counts from the top.
    EXPECT_EQ(bar->value(), 320);
    // A preset button is named after its field and its value, as in "127-50".
    Click(&dialog, "127-50");
    EXPECT_EQ(Text(&dialog, "127"), "50");
    EXPECT_EQ(bar->value(), 350);
    EXPECT_EQ(gSettings.normalizeFactor, 80);
    EXPECT_EQ(dialog.findChild<QPushButton*>("127-0"), nullptr);

    Control<QLineEdit>(&dialog, "127")->setText("401");
    dialog.accept();
    // accept() refuses 401, so the result keeps its Rejected value and the setting stays 80.
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
    EXPECT_EQ(gSettings.normalizeFactor, 80);
    EXPECT_EQ(Messages(), (std::vector<std::string>{"Please enter an integer between 0 and 400."}));

    Click(&dialog, "127-100");
    dialog.accept();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(gSettings.normalizeFactor, 100);
}

TEST_F(DialogEditOptionsTest, FadeHasTwoColumnsWithThreePresetsEach)
{
    gSettings.fadeStartFactor = 100;
    gSettings.fadeEndFactor = 0;
    FadeDialog dialog;
    EXPECT_EQ(Text(&dialog, "134"), "100");
    EXPECT_EQ(Text(&dialog, "131"), "0");
    // Start field 134 pairs with bar 137, and end field 131 with bar 128: 400 − 100 = 300 and 400
    // − 0 = 400.
    EXPECT_EQ(Control<QScrollBar>(&dialog, "137")->value(), 300);
    EXPECT_EQ(Control<QScrollBar>(&dialog, "128")->value(), 400);
    Click(&dialog, "134-0");
    Click(&dialog, "131-50");
    // The 50 preset sets the bar to 350; one single step down gives 349, which reads back as 400 −
    // 349 = 51.
    Control<QScrollBar>(&dialog, "128")->triggerAction(QAbstractSlider::SliderSingleStepSub);
    EXPECT_EQ(Text(&dialog, "131"), "51");
    dialog.accept();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(gSettings.fadeStartFactor, 0);
    EXPECT_EQ(gSettings.fadeEndFactor, 51);
}

TEST_F(DialogEditOptionsTest, FadeInAndFadeOutFillBothLevelsAndKeepTheDialogOpen)
{
    gSettings.fadeStartFactor = 50;
    gSettings.fadeEndFactor = 50;
    FadeDialog dialog;
    dialog.show();
    auto* in = Control<QPushButton>(&dialog, "fadeIn");
    auto* out = Control<QPushButton>(&dialog, "fadeOut");
    ASSERT_TRUE(in && out);
    EXPECT_EQ(in->text(), "Fade In");
    EXPECT_EQ(out->text(), "Fade Out");
    in->click();
    // Fade In only fills the two fields and bars. It neither closes the dialog nor stores
    // anything.
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(Text(&dialog, "134"), "0");
    EXPECT_EQ(Text(&dialog, "131"), "100");
    EXPECT_EQ(Control<QScrollBar>(&dialog, "137")->value(), 400);
    EXPECT_EQ(Control<QScrollBar>(&dialog, "128")->value(), 300);
    EXPECT_EQ(gSettings.fadeStartFactor, 50) << "stored only on OK";
    out->click();
    EXPECT_EQ(Text(&dialog, "134"), "100");
    EXPECT_EQ(Text(&dialog, "131"), "0");
    // Return in a field is OK, not one of the two buttons.
    EXPECT_FALSE(in->autoDefault() || out->autoDefault());
    dialog.accept();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(gSettings.fadeStartFactor, 100);
    EXPECT_EQ(gSettings.fadeEndFactor, 0);
}

TEST_F(DialogEditOptionsTest, UndoOptionsWriteTheThreeBitsAndTheDepth)
{
    // Bit 8 lies outside the three check boxes and must survive every write.
    gSettings.undoFlags = kUndoRam | kUndoHd | 8;
    gSettings.undoLevels = 10;
    {
        UndoOptionsDialog dialog;
        EXPECT_TRUE(Control<QCheckBox>(&dialog, "178")->isChecked());
        EXPECT_FALSE(Control<QCheckBox>(&dialog, "175")->isChecked());
        EXPECT_TRUE(Control<QCheckBox>(&dialog, "176")->isChecked());
        EXPECT_EQ(Text(&dialog, "177"), "10");
        // Each click toggles its box: 175 becomes checked and 176 unchecked.
        Click(&dialog, "175");
        Click(&dialog, "176");
        Control<QLineEdit>(&dialog, "177")->setText("0");
        dialog.accept();
        // A depth of 0 is refused before any bit is written.
        EXPECT_EQ(dialog.result(), QDialog::Rejected);
        EXPECT_EQ(Messages(), (std::vector<std::string>{"Please enter an integer between 1 and 100."}));
        EXPECT_EQ(gSettings.undoFlags, kUndoRam | kUndoHd | 8);

        Control<QLineEdit>(&dialog, "177")->setText("100");
        dialog.accept();
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
        // Boxes 178, 175 and 176 map to kUndoRam, kUndoVirtual and kUndoHd. The Hd bit is cleared
        // and the Virtual bit set, while 8 is kept.
        EXPECT_EQ(gSettings.undoFlags, kUndoRam | kUndoVirtual | 8);
        EXPECT_EQ(gSettings.undoLevels, 100);
    }
    UndoOptionsDialog cancelled;
    Click(&cancelled, "178");
    // Rejecting after a toggle leaves the flags from the earlier OK.
    cancelled.reject();
    EXPECT_EQ(gSettings.undoFlags, kUndoRam | kUndoVirtual | 8);
}

TEST_F(DialogEditOptionsTest, UndoOptionsWriteTheStepsAndTheMemoryOfRamAndHdProjects)
{
    gSettings.undoSteps = 1;
    gSettings.undoMemory = 1024;
    gSettings.undoLevels = 10;
    UndoOptionsDialog dialog;
    EXPECT_EQ(Text(&dialog, "179"), "1");
    EXPECT_EQ(Text(&dialog, "180"), "1024");
    Control<QLineEdit>(&dialog, "179")->setText("1001");
    Control<QLineEdit>(&dialog, "180")->setText("0");
    // Both fields are wrong, but only the steps range is reported, one message for each refused
    // OK.
    dialog.accept();
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
    Control<QLineEdit>(&dialog, "179")->setText("20");
    dialog.accept();
    // The steps now pass, yet the memory of 0 still blocks OK.
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
    EXPECT_EQ(gSettings.undoSteps, 1) << "nothing written while a field is wrong";
    Control<QLineEdit>(&dialog, "180")->setText("256");
    dialog.accept();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(gSettings.undoSteps, 20);
    EXPECT_EQ(gSettings.undoMemory, 256);
    // The depth field still holds a valid 10, which is written back unchanged.
    EXPECT_EQ(gSettings.undoLevels, 10);
    EXPECT_EQ(Messages(), (std::vector<std::string>{"Please enter an integer between 1 and 1000.",
                                                    "Please enter an integer between 1 and 1048576."}));
}

TEST_F(DialogEditOptionsTest, ResolutionOffersSixteenChoicesStartingAtTheCurrentBits)
{
    struct Choice {
        const char* control;
        int bits;
    };
    ResolutionDialog dialog(12);
    EXPECT_TRUE(Control<QRadioButton>(&dialog, "147")->isChecked());
    // The constructor checks the button for the bits it is given, and Bits() follows whichever
    // button is checked.
    EXPECT_EQ(dialog.Bits(), 12);
    for (const Choice& choice : {Choice{"136", 1}, Choice{"142", 7}, Choice{"106", 8}, Choice{"144", 9},
                                 Choice{"150", 15}, Choice{"105", 16}}) {
        Control<QRadioButton>(&dialog, choice.control)->click();
        EXPECT_EQ(dialog.Bits(), choice.bits) << choice.control;
        // Each button's label is its own bit count.
        EXPECT_EQ(Control<QRadioButton>(&dialog, choice.control)->text(), QString::number(choice.bits));
    }
}

} // namespace
} // namespace twrtest
