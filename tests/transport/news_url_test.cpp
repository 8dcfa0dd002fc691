/*
 * Checks small text helpers of the news code: telling and splitting news URLs, searching a range
 * of characters, emptying a string of one or two blanks, and changing a menu text's access key.
 * The tests are tables of inputs and expected results and share no state. Where a function writes
 * through its arguments, the test starts from a fresh copy or from old values, so that leftovers
 * show.
 */
#include "transport/news_url.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// isUrl and parsed are separate because a text such as "news:/group" is taken as a news URL yet
// does not split. A port of -1 means that none was given.
struct UrlCase {
    const char* name;
    QString text;
    bool isUrl;
    bool parsed;
    QString server;
    QString group;
    int port;
    QString article;
};

// The limit is 500 characters: 5 for "news:" and 495 for the name still pass. Without slashes, an
// @ makes the rest a message id. 4294967415 is 2^32 + 119 and would pass as port 119 if cut to 32
// bits.
TEST(NewsUrl, RecognisedAndSplitIntoTheirParts)
{
    const UrlCase cases[] = {
        {"group with blanks around", u"  news:fj.comp  "_s, true, true, {}, u"fj.comp"_s, -1, {}},
        {"blanks after the scheme", u"news:   fj.comp"_s, true, true, {}, u"fj.comp"_s, -1, {}},
        {"scheme alone", u"news:"_s, false, false, {}, {}, -1, {}},
        {"other scheme", u"http://host/"_s, false, false, {}, {}, -1, {}},
        {"500 characters", u"news:"_s + QString(495, u'a'), true, true, {}, QString(495, u'a'), -1, {}},
        {"501 characters", u"news:"_s + QString(496, u'a'), false, false, {}, {}, -1, {}},
        {"server, port and group", u"nntp://server:119/group"_s, true, true, u"server"_s, u"group"_s, 119, {}},
        {"server only", u"news://server"_s, true, true, u"server"_s, {}, -1, {}},
        {"server and port only", u"NEWS://server:563"_s, true, true, u"server"_s, {}, 563, {}},
        {"server and empty path", u"news://server/"_s, true, true, u"server"_s, {}, -1, {}},
        {"server, group and article", u"news://host/fj.comp/abc@def"_s, true, true, u"host"_s, u"fj.comp"_s, -1,
         u"abc@def"_s},
        {"highest port", u"nntp://host:65535/g"_s, true, true, u"host"_s, u"g"_s, 65535, {}},
        {"single slash", u"news:/group"_s, true, false, {}, {}, -1, {}},
        {"two slashes alone", u"news://"_s, true, false, {}, {}, -1, {}},
        {"message id", u"news:abc@def"_s, true, true, {}, {}, -1, u"abc@def"_s},
        {"dotted group", u"news:abc.def"_s, true, true, {}, u"abc.def"_s, -1, {}},
        // Ports a connection could not use are refused, with nothing filled in.
        {"port 0", u"nntp://host:0/g"_s, true, false, {}, {}, -1, {}},
        {"port 65536", u"nntp://host:65536/g"_s, true, false, {}, {}, -1, {}},
        {"negative port", u"nntp://host:-1"_s, true, false, {}, {}, -1, {}},
        {"port not a number", u"nntp://host:abc/g"_s, true, false, {}, {}, -1, {}},
        {"empty port", u"nntp://host:/g"_s, true, false, {}, {}, -1, {}},
        {"port past 32 bits", u"nntp://host:4294967415/g"_s, true, false, {}, {}, -1, {}},
    };
    for (const UrlCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(IsNewsUrl(c.text), c.isUrl);
        // Old values in all four outputs: a refused text must reset them, the port to -1, and not
        // leave them untouched.
        QString server = u"old"_s, group = u"old"_s, article = u"old"_s;
        int port = 7;
        EXPECT_EQ(ParseNewsUrl(c.text, &server, &group, &port, &article), c.parsed);
        EXPECT_EQ(server, c.server);
        EXPECT_EQ(group, c.group);
        EXPECT_EQ(port, c.port);
        EXPECT_EQ(article, c.article);
    }
}

// In "xAbyab" the pattern stands at 1 and 4, with case only at 4. An underscore counts as part of
// a word, so in "ab xab ab_" the last whole word is the one at 0.
TEST(ScanPatternInRange, FirstOrLastMatchWithCaseAndWordRules)
{
    struct Case {
        const char* name;
        QString text;
        QString pattern;
        bool stopAtFirst;
        bool caseSensitive;
        bool wholeWords;
        qsizetype expected;  // -1: none
    } cases[] = {
        {"last ignoring case", u"xAbyab"_s, u"ab"_s, false, false, false, 4},
        {"first ignoring case", u"xAbyab"_s, u"ab"_s, true, false, false, 1},
        {"first with case", u"xAbyab"_s, u"ab"_s, true, true, false, 4},
        {"no match", u"xAbyab"_s, u"ba"_s, true, false, false, -1},
        {"whole word skips inner matches", u"xab ab abx"_s, u"ab"_s, true, false, true, 4},
        {"whole word, last", u"ab xab ab_"_s, u"ab"_s, false, false, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QChar* start = c.text.constData();
        const QChar* hit
            = ScanPatternInRange(start, start + c.text.size(), c.pattern, c.stopAtFirst, c.caseSensitive, c.wholeWords);
        // The result points into the searched text, so its distance from start is the position;
        // null means no match.
        EXPECT_EQ(hit ? hit - start : -1, c.expected);
    }
}

TEST(ClearShortBlankString, EmptiesOnlyOneOrTwoBlanksOrTabs)
{
    const struct {
        QString text;
        QString expected;
    } cases[] = {
        {u" \t"_s, {}}, {u" "_s, {}}, {u"\t\t"_s, {}}, {u"   "_s, u"   "_s}, {u"a "_s, u"a "_s}, {{}, {}},
    };
    for (const auto& c : cases) {
        QString text = c.text;
        ClearShortBlankString(text);
        EXPECT_EQ(text, c.expected) << "from \"" << c.text.toStdString() << '"';
    }
}

// The character after '&' or after the control mark \x1e is replaced. With nothing behind the
// marker, no marker, a full-width key or a blank key, the text stays as it is.
TEST(ReplaceMenuAccessKey, PutsAHalfWidthKeyAfterTheMarker)
{
    const struct {
        QString menu;
        QChar key;
        QString expected;
    } cases[] = {
        {u"&File"_s, u'X', u"&Xile"_s},         {u"Fi\x1ele"_s, u'X', u"Fi\x1eXe"_s},
        {u"Fi\x1ele&"_s, u'X', u"Fi\x1eXe&"_s},  // '&' last: the control mark takes the key
        {u"File\x1e"_s, u'X', u"File\x1e"_s},   {u"File"_s, u'X', u"File"_s},
        {u"&File"_s, QChar(u'Ｘ'), u"&File"_s}, {u"&File"_s, u' ', u"&File"_s},
    };
    for (const auto& c : cases) {
        QString menu = c.menu;
        // The text is changed in place and also returned, so both are checked.
        EXPECT_EQ(ReplaceMenuAccessKey(menu, c.key), c.expected);
        EXPECT_EQ(menu, c.expected);
    }
}

}  // namespace
