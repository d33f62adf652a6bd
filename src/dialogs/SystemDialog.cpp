/*
 * Builds the System dialog from rows that bind each edit to a field of gSettings, then keeps edits
 * and settings in step. The constructor points m_grid at each group's grid in turn, because
 * AddDirectoryRow and AddBufferRow place their widgets in whatever grid m_grid holds and parent
 * them to that grid's widget. Each row is recorded in m_directories or m_buffers, and the button
 * lambdas, Step and accept write through the setting pointers held there. After a buffer change
 * the reallocate callback runs, and Reallocate shows the resulting values.
 */
#include "dialogs/SystemDialog.h"

#include "core/AppSettings.h"
#include "core/Text.h"
#include "devices/WaveDevice.h"
#include "dialogs/DialogFields.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

using namespace twr;

namespace {

// Bounds checked on OK: every buffer size lies in 4096..262144, except the RAM buffer, which stops
// at 65536. The buffer number lies in 2..9.
constexpr std::int32_t kSmallest = 4096;
constexpr std::int32_t kRamLargest = 65536;
constexpr std::int32_t kLargest = 262144;
constexpr std::int32_t kFewestBuffers = 2;
constexpr std::int32_t kMostBuffers = 9;

// Writes the text as UTF-8 into a fixed settings field of kSettingsTextSize bytes through
// CopyToField.
void StoreText(char* setting, const QString& text)
{
    const QByteArray bytes = text.toUtf8();
    CopyToField(std::span<char>(setting, kSettingsTextSize), std::string_view(bytes.constData(), bytes.size()));
}

QPushButton* SmallButton(const char* text, int id, QWidget* parent)
{
    auto* button = new QPushButton(text, parent);
    button->setObjectName(QString::number(id));
    // Keeps the small button from becoming the default button that Return would press.
    button->setAutoDefault(false);
    button->setFixedWidth(28);
    return button;
}

} // namespace

SystemDialog::SystemDialog(QWidget* parent, std::function<void()> reallocate)
    : QDialog(parent), m_reallocate(std::move(reallocate))
{
    setWindowTitle("System");
    setObjectName("dialog103");

    auto* paths = new QGroupBox("Paths", this);
    m_grid = new QGridLayout(paths);
    AddDirectoryRow(0, "Im/Export", 101, 129, gSettings.importDirectory, "Path for import and export...",
                    "Wave files (*.wav);;All Files (*)");
    AddDirectoryRow(1, "HD-Projects", 104, 130, gSettings.hdDirectory, "Path for HD-projects...",
                    "HD-Projects (*.hdp);;All Files (*)");
    AddDirectoryRow(2, "Ram-Projects", 106, 131, gSettings.ramDirectory, "Path for RAM-projects...",
                    "RAM-Projects (*.rap);;All Files (*)");
    AddDirectoryRow(3, "Virtual Projects", 108, 132, gSettings.vipDirectory, "Path for virtual projects...",
                    "Virtual Projects (*.vip);;All Files (*)");

    auto* buffers = new QGroupBox("Buffers", this);
    m_grid = new QGridLayout(buffers);
    AddBufferRow(0, "Ram Buffer:", Buffer::Ram, 114, 123, 124, &gSettings.ramBuffer, kSmallest, kRamLargest);
    AddBufferRow(1, "HD Buffer:", Buffer::Hd, 115, 125, 126, &gSettings.hdBuffer, kSmallest, kLargest);
    AddBufferRow(2, "VIP Buffer:", Buffer::Vip, 118, 127, 128, &gSettings.vipBuffer, kSmallest, kLargest);
    AddBufferRow(3, "HD Record Buffer:", Buffer::Record, 120, 133, 134, &gSettings.recordBuffer, kSmallest, kLargest);
    AddBufferRow(4, "Buffer Number:", Buffer::Number, 122, 136, 137, &gSettings.bufferNumber, kFewestBuffers,
                 kMostBuffers);
    // Cleared so that no later call places widgets in a finished group.
    m_grid = nullptr;

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(paths);
    layout->addWidget(buffers);
    layout->addWidget(CreateDeviceBox());
    layout->addWidget(buttons);
    resize(sizeHint().expandedTo(QSize(520, 0)));
}

