/*
 * Checks how the text after "mailto:" is taken apart into addresses, subject and body, and that
 * header lines built from those parts stay whole. The table tests send each row through parse and
 * compare all the outputs in expectCases. GetMailtoParam, which looks up a single value, is tested
 * on its own. The last test carries the parsed fields on into a ParsedMessageRecord and from there
 * into the functions that make the Subject, To and Cc lines.
 */
#include "mail/mailto_links.h"

#include "mail/outgoing_header_lines.h"
#include "mail/parsed_message_record.h"

#include <gtest/gtest.h>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

// Holds the outputs of one parse and also the expected values of a row. A {} in a row leaves a
// null QString, which compares equal to an empty one, so the tables don't distinguish the two.
struct Fields {
    QString to, cc, bcc, subject, body;
    // What ParseMailtoUrl returned. In the tables it is true exactly where a subject or body is
    // expected; a link with nothing but addresses gives false although its fields are filled.
    bool result = false;
};

// Starts from empty fields on each call, so a value seen afterwards can't be left over from an
// earlier row.
Fields parse(const QString& text)
{
    Fields f;
    f.result = ParseMailtoUrl(text, f.to, f.cc, f.bcc, f.subject, f.body);
    return f;
}

struct Case {
    const char* name;
    QString text;  // what follows "mailto:"
    Fields expected;
};

void expectCases(const std::vector<Case>& cases)
{
    for (const Case& c : cases) {
        // Adds the row's name to a failure message. The checks are EXPECT, so one wrong field does
        // not hide the others or stop the remaining rows.
        SCOPED_TRACE(c.name);
        const Fields f = parse(c.text);
        EXPECT_EQ(f.to, c.expected.to);
        EXPECT_EQ(f.cc, c.expected.cc);
        EXPECT_EQ(f.bcc, c.expected.bcc);
        EXPECT_EQ(f.subject, c.expected.subject);
        EXPECT_EQ(f.body, c.expected.body);
        EXPECT_EQ(f.result, c.expected.result);
    }
}

// The examples of RFC 6068 section 6, with the fields the RFC says they stand for.
TEST(MailtoLinks, Rfc6068Examples)
{
    // The text is cut at "?" and "&" before escapes are decoded: "unlikely%3Faddress" stays one
    // address and gets its question mark afterwards. Decoding is done once and only for percent
    // escapes, so %3D%3Futf-8 becomes "=?utf-8" and the encoded word inside the subject is left as
    // it is. An address in the path and those of "to" are joined with a comma, the path first;
    // with an empty path no comma is added. Unknown keys such as "blat" change nothing.
    expectCases({
        {"address alone", u"chris@example.com"_s, {u"chris@example.com"_s, {}, {}, {}, {}, false}},
        {"subject",
         u"infobot@example.com?subject=current-issue"_s,
         {u"infobot@example.com"_s, {}, {}, u"current-issue"_s, {}, true}},
        {"body",
         u"infobot@example.com?body=send%20current-issue"_s,
         {u"infobot@example.com"_s, {}, {}, {}, u"send current-issue"_s, true}},
        {"body of two lines",
         u"infobot@example.com?body=send%20current-issue%0D%0Asend%20index"_s,
         {u"infobot@example.com"_s, {}, {}, {}, u"send current-issue\r\nsend index"_s, true}},
        {"other header field ignored",
         u"list@example.org?In-Reply-To=%3C3469A91.D10AF4C@example.com%3E"_s,
         {u"list@example.org"_s, {}, {}, {}, {}, false}},
        {"cc and body",
         u"joe@example.com?cc=bob@example.com&body=hello"_s,
         {u"joe@example.com"_s, u"bob@example.com"_s, {}, {}, u"hello"_s, true}},
        {"escaped percent in address",
         u"gorby%25kremvax@example.com"_s,
         {u"gorby%kremvax@example.com"_s, {}, {}, {}, {}, false}},
        {"escaped question mark in address",
         u"unlikely%3Faddress@example.com?blat=foop"_s,
         {u"unlikely?address@example.com"_s, {}, {}, {}, {}, false}},
        {"quoted local part with at-sign",
         u"%22not%40me%22@example.org"_s,
         {u"\"not@me\"@example.org"_s, {}, {}, {}, {}, false}},
        {"quoted local part with backslashes",
         u"%22oh%5C%5Cno%22@example.org"_s,
         {u"\"oh\\\\no\"@example.org"_s, {}, {}, {}, {}, false}},
        {"quoted local part with everything",
         u"%22%5C%5C%5C%22it's%5C%20ugly%5C%5C%5C%22%22@example.org"_s,
         {u"\"\\\\\\\"it's\\ ugly\\\\\\\"\"@example.org"_s, {}, {}, {}, {}, false}},
        {"UTF-8 subject",
         u"user@example.org?subject=caf%C3%A9"_s,
         {u"user@example.org"_s, {}, {}, u"café"_s, {}, true}},
        {"encoded word stays as written",
         u"user@example.org?subject=%3D%3Futf-8%3FQ%3Fcaf%3DC3%3DA9%3F%3D"_s,
         {u"user@example.org"_s, {}, {}, u"=?utf-8?Q?caf=C3=A9?="_s, {}, true}},
        {"encoded word and UTF-8 body",
         u"user@example.org?subject=%3D%3Fiso-8859-1%3FQ%3Fcaf%3DE9%3F%3D&body=caf%C3%A9"_s,
         {u"user@example.org"_s, {}, {}, u"=?iso-8859-1?Q?caf=E9?="_s, u"café"_s, true}},
        {"Japanese domain",
         u"user@%E7%B4%8D%E8%B1%86.example.org?subject=Test&body=NATTO"_s,
         {u"user@納豆.example.org"_s, {}, {}, u"Test"_s, u"NATTO"_s, true}},
        {"addresses in to only",
         u"?to=addr1@an.example,addr2@an.example"_s,
         {u"addr1@an.example,addr2@an.example"_s, {}, {}, {}, {}, false}},
        {"addresses in the path",
         u"addr1@an.example,addr2@an.example"_s,
         {u"addr1@an.example,addr2@an.example"_s, {}, {}, {}, {}, false}},
        {"address in path and to",
         u"addr1@an.example?to=addr2@an.example"_s,
         {u"addr1@an.example,addr2@an.example"_s, {}, {}, {}, {}, false}},
    });
}

