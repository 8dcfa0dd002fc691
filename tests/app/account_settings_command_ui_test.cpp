// The account commands on a started program with one account: the sheet changes no file on
// Cancel, writes the data file and the account's settings file on OK (and keeps the values when
// the write fails), advises once to reload an account that became IMAP4, and a new account takes
// the first free slot, becomes current with its folders in the tree, and opens in the sheet.

#include "app/account_settings_command.h"
#include "foundation/data_folder.h"
#include "foundation/mailer_settings.h"
#include "platform/messages.h"
#include "platform/modal.h"
#include "resources/string_ids.h"
#include "resources/string_table.h"
#include "settings/account/account_settings_sheet.h"
#include "settings/account/common_set_ps_sheet.h"
#include "shell/frame_messages.h"
#include "shell/main_frame.h"
#include "started_app.h"
#include "support/beep_counter.h"
#include "support/fake_account_pages.h"
#include "support/scoped_setting.h"
#include "transport/account_file.h"
#include "transport/account_table.h"
#include "views/tree/folder_tree.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QTabBar>
#include <QTimer>
#include <gtest/gtest.h>

#include <utility>

using namespace Qt::StringLiterals;

namespace {

// A file that cannot be opened gives a marker text, so a missing file is told apart from an empty
// one in the comparisons.
QByteArray Bytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// Runs the real commands against a sheet of three fake pages. A modal hook steps in when a command
// opens a window: it answers message boxes itself and hands the sheet to the test's act.
class AccountSettingsCommandTest : public StartedApp {
protected:
    void SetUp() override
    {
        StartApp(true);
        // The start read the setting: the tests' own value comes after it.
        EnImap4Online = 0;
        // The sheet object is shared by the whole program, so its page makers and start page are
        // kept here and put back in TearDown.
        AccountSettingsSheet& sheet = TheAccountSettingsSheet();
        keptMakers_ = sheet.makers;
        keptStart_ = sheet.startPage;
        sheet.startPage = 0;
        // Tabs 0 基本: the account's name (program data file); 1 受信: "IMAP4" makes the account an
        // IMAP4 account; 2 その他: the signature title (account settings file).
        sheet.makers = {
            [] {
                // The two functions look up CurrentAccountIndex when they run, not when the page
                // is made. The same page therefore edits the new account once that has become
                // current.
                return std::make_unique<FakeAccountPage>(
                    192, u"基本"_s, 33109, nullptr, u"アカウント名(&N):"_s,
                    [] { return TheAccountManager().GetAccountName(CurrentAccountIndex); },
                    [](const QString& name) { TheAccountManager().Slot(CurrentAccountIndex)->accountName = name; });
            },
            [] {
                return std::make_unique<FakeAccountPage>(
                    1567, u"受信"_s, 33159, nullptr, u"受信サーバーの種類(&K):"_s,
                    [] {
                        return TheAccountManager().HasAccountFlag(CurrentAccountIndex, kFlagImap4) ? u"IMAP4"_s
                                                                                                   : u"POP3"_s;
                    },
                    [](const QString& kind) {
                        // The text "IMAP4" sets the flag, and any other text clears it.
                        TheAccountManager().SetAccountFlag(CurrentAccountIndex, kind == u"IMAP4"_s, kFlagImap4);
                    });
            },
            [] {
                return std::make_unique<FakeAccountPage>(
                    1591, u"その他"_s, 34288, nullptr, u"署名(&S):"_s,
                    [] { return DefaultAccountOptions.signatureTitle; },
                    [](const QString& title) { DefaultAccountOptions.signatureTitle = title; });
            },
        };
        // A message box is recorded and answered with OK without being shown. Other requests are
        // really run, since the sheet has to exist for the test to type into it.
        previousHook_ = platform::SetModalHook([this](const platform::ModalRequest& request) -> int {
            if (request.kind == platform::ModalRequest::Kind::MessageBox) {
                boxes << request.text;
                return platform::IDOK;
            }
            // Queued before run() blocks, so it fires inside the sheet's own event loop, when the
            // sheet is the active modal window. Without it the sheet would wait for a user.
            QTimer::singleShot(0, [this] {
                auto* shown = qobject_cast<CCommonSetPS*>(QApplication::activeModalWidget());
                ASSERT_NE(shown, nullptr);
                ++sheets;
                captions << shown->windowTitle();
                // A test that sets no act still gets its sheet closed, as by Cancel.
                if (act)
                    act(*shown);
                else
                    shown->reject();
            });
            // The sheet's result goes back to the command, which sees OK or Cancel as in normal
            // use.
            return request.run();
        });
    }
    void TearDown() override
    {
        // The hook holds a pointer to this fixture, so it is taken out before the fixture goes
        // away.
        platform::SetModalHook(previousHook_);
        TheAccountSettingsSheet().makers = keptMakers_;
        TheAccountSettingsSheet().startPage = keptStart_;
        StartedApp::TearDown();
        // The slots the tests used beside the demo account's.
        for (int i = 1; i < kMaxAccounts; ++i)
            TheAccountManager().Slot(i)->inUse = 0;
    }

