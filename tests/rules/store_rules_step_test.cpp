// The sorting rules in the store: which rule set of which store sorts a message of each store
// kind, and only when its conditions hold; the server flags handed back to the receiver; the
// global store following the current account's settings file.
#include "rules/sorting/store_rules_step.h"
#include "rules/sorting/sm_dist_manager.h"

#include "foundation/busy_state.h"
#include "foundation/data_folder.h"
#include "foundation/mailer_settings.h"
#include "mail/folder_files.h"
#include "mail/mail_manager.h"
#include "support/modal_recorder.h"
#include "support/scoped_setting.h"
#include "transport/account_table.h"
#include "support/scoped_install.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

DistRule SubjectRule(const QString& pattern, int set, int action, const QString& target)
{
    DistRule rule;
    rule.StateWord = (set << 16) | 1;
    rule.TargetFolder = target;
    rule.Item1 = DistItemSubject;
    rule.Pattern1 = pattern;
    rule.Action = action;
    return rule;
}

QByteArray Message(const char* subject)
{
    return QByteArray("From: Suzuki <suzuki@example.jp>\r\nTo: taro@example.jp\r\nSubject: ") + subject
           + "\r\nMessage-ID: <step@example.jp>\r\n\r\nBody line\r\n.\r\n";
}

class StoreRulesStepTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir_.isValid());
        savedInbox_ = CurrentFolderSet.inbox;
        UseFolders(u"a"_s);
        savedSwitch_ = DefaultAccountOptions.sortReceived;
        DefaultAccountOptions.sortReceived = 1;
        savedCommunicating_ = CommunicatingFlag.exchange(1);
        previousStep_ = SetStoreRulesStep(&step_);
        previousFilter_ = SetServerFilterServices(&filter_);
    }
    void TearDown() override
    {
        SetStoreRulesStep(previousStep_);
        SetServerFilterServices(previousFilter_);
        CommunicatingFlag = savedCommunicating_;
        DefaultAccountOptions.sortReceived = savedSwitch_;
        CurrentFolderSet.inbox = savedInbox_;
        TheAccountManager().SetAccountFlag(0, false, kFlagSortSent);
        GlobalDistManeger().ClearRules();
    }

    // The job's folders, the rules' targets and the rules, all in the subfolder sub of the
    // test's folder; the current account's inbox is the job's.
    void UseFolders(const QString& sub)
    {
        job_.inboxFolder = MakeFolder(sub + u"/受信"_s);
        job_.sentFolder = MakeFolder(sub + u"/送信済み"_s);
        job_.draftsFolder = MakeFolder(sub + u"/草稿"_s);
        job_.outboxFolder = MakeFolder(sub + u"/送信待ち"_s);
        other_ = MakeFolder(sub + u"/その他"_s);
        received_ = MakeTarget(sub + u"/受信振り分け"_s);
        sent_ = MakeTarget(sub + u"/送信振り分け"_s);
        global_ = MakeTarget(sub + u"/全体振り分け"_s);
        const DistRule rules[] = {
            SubjectRule(u"振り分け"_s, DistSetReceive, 4, received_),
            SubjectRule(u"振り分け"_s, DistSetSend, 0, sent_),
            SubjectRule(u"サーバーに残す"_s, DistSetReceive, DistActionLeaveOnServer | DistActionMarkRead, QString()),
        };
        job_.ruleBlocks.sortingRules = CDistManeger::WriteRuleArray(3, rules);
        job_.ruleStore.reset();
        job_.options.sortReceived = 1;
        const DistRule globalRule = SubjectRule(u"振り分け"_s, DistSetReceive, 0, global_);
        GlobalDistManeger().ClearRules();
        GlobalDistManeger().ReadRules(CDistManeger::WriteRuleArray(1, &globalRule));
        CurrentFolderSet.inbox = job_.inboxFolder;
    }

    QString MakeFolder(const QString& name)
    {
        QDir(dir_.path()).mkpath(name);
        return dir_.filePath(name + u".ctx"_s);
    }
    // A rule's target exists before the rules move anything into it.
    QString MakeTarget(const QString& name)
    {
        const QString path = MakeFolder(name);
        QFile(path).open(QIODevice::WriteOnly);
        return path;
    }
    // The folder that holds the one message stored so far; empty when none or several do.
    QString WhereStored() const
    {
        QString found;
        for (const QString& folder :
             {job_.inboxFolder, job_.sentFolder, job_.draftsFolder, other_, received_, sent_, global_}) {
            const int count = TheMailManager().CountFolderMessages(folder, nullptr);
            if (count > 1 || (count == 1 && !found.isEmpty()))
                return QString();
            if (count == 1)
                found = folder;
        }
        return found;
    }

    QTemporaryDir dir_;
    CComInfo job_;
    QString other_, received_, sent_, global_;
    QString savedInbox_;
    int savedSwitch_ = 1;
    int savedCommunicating_ = 0;
    SortingRulesStep step_;
    SortingServerFilter filter_;
    StoreRulesStep* previousStep_ = nullptr;
    ServerFilterServices* previousFilter_ = nullptr;
    ModalRecorder modals_;
};

