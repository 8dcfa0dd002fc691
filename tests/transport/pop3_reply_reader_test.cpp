// The POP3 reply parser fed from byte tables: replies split at every byte, glued together in one
// read, multi-line data with dot-stuffed lines and its end line in pieces, and replies too long
// for their buffers. No socket and no waiting.
#include "transport/pop3_reply_reader.h"

#include <QByteArray>
#include <QList>
#include <gtest/gtest.h>

namespace {

// Small buffers, in the real reader's proportions (an input buffer twice the longest line), so
// that the buffers' ends and their growth come into every case.
constexpr int kLongestLine = 32;
constexpr qsizetype kInputBytes = 2 * kLongestLine + 1;
constexpr qsizetype kDataRoom = 16;
constexpr qsizetype kDataLimit = 4096;

enum class ReplyKind { Line, Data };

const QByteArray kTooLong = "<too long>";
const QByteArray kStuck = "<stuck>";

// Reads replies of the given kinds from the pieces fed one after the other; a reply that never
// completes is missing from the result.
QList<QByteArray> ReadRepliesOfKinds(const QList<QByteArray>& pieces, const QList<ReplyKind>& kinds,
                                     qsizetype dataLimit = kDataLimit)
{
    QByteArray input(kInputBytes, '\0');
    QByteArray data;
    Pop3ReplyReader reader(input, data, kLongestLine);
    QList<QByteArray> replies;
    qsizetype piece = 0;
    QByteArrayView rest;
    for (const ReplyKind kind : kinds) {
        if (kind == ReplyKind::Line)
            reader.StartLine();
        else
            reader.StartData(kDataRoom, dataLimit, kDataRoom);
        for (;;) {
            const Pop3ReplyReader::State state = kind == ReplyKind::Line ? reader.TakeLine() : reader.TakeData();
            if (state == Pop3ReplyReader::State::Complete) {
                replies.append((kind == ReplyKind::Line ? reader.Line() : reader.Data()).toByteArray());
                break;
            }
            if (state == Pop3ReplyReader::State::TooLong) {
                replies.append(kTooLong);
                return replies;
            }
            while (rest.isEmpty()) {
                if (piece == pieces.size())
                    return replies;
                rest = pieces[piece++];
            }
            const qsizetype taken = reader.Feed(rest);
            if (taken == 0) {
                replies.append(kStuck);
                return replies;
            }
            rest = rest.sliced(taken);
        }
    }
    return replies;
}

struct FramingCase {
    const char* name;
    QByteArray bytes;
    QList<ReplyKind> kinds;
    QList<QByteArray> replies;
};

// Written out by hand from the framing of RFC 1939: a reply line ends at its LF (a CR before it is
// not part of the line); multi-line data runs through the line that is a lone ".", and a data
// line that begins with "." has a second one put in front, so "..", "..." and ".x" lines are data.
const FramingCase kFramings[] = {
    {"TwoStatusLines",
     "+OK 2 320\r\n-ERR no such message\r\n",
     {ReplyKind::Line, ReplyKind::Line},
     {"+OK 2 320", "-ERR no such message"}},
    {"LineEndedByABareLineFeed", "+OK hello\n+OK\r\n", {ReplyKind::Line, ReplyKind::Line}, {"+OK hello", "+OK"}},
    {"EmptyLine", "\r\n+OK\r\n", {ReplyKind::Line, ReplyKind::Line}, {"", "+OK"}},
    {"ListingBetweenStatusLines",
     "+OK 2 messages\r\n1 120\r\n2 200\r\n.\r\n+OK bye\r\n",
     {ReplyKind::Line, ReplyKind::Data, ReplyKind::Line},
     {"+OK 2 messages", "1 120\r\n2 200\r\n.\r\n", "+OK bye"}},
    {"EmptyListing",
     "+OK\r\n.\r\n+OK bye\r\n",
     {ReplyKind::Line, ReplyKind::Data, ReplyKind::Line},
     {"+OK", ".\r\n", "+OK bye"}},
    {"DotStuffedMessage",
     "+OK 64 octets\r\nSubject: dots\r\n\r\n..\r\n...\r\n..x\r\n.\r\n+OK\r\n",
     {ReplyKind::Line, ReplyKind::Data, ReplyKind::Line},
     {"+OK 64 octets", "Subject: dots\r\n\r\n..\r\n...\r\n..x\r\n.\r\n", "+OK"}},
    {"MessageLongerThanTheBuffers",
     "+OK\r\n" + QByteArray("0123456789abcdef0123456789abcdef0123456789abcdef\r\n").repeated(6) + ".\r\n+OK\r\n",
     {ReplyKind::Line, ReplyKind::Data, ReplyKind::Line},
     {"+OK", QByteArray("0123456789abcdef0123456789abcdef0123456789abcdef\r\n").repeated(6) + ".\r\n", "+OK"}},
    {"TwoMessagesBackToBack",
     "+OK\r\nA\r\n.\r\n+OK\r\n.\r\n",
     {ReplyKind::Line, ReplyKind::Data, ReplyKind::Line, ReplyKind::Data},
     {"+OK", "A\r\n.\r\n", "+OK", ".\r\n"}},
};

class Pop3ReplyReaderSplits : public ::testing::TestWithParam<FramingCase> {};

TEST_P(Pop3ReplyReaderSplits, GiveTheSameRepliesWhereverTheReadsEnd)
{
    const FramingCase& c = GetParam();
    EXPECT_EQ(ReadRepliesOfKinds({c.bytes}, c.kinds), c.replies) << "all in one read";
    for (qsizetype at = 0; at <= c.bytes.size(); ++at)
        EXPECT_EQ(ReadRepliesOfKinds({c.bytes.first(at), c.bytes.sliced(at)}, c.kinds), c.replies) << "split at " << at;
    // Three pieces: every place of the second cut behind every first one.
    for (qsizetype first = 1; first < c.bytes.size(); ++first) {
        for (qsizetype second = first + 1; second < c.bytes.size(); ++second) {
            EXPECT_EQ(
                ReadRepliesOfKinds(
                    {c.bytes.first(first), c.bytes.sliced(first, second - first), c.bytes.sliced(second)}, c.kinds),
                c.replies)
                << "split at " << first << " and " << second;
        }
    }
    QList<QByteArray> bytes;
    for (const char byte : c.bytes)
        bytes.append(QByteArray(1, byte));
    EXPECT_EQ(ReadRepliesOfKinds(bytes, c.kinds), c.replies) << "a byte at a time";
}

INSTANTIATE_TEST_SUITE_P(Replies, Pop3ReplyReaderSplits, ::testing::ValuesIn(kFramings),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Pop3ReplyReader, KeepsWhatFollowsAReplyForTheNext)
{
    QByteArray input(kInputBytes, '\0');
    QByteArray data;
    Pop3ReplyReader reader(input, data, kLongestLine);
    reader.StartLine();
    EXPECT_EQ(reader.Feed("+OK\r\nA\r\n.\r\n+O"), 13);
    ASSERT_EQ(reader.TakeLine(), Pop3ReplyReader::State::Complete);
    EXPECT_EQ(reader.Line(), "+OK");
    EXPECT_EQ(reader.Pending(), "A\r\n.\r\n+O");
    reader.StartData(kDataRoom, kDataLimit, kDataRoom);
    ASSERT_EQ(reader.TakeData(), Pop3ReplyReader::State::Complete);
    EXPECT_EQ(reader.Data(), "A\r\n.\r\n");
    EXPECT_EQ(reader.Pending(), "+O");
    reader.StartLine();
    EXPECT_EQ(reader.TakeLine(), Pop3ReplyReader::State::NeedMore);
    reader.Reset();
    EXPECT_TRUE(reader.Pending().isEmpty()) << "a new connection starts with nothing held";
}

TEST(Pop3ReplyReader, RefusesRepliesTooLongForTheirBuffers)
{
    const struct {
        const char* name;
        QByteArray bytes;
        QList<ReplyKind> kinds;
        qsizetype dataLimit;
        QList<QByteArray> replies;
    } cases[] = {
        {"line end just within the longest line",
         QByteArray(kLongestLine - 2, 'a') + "\r\n",
         {ReplyKind::Line},
         kDataLimit,
         {QByteArray(kLongestLine - 2, 'a')}},
        {"line end just past the longest line",
         QByteArray(kLongestLine - 1, 'a') + "\r\n",
         {ReplyKind::Line},
         kDataLimit,
         {kTooLong}},
        {"line that never ends", QByteArray(1000, 'a'), {ReplyKind::Line}, kDataLimit, {kTooLong}},
        {"data that fits its limit",
         "+OK\r\n" + QByteArray(40, 'd') + "\r\n.\r\n",
         {ReplyKind::Line, ReplyKind::Data},
         64,
         {"+OK", QByteArray(40, 'd') + "\r\n.\r\n"}},
        {"data past its limit",
         "+OK\r\n" + QByteArray(200, 'd') + "\r\n.\r\n",
         {ReplyKind::Line, ReplyKind::Data},
         64,
         {"+OK", kTooLong}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ReadRepliesOfKinds({c.bytes}, c.kinds, c.dataLimit), c.replies);
        QList<QByteArray> bytes;
        for (const char byte : c.bytes)
            bytes.append(QByteArray(1, byte));
        EXPECT_EQ(ReadRepliesOfKinds(bytes, c.kinds, c.dataLimit), c.replies) << "a byte at a time";
    }
}

TEST(Pop3ReplyReader, DataCutOffIsNeverComplete)
{
    // The connection closes inside the data or inside its end line: what came is held, no reply.
    for (const QByteArray& cut : {QByteArray("+OK\r\nA\r\n"), QByteArray("+OK\r\nA\r\n."),
                                  QByteArray("+OK\r\nA\r\n.\r"), QByteArray("+OK\r\n."), QByteArray("+OK\r\n.\r")}) {
        EXPECT_EQ(ReadRepliesOfKinds({cut}, {ReplyKind::Line, ReplyKind::Data}), QList<QByteArray>{"+OK"})
            << cut.constData();
    }
}

}  // namespace
