// IMAP4 replies taken apart: literal headers, the walk over responses with literals (data that
// looks like protocol lines, long items before a literal, data cut short), SELECT replies, FETCH
// item lists, LIST lines and replies, and the small argument texts. Expected values come from the
// reply forms of RFC 3501 and hand-counted bytes.
#include "transport/imap_response.h"

#include "foundation/mailer_settings.h"
#include "support/scoped_setting.h"
#include "transport/imap_mailbox_names.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QList>
#include <QStringList>
#include <gtest/gtest.h>

#include <array>
#include <limits>

using namespace Qt::StringLiterals;

namespace {

// "{n}" CR LF + data: how a server sends a literal.
QByteArray Literal(const QByteArray& data)
{
    // The length is taken from the data, so a test can change the data without counting bytes
    // again. Literal("ab") gives "{2}", CR LF, "ab".
    return '{' + QByteArray::number(data.size()) + "}\r\n" + data;
}

// The starts ImapNextUntaggedStart walks through from 0, and what it gave last (the reply's
// length after the last response, 0 when the walk had to stop).
struct Walk {
    QList<qsizetype> starts;
    qsizetype last = 0;
};

// Repeats the call a caller would make in its own loop: each result is the next offset, until the
// function returns 0 or the reply's length.
Walk WalkReply(const QByteArray& reply)
{
    Walk walk;
    qsizetype at = 0;
    // A walk that moves forward has at most one start for each byte, so this bound ends the loop
    // even if the function kept returning the same offset.
    while (walk.starts.size() <= reply.size()) {
        walk.last = ImapNextUntaggedStart(reply, at);
        // Tested before the start is recorded: a response that could not be stepped over is not
        // listed. It also has to come before the length test, since for an empty reply 0 is the
        // length as well.
        if (walk.last == 0)
            break;
        walk.starts.append(at);
        if (walk.last == reply.size())
            break;
        at = walk.last;
    }
    return walk;
}

// ---- Literal headers

TEST(ImapLiteralSize, ReadsTheFirstHeader)
{
    // The two functions differ only where there is no valid header, 0 against -1. "x {}" is a
    // header of length 0 for both, with afterPos 6, so a caller of ImapLiteralSize has to look at
    // afterPos to tell an empty literal from none.
    const struct {
        const char* name;
        QByteArray text;
        qint64 size;        // ImapLiteralSize
        qint64 orMinusOne;  // ImapLiteralSizeOrMinusOne
        // Index of the first data byte, just after the header's CR LF, or 0 without a header. For
        // "* 1 FETCH (BODY[] {12}" it is 22 + 2 = 24.
        qsizetype afterPos;
    } cases[] = {
        {"FetchBody", "* 1 FETCH (BODY[] {12}\r\nHello world!)\r\n", 12, 12, 24},
        {"BlanksAroundTheNumber", "{ 12 }\r\n", 12, 12, 8},
        {"LetterInTheNumber", "{1a}\r\nxyz", 0, -1, 0},
        {"BlankInsideTheNumber", "{1 2}\r\n", 0, -1, 0},
        {"EmptyNumber", "x {}\r\n", 0, 0, 6},
        {"Zero", "{0}\r\n", 0, 0, 5},
        {"FirstOfTwo", "{3}\r\nabc {4}\r\nabcd", 3, 3, 5},
        {"NoHeader", "* 1 FETCH (UID 5)\r\n", 0, -1, 0},
        {"BraceWithoutLineEnd", "{5}", 0, -1, 0},
        {"CloseWithoutOpen", "abc}\r\n", 0, -1, 0},
        {"OneByte", "}", 0, -1, 0},
        {"Empty", "", 0, -1, 0},
        {"LargestQint64", "{9223372036854775807}\r\n", std::numeric_limits<qint64>::max(),
         std::numeric_limits<qint64>::max(), 23},
        {"BeyondQint64", "{9223372036854775808}\r\n", 0, -1, 0},
        {"TwentyDigits", "{99999999999999999999}\r\n", 0, -1, 0},
    };
    for (const auto& c : cases) {
        // No case expects -7, so a call that leaves afterPos unset fails. It is put back before
        // each call for the same reason.
        qsizetype afterPos = -7;
        EXPECT_EQ(ImapLiteralSize(c.text, afterPos), c.size) << c.name;
        EXPECT_EQ(afterPos, c.afterPos) << c.name;
        afterPos = -7;
        EXPECT_EQ(ImapLiteralSizeOrMinusOne(c.text, afterPos), c.orMinusOne) << c.name;
        EXPECT_EQ(afterPos, c.afterPos) << c.name;
        afterPos = -7;
        // The form for raw bytes must agree with the one for a QByteArray, including for empty
        // text.
        EXPECT_EQ(ImapLiteralSizeOfBytes(c.text.constData(), c.text.size(), afterPos), c.size) << c.name;
        EXPECT_EQ(afterPos, c.afterPos) << c.name;
    }
    qsizetype afterPos = -7;
    // A null pointer gives no header even with a length of 5, so the pointer has to be tested
    // before the length is used.
    EXPECT_EQ(ImapLiteralSizeOfBytes(nullptr, 5, afterPos), 0);
    EXPECT_EQ(afterPos, 0);
}

TEST(ImapLiteralText, TakesTheDataAndDotStuffsItOnRequest)
{
    // The 11 bytes are ".one" (4), CR LF (2) and "..two" (5). The ")" and the tagged line after
    // them must not appear in the result.
    const QByteArray response = "* 1 FETCH (BODY[] {11}\r\n.one\r\n..two)\r\nA1 OK\r\n";
    EXPECT_EQ(ImapLiteralText(response, false), ".one\r\n..two");
    // Each line that begins with a dot gets one more, whatever dots it has already: ".one" becomes
    // "..one" and "..two" becomes "...two". This is the form SMTP and POP3 use for message text.
    EXPECT_EQ(ImapLiteralText(response, true), "..one\r\n...two");
    // Cut short: as much as arrived.
    EXPECT_EQ(ImapLiteralText("{10}\r\nabc", false), "abc");
    // An empty literal and a response without one both give empty text, so this function cannot
    // tell them apart.
    EXPECT_EQ(ImapLiteralText("{0}\r\n", false), "");
    EXPECT_EQ(ImapLiteralText("* 1 FETCH (UID 5)\r\n", true), "");
    // Bytes stay bytes: 8-bit data and a bare CR come back as they were.
    EXPECT_EQ(ImapLiteralText("{6}\r\n\x93\xfa\r\x96{\n", false), "\x93\xfa\r\x96{\n");
}

// ---- The walk over responses

TEST(ImapResponseEnd, StepsOverEachLiteralByItsLength)
{
    // Ends are counted by hand. For LiteralThenRestOfLine the header line has 23 bytes, the data 5
    // and the closing ")" with its line end 3, which makes 31. For DataEndsWithCr the one data
    // byte is a CR. The LF after it does not end the line, and the next CR LF does, at 9.
    const struct {
        const char* name;
        QByteArray bytes;
        qsizetype offset;
        // Offset just past the response's own CR LF, or -1 while that has not arrived. An offset
        // at the end of the bytes or below zero also gives -1.
        qsizetype end;
        // Full length of the literal whose data is incomplete, otherwise -1. DataCutShort has 2 of
        // 5 bytes and reports 5, not the missing 3. A length over 32 bits, as in HugeLength, must
        // come through whole.
        qint64 waiting;
    } cases[] = {
        {"PlainLine", "* 3 EXISTS\r\n* 1 RECENT\r\n", 0, 12, -1},
        {"SecondLine", "* 3 EXISTS\r\n* 1 RECENT\r\n", 12, 24, -1},
        {"LiteralThenRestOfLine", "* 1 FETCH (BODY[] {5}\r\nab\r\nc)\r\nA1 OK\r\n", 0, 31, -1},
        {"DataLooksLikeAHeader", "* 1 FETCH (BODY[] {6}\r\n{99}\r\n)\r\nA1 OK\r\n", 0, 32, -1},
        {"TwoLiteralsInOneResponse", "* 1 FETCH (BODY[1] {2}\r\nab BODY[2] {3}\r\nxyz)\r\n", 0, 46, -1},
        {"BlanksInTheHeader", "* 1 FETCH (BODY[] { 3 }\r\nabc)\r\n", 0, 31, -1},
        {"DataEndsWithCr", "{1}\r\n\r\n\r\n", 0, 9, -1},
        {"ZeroLength", "* 1 FETCH (BODY[] {0}\r\n)\r\n", 0, 26, -1},
        {"DataCutShort", "* 1 FETCH (BODY[] {5}\r\nab", 0, -1, 5},
        {"HeaderWithoutLineEnd", "* 1 FETCH (BODY[] {5}", 0, -1, -1},
        {"LineWithoutEnd", "* 1 FETCH (UID 5)", 0, -1, -1},
        {"HugeLength", "* 1 FETCH (BODY[] {99999999999}\r\nabc\r\n", 0, -1, 99999999999},
        {"LengthBeyondQint64IsNoLiteral", "* 1 FETCH (BODY[] {99999999999999999999}\r\nabc\r\n", 0, 42, -1},
        {"LettersAreNoLiteral", "* 1 FETCH (BODY[] {x}\r\nabc\r\n", 0, 23, -1},
        {"EmptyBracesAreNoLiteral", "* 1 FETCH {}\r\nabc\r\n", 0, 14, -1},
        {"BraceNotAtTheLineEnd", "* OK {5} done\r\nabc\r\n", 0, 15, -1},
        {"OffsetAtTheEnd", "* 3 EXISTS\r\n", 12, -1, -1},
        {"NegativeOffset", "* 3 EXISTS\r\n", -1, -1, -1},
    };
    for (const auto& c : cases) {
        qint64 waiting = -7;
        EXPECT_EQ(ImapResponseEnd(c.bytes, c.offset, &waiting), c.end) << c.name;
        EXPECT_EQ(waiting, c.waiting) << c.name;
    }
}

TEST(ImapResponseEnd, IsFoundOnlyOnceEveryByteOfTheResponseArrived)
{
    // Two literals in one response. The first holds a tagged line, an untagged one and a header of
    // its own, so a search for line ends or braces would stop inside the data at many of the
    // lengths tried below.
    const QByteArray response = "* 2 FETCH (UID 9 BODY[] " + Literal("A1 OK\r\n* 3 FETCH {4}\r\n") + " FLAGS ("
                                + "\\Seen) BODY[TEXT] " + Literal("x\r\n") + ")\r\n";
    const QByteArray reply = response + "A1 OK done\r\n";
    // Each shorter prefix must give -1. An end reported too early would cut the response in the
    // middle of its data.
    for (qsizetype length = 0; length < response.size(); ++length)
        EXPECT_EQ(ImapResponseEnd(reply.first(length), 0), -1) << "first " << length << " bytes";
    // Bytes that follow the response must not move its end.
    for (qsizetype length = response.size(); length <= reply.size(); ++length)
        EXPECT_EQ(ImapResponseEnd(reply.first(length), 0), response.size()) << "first " << length << " bytes";
}

TEST(ImapNextUntaggedStart, WalksEveryResponseOfAFetchReply)
{
    // This response and the next have 53 bytes each: 30 before the literal, 6 for its header, 14
    // of data and 3 to close.
    const QByteArray first = "* 1 FETCH (UID 7 BODY[HEADER] " + Literal("Subject: a\r\n\r\n") + ")\r\n";
    const QByteArray second = "* 2 FETCH (UID 8 BODY[HEADER] " + Literal("Subject: b\r\n\r\n") + ")\r\n";
    // Data that holds protocol lines: only its length ends it.
    const QByteArray tricky = "* 3 FETCH (UID 9 BODY[HEADER] "
                              + Literal("X: 1\r\n* 4 FETCH (BODY[] {3}\r\nA1 OK\r\n* 5 FETCH\r\n") + ")\r\n";
    // Items far over 2,000 bytes before the literal.
    const QByteArray longItems = "* 6 FETCH (UID 10 X-LONG \"" + QByteArray(3000, 'x') + "\" BODY[HEADER] "
                                 + Literal("Subject: c\r\n\r\n") + ")\r\n";
    // The walk passes over a tagged line, even one between two responses, but a reply that begins
    // with one gives no start at all.
    const QByteArray done = "A1 OK FETCH completed\r\n";
    const QByteArray plain = "* 7 FETCH (FLAGS (\\Seen))\r\n";

    // Running ends of the responses, each being the start of the one after it: a is 53, b is 106
    // and c is 192.
    const qsizetype a = first.size(), b = a + second.size(), c = b + tricky.size();
    const struct {
        const char* name;
        QByteArray reply;
        QList<qsizetype> starts;
        qsizetype last;  // -1: the reply's length
        // The count equals the number of starts in each case below, so it stops where the walk
        // stops. PlainResponseStops counts 1 although a complete response follows the plain one.
        int count;       // ImapCountFetchResponses
    } cases[] = {
        {"TwoResponses", first + second + done, {0, a}, -1, 2},
        {"DataHoldsProtocolLines", first + second + tricky + done, {0, a, b}, -1, 3},
        {"LongItemsBeforeTheLiteral", longItems + first + done, {0, qsizetype(longItems.size())}, -1, 2},
        {"AllOfThem", first + second + tricky + longItems + done, {0, a, b, c}, -1, 4},
        {"LastWithoutTaggedLine", first + second, {0, a}, -1, 2},
        {"TaggedLineBetween", first + done + second, {0, a + done.size()}, -1, 2},
        // A response without a literal ends the walk: the next call has nothing to step over.
        {"PlainResponseStops", first + plain + second + done, {0}, 0, 1},
        {"DataCutShort", first + second.first(second.size() - 8), {0}, 0, 1},
        {"LastLineWithoutEnd", first + second.chopped(2), {0}, 0, 1},
        {"ZeroLengthLiteral", "* 1 FETCH (BODY[] {0}\r\n)\r\n" + first + done, {0, 26}, -1, 2},
        {"NotUntagged", done + first, {}, 0, 0},
        {"Empty", "", {}, 0, 0},
    };
    // The reply's length is filled in here for -1, so the table need not repeat it.
    for (const auto& c : cases) {
        const Walk walk = WalkReply(c.reply);
        EXPECT_EQ(walk.starts, c.starts) << c.name;
        EXPECT_EQ(walk.last, c.last < 0 ? c.reply.size() : c.last) << c.name;
        EXPECT_EQ(ImapCountFetchResponses(c.reply), c.count) << c.name;
    }
}

// ---- Tagged status

TEST(ImapGetTaggedStatus, TakesTheRestOfTheTaggedLine)
{
    // Both literals hold a line with the tag, one as the first line of the data and one after a
    // line end. A search by lines alone would take "BAD first" for the status of the command.
    const QByteArray fetch = "* 1 FETCH (BODY[] " + Literal("A0001 BAD first\r\n") + ")\r\n* 2 FETCH (BODY[] "
                             + Literal("x\r\nA0001 NO second\r\n") + ")\r\nA0001 OK FETCH done\r\n";
    // 2500 bytes of items come before the literal, so its header lies far from the start of the
    // line and must still be found, or "BAD inside" would be taken.
    const QByteArray longItems = "* 1 FETCH (X \"" + QByteArray(2500, 'y') + "\" BODY[] "
                                 + Literal("A0001 BAD inside\r\n") + ")\r\nA0001 OK done\r\n";
    const struct {
        const char* name;
        QByteArray reply;
        QByteArray tag;
        // True steps over literal data by its length, false looks at each line. The last case runs
        // the false setting over the FETCH reply to pin the difference.
        bool literalAware;
        // The text after the tag and the blanks behind it, without the line end. Letter case and
        // inner blanks stay as sent: "A0001    BAD  x" gives "BAD  x". Empty means that no tagged
        // line was found.
        QByteArray status;
    } cases[] = {
        {"AfterUntaggedLines", "* CAPABILITY IMAP4rev1\r\nA0001 OK CAPABILITY completed\r\n", "A0001", false,
         "OK CAPABILITY completed"},
        {"TagCaseIgnored", "a0001 no [ALERT] quota\r\n", "A0001", false, "no [ALERT] quota"},
        {"BlanksRemoved", "A0001    BAD  x\r\n", "A0001", true, "BAD  x"},
        {"NoLineEnd", "* OK\r\nA0001 OK", "A0001", true, "OK"},
        {"Missing", "* OK still working\r\n", "A0001", true, ""},
        {"LongerTagIsNotTheTag", "A00010 NO other\r\nA0001 OK mine\r\n", "A0001", true, "OK mine"},
        {"ContinuationIsNoStatus", "+ go ahead\r\n", "A0001", true, ""},
        {"DataLinesWithTheTagSkipped", fetch, "A0001", true, "OK FETCH done"},
        {"LongItemsBeforeTheLiteral", longItems, "A0001", true, "OK done"},
        {"FalseHeaderIsAPlainLine", "* OK {x}\r\nA0001 OK x\r\n", "A0001", true, "OK x"},
        // Without literalAware every line counts, also one inside literal data.
        {"LineSearchSeesData", fetch, "A0001", false, "BAD first"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ImapGetTaggedStatus(c.reply, c.tag, c.literalAware), c.status) << c.name;
}

TEST(ImapStatusTexts, OkAndLineStarts)
{
    EXPECT_TRUE(ImapStatusIsOk("OK done"));
    EXPECT_TRUE(ImapStatusIsOk("ok"));
    // The status word has to come first. An OK later in the text of a NO reply does not count.
    EXPECT_FALSE(ImapStatusIsOk("NO OK"));
    EXPECT_FALSE(ImapStatusIsOk(""));

    EXPECT_TRUE(ImapTextHasLineStartingWith("a0001 OK\r\n", "A0001 "));
    EXPECT_TRUE(ImapTextHasLineStartingWith("* 1 EXISTS\r\nA0001 OK\r\n", "A0001 "));
    // A tag in the middle of a line is no match. A text shorter than the prefix and an empty
    // prefix do not match either.
    EXPECT_FALSE(ImapTextHasLineStartingWith("* 1 A0001 OK\r\n", "A0001 "));
    EXPECT_FALSE(ImapTextHasLineStartingWith("A000", "A0001 "));
    EXPECT_FALSE(ImapTextHasLineStartingWith("", "A"));
    EXPECT_FALSE(ImapTextHasLineStartingWith("A", ""));
}

// ---- SELECT replies

// RFC 3501's SELECT example.
const QByteArray kSelectReply
    = "* 172 EXISTS\r\n"
      "* 1 RECENT\r\n"
      "* OK [UNSEEN 12] Message 12 is first unseen\r\n"
      "* OK [UIDVALIDITY 3857529045] UIDs valid\r\n"
      "* OK [UIDNEXT 4392] Predicted next UID\r\n"
      "* FLAGS (\\Answered \\Flagged \\Deleted \\Seen \\Draft)\r\n"
      "* OK [PERMANENTFLAGS (\\Deleted \\Seen \\*)] Limited\r\n"
      "A142 OK [READ-WRITE] SELECT completed\r\n";

TEST(ImapSelectReply, FlagsValidityAndCount)
{
    // PERMANENTFLAGS decides although the FLAGS line lists five flags. The "\*" in it is not a
    // flag with a bit and is left out.
    EXPECT_EQ(ImapParsePermanentFlags(kSelectReply), ImapFlagDeleted | ImapFlagSeen);
    EXPECT_EQ(ImapParseUidValidity(kSelectReply), "3857529045");
    EXPECT_EQ(ImapParseExists(kSelectReply), 172);

    // An empty PERMANENTFLAGS list means 0 and does not fall back to FLAGS. Only when the code is
    // absent are the FLAGS taken. PERMANENTFLAGS without a FLAGS line also gives 0. Flag names
    // must match as a whole, so "\Seenish" is not "\Seen".
    const struct {
        const char* name;
        QByteArray reply;
        int permanentFlags;
        // Kept as text, so 4294967295 needs no integer type that can hold it. A code without its
        // closing bracket gives nothing.
        QByteArray validity;
        // Between 0 and kImapMaxExists. A count too long for an integer gives the maximum instead
        // of wrapping round, and a negative one gives 0.
        int exists;
    } cases[] = {
        {"EmptyPermanentFlags",
         "* FLAGS (\\Seen \\Deleted)\r\n* OK [PERMANENTFLAGS ()] No permanent flags\r\n* 4 EXISTS\r\n", 0, "", 4},
        {"NoPermanentFlagsTakesFlags", "* flags (\\answered \\FLAGGED \\Draft)\r\n",
         ImapFlagAnswered | ImapFlagFlagged | ImapFlagDraft, "", 0},
        {"PermanentFlagsWithoutFlags", "* OK [PERMANENTFLAGS (\\Seen)]\r\n", 0, "", 0},
        {"KeywordsAreNoFlags", "* FLAGS (\\Seen $Forwarded \\Seenish \\Draftx)\r\n", ImapFlagSeen, "", 0},
        {"ExistsAfterFlags",
         "* FLAGS (\\Seen)\r\n* OK [PERMANENTFLAGS (\\Seen \\*)] ok\r\n* 3 EXISTS\r\n* 0 RECENT\r\n"
         "* OK [UIDVALIDITY 4294967295] ok\r\nA1 OK\r\n",
         ImapFlagSeen, "4294967295", 3},
        {"ExistsCutToTheLargest", "* 60000 EXISTS\r\n", 0, "", kImapMaxExists},
        {"NegativeExists", "* -5 EXISTS\r\n", 0, "", 0},
        {"HugeExists", "* 99999999999999999999999 EXISTS\r\n", 0, "", kImapMaxExists},
        {"ExistsWithoutStar", "3 EXISTS\r\n", 0, "", 0},
        {"ValidityWithoutClose", "* OK [UIDVALIDITY 12 ok\r\n", 0, "", 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ImapParsePermanentFlags(c.reply), c.permanentFlags) << c.name;
        EXPECT_EQ(ImapParseUidValidity(c.reply), c.validity) << c.name;
        EXPECT_EQ(ImapParseExists(c.reply), c.exists) << c.name;
    }
}

// ---- FETCH item lists

TEST(ImapFetchItemLists, UidsBySizeAndOrder)
{
    // The literal of message 3 begins with a line end and holds a complete FETCH line with UID
    // 666. That number must not turn up in any result below.
    const QByteArray uidReply
        = "* 1 FETCH (UID 5)\r\n"
          "* 2 fetch (FLAGS (UID \\Seen) UID 6)\r\n"
          "* 4 FETCH (UID 10)\r\n"
          "* 9 FETCH (UID 99)\r\n"  // beyond n
          "* 1 FETCH (UID 5)\r\n"   // again: placed once
          "* 3 FETCH (FLAGS (\\Seen))\r\n"
          "* 3 FETCH (BODY[] "
          + Literal("\r\n* 3 FETCH (UID 666)\r\n") + ")\r\nA1 OK done\r\n";
    std::array<QByteArray, 4> texts;
    // Message n goes to index n - 1, and a message without a UID leaves its place empty. Three
    // places are filled, for messages 1, 2 and 4. The suffix "_77" is added because the flag
    // before it is true.
    EXPECT_EQ(ImapParseUidsByNumber(uidReply, 4, texts, true, "77"), 3);
    EXPECT_EQ(texts, (std::array<QByteArray, 4>{"5_77", "6_77", "", "10_77"}));

    std::array<QByteArray, 2> few;
    // The array has room for 2 although n is 4, so the smaller of the two must bound the writes.
    EXPECT_EQ(ImapParseUidsByNumber(uidReply, 4, few, false, {}), 2) << "n beyond the room given";
    EXPECT_EQ(few, (std::array<QByteArray, 2>{"5", "6"}));

    int count = -1;
    // The list follows the reply's order and has no upper message number, so UID 99 is in it and
    // the repeated 5 appears twice. Responses without a UID add nothing.
    EXPECT_EQ(ImapParseUidList(uidReply, false, {}, count), (QList<QByteArray>{"5", "6", "10", "99", "5"}));
    EXPECT_EQ(count, 5);
    EXPECT_EQ(ImapParseUidList("* 1 FETCH (UID 4294967295)\r\n", true, "1", count),
              (QList<QByteArray>{"4294967295_1"}));
    EXPECT_EQ(count, 1);

    const QByteArray sizeReply
        = "* 1 FETCH (RFC822.SIZE 1234)\r\n"
          "* 3 FETCH (UID 4 RFC822.SIZE 99)\r\n"
          "* 2 FETCH (RFC822.SIZE -7)\r\n"
          "* 4 FETCH (RFC822.SIZE 99999999999)\r\n"
          "* 0 FETCH (RFC822.SIZE 5)\r\nA1 OK\r\n";
    std::array<int, 5> sizes{};
    // Four messages are counted, including number 2, whose negative size is stored as 0. Size
    // 99999999999 is cut to the largest int, and message number 0 has no place in the array.
    // Message 5 is not in the reply and keeps its 0.
    EXPECT_EQ(ImapParseSizesByNumber(sizeReply, 5, sizes), 4);
    EXPECT_EQ(sizes, (std::array<int, 5>{1234, 0, 99, std::numeric_limits<int>::max(), 0}));
}

TEST(ImapFetchItemLists, CapsTheResponsesWalked)
{
    QByteArray reply;
    // Five responses more than the cap. The list ends at the cap and count gives the number
    // returned, not the number in the reply.
    for (int i = 1; i <= kImapMaxFetchLines + 5; ++i)
        reply += "* " + QByteArray::number(i) + " FETCH (UID " + QByteArray::number(i) + ")\r\n";
    int count = 0;
    EXPECT_EQ(ImapParseUidList(reply, false, {}, count).size(), kImapMaxFetchLines);
    EXPECT_EQ(count, kImapMaxFetchLines);
}

// ---- One FETCH response

TEST(ImapFetchResponse, ItemsAroundTheLiteral)
{
    // Message header text that names a UID, flags and a size. Each of them would give a wrong
    // value if the items were searched for without leaving the literal out first.
    const QByteArray header = "Subject: UID 99 FLAGS (\\Deleted)\r\nX: RFC822.SIZE 5\r\n\r\n";
    // Items may stand before or after the literal and in any order. Names inside a flag list or a
    // quoted string are not items: in ItemNameInAQuotedString the escaped quote does not end the
    // string, so the size is 5 and the UID 8.
    const struct {
        const char* name;
        QByteArray response;
        QByteArray uid;
        // 0 when the response gives no size, so an absent size and a size of zero look the same.
        qint64 size;
        // The text between the brackets as the server sent it, with unknown words and letter case
        // kept. Only the number below it is reduced to known flags.
        QByteArray flagsText;
        int flags;
    } cases[] = {
        {"FlagsAfterTheLiteral", "* 1 FETCH (UID 7 BODY[HEADER] " + Literal(header) + " FLAGS (\\Seen))\r\n", "7", 0,
         "\\Seen", ImapFlagSeen},
        {"AllBeforeTheLiteral",
         "* 3 FETCH (UID 12 RFC822.SIZE 3456 FLAGS (\\Seen \\flagged) BODY[HEADER] " + Literal(header) + ")\r\n", "12",
         3456, "\\Seen \\flagged", ImapFlagSeen | ImapFlagFlagged},
        {"NoLiteral", "* 2 FETCH (FLAGS () UID 3)\r\n", "3", 0, "", 0},
        {"XUidIsNotTheUid", "* 2 FETCH (X-UID 4 UID 5)\r\n", "5", 0, "", 0},
        {"KeywordNamedLikeAnItem", "* 2 FETCH (FLAGS (UID \\Seen) UID 6)\r\n", "6", 0, "UID \\Seen", ImapFlagSeen},
        {"ItemNameInAQuotedString", "* 2 FETCH (X \"a) RFC822.SIZE 9 \\\" UID 1\" RFC822.SIZE 5 UID 8)\r\n", "8", 5, "",
         0},
        {"NothingAsked", "* 2 FETCH (BODY[] " + Literal(header) + ")\r\n", "", 0, "", 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ImapFetchUid(c.response), c.uid) << c.name;
        EXPECT_EQ(ImapFetchSize(c.response), c.size) << c.name;
        EXPECT_EQ(ImapFlagsText(c.response), c.flagsText) << c.name;
        EXPECT_EQ(ImapParseFlags(c.response), c.flags) << c.name;
    }
    // The braces and the data go, but the header's CR LF stays, so the items before and after
    // remain separated.
    EXPECT_EQ(ImapStripLiteral("* 1 FETCH (UID 7 BODY[] {5}\r\nab\r\nc FLAGS (\\Seen))\r\n"),
              "* 1 FETCH (UID 7 BODY[] \r\n FLAGS (\\Seen))\r\n");
    // With 3 of 9 bytes present the removal stops at the end of the text.
    EXPECT_EQ(ImapStripLiteral("* 1 FETCH (BODY[] { 9 }\r\nabc"), "* 1 FETCH (BODY[] \r\n");
    EXPECT_EQ(ImapStripLiteral("* 1 FETCH (UID 7)\r\n"), "* 1 FETCH (UID 7)\r\n");
}

// ---- LIST

TEST(ImapListLine, RawNamesAndAttributes)
{
    // Raw names are only unquoted: escapes inside quotes are undone, but there is no decoding and
    // no change of delimiter. EightBitBytesRaw shows each byte becoming one character.
    // LiteralInTheLine counts 7 bytes, "ab", CR LF and "cd!", while LiteralJoinedIn has its
    // literal already joined in, as ImapJoinLiteralLines leaves it.
    const struct {
        const char* name;
        QByteArray line;
        int attributes;
        QString mailbox;
    } cases[] = {
        {"AtomName", "* LIST (\\Noselect) \"/\" ~/Mail/foo", ImapListNoSelect, u"~/Mail/foo"_s},
        {"QuotedWithBlanks", "* LIST () \".\" \"Mail box  2\"", 0, u"Mail box  2"_s},
        {"QuotedWithEscapes", R"(* LIST () "/" "say \"hi\" \\ bye")", 0, uR"(say "hi" \ bye)"_s},
        {"NilDelimiter", "* LIST (\\NoInferiors) NIL INBOX", ImapListNoInferiors, u"INBOX"_s},
        {"EscapedDelimiter", R"(* LIST (\Marked \HasChildren \Unmarked) "\\" "a\\b")",
         ImapListMarked | ImapListUnmarked, uR"(a\b)"_s},
        {"AttributesIgnoreCase", "* list (\\NOSELECT \\noinferiors) \"/\" x", ImapListNoSelect | ImapListNoInferiors,
         u"x"_s},
        {"LiteralInTheLine", "* LIST () \"/\" {7}\r\nab\r\ncd!\r\n", 0, u"ab\r\ncd!"_s},
        {"LiteralCutShort", "* LIST () \"/\" {9}\r\nab\r\ncd", 0, QString()},
        {"LiteralJoinedIn", "* LIST () \"/\" ab\r\ncd", 0, u"ab\r\ncd"_s},
        {"EightBitBytesRaw", "* LIST () \"/\" \"\xe5\x8f\x97\"", 0, u"\u00e5\u008f\u0097"_s},
        {"EmptyName", "* LIST (\\Noselect) \"/\" \"\"", ImapListNoSelect, QString()},
        {"NoAttributeList", "* LIST \"/\" x", 0, QString()},
        {"NoName", "* LIST () \"/\"", 0, QString()},
    };
    for (const auto& c : cases) {
        // A line that gives no name must still set the attributes, so -1 may not survive the call.
        int attributes = -1;
        // A null and an empty QString compare equal, so the cases without a name do not pin which
        // of the two is returned.
        EXPECT_EQ(ImapParseListLine(c.line, attributes, true, QString()), c.mailbox) << c.name;
        EXPECT_EQ(attributes, c.attributes) << c.name;
    }
}

TEST(ImapListLine, NamesDecodedAndMappedWithTheLinesDelimiter)
{
    // The delimiter in the line becomes "/" in the local name. A "/" that is part of a name under
    // another delimiter is replaced by kSlashEscape, so "a/b.c" with "." keeps two levels and not
    // three. A backslash inside a name gets kBackslashEscape in the same way. With a NIL delimiter
    // "a/b" stays as it is.
    const struct {
        const char* name;
        QByteArray line;
        // Prefix taken off the front of the name: "Mail/Work" with "Mail/" gives "Work".
        QString mailDirectory;
        QString local;
        // Needed beside the name because a refused name and an empty one both give an empty
        // result. Only the refusal text tells them apart.
        bool refused;
    } cases[] = {
        {"DotDelimiter", "* LIST () \".\" \"Work.Sub\"", {}, u"Work/Sub"_s, false},
        {"SlashInsideADotName", "* LIST () \".\" \"a/b.c\"", {}, u"a"_s + kSlashEscape.toString() + u"b/c"_s, false},
        {"NilDelimiterKeepsSlash", "* LIST (\\Noinferiors) NIL \"a/b\"", {}, u"a/b"_s, false},
        {"BackslashDelimiter", R"(* LIST () "\\" "a\\b")", {}, u"a/b"_s, false},
        {"BackslashInsideAName", R"(* LIST () "/" "a\\b")", {}, u"a"_s + kBackslashEscape.toString() + u"b"_s, false},
        {"ModifiedUtf7",
         "* LIST () \"/\" ~peter/mail/&U,BTFw-/&ZeVnLIqe-",
         {},
         u"~peter/mail/\u53f0\u5317/\u65e5\u672c\u8a9e"_s,
         false},
        {"AmpersandEscape", "* LIST () \"/\" \"Q&-A\"", {}, u"Q&A"_s, false},
        {"MailDirectoryRemoved", "* LIST () \"/\" Mail/Work", u"Mail/"_s, u"Work"_s, false},
        {"LiteralName", "* LIST () \"/\" {9}\r\nWork/Sub2\r\n", {}, u"Work/Sub2"_s, false},
        {"DotDot", "* LIST () \"/\" \"Work/../../etc\"", {}, QString(), true},
        {"LeadingDelimiter", "* LIST () \"/\" \"/etc\"", {}, QString(), true},
        {"InvalidModifiedUtf7", "* LIST () \"/\" \"&Jjo\"", {}, QString(), true},
        {"EightBitName", "* LIST () \"/\" \"\xe5\x8f\x97\"", {}, QString(), true},
        {"LineEndInALiteralName", "* LIST () \"/\" {4}\r\na\r\nb\r\n", {}, QString(), true},
        {"NulInALiteralName", QByteArray("* LIST () \"/\" {3}\r\na\0b\r\n", 23), {}, QString(), true},
        {"TooLong", "* LIST () \"/\" " + QByteArray(2000, 'n'), {}, QString(), true},
        {"EmptyNameIsNoRefusal", "* LIST (\\Noselect) \"/\" \"\"", {}, QString(), false},
    };
    for (const auto& c : cases) {
        int attributes = -1;
        // Starts as text that is not empty, so a call that accepts the name has to clear it or the
        // check below fails.
        QString refusal = u"unset"_s;
        EXPECT_EQ(ImapParseListLine(c.line, attributes, false, c.mailDirectory, &refusal), c.local) << c.name;
        EXPECT_EQ(!refusal.isEmpty(), c.refused) << c.name << ": " << refusal.toStdString();
    }
}

TEST(ImapListResponse, RefusedNamesAreListedNotEntered)
{
    // The literal holds a line end and what looks like a LIST line for a mailbox "ok". The whole
    // literal is one name and is refused as one, so "ok" must not become an entry.
    const QByteArray reply = "* LIST () \"/\" INBOX\r\n"
                             "* LIST () \"/\" \"..\"\r\n"
                             "* LIST () \"/\" " +
                             Literal("x\r\n* LIST () \"/\" ok") +
                             "\r\n"
                             "* LIST () \"/\" \"Work\"\r\n"
                             "A1 OK LIST completed\r\n";
    // The start values are ones the call must overwrite: a count of -1 and an overflow of true
    // would fail the checks below.
    int count = -1;
    bool overflow = true;
    QStringList refused;
    const QList<ImapListEntry> entries = ImapParseListResponse(reply, count, overflow, false, QString(), &refused);
    // ASSERT, because the lines after it index into the list.
    ASSERT_EQ(entries.size(), 2);
    EXPECT_EQ(entries[0].name, u"INBOX"_s);
    EXPECT_EQ(entries[1].name, u"Work"_s);
    EXPECT_EQ(count, 2);
    EXPECT_FALSE(overflow);
    ASSERT_EQ(refused.size(), 2);
    // Each refusal is the server's name in quotes, a colon and then the reason. Only the part
    // before the reason is compared, so its wording may change.
    EXPECT_TRUE(refused[0].startsWith(u"\"..\": "_s)) << refused[0].toStdString();
    // The server form is shown on one line.
    EXPECT_TRUE(refused[1].startsWith(uR"("x\x0d\x0a* LIST () "/" ok": )"_s)) << refused[1].toStdString();
}

TEST(ImapJoinLiteralLines, JoinsTheLinesTheLiteralSpans)
{
    // The lines come without their CR LF, so the joiner has to count two bytes for each line end
    // it puts back: 3 + 2 + 7 = 12.
    const QList<QByteArray> lines = {
        "* LIST () \"/\" {12}",  // "foo" CR LF "bar baz": 12 bytes
        "foo",
        "bar baz",
        "* LIST () \"/\" plain",
        "* LIST () \"/\" {0}",
        "* LIST () \"/\" {x}",
        "* LIST () \"/\" {5}",
    };
    const struct {
        const char* name;
        // i is the line to start at, and count limits the lines that may be read. With a count of
        // 2 the first literal ends after "foo", although its 12 bytes are not complete.
        int i, count;
        QByteArray joined;
        // Lines used up, at least 1 even outside the list, so a loop that adds it to its index
        // moves forward. NoNextLine gives 2 for the last line, so the index can pass the end of
        // the list: compare it with "less than", not "not equal".
        int used;
    } cases[] = {
        {"SplitOverTwoLines", 0, 7, "* LIST () \"/\" foo\r\nbar baz", 3},
        {"LinesEndFirst", 0, 2, "* LIST () \"/\" foo", 2},
        {"NoLiteral", 3, 7, "* LIST () \"/\" plain", 1},
        {"ZeroLength", 4, 7, "* LIST () \"/\" ", 1},
        {"NotANumber", 5, 7, "* LIST () \"/\" {x}", 1},
        {"NoNextLine", 6, 7, "* LIST () \"/\" ", 2},
        {"OutsideTheLines", 7, 7, "", 1},
    };
    for (const auto& c : cases) {
        int used = -1;
        EXPECT_EQ(ImapJoinLiteralLines(lines, c.i, c.count, used), c.joined) << c.name;
        EXPECT_EQ(used, c.used) << c.name;
    }
}

TEST(ImapListResponse, RawEntriesFromQuotedAndLiteralNames)
{
    // Four of these names become entries, in the reply's order. The LSUB line is another kind of
    // response, and the empty name is left out without being listed as refused.
    const QByteArray reply = "* LIST (\\HasNoChildren) \"/\" INBOX\r\n"
                             "* LIST (\\Noselect) \"/\" \"Work\"\r\n"
                             "* LIST () \"/\" " +
                             Literal("a\r\n* LIST () \"/\" evil") +
                             "\r\n"
                             "* LSUB () \"/\" lsub\r\n"
                             "* LIST () \"/\" \"\"\r\n"
                             "* LIST () NIL \"flat\"\r\n"
                             "A1 OK LIST completed\r\n";
    int count = -1;
    bool overflow = true;
    QStringList refused;
    const QList<ImapListEntry> entries = ImapParseListResponse(reply, count, overflow, true, QString(), &refused);
    ASSERT_EQ(entries.size(), 4);
    EXPECT_EQ(count, 4);
    EXPECT_FALSE(overflow);
    EXPECT_EQ(entries[0].name, u"INBOX"_s);
    EXPECT_EQ(entries[1].name, u"Work"_s);
    EXPECT_EQ(entries[1].attributes, ImapListNoSelect);
    // In raw form a name with a line end is kept whole, where the decoded form above refuses it.
    EXPECT_EQ(entries[2].name, u"a\r\n* LIST () \"/\" evil"_s);
    EXPECT_EQ(entries[3].name, u"flat"_s);
    EXPECT_TRUE(refused.isEmpty()) << refused.join(u'\n').toStdString();

    // The same variables are passed again: count must go back to 0 and not keep the 4 from before.
    EXPECT_TRUE(ImapParseListResponse("A1 OK LIST completed\r\n", count, overflow, true, QString()).isEmpty());
    EXPECT_EQ(count, 0);
}

TEST(ImapListResponse, StopsAtTheFolderLimit)
{
    // A named object, so it lives to the end of the test. A temporary would be destroyed before
    // the first parse.
    const ScopedSetting limit(MaxImap4FolderCount, 100);
    // Builds a reply with mailboxes box0, box1 and so on, closed by a tagged line.
    const auto reply = [](int mailboxes) {
        QByteArray bytes;
        for (int i = 0; i < mailboxes; ++i)
            bytes += "* LIST () \"/\" \"box" + QByteArray::number(i) + "\"\r\n";
        return bytes + "A1 OK\r\n";
    };
    int count = 0;
    bool overflow = true;
    // Exactly 100 names is not an overflow. The flag is set by the 101st, which is dropped, and
    // the last entry kept is box99.
    EXPECT_EQ(ImapParseListResponse(reply(100), count, overflow, true, QString()).size(), 100);
    EXPECT_FALSE(overflow);
    const QList<ImapListEntry> entries = ImapParseListResponse(reply(101), count, overflow, true, QString());
    EXPECT_EQ(entries.size(), 100);
    EXPECT_EQ(count, 100);
    EXPECT_TRUE(overflow);
    EXPECT_EQ(entries.last().name, u"box99"_s);
}

TEST(ImapForceInbox, AddsInboxWithoutDroppingAMailbox)
{
    QList<ImapListEntry> entries = {{u"Work"_s, 0}, {u"Sent"_s, ImapListMarked}};
    // The second argument is the number of entries in use. INBOX goes after them, so the positions
    // of Work and Sent do not change.
    ImapForceInbox(entries, 2);
    ASSERT_EQ(entries.size(), 3);
    EXPECT_EQ(entries[1].name, u"Sent"_s);
    EXPECT_EQ(entries[2].name, u"INBOX"_s);
    EXPECT_EQ(entries[2].attributes, ImapListNoInferiors);

    // INBOX is matched without regard to case, as IMAP defines that name, so "inbox" must not get
    // a second entry.
    QList<ImapListEntry> withInbox = {{u"inbox"_s, 0}, {u"Work"_s, 0}};
    ImapForceInbox(withInbox, 2);
    EXPECT_EQ(withInbox.size(), 2);
}

// ---- Small texts

TEST(ImapSmallTexts, SearchResultRunsFlagListsAndLiterals)
{
    // The numbers come back as one text, as the server sent them. A SEARCH line without numbers
    // and a reply without that line both give empty text.
    EXPECT_EQ(ImapParseSearchResult("* SEARCH 2 84 882\r\nA1 OK SEARCH completed\r\n"), "2 84 882");
    EXPECT_EQ(ImapParseSearchResult("* SEARCH\r\nA1 OK\r\n"), "");
    EXPECT_EQ(ImapParseSearchResult("A1 OK\r\n"), "");

    // The last two values lie on either side of the 32-bit limit. They must still count as
    // neighbours, so the comparison needs a wider type.
    const QList<QByteArray> uids = {"5", "6", "7", "10", "4294967295", "4294967296"};
    const struct {
        int start, count;
        QByteArray run;
        // Number of UIDs the run covers, for moving on to the next run. "5:7" covers 3 and a
        // single UID 1, while 0 means the start was outside the list. A count of 9 for 6 UIDs
        // gives the same run as 6.
        int used;
    } runs[] = {
        {0, 6, "5:7", 3},        {1, 6, "6:7", 2}, {3, 6, "10", 1}, {4, 6, "4294967295:4294967296", 2},
        {5, 6, "4294967296", 1}, {0, 2, "5:6", 2}, {6, 6, "", 0},   {-1, 6, "", 0},
        {0, 9, "5:7", 3},
    };
    for (const auto& r : runs) {
        int used = -1;
        EXPECT_EQ(ImapUidRun(uids, r.start, r.count, used), r.run) << "start " << r.start;
        EXPECT_EQ(used, r.used) << "start " << r.start;
    }

    EXPECT_EQ(ImapFlagListText(0), "()");
    // The order of the text is fixed and does not follow the order in which the flags were
    // combined.
    EXPECT_EQ(ImapFlagListText(ImapFlagDraft | ImapFlagSeen), "(\\Seen \\Draft)");
    // 31 sets the low five bits, one for each of the five flags.
    EXPECT_EQ(ImapFlagListText(31), "(\\Seen \\Answered \\Flagged \\Deleted \\Draft)");

    // Bytes are counted: two characters of UTF-8 are six bytes.
    EXPECT_EQ(ImapMakeLiteral("\xe6\x97\xa5\xe6\x9c\xac"), "{6}\r\n\xe6\x97\xa5\xe6\x9c\xac");
    // An empty text still needs its header, since the length 0 is what tells the server that no
    // data follows.
    EXPECT_EQ(ImapMakeLiteral(""), "{0}\r\n");

    const int values[] = {0, 0, 3, 4};
    // Returns the index, not the value: the first entry that is not zero is the 3 at index 2.
    EXPECT_EQ(ImapFirstNonZero(values), 2);
    // The span covers only the two zeros, so the 3 behind them must not be read. An empty span
    // gives -1 as well.
    EXPECT_EQ(ImapFirstNonZero(std::span<const int>(values, 2)), -1);
    EXPECT_EQ(ImapFirstNonZero({}), -1);
}

}  // namespace
