#pragma once
// The inside of one POP3 session, shared by the client's implementation files: the connection,
// the buffered reply reader, the server's message table and the received-id bookkeeping.

#include "platform/file.h"
#include "transport/ay_socket.h"
#include "transport/pop3_client.h"
#include "transport/pop3_reply_reader.h"
#include "transport/transfer_progress.h"

#include <QByteArray>
#include <QFile>
#include <QSet>
#include <QString>

#include <array>
#include <deque>
#include <functional>
#include <memory>
#include <vector>

class CComInfo;

// The most rotating backup copies a session keeps open; with more in the rotation, the rest are
// opened for each message.
constexpr int kKeptRotatingBackups = 32;

// A session's backup files, kept open from one message to the next, and the names it worked out
// for them.
struct ReceiveBackupFiles {
    platform::ParkedFile mailbox;
    // The backup mailbox of the day that runs from mailboxFrom to mailboxUntil (seconds since
    // 1970 UTC), empty until it is first needed.
    QString mailboxName;
    qint64 mailboxFrom = 0;
    qint64 mailboxUntil = 0;
    QString supportFolder;
    std::array<platform::ParkedFile, kKeptRotatingBackups> rotating;
};

// One server message of the session (message number = index + 1).
struct Pop3Message {
    QString id;              // UIDL, or the identity computed from its head; empty when unknown
    qint64 size = -1;        // as LIST announced it; -1 unknown
    int filter = 0;          // CPop3Maneger::kFilterReceive, kFilterLeave or kFilterDelete
    bool old = false;        // found in the received-id store
    bool deleteOld = false;  // old and due for deletion on the server
};

struct CPop3Maneger::Session {
    Session(CPop3Maneger& client, CComInfo* job, const QString& host, int port, const QString& user,
            const QString& password);
    ~Session();
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    CPop3Maneger& client;
    CComInfo* job;
    QString host;
    int port;
    QString user;
    QString password;

    CAySocket* socket = nullptr;
    std::unique_ptr<CAySocket> ownedSocket;
    std::unique_ptr<CRecvProgress> progress;
    bool busy = false;
    bool connected = false;
    // A read or send failed part-way: the next reply cannot be told from the rest of this one.
    bool desynchronised = false;
    // The message the failure reports (0: the general receive error).
    int errorMessageId = 0;
    QString errorArgument;
    bool errorReported = false;
    bool receivedSomething = false;

    // ---- Frame (pop3_sessions.cpp)
    // Reset, socket, connect, greeting and log-on; false after reporting the failure.
    // logOnFailureId: the message of a failed log-on instead of the usual one.
    bool Open(const QString& connectingStatus, int logOnFailureId = 0);
    QString ConnectingText() const;
    bool Stat(int* count, qint64* size);
    // Connects, logs on and asks STAT; on failure the session has been ended.
    bool OpenAndStat(int* count);
    // QUIT; true when the server answered +OK (it then commits the deletions).
    bool Quit();
    // The end step: the error report of a failure, the final texts, EndBusy.
    void End(bool ok, bool keepSocket = false);
    void Fail(int messageId, const QString& argument = QString());
    void ReportError(int messageId, const QString& argument);
    void ReportText(const QString& text);
    void Status(const QString& text);
    bool KeepOnServer() const;
    bool IsApop() const;

    // ---- Replies (pop3_reply.cpp)
    // A command whose reply is read next (after every reply still owed to commands sent ahead).
    bool SendCommand(const QByteArray& command);
    // The command line alone.
    bool SendLine(const QByteArray& command);
    // One reply line; false on a socket failure, a closed connection or an overlong line.
    bool ReadLine(QStringView what);
    bool ReadLineOnce(QStringView what);
    // The last line began "+OK".
    bool ReplyOk() const;
    // A command and its single-line reply; true only for "+OK".
    bool Command(const QByteArray& command);
    enum class DataKind { List, Top, Retr };
    // The multi-line data after a "+OK" first line, through its end line, in client.dataBuffer_
    // [0, *length). *partial: the user stopped with StopType on, and what came so far is given.
    bool ReadData(DataKind kind, qint64 expectedSize, qsizetype* length, bool* partial);
    bool ReadDataOnce(DataKind kind, qint64 expectedSize, qsizetype* length, bool* partial);
    int Receive(char* into, int length);
    QByteArrayView Data(qsizetype length) const { return QByteArrayView(client.dataBuffer_.constData(), length); }

    QByteArray line;  // the last reply line without its line end
    Pop3ReplyReader reader;
    int lastError = 0;
    qint64 lastProgressMs = 0;

    // ---- Listing, new messages, filtering (pop3_listing.cpp)
    std::vector<Pop3Message> messages;  // the first kMaxListedMessages of the server's
    int serverCount = 0;                // the server's count (STAT, at most kMaxStatCount)
    bool uidlRefused = false;
    // The data of UIDL or LIST: take is called with each "n value" line's message (n one of the
    // session's) and value.
    bool ReadNumberedData(const std::function<void(Pop3Message&, QByteArrayView)>& take);
    bool ListUidls();
    bool ListSizes();
    // "TOP n lines"; the head (or head and lines) in client.dataBuffer_[0, *length).
    bool Top(int number, int lines, qsizetype* length);
    // The identity of a message head: its Message-ID, else a digest of the head.
    static QString IdentityOfHead(QByteArrayView head);
    bool ComputeIdentitiesWithTop();
    // Loads the received-id store and marks old messages; false when the session must not go on.
    bool FindNewMessages(bool needIdentities);
    // Tests the messages (those with action when selected) against the reject list and server
    // filter; returns how many remain to be received.
    int FilterMessages(const std::vector<Pop3SelectionEntry>* selection);
    bool FilterWanted() const;
    // Whether the new-message search needs every message's identity.
    bool NeedIdentities() const;
    int CountToReceive() const;

