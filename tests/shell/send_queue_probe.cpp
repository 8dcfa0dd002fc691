// One queued send of the test account's outbox, as a program of its own, so that a test can have
// it killed at a chosen moment and run it again.
//
//     send_queue_probe DATA-FOLDER PORT [KILL-POINT N]
//
// Prints "result R" and exits 0 when the send reached its normal end, 1 when it failed, 2 on bad
// use. With KILL-POINT the probe kills itself with SIGKILL just before a file write: "copy" the
// N-th write to the sent folder's ".mbx" (its message went and is journalled, its copy not yet
// stored), "hdx" or "ctx" the N-th write to the outbox's index or status file (the outbox's
// update after the messages went).
#include "foundation/busy_state.h"
#include "platform/file.h"
#include "platform/modal.h"
#include "shell/frame_services.h"
#include "shell/main_frame.h"
#include "shell/outbox_services.h"
#include "support/send_test_account.h"
#include "transport/worker_threads.h"

#include <QApplication>
#include <cstdio>

#include <signal.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

// Read and written by the file hook only, on the sending thread.
int matchingWrites = 0;

bool InstallKillPoint(const QString& point, int n, const CComInfo& job)
{
    QString suffix;
    QString base;
    if (point == u"copy"_s) {
        base = job.sentFolder.chopped(4);
        suffix = u".mbx"_s;
    } else if (point == u"hdx"_s || point == u"ctx"_s) {
        base = job.outboxFolder.chopped(4);
        suffix = u'.' + point;
    } else {
        return false;
    }
    platform::SetFileFaultHook([=](platform::FileOp op, const QString& path) {
        if (op == platform::FileOp::Write && path.startsWith(base) && path.contains(suffix) && ++matchingWrites == n)
            ::kill(::getpid(), SIGKILL);
        return false;
    });
    return true;
}

}  // namespace

int main(int argc, char** argv)
{
    // The frame is a window; it is never shown.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList arguments = app.arguments();
    if (arguments.size() != 3 && arguments.size() != 5) {
        std::fprintf(stderr, "usage: send_queue_probe DATA-FOLDER PORT [KILL-POINT N]\n");
        return 2;
    }
    platform::SetModalHook(
        [](const platform::ModalRequest& request) { return platform::DefaultAnswer(request.flags); });
    if (!peers::PrepareSendAccount(arguments[1], arguments[2].toInt()))
        return 2;
    std::unique_ptr<CComInfo> job = peers::MakeSendJob();
    if (!job)
        return 2;
    if (arguments.size() == 5 && !InstallKillPoint(arguments[3], arguments[4].toInt(), *job))
        return 2;
    CMailOutboxServices outbox;
    SetOutboxServices(&outbox);
    CMainFrame frame;
    const int result = frame.SendQueueSmtp(job.get());
    std::printf("result %d\n", result);
    return result == 1 ? 0 : 1;
}
