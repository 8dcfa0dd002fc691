#pragma once
// The tab-bar list: the accounts and folders the user registered as tabs of the main frame's tab
// bar, each with the reading position last seen in it. The list is kept in its section of the
// program data file; the message list updates an entry's position when it saves the reading
// position of that entry's folder.

#include "transport/account_history.h"

#include <QByteArrayView>
#include <QString>
#include <array>

class DataFileWriter;

// The most entries the list holds.
inline constexpr int kMaxTabEntries = 20;
// The longest item id the section stores; a longer one is written empty.
inline constexpr qsizetype kTabEntryMaxItemIdLength = 100;

class CAtabManeger {
public:
    CAtabManeger() = default;
    virtual ~CAtabManeger() = default;

    // The section: uint32 count, then per entry the path, the item index, the item id and the
    // position's numbers 3 to 5 (the view position). Returns the bytes written.
    qsizetype WriteSection(DataFileWriter& out) const;
    // Reads a section that MeasureSection accepted; the position fields not stored keep their
    // values. Returns the bytes consumed.
    qsizetype ReadSection(QByteArrayView bytes);
    // The section's length at the start of bytes (remaining bytes of them), 0 when invalid: a count
    // over kMaxTabEntries, or an entry not wholly inside.
    static qsizetype MeasureSection(QByteArrayView bytes, qsizetype remaining);

    // The first folder entry of the reference's folder takes its item index, item id and view
    // position; its folder, second text and numbers 1 and 2 are emptied. Nothing without one.
    void UpdateEntryPosition(const AccountFolderRef& ref);

    // A path naming a folder (its ".ctx" file), not an account.
    static bool IsFolderEntryPath(const QString& path);
    // A stored path that stays inside the data folder: relative, no ".." step. The section comes
    // from a file, so a path that climbs out is never opened.
    static bool IsContainedEntryPath(const QString& path);

    // Entry i's text in the tab bar: the account's name, or the folder tree's label of the folder
    // (its file title without a tree); empty for an index out of range or an entry gone.
    QString GetEntryDisplayName(int i) const;
    // The full path of folder entry i when its folder exists in a used account, else empty.
    QString GetEntryFolderPath(int i) const;
    // The used account entry i belongs to, else -1.
    int GetEntryAccountIndex(int i) const;
    // Drops the entries whose account or folder has gone (and any that leaves the data folder),
    // keeping the order of the others.
    void RemoveInvalidEntries();
    // The index of the entry with this path (ASCII case ignored), -1 when none.
    int FindEntry(const QString& relativePath) const;

    int count = 0;
    // Relative to the data folder: a folder's ".ctx" file, or an account folder ("Account1/").
    std::array<QString, kMaxTabEntries> path;
    std::array<AccountFolderRef, kMaxTabEntries> position;
};

CAtabManeger& TheAtabManager();

// The tab bar's first composition tab: the tab-bar list's count + 1 (tab 0 is the mail window's).
extern int FirstDocumentTabIndex;

// The text of a tab-bar list path in the add dialog: the account's name for an account entry,
// the account and folder for a folder entry, empty for a path shorter than 4.
QString MakeFolderDisplayName(const QString& relativePath);

// Makes the tab-bar list the owner of its section of the program data file; the start-up calls
// it before the file is loaded.
void InstallAtabDataFileSection();
