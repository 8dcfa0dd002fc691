/*
 * Checks that changing a document's modified flag tells the main frame, and that setting it to the
 * value it already has does not. A receiver object takes the frame's place and logs the frame
 * messages it gets; the tests change flags and compare the log with the exact expected sequence.
 * One test works on a single thread, the other changes flags from a second thread while the test
 * thread pumps events. The receiver is a local object, so each test unregisters it before
 * returning.
 */
#include "document_fixture.h"

#include "support/event_pump.h"

#include "platform/messages.h"
#include "shell/frame_messages.h"

#include <QCoreApplication>
#include <QObject>
#include <atomic>
#include <thread>

namespace {

// The main frame's side: which documents' tabs were marked, in order.
class FrameReceiver : public QObject {
public:
    struct Mark {
        unsigned message;
        quintptr flag;
        qintptr document;
        bool operator==(const Mark&) const = default;
    };
    std::vector<Mark> marks;
    bool event(QEvent* e) override
    {
        // Other Qt events go to the base class, so the log holds frame messages only, and the cast
        // below is valid.
        if (e->type() != platform::FrameMessageEvent::eventType())
            return QObject::event(e);
        const auto* m = static_cast<platform::FrameMessageEvent*>(e);
        marks.push_back({m->message(), m->wParam(), m->lParam()});
        return true;
    }
};

}  // namespace

TEST_F(DocumentTest, ModifiedFlagReachesTheFrameOnlyWhenItChanges)
{
    FrameReceiver frame;
    platform::SetMainFrameReceiver(&frame);
    const auto doc = CTesmoDoc::Create();
    // The message identifies its document by address, passed as lParam.
    const auto id = reinterpret_cast<qintptr>(doc.get());
    doc->SetModifiedFlag(true);
    // Repeats the value: the calls true, true, false must leave two marks, with flags 1 and 0.
    doc->SetModifiedFlag(true);
    EXPECT_TRUE(doc->IsModified());
    QString text;
    EXPECT_TRUE(doc->GetWholeText(text));
    doc->SetModifiedFlag(false);
    EXPECT_EQ(frame.marks, (std::vector<FrameReceiver::Mark>{{WM_MARK_DOCUMENT_MODIFIED, 1, id},
                                                             {WM_MARK_DOCUMENT_MODIFIED, 0, id}}));

    // The mail window's document keeps its own flag and has no tab.
    frame.marks.clear();
    const auto mailWindow = CTesmoDoc::Create(DocumentTemplate::MailWindow);
    mailWindow->SetModifiedFlag(true);
    EXPECT_TRUE(mailWindow->IsModified());
    EXPECT_TRUE(mailWindow->GetWholeText(text));
    mailWindow->SetModifiedFlag(false);
    EXPECT_FALSE(mailWindow->IsModified());
    EXPECT_TRUE(frame.marks.empty());
    platform::SetMainFrameReceiver(nullptr);
}

TEST_F(DocumentTest, ModifiedFlagFromASendThreadReachesTheFrameOnceInOrder)
{
    FrameReceiver frame;
    platform::SetMainFrameReceiver(&frame);
    const auto first = CTesmoDoc::Create();
    const auto second = CTesmoDoc::Create();

    // A send thread clears the flag of the message it stored; the frame has marked the tab
    // before the thread goes on.
    std::atomic<bool> done{false};
    // Not atomic: only the sender writes it, and the test reads it after join().
    std::vector<std::size_t> seenAfterEach;
    std::thread sender([&] {
        first->SetModifiedFlag(true);
        seenAfterEach.push_back(frame.marks.size());
        first->SetModifiedFlag(true);  // no change: no message
        second->SetModifiedFlag(true);
        seenAfterEach.push_back(frame.marks.size());
        first->SetModifiedFlag(false);
        seenAfterEach.push_back(frame.marks.size());
        done = true;
    });
    // The receiver lives in this thread, so its events must be pumped before join(); joining first
    // could leave the sender waiting for a mark that never comes.
    PumpEventsUntil([&] { return done.load(); });
    sender.join();
    platform::SetMainFrameReceiver(nullptr);

    const auto a = reinterpret_cast<qintptr>(first.get());
    const auto b = reinterpret_cast<qintptr>(second.get());
    EXPECT_EQ(frame.marks, (std::vector<FrameReceiver::Mark>{{WM_MARK_DOCUMENT_MODIFIED, 1, a},
                                                             {WM_MARK_DOCUMENT_MODIFIED, 1, b},
                                                             {WM_MARK_DOCUMENT_MODIFIED, 0, a}}));
    // The repeated set adds nothing, so the second count is 2, not 3.
    EXPECT_EQ(seenAfterEach, (std::vector<std::size_t>{1, 2, 3}));
    EXPECT_FALSE(first->IsModified());
    EXPECT_TRUE(second->IsModified());
}
