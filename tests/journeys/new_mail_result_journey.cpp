// The new-mail result as a user meets it: two accounts take part in the periodic receive; when the
// clock reaches the receive's quarter hour and both get mail, 新着メールがあります lists each
// account with its count in the tree's order. Hidden in the tray, the next pass shows no dialog.
// The pass counts what waits on the servers, so the mail is still there for the second one.
#include "journey.h"

#include "foundation/mailer_settings.h"
#include "shell/result_dialog.h"
#include "support/fake_clock.h"
#include "support/scripted_tray.h"

#include <QTreeWidget>

namespace {

QByteArray Notice(int number, const QString& to)
{
    return "From: " + peers::DemoEncodedWord(u"受付"_s) + " <desk@example.jp>\r\nTo: " + to.toLatin1()
           + "\r\nSubject: " + peers::DemoEncodedWord(u"お知らせ %1"_s.arg(number))
           + "\r\nDate: Fri, 18 Dec 2026 10:00:00 +0900\r\nMessage-ID: <result." + QByteArray::number(number)
           + "@example.jp>\r\nMIME-Version: 1.0\r\nContent-Type: text/plain; charset=ISO-2022-JP\r\n\r\n"
           + peers::DemoIso2022Jp(u"定期受信の確認です。\r\n"_s);
}

class NewMailResult : public Journey {
protected:
    // A second account beside the demo one, on a mailbox of its own on the same server; both
    // take part in the periodic receive.
    void WriteSecondAccount()
    {
        ASSERT_TRUE(servers.servers.dovecot.AddUser(second.user, second.password));
        const peers::AccountTableGuard guard;
        CAccountManeger& accounts = TheAccountManager();
        const AccountTableSlot keptSlot = *accounts.Slot(1);
        const quint32 keptFlags = accounts.AccountFlags(1);
        ASSERT_NO_FATAL_FAILURE(LoadDataFolderHere());
        accounts.ResetAccountSlot(1);
        AccountTableSlot* slot = accounts.Slot(1);
        *slot = *accounts.Slot(0);
        slot->accountName = second.accountName;
        slot->userId = second.user;
        slot->password = second.password;
        slot->mailAddress = second.address;
        accounts.SetAccountFlag(1, false, ~quint32(0));
        accounts.SetAccountFlag(1, true, accounts.AccountFlags(0) | kFlagPeriodicReceive);
        accounts.SetAccountFlag(0, true, kFlagPeriodicReceive);
        const QString firstSettings = accounts.GetAccountFolderPath(0) + AccountFileName;
        AccountOptions options;
        AccountRuleBlocks rules;
        CDataFile dialup;
        ASSERT_EQ(LoadAccountSettingsData(firstSettings, {options, rules, dialup}), AccountFileRead::Loaded);
        const QString secondFolder = accounts.GetAccountFolderPath(1);
        ASSERT_TRUE(QDir().mkpath(secondFolder));
        ASSERT_NE(WriteAccountSettingsFile(secondFolder + AccountFileName, {options, rules, dialup}), 0);
        const std::unique_ptr<CComInfo> job(accounts.NewAccountInfo(1));
        ASSERT_TRUE(job && peers::MakeJobFolders(*job));
        ASSERT_TRUE(DataFile.SaveDataFile(DataFolders.dataFile, false));
        *accounts.Slot(1) = keptSlot;
        accounts.SetAccountFlag(1, false, ~quint32(0));
        accounts.SetAccountFlag(1, true, keptFlags);
    }

    void RunPeriodicPassAt(FakeClock& clock, const QTime& time)
    {
        clock.SetNow(QDateTime(QDate(2026, 12, 18), time));
        user.Frame()->OnTimerTick(CMainFrame::kTickTimer);
        ASSERT_TRUE(user.WaitUntilIdle(u"the periodic receive to end"_s));
    }

    peers::DemoAccount second{.accountName = u"花子"_s,
                              .displayName = u"Hanako"_s,
                              .address = u"hanako@example.test"_s,
                              .user = u"hanako"_s,
                              .password = u"Kagi-h4n4"_s};
};

TEST_F(NewMailResult, APeriodicReceiveListsTheAccountsWithMailInTreeOrderButNotFromTheTray)
{
    ScriptedTray tray;
    StartMailServers();
    WriteMailAccount();
    ASSERT_NO_FATAL_FAILURE(WriteSecondAccount());
    const QString firstAddress = servers.account.address;
    ASSERT_TRUE(servers.servers.dovecot.WriteMailbox(servers.account.user, {Notice(1, firstAddress)}));
    ASSERT_TRUE(
        servers.servers.dovecot.WriteMailbox(second.user, {Notice(2, second.address), Notice(3, second.address)}));
    WriteProfile(u"Mailer"_s, u"IntervalMinutes"_s, u"15"_s);
    WriteProfile(u"Mailer"_s, u"ByBaseTime"_s, u"1"_s);
    WriteProfile(u"Mailer"_s, u"TimerReceiving"_s, u"1"_s);
    // The periodic pass counts what waits on the servers.
    WriteProfile(u"Mailer"_s, u"TrOnlyCheck"_s, u"1"_s);
    WriteProfile(u"Settings"_s, u"ResidentMode"_s, u"1"_s);
    FakeClock clock(QDateTime(QDate(2026, 12, 18), QTime(10, 14, 30)));
    const ScopedSetting<int> periodic(TimerReceiving);
    const ScopedSetting<int> resident(ResidentMode);
    const ScopedSetting<int> onlyCheck(TrOnlyCheck);
    StartProgram();
    ASSERT_EQ(TimerReceiving, 1);

    QStringList rows;
    user.AnswerNextModal(u"確認"_s, [&](QWidget* dialog) {
        auto* list = dialog->findChild<QTreeWidget*>(QString::number(CResultDialog::ListId));
        ASSERT_NE(list, nullptr);
        for (int i = 0; i < list->topLevelItemCount(); ++i)
            rows.append(list->topLevelItem(i)->text(0) + u'|' + list->topLevelItem(i)->text(1));
    });
    ASSERT_NO_FATAL_FAILURE(RunPeriodicPassAt(clock, QTime(10, 15, 0)));
    ASSERT_TRUE(user.ModalAnswered(u"the new-mail result"_s));
    EXPECT_EQ(rows, (QStringList{u"デモ|1"_s, u"花子|2"_s}));

    // Hidden in the tray: the next pass with mail for both shows nothing.
    CMainFrame* frame = user.Frame();
    frame->close();
    ASSERT_TRUE(user.WaitFor([&] { return frame->isHidden(); }, u"the window to hide"_s));
    const int answered = int(user.AnsweredModalTexts().size());
    std::fill(std::begin(TourNewMailCounts), std::end(TourNewMailCounts), 0);
    ASSERT_NO_FATAL_FAILURE(RunPeriodicPassAt(clock, QTime(10, 30, 0)));
    EXPECT_EQ(int(user.AnsweredModalTexts().size()), answered);
    // The pass did count the mail that still waits.
    EXPECT_EQ(TourNewMailCounts[0] + TourNewMailCounts[1], 3);
    // The journey's end closes the program for good.
    ResidentMode = 0;
}

}  // namespace