// Links copied out of HTML carry "&amp;": each value ends at its "&", the next key is found in
// its entity form. Keys are found in any case.
TEST(MailtoLinks, EntityFormsAndKeyCase)
{
    // In "subject=Hello&amp;body=World" the subject stops at the ampersand, so "amp;" must not
    // show up in any value. The keys may come in any order: in the second row "to" stands between
    // "cc" and "bcc".
    expectCases({
        {"entity separators",
         u"taro@example.jp?subject=Hello&amp;body=World&amp;cc=hanako@example.jp"_s,
         {u"taro@example.jp"_s, u"hanako@example.jp"_s, {}, u"Hello"_s, u"World"_s, true}},
        {"to from its entity form",
         u"?cc=a@example.jp&amp;to=taro@example.jp&amp;bcc=b@example.jp"_s,
         {u"taro@example.jp"_s, u"a@example.jp"_s, u"b@example.jp"_s, {}, {}, false}},
        {"capital keys",
         u"taro@example.jp?SUBJECT=Hi&Body=there&CC=c@example.jp"_s,
         {u"taro@example.jp"_s, u"c@example.jp"_s, {}, u"Hi"_s, u"there"_s, true}},
        {"empty text", QString(), {{}, {}, {}, {}, {}, false}},
    });
}

// Percent escapes are UTF-8 bytes: Japanese text comes out whole. Bytes that are no UTF-8 keep one
// character each, as Latin-1 links and the older form of these links expect.
TEST(MailtoLinks, EscapesDecodeAsUtf8WhereTheyAreUtf8)
{
    // Whether bytes are UTF-8 is decided sequence by sequence, not for the whole value. In
    // %E4%BC%E4%BC%9A the first E4 needs two continuation bytes but gets only BC, so E4 and BC
    // become one character each, and the following E4 BC 9A still decodes to 会. 82 can't start a
    // sequence, and C0 AF is an overlong form, which UTF-8 forbids. Characters that are not
    // escaped pass through unchanged, and a "%2" at the end stays as text.
    expectCases({
        {"Japanese subject and body",
         u"taro@example.jp?subject=%E4%BC%9A%E8%AD%B0%E3%81%AE%E4%BB%B6&body=%E3%82%88%E3%82%8D%E3%81%97%E3%81%8F"_s,
         {u"taro@example.jp"_s, {}, {}, u"会議の件"_s, u"よろしく"_s, true}},
        {"Japanese after entity form",
         u"?to=taro@example.jp&amp;subject=%E4%BC%9A%E8%AD%B0"_s,
         {u"taro@example.jp"_s, {}, {}, u"会議"_s, {}, true}},
        {"literal Japanese kept",
         u"taro@example.jp?subject=会議%20%E3%81%AE%E4%BB%B6"_s,
         {u"taro@example.jp"_s, {}, {}, u"会議 の件"_s, {}, true}},
        {"Latin-1 byte", u"a@example.jp?subject=caf%E9"_s, {u"a@example.jp"_s, {}, {}, u"café"_s, {}, true}},
        {"Shift_JIS bytes one by one",
         u"a@example.jp?subject=%82%A0x"_s,
         {u"a@example.jp"_s, {}, {}, u"\u0082\u00A0x"_s, {}, true}},
        {"cut sequence then UTF-8",
         u"a@example.jp?subject=%E4%BC%E4%BC%9A"_s,
         {u"a@example.jp"_s, {}, {}, u"\u00E4\u00BC会"_s, {}, true}},
        {"overlong form is no UTF-8",
         u"a@example.jp?subject=%C0%AFx"_s,
         {u"a@example.jp"_s, {}, {}, u"\u00C0\u00AFx"_s, {}, true}},
        {"plain letter", u"a@example.jp?subject=%41BC"_s, {u"a@example.jp"_s, {}, {}, u"ABC"_s, {}, true}},
        {"percent without two digits stays",
         u"a@example.jp?subject=100%25%20or%2"_s,
         {u"a@example.jp"_s, {}, {}, u"100% or%2"_s, {}, true}},
    });
}

