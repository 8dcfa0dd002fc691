#pragma once
// Fakes of what the frame's job code reaches in other subsystems, and a fixture that installs
// them around a CMainFrame.

#include "foundation/busy_state.h"
#include "foundation/mailer_settings.h"
#include "foundation/scope_guards.h"
#include "shell/frame_services.h"
#include "shell/main_frame.h"
#include "shell/receive_services.h"
#include "support/modal_recorder.h"
#include "transport/account_table.h"
#include "transport/com_info.h"
#include "transport/dialup.h"
#include "transport/transfer_progress.h"
#include "transport/worker_threads.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QStringList>
#include <QThread>
#include <array>
#include <mutex>

using namespace Qt::StringLiterals;

// Returns done() evaluated once more after the loop, so false means the limit passed with the
// condition still unmet. A condition that already holds returns at once, without processing any
// events. Done runs on the calling thread while workers may be active, so it should read atomics
// or locked copies.
template <typename Done>
inline bool PumpUntil(Done done, int limitMs = 10000)
{
    QElapsedTimer clock;
    clock.start();
    while (!done() && clock.elapsed() < limitMs) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        // Gives worker threads time to run; without it the loop would spin while the event queue
        // is empty.
        QThread::msleep(1);
    }
    return done();
}

// What a fake was asked, in order; worker threads call fakes too.
class CallLog {
public:
    std::mutex mutex;
    // Read it directly only when no worker can still add to it; otherwise go through Calls().
    QStringList calls;

    void Note(const QString& call)
    {
        std::lock_guard lock(mutex);
        calls << call;
    }
    QStringList Calls()
    {
        // The copy is made under the lock, so a worker's later notes do not change the list a test
        // is comparing.
        std::lock_guard lock(mutex);
        return calls;
    }
};

// The frame's services, and the POP3 sessions that its receive bodies run.
class FakeFrameServices : public FrameServices, public Pop3Sessions, public CallLog {
public:
    // Indexes start at 0 but names at 1: account 2 is logged as "new job 2", while AccountName(2)
    // ends in 3. The answers below are plain members that a worker may read without a lock, so set
    // them before starting the job.
    int currentAccount = 2;
    int flags = 0;
    bool makeJobs = true;
    int jobsMade = 0;
    bool recording = false;
    bool playing = false;
    int beeps = 0;
    bool logOnOk = true;
    bool pop3Ok = true;
    int setTooManyRead = 0;
    int newMailFound = 0;
    bool remoteImap = false;
    bool imapAccess = true;

