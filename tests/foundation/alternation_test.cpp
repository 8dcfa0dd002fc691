/*
 * Pins down how text between a start and an end marker is found, where a marker may be a plain
 * string or a list of quoted alternatives joined by " or ". The tests move from recognising and
 * splitting such a list, to extracting and counting the text between markers, to exclusions that
 * veto a start match, and end with a position test inside a pair of characters. The quote pair
 * passed along decides whether a marker can be read as a list. The mixed-case inputs show that
 * markers and exclusions match without regard to letter case.
 */
#include "foundation/alternation.h"

#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

namespace {

// The pair is two characters, the opener and then the closer, which here are the same quote
// character.
const QString kQuotes = u"\"\""_s;

// The list in items is replaced by each call and not appended to, which lets the tests reuse one
// list.
int Extract(const QString& text, QStringView start, QStringView end, QStringView exclusion, QStringList& items, int max,
            bool includeMarkers, QStringView pair = kQuotes)
{
    return ExtractBetweenAlternatives(text.constData(), text.size(), start, end, exclusion, items, max, includeMarkers,
                                      pair);
}

}  // namespace

TEST(Alternation, RecognisesQuotedGroupsJoinedByOr)
{
    EXPECT_TRUE(IsAlternationPattern(u"\"b\" or \"B\"", kQuotes));
    EXPECT_TRUE(IsAlternationPattern(u"[b] or [B]", u"[]"));
    EXPECT_FALSE(IsAlternationPattern(u"\"\" or \"Bx\"", kQuotes));    // empty group
    EXPECT_FALSE(IsAlternationPattern(u"\"b\" or \"B\" x", kQuotes));  // does not end with a group
    EXPECT_FALSE(IsAlternationPattern(u"\"b\" and \"B\"", kQuotes));   // no " or "
    EXPECT_FALSE(IsAlternationPattern(u"\"b\" or \"", kQuotes));       // too short, opener last
    EXPECT_FALSE(IsAlternationPattern(u"\"b\" or \"B\"", u"\""));      // pair too short
    EXPECT_FALSE(IsAlternationPattern(u"[b] or [B]", kQuotes));
    // Here the last group lacks its closer.
    EXPECT_FALSE(IsAlternationPattern(u"[bb] or [B", u"[]"));

    QStringList groups;
    // The groups come back without their quotes.
    EXPECT_EQ(ParseAlternation(u"\"<b>\" or \"<strong>\"", kQuotes, groups), 2);
    EXPECT_EQ(groups, QStringList({u"<b>"_s, u"<strong>"_s}));
    EXPECT_EQ(ParseAlternation(u"\"1\" or \"2\" or \"3\" or \"4\" or \"5\"", kQuotes, groups), 5);
    EXPECT_EQ(groups.last(), u"5"_s);
    // Five groups are accepted above. A sixth makes the whole list refused, with 0 and an empty
    // result instead of the first five.
    EXPECT_EQ(ParseAlternation(u"\"1\" or \"2\" or \"3\" or \"4\" or \"5\" or \"6\"", kQuotes, groups), 0);
    EXPECT_TRUE(groups.isEmpty());
    EXPECT_EQ(ParseAlternation(u"plain marker", kQuotes, groups), 0);
}

TEST(ExtractBetweenAlternatives, ItemsBetweenAnyStartAndAnyEnd)
{
    const QString page = u"<b>one</b> <B>two</B> <i>three</I> tail"_s;
    const QString start = u"\"<b>\" or \"<i>\""_s;
    const QString end = u"\"</b>\" or \"</i>\""_s;
    QStringList items;
    EXPECT_EQ(Extract(page, start, end, u"", items, 10, false), 3);
    EXPECT_EQ(items, QStringList({u"one"_s, u"two"_s, u"three"_s}));
    // With markers included, an item keeps the spelling of the page, such as "<B>two</B>", not
    // that of the marker.
    EXPECT_EQ(Extract(page, start, end, u"", items, 10, true), 3);
    EXPECT_EQ(items, QStringList({u"<b>one</b>"_s, u"<B>two</B>"_s, u"<i>three</I>"_s}));
    // The limit stops the extraction after two items, while the count below takes no limit and
    // finds all three.
    EXPECT_EQ(Extract(page, start, end, u"", items, 2, false), 2);
    EXPECT_EQ(CountBetweenAlternatives(page.constData(), page.size(), start, end, u"", kQuotes), 3);

    // Plain markers work the same way.
    EXPECT_EQ(Extract(page, u"<b>", u"</b>", u"", items, 10, false), 2);
    EXPECT_EQ(items, QStringList({u"one"_s, u"two"_s}));
    // An end that never comes ends the list.
    EXPECT_EQ(Extract(u"<b>x</b><b>open"_s, u"<b>", u"</b>", u"", items, 10, false), 1);
}

TEST(ExtractBetweenAlternatives, NothingWithoutPairMarkersOrRoom)
{
    const QString page = u"<b>one</b>"_s;
    // The list starts filled, so that the check below proves it is emptied even when the call
    // gives up early.
    QStringList items{u"stale"_s};
    // An empty pair yields nothing here even for plain markers, unlike in CountBetweenPatterns,
    // which then reads them literally.
    EXPECT_EQ(Extract(page, u"<b>", u"</b>", u"", items, 10, false, QStringView()), 0);
    EXPECT_TRUE(items.isEmpty());
    EXPECT_EQ(Extract(page, u"", u"</b>", u"", items, 10, false), 0);
    EXPECT_EQ(Extract(page, u"<b>", u"", u"", items, 10, false), 0);
    EXPECT_EQ(Extract(page, u"<b>", u"</b>", u"", items, 0, false), 0);
    EXPECT_EQ(ExtractBetweenAlternatives(nullptr, 0, u"<b>", u"</b>", u"", items, 10, false, kQuotes), 0);
}

