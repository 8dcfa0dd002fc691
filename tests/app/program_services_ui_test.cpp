// The program's services behind the shell's jobs: the frame services answer from the account
// table, the worker threads' bodies reach the main frame's (and only while it exists), and the holder
// puts back what was installed before it.

#include "app/program_services.h"
#include "addressbook/adr_maneger.h"
#include "app/tesmo_app.h"
#include "editor/document/tesmo_doc.h"
#include "foundation/mailer_settings.h"
#include "mail/reply_services.h"
#include "rules/reject/spam_manager.h"
#include "support/scoped_setting.h"
#include "foundation/data_folder.h"
#include "mail/account_flags.h"
#include "shell/frame_services.h"
#include "shell/main_frame.h"
#include "shell/receive_services.h"
#include "transport/account_table.h"
#include "transport/com_info.h"
#include "transport/worker_threads.h"
#include "rules/forward/auto_fwd_maneger.h"
#include "support/scoped_install.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QListWidget>
#include <QTimer>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Runs the program's services the way the rest of the program does: each test builds a
// ProgramServices over a CTesmoApp and then calls through the installed pointers and accessors,
// not through the object itself. AccountSlotGuard comes first in each test, so it is destroyed
// last and the account table, folders and flags stay in place until the services are gone. The
// services read global state, so a test fills the slot, the flags or the address book before it
// asks for an answer. The index is zero-based: 3 is the account whose folder is Account4.
constexpr int kGuardedAccount = 3;

// Account 4 in a throw-away data folder, its folder made; the data folder, the slot and the
// current account put back afterwards.
class AccountSlotGuard {
public:
    // The old slot is copied, not referenced, and the default member initialisers below read the
    // old folders and current account. All of this happens before the body runs, so the body can
    // overwrite the globals freely.
    AccountSlotGuard()
        : slot_(*TheAccountManager().Slot(kGuardedAccount)), flags_(TheAccountManager().AccountFlags(kGuardedAccount))
    {
        // Both inputs must name the temporary folder before SetUpDataFolders() runs, or the
        // account's folder would be made in whatever data folder was set before.
        DataFolderInput.programFilePath = folder_.path() + u"/korvi"_s;
        DataFolderInput.multiUserDataFolder = folder_.path() + u'/';
        EXPECT_TRUE(SetUpDataFolders());
        CAccountManeger& accounts = TheAccountManager();
        accounts.ResetAccountSlot(kGuardedAccount);
        // The false argument clears the flags named by the mask, and ~quint32(0) has all 32 bits
        // set, so a test starts with no flags and can compare the whole value afterwards.
        accounts.SetAccountFlag(kGuardedAccount, false, ~quint32(0));
        accounts.SetDefaultAccountPaths(kGuardedAccount);
        // The path is asked for only after the default paths are set, since the reset slot has
        // none of its own to rely on.
        EXPECT_TRUE(QDir().mkpath(accounts.GetAccountFolderPath(kGuardedAccount)));
    }
    ~AccountSlotGuard()
    {
        // Puts back each global by plain assignment. The temporary folder is a member, so it is
        // deleted only after this body has pointed the globals away from it.
        DataFolderInput = input_;
        DataFolders = paths_;
        *TheAccountManager().Slot(kGuardedAccount) = slot_;
        // Setting flags leaves the other bits alone, so the slate is wiped first. With saved flags
        // 1 and a test's flags 6, setting 1 alone would leave 7.
        TheAccountManager().SetAccountFlag(kGuardedAccount, false, ~quint32(0));
        TheAccountManager().SetAccountFlag(kGuardedAccount, true, flags_);
        CurrentAccountIndex = current_;
    }
    // A copy would put the same state back a second time, at a moment when another test may
    // already have changed it.
    AccountSlotGuard(const AccountSlotGuard&) = delete;
    AccountSlotGuard& operator=(const AccountSlotGuard&) = delete;

private:
    DataFolderInputs input_ = DataFolderInput;
    DataFolderPaths paths_ = DataFolders;
    QTemporaryDir folder_;
    AccountTableSlot slot_;
    quint32 flags_;
    // Read when the guard is built, so a test has to change CurrentAccountIndex after declaring
    // the guard for the old value to come back.
    int current_ = CurrentAccountIndex;
};

