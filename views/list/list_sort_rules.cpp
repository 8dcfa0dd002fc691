/*
 * Orders message rows by one of nineteen keys. ShapeOf turns a key into a kind of primary value, a
 * direction and a time tie-break, and both CompareItems and SortRows work from that shape.
 * CompareItems builds the keys of its two items on each call, while SortRows builds one SortEntry
 * per row, sorts those and writes the item indices back. For sorts by name, BuildNameSortKeys can
 * run first, its result being handed in through the options. The rules object only refers to
 * records, options and name keys, so these must outlive it.
 */
#include "views/list/list_sort_rules.h"

#include "foundation/address_text.h"
#include "mail/reply_subjects.h"

#include <algorithm>
#include <limits>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

// Fields of an item's recipient text.
constexpr QChar kRecipientFieldMark = QChar(0x0001);
constexpr int kRecipientNameField = 0;
constexpr int kServerSizeField = 2;
// The reply kind sits in the low four bits of replyState; the upper bits are masked off so that
// they cannot disturb the ranks.
constexpr quint8 kReplyKindBits = 0x0F;
constexpr quint8 kReplied = 1;
constexpr quint8 kForwarded = 2;

// 1 when a is older than b (so that a comes after b, newest first), -1 when newer, 0 equal.
int CompareTimes(const MessageListRecord& a, const MessageListRecord& b)
{
    return a.time < b.time ? 1 : a.time > b.time ? -1 : 0;
}

int Sign(qint64 difference)
{
    // Reduces a 64-bit difference to -1, 0 or 1. A plain cast to int could lose the sign or the
    // difference itself: 4294967296 would become 0.
    return difference < 0 ? -1 : difference > 0 ? 1 : 0;
}

// A decimal number's leading digits; none read as 0, too many as the largest size.
qint64 ReadDecimal(QStringView text)
{
    qint64 value = 0;
    for (QChar ch : text) {
        if (ch < u'0' || ch > u'9')
            break;
        const int digit = ch.unicode() - u'0';
        // Tested before the multiplication, because signed overflow is undefined. The quotient is
        // the largest value that still has room for this digit.
        if (value > (std::numeric_limits<qint64>::max() - digit) / 10)
            return std::numeric_limits<qint64>::max();
        value = value * 10 + digit;
    }
    return value;
}

// Keys 10 .. 18: the item's value, smaller first.
int StateRank(const MessageListRecord& record, int key)
{
    const int kind = record.replyState & kReplyKindBits;
    switch (key) {
    case kSortByMarkKey:
        // Marks sort by their number, and unmarked messages get 100 instead of 0, which would have
        // put them first.
        return record.mark == 0 ? kSortNoneLast : record.mark;
    case kSortByRepliedKey:
        return kind == 0 ? kSortNoneLast : kind;
    case kSortByForwardedKey:
        // Swaps the two main kinds: forwarded ranks 1, replied 2, other kinds keep their number
        // and none ranks 100.
        return kind == 0 ? kSortNoneLast : kind == kReplied ? kForwarded : kind == kForwarded ? kReplied : kind;
    case kSortByUnansweredKey:
        // The raw kind, with no replacement for 0, so messages neither replied to nor forwarded
        // come first.
        return kind;
    case kSortByUnreadKey:
        // From here on the ranks are yes or no: the state the key is named after gets 0 and so
        // comes first.
        return record.read != 0 ? 1 : 0;
    case kSortByReadKey:
        return record.read != 0 ? 0 : 1;
    case kSortByWatchedKey:
        return (record.threadState & kThreadPropertyWatched) != 0 ? 0 : 1;
    case kSortByIgnoredKey:
        return (record.threadState & kThreadPropertyIgnored) != 0 ? 0 : 1;
    case kSortByAttachmentKey:
        return record.attachment != 0 ? 0 : 1;
    default:
        return 0;
    }
}

// How a key orders: by its primary value, then by time.
struct KeyShape {
    enum Primary { ItemIndex, Text, Number, TimeOnly } primary;
    int direction;  // 1 ascending, -1 descending (the primary only)
    int tieSign;    // the time tie-break: +1 is T (newest first), -1 is -T (oldest first), 0 none
};