    int CurrentAccountIndex() override { return currentAccount; }
    std::unique_ptr<CComInfo> NewAccountInfo(int accountIndex) override
    {
        // Noted before the refusal, so the log also shows requests that got no job; jobsMade
        // counts only the jobs handed out.
        Note(u"new job %1"_s.arg(accountIndex));
        if (!makeJobs)
            return nullptr;
        ++jobsMade;
        auto job = std::make_unique<CComInfo>();
        job->accountIndex = accountIndex;
        // Both folders are fixed, whatever account was asked for, so the paths do not tell jobs of
        // different accounts apart.
        job->outboxFolder = u"/data/Account3/outbox.ctx"_s;
        job->sentFolder = u"/data/Account3/sent.ctx"_s;
        return job;
    }
    int AccountFlags(int) override { return flags; }
    QString AccountName(int accountIndex) override { return u"アカウント%1"_s.arg(accountIndex + 1); }
    void RecordOperation(int kind, int commandId) override { Note(u"record %1 %2"_s.arg(kind).arg(commandId)); }
    // The parameter of the last command recorded with one; the one a played record carries.
    QByteArray recordedParameter;
    QByteArray playedParameter;
    void RecordOperationData(int kind, int commandId, const QByteArray& data) override
    {
        // The data is kept beside the log and not in it: the log line is the same as for a command
        // without data. A later RecordOperation leaves the kept bytes as they are.
        recordedParameter = data;
        RecordOperation(kind, commandId);
    }
    QByteArray MacroParameter() override { return playedParameter; }
    bool MacroRecording() override { return recording; }
    bool MacroPlaying() override { return playing; }
    void SetMacroRecording(bool on) override { recording = on; }
    void Beep(int soundType) override
    {
        // Another sound type fails the test but does not end it, and the beep is still counted.
        EXPECT_EQ(soundType, 48);
        ++beeps;
    }
    void ResetMailManager() override { Note("reset"); }
    void StoreMessageBeingEdited() override { Note("store edited"); }
    void RefreshMessageListIfSet() override { Note("refresh"); }
    void NotifyNewMail(int accountIndex, int count) override { Note(u"notify %1 %2"_s.arg(accountIndex).arg(count)); }
    void CloseComposer(CTesmoDoc*) override { Note("close composer"); }
    // The three inline receives leave the job and the output pointers untouched. They return 1,
    // the value Session gives when pop3Ok is set.
    int ReceiveNewsAccountInline(CComInfo*, int, int*, int*) override
    {
        Note("news inline");
        return 1;
    }
    int ReceiveBoardAccountInline(CComInfo*, int, int*, int*) override
    {
        Note("board inline");
        return 1;
    }
    int ReceiveImapAccountInline(CComInfo*, int, int*, int*) override
    {
        Note("imap inline");
        return 1;
    }
    // The log-on prompt.
    bool AskLogOn(LogOnKind kind, QString& user, QString& password)
    {
        // Noted before the answer, so a cancelled prompt shows in the log too. On refusal the user
        // and password arguments stay as they were.
        Note(u"log on %1"_s.arg(kind == LogOnKind::Imap4 ? "IMAP4" : "POP3"));
        if (!logOnOk)
            return false;
        user = u"taro"_s;
        password = u"secret"_s;
        return true;
    }
    // Every POP3 call ends here and leaves one line with the user, the kind of session, the thread
    // and the client. A full receive as taro on a worker with the global client gives "pop3 taro
    // all worker"; with a client of its own, "pop3 taro all worker own".
    int Session(const char* what, CComInfo* job, const QString& user, bool onGlobalClient)
    {
        Note(u"pop3 %1 %2 %3%4"_s.arg(user)
                 .arg(what)
                 .arg(QThread::currentThread() == qApp->thread() ? "ui" : "worker")
                 .arg(onGlobalClient ? "" : " own"));
        // Set on the job even when the session is about to report failure.
        job->tooManyReadWarning = setTooManyRead;
        return pop3Ok ? 1 : 0;
    }
    int ReceiveAllMail(bool onGlobalClient, CComInfo* job, const QString&, int, const QString& user,
                       const QString&) override
    {
        return Session("all", job, user, onGlobalClient);
    }
    // newCount is written before the result is chosen, so it holds newMailFound even when pop3Ok
    // is false. The pointer must not be null.
    int CheckNewMail(bool onGlobalClient, CComInfo* job, const QString&, int, const QString& user, const QString&,
                     int* newCount) override
    {
        *newCount = newMailFound;
        return Session("count", job, user, onGlobalClient);
    }
    int ReceiveChosenMail(CComInfo* job, const QStringList*, const QString&, int, const QString& user,
                          const QString&) override
    {
        return Session("chosen", job, user, true);
    }
    // Takes ownership of the job and frees it on return; nothing is posted.
    int StartQueuedPost(std::unique_ptr<CComInfo>) override
    {
        Note("queued post");
        return 1;
    }
    bool IsRemoteImapFolder(const QString&) override { return remoteImap; }
    bool CheckImapFolderAccess(const QString&) override { return imapAccess; }
};

// Bodies of worker threads; the receive can be held until released.
class FakeJobBodies : public JobBodies {
public:
    // To stop a job midway, set hold before starting it, wait with PumpUntil for inBody, and clear
    // hold to let it end.
    std::atomic<bool> hold{false};
    std::atomic<bool> inBody{false};
    // Read twice by Work, around the wait. It must not change while a body runs, or BeginBusy and
    // EndBusy would no longer pair up.
    std::atomic<bool> useSession{false};
    std::mutex mutex;
    QStringList ran;

    void Note(const QString& what)
    {
        std::lock_guard lock(mutex);
        ran << what;
    }
    QStringList Ran()
    {
        std::lock_guard lock(mutex);
        return ran;
    }
    // The busy state is taken before the wait, so a held job with useSession keeps it for as long
    // as hold is set. inBody falls only after EndBusy, so once a test has seen it rise and fall,
    // the busy state has been given back.
    void Work()
    {
        inBody = true;
        if (useSession)
            BeginBusy();
        while (hold)
            QThread::msleep(1);
        if (useSession)
            EndBusy();
        inBody = false;
    }
    int AccountFlags(int) override { return 0; }
    int ReceiveAccount(CComInfo*, int partOfTour, int*, int*) override
    {
        // Noted before Work, so a receive that is still held already appears in Ran().
        Note(u"receive %1"_s.arg(partOfTour));
        Work();
        return 1;
    }
    int SendComposedPlugin(CComInfo*, int*) override { return 0; }
    int PostComposedNntp(CComInfo*) override { return 0; }
    int PostComposedBoard(CComInfo*) override { return 0; }
    int SendComposedSmtp(CComInfo*) override { return 0; }
    int SendQueuePlugin(CComInfo*, int*) override { return 0; }
    int PostQueueNntp(CComInfo*) override { return 0; }
    int PostQueueBoard(CComInfo*) override { return 0; }
    // Like ReceiveAccount, this one logs itself and obeys hold; the other bodies return 0 at once
    // and leave no entry.
    int SendQueueSmtp(CComInfo*) override
    {
        Note("send");
        Work();
        return 1;
    }
    int AutoForwardBody(CComInfo*) override { return 0; }
    int ReservedSendBody(CComInfo*) override { return 0; }
};

