/*
 * Tests how worker threads reach the interface thread: through message boxes, answered here by a
 * recorder, and through messages to the main frame, played here by a QObject. The test's own
 * thread is the interface thread, so a waiting worker is served only while the test processes
 * events. Tests therefore either pump before they join, or deliberately do not pump and let the
 * stop predicate end the wait. Receiver and predicate refer to locals of the test and must be
 * unset before those go.
 */
#include "platform/messages.h"
#include "platform/modal.h"
#include "support/event_pump.h"
#include "support/modal_recorder.h"

#include <QCoreApplication>
#include <QObject>
#include <atomic>
#include <memory>
#include <gtest/gtest.h>
#include <thread>

using namespace platform;

TEST(ModalHook, AnswersFromTheHookAndRecordsTheText)
{
    ModalRecorder recorder;
    recorder.queueAnswer(IDNO);
    EXPECT_EQ(ShowMessageBox("削除しますか?", "Korvi", MB_YESNO), IDNO);
    // The one queued answer was used by the first box. From here the answers agree with the
    // default buttons: the second button of Yes/No is No, the first of OK/Cancel is OK.
    EXPECT_EQ(ShowMessageBox("second", "Korvi", MB_YESNO | MB_DEFBUTTON2), IDNO);
    EXPECT_EQ(ShowMessageBox("third", "Korvi", MB_OKCANCEL), IDOK);
    EXPECT_EQ(recorder.texts(), QStringList({"削除しますか?", "second", "third"}));
}

TEST(ModalHook, WorkerRequestIsAnsweredOnTheInterfaceThread)
{
    ModalRecorder recorder;
    recorder.queueAnswer(IDYES);
    // 0 stands for "no answer yet", which works because the button values are not 0.
    std::atomic<int> answer{0};
    std::thread worker([&] { answer = ShowMessageBox("from worker", "Korvi", MB_YESNO); });
    // Pumping has to come before the join: the worker waits for this thread, so joining first
    // would leave both waiting.
    PumpEventsUntil([&] { return answer.load() != 0; });
    worker.join();
    EXPECT_EQ(answer, IDYES);
    EXPECT_EQ(recorder.texts(), QStringList({"from worker"}));
}

TEST(ModalHook, StopRequestEndsAWorkersWait)
{
    ModalRecorder recorder;
    std::atomic<bool> stop{false};
    SetModalStopPredicate([&] { return stop.load(); });
    std::atomic<int> answer{0};
    // Nobody pumps the interface thread's events here, so only the stop request can end the wait.
    std::thread worker([&] { answer = ShowMessageBox("never shown", "Korvi", MB_OK); });
    // Gives the worker time to make its request and begin to wait before the stop is set.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    stop = true;
    worker.join();
    // The predicate refers to the local stop flag, so it is removed before the test returns, but
    // only after the worker has ended.
    SetModalStopPredicate({});
    // The box offers only OK, so IDCANCEL cannot be taken for a button that was pressed.
    EXPECT_EQ(answer, IDCANCEL);
    QCoreApplication::processEvents();  // the abandoned request must not show a box afterwards
    EXPECT_EQ(recorder.count(), 0);
}

namespace {
// Stands in for the main frame and notes message numbers in the order they arrive. Other events go
// on to QObject, and the type check is what makes the cast valid.
class Receiver : public QObject {
public:
    QList<unsigned> seen;
    bool event(QEvent* e) override
    {
        if (e->type() != FrameMessageEvent::eventType())
            return QObject::event(e);
        seen.append(static_cast<FrameMessageEvent*>(e)->message());
        return true;
    }
};
}  // namespace

TEST(FrameMessages, ArriveInTheOrderPostedFromAnyThread)
{
    Receiver receiver;
    EXPECT_FALSE(PostFrameMessage(WM_USER + 1, 0, 0));  // no frame yet
    SetMainFrameReceiver(&receiver);
    std::thread worker([] {
        for (unsigned i = 0; i < 100; ++i)
            PostFrameMessage(WM_USER + i, i, 0);
    });
    // Joining before any event is processed works because posting does not wait for the handler;
    // all 100 messages are queued by then.
    worker.join();
    QCoreApplication::processEvents();
    SetMainFrameReceiver(nullptr);
    ASSERT_EQ(receiver.seen.size(), 100);
    for (unsigned i = 0; i < 100; ++i)
        EXPECT_EQ(receiver.seen[i], WM_USER + i);
}

