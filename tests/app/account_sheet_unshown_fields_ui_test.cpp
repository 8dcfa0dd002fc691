// The account settings sheet with its real pages loses nothing it does not show: an account whose
// settings file and program data file hold a value away from its default in every field (unknown
// flag bits too) is opened in the sheet and OK is pressed without a change; the settings file and
// the data file are then the same byte for byte. The same holds when every page was shown first,
// and stored choices that no page's list offers come back as stored.

#include "app/account_settings_command.h"
#include "foundation/data_folder.h"
#include "foundation/mailer_settings.h"
#include "foundation/program_data_file.h"
#include "mail/account_flags.h"
#include "platform/modal.h"
#include "settings/account/account_settings_sheet.h"
#include "settings/account/common_set_ps_sheet.h"
#include "started_app.h"
#include "support/current_account_guard.h"
#include "support/filled_account_options.h"
#include "support/stored_bytes.h"
#include "transport/account_file.h"
#include "transport/account_table.h"

#include <QApplication>
#include <QFile>
#include <QTabBar>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

QByteArray FileContents(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// Where two byte strings first differ, for the failure message.
std::string FirstDifference(const QByteArray& before, const QByteArray& after)
{
    qsizetype at = 0;
    while (at < before.size() && at < after.size() && before[at] == after[at])
        ++at;
    return "sizes " + std::to_string(before.size()) + " and " + std::to_string(after.size()) + ", first difference at "
           + std::to_string(at) + ": before " + before.mid(at, 24).toHex(' ').toStdString() + " / after "
           + after.mid(at, 24).toHex(' ').toStdString();
}

// Every option away from its default, each a value the pages accept as it stands: the send page's
// split size counts from 100 KB, so a smaller one would be raised once the page is shown.
AccountOptions EveryOption()
{
    AccountOptions o = FilledOptions();
    o.splitSizeKb = 2048;
    return o;
}

class UnshownFieldsTest : public StartedApp {
protected:
    void SetUp() override
    {
        StartApp(true);
        // The detail page takes part too.
        EnDetailSetting = 1;
        AccountSettingsSheet& sheet = TheAccountSettingsSheet();
        keptStart_ = sheet.startPage;
        sheet.startPage = 0;
        previousHook_ = platform::SetModalHook([this](const platform::ModalRequest& request) -> int {
            if (request.kind == platform::ModalRequest::Kind::MessageBox || !request.run) {
                boxes << request.text;
                return platform::IDOK;
            }
            QTimer::singleShot(0, [this] {
                auto* shown = qobject_cast<CCommonSetPS*>(QApplication::activeModalWidget());
                ASSERT_NE(shown, nullptr);
                ++sheets;
                pages = shown->GetPageCount();
                if (visitEveryPage) {
                    for (int i = 0; i < shown->GetPageCount(); ++i)
                        EXPECT_TRUE(shown->SetActivePage(i)) << i;
                }
                // OK by its key.
                shown->show();
                QApplication::setActiveWindow(shown);
                QTest::keyClick(shown, Qt::Key_Return);
                if (shown->isVisible()) {
                    ADD_FAILURE() << "Enter did not close the sheet";
                    shown->reject();
                }
            });
            return request.run();
        });
    }
    void TearDown() override
    {
        platform::SetModalHook(previousHook_);
        TheAccountSettingsSheet().startPage = keptStart_;
        StartedApp::TearDown();
    }

    // The demo account with a value away from its default in every field, written to its files
    // and read back from them as at start-up.
    void FillEverything(quint32 kind, const AccountOptions& options = EveryOption())
    {
        CAccountManeger& accounts = TheAccountManager();
        AccountTableSlot& slot = *accounts.Slot(0);
        slot.accountName = u"全項目 Everything"_s;
        slot.smtpServer = u"smtp.example.jp"_s;
        slot.smtpPort = 2525;
        slot.receiveServer = u"pop.example.jp"_s;
        slot.receivePort = 1110;
        slot.userId = u"tanaka"_s;
        slot.password = u" pa ss 秘密 "_s;
        slot.displayName = u"田中 一郎"_s;
        slot.mailAddress = u"ichiro@example.jp"_s;
        accounts.SetAccountFlag(0, false, ~0u);
        accounts.SetAccountFlag(0, true,
                                kind | kFlagReceiveTour | kFlagPeriodicReceive | kFlagApop | kFlagSkipReceived
                                    | kFlagMemoPad | kFlagConfirmSeveral | kFlagConfirmAddresses | 0x300
                                    | kFlagMakeMessageId | kFlagCheckMachineChars | kFlagSendTour | kFlagSortSent
                                    | kFlagSaveReceivedForm | kFlagPopBeforeSmtp | kFlagSkipReceivedNews
                                    | kFlagAllowHtml | kFlagSmtpAuthCramMd5 | kFlagReceiveCramMd5 | kFlagImapFetchBodies
                                    | kFlagImapNoAutoReceive | 0x20000000u | 0x80000000u);
        AccountNewsRecord& news = *accounts.NewsRecord(0);
        news.nntpPort = 1119;
        news.newsServer = u"news.example.jp"_s;
        news.newsUserId = u"newsuser"_s;
        news.newsPassword = u"news-秘密"_s;
        news.newsDisplayName = u"ニュース 名前"_s;
        news.newsMailAddress = u"news@example.jp"_s;
        news.pluginModuleName = u"old-plugin.so"_s;
        news.optionWord = kImapDraftsOption | kImapSentOption | 0x100;

        DefaultAccountOptions = options;
        DefaultAccountRules.sortingRules = Word(1) + Word(0x10001) + Str(u"/t.ctx"_s) + Word(0) + Str(u"pat"_s)
                                           + Word(0) + Word(0) + Word(0) + Str(u""_s) + Word(0) + Word(0);
        DefaultAccountRules.serverFilter = Word(1) + Word(1) + Word(2) + Word(0) + Str(u"spam"_s) + Word(0) + Word(0)
                                           + Word(0) + Str(u""_s) + Word(0) + Word(0) + Str(u"log"_s) + Word(0)
                                           + Word(2) + Word(60) + Word(600) + Word(0) + Word(1) + Word(10);
        DialupBlock& dialup = DefaultAccountDataFile.dialup;
        dialup.useDialup = 0;
        dialup.entryName = u"会社 ISP"_s;
        dialup.redialCount = 7;
        dialup.redialIntervalSeconds = 45;
        dialup.specifyCredentials = 1;
        dialup.userName = u"dial@isp.example.jp"_s;
        dialup.password = u"dial-秘密"_s;
        dialup.autoDisconnect = 1;

        ASSERT_EQ(accounts.SaveAccountSettingsFile(nullptr), 1);
        ASSERT_TRUE(DataFile.SaveDataFile(DataFolders.dataFile, false));
        DefaultAccountOptions = AccountOptions();
        DefaultAccountRules = AccountRuleBlocks();
        DefaultAccountDataFile = CDataFile();
        ASSERT_EQ(accounts.LoadAccountSettingsFile(nullptr, true), 1);
        ASSERT_EQ(DefaultAccountOptions, options);
    }

    QString AccountFile() const { return TheAccountManager().GetAccountFolderPath(0) + AccountFileName; }

    // What the test fills is put back for the tests after it.
    const CurrentAccountGuard account_;
    const ScopedSetting<AccountRuleBlocks> rules_{DefaultAccountRules};
    const ScopedSetting<CDataFile> dialup_{DefaultAccountDataFile};
    const ScopedSetting<int> detail_{EnDetailSetting};
    bool visitEveryPage = false;
    QStringList boxes;
    int sheets = 0;
    int pages = 0;

private:
    int keptStart_ = 0;
    platform::ModalHook previousHook_;
};

}  // namespace

