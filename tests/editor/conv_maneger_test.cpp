// The free-conversion table: its block byte for byte (written out here by hand), the refusals of
// broken blocks, the macro text form, and what applying literal and class pairs does to a text.

#include "editor/text/conv_maneger.h"

#include <QtEndian>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Builds conversion tables and their serialized blocks by hand, then checks that CConvManeger
// writes, measures, loads and applies them as expected. Word and Text produce the two building
// blocks of the format, a little-endian 32-bit number and a zero-terminated UTF-16 text, so
// expected bytes do not come from the code under test. TableOf fills a table directly, bypassing
// the loader. The later tests cover the macro text made from a block and the rules on which
// classes may be paired.
QByteArray Word(qint32 value)
{
    QByteArray bytes(4, '\0');
    qToLittleEndian<qint32>(value, bytes.data());
    return bytes;
}

// Writes the low byte of each unit first and closes with a two-byte zero, so "a" gives 61 00 00 00
// and an empty text is just the two zero bytes.
QByteArray Text(const QString& text)
{
    QByteArray bytes;
    for (const QChar unit : text) {
        bytes.append(char(unit.unicode() & 0xFF));
        bytes.append(char(unit.unicode() >> 8));
    }
    return bytes + QByteArray(2, '\0');
}

// The two arrays run in parallel, and pairCount serves as the next free index, so it always equals
// the number of pairs filled in.
CConvManeger TableOf(std::initializer_list<std::pair<ConvItem, ConvItem>> pairs)
{
    CConvManeger table;
    for (const auto& [from, to] : pairs) {
        table.before[std::size_t(table.pairCount)] = from;
        table.after[std::size_t(table.pairCount)] = to;
        ++table.pairCount;
    }
    return table;
}

TEST(FreeConversionTable, TheBlockRoundTripsByteForByte)
{
    CConvManeger table = TableOf({{{kConvLiteral, u"株式会社"_s}, {kConvLiteral, u"(株)"_s}},
                                  {{kConvHalfKatakana, {}}, {kConvFullKatakana, {}}}});
    table.newDocument = 0;
    table.escapeSequence = 1;
    // The layout is the pair count, the newDocument flag, then type and text of both sides for
    // each pair. Here that is 8 + 14 + 12 + 12 = 46 bytes; a class side has an empty text but
    // still its terminator.
    const QByteArray expected = Word(2) + Word(0) + Word(kConvLiteral) + Text(u"株式会社"_s) + Word(kConvLiteral)
                                + Text(u"(株)"_s) + Word(kConvHalfKatakana) + Text({}) + Word(kConvFullKatakana)
                                + Text({});
    EXPECT_EQ(table.Block(false), expected);
    EXPECT_EQ(table.Block(true), expected + Word(1));
    EXPECT_EQ(table.Measure(expected + Word(1)), expected.size()) << "the escape word is not part of the block";

    CConvManeger loaded;
    // The loader picks up the escape word that follows the block, although Measure does not count
    // it.
    ASSERT_TRUE(loaded.LoadBlock(expected + Word(1)));
    EXPECT_EQ(loaded.pairCount, 2);
    EXPECT_EQ(loaded.newDocument, 0);
    EXPECT_EQ(loaded.escapeSequence, 1);
    EXPECT_EQ(loaded.before[0].text, u"株式会社"_s);
    EXPECT_EQ(loaded.after[1].codeType, kConvFullKatakana);
    EXPECT_EQ(loaded.Block(false), expected);
}

TEST(FreeConversionTable, BrokenBlocksAreRefusedAndChangeNothing)
{
    const QByteArray onePair
        = Word(1) + Word(1) + Word(kConvLiteral) + Text(u"a"_s) + Word(kConvLiteral) + Text(u"b"_s);
    struct Row {
        const char* name;
        QByteArray block;
    };
    // Each row breaks one thing. Eleven empty pairs would need 132 bytes and 200 are supplied, so
    // it is the count itself that is refused. The lying count replaces the first word of a good
    // block, and the missing NUL is its last two bytes.
    const Row rows[] = {
        {"shorter than 9 bytes", Word(0) + Word(1).left(3)},
        {"eleven pairs", Word(11) + Word(1) + QByteArray(200, '\0')},
        {"a count that lies: three pairs, one there", Word(3) + onePair.mid(4)},
        {"a text without its NUL", onePair.left(onePair.size() - 2)},
        {"a count of 100000", Word(100000) + Word(1) + QByteArray(64, 'x')},
    };
    for (const Row& row : rows) {
        // The table starts with a pair of its own, so a load that fails halfway and has already
        // written something would show.
        CConvManeger table = TableOf({{{kConvLiteral, u"x"_s}, {kConvLiteral, u"y"_s}}});
        EXPECT_EQ(table.Measure(row.block), 0) << row.name;
        EXPECT_FALSE(table.LoadBlock(row.block)) << row.name;
        EXPECT_EQ(table.pairCount, 1) << row.name;
        EXPECT_EQ(table.before[0].text, u"x"_s) << row.name;
    }
    // A count below 1 is an empty table of eight bytes.
    CConvManeger table;
    // The third word brings the input past the nine-byte minimum and is not counted in the result.
    EXPECT_EQ(table.Measure(Word(-1) + Word(1) + Word(0)), 8);
}

