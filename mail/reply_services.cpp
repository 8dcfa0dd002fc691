#include "mail/reply_services.h"

#include "mail/job_state.h"

#include <atomic>

namespace {

ReplyServices defaultServices;
std::atomic<ReplyServices*> installedServices{nullptr};

}  // namespace

QString ReplyServices::MakeFromAddress(int accountIndex)
{
    (void)accountIndex;
    MailTransportServices* transport = TheMailTransportServices();
    return transport ? transport->MakeFromAddress() : QString();
}

ReplyServices* SetReplyServices(ReplyServices* services)
{
    return installedServices.exchange(services);
}

ReplyServices& TheReplyServices()
{
    ReplyServices* services = installedServices.load();
    return services ? *services : defaultServices;
}
