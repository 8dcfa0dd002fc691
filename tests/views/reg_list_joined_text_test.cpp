// The joined texts of the selection: which messages, in which order, and each export form. A
// stored text ends in the end-of-data line, which every unstuffed form drops with the line end
// before it.

#include "reg_list_reload_fixture.h"
#include "reg_list_test_access.h"
#include "views/list/message_list_model.h"

#include <QFile>
#include <QItemSelectionModel>

namespace {

// A stored message: header, empty line, a dot-stuffed body and the end marker.
QString JoinedStoredText(int n, const QString& extraHeader = {})
{
    // The seconds come from n % 10, so the date keeps its two-digit form for large n: message 12
    // is dated 10:00:02. The body line starts with two dots, so a form that undoes the stuffing
    // shows ".dot line", while the stored form keeps both dots.
    return u"From: 差出人%1 <sender%1@example.jp>\r\nDate: Mon, 1 Jan 2024 10:00:0%2 +0900\r\n"_s.arg(n).arg(n % 10)
           + u"Subject: 件名%1\r\nMessage-Id: <j%1@example.jp>\r\n"_s.arg(n) + extraHeader + u"\r\n本文%1\r\n"_s.arg(n)
           + u"..dot line\r\n.\r\n"_s;
}

// Fixture for the selection's joined texts. A test first writes a folder whose item numbers match
// the positions in its text list, then selects rows, then compares what the writer leaves in a
// file with text put together from the same list.
class JoinedTextTest : public ListFixture {
protected:
    // Writes the folder's three files for the texts, offsets and lengths counted here in bytes;
    // extraLength lengthens the last index record past the end of the ".mbx".
    void WriteStoredFolder(const QStringList& texts, quint32 extraLength = 0)
    {
        QString mailbox, index, status;
        quint32 offset = 0;
        for (qsizetype i = 0; i < texts.size(); ++i) {
            // Index offsets and lengths count bytes, while size() counts UTF-16 units of two bytes
            // each, hence the factor 2.
            quint32 length = quint32(texts[i].size() * 2);
            if (i + 1 == texts.size())
                length += extraLength;
            // One index record is eight CR LF ended lines: offset, length, sender, recipient,
            // subject, time, a "00" line and the ids. The ids line holds the own id, then a second
            // id left empty here, each closed by the character 1.
            index
                += QString::number(offset) + u"\r\n"_s + QString::number(length)
                   + u"\r\nsender@example.jp\r\nto@example.jp\r\n件名\r\n1700000000\r\n00\r\n<j%1@example.jp>"_s.arg(i)
                   + u'\x01' + u'\x01' + u"\r\n"_s;
            status += u"10000\r\n"_s;
            mailbox += texts[i];
            // The offset advances by the real text size and not by the recorded length, so
            // extraLength never shifts a record's start; only the last record's end moves past the
            // mailbox.
            offset += quint32(texts[i].size() * 2);
        }
        folder_ = Folder(u"受信"_s);
        WriteFolder(folder_, status, index);
        ASSERT_TRUE(WriteBytes(GetMailboxPath(folder_), Utf16(mailbox)));
        // The list must report as many items as there are texts; otherwise the row numbers used by
        // the tests would not stand for the messages they mean.
        ASSERT_EQ(RegListTestAccess::Show(*list, folder_, std::max(1000, int(texts.size()))), int(texts.size()));
    }
    void SelectRows(std::initializer_list<int> rows)
    {
        // The loop below only adds rows, so an earlier selection has to go first or it would stay
        // part of the next joined text.
        list->selectionModel()->clearSelection();
        for (const int row : rows)
            list->selectionModel()->select(list->ListModel()->index(row, CRegList::kSubjectColumn),
                                           QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }

    // What the writer appends to a file that starts empty, read back as UTF-16.
    QString Written(bool decodeEuc, int exportForm, bool mboxForm, bool backwards, bool withHidden)
    {
        const QString path = Folder(u"書き出し.txt"_s);
        // The writer appends, so text left by an earlier call in the same test would otherwise
        // stand in front of the new one.
        QFile::remove(path);
        EXPECT_TRUE(list->WriteSelectionTexts(decodeEuc, exportForm, mboxForm, backwards, withHidden, path, false));
        // A missing file is read as empty text, so a selection that writes nothing can be checked
        // without asking whether the file was created.
        return QFile::exists(path) ? ReadUtf16Le(path) : QString();
    }

    // These members give each test the same starting settings, whatever the process held before. A
    // test that needs another value declares its own ScopedSetting, which holds to the end of its
    // scope.
    const ScopedSetting<int> viewByEuc_{ViewByEuc, 0};
    const ScopedSetting<int> excludeLog_{ExcludeKorviLogId, 0};
    const ScopedSetting<int> regulate_{RegulateViewHeader, 3};
    QString folder_;
};

TEST_F(JoinedTextTest, TextsFollowTheSelectionTopDownOrBottomUpAndNameTheirItems)
{
    const QStringList texts{JoinedStoredText(0), JoinedStoredText(1), JoinedStoredText(2), JoinedStoredText(3)};
    WriteStoredFolder(texts);
    // The rows are picked out of order on purpose: the result has to follow the rows, 0, 2, 3, and
    // not the order of picking.
    SelectRows({3, 0, 2});

    QString joined = Written(false, CRegList::kExportAsStored, false, false, false);
    EXPECT_EQ(joined, texts[0] + texts[2] + texts[3]);
    // The length is in bytes, so it is twice the number of UTF-16 units in the three texts.
    EXPECT_EQ(list->SelectionTextLength(false, -1, 3, false),
              2 * (texts[0].size() + texts[2].size() + texts[3].size()));

    joined = Written(false, CRegList::kExportAsStored, false, true, false);
    EXPECT_EQ(joined, texts[3] + texts[2] + texts[0]);

    list->selectionModel()->clearSelection();
    // With nothing selected the writer still has to return true, since Written expects success;
    // only the text is empty.
    joined = Written(false, CRegList::kExportAsStored, false, false, false);
    EXPECT_TRUE(joined.isEmpty());
}

TEST_F(JoinedTextTest, TheJoinedTextInMemoryHoldsWhatTheWriterWritesAndNamesItsItems)
{
    const QStringList texts{JoinedStoredText(0), JoinedStoredText(1), JoinedStoredText(2)};
    // The last record claims two bytes, one UTF-16 unit, more than the mailbox holds.
    WriteStoredFolder(texts, 2);
    SelectRows({2, 0, 1});
    // SelectionLength adds up the lengths the index records give, so it includes the two bytes
    // that are not in the mailbox. The text read later is therefore shorter than this sum.
    EXPECT_EQ(list->SelectionLength(false), 2 * (texts[0].size() + texts[1].size() + texts[2].size()) + 2);

    // The last record reaches past the ".mbx": it is left out of both the text and the items.
    QString joined;
    QList<int> items;
    list->ReadSelectionJoined(&joined, false, CRegList::kExportAsStored, true, true, false, &items);
    EXPECT_EQ(joined, Written(false, CRegList::kExportAsStored, true, true, false));
    EXPECT_EQ(items.size(), 2);

    list->selectionModel()->clearSelection();
    // The string still holds the text of the call above, so this also shows that the call replaces
    // its content instead of appending to it.
    list->ReadSelectionJoined(&joined, false, CRegList::kExportAsStored, false, false, false, &items);
    EXPECT_TRUE(joined.isEmpty());
}

TEST_F(JoinedTextTest, AMessagePastTheEndOfTheMailboxIsLeftOutOfTextAndItems)
{
    const QStringList texts{JoinedStoredText(0), JoinedStoredText(1), JoinedStoredText(2)};
    WriteStoredFolder(texts, 2);
    SelectRows({0, 1, 2});

    const QString joined = Written(false, CRegList::kExportAsStored, false, false, false);
    EXPECT_EQ(joined, texts[0] + texts[1]);
}

TEST_F(JoinedTextTest, AClosedThreadBringsItsHiddenRepliesBehindItsHead)
{
    const QStringList texts{JoinedStoredText(0), JoinedStoredText(1), JoinedStoredText(2), JoinedStoredText(3)};
    WriteStoredFolder(texts);
    // Thread order: 2, its replies 0 and 3, then the head 1. Head 2 is closed.
    const std::vector<int> order{2, 0, 3, 1};
    RegListTestAccess::SetThreadOrder(*list, order);
    // Depths 1 and 2 place items 0 and 3 below item 2 in the thread order set above.
    list->MutableItem(0)->threadDepth = 1;
    list->MutableItem(3)->threadDepth = 2;
    list->MutableItem(2)->replyState |= CRegList::kThreadClosedBit;
    const ScopedSetting<int> threads(ThreadViewFlag, 1);
    // Rows still match item numbers here, so messages 1 and 2 are selected. Neither reply is
    // selected itself: 0 and 3 can enter the text only through their closed head.
    SelectRows({1, 2});

    // Message 1 comes first because its row is higher; the replies then follow directly behind
    // their own head 2.
    QString joined = Written(false, CRegList::kExportAsStored, false, false, true);
    EXPECT_EQ(joined, texts[1] + texts[2] + texts[0] + texts[3]);

    joined = Written(false, CRegList::kExportAsStored, false, false, false);
    EXPECT_EQ(joined, texts[1] + texts[2]);

    // An open head brings nothing more.
    list->MutableItem(2)->replyState &= quint8(~CRegList::kThreadClosedBit);
    joined = Written(false, CRegList::kExportAsStored, false, false, true);
    EXPECT_EQ(joined, texts[1] + texts[2]);
}

TEST_F(JoinedTextTest, AnEucTextIsDecodedOnlyWhenAskedAndTheViewSwitchIsOn)
{
    // "日本" in EUC-JP is C6 FC CB DC; in Shift_JIS 93 FA 96 7B: one character per byte.
    const QString header = u"Subject: "_s + QChar(0xC6) + QChar(0xFC) + QChar(0xCB) + QChar(0xDC) + u"\r\n\r\n.\r\n"_s;
    // The decoded form is Shift_JIS, again with one character per byte, and not the Unicode
    // characters themselves.
    const QString sjis = u"Subject: "_s + QChar(0x93) + QChar(0xFA) + QChar(0x96) + QChar(0x7B) + u"\r\n\r\n.\r\n"_s;
    WriteStoredFolder({header});
    SelectRows({0});
    QString joined;
    // The fixture has ViewByEuc at 0, so the request alone leaves the text as it is. The next call
    // has the switch on without the request, and only the third has both.
    joined = Written(true, CRegList::kExportAsStored, false, false, false);
    EXPECT_EQ(joined, header);
    const ScopedSetting<int> euc(ViewByEuc, 1);
    joined = Written(false, CRegList::kExportAsStored, false, false, false);
    EXPECT_EQ(joined, header);
    joined = Written(true, CRegList::kExportAsStored, false, false, false);
    EXPECT_EQ(joined, sjis);
}

TEST_F(JoinedTextTest, TheSelectionJoinedAsAMailboxHasOneSeparatorLinePerMessage)
{
    const QStringList texts{JoinedStoredText(1), JoinedStoredText(2)};
    WriteStoredFolder(texts);
    SelectRows({0, 1});
    QString joined;
    joined = Written(false, CRegList::kExportAsStored, true, false, false);
    // The separator line takes its address from the From field and its date from the Date field.
    // The first entry has no empty line before it. The end marker is gone, but the entry still
    // ends in a line end.
    const QString entry1 = u"From sender1@example.jp Mon, 1 Jan 2024 10:00:01 +0900\r\n"_s
                           + u"From: 差出人1 <sender1@example.jp>\r\nDate: Mon, 1 Jan 2024 10:00:01 +0900\r\n"_s
                           + u"Subject: 件名1\r\nMessage-Id: <j1@example.jp>\r\n\r\n本文1\r\n.dot line\r\n"_s;
    // The leading CR LF makes the empty line that parts this entry from the one before.
    const QString entry2 = u"\r\nFrom sender2@example.jp Mon, 1 Jan 2024 10:00:02 +0900\r\n"_s
                           + u"From: 差出人2 <sender2@example.jp>\r\nDate: Mon, 1 Jan 2024 10:00:02 +0900\r\n"_s
                           + u"Subject: 件名2\r\nMessage-Id: <j2@example.jp>\r\n\r\n本文2\r\n.dot line\r\n"_s;
    EXPECT_EQ(joined, entry1 + entry2);
}

// 1,500 selected messages go out in two batches, 1,000 and 500: the file is appended to, every
// message once and in order, and the mailbox entry that opens the second batch is separated from
// the last of the first like every other.
TEST_F(JoinedTextTest, ALargeSelectionIsWrittenInBatchesAndAppendedToTheFile)
{
    QStringList texts;
    for (int n = 0; n < 1500; ++n)
        texts.append(JoinedStoredText(n));
    WriteStoredFolder(texts);
    list->selectAll();
    const QString path = Folder(u"追記.txt"_s);
    const QString kept = u"既にある行\r\n"_s;
    ASSERT_TRUE(WriteBytes(path, Utf16(kept)));
    ASSERT_TRUE(list->WriteSelectionTexts(false, CRegList::kExportAsStored, true, false, false, path, false));
    const QString written = ReadUtf16Le(path);
    ASSERT_TRUE(written.startsWith(kept));
    // The pattern needs an empty line before the separator, so 1,500 parts mean 1,499 correct
    // joins. If the one between messages 999 and 1000 lacked its empty line, there would be 1,499
    // parts.
    const QStringList separators = written.mid(kept.size()).split(u"\r\n\r\nFrom sender"_s);
    ASSERT_EQ(separators.size(), 1500);
    for (int n = 0; n < 1500; ++n) {
        // The CR LF in the pattern keeps subject 1 from matching 10 or 100.
        EXPECT_TRUE(separators[n].contains(u"Subject: 件名%1\r\n"_s.arg(n))) << n;
    }

    // A file that cannot be written.
    EXPECT_FALSE(list->WriteSelectionTexts(false, CRegList::kExportAsStored, false, false, false,
                                           Folder(u"無い/フォルダ/書き出し.txt"_s), false));
}

// One row of the table below: the form and mbox switch passed to the conversion, the
// ExcludeKorviLogId value in force during it, and the exact text expected.
struct ExportFormCase {
    const char* name;
    int form;
    bool mbox;
    int excludeLog;
    QString expected;
};

TEST_F(JoinedTextTest, EachExportFormConvertsTheStoredText)
{
    const QString stored
        = u"From: 山田 <yamada@example.jp>\r\nX-Korvi-Status: 1\r\nX-Korvi-Log: r.mbx 0 10\r\n"_s
          u"Subject: 挨拶\r\nX-Korvi-Status2: 2\r\n\r\n本文\r\n..\r\nFrom me\r\n.\r\n"_s;
    // Both status fields go, although they stand apart in the header. The log field, the doubled
    // dot and the end marker stay.
    const QString withoutStatus
        = u"From: 山田 <yamada@example.jp>\r\nX-Korvi-Log: r.mbx 0 10\r\nSubject: 挨拶\r\n\r\n本文\r\n..\r\nFrom me\r\n.\r\n"_s;
    const QString withoutLog
        = u"From: 山田 <yamada@example.jp>\r\nSubject: 挨拶\r\n\r\n本文\r\n..\r\nFrom me\r\n.\r\n"_s;
    // The header is untouched. The line of two dots becomes one dot, and the text ends right after
    // "From me", without a line end.
    const QString unstuffed
        = u"From: 山田 <yamada@example.jp>\r\nX-Korvi-Status: 1\r\nX-Korvi-Log: r.mbx 0 10\r\n"_s
          u"Subject: 挨拶\r\nX-Korvi-Status2: 2\r\n\r\n本文\r\n.\r\nFrom me"_s;
    // The stored text has no Date field, so the separator line ends in a space after the address.
    // The body line "From me" gets a ">" so that it cannot be read as the start of another entry.
    const QString mboxEntry
        = u"\r\nFrom yamada@example.jp \r\nFrom: 山田 <yamada@example.jp>\r\nSubject: 挨拶\r\n\r\n"_s
          u"本文\r\n.\r\n>From me\r\n"_s;
    const ExportFormCase cases[] = {
        {"as stored", CRegList::kExportAsStored, false, 0, stored},
        {"own status fields removed", CRegList::kExportWithoutStatusFields, false, 0, withoutStatus},
        {"log field removed too", CRegList::kExportWithoutStatusFields, false, 1, withoutLog},
        {"mbox entry after another", CRegList::kExportWithoutStatusFields, true, 1, mboxEntry},
        {"dot-stuffing undone", CRegList::kExportUnstuffed, false, 0, unstuffed},
        {"dot-stuffing undone, mbox ignored", CRegList::kExportUnstuffed, true, 0, unstuffed},
    };
    for (const ExportFormCase& c : cases) {
        const ScopedSetting<int> exclude(ExcludeKorviLogId, c.excludeLog);
        QString text;
        // The last argument says that another entry comes before this one. It is true for each
        // case, yet only the mbox entry gains a leading line end from it.
        CRegList::ConvertForExport(&text, stored, c.form, c.mbox, true);
        EXPECT_EQ(text, c.expected) << c.name << "\n" << qPrintable(text);
    }
}

TEST_F(JoinedTextTest, TheSummaryFormReplacesTheHeaderWhateverTheViewSetting)
{
    const QString stored
        = u"From: 山田 <yamada@example.jp>\r\nTo: b@example.jp\r\nSubject: 挨拶\r\n"_s
          u"Date: Mon, 1 Jan 2024 10:00:00 +0900\r\nX-Mailer: test\r\n\r\n..本文\r\n.\r\n"_s;
    const ScopedSetting<int> raw(RegulateViewHeader, 1);
    QString text;
    CRegList::ConvertForExport(&text, stored, CRegList::kExportListing, false, false);
    // The setting must read 1 after the call too, so a conversion that needs another value for its
    // summary has to put the old one back.
    EXPECT_EQ(RegulateViewHeader, 1);
    EXPECT_FALSE(text.contains(u"X-Mailer"_s)) << qPrintable(text);
    EXPECT_TRUE(text.contains(u"挨拶"_s)) << qPrintable(text);
    // The body follows the empty line with its first dot unstuffed and its end marker removed.
    EXPECT_TRUE(text.endsWith(u"\r\n\r\n.本文"_s)) << qPrintable(text);
}

}  // namespace

namespace {

// One whole group of eight index lines for message n.
QString FolderTextGroup(int n)
{
    // The offset equals n and the subject and both ids carry it, so a parsed record shows which
    // group it came from.
    return u"%1\r\n100\r\nfrom@example.jp\r\nto@example.jp\r\n件名%1\r\n1700000000\r\n00\r\n<g%1@example.jp>"_s.arg(n)
           + u'\x01' + u"<p%1@example.jp>"_s.arg(n) + u'\x01' + u"\r\n"_s;
}

TEST(FolderTextRecords, OnlyAWholeGroupOfEightIndexLinesGivesARecord)
{
    // Three whole groups and six lines of a fourth.
    const QString index
        = FolderTextGroup(0) + FolderTextGroup(1) + FolderTextGroup(2) + u"300\r\n100\r\na\r\nb\r\nc\r\n1\r\n"_s;
    // The status text has a fourth line, so the failure for item 3 below comes from its incomplete
    // index group alone. The 3 in the third line is the mark expected for item 2.
    const QString status = u"11000\r\n10000\r\n10130\r\n10000\r\n"_s;
    MessageListRecord record;
    ASSERT_TRUE(CRegList::ParseItemFromFolderTexts(2, index, status, &record));
    EXPECT_EQ(record.offset, 2u);
    EXPECT_EQ(record.subject, u"件名2"_s);
    EXPECT_EQ(record.messageId, u"<g2@example.jp>"_s);
    EXPECT_EQ(record.mark, 3);
    EXPECT_FALSE(CRegList::ParseItemFromFolderTexts(3, index, status, &record));
    // Item 0 has a whole index group, but without a status line there is no record.
    EXPECT_FALSE(CRegList::ParseItemFromFolderTexts(0, index, QString(), &record));
    EXPECT_FALSE(CRegList::ParseItemFromFolderTexts(-1, index, status, &record));

    // Reading the ids needs no status text, but the same rule holds: group 3 breaks off before its
    // ids line and gives nothing.
    QString own, parent;
    ASSERT_TRUE(CRegList::ReadIdsFromIndexText(1, index, &own, &parent));
    EXPECT_EQ(own, u"<g1@example.jp>"_s);
    EXPECT_EQ(parent, u"<p1@example.jp>"_s);
    EXPECT_FALSE(CRegList::ReadIdsFromIndexText(3, index, &own, &parent));
    EXPECT_FALSE(CRegList::ReadIdsFromIndexText(0, QString(), &own, &parent));
}

}  // namespace
