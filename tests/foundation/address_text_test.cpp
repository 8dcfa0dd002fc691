/*
 * Runs the text helpers for mail addresses, address lists, subjects and URLs over fixed inputs,
 * many of them in tables where one row gives an input and its expected pieces. Functions that
 * return through reference parameters are often handed stale values first, so a result left
 * unwritten shows up. Near the end, random text made from the characters the parsers react to is
 * checked against general promises instead of exact results. Expected text goes through the helper
 * q, so tables can hold plain UTF-16 literals.
 */
#include "foundation/address_text.h"

#include <QFile>
#include <QRegularExpression>

#include <random>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Reads up to the terminating zero, so a text with an embedded zero cannot be made this way. An
// empty literal gives an empty QString, which compares equal to the null QString() used in other
// expectations.
QString q(const char16_t* text)
{
    return QString::fromUtf16(text);
}

// One row feeds all the address functions. address and plainAddress differ just in the domain
// literal row: there the plain search finds nothing, and the whole text becomes the display name.
// When a name and a comment compete, the longer one wins: John Doe with 8 characters beats Work
// with 4, and Abcd against efgh, 4 each, leaves the name empty.
struct AddressCase {
    const char* name;
    const char16_t* display;
    const char16_t* address;       // ExtractMailAddress
    const char16_t* plainAddress;  // ExtractMailAddressPlain and SplitNameAndAddress
    const char16_t* displayName;   // SplitNameAndAddress
};

// Real header values and the forms the address parser has to take apart.
const AddressCase kAddressCases[] = {
    {"bare address", u"taro@example.jp", u"taro@example.jp", u"taro@example.jp", u""},
    {"name and angle address", u"Taro <taro@example.jp>", u"taro@example.jp", u"taro@example.jp", u"Taro"},
    {"angle address without name", u"<first.last+tag@sub.example.co.jp>", u"first.last+tag@sub.example.co.jp",
     u"first.last+tag@sub.example.co.jp", u""},
    {"comment after the address", u"taro@example.jp (Taro Yamada)", u"taro@example.jp", u"taro@example.jp",
     u"Taro Yamada"},
    {"quoted name with a comma", u"\"Doe, John\" <john@example.com>", u"john@example.com", u"john@example.com",
     u"Doe, John"},
    {"name and comment: the longer wins", u"John Doe <john@example.com> (Work)", u"john@example.com",
     u"john@example.com", u"John Doe"},
    {"name and comment of equal length", u"Abcd <abcd@example.com> (efgh)", u"abcd@example.com", u"abcd@example.com",
     u""},
    {"Japanese name", u"山田 太郎 <taro@example.jp>", u"taro@example.jp", u"taro@example.jp", u"山田 太郎"},
    {"encoded word left for later", u"=?ISO-2022-JP?B?GyRCOzNFRBsoQg==?= <taro@example.jp>", u"taro@example.jp",
     u"taro@example.jp", u"=?ISO-2022-JP?B?GyRCOzNFRBsoQg==?="},
    {"quoted address as name", u"\"taro@example.jp\" <taro@example.jp>", u"taro@example.jp", u"taro@example.jp",
     u"taro@example.jp"},
    {"quoted address as name, other address", u"\"x@example.org\" <taro@example.jp>", u"taro@example.jp",
     u"taro@example.jp", u"x@example.org"},
    {"quoted local part", u"\"john doe\"@example.com", u"\"john doe\"@example.com", u"\"john doe\"@example.com", u""},
    {"domain literal only through the retry", u"user@[192.0.2.1]", u"user@[192.0.2.1]", u"", u"user@[192.0.2.1]"},
    {"sentence full stop", u"Write to taro@example.jp.", u"taro@example.jp", u"taro@example.jp", u"Write to"},
    {"no address", u"no address here", u"", u"", u"no address here"},
    {"name with a broken address", u"Someone <someone>", u"", u"", u"Someone"},
    {"group without members", u"undisclosed-recipients:;", u"", u"", u"undisclosed-recipients:;"},
    {"group label is no name", u"Team: a@example.com", u"a@example.com", u"a@example.com", u""},
    {"group end is no name", u"Bob <b@example.com>;", u"b@example.com", u"b@example.com", u"Bob"},
    {"quoted colon is a name", u"\"Sales: Tokyo\" <s@example.jp>", u"s@example.jp", u"s@example.jp", u"Sales: Tokyo"},
    {"lone at signs", u"@ and @", u"", u"", u"@ and @"},
    // A quoted name is taken as written: its marks are no comment or address, and its quoted
    // pairs unescape (names as Python's email.utils.parseaddr gives them).
    {"quoted name keeps its parentheses", u"\"Yamada (Sales)\" <y@example.jp>", u"y@example.jp", u"y@example.jp",
     u"Yamada (Sales)"},
    {"quoted name keeps its angle brackets", u"\"Suzuki <Tokyo>\" <s@example.jp>", u"s@example.jp", u"s@example.jp",
     u"Suzuki <Tokyo>"},
    {"quoted pairs unescape", u"\"Taro \\\"TJ\\\" Yamada\" <t@example.jp>", u"t@example.jp", u"t@example.jp",
     u"Taro \"TJ\" Yamada"},
    {"escaped quote ends the quoted name", u"\"Taro \\\"TJ\\\"\" <t@example.jp>", u"t@example.jp", u"t@example.jp",
     u"Taro \"TJ\""},
    {"escaped backslash and parentheses", u"\"a\\\\b \\(x\\)\" <a@example.jp>", u"a@example.jp", u"a@example.jp",
     u"a\\b (x)"},
    {"escaped quotes around a colon", u"\"\\\"A\\\": B\" <x@example.jp>", u"x@example.jp", u"x@example.jp",
     u"\"A\": B"},
    {"quoted Japanese name with parentheses", u"\"山田 (営業)\" <y@example.jp>", u"y@example.jp", u"y@example.jp",
     u"山田 (営業)"},
    {"quoted name and a shorter comment", u"\"Yamada (Sales)\" <y@example.jp> (Tokyo)", u"y@example.jp",
     u"y@example.jp", u"Yamada (Sales)"},
    {"empty quoted name", u"\"\" <e@example.jp>", u"e@example.jp", u"e@example.jp", u""},
    {"quoted name spelling the address", u"\"y@example.jp (Sales)\" <y@example.jp>", u"y@example.jp", u"y@example.jp",
     u"y@example.jp (Sales)"},
    {"quoted address inside the name", u"Sales \"<y@example.jp>\" <y@example.jp>", u"y@example.jp", u"y@example.jp",
     u"Sales <y@example.jp>"},
    {"quoted name with a broken address", u"\"Suzuki <Tokyo>\" <someone>", u"", u"", u"Suzuki <Tokyo>"},
    {"empty", u"", u"", u"", u""},
};

