// Deleting, copying, moving and purging messages of the message list, checked on the folder files
// themselves: an independent Python reader (tools/message_ids.py) reads the Message-Ids back and
// computes what a purge must leave, byte for byte.

#include "reg_list_reload_fixture.h"
#include "reg_list_test_access.h"

#include "foundation/message_box.h"
#include "foundation/paths.h"
#include "platform/beep.h"
#include "platform/messages.h"
#include "shell/frame_messages.h"
#include "shell/imap_frame_steps.h"
#include "transport/imap_response.h"
#include "transport/pop3_client.h"
#include "transport/worker_threads.h"
#include "mail/account_flags.h"
#include "mail/mail_manager.h"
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
    // An IMAP4 message's server id, kept in the recipient text; the whole stored text, when set.
    QString serverId;
    QString wholeText;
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
            const QString text = m.wholeText.isEmpty() ? MoveStoredText(m.id, m.extraHeader) : m.wholeText;
            quint32 length = quint32(text.size() * 2);
            if (i + 1 == messages.size())
                length += extraLength;
            index += QString::number(mailbox.size() * 2) + u"\r\n"_s + QString::number(length)
                     + u"\r\nsender@example.jp\r\nto@example.jp"_s
                     + (m.serverId.isEmpty() ? QString() : u'\x01' + m.serverId + u"\x01"_s + u"100"_s) + u"\r\n件名 "_s
                     + m.id + u"\r\n1700000000\r\n"_s + (m.attachment ? u"10"_s : u"00"_s) + u"\r\n<"_s + m.id
                     + u"@example.jp>"_s + u'\x01' + u'\x01' + u"\r\n"_s;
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
            messages.push_back({QString::fromUtf8(id), true, false, false, QString(), QString(), QString()});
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

// ---- Server operations of the list in online mode ----

namespace {

int serverOpBeeps = 0;
void CountServerOpBeep()
{
    ++serverOpBeeps;
}

// The IMAP4 requests the list posts to the main frame, with the texts they carry.
class ImapRequestRecorder : public QObject {
public:
    struct Request {
        unsigned message;
        quintptr wParam;
        QStringList texts;
    };
    std::vector<Request> requests;
    bool event(QEvent* event) override
    {
        if (event->type() != platform::FrameMessageEvent::eventType())
            return QObject::event(event);
        auto* message = static_cast<platform::FrameMessageEvent*>(event);
        if (message->message() == WM_IMAP_ONLINE_OPERATION || message->message() == WM_IMAP_FOLDER_TEXT_OPERATION) {
            const std::unique_ptr<QStringList> texts(reinterpret_cast<QStringList*>(message->TakeLParam()));
            requests.push_back({message->message(), message->wParam(), texts ? *texts : QStringList()});
        }
        return true;
    }
};

}  // namespace

class ServerOperationsTest : public DeleteMoveImapTest {
protected:
    void SetUp() override
    {
        DeleteMoveImapTest::SetUp();
        EnImap4Online = 1;
        CurrentAccountIndex = 0;
        previousReceiver_ = platform::SetMainFrameReceiver(&requests);
        previousBeep_ = platform::SetRefusalBeep(CountServerOpBeep);
        serverOpBeeps = 0;
    }
    void TearDown() override
    {
        platform::SetRefusalBeep(previousBeep_);
        platform::SetMainFrameReceiver(previousReceiver_);
        DeleteMoveImapTest::TearDown();
    }
    // Messages "a", "b", ... with the server ids given, shown newest first.
    void ShowServerMessages(const QStringList& serverIds)
    {
        std::vector<StoredMessage> messages;
        for (qsizetype i = 0; i < serverIds.size(); ++i)
            messages.push_back(
                {QString(QChar(char16_t(u'a' + i))), true, false, false, QString(), serverIds[i], QString()});
        WriteMessages(CurrentFolderSet.inbox, messages);
        Show(CurrentFolderSet.inbox);
    }
    std::vector<ImapRequestRecorder::Request> Posted()
    {
        QCoreApplication::sendPostedEvents(&requests);
        return std::exchange(requests.requests, {});
    }

