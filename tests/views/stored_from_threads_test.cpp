// Messages received on several worker threads at once, stored by the real store into the folder
// the message list shows: each reaches the list exactly once through the frame's stored-message
// notice, and the folder tree hears of every one. Run under the address sanitizer, the same
// test shows that each notice is freed once.

#include "reg_list_reload_fixture.h"

#include "foundation/scope_guards.h"
#include "mail/mail_manager.h"
#include "views/list/list_window_services.h"

#include <QElapsedTimer>
#include <QSet>

#include <thread>

namespace {

class StoredFromThreadsTest : public ListFixture {};

TEST_F(StoredFromThreadsTest, EachMessageStoredOnAWorkerAppearsOnceAndTheTreeFollows)
{
    constexpr int kThreads = 8;
    constexpr int kPerThread = 25;
    // The store's locks are taken only while jobs run on worker threads.
    WorkerThreadSwitch = 1;
    const ListWindowServicesScope services(list.get());
    const QString inbox = Folder(u"受信"_s);
    // The list shows the folder from its first message on, stored here as a received one is.
    ASSERT_TRUE(TheMailManager().StoreReceivedMessageW(
        nullptr, u"Subject: 最初\r\nMessage-Id: <first@example.jp>\r\n\r\n本文\r\n.\r\n"_s, inbox, 0, nullptr, nullptr,
        true, false));
    list->Reload(inbox, true);
    ASSERT_EQ(list->ItemCount(), 1);

    std::vector<std::thread> workers;
    std::atomic<int> failures{0};
    for (int t = 0; t < kThreads; ++t) {
        workers.emplace_back([t, &inbox, &failures] {
            for (int i = 0; i < kPerThread; ++i) {
                const QString text
                    = u"From: s%1@example.jp\r\nSubject: 受信 %1-%2\r\nMessage-Id: <t%1-%2@example.jp>\r\n"
                      "\r\n本文\r\n.\r\n"_s.arg(t)
                          .arg(i);
                if (!TheMailManager().StoreReceivedMessageW(nullptr, text, inbox, 0, nullptr, nullptr, true, false))
                    ++failures;
            }
        });
    }
    const int expected = 1 + kThreads * kPerThread;
    QElapsedTimer clock;
    clock.start();
    // The frame handles the notices while the workers still store.
    while ((list->ItemCount() < expected || !workers.empty()) && clock.elapsed() < 30000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        if (!workers.empty() && list->ItemCount() >= expected) {
            for (std::thread& worker : workers)
                worker.join();
            workers.clear();
        }
    }
    for (std::thread& worker : workers)
        worker.join();
    QCoreApplication::processEvents();
    ASSERT_EQ(failures.load(), 0);

    ASSERT_EQ(list->ItemCount(), expected);
    QSet<QString> ids;
    for (int item = 0; item < list->ItemCount(); ++item)
        ids.insert(list->Items()[item].messageId);
    EXPECT_EQ(ids.size(), expected) << "a message was listed twice";
    for (int t = 0; t < kThreads; ++t)
        for (int i = 0; i < kPerThread; ++i)
            EXPECT_TRUE(ids.contains(u"<t%1-%2@example.jp>"_s.arg(t).arg(i))) << t << '-' << i;
    EXPECT_EQ(list->UnreadCount(), expected);
    EXPECT_EQ(neighbours.treeMarks.count(inbox), expected);
    // A reload from the files shows the same messages: the list and the folder agree.
    list->Reload(inbox, true);
    EXPECT_EQ(list->ItemCount(), expected);
    // The reload posted its pane texts: the frame takes them before it goes.
    QCoreApplication::processEvents();
}

}  // namespace
