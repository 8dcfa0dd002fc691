// The frame's side of the tab bar: its tabs built from the account, the tab-bar list and the open
// compositions, the choice of a tab, a tab's menu, and the command that adds a tab.

#include "shell/main_frame.h"

#include "foundation/address_text.h"
#include "foundation/frame_settings.h"
#include "foundation/mailer_settings.h"
#include "resources/menu_table_widgets.h"
#include "shell/atab_dialog_box.h"
#include "shell/atab_manager.h"
#include "shell/frame_services.h"
#include "shell/mail_command_targets.h"
#include "platform/modal.h"
#include "shell/tab_bar.h"
#include "transport/account_table.h"
#include "transport/worker_threads.h"

#include <QAction>
#include <QMdiSubWindow>
#include <QMenu>

#include <vector>

namespace {

// The open compositions in the template's order, at most as many as have a tab.
std::vector<CTesmoDoc*> OpenCompositions()
{
    std::vector<CTesmoDoc*> documents;
    FrameMessageTargets& targets = InstalledFrameMessageTargets();
    for (int position = 0; position < kMaxCompositionTabs; ++position) {
        CTesmoDoc* document = targets.ComposerDocumentAt(position);
        if (!document)
            break;
        documents.push_back(document);
    }
    return documents;
}

}  // namespace

void CMainFrame::RebuildTabBar()
{
    if (!tabBar_)
        return;
    const std::vector<CTesmoDoc*> documents = OpenCompositions();
    std::vector<CompositionTab> tabs;
    ListCompositions(&tabs);
    const int account = FrameCurrentAccount();
    tabBar_->Rebuild(TheAccountManager().GetAccountName(account), account, tabs);
    ShowFilledBar(tabBar_, DisplayTabBar != 0);
    // The active window's tab: a composition's, else the fixed tab last selected.
    const QMdiSubWindow* active = GetActiveComposerFrame();
    int selected = tabBar_->SelectedFixedTab() < tabBar_->FixedTabCount() ? tabBar_->SelectedFixedTab() : 0;
    if (active) {
        CTesmoDoc* activeDocument = InstalledCompositionServices().DocumentOf(active);
        for (size_t i = 0; i < documents.size(); ++i) {
            if (documents[i] == activeDocument)
                selected = tabBar_->FixedTabCount() + int(i);
        }
    }
    tabBar_->SelectTab(selected);
}

int CMainFrame::ListCompositions(std::vector<CompositionTab>* tabs) const
{
    FrameMessageTargets& targets = InstalledFrameMessageTargets();
    tabs->clear();
    for (CTesmoDoc* document : OpenCompositions()) {
        CompositionTab tab = targets.ComposerTabOf(document);
        // The sender the document joins to its title makes the tab too wide to tell tabs apart.
        tab.title = CutBeforeFromMarker(tab.title);
        tabs->push_back(std::move(tab));
    }
    return int(tabs->size());
}

void CMainFrame::UpdateDocumentTab(int state, CTesmoDoc* document)
{
    // The composer documents' tabs follow the tab-bar list's own; only the first
    // kMaxCompositionTabs documents have one.
    if (!tabBar_ || !document)
        return;
    const std::vector<CTesmoDoc*> documents = OpenCompositions();
    for (size_t position = 0; position < documents.size(); ++position) {
        if (documents[position] == document) {
            tabBar_->SetDocumentTabImage(state != 0, FirstDocumentTabIndex + int(position),
                                         InstalledFrameMessageTargets().ComposerTabOf(document).marked);
            return;
        }
    }
}

void CMainFrame::SelectDocumentTab(CTesmoDoc* document)
{
    if (!tabBar_)
        return;
    RebuildTabBar();
    if (!document) {
        tabBar_->SelectTab(tabBar_->SelectedFixedTab());
        return;
    }
    const std::vector<CTesmoDoc*> documents = OpenCompositions();
    for (size_t i = 0; i < documents.size(); ++i) {
        if (documents[i] == document)
            tabBar_->SelectTab(tabBar_->FixedTabCount() + int(i));
    }
}

void CMainFrame::OnTabChosen(int tab)
{
    if (!tabBar_)
        return;
    const int fixed = tabBar_->FixedTabCount();
    if (tab < fixed) {
        ActivateMailWindow();
        InstalledMailCommandTargets().StoreMessageBeingEdited();
        currentTab_ = tab;
        if (tab == 0) {
            // The tab keeps the account it was made for: a label may be shared by two accounts.
            const int account = tabBar_->MailTabAccount();
            if (TheAccountManager().IsAccountUsed(account) && account != FrameCurrentAccount())
                OpenTabEntry(account, 1);
            return;
        }
        tabBar_->switching = true;
        OpenTabEntry(tab - 1, 0);
        tabBar_->switching = false;
        return;
    }
    const std::vector<CTesmoDoc*> documents = OpenCompositions();
    const int position = tab - fixed;
    if (position >= 0 && size_t(position) < documents.size())
        InstalledFrameMessageTargets().ActivateComposerDocument(documents[size_t(position)]);
}

void CMainFrame::OnTabMenu(int tab, const QPoint& globalPos)
{
    if (!tabBar_)
        return;
    if (tab < tabBar_->FixedTabCount()) {
        currentTab_ = tab;
        OnTabBarContextMenu(globalPos);
        return;
    }
    QMenu menu(this);
    FillMenuFromTable(menu, WindowBarMenuTable());
    QAction* chosen = menu.exec(globalPos);
    if (!chosen)
        return;
    // The items act on the composition just activated: its frame owns them with EnEditFrame, the
    // main frame's router otherwise; both reach the active composition.
    if (commandRouter_)
        commandRouter_(chosen->data().toInt());
}

QString CMainFrame::TabBarPathToAdd() const
{
    const QString folder = InstalledAutoForwardListServices().ListFolderPath();
    if (!folder.isEmpty())
        return StripDataFolderPrefix(folder);
    return StripDataFolderPrefix(TheAccountManager().GetAccountFolderPath(FrameCurrentAccount()));
}

void CMainFrame::OnAddToTabBar()
{
    CAtabManeger& list = TheAtabManager();
    const QString added = TabBarPathToAdd();
    CAtabDialog dialog(this);
    dialog.count = std::clamp(list.count, 0, kMaxTabEntries);
    for (int i = 0; i < dialog.count; ++i) {
        dialog.path[size_t(i)] = list.path[size_t(i)];
        dialog.position[size_t(i)] = list.position[size_t(i)];
    }
    if (dialog.count >= kMaxTabEntries) {
        Beep();
    } else if (!added.isEmpty() && list.FindEntry(added) < 0) {
        dialog.path[size_t(dialog.count)] = added;
        dialog.position[size_t(dialog.count)] = AccountFolderRef();
        ++dialog.count;
    }
    dialog.selectLine = -1;
    for (int i = 0; i < dialog.count; ++i) {
        if (dialog.path[size_t(i)].compare(added, Qt::CaseInsensitive) == 0)
            dialog.selectLine = i;
    }
    dialog.imageFlag = EnAtabImage;
    if (dialog.DoModal() != platform::IDOK)
        return;
    EnAtabImage = dialog.imageFlag;
    for (int i = 0; i < dialog.count; ++i) {
        list.path[size_t(i)] = dialog.path[size_t(i)];
        list.position[size_t(i)] = dialog.position[size_t(i)];
    }
    list.count = dialog.count;
    FirstDocumentTabIndex = list.count + 1;
    RebuildTabBar();
}
