// Compaction and duplicate deletion over a range of folders.

#include "app/folder_maintenance.h"

#include "app/escape_key_watch.h"

#include "foundation/account_records.h"
#include "foundation/busy_state.h"
#include "foundation/mailer_settings.h"
#include "foundation/message_box.h"
#include "foundation/scope_guards.h"
#include "mail/account_flags.h"
#include "mail/dd_message_dialog.h"
#include "mail/do_compaction_dialog.h"
#include "mail/duplicate_messages.h"
#include "mail/folder_index_text.h"
#include "mail/mail_manager.h"
#include "mail/message_list_records.h"
#include "platform/beep.h"
#include "resources/string_ids.h"
#include "resources/string_table.h"
#include "shell/frame_services.h"
#include "shell/main_frame.h"
#include "transport/account_table.h"
#include "transport/worker_threads.h"
#include "views/list/purge_progress.h"
#include "views/list/reg_list.h"
#include "views/tree/folder_tree.h"

#include <QCoreApplication>
#include <QDirIterator>
#include <QFileInfo>
#include <QStatusBar>

using namespace Qt::StringLiterals;

namespace {

// The status bar's first pane, when the frame is there.
void ShowProgress(const QString& text)
{
    if (CMainFrame* frame = TheMainFrame())
        frame->ShowStatusText(text);
}

// The folder's compaction text with the part of its kept messages copied so far, drawn at once:
// the copy holds the interface thread, so no event may run before it ends.
void ShowCompactionProgress(const QString& text, qint64 copied, qint64 total)
{
    CMainFrame* frame = TheMainFrame();
    if (!frame || total <= 0)
        return;
    // Integer division cuts the fraction: 150 of 400 copied shows 37%. Reaching 100% takes the
    // full total.
    frame->ShowStatusText(text + u"  %1%"_s.arg(copied * 100 / total));
    if (QStatusBar* bar = frame->statusBar())
        bar->repaint();
}

bool CurrentAccountIsImap()
{
    return TheAccountManager().HasAccountFlag(CurrentAccountIndex, kFlagImap4);
}

}  // namespace

QStringList FoldersOfAccount(int account)
{
    QStringList folders;
    const QString root = TheAccountManager().GetAccountFolderPath(account);
    if (root.isEmpty())
        return folders;
    // Folders are found by their .ctx files, at any depth below the account's folder. Hidden files
    // are asked for explicitly, as QDirIterator leaves them out otherwise.
    QDirIterator it(root, {u"*.ctx"_s}, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext())
        folders << it.next();
    // QDirIterator promises no order, so the paths are sorted to give the same sequence on every
    // run.
    folders.sort();
    return folders;
}

QStringList FoldersInRange(int range)
{
    CRegList* list = TheRegList();
    CFolderTree* tree = TheFolderTree();
    switch (range) {
    case kRangeShownFolder:
        // With no folder shown the range is empty, and a run over it ends as done without touching
        // a file.
        return list && !list->GetFolderPath().isEmpty() ? QStringList{list->GetFolderPath()} : QStringList();
    case kRangeSelectedAndBelow: {
        const QString selected = tree ? tree->GetSelectedFolderPath() : QString();
        if (selected.isEmpty())
            return {};
        const int account = TheAccountManager().GetAccountIndexOfFolder(selected);
        QStringList folders;
        // The account's whole sorted list is filtered, so the selected folder and those inside it
        // keep their sorted order.
        for (const QString& folder : FoldersOfAccount(account))
            if (folder == selected || CFolderTree::IsPathInsideFolder(folder, selected))
                folders << folder;
        return folders;
    }
    case kRangeCurrentAccount:
        return FoldersOfAccount(CurrentAccountIndex);
    case kRangeAllAccounts: {
        QStringList folders;
        int accounts[kMaxAccounts] = {};
        // The tree fills the array from the front and answers how many entries count. Without a
        // tree that number is 0 and the result is empty.
        const int roots = tree ? tree->GetAccountIndexesOfRoots(accounts) : 0;
        for (int i = 0; i < roots; ++i)
            folders << FoldersOfAccount(accounts[i]);
        return folders;
    }
    default:
        return {};
    }
}

// ---- Compaction

bool CompactionAllowed()
{
    const CRegList* list = TheRegList();
    return list && !list->GetFolderPath().isEmpty() && CommunicatingFlag == 0 && SelectiveReceiveFlag == 0
           && PatrolReceiveFlag == 0 && TourReceiveFlag == 0 && DialingFlag == 0;
}

void OnCompaction()
{
    CRegList* list = TheRegList();
    if (!CompactionAllowed()) {
        platform::RefusalBeep();
        return;
    }
    list->FlushBeforeFolderChange(list->GetFolderPath());
    // The periodic receive and the scheduled send wait while it runs.
    const CSetTheFlag operation(FrameOperationFlag, 0);
    // The range is asked with the operation flag already held, so background transfers wait during
    // the dialog too. A negative answer is a cancel: nothing is recorded or compacted.
    const int range = AskCompactionRange();
    if (range < 0)
        return;
    RecordFrameCommand(33115);
    CompactFolders(range);
}

void OnCompactCurrentFolder()
{
    CRegList* list = TheRegList();
    if (IsBusy(0) != 0 || !list) {
        platform::RefusalBeep();
        return;
    }
    // A list without a folder is left quietly, with no beep, unlike the busy case above.
    if (list->GetFolderPath().isEmpty())
        return;
    RecordFrameCommand(34343);
    // The periodic receive and the scheduled send wait while it runs.
    const CSetTheFlag operation(FrameOperationFlag, 0);
    CompactFolders(kRangeShownFolder);
}

