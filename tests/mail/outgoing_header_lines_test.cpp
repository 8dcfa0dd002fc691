/*
 * Checks the text of outgoing mail and news header lines: encoding, folding, 7-bit output, charset
 * choice, MIME part lines, ids and dates, and also the reading of address list files. Most tests
 * fill the fixture's record and account settings, call one builder and compare the exact line.
 * Long or non-ASCII results go through a shared well-formedness check, and some are decoded again
 * by the mail manager to show that no text was lost. A few tests change global settings, which
 * have to be put back so that later tests see the usual values.
 */
#include "mail/outgoing_header_lines.h"

#include "foundation/data_folder.h"
#include "foundation/mailer_settings.h"
#include "mail/mail_manager.h"
#include "mail/parsed_message_record.h"
#include "mail/smtp_manager.h"
#include "support/modal_recorder.h"
#include "support/scoped_setting.h"
#include "support/test_files.h"

#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

// Lets the case tables hold plain char16_t pointers. No length is passed, so the text ends at its
// first null character.
QString headerText(const char16_t* text)
{
    return QString::fromUtf16(text);
}

// Every physical line of a header text, without its CR LF.
QStringList physicalLines(const QString& lines)
{
    QStringList result = lines.split(u"\r\n"_s);
    // A text that ends in CR LF splits into one extra empty piece, which is dropped here. Only one
    // is dropped, so "a\r\n\r\n" still gives "a" and an empty line, while an empty text gives an
    // empty list.
    if (!result.isEmpty() && result.back().isEmpty())
        result.removeLast();
    return result;
}

QStringList encodedWordsOf(const QString& text)
{
    QStringList words;
    // Matches only words in B encoding with a capital B; a word in Q encoding would not be
    // collected.
    static const QRegularExpression word(u"=\\?[^?]+\\?B\\?[^?]*\\?="_s);
    for (auto it = word.globalMatch(text); it.hasNext();)
        words.append(it.next().captured());
    return words;
}

// Checks that hold for every header line the builders write: CR LF only as a line end, each
// continuation line begins with a blank or TAB, no line passes 76 characters, every encoded word
// fits in 75 characters, decodes on its own (whole characters) and stands apart from other text.
void expectWellFormed(const QString& lines, const char* what, bool quotedWords = false)
{
    // A failed ASSERT leaves only this helper, not the test that called it, so the caller goes on
    // with its next check.
    ASSERT_TRUE(lines.endsWith(u"\r\n"_s)) << what;
    const QStringList physical = physicalLines(lines);
    for (qsizetype i = 0; i < physical.size(); ++i) {
        const QString& line = physical[i];
        EXPECT_FALSE(line.contains(u'\r') || line.contains(u'\n')) << what;
        EXPECT_LE(line.size(), 76) << what << ": " << line.toStdString();
        if (i > 0) {
            EXPECT_TRUE(line.startsWith(u' ') || line.startsWith(u'\t')) << what << ": " << line.toStdString();
        }
    }
    // Only the CR LF goes; the blank or TAB that began the continuation line stays. Two words
    // split over a fold therefore still have a separator between them for the check below.
    const QString unfolded = QString(lines).remove(u"\r\n"_s);
    for (const QString& word : encodedWordsOf(unfolded)) {
        EXPECT_LE(word.size(), 75) << what;
        const qsizetype at = unfolded.indexOf(word);
        // File names keep their words inside the quotes of the name parameter, where readers look.
        const auto apart = [&](qsizetype i) {
            // An index just outside the text counts as apart, so a word may begin or end the whole
            // value. The index arrives as at - 1, which is -1 for a word at the very start.
            return i < 0 || i >= unfolded.size() || unfolded[i] == u' ' || unfolded[i] == u'\t'
                   || (quotedWords && unfolded[i] == u'"');
        };
        EXPECT_TRUE(apart(at - 1)) << what << " glued before";
        EXPECT_TRUE(apart(at + word.size())) << what << " glued after";
        // Decoding each word alone shows splits that decoding the whole value could hide: if the
        // bytes of one character were shared between two words, each half would decode to U+FFFD.
        const QString alone = TheMailManager().DecodeHeaderText(word);
        EXPECT_NE(alone, word) << what << " word does not decode";
        EXPECT_FALSE(alone.contains(QChar(0xFFFD))) << what << " word splits a character";
    }
}

