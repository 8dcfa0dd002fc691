// The installed auto-forward queue and SMTP session, and their neutral defaults.

#include "transport/auto_forward_services.h"

#include "mail/parsed_message_record.h"
#include "transport/smtp_client.h"
#include "platform/seam.h"

namespace {

platform::Seam<AutoForwardQueue> autoForwardQueueSeam{"AutoForwardQueue"};
platform::Seam<AutoForwardSmtp> autoForwardSmtpSeam{"AutoForwardSmtp"};

}  // namespace

int AutoForwardSmtp::OpenSession(CComInfo* job, const QString& host, int port, CSendProgress* progress)
{
    return TheSmtpSession().OpenSession(job, host, port, progress);
}

int AutoForwardSmtp::SendMessageSplitting(CComInfo* job, const ParsedMessageRecord& record, const QString& host,
                                          int port, CSendProgress* progress, const QString& sender, const QString& text)
{
    return TheSmtpSession().SendMessageSplitting(job, record, QString(), host, port, progress, sender, text);
}

void AutoForwardSmtp::CloseSession()
{
    TheSmtpSession().CloseSession();
}

AutoForwardQueue* SetAutoForwardQueue(AutoForwardQueue* queue)
{
    return autoForwardQueueSeam.Set(queue);
}

AutoForwardQueue& InstalledAutoForwardQueue()
{
    static AutoForwardQueue empty;
    AutoForwardQueue* queue = autoForwardQueueSeam.Installed();
    return queue ? *queue : empty;
}

AutoForwardSmtp* SetAutoForwardSmtp(AutoForwardSmtp* smtp)
{
    return autoForwardSmtpSeam.Set(smtp);
}

AutoForwardSmtp& InstalledAutoForwardSmtp()
{
    static AutoForwardSmtp session;
    AutoForwardSmtp* smtp = autoForwardSmtpSeam.Installed();
    return smtp ? *smtp : session;
}
