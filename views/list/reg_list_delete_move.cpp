#include "views/list/reg_list.h"
// Deleting the selected messages (to the trash), copying and moving them to another folder, and
// deleting messages of a folder given by path for the send and receive code.
//
// A copy appends the texts, index lines and status lines of the selection to the target's three
// files through the store's own append, so a copy that fails part way leaves the target as it was;
// the index and status lines are made from exactly the messages whose texts were read.

#include "foundation/account_paths.h"
#include "foundation/file_io.h"
#include "foundation/global_locks.h"
#include "foundation/mailer_settings.h"
#include "foundation/message_box.h"
#include "foundation/scope_guards.h"
#include "foundation/state_tests.h"
#include "foundation/system_helpers.h"
#include "foundation/wait_cursor.h"
#include "mail/account_flags.h"
#include "mail/folder_files.h"
#include "mail/folder_paths.h"
#include "mail/header_only_text.h"
#include "mail/mail_manager.h"
#include "mail/parsed_message_record.h"
#include "mail/store_received.h"
#include "resources/string_ids.h"
#include "resources/string_table.h"
#include "shell/main_frame.h"
#include "transport/account_table.h"
#include "transport/imap_folder_state.h"
#include "transport/imap_own_session.h"
#include "transport/worker_threads.h"
#include "views/list/message_list_model.h"
#include "views/tree/folder_tree.h"

#include <QFile>
#include <QFileInfo>
#include <QItemSelectionModel>

namespace {

// The remote list of select-and-receive takes no copies while it has entries or a patrol runs.
bool RemoteListRefusesCopy(const QString& target)
{
    const QString remote = CFolderTree::MakeRemoteFolderPath();
    if (remote.isEmpty() || target.compare(remote, Qt::CaseInsensitive) != 0)
        return false;
    return PatrolReceiveFlag.load() != 0 || QFileInfo(remote).size() > 0;
}

}  // namespace

QString CRegList::ServerIdOf(const MessageListRecord& record)
{
    const QStringList fields = record.recipients.split(QChar(u'\x01'));
    if (fields.size() < 2)
        return {};
    // The UID, or the UID, "_" and the mailbox's UIDVALIDITY. Anything else in the index (a
    // hand-edited "1:*", say) would stand for more than one message on the server.
    const QString& id = fields[1];
    const qsizetype underscore = id.indexOf(u'_');
    if (!IsImapUidText(id.first(underscore < 0 ? id.size() : underscore))
        || (underscore >= 0 && !IsImapUidText(id.sliced(underscore + 1))))
        return {};
    return id;
}

// ---- Building the appended lines ----

qint64 CRegList::BuildIndexTextOfItems(QString* text, qint64 firstOffset, const QList<int>& items) const
{
    text->clear();
    qint64 offset = firstOffset;
    for (const int item : items) {
        MessageListRecord record = Item(item);
        // The text read is whole characters: an odd length could not have been read whole.
        record.length &= ~quint32(1);
        AppendIndexText(text, record, offset);
        offset += record.length;
    }
    return offset;
}

void CRegList::BuildStatusTextOfItems(QString* text, const QList<int>& items) const
{
    std::vector<MessageListRecord> records;
    records.reserve(size_t(items.size()));
    for (const int item : items)
        records.push_back(Item(item));
    BuildStatusText(text, records.data(), int(records.size()), true, false);
}

void CRegList::BuildIndexTextOfSelection(QString* text, qint64 firstOffset, bool olderFirst,
                                         bool withClosedThreads) const
{
    text->clear();
    qint64 offset = firstOffset;
    QString lines;
    for (const int row : SelectedRowsInOrder(olderFirst)) {
        if (!IsValidItem(RowToItem(row)))
            continue;
        offset = BuildIndexTextOfItems(&lines, offset, {RowToItem(row)});
        *text += lines;
        if (withClosedThreads)
            offset = ClosedRepliesListText(row, text, offset);
    }
}

void CRegList::BuildStatusTextOfSelection(QString* text, bool olderFirst, bool withClosedThreads) const
{
    text->clear();
    QString lines;
    for (const int row : SelectedRowsInOrder(olderFirst)) {
        if (!IsValidItem(RowToItem(row)))
            continue;
        BuildStatusTextOfItems(&lines, {RowToItem(row)});
        *text += lines;
        if (withClosedThreads)
            ClosedRepliesIndexText(row, text);
    }
}

