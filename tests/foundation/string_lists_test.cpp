/*
 * Pins down how text is cut into lists and joined again: quoted lists, blank-separated tokens,
 * single-character separators, NUL-separated buffers, digit runs and message ids. The splitters
 * share a pattern: they fill a caller's list, return the number of items and stop at a given
 * maximum. They differ in details that are easy to mix up, such as whether a leading separator
 * ends the list, is skipped or yields an empty piece. Expected values are written with QString(),
 * which compares equal to an empty string, so these tests do not tell null from empty.
 */
#include "foundation/string_lists.h"

#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;
using namespace std::literals;

// A comma followed by a blank is one separator, not two with an empty item between. The last
// argument decides whether the enclosing quotes stay on the item; a doubled quote becomes a
// literal one in either place. At a maximum of 2, "a,b,c" drops the "c" and returns 2.
TEST(SplitQuotedList, CommasAndBlanksOutsideQuotesSeparate)
{
    QStringList items;
    EXPECT_EQ(SplitQuotedList(u"a, \"b, c\" d", items, 10, false, false), 3);
    EXPECT_EQ(items, QStringList({u"a"_s, u"b, c"_s, u"d"_s}));
    EXPECT_EQ(SplitQuotedList(u"a, \"b, c\" d", items, 10, false, true), 3);
    EXPECT_EQ(items, QStringList({u"a"_s, u"\"b, c\""_s, u"d"_s}));
    EXPECT_EQ(SplitQuotedList(u"a,b,c", items, 2, false, false), 2);
    EXPECT_EQ(items, QStringList({u"a"_s, u"b"_s}));
    EXPECT_EQ(SplitQuotedList(u"say \"\"hi\"\"", items, 10, false, false), 2);
    EXPECT_EQ(items, QStringList({u"say"_s, u"\"hi\""_s}));
    EXPECT_EQ(SplitQuotedList(u"a\tb", items, 10, false, false), 2);
}

// A separator at the very start gives 0 items, and the stale content of the list is cleared. An
// item may have 511 characters; one of 512 ends the list, so the items before it are kept and the
// "y" after it is not reached.
TEST(SplitQuotedList, LeadingSeparatorOrOverlongItemEndsTheList)
{
    QStringList items{u"stale"_s};
    EXPECT_EQ(SplitQuotedList(u",a,b", items, 10, false, false), 0);
    EXPECT_TRUE(items.isEmpty());
    EXPECT_EQ(SplitQuotedList(u" a", items, 10, false, false), 0);
    EXPECT_EQ(SplitQuotedList(u"", items, 10, false, false), 0);

    const QString longest(511, u'x');
    EXPECT_EQ(SplitQuotedList(longest + u",y"_s, items, 10, false, false), 2);
    EXPECT_EQ(items.first(), longest);
    EXPECT_EQ(SplitQuotedList(u"a,"_s + QString(512, u'x') + u",y"_s, items, 10, false, false), 1);
    EXPECT_EQ(items, QStringList({u"a"_s}));
    // Quoted text counts towards the limit as well.
    EXPECT_EQ(SplitQuotedList(u"\""_s + QString(600, u' ') + u"\""_s, items, 10, false, false), 0);
}

// With the fourth argument set, blanks no longer separate, so a display name and its address stay
// together. A fold after a comma disappears, while a fold or tab inside an item turns into one
// blank.
TEST(SplitQuotedList, HeaderModeUnfoldsAndKeepsBlanks)
{
    QStringList items;
    EXPECT_EQ(SplitQuotedList(u"Foo Bar <a@example.jp>,\r\n\tBaz <c@example.jp>", items, 10, true, false), 2);
    EXPECT_EQ(items, QStringList({u"Foo Bar <a@example.jp>"_s, u"Baz <c@example.jp>"_s}));
    EXPECT_EQ(SplitQuotedList(u"\"Foo\r\n Bar\" <a@example.jp>", items, 10, true, false), 1);
    EXPECT_EQ(items, QStringList({u"Foo Bar <a@example.jp>"_s}));  // the fold is a blank
    EXPECT_EQ(SplitQuotedList(u"a\tb", items, 10, true, false), 1);
    EXPECT_EQ(items, QStringList({u"a b"_s}));
}

