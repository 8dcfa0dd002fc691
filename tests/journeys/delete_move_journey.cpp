// A user deletes a received message with the Delete key and moves messages with the move menu:
// each lands once where it went, and after every step an independent reader of the folder files
// (tools/message_ids.py) finds every received Message-Id exactly once among the valid messages.
#include "journey.h"

#include "app/menu_bar.h"
#include "foundation/mailer_settings.h"
#include "mail/menu_services.h"
#include "mail/move_manager.h"
#include "support/scoped_setting.h"
#include "transport/account_table.h"
#include "views/list/reg_list.h"

#include <QDir>
#include <QDirIterator>
#include <QProcess>

namespace {

// Cleaned before use: the test data folder named on the way need not exist.
const QString kMessageIdsReader = QDir::cleanPath(QStringLiteral(KORVI_TEST_DATA "/../../../tools/message_ids.py"));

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

TEST_F(DeleteMove, ADeletedMessageLandsOnceInTheTrash)
{
    StartMailServers();
    WriteMailAccount();
    StartProgram();
    Receive();
    OpenFolder(u"受信"_s);
    ExpectListed({u"Welcome aboard"_s, u"資料を送ります"_s});
    const QStringList received = AllIds();
    ASSERT_EQ(received.size(), 5) << received.join(u'\n').toStdString();
    ASSERT_EQ(QStringList(received).removeDuplicates(), 0) << received.join(u'\n').toStdString();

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
}

// Chooses the move menu's item itemText for the list's selection.
bool ChooseInMoveMenu(UserDriver& user, const QString& itemText)
{
    user.ChooseInNextMenu(itemText);
    return user.RunCommand(MenuBar::ID_MOVE_MENU) && user.MenuChosen(u"the move menu's "_s + itemText);
}

TEST_F(DeleteMove, TheMoveMenuMovesEachSelectedMessageOnce)
{
    StartMailServers();
    WriteMailAccount();
    StartProgram();
    Receive();
    OpenFolder(u"受信"_s);
    ExpectListed({u"Welcome aboard"_s, u"資料を送ります"_s});
    const QStringList received = AllIds();
    ASSERT_EQ(received.size(), 5) << received.join(u'\n').toStdString();
    const QStringList inbox = FolderIds(CurrentFolderSet.inbox);
    ASSERT_EQ(inbox.size(), 5) << inbox.join(u'\n').toStdString();

    // Entries are stored as the dialog stores them: relative to the accounts folder, as the data
    // file keeps them. The last one names a folder that has since been deleted.
    const ScopedSetting<int> moveByDefault(DefaultMoveOnMoveMenu, 1);
    const ScopedSetting<MoveMenuGroups> groups(TheMoveManager().groups);
    // A group of one entry shows that entry in the pop-up itself.
    MoveMenuGroup& sentGroup = TheMoveManager().groups[0];
    sentGroup.count = 1;
    sentGroup.names[0] = u"送信済み"_s;
    sentGroup.folders[0] = TheMenuServices().StripDataFolderPrefix(CurrentFolderSet.sent);
    MoveMenuGroup& goneGroup = TheMoveManager().groups[1];
    goneGroup.count = 1;
    goneGroup.names[0] = u"古い案件"_s;
    goneGroup.folders[0] = TheMenuServices().StripDataFolderPrefix(CurrentFolderSet.account + u"古い案件.ctx"_s);
    const QString sentBefore = FolderIds(CurrentFolderSet.sent).join(u'\n');
    ASSERT_TRUE(sentBefore.isEmpty()) << sentBefore.toStdString();

    // A vanished folder is named with the account's name and nothing moves.
    SelectRow(u"資料を送ります"_s);
    user.AnswerNextModal(u"OK"_s);
    ASSERT_TRUE(ChooseInMoveMenu(user, u"古い案件"_s));
    ASSERT_TRUE(user.ModalAnswered(u"the missing folder's box"_s));
    EXPECT_EQ(user.AnsweredModalTexts().value(0), u"デモ/古い案件 がありません。"_s);
    EXPECT_EQ(FolderIds(CurrentFolderSet.inbox), inbox);
    EXPECT_EQ(user.ListRows().size(), 5) << user.ListRows().join(u'\n').toStdString();

    // With DefaultMoveOnMoveMenu on, a plain choice moves one selected message.
    SelectRow(u"資料を送ります"_s);
    ASSERT_TRUE(ChooseInMoveMenu(user, u"送信済み"_s));
    ASSERT_TRUE(user.WaitFor([this] { return !user.ListSubjects().contains(u"資料を送ります"_s); },
                             u"the moved row to leave the inbox"_s));
    const QStringList sent = FolderIds(CurrentFolderSet.sent);
    ASSERT_EQ(sent.size(), 1) << sent.join(u'\n').toStdString();
    QStringList left = inbox;
    ASSERT_TRUE(left.removeOne(sent.front())) << sent.front().toStdString();
    EXPECT_EQ(FolderIds(CurrentFolderSet.inbox), left);
    EXPECT_EQ(AllIds(), received);

    // Every row selected: all move, each once.
    ASSERT_TRUE(user.RunCommand(CRegList::ID_SELECT_ALL));
    ASSERT_TRUE(ChooseInMoveMenu(user, u"送信済み"_s));
    ASSERT_TRUE(user.WaitFor([this] { return user.ListRows().isEmpty(); }, u"the inbox's rows to leave"_s));
    EXPECT_TRUE(FolderIds(CurrentFolderSet.inbox).isEmpty());
    QStringList allSent = FolderIds(CurrentFolderSet.sent);
    allSent.sort();
    QStringList expected = inbox;
    expected.sort();
    EXPECT_EQ(allSent, expected);
    EXPECT_EQ(AllIds(), received);
    OpenFolder(u"送信"_s);
    EXPECT_EQ(user.ListRows().size(), 5) << user.ListRows().join(u'\n').toStdString();
    user.Screenshot(u"moved_by_menu"_s);
}

}  // namespace
