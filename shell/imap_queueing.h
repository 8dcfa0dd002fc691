#pragma once
// The frame's queueing of IMAP4 online operations asked for while a job runs: each builds the
// monitor's record of its kind and hands it over; 1 when it waits in the queue. The frame carries
// the queue out later (CMainFrame::ProcessPendingImapOperations) in the order it was asked.

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <atomic>

class CMainFrame;
struct ImapQueueRecord;

// Set while an online operation talks to the server.
extern std::atomic<int> ImapOnlineOperationFlag;
// Set by the reread for its run: the message list holds back its body-download requests.
extern std::atomic<int> ImapRereadHoldFlag;
// Set by the folder tree: the next reread request is swallowed once.
extern std::atomic<int> ImapRereadSkipFlag;

// Queued records carried out by one call of the frame's queue work; the rest follow by a posted
// WM_SEND_IMAP_FLAGS, so that the interface gets its turn in between.
constexpr int kImapReplayBatch = 100;

int QueueImapBodyDownload(const QString& folder, const QString& uidText, const QString& placeText, int placeValue);
int QueueImapFlagChange(const QString& folder, const QStringList& uids, int mask, bool add);
int QueueImapUpload(const QString& folder, const QByteArray& message, int mask, int number, int count, int mode);
int QueueImapSearchDelete(const QString& folder, const QByteArray& criteria, bool deleteFound);

// Nonzero while the monitor's keep-alive pass runs or an online operation talks to the server;
// with receive, also while a receive job runs.
int IsOnlineOperationBusy(bool receive = false);

// The frame's keep-alive timer and queue work for the IMAP4 monitor: the main frame installs
// itself when it is made and withdraws (null) when it goes.
void InstallImapMonitorHost(CMainFrame* frame);

// How the queue work carries out one record: the frame's online operations, told that the call
// is a replay. Tests replace them. Each returns 1 on success.
class ImapReplayOperations {
public:
    virtual ~ImapReplayOperations() = default;
    virtual int DownloadBodies(CMainFrame& frame, const QString& folder, const QStringList& uids, int placeValue,
                               const QString& placeText);
    virtual int UpdateFlags(CMainFrame& frame, const QString& folder, const QStringList& uids, int mask, bool add);
    virtual int Append(CMainFrame& frame, const QString& folder, const QByteArray& message, int mask, int number,
                       int count, int mode);
    virtual int SearchAndDelete(CMainFrame& frame, const QString& folder, const QByteArray& criteria, bool deleteFound);
};
// Null restores the frame's operations. Returns the previous replacement.
ImapReplayOperations* SetImapReplayOperations(ImapReplayOperations* operations);