// Address lists keep each entry whole, quoted pairs and all (entries as Python's
// email.utils.getaddresses separates them).
TEST(SplitQuotedList, HeaderModeKeepsQuotedPairsOfAddressLists)
{
    // In the first entry the escaped quotes do not close the quoted name, so its comma is part of
    // the text. In the second the backslash is itself escaped, so the quote after it does close
    // the name.
    QStringList items;
    EXPECT_EQ(
        SplitQuotedList(u"\"Taro \\\"TJ, Jr\\\"\" <t@example.jp>, \"a\\\\\" <a@example.jp>", items, 10, true, true), 2);
    EXPECT_EQ(items, QStringList({u"\"Taro \\\"TJ, Jr\\\"\" <t@example.jp>"_s, u"\"a\\\\\" <a@example.jp>"_s}));
}

// A blank makes QuoteIfNeeded add quotes in any case, a comma only if the flag is set.
// QuoteIfHasComma leaves text that already opens with a quote as it is, whereas QuoteIfAddressLike
// adds the missing side: "a@b with just an opening quote gains the closing one.
TEST(Quoting, QuoteWhereNeeded)
{
    EXPECT_EQ(QuoteIfNeeded(u"a b"_s, false), u"\"a b\""_s);
    EXPECT_EQ(QuoteIfNeeded(u"a,b"_s, false), u"a,b"_s);
    EXPECT_EQ(QuoteIfNeeded(u"a,b"_s, true), u"\"a,b\""_s);
    EXPECT_EQ(QuoteIfHasComma(u"a,b"_s), u"\"a,b\""_s);
    EXPECT_EQ(QuoteIfHasComma(u"\"a,b"_s), u"\"a,b"_s);
    EXPECT_EQ(QuoteIfHasComma(u"ab"_s), u"ab"_s);
    EXPECT_EQ(QuoteIfAddressLike(u"a@b"_s), u"\"a@b\""_s);
    EXPECT_EQ(QuoteIfAddressLike(u"\"a@b"_s), u"\"a@b\""_s);
    EXPECT_EQ(QuoteIfAddressLike(u"a,b\""_s), u"\"a,b\""_s);
    EXPECT_EQ(QuoteIfAddressLike(u"@"_s), u"\"@"_s);
    EXPECT_EQ(QuoteIfAddressLike(u"ab"_s), u"ab"_s);
    EXPECT_EQ(QuoteIfAddressLike(QString()), QString());
}

// The fourth argument turns commas, colons and hyphens into blanks before the split, and the fifth
// exempts the hyphen, so "c-d" stays whole. Without conversion a tab is ordinary text and "a\tb"
// is one item. Unlike SplitQuotedList, a leading blank is skipped here and does not end the list.
TEST(SplitSeparatedList, ConvertsPunctuationAndSplitsAtBlanks)
{
    QStringList items;
    EXPECT_EQ(SplitSeparatedList(u" a, b:c-d ", items, 10, true, false), 4);
    EXPECT_EQ(items, QStringList({u"a"_s, u"b"_s, u"c"_s, u"d"_s}));
    EXPECT_EQ(SplitSeparatedList(u"a, b:c-d", items, 10, true, true), 3);
    EXPECT_EQ(items, QStringList({u"a"_s, u"b"_s, u"c-d"_s}));
    EXPECT_EQ(SplitSeparatedList(u"a,  b:c", items, 10, false, false), 2);
    EXPECT_EQ(items, QStringList({u"a,"_s, u"b:c"_s}));
    EXPECT_EQ(SplitSeparatedList(u"a\tb c", items, 10, false, false), 2);
    EXPECT_EQ(items, QStringList({u"a\tb"_s, u"c"_s}));
    EXPECT_EQ(SplitSeparatedList(u"1 2 3", items, 2, false, false), 2);
    EXPECT_EQ(SplitSeparatedList(u" \t ", items, 10, true, false), 0);
}

