#pragma once

#include <QDialog>
#include <QString>

#include <cstdint>
#include <string>

class QCheckBox;
class QKeyEvent;
class QLabel;
class QLineEdit;
class QPushButton;
class QTimer;
namespace twr {
struct Project;
}

// "Media Link": ties a MIDI, video or wave file to a project (or, for a null
// project, to the next recording: the program-wide link, whose "SMPTE
// Offset" and "FX" fields start empty). Controls: "File Name " edit (123)
// with "?" (154), "Play always" (184), "Load always new" (187), "SMPTE
// Offset" (101), "FX" (188), "Unlink" (113), "Test" (189), OK (1) and
// Cancel (2). Flags, offset and factor change in the link at once; the
// file name shown is the link's while the dialog is open and stays so on
// OK, while Cancel restores the name the link had. While a test play runs
// the "Test" button stays pressed and the status line under it says so;
// Escape ends the test (as it stops playback) and leaves the dialog open,
// a medium that reaches its end ends it too, and so does closing the
// dialog. The project must outlive the dialog.
class MediaLinkDialog : public QDialog {
    Q_OBJECT

public:
    MediaLinkDialog(twr::Project* project, QWidget* parent);
    ~MediaLinkDialog() override;

    QString FileName() const;
    bool TestRunning() const { return m_testRunning; }

    void accept() override;
    void reject() override;

protected:
    void keyPressEvent(QKeyEvent* event) override;

public:
    // The buttons' actions, callable directly.
    void ChooseFile();
    void Unlink();
    void ToggleTest();

private:
    void ShowLink();
    void SetFileName(const QString& name);
    void OnFileNameEdited(const QString& text);
    void OnPlayAlways(bool checked);
    void OnLoadAlwaysNew(bool checked);
    void OnOffsetEdited(const QString& text);
    void OnFactorEdited(const QString& text);
    void SetFlag(std::int32_t bit, bool on);
    void EndTest();
    void ShowTestState();
    void WatchTest();
    std::int32_t OffsetRate() const;

    twr::Project* m_project;
    std::string m_originalName;
    bool m_testRunning = false;
    QLineEdit* m_fileName;
    QPushButton* m_browse;
    QCheckBox* m_playAlways;
    QCheckBox* m_loadAlwaysNew;
    QLineEdit* m_offset;
    QLineEdit* m_factor;
    QPushButton* m_unlink;
    QPushButton* m_test;
    QLabel* m_testStatus;
    QTimer* m_testWatch;
};

// "Media Link..." (32972): runs the dialog for the project; on OK the name
// shown is the project's link (a changed link marks the project as not
// saved).
void RunMediaLink(QWidget* parent, twr::Project* project);
