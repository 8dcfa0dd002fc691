// A user deletes a received message with the Delete key: it lands once in the trash, and after
// the step an independent reader of the folder files
// (tools/message_ids.py) finds every received Message-Id exactly once among the valid messages.
#include "journey.h"

#include "transport/account_table.h"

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

}  // namespace
