// RFC 2047 encoded words. Expected texts are those of RFC 2047 section 8 and of Python's
// email.header (decode_header, make_header), run once on the same inputs.

#include "foundation/mailer_settings.h"
#include "mail/encoded_words.h"
#include "mail/mail_manager.h"

#include <gtest/gtest.h>

#include <chrono>
#include <span>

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

// The wide decoder and the byte one give the expected text.
void ExpectBothTwins(std::span<const DecodeCase> cases)
{
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Manager().DecodeHeaderText(c.input), c.expected);
        EXPECT_EQ(Manager().DecodeHeaderTextA(c.input.toLatin1()), c.expected);
    }
}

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
        {"line break between fields stays", u"To: =?utf-8?B?YQ==?=\r\nCc: =?utf-8?B?Yg==?=\r\n"_s,
         u"To: a\r\nCc: b\r\n"_s},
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
    EXPECT_EQ(Manager().DecodeHeaderTextA("Subject: \xA5\xC6\xA5\xB9\xA5\xC8\r\n", true),
              u"Subject: "_s + test + u"\r\n"_s);
    EXPECT_EQ(Manager().DecodeHeaderTextA(
                  "Subject: \xE3\x83\x86\xE3\x82\xB9\xE3\x83\x88\r\nContent-Type: multipart/mixed; boundary=b\r\n"),
              u"Subject: "_s + test + u"\r\nContent-Type: multipart/mixed; boundary=b\r\n"_s);
    EXPECT_EQ(Manager().DecodeHeaderTextA(
                  "Subject: caf\xE9 =?utf-8?B?YQ==?=\r\nContent-Type: text/plain; charset=iso-8859-1\r\n"),
              u"Subject: caf\u00E9 a\r\nContent-Type: text/plain; charset=iso-8859-1\r\n"_s);
    // The header part of a message whose body shows EUC-JP.
    EXPECT_EQ(
        Manager().DecodeHeaderPartA("Subject: \xA5\xC6\xA5\xB9\xA5\xC8\r\n\r\n\xA5\xC6\xA5\xB9\xA5\xC8\xA5\xC6\r\n"),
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

TEST(EncodedWords, DecodedControlCharactersBecomeBlanks)
{
    // A decoded word can end no field and begin no other; a tab is text.
    const DecodeCase cases[] = {
        {"q cr lf", u"Subject: =?utf-8?Q?a=0D=0AFrom:_evil@x?=\r\n"_s, u"Subject: a  From: evil@x\r\n"_s},
        {"b cr lf",
         u"Subject: =?utf-8?B?5Lu25ZCNDQpGcm9tOiBldmlsQGF0dGFja2VyLmV4YW1wbGUNClgtS29ydmktQXR0YWNobWVudC1GaWxlOiAyMDI2MTIxNF8wMDAwMDBfYWJjZGVmL3gudHh0LA==?=\r\n"_s,
         u"Subject: \u4EF6\u540D  From: evil@attacker.example  X-Korvi-Attachment-File: 20261214_000000_abcdef/x.txt,\r\n"_s},
        {"lone lf, nul and 0x01", u"=?iso-8859-1?Q?a=0Ab=00c=01d?="_s, u"a b c d"_s},
        {"tab stays", u"=?utf-8?Q?a=09b?="_s, u"a\tb"_s},
        {"lenient decoder too", u"Subject: =?utf-8?Q?a=0D=0Ab\r\nFrom: x\r\n"_s, u"Subject: a  b\r\nFrom: x\r\n"_s},
    };
    ExpectBothTwins(cases);
}

TEST(EncodedWords, RawUtf7HeaderTextKeepsItsLines)
{
    // "+AA0ACg-" is CR LF in UTF-7 (Python's codec); "+MMYwuTDI-" is "テスト".
    EXPECT_EQ(Manager().DecodeHeaderTextA("Subject: x+AA0ACg-From: evil +MMYwuTDI-\r\n"
                                          "From: a\r\n"
                                          "Content-Type: text/plain; charset=UTF-7\r\n"),
              u"Subject: x  From: evil \u30C6\u30B9\u30C8\r\nFrom: a\r\nContent-Type: text/plain; charset=UTF-7\r\n"_s);
}

TEST(EncodedWords, FieldNamesOfAHeaderPartStayAsWritten)
{
    // A word where a field's name stands would make a field of the sender's choosing.
    const QByteArray header
        = "=?us-ascii?Q?X-Korvi-Log:_a1.mbx_0_100?=\r\n"
          "X-Ko=?us-ascii?q?rvi-Log?=: a1.mbx 0 100\r\n"
          "=?us-ascii?q?From?=: evil@x\r\n"
          "Subject: x\r\n =?utf-8?B?YQ==?=\r\n"
          "\r\n"
          "body\r\n";
    const QString expected
        = u"=?us-ascii?Q?X-Korvi-Log:_a1.mbx_0_100?=\r\n"
          "X-Ko=?us-ascii?q?rvi-Log?=: a1.mbx 0 100\r\n"
          "=?us-ascii?q?From?=: evil@x\r\n"
          "Subject: x\r\n a\r\n"_s;
    EXPECT_EQ(Manager().DecodeHeaderPartA(header), expected);
    EXPECT_EQ(Manager().GetHeaderPart(QString::fromLatin1(header), true), expected);
    // A value on its own has no name: the words in it decode.
    EXPECT_EQ(Manager().DecodeHeaderText(u"=?us-ascii?q?From?=: x"), u"From: x"_s);
}

TEST(EncodedWords, CutOffWordStaysInItsField)
{
    // A received header whose subject lost the end of its word on the way; a later word's "?="
    // must not pull the fields between into the subject.
    const QByteArray header
        = "Received: from mail.example.net (mail.example.net [192.0.2.7])\r\n"
          "\tby mx.example.jp with ESMTP id 4F2A0B3C; Mon, 14 Dec 2026 10:05:01 +0900\r\n"
          "To: hanako@example.jp\r\n"
          "Subject: =?ISO-2022-JP?B?GyRCMnE1RCROTT1EaiRLJEQk\r\n"
          "Date: Mon, 14 Dec 2026 10:05:00 +0900\r\n"
          "From: =?ISO-2022-JP?B?GyRCOzNFRBsoQg==?= <yamada@example.net>\r\n"
          "Message-ID: <20261214100500.4F2A0B3C@example.net>\r\n"
          "\r\n"
          "body\r\n";
    for (const QString& decoded :
         {Manager().DecodeHeaderPartA(header), Manager().GetHeaderPart(QString::fromLatin1(header), true),
          Manager().DecodeHeaderText(QString::fromLatin1(header))}) {
        const QString message = decoded + u"\r\n"_s;
        EXPECT_EQ(Manager().GetHeaderValue(message, u"From: "_s), u"\u5C71\u7530 <yamada@example.net>"_s);
        EXPECT_EQ(Manager().GetHeaderValue(message, u"Date: "_s), u"Mon, 14 Dec 2026 10:05:00 +0900"_s);
        EXPECT_EQ(Manager().GetHeaderValue(message, u"Message-ID: "_s), u"<20261214100500.4F2A0B3C@example.net>"_s);
        EXPECT_EQ(Manager().GetHeaderValue(message, u"Subject: "_s), u"=?ISO-2022-JP?B?GyRCMnE1RCROTT1EaiRLJEQk"_s);
    }
    // A word that reaches over a folded line still belongs to its field.
    EXPECT_EQ(Manager().DecodeHeaderText(u"Subject: =?utf-8?B?44GC\r\n 44GE?=\r\nDate: x\r\n"),
              u"Subject: \u3042\u3044\r\nDate: x\r\n"_s);
}

TEST(EncodedWords, AdjacentWordsOfOneCharsetJoinTheirBytes)
{
    // "会議の予定" cut inside a character, as Python's decode_header and make_header read it.
    const QString meeting = u"\u4F1A\u8B70\u306E\u4E88\u5B9A"_s;
    const DecodeCase cases[] = {
        {"utf-8 b", u"=?utf-8?B?5Lya6A==?= =?utf-8?B?rbDjga7kuojlrpo=?="_s, meeting},
        {"utf-8 q folded", u"=?utf-8?Q?=E4=BC=9A=E8=AD?=\r\n =?UTF-8?Q?=B0=E3=81=AE=E4=BA=88=E5=AE=9A?="_s, meeting},
        {"iso-2022-jp run without its escape", u"=?iso-2022-jp?B?GyRCMnE1RA==?= =?iso-2022-jp?B?JE5NPURqGyhC?="_s,
         meeting},
        {"b then q", u"=?utf-8?B?5Lya6A==?= =?utf-8?Q?=AD=B0?="_s, u"\u4F1A\u8B70"_s},
        {"two charsets stay apart", u"=?utf-8?B?5Lya?= =?iso-8859-1?Q?=E9?="_s, u"\u4F1A\u00E9"_s},
        {"text between words stays between", u"=?utf-8?B?5Lya?= - =?utf-8?B?6K2w?="_s, u"\u4F1A - \u8B70"_s},
    };
    ExpectBothTwins(cases);
}

TEST(EncodedWords, CharsetLabelsOtherSendersUse)
{
    // "会議の予定" in CP932, UTF-8 and ISO-2022-JP (Python's codecs).
    const QString meeting = u"\u4F1A\u8B70\u306E\u4E88\u5B9A"_s;
    const DecodeCase cases[] = {
        {"cp932", u"=?CP932?B?ie+LY4LMl1yS6A==?="_s, meeting},
        {"windows-31j", u"=?Windows-31J?B?ie+LY4LMl1yS6A==?="_s, meeting},
        {"ms932", u"=?ms932?b?ie+LY4LMl1yS6A==?="_s, meeting},
        {"x-sjis", u"=?x-sjis?B?ie+LY4LMl1yS6A==?="_s, meeting},
        {"utf8", u"=?utf8?B?5Lya6K2w44Gu5LqI5a6a?="_s, meeting},
        {"utf-8 with a language", u"=?UTF-8*ja?B?5Lya6K2w44Gu5LqI5a6a?="_s, meeting},
        {"shift_jis with a language", u"=?Shift_JIS*ja-JP?B?ie+LY4LMl1yS6A==?="_s, meeting},
        {"iso-2022-jp with a language", u"=?iso-2022-jp*ja?Q?=1B$B2q5D$NM=3DDj=1B(B?="_s, meeting},
        {"unknown with a language stays", u"=?x-unknown*ja?B?YWJj?="_s, u"=?x-unknown*ja?B?YWJj?="_s},
        {"language alone stays", u"=?*ja?B?YWJj?="_s, u"=?*ja?B?YWJj?="_s},
        {"unknown encoding stays", u"=?utf-8?X?YWJj?="_s, u"=?utf-8?X?YWJj?="_s},
    };
    ExpectBothTwins(cases);
    // The search reports the table row of the word's charset and encoding.
    int row = -1;
    EXPECT_EQ(FindEncodedWordStart(u"a =?UTF-8*ja?q?x?=", 0, &row), 2);
    EXPECT_EQ(EncodedWordPrefixTable()[size_t(row)].charsetNumber, 2);
    EXPECT_TRUE(EncodedWordPrefixTable()[size_t(row)].quoted);
}

TEST(EncodedWords, BWordsWithoutPadding)
{
    // As Python's email package reads them: the last group padded; one character too many for
    // a byte leaves the word as written.
    const DecodeCase cases[] = {
        {"one byte", u"=?utf-8?B?YQ?="_s, u"a"_s},
        {"one byte, half padded", u"=?utf-8?B?YQ=?="_s, u"a"_s},
        {"four bytes", u"=?utf-8?B?YWJjZA?="_s, u"abcd"_s},
        {"japanese", u"=?utf-8?B?YeS8mg?="_s, u"a\u4F1A"_s},
        {"iso-2022-jp", u"=?ISO-2022-JP?B?GyRCOzNFRBsoQg?="_s, u"\u5C71\u7530"_s},
        {"no byte in the last group", u"=?utf-8?B?YWJjZ?="_s, u"YWJjZ"_s},
        {"padding where none is due", u"=?utf-8?B?YWJj=?="_s, u"abc"_s},
    };
    ExpectBothTwins(cases);
}

TEST(EncodedWords, RawUtf8UnderASevenBitCharset)
{
    const QString test = u"\u30C6\u30B9\u30C8"_s;
    const QByteArray utf8 = "\xE3\x83\x86\xE3\x82\xB9\xE3\x83\x88";
    // Declared in the header, or by the account's receive charset (1: ISO-2022-JP).
    EXPECT_EQ(Manager().DecodeHeaderTextA("Subject: " + utf8 + "\r\nContent-Type: text/plain; charset=ISO-2022-JP\r\n"),
              u"Subject: "_s + test + u"\r\nContent-Type: text/plain; charset=ISO-2022-JP\r\n"_s);
    EXPECT_EQ(Manager().DecodeHeaderTextA("Subject: " + utf8 + " =?utf-8?B?YQ==?=\r\n", false, 1),
              u"Subject: "_s + test + u" a\r\n"_s);
    // The declared charset where it holds the bytes: EUC-JP text, and Latin-1 that is also UTF-8.
    EXPECT_EQ(Manager().DecodeHeaderTextA(
                  "Subject: \xA5\xC6\xA5\xB9\xA5\xC8\r\nContent-Type: text/plain; charset=EUC-JP\r\n"),
              u"Subject: "_s + test + u"\r\nContent-Type: text/plain; charset=EUC-JP\r\n"_s);
    EXPECT_EQ(Manager().DecodeHeaderTextA("Subject: \xC3\xA9\r\nContent-Type: text/plain; charset=ISO-8859-1\r\n"),
              u"Subject: \u00C3\u00A9\r\nContent-Type: text/plain; charset=ISO-8859-1\r\n"_s);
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
