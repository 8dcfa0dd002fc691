#include "app/account_settings_command.h"

#include "foundation/message_box.h"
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
    if (CFolderTree::AddNewAccount())
        TheAccountSettingsSheet().OnAccountSettings();
}