// ---- Attachment files of a row ----

int CRegList::GetAttachmentPathsOfItem(int item, QStringList* paths) const
{
    paths->clear();
    if (!IsValidItem(item) || Item(item).attachment == 0)
        return 0;
    QString text;
    {
        QFile mailbox(GetMailboxPath(folderPath_));
        const MessageListRecord& record = Item(item);
        if (record.length < 2 || qint64(record.length) > kMaxMessageBytes || !mailbox.open(QIODevice::ReadOnly)
            || qint64(record.offset) + record.length > mailbox.size() || !mailbox.seek(record.offset))
            return 0;
        text.resize(qsizetype(record.length / 2));
        const qint64 want = text.size() * qint64(sizeof(char16_t));
        if (mailbox.read(reinterpret_cast<char*>(text.data()), want) != want)
            return 0;
    }
    // Hundreds of address slots: too large for the stack.
    const auto parsed = std::make_unique<ParsedMessageRecord>();
    if (!TheMailManager().ParseMessageHeader(text, *parsed, false, true))
        return 0;
    const int count = std::min({parsed->attachmentCount, ParsedMessageRecord::kMaxAttachments, kMaxRowAttachments});
    for (int i = 0; i < count; ++i)
        paths->append(parsed->attachmentPaths[i]);
    return int(paths->size());
}

int CRegList::GetAttachmentPathsOfRow(int row, QStringList* paths) const
{
    return GetAttachmentPathsOfItem(RowToItem(row), paths);
}

void CRegList::DeleteAttachmentFilesOfRow(int row)
{
    DeleteItemAttachmentFiles(RowToItem(row));
}

void CRegList::ReleaseAttachmentsOfDeletedItems(const QString& folder)
{
    CMlistManager holder(folder, true);
    std::span<MessageListRecord> records = holder.Records();
    const int count = ReadFolderItems(folder, records.data(), int(records.size()));
    CMailManeger& manager = TheMailManager();
    const QString index = manager.ReadFolderIndex(folder);
    for (int n = 0; n < count; ++n) {
        if (records[size_t(n)].valid == 0 && records[size_t(n)].attachment != 0)
            manager.DeleteMessageAttachments(folder, n, index);
    }
}

// ---- Deleting the selection ----

void CRegList::DeleteSelectedMessages(bool toTrash, bool deleteAttachmentFiles, bool force)
{
    if (itemCount_ == 0 || GetSelectedCount() == 0)
        return;
    const QString trash = CurrentFolderSet.trash;
    const bool showsTrash = !trash.isEmpty() && SamePath(folderPath_, trash);
    const bool groupThreads = ThreadViewFlag != 0 && EnGroupOperationForFth != 0;
    bool removeFiles = force || (showsTrash && DeleteAttachmentWithTrashMail != 0 && deleteAttachmentFiles);
    if (showsTrash && DeleteAttachmentWithTrashMail != 0 && deleteAttachmentFiles) {
        if (SelectionHasAttachmentFiles()) {
            const int answer
                = MessageBoxByStringId(DeleteWithAttachmentsStringId, MB_YESNOCANCEL | MB_ICONQUESTION | MB_DEFBUTTON2);
            if (answer == IDCANCEL)
                return;
            if (answer == IDNO)
                removeFiles = force;
        }
    }

    const int selected = GetSelectedCount();
    bool copyToTrash = toTrash && !showsTrash && !trash.isEmpty();
    if (IsRemoteImapFolder(folderPath_) && !CheckServerReady(false))
        return;
    // A move deletes only after its copy, which for a message whose body is still on the server
    // holds the header alone: the server keeps the message.
    if (int serverResult = 0; !moveDeleting_ && !DeleteSelectedOnServer(&serverResult, toTrash)) {
        if (serverResult == 0)
            return;
        // The server's trash holds the copy now.
        copyToTrash = false;
    }

    CCriticSec store(StoreLock);
    if (GetSelectedCount() != selected) {
        MessageBeep();
        return;
    }
    NoteFolderModified(folderPath_, true);
    const QModelIndex focus = currentIndex();
    int rememberedRow = focus.isValid() ? focus.row() : 0;
    if (focus.isValid() && !selectionModel()->isRowSelected(focus.row(), QModelIndex()))
        --rememberedRow;

    const WaitCursor wait;
    ListNeighbours& neighbours = Neighbours();
    neighbours.ClearReadingView();
    neighbours.FillAttachmentPane({});
    if (copyToTrash && !CopySelectedToFolder(trash))
        return;

    const QList<int> items = SelectedItemsInOrder(false, groupThreads);
    selectionSuppressed_ = 1;
    setUpdatesEnabled(false);
    int deletedRows = 0;
    for (const int item : items) {
        if (!IsValidItem(item))
            continue;
        if (removeFiles)
            DeleteItemAttachmentFiles(item);
        const MessageListRecord& record = Item(item);
        if (record.read == 0)
            --unreadCount_;
        if (record.mark != 0)
            --markedCount_;
        InvalidateItem(item);
        --shownRowCount_;
    }
    // The rows of deleted items go in one pass: one change of the control, however many there are.
    int kept = 0;
    for (int row = 0; row < rowCount_; ++row) {
        if (IsValidItem(rowTable_[row]))
            rowTable_[kept++] = rowTable_[row];
        else
            ++deletedRows;
    }
    if (deletedRows > 0)
        threadRebuildNeeded_ = ThreadViewFlag != 0 ? 1 : threadRebuildNeeded_;
    ResetRows(kept);
    SaveStatusFile(folderPath_);

    const int next = std::min(rememberedRow + 1 - deletedRows, rowCount_ - 1);
    if (next >= 0 && rowCount_ > 0) {
        const QModelIndex index = model_->index(next, kSubjectColumn);
        selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    }
    selectionSuppressed_ = 0;
    setUpdatesEnabled(true);
    viewport()->update();
    if (rowCount_ == 0 || GetSelectedCount() == 0) {
        neighbours.ClearReadingView();
        neighbours.HideAttachmentPane();
    }
    UpdatePositionDisplay();
    UpdateUnreadCountDisplay(true);
}

