// Reassembling a split message from the listed messages: the parts of a "message/partial" message
// found by their id near the selected part or anywhere in the folder, joined into the message they
// were cut from (RFC 2046's header rules); and the refusals for parts that are missing, damaged
// or hostile. The folder files are written here; the expected message is put together by hand.

#include "reg_list_reload_fixture.h"
#include "reg_list_test_access.h"

#include "mail/dot_stuffing.h"
#include "resources/string_ids.h"
#include "resources/string_table.h"
#include "views/list/message_list_model.h"

#include <QItemSelectionModel>

namespace {

// What the list hands over to be stored.
class StoringNeighbours : public FixedFolderProperties {
public:
    // Keeps the text instead of storing it and reports success, so the list carries on as after a
    // real store.
    bool StoreAsReceived(const QString& text, const QString& folder) override
    {
        received.append(text);
        storedInto = folder;
        return true;
    }
    bool StoreIntoFolder(const QString& text, const QString& folder) override
    {
        plain.append(text);
        storedInto = folder;
        return true;
    }
    // Both lists grow for the whole life of the fixture and are not reset between the cases of a
    // loop. One text stored wrongly would therefore fail the later cases too.
    QStringList received, plain;
    QString storedInto;
};

// The message that was split, as its sender wrote it.
const QString kEnclosedHeader
    = u"Subject: 長い話\r\nMessage-ID: <orig@example.jp>\r\nMIME-Version: 1.0\r\n"
      u"Content-Type: text/plain; charset=UTF-8\r\nX-Enclosed-Only: 1\r\n"_s;
// The last piece has a line starting with a dot. It lies stuffed in the mailbox and must come out
// with a single dot, so a join that forgets to undo the stuffing fails.
const QString kPieces[] = {u"一行目\r\n"_s, u"二行目\r\n"_s, u"三行目\r\n.dot\r\n"_s};

// A part as it arrives: the envelope with the partial parameters as given, and its piece.
QString PartText(const QString& number, const QString& total, const QString& body,
                 const QString& id = u"split@example.jp"_s)
{
    // The number also goes into Subject and Message-ID, so each part has its own Message-ID while
    // the id parameter is the same for the parts that belong together. Number and total are
    // strings so that a test can write values such as -1 or 99999 as they stand.
    return u"From: a@example.jp\r\nTo: b@example.jp\r\nSubject: 長い話 (part "_s + number + u")\r\nMessage-ID: <p"_s
           + number + u"@example.jp>\r\nMIME-Version: 1.0\r\nContent-Type: message/partial; id=\""_s + id
           + u"\"; number="_s + number + u"; total="_s + total + u"\r\n\r\n"_s + body;
}

// An ordinary message without a Content-Type, used to put distance between parts and as a
// selection that is no part.
QString Filler(int n)
{
    return u"From: c@example.jp\r\nSubject: 別件 "_s + QString::number(n) + u"\r\n\r\n本文\r\n"_s;
}

class ReassemblyTest : public ListFixture {
protected:
    void SetUp() override
    {
        ListFixture::SetUp();
        folder = Folder(u"受信"_s);
        list->SetNeighbours(&store);
    }

