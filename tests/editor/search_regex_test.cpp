// The regular-expression engine: one table of patterns, texts, options and the expected match;
// the plain-ASCII rows where this dialect and Python's agree checked again against Python's re;
// hostile patterns that make backtracking matchers blow up; and searches on many threads at once.

#include "editor/search/regex_search.h"

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <random>
#include <thread>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

constexpr qsizetype kNoMatch = -1;

// Options as flags over the defaults (first match, without case, regular expression, widths distinct).
enum Option : unsigned {
    Defaults = 0,
    Last = 1,         // the last match
    Case = 2,         // case matters
    Literal = 4,      // the regular-expression flag off
    WidthsAlike = 8,  // full-width and half-width forms compare equal
};

RegexOptions OptionsOf(unsigned flags)
{
    RegexOptions options;
    options.firstMatch = !(flags & Last);
    options.matchCase = flags & Case;
    options.regularExpression = !(flags & Literal);
    options.widthsDistinct = !(flags & WidthsAlike);
    return options;
}

struct Row {
    const char* name;
    QString pattern;
    QString text;
    unsigned options;
    qsizetype start;  // kNoMatch: no match
    qsizetype length;
    RegexError error = RegexError::None;
    bool python = false;  // the dialects agree: Python's re must find the same span
};

constexpr bool Py = true;

QString Repeat(const QString& unit, qsizetype times)
{
    return unit.repeated(times);
}

