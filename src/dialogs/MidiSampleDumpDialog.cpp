/*
 * Runs a MIDI sample dump transfer, sending or receiving, from the Qt event loop. StartSend and
 * StartReceive check the channel and sample number fields, open both MIDI devices and hand a
 * DumpSender or DumpReceiver to Begin. From then on Pump is driven by a single-shot timer and,
 * when the notice descriptor exists, by a socket notifier that fires when the input raises a
 * notice. Each Pump advances the transfer, shows the blocks left and rearms the timer until the
 * transfer stops; EndTransfer then releases the devices and reports. Abort, done and the
 * destructor all end a running transfer through that same path.
 */
#include "dialogs/MidiSampleDumpDialog.h"

#include "core/AppSettings.h"
#include "core/SampleDump.h"
#include "core/ShowMessage.h"
#include "devices/DumpReceiver.h"
#include "devices/DumpSender.h"
#include "devices/MidiDevice.h"
#include "dialogs/DialogFields.h"
#include "dialogs/RangeDialogHelpers.h"
#include "formats/DumpProject.h"
#include "formats/ProjectDirectories.h"
#include "project/Project.h"

#include <QComboBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSocketNotifier>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdint>

using namespace twr;

namespace {

// Kept while the program runs, as the fields last showed them.
std::int32_t gChannel = 0;
std::int32_t gSampleNumber = 0;

// The longest pause between two looks at a running transfer: its progress
// and timeouts need no finer steps than this.
constexpr int kPumpIntervalMs = 20;

// Clamps to the signed 16-bit range, so the kept value stays within -32768..32767; e.g. 70000
// gives 32767 and -40000 gives -32768.
std::int32_t SixteenBits(std::int64_t value)
{
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(value, INT16_MIN, INT16_MAX));
}

// Fills the combo with the device names for one direction and selects chosen only when it indexes
// an existing entry; otherwise the first entry stays current. Every later selection is written
// straight into setting, which is captured by reference and so must outlive the combo (here it is
// a field of gSettings). An index of -1, which Qt reports when the list becomes empty, is ignored,
// so the stored choice is kept.
QComboBox* DeviceList(MidiDirection direction, std::int32_t chosen, int id, std::int32_t& setting, QWidget* parent)
{
    auto* combo = new QComboBox(parent);
    combo->setObjectName(ControlName(id));
    for (const std::string& name : MidiDeviceNames(direction))
        combo->addItem(QString::fromStdString(name));
    if (chosen >= 0 && chosen < combo->count())
        combo->setCurrentIndex(chosen);
    QObject::connect(combo, &QComboBox::currentIndexChanged, parent, [&setting](int index) {
        if (index >= 0)
            setting = index;
    });
    return combo;
}

// Wraps one widget in a titled box; the box and its layout are owned through Qt's parent tree.
QGroupBox* Group(const QString& title, QWidget* content, QWidget* parent)
{
    auto* group = new QGroupBox(title, parent);
    auto* layout = new QVBoxLayout(group);
    layout->addWidget(content);
    return group;
}

// Auto-default is off so that Enter in a number field triggers OK, the default button, rather than
// a focused transfer button.
QPushButton* Button(const QString& text, int id, QWidget* parent)
{
    auto* button = new QPushButton(text, parent);
    button->setObjectName(ControlName(id));
    button->setAutoDefault(false);
    return button;
}

// Every text change writes the clamped value into kept at once, not only on OK, so the
// program-wide value follows the field however the dialog is closed; e.g. typing 99999 stores
// 32767. The range check for a transfer is separate: CheckedInteger in StartSend and StartReceive.
QLineEdit* NumberField(std::int32_t& kept, int id, QWidget* parent)
{
    auto* field = new QLineEdit(QString::number(kept), parent);
    field->setObjectName(ControlName(id));
    QObject::connect(field, &QLineEdit::textChanged, parent,
                     [&kept](const QString& text) { kept = SixteenBits(ReadDialogInteger(text)); });
    return field;
}

} // namespace

std::int32_t MidiSampleDumpDialog::Channel()
{
    return gChannel;
}

std::int32_t MidiSampleDumpDialog::SampleNumber()
{
    return gSampleNumber;
}

