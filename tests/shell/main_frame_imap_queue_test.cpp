// The frame's side of the IMAP4 monitor: the queueing functions, the carrying out of the queue in
// the order asked (keeping what failed or could not run yet), the pending-flag scope of a receive
// tour, and the keep-alive driven by timer 29. The online operations themselves are replaced by a
// recorder here; their talk with the server is theirs to test.
#include "frame_fakes.h"

#include "platform/messages.h"
#include "shell/frame_messages.h"
#include "shell/frame_shutdown_services.h"
#include "shell/imap_queueing.h"
#include "support/scoped_setting.h"
#include "transport/imap_folder_services.h"
#include "transport/imap_monitor.h"

#include <QCursor>
#include <QGuiApplication>

namespace {

// What the queue work asked the frame's online operations, one line per call; the call numbered
// failAt (from 0) fails once.
class RecordingReplay : public ImapReplayOperations {
public:
    // One formatted line per call, so a single list comparison checks both the order of the calls
    // and the arguments of each.
    QStringList calls;
    // Compared with the zero-based place of the call just noted; -1 matches none, since the list
    // already holds that call when the two are compared.
    int failAt = -1;
    int passFlagDuringCall = -1;

    // Every override formats its arguments and ends here. The call is noted before its outcome is
    // decided, so a failed one stays in the list with a suffix: with failAt at 1 the second call
    // makes the size 2, 2 - 1 matches, the line gains " failed" and 0 is returned. Success is 1.
    int Result(const QString& call)
    {
        calls << call;
        passFlagDuringCall = FrameOperationFlag.load();
        if (calls.size() - 1 != failAt)
            return 1;
        calls.last() += u" failed"_s;
        return 0;
    }
    int DownloadBodies(CMainFrame&, const QString& folder, const QStringList& uids, int placeValue,
                       const QString& placeText) override
    {
        // The overload taking several strings fills the places in one pass, so a percent sign
        // inside a folder name or text is not taken for a place. It accepts strings alone, hence
        // the conversion of the number.
        return Result(u"bodies %1 %2 %3 %4"_s.arg(folder, uids.join(u','), QString::number(placeValue), placeText));
    }
    int UpdateFlags(CMainFrame&, const QString& folder, const QStringList& uids, int mask, bool add) override
    {
        return Result(u"flags %1 %2 %3 %4"_s.arg(folder, uids.join(u',')).arg(mask).arg(add ? "add" : "remove"));
    }
    int Append(CMainFrame&, const QString& folder, const QByteArray& message, int mask, int number, int count,
               int mode) override
    {
        return Result(u"append %1 %2 %3 %4 %5 %6"_s.arg(folder, QString::fromUtf8(message))
                          .arg(mask)
                          .arg(number)
                          .arg(count)
                          .arg(mode));
    }
    int SearchAndDelete(CMainFrame&, const QString& folder, const QByteArray& criteria, bool deleteFound) override
    {
        return Result(u"search %1 %2 %3"_s.arg(folder, QString::fromUtf8(criteria)).arg(deleteFound ? 1 : 0));
    }
};

// Notes the number of every message posted to the frame and hands it on.
class RelayedMessages : public QObject {
public:
    CMainFrame* frame = nullptr;
    QList<unsigned> numbers;

