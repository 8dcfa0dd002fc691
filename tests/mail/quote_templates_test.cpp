#include "mail/quote_templates.h"

#include "fake_reply_services.h"
#include "macro_recorder.h"
#include "foundation/data_folder.h"
#include "foundation/mailer_settings.h"
#include "mail/dollar_variables.h"
#include "mail/mail_manager.h"
#include "mail/parsed_message_record.h"
#include "platform/messages.h"
#include "support/fake_clock.h"
#include "support/scoped_setting.h"
#include "support/scoped_time_zone.h"
#include "support/test_files.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

const QString kDate = u"Sat, 12 Dec 2026 09:05:07 +0900"_s;
const QString kSender = u"\"Yamada Taro\" <taro@example.jp>"_s;
const QString kMessage
    = u"From: \"Yamada Taro\" <taro@example.jp>\r\n"
      u"Subject:   Minutes $r[Evil] 100%n\r\n"
      u"Message-Id: <m1@example.jp>\r\n"
      u"X-Price: $f and %s\r\n"
      u"Date: Sat, 12 Dec 2026 09:05:07 +0900\r\n"
      u"\r\n"
      u"first line\r\n"
      u"second $d line\r\n"_s;

class QuoteTemplatesTest : public ::testing::Test {
protected:
    QString Expand(const QString& templateText, const QString& date = kDate, const QString& sender = kSender,
                   const QString* summary = nullptr, const QString* message = nullptr)
    {
        return manager.ExpandHeaderTemplate(templateText, u"THIRD"_s, date, sender, true, summary, message);
    }

    ScopedTimeZone zone_{"JST-9"};
    FakeClock clock_{QDateTime(QDate(2026, 12, 15), QTime(2, 30, 0))};
    ScopedSetting<QString> amWord_{MacAmStr, QString()};
    ScopedSetting<QString> pmWord_{MacPmStr, QString()};
    ScopedSetting<QString> amMark_{MacAmOrgStr, u"AM"_s};
    ScopedSetting<QString> pmMark_{MacPmOrgStr, u"PM"_s};
    ScopedSetting<int> bookNames_{UseAdrNameForReply, 0};
    ScopedSetting<int> bookNamesAlways_{UseAdrNameForReplyAlways, 0};
    FakeReplyServices services;
    MainWindowBeepCounter beeps;
    MacroRecorder macros;
    CMailManeger manager;
};

}  // namespace

TEST_F(QuoteTemplatesTest, CodesOnAKnownDateAndSender)
{
    // Date letters as the C library's strftime gives them in the C locale for Saturday
    // 12 December 2026, 09:05:07 (checked with Python's time.strftime).
    struct Row {
        const char16_t* templateText;
        const char16_t* expected;
    };
    const Row rows[] = {
        {u"%n wrote on %y/%v/%q", u"Yamada Taro wrote on 26/12/12"},
        {u"%Y-%v-%q %U:%V:%X", u"2026-12-12 09:05:07"},
        {u"%j %J %k %K", u"Sat Saturday Dec December"},
        {u"%i %p", u"09 AM"},
        {u"%U%.h %V%.m %q%L", u"9h 5m １２"},
        {u"%q%.%L", u"１２"},
        {u"%a|%t|%e|%f", u"taro@example.jp|Yamada|Taro|\"Yamada Taro\" <taro@example.jp>"},
        {u"%s %d", u"THIRD Sat, 12 Dec 2026 09:05:07 +0900"},
        {u"%z", u"+0900"},
        {u"100%% %Q%-", u"100% Q-"},
        {u"{{%n}}", u"{Yamada Taro}"},
        {u"%h%b%B", u"bB"},
        {u"trailing %", u"trailing "},
        {u"{Subject:}", u"{Subject:}"},  // no message: no field references
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(QString::fromUtf16(row.templateText).toStdString());
        EXPECT_EQ(Expand(QString::fromUtf16(row.templateText)), QString::fromUtf16(row.expected));
    }

    // A date in May with the zero-stripping modifier.
    EXPECT_EQ(Expand(u"%y/%v%./%q"_s, u"Tue, 5 May 2026 10:00:00 +0900"_s), u"26/5/05"_s);
    // The user's morning word replaces the standard one.
    const ScopedSetting<QString> am(MacAmStr, u"午前"_s);
    EXPECT_EQ(Expand(u"%p"_s), u"午前"_s);
}

