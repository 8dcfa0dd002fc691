#pragma once
// What the application's commands (new message, open, recent files, frequent folders, help) need
// of the parts of the program built later: the composition template and its windows, the new
// message's filling, the tab bar, the external editors, the plug-ins, the macro recorder and
// player, the key table and the workspace's file filters. Each owner installs itself when it
// lands; until then every call is neutral: no composition opens (the commands then beep), nothing
// is recorded. Tests install a recording one.

#include "editor/view/composition_frame_neighbours.h"
#include "resources/menu_table.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

class CTesmoDoc;

// The application's command ids (the recent files' range is the menu table's).
inline constexpr int kFileNewCommand = 57600;
inline constexpr int kFileOpenCommand = 57601;
// The mail window's new message (its tool-bar button and Ctrl+N), the help button.
inline constexpr int kNewMessageCommand = 33089;
inline constexpr int kHelpFinderCommand = 57669;
inline constexpr int kHelpKeyCommand = 57670;
inline constexpr int kHelpIndexCommand = 57666;
// The plug-ins' event for a new message opened by the New command.
inline constexpr int kPluginEventNewMessage = 1006;
// The help requests: a topic by context number, the contents.
inline constexpr int kHelpContext = 1;
inline constexpr int kHelpContents = 11;

// The index-th set entry of the main frame's four frequently used folders, or empty.
QString NthFrequentFolder(int index);

class AppCommandNeighbours {
public:
    virtual ~AppCommandNeighbours() = default;

    // ---- The composition template
    // The composition document that already has the file open, or null.
    virtual CTesmoDoc* FindOpenComposition(const QString& path)
    {
        (void)path;
        return nullptr;
    }
    // A new composition window for the file, or an empty one for an empty path; null when none
    // opened (its owner told the user why).
    virtual CTesmoDoc* OpenComposition(const QString& path)
    {
        (void)path;
        return nullptr;
    }
    // The composition whose window is active, or null.
    virtual CTesmoDoc* ActiveComposition() { return nullptr; }
    virtual void SetOpenReadOnly(CTesmoDoc& doc, bool readOnly) { (void)doc, (void)readOnly; }
    // The composition's Save As.
    virtual void SaveCompositionAs(CTesmoDoc& doc) { (void)doc; }
    // Whether the composition takes attachments now, and attaching files to it.
    virtual bool TakesAttachments(CTesmoDoc& doc)
    {
        (void)doc;
        return false;
    }
    virtual void AttachFiles(CTesmoDoc& doc, const QStringList& paths) { (void)doc, (void)paths; }

    // ---- A new message's filling
    // The account's automatic Cc and Bcc, and the newsgroup or board of the selected folder.
    virtual void AddAccountAddresses(CTesmoDoc& doc, int accountIndex) { (void)doc, (void)accountIndex; }
    // The selected folder's properties and templates; false when they fill nothing.
    virtual bool InitNewMessageFromFolder(CTesmoDoc& doc)
    {
        (void)doc;
        return false;
    }

    // ---- The main frame's tab bar
    virtual void AddToTabBar(CTesmoDoc& doc) { (void)doc; }
    virtual void UpdateTabBarSelection() {}

    // ---- External editors and plug-ins
    virtual void StartHtmlEditor(CTesmoDoc& doc) { (void)doc; }
    virtual void StartExternalEditor(CTesmoDoc& doc) { (void)doc; }
    virtual void SendPluginEvent(int event, CTesmoDoc* doc) { (void)event, (void)doc; }

    // ---- Macros
    // Records a command with its parameter block (empty for none).
    virtual void RecordMacroCommand(int kind, int commandId, const QByteArray& parameters)
    {
        (void)kind, (void)commandId, (void)parameters;
    }
    // The path and the read-only flag of the Open command in the macro being played; false when
    // it has none.
    virtual bool TakeMacroOpenParameters(QString& path, bool& readOnly)
    {
        (void)path, (void)readOnly;
        return false;
    }

    // ---- The key table and the workspace
    virtual bool IsF1Assigned() { return false; }
    // The file dialogs' filter list: "description|pattern|" pairs; empty lists every file.
    virtual QString FileDialogFilter() { return {}; }
};

// Null restores the neutral one. Returns the previous one.
AppCommandNeighbours* SetAppCommandNeighbours(AppCommandNeighbours* neighbours);
AppCommandNeighbours& TheAppCommandNeighbours();
