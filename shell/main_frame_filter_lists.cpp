// The spam-list and reject-list commands of the mail window: the list dialogs opened with the
// selected message's texts offered as new entries, and the spam list's follow-up that takes the
// message to the trash.

#include "shell/main_frame.h"

#include "foundation/mailer_settings.h"
#include "mail/folder_views.h"
#include "mail/html_text.h"
#include "mail/mail_manager.h"
#include "platform/seam.h"
#include "shell/frame_services.h"
#include "shell/mail_command_targets.h"

namespace {

RuleListDialogs neutralRuleListDialogs;
platform::Seam<RuleListDialogs> ruleListDialogsSeam{"RuleListDialogs"};

RuleListDialogs& TheRuleListDialogs()
{
    RuleListDialogs* dialogs = ruleListDialogsSeam.Installed();
    return dialogs ? *dialogs : neutralRuleListDialogs;
}

// The longest text a spam-list entry is offered from the reading view or the body.
constexpr qsizetype kSpamBodyTextLimit = 100;

// The selected message's text; empty when none could be read.
QString SelectedMessageText(MailCommandTargets& targets)
{
    QString text;
    int item = -1;
    if (targets.ReadNextSelectedMessage(-1, &text, &item) < 0)
        return {};
    return text;
}

}  // namespace

RuleListDialogs* SetRuleListDialogs(RuleListDialogs* dialogs)
{
    return ruleListDialogsSeam.Set(dialogs);
}

QString SpamListBodyText(const QString& selection, const QString& messageText)
{
    QString text = selection.left(kSpamBodyTextLimit);
    if (const qsizetype lineEnd = text.indexOf(u'\r'); lineEnd >= 0)
        text.truncate(lineEnd);
    if (const qsizetype lineEnd = text.indexOf(u'\n'); lineEnd >= 0)
        text.truncate(lineEnd);
    if (const qsizetype tab = text.indexOf(u'\t'); tab >= 0)
        text.truncate(tab);
    if (!text.isEmpty())
        return text;
    const QString url = FindFirstForeignUrl(messageText);
    return url.size() > kSpamBodyTextLimit ? QString() : url;
}

int CMainFrame::OpenRejectListDialog(const FilterFieldTexts* newEntries)
{
    return TheRuleListDialogs().OpenRejectListDialog(newEntries);
}

int CMainFrame::OpenSpamListDialog(const FilterFieldTexts* newEntries)
{
    return TheRuleListDialogs().OpenSpamListDialog(newEntries);
}

int CMainFrame::AddSendersToSpamList(const FilterFieldTexts* fields)
{
    return OpenSpamListDialog(fields);
}

bool CMainFrame::OnUpdateAddSelectedToLists() const
{
    MailCommandTargets& targets = InstalledMailCommandTargets();
    return targets.ListExists() && IsBusy(0) == 0 && targets.SelectedMessageCount() == 1;
}

void CMainFrame::OnAddSelectedToRejectList()
{
    RecordFrameCommand(ID_ADD_SELECTED_TO_REJECT_LIST);
    if (!OnUpdateAddSelectedToLists())
        return;
    const QString text = SelectedMessageText(InstalledMailCommandTargets());
    if (text.isEmpty())
        return;
    FilterFieldTexts fields;
    CMailManeger manager;
    manager.GetFilterFields(text, &fields);
    OpenRejectListDialog(&fields);
}

void CMainFrame::OnAddSelectedToSpamList()
{
    RecordFrameCommand(ID_ADD_SELECTED_TO_SPAM_LIST);
    if (!OnUpdateAddSelectedToLists())
        return;
    MailCommandTargets& targets = InstalledMailCommandTargets();
    const QString text = SelectedMessageText(targets);
    if (text.isEmpty())
        return;
    FilterFieldTexts fields;
    CMailManeger manager;
    manager.GetFilterFields(text, &fields);
    // The spam list's fifth item is the body, not the Received path.
    fields[4] = SpamListBodyText(targets.ViewSelectedText(), text);
    if (AddSendersToSpamList(&fields) == 0 || ToTrashCurrentSelected == 0)
        return;
    const QString folder = targets.ListFolderPath();
    const FolderViews* views = GetFolderViews();
    if (views && views->IsTrashFolderPath(folder))
        return;
    targets.DeleteSelectedFromList();
}
