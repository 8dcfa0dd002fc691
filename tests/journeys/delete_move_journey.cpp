// A user deletes a received message with the Delete key and moves another one with the move menu:
// each lands once where it went, and after every step an independent reader of the folder files
// (tools/message_ids.py) finds every received Message-Id exactly once among the valid messages.
#include "journey.h"

#include "app/menu_bar.h"
#include "foundation/data_folder.h"
#include "foundation/mailer_settings.h"
#include "mail/move_manager.h"
#include "support/scoped_setting.h"
#include "transport/account_table.h"

#include <QDir>
#include <QDirIterator>
#include <QProcess>

namespace {

const QString kMessageIdsReader = QStringLiteral(KORVI_TEST_DATA "/../../../tools/message_ids.py");

using DeleteMove = Journey;

// The valid messages' ids of the folder, as the reader finds them in the texts the index names.
QStringList FolderIds(const QString& folder)
{
    QProcess python;
    python.start(u"python3"_s, {kMessageIdsReader, u"ids"_s, folder});
    if (!python.waitForFinished(60000) || python.exitCode() != 0)
        return {u"(reader failed: "_s + QString::fromUtf8(python.readAllStandardError()) + u')'};
    return QString::fromUtf8(python.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
}

// Every valid message's id in every folder of the account: each received one must be there once.
QStringList AllIds()
{
    QStringList ids;
    QDirIterator it(CurrentFolderSet.account, {u"*.ctx"_s}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        ids += FolderIds(it.next());
    ids.sort();
    return ids;
}

TEST_F(DeleteMove, ADeletedAndAMovedMessageLandOnceWhereTheyWent)
{
    StartMailServers();
    WriteMailAccount();
    StartProgram();
    Receive();
    OpenFolder(u"受信"_s);
    ExpectListed({u"Welcome aboard"_s, u"資料を送ります"_s});
    const QStringList received = AllIds();
    ASSERT_EQ(received.size(), 5) << received.join(u'\n').toStdString();
    ASSERT_EQ(QStringList(received).removeDuplicates(), 0);

    SelectRow(u"Welcome aboard"_s);
    ASSERT_TRUE(user.PressKey(Qt::Key_Delete));
    ASSERT_TRUE(user.WaitFor([this] { return !user.ListSubjects().contains(u"Welcome aboard"_s); },
                             u"the deleted row to leave the inbox"_s));
    EXPECT_FALSE(FolderIds(CurrentFolderSet.inbox).contains(u"<demo.2@example.org>"_s));
    EXPECT_EQ(FolderIds(CurrentFolderSet.trash), QStringList{u"<demo.2@example.org>"_s});
    EXPECT_EQ(AllIds(), received);
    OpenFolder(u"ごみ箱"_s);
    ExpectListed({u"Welcome aboard"_s});
    EXPECT_EQ(user.ListRows().size(), 1) << user.ListRows().join(u'\n').toStdString();
    user.Screenshot(u"deleted_to_trash"_s);

    // The move menu names the sent folder; a plain choice moves with DefaultMoveOnMoveMenu on.
    const ScopedSetting<int> moveByDefault(DefaultMoveOnMoveMenu, 1);
    const ScopedSetting<MoveMenuGroups> groups(TheMoveManager().groups);
    MoveMenuGroup& group = TheMoveManager().groups[0];
    group.count = 1;
    group.names[0] = u"送信済み"_s;
    group.folders[0] = QDir(DataFolders.dataFolder).relativeFilePath(CurrentFolderSet.sent);
    OpenFolder(u"受信"_s);
    const QStringList inboxBefore = FolderIds(CurrentFolderSet.inbox);
    SelectRow(u"資料を送ります"_s);
    user.ChooseInNextMenu(u"送信済み"_s);
    ASSERT_TRUE(user.RunCommand(MenuBar::ID_MOVE_MENU));
    ASSERT_TRUE(user.MenuChosen(u"the sent folder in the move menu"_s));
    ASSERT_TRUE(user.WaitFor([this] { return !user.ListSubjects().contains(u"資料を送ります"_s); },
                             u"the moved row to leave the inbox"_s));
    const QStringList sent = FolderIds(CurrentFolderSet.sent);
    EXPECT_EQ(sent.size(), 1) << sent.join(u'\n').toStdString();
    EXPECT_EQ(FolderIds(CurrentFolderSet.inbox).size(), inboxBefore.size() - 1);
    EXPECT_EQ(AllIds(), received);
    OpenFolder(u"送信"_s);
    ExpectListed({u"資料を送ります"_s});
    user.Screenshot(u"moved_by_menu"_s);
}

}  // namespace
