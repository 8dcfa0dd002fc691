/*
 * Checks RewriteImagesForSending, which replaces references to allowed local images with cid: ids
 * and reports the paths, the ids and their number. The fixture allows three paths in a temporary
 * folder, and references to other files must stay as written. ScanImgTag and ScanBodyTag, which
 * find the value inside one tag, are tested on their own.
 */
#include "mail/html_image_references.h"

#include "support/modal_recorder.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

class SendingRewrite : public ::testing::Test {
protected:
    // No image file is created here: the tests work on the allowed paths alone. A failed assertion
    // in SetUp keeps the test body from running.
    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid());
        base = folder.path();
        for (const char* name : {"a.gif", "b.png", "bg.jpg"})
            TheFindReplaceManager().AllowInlineImage(base + u'/' + QString::fromLatin1(name));
    }
    // The allowed paths live in a shared manager, so they are cleared here or the next test would
    // start with them.
    void TearDown() override { TheFindReplaceManager().ClearAllowedInlineImages(); }
    QTemporaryDir folder;
    QString base;
};

TEST_F(SendingRewrite, AllowedReferencesBecomeContentIds)
{
    // Lower-case tag, an unquoted value ending at a blank, percent escapes, and the body's
    // background first although it comes later in the text.
    const QString html
        = u"<img src=file://%1/a.gif width=3><IMG SRC=\"file://%1/b%2Epng\">"
          "<img src=\"http://x/remote.gif\"><BODY background=\"%1/bg.jpg\">"_s.arg(base);
    QStringList paths;
    QStringList ids;
    int count = -1;
    const QString rewritten = TheFindReplaceManager().RewriteImagesForSending(html, &paths, &ids, &count);
    // The ids are indexed below, so a wrong count must end the test here.
    ASSERT_EQ(count, 3);
    // arg() with one argument fills only the lowest marker, %1, so "%2E" stays in the HTML as an
    // escape and has to be decoded to give b.png.
    EXPECT_EQ(paths, QStringList({base + u"/bg.jpg"_s, base + u"/a.gif"_s, base + u"/b.png"_s}));
    // Paths and ids share their order: bg.jpg comes first, so its id is ids[0] although its tag is
    // last.
    EXPECT_EQ(rewritten,
              u"<img src=cid:%1 width=3><IMG SRC=\"cid:%2\"><img src=\"http://x/remote.gif\">"
              "<BODY background=\"cid:%3\">"_s.arg(ids[1], ids[2], ids[0]));
    EXPECT_TRUE(TheFindReplaceManager().HasLocalInlineImages(html));
}

TEST_F(SendingRewrite, OtherLocalReferencesStayAndAreNotRead)
{
    // With the folder /tmp/x the second reference reads /tmp/x/../x/a.gif, which is the allowed
    // /tmp/x/a.gif.
    const QString html
        = u"<img src=\"file:///etc/passwd\"><img src=\"%1/../%2/a.gif\">"
          "<img src=\"HTTP://x/a.gif\"><img src=\"cid:part1\"><img src=\"\">"_s.arg(base, QDir(base).dirName());
    QStringList paths;
    int count = -1;
    // The second spelling resolves to an allowed file, so it is the only one carried.
    const QString rewritten = TheFindReplaceManager().RewriteImagesForSending(html, &paths, nullptr, &count);
    EXPECT_EQ(count, 1);
    EXPECT_TRUE(rewritten.startsWith(u"<img src=\"file:///etc/passwd\"><img src=\"cid:"_s));
    EXPECT_TRUE(rewritten.endsWith(u"<img src=\"HTTP://x/a.gif\"><img src=\"cid:part1\"><img src=\"\">"_s));
    EXPECT_FALSE(TheFindReplaceManager().HasLocalInlineImages(u"<img src=\"/etc/passwd\">"_s));
    EXPECT_TRUE(TheFindReplaceManager().RewriteImagesForSending(QString(), &paths, nullptr, &count).isEmpty());
    EXPECT_EQ(count, 0);
}

TEST_F(SendingRewrite, AtMostFiftyImagesWithANotice)
{
    QString html;
    for (int i = 0; i < 52; ++i)
        html += u"<img src=\"%1/a.gif\">"_s.arg(base);
    ModalRecorder boxes;
    int count = 0;
    const QString rewritten = TheFindReplaceManager().RewriteImagesForSending(html, nullptr, nullptr, &count);
    // Repeats of one file count separately: 50 of the 52 tags are changed, and the user is told
    // once.
    EXPECT_EQ(count, 50);
    EXPECT_EQ(rewritten.count(u"cid:"_s), 50);
    EXPECT_EQ(boxes.count(), 1);
}

TEST_F(SendingRewrite, ScanTags)
{
    const QString html = u"<IMG\tSRC=\"x.gif\" alt=y>rest<body background=bg.gif>"_s;
    QString value;
    qsizetype position = 0;
    // The scan returns the index just past ">", from which a caller can go on.
    EXPECT_EQ(TheFindReplaceManager().ScanImgTag(html, 0, &value, &position), html.indexOf(u'>') + 1);
    EXPECT_EQ(value, u"x.gif"_s);
    EXPECT_EQ(position, html.indexOf(u"x.gif"_s));
    const qsizetype body = html.indexOf(u"<body"_s);
    EXPECT_EQ(TheFindReplaceManager().ScanBodyTag(html, body, &value, &position), html.size());
    EXPECT_EQ(value, u"bg.gif"_s);
    // value still holds bg.gif from the call before, so it must be cleared when the tag has no
    // src.
    TheFindReplaceManager().ScanImgTag(u"<img alt=x>"_s, 0, &value, &position);
    EXPECT_TRUE(value.isEmpty());
    EXPECT_EQ(position, -1);
}

}  // namespace
