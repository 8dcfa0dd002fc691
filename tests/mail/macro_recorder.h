/*
 * Installs itself as the main frame's receiver for as long as it lives and gathers the names from
 * posted run-macro messages for tests to compare.
 */
#pragma once

#include "mail/dollar_variables.h"
#include "platform/messages.h"

#include <QCoreApplication>
#include <QObject>
#include <QStringList>

#include <memory>

// Takes the run-macro messages posted to the frame, and frees their names as the frame does.
class MacroRecorder : public QObject {
public:
    MacroRecorder() { previous_ = platform::SetMainFrameReceiver(this); }
    ~MacroRecorder() override { platform::SetMainFrameReceiver(previous_); }

    bool event(QEvent* e) override
    {
        if (e->type() != platform::FrameMessageEvent::eventType())
            return QObject::event(e);
        auto* message = static_cast<platform::FrameMessageEvent*>(e);
        if (message->message() == kRunMacroMessage) {
            // LPARAM carries a heap QString, which the unique_ptr deletes once its text is copied.
            std::unique_ptr<QString> name(reinterpret_cast<QString*>(message->TakeLParam()));
            macros.append(*name);
        }
        return true;
    }
    QStringList Delivered()
    {
        // Posted messages wait in the event queue, so without this flush the list could miss some.
        QCoreApplication::sendPostedEvents(this);
        return macros;
    }
    QStringList macros;

private:
    QObject* previous_ = nullptr;
};
