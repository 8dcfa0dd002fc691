// The application's own commands.

#include "foundation/data_folder.h"

#include <QStringList>

bool CTesmoApp::OnCommand(int id)
{
    (void)id;
    return false;
}

bool CTesmoApp::IsCommandEnabled(int id) const
{
    (void)id;
    return false;
}

QStringList CTesmoApp::RecentFileMenuTexts() const
{
    return {};
}
