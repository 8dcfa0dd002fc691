#pragma once
// CImapManeger: the IMAP4 client of one session over CAySocket. It owns the connection (plain,
// TLS from the first byte, or upgraded by STARTTLS), logs on with LOGIN or AUTHENTICATE
// CRAM-MD5, tags and sends commands from a fixed table and reads replies (tagged, untagged,
// continuation and literal data) as bytes. Every command and reply goes to the IMAP4 log, every
// connection event to the socket log; passwords appear in neither, only "*****".
//
// A reply is complete only with its tagged line (or its one line where no tag is awaited, or the
// server's continuation where one may come); literal data is stepped over by its length, so data
// that looks like a tagged line never ends a reply. A connection that closes before that is a
// failed read, never a shorter reply.
//
// LOGIN sends user and password as quoted strings, or as literals when they hold 8-bit, control
// or quoting-hostile characters; it is never sent to a server that announces LOGINDISABLED, and
// over a connection without TLS only because the account chose it (as the POP3 and SMTP
// clients). A command line holding a CR, LF or NUL before its end is never sent.
//
// Calling order of a session: ImapConnectAndLogin, the session's commands, then
// ImapDisconnect(!succeeded, false): after success only the selected mailbox is closed and the
// session stays logged on for reuse; after a failure it logs out. One thread at a time.

#include "transport/protocol_logs.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QHash>
#include <QMultiHash>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <array>
#include <atomic>
#include <deque>
#include <memory>
#include <optional>
#include <vector>

class CAySocket;
class CComInfo;
class CRecvProgress;
struct ImapListEntry;
struct ReceiveBackupFiles;

// Indices of ImapCommandTable.
enum ImapCommand : int {
    ImapCmdCapability = 0,
    ImapCmdNoop,
    ImapCmdLogout,
    ImapCmdAuthenticate,
    ImapCmdLogin,
    ImapCmdSelect,
    ImapCmdExamine,
    ImapCmdCreate,
    ImapCmdDelete,
    ImapCmdRename,
    ImapCmdSubscribe,
    ImapCmdUnsubscribe,
    ImapCmdList,
    ImapCmdLsub,
    ImapCmdStatus,
    ImapCmdAppend,
    ImapCmdCheck,
    ImapCmdClose,
    ImapCmdExpunge,
    ImapCmdSearch,
    ImapCmdFetch,
    ImapCmdStore,
    ImapCmdCopy,
    ImapCmdUid,
    ImapCmdStartTls,
    ImapCommandCount
};
extern const std::array<QByteArrayView, ImapCommandCount> ImapCommandTable;

// The log-on kinds of ImapLogin.
constexpr int ImapLoginKindPlain = 0;
constexpr int ImapLoginKindCramMd5 = 1;

// The IMAP4 log's bounds (the large ones with EnLargeImap4Log).
constexpr qsizetype kImapLogLimit = 102400;
constexpr qsizetype kImapLogCutFrom = 25600;
constexpr qsizetype kImapLargeLogLimit = 1048576;
constexpr qsizetype kImapLargeLogCutFrom = 262144;
// Without EnLargeImap4Log a logged line is cut to this many characters.
constexpr qsizetype kImapLoggedLineChars = 1024;
// A reply up to this many bytes is logged whole (the large one with EnLargeImap4Log); a longer
// one as its head, the omission mark and its last kImapLoggedTailBytes.
constexpr qsizetype kImapLoggedReplyBytes = 1000;
constexpr qsizetype kImapLargeLoggedReplyBytes = 20480;
constexpr qsizetype kImapLoggedTailBytes = 200;

// What a session asks of the main frame; installed by the shell, harmless defaults without it.
class ImapFrameServices {
public:
    virtual ~ImapFrameServices() = default;
    virtual void EnableStopButtons(int enable) { (void)enable; }
    virtual bool DisconnectRequested() { return false; }
    virtual void ClearDisconnectRequest() {}
    virtual void Beep() {}
};
// Returns the previous one; null restores the defaults.
ImapFrameServices* SetImapFrameServices(ImapFrameServices* services);
// The installed services, or the defaults.
ImapFrameServices& ImapFrame();

