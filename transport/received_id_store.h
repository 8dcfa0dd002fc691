#pragma once
// The received-message id store of an account, "readuidl.dat" in its account folder: which server
// messages were already received, and when. UTF-16LE text without a byte-order mark, one line
// per message ending in CR LF: the id, then optionally one blank and the receive time in seconds
// since 1970-01-01 UTC. A line without a blank, or whose time holds anything but digits, has no
// time (0): it is never deleted for its age. Lines are in the order of receiving.
//
// Order of calls for a receive: Load; match the server's ids; Rewrite without the ids that are
// gone from the server; then, for each message, store the message into its folder FIRST and only
// afterwards Append its id. A crash between the two can at worst receive that message again; it
// can never mark as received a message that was not stored.
//
// Rewrites put a whole new file in place with one rename, so a crash leaves the old store or the
// new one. An append that was cut short leaves at most one broken last line, which the next
// append closes first; a broken id only makes its message be received again.

#include <QString>
#include <QtGlobal>

class CComInfo;

class CReadManeger {
public:
    // The most entries a store holds in memory.
    static constexpr int kMaxEntries = 11000;
    // The largest store read: far above what 11,000 entries need, so that a store written by the
    // program is always read whole.
    static constexpr qint64 kMaxStoreBytes = 64 * 1024 * 1024;

    CReadManeger() = default;
    virtual ~CReadManeger() = default;

    // Fills ids and times (each with room for kMaxEntries) with the job's store: the number of
    // entries, 0 for a missing or empty store. A store that cannot be read (an error, or larger
    // than kMaxStoreBytes) gives -1, never an empty store: the caller must not then take every
    // message on the server as new.
    int Load(const CComInfo* job, QString* ids, qint64* times);
    // Writes the ids, leaving out empty ones, each followed (with stampNow) by a blank and the
    // current time; appends with append, else replaces the store. Appending nothing succeeds.
    bool Append(const CComInfo* job, const QString* ids, int count, bool append, bool stampNow);
    // Replaces the store by one line per non-empty id (with its time when nonzero); count 0
    // leaves an empty store.
    bool Rewrite(const CComInfo* job, const QString* ids, const qint64* times, int count);
    // Deletes the account's store quietly.
    void DeleteStore(int account);

    // The store's path for a job: its account folder + "readuidl.dat".
    static QString StorePath(const CComInfo* job);
    // One line parsed: the id, and its time (0 when none).
    static void ParseLine(const QString& line, QString* id, qint64* time);
};

// The one store manager.
CReadManeger& TheReadManager();
