// Sorting on receive: a rule of the account (subject contains 打ち合わせ, into the folder 会議)
// moves the matching mail into that folder as it is received; the tree shows the folder's unread
// count.
#include "journey.h"

#include "rules/sorting/dist_maneger.h"

namespace {

using Sorting = Journey;

// Waits for the rule to move the mail on receive.
TEST_F(Sorting, DISABLED_ARuleMovesMatchingMailIntoItsFolderOnReceive)
{
    StartMailServers();
    WriteMailAccount();
    {
        // The rule editor is not there yet: the rule goes in through the rules' own store.
        const peers::AccountTableGuard guard;
        DataFolderInput.programFilePath = programPath;
        DataFolderInput.multiUserDataFolder = folder + u'/';
        InstallAccountDataFileSections();
        ASSERT_TRUE(SetUpDataFolders() && LoadDataFile(DataFolders.dataFile));
        const QString accountFolder = TheAccountManager().GetAccountFolderPath(0);
        ASSERT_TRUE(QDir().mkpath(accountFolder + u"会議"_s));
        DistRule rule;
        rule.StateWord = 1 | (DistSetReceive << 16);
        rule.TargetFolder = accountFolder + u"会議.ctx"_s;
        rule.Item1 = DistItemSubject;
        rule.Pattern1 = u"打ち合わせ"_s;
        ASSERT_TRUE(CDistManeger::WriteRulesOfAccount(0, 1, &rule));
    }
    StartProgram();
    Receive();
    OpenFolder(u"受信"_s);
    ExpectListed({u"Welcome aboard"_s, u"資料を送ります"_s});
    EXPECT_FALSE(user.ListSubjects().contains(u"来週の打ち合わせについて"_s))
        << user.ListRows().join(u'\n').toStdString();

    const QStringList labels = user.FolderLabels();
    EXPECT_TRUE(labels.filter(u"会議"_s).value(0).contains(u'2')) << labels.join(u'\n').toStdString();
    OpenFolder(u"会議"_s);
    ExpectListed({u"来週の打ち合わせについて"_s, u"Re: 来週の打ち合わせについて"_s});
    user.Screenshot(u"sorting_into_folder"_s);
}

}  // namespace
