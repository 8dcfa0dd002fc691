// The IMAP4 client's command engine: tags, the command table, sending, the two reply readers and
// the thin commands. The connection and log-on are in imap_login.cpp, the logs and error texts
// in imap_logs.cpp.

#include "transport/imap_client.h"

#include "foundation/charsets.h"
#include "foundation/mailer_settings.h"
#include "platform/clock.h"
#include "resources/string_ids.h"
#include "transport/ay_socket.h"
#include "transport/imap_reply_reader.h"
#include "transport/imap_response.h"
#include "transport/imap_text.h"
#include "transport/transfer_progress.h"
#include "transport/worker_threads.h"

using namespace Qt::StringLiterals;

// Turns a table index and arguments into one tagged line, sends it and collects the reply up to
// the line bearing that tag. The table's order must match the ImapCommand enum, since the index is
// used unchecked against the name. The thin commands go through SendTableCommand, which builds the
// line, sends it by way of SendAndRead and judges the tagged status; ReadReply does the reading.
// Two members tie the calls together: pending_ carries bytes received past one reply into the next
// read, and broken_, set once sending or reading has lost step with the server, makes later sends
// and reads fail at once.
const std::array<QByteArrayView, ImapCommandCount> ImapCommandTable = {
    "CAPABILITY", "NOOP",      "LOGOUT",      "AUTHENTICATE", "LOGIN", "SELECT", "EXAMINE",  "CREATE", "DELETE",
    "RENAME",     "SUBSCRIBE", "UNSUBSCRIBE", "LIST",         "LSUB",  "STATUS", "APPEND",   "CHECK",  "CLOSE",
    "EXPUNGE",    "SEARCH",    "FETCH",       "STORE",        "COPY",  "UID",    "STARTTLS",
};

namespace {

// Progress texts at most this often: a status text per read would cost more than the read.
constexpr qint64 kProgressPeriodMs = 100;

// A tag is the prefix and digits only: any other character could make a tagged line look like
// a continuation, a literal or an untagged response.
bool isTagCharacter(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
}

}  // namespace

// A prefix such as '*' or '+' falls back to 'A', because those characters open untagged and
// continuation lines.
CImapManeger::CImapManeger(char tagPrefix) : tagPrefix_(tagPrefix > ' ' && isTagCharacter(tagPrefix) ? tagPrefix : 'A')
{}

CImapManeger::~CImapManeger()
{
    if (SessionEndingFlag == 0)
        ImapDisconnect(true, true);
}

// ---- Tagging and sending ----

QByteArray CImapManeger::ImapMakeTag()
{
    // The number is padded to four digits but not cut, so tags run A0000, A0001 ... A9999, A10000
    // and stay distinct within the session.
    QByteArray tag(1, tagPrefix_);
    tag += QByteArray::number(tagCounter_).rightJustified(4, '0');
    ++tagCounter_;
    return tag;
}

// With the counter at 3, the name NOOP and no args this gives "A0003 NOOP\r\n". Each call uses up
// a tag, and the caller needs tagOut to recognise the reply.
QByteArray CImapManeger::ImapBuildCommand(QByteArrayView name, QByteArray& tagOut, QByteArrayView args)
{
    tagOut = ImapMakeTag();
    QByteArray line = tagOut + ' ' + name.toByteArray();
    // Empty args leave out the blank too, so the line has no trailing space.
    if (!args.isEmpty())
        line += ' ' + args.toByteArray();
    return line + "\r\n";
}

namespace {

// A line end or NUL inside the line would end the command early and start another: a name or
// argument taken from a server or a message must never do that.
bool BreaksTheLine(QByteArrayView line)
{
    // Only one closing CRLF is taken off: "A0001 NOOP\r\n" passes, while a second CRLF behind it
    // counts as a break.
    const QByteArrayView body = line.endsWith("\r\n") ? line.chopped(2) : line;
    return body.contains('\r') || body.contains('\n') || body.contains('\0');
}

}  // namespace