enum Target { Default, Received, Sent, Global };

struct KindCase {
    const char* name;
    int storeKind;
    QString CComInfo::*folder;  // the default folder, a folder of the job; null: another folder
    bool withJob = true;
    bool communicating = true;
    bool jobSwitch = true;      // the job account's sorting switch
    bool currentSwitch = true;  // the current account's sorting switch
    bool sortSent = true;       // the account sorts what it sends
    Target expected = Default;
};

TEST_F(StoreRulesStepTest, EachStoreKindSortsWithItsSetOfItsStoreOnlyWhenItsConditionsHold)
{
    const KindCase cases[] = {
        {"incoming into the inbox", 2, &CComInfo::inboxFolder, true, true, true, true, true, Received},
        {"incoming, switch off", 2, &CComInfo::inboxFolder, true, true, false, true, true, Default},
        {"incoming, no communication", 2, &CComInfo::inboxFolder, true, false, true, true, true, Default},
        {"incoming into another folder", 2, nullptr, true, true, true, true, true, Default},
        {"sent copy", 1, &CComInfo::sentFolder, true, true, true, true, true, Sent},
        {"sent copy, account does not sort sent mail", 1, &CComInfo::sentFolder, true, true, true, true, false,
         Default},
        {"draft", 1, &CComInfo::draftsFolder, true, true, true, true, true, Default},
        {"no job, current inbox", 0, &CComInfo::inboxFolder, false, true, false, true, true, Global},
        {"no job, current switch off", 0, &CComInfo::inboxFolder, false, true, true, false, true, Default},
        {"no job, no communication", 0, &CComInfo::inboxFolder, false, false, true, true, true, Default},
        {"no job, another folder", 0, nullptr, false, true, true, true, true, Default},
    };
    for (const KindCase& c : cases) {
        SCOPED_TRACE(c.name);
        UseFolders(QString::fromLatin1(c.name));
        CommunicatingFlag = c.communicating ? 1 : 0;
        job_.options.sortReceived = c.jobSwitch ? 1 : 0;
        DefaultAccountOptions.sortReceived = c.currentSwitch ? 1 : 0;
        TheAccountManager().SetAccountFlag(0, c.sortSent, kFlagSortSent);
        const QString defaultFolder = c.folder != nullptr ? job_.*(c.folder) : other_;
        ASSERT_TRUE(TheMailManager().StoreReceivedMessage(c.withJob ? &job_ : nullptr, Message("振り分けテスト"),
                                                          defaultFolder, c.storeKind, nullptr, nullptr, true, false));
        const QString expected = c.expected == Received ? received_
                                 : c.expected == Sent   ? sent_
                                 : c.expected == Global ? global_
                                                        : defaultFolder;
        EXPECT_EQ(WhereStored(), expected);
    }
}

TEST_F(StoreRulesStepTest, TheReceiverGetsTheServerFlagsOfTheMessageJustStored)
{
    int ruleHit = 0;
    ASSERT_TRUE(TheMailManager().StoreReceivedMessage(&job_, Message("サーバーに残す"), job_.inboxFolder, 2, nullptr,
                                                      &ruleHit, true, false));
    EXPECT_EQ(ruleHit, 3);
    // Mark read is the store's business; the receiver hears only of the server.
    EXPECT_EQ(StoreFlagsOfRule(&job_, ruleHit), DistActionLeaveOnServer);
    EXPECT_EQ(TheMailManager().ReadFolderStatus(job_.inboxFolder).at(FolderStatusRecord::SeenState), u'1');

    // The next message hits no rule: nothing of the one before carries over.
    ASSERT_TRUE(TheMailManager().StoreReceivedMessage(&job_, Message("ほかの件"), job_.inboxFolder, 2, nullptr,
                                                      &ruleHit, true, false));
    EXPECT_EQ(ruleHit, 0);
    EXPECT_EQ(StoreFlagsOfRule(&job_, 3), 0);
}