TEST(FreeConversionTable, PairsApplyInOrder)
{
    struct Row {
        const char* name;
        CConvManeger table;
        const char16_t* text;
        const char16_t* expected;
    };
    // Class pairs touch only characters of their source class, so c stays as it is when half upper
    // becomes full lower. A half-width kana and its voiced mark join into one character: ｶﾞｲﾄﾞ,
    // five units, becomes the three of ガイド. In the last row the second pair works on the output of
    // the first, ab to AB to ＡＢ; the other order would stop at AB.
    const Row rows[] = {
        {"literal", TableOf({{{kConvLiteral, u"株式会社"_s}, {kConvLiteral, u"(株)"_s}}}), u"株式会社テスト株式会社",
         u"(株)テスト(株)"},
        {"literal to nothing", TableOf({{{kConvLiteral, u"-"_s}, {kConvLiteral, {}}}}), u"a-b-c", u"abc"},
        {"half katakana to full, voiced joined", TableOf({{{kConvHalfKatakana, {}}, {kConvFullKatakana, {}}}}),
         u"ｶﾞｲﾄﾞ 123", u"ガイド 123"},
        {"half katakana to hiragana", TableOf({{{kConvHalfKatakana, {}}, {kConvHiragana, {}}}}), u"ﾃｽﾄ", u"てすと"},
        {"hiragana to half katakana", TableOf({{{kConvHiragana, {}}, {kConvHalfKatakana, {}}}}), u"がっこう", u"ｶﾞｯｺｳ"},
        {"full digits to half", TableOf({{{kConvFullDigit, {}}, {kConvHalfDigit, {}}}}), u"２０２６年ＡＢ",
         u"2026年ＡＢ"},
        {"half upper to full lower", TableOf({{{kConvHalfUpper, {}}, {kConvFullLower, {}}}}), u"ABc", u"ａｂc"},
        {"full blank to half", TableOf({{{kConvFullBlank, {}}, {kConvHalfBlank, {}}}}), u"あ　い", u"あ い"},
        {"half symbols to full", TableOf({{{kConvHalfSymbol, {}}, {kConvFullSymbol, {}}}}), u"a!(b)", u"a！（b）"},
        {"a pair the table refuses does nothing", TableOf({{{kConvHalfKatakana, {}}, {kConvFullLower, {}}}}), u"ﾃｽﾄ",
         u"ﾃｽﾄ"},
        {"two pairs in order",
         TableOf({{{kConvLiteral, u"ab"_s}, {kConvLiteral, u"AB"_s}}, {{kConvHalfUpper, {}}, {kConvFullUpper, {}}}}),
         u"ab", u"ＡＢ"},
    };
    for (const Row& row : rows)
        EXPECT_EQ(row.table.Apply(QString::fromUtf16(row.text)), QString::fromUtf16(row.expected)) << row.name;
}

TEST(FreeConversionTable, TheMacroFormHasTwoFlagsAndTenPairs)
{
    CConvManeger empty;
    empty.newDocument = 1;
    const QString emptyPair = u"0 , \"\" , 0 , \"\""_s;
    QString expected = u"TRUE , FALSE , "_s;
    // The macro form has a fixed length: unused pairs are written out as type 0 with empty texts,
    // and the separator is left off after the tenth.
    for (int i = 0; i < 10; ++i)
        expected += emptyPair + (i < 9 ? u" , "_s : QString());
    EXPECT_EQ(FreeConvToMacroText(empty.Block(true)), expected);

    CConvManeger one = TableOf({{{kConvLiteral, u"a"_s}, {kConvLiteral, u"b"_s}}});
    one.newDocument = 0;
    one.escapeSequence = 1;
    // The flags come as newDocument, then escapeSequence. The one real pair is followed directly
    // by the first padding pair.
    EXPECT_TRUE(FreeConvToMacroText(one.Block(true)).startsWith(u"FALSE , TRUE , 1 , \"a\" , 1 , \"b\" , 0 , \"\""_s));
    // A single byte is too short to be a block, and the result is an empty text.
    EXPECT_EQ(FreeConvToMacroText(QByteArray("\x05", 1)), QString());
}

TEST(FreeConversionTable, ClassNamesAndAllowedPairs)
{
    EXPECT_EQ(CConvManeger::ClassName(kConvHiragana), u"＜全角ひらがな＞"_s);
    EXPECT_EQ(CConvManeger::ClassOfName(u"＜半角カタカナ＞"), kConvHalfKatakana);
    // Zero stands for no class, the same type number the macro form gives an unused pair.
    EXPECT_EQ(CConvManeger::ClassOfName(u"abc"), 0);
    EXPECT_EQ(CConvManeger::ListOrder().front(), kConvHalfSymbol);
    EXPECT_EQ(CConvManeger::ListOrder().back(), kConvFullBlank);
    EXPECT_FALSE(CConvManeger::IsAllowedPair(kConvHalfKatakana, kConvFullLower));
    EXPECT_TRUE(CConvManeger::IsAllowedPair(kConvHalfKatakana, kConvHiragana));
    // A literal source needs a literal target, whereas a class can go to some classes and not to
    // others. Apply leaves the text alone for a pair refused here, as the half katakana to full
    // lower row above shows.
    EXPECT_FALSE(CConvManeger::IsAllowedPair(kConvLiteral, kConvFullDigit));
    EXPECT_TRUE(CConvManeger::IsAllowedPair(kConvLiteral, kConvLiteral));
}

}  // namespace
