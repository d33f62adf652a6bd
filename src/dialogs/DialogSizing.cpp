#include "dialogs/DialogSizing.h"

#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QFileDialog>
#include <QFontMetrics>
#include <QHeaderView>
#include <QScreen>
#include <QSplitter>
#include <QStyle>
#include <QTreeView>

#include <algorithm>

namespace {

// Marks a dialog that has been fitted, so that a size the user chose is kept
// when the dialog is shown again.
constexpr const char* kFittedProperty = "twrFitted";

// The size in which the sidebar, the name column and the size, type and
// date columns of a file dialog all show whole, in average character widths
// and text lines.
constexpr int kFileDialogColumns = 140;
constexpr int kFileDialogLines = 34;
// The sidebar of places, wide enough for a folder name.
constexpr int kSidebarColumns = 24;
// Share of the screen a dialog may take at most.
constexpr double kMostOfScreen = 0.9;
// The icon and the minimise, maximise and close buttons of a window frame,
// in title bar heights.
constexpr int kFrameButtons = 4;

QSize ScreenSpace(const QWidget& widget)
{
    const QScreen* screen = widget.screen() ? widget.screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return {};
    const QSize available = screen->availableGeometry().size();
    return {static_cast<int>(available.width() * kMostOfScreen), static_cast<int>(available.height() * kMostOfScreen)};
}

// The caption as the window system shows it: it adds the program's name
// unless the caption holds it already.
QString FrameCaption(const QDialog& dialog)
{
    QString caption = dialog.windowTitle();
    const QString program = QGuiApplication::applicationDisplayName();
    if (!program.isEmpty() && !caption.contains(program))
        caption += (caption.isEmpty() ? QString() : QStringLiteral(" \u2014 ")) + program;
    return caption;
}

// The columns of the detail view share its width: the name column takes
// what the others leave, and these show their texts in full. The sidebar
// shows the names of its places.
void ShowColumns(QFileDialog& dialog, int width)
{
    if (auto* splitter = dialog.findChild<QSplitter*>(QStringLiteral("splitter")); splitter && splitter->count() == 2) {
        const int sidebar = dialog.fontMetrics().averageCharWidth() * kSidebarColumns;
        splitter->setSizes({sidebar, std::max(width - sidebar, sidebar)});
    }
    auto* view = dialog.findChild<QTreeView*>(QStringLiteral("treeView"));
    if (!view || !view->header())
        return;
    QHeaderView* header = view->header();
    header->setStretchLastSection(false);
    header->setSectionResizeMode(0, QHeaderView::Stretch);
    for (int column = 1; column < header->count(); ++column)
        header->setSectionResizeMode(column, QHeaderView::ResizeToContents);
}

} // namespace

DialogSizing::DialogSizing(QObject* parent) : QObject(parent)
{}

int DialogSizing::TitleWidth(const QDialog& dialog)
{
    QFont font = QApplication::font("QMdiSubWindowTitleBar");
    font.setBold(true);
    const QFontMetrics metrics(font);
    const int bar =
        std::max(dialog.style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, &dialog), metrics.height());
    return metrics.horizontalAdvance(FrameCaption(dialog)) + kFrameButtons * bar;
}

QSize DialogSizing::FileDialogSize(const QDialog& dialog)
{
    const QFontMetrics metrics(dialog.font());
    QSize size(metrics.averageCharWidth() * kFileDialogColumns, metrics.lineSpacing() * kFileDialogLines);
    if (const QSize space = ScreenSpace(dialog); space.isValid())
        size = size.boundedTo(space);
    return size.expandedTo(dialog.minimumSize());
}

void DialogSizing::Fit(QDialog& dialog)
{
    QSize size = dialog.size();
    if (auto* files = qobject_cast<QFileDialog*>(&dialog)) {
        size = size.expandedTo(FileDialogSize(dialog));
        ShowColumns(*files, size.width());
    }
    int width = TitleWidth(dialog);
    if (const QSize space = ScreenSpace(dialog); space.isValid())
        width = std::min(width, space.width());
    size.setWidth(std::max(size.width(), width));
    // A dialog of fixed width keeps a fixed width, only a wider one.
    if (dialog.minimumWidth() == dialog.maximumWidth())
        dialog.setFixedWidth(size.width());
    else if (dialog.maximumWidth() < size.width())
        dialog.setMaximumWidth(size.width());
    dialog.resize(size);
}

bool DialogSizing::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Show) {
        auto* dialog = qobject_cast<QDialog*>(watched);
        if (dialog && dialog->isWindow() && !dialog->property(kFittedProperty).toBool()) {
            dialog->setProperty(kFittedProperty, true);
            Fit(*dialog);
        }
    }
    return QObject::eventFilter(watched, event);
}
