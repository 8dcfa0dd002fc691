// New mail announced: the account's receive sound loops while the receive runs and stops with it,
// a rule's sound plays once per message it matches, the pop-up lists the new messages, picking one
// shows it, Space reads it and goes on, a second receive carries the first one's rows on after a
// separator. The sound commands play and stop the account's sound; with every sound switched off
// nothing plays.
#include "journey.h"

#include "foundation/mailer_settings.h"
#include "shell/new_mail_popup_window.h"
#include "shell/sound_manager.h"
#include "support/recording_sound_player.h"

#include <QAction>
#include <QMenu>
#include <QAbstractButton>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

namespace {

class NewMailAnnounced : public Journey {
protected:
    void SetUp() override
    {
        Journey::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        StartMailServers();
        WriteMailAccount();
        receiving = home.path() + u"/sounds/receiving.wav"_s;
        meeting = home.path() + u"/sounds/meeting.wav"_s;
        ASSERT_TRUE(QDir().mkpath(home.path() + u"/sounds"_s));
        for (const QString& path : {receiving, meeting}) {
            QFile wave(path);
            ASSERT_TRUE(wave.open(QIODevice::WriteOnly));
            wave.write("RIFF");
        }
        // Sound 5 while the account receives (and for the play command), sound 7 for the rule.
        ASSERT_NO_FATAL_FAILURE(EditAccount([](CAccountManeger&, AccountOptions& options) {
            options.receivingSound = 5;
            options.manualSound = 5;
        }));
        ASSERT_NO_FATAL_FAILURE(WriteSoundsAndRule());
        ASSERT_NO_FATAL_FAILURE(WriteProfile(u"Mailer"_s, u"EnNewMailPopup"_s, u"1"_s));
    }
    void TearDown() override
    {
        Journey::TearDown();
        TheSoundManager().StopCurrentSound();
        TheSoundManager().SetEntries(CSoundManeger().Entries());
    }

    // The sound table in the program data file, and a rule of the account: subject contains
    // 打ち合わせ plays sound 7 (and moves nothing).
    void WriteSoundsAndRule()
    {
        const peers::AccountTableGuard guard;
        InstallSoundDataFileSections();
        ASSERT_NO_FATAL_FAILURE(LoadDataFolderHere());
        SoundTable table = CSoundManeger().Entries();
        table[4] = {1, u"受信中"_s, receiving};
        table[6] = {1, u"打ち合わせ"_s, meeting};
        TheSoundManager().SetEntries(table);
        ASSERT_TRUE(DataFile.SaveDataFile(DataFolders.dataFile, false));
        TheSoundManager().SetEntries(CSoundManeger().Entries());
        DistRule rule;
        rule.StateWord = 1 | (DistSetReceive << 16);
        rule.Item1 = DistItemSubject;
        rule.Pattern1 = u"打ち合わせ"_s;
        rule.Action = 7 << DistActionSoundShift;
        ASSERT_TRUE(CDistManeger::WriteRulesOfAccount(0, 1, &rule));
    }

    static CNMPopupWnd* Popup()
    {
        CNMPopupWnd* popup = nullptr;
        for (QWidget* window : QApplication::topLevelWidgets()) {
            if (auto* shown = dynamic_cast<CNMPopupWnd*>(window); shown && !shown->Closed())
                popup = shown;
        }
        return popup;
    }
    static QStringList Subjects(CNMPopupWnd* popup)
    {
        QStringList subjects;
        if (CNmpListCtrl* list = popup ? popup->MessageList() : nullptr) {
            for (int i = 0; i < list->topLevelItemCount(); ++i)
                subjects << list->topLevelItem(i)->text(0);
        }
        return subjects;
    }

    // The menu item's state as the user sees it on opening its menu.
    bool CommandEnabled(int id)
    {
        QAction* action = user.Frame()->findChild<QAction*>(u"command-"_s + QString::number(id));
        if (!action)
            return false;
        for (QObject* owner : action->associatedObjects()) {
            if (auto* menu = qobject_cast<QMenu*>(owner))
                emit menu->aboutToShow();
        }
        QApplication::processEvents();
        return action->isEnabled();
    }

