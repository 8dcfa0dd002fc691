// The plain searches every other search builds on: unit comparison, the UTF-16 and Shift_JIS
// literal searches with their case and trailing-blank rules and their bounds, and the HTML tag
// attribute reader.

#include "editor/search/find_replace_maneger.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QString>

using namespace Qt::StringLiterals;

namespace {

// Runs the comparison and search helpers and the tag attribute reader over tables of cases. The
// searches take raw pointer ranges and answer with a pointer or null, so the tests turn each
// answer into an offset from the text's start, with -1 for null, before comparing it. The table
// rows own the texts, which keeps those pointers valid during the calls.
constexpr qsizetype kNone = -1;

// The result must be exactly -1, 0 or 1, not merely have the right sign. Read as a signed 16-bit
// value, U+FF21 would be -223 and sort before A, which is 65.
TEST(SearchPrimitivesTest, CompareWideCharsNOrdersByUnsignedUnits)
{
    struct Row {
        QString a;
        QString b;
        // Counts UTF-16 units, and units past it are not compared: over 2 units abc equals abd,
        // and over 0 units any two texts are equal.
        qsizetype n;
        int expected;
    };
    const Row rows[] = {
        {u"abc"_s, u"abd"_s, 2, 0},
        {u"abc"_s, u"abd"_s, 3, -1},
        {u"abd"_s, u"abc"_s, 3, 1},
        {u"xyz"_s, u"abc"_s, 0, 0},
        // Above U+7FFF a signed comparison would turn the order round.
        {u"\uFF21"_s, u"A"_s, 1, 1},
        {u"A"_s, u"\uFF21"_s, 1, -1},
        {u"\u8000"_s, u"\u7FFF"_s, 1, 1},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(CFindReplaceManeger::CompareWideCharsN(row.a.constData(), row.b.constData(), row.n), row.expected)
            << row.a.toStdString() << " / " << row.b.toStdString() << " over " << row.n;
    }
}

// Offsets are into the text; end and textEnd of -1 stand for the text's end and for no text end.
struct SearchRow {
    const char* name;
    // The string literals carry their length, so the row with a NUL inside keeps the character
    // after it.
    QString text;
    QString pattern;
    // True asks for the first match, false for the last one.
    bool firstMatch;
    bool matchCase;
    // Lets a blank at the end of a pattern stand for a control character or the text's end as well
    // as a real blank. A pattern that is only a blank does not get this treatment.
    bool trailingBlank;
    qsizetype expected;
    // The two bounds do different work: a match must start before end, while its units may be read
    // up to textEnd. Without a textEnd, end limits both.
    qsizetype end = -1;
    qsizetype textEnd = -1;
};

TEST(SearchPrimitivesTest, SearchWideTextTable)
{
    // The bounds traced on xxabc with the pattern abc, which starts at 2: with end 3 and textEnd 5
    // the start is allowed and the reading runs on to 5, so it is found. With end 3 alone the
    // reading stops at 3 and it fails, and with end 2 the start itself is excluded.
    const SearchRow rows[] = {
        {"case-insensitive finds the ASCII capitals", u"xabc"_s, u"ABC"_s, true, false, false, 1},
        {"with case the capitals differ", u"xabc"_s, u"ABC"_s, true, true, false, kNone},
        {"full-width capitals never fold to ASCII", u"abc"_s, u"\uFF21\uFF22\uFF23"_s, true, false, false, kNone},
        {"full-width capitals never fold to their small forms", u"\uFF41\uFF42"_s, u"\uFF21\uFF22"_s, true, false,
         false, kNone},
        {"accented capitals never fold", u"\u00E9t\u00E9"_s, u"\u00C9T\u00C9"_s, true, false, false, kNone},
        {"first of overlapping matches", u"aaaa"_s, u"aa"_s, true, true, false, 0},
        {"last of overlapping matches is the last start", u"aaaa"_s, u"aa"_s, false, true, false, 2},
        {"pattern longer than the text", u"ab"_s, u"abc"_s, true, true, false, kNone},
        {"empty pattern finds nothing", u"ab"_s, u""_s, true, true, false, kNone},
        {"trailing blank accepts CR", u"go to\r\n"_s, u"to "_s, true, true, true, 3},
        {"trailing blank accepts a tab", u"to\tx"_s, u"to "_s, true, true, true, 0},
        {"trailing blank accepts NUL", u"to\0x"_s, u"to "_s, true, true, true, 0},
        {"trailing blank accepts the text end", u"go to"_s, u"to "_s, true, true, true, 3},
        {"trailing blank refuses a letter", u"tom"_s, u"to "_s, true, true, true, kNone},
        {"trailing blank skips a refused candidate", u"tom to\r"_s, u"to "_s, true, true, true, 4},
        {"without the flag the blank is a real blank", u"to\r to "_s, u"to "_s, true, true, false, 4},
        {"a single blank is not a trailing blank", u"a\tb"_s, u" "_s, true, true, true, kNone},
        {"last match with the trailing blank at the end", u"to to to"_s, u"to "_s, false, true, true, 6},
        {"last match passes over a refused candidate", u"to tox"_s, u"to "_s, false, true, true, 0},
        {"trailing blank with case folding", u"TO\r"_s, u"to "_s, true, false, true, 0},
        // Starts lie before end; the comparison runs on up to the text end.
        {"a match may run past end", u"xxabc"_s, u"abc"_s, true, true, false, 2, 3, 5},
        {"without a text end it may not", u"xxabc"_s, u"abc"_s, true, true, false, kNone, 3},
        {"a start at end is not tried", u"xxabc"_s, u"abc"_s, true, true, false, kNone, 2, 5},
        {"nothing is read at or after the text end", u"abcd"_s, u"bcd"_s, true, true, false, kNone, 4, 3},
        {"last match may run past end", u"abab"_s, u"ab"_s, false, true, false, 2, 3, 4},
    };
    for (const SearchRow& row : rows) {
        const QChar* text = row.text.constData();
        const QChar* end = text + (row.end < 0 ? row.text.size() : row.end);
        // Null is how the search is told that there is no separate text end.
        const QChar* textEnd = row.textEnd < 0 ? nullptr : text + row.textEnd;
        const QChar* hit = CFindReplaceManeger::SearchWideText(text, end, row.pattern, row.firstMatch, row.matchCase,
                                                               row.trailingBlank, textEnd);
        EXPECT_EQ(hit ? hit - text : kNone, row.expected) << row.name;
    }
}

// The caller counts the bytes, so the number has to agree with the literal: the trail-byte row
// holds the four bytes 95 5C 61 5C.
QByteArray Bytes(const char* text, qsizetype n)
{
    return QByteArray(text, n);
}

// Unlike the UTF-16 search, this one folds full-width capitals to their small forms when case is
// ignored.
TEST(SearchPrimitivesTest, SearchByteTextTable)
{
    // There are no bounds here: each search covers the whole text, so the text's end is also the
    // end that a trailing blank accepts. That is how the two bytes of "to" match a three-byte
    // pattern.
    struct Row {
        const char* name;
        QByteArray text;
        QByteArray pattern;
        bool firstMatch;
        bool matchCase;
        bool trailingBlank;
        qsizetype expected;
    };
    // Shift_JIS: full-width A is 82 60, full-width a is 82 81; the kanji 95 5C ends in the byte of "\".
    const Row rows[] = {
        {"ASCII folds", "xABC", "abc", true, false, false, 1},
        {"ASCII with case", "xABC", "abc", true, true, false, kNone},
        {"full-width capital folds to its small form", Bytes("x\x82\x60", 3), Bytes("\x82\x81", 2), true, false, false,
         1},
        {"full-width capital with case", Bytes("x\x82\x60", 3), Bytes("\x82\x81", 2), true, true, false, kNone},
        {"a trail byte never starts a match",
         Bytes("\x95\x5C"
               "a\\",
               4),
         "\\", true, true, false, 3},
        {"last match", "abab", "ab", false, true, false, 2},
        {"trailing blank accepts CR", "go to\r\n", "to ", true, true, true, 3},
        {"trailing blank accepts the text end", "to", "to ", true, true, true, 0},
        {"trailing blank refuses a letter", "tom", "to ", true, true, true, kNone},
        {"trailing blank after a double-byte character", Bytes("\x95\x5Cto\r", 5), "to ", true, true, true, 2},
    };
    for (const Row& row : rows) {
        const char* text = row.text.constData();
        const char* hit = CFindReplaceManeger::SearchByteText(text, text + row.text.size(), row.pattern, row.firstMatch,
                                                              row.matchCase, row.trailingBlank);
        EXPECT_EQ(hit ? hit - text : kNone, row.expected) << row.name;
    }
}

TEST(SearchPrimitivesTest, SkipPastFirstGreaterThan)
{
    const QString tag = u"<a href=x>b>"_s;
    const QChar* start = tag.constData();
    // The first closing bracket is at offset 9, so the answer is one past it, 10, and the second
    // bracket is not reached.
    EXPECT_EQ(CFindReplaceManeger::SkipPastFirstGreaterThan(start, start + tag.size()), start + 10);
    // The range ends just before the bracket, so none is found and the end of the range comes
    // back.
    EXPECT_EQ(CFindReplaceManeger::SkipPastFirstGreaterThan(start, start + 9), start + 9);
}

TEST(SearchPrimitivesTest, GetHtmlTagAttributeValueTable)
{
    struct Row {
        const char* name;
        QString text;
        QString attribute;
        QString expected;
        // Counted from the text's start and past an opening quote: in the first row the quote is
        // at 9 and the value at 10.
        qsizetype position;  // of the value's first unit
        // The row that sets this to 14 cuts off the closing bracket, which is at offset 14, so the
        // tag counts as unclosed and yields no value.
        qsizetype textEnd = -1;
    };
    const Row rows[] = {
        {"quoted value keeps its blank", u"<IMG SRC=\"my pic.gif\" border=0>"_s, u"SRC"_s, u"my pic.gif"_s, 10},
        {"unquoted value ends at a blank", u"<IMG SRC=a.gif border=0>"_s, u"SRC"_s, u"a.gif"_s, 9},
        {"unquoted value ends at the tag's end", u"<IMG SRC=a.gif>"_s, u"SRC"_s, u"a.gif"_s, 9},
        {"the name is found without regard to case", u"<img src = \"a.gif\">"_s, u"SRC"_s, u"a.gif"_s, 12},
        {"a quoted value ends at a control character", u"<IMG SRC=\"a\tb\">"_s, u"SRC"_s, u"a"_s, 10},
        {"absent attribute", u"<IMG border=0>"_s, u"SRC"_s, u""_s, kNone},
        {"attribute without a value", u"<IMG SRC>"_s, u"SRC"_s, u""_s, kNone},
        {"tag that never closes", u"<IMG SRC=a.gif"_s, u"SRC"_s, u""_s, kNone},
        {"tag that closes at once", u">IMG SRC=a.gif>"_s, u"SRC"_s, u""_s, kNone},
        {"the tag's end lies past the text end", u"<IMG SRC=a.gif>"_s, u"SRC"_s, u""_s, kNone, 14},
        {"the name is looked for inside the tag only", u"<IMG border=0> SRC=a.gif>"_s, u"SRC"_s, u""_s, kNone},
    };
    for (const Row& row : rows) {
        // A new object for each row, so no state carries over from one case to the next.
        CFindReplaceManeger manager;
        const QChar* text = row.text.constData();
        // The reader takes its limit from this member and not from an argument, so it has to be
        // set before the call.
        manager.textEnd = text + (row.textEnd < 0 ? row.text.size() : row.textEnd);
        const QChar* position = text;  // must be cleared when there is no value
        EXPECT_EQ(manager.GetHtmlTagAttributeValue(text, row.attribute, &position), row.expected) << row.name;
        // An empty string alone does not say whether a value was found; the position does, being
        // null when there is none.
        EXPECT_EQ(position ? position - text : kNone, row.position) << row.name;
    }
}

}  // namespace
