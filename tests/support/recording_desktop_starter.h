#pragma once
// Records what would have been started on the desktop instead of starting it, for its lifetime.

#include "platform/desktop_opener.h"

#include <QList>
#include <QStringList>

class RecordingDesktopStarter {
public:
    struct Start {
        QString program;
        QStringList arguments;
    };

    RecordingDesktopStarter()
    {
        previous_ = platform::SetDesktopStarter([this](const QString& program, const QStringList& arguments) {
            starts.append({program, arguments});
            return true;
        });
    }
    ~RecordingDesktopStarter() { platform::SetDesktopStarter(previous_); }
    RecordingDesktopStarter(const RecordingDesktopStarter&) = delete;
    RecordingDesktopStarter& operator=(const RecordingDesktopStarter&) = delete;

    QList<Start> starts;

private:
    platform::DesktopStarter previous_;
};
