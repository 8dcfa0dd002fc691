#pragma once
// What the IMAP4 receive files share: the record of stored messages and a few small answers
// about the job.

#include <QByteArray>
#include <QSet>
#include <QString>
#include <QStringList>

class CComInfo;

// The store kind of every message an IMAP4 receive stores (the job account's rules apply).
constexpr int kImapStoreKind = 2;
// The store's IMAP flag for a header-only message.
constexpr int kImapHeaderStore = 1;

// While headers are stored from a list fetched ahead, every this many messages the status bar
// says that the folder is being written.
constexpr int kImapSavingStatusEvery = 10;

// The read-store entry that carries a key's identity: key + "#" + identity (keys hold no "#").
QString ImapIdentityEntry(const QByteArray& key, const QString& identity);
QString ImapAccountName(const CComInfo* job);
// The account receives whole messages from the start.
bool ImapFetchesBodies(const CComInfo* job);
// A message's data as the server sent it (dot-stuffed) in the transfer form the store takes: its
// end line right behind its last line, so that it is stored exactly as sent.
QByteArray ImapTransferForm(const QByteArray& stuffed);

// Stored messages waiting to be recorded in the read store: Commit flushes every folder written
// to the disk first and records their keys only then.
class ImapStoredRecord {
public:
    explicit ImapStoredRecord(CComInfo* job) : job_(job) {}
    // A message stored into folder: that folder and the one the store used last (a rule may
    // have chosen another) are noted; key and identity (when not empty) wait for the commit.
    void Note(const QString& folder, const QByteArray& key, const QString& identity);
    // Messages noted since the last commit (a message has a key and often an identity entry).
    int PendingMessages() const { return pendingMessages_; }
    bool Commit();

private:
    CComInfo* job_;
    QSet<QString> folders_;
    QStringList pending_;
    int pendingMessages_ = 0;
};
