#pragma once
// The ring of the 200 messages received most recently, which the new-mail pop-up, the plug-in
// notice and the four navigation commands (first, last, next, previous received message) read.
// The store fills it from worker threads while a job receives; every call takes the ring's lock.
//
// Entries are numbered logically oldest first, or newest first while NewItemOnTop is on and
// ThreadViewing is off (read at each navigation call).

#include <QString>
#include <QtGlobal>

inline constexpr int kReceivedRingSize = 200;

// Writes the entry at the write position and moves it on, wrapping after 200.
void AddReceivedMessageRecord(const QString& text1, const QString& text2, const QString& folder, int number,
                              const QString& text3);
int GetReceivedMessageRecordCount();
// Copies every entry, in the asked order, into five arrays of kReceivedRingSize; the count.
int CollectNewMailForPopup(QString* text1, QString* text2, QString* folder, int* number, QString* text3,
                           bool newestFirst);
// Navigation: each sets the outputs to empty, -1, empty first, then returns the new cursor
// with the entry's folder, number and third text, or -1.
int GetFirstReceivedMessageRecord(QString* folder, int* number, QString* text3);
int GetLastReceivedMessageRecord(QString* folder, int* number, QString* text3);
int GetNextReceivedMessageRecord(QString* folder, int* number, QString* text3);
int GetPrevReceivedMessageRecord(QString* folder, int* number, QString* text3);
// Empties the ring and the cursor, the per-account new-mail counts and the new-mail-sound flag;
// with clearStrings every entry's texts are emptied and its number set to -1.
void ResetReceivedMessageRecords(bool clearStrings);
// Reorders five arrays as CollectNewMailForPopup filled them so that the entries follow the
// given order of accounts; entries of no account in the order go last. Stable. Does nothing
// unless the arrays are given, orderCount >= 2 and n is 2..200.
void SortReceivedMessagesByAccountOrder(QString* text1, QString* text2, QString* folder, int* number, QString* text3,
                                        int n, const int* order, int orderCount);
