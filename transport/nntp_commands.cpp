// The news client's commands and replies: single-line replies read whole, multi-line replies
// through their end line only, the log-on after a 480, the simple commands, the group lists and
// posting.

#include "transport/nntp_client.h"

#include "foundation/busy_state.h"
#include "foundation/charsets.h"
#include "foundation/mailer_settings.h"
#include "mail/dot_stuffing.h"
#include "resources/string_ids.h"
#include "transport/ay_socket.h"
#include "transport/pop3_reply_reader.h"
#include "transport/transfer_progress.h"

#include <QElapsedTimer>
#include <QRegularExpression>

#include <algorithm>
#include <span>

using namespace Qt::StringLiterals;

namespace {

// A log line longer than this is cut.
constexpr qsizetype kLoggedLineChars = 256;
// Progress texts at most this often.
constexpr qint64 kDataProgressPeriodMs = 100;

// Bytes the system code page cannot decode are read as Latin-1, which maps every byte to one
// character, so a reply in an unexpected charset still yields text.
QString bytesText(QByteArrayView bytes)
{
    const std::optional<QString> text = CodePageBytesToText(kSystemCodePage, bytes);
    return text ? *text : QString::fromLatin1(bytes.data(), bytes.size());
}

// Text the system code page cannot hold goes out as UTF-8 instead of failing the command.
QByteArray textBytes(const QString& text)
{
    const std::optional<QByteArray> bytes = TextToCodePageBytes(kSystemCodePage, text);
    return bytes ? *bytes : text.toUtf8();
}

QString loggedLine(const QString& text)
{
    // The cut comes before the line end is added, so a shortened line still ends with CR LF.
    return text.left(kLoggedLineChars) + u"\r\n"_s;
}

// The fields of a line separated by runs of blanks.
QStringList fieldsOf(const QString& line)
{
    static const QRegularExpression blanks(u"[ \t]+"_s);
    // An empty or blank line gives an empty list, so callers check the size before they index.
    return line.trimmed().split(blanks, Qt::SkipEmptyParts);
}

// Takes the first three characters as the reply code: "211 10 120 129 x" gives 211, while "21" and
// "abc" give -1. Callers also get -1 for a failed send or read, so an unreadable status line and a
// lost connection look alike in the code.
int codeOf(const QString& line)
{
    if (line.size() < 3)
        return -1;
    bool ok = false;
    const int code = line.left(3).toInt(&ok);
    return ok ? code : -1;
}

// Each bracket is taken off on its own: "<a@b>", "<a@b" and "a@b" all become "a@b".
QString withoutBrackets(QString id)
{
    if (id.startsWith(u'<'))
        id.remove(0, 1);
    if (id.endsWith(u'>'))
        id.chop(1);
    return id;
}

// Bare CR and bare LF become CR LF.
QByteArray repairLineEnds(const QByteArray& data)
{
    QByteArray out;
    // The extra sixteenth is room for the bytes the repair adds. It is only a reservation, and the
    // array still grows if there are more bare line ends.
    out.reserve(data.size() + data.size() / 16);
    for (qsizetype i = 0; i < data.size(); ++i) {
        const char c = data[i];
        if (c == '\r') {
            out += "\r\n";
            // The LF of a CR LF pair is skipped here, or the pair would come out as two line ends.
            // "a\rb\r\n" becomes "a\r\nb\r\n".
            if (i + 1 < data.size() && data[i + 1] == '\n')
                ++i;
        } else if (c == '\n') {
            out += "\r\n";
        } else {
            out += c;
        }
    }
    return out;
}

}  // namespace

bool EndsWithEndMarker(QByteArrayView data)
{
    // The second test is for data that is nothing but the end line and so has no CR LF before it.
    // "x.\r\n" matches neither, because its dot does not start a line.
    return data.endsWith("\r\n.\r\n") || data == ".\r\n";
}

// Splits at CR, LF or CR LF and keeps blank lines: "a\r\n\r\nb" gives "a", "" and "b". A line end
// at the very end adds no empty last line.
QStringList SplitLinesToNewArray(const QString& text)
{
    QStringList lines;
    qsizetype start = 0;
    const qsizetype size = text.size();
    for (qsizetype i = 0; i < size; ++i) {
        const QChar c = text[i];
        if (c != u'\r' && c != u'\n')
            continue;
        lines.append(text.mid(start, i - start));
        if (c == u'\r' && i + 1 < size && text[i + 1] == u'\n')
            ++i;
        start = i + 1;
    }
    // Text after the last line end is still a line; when the text ended with a line end, start
    // equals size and nothing is added.
    if (start < size)
        lines.append(text.mid(start));
    return lines;
}

