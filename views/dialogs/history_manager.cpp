/*
 * Records reading positions and steps back and forward through them, passing over those that
 * cannot be shown. Push writes at a cursor; Back and Forward move the cursor and let Go check an
 * entry and show it through the targets interface. The mail window's implementation compares the
 * entry with the list in memory or with the folder's files, then selects account, folder and
 * message. Back, Forward and CHistorySkip share one flag that makes Push do nothing, so showing an
 * old entry does not record a new one.
 */
#include "views/dialogs/history_manager.h"

#include "foundation/system_helpers.h"
#include "mail/folder_files.h"
#include "mail/folder_paths.h"
#include "mail/mail_manager.h"
#include "views/list/reg_list.h"
#include "views/tree/folder_tree.h"

#include <algorithm>
#include <vector>

namespace {

// The time of a position: its low and high words.
qint64 PositionTime(const AccountFolderRef& entry)
{
    // The casts to quint32 stop a negative low word from spreading its sign over the high one:
    // number2 = 1 and number1 = -1 give 0x1FFFFFFFF.
    return qint64((quint64(quint32(entry.number2)) << 32) | quint32(entry.number1));
}

// Another message may have taken the same index since, so id, subject and time must all agree.
bool SameMessage(const MessageListRecord& record, const AccountFolderRef& entry)
{
    return record.valid != 0 && record.messageId == entry.itemId && record.subject == entry.secondText
           && record.time == PositionTime(entry);
}

class MailWindowTargets final : public HistoryTargets {
public:
    bool RecordCurrentPosition() override
    {
        CRegList* list = TheRegList();
        if (!list || !list->IsValidItem(list->RowToItem(list->SingleOrFocusedRow())))
            return false;
        list->RememberRowPosition(-1);
        return true;
    }

    bool CheckMessageAtIndex(const AccountFolderRef& entry) override
    {
        const int item = entry.itemIndex;
        if (item < 0 || item >= CRegList::kMaxItems || entry.folder.isEmpty())
            return false;
        // The shown folder's items may hold changes its files do not have yet.
        CRegList* list = TheRegList();
        if (list && list->IsShowingFolder(entry.folder))
            return item < list->ItemCount() && SameMessage(list->Items()[item], entry);
        CMailManeger& manager = TheMailManager();
        const QString statusText = manager.ReadStatusFileLocked(entry.folder, kMaxStatusFileChars);
        const QString indexText = manager.ReadIndexFileLocked(GetIndexPath(entry.folder), kMaxIndexFileChars);
        // Parsing need not go past the item: for index 4 there is room for 5 records, and a count
        // below 5 means that the folder has no such item now.
        std::vector<MessageListRecord> records(size_t(item) + 1);
        const int count = CRegList::ParseFolderTexts(indexText, statusText, records.data(), item + 1);
        return count > item && SameMessage(records[size_t(item)], entry);
    }

    bool ShowMessageInFolder(const AccountFolderRef& entry) override
    {
        CFolderTree* tree = TheFolderTree();
        CRegList* list = TheRegList();
        // The selections run from account to folder to message, and the first that fails stops the
        // rest. Those already made are not taken back.
        const bool shown = tree && list && tree->SelectAccountOfFolderPath(entry.folder)
                           && tree->SelectFolderByPath(entry.folder, true)
                           && list->SelectItemWithId(entry.itemIndex, 1, entry.itemId);
        if (!shown)
            MessageBeep();
        else
            list->PlaceShownMessage(entry.viewPosition);
        return shown;
    }
};

}  // namespace

HistoryTargets& MailWindowHistoryTargets()
{
    static MailWindowTargets targets;
    return targets;
}

CHistoryManeger::CHistoryManeger(HistoryTargets* targets) : targets_(targets ? *targets : MailWindowHistoryTargets()) {}

// When all 21 places are taken, the entries move down by one and the new one goes to index 20.
// With the cursor at 2 and last at 5, a push overwrites entry 2 and sets both to 3, which puts the
// old entries 3 to 5 out of reach.
void CHistoryManeger::Push(const AccountFolderRef& position)
{
    if (skip_ != 0)
        return;
    if (cursor_ >= kMaxHistoryEntries) {
        std::move(entries_.begin() + 1, entries_.end(), entries_.begin());
        cursor_ = kMaxHistoryEntries - 1;
    }
    entries_[size_t(cursor_)] = position;
    ++cursor_;
    last_ = cursor_;
}

void CHistoryManeger::Back()
{
    if (cursor_ <= 0)
        return;
    if (cursor_ == last_) {
        // The message shown now becomes the newest entry, so that forward comes back to it. With
        // none shown (another folder open, nothing selected) the newest entry is the last message
        // read, and back goes to it rather than past it.
        if (targets_.RecordCurrentPosition()) {
            // The push left the cursor past the new entry, and this puts it on that entry. With
            // three entries before, the shown message is at index 3, cursor and last become 3, and
            // the loop below tries index 2 first.
            --cursor_;
            last_ = cursor_;
        } else {
            last_ = cursor_ - 1;
        }
    }
    if (cursor_ <= 0)
        return;
    // Set only now, because the recording above is itself a push and would have been ignored.
    skip_ = 1;
    // Entries that fail stay in the history and are just passed over; if none can be shown, the
    // cursor ends at 0.
    do {
        --cursor_;
    } while (Go(cursor_) == 0 && cursor_ > 0);
    skip_ = 0;
}

void CHistoryManeger::Forward()
{
    if (last_ == 0 || cursor_ >= last_)
        return;
    skip_ = 1;
    // The newest entry's index is last_, so that entry is tried too and the search ends there.
    do {
        ++cursor_;
    } while (Go(cursor_) == 0 && cursor_ < last_);
    skip_ = 0;
}

int CHistoryManeger::Go(int index)
{
    if (index < 0 || index >= kMaxHistoryEntries)
        return 0;
    const AccountFolderRef& entry = entries_[size_t(index)];
    if (!targets_.CheckMessageAtIndex(entry))
        return 0;
    return targets_.ShowMessageInFolder(entry) ? 1 : 0;
}

void CHistoryManeger::CopyEntry(int to, int from)
{
    if (to < 0 || from < 0 || to >= kMaxHistoryEntries || from >= kMaxHistoryEntries)
        return;
    entries_[size_t(to)] = entries_[size_t(from)];
}

CHistoryManeger& TheHistoryManager()
{
    static CHistoryManeger history;
    return history;
}

CHistorySkip::CHistorySkip(CHistoryManeger* history) : history_(history ? *history : TheHistoryManager())
{
    history_.skip_ = 1;
}

CHistorySkip::~CHistorySkip()
{
    history_.skip_ = 0;
}
