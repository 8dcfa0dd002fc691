#pragma once
// The record formats of a folder's files and what a store hands the folder files. A folder is
// three files of UTF-16LE text with CR LF line ends, no byte-order mark, header or trailer:
// - ".ctx" (the folder's own path): one FolderStatusRecord of 7 characters per message;
// - ".hdx": one FolderIndexRecord of 8 lines per message;
// - ".mbx": the message texts one after another, reached only through their index records.
// Message n is the n-th record of both ".ctx" and ".hdx". The files only grow by appends, in the
// order ".mbx", ".hdx", ".ctx", or are rewritten whole. The operations are CMailManeger members
// (mail/mail_manager.h, section "Folder files").

#include <QString>
#include <QStringList>
#include <QtGlobal>
#include <array>

// One message's record in ".ctx".
struct FolderStatusRecord {
    static constexpr qsizetype Length = 7;
    // Character positions.
    // Character 0 tells whether the message is still listed: "1" it is, "0" it was taken out
    // (replaced by a re-store, sent from the waiting folder, deleted) and waits for the purge.
    // The store's older names call it the read state and MarkMessagesRead sets it to "0"; the
    // message list reads it as its valid flag.
    static constexpr qsizetype ReadState = 0;
    // Character 1: "0" the message is unread (new), "1" read.
    static constexpr qsizetype SeenState = 1;
    static constexpr qsizetype NewMailFlag = 2;  // record 0 only: the folder holds new mail
    static constexpr qsizetype Mark = 3;         // "0" none, "1" to "8"
    static constexpr qsizetype ReplyKind = 4;    // low four bits: 0 none, 1 replied, 2 forwarded, 3 signed, 4 encrypted
};

// One message's record in ".hdx": its 8 lines without their line ends.
struct FolderIndexRecord {
    static constexpr int LineCount = 8;
    enum Line {
        Offset = 0,      // byte offset in ".mbx", decimal
        ByteLength = 1,  // byte length in ".mbx", decimal, always even
        From = 2,        // the From value, unfolded
        Recipients = 3,  // first To (or Newsgroups) entry, then U+0001 IMAP key text, U+0001 IMAP key number
        Subject = 4,     // the Subject value, unfolded
        Time = 5,        // seconds since 1970 UTC, decimal
        Flags = 6,       // attachment "0"/"1", then "0" + thread state
        Ids = 7,         // Message-Id U+0001 parent id U+0001
    };
    std::array<QString, LineCount> lines;
};

// Size limits of whole-file reads, in characters, and of one message, in bytes.
inline constexpr qsizetype kMaxStatusFileChars = 0x500000;
inline constexpr qsizetype kMaxIndexFileChars = 0x1E00000;
inline constexpr qint64 kMaxMessageBytes = 0x3C00000;
// The message list holds a message's offset in ".mbx" in 32 bits: a message must lie wholly
// below 4 GiB for its record to point at it, so a ".mbx" never grows past this and a folder
// that would is full.
inline constexpr qint64 kMaxMailboxFileBytes = qint64(1) << 32;

// What a store reads of its send or receive job. The job object belongs to the accounts and
// transport; the one that stores fills this view from it. A null view means the current account.
struct FolderStoreJob {
    int accountIndex = -1;
    // The account's outgoing folders: sent, waiting and drafts.
    QString sentFolder;
    QString waitingFolder;
    QString draftsFolder;
    // The IMAP server's key of the message being stored (empty and 0 outside an IMAP download).
    QString imapKeyText;
    quint32 imapKeyNumber = 0;
    // When not 0, the time of receipt (seconds since 1970 UTC) that stands for the date of a
    // message whose Date does not parse, instead of the time of storing.
    qint64 receiveTime = 0;
};

// Told, on the appending thread, the folder, number and index record (its 8 lines, each with
// CR LF) a message will have, just before that record makes the message part of the folder. A
// receiver journals what it is about to store there: should the process die between the append
// and the receiver's own record of it, the journal still names the message, and the folder's
// index tells whether its append finished with that very record.
class FolderAppendObserver {
public:
    virtual ~FolderAppendObserver() = default;
    virtual void AboutToAppend(const QString& folder, int number, const QString& indexRecord) = 0;
};
// Installs an observer of this thread's appends for its lifetime.
class FolderAppendObserverScope {
public:
    explicit FolderAppendObserverScope(FolderAppendObserver* observer);
    ~FolderAppendObserverScope();
    FolderAppendObserverScope(const FolderAppendObserverScope&) = delete;
    FolderAppendObserverScope& operator=(const FolderAppendObserverScope&) = delete;

private:
    FolderAppendObserver* previous_;
};

// The folders that count as outgoing for a store without a job: the current account's sent,
// waiting and drafts folders and the sent and waiting folders of the second standard set. The
// accounts side installs it; without it, the three folders of the active account are taken.
using CurrentOutgoingFoldersFunction = QStringList (*)();
CurrentOutgoingFoldersFunction SetCurrentOutgoingFoldersFunction(CurrentOutgoingFoldersFunction function);