TEST_F(QuoteTemplatesTest, SenderPartsAndAddressBookName)
{
    EXPECT_EQ(Expand(u"%n|%t|%e"_s, kDate, u"<hanako@example.jp>"_s), u"hanako||"_s);
    EXPECT_EQ(Expand(u"%t|%e"_s, kDate, u"\"Suzuki, Ichiro\" <i@example.jp>"_s), u"Suzuki|Ichiro"_s);
    EXPECT_EQ(Expand(u"%t|%e"_s, kDate, u"Madonna <m@example.jp>"_s), u"Madonna|Madonna"_s);

    services.bookNames[u"taro@example.jp"_s] = u"山田 太郎"_s;
    EXPECT_EQ(Expand(u"%N"_s), u"Yamada Taro"_s) << "address books not asked while the setting is off";
    const ScopedSetting on(UseAdrNameForReply, 1);
    EXPECT_EQ(Expand(u"%N/%n"_s), u"山田 太郎/Yamada Taro"_s);
    // Without a display name the books are asked only with UseAdrNameForReplyAlways.
    EXPECT_EQ(Expand(u"%N"_s, kDate, u"taro@example.jp"_s), u""_s);
    const ScopedSetting always(UseAdrNameForReplyAlways, 1);
    EXPECT_EQ(Expand(u"%N"_s, kDate, u"taro@example.jp"_s), u"山田 太郎"_s);
}

TEST_F(QuoteTemplatesTest, UnreadableDateLeavesDateCodesEmpty)
{
    EXPECT_EQ(Expand(u"[%y/%v%./%q %p %z] %d"_s, u"someday"_s), u"[//  ] someday"_s);
}

TEST_F(QuoteTemplatesTest, FieldReferences)
{
    const QString summary = u"SUMMARY"_s;
    EXPECT_EQ(Expand(u"<{ Message-Id: }> %m"_s, kDate, kSender, &summary, &kMessage),
              u"<<m1@example.jp>> <m1@example.jp>"_s);
    EXPECT_EQ(Expand(u"[{X-Missing:}]"_s, kDate, kSender, &summary, &kMessage), u"[]"_s);
    EXPECT_EQ(beeps.beeps, 0);
    // An empty name beeps and drops the brace; so does a name over 256 characters.
    EXPECT_EQ(Expand(u"a{ }b"_s, kDate, kSender, &summary, &kMessage), u"a }b"_s);
    EXPECT_EQ(Expand(u"a{"_s + QString(257, u'x') + u"}b"_s, kDate, kSender, &summary, &kMessage),
              u"a"_s + QString(257, u'x') + u"}b"_s);
    EXPECT_EQ(beeps.beeps, 2);
    // A brace with no closing one is dropped.
    EXPECT_EQ(Expand(u"a{Subject: b"_s, kDate, kSender, &summary, &kMessage), u"aSubject: b"_s);
    EXPECT_EQ(Expand(u"%h"_s, kDate, kSender, &summary, &kMessage), summary);
}

TEST_F(QuoteTemplatesTest, InsertedValuesNeverExpand)
{
    // Values from the message that look like dollar variables, macros or codes come out as they
    // stand, while the template's own variables still expand.
    const QString summary = u"$r[Summary]"_s;
    const QString result
        = manager.ExpandHeaderTemplate(u"$Y {Subject:}|{X-Price:}|%s|%n|%h"_s, u"$r[Third] %d"_s, kDate,
                                       u"\"$r[Sender] %a\" <x@example.jp>"_s, true, &summary, &kMessage);
    EXPECT_EQ(result, u"2026 Minutes $r[Evil] 100%n|$f and %s|$r[Third] %d|$r[Sender] %a|$r[Summary]"_s);
    EXPECT_TRUE(macros.Delivered().isEmpty());

    // Without the expansion the values are not doubled either.
    EXPECT_EQ(manager.ExpandHeaderTemplate(u"$Y %s"_s, u"$5"_s, kDate, kSender, false, nullptr, nullptr), u"$Y $5"_s);
}

TEST_F(QuoteTemplatesTest, LengthLimit)
{
    const QString full = QString(kHeaderTemplateLimit - 2, u'x') + u"%n"_s;
    EXPECT_EQ(Expand(full), full) << "a template of the limit's length is not expanded";
    // A value that would pass the limit is left out; the rest still comes.
    const QString almost = QString(kHeaderTemplateLimit - 5, u'x') + u"%n%a"_s;
    EXPECT_EQ(Expand(almost, kDate, u"Bob <b@x.jp>"_s), QString(kHeaderTemplateLimit - 5, u'x') + u"Bob"_s);
}

