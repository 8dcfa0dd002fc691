/*
 * Runs the HTML text routines on short inputs and compares the results, blanks and line ends
 * included, with the expected strings. Routines that turn one string into another share a single
 * table; those that take more arguments or depend on outside state have tests of their own. Two
 * fake selections feed the thread export, which reads its messages through a source that must be
 * set before the call and is withdrawn after it. Tests that change the global data folders hold a
 * scoped object that puts the old values back.
 */
#include "mail/html_text.h"

#include "foundation/data_folder.h"
#include "support/scoped_setting.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Without a length, fromUtf16 reads up to the first zero unit, so a test string cannot carry a NUL
// of its own.
QString FromUtf16(const char16_t* text)
{
    return QString::fromUtf16(text);
}

struct TextCase {
    const char* name;
    // A plain function pointer: a routine fits the table when it takes one const QString& and
    // returns a QString. Routines with flags, several texts or output pointers need a separate
    // test.
    QString (*routine)(const QString&);
    const char16_t* input;
    const char16_t* expected;
};

const TextCase kTextCases[] = {
    {"escape between letters", EscapeHtml, u"a<b", u"a&lt;b"},
    {"escape all four, ampersand first", EscapeHtml, u"&<>\"", u"&amp;&lt;&gt;&quot;"},
    {"text to html three blanks", TextToHtml, u"a   b", u"a &nbsp; b"},
    {"text to html line break", TextToHtml, u"a\r\nb", u"a<br>\r\nb"},
    // An ampersand is escaped, so "&lt;" typed by the user shows as typed, not as "<".
    {"text to html ampersand", TextToHtml, u"&lt; & b", u"&amp;lt; &amp; b"},
    {"decode escaped escape one level", DecodeHtmlEntities, u"&amp;lt;", u"&lt;"},
    {"decode capitals", DecodeHtmlEntities, u"&LT;b&GT;", u"<b>"},
    {"decode numeric", DecodeHtmlEntities, u"&#60;&#62;&#38;&#34;&#39;&nbsp;", u"<>&\"' "},
    {"decode leaves others", DecodeHtmlEntities, u"&copy;&#169;", u"&copy;&#169;"},
    {"percent hex", PercentDecode, u"%41%7a", u"Az"},
    {"percent non-hex letters stay", PercentDecode, u"%GG", u"%GG"},
    {"percent too short", PercentDecode, u"a%4", u"a%4"},
    // A NUL would cut the path short where it is handed to the file system.
    {"percent zero never gives NUL", PercentDecode, u"/a%00.png", u"/a%00.png"},
    {"percent encode", PercentEncode, u"a b/c", u"a%20b%2Fc"},
    {"breaks to CR LF", HtmlBreaksToCrLf, u"a<BR>b<p>c</P>", u"a\r\nb\r\nc\r\n"},
    {"paragraph ends", ParagraphEndsToBreaks, u"a</P>b", u"a<br>b"},
    {"remove line breaks", RemoveLineBreaks, u"a\r\nb\rc\nd", u"abcd"},
    {"pre sections kept", ConvertHtmlPreBlocks, u"a\r\nb<PRE>x\r\ny</pre>c\r\nd", u"ab<PRE>x\r\ny</pre>cd"},
    {"unmatched pre stripped", ConvertHtmlPreBlocks, u"a\r\n<pre>x\r\ny", u"a<pre>xy"},
    {"strip styles and tags", StripStylesAndTags, u"<style>p{}</style><b>bold</b>", u"bold"},
    {"quote lines, first line unmarked", MarkQuoteLines, u"&gt;a\r\n&gt;b\r\nc",
     u"&gt;a\r\n<span class=\"inyo\">&gt;b</span>\r\nc"},
    {"full-width quote", MarkQuoteLines, u"x\r\n＞y", u"x\r\n<span class=\"inyo\">＞y</span>"},
    {"only consortium urls", FindFirstForeignUrl, u"\"http://www.w3.org/TR/html4\" http://www.w3.org/x", u""},
    {"first foreign url", FindFirstForeignUrl, u"http://www.w3.org/TR http://ex.jp/a/b", u"http://ex.jp/"},
    {"slash for empty url", EnsureUrlTrailingSlash, u"", u"/"},
    {"slash appended", EnsureUrlTrailingSlash, u"http://h/a", u"http://h/a/"},
    {"file name keeps", EnsureUrlTrailingSlash, u"http://h/a.html", u"http://h/a.html"},
    {"attachment link made relative", RewriteAttachmentLinks, u"<a href=\"file:///d/Attachment/m/a.png\">x</a>",
     u"<a href=\"../Attachment/m/a.png\">x</a>"},
    {"other file link unchanged", RewriteAttachmentLinks, u"1<img src=\"file:///tmp/a.png\">2",
     u"1<img src=\"file:///tmp/a.png\">2"},
    {"blockquote", WrapHtmlInBlockquote, u"<body bgcolor=x>t</body>",
     u"<body bgcolor=x>\r\n<blockquote>t</blockquote>\r\n</body>"},
    {"shift_jis in head", ForceShiftJisCharsetInHead, u"<head><meta charset=ISO-2022-JP></head>iso-2022-jp",
     u"<head><meta charset=shift_jis></head>iso-2022-jp"},
};