    const ScopedSetting<int> setFlags_{EnSetMflag, 1};
    const ScopedSetting<int> currentAccount_{CurrentAccountIndex};
    // Reading marks a message read after a wait, through the marking below.
    const ScopedSetting<int> readWait_{ReadWaitingSec, 5};
    ImapRequestRecorder requests;
    QObject* previousReceiver_ = nullptr;
    platform::RefusalBeepFunction previousBeep_ = nullptr;
};

// One message read (the reading's own marking) posts WM_USER+102 with the seen flag and the add
// bit; its folder and server id travel as owned texts. The mark commands on the selection are
// the frame's flag operation, one for all, never posts.
TEST_F(ServerOperationsTest, OneMessageReadPostsItsFlagChange)
{
    ShowServerMessages({u"11"_s, u"12"_s, u"13"_s});
    SelectRows({1});
    list->MarkSelectedRead(true);
    const std::vector<ImapRequestRecorder::Request> posted = Posted();
    ASSERT_EQ(posted.size(), 1u);
    EXPECT_EQ(posted[0].message, WM_IMAP_ONLINE_OPERATION);
    EXPECT_EQ(posted[0].wParam, kImapAddFlagsBit | quintptr(ImapFlagSeen));
    EXPECT_EQ(posted[0].texts, (QStringList{CurrentFolderSet.inbox, u"12"_s}));

    list->MarkSelectedUnread();
    SelectRows({0, 1, 2});
    list->MarkSelectedRead(false);
    EXPECT_TRUE(Posted().empty());
    EXPECT_EQ(list->UnreadCount(), 0);
}

// Server ids are UIDs: with newest first and no threads the selection is collected from the
// last selected row upwards, and an id that is not a UID (a hand-edited "1:*" would name every
// message of the mailbox) is never collected.
TEST_F(ServerOperationsTest, ServerIdsAreCollectedOldestFirstAndOnlyWhenTheyAreUids)
{
    const ScopedSetting<int> top(NewItemOnTopFlag, 1);
    ShowServerMessages({u"21"_s, u"1:*"_s, u"23_1700"_s, u"4 5"_s, u"25"_s, u"x_1"_s});
    SelectRows({0, 1, 2, 3, 4, 5});
    ASSERT_EQ(RowSubject(0), u"件名 f"_s);
    EXPECT_EQ(list->CollectServerIds(), (QStringList{u"21"_s, u"23_1700"_s, u"25"_s}));

    // A message whose id was tampered with alone: nothing goes to the server, a beep.
    SelectRows({4});
    ASSERT_EQ(RowSubject(4), u"件名 b"_s);
    list->MarkSelectedRead(false);
    EXPECT_TRUE(Posted().empty());
    EXPECT_EQ(serverOpBeeps, 1);
}

// The flagged mark sets the server's \Flagged, taking it off clears it; other marks reach the
// server as a clear.
TEST_F(ServerOperationsTest, TheFlaggedMarkReachesTheServer)
{
    class Flagged : public FixedFolderProperties {
    public:
        int ImapFlaggedMarkNumber() override { return 4; }
    } flagged;
    list->SetNeighbours(&flagged);
    ShowServerMessages({u"31"_s, u"32"_s});
    SelectRows({0});
    list->SetMarkOfSelected(4);
    list->SetMarkOfSelected(0);
    const std::vector<ImapRequestRecorder::Request> posted = Posted();
    ASSERT_EQ(posted.size(), 2u);
    EXPECT_EQ(posted[0].wParam, kImapAddFlagsBit | quintptr(ImapFlagFlagged));
    EXPECT_EQ(posted[0].texts, (QStringList{CurrentFolderSet.inbox, u"32"_s}));
    EXPECT_EQ(posted[1].wParam, quintptr(ImapFlagFlagged));
    list->SetNeighbours(nullptr);
}