    // Types text into the page's field, showing the page first.
    static void Type(CCommonSetPS& sheet, int index, const QString& text)
    {
        // The page is shown first because its field is reached through the page object. A failure
        // here leaves this function but not the caller.
        ASSERT_TRUE(sheet.SetActivePage(index));
        // The cast holds because the makers in these tests all build FakeAccountPage.
        static_cast<FakeAccountPage*>(sheet.GetPage(index))->field->setText(text);
    }
    // The settings file of account 0, whichever account is current.
    QString AccountFile() const { return TheAccountManager().GetAccountFolderPath(0) + AccountFileName; }

    // No OK of these tests reads an IMAP4 account's folders from a server: the demo account has
    // none. The test that wants the request turns the online mode on and stands in for the frame.
    const ScopedSetting<int> online_{EnImap4Online};
    // What the test does in each sheet that opens. It must end in accept() or reject(), or the
    // command does not return.
    std::function<void(CCommonSetPS&)> act;
    // The texts of the message boxes in the order they came up; like captions and sheets, this
    // grows over several commands in one test.
    QStringList boxes;
    QStringList captions;
    int sheets = 0;

private:
    std::vector<AccountPageMaker> keptMakers_;
    int keptStart_ = 0;
    platform::ModalHook previousHook_;
};

}  // namespace

TEST_F(AccountSettingsCommandTest, CancelLeavesTheDataAndAccountFilesByteForByte)
{
    const QByteArray dataBefore = Bytes(DataFolders.dataFile);
    const QByteArray accountBefore = Bytes(AccountFile());
    // Two missing files would compare equal and prove nothing, so both must exist before the sheet
    // opens.
    ASSERT_NE(dataBefore, "<missing>");
    ASSERT_NE(accountBefore, "<missing>");
    const QString name = TheAccountManager().GetAccountName(0);
    const QString signature = DefaultAccountOptions.signatureTitle;

    // Each page is changed before the sheet is rejected. The checks then cover both places a
    // change could remain, the files and the values in memory.
    act = [](CCommonSetPS& sheet) {
        Type(sheet, 0, u"仕事用"_s);
        Type(sheet, 1, u"IMAP4"_s);
        Type(sheet, 2, u"Work signature"_s);
        sheet.reject();
    };
    RunAccountSettingsCommand();
    EXPECT_EQ(sheets, 1);
    EXPECT_EQ(captions, QStringList{u"アカウント設定 : "_s + name});
    EXPECT_EQ(Bytes(DataFolders.dataFile), dataBefore);
    EXPECT_EQ(Bytes(AccountFile()), accountBefore);
    EXPECT_EQ(TheAccountManager().GetAccountName(0), name);
    EXPECT_EQ(DefaultAccountOptions.signatureTitle, signature);
    EXPECT_FALSE(TheAccountManager().HasAccountFlag(0, kFlagImap4));
    EXPECT_TRUE(boxes.isEmpty());
}