TEST_F(StoreRulesStepTest, InThroughModeTheReceiverGetsTheFlagsOfEveryMatchingRule)
{
    const ScopedSetting through(CheckDistThrough, 1);
    const DistRule rules[] = {
        SubjectRule(u"残す"_s, DistSetReceive, DistActionLeaveOnServer, QString()),
        SubjectRule(u"お知らせ"_s, DistSetReceive, DistActionNoNewMailIcon, received_),
        SubjectRule(u"無関係"_s, DistSetReceive, DistActionDeleteOnServer, QString()),
    };
    job_.ruleBlocks.sortingRules = CDistManeger::WriteRuleArray(3, rules);
    int ruleHit = 0;
    ASSERT_TRUE(TheMailManager().StoreReceivedMessage(&job_, Message("サーバーに残すお知らせ"), job_.inboxFolder, 2,
                                                      nullptr, &ruleHit, true, false));
    EXPECT_EQ(ruleHit, 1);
    EXPECT_EQ(StoreFlagsOfRule(&job_, ruleHit), DistActionLeaveOnServer | DistActionNoNewMailIcon);
    // The folder of the second rule: the first one matching moves nothing.
    EXPECT_EQ(WhereStored(), received_);
}

TEST_F(StoreRulesStepTest, TheGlobalStoreFollowsTheCurrentAccountsSettingsFile)
{
    GlobalRuleStoreSync sync;
    // Before any load nothing of the global store reaches a file.
    AccountRuleBlocks untouched;
    untouched.sortingRules = job_.ruleBlocks.sortingRules;
    sync.RulesSaving(&untouched);
    EXPECT_EQ(untouched.sortingRules, job_.ruleBlocks.sortingRules);

    const ScopedInstall installedStore(SetCurrentAccountRuleStore, &sync);
    const QString path = dir_.filePath(u"korvi.acd"_s);
    AccountOptions options;
    CDataFile dataFile;
    ASSERT_EQ(WriteAccountSettingsFile(path, {options, job_.ruleBlocks, dataFile}), 1);
    ASSERT_EQ(TheAccountManager().LoadAccountSettingsFile(&path, false), 1);
    EXPECT_EQ(GlobalDistManeger().count, 3);
    EXPECT_EQ(GlobalDistManeger().WriteRules(), job_.ruleBlocks.sortingRules);

    // The rule page changes the global store; the next save writes the change.
    GlobalDistManeger().rules[2].Pattern1 = u"残す"_s;
    ASSERT_EQ(TheAccountManager().SaveAccountSettingsFile(&path), 1);
    AccountOptions readOptions;
    AccountRuleBlocks readBlocks;
    CDataFile readData;
    ASSERT_EQ(LoadAccountSettingsData(path, {readOptions, readBlocks, readData}), AccountFileRead::Loaded);
    EXPECT_EQ(readBlocks.sortingRules, GlobalDistManeger().WriteRules());
    EXPECT_NE(readBlocks.sortingRules, job_.ruleBlocks.sortingRules);
}

}  // namespace

// Simple sorting at a receive: a listed sender's message that no rule moved goes to the listed
// folder; a rule's folder wins, and an unlisted sender's message stays where it was bound.
TEST_F(StoreRulesStepTest, SimpleSortingTakesTheListedSendersMailThatNoRuleMoved)
{
    const ScopedSetting<DataFolderPaths> paths{DataFolders};
    const ScopedSetting<int> onReceive{EnSmdistRecv, 1};
    const ScopedSetting<CSmDistManager> list{GlobalSmDistManager()};
    DataFolders.accountFolder = dir_.path() + u'/';
    struct Case {
        const char* name;
        const char* subject;
        QString address;
        Target expected;  // Default: the inbox; Sent: the listed folder
    };
    const Case cases[] = {
        {"listed sender", "listed", u"suzuki@example.jp"_s, Sent},
        {"a rule moves first", "振り分け", u"suzuki@example.jp"_s, Received},
        {"another sender listed", "unlisted", u"tanaka@example.jp"_s, Default},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        UseFolders(QString::fromLatin1(c.name));
        CommunicatingFlag = 1;
        GlobalSmDistManager() = CSmDistManager();
        ASSERT_TRUE(GlobalSmDistManager().ReplaceRulesForFolder(
            sent_, {SmDistRule{0, c.address, QString(), CSmDistManager::RelativeFolderPath(sent_), {}}}));
        PublishSimpleSorting();
        ASSERT_TRUE(TheMailManager().StoreReceivedMessage(&job_, Message(c.subject), job_.inboxFolder, 2, nullptr,
                                                          nullptr, true, false));
        EXPECT_EQ(WhereStored(), c.expected == Sent ? sent_ : c.expected == Received ? received_ : job_.inboxFolder);
    }
    GlobalSmDistManager() = CSmDistManager();
    PublishSimpleSorting();
}
