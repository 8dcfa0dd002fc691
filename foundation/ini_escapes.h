#pragma once
// Single values of ini files with the escapes by which multi-line and blank-edged texts are
// stored: "\n" a line break (CR LF), "\s" a blank, "\e" an empty value (so that an empty value
// differs from an absent key with a non-empty default), and "\\" one backslash. The escape letters
// are read in either case.
//
// Older files have no escape for the backslash itself, so a stored "C:\new" used to read back with
// a line break. Writers now double exactly those backslashes that would otherwise start an escape
// (EscapeIniValue); every other backslash is written as it is, so values written now still read the
// same in older copies of the program unless they hold such a pair.

#include <QString>
#include <QStringView>

// The value of key in section of the UTF-16 ini file iniPath, or defaultValue when the key is
// absent; at most 255 characters are read. With unescape set the escapes are undone.
QString GetProfileStringEscaped(const QString& section, const QString& key, const QString& defaultValue,
                                const QString& iniPath, bool unescape);

// The same for an ANSI (Shift_JIS) ini file: at most 255 bytes are read, then converted from the
// system code page before the escapes are undone.
QString GetProfileStringEscAnsi(const QString& section, const QString& key, const QString& defaultValue,
                                const QString& iniPath, bool unescape);

// The integer value of key in an ANSI ini file; defaultValue when the key is absent.
int GetProfileIntAnsi(const QString& section, const QString& key, int defaultValue, const QString& iniPath);

// Undoes the escapes in one left-to-right pass: "\\" one backslash, "\n" CR LF, "\s" a blank,
// "\e" nothing (letters in either case); any other backslash stays.
QString UnescapeIniValue(QStringView value);

// The stored form of a value for writers: CR LF (and a lone CR or LF) as "\n", a blank at either
// end as "\s", an empty value as "\e", and a backslash that would start an escape as "\\".
QString EscapeIniValue(QStringView value);
