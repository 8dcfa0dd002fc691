#pragma once
// What the mark menus and the move menu need of the subsystems above the mail manager: the
// accelerator table's menu texts, the account table's folder paths and the folder selected in
// the tree. The program installs one object at start-up; until then the defaults answer (no key
// texts, paths below the data folder's account folder shown as they are stored).

#include <QString>

class MenuServices {
public:
    virtual ~MenuServices() = default;

    // Accelerator table: the command's menu text with its shortcut key after a TAB; empty when
    // the command has no text.
    virtual QString MenuKeyText(int command)
    {
        (void)command;
        return {};
    }

    // Account table: the folder under which the stored folder paths lie, the full path of a
    // stored relative one, the relative path of a full one (empty when it is not longer than the
    // data folder) and the display form of a relative path (the account folder's name replaced
    // by the account's name; the extension cut when asked).
    virtual QString MakeDataFolderPath(const QString& relative);
    virtual QString StripDataFolderPrefix(const QString& fullPath);
    virtual QString MakeFolderDisplayPath(const QString& relative, bool cutExtension);

    // Folder tree: the status-file path of the selected folder; empty when nothing or the root
    // is selected.
    virtual QString SelectedFolderPath() { return {}; }
};

// Null restores the defaults. Returns the previous object.
MenuServices* SetMenuServices(MenuServices* services);
MenuServices& TheMenuServices();
