/*
 * Dialog that edits a project's media link: the linked file name, the Play always and Load always
 * new flags, the SMPTE offset and the FX factor. Each edit writes straight into the fields
 * returned by LinkFields, and reject puts back only the file name. A test can play the linked
 * medium, and a timer ends the test when the device stops playing. Because EndTest does nothing
 * when no test is running, every path that leaves the dialog or changes the medium calls it first.
 * RunMediaLink shows the dialog for a project and marks the project modified when the link fields
 * have changed.
 */
#include "dialogs/MediaLinkDialog.h"

#include "core/AppSettings.h"
#include "core/ShowMessage.h"
#include "core/Text.h"
#include "devices/MediaDevice.h"
#include "devices/MediaLink.h"
#include "dialogs/QtMediaBackend.h"
#include "dialogs/RangeDialogHelpers.h"
#include "project/Project.h"
#include "project/TimeUnits.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include <cstring>

using namespace twr;

namespace {

// Control ids turned into object names by ControlName.
constexpr int kFileNameId = 123;
constexpr int kBrowseId = 154;
constexpr int kPlayAlwaysId = 184;
constexpr int kLoadAlwaysNewId = 187;
constexpr int kOffsetId = 101;
constexpr int kFactorId = 188;
constexpr int kUnlinkId = 113;
constexpr int kTestId = 189;
// One byte less than the name field.
constexpr int kMaxNameBytes = kMediaLinkNameSize - 1;
// The program-wide link has no project: its offset is read at the rate of
// the next recording.
constexpr std::int32_t kFallbackRate = 22050;
// How often a running test looks whether its medium has reached the end.
constexpr int kTestWatchMs = 200;

// Filters in QFileDialog's ";;" separated form.
const char* kFilter = "MIDI files (*.mid);;Video files (*.avi);;Wave-Dateien (*.wav);;All files (*)";

// strnlen is bounded by the field size, so a field that fills every byte is still read without
// running past it.
std::string LinkName(Project* link)
{
    const char* file = LinkFields(link).file;
    return std::string(file, strnlen(file, kMediaLinkNameSize));
}

// The name as the link stores it: at most 119 bytes of UTF-8, cut at a
// character boundary.
std::string ToLinkName(const QString& text)
{
    // For example, if the UTF-8 text is 121 bytes and a two-byte character occupies bytes 118 and
    // 119, the cut starts at 119, which is a continuation byte, and moves back to 118, so 118
    // bytes are kept.
    const QByteArray bytes = text.toUtf8();
    qsizetype cut = std::min<qsizetype>(bytes.size(), kMaxNameBytes);
    while (cut < bytes.size() && cut > 0 && (static_cast<unsigned char>(bytes[cut]) & 0xC0) == 0x80)
        --cut;
    return std::string(bytes.constData(), static_cast<std::size_t>(cut));
}

// Auto-default is off, so focusing the button does not make Enter press it.
QPushButton* MakeButton(const QString& text, int id, QWidget* parent)
{
    auto* button = new QPushButton(text, parent);
    button->setObjectName(ControlName(id));
    button->setAutoDefault(false);
    return button;
}

} // namespace

