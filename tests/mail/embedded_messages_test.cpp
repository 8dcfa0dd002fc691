/*
 * Checks how the mail manager reads content nested inside a message: the data fork of an
 * AppleSingle file, message/rfc822 parts of a multipart text, the header block shown above an
 * embedded message, and the file names of parts. All tests call the one shared manager through
 * partReader, and the inputs are built in memory. Several checks are repeated on the byte
 * functions, whose names end in A. The introduction test also depends on global settings, so it
 * pins them itself.
 */
#include "foundation/mailer_settings.h"
#include "mail/mail_manager.h"
#include "support/scoped_setting.h"

#include <QtEndian>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

const CMailManeger& partReader()
{
    return TheMailManager();
}

// An AppleSingle file: magic, version, 16 filler bytes, the entry count and the descriptors
// (id, offset, length), then the data. Offsets are relative to the start.
QByteArray appleSingle(const QList<std::array<quint32, 3>>& entries, int declaredCount, const QByteArray& data)
{
    // The length is given because the data starts with a zero byte; without it the array would be
    // empty.
    QByteArray out("\x00\x05\x16\x00\x00\x02\x00\x00", 8);
    out += QByteArray(16, '\0');
    // The count is written high byte first, 1001 as 03 E9, and is separate from the number of
    // entries so that a case can claim more descriptors than it has.
    out.append(char(declaredCount >> 8)).append(char(declaredCount & 0xFF));
    for (const auto& entry : entries) {
        for (quint32 value : entry) {
            const quint32 big = qToBigEndian(value);
            out.append(reinterpret_cast<const char*>(&big), 4);
        }
    }
    out += data;
    return out;
}

const QString kAppleHeader = u"Content-Type: application/applefile; name=\"a\"\r\n"_s;

}  // namespace

TEST(AppleSingle, DataFork)
{
    // Magic and version take 8 bytes, the filler 16 and the count 2, which makes 26; two
    // descriptors of 12 bytes bring the data to offset 50. "name" therefore lies at 50 and "DATA!"
    // at 54, with length 5.
    const qsizetype dataStart = 26 + 2 * 12;
    const QByteArray good = appleSingle({{3, quint32(dataStart), 4}, {1, quint32(dataStart + 4), 5}}, 2, "nameDATA!");
    // Entry id 1 is the data fork. With a single descriptor the data starts at 26 + 12 = 38, the
    // offset used in the rows below. The row claiming 1001 entries has 20000 bytes behind it, so
    // its table of 12012 bytes would fit and its first entry is a usable fork: only the limit on
    // the count can refuse it. Three claimed entries need 62 bytes where 39 exist.
    const struct {
        const char* name;
        QByteArray part;
        QString header;
        bool found;
        qsizetype offset;
        qsizetype length;
    } cases[] = {
        {"second entry is the data fork", good, kAppleHeader, true, dataStart + 4, 5},
        {"AppleDouble magic", QByteArray(good).replace(3, 1, "\x07"), kAppleHeader, false, 0, 0},
        {"not an applefile part", good, u"Content-Type: application/octet-stream\r\n"_s, false, 0, 0},
        {"no header", good, QString(), false, 0, 0},
        {"no entries", appleSingle({}, 0, "xxxxxxxxxxxxxxxxxxxxx"), kAppleHeader, false, 0, 0},
        {"1001 entries claimed", appleSingle({{1, 38, 1}}, 1001, QByteArray(20000, 'x')), kAppleHeader, false, 0, 0},
        {"table past the data", appleSingle({{1, 38, 1}}, 3, "x"), kAppleHeader, false, 0, 0},
        {"fork past the end", appleSingle({{1, 38, 100}}, 1, "short"), kAppleHeader, false, 0, 0},
        {"fork of length 0", appleSingle({{1, 38, 0}}, 1, "data"), kAppleHeader, false, 0, 0},
        {"no data fork", appleSingle({{3, 38, 1}}, 1, "data"), kAppleHeader, false, 0, 0},
        {"too short", QByteArray("\x00\x05\x16\x00", 4), kAppleHeader, false, 0, 0},
    };
    for (const auto& c : cases) {
        // Starting at -1 shows that a successful call really writes both values. After a refusal
        // they are not compared, so their content is left open.
        qsizetype offset = -1, length = -1;
        EXPECT_EQ(partReader().FindAppleSingleFork(c.header, reinterpret_cast<const unsigned char*>(c.part.constData()),
                                                   c.part.size(), &offset, &length),
                  c.found)
            << c.name;
        if (c.found) {
            EXPECT_EQ(offset, c.offset) << c.name;
            EXPECT_EQ(length, c.length) << c.name;
        }
    }
}

