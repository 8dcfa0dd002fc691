// Content types, transfer encodings and multipart parts, with the structures that real and
// hostile mail brings: nested parts, LF-only line ends, boundaries that begin alike, missing
// close delimiters, and very deep nesting.

#include "foundation/mailer_settings.h"
#include "mail/mail_manager.h"

#include <gtest/gtest.h>

#include <QFile>

using namespace Qt::StringLiterals;

namespace {

// One reader is shared by all the tests here. It is const, so the tests can call only methods that
// leave the manager unchanged.
const CMailManeger& MimeReader()
{
    static const CMailManeger manager;
    return manager;
}

// Gives an empty string if the file cannot be opened, so callers must assert that the result is
// not empty before relying on it. Latin-1 keeps each byte as one character, which leaves the
// decoding of the parts to the code under test.
QString Fixture(const char* name)
{
    QFile file(QString::fromUtf8(KORVI_TEST_DATA "/") + QString::fromLatin1(name));
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromLatin1(file.readAll());
}

TEST(ContentTypes, TypeAndSubtypeCodes)
{
    // The first code is the main type: 0 multipart, 1 text, 2 image, 3 application, 4 audio, 5
    // video, and 99 for anything else or nothing. 299 means that the subtype has no code of its
    // own, as with pdf. The field name may be missing, letter case does not count, and a comment
    // in front of the type is skipped.
    const struct {
        const char* name;
        QString text;
        int mainType, subtype;
    } cases[] = {
        {"alternative", u"Content-Type: multipart/alternative; boundary=\"b1\"\r\n"_s, 0, 299},
        {"mixed case", u"Content-Type: Text/HTML\r\n"_s, 1, 202},
        {"pdf", u"Content-Type: application/pdf\r\n"_s, 3, 299},
        {"rfc822", u"Content-Type: message/rfc822\r\n"_s, 99, 299},
        {"value alone", u"image/jpeg; name=a.jpg"_s, 2, 204},
        {"text without subtype", u"Content-Type: text\r\n"_s, 1, 299},
        {"uuencode", u"Content-Type: application/x-uuencode\r\n"_s, 3, 207},
        {"headers", u"Content-Type: text/rfc822-headers\r\n"_s, 1, 209},
        {"audio", u"Content-Type: audio/basic\r\n"_s, 4, 299},
        {"video", u"Content-Type: video/mpeg\r\n"_s, 5, 299},
        {"comment first", u"Content-Type: (x) text/plain\r\n"_s, 1, 201},
        // Parameters never decide the type.
        {"boundary holds /html", u"Content-Type: multipart/alternative; boundary=\"=_a/html\"\r\n"_s, 0, 299},
        {"name holds text/", u"Content-Type: application/octet-stream; name=\"text/plain.txt\"\r\n"_s, 3, 205},
        {"empty", QString(), 99, 299},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Neither start value is a valid code, so an output left unset fails the comparison.
        int mainType = -1, subtype = -1;
        MimeReader().ClassifyContentType(c.text, &mainType, &subtype);
        EXPECT_EQ(mainType, c.mainType);
        EXPECT_EQ(subtype, c.subtype);
    }
}

TEST(ContentTypes, TransferEncodingsAndExtensions)
{
    // 9 covers both a missing field and an encoding without its own code, such as binary. It
    // differs from 0, which means an explicit 7bit.
    const struct {
        QString text;
        int code;
    } cases[] = {
        {u"Content-Transfer-Encoding: BASE64\r\n"_s, 1},
        {u"Content-Transfer-Encoding: 7bit\r\n"_s, 0},
        {u"Content-Transfer-Encoding: Quoted-Printable\r\n"_s, 2},
        {u"Content-Transfer-Encoding: 8bit\r\n"_s, 3},
        {u"Content-Transfer-Encoding: x-uuencode\r\n"_s, 4},
        {u"Content-Transfer-Encoding: binary\r\n"_s, 9},
        {QString(), 9},
    };
    for (const auto& c : cases) {
        int code = -1;
        MimeReader().ClassifyTransferEncoding(c.text, &code);
        EXPECT_EQ(code, c.code) << c.text.toStdString();
    }
    // The arguments are the codes ClassifyContentType gives. An octet-stream, 3 with 205, has no
    // extension of its own and yields an empty string.
    EXPECT_EQ(MimeReader().ExtensionForContentType(1, 201), u".txt"_s);
    EXPECT_EQ(MimeReader().ExtensionForContentType(1, 202), u".html"_s);
    EXPECT_EQ(MimeReader().ExtensionForContentType(2, 203), u".gif"_s);
    EXPECT_EQ(MimeReader().ExtensionForContentType(2, 204), u".jpg"_s);
    EXPECT_EQ(MimeReader().ExtensionForContentType(3, 205), QString());
}

// The first and third part have no header and so begin with the empty line that would end one.
// Preamble and epilogue stand outside the delimiters and must appear in no part.
const QString kThreeParts
    = u"Content-Type: multipart/mixed; boundary=\"XX\"\r\n\r\n"
      u"preamble\r\n--XX\r\n\r\none\r\n--XX\r\nContent-Type: text/plain\r\n\r\ntwo\r\n"
      u"--XX\r\n\r\nthree\r\n--XX--\r\nepilogue\r\n"_s;

// A part that does not exist and a part of no length both give an empty string here; a test that
// must tell them apart has to call GetMultipartPart itself.
QString Part(const QString& text, const QString& boundary, int k)
{
    qsizetype start = -1;
    const qsizetype length = MimeReader().GetMultipartPart(k, boundary, text, &start);
    return length > 0 ? text.sliced(start, length) : QString();
}

TEST(Multipart, CountAndPartsOfAPlainMultipart)
{
    QString boundary;
    int count = 0;
    ASSERT_TRUE(MimeReader().CountMultipartParts(kThreeParts, &boundary, &count));
    EXPECT_EQ(boundary, u"XX"_s);
    EXPECT_EQ(count, 3);
    // A part begins right after its delimiter line and ends before the line break that precedes
    // the next one. What remains of the first is its empty header line and "one".
    EXPECT_EQ(Part(kThreeParts, boundary, 0), u"\r\none"_s);
    EXPECT_EQ(Part(kThreeParts, boundary, 1), u"Content-Type: text/plain\r\n\r\ntwo"_s);
    EXPECT_EQ(Part(kThreeParts, boundary, 2), u"\r\nthree"_s);
    // Parts are counted from 0, so 3 is the first number past the end.
    EXPECT_EQ(Part(kThreeParts, boundary, 3), QString());
    QByteArray boundaryA;
    // The byte versions have to find the same boundary, count and positions as the text versions,
    // since the input is pure ASCII.
    ASSERT_TRUE(MimeReader().CountMultipartPartsA(kThreeParts.toLatin1(), &boundaryA, &count));
    EXPECT_EQ(count, 3);
    qsizetype start = -1;
    const QByteArray bytes = kThreeParts.toLatin1();
    const qsizetype length = MimeReader().GetMultipartPartA(1, boundaryA, bytes, &start);
    EXPECT_EQ(bytes.sliced(start, length), "Content-Type: text/plain\r\n\r\ntwo");
    QString found;
    EXPECT_TRUE(MimeReader().GetMultipartBoundary(kThreeParts, &found));
    EXPECT_EQ(found, u"XX"_s);
    EXPECT_TRUE(MimeReader().GetMultipartBoundaryA(bytes, &boundaryA));
    EXPECT_EQ(boundaryA, "XX");
}

TEST(Multipart, WhatIsNotMultipart)
{
    QString boundary;
    int count = 0;
    EXPECT_FALSE(MimeReader().CountMultipartParts(u"Content-Type: text/plain\r\n\r\nbody"_s, &boundary, &count));
    EXPECT_FALSE(
        MimeReader().CountMultipartParts(u"Content-Type: multipart/mixed\r\n\r\n--x\r\n"_s, &boundary, &count));
    EXPECT_FALSE(MimeReader().CountMultipartParts(u"no header at all"_s, &boundary, &count));
    // A boundary parameter is not enough: the type has to be multipart as well.
    EXPECT_FALSE(MimeReader().GetMultipartBoundary(u"Content-Type: text/plain; boundary=x\r\n\r\n"_s, &boundary));
    // A delimiter followed only by the end line of a message in POP3 form opens no part.
    const QString pop3 = u"Content-Type: multipart/mixed; boundary=b\r\n\r\n--b\r\n\r\na\r\n--b\r\n.\r\n"_s;
    // The second --b is followed only by the dot line, so one part is counted and not two.
    EXPECT_TRUE(MimeReader().CountMultipartParts(pop3, &boundary, &count));
    EXPECT_EQ(count, 1);
}

TEST(Multipart, ExactCheckLooksAtTheHeaderOnly)
{
    const QString quoted
        = u"Subject: a\r\n\r\nContent-Type: multipart/mixed; boundary=q\r\n--q\r\n\r\nx\r\n--q--\r\n"_s;
    QString boundary;
    int count = 0;
    EXPECT_FALSE(MimeReader().CountMultipartParts(quoted, &boundary, &count));
    // The first check relies on the setting being on at the start of the test. It is put back by
    // hand, which is why the checks in between use EXPECT: a failing ASSERT would return early and
    // leave the setting at 0 for later tests.
    const int before = CheckMultiPartExactly;
    CheckMultiPartExactly = 0;
    EXPECT_TRUE(MimeReader().CountMultipartParts(quoted, &boundary, &count));
    EXPECT_EQ(count, 1);
    CheckMultiPartExactly = before;
}

TEST(Multipart, RealWorldShapes)
{
    QString boundary;
    int count = 0;
    // LF-only line ends.
    const QString lfOnly = u"Content-Type: multipart/mixed; boundary=b\n\n--b\n\none\n--b\n\ntwo\n--b--\n"_s;
    ASSERT_TRUE(MimeReader().CountMultipartParts(lfOnly, &boundary, &count));
    EXPECT_EQ(count, 2);
    // With bare LF line ends, a single character is taken off before the next delimiter, not two.
    EXPECT_EQ(Part(lfOnly, boundary, 1), u"\ntwo"_s);
    // An inner boundary that begins with the outer one is not the outer delimiter.
    const QString alike
        = u"Content-Type: multipart/mixed; boundary=b\r\n\r\n--b\r\n"
          u"Content-Type: multipart/alternative; boundary=b_1\r\n\r\n--b_1\r\n\r\nx\r\n--b_1--\r\n"
          u"--b\r\n\r\nlast\r\n--b--\r\n"_s;
    ASSERT_TRUE(MimeReader().CountMultipartParts(alike, &boundary, &count));
    EXPECT_EQ(count, 2);
    // Taken while boundary still holds "b", because the count on the inner text below overwrites
    // it. The inner close delimiter belongs to this part, without the line break after it.
    const QString inner = Part(alike, boundary, 0);
    EXPECT_TRUE(inner.endsWith(u"--b_1--"_s));
    ASSERT_TRUE(MimeReader().CountMultipartParts(inner, &boundary, &count));
    EXPECT_EQ(boundary, u"b_1"_s);
    EXPECT_EQ(count, 1);
    EXPECT_EQ(Part(inner, boundary, 0), u"\r\nx"_s);
    // Transport padding behind a delimiter, and a close delimiter before an epilogue that holds
    // another delimiter line: the last part ends at the close delimiter.
    const QString padded
        = u"Content-Type: multipart/mixed; boundary=p\r\n\r\n--p  \r\n\r\na\r\n--p--\r\n--p\r\n\r\nz\r\n"_s;
    // The spaces after the first delimiter do not prevent a match. The part ends at the close
    // delimiter, so nothing of the later --p section gets into it.
    EXPECT_EQ(Part(padded, u"p"_s, 0), u"\r\na"_s);
}

TEST(Multipart, NestedPartsFromFixture)
{
    // nested-multipart.eml: mixed > (alternative > plain, html), attachment; made with Python's
    // email package (policy SMTP).
    const QString message = Fixture("nested-multipart.eml");
    ASSERT_FALSE(message.isEmpty());
    QString boundary;
    int count = 0;
    ASSERT_TRUE(MimeReader().CountMultipartParts(message, &boundary, &count));
    EXPECT_EQ(count, 2);
    const QString alternative = Part(message, boundary, 0);
    int mainType = -1, subtype = -1, charset = -1, encoding = -1;
    QString name;
    // Reads type, charset, name and encoding from one part's header in a single call. The
    // variables are reused for each part, so the checks have to follow their own call directly.
    MimeReader().ClassifyContentHeaders(alternative, &mainType, &subtype, &charset, &name, &encoding);
    EXPECT_EQ(mainType, 0);
    QString innerBoundary;
    ASSERT_TRUE(MimeReader().CountMultipartParts(alternative, &innerBoundary, &count));
    EXPECT_EQ(count, 2);
    const QString html = Part(alternative, innerBoundary, 1);
    MimeReader().ClassifyContentHeaders(html, &mainType, &subtype, &charset, &name, &encoding);
    EXPECT_EQ(mainType, 1);
    EXPECT_EQ(subtype, 202);
    EXPECT_EQ(charset, 2);
    // The same codes as in the transfer encoding test: 2 is quoted-printable here, and 1 is base64
    // for the attachment below.
    EXPECT_EQ(encoding, 2);
    const QString attachment = Part(message, boundary, 1);
    MimeReader().ClassifyContentHeaders(attachment, &mainType, &subtype, &charset, &name, &encoding);
    EXPECT_EQ(mainType, 3);
    EXPECT_EQ(subtype, 205);
    EXPECT_EQ(name, u"data.bin"_s);
    EXPECT_EQ(encoding, 1);
}

TEST(Multipart, HostileStructuresEndSafely)
{
    // boundary-never-ends.eml: the last part has no close delimiter and runs to the end.
    const QString unterminated = Fixture("boundary-never-ends.eml");
    ASSERT_FALSE(unterminated.isEmpty());
    QString boundary;
    int count = 0;
    ASSERT_TRUE(MimeReader().CountMultipartParts(unterminated, &boundary, &count));
    EXPECT_EQ(count, 2);
    // With no delimiter behind it, the part keeps its final line break, which would otherwise
    // count as part of the delimiter.
    EXPECT_TRUE(Part(unterminated, boundary, 1).endsWith(u"never closed\r\n"_s));

    // 10,000 nested multiparts, walked down to the bottom.
    QString nested;
    constexpr int kDepth = 10000;
    // Each level opens a boundary that is never closed, so every inner part runs to the end of the
    // text. The names also begin alike: b1 is the start of b10 and b1000, so a delimiter matched
    // by its beginning alone would stop at the wrong level.
    for (int i = 0; i < kDepth; ++i)
        nested += u"Content-Type: multipart/mixed; boundary=\"b%1\"\r\n\r\n--b%1\r\n"_s.arg(i);
    nested += u"Content-Type: text/plain\r\n\r\nbottom\r\n"_s;
    // A view, so going one level deeper only narrows the range and copies nothing. nested must not
    // change while part refers to it.
    QStringView part = nested;
    int depth = 0;
    while (MimeReader().CountMultipartParts(part, &boundary, &count)) {
        qsizetype start = 0;
        const qsizetype length = MimeReader().GetMultipartPart(0, boundary, part, &start);
        // Without this, a part not found would hand sliced() a bad length, and one of no length
        // would end the walk early for the wrong reason.
        ASSERT_GT(length, 0);
        part = part.sliced(start, length);
        ++depth;
    }
    // Reaching exactly this depth shows that no level was skipped and that the count has no
    // nesting limit below 10,000.
    EXPECT_EQ(depth, kDepth);
    EXPECT_TRUE(part.endsWith(u"bottom\r\n"));

    // 10,000 sibling parts.
    QString siblings = u"Content-Type: multipart/mixed; boundary=s\r\n\r\n"_s;
    for (int i = 0; i < kDepth; ++i)
        siblings += u"--s\r\n\r\n%1\r\n"_s.arg(i);
    siblings += u"--s--\r\n"_s;
    ASSERT_TRUE(MimeReader().CountMultipartParts(siblings, &boundary, &count));
    EXPECT_EQ(count, kDepth);
    // Parts are numbered from 0 and each holds its own number, so the last one has to contain
    // 9999.
    EXPECT_EQ(Part(siblings, boundary, kDepth - 1), u"\r\n9999"_s);

    // A header of 50 MiB, NUL bytes included, with no field asked for in it.
    QByteArray huge(50 * 1024 * 1024, 'a');
    // Every hundredth byte is replaced: line feeds at 100 and 200, a NUL at 300, and so on. No two
    // line feeds are adjacent, so no empty line ever ends the header and the search has to go
    // through all of it.
    for (qsizetype i = 100; i < huge.size(); i += 100)
        huge[i] = (i % 300 == 0) ? '\0' : '\n';
    huge.prepend("X-Big: ");
    EXPECT_EQ(MimeReader().GetHeaderFieldA(huge, "Content-Type:"), QByteArray());
    QByteArray hugeBoundary;
    EXPECT_FALSE(MimeReader().CountMultipartPartsA(huge, &hugeBoundary, &count));
}

TEST(Neutralising, ContentTypeLinesAndFromLines)
{
    // Starts as true, so the first check alone could not show that the flag is written. The second
    // message, which has no parts, has to set it to false.
    bool partLeft = true;
    const QString message
        = u"From: a\r\nContent-Type: multipart/mixed; boundary=b\r\nX-Korvi-Attachment-File: x\r\n\r\n"
          u"--b\r\nContent-Type: text/plain\r\n\r\nhi\r\n--b--\r\n"_s;
    // Both fields get X- in front, even the one that already begins with X-. Only the beginning of
    // the result is compared, so this test does not fix what happens to the line inside the part.
    const QString result = MimeReader().NeutraliseContentTypeLines(message, &partLeft);
    EXPECT_TRUE(result.startsWith(
        u"From: a\r\nX-Content-Type: multipart/mixed; boundary=b\r\nX-X-Korvi-Attachment-File: x\r\n"_s));
    EXPECT_TRUE(partLeft);
    EXPECT_EQ(MimeReader().NeutraliseContentTypeLines(u"From: a\r\n\r\nbody"_s, &partLeft), u"From: a\r\n\r\nbody"_s);
    EXPECT_FALSE(partLeft);
    // The line is matched without regard to case, but only behind a line break. At the very start
    // of the text it does not count.
    EXPECT_TRUE(MimeReader().ContainsFromLine(u"x\r\nfrom: y"_s));
    EXPECT_FALSE(MimeReader().ContainsFromLine(u"From: at the start"_s));
}

}  // namespace
