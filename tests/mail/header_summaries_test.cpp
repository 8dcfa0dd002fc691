/*
 * Compares the blocks that BuildHeaderSummary, BuildViewHeader and BuildQuoteHeaderBlock make from
 * one sample header under different settings. RegulateViewHeader selects the fields shown, and at
 * 7 the choice passes to DataFile.headerFields. These settings are globals, so each test first
 * creates a SummarySettings and may then assign them freely while it lives.
 */
#include "foundation/mailer_settings.h"
#include "foundation/program_data_file.h"
#include "mail/mail_manager.h"
#include "foundation/text_printers.h"

#include <gtest/gtest.h>
#include <ostream>

using namespace Qt::StringLiterals;

namespace {

const QString kHeader
    = u"Received: r\r\nSubject: long\r\n\tsubject\r\nDate: Mon, 14 Dec 2026\r\n"
      "From: f@x\r\nTo: t1@x,\r\n t2@x\r\nCc: c@x\r\nMessage-Id: <m@x>\r\nTo: t3@x\r\n"_s;

// Copies four globals in the initialiser list, before the body overwrites two of them, and writes
// all four back on destruction. The other two, EnUnfolding and DataFile.headerFields, are left for
// the test to assign.
class SummarySettings {
public:
    SummarySettings(int multi, int level)
        : multi_(DispMultiHeaderLine), level_(RegulateViewHeader), unfolding_(EnUnfolding), list_(DataFile.headerFields)
    {
        DispMultiHeaderLine = multi;
        RegulateViewHeader = level;
    }
    ~SummarySettings()
    {
        DispMultiHeaderLine = multi_;
        RegulateViewHeader = level_;
        EnUnfolding = unfolding_;
        DataFile.headerFields = list_;
    }

private:
    int multi_, level_, unfolding_;
    QStringList list_;
};

}  // namespace

TEST(HeaderSummaries, LevelsOfTheSingleLineSummary)
{
    const CMailManeger manager;
    const QString subject = u" Subject: longsubject\r\n"_s;
    const QString date = u"    Date: Mon, 14 Dec 2026\r\n"_s;
    const QString from = u"    From: f@x\r\n"_s;
    const QString to = u"      To: t1@x,\r\n          t2@x\r\n"_s;
    const QString cc = u"      Cc: c@x\r\n"_s;
    struct Row {
        int level;
        QString block;
    };
    // Level 1 gives the raw header and 2 nothing; 3 to 6 add one field each. Level 0 and the
    // out-of-range 42 both give all five. The second To: field, t3@x, is missing because the first
    // setting is 0.
    const Row rows[] = {
        {1, kHeader},
        {2, QString()},
        {3, subject},
        {4, subject + date},
        {5, subject + date + from},
        {6, subject + date + from + to},
        {0, subject + date + from + to + cc},
        {42, subject + date + from + to + cc},
    };
    for (const Row& row : rows) {
        SummarySettings settings(0, row.level);
        EXPECT_EQ(manager.BuildHeaderSummary(kHeader), row.block) << row.level;
    }
    SummarySettings settings(0, 5);
    // The absent Date: leaves no empty line behind.
    EXPECT_EQ(manager.BuildHeaderSummary(u"Subject: s\r\nFrom: f\r\n"_s), u" Subject: s\r\n    From: f\r\n"_s);
}

TEST(HeaderSummaries, ViewHeaderShowsEveryAddressOccurrence)
{
    const CMailManeger manager;
    SummarySettings settings(1, 0);
    EnUnfolding = 1;
    EXPECT_EQ(manager.BuildHeaderSummary(kHeader),
              u" Subject: long\tsubject\r\n    Date: Mon, 14 Dec 2026\r\n    From: f@x\r\n"
              "      To: t1@x, t2@x\r\n      To: t3@x\r\n      Cc: c@x\r\n"_s);
    RegulateViewHeader = 7;
    // "!To:" drops both To: fields, so only From: and Cc: remain.
    DataFile.headerFields = {u"!Received:"_s, u"!Message-Id:"_s, u"!Subject:"_s, u"!Date:"_s, u"!To:"_s};
    EXPECT_EQ(manager.BuildViewHeader(kHeader), u"    From: f@x\r\n      Cc: c@x\r\n"_s);
}

TEST(HeaderSummaries, CustomViewAndQuotedBlock)
{
    const CMailManeger manager;
    SummarySettings settings(0, 7);
    DataFile.headerFields.clear();
    EXPECT_EQ(manager.BuildHeaderSummary(kHeader), QString());
    // The list's order wins over the header's, and its names match in any case. X-Absent: adds no
    // line.
    DataFile.headerFields = {u"!Received:"_s, u"cc:"_s, u"subject:"_s, u"X-Absent:"_s};
    EXPECT_EQ(manager.BuildHeaderSummary(kHeader), u"      Cc: c@x\r\n Subject: longsubject\r\n"_s);

    // The mark goes before each field, not before the continuation of To:. The list set above does
    // not limit this block: Date: and From: appear without being named in it.
    EXPECT_EQ(manager.BuildQuoteHeaderBlock(kHeader),
              u">  Subject: longsubject\r\n>     Date: Mon, 14 Dec 2026\r\n>     From: f@x\r\n"
              ">       To: t1@x,\r\n          t2@x\r\n> Message-Id: <m@x>\r\n"_s);
    EXPECT_EQ(manager.BuildQuoteHeaderBlock(u"Subject: s\0x\r\n"_s), u">  Subject: s\0x\r\n"_s);
    EXPECT_EQ(manager.BuildQuoteHeaderBlock(QString()), QString());
}