TEST(EmbeddedMessages, Rfc822Parts)
{
    const QString text
        = u"Content-Type: multipart/mixed; boundary=\"b\"\r\n\r\n"
          "--b\r\nContent-Type: text/plain\r\n\r\nbody\r\n"
          "--b\r\nContent-Type: message/rfc822\r\n\r\nSubject: inner\r\nFrom: x@example.com\r\n\r\ninner body\r\n"
          "--b--\r\n"_s;
    QString content;
    // Parts are numbered from 0, and part 0 is plain text. The boundary is passed without quotes
    // and without the leading dashes.
    EXPECT_FALSE(partReader().GetRfc822Content(text, 0, u"b", &content));
    ASSERT_TRUE(partReader().GetRfc822Content(text, 1, u"b", &content));
    // The line end before the delimiter belongs to the delimiter.
    EXPECT_EQ(content.toStdString(), "Subject: inner\r\nFrom: x@example.com\r\n\r\ninner body");
    // Here 2 finds the embedded message and 1 does not, although GetRfc822Content reaches the same
    // part with index 1; the two numbers are not interchangeable.
    EXPECT_TRUE(partReader().HasRfc822Part(text, u"b", 2));
    EXPECT_FALSE(partReader().HasRfc822Part(text, u"b", 1));
    QByteArray bytes;
    ASSERT_TRUE(partReader().GetRfc822ContentA(text.toLatin1(), 1, "b", &bytes));
    EXPECT_EQ(bytes, QByteArray("Subject: inner\r\nFrom: x@example.com\r\n\r\ninner body"));
    EXPECT_TRUE(partReader().HasRfc822PartA(text.toLatin1(), "b", 2));
}

TEST(EmbeddedMessages, Introduction)
{
    const ScopedSetting attachBoundaryText(AttachBoundaryText, u"-----"_s);
    const QString embedded = u"Subject: =?UTF-8?B?5pel5pys?=\r\nX-Other: y\r\n\r\nbody\r\n"_s;
    // The last argument switches the separator line: without it "-----" and its line end are
    // missing, while the line break before them stays. The encoded subject comes out decoded, and
    // the body is not part of the result.
    EXPECT_EQ(partReader().MakeRfc822Intro(embedded, true, true),
              u"\r\n-----\r\n\r\nSubject: 日本\r\nX-Other: y\r\n\r\n"_s);
    EXPECT_EQ(partReader().MakeRfc822Intro(embedded, true, false), u"\r\n\r\nSubject: 日本\r\nX-Other: y\r\n\r\n"_s);
    // The summary shows the short block, whatever the reading view's own setting.
    {
        const ScopedSetting regulateViewHeader(RegulateViewHeader, 2);
        const QString summary = partReader().MakeRfc822Intro(embedded, false, false);
        EXPECT_TRUE(summary.contains(u"日本"));
        EXPECT_FALSE(summary.contains(u"X-Other"));
        // The summary ignores this setting but must leave it as it was, since it is global and the
        // reading view uses it too.
        EXPECT_EQ(RegulateViewHeader, 2);
    }
    // An embedded text without a header: only the separator and the empty line.
    EXPECT_EQ(partReader().MakeRfc822Intro(u"no header at all", true, true), u"\r\n-----\r\n\r\n"_s);
    // An empty text gives nothing at all, not even the separator that a text without a header
    // still gets.
    EXPECT_TRUE(partReader().MakeRfc822Intro(u"", true, true).isEmpty());
}

TEST(EmbeddedMessages, NamedParts)
{
    const struct {
        const char* name;
        QString header;
        bool named;
    } cases[] = {
        {"Content-Type name", u"Content-Type: application/pdf; name=\"a.pdf\"\r\n"_s, true},
        {"disposition file name",
         u"Content-Type: application/pdf\r\nContent-Disposition: attachment; filename=b.pdf\r\n"_s, true},
        {"RFC 2231 name",
         u"Content-Type: application/pdf\r\nContent-Disposition: attachment; filename*=utf-8''%E6%97%A5.pdf\r\n"_s,
         true},
        {"no name", u"Content-Type: text/plain\r\n"_s, false},
    };
    // Only the presence of a name is checked here, so the RFC 2231 row does not show that its
    // percent escapes are decoded.
    for (const auto& c : cases)
        EXPECT_EQ(partReader().PartHasFileName(c.header), c.named) << c.name;
    // The disposition name wins over the Content-Type name.
    EXPECT_EQ(
        partReader().GetDispositionFileName(
            u"Content-Type: application/pdf; name=\"type.pdf\"\r\nContent-Disposition: attachment; filename=\"disp.pdf\"\r\n"_s),
        u"disp.pdf"_s);
    // These two take a whole message, header and body, where PartHasFileName above is given the
    // header alone.
    EXPECT_TRUE(partReader().IsNamedSinglePart(u"Content-Type: image/gif; name=\"x.gif\"\r\n\r\nGIF\r\n"));
    EXPECT_FALSE(partReader().IsNamedSinglePartA("Subject: plain\r\n\r\ntext\r\n"));
}
