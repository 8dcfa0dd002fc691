/*
 * Exercises the text helpers of the mail code, from number formatting through line folding, field
 * splitting and dates to Q decoding. The tests share no fixture: they call the helpers directly on
 * inputs built in place and compare the returned text, or the variables filled through reference
 * arguments. Much of the work is at the edges, such as empty markers, positions past the end, null
 * buffers and broken escapes, where a helper has to give a defined result. The date test also
 * depends on the global AdjustTimeDifference, which must be set before a time is formatted.
 */
#include "foundation/mailer_settings.h"
#include "foundation/string_parsing.h"
#include "foundation/text_search.h"
#include "mail/mail_text_utilities.h"
#include "support/scoped_setting.h"
#include "foundation/text_printers.h"

#include <QDateTime>
#include <QTimeZone>

#include <gtest/gtest.h>
#include <ostream>

using namespace Qt::StringLiterals;

TEST(MailTextUtilities, NumberTexts)
{
    // Written as a subtraction because 2147483648 does not fit a 32-bit int, so a plain
    // -2147483648 would be an expression of a wider type.
    EXPECT_EQ(IntToString(-2147483647 - 1), u"-2147483648");
    EXPECT_EQ(IntToString(0), u"0");
    EXPECT_EQ(Int64ToString(Q_INT64_C(9223372036854775807)), u"9223372036854775807");
    EXPECT_EQ(Int64ToString(Q_INT64_C(-5000000000)), u"-5000000000");
}

TEST(MailTextUtilities, FormatWithArgumentsStopsAt1024Characters)
{
    EXPECT_EQ(FormatWithOne(u"name=\"%s\" 100%%", u"a.txt"), u"name=\"a.txt\" 100%");
    EXPECT_EQ(FormatWithTwo(u"%s/%s", u"a", u"b"), u"a/b");
    const QString longName(5000, u'x');
    // The text before %s takes 46 characters, so a limit of 1024 leaves room for 978 of the 5000 x
    // and the closing quote is lost.
    const QString line = FormatWithOne(u"Content-Type: application/octet-stream; name=\"%s\"", longName);
    EXPECT_EQ(line.size(), 1024);
    EXPECT_TRUE(line.startsWith(u"Content-Type: application/octet-stream; name=\"xxx"));
}

TEST(MailTextUtilities, BufferEndsWithComparesInTheSystemCodePage)
{
    const QByteArray bytes = "abc\x82\xa0";  // "abc" + HIRAGANA A in Shift_JIS
    // In Shift_JIS the suffix is the bytes 63 82 A0, the last three of the buffer. The next check
    // differs only in the byte before the two-byte character.
    EXPECT_TRUE(BufferEndsWith(bytes.constData(), bytes.size(), u"cあ"));
    EXPECT_FALSE(BufferEndsWith(bytes.constData(), bytes.size(), u"bあ"));
    EXPECT_FALSE(BufferEndsWith(bytes.constData(), 1, u"abc"));
    // A null buffer of length 0 ends with the empty text, so the pointer alone must not decide the
    // result.
    EXPECT_TRUE(BufferEndsWith(nullptr, 0, u""));
}

TEST(MailTextUtilities, CharacterRemoval)
{
    const QString text = u"a b\tc\x01\r\nd"_s;
    EXPECT_EQ(RemoveBlanksAndControls(text, false), u"abcd");
    // The flag spares only the blank; the TAB, the control character and the line break still go.
    EXPECT_EQ(RemoveBlanksAndControls(text, true), u"a bcd");
    // The length 6 is needed because of the NUL inside, and the literal is split because "b" after
    // \x1f would be read as another hexadecimal digit. Byte 0xff must stay, though it is negative
    // where char is signed.
    EXPECT_EQ(RemoveBlanksAndControlsA(QByteArray("a \x00\x1f"
                                                  "b\xff",
                                                  6),
                                       false),
              QByteArray("ab\xff"));
    EXPECT_EQ(RemoveChar(u"a,b,,c", u','), u"abc");
    EXPECT_EQ(RemoveChars(u"<a@b>", u"<>"), u"a@b");
    EXPECT_EQ(RemoveChars(u"<a@b>", u""), u"<a@b>");
    EXPECT_EQ(RemoveLineBreaksAndTabs(u"a\tb\r\nc\r\n", false), u"abc");
    EXPECT_EQ(RemoveLineBreaksAndTabs(u"a\tb\r\nc\r\n", true), u"abc\r\n");
    // A text that is nothing but a line feed comes back unchanged, even though the flag is false.
    EXPECT_EQ(RemoveLineBreaksAndTabs(u"\n", false), u"\n");
    EXPECT_EQ(RemoveFirstOccurrence(u"Re: Re: x", u"Re: "), u"Re: x");
    EXPECT_EQ(RemoveFirstOccurrence(u"ab", u"abc"), u"ab");
    EXPECT_EQ(RemoveFirstOccurrence(u"ab", u""), u"ab");
    EXPECT_EQ(InsertAt(u"abc", 1, u"X"), u"aXbc");
    EXPECT_EQ(InsertAt(u"abc", 3, u"X"), u"abcX");
    // Positions outside the text are clamped: 99 appends and -4 inserts at the front.
    EXPECT_EQ(InsertAt(u"abc", 99, u"X"), u"abcX");
    EXPECT_EQ(InsertAt(u"abc", -4, u"X"), u"Xabc");
}