MediaLinkDialog::MediaLinkDialog(Project* project, QWidget* parent)
    : QDialog(parent),
      m_project(project),
      m_originalName(LinkName(project)),
      m_fileName(new QLineEdit(this)),
      m_browse(MakeButton(tr("?"), kBrowseId, this)),
      m_playAlways(new QCheckBox(tr("Play always"), this)),
      m_loadAlwaysNew(new QCheckBox(tr("Load always new"), this)),
      m_offset(new QLineEdit(this)),
      m_factor(new QLineEdit(this)),
      m_unlink(MakeButton(tr("Unlink"), kUnlinkId, this)),
      m_test(MakeButton(tr("Test"), kTestId, this)),
      m_testStatus(new QLabel(this)),
      m_testWatch(new QTimer(this))
{
    // Called before ShowLink and before any test can start.
    InstallQtMediaBackend();
    setWindowTitle(tr("Media Link"));
    setObjectName(QStringLiteral("dialog135"));
    m_fileName->setObjectName(ControlName(kFileNameId));
    // setMaxLength counts characters, so a name with multi-byte characters can still exceed the
    // byte limit; ToLinkName then shortens it.
    m_fileName->setMaxLength(kMaxNameBytes);
    m_playAlways->setObjectName(ControlName(kPlayAlwaysId));
    m_loadAlwaysNew->setObjectName(ControlName(kLoadAlwaysNewId));
    m_offset->setObjectName(ControlName(kOffsetId));
    m_factor->setObjectName(ControlName(kFactorId));
    // Checkable, so ShowTestState can show through the button whether a test is running.
    m_test->setCheckable(true);
    m_testStatus->setObjectName(QStringLiteral("testStatus"));
    m_testWatch->setInterval(kTestWatchMs);

    auto* layout = new QGridLayout(this);
    auto* nameLabel = new QLabel(tr("File Name "), this);
    nameLabel->setBuddy(m_fileName);
    layout->addWidget(nameLabel, 0, 0);
    layout->addWidget(m_fileName, 0, 1, 1, 2);
    layout->addWidget(m_browse, 0, 3);
    layout->addWidget(m_playAlways, 1, 1);
    layout->addWidget(m_loadAlwaysNew, 1, 2);
    auto* offsetLabel = new QLabel(tr("SMPTE Offset"), this);
    offsetLabel->setBuddy(m_offset);
    layout->addWidget(offsetLabel, 2, 0);
    layout->addWidget(m_offset, 2, 1);
    auto* factorLabel = new QLabel(tr("FX"), this);
    factorLabel->setBuddy(m_factor);
    layout->addWidget(factorLabel, 2, 2);
    layout->addWidget(m_factor, 2, 3);
    layout->addWidget(m_unlink, 3, 1);
    layout->addWidget(m_test, 3, 2);
    layout->addWidget(m_testStatus, 4, 0, 1, 4);
    layout->addWidget(MakeOkCancelButtons(this), 5, 0, 1, 4);

    ShowLink();
    connect(m_browse, &QPushButton::clicked, this, &MediaLinkDialog::ChooseFile);
    connect(m_unlink, &QPushButton::clicked, this, &MediaLinkDialog::Unlink);
    connect(m_test, &QPushButton::clicked, this, &MediaLinkDialog::ToggleTest);
    connect(m_testWatch, &QTimer::timeout, this, &MediaLinkDialog::WatchTest);
    connect(m_fileName, &QLineEdit::textEdited, this, &MediaLinkDialog::OnFileNameEdited);
    connect(m_playAlways, &QCheckBox::clicked, this, &MediaLinkDialog::OnPlayAlways);
    connect(m_loadAlwaysNew, &QCheckBox::clicked, this, &MediaLinkDialog::OnLoadAlwaysNew);
    connect(m_offset, &QLineEdit::textEdited, this, &MediaLinkDialog::OnOffsetEdited);
    connect(m_factor, &QLineEdit::textEdited, this, &MediaLinkDialog::OnFactorEdited);
}

MediaLinkDialog::~MediaLinkDialog()
{
    EndTest();
}

// Play always can only be on when there is a name. Without a project, the offset stays empty and
// the factor is disabled. With a project, its play mode gets kPlayOnceFlag.
void MediaLinkDialog::ShowLink()
{
    const MediaLinkFields link = LinkFields(m_project);
    const QString name = QString::fromStdString(LinkName(m_project));
    m_fileName->setText(name);
    m_playAlways->setEnabled(!name.isEmpty());
    m_playAlways->setChecked(!name.isEmpty() && (*link.flags & kMediaPlayAlways));
    m_loadAlwaysNew->setChecked(*link.flags & kMediaLoadNew);
    if (!m_project) {
        m_factor->setEnabled(false);
        return;
    }
    m_offset->setText(QString::fromStdString(FormatSmpte(TimeFormatOf(m_project), *link.offset)));
    // %g shows 1 as "1" and 0.5 as "0.5".
    m_factor->setText(QString::asprintf("%g", *link.factor));
    m_project->playModeFlags |= kPlayOnceFlag;
}

QString MediaLinkDialog::FileName() const
{
    return m_fileName->text();
}

// For example, flags 0b101 with bit 0b100 switched off become 0b001.
void MediaLinkDialog::SetFlag(std::int32_t bit, bool on)
{
    std::int32_t& flags = *LinkFields(m_project).flags;
    flags = on ? (flags | bit) : (flags & ~bit);
}

// The shown name becomes the link's; a changed name closes the medium.
void MediaLinkDialog::SetFileName(const QString& name)
{
    // A running test and an open medium are ended before the name changes. The text is set only
    // when it differs, so a call from textEdited leaves the cursor where it is.
    EndTest();
    CloseMediaLinkIfOpen(m_project);
    CopyToField({LinkFields(m_project).file, kMediaLinkNameSize}, ToLinkName(name));
    if (m_fileName->text() != name)
        m_fileName->setText(name);
    m_playAlways->setEnabled(!name.isEmpty());
    if (name.isEmpty()) {
        m_playAlways->setChecked(false);
        SetFlag(kMediaPlayAlways, false);
    }
}

void MediaLinkDialog::ChooseFile()
{
    // The dialog preselects the stored project name, or "*.mid" when none is stored.
    const char* start = gSettings.midiProjectName[0] ? gSettings.midiProjectName : "*.mid";
    QFileDialog dialog(this, tr("Media filename... "), QString::fromUtf8(gSettings.midiDirectoryName),
                       QString::fromLatin1(kFilter));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.selectFile(QString::fromUtf8(start));
    // A cancelled dialog, or one with no file, changes nothing.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    const QString path = QFileInfo(dialog.selectedFiles().constFirst()).absoluteFilePath();
    // The byte length is checked on the full path; a path that is too long only produces the
    // message.
    if (path.toUtf8().size() > kMaxNameBytes) {
        ShowMessageF("The file name is too long for a media link (at most %d characters):\n%s", kMaxNameBytes,
                     path.toUtf8().constData());
        return;
    }
    // The folder of the chosen file becomes the next starting directory.
    CopyToField(gSettings.midiDirectoryName, QFileInfo(path).absolutePath().toStdString());
    SetFileName(path);
    // Picking a file also turns Play always on.
    SetFlag(kMediaPlayAlways, true);
    m_playAlways->setChecked(true);
}