// Each test gets a new fixture object, so changes to the record or to job do not reach the next
// test. Charset code 0 is the automatic choice that most expected lines rely on.
class HeaderLinesTest : public ::testing::Test {
protected:
    void SetUp() override { job.charsetCode = 0; }
    std::unique_ptr<ParsedMessageRecord> record = std::make_unique<ParsedMessageRecord>();
    OutgoingAccountSettings job;
};

TEST_F(HeaderLinesTest, EncodedWordsStandApart)
{
    struct Case {
        const char* name;
        const char16_t* subject;
        const char16_t* line;
    };
    // Expected words from Python's iso-2022-jp codec and base64.
    const Case cases[] = {
        {"all ASCII unchanged", u"Meeting (3)", u"Subject: Meeting (3)\r\n"},
        {"parenthesised number stays plain", u"Re: 会議 (3)",
         u"Subject: Re: =?iso-2022-jp?B?GyRCMnE1RBsoQg==?= (3)\r\n"},
        {"ASCII glued to the run is encoded with it", u"Re:会議",
         u"Subject: =?iso-2022-jp?B?UmU6GyRCMnE1RBsoQg==?=\r\n"},
        {"empty subject still written", u"", u"Subject: \r\n"},
    };
    // The four rows fix where an encoded run begins. In "Re: 会議 (3)" blanks separate the ASCII
    // parts, which stay plain, but in "Re:会議" nothing separates them, so "Re:" moves into the
    // encoded word.
    for (const Case& c : cases) {
        record->subject = headerText(c.subject);
        EXPECT_EQ(MakeSubjectLine(&job, *record), headerText(c.line)) << c.name;
    }
    // A quoted name becomes encoded words without its quotes; the address stays plain.
    record->sender = headerText(u"\"山田 太郎\" <taro@example.jp>");
    EXPECT_EQ(MakeFromLine(&job, *record),
              headerText(u"From: =?iso-2022-jp?B?GyRCOzNFRBsoQiAbJEJCQE86GyhC?= <taro@example.jp>\r\n"));
    // With the parentheses flag the run reaches through the comment; the address after it stays.
    record->sender = headerText(u"山田 (営業) <y@example.jp>");
    const QString from = MakeFromLine(&job, *record);
    EXPECT_TRUE(from.endsWith(u"?= <y@example.jp>\r\n"_s)) << from.toStdString();
    // "From: " takes 6 characters and the closing CR LF 2, so mid(6, size - 8) is exactly the
    // value between them.
    EXPECT_EQ(TheMailManager().DecodeHeaderText(from.mid(6, from.size() - 8)),
              headerText(u"山田 (営業) <y@example.jp>"));
    expectWellFormed(from, "from with comment");
}

TEST_F(HeaderLinesTest, LongValuesSplitBetweenWholeCharacters)
{
    struct Case {
        const char* name;
        int charsetCode;
        const char16_t* unit;  // repeated to make a long value
    };
    const Case cases[] = {
        {"iso-2022-jp", 0, u"日本語のテスト、"},
        {"utf-8 for what Shift_JIS lacks", 0, u"한국어 문장과 日本語 "},
        {"utf-7", 2, u"한국어"},
        {"fixed utf-8 with surrogate pairs", 3, u"𠮷野家の𩸽"},
        {"mixed ASCII words", 0, u"word 日本 text "},
    };
    for (const Case& c : cases) {
        job.charsetCode = c.charsetCode;
        QString subject;
        // Units are added whole, so the subject never ends inside a surrogate pair. The
        // 8-character first unit is repeated 38 times and gives 304 characters, far more than one
        // encoded word can carry, which forces several words and folds.
        while (subject.size() < 300)
            subject += headerText(c.unit);
        record->subject = subject;
        const QString line = MakeSubjectLine(&job, *record);
        expectWellFormed(line, c.name);
        QString unfolded = line;
        unfolded.remove(u"\r\n"_s);
        // Skips the 9 characters of "Subject: ". Decoding the rest must give back the subject
        // exactly, so blanks at the folds between encoded words may not show up in the text.
        unfolded = unfolded.mid(9);
        EXPECT_EQ(TheMailManager().DecodeHeaderText(unfolded), subject) << c.name;
    }
}

