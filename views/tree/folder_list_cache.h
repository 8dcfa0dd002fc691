#pragma once
// The folder-list cache "korvi.fst" in the accounts folder: every folder's path relative to the
// accounts folder with its icon class, one "path TAB digit CR LF" line per folder in slot order,
// UTF-16LE without a mark. The tree writes it when it closes and reads (and deletes) it once when
// it is first filled at the next start, so that start-up neither lists directories nor reads
// status files. A run that ends without closing the tree leaves no file and the next start reads
// the disk.

#include <QString>
#include <QStringList>
#include <QStringView>

#include <span>

// The longest text the cache holds, and the most bytes the reader takes.
inline constexpr qsizetype kMaxFolderListCacheChars = 409600;
inline constexpr qint64 kMaxFolderListCacheBytes = 819200;
// A shorter text is not one the tree wrote.
inline constexpr qsizetype kMinTrustedFolderListCacheChars = 1024;
// The callers' listing buffer, in characters.
inline constexpr qsizetype kFolderListingCapacity = 0x30000;
// ListFolderFilesFromCache: the buffer is too small; the cache cannot answer.
inline constexpr int kCacheListingTooSmall = -1;
inline constexpr int kCacheListingUnusable = -2;

struct FolderListCacheEntry {
    QString relativePath;  // relative to the accounts folder, '/' between the parts
    int iconClass = 0;
};

// "korvi.fst" in the accounts folder.
QString FolderListCachePath();
// The cache text of the entries, in their order; entries with a class above 3 are left out. Empty
// when the text would pass kMaxFolderListCacheChars.
QString FolderListCacheText(std::span<const FolderListCacheEntry> entries);
// Writes the text to the file (through a new file renamed over the old one); the file is removed
// when the write fails or the setting EnFolderStateSaving is off.
void WriteFolderListCache(const QString& text);
// Reads and deletes the file: its text, or empty when it is missing, switched off or not trusted.
QString LoadFolderListCache();
void DeleteFolderListCache();

// The icon class of a folder (relative path) in a cache text, or -1.
int IconClassInCacheText(QStringView cache, const QString& relativePath);
// The ".ctx" files directly in a directory (relative, ending in '/') in a cache text, as full
// paths appended to out: their count, kCacheListingTooSmall when they do not fit in capacity
// characters (each with a NUL, and 10 spare), kCacheListingUnusable when a line is malformed or an
// entry would leave the directory.
int ListFolderFilesInCacheText(QStringView cache, const QString& relativeDirectory, QStringList* out,
                               qsizetype capacity);
