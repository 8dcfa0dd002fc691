#include "app/free_conv_command.h"

#include "app/app_command_neighbours.h"
#include "app/tesmo_app.h"
#include "editor/document/tesmo_doc.h"
#include "editor/text/conv_maneger.h"
#include "editor/view/free_conv_dialog.h"
#include "editor/view/tesmo_ev_window.h"
#include "foundation/frame_settings.h"
#include "platform/beep.h"
#include "shell/main_frame.h"
#include "views/message/update_hints.h"

namespace {

// The editing window of the active composition, else the mail window's reading view's.
CTesmoEV* ActiveEditingWindow(CTesmoApp& app)
{
    return app.mainFrame ? qobject_cast<CTesmoEV*>(app.mainFrame->GetActiveEditEngine()) : nullptr;
}

}  // namespace

void RunFreeConvCommand(CTesmoApp& app)
{
    CConvManeger& table = TheConvManeger();
    // The table's escape option is the program's one.
    table.escapeSequence = EnableEscapeSequence;
    CFreeConvDialog dialog(app.mainFrame.get());
    dialog.TakeTable(table);
    if (dialog.DoModal() != 1)
        return;
    dialog.GiveTable(table);
    EnableEscapeSequence = table.escapeSequence;
    app.SaveSecondDataFile(app.secondDataFilePath, false);
    CTesmoEV* window = ActiveEditingWindow(app);
    if (!window) {
        platform::RefusalBeep();
        return;
    }
    if (table.newDocument == 0) {
        window->ApplyFreeConversion(true);
        return;
    }
    // The converted text goes to a new document; the window keeps its own.
    const QString converted = window->ApplyFreeConversion(false);
    CTesmoDoc* target = TheAppCommandNeighbours().OpenComposition({});
    if (!target) {
        platform::RefusalBeep();
        return;
    }
    target->UpdateAllViews(UpdateHintAppendText, reinterpret_cast<quintptr>(converted.utf16()));
}