std::vector<Row> Rows()
{
    const RegexError bad = RegexError::BadLength;
    const RegexError inconsistent = RegexError::Inconsistent;
    return {
        // Characters, "." and escapes.
        {"dot takes one character", u"a.c"_s, u"xabc"_s, Defaults, 1, 3, {}, Py},
        {"dot takes a CR", u"a.c"_s, u"a\rc"_s, Defaults, 0, 3},
        {"dot takes an LF", u"a.c"_s, u"a\nc"_s, Defaults, 0, 3},
        {"escaped dot is a full stop", u"\\."_s, u"a.b"_s, Defaults, 1, 1, {}, Py},
        {"escaped backslash", u"\\\\"_s, u"a\\b"_s, Defaults, 1, 1, {}, Py},
        {"backslash at the end is dropped", u"ab\\"_s, u"xab"_s, Defaults, 1, 2},
        {"escaped star is literal", u"a\\*"_s, u"aa*"_s, Defaults, 1, 2, {}, Py},
        {"star at the start is a character", u"*a"_s, u"x*a"_s, Defaults, 1, 2},
        {"plus at the start is a character", u"+a"_s, u"x+a"_s, Defaults, 1, 2},
        {"a second star changes nothing", u"ba**"_s, u"xbaa"_s, Defaults, 1, 3},
        {"plus is one or more", u"a+"_s, u"xaaay"_s, Defaults, 1, 3, {}, Py},
        {"plus needs one", u"ba+"_s, u"bb"_s, Defaults, kNoMatch, 0, {}, Py},
        {"NUL in the text is a character", u"a.b"_s, u"a\0b"_s, Defaults, 0, 3},

        // ".*" and ".+" stop at line ends and control characters; a lone "." does not.
        {"dot-star does not cross a line end", u"a.*c"_s, u"ab\r\nc"_s, Defaults, kNoMatch, 0},
        {"dot-star gives back the last character", u"a.*c"_s, u"abbbc\r\n"_s, Defaults, 0, 5},
        {"dot-star stops at a tab", u"a.*"_s, u"ab\tc"_s, Defaults, 0, 2},
        {"dot-plus needs one character before the line end", u"a.+"_s, u"a\r\nb"_s, Defaults, kNoMatch, 0},
        {"dot-plus takes the rest of the line", u"a.+"_s, u"abc\r\nd"_s, Defaults, 0, 3},
        {"dot-star inside a set stays a dot and a star", u"[.*]+"_s, u"x.*y"_s, Defaults, 1, 2, {}, Py},
        {"escaped dot before a star is not rewritten", u"a\\.*b"_s, u"a..b"_s, Defaults, 0, 4, {}, Py},
        // Rewritten it would pass 80 units, so this pattern keeps its dot-star, which then crosses lines.
        {"dot-star of a pattern too long to rewrite", u"a.*b"_s + Repeat(u"c"_s, 76), u"a\r\nb"_s + Repeat(u"c"_s, 76),
         Defaults, 0, 80},

        // Sets.
        {"negated range repeating", u"[^0-9]+"_s, u"12ab34"_s, Defaults, 2, 2, {}, Py},
        {"range", u"[b-d]"_s, u"abcde"_s, Defaults, 1, 1, {}, Py},
        {"two ranges", u"[0-9a-f]+"_s, u"xx0fAz"_s, Case, 2, 2, {}, Py},
        {"ranges fold case", u"[a-c]+"_s, u"xAbCd"_s, Defaults, 1, 3, {}, Py},
        {"negated set folds case", u"[^a-z]"_s, u"ABC1"_s, Defaults, 3, 1, {}, Py},
        {"escaped dash is an entry", u"[a\\-z]+"_s, u"b-za"_s, Defaults, 1, 3, {}, Py},
        {"escaped bracket in a set", u"[\\]x]+"_s, u"a]x]"_s, Defaults, 1, 3, {}, Py},
        {"set repeating", u"x[ab]*"_s, u"yxabbac"_s, Defaults, 1, 5, {}, Py},
        {"set plus", u"[ab]+"_s, u"cbac"_s, Defaults, 1, 2, {}, Py},
        {"set without its closing bracket runs to the end", u"x[ab"_s, u"xb"_s, Defaults, 0, 2},
        {"dot inside a set is a full stop", u"[.]"_s, u"ab.c"_s, Defaults, 2, 1, {}, Py},

        // Anchors: line starts and ends are CR LF pairs; one anchor per pattern.
        {"line start after CR LF", u"^ab"_s, u"xab\r\nab"_s, Defaults, 5, 2},
        {"text start is a line start", u"^ab"_s, u"abab"_s, Defaults, 0, 2},
        {"a lone LF is no line end", u"^b"_s, u"a\nb"_s, Defaults, kNoMatch, 0},
        {"line end before CR LF", u"ab$"_s, u"ab\r\nx"_s, Defaults, 0, 2},
        {"text end is a line end", u"ab$"_s, u"abxab"_s, Defaults, 3, 2},
        {"a lone CR is no line end", u"ab$"_s, u"ab\rx"_s, Defaults, kNoMatch, 0},
        {"after a start anchor the dollar is a character", u"^ab$"_s, u"ab\r\nab$"_s, Defaults, 4, 3},
        {"escaped caret is a character", u"\\^a"_s, u"x^a"_s, Defaults, 1, 2, {}, Py},
        {"caret alone matches nothing at the start", u"^"_s, u"abc"_s, Defaults, 0, 0},
        {"a negated set spans lines from a line start", u"^[^x]*b"_s, u"zz\r\nab"_s, Defaults, 0, 6},
        // A candidate that fails its anchor does not hide a match that starts inside it.
        {"line start inside a failed candidate", u"^a[^x]*"_s, u"ba\r\nab"_s, Defaults, 4, 2},
        // The line end is tried at every length the repetition can take, not only the longest.
        {"line end inside a repetition", u"x[^y]*$"_s, u"xab\r\ncdy"_s, Defaults, 0, 3},

        // Case and width folding.
        {"case folds ASCII", u"ABC"_s, u"xabc"_s, Defaults, 1, 3, {}, Py},
        {"case kept", u"ABC"_s, u"xabc"_s, Case, kNoMatch, 0, {}, Py},
        {"accented letters never fold", u"\u00E9"_s, u"\u00C9"_s, Defaults, kNoMatch, 0},
        {"full-width letters never fold case", u"\uFF41"_s, u"\uFF21"_s, Defaults, kNoMatch, 0},
        {"widths distinct keep full-width apart", u"abc"_s, u"\uFF21\uFF22\uFF23"_s, Defaults, kNoMatch, 0},
        {"widths alike without case", u"abc"_s, u"x\uFF21\uFF22\uFF23"_s, WidthsAlike, 1, 3},
        {"widths alike with case", u"ABC"_s, u"\uFF21\uFF22\uFF23"_s, WidthsAlike | Case, 0, 3},
        {"widths alike, case refused", u"abc"_s, u"\uFF21\uFF22\uFF23"_s, WidthsAlike | Case, kNoMatch, 0},
        {"full-width pattern finds ASCII", u"\uFF41\uFF42"_s, u"xAB"_s, WidthsAlike, 1, 2},
        {"ideographic space is a space", u"a b"_s, u"a\u3000b"_s, WidthsAlike, 0, 3},
        {"katakana is its half-width form", u"\uFF76\uFF80\uFF76\uFF85"_s, u"x\u30AB\u30BF\u30AB\u30CA"_s, WidthsAlike,
         1, 4},
        {"half-width kana found by katakana", u"\u30AB\u30CA"_s, u"\uFF76\uFF85"_s, WidthsAlike, 0, 2},
        {"kana punctuation and long mark", u"\u300C\u30FC\u3002"_s, u"\uFF62\uFF70\uFF61"_s, WidthsAlike, 0, 3},
        {"voiced kana stays itself", u"\u30AC"_s, u"\uFF76\uFF9E"_s, WidthsAlike, kNoMatch, 0},
        {"voiced kana finds itself", u"\u30AC"_s, u"x\u30AC"_s, WidthsAlike, 1, 1},
        {"hiragana has no half-width form", u"\u304B"_s, u"\uFF76"_s, WidthsAlike, kNoMatch, 0},
        {"full-width yen sign", u"\u00A5"_s, u"\uFFE5"_s, WidthsAlike, 0, 1},
        {"full-width dollar is a character, not an anchor", u"1\uFF04"_s, u"1$"_s, WidthsAlike, 0, 2},
        {"full-width range", u"[\uFF41-\uFF43]+"_s, u"x\uFF22b"_s, WidthsAlike, 1, 2},
        {"full-width set entries", u"[\uFF21\u3000]+"_s, u"xa a"_s, WidthsAlike, 1, 3},

        // The regular-expression flag off: every unit literal, the folds still apply.
        {"literal dot", u"a.c"_s, u"abc a.c"_s, Literal, 4, 3},
        {"literal set", u"[a]*"_s, u"x[a]*"_s, Literal, 1, 4},
        {"literal caret and dollar", u"^a$"_s, u"a^a$"_s, Literal, 1, 3},
        {"literal backslash", u"a\\b"_s, u"a\\b"_s, Literal, 0, 3},
        {"literal with widths alike", u"Ab"_s, u"\uFF41\uFF22"_s, Literal | WidthsAlike, 0, 2},

        // Matching as greedy backtracking does: trailing repeats may match nothing, repetitions give back.
        {"trailing repeat at the text end", u"ab*"_s, u"a"_s, Defaults, 0, 1, {}, Py},
        {"trailing repeats at the text end", u"ab*c*"_s, u"xab"_s, Defaults, 1, 2, {}, Py},
        {"dot-star to the last c at the text end", u"a.*c"_s, u"xxabbbc"_s, Defaults, 2, 5, {}, Py},
        {"repetition to the last possible end", u"a[^x]*b"_s, u"a1b2b3"_s, Defaults, 0, 5, {}, Py},
        {"repetition gives back two", u"x[ab]*ab"_s, u"xababab"_s, Defaults, 0, 7, {}, Py},
        {"repeat followed by its own class", u"[a-c]*c"_s, u"abcabcx"_s, Defaults, 0, 6, {}, Py},
        {"runs of repeats", u"a*a*a*b"_s, u"aaaab"_s, Defaults, 0, 5, {}, Py},
        {"leftmost start wins over a longer match", u"b*c"_s, u"xcbbbc"_s, Defaults, 1, 1, {}, Py},
        {"repeat matching nothing at the start", u"x*"_s, u"abc"_s, Defaults, 0, 0, {}, Py},
        // Every "a" runs to the ";" and must give back; a limit on give-backs missed the last one.
        {"many give-backs", u"a[^;]*b"_s, Repeat(u"ac;"_s, 12) + u"ab"_s, Defaults, 36, 2, {}, Py},

        // Long texts: the first and last characters of a literal start screen many places at once.
        {"long text, match at the end", u"abc"_s, Repeat(u"ab c"_s, 300) + u"\uFF21\uFF42c"_s, WidthsAlike, 1200, 3},
        {"long text, the end cuts the last candidate",
         u"abc"_s,
         Repeat(u"x"_s, 300) + u"ab"_s,
         Defaults,
         kNoMatch,
         0,
         {},
         Py},
        {"long text, case kept", u"Abc"_s, Repeat(u"abc "_s, 300) + u"Abc"_s, Case, 1200, 3, {}, Py},

        // The last match: each search goes on from the end of the one before.
        {"last of three", u"ab"_s, u"ab ab ab"_s, Last, 6, 2, {}, Py},
        {"last match of a repeat", u"a+"_s, u"aa baaa b"_s, Last, 4, 3, {}, Py},
        {"last match does not overlap the one before", u"aa"_s, u"aaaaa"_s, Last, 2, 2, {}, Py},
        {"last match resumes after the one before", u"aba"_s, u"ababa"_s, Last, 0, 3, {}, Py},
        {"empty matches step on by one", u"x*"_s, u"abc"_s, Last, 2, 0, {}, Py},
        {"last match by line start", u"^a"_s, u"a\r\nb\r\na"_s, Last, 6, 1},
        {"last match none", u"z"_s, u"abc"_s, Last, kNoMatch, 0, {}, Py},

        // Patterns that cannot be searched.
        {"empty pattern", u""_s, u"abc"_s, Defaults, kNoMatch, 0, bad},
        {"81 units", Repeat(u"a"_s, 81), Repeat(u"a"_s, 100), Defaults, kNoMatch, 0, bad},
        {"80 units", Repeat(u"a"_s, 80), u"x"_s + Repeat(u"a"_s, 100), Defaults, 1, 80},
        {"81 units literal", Repeat(u"a"_s, 81), Repeat(u"a"_s, 100), Literal, kNoMatch, 0, bad},
        {"empty set", u"[]"_s, u"[]"_s, Defaults, kNoMatch, 0, inconsistent},
        {"empty negated set", u"a[^]"_s, u"ab"_s, Defaults, kNoMatch, 0, inconsistent},
        {"bracket at the end", u"ab["_s, u"ab["_s, Defaults, kNoMatch, 0, inconsistent},
        {"star after a set's star", u"[ab]**"_s, u"ab"_s, Defaults, kNoMatch, 0, inconsistent},
        {"star after a set's plus", u"[ab]+*"_s, u"ab"_s, Defaults, kNoMatch, 0, inconsistent},
        {"inconsistent also on an empty text", u"[]"_s, u""_s, Defaults, kNoMatch, 0, inconsistent},
        {"empty text", u"a*"_s, u""_s, Defaults, kNoMatch, 0},
    };
}

