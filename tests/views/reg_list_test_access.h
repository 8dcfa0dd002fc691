#pragma once
// Shows a folder in a list the way the reload does in item order, without the reload itself:
// the items read from the folder's files, one row per listed message, the unread and marked
// counts. For tests of what works on a shown folder.

#include "views/list/reg_list.h"

struct RegListTestAccess {
    static int Show(CRegList& list, const QString& folder, int capacity = 1000)
    {
        list.folderPath_ = folder;
        list.SetItemCapacity(capacity, false);
        const int count = list.ReadFolderItems(folder, nullptr, capacity);
        list.unreadCount_ = 0;
        list.markedCount_ = 0;
        int rows = 0;
        for (int item = 0; item < list.itemCount_; ++item) {
            const MessageListRecord& record = list.items_[item];
            if (record.valid == 0)
                continue;
            list.rowTable_[rows++] = item;
            list.unreadCount_ += record.read == 0 ? 1 : 0;
            list.markedCount_ += record.mark != 0 ? 1 : 0;
        }
        list.shownRowCount_ = rows;
        list.ResetRows(rows);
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
};
