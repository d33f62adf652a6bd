/*
 * Checks the export file dialog and the normalize dialog against the gSettings values they read on
 * opening and write on accept. A second dialog opened afterwards confirms that the stored choices
 * carry over. It also checks the loudness-normalize path, which asks whether to limit the gain to
 * a true-peak ceiling. That question is answered once with No and once with Yes on a fresh
 * project, and the result is measured each time.
 */
#include "DialogTestSupport.h"

#include "dialogs/ExportSampleDialog.h"
#include "dialogs/NormalizeDialog.h"
#include "dsp/Loudness.h"

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QMessageBox>
#include <QRadioButton>

#include <cmath>
#include <numbers>

using namespace twr;

namespace twrtest {
namespace {

class DialogExportNormalizeTest : public DialogTest {};

TEST_F(DialogExportNormalizeTest, ExportFileTypeChoosesTheFormatAndItsQualityField)
{
    gSettings.exportType = 0;
    // Quality is stored as a percentage: 70 opens as 0.7 in the field, and the 0.4 chosen later is
    // saved as 40.
    gSettings.exportQuality = 70;
    ExportSampleDialog dialog;
    auto* types = Control<QComboBox>(&dialog, "fileTypeCombo");
    ASSERT_TRUE(types);
    EXPECT_EQ(types->currentText(), "Wave files (*.wav)");
    EXPECT_EQ(types->count(), 11);
    // WAV takes no quality value, so the field is disabled; FLAC and MP3 enable it under different
    // labels.
    EXPECT_FALSE(dialog.QualityField()->isEnabled());
    EXPECT_DOUBLE_EQ(dialog.QualityField()->value(), 0.7);
    EXPECT_EQ(dialog.defaultSuffix(), "wav");

    types->setCurrentIndex(types->findText("FLAC (*.flac)"));
    EXPECT_TRUE(dialog.QualityField()->isEnabled());
    EXPECT_EQ(dialog.QualityLabel()->text(), "Compression (0.0 - 1.0):");
    EXPECT_EQ(dialog.defaultSuffix(), "flac");
    types->setCurrentIndex(types->findText("MP3 (*.mp3)"));
    EXPECT_EQ(dialog.QualityLabel()->text(), "Quality (0.0 - 1.0):");
    types->setCurrentIndex(types->findText("WAV 24-bit (*.wav)"));
    EXPECT_FALSE(dialog.QualityField()->isEnabled());

    types->setCurrentIndex(types->findText("Opus (*.opus)"));
    dialog.QualityField()->setValue(0.4);
    // The name has no extension, so accepting adds the one for the chosen type, giving song.opus.
    dialog.selectFile(QString::fromStdString(TempPath() + "/song"));
    dialog.accept();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_TRUE(dialog.ChosenPath().endsWith("/song.opus")) << dialog.ChosenPath().toStdString();
    const ExportFormat format = dialog.ChosenFormat();
    EXPECT_EQ(format.container, ExportContainer::Opus);
    EXPECT_DOUBLE_EQ(format.quality, 0.4);
    // exportType holds the combo index of the chosen entry, and the next dialog reopens on that
    // entry.
    EXPECT_EQ(gSettings.exportType, types->findText("Opus (*.opus)"));
    EXPECT_EQ(gSettings.exportQuality, 40);

    // The next dialog starts where this one ended.
    ExportSampleDialog again;
    EXPECT_EQ(Control<QComboBox>(&again, "fileTypeCombo")->currentText(), "Opus (*.opus)");
    EXPECT_DOUBLE_EQ(again.QualityField()->value(), 0.4);
    // A name typed with another format's extension is written in that format.
    again.selectFile(QString::fromStdString(TempPath() + "/song.aiff"));
    again.accept();
    EXPECT_EQ(again.ChosenFormat().container, ExportContainer::Aiff);
    // The typed .aiff extension overrides the selected Opus type, and the depth comes out as
    // Pcm16.
    EXPECT_EQ(again.ChosenFormat().depth, ExportDepth::Pcm16);
}

TEST_F(DialogExportNormalizeTest, NormalizeLoudnessModeStoresTargetAndCeiling)
{
    gSettings.normalizeMode = kNormalizePeak;
    gSettings.normalizeFactor = 80;
    // Loudness values are stored in tenths: -230 and -10 open as -23.0 and -1.0, and -16.0 and
    // -2.5 are saved as -160 and -25.
    gSettings.loudnessTarget = -230;
    gSettings.truePeakCeiling = -10;
    NormalizeDialog dialog;
    EXPECT_TRUE(Control<QRadioButton>(&dialog, "peakMode")->isChecked());
    auto* target = Control<QDoubleSpinBox>(&dialog, "loudnessTarget");
    auto* ceiling = Control<QDoubleSpinBox>(&dialog, "truePeakCeiling");
    EXPECT_DOUBLE_EQ(target->value(), -23.0);
    EXPECT_DOUBLE_EQ(ceiling->value(), -1.0);
    EXPECT_FALSE(target->isEnabled());

    Control<QRadioButton>(&dialog, "loudnessMode")->click();
    EXPECT_TRUE(target->isEnabled());
    // The loudness mode disables the peak edit "127".
    EXPECT_FALSE(Control<QLineEdit>(&dialog, "127")->isEnabled());
    // The peak level is not checked in the loudness mode.
    Control<QLineEdit>(&dialog, "127")->setText("999");
    target->setValue(-16.0);
    ceiling->setValue(-2.5);
    dialog.accept();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(gSettings.normalizeMode, kNormalizeLoudness);
    EXPECT_EQ(gSettings.loudnessTarget, -160);
    EXPECT_EQ(gSettings.truePeakCeiling, -25);
    // The peak factor stays at 80 and no message appears, because the 999 typed into the disabled
    // edit is neither checked nor saved.
    EXPECT_EQ(gSettings.normalizeFactor, 80);
    EXPECT_THAT(Messages(), testing::IsEmpty());

    NormalizeDialog again;
    EXPECT_TRUE(Control<QRadioButton>(&again, "loudnessMode")->isChecked());
}

TEST_F(DialogExportNormalizeTest, LoudnessPastTheCeilingAsksForTheGainThatKeepsIt)
{
    constexpr std::int32_t kRate = 48000;
    Samples tone;
    // This makes two seconds of a 1 kHz sine at 10^(-12/20) of 16-bit full scale, so its peak sits
    // at -12 dB.
    for (std::int32_t i = 0; i < 2 * kRate; ++i)
        tone.push_back(static_cast<std::int32_t>(std::lround(32767.0 * std::pow(10.0, -12.0 / 20.0) *
                                                             std::sin(2.0 * std::numbers::pi * 1000.0 * i / kRate))));
    gSettings.normalizeMode = kNormalizeLoudness;
    gSettings.loudnessTarget = -30;  // -3 LUFS: +9 dB
    gSettings.truePeakCeiling = -40; // -4 dBTP: at most +8 dB
    // Each answer gets a fresh project, so No and Yes both start from the same untouched tone.
    for (const QMessageBox::StandardButton answer : {QMessageBox::No, QMessageBox::Yes}) {
        ProjectPtr project = MakeFilledProject({.bits = 16, .tracks = 2, .sampleRate = kRate}, tone);
        ASSERT_TRUE(project);
        // The whole project is selected, so normalizing covers every sample.
        project->currentRange = {0, project->length, 32767, -32768};
        QString question;
        AnswerNextDialog([&](QDialog* dialog) {
            auto* box = qobject_cast<QMessageBox*>(dialog);
            ASSERT_TRUE(box);
            EXPECT_EQ(box->objectName(), "loudnessCeilingQuestion");
            question = box->text();
            box->button(answer)->click();
        });
        // The return value must be true for Yes and false for No.
        EXPECT_EQ(NormalizeAsChosen(project.get()), answer == QMessageBox::Yes);
        EXPECT_TRUE(question.contains("above the ceiling of -4.0 dBTP")) << question.toStdString();
        EXPECT_TRUE(question.contains("Apply the gain that keeps the ceiling?"));
        const auto figures = MeasureLoudness(project.get(), 0, project->length, "project");
        ASSERT_TRUE(figures);
        // No leaves the tone's -12 dB true peak as it was; Yes applies the +8 dB that reaches the
        // -4 dBTP ceiling.
        EXPECT_NEAR(figures->truePeak, answer == QMessageBox::Yes ? -4.0 : -12.0, 0.1);
    }
}

} // namespace
} // namespace twrtest
