// The periodic receive as the program runs it: the test's clock reaches an aligned minute, the
// one-second tick posts its command to the frame, and the command receives the marked accounts
// from a Dovecot on loopback, on worker threads or inline. And the patrol command with no tour
// account.

#include "tour_dovecot_fixture.h"

#include "support/fake_clock.h"

using namespace Qt::StringLiterals;
using namespace tours;

namespace {

class PeriodicWithDovecot : public TourWithDovecot {
protected:
    void SetUp() override
    {
        TourWithDovecot::SetUp();
        if (IsSkipped())
            return;
        TimerReceiving = 0;
        ByBaseTime = 1;
        IntervalMinutes = 15;
        TRShorterForTelepho = 0;
        DisableTRForOffLine = 0;
        DisableTRForTheTime = 0;
        EnAutoFwd = 0;
        EnableTRMacro = 0;
    }
    void TearDown() override
    {
        TimerReceiving = 0;
        TourWithDovecot::TearDown();
    }
    static QDateTime At(const char* time) { return QDateTime(QDate(2026, 12, 15), QTime::fromString(time)); }
    void Tick(const char* time)
    {
        clock.SetNow(At(time));
        frame->OnTimerTick(CMainFrame::kTickTimer);
    }

    FakeClock clock{At("10:14:30")};
    const ScopedSetting<int> timerReceiving_{TimerReceiving}, byBaseTime_{ByBaseTime}, interval_{IntervalMinutes},
        night_{TRShorterForTelepho}, offline_{DisableTRForOffLine}, hours_{DisableTRForTheTime},
        autoForward_{EnAutoFwd}, macro_{EnableTRMacro};
};

TEST_F(PeriodicWithDovecot, TheTickAtTheAlignedMinuteReceivesTheMarkedAccountsThreadedAndInline)
{
    struct Case {
        const char* name;
        int threaded;
        int first;  // two accounts from this index on; the others stay untouched
    };
    const Case cases[] = {{"on worker threads", 1, 0}, {"inline", 0, 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WorkerThreadSwitch = c.threaded;
        AddAccount(c.first, 3);
        AddAccount(c.first + 1, 2);
        AddAccount(c.first + 2, 1);
        tree.periodicAccounts = {c.first, c.first + 1};
        tourServices.currentAccount = c.first;
        std::atomic<int> tourFlagInBody{-1};
        seam.beforeReceive = [&](int) { tourFlagInBody = TourReceiveFlag.load(); };
        const int periodicBefore = PeriodicCount;

        clock.SetNow(At("10:14:30"));
        frame->DispatchPeriodicCommand(CMainFrame::ID_TOGGLE_PERIODIC_RECEIVE);
        Tick("10:14:59");
        QCoreApplication::processEvents();
        EXPECT_TRUE(Stored(c.first).isEmpty());
        // The command is posted; the frame takes it from the event loop and runs the receive there.
        Tick("10:15:00");
        QCoreApplication::processEvents();

        EXPECT_EQ(Stored(c.first), EachOnce(c.first, 3));
        EXPECT_EQ(Stored(c.first + 1), EachOnce(c.first + 1, 2));
        EXPECT_EQ(OnServer(c.first), 0);
        EXPECT_EQ(OnServer(c.first + 1), 0);
        EXPECT_TRUE(Stored(c.first + 2).isEmpty());
        EXPECT_EQ(OnServer(c.first + 2), 1);
        if (c.threaded) {
            EXPECT_EQ(tourFlagInBody.load(), 1);
        }
        EXPECT_EQ(TourReceiveFlag.load(), 0);
        EXPECT_EQ(PeriodicCount - periodicBefore, 1);

        // The next tick within the minute starts nothing more.
        const qsizetype jobsBefore = tourServices.Calls().filter(u"new job"_s).size();
        Tick("10:15:01");
        QCoreApplication::processEvents();
        EXPECT_EQ(tourServices.Calls().filter(u"new job"_s).size(), jobsBefore);
        frame->DispatchPeriodicCommand(CMainFrame::ID_TOGGLE_PERIODIC_RECEIVE);
    }
}

TEST_F(PeriodicWithDovecot, ThePatrolCommandWithoutTourAccountsReceivesTheCurrentAccountAlone)
{
    struct Case {
        const char* name;
        int threaded;
        int current;
    };
    const Case cases[] = {{"on a worker thread", 1, 0}, {"inline", 0, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WorkerThreadSwitch = c.threaded;
        AddAccount(c.current, 2);
        AddAccount(c.current + 1, 1);
        tourServices.currentAccount = c.current;
        frame->OnPatrolReceive();
        ASSERT_TRUE(PumpUntil([&] { return tourServices.Calls().contains(u"notify %1 1"_s.arg(c.current)); }));

        EXPECT_TRUE(tourServices.Calls().contains(u"record 512 33183"_s));
        EXPECT_EQ(Stored(c.current), EachOnce(c.current, 2));
        EXPECT_EQ(OnServer(c.current), 0);
        EXPECT_EQ(OnServer(c.current + 1), 1);
        EXPECT_EQ(PatrolReceiveFlag.load(), 0);
    }
}

}  // namespace
