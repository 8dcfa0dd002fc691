// The frame's side of the IMAP4 monitor: its keep-alive timer, the queueing of online operations
// asked for while a job runs, the carrying out of that queue, and the pending-flag scope of the
// receive tours.

#include "shell/main_frame.h"

#include "foundation/scope_guards.h"
#include "platform/messages.h"
#include "shell/frame_messages.h"
#include "shell/imap_queueing.h"
#include "shell/receive_services.h"
#include "transport/com_info.h"
#include "transport/imap_monitor.h"
#include "transport/worker_threads.h"
#include "platform/seam.h"

#include <memory>

std::atomic<int> ImapOnlineOperationFlag{0};
std::atomic<int> ImapRereadHoldFlag{0};
std::atomic<int> ImapRereadSkipFlag{0};

namespace {

// Joins the UIDs of a flag change into the record's single text field. QueueImapFlagChange and
// ReplayRecord must use the same character; it can't occur in a UID, which is a decimal number.
constexpr QChar kUidSeparator{0x0001};

// Passes the monitor's requests on to the frame. While no frame is set, each of them does nothing.
class FrameImapMonitorHost final : public ImapMonitorHost {
public:
    CMainFrame* frame = nullptr;

    void SetKeepAliveTimer(int milliseconds) override
    {
        if (frame)
            frame->SetTimer(CMainFrame::kImapKeepAliveTimer, milliseconds);
    }
    void KillKeepAliveTimer() override
    {
        if (frame)
            frame->KillTimer(CMainFrame::kImapKeepAliveTimer);
    }
    void ProcessPendingImapOperations() override
    {
        if (frame)
            frame->ProcessPendingImapOperations();
    }
};

FrameImapMonitorHost FrameHost;

ImapReplayOperations FrameReplay;
platform::Seam<ImapReplayOperations> imapReplayOperationsSeam{"ImapReplayOperations"};

// The choice is made anew for each record, so a replacement installed between two records takes
// effect at the next one.
ImapReplayOperations& Replay()
{
    ImapReplayOperations* replaced = imapReplayOperationsSeam.Installed();
    return replaced ? *replaced : FrameReplay;
}

int Queue(int kind, ImapQueueRecord record)
{
    // An equal operation already waiting stands for this one too.
    TheImapMonitor().QueueOperation(kind, std::make_unique<ImapQueueRecord>(std::move(record)));
    return 1;
}

// 1 when the record was carried out (or is of no kind that can be).
int ReplayRecord(CMainFrame& frame, int kind, const ImapQueueRecord& record)
{
    // The meaning of the four values depends on the kind. Their order here must match what the
    // QueueImap functions below store.
    ImapReplayOperations& replay = Replay();
    const auto& v = record.values;
    switch (kind) {
    case kImapQueueBodyDownload:
        return replay.DownloadBodies(frame, record.folder, {QString::fromUtf8(record.text)}, v[0], record.placeText);
    case kImapQueueFlagChange:
        return replay.UpdateFlags(frame, record.folder,
                                  QString::fromUtf8(record.text).split(kUidSeparator, Qt::SkipEmptyParts), v[0],
                                  v[1] != 0);
    case kImapQueueUpload:
        return replay.Append(frame, record.folder, record.text, v[0], v[1], v[2], v[3]);
    case kImapQueueSearchAndDelete:
        return replay.SearchAndDelete(frame, record.folder, record.text, v[0] != 0);
    default:
        // Counting an unknown kind as done lets it be removed; a 0 would leave it at the head and
        // block every record behind it.
        return 1;
    }
}

}  // namespace

int ImapReplayOperations::DownloadBodies(CMainFrame& frame, const QString& folder, const QStringList& uids,
                                         int placeValue, const QString& placeText)
{
    // The true marks the request as a replay: if a job is in the way, the operation returns 0
    // instead of queueing itself again, and the record keeps its place. The other three replays do
    // the same.
    return frame.DownloadImapBodiesOnline(true, folder, uids, placeValue, placeText);
}

int ImapReplayOperations::UpdateFlags(CMainFrame& frame, const QString& folder, const QStringList& uids, int mask,
                                      bool add)
{
    return frame.UpdateImapFlagsOnline(true, folder, uids, mask, add);
}

int ImapReplayOperations::Append(CMainFrame& frame, const QString& folder, const QByteArray& message, int mask,
                                 int number, int count, int mode)
{
    return frame.AppendImapMessageOnline(true, folder, message, mask, number, count, mode);
}

