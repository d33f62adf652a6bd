#pragma once

#include <QDialog>

#include <array>
#include <cstdint>
#include <functional>

class QCheckBox;
class QComboBox;
class QKeyEvent;
class QLineEdit;
class QRadioButton;
class QScrollBar;
namespace twr {
class PlaybackEngine;
struct Project;
} // namespace twr

// "Play-Parameter" (dialog 114), modeless: the play buttons "Play " (102),
// "Play Loop" (32772) and "Stop" (32773); the sample rate of the project for
// playback as rate buttons "149".."153" (48000 .. 11025), edit "158" and
// scroll bar "140" (6000 .. 48000 Hz, top = 48000), which also changes the
// speed of a running playback; the direction "Forward" (154); the output
// device combo box "157"; autoscroll "On" (163) with "Slow" (164) and
// "Quick" (165). Every control acts at once; there is no OK or Cancel, the
// window's close button destroys the dialog, and Escape stops a playback
// instead of closing it. GUI thread only.
class PlayParameterDialog : public QDialog {
    Q_OBJECT

public:
    // project gives the project for playback (null: none) whenever a control
    // needs it; the engine outlives the dialog.
    PlayParameterDialog(twr::PlaybackEngine& engine, std::function<twr::Project*()> project, QWidget* parent = nullptr);

    // Shows the project's rate as if it had been chosen (another project
    // window became active).
    void ShowProjectRate(const twr::Project* project);
    // The rate in the edit field.
    std::int32_t Rate() const { return m_rate; }

    // The scroll bar's position for a rate, and the rate of a scroll value.
    static int BarPosition(std::int32_t rate);
    static std::int32_t RateOfBarValue(std::int32_t value);

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    QWidget* CreatePlayButtons();
    QWidget* CreateRateGroup();
    QWidget* CreateDeviceAndScroll();
    void RateTextChanged();
    void BarAction(int action);
    void ApplyRate(std::int32_t rate);

    twr::PlaybackEngine& m_engine;
    std::function<twr::Project*()> m_project;
    std::int32_t m_rate = 0;
    std::array<QRadioButton*, 5> m_rateButtons{};
    QLineEdit* m_rateEdit = nullptr;
    QScrollBar* m_rateBar = nullptr;
    QComboBox* m_device = nullptr;
    QCheckBox* m_autoscroll = nullptr;
};