std::string Describe(const Row& row)
{
    return std::string(row.name) + " (pattern \"" + row.pattern.left(20).toStdString() + "\")";
}

struct Found {
    qsizetype start = kNoMatch;
    qsizetype length = 0;
    RegexError error = RegexError::None;
};

Found Search(const QString& pattern, const QString& text, unsigned options)
{
    Found found;
    qsizetype length = -2;
    const QChar* hit = RegexSearch(text.constData(), text.constData() + text.size(), pattern, OptionsOf(options),
                                   &length, &found.error);
    if (hit) {
        found.start = hit - text.constData();
        found.length = length;
    }
    return found;
}

TEST(SearchRegexTest, CaseTable)
{
    for (const Row& row : Rows()) {
        const Found found = Search(row.pattern, row.text, row.options);
        EXPECT_EQ(found.error, row.error) << Describe(row);
        EXPECT_EQ(found.start, row.start) << Describe(row);
        if (row.start != kNoMatch) {
            EXPECT_EQ(found.length, row.length) << Describe(row);
        }
    }
}

// The search below is the one the engine documents: the last match is the last of the matches
// found one after another, each search going on at the end of the one before (at least one past
// its start). Flags: re.DOTALL is harmless on the rows' texts, which hold no line ends; without
// case, only the ASCII letters fold.
constexpr const char* kPythonSearch = R"(
import json, re, sys
rows = json.load(sys.stdin)
answers = []
for row in rows:
    flags = re.DOTALL | (0 if row['case'] else re.IGNORECASE | re.ASCII)
    rx = re.compile(row['pattern'], flags)
    text = row['text']
    pos, found = 0, None
    while pos < len(text):
        m = rx.search(text, pos)
        if not m:
            break
        found = [m.start(), m.end() - m.start()]
        if row['first'] or m.end() >= len(text):
            break
        pos = max(m.end(), m.start() + 1)
    answers.append(found)
