// The sorting-rules step of the POP3 client's tests, apart because the store's header and the
// account table's cannot be included together.
#include "mail/folder_files.h"
#include "mail/store_received.h"
#include "transport/com_info.h"

namespace {

class SubjectRules : public StoreRulesStep {
public:
    void DescribeJob(const CComInfo* job, FolderStoreJob* view) override { view->accountIndex = job->accountIndex; }
    int ReceiveCharsetOfJob(const CComInfo*) override { return -1; }
    bool IsCurrentWaitingFolder(const QString&) override { return false; }
    bool IsWebBoardJob(const CComInfo*) override { return false; }
    void NoteNewMail(CComInfo*) override {}
    void ApplyRules(const StoreRulesRequest& request, StoreDecision* decision) override
    {
        // The phrases are looked for anywhere in the header text and the first hit decides, so a
        // header with both "keep me" and "delete me" gives 1. With none of them ruleHit stays as
        // the caller left it.
        if (request.header.contains(u"keep and delete"))
            decision->ruleHit = 3;
        else if (request.header.contains(u"keep me"))
            decision->ruleHit = 1;
        else if (request.header.contains(u"delete me"))
            decision->ruleHit = 2;
    }
    void FinishIncomingTarget(const StoreRulesRequest&, StoreDecision*) override {}
};

SubjectRules subjectRules;
StoreRulesStep* previousRules = nullptr;

}  // namespace

// Calls go in pairs, true before false: the step in force before is held in previousRules, and a
// second true in a row would overwrite it with this step.
void InstallSubjectRules(bool install)
{
    if (install)
        previousRules = SetStoreRulesStep(&subjectRules);
    else
        SetStoreRulesStep(previousRules);
}
