/*
 * Drives the dialogs of QtSetupUi under the running application. Each test queues an action with
 * WhenModal and then calls a blocking method such as RunDialog or ShowErrorBox. The action runs
 * inside that method's event loop, reads or edits the dialog and closes it. The test then checks
 * the events and texts left in the SymbolTable and the dialog stack. Dialogs are found by object
 * names of the form "SetupDialog<number>", and their buttons and fields by child object names.
 */
#include "QtSetupUi.h"
#include "SymbolTable.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QProgressDialog>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

namespace {

// Acts on the modal dialog once it is up, from inside its event loop.
void WhenModal(std::function<void(QWidget*)> action)
{
    // A zero-delay timer fires only once an event loop runs, which here is the loop of the dialog
    // the caller opens next. The ASSERT returns only from this lambda.
    QTimer::singleShot(0, qApp, [action] {
        QWidget* modal = QApplication::activeModalWidget();
        ASSERT_TRUE(modal);
        action(modal);
    });
}

void Click(QWidget* dialog, const char* button)
{
    // Buttons are looked up by object name, so a renamed button fails here with its name in the
    // message.
    auto* found = dialog->findChild<QPushButton*>(QString::fromLatin1(button));
    ASSERT_TRUE(found) << button;
    found->click();
}

class SetupDialogs : public ::testing::Test {
protected:
    QtSetupUi ui;
    SymbolTable symbols;
};

TEST_F(SetupDialogs, TheDestinationDialogExchangesItsThreeFieldsThroughTheSymbols)
{
    // The in-symbols feed the three fields: kEditIn to editProgram, kEditIn3 to editProjects and
    // kEditIn2 to editSettings. A kEditFocus of "END" puts the cursor at the end of the text.
    symbols.Set(symbol::kEditIn, "/home/u/Tonewright/");
    symbols.Set(symbol::kEditIn3, "/home/u/Projects/");
    symbols.Set(symbol::kEditIn2, "/home/u/.config/");
    symbols.Set(symbol::kEditFocus, "END");
    QString shownProgram;
    WhenModal([&](QWidget* dialog) {
        EXPECT_EQ(dialog->objectName(), "SetupDialog300");
        auto* program = dialog->findChild<QLineEdit*>("editProgram");
        shownProgram = program->text();
        EXPECT_EQ(program->cursorPosition(), program->text().size());
        EXPECT_EQ(dialog->findChild<QLineEdit*>("editProjects")->text(), "/home/u/Projects/");
        EXPECT_EQ(dialog->findChild<QLineEdit*>("editSettings")->text(), "/home/u/.config/");
        program->setText("/opt/tw");
        // Going back still copies all three fields into the out-symbols, including the edited
        // program field.
        Click(dialog, "buttonBack");
    });
    // The second number names the help dialog; the help test shows it opening as SetupDialog900.
    ui.RunDialog(300, 900, symbols);
    EXPECT_EQ(shownProgram, "/home/u/Tonewright/");
    EXPECT_EQ(symbols.Get("DLGEVENT"), "BACK");
    EXPECT_EQ(symbols.Get(symbol::kEditOut), "/opt/tw");
    EXPECT_EQ(symbols.Get(symbol::kEditOut3), "/home/u/Projects/");
    EXPECT_EQ(symbols.Get(symbol::kEditOut2), "/home/u/.config/");
}

TEST_F(SetupDialogs, ButtonsAndEscapeLeaveTheirEvents)
{
    struct Case {
        int dialog;
        const char* button; // nullptr: press Escape
        const char* event;
    };
    // Escape acts like Exit on dialog 100. The OK button of dialogs 6400 and 700 leaves CONTINUE.
    const Case cases[] = {
        {100, "buttonContinue", "CONTINUE"}, {100, "buttonExit", "EXIT"},         {100, nullptr, "EXIT"},
        {200, "buttonExit", "EXIT"},         {200, "buttonContinue", "CONTINUE"}, {300, "buttonContinue", "CONTINUE"},
        {300, "buttonExit", "EXIT"},         {6400, "buttonOk", "CONTINUE"},      {700, "buttonOk", "CONTINUE"},
    };
    for (const Case& c : cases) {
        // Capturing c by reference is sound because the action runs during this iteration's
        // RunDialog.
        WhenModal([&](QWidget* dialog) {
            EXPECT_EQ(dialog->objectName(), QStringLiteral("SetupDialog%1").arg(c.dialog));
            if (c.button)
                Click(dialog, c.button);
            else
                QTest::keyClick(dialog, Qt::Key_Escape);
        });
        ui.RunDialog(c.dialog, 0, symbols);
        EXPECT_EQ(symbols.Get("DLGEVENT"), c.event) << c.dialog << " " << (c.button ? c.button : "Escape");
        // Popping after each case keeps one dialog from being reused as the top of the stack for
        // the next case.
        ui.PopDialogs(1);
    }
}

TEST_F(SetupDialogs, HelpOpensOnTopWithoutEndingTheDialog)
{
    QString helpText;
    WhenModal([&](QWidget* dialog) {
        // This timer is queued before Help is clicked, so it fires inside the help dialog's own
        // loop.
        QTimer::singleShot(0, qApp, [&, dialog] {
            QWidget* help = QApplication::activeModalWidget();
            ASSERT_TRUE(help);
            EXPECT_EQ(help->objectName(), "SetupDialog900");
            helpText = help->findChild<QLabel*>("helpText")->text();
            Click(help, "buttonOk");
            // Queued after OK is clicked, this timer fires once the outer dialog's loop runs
            // again, and ends that dialog.
            QTimer::singleShot(0, qApp, [dialog] { Click(dialog, "buttonContinue"); });
        });
        Click(dialog, "buttonHelp");
    });
    ui.RunDialog(300, 900, symbols);
    // The event comes from the later Continue, so opening help did not end the dialog.
    EXPECT_EQ(symbols.Get("DLGEVENT"), "CONTINUE");
    EXPECT_TRUE(helpText.contains("VORN"));
}

TEST_F(SetupDialogs, RunningTheTopDialogAgainReusesItAndPopRemovesIt)
{
    // Running dialog 100 twice while it is on top leaves only one entry for it.
    for (int round = 0; round < 2; ++round) {
        WhenModal([](QWidget* dialog) { Click(dialog, "buttonContinue"); });
        ui.RunDialog(100, 900, symbols);
    }
    WhenModal([](QWidget* dialog) { Click(dialog, "buttonContinue"); });
    ui.RunDialog(200, 900, symbols);
    EXPECT_EQ(ui.Stack(), (std::vector<int>{100, 200}));
    // Popping more dialogs than the stack holds just empties it.
    ui.PopDialogs(5);
    EXPECT_TRUE(ui.Stack().empty());
}

TEST_F(SetupDialogs, TheApiErrorBoxAndTheCopyProgressAreShown)
{
    QString caption;
    QString text;
    WhenModal([&](QWidget* box) {
        EXPECT_EQ(box->objectName(), "SetupErrorBox");
        caption = box->windowTitle();
        text = static_cast<QMessageBox*>(box)->text();
        // Accepting the box ends ShowErrorBox, so the captured texts can be checked after it
        // returns.
        static_cast<QMessageBox*>(box)->accept();
    });
    ui.ShowErrorBox("Twr-Setup API Error", "Failed: CreateDir (/x/VORN, 0)");
    EXPECT_EQ(caption, "Twr-Setup API Error");
    EXPECT_EQ(text, "Failed: CreateDir (/x/VORN, 0)");

    ui.ShowFrame("Tonewright");
    ui.BeginProgress(3);
    // Step 2 of 3 sets the progress value and a "Copying <name>" label.
    ui.StepProgress(2, "pad.rap");
    QProgressDialog* progress = nullptr;
    for (QWidget* widget : QApplication::allWidgets()) {
        if (widget->objectName() == "CopyProgress")
            progress = static_cast<QProgressDialog*>(widget);
    }
    ASSERT_TRUE(progress);
    EXPECT_EQ(progress->maximum(), 3);
    EXPECT_EQ(progress->value(), 2);
    EXPECT_EQ(progress->labelText(), "Copying pad.rap");
    ui.EndProgress();
    ui.CloseFrame();
    // allWidgets lists only live widgets, so none named CopyProgress means the progress dialog was
    // destroyed.
    for (QWidget* widget : QApplication::allWidgets())
        EXPECT_NE(widget->objectName(), "CopyProgress");
}

TEST_F(SetupDialogs, TheFrameShowsTheCaption)
{
    ui.ShowFrame("Tonewright");
    QWidget* frame = nullptr;
    // The frame is looked for among top-level windows only.
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (widget->objectName() == "SetupFrame")
            frame = widget;
    }
    ASSERT_TRUE(frame);
    EXPECT_EQ(frame->windowTitle(), "Tonewright");
    EXPECT_TRUE(frame->isVisible());
    ui.CloseFrame();
}

} // namespace
