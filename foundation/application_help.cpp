/*
 * Holds the help hook in one atomic pointer; opening loads it once, so test and call use the same
 * value.
 */
#include "foundation/application_help.h"

#include <atomic>

namespace {
std::atomic<ApplicationHelpFunction> applicationHelp{nullptr};
}  // namespace

void SetApplicationHelp(ApplicationHelpFunction help)
{
    applicationHelp = help;
}

void OpenApplicationHelp(int context)
{
    if (ApplicationHelpFunction help = applicationHelp.load())
        help(context);
}