// Turns the text of a group list into entries, one for each line with at least four fields.
// "comp.test 120 5 y" becomes the name, 120, 5 and 1; a fourth field other than y or Y gives 0. A
// number that does not parse becomes 0, and the line is still kept.
std::vector<GroupListEntry> CNntpManeger::ParseGroupListLines(const QString& text)
{
    std::vector<GroupListEntry> entries;
    for (const QString& line : SplitLinesToNewArray(text)) {
        const QStringList fields = fieldsOf(line);
        if (fields.size() < 4)
            continue;
        entries.push_back({fields[0], fields[1].toLongLong(), fields[2].toLongLong(),
                           fields[3].compare(u"y"_s, Qt::CaseInsensitive) == 0 ? 1 : 0});
    }
    return entries;
}

// ---- Lines and replies ----

bool CNntpManeger::Send(const QByteArray& bytes, const QString& logged)
{
    if (!Usable())
        return false;
    // A failed send may have put part of the command on the wire, and that cannot be taken back,
    // so it is recorded in broken_. CommunicatingFlag at 0 logs the failure as a stop, otherwise
    // as a lost connection.
    if (socket_->SendAll(bytes.constData(), int(bytes.size()), 0, static_cast<CSendProgress*>(nullptr), &cancelWord_)
        < 0) {
        const int error = CommunicatingFlag == 0 ? SocketErrorStopped : WSAECONNRESET;
        logs_.AppendSocketLine(logged, u" Error=", u"", error);
        broken_ = true;
        return false;
    }
    return true;
}

// Returns the reply code when wantReply is set, 0 when it is not, and -1 on failure. With neither
// flag set the reply stays unread, and the caller must read it before sending the next command;
// MultiLineCommand relies on this. With withAuth alone the reply is read, but only success or
// failure to read it is told.
int CNntpManeger::SendCommand(const QString& command, bool wantReply, bool withAuth)
{
    if (!Usable())
        return -1;
    // The log lines use this masked text, and only the bytes sent are made from the command
    // itself. Logging command directly would write the AUTHINFO arguments as they are.
    const QString masked = MaskSecretCommand(command);
    // A line end inside would send a second command nobody asked for.
    if (command.contains(u'\r') || command.contains(u'\n') || command.contains(QChar(0))) {
        logs_.AppendSocketLine(masked.left(kLoggedLineChars), u" Error=", u"", WSAEINVAL);
        return -1;
    }
    logs_.AppendSocketLine(masked.left(kLoggedLineChars), u"  ", u"", 0);
    logs_.AppendProtocolLine(loggedLine(masked));
    if (!Send(textBytes(command) + "\r\n", masked.left(kLoggedLineChars)))
        return -1;
    if (!wantReply && !withAuth)
        return 0;
    int code = ReadReply();
    // The command is repeated once, after a successful log-on, and whatever comes back then is the
    // result, even another 480. If the log-on fails, code stays 480 while lastReply_ holds the
    // last log-on reply, so callers must test the code before they use the fields.
    if (withAuth && code == NntpAuthRequired && Authenticate() == 1) {
        logs_.AppendSocketLine(masked.left(kLoggedLineChars), u"  ", u"", 0);
        logs_.AppendProtocolLine(loggedLine(masked));
        if (!Send(textBytes(command) + "\r\n", masked.left(kLoggedLineChars)))
            return -1;
        code = ReadReply();
    }
    return wantReply ? code : (code < 0 ? -1 : 0);
}

void CNntpManeger::LogReply(QByteArrayView line)
{
    // Cuts the bytes before decoding, so a huge line is not converted just to be shortened. Twice
    // the character limit, 512 bytes, still fills 256 characters when each takes two bytes.
    logs_.AppendProtocolLine(loggedLine(bytesText(line.first(std::min(line.size(), kLoggedLineChars * 2)))));
}

