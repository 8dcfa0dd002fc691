/*
 * Checks how a folder's IMAP4 state is kept in its state file and how folder paths are classified
 * as remote, local, trash, inbox, sending or too long. The fixture sets up two IMAP4 accounts in a
 * temporary data folder and builds the path of a Work folder in the first. Tests write state
 * through the transport functions and read it back through their readers, through the profile
 * calls or as raw bytes. The classification depends on process-wide account flags, options and
 * folder sets as well as on the file, so the fixture saves what it changes in slot 1 and puts it
 * back afterwards.
 */
#include "transport/imap_folder_state.h"

#include "foundation/account_records.h"
#include "foundation/mailer_settings.h"
#include "foundation/paths.h"
#include "foundation/temporary_data_folder.h"
#include "mail/account_flags.h"
#include "platform/profile.h"
#include "support/current_account_guard.h"
#include "support/scoped_setting.h"
#include "transport/account_table.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// The current account (slot 0) is an IMAP4 account; slot 1 a second IMAP4 account.
class ImapFolderState : public ::testing::Test {
protected:
    // The member initialisers run before this body, so slot 1 and its flags are already saved when
    // the slot is reset here.
    ImapFolderState()
    {
        CAccountManeger& accounts = TheAccountManager();
        accounts.SetAccountFlag(kCurrent, true, kFlagImap4);
        accounts.SetDefaultAccountPaths(kCurrent);
        accounts.ResetAccountSlot(kOther);
        accounts.SetAccountFlag(kOther, true, kFlagImap4);
        account_ = CurrentFolderSet.account;
        folder_ = account_ + u"Work.ctx"_s;
        QDir().mkpath(account_ + u"Work"_s);  // the folder's own directory holds its state file
    }
    // Runs before the members are destroyed, so the saved copies are still valid here.
    ~ImapFolderState() override
    {
        *TheAccountManager().Slot(kOther) = otherSlot_;
        *TheAccountManager().NewsRecord(kOther) = otherNews_;
        // Clearing every bit first drops flags the test added; setting the saved bits alone would
        // leave kFlagImap4 on.
        TheAccountManager().SetAccountFlag(kOther, false, ~0u);
        TheAccountManager().SetAccountFlag(kOther, true, otherFlags_);
    }

