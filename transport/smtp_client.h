#pragma once
// The SMTP client: the protocol steps over CAySocket and the one CSmtpSession, the sending half
// of the SMTP manager (CSmtpManeger in mail/ builds the texts it sends). The socket, the session
// logs and the server capabilities live in smtp_client.cpp.
//
// Every step returns 1 for success (a 2xx reply unless said otherwise) and 0 otherwise; the
// command and reply readers return the reply code, or 999 when no reply could be read.
//
// What the client holds to, whatever the server sends:
// - A reply is read to its real end: a multi-line reply arriving in pieces is read until its
//   final line; of a reply longer than kSmtpReplyKeep bytes the first kSmtpReplyKeep are kept and
//   the rest is read and dropped, so that the next command never reads a stale reply. A reply
//   longer than kSmtpReplyMaxBytes, or one that does not end within SmtpReplyTimeoutMs, gives 999.
// - AUTH LOGIN, which sends the password itself, goes only over TLS (TLS from the start, or after
//   STARTTLS), unless the Mailer setting AllowPlainSmtpAuth allows it; AUTH CRAM-MD5 sends only
//   the answer to the server's challenge and goes over any connection. Either goes only when the
//   server's EHLO reply offers the mechanism.
// - STARTTLS is sent only when the EHLO reply offers it; the capabilities of the first EHLO are
//   forgotten after the handshake and those of the second are used.
// - Passwords and the CRAM-MD5 answer appear in no log ("*****").
// - A session without authentication greets with EHLO and falls back to HELO when the server
//   refuses EHLO with a 5xx reply.
// - When the EHLO reply offers PIPELINING, MAIL FROM, every RCPT TO and DATA of a message go as
//   one group (in windows of a few dozen commands), their replies read in order and each checked
//   as if sent alone; after a refusal the transaction is reset (RSET), or, should the server have
//   taken DATA all the same, the connection is dropped so that no partial message is delivered.

#include <QByteArrayView>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <atomic>

class CAySocket;
class CComInfo;
class CSendProgress;
struct OutgoingAccountSettings;
struct ParsedMessageRecord;

// The reply code given when no reply could be read.
inline constexpr int kSmtpNoReply = 999;
// The bytes of a reply that are kept (its text and the log show these).
inline constexpr int kSmtpReplyKeep = 2049;
// A reply longer than this is no SMTP reply (the standard allows 512 bytes a line); it is read
// no further and the step fails.
inline constexpr qsizetype kSmtpReplyMaxBytes = 64 * 1024;

// The longest wait for one complete reply, in milliseconds (every step's reply, the greeting and
// the final reply after DATA). Default 600000, the data-end time-out the standard asks clients to
// allow; tests shorten it.
extern std::atomic<int> SmtpReplyTimeoutMs;

// [Mailer] AllowPlainSmtpAuth (default 0): 1 lets AUTH LOGIN go over a connection without TLS,
// where a listener sees the user id and the password. Read by LoadSmtpClientSettings.
extern int AllowPlainSmtpAuth;
// Reads the client's own [Mailer] keys from the ini profile; the start-up calls it after the
// Mailer settings.
void LoadSmtpClientSettings(const QString& profilePath);

// The automatic runs whose errors go to the status line while DoNotOpenErrorBoxForTR is on: the
// periodic receive's follow-up work, auto-forwarding and scheduled sending.
extern std::atomic<int> TimerActionFlag;
extern std::atomic<int> AutoForwardRunningFlag;
extern std::atomic<int> ReservedSendRunningFlag;

// What the session asks of the main frame: its stop and hang-up buttons and the hang-up
// request word. The shell installs it; without it the buttons are left alone and no hang-up is
// ever requested.
class SmtpFrameServices {
public:
    virtual ~SmtpFrameServices() = default;
    virtual void EnableStopButtons(int enable) { (void)enable; }
    virtual bool DisconnectRequested() { return false; }
    virtual void ClearDisconnectRequest() {}
};
// Returns the previous one; null restores the defaults.
SmtpFrameServices* SetSmtpFrameServices(SmtpFrameServices* services);

// What the EHLO reply of the session offered.
struct SmtpCapabilities {
    bool valid = false;  // an EHLO reply was read on this connection (since the last handshake)
    bool startTls = false;
    bool pipelining = false;     // commands may be sent ahead of their replies
    QStringList authMechanisms;  // upper case, as listed after "AUTH" (or "AUTH=")
};
// Reads the keywords of an EHLO reply (every line after the first).
SmtpCapabilities ParseEhloCapabilities(const QString& reply);
// The capabilities of the open session's last EHLO.
const SmtpCapabilities& SmtpSessionCapabilities();