bool CompactFolders(int range)
{
    CRegList* list = TheRegList();
    if (!list || !TheFolderTree())
        return false;
    // Watching before the first events are taken: an Esc pressed as the run starts counts.
    EscapeKeyWatch escape;
    QCoreApplication::processEvents();
    CMailManeger& manager = TheMailManager();
    // The range is worked out once, before the first folder is rewritten; selecting another folder
    // during the run does not change which folders are visited.
    for (const QString& folder : FoldersInRange(range)) {
        // Esc stops between folders: each one is either compacted whole or left as it was.
        if (escape.Pressed())
            return false;
        // The thread index goes before the mailbox is rewritten, so it is already gone even when
        // the purge below fails.
        manager.DeleteThreadIndexFile(folder);
        const QString text
            = StringTableText(CompactingFolderStringId).replace(u"%1"_s, QFileInfo(folder).completeBaseName());
        ShowProgress(text);
        list->FlushBeforeFolderChange(folder);
        // Each whole percent of the copy is shown once.
        qint64 shownPercent = -1;
        const ScopedPurgeProgress progress([&](qint64 copied, qint64 total) {
            // With a total of 2000, copied values 0 to 19 all give 0 and 20 gives 1, so the text
            // is drawn at most once for each step. Starting from -1 lets the 0% be drawn too.
            const qint64 percent = total > 0 ? copied * 100 / total : 0;
            if (percent != shownPercent) {
                shownPercent = percent;
                ShowCompactionProgress(text, copied, total);
            }
        });
        // An answer of 0 is a failed rewrite. The folders finished before it stay compacted, and
        // those after it are not visited.
        if (list->PurgeDeletedMessages(folder, true) == 0) {
            platform::RefusalBeep();
            return false;
        }
    }
    if (CMainFrame* frame = TheMainFrame())
        frame->ShowDoneStatus();
    return true;
}

// ---- Duplicate deletion

void OnDeleteDuplicates()
{
    // The current account is tested before anything is flushed or asked, so a refusal leaves the
    // list as it was.
    if (CurrentAccountIsImap()) {
        MessageBoxByStringId(ImapNotSupportedStringId, MB_OK | MB_ICONINFORMATION);
        return;
    }
    if (IsBusy(0) != 0) {
        platform::RefusalBeep();
        return;
    }
    CRegList* list = TheRegList();
    if (!list)
        return;
    list->FlushBeforeFolderChange(list->GetFolderPath());
    // The periodic receive and the scheduled send wait while it runs.
    const CSetTheFlag operation(FrameOperationFlag, 0);
    const int range = AskDuplicateDeletion();
    if (range < 0)
        return;
    RecordFrameCommand(34290);
    DeleteDuplicatesInScope(range);
}

bool DeleteDuplicatesInScope(int range)
{
    EscapeKeyWatch escape;
    QCoreApplication::processEvents();
    CAccountManeger& accounts = TheAccountManager();
    for (const QString& folder : FoldersInRange(range)) {
        if (escape.Pressed())
            return false;
        // The trash is looked up for each folder, since a range over all accounts crosses from one
        // account to the next and each duplicate must land in its own account's trash.
        const QString trash = accounts.GetTrashFolderPath(accounts.GetAccountIndexOfFolder(folder));
        if (folder == trash)
            continue;
        ShowProgress(StringTableText(ProcessingStringId) + u" : "_s + folder);
        if (DeleteDuplicatesInFolder(folder, trash) == 0)
            return false;
    }
    if (CMainFrame* frame = TheMainFrame())
        frame->ShowDoneStatus();
    return true;
}

// One byte in the marks stands for each record: set for a duplicate, cleared again when its copy
// to the trash fails. What is still marked after the copies is deleted and then purged from the
// mailbox.
int DeleteDuplicatesInFolder(const QString& folder, const QString& trash)
{
    CRegList* list = TheRegList();
    if (!list)
        return 1;
    CMlistManager holder(folder, true);
    std::span<MessageListRecord> records = holder.Records();
    // The count read can be smaller than the buffer, so the later steps look at the first count
    // records only. Fewer than two messages cannot hold a duplicate.
    const int count = list->ReadFolderItems(folder, records.data(), int(records.size()));
    if (count < 2)
        return 1;
    // The second argument turns the size comparison on, so a nonzero SkipSizeCheckForDm lets
    // messages match without it.
    QByteArray marks = MarkDuplicateRecords(records.first(size_t(count)), SkipSizeCheckForDm == 0);
    if (!marks.contains('\1'))
        return 1;
    CMailManeger& manager = TheMailManager();
    // Each duplicate is kept in the trash first; one whose copy fails stays where it is.
    if (!trash.isEmpty() && folder != trash) {
        // Status and index are read once for all copies. The number n means the same message in
        // the marks, the records and the index, so nothing may be removed from the folder until
        // the loop ends.
        const QString status = manager.ReadFolderStatus(folder);
        const FolderIndexText index(manager.ReadFolderIndex(folder));
        for (int n = 0; n < count; ++n)
            if (marks[n] != 0 && !manager.CopyMessagesToFolder(folder, status, index, n, trash))
                marks[n] = 0;
    }
    // Every copy may have failed and cleared its mark. Then nothing is left to delete, and the
    // folder is not rewritten.
    if (!marks.contains('\1'))
        return 1;
    list->DeleteFolderMessages(folder, &marks, false, false);
    list->PurgeDeletedMessages(folder, true);
    // The unread messages are counted after the purge, so that removed duplicates no longer add to
    // the number.
    if (list->IsShowingFolder(folder))
        manager.SetFolderUnreadCount(folder, manager.CountNewMessages(folder), true);
    return 1;
}
