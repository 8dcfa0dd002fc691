// The receive bodies of an IMAP4 account: on the receive thread with a client of its own, and
// inline on the monitor's kept session of the account.

#include "shell/main_frame.h"

#include "foundation/busy_state.h"
#include "foundation/mailer_settings.h"
#include "foundation/message_box.h"
#include "resources/string_ids.h"
#include "shell/imap_frame_steps.h"
#include "transport/com_info.h"
#include "transport/worker_threads.h"

namespace {

// The body both runs share once the inline run's busy test has passed.
int ReceiveImapInbox(CMainFrame& frame, CComInfo* job, int partOfTour, int* newMailCount, bool ownClient)
{
    if (!frame.ConnectBeforeJob(job))
        return 0;
    ImapLogOnData logOn;
    if (!CachedImapLogOn(job->accountIndex, &logOn))
        return 0;
    const bool received = InstalledImapFrameSteps().ReceiveInbox(job, ownClient, logOn, newMailCount);
    if (!received)
        ForgetImapLogOn(job->accountIndex);
    // The hang-up after the job ends the connection, not the receive: a receive that worked is
    // never reported as failed.
    if (partOfTour == 0 && job->dataFile.ShouldAutoDisconnect())
        frame.ShowDisconnectWaitWindow(0, 0);
    if (job->options.deleteAfterReceive == 0 && job->tooManyReadWarning != 0)
        MessageBoxByStringId(TooManyKeptMessagesStringId, MB_OK | MB_ICONWARNING, QString::number(ReadCountForWarning));
    job->tooManyReadWarning = 0;
    return received ? 1 : 0;
}

void ClearReceiveWords(CComInfo* job, int* newMailCount)
{
    job->tooManyReadWarning = 0;
    if (newMailCount)
        *newMailCount = 0;
}

}  // namespace

int CMainFrame::ReceiveImapAccount(CComInfo* job, int partOfTour, int* newMailCount, int)
{
    ClearReceiveWords(job, newMailCount);
    // The thread's client is its own: the monitor's sessions belong to the interface thread.
    return ReceiveImapInbox(*this, job, partOfTour, newMailCount, true);
}

int CMainFrame::ReceiveImapAccountInline(CComInfo* job, int partOfTour, int* newMailCount, int*)
{
    ClearReceiveWords(job, newMailCount);
    if (CommunicatingFlag != 0 || Pop3SelectionCount() != 0) {
        Beep();
        return 0;
    }
    return ReceiveImapInbox(*this, job, partOfTour, newMailCount, false);
}
