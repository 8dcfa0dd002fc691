#pragma once
// The frame's queueing of IMAP4 online operations asked for while a job runs: each builds the
// monitor's record of its kind and hands it over; 1 when it waits in the queue.

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <atomic>

// Set while an online operation talks to the server.
extern std::atomic<int> ImapOnlineOperationFlag;
// Set by the reread for its run: the message list holds back its body-download requests.
extern std::atomic<int> ImapRereadHoldFlag;
// Set by the folder tree: the next reread request is swallowed once.
extern std::atomic<int> ImapRereadSkipFlag;

int QueueImapBodyDownload(const QString& folder, const QString& uidText, const QString& placeText, int placeValue);
int QueueImapFlagChange(const QString& folder, const QStringList& uids, int mask, bool add);
int QueueImapUpload(const QString& folder, const QByteArray& message, int mask, int number, int count, int mode);
int QueueImapSearchDelete(const QString& folder, const QByteArray& criteria, bool deleteFound);
