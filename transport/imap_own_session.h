#pragma once
// The bracket of an IMAP4 folder operation that runs its own session: the wait cursor while it
// runs, log-on, and at the end "完了" or the error report, then ImapDisconnect(!succeeded, false)
// (a failure logs out). With it two small helpers the folder and message operations share.
// Used by those operations only.

#include "transport/imap_client.h"
#include "transport/imap_folder_services.h"

#include <QString>

#include <algorithm>
#include <utility>

// A UID as the operations accept it: decimal digits only, so that a text from a folder's records
// never stands for more than one message on a command line.
inline bool IsImapUidText(const QString& text)
{
    return !text.isEmpty() && std::all_of(text.cbegin(), text.cend(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}

// A job setting changed for as long as the guard lives, then put back.
template <typename T>
class ImapScopedOverride {
public:
    ImapScopedOverride(T& value, T replacement) : value_(value), saved_(std::exchange(value, std::move(replacement))) {}
    ~ImapScopedOverride() { value_ = std::move(saved_); }
    ImapScopedOverride(const ImapScopedOverride&) = delete;
    ImapScopedOverride& operator=(const ImapScopedOverride&) = delete;

private:
    T& value_;
    T saved_;
};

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
