// The IMAP4 reply reader fed bytes directly: where a reply ends, however its bytes are split,
// literals stepped over by their length, the growth of its buffer and its refusals.
#include "transport/imap_reply_reader.h"

#include <gtest/gtest.h>

namespace {

using Kind = ImapReplyReader::Kind;
using State = ImapReplyReader::State;

// Enlargement step and literal limit shared by most tests here. The limit is 42 * 1024 * 1024
// bytes, so a literal in these tests is refused only where a test passes a smaller limit.
constexpr qsizetype kStep = 102400;
constexpr qint64 kMaxLiteral = 44040192;

// One reply and where it must end. replyLength counts the bytes through the CR LF that closes the
// reply, so anything after it in bytes must be left untaken.
struct Case {
    const char* name;
    QByteArray tag;
    Kind kind;
    QByteArray bytes;
    qsizetype replyLength;  // -1: never complete
};

// The reader fed the bytes in the pieces given by cut points; returns the bytes it took.
qsizetype FeedInPieces(ImapReplyReader& reader, const QByteArray& bytes, const std::vector<qsizetype>& cuts)
{
    // Sums what Feed returns, not what was offered. Once the reply is complete Feed returns 0, so
    // the sum stays at the reply's length although later pieces are still offered.
    qsizetype taken = 0;
    qsizetype from = 0;
    std::vector<qsizetype> ends = cuts;
    ends.push_back(bytes.size());
    for (const qsizetype end : ends) {
        // Skips an empty piece or a cut that goes backwards, as sliced() needs a length that is
        // not negative.
        if (end <= from)
            continue;
        taken += reader.Feed(QByteArrayView(bytes).sliced(from, end - from));
        from = end;
    }
    return taken;
}

// 81 bytes that resemble a tagged line, an untagged one, a continuation and a literal header. It
// must stay above kCases, whose initializer reads its size: objects of one source file are
// initialized in the order they are defined.
const QByteArray kLiteralData
    = "A0001 OK this line is data\r\n* 2 FETCH looks untagged\r\n+ and a continuation\r\n{3}\r\n";

// An empty tag means a greeting, which ends at its first CR LF. In LiteralDataThatLooksLikeLines
// the end is 19 + 2 + 3 + 81 + 3 + 10 = 118. In CarriageReturnOfLiteralDataEndsNoLine the three
// data bytes are "ab" and CR, so the LF after them is ordinary text: the first "A0001 OK" belongs
// to the FETCH line and the second one ends the reply at 47.
const Case kCases[] = {
    {"GreetingIsOneLine", "", Kind::Reply, "* OK ready\r\nA0000 OK next\r\n", 12},
    {"TaggedAfterUntagged", "A0001", Kind::Reply, "* 3 EXISTS\r\n* 0 RECENT\r\nA0001 OK done\r\n* 4 EXISTS\r\n", 39},
    {"TagIgnoresCase", "A0001", Kind::Reply, "a0001 ok done\r\n", 15},
    {"LongerTagIsAnother", "A0001", Kind::Reply, "A00010 OK not ours\r\n", -1},
    {"TagWithoutBlankIsNot", "A0001", Kind::Reply, "A0001\r\n", -1},
    {"BareLineFeedDoesNotEnd", "A0001", Kind::Reply, "A0001 OK done\n", -1},
    {"Continuation", "A0001", Kind::Reply, "+ go ahead\r\n", 12},
    {"BareContinuation", "A0001", Kind::Reply, "+\r\n", 3},
    {"DataHasNoContinuation", "A0001", Kind::Data, "+ go ahead\r\n", -1},
    {"LiteralDataThatLooksLikeLines", "A0001", Kind::Data,
     "* 1 FETCH (BODY[] {" + QByteArray::number(kLiteralData.size()) + "}\r\n" + kLiteralData + ")\r\nA0001 OK\r\n",
     qsizetype(19 + QByteArray::number(kLiteralData.size()).size() + 3 + kLiteralData.size() + 3 + 10)},
    {"LiteralInReplyToo", "A0001", Kind::Reply, "* LIST () \"/\" {12}\r\nA0001 OK x\r\n\r\nA0001 OK\r\n", 44},
    {"EmptyLiteral", "A0001", Kind::Reply, "* 1 FETCH (BODY[] {0}\r\n)\r\nA0001 OK\r\n", 36},
    {"BlanksInsideBraces", "A0001", Kind::Reply, "* 1 FETCH (X { 3 }\r\nA00)\r\nA0001 OK\r\n", 36},
    {"TwoLiteralsInOneResponse", "A0001", Kind::Data, "* 1 FETCH (A {2}\r\nxx B {4}\r\nA0\r\n)\r\nA0001 NO\r\n", 45},
    {"BareLineFeedIsPartOfTheLine", "A0001", Kind::Reply, "* OK a\nA0001 OK\r\nA0001 OK\r\n", 27},
    {"CarriageReturnOfLiteralDataEndsNoLine", "A0001", Kind::Reply,
     "* 1 FETCH (BODY[] {3}\r\nab\r\nA0001 OK\r\nA0001 OK\r\n", 47},
    {"TabsAroundLiteralLength", "A0001", Kind::Reply, "* 1 FETCH (X {\t3 }\r\nA00)\r\nA0001 OK\r\n", 36},
    {"BracesNotAtLineEnd", "A0001", Kind::Reply, "* OK {5} is text\r\nA0001 OK\r\n", 28},
};

class ImapReplyEnd : public ::testing::TestWithParam<Case> {};

// The split must not change the result, so a CR and its LF, a tag or a literal header may arrive
// in separate pieces.
TEST_P(ImapReplyEnd, SameAtEverySplit)
{
    const Case& c = GetParam();
    const qsizetype expected = c.replyLength;
    // Whole, in two pieces at every byte boundary, and one byte at a time.
    std::vector<std::vector<qsizetype>> splits{{}};
    for (qsizetype at = 1; at < c.bytes.size(); ++at)
        splits.push_back({at});
    std::vector<qsizetype> bytewise;
    for (qsizetype at = 1; at < c.bytes.size(); ++at)
        bytewise.push_back(at);
    splits.push_back(bytewise);
    for (const std::vector<qsizetype>& cuts : splits) {
        ImapReplyReader reader;
        reader.Start(c.tag, c.kind, kStep, kMaxLiteral);
        const qsizetype taken = FeedInPieces(reader, c.bytes, cuts);
        const std::string where
            = cuts.size() == 1 ? "cut at " + std::to_string(cuts[0]) : std::to_string(cuts.size()) + " cuts";
        // An incomplete reply still takes each byte it is offered, as the end may come with the
        // next read.
        if (expected < 0) {
            EXPECT_EQ(reader.Current(), State::NeedMore) << where;
            EXPECT_EQ(taken, c.bytes.size());
        } else {
            // ASSERT leaves the test at the first bad split, so one fault does not repeat itself
            // for each remaining cut.
            ASSERT_EQ(reader.Current(), State::Complete) << where;
            EXPECT_EQ(taken, expected) << where;
            EXPECT_EQ(reader.Reply(), c.bytes.left(expected)) << where;
        }
    }
}

// GoogleTest builds the test names from these strings, so each Case name must be unique and hold
// only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Cases, ImapReplyEnd, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Only the first 10 of the 22 bytes belong to the reply. The return value tells the caller where
// the unused bytes begin.
TEST(ImapReplyReader, NothingIsTakenOnceComplete)
{
    ImapReplyReader reader;
    reader.Start("A0001", Kind::Reply, kStep, kMaxLiteral);
    EXPECT_EQ(reader.Feed("A0001 OK\r\n* 1 EXISTS\r\n"), 10);
    EXPECT_EQ(reader.Feed("more"), 0);
    EXPECT_EQ(reader.Reply(), "A0001 OK\r\n");
}

TEST(ImapReplyReader, BufferGrowsInFixedStepsWithinItsBound)
{
    // A 600 KB reply of untagged lines fed as 16 KB reads: six enlargements of 102400 bytes.
    QByteArray reply;
    // Each line has 81 bytes, so 7586 lines and the tagged line make 614,476. Six steps add
    // 614,400, and the other 76 bytes fit in the initial buffer.
    while (reply.size() < 600 * 1024)
        reply += "* SEARCH " + QByteArray(70, '1') + "\r\n";
    reply += "A0001 OK\r\n";
    ImapReplyReader reader;
    reader.Start("A0001", Kind::Reply, kStep, kMaxLiteral);
    // The last read is shorter than 16384, and sliced() must not reach past the end.
    for (qsizetype at = 0; at < reply.size(); at += 16384)
        reader.Feed(QByteArrayView(reply).sliced(at, std::min<qsizetype>(16384, reply.size() - at)));
    ASSERT_EQ(reader.Current(), State::Complete);
    EXPECT_EQ(reader.Enlargements(), 6);
    EXPECT_EQ(reader.Reply().size(), reply.size());

    // The 551st enlargement is the last: a reply one byte larger than that is refused.
    const qsizetype step = 32768;
    const qsizetype bound = ImapReplyReader::kInitialBytes + 551 * step;
    // The bytes hold no line end, so the reply cannot complete: the state shows only whether the
    // buffer still had room. At the bound itself the reader goes on waiting, and one byte more is
    // refused.
    for (const qsizetype size : {bound, bound + 1}) {
        // Start also resets the enlargement count. The six from the reply above would otherwise
        // push it past 551.
        reader.Start("A0001", Kind::Reply, step, kMaxLiteral);
        const QByteArray line(16384, 'x');
        qsizetype fed = 0;
        while (fed < size && reader.Current() == State::NeedMore) {
            const qsizetype n = std::min<qsizetype>(line.size(), size - fed);
            reader.Feed(QByteArrayView(line).first(n));
            fed += n;
        }
        EXPECT_EQ(reader.Current(), size == bound ? State::NeedMore : State::TooLarge) << size;
        EXPECT_LE(reader.Enlargements(), 551);
    }
}

// 64 pieces make 1,048,576 bytes. Ten steps cover 1,024,000 of them and the initial buffer takes
// the other 24,576.
TEST(ImapReplyReader, AMegabyteLineWithoutEndStaysIncompleteAndBounded)
{
    ImapReplyReader reader;
    reader.Start("A0001", Kind::Reply, kStep, kMaxLiteral);
    const QByteArray piece(16384, 'a');
    for (int i = 0; i < 64; ++i)
        EXPECT_EQ(reader.Feed(piece), piece.size());
    EXPECT_EQ(reader.Current(), State::NeedMore);
    EXPECT_EQ(reader.Reply().size(), 1024 * 1024);
    EXPECT_EQ(reader.Enlargements(), 10);
}

// The limit is 1000 and is itself allowed. A length too big for a qint64 is refused here too,
// while ImapResponseEnd reads such a header as plain text.
TEST(ImapReplyReader, LiteralOverTheLimitIsRefusedAtItsHeader)
{
    const struct {
        QByteArray header;
        bool refused;
    } cases[] = {
        {"* 1 FETCH (BODY[] {1000}\r\n", false},
        {"* 1 FETCH (BODY[] {1001}\r\n", true},
        {"* 1 FETCH (BODY[] {999999999999999999}\r\n", true},
        {"* 1 FETCH (BODY[] {99999999999999999999999}\r\n", true},
    };
    for (const auto& c : cases) {
        for (const Kind kind : {Kind::Reply, Kind::Data}) {
            ImapReplyReader reader;
            reader.Start("A0001", kind, kStep, 1000);
            // Only the header is fed, so the refusal comes before any data has to be stored.
            reader.Feed(c.header);
            EXPECT_EQ(reader.Current(), c.refused ? State::TooLarge : State::NeedMore) << c.header.toStdString();
            EXPECT_EQ(reader.LiteralRefused(), c.refused);
            // Nothing more is taken once refused.
            if (c.refused) {
                EXPECT_EQ(reader.Feed("data"), 0);
            }
        }
    }
}

TEST(ImapReplyReader, DataBufferIsSizedOnceFromTheFirstLiteral)
{
    const qsizetype size = 3 * 1024 * 1024;
    const QByteArray header = "* 1 FETCH (UID 7 BODY[] {" + QByteArray::number(size) + "}\r\n";
    ImapReplyReader reader;
    reader.Start("A0001", Kind::Data, kStep, kMaxLiteral);
    reader.Feed(header);
    EXPECT_EQ(reader.FirstLiteralSize(), size);
    EXPECT_EQ(reader.FirstLiteralStart(), header.size());
    EXPECT_EQ(reader.Capacity(), size + ImapReplyReader::kDataSlack);
    const QByteArray data(size, 'A');  // "A" lines of data must not matter
    // 3 MB is exactly 192 pieces of 16384 bytes, so no shorter last piece is needed.
    for (qsizetype at = 0; at < size; at += 16384)
        reader.Feed(QByteArrayView(data).sliced(at, 16384));
    reader.Feed(")\r\nA0001 OK\r\n");
    ASSERT_EQ(reader.Current(), State::Complete);
    EXPECT_EQ(reader.Enlargements(), 0);

    // The reply reader does not size its buffer from a literal: it grows by steps.
    reader.Start("A0001", Kind::Reply, kStep, kMaxLiteral);
    // The same header leaves the capacity at its initial size, which also shows that Start gave up
    // the large buffer of the run before.
    reader.Feed(header);
    EXPECT_EQ(reader.Capacity(), ImapReplyReader::kInitialBytes);
}

TEST(ImapReplyReader, CountsCompleteResponsesWithLiterals)
{
    ImapReplyReader reader;
    reader.Start("A0001", Kind::Data, kStep, kMaxLiteral);
    // The first response counts and the second has no literal. The third declares 4 bytes and has
    // 2, so it counts only after "cd" and its line end arrive.
    reader.Feed("* 1 FETCH (BODY[] {3}\r\nabc)\r\n* 2 FETCH (FLAGS ())\r\n* 3 FETCH (BODY[] {4}\r\nab");
    EXPECT_EQ(reader.CompleteLiteralResponses(), 1);
    reader.Feed("cd)\r\n");
    EXPECT_EQ(reader.CompleteLiteralResponses(), 2);
    reader.Feed("A0001 OK\r\n");
    EXPECT_EQ(reader.Current(), State::Complete);
    EXPECT_EQ(reader.CompleteLiteralResponses(), 2);
}

}  // namespace
