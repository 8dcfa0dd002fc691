#include "app/account_settings_command.h"

#include "app/sorting_rule_pages.h"

#include "foundation/message_box.h"
#include "mail/account_flags.h"
#include "platform/modal.h"
#include "platform/beep.h"
#include "resources/string_ids.h"
#include "settings/account/account_page.h"
#include "settings/account/account_settings_sheet.h"
#include "settings/account/bext_page.h"
#include "settings/account/cext_page.h"
#include "settings/account/connect_setting_page.h"
#include "settings/account/detail_page.h"
#include "shell/main_frame.h"
#include "transport/account_table.h"
#include "views/list/reg_list.h"
#include "views/tree/folder_tree.h"
#include "views/tree/tree_neighbours.h"

#include <QDir>
#include <QFileInfo>

namespace {

// The pages the sheet shows. Each page joins by its maker; until a page exists, the settings it
// would carry stay as stored.
std::vector<AccountPageMaker> AccountSheetPageMakers()
{
    return {
        [] { return std::make_unique<CAccountPage>(); },
        [] { return std::make_unique<CBextPage>(); },
        [] { return std::make_unique<CConnectSettingPage>(); },
        [] { return std::make_unique<CCextPage>(); },
        [] { return std::make_unique<CDetailPage>(); },
        [] { return MakeDistSheetPage(); },
        [] { return MakeWallSheetPage(); },
    };
}

// A renamed standard folder shows its new name in the tree and the tab bar at once; a new list
// font shows in the message list.
class ProgramCextPageServices final : public CextPageServices {
public:
    void StandardFolderNamesChanged() override
    {
        if (CFolderTree* tree = TheFolderTree())
            tree->ApplyStandardFolderNames();
        TheTreeNeighbours().UpdateTabBarSelection();
    }
    void ListFontChanged() override
    {
        if (CRegList* list = TheRegList())
            list->ApplyListFont();
    }
    bool CurrentFolderIsImap4() override { return TheAccountManager().HasAccountFlag(CurrentAccountIndex, kFlagImap4); }
    void RereadServerFolders() override
    {
        if (CMainFrame* frame = TheMainFrame())
            frame->RefreshCurrentImapAccount();
    }
};

// How the account reaches its receive server. When any of it changes for an IMAP4 account, the
// folders it showed may be another server's or another user's: its folder list is read again.
struct ReceiveServerSettings {
    bool imap4 = false;
    QString server;
    qint32 port = 0;
    QString user;
    QString password;

    static ReceiveServerSettings Of(int account)
    {
        const CAccountManeger& accounts = TheAccountManager();
        const AccountTableSlot* slot = accounts.Slot(account);
        if (slot == nullptr)
            return {};
        return {accounts.HasAccountFlag(account, kFlagImap4), slot->receiveServer, slot->receivePort, slot->userId,
                slot->password};
    }
    bool operator==(const ReceiveServerSettings&) const = default;
};

// The sheet on the current account; after OK, an IMAP4 account whose server settings changed (a
// POP3 account made IMAP4 among them) gets its folder list from the server.
int RunSheetOnCurrentAccount()
{
    const int account = CurrentAccountIndex;
    const ReceiveServerSettings before = ReceiveServerSettings::Of(account);
    const int answer = TheAccountSettingsSheet().OnAccountSettings();
    if (answer != platform::IDOK || CurrentAccountIndex != account)
        return answer;
    const ReceiveServerSettings after = ReceiveServerSettings::Of(account);
    if (after.imap4 && after != before) {
        if (CMainFrame* frame = TheMainFrame())
            frame->RefreshCurrentImapAccount();
    }
    return answer;
}

// What Cancel in the sheet of a new account puts back: the slot the account took as it was, the
// account that was current, and the account's folder when there was none before.
struct NewAccountUndo {
    int slot = -1;
    int previousAccount = -1;
    AccountTableSlot slotBefore;
    AccountNewsRecord newsBefore;
    quint32 flagsBefore = 0;
    bool folderExisted = true;

    // The slot the new account will take is the first free one, as the folder tree picks it.
    static NewAccountUndo Before()
    {
        const CAccountManeger& accounts = TheAccountManager();
        NewAccountUndo undo;
        undo.previousAccount = CurrentAccountIndex;
        for (int i = 0; i < kMaxAccounts; ++i) {
            if (accounts.IsAccountUsed(i))
                continue;
            undo.slot = i;
            undo.slotBefore = *accounts.Slot(i);
            undo.newsBefore = *accounts.NewsRecord(i);
            undo.flagsBefore = accounts.AccountFlags(i);
            undo.folderExisted = QFileInfo::exists(accounts.GetAccountFolderPath(i));
            break;
        }
        return undo;
    }

    void Apply() const
    {
        CAccountManeger& accounts = TheAccountManager();
        if (slot < 0 || CurrentAccountIndex != slot || previousAccount == slot)
            return;
        const QString folder = accounts.GetAccountFolderPath(slot);
        accounts.ChangeDefaultAccount(previousAccount);
        // Still on the new account (the old one's folder is gone): it stays rather than leaving no
        // current account.
        if (CurrentAccountIndex != previousAccount)
            return;
        *accounts.Slot(slot) = slotBefore;
        *accounts.NewsRecord(slot) = newsBefore;
        accounts.SetAccountFlag(slot, false, ~quint32(0));
        accounts.SetAccountFlag(slot, true, flagsBefore);
        // Only a folder made for this account goes: one that was there holds someone's mail.
        if (!folderExisted)
            QDir(folder).removeRecursively();
        if (CFolderTree* tree = TheFolderTree()) {
            tree->Rebuild();
            tree->SelectInboxItem();
        }
    }
};

}  // namespace

AccountSettingsSheet& TheAccountSettingsSheet()
{
    static ProgramCextPageServices cextServices;
    static const CextPageServices* installed = SetCextPageServices(&cextServices);
    (void)installed;
    static AccountSettingsSheet sheet(AccountSheetPageMakers());
    return sheet;
}

void RunAccountSettingsCommand()
{
    RunSheetOnCurrentAccount();
}

void RunAccountSettingsAtPage(int pageId)
{
    TheAccountSettingsSheet().startPageId = pageId;
    RunSheetOnCurrentAccount();
    // A sheet that did not open does not carry the page over to the next 33150.
    TheAccountSettingsSheet().startPageId = 0;
}

void OnNewAccount()
{
    // The sheet could not open on it now: no account is made.
    if (AccountSheetRefusedNow())
        return;
    const NewAccountUndo undo = NewAccountUndo::Before();
    if (!CFolderTree::AddNewAccount())
        return;
    if (RunSheetOnCurrentAccount() != platform::IDOK)
        undo.Apply();
}
