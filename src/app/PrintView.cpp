/*
 * Prints a project window one section per page. PrintPageCount takes the pages from the project's
 * section count. DrawPrintPage lays out one page from the view's drawn picture: a title strip,
 * that section's part of the picture scaled to fit, and a time axis under it. PrintPages runs
 * DrawPrintPage for each page on a started printer, and PrintView and PrintPreview only put a
 * print or preview dialog in front of it.
 */
#include "app/PrintView.h"

#include "core/SampleInfo.h"
#include "core/ShowMessage.h"
#include "project/Project.h"
#include "project/ProjectChanges.h"
#include "project/TimeUnits.h"
#include "view/CTwr4View.h"
#include "view/GridDrawing.h"
#include "view/ViewGeometry.h"
#include "view/ViewSettings.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPointer>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>

#include <algorithm>
#include <cstring>

using namespace twr;

namespace {

// The font height is the area height divided by this, so a 6000-pixel page gets 150-pixel text.
// kMinTextPixels lifts a 200-pixel area from 5 up to 8.
constexpr int kTitleLinesPerPage = 40;
constexpr int kMinTextPixels = 8;
constexpr int kLabelGap = 10;

QString TitleOf(const Project& project)
{
    // strnlen stops at the field size, so a title filling the field without a terminating zero is
    // still read in bounds. A blank or all-space title falls back to the name.
    const std::size_t length = strnlen(project.title, sizeof project.title);
    QString title = QString::fromUtf8(project.title, static_cast<qsizetype>(length)).trimmed();
    if (title.isEmpty())
        title = QString::fromUtf8(project.name, static_cast<qsizetype>(strnlen(project.name, sizeof project.name)));
    return title;
}

// The part of the view's picture that shows one section.
QRect SectionSource(CTwr4View* view, int page)
{
    const SectionRect& r = view->Rects()[static_cast<std::size_t>(page)];
    // Section rectangles include their right and bottom edges, hence the +1. Clipping to the image
    // yields an empty source for a section outside the picture, and DrawPrintPage then draws no
    // picture.
    const QRect source(r.left, r.top, r.right - r.left + 1, r.bottom - r.top + 1);
    return source.intersected(view->Image().rect());
}

// Tick marks and labels of the section's time grid under `picture`, which
// shows `source` of the view's picture.
void DrawTimeAxis(QPainter& painter, const QRect& picture, const QRect& source, const Project& project,
                  const Section& section)
{
    const QFontMetrics metrics = painter.fontMetrics();
    const int tick = std::max(2, metrics.height() / 3);
    const int y = picture.bottom() + tick;
    painter.setPen(QPen(Qt::black, 0));
    painter.drawLine(picture.left(), y, picture.right(), y);
    int threshold = picture.left();
    for (const std::int32_t position : TimeGridPositions(project, section)) {
        const int column = SampleToX(section, position);
        // Maps a view-picture column into the scaled picture. With source left 100 and width 400
        // drawn 2000 wide from x 0, column 300 lands at (300-100)*2000/400 = 1000.
        const int x = picture.left() + (column - source.left()) * picture.width() / std::max(1, source.width());
        painter.drawLine(x, y, x, y + tick);
        const QString label = QString::fromStdString(FormatPosition(&project, position, CurrentSmpteFrameRate()));
        const int width = metrics.horizontalAdvance(label);
        // Every tick is drawn, but its label is skipped when it would overlap the previous label
        // plus kLabelGap or run past the picture's right edge.
        if (x < threshold || x + width > picture.right())
            continue;
        painter.drawText(x, y + tick + metrics.ascent(), label);
        threshold = x + width + kLabelGap;
    }
}

} // namespace

int PrintPageCount(CTwr4View* view)
{
    Project* project = view ? view->GetProject() : nullptr;
    if (!project || project->tracks.IsEmpty())
        return 0;
    return std::clamp(static_cast<int>(project->sectionCount), 1, kMaxSections);
}