// Reads one line, without its line end, into line. Bytes the reader already holds are used before
// the socket is asked for more. The deadline is the caller's to set.
bool CNntpManeger::ReadLine(QByteArray* line, QStringView what)
{
    line->clear();
    reader_->StartLine();
    for (;;) {
        const Pop3ReplyReader::State state = reader_->TakeLine();
        if (state != Pop3ReplyReader::State::NeedMore) {
            const QByteArrayView part = reader_->Line();
            // Only the first kNntpKeptLineBytes are kept. Once line is full the clamp gives 0, so
            // the rest is consumed without being stored and the next read starts at the following
            // line.
            line->append(part.first(std::clamp<qsizetype>(kNntpKeptLineBytes - line->size(), 0, part.size())));
            if (state == Pop3ReplyReader::State::Complete) {
                if (line->endsWith('\r'))
                    line->chop(1);
                return true;
            }
            // A line longer than the buffer: the rest follows, and belongs to this reply.
            reader_->Reset();
            reader_->StartLine();
            continue;
        }
        const std::span<char> space = reader_->Space();
        int error = 0;
        const int n = socket_->Receive(space.data(), int(space.size()), &error, 0, &cancelWord_);
        // A count of 0 means the server closed the connection, which sets no error code, so a
        // connection reset is logged in its place.
        if (n <= 0) {
            logs_.AppendSocketLine(what, u" Error=", u"", n < 0 ? error : WSAECONNRESET);
            broken_ = true;
            return false;
        }
        reader_->Received(n);
    }
}

int CNntpManeger::ReadReply(QString* line)
{
    if (line != nullptr)
        line->clear();
    // Cleared before anything can fail, so a failed read leaves an empty lastReply_ and not the
    // text of an earlier command.
    lastReply_.clear();
    if (!Usable())
        return -1;
    QByteArray bytes;
    {
        // The inner block limits the deadline object to the read itself; logging and decoding come
        // after it is gone.
        const SocketReplyDeadline deadline(*socket_, ReplyTimeoutMs);
        if (!ReadLine(&bytes, u"Read Server Reply"))
            return -1;
    }
    LogReply(bytes);
    lastReply_ = bytesText(bytes);
    if (line != nullptr)
        *line = lastReply_;
    return codeOf(lastReply_);
}

// Collects the data that follows a positive status line, up to its end line. On failure data is
// left untouched and broken_ is set, because the unread rest would be taken for the reply to the
// next command.
bool CNntpManeger::ReadData(QByteArray* data, int kind, CNewsProgress* progress)
{
    // A growth step of at least 1024 keeps a zero or negative setting from stopping the buffer's
    // growth. The limit is the initial size plus kNntpMaxGrowths steps, multiplied as qsizetype so
    // that a large setting does not overflow an int.
    const qsizetype growth = std::max(ReallocLenForOver, 1024);
    reader_->StartData(kNntpInitialDataBytes, kNntpInitialDataBytes + qsizetype(kNntpMaxGrowths) * growth, growth);
    // A long list or article may take longer than one reply time-out to arrive, so its deadline
    // moves on each time another receive's worth has come; a server that trickles it does not get
    // that far in time.
    SocketReplyDeadline deadline(*socket_, ReplyTimeoutMs);
    qsizetype renewAt = kNntpReceiveBytes;
    qint64 received = 0;
    QElapsedTimer shown;
    shown.start();
    qint64 lines = 0;
    for (;;) {
        // Asked before the first receive, since the receive that brought the status line may have
        // brought some or all of the data too.
        const Pop3ReplyReader::State state = reader_->TakeData();
        if (state == Pop3ReplyReader::State::Complete)
            break;
        if (state == Pop3ReplyReader::State::TooLong) {
            logs_.AppendSocketLine(u"Read Server Data", u" Error=", u"", WSAEMSGSIZE);
            broken_ = true;
            return false;
        }
        const std::span<char> space = reader_->Space();
        int error = 0;
        const int n = socket_->Receive(space.data(), int(space.size()), &error, 0, &cancelWord_);
        if (n <= 0) {
            // Only the end line ends the data: a closed connection before it is a cut reply.
            logs_.AppendSocketLine(u"Read Server Data", u" Error=", u"", n < 0 ? error : WSAECONNRESET);
            broken_ = true;
            return false;
        }
        // Counted before the reader is told of the bytes, while space still describes what has
        // just arrived. The count serves the progress display only.
        if (kind == NntpReplyOverview)
            lines += std::count(space.data(), space.data() + n, '\n');
        reader_->Received(n);
        received += n;
        if (received >= renewAt) {
            deadline.Renew();
            // The next mark is set from what has really arrived, not from the old mark, so a
            // receive that overshoots does not shorten the next stretch.
            renewAt = received + kNntpReceiveBytes;
        }
        if (progress != nullptr && shown.elapsed() >= kDataProgressPeriodMs) {
            shown.restart();
            // Overviews show the number of lines, other kinds the number of bytes held.
            progress->ShowReceiving(kind == NntpReplyOverview ? lines : reader_->DataHeld(), nullptr);
        }
    }
    *data = reader_->Data().toByteArray();
    // Runs after the end line was found, so the repair cannot change where the data ends. Lists
    // and overviews are passed on with the line ends they came with.
    if (RegulateBadLineEnd != 0 && (kind == NntpReplyHead || kind == NntpReplyArticle))
        *data = repairLineEnds(*data);
    return true;
}