// An IMAP4 receive that only counts: it shows whether the frame's receive body ran.
class CountingImapReceive final : public ReceiveServices {
public:
    int receives = 0;
    CComInfo* lastJob = nullptr;
    // The 7 returned and the 2 new mails are marks to recognise: the path without a main frame
    // returns 0, so a 7 at the caller proves that this override ran and its result was passed on
    // unchanged.
    int ReceiveImapAccount(CComInfo* job, int, int* newMailCount, int) override
    {
        ++receives;
        lastJob = job;
        *newMailCount = 2;
        return 7;
    }
};

// Compares the answers of the installed services with values put straight into the account table,
// then checks that the destructor restores the earlier pointers.
TEST(ProgramServices, FrameServicesAnswerFromTheAccountTable)
{
    AccountSlotGuard guard;
    TheAccountManager().Slot(kGuardedAccount)->accountName = u"仕事"_s;
    TheAccountManager().SetAccountFlag(kGuardedAccount, true, kFlagPeriodicReceive | kFlagImap4);
    CurrentAccountIndex = kGuardedAccount;

    // Taken before the inner block. The services are destroyed at that block's end, and the same
    // two pointers must be installed again afterwards.
    FrameServices* before = InstalledFrameServices();
    JobBodies* bodiesBefore = InstalledJobBodies();
    {
        CTesmoApp app;
        ProgramServices services(app);
        FrameServices* frame = InstalledFrameServices();
        ASSERT_NE(frame, nullptr);
        EXPECT_EQ(frame->CurrentAccountIndex(), kGuardedAccount);
        EXPECT_EQ(frame->AccountName(kGuardedAccount), u"仕事"_s);
        EXPECT_EQ(frame->AccountFlags(kGuardedAccount), int(kFlagPeriodicReceive | kFlagImap4));
        ASSERT_NE(InstalledJobBodies(), nullptr);
        // The worker threads' bodies answer the flag question through a separate interface, so
        // both routes to the same table entry are checked.
        EXPECT_EQ(InstalledJobBodies()->AccountFlags(kGuardedAccount), int(kFlagPeriodicReceive | kFlagImap4));

        const std::unique_ptr<CComInfo> job = frame->NewAccountInfo(kGuardedAccount);
        ASSERT_NE(job, nullptr);
        EXPECT_EQ(job->accountIndex, kGuardedAccount);
        // The table hands out a raw pointer that the caller owns, hence the unique_ptr around it.
        // This second job is the yardstick for the folders of the one made by the frame services.
        const std::unique_ptr<CComInfo> fromTable(TheAccountManager().NewAccountInfo(kGuardedAccount));
        EXPECT_EQ(job->outboxFolder, fromTable->outboxFolder);
        EXPECT_EQ(job->inboxFolder, fromTable->inboxFolder);

        EXPECT_NE(InstalledOutboxServices(), nullptr);
        // No mail window: no list for the frame's messages.
        EXPECT_FALSE(InstalledFrameMessageTargets().ListExists());
    }
    EXPECT_EQ(InstalledFrameServices(), before);
    EXPECT_EQ(InstalledJobBodies(), bodiesBefore);
}

