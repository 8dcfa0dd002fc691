/*
 * Checks the routines that cut values out of tagged text. ExtractBetweenPatterns is run over one
 * table that covers delimiters, exclusions, count limits and alternations. The tag readers are
 * then checked for trimming, for the default returned when a value is missing or unusable, and for
 * the length limit. A last test covers the conversion from UTF-8 bytes.
 */
#include "foundation/tagged_values.h"

#include <gtest/gtest.h>

#include <vector>

using namespace Qt::Literals::StringLiterals;

namespace {

struct ExtractCase {
    const char* name;
    QString text;
    QString start;
    QString end;
    QString exclusion;
    int maximumCount;
    bool includeDelimiters;
    QStringList expected;
    // Has a default so that most rows can leave it out. Two quote characters here let start and
    // end list quoted alternatives joined by "or"; plain patterns still work with it.
    QString pair = {};
};

// The 300 fillers put nofollow too far behind "<a " for the exclusion "<a \*nofollow" to apply. It
// must stand before kExtractCases, which copies it, because objects in one source file are
// initialized in order of definition.
const QString kFarTail = u"<a "_s + QString(300, u'x') + u"nofollow>far</a>"_s;

// Two pairs of rows are best read together. "<a></a>" is exactly as long as its patterns (3 + 4)
// and gives nothing, while one more character behind it gives an empty piece. In "|a|b|" the
// closing bar is used up, so b has no opening one left; the exclusion "<<#&!>>" lets that bar open
// the next piece too.
const ExtractCase kExtractCases[] = {
    {"Plain", u"<a>x</a> <a>y</a>"_s, u"<a>"_s, u"</a>"_s, {}, 10, false, {u"x"_s, u"y"_s}},
    {"PatternsWithoutRegardToCase", u"<KEY>v</key>"_s, u"<key>"_s, u"</KEY>"_s, {}, 10, false, {u"v"_s}},
    {"IncludeDelimiters", u"<a>x</a>"_s, u"<a>"_s, u"</a>"_s, {}, 10, true, {u"<a>x</a>"_s}},
    {"MaximumCount", u"<a>x</a><a>y</a>"_s, u"<a>"_s, u"</a>"_s, {}, 1, false, {u"x"_s}},
    {"EmptyPiece", u"<a></a>z"_s, u"<a>"_s, u"</a>"_s, {}, 10, false, {u""_s}},
    {"NoEndPattern", u"<a>x <a>y"_s, u"<a>"_s, u"</a>"_s, {}, 10, false, {}},
    {"TextNotLongerThanPatterns", u"<a></a>"_s, u"<a>"_s, u"</a>"_s, {}, 10, false, {}},
    {"ExclusionFromStart",
     u"<td class=skip>no</td><td>yes</td>"_s,
     u"<td"_s,
     u"</td>"_s,
     u"<td class=skip>"_s,
     10,
     false,
     {u">yes"_s}},
    {"ExclusionComparedExactly",
     u"<TD class=skip>no</td>"_s,
     u"<td"_s,
     u"</td>"_s,
     u"<td class=skip>"_s,
     10,
     false,
     {u" class=skip>no"_s}},
    {"ExclusionTailWithoutRegardToCase",
     u"<a rel=NoFollow>bad</a><a href=y>good</a>"_s,
     u"<a "_s,
     u"</a>"_s,
     u"<a \\*nofollow"_s,
     10,
     false,
     {u"href=y>good"_s}},
    {"ExclusionTailOutsideItsWindow",
     kFarTail,
     u"<a "_s,
     u"</a>"_s,
     u"<a \\*nofollow"_s,
     10,
     false,
     {QString(300, u'x') + u"nofollow>far"_s}},
    {"ExclusionEndingAtStart", u"no<b>skip</b> <b>keep</b>"_s, u"<b>"_s, u"</b>"_s, u"no<b>"_s, 10, false, {u"keep"_s}},
    {"ExclusionNotLongerThanStart", u"<b>x</b>"_s, u"<b>"_s, u"</b>"_s, u"<b>"_s, 10, false, {u"x"_s}},
    {"OneDelimiterClosesAndOpens", u"|a|b|"_s, u"|"_s, u"|"_s, u"<<#&!>>"_s, 10, false, {u"a"_s, u"b"_s}},
    {"EqualPatternsWithoutPlaceholder", u"|a|b|"_s, u"|"_s, u"|"_s, {}, 10, false, {u"a"_s}},
    {"Alternations",
     u"<b>x</b> <strong>y</strong>"_s,
     u"\"<b>\" or \"<strong>\""_s,
     u"\"</b>\" or \"</strong>\""_s,
     {},
     10,
     false,
     {u"x"_s, u"y"_s},
     u"\"\""_s},
    {"AlternationPairWithPlainPatterns", u"<b>x</b>"_s, u"<b>"_s, u"</b>"_s, {}, 10, false, {u"x"_s}, u"\"\""_s},
};

}  // namespace