// ---- The selection on the server ----

QStringList CRegList::CollectServerIds(bool withHiddenReplies) const
{
    // Newest first without threads: the selection is walked backwards, so that the server sees
    // the oldest message first.
    const bool olderFirst = OlderOrderForCopy != 0 && ThreadViewFlag == 0 && NewItemOnTopFlag != 0;
    const bool withClosedThreads = withHiddenReplies && ThreadViewFlag != 0 && EnGroupOperationForFth != 0;
    QStringList ids;
    for (const int item : SelectedItemsInOrder(olderFirst, withClosedThreads)) {
        if (!IsValidItem(item))
            continue;
        if (const QString id = ServerIdOf(Item(item)); !id.isEmpty())
            ids.append(id);
    }
    return ids;
}

bool CRegList::CopySelectedToServerFolder(const QString& target, int* result)
{
    *result = 0;
    if (target.isEmpty() || folderPath_.isEmpty())
        return true;
    const CAccountManeger& accounts = TheAccountManager();
    const int targetAccount = accounts.GetAccountIndexOfFolder(target);
    const int sourceAccount = accounts.GetAccountIndexOfFolder(folderPath_);
    if (targetAccount < 0 || sourceAccount < 0 || !accounts.HasAccountFlag(targetAccount, kFlagImap4))
        return true;
    if (!IsRemoteFolderOfImapAccount(target))
        return true;
    if (ReadImapFolderNoSelectFlag(target)) {
        MessageBeep();
        return false;
    }
    // A source that is no server mailbox has its messages rebuilt and uploaded instead.
    if (!accounts.HasAccountFlag(sourceAccount, kFlagImap4) || !IsRemoteFolderOfImapAccount(folderPath_))
        return ReconstructSelectedToServer(target, result);
    if (sourceAccount != targetAccount || EnImap4Online == 0) {
        MessageBeep();
        return false;
    }
    CSetTheFlag operation(ListImapOperationFlag, 1);
    const QStringList ids = CollectServerIds();
    if (ids.isEmpty()) {
        MessageBeep();
        return false;
    }
    CMainFrame* frame = TheMainFrame();
    *result = frame ? frame->MoveOrCopyImapMessagesOnline(folderPath_, ids, target, false) : 0;
    return false;
}

