#pragma once
// The folder colours and the folders' display order: one table for the whole program, kept in
// "korvi.fcr" in the accounts folder. Paths in the table are relative to the accounts folder;
// callers pass full ".ctx" paths. The file is read and written whole; a write goes to a new file
// renamed over the old one, so a crash leaves the old table or the new one, never a cut one.

#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <array>

// A colour the table leaves unset: the tree draws with its normal colour.
inline constexpr quint32 kFolderColorNotSet = 0xFFFFFFFFu;

struct FolderColorEntry {
    QString path;
    quint32 text = 0xFFFFFFFFu;
    quint32 background = 0xFFFFFFFFu;
};

struct FolderColorTable {
    static constexpr int kAccountPairs = 50;
    static constexpr int kMaxFolderEntries = 200;
    static constexpr int kMaxOrderEntries = 600;
    static constexpr qsizetype kMaxFileBytes = 0x200000;

    std::array<quint32, kAccountPairs> accountText;
    std::array<quint32, kAccountPairs> accountBackground;
    QList<FolderColorEntry> folders;
    QStringList order;

    FolderColorTable() { Reset(); }
    void Reset();
};

// The one table.
FolderColorTable& TheFolderColorTable();
// "korvi.fcr" in the accounts folder.
QString FolderColorFilePath();

// 1 when the file was taken (also partly); 0 when it is missing or its account section is bad.
int LoadFolderColors();
void SaveFolderColors();
// All four start at -1 (not set); an account index outside 0..49 leaves them so. With a folder
// path, the colours of its entry (the exact path).
void GetFolderColors(int account, quint32* accountText, quint32* accountBackground, const QString& folder,
                     quint32* folderText, quint32* folderBackground);
// The table only; the caller saves. Both folder colours -1 remove the folder's entry; a new entry
// takes the place of one whose folder is gone, or is appended, or (200 in use) makes a beep.
void SetFolderColors(int account, quint32 accountText, quint32 accountBackground, const QString& folder,
                     quint32 folderText, quint32 folderBackground);
// The folder's position in the display order, -1 when it has none.
int GetFolderOrderIndex(const QString& path);
// The names (without directory and extension) of the ordered folders beside the folder, in order,
// skipping those no longer on the disk.
QStringList GetSiblingOrder(const QString& path);
void ClearSiblingOrder(const QString& path);
// Replaces the order of the folder's directory by names; refused with a message when the list
// would pass kMaxOrderEntries.
void SetSiblingOrder(const QString& path, const QStringList& names);
// The folder's colour entry and those of its sub-folders follow a rename; the file is written
// when one changed. 1 when one changed.
int RenameFolderColors(const QString& oldPath, const QString& newPath);
// The order entry of the old path names the new one; the table only.
void RenameFolderInOrder(const QString& oldPath, const QString& newPath);
