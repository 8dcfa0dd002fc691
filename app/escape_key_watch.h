#pragma once
// Esc during a long run on the interface thread (compaction, duplicate deletion, import): while
// the watch lives, the user's keys and clicks wait, except Esc, which it notes; the run asks
// between its steps and stops cleanly when Esc came.

#include <QCoreApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QObject>

class EscapeKeyWatch final : public QObject {
public:
    EscapeKeyWatch()
    {
        if (QCoreApplication* app = QCoreApplication::instance())
            app->installEventFilter(this);
    }
    ~EscapeKeyWatch() override
    {
        if (QCoreApplication* app = QCoreApplication::instance())
            app->removeEventFilter(this);
    }
    EscapeKeyWatch(const EscapeKeyWatch&) = delete;
    EscapeKeyWatch& operator=(const EscapeKeyWatch&) = delete;

    // Takes the waiting events; true once Esc was pressed.
    bool Pressed()
    {
        QCoreApplication::processEvents();
        return pressed_;
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::KeyPress:
            if (static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape)
                pressed_ = true;
            return true;
        case QEvent::KeyRelease:
        case QEvent::ShortcutOverride:
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
            // A command started meanwhile would run inside this one.
            return true;
        default:
            return QObject::eventFilter(watched, event);
        }
    }

private:
    bool pressed_ = false;
};
