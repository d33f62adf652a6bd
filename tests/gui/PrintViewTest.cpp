/*
 * Tests printing of a project window. Each section of the view becomes one page: a title line,
 * below it a copy of that section's part of the window image scaled to the page width, and under
 * that a time axis with ticks at the grid positions. PrintPages writes one PDF page per section,
 * or reports a printer that cannot start and leaves the project untouched. The Print Preview
 * command shows the same number of pages. The fixture builds a two-track project of square waves
 * with three differently sized sections, renders single pages through DrawPrintPage, and uses
 * SourceOf to find the window rectangle each page's picture should come from.
 */
#include "FrameTestSupport.h"

#include "app/PrintView.h"
#include "core/CommandIds.h"
#include "core/SampleInfo.h"
#include "core/Text.h"
#include "view/CTwr4View.h"
#include "view/GridDrawing.h"
#include "view/ProjectWindowHost.h"
#include "view/ProjectWindows.h"
#include "view/ViewGeometry.h"

#include <QFile>
#include <QImage>
#include <QPainter>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>

#include <filesystem>
#include <vector>

using namespace twr;
using namespace twrtest;

namespace {

class PrintViewTest : public FrameTest {
protected:
    // A RAM project of square waves whose three sections show different
    // stretches of it, in a window of its own.
    Project* SquareWaves()
    {
        // 30000 samples in each of 2 tracks, stored in the test's home directory.
        ProjectParams params;
        params.length = 30000;
        params.trackCount = 2;
        params.kind = ProjectKind::Physical;
        CopyToField(params.name, "SQUARE.RAP");
        CopyToField(params.directory, m_home.String());
        Project* project = NewProjectDocument(params);
        if (!project)
            return nullptr;
        std::vector<std::int32_t> values(30000);
        // Sample i is 20000 in odd blocks of 500 and -12000 in even ones. For example, samples
        // 0..499 are -12000 and samples 500..999 are 20000, so one period is 1000 samples.
        for (std::size_t i = 0; i < values.size(); ++i)
            values[i] = (i / 500) % 2 ? 20000 : -12000;
        for (std::int32_t t = 0; t < 2; ++t)
            WriteTrack(GetTrack(project, t), values);
        project->sectionCount = 3;
        for (std::int32_t t = 0; t < 2; ++t) {
            for (std::int32_t j = 0; j < 3; ++j) {
                Section& s = GetTrack(project, t)->sections[j];
                // Section j shows samples j*10000 to j*10000 + 2000*(j+1). That gives 0..2000,
                // 10000..14000 and 20000..26000, so each page shows a different stretch and a
                // different width of the wave.
                s.first = j * 10000;
                s.last = j * 10000 + 2000 * (j + 1);
                // The full 16-bit range, so both wave levels lie inside the band.
                s.upper = 32767;
                s.lower = -32768;
            }
        }
        CTwr4View* view = ProjectView(project);
        // A fixed window size fixes the section rectangles, and with them the scale each page is
        // drawn at.
        view->resize(700, 500);
        view->RedrawWindow();
        Flush();
        return project;
    }

