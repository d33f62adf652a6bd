#pragma once

// Fixture of the main-window tests: the program started as twr4 starts it
// (without the start screen and with messages collected instead of shown),
// a private settings directory, and helpers that drive modal dialogs.

#include "TestSupport.h"

#include "app/CMainFrame.h"
#include "app/CTwr4App.h"
#include "core/AppSettings.h"
#include "project/Project.h"
#include "view/CChildFrame.h"
#include "view/CTwr4Doc.h"

#include <QApplication>
#include <QDialog>
#include <QMdiArea>
#include <QPointer>
#include <QTest>
#include <QTimer>

#include <functional>
#include <memory>

using namespace twr;

namespace twrtest {

// Runs `drive` on the first modal dialog that opens while `action` runs
// (action returns once the dialog has closed). Returns whether a dialog
// appeared; one that `drive` leaves open is rejected so nothing hangs. A
// dialog that was open already (the one whose button the action presses,
// while the action still works before opening its own) is not taken.
inline bool WithModal(const std::function<void(QWidget*)>& drive, const std::function<void()>& action)
{
    bool seen = false;
    const QPointer<QWidget> openBefore(QApplication::activeModalWidget());
    QTimer poll;
    poll.setInterval(5);
    QObject::connect(&poll, &QTimer::timeout, &poll, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal || modal == openBefore)
            return;
        poll.stop();
        seen = true;
        const QPointer<QWidget> guard(modal);
        drive(modal);
        if (guard && guard->isVisible()) {
            if (auto* dialog = qobject_cast<QDialog*>(guard.data()))
                dialog->reject();
        }
    });
    poll.start();
    action();
    return seen;
}

// Lets closed windows go (their deletion waits for the event loop).
inline void Flush()
{
    QApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

class FrameTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        const std::string config = m_home.String() + "/config";
        std::filesystem::create_directories(config);
        m_oldConfig = qgetenv("XDG_CONFIG_HOME");
        m_oldHome = qgetenv("HOME");
        qputenv("XDG_CONFIG_HOME", config.c_str());
        qputenv("HOME", m_home.String().c_str());
        m_messages = std::make_unique<MessageCollector>();
        m_app = CTwr4App::Instance();
        ASSERT_NE(m_app, nullptr);
        ASSERT_TRUE(m_app->InitInstance({.startScreen = false, .messageBoxes = false, .recovery = false}));
        m_frame = m_app->MainFrame();
        m_frame->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(m_frame));
    }

    void TearDown() override
    {
        m_app->ExitInstance();
        m_messages.reset();
        qputenv("XDG_CONFIG_HOME", m_oldConfig);
        qputenv("HOME", m_oldHome);
    }

    const std::vector<std::string>& Messages() const { return m_messages->Texts(); }
    std::string ConfigDirectory() const { return m_home.String() + "/config"; }

    // Presses a key sequence of one key on the main window.
    void Press(const QKeySequence& key)
    {
        const QKeyCombination combination = key[0];
        // A closed dialog may leave no window active; keys go to the active one.
        if (QApplication::activeWindow() != m_frame) {
            m_frame->activateWindow();
            EXPECT_TRUE(QTest::qWaitForWindowActive(m_frame));
        }
        QTest::keyClick(m_frame, combination.key(), combination.keyboardModifiers());
    }

    // Ctrl+N with the New Project dialog accepted as `fill` leaves it.
    CChildFrame* NewProjectWindow(const std::function<void(QDialog*)>& fill = {})
    {
        const std::size_t before = m_frame->ChildFrames().size();
        WithModal(
            [&](QWidget* modal) {
                auto* dialog = qobject_cast<QDialog*>(modal);
                if (fill)
                    fill(dialog);
                dialog->accept();
            },
            [&] { Press(QKeySequence("Ctrl+N")); });
        return m_frame->ChildFrames().size() > before ? m_frame->ActiveChild() : nullptr;
    }

    ScratchDirectory m_home;
    QByteArray m_oldConfig;
    QByteArray m_oldHome;
    std::unique_ptr<MessageCollector> m_messages;
    CTwr4App* m_app = nullptr;
    CMainFrame* m_frame = nullptr;
};

} // namespace twrtest
