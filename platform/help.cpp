/*
 * Keeps one atomic function pointer, loaded once per call so that the null test and call agree.
 */
#include "platform/help.h"

#include <atomic>

namespace {

std::atomic<ApplicationHelpFunction> applicationHelp{nullptr};

}  // namespace

void SetApplicationHelp(ApplicationHelpFunction help)
{
    applicationHelp = help;
}

void ShowApplicationHelp(int context)
{
    if (ApplicationHelpFunction help = applicationHelp.load())
        help(context);
}