// Calls the same body twice with the same job, first without and then with a main frame, so that
// the frame's existence is the only difference between the two results.
TEST(ProgramServices, JobBodiesRunTheMainFramesBodiesWhileItExists)
{
    AccountSlotGuard guard;
    TheAccountManager().Slot(kGuardedAccount)->accountName = u"IMAP"_s;
    TheAccountManager().SetAccountFlag(kGuardedAccount, true, kFlagImap4);
    CountingImapReceive imap;
    // Declared after the counting object, so it is undone first and the installed pointer never
    // outlives what it points to.
    const ScopedInstall installedReceive(SetReceiveServices, &imap);

    CTesmoApp app;
    ProgramServices services(app);
    JobBodies* bodies = InstalledJobBodies();
    const std::unique_ptr<CComInfo> job = InstalledFrameServices()->NewAccountInfo(kGuardedAccount);
    ASSERT_NE(job, nullptr);
    int newMail = 0;
    int forceInline = 0;

    // Without the main frame nothing runs.
    ASSERT_EQ(TheMainFrame(), nullptr);
    // A return of 0 and an untouched counter show that the call ended before it reached the
    // receive services.
    EXPECT_EQ(bodies->ReceiveAccount(job.get(), 1, &newMail, &forceInline), 0);
    EXPECT_EQ(imap.receives, 0);

    {
        // Constructing the frame is enough to make TheMainFrame() return it; nothing has to be
        // shown.
        CMainFrame frame;
        ASSERT_EQ(TheMainFrame(), &frame);
        // A part of a tour: the frame posts no notice of its own.
        EXPECT_EQ(bodies->ReceiveAccount(job.get(), 1, &newMail, &forceInline), 7);
        // The account carries only the IMAP4 flag, which is what leads the frame's receive body to
        // the counting override.
        EXPECT_EQ(imap.receives, 1);
        EXPECT_EQ(imap.lastJob, job.get());
        EXPECT_EQ(newMail, 2);
        // A job that names no composition has nothing to send.
        EXPECT_EQ(bodies->SendComposedSmtp(job.get()), 0);
    }
}

}  // namespace

// ---- Auto-forward: the list command's dialog and the data file it saves.
namespace {

// Follows one entry from the dialog's data through a tick in its list to the manager and finally
// to the bytes on disk.
TEST(ProgramServices, AutoForwardListCommandRunsTheDialogAndSavesTheList)
{
    AccountSlotGuard guard;
    TheAccountManager().Slot(kGuardedAccount)->accountName = u"携帯転送"_s;
    CTesmoApp app;
    ProgramServices services(app);
    AutoForwardListServices& windows = InstalledAutoForwardListServices();

    AutoForwardDialogData data;
    data.toAddress = u"keitai@example.jp"_s;
    data.fromAccountIndex = kGuardedAccount;
    data.pieceSize = 500;
    data.maxPieces = 10;
    data.accounts = {kGuardedAccount};
    // The first character is the check state and the rest is the folder. Ticking the item turns
    // "0Account4/Inbox.ctx" into "1Account4/Inbox.ctx".
    data.entries = {u"0Account4/Inbox.ctx"_s};
    data.selected = 0;
    QString accountShown;
    // RunAutoForwardDialog() blocks in its own event loop, so the answer is queued beforehand and
    // runs once that loop turns. Without the accept() at its end the call would not return.
    QTimer::singleShot(0, [&accountShown] {
        QWidget* dialog = QApplication::activeModalWidget();
        ASSERT_NE(dialog, nullptr);
        accountShown = dialog->findChild<QComboBox*>(u"1353"_s)->currentText();
        dialog->findChild<QListWidget*>(u"1352"_s)->item(0)->setCheckState(Qt::Checked);
        qobject_cast<QDialog*>(dialog)->accept();
    });
    ASSERT_TRUE(windows.RunAutoForwardDialog(data));
    EXPECT_EQ(accountShown, u"携帯転送"_s);
    EXPECT_EQ(data.entries, QStringList{u"1Account4/Inbox.ctx"_s});

    // The list goes into the program's data file.
    TheAutoFwdManager().SetForwardList(data.entries);
    // The process id keeps test programs running side by side from sharing one file. It lies
    // outside the guard's folder, so it is removed by hand below.
    DataFolders.dataFile = QDir::tempPath() + u"/korvi-afwd-%1.dat"_s.arg(QCoreApplication::applicationPid());
    windows.WriteProgramDataFile();
    QFile file(DataFolders.dataFile);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    file.close();
    QFile::remove(DataFolders.dataFile);
    const QString entry = u"1Account4/Inbox.ctx"_s;
    // The file holds the text as UTF-16, two bytes a unit: the 19 characters of the entry are
    // searched for as 38 bytes, wherever they stand in the file.
    EXPECT_TRUE(bytes.contains(QByteArray(reinterpret_cast<const char*>(entry.utf16()), entry.size() * 2)));
    // The manager outlives the test, so its list is emptied for the tests that follow.
    TheAutoFwdManager().SetForwardList({});
}

}  // namespace
// ----

