/*
 * Checks the search, count, replace, cut, classify and convert functions on literal inputs, and
 * the two buffer searches also on generated input against slow reference searches written here.
 * WideIndex and MbcsIndex turn the returned pointers into offsets, so a table row can state its
 * expectation as one number, with -1 for no match. Wide text is counted in UTF-16 units and
 * Shift_JIS text in bytes. The Shift_JIS constants are spelled in hex, which keeps them
 * independent of the encoding of this source. The generators start from fixed seeds, so a failing
 * round fails again when the same build is rerun.
 */
#include "foundation/text_search.h"

#include <QStringList>
#include <limits>
#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;
using namespace std::literals;

namespace {

// Shift_JIS bytes of the full-width letters (from Python's cp932 codec).
const QByteArray kFullWidthCapitalsAB("\x82\x60\x82\x61");  // ＡＢ
// Small letters share the lead byte 0x82 with the capitals and lie 0x21 higher in the trail byte:
// 0x60 + 0x21 = 0x81.
const QByteArray kFullWidthSmallAB("\x82\x81\x82\x82");     // ａｂ
// The last capital, at the upper end of the folding range: 0x79 + 0x21 = 0x9a, the small letter
// below.
const QByteArray kFullWidthCapitalZ("\x82\x79");            // Ｚ
const QByteArray kFullWidthSmallZ("\x82\x9a");              // ｚ
// A search that looked at single bytes would report a backslash in the middle of this character.
const QByteArray kHyou("\x95\x5c");                         // 表: its trail byte is a backslash
const QByteArray kSo("\x83\x5c");                           // ソ

// The pointer difference counts QChars. A null result has to be tested first, because subtracting
// from it has no meaning.
qsizetype WideIndex(QStringView buffer, QStringView pattern, bool first, bool caseSensitive)
{
    const QChar* hit = FindInWideBuffer(buffer.data(), buffer.size(), pattern, first, caseSensitive);
    return hit ? hit - buffer.data() : -1;
}

// The offset is in bytes, so a match right after one double-byte character is at 2, not 1.
qsizetype MbcsIndex(const QByteArray& buffer, const QByteArray& pattern, bool first, bool caseSensitive)
{
    const char* hit = FindInMbcsBuffer(buffer.constData(), buffer.size(), pattern, first, caseSensitive);
    return hit ? hit - buffer.constData() : -1;
}

}  // namespace

// One row of the wide table. The views point into string literals, which live as long as the
// program, so the rows own nothing.
struct WideCase {
    const char* name;
    // A view made from a plain literal ends at the first NUL. A row with a NUL inside its text
    // therefore needs the sv suffix, which keeps the full length.
    std::u16string_view buffer;
    std::u16string_view pattern;
    bool first;
    bool caseSensitive;
    qsizetype expected;
};

// The pairs [ and {, @ and `, and U+0141 and U+0161 differ by 0x20, just as A and a do. They catch
// a fold that sets that bit without first checking for an ASCII letter.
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
        // The row name is the only thing that tells which case failed, since the loop reports the
        // same source line for all of them.
        EXPECT_EQ(WideIndex(c.buffer, c.pattern, c.first, c.caseSensitive), c.expected) << c.name;
    }
}

TEST(FindInWideBuffer, FindsAMatchAtEveryPositionOfBuffersOfEveryLength)
{
    // Covers the block-wise screen, its tail and the backward scan at every alignment.
    for (qsizetype length = 3; length <= 70; ++length) {
        // The bound keeps the three inserted characters inside the buffer, so replace() never
        // lengthens it. At length 3 only position 0 is tried.
        for (qsizetype at = 0; at + 3 <= length; ++at) {
            // The filler does not occur in "kor", so the inserted text is the one place that can
            // match.
            QString buffer(length, u'x');
            // Mixed case makes the folding searches hit while the exact search for "kor" has to
            // fail.
            buffer.replace(at, 3, u"KoR"_s);
            EXPECT_EQ(WideIndex(buffer, u"kor", true, false), at) << length << " " << at;
            EXPECT_EQ(WideIndex(buffer, u"kor", false, false), at) << length << " " << at;
            EXPECT_EQ(WideIndex(buffer, u"kor", true, true), -1);
            EXPECT_EQ(WideIndex(buffer, u"KoR", false, true), at);
            // A near miss (right first and last character) must not be taken for a match.
            EXPECT_EQ(WideIndex(buffer, u"kxr", true, false), -1);
            // With room for a second copy right behind the first, the two directions give
            // different answers: at position 4, forward finds 4 and backward finds 7.
            if (at + 6 <= length) {
                // The second copy has the opposite case, so neither copy equals the all-capital
                // pattern without folding.
                buffer.replace(at + 3, 3, u"kOr"_s);
                EXPECT_EQ(WideIndex(buffer, u"KOR", true, false), at);
                EXPECT_EQ(WideIndex(buffer, u"KOR", false, false), at + 3);
            }
        }
    }
}

// The pattern is 20 characters long and mixes letters with characters that must compare exactly.
// The three dots in front put the match at 3.
TEST(FindInWideBuffer, LongPatternsFoldOnlyAsciiLetters)
{
    const QString text = u"...X-KORVI-status:[Ｘ]@`end"_s;
    EXPECT_EQ(WideIndex(text, u"x-korvi-STATUS:[Ｘ]@`", true, false), 3);
    // This and the next two patterns each change one character by 0x20: [ to {, the full-width X
    // to its small form, and ` to @. A single wrong fold anywhere in the long pattern would turn
    // -1 into 3.
    EXPECT_EQ(WideIndex(text, u"x-korvi-STATUS:{Ｘ]@`", true, false), -1);
    EXPECT_EQ(WideIndex(text, u"x-korvi-STATUS:[ｘ]@`", true, false), -1);
    EXPECT_EQ(WideIndex(text, u"x-korvi-STATUS:[Ｘ]@@", true, false), -1);
    EXPECT_EQ(WideIndex(text, u"X-KORVI-status:[Ｘ]@`end", false, true), 3);
}

