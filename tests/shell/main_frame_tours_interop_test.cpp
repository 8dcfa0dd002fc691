// The patrol and periodic receive tours on worker threads, each job a real POP3 receive from a
// Dovecot on loopback. The order in which jobs start and end is read from a seam around the
// receive body and from the tour's done words, never from timing.

#include "frame_fakes.h"

#include "foundation/temporary_data_folder.h"
#include "mail/mail_manager.h"
#include "platform/messages.h"
#include "support/dovecot_server.h"
#include "support/pop3_test_account.h"
#include "support/scoped_setting.h"
#include "transport/transfer_progress.h"

#include <QMetaObject>
#include <functional>

using namespace Qt::StringLiterals;

namespace {

const QString kPassword = u"Tour-Secret-7"_s;

peers::DovecotServer* dovecot = nullptr;
QString dovecotError;

class DovecotEnvironment : public ::testing::Environment {
public:
    void SetUp() override
    {
        if (!peers::DovecotServer::CanRun(&dovecotError))
            return;
        dovecot = new peers::DovecotServer;
        if (!dovecot->Start(&dovecotError)) {
            delete dovecot;
            dovecot = nullptr;
        }
    }
    void TearDown() override
    {
        delete dovecot;
        dovecot = nullptr;
    }
};
const auto* const environment = ::testing::AddGlobalTestEnvironment(new DovecotEnvironment);

// Waits on a worker thread, never on the interface thread, for what another thread does.
template <typename Done>
bool WaitOnWorker(Done done, int limitMs = 10000)
{
    QElapsedTimer clock;
    clock.start();
    while (!done() && clock.elapsed() < limitMs)
        QThread::msleep(1);
    return done();
}

// The receive body of each job is the frame's own; around it the seam notes the start and end
// of each account, how many bodies ran at once, and runs the test's hooks.
class TourSeam : public FakeJobBodies {
public:
    CMainFrame* frame = nullptr;
    std::function<void(int account)> beforeReceive;
    std::function<void(int account)> afterReceive;
    std::atomic<int> started{0};
    std::atomic<int> ended{0};
    std::atomic<int> running{0};
    std::atomic<int> mostRunning{0};
    // By the order of starts: how many bodies had ended when it started.
    std::vector<int> endedAtStart;
    std::vector<int> partsOfTour;

    int ReceiveAccount(CComInfo* job, int partOfTour, int* newMailCount, int*) override
    {
        const int account = job->accountIndex;
        {
            std::lock_guard lock(mutex);
            ran << u"start %1"_s.arg(account);
            endedAtStart.push_back(ended.load());
            partsOfTour.push_back(partOfTour);
        }
        ++started;
        const int now = ++running;
        int most = mostRunning;
        while (now > most && !mostRunning.compare_exchange_weak(most, now)) {
        }
        if (beforeReceive)
            beforeReceive(account);
        const int result = frame->ReceiveAccount(job, partOfTour, newMailCount, 0);
        if (afterReceive)
            afterReceive(account);
        --running;
        ++ended;
        Note(u"end %1"_s.arg(account));
        return result;
    }
    QStringList Starts()
    {
        QStringList starts;
        for (const QString& event : Ran()) {
            if (event.startsWith(u"start"_s))
                starts << event;
        }
        return starts;
    }
};

using TourFrameServices = TableJobServices;

// The folder tree's tour lists and the IMAP4 flag scope.
class TourTree : public ReceiveServices, public CallLog {
public:
    std::vector<int> tourAccounts;
    std::vector<int> periodicAccounts;

