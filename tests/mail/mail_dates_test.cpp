/*
 * Checks mail text and date helpers against exact strings: quoted-printable encoding, unique ids,
 * Date headers, mbox splitting and formats with Japanese era years. Mbox splitting and the era
 * formats also read global settings, which the tests overwrite first where the outcome depends on
 * them. Results tied to the clock or the zone are handled by bracketing the time, setting the
 * zone, or building the input from local wall-clock values.
 */
#include "foundation/mailer_settings.h"
#include "mail/mail_dates.h"
#include "support/scoped_setting.h"
#include "support/scoped_time_zone.h"
#include "foundation/text_printers.h"

#include <QDateTime>

#include <gtest/gtest.h>
#include <array>
#include <cstdlib>
#include <ctime>
#include <string>
#include <ostream>

using namespace Qt::StringLiterals;

namespace {

// Turns a wall-clock time in the machine's own zone into epoch seconds. The formatter prints local
// time, so 15:04 given here comes back as 15:04 whatever the zone.
qint64 LocalTime(int year, int month, int day, int hour, int minute)
{
    return QDateTime(QDate(year, month, day), QTime(hour, minute), Qt::LocalTime).toSecsSinceEpoch();
}

// Sets the era and AM/PM settings to their catalogue defaults for one test.
class EraSettings : public ::testing::Test {
protected:
    // GoogleTest constructs the fixture's members before calling this, so the scoped settings
    // exist when the prefixes change. Clearing the AM and PM strings keeps a value assigned in one
    // test from reaching the next test of this fixture.
    void SetUp() override
    {
        HeiseiPrefixRoma = u"H"_s;
        HeiseiPrefixKanji = u"平成"_s;
        MacAmStr.clear();
        MacPmStr.clear();
    }
    const ScopedSetting<QString> roma_{HeiseiPrefixRoma}, kanji_{HeiseiPrefixKanji};
};

}  // namespace

TEST(QuotedPrintableEncoding, SoftBreaksWhiteSpaceAndEscapes)
{
    // The soft break comes after 70 characters and its = is the 71st: 100 letters give 70, the
    // break, then 30.
    EXPECT_EQ(EncodeQuotedPrintable(QByteArray(100, 'a')), QByteArray(70, 'a') + "=\r\n" + QByteArray(30, 'a'));
    EXPECT_EQ(EncodeQuotedPrintable("a b\r\n"), QByteArray("a b\r\n"));
    // A space or tab must not end a line bare, so a soft break follows it, even right before a
    // real CRLF. A lone LF or CR is data and gets escaped.
    EXPECT_EQ(EncodeQuotedPrintable("a "), QByteArray("a =\r\n"));
    EXPECT_EQ(EncodeQuotedPrintable("a\t\r\nb"), QByteArray("a\t=\r\n\r\nb"));
    EXPECT_EQ(EncodeQuotedPrintable("\n"), QByteArray("=0A"));
    EXPECT_EQ(EncodeQuotedPrintable("x\ry"), QByteArray("x=0Dy"));
    EXPECT_EQ(EncodeQuotedPrintable("1+1=2"), QByteArray("1+1=3D2"));
    EXPECT_EQ(EncodeQuotedPrintable(QByteArrayView("\x00\xff", 2)), QByteArray("=00=FF"));
    EXPECT_EQ(EncodeQuotedPrintable(""), QByteArray());
    // An escape that passes 70 still ends its line: 69 letters and "=3D" give 72 characters.
    EXPECT_EQ(EncodeQuotedPrintable(QByteArray(69, 'a') + "=b"), QByteArray(69, 'a') + "=3D=\r\nb");
    EXPECT_EQ(EncodeQuotedPrintableString(u"caf\u00e9 "_s), u"caf=E9 =\r\n");
    EXPECT_EQ(ToHexPair(0x0a), QByteArray("0A"));
}

TEST(QuotedPrintableEncoding, InputAbove20MiBComesBackUnchanged)
{
    // A lone LF would become =0A if encoded, so equal bytes show that the encoder left the input
    // alone.
    const QByteArray big(20 * 1024 * 1024 + 1, '\n');
    EXPECT_EQ(EncodeQuotedPrintable(big), big);
}