TEST(HtmlText, TransformationTable)
{
    // EXPECT rather than ASSERT lets the remaining rows run after a failure, and the row name
    // tells which one failed.
    for (const TextCase& c : kTextCases)
        EXPECT_EQ(c.routine(FromUtf16(c.input)), FromUtf16(c.expected)) << c.name;
}

TEST(HtmlText, Insertion)
{
    // A body start tag without attributes is not matched: the piece goes after the head.
    EXPECT_EQ(InsertTextAfterBodyTag(FromUtf16(u"<html><head></head><body>b</body>"), FromUtf16(u"T"), true),
              FromUtf16(u"<html><head></head>\r\nT<body>b</body>"));
    // With false as the last argument the piece is treated as plain text, so a<b arrives as
    // a&lt;b. A CR LF goes between the tag and the piece, while the old text b follows it
    // directly.
    EXPECT_EQ(InsertTextAfterBodyTag(FromUtf16(u"<body class=a>b"), FromUtf16(u"a<b"), false),
              FromUtf16(u"<body class=a>\r\na&lt;bb"));
    // At the end of the body the line end comes after the piece, not in front of it as with
    // insertion after the start tag.
    EXPECT_EQ(InsertTextIntoHtmlBody(FromUtf16(u"<body x>b</body></html>"), FromUtf16(u"T"), true),
              FromUtf16(u"<body x>bT\r\n</body></html>"));
    // Without an </html> tag the piece is appended, and without a </head> in the next check it
    // goes in front, so the piece is not lost when the markup is incomplete.
    EXPECT_EQ(InsertBeforeHtmlEnd(FromUtf16(u"a"), FromUtf16(u"T")), FromUtf16(u"aT"));
    EXPECT_EQ(InsertAfterHeadEnd(FromUtf16(u"plain"), FromUtf16(u"T")), FromUtf16(u"Tplain"));
    // Both end tags stay; what stood between them is replaced.
    EXPECT_EQ(ReplaceBetweenHeadAndHtmlEnd(FromUtf16(u"<html><head>h</head>old</html>"), FromUtf16(u"new")),
              FromUtf16(u"<html><head>h</head>\r\nnew</html>"));
    // An empty replacement still clears the old body and leaves the CR LF that goes in front of
    // the new text.
    EXPECT_EQ(ReplaceHtmlBody(FromUtf16(u"<body id=1>old</body>"), QString(), true),
              FromUtf16(u"<body id=1>\r\n</body>"));
    // A start mark without its end mark is not a pair, so the text from the second <!-- on stays.
    EXPECT_EQ(RemoveBetween(FromUtf16(u"a<!--x-->b<!--y"), FromUtf16(u"<!--"), FromUtf16(u"-->")),
              FromUtf16(u"ab<!--y"));
}

