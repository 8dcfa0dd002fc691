// One text matched under the find options passed with the call: which engine the options choose,
// the match's place and length in both directions, and whether it covers the whole text.

#include "editor/search/text_match.h"

#include <gtest/gtest.h>

#include <QString>

using namespace Qt::StringLiterals;

namespace {

constexpr qsizetype kNoHit = -1;

const FindOptions Plain{};
const FindOptions PlainCase{.matchCase = true};
const FindOptions Regex{.regularExpression = true};
const FindOptions PlainWidthsAlike{.widthsDistinct = false};
const FindOptions WholeWord{.wholeWord = true};
const FindOptions MultiText{.multiText = true};
const FindOptions MultiTextRegex{.regularExpression = true, .multiText = true};

TEST(SearchTextMatchTest, EngineByOptions)
{
    struct Row {
        const char* name;
        QString text;
        QString pattern;
        FindOptions options;
        bool forward;
        qsizetype start;
        qsizetype length = 0;
        bool wholeValue = false;
    };
    const Row rows[] = {
        // Plain search: case rule, no pattern syntax, room for the whole pattern.
        {"plain without case", u"xABC"_s, u"abc"_s, Plain, true, 1, 3},
        {"plain with case", u"xABC"_s, u"abc"_s, PlainCase, true, kNoHit},
        {"plain reads a dot as a dot", u"abc"_s, u"a.c"_s, Plain, true, kNoHit},
        {"plain keeps widths apart", u"\uFF41bc"_s, u"abc"_s, Plain, true, kNoHit},
        {"plain text shorter than the pattern", u"ab"_s, u"abc"_s, Plain, true, kNoHit},
        {"plain backward gives the last match", u"ab ab"_s, u"ab"_s, Plain, false, 3, 2},
        {"plain whole value", u"ABC"_s, u"abc"_s, Plain, true, 0, 3, true},
        {"plain part of the value", u"abcd"_s, u"abc"_s, Plain, true, 0, 3, false},
        {"empty pattern", u"abc"_s, u""_s, Plain, true, kNoHit},
        // Whole words.
        {"whole word skips a word's tail", u"concat cat"_s, u"cat"_s, WholeWord, true, 7, 3},
        {"without whole word the tail is found", u"concat cat"_s, u"cat"_s, Plain, true, 3, 3},
        {"whole word backward", u"cat concat"_s, u"cat"_s, WholeWord, false, 0, 3},
        {"whole word none", u"concat"_s, u"cat"_s, WholeWord, true, kNoHit},
        // The regular-expression engine: its syntax, and its matches shorter than the pattern.
        {"regular expression", u"abbbc"_s, u"b+"_s, Regex, true, 1, 3},
        {"regular expression backward", u"ab xab"_s, u"ab"_s, Regex, false, 4, 2},
        {"regular expression on a text shorter than the pattern", u"a"_s, u"ab*c*"_s, Regex, true, 0, 1, true},
        {"regular expression whole value", u"abc"_s, u"a.*"_s, Regex, true, 0, 3, true},
        {"regular expression part of the value", u"abc"_s, u"b.*"_s, Regex, true, 1, 2, false},
        {"regular expression takes precedence over keywords", u"foo bar"_s, u"o+ or b"_s, MultiTextRegex, true, kNoHit},
        // Widths alike: the engine takes the pattern literally, folding width and case.
        {"widths alike", u"x\uFF21.\uFF43"_s, u"a.c"_s, PlainWidthsAlike, true, 1, 3},
        {"widths alike is literal", u"abc"_s, u"a.c"_s, PlainWidthsAlike, true, kNoHit},
        {"widths alike whole value", u"\uFF76\uFF85"_s, u"\u30AB\u30CA"_s, PlainWidthsAlike, true, 0, 2, true},
        // Keyword expressions: the text must satisfy the expression; the first (or last) word found is the match.
        {"keywords joined by and", u"bar then foo"_s, u"foo and bar"_s, MultiText, true, 0, 3},
        {"keywords joined by and, one missing", u"bar then foo"_s, u"foo and baz"_s, MultiText, true, kNoHit},
        {"keywords joined by or", u"x foo"_s, u"foo or baz"_s, MultiText, true, 2, 3},
        {"keywords backward", u"foo bar"_s, u"foo or bar"_s, MultiText, false, 4, 3},
        {"keyword whole value", u"foo"_s, u"foo or bar"_s, MultiText, true, 0, 3, true},
        {"keywords without the option are one literal", u"bar then foo"_s, u"foo and bar"_s, Plain, true, kNoHit},
    };
    for (const Row& row : rows) {
        qsizetype length = -2;
        bool wholeValue = !row.wholeValue;
        const QChar* hit = FindWithOptions(row.text, row.pattern, row.options, row.forward, &length, &wholeValue);
        EXPECT_EQ(hit ? hit - row.text.constData() : kNoHit, row.start) << row.name;
        if (row.start != kNoHit) {
            EXPECT_EQ(length, row.length) << row.name;
            EXPECT_EQ(wholeValue, row.wholeValue) << row.name;
        } else {
            EXPECT_FALSE(wholeValue) << row.name;
        }
    }
}

}  // namespace