TEST_F(HeaderLinesTest, NoFieldStartsANewHeaderLine)
{
    const QString hostile = headerText(u"x\r\nBcc: victim@example.org\r\n\r\nbody");
    record->subject = hostile;
    record->sender = hostile;
    // The counts have to be set along with the first slots, because the list builders go by the
    // count; with a count of 0 the To line comes out empty and would prove nothing.
    record->toCount = record->ccCount = record->bccCount = record->replyToCount = 1;
    record->to[0] = record->cc[0] = record->bcc[0] = record->replyTo[0] = hostile;
    record->messageId = record->parentId = record->references = hostile;
    record->flags = 1;
    record->date = hostile;
    job.ownFromAddress = hostile;
    const QString lines[] = {
        MakeSubjectLine(&job, *record),
        MakeFromLine(&job, *record),
        MakeToLine(&job, *record),
        MakeCcLine(&job, *record),
        MakeBccLine(&job, *record),
        MakeReplyToLine(&job, *record),
        BuildDateLine(*record),
        MakeResentFromLine(&job),
        MakeOriginalMessageIdLine(*record),
        BuildInReplyToLine(*record),
        MakeReferencesLine(*record),
        MakeNewsgroupsLine(*record),
        MakeFollowupToLine(*record),
        MakeContentTypeLine(2, hostile, QString(), &job),
        MakeContentDisposition(0, hostile, true, &job),
    };
    for (const QString& line : lines) {
        SCOPED_TRACE(line.toStdString());
        const QStringList physical = physicalLines(line);
        // Starts at 1 because the first physical line carries the field name. Everything after it
        // must be a continuation, whichever builder wrote it.
        for (qsizetype i = 1; i < physical.size(); ++i)
            EXPECT_TRUE(physical[i].startsWith(u' ') || physical[i].startsWith(u'\t'));
        EXPECT_FALSE(line.contains(u"\r\nBcc:"_s));
        EXPECT_FALSE(line.contains(u"\r\n\r\n"_s));
    }
    // A folded value unfolds instead of gaining a blank.
    EXPECT_EQ(OneLineHeaderValue(u"a\r\n b\rc\nd"), headerText(u"a b c d"));
}

// Values that come from a received message go out in 7 bits. On the wire every character is one
// byte, so U+010D, U+010A and U+012E would otherwise be CR, LF and "." there: an end of the data
// or a header line of their own. Fields that may hold encoded words encode the text; identifiers,
// dates, newsgroups and the address inside angle brackets cannot, and lose those characters.
TEST_F(HeaderLinesTest, ReceivedValuesStaySevenBit)
{
    const QString raw = headerText(u"\u010D\u010A\u012E\u010D\u010AX-Injected: 1\u010D\u010A\u00E9");
    const QString id = headerText(u"<id") + raw + headerText(u"@example.jp>");
    record->flags = 1;  // re-sent: its own Message-Id and Date go out
    record->messageId = record->parentId = record->references = id;
    record->date = headerText(u"Tue, 01 Jan 2030 00:00:00 +0900") + raw;
    record->toCount = record->bccCount = 1;
    record->to[0] = headerText(u"fj.test") + raw;
    record->bcc[0] = headerText(u"fj.test") + raw;
    struct Case {
        const char* name;
        QString line;
        QString expected;
    };
    // The builders run while this list is being filled, so each row keeps the line made from the
    // record as it stands now. The record can be changed further down without touching these rows.
    QList<Case> cases = {
        {"message id", MakeOriginalMessageIdLine(*record), u"Message-Id: <idX-Injected: 1@example.jp>\r\n"_s},
        {"in-reply-to", BuildInReplyToLine(*record), u"In-Reply-To: <idX-Injected: 1@example.jp>\r\n"_s},
        {"references", MakeReferencesLine(*record), u"References: <idX-Injected: 1@example.jp>\r\n"_s},
        {"date", BuildDateLine(*record), u"Date: Tue, 01 Jan 2030 00:00:00 +0900X-Injected: 1\r\n"_s},
        {"newsgroups", MakeNewsgroupsLine(*record), u"Newsgroups: fj.testX-Injected: 1\r\n"_s},
        {"followup-to", MakeFollowupToLine(*record), u"Followup-To: fj.testX-Injected: 1\r\n"_s},
    };
    {
        const int saved = std::exchange(MultiMessageIdCount, 3);
        record->references = headerText(u"<1@a> ") + id;
        cases.append({"references, one id a line", MakeReferencesLine(*record),
                      u"References: <1@a>\r\n\t<idX-Injected: 1@example.jp>\r\n"_s});
        MultiMessageIdCount = saved;
    }
    // Replaces the newsgroup that the Newsgroups row above has already used. Here the characters
    // sit inside the angle brackets, where encoding is not possible, so they are dropped.
    record->to[0] = headerText(u"Taro <ta") + raw + headerText(u"ro@example.jp>");
    cases.append(
        {"address in angle brackets", MakeToLine(&job, *record), u"To: Taro <taX-Injected: 1ro@example.jp>\r\n"_s});
    for (const Case& c : cases)
        EXPECT_EQ(c.line, c.expected) << c.name << ": " << c.line.toStdString();

    // Where the field may be encoded, the text travels in an encoded word.
    record->to[0] = headerText(u"Taro") + raw + headerText(u" <taro@example.jp>");
    record->subject = raw;
    for (const QString& line : {MakeToLine(&job, *record), MakeSubjectLine(&job, *record)}) {
        SCOPED_TRACE(line.toStdString());
        for (const QChar c : line)
            EXPECT_LT(c.unicode(), 0x80);
        // Exactly one word shows that the whole run was encoded together, and that it was not
        // dropped as it is in the identifier fields.
        EXPECT_EQ(encodedWordsOf(line).size(), 1);
    }
}

