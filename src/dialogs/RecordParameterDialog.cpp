/*
 * Record Parameter dialog, which drives a RecordingEngine and keeps the program-wide gSettings
 * record options. The constructor builds the format choices, the file fields, two level meters and
 * the buttons, then makes the dialog the engine's listener. From then on LevelsChanged,
 * RecordedLengthChanged and RecordingStopped update the meters, the time and the status. The file
 * fields and the graphic option write to gSettings as they change, while resolution, channels,
 * rate and storage are stored only on OK. Every close goes through done, and done, like the
 * destructor, stops recording first; a finished recording's project goes to the recorded callback.
 */
#include "dialogs/RecordParameterDialog.h"

#include "core/AppSettings.h"
#include "core/Text.h"
#include "devices/WaveDevice.h"
#include "dialogs/CMeterButton.h"
#include "dialogs/MediaLinkDialog.h"
#include "dialogs/RangeDialogHelpers.h"
#include "project/TimeUnits.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <algorithm>
#include <memory>
#include <span>
#include <utility>
#include <vector>

using namespace twr;

namespace {

// Ties a rate radio button's control number and caption to its rate in Hz. The button index in
// m_rates equals the index in kRateChoices.
struct RateChoice {
    int id;
    const char* caption;
    std::int32_t rate;
};
// Ordered from 48 kHz down to 11 kHz. gSettings.recordRateIndex and Rate() both index this order.
constexpr std::array<RateChoice, 6> kRateChoices = {{
    {110, "48 kHz", 48000},
    {111, "44.1 kHz", 44100},
    {112, "32 kHz", 32000},
    {113, "22 kHz", 22050},
    {114, "16 kHz", 16000},
    {115, "11 kHz", 11025},
}};

constexpr int kNameLength = 30; // characters of the file name kept in the settings

// A group of radio buttons, one per caption and control number, in order.
template <std::size_t N>
QGroupBox* ChoiceGroup(const char* title, QWidget* parent, std::span<const std::pair<const char*, int>> choices,
                       std::array<QRadioButton*, N>& buttons)
{
    // The layout is handed to the group only after it is filled, through release, so the group
    // owns it.
    auto* group = new QGroupBox(QString::fromLatin1(title), parent);
    auto layout = std::make_unique<QVBoxLayout>();
    // Extra captions are ignored, and extra buttons stay null when there are fewer captions than
    // N.
    for (std::size_t i = 0; i < N && i < choices.size(); ++i) {
        buttons[i] = new QRadioButton(QString::fromLatin1(choices[i].first), group);
        buttons[i]->setObjectName(ControlName(choices[i].second));
        layout->addWidget(buttons[i]);
    }
    group->setLayout(layout.release());
    return group;
}

// Forwards a braced list of captions and control numbers to the span version, so callers can write
// the pairs inline.
template <std::size_t N>
QGroupBox* ChoiceGroup(const char* title, QWidget* parent, std::initializer_list<std::pair<const char*, int>> choices,
                       std::array<QRadioButton*, N>& buttons)
{
    return ChoiceGroup(title, parent, std::span<const std::pair<const char*, int>>(choices.begin(), choices.size()),
                       buttons);
}

// Buttons are not auto-default, so Enter in a field triggers only the OK button, which is the
// default.
QPushButton* Button(const char* text, int id, QWidget* parent)
{
    auto* button = new QPushButton(QString::fromLatin1(text), parent);
    button->setObjectName(ControlName(id));
    button->setAutoDefault(false);
    return button;
}

// Writes the UTF-8 bytes of the text into a fixed settings field of kSettingsTextSize bytes
// through CopyToField.
void StoreText(char* setting, const QString& text)
{
    const QByteArray bytes = text.toUtf8();
    CopyToField(std::span<char>(setting, kSettingsTextSize), std::string_view(bytes.constData(), bytes.size()));
}

// The name with the extension of the storage (".RAP" or ".HDP").
QString WithExtension(const QString& name, const char* extension)
{
    // Only the text after the last dot is replaced: "take.wav" gives "take.RAP", "a.b.c" gives
    // "a.b.RAP", and "take" gives "take.RAP".
    const qsizetype dot = name.lastIndexOf('.');
    return (dot >= 0 ? name.left(dot) : name) + QLatin1String(extension);
}

} // namespace