TEST(TaggedValues, ExtractBetweenPatternsCases)
{
    for (const ExtractCase& c : kExtractCases) {
        SCOPED_TRACE(c.name);
        // The old entry must be gone afterwards, even in the rows that find nothing.
        QStringList results{u"stale"_s};
        const int count = ExtractBetweenPatterns(c.text.constData(), c.text.size(), c.start, c.end, c.exclusion,
                                                 results, c.maximumCount, c.includeDelimiters, c.pair);
        EXPECT_EQ(count, c.expected.size());
        EXPECT_EQ(results, c.expected);
    }
}

TEST(TaggedValues, ReadsValuesOfTags)
{
    const QString text
        = u"<Name>  山田 太郎 \r\n</NAME><Flag>TRUE</Flag><Off>False</Off><Yes>yes</Yes>"
          u"<Big>250</Big><Neg> -5</Neg><Tail>12abc</Tail><Word>abc</Word><Plus>+7</Plus>"
          u"<Empty></Empty>"_s;
    // The key is written in neither case used by the tags. Blanks and the line end around the
    // value go, the blank inside it stays.
    EXPECT_EQ(ReadTagValue(text, u"name"), u"山田 太郎"_s);
    EXPECT_EQ(ReadTagValue(text, u"Missing"), u""_s);

    struct BoolCase {
        const char16_t* key;
        bool defaultValue;
        bool expected;
    };
    // A word other than true or false decides nothing: "yes" gives back the default, whichever it
    // is.
    for (const BoolCase& c :
         {BoolCase{u"Flag", false, true}, BoolCase{u"Off", true, false}, BoolCase{u"Yes", false, false},
          BoolCase{u"Yes", true, true}, BoolCase{u"Missing", true, true}, BoolCase{u"Empty", false, false}}) {
        SCOPED_TRACE(QString::fromUtf16(c.key).toStdString());
        EXPECT_EQ(ReadBoolValue(text, QString::fromUtf16(c.key), c.defaultValue), c.expected);
    }

    struct IntCase {
        const char16_t* key;
        int minimum;
        int maximum;
        int expected;
    };
    // Both bounds are inclusive, so 250 passes with a maximum of 250 and gives the default with
    // 200. Reading stops at the first non-digit, which makes "12abc" 12 and "abc" 0; that 0 is
    // then checked against the range like other numbers. An empty value gives the default even
    // where 0 would be allowed.
    for (const IntCase& c :
         {IntCase{u"Big", 0, 200, -1}, IntCase{u"Big", 0, 250, 250}, IntCase{u"Neg", -10, 10, -5},
          IntCase{u"Tail", 0, 100, 12}, IntCase{u"Word", 0, 100, 0}, IntCase{u"Word", 1, 100, -1},
          IntCase{u"Plus", 0, 10, 7}, IntCase{u"Empty", 0, 10, -1}, IntCase{u"Missing", 0, 10, -1}}) {
        SCOPED_TRACE(QString::fromUtf16(c.key).toStdString());
        EXPECT_EQ(ReadIntValue(text, QString::fromUtf16(c.key), c.minimum, c.maximum, -1), c.expected);
    }
}

TEST(TaggedValues, LongValueIsCutBeforeTrimming)
{
    // Trimming first would remove nothing, as y ends the value, and the cut would then leave a
    // blank as the last of kMaxTagValueLength characters.
    const QString text = u"<v>"_s + QString(kMaxTagValueLength - 1, u'x') + u"  y</v>"_s;
    const QString value = ReadTagValue(text, u"v");
    EXPECT_EQ(value.size(), kMaxTagValueLength - 1);  // the cut leaves "x...x ", whose blank is trimmed
    EXPECT_FALSE(value.contains(u'y'));
}

TEST(TaggedValues, MultiByteToCStringReadsUtf8)
{
    // Six bytes form the two kanji, three for each, and the blank also ends the last hex escape.
    EXPECT_EQ(MultiByteToCString(QByteArray("\xE6\x97\xA5\xE6\x9C\xAC ok")), u"日本 ok"_s);
    EXPECT_EQ(MultiByteToCString(QByteArray()), u""_s);
}