TEST(UniqueIds, TimeDigitsRandomTailAndSeed)
{
    // The second may change between the calls, so the 14 time digits may match either reading. The
    // other 11 characters are the random tail.
    const QString before = QDateTime::currentDateTime().toString(u"yyyyMMddHHmmss");
    const QString id = MakeUniqueId(u"");
    const QString after = QDateTime::currentDateTime().toString(u"yyyyMMddHHmmss");
    ASSERT_EQ(id.size(), 25);
    EXPECT_TRUE(id.first(14) == before || id.first(14) == after) << id.toStdString();
    const QString alphabet = u"0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ'$!+_&-%#=?"_s;
    // An eleven-character seed adds 31 - 25 = 6 characters, a two-character one adds 2. The
    // alphabet has no dot, so the dot of the seed must not reach the id.
    const QString seeded = MakeUniqueId(u"taro.yamada");
    ASSERT_EQ(seeded.size(), 31);
    for (QChar c : seeded)
        EXPECT_TRUE(alphabet.contains(c));
    EXPECT_EQ(MakeUniqueId(u"ab").size(), 27);
    EXPECT_NE(MakeUniqueId(u"same"), MakeUniqueId(u"same"));  // the counter changes the seed

    const QString line = MakeNewsMessageIdLine(u"Taro <taro@example.jp>"_s, u"news.example.jp");
    EXPECT_TRUE(line.startsWith(u"Message-Id: <"));
    EXPECT_TRUE(line.endsWith(u"@news.example.jp>\r\n"));
    // 13 is "Message-Id: <", 29 is an unseeded id of 25 plus four for the seed, and 19 is
    // "@news.example.jp>" with its CRLF. Without an address there is no seed, which leaves 25.
    EXPECT_EQ(line.size(), 13 + 29 + 19);
    EXPECT_EQ(MakeNewsMessageIdLine(u"no address"_s, u"d").size(), 13 + 25 + 5);
}

TEST(DateHeaderLines, FixedZoneAndLocalZone)
{
    EXPECT_EQ(BuildDateHeaderLineFixedZone(1134367440, false), u"Date: Mon, 12 Dec 2005 15:04:00 +0900");
    // -1 prints as the epoch itself, midnight UTC moved nine hours, not as the second before it.
    // Passing true leaves out the "Date: " prefix.
    EXPECT_EQ(BuildDateHeaderLineFixedZone(-1, true), u"Thu, 01 Jan 1970 09:00:00 +0900");
    const QString local = BuildDateHeaderLine(1134367440, false);
    EXPECT_TRUE(local.startsWith(u"Date: ")) << local.toStdString();
    EXPECT_TRUE(local.contains(u" Dec 2005 ")) << local.toStdString();
    const QString zone = local.section(u' ', -1);
    EXPECT_TRUE(zone == u"GMT" || (zone.size() == 5 && (zone[0] == u'+' || zone[0] == u'-')));
}

TEST(DateHeaderLines, UtcOffsetOfTheLocalZone)
{
    // POSIX zone strings name the offset west of UTC, so "JST-9" is nine hours east.
    const struct {
        const char* zone;
        const char16_t* expected;
    } cases[] = {
        {"JST-9", u"+0900"}, {"UTC0", u"GMT"}, {"EST5", u"-0500"}, {"IST-5:30", u"+0530"}, {"NST+3:30", u"-0330"},
    };
    ScopedTimeZone zone("UTC0");
    for (const auto& entry : cases) {
        zone.Set(entry.zone);
        EXPECT_EQ(FormatUtcOffset(), QString::fromUtf16(entry.expected)) << entry.zone;
    }
}