    // ---- Received ids (pop3_received_ids.cpp)
    std::vector<QString> storeIds;
    std::vector<qint64> storeTimes;
    int storeCount = 0;
    QSet<QString> foldersWritten;
    QStringList pendingIds;          // stored, not yet in the received-id store
    QStringList committedIds;        // put in the received-id store in this session
    QStringList deletedRecordedIds;  // recorded because their DELE was sent (delete accounts)
    struct Journal {
        // The program's file object, so that tests can fail or stop its writes like the folders'.
        platform::File file;
    };
    std::unique_ptr<Journal> journal;
    // What a receive cut off before its ids were recorded left behind.
    bool RecoverJournal();
    // A stored message: its folder is noted and its id to be recorded (or not).
    void NoteStored(const QString& id, bool recordIt);
    // The journal line of an id: the folder, number and index record (as its digest) its append
    // was about to get; number -1
    // (no folder) for a message the rules took without storing it, -2 to take back an id whose
    // message is not to be recorded after all.
    void WriteJournalLine(const QString& id, int number, const QString& folder, const QByteArray& recordDigest);
    // The id of the message being stored, journalled by the store's append itself, and whether
    // that happened.
    QString appendingId;
    bool appendJournalled = false;
    // Flushes the folders written and moves the pending ids into the received-id store.
    bool CommitStored();
    // After QUIT committed the deletions of a delete-after-receive account: their ids leave the store.
    void ForgetDeletedIds();

    // ---- Receiving (pop3_receive.cpp)
    // RETR n into the data buffer; false after the failure was set.
    bool Retrieve(int number, qsizetype* length, bool* partial);
    // The backup files, kept open across the session's messages.
    ReceiveBackupFiles backups;
    // Backup and store; *flags gets the rules' server flags. False after the failure was set.
    // id: the message's id when it may be recorded as received (empty: it is not, e.g. a part).
    bool StoreMessage(QByteArrayView message, int* flags, const QString& id = QString());
    // The failure of a store that returned false: the folder is full (its name given), or the
    // general store error.
    void FailStore();
    // The new-mail notes of a stored message.
    void NoteNewMessage(QByteArrayView message, int flags);
    // Receives (and deletes) the listed messages: the new ones the filter lets through, or, with
    // actions, those chosen (entry i for message i + 1). False when the session failed.
    bool ReceiveListed(const std::vector<int>* actions);
    // Flush, record, QUIT; the session's result.
    bool FinishReceive(bool ok);
    // Whether the message after index i (of the listed ones, with actions when selected) is the
    // next command's business, i.e. nothing is sent between it and this one: its index, else -1.
    int NextRetrieved(int i, const std::vector<int>* actions) const;

    // ---- Pipelining (pop3_reply.cpp): with a server that announces PIPELINING, the RETRs of the
    // next few messages go out before the current one is stored, so that the server always has
    // one to send while the store writes, and the DELE of a stored message goes out without
    // waiting for its reply. Replies are still read strictly in the order of their commands.
    // CAPA; false only when the session broke.
    bool AskPipelining();
    // Every reply still owed to a command sent ahead, read in order (a RETR's data dropped, a
    // DELE's answer checked): before any command that is not sent ahead, so that no reply is
    // taken for another's.
    bool SettlePipeline();
    // Sends a command ahead: its reply is read later, in order.
    bool SendAhead(const QByteArray& command, int number, bool retrieve);
    // Reads the answers of the DELEs at the front of the commands sent ahead.
    bool TakeDeleteReplies();
    // Sends the RETRs of the messages after index i (of the listed ones) that come next, until
    // kRetrWindow of them are out.
    bool TopUpRetrieves(int i, const std::vector<int>* actions);
    static constexpr int kRetrWindow = 4;
    struct SentAheadCommand {
        int number;
        bool retrieve;  // RETR, else DELE
    };
    bool pipelining = false;
    std::deque<SentAheadCommand> sentAhead;  // in the order sent, replies unread
    int retrsAhead = 0;                      // how many of them are RETRs
    int storedCount = 0;
    bool newMailNoted = false;
    bool stopped = false;      // the user stopped the session in the middle of a message
    bool flushFailed = false;  // the folders could not be put on the disk
};

// The job account's backup mailbox of today (MakeReceiveLogName of its account); empty without a
// job or when the folder cannot be made.
QString MakeBackupMailboxName(const CComInfo* job);

// The backups of a received message: with the account's switch, appended to its daily backup
// mailbox (the "X-Korvi-Log: " line of its place is returned, else empty); with
// MakeReceiveBackupFile, written over the next rotating "Backup" + NN + ".eml" file. kept (when
// given) keeps the files open and their names known from one message to the next.
// plain: the message without the stuffing when the caller has it (else the stuffing is undone here).
QString WriteReceiveBackups(const CComInfo* job, QByteArrayView message, ReceiveBackupFiles* kept = nullptr,
                            const QByteArray* plain = nullptr);

// The frame's beep through the installed hooks.
void Pop3Beep();

// The longest single-line reply read.
constexpr int kPop3ReplyBytes = 2048;

// The digest by which a journal entry recognises the index record of its message.
QByteArray IndexRecordDigest(QStringView indexRecord);
