#include "views/list/reg_list.h"
// The list's side of IMAP4 online mode: whether a server operation may run now, server flags of
// the marked messages, the body of a header-only message fetched on a click, the selection
// rebuilt and uploaded to a server mailbox, and the identities a POP3 select-and-receive run
// carries out.

#include "foundation/mailer_settings.h"
#include "foundation/message_box.h"
#include "foundation/scope_guards.h"
#include "foundation/state_tests.h"
#include "foundation/text_search.h"
#include "mail/account_flags.h"
#include "mail/header_only_text.h"
#include "mail/mail_manager.h"
#include "platform/beep.h"
#include "platform/messages.h"
#include "resources/string_ids.h"
#include "shell/frame_messages.h"
#include "shell/imap_frame_steps.h"
#include "shell/imap_queueing.h"
#include "shell/main_frame.h"
#include "transport/account_table.h"
#include "transport/imap_folder_state.h"
#include "transport/imap_response.h"
#include "transport/pop3_client.h"
#include "transport/worker_threads.h"

#include <memory>

using namespace Qt::StringLiterals;

int ReconstructToServerFlag = 0;

namespace {

// The header line a listed POP3 head carries its server identity in.
constexpr QStringView kUidlHeaderName = u"X-Korvi-Uidl: ";

bool IsImapAccount(int account)
{
    return account >= 0 && TheAccountManager().HasAccountFlag(account, kFlagImap4);
}

// Changes in the folder reach the server: a remote folder of an IMAP4 account in online mode,
// with the setting that carries flags on.
bool CarriesServerFlags(const QString& folder)
{
    return EnSetMflag != 0 && EnImap4Online != 0 && !folder.isEmpty()
           && IsImapAccount(TheAccountManager().GetAccountIndexOfFolder(folder)) && ReadImapFolderRemoteFlag(folder);
}

}  // namespace

bool CRegList::CheckServerReady(bool report) const
{
    if (!CarriesServerFlags(folderPath_))
        return true;
    // Online work of its own may overlap: it runs on the monitor's session, not on a job's.
    if (IsBusy(0) == 0 || IsOnlineOperationBusy(true) != 0)
        return true;
    if (report)
        MessageBoxByStringId(NotWhileCommunicatingStringId, MB_OK | MB_ICONWARNING);
    else
        platform::RefusalBeep();
    return false;
}

bool CRegList::SetServerFlagsOfSelected(int kind, bool set, bool whole)
{
    if (!CarriesServerFlags(folderPath_))
        return true;
    const QStringList ids = CollectServerIds(whole);
    if (ids.isEmpty()) {
        platform::RefusalBeep();
        return false;
    }
    CMainFrame* frame = TheMainFrame();
    if (whole || ids.size() > 1)
        return frame && frame->UpdateImapFlagsOnline(false, folderPath_, ids, kind, set) != 0;
    // One message (reading goes this way): the frame carries it out once the list is done.
    const quintptr flagWord = quintptr(kind) | (set ? kImapAddFlagsBit : 0);
    platform::PostFrameMessage(WM_IMAP_ONLINE_OPERATION, flagWord,
                               std::make_unique<QStringList>(QStringList{folderPath_, ids.first()}));
    return true;
}

void CRegList::FetchBodyOnClick(const QString& text)
{
    if (EnImap4Online == 0 || ImapOnlineOperationFlag != 0 || !IsImapAccount(CurrentAccountIndex)
        || GetSelectedCount() != 1)
        return;
    if (!IsHeaderOnlyText(text) || !IsSelectableRemoteImapFolder(folderPath_))
        return;
    const int item = RowToItem(GetSingleRow(false));
    if (!IsValidItem(item))
        return;
    const MessageListRecord& record = Item(item);
    // The body is fetched by the UID alone, in the mailbox the folder mirrors now.
    const QString id = ServerIdOf(record).section(u'_', 0, 0);
    if (id.isEmpty())
        return;
    platform::PostFrameMessage(WM_IMAP_FOLDER_TEXT_OPERATION, quintptr(item),
                               std::make_unique<QStringList>(QStringList{folderPath_, id, record.messageId}));
}

int CRegList::OnListClick()
{
    leftButton_ = 0;
    if (!IsImapAccount(CurrentAccountIndex) || GetSingleRow(false) < 0)
        return 0;
    QString text;
    ReadSelectionText(&text, true);
    FetchBodyOnClick(text);
    return 0;
}

bool CRegList::ReconstructSelectedToServer(const QString& target, int* result)
{
    *result = 0;
    if (target.isEmpty() || folderPath_.isEmpty())
        return true;
    if (EnImap4Online == 0) {
        platform::RefusalBeep();
        return false;
    }
    const CSetTheFlag reconstructing(ReconstructToServerFlag, 1);
    if (IsBusy(0) != 0) {
        platform::RefusalBeep();
        return false;
    }
    if (MessageBoxByStringId(ReconstructToServerStringId, MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) != IDYES)
        return false;
    if (SelectionHasClosedThread()) {
        MessageBoxByStringId(ClosedThreadInSelectionStringId, MB_OK | MB_ICONWARNING);
        return false;
    }
    const CSetTheFlag operation(ListImapOperationFlag, 1);
    int count = 0;
    QList<int> rowFlags;
    const QStringList texts = TheMailManager().ReconstructSelection(&count, &rowFlags);
    if (count == 0)
        return false;
    CMainFrame* frame = TheMainFrame();
    *result = frame ? frame->UploadToRemoteFolder(target, texts, rowFlags, 1) : 0;
    return false;
}

QStringList CRegList::CollectSelectedUidls(int* count) const
{
    *count = 0;
    const int entries = Pop3SelectionCount();
    if (entries <= 0 || itemCount_ == 0)
        return {};
    CMailManeger& manager = TheMailManager();
    const QString index = manager.ReadFolderIndex(folderPath_);
    // Entry i of the selection belongs to item i.
    QStringList chosen(entries);
    for (int item = 0; item < std::min(entries, itemCount_); ++item) {
        if (!IsValidItem(item) || ThePop3Manager().SelectionAction(item) == 0)
            continue;
        const QString head = manager.ReadMessageText(folderPath_, item, index);
        const QString identity = UnfoldHeaderLines(manager.GetHeaderValue(head, kUidlHeaderName.toString())).trimmed();
        if (identity.isEmpty())
            continue;
        chosen[item] = identity;
        ++*count;
    }
    return *count > 0 ? chosen : QStringList();
}
