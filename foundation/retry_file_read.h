#pragma once
// Whole-file reads that wait out a file held open for writing elsewhere: the administrator's
// profile files may be in the middle of being saved when the program starts.

#include <QByteArray>
#include <QString>
#include <QtGlobal>
#include <memory>

// The wait between two tries on a held file, and the number of tries: about ten seconds in all.
inline constexpr qint64 kFileRetryIntervalMs = 500;
inline constexpr int kFileRetryCount = 20;

// The bound the administrator's files are read with.
inline constexpr qint64 kAdminFileMaxBytes = 52428800;

// Reads the whole file into a new buffer of its length + 10 bytes; *length receives the length.
// With addTerminator two zero bytes follow the data. With missingIsEmpty a file that does not
// exist gives a 10-byte buffer starting with a zero byte and length 0. A file held open for
// writing elsewhere is tried again every kFileRetryIntervalMs of the program's clock,
// kFileRetryCount tries in all. Null when the file cannot be read, or is longer than maxBytes
// (silently); an exhausted memory shows 59399.
std::unique_ptr<char[]> ReadFileWithRetry(const QString& path, qint64 maxBytes, qint64* length, bool addTerminator,
                                          bool missingIsEmpty);

// The same read with no terminator and a missing file counted as failure: the file's bytes and
// *success 1, or an empty string and *success 0.
QByteArray ReadFileWithRetryA(const QString& path, qint64 maxBytes, int* success);