TEST_F(AccountSettingsCommandTest, TheSortingAndFilterCommandsOpenOnTheirPageOrElseOnTheFirst)
{
    std::vector<int> shownOn;
    act = [&shownOn](CCommonSetPS& sheet) {
        // Notes which page is in front as the sheet opens, by its template number rather than its
        // position.
        shownOn.push_back(sheet.GetPage(sheet.GetActiveIndex())->templateId);
        sheet.reject();
    };
    // This sheet has no server-filter page: it opens on its first page, not on the one last left.
    TheAccountSettingsSheet().startPage = 2;
    // The start page was left at index 2, so falling back to the first page can be told apart from
    // simply reopening the last one.
    RunAccountSettingsAtPage(kAccountServerFilterPage);
    // Added as a fourth page, so the same kind of request now finds its page.
    TheAccountSettingsSheet().makers.push_back([] {
        return std::make_unique<FakeAccountPage>(
            kAccountSortingRulesPage, u"振り分け"_s, 0, nullptr, u"規則(&R):"_s, [] { return QString(); },
            [](const QString&) {});
    });
    RunAccountSettingsAtPage(kAccountSortingRulesPage);
    // The plain command opens where the sheet was last left.
    RunAccountSettingsCommand();
    EXPECT_EQ(shownOn, (std::vector<int>{kAccountBasicPage, kAccountSortingRulesPage, kAccountSortingRulesPage}));
}

TEST_F(AccountSettingsCommandTest, OkWritesTheDataFileAndTheAccountFile)
{
    act = [](CCommonSetPS& sheet) {
        Type(sheet, 0, u"仕事用"_s);
        Type(sheet, 2, u"Work signature"_s);
        sheet.accept();
    };
    RunAccountSettingsCommand();
    // Three characters of two bytes each. The name is searched for as the raw UTF-16 bytes it has
    // in memory, which is how the data file must hold it.
    const QByteArray name = QByteArray(reinterpret_cast<const char*>(u"仕事用"), 6);
    EXPECT_TRUE(Bytes(DataFolders.dataFile).contains(name));

    // The file is loaded into fresh objects, so the title found below comes from the disk and not
    // from the global options.
    AccountOptions options;
    AccountRuleBlocks rules;
    CDataFile dialup;
    ASSERT_EQ(LoadAccountSettingsData(AccountFile(), {options, rules, dialup}), AccountFileRead::Loaded);
    EXPECT_EQ(options.signatureTitle, u"Work signature"_s);
    EXPECT_TRUE(boxes.isEmpty()) << boxes.join(u'\n').toStdString();
}

TEST_F(AccountSettingsCommandTest, BecomingAnImap4AccountIsAdvisedOnce)
{
    act = [](CCommonSetPS& sheet) {
        Type(sheet, 1, u"IMAP4"_s);
        sheet.accept();
    };
    RunAccountSettingsCommand();
    // Comparing the whole list shows that the advice came once and that no other box came with it.
    EXPECT_EQ(boxes, QStringList{StringTableText(ImapFolderReloadAdviceStringId)});

    // Already IMAP4: OK again says nothing.
    act = [](CCommonSetPS& sheet) { sheet.accept(); };
    RunAccountSettingsCommand();
    // Still the one box from the first command, while the sheet count of 2 shows that the second
    // command did open it.
    EXPECT_EQ(boxes.size(), 1);
    EXPECT_EQ(sheets, 2);
}