class CImapManeger {
public:
    // The time one reply may take as a whole before the session gives up on the server; bulk
    // data gets it anew for each receive buffer's worth that arrives.
    static inline std::atomic<int> ReplyTimeoutMs{120000};

    // tagPrefix above ' ' is the tag prefix, else 'A'.
    explicit CImapManeger(char tagPrefix = 'A');
    // Logs out unless the session is ending.
    virtual ~CImapManeger();
    CImapManeger(const CImapManeger&) = delete;
    CImapManeger& operator=(const CImapManeger&) = delete;

    // ---- Tagging and sending
    QByteArray ImapMakeTag();
    QByteArray ImapBuildCommand(QByteArrayView name, QByteArray& tagOut, QByteArrayView args);
    // Sends line; with reply, reads the reply up to the tag (tagOverride, else the line's first
    // word); bigData reads message data (ImapReadServerData).
    bool ImapSendRaw(CAySocket* socket, QByteArrayView line, QByteArray* reply, const QString& logText, bool bigData,
                     CRecvProgress* progress, QByteArrayView tagOverride = {});
    // Sends several lines (commands whose replies are read later) in one write, each checked and
    // logged as ImapSendRaw does.
    bool ImapSendRawLines(CAySocket* socket, const std::vector<QByteArray>& lines);
    // Table command `index` with args; status gets the tagged status; true on a tagged OK.
    bool ImapSendCommand(int index, QByteArray& reply, QByteArrayView args, QByteArray* status = nullptr,
                         bool bigData = false, CRecvProgress* progress = nullptr);
    // For args ending in a literal (ImapMakeLiteral): the command up to the literal, the
    // server's "+ ", then the literal's bytes and the tagged reply. A non-synchronizing literal
    // goes out with its command in one write, and only the tagged reply is awaited.
    bool ImapSendLiteralCommand(int index, QByteArray& reply, QByteArrayView args, QByteArray* status = nullptr,
                                bool bigData = false, CRecvProgress* progress = nullptr);

    // ---- Thin commands (true on a tagged OK)
    bool ImapCapability(QByteArray& text);
    bool ImapNoop();
    bool ImapLogout();
    bool ImapSelect(QByteArrayView mailbox, QByteArray& reply, bool* readOnly);
    bool ImapCreate(QByteArrayView mailbox);
    bool ImapDeleteMailbox(QByteArrayView mailbox);
    bool ImapRename(QByteArrayView oldName, QByteArrayView newName);
    // Both arguments go out quoted (ImapQuote).
    bool ImapList(QByteArrayView reference, QByteArrayView pattern, QByteArray& reply);
    bool ImapClose();
    bool ImapExpunge();
    bool ImapFetch(QByteArrayView args, QByteArray& reply, bool bigData = false, CRecvProgress* progress = nullptr);
    bool ImapStore(QByteArrayView args, QByteArray& reply);
    bool ImapUid(QByteArrayView args, QByteArray& reply, bool bigData = false, CRecvProgress* progress = nullptr);

    // ---- Reading (reply texts hold one character per byte)
    bool ImapReadServerReply(CAySocket* socket, QByteArrayView tag, QByteArray* reply, CRecvProgress* progress);
    bool ImapReadServerData(CAySocket* socket, QByteArrayView tag, QByteArray* reply, CRecvProgress* progress);

    // ---- Connection and log-on
    std::unique_ptr<CAySocket> ImapCreateSocket(CComInfo* job);
    bool ImapConnect(CComInfo* job, CAySocket* socket, const QString& host, int port);
    bool ImapConnectStartTls(CComInfo* job, CAySocket* socket, const QString& host, int port);
    bool ImapConnectAndLogin(CComInfo* job, const QString& host, int port, const QString& user, const QString& password,
                             CRecvProgress* progress);
    // kind ImapLoginKindCramMd5: ImapAuthCramMd5, else ImapLoginPlain.
    bool ImapLogin(const QString& user, const QString& password, int kind);
    bool ImapLoginPlain(const QString& user, const QString& password);
    bool ImapAuthCramMd5(const QString& user, const QString& password);
    void ImapDisconnect(bool logout, bool ui);
    bool ImapKeepAlive();

