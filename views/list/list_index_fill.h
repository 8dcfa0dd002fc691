#pragma once
// The index fields of a large folder's records, filled after the folder is shown. The list reads
// the status text whole and fills every record's status fields at once (enough for the rows and
// the counts), and only locates the records in the index file; the index fields (senders,
// subjects, offsets, ids) of 100,000 records take far longer to read and build. So the records
// the list uses first (the rows being drawn, the message being opened) are read from the file
// when they are first used, and a worker thread reads the whole index as a reload always did and
// builds every record meanwhile; the list takes them in when the worker is done, or at once when
// something needs every record. What the worker built is the folder as the list read it: where a
// record read early differs from it (the file was rewritten in between), the worker's wins, so the
// list ends exactly as a whole read would have left it.
//
// Everything but the worker's own read and parse runs on the interface thread; the worker writes
// only its own records.

#include "mail/message_list_records.h"

#include <QString>

#include <atomic>
#include <functional>
#include <thread>
#include <vector>

class ListIndexFill {
public:
    // starts: the index file's record positions (LocateIndexRecords); count: the items the fill
    // covers, 0 .. count - 1, at most the records located.
    ListIndexFill(QString indexPath, std::vector<qint64> starts, int count);
    // Stops the worker (its work is dropped) and waits for it.
    ~ListIndexFill();
    ListIndexFill(const ListIndexFill&) = delete;
    ListIndexFill& operator=(const ListIndexFill&) = delete;

    int Count() const { return count_; }
    bool IsFilled(int item) const;
    // Fills the index fields of the items [first, last) not filled yet, in one read of the file.
    void FillRange(int first, int last, MessageListRecord* records);
    // Fills the item's index fields, with those of its neighbours (the rows drawn beside it),
    // unless filled already or outside the fill.
    void Fill(int item, MessageListRecord* records);
    // Starts the worker; done runs on the worker thread when it has built every record.
    void Start(std::function<void()> done);
    // Waits for the worker (or, when it was never started, reads here) and takes its records in.
    void Complete(MessageListRecord* records);

private:
    void Parse();

    QString indexPath_;
    std::vector<qint64> starts_;
    int count_ = 0;
    std::vector<bool> filled_;
    // The worker's: every record of the index as one read found it.
    std::vector<MessageListRecord> parsed_;
    bool parsedWhole_ = false;
    bool complete_ = false;
    std::atomic<bool> stop_{false};
    std::thread worker_;
};
