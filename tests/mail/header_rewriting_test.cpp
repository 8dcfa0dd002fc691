/*
 * Pins down how CMailManeger collects, joins, removes, replaces, lists and lays out the fields of
 * raw header text with CRLF line ends. The tests hand text to a const manager and compare the
 * returned string exactly, so blanks, line ends and field order all count. Where a result depends
 * on a global setting, the test holds a ScopedSetting on it before assigning new values. The last
 * test sends NUL characters and very long headers through the same calls.
 */
#include "foundation/mailer_settings.h"
#include "foundation/program_data_file.h"
#include "mail/mail_manager.h"
#include "support/scoped_setting.h"
#include "foundation/text_printers.h"

#include <gtest/gtest.h>
#include <ostream>

using namespace Qt::StringLiterals;

namespace {

// Three of these fields count as Received:. The lookup ignores case, so the lower-case one is
// taken, while X-Received: has the name in the middle of a line. The first is folded, which shows
// that a continuation line stays with its field.
const QString kTraceHeader
    = u"Received: from a\r\n by b\r\n"
      "Subject: s\r\n"
      "received: from c\r\n"
      "X-Received: not this\r\n"
      "Received: from d\r\n"_s;

}  // namespace

TEST(HeaderRewriting, EveryOccurrenceIsCollectedAtLineStartsOnly)
{
    const CMailManeger manager;
    QStringList lines;
    EXPECT_EQ(manager.CollectFieldLines(kTraceHeader, u"Received:", &lines, 10), 3);
    EXPECT_EQ(lines,
              QStringList({u"Received: from a\r\n by b\r\n"_s, u"received: from c\r\n"_s, u"Received: from d\r\n"_s}));
    lines.clear();
    EXPECT_EQ(manager.CollectFieldLines(kTraceHeader, u"Received:", &lines, 2), 2);
    EXPECT_EQ(manager.CollectFieldText(kTraceHeader, u"Received:"),
              u"Received: from a\r\n by b\r\nreceived: from c\r\nReceived: from d\r\n"_s);
    // An occurrence whose last line has no line end is not taken.
    EXPECT_EQ(manager.CollectFieldText(u"To: a\r\nTo: b"_s, u"To:"), u"To: a\r\n"_s);
    // A text shorter than the field name, and below it an empty field name, must both give 0
    // rather than a match.
    EXPECT_EQ(manager.CollectFieldLines(u"To"_s, u"To:", &lines, 5), 0);
    EXPECT_EQ(manager.CollectFieldLines(kTraceHeader, u"", &lines, 5), 0);
}

TEST(HeaderRewriting, RepeatedValuesJoinedOrFirstOnly)
{
    const CMailManeger manager;
    // Unlike the collected text, the joined values lose their field names and folds: "from a\r\n
    // by b" becomes "from a by b". A line end stands between values but not after the last.
    EXPECT_EQ(manager.JoinFieldValues(kTraceHeader, u"Received:"), u"from a by b\r\nfrom c\r\nfrom d"_s);
    EXPECT_EQ(manager.JoinFieldValues(kTraceHeader, u"Cc:"), QString());

    const QString message = kTraceHeader + u"From: A <a@example.jp>\r\nTo: x@y\r\nX-Mailer: M\r\nTo: z@y\r\n\r\nbody"_s;
    std::array<QString, 5> fields;
    // No new value is given, so the first call runs with the setting as it stands. The joined
    // Received: text expected in slot 4 needs it to be other than 0.
    const ScopedSetting checkMultiHeaderField(CheckMultiHeaderField);
    // The slots are From:, To:, Subject:, X-Mailer: and Received:, in that order, whatever the
    // order in the message.
    manager.GetFilterFields(message, &fields);
    EXPECT_EQ(fields[0], u"A <a@example.jp>"_s);
    EXPECT_EQ(fields[1], u"x@y, z@y"_s);
    EXPECT_EQ(fields[2], u"s"_s);
    EXPECT_EQ(fields[3], u"M"_s);
    EXPECT_EQ(fields[4], u"from a by b\r\nfrom c\r\nfrom d"_s);
    CheckMultiHeaderField = 0;
    // The array still holds the first call's results, so slot 4 must be overwritten, not added to.
    manager.GetFilterFields(message, &fields);
    EXPECT_EQ(fields[4], u"from a by b"_s);
}

