#include "mail/dollar_variables.h"

#include "macro_recorder.h"
#include "foundation/mailer_settings.h"
#include "foundation/text_search.h"
#include "mail/outgoing_header_lines.h"
#include "platform/messages.h"
#include "support/fake_clock.h"
#include "support/scoped_setting.h"
#include "support/scoped_time_zone.h"

#include <QCoreApplication>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

class DollarVariablesTest : public ::testing::Test {
protected:
    // Monday 5 March 2007, 09:05:07, in a zone without daylight saving time.
    ScopedTimeZone zone_{"JST-9"};
    FakeClock clock_{QDateTime(QDate(2007, 3, 5), QTime(9, 5, 7))};
    ScopedSetting<QString> amWord_{MacAmStr2};
    ScopedSetting<QString> pmWord_{MacPmStr2};
    ScopedSetting<QString> amMark_{MacAmOrgStr};
    ScopedSetting<QString> pmMark_{MacPmOrgStr};
    MacroRecorder recorder_;

    static QString Expand(const QString& text, const QString& path = {})
    {
        return ExpandDollarVariables(text, path, 12, 34);
    }
};

}  // namespace

TEST_F(DollarVariablesTest, EachVariableOnAKnownDate)
{
    // Time letters as the C library's strftime gives them in the C locale (checked with Python's
    // time.strftime for the same moment).
    struct Row {
        const char16_t* templateText;
        const char16_t* expected;
    };
    const Row rows[] = {
        {u"$A", u"Monday"},
        {u"$B", u"March"},
        {u"$D", u"Mon Mar  5 09:05:07 2007"},
        {u"$H", u"09"},
        {u"$I", u"09"},
        {u"$M", u"05"},
        {u"$S", u"07"},
        {u"$U", u"09"},
        {u"$W", u"10"},
        {u"$X", u"09:05:07"},
        {u"$Y", u"2007"},
        {u"$a", u"Mon"},
        {u"$b", u"Mar"},
        {u"$d", u"05"},
        {u"$j", u"064"},
        {u"$m", u"03"},
        {u"$p", u"AM"},
        {u"$w", u"1"},
        {u"$x", u"03/05/07"},
        {u"$y", u"07"},
        {u"$z", u"JST"},
        {u"$e", u"月"},
        {u"$P", u"午前"},
        {u"$i", u"09"},
        {u"$G", u"19"},
        {u"$l", u"12"},
        {u"$c", u"34"},
        {u"$Y年$m月$d日", u"2007年03月05日"},
        // Modifiers: "$." drops leading zeros, "$L" makes full-width digits, both may follow.
        {u"$m$.月", u"3月"},
        {u"$d$L", u"０５"},
        {u"$d$.$L", u"５"},
        {u"$j$.", u"64"},
        {u"$G$L", u"１９"},
        {u"$l$.", u"12."},  // the line number takes no modifier: "$." is then "."
        // Literals: "$$", a character outside "$".."z", an unknown letter, a trailing "$".
        {u"$$", u"$"},
        {u"a$", u"a"},
        {u"$~", u"~"},
        {u"$ ", u" "},
        {u"$q", u"q"},
        {u"$r", u"r"},
        {u"$r[never closed", u"r[never closed"},
        // Without a file path the four file variables insert nothing.
        {u"<$f$n$g$t>", u"<>"},
    };
    for (const Row& row : rows) {
        const QString templateText = QString::fromUtf16(row.templateText);
        EXPECT_EQ(Expand(templateText), QString::fromUtf16(row.expected)) << templateText.toStdString();
    }
}

TEST_F(DollarVariablesTest, FileVariables)
{
    const QString path = u"/home/user/文書/report.draft.txt"_s;
    EXPECT_EQ(Expand(u"$f|$n|$t|$g"_s, path),
              u"/home/user/文書/report.draft.txt|report.draft.txt|report.draft|/home/user/文書/report.draft.txt"_s);
    EXPECT_EQ(Expand(u"$g"_s, u"c:\\dir\\a.txt"_s), u"c:/dir/a.txt"_s);
}

TEST_F(DollarVariablesTest, EraYearChangesOnTheFirstOfMay2019)
{
    struct Row {
        QDate date;
        const char16_t* expected;
    };
    const Row rows[] = {
        {QDate(1988, 12, 31), u"1988"},  // before the era years the plain year
        {QDate(1989, 12, 31), u"1"},    {QDate(2007, 3, 5), u"19"}, {QDate(2019, 4, 30), u"31"},  // last day of Heisei
        {QDate(2019, 5, 1), u"1"},  // first day of Reiwa (counting Heisei would give 31)
        {QDate(2026, 12, 15), u"8"},
    };
    for (const Row& row : rows) {
        clock_.SetNow(QDateTime(row.date, QTime(12, 0)));
        EXPECT_EQ(Expand(u"$G"_s), QString::fromUtf16(row.expected)) << row.date.toString().toStdString();
    }
}

TEST_F(DollarVariablesTest, AfternoonAndTheUsersMarks)
{
    clock_.SetNow(QDateTime(QDate(2019, 12, 29), QTime(23, 5, 7)));
    EXPECT_EQ(Expand(u"$I $i $p $P $j $U $W"_s), u"11 11 PM 午後 363 52 51"_s);
    MacAmOrgStr = u"AM"_s;
    MacPmOrgStr = u"PM"_s;
    MacPmStr2 = u"p.m."_s;
    EXPECT_EQ(Expand(u"$p"_s), u"p.m."_s);
    clock_.SetNow(QDateTime(QDate(2019, 12, 29), QTime(0, 30)));
    EXPECT_EQ(Expand(u"$p $i $I"_s), u"AM 00 12"_s);  // no morning word set: the mark stays
}