    // ---- Session operations: receiving the INBOX, the chosen messages, folder synchronisation
    // Each with host and port runs its own log-on ... ImapDisconnect(!succeeded, false) bracket;
    // the others run inside their caller's. True on success.
    bool ImapReceiveInboxWithLogin(CComInfo* job, const QString& host, int port, const QString& user,
                                   const QString& password);
    bool ImapReceiveInbox(CComInfo* job, CRecvProgress* progress, bool notify);
    bool ImapCheckInbox(CComInfo* job, const QString& host, int port, const QString& user, const QString& password,
                        int& count);
    bool ImapListInboxForSelection(CComInfo* job, const QString& host, int port, const QString& user,
                                   const QString& password, const QString& folder);
    bool ImapReceiveSelected(CComInfo* job, const QStringList& chosen, const QString& host, int port,
                             const QString& user, const QString& password);
    bool ImapOpenRemoteFolder(CComInfo* job, const QString& folder, const QString& host, int port, const QString& user,
                              const QString& password, bool& gone);
    bool ImapRereadRemoteFolder(CComInfo* job, const QString& folder, const QString& host, int port,
                                const QString& user, const QString& password);
    bool ImapSyncFolder(CComInfo* job, const QString& folder, CRecvProgress* progress);
    // places and places2: where the mail store puts each body (the message list's place value
    // and place text).
    bool ImapDownloadBodies(CComInfo* job, const QString& folder, const QStringList& uids, const QString& host,
                            int port, const QString& user, const QString& password, int places, const QString& places2);
    // index < 0: no message number (flag changes go by the current UID).
    bool ImapStoreFetched(CComInfo* job, const QByteArray& text, const QString& folder, const QByteArray& logHeader,
                          bool ruleCopy, int index);
    // "%1 : %2 exists" (+ " <recent> recent" when recent is not -1) on the status bar.
    void ImapShowFolderCount(const QString& folder, int n, int recent);

    // One message of a FETCH reply: its text taken from the literal (dot-stuffed, as the store
    // expects), UID, RFC822.SIZE (0 when not asked) and flag bits.
    struct Fetched {
        QByteArray text;
        // The data as the server sent it (text without the stuffing), when the reply was taken
        // apart here: the rotating backup copy is made of it without undoing the stuffing.
        std::optional<QByteArray> plain;
        QByteArray uid;
        qint64 size = 0;
        int flags = 0;
    };
    // Receives the new INBOX messages of the selected INBOX of n messages.
    bool ImapReceiveNewMessages(CComInfo* job, int n, CRecvProgress* progress, bool& nothingNew, bool notify);
    // Marks the messages not in the read store as new (ReadState); the number of new messages,
    // -1 when the read store cannot be read.
    int ImapMarkNewByReadStore(CComInfo* job, int n);
    // The filter and reject list over the messages consider marks; results per message (0
    // fetch, 1 leave alone, 2 delete); the number of considered messages left at 0.
    int ImapServerFilterPass(CComInfo* job, int n, CRecvProgress* progress, std::vector<int>& results,
                             const std::vector<char>& consider, bool log);
    // Fetches the headers of messages from..to-1 into the prefetch cache.
    bool ImapPrefetchHeaders(int from, int to, CRecvProgress* progress);
    // The receive backups of a raw message; the "X-Korvi-Log: " line (empty without one).
    QString ImapBackupReceived(CComInfo* job, const Fetched& message);
    // UID + "_" + UIDVALIDITY per message number (texts resized to n).
    bool ImapFetchAllUids(int n, std::vector<QByteArray>& texts);
    bool ImapUidFetchUidsFrom(QByteArrayView first, QList<QByteArray>& uids);
    bool ImapFetchAllSizes(int n, std::vector<int>& sizes);
    // Message i (from 0): header, or the whole message; by UID the whole message.
    bool ImapFetchHeader(int i, Fetched& out);
    bool ImapFetchBody(int i, Fetched& out);
    bool ImapUidFetchBody(QByteArrayView uid, Fetched& out);
    // The headers of message i and after (or UID first and after), at most max of them.
    bool ImapFetchHeadersFrom(int i, int max, std::vector<Fetched>& out, CRecvProgress* progress);
    bool ImapUidFetchHeadersFrom(QByteArrayView first, int max, std::vector<Fetched>& out, CRecvProgress* progress);
    // Downloads or deletes the INBOX messages of the selection the chosen UID texts name.
    bool ImapDownloadSelected(CComInfo* job, int n, const QStringList& chosen, CRecvProgress* progress,
                              int& downloaded);
    bool ImapSyncFolderHeaders(CComInfo* job, const QString& folder, CRecvProgress* progress);

