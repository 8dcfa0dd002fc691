#include "transport/pop3_session.h"

#include "foundation/mailer_settings.h"
#include "foundation/temporary_data_folder.h"
#include "platform/file.h"
#include "support/scoped_setting.h"
#include "transport/com_info.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

QByteArray Contents(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

class Pop3BackupsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        job.accountIndex = 2;
        job.options.keepReceivedSource = 1;
        MakeReceiveBackupFile = 1;
        MaxBackupFileCount = 1;
        BackupFileIndex = 0;
        platform::SetFileFaultHook([this](platform::FileOp op, const QString&) {
            flushes += op == platform::FileOp::Flush;
            return false;
        });
    }
    void TearDown() override { platform::SetFileFaultHook({}); }

    TemporaryDataFolder data;
    CComInfo job;
    int flushes = 0;
    const ScopedSetting<int> backupFile_{MakeReceiveBackupFile}, backupCount_{MaxBackupFileCount},
        backupIndex_{BackupFileIndex};
};

// The copies are rewritten for every message received, so none of them may wait for the disk;
// the message itself is made durable by the folder's flush before QUIT.
TEST_F(Pop3BackupsTest, CopiesRotateUnstuffedAndNothingIsSynced)
{
    const QByteArray first = "Subject: 1\r\n\r\n..dot\r\nbody\r\n.\r\n";
    const QByteArray second = "Subject: 2\r\n\r\nsecond\r\n.\r\n";
    const QByteArray third = "Subject: 3\r\n\r\nx\r\n.\r\n";
    const QString mailbox = data.base() + u"Log/Receive/a3_%1.mbx"_s.arg(QDate::currentDate().toString(u"yyMMdd"_s));

    EXPECT_EQ(WriteReceiveBackups(&job, first),
              u"X-Korvi-Log: %1 0 %2\r\n"_s.arg(mailbox.section(u'/', -1)).arg(first.size()));
    const QString support = data.base() + u"Support/"_s;
    EXPECT_EQ(Contents(support + u"Backup01.eml"_s), "Subject: 1\r\n\r\n.dot\r\nbody")
        << "the copy holds the message without the transfer's stuffing and end line";
    EXPECT_EQ(WriteReceiveBackups(&job, second),
              u"X-Korvi-Log: %1 %2 %3\r\n"_s.arg(mailbox.section(u'/', -1)).arg(first.size()).arg(second.size()));
    WriteReceiveBackups(&job, third);

    EXPECT_EQ(Contents(support + u"Backup01.eml"_s), "Subject: 3\r\n\r\nx")
        << "the third wraps round, cut to its length";
    EXPECT_EQ(Contents(support + u"Backup02.eml"_s), "Subject: 2\r\n\r\nsecond");
    EXPECT_EQ(QDir(support).entryList(QDir::Files), QStringList({"Backup01.eml", "Backup02.eml"}));
    EXPECT_EQ(Contents(mailbox), first + second + third) << "the daily mailbox keeps the messages as sent";
    EXPECT_EQ(flushes, 0);
}

