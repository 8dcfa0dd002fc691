/*
 * These tests pin down how mail date text becomes a time value plus a separate zone correction,
 * along with the zone, month, elapsed-time and day-count helpers around that. The parser reads the
 * date fields as local standard time, while the correction is the token's UTC offset plus the
 * local bias, both in minutes. Results therefore depend on the process time zone and on two global
 * settings, so tests that need a given zone set it up before calling anything. Expected numbers
 * are fixed constants, except where a helper reads the clock.
 */
#include "foundation/date_time.h"
#include "foundation/mailer_settings.h"
#include "support/scoped_time_zone.h"
#include "text_printers.h"

#include <QDate>
#include <QRegularExpression>
#include <cstdlib>
#include <ctime>
#include <gtest/gtest.h>

namespace {

// Daylight saving time in force all year: standard UTC-3, daylight UTC-2.
constexpr const char* kAlwaysDaylight = "XST3XDT,J1/0,J365/25";

}  // namespace

// Expected time values from Python's zoneinfo for the wall-clock fields in Asia/Tokyo.
TEST(ParseRfc822Date, DatesInTokyo)
{
    // The zone must be set before parsing, because both the time value and the correction depend
    // on it.
    ScopedTimeZone zone("Asia/Tokyo");
    const struct {
        const char* text;
        int64_t time;
        // Minutes to subtract from the time to reach the real instant. "01:00:00 GMT" is read as
        // 01:00 in Tokyo, 1797004800, with correction 0 - 540; subtracting -540 * 60 gives
        // 1797037200, which is 01:00 UTC. A missing or unrecognised zone gives 0, so the fields
        // then stand as local time.
        int correction;
    } cases[] = {
        {"Wed, 12 Dec 2026 10:00:00 +0900", 1797037200, 0},
        {"12 Dec 2026 01:00:00 GMT", 1797004800, -540},
        {"Wed, 12 Dec 26 10:00 PST", 1797037200, -480 - 540},
        {"wed,12 dec 2026 10:00:00 -0500", 1797037200, -300 - 540},
        {"Wed, 12 Dec 2026 10:00:00 +0900 (JST)", 1797037200, 0},
        {"12 Dec 2026 10:00:00 +0900 (JST)", 1797037200, 0},
        {"Wed, 12 Dec 126 10:00:00 JST", 1797037200, 0},  // three-digit year: 1900 +
        {"Wed, 12 Dec 2026 10:00:00", 1797037200, 0},     // no zone
        {"Wed, 12 Dec 2026 10:00:00 UT", 1797037200, -540},
        {"Wed, 12 Dec 2026 10:00:00 z", 1797037200, -540},
        {"Wed, 12 Dec 2026 10:00:00 Y", 1797037200, 720 - 540},
        {"Wed, 12 Dec 2026 10:00:00 EDT", 1797037200, -240 - 540},
        {"Wed, 12 Dec 2026 10:00:00 0930", 1797037200, 570 - 540},
        {"Wed, 12 Dec 2026 10:00:00 +2500", 1797037200, 0},  // not a zone
        {"Wed, 12 Dec 2026 10:00:00 +09000", 1797037200, 0},
        {"Wed, 12 Dec 2026 10:00:00 XYZ", 1797037200, 0},
        {"Wed, 12 Dec 2026 24:61:75 +0900", 1797001200, 0},  // fields out of range become 0
        {"Thu, 1 Jan 1960 00:00:00 +0900", -32400, 0},       // held to 1970
        {"Sun, 5 Jan 3500 07:08:09 +0900", 32504018889, 0},  // held to 3000
    };
    for (const auto& c : cases) {
        int64_t time = 0;
        // A value no case expects, so a correction of 0 proves that the parser wrote it.
        int correction = 12345;
        ASSERT_TRUE(ParseRfc822Date(c.text, &time, &correction)) << c.text;
        EXPECT_EQ(time, c.time) << c.text;
        EXPECT_EQ(correction, c.correction) << c.text;
    }
}

