// The SMTP client against scripted servers on 127.0.0.1: what goes on the wire in each kind of
// session, replies in pieces, overlong and never-ending replies, the AUTH rules, STARTTLS, the
// reports of failed steps and the division of a long message into message/partial parts.
#include "transport/smtp_client.h"

#include "foundation/data_folder.h"
#include "foundation/mailer_settings.h"
#include "support/scoped_setting.h"
#include "support/test_certificates.h"
#include "mail/dot_stuffing.h"
#include "mail/outgoing_header_lines.h"
#include "mail/parsed_message_record.h"
#include "mail/smtp_manager.h"
#include "socket_test_server.h"
#include "platform/modal.h"
#include "transport/account_table.h"
#include "transport/ay_socket.h"
#include "transport/com_info.h"
#include "transport/protocol_logs.h"
#include "transport/transfer_progress.h"

#include <QDir>
#include <QElapsedTimer>
#include <QRegularExpression>
#include <QTemporaryDir>
#include "support/shown_transfer_texts.h"

#include <gtest/gtest.h>
#include <memory>
#include <mutex>
#include <thread>

using namespace Qt::StringLiterals;

namespace {

using sockettest::HearAndAnswer;
using sockettest::ReadLine;
using sockettest::ReadUntil;
using sockettest::ScriptedServer;
using sockettest::SocketSettingsScope;
using sockettest::StartServerTls;
using sockettest::WriteAll;

// The account that job_ names. The test without a job uses 3 and 5 for the other two indexes, so
// the three cannot be mixed up.
constexpr int kSendingAccount = 6;
const QString kSmtpHost = u"127.0.0.1"_s;
const QString kSender = u"Taro <taro@example.jp>"_s;

// Answers message boxes with their default button (recording their texts) and runs the dialogs'
// own code, so that the communication error dialog's report reaches the recorder (ShownTransferTexts).
class ModalAnswers {
public:
    ModalAnswers()
    {
        // The hook holds this object's address, so the destructor has to put the former hook back,
        // and the class cannot be copied.
        previous_ = platform::SetModalHook([this](const platform::ModalRequest& request) {
            // A dialog runs its own code here; one that brings none is answered as cancelled.
            // Dialogs are not added to the texts, so count() counts message boxes alone.
            if (request.kind == platform::ModalRequest::Kind::Dialog)
                return request.run ? request.run() : platform::IDCANCEL;
            // The hook and texts() may run on different threads, so both take the lock; texts()
            // hands out a copy for the same reason.
            std::lock_guard lock(mutex_);
            texts_.append(request.text);
            return platform::DefaultAnswer(request.flags);
        });
    }
    ~ModalAnswers() { platform::SetModalHook(previous_); }
    ModalAnswers(const ModalAnswers&) = delete;
    ModalAnswers& operator=(const ModalAnswers&) = delete;

    QStringList texts() const
    {
        std::lock_guard lock(mutex_);
        return texts_;
    }
    int count() const { return int(texts().size()); }

private:
    mutable std::mutex mutex_;
    QStringList texts_;
    platform::ModalHook previous_;
};

class FakeSmtpFrame : public SmtpFrameServices {
public:
    bool DisconnectRequested() override { return hangUp; }
    // Tells the session why it was stopped: true makes the closing status 切断, false 中止.
    bool hangUp = false;
};

// The settings and services one test touches, set to known values and restored afterwards.
class SmtpClientTest : public ::testing::Test {
protected:
    // The flags are read before the body clears them. The scoped members below have also saved
    // their settings by then, since members are built before the constructor's body runs.
    SmtpClientTest() : savedFlags_(TheAccountManager().AccountFlags(kSendingAccount))
    {
        // Passwords over an unencrypted connection are refused unless a test allows them, so tests
        // of AUTH without TLS must set this themselves.
        AllowPlainSmtpAuth = 0;
        AuthLogin3Step = 1;
        EnNewHeloName = 0;
        SmtpHeloName.clear();
        EnableSimpleAdr = 0;
        SendBccHeader = 0;
        ShorterDividing = 0;
        DoNotOpenErrorBoxForTR = 1;
        CollectLog = 1;
        // Long enough that a working exchange never reaches it; the tests of the time-out set a
        // shorter one.
        SmtpReplyTimeoutMs = 10000;
        // Clears all 32 flags, so an account starts without authentication and without POP before
        // SMTP.
        TheAccountManager().SetAccountFlag(kSendingAccount, false, 0xFFFFFFFFu);
        SetSmtpFrameServices(&frame_);
        shown_.Clear();
        job_.accountIndex = kSendingAccount;
        job_.options.smtpAuthUserId = u"taro"_s;
        job_.options.smtpAuthPassword = u"secret"_s;
        record_ = std::make_unique<ParsedMessageRecord>();
        record_->sender = kSender;
    }
    ~SmtpClientTest() override
    {
        // frame_ is a member and ends with the fixture, so the client must let go of the pointer
        // first.
        SetSmtpFrameServices(nullptr);
        // All flags are cleared before the saved ones are set, so a flag that a test left on does
        // not survive among them.
        TheAccountManager().SetAccountFlag(kSendingAccount, false, 0xFFFFFFFFu);
        TheAccountManager().SetAccountFlag(kSendingAccount, true, savedFlags_);
    }

    void addRecipients(std::initializer_list<const char*> to)
    {
        // Addresses are added behind those already there; RCPT TO follows the same order on the
        // wire.
        for (const char* address : to)
            record_->to[record_->toCount++] = QString::fromLatin1(address);
    }

    QList<ComErrorReport> reports() const { return shown_.Reports(); }
    QStringList statuses() const { return shown_.Statuses(); }

