// The query's macro forms: the recorded block against bytes written by hand (both sizes, and the
// cut and unterminated ones refused), and the "DoQuery" statement's 18 arguments both ways.

#include "rules/search/query_settings_block.h"

#include <QDate>
#include <QDateTime>
#include <QTime>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Appends the value lowest byte first, whatever the machine's own order: 6 becomes 06 00 00 00.
void PutU32(QByteArray* out, quint32 v)
{
    for (int i = 0; i < 4; ++i)
        out->append(char((v >> (8 * i)) & 0xFF));
}

// The same order over eight bytes. The cast to unsigned keeps the shift well defined for a
// negative value.
void PutI64(QByteArray* out, qint64 v)
{
    for (int i = 0; i < 8; ++i)
        out->append(char((quint64(v) >> (8 * i)) & 0xFF));
}

// The block of the text "会議" with every head field numbered, written without the code under test.
QByteArray HandBlock(bool longForm)
{
    QByteArray block;
    // Nine 32-bit fields, 36 bytes. HandSettings holds the same values by name, so a change to one
    // needs the same change in the other.
    const quint32 head[] = {1, 0, 1, 0, 3, 6, 1, 0, 1};
    for (quint32 v : head)
        PutU32(&block, v);
    // The length is given because the literal contains zero bytes and would otherwise be cut at
    // the first one.
    block += QByteArray("\x1a\x4f\x70\x8b\x00\x00", 6);  // U+4F1A U+8B70, terminator
    if (longForm) {
        PutI64(&block, 1765238400);
        PutI64(&block, 1765324800);
        // The on/off limits, then the zero-based mark index. The third value is the one flag
        // HandSettings leaves unset, unreadOnly.
        const quint32 tail[] = {1, 1, 0, 1, 1, 2};
        for (quint32 v : tail)
            PutU32(&block, v);
    }
    return block;
}

QuerySettingsBlock HandSettings()
{
    QuerySettingsBlock s;
    s.matchCase = 1;
    s.regularExpression = 1;
    s.range = 3;
    s.place = 6;
    s.andOr = 1;
    s.keepPosition = 1;
    s.text = u"会議"_s;
    s.startDate = 1765238400;
    s.endDate = 1765324800;
    s.startOn = 1;
    s.endOn = 1;
    s.readOnly = 1;
    s.markOn = 1;
    s.markIndex = 2;
    return s;
}

TEST(QuerySettingsBlock, WritesAndReadsTheBytesOfTheLongForm)
{
    const QByteArray block = HandBlock(true);
    // 36 bytes of head, 2 of terminator, 16 of dates and 24 of tail make 78; the two characters
    // add 4.
    ASSERT_EQ(block.size(), 78 + 2 * 2);
    EXPECT_EQ(MakeQuerySettingsBlock(HandSettings()), block);
    QuerySettingsBlock read;
    ASSERT_TRUE(ReadQuerySettingsBlock(block, 0, &read));
    EXPECT_EQ(read, HandSettings());
}

TEST(QuerySettingsBlock, ShortFormTakesNowAndNoLimits)
{
    const QByteArray block = HandBlock(false);
    ASSERT_EQ(block.size(), 38 + 2 * 2);
    QuerySettingsBlock read;
    // The short form carries no dates, so the time passed in becomes both start and end.
    ASSERT_TRUE(ReadQuerySettingsBlock(block, 1800000000, &read));
    EXPECT_EQ(read.text, u"会議"_s);
    EXPECT_EQ(read.place, 6);
    EXPECT_EQ(read.startDate, 1800000000);
    EXPECT_EQ(read.endDate, 1800000000);
    EXPECT_EQ(read.startOn + read.endOn + read.unreadOnly + read.readOnly + read.markOn, 0);
    EXPECT_EQ(read.markIndex, -1);
}

TEST(QuerySettingsBlock, RefusesBlocksOfAnyOtherShape)
{
    const QByteArray whole = HandBlock(true);
    // Swaps the terminator for two more characters: 42 - 2 + 4 = 44 bytes without a zero unit
    // after the head.
    QByteArray unterminated = HandBlock(false);
    unterminated.chop(2);
    unterminated += QByteArray("\x41\x00\x42\x00", 4);
    const QByteArray cases[] = {
        QByteArray(),
        whole.left(36),
        whole.left(whole.size() - 1),  // cut inside the tail
        whole + QByteArray(2, '\0'),   // longer than either form
        unterminated,                  // the text runs to the end
        HandBlock(false).left(39),     // cut inside the text
    };
    for (const QByteArray& block : cases) {
        // Filled beforehand so that the last check can show a refused block leaves the caller's
        // settings untouched.
        QuerySettingsBlock read = HandSettings();
        EXPECT_FALSE(ReadQuerySettingsBlock(block, 0, &read)) << block.size();
        EXPECT_EQ(read, HandSettings());
    }
}