// A plain reading of the rules, to compare the screened search against on random input.
qsizetype NaiveWideIndex(QStringView buffer, QStringView pattern, bool first, bool caseSensitive)
{
    // Folding is applied to both sides of the comparison, so the pattern may come in either case.
    // Only A to Z move, for example 65 to 97.
    auto fold = [caseSensitive](QChar c) {
        const char16_t u = c.unicode();
        return !caseSensitive && u >= u'A' && u <= u'Z' ? char16_t(u + 32) : u;
    };
    // Without first, the loop runs on and a later match overwrites this one, so the last one
    // remains: "bc" in "abcabc" sets 1, then 4.
    qsizetype found = -1;
    // A pattern longer than the buffer fails this condition at once and leaves -1. Positions
    // advance by one, so overlapping matches are seen too.
    for (qsizetype p = 0; p + pattern.size() <= buffer.size(); ++p) {
        bool equal = true;
        for (qsizetype i = 0; i < pattern.size() && equal; ++i)
            equal = fold(buffer[p + i]) == fold(pattern[i]);
        if (equal) {
            found = p;
            if (first)
                break;
        }
    }
    // An empty pattern would match at 0 even in an empty buffer, so the empty buffer is answered
    // separately.
    return buffer.isEmpty() ? -1 : found;
}

TEST(FindInWideBuffer, AgreesWithAPlainReadingOnRandomInput)
{
    // Few characters make chance matches frequent. Most of them come in pairs 32 apart, letters
    // and non-letters alike, and the final 0 puts NULs inside the text, which must count as
    // ordinary characters.
    const char16_t alphabet[] = {u'a', u'A', u'b', u'B', u'[', u'{', u'@', u'`', u'z', u'Z', 0x3042, 0xFF41, 0};
    quint32 seed = 12345;
    auto next = [&seed](quint32 bound) {
        // Unsigned arithmetic wraps at 32 bits by definition, so the sequence does not depend on
        // the platform.
        seed = seed * 1103515245u + 12345u;
        // The low bits of such a generator repeat after short periods, so the upper half is used.
        // The bound must not be 0, because it is a divisor.
        return (seed >> 16) % bound;
    };
    for (int round = 0; round < 3000; ++round) {
        QString buffer;
        // Gives 0 to 63, so empty buffers occur as well.
        const quint32 length = next(64);
        for (quint32 i = 0; i < length; ++i)
            buffer += QChar(alphabet[next(std::size(alphabet))]);
        QString pattern;
        // Gives 1 to 20; the pattern is never empty in this test.
        const quint32 patternLength = 1 + next(20);
        // The length test comes first because next(length) below would divide by zero for an empty
        // buffer.
        if (length > 0 && next(2) == 0) {  // often a piece of the buffer, in other cases
            const quint32 at = next(length);
            // A piece that starts near the end is cut there and may be shorter than patternLength,
            // but it has at least one character because at is below length.
            for (quint32 i = at; i < length && i < at + patternLength; ++i) {
                const QChar c = buffer[i];
                // The case is drawn anew for each character. QChar also maps the full-width small
                // a to its capital, which the search must not treat as equal, so some of these
                // pieces have to be refused.
                pattern += next(2) ? c.toUpper() : c.toLower();
            }
        } else {
            for (quint32 i = 0; i < patternLength; ++i)
                pattern += QChar(alphabet[next(std::size(alphabet))]);
        }
        for (bool first : {true, false}) {
            for (bool caseSensitive : {true, false}) {
                // ASSERT ends the test at the first disagreement, which keeps one fault from
                // printing thousands of failures.
                ASSERT_EQ(WideIndex(buffer, pattern, first, caseSensitive),
                          NaiveWideIndex(buffer, pattern, first, caseSensitive))
                    << "round " << round;
            }
        }
    }
}

TEST(FindInWideBuffer, SingleCharacterPatternAndBothTwins)
{
    // Q is at 37, after the dashes 0 to 36. Twenty more dashes fill 38 to 57, which puts q at 58.
    const QString buffer = QString(37, u'-') + u"Q"_s + QString(20, u'-') + u"q"_s;
    EXPECT_EQ(WideIndex(buffer, u"q", true, false), 37);
    EXPECT_EQ(WideIndex(buffer, u"q", false, false), 58);
    // The exact search has to pass over the capital at 37.
    EXPECT_EQ(WideIndex(buffer, u"q", true, true), 58);
    // The second entry point is called with both flags false and must also land on the small q at
    // 58, beyond the capital.
    const QChar* exact = FindInWideBufferFirstExact(buffer.constData(), buffer.size(), u"q", false, false);
    EXPECT_EQ(exact, buffer.constData() + 58);
}

// One row of the Shift_JIS table. A plain literal converts to QByteArray up to its first NUL, so a
// row with a NUL inside gives the length explicitly.
struct MbcsCase {
    const char* name;
    QByteArray buffer;
    QByteArray pattern;
    bool first;
    bool caseSensitive;
    // Byte offset of the match in buffer, or -1.
    qsizetype expected;
};