// mayRecord is optional; when it is empty, Record starts without asking.
RecordParameterDialog::RecordParameterDialog(RecordingEngine& engine, std::function<void(Project*)> recorded,
                                             QWidget* parent, std::function<bool(const RecordSettings&)> mayRecord)
    : QDialog(parent), m_engine(engine), m_recorded(std::move(recorded)), m_mayRecord(std::move(mayRecord))
{
    setWindowTitle("Record Parameter");
    setObjectName("dialog102");
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(CreateFormatGroups());
    layout->addWidget(CreateFileFields());
    layout->addWidget(CreateMeters());
    layout->addWidget(CreateRecordButtons());
    // Registers the dialog to receive the engine's level, length and stop callbacks. ShowState
    // then fills the status and the mark text before any callback arrives.
    m_engine.SetListener(this);
    ShowState();
}

// Stops recording and clears the listener, so the engine no longer calls back into a destroyed
// dialog.
RecordParameterDialog::~RecordParameterDialog()
{
    m_engine.StopRecording();
    m_engine.SetListener(nullptr);
}

QWidget* RecordParameterDialog::CreateFormatGroups()
{
    auto* box = new QWidget(this);
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);

    // Each choice's index 1 (8 Bit, Mono) stands for a set gSettings flag, and index 0 for a clear
    // one.
    row->addWidget(ChoiceGroup("Resolution", box, {{"16 Bit", 105}, {"8 Bit", 106}}, m_resolution), 0, Qt::AlignTop);
    m_resolution[gSettings.record8Bit ? 1 : 0]->setChecked(true);
    row->addWidget(ChoiceGroup("Channels", box, {{"Stereo", 107}, {"Mono", 108}}, m_channels), 0, Qt::AlignTop);
    m_channels[gSettings.recordMono ? 1 : 0]->setChecked(true);

    std::vector<std::pair<const char*, int>> rates;
    rates.reserve(kRateChoices.size());
    for (const RateChoice& choice : kRateChoices)
        rates.emplace_back(choice.caption, choice.id);
    row->addWidget(ChoiceGroup("Samplerate", box, rates, m_rates), 0, Qt::AlignTop);
    // A stored index past the end selects the last rate; for example, index 9 checks 11 kHz at
    // index 5.
    m_rates[std::min<std::size_t>(gSettings.recordRateIndex, m_rates.size() - 1)]->setChecked(true);

    std::array<QRadioButton*, 2> storage{};
    row->addWidget(ChoiceGroup("Storage", box, {{"Ram", 117}, {"Harddisk", 120}}, storage), 0, Qt::AlignTop);
    m_ram = storage[0];
    m_hardDisk = storage[1];
    // The dialog always opens on RAM storage, which matches the path field filled from
    // ramDirectory.
    m_ram->setChecked(true);
    // clicked fires after the check has moved, so ChooseStorage and the path handler see the new
    // storage as checked.
    connect(m_ram, &QRadioButton::clicked, this, [this] { ChooseStorage(false); });
    connect(m_hardDisk, &QRadioButton::clicked, this, [this] { ChooseStorage(true); });
    return box;
}

QWidget* RecordParameterDialog::CreateFileFields()
{
    auto* box = new QWidget(this);
    auto* grid = new QGridLayout(box);
    grid->setContentsMargins(0, 0, 0, 0);
    m_device = new QComboBox(box);
    m_device->setObjectName(ControlName(159));
    for (const std::string& name : WaveDeviceNames(WaveDirection::Input))
        m_device->addItem(QString::fromStdString(name));
    // A stored device number that is not in the list leaves no device selected (-1).
    m_device->setCurrentIndex(gSettings.recordDevice < m_device->count() ? gSettings.recordDevice : -1);
    // Choosing a device stops any recording or monitoring before the new index is stored.
    connect(m_device, &QComboBox::activated, this, [this](int index) {
        StopAny();
        if (index >= 0)
            gSettings.recordDevice = index;
    });
    m_name = new QLineEdit(QString::fromUtf8(gSettings.recordProjectName), box);
    m_name->setObjectName(ControlName(123));
    m_path = new QLineEdit(QString::fromUtf8(gSettings.ramDirectory), box);
    m_path->setObjectName(ControlName(122));
    m_path->setMaxLength(kSettingsTextSize - 1);
    QPushButton* browse = Button("?", 154, box);
    // Every edit stores at most the first kNameLength characters of the name in the settings; the
    // field itself is not cut.
    connect(m_name, &QLineEdit::textChanged, this,
            [](const QString& text) { StoreText(gSettings.recordProjectName, text.left(kNameLength)); });
    // The path is stored under the storage that is checked now. Switching storage therefore loads
    // and keeps a separate directory for RAM and for hard disk.
    connect(m_path, &QLineEdit::textChanged, this, [this](const QString& text) {
        StoreText(m_hardDisk->isChecked() ? gSettings.hdDirectory : gSettings.ramDirectory, text);
    });
    connect(browse, &QPushButton::clicked, this, &RecordParameterDialog::Browse);

    grid->addWidget(new QLabel("Device:", box), 0, 0);
    grid->addWidget(m_device, 0, 1, 1, 2);
    grid->addWidget(new QLabel("File Name:", box), 1, 0);
    grid->addWidget(m_name, 1, 1, 1, 2);
    grid->addWidget(new QLabel("Path:", box), 2, 0);
    grid->addWidget(m_path, 2, 1);
    grid->addWidget(browse, 2, 2);
    m_graphic = new QCheckBox("Graphic file while recording", box);
    m_graphic->setObjectName(ControlName(186));
    m_graphic->setChecked(gSettings.optionFlags & kOptionGraphicWhileRecording);
    // Sets or clears only the graphic-while-recording bit and leaves the other option flags as
    // they are.
    connect(m_graphic, &QCheckBox::toggled, this, [](bool on) {
        gSettings.optionFlags = on ? gSettings.optionFlags | kOptionGraphicWhileRecording
                                   : gSettings.optionFlags & ~kOptionGraphicWhileRecording;
    });
    grid->addWidget(m_graphic, 3, 0, 1, 3);
    return box;
}

