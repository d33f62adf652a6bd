#pragma once

#include <QMdiSubWindow>

#include <memory>

class CTwr4Doc;
class CTwr4View;

// The MDI window of one project: owns its document and shows its view. The
// close rules live here: no close while recording, none while a virtual
// project uses the project's tracks ("Project still used in VIP!"), and a
// changed project asks whether to save first. GUI thread only.
class CChildFrame : public QMdiSubWindow {
    Q_OBJECT

public:
    explicit CChildFrame(std::unique_ptr<CTwr4Doc> doc, QWidget* parent = nullptr);
    // Destroys the view, then releases the document and its project.
    ~CChildFrame() override;

    CTwr4Doc* Document() const { return m_doc.get(); }
    CTwr4View* View() const;

    // The close rules without the save question.
    bool MayClose() const;
    // For a changed project: "Project was changed and not saved !\nSave
    // project now ?" with "Save project", "Don´t save" and Cancel, titled
    // "Tonewright - " and the project's name. True when
    // the window may go (saved, not changed, or the user chose not to save).
    bool QuerySave();
    // Shows the project's title as the window caption.
    void UpdateCaption();

protected:
    void closeEvent(QCloseEvent* event) override;
    // The window of the undo store is kept out of the way: it goes back to
    // an icon whenever it is shown otherwise.
    void changeEvent(QEvent* event) override;

private:
    std::unique_ptr<CTwr4Doc> m_doc;
};