TEST(AddressParsing, TakesRealAddressesApart)
{
    for (const auto& c : kAddressCases) {
        const QString display = q(c.display);
        EXPECT_EQ(ExtractMailAddress(display), q(c.address)) << c.name;
        EXPECT_EQ(ExtractMailAddressPlain(display), q(c.plainAddress)) << c.name;
        // Filled beforehand so that a row expecting an empty address or name fails if the function
        // merely leaves its output alone.
        QString address = u"stale"_s;
        QString name = u"stale"_s;
        SplitNameAndAddress(display, address, name);
        EXPECT_EQ(address, q(c.plainAddress)) << c.name;
        EXPECT_EQ(name, q(c.displayName)) << c.name;
        SplitNameAndAddressAlt(display, address, name);
        EXPECT_EQ(name, q(c.displayName)) << c.name;
        EXPECT_EQ(GetAddressOrText(display), c.address[0] ? q(c.address) : display) << c.name;
    }
}

TEST(AddressParsing, RemoveQuotedPart)
{
    // A quoted part is cut when it holds an address, stands at the start or the end, and leaves
    // something behind. The blank beside it stays, hence the leading blank in the expected text.
    EXPECT_EQ(RemoveQuotedPart(q(u"\"a@example.com\" <c@example.com>")), q(u" <c@example.com>"));
    EXPECT_EQ(RemoveQuotedPart(q(u"<c@example.com> \"a@example.com\"")), q(u"<c@example.com> "));
    // Kept in these four: a quoted name without an address, a quoted address that is the whole
    // text, one in the middle, and one whose quote never closes.
    EXPECT_EQ(RemoveQuotedPart(q(u"\"Taro\" <c@example.com>")), q(u"\"Taro\" <c@example.com>"));
    EXPECT_EQ(RemoveQuotedPart(q(u"\"a@example.com\"")), q(u"\"a@example.com\""));
    EXPECT_EQ(RemoveQuotedPart(q(u"x \"a@example.com\" y")), q(u"x \"a@example.com\" y"));
    EXPECT_EQ(RemoveQuotedPart(q(u"\"unclosed a@example.com")), q(u"\"unclosed a@example.com"));
}

