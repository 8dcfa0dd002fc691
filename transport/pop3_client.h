#pragma once
// CPop3Maneger: the POP3 client (RFC 1939 with APOP, UIDL, TOP, STLS, and RFC 2449's CAPA for
// pipelined RETRs where the server announces PIPELINING) over CAySocket. It
// offers five sessions: receive all new mail of an account, count the new mail only, fetch the
// heads of the server's messages for the select-and-receive window, receive or delete the
// messages chosen there, and the POP-before-SMTP log-on. Every received message goes to the mail
// manager's store; the ids of messages kept on the server go to the received-id store.
//
// Durability: the folders a session stored into are flushed to the disk before the QUIT that
// commits deletions on the server (DELE only marks) and before the ids of stored messages are
// written to the received-id store; a failed flush sends no QUIT and records nothing. Between
// the store of a message and its record, its id waits in the account's journal "readuidl.pnd",
// written without a sync by the store's append, with the folder, number and a digest of the index
// record, after the message text and before that record: a killed receive leaves the journal, and
// the next session records the entries whose messages are in their folders with that record
// before it looks for new mail. A long session flushes and records in batches. A
// delete-after-receive account records what it deletes too (and forgets it once QUIT succeeded),
// so that a message stored by a receive that never reached its QUIT is deleted next time instead
// of stored again.
//
// One global instance (ThePop3Manager) serves the interface thread and holds the selection of
// select-and-receive; a receive job on a worker thread makes its own instance without one.

#include "transport/protocol_logs.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <memory>
#include <vector>

class CAySocket;
class CComInfo;
class CRecvProgress;

// One entry of the select-and-receive selection: entry i belongs to server message i + 1.
struct Pop3SelectionEntry {
    quint8 action = 0;  // 0 nothing, 1 receive, 3 delete
    qint32 size = 0;    // as LIST announced it
};

class CPop3Maneger {
public:
    // The most server messages one session looks at.
    static constexpr int kMaxListedMessages = 11000;
    // A larger STAT count is taken as this.
    static constexpr int kMaxStatCount = 50000;
    // Actions of a selection entry.
    static constexpr int kActionNone = 0;
    static constexpr int kActionReceive = 1;
    static constexpr int kActionDelete = 3;
    // Results of the server filter for one message.
    static constexpr int kFilterReceive = 0;
    static constexpr int kFilterLeave = 1;
    static constexpr int kFilterDelete = 2;
    // Store flags: a sorting rule keeps the message on the server, deletes it there, or does not
    // count it as new mail.
    static constexpr int kStoreKeepOnServer = 0x1000;
    static constexpr int kStoreDeleteOnServer = 0x2000;
    static constexpr int kStoreNotNew = 0x8000;
    // The time a reply may take as a whole before the session gives up on the server; a
    // message's data gets it anew for each input buffer's worth that has arrived.
    static inline int ReplyTimeoutMs = 120000;

    // withSelection: the global instance, which holds the select-and-receive selection.
    explicit CPop3Maneger(bool withSelection = false);
    virtual ~CPop3Maneger();
    CPop3Maneger(const CPop3Maneger&) = delete;
    CPop3Maneger& operator=(const CPop3Maneger&) = delete;

    // ---- Sessions: each returns 1 when it reached its normal end, else 0.
    int ReceiveAllMail(CComInfo* job, const QString& host, int port, const QString& user, const QString& password);
    // Works out how many messages a receive would take (id store and filters included) and
    // downloads nothing; *newCount gets the number.
    int CheckNewMail(CComInfo* job, const QString& host, int port, const QString& user, const QString& password,
                     int* newCount);
    // Stores the head of every server message into folder for the user to choose from, fills the
    // selection and keeps the connection for ReceiveChosenMail.
    int FetchServerList(CComInfo* job, const QString& host, int port, const QString& user, const QString& password,
                        const QString& folder, CRecvProgress* progress);
    // Carries out the chosen actions: on the kept connection by message number (chosenUidls
    // null), else on a new connection matching messages by id against chosenUidls (entry i of
    // the selection belongs to chosenUidls[i]). The selection count is 0 afterwards.
    int ReceiveChosenMail(CComInfo* job, const QStringList* chosenUidls, const QString& host, int port,
                          const QString& user, const QString& password);
    // Connect, log on, QUIT: the log-on that opens SMTP relaying on some servers.
    int PopBeforeSmtp(CComInfo* job, const QString& host, int port, const QString& user, const QString& password);