// Keeps the project's serial, 0 for none, instead of the pointer; StartSend looks the project up
// again, so a project closed while the dialog is open is simply not found.
MidiSampleDumpDialog::MidiSampleDumpDialog(Project* project, QWidget* parent)
    : QDialog(parent), m_project(project ? project->serial : 0)
{
    setWindowTitle(tr("MIDI Sample Dump"));
    setObjectName(QStringLiteral("dialog134"));
    // Each list starts at the stored device index and writes back into that same setting.
    m_inDevice = DeviceList(MidiDirection::Input, gSettings.midiInDevice, 178, gSettings.midiInDevice, this);
    m_outDevice = DeviceList(MidiDirection::Output, gSettings.midiOutDevice, 179, gSettings.midiOutDevice, this);
    m_channel = NumberField(gChannel, 180, this);
    m_sampleNumber = NumberField(gSampleNumber, 181, this);
    m_receive = Button(tr("Receive Dump"), 8, this);
    m_send = Button(tr("Send Dump"), 4, this);
    m_abort = Button(tr("Abort Dump"), 3, this);
    m_blocks = new QLabel(tr("Blocks"), this);
    m_blocks->setObjectName(ControlName(183));
    auto* ok = new QPushButton(tr("OK"), this);
    ok->setObjectName(ControlName(1));
    ok->setDefault(true);

    auto* devices = new QHBoxLayout;
    devices->addWidget(Group(tr("MIDI IN Device"), m_inDevice, this));
    devices->addWidget(Group(tr("MIDI OUT Device"), m_outDevice, this));
    auto* numbers = new QFormLayout;
    numbers->addRow(tr("Channel:"), m_channel);
    numbers->addRow(tr("Sample/\nKey:"), m_sampleNumber);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_receive);
    buttons->addWidget(m_send);
    buttons->addWidget(m_abort);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(devices);
    layout->addLayout(numbers);
    layout->addLayout(buttons);
    layout->addWidget(m_blocks);
    layout->addWidget(ok);

    // The timer is single-shot: Pump rearms it itself with a delay bounded by the next deadline,
    // so it keeps firing only while Pump keeps a transfer going.
    m_timer = new QTimer(this);
    m_timer->setSingleShot(true);
    connect(m_timer, &QTimer::timeout, this, &MidiSampleDumpDialog::Pump);
    // The notifier exists only when the notice descriptor opened; without it Pump is driven by the
    // timer alone, at most kPumpIntervalMs apart. It starts disabled and is enabled only for the
    // span of a transfer.
    if (m_notices.Fd() >= 0) {
        m_notifier = new QSocketNotifier(m_notices.Fd(), QSocketNotifier::Read, this);
        m_notifier->setEnabled(false);
        connect(m_notifier, &QSocketNotifier::activated, this, &MidiSampleDumpDialog::Pump);
    }
    connect(m_send, &QPushButton::clicked, this, &MidiSampleDumpDialog::StartSend);
    connect(m_receive, &QPushButton::clicked, this, &MidiSampleDumpDialog::StartReceive);
    connect(m_abort, &QPushButton::clicked, this, &MidiSampleDumpDialog::Abort);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    // Sets the starting enabled states: no transfer, so Abort is off and Send, Receive and both
    // device lists are on.
    UpdateButtons();
}

MidiSampleDumpDialog::~MidiSampleDumpDialog()
{
    Abort();
}

void MidiSampleDumpDialog::done(int result)
{
    // Leaving the dialog in any way ends a transfer; the other side hears of it.
    Abort();
    QDialog::done(result);
}

// Opens the output first and the input only if the output succeeded, so error holds the message of
// the one that failed. On any failure both are released, so neither stays open alone, and the
// message is shown; after success the devices stay open until EndTransfer resets them.
bool MidiSampleDumpDialog::OpenDevices()
{
    std::string error;
    m_output = OpenMidiOutput(m_outDevice->currentIndex(), error);
    if (m_output)
        m_input = OpenMidiInput(m_inDevice->currentIndex(), error);
    if (!m_output || !m_input) {
        m_output.reset();
        m_input.reset();
        ShowMessage(error);
        return false;
    }
    return true;
}

// Ignored while a transfer runs. The sample number is checked only if the channel passed, so at
// most one range message appears. Without the project, or without a sample from it, no device is
// opened.
void MidiSampleDumpDialog::StartSend()
{
    if (m_transfer)
        return;
    const std::optional<std::int32_t> channel = CheckedInteger(m_channel, 0, kDumpMaxChannel);
    const std::optional<std::int32_t> number =
        channel ? CheckedInteger(m_sampleNumber, 0, kDumpMaxSampleNumber) : std::nullopt;
    if (!number)
        return;
    Project* project = FindProjectBySerial(m_project);
    if (!project)
        return;
    std::optional<DumpSample> sample =
        DumpSampleFromProject(project, static_cast<std::uint8_t>(*channel), static_cast<std::uint16_t>(*number));
    // The sample is built before the devices open, so a failure there leaves no device to release.
    if (!sample || !OpenDevices())
        return;
    Begin(std::make_unique<DumpSender>(std::move(*sample), *m_output));
}

// Same checks as StartSend but needs no project: the receiver is given the channel, the sample
// number and the output device.
void MidiSampleDumpDialog::StartReceive()
{
    if (m_transfer)
        return;
    const std::optional<std::int32_t> channel = CheckedInteger(m_channel, 0, kDumpMaxChannel);
    const std::optional<std::int32_t> number =
        channel ? CheckedInteger(m_sampleNumber, 0, kDumpMaxSampleNumber) : std::nullopt;
    if (!number || !OpenDevices())
        return;
    Begin(std::make_unique<DumpReceiver>(static_cast<std::uint8_t>(*channel), static_cast<std::uint16_t>(*number),
                                         *m_output));
}