TEST(AddressParsing, SmallPieces)
{
    // The at sign belongs to the domain part but not to the left part. Without an at sign both
    // functions return the text whole, so a caller cannot take the result as proof of an address.
    EXPECT_EQ(GetAddressDomainPart(q(u"taro@example.jp")), q(u"@example.jp"));
    EXPECT_EQ(GetAddressDomainPart(q(u"nodomain")), q(u"nodomain"));
    EXPECT_EQ(LeftOfAt(q(u"taro@example.jp")), q(u"taro"));
    EXPECT_EQ(LeftOfAt(q(u"nodomain")), q(u"nodomain"));
    // Brackets and outer blanks go, but the blank between the address and the closing brackets
    // remains.
    EXPECT_EQ(StripAngleBrackets(q(u" << a@b >> ")), q(u"a@b "));
    QString text = q(u"@@x");
    // Works in place and takes off one at sign, not the whole run.
    StripLeadingAt(text);
    EXPECT_EQ(text, q(u"@x"));
    // A quote, an angle bracket and a parenthesis count as opening marks; the square bracket
    // tested after the loop does not.
    for (const char16_t* marked : {u"\"x", u"<x", u"(x"}) {
        text = q(marked);
        StripLeadingOpenMark(text);
        EXPECT_EQ(text, q(u"x"));
    }
    text = q(u"[x");
    StripLeadingOpenMark(text);
    EXPECT_EQ(text, q(u"[x"));
    // Empty brackets go together with the blanks before them; brackets with any content stay.
    EXPECT_EQ(StripTrailingEmptyAngle(q(u"Name  <>")), q(u"Name"));
    EXPECT_EQ(StripTrailingEmptyAngle(q(u"Name <a>")), q(u"Name <a>"));
}

TEST(AddressParsing, ExtractDelimitedInner)
{
    // The first flag tolerates missing marks: with true, "<abc" and "abc>" both give abc and a
    // text without marks comes back whole, while with false they give nothing. The second flag
    // takes the last pair instead of the first, so "<a@b> <c@d>" gives c@d.
    EXPECT_EQ(ExtractDelimitedInner(q(u"Taro <a@b>"), u'<', u'>', false, false), q(u"a@b"));
    EXPECT_EQ(ExtractDelimitedInner(q(u"<a@b> <c@d>"), u'<', u'>', false, true), q(u"c@d"));
    EXPECT_EQ(ExtractDelimitedInner(q(u"no brackets"), u'<', u'>', true, false), q(u"no brackets"));
    EXPECT_EQ(ExtractDelimitedInner(q(u"no brackets"), u'<', u'>', false, false), QString());
    EXPECT_EQ(ExtractDelimitedInner(q(u"<abc"), u'<', u'>', true, false), q(u"abc"));
    EXPECT_EQ(ExtractDelimitedInner(q(u"<abc"), u'<', u'>', false, false), QString());
    EXPECT_EQ(ExtractDelimitedInner(q(u"abc<"), u'<', u'>', false, false), QString());
    EXPECT_EQ(ExtractDelimitedInner(q(u"<>"), u'<', u'>', false, false), QString());
    EXPECT_EQ(ExtractDelimitedInner(q(u"abc>"), u'<', u'>', true, false), q(u"abc"));
    EXPECT_EQ(ExtractDelimitedInner(q(u"[x]"), u'[', u']', true, false), QString());  // codes of 64 and above
    EXPECT_EQ(ExtractDelimitedInner(QString(), u'<', u'>', true, false), QString());
}

TEST(AddressLists, ToDisplayNameList)
{
    EXPECT_EQ(ToDisplayNameList(q(u"Taro <taro@example.jp>")), q(u"Taro"));
    EXPECT_EQ(ToDisplayNameList(q(u"taro@example.jp")), q(u"taro@example.jp"));
    // An entry shows its name, or its address when it has no name. Empty brackets add nothing, so
    // "<>" alone gives an empty result.
    EXPECT_EQ(ToDisplayNameList(q(u"Nobody <>")), q(u"Nobody"));
    EXPECT_EQ(ToDisplayNameList(q(u"<>")), QString());
    // The comma inside the quotes does not split the entry. The quotes are gone from the result,
    // so this list is for showing and cannot be split back into entries.
    EXPECT_EQ(ToDisplayNameList(q(u"\"Doe, John\" <john@example.com>, Smith <smith@example.com>")),
              q(u"Doe, John, Smith"));
    // The group label and the closing semicolon belong to no entry and drop out.
    EXPECT_EQ(ToDisplayNameList(q(u"Team: a@example.com, Bob <b@example.com>;")), q(u"a@example.com, Bob"));
    EXPECT_EQ(ToDisplayNameList(q(u"a@example.com, <>")), q(u"a@example.com, "));
    EXPECT_EQ(ToDisplayNameList(q(u",")), q(u","));
    // The escaped quotes do not close the quoted name, so the comma after TJ is still inside it
    // and the text holds two entries, not three.
    EXPECT_EQ(ToDisplayNameList(q(u"\"Taro \\\"TJ, Jr\\\"\" <t@example.jp>, \"Suzuki <Tokyo>\" <s@example.jp>")),
              q(u"Taro \"TJ, Jr\", Suzuki <Tokyo>"));

    QStringList twelve;
    for (int i = 1; i <= 12; ++i)
        twelve.append(u"u%1@example.jp"_s.arg(i));
    QStringList firstTen = twelve.mid(0, 10);
    // Twelve entries are cut to ten, and the separator left at the end shows that more followed.
    EXPECT_EQ(ToDisplayNameList(twelve.join(u", "_s)), firstTen.join(u", "_s) + u", "_s);
    // Exactly ten entries fit, so nothing is left hanging at the end. The input has no blank after
    // its commas, but the output does.
    EXPECT_EQ(ToDisplayNameList2(twelve.mid(0, 10).join(u","_s)), firstTen.join(u", "_s));
}

