#pragma once
// The mailer settings sheet's mark page (CMarkPage) edits a copy of the mark table and the two
// marks of the mark tool buttons; these are its fill and apply steps. They take the page's
// members, so that they need none of its window.

#include "mail/mark_manager.h"

// What the mark page's apply needs of the windows above the settings. The application installs
// them; tests install fakes. Every call has a harmless default.
class MarkPageServices {
public:
    virtual ~MarkPageServices() = default;
    // The message list paints its rows again in the marks' new colours.
    virtual void RedrawMessageList() {}
    // The set-mark menu and the go-to-mark menu are built anew from the mark table.
    virtual void RebuildMarkMenus() {}
};
// Installs the services (null: the defaults); returns the previous ones.
MarkPageServices* SetMarkPageServices(MarkPageServices* services);

// Copy-in: the eight marks, MarkNoForX and MarkNoForY.
void FillMarkPage(MarkTable& marks, int& markX, int& markY);
// Copy-out: stores them, then redraws the message list and rebuilds both mark menus, which show
// the marks' names and colours.
void ApplyMarkPage(const MarkTable& marks, int markX, int markY);
