// A newcomer's account made in the program's own dialogs, by keyboard only: on a fresh data folder
// the new-account command opens the account settings sheet, the basic page is filled through its
// mnemonics and Enter is OK. What the sheet stored then receives from a real Dovecot and sends
// through a real Postfix (STARTTLS, POP3S and SMTPS, SMTP AUTH through Dovecot); the program is then
// started afresh on the same data folder, so that the data file and the account's settings file are
// read again, and the mail sent comes back on the next receive.

#include "app/account_settings_command.h"
#include "app/tesmo_app.h"
#include "foundation/busy_state.h"
#include "foundation/data_folder.h"
#include "platform/modal.h"
#include "settings/account/account_page.h"
#include "settings/account/common_set_ps_sheet.h"
#include "shell/main_frame.h"
#include "started_app.h"
#include "support/dovecot_server.h"
#include "support/event_pump.h"
#include "support/postfix_server.h"
#include "support/send_test_account.h"
#include "transport/account_file.h"
#include "transport/account_table.h"
#include "transport/ay_socket.h"
#include "transport/com_info.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

constexpr const char* NeedsRoot = "Postfix and Dovecot run their services as other users and need root";
const QString Host = u"127.0.0.1"_s;

// Each case has a Dovecot user of its own, whose address Postfix delivers into that user's mbox.
struct ConnectionCase {
    const char* name;
    QString user;
    QString password;
    int receiveType;  // the basic page's receive type: 0 POP3, 1 POP3S, 2 POP3+STARTTLS
    int smtpType;     // 0 SMTP, 1 SMTPS, 2 SMTP+STARTTLS
    bool smtpAuth;
    QString accountName;
    QString displayName;
};

const ConnectionCase Cases[] = {
    {"Pop3AndSmtpAuthOverStartTls", u"akiko"_s, u"Kagi-7f3q"_s, 0, 2, true, u"仕事用 Work"_s, u"山田 晶子"_s},
    {"Pop3sAndSmtpsWithAuth", u"bunta"_s, u"pass word 9"_s, 1, 1, true, u"Bunta"_s, u"Bunta Sato"_s},
    {"Pop3StlsAndPlainSmtp", u"chika"_s, u"chika-2026"_s, 2, 0, false, u"自宅"_s, u"鈴木 千佳"_s},
};

void PrintTo(const ConnectionCase& c, std::ostream* out)
{
    *out << c.name;
}

QString Address(const ConnectionCase& c)
{
    return c.user + u"@example.test"_s;
}

struct Servers {
    peers::DovecotServer dovecot;
    std::unique_ptr<peers::PostfixServer> postfix;
    QTemporaryDir trust;
    QString caFile;  // both servers' authorities, for the socket's extra trust list
};
Servers* servers = nullptr;

// Types text into the focused control as key presses, one character at a time (Japanese too).
void TypeText(const QString& text)
{
    for (const QChar c : text) {
        QWidget* focused = QApplication::focusWidget();
        ASSERT_NE(focused, nullptr);
        QTest::sendKeyEvent(QTest::Click, focused, Qt::Key_unknown, QString(c), Qt::NoModifier);
    }
}

// Alt and the mnemonic, then the text into the field it focuses (whose text is selected then).
void FillByMnemonic(QWidget* sheet, Qt::Key mnemonic, const QString& text, int expectedId)
{
    QTest::keyClick(sheet, mnemonic, Qt::AltModifier);
    QWidget* focused = QApplication::focusWidget();
    ASSERT_NE(focused, nullptr);
    ASSERT_EQ(focused->objectName(), QString::number(expectedId)) << "Alt+" << char(mnemonic);
    TypeText(text);
    ASSERT_EQ(qobject_cast<QLineEdit*>(focused)->text(), text) << "Alt+" << char(mnemonic);
}

