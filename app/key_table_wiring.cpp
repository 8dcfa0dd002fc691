#include "app/key_table_wiring.h"

#include "app/child_frame_window.h"
#include "app/frame_wiring.h"
#include "app/menu_bar.h"
#include "app/tesmo_app.h"
#include "foundation/mailer_settings.h"
#include "shell/key_table.h"
#include "views/message/tesmo_view.h"

#include <QMenuBar>
#include <QPointer>

void RegisterKeyTableSteps(RegisteredSteps& steps, CTesmoApp& app)
{
    steps.Add(ProgramStep::LoadKeyTable, [&app] {
        CAccTblManeger& table = TheAccTblManeger();
        table.SetKeyFilePath(KeyFilePathFor(app.secondDataFilePath));
        table.LoadKeyFile();
    });
    steps.Add(ProgramStep::BuildMenus, [&app] {
        CAccTblManeger& table = TheAccTblManeger();
        table.mailEditMode = [&app] {
            CTesmoView* view = app.mailWindow ? app.mailWindow->View() : nullptr;
            return view && view->IsMailEditMode();
        };
        if (MenuBar* bar = TheMenuBar(app)) {
            // The composers' frames build their bars from the same menu.
            table.SetMenus(bar->Bar(), bar->Bar());
            table.SetMenuKeyTexts(false);
            table.FillMenuCommandTables();
        }
        // The user's Help-menu links and the menus' pictures, once the key texts are in.
        BuildHelpLinksAndMenuPictures();
    });
}