TEST(FrameMessages, SentMessageRunsTheHandlerBeforeTheSenderGoesOn)
{
    Receiver receiver;
    EXPECT_FALSE(SendFrameMessage(WM_USER + 72, 1, 0));  // no frame
    SetMainFrameReceiver(&receiver);

    // On the interface thread the handler runs inside the call.
    EXPECT_TRUE(SendFrameMessage(WM_USER + 72, 1, 0));
    EXPECT_EQ(receiver.seen, QList<unsigned>{WM_USER + 72});

    // A worker waits for each handler in turn: what it saw after each send is already handled.
    std::atomic<int> handledBeforeReturn{0};
    std::atomic<bool> done{false};
    std::thread worker([&] {
        for (unsigned i = 0; i < 5; ++i) {
            SendFrameMessage(WM_USER + 100 + i, i, 0);
            handledBeforeReturn += 1;
        }
        done = true;
    });
    // The worker's sends block until this thread handles them, so events must run until the worker
    // is done.
    PumpEventsUntil([&] { return done.load(); });
    worker.join();
    SetMainFrameReceiver(nullptr);
    // One message came from the interface thread and five from the worker, so the worker's begin
    // at index 1.
    ASSERT_EQ(receiver.seen.size(), 6);
    for (unsigned i = 0; i < 5; ++i)
        EXPECT_EQ(receiver.seen[1 + i], WM_USER + 100 + i);
}

TEST(FrameMessages, StopRequestEndsTheWaitOfASentMessage)
{
    Receiver receiver;
    SetMainFrameReceiver(&receiver);
    std::atomic<bool> stop{false};
    SetModalStopPredicate([&] { return stop.load(); });
    // -1 differs from both results the worker can store, so a worker that stored nothing would be
    // noticed.
    std::atomic<int> result{-1};
    // Nobody pumps the interface thread's events, so only the stop request ends the wait.
    std::thread worker([&] { result = SendFrameMessage(WM_USER + 72, 1, 0) ? 1 : 0; });
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    stop = true;
    worker.join();
    SetModalStopPredicate({});
    EXPECT_EQ(result, 0);
    QCoreApplication::processEvents();  // the abandoned message is never handled afterwards
    SetMainFrameReceiver(nullptr);
    EXPECT_TRUE(receiver.seen.isEmpty());
}

namespace {
// A payload that counts the copies alive, so that a test sees each freed exactly once.
struct CountedPayload {
    // Changed on the worker and on the test's thread, but not at the same time, as the worker is
    // joined in between. Above 0 at the end means a leak, below 0 a double delete.
    static inline int alive = 0;
    CountedPayload() { ++alive; }
    ~CountedPayload() { --alive; }
    CountedPayload(const CountedPayload&) = delete;
    CountedPayload& operator=(const CountedPayload&) = delete;
};

// Takes the payload of every message it is told to, and frees it as a frame's handler does.
class TakingReceiver : public QObject {
public:
    bool take = true;
    int handled = 0;
    bool event(QEvent* e) override
    {
        if (e->type() != FrameMessageEvent::eventType())
            return QObject::event(e);
        auto* message = static_cast<FrameMessageEvent*>(e);
        ++handled;
        // TakeLParam passes the ownership on, so the handler must delete the payload. If it is not
        // called, the message keeps the payload and frees it itself.
        if (take)
            delete reinterpret_cast<CountedPayload*>(message->TakeLParam());
        return true;
    }
};
}  // namespace

TEST(FrameMessages, APayloadHandedOverIsFreedOnceWhateverBecomesOfTheMessage)
{
    enum class Fate { Taken, Ignored, ReceiverGoneFirst, NoFrame };
    const struct {
        const char* name;
        Fate fate;
        bool posted;
        int handled;
    } rows[] = {
        {"the handler takes and frees it", Fate::Taken, true, 1},
        {"the handler leaves it to the message", Fate::Ignored, true, 1},
        {"the frame goes before the message is handled", Fate::ReceiverGoneFirst, true, 0},
        {"no frame to post to", Fate::NoFrame, false, 0},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        auto receiver = std::make_unique<TakingReceiver>();
        // Must be set before the message is handled; it only tells Taken from Ignored.
        receiver->take = row.fate != Fate::Ignored;
        if (row.fate != Fate::NoFrame)
            SetMainFrameReceiver(receiver.get());
        std::thread worker(
            [&] { EXPECT_EQ(PostFrameMessage(WM_USER + 67, 0, std::make_unique<CountedPayload>()), row.posted); });
        worker.join();
        int handled = 0;
        if (row.fate == Fate::ReceiverGoneFirst) {
            // Qt discards the events still queued for an object when that object is destroyed, and
            // the payload has to go with them. The handler does not run, so handled stays 0.
            receiver.reset();
        } else {
            QCoreApplication::processEvents();
            handled = receiver->handled;
        }
        SetMainFrameReceiver(nullptr);
        EXPECT_EQ(handled, row.handled);
        // Where the receiver still exists at this point, the payload must have been freed with the
        // message and not with the receiver.
        EXPECT_EQ(CountedPayload::alive, 0);
    }
}