    bool event(QEvent* event) override
    {
        if (event->type() != platform::FrameMessageEvent::eventType())
            return QObject::event(event);
        numbers << static_cast<platform::FrameMessageEvent*>(event)->message();
        // Delivered at once and without taking the event over, so the event loop still owns and
        // deletes it. The number is noted first, which counts a message even when the frame then
        // does nothing with it.
        return QCoreApplication::sendEvent(frame, event);
    }
    int Count(unsigned number) const { return int(numbers.count(number)); }
};

// Puts the recorder in place of the online operations and the relay between the posted messages
// and the frame. A test can thus queue work, announce it directly or by a posted message, and read
// back what was carried out.
class FrameImapQueueTest : public FrameFixture {
protected:
    void SetUp() override
    {
        FrameFixture::SetUp();
        previousReplay_ = SetImapReplayOperations(&replay);
        previousReceive_ = SetReceiveServices(nullptr);
        // Must be set before the relay becomes the receiver, because it forwards to this pointer
        // without a check.
        posted.frame = frame.get();
        platform::SetMainFrameReceiver(&posted);
        TheAccountManager().Slot(kAccount)->inUse = 1;
        TheAccountManager().SetAccountFlag(kAccount, true, kFlagImap4);
    }
    void TearDown() override
    {
        // Sessions and queue are emptied before the pumping, so an announcement still waiting
        // finds no work for the recorder. The pumping in turn comes before the receiver is changed
        // back, while the relay can still take what was posted.
        TheImapMonitor().StopAll();
        TheImapMonitor().ClearQueue(false);
        QCoreApplication::processEvents();
        TheAccountManager().Slot(kAccount)->inUse = 0;
        TheAccountManager().SetAccountFlag(kAccount, false, kFlagImap4);
        // The relay is a member of the fixture and dies with it, so the frame has to be the
        // receiver again before that.
        platform::SetMainFrameReceiver(frame.get());
        SetReceiveServices(previousReceive_);
        SetImapReplayOperations(previousReplay_);
        ImapFlagsPending = 0;
        FrameFixture::TearDown();
    }
    // Folder, mask and direction are fixed and the UID alone varies. Use a different UID for each
    // record: an identical request that still waits is not queued a second time.
    static void QueueFlags(int uid) { QueueImapFlagChange(u"f"_s, {QString::number(uid)}, 1, true); }
    // The lines expected for records made by QueueFlags, both ends included: 2 to 5 gives four
    // lines.
    static QStringList FlagCalls(int from, int to)
    {
        QStringList calls;
        for (int uid = from; uid <= to; ++uid)
            calls << u"flags f %1 1 add"_s.arg(uid);
        return calls;
    }

