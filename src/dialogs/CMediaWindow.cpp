/*
 * Builds a top-level window that holds a video widget filling its whole area.
 */
#include "dialogs/CMediaWindow.h"

#include <QFileInfo>
#include <QVBoxLayout>
#include <QVideoWidget>

namespace {

constexpr int kInitialWidth = 320;
constexpr int kInitialHeight = 240;

} // namespace

// With no parent the widget becomes a window of its own. The title uses the file name without its
// directory.
CMediaWindow::CMediaWindow(const QString& fileName) : QWidget(nullptr), m_video(new QVideoWidget(this))
{
    setObjectName(QStringLiteral("mediaWindow"));
    setWindowTitle(QFileInfo(fileName).fileName());
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_video);
    resize(kInitialWidth, kInitialHeight);
}
