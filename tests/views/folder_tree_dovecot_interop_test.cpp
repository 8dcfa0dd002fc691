// The mail window's two panes against a real Dovecot on loopback: a receive on the interface
// thread, as the inline receive runs it, stores into the inbox the list shows; the new rows come
// in one by one and the tree's inbox picture turns to its unread form, with no reload of either.
#include "foundation/mailer_settings.h"
#include "mail/mail_manager.h"
#include "support/dovecot_environment.h"
#include "support/modal_recorder.h"
#include "support/pop3_test_account.h"
#include "support/scoped_setting.h"
#include "transport/pop3_client.h"
#include "views/list/reg_list.h"
#include "views/tree/folder_tree.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

const QString kPassword = u"Tree-interop-Secret-4"_s;

using peers::dovecot;
using peers::dovecotError;

TEST(MailPanesWithDovecot, AnInlineReceiveAddsRowsToTheShownInboxAndMarksItsTreeItemUnread)
{
    if (!peers::DovecotServer::CanRun(nullptr))
        GTEST_SKIP() << dovecotError.toStdString();
    ASSERT_NE(dovecot, nullptr) << dovecotError.toStdString();
    ModalRecorder modals;
    QTemporaryDir data;
    ASSERT_TRUE(data.isValid());
    peers::Pop3AccountSettings account;
    account.user = u"panes1"_s;
    account.password = kPassword;
    account.port = dovecot->Pop3Port();
    ASSERT_TRUE(dovecot->AddUser(account.user, account.password));
    QList<QByteArray> mail;
    for (int i = 1; i <= 5; ++i)
        mail << peers::MakeTestMessage(i, 2048);
    ASSERT_TRUE(dovecot->WriteMailbox(account.user, mail));
    ASSERT_TRUE(peers::PreparePop3Account(data.path(), account));
    TheAccountManager().SetDefaultAccountPaths(0);
    std::unique_ptr<CComInfo> job = peers::MakePop3Job(account);
    ASSERT_NE(job, nullptr);
    const ScopedSetting<int> mode(bSeamlessAccount, 1), below(ConsiderSubFolderUnread, 1);

    CRegList list;
    ASSERT_EQ(list.OnCreate(), 0);
    CFolderTree tree;
    ASSERT_EQ(tree.OnCreate(), 0);
    tree.OnInitialUpdate();
    ASSERT_NE(tree.InboxItem(), nullptr);
    ASSERT_EQ(tree.SelectedItem(), tree.InboxItem());
    ASSERT_EQ(list.GetFolderPath(), job->inboxFolder);
    ASSERT_EQ(list.GetRowCount(), 0);
    ASSERT_EQ(tree.GetIconClassOfImage(tree.InboxItem()->image), 0);

    QSignalSpy resets(list.model(), &QAbstractItemModel::modelReset);
    QSignalSpy treeResets(tree.model(), &QAbstractItemModel::modelReset);
    CPop3Maneger client;
    ASSERT_GE(client.ReceiveAllMail(job.get(), account.host, account.port, account.user, account.password), 0);

    EXPECT_EQ(list.GetRowCount(), 5);
    EXPECT_EQ(list.UnreadCount(), 5);
    EXPECT_EQ(resets.count(), 0) << "the list was reloaded instead of appended to";
    EXPECT_EQ(treeResets.count(), 0);
    EXPECT_EQ(tree.GetIconClassOfImage(tree.InboxItem()->image), 1);
    EXPECT_EQ(tree.SelectedItem(), tree.InboxItem());
    tree.OnDestroy();
    list.OnDestroy();
}

}  // namespace