TEST(MailtoLinks, GetMailtoParam)
{
    // The key is passed with its leading "?" and its "=", and is matched in any case. The value
    // runs to the next "&", and the last argument says whether its escapes are decoded.
    EXPECT_EQ(GetMailtoParam(u"a@b?subject=x%41y&body=z", u"?SUBJECT=", true), u"xAy"_s);
    EXPECT_EQ(GetMailtoParam(u"a@b?subject=x%41y&body=z", u"?subject=", false), u"x%41y"_s);
    // An empty key asks for the address part, which ends at the "?".
    EXPECT_EQ(GetMailtoParam(u"a%40b?subject=x", u"", true), u"a@b"_s);
    // A missing key and a key without a value both compare equal to an empty string.
    EXPECT_EQ(GetMailtoParam(u"a@b?subject=x", u"?cc=", true), QString());
    EXPECT_EQ(GetMailtoParam(u"?to=", u"?to=", true), QString());
}

// A link may try to add header lines through escaped line breaks in a subject or address; the
// message built from its fields keeps each of them on its own field.
TEST(MailtoLinks, EscapedLineBreaksNeverBecomeHeaderLines)
{
    // The address and the subject carry an escaped CR LF and the cc a lone LF, so both kinds of
    // line break reach the builders.
    const Fields f = parse(
        u"victim@example.org%0D%0ABcc:%20spy@example.org?subject=Hi%0D%0ABcc:%20spy@example.org"
        "&cc=c@example.org%0AX-Injected:%201"_s);
    // An ASSERT, because without a real line break in the subject the checks below would pass
    // without having tested anything.
    ASSERT_TRUE(f.subject.contains(u"\r\n"_s));  // the escapes were decoded
    auto record = std::make_unique<ParsedMessageRecord>();
    record->subject = f.subject;
    // The counts have to match the entries filled below. Each decoded address goes in as one
    // entry, line break included, so that dealing with the break is left to the builders.
    record->toCount = record->ccCount = 1;
    record->to[0] = f.to;
    record->cc[0] = f.cc;
    OutgoingAccountSettings job;
    for (const QString& line : {MakeSubjectLine(&job, *record), MakeToLine(&job, *record), MakeCcLine(&job, *record)}) {
        SCOPED_TRACE(line.toStdString());
        // Drops the CR LF that ends the header line. Otherwise the split would give an empty last
        // piece, which starts with neither a blank nor a TAB and would fail the check below.
        const QStringList physical = line.chopped(2).split(u"\r\n"_s);
        for (qsizetype i = 0; i < physical.size(); ++i) {
            // The split has used up the CR LF pairs, so a CR or LF found here is a bare one, which
            // some mail programs also take as the end of a line.
            EXPECT_FALSE(physical[i].contains(u'\r') || physical[i].contains(u'\n'));
            // A long field may be folded over several lines, so further lines are allowed. A line
            // that starts with a blank or TAB continues the field above it, while "Bcc:" at the
            // very start of a line would be a new field.
            if (i > 0) {
                EXPECT_TRUE(physical[i].startsWith(u' ') || physical[i].startsWith(u'\t'));
            }
        }
    }
}

}  // namespace
