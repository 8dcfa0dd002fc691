// Folders received from a real Dovecot over POP3 are damaged (index lost or cut, status file
// short, message file cut inside its last message and inside a character) and repaired: every
// received message comes back once, in order, as it was stored, and the independent folder check
// passes.
#include "transport/pop3_client.h"

#include "mail/folder_paths.h"
#include "mail/mail_manager.h"
#include "socket_test_server.h"
#include "support/dovecot_server.h"
#include "support/folder_check.h"
#include "support/modal_recorder.h"
#include "support/pop3_test_account.h"
#include "support/test_files.h"

#include <QFile>
#include <QJsonArray>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// The loops follow this number, but the map of expected counts at the end of the test is written
// out by hand and has to change with it.
constexpr int kMessages = 12;

struct Damage {
    const char* name;
    std::function<void(const QString& folder)> apply;
};

// This returns void because ASSERT_TRUE leaves its function with a plain return.
void Truncate(const QString& path, qint64 length)
{
    ASSERT_TRUE(QFile::resize(path, length));
}

TEST(FolderRepairDovecot, ReceivedFoldersComeBackWhole)
{
    QString why;
    if (!peers::DovecotServer::CanRun(&why))
        GTEST_SKIP() << why.toStdString();
    peers::DovecotServer dovecot;
    ASSERT_TRUE(dovecot.Start(&why)) << why.toStdString();
    peers::Pop3AccountSettings account;
    account.user = u"repair"_s;
    account.password = u"Zq7-repair-Secret"_s;
    account.port = dovecot.Pop3Port();
    ASSERT_TRUE(dovecot.AddUser(account.user, account.password));
    QList<QByteArray> sent;
    // The size asked for grows with the number, from 2,700 for the first message to 10,400 for the
    // twelfth, so a text found at the wrong place is easy to tell.
    for (int n = 1; n <= kMessages; ++n)
        sent.append(peers::MakeTestMessage(n, 2000 + 700 * n));
    ASSERT_TRUE(dovecot.WriteMailbox(account.user, sent));

    sockettest::SocketSettingsScope socketSettings{0, 100};
    ModalRecorder modals;
    QTemporaryDir data;
    ASSERT_TRUE(peers::PreparePop3Account(data.path(), account));
    std::unique_ptr<CComInfo> job = peers::MakePop3Job(account);
    ASSERT_NE(job, nullptr);
    CPop3Maneger client;
    client.ReceiveAllMail(job.get(), account.host, account.port, account.user, account.password);
    const QString inbox = job->inboxFolder;
    // value() gives 0 for a missing key, so a reception that stopped before the last message fails
    // here, before any damage is done.
    ASSERT_EQ(peers::CountStoredTestMessages(inbox).value(kMessages), 1);

    CMailManeger manager;
    const QString index = manager.ReadFolderIndex(inbox);
    // The texts read from the undamaged folder are the yardstick, not the bytes sent: repair has
    // to bring back what was stored.
    QStringList stored;
    for (int n = 0; n < kMessages; ++n)
        stored.append(manager.ReadMessageText(inbox, n, index));
    const QString indexPath = GetIndexPath(inbox);
    const QString mailboxPath = GetMailboxPath(inbox);
    const QByteArray files[] = {ReadAll(inbox), ReadAll(indexPath), ReadAll(mailboxPath)};
    // The last message cut inside a character: its last 40 characters and one byte gone.
    const qint64 cutAt = files[2].size() - 81;

    const Damage damages[] = {
        {"index deleted", [&](const QString&) { QFile::remove(indexPath); }},
        {"index cut inside a record", [&](const QString&) { Truncate(indexPath, files[1].size() / 3 + 1); }},
        {"status file short", [&](const QString&) { Truncate(inbox, 7 * 2 * 5 + 3); }},
        {"message file cut inside its last message", [&](const QString&) { Truncate(mailboxPath, cutAt); }},
    };
    // All three files are written back before each damage, so the damages do not add up and their
    // order does not matter.
    for (const Damage& damage : damages) {
        SCOPED_TRACE(damage.name);
        WriteAll(inbox, files[0]);
        WriteAll(indexPath, files[1]);
        WriteAll(mailboxPath, files[2]);
        damage.apply(inbox);
        manager.RepairFolder(inbox);

        QString errors;
        const QJsonArray records = peers::CheckFolderFiles(inbox, &errors)[u"records"].toArray();
        ASSERT_TRUE(errors.isEmpty()) << errors.toStdString();
        ASSERT_EQ(records.size(), kMessages);
        // The last message is compared on its own below, because one of the damages takes its end
        // away.
        for (int n = 0; n < kMessages - 1; ++n)
            EXPECT_EQ(records[n].toObject()[u"text"].toString(), stored[n]) << n;
        const QString last = records[kMessages - 1].toObject()[u"text"].toString();
        // An unchanged size means that the message file was not cut and the last text has to be
        // whole.
        if (QFile(mailboxPath).size() == files[2].size()) {
            EXPECT_EQ(last, stored.last());
        } else {
            // One byte of the 41st character from the end is left, which makes no character, so 41
            // are chopped and not 40. What follows the surviving text is left open.
            EXPECT_TRUE(last.startsWith(stored.last().chopped(41))) << last.right(120).toStdString();
            // Repair may add to the message file but must not alter a byte before the cut.
            EXPECT_TRUE(ReadAll(mailboxPath).startsWith(files[2].left(cutAt)));
        }
        // A message stored twice would count 2 and a lost one would have no key, so comparing the
        // whole map catches both.
        EXPECT_EQ(
            peers::CountStoredTestMessages(inbox),
            (QMap<int, int>{
                {1, 1}, {2, 1}, {3, 1}, {4, 1}, {5, 1}, {6, 1}, {7, 1}, {8, 1}, {9, 1}, {10, 1}, {11, 1}, {12, 1}}));
    }
}

}  // namespace