    // ---- Folder operations: names, the delimiter, mailboxes and messages on the server
    // Server names are modified UTF-7 (ASCII); folders are local ".ctx" paths. A quoted name went
    // through ImapQuote. The account is the session job's (the current account without one).
    // Empty for a local-only folder, a folder outside the account, or while the delimiter is
    // not known yet.
    QByteArray ImapServerNameOfFolder(const QString& folder, bool quote);
    QByteArray ImapSpecialServerName(int kind);
    QString ImapServerNameOf(const QString& name);
    // serverName: a LIST entry's local relative name; the result has the folder-file extension.
    QString ImapLocalNameOfServerName(const QString& serverName);
    // Each of the first count entries' names becomes the full local folder path in the account.
    void ImapFolderPathsOfServerNames(QList<ImapListEntry>& entries, int count, int account);
    QByteArray ImapFolderToServerName(const QString& folder, bool quote);
    // The delimiter, asked once per session object; empty when it cannot be learned.
    QString ImapGetDelimiter();
    bool ImapAskDelimiter(QString& delimiter);
    // The list is cut at MaxImap4FolderCount only after the user agreed (59860); the folder tree
    // is then told the list is incomplete, so that nothing it does not show is removed.
    bool ImapRefreshFolderList(CComInfo* job);
    // Appends the INBOX's entry when the list below a mail directory did not show it.
    bool ImapEnsureInboxListed(QList<ImapListEntry>& entries);
    bool ImapEnsureSpecialFolders(CComInfo* job);
    bool ImapEnsureRemoteFolder(CComInfo* job, const QString& folder);
    bool ImapCreateMailbox(const QString& folder, bool asParent);
    bool ImapDeleteFolderMailbox(const QString& folder);
    // name: the server name, unquoted; its children are deleted first, depth first.
    bool ImapDeleteMailboxTree(const QByteArray& name, const QString& delimiter);
    bool ImapRenameFolderMailbox(const QString& oldFolder, const QString& newFolder);
    bool ImapNameIsListed(QByteArrayView name, bool& exists);
    bool ImapRemoteMailboxExists(const QString& folder, bool& exists);
    bool ImapGetMailboxFlags(const QString& folder, int& flags);
    bool ImapSelectFolder(const QString& folder);
    bool ImapCopyUids(CComInfo* job, const QString& sourceFolder, QByteArrayView uidSet, const QString& targetFolder,
                      bool move);
    // serverName as it goes out (quoted); the literal counts the message's bytes.
    bool ImapAppendMessage(QByteArrayView serverName, int flagMask, QByteArrayView message, bool undoDots);
    // result: the matching UIDs separated by blanks (empty for none).
    bool ImapUidSearch(QByteArrayView criteria, QByteArray& result);
    // packed: low 16 bits the flags to add, high 16 bits the flags to remove.
    bool ImapApplyFlagChangesByIndex(int i, int j, int packed);
    bool ImapApplyFlagChangesByUid(QByteArrayView uidSet, int packed);
    bool ImapStoreFlagsByIndex(int i, int j, int mask, bool add);
    bool ImapStoreFlagsByUid(QByteArrayView uidSet, int mask, bool add);
    bool ImapStoreDeletedByIndex(int i);
    bool ImapStoreDeletedByUid(QByteArrayView uidSet);
    // Fetches the whole message of a UID in the selected mailbox and stores it into folder at
    // the place values (the stored header it replaces).
    bool ImapDownloadBodyByUid(CComInfo* job, const QString& folder, const QString& uid, int places,
                               const QString& places2);
    // With their own session (wait cursor while they run). The message operations sort the UID
    // texts by value and send them in runs of consecutive UIDs.
    bool ImapCreateRemoteFolder(CComInfo* job, const QString& host, int port, const QString& user,
                                const QString& password, const QString& folder, bool asParent, int& result);
    bool ImapDeleteRemoteFolder(CComInfo* job, const QString& host, int port, const QString& user,
                                const QString& password, const QString& folder);
    bool ImapRenameRemoteFolder(CComInfo* job, const QString& host, int port, const QString& user,
                                const QString& password, const QString& oldFolder, const QString& newFolder);
    bool ImapRefreshRemoteFolderList(CComInfo* job, const QString& host, int port, const QString& user,
                                     const QString& password);
    bool ImapDeleteRemoteMessages(CComInfo* job, const QString& host, int port, const QString& user,
                                  const QString& password, const QString& folder, const QStringList& uids);
    bool ImapUpdateRemoteFlags(CComInfo* job, const QString& host, int port, const QString& user,
                               const QString& password, const QString& folder, const QStringList& uids, int mask,
                               bool add);
    bool ImapMoveRemoteMessages(CComInfo* job, const QString& host, int port, const QString& user,
                                const QString& password, const QString& sourceFolder, const QStringList& uids,
                                const QString& targetFolder);
    bool ImapCopyRemoteMessages(CComInfo* job, const QString& host, int port, const QString& user,
                                const QString& password, const QString& sourceFolder, const QStringList& uids,
                                const QString& targetFolder);
    bool ImapAppendOnline(CComInfo* job, const QString& host, int port, const QString& user, const QString& password,
                          const QString& folder, int flagMask, const QByteArray& message, int i, int n);
    bool ImapUidSearchOnline(CComInfo* job, const QString& host, int port, const QString& user, const QString& password,
                             const QString& folder, const QByteArray& criteria, QByteArray& result);