bool CImapManeger::ImapSendRaw(CAySocket* socket, QByteArrayView line, QByteArray* reply, const QString& logText,
                               bool bigData, CRecvProgress* progress, QByteArrayView tagOverride)
{
    // Log-on commands pass their own logged form; any other LOGIN line is masked all the same.
    const QString shown = logText.isEmpty() ? MaskSecretCommand(LogTextOfBytes(line)) : logText;
    // The refusal comes before the socket is touched, so the session stays in step and can go on
    // with other commands.
    if (BreaksTheLine(line)) {
        ImapSocketLog(shown, u" Error=", u"", WSAEINVAL);
        return false;
    }
    return SendAndRead(socket, line, shown, reply, bigData, progress, tagOverride);
}

// The replies are not read here: the caller must remember the tags and read each reply later, in
// step with what was sent.
bool CImapManeger::ImapSendRawLines(CAySocket* socket, const std::vector<QByteArray>& lines)
{
    if (socket == nullptr || broken_)
        return false;
    QByteArray bytes;
    QStringList shown;
    for (const QByteArray& line : lines) {
        shown.append(MaskSecretCommand(LogTextOfBytes(line)));
        // Every line is checked before the single write, so one bad line keeps the whole group
        // from going out.
        if (BreaksTheLine(line)) {
            ImapSocketLog(shown.last(), u" Error=", u"", WSAEINVAL);
            return false;
        }
        bytes += line;
    }
    if (shown.isEmpty())
        return true;
    for (const QString& logged : shown) {
        ImapSocketLog(logged, u"  ", u"", 0);
        ImapLog(logged, false);
    }
    int error = 0;
    // After a short write the server may hold half a command, and anything sent next would be
    // taken as its continuation; hence broken_.
    if (socket->Send(bytes.constData(), int(bytes.size()), &error, 0, &cancelWord_) != bytes.size()) {
        ImapSocketLog(shown.last(), u" Error=", u"", error);
        broken_ = true;
        return false;
    }
    return true;
}

bool CImapManeger::SendAndRead(CAySocket* socket, QByteArrayView bytes, const QString& logText, QByteArray* reply,
                               bool bigData, CRecvProgress* progress, QByteArrayView tag)
{
    // Cleared before the checks below, so a failed call cannot leave an earlier command's reply to
    // be taken for this one.
    if (reply)
        reply->clear();
    if (socket == nullptr || broken_)
        return false;
    ImapSocketLog(logText, u"  ", u"", 0);
    ImapLog(logText, false);
    int error = 0;
    if (socket->Send(bytes.data(), int(bytes.size()), &error, 0, &cancelWord_) != bytes.size()) {
        ImapSocketLog(logText, u" Error=", u"", error);
        broken_ = true;
        return false;
    }
    if (reply == nullptr)
        return true;
    QByteArrayView awaited = tag;
    if (awaited.isEmpty()) {
        // "A0007 NOOP\r\n" awaits A0007. Bytes that do not begin with a tag, such as a literal,
        // need the tag passed in, or their first word would be awaited.
        const qsizetype blank = bytes.indexOf(' ');
        awaited = blank < 0 ? bytes : bytes.first(blank);
    }
    return bigData ? ImapReadServerData(socket, awaited, reply, progress)
                   : ImapReadServerReply(socket, awaited, reply, progress);
}

bool CImapManeger::ImapSendCommand(int index, QByteArray& reply, QByteArrayView args, QByteArray* status, bool bigData,
                                   CRecvProgress* progress)
{
    return SendTableCommand(index, reply, args, status, bigData, progress, false);
}

bool CImapManeger::ImapSendLiteralCommand(int index, QByteArray& reply, QByteArrayView args, QByteArray* status,
                                          bool bigData, CRecvProgress* progress)
{
    return SendTableCommand(index, reply, args, status, bigData, progress, true);
}

