#pragma once
// The rules of dragging and dropping on the folder tree that need no window: where the edge zones
// of a folder drag lie, what a drop of messages or files does, which dropped files may be
// imported and the file type proposed for them, and which folders a folder may be dropped into.

#include <QPoint>
#include <QString>
#include <QStringList>

// Drop effects, as the drag source and the target agree on them.
inline constexpr int kDropEffectNone = 0;
inline constexpr int kDropEffectCopy = 1;
inline constexpr int kDropEffectMove = 2;

// The tree window's timers of a folder drag: opening the folder the cursor rests on, and
// scrolling while the cursor stays near an edge.
inline constexpr int kFolderDragExpandTimer = 11;
inline constexpr int kFolderDragExpandMs = 1000;
inline constexpr int kFolderDragScrollTimer = 12;
inline constexpr int kFolderDragScrollMs = 100;
// A folder drag scrolls within this many pixels of an edge.
inline constexpr int kFolderDragScrollMargin = 20;
// A drag from another window scrolls within this many pixels of the top or bottom edge.
inline constexpr int kDragScrollMargin = 10;
// A drag from another window opens the folder it has rested on for longer than this.
inline constexpr qint64 kDragHoverOpenMs = 1000;
// At most this many dropped files are taken at once.
inline constexpr int kMaxDroppedFiles = 2000;
// The user message the tree posts to itself to import the files just dropped.
inline constexpr unsigned WM_IMPORT_DROPPED_FILES = 0x0400 + 65;

enum class DragScrollZone { None, Down, Up, Right, Left };

// The edge zone of a point in a client area of width by height; none in an area narrower or
// lower than two pixels. Bottom and top are tested before right and left.
DragScrollZone FolderDragScrollZone(int width, int height, QPoint point);

// The effect of a drag from another window: copy with Ctrl held, else move for messages and copy
// for a list of files.
int DropEffectOf(bool controlHeld, bool carriesFiles);

// The file type proposed for dropped files from the first one's extension: ".rcv" and ".eml"
// propose eml files (0); any other proposes a Unix mailbox (2) where eml files or a type the
// dialog does not offer (5) was last chosen, and keeps the last choice otherwise.
int ProposeDropImportType(const QString& firstFile, int lastType);
// The import kind handed to the import of message files for a chosen file type.
int DropImportKindOfType(int type);

// The dropped paths that may be imported, in their order: regular files only (a pipe, a device
// or a directory would block or fail the reading), links followed to what they name, each path
// whole. At most kMaxDroppedFiles; *overflow tells when more were dropped.
QStringList ImportableDroppedFiles(const QStringList& paths, bool* overflow);

// The local files named by a drop's text: a "file:" URL or an absolute path per line.
QStringList DroppedFilePaths(const QStringList& urlsOrLines);

// A folder (its ".ctx" path) dropped into a directory would land inside itself: the directory is
// the folder's own directory or lies below it.
bool IsDropInsideFolder(const QString& targetDirectory, const QString& folderPath);
