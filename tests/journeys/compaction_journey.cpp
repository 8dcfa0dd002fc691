// Compaction: a folder over the in-memory purge limit (5,000 messages, more than 31,457,280 bytes)
// with 1,000 deleted messages is purged part by part. The purge, run by a child program, is killed
// at random moments; each time the folder read afterwards, as the next start reads it, holds every
// message once and whole: all 5,000 as before, or the 4,000 kept. A purge left to finish shrinks
// the ".mbx" to the kept messages byte for byte, and the program started on it lists them.
#include "journey.h"

#include "support/child_process.h"
#include "support/folder_check.h"
#include "views/list/reg_list.h"

#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonObject>
#include <QRandomGenerator>
#include <QSet>
#include <QThread>

#include <csignal>

namespace {

constexpr int kMessages = 5000;
constexpr int kKills = 8;
// About 6,800 bytes each: the folder passes 31,457,280 bytes.
constexpr int kBodyCharacters = 3300;

QByteArray Utf16Bytes(const QString& text)
{
    return {reinterpret_cast<const char*>(text.utf16()), text.size() * qsizetype(sizeof(char16_t))};
}

// The folder's three files; every fifth message deleted.
struct FolderBytes {
    QByteArray status, index, mailbox;
    QStringList texts;  // each message's stored text
};

FolderBytes MakeFolder()
{
    FolderBytes folder;
    QString status, index;
    QByteArray mailbox;
    const QString body
        = QString(u"月次の報告です。0123456789 "_s).repeated(kBodyCharacters / 20 + 1).left(kBodyCharacters);
    for (int i = 0; i < kMessages; ++i) {
        const QString text
            = u"From: 山田 <yamada@example.jp>\r\nSubject: 報告 %1\r\nMessage-Id: <c%1@example.jp>\r\n\r\n"_s.arg(i)
              + body + u"\r\n.\r\n"_s;
        index += QString::number(mailbox.size()) + u"\r\n"_s + QString::number(text.size() * 2)
                 + u"\r\nyamada@example.jp\r\ndemo@example.test\r\n報告 "_s + QString::number(i)
                 + u"\r\n1700000000\r\n00\r\n<c"_s + QString::number(i) + u"@example.jp>\x01\x01\r\n"_s;
        status += i % 5 == 4 ? u"00000\r\n"_s : u"11000\r\n"_s;
        mailbox += Utf16Bytes(text);
        folder.texts.append(text);
    }
    folder.status = Utf16Bytes(status);
    folder.index = Utf16Bytes(index);
    folder.mailbox = mailbox;
    return folder;
}

bool WriteFile(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

class Compaction : public Journey {
protected:
    bool NeedsServers() const override { return false; }

    void PutFolder()
    {
        for (const QString& path : QDir(QFileInfo(GetMailboxPath(inbox)).absolutePath()).entryList(QDir::Files))
            QFile::remove(QFileInfo(GetMailboxPath(inbox)).absolutePath() + u'/' + path);
        QFile::remove(inbox + u"_new"_s);
        QFile::remove(inbox + u"_bak"_s);
        ASSERT_TRUE(WriteFile(inbox, original.status));
        ASSERT_TRUE(WriteFile(GetIndexPath(inbox), original.index));
        ASSERT_TRUE(WriteFile(GetMailboxPath(inbox), original.mailbox));
    }
    // The purge in its own program: started, and killed after afterMs (never, with -1). Its exit
    // code when it ended by itself, -1 when killed.
    int RunPurge(int afterMs)
    {
        peers::ChildProcess probe;
        QString error;
        EXPECT_TRUE(probe.Start(QStringLiteral(KORVI_COMPACTION_PROBE), {accountFolder, workFolder, inbox}, {}, &error))
            << error.toStdString();
        if (afterMs >= 0) {
            QThread::msleep(afterMs);
            probe.Signal(SIGKILL);
        }
        EXPECT_TRUE(probe.WaitForExit(120000));
        return probe.ExitCode();
    }
    // Each message of the folder's files as the independent checker reads them: none twice, every
    // one whole and one of the originals; all of them, or exactly the kept ones.
    void ExpectEachMessageOnce(const QString& when)
    {
        QString errors;
        const QJsonArray reports = peers::CheckFoldersFiles({inbox}, &errors);
        ASSERT_TRUE(errors.isEmpty()) << when.toStdString() << ": " << errors.toStdString();
        const QJsonArray records = reports[0].toObject().value(u"records"_s).toArray();
        ASSERT_TRUE(records.size() == kMessages || records.size() == kMessages - kMessages / 5)
            << when.toStdString() << ": " << records.size();
        QSet<QString> seen;
        for (const auto& value : records) {
            const QString text = value.toObject().value(u"text"_s).toString();
            const int number = text.section(u"Subject: 報告 "_s, 1).section(u"\r\n"_s, 0, 0).toInt();
            ASSERT_EQ(text, original.texts.value(number)) << when.toStdString();
            ASSERT_FALSE(seen.contains(text)) << when.toStdString() << ": message " << number << " twice";
            seen.insert(text);
            if (records.size() < kMessages) {
                ASSERT_NE(number % 5, 4) << when.toStdString() << ": deleted message " << number << " kept";
            }
        }
    }

    FolderBytes original;
    QString inbox, accountFolder, workFolder;
};

TEST_F(Compaction, APurgeKilledAnywhereLeavesEachMessageOnceAndAFinishedOneShrinksTheMailbox)
{
    ASSERT_NO_FATAL_FAILURE(WriteDemoAccountWithInbox([this](const QString& path) {
        inbox = path;
        accountFolder = DataFolders.accountFolder;
        workFolder = DataFolders.workFolder;
    }));
    original = MakeFolder();
    ASSERT_GT(original.mailbox.size(), 31457280);
    ASSERT_NO_FATAL_FAILURE(PutFolder());

    // How long a whole purge takes here: the kills fall within it.
    QElapsedTimer clock;
    clock.start();
    ASSERT_EQ(RunPurge(-1), 0);
    const int wholeMs = std::max(int(clock.elapsed()), 20);
    QRandomGenerator random(74);
    for (int kill = 0; kill < kKills; ++kill) {
        ASSERT_NO_FATAL_FAILURE(PutFolder());
        const int afterMs = int(random.bounded(wholeMs));
        RunPurge(afterMs);
        // What the next start does before it lists the folder.
        CRegList::ResolveFolderLeftovers(inbox);
        ASSERT_NO_FATAL_FAILURE(ExpectEachMessageOnce(u"killed after %1 of %2 ms"_s.arg(afterMs).arg(wholeMs)));
    }

    // Left to finish: the kept messages, byte for byte, one after the other.
    ASSERT_NO_FATAL_FAILURE(PutFolder());
    ASSERT_EQ(RunPurge(-1), 0);
    QByteArray kept;
    for (int i = 0; i < kMessages; ++i) {
        if (i % 5 != 4)
            kept += Utf16Bytes(original.texts[i]);
    }
    QFile mailbox(GetMailboxPath(inbox));
    ASSERT_TRUE(mailbox.open(QIODevice::ReadOnly));
    EXPECT_LT(mailbox.size(), original.mailbox.size());
    EXPECT_TRUE(mailbox.readAll() == kept);
    mailbox.close();
    ASSERT_NO_FATAL_FAILURE(ExpectEachMessageOnce(u"after the purge"_s));

    StartProgram();
    OpenFolder(u"受信"_s);
    CRegList* list = user.MailWindow() ? user.MailWindow()->List() : nullptr;
    ASSERT_NE(list, nullptr);
    EXPECT_TRUE(user.WaitFor([list] { return list->GetRowCount() == kMessages - kMessages / 5; },
                             u"the inbox to list the 4,000 kept messages"_s, 30000))
        << list->GetRowCount();
    user.Screenshot(u"compaction_kept"_s);
}

}  // namespace