bool CImapManeger::SendTableCommand(int index, QByteArray& reply, QByteArrayView args, QByteArray* status, bool bigData,
                                    CRecvProgress* progress, bool endsInLiteral)
{
    reply.clear();
    if (status)
        status->clear();
    if (index < 0 || index >= ImapCommandCount)
        return false;
    QByteArray tag;
    const QByteArray line = ImapBuildCommand(ImapCommandTable[size_t(index)], tag, args);
    // Kept before sending, so LastTag() names this command even when it fails.
    lastTag_ = tag;
    bool sent = false;
    if (!endsInLiteral) {
        sent = ImapSendRaw(socket_.get(), line, &reply, QString(), bigData, progress);
    } else if (const qsizetype header = line.indexOf("}\r\n"); header >= 0) {
        // The first "}\r\n" is the literal's header; the message text behind it may hold the same
        // bytes again. For `APPEND "Sent" {12}` the command piece ends right after that header's
        // CRLF. Without any header, sent stays false and nothing goes out.
        const QByteArray command = line.left(header + 3);
        // This piece also holds the CRLF that ImapBuildCommand appended, which ends the command
        // after the literal's counted bytes.
        const QByteArray literal = line.mid(header + 3);
        // The literal's bytes go out whole; the log shows them cut like a long reply.
        const QStringList logged{LogTextOfBytes(command), CutLogTextOfBytes(literal)};
        // A header such as {12+} announces a non-synchronizing literal: the server sends no "+ "
        // for it, so waiting for one would stall until the deadline.
        if (header > 0 && line[header - 1] == '+') {
            if (BreaksTheLine(command)) {
                ImapSocketLog(logged.first(), u" Error=", u"", WSAEINVAL);
                return false;
            }
            sent
                = SendAndRead(socket_.get(), command + literal, logged.join(QString()), &reply, bigData, progress, tag);
        } else {
            sent = SendPieces({command, literal}, logged, tag, &reply, bigData, progress);
        }
    }
    if (!sent)
        return false;
    // A complete reply can still be a NO or BAD. That gives false with status filled in, and the
    // connection stays usable; a failed send or read leaves status empty.
    const QByteArray tagged = ImapGetTaggedStatus(reply, tag, true);
    if (status)
        *status = tagged;
    return ImapStatusIsOk(tagged);
}

// The first piece must end in CRLF, as its last two bytes are left out of the check. The tag is
// passed for each piece, because a literal's first word is message text.
bool CImapManeger::SendPieces(const QList<QByteArray>& pieces, const QStringList& logged, QByteArrayView tag,
                              QByteArray* reply, bool bigData, CRecvProgress* progress)
{
    // Only the command's own line is checked for line ends: a literal carries any bytes, the
    // server takes exactly its announced length.
    const QByteArrayView first = QByteArrayView(pieces.first()).chopped(2);
    if (first.contains('\r') || first.contains('\n') || first.contains('\0')) {
        ImapSocketLog(logged.first(), u" Error=", u"", WSAEINVAL);
        return false;
    }
    for (qsizetype i = 0; i < pieces.size(); ++i) {
        const bool last = i + 1 == pieces.size();
        // Only the reply to the last piece can bring message data, so the waits for "+ " run as
        // plain replies without progress.
        if (!SendAndRead(socket_.get(), pieces[i], logged.value(i), reply, last && bigData, last ? progress : nullptr,
                         tag))
            return false;
        // A server that refuses the command answers with its tagged line instead of "+ ". The
        // literal must then stay unsent, or its bytes would be read as new commands.
        if (!last && !reply->startsWith("+ "))
            return false;
    }
    return true;
}

// ---- Reading ----

bool CImapManeger::ImapReadServerReply(CAySocket* socket, QByteArrayView tag, QByteArray* reply,
                                       CRecvProgress* progress)
{
    return ReadReply(socket, tag, reply, progress, false);
}

bool CImapManeger::ImapReadServerData(CAySocket* socket, QByteArrayView tag, QByteArray* reply, CRecvProgress* progress)
{
    return ReadReply(socket, tag, reply, progress, true);
}