TEST(ParseRfc822Date, RejectsWhatIsNoDate)
{
    ScopedTimeZone zone("Asia/Tokyo");
    // The day must lie in 1 to 31, the month must be a three-letter name after the day, the
    // separators must be blanks, and a time of day is required. A bad day is refused outright,
    // unlike an out-of-range hour, minute or second, which becomes 0.
    const char* cases[] = {
        "Wed, 32 Dec 2026 10:00:00 +0900",
        "Wed, 0 Dec 2026 10:00:00 +0900",
        "Wed, 12 Foo 2026 10:00:00 +0900",
        "Wed, 12 December 2026 10:00:00 +0900",
        "12 Dec 2026",
        "12-Dec-2026 10:00:00 +0900",
        "",
        "   ",
        "Wed, Dec 12 2026 10:00:00 +0900",
    };
    for (const char* text : cases) {
        int64_t time = 0;
        // Starts nonzero to show that a failed parse still clears the correction.
        int correction = 7;
        EXPECT_FALSE(ParseRfc822Date(text, &time, &correction)) << text;
        EXPECT_EQ(correction, 0) << text;
    }
}

// Fields are read as local standard time even while daylight saving time is in force: a July
// noon in Berlin is taken as 12:00 UTC+1 (Python: 1782903600), a December noon likewise.
TEST(ParseRfc822Date, FieldsAreStandardTimeInADaylightZone)
{
    ScopedTimeZone zone("Europe/Berlin");
    int64_t time = 0;
    int correction = 0;
    ASSERT_TRUE(ParseRfc822Date("Wed, 1 Jul 2026 12:00:00", &time, &correction));
    EXPECT_EQ(time, 1782903600);
    ASSERT_TRUE(ParseRfc822Date("Tue, 1 Dec 2026 12:00:00", &time, &correction));
    EXPECT_EQ(time, 1796122800);
}

TEST(TimeZoneBias, FromTheTzZone)
{
    // The bias is UTC minus local time, so zones east of Greenwich are negative. It starts at 1,
    // which no zone here yields.
    int minutes = 1;
    {
        ScopedTimeZone zone("Asia/Tokyo");
        EXPECT_EQ(GetTimeZoneBias(&minutes), 1);
        EXPECT_EQ(minutes, -540);
    }
    {
        ScopedTimeZone zone("XST3");
        EXPECT_EQ(GetTimeZoneBias(&minutes), 1);
        EXPECT_EQ(minutes, 180);
    }
    {
        ScopedTimeZone zone(kAlwaysDaylight);
        EXPECT_EQ(GetTimeZoneBias(&minutes), 1);
        EXPECT_EQ(minutes, 120) << "the daylight bias is added while daylight time is in force";
        // The token's 540 is added to the bias in force, 120, giving 660. An unknown token gives 0
        // rather than the bare bias, so it is not treated as UTC.
        EXPECT_EQ(ZoneCorrectionMinutes(u"+0900"), 540 + 120);
        EXPECT_EQ(ZoneCorrectionMinutes(u"bogus"), 0);

        // This setting and the adjustment below are globals and are put back by hand. The checks
        // between are EXPECT, not ASSERT, so a failure still reaches the resets and later tests
        // see the defaults.
        IgnoreSummerTime = 1;
        EXPECT_EQ(GetTimeZoneBias(&minutes), 1);
        EXPECT_EQ(minutes, 180) << "the standard bias only";
        IgnoreSummerTime = 0;
        AdjustingZoneDiffMinutes = -30;
        // GMT contributes 0, the daylight bias 120 and the adjustment -30, which makes 90.
        EXPECT_EQ(ZoneCorrectionMinutes(u"GMT"), 120 - 30);
        AdjustingZoneDiffMinutes = 0;
    }
    {
        ScopedTimeZone zone("Europe/Berlin");
        EXPECT_EQ(GetTimeZoneBias(&minutes), 1);
        // Berlin uses real daylight rules, so the answer depends on the day the test runs.
        EXPECT_TRUE(minutes == -60 || minutes == -120) << minutes;
    }
}

