#pragma once
// Copies of received message sources below the Source folder of the data folder: a year-month
// folder "YYYYMM/", then the day of the month as one digit-alphabet character, the time as
// HHMMSS, a counter character (0-9, a-z, then decimal) and ".eml". The stored message names its
// copy with an "X-Korvi-Source: " header line. Choosing and creating a name happens under
// SourceCopyLock, so two threads never get the same file. Time comes from the program's clock.

#include <QByteArrayView>
#include <QChar>
#include <QString>
#include <QStringView>

// 0..9 -> '0'..'9', 10..35 -> 'a'..'z', any other number (negative too) '$'.
QChar DigitAlphabetChar(int number);

// Copies one second can take (counters 0 to 9999).
constexpr int kMaxSourceCopiesPerSecond = 10000;

// The full path of a new empty copy file, relative getting its path below the Source folder;
// empty when none can be made.
QString MakeSourceCopyPath(QString& relative);
// Writes the text (dot-stuffing undone with undoDots) to a new copy; the header line
// "X-Korvi-Source: " + relative + CR LF, or empty when it could not be written.
QString SaveSourceCopyW(QStringView text, bool undoDots);
QString SaveSourceCopyA(QByteArrayView bytes, bool undoDots);