void MediaLinkDialog::OnFileNameEdited(const QString& text)
{
    SetFileName(text);
}

void MediaLinkDialog::Unlink()
{
    SetFileName(QString());
}

void MediaLinkDialog::OnPlayAlways(bool checked)
{
    SetFlag(kMediaPlayAlways, checked);
}

void MediaLinkDialog::OnLoadAlwaysNew(bool checked)
{
    SetFlag(kMediaLoadNew, checked);
    // Turning the flag on ends a test and closes the open medium; turning it off only clears the
    // bit.
    if (checked) {
        EndTest();
        CloseMediaLinkIfOpen(m_project);
    }
}

// Sample rate for the offset: the project's rate, then the recording rate, then 22050.
std::int32_t MediaLinkDialog::OffsetRate() const
{
    if (m_project)
        return m_project->sampleRate;
    return gSettings.recordRateHz ? gSettings.recordRateHz : kFallbackRate;
}

// The offset is parsed again on every keystroke, using OffsetRate and the program frame rate.
void MediaLinkDialog::OnOffsetEdited(const QString& text)
{
    *LinkFields(m_project).offset = ParseSmpte(text.toStdString(), OffsetRate(), ProgramFrameRate());
}

void MediaLinkDialog::OnFactorEdited(const QString& text)
{
    // The factor pointer can be null, and then the typed text is not stored.
    if (double* factor = LinkFields(m_project).factor)
        *factor = ReadDialogReal(text);
}

void MediaLinkDialog::ToggleTest()
{
    // Clicking the checkable button has already toggled it, so on failure ShowTestState unchecks
    // it before the message is shown.
    if (m_testRunning) {
        EndTest();
        return;
    }
    std::string error;
    if (!StartMediaTest(m_project, error)) {
        ShowTestState();
        ShowMessageF("Cannot play the media file %s\nbecause:\n%s", LinkName(m_project).c_str(), error.c_str());
        return;
    }
    m_testRunning = true;
    ShowTestState();
}

void MediaLinkDialog::EndTest()
{
    // Returns at once when no test is running.
    if (!m_testRunning)
        return;
    m_testRunning = false;
    EndMediaTest(m_project);
    ShowTestState();
}

void MediaLinkDialog::ShowTestState()
{
    // The watch timer runs only while a test runs.
    m_test->setChecked(m_testRunning);
    m_testStatus->setText(m_testRunning ? tr("Test playing - press Test or Esc to stop") : QString());
    if (m_testRunning)
        m_testWatch->start();
    else
        m_testWatch->stop();
}

// A medium that played to its end ends the test.
void MediaLinkDialog::WatchTest()
{
    if (!m_testRunning)
        return;
    // A medium that is closed, or a device that no longer plays, both end the test.
    const MediaDevice* device = MediaLinkIsOpen(m_project) ? MediaLinkDevice(m_project) : nullptr;
    if (!device || !device->Playing())
        EndTest();
}

void MediaLinkDialog::keyPressEvent(QKeyEvent* event)
{
    // Escape stops a test as it stops playback; without one it closes the
    // dialog as usual.
    if (event->key() == Qt::Key_Escape && m_testRunning) {
        EndTest();
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

// The test ends before the dialog closes; the edited fields stay as they are.
void MediaLinkDialog::accept()
{
    EndTest();
    QDialog::accept();
}

void MediaLinkDialog::reject()
{
    // Only the file name is put back, closing the medium first if the name differs. Flags, offset
    // and factor keep their edited values.
    EndTest();
    if (LinkName(m_project) != m_originalName) {
        CloseMediaLinkIfOpen(m_project);
        CopyToField({LinkFields(m_project).file, kMediaLinkNameSize}, m_originalName);
    }
    QDialog::reject();
}

void RunMediaLink(QWidget* parent, Project* project)
{
    // Without a project, no dialog is shown.
    if (!project)
        return;
    const std::string name = LinkName(project);
    // The kMediaOpen bit is left out of both comparisons, so opening or closing the medium alone
    // does not mark the project modified.
    const std::int32_t flags = project->mediaLinkFlags & ~kMediaOpen;
    const std::int32_t offset = project->mediaLinkValue;
    const double factor = project->mediaLinkFactor;
    MediaLinkDialog dialog(project, parent);
    dialog.exec();
    // Flags, offset and factor change at once, the name on OK; whatever
    // changed is saved with the project.
    if (LinkName(project) != name || (project->mediaLinkFlags & ~kMediaOpen) != flags ||
        project->mediaLinkValue != offset || project->mediaLinkFactor != factor)
        project->modified = 1;
}
