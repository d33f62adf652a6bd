#pragma once

#include <QDialog>
#include <QTimer>

class CLogoButton;

// "About Tonewright for Windows..." (dialog 100), also the start screen:
// program title and version, OK, and the logo button 113 with its
// animation. Every 10 ms (timer restarted at each paint of the dialog) one
// column of dashes is inverted on the logo at x = s on rows p, p + 5 ...
// p + 50, then the next column, s advancing by two; after column 71 s
// returns to 0 and p moves down one row (0..5).
class AboutDialog : public QDialog {
    Q_OBJECT

public:
    explicit AboutDialog(QWidget* parent = nullptr);

    CLogoButton* Logo() const { return m_logo; }
    int Column() const { return m_column; }
    int RowOffset() const { return m_rowOffset; }
    // One step of the animation (what each timer tick runs).
    void AnimateStep();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void InvertDashes();

    CLogoButton* m_logo;
    QTimer m_timer;
    int m_column = 0;    // s
    int m_rowOffset = 0; // p
};