TEST(MailTextUtilities, UnfoldingAndJoiningLines)
{
    // Unfolding removes only the line breaks; the blank or TAB of the fold stays (RFC 5322).
    EXPECT_EQ(UnfoldHeaderLines(u"a b \r\n\tc  d\r\n e"), u"a b \tc  d e");
    // Here one blank or TAB goes with each line break: of "\t  more" the two blanks stay, of " x"
    // nothing but the x. With true, the result also gets a closing CR LF.
    EXPECT_EQ(UnfoldHeaderLinesKeepSpace(u"=?a?=\r\n\t  more\r\n x", false), u"=?a?=  morex");
    EXPECT_EQ(UnfoldHeaderLinesKeepSpace(u"one\r\n\ttwo", true), u"onetwo\r\n");
    EXPECT_EQ(JoinLinesWithBlank(u" a \r\n\tb\nc\r\n"), u"a b c");
    // A lone LF counts as a line break too, and the output has CR LF after each line, including a
    // last line that had none.
    EXPECT_EQ(PrefixLines(u"a\r\nb\nc", u"> "), u"> a\r\n> b\r\n> c\r\n");
    EXPECT_EQ(PrefixLines(u"a\r\n\r\n", u">"), u">a\r\n>\r\n");
    EXPECT_EQ(PrefixLines(u"", u">"), u"");
}

TEST(MailTextUtilities, IndentContinuationLines)
{
    // The leading blanks and TABs of a continuation line are replaced, not added to. The first
    // line and the empty line are left alone.
    EXPECT_EQ(IndentContinuationLines(u"To: a,\r\n\t b,\r\n\r\n c", 4), u"To: a,\r\n    b,\r\n\r\n    c");
    EXPECT_EQ(IndentContinuationLines(u"a\nb\n", 2), u"a\r\n  b\r\n");
    EXPECT_EQ(IndentContinuationLines(u"one line\r\n", 4), u"one line\r\n");
    QString lines201;
    for (int i = 0; i < 201; ++i)
        lines201 += u" x\r\n"_s;
    // 201 lines come back untouched while 200 are indented. Each line is 4 characters long, so
    // sliced(4) drops exactly one.
    EXPECT_EQ(IndentContinuationLines(lines201, 4), lines201);
    QString lines200 = lines201.sliced(4);
    EXPECT_NE(IndentContinuationLines(lines200, 4), lines200);

    // The value is padded so that it starts at column 8 after the label: "From:" has 5 characters,
    // which leaves 3 blanks. "Subject:" already fills all 8, and the value still keeps one blank.
    EXPECT_EQ(AlignLabelValue(u"  value", u"From:", 8, 0), u"   value");
    EXPECT_EQ(AlignLabelValue(u" a\r\n b", u"To:", 5, 5), u"  a\r\n     b");
    EXPECT_EQ(AlignLabelValue(u" v", u"Subject:", 8, 0), u" v");
}

TEST(MailTextUtilities, SplitTextAtMarker)
{
    struct Row {
        const char16_t* name;
        QString text;
        QString marker;
        // Number of markers passed over before the first field is taken: with 1, "a--b--c" starts
        // at "b--".
        int skip;
        int max;
        QStringList expected;
    };
    const Row rows[] = {
        {u"fields keep their marker", u"a--b--c"_s, u"--"_s, 0, 10, {u"a--"_s, u"b--"_s, u"c"_s}},
        {u"skip passes markers over", u"a--b--c"_s, u"--"_s, 1, 10, {u"b--"_s, u"c"_s}},
        {u"max limits the fields", u"a--b--c"_s, u"--"_s, 0, 2, {u"a--"_s, u"b--"_s}},
        {u"short text is one field", u"-"_s, u"--"_s, 0, 5, {u"-"_s}},
        {u"skip beyond the markers", u"a--b"_s, u"--"_s, 2, 5, {}},
        {u"empty marker", u"a--b"_s, u""_s, 0, 5, {}},
        {u"empty text", u""_s, u"--"_s, 0, 5, {}},
        {u"max 0", u"a--b"_s, u"--"_s, 0, 0, {}},
    };
    for (const Row& row : rows) {
        // The old entry shows that the list is replaced, even in the rows that expect no field at
        // all.
        QStringList fields{u"stale"_s};
        EXPECT_EQ(SplitTextAtMarker(row.text, row.text.size(), row.marker, fields, row.skip, row.max),
                  row.expected.size())
            << QStringView(row.name).toString().toStdString();
        EXPECT_EQ(fields, row.expected) << QStringView(row.name).toString().toStdString();
    }
    QList<QByteArray> byteFields;
    const QByteArray bytes("x\r\ny\r\n", 6);
    // The marker at the end closes the second field and does not open an empty third one.
    EXPECT_EQ(SplitTextAtMarkerA(bytes.constData(), bytes.size(), "\r\n", byteFields, 0, 9), 2);
    EXPECT_EQ(byteFields, (QList<QByteArray>{"x\r\n", "y\r\n"}));
    EXPECT_EQ(SplitTextAtMarkerA(nullptr, 5, "\r\n", byteFields, 0, 9), 0);
    QStringList fields;
    EXPECT_EQ(SplitTextAtMarker(u"a--b--c", 99, u"--", fields, 0, 9), 3);  // n past the end is clamped
}