TEST(FindInMbcsBuffer, StepsByCharactersAndFoldsFullWidthCapitals)
{
    // The rows just below and just above the capitals use 0x5f and 0x7a, one step outside 0x60 to
    // 0x79. Their partners lie exactly 0x21 higher, at 0x80 and 0x9b, so a range too wide by one
    // would make them match.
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

// Splits Shift_JIS bytes into characters the plain way: a lead byte takes the next byte along.
QList<QByteArray> Characters(const QByteArray& bytes)
{
    // Joined again, the pieces give back the input unchanged, so adding up their sizes yields byte
    // offsets into it.
    QList<QByteArray> characters;
    for (qsizetype i = 0; i < bytes.size();) {
        // Plain char may be signed, and 0x82 would then be negative and fail the range tests.
        const uchar b = uchar(bytes[i]);
        // The gap from 0xa0 to 0xdf holds single-byte codes, among them the half-width katakana,
        // so those bytes must not take a partner.
        const bool lead = (b >= 0x81 && b <= 0x9f) || (b >= 0xe0 && b <= 0xfc);
        // A lead byte at the very end has no partner and stands alone: "ab" followed by 0x82 gives
        // three characters. The following byte is taken along whatever its value.
        const qsizetype width = lead && i + 1 < bytes.size() ? 2 : 1;
        characters.append(bytes.mid(i, width));
        i += width;
    }
    return characters;
}

// Expects one element from Characters(). The parameter is a copy, so the caller's list stays as it
// was.
QByteArray FoldCharacter(QByteArray c)
{
    // The size test matters: a trail byte may have the value of an ASCII capital and must not be
    // folded as one.
    if (c.size() == 1 && c[0] >= 'A' && c[0] <= 'Z')
        c[0] = char(c[0] + 32);
    // Full-width capitals only, under lead byte 0x82. For example 0x82 0x79 becomes 0x82 0x9a,
    // while 0x83 0x60 is left alone.
    if (c.size() == 2 && uchar(c[0]) == 0x82 && uchar(c[1]) >= 0x60 && uchar(c[1]) <= 0x79)
        c[1] = char(uchar(c[1]) + 0x21);
    return c;
}

TEST(FindInMbcsBuffer, AgreesWithAPlainReadingOnRandomInput)
{
    // The lone 0x82 joins with whatever piece follows. Before 0x82 0x60 it gives the character
    // 0x82 0x82 and then a single 0x60, so character borders need not fall between the pieces.
    const QByteArray pieces[] = {"a", "A", "\\", "\x82\x60", "\x82\x81", "\x95\x5c", "\x83\x5c", "\x82", "@", "`"};
    quint32 seed = 777;
    auto next = [&seed](quint32 bound) {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 16) % bound;
    };
    for (int round = 0; round < 3000; ++round) {
        QByteArray buffer;
        // The start value is drawn once, giving 0 to 23 pieces, so the buffer may be empty.
        for (quint32 i = next(24); i > 0; --i)
            buffer += pieces[next(std::size(pieces))];
        QByteArray pattern;
        for (quint32 i = 1 + next(4); i > 0; --i)
            pattern += pieces[next(std::size(pieces))];
        // In about a third of the rounds the pattern is cut from the buffer at an arbitrary byte,
        // so it may begin with a trail byte or end in half a character. It keeps at least one
        // byte, which the read of pattern[0] below relies on.
        if (next(3) == 0 && buffer.size() > 1)
            pattern = buffer.mid(next(buffer.size()), 1 + next(6));
        const QList<QByteArray> characters = Characters(buffer);
        for (bool first : {true, false}) {
            for (bool caseSensitive : {true, false}) {
                qsizetype expected = -1;
                // Byte offset of the current character. Matches are tried at character starts
                // only, which is what rules out hits on trail bytes.
                qsizetype offset = 0;
                for (const QByteArray& c : characters) {
                    // Compare character by character of the pattern.
                    const QByteArray candidate = buffer.mid(offset, pattern.size());
                    // Near the end of the buffer mid() returns fewer bytes than asked for, and
                    // such a candidate cannot match.
                    bool equal = candidate.size() == pattern.size();
                    if (equal && !caseSensitive) {
                        // Both sides are split from their own first byte, so a cut through a
                        // character leaves a lone lead byte at the end of the candidate.
                        const QList<QByteArray> a = Characters(candidate);
                        const QList<QByteArray> b = Characters(pattern);
                        // Equal byte counts do not mean equal character counts: 0x82 0x60 is one
                        // character and "aa" is two. The test also keeps b[i] within its list.
                        equal = a.size() == b.size();
                        for (qsizetype i = 0; equal && i < a.size(); ++i)
                            equal = FoldCharacter(a[i]) == FoldCharacter(b[i]);
                    } else if (equal) {
                        // The candidate already begins at a character start, so comparing the
                        // bytes is enough here.
                        equal = candidate == pattern;
                    }
                    // A buffer of fewer than two bytes has no match for a pattern that begins with
                    // a lead byte, even if the bytes are equal. The table above has the same case
                    // with a single 0x82.
                    if (equal && !(buffer.size() < 2 && IsShiftJisLeadByte(uchar(pattern[0])))) {
                        expected = offset;
                        if (first)
                            break;
                    }
                    // Moves by the width of the character, 1 or 2 bytes, and so steps over trail
                    // bytes.
                    offset += c.size();
                }
                // Both byte strings are printed as hex, since half characters would not be
                // readable as text.
                ASSERT_EQ(MbcsIndex(buffer, pattern, first, caseSensitive), expected)
                    << "round " << round << " " << buffer.toHex().constData() << " / " << pattern.toHex().constData();
            }
        }
    }
}