// Feeds the reader with leftover bytes first, then with socket reads, until it reports a complete
// reply or one too large, or the socket fails. The reply is handed over only when complete; other
// outcomes of the reading leave it empty and mark the connection broken.
bool CImapManeger::ReadReply(CAySocket* socket, QByteArrayView tag, QByteArray* reply, CRecvProgress* progress,
                             bool data)
{
    const QStringView what = data ? u"Read Server Data" : u"Read Server Reply";
    if (reply)
        reply->clear();
    if (socket == nullptr || broken_)
        return false;
    if (receiveBuffer_.size() != kReceiveBufferBytes)
        receiveBuffer_.resize(kReceiveBufferBytes);
    ImapReplyReader reader;
    reader.Start(tag, data ? ImapReplyReader::Kind::Data : ImapReplyReader::Kind::Reply, ReallocLenForOver,
                 MaxReceiveMailLen);
    // Feed gives the number of bytes it took; the rest stays for the next reply. When several
    // commands were sent together, a whole reply may already lie here and the socket is not read.
    if (!pending_.isEmpty())
        pending_.remove(0, reader.Feed(pending_));

    // A silent or trickling server must not hold the session: the reply has one deadline, which
    // message data renews each time another receive buffer's worth has come.
    SocketReplyDeadline deadline(*socket, ReplyTimeoutMs.load());
    qsizetype renewAt = kReceiveBufferBytes;
    bool first = true;
    bool totalShown = false;
    qint64 lastShownMs = -1;
    int error = 0;
    while (reader.Current() == ImapReplyReader::State::NeedMore) {
        char* buffer = receiveBuffer_.data();
        const int n = first ? socket->ReceiveLine(buffer, kReceiveBufferBytes, &error, 0, &cancelWord_)
                            : socket->Receive(buffer, kReceiveBufferBytes, &error, 0, &cancelWord_);
        first = false;
        if (n <= 0) {
            // A connection that closes before the reply's end cuts it: never a shorter reply.
            ImapSocketLog(what, u" Error=", u"", n < 0 ? error : WSAECONNRESET);
            break;
        }
        const qsizetype taken = reader.Feed(QByteArrayView(buffer, n));
        // Bytes behind the reply's end belong to the next one; dropping them would put the session
        // out of step.
        if (taken < n)
            pending_.append(buffer + taken, n - taken);
        const qsizetype held = reader.Reply().size();
        if (data && held >= renewAt) {
            deadline.Renew();
            // The next renewal counts from what is held now: with 20000 bytes held it comes at
            // 36384.
            renewAt = held + kReceiveBufferBytes;
        }
        if (progress == nullptr)
            continue;
        // The first literal's announced size serves as the item's total and is set once; it is
        // negative until its header has been read.
        if (data && !totalShown && reader.FirstLiteralSize() >= 0) {
            totalShown = true;
            progress->SetItemSize(reader.FirstLiteralSize());
        }
        const qint64 now = platform::MonotonicMilliseconds();
        // The start value -1 makes the first read show at once; later ones wait out the period.
        if (lastShownMs < 0 || now - lastShownMs >= kProgressPeriodMs) {
            lastShownMs = now;
            const qint64 bytes = held;
            progress->ShowReceiving(readProgressBase + bytes, data ? &bytes : nullptr);
        }
    }
    // Logged before the outcome is judged, so a reply that was cut off also shows in the log.
    LogReply(reader.Reply());
    if (reader.Current() == ImapReplyReader::State::Complete) {
        if (reply)
            *reply = reader.Reply();
        return true;
    }
    if (reader.Current() == ImapReplyReader::State::TooLarge) {
        ImapSocketLog(what, u" Error=", u"", WSAEMSGSIZE);
        ImapReportByIdOrBox(MessageTooLargeStringId);
    }
    // What the server sends of the rest of this reply would be read as the next one's.
    broken_ = true;
    pending_.clear();
    return false;
}

// ---- Thin commands ----

