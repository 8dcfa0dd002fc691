#pragma once
// The receive tours against a Dovecot on loopback: each account of the table a Dovecot user of its
// own, the frame's own receive body behind a seam that notes the order in which jobs start and end,
// and the folder tree's tour lists.

#include "frame_fakes.h"

#include "foundation/temporary_data_folder.h"
#include "mail/mail_manager.h"
#include "platform/messages.h"
#include "support/dovecot_environment.h"
#include "support/pop3_test_account.h"
#include "support/scoped_setting.h"
#include "transport/transfer_progress.h"

#include <functional>

namespace tours {

using namespace Qt::StringLiterals;

inline const QString kPassword = u"Tour-Secret-7"_s;

// One Dovecot for the whole program, whichever of its files use it.
using peers::dovecot;
using peers::dovecotError;

// Waits on a worker thread, never on the interface thread, for what another thread does.
template <typename Done>
inline bool WaitOnWorker(Done done, int limitMs = 10000)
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

}  // namespace tours
