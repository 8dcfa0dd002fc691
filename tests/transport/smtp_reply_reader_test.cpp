// The SMTP reply parser fed from byte tables: replies split at every byte, glued to what follows
// them, multi-line replies, and replies too long to be SMTP. No socket and no waiting.
#include "transport/smtp_reply_reader.h"

#include "transport/smtp_client.h"

#include <QByteArray>
#include <QList>
#include <gtest/gtest.h>

namespace {

const QByteArray kTooLongMarker = "<too long>";

// The replies read from the pieces, one reader per reply, each started on what the last one left;
// a reply that never ends is missing from the result.
QList<QByteArray> ReadReplies(const QList<QByteArray>& pieces)
{
    QList<QByteArray> replies;
    SmtpReplyReader reader;
    for (const QByteArray& piece : pieces) {
        QByteArrayView rest = piece;
        while (!rest.isEmpty()) {
            rest = rest.sliced(reader.Feed(rest));
            if (reader.Current() == SmtpReplyReader::State::TooLong) {
                replies.append(kTooLongMarker);
                return replies;
            }
            if (reader.Current() == SmtpReplyReader::State::Complete) {
                replies.append(reader.Kept().toByteArray());
                reader = SmtpReplyReader();
            }
        }
    }
    return replies;
}

struct ReplyCase {
    const char* name;
    QByteArray bytes;
    QList<QByteArray> replies;
};

// From the reply grammar of RFC 5321: every line but the last has "-" after its code, the
// last has a space or nothing; a code of 000 is no reply code.
const ReplyCase kReplies[] = {
    {"OneLine", "250 ok\r\n", {"250 ok\r\n"}},
    {"CodeAlone", "250\r\n", {"250\r\n"}},
    {"EhloReply",
     "250-mail.example.jp\r\n250-PIPELINING\r\n250-STARTTLS\r\n250 8BITMIME\r\n",
     {"250-mail.example.jp\r\n250-PIPELINING\r\n250-STARTTLS\r\n250 8BITMIME\r\n"}},
    // "250 " inside a continuation line's text ends nothing.
    {"CodeInsideAContinuationLine", "250-SIZE 250 x\r\n250 HELP\r\n", {"250-SIZE 250 x\r\n250 HELP\r\n"}},
    {"GluedReplies", "250 ok\r\n354 go ahead\r\n221 bye\r\n", {"250 ok\r\n", "354 go ahead\r\n", "221 bye\r\n"}},
    {"MultiLineGluedToTheNext",
     "250-first\r\n250-second\r\n250 last\r\n251 next\r\n",
     {"250-first\r\n250-second\r\n250 last\r\n", "251 next\r\n"}},
    {"BareLineFeeds", "250-a\n250 b\n221 bye\r\n", {"250-a\n250 b\n", "221 bye\r\n"}},
    {"LinesThatAreNoFinalLine",
     "000 zero\r\n25 short\r\nabc\r\n\r\n250 end\r\n",
     {"000 zero\r\n25 short\r\nabc\r\n\r\n250 end\r\n"}},
};

class SmtpReplyReaderSplits : public ::testing::TestWithParam<ReplyCase> {};

TEST_P(SmtpReplyReaderSplits, GiveTheSameRepliesWhereverTheReadsEnd)
{
    const ReplyCase& c = GetParam();
    EXPECT_EQ(ReadReplies({c.bytes}), c.replies) << "all in one read";
    for (qsizetype at = 0; at <= c.bytes.size(); ++at)
        EXPECT_EQ(ReadReplies({c.bytes.first(at), c.bytes.sliced(at)}), c.replies) << "split at " << at;
    for (qsizetype first = 1; first < c.bytes.size(); ++first) {
        for (qsizetype second = first + 1; second < c.bytes.size(); ++second) {
            EXPECT_EQ(
                ReadReplies({c.bytes.first(first), c.bytes.sliced(first, second - first), c.bytes.sliced(second)}),
                c.replies)
                << "split at " << first << " and " << second;
        }
    }
    QList<QByteArray> bytes;
    for (const char byte : c.bytes)
        bytes.append(QByteArray(1, byte));
    EXPECT_EQ(ReadReplies(bytes), c.replies) << "a byte at a time";
}

INSTANTIATE_TEST_SUITE_P(Replies, SmtpReplyReaderSplits, ::testing::ValuesIn(kReplies),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(SmtpReplyReader, TakesNothingPastTheReplysEnd)
{
    SmtpReplyReader reader;
    EXPECT_EQ(reader.Feed("250-a\r\n25"), 9);
    EXPECT_EQ(reader.Current(), SmtpReplyReader::State::NeedMore);
    EXPECT_EQ(reader.Feed("0 b\r\n354 go\r\n"), 5);
    EXPECT_EQ(reader.Current(), SmtpReplyReader::State::Complete);
    EXPECT_EQ(reader.Kept(), "250-a\r\n250 b\r\n");
    EXPECT_EQ(reader.Feed("354 go\r\n"), 0) << "a complete reply takes no more";
}

TEST(SmtpReplyReader, KeepsTheHeadOfALongReplyAndRefusesOneThatIsNoSmtp)
{
    QByteArray longReply;
    while (longReply.size() < 3 * kSmtpReplyKeep)
        longReply += "250-" + QByteArray(60, 'a') + "\r\n";
    longReply += "250 end\r\n";
    for (const qsizetype piece : {qsizetype(1), qsizetype(7), qsizetype(4096), longReply.size()}) {
        SCOPED_TRACE(piece);
        SmtpReplyReader reader;
        for (qsizetype at = 0; at < longReply.size(); at += piece)
            EXPECT_EQ(reader.Feed(QByteArrayView(longReply).sliced(at, std::min(piece, longReply.size() - at))),
                      std::min(piece, longReply.size() - at));
        EXPECT_EQ(reader.Current(), SmtpReplyReader::State::Complete);
        EXPECT_EQ(reader.Kept(), longReply.first(kSmtpReplyKeep));
        EXPECT_EQ(reader.Size(), longReply.size());
    }

    // Continuation lines past the largest reply, or one line that never ends.
    for (const QByteArray& line : {QByteArray("250-more\r\n"), QByteArray("250 no end ")}) {
        SCOPED_TRACE(line.constData());
        SmtpReplyReader reader;
        qsizetype fed = 0;
        while (reader.Current() == SmtpReplyReader::State::NeedMore && fed <= kSmtpReplyMaxBytes + line.size())
            fed += reader.Feed(line);
        EXPECT_EQ(reader.Current(), SmtpReplyReader::State::TooLong);
        EXPECT_GT(fed, kSmtpReplyMaxBytes);
    }
}

}  // namespace