bool CImapManeger::ImapCapability(QByteArray& text)
{
    QByteArray reply;
    if (!ImapSendCommand(ImapCmdCapability, reply, {}))
        return false;
    // The caller gets the whole raw reply, tagged line included, and on failure keeps its old
    // text.
    text = reply;
    return true;
}

bool CImapManeger::ImapNoop()
{
    QByteArray reply;
    return ImapSendCommand(ImapCmdNoop, reply, {});
}

bool CImapManeger::ImapLogout()
{
    // Cleared before sending, so the mailbox no longer counts as selected even if LOGOUT fails.
    selected_ = false;
    QByteArray reply;
    return ImapSendCommand(ImapCmdLogout, reply, {});
}

bool CImapManeger::ImapSelect(QByteArrayView mailbox, QByteArray& reply, bool* readOnly)
{
    // Flags and UIDVALIDITY belong to the mailbox selected before; clearing them first keeps a
    // failed SELECT from leaving them behind as current.
    permanentFlags_ = 0;
    selectedUidValidity_.clear();
    QByteArray status;
    if (!ImapSendCommand(ImapCmdSelect, reply, mailbox, &status))
        return false;
    // The read-only mark stands in the tagged status line, while the flags and UIDVALIDITY below
    // are parsed from the whole reply.
    if (readOnly)
        *readOnly = status.toUpper().contains("[READ-ONLY]");
    permanentFlags_ = ImapParsePermanentFlags(reply);
    selectedUidValidity_ = ImapParseUidValidity(reply);
    selected_ = true;
    return true;
}

bool CImapManeger::ImapCreate(QByteArrayView mailbox)
{
    QByteArray reply;
    return ImapSendCommand(ImapCmdCreate, reply, mailbox);
}

bool CImapManeger::ImapDeleteMailbox(QByteArrayView mailbox)
{
    QByteArray reply;
    return ImapSendCommand(ImapCmdDelete, reply, mailbox);
}

// Both names go out as given, so they must already be quoted: a bare blank in one would split it
// into two arguments.
bool CImapManeger::ImapRename(QByteArrayView oldName, QByteArrayView newName)
{
    QByteArray reply;
    return ImapSendCommand(ImapCmdRename, reply, oldName.toByteArray() + ' ' + newName.toByteArray());
}

// Takes raw texts, unlike the mailbox commands above; a name quoted beforehand would be quoted
// twice.
bool CImapManeger::ImapList(QByteArrayView reference, QByteArrayView pattern, QByteArray& reply)
{
    return ImapSendCommand(ImapCmdList, reply, ImapQuote(reference) + ' ' + ImapQuote(pattern));
}

// In IMAP, CLOSE also removes the messages flagged \Deleted from a mailbox opened for writing,
// without reporting which.
bool CImapManeger::ImapClose()
{
    selected_ = false;
    QByteArray reply;
    return ImapSendCommand(ImapCmdClose, reply, {});
}

// Removing messages renumbers those behind them, so message numbers held from before must not be
// used afterwards; UIDs stay valid.
bool CImapManeger::ImapExpunge()
{
    QByteArray reply;
    return ImapSendCommand(ImapCmdExpunge, reply, {});
}

// Set bigData when bodies or many headers are fetched: the deadline is then renewed as data
// arrives, instead of covering the whole reply.
bool CImapManeger::ImapFetch(QByteArrayView args, QByteArray& reply, bool bigData, CRecvProgress* progress)
{
    return ImapSendCommand(ImapCmdFetch, reply, args, nullptr, bigData, progress);
}

bool CImapManeger::ImapStore(QByteArrayView args, QByteArray& reply)
{
    return ImapSendCommand(ImapCmdStore, reply, args);
}

// args begins with the command that UID modifies: "FETCH 120:125 (FLAGS)" goes out as "A0007 UID
// FETCH 120:125 (FLAGS)".
bool CImapManeger::ImapUid(QByteArrayView args, QByteArray& reply, bool bigData, CRecvProgress* progress)
{
    return ImapSendCommand(ImapCmdUid, reply, args, nullptr, bigData, progress);
}
