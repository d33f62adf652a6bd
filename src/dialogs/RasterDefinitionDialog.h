#pragma once

#include <QDialog>

#include <cstdint>

namespace twr {
enum class RasterSwitch;
}
class QButtonGroup;
class QLineEdit;
class QPushButton;
class QRadioButton;
namespace twr {
struct Project;
}

// "Raster Definition": chooses the raster kind of a project and sets its step
// and offset. The choices (choiceObject, choiceRange, choiceFixedBar,
// choiceFreeBar) and the "Get Range" buttons (173 for the range raster,
// 170 with the beats field 174 for the free bar raster) and the tempo
// field 160 change the project's raster step, offset and tempo at once.
// "Raster on" (1, accept) and "Raster off" (2, reject) close it,
// switching the raster on or off and storing the chosen kind and tempo.
// "Bar Options..." (barOptions) opens the Bar Definitions. The project must
// outlive the dialog.
class RasterDefinitionDialog : public QDialog {
    Q_OBJECT

public:
    // Choices as the dialog numbers them; the project stores choice + 1.
    enum Choice : int { None = -1, Object = 0, Range = 1, FixedBar = 2, FreeBar = 3 };

    explicit RasterDefinitionDialog(twr::Project* project, QWidget* parent = nullptr);

    int CurrentChoice() const;
    double Tempo() const { return m_tempo; }

    void accept() override;
    void reject() override;

    // The buttons' actions, callable directly.
    void GetRangeForRange();
    void GetRangeForFreeBar();
    void ChooseRange();
    void ChooseFixedBar();

private:
    QRadioButton* MakeChoice(int choice, const char* name, QWidget* parent);
    void SetChoice(int choice);
    void OnTempoEdited(const QString& text);
    void ApplyFixedBarRule();
    void EnableRasterChoices();
    void OpenBarOptions();
    void Close(twr::RasterSwitch raster);

    twr::Project* m_project;
    double m_tempo;
    QButtonGroup* m_choices;
    QRadioButton* m_choiceObject = nullptr;
    QRadioButton* m_choiceRange = nullptr;
    QRadioButton* m_choiceFixedBar = nullptr;
    QRadioButton* m_choiceFreeBar = nullptr;
    QPushButton* m_getRange;
    QPushButton* m_getFreeBar;
    QLineEdit* m_tempoEdit;
    QLineEdit* m_beatsEdit;
};
