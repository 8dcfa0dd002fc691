/*
 * Pins how CMailManeger maps charset numbers to code pages, converts between bytes and text, and
 * finds charsets in mail headers and HTML. The conversions return a usable result even when they
 * set the ok flag to false, so tests look at both. Two numberings are in play, one for decoding
 * and general encoding and another for sending, and the same number can mean different charsets in
 * them. Most cases sit in tables whose row names are printed on failure.
 */
#include "foundation/charsets.h"
#include "foundation/mailer_settings.h"
#include "mail/mail_manager.h"
#include "support/scoped_setting.h"
#include "foundation/text_printers.h"

#include <gtest/gtest.h>
#include <ostream>

using namespace Qt::StringLiterals;

namespace {

QString Decode(int number, const QByteArray& bytes, bool* ok = nullptr)
{
    return CMailManeger().DecodeBytesToText(number, bytes.constData(), bytes.size(), ok);
}

}  // namespace

TEST(MailCharsets, CodePagesOfCharsetNumbers)
{
    // Pairs of charset number and code page. 59 stands for a charset that is named but unknown and
    // 60 for none named, so neither has a code page.
    const int rows[][2] = {
        {0, 50220},  {1, 65000},  {2, 65001},        {3, 932},          {4, 51932},        {7, 950},
        {8, 936},    {9, 52936},  {10, 54936},       {11, 51949},       {12, 50225},       {13, 949},
        {21, 28591}, {29, 28599}, {30, kNoCodePage}, {34, kNoCodePage}, {35, 28605},       {36, kNoCodePage},
        {37, 874},   {38, 1250},  {41, 1253},        {42, 1255},        {45, 1258},        {46, 20866},
        {47, 21866}, {48, 708},   {49, 38598},       {5, kNoCodePage},  {59, kNoCodePage}, {60, kNoCodePage},
    };
    const CMailManeger manager;
    for (const auto& row : rows)
        EXPECT_EQ(manager.CodePageOfCharset(row[0]), row[1]) << row[0];
}

// Expected texts from Python's codecs of the same bytes.
TEST(MailCharsets, DecodeBytesTable)
{
    // The label is not the last word: under number 0, EUC-JP bytes are still recognised as such,
    // and under 60 the encoding is worked out from the bytes. Charset 35 decodes from an own table
    // although it has a code page. A malformed byte becomes U+FFFD and still counts as success.
    const struct {
        const char* name;
        int number;
        QByteArray bytes;
        QString text;
    } cases[] = {
        {"ISO-2022-JP", 0, "\x1b$BF|K\\8l\x1b(B", "日本語"},
        {"labelled ISO-2022-JP but EUC-JP", 0, "\xc6\xfc\xcb\xdc\xb8\xec", "日本語"},
        {"unnamed, JIS", 60, "a\x1b$BF|K\\\x1b(B", "a日本"},
        {"unnamed, EUC-JP", 60, "\xc6\xfc\xcb\xdc", "日本"},
        {"unnamed, Shift_JIS", 60, "\x93\xfa\x96{", "日本"},
        {"Shift_JIS", 3, "\x93\xfa\x96{\x8c\xea", "日本語"},
        {"EUC-JP", 4, "\xc6\xfc\xcb\xdc\xb8\xec", "日本語"},
        {"UTF-8 outside the BMP", 2, "\xc3\xa9\xf0\x9f\x99\x82", u"é\U0001F642"_s},
        {"UTF-7", 1, "+ZeVnLA-", "日本"},
        {"GB2312", 8, "\xd6\xd0\xce\xc4", "中文"},
        {"KOI8-R", 46, "\xf0\xd2\xc9\xd7\xc5\xd4", "Привет"},
        {"EUC-KR", 11, "\xc7\xd1\xb1\xb9", "한국"},
        {"ISO-8859-12 reads as ISO-8859-14", 32, "\xa1\xd0", u"\u1E02\u0174"_s},
        {"ISO-8859-15 from the own table", 35, "\xa4", u"\u20AC"_s},
        {"named but unknown: system code page", 59, "\x93\xfa", "日"},
        {"no HZ converter: read as ISO-2022-JP", 9, "~{<:~}", "~{<:~}"},
        {"invalid UTF-8 keeps the rest", 2, "ok\xff", u"ok\uFFFD"_s},
        {"ASCII as ISO-2022-JP", 0, "a\\b~\t\r\n", "a\\b~\t\r\n"},
        {"ASCII as UTF-8", 2, "a\\b~\t\r\n", "a\\b~\t\r\n"},
        {"ASCII as Shift_JIS", 3, "a\\b~\t\r\n", "a\\b~\t\r\n"},
        {"ASCII unnamed", 60, "a\\b~\t\r\n", "a\\b~\t\r\n"},
        {"UTF-7 is no plain ASCII", 1, "a+ZeVnLA-", "a日本"},
    };
    for (const auto& c : cases) {
        // Starts as false so that the call has to set it to true for the row to pass.
        bool ok = false;
        EXPECT_EQ(Decode(c.number, c.bytes, &ok), c.text) << c.name;
        EXPECT_TRUE(ok) << c.name;
    }
    EXPECT_EQ(Decode(2, ""), "");
}

