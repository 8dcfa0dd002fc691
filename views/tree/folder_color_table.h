#pragma once
// The folder colours and the folders' display order: one table for the whole program, kept in
// "korvi.fcr" in the accounts folder. Paths in the table are relative to the accounts folder;
// callers pass full ".ctx" paths. Only what a rename of a folder needs is here: the table's file
// read and written whole, the colour entries and the order entries renamed.

#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <array>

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
// The folder's colour entry and those of its sub-folders follow a rename; the file is written
// when one changed. 1 when one changed.
int RenameFolderColors(const QString& oldPath, const QString& newPath);
// The first order entry equal (ignoring case) to the old path names the new one; the table only.
void RenameFolderInOrder(const QString& oldPath, const QString& newPath);
