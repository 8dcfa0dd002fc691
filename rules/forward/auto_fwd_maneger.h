#pragma once
// The auto-forward list and the queue of received messages waiting to be forwarded: the list's
// section of the program's data file, the matching of a stored message's folder against the
// list, and the queue files afmsg<N>.eml in the work folder with what the sending step needs to
// know of each (its source folder, number and id, and its entry's own address).
//
// Every queued message keeps its side data and its own address however long the queue grows:
// a message must never go out to the default address because the queue was long.

#include "transport/auto_forward_services.h"

#include <QString>
#include <QStringList>
#include <QStringView>

#include <vector>

class DataFileWriter;

class CAutoFwdManeger final : public AutoForwardQueue {
public:
    // ---- The list's section: int32 count (at most kMaxAutoForwardEntries), then that many
    // NUL-terminated UTF-16LE entries. A count below 1 is an empty list of 4 bytes.
    // The section's length, or 0 when it is invalid.
    static qsizetype MeasureSection(QByteArrayView data);
    qsizetype WriteSection(DataFileWriter& out);
    // Takes the list over from a section that MeasureSection accepted; the bytes consumed.
    qsizetype ReadSection(QByteArrayView data);

    // ---- Queueing (on the thread that stores received mail)
    // Queues the stored message when its folder (a full ".ctx" path) is on the list; true when it
    // was written to its queue file. number and messageId go along to the sending step.
    bool QueueForwarding(QStringView messageText, const QString& folder, int number, const QString& messageId);
    // Writes the message to the next queue file and keeps its side data; false (nothing queued)
    // when the file could not be written.
    bool QueueMessage(QStringView messageText, const QString& folder, int number, const QString& messageId,
                      const QString& address);

    // ---- AutoForwardQueue
    int QueuedCount() override;
    void SetQueuedCount(int count) override;
    QString ReadQueuedMessage(int i) override;
    void DeleteQueuedMessage(int i) override;
    QString QueueFilePath(int i) override;
    bool HasSourceTables() override;
    bool QueuedSource(int i, QString* folder, int* number, QString* messageId) override;
    QString QueuedDestination(int i) override;
    QStringList ForwardList() override;
    void SetForwardList(const QStringList& entries) override;

private:
    struct QueuedEntry {
        QString folder;
        int number = -1;
        QString messageId;
        QString address;
    };

    QStringList entries_;
    std::vector<QueuedEntry> queued_;  // one per queue file, in queue order
    bool tablesMade_ = false;          // from the first queued message on
};

CAutoFwdManeger& TheAutoFwdManager();

// The entry of the list (its index) that catches a message stored in the folder at this path
// relative to the accounts folder, or -1.
int MatchAutoForwardEntry(const QStringList& entries, const QString& relativeFolder);

// Installs the manager for the whole process: as the data file's owner of the list's section,
// as the sending step's queue, and as the queue the mail store hands received messages to.
void InstallAutoForward();
