// Where the user was reading comes back: the user reads a message in a folder of the first
// account, goes to the second account and back, and finds the folder and the message again; the
// same after quitting and starting the program again.
#include "journey.h"
#include "shell/main_frame.h"

#include "support/stored_bytes.h"
#include "views/dialogs/history_manager.h"
#include "views/list/reg_list.h"
#include "views/message/tesmo_view.h"

#include <QFile>

#include <array>
#include <vector>

namespace {

const QString kWorkFolder = u"仕事"_s;
const QString kOtherAccount = u"個人"_s;

struct StoredMail {
    QString id;
    QString subject;
    QString body;
};

const StoredMail kMails[] = {
    {u"<first@example.jp>"_s, u"週報の提出について"_s, u"週報は金曜までに。"_s},
    {u"<second@example.jp>"_s, u"来週の出張予定"_s, u"大阪へは火曜に向かいます。"_s},
    {u"<third@example.jp>"_s, u"Lunch on Friday"_s, u"Shall we meet at noon?"_s},
};

// A message longer than the reading view: where it was scrolled to is part of its position.
StoredMail LongMail()
{
    QString body;
    for (int line = 1; line <= 120; ++line)
        body += u"第%1行：出張報告の本文です。\r\n"_s.arg(line);
    return {u"<long@example.jp>"_s, u"出張報告"_s, body};
}

bool WriteFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

class ReadingPosition : public Journey {
protected:
    bool NeedsServers() const override { return false; }

    void SetUp() override
    {
        Journey::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        QString error;
        ASSERT_TRUE(peers::WriteDemoDataFolder(folder, programPath, peers::DemoAccount(), &error))
            << error.toStdString();
        ASSERT_NO_FATAL_FAILURE(AddSecondAccountAndWorkFolder());
        // Remembering positions goes with the tab bar shown (its default).
        WriteProfile(u"Settings"_s, u"DisplayTabBar"_s, u"1"_s);
    }

    // A second account, and the first account's folder 仕事 with three messages in its files as
    // the store writes them (UTF-16LE, CRLF; the index of eight lines a message).
    void AddSecondAccountAndWorkFolder()
    {
        const peers::AccountTableGuard guard;
        const AccountTableSlot second = *TheAccountManager().Slot(1);
        ASSERT_NO_FATAL_FAILURE(LoadDataFolderHere());
        CAccountManeger& accounts = TheAccountManager();
        accounts.ResetAccountSlot(1);
        accounts.Slot(1)->accountName = kOtherAccount;
        ASSERT_TRUE(DataFile.SaveDataFile(DataFolders.dataFile, false));
        ASSERT_TRUE(QDir().mkpath(accounts.GetAccountFolderPath(1)));

        const QString work = accounts.GetAccountFolderPath(0) + kWorkFolder;
        ASSERT_TRUE(QDir().mkpath(work));
        QString mailbox, index, status;
        std::vector<StoredMail> mails(std::begin(kMails), std::end(kMails));
        mails.push_back(LongMail());
        for (const StoredMail& mail : mails) {
            const QString text = u"From: 山田 <yamada@example.jp>\r\nTo: demo@example.jp\r\nSubject: "_s + mail.subject
                                 + u"\r\nMessage-Id: "_s + mail.id + u"\r\n\r\n"_s + mail.body + u"\r\n"_s;
            index += QString::number(mailbox.size() * 2) + u"\r\n"_s + QString::number(text.size() * 2)
                     + u"\r\n山田 <yamada@example.jp>\r\ndemo@example.jp\r\n"_s + mail.subject
                     + u"\r\n1704673260\r\n00\r\n"_s + mail.id + u"\x01\x01\r\n"_s;
            status += u"10000\r\n"_s;
            mailbox += text;
        }
        ASSERT_TRUE(WriteFile(work + u".ctx"_s, Utf16(status)));
        ASSERT_TRUE(WriteFile(work + u'/' + kWorkFolder + u".hdx"_s, Utf16(index)));
        ASSERT_TRUE(WriteFile(work + u'/' + kWorkFolder + u".mbx"_s, Utf16(mailbox)));
        *TheAccountManager().Slot(1) = second;
    }

    QString ShownFolderName() const
    {
        const CRegList* list = user.MailWindow() ? user.MailWindow()->List() : nullptr;
        return list ? QFileInfo(list->GetFolderPath()).completeBaseName() : QString();
    }

    // The work folder opened and its messages read one after another.
    void ReadEachWorkMail()
    {
        OpenFolder(kWorkFolder);
        ExpectListed({kMails[0].subject, kMails[1].subject, kMails[2].subject});
        for (const StoredMail& mail : kMails) {
            SelectRow(mail.subject);
            ExpectShown(mail.body);
        }
    }