TEST(AddressLists, MembershipAndExclusion)
{
    // One element may hold several addresses: the second has two, and both belong to the list.
    // Addresses are compared and names ignored, so Yamada matches Taro's entry. A text without an
    // address is never found.
    const QString list[] = {q(u"x@example.org"), q(u"Taro <taro@example.jp>, y@example.org")};
    EXPECT_TRUE(IsAddressInList(list, q(u"Yamada <taro@example.jp>")));
    EXPECT_FALSE(IsAddressInList(list, q(u"Hanako <hanako@example.jp>")));
    EXPECT_FALSE(IsAddressInList(list, q(u"no address")));

    QStringList entries = {q(u"A <a@x.jp>"), q(u"b@x.jp"), q(u"C <c@x.jp>"), q(u"plain"), q(u"B@x.jp")};
    const QString exclusions[] = {q(u"Another A <a@x.jp>"), q(u"plain"), q(u"b@x.jp")};
    EXPECT_EQ(KeepAddressesNotInList(entries, 5, exclusions), 2);
    EXPECT_EQ(entries.mid(0, 2), QStringList({q(u"C <c@x.jp>"), q(u"B@x.jp")}));
    // The survivors move to the front but the list keeps its length, so a caller must go by the
    // returned count and not by size().
    EXPECT_EQ(entries.size(), 5);
}

TEST(AddressLists, UniqueNamesAndMessageIds)
{
    // Fourteen digits, a dot and ten characters from 0-9 and A-Z: 25 in all, the length cut out of
    // the header line below.
    const QRegularExpression form(u"^\\d{14}\\.[0-9A-Z]{10}$"_s);
    const QString first = MakeUniqueName(false);
    const QString second = MakeUniqueName(false);
    EXPECT_TRUE(form.match(first).hasMatch()) << first.toStdString();
    // Two calls in direct succession must still give different names.
    EXPECT_NE(first, second);
    const QString header = MakeUniqueName(true);
    EXPECT_TRUE(header.startsWith(u"X-Korvi-MessageId: "));
    EXPECT_TRUE(header.endsWith(u"\r\n"));
    // The header name with its colon and blank takes 19 characters, so the unique name starts at
    // index 19.
    EXPECT_TRUE(form.match(header.mid(19, 25)).hasMatch());

    const QRegularExpression messageId(u"^Message-Id: <\\d{14}\\.[0-9A-Z]{10}(@.*)>\r\n$"_s);
    // The sender's own domain closes the id; the server name passed along is not used when the
    // sender has an address.
    auto match = messageId.match(MakeMessageIdLine(q(u"Taro <taro@example.jp>"), q(u"smtp.example.jp")));
    ASSERT_TRUE(match.hasMatch());
    EXPECT_EQ(match.captured(1), q(u"@example.jp"));
    // Without a sender address the server name takes the domain's place. Its angle brackets become
    // x, as they would otherwise end the id early.
    match = messageId.match(MakeMessageIdLine(q(u"Taro"), q(u"<smtp>")));
    ASSERT_TRUE(match.hasMatch());
    EXPECT_EQ(match.captured(1), q(u"@xsmtpx"));
}

// The number is kept as text so that leading zeros survive, as in 00042. After a failed parse the
// three texts must be empty, and parenthesised is not compared.
struct SubjectTagCase {
    const char16_t* subject;
    bool result;
    const char16_t* name;
    const char16_t* number;
    const char16_t* rest;
    bool parenthesised;
};

TEST(Subjects, ParseSubjectTag)
{
    // A colon, a comma or a blank can part the name from the number. In "[ml 2.5:12]" the colon
    // decides, so the name keeps its blank and 2.5. A tag of digits alone is a number without a
    // name, blanks before the tag are skipped, and a tag behind "Re:" or without its closing mark
    // is none.
    const SubjectTagCase cases[] = {
        {u"[ml:123] Hello", true, u"ml", u"123", u"Hello", false},
        {u"(list 00042) text", true, u"list", u"00042", u"text", true},
        {u"[] text", true, u"", u"", u"text", false},
        {u"[0042] x", true, u"", u"0042", u"x", false},
        {u"[ml] x", true, u"ml", u"", u"x", false},
        {u"  [ml,7]x", true, u"ml", u"7", u"x", false},
        {u"[ml 2.5:12]", true, u"ml 2.5", u"12", u"", false},
        {u"Re: [ml:1] x", false, u"", u"", u"", false},
        {u"[ml x", false, u"", u"", u"", false},
        {u"", false, u"", u"", u"", false},
    };
    for (const auto& c : cases) {
        QString name = u"stale"_s;
        QString number = u"stale"_s;
        QString rest = u"stale"_s;
        bool parenthesised = false;
        const QString subject = q(c.subject);
        EXPECT_EQ(ParseSubjectTag(subject, name, number, rest, parenthesised), c.result) << subject.toStdString();
        EXPECT_EQ(name, q(c.name)) << subject.toStdString();
        EXPECT_EQ(number, q(c.number)) << subject.toStdString();
        EXPECT_EQ(rest, q(c.rest)) << subject.toStdString();
        if (c.result) {
            EXPECT_EQ(parenthesised, c.parenthesised) << subject.toStdString();
        }
    }
}