    static constexpr int kAccount = 6;
    const ScopedSetting<int> online_{EnImap4Online, 1};
    const ScopedSetting<int> timerSec_{Imap4TimerSec, 45};
    RecordingReplay replay;
    RelayedMessages posted;
    ImapReplayOperations* previousReplay_ = nullptr;
    ReceiveServices* previousReceive_ = nullptr;
};

// ---- Queueing and carrying out ----

TEST_F(FrameImapQueueTest, EveryKindIsCarriedOutInTheOrderAskedWithItsOwnArguments)
{
    EXPECT_EQ(QueueImapFlagChange(u"f"_s, {u"3"_s, u"5"_s}, 4, true), 1);
    EXPECT_EQ(QueueImapBodyDownload(u"g"_s, u"12"_s, u"place"_s, 7), 1);
    EXPECT_EQ(QueueImapUpload(u"f"_s, "message", 2, 1, 3, 2), 1);
    EXPECT_EQ(QueueImapSearchDelete(u"f"_s, "HEADER X-Id \"<a@b>\"", true), 1);
    // Same folder, UID and mask value as part of the first request, but a removal, so it is a
    // record of its own and must stay behind the addition.
    EXPECT_EQ(QueueImapFlagChange(u"f"_s, {u"3"_s}, 4, false), 1);
    // Asked again while the first still waits: it goes out once.
    EXPECT_EQ(QueueImapFlagChange(u"f"_s, {u"3"_s, u"5"_s}, 4, true), 1);
    // Six requests were answered with 1, yet five records wait: a repeated request counts as
    // accepted without adding a record.
    EXPECT_EQ(TheImapMonitor().QueueCount(), 5);

    frame->OnImapFlagsChanged();
    // The download is queued with its text before its value and carried out with the value first,
    // hence "7 place".
    EXPECT_EQ(replay.calls,
              (QStringList{u"flags f 3,5 4 add"_s, u"bodies g 12 7 place"_s, u"append f message 2 1 3 2"_s,
                           u"search f HEADER X-Id \"<a@b>\" 1"_s, u"flags f 3 4 remove"_s}));
    EXPECT_EQ(replay.passFlagDuringCall, 1) << "the frame operation flag is set for the run";
    EXPECT_EQ(FrameOperationFlag.load(), 0);
    EXPECT_EQ(TheImapMonitor().QueueCount(), 0);
}

TEST_F(FrameImapQueueTest, AFailedRecordAndAllAfterItWaitForTheNextAnnouncement)
{
    for (int uid = 1; uid <= 4; ++uid)
        QueueFlags(uid);
    // The second call fails, which is the record for UID 2.
    replay.failAt = 1;
    frame->OnImapFlagsChanged();
    EXPECT_EQ(replay.calls, (QStringList{u"flags f 1 1 add"_s, u"flags f 2 1 add failed"_s}));
    // UID 1 is gone; UID 2, which failed, and 3 and 4, which were not tried, remain.
    EXPECT_EQ(TheImapMonitor().QueueCount(), 3);

    // A record queued after the failure goes behind those kept, so the next run has to give 2, 3,
    // 4, 5.
    QueueFlags(5);
    // Emptying the list also restarts the count that failAt is compared with.
    replay.calls.clear();
    replay.failAt = -1;
    platform::PostFrameMessage(WM_SEND_IMAP_FLAGS, 0, 0);
    QCoreApplication::processEvents();
    EXPECT_EQ(replay.calls, FlagCalls(2, 5));
    EXPECT_EQ(TheImapMonitor().QueueCount(), 0);
}

TEST_F(FrameImapQueueTest, WhileAReceiveRunsNothingIsCarriedOutAndNothingIsLost)
{
    QueueFlags(1);
    QueueFlags(2);
    ReceiveJobFlag = 1;
    frame->OnImapFlagsChanged();
    EXPECT_TRUE(replay.calls.isEmpty());
    EXPECT_EQ(services.beeps, 1);
    EXPECT_EQ(TheImapMonitor().QueueCount(), 2);
    ReceiveJobFlag = 0;
    frame->OnImapFlagsChanged();
    EXPECT_EQ(replay.calls, FlagCalls(1, 2));
}

TEST_F(FrameImapQueueTest, MoreThanABatchAllGoOutInOrderWithTheInterfaceServedBetween)
{
    for (int uid = 1; uid <= 250; ++uid)
        QueueFlags(uid);
    frame->OnImapFlagsChanged();
    // The direct call ends after one batch. The remaining records need the event loop, which does
    // not run until PumpUntil below.
    EXPECT_EQ(replay.calls, FlagCalls(1, kImapReplayBatch));
    ASSERT_TRUE(PumpUntil([&] { return TheImapMonitor().QueueCount() == 0; }));
    // The whole list is compared again, so a record skipped or repeated where two batches meet
    // would show.
    EXPECT_EQ(replay.calls, FlagCalls(1, 250));
}

TEST_F(FrameImapQueueTest, AnOperationThatPumpsMessagesIsNotCarriedOutTwice)
{
    QueueFlags(1);
    QueueFlags(2);
    // The first call pumps an announcement, as an operation waiting for the server does.
    struct PumpingReplay : RecordingReplay {
        int UpdateFlags(CMainFrame& frame, const QString& folder, const QStringList& uids, int mask, bool add) override
        {
            // Pumps before noting its own call. If the nested announcement carried out the queue,
            // the record in progress would be noted there and again here.
            if (calls.isEmpty()) {
                platform::PostFrameMessage(WM_SEND_IMAP_FLAGS, 0, 0);
                QCoreApplication::processEvents();
            }
            return RecordingReplay::UpdateFlags(frame, folder, uids, mask, add);
        }
    } pumping;
    SetImapReplayOperations(&pumping);
    frame->OnImapFlagsChanged();
    EXPECT_EQ(pumping.calls, FlagCalls(1, 2));
    // Put back before the local recorder goes out of scope, because TearDown still pumps messages.
    SetImapReplayOperations(&replay);
}

// ---- The tour's pending-flag scope ----

TEST_F(FrameImapQueueTest, ATourAnnouncesTheQueueOnlyWhenItQueuedSomething)
{
    const struct {
        const char* name;
        bool queueDuringTour;
        bool queueOutsideTour;
        int announcements;
    } cases[] = {
        {"nothing queued", false, false, 0},
        {"queued while no tour ran", false, true, 0},
        {"queued during the tour", true, false, 1},
    };
    for (const auto& c : cases) {
        posted.numbers.clear();
        replay.calls.clear();
        ImapFlagsPending = 1;  // left from before: the scope starts afresh
        {
            CImapMflag scope;
            if (c.queueOutsideTour)
                QueueFlags(7);
            if (c.queueDuringTour) {
                // Covers the queueing alone and ends before the pending-flag scope does, so the
                // announcement is expected from the closing of that scope.
                const ScopedSetting<std::atomic<int>> tour(TourReceiveFlag, 1);
                QueueFlags(8);
            }
        }
        QCoreApplication::processEvents();
        EXPECT_EQ(posted.Count(WM_SEND_IMAP_FLAGS), c.announcements) << c.name;
        // UID 8 marks the record made during the tour and 7 the one made outside it, which must
        // still be waiting unannounced.
        EXPECT_EQ(replay.calls, c.announcements ? FlagCalls(8, 8) : QStringList()) << c.name;
        EXPECT_EQ(ImapFlagsPending.load(), 0) << c.name;
        // Removes the record for UID 7 that its case leaves behind; otherwise the next case would
        // carry it out along with UID 8.
        TheImapMonitor().ClearQueue(false);
    }
}

// ---- Keep-alive ----

TEST_F(FrameImapQueueTest, TimerTwentyNineDrivesTheKeepAlivePassAndItsQueueWork)
{
    EXPECT_FALSE(frame->IsTimerRunning(CMainFrame::kImapKeepAliveTimer));
    ASSERT_NE(TheImapMonitor().GetSession(kAccount), nullptr);
    EXPECT_TRUE(frame->IsTimerRunning(CMainFrame::kImapKeepAliveTimer));
    // The setting is in seconds and the timer in milliseconds: 45 becomes 45000.
    EXPECT_EQ(frame->TimerInterval(CMainFrame::kImapKeepAliveTimer), 45000);
    QueueFlags(1);

    // While a job runs the keep-alive message is let go.
    CommunicatingFlag = 1;
    // Called by hand instead of waiting out the interval. The timer posts a message, and the pass
    // itself runs when the messages are pumped.
    frame->OnTimer(CMainFrame::kImapKeepAliveTimer);
    QCoreApplication::processEvents();
    // The message was posted all the same; it is its handling that gives way to the job, and the
    // queued record stays for the next tick.
    EXPECT_EQ(posted.Count(WM_IMAP_KEEP_ALIVE), 1);
    EXPECT_TRUE(replay.calls.isEmpty());
    CommunicatingFlag = 0;

    frame->OnTimer(CMainFrame::kImapKeepAliveTimer);
    QCoreApplication::processEvents();
    EXPECT_EQ(posted.Count(WM_IMAP_KEEP_ALIVE), 2);
    EXPECT_EQ(replay.calls, FlagCalls(1, 1));

    // The close ends the sessions and the timer.
    InstalledFrameShutdownServices().StopImapMonitor();
    EXPECT_FALSE(TheImapMonitor().HasSession(kAccount));
    EXPECT_FALSE(frame->IsTimerRunning(CMainFrame::kImapKeepAliveTimer));
}

TEST_F(FrameImapQueueTest, OnlineOperationBusyAnswersForThePassTheOperationAndAskedForTheReceive)
{
    const struct {
        int pass, operation, receiveJob;
        bool askReceive;
        // A running pass or operation counts as busy by itself; a running receive counts when the
        // caller asked about it.
        int busy;
    } cases[] = {
        {0, 0, 0, false, 0}, {1, 0, 0, false, 1}, {0, 1, 0, false, 1},
        {0, 0, 1, false, 0}, {0, 0, 1, true, 1},  {0, 0, 0, true, 0},
    };
    for (const auto& c : cases) {
        ImapKeepAlivePassRunning = c.pass;
        ImapOnlineOperationFlag = c.operation;
        ReceiveJobFlag = c.receiveJob;
        EXPECT_EQ(IsOnlineOperationBusy(c.askReceive), c.busy) << c.pass << c.operation << c.receiveJob << c.askReceive;
    }
    ImapKeepAlivePassRunning = 0;
    ImapOnlineOperationFlag = 0;
    ReceiveJobFlag = 0;
}

}  // namespace
