#pragma once
// The numbers of the insertion commands (the jump's is the view's kJumpCommand), and the readers
// of the tag line and the insertion record.

#include <QByteArray>
#include <QString>
#include <QStringView>

inline constexpr int InsertDateCommand = 32826;
inline constexpr int InsertTimeCommand = 32827;
inline constexpr int InsertStringCommand = 32828;

// A tag line: at most this much of its row is read; shorter than the least is no tag.
inline constexpr qsizetype kTagRowMaxUnits = 270;
inline constexpr qsizetype kTagRowMinUnits = 7;
inline constexpr qsizetype kTagPathMinUnits = 4;
inline constexpr qsizetype kTagPathMaxUnits = 259;
inline constexpr qsizetype kTagLineNumberUnits = 6;

// A row read as a tag line: an absolute path followed by "(line)" (with bracketMustEnd only a ")"
// that ends the row or stands before ":" counts) or by ":line:" as the GNU tools write it. The
// path and the 0-based line index; false when the row is no tag.
bool ParseTagJumpText(QStringView row, bool bracketMustEnd, QString* path, int* lineIndex);

// The macro record of a string insertion: the position, the length and the text with its NUL.
QByteArray InsertionRecordData(int position, const QString& text);
