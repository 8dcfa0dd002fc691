// Scheduled sending: the due table and its data-file section, the due check, the schedule times
// of periodic messages, the sending-information block and the last-sent stamp.
#include "foundation/busy_state.h"
#include "foundation/mailer_settings.h"
#include "foundation/program_data_file.h"
#include "mail/folder_paths.h"
#include "mail/message_list_records.h"
#include "mail/parsed_message_record.h"
#include "support/fake_clock.h"
#include "support/scoped_setting.h"
#include "support/scoped_time_zone.h"
#include "support/stored_bytes.h"
#include "transport/account_table.h"
#include "transport/rsv_manager.h"
#include "transport/worker_threads.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtEndian>
#include <gtest/gtest.h>

#include <ctime>

using namespace Qt::StringLiterals;

namespace {

// A local clock time as the C library reads it (no ambiguous times are used with it).
qint64 Local(int year, int month, int day, int hour, int minute, int second = 0)
{
    // The result depends on the zone of the process, so a zone must be set before the call; the
    // fixture's zone_ does that for tables built inside a test body.
    std::tm fields{};
    fields.tm_year = year - 1900;
    fields.tm_mon = month - 1;
    fields.tm_mday = day;
    fields.tm_hour = hour;
    fields.tm_min = minute;
    fields.tm_sec = second;
    // A negative value lets mktime work out from the zone whether summer time applies on that
    // date.
    fields.tm_isdst = -1;
    return std::mktime(&fields);
}

QString Block(const QString& schedule, const QString& more = QString())
{
    // The schedule becomes the line right under its heading. The second argument follows as whole
    // lines, so it has to bring its own headings and CR LF. The text after the end marker is what
    // remains once the block is taken out.
    return u"// Start Korvi Sending Info\r\n[送信日時]\r\n"_s + schedule + u"\r\n"_s + more
           + u"// End Korvi Sending Info\r\n\r\n本文です。\r\n"_s;
}

QByteArray Int32(qint32 value)
{
    // The section's numbers are stored little-endian; converting here keeps the expected bytes the
    // same on a host of either byte order.
    QByteArray bytes(4, '\0');
    qToLittleEndian(value, bytes.data());
    return bytes;
}

QByteArray Int64(qint64 value)
{
    QByteArray bytes(8, '\0');
    qToLittleEndian(value, bytes.data());
    return bytes;
}

class RsvManagerTest : public ::testing::Test {
protected:
    // Tokyo has no summer time, so the differences between expected local times are plain. A test
    // that needs a clock change sets another zone on this member.
    ScopedTimeZone zone_{"Asia/Tokyo"};
    // Many expectations rest on 30 seconds: a time counts as due for 30 seconds, and a missed one
    // for three times that.
    ScopedSetting<int> interval_{RsvIntSec, 30};
};

TEST_F(RsvManagerTest, DueSectionIsWrittenByteExactInAccountOrder)
{
    CRsvManager manager;
    // Account 7 is set before account 2, so the ascending order of the bytes below comes from the
    // writer and not from the order of the calls.
    manager.SetDue(7, 1734567890);
    manager.SetDue(2, 0x0102030405060708);
    manager.SetDueIfEarlier(2, 0x0102030405060709);  // later: kept as it was
    std::vector<char> room(1024);
    DataFileWriter out(room);
    // A count, then an index of 4 bytes and a time of 8 bytes for each entry: 4 + 2 * 12 = 28
    // bytes.
    const QByteArray expected = Int32(2) + Int32(2) + Int64(0x0102030405060708) + Int32(7) + Int64(1734567890);
    EXPECT_EQ(manager.WriteDueSection(out), expected.size());
    EXPECT_EQ(QByteArray(out.Written().data(), out.Size()), expected);

    CRsvManager read;
    read.SetDue(3, 99);
    // The bytes after the section must be left alone. The returned 28 tells the caller where the
    // next data begin.
    EXPECT_EQ(read.ReadDueSection(expected + "tail"), expected.size());
    EXPECT_EQ(read.DueTime(2), 0x0102030405060708);
    EXPECT_EQ(read.DueTime(7), 1734567890);
    EXPECT_EQ(read.DueTime(3), 99) << "reading sets only the listed entries";
}

TEST_F(RsvManagerTest, DueSectionRefusesBadCountsIndexesAndShortData)
{
    // Index 49 is the highest one accepted, as the row with index 50 shows. With it an entry takes
    // 12 bytes.
    const QByteArray entry = Int32(49) + Int64(5);
    struct Case {
        const char* name;
        QByteArray bytes;
        // The bytes the section takes, or 0 when it is refused. An empty table is valid and still
        // takes the 4 bytes of its count, so it can be told from a refusal.
        qsizetype length;
    } cases[] = {
        {"empty", Int32(0), 4},
        {"one entry", Int32(1) + entry, 16},
        {"count 51", Int32(51) + entry.repeated(51), 0},
        {"negative count", Int32(-1), 0},
        {"index 50", Int32(1) + Int32(50) + Int64(5), 0},
        {"entry cut short", Int32(1) + entry.chopped(1), 0},
        {"count above the entries", Int32(2) + entry, 0},
    };
    for (const Case& c : cases) {
        // The check without a table and the reading into one must agree on every row, or a section
        // could pass validation and then fail to load.
        EXPECT_EQ(ValidateRsvDueSection(c.bytes), c.length) << c.name;
        CRsvManager manager;
        EXPECT_EQ(manager.ReadDueSection(c.bytes), c.length) << c.name;
        if (c.length == 0) {
            // A refused section must store nothing. In the row with count 2 and one entry, the
            // first entry is well formed, yet account 49 has to stay without a time, which reads
            // as -1.
            EXPECT_EQ(manager.DueTime(49), -1) << c.name;
        }
    }
}

TEST_F(RsvManagerTest, InstalledManagerOwnsItsDataFileSection)
{
    InstallRsvDueDataFileSection();
    // Installing null hands back the owner that the call above put in place, which gives the test
    // access to it.
    DataFileSection* owner = InstallDataFileSection(ForeignSection::ReservedSending, nullptr);
    ASSERT_NE(owner, nullptr);
    const QByteArray section = Int32(1) + Int32(4) + Int64(123456);
    EXPECT_EQ(owner->Read(section), section.size());
    EXPECT_EQ(TheRsvManager().DueTime(4), 123456);
    // The manager is shared by the process, so the entry is taken out again for whatever uses it
    // later.
    TheRsvManager().SetDue(4, -1);
}

// The due check runs on every RsvIntSec-th tick; an interval below 1 reads as 30.
TEST_F(RsvManagerTest, DueCheckRunsEveryIntervalAndTakesTheFirstDueUsedAccount)
{
    const ScopedSetting<int> enabled(EnSendReserve, 1);
    const ScopedSetting<std::atomic<unsigned>> ticks(TimerTickCount, 0u);
    // Ten seconds past nine makes the entries of 8:00 and 9:00 due, while the one of 9:01 is not.
    const FakeClock clock(QDateTime::fromSecsSinceEpoch(Local(2026, 12, 15, 9, 0, 10)));
    AccountTableSlot* slot = TheAccountManager().Slot(3);
    ASSERT_NE(slot, nullptr);
    // Account 3 is marked as used for this test, since an entry whose slot is unused is dropped
    // instead of returned.
    const ScopedSetting<int> used(slot->inUse, 1);
    CRsvManager manager;
    // Account 1's slot is not in use: its entry is dropped by the check that finds it.
    manager.SetDue(1, Local(2026, 12, 15, 8, 0));
    // This entry is never removed by the check itself: it is found again in three of the rows
    // below.
    manager.SetDue(3, Local(2026, 12, 15, 9, 0));
    manager.SetDue(5, Local(2026, 12, 15, 9, 1));

    struct Case {
        int interval;
        unsigned tick;
        int expected;
    } cases[] = {{30, 29, -1}, {30, 31, -1}, {30, 60, -1}, {30, 90, 3}, {0, 45, -1}, {0, 120, 3}, {-5, 30, 3}};
    // The rows share one manager and depend on their order. Ticks 29 and 31 are no multiples of
    // 30, so nothing is looked at. Tick 60 finds account 1 first, drops it and returns -1. Tick 90
    // then reaches account 3. Interval 0 counts as 30, so tick 45 does nothing and tick 120 finds
    // account 3 again.
    for (const Case& c : cases) {
        RsvIntSec = c.interval;
        TimerTickCount = c.tick;
        EXPECT_EQ(manager.FindDueAccount(), c.expected) << "interval " << c.interval << " tick " << c.tick;
    }
    EXPECT_EQ(manager.DueTime(1), -1);
    // Entries that are not yet due stay as they were, with no change from the checks that passed
    // over them.
    EXPECT_EQ(manager.DueTime(5), Local(2026, 12, 15, 9, 1));

    RsvIntSec = 30;
    // A multiple of the interval again, with account 3 still due, so the -1 below can come from
    // the busy flag alone.
    TimerTickCount = 30;
    const ScopedSetting<std::atomic<int>> frameBusy(FrameOperationFlag, 1);
    EXPECT_EQ(manager.FindDueAccount(), -1) << "a long frame operation runs";
    // The flag is cleared before sending is switched off, so the last -1 has the setting as its
    // single cause.
    FrameOperationFlag = 0;
    EnSendReserve = 0;
    EXPECT_EQ(manager.FindDueAccount(), -1) << "scheduled sending off";
}

TEST_F(RsvManagerTest, EachScheduleKindGivesItsDueAndNextTimes)
{
    // 2026-12-15 is a Tuesday; 2026-12-13 the Sunday that begins its week.
    struct Case {
        const char* name;
        QString schedule;
        qint64 now;
        // The scheduled time itself, not the current one, when it has just been reached: 9:00:10
        // gives 9:00:00. Otherwise it is one of two markers, for a time still to come or already
        // past and for a line without a usable entry.
        qint64 result;
        // The first time after now, or -1 for an invalid line. Minute 75 is held to 59, so 9:15 is
        // followed by 9:59. Day 31 falls back to the last day of a short month: 28 February and 30
        // April, but 31 May.
        qint64 next;
    } cases[] = {
        {"daily at 9:00:10", u"毎日 9:00, 18:00"_s, Local(2026, 12, 15, 9, 0, 10), Local(2026, 12, 15, 9, 0),
         Local(2026, 12, 15, 18, 0)},
        {"daily at 18:00:05", u"毎日 9:00, 18:00"_s, Local(2026, 12, 15, 18, 0, 5), Local(2026, 12, 15, 18, 0),
         Local(2026, 12, 16, 9, 0)},
        {"daily out of order at noon", u"毎日 18:00, 9:00"_s, Local(2026, 12, 15, 12, 0), kRsvNotYetDue,
         Local(2026, 12, 15, 18, 0)},
        {"daily out of order at 8:00", u"毎日 18:00, 9:00"_s, Local(2026, 12, 15, 8, 0), kRsvNotYetDue,
         Local(2026, 12, 15, 9, 0)},
        {"daily out of order at 9:00:10", u"毎日 18:00, 9:00"_s, Local(2026, 12, 15, 9, 0, 10),
         Local(2026, 12, 15, 9, 0), Local(2026, 12, 15, 18, 0)},
        {"daily past the last entry", u"毎日 9:00"_s, Local(2026, 12, 15, 20, 0), kRsvNotYetDue,
         Local(2026, 12, 16, 9, 0)},
        {"hourly", u"毎時 15, 75"_s, Local(2026, 12, 15, 9, 15, 20), Local(2026, 12, 15, 9, 15),
         Local(2026, 12, 15, 9, 59)},
        {"weekly Sunday, in the week", u"毎週 日8:00"_s, Local(2026, 12, 15, 9, 0), kRsvNotYetDue,
         Local(2026, 12, 20, 8, 0)},
        {"weekly Sunday at its time", u"毎週 日8:00"_s, Local(2026, 12, 13, 8, 0, 20), Local(2026, 12, 13, 8, 0),
         Local(2026, 12, 20, 8, 0)},
        {"weekly Tuesday", u"毎週 火 10:30"_s, Local(2026, 12, 15, 9, 0), kRsvNotYetDue, Local(2026, 12, 15, 10, 30)},
        {"monthly 31 in February", u"毎月 31 10:00"_s, Local(2026, 2, 10, 9, 0), kRsvNotYetDue,
         Local(2026, 2, 28, 10, 0)},
        {"monthly 31 on the last day", u"毎月 31 10:00"_s, Local(2026, 4, 30, 10, 0, 1), Local(2026, 4, 30, 10, 0),
         Local(2026, 5, 31, 10, 0)},
        {"monthly 31 in December", u"毎月 31 10:00"_s, Local(2026, 12, 31, 11, 0), kRsvNotYetDue,
         Local(2027, 1, 31, 10, 0)},
        {"monthly 5", u"毎月 5 7:05"_s, Local(2026, 12, 15, 9, 0), kRsvNotYetDue, Local(2027, 1, 5, 7, 5)},
        {"no valid entry", u"毎日 25:00, x"_s, Local(2026, 12, 15, 9, 0), kRsvInvalid, -1},
        {"unknown keyword", u"毎年 9:00"_s, Local(2026, 12, 15, 9, 0), kRsvInvalid, -1},
    };
    // No last run is recorded here, so a time missed while the program was closed cannot count as
    // due in these rows.
    const CRsvManager manager;
    for (const Case& c : cases) {
        // Starting from 0 shows that the invalid rows really write -1 instead of leaving the
        // variable alone.
        qint64 next = 0;
        RsvEntryRecord record;
        EXPECT_EQ(manager.NextDueTime(Block(c.schedule), 0, c.now, &next, &record), c.result) << c.name;
        EXPECT_EQ(next, c.next) << c.name;
    }
}

// A time missed while the program was closed is sent only within three check intervals of a run.
TEST_F(RsvManagerTest, MissedTimeIsSentOnlyWithinThreeIntervalsAfterARun)
{
    struct Case {
        const char* name;
        // Zero stands for no run so far, and then a time that is over one interval late is not
        // made up for.
        qint64 lastRun;
        qint64 now;
        // With an interval of 30 seconds the limit is 90. Being 50 seconds late is accepted after
        // an earlier run, 91 is not. In the last row the run at 9:00:20 came after 9:00, so that
        // time counts as dealt with.
        qint64 result;
    } cases[] = {
        {"no run yet, 50 s late", 0, Local(2026, 12, 15, 9, 0, 50), kRsvNotYetDue},
        {"earlier run, 50 s late", Local(2026, 12, 15, 8, 0), Local(2026, 12, 15, 9, 0, 50), Local(2026, 12, 15, 9, 0)},
        {"earlier run, 91 s late", Local(2026, 12, 15, 8, 50), Local(2026, 12, 15, 9, 1, 31), kRsvNotYetDue},
        {"run after the time", Local(2026, 12, 15, 9, 0, 20), Local(2026, 12, 15, 9, 0, 50), kRsvNotYetDue},
    };
    for (const Case& c : cases) {
        // The last run time lives in the manager, so each row gets a new one and cannot see the
        // value of the row before.
        CRsvManager manager;
        manager.SetLastRunTime(0, c.lastRun);
        qint64 next = 0;
        // The record is an optional output; null is passed where the parsed block is not of
        // interest.
        EXPECT_EQ(manager.NextDueTime(Block(u"毎日 9:00"_s), 0, c.now, &next, nullptr), c.result) << c.name;
    }
}

TEST_F(RsvManagerTest, IntervalBelowOneReadsAsThirtySeconds)
{
    // The fixture's interval_ puts the setting back afterwards, so the test may assign it
    // directly.
    RsvIntSec = 0;
    EXPECT_EQ(RsvCheckIntervalSeconds(), 30);
    const CRsvManager manager;
    qint64 next = 0;
    // 29 and 31 seconds late lie on either side of the 30 seconds that the zero has to stand for.
    EXPECT_EQ(manager.NextDueTime(Block(u"毎日 9:00"_s), 0, Local(2026, 12, 15, 9, 0, 29), &next, nullptr),
              Local(2026, 12, 15, 9, 0));
    EXPECT_EQ(manager.NextDueTime(Block(u"毎日 9:00"_s), 0, Local(2026, 12, 15, 9, 0, 31), &next, nullptr),
              kRsvNotYetDue);
}

// The hour that the end of summer time repeats: 02:30 happens twice on 2026-10-25 in Berlin. The
// message is due at the first 02:30 and not again an hour later.
TEST_F(RsvManagerTest, DailyTimeInTheRepeatedHourIsDueOnce)
{
    // The schedule is read in local time, so the zone must change before the first call below.
    zone_.Set("Europe/Berlin");
    const qint64 firstHalfPast = 1792888200;             // 2026-10-25 00:30 UTC = 02:30 CEST
    const qint64 secondHalfPast = firstHalfPast + 3600;  // 02:30 CET
    CRsvManager manager;
    qint64 next = 0;
    EXPECT_EQ(manager.NextDueTime(Block(u"毎日 2:30"_s), 0, firstHalfPast + 10, &next, nullptr), firstHalfPast);
    // This records that the first 02:30 was handled. The calls below must take that into account,
    // although the local clock shows the same time again.
    manager.SetLastRunTime(0, firstHalfPast + 10);
    // Ten seconds falls within one interval of the second 02:30, 40 and 70 within the three
    // intervals allowed for missed times. Neither rule may make the message due again.
    for (const qint64 now : {secondHalfPast + 10, secondHalfPast + 40, secondHalfPast + 70})
        EXPECT_EQ(manager.NextDueTime(Block(u"毎日 2:30"_s), 0, now, &next, nullptr), kRsvNotYetDue) << now;
    // The next day's 02:30 lies 24 hours after the second half past two, and so 25 hours after the
    // first.
    EXPECT_EQ(next, firstHalfPast + 86400 + 3600) << "02:30 CET the next day";
}

TEST_F(RsvManagerTest, SendingInfoBlockSectionsAndTheirLimits)
{
    // One block that strains many rules at once: text before the start marker, markers in mixed
    // case, an end date left blank, spaces around lines, six body files and a condition line that
    // is not known.
    const QString text
        = u"前書き\r\n// START korvi sending info\r\n[開始日時]\r\n2026/12/01 09:00\r\n[終了日時]\r\n"
          u"\r\n[送信日時]\r\n 毎日 9:00 \r\n[本文用テキストファイル]\r\n/a/1.txt\r\n/a/2.txt\r\n/a/3.txt\r\n"
          u"/a/4.txt\r\n/a/5.txt\r\n/a/6.txt\r\n[添付ファイル]\r\n  /a/report.pdf  \r\n[送信条件]\r\n"
          u"現在時刻以降に何れかのファイルが更新された場合にのみ送信\r\nほか\r\n"
          u"// end KORVI Sending Info\r\n\r\n本文 #1#\r\n"_s;
    RsvEntryRecord record;
    ASSERT_EQ(ParseSendingInfo(text, &record), 1);
    EXPECT_EQ(record.startTime, Local(2026, 12, 1, 9, 0));
    // A heading with an empty line below it is accepted, and leaves the end time at 0.
    EXPECT_EQ(record.endTime, 0);
    EXPECT_EQ(record.kind, RsvDaily);
    EXPECT_EQ(record.entryCount, 1);
    // Paths are joined with tabs. Five are kept, so the sixth of the block is missing here without
    // making the block invalid.
    EXPECT_EQ(record.bodyFiles, u"/a/1.txt\t/a/2.txt\t/a/3.txt\t/a/4.txt\t/a/5.txt"_s);
    EXPECT_EQ(record.attachmentFiles, u"/a/report.pdf"_s);
    // The unknown line ほか below the heading adds no condition and causes no refusal.
    EXPECT_EQ(record.conditions, kRsvOnlyFilesUpdatedAfterReservation);
    QString rest;
    // The remaining text loses everything up to the end marker, the words before the block
    // included, and the blank line after it. The tag #1# stays, because taking the block out does
    // not expand tags.
    ASSERT_TRUE(ExtractSendingInfoBlock(text, nullptr, &rest));
    EXPECT_EQ(rest, u"本文 #1#\r\n"_s);

    // Each row breaks one rule and leaves the rest of the block usable. In the last one, "2026/1/1
    // 0" has an hour but no minute: four numbers where at least five are needed.
    struct Bad {
        const char* name;
        QString text;
    } bad[] = {
        {"no block", u"本文だけ\r\n"_s},
        {"no end", u"// Start Korvi Sending Info\r\n[送信日時]\r\n毎日 9:00\r\n"_s},
        {"no schedule", Block(QString()).replace(u"[送信日時]"_s, u"[other]"_s)},
        {"two schedule lines", Block(u"毎日 9:00\r\n毎日 10:00"_s)},
        {"two start lines", Block(u"毎日 9:00"_s, u"[開始日時]\r\n2026/1/1 0:00\r\n2026/1/2 0:00\r\n"_s)},
        {"start of four numbers", Block(u"毎日 9:00"_s, u"[開始日時]\r\n2026/1/1 0\r\n"_s)},
    };
    for (const Bad& b : bad)
        EXPECT_EQ(ParseSendingInfo(b.text, &record), 0) << b.name;
}

TEST_F(RsvManagerTest, DateLinesAndScheduleEntries)
{
    struct DateCase {
        QString line;
        // The time in seconds, or -1 for a refused line. The separators may vary and the seconds
        // may be missing. Year 26 is read as 2026, while 1999, month 13, hour 24 and a fourth
        // number in the time are refused.
        qint64 time;
    } dates[] = {
        {u"2026年12月15日 9時30分"_s, Local(2026, 12, 15, 9, 30)},
        {u"26-12-15 09:30:45"_s, Local(2026, 12, 15, 9, 30, 45)},
        {u"1999/12/15 9:30"_s, -1},
        {u"2026/13/15 9:30"_s, -1},
        {u"2026/12/15 24:00"_s, -1},
        {u"2026/12/15 9:30:10:1"_s, -1},
    };
    for (const DateCase& d : dates)
        EXPECT_EQ(ParseInfoDateTime(d.line), d.time) << d.line.toStdString();

    struct LineCase {
        QString line;
        // Entries that cannot be used are skipped and not counted. A line left with none gives 0,
        // and then its kind and offsets are not looked at.
        int count;
        qint32 kind;
        // Seconds from the start of the hour, day, week or month. In an hour, 99 is held to 59,
        // which gives 3540. Weeks are counted from Monday, so Sunday 8:00 is 6 * 86400 + 28800.
        // Day 31 of a month is 30 * 86400 plus the time, and day 0 is accepted with a negative
        // offset: -86400 + 36000.
        std::vector<qint32> offsets;
    } lines[] = {
        {u"毎時 0, 30 ,99,x,"_s, 3, RsvHourly, {0, 1800, 3540}},
        {u"毎日 9:00,18 : 30, 9:60, 9"_s, 2, RsvDaily, {32400, 66600}},
        {u"毎週 日8:00, 月 23:59, 祝8:00"_s, 2, RsvWeekly, {6 * 86400 + 28800, 86340}},
        {u"毎月 31 10:00, 0 10:00, 32 1:00, 1日 0:00"_s, 3, RsvMonthly, {30 * 86400 + 36000, -86400 + 36000, 0}},
        {u"毎日 9"_s, 0, 0, {}},
    };
    for (const LineCase& l : lines) {
        // No valid kind is negative in the table, so a parser that forgot to set the kind would be
        // noticed.
        qint32 kind = -1;
        std::array<qint32, kMaxRsvScheduleEntries> offsets{};
        ASSERT_EQ(CRsvManager::ParseScheduleLine(l.line, &kind, &offsets), l.count) << l.line.toStdString();
        if (l.count == 0)
            continue;
        EXPECT_EQ(kind, l.kind) << l.line.toStdString();
        EXPECT_EQ(std::vector<qint32>(offsets.begin(), offsets.begin() + l.count), l.offsets) << l.line.toStdString();
    }
}

TEST_F(RsvManagerTest, BodyFileTagsTheirEscapeAndMissingFiles)
{
    QTemporaryDir dir;
    const QString one = dir.filePath(u"one.txt"_s);
    QFile file(one);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    const QString contents = u"\uFEFF今日の数字\r\n"_s;
    // The file is UTF-16 with a byte order mark in front: two bytes for each unit of the string.
    file.write(reinterpret_cast<const char*>(contents.utf16()), contents.size() * 2);
    // Closing writes out the buffered bytes; without it the expansion below could read an empty
    // file.
    file.close();
    const QString missing = dir.filePath(u"missing.txt"_s);
    const QString body = u"A:#1# B:##1# C:#2# D:#3#\r\n"_s;
    // The number in a tag picks a path from the tab-separated list. #1# becomes the file's text
    // without the byte order mark but with its line end. ##1# is the escape and yields #1#. #2#
    // names a missing file and becomes empty, and #3# has no path in the list and stays.
    EXPECT_EQ(ExpandBodyFileTags(body, one + u'\t' + missing), u"A:今日の数字\r\n B:#1# C: D:#3#\r\n"_s);
    // Without a list the body comes back unchanged, and the escape ##1# keeps both of its signs.
    EXPECT_EQ(ExpandBodyFileTags(body, QString()), body);
}

TEST_F(RsvManagerTest, InfoFilesAndAttachments)
{
    QTemporaryDir dir;
    const QString report = dir.filePath(u"報告.pdf"_s);
    QFile file(report);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("%PDF");
    file.close();
    RsvEntryRecord entry;
    // An entry that names no file does not count as complete, and below it does not count as
    // updated either.
    EXPECT_FALSE(DoAllInfoFilesExist(entry));
    EXPECT_FALSE(AreInfoFilesUpdatedSince(0, entry));
    // One path exists and one does not. That fails the test for all files, while for the update
    // one newer file is enough.
    entry.attachmentFiles = report + u'\t' + dir.filePath(u"none.bin"_s);
    EXPECT_FALSE(DoAllInfoFilesExist(entry));
    EXPECT_TRUE(AreInfoFilesUpdatedSince(0, entry));
    EXPECT_TRUE(AreInfoFilesUpdatedSince(Local(2001, 1, 1, 0, 0), entry));
    // The file was written just now, so a limit far in the future must find it too old.
    EXPECT_FALSE(AreInfoFilesUpdatedSince(Local(2999, 1, 1, 0, 0), entry));

    auto record = std::make_unique<ParsedMessageRecord>();
    // A value other than 0, to show that applying the block sets the encoding back when it
    // attaches the files.
    record->attachmentEncoding = 2;
    record->body = Block(u"毎日 9:00"_s);
    ApplySendingInfo(*record, entry);
    EXPECT_EQ(record->body, u"本文です。\r\n"_s);
    // Of the two listed paths the missing one is left out, so the message carries the report
    // alone.
    ASSERT_EQ(record->attachmentCount, 1);
    EXPECT_EQ(record->attachmentPaths[0], report);
    EXPECT_EQ(record->attachmentEncoding, 0);
}

TEST_F(RsvManagerTest, StampIsRewrittenInPlaceOnlyAtItsLength)
{
    // The stamp field has 20 digits, and zeros mean that nothing has been sent yet.
    const QString message = u"Subject: s\r\nX-Korvi-SendReserved: 2 00000000000000000000\r\nTo: a\r\n\r\nbody"_s;
    EXPECT_EQ(GetReservedSendStamp(message), 0);
    QString text = message;
    // The value is padded to the same 20 digits, so the message keeps its length and the text
    // behind the line does not move.
    ASSERT_TRUE(SetReservedSendStamp(text, 1734567890));
    EXPECT_EQ(text, u"Subject: s\r\nX-Korvi-SendReserved: 2 00000000001734567890\r\nTo: a\r\n\r\nbody"_s);
    EXPECT_EQ(GetReservedSendStamp(text), 1734567890);

    // Ten digits cannot hold a stamp of 20 without moving the text that follows, so the call fails
    // and leaves the message as it was.
    QString shortStamp = u"Subject: s\r\nX-Korvi-SendReserved: 2 1734567890\r\n\r\nbody"_s;
    EXPECT_FALSE(SetReservedSendStamp(shortStamp, 1));
    EXPECT_EQ(shortStamp, u"Subject: s\r\nX-Korvi-SendReserved: 2 1734567890\r\n\r\nbody"_s);
    // The renamed header line contains the searched name further on. A search that did not insist
    // on the start of a line would overwrite it.
    QString renamed = u"Subject: s\r\nX-Korvi-Org-X-Korvi-SendReserved: 2 00000000000000000000\r\n\r\nbody"_s;
    EXPECT_FALSE(SetReservedSendStamp(renamed, 1));
}

TEST_F(RsvManagerTest, ReservationLinesOfTheHeaderOnly)
{
    const qint64 now = Local(2026, 12, 15, 9, 0, 10);
    qint64 next = 0, stamp = -1;
    RsvEntryRecord record;
    // Each row gets a valid block, so a result of -1 can come from its header lines alone.
    const QString body = Block(u"毎日 9:00"_s);
    struct Case {
        const char* name;
        QString header;
        // 1234 is the message's own time passed in below, which a plain reservation returns. A
        // periodic one returns the block's due time. The value after the colon must match as a
        // whole: 12 is not taken for 1.
        qint64 result;
    } cases[] = {
        {"plain", u"From: a\r\nX-Korvi-SendReserved: 1\r\n"_s, 1234},
        {"periodic", u"From: a\r\nX-Korvi-SendReserved: 2 00000000000000000000\r\n"_s, Local(2026, 12, 15, 9, 0)},
        {"renamed plain", u"From: a\r\nX-Korvi-Org-X-Korvi-SendReserved: 1\r\n"_s, -1},
        {"renamed periodic", u"From: a\r\nX-Korvi-Org-X-Korvi-SendReserved: 2 00000000000000000000\r\n"_s, -1},
        {"plain with more", u"From: a\r\nX-Korvi-SendReserved: 12\r\n"_s, -1},
        {"none", u"From: a\r\n"_s, -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(EvaluateReservation(c.header, body, 1234, 0, now, &next, &record, &stamp), c.result) << c.name;
}

// The stored messages of a folder, one after the other in its ".mbx", with their list records.
struct StoredBox {
    QTemporaryDir dir;
    QString folder = dir.path() + u"/予約.ctx"_s;
    std::vector<MessageListRecord> items;

    explicit StoredBox(const QStringList& texts)
    {
        QByteArray mailbox;
        for (const QString& text : texts) {
            MessageListRecord record;
            record.valid = 1;
            // Taken before the text is appended, so it is the place where this message begins.
            record.offset = quint32(mailbox.size());
            // Lengths and offsets count bytes, two for each UTF-16 unit.
            record.length = quint32(text.size() * 2);
            // The time that a plain reservation of this box is expected to return.
            record.time = 1234;
            items.push_back(record);
            mailbox += Utf16(text);
        }
        // The mailbox path is derived from the folder's path, so its directory is created first in
        // case it does not exist.
        QDir().mkpath(QFileInfo(GetMailboxPath(folder)).absolutePath());
        QFile file(GetMailboxPath(folder));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly) && file.write(mailbox) == mailbox.size());
    }
};

TEST_F(RsvManagerTest, ReservationInfoOfAStoredMessage)
{
    const qint64 now = Local(2026, 12, 15, 9, 0, 10);
    // The stamp in this line is a day in 2024, far from now, so it cannot be mistaken for the due
    // time worked out from the block.
    const QString due = u"X-Korvi-SendReserved: 2 00000000001734567890\r\n"_s;
    const QString body = Block(u"毎日 9:00"_s);
    struct Case {
        const char* name;
        QString text;
        qint64 result;
        // Set to 1 for a periodic line with a stamp of exactly 20 digits, even if the block is
        // missing and the result is -1. A plain line leaves it at 0 and takes precedence when both
        // are there.
        int reserved;
        // The stamp as it stands in the header, in contrast to result, which comes from the block
        // and the clock. It is 0 when no periodic line was accepted.
        qint64 dueTime;
    } cases[] = {
        {"plain: its own time", u"From: a\r\nX-Korvi-SendReserved: 1\r\n\r\n本文\r\n"_s, 1234, 0, 0},
        {"plain in another case", u"From: a\r\nx-korvi-sendreserved: 1\r\n\r\n本文\r\n"_s, 1234, 0, 0},
        {"periodic: the block's due time", u"From: a\r\n"_s + due + u"\r\n"_s + body, Local(2026, 12, 15, 9, 0), 1,
         1734567890},
        {"periodic in another case", u"From: a\r\nX-KORVI-SENDRESERVED: 2 00000000001734567890\r\n\r\n"_s + body,
         Local(2026, 12, 15, 9, 0), 1, 1734567890},
        {"periodic of 19 digits", u"From: a\r\nX-Korvi-SendReserved: 2 0000000001734567890\r\n\r\n"_s + body, -1, 0, 0},
        {"periodic of 21 digits", u"From: a\r\nX-Korvi-SendReserved: 2 000000000001734567890\r\n\r\n"_s + body, -1, 0,
         0},
        {"both lines: the plain one wins", u"From: a\r\nX-Korvi-SendReserved: 1\r\n"_s + due + u"\r\n"_s + body, 1234,
         0, 0},
        {"periodic without a block", u"From: a\r\n"_s + due + u"\r\n本文だけ\r\n"_s, -1, 1, 1734567890},
        {"lines in the body only", u"From: a\r\n\r\nX-Korvi-SendReserved: 1\r\n"_s + due, -1, 0, 0},
        {"none", u"From: a\r\n\r\n本文\r\n"_s, -1, 0, 0},
    };
    QStringList texts;
    for (const Case& c : cases)
        texts.append(c.text);
    // All rows lie in one mailbox file, so each read also depends on the right offset and must
    // stop before the next message.
    StoredBox box(texts);
    for (int n = 0; n < int(std::size(cases)); ++n) {
        const Case& c = cases[n];
        // The outputs start at values that no row expects, which shows that they are written even
        // when the result is -1.
        int reserved = -1;
        qint64 next = -1, dueTime = -1;
        RsvEntryRecord record;
        QString text;
        EXPECT_EQ(ReadReservationInfo(box.folder, n, box.items, 0, now, &reserved, &next, &record, &text, &dueTime),
                  c.result)
            << c.name;
        EXPECT_EQ(reserved, c.reserved) << c.name;
        EXPECT_EQ(dueTime, c.dueTime) << c.name;
        // The whole stored text, whatever the message yields.
        EXPECT_EQ(text, c.text) << c.name;
    }
    // An item outside the records, or one whose text lies outside the file, yields nothing.
    QString text = u"old"_s;
    int reserved = -1;
    // The index equals the number of records, one past the last. The old text and the -1 must be
    // cleared, so a caller cannot use leftovers of an earlier read.
    EXPECT_EQ(ReadReservationInfo(box.folder, int(box.items.size()), box.items, 0, now, &reserved, nullptr, nullptr,
                                  &text, nullptr),
              -1);
    EXPECT_TRUE(text.isEmpty());
    EXPECT_EQ(reserved, 0);
    std::vector<MessageListRecord> beyond{box.items.front()};
    // An offset of one gibibyte lies far behind the end of this small file.
    beyond.front().offset = 1 << 30;
    // The pointers for the other outputs may be null when a caller needs the text alone.
    EXPECT_EQ(ReadReservationInfo(box.folder, 0, beyond, 0, now, nullptr, nullptr, nullptr, &text, nullptr), -1);
    EXPECT_TRUE(text.isEmpty());
}

}  // namespace
