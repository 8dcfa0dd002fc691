// The folder tree's jump to a newsgroup named by a news URL.

#include "app/news_links.h"

#include "app/child_frame_window.h"
#include "app/tesmo_app.h"
#include "foundation/data_folder.h"
#include "platform/beep.h"
#include "shell/main_frame.h"
#include "mail/account_flags.h"
#include "transport/account_table.h"
#include "transport/nntp_client.h"
#include "transport/news_url.h"
#include "views/tree/folder_tree.h"
#include "views/tree/folder_tree_model.h"

namespace {

// The news accounts whose roots are in the tree, in tree order.
std::vector<int> TreeNewsAccounts(CFolderTree& tree)
{
    std::vector<int> accounts;
    FolderTreeModel* model = tree.TreeModel();
    if (!model)
        return accounts;
    for (int i = 0; i < model->TopLevelCount(); ++i) {
        const int account = tree.GetAccountIndexOfItem(model->TopLevelItem(i));
        if (account >= 0 && (TheAccountManager().AccountFlags(account) & kFlagNews))
            accounts.push_back(account);
    }
    return accounts;
}

bool SelectGroupOfAccount(CFolderTree& tree, int account, const QString& group)
{
    const QString folder = NewsViews().MakeNewsGroupFolderPath(account, group);
    if (!NewsViews().FolderExists(folder))
        return false;
    if (!tree.SelectAccountRoot(account) || !tree.SelectFolderByPath(folder, true)) {
        platform::RefusalBeep();
        return false;
    }
    return true;
}

}  // namespace

bool OpenNewsUrl(CTesmoApp& app, const QString& url)
{
    QString server, group, article;
    int port = -1;
    if (!ParseNewsUrl(url, &server, &group, &port, &article))
        return false;
    CFolderTree* tree = app.mailWindow ? app.mailWindow->Tree() : nullptr;
    if (!tree)
        return false;
    bool selected = false;
    if (group.isEmpty()) {
        // A jump to an article by its Message-Id is not built yet: nothing is selected.
    } else if (!server.isEmpty()) {
        // A server the accounts do not know would be offered as a new news account; that dialog is
        // not built yet.
        if (const int account = TheAccountManager().FindNewsAccountByServer(server, port); account >= 0)
            selected = SelectGroupOfAccount(*tree, account, group);
    } else {
        for (int account : TreeNewsAccounts(*tree))
            if ((selected = SelectGroupOfAccount(*tree, account, group)))
                break;
    }
    if (app.mainFrame)
        app.mainFrame->ActivateMailWindow();
    return selected;
}
