// Compositions the frame opens beyond the ordinary answers: a new message with the settings of a
// folder the user names, and view windows on the selected messages.

#include "shell/main_frame.h"

#include "foundation/mailer_settings.h"
#include "foundation/message_box.h"
#include "mail/account_flags.h"
#include "mail/folder_properties.h"
#include "mail/mail_manager.h"
#include "mail/parsed_message_record.h"
#include "resources/string_ids.h"
#include "shell/frame_services.h"
#include "shell/frame_shutdown_services.h"
#include "shell/mail_command_targets.h"
#include "transport/account_table.h"

#include <algorithm>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

// The tree's selected folder for a command that takes a folder's properties of the kind,
// confirmed in the folder dialog; empty when the command ends (busy, nothing selected, no such
// properties, cancelled).
QString ChooseFolderWithProperties(int commandId, int kind)
{
    MailCommandTargets& targets = InstalledMailCommandTargets();
    const std::optional<QString> selected = targets.TreeSelectedFolderPath();
    if (!selected || selected->isEmpty())
        return {};
    // The temporary object only tests that properties of this kind exist; what it loads is
    // dropped, and callers get just the folder path.
    if (!CFolderPropertyManeger().LoadForKind(kind, *selected)) {
        MessageBoxByStringId(NoFolderPropertiesStringId, MB_OK | MB_ICONWARNING,
                             TheAccountManager().MakeFolderDisplayPathFromFull(*selected));
        return {};
    }
    QString folder = *selected;
    if (!targets.AskFolderForProperties(commandId, &folder))
        return {};
    // Recorded only once the dialog is confirmed, so a cancelled or refused command leaves no
    // record.
    RecordFrameCommand(commandId);
    return folder;
}

}  // namespace

void CMainFrame::OnNewWithFolderProperties()
{
    // A transfer may be storing into the folder whose settings are asked for.
    if (IsBusy(0) != 0) {
        Beep();
        return;
    }
    const QString folder = ChooseFolderWithProperties(ID_NEW_WITH_FOLDER_PROPERTIES, kFolderPropertyNew);
    if (!folder.isEmpty())
        NewMessageWithFolderProperties(folder);
}

// replyAll picks the command number and is passed on to the reply; both forms look for the same
// kind of folder properties.
void CMainFrame::OnReplyWithFolderProperties(int replyAll)
{
    if (IsBusy(0) != 0) {
        Beep();
        return;
    }
    const QString folder = ChooseFolderWithProperties(
        replyAll ? ID_REPLY_ALL_WITH_FOLDER_PROPERTIES : ID_REPLY_WITH_FOLDER_PROPERTIES, kFolderPropertyReply);
    if (!folder.isEmpty())
        ReplyWithFolderProperties(replyAll, nullptr, folder);
}

// Tests only the selection and the busy state. A folder without properties still leaves the
// command enabled, and the warning comes when it runs.
bool CMainFrame::OnUpdateNewWithFolderProperties() const
{
    const std::optional<QString> selected = InstalledMailCommandTargets().TreeSelectedFolderPath();
    return selected && !selected->isEmpty() && IsBusy(0) == 0;
}

CTesmoDoc* CMainFrame::NewMessageWithFolderProperties(const QString& folder)
{
    CAccountManeger& accounts = TheAccountManager();
    const int account = accounts.GetAccountIndexOfFolderChecked(folder, false);
    // Checked before any document is opened, so this refusal has nothing to close.
    if (account < 0 || !accounts.IsAccountUsed(account)) {
        Beep();
        return nullptr;
    }
    // The account is made current before the document opens, and nothing here switches back if a
    // later step fails.
    accounts.SelectCurrentAccount(account);
    MailCommandTargets& targets = InstalledMailCommandTargets();
    CTesmoDoc* doc = targets.OpenComposerDocument();
    if (!doc)
        return nullptr;
    // The document is already open at this point, so a failed fill has to close it again or an
    // empty composition would stay behind.
    if (!targets.FillFromFolderProperties(doc, account, folder)) {
        targets.CloseComposer(doc);
        return nullptr;
    }
    SetComposerTitle(doc, TitleNew, nullptr, 1);
    StartComposerEditing(targets, doc, (FrameAccountFlags(account) & kFlagAllowHtml) != 0 && NotAutoNew == 0);
    return doc;
}

void CMainFrame::OpenMessagesInViews()
{
    MailCommandTargets& targets = InstalledMailCommandTargets();
    int count = targets.SelectedMessageCount();
    if (count > UnitOpeningCount) {
        Beep();
        // With 30 messages selected and a limit of 10, the frame beeps and goes on with 10. A
        // limit of 0 or less leaves nothing to open, and the command ends below without being
        // recorded.
        count = std::max(UnitOpeningCount, 0);
    }
    if (count <= 0)
        return;
    RecordFrameCommand(ID_OPEN_MESSAGE_WINDOW);
    const QString folder = targets.ListFolderPath();
    CMailManeger& manager = TheMailManager();
    int row = -1;
    for (int done = 0; done < count; ++done) {
        QString text;
        int item = -1;
        // The row is the cursor of the walk: -1 starts it, each returned row is handed to the next
        // call, and a negative one ends the loop early.
        row = targets.ReadNextSelectedMessage(row, &text, &item);
        if (row < 0)
            break;
        // The record is large: on the heap.
        auto header = std::make_unique<ParsedMessageRecord>();
        // A message that cannot be parsed is skipped but still counts towards the total, so fewer
        // windows than count may open.
        if (!manager.ParseMessageHeader(text, *header, false, false))
            continue;
        CTesmoDoc* doc = targets.OpenMessageView(text, folder, item);
        if (!doc)
            continue;
        SetComposerTitle(doc, TitleView, &header->subject, 1);
    }
}

// The flag is turned round for the service: forced 1 is passed as 0, and forced 0 as 1. On a 0
// result OnClose gives up hiding to the tray and refuses the close.
int CMainFrame::CloseAllComposers(int forced)
{
    return InstalledFrameCompositionServices().CloseAllCompositions(forced ? 0 : 1) ? 1 : 0;
}
