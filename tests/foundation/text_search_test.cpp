#include "foundation/text_search.h"

#include <QStringList>
#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;
using namespace std::literals;

namespace {

// Shift_JIS bytes of the full-width letters (from Python's cp932 codec).
const QByteArray kFullWidthCapitalsAB("\x82\x60\x82\x61");  // ＡＢ
const QByteArray kFullWidthSmallAB("\x82\x81\x82\x82");     // ａｂ
const QByteArray kFullWidthCapitalZ("\x82\x79");            // Ｚ
const QByteArray kFullWidthSmallZ("\x82\x9a");              // ｚ
const QByteArray kHyou("\x95\x5c");                         // 表: its trail byte is a backslash
const QByteArray kSo("\x83\x5c");                           // ソ

qsizetype WideIndex(QStringView buffer, QStringView pattern, bool first, bool caseSensitive)
{
    const QChar* hit = FindInWideBuffer(buffer.data(), buffer.size(), pattern, first, caseSensitive);
    return hit ? hit - buffer.data() : -1;
}

qsizetype MbcsIndex(const QByteArray& buffer, const QByteArray& pattern, bool first, bool caseSensitive)
{
    const char* hit = FindInMbcsBuffer(buffer.constData(), buffer.size(), pattern, first, caseSensitive);
    return hit ? hit - buffer.constData() : -1;
}

} // namespace

struct WideCase {
    const char* name;
    std::u16string_view buffer;
    std::u16string_view pattern;
    bool first;
    bool caseSensitive;
    qsizetype expected;
};

TEST(FindInWideBuffer, FollowsTheCaseRulesAndDirection)
{
    const WideCase cases[] = {
        {"first of two", u"abcabc", u"bc", true, true, 1},
        {"last of two", u"abcabc", u"bc", false, true, 4},
        {"last of three overlapping", u"aaaa", u"aa", false, true, 2},
        {"ascii folds", u"xABCx", u"abc", true, false, 1},
        {"ascii folds searching last", u"abcABCx", u"abc", false, false, 3},
        {"exact refuses other case", u"xABCx", u"abc", true, true, -1},
        {"full-width letters never fold", u"ａｂ", u"ＡＢ", true, false, -1},
        {"full-width exact", u"xＡＢ", u"ＡＢ", true, false, 1},
        {"bracket is not a letter", u"[", u"{", true, false, -1},
        {"at sign is not a letter", u"@", u"`", true, false, -1},
        {"latin letters beyond ascii compare exactly", u"\u0141", u"\u0161", true, false, -1},
        {"pattern longer than buffer", u"ab", u"abc", true, false, -1},
        {"whole buffer", u"abc", u"ABC", false, false, 0},
        {"empty buffer", u"", u"a", true, false, -1},
        {"nul inside the buffer", u"a\0b"sv, u"b", true, true, 2},
    };
    for (const WideCase& c : cases) {
        EXPECT_EQ(WideIndex(c.buffer, c.pattern, c.first, c.caseSensitive), c.expected) << c.name;
    }
}

TEST(FindInWideBuffer, FindsAMatchAtEveryPositionOfBuffersOfEveryLength)
{
    // Covers the block-wise screen, its tail and the backward scan at every alignment.
    for (qsizetype length = 3; length <= 70; ++length) {
        for (qsizetype at = 0; at + 3 <= length; ++at) {
            QString buffer(length, u'x');
            buffer.replace(at, 3, u"KoR"_s);
            EXPECT_EQ(WideIndex(buffer, u"kor", true, false), at) << length << " " << at;
            EXPECT_EQ(WideIndex(buffer, u"kor", false, false), at) << length << " " << at;
            EXPECT_EQ(WideIndex(buffer, u"kor", true, true), -1);
            EXPECT_EQ(WideIndex(buffer, u"KoR", false, true), at);
            // A near miss (right first and last character) must not be taken for a match.
            EXPECT_EQ(WideIndex(buffer, u"kxr", true, false), -1);
            if (at + 6 <= length) {
                buffer.replace(at + 3, 3, u"kOr"_s);
                EXPECT_EQ(WideIndex(buffer, u"KOR", true, false), at);
                EXPECT_EQ(WideIndex(buffer, u"KOR", false, false), at + 3);
            }
        }
    }
}