TEST(MailTextUtilities, DelimitedFieldsAndPairs)
{
    EXPECT_EQ(GetDelimitedFieldW(u"abc", 0, u','), u"abc");
    // A field past the end and an empty field both compare equal to empty text, so a caller can't
    // tell them apart by this comparison.
    EXPECT_EQ(GetDelimitedFieldW(u"abc", 1, u','), u"");
    EXPECT_EQ(GetDelimitedFieldW(u"a,,c", 1, u','), u"");
    EXPECT_EQ(GetDelimitedFieldW(u"a,,c", 2, u','), u"c");
    EXPECT_EQ(GetDelimitedFieldW(u"a,,c", -1, u','), u"");
    EXPECT_EQ(GetDelimitedField("x\ty\tz", 1, '\t'), QByteArray("y"));

    // The delimiters are part of the result. The last flag picks the last pair instead of the
    // first, and the one before it returns the whole text when there are no delimiters.
    EXPECT_EQ(ExtractBetweenDelimiters(u"Name <a@b> <c@d>", u'<', u'>', false, false), u"<a@b>");
    EXPECT_EQ(ExtractBetweenDelimiters(u"Name <a@b> <c@d>", u'<', u'>', false, true), u"<c@d>");
    EXPECT_EQ(ExtractBetweenDelimiters(u"a@b", u'<', u'>', true, false), u"a@b");
    EXPECT_EQ(ExtractBetweenDelimiters(u"<a@b", u'<', u'>', false, false), u"");

    QString a, b, d;
    int number = -1;
    EXPECT_TRUE(
        ParseFourFields(u"one\x01two\x01"
                        u"42\x01"
                        u"four",
                        a, b, number, d));
    EXPECT_EQ(a, u"one");
    EXPECT_EQ(b, u"two");
    EXPECT_EQ(number, 42);
    EXPECT_EQ(d, u"four");
    // Without all the separators the call fails and the whole input lands in the last field,
    // separator characters included.
    EXPECT_FALSE(ParseFourFields(u"plain", a, b, number, d));
    EXPECT_EQ(d, u"plain");
    EXPECT_FALSE(ParseFourFields(u"\x01", a, b, number, d));
    EXPECT_EQ(d, u"\x01");
}

TEST(MailTextUtilities, FormatDateTimeByStyle)
{
    const ScopedSetting adjustTimeDifference(AdjustTimeDifference, 0);
    // Built from local time, so the expected texts don't depend on the time zone of the machine.
    const qint64 time = QDateTime(QDate(2005, 12, 12), QTime(15, 4), Qt::LocalTime).toSecsSinceEpoch();
    EXPECT_EQ(FormatDateTimeByStyle(time, 0), u"2005/12/12 15:04");
    EXPECT_EQ(FormatDateTimeByStyle(time, 1), u"05/12/12 15:04");
    EXPECT_EQ(FormatDateTimeByStyle(time, 2), u"12/12/2005 15:04");
    EXPECT_EQ(FormatDateTimeByStyle(time, 3), u"12/12/05 15:04");
    // An unknown style gives the same form as style 0.
    EXPECT_EQ(FormatDateTimeByStyle(time, 77), u"2005/12/12 15:04");
    AdjustTimeDifference = 1;
    EXPECT_EQ(FormatDateTimeByStyle(time, 0).size(), 16);
    // This many seconds overflows a 64-bit count of milliseconds, so the time has no valid date;
    // the result must still be a non-null string.
    EXPECT_FALSE(FormatDateTimeByStyle(Q_INT64_C(9223372036854775807), 0).isNull());
}

TEST(MailTextUtilities, DecodeQEncoding)
{
    // An underscore stands for a blank, and =e9 becomes the raw byte: the character set is not
    // applied here. Lower-case digits are accepted.
    EXPECT_EQ(DecodeQEncodingA("Keith_Moore=3F=e9"), QByteArray("Keith Moore?\xe9"));
    EXPECT_EQ(DecodeQEncodingA("a=4"), QByteArray("a=4"));      // truncated escape
    EXPECT_EQ(DecodeQEncodingA("a=zz="), QByteArray("a=zz="));  // not hexadecimal
    // =00 yields a real NUL byte, so the expected value needs its length of 2; without it the
    // literal would end at the NUL.
    EXPECT_EQ(DecodeQEncodingA(QByteArrayView("=00x", 4)), QByteArray("\0x", 2));
    EXPECT_EQ(DecodeQEncodingA(""), QByteArray());
}