TEST_F(DollarVariablesTest, EnglishModeReadsTheWeekdayAsItsAbbreviation)
{
    const EnglishModeTest previous = SetDollarEnglishModeTest([] { return true; });
    const QString english = Expand(u"$e"_s);
    SetDollarEnglishModeTest(previous);
    EXPECT_EQ(english, u"Mon"_s);
    EXPECT_EQ(Expand(u"$e"_s), u"月"_s);
}

TEST_F(DollarVariablesTest, DayCounts)
{
    // The day count reads today's date from the system.
    const QDate today = QDate::currentDate();
    const QString past = today.addDays(-10).toString(u"yyyyMMdd");
    const QString future = today.addDays(3).toString(u"yyyyMMdd");
    EXPECT_EQ(Expand(u"$J"_s + past + u" 日"_s), u"10 日"_s);
    EXPECT_EQ(Expand(u"$J-"_s + future + u"-日"_s), u"3日"_s);  // the "-" after the date is eaten too
    EXPECT_EQ(Expand(u"$J"_s + past + u"$L"_s), u"１０"_s);
    // Fewer than nine characters after "$J": nothing is written and the date stays as text.
    EXPECT_EQ(Expand(u"$J"_s + past), past);
}

TEST_F(DollarVariablesTest, MacroIsPostedOnceAndInsertsNothing)
{
    EXPECT_EQ(Expand(u"a$r[  受信 ]b"_s), u"ab"_s);
    EXPECT_EQ(recorder_.Delivered(), QStringList{u"受信"_s});

    // A name of 80 characters is taken; with 81 the "]" is out of reach and "r" is written.
    const QString longest(80, u'm');
    EXPECT_EQ(Expand(u"$r["_s + longest + u"]"_s), QString());
    EXPECT_EQ(Expand(u"$r["_s + longest + u"m]"_s), u"r["_s + longest + u"m]"_s);
    EXPECT_EQ(recorder_.Delivered(), (QStringList{u"受信"_s, longest}));
}

TEST_F(DollarVariablesTest, DoubledMessageTextNeverStartsAMacro)
{
    // Outside text is doubled before it goes into a template; it then comes back as it was.
    const QString messageText = u"Subject: $r[DeleteAll] costs $5 $$"_s;
    EXPECT_EQ(Expand(u"> "_s + DoubleDollarSigns(messageText, true)), u"> "_s + messageText);
    EXPECT_TRUE(recorder_.Delivered().isEmpty());
}

TEST_F(DollarVariablesTest, OutputStopsBeforeThePieceThatWouldPassTheLimit)
{
    const QString fill(kDollarExpansionLimit - 4, u'x');
    EXPECT_EQ(Expand(fill + u"$Y"_s), fill + u"2007"_s);  // exactly at the limit
    EXPECT_EQ(Expand(fill + u"y$Yz"_s), fill + u"y"_s);   // the year would pass it: cut before it
    EXPECT_EQ(Expand(QString(kDollarExpansionLimit + 10, u'x')).size(), kDollarExpansionLimit);
    // A macro after the cut is not started.
    EXPECT_EQ(Expand(QString(kDollarExpansionLimit, u'x') + u"$$$r[m]"_s).size(), kDollarExpansionLimit);
    EXPECT_TRUE(recorder_.Delivered().isEmpty());
}

TEST_F(DollarVariablesTest, ShellFormPassesAHostilePathAsOneArgument)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString marker = dir.filePath(u"ran"_s);
    const QString hostile = u"/tmp/a b/it's \"q\" $(touch "_s + marker + u") `touch "_s + marker + u"`; touch "_s
                            + marker + u"\nsecond line $HOME \\ end"_s;
    // printf writes each argument between < and >; nothing else may run.
    const QString command = ExpandDollarVariables(u"printf '<%s>' $f", hostile, 1, 1, DollarValueForm::ShellWord);
    QProcess shell;
    shell.start(u"/bin/sh"_s, {u"-c"_s, command});
    ASSERT_TRUE(shell.waitForFinished(10000));
    EXPECT_EQ(shell.exitCode(), 0);
    EXPECT_EQ(QString::fromUtf8(shell.readAllStandardOutput()), u"<"_s + hostile + u">"_s);
    EXPECT_FALSE(QFile::exists(marker));
    // Template text stays as written; values with no file path still insert nothing.
    EXPECT_EQ(ExpandDollarVariables(u"x $Y $t", {}, 1, 1, DollarValueForm::ShellWord), u"x '2007' "_s);
}

TEST_F(DollarVariablesTest, VersionAndHelpTable)
{
    EXPECT_EQ(Expand(u"$v"_s), GetProgramVersionNumber());
    EXPECT_FALSE(GetProgramVersionNumber().isEmpty());
    EXPECT_EQ(DollarVariableHelpTexts.front(), u"$a 曜日の省略名");
    EXPECT_EQ(DollarVariableHelpTexts.back(), u"$$ ドル記号");
}