KeyShape ShapeOf(int key, const ListSortOptions& options)
{
    // The Up and Down forms of subject, sender and size mirror each other, tie-break included:
    // equal subjects run oldest first under Up and newest first under Down.
    switch (key) {
    case kSortFileOrder:
        // Item indices differ between messages, so no time tie-break is needed.
        return {KeyShape::ItemIndex, options.newItemOnTop ? -1 : 1, 0};
    case kSortSubjectUp:
    case kSortSenderUp:
    case kSortSizeUp:
        return {key == kSortSizeUp ? KeyShape::Number : KeyShape::Text, 1, -1};
    case kSortSubjectDown:
    case kSortSenderDown:
    case kSortSizeDown:
        return {key == kSortSizeDown ? KeyShape::Number : KeyShape::Text, -1, 1};
    case kSortDateUp:
        // Time is the whole order here, so tieSign alone decides which end comes first; direction
        // has no effect.
        return {KeyShape::TimeOnly, 1, -1};
    case kSortDateDown:
        return {KeyShape::TimeOnly, 1, 1};
    case kSortThreadOrder:
        return {KeyShape::Number, 1, 0};
    default:
        // Shift reverses only the tie-break of the state orders.
        return {KeyShape::Number, 1, options.shift ? -1 : 1};
    }
}

// One row's keys, made once per run.
struct SortEntry {
    // Filled for the subject and sender keys only; the other kinds use number, or time alone.
    QString text;
    qint64 number = 0;
    qint64 time = 0;
    // Both the value written back to the rows and the last tie-break.
    int item = 0;
};

}  // namespace

QString GetAddressLocalPart(const QString& address)
{
    return LeftOfAt(address);
}

QString ListSortRules::SubjectKey(int item) const
{
    const QString& stored = items_[size_t(item)].subject;
    QString subject = options_.displaySubject ? options_.displaySubject(stored) : stored;
    // Stripping works on the subject as displayed, after any displaySubject change, so replies
    // sort beside the message they answer.
    if (options_.ctrl) {
        // Twice: a tag may stand behind the prefixes a first pass leaves ("Re: [ml:1] Re: [ml:2] x").
        StripReplyMarksAndTags(&subject);
        StripReplyMarksAndTags(&subject);
    }
    return subject;
}

QString ListSortRules::SenderKey(int item, bool namesPrecomputed) const
{
    const MessageListRecord& record = items_[size_t(item)];
    const QString text = options_.showRecipient
                             ? record.recipients.section(kRecipientFieldMark, kRecipientNameField, kRecipientNameField)
                             : record.from;
    // Ctrl and Shift count only while full senders are displayed. Shift alone sorts by the text as
    // stored, its opening mark kept; Ctrl alone by the bare address; both together by local part,
    // then address.
    if (!options_.displayOnlyName && (options_.ctrl || options_.shift)) {
        if (!options_.ctrl)
            return text;
        QString address, name;
        SplitNameAndAddress(text, address, name);
        if (!options_.shift)
            return address;
        QString local = GetAddressLocalPart(address);
        StripLeadingAt(local);
        // The local part leads, so equal user names at different domains stand together; the full
        // address behind it then orders them by domain.
        return local + address;
    }
    if (options_.nameOnlySort && options_.displayOnlyName) {
        // An item beyond the prepared keys falls through and has its name made here by the same
        // steps as in BuildNameSortKeys.
        if (namesPrecomputed && size_t(item) < options_.nameKeys.size())
            return options_.nameKeys[size_t(item)];
        QString name = NormalizeAddressList2(text);
        StripLeadingOpenMark(name);
        return name;
    }
    QString key = text;
    StripLeadingOpenMark(key);
    return key;
}

qint64 ListSortRules::ItemSize(int item) const
{
    const MessageListRecord& record = items_[size_t(item)];
    if (options_.imapSizes) {
        const QString serverSize = record.recipients.section(kRecipientFieldMark, kServerSizeField, kServerSizeField);
        // A missing, empty or "0" server size falls back to the length of the stored message.
        if (!serverSize.isEmpty() && serverSize != u"0"_s)
            return ReadDecimal(serverSize);
    }
    return record.length;
}