TEST_F(AccountSettingsCommandTest, AFailedWriteIsReportedAndTheValuesStay)
{
    // A folder in the file's place: the new file cannot be moved there.
    ASSERT_TRUE(QFile::remove(AccountFile()));
    // This makes a folder with the settings file's name and another folder inside it. As it is not
    // empty, a rename cannot replace it.
    ASSERT_TRUE(QDir().mkpath(AccountFile() + u"/blocked"_s));
    act = [](CCommonSetPS& sheet) {
        Type(sheet, 2, u"署名A"_s);
        sheet.accept();
    };
    RunAccountSettingsCommand();
    EXPECT_EQ(boxes, QStringList{StringTableText(DataFileWriteErrorStringId)});
    // The new title stays in memory although it did not reach the disk.
    EXPECT_EQ(DefaultAccountOptions.signatureTitle, u"署名A"_s);
}

TEST_F(AccountSettingsCommandTest, StandInOptionsAreWrittenOnlyOnceTheReceiveOptionsWereShown)
{
    // The account's file could not be read: its options are the defaults standing in for it.
    TheAccountManager().SetDefaultSettingsRefused(true);
    DefaultAccountOptions.deleteAfterReceive = 1;
    DefaultAccountOptions.signatureTitle = u"stand-in"_s;
    const QByteArray refused = Bytes(AccountFile());
    act = [](CCommonSetPS& sheet) { sheet.accept(); };

    std::vector<AccountPageMaker>& makers = TheAccountSettingsSheet().makers;
    // makers refers to the sheet's own list, so a copy is needed before the page is erased from
    // it.
    const std::vector<AccountPageMaker> all = makers;
    makers.erase(makers.begin() + 1);  // no 受信 page
    RunAccountSettingsCommand();
    // Without the receive page OK leaves the unreadable file as it was, and the refused mark
    // stays. With the page back, the second OK writes the file and clears the mark.
    EXPECT_EQ(Bytes(AccountFile()), refused);
    EXPECT_TRUE(TheAccountManager().DefaultSettingsRefused());

    makers = all;
    RunAccountSettingsCommand();
    EXPECT_NE(Bytes(AccountFile()), refused);
    EXPECT_FALSE(TheAccountManager().DefaultSettingsRefused());
    EXPECT_EQ(sheets, 2);
}

TEST_F(AccountSettingsCommandTest, ANewAccountTakesTheFirstFreeSlotAndOpensInTheSheet)
{
    CAccountManeger& accounts = TheAccountManager();
    // With slots 0 and 1 in use the first free slot is 2, which the index, the tree root and the
    // NewAcc02 name below all rely on.
    accounts.ResetAccountSlot(1);  // NewAcc01: the demo account is slot 0
    // What the tree shows while the sheet is up on the new account.
    QString rootLabel;
    bool inboxSelectedInIt = false;
    // Runs inside OnNewAccount while the sheet is up. The tree is looked at before the name is
    // typed, since the label must still be the provisional one.
    act = [&](CCommonSetPS& sheet) {
        CFolderTree* tree = TheFolderTree();
        ASSERT_NE(tree, nullptr);
        HTREEITEM root = tree->GetAccountRootItem(2);
        ASSERT_NE(root, nullptr);
        rootLabel = root->label;
        inboxSelectedInIt
            = tree->InboxItem() && tree->InboxItem()->Parent() == root && tree->SelectedItem() == tree->InboxItem();
        Type(sheet, 0, u"Yamada"_s);
        sheet.accept();
    };
    OnNewAccount();
    EXPECT_EQ(CurrentAccountIndex, 2);
    EXPECT_TRUE(accounts.IsAccountUsed(2));
    // The caption and the tree label show the name from before the edit, and the account table
    // shows the typed one after OK.
    EXPECT_EQ(captions, QStringList{u"アカウント設定 : NewAcc02"_s});
    EXPECT_EQ(rootLabel, u"NewAcc02"_s);
    EXPECT_TRUE(inboxSelectedInIt);
    EXPECT_EQ(accounts.GetAccountName(2), u"Yamada"_s);
    // The five standard folders must lie under the new account's own path and exist as files, so
    // the current folder set has moved to the new account as well.
    for (const QString& folder : {CurrentFolderSet.inbox, CurrentFolderSet.sent, CurrentFolderSet.waiting,
                                  CurrentFolderSet.drafts, CurrentFolderSet.trash}) {
        EXPECT_TRUE(folder.startsWith(accounts.GetAccountFolderPath(2))) << folder.toStdString();
        EXPECT_TRUE(QFile::exists(folder)) << folder.toStdString();
    }
    EXPECT_TRUE(QFile::exists(accounts.GetAccountFolderPath(2) + AccountFileName));
}

