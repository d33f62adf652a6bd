#pragma once

#include "devices/NoticeFd.h"

#include <QDialog>

#include <cstdint>
#include <memory>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSocketNotifier;
class QTimer;
namespace twr {
class DumpTransfer;
class MidiInput;
class MidiOutput;
struct DumpSample;
struct Project;
} // namespace twr

// "MIDI Sample Dump": sends the project's sample to an external instrument
// or receives one from it by the MIDI Sample Dump Standard. The device
// lists store their choice in MidiInDevice / MidiOutDevice at once; channel
// and sample number are kept for the rest of the program's run. A transfer
// runs from the event loop (the window stays responsive) and shows "still
// %ld blocks"; Abort Dump, OK and closing the window stop it and send CANCEL
// to the other side, and the progress text then says that the transmission
// was aborted. A received sample is named through the "Load Dump
// as..." file dialog and saved there as a RAM project, which
// ProjectReceived hands to whoever shows projects. GUI thread only.
class MidiSampleDumpDialog : public QDialog {
    Q_OBJECT
public:
    MidiSampleDumpDialog(twr::Project* project, QWidget* parent = nullptr);
    ~MidiSampleDumpDialog() override;

    void done(int result) override;
    bool Transferring() const { return m_transfer != nullptr; }

    // The program-wide channel and sample number of the fields.
    static std::int32_t Channel();
    static std::int32_t SampleNumber();

signals:
    // A received sample became the project with this serial (saved, on the
    // physical project list, not yet shown).
    void ProjectReceived(quint64 serial);

private:
    void StartSend();
    void StartReceive();
    void Abort();
    void Pump();
    void ShowProgress();
    void EndTransfer();
    bool OpenDevices();
    void Begin(std::unique_ptr<twr::DumpTransfer> transfer);
    void SaveReceived(const twr::DumpSample& sample);
    void UpdateButtons();

    std::uint64_t m_project;
    QComboBox* m_inDevice;
    QComboBox* m_outDevice;
    QLineEdit* m_channel;
    QLineEdit* m_sampleNumber;
    QPushButton* m_receive;
    QPushButton* m_send;
    QPushButton* m_abort;
    QLabel* m_blocks;
    QTimer* m_timer;
    twr::NoticeFd m_notices;
    QSocketNotifier* m_notifier = nullptr;
    std::unique_ptr<twr::MidiInput> m_input;
    std::unique_ptr<twr::MidiOutput> m_output;
    std::unique_ptr<twr::DumpTransfer> m_transfer;
};