    // The folder and the message are shown again, and the reading view shows the message.
    void ExpectBackAt(const StoredMail& mail)
    {
        ASSERT_TRUE(
            user.WaitFor([&] { return ShownFolderName() == kWorkFolder && user.SelectedSubject() == mail.subject; },
                         u"the list to show "_s + kWorkFolder + u" with "_s + mail.subject + u" selected"_s, 10000))
            << ShownFolderName().toStdString() << ": " << user.SelectedSubject().toStdString();
        ExpectShown(mail.body);
    }
};

TEST_F(ReadingPosition, TheMessageReadComesBackAfterAnAccountSwitchAndARestart)
{
    const StoredMail& read = kMails[1];
    StartProgram();
    OpenFolder(kWorkFolder);
    ExpectListed({kMails[0].subject, kMails[1].subject, kMails[2].subject});
    SelectRow(read.subject);
    ExpectShown(read.body);

    // To the other account's inbox. Opening the account's item lists its folders anew: it is
    // opened first, so that the folder clicked is the one listed.
    ASSERT_TRUE(user.ExpandFolder(kOtherAccount));
    OpenFolder(kOtherAccount + u"/受信"_s);
    ASSERT_TRUE(user.WaitFor([&] { return ShownFolderName() == u"受信"_s; }, u"the other account's inbox"_s, 10000))
        << ShownFolderName().toStdString();
    EXPECT_TRUE(user.ListSubjects().isEmpty()) << user.ListRows().join(u'\n').toStdString();

    // And back: the folder and the message read there.
    OpenFolder(peers::DemoAccount().accountName);
    ExpectBackAt(read);
    user.Screenshot(u"reading_position_after_account_switch"_s);

    // Quit and start again.
    CloseProgram();
    StartProgram();
    ExpectBackAt(read);
    user.Screenshot(u"reading_position_after_restart"_s);
}

// 前に戻る and 次に進む go back and forth through the messages read, across folders.
TEST_F(ReadingPosition, BackAndForwardReturnToTheMessagesRead)
{
    StartProgram();
    ASSERT_NO_FATAL_FAILURE(ReadEachWorkMail());
    OpenFolder(u"受信"_s);
    ASSERT_TRUE(user.WaitFor([&] { return ShownFolderName() == u"受信"_s; }, u"the inbox"_s, 10000));

    ASSERT_TRUE(user.RunCommand(CMainFrame::ID_HISTORY_BACK));
    ExpectBackAt(kMails[2]);
    ASSERT_TRUE(user.RunCommand(CMainFrame::ID_HISTORY_BACK));
    ExpectBackAt(kMails[1]);
    ASSERT_TRUE(user.RunCommand(CMainFrame::ID_HISTORY_FORWARD));
    ExpectBackAt(kMails[2]);
    // Alt+Left is the key of 前に戻る.
    ASSERT_TRUE(user.PressKey(Qt::Key_Left, Qt::AltModifier));
    ExpectBackAt(kMails[1]);
    user.Screenshot(u"history_back"_s);
    // Both ways are open again from the middle of the history.
    ASSERT_TRUE(user.RunCommand(CMainFrame::ID_HISTORY_FORWARD));
    ExpectBackAt(kMails[2]);
}

// 前に戻る to a message paged down in: it comes back scrolled where it was left, caret and all.
TEST_F(ReadingPosition, BackReturnsToWhereTheMessageWasScrolled)
{
    StartProgram();
    OpenFolder(kWorkFolder);
    const StoredMail paged = LongMail();
    ExpectListed({paged.subject});
    SelectRow(paged.subject);
    ExpectShown(u"第1行"_s);
    ASSERT_TRUE(user.PressKey(Qt::Key_Space));
    ASSERT_TRUE(user.WaitUntilIdle(u"the page down"_s));
    CTesmoView* view = user.MailWindow()->View();
    ASSERT_NE(view->Editor(), nullptr);
    const auto place = [view] { return view->Editor()->ReadingPlace(); };
    const std::array<int, 3> left = place();
    ASSERT_GT(left[0], 0);

    SelectRow(kMails[0].subject);
    ExpectShown(kMails[0].body);
    ASSERT_EQ(place()[0], 0);
    ASSERT_TRUE(user.RunCommand(CMainFrame::ID_HISTORY_BACK));
    ASSERT_TRUE(user.WaitFor([&] { return user.SelectedSubject() == paged.subject; }, u"the paged message back"_s));
    ASSERT_TRUE(user.WaitFor([&] { return place() == left; }, u"the view placed as it was left"_s))
        << place()[0] << " " << place()[1] << " " << place()[2];
}

// A message read and then deleted is passed over: back goes from the last message read past the
// deleted one to the one read before it, and forward comes back.
TEST_F(ReadingPosition, BackPassesOverADeletedMessage)
{
    StartProgram();
    ASSERT_NO_FATAL_FAILURE(ReadEachWorkMail());
    SelectRow(kMails[1].subject);
    ASSERT_TRUE(user.PressKey(Qt::Key_Delete));
    ASSERT_TRUE(user.WaitFor([this] { return !user.ListSubjects().contains(kMails[1].subject); },
                             u"the deleted row to leave the folder"_s));
    SelectRow(kMails[2].subject);
    ExpectShown(kMails[2].body);

    ASSERT_TRUE(user.PressKey(Qt::Key_Left, Qt::AltModifier));
    ExpectBackAt(kMails[0]);
    ASSERT_TRUE(user.PressKey(Qt::Key_Right, Qt::AltModifier));
    ExpectBackAt(kMails[2]);
}

}  // namespace