// Extra lines read back decoded from a stored copy go out as their own whole lines, 7-bit, with
// the user's text in encoded words and no break inside starting a line of its own.
TEST_F(HeaderLinesTest, ExtraLinesGoOutWholeAndSevenBit)
{
    struct Case {
        const char* name;
        QString lines;
        QStringList expected;  // the lines written; "=?" marks one that must be an encoded word
    };
    const QList<Case> cases = {
        {"ascii kept", u"X-A: 1\r\nX-B: two words\r\n"_s, {u"X-A: 1"_s, u"X-B: two words"_s}},
        {"japanese encoded", u"X-Project: 新製品\r\n"_s, {u"X-Project: =?"_s}},
        {"lone cr is a blank", u"X-A: a\rBcc: spy@example.net\r\n"_s, {u"X-A: a Bcc: spy@example.net"_s}},
        {"lone lf is a blank", u"X-A: a\nFrom: evil@example.net\r\n"_s, {u"X-A: a From: evil@example.net"_s}},
        {"missing last line end", u"X-A: 1"_s, {u"X-A: 1"_s}},
        {"empty", QString(), {}},
    };
    for (const Case& c : cases) {
        const QString written = EncodeExtraHeaderLines(&job, c.lines);
        const QStringList lines = physicalLines(written);
        // Has to be an ASSERT: the loop below indexes c.expected by the position of the written
        // line, so the two sizes must agree before it runs. For the empty case both are 0.
        ASSERT_EQ(lines.size(), c.expected.size()) << c.name << ": " << written.toStdString();
        EXPECT_TRUE(written.isEmpty() || written.endsWith(u"\r\n"_s)) << c.name;
        for (qsizetype i = 0; i < lines.size(); ++i) {
            // An expected text ending in "=?" is compared only as a prefix, since the charset and
            // the encoded data follow it; the others must match in full.
            if (c.expected[i].endsWith(u"=?"_s))
                EXPECT_TRUE(lines[i].startsWith(c.expected[i])) << c.name << ": " << lines[i].toStdString();
            else
                EXPECT_EQ(lines[i], c.expected[i]) << c.name;
            for (const QChar ch : lines[i])
                EXPECT_LT(ch.unicode(), 0x80) << c.name;
        }
    }
    // Decoding gives back the field name, the text and the closing CR LF, so the encoder neither
    // loses nor adds anything in a round trip.
    EXPECT_EQ(TheMailManager().DecodeHeaderText(EncodeExtraHeaderLines(&job, u"X-Project: 新製品\r\n"_s)),
              u"X-Project: 新製品\r\n"_s);
}

