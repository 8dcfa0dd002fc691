// Thread display: the list's thread commands and their menu states, and the thread property
// (ignore, watch) written to the folder's index.
#include "views/list/reg_list.h"

#include "foundation/admin_profile.h"
#include "foundation/global_locks.h"
#include "foundation/mailer_settings.h"
#include "foundation/message_box.h"
#include "mail/folder_files.h"
#include "mail/folder_paths.h"
#include "mail/mail_manager.h"
#include "platform/beep.h"
#include "platform/file.h"
#include "resources/string_ids.h"
#include "shell/frame_services.h"
#include "shell/main_frame.h"
#include "transport/account_table.h"
#include "transport/news_lists.h"
#include "views/dialogs/history_manager.h"
#include "views/list/message_list_model.h"

#include <QItemSelectionModel>

#include <mutex>

bool CRegList::RewriteIndexKeepingAppended()
{
    if (folderPath_.isEmpty())
        return false;
    CompleteIndexFill();
    QString text;
    BuildIndexTextOf(&text, items_.get(), itemCount_, false, nullptr);
    const QString path = GetIndexPath(folderPath_);
    CMailManeger& manager = TheMailManager();
    // The old file is read and the new one written under one hold of the index lock, so that no
    // record can be appended between the two.
    const std::lock_guard indexLock(IndexFileLock);
    const QString old = manager.ReadIndexFileLocked(path, kMaxIndexFileChars);
    ListTextLines lines(old);
    lines.Skip(qsizetype(itemCount_) * 8);
    if (!lines.AtEnd())
        text += QStringView(old).mid(lines.Position());
    platform::ParkedFilesStepAside(path);
    return manager.WriteIndexFileLocked(path, text, false);
}

void CRegList::SetThreadPropertyOfSelected(int value)
{
    if (GetSelectedCount() == 0)
        return;
    const CHistorySkip skipHistory;
    bool written = false;
    {
        // A worker may be storing into this folder: its whole store goes before or after this
        // rewrite, and a record it stored that the list has not taken in yet is kept.
        const std::lock_guard storeLock(StoreLock);
        const std::lock_guard messageLock(MessageFileLock);
        const quint8 property = quint8(value) & kThreadPropertyBits;
        for (int row = GetNextSelectedRow(-1); row >= 0; row = GetNextSelectedRow(row)) {
            model_->RowChanged(row);
            const int item = RowToItem(row);
            if (!IsValidItem(item))
                continue;
            MessageListRecord& record = Item(item);
            record.threadState = quint8((record.threadState & ~kThreadPropertyBits) | property);
            if (IsThreadDisplayUsable() && GetRowThreadState(row) == kClosedHeadRow)
                SetClosedRepliesProperty(row, value);
        }
        viewport()->update();
        written = RewriteIndexKeepingAppended();
    }
    if (!written)
        platform::RefusalBeep();
    // A news group with a watched thread has the bodies of its new replies fetched; the news
    // manager passes over any folder that is not a group of a news account.
    if (value == kThreadPropertyWatched)
        TheNewsManager().MarkGroupBodiesPending(CurrentAccountIndex, folderPath_);
}