TEST(FindInMbcsBufferCr, LeadByteBeforeCrStepsAsOneByte)
{
    // The ordinary search takes 0x82 and the CR as one character, so no character starts at the CR
    // and the result is -1. With the CR rule 0x82 stands alone and the match is at 1.
    const QByteArray broken("\x82\r\nabc", 6);
    const char* withCrRule = FindInMbcsBufferCr(broken.constData(), broken.size(), "\r\n", true, true);
    EXPECT_EQ(withCrRule, broken.constData() + 1);
    EXPECT_EQ(MbcsIndex(broken, "\r\n", true, true), -1);
    // A whole character is still one step.
    const QByteArray whole = kHyou + "\\";
    const char* hit = FindInMbcsBufferCr(whole.constData(), whole.size(), "\\", true, true);
    // Stops the test on null, before the pointer is used in the subtraction below.
    ASSERT_NE(hit, nullptr);
    EXPECT_EQ(hit - whole.constData(), 2);
}

TEST(IndexHelpers, ReturnIndicesOrMinusOne)
{
    EXPECT_EQ(FindNoCase(u"xABCx", u"abc"), 1);
    // Wide searches fold ASCII letters only, while the Shift_JIS search further down folds the
    // full-width ones as well.
    EXPECT_EQ(FindNoCase(u"ａｂ", u"ＡＢ"), -1);
    EXPECT_EQ(FindNoCase(u"", u"a"), -1);
    EXPECT_EQ(FindNoCase(u"abc", u"d"), -1);

    // Starting at 1 passes over the match at 0. The result counts from the beginning of the text,
    // not from the start position.
    EXPECT_EQ(FindNoCaseFrom(u"abcABC", 1, u"abc"), 3);
    EXPECT_EQ(FindNoCaseFrom(u"abcABC", 3, u"abc"), 3);
    // A negative start and a start equal to the length both give -1.
    EXPECT_EQ(FindNoCaseFrom(u"abcABC", -1, u"abc"), -1);
    EXPECT_EQ(FindNoCaseFrom(u"abcABC", 6, u"abc"), -1);
    EXPECT_EQ(FindNoCaseFrom(u"abcABC", 4, u"abc"), -1);

    const QString buffer = u"One two ONE"_s;
    // The match at 0 lies before the start position, so the capital ONE at 8 is found.
    EXPECT_EQ(FindWideFrom(buffer.constData(), buffer.size(), 1, u"one"), 8);
    EXPECT_EQ(FindWideFromAlias(buffer.constData(), buffer.size(), 0, u"one"), 0);
    // The size passed in decides, not the text behind the pointer.
    EXPECT_EQ(FindWideFrom(buffer.constData(), 0, 0, u"one"), -1);

    EXPECT_EQ(FindInMbcsString(kFullWidthSmallAB, kFullWidthCapitalsAB), 0);
    EXPECT_EQ(FindInMbcsString(QByteArray(), "a"), -1);
    const QByteArray mixed = "ab" + kHyou + "AB";
    // The double-byte character occupies offsets 2 and 3, which puts the capitals at 4.
    EXPECT_EQ(FindInMbcsStringFrom(mixed, 1, "ab"), 4);
    // The search starts on the double-byte character, and its trail byte at 3 is no backslash.
    EXPECT_EQ(FindInMbcsStringFrom(mixed, 2, "\\"), -1);
    EXPECT_EQ(FindInMbcsStringFrom(mixed, 6, "ab"), -1);
    EXPECT_EQ(FindInMbcsStringFrom(mixed, -2, "ab"), -1);
}

TEST(FindFirstOfStrings, EarliestOrLatestMatchAndItsPattern)
{
    const QString text = u"xx B yy a zz b"_s;
    // The null string must be skipped; taken as an empty pattern it would match at the very start.
    const QStringList patterns{u"a"_s, u"b"_s, QString()};
    // A value that is neither a valid index nor -1, so the checks show that the function wrote to
    // it.
    int index = -5;
    const QChar* hit = FindFirstOfStrings(text.constData(), text.size(), patterns, &index, true, false);
    EXPECT_EQ(hit, text.constData() + 3);
    EXPECT_EQ(index, 1);
    // Backward, b at 13 lies behind a at 8 and wins, although it comes later in the list.
    hit = FindFirstOfStrings(text.constData(), text.size(), patterns, &index, false, false);
    EXPECT_EQ(hit, text.constData() + 13);
    EXPECT_EQ(index, 1);
    // With exact case the B at 3 no longer counts, so a at 8 is the earliest match.
    hit = FindFirstOfStrings(text.constData(), text.size(), patterns, &index, true, true);
    EXPECT_EQ(hit, text.constData() + 8);
    EXPECT_EQ(index, 0);

    // On equal positions the lower index wins, in both directions.
    const QString tie = u"xab"_s;
    const QStringList overlapping{u"a"_s, u"ab"_s};
    EXPECT_EQ(FindFirstOfStrings(tie.constData(), tie.size(), overlapping, &index, true, true), tie.constData() + 1);
    EXPECT_EQ(index, 0);
    // Now the longer pattern has index 0, which shows that list order decides the tie and not
    // length.
    const QStringList reversed{u"ab"_s, u"a"_s};
    EXPECT_EQ(FindFirstOfStrings(tie.constData(), tie.size(), reversed, &index, false, true), tie.constData() + 1);
    EXPECT_EQ(index, 0);

    const QStringList none{QString(), u"q"_s};
    EXPECT_EQ(FindFirstOfStrings(text.constData(), text.size(), none, &index, true, false), nullptr);
    // Without any match the index is set to -1, not left at its former value.
    EXPECT_EQ(index, -1);
}