bool CRegList::DeleteSelectedOnServer(int* result, bool toTrash)
{
    *result = 0;
    // A folder that mirrors a server mailbox, whether or not online mode is on: offline, the user
    // is told that the server keeps the messages.
    if (folderPath_.isEmpty() || !IsImapFolderShown() || !IsRemoteFolderOfImapAccount(folderPath_))
        return true;
    if (EnImap4Online == 0)
        return MessageBoxByStringId(ImapOfflineDeleteStringId, MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) == IDYES;
    CSetTheFlag operation(ListImapOperationFlag, 1);
    const QStringList ids = CollectServerIds();
    if (ids.isEmpty()) {
        MessageBeep();
        return false;
    }
    const QString serverTrash = ImapAccountTrashFolderPath(TheAccountManager().GetAccountIndexOfFolder(folderPath_));
    if (toTrash && folderPath_.compare(serverTrash, Qt::CaseInsensitive) != 0) {
        int copied = 0;
        if (CopySelectedToServerFolder(serverTrash, &copied) || copied == 0)
            return false;
    }
    CMainFrame* frame = TheMainFrame();
    *result = frame ? frame->ApplyImapFolderChangeOnline(folderPath_, ids) : 0;
    return false;
}

// ---- Copying and moving ----

bool CRegList::CopySelectedToFolder(const QString& target)
{
    copiedOnServer_ = false;
    if (target.isEmpty() || SamePath(target, folderPath_))
        return true;
    // Between two mailboxes of one server, the server copies: nothing is stored here, the target
    // gets the copies with its next receive.
    if (int serverResult = 0; !CopySelectedToServerFolder(target, &serverResult)) {
        copiedOnServer_ = serverResult != 0;
        return copiedOnServer_;
    }
    CCriticSec store(StoreLock);
    if (itemCount_ == 0)
        return false;
    if (RemoteListRefusesCopy(target)) {
        MessageBeep();
        return false;
    }
    if (GetSelectedCount() == 0)
        return false;
    NoteFolderModified(target, true);
    const bool olderFirst = OlderOrderForCopy != 0 && ThreadViewFlag == 0 && NewItemOnTopFlag != 0;
    const bool withClosedThreads = ThreadViewFlag != 0 && EnGroupOperationForFth != 0;

    const WaitCursor wait;
    // The messages whose text lies wholly inside the ".mbx": their texts are appended, and the
    // index and status lines are made from exactly these, so that no later offset shifts.
    platform::File mailbox;
    if (!mailbox.open(GetMailboxPath(folderPath_), platform::File::Mode::Read))
        return false;
    const qint64 mailboxSize = mailbox.length();
    QList<int> copied;
    std::vector<FileByteRange> ranges;
    qint64 textBytes = 0;
    for (const int item : SelectedItemsInOrder(olderFirst, withClosedThreads)) {
        const MessageListRecord& record = Item(item);
        // Whole characters: an odd last byte is no part of the text.
        const qint64 length = qint64(record.length & ~quint32(1));
        if (length < 2 || length > kMaxMessageBytes || qint64(record.offset) + length > mailboxSize)
            continue;
        copied.append(item);
        ranges.push_back({qint64(record.offset), length});
        textBytes += length;
    }
    if (copied.isEmpty())
        return false;
    QString statusText;
    BuildStatusTextOfItems(&statusText, copied);
    // One append of all texts, read straight from the ".mbx" in large pieces, then one of the
    // index lines and one of the status lines: a failure anywhere cuts all three back.
    CMailManeger& manager = TheMailManager();
    const int first = manager.AppendMessagesToFolder(
        target, textBytes,
        [&](const std::function<bool(QByteArrayView)>& put) { return ReadFileRanges(mailbox, ranges, put); },
        [&](qint64 offset) {
            QString index;
            BuildIndexTextOfItems(&index, offset, copied);
            return index;
        },
        statusText);
    if (first < 0)
        return false;
    manager.MarkFolderHasNewMail(target, statusText);
    // The target's ".ifx" and tree item count the unread messages it gained.
    manager.SetFolderUnreadCount(target, manager.CountNewMessages(target), true);
    UpdateTreeUnreadMark(target);
    if (!CurrentFolderSet.waiting.isEmpty() && SamePath(target, CurrentFolderSet.waiting))
        WaitingMessageCount = 1;
    return true;
}