    ModalAnswers modals_;
    // Clients on the test's own thread run with 0. Tests that use a worker thread nest a second
    // scope with 1.
    SocketSettingsScope socketSettings_{0};
    FakeSmtpFrame frame_;
    CComInfo job_;
    std::unique_ptr<ParsedMessageRecord> record_;

private:
    // Built without a new value, these save the current setting and put it back at the end; the
    // constructor's body gives it the value for the test.
    const ScopedSetting<int> plainAuth_{AllowPlainSmtpAuth}, login3Step_{AuthLogin3Step}, newHelo_{EnNewHeloName},
        simpleAddress_{EnableSimpleAdr}, bcc_{SendBccHeader}, shorterDividing_{ShorterDividing},
        noErrorBox_{DoNotOpenErrorBoxForTR}, collectLog_{CollectLog};
    const ScopedSetting<QString> helo_{SmtpHeloName};
    const ScopedSetting<std::atomic<int>> replyTimeout_{SmtpReplyTimeoutMs};
    // The division test and the tests without a job change these two option blocks, and the latter
    // also the indexes below.
    const ScopedSetting<AccountOptions> defaultOptions_{DefaultAccountOptions},
        selectedOptions_{SelectedAccountOptions};
    const ScopedSetting<int> openedAccount_{SendFromOpenedAccount}, selectedAccount_{SelectedAccountIndex},
        currentAccount_{CurrentAccountIndex};
    quint32 savedFlags_;

protected:
    ShownTransferTexts shown_;
};

// A server that takes every command: 250, 354 for DATA (the message is kept), 221 for QUIT.
// ehloReply answers EHLO.
ScriptedServer::Script sinkServer(QList<QByteArray>& heard, QList<QByteArray>& messages,
                                  QByteArray ehloReply = "250 hello\r\n")
{
    // The lists are captured by reference, so they must outlive the server, and tests read them in
    // full after Wait(). The EHLO reply is copied into the script.
    return [&heard, &messages, ehloReply](QSslSocket& s) {
        WriteAll(s, "220 mail.example.jp ESMTP\r\n");
        for (;;) {
            QByteArray line = ReadLine(s);
            // Nothing more comes from the client, so the script ends instead of looping on empty
            // lines.
            if (line.isEmpty())
                return;
            line.chop(2);
            heard.append(line);
            if (line.startsWith("EHLO")) {
                WriteAll(s, ehloReply);
            } else if (line == "DATA") {
                WriteAll(s, "354 go ahead\r\n");
                // Reads up to and including the end-of-data line, which therefore appears in the
                // expected messages.
                messages.append(ReadUntil(s, "\r\n.\r\n"));
                WriteAll(s, "250 queued\r\n");
            } else if (line == "QUIT") {
                WriteAll(s, "221 bye\r\n");
                return;
            } else {
                // MAIL, RCPT, HELO and RSET are all accepted alike, so a refusal seen in a test
                // with this server comes from the client itself.
                WriteAll(s, "250 ok\r\n");
            }
        }
    };
}

QByteArray lowBytes(const QString& text)
{
    QByteArray bytes;
    // Keeps the low byte of each character. The client sends its text one byte per character, so
    // this gives the wire form of a text without characters above U+00FF.
    for (QChar c : text)
        bytes.append(char(c.unicode() & 0xFF));
    return bytes;
}

// ---- Small routines ----

TEST(SmtpReplyCode, IsTheNumberOfTheFirstThreeCharacters)
{
    const struct {
        const char* reply;
        // A text shorter than three characters, or one with anything but digits in the first
        // three, gives 0. What follows the digits does not matter, so "354" and "999-x" are both
        // read.
        int code;
    } cases[] = {{"250 ok", 250}, {"354", 354}, {"25", 0}, {"", 0}, {"2x0 ok", 0}, {"999-x", 999}, {" 250", 0}};
    for (const auto& c : cases)
        EXPECT_EQ(GetReplyCode(QString::fromLatin1(c.reply)), c.code) << c.reply;
}

TEST(SmtpReplyEnd, IsTheLineEndOfTheFinalLine)
{
    const struct {
        const char* bytes;
        // The offset just behind the final line's CR LF, or 0 while the reply is incomplete. In
        // "250-a\r\n250 b\r\nxyz" both lines take 7 bytes, so the end is 14 and "xyz" is left for
        // the next reply.
        qsizetype end;
    } cases[] = {
        {"250 ok\r\n", 8},
        {"250 ok\r\n221 next\r\n", 8},
        {"250 ok", 0},
        {"250-a\r\n250-b\r\n", 0},
        {"250-a\r\n250 b\r\nxyz", 14},
        // "250 " inside a continuation line is no final line.
        {"250-SIZE 250 x\r\n250 HELP\r\n", 26},
        {"250\r\n", 5},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CSmtpSession::FindReplyEnd(QByteArrayView(c.bytes)), c.end) << c.bytes;
}

TEST(SmtpHeloName, FollowsTheSettingAndTheServerName)
{
    const ScopedSetting smtpHeloName(SmtpHeloName);
    const ScopedSetting enNewHeloName(EnNewHeloName);
    // A setting is a pair: a server name, then the name to give it. It applies when the server
    // matches the host. Otherwise the host is used, and newName 1 drops its first label if what is
    // left still contains a dot: "smtp.example" would leave "example" and stays whole.
    const struct {
        const char* setting;
        int newName;
        const char* host;
        const char* argument;
    } cases[] = {
        {"", 0, "smtp.mail.example.jp", "smtp.mail.example.jp"},
        {"", 1, "smtp.mail.example.jp", "mail.example.jp"},
        {"", 1, "smtp.example", "smtp.example"},  // the rest after the first dot has no dot
        {"", 1, "localhost", "localhost"},        // no dot
        {"", 1, "mailhost.", "mailhost."},        // the only dot is the last character
        {"smtp.example.jp client.example.jp", 0, "smtp.example.jp", "client.example.jp"},
        {"smtp.example.jp   pc1.example.jp  ", 1, "smtp.example.jp", "pc1.example.jp"},
        {"smtp.example.jp ", 1, "smtp.example.jp", "smtp.example.jp"},  // nothing after the separator
        {"other.example.jp pc1", 0, "smtp.mail.example.jp", "smtp.mail.example.jp"},
        {"other.example.jp pc1", 1, "smtp.mail.example.jp", "mail.example.jp"},
    };
    for (const auto& c : cases) {
        // Both settings were saved at the top of the test, so each row may overwrite them freely.
        SmtpHeloName = QString::fromLatin1(c.setting);
        EnNewHeloName = c.newName;
        EXPECT_EQ(GetHeloName(QString::fromLatin1(c.host)), QString::fromLatin1(c.argument))
            << c.setting << " / " << c.host;
    }
}

TEST(SmtpCapabilities, AreReadFromTheEhloReply)
{
    // A reply of one line has a greeting and no capability lines, so everything must be off.
    const SmtpCapabilities none = ParseEhloCapabilities(u"250 mail.example.jp\r\n"_s);
    EXPECT_FALSE(none.startTls);
    EXPECT_TRUE(none.authMechanisms.isEmpty());
    // Keywords are recognised in either case and mechanism names come out in capitals. The form
    // with an equals sign counts too, and its mechanisms are added behind those of the plain AUTH
    // line.
    const SmtpCapabilities some = ParseEhloCapabilities(
        u"250-mail.example.jp\r\n250-PIPELINING\r\n250-starttls\r\n250-AUTH PLAIN login\r\n"
        "250-AUTH=CRAM-MD5\r\n250 8BITMIME\r\n"_s);
    EXPECT_TRUE(some.startTls);
    EXPECT_EQ(some.authMechanisms, (QStringList{u"PLAIN"_s, u"LOGIN"_s, u"CRAM-MD5"_s}));
    // The greeting line's text is no capability.
    EXPECT_FALSE(ParseEhloCapabilities(u"250 STARTTLS\r\n"_s).startTls);
}

TEST(SmtpRfc822Name, NeedsTheEmlExtension)
{
    const ScopedSetting enableMessageRfc822(EnableMessageRfc822);
    const ScopedSetting emlExt(EmlExt);
    // The name test needs both settings: the switch and the extension. With the switch off, the
    // last check refuses even a matching name.
    EnableMessageRfc822 = 1;
    EmlExt = u".eml"_s;
    // The extension is compared without regard to case.
    EXPECT_TRUE(IsRfc822AttachmentName(u"/tmp/message.EML"_s));
    EXPECT_FALSE(IsRfc822AttachmentName(u"/tmp/message.txt"_s));
    EXPECT_FALSE(IsRfc822AttachmentName(u"/tmp/message"_s));
    EXPECT_FALSE(IsRfc822AttachmentName(QString()));
    EnableMessageRfc822 = 0;
    EXPECT_FALSE(IsRfc822AttachmentName(u"/tmp/message.eml"_s));
}

// ---- Reading replies ----

struct ServedReplyCase {
    const char* name;
    std::function<void(QSslSocket&)> serve;  // runs after the client's command was read
    // 999 is what the client returns when it gets no complete reply: time-out, lost connection or
    // a reply that goes on too long.
    int code;
    int replySize;  // -1: not checked
    int nextCode;   // the code of a second command's reply; 0: none sent
};

class SmtpReplies : public SmtpClientTest, public ::testing::WithParamInterface<ServedReplyCase> {};

TEST_P(SmtpReplies, AreReadToTheirEndOrRefused)
{
    // Silent servers hold a case for this long. The limit of 8 seconds below leaves room for the
    // cases that move a lot of data.
    SmtpReplyTimeoutMs = 700;
    const ServedReplyCase& c = GetParam();
    // The script sends no greeting, because the test speaks to the socket directly and begins with
    // NOOP.
    ScriptedServer server([&c](QSslSocket& s) {
        ReadLine(s);
        c.serve(s);
        // Stays until the client goes.
        ReadLine(s);
    });
    CAySocket socket(0, 0, 1, 0);
    ASSERT_TRUE(socket.Create());
    int error = 0;
    ASSERT_TRUE(socket.ConnectWait(kSmtpHost, server.Port(), &error, nullptr));
    QString reply;
    QElapsedTimer clock;
    clock.start();
    EXPECT_EQ(SmtpSendCommand(&socket, u"NOOP"_s, &reply, false), c.code);
    EXPECT_LT(clock.elapsed(), 8000);
    if (c.replySize >= 0) {
        EXPECT_EQ(reply.size(), c.replySize);
    }
    // The second exchange shows that nothing of the first reply is left over: if its cut rest were
    // read as a reply, the code would not be the one expected.
    if (c.nextCode) {
        EXPECT_EQ(SmtpSendCommand(&socket, u"NOOP"_s, &reply, false), c.nextCode);
    }
    // Gives the script's last ReadLine something to return, so the server can end.
    socket.Send("QUIT\r\n", 6, &error, 0, nullptr);
}

// 4 + 3000 + 2 = 3006 bytes, so 957 of them lie beyond the 2049 that the client keeps.
const QByteArray kLongLine = "250 " + QByteArray(3000, 'x') + "\r\n";

INSTANTIATE_TEST_SUITE_P(
    Cases, SmtpReplies,
    ::testing::Values(
        // The cut reply keeps its first 2049 bytes; its rest must not be taken for the next reply.
        ServedReplyCase{"LongerThanTheBuffer",
                        [](QSslSocket& s) {
                            WriteAll(s, kLongLine);
                            // The second command is read before 251 goes out, so the two replies
                            // cannot arrive together.
                            ReadLine(s);
                            WriteAll(s, "251 second\r\n");
                        },
                        250, 2049, 251},
        ServedReplyCase{"LongMultiLineReply",
                        [](QSslSocket& s) {
                            // 100 lines of 46 bytes and a final one of 9 make 4609 bytes. The code
                            // and the end must come from the last line, far beyond the part that
                            // is kept.
                            QByteArray reply;
                            for (int i = 0; i < 100; ++i)
                                reply += "250-" + QByteArray(40, char('a' + i % 26)) + "\r\n";
                            WriteAll(s, reply + "250 end\r\n");
                            ReadLine(s);
                            WriteAll(s, "252 second\r\n");
                        },
                        250, 2049, 252},
        ServedReplyCase{"OneMebibyteLine",
                        [](QSslSocket& s) { WriteAll(s, "250 " + QByteArray(1024 * 1024, 'y') + "\r\n"); }, 999, -1, 0},
        ServedReplyCase{"ContinuationLinesWithoutEnd",
                        [](QSslSocket& s) {
                            // Stops once the client has gone. The fixed count keeps the script
                            // finite even if the client should stay.
                            for (int i = 0; i < 10000 && s.state() == QAbstractSocket::ConnectedState; ++i)
                                WriteAll(s, "250-more\r\n");
                        },
                        999, -1, 0},
        ServedReplyCase{"SilentAfterTheFirstLine", [](QSslSocket& s) { WriteAll(s, "250-first\r\n"); }, 999, -1, 0},
        ServedReplyCase{"LineWithoutEnd", [](QSslSocket& s) { WriteAll(s, "250 no line end"); }, 999, -1, 0},
        ServedReplyCase{"CutInTheMiddle",
                        [](QSslSocket& s) {
                            // The reply has begun but has no final line when the connection
                            // closes, so what arrived must not pass for a complete reply.
                            WriteAll(s, "250-first\r\n");
                            s.disconnectFromHost();
                        },
                        999, -1, 0}),
    [](const auto& info) { return std::string(info.param.name); });

// On a worker thread the socket pumps the thread's own events: the reply time-out must fire
// there too, and a good reply after it must still be read.
TEST_F(SmtpClientTest, ReplyTimeOutEndsTheWaitOnAWorkerThread)
{
    SocketSettingsScope worker(1);
    SmtpReplyTimeoutMs = 500;
    // One continuation line, then silence: the wait can end only through the time-out.
    ScriptedServer server([](QSslSocket& s) {
        ReadLine(s);
        WriteAll(s, "250-first\r\n");
        ReadLine(s);
    });
    // Both start at 0. An ASSERT inside the function below leaves that function alone, and these
    // values then make the checks at the end fail.
    int code = 0;
    qint64 elapsed = 0;
    sockettest::RunClient(true, [&] {
        CAySocket socket(0, 0, 1, 0);
        ASSERT_TRUE(socket.HasSocketWindow());
        ASSERT_TRUE(socket.Create());
        int error = 0;
        ASSERT_TRUE(socket.ConnectWait(kSmtpHost, server.Port(), &error, nullptr));
        QElapsedTimer clock;
        clock.start();
        code = SmtpSendCommand(&socket, u"NOOP"_s, nullptr, false);
        elapsed = clock.elapsed();
        socket.Send("QUIT\r\n", 6, &error, 0, nullptr);
    });
    EXPECT_EQ(code, 999);
    // The lower bound is a little under the 500 ms set above and shows that the wait was not given
    // up at once.
    EXPECT_GE(elapsed, 400);
    EXPECT_LT(elapsed, 5000);
}

// A reply has one deadline as a whole: a server that keeps a line going one byte at a time
// does not hold the client past it, whether the line stalls on the test's thread or a worker's.
TEST_F(SmtpClientTest, AReplyTrickledByteByByteFailsAtItsDeadline)
{
    constexpr int kTimeoutMs = 400;
    SmtpReplyTimeoutMs = kTimeoutMs;
    for (const bool onWorker : {false, true}) {
        SCOPED_TRACE(onWorker ? "worker thread" : "test's thread");
        SocketSettingsScope settings(onWorker ? 1 : 0);
        // Four seconds' worth of a reply line.
        ScriptedServer server([](QSslSocket& s) {
            ReadLine(s);
            // 166 bytes at 25 ms each take about 4.1 seconds. A deadline that started anew with
            // each byte would never run out at 400 ms, and the reply would be read in full.
            sockettest::Trickle(s, "250 " + QByteArray(160, 'x') + "\r\n", 25);
        });
        int code = 0;
        qint64 elapsed = 0;
        sockettest::RunClient(onWorker, [&] {
            CAySocket socket(0, 0, 1, 0);
            ASSERT_TRUE(socket.Create());
            int error = 0;
            ASSERT_TRUE(socket.ConnectWait(kSmtpHost, server.Port(), &error, nullptr));
            QElapsedTimer clock;
            clock.start();
            code = SmtpSendCommand(&socket, u"NOOP"_s, nullptr, false);
            elapsed = clock.elapsed();
        });
        EXPECT_EQ(code, 999);
        EXPECT_GE(elapsed, kTimeoutMs);
        // One second of slack, still well below the time that the whole line would take.
        EXPECT_LT(elapsed, kTimeoutMs + 1000);
        // The log must give the time-out as the cause, so that a reply refused for another reason
        // does not pass.
        EXPECT_TRUE(SharedLogText(ProtocolLog::Socket).contains(u"ReadReplyError=Connection timed out"_s));
    }
}

// ---- Sessions ----

TEST_F(SmtpClientTest, PlainSessionSendsAnEightBitMessageAndReportsSuccess)
{
    QList<QByteArray> heard;
    QList<QByteArray> messages;
    ScriptedServer server(sinkServer(heard, messages));
    addRecipients({"a@example.jp", "Hanako <b@example.jp>"});
    // Bytes held one per character: UTF-8 of "日本" and a line that needs its dot doubled.
    const QString text = u"Subject: test\r\nBcc: hidden@example.jp\r\n\r\n"_s
                         + QString::fromLatin1("\xe6\x97\xa5\xe6\x9c\xac\r\n..dot\r\n.\r\n");
    CSendProgress progress(0, kSendingAccount);
    ASSERT_EQ(TheSmtpSession().OpenSession(&job_, kSmtpHost, server.Port(), &progress), 1);
    // The text argument is complete: header, dot-stuffed body and end-of-data line. The client
    // sends it as it is except for the Bcc field; "..dot" must not be doubled again.
    EXPECT_EQ(TheSmtpSession().SendMessageSplitting(&job_, *record_, QString(), kSmtpHost, server.Port(), &progress,
                                                    kSender, text),
              1);
    // Closing sends QUIT, which ends the script. Wait() must come before the lists are compared,
    // since the server's thread fills them.
    TheSmtpSession().CloseSession();
    ASSERT_TRUE(server.Wait());
    // RCPT TO carries the bare address even where the recipient was given with a display name.
    EXPECT_EQ(heard, (QList<QByteArray>{"EHLO 127.0.0.1", "MAIL FROM:<taro@example.jp>", "RCPT TO:<a@example.jp>",
                                        "RCPT TO:<b@example.jp>", "DATA", "QUIT"}));
    ASSERT_EQ(messages.size(), 1);
    // The Bcc field stays off the wire; the 8-bit bytes go as they are.
    EXPECT_EQ(messages[0], QByteArray("Subject: test\r\n\r\n\xe6\x97\xa5\xe6\x9c\xac\r\n..dot\r\n.\r\n"));
    EXPECT_TRUE(reports().isEmpty());
    const QStringList shown = statuses();
    // The status shown on success is looked for among all lines, because its place in the sequence
    // is not part of the test.
    EXPECT_TRUE(
        std::any_of(shown.begin(), shown.end(), [](const QString& line) { return line.endsWith(u"送信完了"_s); }));
}

// Every character of the text goes out as one byte. A character beyond one byte cannot, and its
// low byte alone could be CR, LF or "." (U+010D, U+010A, U+012E): the message fails before DATA
// rather than end the data early and hand the rest to the server as commands.
TEST_F(SmtpClientTest, CharacterBeyondOneByteFailsTheMessageBeforeData)
{
    QList<QByteArray> heard;
    QList<QByteArray> messages;
    ScriptedServer server(sinkServer(heard, messages));
    addRecipients({"a@example.jp"});
    // The low bytes of these five characters are CR, LF, a dot, CR and LF: an end-of-data line,
    // with RSET as the next command behind it.
    const QString text = u"Subject: x\r\nIn-Reply-To: <id"_s + QString::fromUtf16(u"\u010D\u010A\u012E\u010D\u010A")
                         + u"RSET@example.jp>\r\n\r\nbody\r\n.\r\n"_s;
    ASSERT_EQ(TheSmtpSession().OpenSession(&job_, kSmtpHost, server.Port(), nullptr), 1);
    EXPECT_EQ(TheSmtpSession().SendMessageSplitting(&job_, *record_, QString(), kSmtpHost, server.Port(), nullptr,
                                                    kSender, text),
              0);
    TheSmtpSession().CloseSession();
    ASSERT_TRUE(server.Wait());
    // The envelope has been accepted when the character is found, but DATA is missing. The session
    // stays usable for its QUIT.
    EXPECT_EQ(heard,
              (QList<QByteArray>{"EHLO 127.0.0.1", "MAIL FROM:<taro@example.jp>", "RCPT TO:<a@example.jp>", "QUIT"}));
    EXPECT_TRUE(messages.isEmpty());
    const QList<ComErrorReport> shown = reports();
    ASSERT_EQ(shown.size(), 1);
    EXPECT_EQ(shown[0].message, u"送信エラーが発生しました。"_s);
    // The log says which character stopped the message, and where.
    EXPECT_TRUE(shown[0].socketLog.contains(u"U+010D"_s)) << shown[0].socketLog.toStdString();
}

TEST_F(SmtpClientTest, RefusedRecipientEndsTheMessageWithTheSendError)
{
    QList<QByteArray> heard;
    ScriptedServer server([&heard](QSslSocket& s) {
        // The five answers after the greeting belong to EHLO, MAIL FROM, the recipients a and b,
        // and QUIT. One command more or less would put the wrong answer to the commands that
        // follow.
        WriteAll(s, "220 ready\r\n");
        HearAndAnswer(s, heard, "250 hello\r\n");
        HearAndAnswer(s, heard, "250 ok\r\n");
        HearAndAnswer(s, heard, "250 ok\r\n");
        HearAndAnswer(s, heard, "550 no such user\r\n");
        HearAndAnswer(s, heard, "221 bye\r\n");
    });
    addRecipients({"a@example.jp", "b@example.jp", "c@example.jp"});
    ASSERT_EQ(TheSmtpSession().OpenSession(&job_, kSmtpHost, server.Port(), nullptr), 1);
    EXPECT_EQ(TheSmtpSession().SendMessageSplitting(&job_, *record_, QString(), kSmtpHost, server.Port(), nullptr,
                                                    kSender, u"Subject: x\r\n\r\nbody\r\n.\r\n"_s),
              0);
    TheSmtpSession().CloseSession();
    ASSERT_TRUE(server.Wait());
    // Recipient c is never offered and no RSET is sent: after the refusal of b the session goes
    // straight to QUIT.
    EXPECT_EQ(heard, (QList<QByteArray>{"EHLO 127.0.0.1", "MAIL FROM:<taro@example.jp>", "RCPT TO:<a@example.jp>",
                                        "RCPT TO:<b@example.jp>", "QUIT"}));
    const QList<ComErrorReport> shown = reports();
    ASSERT_EQ(shown.size(), 1);
    EXPECT_EQ(shown[0].message, u"送信エラーが発生しました。"_s);
    EXPECT_EQ(shown[0].logLabel, u"Smtpﾛｸﾞ(&P)"_s);
    // The dialog shows the failed message's exchange only.
    EXPECT_TRUE(shown[0].protocolLog.contains(u"550 no such user"_s));
    // EHLO belongs to the opening of the session, which succeeded, so it has no place in this
    // report.
    EXPECT_FALSE(shown[0].protocolLog.contains(u"EHLO"_s));
}

// ---- Pipelining ----

const QByteArray kPipeliningEhlo = "250-mail.example.jp\r\n250-PIPELINING\r\n250 8BITMIME\r\n";

// Reads the next count lines (without their CR LF) into heard before anything is answered: a
// client that waited for each reply would never send the rest.
void HearGroup(QSslSocket& s, QList<QByteArray>& heard, int count)
{
    // The group is read to its end with no reply in between. The count has to match exactly, since
    // one line too many would leave both sides waiting.
    for (int i = 0; i < count; ++i)
        heard.append(ReadLine(s).trimmed());
}

// What follows a group until the client closes: RSET and QUIT answered, the rest heard only.
void HearRest(QSslSocket& s, QList<QByteArray>& heard)
{
    for (;;) {
        const QByteArray line = ReadLine(s).trimmed();
        // The client closed without a further command. This is the expected end where the list of
        // later commands is empty.
        if (line.isEmpty())
            return;
        heard.append(line);
        if (line == "QUIT") {
            WriteAll(s, "221 bye\r\n");
            return;
        }
        WriteAll(s, "250 ok\r\n");
    }
}

TEST_F(SmtpClientTest, PipeliningServerGetsEachMessageAsOneGroupThenItsText)
{
    QList<QByteArray> heard;
    QList<QByteArray> messages;
    ScriptedServer server([&](QSslSocket& s) {
        WriteAll(s, "220 ready\r\n");
        HearAndAnswer(s, heard, kPipeliningEhlo);
        // Both messages go over one connection, so the second group also shows that nothing of the
        // first exchange is left over.
        for (int message = 0; message < 2; ++message) {
            // Four lines: MAIL FROM, two RCPT TO and DATA.
            HearGroup(s, heard, 4);
            // Four replies in one write. The client has to take them apart and match them to its
            // commands in order.
            WriteAll(s, "250 sender ok\r\n250 rcpt ok\r\n250 rcpt ok\r\n354 go ahead\r\n");
            // The text must wait for the 354, so it is read after the replies and not together
            // with the group.
            messages.append(ReadUntil(s, "\r\n.\r\n"));
            WriteAll(s, "250 queued\r\n");
        }
        HearRest(s, heard);
    });
    addRecipients({"a@example.jp"});
    // The Cc recipient belongs to the envelope as well and comes behind those of To.
    record_->cc[record_->ccCount++] = u"Hanako <b@example.jp>"_s;
    ASSERT_EQ(TheSmtpSession().OpenSession(&job_, kSmtpHost, server.Port(), nullptr), 1);
    // The capabilities of the open session are kept for later sends, so they can be asked for
    // before the first message.
    EXPECT_TRUE(SmtpSessionCapabilities().pipelining);
    for (const char* body : {"one", "two"}) {
        EXPECT_EQ(TheSmtpSession().SendMessageSplitting(
                      &job_, *record_, QString(), kSmtpHost, server.Port(), nullptr, kSender,
                      u"Subject: x\r\n\r\n%1\r\n.\r\n"_s.arg(QLatin1StringView(body))),
                  1);
    }
    TheSmtpSession().CloseSession();
    ASSERT_TRUE(server.Wait());
    const QList<QByteArray> group{"MAIL FROM:<taro@example.jp>", "RCPT TO:<a@example.jp>", "RCPT TO:<b@example.jp>",
                                  "DATA"};
    // EHLO and QUIT occur once around two equal groups; the session is not opened again for the
    // second message.
    EXPECT_EQ(heard, QList<QByteArray>{"EHLO 127.0.0.1"} + group + group + QList<QByteArray>{"QUIT"});
    EXPECT_EQ(messages, (QList<QByteArray>{"Subject: x\r\n\r\none\r\n.\r\n", "Subject: x\r\n\r\ntwo\r\n.\r\n"}));
    EXPECT_TRUE(reports().isEmpty());
}

struct RefusedGroupCase {
    const char* name;
    // Five replies sent at once. Later commands are already on their way when the first refusal
    // arrives, so the server answers them too.
    QByteArray replies;       // to MAIL FROM, the three RCPT TO and DATA
    // Empty for a dropped connection. Otherwise it is RSET, which clears the transaction, and the
    // QUIT of CloseSession.
    QList<QByteArray> after;  // what the client sends after the group
};

class SmtpRefusedGroup : public SmtpClientTest, public ::testing::WithParamInterface<RefusedGroupCase> {};

// A refusal inside a group fails the message as it would unpipelined (the send error with the
// refusing reply), and no text goes: the transaction is reset, or, when the server took DATA all
// the same, the connection is dropped without the end-of-data line that would deliver an empty
// message to the recipients it did take.
TEST_P(SmtpRefusedGroup, FailsTheMessageAndSendsNoText)
{
    QList<QByteArray> heard;
    ScriptedServer server([&](QSslSocket& s) {
        WriteAll(s, "220 ready\r\n");
        HearAndAnswer(s, heard, kPipeliningEhlo);
        // Five lines: MAIL FROM, three RCPT TO and DATA.
        HearGroup(s, heard, 5);
        // In the first case the 550 for recipient b is followed by 354 for DATA. The server now
        // waits for text, so a RSET would be taken as message data.
        WriteAll(s, GetParam().replies);
        HearRest(s, heard);
    });
    addRecipients({"a@example.jp", "b@example.jp", "c@example.jp"});
    ASSERT_EQ(TheSmtpSession().OpenSession(&job_, kSmtpHost, server.Port(), nullptr), 1);
    EXPECT_EQ(TheSmtpSession().SendMessageSplitting(&job_, *record_, QString(), kSmtpHost, server.Port(), nullptr,
                                                    kSender, u"Subject: x\r\n\r\nbody\r\n.\r\n"_s),
              0);
    TheSmtpSession().CloseSession();
    ASSERT_TRUE(server.Wait());
    // The whole group is on the wire in every case, since the client reads the first reply after
    // it has written all five commands.
    EXPECT_EQ(heard, QList<QByteArray>({"EHLO 127.0.0.1", "MAIL FROM:<taro@example.jp>", "RCPT TO:<a@example.jp>",
                                        "RCPT TO:<b@example.jp>", "RCPT TO:<c@example.jp>", "DATA"})
                         + GetParam().after);
    const QList<ComErrorReport> shown = reports();
    ASSERT_EQ(shown.size(), 1);
    EXPECT_EQ(shown[0].message, u"送信エラーが発生しました。"_s);
    // The report must hold the refusal that caused the failure; in the sender's case the 503
    // replies merely follow from it.
    EXPECT_TRUE(shown[0].protocolLog.contains(u"550 "_s)) << shown[0].protocolLog.toStdString();
    // A failed message must leave the busy state, even where the connection was dropped in the
    // middle of a transaction.
    EXPECT_EQ(CommunicatingFlag.load(), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SmtpRefusedGroup,
    ::testing::Values(
        RefusedGroupCase{
            "RecipientRefusedDataTaken", "250 ok\r\n250 ok\r\n550 no such user\r\n250 ok\r\n354 go ahead\r\n", {}},
        RefusedGroupCase{"EveryRecipientRefused",
                         "250 ok\r\n550 no\r\n550 no\r\n550 no\r\n554 no valid recipients\r\n",
                         {"RSET", "QUIT"}},
        RefusedGroupCase{"SenderRefused",
                         "550 sender refused\r\n503 need MAIL\r\n503 need MAIL\r\n503 need MAIL\r\n503 need MAIL\r\n",
                         {"RSET", "QUIT"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SmtpClientTest, AddressWithoutAtSignIsRefusedUnlessAllowed)
{
    QList<QByteArray> heard;
    QList<QByteArray> messages;
    ScriptedServer server(sinkServer(heard, messages));
    addRecipients({"localuser"});
    ASSERT_EQ(TheSmtpSession().OpenSession(&job_, kSmtpHost, server.Port(), nullptr), 1);
    EXPECT_EQ(TheSmtpSession().SendMessageSplitting(&job_, *record_, QString(), kSmtpHost, server.Port(), nullptr,
                                                    kSender, u"Subject: x\r\n\r\nbody\r\n.\r\n"_s),
              0);
    // The refusal comes from the client with a message box, as this server accepts every address.
    ASSERT_GE(modals_.count(), 1);
    EXPECT_TRUE(modals_.texts().front().contains(u"ローカルアドレス"_s));
    // The same session is used again, so a refused address must not have closed it or left it
    // unusable.
    EnableSimpleAdr = 1;
    EXPECT_EQ(TheSmtpSession().SendMessageSplitting(&job_, *record_, QString(), kSmtpHost, server.Port(), nullptr,
                                                    kSender, u"Subject: x\r\n\r\nbody\r\n.\r\n"_s),
              1);
    TheSmtpSession().CloseSession();
    ASSERT_TRUE(server.Wait());
    EXPECT_TRUE(heard.contains("RCPT TO:<localuser>"));
}

TEST_F(SmtpClientTest, LineBreakInAnAddressNeverReachesTheWire)
{
    QList<QByteArray> heard;
    QList<QByteArray> messages;
    ScriptedServer server(sinkServer(heard, messages));
    // Addresses without an at sign are allowed here, so the refusal below can come from the line
    // break alone.
    EnableSimpleAdr = 1;
    addRecipients({"local\r\nRSET"});
    ASSERT_EQ(TheSmtpSession().OpenSession(&job_, kSmtpHost, server.Port(), nullptr), 1);
    EXPECT_EQ(TheSmtpSession().SendMessageSplitting(&job_, *record_, QString(), kSmtpHost, server.Port(), nullptr,
                                                    kSender, u"Subject: x\r\n\r\nbody\r\n.\r\n"_s),
              0);
    TheSmtpSession().CloseSession();
    ASSERT_TRUE(server.Wait());
    // The word must not turn up as a command of its own, nor inside an RCPT TO line.
    for (const QByteArray& line : std::as_const(heard))
        EXPECT_FALSE(line.contains("RSET")) << line.constData();
}

TEST_F(SmtpClientTest, AuthIsNotSentWithoutTlsUnlessAllowed)
{
    // AUTH LOGIN would send the password in the clear; with both flags set LOGIN is the mechanism.
    for (quint32 flags : {quint32(kFlagSmtpAuthLogin), quint32(kFlagSmtpAuthLogin | kFlagSmtpAuthCramMd5)}) {
        SCOPED_TRACE(flags);
        // Both rounds share the fixture, so the report of the first is removed before the second
        // is counted.
        shown_.Clear();
        TheAccountManager().SetAccountFlag(kSendingAccount, true, flags);
        // Nothing listens: the refusal comes before any connection.
        EXPECT_EQ(TheSmtpSession().OpenSession(&job_, kSmtpHost, 1, nullptr), 0);
        const QList<ComErrorReport> shown = reports();
        ASSERT_EQ(shown.size(), 1);
        EXPECT_EQ(shown[0].message, u"送信エラーが発生しました。"_s);
        EXPECT_TRUE(shown[0].protocolLog.contains(u"AUTH LOGIN is not sent over a connection without TLS"_s))
            << shown[0].protocolLog.toStdString();
        // No connection was even tried, so no byte of the password can have left.
        EXPECT_FALSE(shown[0].socketLog.contains(u"Connect"_s)) << shown[0].socketLog.toStdString();
        EXPECT_EQ(modals_.count(), 0);  // not even the log-on prompt
        // The flags of this round go off again, or the next one would not start from the
        // combination it names.
        TheAccountManager().SetAccountFlag(kSendingAccount, false, flags);
    }
}

struct AuthLoginCase {
    const char* name;
    // 1 sends the user name as a line of its own after AUTH LOGIN; 0 puts it on the AUTH LOGIN
    // line and saves one exchange.
    int threeStep;
    QList<QByteArray> wire;
};

class SmtpAuthLogin : public SmtpClientTest, public ::testing::WithParamInterface<AuthLoginCase> {};

TEST_P(SmtpAuthLogin, SendsTheStepsAndKeepsThePasswordOutOfTheLogs)
{
    // There is no TLS here, and without this setting the opening would be refused before the
    // connection.
    AllowPlainSmtpAuth = 1;
    AuthLogin3Step = GetParam().threeStep;
    TheAccountManager().SetAccountFlag(kSendingAccount, true, kFlagSmtpAuthLogin | kFlagSmtpAuthCramMd5);
    QList<QByteArray> heard;
    ScriptedServer server([&heard](QSslSocket& s) {
        WriteAll(s, "220 ready\r\n");
        HearAndAnswer(s, heard, "250-mail.example.jp\r\n250-AUTH PLAIN LOGIN CRAM-MD5\r\n250 8BITMIME\r\n");
        for (;;) {
            const QByteArray line = ReadLine(s).trimmed();
            if (line.isEmpty())
                return;
            heard.append(line);
            if (line == "QUIT") {
                WriteAll(s, "221 bye\r\n");
                return;
            }
            WriteAll(s, line == "c2VjcmV0" ? "235 accepted\r\n" : "334 VXNlcm5hbWU6\r\n");
        }
    });
    ASSERT_EQ(TheSmtpSession().OpenSession(&job_, kSmtpHost, server.Port(), nullptr), 1);
    TheSmtpSession().CloseSession();
    ASSERT_TRUE(server.Wait());
    EXPECT_EQ(heard, GetParam().wire);
    // Neither the password nor its base64 form may be in a log. The asterisks show that the
    // exchange was logged with a mask, so the test cannot pass on an empty log.
    for (ProtocolLog log : {ProtocolLog::Smtp, ProtocolLog::Socket}) {
        const QString text = SharedLogText(log);
        EXPECT_FALSE(text.contains(u"c2VjcmV0"_s));
        EXPECT_FALSE(text.contains(u"secret"_s));
        EXPECT_TRUE(text.contains(u"*****"_s));
    }
}

// With both flags set, LOGIN is used. base64("taro") and base64("secret") from Python's base64.
INSTANTIATE_TEST_SUITE_P(
    Steps, SmtpAuthLogin,
    ::testing::Values(AuthLoginCase{"ThreeSteps", 1, {"EHLO 127.0.0.1", "AUTH LOGIN", "dGFybw==", "c2VjcmV0", "QUIT"}},
                      AuthLoginCase{"TwoSteps", 0, {"EHLO 127.0.0.1", "AUTH LOGIN dGFybw==", "c2VjcmV0", "QUIT"}}),
    [](const auto& info) { return std::string(info.param.name); });

// CRAM-MD5 never sends the password, so it goes over a connection without TLS whatever
// AllowPlainSmtpAuth says.
TEST_F(SmtpClientTest, CramMd5AnswersTheChallengeOfRfc2195)
{
    TheAccountManager().SetAccountFlag(kSendingAccount, true, kFlagSmtpAuthCramMd5);
    // User name, password, challenge and answer belong together: the answer is a keyed MD5 digest
    // of the challenge, so changing one of them changes the expected line.
    job_.options.smtpAuthUserId = u"tim"_s;
    job_.options.smtpAuthPassword = u"tanstaaftanstaaf"_s;
    // Both values must give the same exchange, because the setting concerns mechanisms that send
    // the password itself.
    for (int allowPlain : {1, 0}) {
        SCOPED_TRACE(allowPlain);
        AllowPlainSmtpAuth = allowPlain;
        QList<QByteArray> heard;
        ScriptedServer server([&heard](QSslSocket& s) {
            WriteAll(s, "220 ready\r\n");
            HearAndAnswer(s, heard, "250-mail.example.jp\r\n250 AUTH CRAM-MD5\r\n");
            HearAndAnswer(s, heard, "334 PDE4OTYuNjk3MTcwOTUyQHBvc3RvZmZpY2UucmVzdG9uLm1jaS5uZXQ+\r\n");
            const QByteArray answer = ReadLine(s);
            heard.append(answer.trimmed());
            // The script judges the answer like a real server, so a wrong digest already fails the
            // opening and not just the comparison below.
            WriteAll(s, answer == "dGltIGI5MTNhNjAyYzdlZGE3YTQ5NWI0ZTZlNzMzNGQzODkw\r\n" ? "235 ok\r\n" : "535 no\r\n");
            HearAndAnswer(s, heard, "221 bye\r\n");
        });
        ASSERT_EQ(TheSmtpSession().OpenSession(&job_, kSmtpHost, server.Port(), nullptr), 1);
        TheSmtpSession().CloseSession();
        ASSERT_TRUE(server.Wait());
        EXPECT_EQ(heard, (QList<QByteArray>{"EHLO 127.0.0.1", "AUTH CRAM-MD5",
                                            "dGltIGI5MTNhNjAyYzdlZGE3YTQ5NWI0ZTZlNzMzNGQzODkw", "QUIT"}));
        // The digest answer is kept out of the log as well, although it does not contain the
        // password.
        EXPECT_FALSE(SharedLogText(ProtocolLog::Smtp).contains(u"dGltIGI5MTNh"_s));
        EXPECT_TRUE(reports().isEmpty());
    }
}

struct OpeningFailure {
    const char* name;
    // 0 means no authentication, and then HELO may follow a refused EHLO.
    quint32 flags;
    QByteArray ehloReply;
    // Everything the client sent. The end of the list matters most: after a failed opening there
    // is neither a MAIL FROM nor a QUIT.
    QList<QByteArray> wire;
    const char* logged;  // what the session log says of the cause; empty: not checked
};

class SmtpOpeningFailures : public SmtpClientTest, public ::testing::WithParamInterface<OpeningFailure> {};

TEST_P(SmtpOpeningFailures, ReportTheSendErrorAndClose)
{
    // Allows LOGIN without TLS, so the opening gets as far as the server's reply and fails for the
    // reason that the row names.
    AllowPlainSmtpAuth = 1;
    TheAccountManager().SetAccountFlag(kSendingAccount, true, GetParam().flags);
    QList<QByteArray> heard;
    const QByteArray ehloReply = GetParam().ehloReply;
    ScriptedServer server([&heard, ehloReply](QSslSocket& s) {
        WriteAll(s, "220 ready\r\n");
        HearAndAnswer(s, heard, ehloReply);
        // One further line at most: the HELO after a refused EHLO, or nothing once the client has
        // closed. HELO gets no answer, as the script ends with it, and the opening fails on that.
        const QByteArray more = ReadLine(s).trimmed();
        if (!more.isEmpty())
            heard.append(more);
    });
    EXPECT_EQ(TheSmtpSession().OpenSession(&job_, kSmtpHost, server.Port(), nullptr), 0);
    ASSERT_TRUE(server.Wait());
    // Two of the rows without authentication differ in the code alone: 502 leads to HELO, while
    // 421 announces that the server is closing and ends the attempt.
    EXPECT_EQ(heard, GetParam().wire);
    const QList<ComErrorReport> shown = reports();
    ASSERT_EQ(shown.size(), 1);
    EXPECT_EQ(shown[0].message, u"送信エラーが発生しました。"_s);
    // An empty string in the row means that the cause in the log is not looked at.
    if (*GetParam().logged) {
        EXPECT_TRUE(shown[0].protocolLog.contains(QString::fromLatin1(GetParam().logged)))
            << shown[0].protocolLog.toStdString();
    }
    // The failed opening has left the busy state.
    EXPECT_EQ(CommunicatingFlag.load(), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SmtpOpeningFailures,
    ::testing::Values(
        // An authenticating account never falls back to HELO.
        OpeningFailure{"EhloRejected", kFlagSmtpAuthLogin, "502 command not recognized\r\n", {"EHLO 127.0.0.1"}, ""},
        OpeningFailure{"MechanismNotOffered",
                       kFlagSmtpAuthCramMd5,
                       "250-mail\r\n250 AUTH PLAIN LOGIN\r\n",
                       {"EHLO 127.0.0.1"},
                       "AUTH CRAM-MD5 is not offered"},
        OpeningFailure{
            "NoAuthAtAll", kFlagSmtpAuthLogin, "250 mail\r\n", {"EHLO 127.0.0.1"}, "AUTH LOGIN is not offered"},
        // Without authentication a refused EHLO is followed by HELO.
        OpeningFailure{"HeloRejected", 0, "502 no\r\n", {"EHLO 127.0.0.1", "HELO 127.0.0.1"}, ""},
        OpeningFailure{"EhloClosed", 0, "421 closing\r\n", {"EHLO 127.0.0.1"}, ""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SmtpClientTest, StoppingWhileTheServerIsSilentShowsOnlyTheStatus)
{
    for (bool hangUp : {false, true}) {
        shown_.Clear();
        frame_.hangUp = hangUp;
        // The flag marks a communication in progress. Clearing it from another thread is how the
        // test stops the session in the middle of its wait.
        CommunicatingFlag = 1;
        ScriptedServer server([](QSslSocket& s) {
            WriteAll(s, "220 ready\r\n");
            ReadLine(s);  // HELO, never answered
            ReadLine(s);
        });
        std::thread stopper([] {
            // The client should be waiting for its first reply by then. The reply time-out is 10
            // seconds, so the end cannot come from there.
            std::this_thread::sleep_for(std::chrono::milliseconds(400));
            CommunicatingFlag = 0;
        });
        EXPECT_EQ(TheSmtpSession().OpenSession(&job_, kSmtpHost, server.Port(), nullptr), 0);
        // The thread is joined before the checks, since an unjoined std::thread would end the
        // process when it is destroyed.
        stopper.join();
        EXPECT_TRUE(reports().isEmpty());
        // Stopping on purpose is no error: no report appears, and the last status tells a hang-up
        // from a cancel.
        EXPECT_EQ(statuses().back(), hangUp ? u"切断"_s : u"中止"_s);
    }
}

// A list longer than the commands a pipelining client writes ahead at once: the group goes in
// several windows, every reply still read for its own command.
TEST_F(SmtpClientTest, AddressListFileRecipientsGoFirstWithTheCounter)
{
    QTemporaryDir base;
    const ScopedSetting addressFolder(DataFolders.addressFolder);
    const ScopedSetting enableHugeRcpt(EnableHugeRcpt);
    // The setting is joined directly with the file name further down, so it needs the slash at its
    // end.
    DataFolders.addressFolder = base.path() + u"/"_s;
    EnableHugeRcpt = 1;
    constexpr int kListed = 150;
    // The first line is a comment and must not become a recipient; the expected commands begin
    // with m1.
    QString list = u"// comment\r\n"_s;
    QList<QByteArray> listedRcpts;
    for (int n = 1; n <= kListed; ++n) {
        // The address comes first, then a tab and further text, which must not reach the RCPT TO
        // line.
        list += u"m%1@example.jp\tMember\r\n"_s.arg(n);
        listedRcpts.append("RCPT TO:<m" + QByteArray::number(n) + "@example.jp>");
    }
    // The file bears the name that the Bcc entry uses, with .adx added.
    QFile file(DataFolders.addressFolder + u"$$team.adx"_s);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The byte order mark for little-endian UTF-16, followed by the units of the list at two bytes
    // each.
    file.write(QByteArray("\xff\xfe", 2) + QByteArray(reinterpret_cast<const char*>(list.utf16()), list.size() * 2));
    file.close();
    addRecipients({"a@example.jp"});
    record_->cc[record_->ccCount++] = u"c@example.jp"_s;
    // The list stands in Bcc, yet its members are expected ahead of the To and Cc addresses.
    record_->bcc[record_->bccCount++] = u"$$team"_s;
    // The same recipients go to a server without pipelining and to one with it. The order of the
    // commands must not depend on that.
    for (const QByteArray& ehlo : {QByteArray("250 hello\r\n"), kPipeliningEhlo}) {
        SCOPED_TRACE(ehlo.constData());
        shown_.Clear();
        QList<QByteArray> heard;
        QList<QByteArray> messages;
        ScriptedServer server(sinkServer(heard, messages, ehlo));
        ASSERT_EQ(TheSmtpSession().OpenSession(&job_, kSmtpHost, server.Port(), nullptr), 1);
        EXPECT_EQ(TheSmtpSession().SendMessageSplitting(&job_, *record_, QString(), kSmtpHost, server.Port(), nullptr,
                                                        kSender, u"Subject: x\r\n\r\nbody\r\n.\r\n"_s),
                  1);
        TheSmtpSession().CloseSession();
        ASSERT_TRUE(server.Wait());
        EXPECT_EQ(heard, QList<QByteArray>({"EHLO 127.0.0.1", "MAIL FROM:<taro@example.jp>"}) + listedRcpts
                             + QList<QByteArray>({"RCPT TO:<a@example.jp>", "RCPT TO:<c@example.jp>", "DATA", "QUIT"}));
        EXPECT_EQ(messages.size(), 1);
        // The counter covers the members of the list: it ends at 150 although 152 recipients are
        // sent.
        EXPECT_TRUE(statuses().contains(u"受取人アドレス送信中 ... 150/150"_s));
        EXPECT_TRUE(reports().isEmpty());
    }
}

TEST_F(SmtpClientTest, PopBeforeSmtpLogsOnFirst)
{
    AccountTableSlot* slot = TheAccountManager().Slot(kSendingAccount);
    ASSERT_NE(slot, nullptr);
    // Saves the whole slot, so the server, port, user name and password set below are all put back
    // at once.
    const ScopedSetting accountSlot(*slot);
    QList<QByteArray> popHeard;
    ScriptedServer pop([&popHeard](QSslSocket& s) {
        WriteAll(s, "+OK POP3 ready\r\n");
        for (;;) {
            const QByteArray line = ReadLine(s).trimmed();
            if (line.isEmpty())
                return;
            popHeard.append(line);
            // Every POP3 command is accepted, and QUIT is answered before the script ends.
            WriteAll(s, "+OK\r\n");
            if (line == "QUIT")
                return;
        }
    });
    slot->receiveServer = kSmtpHost;
    slot->receivePort = pop.Port();
    slot->userId = u"taro"_s;
    slot->password = u"pop-secret"_s;
    // With this flag the opening first logs on to the account's receiving server, with the slot's
    // name and password and not those of the job.
    TheAccountManager().SetAccountFlag(kSendingAccount, true, kFlagPopBeforeSmtp);
    QList<QByteArray> heard;
    QList<QByteArray> messages;
    ScriptedServer server(sinkServer(heard, messages));
    EXPECT_EQ(TheSmtpSession().OpenSession(&job_, kSmtpHost, server.Port(), nullptr), 1);
    TheSmtpSession().CloseSession();
    // The POP3 script ends by itself when its session is over, so waiting for it also proves that
    // this connection was closed.
    ASSERT_TRUE(pop.Wait());
    ASSERT_TRUE(server.Wait());
    EXPECT_TRUE(popHeard.contains("USER taro"));
    EXPECT_TRUE(popHeard.contains("QUIT"));
    // The SMTP side sees no AUTH: the log-on on the POP3 server takes its place.
    EXPECT_EQ(heard, (QList<QByteArray>{"EHLO 127.0.0.1", "QUIT"}));
}

TEST_F(SmtpClientTest, PopBeforeSmtpWithoutAPasswordEndsWhenThePromptIsCancelled)
{
    AccountTableSlot* slot = TheAccountManager().Slot(kSendingAccount);
    ASSERT_NE(slot, nullptr);
    const ScopedSetting accountSlot(*slot);
    slot->userId = u"taro"_s;
    slot->password.clear();
    // A name and password kept from an earlier log-on would make the prompt unnecessary, so they
    // are emptied as well.
    TheAccountManager().SetSessionLogon(kSendingAccount, QString(), QString());
    TheAccountManager().SetAccountFlag(kSendingAccount, true, kFlagPopBeforeSmtp);
    // The prompt answers false, which stands for a cancel. The former one is kept, because the
    // setting is global.
    const LogOnPrompt savedPrompt = SetLogOnPrompt([](LogOnKind, QString&, QString&) { return false; });
    // Nothing listens: the cancelled prompt must end the opening before any connection.
    EXPECT_EQ(TheSmtpSession().OpenSession(&job_, kSmtpHost, 1, nullptr), 0);
    // A cancel is the user's decision, so neither an error report nor a message box may follow.
    EXPECT_TRUE(reports().isEmpty());
    EXPECT_EQ(modals_.count(), 0);
    SetLogOnPrompt(savedPrompt);
}

// ---- Division on the wire ----

// The body of a received message/partial part as RFC 2046 reassembly takes it: the text after
// the part's header, without dot-stuffing and the end-of-data line.
QByteArray partBody(const QByteArray& data)
{
    // The first blank line ends the header of the part. When the message has a header of its own,
    // that one begins directly behind it and belongs to the body.
    const qsizetype headerEnd = data.indexOf("\r\n\r\n");
    QByteArray body = data.mid(headerEnd + 4);
    // Removes the closing dot line but leaves the CR LF before it, which ends the last line of the
    // part's text.
    body.chop(3);  // ".\r\n"
    QByteArray plain;
    qsizetype start = 0;
    while (start < body.size()) {
        qsizetype end = body.indexOf("\r\n", start);
        // A last line without CR LF reaches to the end of the data, so the loop always moves on
        // and ends.
        end = end < 0 ? body.size() : end + 2;
        QByteArray line = body.mid(start, end - start);
        // One dot is taken away, not all of them: "..line" becomes ".line", as it was before
        // sending.
        if (line.startsWith('.'))
            line.remove(0, 1);
        plain += line;
        start = end;
    }
    return plain;
}

TEST_F(SmtpClientTest, LongMessageIsDividedAtTheJobsLimitAndReassembles)
{
    // The job divides at 1 KiB; the current account's options say 100 KiB. A message of about
    // 3 KiB must go in parts that each fit the job's limit.
    job_.options.splitLargeMessages = 1;
    job_.options.splitSizeKb = 1;
    // The global block allows division too, but at a size that this message does not reach. If it
    // were used by mistake, one undivided message would arrive.
    DefaultAccountOptions.splitLargeMessages = 1;
    DefaultAccountOptions.splitSizeKb = 100;
    record_->subject = u"report"_s;
    addRecipients({"a@example.jp"});
    QString original
        = u"From: taro@example.jp\r\nTo: a@example.jp\r\nSubject: report\r\n"
          "Message-Id: <1@example.jp>\r\n\r\n"_s;
    // 50 lines of 62 or 63 bytes come to 3140 bytes, which cannot fit into three parts of 1024.
    // Each line begins with a dot, so each one passes through stuffing and back.
    for (int i = 0; i < 50; ++i)
        original += u".line %1 of the report, long enough to fill the parts quickly\r\n"_s.arg(i);
    const QString text = ApplyDotStuffing(original, true);

    QList<QByteArray> heard;
    QList<QByteArray> messages;
    ScriptedServer server(sinkServer(heard, messages));
    ASSERT_EQ(TheSmtpSession().OpenSession(&job_, kSmtpHost, server.Port(), nullptr), 1);
    EXPECT_EQ(TheSmtpSession().SendMessageSplitting(&job_, *record_, QString(), kSmtpHost, server.Port(), nullptr,
                                                    kSender, text),
              1);
    TheSmtpSession().CloseSession();
    ASSERT_TRUE(server.Wait());

    ASSERT_GE(messages.size(), 3);
    const int total = int(messages.size());
    QByteArray reassembled;
    QByteArray firstId;
    for (int i = 0; i < total; ++i) {
        const QByteArray& part = messages[i];
        // The number of parts, the identifier and the part's own number, in this order on folded
        // lines. The total must be right from the first part on, so the division is settled before
        // anything is sent.
        const QRegularExpression form(
            u"Content-Type: message/partial;\r\n\ttotal=(\\d+);\r\n\tid=\"([^\"]+)\";\r\n\tnumber=(\\d+)\r\n"_s);
        const QRegularExpressionMatch match = form.match(QString::fromLatin1(part));
        ASSERT_TRUE(match.hasMatch()) << part.constData();
        EXPECT_EQ(match.captured(1).toInt(), total);
        EXPECT_EQ(match.captured(3).toInt(), i + 1);
        // The identifier of the first part is the reference for the others, since a receiver finds
        // the parts that belong together by it.
        if (i == 0)
            firstId = match.captured(2).toLatin1();
        EXPECT_EQ(match.captured(2).toLatin1(), firstId);
        EXPECT_TRUE(
            part.contains("Subject: report [" + QByteArray::number(i + 1) + "/" + QByteArray::number(total) + "]\r\n"));
        const QByteArray body = partBody(part);
        // The limit holds for the text of a part before dot-stuffing and without the header that
        // the client adds.
        EXPECT_LE(body.size(), 1024);
        reassembled += body;
    }
    // The result is the whole original with its header fields, so no byte was lost or doubled
    // where the parts meet.
    EXPECT_EQ(reassembled, lowBytes(original));
    // The right side of the identifier is the domain of the sender's address.
    EXPECT_TRUE(firstId.endsWith("_@example.jp")) << firstId.constData();
    // Every part is a message of its own on the same session.
    EXPECT_EQ(heard.count("DATA"), total);
    // A single EHLO for all parts: the session is not opened again between them.
    EXPECT_EQ(heard.count("EHLO 127.0.0.1"), 1);
}

// ---- Sending without a job ----

struct JoblessCase {
    const char* name;
    // 1 takes the selected account and its options, 0 the current account and the global options.
    int sendFromOpenedAccount;
    int account;          // the account the send is for
    bool divided;         // the long text went in message/partial parts
    const char* charset;  // of the message built from the record
    const char* encoding;
};

class SmtpJobless : public SmtpClientTest, public ::testing::WithParamInterface<JoblessCase> {};

// Without a job the message's own account (the selected one) and its option block are used when
// the account-specific switch is on; otherwise the current account and the global block. The
// two blocks differ in the division and in the charset and transfer encoding.
TEST_P(SmtpJobless, SettingsComeFromTheMessagesAccountOrTheGlobalBlock)
{
    const JoblessCase& c = GetParam();
    SendFromOpenedAccount = c.sendFromOpenedAccount;
    // The two indexes differ from each other and from the job's 6, so the result shows which one
    // was used.
    SelectedAccountIndex = 3;
    CurrentAccountIndex = 5;
    SelectedAccountOptions = AccountOptions();
    // The selected account divides at 1 KiB and the global block does not divide, so the number of
    // messages tells which block was read.
    SelectedAccountOptions.splitLargeMessages = 1;
    SelectedAccountOptions.splitSizeKb = 1;
    SelectedAccountOptions.sendCharset = kSendCharsetUtf8;
    SelectedAccountOptions.sendEncoding = 1;  // base64
    DefaultAccountOptions = AccountOptions();
    DefaultAccountOptions.splitLargeMessages = 0;
    DefaultAccountOptions.sendCharset = kSendCharsetUtf8;
    DefaultAccountOptions.sendEncoding = 2;  // quoted-printable

    EXPECT_EQ(GetSendingAccountIndex(nullptr), c.account);
    EXPECT_EQ(GetSendingAccountIndex(&job_), kSendingAccount);  // a job always names its own

    addRecipients({"a@example.jp"});
    record_->subject = u"report"_s;
    // Text outside ASCII, so the message built from the record needs a charset and a transfer
    // encoding that can be checked.
    record_->body = u"日本語の本文です。\r\n"_s;
    QString longText = u"Subject: report\r\n\r\n"_s;
    // 50 lines of 57 or 58 bytes come to 2890 bytes, too much for two parts of 1024, hence at
    // least three parts below.
    for (int i = 0; i < 50; ++i)
        longText += u"line %1 of a report long enough to be divided at one KiB\r\n"_s.arg(i);
    longText += u".\r\n"_s;

    QList<QByteArray> heard;
    QList<QByteArray> messages;
    ScriptedServer server(sinkServer(heard, messages));
    ASSERT_EQ(TheSmtpSession().OpenSession(nullptr, kSmtpHost, server.Port(), nullptr), 1);
    EXPECT_EQ(TheSmtpSession().SendMessageSplitting(nullptr, *record_, QString(), kSmtpHost, server.Port(), nullptr,
                                                    kSender, longText),
              1);
    // The server keeps a message before it answers "250 queued", so the count is complete once the
    // send has returned.
    const qsizetype longParts = messages.size();
    // With an empty text the client builds the message from the record, and the charset and
    // encoding of the chosen options come into play.
    EXPECT_EQ(TheSmtpSession().SendMessageSplitting(nullptr, *record_, QString(), kSmtpHost, server.Port(), nullptr,
                                                    kSender, QString()),
              1);
    TheSmtpSession().CloseSession();
    ASSERT_TRUE(server.Wait());

    if (c.divided) {
        EXPECT_GE(longParts, 3);
        EXPECT_TRUE(messages.front().contains("Content-Type: message/partial;"));
    } else {
        EXPECT_EQ(longParts, 1);
        EXPECT_EQ(messages.front(), longText.toLatin1());
    }
    // The built message is short enough to go in one piece even at 1 KiB, so exactly one is added.
    ASSERT_EQ(messages.size(), longParts + 1);
    const QByteArray built = messages.back();
    // The charset name is compared in lower case, as its case has no meaning.
    EXPECT_TRUE(built.toLower().contains("charset=" + QByteArray(c.charset).toLower())) << built.constData();
    EXPECT_TRUE(built.contains("Content-Transfer-Encoding: " + QByteArray(c.encoding))) << built.constData();
}

INSTANTIATE_TEST_SUITE_P(Switch, SmtpJobless,
                         ::testing::Values(JoblessCase{"AccountSpecific", 1, 3, true, "UTF-8", "base64"},
                                           JoblessCase{"Global", 0, 5, false, "UTF-8", "quoted-printable"}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- TLS ----

// A self-signed server certificate made with openssl for the STARTTLS tests, on first use (each
// test runs in a process of its own); the account accepts untrusted servers, so no authority is
// needed.
class StartTlsCertificate : public ::testing::Environment {
public:
    static bool Made()
    {
        // The directory is created on the first call and stays set even if openssl fails. A
        // failure is therefore remembered in made and not tried again.
        if (!dir) {
            dir = std::make_unique<QTemporaryDir>();
            made = peers::RunOpenssl({u"req"_s, u"-x509"_s, u"-newkey"_s, u"ec"_s, u"-pkeyopt"_s,
                                      u"ec_paramgen_curve:prime256v1"_s, u"-nodes"_s, u"-keyout"_s, u"server.key"_s,
                                      u"-out"_s, u"server.pem"_s, u"-days"_s, u"2"_s, u"-subj"_s, u"/CN=localhost"_s},
                                     dir->path(), nullptr);
        }
        return made;
    }
    // Removes the key and certificate while the test program is still running, rather than during
    // the destruction of static objects.
    void TearDown() override { dir.reset(); }

    static inline std::unique_ptr<QTemporaryDir> dir;
    static inline bool made = false;
};

// Registration happens during static initialisation, before the tests run. Google Test takes
// ownership of the environment, so nothing here deletes it.
const auto* const startTlsEnvironment = ::testing::AddGlobalTestEnvironment(new StartTlsCertificate);

TEST_F(SmtpClientTest, StartTlsComesBeforeAuthAndTheSecondEhloCounts)
{
    ASSERT_TRUE(StartTlsCertificate::Made());
    const QString certificate = StartTlsCertificate::dir->filePath(u"server.pem"_s);
    const QString key = StartTlsCertificate::dir->filePath(u"server.key"_s);
    // 2 is the setting for STARTTLS; the test below uses it as well.
    job_.options.smtpSecurity = 2;
    job_.options.verifyCertificate = 0;
    // AllowPlainSmtpAuth is still 0 from the fixture, so LOGIN is permitted here only because the
    // connection is encrypted by then.
    TheAccountManager().SetAccountFlag(kSendingAccount, true, kFlagSmtpAuthLogin);
    QList<QByteArray> heard;
    bool encrypted = false;
    ScriptedServer server([&](QSslSocket& s) {
        WriteAll(s, "220 ready\r\n");
        // Before TLS only CRAM-MD5 is offered; the account's LOGIN must be judged by the second list.
        HearAndAnswer(s, heard, "250-mail.example.jp\r\n250-STARTTLS\r\n250 AUTH CRAM-MD5\r\n");
        HearAndAnswer(s, heard, "220 go ahead\r\n");
        // The script continues on the same socket after the handshake. If that fails it returns,
        // and the client's opening fails as well.
        encrypted = StartServerTls(s, certificate, key);
        if (!encrypted)
            return;
        // The second reply no longer lists STARTTLS and replaces CRAM-MD5 by LOGIN. A client that
        // kept the first list would refuse the account's mechanism.
        HearAndAnswer(s, heard, "250-mail.example.jp\r\n250 AUTH LOGIN\r\n");
        HearAndAnswer(s, heard, "334 VXNlcm5hbWU6\r\n");
        HearAndAnswer(s, heard, "334 UGFzc3dvcmQ6\r\n");
        HearAndAnswer(s, heard, "235 ok\r\n");
        HearAndAnswer(s, heard, "221 bye\r\n");
    });
    ASSERT_EQ(TheSmtpSession().OpenSession(&job_, kSmtpHost, server.Port(), nullptr), 1);
    // Shows that the capabilities of the first reply were replaced and not merged with the second.
    EXPECT_FALSE(SmtpSessionCapabilities().startTls);
    TheSmtpSession().CloseSession();
    ASSERT_TRUE(server.Wait());
    EXPECT_TRUE(encrypted);
    // The user name and password come after the second EHLO, so nothing of them was sent before
    // the encryption.
    EXPECT_EQ(heard, (QList<QByteArray>{"EHLO 127.0.0.1", "STARTTLS", "EHLO 127.0.0.1", "AUTH LOGIN",
                                        "dGFybw==", "c2VjcmV0", "QUIT"}));
}

TEST_F(SmtpClientTest, StartTlsNotOfferedIsAConnectError)
{
    job_.options.smtpSecurity = 2;
    job_.options.verifyCertificate = 0;
    QList<QByteArray> heard;
    ScriptedServer server([&heard](QSslSocket& s) {
        WriteAll(s, "220 ready\r\n");
        HearAndAnswer(s, heard, "250-mail.example.jp\r\n250 AUTH LOGIN\r\n");
        // Reads whatever the client might still send. An empty result means that it closed without
        // going on in the clear.
        const QByteArray more = ReadLine(s).trimmed();
        if (!more.isEmpty())
            heard.append(more);
    });
    EXPECT_EQ(TheSmtpSession().OpenSession(&job_, kSmtpHost, server.Port(), nullptr), 0);
    ASSERT_TRUE(server.Wait());
    // EHLO stays the only command: the session does not continue unencrypted when TLS was asked
    // for.
    EXPECT_EQ(heard, (QList<QByteArray>{"EHLO 127.0.0.1"}));
    const QList<ComErrorReport> shown = reports();
    ASSERT_EQ(shown.size(), 1);
    // This failure is reported as a connection error with the host's name, unlike a refused AUTH,
    // which shows the send error.
    EXPECT_EQ(shown[0].message, u"127.0.0.1 への接続エラーが発生しました。"_s);
    EXPECT_TRUE(shown[0].protocolLog.contains(u"STARTTLS is not offered"_s));
}

}  // namespace
