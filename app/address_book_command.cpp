/*
 * Offers the address-book command to the plug-ins before opening the editing window, and registers
 * the program's new-address dialog.
 */
#include "app/address_book_command.h"

#include "addressbook/adr_entry_dialog.h"
#include "addressbook/adr_frame_window.h"
#include "app/tesmo_app.h"
#include "shell/frame_services.h"
#include "shell/main_frame.h"
#include "shell/plugin_host.h"

void RunAddressBookCommand(CTesmoApp& app)
{
    if (InstalledFramePluginHost().DispatchPluginEvent(FrameCurrentAccount(), kPluginEventAddressBook, 0, 0) == 1)
        return;
    CAdrFrame::OpenForEditing(app.mainFrame.get());
}

void InstallAddressBookWindows()
{
    // Static, so the registered pointer outlives this call.
    static NewAdrDialogWindow newAddressDialog;
    SetNewAdrDialogRunner(&newAddressDialog);
}