print(json.dumps(answers))
)";

// Python's answers to the rows (start and length, or none); empty when Python cannot be run.
std::optional<std::vector<Found>> PythonAnswers(const std::vector<Row>& rows)
{
    QJsonArray requests;
    for (const Row& row : rows) {
        requests.append(QJsonObject{{u"pattern"_s, row.pattern},
                                    {u"text"_s, row.text},
                                    {u"case"_s, bool(row.options & Case)},
                                    {u"first"_s, !(row.options & Last)}});
    }
    QProcess python;
    python.start(u"python3"_s, {u"-c"_s, QString::fromUtf8(kPythonSearch)});
    if (!python.waitForStarted(10000))
        return std::nullopt;
    python.write(QJsonDocument(requests).toJson(QJsonDocument::Compact));
    python.closeWriteChannel();
    std::vector<Found> answers;
    if (!python.waitForFinished(60000) || python.exitCode() != 0) {
        ADD_FAILURE() << python.readAllStandardError().toStdString();
        return answers;
    }
    for (const QJsonValue answer : QJsonDocument::fromJson(python.readAllStandardOutput()).array())
        answers.push_back(answer.isNull() ? Found{} : Found{answer[0].toInteger(), answer[1].toInteger()});
    return answers;
}

void ExpectSameAsPython(const std::vector<Row>& rows)
{
    const std::optional<std::vector<Found>> answers = PythonAnswers(rows);
    if (!answers)
        GTEST_SKIP() << "python3 is not available";
    ASSERT_EQ(answers->size(), rows.size());
    for (size_t i = 0; i < rows.size(); ++i) {
        const Found found = Search(rows[i].pattern, rows[i].text, rows[i].options);
        EXPECT_EQ(found.start, (*answers)[i].start)
            << Describe(rows[i]) << " on \"" << rows[i].text.toStdString() << '"';
        if (found.start != kNoMatch && found.start == (*answers)[i].start) {
            EXPECT_EQ(found.length, (*answers)[i].length)
                << Describe(rows[i]) << " on \"" << rows[i].text.toStdString() << '"';
        }
    }
}