    // ---- Logs and errors
    void ImapLog(const QString& line, bool addCrLf);
    void ImapSocketLog(QStringView a, QStringView b, QStringView c, int number);
    void ImapShowError(int messageId, const QString& argument, bool aborted, bool hungUp);
    void ImapReportByIdOrBox(int messageId);
    void ImapShowStoreError();
    void ImapShowNoNewMail(CRecvProgress* progress);
    void ImapShowWorking(int accountIndex, bool bodies);
    void ImapShowDone(int accountIndex);
    // One IMAP4 log line for each server mailbox name a LIST offered that was not taken.
    void ImapLogRefusedNames(const QStringList& refused);

    // ---- Session state
    bool LoggedOn() const { return loggedOn_; }
    bool Selected() const { return selected_; }
    int PermanentFlags() const { return permanentFlags_; }
    // The UIDVALIDITY the last SELECT gave (empty when the server gave none).
    const QByteArray& SelectedUidValidity() const { return selectedUidValidity_; }
    const QByteArray& CapabilityText() const { return capability_; }
    const QByteArray& LastTag() const { return lastTag_; }
    const QString& MailDirectory() const { return mailDirectory_; }
    CComInfo* Job() const { return job_; }
    CAySocket* Socket() const { return socket_.get(); }
    const QString& SessionCommandLog() const { return commandLog_; }
    const QString& SessionErrorLog() const { return logs_.SocketText(); }
    // The bytes already counted by the current download (added to what a reader reports).
    qint64 readProgressBase = 0;
    // UIDVALIDITY of the selected INBOX (the session operations set it).
    QByteArray uidValidityText;
    // The server's hierarchy delimiter; "ini" until asked.
    QString delimiterCache = QStringLiteral("ini");
    // The cancel word handed to every socket wait (never set by the client itself).
    int* CancelWord() { return &cancelWord_; }

