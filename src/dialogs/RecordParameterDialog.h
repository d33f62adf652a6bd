#pragma once

#include "devices/RecordingEngine.h"

#include <QDialog>

#include <array>
#include <cstdint>
#include <functional>

class CMeterButton;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

// "Record Parameter" (dialog 102): records from the wave input device into a
// new RAM or HD project, or monitors the input on the two level meters.
// Object names are the control numbers: "105" 16 Bit, "106" 8 Bit, "107"
// Stereo, "108" Mono, "110".."115" the six rates (48 kHz .. 11 kHz), "117"
// Ram, "120" Harddisk, "159" the input devices, "123" the file name, "122"
// the path, "154" "?", "3" Record, "4" Stop, "5" Monitor, "144" Mark Cursor,
// "135" and "136" the meters, "146" the record time, "147" the status text,
// "185" Media..., "186" Graphic file while recording, "1" OK. The dialog is
// the recording engine's listener while it exists; closing it in any way
// stops recording or monitoring first, and OK stores the choices in the
// "Record" settings. GUI thread only.
class RecordParameterDialog : public QDialog, public twr::RecordingListener {
    Q_OBJECT

public:
    // recorded runs after every recording with the project that holds it.
    // mayRecord (when given) is asked before each recording starts, with the
    // settings it would start with; false: nothing is recorded.
    RecordParameterDialog(twr::RecordingEngine& engine, std::function<void(twr::Project*)> recorded,
                          QWidget* parent = nullptr, std::function<bool(const twr::RecordSettings&)> mayRecord = {});
    ~RecordParameterDialog() override;

    // The choices as the engine takes them.
    twr::RecordSettings Settings() const;
    std::int32_t Rate() const;

    void done(int result) override;

    void LevelsChanged(const twr::LevelMeter& left, const twr::LevelMeter& right) override;
    void RecordedLengthChanged(twr::SampleCount frames) override;
    void RecordingStopped(twr::Project* project) override;

private:
    QWidget* CreateFormatGroups();
    QWidget* CreateFileFields();
    QWidget* CreateRecordButtons();
    QWidget* CreateMeters();
    void ChooseStorage(bool hardDisk);
    void Browse();
    void Record();
    void StopAny();
    void ShowState();
    void StoreChoices();

    twr::RecordingEngine& m_engine;
    std::function<void(twr::Project*)> m_recorded;
    std::function<bool(const twr::RecordSettings&)> m_mayRecord;
    std::array<QRadioButton*, 2> m_resolution{}; // 16 Bit, 8 Bit
    std::array<QRadioButton*, 2> m_channels{};   // Stereo, Mono
    std::array<QRadioButton*, 6> m_rates{};
    QRadioButton* m_ram = nullptr;
    QRadioButton* m_hardDisk = nullptr;
    QComboBox* m_device = nullptr;
    QLineEdit* m_name = nullptr;
    QLineEdit* m_path = nullptr;
    QPushButton* m_mark = nullptr;
    std::array<CMeterButton*, 2> m_meters{};
    QLabel* m_time = nullptr;
    QLabel* m_status = nullptr;
    QCheckBox* m_graphic = nullptr;
};