TEST(ZoneTokens, NamesAndNumbers)
{
    // Numbers are hours times 60 plus minutes, with the sign optional: "+0530" is 5 * 60 + 30 =
    // 330. Hours up to 24 and minutes up to 60 pass, so "+2460" is 1500, while "+2500" and "+0061"
    // fail. Surrounding blanks and letter case don't matter.
    const struct {
        const char* token;
        bool ok;
        int minutes;
    } cases[] = {
        {"GMT", true, 0},
        {" jst ", true, 540},
        {"PDT", true, -420},
        {"CST", true, -360},
        {"M", true, -720},
        {"N", true, 60},
        {"A", true, -60},
        {"+0530", true, 330},
        {"-0000", true, 0},
        {"0930", true, 570},
        {"+2460", true, 1500},
        {"+2500", false, 0},
        {"+0061", false, 0},
        {"0900+", false, 0},
        {"", false, 0},
        {"+09000", false, 0},
        {"+093", false, 0},
        {"BST", false, 0},
        // Four letters read as the number 0000: an unknown zone counts as UTC (RFC 2822 4.3).
        {"CEST", true, 0},
    };
    for (const auto& c : cases) {
        // Starts as the opposite of the expected flag, so the check fails if the function leaves
        // it untouched.
        bool ok = !c.ok;
        EXPECT_EQ(ZoneTokenMinutes(QString::fromLatin1(c.token), &ok), c.minutes) << c.token;
        EXPECT_EQ(ok, c.ok) << c.token;
    }
}

TEST(DateHelpers, MonthNumbers)
{
    // The name is found anywhere in the text, whatever its case; 0 means that no month was found.
    EXPECT_EQ(GetMonthNumber(u"xDecx"), 12);
    EXPECT_EQ(GetMonthNumber(u"jan"), 1);
    EXPECT_EQ(GetMonthNumber(u"Dec Jan"), 1) << "table order, not text order";
    EXPECT_EQ(GetMonthNumber(u"De"), 0);
    EXPECT_EQ(GetMonthNumber(u"nothing"), 0);
}

TEST(DateHelpers, Formatting)
{
    EXPECT_EQ(FormatElapsed(100, 100 + 3661), "01:01:01");
    EXPECT_EQ(FormatElapsed(0, 25 * 3600 + 5), "01:00:05") << "hours within the day";
    EXPECT_EQ(FormatTimeLow32(-1), "0");
    // Only the low 32 bits are printed, as a signed number: 0x100000005 loses its top bit and
    // leaves 5, and 0xFFFFFFFE reads as -2. The value -1 is an exception and prints as "0".
    EXPECT_EQ(FormatTimeLow32(0x100000005LL), "5");
    EXPECT_EQ(FormatTimeLow32(0xFFFFFFFELL), "-2");
    EXPECT_EQ(FormatTimeLow32(1797037200), "1797037200");

    int64_t time = 0;
    const QString stamp = FormatTimeStamp(&time);
    EXPECT_TRUE(QRegularExpression("^\\d\\d:\\d\\d:\\d\\d \\d\\d/\\d\\d/\\d\\d$").match(stamp).hasMatch())
        << stamp.toStdString();
    // The clock is read twice, so a tick between the two readings is allowed for.
    EXPECT_LE(std::abs(time - int64_t(std::time(nullptr))), 2);
}

// Expected day counts from QDate's calendar arithmetic. In Berlin a span of local midnights that
// crosses one daylight-saving change is an hour short of whole days; it still counts whole days.
TEST(DateHelpers, DaysFromDateText)
{
    for (const char* zoneName : {"Asia/Tokyo", "Europe/Berlin"}) {
        ScopedTimeZone zone(zoneName);
        const QDate today = QDate::currentDate();
        // 0 checks that today counts as zero in both directions; 400 is over a year, so in Berlin
        // it spans both clock changes.
        for (int days : {0, 1, 10, 100, 200, 400}) {
            const QString past = today.addDays(-days).toString("yyyyMMdd");
            const QString coming = today.addDays(days).toString("yyyyMMdd");
            EXPECT_EQ(DaysFromDateText(past, false), days) << zoneName << " " << past.toStdString();
            // The flag picks the direction: false counts from the date to today, true from today
            // to the date, so the same past date changes sign.
            EXPECT_EQ(DaysFromDateText(past, true), -days) << zoneName;
            EXPECT_EQ(DaysFromDateText(coming, true), days) << zoneName << " " << coming.toStdString();
        }
    }
    // Refused text yields 0, the same result as today's date, so callers can't tell the two apart.
    // The cases cover wrong lengths, years outside 1970 to 3000, month 13, day 32 and a letter
    // among the digits.
    for (const char* bad : {"2026121", "202612011", "19691231", "30010101", "20261301", "20261232", "2026a201", ""})
        EXPECT_EQ(DaysFromDateText(QString::fromLatin1(bad), false), 0) << bad;
}
