#pragma once
// The message list's orders: the nineteen sort keys, the comparison of two items under a key with
// its tie-breaks, and the sort run over the row table. Pure rules over list records: no window.
//
// The run makes each item's key once (the display subject, the sender key, the size) and then
// sorts the rows by those keys, so that a comparison never builds a string.

#include "mail/message_list_records.h"

#include <QString>

#include <functional>
#include <span>

// The sort keys.
enum ListSortKey : int {
    kSortFileOrder = 0,  // newest first with NewItemOnTop, else oldest first
    kSortSubjectUp = 1,
    kSortSubjectDown = 2,
    kSortSenderUp = 3,
    kSortSenderDown = 4,
    kSortDateUp = 5,  // oldest first
    kSortDateDown = 6,
    kSortSizeUp = 7,
    kSortSizeDown = 8,
    kSortThreadOrder = 9,
    kSortByMarkKey = 10,
    kSortByRepliedKey = 11,
    kSortByForwardedKey = 12,
    kSortByUnansweredKey = 13,
    kSortByUnreadKey = 14,
    kSortByReadKey = 15,
    kSortByWatchedKey = 16,
    kSortByIgnoredKey = 17,
    kSortByAttachmentKey = 18,
};
inline constexpr int kSortKeyCount = 19;
// Under the mark and reply-kind orders, "none" comes after every real value.
inline constexpr int kSortNoneLast = 100;
// Thread property bits.
inline constexpr quint8 kThreadPropertyIgnored = 1;
inline constexpr quint8 kThreadPropertyWatched = 2;

// What a comparison reads besides the records.
struct ListSortOptions {
    bool newItemOnTop = true;
    // Ctrl and Shift held as the sort started.
    bool ctrl = false;
    bool shift = false;
    // The account keeps IMAP4 messages: a header-only item carries the server's size.
    bool imapSizes = false;
    // The sender column of the shown folder shows the recipients.
    bool showRecipient = false;
    // DisplayOnlyNameOnList and EnNameOnlySort.
    bool displayOnlyName = false;
    bool nameOnlySort = false;
    // The subject as the list shows it (null: as stored).
    std::function<QString(const QString&)> displaySubject;
    // The display names of the items, made once before a sort by name (empty: made per item).
    std::span<const QString> nameKeys;
};

// The address's part before the at-sign; the whole text when there is none.
QString GetAddressLocalPart(const QString& address);

class ListSortRules {
public:
    ListSortRules(std::span<const MessageListRecord> items, const ListSortOptions& options)
        : items_(items), options_(options)
    {}

    // Negative when a comes before b, positive after, 0 equal; 0 for an item past the end or a key
    // outside 0 .. 18.
    int CompareItems(int a, int b, int key) const;
    // Sorts the rows (item indices) by the key, each item's key made once; items that compare
    // equal stay in item order. Rows naming no item keep their place at the end.
    void SortRows(std::span<int> rows, int key) const;

    // The keys a comparison uses.
    QString SubjectKey(int item) const;
    QString SenderKey(int item, bool namesPrecomputed) const;
    qint64 ItemSize(int item) const;

private:
    std::span<const MessageListRecord> items_;
    const ListSortOptions& options_;
};

// The display-name keys of every item for the sort by name: empty for a deleted item.
std::vector<QString> BuildNameSortKeys(std::span<const MessageListRecord> items, bool showRecipient);
