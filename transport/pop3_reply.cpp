// Commands and replies of a POP3 session: single-line replies of at most 2,048 bytes and the
// multi-line data of LIST, UIDL, TOP and RETR, read through one reused input buffer.

#include "transport/pop3_session.h"

#include "foundation/busy_state.h"
#include "foundation/mailer_settings.h"
#include "resources/string_ids.h"
#include "transport/ay_socket.h"
#include "transport/pop3_reply_reader.h"
#include "transport/transfer_progress.h"

#include <QDateTime>

#include <algorithm>
#include <span>
#include <utility>

using namespace Qt::StringLiterals;

namespace {

constexpr int kDataSlack = 10240;
constexpr int kMaxGrowths = 550;
// A reply line longer than this is cut in the protocol log.
constexpr int kLoggedReplyChars = 256;
// Progress texts at most this often: a status text per read would cost more than the read.
constexpr qint64 kRetrieveProgressPeriodMs = 100;

QString LoggedLine(QByteArrayView line)
{
    QString text = QString::fromLatin1(line.first(std::min<qsizetype>(line.size(), kLoggedReplyChars)));
    return text + u"\r\n"_s;
}

}  // namespace

bool CPop3Maneger::Session::SendCommand(const QByteArray& command)
{
    if (!sentAhead.empty() && !SettlePipeline())
        return false;
    return SendLine(command);
}

bool CPop3Maneger::Session::SendAhead(const QByteArray& command, int number, bool retrieve)
{
    if (!SendLine(command))
        return false;
    sentAhead.push_back({number, retrieve});
    if (retrieve)
        ++retrsAhead;
    return true;
}

bool CPop3Maneger::Session::SendLine(const QByteArray& command)
{
    const QByteArray wire = command + "\r\n";
    client.logs_.AppendSentCommand(QString::fromLatin1(wire));
    int error = 0;
    if (socket->SendAll(wire.constData(), int(wire.size()), 0, static_cast<CSendProgress*>(nullptr),
                        &client.cancelWord_)
        < 0) {
        // SendAll reports no error code; the connection is gone or the session was stopped.
        error = CommunicatingFlag == 0 ? SocketErrorStopped : WSAECONNRESET;
        client.logs_.AppendSocketLine(u"Send Command", u" Error=", u"", error);
        desynchronised = true;
        return false;
    }
    return true;
}

int CPop3Maneger::Session::Receive(char* into, int length)
{
    int error = 0;
    const int n = socket->Receive(into, length, &error, 0, &client.cancelWord_);
    lastError = error;
    return n;
}

bool CPop3Maneger::Session::ReadLine(QStringView what)
{
    // A silent or trickling server must not hold the session: the line has one deadline.
    const SocketReplyDeadline deadline(*socket, CPop3Maneger::ReplyTimeoutMs);
    if (!ReadLineOnce(what)) {
        desynchronised = true;
        return false;
    }
    return true;
}

bool CPop3Maneger::Session::ReadLineOnce(QStringView what)
{
    reader.StartLine();
    for (;;) {
        const Pop3ReplyReader::State state = reader.TakeLine();
        if (state == Pop3ReplyReader::State::Complete) {
            line = reader.Line().toByteArray();
            client.logs_.AppendProtocolLine(LoggedLine(line));
            return true;
        }
        if (state == Pop3ReplyReader::State::TooLong) {
            client.logs_.AppendProtocolLine(LoggedLine(reader.Line()));
            client.logs_.AppendSocketLine(what, u" Error=", u"", WSAEMSGSIZE);
            return false;
        }
        const std::span<char> space = reader.Space();
        const int n = Receive(space.data(), int(space.size()));
        if (n < 0) {
            client.logs_.AppendSocketLine(what, u" Error=", u"", lastError);
            return false;
        }
        if (n == 0) {
            client.logs_.AppendSocketLine(what, u" Error=", u"", WSAECONNRESET);
            return false;
        }
        reader.Received(n);
    }
}

bool CPop3Maneger::Session::ReplyOk() const
{
    return line.size() >= 3 && line.startsWith("+OK");
}

bool CPop3Maneger::Session::Command(const QByteArray& command)
{
    return SendCommand(command) && ReadLine(u"Read Server Reply") && ReplyOk();
}

bool CPop3Maneger::Session::ReadData(DataKind kind, qint64 expectedSize, qsizetype* length, bool* partial)
{
    if (!ReadDataOnce(kind, expectedSize, length, partial) || *partial) {
        desynchronised = true;
        return *partial;
    }
    return true;
}

