#pragma once

class CTwr4View;
class QPainter;
class QPrinter;
class QRect;
class QWidget;

// Printing of a project window. Each page shows the project's title, the
// tracks of one section of the window as the window draws them, scaled to
// the printable area, and a time axis under them in the project's unit; a
// window showing several sections prints one page per section. GUI thread
// only.

// The number of pages the view prints (0 without a project).
int PrintPageCount(CTwr4View* view);
// Draws page `page` (0-based) of the view into `area` of the painter.
// Returns where the window's picture of the section went (empty when
// nothing was drawn).
QRect DrawPrintPage(QPainter& painter, const QRect& area, CTwr4View* view, int page);
// Prints every page on the printer. False after a message when the printer
// could not be started or refused a page (the printout is then abandoned).
bool PrintPages(CTwr4View* view, QPrinter& printer);

// Ctrl+P: the print dialog, then the pages.
void PrintView(CTwr4View* view, QWidget* parent);
// The print preview window of the pages, from which they can be printed.
void PrintPreview(CTwr4View* view, QWidget* parent);
