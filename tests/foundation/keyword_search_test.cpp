/*
 * Exercises the keyword search from its smallest steps up to whole files. An expression is cut
 * into words, the words are separated from their connectives, and the resulting flags decide
 * whether a text matches; the same decision is then made for files larger than one reading piece.
 * Beside that path stand the single-pattern search with its whole-word test and its pausing, the
 * search for whichever keyword comes first or last, and the measuring of numbering such as "(12)".
 * Several tests run a table of rows and put the row's name into the failure trace.
 */
#include "foundation/keyword_search.h"

#include "foundation/string_lists.h"
#include "support/test_files.h"
#include "support/stored_bytes.h"

#include <QTemporaryDir>
#include <array>
#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

namespace {

// Hands the text over as pointer and length and fixes the last flag to false, so the rows that use
// it differ only in text, expression and case.
bool Matches(const QString& text, const QString& expression, bool caseSensitive = false)
{
    return MatchKeywordExpression(text.constData(), text.size(), expression, caseSensitive, false);
}

}  // namespace

TEST(TokenizeKeywords, QuotedWordsHoldBlanksAndDoubledQuotesOnlyInsideQuotes)
{
    // Inside quotes a doubled quote stands for one quote character. Outside them the pair opens
    // and closes a quoted piece with nothing in it, so a""b reads as ab. A word that consists only
    // of such an empty piece ends the list, which is why b is lost from the fifth row. The 300
    // letters of the last row come back as 256 and 44, so an overlong word is divided and no
    // letter is dropped.
    struct Row {
        const char* name;
        QString expression;
        QStringList words;
    } rows[] = {
        {"blanks separate", u"  mail  and news "_s, {u"mail"_s, u"and"_s, u"news"_s}},
        {"quoted blanks", u"\"two words\" or x"_s, {u"two words"_s, u"or"_s, u"x"_s}},
        {"doubled inside quotes", u"\"say \"\"hi\"\"\""_s, {u"say \"hi\""_s}},
        {"doubled outside quotes open and close", u"a\"\"b c"_s, {u"ab"_s, u"c"_s}},
        {"empty quoted word ends the list", u"a \"\" b"_s, {u"a"_s}},
        {"long word cut and read on", QString(300, u'x'), {QString(256, u'x'), QString(44, u'x')}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        QStringList words;
        // The return value has to agree with the length of the list, so a caller may use either.
        EXPECT_EQ(TokenizeKeywords(row.expression, words, MaxKeywordWords), row.words.size());
        EXPECT_EQ(words, row.words);
    }
    QStringList words;
    // Five words against a limit of 3 return 3: the result counts the words taken, not the words
    // present.
    EXPECT_EQ(TokenizeKeywords(u"a b c d e"_s, words, 3), 3);
}

TEST(SplitAndOrWords, KeepsWordsBetweenConnectivesUntilAWordStandsInAConnectivePlace)
{
    // A flag belongs to the word at its own index and is 1 when "and" stands before that word. The
    // first word has nothing before it and gets 0, so "a AND b Or c" gives 0, 1, 0. In "a and b c
    // d" the c stands where a connective is due, so it and all after it are dropped.
    struct Row {
        const char* name;
        QStringList words;
        QStringList kept;
        QList<int> andFlags;
    } rows[] = {
        {"one word", {u"a"_s}, {u"a"_s}, {0}},
        {"and then or in any case", {u"a"_s, u"AND"_s, u"b"_s, u"Or"_s, u"c"_s}, {u"a"_s, u"b"_s, u"c"_s}, {0, 1, 0}},
        {"two words without connective", {u"a"_s, u"b"_s}, {u"a"_s}, {0}},
        {"stray word ends the list", {u"a"_s, u"and"_s, u"b"_s, u"c"_s, u"d"_s}, {u"a"_s, u"b"_s}, {0, 1}},
        {"trailing connective", {u"a"_s, u"or"_s}, {u"a"_s}, {0}},
    };
    // The rows are not const because the split rewrites the word list it is given, leaving only
    // the kept words.
    for (Row& row : rows) {
        SCOPED_TRACE(row.name);
        QList<int> flags;
        EXPECT_EQ(SplitAndOrWords(row.words, flags), row.kept.size());
        EXPECT_EQ(row.words, row.kept);
        EXPECT_EQ(flags, row.andFlags);
    }
}

TEST(MatchKeywordExpression, LastConnectiveDecidesFirst)
{
    // The decision runs from the last word back to the first. A found word behind "or" gives true
    // at once, a missing word behind "and" gives false at once, and otherwise the word before it
    // is asked. For "a and b or c" on "b a", c is missing behind "or", b is found behind "and",
    // and so the first word a decides: true. For expressions with no "and", true is no proof of a
    // match: "mail" on "nothing" gives true as well, and the caller has to search for itself.
    struct Row {
        const char* name;
        QString text;
        QString expression;
        bool caseSensitive;
        bool expected;
    } rows[] = {
        {"and with a missing word", u"only mail here"_s, u"mail and news"_s, false, false},
        {"and with both words", u"news and mail"_s, u"mail and news"_s, false, true},
        {"or alone is left to the caller", u"only mail here"_s, u"mail or news"_s, false, true},
        {"one word is left to the caller", u"nothing"_s, u"mail"_s, false, true},
        {"last or found wins over missing and", u"a c"_s, u"a and b or c"_s, false, true},
        {"missing and after missing or", u"a"_s, u"a and b or c"_s, false, false},
        {"first word decides at the end", u"b a"_s, u"a and b or c"_s, false, true},
        {"first word missing", u"b"_s, u"a and b or c"_s, false, false},
        {"or between ands", u"x b"_s, u"a or b and c"_s, false, false},
        {"quoted word with a blank", u"the big deal"_s, u"\"big deal\" and the"_s, false, true},
        {"case folded", u"MAIL News"_s, u"mail and news"_s, false, true},
        {"case kept", u"MAIL News"_s, u"mail and news"_s, true, false},
        {"full-width letters not folded", u"ｍａｉｌ news"_s, u"ＭＡＩＬ and news"_s, false, false},
        {"word sharing its start with an earlier one", u"mailbox"_s, u"mail and mailbox"_s, false, true},
        {"word inside an earlier one", u"mailbox"_s, u"mailbox and box and mail"_s, false, true},
        {"word beside double-width text", u"日本語mailです"_s, u"mail and 日本"_s, false, true},
        {"empty text", u""_s, u"mail and news"_s, false, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(Matches(row.text, row.expression, row.caseSensitive), row.expected);
    }
}

TEST(MarkKeywordsFound, FlagsAccumulateAndAWordMustFitBeforeTheEnd)
{
    const QStringList words{u"mail"_s, u"news"_s, u"box"_s};
    // One flag per word, at the word's index. The marking sets flags and leaves those already set
    // alone, which lets a text be searched in parts.
    std::array<bool, 3> found{};
    const QString first = u"new mail"_s;
    MarkKeywordsFound(first.constData(), first.size(), words, found, false);
    EXPECT_EQ(found, (std::array<bool, 3>{true, false, false}));
    const QString second = u"inbox news"_s;
    // The length is one short, so the searched text is "inbox new": "news" would run past the end
    // and stays false, while "box" is found inside "inbox". The flag for "mail" is still true from
    // the first call, although this text does not hold it.
    MarkKeywordsFound(second.constData(), second.size() - 1, words, found, false);  // "new" only
    EXPECT_EQ(found, (std::array<bool, 3>{true, false, true}));
}

TEST(IsWholeWordAt, LettersAndUnderscoreBlockExceptADoubleWidthCharacterBefore)
{
    // The two expected results differ in one row only: a double-width letter before the word
    // blocks the plain test but not the other. After the word such a letter blocks both. Digits
    // and apostrophes beside the word do not block. Patterns such as "c++" or "123" pass without a
    // look at their neighbours, while "it's" is tested like a plain word.
    struct Row {
        const char* name;
        QString text;
        qsizetype at;
        QString pattern;
        bool whole;
        bool wholePlain;
    } rows[] = {
        {"inside a word", u"concatenate"_s, 3, u"cat"_s, false, false},
        {"alone", u"a cat."_s, 2, u"cat"_s, true, true},
        {"after a double-width letter", u"猫cat"_s, 1, u"cat"_s, true, false},
        {"before a double-width letter", u"cat猫"_s, 0, u"cat"_s, false, false},
        {"underscore after", u"cat_x"_s, 0, u"cat"_s, false, false},
        {"underscore before", u"x_cat"_s, 2, u"cat"_s, false, false},
        {"apostrophe after", u"cat's"_s, 0, u"cat"_s, true, true},
        {"digit before", u"9cat"_s, 1, u"cat"_s, true, true},
        {"plus signs: no word test", u"xc++y"_s, 1, u"c++"_s, true, true},
        {"no letter: no word test", u"a123b"_s, 1, u"123"_s, true, true},
        {"apostrophe and letters are word-tested", u"xit's"_s, 1, u"it's"_s, false, false},
        {"empty pattern", u"abc"_s, 1, u""_s, true, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const QChar* text = row.text.constData();
        // The hit is passed as a pointer into the same text, because the test has to look at the
        // characters on both sides of it.
        EXPECT_EQ(IsWholeWordAt(text, row.text.size(), text + row.at, row.pattern), row.whole);
        EXPECT_EQ(IsWholeWordAtPlain(text, row.text.size(), text + row.at, row.pattern), row.wholePlain);
    }
}

TEST(FindPatternInRange, FirstOrLastMatchThatPassesTheWordTest)
{
    // The word "cat" stands at 0 (as "Cat"), 7 (inside "concatenate"), 16 (alone) and 20 (inside
    // "catalog"). Each expected offset below is one of these, picked by direction, case and
    // whole-word test.
    const QString text = u"Cat concatenate cat catalog"_s;
    const QChar* start = text.constData();
    const QChar* end = start + text.size();
    // Turns a hit into its offset from the start of the whole text, also when a part of it was
    // searched; a null hit becomes -1.
    auto at = [&](const QChar* hit) { return hit ? hit - start : -1; };
    EXPECT_EQ(at(FindPatternInRange(start, end, u"cat", true, false, false)), 0);
    EXPECT_EQ(at(FindPatternInRange(start, end, u"cat", true, true, false)), 7);
    EXPECT_EQ(at(FindPatternInRange(start, end, u"cat", false, false, false)), 20);
    EXPECT_EQ(at(FindPatternInRange(start, end, u"cat", false, false, true)), 16);
    EXPECT_EQ(at(FindPatternInRange(start, end, u"cat", true, true, true)), 16);
    // The range covers just "concatenate", whose "cat" has letters on both sides, so the
    // whole-word search finds nothing.
    EXPECT_EQ(at(FindPatternInRange(start + 4, start + 15, u"cat", true, false, true)), -1);
    EXPECT_EQ(at(FindPatternInRange(start, end, u"dog", true, false, false)), -1);
    EXPECT_EQ(at(FindPatternInRange(start, end, u"", true, false, false)), -1);
    // The range ends the text: a match may not run past it.
    EXPECT_EQ(at(FindPatternInRange(start, start + 18, u"cat", false, false, false)), 7);
}

// A search that pauses at every chance and is resumed until it ends finds what the search
// without pauses finds: a match across a piece's edge, a whole-word test whose neighbour lies in
// the piece before, and misses. It asks about pausing once per SearchPauseEvery places.
TEST(FindPatternInRange, APausedSearchResumedFindsWhatAWholeSearchFinds)
{
    const qsizetype edge = SearchPauseEvery;
    // Each replacement below is exactly as long as the stretch it covers, so the text keeps its
    // length and the offsets counted from the edges stay right.
    QString text(3 * edge + 500, u'x');
    text.replace(edge - 2, 5, u"needle"_s.left(5));  // "needl" over the first edge: no match
    text.replace(2 * edge - 3, 6, u"needle"_s);      // a match that straddles the second edge
    text.replace(edge + 40, 7, u"aneedle"_s);        // a match inside a longer word
    text.replace(3 * edge, 6, u"needle"_s);          // a whole word right at the third edge...
    text[3 * edge - 1] = u' ';                       // ...behind a blank of the piece before
    text[3 * edge + 6] = u' ';
    const QChar* start = text.constData();
    const QChar* end = start + text.size();
    struct Row {
        const char* name;
        QString pattern;
        bool forward;
        bool wholeWord;
    };
    const Row rows[] = {
        {"forward", u"needle"_s, true, false},   {"forward, whole words", u"needle"_s, true, true},
        {"backward", u"needle"_s, false, false}, {"backward, whole words", u"needle"_s, false, true},
        {"a miss", u"haystack"_s, true, false},  {"a miss backward", u"haystack"_s, false, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // The search without a pause object gives the result that the resumed search has to reach.
        const QChar* whole = FindPatternInRange(start, end, row.pattern, row.forward, true, row.wholeWord);
        int asked = 0;
        SearchPause pause;
        // Answering true each time makes the search stop at every chance it gets, the hardest case
        // for resuming.
        pause.due = [&] {
            ++asked;
            return true;
        };
        const QChar* hit = nullptr;
        int pauses = 0;
        for (;;) {
            // The arguments are the same on every round; the place to go on from travels in the
            // pause object. The returned hit counts only once paused is false.
            hit = FindPatternInRange(start, end, row.pattern, row.forward, true, row.wholeWord, &pause);
            if (!pause.paused)
                break;
            ++pauses;
            // The bound turns a search that makes no progress into a failure instead of an endless
            // loop.
            ASSERT_LT(pauses, 10) << "the search does not go on";
        }
        EXPECT_EQ(hit, whole);
        EXPECT_EQ(pause.resumeAt, -1) << "a search that ended leaves the pause ready for the next";
        // As every question is answered with true, each one must have led to exactly one pause.
        EXPECT_EQ(asked, pauses);
        // Only a miss is sure to cross the whole text. With pieces longer than 500 places, 3 *
        // edge + 500 places make 3 pauses.
        if (!whole) {
            EXPECT_EQ(pauses, int(text.size() / SearchPauseEvery)) << "once per piece of the text";
        }
    }
}

TEST(FindAnyKeyword, EarliestOrLatestPlaceAndTheEarlierWordAtOnePlace)
{
    // "news" starts at 0 and "mailbox" at 11, where "mail" starts too. When both words are in the
    // expression, the one written earlier is reported. The word comes back as the expression
    // spells it, so "NEWS" is returned for the text "news".
    const QString text = u"news, then mailbox"_s;
    auto find = [&](const QString& expression, bool first, QString* word) {
        const QChar* hit = FindAnyKeyword(text.constData(), text.size(), expression, first, false, word);
        return hit ? hit - text.constData() : -1;
    };
    QString word;
    EXPECT_EQ(find(u"mail or NEWS"_s, true, &word), 0);
    EXPECT_EQ(word, u"NEWS"_s);
    EXPECT_EQ(find(u"mail or news"_s, false, &word), 11);
    EXPECT_EQ(word, u"mail"_s);
    EXPECT_EQ(find(u"mailbox or mail"_s, false, &word), 11);
    EXPECT_EQ(word, u"mailbox"_s);
    // A value set beforehand shows that a miss leaves the caller's word untouched.
    word = u"kept"_s;
    EXPECT_EQ(find(u"post and office"_s, true, &word), -1);
    EXPECT_EQ(word, u"kept"_s);
}

TEST(MatchNumberingPattern, WidthOfTheMatchedStart)
{
    // The width counts columns, not characters: a full-width character takes 2 and a half-width
    // one 1, so "（１）" is 6 and "第3章" is 2 + 1 + 2 = 5. A run takes at most six digits, so in
    // "1234567)" the 7 stands where the parenthesis is due and the result is 0. A text with fewer
    // characters than the pattern also gives 0, as "(1)" against "(%d)" does.
    struct Row {
        const char* name;
        QString text;
        QString pattern;
        int width;
    } rows[] = {
        {"digits in parentheses", u"(12) text"_s, u"(%d)"_s, 4},
        {"a letter is no digit", u"(a) text"_s, u"(%d)"_s, 0},
        {"full-width parentheses and digit", u"（１）本文"_s, u"（%d）"_s, 6},
        {"full-width digits", u"１２．次"_s, u"%d．"_s, 6},
        {"mixed-width digits", u"１2. x"_s, u"%d."_s, 4},
        {"between kanji", u"第3章 はじめに"_s, u"第%d章"_s, 5},
        {"letters", u"ab) x"_s, u"%a)"_s, 3},
        {"full-width letter", u"Ａ) x"_s, u"%a)"_s, 3},
        {"letters or digits", u"a1-x"_s, u"%m-"_s, 3},
        {"at most six digits", u"1234567) x"_s, u"%d)"_s, 0},
        {"six digits", u"123456) x"_s, u"%d)"_s, 7},
        {"literal pattern", u"1. x"_s, u"1."_s, 2},
        {"literal pattern not at the start", u"2. x"_s, u"1."_s, 0},
        {"text shorter than the pattern", u"(1)"_s, u"(%d)"_s, 0},
        {"percent before another letter is literal", u"%x12"_s, u"%x%d"_s, 4},
        {"empty text", u""_s, u"%d"_s, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(MatchNumberingPattern(row.text, row.pattern), row.width);
    }
    int count = 0;
    // The four letters and digits take 2 + 1 + 2 + 1 = 6 columns, and the exclamation mark ends
    // the run. Width and character count are reported separately.
    EXPECT_EQ(CountCharsOfClass(u"１2ａb!", NumberingLettersOrDigits, MaxNumberingClassChars, &count), 6);
    EXPECT_EQ(count, 4);
}

class KeywordFileSearch : public ::testing::Test {
protected:
    // Stores the text as UTF-16 and gives back the full path to search.
    QString Write(const QString& name, const QString& text)
    {
        const QString path = dir_.filePath(name);
        WriteAll(path, Utf16(text));
        return path;
    }

    // Every test gets a folder of its own, which is deleted together with the fixture.
    QTemporaryDir dir_;
};

TEST_F(KeywordFileSearch, WordsInDifferentPiecesAccumulate)
{
    QString text = u"first line with mail\r\n"_s;
    // Filling up beyond three pieces keeps the first and last lines out of any one piece, so the
    // word found early has to be remembered until the end.
    while (text.size() < 3 * KeywordFilePieceChars)
        text += u"a line of filler text that holds no keyword\r\n"_s;
    text += u"the last line holds news\r\n"_s;
    const QString path = Write(u"lines.txt"_s, text);
    EXPECT_TRUE(MatchKeywordExpressionInFile(path, u"mail and news", false, false));
    EXPECT_FALSE(MatchKeywordExpressionInFile(path, u"mail and post", false, false));
    EXPECT_FALSE(MatchKeywordExpressionInFile(path, u"MAIL and news", true, false));
}

TEST_F(KeywordFileSearch, LinesLongerThanAPieceAreSearchedToTheEnd)
{
    // One line far longer than a piece, with no line end at all: a word at its very end, and a
    // word lying across the end of the first piece.
    QString text(KeywordFilePieceChars - 3, u'x');
    // The word starts three characters before the end of the first piece, so "nee" lies in one
    // piece and "dle" in the next.
    text += u"needle"_s;
    text += QString(3 * KeywordFilePieceChars, u'y');
    text += u"haystack"_s;
    const QString path = Write(u"one-long-line.txt"_s, text);
    EXPECT_TRUE(MatchKeywordExpressionInFile(path, u"needle and haystack", false, false));
    EXPECT_FALSE(MatchKeywordExpressionInFile(path, u"needle and thread", false, false));

    // A long line among short ones.
    const QString mixed = Write(u"long-line-among-short.txt"_s,
                                u"mail\r\n"_s + QString(2 * KeywordFilePieceChars + 5, u'z') + u"news\r\nend\r\n"_s);
    EXPECT_TRUE(MatchKeywordExpressionInFile(mixed, u"mail and news and end", false, false));
}

TEST_F(KeywordFileSearch, UnreadableFileOrSimpleExpressionIsLeftToTheCaller)
{
    const QString path = Write(u"plain.txt"_s, u"nothing here\r\n"_s);
    // A file that cannot be read gives true, so it is not ruled out here. A readable empty file,
    // at the end of this test, gives false because both words are missing.
    EXPECT_TRUE(MatchKeywordExpressionInFile(dir_.filePath(u"missing.txt"_s), u"a and b", false, false));
    EXPECT_TRUE(MatchKeywordExpressionInFile(path, u"", false, false));
    EXPECT_TRUE(MatchKeywordExpressionInFile(path, u"a or b", false, false));
    EXPECT_FALSE(MatchKeywordExpressionInFile(path, u"nothing and b", false, false));
    const QString empty = Write(u"empty.txt"_s, QString());
    EXPECT_FALSE(MatchKeywordExpressionInFile(empty, u"a and b", false, false));
}
