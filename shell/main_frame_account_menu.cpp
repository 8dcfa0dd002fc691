// The account pop-up of the tab bar and its commands: an account made current, or (with every
// account in the tree at once) its tree branch opened or closed.

#include "shell/main_frame.h"

#include "foundation/mailer_settings.h"
#include "shell/frame_services.h"
#include "shell/mail_command_targets.h"
#include "transport/account_table.h"
#include "transport/worker_threads.h"

#include <QPoint>

static_assert(kExpandAccountCommand == kSelectAccountCommand + kMaxAccounts
              && kCollapseAccountCommand == kExpandAccountCommand + kMaxAccounts);

bool CMainFrame::IsAccountMenuCommand(int id)
{
    return id >= kSelectAccountCommand && id < kCollapseAccountCommand + kMaxAccounts;
}

bool CMainFrame::OnAccountMenuCommand(int id)
{
    if (!IsAccountMenuCommand(id))
        return false;
    MailCommandTargets& targets = InstalledMailCommandTargets();
    if (id < kExpandAccountCommand) {
        // The list's IMAP4 copy or move would lose the message it is working on.
        if (ListImapOperationFlag != 0) {
            Beep();
            return true;
        }
        RecordFrameCommand(id);
        targets.StoreMessageBeingEdited();
        const int account = id - kSelectAccountCommand;
        if (account != CurrentAccountIndex)
            targets.SelectAccountRoot(account);
        return true;
    }
    // Only the tree of every account has branches of other accounts to open and close.
    if (bSeamlessAccount == 0)
        return true;
    RecordFrameCommand(id);
    if (id < kCollapseAccountCommand)
        targets.ExpandAccountItem(id - kExpandAccountCommand);
    else
        targets.CollapseAccountItem(id - kCollapseAccountCommand);
    return true;
}

bool CMainFrame::OnUpdateAccountMenuCommand(int id, bool* checked) const
{
    // The three ranges lie one after another, an account apart each.
    *checked = IsAccountMenuCommand(id) && (id - kSelectAccountCommand) % kMaxAccounts == CurrentAccountIndex;
    return IsAccountMenuCommand(id);
}

void CMainFrame::OnTabBarContextMenu(const QPoint& globalPos)
{
    // A long operation of the list keeps the account where it is.
    if (ListOperationFlag != 0) {
        Beep();
        return;
    }
    TheAccountManager().BuildAccountMenu(globalPos.x(), globalPos.y(), static_cast<QWidget*>(this));
}