// A quoted part and the text directly after it form one token, so the token here is "a bc".
// consumed counts source characters including the quotes: 6, which is the index of the blank that
// ended the token. Commas do not separate. A token of 255 characters is returned, one of 256 gives
// an empty string, and a null pointer gives an empty string with 0 consumed.
TEST(LineTokens, QuotedTokensAndTheLengthLimit)
{
    const QString line = u"\"a b\"c d"_s;
    qsizetype consumed = -1;
    EXPECT_EQ(ReadLineToken(line.constData(), line.size(), &consumed), u"a bc"_s);
    EXPECT_EQ(consumed, 6);
    const QString commas = u"a,\"\"b x"_s;
    EXPECT_EQ(ReadLineToken(commas.constData(), commas.size(), &consumed), u"a,\"b"_s);
    const QString atLimit = QString(255, u'x');
    EXPECT_EQ(ReadLineToken(atLimit.constData(), atLimit.size(), &consumed), atLimit);
    const QString overLimit = QString(256, u'x');
    EXPECT_EQ(ReadLineToken(overLimit.constData(), overLimit.size(), &consumed), QString());
    EXPECT_EQ(ReadLineToken(nullptr, 4, &consumed), QString());
    EXPECT_EQ(consumed, 0);

    QStringList tokens;
    EXPECT_EQ(SplitBlankSeparatedTokens(u"one  \"two three\" four", tokens, 10), 3);
    EXPECT_EQ(tokens, QStringList({u"one"_s, u"two three"_s, u"four"_s}));
    EXPECT_EQ(SplitBlankSeparatedTokens(u"a b c", tokens, 2), 2);
    // A leading blank makes the first token empty, which ends the list before anything is stored.
    EXPECT_EQ(SplitBlankSeparatedTokens(u" a", tokens, 10), 0);
}

// Separators at the start or side by side produce empty pieces, but one at the end does not:
// ",a,b," gives three pieces, not four. Empty text gives no piece at all.
TEST(SplitByChar, PiecesBetweenSeparators)
{
    struct Case {
        std::u16string_view text;
        int max;
        QStringList expected;
    };
    const Case cases[] = {
        {u",a,b,", 10, {QString(), u"a"_s, u"b"_s}},
        {u"a,,b", 10, {u"a"_s, QString(), u"b"_s}},
        {u"a,b,c", 2, {u"a"_s, u"b"_s}},
        {u"abc", 10, {u"abc"_s}},
        {u"", 10, {}},
    };
    for (const Case& c : cases) {
        QStringList pieces;
        EXPECT_EQ(SplitByChar(c.text, u',', pieces, c.max), c.expected.size());
        EXPECT_EQ(pieces, c.expected) << QStringView(c.text).toString().toStdString();
    }
    // The byte version must follow the same rule about leading and trailing separators.
    QList<QByteArray> bytes;
    EXPECT_EQ(SplitByCharA(",a,b,", ',', bytes, 10), 3);
    EXPECT_EQ(bytes, QList<QByteArray>({QByteArray(), "a", "b"}));
}

// The buffer holds six units: "ab" at 0, "c" at 3 and the empty string that ends the list at 5.
// Asking for string 3 would step past that end and gives -1, or nullptr from NulListAt.
TEST(NulLists, FindsStringsWithoutLeavingTheBuffer)
{
    // The sv suffix keeps the embedded NULs in the length; building the view from a plain pointer
    // would stop after "ab".
    const std::u16string_view list = u"ab\0c\0\0"sv;
    const auto* data = reinterpret_cast<const QChar*>(list.data());
    const qsizetype length = qsizetype(list.size());
    EXPECT_EQ(NulListOffset(data, length, 0), 0);
    EXPECT_EQ(NulListOffset(data, length, 1), 3);
    EXPECT_EQ(NulListOffset(data, length, 2), 5);  // the terminating empty string
    EXPECT_EQ(NulListOffset(data, length, 3), -1);
    EXPECT_EQ(NulListOffset(data, length, -1), -1);
    EXPECT_EQ(NulListAt(data, length, 1), data + 3);
    EXPECT_EQ(NulListAt(data, length, 3), nullptr);
    // A list cut off without its terminator: the walk stops at the buffer's end.
    EXPECT_EQ(NulListOffset(data, 4, 1), 3);
    EXPECT_EQ(NulListOffset(data, 4, 2), -1);
    EXPECT_EQ(NulListAt(nullptr, 4, 0), nullptr);
}

// An empty entry gets a line end but no suffix. With the last argument set, it is left out
// altogether.
TEST(Joining, LinesWithSuffix)
{
    const QStringList entries{u"a"_s, QString(), u"b"_s};
    EXPECT_EQ(JoinLinesWithSuffix(entries, u",", false), u"a,\r\n\r\nb,\r\n"_s);
    EXPECT_EQ(JoinLinesWithSuffix(entries, u",", true), u"a,\r\nb,\r\n"_s);
    EXPECT_EQ(JoinLinesWithSuffix({}, u",", true), QString());
}