TEST(SearchRegexTest, PlainAsciiRowsAgreeWithPython)
{
    std::vector<Row> rows;
    for (const Row& row : Rows()) {
        if (row.python) {
            ASSERT_FALSE(row.options & (Literal | WidthsAlike)) << Describe(row);
            rows.push_back(row);
        }
    }
    ExpectSameAsPython(rows);
}

// Random patterns of the part of the dialect Python shares (characters, ".", sets, ranges,
// negation, "*" and "+", no anchors) over short texts of few letters, where repetitions must give
// back in every way: the engine must pick the match Python's backtracking picks.
TEST(SearchRegexTest, RandomPatternsAgreeWithPython)
{
    std::mt19937 random(20240611);
    auto pick = [&random](std::initializer_list<const char16_t*> choices) {
        return QString::fromUtf16(choices.begin()[random() % choices.size()]);
    };
    std::vector<Row> rows;
    for (int i = 0; i < 3000; ++i) {
        QString pattern;
        const int elements = 1 + int(random() % 6);
        for (int e = 0; e < elements; ++e) {
            pattern += pick({u"a", u"b", u"c", u"A", u".", u"[ab]", u"[^a]", u"[a-b]", u"[^bc]"});
            pattern += pick({u"", u"", u"*", u"+"});
        }
        QString text;
        const int length = int(random() % 12);
        for (int t = 0; t < length; ++t)
            text += pick({u"a", u"b", u"c", u"A", u"B"});
        const unsigned options = (random() % 2 ? Case : Defaults) | (random() % 3 == 0 ? Last : Defaults);
        rows.push_back({"random", pattern, text, options, kNoMatch, 0});
    }
    ExpectSameAsPython(rows);
}

