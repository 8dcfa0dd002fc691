// Messages stored into the shown folder while it is shown: appended as new items and rows, or put
// in place of the item they replace; and the list cache of recently shown folders.

#include "views/list/reg_list.h"

#include "foundation/busy_state.h"
#include "foundation/mailer_settings.h"
#include "foundation/message_box.h"
#include "foundation/string_parsing.h"
#include "mail/list_cache.h"
#include "mail/mail_manager.h"
#include "views/list/message_list_model.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

// Room kept free at the end of the arrays before an append grows them.
constexpr int kAppendMargin = 10;

}  // namespace

bool CRegList::AppendItems(const MessageListRecord* records, int n, int* appended)
{
    if (appended)
        *appended = 0;
    if (n <= 0)
        return true;
    if (itemCount_ >= capacity_)
        return false;
    threadRebuildNeeded_ = 1;
    int inserted = 0;
    for (int i = 0; i < n && itemCount_ < capacity_; ++i) {
        const MessageListRecord& record = records[i];
        const int item = itemCount_;
        SetItemFromRecord(item, record);
        ++itemCount_;
        ++shownRowCount_;
        if (record.read == 0)
            ++unreadCount_;
        if (record.mark != 0)
            ++markedCount_;
        if (ThreadViewFlag != 0)
            items_[item].row = kNoOrderPosition;
        if (InsertItemRow(item, true) < 0) {
            // The item stays (it is in the folder's files) but shows no row.
            --shownRowCount_;
            break;
        }
        ++inserted;
    }
    if (appended)
        *appended = inserted;
    // Every stored message of a receive comes here on the interface thread: the count reaches the
    // folder's ".ifx" at most once a second, as the store's own new-mail count does.
    if (!folderPath_.isEmpty())
        TheMailManager().SetFolderUnreadCountSoon(folderPath_, unreadCount_, false);
    UpdatePositionDisplay();
    UpdateUnreadCountDisplay(false);
    return inserted >= n;
}

void CRegList::GrowForAppend(int extra)
{
    if (itemCount_ + extra <= capacity_ - kAppendMargin)
        return;
    // At the most items a list holds there is nothing to grow: copying the arrays again would
    // only cost time.
    const int wanted = std::min(kMaxItems, itemCount_ + DeltaCount() + extra);
    if (wanted > capacity_)
        SetItemCapacity(wanted, true);
}

void CRegList::AppendStoredMessage(const QString& folder, const QString& statusText, const QString& indexText,
                                   int replacedItem, const QString& replacedId, const QString& replacedFolder,
                                   int knownItem)
{
    NoteFolderModified(folder, true);
    if (!SamePath(folder, folderPath_))
        return;
    // A notice that arrives after the list read the folder again names a message the list already
    // holds. Its item may have been deleted in the list meanwhile; it is still the same message
    // and must not come back as a second row.
    if (knownItem >= 0 && knownItem < itemCount_) {
        MessageListRecord parsed[2];
        if (ParseFolderTexts(indexText, statusText, parsed, 1) == 1 && parsed[0].messageId == Item(knownItem).messageId)
            return;
    }
    GrowForAppend(int(EstimateCountFromLength(statusText, false)));
    if (IsValidItem(replacedItem) && Item(replacedItem).messageId == replacedId
        && SamePath(replacedFolder, folderPath_)) {
        ReplaceItemFromTexts(statusText, indexText, replacedItem);
        return;
    }
    CMlistManager holder(statusText, false);
    const int parsed = ParseFolderTexts(indexText, statusText, holder.Records().data(), int(holder.Records().size()));
    int appended = 0;
    AppendItems(holder.Records().data(), parsed, &appended);
    if (MoreErrorInfo != 0) {
        if (parsed == 0) {
            MessageBoxText(u"Error Mail List 1"_s, MB_OK);
        } else {
            if (appended < parsed)
                MessageBoxText(u"Error Mail List 2"_s, MB_OK);
            if (appended == 0)
                MessageBoxText(u"Error Mail List 3"_s, MB_OK);
        }
    }
    if (appended > 0 && CommunicatingFlag.load() != 0 && rowCount_ > 0)
        ScrollToRow((NewItemOnTopFlag != 0 && ThreadViewFlag == 0) ? 0 : rowCount_ - 1);
}

void CRegList::ScrollToRow(int row)
{
    if (row >= 0 && row < rowCount_)
        scrollTo(model_->index(row, kSubjectColumn));
}

int CRegList::ItemToRow(int item) const
{
    if (item < 0 || !rowTable_)
        return -1;
    const int* begin = rowTable_.get();
    const int* end = begin + rowCount_;
    const int* found = std::find(begin, end, item);
    return found == end ? -1 : int(found - begin);
}

void CRegList::WriteFolderUnreadCount(int count) const
{
    if (!folderPath_.isEmpty())
        TheMailManager().SetFolderUnreadCount(folderPath_, count, false);
}

void CRegList::StoreInListCache()
{
    if (!listCache_ || ListCacheCount == 0 || folderPath_.isEmpty())
        return;
    if (itemCount_ < LeastCacheCount || refreshNeeded_ != 0)
        return;
    CompleteIndexFill();
    const int orderLength = (ThreadViewFlag != 0 && threadOrder_) ? threadOrderLength_ : 0;
    listCache_->Put(folderPath_, itemCount_, std::span<const MessageListRecord>(items_.get(), size_t(itemCount_)),
                    orderLength, std::span<const int>(threadOrder_.get(), size_t(orderLength)));
}

void CRegList::ClearListCache(bool setRefresh)
{
    if (listCache_)
        listCache_->Clear();
    if (setRefresh)
        refreshNeeded_ = 1;
}