TEST(FindNthChar, CountsOccurrences)
{
    EXPECT_EQ(FindNthChar(u"a,b,c", 2, u','), 3);
    EXPECT_EQ(FindNthChar(u"a,b,c", 1, u','), 1);
    EXPECT_EQ(FindNthChar(u"a,b,c", 3, u','), -1);
    // Counting starts at 1, and asking for occurrence 0 answers 0 rather than -1.
    EXPECT_EQ(FindNthChar(u"a,b,c", 0, u','), 0);
    EXPECT_EQ(FindNthChar(u"", 1, u','), -1);
    // The character is in the text at 1, yet -1 is expected here, as for '@' on the next line. The
    // commas found above have code 44.
    EXPECT_EQ(FindNthChar(u"a\u3000b", 1, QChar(0x3000)), -1);
    EXPECT_EQ(FindNthChar(u"a@b", 1, u'@'), -1);  // '@' is 64
}

TEST(Counting, OccurrencesAndParts)
{
    EXPECT_EQ(CountOccurrencesNoCase(u"aAaA", u"aa"), 2);
    EXPECT_EQ(CountOccurrencesNoCase(u"aaa", u"AA"), 1);  // resumes after each match
    EXPECT_EQ(CountOccurrencesNoCase(u"xABx ab", u"ab"), 2);
    EXPECT_EQ(CountOccurrencesNoCase(u"abc", u""), 0);
    EXPECT_EQ(CountOccurrencesNoCase(u"", u"a"), 0);
    EXPECT_EQ(CountOccurrencesNoCase(u"a", u"ab"), 0);

    struct PartsCase {
        const char* name;
        std::u16string_view buffer;
        std::u16string_view separator;
        qsizetype expected;
    };
    // Where text and separator are not empty, the result is the number of occurrences plus one,
    // less one if the text ends with the separator. "aaa" with "aa" has occurrences at 0 and 1, so
    // 2 + 1 - 1 = 2.
    const PartsCase cases[] = {
        {"two lines", u"a\r\nb", u"\r\n", 2},
        {"one line with its end", u"a\r\n", u"\r\n", 1},
        {"empty buffer", u"", u"\r\n", 0},
        {"single character", u"a", u"\r\n", 1},
        {"empty separator", u"a,b", u"", 1},
        {"separator as long as the buffer", u"ab", u"ab", 1},
        {"empty middle part", u"a,,b", u",", 3},
        {"leading separator", u",a", u",", 2},
        {"overlapping occurrences count", u"aaa", u"aa", 2},
        {"separator compares exactly", u"aXb", u"x", 1},
    };
    // The cast works because QChar holds exactly one UTF-16 unit, like char16_t.
    for (const PartsCase& c : cases)
        EXPECT_EQ(CountSeparatedParts(reinterpret_cast<const QChar*>(c.buffer.data()), qsizetype(c.buffer.size()),
                                      c.separator),
                  c.expected)
            << c.name;

    const QByteArray lines("a\r\nb\r\n");
    EXPECT_EQ(CountSeparatedPartsA(lines.constData(), lines.size(), "\r\n"), 2);
    EXPECT_EQ(CountSeparatedPartsA(lines.constData(), 0, "\r\n"), 0);
    // The backslash inside 表 is a trail byte, not a separator.
    const QByteArray path = kHyou + "\\x";
    // After the double-byte character one real backslash remains, so there are two parts; counting
    // bytes would give three.
    EXPECT_EQ(CountSeparatedPartsA(path.constData(), path.size(), "\\"), 2);
}

TEST(Counting, CharactersAndBytes)
{
    EXPECT_EQ(CountCharInString(u"a,b,,c", u','), 3);
    EXPECT_EQ(CountCharInString(u"", u','), 0);
    EXPECT_EQ(CountByteInStringA("a\rb\r", '\r'), 2);
    const QByteArray path = "C:\\a\\" + kHyou;
    EXPECT_EQ(CountBackslashes(path.constData(), path.size()), 3);  // plain bytes, the trail byte too
    // A null pointer has to give 0 without being read, even with a length of 5.
    EXPECT_EQ(CountBackslashes(nullptr, 5), 0);
    // The last CR stands behind a NUL, so the count of 3 shows that the length ends the scan and
    // not the NUL.
    const QByteArray crs("a\r\n\rb\0\r", 7);
    EXPECT_EQ(CountCrBytes(crs.constData(), crs.size()), 3);
}

