// The folder tree's jump to a newsgroup named by a news URL.

#include "app/news_links.h"

#include "app/child_frame_window.h"
#include "app/tesmo_app.h"
#include "foundation/data_folder.h"
#include "foundation/mailer_settings.h"
#include "foundation/message_box.h"
#include "mail/account_flags.h"
#include "platform/beep.h"
#include "resources/string_ids.h"
#include "shell/main_frame.h"
#include "transport/account_table.h"
#include "transport/nntp_client.h"
#include "transport/news_url.h"
#include "views/tree/folder_tree.h"
#include "views/tree/folder_tree_model.h"

namespace {

// A group name this long is not named back in the not-found message.
constexpr qsizetype kMaxNamedGroupLength = 150;
// The server as the new-account question shows it.
constexpr qsizetype kMaxAskedServerLength = 70;

// The news accounts whose roots are in the tree, in tree order.
std::vector<int> TreeNewsAccounts(CFolderTree& tree)
{
    std::vector<int> accounts;
    FolderTreeModel* model = tree.TreeModel();
    // A tree without a model yields an empty list, so the caller's loop simply finds no account.
    if (!model)
        return accounts;
    for (int i = 0; i < model->TopLevelCount(); ++i) {
        const int account = tree.GetAccountIndexOfItem(model->TopLevelItem(i));
        // The index is tested first, so a root with a negative account index never reaches the
        // flag lookup.
        if (account >= 0 && (TheAccountManager().AccountFlags(account) & kFlagNews))
            accounts.push_back(account);
    }
    return accounts;
}

}  // namespace

// The first account that has the folder settles the matter; later ones are not tried even if
// selecting fails. With news accounts 2 and 5 and the folder only under 5, account 2 is skipped
// and 5 selected. A root that cannot be selected gives 0, a folder that cannot still gives 1.
int SelectNewsGroupFolder(CFolderTree& tree, const QString& group)
{
    for (int account : TreeNewsAccounts(tree)) {
        const QString folder = NewsViews().MakeNewsGroupFolderPath(account, group);
        if (!NewsViews().FolderExists(folder))
            continue;
        if (!tree.SelectAccountRoot(account)) {
            platform::RefusalBeep();
            return 0;
        }
        if (!tree.SelectFolderByPath(folder, true))
            platform::RefusalBeep();
        return 1;
    }
    return 0;
}

void CreateNewsAccountForServer(CMainFrame& frame, const QString& server, int port)
{
    // The frame is asked to fill in server and port only once an account has really been added.
    if (CFolderTree::AddNewAccount())
        frame.MakeAccountNewsAccount(server, port);
}

bool OpenNewsUrl(CTesmoApp& app, const QString& url)
{
    QString server, group, article;
    // Stays -1 unless the parser sets a port.
    int port = -1;
    if (!ParseNewsUrl(url, &server, &group, &port, &article))
        return false;
    // The tree is required for all kinds of URL, the article jump included.
    CFolderTree* tree = app.mailWindow ? app.mailWindow->Tree() : nullptr;
    if (!tree)
        return false;
    bool shown = false;
    // A server takes precedence over a group, and a group over an article.
    if (!server.isEmpty()) {
        shown = app.mainFrame && app.mainFrame->OpenNewsGroupOnServer(server, port, group) != 0;
        // Asked only when the group could not be opened. Answering yes creates the account, yet
        // the result stays false because no group has been shown.
        if (!shown && app.mainFrame
            && MessageBoxByStringId(NewsAccountForServerStringId, MB_YESNO | MB_ICONQUESTION,
                                    server.left(kMaxAskedServerLength))
                   == IDYES)
            CreateNewsAccountForServer(*app.mainFrame, server, port);
    } else if (!group.isEmpty()) {
        shown = SelectNewsGroupFolder(*tree, group) != 0;
        // A name of 149 characters is still quoted in the message; one of 150 fails without a box.
        if (!shown && group.size() < kMaxNamedGroupLength)
            MessageBoxByStringId(NewsGroupNotFoundStringId, MB_OK | MB_ICONWARNING, group);
    } else if (!article.isEmpty() && app.mainFrame) {
        // A Message-Id is written in angle brackets, so abc@host is looked up as <abc@host>.
        app.mainFrame->JumpToMessageId(MessageIdJumpType, QString(u'<') + article + u'>', 1);
        shown = true;
    }
    // The mail window comes forward even when nothing was found, after any box has been answered.
    if (app.mainFrame)
        app.mainFrame->ActivateMailWindow();
    return shown;
}