TEST_F(AccountSettingsCommandTest, CancelOnANewAccountLeavesTheAccountsAsTheyWere)
{
    struct Case {
        const char* name;
        // Whether the account's folder already exists, with a mail file in it, before the command
        // runs.
        bool folderLeftFromBefore;
    };
    const Case cases[] = {
        {"the folder made for it goes", false},
        {"a folder that was there keeps its mail", true},
    };
    CAccountManeger& accounts = TheAccountManager();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Slot 1 is the first free one here, so this is the folder the command will use.
        const QString folder = accounts.GetAccountFolderPath(1);
        const QString leftMail = folder + u"受信.ctx"_s;
        if (c.folderLeftFromBefore) {
            ASSERT_TRUE(QDir().mkpath(folder));
            // The file object closes at the end of this block, so its content is on disk before
            // the command starts.
            QFile mail(leftMail);
            ASSERT_TRUE(mail.open(QIODevice::WriteOnly));
            mail.write("kept");
        }
        // Taken anew for each case, just before the command, so that the second case is compared
        // with its own starting state.
        const QByteArray dataBefore = Bytes(DataFolders.dataFile);
        const AccountTableSlot slotBefore = *accounts.Slot(1);
        const quint32 flagsBefore = accounts.AccountFlags(1);
        const QString inboxBefore = CurrentFolderSet.inbox;
        captions.clear();
        act = [](CCommonSetPS& sheet) {
            Type(sheet, 0, u"Yamada"_s);
            sheet.reject();
        };

        OnNewAccount();

        // Shows that the sheet did open. Otherwise the unchanged state below could mean that the
        // command had simply refused.
        EXPECT_EQ(captions.size(), 1);
        EXPECT_EQ(CurrentAccountIndex, 0);
        EXPECT_EQ(CurrentFolderSet.inbox, inboxBefore);
        EXPECT_FALSE(accounts.IsAccountUsed(1));
        EXPECT_EQ(accounts.Slot(1)->accountName, slotBefore.accountName);
        EXPECT_EQ(accounts.AccountFlags(1), flagsBefore);
        EXPECT_EQ(accounts.CountUsedAccounts(), 1);
        EXPECT_EQ(Bytes(DataFolders.dataFile), dataBefore);
        ASSERT_NE(TheFolderTree(), nullptr);
        EXPECT_EQ(TheFolderTree()->GetAccountRootItem(1), nullptr);
        // Cancel removes the folder if the command made it and leaves it, mail file included, if
        // it was there before.
        EXPECT_EQ(QFileInfo::exists(folder), c.folderLeftFromBefore);
        EXPECT_EQ(Bytes(leftMail), c.folderLeftFromBefore ? QByteArray("kept") : QByteArray("<missing>"));
        QDir(folder).removeRecursively();
    }
}

TEST_F(AccountSettingsCommandTest, NoNewAccountWithFiftyAccountsOrWhileTheListIsBusy)
{
    CAccountManeger& accounts = TheAccountManager();
    {
        // The busy flag holds for this block only. The command must refuse with one beep and leave
        // the number of accounts at 1.
        const ScopedSetting<std::atomic<int>> busy(ListImapOperationFlag, 1);
        const BeepCounter beepCounter;
        OnNewAccount();
        EXPECT_EQ(beeps, 1);
        EXPECT_EQ(accounts.CountUsedAccounts(), 1);
    }
    // Resetting a slot also marks it as used, so this fills the table beside the demo account in
    // slot 0.
    for (int i = 1; i < kMaxAccounts; ++i)
        accounts.ResetAccountSlot(i);
    // A second counter, because the beep from the busy case must not count towards this one.
    const BeepCounter beepCounter;
    OnNewAccount();
    EXPECT_EQ(beeps, 1);
    // No sheet opened in either case, since the count covers the whole test.
    EXPECT_EQ(sheets, 0);
    EXPECT_EQ(CurrentAccountIndex, 0);
}