    // Gives an empty array when the file can't be opened, so a caller must check the content
    // before skipping any bytes.
    QByteArray StateFileBytes() const
    {
        QFile file(GetImapInfoPath(folder_));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    static constexpr int kCurrent = CurrentAccountGuard::kIndex;
    static constexpr int kOther = 1;
    // Declared first and so destroyed last: the members below are torn down while the temporary
    // folder still exists.
    TemporaryDataFolder data_;
    CurrentAccountGuard guard_;
    // These three must be copies, not references, because the constructor overwrites the slot they
    // are taken from.
    const AccountTableSlot otherSlot_ = *TheAccountManager().Slot(kOther);
    const AccountNewsRecord otherNews_ = *TheAccountManager().NewsRecord(kOther);
    const quint32 otherFlags_ = TheAccountManager().AccountFlags(kOther);
    const ScopedSetting<int> selected_{SelectedAccountIndex, -1};
    const ScopedSetting<QString> reserveTitle_{RsvBoxTitle, QString()};
    QString account_;
    QString folder_;
};

TEST_F(ImapFolderState, UidValuesComeBackUnsigned)
{
    // The mail manager's own section in the same file is left as it is.
    ASSERT_TRUE(platform::WritePrivateProfileString(u"Info", u"UnreadCount", u"3", GetImapInfoPath(folder_)));
    // The values sit at the edges of the signed and unsigned 32-bit ranges. The validity gets the
    // value with its lowest bit flipped, so mixing up the two keys would show: the last round
    // stores 4294967295 and 4294967294, the texts looked for below.
    for (const quint32 value : {0u, 1u, 2147483647u, 2147483648u, 4294967294u, 4294967295u}) {
        WriteImapFolderUidCurrent(folder_, value);
        WriteImapFolderUidValidity(folder_, value ^ 1u);
        EXPECT_EQ(ReadImapFolderUidCurrent(folder_), value);
        EXPECT_EQ(ReadImapFolderUidValidity(folder_), value ^ 1u);
    }
    const QByteArray bytes = StateFileBytes();
    // A UTF-16 little-endian byte order mark. The assertion also guarantees the two bytes that the
    // next statement skips.
    ASSERT_TRUE(bytes.startsWith("\xff\xfe"));
    const QString text
        = QString::fromUtf16(reinterpret_cast<const char16_t*>(bytes.constData() + 2), (bytes.size() - 2) / 2);
    EXPECT_TRUE(text.contains(u"[Imap4]"_s)) << text.toStdString();
    EXPECT_TRUE(text.contains(u"UidCurrent=4294967295"_s)) << text.toStdString();
    EXPECT_TRUE(text.contains(u"UidValidity=4294967294"_s)) << text.toStdString();
    // The default of -1 tells a lost key from the stored 3.
    EXPECT_EQ(platform::GetPrivateProfileInt(u"Info", u"UnreadCount", -1, GetImapInfoPath(folder_)), 3);
}

TEST_F(ImapFolderState, FolderWithoutStateIsLocalWithNothingFetched)
{
    EXPECT_EQ(ReadImapFolderUidCurrent(folder_), 0u);
    EXPECT_EQ(ReadImapFolderUidValidity(folder_), 0u);
    EXPECT_FALSE(ReadImapFolderRemoteFlag(folder_));
    EXPECT_FALSE(ReadImapFolderNoSelectFlag(folder_));
    EXPECT_TRUE(IsLocalFolder(folder_));
    EXPECT_FALSE(IsSelectableRemoteImapFolder(folder_));
    EXPECT_FALSE(IsRemoteFolderOfImapAccount(folder_));

    // Writers do nothing for an empty path.
    WriteImapFolderRemoteFlag(QString(), true);
    // A nonzero value, so the 0 read back next can't be the one written here.
    WriteImapFolderUidCurrent(QString(), 7);
    EXPECT_EQ(ReadImapFolderUidCurrent(QString()), 0u);
    EXPECT_FALSE(QFile::exists(GetImapInfoPath(QString())));
}

TEST_F(ImapFolderState, RemoteAndSelectableFlags)
{
    WriteImapFolderRemoteFlag(folder_, true);
    WriteImapFolderNoSelectFlag(folder_, true);
    WriteImapFolderNoInferiorsFlag(folder_, true);
    EXPECT_TRUE(IsRemoteFolderOfImapAccount(folder_));
    // Still remote, but the no-select flag rules it out as a mailbox to open.
    EXPECT_FALSE(IsSelectableRemoteImapFolder(folder_));
    EXPECT_FALSE(IsLocalFolder(folder_));
    EXPECT_EQ(platform::GetPrivateProfileInt(kImapStateSection, kNoInferiorsKey, -1, GetImapInfoPath(folder_)), 1);

    WriteImapFolderNoSelectFlag(folder_, false);
    EXPECT_TRUE(IsSelectableRemoteImapFolder(folder_));

    // The same state in a folder of an account that is not IMAP4 is a local folder.
    TheAccountManager().SetAccountFlag(kCurrent, false, kFlagImap4);
    // The state file still says remote; only the account's flag has changed, and it decides.
    EXPECT_FALSE(IsRemoteFolderOfImapAccount(folder_));
    EXPECT_TRUE(IsLocalFolder(folder_));

    WriteImapFolderRemoteFlag(folder_, false);
    EXPECT_FALSE(IsSelectableRemoteImapFolder(folder_));
}

TEST_F(ImapFolderState, TrashMailboxOfTheAccount)
{
    // The mailbox name matches regardless of case, while the account's own local trash folder and
    // a child of the mailbox don't count.
    EXPECT_TRUE(IsImapAccountTrashFolder(account_ + u"trash.ctx"_s));
    EXPECT_FALSE(IsImapAccountTrashFolder(CurrentFolderSet.trash));
    EXPECT_FALSE(IsImapAccountTrashFolder(account_ + u"Trash/sub.ctx"_s));

    DefaultAccountOptions.imapTrashFolder = u"Deleted Items"_s;
    EXPECT_TRUE(IsImapAccountTrashFolder(account_ + u"Deleted Items.ctx"_s));
    // A configured name replaces the default instead of adding to it.
    EXPECT_FALSE(IsImapAccountTrashFolder(account_ + u"Trash.ctx"_s));

    // An account that is neither current nor selected: the name from its settings (none: "Trash").
    const QString other = TheAccountManager().GetAccountFolderPath(kOther);
    EXPECT_TRUE(IsImapAccountTrashFolder(other + u"Trash.ctx"_s));

    TheAccountManager().SetAccountFlag(kCurrent, false, kFlagImap4);
    // This path matched above, so the account's IMAP4 flag alone makes the difference.
    EXPECT_FALSE(IsImapAccountTrashFolder(account_ + u"Deleted Items.ctx"_s));
}

TEST_F(ImapFolderState, InboxOfAnyAccount)
{
    const QString other = TheAccountManager().GetAccountFolderPath(kOther);
    EXPECT_TRUE(IsInboxFolder(CurrentFolderSet.inbox));
    EXPECT_TRUE(IsInboxFolder(other + u"受信.ctx"_s));
    EXPECT_FALSE(IsInboxFolder(account_ + u"受信/sub.ctx"_s));
    // The extension is compared with case here, and the next path shows that the right name
    // outside an account's folder isn't enough.
    EXPECT_FALSE(IsInboxFolder(account_ + u"受信.CTX"_s));
    EXPECT_FALSE(IsInboxFolder(u"/elsewhere/受信.ctx"_s));
}

TEST_F(ImapFolderState, LocalSendingFoldersFollowTheServerOptions)
{
    const QString reserve = account_ + u"送信/予約.ctx"_s;
    // The three booleans are the expected answers: true means the folder counts as local under
    // those options.
    const struct {
        const char* label;
        quint32 options;
        bool sent, waiting, drafts;
    } rows[] = {
        {"all local", 0, true, true, true},
        {"drafts on the server", kImapDraftsOption, true, true, false},
        {"waiting on the server", kImapWaitingOption, true, false, true},
        {"sent on the server", kImapSentOption, false, true, true},
        {"all on the server", kImapDraftsOption | kImapWaitingOption | kImapSentOption, false, false, false},
    };
    CAccountManeger& accounts = TheAccountManager();
    for (const auto& row : rows) {
        // Options are cleared before each row, or the bits of the previous row would carry over
        // into this one.
        accounts.SetAccountOption(kCurrent, false, ~0u);
        accounts.SetAccountOption(kCurrent, true, row.options);
        EXPECT_EQ(IsLocalSendingFolder(CurrentFolderSet.sent), row.sent) << row.label;
        EXPECT_EQ(IsLocalSendingFolder(CurrentFolderSet.waiting), row.waiting) << row.label;
        EXPECT_EQ(IsLocalSendingFolder(CurrentFolderSet.drafts), row.drafts) << row.label;
        // The reserve folder stays local in every row, even with all three options set.
        EXPECT_TRUE(IsLocalSendingFolder(reserve)) << row.label;
        EXPECT_FALSE(IsLocalSendingFolder(CurrentFolderSet.inbox)) << row.label;
    }
    EXPECT_FALSE(IsLocalSendingFolder(u"/elsewhere/送信.ctx"_s));
    EXPECT_FALSE(IsLocalSendingFolder(account_ + u"送信/待ち.CTX"_s));
}

TEST_F(ImapFolderState, LongPathsAreMeasuredByTheirMessageFile)
{
    // <dir>/<name>.ctx has its message file at <dir>/<name>/<name>.mbx.
    auto pathOf = [](qsizetype dirChars, qsizetype nameChars) {
        // The length is dirChars + nameChars + 6: two slashes and the four characters of the
        // extension.
        return u'/' + QString(dirChars, u'd') + u'/' + QString(nameChars, u'n') + u".ctx"_s;
    };
    EXPECT_EQ(pathOf(1, 132).size(), 139);
    EXPECT_FALSE(IsFolderPathTooLong(pathOf(1, 132)));  // its message file: 272 characters
    EXPECT_EQ(pathOf(1, 133).size(), 140);
    // One more character in the name adds two to the message file, which holds the name twice: 3 +
    // 133 + 1 + 133 + 4 = 274.
    EXPECT_TRUE(IsFolderPathTooLong(pathOf(1, 133)));
    // A folder path far longer than the rejected 140 characters passes, because the long part is
    // the directory, which is counted once: 192 + 5 + 1 + 5 + 4 = 207.
    EXPECT_FALSE(IsFolderPathTooLong(pathOf(190, 5)));  // 201 characters, 207 for the message file
}

}  // namespace
