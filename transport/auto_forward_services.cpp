// The installed auto-forward queue and SMTP session, and their neutral defaults.

#include "transport/auto_forward_services.h"

#include "mail/parsed_message_record.h"
#include "transport/smtp_client.h"

#include <atomic>

namespace {

std::atomic<AutoForwardQueue*> Queue{nullptr};
std::atomic<AutoForwardSmtp*> Smtp{nullptr};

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
    return Queue.exchange(queue);
}

AutoForwardQueue& InstalledAutoForwardQueue()
{
    static AutoForwardQueue empty;
    AutoForwardQueue* queue = Queue.load();
    return queue ? *queue : empty;
}

AutoForwardSmtp* SetAutoForwardSmtp(AutoForwardSmtp* smtp)
{
    return Smtp.exchange(smtp);
}

AutoForwardSmtp& InstalledAutoForwardSmtp()
{
    static AutoForwardSmtp session;
    AutoForwardSmtp* smtp = Smtp.load();
    return smtp ? *smtp : session;
}
