// Thread display: the replies a closed thread hides. A closed head's row stands for its whole
// thread, so the selection's counts, sizes, marks and deletions reach these replies too.
#include "views/list/reg_list.h"

#include "foundation/mailer_settings.h"
#include "mail/header_only_text.h"
#include "mail/list_cache.h"
#include "mail/mail_manager.h"
#include "transport/account_table.h"
#include "views/list/message_list_model.h"

#include <QFile>
#include <QStringList>

#include <algorithm>

namespace {

// Splits a record's recipients field into pieces; ClosedRepliesAddresses takes the piece at index
// 1, the one after the first separator.
constexpr QChar kRecipientFieldSeparator = QChar(0x0001);

}  // namespace

// Sums in 64 bits, so that a long thread's total isn't bound by the width of a single record's
// length. A row without closed replies gives 0.
qint64 CRegList::ClosedThreadLength(int row) const
{
    qint64 length = 0;
    for (const int reply : ClosedReplyItems(row))
        length += items_[reply].length;
    return length;
}

// With onlyWhenClosed an open head counts 0, because its replies have rows of their own; without
// it, open and closed heads both give their full reply count. ThreadReplyItems takes an item
// index, not a row, hence the RowToItem.
int CRegList::CountClosedReplies(int row, bool onlyWhenClosed) const
{
    if (onlyWhenClosed)
        return int(ClosedReplyItems(row).size());
    const int state = GetRowThreadState(row);
    if (state != kClosedHeadRow && state != kOpenHeadRow)
        return 0;
    return int(ThreadReplyItems(RowToItem(row)).size());
}

void CRegList::MarkClosedRepliesUnread(int row)
{
    bool changed = false;
    for (const int reply : ClosedReplyItems(row)) {
        // Skipping replies that are already unread keeps unreadCount_ exact: with three replies,
        // one of them unread, it rises by 2.
        if (items_[reply].read == 0)
            continue;
        items_[reply].read = 0;
        ++unreadCount_;
        changed = true;
    }
    // The hidden replies have no rows to repaint, so one notice for the head's row covers them
    // all, and none is sent if nothing changed.
    if (changed)
        model_->RowChanged(row);
}

void CRegList::MarkClosedRepliesRead(int row)
{
    bool changed = false;
    for (const int reply : ClosedReplyItems(row)) {
        if (items_[reply].read != 0)
            continue;
        items_[reply].read = 1;
        --unreadCount_;
        changed = true;
    }
    if (changed)
        model_->RowChanged(row);
}

bool CRegList::ClosedThreadHasUnread(int row) const
{
    const QList<int> replies = ClosedReplyItems(row);
    return std::any_of(replies.begin(), replies.end(), [this](int reply) { return items_[reply].read == 0; });
}

bool CRegList::IsClosedThreadUnreadIgnored(int row) const
{
    if (GetRowThreadState(row) != kClosedHeadRow)
        return false;
    // The bit is read from the head's own record; the replies' records aren't consulted.
    return (items_[RowToItem(row)].replyState & kUnreadIgnoredBit) != 0;
}

// The mark is numbered as in ItemHasMark: -1 matches any mark, and 0 to 7 match a stored value one
// higher, so 2 finds a record whose mark is 3.
bool CRegList::ClosedThreadHasMark(int row, int mark) const
{
    const QList<int> replies = ClosedReplyItems(row);
    return std::any_of(replies.begin(), replies.end(), [&](int reply) { return ItemHasMark(reply, mark); });
}

bool CRegList::ClosedThreadHasOwnId(int row, const QString& id) const
{
    // Without this an empty id would match a reply whose own id is empty.
    if (id.isEmpty())
        return false;
    const QList<int> replies = ClosedReplyItems(row);
    return std::any_of(replies.begin(), replies.end(), [&](int reply) { return items_[reply].messageId == id; });
}

bool CRegList::ClosedThreadHasParentId(int row, const QString& id) const
{
    if (id.isEmpty())
        return false;
    const QList<int> replies = ClosedReplyItems(row);
    return std::any_of(replies.begin(), replies.end(), [&](int reply) { return items_[reply].parentId == id; });
}

