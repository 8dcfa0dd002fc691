#include "app/account_settings_command.h"

#include "foundation/message_box.h"
#include "platform/modal.h"
#include "platform/beep.h"
#include "resources/string_ids.h"
#include "settings/account/account_page.h"
#include "settings/account/account_settings_sheet.h"
#include "settings/account/bext_page.h"
#include "settings/account/cext_page.h"
#include "settings/account/connect_setting_page.h"
#include "settings/account/detail_page.h"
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
        [] { return std::make_unique<CAccountPage>(); },        [] { return std::make_unique<CBextPage>(); },
        [] { return std::make_unique<CConnectSettingPage>(); }, [] { return std::make_unique<CCextPage>(); },
        [] { return std::make_unique<CDetailPage>(); },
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
};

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
    TheAccountSettingsSheet().OnAccountSettings();
}

void OnNewAccount()
{
    // The sheet could not open on it now: no account is made.
    if (AccountSheetRefusedNow())
        return;
    const NewAccountUndo undo = NewAccountUndo::Before();
    if (!CFolderTree::AddNewAccount())
        return;
    if (TheAccountSettingsSheet().OnAccountSettings() != platform::IDOK)
        undo.Apply();
}
