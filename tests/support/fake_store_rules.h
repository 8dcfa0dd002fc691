#pragma once
// The store's rules step for tests: no sorting rules unless the test gives some. Every message
// goes to the folder the caller named, unmarked and new; `describe` says what the folder files
// see of the job and `decide` changes the decision. It counts what it is told; the store may call
// it from a worker thread.

#include "mail/folder_files.h"
#include "mail/store_received.h"

#include <QString>
#include <QStringView>

#include <atomic>
#include <functional>

class FakeStoreRules : public StoreRulesStep {
public:
    void DescribeJob(const CComInfo* job, FolderStoreJob* view) override
    {
        if (describe)
            describe(job, view);
    }
    int ReceiveCharsetOfJob(const CComInfo*) override { return receiveCharset; }
    bool IsCurrentWaitingFolder(const QString& folder) override
    {
        return !waitingFolder.isEmpty() && folder == waitingFolder;
    }
    bool IsWebBoardJob(const CComInfo*) override { return false; }
    void NoteNewMail(CComInfo*) override { ++newMailNotes; }
    void ApplyRules(const StoreRulesRequest& request, StoreDecision* decision) override
    {
        if (decide)
            decide(request.header, decision);
    }
    void FinishIncomingTarget(const StoreRulesRequest&, StoreDecision*) override { ++finishedIncoming; }

    // What the folder files see of a job (its account, its receive time); none: the defaults.
    std::function<void(const CComInfo* job, FolderStoreJob* view)> describe;
    // The sorting rules, given the header of the message; none: the default decision stands.
    std::function<void(QStringView header, StoreDecision* decision)> decide;
    QString waitingFolder;                // the current account's waiting folder; empty: none
    std::atomic<int> receiveCharset{-1};  // the account's receive-charset setting, -1 none
    std::atomic<int> newMailNotes{0};
    std::atomic<int> finishedIncoming{0};
};