TEST(HeaderRewriting, RepeatedFieldJoinedOnOneLine)
{
    const CMailManeger manager;
    struct Row {
        const char* name;
        QString header;
        // A view is enough because each row points it at a string literal, which outlives the
        // table.
        QStringView field;
        QString expected;
    };
    // The joined line keeps the field name once, unfolds each value and has no line end. QString
    // compares null and empty as equal, so the last row accepts either.
    const Row rows[] = {
        {"two From fields", u"From: a@x\r\nSubject: s\r\nFrom: B\r\n <b@y>\r\n"_s, u"From:", u"From: a@x, B <b@y>"_s},
        {"empty later occurrence left out", u"Cc: a\r\nCc:\r\ncc: c\r\n"_s, u"Cc:", u"Cc: a, c"_s},
        {"name inside another field is no occurrence", u"Reply-To: r\r\nTo: t\r\n"_s, u"To:", u"To: t"_s},
        {"absent", u"Subject: s\r\n"_s, u"To:", QString()},
    };
    for (const Row& row : rows)
        EXPECT_EQ(manager.JoinRepeatedField(row.header, row.field), row.expected) << row.name;
    // At most 200 occurrences are joined.
    QString many;
    for (int i = 0; i < 250; ++i)
        many += u"To: %1\r\n"_s.arg(i);
    // 200 joined values have 199 separators between them; joining all 250 would give 249.
    EXPECT_EQ(manager.JoinRepeatedField(many, u"To:").count(u", "), 199);
}

TEST(HeaderRewriting, RemovingAFieldTakesEveryOccurrenceAndItsContinuations)
{
    const CMailManeger manager;
    const QString header = u"To: a\r\n b\r\nReply-To: r\r\nTo: c\r\nTo: d\r\n\tcontinued\r\nSubject: s\r\n"_s;
    // Reply-To: contains the text "To:" and must stay. The first and last To: take their
    // continuation lines along, one indented by a blank and one by a tab.
    EXPECT_EQ(manager.RemoveFieldFromHeader(header, u"To:"), u"Reply-To: r\r\nSubject: s\r\n"_s);
    // This call gets a whole message: the To: line after the blank line is body text and stays.
    EXPECT_EQ(manager.RemoveHeaderLine(u"To: a\r\nSubject: s\r\n\r\nTo: body\r\n"_s, u"to:"),
              u"Subject: s\r\n\r\nTo: body\r\n"_s);
    EXPECT_EQ(manager.RemoveFieldFromHeader(header, u"Cc:"), header);
}

TEST(HeaderRewriting, ReplacingKeepsTheFirstFormerValueOnce)
{
    const CMailManeger manager;
    const QString header = u"Subject: first\r\nDate: d1\r\n"_s;
    // With the last argument true, the replaced value is appended under an X-Korvi-Org- name; the
    // calls below that pass false leave no such line.
    const QString once = manager.ReplaceHeaderField(header, u"Subject:", u"Subject: second"_s, false, true);
    EXPECT_EQ(once, u"Subject: second\r\nDate: d1\r\nX-Korvi-Org-Subject: first\r\n"_s);
    // Feeding the result back in must not record "second": the line already there keeps the oldest
    // value, "first".
    const QString twice = manager.ReplaceHeaderField(once, u"Subject:", u"Subject: third"_s, false, true);
    EXPECT_EQ(twice, u"Subject: third\r\nDate: d1\r\nX-Korvi-Org-Subject: first\r\n"_s);

    // An empty replacement removes the field altogether.
    EXPECT_EQ(manager.ReplaceHeaderField(header, u"Date:", QString(), false, false), u"Subject: first\r\n"_s);
    EXPECT_EQ(manager.ReplaceHeaderField(header, u"Cc:", u"Cc: c"_s, false, true), header);
    EXPECT_EQ(manager.ReplaceHeaderField(QString(), u"Cc:", u"Cc: c"_s, true, true), QString());

    // The header has no In-Reply-To:, so the line is added and "none" is recorded as its former
    // value.
    const QString threaded = manager.MakeInReplyToLine(header, u"<p@x>"_s, QString());
    EXPECT_EQ(threaded, header + u"In-Reply-To: <p@x>\r\nX-Korvi-Org-In-Reply-To: none\r\n"_s);
    const QString redated = manager.MakeInReplyToLine(header, QString(), u"d2"_s);
    EXPECT_EQ(redated, u"Subject: first\r\nDate: d2\r\nX-Korvi-Org-Date: d1\r\n"_s);

    const QString message = u"Subject: a\r\n\r\nSubject: in body\r\n"_s;
    EXPECT_EQ(manager.ReplaceMessageField(message, u"Subject:", u"Subject: b"_s, false, false),
              u"Subject: b\r\n\r\nSubject: in body\r\n"_s);
}

