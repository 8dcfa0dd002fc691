/*
 * Passes questions about messages on the server to the installed ServerFilterServices and turns
 * the answers into one verdict per message head. The forwarding functions fetch the services from
 * one shared seam at each call, so a replacement takes effect at the next question.
 * RejectListApplies decides from RejectMode whether the reject list takes part.
 * ServerVerdictOfHead gets that kind of decision as arguments, asks the reject list first and the
 * filter only when the list did not take the message.
 */
#include "transport/server_filter.h"

#include "foundation/mailer_settings.h"
#include "platform/seam.h"

#include <QString>

namespace {

platform::Seam<ServerFilterServices> serverFilterServicesSeam{"ServerFilterServices"};

}  // namespace

ServerFilterServices* SetServerFilterServices(ServerFilterServices* services)
{
    return serverFilterServicesSeam.Set(services);
}

bool ServerFilterActiveNow(const CComInfo* job)
{
    ServerFilterServices* filter = serverFilterServicesSeam.Installed();
    return filter != nullptr && filter->IsActiveNow(job);
}

bool ServerFilterHasSizeRule(const CComInfo* job)
{
    ServerFilterServices* filter = serverFilterServicesSeam.Installed();
    return filter != nullptr && filter->HasSizeRule(job);
}

int ServerFilterSizeLimitKb(const CComInfo* job)
{
    ServerFilterServices* filter = serverFilterServicesSeam.Installed();
    return filter != nullptr ? filter->SizeLimitKb(job) : 0;
}

bool ServerFilterAllowsRejectCheck(const CComInfo* job)
{
    ServerFilterServices* filter = serverFilterServicesSeam.Installed();
    return filter != nullptr && filter->AllowsRejectCheck(job);
}

int FilterServerHeaders(CComInfo* job, QByteArrayView header, qint64 size, QString* logText)
{
    ServerFilterServices* filter = serverFilterServicesSeam.Installed();
    // The neutral 0 equals kServerVerdictReceive, so without services a message is received.
    return filter != nullptr ? filter->FilterServerHeaders(job, header, size, logText) : 0;
}

void AppendFilterDeletedToLog(CComInfo* job, const QString& text)
{
    if (ServerFilterServices* filter = serverFilterServicesSeam.Installed())
        filter->AppendDeletedToLog(job, text);
}

bool RejectListHasEntries()
{
    ServerFilterServices* filter = serverFilterServicesSeam.Installed();
    return filter != nullptr && filter->RejectListHasEntries();
}

bool RejectServerMessage(QByteArrayView header, QString* logText)
{
    ServerFilterServices* filter = serverFilterServicesSeam.Installed();
    return filter != nullptr && filter->RejectServerMessage(header, logText);
}

void AppendToRejectLog(const QString& text)
{
    if (ServerFilterServices* filter = serverFilterServicesSeam.Installed())
        filter->AppendToRejectLog(text);
}

int StoreFlagsOfRule(CComInfo* job, int ruleHit)
{
    ServerFilterServices* filter = serverFilterServicesSeam.Installed();
    return filter != nullptr ? filter->StoreFlagsOfRule(job, ruleHit) : 0;
}

bool RejectListApplies(const CComInfo* job)
{
    // Mode 0 does not ask the filter for consent, and mode 1 does not look whether the list has
    // entries.
    switch (RejectMode) {
    case 0:
        return RejectListHasEntries();
    case 1:
        return ServerFilterAllowsRejectCheck(job);
    default:
        return false;
    }
}

int ServerVerdictOfHead(CComInfo* job, QByteArrayView head, qint64 size, bool rejectOn, bool filterActive,
                        bool logDeleted)
{
    QString logText;
    // A match ends the judgement even when the filter is inactive, and logDeleted has no influence
    // on the reject log.
    if (rejectOn && RejectServerMessage(head, &logText)) {
        AppendToRejectLog(logText);
        return kServerVerdictDelete;
    }
    if (!filterActive)
        return kServerVerdictReceive;
    const int verdict = FilterServerHeaders(job, head, size, &logText);
    if (verdict == kServerVerdictDelete && logDeleted)
        AppendFilterDeletedToLog(job, logText);
    // A value outside the three verdicts, such as 5, becomes receive, so an unexpected answer
    // never deletes a message or leaves it behind.
    return verdict == kServerVerdictLeave || verdict == kServerVerdictDelete ? verdict : kServerVerdictReceive;
}
