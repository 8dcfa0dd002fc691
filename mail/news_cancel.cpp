// The parts of a cancel article that depend on the article being withdrawn, and the reading of an
// article's own control line. Whether the article is the user's own is the caller's check.

#include "foundation/text_search.h"
#include "mail/account_flags.h"
#include "mail/job_state.h"
#include "mail/mail_manager.h"
#include "mail/parsed_message_record.h"

using namespace Qt::StringLiterals;

void CMailManeger::MakeCancelMessage(const ParsedMessageRecord& parent, ParsedMessageRecord& cancel) const
{
    cancel.sender = parent.sender;
    cancel.toCount = parent.toCount;
    for (int i = 0; i < parent.toCount && i < ParsedMessageRecord::kMaxAddresses; ++i)
        cancel.to[i] = parent.to[i];
    cancel.subject = u"Cancel \""_s + parent.subject + u'"';
    cancel.body.clear();
}

QString CMailManeger::MakeCancelBody(const ParsedMessageRecord& parent) const
{
    return u"This is a cancel message for "_s + parent.messageId + u'.';
}

QString CMailManeger::GetControlLine(const QString& messageText, int accountIndex) const
{
    MailTransportServices* transport = TheMailTransportServices();
    if (!transport || (transport->AccountFlags(accountIndex) & kFlagNews) == 0 || messageText.isEmpty())
        return {};
    const QString line = UnfoldHeaderLines(GetHeaderValue(messageText, u"Control:"_s)) + u"\r\n"_s;
    return line.size() > 2 ? line : QString();
}