// While the program runs, a composition's recipients go through the nicknames and the groups of the
// address books, replies name senders as the books do, and the spam test asks the books.
TEST(ProgramServices, TheAddressBooksServeSendingRepliesAndTheSpamTest)
{
    // Builds one book and one nickname, then sends the same data through the three users of the
    // books: sending, replying and the spam test.
    AccountSlotGuard guard;
    ScopedSetting reply(UseAdrNameForReply, 1);
    ScopedSetting spamCheck(SpamCheckAdrb, 1);
    ScopedSetting spamExact(SpamAllEq, 0);

    AddressBookRecord book;
    book.name = u"仕事"_s;
    book.count = 3;
    // The three lists run in parallel, one index per row. Row 0 is the group itself, with a tab as
    // its address; rows 1 and 2 are its members, each with the group's name after two tabs.
    book.display = {u"営業部"_s, u"山田 太郎\t\t営業部"_s, u"佐藤 花子\t\t営業部"_s};
    book.address = {u"\t"_s, u"taro@example.jp"_s, u"hanako@example.jp"_s};
    book.memo = {QString(), u"*reply*"_s, QString()};
    ASSERT_TRUE(CAdrManeger::WriteAddressBookFile(book));
    NicknameTable nicknames;
    nicknames[0] = {u"boss"_s, u"Boss <boss@example.com>"_s};
    ASSERT_TRUE(TheAdrManeger().SetNicknames(nicknames, 1));
    // The index is built from the book files, so it has to follow the writing of the book.
    TheAdrManeger().BuildAddressIndex();

    CTesmoApp app;
    ProgramServices services(app);

    auto record = std::make_unique<ParsedMessageRecord>();
    record->toCount = 2;
    record->to[0] = u"boss"_s;
    record->to[1] = u"営業部"_s;
    record->ccCount = 1;
    record->cc[0] = u"Boss"_s;  // another case: not the nickname
    CompositionSendNeighbours& send = TheCompositionSendNeighbours();
    // The nickname match is exact in case: "boss" is replaced by its full address while "Boss"
    // stays as typed.
    EXPECT_TRUE(send.ExpandNicknames(*record));
    EXPECT_EQ(record->to[0], u"Boss <boss@example.com>"_s);
    EXPECT_EQ(record->cc[0], u"Boss"_s);
    QString overflow;
    // The group is replaced by its members in the book's order, so two recipients become three.
    // The already expanded first one keeps its place.
    ASSERT_TRUE(send.ExpandThroughAddressBooks(*record, &overflow));
    ASSERT_EQ(record->toCount, 3);
    EXPECT_EQ(record->to[1], u"山田 太郎 <taro@example.jp>"_s);
    EXPECT_EQ(record->to[2], u"佐藤 花子 <hanako@example.jp>"_s);

    // The lookup ignores the case of the address and returns only the name before the tabs,
    // without the group.
    EXPECT_EQ(TheReplyServices().LookupDisplayNameForAddress(u"TARO@example.jp"_s), u"山田 太郎"_s);
    EXPECT_FALSE(TheSpamManager().IsSpam(u"From: taro@example.jp\r\nSubject: hi\r\n\r\nhello\r\n"_s));
    // This sender contains a listed address as part of a longer one. That is not enough to count
    // as known, even with the exact setting off.
    EXPECT_TRUE(TheSpamManager().IsSpam(u"From: xtaro@example.jp.evil\r\nSubject: hi\r\n\r\nhello\r\n"_s));

    // The next tests find no nickname and no index.
    ASSERT_TRUE(TheAdrManeger().SetNicknames(nicknames, 0));
    ASSERT_TRUE(QFile::remove(AddressBookPath(book.name)));
    // With the file gone, the rebuild leaves no index at all, not an empty one.
    TheAdrManeger().BuildAddressIndex();
    EXPECT_EQ(TheAdrManeger().CurrentIndex(), nullptr);
}