int ImapReplayOperations::SearchAndDelete(CMainFrame& frame, const QString& folder, const QByteArray& criteria,
                                          bool deleteFound)
{
    // Only the success of the operation matters to the replay, so the UIDs found are dropped.
    QByteArray uidText;
    return frame.SearchAndDeleteImapOnline(true, folder, criteria, &uidText, deleteFound);
}

ImapReplayOperations* SetImapReplayOperations(ImapReplayOperations* operations)
{
    return imapReplayOperationsSeam.Set(operations);
}

void InstallImapMonitorHost(CMainFrame* frame)
{
    // The frame is set before the host is installed, so the monitor never gets a new host that
    // lacks its frame. A null frame takes the host out again.
    FrameHost.frame = frame;
    SetImapMonitorHost(frame ? &FrameHost : nullptr);
}

int QueueImapBodyDownload(const QString& folder, const QString& uidText, const QString& placeText, int placeValue)
{
    return Queue(kImapQueueBodyDownload, {folder, uidText.toUtf8(), placeText, {placeValue, 0, 0, 0}});
}

int QueueImapFlagChange(const QString& folder, const QStringList& uids, int mask, bool add)
{
    // For UIDs 12 and 15 with add true, the text is 12, U+0001, 15 and the values are mask, 1, 0,
    // 0. An empty list gives an empty text, which splits back into an empty list.
    return Queue(kImapQueueFlagChange, {folder, uids.join(kUidSeparator).toUtf8(), {}, {mask, add ? 1 : 0, 0, 0}});
}

int QueueImapUpload(const QString& folder, const QByteArray& message, int mask, int number, int count, int mode)
{
    return Queue(kImapQueueUpload, {folder, message, {}, {mask, number, count, mode}});
}

int QueueImapSearchDelete(const QString& folder, const QByteArray& criteria, bool deleteFound)
{
    return Queue(kImapQueueSearchAndDelete, {folder, criteria, {}, {deleteFound ? 1 : 0, 0, 0, 0}});
}

int IsOnlineOperationBusy(bool receive)
{
    // A running receive counts only when the caller asks for it; a keep-alive pass or an online
    // operation counts in either case.
    return ImapKeepAlivePassRunning != 0 || ImapOnlineOperationFlag != 0 || (receive && ReceiveJobFlag != 0) ? 1 : 0;
}

void CMainFrame::ProcessPendingImapOperations()
{
    // A replayed operation pumps messages while it waits for the server; a second run from them
    // would carry out the same first record again.
    static int replaying = 0;
    if (replaying)
        return;
    CSetTheFlag frameOperation(FrameOperationFlag, 1);
    if (IsBusy(1)) {
        // Kept for the next pass or the next announcement.
        Beep();
        return;
    }
    CSetTheFlag replayRuns(replaying, 0);
    CImapMonitor& monitor = TheImapMonitor();
    // One run carries out at most kImapReplayBatch records, so a long queue doesn't hold the
    // interface thread until it is empty.
    for (int done = 0; done < kImapReplayBatch; ++done) {
        int kind = 0;
        const ImapQueueRecord* first = monitor.PeekFirst(kind);
        if (!first)
            return;
        // A copy is taken because the replay pumps messages, and the queue may change meanwhile; a
        // reference into it could then dangle.
        const ImapQueueRecord record = *first;
        // A failed record and all after it wait for a later try, in the order they were asked.
        if (ReplayRecord(*this, kind, record) == 0)
            return;
        int firstKind = 0;
        // The record is removed only after it succeeded, and only if it is still the first.
        // Otherwise the pop would drop a different record that was never carried out. The old
        // pointer is just compared here, not read through.
        if (monitor.PeekFirst(firstKind) == first)
            monitor.PopFirst();
    }
    // The rest is announced by a posted message, which gives the frame a chance to handle other
    // messages between two batches.
    if (monitor.QueueCount() > 0)
        platform::PostFrameMessage(WM_SEND_IMAP_FLAGS, 0, 0);
}

void CMainFrame::OnImapKeepAlive()
{
    TheImapMonitor().KeepAlivePass();
}

void CMainFrame::OnImapFlagsChanged()
{
    ProcessPendingImapOperations();
}

void ReceiveServices::BeginImapFlagScope()
{
    // Clears what was noted earlier, so that the end of the scope announces only changes noted
    // since this call.
    ImapFlagsPending = 0;
}

void ReceiveServices::EndImapFlagScope()
{
    // Reading and clearing in one step means that a change noted by another thread at this moment
    // is either announced now or left set, not wiped unseen. However many changes were noted, one
    // message is posted.
    if (ImapFlagsPending.exchange(0) != 0)
        platform::PostFrameMessage(WM_SEND_IMAP_FLAGS, 0, 0);
}