TEST(FindInWideBuffer, SingleCharacterPatternAndBothTwins)
{
    const QString buffer = QString(37, u'-') + u"Q"_s + QString(20, u'-') + u"q"_s;
    EXPECT_EQ(WideIndex(buffer, u"q", true, false), 37);
    EXPECT_EQ(WideIndex(buffer, u"q", false, false), 58);
    EXPECT_EQ(WideIndex(buffer, u"q", true, true), 58);
    const QChar* exact = FindInWideBufferFirstExact(buffer.constData(), buffer.size(), u"q", false, false);
    EXPECT_EQ(exact, buffer.constData() + 58);
}

struct MbcsCase {
    const char* name;
    QByteArray buffer;
    QByteArray pattern;
    bool first;
    bool caseSensitive;
    qsizetype expected;
};

TEST(FindInMbcsBuffer, StepsByCharactersAndFoldsFullWidthCapitals)
{
    const MbcsCase cases[] = {
        {"full-width capitals fold onto small letters", kFullWidthSmallAB, kFullWidthCapitalsAB, true, false, 0},
        {"small letters fold onto capitals", "x" + kFullWidthCapitalsAB, kFullWidthSmallAB, true, false, 1},
        {"exact keeps full-width case", kFullWidthSmallAB, kFullWidthCapitalsAB, true, true, -1},
        {"last full-width capital Z folds", kFullWidthSmallZ, kFullWidthCapitalZ, true, false, 0},
        {"just below the capitals does not fold", "\x82\x80", "\x82\x5f", true, false, -1},
        {"just above the capitals does not fold", "\x82\x9b", "\x82\x7a", true, false, -1},
        {"other rows do not fold", "\x83\x81", "\x83\x60", true, false, -1},
        {"ascii folds", "xyzABC", "abc", true, false, 3},
        {"trail backslash is not a match", kHyou + "\\", "\\", true, true, 2},
        {"trail backslash alone gives none", kSo, "\\", true, false, -1},
        {"trail letter is not a match", "\x82\x61", "a", true, false, -1},
        {"last of two", "abab", "AB", false, false, 2},
        {"last skips trail bytes", "\\" + kSo, "\\", false, true, 0},
        {"pattern longer than buffer", "ab", "abc", true, false, -1},
        {"one byte and a lead-byte pattern", "\x82", "\x82", true, true, -1},
        {"truncated character at the end", "ab\x82", "\x82\x60", true, false, -1},
        {"nul inside the buffer", QByteArray("a\0b", 3), "b", true, true, 2},
        {"empty buffer", "", "a", true, true, -1},
    };
    for (const MbcsCase& c : cases)
        EXPECT_EQ(MbcsIndex(c.buffer, c.pattern, c.first, c.caseSensitive), c.expected) << c.name;
}

TEST(FindInMbcsBufferCr, LeadByteBeforeCrStepsAsOneByte)
{
    const QByteArray broken("\x82\r\nabc", 6);
    const char* withCrRule = FindInMbcsBufferCr(broken.constData(), broken.size(), "\r\n", true, true);
    EXPECT_EQ(withCrRule, broken.constData() + 1);
    EXPECT_EQ(MbcsIndex(broken, "\r\n", true, true), -1);
    // A whole character is still one step.
    const QByteArray whole = kHyou + "\\";
    EXPECT_EQ(FindInMbcsBufferCr(whole.constData(), whole.size(), "\\", true, true), whole.constData() + 2);
}

