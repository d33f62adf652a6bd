// Dialogs open at a size that shows them whole: the caption in the window
// frame, and every column of a file dialog.
#include "FrameTestSupport.h"

#include "core/AppSettings.h"
#include "core/CommandIds.h"
#include "core/Text.h"
#include "dialogs/NormalizeDialog.h"

#include <QFileDialog>
#include <QFileSystemModel>
#include <QFontMetrics>
#include <QHeaderView>
#include <QTreeView>

#include <fstream>

using namespace twr;
using namespace twrtest;

namespace {

class DialogSizingTest : public FrameTest {};

TEST_F(DialogSizingTest, EveryDialogIsWideEnoughForItsCaption)
{
    // The caption as the window system shows it, with the program's name,
    // and room for the frame's buttons.
    const QFontMetrics metrics(QApplication::font("QMdiSubWindowTitleBar"));
    for (const bool fixed : {false, true}) {
        NormalizeDialog dialog(m_frame);
        if (fixed)
            dialog.setFixedSize(dialog.sizeHint());
        dialog.show();
        const int needed = metrics.horizontalAdvance("Normalize \u2014 Tonewright");
        EXPECT_GE(dialog.width(), needed + 60) << fixed;
    }

    // A dialog shown again keeps the size the user gave it.
    NormalizeDialog dialog(m_frame);
    dialog.show();
    dialog.hide();
    dialog.resize(dialog.width() + 50, dialog.height());
    const QSize chosen = dialog.size();
    dialog.show();
    EXPECT_EQ(dialog.size(), chosen);
}

TEST_F(DialogSizingTest, AFileDialogShowsItsColumnsWhole)
{
    const std::string directory = m_home.String() + "/import";
    std::filesystem::create_directories(directory);
    CopyToField(gSettings.importDirectory, directory);
    {
        std::ofstream file(directory + "/take of tuesday.wav", std::ios::binary);
        file << std::string(705'000, '\0');
    }
    bool checked = false;
    ASSERT_TRUE(WithModal(
        [&](QWidget* modal) {
            auto* dialog = qobject_cast<QFileDialog*>(modal);
            ASSERT_TRUE(dialog);
            EXPECT_GT(dialog->width(), 624) << "larger than the toolkit's own size";
            EXPECT_GT(dialog->height(), 412);
            auto* view = dialog->findChild<QTreeView*>("treeView");
            ASSERT_TRUE(view);
            auto* model = qobject_cast<QFileSystemModel*>(view->model());
            ASSERT_TRUE(model);
            // The folder is read in the background.
            const QModelIndex root = view->rootIndex();
            ASSERT_TRUE(QTest::qWaitFor([&] { return model->rowCount(root) > 0; }, 5000));
            QApplication::processEvents();
            const QModelIndex row = model->index(0, 0, root);
            for (int column = 0; column < model->columnCount(root); ++column) {
                const QString text = model->index(row.row(), column, root).data().toString();
                const int textWidth = view->fontMetrics().horizontalAdvance(text);
                EXPECT_GE(view->header()->sectionSize(column), textWidth)
                    << "column " << column << " cuts " << text.toStdString();
            }
            const int columns = view->header()->length();
            EXPECT_LE(columns, view->viewport()->width() + 1) << "no column lies beyond the view";
            checked = true;
        },
        [&] { m_frame->RouteCommand(CommandId::kImportSample); }));
    EXPECT_TRUE(checked);
}

} // namespace