TEST_F(HeaderLinesTest, AddressListsFold)
{
    record->toCount = 12;
    for (int i = 0; i < 12; ++i)
        record->to[i] = u"user%1@example.jp"_s.arg(i);
    const QString line = MakeToLine(&job, *record);
    // The twelve addresses with their separators come to 220 characters with the field name, so
    // the line cannot pass the 76-character check without folding.
    expectWellFormed(line, "to list");
    EXPECT_TRUE(line.startsWith(u"To: user0@example.jp, user1@example.jp, user2@example.jp, "_s));
    // The comma and its blank stay at the end of the upper line, and the continuation begins with
    // four blanks.
    EXPECT_TRUE(line.contains(u", \r\n    user"_s));
    // A single long entry: no continuation is inserted before it.
    record->toCount = 1;
    record->to[0] = u"a-very-long-local-part-for-testing-the-fold@sub.domain.example.jp"_s;
    EXPECT_EQ(MakeToLine(&job, *record), u"To: "_s + record->to[0] + u"\r\n"_s);
    // The slot to[0] still holds the address, so the empty result depends on the count alone.
    record->toCount = 0;
    EXPECT_TRUE(MakeToLine(&job, *record).isEmpty());
    // Japanese names in a list each become their own encoded words.
    record->ccCount = 6;
    for (int i = 0; i < 6; ++i)
        record->cc[i] = headerText(u"山田 太郎 <taro") + QString::number(i) + headerText(u"@example.jp>");
    const QString cc = MakeCcLine(&job, *record);
    expectWellFormed(cc, "cc list");
    // Unfolding comes first so that the fold breaks are gone before decoding. The name must then
    // turn up six times, once for each entry.
    EXPECT_EQ(TheMailManager().DecodeHeaderText(QString(cc).remove(u"\r\n"_s)).count(headerText(u"山田 太郎 <taro")),
              6);
}

TEST_F(HeaderLinesTest, ReferencesAndNews)
{
    {
        const ScopedSetting multiMessageIdCount(MultiMessageIdCount);
        record->references = u"<1@a> <2@a> <3@a> <4@a> <5@a>"_s;
        MultiMessageIdCount = 3;
        // With the setting at 3 and five ids, the first is left out and the last four go out, each
        // on its own line after a TAB. With the setting at 1 all five stay on one line, so the
        // value is not a plain upper limit on ids.
        EXPECT_EQ(MakeReferencesLine(*record), u"References: <2@a>\r\n\t<3@a>\r\n\t<4@a>\r\n\t<5@a>\r\n"_s);
        MultiMessageIdCount = 1;
        EXPECT_EQ(MakeReferencesLine(*record), u"References: <1@a> <2@a> <3@a> <4@a> <5@a>\r\n"_s);
    }

    record->toCount = 2;
    record->to[0] = u"fj.test"_s;
    record->to[1] = u"japan.test"_s;
    // Newsgroups are joined by a bare comma, unlike the mail address lists, which put a blank
    // after it.
    EXPECT_EQ(MakeNewsgroupsLine(*record), u"Newsgroups: fj.test,japan.test\r\n"_s);
    record->bccCount = 1;
    record->bcc[0] = u"fj.test"_s;
    // For news the bcc slots hold the groups for follow-ups, so this line is built from bcc and
    // not from to.
    EXPECT_EQ(MakeFollowupToLine(*record), u"Followup-To: fj.test\r\n"_s);
}

TEST_F(HeaderLinesTest, CharsetDecisions)
{
    // In the encoding columns 1 is base64, 2 quoted-printable and 3 8bit, as the row names and the
    // long-line check below show; 0 is the plain 7-bit case.
    struct Case {
        const char* name;
        int code;
        int accountEncoding;
        const char16_t* body;
        const char* charset;
        int encoding;
    };
    const Case cases[] = {
        {"ascii", 0, 1, u"hello", "us-ascii", 0},
        {"japanese, automatic", 0, 1, u"日本語", "iso-2022-jp", 0},
        {"korean, automatic", 0, 0, u"한국어", "utf-8", 2},
        {"korean, code 1 keeps the account's base64", 1, 1, u"한국어", "utf-8", 1},
        {"korean, code 2", 2, 1, u"한국어", "utf-7", 0},
        {"fixed shift_jis 7bit says 8bit", 37, 0, u"日本語", "shift_jis", 3},
        {"fixed shift_jis base64", 37, 1, u"日本語", "shift_jis", 1},
        {"unknown code", 99, 1, u"日本語", "iso-2022-jp", 0},
    };
    for (const Case& c : cases) {
        record->body = headerText(c.body);
        // Starting from -1 makes an output that was never written fail the comparison, as 0 is a
        // valid result.
        int index = -1;
        int encoding = -1;
        EXPECT_EQ(ChooseBodyCharset(c.code, c.accountEncoding, *record, &index, &encoding),
                  QString::fromLatin1(c.charset))
            << c.name;
        EXPECT_EQ(encoding, c.encoding) << c.name;
        // The index handed back must name the same charset as the returned string, since callers
        // can use either one.
        EXPECT_EQ(SendCharsetName(index), QString::fromLatin1(c.charset)) << c.name;
    }
    // A line too long for 7bit travels quoted-printable.
    record->body = QString(1200, u'a');
    int encoding = -1;
    EXPECT_EQ(ChooseBodyCharset(0, 0, *record, nullptr, &encoding), u"us-ascii"_s);
    EXPECT_EQ(encoding, 2);
    EXPECT_EQ(MakeEncodedWordPrefix(0, headerText(u"日本"), nullptr), u"=?iso-2022-jp?B?"_s);
    EXPECT_EQ(MakeEncodedWordPrefix(2, headerText(u"한"), nullptr), u"=?utf-7?B?"_s);
    // ASCII text needs no encoded word, which the empty prefix signals.
    EXPECT_EQ(MakeEncodedWordPrefix(0, u"abc"_s, nullptr), QString());
}

