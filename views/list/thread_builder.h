#pragma once
// Building the thread order of a message list from its records: every valid item placed once,
// each head followed by its whole subtree, replies in time order one level below the message they
// answer. A reply names its parent by the parent's own id (index line 8); ids compare exactly.
//
// Two builders give the same tree: the plain one scans the time-sorted entries once per child;
// the indexed one first lists every message's children, found through a (parent id, time) index
// or read from the folder's thread file (".thx", one line of child item numbers per item), and
// then walks those lists. The thread file is written after every search, so that the next build
// of the folder reads it instead of searching.
//
// No widgets here: the list calls these with its records and settings, tests call them on plain
// records and files.

#include "mail/message_list_records.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <span>
#include <vector>

// Replies deeper than this are not attached below their parent: they start threads of their own.
inline constexpr int kMaxThreadDepth = 78;
// Above this many items the search shows its progress, moving every kThreadProgressStep entries.
inline constexpr int kThreadProgressItems = 5000;
inline constexpr int kThreadProgressStep = 100;
// The thread file: item numbers of at most this many digits, one blank apart; the text is built in
// kThreadFileCharsPerItem characters a message plus kThreadFileSpareChars, and a line that would
// come within kThreadFileEndMargin characters of that end empties the whole file.
inline constexpr int kThreadFileIndexDigits = 5;
inline constexpr int kThreadFileCharsPerItem = 30;
inline constexpr int kThreadFileSpareChars = 10240;
inline constexpr int kThreadFileEndMargin = 10;

// One message of the time-sorted entry array: its time and its item; the item becomes -1 once the
// message is placed (or when it is deleted).
struct ThreadEntry {
    qint64 time = 0;
    int item = -1;
};

// The settings a build reads ([Mailer] NewRegList, EnThxThreading, EnOldDateThreading,
// ThFullCheckingCount, ThCheckingMessageCount, ThreadAddedCount), taken as given.
struct ThreadBuildOptions {
    bool indexed = true;
    bool useThreadFile = true;
    bool oldDateThreading = false;
    int fullCheckingCount = 12000;
    int checkingMessageCount = 5000;
    int threadAddedCount = 1000;
    // The folder whose ".thx" is read and written; empty: no thread file.
    QString folder;
};

// Told about a long search (more than kThreadProgressItems items): Begin with the bar's range,
// Step at every kThreadProgressStep entries with the bar's position and the whole percentage,
// End when the search is over.
class ThreadBuildProgress {
public:
    virtual ~ThreadBuildProgress() = default;
    virtual void Begin(int range) = 0;
    virtual void Step(int position, int percent) = 0;
    virtual void End() = 0;
};

// The settings of the moment as build options for a folder.
ThreadBuildOptions ThreadBuildOptionsFromSettings(const QString& folder);

// One build over a folder's records. The records keep their other fields; the build sets the
// depth of every item (0 for heads and deleted items).
class ThreadBuilder {
public:
    ThreadBuilder(std::span<MessageListRecord> items, ThreadBuildOptions options,
                  ThreadBuildProgress* progress = nullptr);

    // The order table (capacity item count + 1 is always enough): the plain or the indexed
    // builder as the options say; the number of items placed.
    int MakeThreadOrder(std::span<int> order);
    int MakeThreadOrderPlain(std::span<int> order);
    int MakeThreadOrderIndexed(std::span<int> order);

    // What the last indexed build did with the thread file.
    bool ThreadFileLoaded() const { return threadFileLoaded_; }
    bool ThreadFileSaved() const { return threadFileSaved_; }

    // ---- the parts of the indexed builder, public for the tests ----
    // Fills the child lists from the thread file when it can, else by search (and then writes
    // the file).
    void BuildChildLists();
    // Appends to the child lists the entries that answer entry j's message (ownKey: its own id's
    // number), found from the search start on; each found entry is marked found, so that it
    // answers no later parent. The number appended.
    int FindChildEntries(int j, int start, int ownKey);
    // Where entry j's search starts: right after it, or at the first entry of the run of equal
    // times just before it (EnOldDateThreading: at 0).
    int SearchStart(int j) const;
    // The child list of an entry (empty: none).
    std::span<const int> ChildList(int entry) const;
    const std::vector<ThreadEntry>& Entries() const { return entries_; }
    void FreeChildLists();