void CRegList::SetClosedRepliesProperty(int row, int value)
{
    // Only the property bits are replaced; the other bits of threadState stay, and stray bits in
    // value are masked off.
    for (const int reply : ClosedReplyItems(row))
        items_[reply].threadState
            = quint8((items_[reply].threadState & ~kThreadPropertyBits) | (value & kThreadPropertyBits));
}

void CRegList::DeleteClosedReplies(int row, bool toTrash, bool ask, bool deleteAttachmentFiles)
{
    (void)toTrash;
    // The list is taken once, before the first InvalidateItem, so the loop doesn't depend on
    // thread state that changes under it.
    const QList<int> replies = ClosedReplyItems(row);
    if (replies.isEmpty())
        return;
    // The cached list of this folder holds records and a row order from before the deletion, so it
    // has to go.
    if (listCache_)
        listCache_->Remove(folderPath_);
    const bool trashShown = IsShowingFolder(CurrentFolderSet.trash);
    // Files go when the caller demands it, or when the trash is shown, the setting is on and ask
    // is set.
    const bool removeFiles = deleteAttachmentFiles || (trashShown && DeleteAttachmentWithTrashMail != 0 && ask);
    for (const int reply : replies) {
        if (removeFiles) {
            QStringList paths;
            if (GetAttachmentPathsOfItem(reply, &paths) > 0)
                TheMailManager().DeleteAttachmentFiles(paths);
        }
        // The counters depend on the record's read and mark values, so they are adjusted before
        // InvalidateItem touches the item.
        MessageListRecord& record = items_[reply];
        if (record.read == 0)
            --unreadCount_;
        if (record.mark != 0)
            --markedCount_;
        InvalidateItem(reply);
        --shownRowCount_;
    }
    statusDirty_ = 1;
}

// Appends one entry per reply, an empty one where the field has no second piece, so the returned
// count equals the number of entries added.
int CRegList::ClosedRepliesAddresses(int row, QStringList* addresses) const
{
    const QList<int> replies = ClosedReplyItems(row);
    for (const int reply : replies)
        addresses->append(items_[reply].recipients.section(kRecipientFieldSeparator, 1, 1));
    return int(replies.size());
}

bool CRegList::AppendClosedRepliesText(int row, QString* buffer, qint64 limit, QFile& mailbox,
                                       const JoinedTextForm& form, QList<int>* joinedItems) const
{
    const qint64 mailboxSize = mailbox.size();
    for (const int reply : ClosedReplyItems(row)) {
        // The first failure ends the walk; text already appended for earlier replies stays in the
        // buffer.
        if (!AppendJoinedItemText(reply, buffer, limit, mailbox, mailboxSize, form, joinedItems))
            return false;
    }
    return true;
}

bool CRegList::ClosedRepliesMatch(int row, const QString& text, bool forward, int options) const
{
    const QList<int> replies = ClosedReplyItems(row);
    return std::any_of(replies.begin(), replies.end(),
                       [&](int reply) { return ItemMatchesSearch(reply, text, forward, options); });
}

qint64 CRegList::ClosedRepliesListText(int row, QString* text, qint64 startOffset) const
{
    const QList<int> replies = ClosedReplyItems(row);
    QString lines;
    BuildIndexTextOfItems(&lines, startOffset, replies);
    *text += lines;
    qint64 offset = startOffset;
    // Each length is rounded down to an even number: from 1000, replies of 101 and 50 bytes lead
    // to 1150. The result is the offset just after the last reply.
    for (const int reply : replies)
        offset += items_[reply].length & ~quint32(1);
    return offset;
}

void CRegList::ClosedRepliesIndexText(int row, QString* text) const
{
    QString lines;
    BuildStatusTextOfItems(&lines, ClosedReplyItems(row));
    *text += lines;
}

bool CRegList::ClosedRepliesLackBody(int row) const
{
    QString stored;
    for (const int reply : ClosedReplyItems(row)) {
        ReadItemMessageText(&stored, reply, true);
        // One header-only reply settles the answer, so the remaining messages aren't read.
        if (IsHeaderOnlyText(stored))
            return true;
    }
    return false;
}