// A header-only message's body is asked for on a click; a message with a body is not.
TEST_F(ServerOperationsTest, AClickOnAHeaderOnlyMessageAsksForItsBody)
{
    std::vector<StoredMessage> messages = Plain({"whole", "head"});
    messages[0].serverId = u"41"_s;
    messages[1].serverId = u"42"_s;
    messages[1].wholeText = u"From: a@example.jp\r\nSubject: head\r\nMessage-Id: <head@example.jp>\r\n\r\n"_s;
    WriteMessages(CurrentFolderSet.inbox, messages);
    Show(CurrentFolderSet.inbox);

    // Selected from the keyboard, the message is shown and its body asked for; a click asks
    // again once the button is up.
    SelectRows({0});
    ASSERT_EQ(RowSubject(0), u"件名 head"_s);
    EXPECT_EQ(Posted().size(), 1u);
    EXPECT_EQ(list->OnListClick(), 0);
    std::vector<ImapRequestRecorder::Request> posted = Posted();
    ASSERT_EQ(posted.size(), 1u);
    EXPECT_EQ(posted[0].message, WM_IMAP_FOLDER_TEXT_OPERATION);
    EXPECT_EQ(posted[0].wParam, quintptr(list->RowToItem(0)));
    EXPECT_EQ(posted[0].texts, (QStringList{CurrentFolderSet.inbox, u"42"_s, u"<head@example.jp>"_s}));

    SelectRows({1});
    list->OnListClick();
    EXPECT_TRUE(Posted().empty());

    // Offline, the body stays on the server until the user receives.
    EnImap4Online = 0;
    SelectRows({0});
    list->OnListClick();
    EXPECT_TRUE(Posted().empty());
}

// While a receive runs, marking in a server folder is refused: the message stays unread.
TEST_F(ServerOperationsTest, MarkingWaitsWhileACommunicationRuns)
{
    ShowServerMessages({u"51"_s});
    SelectRows({0});
    const ScopedSetting<std::atomic<int>> communicating(CommunicatingFlag, 1);
    EXPECT_FALSE(list->CheckServerReady(false));
    list->MarkSelectedRead(false);
    EXPECT_EQ(list->UnreadCount(), 1);
    EXPECT_TRUE(Posted().empty());
    EXPECT_EQ(serverOpBeeps, 2);

    const int boxes = modal.count();
    EXPECT_FALSE(list->CheckServerReady(true));
    ASSERT_EQ(modal.count(), boxes + 1);
    EXPECT_EQ(modal.texts().last(), u"通信中は実行できません。"_s);
}

// A copy from a local folder to a server folder rebuilds the messages for an upload, after the
// question; No leaves both folders as they were.
TEST_F(ServerOperationsTest, ALocalCopyToAServerFolderAsksBeforeItUploads)
{
    const QString local = CurrentFolderSet.sent;
    const QString remote = CurrentFolderSet.inbox;
    WriteMessages(local, Plain({"a", "b"}));
    WriteMessages(remote, Plain({"r"}));
    const FolderBytes remoteBefore = ReadFolderBytes(remote);
    Show(local);
    SelectRows({0});
    const int boxes = modal.count();
    modal.queueAnswer(IDNO);
    EXPECT_FALSE(list->CopySelectedToFolder(remote));
    ASSERT_EQ(modal.count(), boxes + 1);
    EXPECT_TRUE(modal.texts().last().startsWith(u"選択中のメッセージを\"再構成\"してサーバーへ保存しますが"_s));
    EXPECT_EQ(ReadFolderBytes(remote), remoteBefore);
    // A move whose upload did not happen deletes nothing here.
    modal.queueAnswer(IDNO);
    EXPECT_FALSE(list->MoveSelectedToFolder(remote));
    EXPECT_EQ(Ids(local), IdList({"a", "b"}));

    // Offline, nothing is asked: a beep.
    EnImap4Online = 0;
    EXPECT_FALSE(list->CopySelectedToFolder(remote));
    EXPECT_EQ(modal.count(), boxes + 2);
    EXPECT_EQ(serverOpBeeps, 1);
}

// The select-and-receive list: the identity each listed head carries, at its item's index, for
// the entries with an action.
TEST_F(ServerOperationsTest, TheChosenEntriesAreTheIdentitiesOfTheHeadsWithAnAction)
{
    std::vector<StoredMessage> messages = Plain({"a", "b", "c"});
    messages[0].extraHeader = u"X-Korvi-Uidl: uid-a\r\n"_s;
    messages[1].extraHeader = u"X-Korvi-Uidl: uid-b\r\n"_s;
    messages[2].extraHeader = u"X-Korvi-Uidl: uid-\r\n c\r\n"_s;
    WriteMessages(CurrentFolderSet.sent, messages);
    Show(CurrentFolderSet.sent);
    int count = -1;
    EXPECT_TRUE(list->CollectSelectedUidls(&count).isEmpty());
    EXPECT_EQ(count, 0);

    SetPop3SelectionCountQuery([] { return ThePop3Manager().SelectionCount(); });
    ThePop3Manager().SetSelectionCount(3);
    ThePop3Manager().SetSelectionAction(0, 1);
    ThePop3Manager().SetSelectionAction(2, 2);
    const QStringList chosen = list->CollectSelectedUidls(&count);
    ThePop3Manager().ClearSelection();
    SetPop3SelectionCountQuery(nullptr);
    ASSERT_EQ(ThePop3Manager().SelectionCount(), 0);
    EXPECT_EQ(count, 2);
    EXPECT_EQ(chosen, (QStringList{u"uid-a"_s, QString(), u"uid- c"_s}));
}