    // ---- the thread file ----
    // True when the child lists were taken from the file (extended and rewritten when it lacked
    // at most threadAddedCount lines at its end).
    bool LoadThreadFile();
    // Appends the line's valid children (item numbers); false, with nothing appended, when the
    // line is no line this builder writes. Needs the entry numbers.
    bool ParseThreadFileLine(QStringView line, std::vector<int>& children) const;
    // Whether every listed child answers the item of its line (owners, one per child): its
    // parent id is the item's own id. A child of another parent means the file is stale.
    bool ListedChildrenAnswer(std::span<const int> owners, std::span<const int> listed) const;
    // Lines for the items from firstNew on, which the file does not describe yet (lines has a
    // view per item); the changed lines' texts are kept in texts, which the views then show.
    void ExtendThreadFileLines(int firstNew, std::vector<QStringView>& lines, QHash<int, QString>& texts);
    // The file's text from the child lists; empty when it would not fit or needs longer numbers.
    QString BuildThreadFileText() const;
    bool SaveThreadFile();

private:
    int Count() const { return int(items_.size()); }
    bool IsValid(int item) const;
    // Step 1 of both builders: deleted entries become -1 with depth 0.
    void PrepareEntries();
    void BuildEntryNumbers();
    // Numbers every own id (ownKey_) and every parent id that is some item's own id (parentKey_);
    // the count of numbers.
    int NumberIds();
    // Numbers the own ids and lists, per number, the items that answer it in (time, item) order.
    void BuildParentIndex();

    int TakeNextChildSimple(int start, const QString& parentId);
    void LinkChildrenSimple(int start, std::span<int> order, int* length, const QString& parentId);
    int TakeNextChild(int parentEntry, int* childEntry);
    void LinkChildren(int start, std::span<int> order, int* length, int parentEntry);

    std::span<MessageListRecord> items_;
    ThreadBuildOptions options_;
    ThreadBuildProgress* progress_ = nullptr;
    // Per item: its time, whether it is valid and whether it has an own id.
    std::vector<qint64> itemTime_;
    std::vector<char> itemValid_;
    std::vector<char> hasOwnId_;
    std::vector<ThreadEntry> entries_;
    // Each entry's item and time as sorted, kept while the entries change during a build.
    std::vector<int> entryItem_;
    std::vector<qint64> entryTime_;
    // Per entry: found as somebody's child.
    std::vector<char> found_;
    // The child lists one after another: entry e's list is children_[childBegin_[e] ..
    // childBegin_[e + 1]); no lists at all while childBegin_ is empty.
    std::vector<int> children_;
    std::vector<int> childBegin_;
    // Per entry: where the next child to place is looked for in its list.
    std::vector<int> childCursor_;
    // Every distinct own id has a number (its key); an item's own key, and its parent key when its
    // parent id is some item's own id (else -1). Ids are compared once, when numbered.
    std::vector<int> ownKey_;
    std::vector<int> parentKey_;
    // The items that answer key k, in (time, item) order, are parentIndex_[answersBegin_[k] ..
    // answersBegin_[k + 1]); parentPosition_ is each item's place there (-1: answers no key).
    std::vector<int> answersBegin_;
    std::vector<int> parentIndex_;
    std::vector<int> parentPosition_;
    std::vector<int> entryOf_;
    // Per item during the indexed walk: the depth it was placed at.
    static constexpr quint8 kNotPlaced = 0xFF;
    std::vector<quint8> placedDepth_;
    int level_ = 0;
    bool threadFileLoaded_ = false;
    bool threadFileSaved_ = false;
};

// The entries of the items of these times: one per item, sorted by time (equal times by item
// number).
std::vector<ThreadEntry> MakeThreadEntries(std::span<const qint64> times);
