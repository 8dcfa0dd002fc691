// The start-up's and the exit's steps that reach the account table, and the neutral steps of the
// later subsystems.

#include "app/startup_neighbours.h"
#include "shell/popup_manager.h"
#include "addressbook/adr_maneger.h"
#include "editor/keywords/keyword_sets.h"
#include "editor/template/template_store.h"
#include "editor/print/prt_maneger.h"
#include "editor/text/conv_maneger.h"
#include "extensions/ext_menu_manager.h"
#include "extensions/menu_tool_manager.h"
#include "foundation/data_folder.h"
#include "mail/mark_manager.h"
#include "mail/move_manager.h"
#include "rules/search/find_replace_maneger_a.h"
#include "rules/sorting/sm_dist_manager.h"
#include "shell/main_frame.h"
#include "shell/atab_manager.h"
#include "shell/sound_manager.h"
#include "transport/account_history.h"
#include "transport/account_table.h"
#include "transport/division_manager.h"
#include "transport/rsv_manager.h"
#include "platform/seam.h"

namespace {

class AccountStartupServices final : public StartupExitServices {
public:
    bool GetValidAccountIndex(int slot, int& firstUsedSlot) override
    {
        return TheAccountManager().GetValidAccountIndex(slot, &firstUsedSlot) != 0;
    }
    void SetDefaultAccountPaths(int slot) override { TheAccountManager().SetDefaultAccountPaths(slot); }
    void LoadAccountSettingsFile() override { TheAccountManager().LoadAccountSettingsFile(nullptr, true); }
    void SaveAccountSettingsFile() override { TheAccountManager().SaveAccountSettingsFile(nullptr); }
    void MinimizeMainWindow() override
    {
        if (CMainFrame* frame = TheMainFrame())
            frame->showMinimized();
    }
    // ---- Template store: the six title indexes, saved at exit in the order they were loaded
    void LoadTemplateIndexes() override
    {
        CTemplateManeger& store = TheTemplateManager();
        store.LoadSubjectIndex();
        store.LoadBodyIndex();
        store.LoadSignatureIndex();
        store.LoadReplyHeaderIndex();
        store.LoadExtraHeaderIndex();
        store.LoadForwardHeaderIndex();
    }
    void SaveTemplateIndexes() override
    {
        CTemplateManeger& store = TheTemplateManager();
        store.SaveSubjectIndex();
        store.SaveBodyIndex();
        store.SaveSignatureIndex();
        store.SaveReplyHeaderIndex();
        store.SaveExtraHeaderIndex();
        store.SaveForwardHeaderIndex();
    }
    // ---- (end of template store)
    // ---- Address books
    void MigrateDefaultAddressBookName() override { ::MigrateDefaultAddressBookName(); }
    void ReadNicknameFile() override { TheAdrManeger().ReadNicknameFile(); }
    // ----
    // ---- User tools: the names the user gave the tool-bar buttons
    void LoadUserTools() override { TheMenuToolManager().LoadButtonNames(); }
    // ---- Simple sorting: the list, and the copy the jobs sort with
    void LoadSimpleSortingList() override
    {
        GlobalSmDistManager().Load();
        PublishSimpleSorting();
    }
};

AppStartupNeighbours neutralStartupNeighbours;
platform::Seam<AppStartupNeighbours> appStartupNeighboursSeam{"AppStartupNeighbours", &neutralStartupNeighbours};

}  // namespace

AppStartupNeighbours* SetAppStartupNeighbours(AppStartupNeighbours* neighbours)
{
    return appStartupNeighboursSeam.Set(neighbours);
}

AppStartupNeighbours& TheAppStartupNeighbours()
{
    return *appStartupNeighboursSeam.Get();
}

// The account table's steps, installed by the start-up for the whole run.
StartupExitServices& AccountStartupExitServices()
{
    static AccountStartupServices services;
    return services;
}

void InstallDataFileSectionOwners()
{
    // Without its owner a section of the program data file is only carried through unread: the
    // accounts, marks and lists would never reach the program.
    InstallAccountDataFileSections();
    InstallAccountHistoryDataFileSection();
    InstallAtabDataFileSection();
    InstallMarkDataFileSection();
    InstallSoundDataFileSections();
    InstallMoveMenuDataFileSection();
    InstallKeywordSetsDataFileSection();
    InstallDivisionDataFileSection();
    InstallRsvDueDataFileSection();
    InstallMenuToolDataFileSections();
    InstallExtMenuDataFileSections();
    InstallPopupMenuDataFileSections();
    InstallConversionTableSection();
    InstallPrintSettingsSection();
    // ---- Quick search: the find histories and options of the second data file
    InstallFindReplaceManegerA();
    // ---- (end of quick search)
}
