#pragma once
// The protocol logs. Every protocol client keeps two session copies (its protocol lines and its
// socket lines) that the communication error dialog shows when the session fails, and, while
// CollectLog is on, appends every line to the program-wide log of its protocol and to the shared
// socket log, behind a "[server][time] " prefix. Secrets never reach any of them: a password is
// written as "*****".

#include "foundation/diagnostics.h"

#include <QString>
#include <QStringView>

// The program-wide log texts, each guarded by its own global lock (Pop3LogLock, SmtpLogLock,
// ImapLogLock, NntpLogLock, TransferLogLock for the socket log). Read them through SharedLogText.
extern QString Pop3LogText;
extern QString SmtpLogText;
extern QString ImapLogText;
extern QString NntpLogText;
extern QString SocketLogText;

enum class ProtocolLog { Pop3, Smtp, Imap4, Nntp, Socket };

// A session copy is emptied before an append once it holds more than this many characters.
constexpr qsizetype SessionLogLimit = 4096;
// A shared log over SharedLogLimit characters is first cut to the text after the first CR LF at or
// after character SharedLogCutFrom (the IMAP4 client passes its own bounds to CutLogText).
constexpr qsizetype SharedLogLimit = 30720;
constexpr qsizetype SharedLogCutFrom = 7680;

// What a log shows in place of a password or a secret answer.
inline constexpr QStringView SecretLogText = u"*****";

// Empties the session copy when it holds more than SessionLogLimit characters, then appends.
void AppendSessionLog(QString& sessionLog, const QString& text);

// When the log holds more than limit characters, keeps only what follows the first CR LF at or
// after character cutFrom (nothing when there is none).
void CutLogText(QString& log, qsizetype limit, qsizetype cutFrom);

// With CollectLog on, under the log's lock: cuts the shared log of that protocol, then appends the
// prefix of name and the text. Nothing with CollectLog off.
void AppendSharedLog(ProtocolLog log, const QString& name, const QString& text);

// A copy of the shared log, taken under its lock (the frame's show-log commands write it out).
QString SharedLogText(ProtocolLog log);
// "pop3.log", "smtp.log", "imap4.log", "nntp.log" or "socket.log", in the data folder.
QString SharedLogFileName(ProtocolLog log);

// One socket-log line: a + b + c + the number in decimal + CR LF. A line whose text ends in "Error="
// reports a socket error: the number is named as the system names it (SocketErrorText).
QString SocketLogLine(QStringView a, QStringView b, QStringView c, int number);

// The logged form of a command line: the secret part of a log-on command is replaced by "*****"
// ("PASS " + "*****", "APOP " + user + " *****", "AUTHINFO PASS *****", "AUTHINFO USER *****",
// tag + " LOGIN " + user + " *****"); every other line is returned as it is. A trailing CR LF is
// kept.
QString MaskSecretCommand(const QString& line);

// The two session copies of one protocol client, and their shared logs.
class SessionLogs {
public:
    explicit SessionLogs(ProtocolLog protocol) : protocol_(protocol) {}

    // Empties both copies; the name is the server written in the shared logs' prefix.
    void Reset(const QString& serverName);
    const QString& ServerName() const { return serverName_; }

    // A protocol line (a sent command is masked with MaskSecretCommand first): to the session
    // copy and to the protocol's shared log.
    void AppendProtocolLine(const QString& text);
    void AppendSentCommand(const QString& line) { AppendProtocolLine(MaskSecretCommand(line)); }
    // A socket line a + b + c + number + CR LF: to the session socket copy and the shared socket log.
    void AppendSocketLine(QStringView a, QStringView b, QStringView c, int number);

    const QString& ProtocolText() const { return protocolLog_; }
    const QString& SocketText() const { return socketLog_; }

private:
    ProtocolLog protocol_;
    QString serverName_;
    QString protocolLog_;
    QString socketLog_;
};

// What the communication error dialog shows: the message, the caption of the protocol log box
// ("Pop3ﾛｸﾞ(&P)", "Smtpﾛｸﾞ(&P)", ...) and the session's two logs.
struct ComErrorReport {
    QString message;
    QString logLabel;
    QString protocolLog;
    QString socketLog;
};

// Shows the communication error dialog modally (through platform::RunModal, so a worker thread's
// request is shown on the interface thread and waits for it). The window layer installs the
// dialog at start-up (InstallCommunicationErrorDialogs); before that the request is answered
// without a window.
using ComErrorDialogFunction = void (*)(const ComErrorReport& report);
void SetComErrorDialog(ComErrorDialogFunction show);
void ShowComErrorDialog(const ComErrorReport& report);