    // Renders one page into an image of a page's proportions; `picture`
    // gets where the window's picture went.
    static QImage Page(CTwr4View* view, int page, QRect* picture = nullptr)
    {
        // The page is filled white first, so every dark pixel counted above the picture, and every
        // pixel compared inside it, was painted by DrawPrintPage.
        QImage image(850, 1100, QImage::Format_ARGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        const QRect drawn = DrawPrintPage(painter, image.rect(), view, page);
        // Painting must be finished before the image is copied out.
        painter.end();
        if (picture)
            *picture = drawn;
        return image;
    }

    static QRect SourceOf(CTwr4View* view, int page)
    {
        // Page n reads the view's rectangle n, so each page maps to one section.
        const SectionRect& r = view->Rects()[static_cast<std::size_t>(page)];
        // SectionRect bounds are inclusive: left 10 and right 19 give a width of 10.
        return {r.left, r.top, r.right - r.left + 1, r.bottom - r.top + 1};
    }
};

TEST_F(PrintViewTest, EachPageShowsTheTitleAndOneSectionScaledToThePage)
{
    Project* project = SquareWaves();
    ASSERT_NE(project, nullptr);
    CTwr4View* view = ProjectView(project);
    // One page for each of the three sections.
    ASSERT_EQ(PrintPageCount(view), 3);

    const QImage& screen = view->Image();
    for (int page = 0; page < 3; ++page) {
        QRect picture;
        const QImage image = Page(view, page, &picture);
        // The title line above the picture holds dark text.
        ASSERT_GT(picture.top(), 10);
        int titleInk = 0;
        for (int y = 0; y < picture.top(); ++y)
            for (int x = 0; x < 400; ++x)
                titleInk += qGray(image.pixel(x, y)) < 100 ? 1 : 0;
        EXPECT_GT(titleInk, 30) << page;

        // The section's part of the window fills the page width, and
        // nearly every page pixel is the window pixel it maps to.
        const QRect source = SourceOf(view, page);
        EXPECT_EQ(picture.width(), image.width());
        // The scale is page width over source width. The height check, to within one pixel, shows
        // that the picture keeps the window's aspect ratio.
        const double scale = static_cast<double>(picture.width()) / source.width();
        EXPECT_NEAR(picture.height(), source.height() * scale, 1.0);
        int same = 0;
        int total = 0;
        // Every fifth pixel inside the picture's border is mapped back to the window by dividing
        // by the scale. At least 90% must match exactly, which leaves room for pixels where the
        // resampling rounds to a neighbour. Requiring more than 1000 samples makes sure the ratio
        // rests on enough points.
        for (int y = picture.top() + 1; y < picture.bottom(); y += 5) {
            for (int x = picture.left() + 1; x < picture.right(); x += 5) {
                const int sx = source.left() + static_cast<int>((x - picture.left()) / scale);
                const int sy = source.top() + static_cast<int>((y - picture.top()) / scale);
                same += image.pixel(x, y) == screen.pixel(sx, sy) ? 1 : 0;
                ++total;
            }
        }
        ASSERT_GT(total, 1000);
        EXPECT_GT(same, total * 9 / 10) << "page " << page;
    }
    // Different sections make different pages.
    EXPECT_NE(Page(view, 0), Page(view, 2));
}

TEST_F(PrintViewTest, TheTimeAxisTicksStandAtTheGridPositionsUnderThePicture)
{
    Project* project = SquareWaves();
    ASSERT_NE(project, nullptr);
    CTwr4View* view = ProjectView(project);
    QRect picture;
    const QImage image = Page(view, 1, &picture);
    const QRect source = SourceOf(view, 1);
    const Section& s = GetTrack(project, 0)->sections[1];
    // The sample positions of the time grid for section 1 of track 0, which page 1 shows.
    const std::vector<std::int32_t> positions = TimeGridPositions(*project, s);
    ASSERT_GE(positions.size(), 2u);
    // Below the picture: an axis line and a black tick under every position.
    int axis = -1;
    // The axis is the first of the 19 rows under the picture in which more than 90% of the pixels
    // are near black (gray below 60).
    for (int y = picture.bottom() + 1; y < picture.bottom() + 20 && axis < 0; ++y) {
        int black = 0;
        for (int x = picture.left(); x <= picture.right(); ++x)
            black += qGray(image.pixel(x, y)) < 60 ? 1 : 0;
        if (black > picture.width() * 9 / 10)
            axis = y;
    }
    ASSERT_GE(axis, 0);
    for (const std::int32_t position : positions) {
        const int column = SampleToX(s, position);
        // The grid sample is turned into a window column, then into a page column with the
        // picture's proportion. The integer division can be a pixel off, so three columns around
        // it are checked, three rows below the axis line.
        const int x = picture.left() + (column - source.left()) * picture.width() / source.width();
        int ink = 0;
        for (int dx = -1; dx <= 1; ++dx)
            ink += qGray(image.pixel(x + dx, axis + 3)) < 60 ? 1 : 0;
        EXPECT_GT(ink, 0) << position;
    }
}

TEST_F(PrintViewTest, PrintingToAPdfFileMakesOnePagePerSection)
{
    Project* project = SquareWaves();
    ASSERT_NE(project, nullptr);
    const std::string path = m_home.String() + "/square.pdf";
    // A PDF printer, so the pages can be counted in the output file.
    QPrinter printer(QPrinter::ScreenResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(QString::fromStdString(path));
    ASSERT_TRUE(PrintPages(ProjectView(project), printer));
    QFile file(QString::fromStdString(path));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray pdf = file.readAll();
    EXPECT_TRUE(pdf.startsWith("%PDF"));
    // Matching "/Type /Page" only when a newline, carriage return or space follows keeps the
    // "/Type /Pages" tree node out of the count.
    EXPECT_EQ(pdf.count("/Type /Page\n") + pdf.count("/Type /Page\r") + pdf.count("/Type /Page "), 3);
    EXPECT_TRUE(Messages().empty());
}

TEST_F(PrintViewTest, APrinterThatCannotStartIsReportedAndLeavesNoFile)
{
    Project* project = SquareWaves();
    ASSERT_NE(project, nullptr);
    const std::int32_t length = project->length;
    // The directory does not exist, so the PDF file cannot be opened.
    const std::string path = m_home.String() + "/missing/directory/out.pdf";
    QPrinter printer(QPrinter::ScreenResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(QString::fromStdString(path));
    EXPECT_FALSE(PrintPages(ProjectView(project), printer));
    ASSERT_EQ(Messages().size(), 1u);
    EXPECT_EQ(Messages()[0], "Cannot print: the printer could not be started");
    // A printer that fails to start leaves no file, and leaves the project's length and section
    // count as they were.
    EXPECT_FALSE(std::filesystem::exists(path));
    EXPECT_EQ(project->length, length);
    EXPECT_EQ(project->sectionCount, 3);
}

TEST_F(PrintViewTest, PrintPreviewShowsThePagesOfTheActiveWindow)
{
    Project* project = SquareWaves();
    ASSERT_NE(project, nullptr);
    int pages = -1;
    // WithModal runs the first lambda on the modal dialog that the second one opens.
    EXPECT_TRUE(WithModal(
        [&](QWidget* modal) {
            auto* preview = qobject_cast<QPrintPreviewDialog*>(modal);
            ASSERT_NE(preview, nullptr);
            // The page count comes from the preview widget inside the dialog. Rejecting the dialog
            // then closes it so the command can return.
            if (auto* widget = preview->findChild<QPrintPreviewWidget*>())
                pages = widget->pageCount();
            preview->reject();
        },
        [&] { m_frame->RouteCommand(CommandId::kFilePrintPreview); }));
    EXPECT_EQ(pages, 3);
    EXPECT_TRUE(Messages().empty());
}

} // namespace
