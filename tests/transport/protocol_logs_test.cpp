#include "transport/protocol_logs.h"

#include "foundation/mailer_settings.h"
#include "support/modal_recorder.h"
#include "support/scoped_setting.h"

#include <QRegularExpression>
#include <gtest/gtest.h>

namespace {

// CollectLog set for a test, and the shared logs emptied before and after.
class SharedLogsScope {
public:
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
    const QString prefix = MakeLogLinePrefix(QStringLiteral("POP3"));
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\[POP3\\]\\[\\d\\d:\\d\\d:\\d\\d\\] $")).match(prefix).hasMatch())
        << prefix.toStdString();
}

TEST(ProtocolLogs, SessionCopyIsEmptiedOnlyOnceOverTheLimit)
{
    QString log(SessionLogLimit, u'a');
    AppendSessionLog(log, QStringLiteral("b"));
    EXPECT_EQ(log.size(), SessionLogLimit + 1);  // exactly at the limit: kept
    AppendSessionLog(log, QStringLiteral("next\r\n"));
    EXPECT_EQ(log, QStringLiteral("next\r\n"));
}

struct CutCase {
    const char* name;
    QString log;
    QString expected;
};

class ProtocolLogsCut : public ::testing::TestWithParam<CutCase> {};

TEST_P(ProtocolLogsCut, KeepsTheTextAfterTheFirstLineEndFromTheCutPoint)
{
    QString log = GetParam().log;
    CutLogText(log, SharedLogLimit, SharedLogCutFrom);
    EXPECT_EQ(log, GetParam().expected);
}

QString filled(qsizetype size, QChar c) { return QString(size, c); }

INSTANTIATE_TEST_SUITE_P(
    Cases, ProtocolLogsCut,
    ::testing::Values(
        CutCase{"AtTheLimitUntouched", filled(30720, u'x'), filled(30720, u'x')},
        // A line end that starts just before character 7,680 does not count.
        CutCase{"LineEndBeforeCutPointIgnored",
                filled(7679, u'a') + QStringLiteral("\r\n") + filled(100, u'b') + QStringLiteral("\r\ntail") +
                    filled(23000, u'c'),
                QStringLiteral("tail") + filled(23000, u'c')},
        CutCase{"LineEndAtCutPoint", filled(7680, u'a') + QStringLiteral("\r\nrest") + filled(23100, u'd'),
                QStringLiteral("rest") + filled(23100, u'd')},
        CutCase{"NoLineEndEmpties", filled(30721, u'z'), QString()}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ProtocolLogs, SharedLogIsWrittenOnlyWithCollectLog)
{
    {
        SharedLogsScope scope(0);
        SessionLogs logs(ProtocolLog::Pop3);
        logs.Reset(QStringLiteral("pop.example.jp"));
        logs.AppendProtocolLine(QStringLiteral("+OK ready\r\n"));
        logs.AppendSocketLine(u"Connect ", u"pop.example.jp", u" ", 110);
        EXPECT_EQ(logs.ProtocolText(), QStringLiteral("+OK ready\r\n"));
        EXPECT_EQ(logs.SocketText(), QStringLiteral("Connect pop.example.jp 110\r\n"));
        EXPECT_TRUE(SharedLogText(ProtocolLog::Pop3).isEmpty());
        EXPECT_TRUE(SharedLogText(ProtocolLog::Socket).isEmpty());
    }
    {
        SharedLogsScope scope(1);
        SessionLogs logs(ProtocolLog::Smtp);
        logs.Reset(QStringLiteral("smtp.example.jp"));
        logs.AppendProtocolLine(QStringLiteral("220 hello\r\n"));
        logs.AppendSocketLine(u"Read Server Reply", u" Error=", u"", 10054);
        EXPECT_TRUE(SharedLogText(ProtocolLog::Smtp).startsWith(QStringLiteral("[smtp.example.jp][")));
        EXPECT_TRUE(SharedLogText(ProtocolLog::Smtp).endsWith(QStringLiteral("] 220 hello\r\n")));
        EXPECT_TRUE(SharedLogText(ProtocolLog::Socket).endsWith(QStringLiteral("] Read Server Reply Error=10054\r\n")));
        EXPECT_TRUE(SharedLogText(ProtocolLog::Pop3).isEmpty());
        // Resetting for the next session empties the session copies only.
        logs.Reset(QStringLiteral("smtp.example.jp"));
        EXPECT_TRUE(logs.ProtocolText().isEmpty());
        EXPECT_FALSE(SharedLogText(ProtocolLog::Smtp).isEmpty());
    }
}

TEST(ProtocolLogs, FileNames)
{
    EXPECT_EQ(SharedLogFileName(ProtocolLog::Pop3), QStringLiteral("pop3.log"));
    EXPECT_EQ(SharedLogFileName(ProtocolLog::Smtp), QStringLiteral("smtp.log"));
    EXPECT_EQ(SharedLogFileName(ProtocolLog::Imap4), QStringLiteral("imap4.log"));
    EXPECT_EQ(SharedLogFileName(ProtocolLog::Nntp), QStringLiteral("nntp.log"));
    EXPECT_EQ(SharedLogFileName(ProtocolLog::Socket), QStringLiteral("socket.log"));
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
    EXPECT_EQ(MaskSecretCommand(c.line), c.logged);

    SharedLogsScope scope(1);
    for (ProtocolLog protocol : {ProtocolLog::Pop3, ProtocolLog::Smtp, ProtocolLog::Imap4, ProtocolLog::Nntp}) {
        SessionLogs logs(protocol);
        logs.Reset(QStringLiteral("server"));
        logs.AppendSentCommand(c.line);
        logs.AppendSocketLine(MaskSecretCommand(c.line), u"  ", u"", 0);
        EXPECT_FALSE(logs.ProtocolText().contains(u"s3cret"));
        EXPECT_FALSE(logs.SocketText().contains(u"s3cret"));
        EXPECT_FALSE(SharedLogText(protocol).contains(u"s3cret"));
    }
    EXPECT_FALSE(SharedLogText(ProtocolLog::Socket).contains(u"s3cret"));
}

INSTANTIATE_TEST_SUITE_P(
    Commands, ProtocolLogsMask,
    ::testing::Values(
        MaskCase{"Pop3Pass", QStringLiteral("PASS s3cret\r\n"), QStringLiteral("PASS *****\r\n")},
        MaskCase{"Pop3PassWithBlanks", QStringLiteral("PASS s3cret and more"), QStringLiteral("PASS *****")},
        MaskCase{"Apop", QStringLiteral("APOP taro s3cret0123456789abcdef\r\n"), QStringLiteral("APOP taro *****\r\n")},
        MaskCase{"NntpPass", QStringLiteral("AUTHINFO PASS s3cret\r\n"), QStringLiteral("AUTHINFO PASS *****\r\n")},
        MaskCase{"NntpUser", QStringLiteral("AUTHINFO USER s3cret\r\n"), QStringLiteral("AUTHINFO USER *****\r\n")},
        MaskCase{"ImapLogin", QStringLiteral("A0001 LOGIN taro s3cret\r\n"), QStringLiteral("A0001 LOGIN taro *****\r\n")},
        MaskCase{"ImapLoginLowerCase", QStringLiteral("B7 login taro s3cret s3cret"), QStringLiteral("B7 login taro *****")}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ProtocolLogs, OtherCommandsAreLoggedAsTheyAre)
{
    for (const QString& line : {QStringLiteral("USER taro\r\n"), QStringLiteral("RETR 1\r\n"),
                                QStringLiteral("A0002 SELECT INBOX\r\n"), QStringLiteral("PASSWORD\r\n")})
        EXPECT_EQ(MaskSecretCommand(line), line);
}

TEST(ProtocolLogs, ErrorDialogRequestGoesThroughTheModalHook)
{
    ModalRecorder recorder;
    ShowComErrorDialog({QStringLiteral("pop.example.jp への接続エラーが発生しました。"), QStringLiteral("Pop3ﾛｸﾞ(&P)"),
                        QStringLiteral("+OK\r\n"), QStringLiteral("Connect pop.example.jp 110\r\n")});
    ASSERT_EQ(recorder.count(), 1);
    EXPECT_EQ(recorder.texts().first(), QStringLiteral("CComErrorDialog"));
}

}  // namespace