TEST(DateHeaderLines, ZonePartOfADateValue)
{
    EXPECT_EQ(GetDateZonePart(u"Mon, 12 Dec 2005 15:04:05 +0900 (JST)"), u"+0900 (JST)");
    EXPECT_EQ(GetDateZonePart(u"Mon, 12 Dec 2005 15:04:05 +0900"), u"+0900");
    EXPECT_EQ(GetDateZonePart(u"12 Dec 2005 15:04:05 +0900"), u"+0900");
    EXPECT_EQ(GetDateZonePart(u"12 Dec 2005 15:04:05 -0500 (EST)"), u"-0500 (EST)");
    // Without a time there is no zone part. In the next case the zone is present, but day 45 makes
    // the date invalid and the result is empty too.
    EXPECT_EQ(GetDateZonePart(u"Mon, 12 Dec 2005"), u"");
    EXPECT_EQ(GetDateZonePart(u"Mon, 45 Dec 2005 15:04:05 +0900"), u"");
    EXPECT_EQ(GetDateZonePart(u""), u"");
}

TEST(MboxSplitting, MessagesBetweenFromLines)
{
    // 1 makes the match case-sensitive, so "from me" stays in the first body. A separator needs no
    // blank line before it: "From c@d" follows body text directly and still starts a message.
    const ScopedSetting caseMboxSeparator(CaseMboxSeparator, 1);
    const QByteArray mbox
        = "From a@b Mon\r\nSubject: 1\r\n\r\nbody\r\nfrom me\r\nFrom c@d Tue\r\nSubject: 2\r\n"
          "\r\nFrom x\r\nSubject: 3\r\n";
    EXPECT_EQ(CountMboxMessages(mbox.constData(), mbox.size()), 3);
    std::array<QByteArray, 5> messages;
    messages[4] = "stale";
    // The last two arguments are the index of the first message wanted and the greatest number to
    // return. Messages come back without their "From " line, and the stale fifth slot is emptied.
    EXPECT_EQ(SplitMboxMessages(mbox.constData(), mbox.size(), messages, 0, 5), 3);
    EXPECT_EQ(messages[0], QByteArray("Subject: 1\r\n\r\nbody\r\nfrom me\r\n"));
    EXPECT_EQ(messages[1], QByteArray("Subject: 2\r\n\r\n"));
    EXPECT_EQ(messages[2], QByteArray("Subject: 3\r\n"));
    EXPECT_TRUE(messages[4].isEmpty());

    EXPECT_EQ(SplitMboxMessages(mbox.constData(), mbox.size(), messages, 1, 1), 1);
    EXPECT_EQ(messages[0], QByteArray("Subject: 2\r\n\r\n"));
    EXPECT_EQ(SplitMboxMessages(mbox.constData(), mbox.size(), messages, 2, 5), 1);
    EXPECT_EQ(messages[0], QByteArray("Subject: 3\r\n"));
    EXPECT_EQ(SplitMboxMessages(mbox.constData(), mbox.size(), messages, 3, 5), 0);

    CaseMboxSeparator = 0;  // now "from me" separates too
    EXPECT_EQ(CountMboxMessages(mbox.constData(), mbox.size()), 4);
    EXPECT_EQ(SplitMboxMessages(mbox.constData(), mbox.size(), messages, 0, 5), 4);
    EXPECT_EQ(messages[0], QByteArray("Subject: 1\r\n\r\nbody\r\n"));
    EXPECT_TRUE(messages[1].isEmpty());  // "from me" is followed straight by the next "From " line
    EXPECT_EQ(messages[2], QByteArray("Subject: 2\r\n\r\n"));
}

TEST(MboxSplitting, ShortTruncatedAndEmptyData)
{
    std::array<QByteArray, 3> messages;
    EXPECT_EQ(SplitMboxMessages("abc", 3, messages, 0, 3), 1);
    EXPECT_EQ(messages[0], QByteArray("abc"));
    EXPECT_EQ(SplitMboxMessages("abc", 3, messages, 1, 3), 0);
    EXPECT_EQ(SplitMboxMessages("abc", 0, messages, 0, 3), 0);
    EXPECT_EQ(SplitMboxMessages(nullptr, 9, messages, 0, 3), 0);
    EXPECT_EQ(SplitMboxMessages("abc", 3, messages, 0, 0), 0);
    EXPECT_EQ(SplitMboxMessages("abcdefghij", 10, messages, 0, 99), 1);  // maximum beyond the array
    const QByteArray truncated = "From a@b Mon";                         // "From " line without its end
    EXPECT_EQ(SplitMboxMessages(truncated.constData(), truncated.size(), messages, 0, 3), 0);
    // The explicit 22 keeps the NUL from ending the data: 13 for the first message, 8 for "From y"
    // with its CRLF, 1 for "z".
    const QByteArray withNul("Subject: \0x\r\nFrom y\r\nz", 22);
    EXPECT_EQ(SplitMboxMessages(withNul.constData(), withNul.size(), messages, 0, 3), 2);
    EXPECT_EQ(messages[0], QByteArray("Subject: \0x\r\n", 13));
    EXPECT_EQ(messages[1], QByteArray("z"));
    EXPECT_EQ(CountMboxMessages(nullptr, 0), 0);
    EXPECT_EQ(CountMboxMessages("ab", 2), 1);
}

