#include "transport/newsgroup_editing.h"

#include <atomic>

namespace {

NewsgroupWindowServices defaultWindowServices;
std::atomic<NewsgroupWindowServices*> installedServices{nullptr};
std::atomic<NewsgroupDialogRunner> installedRunner{nullptr};

}  // namespace

NewsgroupWindowServices* SetNewsgroupWindowServices(NewsgroupWindowServices* services)
{
    return installedServices.exchange(services);
}

NewsgroupWindowServices& NewsgroupWindow()
{
    NewsgroupWindowServices* services = installedServices.load();
    return services ? *services : defaultWindowServices;
}

bool RunNewsgroupDialog(NewsgroupDialogData& data)
{
    const NewsgroupDialogRunner runner = installedRunner.load();
    return runner && runner(data);
}

NewsgroupDialogRunner SetNewsgroupDialogRunner(NewsgroupDialogRunner runner)
{
    return installedRunner.exchange(runner);
}