// Alt and the mnemonic of a list, then Down to the item.
void ChooseByMnemonic(QWidget* sheet, Qt::Key mnemonic, int item, int expectedId)
{
    QTest::keyClick(sheet, mnemonic, Qt::AltModifier);
    auto* list = qobject_cast<QComboBox*>(QApplication::focusWidget());
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->objectName(), QString::number(expectedId));
    for (int i = list->currentIndex(); i < item; ++i)
        QTest::keyClick(list, Qt::Key_Down);
    ASSERT_EQ(list->currentIndex(), item);
}

class AccountSheetInterop : public StartedApp, public ::testing::WithParamInterface<ConnectionCase> {
protected:
    static void SetUpTestSuite()
    {
        if (::geteuid() != 0)
            return;
        servers = new Servers;
        QString error;
        const QString authSocket = servers->dovecot.Folder() + u"/auth-smtp"_s;
        const QByteArray authListener
            = "service auth {\n  unix_listener " + authSocket.toUtf8() + " {\n    mode = 0666\n  }\n}\n";
        ASSERT_TRUE(servers->dovecot.Start(&error, authListener)) << error.toStdString();
        QList<peers::PostfixMailbox> mailboxes;
        for (const ConnectionCase& c : Cases) {
            ASSERT_TRUE(servers->dovecot.AddUser(c.user, c.password));
            mailboxes.append({Address(c), servers->dovecot.MailboxPath(c.user)});
        }
        servers->postfix = std::make_unique<peers::PostfixServer>(
            peers::PostfixOptions{.mailboxes = mailboxes, .saslSocketPath = authSocket});
        ASSERT_TRUE(servers->postfix->Start(&error)) << error.toStdString();
        // Certificates stay checked: the client trusts the two throw-away authorities.
        servers->caFile = servers->trust.filePath(u"authorities.pem"_s);
        QFile both(servers->caFile);
        ASSERT_TRUE(both.open(QIODevice::WriteOnly));
        for (const QString& ca : {servers->dovecot.CaFile(), servers->postfix->CaFile()}) {
            QFile one(ca);
            ASSERT_TRUE(one.open(QIODevice::ReadOnly));
            both.write(one.readAll());
        }
        both.close();
        ASSERT_EQ(CAySocket::SetAdditionalCaCertificatesFile(servers->caFile), 2);
    }
    static void TearDownTestSuite()
    {
        CAySocket::SetAdditionalCaCertificatesFile(QString());
        delete servers;
        servers = nullptr;
    }

    void SetUp() override
    {
        if (::geteuid() != 0)
            GTEST_SKIP() << NeedsRoot;
        ASSERT_NE(servers, nullptr);
        ASSERT_NE(servers->postfix, nullptr);
        StartApp(false);
        previousHook_ = platform::SetModalHook([this](const platform::ModalRequest& request) -> int {
            if (request.kind != platform::ModalRequest::Kind::Dialog || !request.run) {
                boxes << request.text;
                return platform::DefaultAnswer(request.flags);
            }
            // Any other window (a log-on prompt) means the stored settings were not enough.
            if (request.text != u"CCommonSetPS"_s) {
                boxes << request.text;
                return platform::IDCANCEL;
            }
            QTimer::singleShot(0, [this] {
                auto* shown = qobject_cast<CCommonSetPS*>(QApplication::activeModalWidget());
                ASSERT_NE(shown, nullptr);
                ++sheets;
                if (act)
                    act(*shown);
                // Whatever the keys did, the sheet does not stay open.
                if (shown->isVisible())
                    shown->reject();
            });
            return request.run();
        });
    }
    void TearDown() override
    {
        if (::geteuid() != 0)
            return;
        platform::SetModalHook(previousHook_);
        StartedApp::TearDown();
        for (int i = 1; i < kMaxAccounts; ++i)
            TheAccountManager().Slot(i)->inUse = 0;
    }