TEST(MailCharsets, TooLongForTheLimitIsReportedAsBytes)
{
    // With a limit of 3, "abc" just fits and "abcd" is refused.
    const ScopedSetting maxReceiveMailLen(MaxReceiveMailLen, 3);
    bool ok = true;
    EXPECT_EQ(Decode(3, "abcd", &ok), "abcd");
    EXPECT_FALSE(ok);
    // The limit counts the characters of the text, not the bytes.
    EXPECT_EQ(Decode(2, "\xc3\xa9\xc3\xa9\xc3\xa9", &ok), "ééé");
    EXPECT_TRUE(ok);
    // Four characters exceed the limit, so the eight bytes come back as eight Latin-1 characters
    // instead of the decoded text.
    EXPECT_EQ(Decode(2, "\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9", &ok),
              QString::fromLatin1("\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9"));
    EXPECT_FALSE(ok);
    EXPECT_EQ(Decode(3, "abc", &ok), "abc");
    EXPECT_TRUE(ok);
}

TEST(MailCharsets, EncodeTextTable)
{
    const CMailManeger manager;
    // Charsets without a code page fall back to ISO-2022-JP. A character that the target cannot
    // hold becomes a question mark, and ok stays true, so the flag does not reveal such a loss.
    const struct {
        const char* name;
        int number;
        QString text;
        QByteArray bytes;
    } cases[] = {
        {"ISO-2022-JP", 0, "日本語", "\x1b$BF|K\\8l\x1b(B"},
        {"unknown charset: ISO-2022-JP", 59, "日本", "\x1b$BF|K\\\x1b(B"},
        {"none: ISO-2022-JP", 60, "a", "a"},
        {"EUC-JP", 4, "日本語", "\xc6\xfc\xcb\xdc\xb8\xec"},
        {"Shift_JIS", 3, "日本語", "\x93\xfa\x96{\x8c\xea"},
        {"UTF-8", 2, u"é\U0001F642"_s, "\xc3\xa9\xf0\x9f\x99\x82"},
        {"ISO-8859-1", 21, "é", "\xe9"},
        {"ISO-8859-1 cannot hold kanji", 21, "é日", "\xe9?"},
        {"no code page: ISO-2022-JP", 30, "日", "\x1b$BF|\x1b(B"},
        {"empty", 2, "", ""},
    };
    for (const auto& c : cases) {
        bool ok = false;
        EXPECT_EQ(manager.EncodeTextToCharset(c.number, c.text, &ok), c.bytes) << c.name;
        EXPECT_TRUE(ok) << c.name;
    }
    // HZ has no converter here: the text in the system code page, reported.
    bool ok = true;
    EXPECT_EQ(manager.EncodeTextToCharset(9, u"中", &ok), "\x92\x86");
    EXPECT_FALSE(ok);
}

TEST(MailCharsets, EncodeForSendCharsets)
{
    // Send numbers must not be mixed with those used above: 0 is UTF-8 here but ISO-2022-JP there,
    // 2 is UTF-7 rather than UTF-8, and KOI8-R is 30 instead of 46. A number out of range, such as
    // 99, gives ISO-2022-JP.
    const CMailManeger manager;
    EXPECT_EQ(manager.EncodeTextForSendCharset(36, u"abc日"), "abc\x93\xfa") << "US-ASCII: system code page";
    EXPECT_EQ(manager.EncodeTextForSendCharset(33, u"日"), "\x1b$BF|\x1b(B");
    EXPECT_EQ(manager.EncodeTextForSendCharset(99, u"日"), "\x1b$BF|\x1b(B");
    EXPECT_EQ(manager.EncodeTextForSendCharset(0, u"日"), "\xe6\x97\xa5");
    EXPECT_EQ(manager.EncodeTextForSendCharset(2, u"日本"), "+ZeVnLA-");
    EXPECT_EQ(manager.EncodeTextForSendCharset(30, u"Привет"), "\xf0\xd2\xc9\xd7\xc5\xd4");
    bool ok = true;
    manager.EncodeTextForSendCharset(6, u"中", &ok);
    EXPECT_FALSE(ok) << "no HZ converter";
}

