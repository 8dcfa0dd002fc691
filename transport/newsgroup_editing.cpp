/*
 * Keeps two process-wide hooks: the services the newsgroup window calls for its files and address
 * book, and the runner that shows it. Both setters give back what they replaced, so a test can
 * restore it.
 */
#include "transport/newsgroup_editing.h"
#include "platform/seam.h"

#include <atomic>

namespace {

NewsgroupWindowServices defaultWindowServices;
platform::Seam<NewsgroupWindowServices> newsgroupWindowServicesSeam{"NewsgroupWindowServices"};
std::atomic<NewsgroupDialogRunner> installedRunner{nullptr};

}  // namespace

NewsgroupWindowServices* SetNewsgroupWindowServices(NewsgroupWindowServices* services)
{
    return newsgroupWindowServicesSeam.Set(services);
}

NewsgroupWindowServices& NewsgroupWindow()
{
    NewsgroupWindowServices* services = newsgroupWindowServicesSeam.Installed();
    return services ? *services : defaultWindowServices;
}

bool RunNewsgroupDialog(NewsgroupDialogData& data)
{
    const NewsgroupDialogRunner runner = installedRunner.load();
    // With no runner installed this is false, the answer for Cancel.
    return runner && runner(data);
}

NewsgroupDialogRunner SetNewsgroupDialogRunner(NewsgroupDialogRunner runner)
{
    return installedRunner.exchange(runner);
}
