// The tab-bar commands of the frame (next, previous, select, delete) over the tab-bar list, the
// opening of a tab's entry, and the news links that select a newsgroup's folder or make the
// current account a news account of the link's server.

#include "shell/main_frame.h"

#include "extensions/menu_tool_manager.h"
#include "foundation/message_box.h"
#include "foundation/window_helpers_widgets.h"
#include "mail/account_flags.h"
#include "mail/mail_manager.h"
#include "platform/messages.h"
#include "shell/atab_manager.h"
#include "shell/frame_services.h"
#include "shell/navigation_targets.h"
#include "shell/tab_bar.h"
#include "transport/account_table.h"
#include "transport/nntp_client.h"
#include "transport/worker_threads.h"

using namespace Qt::StringLiterals;

namespace {

// Tab 0 stands for the mail window and tab n for entry n - 1 of the shared tab-bar list, so code
// here keeps converting between the two numberings. A command id passes through OnTabCommand,
// which edits the list or picks a tab number for SelectTab; that brings up the mail window and
// lets OpenTabEntry turn the entry into an account and a folder for the navigation targets. News
// links take a separate path: they find a matching news account and select the group's folder, or
// fill in the current account's news record.
constexpr int kDefaultNntpPort = 119;
// The longest group name the not-found message is shown for.
constexpr qsizetype kMaxShownGroupName = 149;

}  // namespace

// Steps right and wraps to the mail window after the last entry. With 3 entries, 2 gives 3 and 3
// gives 0. An empty list or a negative current tab also gives 0.
int NextTabNumber(int current, int count)
{
    if (count <= 0 || current < 0)
        return 0;
    return current + 1 > count ? 0 : current + 1;
}

// Steps left and wraps from the mail window to the last entry. With 3 entries, 1 gives 0 and 0
// gives 3; a current tab beyond the list also lands on 3. A negative count is treated as 0.
int PreviousTabNumber(int current, int count)
{
    if (count > 0 && current >= 1 && current <= count)
        return current - 1;
    return std::max(count, 0);
}

bool CMainFrame::IsTabCommand(int id)
{
    return id == ID_ADD_TO_TAB_BAR || id == ID_DELETE_TAB || id == ID_NEXT_TAB || id == ID_PREVIOUS_TAB
           || (id >= ID_SELECT_TAB_FIRST && id <= ID_SELECT_TAB_LAST);
}

bool CMainFrame::OnUpdateTabCommand(int id) const
{
    const int count = TheAtabManager().count;
    if (id == ID_ADD_TO_TAB_BAR)
        return ListOperationFlag == 0;
    // Tab 0, the mail window, has no entry behind it and cannot be deleted.
    if (id == ID_DELETE_TAB)
        return currentTab_ >= 1 && currentTab_ - 1 < count;
    // Both stay enabled with an empty list, where the wrap-around simply yields tab 0.
    if (id == ID_NEXT_TAB || id == ID_PREVIOUS_TAB)
        return true;
    const int tab = id - ID_SELECT_TAB_FIRST;
    return tab == 0 || tab - 1 < count;
}

// Returns false just for ids that are not tab commands. A tab command counts as handled even when
// it changes nothing, such as deleting while the mail window is current.
bool CMainFrame::OnTabCommand(int id)
{
    if (!IsTabCommand(id))
        return false;
    RecordFrameCommand(id);
    CAtabManeger& tabs = TheAtabManager();
    if (id == ID_ADD_TO_TAB_BAR) {
        OnAddToTabBar();
    } else if (id == ID_NEXT_TAB) {
        SelectTab(NextTabNumber(currentTab_, tabs.count));
    } else if (id == ID_PREVIOUS_TAB) {
        SelectTab(PreviousTabNumber(currentTab_, tabs.count));
    } else if (id == ID_DELETE_TAB) {
        const int entry = currentTab_ - 1;
        if (entry < 0 || entry >= tabs.count)
            return true;
        // path and position are parallel arrays and must move together. Deleting entry 1 of 4
        // copies entries 2 and 3 down to 1 and 2; the count becomes 3 and the vacated slot 3 is
        // cleared.
        for (int i = entry; i + 1 < tabs.count; ++i) {
            tabs.path[size_t(i)] = tabs.path[size_t(i) + 1];
            tabs.position[size_t(i)] = tabs.position[size_t(i) + 1];
        }
        --tabs.count;
        tabs.path[size_t(tabs.count)].clear();
        tabs.position[size_t(tabs.count)] = AccountFolderRef();
        // Document tabs follow the mail window and the entries, so 3 remaining entries give index
        // 4.
        FirstDocumentTabIndex = tabs.count + 1;
        // The active window's tab: the mail window's.
        currentTab_ = 0;
        if (tabBar_)
            tabBar_->SelectTab(0);
        RebuildTabBar();
    } else if (const int tab = id - ID_SELECT_TAB_FIRST; tab < tabs.count + 1) {
        SelectTab(tab);
    }
    return true;
}

