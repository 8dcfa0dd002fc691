/*
 * Checks RewriteImagesForDisplay, which turns relative image names in HTML into references to
 * files in a base folder. It returns the new text and reports the original values and their number
 * through two pointers. The tests compare the whole text, so quotes, tag case and untouched
 * references must survive exactly.
 */
#include "foundation/mailer_settings.h"
#include "mail/html_image_references.h"
#include "support/scoped_setting.h"
#include "foundation/text_printers.h"

#include <gtest/gtest.h>
#include <ostream>

using namespace Qt::StringLiterals;

namespace {

class ImageRewrite : public ::testing::Test {
protected:
    // GoogleTest builds a new fixture object for each test, so the prefix is 1 again even after a
    // test has assigned 0.
    const ScopedSetting<int> urlPrefix_{AddFileUrlPrefix, 1};
};

}  // namespace

TEST_F(ImageRewrite, RelativeReferencesBecomeFileUrlsOfTheBaseFolder)
{
    struct Row {
        const char* name;
        QString html;
        QString expected;
        QStringList values;
    };
    const Row rows[] = {
        {"quoted src", u"<p><IMG SRC=\"a.gif\"></p>"_s, u"<p><IMG SRC=\"file:///base/a.gif\"></p>"_s, {u"a.gif"_s}},
        {"lower-case tag, unquoted value ends at a blank",
         u"<img src=b.png width=3>"_s,
         u"<img src=file:///base/b.png width=3>"_s,
         {u"b.png"_s}},
        {"tag name followed by a line break",
         u"<IMG\r\nsrc=\"c.jpg\">"_s,
         u"<IMG\r\nsrc=\"file:///base/c.jpg\">"_s,
         {u"c.jpg"_s}},
        {"remote values are neither changed nor recorded",
         u"<img src=\"http://x/a.gif\"><img src=\"https://x/b\">"_s,
         u"<img src=\"http://x/a.gif\"><img src=\"https://x/b\">"_s,
         {}},
        // The remote test is case-sensitive: a scheme in capitals counts as local.
        {"scheme in capitals is local",
         u"<img src=\"HTTP://x/a.gif\">"_s,
         u"<img src=\"file:///base/HTTP://x/a.gif\">"_s,
         {u"HTTP://x/a.gif"_s}},
        {"file URL, drive path and absolute path left alone",
         u"<img src=\"file:///c/a.gif\"><img src=\"C:\\a.gif\"><img src=\"/abs/a.gif\">"_s,
         u"<img src=\"file:///c/a.gif\"><img src=\"C:\\a.gif\"><img src=\"/abs/a.gif\">"_s,
         {QString(), QString(), QString()}},
        {"empty value and tag without src", u"<img src=\"\"><img alt=x>"_s, u"<img src=\"\"><img alt=x>"_s, {}},
        {"body background comes first",
         u"<img src=i.gif><BODY background=\"bg.gif\">"_s,
         u"<img src=file:///base/i.gif><BODY background=\"file:///base/bg.gif\">"_s,
         {u"bg.gif"_s, u"i.gif"_s}},
        {"value never runs past the tag",
         u"<img src=d.gif>text\"more"_s,
         u"<img src=file:///base/d.gif>text\"more"_s,
         {u"d.gif"_s}},
    };
    for (const Row& row : rows) {
        QStringList values;
        // Starting at -1 makes a call that does not set the count fail, even in the rows that
        // expect 0.
        int count = -1;
        EXPECT_EQ(TheFindReplaceManager().RewriteImagesForDisplay(row.html, &values, u"/base"_s, &count), row.expected)
            << row.name;
        EXPECT_EQ(values, row.values) << row.name;
        EXPECT_EQ(count, row.values.size()) << row.name;
    }
}

TEST_F(ImageRewrite, WithoutTheUrlPrefixTheBareFolderPathIsUsed)
{
    AddFileUrlPrefix = 0;
    // The folder already ends in a slash and must not get a second one. Both result pointers may
    // be null.
    EXPECT_EQ(TheFindReplaceManager().RewriteImagesForDisplay(u"<img src=\"a.gif\">"_s, nullptr, u"/base/"_s, nullptr),
              u"<img src=\"/base/a.gif\">"_s);
}

TEST_F(ImageRewrite, AtMostFiftyImages)
{
    QString html;
    for (int i = 0; i < 60; ++i)
        html += u"<img src=\"%1.gif\">"_s.arg(i);
    QStringList values;
    int count = 0;
    const QString result = TheFindReplaceManager().RewriteImagesForDisplay(html, &values, u"/b/"_s, &count);
    EXPECT_EQ(count, 50);
    // The images are numbered from 0, so the fiftieth is 49.gif, and 50.gif is the first to stay
    // as written.
    EXPECT_EQ(values.last(), u"49.gif"_s);
    EXPECT_TRUE(result.contains(u"\"file:///b/49.gif\""));
    EXPECT_TRUE(result.contains(u"<img src=\"50.gif\">"));
    // An unterminated tag at the end does not read past the text.
    EXPECT_EQ(TheFindReplaceManager().RewriteImagesForDisplay(u"<img src=\"x"_s, &values, u"/b/"_s, &count),
              u"<img src=\"file:///b/x"_s);
}
