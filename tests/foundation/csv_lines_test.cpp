#include "foundation/csv_lines.h"

#include <gtest/gtest.h>

#include <vector>

using namespace Qt::Literals::StringLiterals;

namespace {

struct CsvCase {
    const char16_t* name;
    const char16_t* line;
    std::vector<const char16_t*> fields;
};

QStringList Strings(const std::vector<const char16_t*>& texts)
{
    QStringList list;
    for (const char16_t* text : texts)
        list.append(QString::fromUtf16(text));
    return list;
}

// Lines on which the reader gives what Python's csv.reader gives.
const CsvCase kAgreeingWithPython[] = {
#include "csv_line_cases.inc"
};

// The reader's own rules where it parts from csv.reader (what csv.reader gives is noted).
const CsvCase kOwnRules[] = {
    // csv.reader keeps the blank: ' b'.
    {u"BlankAfterCommaTrimmed", u"\"a\"\"b\", b", {u"a\"b", u"b"}},
    // csv.reader: '  x  '.
    {u"LeadingBlanksTrimmedTrailingKept", u"  x  ,y", {u"x  ", u"y"}},
    // csv.reader takes the quotes literally: '  "q"'.
    {u"QuoteAfterBlanksOpensField", u"  \"q\",z", {u"q", u"z"}},
    // csv.reader joins the text after the closing quote: 'atail', and 'x  '.
    {u"TextAfterClosingQuoteDropped", u"\"a\"tail,b", {u"a", u"b"}},
    {u"BlanksAfterClosingQuoteDropped", u"\"x\"  ,y", {u"x", u"y"}},
    // csv.reader: 'b  ' (the line's own edges are trimmed first here).
    {u"LineEdgesTrimmed", u"a,b  ", {u"a", u"b"}},
    // csv.reader: no field at all.
    {u"EmptyLineIsOneEmptyField", u"", {u""}},
    // A line feed outside quotes separates fields like a comma.
    {u"LineFeedSeparatesFields", u"a\nb", {u"a", u"b"}},
};

}  // namespace

TEST(CsvLines, AgreesWithPythonCsvReader)
{
    for (const CsvCase& c : kAgreeingWithPython) {
        SCOPED_TRACE(QString::fromUtf16(c.name).toStdString());
        QStringList fields;
        EXPECT_EQ(ParseCsvLine(QString::fromUtf16(c.line), fields, 20), int(c.fields.size()));
        EXPECT_EQ(fields, Strings(c.fields));
    }
}

TEST(CsvLines, OwnRulesWherePythonDiffers)
{
    for (const CsvCase& c : kOwnRules) {
        SCOPED_TRACE(QString::fromUtf16(c.name).toStdString());
        QStringList fields;
        EXPECT_EQ(ParseCsvLine(QString::fromUtf16(c.line), fields, 20), int(c.fields.size()));
        EXPECT_EQ(fields, Strings(c.fields));
    }
}

TEST(CsvLines, UnterminatedQuoteIsNoRecordAndMaximumCountStops)
{
    QStringList fields;
    // csv.reader (not strict) would give ['a', 'open,b'].
    EXPECT_EQ(ParseCsvLine(u"a,\"open,b", fields, 20), 0);
    EXPECT_EQ(fields, QStringList{u"a"_s});

    EXPECT_EQ(ParseCsvLine(u"a,b,c", fields, 2), 2);
    EXPECT_EQ(fields, (QStringList{u"a"_s, u"b"_s}));
}

TEST(CsvLines, RecordsSpanLineBreaksInsideQuotes)
{
    const QString text = u"h1,h2\r\nx,\"one\r\ntwo\",\"a\"\"\r\nb\"\r\n\r\nlast,\"q,\nq\"\n"_s;
    const QStringList records = SplitCsvRecords(text);
    ASSERT_EQ(records.size(), 4);
    EXPECT_EQ(records[0], u"h1,h2"_s);
    EXPECT_EQ(records[1], u"x,\"one\r\ntwo\",\"a\"\"\r\nb\""_s);
    EXPECT_EQ(records[2], u""_s);
    EXPECT_EQ(records[3], u"last,\"q,\nq\""_s);

    QStringList fields;
    EXPECT_EQ(ParseCsvLine(records[1], fields, 20), 3);
    EXPECT_EQ(fields, (QStringList{u"x"_s, u"one\r\ntwo"_s, u"a\"\r\nb"_s}));

    // A quote that never closes takes the rest of the text into its record.
    EXPECT_EQ(SplitCsvRecords(u"a\n\"b\nc\n"), (QStringList{u"a"_s, u"\"b\nc\n"_s}));
}

TEST(CsvLines, DecodesScrambledFields)
{
    // Encoded by the administrator tool's rule in tools/gen_admin_csv_fixtures.py.
    EXPECT_EQ(DecodeUsersCsvField(u"WpBO0IsmMdIxjLFuxccGpQ=="_s), u"パス,ワード\"1\""_s);
    EXPECT_EQ(DecodeUsersCsvField(u""_s), u""_s);
    EXPECT_EQ(DecodeUsersCsvField(u"WqU="_s), u""_s);  // padding bytes only
    EXPECT_EQ(DecodeUsersCsvField(u"!!"_s), u""_s);    // no Base64 at all
}
