// The patrol and periodic receive tours on worker threads, each job a real POP3 receive from a
// Dovecot on loopback. The order in which jobs start and end is read from a seam around the
// receive body and from the tour's done words, never from timing.

#include "tour_dovecot_fixture.h"

#include <QMetaObject>

using namespace Qt::StringLiterals;
using namespace tours;

namespace {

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
        QMetaObject::invokeMethod(
            qApp, [] { platform::PostQuitMessage(0); }, Qt::QueuedConnection);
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