TEST(Replacing, AllOccurrencesWithoutRegardToCase)
{
    bool replaced = false;
    EXPECT_EQ(ReplaceAllNoCase(u"Hello hello HELLO"_s, u"hello", u"bye", &replaced), u"bye bye bye"_s);
    EXPECT_TRUE(replaced);
    // After the match at 0 the search goes on at 2, where a single a is left over.
    EXPECT_EQ(ReplaceAllNoCase(u"aaa"_s, u"aa", u"b", &replaced), u"ba"_s);
    // The replacement contains the pattern. Searching the inserted text again would never come to
    // an end.
    EXPECT_EQ(ReplaceAllNoCase(u"a-a"_s, u"a", u"aa", &replaced), u"aa-aa"_s);
    EXPECT_EQ(ReplaceAllNoCase(u"ａｂ"_s, u"ＡＢ", u"x", &replaced), u"ａｂ"_s);
    // The flag was true from the calls above, so this function also clears it when nothing
    // matches.
    EXPECT_FALSE(replaced);
    // An empty pattern leaves the text alone.
    EXPECT_EQ(ReplaceAllNoCase(u"abc"_s, u"", u"x", &replaced), u"abc"_s);
    EXPECT_FALSE(replaced);
    EXPECT_EQ(ReplaceAllNoCase(QString(), u"a", u"x", &replaced), QString());
    EXPECT_EQ(TabsToBlanks(u"a\tb\t"_s), u"a b "_s);

    EXPECT_EQ(ReplaceAllNoCaseA("x" + kFullWidthCapitalsAB, kFullWidthSmallAB, "ab", &replaced), "xab");
    EXPECT_TRUE(replaced);
    // The trail byte 0x5c stays, and only the real backslash after the character is replaced.
    EXPECT_EQ(ReplaceAllNoCaseA(kHyou + "\\", "\\", "/", &replaced), kHyou + "/");
    EXPECT_EQ(ReplaceAllNoCaseA(kSo, "\\", "/", &replaced), kSo);
    EXPECT_FALSE(replaced);
}

TEST(Replacing, EveryOccurrenceOnlyEverSetsTheFlag)
{
    // Begins as true to show that a call without a match leaves the flag as it is, unlike
    // ReplaceAllNoCase.
    bool changed = true;
    EXPECT_EQ(ReplaceEveryOccurrence(u"abc"_s, u"x", u"y", &changed), u"abc"_s);
    EXPECT_TRUE(changed);
    // The caller has to reset the flag between calls, because the function does not clear it.
    changed = false;
    EXPECT_EQ(ReplaceEveryOccurrence(u"aXa"_s, u"x", u"-", &changed), u"a-a"_s);
    EXPECT_TRUE(changed);
    changed = false;
    EXPECT_EQ(ReplaceEveryOccurrenceA("aXa" + kFullWidthCapitalZ, kFullWidthSmallZ, "z", &changed), "aXaz");
    EXPECT_TRUE(changed);
}

TEST(Replacing, TwoStringsInOnePass)
{
    bool changed = false;
    // The second string occurring first is still replaced, and replacements are not rescanned.
    EXPECT_EQ(ReplaceTwoStrings(u"x<y&z"_s, u"&", u"&amp;", u"<", u"&lt;", &changed), u"x&lt;y&amp;z"_s);
    EXPECT_TRUE(changed);
    // Both strings match at 0, and the first pair takes precedence.
    EXPECT_EQ(ReplaceTwoStrings(u"ab"_s, u"ab", u"1", u"a", u"2", &changed), u"1"_s);
    // "aa" at 0 starts earlier than "ab" at 1. It uses up both letters, so "ab" can no longer
    // match and b remains.
    EXPECT_EQ(ReplaceTwoStrings(u"aab"_s, u"aa", u"1", u"ab", u"2", &changed), u"1b"_s);
    // The comparison is exact, so the capital stays, and an empty second search string is ignored.
    EXPECT_EQ(ReplaceTwoStrings(u"A-a"_s, u"a", u"1", u"", u"2", &changed), u"A-1"_s);
    changed = false;
    EXPECT_EQ(ReplaceTwoStrings(u"abc"_s, u"", u"1", u"", u"2", &changed), u"abc"_s);
    EXPECT_EQ(ReplaceTwoStrings(u"abc"_s, u"x", u"1", u"y", u"2", &changed), u"abc"_s);
    EXPECT_FALSE(changed);

    EXPECT_EQ(DoubleDollarSigns(u"a$b$"_s, true), u"a$$b$$"_s);
    EXPECT_EQ(DoubleDollarSigns(u"a$b"_s, false), u"a$b"_s);
    EXPECT_EQ(ReplaceCrLf(u"a\r\nb\n\r"_s, u"<br>"), u"a<br>b\n\r"_s);
    // An empty replacement does not delete the line breaks but leaves the text unchanged.
    EXPECT_EQ(ReplaceCrLf(u"a\r\nb"_s, u""), u"a\r\nb"_s);
}

TEST(Cutting, TruncateAndMid)
{
    struct Case {
        QString text;
        qsizetype n;
        QString truncated;
        QString orEmpty;
        QString mid;
    };
    // A count of 0 or below gives an empty head and the whole text as tail; a count at or past the
    // length gives the reverse. Between these the two parts add up to the text, as "ab" and "c"
    // do. Qt treats a null QString as equal to an empty one, so the comparisons accept either.
    const Case cases[] = {
        {u"abc"_s, 0, QString(), QString(), u"abc"_s},  {u"abc"_s, 2, u"ab"_s, u"ab"_s, u"c"_s},
        {u"abc"_s, 3, u"abc"_s, u"abc"_s, QString()},   {u"abc"_s, 5, u"abc"_s, u"abc"_s, QString()},
        {u"abc"_s, -1, QString(), QString(), u"abc"_s}, {QString(), 3, QString(), QString(), QString()},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(TruncateString(c.text, c.n), c.truncated) << c.text.toStdString() << c.n;
        EXPECT_EQ(TruncateOrEmpty(c.text, c.n), c.orEmpty) << c.text.toStdString() << c.n;
        EXPECT_EQ(MidOrEmpty(c.text, c.n), c.mid) << c.text.toStdString() << c.n;
    }
}