TEST(HtmlText, ContentTypeLine)
{
    EXPECT_EQ(GetHtmlContentTypeLine(FromUtf16(u"<head><META http-equiv=\"Content-Type\" content=\"text/html; "
                                               u"charset=Shift_JIS\"></head>")),
              FromUtf16(u"Content-Type: text/html; charset=Shift_JIS"));
    // The byte version must also accept an attribute value without quotes. The input has no blank
    // before charset but the expected line has one, so the result is not a plain copy of the
    // content attribute.
    EXPECT_EQ(GetHtmlContentTypeLineA("<head><meta http-equiv=Content-Type content=\"text/html;charset=utf-8\">"
                                      "</head>"),
              QByteArray("Content-Type: text/html; charset=utf-8"));
    // The charset meta as the 21st meta tag is not looked at.
    QString head = FromUtf16(u"<head>");
    for (int i = 0; i < 20; ++i)
        head += FromUtf16(u"<meta name=x>");
    head += FromUtf16(u"<meta http-equiv=Content-Type content=\"text/html; charset=utf-8\"></head>");
    // When no charset is found the line still names the type and ends in a bare semicolon; the
    // text without a head gives the same.
    EXPECT_EQ(GetHtmlContentTypeLine(head), FromUtf16(u"Content-Type: text/html;"));
    EXPECT_EQ(GetHtmlContentTypeLine(FromUtf16(u"<p>no head")), FromUtf16(u"Content-Type: text/html;"));
}

TEST(HtmlText, AnchorsToText)
{
    const QString html = FromUtf16(u"see <a href=\"/doc.html\">the doc</a> and <a href=\"x.zip\">zip</a>.");
    EXPECT_EQ(AnchorsToText(html, FromUtf16(u".zip"), FromUtf16(u"http://h/a/")),
              FromUtf16(u"see the doc (http://h/doc.html)  and <a href=\"x.zip\">zip</a>."));
    // A link whose text is its address stays an anchor.
    const QString same = FromUtf16(u"<a href=\"http://h/\">http://h/</a> tail text");
    EXPECT_EQ(AnchorsToText(same, QString(), QString()), same);
}

TEST(HtmlText, FileUrlToPath)
{
    const ScopedSetting workFolder(DataFolders.workFolder, FromUtf16(u"/data/Work/"));
    // With three slashes the path keeps its leading slash. With two, as in the next check, the
    // host name stays in front as if it were part of a relative path.
    EXPECT_EQ(FileUrlToPath(FromUtf16(u"file:///home/u/a.png"), true), FromUtf16(u"/home/u/a.png"));
    EXPECT_EQ(FileUrlToPath(FromUtf16(u"file://host/a.png"), true), FromUtf16(u"host/a.png"));
    // The flag decides whether a relative path is put under the work folder; with false the same
    // text comes back unchanged.
    EXPECT_EQ(FileUrlToPath(FromUtf16(u"img/a.png"), true), FromUtf16(u"/data/Work/img/a.png"));
    EXPECT_EQ(FileUrlToPath(FromUtf16(u"img/a.png"), false), FromUtf16(u"img/a.png"));
    // Empty input stays empty even with the flag on, so it does not turn into the work folder
    // itself.
    EXPECT_EQ(FileUrlToPath(QString(), true), QString());
}

// Supplies two messages whose headers end at the blank line. The second list text starts with two
// blanks, standing for the indent of a reply.
class FakeSelection : public ThreadExportSource {
public:
    int SelectedMessageCount() const override { return 2; }
    QString SelectedListText(int i) const override
    {
        return i == 0 ? FromUtf16(u"Subject <1>") : FromUtf16(u"  Re: 2");
    }
    QString SelectedDisplayText(int i) const override
    {
        return i == 0 ? FromUtf16(u"From: a@b\r\n\r\nhi\r\n>q") : FromUtf16(u"From: c@d\r\n\r\nbody");
    }
};

