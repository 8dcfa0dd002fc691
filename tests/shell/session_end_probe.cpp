// One receive of the test account through the frame's receive command, on a worker thread, as a
// program of its own, so that a test can end it as the desktop ends the processes of a session.
//
//     session_end_probe DATA-FOLDER PORT USER PASSWORD-FILE keep|delete END-AFTER
//
// The password is read from a file so that it never stands on a command line. With END-AFTER
// above 0, once that many messages stand in the inbox the frame answers the session manager's
// request to save, as the commit request calls it, and the probe prints "session ending F A"
// (F the session-ending word, A the answer) and goes on receiving until it is killed. Prints
// "result R" and exits 0 when the receive ended normally, 1 when it failed, 2 on bad use.
#include "foundation/busy_state.h"
#include "foundation/mailer_settings.h"
#include "foundation/scope_guards.h"
#include "mail/folder_files.h"
#include "platform/modal.h"
#include "shell/frame_services.h"
#include "shell/main_frame.h"
#include "support/pop3_test_account.h"
#include "transport/worker_threads.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QTimer>
#include <cstdio>

using namespace Qt::StringLiterals;

namespace {

// The account table's job for the receive command; the rest of the frame's services do nothing.
class ProbeFrameServices : public FrameServices {
public:
    explicit ProbeFrameServices(const peers::Pop3AccountSettings& account) : account_(account) {}
    int CurrentAccountIndex() override { return 0; }
    std::unique_ptr<CComInfo> NewAccountInfo(int) override { return peers::MakePop3Job(account_); }
    int AccountFlags(int) override { return 0; }
    QString AccountName(int) override { return u"Interop"_s; }
    void RecordOperation(int, int) override {}
    bool MacroRecording() override { return false; }
    bool MacroPlaying() override { return false; }
    void Beep(int) override {}
    void ResetMailManager() override {}
    void StoreMessageBeingEdited() override {}
    void RefreshMessageListIfSet() override {}
    void NotifyNewMail(int, int) override {}
    void CloseComposer(CTesmoDoc*) override {}
    int ReceiveNewsAccountInline(CComInfo*, int, int*, int*) override { return 0; }
    int ReceiveBoardAccountInline(CComInfo*, int, int*, int*) override { return 0; }
    int ReceiveImapAccountInline(CComInfo*, int, int*, int*) override { return 0; }
    int StartQueuedPost(std::unique_ptr<CComInfo>) override { return 0; }
    bool IsRemoteImapFolder(const QString&) override { return false; }
    bool CheckImapFolderAccess(const QString&) override { return true; }

private:
    peers::Pop3AccountSettings account_;
};

// The worker thread's receive body is the frame's own.
class ProbeJobBodies : public JobBodies {
public:
    explicit ProbeJobBodies(CMainFrame& frame) : frame_(frame) {}
    int AccountFlags(int) override { return 0; }
    int ReceiveAccount(CComInfo* job, int partOfTour, int* newMailCount, int*) override
    {
        result = frame_.ReceiveAccount(job, partOfTour, newMailCount, 0);
        return result;
    }
    int SendComposedPlugin(CComInfo*, int*) override { return 0; }
    int PostComposedNntp(CComInfo*) override { return 0; }
    int PostComposedBoard(CComInfo*) override { return 0; }
    int SendComposedSmtp(CComInfo*) override { return 0; }
    int SendQueuePlugin(CComInfo*, int*) override { return 0; }
    int PostQueueNntp(CComInfo*) override { return 0; }
    int PostQueueBoard(CComInfo*) override { return 0; }
    int SendQueueSmtp(CComInfo*) override { return 0; }
    int AutoForwardBody(CComInfo*) override { return 0; }
    int ReservedSendBody(CComInfo*) override { return 0; }
    std::atomic<int> result{-1};

private:
    CMainFrame& frame_;
};

}  // namespace

int main(int argc, char** argv)
{
    // The frame is a window; it is never shown.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList arguments = app.arguments();
    if (arguments.size() != 7) {
        std::fprintf(stderr, "usage: session_end_probe DATA-FOLDER PORT USER PASSWORD-FILE keep|delete END-AFTER\n");
        return 2;
    }
    QFile passwordFile(arguments[4]);
    if (!passwordFile.open(QIODevice::ReadOnly))
        return 2;
    peers::Pop3AccountSettings account;
    account.port = arguments[2].toInt();
    account.user = arguments[3];
    account.password = QString::fromUtf8(passwordFile.readAll().trimmed());
    account.keepOnServer = arguments[5] == u"keep"_s;
    const int endAfter = arguments[6].toInt();

    platform::SetModalHook(
        [](const platform::ModalRequest& request) { return platform::DefaultAnswer(request.flags); });
    WorkerThreadSwitch = 1;
    EnableWaitingTime2 = 1;
    ComWaitingMs2 = 100;
    if (!peers::PreparePop3Account(arguments[1], account))
        return 2;
    std::unique_ptr<CComInfo> job = peers::MakePop3Job(account);
    if (!job)
        return 2;
    const QString inbox = job->inboxFolder;
    job.reset();

    ProbeFrameServices services(account);
    SetFrameServices(&services);
    CMainFrame frame;
    ProbeJobBodies bodies(frame);
    SetJobBodies(&bodies);

    frame.OnReceiveMail();
    if (ReceiveJobFlag == 0) {
        std::printf("result 0\n");
        return 1;
    }
    bool sessionEnded = false;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        const qint64 stored = QFileInfo(inbox).size() / (FolderStatusRecord::Length * 2);
        if (endAfter > 0 && !sessionEnded && stored >= endAfter) {
            sessionEnded = true;
            const int answer = frame.OnQueryEndSession();
            std::printf("session ending %d %d\n", SessionEndingFlag.load(), answer);
            std::fflush(stdout);
        }
        // The job-done handler clears the receive word once the job has ended.
        if (ReceiveJobFlag == 0 && RunningJobBodies == 0)
            app.quit();
    });
    watch.start(2);
    app.exec();
    WaitForJobThreads();
    SetJobBodies(nullptr);
    SetFrameServices(nullptr);
    std::printf("result %d\n", bodies.result.load());
    return bodies.result == 1 ? 0 : 1;
}