// Order matters: m_transfer is set before the buttons update so they show the running state, the
// input's notice is routed to m_notices before the notifier is enabled, and the first Pump runs
// right after Start instead of waiting for a timer or notice.
void MidiSampleDumpDialog::Begin(std::unique_ptr<DumpTransfer> transfer)
{
    m_transfer = std::move(transfer);
    m_input->SetNotice(&NoticeFd::Raise, &m_notices);
    if (m_notifier)
        m_notifier->setEnabled(true);
    UpdateButtons();
    m_transfer->Start(DumpClock::now());
    Pump();
}

// Called from the timer, the notifier and Begin. The notices are drained first so the descriptor
// is cleared and the notifier does not fire again for the same notice.
void MidiSampleDumpDialog::Pump()
{
    if (!m_transfer)
        return;
    m_notices.Drain();
    PumpDumpTransfer(*m_transfer, *m_input, DumpClock::now());
    ShowProgress();
    if (!m_transfer->Running()) {
        EndTransfer();
        return;
    }
    // The timer is rearmed for the time left to the deadline, rounded up and clamped to
    // 0..kPumpIntervalMs; e.g. a deadline 7.2 ms away gives 8 ms, one 500 ms away gives 20 ms, and
    // one already past gives 0, a pump on the next loop turn.
    const auto untilDeadline = std::chrono::ceil<milliseconds>(m_transfer->Deadline() - DumpClock::now());
    m_timer->start(static_cast<int>(std::clamp<std::int64_t>(untilDeadline.count(), 0, kPumpIntervalMs)));
}

// A receiver shows nothing while the count is 0 or less, so its label keeps the previous text; a
// sender shows the count even at 0.
void MidiSampleDumpDialog::ShowProgress()
{
    const std::int32_t left = m_transfer->BlocksLeft();
    if (left > 0 || dynamic_cast<DumpSender*>(m_transfer.get()))
        m_blocks->setText(QString::asprintf("still %ld blocks", static_cast<long>(left)));
}

// Does nothing without a transfer, which lets done and the destructor call it unconditionally.
void MidiSampleDumpDialog::Abort()
{
    if (!m_transfer)
        return;
    m_transfer->Abort();
    EndTransfer();
}

void MidiSampleDumpDialog::EndTransfer()
{
    // Everything of the transfer goes before any message box opens, so that
    // the box's own event loop finds nothing left to pump.
    std::unique_ptr<DumpTransfer> transfer = std::move(m_transfer);
    m_timer->stop();
    if (m_notifier)
        m_notifier->setEnabled(false);
    m_input.reset();
    m_output.reset();
    m_notices.Drain();
    UpdateButtons();
    // An aborted transfer shows no message box and offers no save; only the label changes.
    if (transfer->State() == DumpState::Aborted) {
        // The count of blocks left no longer tells what happened.
        m_blocks->setText(dynamic_cast<DumpSender*>(transfer.get()) ? tr("Transmission (Send) aborted")
                                                                    : tr("Transmission (Receive) aborted"));
        return;
    }
    // Every other ending shows the transfer's text and then, for a receiver that produced a
    // sample, asks where to save it.
    ShowMessage(transfer->Text());
    if (auto* receiver = dynamic_cast<DumpReceiver*>(transfer.get())) {
        if (std::optional<DumpSample> sample = receiver->TakeSample())
            SaveReceived(*sample);
    }
}

// A cancelled dialog or an empty selection drops the sample. A name typed without an extension
// gets ".rap". The chosen directory is remembered for the next RAM file dialog, and
// ProjectReceived is emitted only when SaveDumpAsProject returns a project.
void MidiSampleDumpDialog::SaveReceived(const DumpSample& sample)
{
    QFileDialog dialog(this, QStringLiteral("Load Dump as..."),
                       QString::fromStdString(DirectoryFor(DirectoryKind::Ram)),
                       QStringLiteral("RAM-Projects (*.rap);;All Files (*)"));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setDefaultSuffix(QStringLiteral("rap"));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    const QByteArray path = dialog.selectedFiles().constFirst().toUtf8();
    RememberDirectory(DirectoryKind::Ram, path.constData());
    if (Project* project = SaveDumpAsProject(sample, path.constData()))
        emit ProjectReceived(project->serial);
}

// The device lists are locked while a transfer runs, since the open devices were taken from them
// when it started.
void MidiSampleDumpDialog::UpdateButtons()
{
    const bool running = m_transfer != nullptr;
    m_send->setEnabled(!running);
    m_receive->setEnabled(!running);
    m_abort->setEnabled(running);
    m_inDevice->setEnabled(!running);
    m_outDevice->setEnabled(!running);
}