// Random patterns with runs of plain letters over longer texts of several lines (CR LF and lone
// LFs): where the search skips to the places a run occurs, and to the start of its line when no
// element takes a line feed, it must still find the match Python finds. "." takes a line feed in
// both dialects; ".*" is left out, as it stops at a line end only here.
TEST(SearchRegexTest, RandomPatternsOverLinesAgreeWithPython)
{
    std::mt19937 random(20241217);
    auto pick = [&random](std::initializer_list<const char16_t*> choices) {
        return QString::fromUtf16(choices.begin()[random() % choices.size()]);
    };
    std::vector<Row> rows;
    for (int i = 0; i < 3000; ++i) {
        QString pattern;
        const int elements = 1 + int(random() % 5);
        for (int e = 0; e < elements; ++e) {
            const QString element = pick({u"a", u"b", u"ab", u"abc", u"ca", u"[ab]", u"[^a]", u"[a-b]", u"x", u"."});
            pattern += element;
            if (element != u"."_s)
                pattern += pick({u"", u"", u"", u"*", u"+"});
        }
        QString text;
        const int length = int(random() % 80);
        for (int t = 0; t < length; ++t)
            text += pick({u"a", u"b", u"c", u"A", u"x", u"y", u"\r\n", u"\n"});
        const unsigned options = (random() % 2 ? Case : Defaults) | (random() % 3 == 0 ? Last : Defaults);
        rows.push_back({"random over lines", pattern, text, options, kNoMatch, 0});
    }
    ExpectSameAsPython(rows);
}

// Patterns on which a backtracking matcher takes time exponential in the pattern or quadratic in
// the text; each must still come back with the right answer.
TEST(SearchRegexTest, HostilePatternsFinish)
{
    const QString manyA = Repeat(u"a"_s, 200000);
    const QString lines = Repeat(Repeat(u"a"_s, 2000) + u"\r\n"_s, 100);
    const Row rows[] = {
        {"39 repeats and a missing end", Repeat(u"a*"_s, 39) + u"b"_s, manyA, Defaults, kNoMatch, 0},
        {"39 repeats and a missing end, last match", Repeat(u"a*"_s, 39) + u"b"_s, manyA, Last, kNoMatch, 0},
        {"39 repeats matching everything", Repeat(u"a*"_s, 39), manyA, Defaults, 0, 200000},
        {"negated sets and a missing end", u"[^x]*[^x]*[^x]*[^x]*y"_s, manyA, Defaults, kNoMatch, 0},
        {"dot-stars and a missing end on long lines", u".*.*.*.*z"_s, lines, Defaults, kNoMatch, 0},
        {"dot-stars at every line start, last match", u"^.*.*a"_s, lines, Last, 2002 * 99, 2000},
        {"empty matches all through, last match", u"b*"_s, manyA, Last, 199999, 0},
        {"a match that gives back all but one", u"a[^x]*b"_s, u"ab"_s + manyA, Last, 0, 2},
        {"plus runs", Repeat(u"a+"_s, 40), manyA, Defaults, 0, 200000},
        {"sets of every letter", Repeat(u"[a-z]*"_s, 13) + u"0"_s, manyA, Last, kNoMatch, 0},
    };
    for (const Row& row : rows) {
        const Found found = Search(row.pattern, row.text, row.options);
        EXPECT_EQ(found.error, RegexError::None) << Describe(row);
        EXPECT_EQ(found.start, row.start) << Describe(row);
        if (row.start != kNoMatch) {
            EXPECT_EQ(found.length, row.length) << Describe(row);
        }
    }
}

// Each search compiles into tables of its own: searches on many threads at once give the answers
// of one thread.
TEST(SearchRegexTest, SearchesOnManyThreadsAgree)
{
    const std::vector<Row> rows = Rows();
    std::vector<std::vector<qsizetype>> results(8);
    std::vector<std::thread> threads;
    for (auto& result : results) {
        threads.emplace_back([&rows, &result] {
            for (int round = 0; round < 20; ++round) {
                for (const Row& row : rows)
                    result.push_back(Search(row.pattern, row.text, row.options).start);
            }
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    for (const auto& result : results) {
        for (size_t i = 0; i < result.size(); ++i)
            ASSERT_EQ(result[i], rows[i % rows.size()].start) << Describe(rows[i % rows.size()]);
    }
}

}  // namespace