// Counts the hang-ups after jobs: each one first closes any countdown window.
class HangUps : public DialupWindows {
public:
    // FrameFixture does not install this class; a test that counts hang-ups has to do so itself.
    // The counter is atomic because a job thread may be the one that hangs up.
    std::atomic<int> count{0};
    // Dialling never succeeds here: the dial window does not open, and the log-on question below
    // is answered with cancel, its strings untouched.
    bool OpenDialWindow(const DialupBlock&) override { return false; }
    void CancelDialWindow() override {}
    void OpenDisconnectWaitWindow(int) override {}
    void CloseDisconnectWaitWindow() override { ++count; }
    int AskDialLogOn(QString*, QString*) override { return platform::IDCANCEL; }
    bool EscapeDown() override { return false; }
    bool DiscardPendingEscape() override { return false; }
};

// Starts and stops are counted apart, so a test can check that each sound or tray animation that
// began was also ended.
class CountingEffects : public JobEffects {
public:
    std::atomic<int> sounds{0};
    std::atomic<int> soundStops{0};
    std::atomic<int> icons{0};
    std::atomic<int> iconStops{0};
    void StartSound(int) override { ++sounds; }
    void StopSound() override { ++soundStops; }
    void StartTrayAnimation(int, int) override { ++icons; }
    void StopTrayAnimation(int) override { ++iconStops; }
};

class FrameFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Each setter hands back what was installed before, which TearDown needs. All of them run
        // before the frame is built, so its constructor already meets the fakes.
        previousServices_ = SetFrameServices(&services);
        previousBodies_ = SetJobBodies(&bodies);
        previousEffects_ = SetJobEffects(&effects);
        // The same object as the frame's services, so new jobs, prompts and POP3 sessions land in
        // one log in the order they happened.
        previousSessions_ = SetPop3Sessions(&services);
        previousPrompt_ = SetLogOnPrompt([this](LogOnKind kind, QString& user, QString& password) {
            return services.AskLogOn(kind, user, password);
        });
        ForgetAllLogOns();
        NameAllServers();
        frame = std::make_unique<CMainFrame>();
        // Runs after the frame's constructor, so a test starts from these values whatever the
        // constructor left in the globals.
        ResetWords();
    }
    void TearDown() override
    {
        // Has to come first: a body still held would loop in Work, and the wait for the job
        // threads could not finish.
        bodies.hold = false;
        WaitForJobThreads();
        PumpUntil([] { return RunningJobBodies == 0; });
        // Delivers what the workers posted while the frame still exists to receive it.
        QCoreApplication::processEvents();
        // Destroyed before the previous services return, so the frame's destructor still works
        // with the fakes.
        frame.reset();
        SetFrameServices(previousServices_);
        SetJobBodies(previousBodies_);
        SetJobEffects(previousEffects_);
        SetPop3Sessions(previousSessions_);
        // The installed prompt captures this fixture, so it must be gone before the fixture is.
        SetLogOnPrompt(previousPrompt_);
        ForgetAllLogOns();
        for (int i = 0; i < kMaxAccounts; ++i) {
            TheAccountManager().Slot(i)->receiveServer = savedServers_[size_t(i)].first;
            TheAccountManager().NewsRecord(i)->newsServer = savedServers_[size_t(i)].second;
        }
        ResetWords();
    }
    // No account stores a log-on pair, and none is remembered: every receive asks.
    static void ForgetAllLogOns()
    {
        for (int i = 0; i < kMaxAccounts; ++i) {
            TheAccountManager().Slot(i)->userId.clear();
            TheAccountManager().Slot(i)->password.clear();
            TheAccountManager().SetSessionLogon(i, QString(), QString());
        }
    }
    // Every account names its receive and news servers, as one the user has set up does; a test of
    // an account without one clears it.
    void NameAllServers()
    {
        for (int i = 0; i < kMaxAccounts; ++i) {
            QString& receive = TheAccountManager().Slot(i)->receiveServer;
            QString& news = TheAccountManager().NewsRecord(i)->newsServer;
            // The pair copies both strings before the next lines overwrite them. receive and news
            // are references into the account table, so those assignments change the live records.
            savedServers_[size_t(i)] = {receive, news};
            receive = u"pop.example.jp"_s;
            news = u"news.example.jp"_s;
        }
    }
    // These globals outlive a single test, so they are reset on both sides of it. The worker
    // thread switch is the one that goes to 1; the other words go to zero or null.
    static void ResetWords()
    {
        WorkerThreadSwitch = 1;
        EndBusy(true);
        StopRequestFlag = 0;
        SelectiveReceiveFlag = 0;
        PatrolReceiveFlag = 0;
        TourReceiveFlag = 0;
        DialingFlag = 0;
        ReceiveJobFlag = 0;
        SendJobFlag = 0;
        ReceiveAfterSendFlag = 0;
        StoppedJobRunningFlag = 0;
        DisconnectRequestFlag = 0;
        DialedByUsFlag = 0;
        OwnConnectionHandle = 0;
        DisconnectWaitWindow = nullptr;
        ListImapOperationFlag = 0;
    }

    FakeFrameServices services;
    FakeJobBodies bodies;
    CountingEffects effects;
    ModalRecorder boxes;
    // Declared after the fakes, so even without TearDown's reset it would be destroyed before
    // them.
    std::unique_ptr<CMainFrame> frame;
    FrameServices* previousServices_ = nullptr;
    JobBodies* previousBodies_ = nullptr;
    JobEffects* previousEffects_ = nullptr;
    Pop3Sessions* previousSessions_ = nullptr;
    LogOnPrompt previousPrompt_;
    std::array<std::pair<QString, QString>, kMaxAccounts> savedServers_;
};

