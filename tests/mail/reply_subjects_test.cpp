/*
 * Runs the subject, thread id and header field methods of CMailManeger over literal messages and
 * compares the results exactly. The subject tests feed tables through the stripping call and then
 * through the reply builder, whose styles rest on the same prefix count. The other two tests read
 * identifiers and selected fields out of raw header text, folded lines included. Behaviour that
 * depends on global settings is switched by assigning the globals, each held by a ScopedSetting
 * for the length of its block.
 */
#include "foundation/mailer_settings.h"
#include "mail/mail_manager.h"
#include "mail/reply_subjects.h"
#include "support/scoped_setting.h"
#include "foundation/text_printers.h"

#include <gtest/gtest.h>
#include <ostream>

using namespace Qt::StringLiterals;

TEST(ReplySubjects, OnePrefixIsStrippedAndCounted)
{
    const CMailManeger manager;
    struct Row {
        QString subject;
        QString rest;
        int count;
    };
    const Row rows[] = {
        {u"Re: x"_s, u"x"_s, 1},           {u"Re2: x"_s, u"x"_s, 2},
        {u"RE[3]: x"_s, u"x"_s, 3},        {u"Re^2 x"_s, u"x"_s, 2},
        {u"Re: Re: x"_s, u"Re: x"_s, 1},   {u"Reply"_s, u"Reply"_s, 0},
        {u"  re:: x"_s, u"x"_s, 1},        {u"Re_x"_s, u"Re_x"_s, 0},
        {u"Re\u3042"_s, u"Re\u3042"_s, 0}, {u"Re"_s, u"Re"_s, 0},
        {u"Re(0): x"_s, u"x"_s, 1},        {u"Re*"_s, QString(), 1},
        {u"Re* x"_s, u" x"_s, 1},          {u"Re[2]x"_s, u"Re[2]x"_s, 0},
        {u"Re2\u3000"_s, QString(), 2},    {u"Re123456: x"_s, u"Re123456: x"_s, 0},
        {u"   "_s, QString(), 0},          {QString(), QString(), 0},
    };
    for (const Row& row : rows) {
        // Starts at -1, which no row expects, so a call that left the count unwritten would fail
        // even on the rows that expect 0.
        int count = -1;
        EXPECT_EQ(manager.StripReplyPrefix(row.subject, &count), row.rest) << row.subject.toStdString();
        EXPECT_EQ(count, row.count) << row.subject.toStdString();
    }
}

TEST(ReplySubjects, EveryStyleBuildsItsSubject)
{
    const CMailManeger manager;
    struct Row {
        int style;
        QString subject;
        QString reply;
    };
    // Numbered styles add one to the count found, whatever form the old prefix had: "Re[2]: x" in
    // style 3 gives "Re*3: x". Most of them write a plain "Re: " for a first reply, but style 7
    // writes "re1:" at once. Style 1 puts another "Re: " in front, while style 2 replaces the
    // first prefix only.
    const Row rows[] = {
        {0, u"Re: x"_s, u"Re: x"_s},     {1, u"Re: x"_s, u"Re: Re: x"_s},  {2, u"RE: Re: x"_s, u"Re: Re: x"_s},
        {2, u"x"_s, u"Re: x"_s},         {3, u"Re[2]: x"_s, u"Re*3: x"_s}, {3, u"x"_s, u"Re: x"_s},
        {4, u"Re: x"_s, u"Re^2: x"_s},   {5, u"Re: x"_s, u"Re(2): x"_s},   {6, u"x"_s, u"Re: x"_s},
        {6, u"Re3: x"_s, u"Re[4]: x"_s}, {7, u"x"_s, u"re1:x"_s},          {7, u"Re: x"_s, u"re2:x"_s},
        {9, u"Re: x"_s, u"Re*2: x"_s},
    };
    // The argument is the style plus one, while the setting used below holds the style itself: row
    // style 3 passes 4, and the setting 3 gives the same "Re*2: x".
    for (const Row& row : rows)
        EXPECT_EQ(manager.MakeReplySubject(row.subject, row.style + 1), row.reply) << row.style;

    {
        const ScopedSetting replySubjectStyle(ReplySubjectStyle, 3);
        EXPECT_EQ(manager.MakeReplySubject(u"Re: x"_s), u"Re*2: x"_s);
    }
    EXPECT_EQ(manager.MakeReplySubject(u"RE: Re: x"_s), u"Re: Re: x"_s);
    EXPECT_EQ(manager.MakeForwardSubject(u"Fwd: x"_s), u"Fwd: Fwd: x"_s);
}

