#pragma once
// The send journal of an account: what a send run had the server accept, kept until the outbox
// no longer holds it. A run of the outbox appends one line right after the server (or the news
// server, board or plug-in) accepted a message or a part of a divided message, and one when the
// message's copy is in the sent folder; the lines are appended without a sync, so a killed
// process loses nothing it wrote. The next run reads the journal first: a message or part found
// there is not sent again, a message whose copy is noted gets no second copy, and such a message
// is removed from the outbox with the others. Just before the outbox is updated, the removal
// itself is noted (which messages, by position and identity): an update cut off between the
// outbox's files is completed by the next run before anything else. Once the outbox was updated,
// the lines of the messages it no longer holds are dropped (the file goes when none is left).
//
// A message is known by an identity that does not depend on its position in the outbox (the
// digest of its stored text), with the occurrence among the run's waiting messages of that
// digest, so that two equal messages are told apart.
//
// What no journal can rule out: a message whose connection broke after its final "." went out
// but before the server's reply came was possibly delivered, yet is not noted, and goes again.

#include "mail/folder_files.h"

#include <QByteArray>
#include <QHash>
#include <QSet>
#include <QString>

#include <memory>

namespace platform {
class File;
}

// The journal's name in the account folder.
inline constexpr char kSendJournalName[] = "sendq.pnd";
// The part number that stands for a message sent whole.
inline constexpr int kSendJournalWhole = -1;
// No outbox holds more messages than its status file can (a bound for a damaged line).
inline constexpr int kMaxRemovalPosition = int(kMaxStatusFileChars / FolderStatusRecord::Length);

// The identity of a waiting message in the journal: its digest and its occurrence among the
// run's waiting messages with that digest so far (seen counts them); empty for an empty digest.
QByteArray SendJournalIdentity(const QByteArray& digest, QHash<QByteArray, int>& seen);

class CSendJournal {
public:
    CSendJournal();
    ~CSendJournal();
    CSendJournal(const CSendJournal&) = delete;
    CSendJournal& operator=(const CSendJournal&) = delete;

    // Reads the journal at path (none there: empty). An empty path keeps no journal.
    void Load(const QString& path);
    bool Active() const { return !path_.isEmpty(); }

    // The part (kSendJournalWhole for the whole message) was accepted in an earlier run.
    bool WasAccepted(const QByteArray& identity, int part) const;
    // Any part of the message was accepted in an earlier run or this one.
    bool AnyAccepted(const QByteArray& identity) const;
    bool CopyStored(const QByteArray& identity) const;

    // Appends the line; false when it could not be written (the acceptance is then not kept).
    bool NoteAccepted(const QByteArray& identity, int part);
    bool NoteCopyStored(const QByteArray& identity);

    // The outbox update about to be made: the marked positions (a nonzero byte each) and the
    // identities of those messages.
    bool NoteRemoval(const QByteArray& marks, const QSet<QByteArray>& removed);
    // An update noted by an earlier run that may not have been completed.
    bool HasPendingRemoval() const { return !pendingMarks_.isEmpty(); }
    const QByteArray& PendingMarks() const { return pendingMarks_; }
    const QSet<QByteArray>& PendingRemoved() const { return pendingRemoved_; }

    // After the outbox update: the lines of the removed messages and the noted removal go; the
    // others stay for the next run.
    void Finish(const QSet<QByteArray>& removed);

private:
    bool Append(const QByteArray& line);
    void ReadRemoval(const QByteArray& positions, const QByteArray& identities);

    struct Entry {
        QSet<int> parts;
        bool copyStored = false;
    };
    QString path_;
    QHash<QByteArray, Entry> entries_;
    QByteArray pendingMarks_;
    QSet<QByteArray> pendingRemoved_;
    std::unique_ptr<platform::File> file_;
    bool writeFailed_ = false;
};