// A session keeps its backup files open and their names known from one message to the next; what
// lands in them is what separate opens would write, also past the copies it keeps open and when
// a folder of the backups is removed in between.
TEST_F(Pop3BackupsTest, KeptFilesWriteWhatSeparateOpensWrite)
{
    MaxBackupFileCount = kKeptRotatingBackups + 2;
    const QString mailbox = data.base() + u"Log/Receive/a3_%1.mbx"_s.arg(QDate::currentDate().toString(u"yyMMdd"_s));
    const QString support = data.base() + u"Support/"_s;
    const auto message = [](int n) { return "Subject: " + QByteArray::number(n) + "\r\n\r\n..x\r\n.\r\n"; };
    const auto copy = [](int n) { return "Subject: " + QByteArray::number(n) + "\r\n\r\n.x"; };
    ReceiveBackupFiles kept;
    QByteArray all;
    for (int n = 1; n <= MaxBackupFileCount + 2; ++n) {
        EXPECT_EQ(WriteReceiveBackups(&job, message(n), &kept),
                  u"X-Korvi-Log: %1 %2 %3\r\n"_s.arg(mailbox.section(u'/', -1)).arg(all.size()).arg(message(n).size()));
        all += message(n);
    }
    EXPECT_EQ(Contents(mailbox), all);
    const int last = MaxBackupFileCount + 1;
    EXPECT_EQ(Contents(support + u"Backup01.eml"_s), copy(last + 1)) << "wrapped round through the kept file";
    EXPECT_EQ(Contents(support + u"Backup02.eml"_s), copy(2));
    EXPECT_EQ(Contents(support + u"Backup%1.eml"_s.arg(last)), copy(last)) << "one beyond the kept files";
    EXPECT_EQ(QDir(support).entryList(QDir::Files).size(), last);

    ASSERT_TRUE(QDir(data.base() + u"Log/Receive/"_s).removeRecursively());
    ASSERT_TRUE(QDir(support).removeRecursively());
    EXPECT_EQ(WriteReceiveBackups(&job, message(100), &kept),
              u"X-Korvi-Log: %1 0 %2\r\n"_s.arg(mailbox.section(u'/', -1)).arg(message(100).size()));
    EXPECT_EQ(Contents(mailbox), message(100));
    EXPECT_EQ(Contents(support + u"Backup02.eml"_s), copy(100));
    EXPECT_EQ(flushes, 0);
}

// A kept copy is written over without being cut first: a shorter copy must still leave nothing
// of the longer one behind it, and one of the same length or longer none either. A caller that
// has the message without stuffing hands it over, and that is what the copy holds.
TEST_F(Pop3BackupsTest, KeptCopyHoldsExactlyTheLastMessage)
{
    job.options.keepReceivedSource = 0;
    MaxBackupFileCount = 0;  // every message goes to Backup01
    const QString copyPath = data.base() + u"Support/Backup01.eml"_s;
    ReceiveBackupFiles kept;
    const struct {
        QByteArray stuffed;
        QByteArray plain;  // empty: not handed over
        QByteArray copy;
    } cases[] = {
        {"Subject: long\r\n\r\nline one\r\nline two\r\n.\r\n", {}, "Subject: long\r\n\r\nline one\r\nline two"},
        {"Subject: s\r\n\r\nx\r\n.\r\n", {}, "Subject: s\r\n\r\nx"},
        {"Subject: t\r\n\r\ny\r\n.\r\n", {}, "Subject: t\r\n\r\ny"},
        {"Subject: u\r\n\r\n..z\r\n", "Subject: u\r\n\r\n.z\r\n", "Subject: u\r\n\r\n.z\r\n"},
        {"Subject: v\r\n\r\nw\r\n", "Subject: v\r\n\r\nw\r\n", "Subject: v\r\n\r\nw\r\n"},
    };
    for (const auto& c : cases) {
        WriteReceiveBackups(&job, c.stuffed, &kept, c.plain.isEmpty() ? nullptr : &c.plain);
        EXPECT_EQ(Contents(copyPath), c.copy);
    }
    ASSERT_TRUE(QFile::resize(copyPath, 100)) << "changed behind the kept open";
    WriteReceiveBackups(&job, cases[1].stuffed, &kept);
    EXPECT_EQ(Contents(copyPath), cases[1].copy);
    EXPECT_EQ(flushes, 0);
}

TEST_F(Pop3BackupsTest, SwitchesLeaveEachCopyOut)
{
    MakeReceiveBackupFile = 0;
    job.options.keepReceivedSource = 0;
    EXPECT_EQ(WriteReceiveBackups(&job, "Subject: 1\r\n\r\nx\r\n.\r\n"), QString());
    EXPECT_FALSE(QFile::exists(data.base() + u"Support/Backup01.eml"_s));
    EXPECT_TRUE(QDir(data.base() + u"Log/Receive/"_s).isEmpty());
}

}  // namespace
