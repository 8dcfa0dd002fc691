// Copying a stored message into another folder: the copy carries the source's status record, the
// target takes it through the store's append (all or nothing), and copies racing with stores
// lose nothing.

#include "folder_test_support.h"

#include "foundation/global_locks.h"
#include "foundation/scope_guards.h"
#include "mail/message_list_records.h"
#include "mail/message_list_services.h"
#include "platform/file.h"
#include "support/modal_recorder.h"
#include "support/scoped_setting.h"
#include "support/test_files.h"

#include <QDir>
#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

QString MakeJapaneseBodyMessage(const QString& tag)
{
    return u"From: a@example.jp\r\nTo: b@example.jp\r\nSubject: "_s + tag + u"\r\nMessage-Id: <"_s + tag
           + u"@example.jp>\r\nDate: Mon, 14 Dec 2026 09:00:00 +0900\r\n\r\n本文 "_s + tag + u"\r\n.\r\n"_s;
}

// A second folder beside the test folder.
QString MakeFolder(const TestFolder& dir, const QString& name)
{
    QDir().mkpath(dir.dir() + u'/' + name);
    return dir.dir() + u'/' + name + u".ctx"_s;
}

// The list as the copy sees it: records what it was told, parses as the list does.
class RecordingList : public MessageListServices {
public:
    RecordingList() { previous_ = SetMessageListServices(this); }
    ~RecordingList() override { SetMessageListServices(previous_); }
    void NoteFolderModified(const QString& folder) override
    {
        std::lock_guard lock(mutex);
        modified.append(folder);
    }
    std::mutex mutex;
    QStringList modified;

private:
    MessageListServices* previous_ = nullptr;
};

class MessageCopy : public ::testing::Test {
protected:
    void SetUp() override
    {
        target = MakeFolder(dir, u"保存"_s);
        // Unread and new; read, seen, mark 5, forwarded; unread, seen, mark 8, replied.
        const QString records[] = {u"10000\r\n"_s, u"01050\r\n"_s, u"11081\r\n"_s};
        for (int i = 0; i < 3; ++i) {
            texts.append(MakeJapaneseBodyMessage(u"m"_s + QString::number(i)));
            ASSERT_EQ(manager.AppendMessageToFolder(nullptr, dir.folder(), texts[i], QString(), records[i], i + 1), i);
        }
        status = manager.ReadFolderStatus(dir.folder());
        index = manager.ReadFolderIndex(dir.folder());
    }

    bool Copy(int n, const QString& text = QString())
    {
        return manager.CopyMessagesToFolder(dir.folder(), status, index, n, target, text);
    }

    TestFolder dir;
    CMailManeger manager;
    RecordingList list;
    QString target, status, index;
    QStringList texts;
};

TEST_F(MessageCopy, CopyKeepsStatusRecordAndThreadStateAndIndexesTheTargetsBytes)
{
    // The target already holds a message, so the copies' offsets differ from the source's.
    ASSERT_EQ(
        manager.AppendMessageToFolder(nullptr, target, MakeJapaneseBodyMessage(u"old"_s), QString(), u"00000\r\n"_s, 0),
        0);
    ASSERT_TRUE(Copy(2));
    ASSERT_TRUE(Copy(1, texts[1]));
    EXPECT_EQ(list.modified, QStringList({target, target}));

    EXPECT_EQ(manager.ReadFolderStatus(target), u"00000\r\n11081\r\n01050\r\n"_s);
    const QString targetIndex = manager.ReadFolderIndex(target);
    EXPECT_EQ(manager.ReadMessageText(target, 1, targetIndex), texts[2]);
    EXPECT_EQ(manager.ReadMessageText(target, 2, targetIndex), texts[1]);
    const qint64 oldBytes = MakeJapaneseBodyMessage(u"old"_s).size() * 2;
    const struct {
        int targetNumber, sourceNumber;
        qint64 offset;
    } copies[] = {{1, 2, oldBytes}, {2, 1, oldBytes + texts[2].size() * 2}};
    for (const auto& c : copies) {
        SCOPED_TRACE(c.targetNumber);
        const QStringList copied = IndexLines(targetIndex, c.targetNumber);
        const QStringList source = IndexLines(index, c.sourceNumber);
        EXPECT_EQ(copied[0], QString::number(c.offset));
        EXPECT_EQ(copied[1], QString::number(texts[c.sourceNumber].size() * 2));
        // Sender, recipients, subject, time, attachment and thread-state digits, ids: the source's.
        EXPECT_EQ(copied.mid(2), source.mid(2));
    }
    EXPECT_EQ(IndexLines(targetIndex, 1)[6].mid(1, 1), u"3"_s);

    MessageListRecord copied;
    ASSERT_TRUE(ParseItemFromListText(1, targetIndex, manager.ReadFolderStatus(target), &copied));
    EXPECT_EQ(copied.valid, 1);
    EXPECT_EQ(copied.read, 1);
    EXPECT_EQ(copied.mark, 8);
    EXPECT_EQ(copied.threadState, 3);
}