namespace {

// Stands in for the frame's receiver and records the numbers posted to it, so that what the
// command asks of the frame is seen without the frame carrying it out against a server.
class PostedFrameMessages : public QObject {
public:
    // Takes the receiver's place on construction and remembers the one before, which the
    // destructor puts back. Copying is ruled out because each copy would restore it again.
    PostedFrameMessages() : previous_(platform::SetMainFrameReceiver(this)) {}
    ~PostedFrameMessages() override { platform::SetMainFrameReceiver(previous_); }
    PostedFrameMessages(const PostedFrameMessages&) = delete;
    PostedFrameMessages& operator=(const PostedFrameMessages&) = delete;

    bool event(QEvent* event) override
    {
        // Other events keep their normal handling; a frame message is recorded and reported as
        // handled, so it goes no further.
        if (event->type() != platform::FrameMessageEvent::eventType())
            return QObject::event(event);
        numbers.append(static_cast<platform::FrameMessageEvent*>(event)->message());
        return true;
    }
    // The numbers posted since the last call.
    QList<unsigned> Take()
    {
        // Posted messages wait in the event queue, so they are delivered here before the list is
        // taken. Leaving the list empty makes each call report just what came since the last one.
        QCoreApplication::sendPostedEvents(this);
        return std::exchange(numbers, {});
    }

    QList<unsigned> numbers;

private:
    QObject* previous_;
};

}  // namespace

TEST_F(AccountSettingsCommandTest, AnImap4AccountWhoseServerChangedReadsItsServerFoldersAgain)
{
    // Created after the program has started, so it replaces the real frame, and destroyed at the
    // end of the test body, before TearDown closes the program.
    PostedFrameMessages posted;
    const auto changeServer = [](const QString& server) {
        // The server name is captured by value because the returned function runs later, after the
        // argument is gone.
        return [server](CCommonSetPS& sheet) {
            // What the basic page's receive-server field writes back.
            TheAccountManager().Slot(CurrentAccountIndex)->receiveServer = server;
            sheet.accept();
        };
    };
    struct Step {
        const char* name;
        std::function<void(CCommonSetPS&)> act;
        int online;
        // How many reconnect requests the step must post to the frame.
        qsizetype reconnects;
    };
    // The order matters, as each step starts from the state the last one left. The second makes
    // the account IMAP4, which the later ones need, and the fifth changes the server again but
    // offline, so it asks for nothing.
    const Step steps[] = {
        {"a POP3 account's name",
         [](CCommonSetPS& sheet) {
             Type(sheet, 0, u"仕事用"_s);
             sheet.accept();
         },
         1, 0},
        {"a POP3 account made IMAP4",
         [](CCommonSetPS& sheet) {
             Type(sheet, 1, u"IMAP4"_s);
             sheet.accept();
         },
         1, 1},
        {"OK with nothing changed", [](CCommonSetPS& sheet) { sheet.accept(); }, 1, 0},
        {"another IMAP4 server", changeServer(u"imap.example.jp"_s), 1, 1},
        {"another server while offline", changeServer(u"imap2.example.jp"_s), 0, 0},
        {"Cancel",
         [](CCommonSetPS& sheet) {
             Type(sheet, 1, u"POP3"_s);
             sheet.reject();
         },
         1, 0},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        EnImap4Online = step.online;
        act = step.act;
        RunAccountSettingsCommand();
        // Counts this one message, so other messages the command may post to the frame do not
        // disturb the check.
        EXPECT_EQ(posted.Take().count(WM_IMAP_RECONNECT), step.reconnects);
    }
}