bool CRegList::OnThreadCommand(int id)
{
    if (id < ID_OPEN_ALL_THREADS || id > ID_WATCH_THREAD) {
        if (id != ID_THREAD_CHANGE_ON && id != ID_THREAD_CHANGE_OFF)
            return false;
        // The switch is a frame command: refused unrecorded while the administrator fixes it.
        if (AdminLocks.threadEdit != 0) {
            MessageBoxByStringId(ForbiddenByAdministratorStringId, MB_OK | MB_ICONWARNING);
            return true;
        }
        COperationManeger::RecordOperation(kRecordCommand, id);
        EnableThreadChange = id == ID_THREAD_CHANGE_ON ? 1 : 0;
        return true;
    }
    // Opening and closing refuse while the list works on an IMAP4 server, and are then not
    // recorded.
    if ((id == ID_OPEN_THREAD || id == ID_CLOSE_THREAD || id == ID_OPEN_ALL_THREADS || id == ID_CLOSE_ALL_THREADS)
        && ListImapOperationFlag != 0) {
        platform::RefusalBeep();
        return true;
    }
    RecordListCommand(id);
    if (id == ID_IGNORE_THREAD || id == ID_WATCH_THREAD) {
        if (EnThreadProperty == 0 || GetSelectedCount() == 0)
            return true;
        const int property = id == ID_IGNORE_THREAD ? kThreadPropertyIgnored : kThreadPropertyWatched;
        SetThreadPropertyOfSelected(GetFocusedThreadProperty() == property ? 0 : property);
        return true;
    }
    if (!IsThreadDisplayUsable())
        return true;
    const int selected = GetSelectedCount() == 1 ? GetNextSelectedRow(-1) : -1;
    const int state = GetRowThreadState(selected);
    const auto selectAlone = [this](int row) {
        if (row >= 0)
            selectionModel()->setCurrentIndex(model_->index(row, kSubjectColumn),
                                              QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    };
    switch (id) {
    case ID_OPEN_ALL_THREADS:
        OpenAllThreads();
        break;
    case ID_CLOSE_ALL_THREADS:
        CloseAllThreads();
        break;
    case ID_SELECT_THREAD:
        if (selectionModel()->currentIndex().isValid())
            SelectThread(selectionModel()->currentIndex().row(), false);
        break;
    case ID_IGNORE_THREAD_UNREAD:
        if (state == kClosedHeadRow)
            ToggleIgnoreUnread(selected);
        break;
    case ID_OPEN_THREAD:
        if (state == kClosedHeadRow)
            OpenThread(selected);
        break;
    case ID_CLOSE_THREAD:
        if (state == kOpenHeadRow || state == kReplyRow) {
            const int head = GetThreadHeadRow(selected);
            CloseThread(head);
            selectAlone(head);
        }
        break;
    case ID_THREAD_HEAD:
        if (state == kOpenHeadRow || state == kReplyRow)
            selectAlone(GetThreadHeadRow(selected));
        break;
    case ID_THREAD_LAST:
        if (state == kClosedHeadRow)
            OpenThread(selected);
        if (state != kNotThreadRow)
            selectAlone(GetThreadLastRow(selected));
        break;
    default:
        break;
    }
    return true;
}

bool CRegList::IsThreadCommandEnabled(int id, bool* checked) const
{
    *checked = false;
    const int selected = GetSelectedCount() == 1 ? GetNextSelectedRow(-1) : -1;
    const int state = GetRowThreadState(selected);
    switch (id) {
    case ID_OPEN_ALL_THREADS:
    case ID_CLOSE_ALL_THREADS:
        return IsThreadDisplayUsable();
    case ID_SELECT_THREAD:
        return IsThreadDisplayUsable() && rowCount_ > 0;
    case ID_IGNORE_THREAD_UNREAD:
        *checked = state == kClosedHeadRow && (items_[RowToItem(selected)].replyState & kUnreadIgnoredBit) != 0;
        return state == kClosedHeadRow;
    case ID_OPEN_THREAD:
        return state == kClosedHeadRow;
    case ID_CLOSE_THREAD:
    case ID_THREAD_HEAD:
        return state == kOpenHeadRow || state == kReplyRow;
    case ID_THREAD_LAST:
        return state != kNotThreadRow;
    case ID_IGNORE_THREAD:
    case ID_WATCH_THREAD:
        *checked
            = GetFocusedThreadProperty() == (id == ID_IGNORE_THREAD ? kThreadPropertyIgnored : kThreadPropertyWatched);
        return EnThreadProperty != 0 && GetSelectedCount() > 0;
    case ID_THREAD_CHANGE_ON:
    case ID_THREAD_CHANGE_OFF:
        *checked = (EnableThreadChange != 0) == (id == ID_THREAD_CHANGE_ON);
        return ThreadViewing != 0 && AdminLocks.threadEdit == 0;
    default:
        return false;
    }
}

bool CRegList::OnThreadKey(int key)
{
    if ((key != Qt::Key_Left && key != Qt::Key_Right) || !IsThreadDisplayUsable() || selectionModel() == nullptr)
        return false;
    const int row = selectionModel()->currentIndex().row();
    const int state = GetRowThreadState(row);
    if (key == Qt::Key_Left && state == kOpenHeadRow) {
        CloseThread(row);
        return true;
    }
    if (key == Qt::Key_Right && state == kClosedHeadRow) {
        OpenThread(row);
        return true;
    }
    return false;
}