TEST(HtmlText, ThreadExport)
{
    QString index;
    // With no source set the export gives an empty result.
    EXPECT_TRUE(BuildThreadHtmlExport(FromUtf16(u"t.html"), &index, QString()).isEmpty());
    FakeSelection selection;
    // The source is a pointer to a local object, so it is withdrawn straight after the call,
    // before a check can end the test.
    SetThreadExportSource(&selection);
    const QString bodies = BuildThreadHtmlExport(FromUtf16(u"t.html"), &index, FromUtf16(u"(at)"));
    SetThreadExportSource(nullptr);
    EXPECT_EQ(index,
              FromUtf16(u"<a href=\"t.html#mx0\">Subject &lt;1&gt;</a>\r\n  <a href=\"t.html#mx1\">Re: 2</a>\r\n\r\n"));
    // The third argument replaces the @ in the header line, giving a(at)b. The header becomes a
    // font block, the blank line after it is dropped, quoted body lines get a span and each
    // message ends in <hr>.
    EXPECT_EQ(bodies,
              FromUtf16(u"<a name=\"mx0\"> </a>\r\n<div><font class=\"headf\">From: a(at)b\r\n</font></div>\r\nhi\r\n"
                        u"<span class=\"inyo\">&gt;q</span>\r\n<hr><a name=\"mx1\"> </a>\r\n<div><font "
                        u"class=\"headf\">From: c(at)d\r\n</font></div>\r\nbody\r\n<hr>"));
}

TEST(HtmlText, UniqueHtmlFolder)
{
    QTemporaryDir base;
    ASSERT_TRUE(base.isValid());
    const ScopedSetting dataFolders(DataFolders);
    DataFolders.dataFolder = base.path() + u'/';
    DataFolders.sourceFolder = DataFolders.dataFolder + FromUtf16(u"Source/");
    // With html0 present, the first free number is 1.
    ASSERT_TRUE(QDir().mkpath(DataFolders.sourceFolder + FromUtf16(u"html0")));
    QString relative;
    EXPECT_EQ(MakeUniqueHtmlFolder(&relative), DataFolders.sourceFolder + FromUtf16(u"html1/"));
    EXPECT_EQ(relative, FromUtf16(u"Source/html1"));
    EXPECT_TRUE(QDir(DataFolders.sourceFolder + FromUtf16(u"html1")).exists());

    // Every number taken: nothing is made.
    for (int n = 2; n < 3000; ++n)
        ASSERT_TRUE(QDir().mkdir(DataFolders.sourceFolder + FromUtf16(u"html") + QString::number(n)));
    // relative still holds Source/html1 from the first call, so finding it empty shows that a
    // failed call clears it.
    EXPECT_TRUE(MakeUniqueHtmlFolder(&relative).isEmpty());
    EXPECT_TRUE(relative.isEmpty());
}

// A reply's thread line stays in front of its link; hostile subjects and bodies come out as text.
class HostileSelection final : public ThreadExportSource {
public:
    int SelectedMessageCount() const override { return 2; }
    QString SelectedListText(int i) const override
    {
        return i == 0 ? FromUtf16(u"<x> &") : FromUtf16(u"   └Re: <x> &");
    }
    QString SelectedDisplayText(int i) const override
    {
        return i == 0 ? FromUtf16(u"From: a@b\r\n\r\n</pre><script>\"1\"</script>")
                      : FromUtf16(u"From: c@d\r\n\r\n＞ quoted");
    }
};

TEST(HtmlText, ThreadPagePartsKeepTheThreadLineAndEscape)
{
    HostileSelection selection;
    SetThreadExportSource(&selection);
    QString index;
    // The prefix for the anchor names is passed in here: qv gives qv0 and qv1, where the other
    // export call gives mx0 and mx1.
    const QString body = BuildThreadHtmlParts(FromUtf16(u"qvh3.html"), u"qv", &index, QString());
    SetThreadExportSource(nullptr);
    EXPECT_EQ(index, FromUtf16(u"<a href=\"qvh3.html#qv0\">&lt;x&gt; &amp;</a>\r\n"
                               u"   └<a href=\"qvh3.html#qv1\">Re: &lt;x&gt; &amp;</a>\r\n\r\n"));
    EXPECT_TRUE(body.contains(FromUtf16(u"&lt;/pre&gt;&lt;script&gt;&quot;1&quot;&lt;/script&gt;")));
    EXPECT_FALSE(body.contains(FromUtf16(u"<script")));
    EXPECT_TRUE(body.contains(FromUtf16(u"<a name=\"qv1\"> </a>")));
    // The quote is the first line of its body and is marked all the same, although MarkQuoteLines
    // leaves the first line of its own input unmarked.
    EXPECT_TRUE(body.contains(FromUtf16(u"<span class=\"inyo\">＞ quoted</span>")));
}

}  // namespace