// ---- Attachment references of a stored message ----

class AttachmentRefsTest : public DeleteMoveTest {
protected:
    QString Attached(const QString& relative) const { return DataFolders.attachmentFolder + relative; }
    // A message "m" in the saved folder whose header lists the files (relative to the
    // attachment folder), shown and selected.
    void ShowReferencing(const QStringList& relative, const QString& extraHeader = {})
    {
        std::vector<StoredMessage> messages = Plain({"before", "m", "after"});
        messages[1].attachment = !relative.isEmpty();
        if (!relative.isEmpty())
            messages[1].extraHeader = u"X-Korvi-Attachment-File: "_s + relative.join(u',') + u",\r\n"_s;
        messages[1].extraHeader += extraHeader;
        WriteMessages(Saved(), messages);
        Show(Saved());
        SelectRows({1});
        ASSERT_EQ(RowSubject(1), u"件名 m"_s);
    }
    QString Saved() const { return Account(u"保存.ctx"_s); }
    // The stored text of "m" as the list reads it.
    QString StoredText()
    {
        QString text;
        list->ReadSelectionText(&text, true);
        return text;
    }
    QStringList References()
    {
        QStringList paths;
        TheMailManager().GetAttachmentFileList(StoredText(), &paths);
        return paths;
    }
    const ScopedSetting<int> rendition_{AddTagRemovedPart, 1};
};

// Removing the second of three references leaves two and one record line naming the file as
// the attachment folder sees it; the neighbours are untouched.
TEST_F(AttachmentRefsTest, RemovingAReferenceKeepsTheOthersAndRecordsTheRemovedOne)
{
    ShowReferencing({u"20240101_f1/a.txt"_s, u"20240101_f1/b.txt"_s, u"20240101_f1/c.txt"_s});
    list->RemoveAttachmentRefs({Attached(u"20240101_f1/b.txt"_s)}, true);
    EXPECT_EQ(References(), (QStringList{Attached(u"20240101_f1/a.txt"_s), Attached(u"20240101_f1/c.txt"_s)}));
    const QString text = StoredText();
    EXPECT_EQ(text.count(u"X-Korvi-DeletedAttachment: "_s), 1);
    EXPECT_TRUE(text.contains(u"\r\nX-Korvi-DeletedAttachment: 20240101_f1/b.txt\r\n\r\n本文 m\r\n"_s))
        << text.toStdString();
    EXPECT_EQ(Ids(Saved()), IdList({"before", "m", "after"}));

    // Without the record, the line is not written.
    list->RemoveAttachmentRefs({Attached(u"20240101_f1/c.txt"_s)}, false);
    EXPECT_EQ(References(), QStringList{Attached(u"20240101_f1/a.txt"_s)});
    EXPECT_EQ(StoredText().count(u"X-Korvi-DeletedAttachment: "_s), 1);
}

// Names that the message does not reference exactly change nothing: file names differ by case
// here, and a name with a line break could never be written as one header line.
TEST_F(AttachmentRefsTest, NamesThatAreNotReferencedExactlyChangeNothing)
{
    ShowReferencing({u"20240101_f1/a.txt"_s, u"20240101_f1/B.txt"_s});
    const FolderBytes before = ReadFolderBytes(Saved());
    for (const QString& name :
         {Attached(u"20240101_f1/b.txt"_s), Attached(u"20240101_f1/A.TXT"_s), Attached(u"20240101_f1/x.txt"_s),
          Attached(u"20240101_f1/a.txt\r\nBcc: x@example.jp"_s), QString()}) {
        list->RemoveAttachmentRefs({name}, true);
        EXPECT_EQ(ReadFolderBytes(Saved()), before) << name.toStdString();
    }
    list->RemoveAttachmentRefs({}, true);
    EXPECT_EQ(ReadFolderBytes(Saved()), before);
}