bool CRegList::MoveSelectedToFolder(const QString& target)
{
    if (SamePath(target, folderPath_) || itemCount_ == 0)
        return true;
    if (RemoteListRefusesCopy(target)) {
        MessageBeep();
        return false;
    }
    const int selected = GetSelectedCount();
    if (selected == 0)
        return true;
    // The body of such a message is still on the server: moved to a local folder, only its
    // header would arrive, and the deletion here would lose the rest.
    if (IsLocalFolder(target) && SelectionLacksBodies()) {
        MessageBeep();
        if (CMainFrame* frame = TheMainFrame())
            frame->SetStatusMessageNow(StringTableText(BodyNotLoadedMoveStringId), -1);
        return false;
    }
    if (!CopySelectedToFolder(target))
        return false;
    // The copies are on the disk before the originals are deleted (and, out of the drafts,
    // purged at once): a crash in between leaves a message twice, never nowhere.
    if (!copiedOnServer_ && !TheMailManager().FlushFolderFiles(target)) {
        MessageBeep();
        return false;
    }
    if (GetSelectedCount() == selected) {
        // The server's copy is followed by the server's delete; a local copy of a message whose
        // body is on the server holds its header alone, and the server keeps the message.
        moveDeleting_ = !copiedOnServer_;
        DeleteSelectedMessages(false, false, false);
        moveDeleting_ = false;
        if (!CurrentFolderSet.drafts.isEmpty() && SamePath(folderPath_, CurrentFolderSet.drafts))
            PurgeDeletedMessages(folderPath_, false);
    }
    return true;
}

bool CRegList::SelectionLacksBodies() const
{
    if (!IsRemoteFolderOfImapAccount(folderPath_) || !IsSelectableRemoteImapFolder(folderPath_))
        return false;
    QString stored;
    for (const int row : SelectedRowsInOrder(false)) {
        ReadItemMessageText(&stored, RowToItem(row), true);
        if (IsHeaderOnlyText(stored))
            return true;
        if (GetRowThreadState(row) == kClosedHeadRow && ClosedRepliesLackBody(row))
            return true;
    }
    return false;
}

// ---- Deleting messages of a folder by path ----

bool CRegList::WriteStatusIfAnyDeleted(const QString& folder, const MessageListRecord* records, int count)
{
    bool anyDeleted = false;
    for (int i = 0; i < count && !anyDeleted; ++i)
        anyDeleted = records[i].valid == 0;
    if (!anyDeleted)
        return true;
    NoteFolderModified(folder, true);
    return WriteStatusFileOf(folder, records, count) != 0;
}

int CRegList::DeleteFolderMessages(const QString& folder, const QByteArray* flags, bool releaseAttachments,
                                   bool imapFollowUp)
{
    CCriticSec store(StoreLock);
    // Read marks the list holds for the folder go to its files first: the reload below reads them.
    if (IsShowingFolder(folder))
        FlushBeforeFolderChange(folder);
    CMlistManager holder(folder, true);
    std::span<MessageListRecord> records = holder.Records();
    const int count = ReadFolderItems(folder, records.data(), int(records.size()));
    if (count <= 0)
        return 1;
    const bool remote = imapFollowUp && IsRemoteImapFolder(folder);
    QStringList serverIds;
    bool anyDeleted = false;
    for (int n = 0; n < count; ++n) {
        if (flags != nullptr && (n >= flags->size() || (*flags)[n] == 0))
            continue;
        MessageListRecord& record = records[size_t(n)];
        if (record.valid == 0)
            continue;
        record.valid = 0;
        anyDeleted = true;
        if (remote) {
            const QString id = ServerIdOf(record);
            if (!id.isEmpty())
                serverIds.append(id);
        }
    }
    if (!anyDeleted)
        return 1;
    NoteFolderModified(folder, true);
    const bool written = WriteStatusIfAnyDeleted(folder, records.data(), count);
    if (releaseAttachments)
        ReleaseAttachmentsOfDeletedItems(folder);
    if (IsShowingFolder(folder))
        Reload(QString(), true);
    else if (!CurrentFolderSet.waiting.isEmpty() && SamePath(folder, CurrentFolderSet.waiting))
        WaitingMessageCount = TheMailManager().CountFolderMessages(folder, nullptr);
    if (!serverIds.isEmpty()) {
        if (CMainFrame* frame = TheMainFrame())
            frame->ApplyImapFolderChangeOnline(folder, serverIds);
    }
    return written ? 1 : 0;
}
