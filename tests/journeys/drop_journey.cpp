// Drag and drop on the folder tree, as a user does it: rows of the list dropped on a folder move
// there (with Ctrl they are copied); an ".eml" file and a Unix mailbox dropped from another
// program open "インポート" on the type their names suggest, and each of their messages lands once
// (Python's mailbox counts the mailbox, tools/message_ids.py reads the folders); a folder dragged
// onto another moves there, and dragged with Ctrl is copied, both reading equal.
#include "journey.h"

#include "support/list_corpus.h"
#include "views/list/message_drag_data.h"
#include "views/list/reg_list.h"

#include <QAbstractButton>
#include <QDirIterator>
#include <QMimeData>
#include <QProcess>
#include <QUrl>

#include <map>

namespace drop_journey {

const QString kMessageIdsReader = QDir::cleanPath(QStringLiteral(KORVI_TEST_DATA "/../../../tools/message_ids.py"));

QStringList FolderIds(const QString& folder)
{
    QProcess python;
    python.start(u"python3"_s, {kMessageIdsReader, u"ids"_s, folder});
    if (!python.waitForFinished(60000) || python.exitCode() != 0)
        return {u"(reader failed: "_s + QString::fromUtf8(python.readAllStandardError()) + u')'};
    QStringList ids = QString::fromUtf8(python.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
    ids.sort();
    return ids;
}

// How many messages Python's mailbox module finds in the Unix mailbox.
int PythonMboxCount(const QString& path)
{
    QProcess python;
    python.start(u"python3"_s, {u"-c"_s, u"import mailbox,sys; print(len(mailbox.mbox(sys.argv[1])))"_s, path});
    if (!python.waitForFinished(60000) || python.exitCode() != 0)
        return -1;
    return QString::fromUtf8(python.readAllStandardOutput()).trimmed().toInt();
}

std::map<QString, QByteArray> FilesBelow(const QString& directory)
{
    std::map<QString, QByteArray> files;
    QDirIterator it(directory, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile file(path);
        if (file.open(QIODevice::ReadOnly))
            files[path.mid(directory.size())] = file.readAll();
    }
    return files;
}

QByteArray Message(const char* id, const char* subject)
{
    return "From: =?UTF-8?B?" + QByteArray("佐藤 花子").toBase64() + "?= <hanako@example.jp>\nTo: taro@example.jp\n"
           "Subject: " + QByteArray(subject) + "\nDate: Mon, 01 Jul 2024 10:00:00 +0900\nMessage-ID: <" + id
           + ">\nMIME-Version: 1.0\nContent-Type: text/plain; charset=UTF-8\n\n本文です。\n";
}

class Drop : public Journey {
protected:
    bool NeedsServers() const override { return false; }

    void SetUp() override
    {
        Journey::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        ASSERT_NO_FATAL_FAILURE(WriteDemoAccountWithInbox([&](const QString& inbox) {
            account = TheAccountManager().GetAccountFolderPath(0);
            for (const auto& [id, subject] :
                 {std::pair{"drop-a@example.jp", "見積書の件"}, std::pair{"drop-b@example.jp", "Quarterly report"},
                  std::pair{"drop-c@example.jp", "会議室の予約"}}) {
                int ruleHit = -1;
                ASSERT_TRUE(TheMailManager().StoreReceivedMessage(nullptr,
                                                                  list_corpus::Pop3Transfer(Message(id, subject)),
                                                                  inbox, 2, nullptr, &ruleHit, true, false));
            }
            for (const QString& name : {u"保管"_s, u"案件"_s, u"案件/見積"_s, u"控え"_s}) {
                ASSERT_TRUE(QDir().mkpath(account + name));
                QFile file(account + name + u".ctx"_s);
                ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            }
            int ruleHit = -1;
            ASSERT_TRUE(TheMailManager().StoreReceivedMessage(
                nullptr, list_corpus::Pop3Transfer(Message("drop-d@example.jp", "見積の控え")),
                account + u"案件/見積.ctx"_s, 2, nullptr, &ruleHit, true, false));
        }));
        ASSERT_TRUE(outside.isValid());
    }

    // The drag the list gives its selected rows.
    static std::unique_ptr<QMimeData> SelectedRows()
    {
        auto mime = std::make_unique<QMimeData>();
        const CRegList* list = TheRegList();
        MessageDragData data{list->GetFolderPath(), {}};
        for (int row = list->GetNextSelectedRow(-1); row >= 0; row = list->GetNextSelectedRow(row))
            data.ownIds << list->Items()[list->RowToItem(row)].messageId;
        WriteMessageDragData(data, *mime);
        return mime;
    }
    static std::unique_ptr<QMimeData> Files(const QStringList& paths)
    {
        auto mime = std::make_unique<QMimeData>();
        QList<QUrl> urls;
        for (const QString& path : paths)
            urls << QUrl::fromLocalFile(path);
        mime->setUrls(urls);
        return mime;
    }
    QString Folder(const QString& name) const { return account + name + u".ctx"_s; }
    // Answers "インポート" with OK, noting the file type it proposed.
    void AnswerImport(int* proposed)
    {
        user.AnswerNextModal(u"OK"_s, [proposed](QWidget* dialog) {
            for (int id : {1502, 1503, 1504, 1505}) {
                auto* button = dialog->findChild<QAbstractButton*>(QString::number(id));
                if (button && button->isChecked())
                    *proposed = id;
            }
        });
    }

    QString account;
    QTemporaryDir outside;
};

TEST_F(Drop, RowsFilesAndFoldersDroppedOnTheTree)
{
    StartProgram();
    OpenFolder(u"受信"_s);
    ExpectListed({u"見積書の件"_s, u"Quarterly report"_s, u"会議室の予約"_s});

    // A row dropped on 保管 moves there.
    SelectRow(u"見積書の件"_s);
    ASSERT_TRUE(user.DropOnFolder(u"保管"_s, *SelectedRows(), Qt::MoveAction));
    ASSERT_TRUE(user.WaitFor([this] { return !user.ListSubjects().contains(u"見積書の件"_s); },
                             u"the moved row to leave the inbox"_s, 10000));
    EXPECT_EQ(FolderIds(Folder(u"保管"_s)), QStringList{u"<drop-a@example.jp>"_s});

    // With Ctrl it is copied: in both folders.
    SelectRow(u"Quarterly report"_s);
    ASSERT_TRUE(user.DropOnFolder(u"保管"_s, *SelectedRows(), Qt::CopyAction, Qt::ControlModifier));
    EXPECT_EQ(FolderIds(Folder(u"保管"_s)), (QStringList{u"<drop-a@example.jp>"_s, u"<drop-b@example.jp>"_s}));
    EXPECT_EQ(FolderIds(Folder(u"受信"_s)), (QStringList{u"<drop-b@example.jp>"_s, u"<drop-c@example.jp>"_s}));
    EXPECT_TRUE(user.ListSubjects().contains(u"Quarterly report"_s));

    // Two ".eml" files from another program: "インポート" proposes eml files; each is stored once.
    const QString eml = outside.path() + u"/お見積り $1; 2024.eml"_s;
    const QString secondEml = outside.path() + u"/Re 納期.eml"_s;
    for (const auto& [path, id] : {std::pair{eml, "drop-e@example.jp"}, std::pair{secondEml, "drop-f@example.jp"}}) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(Message(id, "添付の見積"));
    }
    int proposed = 0;
    AnswerImport(&proposed);
    ASSERT_TRUE(user.DropOnFolder(u"保管"_s, *Files({eml, secondEml}), Qt::CopyAction));
    ASSERT_TRUE(user.ModalAnswered(u"インポート"_s));
    EXPECT_EQ(proposed, 1502);
    ASSERT_TRUE(user.WaitFor([this] { return FolderIds(Folder(u"保管"_s)).size() >= 4; }, u"the eml imported"_s, 10000))
        << FolderIds(Folder(u"保管"_s)).join(u'\n').toStdString();
    QStringList stored = FolderIds(Folder(u"保管"_s));
    stored.sort();
    EXPECT_EQ(stored, (QStringList{u"<drop-a@example.jp>"_s, u"<drop-b@example.jp>"_s, u"<drop-e@example.jp>"_s,
                                   u"<drop-f@example.jp>"_s}));

    // A Unix mailbox: "インポート" proposes UNIX MBOX; each of its messages lands once.
    const QString mbox = outside.path() + u"/archive.mbox"_s;
    {
        QFile file(mbox);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        for (const char* id : {"mbox-1@example.jp", "mbox-2@example.jp", "mbox-3@example.jp"}) {
            file.write("From hanako@example.jp Mon Jul  1 10:00:00 2024\n");
            file.write(Message(id, "From the archive"));
            file.write("\n");
        }
    }
    const int count = PythonMboxCount(mbox);
    ASSERT_EQ(count, 3);
    AnswerImport(&proposed);
    ASSERT_TRUE(user.DropOnFolder(u"控え"_s, *Files({mbox}), Qt::CopyAction));
    ASSERT_TRUE(user.ModalAnswered(u"インポート"_s));
    EXPECT_EQ(proposed, 1505);
    ASSERT_TRUE(
        user.WaitFor([&] { return FolderIds(Folder(u"控え"_s)).size() == count; }, u"the mailbox imported"_s, 10000))
        << FolderIds(Folder(u"控え"_s)).join(u'\n').toStdString();
    EXPECT_EQ(FolderIds(Folder(u"控え"_s)),
              (QStringList{u"<mbox-1@example.jp>"_s, u"<mbox-2@example.jp>"_s, u"<mbox-3@example.jp>"_s}));
    user.Screenshot(u"drop_imported"_s);

    // The folder 案件 dragged onto 保管 moves there with the folder below it.
    const auto before = FilesBelow(account + u"案件"_s);
    ASSERT_TRUE(user.DragFolder(u"案件"_s, u"保管"_s));
    ASSERT_TRUE(user.WaitFor([&] { return QFileInfo::exists(Folder(u"保管/案件"_s)); }, u"the folder moved"_s, 10000));
    EXPECT_FALSE(QFileInfo::exists(Folder(u"案件"_s)));
    EXPECT_EQ(FilesBelow(account + u"保管/案件"_s), before);
    EXPECT_EQ(FolderIds(Folder(u"保管/案件/見積"_s)), QStringList{u"<drop-d@example.jp>"_s});

    // Dragged with Ctrl onto 控え it is copied: both read equal.
    ASSERT_TRUE(user.DragFolder(u"保管/案件"_s, u"控え"_s, Qt::ControlModifier));
    ASSERT_TRUE(user.WaitFor([&] { return QFileInfo::exists(Folder(u"控え/案件"_s)); }, u"the folder copied"_s, 10000));
    EXPECT_EQ(FilesBelow(account + u"控え/案件"_s), FilesBelow(account + u"保管/案件"_s));
    EXPECT_EQ(FolderIds(Folder(u"控え/案件/見積"_s)), FolderIds(Folder(u"保管/案件/見積"_s)));
    EXPECT_TRUE(user.FolderLabels().join(u'\n').contains(u"案件"_s));
}

}  // namespace drop_journey
