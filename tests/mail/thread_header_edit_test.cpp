// The header rewrites of thread editing, and the index records that move behind a rewritten
// message. Expected headers are written out here line by line.

#include "mail/mail_manager.h"
#include "mail/thread_header_edit.h"
#include "support/scoped_time_zone.h"

#include <QDateTime>
#include <QTimeZone>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

const QString kFrom = u"From: a@example.jp\r\n"_s;
const QString kSubject = u"Subject: 件名\r\n"_s;
const QString kDate = u"Date: Tue, 14 Nov 2023 10:00:00 +0900\r\n"_s;
const QString kId = u"Message-Id: <own@example.jp>\r\n"_s;

struct HeaderCase {
    const char* name;
    QString header;
    QString parentId;
    QString date;
    QString expected;
};

TEST(ThreadHeaderEdit, AttachingAnswersTheNewParentAndMovesTheDateOnlyWhenGiven)
{
    const CMailManeger manager;
    const HeaderCase cases[] = {
        {"a head gets its first parent",
         kFrom + kSubject + kDate + kId,
         u"<p@example.jp>"_s,
         {},
         kFrom + kSubject + kDate + kId + u"In-Reply-To: <p@example.jp>\r\nX-Korvi-Org-In-Reply-To: none\r\n"_s},
        {"an answer changes its parent, the old one kept",
         kFrom + u"In-Reply-To: <old@example.jp>\r\n"_s + kSubject + kId,
         u"<p@example.jp>"_s,
         {},
         kFrom + u"In-Reply-To: <p@example.jp>\r\n"_s + kSubject + kId
             + u"X-Korvi-Org-In-Reply-To: <old@example.jp>\r\n"_s},
        {"an older message takes the new date", kFrom + kDate + kId, u"<p@example.jp>"_s,
         u"Tue, 14 Nov 2023 10:05:10 +0900"_s,
         kFrom + u"Date: Tue, 14 Nov 2023 10:05:10 +0900\r\n"_s + kId
             + u"In-Reply-To: <p@example.jp>\r\nX-Korvi-Org-In-Reply-To: none\r\n"_s + u"X-Korvi-Org-"_s + kDate},
    };
    for (const HeaderCase& c : cases)
        EXPECT_EQ(MakeThreadAttachHeader(manager, c.header, c.parentId, c.date), c.expected) << c.name;
}

TEST(ThreadHeaderEdit, CuttingRemovesBothParentFieldsAndLeavesAHeaderWithoutThemAlone)
{
    const CMailManeger manager;
    const HeaderCase cases[] = {
        {"both fields, the folded References whole",
         kFrom + u"In-Reply-To: <p@example.jp>\r\nReferences: <r@example.jp>\r\n <p@example.jp>\r\n"_s + kSubject,
         {},
         {},
         kFrom + kSubject
             + u"X-Korvi-Org-In-Reply-To: <p@example.jp>\r\nX-Korvi-Org-References: <r@example.jp>\r\n <p@example.jp>\r\n"_s},
        {"only References",
         kFrom + u"References: <r@example.jp>\r\n"_s + kSubject,
         {},
         {},
         kFrom + kSubject + u"X-Korvi-Org-References: <r@example.jp>\r\n"_s},
        {"neither", kFrom + kSubject + kId, {}, {}, kFrom + kSubject + kId},
    };
    for (const HeaderCase& c : cases)
        EXPECT_EQ(MakeThreadCutHeader(manager, c.header), c.expected) << c.name;
}

TEST(ThreadHeaderEdit, TheAdjustedDateIsTheParentsTimePlusTheSecondsInTheLocalZone)
{
    const ScopedTimeZone zone("JST-9");
    const qint64 parent = QDateTime(QDate(2023, 11, 14), QTime(10, 5, 0), QTimeZone(9 * 3600)).toSecsSinceEpoch();
    EXPECT_EQ(MakeThreadAdjustedDate(parent, 10), u"Tue, 14 Nov 2023 10:05:10 +0900"_s);
    EXPECT_EQ(MakeThreadAdjustedDate(parent, 0), u"Tue, 14 Nov 2023 10:05:00 +0900"_s);
}

TEST(ThreadHeaderEdit, OffsetsOfWholeRecordsMoveAndACutRecordStaysAsItIs)
{
    const QString record1 = u"200\r\n100\r\nf\r\nt\r\ns\r\n1\r\n00\r\n<a>\x01\x01\r\n"_s;
    const QString record2 = u"300\r\n40\r\nf\r\nt\r\ns\r\n2\r\n00\r\n<b>\x01\x01\r\n"_s;
    const QString cut = u"340\r\n40\r\nf\r\n"_s;
    EXPECT_EQ(ShiftIndexRecordOffsets(record1 + record2 + cut, 60),
              u"260\r\n100\r\nf\r\nt\r\ns\r\n1\r\n00\r\n<a>\x01\x01\r\n"_s
                  + u"360\r\n40\r\nf\r\nt\r\ns\r\n2\r\n00\r\n<b>\x01\x01\r\n"_s + cut);
    EXPECT_EQ(ShiftIndexRecordOffsets(record1, -100), u"100\r\n100\r\nf\r\nt\r\ns\r\n1\r\n00\r\n<a>\x01\x01\r\n"_s);
    EXPECT_EQ(ShiftIndexRecordOffsets(u""_s, 8), u""_s);
}

}  // namespace