TEST(Cutting, StripAndTrim)
{
    // With the flag set, blanks go on both sides of the slash; without it, a trailing blank
    // protects the slash, as the next line shows.
    EXPECT_EQ(StripTrailingChar(u"a / \t"_s, u'/', true), u"a"_s);
    EXPECT_EQ(StripTrailingChar(u"a/ "_s, u'/', false), u"a/ "_s);
    // One character is removed, not the whole run.
    EXPECT_EQ(StripTrailingChar(u"a//"_s, u'/', false), u"a/"_s);
    EXPECT_EQ(StripTrailingChar(QString(), u'/', true), QString());

    EXPECT_EQ(StripPrefixNoCase(u"Re: x"_s, u"re: "), u"x"_s);
    EXPECT_EQ(StripPrefixNoCase(u"Rex"_s, u"re: "), u"Rex"_s);
    EXPECT_EQ(StripPrefixNoCase(u"Re"_s, u"re: "), u"Re"_s);

    // Two empty strings agree, but an empty one against a non-empty one does not, although it is
    // formally a prefix.
    EXPECT_TRUE(IsPrefixEitherWay(u"", u""));
    EXPECT_TRUE(IsPrefixEitherWay(u"abc", u"AB"));
    EXPECT_TRUE(IsPrefixEitherWay(u"ab", u"aBc"));
    EXPECT_FALSE(IsPrefixEitherWay(u"", u"a"));
    EXPECT_FALSE(IsPrefixEitherWay(u"abc", u"abd"));

    EXPECT_EQ(TrimIdeographicSpaces(u" \u3000\u3000a\u3000b\u3000 "), u"a\u3000b"_s);
    EXPECT_EQ(TrimIdeographicSpaces(u"\u3000 a\t"), u"a"_s);
    EXPECT_EQ(TrimIdeographicSpaces(u"\u3000"), QString());

    QString withNuls(u"a\0b\0c"_s);
    // The checks below rely on both NULs having survived the literal.
    ASSERT_EQ(withNuls.size(), 5);
    // The limit counts characters from the start: 3 covers indices 0 to 2, so the NUL at 1 becomes
    // a blank and the one at 3 stays.
    NulToBlank(withNuls, 3);
    EXPECT_EQ(withNuls, QStringView(u"a b\0c"sv));
    // A limit beyond the length ends at the end of the string.
    NulToBlank(withNuls, 1000);
    EXPECT_EQ(withNuls, u"a b c"_s);
    QByteArray bytes("\0a\0", 3);
    NulToBlankA(bytes, 2);
    EXPECT_EQ(bytes, QByteArray(" a\0", 3));
}

TEST(Cutting, ShortenForDisplayCutsTheNameToFortyCharacters)
{
    const QString longName = u"見積書_2024年度_第三四半期_営業部_最終版_修正済み_確認用_提出用.xlsx"_s;
    // If the name were no longer than 40, left(40) would return all of it and the next check would
    // prove nothing.
    ASSERT_GT(longName.size(), 40);
    EXPECT_EQ(ShortenForDisplay(longName), longName.left(40));
    EXPECT_EQ(ShortenForDisplay(u"report.pdf"_s), u"report.pdf"_s);
    EXPECT_EQ(ShortenForDisplay(QString(40, u'x')), QString(40, u'x'));
    EXPECT_EQ(ShortenForDisplay(QString()), QString());
    // A character outside the basic plane is kept whole or left out, never split.
    const QString astral = QString(39, u'a') + QString::fromUcs4(U"\U0001F4CE") + u"b"_s;
    // The last character but one takes two UTF-16 units, at 39 and 40. A cut at 40 would fall
    // between them, so the result ends at 39.
    EXPECT_EQ(ShortenForDisplay(astral), QString(39, u'a'));
}

TEST(Unfolding, LineBreaksGoWhiteSpaceOfTheFoldStays)
{
    // RFC 5322 section 2.2.3: unfolding removes the CR LF only.
    EXPECT_EQ(UnfoldHeaderLines(u"abc\r\n def"), u"abc def"_s);
    EXPECT_EQ(UnfoldHeaderLines(u"=?a?= \r\n\t=?b?=\r\n"), u"=?a?= \t=?b?="_s);
    // A bare LF counts as a line break too.
    EXPECT_EQ(UnfoldHeaderLines(u"Subject: a\n b\r\n"), u"Subject: a b"_s);
    EXPECT_EQ(UnfoldHeaderLines(u"  one  "), u"one"_s);
    EXPECT_EQ(UnfoldHeaderLines(u""), QString());
    // A CR without LF is no line break; breaks and blanks at either end go with the trimming.
    EXPECT_EQ(UnfoldHeaderLines(u"a\rb\r\r\nc"), u"a\rb\rc"_s);
    // Removing the breaks leaves blank, tab, "x y" and a blank, and trimming then takes off both
    // ends.
    EXPECT_EQ(UnfoldHeaderLines(u"\r\n \r\n\tx\r\n y \r\n\r\n"), u"x y"_s);
    EXPECT_EQ(UnfoldHeaderLines(u" \r\n\t\n "), QString());
}

