#pragma once

#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QObject>

// While a long operation runs (a bounce, an effect plug-in), lets the
// windows repaint now and then, swallows the
// user's input (so no command can change a project under the operation) and
// notes Escape, which cancels the operation.
class BusyInputWatch : public QObject {
public:
    BusyInputWatch() { qApp->installEventFilter(this); }
    ~BusyInputWatch() override { qApp->removeEventFilter(this); }
    BusyInputWatch(const BusyInputWatch&) = delete;
    BusyInputWatch& operator=(const BusyInputWatch&) = delete;

    // Asked before every block: processes pending events every 100 ms.
    bool Cancelled()
    {
        if (!m_clock.isValid() || m_clock.elapsed() >= 100) {
            QApplication::processEvents();
            m_clock.start();
        }
        return m_escape;
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::KeyPress:
            if (static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape)
                m_escape = true;
            return true;
        case QEvent::KeyRelease:
        case QEvent::ShortcutOverride:
        case QEvent::Shortcut:
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseMove:
        case QEvent::Wheel:
        case QEvent::ContextMenu:
        case QEvent::Close:
            return true;
        default:
            return QObject::eventFilter(watched, event);
        }
    }

private:
    QElapsedTimer m_clock;
    bool m_escape = false;
};