// Reads a status line and, if it is positive, the data after it. The return value tells only
// whether the reply was read: a refusal returns true with statusOk at 0. Only statusOk at 1 means
// that data holds a complete reply.
bool CNntpManeger::ReadMultiLine(int kind, QByteArray* data, int* statusOk, QString* status, CNewsProgress* progress)
{
    data->clear();
    *statusOk = 0;
    if (status != nullptr)
        status->clear();
    if (!Usable())
        return false;
    QByteArray bytes;
    {
        const SocketReplyDeadline deadline(*socket_, ReplyTimeoutMs);
        if (!ReadLine(&bytes, u"Read Server Data"))
            return false;
    }
    LogReply(bytes);
    const QString line = bytesText(bytes);
    lastReply_ = line;
    if (status != nullptr)
        *status = line;
    const int code = codeOf(line);
    bool ok = NntpSuccess(code);
    // Articles and heads need the code, the number and the message id, as in "220 15 <a@b>",
    // because ArticleCommand takes both values from this line.
    if (ok && (kind == NntpReplyHead || kind == NntpReplyArticle))
        ok = fieldsOf(line).size() >= 3;
    // No data follows a refusal, so going on to ReadData would wait for an end line until the
    // deadline.
    if (!ok)
        return true;
    *statusOk = 1;
    if (!ReadData(data, kind, progress)) {
        *statusOk = 0;
        data->clear();
        return false;
    }
    return true;
}

// Sends the command without reading its reply, so that ReadMultiLine can take the status line and
// the data together. Returns the reply code, or -1 if sending or reading failed. Callers go by
// statusOk for success and use the code to tell one refusal from another.
int CNntpManeger::MultiLineCommand(const QString& command, int kind, QByteArray* data, int* statusOk, QString* status,
                                   CNewsProgress* progress)
{
    *statusOk = 0;
    for (int attempt = 0;; ++attempt) {
        if (SendCommand(command, false) < 0)
            return -1;
        QString line;
        if (!ReadMultiLine(kind, data, statusOk, &line, progress))
            return -1;
        if (status != nullptr)
            *status = line;
        const int code = codeOf(line);
        // One log-on and one repeat: a second 480 is the answer.
        if (code == NntpAuthRequired && attempt == 0 && Authenticate() == 1)
            continue;
        return code;
    }
}

// ---- Log-on ----

int CNntpManeger::Authenticate()
{
    // With neither a user nor a password nothing is sent, and the caller keeps its 480.
    if (user_.isEmpty() && password_.isEmpty())
        return 0;
    // The log-on commands do not ask for withAuth: if a 480 to one of them started a log-on, this
    // method would call itself again.
    int code = SendCommand(user_.isEmpty() ? u"AUTHINFO USER"_s : u"AUTHINFO USER "_s + user_, true);
    // A server may take the user alone (RFC 4643).
    if (code == NntpAuthAccepted)
        return 1;
    // The password goes out only after the server has asked for it.
    if (code != NntpPasswordRequired)
        return 0;
    code = SendCommand(password_.isEmpty() ? u"AUTHINFO PASS"_s : u"AUTHINFO PASS "_s + password_, true);
    return code == NntpAuthAccepted ? 1 : 0;
}

// ---- Simple commands ----