TEST(CharacterTests, NonAsciiAndControlCharacters)
{
    EXPECT_TRUE(HasNonAsciiChar(u"ab日"));
    EXPECT_FALSE(HasNonAsciiChar(u"ab\x7f"));
    qsizetype length = -1;
    EXPECT_EQ(FindFirstNonAsciiIndex(u"ab日本c", &length, false), 2);
    EXPECT_EQ(length, 2);
    // With the last argument true, parentheses around the run are counted in: start 1 and length 3
    // instead of 2 and 1.
    EXPECT_EQ(FindFirstNonAsciiIndex(u"a(日)b", &length, true), 1);
    EXPECT_EQ(length, 3);
    EXPECT_EQ(FindFirstNonAsciiIndex(u"a(日)b", &length, false), 2);
    EXPECT_EQ(length, 1);
    // The run reaches to the last non-ASCII character and takes in the ASCII between, so indices 0
    // to 4 give length 5.
    EXPECT_EQ(FindFirstNonAsciiIndex(u"日 x é", &length, false), 0);
    EXPECT_EQ(length, 5);
    // Parentheses without a non-ASCII character do not make a run.
    EXPECT_EQ(FindFirstNonAsciiIndex(u"(abc)", &length, true), -1);
    EXPECT_EQ(FindFirstNonAsciiIndex(u"", &length, true), -1);

    EXPECT_TRUE(HasControlChar(u"a\tb"));
    EXPECT_FALSE(HasControlChar(u"a b"));
    EXPECT_TRUE(StartsWithTab(u"\tx"));
    EXPECT_FALSE(StartsWithTab(u""));
    EXPECT_TRUE(IsParenthesis(u')'));
    EXPECT_FALSE(IsParenthesis(u'['));
}

TEST(CharacterTests, DigitsAndLetters)
{
    EXPECT_TRUE(IsAllDigits(u"123"));
    // The wide test accepts full-width digits, while the byte test below refuses them.
    EXPECT_TRUE(IsAllDigits(u"１２３"));
    EXPECT_FALSE(IsAllDigits(u""));
    EXPECT_FALSE(IsAllDigits(u"12a"));
    EXPECT_TRUE(IsAllDigitsA("0123456789"));
    EXPECT_FALSE(IsAllDigitsA(""));
    EXPECT_FALSE(IsAllDigitsA("\x82\x4f"));  // full-width zero in Shift_JIS
    EXPECT_TRUE(IsAllAlnum(u"abc日本語カナ123"));
    EXPECT_FALSE(IsAllAlnum(u"ab c"));
    EXPECT_FALSE(IsAllAlnum(u"a-b"));
    EXPECT_FALSE(IsAllAlnum(u""));

    EXPECT_EQ(FullWidthDigitsToAscii(u"１２ａ９"_s), u"12ａ9"_s);
    EXPECT_EQ(DigitValue(u'7'), 7);
    // Anything that is not an ASCII digit gives 0, which the caller cannot tell from '0' itself.
    EXPECT_EQ(DigitValue(u'x'), 0);
    EXPECT_EQ(DigitValue(QChar(0xFF17)), 0);
    EXPECT_EQ(ByteToHex(0x0A), u"0A"_s);
    EXPECT_EQ(ByteToHex(0xFF), u"FF"_s);
    EXPECT_EQ(ByteToHex(0x00), u"00"_s);
}

TEST(Conversions, Int64AsTheCLibraryReadsIt)
{
    struct Case {
        std::u16string_view text;
        qint64 expected;
    };
    // Leading white space and one sign are accepted, and reading stops at the first character that
    // is no digit. Values out of range stop at the nearest limit: 9223372036854775808 is one above
    // the maximum and gives the maximum. Text without digits gives 0.
    const Case cases[] = {
        {u"  -42xyz", -42},
        {u"+7", 7},
        {u"\t123", 123},
        {u"9223372036854775807", std::numeric_limits<qint64>::max()},
        {u"9223372036854775808", std::numeric_limits<qint64>::max()},
        {u"-9223372036854775808", std::numeric_limits<qint64>::min()},
        {u"-99999999999999999999", std::numeric_limits<qint64>::min()},
        {u"abc", 0},
        {u"-", 0},
        {u"", 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(StringToInt64(c.text), c.expected) << QStringView(c.text).toString().toStdString();
    // The literal is in two parts because an octal escape takes up to three digits: \0 directly
    // before 456 would be read as \045 and a 6. Reading must end at the NUL.
    EXPECT_EQ(WideToInt64(reinterpret_cast<const QChar*>(u"123\0"
                                                         "456")),
              123);
    EXPECT_EQ(WideToInt64(nullptr), 0);
}

TEST(Conversions, MakeStringsAndBlanks)
{
    const QString source = u"abc\0d"_s;
    EXPECT_EQ(MakeStringW(source.constData(), 2), u"ab"_s);
    EXPECT_EQ(MakeStringW(source.constData(), 5).size(), 5);  // a NUL inside is kept
    EXPECT_EQ(MakeStringW(source.constData(), 0), QString());
    EXPECT_EQ(MakeStringW(nullptr, 3), QString());
    EXPECT_EQ(MakeStringA("xyz", 2), "xy");
    // A negative length gives an empty result, just as 0 does above.
    EXPECT_EQ(MakeStringA("xyz", -1), QByteArray());
    // 日本語 in code page 932 (from Python's cp932 codec), then a cut-off lead byte.
    EXPECT_EQ(MakeStringFromMbcs("\x93\xfa\x96\x7b\x8c\xea", 6), u"日本語"_s);
    // Four bytes are two whole characters of two bytes each.
    EXPECT_EQ(MakeStringFromMbcs("\x93\xfa\x96\x7b\x8c\xea", 4), u"日本"_s);
    EXPECT_EQ(MakeStringFromMbcs("ab", 0), QString());
    EXPECT_EQ(RepeatBlanks(3), u"   "_s);
    EXPECT_EQ(RepeatBlanks(0), QString());
    EXPECT_EQ(RepeatBlanks(-2), QString());
}
