#pragma once
// The received sources that a stored message may keep in a file of its own below the Source
// folder, named by its "X-Korvi-Source: " header field (the PGP check reads them; they go with
// their message when it is deleted or its folder compacted). The field comes from a stored
// header that a sender's own fields of that name never reach (the store renames them), and its
// value names a file only when that file lies inside the Source folder: a message can never make
// the program read or delete any other file. The members that read them are in mail_manager.h.

#include <QStringView>
#include <QtGlobal>

// A source field value names a file only with this many characters.
inline constexpr qsizetype kMinSourceNameChars = 10;
inline constexpr qsizetype kMaxSourceNameChars = 200;

// Deletes the source file named by the header of the message at (offset, length) of a text of
// the message file, then its directory when that is an empty folder below the Source folder.
// Nothing while DeleteMSFilesAtCompaction is off, for a range outside the text, or for a
// message too short to hold the field.
void DeleteSourceFileOfText(qsizetype offset, qsizetype length, QStringView text);
