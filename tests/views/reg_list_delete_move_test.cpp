// Deleting, copying, moving and purging messages of the message list, checked on the folder files
// themselves: an independent Python reader (tools/message_ids.py) reads the Message-Ids back and
// computes what a purge must leave, byte for byte.

#include "reg_list_reload_fixture.h"
#include "reg_list_test_access.h"

#include "foundation/message_box.h"
#include "foundation/paths.h"
#include "mail/account_flags.h"
#include "platform/file.h"
#include "transport/account_table.h"
#include "transport/imap_folder_state.h"
#include "views/list/message_list_model.h"

#include <QItemSelectionModel>
#include <QProcess>

namespace {

// Cleaned before use: the test data folder named on the way need not exist.
const QString kMessageIdsTool = QDir::cleanPath(QStringLiteral(KORVI_TEST_DATA "/../../../tools/message_ids.py"));

QString MoveStoredText(const QString& id, const QString& extraHeader = {})
{
    return u"From: 送信者 <sender@example.jp>\r\nSubject: 件名 "_s + id + u"\r\nMessage-Id: <"_s + id
           + u"@example.jp>\r\n"_s + extraHeader + u"\r\n本文 "_s + id + u"\r\n..dot\r\n.\r\n"_s;
}

struct StoredMessage {
    QString id;
    bool valid = true;
    bool read = false;
    bool attachment = false;
    QString extraHeader;
};

QByteArray FileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The three files of a folder, for comparing before and after.
struct FolderBytes {
    QByteArray status, index, mailbox;
    bool operator==(const FolderBytes&) const = default;
};

FolderBytes ReadFolderBytes(const QString& folder)
{
    return {FileBytes(folder), FileBytes(GetIndexPath(folder)), FileBytes(GetMailboxPath(folder))};
}

class DeleteMoveTest : public ListFixture {
protected:
    void SetUp() override
    {
        ListFixture::SetUp();
        const QString account = DataFolders.accountFolder + u"Account1/"_s;
        AccountFolderSet set;
        set.account = account;
        set.inbox = account + u"受信.ctx"_s;
        set.sent = account + u"送信.ctx"_s;
        set.waiting = account + u"送信/待ち.ctx"_s;
        set.drafts = account + u"送信/草稿.ctx"_s;
        set.trash = account + u"ごみ箱.ctx"_s;
        CurrentFolderSet = set;
        // Every folder the tests use exists, as the account's folders do: the directory that
        // holds its index and text files.
        for (const QString& folder : {set.inbox, set.sent, set.waiting, set.drafts, set.trash, Account(u"保存.ctx"_s)})
            QDir().mkpath(GetPathWithoutExtension(folder));
        DataFolders.attachmentFolder = dir_.path() + u"/Attachment/"_s;
        DataFolders.workFolder = dir_.path() + u"/Work/"_s;
        QDir().mkpath(DataFolders.workFolder);
    }

    // The folder's three files for the messages; offsets and lengths counted here in bytes.
    // extraLength lengthens the last index record past the end of the ".mbx".
    static void WriteMessages(const QString& folder, const std::vector<StoredMessage>& messages,
                              quint32 extraLength = 0)
    {
        QString mailbox, index, status;
        for (size_t i = 0; i < messages.size(); ++i) {
            const StoredMessage& m = messages[i];
            const QString text = MoveStoredText(m.id, m.extraHeader);
            quint32 length = quint32(text.size() * 2);
            if (i + 1 == messages.size())
                length += extraLength;
            index += QString::number(mailbox.size() * 2) + u"\r\n"_s + QString::number(length)
                     + u"\r\nsender@example.jp\r\nto@example.jp\r\n件名 "_s + m.id + u"\r\n1700000000\r\n"_s
                     + (m.attachment ? u"10"_s : u"00"_s) + u"\r\n<"_s + m.id + u"@example.jp>"_s + u'\x01' + u'\x01'
                     + u"\r\n"_s;
            status += (m.valid ? u"1"_s : u"0"_s) + (m.read ? u"1"_s : u"0"_s) + u"000\r\n"_s;
            mailbox += text;
        }
        ASSERT_TRUE(WriteBytes(folder, Utf16(status)));
        ASSERT_TRUE(WriteBytes(GetIndexPath(folder), Utf16(index)));
        ASSERT_TRUE(WriteBytes(GetMailboxPath(folder), Utf16(mailbox)));
    }
    static std::vector<StoredMessage> Plain(std::initializer_list<const char*> ids)
    {
        std::vector<StoredMessage> messages;
        for (const char* id : ids)
            messages.push_back({QString::fromUtf8(id), true, false, false, QString()});
        return messages;
    }

