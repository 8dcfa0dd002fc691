#pragma once
// A file dialog's filter list as the program writes it ("description|patterns|...", pairs joined
// by "|", patterns by ";") turned into the toolkit's name filters.

#include <QString>
#include <QStringList>

// The filter list as the toolkit's name filters, one per pair: its description followed by its
// patterns in brackets; "*.*" reads as every file. At most 10 pairs; an empty description ends it.
QStringList NameFiltersOf(const QString& filter);