TEST_F(HeaderLinesTest, PartLines)
{
    // The case of the extension matters: "A.TXT" gets the general binary type and "a.txt" gets
    // text/plain. Only the last part of the path appears in the name.
    EXPECT_EQ(MakeAttachmentContentType(u"/a/A.TXT"_s, 0, &job),
              u"Content-Type: application/octet-stream; name=\"A.TXT\""_s);
    EXPECT_EQ(MakeAttachmentContentType(u"/a/a.txt"_s, 0, &job), u"Content-Type: text/plain; name=\"a.txt\""_s);
    EXPECT_EQ(MakeContentTypeLine(3, u"/a/a.txt"_s, QString(), &job),
              u"Content-Type: text/plain; charset=ISO-2022-JP; name=\"a.txt\""_s);
    EXPECT_EQ(MakeContentTypeLine(0, QString(), u"B"_s, &job), u"Content-Type: multipart/mixed; boundary=\"B\""_s);
    EXPECT_EQ(MakeTransferEncodingLine(1), u"Content-Transfer-Encoding: x-uuencode"_s);
    // Quotes inside the file name are escaped with a backslash so that they do not end the quoted
    // parameter early. This builder ends its line with CR LF, whereas the content type builders
    // leave that to the caller.
    EXPECT_EQ(MakeContentDisposition(0, u"/a/b \"c\".pdf"_s, true, &job),
              u"Content-Disposition: attachment; filename=\"b \\\"c\\\".pdf\"\r\n"_s);
    const QString japanese = MakeContentDisposition(
        0, headerText(u"/a/長い名前の添付ファイルを送るときの試験用の文書です.pdf"), true, &job);
    expectWellFormed(japanese, "disposition", true);
    expectWellFormed(MakeContentTypeLine(4, headerText(u"/a/長い名前の添付ファイルを送るときの試験用の文書です.txt"),
                                         QString(), &job)
                         + u"\r\n"_s,
                     "type with name", true);
    // For ASCII names the limit lies between 25 and 26 characters. A name with other characters
    // needs the extended form however short it is, as the 6-character one below shows.
    EXPECT_FALSE(NeedsRfc2231FileName(QString(25, u'a')));
    EXPECT_TRUE(NeedsRfc2231FileName(QString(26, u'a')));
    EXPECT_TRUE(NeedsRfc2231FileName(headerText(u"日本.txt")));
    EXPECT_EQ(GetProgramVersionNumber(), u"5.00"_s);
}

