// Placeholder bodies until the monitor lands; this file goes when it does.
#include "transport/imap_monitor.h"

std::atomic<int> ImapFlagsPending{0};
std::atomic<int> ImapKeepAlivePassRunning{0};
// The argument is not kept and the answer is null, so a caller that saves the previous host to
// restore it later must accept null.
ImapMonitorHost* SetImapMonitorHost(ImapMonitorHost*) { return nullptr; }
CImapMonitor::CImapMonitor() = default;
CImapMonitor::~CImapMonitor() = default;
CImapManeger* CImapMonitor::GetSession(int) { return nullptr; }
void CImapMonitor::ReleaseSession(int) {}
void CImapMonitor::StopAll() {}
void CImapMonitor::KeepAlivePass() {}
// The record is taken by value, so it is destroyed with the call even though false is returned.
bool CImapMonitor::QueueOperation(int, std::unique_ptr<ImapQueueRecord>) { return false; }
const ImapQueueRecord* CImapMonitor::PeekFirst(int&) { return nullptr; }
void CImapMonitor::PopFirst() {}
void CImapMonitor::ClearQueue(bool) {}
int CImapMonitor::QueueCount() { return 0; }
CImapMonitor& TheImapMonitor()
{
    // Built on the first call; C++ makes that initialisation thread-safe.
    static CImapMonitor monitor;
    return monitor;
}
