#pragma once
// Fills a message list's items and rows straight from records, one row per item in item order,
// so that drawing and column tests need no folder files.

#include "views/list/reg_list.h"

#include <algorithm>
#include <span>

struct RegListTestFill {
    static void SetItems(CRegList& list, std::span<const MessageListRecord> records)
    {
        const int count = int(records.size());
        list.SetItemCapacity(std::max(count, 1), false);
        list.unreadCount_ = 0;
        list.markedCount_ = 0;
        for (int i = 0; i < count; ++i) {
            list.items_[i] = records[size_t(i)];
            list.rowTable_[i] = i;
            list.unreadCount_ += records[size_t(i)].valid != 0 && records[size_t(i)].read == 0;
            list.markedCount_ += records[size_t(i)].mark != 0;
        }
        list.itemCount_ = count;
        list.shownRowCount_ = count;
        list.ResetRows(count);
    }
    static void SetCharacterWidth(CRegList& list, int pixels) { list.characterWidth_ = pixels; }
    static void SetFolder(CRegList& list, const QString& folder) { list.folderPath_ = folder; }
};