// The SMTP session. One session at a time (the send busy flag refuses a second send job). Calling
// order: OpenSession once; SendMessageSplitting once per message (a failure ends the run);
// CloseSession once, also after a failed message. A failed OpenSession has closed already.
class CSmtpSession final {
public:
    // 1 when the session is open and ready for MAIL FROM; 0 after the failure was reported.
    int OpenSession(CComInfo* job, const QString& host, int port, CSendProgress* progress);
    // Sends one message, divided into message/partial parts when it is longer than the job's
    // division limit. text is the whole dot-stuffed text with its end-of-data line; empty builds
    // it from the record. extraHeaders go into the header of every divided part. 1 when every
    // part was accepted.
    int SendMessageSplitting(CComInfo* job, const ParsedMessageRecord& record, const QString& extraHeaders,
                             const QString& host, int port, CSendProgress* progress, const QString& sender,
                             const QString& text);
    // QUIT when a socket exists, then the busy state is left and the socket deleted.
    void CloseSession();

    void AppendSmtpLog(const QString& text);
    void AppendSocketLog(QStringView a, QStringView b, QStringView c, int number);
    void ClearSessionLogs();
    // The failure of a step: only the status line when the user stopped the session ("切断"
    // after a hang-up request, else "中止"); otherwise the text of id (with %1) on the status
    // line during automatic runs, or in the communication error dialog with the session logs.
    void ReportError(int id, const QString* argument, bool stopped, bool hangUp);
    // A new socket for the job's security settings with its TLS credentials prepared; null
    // when it cannot be made (a credentials failure was reported). The caller owns it.
    CAySocket* CreateSocket(CComInfo* job);
    // The length through the line end (LF, with or without CR) that ends the first complete reply
    // in bytes, or 0.
    static qsizetype FindReplyEnd(QByteArrayView bytes);
};

// The program's one SMTP session.
CSmtpSession& TheSmtpSession();

// ---- Protocol steps ----
int SmtpSendCommand(CAySocket* socket, const QString& line, QString* reply, bool secret);
int SmtpReadReply(CAySocket* socket, QString* reply);
int SmtpHelo(CAySocket* socket, const QString& host);
// Also keeps the offered capabilities for the session.
int SmtpEhlo(CAySocket* socket, const QString& host);
int SmtpSendMailFrom(CAySocket* socket, const QString& sender);
int SmtpRcptTo(CAySocket* socket, const QString* addresses, int count);
int SmtpRcptToWithStatus(CAySocket* socket, const QString* addresses, int count);
// text: the message's characters, one byte each, already dot-stuffed with its end-of-data line.
int SmtpData(CAySocket* socket, const QString& text, qsizetype length, CSendProgress* progress);
int SmtpQuit(CAySocket* socket);
int SmtpStartTls(CAySocket* socket);
int SmtpAuthCramMd5(CAySocket* socket, const QString& userId, const QString& password);
int SmtpAuthLogin(CAySocket* socket, const QString& userId, const QString& password);
int SmtpConnect(CComInfo* job, CAySocket* socket, const QString& host, int port);

// ---- Session steps ----
int SmtpOpenAuthSession(CComInfo* job, const QString& host, int port, CSendProgress* progress);
// text: empty builds the header block and body from the record.
int SmtpSendMessage(CComInfo* job, const ParsedMessageRecord& record, const QString& host, int port,
                    CSendProgress* progress, const QString& sender, const QString& text);
int PopBeforeSmtp(CComInfo* job, CSendProgress* progress);

// ---- Small getters ----
// The assembly's view of the job's sending account (charset, encoding, servers, own From).
OutgoingAccountSettings OutgoingSettingsOf(const CComInfo* job);
// The job's account index. Without a job, the account of the message being sent (the selected
// account) when SendFromOpenedAccount is on, else the current account.
int GetSendingAccountIndex(const CComInfo* job);
bool IsStartTlsJob(const CComInfo* job);
// EnableMessageRfc822 on and the name's extension (not empty) is EmlExt, case ignored.
bool IsRfc822AttachmentName(const QString& fileName);
// The argument of HELO and EHLO for the server.
QString GetHeloName(const QString& host);
// The decimal value of the first three characters; 0 when they are no number.
int GetReplyCode(QStringView reply);

// ---- Errors outside the session's report ----
// A transfer error text: on the status line during automatic runs with DoNotOpenErrorBoxForTR
// on, else in a message box.
void ReportTransferError(const QString& text);
void ShowSendErrorMessage(int id);

// The addresses of the address-list file named by a Bcc entry "$$name" (see ReadAddressListFile);
// empty, after a message naming the file when it is missing, when there are none.
QStringList ExpandAddressListFile(const QString& entry, int* count);
