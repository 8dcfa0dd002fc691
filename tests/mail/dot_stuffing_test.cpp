/*
 * Checks that dot stuffing for SMTP transfer can be undone without loss, in the byte functions,
 * whose names end in A, and in their UTF-16 twins. One table is run in both directions, fixed
 * texts then cover undoing alone and the helpers that add or remove the end-of-data text, and
 * random bodies look for combinations the tables lack. The boolean argument decides whether that
 * text, CR LF dot CR LF, is added or removed along with the dots.
 */
#include "mail/dot_stuffing.h"

#include <QRandomGenerator>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Every row is used in both directions, so a new row must have a stuffed form that turns back into
// exactly its plain form.
struct StuffingCase {
    const char* name;
    const char* plain;    // as written by the user
    const char* stuffed;  // ApplyDotStuffing without the end line
};

// RFC 5321 section 4.5.2: a line beginning with "." gets one more; only CR LF starts a line.
const StuffingCase kStuffingCases[] = {
    {"empty", "", ""},
    {"no dots", "Hello\r\nWorld\r\n", "Hello\r\nWorld\r\n"},
    {"first line begins with a dot", ".hidden\r\nnext", "..hidden\r\nnext"},
    {"line of one dot", "a\r\n.\r\nb", "a\r\n..\r\nb"},
    {"line of two dots", "a\r\n..\r\nb", "a\r\n...\r\nb"},
    {"dot inside a line", "a.b\r\nc. d", "a.b\r\nc. d"},
    {"dot after a lone LF", "a\n.b", "a\n.b"},
    {"dot after a lone CR", "a\r.b", "a\r.b"},
    {"dot at the very end", "a\r\n.", "a\r\n.."},
    {"only a dot", ".", ".."},
    {"dots on consecutive lines", ".\r\n.\r\n.", "..\r\n..\r\n.."},
};

TEST(DotStuffing, ApplyAndUndoTable)
{
    for (const auto& c : kStuffingCases) {
        const QByteArray plain(c.plain);
        const QByteArray stuffed(c.stuffed);
        EXPECT_EQ(ApplyDotStuffingA(plain, false), stuffed) << c.name;
        // The end text is added in full even when the body already ends in CR LF, so such a body
        // goes out with an empty line before the final dot. This is what lets the undo give back
        // the body's own last line end.
        EXPECT_EQ(ApplyDotStuffingA(plain, true), stuffed + "\r\n.\r\n") << c.name;
        EXPECT_EQ(UndoDotStuffingA(stuffed, false), plain) << c.name;
        EXPECT_EQ(UndoDotStuffingA(stuffed + "\r\n.\r\n", true), plain) << c.name;
        // The UTF-16 twins behave the same.
        EXPECT_EQ(ApplyDotStuffing(QString::fromLatin1(plain), true), QString::fromLatin1(stuffed + "\r\n.\r\n"))
            << c.name;
        EXPECT_EQ(UndoDotStuffing(QString::fromLatin1(stuffed + "\r\n.\r\n"), true), QString::fromLatin1(plain))
            << c.name;
    }
}

TEST(DotStuffing, UndoDropsOnlyTheFirstDotOfALine)
{
    EXPECT_EQ(UndoDotStuffingA("..x\r\n..\r\n.\r\ny", false), QByteArray(".x\r\n.\r\n\r\ny"));
    // Without the flag the end line is just a line of one dot: it becomes an empty line.
    EXPECT_EQ(UndoDotStuffingA("a\r\n.\r\n", false), QByteArray("a\r\n\r\n"));
    EXPECT_EQ(UndoDotStuffing(u"日本\r\n..語"_s, false), u"日本\r\n.語"_s);
}

TEST(DotStuffing, EndOfDataLine)
{
    // The end text goes only if its first occurrence also closes the input, so a text holding it
    // twice comes back whole. Input that begins with dot CR LF counts as having no data, whatever
    // follows.
    struct {
        const char* name;
        const char* text;
        const char* stripped;
    } const cases[] = {
        {"empty", "", ""},
        {"end line alone", ".\r\n", ""},
        {"end line alone with more behind", ".\r\nrest", ""},
        {"final end line", "body\r\n.\r\n", "body"},
        {"exactly the end text", "\r\n.\r\n", ""},
        {"no end line", "body\r\n", "body\r\n"},
        {"end text earlier as well keeps its end", "a\r\n.\r\nb\r\n.\r\n", "a\r\n.\r\nb\r\n.\r\n"},
        {"end text not at the end", "a\r\n.\r\nb", "a\r\n.\r\nb"},
        {"too short", "\n.\r\n", "\n.\r\n"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(StripEndOfDataA(c.text), QByteArray(c.stripped)) << c.name;
        EXPECT_EQ(StripEndOfData(QString::fromLatin1(c.text)), QString::fromLatin1(c.stripped)) << c.name;
    }
    EXPECT_EQ(EnsureEndOfData(u"a\r\n.\r\n"_s), u"a\r\n.\r\n"_s);
    // A line end already present is not reused: all five characters are added.
    EXPECT_EQ(EnsureEndOfData(u"a\r\n"_s), u"a\r\n\r\n.\r\n"_s);
    EXPECT_EQ(EnsureEndOfData(QString()), u"\r\n.\r\n"_s);
}

TEST(DotStuffing, InputIsLeftUnchanged)
{
    const QByteArray input = ".a\r\n.b";
    const QByteArray copy = input;
    (void)ApplyDotStuffingA(input, true);
    (void)UndoDotStuffingA(input, true);
    EXPECT_EQ(input, copy);
}

// Any body over an alphabet rich in dots and line-end pieces comes back from the transfer form,
// unless it holds the end-of-data text itself (which transfer form cannot carry unstuffed).
TEST(DotStuffing, RandomBodiesRoundTrip)
{
    // The fixed seed repeats the same bodies on every run, so a failure can be reproduced.
    QRandomGenerator random(20261214);
    const char alphabet[] = {'.', '.', '\r', '\n', 'a', ' ', '\xE3'};
    int checked = 0;
    for (int round = 0; round < 20000; ++round) {
        QByteArray body;
        const int length = int(random.bounded(40));
        for (int i = 0; i < length; ++i)
            body.append(alphabet[random.bounded(int(sizeof alphabet))]);
        if (body.contains("\r\n.\r\n"))
            continue;
        ++checked;
        const QByteArray transfer = ApplyDotStuffingA(body, true);
        ASSERT_TRUE(transfer.endsWith("\r\n.\r\n"));
        // With the closing five bytes cut off, no end text may remain, or a receiver would stop
        // reading inside the body.
        ASSERT_FALSE(transfer.left(transfer.size() - 5).contains("\r\n.\r\n")) << body.toPercentEncoding().constData();
        ASSERT_EQ(UndoDotStuffingA(transfer, true), body) << body.toPercentEncoding().constData();
        const QString text = QString::fromLatin1(body);
        ASSERT_EQ(UndoDotStuffing(ApplyDotStuffing(text, true), true), text);
    }
    // Skipped rounds are not counted, so this keeps the test from passing with hardly any body
    // compared.
    EXPECT_GT(checked, 15000);
}

}  // namespace