    // Shown as the reload shows it: newest first.
    void Show(const QString& folder)
    {
        list->Reload(folder, true);
        list->selectionModel()->clearSelection();
    }
    void SelectRows(std::initializer_list<int> rows)
    {
        list->selectionModel()->clearSelection();
        for (const int row : rows)
            list->selectionModel()->select(list->ListModel()->index(row, CRegList::kSubjectColumn),
                                           QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }

    static QString RunTool(const QStringList& arguments)
    {
        QProcess python;
        python.start(u"python3"_s, QStringList{kMessageIdsTool} + arguments);
        EXPECT_TRUE(python.waitForFinished(60000));
        EXPECT_EQ(python.exitCode(), 0) << python.readAllStandardError().toStdString();
        return QString::fromUtf8(python.readAllStandardOutput());
    }
    // The valid messages' ids as the Python reader finds them in the texts the index points at.
    static QStringList Ids(const QString& folder)
    {
        return RunTool({u"ids"_s, folder}).split(u'\n', Qt::SkipEmptyParts);
    }
    static QStringList IdList(std::initializer_list<const char*> ids)
    {
        QStringList list;
        for (const char* id : ids)
            list.append(u"<"_s + QString::fromUtf8(id) + u"@example.jp>"_s);
        return list;
    }
    QString Account(const QString& name) const { return DataFolders.accountFolder + u"Account1/"_s + name; }

    const ScopedSetting<AccountFolderSet> folderSet_{CurrentFolderSet};
    const ScopedSetting<int> trashAttachments_{DeleteAttachmentWithTrashMail, 1};
    const ScopedSetting<int> groupThreads_{EnGroupOperationForFth, 1};
    const ScopedSetting<int> olderOrder_{OlderOrderForCopy, 1};
    const ScopedSetting<int> checkCtx_{CheckCtxValidity, 0};
    const ScopedSetting<int> boundary_{CompactionBoundaryValue, 0};
    const ScopedSetting<int> deleteFiles_{DeleteMSFilesAtCompaction, 1};
};

// ---- Purging ----

TEST_F(DeleteMoveTest, APurgeLeavesExactlyWhatTheIndependentReaderExpectsInMemoryAndByParts)
{
    for (const int boundary : {0, 11}) {
        SCOPED_TRACE(boundary);
        CompactionBoundaryValue = boundary;
        const QString folder = Account(u"受信.ctx"_s);
        std::vector<StoredMessage> messages = Plain({"a", "b", "c", "d", "e", "f"});
        messages[0].valid = false;
        messages[2].valid = false;
        messages[3].read = true;
        messages[5].valid = false;
        WriteMessages(folder, messages);
        const QString expected = dir_.path() + u"/expected"_s;
        RunTool({u"purge"_s, folder, expected});

        EXPECT_EQ(list->PurgeDeletedMessages(folder, false), 1);
        EXPECT_EQ(FileBytes(GetMailboxPath(folder)), FileBytes(expected + u".mbx"_s));
        EXPECT_EQ(FileBytes(GetIndexPath(folder)), FileBytes(expected + u".hdx"_s));
        EXPECT_EQ(FileBytes(folder), FileBytes(expected + u".ctx"_s));
        EXPECT_EQ(Ids(folder), IdList({"b", "d", "e"}));
        // Nothing of the rewrite is left beside the folder.
        const QStringList left = QDir(Account(QString())).entryList({u"*_new"_s, u"*_bak"_s, u"*_tmp"_s});
        EXPECT_TRUE(left.isEmpty()) << left.join(u' ').toStdString();
    }
}

TEST_F(DeleteMoveTest, APurgeOfAnAllValidFolderTouchesNothing)
{
    const QString folder = Account(u"受信.ctx"_s);
    WriteMessages(folder, Plain({"a", "b"}));
    const FolderBytes before = ReadFolderBytes(folder);
    const QDateTime written = QFileInfo(GetMailboxPath(folder)).lastModified();
    EXPECT_EQ(list->PurgeDeletedMessages(folder, false), 1);
    EXPECT_EQ(ReadFolderBytes(folder), before);
    EXPECT_EQ(QFileInfo(GetMailboxPath(folder)).lastModified(), written);
}

TEST_F(DeleteMoveTest, AnIndexPastTheMailboxStopsThePurgeWithTheMismatchMessageAndChangesNothing)
{
    for (const int boundary : {0, 11}) {
        SCOPED_TRACE(boundary);
        CompactionBoundaryValue = boundary;
        const QString folder = Account(u"受信.ctx"_s);
        std::vector<StoredMessage> messages = Plain({"a", "b", "c"});
        messages[0].valid = false;
        WriteMessages(folder, messages, 40);
        const FolderBytes before = ReadFolderBytes(folder);
        const int boxes = modal.count();
        EXPECT_EQ(list->PurgeDeletedMessages(folder, false), 0);
        ASSERT_EQ(modal.count(), boxes + 1);
        EXPECT_TRUE(modal.texts().last().contains(u"アンマッチ"_s)) << modal.texts().last().toStdString();
        EXPECT_EQ(ReadFolderBytes(folder), before);
    }
}

TEST_F(DeleteMoveTest, AFailedRenameLeavesTheOldFilesWhole)
{
    const QString folder = Account(u"受信.ctx"_s);
    std::vector<StoredMessage> messages = Plain({"a", "b", "c"});
    messages[1].valid = false;
    WriteMessages(folder, messages);
    const FolderBytes before = ReadFolderBytes(folder);
    // The status file's backup name is taken by a folder that cannot be removed: the ".mbx" and
    // ".hdx" are already under their backup names when its rename fails.
    ASSERT_TRUE(QDir().mkpath(folder + u"_bak/keep"_s));
    EXPECT_EQ(list->PurgeDeletedMessages(folder, false), 0);
    EXPECT_EQ(ReadFolderBytes(folder), before);
    EXPECT_FALSE(QFile::exists(GetMailboxPath(folder) + u"_bak"_s));
    EXPECT_FALSE(QFile::exists(GetIndexPath(folder) + u"_bak"_s));
    EXPECT_FALSE(QFile::exists(GetMailboxPath(folder) + u"_new"_s));
    EXPECT_EQ(Ids(folder), IdList({"a", "c"}));
}

// ---- Copying and moving ----

TEST_F(DeleteMoveTest, ACopyAppendsTheSelectedMessagesOnceWithOffsetsThatReadTheirTexts)
{
    const QString source = Account(u"受信.ctx"_s);
    const QString target = Account(u"保存.ctx"_s);
    WriteMessages(source, Plain({"a", "b", "c", "d"}));
    WriteMessages(target, Plain({"t"}));
    Show(source);
    SelectRows({0, 2, 3});  // d, b and a: the list shows the newest first
    ASSERT_TRUE(list->CopySelectedToFolder(target));
    // Copied oldest first: the order of the source's files.
    EXPECT_EQ(Ids(target), IdList({"t", "a", "b", "d"}));
    EXPECT_EQ(Ids(source), IdList({"a", "b", "c", "d"}));
    // Copying to the folder shown does nothing.
    const FolderBytes before = ReadFolderBytes(source);
    EXPECT_TRUE(list->CopySelectedToFolder(source));
    EXPECT_EQ(ReadFolderBytes(source), before);
}

TEST_F(DeleteMoveTest, ACopyIntoATargetWhoseStatusFileRefusesWritesLeavesTheTargetAndDeletesNothing)
{
    const QString source = Account(u"受信.ctx"_s);
    const QString target = Account(u"満杯.ctx"_s);
    WriteMessages(source, Plain({"a", "b"}));
    ASSERT_TRUE(WriteBytes(GetIndexPath(target), {}));
    ASSERT_TRUE(WriteBytes(GetMailboxPath(target), {}));
    // Every write to the status file fails: the texts and index lines appended before must go.
    ASSERT_TRUE(QFile::link(u"/dev/full"_s, target));
    Show(source);
    SelectRows({0, 1});
    const FolderBytes sourceBefore = ReadFolderBytes(source);
    EXPECT_FALSE(list->MoveSelectedToFolder(target));
    EXPECT_EQ(QFileInfo(GetMailboxPath(target)).size(), 0);
    EXPECT_EQ(QFileInfo(GetIndexPath(target)).size(), 0);
    EXPECT_EQ(ReadFolderBytes(source), sourceBefore);
    EXPECT_EQ(list->GetRowCount(), 2);
}

TEST_F(DeleteMoveTest, AMoveTakesTheMessagesOutOnceAndLeavingTheDraftsPurgesThem)
{
    const QString drafts = CurrentFolderSet.drafts;
    const QString target = Account(u"保存.ctx"_s);
    WriteMessages(drafts, Plain({"a", "b", "c"}));
    Show(drafts);
    SelectRows({1});  // b
    ASSERT_TRUE(list->MoveSelectedToFolder(target));
    EXPECT_EQ(Ids(target), IdList({"b"}));
    EXPECT_EQ(Ids(drafts), IdList({"a", "c"}));
    // Purged at once: no deleted record is left in the drafts' files.
    EXPECT_EQ(FileBytes(drafts).size(), 2 * 7 * 2);
    EXPECT_EQ(list->GetRowCount(), 2);
}

// ---- Deleting ----

TEST_F(DeleteMoveTest, DeletedRowsLandOnceInTheTrashAndTheCountsFollow)
{
    const QString inbox = CurrentFolderSet.inbox;
    std::vector<StoredMessage> messages = Plain({"a", "b", "c", "d"});
    messages[3].read = true;
    WriteMessages(inbox, messages);
    Show(inbox);
    ASSERT_EQ(list->UnreadCount(), 3);
    SelectRows({0, 1});  // newest first: d and c
    list->DeleteSelectedMessages(true, true, false);
    EXPECT_EQ(list->GetRowCount(), 2);
    EXPECT_EQ(list->UnreadCount(), 2);
    EXPECT_EQ(Ids(inbox), IdList({"a", "b"}));
    EXPECT_EQ(Ids(CurrentFolderSet.trash), IdList({"c", "d"}));
    // The status file records them deleted.
    EXPECT_EQ(FileBytes(inbox), Utf16(u"10100\r\n10000\r\n00000\r\n01000\r\n"_s));
}

TEST_F(DeleteMoveTest, DeletingInTheTrashAsksAboutAttachmentsAndEachAnswerIsKept)
{
    const QString trash = CurrentFolderSet.trash;
    const QString file = DataFolders.attachmentFolder + u"20240101_1/資料.txt"_s;
    struct Case {
        const char* name;
        int answer;
        bool deleted;
        bool fileKept;
    };
    const Case cases[] = {
        {"yes deletes the files", IDYES, true, false},
        {"no keeps the files", IDNO, true, true},
        {"cancel deletes nothing", IDCANCEL, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(WriteBytes(file, "attached"));
        std::vector<StoredMessage> messages = Plain({"a", "b"});
        messages[1].attachment = true;
        messages[1].extraHeader = u"X-Korvi-Attachment-File: 20240101_1/資料.txt,\r\n"_s;
        WriteMessages(trash, messages);
        Show(trash);
        SelectRows({0});
        QStringList paths;
        EXPECT_EQ(list->GetAttachmentPathsOfRow(0, &paths), 1);
        EXPECT_EQ(paths, QStringList{file});
        const int boxes = modal.count();
        modal.queueAnswer(c.answer);
        list->DeleteSelectedMessages(true, true, false);
        ASSERT_EQ(modal.count(), boxes + 1);
        EXPECT_TRUE(modal.texts().last().startsWith(u"添付ファイルも含めて削除しますが"_s));
        EXPECT_EQ(Ids(trash), c.deleted ? IdList({"a"}) : IdList({"a", "b"}));
        EXPECT_EQ(QFile::exists(file), c.fileKept);
    }
}

TEST_F(DeleteMoveTest, AnAttachmentPathOutsideTheAttachmentFolderIsNeverDeleted)
{
    const QString trash = CurrentFolderSet.trash;
    const QString outside = dir_.path() + u"/outside.txt"_s;
    ASSERT_TRUE(WriteBytes(outside, "keep"));
    std::vector<StoredMessage> messages = Plain({"a"});
    messages[0].attachment = true;
    messages[0].extraHeader = u"X-Korvi-Attachment-File: ../outside.txt,\r\n"_s;
    WriteMessages(trash, messages);
    Show(trash);
    SelectRows({0});
    QStringList paths;
    EXPECT_EQ(list->GetAttachmentPathsOfRow(0, &paths), 0);
    modal.queueAnswer(IDYES);
    list->DeleteSelectedMessages(true, true, true);
    EXPECT_TRUE(QFile::exists(outside));
}

TEST_F(DeleteMoveTest, FolderMessagesAreDeletedByFlagsAndTheShownListFollows)
{
    const QString inbox = CurrentFolderSet.inbox;
    WriteMessages(inbox, Plain({"a", "b", "c"}));
    Show(inbox);
    const QByteArray flags("\1\0\1", 3);
    EXPECT_EQ(list->DeleteFolderMessages(inbox, &flags, false, false), 1);
    EXPECT_EQ(Ids(inbox), IdList({"b"}));
    EXPECT_EQ(list->GetRowCount(), 1);
    EXPECT_EQ(list->DeleteFolderMessages(inbox, nullptr, false, false), 1);
    EXPECT_TRUE(Ids(inbox).isEmpty());
    // Nothing to delete: nothing written.
    const FolderBytes before = ReadFolderBytes(inbox);
    EXPECT_EQ(list->DeleteFolderMessages(inbox, nullptr, false, false), 1);
    EXPECT_EQ(ReadFolderBytes(inbox), before);
}

}  // namespace

// ---- Copies that fail and folders that mirror a server mailbox ----

TEST_F(DeleteMoveTest, ACopyWhoseSourceCannotBeReadLeavesBothFoldersWhole)
{
    const QString source = Account(u"受信.ctx"_s);
    const QString target = Account(u"保存.ctx"_s);
    WriteMessages(source, Plain({"a", "b", "c"}));
    WriteMessages(target, Plain({"t"}));
    Show(source);
    SelectRows({0, 1, 2});
    const FolderBytes sourceBefore = ReadFolderBytes(source);
    const FolderBytes targetBefore = ReadFolderBytes(target);
    const QString sourceMailbox = GetMailboxPath(source);
    platform::SetFileFaultHook([&](platform::FileOp op, const QString& path) {
        return op == platform::FileOp::Read && path == sourceMailbox;
    });
    const bool moved = list->MoveSelectedToFolder(target);
    platform::SetFileFaultHook({});
    EXPECT_FALSE(moved);
    EXPECT_EQ(ReadFolderBytes(target), targetBefore);
    EXPECT_EQ(ReadFolderBytes(source), sourceBefore);
    EXPECT_EQ(list->GetRowCount(), 3);
}

class DeleteMoveImapTest : public DeleteMoveTest {
protected:
    void SetUp() override
    {
        DeleteMoveTest::SetUp();
        TheAccountManager().SetAccountFlag(0, true, kFlagImap4);
        for (const QString& folder : {CurrentFolderSet.inbox, Account(u"保存.ctx"_s)})
            WriteImapFolderRemoteFlag(folder, true);
    }
    void TearDown() override
    {
        TheAccountManager().SetAccountFlag(0, false, kFlagImap4);
        DeleteMoveTest::TearDown();
    }
    ScopedSetting<int> online_{EnImap4Online, 0};
};

// Offline, a delete in a folder that mirrors a server mailbox asks first: the server keeps the
// messages.
TEST_F(DeleteMoveImapTest, OfflineADeleteInAServerFolderAsksAndNoDeletesNothing)
{
    const QString inbox = CurrentFolderSet.inbox;
    ASSERT_EQ(TheAccountManager().GetAccountIndexOfFolder(inbox), 0);
    ASSERT_TRUE(IsRemoteFolderOfImapAccount(inbox));
    for (const int answer : {IDNO, IDYES}) {
        SCOPED_TRACE(answer);
        WriteMessages(inbox, Plain({"a", "b"}));
        Show(inbox);
        SelectRows({0});
        const int boxes = modal.count();
        modal.queueAnswer(answer);
        list->DeleteSelectedMessages(false, false, false);
        ASSERT_EQ(modal.count(), boxes + 1);
        EXPECT_TRUE(modal.texts().last().startsWith(u"IMAP4オンラインモードでない場合"_s));
        EXPECT_EQ(Ids(inbox), answer == IDYES ? IdList({"a"}) : IdList({"a", "b"}));
    }
}

// A copy between two mailboxes of the server is the server's: offline it is refused, and
// nothing is stored in the target's own files either way.
TEST_F(DeleteMoveImapTest, ACopyBetweenServerFoldersIsLeftToTheServer)
{
    const QString inbox = CurrentFolderSet.inbox;
    const QString target = Account(u"保存.ctx"_s);
    WriteMessages(inbox, Plain({"a", "b"}));
    WriteMessages(target, Plain({"t"}));
    const FolderBytes targetBefore = ReadFolderBytes(target);
    Show(inbox);
    SelectRows({0});
    EXPECT_FALSE(list->CopySelectedToFolder(target));
    EXPECT_FALSE(list->MoveSelectedToFolder(target));
    EXPECT_EQ(ReadFolderBytes(target), targetBefore);
    EXPECT_EQ(Ids(inbox), IdList({"a", "b"}));
    // A local target takes a local copy, offline or not.
    ASSERT_TRUE(list->CopySelectedToFolder(CurrentFolderSet.sent));
    EXPECT_EQ(Ids(CurrentFolderSet.sent), IdList({"b"}));
}
