// The unread count beside a folder while mail arrives: exact in memory and in the tree after every
// stored message, while its ".ifx" is rewritten only now and then, and caught up at the end.
#include "folder_test_support.h"

#include "mail/mail_manager.h"
#include "platform/file.h"
#include "platform/profile.h"
#include "support/test_files.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

int CountInFile(const TestFolder& dir)
{
    return platform::GetPrivateProfileInt(u"Info", u"UnreadCount", -1, dir.info());
}

// Counts the replacements of the folder's ".ifx" (each one a write put on the disk).
class InfoWriteCounter {
public:
    explicit InfoWriteCounter(const QString& infoPath)
    {
        previous_ = platform::SetFileFaultHook([this, infoPath](platform::FileOp op, const QString& path) {
            if (op == platform::FileOp::Rename && path == infoPath)
                ++writes;
            return false;
        });
    }
    ~InfoWriteCounter() { platform::SetFileFaultHook(previous_); }
    int writes = 0;

private:
    platform::FileFaultHook previous_;
};

TEST(FolderUnreadCountWrites, ManyStoredMessagesKeepTheCountExactWithFewFileWrites)
{
    TestFolder dir;
    CMailManeger manager;
    WriteAll(dir.folder(), Utf16Le(u"01000\r\n"_s));
    manager.SetFolderUnreadCount(dir.folder(), 0, false);
    constexpr int kMessages = 500;
    InfoWriteCounter counter(dir.info());
    QElapsedTimer clock;
    clock.start();
    for (int i = 1; i <= kMessages; ++i) {
        manager.MarkFolderHasNewMail(dir.folder(), u"10000\r\n");
        ASSERT_EQ(manager.GetFolderUnreadCount(dir.folder()), i);
    }
    // One write now and then, never one per message.
    EXPECT_LE(counter.writes, 2 + clock.elapsed() / 1000);
    // Another reader of the count (a manager with nothing cached) gets the current one, not the
    // file's older one.
    EXPECT_EQ(CMailManeger().GetFolderUnreadCount(dir.folder()), kMessages);

    CMailManeger::WritePendingUnreadCounts();
    EXPECT_EQ(CountInFile(dir), kMessages);
    EXPECT_EQ(CMailManeger().GetFolderUnreadCount(dir.folder()), kMessages);
}

TEST(FolderUnreadCountWrites, ACountSetDirectlyIsNotOverwrittenByAnOlderPendingOne)
{
    TestFolder dir;
    CMailManeger manager;
    WriteAll(dir.folder(), Utf16Le(u"01000\r\n"_s));
    manager.SetFolderUnreadCount(dir.folder(), 0, false);
    for (int i = 0; i < 5; ++i)
        manager.MarkFolderHasNewMail(dir.folder(), u"10000\r\n");
    // Marking read recounts from the status file and sets the count directly.
    manager.SetFolderUnreadCount(dir.folder(), 2, false);
    CMailManeger::WritePendingUnreadCounts();
    EXPECT_EQ(CountInFile(dir), 2);
    EXPECT_EQ(CMailManeger().GetFolderUnreadCount(dir.folder()), 2);
}

TEST(FolderUnreadCountWrites, ThePendingCountReachesTheFileOnceTheEventLoopRuns)
{
    TestFolder dir;
    CMailManeger manager;
    WriteAll(dir.folder(), Utf16Le(u"01000\r\n"_s));
    manager.SetFolderUnreadCount(dir.folder(), 0, false);
    for (int i = 0; i < 3; ++i)
        manager.MarkFolderHasNewMail(dir.folder(), u"10000\r\n");
    QElapsedTimer clock;
    clock.start();
    while (CountInFile(dir) != 3 && clock.elapsed() < 10000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    EXPECT_EQ(CountInFile(dir), 3);
}

}  // namespace