TEST(MailCharsets, MessageCharsetClasses)
{
    const CMailManeger manager;
    // 201 means that no charset was found and 200 that one was found but has no class of its own.
    // Names match as substrings, which puts ISO-8859-15 into class 2 with ISO-8859-1. Of two
    // Content-Type fields the later one decides, and a field must end with a line break to be
    // seen.
    const struct {
        const char* name;
        QString header;
        int expected;
    } cases[] = {
        {"empty", "", 201},
        {"no Content-Type", "Subject: x\r\n", 201},
        {"no charset", "Content-Type: text/plain\r\n", 201},
        {"ISO-2022-JP", "Content-Type: text/plain; charset=\"ISO-2022-JP\"\r\n", 0},
        {"US-ASCII", "Content-Type: text/plain; charset=us-ascii\r\n", 1},
        {"ISO-8859-15 contains ISO-8859-1", "Content-Type: text/plain; charset=iso-8859-15\r\n", 2},
        {"ISO-8859-2", "Content-Type: text/plain;\r\n charset=ISO-8859-2\r\n", 3},
        {"other", "Content-Type: text/plain; charset=utf-8\r\n", 200},
        {"the second of two",
         "Content-Type: text/plain; charset=utf-8\r\nContent-Type: text/plain; charset=iso-2022-jp\r\n", 0},
        {"field without line end", "Content-Type: text/plain; charset=utf-8", 201},
    };
    for (const auto& c : cases)
        EXPECT_EQ(manager.ClassifyMessageCharset(c.header), c.expected) << c.name;
}

TEST(MailCharsets, HtmlCharsetAndBodyDecoding)
{
    const CMailManeger manager;
    // The meta element counts only inside a head element: the same tag without one gives 60, as if
    // no charset were named.
    const struct {
        const char* name;
        QString html;
        int expected;
    } cases[] = {
        {"empty", "", 60},
        {"meta charset",
         "<html><head><META http-equiv=\"Content-Type\" content=\"text/html; charset=Shift_JIS\"></head>", 3},
        {"quoted value", "<head><meta http-equiv=Content-Type content='text/html; charset=\"utf-8\"'></head>", 2},
        {"unknown charset", "<head><meta http-equiv=\"Content-Type\" content=\"text/html; charset=x-foo\"></head>", 59},
        {"no head", "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\">", 60},
        {"no charset", "<head><meta http-equiv=\"Content-Type\" content=\"text/html\"></head>", 60},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(manager.GetMessageCharsetIndex(c.html), c.expected) << c.name;
        // The markup is plain ASCII, so the Latin-1 copy loses nothing and both overloads must
        // agree.
        EXPECT_EQ(manager.GetMessageCharsetIndexA(c.html.toLatin1()), c.expected) << c.name;
    }

    // Base64 and quoted-printable call for decoding by themselves. Otherwise the charset decides:
    // UTF-8 sent as 8bit and UTF-7 need it, ISO-2022-JP sent as 7bit does not. A charset on a type
    // that is not text, such as application/octet-stream, has no effect.
    EXPECT_TRUE(manager.NeedsBodyDecoding("Content-Transfer-Encoding: BASE64\r\n"));
    EXPECT_TRUE(
        manager.NeedsBodyDecoding("Content-Type: text/plain\r\nContent-Transfer-Encoding: quoted-printable\r\n"));
    EXPECT_TRUE(
        manager.NeedsBodyDecoding("Content-Type: text/plain; charset=utf-8\r\nContent-Transfer-Encoding: 8bit\r\n"));
    EXPECT_TRUE(manager.NeedsBodyDecoding("Content-Type: text/plain; charset=UTF-7\r\n"));
    EXPECT_FALSE(manager.NeedsBodyDecoding(
        "Content-Type: text/plain; charset=iso-2022-jp\r\nContent-Transfer-Encoding: 7bit\r\n"));
    EXPECT_FALSE(manager.NeedsBodyDecoding("Content-Type: application/octet-stream; charset=utf-8\r\n"));
    EXPECT_FALSE(manager.NeedsBodyDecoding("Subject: x\r\n"));
}
