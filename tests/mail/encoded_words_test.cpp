// RFC 2047 encoded words. Expected texts are those of RFC 2047 section 8 and of Python's
// email.header (decode_header, make_header), run once on the same inputs.

#include "foundation/mailer_settings.h"
#include "mail/encoded_words.h"
#include "mail/mail_manager.h"

#include <gtest/gtest.h>

#include <chrono>

using namespace Qt::StringLiterals;

namespace {

const CMailManeger& Manager()
{
    static const CMailManeger manager;
    return manager;
}

struct DecodeCase {
    const char* name;
    QString input;
    QString expected;
};

TEST(EncodedWords, Rfc2047AndJapaneseCharsets)
{
    const DecodeCase cases[] = {
        {"rfc 8 single", u"(=?ISO-8859-1?Q?a?=)"_s, u"(a)"_s},
        {"rfc 8 word and text", u"(=?ISO-8859-1?Q?a?= b)"_s, u"(a b)"_s},
        {"rfc 8 adjacent", u"(=?ISO-8859-1?Q?a?= =?ISO-8859-1?Q?b?=)"_s, u"(ab)"_s},
        {"rfc 8 two blanks", u"(=?ISO-8859-1?Q?a?=  =?ISO-8859-1?Q?b?=)"_s, u"(ab)"_s},
        {"rfc 8 folded", u"(=?ISO-8859-1?Q?a?=\r\n    =?ISO-8859-1?Q?b?=)"_s, u"(ab)"_s},
        {"rfc 8 underscore", u"(=?ISO-8859-1?Q?a_b?=)"_s, u"(a b)"_s},
        {"rfc 8 two charsets", u"(=?ISO-8859-1?Q?a?= =?ISO-8859-2?Q?_b?=)"_s, u"(a b)"_s},
        {"rfc 8 latin-1", u"=?ISO-8859-1?Q?Keld_J=F8rn_Simonsen?="_s, u"Keld J\u00F8rn Simonsen"_s},
        {"us-ascii", u"=?US-ASCII?Q?Keith_Moore?="_s, u"Keith Moore"_s},
        {"iso-2022-jp", u"=?ISO-2022-JP?B?GyRCJUYlOSVIGyhC?="_s, u"\u30C6\u30B9\u30C8"_s},
        {"shift_jis", u"=?Shift_JIS?B?g2WDWINn?="_s, u"\u30C6\u30B9\u30C8"_s},
        {"euc-jp", u"=?EUC-JP?B?pcaluaXI?="_s, u"\u30C6\u30B9\u30C8"_s},
        {"utf-8 q", u"=?UTF-8?Q?=E3=83=86=E3=82=B9=E3=83=88?="_s, u"\u30C6\u30B9\u30C8"_s},
        {"koi8-r", u"=?KOI8-R?B?8NLJ18XU?="_s, u"\u041F\u0440\u0438\u0432\u0435\u0442"_s},
        {"iso-8859-15", u"=?ISO-8859-15?Q?=A4?="_s, u"\u20AC"_s},
        {"three blanks between words", u"=?utf-8?B?YQ==?=   =?utf-8?B?Yg==?="_s, u"ab"_s},
        {"text between words stays", u"=?utf-8?B?YQ==?= x =?utf-8?B?Yg==?="_s, u"a x b"_s},
        {"q underscore and =21", u"=?iso-8859-1?q?a_b=21?="_s, u"a b!"_s},
        {"blank before the first word stays", u"Subject: =?utf-8?B?YQ==?=\r\n"_s, u"Subject: a\r\n"_s},
        {"line break between fields stays", u"To: =?utf-8?B?YQ==?=\r\nCc: =?utf-8?B?Yg==?=\r\n"_s, u"To: a\r\nCc: b\r\n"_s},
        // Broken forms: the word stays readable rather than vanishing.
        {"unknown charset stays", u"=?x-unknown?B?YWJj?="_s, u"=?x-unknown?B?YWJj?="_s},
        {"no base64 at all", u"=?utf-8?B?!!!?="_s, u"!!!"_s},
        {"broken q escape", u"=?iso-8859-1?Q?a=ZZb?="_s, u"a=ZZb"_s},
        {"empty", QString(), QString()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Manager().DecodeHeaderText(c.input), c.expected);
        EXPECT_EQ(Manager().DecodeHeaderTextA(c.input.toLatin1()), c.expected);
    }
}

TEST(EncodedWords, WordWithoutEndGoesToTheLenientDecoder)
{
    // No "?=" anywhere behind the word: the lenient decoder ends its payload at the line end.
    EXPECT_EQ(Manager().DecodeHeaderText(u"Subject: =?utf-8?B?44OG44K544OI\r\nFrom: a\r\n"),
              u"Subject: \u30C6\u30B9\u30C8\r\nFrom: a\r\n"_s);
    // It keeps the space between words.
    const QString text = u"Subject: =?utf-8?B?44OG44K544OI\r\nFrom: =?utf-8?B?YQ==?= =?utf-8?B?Yg==?=\r\n"_s;
    EXPECT_EQ(Manager().DecodeEncodedWordsLoose(text), u"Subject: \u30C6\u30B9\u30C8\r\nFrom: a b\r\n"_s);
    // A payload that neither ends nor meets a line end or quote stays undecoded.
    EXPECT_EQ(Manager().DecodeEncodedWordsLoose(u"a =?utf-8?B?YQ=="), u"a =?utf-8?B?YQ=="_s);
    EXPECT_EQ(Manager().DecodeEncodedWordsLoose(u"\"=?utf-8?B?YQ==\" x"), u"\"a\" x"_s);
}

TEST(EncodedWords, SettingsThatChangeDecoding)
{
    const int looseBefore = EnLooseHeaderDecode;
    const int deleteBefore = DeleteEmptyLineInHeader;
    EnLooseHeaderDecode = 1;
    EXPECT_EQ(Manager().DecodeHeaderText(u"A: =?utf-8?B?YQ==\r\nB: x?=\r\n"), u"A: a\r\nB: x?=\r\n"_s);
    EnLooseHeaderDecode = 0;
    DeleteEmptyLineInHeader = 1;
    EXPECT_EQ(Manager().DecodeHeaderText(u"A: =?utf-8?B?YQ==?=\r\n\r\nB: c\r\n"), u"A: a\r\nB: c\r\n"_s);
    DeleteEmptyLineInHeader = deleteBefore;
    EnLooseHeaderDecode = looseBefore;
}

TEST(EncodedWords, RawEightBitHeaderText)
{
    // Raw Shift_JIS, ISO-2022-JP and, with an EUC-JP body, EUC-JP; UTF-8 under a charset-less
    // Content-Type; the header's own charset when it names one.
    const QString test = u"\u30C6\u30B9\u30C8"_s;
    EXPECT_EQ(Manager().DecodeHeaderTextA("Subject: \x83\x65\x83\x58\x83\x67\r\n"), u"Subject: "_s + test + u"\r\n"_s);
    EXPECT_EQ(Manager().DecodeHeaderTextA("Subject: \x1b$B%F%9%H\x1b(B\r\n"), u"Subject: "_s + test + u"\r\n"_s);
    EXPECT_EQ(Manager().DecodeHeaderTextA("Subject: \xA5\xC6\xA5\xB9\xA5\xC8\r\n", true), u"Subject: "_s + test + u"\r\n"_s);
    EXPECT_EQ(Manager().DecodeHeaderTextA("Subject: \xE3\x83\x86\xE3\x82\xB9\xE3\x83\x88\r\nContent-Type: multipart/mixed; boundary=b\r\n"),
              u"Subject: "_s + test + u"\r\nContent-Type: multipart/mixed; boundary=b\r\n"_s);
    EXPECT_EQ(Manager().DecodeHeaderTextA("Subject: caf\xE9 =?utf-8?B?YQ==?=\r\nContent-Type: text/plain; charset=iso-8859-1\r\n"),
              u"Subject: caf\u00E9 a\r\nContent-Type: text/plain; charset=iso-8859-1\r\n"_s);
    // The header part of a message whose body shows EUC-JP.
    EXPECT_EQ(Manager().DecodeHeaderPartA("Subject: \xA5\xC6\xA5\xB9\xA5\xC8\r\n\r\n\xA5\xC6\xA5\xB9\xA5\xC8\xA5\xC6\r\n"),
              u"Subject: "_s + test + u"\r\n"_s);
}

TEST(EncodedWords, PrefixTable)
{
    const auto table = EncodedWordPrefixTable();
    ASSERT_EQ(table.size(), 90u);
    int row = -1;
    EXPECT_EQ(FindEncodedWordStart(u"abc", 0, &row), -1);
    EXPECT_EQ(row, 0);
    EXPECT_EQ(FindEncodedWordStart(u"x =?x?B?a?= =?ISO-8859-10?q?a?=", 0, &row), 12);
    EXPECT_EQ(table[size_t(row)].charsetNumber, 30);
    EXPECT_TRUE(table[size_t(row)].quoted);
    EXPECT_EQ(FindEncodedWordStartA("=?SHIFT-JIS?b?", 0, &row), 0);
    EXPECT_EQ(table[size_t(row)].charsetNumber, 3);
}

TEST(EncodedWords, HostileHeadersStayBounded)
{
    // Many words without an end (each one would otherwise search the rest of the text again),
    // many well-formed words, and NUL bytes: each decodes in one pass.
    QString unended;
    for (int i = 0; i < 100000; ++i)
        unended += u"=?utf-8?B?YWJj\r\n"_s;
    const QString decoded = Manager().DecodeHeaderText(unended);
    EXPECT_EQ(decoded.size(), 100000 * 5);
    QString words;
    for (int i = 0; i < 100000; ++i)
        words += u"=?utf-8?Q?a?= "_s;
    EXPECT_EQ(Manager().DecodeHeaderText(words), QString(100000, u'a') + u" "_s);
    const QByteArray withNul("Subject: a\0b =?utf-8?B?YQ==?=\0\r\n", 32);
    EXPECT_EQ(Manager().DecodeHeaderTextA(withNul), QString(u"Subject: a\0b a\0\r\n"_s));
}

}  // namespace