int CNntpManeger::Group(const QString& name, ArticleNumber* count, ArticleNumber* first, ArticleNumber* last)
{
    // Outputs are written on success only; on kNntpNone and kNntpFailed the caller's values stay
    // as they were.
    if (name.isEmpty() || !Usable())
        return kNntpFailed;
    const int code = SendCommand(u"GROUP "_s + name, true, true);
    const QStringList fields = fieldsOf(lastReply_);
    // The reply "211 10 120 129 comp.test" gives count 10, first 120 and last 129. Here the lower
    // number comes first, while a LIST line has the higher one first.
    if (NntpSuccess(code) && fields.size() >= 4) {
        if (count != nullptr)
            *count = fields[1].toLongLong();
        if (first != nullptr)
            *first = fields[2].toLongLong();
        if (last != nullptr)
            *last = fields[3].toLongLong();
        return kNntpOk;
    }
    // Only a missing group is reported to the user here, with its name; other failures are left to
    // the caller.
    if (code == NntpNoSuchGroup) {
        ReportError(NotFoundStringId, name);
        return kNntpNone;
    }
    return kNntpFailed;
}

int CNntpManeger::Next(ArticleNumber* number, QString* messageId, int* notSupported)
{
    if (!Usable())
        return kNntpFailed;
    const int code = SendCommand(u"NEXT"_s, true, true);
    const QStringList fields = fieldsOf(lastReply_);
    if (NntpSuccess(code) && fields.size() >= 3) {
        if (number != nullptr)
            *number = fields[1].toLongLong();
        if (messageId != nullptr)
            *messageId = withoutBrackets(fields[2]);
        return kNntpOk;
    }
    if (code == NntpNoNextArticle)
        return kNntpNone;
    // The flag is set to 1 but never cleared here, so the caller must zero it first.
    if (code == NntpUnknownCommand && notSupported != nullptr)
        *notSupported = 1;
    return kNntpFailed;
}

int CNntpManeger::Stat(ArticleNumber number, ArticleNumber* outNumber, QString* messageId)
{
    if (!Usable())
        return kNntpFailed;
    const int code = SendCommand(u"STAT "_s + QString::number(number), true, true);
    const QStringList fields = fieldsOf(lastReply_);
    if (NntpSuccess(code) && fields.size() >= 3) {
        if (outNumber != nullptr)
            *outNumber = fields[1].toLongLong();
        if (messageId != nullptr)
            *messageId = withoutBrackets(fields[2]);
        return kNntpOk;
    }
    // These three refusals mean the article is not there, which callers can tell from a lost
    // connection or any other refusal.
    if (code == NntpNoArticleInRange || code == NntpNoArticleWithNumber || code == NntpNoArticleWithId)
        return kNntpNone;
    return kNntpFailed;
}

// The kind passed on decides two things in the lower layers: that the status line needs three
// fields, and that bare line ends may be repaired.
int CNntpManeger::Head(const QString& argument, QByteArray* data, ArticleNumber* number, QString* messageId)
{
    return ArticleCommand(u"HEAD"_s, argument, NntpReplyHead, data, number, messageId);
}

int CNntpManeger::Article(const QString& argument, QByteArray* data, ArticleNumber* number, QString* messageId)
{
    return ArticleCommand(u"ARTICLE"_s, argument, NntpReplyArticle, data, number, messageId);
}

// The shared body of Head and Article. An empty argument sends the verb alone, which asks for the
// server's current article; otherwise the argument goes out as given, a number or a message id.
int CNntpManeger::ArticleCommand(const QString& verb, const QString& argument, int kind, QByteArray* data,
                                 ArticleNumber* number, QString* messageId)
{
    if (!Usable())
        return kNntpFailed;
    QByteArray got;
    int statusOk = 0;
    QString status;
    const int code
        = MultiLineCommand(argument.isEmpty() ? verb : verb + u' ' + argument, kind, &got, &statusOk, &status);
    if (statusOk == 1) {
        const QStringList fields = fieldsOf(status);
        // value() gives an empty string for a missing field, which turns into 0 here;
        // ReadMultiLine has already required three fields.
        if (number != nullptr)
            *number = fields.value(1).toLongLong();
        if (messageId != nullptr)
            *messageId = withoutBrackets(fields.value(2));
        if (data != nullptr)
            *data = std::move(got);
        return kNntpOk;
    }
    return code == NntpNoArticleWithNumber || code == NntpNoArticleWithId ? kNntpNone : kNntpFailed;
}

