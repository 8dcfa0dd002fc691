#pragma once
// Comma-separated lines as the administrator's user table holds them, and the scrambled fields
// of that table. The program only reads such files; it never writes them.

#include <QString>
#include <QStringList>
#include <QStringView>

// Splits one record into fields (fields is cleared first, at most maximumCount are stored). A
// field whose first non-blank character is '"' runs to its closing quote and may hold commas and
// line breaks; a doubled quote inside it stands for one, and text between the closing quote and
// the next separator is dropped. Other fields lose their leading white space and keep their
// trailing blanks. Commas and line feeds separate fields; the record's own edges are trimmed.
// Returns the number of fields stored, or 0 when a quoted field never closes (the fields stored
// before it stay in the list).
int ParseCsvLine(QStringView line, QStringList& fields, int maximumCount);

// Cuts a whole file's text into records: a line end inside a quoted field belongs to the field,
// so a record may span several lines. CR LF and LF both end a record; the line end is not kept.
// An unclosed quoted field runs to the end of the text.
QStringList SplitCsvRecords(QStringView text);

// Turns one stored "users.csv" field back into its text: Base64 of a byte sequence whose first
// and last bytes are padding and whose other bytes were scrambled per position. Empty for an
// empty field.
QString DecodeUsersCsvField(const QString& field);