    // The basic page of the new account filled by keyboard alone, then Enter.
    void FillBasicPageAndPressEnter(CCommonSetPS& sheet)
    {
        const ConnectionCase& c = GetParam();
        sheet.show();
        QApplication::setActiveWindow(&sheet);
        QApplication::processEvents();
        ASSERT_EQ(sheet.GetActiveIndex(), 0);
        const int smtpPort = c.smtpType == 1 ? servers->postfix->SmtpsPort() : servers->postfix->SmtpPort();
        const int pop3Port = c.receiveType == 1 ? servers->dovecot.Pop3sPort() : servers->dovecot.Pop3Port();
        FillByMnemonic(&sheet, Qt::Key_N, c.accountName, CAccountPage::kAccountNameId);
        FillByMnemonic(&sheet, Qt::Key_S, Host, CAccountPage::kSmtpServerId);
        ChooseByMnemonic(&sheet, Qt::Key_I, c.smtpType, CAccountPage::kSmtpTypeId);
        FillByMnemonic(&sheet, Qt::Key_P, Host, CAccountPage::kReceiveServerId);
        ChooseByMnemonic(&sheet, Qt::Key_J, c.receiveType, CAccountPage::kReceiveTypeId);
        FillByMnemonic(&sheet, Qt::Key_E, c.user, CAccountPage::kUserIdId);
        FillByMnemonic(&sheet, Qt::Key_W, c.password, CAccountPage::kPasswordId);
        FillByMnemonic(&sheet, Qt::Key_Y, c.displayName, CAccountPage::kNameId);
        FillByMnemonic(&sheet, Qt::Key_M, Address(c), CAccountPage::kMailAddressId);
        FillByMnemonic(&sheet, Qt::Key_R, QString::number(smtpPort), CAccountPage::kSmtpPortId);
        FillByMnemonic(&sheet, Qt::Key_O, QString::number(pop3Port), CAccountPage::kReceivePortId);
        if (c.smtpAuth) {
            QTest::keyClick(&sheet, Qt::Key_Z, Qt::AltModifier);
            auto* auth = sheet.findChild<QCheckBox*>(QString::number(CAccountPage::kSmtpAuthId));
            ASSERT_NE(auth, nullptr);
            // A mnemonic clicks a check box after a short press animation.
            ASSERT_TRUE(PumpEventsUntil([auth] { return auth->isChecked(); }, 2000));
            FillByMnemonic(&sheet, Qt::Key_U, c.user, CAccountPage::kSmtpUserId);
            FillByMnemonic(&sheet, Qt::Key_B, c.password, CAccountPage::kSmtpPasswordId);
        }
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    }

    // One receive of the current account by the frame's receive command, to its end.
    void ReceiveNow()
    {
        ASSERT_EQ(ReceiveJobFlag.load(), 0);
        app->mainFrame->OnReceiveMail();
        ASSERT_TRUE(PumpEventsUntil([] { return ReceiveJobFlag == 0 && CommunicatingFlag == 0; }, 60000));
    }

    std::function<void(CCommonSetPS&)> act;
    QStringList boxes;
    int sheets = 0;

private:
    platform::ModalHook previousHook_;
};

