// The reading view's text of a stored message under the display settings, and the EUC-JP
// readings of texts that arrived in EUC-JP unlabelled.
#include "mail/mail_manager.h"

#include "foundation/mailer_settings.h"
#include "mail/stored_message_views.h"
#include "support/scoped_setting.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Three header lines, which is where the line counts of 3 in the tests below come from.
const QString kViewHeader = u"From: 山田 <yamada@example.jp>\r\nSubject: 見積\r\nX-Mailer: test\r\n"_s;
// Begins with the empty line that ends the header, so that joining the two constants gives a
// complete message.
const QString kBody = u"\r\n本文です。\r\n"_s;

// Registers itself as the current views object for as long as it lives and then puts the earlier
// one back. It has to be a local variable in a block, so that edit mode ends with the block.
class EditingView : public StoredMessageViews {
public:
    EditingView() { previous_ = SetStoredMessageViews(this); }
    ~EditingView() override { SetStoredMessageViews(previous_); }
    bool IsMessageEditMode() override { return true; }

private:
    StoredMessageViews* previous_ = nullptr;
};

TEST(MessageViewText, HeaderShownAsTheSettingsSay)
{
    const ScopedSetting<int> html(DisplayHtmlMail, 0), edit(EnableHeaderEdit, 0), level(RegulateViewHeader, 1),
        euc(ViewByEuc, 0);
    const CMailManeger manager;
    const QString message = kViewHeader + kBody;
    struct Case {
        const char* name;
        int level;
        int displayHtml;
        bool marker;
        QString view;
        int lines;
    };
    // Level 1 shows the header and level 2 drops it together with the empty line after it, giving
    // 0 header lines. The marker is a backspace character between header and body. Under HTML
    // display neither level nor marker has an effect.
    const Case cases[] = {
        {"whole header", 1, 0, false, message, 3},
        {"whole header with its end marker", 1, 0, true, kViewHeader + u"\b"_s + kBody, 3},
        {"body alone, its empty line dropped", 2, 0, true, u"本文です。\r\n"_s, 0},
        {"HTML display takes the whole text", 2, 1, true, message, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RegulateViewHeader = c.level;
        DisplayHtmlMail = c.displayHtml;
        // MakeViewText takes the text by reference and may convert it in place, so every case
        // starts from a fresh copy.
        QString text = message;
        QString view;
        int lines = -1;
        manager.MakeViewText(text, &view, &lines, c.marker);
        EXPECT_EQ(view, c.view);
        EXPECT_EQ(lines, c.lines);
    }
}

TEST(MessageViewText, SummaryGivesWayToTheHeaderOnlyWhileTheViewEditsIt)
{
    const ScopedSetting<int> html(DisplayHtmlMail, 0), edit(EnableHeaderEdit, 1), level(RegulateViewHeader, 0),
        euc(ViewByEuc, 0);
    const CMailManeger manager;
    QString text = kViewHeader + kBody;
    QString summaryView, editView;
    int summaryLines = 0, editLines = 0;
    // No editing view is registered yet, so level 0 gives the summary here although header editing
    // is enabled. The same call inside the block gives the full header.
    manager.MakeViewText(text, &summaryView, &summaryLines, false);
    {
        EditingView editing;
        manager.MakeViewText(text, &editView, &editLines, false);
    }
    EXPECT_EQ(editView, kViewHeader + kBody);
    EXPECT_EQ(editLines, 3);
    // The summary drops X-Mailer, keeps the body whole and counts its own lines.
    EXPECT_FALSE(summaryView.contains(u"X-Mailer"_s));
    EXPECT_TRUE(summaryView.endsWith(kBody));
    // The expected count is the number of line breaks in front of the body, so the test does not
    // fix which fields the summary shows.
    EXPECT_EQ(summaryLines, summaryView.left(summaryView.size() - kBody.size()).count(u'\n'));
}

// "日本語のテキストです。よろしくお願いします。" in EUC-JP (iconv), one character per byte.
const QString kEucBytes = QString::fromLatin1(
    "\xc6\xfc\xcb\xdc\xb8\xec\xa4\xce\xa5\xc6\xa5\xad\xa5\xb9\xa5\xc8\xa4\xc7\xa4\xb9\xa1\xa3\xa4\xe8\xa4\xed"
    "\xa4\xb7\xa4\xaf\xa4\xaa\xb4\xea\xa4\xa4\xa4\xb7\xa4\xde\xa4\xb9\xa1\xa3");

TEST(MessageViewText, EucJpTextIsConvertedOnlyWhenItIsEucJpBytes)
{
    const ScopedSetting<int> convert(ConvEucMailAtReceive, 1);
    const CMailManeger manager;
    QString text = u"Body: "_s + kEucBytes;
    // The ASCII prefix comes through unchanged, since EUC-JP shares those byte values.
    EXPECT_TRUE(manager.ConvertEucText(text));
    EXPECT_EQ(text, u"Body: 日本語のテキストです。よろしくお願いします。"_s);

    // Neither text may be touched. The first has no byte above 0x7F to convert; the second is
    // already decoded, with characters above U+00FF that cannot be raw bytes.
    for (const QString& unchanged : {u"plain ASCII only\r\n"_s, u"日本語のテキストです。"_s}) {
        QString same = unchanged;
        EXPECT_FALSE(manager.ConvertEucText(same));
        EXPECT_EQ(same, unchanged);
    }
    ConvEucMailAtReceive = 0;
    QString off = kEucBytes;
    EXPECT_FALSE(manager.ConvertEucText(off));
    EXPECT_EQ(off, kEucBytes);
}

TEST(MessageViewText, EucJpHeaderIsReadAsEucJpWithViewByEuc)
{
    const ScopedSetting<int> byEuc(ViewByEuc, 1), html(DisplayHtmlMail, 0), level(RegulateViewHeader, 1);
    const CMailManeger manager;
    // "件名" in EUC-JP (iconv); the body is not the header's business.
    const QString body = u"\r\n"_s + QString::fromLatin1("\xb7\xef") + u"\r\n"_s;
    // The header holds both characters of 件名 as EUC-JP bytes, the body the bytes of 件 alone. Only
    // the header may change, and it changes in the passed text as well as in the view.
    QString text = u"Subject: "_s + QString::fromLatin1("\xb7\xef\xcc\xbe") + u"\r\n"_s + body;
    QString view;
    int lines = 0;
    manager.MakeViewText(text, &view, &lines, false);
    EXPECT_EQ(text, u"Subject: 件名\r\n"_s + body);
    EXPECT_EQ(view, text);

    // With the setting off, the same header bytes must come back exactly as they went in.
    ViewByEuc = 0;
    QString untouched = u"Subject: "_s + QString::fromLatin1("\xb7\xef\xcc\xbe") + u"\r\n"_s + body;
    const QString before = untouched;
    manager.ConvertEucHeader(untouched);
    EXPECT_EQ(untouched, before);
}

}  // namespace
