#pragma once
// The newsgroup window of a news account (dialog 254 "ニュースグループ"): the server's groups as
// last loaded, with a filter, above; the subscribed list the user edits below. It works on the
// copies in NewsgroupDialogData; the frame's newsgroup command fills them, runs the window and,
// after OK, applies them.

#include "transport/news_lists.h"

#include <QString>
#include <QStringList>

// The window's inputs and, after OK, its outputs.
struct NewsgroupDialogData {
    // ---- Inputs
    int accountIndex = 0;
    QString serverName;
    QString listText;           // the text of the list file shown in the upper half
    int initialSelection = -1;  // record to select at opening
    // ---- Inputs, and outputs after OK
    NewsgroupRecords records;
    int recordCount = 0;
    int showingNewGroups = 0;            // the upper half shows the new-groups file
    QString newGroupsDate;               // "YYYYMMDD" or empty
    int markIndex = 0;                   // MarkNumForNews
    int foldersInSubscriptionOrder = 0;  // SortWithNewsg
    int crossPostsRead = 0;              // EnCrossPostRead
    int zeroStartCount = 100;            // NewsZeroArtCount
    int zeroStartType = 0;               // NewsZeroType
    int createFolders = 1;               // FolderAutoCreate
    QString folderName;                  // NewsGroupFolderName
    // ---- Outputs after OK
    int loadRequested = 0;
    int loadNewGroups = 0;
};

// What the window asks of the frame: the list files and the address book. The shell installs
// it; without it the files read as empty, nothing is sorted and nothing is registered.
class NewsgroupWindowServices {
public:
    virtual ~NewsgroupWindowServices() = default;
    virtual QString ReadAllGroupsListText(int accountIndex)
    {
        (void)accountIndex;
        return {};
    }
    virtual QString ReadRecentGroupsListText(int accountIndex)
    {
        (void)accountIndex;
        return {};
    }
    // The file sorted and written back; *text set only when it was sorted.
    virtual void SortAllGroupsListFile(int accountIndex, QString* text) { (void)accountIndex, (void)text; }
    virtual void SortRecentGroupsListFile(int accountIndex, QString* text) { (void)accountIndex, (void)text; }
    // Registers the addresses (with their names) in the address book.
    virtual void AddAddressToBook(const QStringList& names, const QStringList& addresses)
    {
        (void)names, (void)addresses;
    }
};
// Returns the previous one; null restores the defaults.
NewsgroupWindowServices* SetNewsgroupWindowServices(NewsgroupWindowServices* services);
NewsgroupWindowServices& NewsgroupWindow();

// Runs the newsgroup window modally over data; true when it closed with OK (data then holds its
// outputs). The window layer installs the window (InstallNewsgroupDialog); without it nothing is
// shown and the answer is Cancel. Tests install runners of their own.
bool RunNewsgroupDialog(NewsgroupDialogData& data);
using NewsgroupDialogRunner = bool (*)(NewsgroupDialogData& data);
// Returns the previous runner.
NewsgroupDialogRunner SetNewsgroupDialogRunner(NewsgroupDialogRunner runner);