// Added paths join the list up to 50 in all; a path outside the attachment folder, one that
// climbs out with "..", or one with a line break is never added.
TEST_F(AttachmentRefsTest, AddedReferencesStayInsideTheAttachmentFolderAndBelowFifty)
{
    ShowReferencing({u"20240101_f1/a.txt"_s});
    list->AddAttachmentRefs({Attached(u"20240101_f1/a.txt"_s), Attached(u"20240101_f1/new.txt"_s),
                             dir_.path() + u"/outside.txt"_s, Attached(u"20240101_f1/../../outside.txt"_s),
                             Attached(u"20240101_f1/x\r\ny.txt"_s)});
    EXPECT_EQ(References(), (QStringList{Attached(u"20240101_f1/a.txt"_s), Attached(u"20240101_f1/new.txt"_s)}));
    EXPECT_EQ(Ids(Saved()), IdList({"before", "m", "after"}));

    QStringList fifty;
    for (int i = 0; i < 50; ++i)
        fifty.append(u"20240102_f2/%1.txt"_s.arg(i));
    ShowReferencing(fifty);
    const FolderBytes before = ReadFolderBytes(Saved());
    list->AddAttachmentRefs({Attached(u"20240102_f2/50.txt"_s)});
    EXPECT_EQ(ReadFolderBytes(Saved()), before);
}

// Attaching copies into the message's folder; an existing file there is overwritten only after
// the question, and No keeps it and adds no reference.
TEST_F(AttachmentRefsTest, AttachingAFileOverAnExistingOneAsksFirst)
{
    ASSERT_TRUE(WriteBytes(Attached(u"20240101_f1/a.txt"_s), "old a"));
    ASSERT_TRUE(WriteBytes(Attached(u"20240101_f1/b.txt"_s), "old b"));
    const QString source = dir_.path() + u"/in/"_s;
    ASSERT_TRUE(WriteBytes(source + u"b.txt"_s, "new b"));
    ASSERT_TRUE(WriteBytes(source + u"c.txt"_s, "new c"));
    ShowReferencing({u"20240101_f1/a.txt"_s});
    const int boxes = modal.count();
    modal.queueAnswer(IDNO);
    list->AttachFilesToMessage({source + u"b.txt"_s, source + u"c.txt"_s});
    ASSERT_EQ(modal.count(), boxes + 1);
    EXPECT_EQ(modal.texts().last(),
              Attached(u"20240101_f1/b.txt"_s) + u" がすでに存在しますが、このファイルに上書きしますか？"_s);
    EXPECT_EQ(FileBytes(Attached(u"20240101_f1/b.txt"_s)), "old b");
    EXPECT_EQ(FileBytes(Attached(u"20240101_f1/c.txt"_s)), "new c");
    EXPECT_EQ(References(), (QStringList{Attached(u"20240101_f1/a.txt"_s), Attached(u"20240101_f1/c.txt"_s)}));

    // A message without attachments gets a folder of its own.
    ShowReferencing({});
    list->AttachFilesToMessage({source + u"b.txt"_s});
    const QStringList added = References();
    ASSERT_EQ(added.size(), 1);
    EXPECT_TRUE(added[0].startsWith(DataFolders.attachmentFolder)) << added[0].toStdString();
    EXPECT_EQ(FileBytes(added[0]), "new b");
}

// An item's files are deleted with their folder; a file straight in the attachment folder is
// deleted, but the attachment folder itself stays.
TEST_F(AttachmentRefsTest, DeletingAnItemsFilesNeverRemovesTheAttachmentFolder)
{
    ASSERT_TRUE(WriteBytes(Attached(u"20240101_f1/a.txt"_s), "a"));
    ASSERT_TRUE(WriteBytes(Attached(u"top.txt"_s), "t"));
    ShowReferencing({u"20240101_f1/a.txt"_s});
    EXPECT_TRUE(list->SelectionHasAttachmentFiles());
    list->DeleteItemAttachmentFiles(list->RowToItem(1));
    EXPECT_FALSE(QFileInfo::exists(Attached(u"20240101_f1"_s)));
    EXPECT_FALSE(list->SelectionHasAttachmentFiles());

    // A check level that lets a reference name a file straight in the attachment folder.
    const ScopedSetting<int> level(AheaderCheckLevel, 1);
    ShowReferencing({u"top.txt"_s});
    list->DeleteItemAttachmentFiles(list->RowToItem(1));
    EXPECT_FALSE(QFileInfo::exists(Attached(u"top.txt"_s)));
    EXPECT_TRUE(QFileInfo(DataFolders.attachmentFolder).isDir());
}