QRect DrawPrintPage(QPainter& painter, const QRect& area, CTwr4View* view, int page)
{
    Project* project = view ? view->GetProject() : nullptr;
    if (!project || page < 0 || page >= PrintPageCount(view) || area.isEmpty())
        return {};
    SampleInfo* first = FirstTrack(project);
    if (!first)
        return {};
    // Saving and restoring around all drawing hands the painter back with its font and pen
    // unchanged, since PrintPages reuses one painter for every page.
    painter.save();
    QFont font = ProgramFont();
    font.setPixelSize(std::max(kMinTextPixels, area.height() / kTitleLinesPerPage));
    painter.setFont(font);
    const QFontMetrics metrics = painter.fontMetrics();
    painter.setPen(Qt::black);
    const int titleHeight = metrics.height() * 3 / 2;
    painter.drawText(QRect(area.left(), area.top(), area.width(), titleHeight), Qt::AlignLeft | Qt::AlignTop,
                     metrics.elidedText(TitleOf(*project), Qt::ElideRight, area.width()));

    const int axisHeight = metrics.height() * 2;
    const QRect band(area.left(), area.top() + titleHeight, area.width(), area.height() - titleHeight - axisHeight);
    const QRect source = SectionSource(view, page);
    QRect picture;
    if (band.height() > 0 && !source.isEmpty()) {
        QSize size = source.size();
        // The picture keeps the section's aspect ratio and sits at the band's top-left, so spare
        // width or height stays empty at the right or bottom.
        size.scale(band.size(), Qt::KeepAspectRatio);
        picture = QRect(band.topLeft(), size);
        painter.drawImage(picture, view->Image(), source);
        DrawTimeAxis(painter, picture, source, *project, first->sections[static_cast<std::size_t>(page)]);
    }
    painter.restore();
    return picture;
}

bool PrintPages(CTwr4View* view, QPrinter& printer)
{
    const int pages = PrintPageCount(view);
    if (pages == 0)
        return false;
    // The page shows what the window would show now: the whole picture is
    // drawn anew first.
    MarkProjectChanged(view->GetProject(), ProjectChangeFlags::Appearance);
    QPainter painter;
    if (!painter.begin(&printer)) {
        ShowMessage("Cannot print: the printer could not be started");
        return false;
    }
    for (int page = 0; page < pages; ++page) {
        // begin() already opened page 0, so only later pages call newPage(). On refusal the run is
        // aborted and the painter ended before the message.
        if (page > 0 && !printer.newPage()) {
            printer.abort();
            painter.end();
            ShowMessage("Cannot print: the printer refused a page");
            return false;
        }
        DrawPrintPage(painter, painter.viewport(), view, page);
    }
    if (!painter.end()) {
        ShowMessage("Cannot print: the printer could not finish the printout");
        return false;
    }
    return true;
}

void PrintView(CTwr4View* view, QWidget* parent)
{
    if (PrintPageCount(view) == 0)
        return;
    QPrinter printer(QPrinter::HighResolution);
    QPrintDialog dialog(&printer, parent);
    dialog.setOption(QAbstractPrintDialog::PrintToFile);
    if (dialog.exec() != QDialog::Accepted)
        return;
    (void)PrintPages(view, printer);
}

void PrintPreview(CTwr4View* view, QWidget* parent)
{
    if (PrintPageCount(view) == 0)
        return;
    QPrinter printer(QPrinter::HighResolution);
    QPrintPreviewDialog dialog(&printer, parent);
    // QPointer turns null if the view is destroyed while the preview is open, so later paint
    // requests then draw nothing.
    const QPointer<CTwr4View> viewRef(view);
    QObject::connect(&dialog, &QPrintPreviewDialog::paintRequested, &dialog, [viewRef](QPrinter* target) {
        if (viewRef)
            (void)PrintPages(viewRef, *target);
    });
    dialog.exec();
}
