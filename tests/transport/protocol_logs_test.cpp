/*
 * Checks the logs of the mail protocols: the copy each session keeps for itself, and the shared
 * logs that are filled only while CollectLog is on. Lines pass from a SessionLogs object to its
 * own texts and, with a prefix of name and time, on to the shared text of the protocol or of the
 * socket. Further tests cover how overlong logs are shortened, how socket errors are worded and
 * how secret words are masked on the way in. The shared logs are global state, so the tests that
 * write to them hold a SharedLogsScope.
 */
#include "transport/protocol_logs.h"

#include "transport/ay_socket.h"

#include "foundation/mailer_settings.h"
#include "support/modal_recorder.h"
#include "support/scoped_setting.h"

#include <QRegularExpression>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// CollectLog set for a test, and the shared logs emptied before and after.
class SharedLogsScope {
public:
    // The member is set before the body runs and put back after the destructor's body, so both
    // clearings happen while the test's CollectLog value is in force.
    explicit SharedLogsScope(int collect) : collect_(CollectLog, collect) { clear(); }
    ~SharedLogsScope() { clear(); }

private:
    static void clear()
    {
        Pop3LogText.clear();
        SmtpLogText.clear();
        ImapLogText.clear();
        NntpLogText.clear();
        SocketLogText.clear();
    }
    const ScopedSetting<int> collect_;
};

TEST(ProtocolLogs, LinePrefixIsNameAndTimeInBrackets)
{
    // The time differs from run to run, so only the shape is compared; the blank after the last
    // bracket belongs to the prefix.
    const QString prefix = MakeLogLinePrefix(u"POP3"_s);
    EXPECT_TRUE(QRegularExpression(u"^\\[POP3\\]\\[\\d\\d:\\d\\d:\\d\\d\\] $"_s).match(prefix).hasMatch())
        << prefix.toStdString();
}

TEST(ProtocolLogs, SessionCopyIsEmptiedOnlyOnceOverTheLimit)
{
    // The length is tested before the new text is added: a log of exactly SessionLogLimit
    // characters still takes the "b", and the next call finds it one over, empties it and keeps
    // only its own line.
    QString log(SessionLogLimit, u'a');
    AppendSessionLog(log, u"b"_s);
    EXPECT_EQ(log.size(), SessionLogLimit + 1);  // exactly at the limit: kept
    AppendSessionLog(log, u"next\r\n"_s);
    EXPECT_EQ(log, u"next\r\n"_s);
}

struct CutCase {
    const char* name;
    QString log;
    QString expected;
};

class ProtocolLogsCut : public ::testing::TestWithParam<CutCase> {};

// A log over the limit loses its front: the search for a CR LF starts at the cut point, and what
// follows the pair is kept, so the log starts again on a whole line. Without such a pair nothing
// is kept.
TEST_P(ProtocolLogsCut, KeepsTheTextAfterTheFirstLineEndFromTheCutPoint)
{
    QString log = GetParam().log;
    CutLogText(log, SharedLogLimit, SharedLogCutFrom);
    EXPECT_EQ(log, GetParam().expected);
}

QString filled(qsizetype size, QChar c)
{
    return QString(size, c);
}

// The figures are written out, 30720 for the limit and 7680 for the cut point. In the second case
// the first CR stands at 7679, one too early, so the search goes on to the pair at 7781 and the
// text from 7783 on, "tail", remains. The last case is one character over the limit.
INSTANTIATE_TEST_SUITE_P(
    Cases, ProtocolLogsCut,
    ::testing::Values(CutCase{"AtTheLimitUntouched", filled(30720, u'x'), filled(30720, u'x')},
                      // A line end that starts just before character 7,680 does not count.
                      CutCase{"LineEndBeforeCutPointIgnored",
                              filled(7679, u'a') + u"\r\n"_s + filled(100, u'b') + u"\r\ntail"_s + filled(23000, u'c'),
                              u"tail"_s + filled(23000, u'c')},
                      CutCase{"LineEndAtCutPoint", filled(7680, u'a') + u"\r\nrest"_s + filled(23100, u'd'),
                              u"rest"_s + filled(23100, u'd')},
                      CutCase{"NoLineEndEmpties", filled(30721, u'z'), QString()}),
    [](const auto& info) { return std::string(info.param.name); });