TEST_F(HeaderLinesTest, MessageIdAndDate)
{
    // The sender's address supplies the domain here, and the server name is not used. The next
    // call has no address and falls back on the server name, with each angle bracket replaced by
    // "x" so that it cannot close the id early.
    const QString withAddress = MakeNewMessageIdLine(u"Taro <taro@example.jp>"_s, u"smtp.x"_s);
    EXPECT_TRUE(
        QRegularExpression(u"^Message-Id: <\\d{14}\\.[0-9A-Z]{10}@example\\.jp>\r\n$"_s).match(withAddress).hasMatch())
        << withAddress.toStdString();
    EXPECT_TRUE(MakeNewMessageIdLine(u"Taro"_s, u"<smtp>"_s).endsWith(u"@xsmtpx>\r\n"_s));
    // Without a domain anywhere, the machine's name gives one.
    const QString machine = MakeNewMessageIdLine(u"Taro"_s, QString());
    EXPECT_FALSE(machine.contains(u"@>"_s)) << machine.toStdString();

    const QRegularExpression date(
        u"^Date: (Mon|Tue|Wed|Thu|Fri|Sat|Sun), \\d\\d (Jan|Feb|Mar|Apr|May|Jun|Jul|Aug|Sep|Oct|Nov|Dec) "
        "\\d{4} \\d\\d:\\d\\d:\\d\\d ([+-]\\d{4}|GMT)\r\n$"_s);
    // No date has been set on the record, so the line carries a generated one, and only its shape
    // can be checked.
    EXPECT_TRUE(date.match(BuildDateLine(*record)).hasMatch()) << BuildDateLine(*record).toStdString();
    record->flags = 2;
    record->date = u"Tue, 01 Jan 2030 00:00:00 +0900"_s;
    EXPECT_EQ(BuildDateLine(*record), u"Date: Tue, 01 Jan 2030 00:00:00 +0900\r\n"_s);
    EXPECT_TRUE(MakeResentDateLine().startsWith(u"Resent-Date: "_s));
}

TEST(AddressListFiles, ReadAndRefuse)
{
    QTemporaryDir base;
    // The folder lies inside the temporary directory, and base is declared first, so it outlives
    // this object. The path ends in a slash because file names are appended to it directly.
    const ScopedSetting addressFolder(DataFolders.addressFolder, base.path() + u"/Address/"_s);
    QDir().mkpath(DataFolders.addressFolder);
    const auto writeUtf16 = [](const QString& path, const QString& text) {
        QByteArray bytes("\xff\xfe", 2);
        // Copies the code units in the machine's own byte order, two bytes each, so the text
        // agrees with the little-endian mark FF FE only on a little-endian machine.
        bytes += QByteArray(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
        WriteAll(path, bytes);
    };
    writeUtf16(DataFolders.addressFolder + u"$$team.adx"_s,
               u"a@example.jp\r\n// comment\r\n  b@example.jp\tBee\r\n\r\nc@example.jp\r\n"_s);
    int count = -1;
    // The caller gives the name without ".adx". The comment and the empty line are skipped,
    // leading blanks are dropped and so is the text after a TAB, which leaves three addresses from
    // five lines.
    EXPECT_EQ(ReadAddressListFile(u"$$team"_s, &count),
              QStringList({u"a@example.jp"_s, u"b@example.jp"_s, u"c@example.jp"_s}));
    EXPECT_EQ(count, 3);

    // A name that reaches outside the address folder names no file, and no box is shown for it.
    QDir().mkpath(base.path() + u"/secret"_s);
    writeUtf16(base.path() + u"/secret/$$x.adx"_s, u"z@example.jp\r\n"_s);
    ModalRecorder boxes;
    // Covers parent and subfolder paths, a backslash, a line break, a name without the "$$" prefix
    // and the prefix alone. Each must give an empty list and set the count to 0.
    for (const QString& name : {u"$$../secret/$$x"_s, u"$$a/b"_s, u"$$..\\x"_s, u"$$x\r\ny"_s, u"team"_s, u"$$"_s}) {
        EXPECT_TRUE(ReadAddressListFile(name, &count).isEmpty()) << name.toStdString();
        EXPECT_EQ(count, 0);
    }
    EXPECT_EQ(boxes.count(), 0);
    EXPECT_TRUE(ReadAddressListFile(u"$$missing"_s, &count).isEmpty());
    // The recorder adds up over the whole test, so the check for 0 had to come before the missing
    // file. A well-formed name without a file does show a box, and the ASSERT guards the front()
    // call below.
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_TRUE(boxes.texts().front().contains(u"$$missing.adx"_s));

    // 5101 lines are refused with the default limit.
    QString many;
    for (int i = 0; i < 5101; ++i)
        many += u"u%1@example.jp\r\n"_s.arg(i);
    writeUtf16(DataFolders.addressFolder + u"$$many.adx"_s, many);
    // A list over the limit gives no addresses at all, not a shortened list that would quietly
    // leave out some recipients.
    EXPECT_TRUE(ReadAddressListFile(u"$$many"_s, &count).isEmpty());
}

}  // namespace