// The kinds the basic page does not offer as such stay what they were: a news account is not
// made a POP3 account, and an IMAP4 or board account keeps its kind.
TEST_F(UnshownFieldsTest, OkWithoutAChangeLeavesBothFilesByteForByte)
{
    const std::pair<const char*, quint32> kinds[] = {
        {"POP3", 0u}, {"IMAP4", quint32(kFlagImap4)}, {"news", quint32(kFlagNews)}, {"board", quint32(kFlagWebBoard)}};
    for (const auto& [kindName, kind] : kinds) {
        for (const bool visit : {false, true}) {
            SCOPED_TRACE(std::string(kindName) + (visit ? ", every page shown" : ", only the first page shown"));
            FillEverything(kind);
            ASSERT_FALSE(HasFatalFailure());
            const QByteArray accountBefore = FileContents(AccountFile());
            const QByteArray dataBefore = FileContents(DataFolders.dataFile);
            visitEveryPage = visit;
            RunAccountSettingsCommand();
            EXPECT_EQ(pages, 7);  // with the sorting-rule and server-filter pages
            const QByteArray accountAfter = FileContents(AccountFile());
            const QByteArray dataAfter = FileContents(DataFolders.dataFile);
            EXPECT_TRUE(accountAfter == accountBefore) << FirstDifference(accountBefore, accountAfter);
            EXPECT_TRUE(dataAfter == dataBefore) << FirstDifference(dataBefore, dataAfter);
            EXPECT_TRUE(boxes.isEmpty()) << boxes.join(u'\n').toStdString();
            boxes.clear();
        }
    }
    EXPECT_EQ(sheets, 8);
}

// Stored choices that no list of the pages offers (a file from a later version, or a damaged one)
// come back as stored, even with every page shown: the send page's character set and encoding, the
// receive character set, the detail page's protocol. The one exception is the flag-mark list of
// the other page, which can show only its own marks: an unknown mark becomes 使用しない.
TEST_F(UnshownFieldsTest, StoredChoicesOutsideThePagesListsComeBackAsStored)
{
    AccountOptions unknown = EveryOption();
    unknown.receiveCharset = 33;
    unknown.sendCharset = 32;
    unknown.sendEncoding = 3;
    unknown.replySubjectForm = 7;
    unknown.receiveTlsVariant = 9;
    unknown.imapFlagMark = 12;
    FillEverything(0, unknown);
    ASSERT_FALSE(HasFatalFailure());
    visitEveryPage = true;
    RunAccountSettingsCommand();
    ASSERT_EQ(sheets, 1);

    AccountOptions read;
    AccountRuleBlocks rules;
    CDataFile dialup;
    ASSERT_EQ(LoadAccountSettingsData(AccountFile(), {read, rules, dialup}), AccountFileRead::Loaded);
    AccountOptions expected = unknown;
    expected.imapFlagMark = 0;
    EXPECT_TRUE(read == expected);
    EXPECT_EQ(read.receiveCharset, 33);
    EXPECT_EQ(read.sendCharset, 32);
    EXPECT_EQ(read.sendEncoding, 3);
    EXPECT_EQ(read.receiveTlsVariant, 9);
    EXPECT_EQ(read.imapFlagMark, 0);
    EXPECT_TRUE(boxes.isEmpty()) << boxes.join(u'\n').toStdString();
}
