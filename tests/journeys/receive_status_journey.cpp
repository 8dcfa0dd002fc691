// The status bar while a long receive runs and the collected protocol logs afterwards: a receive
// of 200 messages from Dovecot counts them in pane 0, and nothing else takes that pane while it
// runs; "POP3ログ" then opens pop3.log, in which the password stands as "*****"; a log that
// holds nothing says so.
#include "journey.h"

#include "app/protocol_log_command.h"
#include "shell/tesmo_status_bar.h"
#include "support/dovecot_server.h"
#include "transport/protocol_logs.h"
#include "transport/transfer_progress.h"

#include <QRegularExpression>

namespace {

constexpr int kMessages = 200;

// Pane 0 at every paint of the status bar, with whether a transfer reporter held it then.
class PaneZeroWatch : public QObject {
public:
    struct Sight {
        QString text;
        bool transferring = false;
    };

    // The pane repaints itself alone when its text is set; the bar paints when laid out.
    explicit PaneZeroWatch(CTesmoStatusBar& status) : status_(status), pane_(status.findChild<QWidget*>(u"0"_s))
    {
        status_.installEventFilter(this);
        if (pane_)
            pane_->installEventFilter(this);
    }
    ~PaneZeroWatch() override
    {
        status_.removeEventFilter(this);
        if (pane_)
            pane_->removeEventFilter(this);
    }

    std::vector<Sight> sights;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if ((watched == &status_ || (pane_ && watched == pane_)) && event->type() == QEvent::Paint) {
            const QString text = status_.GetPaneText(0);
            if (sights.empty() || sights.back().text != text)
                sights.push_back({text, TransferStatusWord.load() != 0});
        }
        return false;
    }

private:
    CTesmoStatusBar& status_;
    QWidget* pane_;
};

class ReceiveStatus : public Journey {
protected:
    void SetUp() override
    {
        Journey::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        StartMailServers();
        WriteMailAccount();
        ASSERT_NO_FATAL_FAILURE(WriteProfile(u"Mailer"_s, u"CollectLog"_s, u"1"_s));
    }
};

TEST_F(ReceiveStatus, TwoHundredMessagesAreCountedInPaneZeroAndNothingElseShowsThere)
{
    QList<QByteArray> messages;
    for (int i = 1; i <= kMessages; ++i)
        messages.append(peers::MakeTestMessage(i, 3000));
    ASSERT_TRUE(servers.servers.dovecot.WriteMailbox(servers.account.user, messages));
    // Without the progress box the transfer shows itself in the status bar.
    ASSERT_NO_FATAL_FAILURE(WriteProfile(u"Mailer"_s, u"DisplayReceivingBox"_s, u"0"_s));
    StartProgram();
    PaneZeroWatch watch(*user.Frame()->StatusBar());
    Receive();

    // The count goes 1/200 .. 200/200 and never back.
    static const QRegularExpression counted(u"メール (\\d+)/200 "_s);
    int last = 0;
    int seen = 0;
    QStringList foreign;
    for (const PaneZeroWatch::Sight& sight : watch.sights) {
        const QRegularExpressionMatch match = counted.match(sight.text);
        if (match.hasMatch()) {
            const int n = match.captured(1).toInt();
            EXPECT_GE(n, last) << sight.text.toStdString();
            last = n;
            ++seen;
        } else if (sight.transferring && !sight.text.isEmpty() && !sight.text.contains(u"受信"_s)
                   && !sight.text.contains(u"削除"_s) && !sight.text.contains(u"接続"_s)) {
            foreign.append(sight.text);
        }
    }
    QStringList all;
    for (const PaneZeroWatch::Sight& sight : watch.sights)
        all << sight.text;
    EXPECT_EQ(last, kMessages) << all.join(u'\n').toStdString();
    EXPECT_GE(seen, 2);
    EXPECT_TRUE(foreign.isEmpty()) << foreign.join(u'\n').toStdString();
    // The receive shows its counts as text: no progress bar is left in the pane.
    EXPECT_EQ(user.Frame()->StatusBar()->Progress(), nullptr);
}

TEST_F(ReceiveStatus, ThePop3LogOpensWithThePasswordHidden)
{
    StartProgram();
    // Nothing of NNTP was collected: the command says so and writes no file.
    NntpLogText.clear();
    user.AnswerNextModal(u"OK"_s);
    ASSERT_TRUE(user.RunCommand(kNntpLogCommand));
    ASSERT_TRUE(user.ModalAnswered(u"the empty-log message"_s));
    EXPECT_TRUE(user.AnsweredModalTexts().join(u'\n').contains(u"該当のプロトコルログがありません。"_s));
    EXPECT_FALSE(QFileInfo::exists(folder + u"/nntp.log"_s));

    Receive();
    ASSERT_TRUE(user.RunCommand(kPop3LogCommand));
    QFile file(folder + u"/pop3.log"_s);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    const QString text = QString::fromUtf16(reinterpret_cast<const char16_t*>(bytes.constData()), bytes.size() / 2);
    EXPECT_TRUE(text.contains(u"PASS *****"_s) || text.contains(u" *****"_s)) << text.left(2000).toStdString();
    EXPECT_FALSE(text.contains(servers.account.password));
    EXPECT_TRUE(text.contains(u"USER "_s + servers.account.user));
    // It opened as a document of its own.
    ASSERT_TRUE(
        user.WaitFor([&] { return user.OtherWindowTexts().join(u'\n').contains(u"*****"_s); }, u"pop3.log to open"_s));
    EXPECT_FALSE(user.OtherWindowTexts().join(u'\n').contains(servers.account.password));
}

}  // namespace
