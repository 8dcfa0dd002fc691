#include "mail/reply_services.h"

#include "mail/job_state.h"
#include "platform/seam.h"

namespace {

ReplyServices defaultReplyServices;
platform::Seam<ReplyServices> replyServicesSeam{"ReplyServices"};

}  // namespace

QString ReplyServices::MakeFromAddress(int accountIndex)
{
    (void)accountIndex;
    MailTransportServices* transport = TheMailTransportServices();
    return transport ? transport->MakeFromAddress() : QString();
}

ReplyServices* SetReplyServices(ReplyServices* services)
{
    return replyServicesSeam.Set(services);
}

ReplyServices& TheReplyServices()
{
    ReplyServices* services = replyServicesSeam.Installed();
    return services ? *services : defaultReplyServices;
}
