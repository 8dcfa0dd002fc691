// Sorting on receive: a rule of the account (subject contains 打ち合わせ, into the folder 会議)
// moves the matching mail into that folder as it is received; the tree shows the folder's unread
// count.
#include "journey.h"

#include "rules/sorting/dist_maneger.h"

namespace {

class Sorting : public Journey {
protected:
    // Subject contains 打ち合わせ: into the folder 会議 of the account.
    void WriteMeetingRule()
    {
        // The rule editor is not there yet: the rule goes in through the rules' own store.
        const peers::AccountTableGuard guard;
        DataFolderInput.programFilePath = programPath;
        DataFolderInput.multiUserDataFolder = folder + u'/';
        InstallAccountDataFileSections();
        ASSERT_TRUE(SetUpDataFolders() && LoadDataFile(DataFolders.dataFile));
        const QString accountFolder = TheAccountManager().GetAccountFolderPath(0);
        // A folder is its ".ctx" file (with the folder of its messages beside it).
        ASSERT_TRUE(QDir().mkpath(accountFolder + u"会議"_s));
        QFile folderFile(accountFolder + u"会議.ctx"_s);
        ASSERT_TRUE(folderFile.open(QIODevice::WriteOnly));
        folderFile.close();
        DistRule rule;
        rule.StateWord = 1 | (DistSetReceive << 16);
        rule.TargetFolder = accountFolder + u"会議.ctx"_s;
        rule.Item1 = DistItemSubject;
        rule.Pattern1 = u"打ち合わせ"_s;
        ASSERT_TRUE(CDistManeger::WriteRulesOfAccount(0, 1, &rule));
    }
};

TEST_F(Sorting, ARuleMovesMatchingMailIntoItsFolderOnReceive)
{
    StartMailServers();
    WriteMailAccount();
    ASSERT_NO_FATAL_FAILURE(WriteMeetingRule());
    StartProgram();
    Receive();
    OpenFolder(u"受信"_s);
    ExpectListed({u"Welcome aboard"_s, u"資料を送ります"_s});
    EXPECT_FALSE(user.ListSubjects().contains(u"来週の打ち合わせについて"_s))
        << user.ListRows().join(u'\n').toStdString();

    OpenFolder(u"会議"_s);
    ExpectListed({u"来週の打ち合わせについて"_s, u"Re: 来週の打ち合わせについて"_s});
    EXPECT_EQ(user.ListRows().size(), 2) << user.ListRows().join(u'\n').toStdString();
    user.Screenshot(u"sorting_into_folder"_s);
}

// Waits for the tree to show unread counts: DispFolderUnreadCount is on by default, but nothing
// draws a count beside a folder's name yet.
TEST_F(Sorting, DISABLED_TheTreeShowsTheUnreadCountOfTheSortedFolder)
{
    StartMailServers();
    WriteMailAccount();
    ASSERT_NO_FATAL_FAILURE(WriteMeetingRule());
    StartProgram();
    Receive();
    ASSERT_TRUE(user.WaitFor([this] { return user.FolderLabels().filter(u"会議"_s).value(0).contains(u'2'); },
                             u"the tree to show 会議 with its two unread messages"_s, 10000))
        << user.FolderLabels().join(u'\n').toStdString();
}

}  // namespace