TEST(DoQueryStatement, ArgumentsOfARecordedBlock)
{
    QuerySettingsBlock s = HandSettings();
    // Local midnights replace the fixed seconds, so the dates in the expected text come out the
    // same in every time zone.
    s.startDate = QDateTime(QDate(2026, 12, 9), QTime(0, 0)).toSecsSinceEpoch();
    s.endDate = QDateTime(QDate(2026, 12, 10), QTime(0, 0)).toSecsSinceEpoch();
    // The statement puts seven flags before range and place, while the block has four before and
    // three after. The mark is written one higher than its index, so 2 becomes 3; index 8 becomes
    // 100 and -1 becomes 0.
    EXPECT_EQ(QuerySettingsToMacroText(MakeQuerySettingsBlock(s)),
              u"TRUE , FALSE , TRUE , FALSE , TRUE , FALSE , TRUE , 3 , 6 , \"会議\" , \"2026/12/09\" , "
              "\"2026/12/10\" , TRUE , TRUE , FALSE , TRUE , TRUE , 3"_s);
    s.markIndex = 8;
    EXPECT_TRUE(QuerySettingsToMacroText(MakeQuerySettingsBlock(s)).endsWith(u" , 100"_s));
    s.markIndex = -1;
    EXPECT_TRUE(QuerySettingsToMacroText(MakeQuerySettingsBlock(s)).endsWith(u"TRUE , 0"_s));
    EXPECT_TRUE(QuerySettingsToMacroText(QByteArray("\x01")).isEmpty());
}

// A full argument list with the mark left open. The search text is at index 9, which the length
// test below replaces.
QStringList Arguments(const QString& mark)
{
    return {u"TRUE"_s,  u"FALSE"_s, u"FALSE"_s, u"FALSE"_s,    u"TRUE"_s,       u"FALSE"_s,
            u"FALSE"_s, u"3"_s,     u"6"_s,     u"{s=会議}"_s, u"2026/12/09"_s, u"2026/12/10"_s,
            u"TRUE"_s,  u"FALSE"_s, u"FALSE"_s, u"FALSE"_s,    u"TRUE"_s,       mark};
}

TEST(DoQueryStatement, ReadsEighteenArgumentsAndOnlyThose)
{
    QuerySettingsBlock s;
    ASSERT_TRUE(QuerySettingsFromMacroArguments(Arguments(u"3"_s), &s));
    EXPECT_EQ(s.matchCase, 1);
    EXPECT_EQ(s.andOr, 1);
    EXPECT_EQ(s.range, 3);
    EXPECT_EQ(s.place, 6);
    EXPECT_EQ(s.text, u"{s=会議}"_s);
    EXPECT_EQ(s.startDate, QDateTime(QDate(2026, 12, 9), QTime(0, 0)).toSecsSinceEpoch());
    EXPECT_EQ(s.startOn, 1);
    EXPECT_EQ(s.markOn, 1);
    EXPECT_EQ(s.markIndex, 2);

    // Marks 1 to 8 map to one less and 100 maps to 8. 9 and 99 fall back to index 0, while 0, 101
    // and -3 give -1. The same settings object is reused, so each call must overwrite the index
    // left by the one before.
    struct {
        QString mark;
        int index;
    } const marks[] = {{u"1"_s, 0},  {u"8"_s, 7},  {u"100"_s, 8},  {u"9"_s, 0},
                       {u"99"_s, 0}, {u"0"_s, -1}, {u"101"_s, -1}, {u"-3"_s, -1}};
    for (const auto& m : marks) {
        ASSERT_TRUE(QuerySettingsFromMacroArguments(Arguments(m.mark), &s));
        EXPECT_EQ(s.markIndex, m.index) << m.mark.toStdString();
    }

    QStringList seventeen = Arguments(u"1"_s);
    seventeen.removeLast();
    EXPECT_FALSE(QuerySettingsFromMacroArguments(seventeen, &s));
    EXPECT_FALSE(QuerySettingsFromMacroArguments(Arguments(u"1"_s) << u"x"_s, &s));

    QStringList longText = Arguments(u"1"_s);
    // A search text of 100 characters is not refused but cut to its first 80.
    longText[9] = QString(100, u'あ');
    ASSERT_TRUE(QuerySettingsFromMacroArguments(longText, &s));
    EXPECT_EQ(s.text.size(), 80);
}

}  // namespace