TEST(ExtractBetweenAlternatives, ExclusionsSkipStartMatches)
{
    QStringList items;
    // The exclusion text stands at the start match.
    EXPECT_EQ(Extract(u"<td class=skip>no</td><td>yes</td>"_s, u"<td", u"</td>", u"<TD CLASS=SKIP", items, 10, false),
              1);
    // The marker "<td" stops before the end of the tag, so the ">" belongs to the item.
    EXPECT_EQ(items, QStringList({u">yes"_s}));
    // A wildcard exclusion: the start marker followed, close enough, by the tail.
    EXPECT_EQ(Extract(u"<a href=x nofollow>A</a><a href=y>B</a>"_s, u"<a", u"</a>", u"<a\\*nofollow", items, 10, false),
              1);
    EXPECT_EQ(items, QStringList({u" href=y>B"_s}));
    // The tail begins 301 characters after "<a", too far for the wildcard, so the link is
    // extracted after all.
    const QString farTail = u"<a "_s + QString(300, u'x') + u"nofollow>A</a>"_s;
    EXPECT_EQ(Extract(farTail, u"<a", u"</a>", u"<a\\*nofollow", items, 10, false), 1);
    // An exclusion that ends where the start marker ends.
    EXPECT_EQ(Extract(u"<i><b>x</b> <b>y</b>"_s, u"<b>", u"</b>", u"<i><b>", items, 10, false), 1);
    EXPECT_EQ(items, QStringList({u"y"_s}));
    // Exclusion alternatives are tried in order.
    EXPECT_EQ(
        Extract(u"<i><b>x</b> <u><b>y</b> <b>z</b>"_s, u"<b>", u"</b>", u"\"<i><b>\" or \"<u><b>\"", items, 10, false),
        1);
    // The first alternative rules out x and the second rules out y, which leaves only z.
    EXPECT_EQ(items, QStringList({u"z"_s}));
}

TEST(CountBetweenPatterns, PairsOfOpenAndClose)
{
    auto count = [](const QString& text, QStringView open, QStringView close, QStringView exclusion,
                    QStringView pair = QStringView()) {
        return CountBetweenPatterns(text.constData(), text.size(), open, close, exclusion, pair);
    };
    EXPECT_EQ(count(u"(a)(b)(c"_s, u"(", u")", u""), 2);
    EXPECT_EQ(count(u"()"_s, u"(", u")", u""), 0);  // not longer than the two markers
    // One pair is left of the two, because the exclusion "((" takes the leading brackets out.
    EXPECT_EQ(count(u"((a)(b)"_s, u"(", u")", u"(("), 1);
    EXPECT_EQ(count(u"<B>x</b>"_s, u"<b>", u"</B>", u""), 1);
    EXPECT_EQ(count(u"<b>1</b><i>2</i>"_s, u"\"<b>\" or \"<i>\"", u"\"</b>\" or \"</i>\"", u"", kQuotes), 2);
    // Without a pair the alternation is an ordinary marker.
    EXPECT_EQ(count(u"<b>1</b><i>2</i>"_s, u"\"<b>\" or \"<i>\"", u"\"</b>\" or \"</i>\"", u""), 0);
}

TEST(CountBetweenTwoOpeners, NearerOpenerWinsSecondOnTies)
{
    auto count
        = [](const QString& text, QStringView open1, QStringView open2, QStringView close, QStringView exclusion) {
              return CountBetweenTwoOpeners(text.constData(), text.size(), open1, open2, close, exclusion);
          };
    EXPECT_EQ(count(u"<p>a</x> <P>b</x> <div>c</x>"_s, u"<p>", u"<div>", u"</x>", u""), 3);
    // On a tie the second opener is taken, so its length decides whether the exclusion applies.
    EXPECT_EQ(count(u"<div>a</x>"_s, u"<div", u"<d", u"</x>", u"<di"), 0);
    // Both openers match at index 0 and the second is taken. The three-character exclusion "<di"
    // does not veto the four-character "<div", but in the case above it vetoes the two-character
    // "<d".
    EXPECT_EQ(count(u"<div>a</x>"_s, u"<d", u"<div", u"</x>", u"<di"), 1);
    // An empty opener gives 0 even though the other one matches.
    EXPECT_EQ(count(u"<p>a</x>"_s, u"<p>", u"", u"</x>", u""), 0);
}

TEST(IsInsidePair, PositionBetweenOpenAndClose)
{
    qsizetype openIndex = -1;
    EXPECT_TRUE(IsInsidePair(u"a<bc>d", 2, u'<', u'>', &openIndex));
    EXPECT_EQ(openIndex, 1);
    openIndex = -1;
    EXPECT_FALSE(IsInsidePair(u"<a>b<c", 3, u'<', u'>', &openIndex));
    // The opener is reported although the answer is no, so openIndex says nothing without the
    // return value.
    EXPECT_EQ(openIndex, 0);
    EXPECT_FALSE(IsInsidePair(u"x<a<b>c", 2, u'<', u'>', &openIndex));  // an open comes before the close
    EXPECT_FALSE(IsInsidePair(u"<ab", 1, u'<', u'>', &openIndex));      // no close after
    // The positions of the two markers themselves do not count as inside.
    EXPECT_FALSE(IsInsidePair(u"<a>", 0, u'<', u'>', &openIndex));
    EXPECT_FALSE(IsInsidePair(u"<a>", 2, u'<', u'>', &openIndex));
    EXPECT_FALSE(IsInsidePair(u"", 0, u'<', u'>', nullptr));
}
