#pragma once
// The folder's thread index file (".thx" beside its message file): one line per entry.

#include <QString>
#include <QStringList>

// The folder path is not empty and its ".thx" file exists.
bool ThreadIndexExists(const QString& folder);
// The lines of the ".thx" file (at most MaxReceiveMailLen characters), the list filled up with
// empty entries to minimum; count gets the number of lines. Empty (count 0) when it has none.
// lastLineEnded (when given) tells whether the file ends with a line end, as a whole file does.
QStringList ReadThreadIndex(const QString& folder, int* count, int minimum, bool* lastLineEnded = nullptr);
