// The selection conversions: the cases of case, width, kana and tab conversion, and every pair of
// the generated tables converted both ways.

#include "editor/text/selection_conversions.h"
#include "editor/text/width_kana_tables.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

TEST(SelectionConversions, LetterCaseTouchesOnlyAsciiLetters)
{
    struct Row {
        const char16_t* text;
        CaseConversion kind;
        char16_t before;
        const char16_t* expected;
    };
    const Row rows[] = {
        {u"abcＡｂｃé", CaseConversion::Upper, 0, u"ABCＡｂｃé"},
        {u"ABCＡｂｃÉ", CaseConversion::Lower, 0, u"abcＡｂｃÉ"},
        {u"aBc1", CaseConversion::Invert, 0, u"AbC1"},
        {u"hello world-wide o'neil", CaseConversion::Capitalize, 0, u"Hello World-wide O'neil"},
        {u"HELLO", CaseConversion::Capitalize, u'x', u"hello"},   // inside a word
        {u"日本abc", CaseConversion::Capitalize, 0, u"日本Abc"},  // after a full-width character
        {u"one\r\ntwo\tthree", CaseConversion::Capitalize, u' ', u"One\r\nTwo\tThree"},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(ConvertLetterCase(QString::fromUtf16(row.text), row.kind, QChar(row.before)),
                  QString::fromUtf16(row.expected))
            << QString::fromUtf16(row.text).toStdString();
    }
}

TEST(SelectionConversions, WidthsJoinAndSplitVoicedKana)
{
    EXPECT_EQ(ConvertToFullWidthForms(u"ｶﾞｷﾞﾊﾟｳﾞﾝ Ab1~"_s), u"ガギパヴン　Ａｂ１～"_s);
    // A sound mark that joins nothing becomes the spacing mark.
    EXPECT_EQ(ConvertToFullWidthForms(u"ｱﾞﾟ"_s), u"ア゛゜"_s);
    EXPECT_EQ(ConvertToHalfWidthForms(u"ガギパヴン　Ａｂ１～゛"_s), u"ｶﾞｷﾞﾊﾟｳﾞﾝ Ab1~ﾞ"_s);
    EXPECT_EQ(ConvertToHalfWidthForms(u"漢字とかな\r\n"_s), u"漢字とかな\r\n"_s);
    EXPECT_EQ(ConvertToHalfWidthForms(u"テスト\r\n"_s), u"ﾃｽﾄ\r\n"_s);
}

TEST(SelectionConversions, EveryGeneratedPairConvertsBothWays)
{
    for (const WidthPair& pair : kFullToHalf) {
        // The combining sound marks have no spacing half-width form of their own.
        if (pair.full == 0x3099 || pair.full == 0x309A)
            continue;
        EXPECT_EQ(ConvertToHalfWidthForms(QString(QChar(pair.full))), QString(QChar(pair.half)))
            << std::hex << int(pair.full);
    }
    for (const WidthPair& pair : kHalfToFull) {
        if (pair.half == 0xFF9E || pair.half == 0xFF9F)
            continue;
        EXPECT_EQ(ConvertToFullWidthForms(QString(QChar(pair.half))), QString(QChar(pair.full)))
            << std::hex << int(pair.half);
    }
    for (const VoicedKana& voiced : kVoicedKana) {
        const QString half = QString(QChar(voiced.base)) + QChar(voiced.mark);
        EXPECT_EQ(ConvertToHalfWidthForms(QString(QChar(voiced.full))), half) << std::hex << int(voiced.full);
        EXPECT_EQ(ConvertToFullWidthForms(half), QString(QChar(voiced.full))) << std::hex << int(voiced.full);
    }
    for (const KanaPair& pair : kKanaPairs) {
        EXPECT_EQ(ConvertHiraganaToKatakana(QString(QChar(pair.hiragana))), QString(QChar(pair.katakana)));
        EXPECT_EQ(ConvertKatakanaToHiragana(QString(QChar(pair.katakana))), QString(QChar(pair.hiragana)));
    }
    // The tables hold what the forms need: ASCII, the ideographic space, the kana.
    EXPECT_GT(std::size(kFullToHalf), 200u);
    EXPECT_GT(std::size(kVoicedKana), 20u);
    EXPECT_GT(std::size(kKanaPairs), 85u);
}

TEST(SelectionConversions, KanaKeepTheLength)
{
    EXPECT_EQ(ConvertKatakanaToHiragana(u"カタカナ"_s), u"かたかな"_s);
    EXPECT_EQ(ConvertHiraganaToKatakana(u"ひらがなゝ、漢字abc"_s), u"ヒラガナヽ、漢字abc"_s);
    // A katakana without a hiragana partner stays.
    EXPECT_EQ(ConvertKatakanaToHiragana(u"ヷヺ"_s), u"ヷヺ"_s);
}

TEST(SelectionConversions, TabsAndBlanks)
{
    // Tab width 4: a tab at column 2 is two blanks; six blanks from column 2 are two tabs; three
    // stay three.
    EXPECT_EQ(ConvertTabsToSpaces(u"\t"_s, 2, 4, 0), u"  "_s);
    EXPECT_EQ(ConvertTabsToSpaces(u"a\tb\r\n\tc"_s, 0, 4, 0), u"a   b\r\n    c"_s);
    EXPECT_EQ(ConvertTabsToSpaces(u"漢\t"_s, 0, 4, 0), u"漢  "_s);
    // A tab stop behind the wrap column stops at the wrap column.
    EXPECT_EQ(ConvertTabsToSpaces(u"\t"_s, 9, 4, 10), u" "_s);
    EXPECT_EQ(ConvertSpacesToTabs(u"      "_s, 2, 4), u"\t\t"_s);
    EXPECT_EQ(ConvertSpacesToTabs(u"   "_s, 0, 4), u"   "_s);
    EXPECT_EQ(ConvertSpacesToTabs(u"a     b"_s, 0, 4), u"a\t  b"_s);
    EXPECT_EQ(ConvertSpacesToTabs(u"　　　　"_s, 0, 2), u"　　　　"_s) << "full-width blanks stay";
}

}  // namespace