    bool FolderTreeExists() override { return true; }
    int GetTourAccountsInTreeOrder(int* accounts) override
    {
        std::copy(tourAccounts.begin(), tourAccounts.end(), accounts);
        return static_cast<int>(tourAccounts.size());
    }
    int GetSecondTourAccountsInTreeOrder(int* accounts) override
    {
        std::copy(periodicAccounts.begin(), periodicAccounts.end(), accounts);
        return static_cast<int>(periodicAccounts.size());
    }
    int SelectAccountRoot(int accountIndex) override
    {
        Note(u"select root %1"_s.arg(accountIndex));
        return 1;
    }
    void BeginImapFlagScope() override { Note("imap flags begin"); }
    void EndImapFlagScope() override { Note("imap flags end"); }
};

class TourWithDovecot : public FrameFixture {
protected:
    void SetUp() override
    {
        FrameFixture::SetUp();
        if (!peers::DovecotServer::CanRun(nullptr))
            GTEST_SKIP() << dovecotError.toStdString();
        ASSERT_NE(dovecot, nullptr) << dovecotError.toStdString();
        SetFrameServices(&tourServices);
        SetJobBodies(&seam);
        SetPop3Sessions(nullptr);
        seam.frame = frame.get();
        withoutViews_.frame = frame.get();
        platform::SetMainFrameReceiver(&withoutViews_);
        previousReceive_ = SetReceiveServices(&tree);
        previousWindows_ = SetNewMailWindows(&popups);
        for (int account = 0; account < kMaxAccounts; ++account)
            TheMailManager().SetAccountNewMailCount(account, 0);
        MakeReceiveBackupFile = 0;
        SimThreadCount = 1;
        WaitConnectDone = 0;
        DoNotOpenErrorBoxForTR = 0;
        AcForTourReceiving = 0;
        AcForTimerReceiving = 0;
        TrOnlyCheck = 0;
        EnNewMailPopup = 1;
        TRPopupForNewMail = 1;
        TRPopupDetail = 0;
        EnableAutoDisconnectSwitch = 0;
        PriorTRDisc = 0;
        TrAutoDisconnect = 0;
        SkipTRCheckPopupOnTray = 0;
    }
    void TearDown() override
    {
        WaitForJobThreads();
        QCoreApplication::processEvents();
        platform::ClearQuitMessage();
        SetNewMailWindows(previousWindows_);
        SetReceiveServices(previousReceive_);
        platform::SetMainFrameReceiver(frame.get());
        for (int account = 0; account < kMaxAccounts; ++account)
            *TheAccountManager().Slot(account) = AccountTableSlot();
        FrameFixture::TearDown();
    }

    // Account index i of the table as a Dovecot user of its own holding messages numbered
    // 100 * (i + 1) + 1 onwards; a wrong password makes its log-on fail.
    void AddAccount(int account, int messages, bool wrongPassword = false)
    {
        static std::atomic<int> users{0};
        const QString user = u"tour%1"_s.arg(++users);
        ASSERT_TRUE(dovecot->AddUser(user, kPassword));
        QList<QByteArray> mail;
        for (int i = 1; i <= messages; ++i)
            mail << peers::MakeTestMessage(FirstNumber(account) + i - 1, 2048);
        ASSERT_TRUE(dovecot->WriteMailbox(user, mail));
        AccountTableSlot* slot = TheAccountManager().Slot(account);
        slot->inUse = 1;
        slot->accountName = u"巡回%1"_s.arg(account + 1);
        slot->receiveServer = u"127.0.0.1"_s;
        slot->receivePort = dovecot->Pop3Port();
        slot->userId = user;
        slot->password = wrongPassword ? u"wrong"_s : kPassword;
        TheAccountManager().SetAccountFlag(account, false, kFlagApop | kFlagSkipReceived);
        users_[account] = user;
    }
    static int FirstNumber(int account) { return 100 * (account + 1) + 1; }
    // Each of the account's messages stands once in its inbox.
    QMap<int, int> Stored(int account)
    {
        std::unique_ptr<CComInfo> job(TheAccountManager().NewAccountInfo(account));
        return job ? peers::CountStoredTestMessages(job->inboxFolder) : QMap<int, int>{};
    }
    static QMap<int, int> EachOnce(int account, int messages)
    {
        QMap<int, int> counts;
        for (int i = 0; i < messages; ++i)
            counts[FirstNumber(account) + i] = 1;
        return counts;
    }
    int OnServer(int account) { return dovecot->MailboxMessageCount(users_[account]); }
    std::unique_ptr<CComInfo> DialJob() { return tourServices.NewAccountInfo(0); }
    // The accounts whose jobs the tour made, in its order (the dial job left out).
    QStringList JobsMade()
    {
        QStringList made = tourServices.Calls().filter(u"new job"_s);
        if (!made.isEmpty())
            made.removeFirst();
        return made;
    }