TEST(Subjects, FormatSubjectTag)
{
    // Mode 1 removes the whole tag and mode 2 just its number, keeping the kind of bracket: "(list
    // 00042) text" becomes "text" or "(list) text". Modes 0 and 3 leave the subject alone.
    struct Case {
        const char16_t* subject;
        int mode;
        const char16_t* expected;
    };
    const Case cases[] = {
        {u"[ml:123] 会議の件", 1, u"会議の件"},
        {u"[ml:123] 会議の件", 2, u"[ml] 会議の件"},
        {u"(list 00042) text", 2, u"(list) text"},
        {u"(list 00042) text", 1, u"text"},
        {u"[0042] x", 2, u"[] x"},
        {u"[ml:123] 会議の件", 0, u"[ml:123] 会議の件"},
        {u"[ml:123] 会議の件", 3, u"[ml:123] 会議の件"},
        // Without a tag the subject stays whole, blanks and all.
        {u"Re: [ml:1] x", 1, u"Re: [ml:1] x"},
        {u" no tag ", 2, u" no tag "},
        {u"[unclosed x", 1, u"[unclosed x"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FormatSubjectTag(q(c.subject), c.mode), q(c.expected)) << q(c.subject).toStdString() << " " << c.mode;
}

TEST(Subjects, DropSerialTagInReplyPrefix)
{
    // A square bracket holding nothing but digits goes, together with the blanks behind it. In the
    // third case the parenthesised 3 stays and only the [7] is dropped.
    EXPECT_EQ(DropSerialTagInReplyPrefix(q(u"Re: [0042] x")), q(u"Re: x"));
    EXPECT_EQ(DropSerialTagInReplyPrefix(q(u"[0042]   x")), q(u"x"));
    EXPECT_EQ(DropSerialTagInReplyPrefix(q(u"Re^2: (3) [7] y")), q(u"Re^2: (3) y"));
    // Nothing is removed from a reply count such as Re[2], a tag with a list name, a number after
    // ordinary words, an unclosed bracket, or a text without a tag.
    for (const char16_t* unchanged : {u"Re[2]: x", u"Re: [ml:12] x", u"Re: Hello [12]", u"Re: [12", u"ab", u"Re: x"})
        EXPECT_EQ(DropSerialTagInReplyPrefix(q(unchanged)), q(unchanged));
}

TEST(Subjects, MarkersAndPrefixes)
{
    EXPECT_EQ(CutBeforeFromMarker(q(u"Subject - From: Taro")), q(u"Subject"));
    EXPECT_EQ(CutBeforeFromMarker(q(u"Subject")), q(u"Subject"));
    // An earlier sender is replaced: the subject is cut before the old marker first, so markers do
    // not pile up over repeated calls.
    EXPECT_EQ(JoinWithFromMarker(q(u"Subject - From: Old"), q(u"New")), q(u"Subject - From: New"));
    EXPECT_EQ(CutAtFirstBlank(q(u"abc def")), q(u"abc"));
    EXPECT_EQ(CutAtFirstBlank(q(u"abc\tdef")), q(u"abc"));
    EXPECT_EQ(CutAtFirstBlank(q(u"abc")), q(u"abc"));
    QString text = q(u"%yabc");
    EXPECT_TRUE(StripPercentYPrefix(text));
    EXPECT_EQ(text, q(u"abc"));
    // The prefix alone is a match that leaves an empty text, so the return value, not the
    // remaining text, says whether it was there.
    text = q(u"%y");
    EXPECT_TRUE(StripPercentYPrefix(text));
    EXPECT_EQ(text, QString());
    text = q(u"%x");
    EXPECT_FALSE(StripPercentYPrefix(text));
    text = q(u"%");
    EXPECT_FALSE(StripPercentYPrefix(text));
}

TEST(Subjects, ParseMarkerModifiers)
{
    // Each variable starts at a value that the first call has to change or confirm: upper must
    // fall to false and consumed must rise from -1 to 2.
    bool dot = true;
    bool upper = true;
    int consumed = -1;
    EXPECT_TRUE(ParseMarkerModifiers(u'%', u"%.", 0, dot, upper, consumed));
    EXPECT_TRUE(dot);
    EXPECT_FALSE(upper);
    EXPECT_EQ(consumed, 2);
    // Modifiers add up: two of two characters each give 4.
    EXPECT_TRUE(ParseMarkerModifiers(u'%', u"%L%.", 0, dot, upper, consumed));
    EXPECT_TRUE(dot);
    EXPECT_TRUE(upper);
    EXPECT_EQ(consumed, 4);
    // Reading starts at index 1 and stops at "%x", which is no modifier, so 2 counts from the
    // start position and not from the start of the text.
    EXPECT_TRUE(ParseMarkerModifiers(u'%', u"x%.%x", 1, dot, upper, consumed));
    EXPECT_EQ(consumed, 2);
    // A failed call resets its outputs: dot was true from the call before and must be false now,
    // with nothing consumed.
    EXPECT_FALSE(ParseMarkerModifiers(u'%', u"%x", 0, dot, upper, consumed));
    EXPECT_EQ(consumed, 0);
    EXPECT_FALSE(dot);
    EXPECT_FALSE(ParseMarkerModifiers(u'%', u"%", 0, dot, upper, consumed));
    EXPECT_FALSE(ParseMarkerModifiers(u'%', u"$.", 0, dot, upper, consumed));
}

TEST(Subjects, FormatNumberText)
{
    // The first flag drops leading zeros but leaves one digit, so 000 becomes 0, and a sign stays
    // in front. The second flag turns the digits into full-width ones.
    EXPECT_EQ(FormatNumberText(q(u"00042"), true, false), q(u"42"));
    EXPECT_EQ(FormatNumberText(q(u"000"), true, false), q(u"0"));
    EXPECT_EQ(FormatNumberText(q(u"-007"), true, false), q(u"-7"));
    EXPECT_EQ(FormatNumberText(q(u"0042"), false, false), q(u"0042"));
    // A text that is not a whole number comes back untouched, even with both flags set; a lone
    // sign counts as no number either.
    EXPECT_EQ(FormatNumberText(q(u"12a"), true, true), q(u"12a"));
    EXPECT_EQ(FormatNumberText(q(u"+"), true, false), q(u"+"));
    EXPECT_EQ(FormatNumberText(q(u"042"), true, true), q(u"４２"));
    EXPECT_EQ(FormatNumberText(QString(), true, true), QString());
}

TEST(Urls, SchemeHostAndPath)
{
    // http gives 1, ftp gives 2 and anything else 0, which includes https. The scheme is compared
    // with case, so HTTP gives 0 as well.
    EXPECT_EQ(UrlSchemeKind(q(u"http://x")), 1);
    EXPECT_EQ(UrlSchemeKind(q(u"ftp://x")), 2);
    EXPECT_EQ(UrlSchemeKind(q(u"https://x")), 0);
    EXPECT_EQ(UrlSchemeKind(q(u"HTTP://x")), 0);
    QString host;
    QString path;
    EXPECT_TRUE(SplitUrlHostAndPath(q(u"http://host.example/a/b.html"), host, path));
    EXPECT_EQ(host, q(u"host.example"));
    EXPECT_EQ(path, q(u"/a/b.html"));
    // A URL that ends with the host gets "/" as its path, so a successful split never hands back
    // an empty path here.
    EXPECT_TRUE(SplitUrlHostAndPath(q(u"ftp://host"), host, path));
    EXPECT_EQ(path, q(u"/"));
    // A host needs at least three characters: abc passes and ab does not.
    EXPECT_TRUE(SplitUrlHostAndPath(q(u"http://abc"), host, path));
    EXPECT_FALSE(SplitUrlHostAndPath(q(u"http://ab"), host, path));
    EXPECT_FALSE(SplitUrlHostAndPath(q(u"http:///x"), host, path));
    // A failed split must clear the host, not leave the one from an earlier call.
    EXPECT_TRUE(host.isEmpty());
}

TEST(Urls, MapUrlToLocalPathStaysInTheBaseFolder)
{
    struct Case {
        const char16_t* url;
        bool asFileUrl;
        const char16_t* expected;
    };
    // A path ending in a folder gets index.html, and characters such as ? * and | become $. Each
    // ".." takes away one folder but never the host: of the four in the fifth row, the first
    // removes a and the rest have nothing left to remove. The "://" inside a query turns into $$$,
    // so it opens no new folders, while a later slash still does. A host of "." or "..", or
    // another scheme than http or ftp, gives an empty path.
    const Case cases[] = {
        {u"http://host.example/dir/", false, u"/base/host.example/dir/index.html"},
        {u"http://host.example", false, u"/base/host.example/index.html"},
        {u"http://host.example/page?x=1&y=*|", false, u"/base/host.example/page$x=1&y=$$"},
        {u"http://host.example/a/b.html", true, u"file:///base/host.example/a/b.html"},
        {u"http://host.example/a/../../../../etc/passwd", false, u"/base/host.example/etc/passwd"},
        {u"http://host.example/a/./b/..", false, u"/base/host.example/a/index.html"},
        {u"http://host.example/redirect?to=http://evil/x", false, u"/base/host.example/redirect$to=http$$$evil/x"},
        {u"http://../x", false, u""},
        {u"http://./x", false, u""},
        {u"https://host.example/", false, u""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MapUrlToLocalPath(q(c.url), q(u"/base/"), c.asFileUrl), q(c.expected)) << q(c.url).toStdString();
}

TEST(Urls, FoldersFragmentsAndExtensions)
{
    EXPECT_EQ(UrlBaseFolder(q(u"http://h/a/b.html")), q(u"http://h/a/"));
    EXPECT_EQ(UrlBaseFolder(q(u"http://h/a/")), q(u"http://h/a/"));
    // Without a slash this function returns its input, while UrlFolderPart below returns an empty
    // string. The flag there decides whether the closing slash is kept.
    EXPECT_EQ(UrlBaseFolder(q(u"nofolder")), q(u"nofolder"));
    EXPECT_EQ(UrlFolderPart(q(u"http://h/a/b"), false), q(u"http://h/a"));
    EXPECT_EQ(UrlFolderPart(q(u"http://h/a/b"), true), q(u"http://h/a/"));
    EXPECT_EQ(UrlFolderPart(q(u"abc"), true), QString());
    EXPECT_EQ(StripUrlFragment(q(u"http://h/a.html#top")), q(u"http://h/a.html"));
    // A slash after the # means that the rest is not taken as a fragment, so the URL stays whole.
    EXPECT_EQ(StripUrlFragment(q(u"http://h/#x/y")), q(u"http://h/#x/y"));
    EXPECT_EQ(UrlExtension(q(u"http://h/a/b.gif")), q(u".gif"));
    // The dot belongs to the host: an extension must come after the last slash.
    EXPECT_EQ(UrlExtension(q(u"http://h.jp/a")), QString());
    EXPECT_EQ(UrlExtension(q(u"http://h/a/")), QString());
    EXPECT_EQ(UrlExtension(q(u"x")), QString());
    EXPECT_EQ(UrlExtension(q(u"file.txt")), q(u".txt"));
}

TEST(Urls, ResolveRelativeUrl)
{
    EXPECT_EQ(ResolveRelativeUrl(q(u"http://h/a/b.html"), q(u"c.png")), q(u"http://h/a/c.png"));
    // The query has to go before the last slash is looked for; otherwise the slash in q=1/2 would
    // count and the folder would end in "b.html?q=1/".
    EXPECT_EQ(ResolveRelativeUrl(q(u"http://h/a/b.html?q=1/2"), q(u"c.png")), q(u"http://h/a/c.png"));
    // A leading slash replaces the whole path behind the host, and works as well when the base has
    // no path. A reference with its own scheme ignores the base.
    EXPECT_EQ(ResolveRelativeUrl(q(u"http://h/a/b.html"), q(u"/x/y.png")), q(u"http://h/x/y.png"));
    EXPECT_EQ(ResolveRelativeUrl(q(u"http://h"), q(u"/x.png")), q(u"http://h/x.png"));
    EXPECT_EQ(ResolveRelativeUrl(q(u"http://h/a/"), q(u"https://o/z")), q(u"https://o/z"));
    EXPECT_EQ(ResolveRelativeUrl(q(u"http://h/a/"), q(u"http://o/z")), q(u"http://o/z"));
    // A base that is empty, or empty once its query is cut off, leaves the reference as it is.
    EXPECT_EQ(ResolveRelativeUrl(QString(), q(u"c.png")), q(u"c.png"));
    EXPECT_EQ(ResolveRelativeUrl(q(u"?only"), q(u"c.png")), q(u"c.png"));
}

TEST(HtmlTests, TagsAndBody)
{
    EXPECT_EQ(StripHtmlTags(q(u"a<b>c</b>d")), q(u"acd"));
    // An opening bracket that is never closed is ordinary text, and everything after it is kept.
    EXPECT_EQ(StripHtmlTags(q(u"a<b")), q(u"a<b"));
    EXPECT_EQ(StripHtmlTags(q(u"x<y>z<w")), q(u"xz<w"));
    EXPECT_TRUE(LooksLikeHtml(q(u"<!DOCTYPE x><HTML>")));
    // The search is limited to the head of the text: a tag that starts at index 10240 is missed.
    // At 10235 the characters "<html" end at index 10239, and just the closing bracket lies
    // beyond.
    EXPECT_FALSE(LooksLikeHtml(QString(10240, u' ') + q(u"<html>")));
    EXPECT_TRUE(LooksLikeHtml(QString(10235, u' ') + q(u"<html>")));
    // The tag name must be followed by a blank or a line break. A body tag without attributes is
    // not cut at, so the last case returns the whole text.
    EXPECT_EQ(GetFromBodyTag(q(u"<html><BODY bgcolor=x>t")), q(u"<BODY bgcolor=x>t"));
    EXPECT_EQ(GetFromBodyTag(q(u"<html><body\r\nx>t")), q(u"<body\r\nx>t"));
    EXPECT_EQ(GetFromBodyTag(q(u"<html><body>t")), q(u"<html><body>t"));
}

TEST(HtmlTests, HtmlReferencesGif)
{
    EXPECT_FALSE(HtmlReferencesGif(QString(), QString()));
    EXPECT_TRUE(HtmlReferencesGif(q(u"<p><img src=\"a.gif\"></p>"), QString()));
    EXPECT_TRUE(HtmlReferencesGif(q(u"<p><IMG SRC=a.GIF></p>"), QString()));
    // The name has to stand inside a tag and end there: a comment, running text and the longer
    // ending .gifx do not count.
    EXPECT_FALSE(HtmlReferencesGif(q(u"<p><!-- a.gif\" --></p>"), QString()));
    EXPECT_FALSE(HtmlReferencesGif(q(u"<p>see a.gif here</p>"), QString()));
    EXPECT_FALSE(HtmlReferencesGif(q(u"<p><img src=a.gifx></p>"), QString()));

    QTemporaryDir dir;
    const QString file = dir.path() + u"/page.html"_s;
    const QString html = q(u"<p><img src=\"x.gif\"></p>");
    QFile out(file);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    // The page is written as UTF-16 units without a byte order mark, which is how the function has
    // to read it.
    out.write(reinterpret_cast<const char*>(html.utf16()), html.size() * 2);
    out.close();
    EXPECT_TRUE(HtmlReferencesGif(QString(), file));
    // Text and file are both searched and one hit is enough, so a text without a picture does not
    // hide the one in the file, and a missing file does not spoil a hit in the text.
    EXPECT_TRUE(HtmlReferencesGif(q(u"no gif"), file));
    EXPECT_TRUE(HtmlReferencesGif(q(u"<img src=\"y.gif\">!"), dir.path() + u"/missing.html"_s));
}

// Header values from outside in every broken shape: nothing crashes, a found address is a piece
// of the text, names keep none of the marks they were cut from (a text without a quoted name),
// cache paths stay in their folder.
TEST(AddressHostileInput, ParsersKeepTheirPromises)
{
    // The marks the parsers react to, a wide blank, a kana, and the two halves of a surrogate
    // pair, which random picks mostly leave unpaired. The zero is appended as a QChar because q
    // would stop at it.
    const QString alphabet = q(u"\"<>(),@[]:;. /\\\r\nab?#=%\u3000\u3042") + QChar(0xD800) + QChar(0xDC00) + QChar(0);
    // A fixed seed makes the sequence the same on each run, so the round number printed by a
    // failure leads back to the same text.
    std::mt19937 random(20240601);
    for (int round = 0; round < 20000; ++round) {
        QString text;
        // Lengths run from 0 to 39, so the empty text is among the inputs.
        const int length = int(random() % 40);
        for (int i = 0; i < length; ++i)
            text += alphabet[qsizetype(random() % alphabet.size())];
        const QString address = ExtractMailAddress(text);
        ASSERT_TRUE(address.isEmpty() || text.contains(address)) << round;
        QString plain;
        QString name;
        SplitNameAndAddress(text, plain, name);
        ASSERT_EQ(plain, ExtractMailAddressPlain(text)) << round;
        // Texts with a quote are left out because a quoted name may rightly keep such marks, as
        // "Yamada (Sales)" does in the table above.
        for (QChar mark : {u'"', u'<', u'>', u'(', u')'})
            ASSERT_FALSE(!text.contains(u'"') && name.contains(mark)) << round;
        // The result is not looked at; the call has to come back from whatever the text holds.
        ToDisplayNameList(text);
        const QString local = MapUrlToLocalPath(q(u"http://") + text, q(u"/base/"), false);
        if (!local.isEmpty()) {
            ASSERT_TRUE(local.startsWith(u"/base/")) << round;
            // Whole path parts are compared, so a name that merely contains two dots is allowed.
            // An empty path is a refusal and needs no check.
            ASSERT_FALSE(local.split(u'/').contains(q(u".."))) << round;
        }
    }
}

}  // namespace

// The flag adds the slash after the host. That slash must be present in the input either way,
// unlike in SplitUrlHostAndPath, which accepts a URL ending with its host.
TEST(Urls, GetUrlSchemeAndHost)
{
    EXPECT_EQ(GetUrlSchemeAndHost(q(u"http://h.example/a/b.html"), false), q(u"http://h.example"));
    EXPECT_EQ(GetUrlSchemeAndHost(q(u"http://h.example/a/b.html"), true), q(u"http://h.example/"));
    // Empty when the "//" or the slash after the host is missing.
    EXPECT_EQ(GetUrlSchemeAndHost(q(u"http://h.example"), true), QString());
    EXPECT_EQ(GetUrlSchemeAndHost(q(u"h.example/a"), false), QString());
}
