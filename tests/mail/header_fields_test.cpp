// Header and body, field look-up, values and parameters. Expected values of the RFC 2231 and
// parameter rows were made once with Python's email package (get_param, collapse_rfc2231_value).

#include "mail/header_fields.h"
#include "mail/mail_manager.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// One reader serves all the read-only tests. Being const, it allows only const members, so no test
// can leave state behind in it for the next one; a test that changes the manager builds its own,
// as ResetAccountLastStore does.
const CMailManeger& HeaderReader()
{
    // Built on the first call, not during static initialisation before main.
    static const CMailManeger manager;
    return manager;
}

// Runs each text through the QString functions and their byte counterparts. The header length
// counts the line end of the last header line but not the empty line: in the crlf row "Subject: a"
// is 10 characters, plus 2 for its line end gives 12, and the body begins behind the next "\r\n"
// at 14. Without a separator the header length is 0 while the offset is still 2.
TEST(HeaderBody, SplitAtFirstEmptyLine)
{
    const struct {
        const char* name;
        QString text;
        qsizetype headerLength;
        qsizetype bodyOffset;
    } cases[] = {
        {"crlf", u"Subject: a\r\n\r\nbody"_s, 12, 14},
        {"pop3 form without body", u"From: x\r\n.\r\n"_s, 9, 11},
        {"lf only", u"Subject: a\nFrom: b\n\nbody"_s, 19, 20},
        {"crlf header, lf empty line", u"Subject: a\r\n\nbody"_s, 12, 13},
        {"no separator", u"Subject: a\r\n"_s, 0, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(HeaderReader().SplitHeaderBody(c.text), c.headerLength);
        // The rows are plain ASCII, so toLatin1 gives one byte per character and the same lengths
        // and offsets hold for both forms.
        EXPECT_EQ(HeaderReader().SplitHeaderBodyA(c.text.toLatin1()), c.headerLength);
        // Starting at -1 makes a call that never writes the offset fail the check below.
        qsizetype offset = -1;
        const qsizetype length = HeaderReader().GetBodyRange(c.text, &offset);
        EXPECT_EQ(offset, c.bodyOffset);
        // The body is all that lies behind the offset, for the crlf row 18 - 14 = 4 characters.
        EXPECT_EQ(length, std::max<qsizetype>(0, c.text.size() - c.bodyOffset));
        EXPECT_EQ(HeaderReader().GetBodyRangeA(c.text.toLatin1(), &offset), length);
    }
    qsizetype offset = -1;
    // Empty text differs from text that merely lacks a separator: its offset is 0, not 2.
    EXPECT_EQ(HeaderReader().GetBodyRange(u"", &offset), 0);
    EXPECT_EQ(offset, 0);
    EXPECT_EQ(HeaderReader().GetBodyText(u"Subject: a\r\n\r\nbody"_s), u"body"_s);
    // The header part keeps the line end of its last line and drops the empty line, which agrees
    // with the header length of 12 in the table.
    EXPECT_EQ(HeaderReader().GetHeaderPart(u"Subject: a\r\n\r\nbody", false), u"Subject: a\r\n"_s);
    EXPECT_EQ(HeaderReader().GetHeaderPartA("Subject: a\r\n\r\nbody"), "Subject: a\r\n");
    EXPECT_EQ(HeaderReader().GetHeaderPartA("no header"), QByteArray());
}

// A name matches only at the start of a line, and the result is the whole field with its
// continuation lines and final line end. A field whose end is not in the text, because the last
// line or a continuation is cut off, gives nothing rather than a partial value.
TEST(HeaderFields, FirstFieldAtALineStartWithItsContinuationLines)
{
    const QString header = u"X-Subject: y\r\nSubject: z\r\n\tmore\r\n again\r\nFrom: a\r\nSubject: second\r\n"_s;
    const struct {
        const char* name;
        QString text;
        QString field;
        QString expected;
    } cases[] = {
        {"not inside another name", header, u"Subject:"_s, u"Subject: z\r\n\tmore\r\n again\r\n"_s},
        {"case ignored", u"subject: w\r\nFrom: a\r\n"_s, u"Subject:"_s, u"subject: w\r\n"_s},
        {"absent", header, u"To:"_s, QString()},
        {"last line without line end", u"From: a\r\nSubject: cut"_s, u"Subject:"_s, QString()},
        {"continuation runs off the text", u"Subject: a\r\n b"_s, u"Subject:"_s, QString()},
        {"field at the end of the text", u"From: a\r\n"_s, u"From:"_s, u"From: a\r\n"_s},
        {"lf-only line ends", u"From: a\nSubject: b\n c\nTo: d\n"_s, u"Subject:"_s, u"Subject: b\n c\n"_s},
        // A name asked for with its blank finds the field written without one.
        {"no blank behind the colon", u"Message-ID:<a@b>\r\n"_s, u"Message-Id: "_s, u"Message-ID:<a@b>\r\n"_s},
        {"in-reply-to", u"In-Reply-To:<x@y>\r\n"_s, u"In-Reply-To: "_s, u"In-Reply-To:<x@y>\r\n"_s},
        {"references with tab", u"References:\t<x@y>\r\n"_s, u"References: "_s, u"References:\t<x@y>\r\n"_s},
        {"nul in the value", u"Subject: a\0b\r\n"_s, u"Subject:"_s, u"Subject: a\0b\r\n"_s},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // QString's comparison treats null and empty as equal, so the rows expecting QString()
        // check only that no text comes back. Lengths are carried along, so the row with a nul
        // also compares what stands behind it.
        EXPECT_EQ(HeaderReader().GetHeaderField(c.text, c.field), c.expected);
        EXPECT_EQ(HeaderReader().GetHeaderFieldA(c.text.toLatin1(), c.field.toLatin1()), c.expected.toLatin1());
    }
    EXPECT_EQ(HeaderReader().GetHeaderField(u"", u"Subject:"), QString());
}

TEST(HeaderFields, LineAndValueOfAMessage)
{
    const QString message
        = u"From: a@example.jp\r\nMessage-ID:<1@example.jp>\r\nSubject: hello\r\n world\r\nX-Empty:\r\n\r\nSubject: body\r\n"_s;
    EXPECT_EQ(HeaderReader().GetHeaderLine(message, u"Subject:"_s), u"Subject: hello\r\n world\r\n"_s);
    // Asked for without a blank behind the colon, the value keeps its leading blank. The fold
    // inside stays as well; only the last line end is cut off.
    EXPECT_EQ(HeaderReader().GetHeaderValue(message, u"Subject:"_s), u" hello\r\n world"_s);
    EXPECT_EQ(HeaderReader().GetHeaderValue(message, u"Message-Id: "_s), u"<1@example.jp>"_s);
    // A field present but empty and a field that is absent compare the same here, so the value
    // alone does not tell them apart.
    EXPECT_EQ(HeaderReader().GetHeaderValue(message, u"X-Empty:"_s), QString());
    EXPECT_EQ(HeaderReader().GetHeaderValue(message, u"To:"_s), QString());
    // Only the header is searched: a field in the body is not one.
    EXPECT_EQ(HeaderReader().GetHeaderLine(u"From: a\r\n\r\nTo: b\r\n"_s, u"To:"_s), QString());
    // This free function takes the field's own line, not a whole message.
    EXPECT_EQ(HeaderFieldValue(u"Message-Id: <x>\r\n", u"Message-Id: "), u"<x>"_s);
    EXPECT_EQ(HeaderFieldValue(u"References:\n", u"References: "), QString());
}

// Covers the ways a parameter can be written. Numbered sections are joined in order, and only
// those whose name ends in "*" are percent-decoded: title*0* and title*1* are, the quoted title*2
// is taken as it stands. In the last row neither a semicolon nor "=" is present, so the value
// starts directly behind the name and keeps the colon.
TEST(HeaderParams, PlainQuotedAndRfc2231Values)
{
    const struct {
        const char* name;
        QString field;
        QString param;
        QString expected;
    } cases[] = {
        {"quoted", u"Content-Type: text/plain; charset=\"ISO-8859-15\"\r\n"_s, u"charset"_s, u"ISO-8859-15"_s},
        {"unquoted", u"Content-Type: text/plain; charset=iso-2022-jp\r\n"_s, u"charset"_s, u"iso-2022-jp"_s},
        {"blanks around =", u"Content-Type: text/plain; charset = utf-8\r\n"_s, u"charset"_s, u"utf-8"_s},
        {"semicolon ends a token", u"Content-Type: multipart/mixed; boundary=abc;charset=x\r\n"_s, u"boundary"_s,
         u"abc"_s},
        {"quoted keeps blanks and semicolons", u"Content-Type: multipart/mixed; boundary=\"a b;c\"\r\n"_s,
         u"boundary"_s, u"a b;c"_s},
        {"continuation line", u"Content-Type: multipart/mixed;\r\n\tboundary=\"=_x\"\r\n"_s, u"boundary"_s, u"=_x"_s},
        {"absent", u"Content-Type: text/plain\r\n"_s, u"charset"_s, QString()},
        {"name is not found inside filename", u"Content-Type: application/pdf; filename=a.pdf; name=b.pdf\r\n"_s,
         u"name"_s, u"b.pdf"_s},
        {"rfc 2231 sections",
         u"Content-Type: message/external-body; access-type=URL;\r\n URL*0=\"ftp://\";\r\n URL*1=\"cs.utk.edu/pub/moore/bulk-mailer/bulk-mailer.tar\"\r\n"_s,
         u"URL"_s, u"ftp://cs.utk.edu/pub/moore/bulk-mailer/bulk-mailer.tar"_s},
        {"rfc 2231 charset and language",
         u"Content-Type: application/x-stuff;\r\n title*=us-ascii'en-us'This%20is%20%2A%2A%2Afun%2A%2A%2A\r\n"_s,
         u"title"_s, u"This is ***fun***"_s},
        {"rfc 2231 encoded and plain sections",
         u"Content-Type: application/x-stuff;\r\n title*0*=us-ascii'en'This%20is%20even%20more%20;\r\n title*1*=%2A%2A%2Afun%2A%2A%2A%20;\r\n title*2=\"isn't it!\"\r\n"_s,
         u"title"_s, u"This is even more ***fun*** isn't it!"_s},
        {"rfc 2231 utf-8 name", u"Content-Type: application/pdf; name*=UTF-8''%E3%83%86%E3%82%B9%E3%83%88.pdf\r\n"_s,
         u"name"_s, u"\u30C6\u30B9\u30C8.pdf"_s},
        {"odd field still read", u"Content-Type: text/plain charset:utf-8\r\n"_s, u"charset"_s, u":utf-8"_s},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(HeaderReader().GetHeaderParam(c.field, c.param), c.expected);
    }
    EXPECT_EQ(HeaderReader().GetHeaderParamA("Content-Type: text/plain; charset=\"euc-jp\"\r\n", "charset"), "euc-jp");
    // The byte form is expected to hand back the percent-decoded bytes themselves, here the three
    // UTF-8 bytes of one character.
    EXPECT_EQ(HeaderReader().GetHeaderParamA("Content-Type: a/b; name*=UTF-8''%E3%83%86\r\n", "name"), "\xE3\x83\x86");
}

// Pins the numeric codes for type, subtype, charset and transfer encoding. Different spellings
// share a code: Windows-31J, cp932 and shift_jis all give 3. A text type without a charset gives
// 60, an unknown charset 59. Each row without a Content-Transfer-Encoding expects 9.
TEST(ContentHeaders, CharsetNameAndEncoding)
{
    const struct {
        const char* name;
        QString text;
        int mainType, subtype, charset;
        QString fileName;
        int encoding;
    } cases[] = {
        {"iso-8859-15 quoted", u"Content-Type: text/plain; charset=\"ISO-8859-15\"\r\n\r\n"_s, 1, 201, 35, QString(),
         9},
        {"iso-8859-8-i", u"Content-Type: text/plain; charset=ISO-8859-8-I\r\n\r\n"_s, 1, 201, 49, QString(), 9},
        {"iso-8859-1", u"Content-Type: text/plain; charset=ISO-8859-1\r\n\r\n"_s, 1, 201, 21, QString(), 9},
        {"no charset", u"Content-Type: text/html\r\n\r\n"_s, 1, 202, 60, QString(), 9},
        {"unknown charset", u"Content-Type: text/plain; charset=x-nothing\r\n\r\n"_s, 1, 201, 59, QString(), 9},
        {"application with name",
         u"Content-Type: application/octet-stream; name=\"a.bin\"\r\nContent-Transfer-Encoding: BASE64\r\n\r\n"_s, 3,
         205, 59, u"a.bin"_s, 1},
        {"multipart has no name", u"Content-Type: multipart/mixed; boundary=x; name=n\r\n\r\n"_s, 0, 200, 59, QString(),
         9},
        {"no content-type", u"Subject: a\r\n\r\n"_s, 99, 299, 60, QString(), 9},
        {"utf8", u"Content-Type: text/plain; charset=utf8\r\n\r\n"_s, 1, 201, 2, QString(), 9},
        {"windows-31j", u"Content-Type: text/plain; charset=\"Windows-31J\"\r\n\r\n"_s, 1, 201, 3, QString(), 9},
        {"cp932", u"Content-Type: text/plain; charset=cp932\r\n\r\n"_s, 1, 201, 3, QString(), 9},
        {"folded", u"Content-Type: text/plain;\r\n\tcharset=\"shift_jis\"\r\nContent-Transfer-Encoding: 8bit\r\n\r\n"_s,
         1, 201, 3, QString(), 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The outputs start with values that no row expects, so one left unwritten shows up; the
        // file name in particular must be cleared when the headers give none.
        int mainType = -1, subtype = -1, charset = -1, encoding = -1;
        QString fileName = u"stale"_s;
        HeaderReader().ClassifyContentHeaders(c.text, &mainType, &subtype, &charset, &fileName, &encoding);
        EXPECT_EQ(mainType, c.mainType);
        EXPECT_EQ(subtype, c.subtype);
        EXPECT_EQ(charset, c.charset);
        EXPECT_EQ(fileName, c.fileName);
        EXPECT_EQ(encoding, c.encoding);
    }
}

// Checks the variant that stops at the first Content-Type field and returns false when there is
// none.
TEST(ContentHeaders, FirstContentTypeOnly)
{
    int mainType = -1, subtype = -1, charset = -1, encoding = -1;
    QString name;
    EXPECT_FALSE(HeaderReader().ClassifyFirstContentType(u"Subject: a\r\n\r\n"_s, &mainType, &subtype, &charset, &name,
                                                         &encoding));
    // The transfer encoding behind the first Content-Type line is not seen.
    EXPECT_TRUE(HeaderReader().ClassifyFirstContentType(
        u"Content-Type: text/plain; charset=utf-8\r\nContent-Transfer-Encoding: base64\r\n\r\n"_s, &mainType, &subtype,
        &charset, &name, &encoding));
    EXPECT_EQ(charset, 2);
    // The same code as for a message without a transfer encoding, although the text says base64.
    EXPECT_EQ(encoding, 9);
}

TEST(MailManagerState, ResetAccountLastStore)
{
    // A manager of its own, since this test writes the public per-account slots.
    CMailManeger manager;
    EXPECT_EQ(manager.LastStoredNumber[0], -1);
    EXPECT_EQ(manager.StoreContextKind, -1);
    manager.LastStoredFolder[3] = u"/data/inbox.ctx"_s;
    manager.LastStoredNumber[3] = 7;
    manager.LastStoredFolder[4] = u"/data/b.ctx"_s;
    manager.LastStoredNumber[4] = 2;
    // An index other than 3 must leave slot 3 alone.
    manager.ResetAccountLastStore(50);
    EXPECT_EQ(manager.LastStoredNumber[3], 7);
    // Folder and number are reset together, and the neighbouring slot 4 keeps its values.
    manager.ResetAccountLastStore(3);
    EXPECT_EQ(manager.LastStoredNumber[3], -1);
    EXPECT_TRUE(manager.LastStoredFolder[3].isEmpty());
    EXPECT_EQ(manager.LastStoredNumber[4], 2);
    // Here -1 is not a slot: it clears slot 4 without naming it.
    manager.ResetAccountLastStore(-1);
    EXPECT_EQ(manager.LastStoredNumber[4], -1);
}

// The input is 12 bytes: a three-byte escape into the two-byte set, three characters of two bytes,
// and a three-byte escape back to ASCII. The escapes vanish, leaving 6 bytes of Shift_JIS.
TEST(JisToShiftJis, NewBuffer)
{
    const QByteArray jis("\x1b$B%F%9%H\x1b(B");
    qsizetype length = -1;
    const auto buffer = HeaderReader().JisToShiftJisBuffer(jis.constData(), jis.size(), &length);
    // ASSERT ends the test here on a null buffer, before the next line reads from it.
    ASSERT_TRUE(buffer);
    EXPECT_EQ(QByteArray(buffer.get(), length), QByteArray("\x83\x65\x83\x58\x83\x67"));
    // Zero input length gives no buffer, and the length still holding 6 from the call above must
    // be set back to 0.
    EXPECT_FALSE(HeaderReader().JisToShiftJisBuffer(jis.constData(), 0, &length));
    EXPECT_EQ(length, 0);
}

}  // namespace