// A socket error is named as the system names it; other numbers of a line stay numbers.
TEST(ProtocolLogs, SocketLinesNameTheErrorAsTheSystemDoes)
{
    struct Case {
        const char* name;
        const char16_t* a;
        const char16_t* b;
        int number;
        QString line;
    };
    // The line is the text parts put together, then the number or the error's name, then CR LF.
    // The port 110 is a telling value, since on Linux it is also the errno of a time-out and must
    // still print as a number.
    const Case cases[] = {
        {"refused connect", u"Connect Error=", u"", WSAECONNREFUSED, u"Connect Error=Connection refused\r\n"_s},
        {"reset while reading", u"Read Server Reply", u" Error=", WSAECONNRESET,
         u"Read Server Reply Error=Connection reset by peer\r\n"_s},
        {"reply time-out", u"ReadReplyError=", u"", WSAETIMEDOUT, u"ReadReplyError=Connection timed out\r\n"_s},
        {"unknown host", u"Connect Error=", u"", WSAHOST_NOT_FOUND, u"Connect Error=Name or service not known\r\n"_s},
        {"stopped by the user: no system error", u"Connect Error=", u"", SocketErrorStopped, u"Connect Error=4\r\n"_s},
        {"a port is a number", u"Connect ", u"pop.example.jp ", 110, u"Connect pop.example.jp 110\r\n"_s},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SocketLogLine(c.a, c.b, u"", c.number), c.line) << c.name;
}

TEST(ProtocolLogs, SharedLogIsWrittenOnlyWithCollectLog)
{
    {
        // With collecting off the session copies must fill all the same; only the shared texts
        // stay empty.
        SharedLogsScope scope(0);
        SessionLogs logs(ProtocolLog::Pop3);
        logs.Reset(u"pop.example.jp"_s);
        logs.AppendProtocolLine(u"+OK ready\r\n"_s);
        logs.AppendSocketLine(u"Connect ", u"pop.example.jp", u" ", 110);
        EXPECT_EQ(logs.ProtocolText(), u"+OK ready\r\n"_s);
        EXPECT_EQ(logs.SocketText(), u"Connect pop.example.jp 110\r\n"_s);
        EXPECT_TRUE(SharedLogText(ProtocolLog::Pop3).isEmpty());
        EXPECT_TRUE(SharedLogText(ProtocolLog::Socket).isEmpty());
    }
    {
        SharedLogsScope scope(1);
        SessionLogs logs(ProtocolLog::Smtp);
        logs.Reset(u"smtp.example.jp"_s);
        logs.AppendProtocolLine(u"220 hello\r\n"_s);
        logs.AppendSocketLine(u"Read Server Reply", u" Error=", u"", 10054);
        // The time in the prefix is not known beforehand, so the line is compared from both ends
        // around it. The name in the first brackets is the one given to Reset.
        EXPECT_TRUE(SharedLogText(ProtocolLog::Smtp).startsWith(u"[smtp.example.jp]["_s));
        EXPECT_TRUE(SharedLogText(ProtocolLog::Smtp).endsWith(u"] 220 hello\r\n"_s));
        EXPECT_TRUE(
            SharedLogText(ProtocolLog::Socket).endsWith(u"] Read Server Reply Error=Connection reset by peer\r\n"_s));
        EXPECT_TRUE(SharedLogText(ProtocolLog::Pop3).isEmpty());
        // Resetting for the next session empties the session copies only.
        logs.Reset(u"smtp.example.jp"_s);
        EXPECT_TRUE(logs.ProtocolText().isEmpty());
        EXPECT_FALSE(SharedLogText(ProtocolLog::Smtp).isEmpty());
    }
}

TEST(ProtocolLogs, FileNames)
{
    EXPECT_EQ(SharedLogFileName(ProtocolLog::Pop3), u"pop3.log"_s);
    EXPECT_EQ(SharedLogFileName(ProtocolLog::Smtp), u"smtp.log"_s);
    EXPECT_EQ(SharedLogFileName(ProtocolLog::Imap4), u"imap4.log"_s);
    EXPECT_EQ(SharedLogFileName(ProtocolLog::Nntp), u"nntp.log"_s);
    EXPECT_EQ(SharedLogFileName(ProtocolLog::Socket), u"socket.log"_s);
}

