// The joined texts of the selection: which messages, in which order, and each export form. A
// stored text ends in the end-of-data line, which every unstuffed form drops with the line end
// before it.

#include "reg_list_reload_fixture.h"
#include "reg_list_test_access.h"

#include <QItemSelectionModel>

namespace {

// A stored message: header, empty line, a dot-stuffed body and the end marker.
QString JoinedStoredText(int n, const QString& extraHeader = {})
{
    return u"From: 差出人%1 <sender%1@example.jp>\r\nDate: Mon, 1 Jan 2024 10:00:0%2 +0900\r\n"_s.arg(n).arg(n % 10)
           + u"Subject: 件名%1\r\nMessage-Id: <j%1@example.jp>\r\n"_s.arg(n) + extraHeader + u"\r\n本文%1\r\n"_s.arg(n)
           + u"..dot line\r\n.\r\n"_s;
}

class JoinedTextTest : public ListFixture {
protected:
    // Writes the folder's three files for the texts, offsets and lengths counted here in bytes;
    // extraLength lengthens the last index record past the end of the ".mbx".
    void WriteStoredFolder(const QStringList& texts, quint32 extraLength = 0)
    {
        QString mailbox, index, status;
        quint32 offset = 0;
        for (qsizetype i = 0; i < texts.size(); ++i) {
            quint32 length = quint32(texts[i].size() * 2);
            if (i + 1 == texts.size())
                length += extraLength;
            index
                += QString::number(offset) + u"\r\n"_s + QString::number(length)
                   + u"\r\nsender@example.jp\r\nto@example.jp\r\n件名\r\n1700000000\r\n00\r\n<j%1@example.jp>"_s.arg(i)
                   + u'\x01' + u'\x01' + u"\r\n"_s;
            status += u"10000\r\n"_s;
            mailbox += texts[i];
            offset += quint32(texts[i].size() * 2);
        }
        folder_ = Folder(u"受信"_s);
        WriteFolder(folder_, status, index);
        ASSERT_TRUE(WriteBytes(GetMailboxPath(folder_), Utf16(mailbox)));
        ASSERT_EQ(RegListTestAccess::Show(*list, folder_), int(texts.size()));
    }
    void SelectRows(std::initializer_list<int> rows)
    {
        list->selectionModel()->clearSelection();
        for (const int row : rows)
            list->selectionModel()->select(list->ListModel()->index(row, CRegList::kSubjectColumn),
                                           QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }

    const ScopedSetting<int> viewByEuc_{ViewByEuc, 0};
    const ScopedSetting<int> excludeLog_{ExcludeKorviLogId, 0};
    const ScopedSetting<int> regulate_{RegulateViewHeader, 3};
    QString folder_;
};

TEST_F(JoinedTextTest, TextsFollowTheSelectionTopDownOrBottomUpAndNameTheirItems)
{
    const QStringList texts{JoinedStoredText(0), JoinedStoredText(1), JoinedStoredText(2), JoinedStoredText(3)};
    WriteStoredFolder(texts);
    SelectRows({3, 0, 2});

    QString joined;
    QList<int> items;
    list->ReadSelectionJoined(&joined, false, CRegList::kExportAsStored, false, false, false, &items);
    EXPECT_EQ(joined, texts[0] + texts[2] + texts[3]);
    EXPECT_EQ(items, (QList<int>{0, 2, 3}));
    EXPECT_EQ(list->SelectionLength(false), 2 * (texts[0].size() + texts[2].size() + texts[3].size()));

    list->ReadSelectionJoined(&joined, false, CRegList::kExportAsStored, false, true, false, &items);
    EXPECT_EQ(joined, texts[3] + texts[2] + texts[0]);
    EXPECT_EQ(items, (QList<int>{3, 2, 0}));

    list->selectionModel()->clearSelection();
    list->ReadSelectionJoined(&joined, false, CRegList::kExportAsStored, false, false, false, &items);
    EXPECT_TRUE(joined.isEmpty());
    EXPECT_TRUE(items.isEmpty());
}

TEST_F(JoinedTextTest, AMessagePastTheEndOfTheMailboxIsLeftOutOfTextAndItems)
{
    const QStringList texts{JoinedStoredText(0), JoinedStoredText(1), JoinedStoredText(2)};
    WriteStoredFolder(texts, 2);
    SelectRows({0, 1, 2});

    QString joined;
    QList<int> items;
    list->ReadSelectionJoined(&joined, false, CRegList::kExportAsStored, false, false, false, &items);
    EXPECT_EQ(joined, texts[0] + texts[1]);
    // The copy builds index and status lines from these items: the skipped message must not be
    // counted, or every later offset in the target would be wrong.
    EXPECT_EQ(items, (QList<int>{0, 1}));
}

TEST_F(JoinedTextTest, AClosedThreadBringsItsHiddenRepliesBehindItsHead)
{
    const QStringList texts{JoinedStoredText(0), JoinedStoredText(1), JoinedStoredText(2), JoinedStoredText(3)};
    WriteStoredFolder(texts);
    // Thread order: 2, its replies 0 and 3, then the head 1. Head 2 is closed.
    const std::vector<int> order{2, 0, 3, 1};
    RegListTestAccess::SetThreadOrder(*list, order);
    list->MutableItem(0)->threadDepth = 1;
    list->MutableItem(3)->threadDepth = 2;
    list->MutableItem(2)->replyState |= CRegList::kThreadClosedBit;
    const ScopedSetting<int> threads(ThreadViewFlag, 1);
    SelectRows({1, 2});

    QString joined;
    QList<int> items;
    list->ReadSelectionJoined(&joined, false, CRegList::kExportAsStored, false, false, true, &items);
    EXPECT_EQ(items, (QList<int>{1, 2, 0, 3}));
    EXPECT_EQ(joined, texts[1] + texts[2] + texts[0] + texts[3]);
    EXPECT_EQ(list->SelectionLength(true), 2 * (texts[0].size() + texts[1].size() + texts[2].size() + texts[3].size()));

    list->ReadSelectionJoined(&joined, false, CRegList::kExportAsStored, false, false, false, &items);
    EXPECT_EQ(items, (QList<int>{1, 2}));

    // An open head brings nothing more.
    list->MutableItem(2)->replyState &= quint8(~CRegList::kThreadClosedBit);
    list->ReadSelectionJoined(&joined, false, CRegList::kExportAsStored, false, false, true, &items);
    EXPECT_EQ(items, (QList<int>{1, 2}));
}

TEST_F(JoinedTextTest, AnEucTextIsDecodedOnlyWhenAskedAndTheViewSwitchIsOn)
{
    // "日本" in EUC-JP is C6 FC CB DC; in Shift_JIS 93 FA 96 7B: one character per byte.
    const QString header = u"Subject: "_s + QChar(0xC6) + QChar(0xFC) + QChar(0xCB) + QChar(0xDC) + u"\r\n\r\n.\r\n"_s;
    const QString sjis = u"Subject: "_s + QChar(0x93) + QChar(0xFA) + QChar(0x96) + QChar(0x7B) + u"\r\n\r\n.\r\n"_s;
    WriteStoredFolder({header});
    SelectRows({0});
    QString joined;
    list->ReadSelectionJoined(&joined, true, CRegList::kExportAsStored, false, false, false);
    EXPECT_EQ(joined, header);
    const ScopedSetting<int> euc(ViewByEuc, 1);
    list->ReadSelectionJoined(&joined, false, CRegList::kExportAsStored, false, false, false);
    EXPECT_EQ(joined, header);
    list->ReadSelectionJoined(&joined, true, CRegList::kExportAsStored, false, false, false);
    EXPECT_EQ(joined, sjis);
}

TEST_F(JoinedTextTest, TheSelectionJoinedAsAMailboxHasOneSeparatorLinePerMessage)
{
    const QStringList texts{JoinedStoredText(1), JoinedStoredText(2)};
    WriteStoredFolder(texts);
    SelectRows({0, 1});
    QString joined;
    list->ReadSelectionJoined(&joined, false, CRegList::kExportAsStored, true, false, false);
    const QString entry1 = u"From sender1@example.jp Mon, 1 Jan 2024 10:00:01 +0900\r\n"_s
                           + u"From: 差出人1 <sender1@example.jp>\r\nDate: Mon, 1 Jan 2024 10:00:01 +0900\r\n"_s
                           + u"Subject: 件名1\r\nMessage-Id: <j1@example.jp>\r\n\r\n本文1\r\n.dot line\r\n"_s;
    const QString entry2 = u"\r\nFrom sender2@example.jp Mon, 1 Jan 2024 10:00:02 +0900\r\n"_s
                           + u"From: 差出人2 <sender2@example.jp>\r\nDate: Mon, 1 Jan 2024 10:00:02 +0900\r\n"_s
                           + u"Subject: 件名2\r\nMessage-Id: <j2@example.jp>\r\n\r\n本文2\r\n.dot line\r\n"_s;
    EXPECT_EQ(joined, entry1 + entry2);
}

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
    const QString withoutStatus
        = u"From: 山田 <yamada@example.jp>\r\nX-Korvi-Log: r.mbx 0 10\r\nSubject: 挨拶\r\n\r\n本文\r\n..\r\nFrom me\r\n.\r\n"_s;
    const QString withoutLog
        = u"From: 山田 <yamada@example.jp>\r\nSubject: 挨拶\r\n\r\n本文\r\n..\r\nFrom me\r\n.\r\n"_s;
    const QString unstuffed
        = u"From: 山田 <yamada@example.jp>\r\nX-Korvi-Status: 1\r\nX-Korvi-Log: r.mbx 0 10\r\n"_s
          u"Subject: 挨拶\r\nX-Korvi-Status2: 2\r\n\r\n本文\r\n.\r\nFrom me"_s;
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
    EXPECT_EQ(RegulateViewHeader, 1);
    EXPECT_FALSE(text.contains(u"X-Mailer"_s)) << qPrintable(text);
    EXPECT_TRUE(text.contains(u"挨拶"_s)) << qPrintable(text);
    EXPECT_TRUE(text.endsWith(u"\r\n\r\n.本文"_s)) << qPrintable(text);
}

}  // namespace
