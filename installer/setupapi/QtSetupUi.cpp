/*
 * Drives the Qt side of setup through one frame window, a stack of SetupDialog objects parented to
 * it, an optional progress dialog and message boxes. RunDialog reuses the top dialog when the same
 * id is run again and otherwise pushes a new one. It then loads the symbol table into the dialog,
 * runs it modally and stores its results back. PopDialogs removes dialogs from the top. Teardown
 * goes in reverse order of creation: progress first, then the dialogs, then the frame, because the
 * others are Qt children of the frame and would otherwise be deleted twice.
 */
#include "QtSetupUi.h"

#include "DestinationDialog.h"
#include "DialogEvent.h"
#include "SetupFrame.h"
#include "SymbolTable.h"

#include <QApplication>
#include <QMessageBox>
#include <QProgressDialog>

namespace {

QString ToQString(std::string_view text)
{
    // Converts with an explicit length, so a string_view that is not zero-terminated is read
    // correctly and embedded zero bytes are kept.
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

} // namespace

QtSetupUi::QtSetupUi() = default;

QtSetupUi::~QtSetupUi()
{
    // The dialogs and the progress display are Qt children of the frame:
    // destroy them before it.
    m_progress.reset();
    m_stack.clear();
    m_frame.reset();
}

QWidget* QtSetupUi::Owner() const
{
    // Message boxes go on top of the newest dialog when one is open, else on the frame; with
    // neither, the pointer is null and the box has no parent.
    if (!m_stack.empty())
        return m_stack.back().get();
    return m_frame.get();
}

void QtSetupUi::ShowFrame(std::string_view caption)
{
    // The frame is only replaced while no dialog lives on it.
    if (m_frame) {
        // A second call only renames the existing frame instead of recreating it, so dialogs
        // parented to it stay valid.
        m_frame->setWindowTitle(ToQString(caption));
        return;
    }
    m_frame = std::make_unique<SetupFrame>(ToQString(caption));
    m_frame->showMaximized();
}

void QtSetupUi::CloseFrame()
{
    m_progress.reset();
    m_stack.clear();
    m_frame.reset();
}

void QtSetupUi::RunDialog(int id, int helpId, SymbolTable& symbols)
{
    // Running the same id twice in a row reuses the dialog on top, keeping its widgets and field
    // values; any other id pushes a new dialog, so running 100, 200, 200 leaves a stack of two.
    if (m_stack.empty() || m_stack.back()->Id() != id) {
        QWidget* parent = m_frame.get();
        // Only the destination dialog has its own subclass; every other id gets the plain
        // SetupDialog.
        if (id == dialog::kDestination)
            m_stack.push_back(std::make_unique<DestinationDialog>(id, helpId, parent));
        else
            m_stack.push_back(std::make_unique<SetupDialog>(id, helpId, parent));
    }
    SetupDialog& current = *m_stack.back();
    current.LoadSymbols(symbols);
    // exec blocks until a button or Escape ends the dialog; the dialog then stays on the stack
    // until PopDialogs or CloseFrame removes it.
    current.exec();
    current.StoreSymbols(symbols);
}

void QtSetupUi::PopDialogs(int count)
{
    for (; count > 0 && !m_stack.empty(); --count)
        m_stack.pop_back();
}

std::vector<int> QtSetupUi::Stack() const
{
    std::vector<int> ids;
    for (const auto& dialog : m_stack)
        ids.push_back(dialog->Id());
    return ids;
}

void QtSetupUi::BeginProgress(int total)
{
    // The maximum is clamped to at least 1, so a total of 0 or less still gives a valid range; the
    // null cancel text leaves the dialog without a cancel button.
    m_progress = std::make_unique<QProgressDialog>(QObject::tr("Copying files..."), QString(), 0, std::max(total, 1),
                                                   m_frame.get());
    m_progress->setObjectName(QStringLiteral("CopyProgress"));
    m_progress->setWindowTitle(QStringLiteral("Tonewright Setup"));
    m_progress->setWindowModality(Qt::ApplicationModal);
    // A zero minimum duration shows the dialog at once instead of after Qt's delay; processEvents
    // then lets it paint before control returns to the caller.
    m_progress->setMinimumDuration(0);
    m_progress->setValue(0);
    QApplication::processEvents();
}

void QtSetupUi::StepProgress(int done, std::string_view fileName)
{
    // Steps that come before BeginProgress or after EndProgress are ignored.
    if (!m_progress)
        return;
    m_progress->setLabelText(QObject::tr("Copying %1").arg(ToQString(fileName)));
    m_progress->setValue(done);
    QApplication::processEvents();
}

void QtSetupUi::EndProgress()
{
    m_progress.reset();
}

void QtSetupUi::ShowErrorBox(std::string_view caption, std::string_view text)
{
    QMessageBox box(QMessageBox::Critical, ToQString(caption), ToQString(text), QMessageBox::Ok, Owner());
    box.setObjectName(QStringLiteral("SetupErrorBox"));
    box.setWindowModality(Qt::ApplicationModal);
    box.exec();
}

void QtSetupUi::ShowWarningBox(std::string_view caption, std::string_view text)
{
    QApplication::beep();
    QMessageBox box(QMessageBox::Warning, ToQString(caption), ToQString(text), QMessageBox::Ok, Owner());
    box.setObjectName(QStringLiteral("SetupWarningBox"));
    box.exec();
}