TEST_F(MessageCopy, NoSuchMessageCopiesNothing)
{
    const struct {
        const char* name;
        QString status, index;
        int n;
    } cases[] = {
        {"negative number", status, index, -1},
        {"past the last record", status, index, 3},
        {"index cut inside a record", status, index.left(index.lastIndexOf(u"\r\n"_s, index.size() - 3) + 2), 2},
        {"status record missing", status.left(14), index, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(manager.CopyMessagesToFolder(dir.folder(), c.status, c.index, c.n, target, QString()));
        EXPECT_FALSE(QFile::exists(target));
    }
}

// A write the disk refuses at any of the three files leaves the target as it was, and the next
// copy lands behind what was there.
TEST_F(MessageCopy, RefusedWriteLeavesTheTargetWhole)
{
    ASSERT_TRUE(Copy(0));
    const QByteArray statusBefore = ReadAll(target);
    const QString targetDir = dir.dir() + u"/保存/保存"_s;
    const QByteArray indexBefore = ReadAll(targetDir + u".hdx"_s);
    const QByteArray mailboxBefore = ReadAll(targetDir + u".mbx"_s);
    ModalRecorder boxes;
    for (const QString& refused : {u"保存.mbx"_s, u"保存.hdx"_s, u"保存.ctx"_s}) {
        SCOPED_TRACE(refused.toStdString());
        platform::FileFaultHook previous = platform::SetFileFaultHook([&](platform::FileOp op, const QString& path) {
            return op == platform::FileOp::Write && path.endsWith(refused);
        });
        EXPECT_FALSE(Copy(1));
        platform::SetFileFaultHook(previous);
        EXPECT_EQ(ReadAll(target), statusBefore);
        EXPECT_EQ(ReadAll(targetDir + u".hdx"_s), indexBefore);
        EXPECT_EQ(ReadAll(targetDir + u".mbx"_s), mailboxBefore);
    }
    ASSERT_TRUE(Copy(1));
    const QString targetIndex = manager.ReadFolderIndex(target);
    // Record 0 also carries the folder's new-mail flag, raised by the unread new copy.
    EXPECT_EQ(manager.ReadFolderStatus(target), u"10100\r\n01050\r\n"_s);
    EXPECT_EQ(manager.ReadMessageText(target, 0, targetIndex), texts[0]);
    EXPECT_EQ(manager.ReadMessageText(target, 1, targetIndex), texts[1]);
}

// Eight threads copy into a folder while eight others store into it: every message is there once,
// with its own record.
TEST_F(MessageCopy, CopiesRacingWithStoresLoseNothing)
{
    const ScopedSetting workers(WorkerThreadSwitch, 1);
    CMailManeger& shared = TheMailManager();
    constexpr int kThreads = 8;
    constexpr int kPerThread = 30;
    std::atomic<int> failures{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < kPerThread; ++i) {
                const QString text = MakeJapaneseBodyMessage(u"c%1.%2"_s.arg(t).arg(i));
                if (!shared.CopyMessagesToFolder(dir.folder(), status, index, i % 3, target, text))
                    ++failures;
            }
        });
        threads.emplace_back([&, t] {
            for (int i = 0; i < kPerThread; ++i) {
                const QByteArray message = MakeJapaneseBodyMessage(u"s%1.%2"_s.arg(t).arg(i)).toLatin1();
                if (!shared.StoreReceivedMessage(nullptr, message, target, 2, nullptr, nullptr, true, false))
                    ++failures;
            }
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(failures, 0);

    const QString targetStatus = shared.ReadFolderStatus(target);
    const QString targetIndex = shared.ReadFolderIndex(target);
    constexpr int kTotal = 2 * kThreads * kPerThread;
    ASSERT_EQ(targetStatus.size(), kTotal * 7);
    CMlistManager holder(targetStatus, false);
    ASSERT_EQ(FillListRecords(holder.Records(), targetIndex, targetStatus), kTotal);
    std::set<QString> ids;
    for (int n = 0; n < kTotal; ++n) {
        const MessageListRecord& record = holder.Records()[n];
        ids.insert(record.messageId);
        EXPECT_TRUE(shared.ReadMessageText(target, n, targetIndex).contains(record.messageId)) << n;
        // A copy "<cT.I@...>" carries the status record of source message I % 3 (character 2 is
        // the folder's new-mail flag in record 0, not the message's).
        if (record.messageId.startsWith(u"<c"_s)) {
            const int i = record.messageId.section(u'.', 1, 1).section(u'@', 0, 0).toInt();
            QString copied = targetStatus.mid(n * 7, 7);
            copied[2] = u'0';
            EXPECT_EQ(copied, status.mid(i % 3 * 7, 7)) << n;
        }
    }
    EXPECT_EQ(ids.size(), std::size_t(kTotal));
}

}  // namespace
