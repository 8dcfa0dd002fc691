#pragma once
// The bracket of an IMAP4 folder operation that runs its own session: the wait cursor while it
// runs, log-on, and at the end "完了" or the error report, then ImapDisconnect(!succeeded, false)
// (a failure logs out). Used by the folder and message operations only.

#include "transport/imap_client.h"
#include "transport/imap_folder_services.h"

#include <QString>

class ImapOwnSession {
public:
    ImapOwnSession(CImapManeger& client, CComInfo* job, const QString& host, int port, const QString& user,
                   const QString& password);
    // Disconnects: after success the session stays logged on for reuse, after a failure it logs
    // out.
    ~ImapOwnSession();
    ImapOwnSession(const ImapOwnSession&) = delete;
    ImapOwnSession& operator=(const ImapOwnSession&) = delete;

    bool LoggedOn() const { return loggedOn_; }
    // "処理中 ..." with the account on the status bar.
    void ShowWorking() const;
    void ShowStatus(const QString& text) const;
    // Records the result: "完了" on success, the error report (59865) on failure; returns ok.
    bool Finish(bool ok);

private:
    ImapWaitCursor cursor_;
    CImapManeger& client_;
    int account_ = -1;
    bool loggedOn_ = false;
    bool succeeded_ = false;
};