// Builds the range from start and end: 5 and -1 give "XOVER 5-", 5 and 9 give "XOVER 5-9", and 5
// and 5 give "XOVER 5". A start of 0 or less sends no range at all, which means the current
// article.
int CNntpManeger::Xover(ArticleNumber start, ArticleNumber end, QByteArray* data, int* statusSeen,
                        CNewsProgress* progress)
{
    if (statusSeen != nullptr)
        *statusSeen = 0;
    if (!Usable())
        return kNntpFailed;
    QString command = u"XOVER"_s;
    if (start > 0) {
        command += u' ' + QString::number(start);
        if (end == -1)
            command += u'-';
        else if (end > start)
            command += u'-' + QString::number(end);
    }
    QByteArray got;
    int statusOk = 0;
    const int code = MultiLineCommand(command, NntpReplyOverview, &got, &statusOk, nullptr, progress);
    // Only a positive status line counts: a refusal while connected means no overview here.
    if (statusSeen != nullptr)
        *statusSeen = statusOk;
    if (statusOk == 1) {
        if (data != nullptr)
            *data = std::move(got);
        return kNntpOk;
    }
    return code == NntpNoArticleInRange ? kNntpNone : kNntpFailed;
}

bool CNntpManeger::Quit()
{
    // True only if the server answered with the closing code. The socket is not closed here.
    return Usable() && SendCommand(u"QUIT"_s, true) == NntpClosing;
}

// ---- Group lists and posting ----

QString CNntpManeger::ListNewsgroups(CComInfo* job, CNewsProgress* progress, const QString& date)
{
    if (job != nullptr)
        job_ = job;
    if (progress != nullptr) {
        progress->SetMode(CNewsProgress::GroupList);
        progress->SetCounts(1, 0);
    }
    // An empty date asks for the full list, and otherwise it must be eight digits. The digit test
    // also keeps blanks out, which would add arguments to the command.
    bool dateOk = date.isEmpty();
    if (!dateOk && date.size() == 8)
        dateOk = std::all_of(date.begin(), date.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
    QByteArray data;
    int statusOk = 0;
    if (dateOk && Usable()) {
        // NEWGROUPS gets a two-digit year and midnight: "20240315" becomes "NEWGROUPS 240315
        // 000000".
        const QString command = date.isEmpty() ? u"LIST"_s : u"NEWGROUPS "_s + date.mid(2) + u" 000000"_s;
        MultiLineCommand(command, NntpReplyList, &data, &statusOk, nullptr, progress);
    }
    // A bad date, an unusable connection, a refusal and a cut reply all end here, with one message
    // and an empty string.
    if (statusOk != 1) {
        ReportError(ReceiveErrorStringId);
        return {};
    }
    return bytesText(UndoDotStuffingA(data, true));
}

// Returns 1 when the server has taken the article and 0 on failure. An empty article counts as
// done, with nothing sent. No dot stuffing is applied here, so lines that begin with a dot must
// come already stuffed.
int CNntpManeger::PostArticle(CComInfo* job, CSendProgress* progress, const QByteArray& article)
{
    if (job != nullptr)
        job_ = job;
    if (article.isEmpty())
        return 1;
    // Any log-on happens at this step, before a byte of the article goes out, so the article
    // itself is sent once.
    bool ok = SendCommand(u"POST"_s, true, true) == NntpSendArticle;
    if (ok) {
        logs_.AppendSocketLine(u"Data Start", u" ", u"", 0);
        // The data ends with its end line, or the server would wait for it.
        QByteArray data = article;
        // "a\r\n" gets ".\r\n" and "a" gets "\r\n.\r\n"; an article that already has its end line
        // is left alone, since a second one would reach the server as a command.
        if (!EndsWithEndMarker(data))
            data += data.endsWith("\r\n") ? ".\r\n" : "\r\n.\r\n";
        const int sent = socket_->SendAll(data.constData(), int(data.size()), 0, progress, &cancelWord_);
        // Anything short of the full size is a failure. The server is then still waiting for the
        // end line and would read the next command as article text, hence broken_.
        if (sent != int(data.size())) {
            logs_.AppendSocketLine(u"Data Start", u" Error=", u"",
                                   CommunicatingFlag == 0 ? SocketErrorStopped : WSAECONNRESET);
            broken_ = true;
            ok = false;
        } else {
            // Sending everything is not enough: the server gives its verdict in a second reply
            // after the end line.
            ok = ReadReply() == NntpPosted;
        }
    }
    if (!ok) {
        ReportError(SendErrorStringId);
        return 0;
    }
    ShowProgressText(u"送信完了"_s);
    return 1;
}