TEST_P(AccountSheetInterop, AnAccountMadeByKeyboardReceivesSendsAndReceivesAgainAfterARestart)
{
    const ConnectionCase& c = GetParam();
    CAccountManeger& accounts = TheAccountManager();
    // A fresh data folder holds the newcomer's NewAcc01; the new account takes the next slot.
    ASSERT_EQ(accounts.CountUsedAccounts(), 1);
    ASSERT_EQ(accounts.GetAccountName(0), u"NewAcc01"_s);
    ASSERT_TRUE(
        servers->dovecot.WriteMailbox(c.user, {peers::MakeTestMessage(1, 3000), peers::MakeTestMessage(2, 9000)}));

    act = [this](CCommonSetPS& sheet) { FillBasicPageAndPressEnter(sheet); };
    OnNewAccount();
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_EQ(sheets, 1);
    ASSERT_EQ(CurrentAccountIndex, 1);
    EXPECT_EQ(accounts.GetAccountName(1), c.accountName);
    EXPECT_TRUE(boxes.isEmpty()) << boxes.join(u'\n').toStdString();
    act = nullptr;

    // The first receive: both messages, once each.
    const QString inbox = accounts.GetInboxFolderPath(1);
    ReceiveNow();
    EXPECT_EQ(peers::CountStoredTestMessages(inbox), (QMap<int, int>{{1, 1}, {2, 1}}));
    EXPECT_EQ(servers->dovecot.MailboxMessageCount(c.user), 0) << "a new account takes received mail off the server";
    const QString dovecotLog = QString::fromUtf8(servers->dovecot.LogText());
    const QString login = u"Login: user=<"_s + c.user + u'>';
    const qsizetype loginAt = dovecotLog.lastIndexOf(login);
    ASSERT_GE(loginAt, 0) << dovecotLog.toStdString();
    const QString loginLine = dovecotLog.mid(loginAt, dovecotLog.indexOf(u'\n', loginAt) - loginAt);
    EXPECT_EQ(loginLine.contains(u"TLS"_s), c.receiveType != 0) << loginLine.toStdString();

    // A message to the account's own address, queued in its outbox and sent by the send command.
    std::unique_ptr<CComInfo> job(accounts.NewAccountInfo(1));
    ASSERT_NE(job, nullptr);
    ASSERT_TRUE(peers::QueueTestMessage(*job, 7, Address(c)));
    job.reset();
    ASSERT_TRUE(servers->postfix->WaitForIdle());
    const int sessionsBefore = int(servers->postfix->SessionSummaries().size());
    const int deliveriesBefore = servers->postfix->DeliveryCount();
    app->mainFrame->OnSendQueued();
    ASSERT_TRUE(PumpEventsUntil([] { return SendJobFlag == 0 && CommunicatingFlag == 0; }, 60000));
    ASSERT_TRUE(servers->postfix->WaitForDeliveries(deliveriesBefore + 1));
    ASSERT_TRUE(servers->postfix->WaitForSessionSummaries(sessionsBefore + 1));
    const QString summary = servers->postfix->SessionSummaries().mid(sessionsBefore).join(u'\n');
    EXPECT_EQ(summary.contains(u"auth=1"_s), c.smtpAuth) << summary.toStdString();
    EXPECT_EQ(summary.contains(u"starttls=1"_s), c.smtpType == 2) << summary.toStdString();
    EXPECT_EQ(servers->dovecot.MailboxMessageCount(c.user), 1);
    EXPECT_TRUE(boxes.isEmpty()) << boxes.join(u'\n').toStdString();

    // The program ends and starts again on the same folder: nothing of the account stays in memory.
    const QString commandLine = app->commandLineText;
    app->ExitInstance();
    app.reset();
    started = false;
    for (int i = 0; i < kMaxAccounts; ++i)
        *accounts.Slot(i) = AccountTableSlot();
    DefaultAccountOptions = AccountOptions();
    app = std::make_unique<CTesmoApp>();
    app->commandLineText = commandLine;
    app->consoleMessageBoxes = true;
    ASSERT_TRUE(app->InitInstance()) << boxes.join(u'\n').toStdString();
    started = true;
    ASSERT_EQ(accounts.GetAccountName(1), c.accountName);
    if (CurrentAccountIndex != 1)
        accounts.ChangeDefaultAccount(1);
    ASSERT_EQ(CurrentAccountIndex, 1);
    EXPECT_EQ(accounts.Slot(1)->receiveServer, Host);
    EXPECT_EQ(accounts.Slot(1)->userId, c.user);
    EXPECT_EQ(accounts.Slot(1)->mailAddress, Address(c));

    // The message sent comes back, once; the earlier ones are not taken again.
    ReceiveNow();
    EXPECT_EQ(peers::CountStoredTestMessages(inbox), (QMap<int, int>{{0, 1}, {1, 1}, {2, 1}}));
    EXPECT_EQ(peers::CountFolderTestMessages(inbox), (QMap<int, int>{{7, 1}}));
    EXPECT_EQ(servers->dovecot.MailboxMessageCount(c.user), 0);
    EXPECT_TRUE(boxes.isEmpty()) << boxes.join(u'\n').toStdString();
}

INSTANTIATE_TEST_SUITE_P(Connections, AccountSheetInterop, ::testing::ValuesIn(Cases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
