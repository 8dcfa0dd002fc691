#pragma once
// The folder's thread index file (".thx" beside its message file): one line per entry.

#include "foundation/file_io.h"

#include <QString>
#include <QStringList>

// The folder path is not empty and its ".thx" file exists.
bool ThreadIndexExists(const QString& folder);
// The whole ".thx" file as UTF-16 text (at most MaxReceiveMailLen characters), for a reader that
// walks its lines in place; empty when the folder has none or it cannot be read.
WideBuffer ReadThreadIndexText(const QString& folder);
// The lines of the ".thx" file (at most MaxReceiveMailLen characters), the list filled up with
// empty entries to minimum; count gets the number of lines. Empty (count 0) when it has none.
// lastLineEnded (when given) tells whether the file ends with a line end, as a whole file does.
QStringList ReadThreadIndex(const QString& folder, int* count, int minimum, bool* lastLineEnded = nullptr);