struct MaskCase {
    const char* name;
    QString line;
    QString logged;
};

class ProtocolLogsMask : public ::testing::TestWithParam<MaskCase> {};

// The secret word of each case is "s3cret"; it must reach neither the session copies nor the
// shared logs.
TEST_P(ProtocolLogsMask, PasswordNeverReachesALog)
{
    const MaskCase& c = GetParam();
    // The function is tried alone first, then through the logs of every protocol, whichever one
    // the command belongs to: masking goes by the text of the line, not by the session's protocol.
    EXPECT_EQ(MaskSecretCommand(c.line), c.logged);

    SharedLogsScope scope(1);
    for (ProtocolLog protocol : {ProtocolLog::Pop3, ProtocolLog::Smtp, ProtocolLog::Imap4, ProtocolLog::Nntp}) {
        SessionLogs logs(protocol);
        logs.Reset(u"server"_s);
        logs.AppendSentCommand(c.line);
        // AppendSentCommand is given the raw command and masks it itself. For a socket line the
        // caller masks the command before handing it over, as here.
        logs.AppendSocketLine(MaskSecretCommand(c.line), u"  ", u"", 0);
        EXPECT_FALSE(logs.ProtocolText().contains(u"s3cret"));
        EXPECT_FALSE(logs.SocketText().contains(u"s3cret"));
        EXPECT_FALSE(SharedLogText(protocol).contains(u"s3cret"));
    }
    EXPECT_FALSE(SharedLogText(ProtocolLog::Socket).contains(u"s3cret"));
}

// What is hidden runs to the end of the line, so a password with blanks leaves no remainder, and
// five stars stand for any length. A line end is kept if there was one and not added if there was
// none. APOP and LOGIN keep the user name readable, while AUTHINFO USER hides it; LOGIN is found
// behind its tag and in lower case too.
INSTANTIATE_TEST_SUITE_P(
    Commands, ProtocolLogsMask,
    ::testing::Values(MaskCase{"Pop3Pass", u"PASS s3cret\r\n"_s, u"PASS *****\r\n"_s},
                      MaskCase{"Pop3PassWithBlanks", u"PASS s3cret and more"_s, u"PASS *****"_s},
                      MaskCase{"Apop", u"APOP taro s3cret0123456789abcdef\r\n"_s, u"APOP taro *****\r\n"_s},
                      MaskCase{"NntpPass", u"AUTHINFO PASS s3cret\r\n"_s, u"AUTHINFO PASS *****\r\n"_s},
                      MaskCase{"NntpUser", u"AUTHINFO USER s3cret\r\n"_s, u"AUTHINFO USER *****\r\n"_s},
                      MaskCase{"ImapLogin", u"A0001 LOGIN taro s3cret\r\n"_s, u"A0001 LOGIN taro *****\r\n"_s},
                      MaskCase{"ImapLoginLowerCase", u"B7 login taro s3cret s3cret"_s, u"B7 login taro *****"_s}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ProtocolLogs, OtherCommandsAreLoggedAsTheyAre)
{
    // "PASSWORD" begins like PASS but is another word, so a comparison of the first four letters
    // alone would mask too much.
    for (const QString& line : {u"USER taro\r\n"_s, u"RETR 1\r\n"_s, u"A0002 SELECT INBOX\r\n"_s, u"PASSWORD\r\n"_s})
        EXPECT_EQ(MaskSecretCommand(line), line);
}

TEST(ProtocolLogs, ErrorDialogRequestGoesThroughTheModalHook)
{
    // The recorder stands in for the screen: the request is noted under the dialog's class name
    // and no window waits for an answer.
    ModalRecorder recorder;
    ShowComErrorDialog({u"pop.example.jp への接続エラーが発生しました。"_s, u"Pop3ﾛｸﾞ(&P)"_s, u"+OK\r\n"_s,
                        u"Connect pop.example.jp 110\r\n"_s});
    ASSERT_EQ(recorder.count(), 1);
    EXPECT_EQ(recorder.texts().first(), u"CComErrorDialog"_s);
}

}  // namespace