    QString receiving;
    QString meeting;
    RecordingSoundPlayer player;
};

TEST_F(NewMailAnnounced, SoundsPlayWhileReceivingAndThePopupLeadsToEachMessage)
{
    StartProgram();
    Receive();
    // The account's sound looped from the start of the receive to its end; the rule's sound
    // played once for each of the two messages about the meeting, in between.
    ASSERT_TRUE(
        user.WaitFor([this] { return player.calls.contains(u"stop"_s); }, u"the receive sound to stop"_s, 10000))
        << player.calls.join(u'\n').toStdString();
    ASSERT_FALSE(player.calls.isEmpty());
    EXPECT_EQ(player.calls.first(), u"loop "_s + receiving);
    EXPECT_EQ(player.calls.count(u"play "_s + meeting), 2) << player.calls.join(u'\n').toStdString();
    EXPECT_EQ(player.calls.count(u"loop "_s + receiving), 1);

    ASSERT_TRUE(user.WaitFor([] { return Popup() != nullptr; }, u"the new-mail pop-up"_s));
    CNMPopupWnd* popup = Popup();
    EXPECT_TRUE(popup->windowTitle().startsWith(u"新着通知 - "_s));
    const QStringList subjects = Subjects(popup);
    EXPECT_TRUE(subjects.contains(u"来週の打ち合わせについて"_s)) << subjects.join(u'\n').toStdString();
    EXPECT_TRUE(subjects.contains(u"Re: 来週の打ち合わせについて"_s)) << subjects.join(u'\n').toStdString();
    user.Screenshot(u"new_mail_popup_after_receive"_s);

    // Picking the reply shows it in the mail window.
    CNmpListCtrl* list = popup->MessageList();
    const int reply = int(subjects.indexOf(u"Re: 来週の打ち合わせについて"_s));
    list->setFocus(Qt::OtherFocusReason);
    list->SelectRow(reply);
    ExpectShown(u"火曜日の午後二時で大丈夫です"_s);
    // Space reads the short message through and goes on to the next row.
    const int next = reply + 1 < list->topLevelItemCount() ? reply + 1 : reply;
    for (int i = 0; i < 5 && list->currentItem() == list->topLevelItem(reply) && next != reply; ++i)
        QTest::keyClick(list, Qt::Key_Space);
    EXPECT_EQ(list->indexOfTopLevelItem(list->currentItem()), next);

    // A second receive while the pop-up is up: its title counts two, and the first rows follow.
    ASSERT_TRUE(servers.servers.dovecot.WriteMailbox(servers.account.user,
                                                     peers::MakeDemoMessages(servers.account.address).mid(0, 1)));
    Receive();
    ASSERT_TRUE(
        user.WaitFor([] { return Popup() && Popup()->windowTitle().endsWith(u" - (2)"_s); }, u"the second pop-up"_s));
    const QStringList both = Subjects(Popup());
    EXPECT_EQ(both.size(), 1 + 1 + subjects.size()) << both.join(u'\n').toStdString();
    EXPECT_EQ(both.value(1), QString());

    // 閉じる ends it.
    Popup()->findChild<QAbstractButton*>(QString::number(CNMPopupWnd::CloseCommand))->click();
    EXPECT_EQ(Popup(), nullptr);
}

// A patrol of two accounts on the same mailbox, both leaving the mail there: one pop-up lists both
// accounts with their counts and every message of each.
TEST_F(NewMailAnnounced, APatrolOfTwoAccountsListsBothAccountsAndTheirMessages)
{
    ASSERT_NO_FATAL_FAILURE(
        EditAccount([](CAccountManeger&, AccountOptions& options) { options.deleteAfterReceive = 0; }));
    ASSERT_NO_FATAL_FAILURE(AddSecondAccount(u"仕事用"_s, kFlagReceiveTour | kFlagSkipReceived));
    StartProgram();
    ASSERT_TRUE(TheAccountManager().IsAccountUsed(1));
    ASSERT_TRUE(user.RunCommand(CMainFrame::ID_PATROL_RECEIVE));
    ASSERT_TRUE(user.WaitUntilIdle(u"the patrol to end"_s));
    ASSERT_TRUE(user.WaitFor([] { return Popup() != nullptr; }, u"the new-mail pop-up"_s));
    CNMPopupWnd* popup = Popup();

    auto* accounts = popup->findChild<QTreeWidget*>(QString::number(CNMPopupWnd::AccountListId));
    ASSERT_NE(accounts, nullptr);
    QStringList rows;
    for (int i = 0; i < accounts->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* row = accounts->topLevelItem(i);
        rows << row->text(0) + u' ' + row->text(1);
    }
    const QString first = TheAccountManager().GetAccountName(0);
    const int each = int(peers::MakeDemoMessages(servers.account.address).size());
    EXPECT_TRUE(rows.contains(first + u' ' + QString::number(each))) << rows.join(u'\n').toStdString();
    EXPECT_TRUE(rows.contains(u"仕事用 "_s + QString::number(each))) << rows.join(u'\n').toStdString();
    // Each account's copy of the meeting message is listed.
    const QStringList subjects = Subjects(popup);
    EXPECT_EQ(subjects.count(u"来週の打ち合わせについて"_s), 2) << subjects.join(u'\n').toStdString();
    user.Screenshot(u"new_mail_popup_two_accounts"_s);
}

TEST_F(NewMailAnnounced, ThePlayCommandLoopsTheAccountsSoundUntilStopped)
{
    StartProgram();
    player.calls.clear();
    ASSERT_TRUE(user.RunCommand(CMainFrame::ID_PLAY_ACCOUNT_SOUND));
    EXPECT_EQ(player.calls, QStringList{u"loop "_s + receiving});
    // A second play waits for the stop.
    EXPECT_FALSE(CommandEnabled(CMainFrame::ID_PLAY_ACCOUNT_SOUND));
    ASSERT_TRUE(user.RunCommand(CMainFrame::ID_STOP_SOUND));
    EXPECT_EQ(player.calls, (QStringList{u"loop "_s + receiving, u"stop"_s}));
}

TEST_F(NewMailAnnounced, WithEverySoundOffNothingPlays)
{
    ASSERT_NO_FATAL_FAILURE(WriteProfile(u"Mailer"_s, u"DisableAllSound"_s, u"1"_s));
    StartProgram();
    Receive();
    ASSERT_TRUE(user.WaitFor([] { return Popup() != nullptr; }, u"the new-mail pop-up"_s));
    EXPECT_TRUE(player.calls.isEmpty()) << player.calls.join(u'\n').toStdString();
    EXPECT_FALSE(CommandEnabled(CMainFrame::ID_PLAY_ACCOUNT_SOUND));
}

}  // namespace