    // The connection can no longer be trusted to be in step with the server (a reply was cut
    // off, refused or not sent whole): nothing more is sent on it, not even LOGOUT.
    bool Broken() const { return broken_; }

    // The bytes of the receive buffer: the most one socket read takes.
    static constexpr int kReceiveBufferBytes = 16384;

private:
    // Sends bytes as they are (the caller has checked them) after logging logText, and reads the
    // reply to tag (the line's first word when empty) when reply is given.
    bool SendAndRead(CAySocket* socket, QByteArrayView bytes, const QString& logText, QByteArray* reply, bool bigData,
                     CRecvProgress* progress, QByteArrayView tag);
    // A command of the table; endsInLiteral: its arguments end in a literal (ImapSendLiteralCommand).
    bool SendTableCommand(int index, QByteArray& reply, QByteArrayView args, QByteArray* status, bool bigData,
                          CRecvProgress* progress, bool endsInLiteral);
    bool ReadReply(CAySocket* socket, QByteArrayView tag, QByteArray* reply, CRecvProgress* progress, bool data);
    // A command whose arguments end in literals, sent piece by piece: every piece but the last
    // ends in a literal header and is followed by the server's "+ " before the next goes. logged
    // holds the logged form of each piece. reply gets the last reply.
    bool SendPieces(const QList<QByteArray>& pieces, const QStringList& logged, QByteArrayView tag, QByteArray* reply,
                    bool bigData, CRecvProgress* progress);
    // A reply in the IMAP4 log, cut to its first and last bytes when it is long.
    void LogReply(QByteArrayView reply);
    // Bytes as the logs show them (the system code page), whole or cut like a long reply.
    static QString LogTextOfBytes(QByteArrayView bytes);
    static QString CutLogTextOfBytes(QByteArrayView bytes);
    void ShowStatus(CRecvProgress* progress, const QString& text);
    // An error text of the socket's TLS steps: the status bar during an unattended receive, else
    // a message box.
    void ReportText(const QString& text);
    // The IMAP4 side of the connection's opening (greeting, STARTTLS).
    struct Opening;
    // The reuse of a logged-on session: logs emptied, busy state entered.
    void ResumeSession();
    void DropConnection();
    // The busy state is entered once per session in use and left once, whatever the order of
    // log-on, disconnect and destruction.
    void EnterBusy();
    void LeaveBusy();

    std::unique_ptr<CAySocket> socket_;
    // The session copy of the socket log (and the shared socket log); the IMAP4 log's own copy is
    // commandLog_, as its shared log has bounds and a line layout of its own.
    SessionLogs logs_{ProtocolLog::Imap4};
    QString commandLog_;
    // Bytes received after the end of the last reply: the start of whatever comes next.
    QByteArray pending_;
    bool broken_ = false;
    bool busy_ = false;
    int tagCounter_ = 0;
    char tagPrefix_ = 'A';
    QByteArray capability_;
    // The server of this connection takes non-synchronizing literals (LITERAL+): an APPEND then
    // costs one round trip instead of two.
    bool nonSyncLiterals_ = false;
    bool loggedOn_ = false;
    bool selected_ = false;
    QByteArray selectedUidValidity_;
    int permanentFlags_ = 0;
    QString mailDirectory_;
    CComInfo* job_ = nullptr;
    QByteArray lastTag_;
    int cancelWord_ = 0;
    // The receive buffer of every socket read.
    QByteArray receiveBuffer_;