// A tab of 0 or less means the mail window, which needs no entry opened. For the others the mail
// window is activated before the entry's folder is selected in it.
void CMainFrame::SelectTab(int tab)
{
    if (tabBar_)
        tabBar_->SelectTab(std::max(tab, 0));
    if (tab <= 0) {
        currentTab_ = 0;
        ActivateMailWindow();
        return;
    }
    currentTab_ = tab;
    ActivateMailWindow();
    OpenTabEntry(tab - 1, 0);
}

// With byAccount 0 the first argument is an entry index in the tab list; otherwise it is an
// account index, and that account's inbox is opened with no saved position. Returns 1 once the
// folder is selected and 0 when a check or a selection fails.
int CMainFrame::OpenTabEntry(int tabOrAccount, int byAccount)
{
    CAtabManeger& tabs = TheAtabManager();
    CAccountManeger& accounts = TheAccountManager();
    QString folder;
    const AccountFolderRef* position = nullptr;
    int account = tabOrAccount;
    if (byAccount == 0) {
        if (tabOrAccount < 0 || tabOrAccount >= tabs.count)
            return 0;
        // A stored path that climbs out of the data folder names nothing of ours.
        if (!CAtabManeger::IsContainedEntryPath(tabs.path[size_t(tabOrAccount)]))
            return 0;
        const QString path = MakeDataFolderPath(tabs.path[size_t(tabOrAccount)]);
        account = accounts.GetAccountIndexOfFolder(path);
        // A path that is not a folder entry leaves folder empty, and the account's inbox is used
        // further down.
        if (CAtabManeger::IsFolderEntryPath(path))
            folder = path;
        position = &tabs.position[size_t(tabOrAccount)];
    }
    // Covers both sources of the index: the account looked up from the path and the one the caller
    // passed in.
    if (!accounts.IsAccountUsed(account))
        return 0;
    if (folder.isEmpty())
        folder = accounts.GetInboxFolderPath(account);
    NavigationTargets& targets = InstalledNavigationTargets();
    // The tree selects a folder of the current account only: another account's tab makes its
    // account current first.
    if (account != FrameCurrentAccount() && !targets.SelectAccountRoot(account))
        return 0;
    if (!targets.SelectFolderByPath(folder))
        return 0;
    // An item index of -1 means no message was saved with the entry, so selecting the folder is
    // enough.
    if (position && position->itemIndex != -1) {
        const auto& view = position->viewPosition;
        TheMailManager().ShowMessageInFolder(folder, position->itemIndex, view[0], view[1], view[2]);
    }
    return 1;
}

// Returns 1 once the account's root is selected, even if the group is then not found; 0 means
// there was no folder tree, no matching account or no selection. A port of -1 stands for the
// default, 119.
int CMainFrame::OpenNewsGroupOnServer(const QString& server, int port, const QString& group)
{
    NewsViewServices& views = NewsViews();
    if (!views.FolderTreeExists())
        return 0;
    const int account = TheAccountManager().FindNewsAccountByServer(server, port == -1 ? kDefaultNntpPort : port);
    if (account < 0)
        return 0;
    NavigationTargets& targets = InstalledNavigationTargets();
    if (!targets.SelectAccountRoot(account)) {
        Beep();
        return 0;
    }
    const QString folder = views.MakeNewsGroupFolderPath(account, group);
    if (!folder.isEmpty() && views.FolderExists(folder)) {
        if (!targets.SelectFolderByPath(folder))
            Beep();
    } else if (!group.isEmpty() && group.size() <= kMaxShownGroupName) {
        MessageBoxText(u"ニュースグループ、\"%1\"は見つかりません。"_s.arg(group), MB_OK | MB_ICONINFORMATION);
    }
    return 1;
}

// Converts the current account, provided it is in use and its root can be selected.
int CMainFrame::MakeAccountNewsAccount(const QString& server, int port)
{
    CAccountManeger& accounts = TheAccountManager();
    const int account = FrameCurrentAccount();
    if (!InstalledNavigationTargets().SelectAccountRoot(account) || !accounts.IsAccountUsed(account))
        return 0;
    AccountTableSlot* slot = accounts.Slot(account);
    AccountNewsRecord* news = accounts.NewsRecord(account);
    // One filled field among server, user and password is enough to refuse, so existing news
    // settings are not overwritten.
    if (!slot || !news || !news->newsServer.isEmpty() || !news->newsUserId.isEmpty() || !news->newsPassword.isEmpty())
        return 0;
    accounts.SetAccountFlag(account, true, kFlagNews);
    accounts.SetAccountFlag(account, false, kFlagWebBoard);
    news->newsServer = server;
    if (port != -1)
        news->nntpPort = port;
    // Posted rather than called, so the settings command is handled after the record has been
    // filled and this method has returned.
    platform::PostFrameMessage(WM_COMMAND, kAccountSettingsCommand, 0);
    return 1;
}
