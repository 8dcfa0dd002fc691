// The list's collections of message fields for other code: the news articles whose bodies are to
// be fetched (by mark, by selection, by the thread-property bits of a group folder), the senders
// of the selection, an item's header and the selection's length.

#include "reg_list_reload_fixture.h"
#include "reg_list_test_access.h"

#include "mail/dot_stuffing.h"
#include "resources/string_ids.h"
#include "resources/string_table.h"
#include "views/list/message_list_model.h"

#include <QItemSelectionModel>

namespace {

struct Article {
    QString from;
    QString threadFlags;  // index line 7
    int mark = 0;
    QString body = u"本文\r\n"_s;
};

class MessageTextsTest : public ListFixture {
protected:
    void SetUp() override
    {
        ListFixture::SetUp();
        folder = Folder(u"fj.test"_s);
    }
    // Builds the folder's three files side by side, so entry i of each describes the same article.
    // With show false the list never loads the folder, and what a test then collects has to come
    // from the files.
    void Write(const std::vector<Article>& articles, bool show = true)
    {
        QString mailbox, index, status;
        for (size_t i = 0; i < articles.size(); ++i) {
            const Article& a = articles[i];
            // Stuffing comes before the length is taken, because the index has to give the size of
            // the text as it lies in the mailbox.
            const QString stored = ApplyDotStuffing(u"From: "_s + a.from + u"\r\nSubject: 記事"_s + QString::number(i)
                                                        + u"\r\nMessage-ID: <a"_s + QString::number(i)
                                                        + u"@example.jp>\r\n\r\n"_s + a.body,
                                                    true);
            // Offset and length are bytes of UTF-16, hence twice the QString size. The offset is
            // the mailbox size before this article is appended, so the append has to stay last in
            // the loop. The literal is split after \x01 because the escape would otherwise take in
            // the digit 2 as well.
            index += QString::number(mailbox.size() * 2) + u"\r\n"_s + QString::number(stored.size() * 2) + u"\r\n"_s
                     + a.from + u"\r\nfj.test\x01" u"2\r\n記事"_s + QString::number(i) + u"\r\n1700000000\r\n"_s
                     + a.threadFlags + u"\r\n<a"_s + QString::number(i) + u"@example.jp>\x01\x01\r\n"_s;
            // The mark is the fourth character of the status line: mark 3 gives 10030.
            status += u"100"_s + QString::number(a.mark) + u"0\r\n"_s;
            mailbox += stored;
        }
        // A failed ASSERT leaves only this helper; the calling test goes on and fails further
        // down.
        ASSERT_TRUE(WriteBytes(folder, Utf16(status)));
        ASSERT_TRUE(WriteBytes(GetIndexPath(folder), Utf16(index)));
        ASSERT_TRUE(WriteBytes(GetMailboxPath(folder), Utf16(mailbox)));
        if (show) {
            ASSERT_EQ(RegListTestAccess::Show(*list, folder), int(articles.size()));
        }
    }
    // Clears first, so the given rows are the whole selection and not an addition to the last one.
    void Select(std::initializer_list<int> rows)
    {
        list->selectionModel()->clearSelection();
        for (const int row : rows)
            list->selectionModel()->select(list->ListModel()->index(row, CRegList::kSubjectColumn),
                                           QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }
    QString folder;
};

TEST_F(MessageTextsTest, GroupArticlesWithBothBodyBitsAreCollectedLeavingOutExcludedSenders)
{
    // The flags are hexadecimal. 06 and 0F contain both 0x02 and 0x04, while 02 and 04 have one of
    // them each, which leaves items 0, 2 and 4.
    Write({{u"a@example.jp"_s, u"06"_s},
           {u"b@example.jp"_s, u"02"_s},
           {u"Cee <C@Example.jp>"_s, u"06"_s},
           {u"d@example.jp"_s, u"04"_s},
           {u"e@example.jp"_s, u"0F"_s}},
          false);
    QStringList ids;
    std::vector<int> items;
    EXPECT_EQ(list->CollectGroupArticles(folder, &ids, &items, QString()), 3);
    EXPECT_EQ(ids, (QStringList{u"a0@example.jp"_s, u"a2@example.jp"_s, u"a4@example.jp"_s}));
    EXPECT_EQ(items, (std::vector<int>{0, 2, 4}));
    // Senders compare without case, each entry ended by a comma.
    EXPECT_EQ(list->CollectGroupArticles(folder, &ids, &items, u"x@example.jp,c@example.jp,"_s), 2);
    EXPECT_EQ(items, (std::vector<int>{0, 4}));
    // Only a folder's own ".ctx" names a group folder.
    EXPECT_EQ(list->CollectGroupArticles(GetIndexPath(folder), &ids, &items, QString()), 0);
    // The previous call left ids filled, so a refused folder must still empty the caller's list.
    EXPECT_TRUE(ids.isEmpty());
}

TEST_F(MessageTextsTest, MarkedArticlesGiveTheirGroupIdAndItemWithoutAngleBrackets)
{
    const ScopedSetting<int> newsMark(MarkNumForNews, 3);
    // With the news mark set to 3, articles 0 and 2 match and article 1, marked 2, does not.
    Write({{u"a@example.jp"_s, u"00"_s, 3}, {u"b@example.jp"_s, u"00"_s, 2}, {u"c@example.jp"_s, u"00"_s, 3}});
    QStringList texts, ids;
    std::vector<int> items;
    EXPECT_EQ(list->CollectMarkedForBodyFetch(&texts, &ids, &items, 10), 2);
    EXPECT_EQ(texts, (QStringList{u"fj.test"_s, u"fj.test"_s}));
    EXPECT_EQ(ids, (QStringList{u"a0@example.jp"_s, u"a2@example.jp"_s}));
    EXPECT_EQ(items, (std::vector<int>{0, 2}));
    // The last argument caps the result: two articles match, but 1 yields one and 0 yields none.
    EXPECT_EQ(list->CollectMarkedForBodyFetch(&texts, &ids, &items, 1), 1);
    EXPECT_EQ(list->CollectMarkedForBodyFetch(&texts, &ids, &items, 0), 0);

    Select({1, 2});
    // The marks play no part here: row 1 is collected although its mark is 2.
    EXPECT_EQ(list->CollectSelectedForBodyFetch(&ids, &items, 10), 2);
    EXPECT_EQ(ids, (QStringList{u"a1@example.jp"_s, u"a2@example.jp"_s}));
}

TEST_F(MessageTextsTest, SelectedSendersSplitIntoAddressAndNameWithinTheLimit)
{
    Write({{u"山田 <yamada@example.jp>"_s, u"00"_s}, {u"<>"_s, u"00"_s}, {u"plain@example.jp"_s, u"00"_s}});
    Select({0, 1, 2});
    QStringList addresses, names;
    // The sender <> has no address and is left out, so three selected rows give two entries.
    EXPECT_EQ(list->GetSelectedSenders(&addresses, &names, 3), 2);
    EXPECT_EQ(addresses, (QStringList{u"yamada@example.jp"_s, u"plain@example.jp"_s}));
    EXPECT_EQ(names.value(0), u"山田"_s);
    // Three rows against a limit of 2 give nothing at all, not the first two; the marked articles
    // above are cut off at their limit instead.
    EXPECT_EQ(list->GetSelectedSenders(&addresses, &names, 2), 0);
}

TEST_F(MessageTextsTest, ItemHeaderAndSelectionLengthComeFromTheStoredTexts)
{
    // The second body is 30000 characters, about 60 KB in the file, so its header has to be found
    // without the whole message.
    Write({{u"a@example.jp"_s, u"00"_s}, {u"b@example.jp"_s, u"00"_s, 0, QString(30000, u'x') + u"\r\n"_s}});
    QString header;
    list->ReadItemHeader(&header, 0);
    EXPECT_EQ(header, u"From: a@example.jp\r\nSubject: 記事0\r\nMessage-ID: <a0@example.jp>\r\n"_s);
    // A long message: only its start is read, and the header is still whole.
    list->ReadItemHeader(&header, 1);
    EXPECT_TRUE(header.endsWith(u"<a1@example.jp>\r\n"_s));
    list->ReadItemHeader(&header, 5);
    // Row 5 does not exist in a list of two; the header left from the call before must be emptied.
    EXPECT_TRUE(header.isEmpty());

    Select({0, 1});
    // One operand is widened first so that the addition itself is done in 64 bits.
    const qint64 both = qint64(list->Items()[0].length) + list->Items()[1].length;
    EXPECT_EQ(list->SelectionTextLength(false, -1, 10, false), both);
    EXPECT_EQ(list->SelectionTextLength(false, -1, 1, false), list->Items()[0].length);
    // From -1 with a count of 1 the length is that of row 0; from 2 with the last flag set it is
    // that of row 1. The two bodies differ so much in size that the rows cannot be confused.
    EXPECT_EQ(list->SelectionTextLength(false, 2, 1, true), list->Items()[1].length);
}

}  // namespace