TEST(SplitAtSeparator, FirstAndSecondField)
{
    struct Case {
        std::u16string_view text;
        QString first;
        QString second;
    };
    const Case cases[] = {
        {u"a:b:c", u"a"_s, u"b"_s},   {u"a:b", u"a"_s, u"b"_s},   {u"abc", u"abc"_s, QString()},
        {u"a::b", u"a"_s, QString()}, {u":b", QString(), u"b"_s}, {u"", QString(), QString()},
    };
    for (const Case& c : cases) {
        // Both outputs start with old text to prove that they are overwritten even when a field is
        // missing, as the second one is for "abc". Anything after a second separator is dropped.
        QString first = u"old"_s;
        QString second = u"old"_s;
        SplitAtSeparator(reinterpret_cast<const QChar*>(c.text.data()), qsizetype(c.text.size()), u':', first, second);
        EXPECT_EQ(first, c.first) << QStringView(c.text).toString().toStdString();
        EXPECT_EQ(second, c.second) << QStringView(c.text).toString().toStdString();
    }
}

// Full-width digits count as digits and are returned unchanged, so a caller that needs a number
// must still convert them.
TEST(ExtractNumbers, RunsOfDigits)
{
    QStringList numbers;
    EXPECT_EQ(ExtractNumbers(u"ab12cd345e6", numbers, 10), 3);
    EXPECT_EQ(numbers, QStringList({u"12"_s, u"345"_s, u"6"_s}));
    EXPECT_EQ(ExtractNumbers(u"ab12cd345e6", numbers, 2), 2);
    EXPECT_EQ(ExtractNumbers(u"１２x3", numbers, 10), 2);
    EXPECT_EQ(numbers, QStringList({u"１２"_s, u"3"_s}));
    EXPECT_EQ(ExtractNumbers(u"none", numbers, 10), 0);
}

// The ids come back in their order in the text, not from the last to the first. A maximum larger
// than the number of ids returns them all.
TEST(GetLastAngleItems, LastMessageIdsOfReferences)
{
    QStringList ids;
    const std::u16string_view references = u"<a@x> <b@x>\r\n <c@x>";
    EXPECT_EQ(GetLastAngleItems(references, ids, 2), 2);
    EXPECT_EQ(ids, QStringList({u"<b@x>"_s, u"<c@x>"_s}));
    EXPECT_EQ(GetLastAngleItems(references, ids, 5), 3);
    EXPECT_EQ(ids.first(), u"<a@x>"_s);
    EXPECT_EQ(GetLastAngleItems(u"<a@x> <b@x", ids, 2), 1);  // the cut-off id has no item
    EXPECT_EQ(ids, QStringList({u"<a@x>"_s}));
    EXPECT_EQ(GetLastAngleItems(u"", ids, 2), 0);
    EXPECT_EQ(GetLastAngleItems(references, ids, 0), 0);
}

// The explicit size is needed because QByteArray would otherwise stop at the first NUL. The list
// itself ends at the two NULs after 表, so the text behind them yields no item. The second byte of
// 表 is 0x5C, the code of a backslash, and it must not be taken for a character of its own.
TEST(NulLists, SplitNulListAConvertsFromTheCodePage)
{
    // 日本語 and 表 in code page 932 (from Python's cp932 codec).
    const QByteArray list("\x93\xfa\x96\x7b\x8c\xea\0abc\0\x95\x5c\0\0ignored\0", 21);
    QStringList items;
    EXPECT_EQ(SplitNulListA(list, items, 10), 3);
    EXPECT_EQ(items, QStringList({u"日本語"_s, u"abc"_s, u"表"_s}));
    EXPECT_EQ(SplitNulListA(list, items, 2), 2);
    // Without the terminating empty string the buffer's end ends the list.
    EXPECT_EQ(SplitNulListA(QByteArrayView("a\0bc", 4), items, 10), 2);
    EXPECT_EQ(items, QStringList({u"a"_s, u"bc"_s}));
    EXPECT_EQ(SplitNulListA(QByteArrayView(), items, 10), 0);
}
