/*
 * Runs tables of addresses through NormalizeUrlDotSegments, which resolves ".." path segments and
 * reports through a bool reference whether the address changed. A shared helper compares both the
 * returned text and that flag. The tables cover how far ".." climbs, which parts of an address
 * stay as they are, and the length limits. Rows share no state, so a new case only needs a new
 * row.
 */
#include "mail/url_dot_segments.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

struct DotSegmentCase {
    const char* name;
    QString url;
    QString expected;
    bool changed;
};

void expectNormalized(std::initializer_list<DotSegmentCase> cases)
{
    for (const DotSegmentCase& c : cases) {
        // The flag starts as the opposite of what the row expects, so a function that never writes
        // it fails for true and false alike.
        bool changed = !c.changed;
        EXPECT_EQ(NormalizeUrlDotSegments(c.url, changed), c.expected) << c.name;
        EXPECT_EQ(changed, c.changed) << c.name;
    }
}

// The ".." references of RFC 3986 section 5.4 against its base "http://a/b/c/d;p?q", written as
// the merged address (the base path up to its last "/" and the reference) and resolved to the
// RFC's result. Its host is one letter long.
TEST(NormalizeUrlDotSegments, Rfc3986Examples)
{
    // In "/b/c/../../../g" two ".." remove "c" and "b"; the third finds nothing left and is
    // dropped, giving "/g". After "?" or "#" a ".." is plain text, so those rows stay unchanged.
    expectNormalized({
        {"../", u"http://a/b/c/../"_s, u"http://a/b/"_s, true},
        {"../g", u"http://a/b/c/../g"_s, u"http://a/b/g"_s, true},
        {"../../", u"http://a/b/c/../../"_s, u"http://a/"_s, true},
        {"../../g", u"http://a/b/c/../../g"_s, u"http://a/g"_s, true},
        {"../../../g", u"http://a/b/c/../../../g"_s, u"http://a/g"_s, true},
        {"../../../../g", u"http://a/b/c/../../../../g"_s, u"http://a/g"_s, true},
        {"/../g", u"http://a/../g"_s, u"http://a/g"_s, true},
        {"g/../h", u"http://a/b/c/g/../h"_s, u"http://a/b/c/h"_s, true},
        {"g;x=1/../y", u"http://a/b/c/g;x=1/../y"_s, u"http://a/b/c/y"_s, true},
        {"g?y/../x", u"http://a/b/c/g?y/../x"_s, u"http://a/b/c/g?y/../x"_s, false},
        {"g#s/../x", u"http://a/b/c/g#s/../x"_s, u"http://a/b/c/g#s/../x"_s, false},
    });
}

// Scheme and host are never touched, whatever their length and scheme.
TEST(NormalizeUrlDotSegments, HostsStay)
{
    // A ".." right after the host has no segment to remove and simply vanishes. In the last row
    // "?" follows the host directly, so there is no path to resolve.
    expectNormalized({
        {"short host", u"http://a.jp/x/../y.html"_s, u"http://a.jp/y.html"_s, true},
        {"short host, .. at the top", u"http://a.jp/../y.html"_s, u"http://a.jp/y.html"_s, true},
        {"long host", u"http://www.example.co.jp/a/b/../c.html"_s, u"http://www.example.co.jp/a/c.html"_s, true},
        {"https host", u"https://example.jp/../x"_s, u"https://example.jp/x"_s, true},
        {"host with port and user", u"ftp://user@ftp.example.jp:21/pub/../README"_s,
         u"ftp://user@ftp.example.jp:21/README"_s, true},
        {"protocol-relative", u"//cdn.jp/a/../b.js"_s, u"//cdn.jp/b.js"_s, true},
        {"host without path", u"http://example.jp?/../"_s, u"http://example.jp?/../"_s, false},
    });
}

TEST(NormalizeUrlDotSegments, RelativeAddressesAndLimits)
{
    // "/a/../" has 6 characters: with 254 more the address is 260 long and still resolved, with
    // 255 more it comes back untouched.
    expectNormalized({
        {"three segments", u"/docs/../index.html"_s, u"/index.html"_s, true},
        {"two in a row", u"/a/b/../../c"_s, u"/c"_s, true},
        {"no segment before ..", u"docs/../index.html"_s, u"docs/../index.html"_s, false},
        {".. at the end without slash", u"/a/b/.."_s, u"/a/b/.."_s, false},
        {"no dot segment", u"/a/b/c.html"_s, u"/a/b/c.html"_s, false},
        {"shorter than 5", u"/../"_s, u"/../"_s, false},
        {"260 characters", u"/a/../"_s + QString(254, u'x'), u"/"_s + QString(254, u'x'), true},
        {"longer than 260", u"/a/../"_s + QString(255, u'x'), u"/a/../"_s + QString(255, u'x'), false},
    });
}

}  // namespace