    // ---- Receiving (imap_receive.cpp, imap_fetch.cpp, imap_selection.cpp, imap_sync.cpp)
    // What the read store says of the selected INBOX, from ImapMarkNewByReadStore.
    struct ReadState {
        std::vector<QByteArray> uidTexts;  // UID + "_" + UIDVALIDITY per message; empty when known
        std::vector<QByteArray> uids;      // the plain UID per message, as far as known
        std::vector<char> isNew;
        bool uidsKnown = false;  // the UID FETCH answered
        // Entries of an earlier UIDVALIDITY: identity -> their key, and every such entry.
        QMultiHash<QString, QString> staleKeyOfIdentity;
        QSet<QString> staleEntries;
    };
    ReadState readState_;
    // The last receive stopped because the store refused a message (already reported).
    bool storeFailed_ = false;
    // Headers fetched ahead: entry k is message prefetchBase_ + k.
    int prefetchBase_ = 0;
    std::vector<Fetched> prefetch_;
    // The INBOX selection every INBOX operation starts with: delimiter, SELECT, UIDVALIDITY; n
    // gets the EXISTS count.
    bool SelectInbox(int& n);
    // The synchronisation of a mapped folder, in header or in bodies form.
    bool SyncFolder(CComInfo* job, const QString& folder, CRecvProgress* progress, bool bodies);
    // Brings the new messages of folder's mailbox in with the sorting rules off: the INBOX by
    // the receive, any other mailbox by the synchronisation; no reporter.
    bool ReadNewMessagesOf(CComInfo* job, const QString& folder);
    // The messages already stored under an earlier UIDVALIDITY are found again by identity and
    // re-keyed; false when the read store cannot be written.
    bool RekeyStaleMessages(CComInfo* job, int n, CRecvProgress* progress);
    // Fetches a whole message (i, or uid when not empty) with the given FETCH arguments.
    bool FetchOne(int index, const QByteArray& args, bool byUid, Fetched& out, CRecvProgress* progress);
    // Bodies mode fetches the new messages in batches: one UID FETCH per batch names its messages
    // as a UID set (runs of consecutive messages as ranges), or a FETCH names their numbers when
    // a UID is not known. The next batch goes out while the one before is still arriving, so
    // that the server sends while the store writes. The replies are read one response at a time,
    // as the messages are taken in their turn: a message stored is never waiting for the rest of
    // its batch, and a cut connection costs only what had not been stored. Each message's data
    // is kept by its key until its turn, whatever order the server sends them in; any other
    // command first reads every reply still owed (SettleFetchesAhead).
    // The tags of the batches whose tagged line has not come yet, in the order sent.
    std::deque<QByteArray> batches_;
    // The messages asked for and not taken yet, in their turn: index and key (the UID in a UID
    // batch, else "#" and the message number).
    std::deque<std::pair<int, QByteArray>> queued_;
    // The keys asked for whose data has not come, and the data that came before its turn.
    QSet<QByteArray> owed_;
    QHash<QByteArray, Fetched> arrived_;
    // Messages and bytes taken so far in this receive: their mean sizes the next batch.
    qint64 batchedBytes_ = 0;
    int batchedMessages_ = 0;
    // How many messages the next batch asks for.
    int NextBatchSize() const;
    // Sends one FETCH (or UID FETCH) for the messages at indexes, whose UIDs (plain, as far as
    // known) are uids; false when it could not be sent.
    bool SendFetchBatch(const std::vector<int>& indexes, const std::vector<QByteArray>& uids);
    // Reads the next response of the batches still open and keeps what it brings.
    bool ReadBatchResponse(CRecvProgress* progress);
    bool SettleFetchesAhead();
    // Message index in its turn from the batches (fetched alone when it was not asked for).
    bool TakeFetchAhead(int index, Fetched& out, CRecvProgress* progress);
    // Forgets every batch, asked message and kept data.
    void ClearFetchesAhead();
    // The receive backup files, kept open from one message to the next.
    std::shared_ptr<ReceiveBackupFiles> backups_;
};