void SystemDialog::AddDirectoryRow(int row, const char* label, int editId, int browseId, char* setting,
                                   const char* title, const char* filter)
{
    QWidget* box = m_grid->parentWidget();
    auto* edit = new QLineEdit(QString::fromUtf8(setting), box);
    edit->setObjectName(QString::number(editId));
    edit->setMaxLength(kSettingsTextSize - 1);
    QPushButton* browse = SmallButton("?", browseId, box);
    m_grid->addWidget(new QLabel(label, box), row, 0);
    m_grid->addWidget(edit, row, 1);
    m_grid->addWidget(browse, row, 2);
    // Four calls fill the four slots in order; the counter is always the next free index.
    m_directories[static_cast<std::size_t>(m_directoryCount++)] = {edit, setting};
    // The lambda keeps the raw title and filter pointers, so they must outlive the dialog, as the
    // string literals passed here do.
    connect(browse, &QPushButton::clicked, this,
            [this, edit, setting, title, filter] { Browse(edit, setting, title, filter); });
}

void SystemDialog::AddBufferRow(int row, const char* label, Buffer buffer, int editId, int minusId, int plusId,
                                std::int32_t* setting, std::int32_t minimum, std::int32_t maximum)
{
    QWidget* box = m_grid->parentWidget();
    auto* edit = new QLineEdit(QString::number(*setting), box);
    edit->setObjectName(QString::number(editId));
    edit->setMaxLength(11);
    edit->setFixedWidth(110);
    edit->setAlignment(Qt::AlignRight);
    // Only the RAM buffer is typed in; the others change with "-" and "+"
    // and look like the dialog, not like input fields.
    if (buffer != Buffer::Ram) {
        edit->setReadOnly(true);
        QPalette readOnly = edit->palette();
        readOnly.setColor(QPalette::Base, readOnly.color(QPalette::Window));
        edit->setPalette(readOnly);
    }
    QPushButton* minus = SmallButton("-", minusId, box);
    QPushButton* plus = SmallButton("+", plusId, box);
    m_grid->addWidget(new QLabel(label, box), row, 0);
    m_grid->addWidget(edit, row, 1);
    m_grid->addWidget(minus, row, 2);
    m_grid->addWidget(plus, row, 3);
    m_grid->setColumnStretch(4, 1);
    // The lambdas capture the index and look the row up on each click.
    const int index = m_bufferCount++;
    m_buffers[static_cast<std::size_t>(index)] = {buffer, edit, setting, minimum, maximum};
    connect(minus, &QPushButton::clicked, this,
            [this, index] { Step(m_buffers[static_cast<std::size_t>(index)], false); });
    connect(plus, &QPushButton::clicked, this,
            [this, index] { Step(m_buffers[static_cast<std::size_t>(index)], true); });
}

std::int32_t SystemDialog::Decreased(Buffer buffer, std::int32_t value)
{
    if (buffer == Buffer::Number)
        return value > kFewestBuffers ? value - 1 : value;
    // Sizes halve only above 8191, so 8192 becomes 4096 and 4096 stays, which matches the smallest
    // value allowed on OK.
    return value > 8191 ? value / 2 : value;
}

std::int32_t SystemDialog::Increased(Buffer buffer, std::int32_t value)
{
    if (buffer == Buffer::Number)
        return value <= kMostBuffers - 1 ? value + 1 : value;
    // Doubling stops at half the largest value. For RAM, 32768 becomes 65536 and 65536 stays; for
    // the other sizes, 131072 is the last value that doubles.
    const std::int32_t limit = buffer == Buffer::Ram ? kRamLargest / 2 : kLargest / 2;
    return value <= limit ? value * 2 : value;
}

void SystemDialog::Step(BufferRow& row, bool up)
{
    // The step starts from the shown text, so a typed RAM value of 5000 becomes 10000 on "+" and
    // stays 5000 on "-". The result goes into the setting at once, without the range check that OK
    // applies.
    const auto value = static_cast<std::int32_t>(ReadDialogInteger(row.edit->text()));
    const std::int32_t next = up ? Increased(row.buffer, value) : Decreased(row.buffer, value);
    *row.setting = next;
    row.edit->setText(QString::number(next));
    Reallocate();
}

