#pragma once
// The received-message id store of an account, "readuidl.dat" in its account folder: which server
// messages were already received, and when. UTF-16LE text without a byte-order mark, one line
// per message ending in CR LF: the id, then optionally one blank and the receive time in seconds
// since 1970-01-01 UTC. A line without a blank, or whose time holds anything but digits, has no
// time (0): it is never deleted for its age. Lines are in the order of receiving.
//
// Ids are what the program can read back as ids: one or more characters from '!' to U+00FF, so
// no blank, no control character (a UIDL is printable ASCII; an id computed from a Message-ID
// is its bytes as Latin-1). A store whose text is not such lines (zero bytes a crash left,
// text of another kind) is unreadable, never empty: taking it for empty would receive every
// kept message again and rewrite the store over the evidence.
//
// Order of calls for a receive: Load; match the server's ids; Forget the ids that are gone from
// the server; then, for each message, store the message into its folder FIRST and only
// afterwards Append its id. A crash between the two can at worst receive that message again; it
// can never mark as received a message that was not stored.
//
// Two jobs of one account may write the store at the same time. Every call reads and writes it
// under ReceivedIdStoreLock, and a job changes it only by Append and Forget, which work on the
// store as it is on the disk then, never on the job's own earlier copy: nothing another job
// appended meanwhile is dropped.
//
// Rewrites put a whole new file in place with one rename, so a crash leaves the old store or the
// new one. An append that was cut short leaves at most one broken last line, which the next
// append closes first; a broken id only makes its message be received again.

#include <QSet>
#include <QString>
#include <QStringView>
#include <QtGlobal>

#include <vector>

class CComInfo;

class CReadManeger {
public:
    // The largest store read: about 350,000 entries of 80-character ids, so that a store written
    // by the program is always read whole.
    static constexpr qint64 kMaxStoreBytes = 64 * 1024 * 1024;

    CReadManeger() = default;
    virtual ~CReadManeger() = default;

    // Sets ids and times to every entry of the job's store: the number of entries, 0 for a
    // missing or empty store. A store that cannot be read (an error, larger than kMaxStoreBytes,
    // a link to nothing, or text that is not id lines) gives -1, never an empty store: the
    // caller must not then take every message on the server as new.
    int Load(const CComInfo* job, std::vector<QString>* ids, std::vector<qint64>* times);
    // Writes the ids, leaving out those that are not storable, each followed (with stampNow) by
    // a blank and the current time; appends with append, else replaces the store. Appending
    // nothing succeeds.
    bool Append(const CComInfo* job, const QString* ids, int count, bool append, bool stampNow);
    // Replaces the store by one line per storable id (with its time when nonzero); count 0
    // leaves an empty store.
    bool Rewrite(const CComInfo* job, const QString* ids, const qint64* times, int count);
    // Takes every entry whose id is in gone out of the store as it is on the disk now, and
    // rewrites it when any was taken; true when the store is as asked. An unreadable store is
    // left alone (false).
    bool Forget(const CComInfo* job, const QSet<QString>& gone);
    // Deletes the account's store quietly.
    void DeleteStore(int account);

    // The store's path for a job: its account folder + "readuidl.dat".
    static QString StorePath(const CComInfo* job);
    // One line parsed: the id, and its time (0 when none).
    static void ParseLine(const QString& line, QString* id, qint64* time);
    // Whether an id can be written and read back as the same id.
    static bool IsStorableId(QStringView id);
};

// The one store manager.
CReadManeger& TheReadManager();
