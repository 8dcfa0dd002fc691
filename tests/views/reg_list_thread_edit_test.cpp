// Thread editing on a shown folder: the rewrite of one stored message (".mbx" and ".hdx" together,
// or neither), attaching a message to another thread and cutting it from its own, and the thread
// drag. The folder files are written here byte by byte; the expected files are put together here
// from the same texts.

#include "reg_list_reload_fixture.h"
#include "reg_list_test_access.h"

#include "foundation/state_tests.h"
#include "mail/mail_manager.h"
#include "platform/file.h"
#include "platform/modal.h"
#include "platform/window_timers.h"
#include "resources/string_table.h"
#include "support/beep_counter.h"
#include "support/fake_clock.h"
#include "support/scoped_time_zone.h"
#include "views/list/message_list_model.h"

#include <QDateTime>
#include <QItemSelectionModel>
#include <QScrollBar>
#include <QTest>
#include <QTimeZone>

using platform::IDNO;
using platform::IDYES;

namespace {

// Epoch seconds of a time on 14 November 2023 in Japan.
qint64 EditJapanTime(int hour, int minute, int second = 0)
{
    // The offset is a fixed nine hours, so the result does not depend on the zone of the machine.
    return QDateTime(QDate(2023, 11, 14), QTime(hour, minute, second), QTimeZone(9 * 3600)).toSecsSinceEpoch();
}

// One message as the ".mbx" holds it (dot-stuffed, with the end line) and what its index names.
struct EditMessage {
    // Held with its angle brackets, as the index stores it.
    QString id;
    // Empty for a message that answers none.
    QString parentId;
    qint64 time = 0;
    // Its size counts 16-bit units; the offsets and lengths in the index are bytes, twice as many.
    QString stored;
};

// Takes the id without brackets. The extra header must consist of whole lines ending in a line
// break, and the parent id goes into the index record alone, so a caller has to give both in
// agreement.
EditMessage MakeMessage(const QString& id, int hour, int minute, const QString& extraHeader = {},
                        const QString& parentId = {})
{
    // Formatted in the zone that the fixed +0900 names, so the Date field and the time in the
    // index are the same moment.
    const QString date = QDateTime::fromSecsSinceEpoch(EditJapanTime(hour, minute), QTimeZone(9 * 3600))
                             .toString(u"ddd, dd MMM yyyy HH:mm:ss"_s);
    return {u"<"_s + id + u"@example.jp>"_s, parentId, EditJapanTime(hour, minute),
            u"From: a@example.jp\r\nSubject: 件名 "_s + id + u"\r\nDate: "_s + date + u" +0900\r\nMessage-Id: <"_s + id
                + u"@example.jp>\r\n"_s + extraHeader + u"\r\n本文 "_s + id + u"\r\n..dot\r\n.\r\n"_s};
}

// Builds the eight lines of one record. The subject is the same for every message and differs from
// the one in the header, so an index line rebuilt from the header can be told from an untouched
// one.
QString IndexRecordOf(const EditMessage& m, qint64 offset)
{
    return QString::number(offset) + u"\r\n"_s + QString::number(m.stored.size() * 2)
           + u"\r\na@example.jp\r\nto@example.jp\r\n件名\r\n"_s + QString::number(m.time) + u"\r\n00\r\n"_s + m.id
           + u'\x01' + m.parentId + u'\x01' + u"\r\n"_s;
}

QByteArray EditFileBytes(const QString& path)
{
    QFile file(path);
    // A file that cannot be opened gives the same empty array as an empty one.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The three files of a folder, for comparing before and after.
struct EditFolderFiles {
    QByteArray status, index, mailbox;
    bool operator==(const EditFolderFiles&) const = default;
};

EditFolderFiles ReadEditFiles(const QString& folder)
{
    // The values follow the order of the members: the folder path itself names the status file,
    // then come index and mailbox.
    return {EditFileBytes(folder), EditFileBytes(GetIndexPath(folder)), EditFileBytes(GetMailboxPath(folder))};
}

// Field k (0 .. 7) of index record n.
QString EditIndexField(const QString& folder, int n, int k)
{
    return ReadUtf16Le(GetIndexPath(folder)).split(u"\r\n"_s).value(n * 8 + k);
}

// The current account is an IMAP4 account.
class ImapAccountServices : public StateTestServices {
public:
    bool IsImap4Account(int) const override { return true; }
};

class ThreadEditTest : public ListFixture {
protected:
    void SetUp() override
    {
        ListFixture::SetUp();
        folder = Folder(u"受信"_s);
        // A thread (a head and its reply) and a stray message written earlier than the head.
        messages
            = {MakeMessage(u"head"_s, 10, 5),
               MakeMessage(u"reply"_s, 10, 20, u"In-Reply-To: <head@example.jp>\r\nReferences: <head@example.jp>\r\n"_s,
                           u"<head@example.jp>"_s),
               MakeMessage(u"stray"_s, 10, 0)};
        // The stray message is from 10:00 and the head from 10:05. This gap is what makes the
        // attach tests run into the date question.
        WriteMessages(messages);
    }

    void WriteMessages(const std::vector<EditMessage>& stored)
    {
        QString mailbox, index, status;
        for (const EditMessage& m : stored) {
            // The index line comes before the text is appended, because the mailbox size at this
            // point is the offset of the message: 0 for the first, twice the first text's size for
            // the second.
            index += IndexRecordOf(m, mailbox.size() * 2);
            status += u"11000\r\n"_s;
            mailbox += m.stored;
        }
        ASSERT_TRUE(WriteBytes(folder, Utf16(status)));
        ASSERT_TRUE(WriteBytes(GetIndexPath(folder), Utf16(index)));
        ASSERT_TRUE(WriteBytes(GetMailboxPath(folder), Utf16(mailbox)));
    }

    // Shown in threads: rows in item order, the reply under the head.
    void ShowThreads()
    {
        // The items are read from the files again, so a test that calls this in a loop drops the
        // changes made in memory by the pass before.
        ASSERT_EQ(RegListTestAccess::Show(*list, folder), int(messages.size()));
        // Three depths for the three messages of SetUp; with a longer message list the loop below
        // would read past the array, so such a test has to call Show directly.
        const int depths[] = {0, 1, 0};
        std::vector<int> order;
        for (int item = 0; item < list->ItemCount(); ++item) {
            list->MutableItem(item)->threadDepth = quint8(depths[item]);
            list->MutableItem(item)->row = quint32(item);
            order.push_back(item);
        }
        // Stands in for the thread builder; the order is the item order because the reply already
        // follows its head.
        RegListTestAccess::SetThreadOrder(*list, order);
    }
    void SelectRow(int row)
    {
        // Changes the selection but not the current index, so the focus stays where it was.
        list->selectionModel()->clearSelection();
        list->selectionModel()->select(list->ListModel()->index(row, CRegList::kSubjectColumn),
                                       QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }
    // The stored text of message n, as the files now hold it.
    QString StoredText(int n) const
    {
        // Goes through the offset and length in the index, so a text that moved without its index
        // line, or the reverse, comes out wrong.
        const qint64 offset = EditIndexField(folder, n, 0).toLongLong();
        const qint64 length = EditIndexField(folder, n, 1).toLongLong();
        // The byte array is a temporary that lives to the end of this statement, long enough for
        // the conversion to copy from it.
        return QString::fromUtf16(
            reinterpret_cast<const char16_t*>(EditFileBytes(GetMailboxPath(folder)).mid(offset, length).constData()),
            length / 2);
    }

    const ScopedSetting<int> threads_{ThreadViewFlag, 1};
    const ScopedSetting<int> threadChange_{EnableThreadChange, 1};
    // On for the tests by default; with 0, attaching an older message is refused with a beep and
    // no question.
    const ScopedSetting<int> modifyDate_{ModifyDateIfOld, 1};
    const ScopedSetting<int> warnDate_{WarningDateIfOld, 1};
    // Seconds put between a parent and an older message attached to it: a head from 10:05:00 moves
    // the answer to 10:05:10.
    const ScopedSetting<int> adjusting_{ThreadAdjustingSec, 10};
    // In this notation the sign is reversed: JST-9 lies nine hours ahead of UTC.
    const ScopedTimeZone zone_{"JST-9"};
    QString folder;
    std::vector<EditMessage> messages;
};

// ---- The rewrite of one stored message

TEST_F(ThreadEditTest, ReplacingAMessageRewritesItsTextAndMovesTheMessagesBehindIt)
{
    ShowThreads();
    const QString newText
        = u"From: a@example.jp\r\nSubject: 新しい件名\r\nMessage-Id: <reply@example.jp>\r\n\r\n"
          u"長くなった本文\r\n.dot"_s;
    // What the store must make of the new text: the line .dot gets a second dot, the missing last
    // line break is added, and a line with a single dot ends the message.
    const QString newStored
        = u"From: a@example.jp\r\nSubject: 新しい件名\r\nMessage-Id: <reply@example.jp>\r\n\r\n"
          u"長くなった本文\r\n..dot\r\n.\r\n"_s;
    ASSERT_TRUE(list->ReplaceItemMessage(1, newText));

    EXPECT_EQ(ReadUtf16Le(GetMailboxPath(folder)), messages[0].stored + newStored + messages[2].stored);
    // The change in length in bytes. The third message must start this much later than the sum of
    // the two old lengths.
    const qint64 delta = (newStored.size() - messages[1].stored.size()) * 2;
    EXPECT_EQ(EditIndexField(folder, 1, 1), QString::number(newStored.size() * 2));
    // The index written in SetUp said something else here, so the subject was taken from the new
    // header.
    EXPECT_EQ(EditIndexField(folder, 1, 4), u"新しい件名"_s);
    EXPECT_EQ(EditIndexField(folder, 2, 0),
              QString::number((messages[0].stored.size() + messages[1].stored.size()) * 2 + delta));
    EXPECT_EQ(StoredText(2), messages[2].stored);
    // The list reads what the files hold.
    EXPECT_EQ(list->Items()[1].subject, u"新しい件名"_s);
    EXPECT_EQ(qint64(list->Items()[2].offset), EditIndexField(folder, 2, 0).toLongLong());
    // The new mailbox is written under this name first; after success nothing of it may be left.
    EXPECT_FALSE(QFile::exists(GetMailboxPath(folder) + u"_edit"_s));
}

TEST_F(ThreadEditTest, AMessageStoredBehindTheListsItemsKeepsItsIndexLinesAndItsTextMovesWithThem)
{
    ShowThreads();
    // A worker stored a fourth message after the list was shown: its notice is still on the way.
    const EditMessage late = MakeMessage(u"late"_s, 11, 0);
    // Read before the late message is added: its size gives the offset for the new index record,
    // and the rewritten file is this text with the message behind it.
    const QString mailbox = ReadUtf16Le(GetMailboxPath(folder));
    ASSERT_TRUE(WriteBytes(GetMailboxPath(folder), Utf16(mailbox + late.stored)));
    ASSERT_TRUE(WriteBytes(GetIndexPath(folder),
                           Utf16(ReadUtf16Le(GetIndexPath(folder)) + IndexRecordOf(late, mailbox.size() * 2))));
    ASSERT_TRUE(WriteBytes(folder, Utf16(ReadUtf16Le(folder) + u"10000\r\n"_s)));
    // The list must still know three items, or the test would not cover a message it has not seen.
    ASSERT_EQ(list->ItemCount(), 3);

    // Much shorter than the old head, so each text behind it moves forward, the unseen one
    // included.
    const QString shorter = u"From: a@example.jp\r\nMessage-Id: <head@example.jp>\r\n\r\nx\r\n"_s;
    ASSERT_TRUE(list->ReplaceItemMessage(0, shorter));
    // Four records of eight lines each.
    EXPECT_EQ(ReadUtf16Le(GetIndexPath(folder)).count(u"\r\n"_s), 32);
    EXPECT_EQ(EditIndexField(folder, 3, 7), late.id + u'\x01' + u'\x01');
    EXPECT_EQ(StoredText(3), late.stored);
}

// Each step that can fail, failed: both files stay byte for byte as they were, and so does the list.
TEST_F(ThreadEditTest, AFailedRewriteLeavesBothFilesAndTheListAsTheyWere)
{
    struct FailureCase {
        const char* name;
        platform::FileOp op;
        QString failingPath;  // a suffix of the path that fails
        bool blockBackup;     // the ".mbx"'s backup name is taken by a folder that cannot go
    };
    // The suffix _edit belongs to the new files written beside the old ones. The last case fails
    // through the blocked backup name; its suffix "-" matches none of the file names used here.
    const FailureCase cases[] = {
        {"the new index cannot be written", platform::FileOp::Write, u".hdx_edit"_s, false},
        {"the new message file cannot be written", platform::FileOp::Write, u".mbx_edit"_s, false},
        {"the message file cannot be read", platform::FileOp::Open, u"受信.mbx"_s, false},
        {"the new message file cannot be synced", platform::FileOp::Flush, u".mbx_edit"_s, false},
        {"the new index cannot be synced", platform::FileOp::Flush, u".hdx_edit"_s, false},
        {"the old message file cannot step aside", platform::FileOp::Rename, u"-"_s, true},
    };
    for (const FailureCase& c : cases) {
        ShowThreads();
        const EditFolderFiles before = ReadEditFiles(folder);
        // A copy, since the list's own records could be changed in place by the call.
        const std::vector<MessageListRecord> items(list->Items(), list->Items() + list->ItemCount());
        const QString backup = GetMailboxPath(folder) + u"_old"_s;
        if (c.blockBackup) {
            // The inner folder keeps the directory from being empty, so a plain removal cannot
            // clear the name.
            QDir().mkpath(backup + u"/inside"_s);
        }
        const QString failing = c.failingPath;
        const platform::FileOp failingOp = c.op;
        // The hook refers to the two locals of this pass, so it has to be taken out before they
        // go; it also must not reach the next pass.
        const platform::FileFaultHook previous = platform::SetFileFaultHook(
            [&](platform::FileOp op, const QString& path) { return op == failingOp && path.endsWith(failing); });
        // The boxes add up over the cases, so each pass counts from its own start.
        const int boxes = modal.count();
        EXPECT_FALSE(list->ReplaceItemMessage(1, u"From: a@example.jp\r\n\r\n新しい本文\r\n"_s)) << c.name;
        platform::SetFileFaultHook(previous);
        if (c.blockBackup)
            QDir(backup).removeRecursively();

        // The comparison covers the status file as well, which a rewrite has no reason to touch
        // after a failure.
        EXPECT_EQ(ReadEditFiles(folder), before) << c.name;
        EXPECT_TRUE(std::equal(items.begin(), items.end(), list->Items())) << c.name;
        ASSERT_EQ(modal.count(), boxes + 1) << c.name;
        EXPECT_TRUE(modal.texts().last().startsWith(u"メール編集時、"_s)) << c.name;
        EXPECT_FALSE(QFile::exists(GetMailboxPath(folder) + u"_edit"_s)) << c.name;
        EXPECT_FALSE(QFile::exists(GetIndexPath(folder) + u"_edit"_s)) << c.name;
    }
}

TEST_F(ThreadEditTest, ATextWithoutHeaderOrBodyIsRefusedWithABeep)
{
    ShowThreads();
    const EditFolderFiles before = ReadEditFiles(folder);
    const BeepCounter counter;
    // An empty text, a header without the blank line that ends it, and a header with its blank
    // line but no body.
    const QString refused[] = {u""_s, u"From: a@example.jp\r\nSubject: s\r\n"_s, u"From: a@example.jp\r\n\r\n"_s};
    for (const QString& text : refused)
        EXPECT_FALSE(list->ReplaceItemMessage(1, text)) << text.toStdString();
    EXPECT_FALSE(list->ReplaceItemMessage(7, messages[1].stored)) << "no such item";
    // Three refused texts and one item number beyond the three items, one beep for each.
    EXPECT_EQ(beeps, 4);
    EXPECT_EQ(ReadEditFiles(folder), before);
}

// An edit goes into the message it was made in, whatever row holds the focus now; a message whose
// item carries another own id by now (deleted, the folder reloaded) gets nothing.
TEST_F(ThreadEditTest, AnEditIsWrittenOnlyIntoTheMessageItWasMadeIn)
{
    ShowThreads();
    // Kept as the identity of the message being edited; the calls below pair it with right and
    // wrong item numbers.
    const QString replyId = list->Items()[1].messageId;
    ASSERT_FALSE(replyId.isEmpty());
    // Nothing selected, the focus on the head.
    list->selectionModel()->clearSelection();
    // Sets the focus without selecting, so a save that followed the focus would change the head
    // instead of the reply.
    list->selectionModel()->setCurrentIndex(list->ListModel()->index(0, CRegList::kSubjectColumn),
                                            QItemSelectionModel::NoUpdate);
    const EditFolderFiles before = ReadEditFiles(folder);
    {
        const BeepCounter counter;
        // The item exists but the id is the head's. Number and id have to agree before anything is
        // written.
        EXPECT_FALSE(list->SaveEditToItem(1, list->Items()[0].messageId, u"書き換え\r\n"_s, {}, false))
            << "another message's own id";
        EXPECT_FALSE(list->SaveEditToItem(7, replyId, u"書き換え\r\n"_s, {}, false)) << "no such item";
        EXPECT_FALSE(list->SaveEditToItem(1, replyId, {}, {}, false)) << "an empty text";
        EXPECT_EQ(beeps, 3);
        EXPECT_EQ(ReadEditFiles(folder), before);
    }

    ASSERT_TRUE(list->SaveEditToItem(1, replyId, u"書き換えた本文\r\n"_s, {}, false));
    // The neighbours are read through the index, which shows that the third message is still found
    // after the second changed its length.
    EXPECT_EQ(StoredText(0), messages[0].stored);
    EXPECT_EQ(StoredText(2), messages[2].stored);
    // The message keeps its own header; the edited text is its body.
    QString reply;
    list->ReadItemMessageText(&reply, 1, true);
    // The old header part, then the blank line, then the edited text. The old body goes as a
    // whole, its dot line too.
    EXPECT_EQ(reply, TheMailManager().GetHeaderPart(messages[1].stored, false) + u"\r\n書き換えた本文\r\n"_s);
}

// ---- Attaching and cutting

TEST_F(ThreadEditTest, AnOlderMessageDroppedOnAnotherAsksAndOnYesAnswersItJustAfterIt)
{
    ShowThreads();
    SelectRow(2);
    // Queued first, because the question is asked and answered inside DropOnRow.
    modal.queueAnswer(IDYES);
    list->DropOnRow(0);
    ASSERT_EQ(modal.count(), 1);
    EXPECT_EQ(modal.texts()[0], StringTableText(59678));
    const QString stored = StoredText(2);
    EXPECT_TRUE(stored.contains(u"\r\nIn-Reply-To: <head@example.jp>\r\n"_s)) << stored.toStdString();
    // The stray message was from 10:00, before its new parent at 10:05:00, so it gets the parent's
    // time plus the 10 adjusting seconds.
    EXPECT_TRUE(stored.contains(u"\r\nDate: Tue, 14 Nov 2023 10:05:10 +0900\r\n"_s)) << stored.toStdString();
    // The body is carried over as stored, with its doubled dot neither removed nor doubled again.
    EXPECT_TRUE(stored.endsWith(u"\r\n\r\n本文 stray\r\n..dot\r\n.\r\n"_s));
    EXPECT_EQ(EditIndexField(folder, 2, 5), QString::number(EditJapanTime(10, 5, 10)));
    // Own id first, then the parent's, each closed by \x01; the second was empty before.
    EXPECT_EQ(EditIndexField(folder, 2, 7), u"<stray@example.jp>\x01<head@example.jp>\x01"_s);
    // The flag must be back at 0 once the attach has ended.
    EXPECT_EQ(CRegList::ThreadEditFlag, 0);
    // The threads are built again from the rewritten header: the stray message under the head.
    EXPECT_EQ(list->Items()[2].threadDepth, 1);
}

TEST_F(ThreadEditTest, ARefusedAttachLeavesTheFolderAsItWas)
{
    struct RefusalCase {
        const char* name;
        int selectedRow;
        int targetRow;
        int answer;       // to 59678; 0 when none is asked
        int modifyDate;   // ModifyDateIfOld
        int expectedBox;  // string id, 0 none
        int expectedBeeps;
        // Changes records in memory after the folder is shown; null when the case needs no change.
        std::function<void(CRegList&)> prepare;
    };
    // Box 59678 is the date question, and No to it leaves everything alone. With ModifyDateIfOld
    // at 0 the question is replaced by a beep, and a message dropped on itself gives neither box
    // nor beep.
    const RefusalCase cases[] = {
        {"No to the date question", 2, 0, IDNO, 1, 59678, 0, nullptr},
        {"an old date may not change", 2, 0, 0, 0, 0, 1, nullptr},
        {"a head onto its own reply", 0, 1, 0, 1, 59677, 0, nullptr},
        {"a closed thread as target", 2, 0, 0, 1, 59744, 0,
         [](CRegList& l) { l.MutableItem(0)->replyState |= CRegList::kThreadClosedBit; }},
        {"a target without a message id", 2, 0, 0, 1, 59831, 0,
         [](CRegList& l) { l.MutableItem(0)->messageId.clear(); }},
        {"dropped on itself", 2, 2, 0, 1, 0, 0, nullptr},
    };
    for (const RefusalCase& c : cases) {
        ShowThreads();
        if (c.prepare)
            c.prepare(*list);
        SelectRow(c.selectedRow);
        const EditFolderFiles before = ReadEditFiles(folder);
        const ScopedSetting<int> modify(ModifyDateIfOld, c.modifyDate);
        // Made anew in each pass, so the beeps of an earlier case are not counted.
        const BeepCounter counter;
        const int boxes = modal.count();
        // An answer queued without a question would be left for a later case.
        if (c.answer != 0)
            modal.queueAnswer(c.answer);
        list->DropOnRow(c.targetRow);
        EXPECT_EQ(ReadEditFiles(folder), before) << c.name;
        EXPECT_EQ(beeps, c.expectedBeeps) << c.name;
        ASSERT_EQ(modal.count(), boxes + (c.expectedBox != 0 ? 1 : 0)) << c.name;
        if (c.expectedBox != 0) {
            EXPECT_EQ(modal.texts().last(), StringTableText(c.expectedBox)) << c.name;
        }
    }
}

TEST_F(ThreadEditTest, CuttingAReplyRemovesBothParentFieldsAndAHeadCannotBeCut)
{
    ShowThreads();
    SelectRow(0);
    EXPECT_FALSE(list->UpdateCutFromThread()) << "a head";
    SelectRow(1);
    EXPECT_TRUE(list->UpdateCutFromThread());
    {
        // The row is still the reply that could be cut a moment ago, so the setting alone makes
        // the difference. The block ends before the cut below, which needs editing on.
        const ScopedSetting<int> off(EnableThreadChange, 0);
        EXPECT_FALSE(list->UpdateCutFromThread()) << "thread editing off";
    }
    list->OnCutFromThread();
    const QString stored = StoredText(1);
    // Both fields can name a parent, so one left behind could join the message to its thread
    // again.
    EXPECT_FALSE(stored.contains(u"\r\nIn-Reply-To:"_s)) << stored.toStdString();
    EXPECT_FALSE(stored.contains(u"\r\nReferences:"_s)) << stored.toStdString();
    EXPECT_EQ(EditIndexField(folder, 1, 7), u"<reply@example.jp>\x01\x01"_s);
    EXPECT_EQ(list->Items()[1].threadDepth, 0);
    // The reply became shorter, so the message behind it is found only if its offset was moved
    // too.
    EXPECT_EQ(StoredText(2), messages[2].stored);
}

TEST_F(ThreadEditTest, CuttingInAnImapAccountShowsItsRefusalAndChangesNothing)
{
    ImapAccountServices imap;
    StateTestServices* previous = SetStateTestServices(&imap);
    ShowThreads();
    SelectRow(1);
    const EditFolderFiles before = ReadEditFiles(folder);
    list->OnCutFromThread();
    // Put back before the first ASSERT: a failing one leaves the function at once, and the global
    // pointer would then name a destroyed local.
    SetStateTestServices(previous);
    ASSERT_EQ(modal.count(), 1);
    EXPECT_EQ(modal.texts()[0], StringTableText(59870));
    EXPECT_EQ(ReadEditFiles(folder), before);
}

TEST_F(ThreadEditTest, ARowLiesInTheSubtreeOfAnotherOnlyBelowItAndDeeperAllTheWay)
{
    ShowThreads();
    struct SubtreeCase {
        int a, b;
        bool expected;
    };
    // The depths are 0, 1, 0. Row 1 lies under row 0; row 2 is back at depth 0 and ends the
    // subtree. A row is not in its own subtree, and row 9 does not exist.
    const SubtreeCase cases[]
        = {{0, 1, true}, {1, 0, false}, {0, 2, false}, {0, 0, false}, {1, 2, false}, {0, 9, false}};
    for (const SubtreeCase& c : cases)
        EXPECT_EQ(list->IsRowInSubtree(c.a, c.b), c.expected) << c.a << " " << c.b;
    const ScopedSetting<int> off(ThreadViewFlag, 0);
    // The same pair was true above; without the thread view there are no subtrees.
    EXPECT_FALSE(list->IsRowInSubtree(0, 1));
}

// ---- The thread drag

class ThreadDragTest : public ThreadEditTest {
protected:
    void SetUp() override
    {
        ThreadEditTest::SetUp();
        list->resize(600, 300);
        list->show();
        // The rows need a real layout on screen before their positions can serve as mouse points.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(list.get()));
        ShowThreads();
    }
    QPoint RowPoint(int row) const
    {
        return list->visualRect(list->ListModel()->index(row, CRegList::kSubjectColumn)).center();
    }
    // Pressed on the row and moved far enough to start a drag.
    void StartDragFrom(int row)
    {
        SelectRow(row);
        QTest::mousePress(list->viewport(), Qt::LeftButton, {}, RowPoint(row));
        // Selected again because the press runs through the view's own mouse handling, which may
        // change the selection, and a drag needs exactly one selected row.
        SelectRow(row);
        MoveTo(RowPoint(row) + QPoint(30, 0));
    }
    void MoveTo(const QPoint& at)
    {
        // A move has no button that caused it, but the left one must be listed as held or it would
        // not look like a drag. The event is sent, not posted, so it has been handled when the
        // call returns.
        QMouseEvent move(QEvent::MouseMove, at, list->viewport()->mapToGlobal(at), Qt::NoButton, Qt::LeftButton, {});
        QCoreApplication::sendEvent(list->viewport(), &move);
    }
    FakeClock clock;
};

TEST_F(ThreadDragTest, ADragHighlightsTheRowUnderTheCursorAndDropsThereOnRelease)
{
    StartDragFrom(2);
    ASSERT_TRUE(list->IsThreadDragging());
    MoveTo(RowPoint(0));
    EXPECT_EQ(list->DropTargetRow(), 0);
    MoveTo(RowPoint(1));
    EXPECT_EQ(list->DropTargetRow(), 1);
    MoveTo(RowPoint(0));
    // The release runs the drop and its question before it returns, so the answer has to wait
    // already.
    modal.queueAnswer(IDYES);
    QTest::mouseRelease(list->viewport(), Qt::LeftButton, {}, RowPoint(0));
    EXPECT_FALSE(list->IsThreadDragging());
    // -1 means that no row is highlighted as target.
    EXPECT_EQ(list->DropTargetRow(), -1);
    ASSERT_EQ(modal.count(), 1);
    EXPECT_EQ(modal.texts()[0], StringTableText(59678));
    EXPECT_TRUE(StoredText(2).contains(u"\r\nIn-Reply-To: <head@example.jp>\r\n"_s));
}

TEST_F(ThreadDragTest, EscapeAndTheRightButtonCancelWithoutDropping)
{
    const EditFolderFiles before = ReadEditFiles(folder);
    StartDragFrom(2);
    MoveTo(RowPoint(0));
    // The key goes to the list itself, while the mouse events go to its viewport.
    QTest::keyClick(list.get(), Qt::Key_Escape);
    EXPECT_FALSE(list->IsThreadDragging());
    EXPECT_EQ(list->DropTargetRow(), -1);

    StartDragFrom(2);
    MoveTo(RowPoint(0));
    ASSERT_TRUE(list->IsThreadDragging());
    QTest::mousePress(list->viewport(), Qt::RightButton, {}, RowPoint(0));
    EXPECT_FALSE(list->IsThreadDragging());
    // The left button is still down after the right one cancelled; letting it go over row 0 must
    // not drop there.
    QTest::mouseRelease(list->viewport(), Qt::LeftButton, {}, RowPoint(0));
    EXPECT_EQ(modal.count(), 0);
    EXPECT_EQ(ReadEditFiles(folder), before);
}

TEST_F(ThreadDragTest, WithoutThreadEditingOrWithTwoRowsSelectedNoDragStarts)
{
    {
        const ScopedSetting<int> off(EnableThreadChange, 0);
        StartDragFrom(2);
        EXPECT_FALSE(list->IsThreadDragging());
        // Ends the press, so the second half of the test does not start with a button held.
        QTest::mouseRelease(list->viewport(), Qt::LeftButton, {}, RowPoint(2));
    }
    const BeepCounter counter;
    SelectRow(2);
    // Select without clearing adds row 0 to row 2. BeginThreadDrag is then called directly,
    // because StartDragFrom would reduce the selection to one row.
    list->selectionModel()->select(list->ListModel()->index(0, 0),
                                   QItemSelectionModel::Select | QItemSelectionModel::Rows);
    EXPECT_FALSE(list->BeginThreadDrag(2, RowPoint(2)));
    EXPECT_EQ(beeps, 1);
}

TEST_F(ThreadDragTest, NearTheBottomTheListScrollsALineEveryTickUntilTheCursorLeavesTheZone)
{
    // Enough rows to scroll: the three messages shown many times over.
    std::vector<EditMessage> many;
    // The minutes run from 9:00 to 9:59, so each message gets its own time.
    for (int i = 0; i < 60; ++i)
        many.push_back(MakeMessage(u"m%1"_s.arg(i), 9, i % 60));
    messages = many;
    WriteMessages(many);
    // Show is used alone here, as ShowThreads has depths for three items only.
    ASSERT_EQ(RegListTestAccess::Show(*list, folder), 60);
    StartDragFrom(0);
    ASSERT_TRUE(list->IsThreadDragging());
    // Two pixels above the lower edge, inside the zone that starts the scroll timer.
    const QPoint bottom(200, list->viewport()->height() - 2);
    MoveTo(bottom);
    EXPECT_TRUE(list->Timers().IsTimerRunning(CRegList::kDragScrollTimerId));
    EXPECT_EQ(list->Timers().TimerInterval(CRegList::kDragScrollTimerId), CRegList::kDragScrollIntervalMs);
    // Taken after the move, so a scroll caused by entering the zone would not be counted as a
    // tick.
    const int start = list->verticalScrollBar()->value();
    for (int tick = 0; tick < 3; ++tick) {
        // The clock moves by exactly one interval and the due timers are fired by hand: three
        // ticks, three lines, with no real waiting.
        clock.Advance(CRegList::kDragScrollIntervalMs);
        list->Timers().FireDueTimers();
    }
    EXPECT_EQ(list->verticalScrollBar()->value(), start + 3);
    MoveTo(QPoint(200, list->viewport()->height() / 2));
    EXPECT_FALSE(list->Timers().IsTimerRunning(CRegList::kDragScrollTimerId));
    // No release was sent, so the drag is ended here before the list is destroyed.
    list->EndThreadDrag();
}

}  // namespace