TEST_F(QuoteTemplatesTest, PhraseFileLineOfTheHour)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const ScopedSetting<DataFolderPaths> folders(DataFolders);
    DataFolders.templateFolder = folder.path() + u'/';
    WriteAll(folder.path() + u"/$permac3.txt"_s, u"zero\r\none\r\nTwo o'clock $r[x]\r\nthree\r\n"_s.toUtf8());
    EXPECT_EQ(Expand(u"<%3>"_s), u"<Two o'clock $r[x]>"_s);
    EXPECT_EQ(Expand(u"<%4>"_s), u"<>"_s) << "missing file";
    clock_.SetNow(QDateTime(QDate(2026, 12, 15), QTime(23, 0, 0)));
    EXPECT_EQ(Expand(u"<%3>"_s), u"<>"_s) << "missing line";
    EXPECT_TRUE(macros.Delivered().isEmpty());
}

TEST_F(QuoteTemplatesTest, ReplyOpening)
{
    ParsedMessageRecord reply;
    // Default: the sender, " wrote:", an empty line and every body line behind the mark.
    EXPECT_EQ(manager.MakeQuoteHeader(kMessage, kSender, {}, reply, false),
              kSender + u" wrote:\r\n\r\n> first line\r\n> second $d line\r\n"_s);

    // A mark with codes; "%y" in front goes.
    services.options.replyQuoteMark = u"\"%y%t> \""_s;
    EXPECT_EQ(manager.MakeQuoteHeader(kMessage, kSender, {}, reply, false),
              kSender + u" wrote:\r\n\r\nYamada> first line\r\nYamada> second $d line\r\n"_s);

    // "%x" leaves the body out.
    services.options.replyQuoteMark = u"\"%x> \""_s;
    EXPECT_EQ(manager.MakeQuoteHeader(kMessage, kSender, {}, reply, false), kSender + u" wrote:\r\n\r\n"_s);

    // A template: the bodies go where %b and %B stand, after the expansion, so that "$d" and "%n"
    // in the body stay as written; the record's body, when it has one, is the one quoted.
    services.options.replyQuoteMark = u"\"| \""_s;
    services.options.replyHeaderTemplate = u"mine"_s;
    services.replyTemplates[u"mine"_s] = u"On %Y/%v/%q, %n wrote {Subject:}\r\n%B--\r\n%b"_s;
    EXPECT_EQ(manager.MakeQuoteHeader(kMessage, kSender, {}, reply, false),
              u"On 2026/12/12, Yamada Taro wrote Minutes $r[Evil] 100%n\r\n"
              u"| first line\r\n| second $d line\r\n--\r\nfirst line\r\nsecond $d line\r\n\r\n"_s);
    reply.body = u"edited %n $Y"_s;
    EXPECT_EQ(manager.MakeQuoteHeader(kMessage, kSender, {}, reply, false),
              u"On 2026/12/12, Yamada Taro wrote Minutes $r[Evil] 100%n\r\n"
              u"| edited %n $Y\r\n--\r\nedited %n $Y\r\n"_s);
    EXPECT_TRUE(macros.Delivered().isEmpty());
}

TEST_F(QuoteTemplatesTest, ForwardOpening)
{
    const ScopedSetting summaryLevel(RegulateViewHeader, 1);  // the whole header as the summary
    const ScopedSetting multi(DispMultiHeaderLine, 0);
    ParsedMessageRecord forward;
    const QString header = kMessage.left(kMessage.indexOf(u"\r\n\r\n"_s) + 2);
    EXPECT_EQ(manager.MakeForwardQuoteHeader(kMessage, kSender, {}, false, forward, false),
              kSender + u" wrote:\r\n"_s + header + u"\r\n> first line\r\n> second $d line\r\n"_s);
    EXPECT_EQ(manager.MakeForwardQuoteHeader(kMessage, kSender, {}, true, forward, false),
              u"first line\r\nsecond $d line\r\n"_s);

    services.options.forwardHeaderTemplate = u"fw"_s;
    services.forwardTemplates[u"fw"_s] = u"-- %s --\r\n%B"_s;
    services.options.forwardQuoteMark = u"%x"_s;
    EXPECT_EQ(manager.MakeForwardQuoteHeader(kMessage, kSender, u"Forwarded"_s, false, forward, false),
              u"-- Forwarded --\r\n\r\n"_s);
}
