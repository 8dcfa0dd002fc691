#include "foundation/charsets.h"
#include "foundation/mailer_settings.h"
#include "text_printers.h"

#include <gtest/gtest.h>
#include <iconv.h>

using namespace Qt::StringLiterals;

TEST(Charsets, SendCharsetAndAccountTables)
{
    const int sendCodePages[][2] = {
        {0, 65001},  {1, 65001},  {2, 65000},  {3, 65001},        {4, 65000},        {5, 936},
        {6, 52936},  {7, 54936},  {8, 950},    {9, 51949},        {10, 50225},       {11, 949},
        {12, 28591}, {20, 28599}, {21, 874},   {22, 1250},        {25, 1253},        {26, 1255},
        {29, 1258},  {30, 20866}, {31, 21866}, {32, 708},         {33, 50220},       {34, 65001},
        {35, 65000}, {36, 0},     {37, 932},   {38, kNoCodePage}, {-1, kNoCodePage},
    };
    for (const auto& row : sendCodePages)
        EXPECT_EQ(SendCharsetToCodePage(row[0]), row[1]) << row[0];

    const int accountCharsets[][2] = {
        {0, 3},   {1, 0},   {2, 3},   {3, 4},   {4, 2},   {5, 1},   {6, 8},   {7, 9},  {8, 10}, {9, 7},
        {10, 11}, {11, 12}, {12, 13}, {13, 21}, {21, 29}, {22, 37}, {33, 48}, {34, 3}, {-5, 3},
    };
    for (const auto& row : accountCharsets)
        EXPECT_EQ(AccountCharsetToNumber(row[0]), row[1]) << row[0];
}

// Every byte of the own tables against glibc's iconv for the same charset (the unassigned bytes
// of ISO-8859-11 excepted, which iconv refuses and the table gives as U+FFFD).
TEST(Charsets, OwnSingleByteTablesAgreeWithIconv)
{
    const struct {
        int number;
        const char* name;
    } charsets[] = {
        {30, "ISO-8859-10"}, {31, "ISO-8859-11"}, {32, "ISO-8859-14"}, {33, "ISO-8859-13"},
        {34, "ISO-8859-14"}, {35, "ISO-8859-15"}, {36, "ISO-8859-16"},
    };
    for (const auto& charset : charsets) {
        iconv_t cd = iconv_open("UTF-16LE", charset.name);
        ASSERT_NE(cd, iconv_t(-1)) << charset.name;
        for (int byte = 0; byte < 256; ++byte) {
            char in = char(byte);
            char16_t unit = 0;
            char* input = &in;
            char* output = reinterpret_cast<char*>(&unit);
            size_t inLeft = 1, outLeft = 2;
            const bool converted = iconv(cd, &input, &inLeft, &output, &outLeft) != size_t(-1);
            const QString decoded = DecodeSingleByteCharset(charset.number, &in, 1);
            ASSERT_EQ(decoded.size(), 1);
            if (converted)
                EXPECT_EQ(decoded[0].unicode(), unit) << charset.name << " byte " << byte;
            else
                EXPECT_EQ(decoded[0].unicode(), 0xFFFD) << charset.name << " byte " << byte;
        }
        iconv_close(cd);
    }
    // Outside 30-36 the bytes stand for themselves.
    EXPECT_EQ(DecodeSingleByteCharset(21, "\xe9", 1), QString(QChar(0xE9)));
}

TEST(Charsets, ShiftJisTest)
{
    EXPECT_TRUE(CanEncodeInShiftJis(""));
    EXPECT_TRUE(CanEncodeInShiftJis("日本語テキスト?"));
    EXPECT_TRUE(CanEncodeInShiftJis("①"));       // NEC row 13, no IBM extension
    EXPECT_FALSE(CanEncodeInShiftJis("価格€"));  // needs the default character
    EXPECT_FALSE(CanEncodeInShiftJis(u"\U0001F600"_s));
    EXPECT_FALSE(CanEncodeInShiftJis("髙橋"));  // IBM extension character
    UseUtfForExtendedKanji = 0;
    EXPECT_TRUE(CanEncodeInShiftJis("髙橋"));
    UseUtfForExtendedKanji = 1;
}

// Expected bytes from Python's codecs.
TEST(Charsets, CodePageConversions)
{
    EXPECT_EQ(CodePageBytesToText(932, "\x93\xfa\x96{\x8c\xea"), "日本語");
    EXPECT_EQ(CodePageBytesToText(0, "\x93\xfa\x96{\x8c\xea"), "日本語");
    EXPECT_EQ(CodePageBytesToText(51932, "\xc6\xfc\xcb\xdc\xb8\xec"), "日本語");
    EXPECT_EQ(CodePageBytesToText(50220, "\x1b$BF|K\\8l\x1b(B"), "日本語");
    EXPECT_EQ(CodePageBytesToText(936, "\xd6\xd0\xce\xc4"), "中文");
    EXPECT_EQ(CodePageBytesToText(20866, "\xf0\xd2\xc9\xd7\xc5\xd4"), "Привет");
    EXPECT_EQ(CodePageBytesToText(65001, "\xc3\xa9\xf0\x9f\x99\x82"), u"é\U0001F642"_s);
    EXPECT_EQ(CodePageBytesToText(65000, "+ZeVnLA-"), "日本");
    // An undecodable byte becomes a replacement character and decoding goes on.
    EXPECT_EQ(CodePageBytesToText(65001,
                                  "a\xff"
                                  "b\xe3\x81"),
              u"a\uFFFDb\uFFFD\uFFFD"_s);
    EXPECT_FALSE(CodePageBytesToText(52936, "~{<:~}").has_value()) << "no HZ converter";

    bool usedDefault = true;
    EXPECT_EQ(TextToCodePageBytes(28605, u"ABC€", &usedDefault), "ABC\xa4");
    EXPECT_FALSE(usedDefault);
    EXPECT_EQ(TextToCodePageBytes(28591, u"é日", &usedDefault), "\xe9?");
    EXPECT_TRUE(usedDefault);
    EXPECT_EQ(TextToCodePageBytes(51949, u"한국", &usedDefault), "\xc7\xd1\xb1\xb9");
    EXPECT_EQ(TextToCodePageBytes(932, u"日本語?", &usedDefault), "\x93\xfa\x96{\x8c\xea?");
    EXPECT_FALSE(usedDefault);
    EXPECT_EQ(TextToCodePageBytes(65001,
                                  u"a\xD800"
                                  "b",
                                  &usedDefault),
              "a?b")
        << "lone surrogate";
    EXPECT_TRUE(usedDefault);
}