TEST(HeaderRewriting, MimeFieldsAndFieldNames)
{
    const CMailManeger manager;
    const QString header
        = u"Subject: s\r\nContent-Type: text/plain\r\nFrom: f\r\nMIME-Version: 1.0\r\n"
          "Content-Transfer-Encoding: 7bit\r\nMessage-Id: <m@x>\r\n"_s;
    bool hasSubject = false;
    // The result has its own order: MIME-Version: follows Content-Transfer-Encoding: although it
    // comes earlier in the header, and Subject: moves from first to last. From: is not taken.
    EXPECT_EQ(manager.ExtractMimeFields(header, &hasSubject),
              u"Content-Type: text/plain\r\nContent-Transfer-Encoding: 7bit\r\nMIME-Version: 1.0\r\n"
              "Message-Id: <m@x>\r\nSubject: s\r\n"_s);
    EXPECT_TRUE(hasSubject);
    // The flag decides whether Subject: survives; the other MIME fields go either way.
    EXPECT_EQ(manager.RemoveMimeFields(header, true), u"Subject: s\r\nFrom: f\r\n"_s);
    EXPECT_EQ(manager.RemoveMimeFields(header, false), u"From: f\r\n"_s);

    QStringList names;
    // Only To:, From: and Cc: count. " b:" is a continuation, "to:" repeats a name in another
    // case, ":bad" has no name and "none" no colon. The final Cc: counts even without a line end.
    EXPECT_EQ(manager.ListHeaderFieldNames(u"To: a\r\n b: c\r\nFrom: x\r\nto: y\r\n:bad\r\nnone\r\nCc:"_s, &names, 120),
              3);
    EXPECT_EQ(names, QStringList({u"To:"_s, u"From:"_s, u"Cc:"_s}));
    names.clear();
    EXPECT_EQ(manager.ListHeaderFieldNames(u"A: 1\r\nB: 2\r\n"_s, &names, 1), 1);
}

TEST(HeaderRewriting, DisplayLinesAndDisplayHeader)
{
    const CMailManeger manager;
    {
        const ScopedSetting enUnfolding(EnUnfolding, 0);
        // Width 9 puts six blanks before the three characters of "To:", so the colons line up. The
        // last argument, 10, is the indent that replaces the continuation's own three blanks.
        EXPECT_EQ(manager.GetFieldDisplayLines(u"To: a,\r\n   b\r\n"_s, u"To:", 9, 10),
                  u"      To: a,\r\n          b\r\n"_s);
        EnUnfolding = 1;
        EXPECT_EQ(manager.GetFieldDisplayLines(u"To: a,\r\n   b\r\nTo: c\r\n"_s, u"To:", 9, 10),
                  u"      To: a, b\r\n      To: c\r\n"_s);
        // "Newsgroups:" has 11 characters, more than the width of 9, so it gets no padding.
        EXPECT_EQ(manager.GetFieldDisplayLines(u"Newsgroups: n\r\n"_s, u"Newsgroups:", 9, 10), u"Newsgroups: n\r\n"_s);
    }

    const ScopedSetting headerFields(DataFile.headerFields);
    const QString header = u"Received: r1\r\nFrom: f\r\nSubject: s\r\nReceived: r2\r\nTo: t\r\n"_s;
    // A list holding only an excluded name shows all the other fields in header order. Named
    // entries, as in the next case, show just those fields, in the order of the list.
    DataFile.headerFields = {u"!Received:"_s};
    EXPECT_EQ(manager.BuildDisplayHeader(header), u"    From: f\r\n Subject: s\r\n      To: t\r\n"_s);
    DataFile.headerFields = {u"Subject:"_s, u"From:"_s, u"Cc:"_s};
    EXPECT_EQ(manager.BuildDisplayHeader(header), u" Subject: s\r\n    From: f\r\n"_s);
    DataFile.headerFields.clear();
    EXPECT_EQ(manager.BuildDisplayHeader(header), QString());
}