TEST(IndexHelpers, ReturnIndicesOrMinusOne)
{
    EXPECT_EQ(FindNoCase(u"xABCx", u"abc"), 1);
    EXPECT_EQ(FindNoCase(u"ａｂ", u"ＡＢ"), -1);
    EXPECT_EQ(FindNoCase(u"", u"a"), -1);
    EXPECT_EQ(FindNoCase(u"abc", u"d"), -1);

    EXPECT_EQ(FindNoCaseFrom(u"abcABC", 1, u"abc"), 3);
    EXPECT_EQ(FindNoCaseFrom(u"abcABC", 3, u"abc"), 3);
    EXPECT_EQ(FindNoCaseFrom(u"abcABC", -1, u"abc"), -1);
    EXPECT_EQ(FindNoCaseFrom(u"abcABC", 6, u"abc"), -1);
    EXPECT_EQ(FindNoCaseFrom(u"abcABC", 4, u"abc"), -1);

    const QString buffer = u"One two ONE"_s;
    EXPECT_EQ(FindWideFrom(buffer.constData(), buffer.size(), 1, u"one"), 8);
    EXPECT_EQ(FindWideFromAlias(buffer.constData(), buffer.size(), 0, u"one"), 0);
    EXPECT_EQ(FindWideFrom(buffer.constData(), 0, 0, u"one"), -1);

    EXPECT_EQ(FindInMbcsString(kFullWidthSmallAB, kFullWidthCapitalsAB), 0);
    EXPECT_EQ(FindInMbcsString(QByteArray(), "a"), -1);
    const QByteArray mixed = "ab" + kHyou + "AB";
    EXPECT_EQ(FindInMbcsStringFrom(mixed, 1, "ab"), 4);
    EXPECT_EQ(FindInMbcsStringFrom(mixed, 2, "\\"), -1);
    EXPECT_EQ(FindInMbcsStringFrom(mixed, 6, "ab"), -1);
    EXPECT_EQ(FindInMbcsStringFrom(mixed, -2, "ab"), -1);
}

TEST(FindFirstOfStrings, EarliestOrLatestMatchAndItsPattern)
{
    const QString text = u"xx B yy a zz b"_s;
    const QStringList patterns{u"a"_s, u"b"_s, QString()};
    int index = -5;
    const QChar* hit = FindFirstOfStrings(text.constData(), text.size(), patterns, &index, true, false);
    EXPECT_EQ(hit, text.constData() + 3);
    EXPECT_EQ(index, 1);
    hit = FindFirstOfStrings(text.constData(), text.size(), patterns, &index, false, false);
    EXPECT_EQ(hit, text.constData() + 13);
    EXPECT_EQ(index, 1);
    hit = FindFirstOfStrings(text.constData(), text.size(), patterns, &index, true, true);
    EXPECT_EQ(hit, text.constData() + 8);
    EXPECT_EQ(index, 0);

    // On equal positions the lower index wins, in both directions.
    const QString tie = u"xab"_s;
    const QStringList overlapping{u"a"_s, u"ab"_s};
    EXPECT_EQ(FindFirstOfStrings(tie.constData(), tie.size(), overlapping, &index, true, true), tie.constData() + 1);
    EXPECT_EQ(index, 0);
    const QStringList reversed{u"ab"_s, u"a"_s};
    EXPECT_EQ(FindFirstOfStrings(tie.constData(), tie.size(), reversed, &index, false, true), tie.constData() + 1);
    EXPECT_EQ(index, 0);

    const QStringList none{QString(), u"q"_s};
    EXPECT_EQ(FindFirstOfStrings(text.constData(), text.size(), none, &index, true, false), nullptr);
    EXPECT_EQ(index, -1);
}

TEST(FindNthChar, CountsOccurrences)
{
    EXPECT_EQ(FindNthChar(u"a,b,c", 2, u','), 3);
    EXPECT_EQ(FindNthChar(u"a,b,c", 1, u','), 1);
    EXPECT_EQ(FindNthChar(u"a,b,c", 3, u','), -1);
    EXPECT_EQ(FindNthChar(u"a,b,c", 0, u','), 0);
    EXPECT_EQ(FindNthChar(u"", 1, u','), -1);
    EXPECT_EQ(FindNthChar(u"a\u3000b", 1, QChar(0x3000)), -1);
    EXPECT_EQ(FindNthChar(u"a@b", 1, u'@'), -1); // '@' is 64
}
