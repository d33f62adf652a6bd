#pragma once

#include "core/Progress.h"

#include <QImage>
#include <QTimer>
#include <QWidget>

// The progress bar of long operations, drawn over the status bar's message
// pane: the empty bar is the rectangle (1,1)-(540,18) in light grey, and each
// column x is a vertical line from (x,3) to (x,17) in black (the end points
// excluded as a line of the window system excludes its last pixel). The
// pane shows while drawing and hides again when the program waits for input
// or the status text changes. Installed with SetProgressSink by the main
// frame. GUI thread only.
class CStatusProgress : public QWidget, public twr::ProgressSink {
    Q_OBJECT

public:
    explicit CStatusProgress(QWidget* statusBar);
    ~CStatusProgress() override;

    void DrawEmptyBar() override;
    void DrawColumn(std::int32_t x) override;

    // What is drawn so far (for tests and printing).
    const QImage& Image() const { return m_image; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void ShowNow();

    QImage m_image;
    QTimer m_hideTimer;
};