TEST(HeaderRewriting, RuleValuesHaveNoGaps)
{
    const CMailManeger manager;
    const QString message
        = u"From: Ann <ann@example.jp>\r\nSubject: s\r\nNewsgroups: fj.test\r\nTo: t@x\r\n"
          "Custom1: c1\r\n\r\nCc: body@x\r\n"_s;
    {
        const ScopedSetting customHF1(CustomHF1, u"Custom1:"_s);
        QStringList values;
        QString address = u"stale"_s;
        // Fields the message lacks leave no empty entry, so the custom field follows To: directly.
        // Cc: stands in the body and is not taken.
        EXPECT_EQ(manager.GetRuleFieldValues(message, &values, 19, false, &address), 4);
        EXPECT_EQ(values, QStringList({u"Ann <ann@example.jp>"_s, u"s"_s, u"t@x"_s, u"c1"_s}));
        EXPECT_EQ(address, u"ann@example.jp"_s);
        values.clear();
        EXPECT_EQ(manager.GetRuleFieldValues(message, &values, 19, true, &address), 4);
        // With the flag on, Newsgroups: takes the place of To:, and the count stays 4.
        EXPECT_EQ(values[2], u"fj.test"_s);
        // Room for 18 values is refused outright although four would fit, and the address from the
        // call before is cleared.
        EXPECT_EQ(manager.GetRuleFieldValues(message, &values, 18, false, &address), 0);
        EXPECT_TRUE(address.isEmpty());
    }

    EXPECT_EQ(manager.GetReplyToForDisplay(u"Reply-To: list@x (The List)  \r\n\r\n"_s), u"list@x"_s);
    EXPECT_EQ(manager.GetReplyToForDisplay(u"Subject: s\r\n\r\n"_s), QString());
}

TEST(HeaderRewriting, HostileHeadersGiveResultsNotCrashes)
{
    const CMailManeger manager;
    // The _s literal carries its length, so the NUL characters are part of the text instead of
    // ending it.
    const QString withNul = u"To: a\0b\r\nSubject: \0\r\n"_s;
    EXPECT_EQ(manager.CollectFieldText(withNul, u"To:"), u"To: a\0b\r\n"_s);
    EXPECT_EQ(manager.RemoveFieldFromHeader(withNul, u"Subject:"), u"To: a\0b\r\n"_s);

    QString huge;
    for (int i = 0; i < 50000; ++i)
        huge += u"Received: x\r\n"_s;
    // With no list given, the call only counts.
    EXPECT_EQ(manager.CollectFieldLines(huge, u"Received:", nullptr, 1000000), 50000);
    // 19 line ends between values mean that 20 were joined, however many fields there are.
    EXPECT_EQ(manager.JoinFieldValues(huge, u"Received:").count(u"\r\n"_s), 19);
    EXPECT_TRUE(manager.RemoveFieldFromHeader(huge, u"Received:").isEmpty());
    QStringList names;
    EXPECT_EQ(manager.ListHeaderFieldNames(huge, &names, 120), 1);
    EXPECT_EQ(manager.GetFieldDisplayLines(u"To:"_s, u"To:", 9, 10), QString());
}