TEST_F(EraSettings, OwnCodesWithTheDefaultSettings)
{
    const qint64 time = LocalTime(2005, 12, 12, 15, 4);
    // The era year is 2005 - 1988 = 17, and %i is the 12-hour clock in two digits, so 15 becomes
    // 03.
    EXPECT_EQ(FormatDateTimeAmPm(u"%g %m %d %P %i %M", time, false), u"H17 12 12 午後 03 04");
    EXPECT_EQ(FormatDateTimeAmPm(u"%G年%m月%d日(%e)", time, true), u"平成17年12月12日(月)");
    EXPECT_EQ(FormatDateTimeAmPm(u"%G", time, false), u"17");
    // Five past midnight gives 00, not 12. %% turns into a percent sign before the e is looked at,
    // so no weekday appears.
    EXPECT_EQ(FormatDateTimeAmPm(u"%P%i:%M %%e %Y", LocalTime(2005, 12, 12, 0, 5), false), u"午前00:05 %e 2005");
    MacAmStr = u"AM"_s;
    EXPECT_EQ(FormatDateTimeAmPm(u"%P", LocalTime(2005, 12, 12, 11, 59), false), u"AM");
    EXPECT_EQ(FormatDateTimeAmPm(u"%a, %d %b %Y", time, false), u"Mon, 12 Dec 2005");
    EXPECT_EQ(FormatDateTimeAmPm(u"%Y/%m/%d %H:%M", -1, false), u"1970/01/01 10:00");
    EXPECT_EQ(FormatDateTimeAmPm(u"", time, false), u"");
    EXPECT_EQ(FormatDateTimeAmPm(u"no codes", time, false), u"no codes");
    EXPECT_EQ(FormatDateTimeAmPm(u"trailing %", time, false), u"trailing %");
    const QString longFormat = QString(5000, u'x') + u"%Y"_s;
    EXPECT_EQ(FormatDateTimeAmPm(longFormat, time, false), QString(5000, u'x') + u"2005"_s);
}

TEST_F(EraSettings, EraYearsAcrossTheBoundaries)
{
    struct Row {
        int year, month, day;
        const char16_t* letter;
        const char16_t* name;
    };
    // H years are the year less 1988 and R years the year less 2018, so 2019 is H31 up to 30 April
    // and R1 from 1 May. 1988 has no era here and prints as the plain year.
    const Row rows[] = {
        {1988, 12, 31, u"1988", u"1988"}, {1989, 1, 8, u"H1", u"平成1"},   {2019, 4, 30, u"H31", u"平成31"},
        {2019, 5, 1, u"R1", u"令和1"},    {2019, 12, 31, u"R1", u"令和1"}, {2020, 1, 1, u"R2", u"令和2"},
        {2026, 12, 14, u"R8", u"令和8"},
    };
    for (const Row& row : rows) {
        const qint64 time = LocalTime(row.year, row.month, row.day, 12, 0);
        EXPECT_EQ(FormatDateTimeAmPm(u"%g", time, false), QStringView(row.letter).toString())
            << row.year << "-" << row.month;
        EXPECT_EQ(FormatDateTimeAmPm(u"%G", time, true), QStringView(row.name).toString())
            << row.year << "-" << row.month;
    }
    EXPECT_EQ(FormatDateTimeAmPm(u"%g", LocalTime(2019, 4, 30, 23, 59), false), u"H31");
    EXPECT_EQ(FormatDateTimeAmPm(u"%g", LocalTime(2019, 5, 1, 0, 0), false), u"R1");
}
