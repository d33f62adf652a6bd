/*
 * An MDI child window that owns one document and the view showing it, and is registered as the
 * frame of that document's project. Closing goes through closeEvent, which first refuses while a
 * track is in use in VIP and then asks whether to save a changed project. An accepted close
 * deletes the frame, whose destructor removes the view, unregisters the frame and deletes the
 * document, in that order. The frame of the undo project minimises itself again after any state
 * change that shows it.
 */
#include "view/CChildFrame.h"

#include "core/ShowMessage.h"
#include "edit/Undo.h"
#include "project/Project.h"
#include "view/CTwr4Doc.h"
#include "view/CTwr4View.h"
#include "view/ProjectWindows.h"

#include <QCloseEvent>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTimer>

#include <cstring>

using namespace twr;

CChildFrame::CChildFrame(std::unique_ptr<CTwr4Doc> doc, QWidget* parent) : QMdiSubWindow(parent), m_doc(std::move(doc))
{
    // An accepted close deletes the frame, so the destructor below runs.
    setAttribute(Qt::WA_DeleteOnClose);
    setWidget(new CTwr4View(m_doc.get()));
    RegisterProjectFrame(m_doc->GetProject(), this);
    UpdateCaption();
}

CChildFrame::~CChildFrame()
{
    // The view refers to the document, so it goes first.
    std::unique_ptr<QWidget> view(widget());
    // The view is taken out of the window before the unique_ptr deletes it, so it is gone while
    // the document still exists.
    setWidget(nullptr);
    view.reset();
    // Needs the document's project pointer, so it runs before the document is released.
    UnregisterProjectFrame(m_doc->GetProject(), this);
    m_doc.reset();
}

CTwr4View* CChildFrame::View() const
{
    // Null when the widget is not a CTwr4View, as after the destructor has taken the view out.
    return qobject_cast<CTwr4View*>(widget());
}

bool CChildFrame::MayClose() const
{
    Project* project = m_doc->GetProject();
    if (project && TrackInUse(project)) {
        ShowMessage("Project still used in VIP!");
        return false;
    }
    return true;
}

bool CChildFrame::QuerySave()
{
    // True means the close may go on: nothing changed, the changes were discarded, or the save
    // succeeded.
    if (!m_doc->IsModified())
        return true;
    // The title names the project: closing the program asks once for every
    // changed project, with the same question each time.
    const Project* project = m_doc->GetProject();
    const QString title = project ? QString("Tonewright - %1").arg(QString::fromUtf8(project->name)) : "Tonewright";
    QMessageBox box(QMessageBox::Question, title, "Project was changed and not saved !\nSave project now ?",
                    QMessageBox::NoButton, this);
    box.setObjectName("saveQuestion");
    QPushButton* save = box.addButton("Save project", QMessageBox::AcceptRole);
    save->setObjectName("saveProject");
    QPushButton* discard = box.addButton("Don´t save", QMessageBox::DestructiveRole);
    discard->setObjectName("dontSave");
    QPushButton* cancel = box.addButton(QMessageBox::Cancel);
    cancel->setObjectName("cancel");
    // Enter saves; Escape or closing the box counts as Cancel and keeps the window open.
    box.setDefaultButton(save);
    box.setEscapeButton(cancel);
    box.exec();
    if (box.clickedButton() == discard)
        return true;
    if (box.clickedButton() == save)
        return m_doc->Save();
    // Cancel, like a failed save above, stops the close.
    return false;
}

void CChildFrame::UpdateCaption()
{
    // Without a project the caption stays as it was.
    if (Project* project = m_doc->GetProject())
        setWindowTitle(QString::fromUtf8(project->title).trimmed());
}

void CChildFrame::closeEvent(QCloseEvent* event)
{
    // The VIP check comes first, so a project in use is refused before any save question.
    if (!MayClose() || !QuerySave()) {
        event->ignore();
        return;
    }
    QMdiSubWindow::closeEvent(event);
}

void CChildFrame::changeEvent(QEvent* event)
{
    QMdiSubWindow::changeEvent(event);
    // Only a state change that leaves the window not minimised matters here.
    if (event->type() != QEvent::WindowStateChange || isMinimized())
        return;
    const Project* project = m_doc ? m_doc->GetProject() : nullptr;
    if (!project || std::strcmp(project->name, kUndoProjectName) != 0)
        return;
    // Minimised once the state change that showed it has run its course.
    QTimer::singleShot(0, this, [frame = QPointer<CChildFrame>(this)] {
        if (frame && !frame->isMinimized())
            frame->showMinimized();
    });
}