// The rendition: an HTML body named so by its header gets its plain text in front; a message
// of attachments only gets its first attachment's, when that is an HTML file of 1 to 4,194,304
// bytes with no zero byte inside the attachment folder.
TEST_F(AttachmentRefsTest, TheRenditionOfAnHtmlMessage)
{
    const QString html = u"<html><body><p>会議は<b>月曜</b>です</p></body></html>"_s;
    const QString htmlHeader = u"From: a@example.jp\r\nContent-Type: text/html; charset=utf-8\r\n"_s;
    const QString plainHeader = u"From: a@example.jp\r\nContent-Type: text/plain\r\n"_s;
    const QByteArray fileHtml
        = "<html><head><meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\">"
          "</head><body>\xe6\xb7\xbb\xe4\xbb\x98\xe3\x81\xae\xe8\xa1\xa8</body></html>";
    ASSERT_TRUE(WriteBytes(Attached(u"20240103_h/page.HTM"_s), fileHtml));
    ASSERT_TRUE(WriteBytes(Attached(u"20240103_h/big.htm"_s), QByteArray(4194305, 'a')));
    ASSERT_TRUE(WriteBytes(Attached(u"20240103_h/nul.htm"_s), QByteArray("<html>\0</html>", 14)));
    ASSERT_TRUE(WriteBytes(Attached(u"20240103_h/page.txt"_s), fileHtml));
    ASSERT_TRUE(WriteBytes(dir_.path() + u"/outside.htm"_s, fileHtml));
    const auto attachmentsOnly = [&](const QString& relative) {
        return u"From: a@example.jp\r\nX-Korvi-Attachment-File: "_s + relative + u",\r\n"_s;
    };
    struct Case {
        const char* name;
        QString header;
        QString body;
        QString expected;  // empty: unchanged
    };
    const QString rendered = u"[HTML Tag Removed Part by Korvi]\r\n\r\n"_s;
    const Case cases[] = {
        {"an HTML body", htmlHeader, html,
         htmlHeader + u"\r\n"_s + rendered + HtmlToPlainText(html, false, false) + u"\r\n\r\n[HTML Part]\r\n\r\n"_s
             + html},
        {"HTML under a plain header", plainHeader, html, {}},
        {"a plain body", htmlHeader, u"会議は月曜です"_s, {}},
        {"an HTML attachment in capitals",
         attachmentsOnly(u"20240103_h/page.HTM"_s),
         {},
         attachmentsOnly(u"20240103_h/page.HTM"_s) + u"\r\n"_s + rendered + u"添付の表"_s},
        {"an attachment over 4 MiB", attachmentsOnly(u"20240103_h/big.htm"_s), {}, {}},
        {"an attachment with a zero byte", attachmentsOnly(u"20240103_h/nul.htm"_s), {}, {}},
        {"an attachment that is no HTML file", attachmentsOnly(u"20240103_h/page.txt"_s), {}, {}},
        {"an attachment outside the folder", attachmentsOnly(u"../outside.htm"_s), {}, {}},
        {"a missing attachment", attachmentsOnly(u"20240103_h/gone.htm"_s), {}, {}},
    };
    for (const Case& c : cases) {
        const QString text = c.header + u"\r\n"_s + c.body;
        QString shown = text;
        list->AddHtmlRendition(&shown, c.header);
        EXPECT_EQ(shown, c.expected.isEmpty() ? text : c.expected) << c.name;
    }
    const ScopedSetting<int> off(AddTagRemovedPart, 0);
    QString shown = htmlHeader + u"\r\n"_s + html;
    list->AddHtmlRendition(&shown, htmlHeader);
    EXPECT_EQ(shown, htmlHeader + u"\r\n"_s + html);
}