QWidget* SystemDialog::CreateDeviceBox()
{
    auto* box = new QGroupBox("Devices", this);
    auto* grid = new QGridLayout(box);
    const auto addList = [box, grid](int row, const char* label, const char* name, WaveDirection direction,
                                     std::int32_t chosen) {
        auto* list = new QComboBox(box);
        list->setObjectName(name);
        for (const std::string& device : WaveDeviceNames(direction))
            list->addItem(QString::fromStdString(device));
        // A stored index outside the list, for example when fewer devices are present, shows no
        // selection; OK then leaves that setting unchanged.
        list->setCurrentIndex(chosen >= 0 && chosen < list->count() ? chosen : -1);
        grid->addWidget(new QLabel(label, box), row, 0);
        grid->addWidget(list, row, 1);
        return list;
    };
    m_outputDevices = addList(0, "Output:", "outputDevices", WaveDirection::Output, gSettings.playDevice);
    m_inputDevices = addList(1, "Input:", "inputDevices", WaveDirection::Input, gSettings.recordDevice);
    grid->setColumnStretch(1, 1);
    return box;
}

// Shows the buffer settings again afterwards: a refused reallocation lowers
// them to the size in force. A typed RAM buffer stays unless it was lowered.
void SystemDialog::Reallocate()
{
    if (!m_reallocate)
        return;
    // Remembered so that a change made by the callback can be detected.
    const std::int32_t ramBefore = gSettings.ramBuffer;
    m_reallocate();
    for (const BufferRow& row : m_buffers) {
        // The RAM row is compared with the value from before the call, so any change, not only a
        // lowering, rewrites its edit.
        if (row.buffer != Buffer::Ram || gSettings.ramBuffer != ramBefore)
            row.edit->setText(QString::number(*row.setting));
    }
}

void SystemDialog::Browse(QLineEdit* edit, char* setting, const char* title, const char* filter)
{
    QString start = edit->text();
    // Trailing slashes are dropped from the start directory, but a lone "/" is kept.
    while (start.size() > 1 && start.endsWith('/'))
        start.chop(1);
    QFileDialog dialog(this, title, start, filter);
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    // Open mode with AnyFile and a placeholder file name lets the user accept in any directory,
    // even an empty one; only the directory of the chosen path is used.
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.selectFile("DUMMY.XXX");
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    // Takes the directory part of the chosen path and appends a slash, so stored directories end
    // in one: /data/x.wav gives /data/.
    QString directory = QFileInfo(dialog.selectedFiles().constFirst()).absolutePath();
    if (!directory.endsWith('/'))
        directory += '/';
    StoreText(setting, directory);
    // Refilled from the stored field so that the edit shows exactly what was stored.
    edit->setText(QString::fromUtf8(setting));
}

void SystemDialog::accept()
{
    // All five buffer fields are checked before anything is stored. The first failing field ends
    // accept with every setting untouched and the dialog still open.
    std::array<std::int32_t, 5> values{};
    for (std::size_t i = 0; i < m_buffers.size(); ++i) {
        const BufferRow& row = m_buffers[i];
        const auto value = CheckedInteger(row.edit, row.minimum, row.maximum);
        if (!value)
            return;
        values[i] = *value;
    }
    for (const DirectoryRow& row : m_directories)
        StoreText(row.setting, row.edit->text());
    for (std::size_t i = 0; i < m_buffers.size(); ++i)
        *m_buffers[i].setting = values[i];
    // An index of -1 (no device listed or selected) keeps the previous choice.
    if (m_outputDevices->currentIndex() >= 0)
        gSettings.playDevice = m_outputDevices->currentIndex();
    if (m_inputDevices->currentIndex() >= 0)
        gSettings.recordDevice = m_inputDevices->currentIndex();
    // Runs on every accepted OK, even when no buffer value changed.
    if (m_reallocate)
        m_reallocate();
    QDialog::accept();
}