QWidget* RecordParameterDialog::CreateMeters()
{
    auto* box = new QWidget(this);
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    for (std::size_t i = 0; i < m_meters.size(); ++i) {
        m_meters[i] = new CMeterButton(box);
        m_meters[i]->setObjectName(ControlName(i == 0 ? 135 : 136));
        row->addWidget(m_meters[i]);
    }
    auto* texts = new QVBoxLayout;
    texts->addWidget(new QLabel("Record Time:", box));
    m_time = new QLabel(box);
    m_time->setObjectName(ControlName(146));
    // Reserves about 14 average characters, so the layout keeps its width as the time text grows.
    m_time->setMinimumWidth(m_time->fontMetrics().averageCharWidth() * 14);
    texts->addWidget(m_time);
    m_status = new QLabel(box);
    m_status->setObjectName(ControlName(147));
    texts->addWidget(m_status);
    texts->addStretch(1);
    row->addLayout(texts, 1);
    return box;
}

QWidget* RecordParameterDialog::CreateRecordButtons()
{
    auto* box = new QWidget(this);
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    QPushButton* record = Button("Record", 3, box);
    QPushButton* stop = Button("Stop ", 4, box);
    QPushButton* monitor = Button("Monitor", 5, box);
    m_mark = Button("Mark Cursor 1", 144, box);
    // The program-wide media link, which the next recording takes over.
    QPushButton* media = Button("Media...", 185, box);
    QPushButton* ok = Button("OK", 1, box);
    ok->setDefault(true);
    for (QPushButton* button : {record, stop, monitor, m_mark, media, ok})
        row->addWidget(button);
    connect(record, &QPushButton::clicked, this, &RecordParameterDialog::Record);
    connect(stop, &QPushButton::clicked, this, &RecordParameterDialog::StopAny);
    // Monitoring is toggled at the rate that is checked now; ShowState then updates the status and
    // clears the meters if input has stopped.
    connect(monitor, &QPushButton::clicked, this, [this] {
        m_engine.ToggleMonitor(Rate());
        ShowState();
    });
    connect(m_mark, &QPushButton::clicked, this, [this] {
        m_engine.MarkCursor();
        ShowState();
    });
    // Stops recording before the modal media dialog opens.
    connect(media, &QPushButton::clicked, this, [this] {
        StopAny();
        MediaLinkDialog dialog(nullptr, this);
        dialog.exec();
    });
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    return box;
}

// Turns the radio states into numbers: channels 1 for Mono and 2 for Stereo, bits 8 or 16, storage
// 2 for hard disk and 1 for RAM. The name and directory are taken as typed.
RecordSettings RecordParameterDialog::Settings() const
{
    RecordSettings settings;
    settings.channels = m_channels[1]->isChecked() ? 1 : 2;
    settings.bits = m_resolution[1]->isChecked() ? 8 : 16;
    settings.storage = m_hardDisk->isChecked() ? 2 : 1;
    settings.sampleRate = Rate();
    settings.name = m_name->text().toStdString();
    settings.directory = m_path->text().toStdString();
    return settings;
}

