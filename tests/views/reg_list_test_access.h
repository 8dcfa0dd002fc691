#pragma once
// Puts a message list into a known state without the reload: items straight from records (for
// drawing and column tests, which need no folder files), or a folder's items read from its files
// (for tests of what works on a shown folder); rows and the unread and marked counts as the
// reload leaves them in item order.

#include "views/list/reg_list.h"

#include <algorithm>
#include <memory>
#include <span>

struct RegListTestAccess {
    // Every record an item and a row.
    static void SetItems(CRegList& list, std::span<const MessageListRecord> records)
    {
        const int count = int(records.size());
        list.SetItemCapacity(std::max(count, 1), false);
        std::copy(records.begin(), records.end(), list.items_.get());
        list.itemCount_ = count;
        FillRows(list, false);
    }
    // The folder's items read from its files, a row for each listed one; the item count read.
    static int Show(CRegList& list, const QString& folder, int capacity = 1000)
    {
        list.folderPath_ = folder;
        list.SetItemCapacity(capacity, false);
        const int count = list.ReadFolderItems(folder, nullptr, capacity);
        FillRows(list, true);
        return count;
    }
    // Marks an item read as reading it does: the change waits in memory for the next flush.
    static void MarkRead(CRegList& list, int item)
    {
        MessageListRecord& record = list.items_[item];
        if (record.read == 0 && record.valid != 0)
            --list.unreadCount_;
        record.read = 1;
        list.statusDirty_ = 1;
    }
    static void SetCharacterWidth(CRegList& list, int pixels) { list.characterWidth_ = pixels; }
    static void SetFolder(CRegList& list, const QString& folder) { list.folderPath_ = folder; }
    // What a right click sets around its selection while the context menu is on its way.
    static void SetContextMenuPending(CRegList& list, bool pending) { list.contextMenuPending_ = pending ? 1 : 0; }

    // The thread order the thread builder would leave; depths and closed bits are the records'.
    static void SetThreadOrder(CRegList& list, std::span<const int> order)
    {
        list.threadOrder_ = std::make_unique<int[]>(order.size() + 1);
        std::copy(order.begin(), order.end(), list.threadOrder_.get());
        list.threadOrderLength_ = int(order.size());
    }

    // The control's rows cut to count (the items stay).
    static void SetRowCount(CRegList& list, int count) { list.ResetRows(count); }

private:
    static void FillRows(CRegList& list, bool listedOnly)
    {
        list.unreadCount_ = 0;
        list.markedCount_ = 0;
        int rows = 0;
        for (int item = 0; item < list.itemCount_; ++item) {
            const MessageListRecord& record = list.items_[item];
            if (listedOnly && record.valid == 0)
                continue;
            list.rowTable_[rows++] = item;
            list.unreadCount_ += record.valid != 0 && record.read == 0 ? 1 : 0;
            list.markedCount_ += record.mark != 0 ? 1 : 0;
        }
        list.shownRowCount_ = rows;
        list.ResetRows(rows);
    }
};
