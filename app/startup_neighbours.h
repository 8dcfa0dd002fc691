#pragma once
// The steps of the start-up and the shut-down that belong to parts of the program built later: the
// key table, the workspace, the menus, PGP, the plug-ins, the spelling engine, the tool tips,
// compositions and macros. Each owner installs itself when it lands; until then every step is
// neutral, except the address index, whose owner is there. Tests install a recording one.

#include <QString>
#include <QStringList>

class AppStartupNeighbours {
public:
    virtual ~AppStartupNeighbours() = default;

    // The key table's own file beside the second data file.
    virtual void LoadKeyTable(const QString& path) { (void)path; }
    // The workspace file.
    virtual void LoadCabinet() {}
    // The mail window laid out in the main frame once it is open.
    virtual void LayOutMailWindow() {}
    // A composition for an address or files given on the command line.
    virtual void OpenComposerForMailto(const QString& address, const QString& files, bool filesAsAttachments,
                                       bool fillCcBcc)
    {
        (void)address, (void)files, (void)filesAsAttachments, (void)fillCcBcc;
    }
    // The menus: the mark pop-ups, the key table applied, the user tools, the New sub-menus, the
    // help links, and owner-drawn items when asked.
    virtual void BuildMenus(bool ownerDrawn) { (void)ownerDrawn; }
    // The address books' index, built once the books and the settings are there.
    virtual void BuildAddressIndex();
    virtual void StartPgp() {}
    virtual void EndPgp() {}
    virtual void LoadPlugins() {}
    virtual void UnloadPlugins() {}
    virtual void LoadSpellChecker() {}
    virtual void UnloadSpellChecker() {}
    virtual void AddToolBarTips() {}
    virtual void RunMacro(const QString& name) { (void)name; }
};

// Null restores the neutral steps. Returns the previous one.
AppStartupNeighbours* SetAppStartupNeighbours(AppStartupNeighbours* neighbours);
AppStartupNeighbours& TheAppStartupNeighbours();