TEST(ReplySubjects, ThreadIdentifiers)
{
    const CMailManeger manager;
    EXPECT_EQ(manager.GetMessageId(u"Message-Id:\r\n <long.id@example.jp>\r\n\r\n"_s), u"<long.id@example.jp>"_s);
    EXPECT_EQ(manager.GetMessageId(u"Subject: x\r\n\r\n"_s), QString());

    struct Row {
        const char* name;
        int check;
        QString message;
        QString parent;
    };
    // The last id of a field wins. A long text behind the In-Reply-To id makes the search go on to
    // References, but only while the check is on. The last row puts the field behind the empty
    // line, where it is body text and must not be found.
    const Row rows[] = {
        {"in-reply-to", 1, u"In-Reply-To: <a@x> <b@x>\r\nReferences: <c@x>\r\n\r\n"_s, u"<b@x>"_s},
        {"short comment behind the id", 1, u"In-Reply-To: note <a@x> (x)\r\n\r\n"_s, u"<a@x>"_s},
        {"far comment skipped", 1,
         u"In-Reply-To: Your message of Mon <a@x> dated long ago indeed\r\nReferences: <r1@x>\r\n <r2@x>\r\n\r\n"_s,
         u"<r2@x>"_s},
        {"far comment taken when the check is off", 0,
         u"In-Reply-To: Your message of Mon <a@x> dated long ago indeed\r\nReferences: <r1@x>\r\n\r\n"_s, u"<a@x>"_s},
        {"no angle brackets in references", 1, u"References: plain\r\n\r\n"_s, u"plain"_s},
        {"none", 1, u"Subject: x\r\n\r\nIn-Reply-To: <body@x>\r\n"_s, QString()},
    };
    const ScopedSetting checkInReplyTo(CheckInReplyTo);
    for (const Row& row : rows) {
        CheckInReplyTo = row.check;
        EXPECT_EQ(manager.GetParentMessageId(row.message), row.parent) << row.name;
    }
}

TEST(ReplySubjects, ExtraFieldsFollowTheMask)
{
    const CMailManeger manager;
    const ScopedSetting customHF1(CustomHF1);
    const ScopedSetting checkMultiHeaderField(CheckMultiHeaderField);
    CustomHF1 = u"X-Group:"_s;
    const QString message = u"Errors-To: e@x\r\nX-Mailer: M\r\n v2\r\nX-Group: one\r\nX-Group: two\r\n\r\nbody"_s;

    ExtraHeaderFields record;
    // Entry 3 is outside the mask below, so this old value must come back empty: the call also
    // clears what it was not asked for.
    record.values[3] = u"stale"_s;
    // Bit i of the mask selects values[i]; 0x0400 is bit 10, the custom field.
    manager.GetExtraHeaderFields(message, &record, 0x0400);
    for (int i = 0; i < 15; ++i)
        EXPECT_EQ(record.values[i], i == 10 ? u"one\r\ntwo"_s : QString()) << i;

    // With the setting off only the first of the two X-Group lines is taken. The mask names bits
    // 0, 8 and 10, and the folded X-Mailer value comes back on one line.
    CheckMultiHeaderField = 0;
    manager.GetExtraHeaderFields(message, &record, 0x0401 | 0x0100);
    EXPECT_EQ(record.values[0], u"e@x"_s);
    EXPECT_EQ(record.values[8], u"M v2"_s);
    EXPECT_EQ(record.values[10], u"one"_s);

    // Without a custom name entry 10 stays empty, although 0x7fff sets all fifteen bits.
    CustomHF1.clear();
    manager.GetExtraHeaderFields(message, &record, 0x7fff);
    EXPECT_EQ(record.values[10], QString());
    manager.GetExtraHeaderFields(u"\r\nErrors-To: e@x\r\n"_s, &record, 0x7fff);
    EXPECT_EQ(record.values[0], QString());
}
