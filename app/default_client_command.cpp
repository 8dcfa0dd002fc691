/*
 * Passes the default-client settings from the global variables through a modal dialog and back.
 * The account lists must be filled before the dialog runs, since it builds its account lines from
 * them when shown. Cancel leaves the settings as they were; OK stores them, and registration then
 * uses the account number just stored.
 */
#include "app/default_client_command.h"

#include "app/default_client_dialog.h"
#include "foundation/account_records.h"
#include "foundation/mailer_settings.h"
#include "foundation/message_box.h"
#include "foundation/registry.h"
#include "foundation/state_tests.h"
#include "shell/main_frame.h"
#include "transport/account_table.h"

namespace {

constexpr int kRegistrationFailedMessage = 59961;

}  // namespace

void RunDefaultClientCommand()
{
    CDefaultClientDialog dialog(TheMainFrame());
    const CAccountManeger& accounts = TheAccountManager();
    // The accounts the tree shows; news and board accounts open no mailto: link.
    for (int slot = 0; slot < kMaxAccounts; ++slot) {
        if (!accounts.IsAccountUsed(slot) || !IsMailAccount(slot))
            continue;
        // Slot and name are appended together, so one index means the same account in both lists.
        dialog.m_accounts.append(slot);
        dialog.m_accountNames.append(accounts.GetAccountName(slot));
    }
    dialog.m_mailer = DoDefaultMailer;
    dialog.m_newsReader = DoDefaultNewsReader;
    dialog.m_browser = TargetBrowser;
    dialog.m_chosenAccount = MailtoAccountNum;
    if (dialog.DoModal() != platform::IDOK)
        return;
    DoDefaultMailer = dialog.m_mailer;
    DoDefaultNewsReader = dialog.m_newsReader;
    TargetBrowser = dialog.m_browser;
    MailtoAccountNum = dialog.m_chosenAccount;
    // A failed registration only shows the message; the stored settings stay.
    if (DoDefaultMailer != 0 && !RegisterAsMailClient(MailtoAccountNum))
        MessageBoxByStringId(kRegistrationFailedMessage, MB_OK | MB_ICONWARNING);
}
