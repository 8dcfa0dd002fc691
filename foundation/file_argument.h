#pragma once
// The file argument of the command line: one path, or several absolute paths separated by blanks.

#include <QStringList>
#include <QStringView>

// Two or more blank-separated words that are all absolute paths give those paths (at most
// maxPaths, in order); any other non-empty text is one path, blanks included. An empty text gives
// none. Linux file names have no short form, so longNames changes nothing; it is kept so that
// callers pass the user's setting as they read it.
QStringList SplitFileArgument(QStringView text, int maxPaths, bool longNames);
