// The record starts of an index text, found once, must give exactly the lines a count of 8 n
// lines from the top gives, also for texts broken by a crash or an editor: every record of a run
// is read through them.
#include "mail/folder_index_text.h"

#include "foundation/line_ends.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// The placeholder %3 stands in both the subject and the id, so records of different n differ in
// more than their first line. The text has eight lines, each closed by CR LF, and the last one
// carries the id and its two \x01 separators.
QString Record(int n)
{
    return u"%1\r\n%2\r\nfrom@example.jp\r\nto@example.jp\r\n件名 %3\r\n1700000000\r\n00\r\n<m%3@example.jp>\x01\x01\r\n"_s
        .arg(n * 100)
        .arg(100)
        .arg(n);
}

TEST(FolderIndexText, RecordsAreTheLinesCountedFromTheTop)
{
    const QString three = Record(0) + Record(1) + Record(2);
    const struct {
        const char* name;
        QString text;
    } rows[] = {
        {"whole records", three},
        {"empty", QString()},
        {"last record cut after its second line", three + u"300\r\n100\r\n"_s},
        {"last record cut inside a line", three + u"30"_s},
        {"no CR LF at the very end", three.chopped(2)},
        {"a lone CR at the very end", three + u"\r"_s},
        {"a lone CR inside a record", Record(0) + u"x\ry\r\n"_s + Record(1)},
        {"LF alone as line ends", QString(Record(0)).replace(u"\r\n"_s, u"\n"_s) + Record(1)},
        {"blank lines only", u"\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n"_s},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const FolderIndexText index(row.text);
        // The bound runs past the end on purpose: three whole records give 24 / 8 + 2 = 5, so n
        // goes from -1 to 5 and covers missing and partly cut records too.
        const qsizetype records = CountTextLines(row.text) / FolderIndexRecord::LineCount + 2;
        for (qsizetype n = -1; n <= records; ++n) {
            FolderIndexRecord expected;
            const bool exists = n >= 0 && GetTextLines(row.text, expected.lines, n * FolderIndexRecord::LineCount) > 0;
            FolderIndexRecord found;
            // Filling the lines beforehand shows that a failed read clears them as well, because
            // expected.lines stays empty when no record exists.
            found.lines.fill(u"stale"_s);
            EXPECT_EQ(index.ReadRecord(n, &found), exists) << "record " << n;
            EXPECT_EQ(found.lines, expected.lines) << "record " << n;
            EXPECT_EQ(n >= 0 && n < index.Count(), exists) << "record " << n;
        }
    }
}

TEST(FolderIndexText, StartsStepOverWholeRecords)
{
    const QString text = Record(0) + Record(1);
    EXPECT_EQ(TextLineStarts(text, FolderIndexRecord::LineCount),
              (std::vector<qsizetype>{0, qsizetype(Record(0).size())}));
    // Each line is one character plus CR LF, so the starts are 0, 3 and 6; the unterminated "c"
    // still counts as a line.
    EXPECT_EQ(TextLineStarts(u"a\r\nb\r\nc"_s, 1), (std::vector<qsizetype>{0, 3, 6}));
    // A step of zero lines must end with no starts instead of looping.
    EXPECT_TRUE(TextLineStarts(u"a\r\n"_s, 0).empty());
    EXPECT_EQ(FolderIndexText(text).Record(0), QStringView(Record(0)));
    EXPECT_EQ(FolderIndexText(text).Record(1), QStringView(Record(1)));
    EXPECT_TRUE(FolderIndexText(text).Record(2).isEmpty());
}

}  // namespace