// ---- Receive tours: the real store and the new-mail windows ----
#include "mail/store_received.h"
#include "support/pop3_test_account.h"

// Stands between the posted messages and the frame: the store's notices of stored messages
// belong to the views, which the frame does not have here; they are freed, the rest go on.
class WithoutViews : public QObject {
public:
    // Must point to a live frame before any message other than a stored-message notice arrives;
    // event() does not check it.
    CMainFrame* frame = nullptr;
    bool event(QEvent* event) override
    {
        if (event->type() != platform::FrameMessageEvent::eventType())
            return QObject::event(event);
        auto* message = static_cast<platform::FrameMessageEvent*>(event);
        // TakeLParam is called once on either path. For a stored message this object then owns the
        // notice and has to delete it; otherwise the value passes on to the frame.
        if (message->message() == WM_MESSAGE_STORED)
            delete reinterpret_cast<StoredMessageNotice*>(message->TakeLParam());
        else
            frame->OnFrameMessage(message->message(), message->wParam(), message->TakeLParam());
        return true;
    }
};

// The pop-up and the counting pass's result dialog, kept as data.
class PopupRecorder : public NewMailWindows {
public:
    // A held value stands for an open window. PopupContent dereferences it unchecked, so it may be
    // called only while PopupOpen is true.
    std::optional<NewMailPopupContent> popup;
    int popupsMade = 0;
    std::vector<std::vector<int>> resultCounts;

    bool PopupOpen() override { return popup.has_value(); }
    NewMailPopupContent PopupContent() override { return *popup; }
    void DestroyPopup() override { popup.reset(); }
    bool CreatePopup(const NewMailPopupContent& content, int, int, int, int, bool) override
    {
        // A second call replaces the content without a DestroyPopup in between. popupsMade keeps
        // rising and is not lowered when a pop-up is destroyed.
        popup = content;
        ++popupsMade;
        return true;
    }
    void ShowResultDialog(const int* counts, const int*, int n) override
    {
        // Copies the n counts, since the caller's array need not outlive the call: counts 3, 0, 1
        // with n = 3 add one entry of three numbers. The second array is not kept.
        resultCounts.emplace_back(counts, counts + n);
    }
};

// Jobs of the account table's accounts with their standard folders made; what they receive is
// deleted from the server, or kept there with deleteAfterReceive 0.
class TableJobServices : public FakeFrameServices {
public:
    int deleteAfterReceive = 1;
    // Replaces the base version completely, so makeJobs and jobsMade have no effect here; a
    // request is still logged in the same form.
    std::unique_ptr<CComInfo> NewAccountInfo(int accountIndex) override
    {
        Note(u"new job %1"_s.arg(accountIndex));
        std::unique_ptr<CComInfo> job(TheAccountManager().NewAccountInfo(accountIndex));
        // The null check comes first because MakeJobFolders takes the job by reference. If the
        // folders cannot be made, the job is freed on return and the caller gets null.
        if (!job || !peers::MakeJobFolders(*job))
            return nullptr;
        job->options.deleteAfterReceive = deleteAfterReceive;
        return job;
    }
};
