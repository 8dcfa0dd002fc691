/*
 * Forwards three opening hooks to free functions of the same names; the leading "::" keeps each
 * method from calling itself.
 */
#include "mail/html_opening_services.h"

#include "mail/html_safety.h"

QString MailOpeningServices::MakeSafeHtmlCopy(const QString& path, bool* failed)
{
    return ::MakeSafeHtmlCopy(path, failed);
}

QString MailOpeningServices::CopyReferencingHtmlToWork(const QString& path)
{
    return ::CopyReferencingHtmlToWork(path);
}

bool MailOpeningServices::ConfirmExecutableLink(const QString& target)
{
    return ::ConfirmExecutableLink(target);
}