    // ---- The selection (empty on an instance without one)
    int SelectionCount() const { return selectionCount_; }
    void SetSelectionCount(int count);
    bool HasSelection() const { return !selection_.empty(); }
    int SelectionAction(int index) const;
    void SetSelectionAction(int index, int action);
    int SelectionSize(int index) const;
    void SetSelectionSize(int index, int size);
    // Drops the selection and closes the kept connection.
    void ClearSelection();

    // ---- Storage helpers of the import and drop paths (no network). All store through
    // CMailManeger::StoreReceivedMessage and return whether it succeeded.
    // Stores the file (read whole, at most MaxReceiveMailLen bytes; with refuseZeroByte a file
    // holding a zero byte is refused), or text when given, into folder without an account.
    bool StoreMessageFileIntoFolder(const QString& filePath, const QByteArray* text, const QString& folder,
                                    bool refuseZeroByte);
    // The same for a UTF-16 file or text.
    bool StoreMessageFileIntoFolderW(const QString& filePath, const QString* text, const QString& folder,
                                     bool refuseZeroByte);
    // Stores bytes into folder as received by the folder's account (its rules and settings);
    // receiveTime, when not 0, stands for the time of receipt of the stored message.
    bool StoreMessageIntoFolderPath(QByteArrayView bytes, const QString& folder, qint64 receiveTime = 0);
    // Reads a UTF-16 message file, converts it to bytes and stores it through
    // StoreMessageIntoFolderPath.
    bool StoreMessageFileWithAccount(const QString& filePath, const QString& folder, qint64 receiveTime = 0);

    // ---- Session state the callers and tests look at
    int SessionByteCount() const { return sessionByteCount_; }
    const QString& SessionProtocolLog() const { return logs_.ProtocolText(); }
    const QString& SessionSocketLog() const { return logs_.SocketText(); }
    // The cancel word handed to every socket wait (never set by the client itself).
    int* CancelWord() { return &cancelWord_; }

    // The internals of one session; defined in the implementation files.
    struct Session;

private:
    friend struct Session;

    // The steps of ReceiveChosenMail: the kept connection handed to the session, the selection
    // taken over on it by message number, and the selection matched by identity on a new one.
    void TakeKeptConnection(Session& session);
    void ResumeOnKeptConnection(Session& session, int chosen, std::vector<int>* actions);
    bool MatchChosenByIdentity(Session& session, const QStringList& chosenUidls, int chosen, int count,
                               std::vector<int>* actions);

    int cancelWord_ = 0;
    int selectionCount_ = 0;
    std::vector<Pop3SelectionEntry> selection_;
    char replyBuffer_[2048] = {};
    int sessionByteCount_ = 0;
    std::unique_ptr<CAySocket> keptSocket_;
    // The identities of the listed messages, for recording what the chosen receive takes.
    std::vector<QString> selectionIds_;
    // The session copies of the protocol and socket logs and the server name of their prefix.
    SessionLogs logs_{ProtocolLog::Pop3};
    // The read buffer reused by every session: Pop3RcvBufferKb x 1024 + 1 bytes.
    QByteArray receiveBuffer_;
    // The data buffer of multi-line replies, kept between messages so that its memory is reused.
    QByteArray dataBuffer_;
};

// What a session asks of the main frame; installed by the shell, nothing without it.
class Pop3FrameHooks {
public:
    virtual ~Pop3FrameHooks() = default;
    virtual void EnableStopButtons(int enable) = 0;
    // The refusal beep (a filter step that could not read sizes or heads).
    virtual void Beep() = 0;
    // The user asked to hang up rather than to stop: a stopped session shows "切断".
    virtual bool DisconnectRequested() = 0;
};
// Returns the previous hooks.
Pop3FrameHooks* SetPop3FrameHooks(Pop3FrameHooks* hooks);

// The global client of the interface thread (with the selection). The first call makes it and
// installs its selection count as the POP3 selection-count query of the busy test.
CPop3Maneger& ThePop3Manager();