// Falls back to the first rate, 48000 Hz, when no rate button is checked.
std::int32_t RecordParameterDialog::Rate() const
{
    for (std::size_t i = 0; i < m_rates.size(); ++i) {
        if (m_rates[i]->isChecked())
            return kRateChoices[i].rate;
    }
    return kRateChoices[0].rate;
}

// The name is changed before the path. While the path loads from the new storage's setting, its
// textChanged handler writes the same text back to that setting.
void RecordParameterDialog::ChooseStorage(bool hardDisk)
{
    m_name->setText(WithExtension(m_name->text(), hardDisk ? ".HDP" : ".RAP"));
    m_path->setText(QString::fromUtf8(hardDisk ? gSettings.hdDirectory : gSettings.ramDirectory));
}

// Stops recording before the modal file dialog opens.
void RecordParameterDialog::Browse()
{
    StopAny();
    const bool hardDisk = m_hardDisk->isChecked();
    QFileDialog dialog(this, "Name for recording project...", m_path->text(),
                       hardDisk ? "HD-Projects (*.hdp);;All Files (*)" : "RAM-Projects (*.rap);;All Files (*)");
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.selectFile(m_name->text());
    // A cancelled dialog or no selection leaves both fields unchanged.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    const QFileInfo chosen(dialog.selectedFiles().constFirst());
    QString directory = chosen.absolutePath();
    // Keeps a trailing slash on the directory, so "/home/x" becomes "/home/x/".
    if (!directory.endsWith('/'))
        directory += '/';
    m_name->setText(chosen.fileName());
    m_path->setText(directory);
}

// The time is cleared even when a recording is already running, in which case nothing else
// happens.
void RecordParameterDialog::Record()
{
    m_time->clear();
    if (m_engine.Recording())
        return;
    const RecordSettings settings = Settings();
    // The optional check sees the same settings that the engine will get, and can refuse the
    // start.
    if (m_mayRecord && !m_mayRecord(settings))
        return;
    m_engine.StartRecording(settings);
    ShowState();
}

void RecordParameterDialog::StopAny()
{
    m_engine.StopRecording();
    ShowState();
}

// Status and mark button texts always come from the engine, so every action ends with this call to
// refresh them.
void RecordParameterDialog::ShowState()
{
    m_status->setText(QString::fromStdString(m_engine.StatusText()));
    m_mark->setText(QString::fromStdString(m_engine.MarkButtonText()));
    // Without input the needles rest at zero and the lamps are out.
    if (!m_engine.Recording() && !m_engine.Monitoring()) {
        // Each meter gets level 0 with its lamp off.
        for (CMeterButton* meter : m_meters)
            meter->SetLevel(0, false);
    }
}

// The rate index keeps its old value when no rate is checked. Every rate in kRateChoices is at
// most 48000, so it fits the 16-bit recordRateHz.
void RecordParameterDialog::StoreChoices()
{
    gSettings.record8Bit = m_resolution[1]->isChecked() ? 1 : 0;
    gSettings.recordToHd = m_hardDisk->isChecked() ? 1 : 0;
    gSettings.recordMono = m_channels[1]->isChecked() ? 1 : 0;
    for (std::size_t i = 0; i < m_rates.size(); ++i) {
        if (m_rates[i]->isChecked())
            gSettings.recordRateIndex = static_cast<std::uint16_t>(i);
    }
    gSettings.recordRateHz = static_cast<std::uint16_t>(Rate());
}

// OK, Cancel and closing the window all end here, so recording always stops on close. The format
// choices are written to gSettings only on OK.
void RecordParameterDialog::done(int result)
{
    StopAny();
    if (result == QDialog::Accepted)
        StoreChoices();
    QDialog::done(result);
}

// Engine callback: meter 0 shows the left channel and meter 1 the right.
void RecordParameterDialog::LevelsChanged(const LevelMeter& left, const LevelMeter& right)
{
    m_meters[0]->SetLevel(left.Position(), left.LampLit());
    m_meters[1]->SetLevel(right.Position(), right.LampLit());
}

// Formats the recorded frame count in the time units of the project being recorded.
void RecordParameterDialog::RecordedLengthChanged(SampleCount frames)
{
    m_time->setText(QString::fromStdString(FormatPosition(m_engine.RecordingProject(), frames)));
}

// Engine callback at the end of a recording. The dialog state is refreshed first; the project is
// passed on only if it is not null and a callback was given.
void RecordParameterDialog::RecordingStopped(Project* project)
{
    ShowState();
    if (m_recorded && project)
        m_recorded(project);
}
