#include "mail/reply_services.h"

#include "mail/job_state.h"

#include <atomic>

namespace {

ReplyServices defaultReplyServices;
std::atomic<ReplyServices*> installedReplyServices{nullptr};

}  // namespace

QString ReplyServices::MakeFromAddress(int accountIndex)
{
    (void)accountIndex;
    MailTransportServices* transport = TheMailTransportServices();
    return transport ? transport->MakeFromAddress() : QString();
}

ReplyServices* SetReplyServices(ReplyServices* services)
{
    return installedReplyServices.exchange(services);
}

ReplyServices& TheReplyServices()
{
    ReplyServices* services = installedReplyServices.load();
    return services ? *services : defaultReplyServices;
}
