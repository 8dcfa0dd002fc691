#pragma once
// The message list's record of one message, parsed from the folder's status text (7 characters a
// message) and index text (8 lines a message), and the holder of one folder's record array.

#include <QString>
#include <QStringView>
#include <QtGlobal>

#include <span>
#include <vector>

struct MessageListRecord {
    quint8 valid = 0;        // status character 0 is "1"; 0 marks a deleted message awaiting the purge
    quint32 offset = 0;      // byte offset in the ".mbx" (index line 1)
    quint32 length = 0;      // byte length (index line 2)
    QString subject;         // index line 5
    QString from;            // index line 3
    QString recipients;      // index line 4 whole, its U+0001 appendix included
    qint64 time = 0;         // index line 6 as a signed decimal, 0 when empty
    quint8 threadState = 0;  // low four bits of the second character of index line 7
    quint8 attachment = 0;   // first character of index line 7 as a number
    quint8 read = 0;         // status character 1 as a number: 0 unread, 1 read
    quint8 replyState = 0;   // status character 4: the digit 1..4, with its bits 0x40 and 0x80
    QString messageId;       // first U+0001 field of index line 8
    QString parentId;        // second U+0001 field of index line 8
    quint8 threadDepth = 0;  // set by the thread view
    quint32 row = 0;         // the item's place in the thread order (held in memory only)
    quint8 mark = 0;         // status character 3 as a number (0 none, 1..8)

    friend bool operator==(const MessageListRecord&, const MessageListRecord&) = default;
};

// The lines of a folder's index or status text, one after another: a line ends at CR, and an LF
// right behind the CR belongs to the line end. A text that does not end with a line end still
// has its last line.
class ListTextLines {
public:
    explicit ListTextLines(QStringView text) : text_(text) {}

    bool AtEnd() const { return pos_ >= text_.size(); }
    // Where the next line starts; the difference of two positions is a line's length with its end.
    qsizetype Position() const { return pos_; }
    // The next line without its end; empty at the end of the text.
    QStringView Next();
    // Steps over n lines.
    void Skip(qsizetype n);

private:
    QStringView text_;
    qsizetype pos_ = 0;
};

// The status fields of a record (valid, read, mark, reply kind) from its status line: characters
// 0, 1, 3 and 4; those the line lacks read as 0.
void FillRecordFromStatusLine(QStringView statusLine, MessageListRecord* record);
// The index fields of a record from its 8 index lines; thread depth and row start at 0.
void FillRecordFromIndexLines(std::span<const QStringView, 8> lines, MessageListRecord* record);
// Only the numbers of those lines (offset, length, time, attachment and thread state): what a
// pass over many records reads without a string of its own for each.
void FillRecordNumbersFromIndexLines(std::span<const QStringView, 8> lines, MessageListRecord* record);
// The message id and parent id fields of index line 8, where they lie in the line.
struct IndexIdFields {
    QStringView messageId;
    QStringView parentId;
};
IndexIdFields IndexIdFieldsOf(QStringView line);
// The next 8 lines of the cursor into lines; false, when the text ends first.
bool TakeIndexLines(ListTextLines& cursor, std::span<QStringView, 8> lines);
// The index fields of a record from the 8 lines that start at position start of the index text
// (a ListTextLines position); false (record untouched) when the text ends first. The thread
// depth and row are kept: they are not the index's.
bool FillRecordFromIndexText(QStringView indexText, qsizetype start, MessageListRecord* record);

// Where the records of a folder's index file start, found by reading the file through a small
// buffer (a large index is never held whole): starts[n] is the position, in characters, of record
// n's first line, and the last entry the position right after the last whole record, so that
// record n spans [starts[n], starts[n + 1]). The text is taken as a whole read takes it: a file
// of one byte or of more than maxChars characters holds no record. At most maxRecords records are
// looked for; an unreadable file gives no entry at all.
std::vector<qint64> LocateIndexRecords(const QString& indexPath, qsizetype maxChars, qsizetype maxRecords);
// The index text of records [first, last) of an index file whose records LocateIndexRecords
// found; empty when it cannot be read whole.
QString ReadIndexRecords(const QString& indexPath, std::span<const qint64> starts, qsizetype first, qsizetype last);

// Record n of a folder: false (record untouched) unless the index text's line count is a
// multiple of 8 and more than 8n. A status record that is missing or short reads as zeros.
bool ParseItemFromListText(qsizetype n, QStringView indexText, QStringView statusText, MessageListRecord* record);

// Every record of a folder in one pass over the texts, into items[0..]; returns the number filled:
// the records both texts hold, at most items.size(); 0 when the index's line count is not a
// multiple of 8. A store appends the index record before the status record, so an index record
// without its status record belongs to a store still under way (or one that failed) and is left out.
qsizetype FillListRecords(std::span<MessageListRecord> items, QStringView indexText, QStringView statusText);

// Holder of one folder's record array, sized once from the status file so that it never grows
// while the folder is parsed.
class CMlistManager {
public:
    // From a status text, or with isPath from the byte size of the named ".ctx" file: capacity =
    // length / 7 + 10 (about twice the record count for a file's bytes), every record empty.
    CMlistManager(const QString& statusTextOrPath, bool isPath);
    virtual ~CMlistManager() = default;
    CMlistManager(const CMlistManager&) = delete;
    CMlistManager& operator=(const CMlistManager&) = delete;

    std::span<MessageListRecord> Records() { return items_; }
    int Capacity() const { return capacity_; }

private:
    std::vector<MessageListRecord> items_;
    int capacity_ = 0;
};