int ListSortRules::CompareItems(int a, int b, int key) const
{
    const int count = int(items_.size());
    if (a < 0 || b < 0 || a >= count || b >= count || key < 0 || key >= kSortKeyCount)
        return 0;
    const MessageListRecord& ra = items_[size_t(a)];
    const MessageListRecord& rb = items_[size_t(b)];
    const KeyShape shape = ShapeOf(key, options_);
    int primary = 0;
    switch (shape.primary) {
    case KeyShape::ItemIndex:
        // Widened before subtracting; the result is 0 only when a and b are the same item.
        return shape.direction * Sign(qint64(a) - b);
    case KeyShape::TimeOnly:
        return shape.tieSign * CompareTimes(ra, rb);
    case KeyShape::Text: {
        const bool subject = key == kSortSubjectUp || key == kSortSubjectDown;
        // A non-empty nameKeys is what tells SenderKey that the names were prepared.
        const QString ka = subject ? SubjectKey(a) : SenderKey(a, !options_.nameKeys.empty());
        const QString kb = subject ? SubjectKey(b) : SenderKey(b, !options_.nameKeys.empty());
        primary = Sign(ka.compare(kb, Qt::CaseInsensitive));
        break;
    }
    case KeyShape::Number:
        primary = key == kSortThreadOrder                      ? Sign(qint64(ra.row) - rb.row)
                  : key == kSortSizeUp || key == kSortSizeDown ? Sign(ItemSize(a) - ItemSize(b))
                                                               : Sign(StateRank(ra, key) - StateRank(rb, key));
        break;
    }
    // Direction turns only the primary. With sizes 500 and 300 under kSortSizeDown, Sign gives 1,
    // times -1 is -1, so the larger comes first.
    if (primary != 0)
        return shape.direction * primary;
    return shape.tieSign * CompareTimes(ra, rb);
}

void ListSortRules::SortRows(std::span<int> rows, int key) const
{
    if (key < 0 || key >= kSortKeyCount)
        return;
    const int count = int(items_.size());
    // Rows naming no item cannot be compared: they stay behind the sorted ones.
    const auto named
        = std::stable_partition(rows.begin(), rows.end(), [count](int item) { return item >= 0 && item < count; });
    // A view of the caller's row table, not a copy: writing through it at the end changes the
    // table itself.
    const std::span<int> sorted(rows.begin(), named);
    const KeyShape shape = ShapeOf(key, options_);
    const bool subject = key == kSortSubjectUp || key == kSortSubjectDown;
    std::vector<SortEntry> entries(sorted.size());
    for (size_t i = 0; i < sorted.size(); ++i) {
        SortEntry& entry = entries[i];
        const int item = sorted[i];
        const MessageListRecord& record = items_[size_t(item)];
        entry.item = item;
        entry.time = record.time;
        switch (shape.primary) {
        case KeyShape::ItemIndex:
            entry.number = item;
            break;
        case KeyShape::TimeOnly:
            break;
        case KeyShape::Text:
            // Folded once here, the comparisons compare plain code units.
            entry.text = (subject ? SubjectKey(item) : SenderKey(item, !options_.nameKeys.empty())).toCaseFolded();
            break;
        case KeyShape::Number:
            entry.number = key == kSortThreadOrder                      ? record.row
                           : key == kSortSizeUp || key == kSortSizeDown ? ItemSize(item)
                                                                        : StateRank(record, key);
            break;
        }
    }
    const auto before = [&shape](const SortEntry& a, const SortEntry& b) {
        int primary = 0;
        if (shape.primary == KeyShape::Text)
            primary = Sign(QStringView(a.text).compare(QStringView(b.text)));
        else if (shape.primary != KeyShape::TimeOnly)
            primary = Sign(a.number - b.number);
        primary *= shape.direction;
        // std::sort needs a strict "comes before", so a negative result is true and equality must
        // go on to the next criterion.
        if (primary != 0)
            return primary < 0;
        // With tieSign 1 and a older than b, tie is 1, so a does not come before b: newest first.
        const int tie = shape.tieSign * (a.time < b.time ? 1 : a.time > b.time ? -1 : 0);
        if (tie != 0)
            return tie < 0;
        // std::sort is not stable; comparing item indices last keeps equal messages in item order
        // and makes the result repeatable.
        return a.item < b.item;
    };
    std::sort(entries.begin(), entries.end(), before);
    for (size_t i = 0; i < entries.size(); ++i)
        sorted[i] = entries[i].item;
}

std::vector<QString> BuildNameSortKeys(std::span<const MessageListRecord> items, bool showRecipient)
{
    // Kept parallel to the items, since SenderKey looks names up by item index; a skipped record
    // leaves an empty key in its slot rather than shifting the rest.
    std::vector<QString> keys(items.size());
    for (size_t i = 0; i < items.size(); ++i) {
        const MessageListRecord& record = items[i];
        if (record.valid == 0)
            continue;
        const QString text
            = showRecipient ? record.recipients.section(kRecipientFieldMark, kRecipientNameField, kRecipientNameField)
                            : record.from;
        // Must stay the same as the name branch of SenderKey, or the order would depend on whether
        // the names were prepared.
        keys[i] = NormalizeAddressList2(text);
        StripLeadingOpenMark(keys[i]);
    }
    return keys;
}