    TemporaryDataFolder data;
    TourFrameServices tourServices;
    TourSeam seam;
    TourTree tree;
    PopupRecorder popups;
    WithoutViews withoutViews_;
    std::map<int, QString> users_;
    ReceiveServices* previousReceive_ = nullptr;
    NewMailWindows* previousWindows_ = nullptr;
    const ScopedSetting<int> simThreads_{SimThreadCount}, waitConnect_{WaitConnectDone},
        noErrorBox_{DoNotOpenErrorBoxForTR}, tourAccount_{AcForTourReceiving}, timerAccount_{AcForTimerReceiving},
        onlyCheck_{TrOnlyCheck}, popup_{EnNewMailPopup}, tourPopup_{TRPopupForNewMail}, detail_{TRPopupDetail},
        autoDisconnect_{EnableAutoDisconnectSwitch}, priorDisc_{PriorTRDisc}, trDisc_{TrAutoDisconnect},
        skipOnTray_{SkipTRCheckPopupOnTray}, backup_{MakeReceiveBackupFile};
};

TEST_F(TourWithDovecot, ThreeThreadsStartThreeJobsThenOneForEachThatEndsAndStoreEachMessageOnce)
{
    SimThreadCount = 3;
    for (int account = 0; account < 5; ++account)
        AddAccount(account, 3);
    tree.tourAccounts = {2, 0, 4, 1, 3};
    // The first three hold until all three run: a tour that started fewer at once would never
    // get past this, and the seam would see them run one by one.
    std::atomic<bool> allThreeRan{false};
    seam.beforeReceive = [&](int) {
        if (seam.started <= 3 && WaitOnWorker([&] { return seam.started >= 3; }))
            allThreeRan = true;
    };
    const int patrolsBefore = PatrolCount;
    frame->RunReceiveTour(DialJob());

    EXPECT_TRUE(allThreeRan.load());
    EXPECT_EQ(seam.mostRunning.load(), 3);
    EXPECT_EQ(JobsMade(), (QStringList{"new job 2", "new job 0", "new job 4", "new job 1", "new job 3"}));
    // The fourth started only once one had ended, the fifth once two had.
    ASSERT_EQ(seam.endedAtStart.size(), 5u);
    EXPECT_GE(seam.endedAtStart[3], 1);
    EXPECT_GE(seam.endedAtStart[4], 2);
    EXPECT_EQ(seam.partsOfTour, std::vector<int>(5, 1));
    for (int account = 0; account < 5; ++account) {
        EXPECT_EQ(Stored(account), EachOnce(account, 3)) << "account " << account;
        EXPECT_EQ(OnServer(account), 0) << "account " << account;
    }
    for (int position = 0; position < 5; ++position)
        EXPECT_EQ(TourDoneWords[position].load(), -1);
    EXPECT_EQ(PatrolCount - patrolsBefore, 1);
    EXPECT_EQ(TourAccountCount, 5);
    EXPECT_EQ(TourPositionTable[2], 0);
    EXPECT_EQ(TourPositionTable[3], 4);
    EXPECT_EQ(PatrolReceiveFlag.load(), 0);
    // One pop-up for the whole tour, with every account's new mail.
    EXPECT_EQ(popups.popupsMade, 1);
    ASSERT_TRUE(popups.popup.has_value());
    for (int account = 0; account < 5; ++account)
        EXPECT_EQ(popups.popup->news[account], 3);
}

TEST_F(TourWithDovecot, WithOneThreadAFailedAccountAsksAndNoLeavesTheRestUntouched)
{
    AddAccount(0, 2);
    AddAccount(1, 1, true);
    AddAccount(2, 2);
    AddAccount(3, 1);
    tree.tourAccounts = {0, 1, 2, 3};
    // The failed log-on's error dialog comes first, then the question.
    boxes.queueAnswer(platform::IDOK);
    boxes.queueAnswer(platform::IDNO);
    frame->RunReceiveTour(DialJob());

    EXPECT_EQ(seam.Starts(), (QStringList{"start 0", "start 1"}));
    const qsizetype question = boxes.texts().indexOf(u"続行して、次のアカントから受信しますか？"_s);
    ASSERT_GE(question, 0);
    EXPECT_EQ(boxes.texts().count(boxes.texts()[question]), 1);
    EXPECT_EQ(boxes.flags()[question], unsigned(platform::MB_YESNO | platform::MB_ICONQUESTION));
    EXPECT_EQ(Stored(0), EachOnce(0, 2));
    EXPECT_EQ(OnServer(0), 0);
    for (int account : {1, 2, 3})
        EXPECT_TRUE(Stored(account).isEmpty()) << "account " << account;
    EXPECT_EQ(OnServer(1), 1);
    EXPECT_EQ(OnServer(2), 2);
    EXPECT_EQ(OnServer(3), 1);
    // What did come is still announced.
    ASSERT_TRUE(popups.popup.has_value());
    EXPECT_EQ(popups.popup->news[0], 2);
    EXPECT_EQ(popups.popup->news[1], 0);
    EXPECT_EQ(PatrolReceiveFlag.load(), 0);
}

TEST_F(TourWithDovecot, WithWaitConnectDoneTheSecondJobStartsOnlyOnceTheFirstHasConnected)
{
    SimThreadCount = 3;
    WaitConnectDone = 1;
    AddAccount(0, 1);
    AddAccount(1, 1);
    AddAccount(2, 1);
    tree.tourAccounts = {0, 1, 2};
    // By account: the connected word when its body began.
    std::map<int, int> connectedAtStart;
    std::mutex mutex;
    seam.beforeReceive = [&](int account) {
        std::lock_guard lock(mutex);
        connectedAtStart[account] = TourConnectedWord.load();
    };
    frame->RunReceiveTour(DialJob());

    EXPECT_EQ(JobsMade(), (QStringList{"new job 0", "new job 1", "new job 2"}));
    EXPECT_EQ(connectedAtStart, (std::map<int, int>{{0, 0}, {1, 1}, {2, 1}}));
    for (int account = 0; account < 3; ++account)
        EXPECT_EQ(Stored(account), EachOnce(account, 1));
}

TEST_F(TourWithDovecot, APatrolWithoutTourAccountsIsAnOrdinaryReceiveOfTheCurrentAccount)
{
    AddAccount(0, 2);
    const int patrolsBefore = PatrolCount;
    std::atomic<int> patrolFlagInBody{-1};
    seam.beforeReceive = [&](int) { patrolFlagInBody = PatrolReceiveFlag.load(); };
    frame->RunReceiveTour(DialJob());
    // The receive runs on its own thread; its end is announced like any receive's.
    ASSERT_TRUE(PumpUntil([&] { return tourServices.Calls().contains(u"notify 0 1"_s); }));
    EXPECT_EQ(seam.partsOfTour, std::vector<int>{0});
    EXPECT_EQ(patrolFlagInBody.load(), 0);
    EXPECT_EQ(Stored(0), EachOnce(0, 2));
    EXPECT_EQ(PatrolCount - patrolsBefore, 1);
}

TEST_F(TourWithDovecot, ThePeriodicTourGoesOnAfterAFailureWhenToldNotToAsk)
{
    DoNotOpenErrorBoxForTR = 1;
    AddAccount(0, 1);
    AddAccount(1, 1, true);
    AddAccount(2, 2);
    tree.periodicAccounts = {0, 1, 2};
    std::atomic<int> tourFlagInBody{-1};
    seam.beforeReceive = [&](int) { tourFlagInBody = TourReceiveFlag.load(); };
    const int periodicBefore = PeriodicCount;
    frame->RunReceiveTourForSelection(DialJob());

    EXPECT_EQ(seam.Starts(), (QStringList{"start 0", "start 1", "start 2"}));
    EXPECT_EQ(boxes.texts().count(u"続行して、次のアカントから受信しますか？"_s), 0);
    EXPECT_EQ(Stored(0), EachOnce(0, 1));
    EXPECT_EQ(Stored(2), EachOnce(2, 2));
    EXPECT_EQ(tourFlagInBody.load(), 1);
    EXPECT_EQ(TourReceiveFlag.load(), 0);
    EXPECT_EQ(PeriodicCount - periodicBefore, 1);
    EXPECT_EQ(PeriodicAccountCount, 3);
    EXPECT_EQ(PeriodicTourPosition, 2);
    EXPECT_EQ(tree.Calls(), (QStringList{"imap flags begin", "imap flags end"}));
    ASSERT_TRUE(popups.popup.has_value());
    EXPECT_EQ(popups.popup->news[2], 2);
}

TEST_F(TourWithDovecot, WithTrOnlyCheckThePeriodicTourOnlyCounts)
{
    TrOnlyCheck = 1;
    AddAccount(0, 2);
    AddAccount(1, 3);
    tree.periodicAccounts = {0, 1};
    frame->RunReceiveTourForSelection(DialJob());

    EXPECT_EQ(seam.Starts(), (QStringList{"start 0", "start 1"}));
    ASSERT_EQ(popups.resultCounts.size(), 1u);
    EXPECT_EQ(popups.resultCounts[0], (std::vector<int>{2, 3}));
    EXPECT_TRUE(Stored(0).isEmpty());
    EXPECT_EQ(OnServer(0), 2);
    EXPECT_EQ(OnServer(1), 3);
    EXPECT_FALSE(popups.popup.has_value());
}

TEST_F(TourWithDovecot, QuittingEndsTheWaitAtOnce)
{
    AddAccount(0, 1);
    AddAccount(1, 1);
    tree.tourAccounts = {0, 1};
    std::atomic<bool> returned{false};
    std::atomic<bool> runningWhenReturned{false};
    // The first job asks the program to end and holds until the tour has returned.
    seam.beforeReceive = [&](int) {
        QMetaObject::invokeMethod(qApp, [] { platform::PostQuitMessage(0); }, Qt::QueuedConnection);
        runningWhenReturned = WaitOnWorker([&] { return returned.load(); });
    };
    frame->RunReceiveTour(DialJob());
    returned = true;
    EXPECT_TRUE(platform::QuitMessagePosted());
    WaitForJobThreads();
    platform::ClearQuitMessage();
    EXPECT_TRUE(runningWhenReturned.load());
    EXPECT_EQ(seam.Starts(), QStringList{"start 0"});
    EXPECT_EQ(PatrolReceiveFlag.load(), 0);
}

TEST_F(TourWithDovecot, ATourEndedEarlyIsOverOnlyWhenItsRunningJobsHaveEnded)
{
    SimThreadCount = 2;
    AddAccount(0, 1, true);
    AddAccount(1, 1);
    AddAccount(2, 1);
    tree.tourAccounts = {0, 1, 2};
    std::atomic<int> patrolFlagAtEnd{-1};
    // The user stops the transfers while the first account fails; the second job is still busy
    // when the tour takes that failure and ends.
    seam.afterReceive = [&](int account) {
        if (account == 0)
            StopRequestFlag = 1;
    };
    seam.beforeReceive = [&](int account) {
        if (account == 1)
            WaitOnWorker([] { return TourDoneWords[0].load() == -1; });
    };
    auto noteFlag = seam.afterReceive;
    seam.afterReceive = [&, noteFlag](int account) {
        noteFlag(account);
        if (account == 1)
            patrolFlagAtEnd = PatrolReceiveFlag.load();
    };
    frame->RunReceiveTour(DialJob());

    // The two ran side by side, so either may have begun first.
    QStringList starts = seam.Starts();
    starts.sort();
    EXPECT_EQ(starts, (QStringList{"start 0", "start 1"}));
    EXPECT_EQ(TourDoneWords[1].load(), -1);
    EXPECT_EQ(seam.ended.load(), 2);
    EXPECT_EQ(patrolFlagAtEnd.load(), 1);
    EXPECT_EQ(PatrolReceiveFlag.load(), 0);
    EXPECT_EQ(OnServer(2), 1);
}

}  // namespace
