// The message list's delete, move and purge against a receive from a real Dovecot on loopback
// that stores into the very inbox the list shows, on a worker thread as a job runs it. Whatever
// the order in which the two take the store, every message the server handed out stands exactly
// once across the account's folders afterwards, read back by an independent reader
// (tools/message_ids.py) straight from the files.
#include "foundation/account_paths.h"
#include "foundation/paths.h"
#include "foundation/mailer_settings.h"
#include "foundation/scope_guards.h"
#include "mail/mail_manager.h"
#include "support/dovecot_environment.h"
#include "support/modal_recorder.h"
#include "support/pop3_test_account.h"
#include "support/scoped_setting.h"
#include "transport/pop3_client.h"
#include "views/list/message_list_model.h"
#include "views/list/reg_list.h"

#include <QCoreApplication>
#include <QItemSelectionModel>
#include <QProcess>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using namespace Qt::StringLiterals;

namespace {

const QString kListPassword = u"List-interop-Secret-7"_s;
// Cleaned before use: the test data folder named on the way need not exist.
const QString kIdsTool = QDir::cleanPath(QStringLiteral(KORVI_TEST_DATA "/../../../tools/message_ids.py"));

constexpr int kRounds = 4;
constexpr int kMessagesPerRound = 25;

using peers::dovecot;
using peers::dovecotError;

// The Message-Ids of a folder's valid messages, as the independent reader finds them.
QStringList FolderMessageIds(const QString& folder)
{
    QProcess tool;
    tool.start(u"python3"_s, {kIdsTool, u"ids"_s, folder});
    if (!tool.waitForFinished(60000) || tool.exitCode() != 0)
        return {u"<reader failed: "_s + QString::fromUtf8(tool.readAllStandardError()) + u'>'};
    return QString::fromUtf8(tool.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
}

void SelectRows(CRegList& list, int first, int count)
{
    list.selectionModel()->clearSelection();
    for (int row = first; row < first + count && row < list.GetRowCount(); ++row)
        list.selectionModel()->select(list.ListModel()->index(row, CRegList::kSubjectColumn),
                                      QItemSelectionModel::Select | QItemSelectionModel::Rows);
}

TEST(MessageListWithDovecot, DeleteMovePurgeDuringAPop3ReceiveLoseAndDoubleNothing)
{
    if (!peers::DovecotServer::CanRun(nullptr))
        GTEST_SKIP() << dovecotError.toStdString();
    ASSERT_NE(dovecot, nullptr) << dovecotError.toStdString();
    ModalRecorder modals;
    QTemporaryDir data;
    ASSERT_TRUE(data.isValid());
    peers::Pop3AccountSettings account;
    account.user = u"listops1"_s;
    account.password = kListPassword;
    account.port = dovecot->Pop3Port();
    // Taken off the server as received: each round's receive sees only that round's mail.
    account.keepOnServer = false;
    ASSERT_TRUE(dovecot->AddUser(account.user, account.password));
    ASSERT_TRUE(peers::PreparePop3Account(data.path(), account));
    TheAccountManager().SetDefaultAccountPaths(0);
    std::unique_ptr<CComInfo> job = peers::MakePop3Job(account);
    ASSERT_NE(job, nullptr);
    const QString kept = GetPathWithoutExtension(job->inboxFolder) + u"-保存.ctx"_s;
    ASSERT_TRUE(QDir().mkpath(GetPathWithoutExtension(kept)));
    ASSERT_FALSE(CurrentFolderSet.trash.isEmpty());
    const int previousSwitch = WorkerThreadSwitch.exchange(1);
    const auto restoreSwitch = qScopeGuard([previousSwitch] { WorkerThreadSwitch = previousSwitch; });

    CRegList list;
    ASSERT_EQ(list.OnCreate(), 0);
    list.Reload(job->inboxFolder, true);

    int operations = 0;
    for (int round = 0; round < kRounds; ++round) {
        QList<QByteArray> mail;
        for (int i = 1; i <= kMessagesPerRound; ++i)
            mail << peers::MakeTestMessage(round * kMessagesPerRound + i, 3000);
        ASSERT_TRUE(dovecot->WriteMailbox(account.user, mail));

        std::atomic<bool> done = false;
        int received = -1;
        std::thread receive([&] {
            CPop3Maneger client;
            received = client.ReceiveAllMail(job.get(), account.host, account.port, account.user, account.password);
            done = true;
        });
        // While the worker stores, the list deletes to the trash, moves and purges whatever rows
        // have come in so far, in turn; nothing is deleted for good, so every message must stand
        // somewhere.
        while (!done) {
            QCoreApplication::processEvents();
            // A store on a worker thread reaches the list through the frame's notice, which this
            // test has no frame for: the list reads the folder again, as on reopening it.
            list.Reload(job->inboxFolder, true);
            if (list.GetRowCount() < 2)
                continue;
            SelectRows(list, 0, 2);
            switch (operations++ % 3) {
            case 0:
                list.DeleteSelectedMessages(true, false, false);
                break;
            case 1:
                list.MoveSelectedToFolder(kept);
                break;
            default:
                // What the deletes left behind as deleted records leaves the files.
                list.PurgeDeletedMessages(job->inboxFolder, false);
                break;
            }
            QCoreApplication::processEvents();
        }
        receive.join();
        QCoreApplication::processEvents();
        list.Reload(job->inboxFolder, true);
        ASSERT_GE(received, 0) << "round " << round;
        // A receive whose QUIT did not go through (a busy machine) leaves its mail on the server,
        // to be deleted by the next receive; that one runs now, before the next round writes the
        // mailbox anew and the server could hand out the same message ids again.
        if (dovecot->MailboxMessageCount(account.user) != 0) {
            CPop3Maneger client;
            EXPECT_EQ(client.ReceiveAllMail(job.get(), account.host, account.port, account.user, account.password), 0)
                << "round " << round;
        }
        ASSERT_EQ(dovecot->MailboxMessageCount(account.user), 0) << "round " << round;
    }
    // What stayed in the inbox: a part to the trash, the rest kept, then the purge.
    SelectRows(list, 0, list.GetRowCount() / 2);
    list.DeleteSelectedMessages(true, false, false);
    ASSERT_EQ(list.PurgeDeletedMessages(job->inboxFolder, false), 1);
    QCoreApplication::processEvents();

    QMap<QString, int> seen;
    for (const QString& folder : {job->inboxFolder, CurrentFolderSet.trash, kept})
        for (const QString& id : FolderMessageIds(folder))
            ++seen[id];
    QStringList lost, doubled;
    for (int n = 1; n <= kRounds * kMessagesPerRound; ++n) {
        const QString id = u"<interop.%1@example.net>"_s.arg(n);
        const int count = seen.take(id);
        if (count == 0)
            lost << id;
        else if (count > 1)
            doubled << id;
    }
    EXPECT_TRUE(lost.isEmpty()) << lost.join(u' ').toStdString();
    EXPECT_TRUE(doubled.isEmpty()) << doubled.join(u' ').toStdString();
    EXPECT_TRUE(seen.isEmpty()) << QStringList(seen.keys()).join(u' ').toStdString();
    EXPECT_GT(operations, 0) << "no operation ran while a receive stored";
    list.OnDestroy();
}

}  // namespace
