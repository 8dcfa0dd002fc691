// The start-up's and the exit's steps that reach the account table, and the neutral steps of the
// later subsystems.

#include "app/startup_neighbours.h"
#include "foundation/data_folder.h"
#include "shell/main_frame.h"
#include "transport/account_table.h"

namespace {

class AccountStartupServices final : public StartupExitServices {
public:
    bool GetValidAccountIndex(int slot, int& firstUsedSlot) override
    {
        return TheAccountManager().GetValidAccountIndex(slot, &firstUsedSlot) != 0;
    }
    void SetDefaultAccountPaths(int slot) override { TheAccountManager().SetDefaultAccountPaths(slot); }
    void LoadAccountSettingsFile() override { TheAccountManager().LoadAccountSettingsFile(nullptr, true); }
    void SaveAccountSettingsFile() override { TheAccountManager().SaveAccountSettingsFile(nullptr); }
    void MinimizeMainWindow() override
    {
        if (CMainFrame* frame = TheMainFrame())
            frame->showMinimized();
    }
};

AppStartupNeighbours neutralNeighbours;
AppStartupNeighbours* installedNeighbours = nullptr;

}  // namespace

AppStartupNeighbours* SetAppStartupNeighbours(AppStartupNeighbours* neighbours)
{
    return std::exchange(installedNeighbours, neighbours);
}

AppStartupNeighbours& TheAppStartupNeighbours()
{
    return installedNeighbours ? *installedNeighbours : neutralNeighbours;
}

// The account table's steps, installed by the start-up for the whole run.
StartupExitServices& AccountStartupExitServices()
{
    static AccountStartupServices services;
    return services;
}