    // The messages stored in that order, shown one row each.
    void Show(const QStringList& texts)
    {
        QString mailbox, index, status;
        for (int i = 0; i < texts.size(); ++i) {
            const QString stored = ApplyDotStuffing(texts[i], true);
            // Offsets and lengths are in bytes, two for each QString unit, and the offset is read
            // before the text is appended. Subject and id in the index are made from the row
            // number and say nothing of the split, so a part can be recognised only from its text
            // in the mailbox.
            index += QString::number(mailbox.size() * 2) + u"\r\n"_s + QString::number(stored.size() * 2)
                     + u"\r\na@example.jp\r\nb@example.jp\r\n件名"_s + QString::number(i)
                     + u"\r\n1700000000\r\n00\r\n<m"_s + QString::number(i) + u"@example.jp>\x01\x01\r\n"_s;
            status += u"11000\r\n"_s;
            mailbox += stored;
        }
        ASSERT_TRUE(WriteBytes(folder, Utf16(status)));
        ASSERT_TRUE(WriteBytes(GetIndexPath(folder), Utf16(index)));
        ASSERT_TRUE(WriteBytes(GetMailboxPath(folder), Utf16(mailbox)));
        // The row count must match exactly, so rows left over from the folder's previous contents
        // would show up here.
        ASSERT_EQ(RegListTestAccess::Show(*list, folder), texts.size());
    }
    void SelectRow(int row)
    {
        // Makes the row both the focused one and the only selected one.
        list->selectionModel()->setCurrentIndex(list->ListModel()->index(row, CRegList::kSubjectColumn),
                                                QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    }

    StoringNeighbours store;
    QString folder;
};

TEST_F(ReassemblyTest, PartsThirtyRowsApartJoinIntoTheMessageTheyWereCutFrom)
{
    // Part 2 stands at row 0, part 1 at row 31 and part 3 at row 62. The parts are neither
    // adjacent nor in order, and the search starts from a middle part.
    QStringList texts{PartText(u"2"_s, u"3"_s, kPieces[1])};
    for (int i = 0; i < 30; ++i)
        texts.append(Filler(i));
    // The first part's body opens with the enclosed message's header and a blank line; the other
    // parts are bare text.
    texts.append(PartText(u"1"_s, u"3"_s, kEnclosedHeader + u"\r\n"_s + kPieces[0]));
    for (int i = 30; i < 60; ++i)
        texts.append(Filler(i));
    texts.append(PartText(u"3"_s, u"3"_s, kPieces[2]));
    Show(texts);
    SelectRow(0);

    list->ReassembleSplitMessage();

    ASSERT_EQ(store.received.size(), 1) << modal.texts().join(u'\n').toStdString();
    // RFC 2046: the envelope's fields but Subject, Message-ID, MIME-Version and Content-*, then
    // those of the enclosed message; its other fields are dropped.
    EXPECT_EQ(store.received[0],
              u"From: a@example.jp\r\nTo: b@example.jp\r\nSubject: 長い話\r\n"
              u"Message-ID: <orig@example.jp>\r\nMIME-Version: 1.0\r\n"
              u"Content-Type: text/plain; charset=UTF-8\r\n\r\n"_s
                  + kPieces[0] + kPieces[1] + kPieces[2]);
    EXPECT_EQ(store.storedInto, folder);
    // A successful join shows no message box.
    EXPECT_EQ(modal.count(), 0);
}

TEST_F(ReassemblyTest, MissingDamagedAndHostilePartsAreRefusedWithTheirMessage)
{
    const QString p1 = PartText(u"1"_s, u"3"_s, kEnclosedHeader + u"\r\n"_s + kPieces[0]);
    const QString p2 = PartText(u"2"_s, u"3"_s, kPieces[1]);
    const QString p3 = PartText(u"3"_s, u"3"_s, kPieces[2]);
    // Each case names the row to select and the box expected. A selected number of 0 or -1 counts
    // as no part, 201 and 99999 as too many. With total 0 the parts never say how many there are,
    // so they count as incomplete. In the repeated case three rows carry parts of a total of 3,
    // but only numbers 1 and 2 occur, so counting rows would wrongly find it complete.
    const struct {
        const char* name;
        QStringList texts;
        int selected;
        int box;
    } cases[] = {
        {"not a part", {Filler(1), p1, p2}, 0, NotSplitMessageStringId},
        {"part 3 of 3 missing", {p1, p2}, 1, SplitPartsMissingStringId},
        {"part 1 missing", {p2, p3}, 0, SplitPartsMissingStringId},
        {"another message's part 3",
         {p1, p2, PartText(u"3"_s, u"3"_s, kPieces[2], u"other@example.jp"_s)},
         0,
         SplitPartsMissingStringId},
        {"number 0", {PartText(u"0"_s, u"3"_s, kPieces[0]), p2, p3}, 0, NotSplitMessageStringId},
        {"number -1", {PartText(u"-1"_s, u"3"_s, kPieces[0]), p2, p3}, 0, NotSplitMessageStringId},
        {"number 99999", {PartText(u"99999"_s, u"3"_s, kPieces[0]), p1, p2}, 0, TooManySplitPartsStringId},
        {"number 201", {PartText(u"201"_s, u"201"_s, kPieces[0]), p1, p2}, 0, TooManySplitPartsStringId},
        {"total 0",
         {PartText(u"1"_s, u"0"_s, kEnclosedHeader + u"\r\n"_s), PartText(u"2"_s, u"0"_s, kPieces[1])},
         0,
         SplitPartsMissingStringId},
        {"a part repeated, the last one missing", {p1, p2, p2}, 0, SplitPartsMissingStringId},
        {"hostile numbers beside whole parts are passed over",
         {PartText(u"-1"_s, u"3"_s, u"x\r\n"_s), PartText(u"0"_s, u"3"_s, u"x\r\n"_s),
          PartText(u"99999"_s, u"3"_s, u"x\r\n"_s), p1, p2},
         3,
         SplitPartsMissingStringId},
    };
    for (const auto& c : cases) {
        Show(c.texts);
        SelectRow(c.selected);
        // The boxes add up over the cases, so each one is measured against the count before its
        // own call.
        const int boxes = modal.count();
        list->ReassembleSplitMessage();
        EXPECT_TRUE(store.received.isEmpty()) << c.name;
        // This has to be an ASSERT: without a box in the list, last() below would have nothing to
        // return.
        ASSERT_EQ(modal.count(), boxes + 1) << c.name;
        EXPECT_EQ(modal.texts().last(), StringTableText(c.box)) << c.name;
    }
}

TEST_F(ReassemblyTest, RepeatedPartsAndHostileNeighboursStillJoinTheWholeMessageOnce)
{
    const QString p1 = PartText(u"1"_s, u"2"_s, kEnclosedHeader + u"\r\n"_s + kPieces[0]);
    const QString p2 = PartText(u"2"_s, u"2"_s, kPieces[1]);
    // Row 1 holds part 1, rows 2 and 3 both hold part 2, and the rows at either end carry numbers
    // outside the valid range.
    Show({PartText(u"-1"_s, u"2"_s, u"x\r\n"_s), p1, p2, p2, PartText(u"0"_s, u"2"_s, u"x\r\n"_s)});
    SelectRow(1);
    CRegList::PartTable parts{};
    // Two parts are found although three rows carry valid numbers. The table is indexed by part
    // number less one and holds rows: parts[0] is row 1. The table starts zeroed, so the -1 of an
    // unused entry is written by the call; a 0 there would mean row 0.
    ASSERT_EQ(list->FindAllParts(1, parts), 2);
    EXPECT_EQ(parts[0], 1);
    EXPECT_EQ(parts[2], -1);
    list->ReassembleSplitMessage();
    ASSERT_EQ(store.received.size(), 1);
    // The pieces must follow the blank line directly, once each; a second copy of part 2 would
    // break the ending.
    EXPECT_TRUE(store.received[0].endsWith(u"\r\n\r\n"_s + kPieces[0] + kPieces[1])) << store.received[0].toStdString();
}

}  // namespace