bool CPop3Maneger::Session::ReadDataOnce(DataKind kind, qint64 expectedSize, qsizetype* length, bool* partial)
{
    *length = 0;
    *partial = false;
    const QStringView what = kind == DataKind::List  ? u"Read Server ListData"
                             : kind == DataKind::Top ? u"Read Server TopData"
                                                     : u"Read Server Data";
    const qsizetype chunk = client.receiveBuffer_.size();
    const qsizetype initial = chunk + kDataSlack + (kind == DataKind::Retr ? std::max<qint64>(expectedSize, 0) : 0);
    const qsizetype growth = std::max(ReallocLenForOver, 1024);
    qsizetype limit = initial + qsizetype(kMaxGrowths) * growth;
    // A message never needs more room than the largest message received and one read.
    if (kind == DataKind::Retr)
        limit = std::min(limit, std::max(initial, qsizetype(MaxReceiveMailLen) + 5 + chunk));
    reader.StartData(initial, limit, growth);
    const bool retrieving = kind == DataKind::Retr;
    // A large message may take longer than one reply time-out to arrive, so its deadline moves on
    // each time another input buffer's worth has come; a server that trickles it does not get
    // that far in time.
    SocketReplyDeadline deadline(*socket, CPop3Maneger::ReplyTimeoutMs);
    qsizetype renewAt = chunk;
    qint64 messageBytes = 0;

    for (;;) {
        const Pop3ReplyReader::State state = reader.TakeData();
        if (state == Pop3ReplyReader::State::Complete) {
            *length = reader.Data().size();
            return true;
        }
        if (state == Pop3ReplyReader::State::TooLong) {
            if (retrieving)
                Fail(MessageTooLargeStringId);
            client.logs_.AppendSocketLine(what, u" Error=", u"", WSAEMSGSIZE);
            return false;
        }
        const std::span<char> space = reader.Space();
        const int n = Receive(space.data(), int(space.size()));
        if (n < 0) {
            client.logs_.AppendSocketLine(what, u" Error=", u"", lastError);
            if (lastError == SocketErrorStopped && reader.DataHeld() > 0 && StopType != 0) {
                *length = reader.DataHeld();
                *partial = true;
                return true;
            }
            return false;
        }
        if (n == 0) {
            // The connection closed before the end line: the data is cut, never a whole reply.
            client.logs_.AppendSocketLine(what, u" Error=", u"", WSAECONNRESET);
            return false;
        }
        reader.Received(n);
        const qsizetype used = reader.DataHeld();
        if (used >= renewAt) {
            deadline.Renew();
            renewAt = used + chunk;
        }
        if (retrieving) {
            client.sessionByteCount_ += n;
            messageBytes += n;
            const qint64 now = QDateTime::currentMSecsSinceEpoch();
            if (progress && now - lastProgressMs >= kRetrieveProgressPeriodMs) {
                lastProgressMs = now;
                progress->ShowReceiving(client.sessionByteCount_, &messageBytes);
            }
        }
    }
}

bool CPop3Maneger::Session::AskPipelining()
{
    pipelining = false;
    if (!SendCommand("CAPA") || !ReadLine(u"Read Server Reply"))
        return false;
    // A server without CAPA answers -ERR and is spoken to one command at a time.
    if (!ReplyOk())
        return true;
    qsizetype length = 0;
    bool partial = false;
    if (!ReadData(DataKind::List, 0, &length, &partial) || partial) {
        desynchronised = true;
        return false;
    }
    for (const QByteArray& capability : Data(length).toByteArray().split('\n')) {
        if (capability.trimmed().compare("PIPELINING", Qt::CaseInsensitive) == 0)
            pipelining = true;
    }
    return true;
}

bool CPop3Maneger::Session::SettlePipeline()
{
    while (!sentAhead.empty()) {
        if (!sentAhead.front().retrieve) {
            if (!TakeDeleteReplies())
                return false;
            continue;
        }
        sentAhead.pop_front();
        --retrsAhead;
        if (!ReadLine(u"Read Server Reply"))
            return false;
        qsizetype length = 0;
        bool partial = false;
        // The message is not wanted now; its data only has to be passed over.
        if (ReplyOk() && (!ReadData(DataKind::Top, 0, &length, &partial) || partial)) {
            desynchronised = true;
            return false;
        }
    }
    return true;
}

bool CPop3Maneger::Session::TakeDeleteReplies()
{
    while (!sentAhead.empty() && !sentAhead.front().retrieve) {
        sentAhead.pop_front();
        if (!ReadLine(u"Read Server Reply") || !ReplyOk())
            return false;
    }
    return true;
}
