#include "transport/imap_response.h"

#include "foundation/mailer_settings.h"
#include "mail/dot_stuffing.h"
#include "transport/imap_mailbox_names.h"
#include "transport/imap_text.h"

#include <algorithm>
#include <limits>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

constexpr QByteArrayView kCrLf = "\r\n";
// Numbers in replies are cut here, so that a hostile run of digits neither overflows nor makes
// sums with a message count overflow.
constexpr qint64 kLargestNumber = 999'999'999'999'999'999;
// A refused server name is cut to this many bytes in its log line.
constexpr qsizetype kRefusedNameShown = 200;

char LowerAscii(char c)
{
    return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c;
}

bool IsBlank(char c)
{
    return c == ' ' || c == '\t';
}

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

bool StartsWithNoCase(QByteArrayView text, qsizetype at, QByteArrayView key)
{
    if (at < 0 || key.size() > text.size() - at)
        return false;
    return text.sliced(at, key.size()).compare(key, Qt::CaseInsensitive) == 0;
}

qsizetype IndexOfNoCase(QByteArrayView text, QByteArrayView key, qsizetype from = 0)
{
    if (key.isEmpty())
        return -1;
    const char first = LowerAscii(key[0]);
    for (qsizetype i = std::max<qsizetype>(from, 0); i + key.size() <= text.size(); ++i) {
        if (LowerAscii(text[i]) == first && StartsWithNoCase(text, i, key))
            return i;
    }
    return -1;
}

// A number as replies hold it: optional blanks, an optional sign, the digits up to the first
// byte that is not one; no digits give 0. Cut at kLargestNumber either way.
qint64 ReadNumber(QByteArrayView text, qsizetype at = 0)
{
    while (at < text.size() && IsBlank(text[at]))
        ++at;
    bool negative = false;
    if (at < text.size() && (text[at] == '-' || text[at] == '+'))
        negative = text[at++] == '-';
    qint64 value = 0;
    for (; at < text.size() && IsDigit(text[at]); ++at)
        value = value > (kLargestNumber - (text[at] - '0')) / 10 ? kLargestNumber : value * 10 + (text[at] - '0');
    return negative ? -value : value;
}

// The value of a literal's length: blanks around it allowed, digits only, within qint64.
// -1 when it is anything else; an empty text is 0.
qint64 LiteralLength(QByteArrayView text)
{
    text = text.trimmed();
    qint64 value = 0;
    for (const char c : text) {
        if (!IsDigit(c) || value > (std::numeric_limits<qint64>::max() - (c - '0')) / 10)
            return -1;
        value = value * 10 + (c - '0');
    }
    return value;
}

// The literal header that ends the protocol line segment [from, lineEnd) (lineEnd at its CR LF):
// its length, or -1 when the segment does not end in "{n}" with a valid n.
qint64 LiteralHeaderAtLineEnd(QByteArrayView bytes, qsizetype from, qsizetype lineEnd)
{
    if (lineEnd <= from || bytes[lineEnd - 1] != '}')
        return -1;
    for (qsizetype open = lineEnd - 2; open >= from; --open) {
        if (bytes[open] == '{') {
            const QByteArrayView number = bytes.sliced(open + 1, lineEnd - 1 - open - 1);
            return number.trimmed().isEmpty() ? -1 : LiteralLength(number);
        }
    }
    return -1;
}

// One response walked from its first byte: every line that ends in a literal header goes on after
// the literal's data. Each step moves forward, so the walk ends on any input.
struct ResponseWalk {
    qsizetype end = -1;          // after the CR LF of its last line; -1: the bytes end first
    qsizetype firstLineEnd;      // the CR of its first line, or the end of the bytes
    int literals = 0;            // literal headers met (their data within the bytes or not)
    qint64 waitingLiteral = -1;  // with end -1: the length of the literal whose data is cut short
};

ResponseWalk WalkResponse(QByteArrayView bytes, qsizetype start)
{
    ResponseWalk walk;
    walk.firstLineEnd = bytes.size();
    qsizetype segment = start;
    for (;;) {
        const qsizetype lineEnd = bytes.indexOf(kCrLf, segment);
        if (segment == start && walk.literals == 0)
            walk.firstLineEnd = lineEnd < 0 ? bytes.size() : lineEnd;
        if (lineEnd < 0)
            return walk;
        const qint64 length = LiteralHeaderAtLineEnd(bytes, segment, lineEnd);
        if (length < 0) {
            walk.end = lineEnd + 2;
            return walk;
        }
        ++walk.literals;
        const qsizetype dataStart = lineEnd + 2;
        if (length > bytes.size() - dataStart) {
            walk.waitingLiteral = length;
            return walk;
        }
        segment = dataStart + qsizetype(length);
    }
}

// Calls visit(start, walk) for each response from the first byte on, at most limit of them; the
// bytes after the last complete response, when there are any, count as one more response.
template <typename Visit>
void ForEachResponse(QByteArrayView bytes, qsizetype limit, Visit visit)
{
    qsizetype start = 0;
    for (qsizetype seen = 0; start < bytes.size() && seen < limit; ++seen) {
        const ResponseWalk walk = WalkResponse(bytes, start);
        if (!visit(start, walk) || walk.end < 0)
            return;
        start = walk.end;
    }
}

// The first line of a response (without its line end, without literal data).
QByteArrayView FirstLine(QByteArrayView bytes, qsizetype start, const ResponseWalk& walk)
{
    return bytes.sliced(start, walk.firstLineEnd - start);
}

// Where the value of a FETCH item begins (after name and its blank), or -1. Only the names of the
// item list itself count: "UID" inside "X-UID", a keyword "UID" in the FLAGS list or a quoted
// "RFC822.SIZE" is not the item.
qsizetype FindItemValue(QByteArrayView text, QByteArrayView name)
{
    int depth = 0;
    for (qsizetype at = 0; at < text.size(); ++at) {
        const char c = text[at];
        if (c == '"') {
            for (++at; at < text.size() && text[at] != '"'; ++at) {
                if (text[at] == '\\')
                    ++at;
            }
        } else if (c == '(') {
            ++depth;
        } else if (c == ')') {
            --depth;
        } else if (depth == 1 && (text[at - 1] == '(' || text[at - 1] == ' ') && StartsWithNoCase(text, at, name)) {
            return at + name.size();
        }
    }
    return -1;
}

// The text from after open up to the next close, or empty when either is missing.
QByteArray TextBetween(QByteArrayView text, QByteArrayView open, char close, qsizetype from = 0)
{
    const qsizetype start = IndexOfNoCase(text, open, from);
    if (start < 0)
        return {};
    const qsizetype valueStart = start + open.size();
    const qsizetype end = text.indexOf(close, valueStart);
    return end < 0 ? QByteArray() : text.sliced(valueStart, end - valueStart).toByteArray();
}

// The bits of the flag names among the blank-separated words of a flag list.
int FlagMask(QByteArrayView list)
{
    static constexpr struct {
        QByteArrayView name;
        int bit;
    } kFlags[] = {
        {"\\Seen", ImapFlagSeen},       {"\\Answered", ImapFlagAnswered}, {"\\Flagged", ImapFlagFlagged},
        {"\\Deleted", ImapFlagDeleted}, {"\\Draft", ImapFlagDraft},
    };
    int mask = 0;
    for (const QByteArrayView word : QByteArray(list.toByteArray()).split(' ')) {
        for (const auto& flag : kFlags) {
            if (word.compare(flag.name, Qt::CaseInsensitive) == 0)
                mask |= flag.bit;
        }
    }
    return mask;
}

// The message number of a FETCH response line ("* n FETCH ..."), or 0.
qint64 MessageNumber(QByteArrayView line)
{
    return line.startsWith("* ") ? ReadNumber(line, 2) : 0;
}

QByteArray UidOf(QByteArrayView line, bool withValidity, QByteArrayView validity)
{
    const qsizetype at = FindItemValue(line, "UID ");
    if (at < 0)
        return {};
    QByteArray uid = LeadingDigits(line.sliced(at));
    if (!uid.isEmpty() && withValidity)
        uid += '_' + validity.toByteArray();
    return uid;
}

// ---- LIST

struct ListLine {
    int attributes = 0;
    char delimiter = '/';
    QByteArray name;
};

qsizetype SkipBlanks(QByteArrayView text, qsizetype at)
{
    while (at < text.size() && IsBlank(text[at]))
        ++at;
    return at;
}

// A quoted string from its opening quote: the text with \" and \\ turned back, and the position
// after its closing quote (the end when it has none).
QByteArray ReadQuoted(QByteArrayView text, qsizetype& at)
{
    QByteArray value;
    for (++at; at < text.size(); ++at) {
        const char c = text[at];
        if (c == '"') {
            ++at;
            return value;
        }
        if (c == '\\' && at + 1 < text.size() && (text[at + 1] == '"' || text[at + 1] == '\\'))
            ++at;
        value += text[at];
    }
    return value;
}

QByteArrayView WithoutLineEnd(QByteArrayView text)
{
    return text.endsWith(kCrLf) ? text.chopped(2) : text;
}

// A LIST line: "* LIST (attributes) delimiter name", the name a quoted string, a literal (its
// header and data still in the line, or already joined in) or an atom to the end.
ListLine SplitListLine(QByteArrayView line)
{
    ListLine parsed;
    const qsizetype open = line.indexOf('(');
    const qsizetype close = open < 0 ? -1 : line.indexOf(')', open);
    if (close < 0)
        return parsed;
    static constexpr struct {
        QByteArrayView name;
        int bit;
    } kAttributes[] = {
        {"\\NoInferiors", ImapListNoInferiors},
        {"\\NoSelect", ImapListNoSelect},
        {"\\Marked", ImapListMarked},
        {"\\Unmarked", ImapListUnmarked},
    };
    for (const QByteArrayView word : line.sliced(open + 1, close - open - 1).toByteArray().split(' ')) {
        for (const auto& attribute : kAttributes) {
            if (word.compare(attribute.name, Qt::CaseInsensitive) == 0)
                parsed.attributes |= attribute.bit;
        }
    }

    qsizetype at = SkipBlanks(line, close + 1);
    if (at < line.size() && line[at] == '"') {
        const QByteArray delimiter = ReadQuoted(line, at);
        if (delimiter.size() == 1)
            parsed.delimiter = delimiter[0];
    } else {
        // NIL (a flat name space) keeps '/'; so does any other atom.
        while (at < line.size() && !IsBlank(line[at]))
            ++at;
    }
    if (at >= line.size() || !IsBlank(line[at]))
        return parsed;
    at = SkipBlanks(line, at);

    const QByteArrayView rest = line.sliced(at);
    if (rest.startsWith('"')) {
        qsizetype quoted = 0;
        parsed.name = ReadQuoted(rest, quoted);
        return parsed;
    }
    if (rest.startsWith('{')) {
        const qsizetype headerEnd = rest.indexOf('}');
        const qint64 length = headerEnd < 0 ? -1 : LiteralLength(rest.sliced(1, headerEnd - 1));
        const QByteArrayView after = rest.sliced(headerEnd + 1);
        if (length >= 0 && (after.isEmpty() || after.startsWith(kCrLf))) {
            // A name cut short would be another mailbox's name: none then.
            const QByteArrayView data = after.isEmpty() ? after : after.sliced(2);
            if (length <= data.size())
                parsed.name = data.first(qsizetype(length)).toByteArray();
            return parsed;
        }
    }
    parsed.name = WithoutLineEnd(rest).toByteArray();
    return parsed;
}

// A server name fit for one log line: control bytes shown as \xHH, a long name cut.
QString PrintableServerName(QByteArrayView name)
{
    QByteArray shown;
    for (const char c : name.first(std::min(name.size(), kRefusedNameShown))) {
        if (quint8(c) < 0x20 || c == 0x7F)
            shown += "\\x" + QByteArray::number(quint8(c), 16).rightJustified(2, '0');
        else
            shown += c;
    }
    if (name.size() > kRefusedNameShown)
        shown += "...";
    return QString::fromUtf8(shown);
}

// The entry name of a parsed LIST line; empty with reason set when the name cannot be taken.
QString ListEntryName(const ListLine& parsed, bool raw, const QString& mailDirectory, QString& reason)
{
    if (parsed.name.isEmpty())
        return {};
    // One character per byte: a raw name goes back to the server as it came, and modified UTF-7
    // has no byte above 0x7F, so such a name fails to decode.
    const QString serverName = QString::fromLatin1(parsed.name);
    if (raw)
        return serverName;
    const QString decoded = ImapDecodeServerName(serverName);
    if (decoded.isEmpty()) {
        reason = QStringLiteral("not valid modified UTF-7");
        return {};
    }
    const QString local
        = ImapLocalPathOfServerPath(decoded, QChar::fromLatin1(parsed.delimiter), mailDirectory, &reason);
    if (local.isEmpty() && reason.isEmpty())
        reason = QStringLiteral("cannot be mapped to a folder");
    return local;
}

}  // namespace

qsizetype ImapResponseEnd(QByteArrayView bytes, qsizetype offset, qint64* waitingLiteral)
{
    if (waitingLiteral)
        *waitingLiteral = -1;
    if (offset < 0 || offset >= bytes.size())
        return -1;
    const ResponseWalk walk = WalkResponse(bytes, offset);
    if (waitingLiteral)
        *waitingLiteral = walk.waitingLiteral;
    return walk.end;
}

bool ImapStatusIsOk(QByteArrayView status)
{
    return StartsWithNoCase(status, 0, "OK");
}

bool ImapTextHasLineStartingWith(QByteArrayView text, QByteArrayView key)
{
    if (text.isEmpty() || key.isEmpty() || text.size() < key.size())
        return false;
    if (StartsWithNoCase(text, 0, key))
        return true;
    for (qsizetype at = text.indexOf(kCrLf); at >= 0; at = text.indexOf(kCrLf, at + 2)) {
        if (StartsWithNoCase(text, at + 2, key))
            return true;
    }
    return false;
}

QByteArray ImapGetTaggedStatus(QByteArrayView reply, QByteArrayView tag, bool literalAware)
{
    const QByteArray key = tag.toByteArray() + ' ';
    qsizetype lineStart = -1;
    if (literalAware) {
        ForEachResponse(reply, std::numeric_limits<qsizetype>::max(), [&](qsizetype start, const ResponseWalk&) {
            if (StartsWithNoCase(reply, start, key))
                lineStart = start;
            return lineStart < 0;
        });
    } else {
        lineStart = ImapFindLineStart(reply, key, false);
    }
    if (lineStart < 0)
        return {};
    const qsizetype valueStart = SkipBlanks(reply, lineStart + key.size());
    const qsizetype lineEnd = reply.indexOf(kCrLf, valueStart);
    return reply.sliced(valueStart, (lineEnd < 0 ? reply.size() : lineEnd) - valueStart).toByteArray();
}

qint64 ImapLiteralSizeOfBytes(const char* bytes, qsizetype length, qsizetype& afterPos)
{
    afterPos = 0;
    if (!bytes || length < 2)
        return 0;
    const QByteArrayView text(bytes, length);
    const qsizetype close = text.indexOf("}\r\n");
    if (close < 0)
        return 0;
    const qsizetype open = close == 0 ? -1 : text.lastIndexOf('{', close - 1);
    const qint64 size = open < 0 ? -1 : LiteralLength(text.sliced(open + 1, close - open - 1));
    if (size < 0)
        return 0;
    afterPos = close + 3;
    return size;
}

qint64 ImapLiteralSize(QByteArrayView text, qsizetype& afterPos)
{
    return ImapLiteralSizeOfBytes(text.data(), text.size(), afterPos);
}

qint64 ImapLiteralSizeOrMinusOne(QByteArrayView text, qsizetype& afterPos)
{
    const qint64 size = ImapLiteralSize(text, afterPos);
    return afterPos == 0 ? -1 : size;
}

QByteArray ImapLiteralText(QByteArrayView text, bool dotStuff)
{
    qsizetype afterPos = 0;
    const qint64 size = ImapLiteralSize(text, afterPos);
    if (size <= 0)
        return {};
    const QByteArray data = text.sliced(afterPos, std::min<qint64>(size, text.size() - afterPos)).toByteArray();
    return dotStuff ? ApplyDotStuffingA(data, false) : data;
}

qsizetype ImapNextUntaggedStart(QByteArrayView reply, qsizetype offset)
{
    if (offset < 0 || offset >= reply.size() - 2 || !reply.sliced(offset).startsWith("* "))
        return 0;
    const ResponseWalk walk = WalkResponse(reply, offset);
    if (walk.end < 0 || walk.literals == 0)
        return 0;
    qsizetype next = reply.size();
    qsizetype start = walk.end;
    while (start < reply.size()) {
        if (reply.sliced(start).startsWith("* ")) {
            next = start;
            break;
        }
        start = WalkResponse(reply, start).end;
        if (start < 0)
            break;
    }
    return next;
}

int ImapCountFetchResponses(QByteArrayView bytes)
{
    int count = 0;
    for (qsizetype start = 0; start < bytes.size() && count < std::numeric_limits<int>::max(); ++count) {
        const qsizetype next = ImapNextUntaggedStart(bytes, start);
        if (next == 0)
            break;
        start = next;
    }
    return count;
}

int ImapParsePermanentFlags(QByteArrayView selectReply)
{
    if (IndexOfNoCase(selectReply, "* FLAGS (") < 0)
        return 0;
    const qsizetype permanent = IndexOfNoCase(selectReply, "OK [PERMANENTFLAGS (");
    return FlagMask(permanent >= 0 ? TextBetween(selectReply, "OK [PERMANENTFLAGS (", ')', permanent)
                                   : TextBetween(selectReply, "* FLAGS (", ')'));
}

QByteArray ImapParseUidValidity(QByteArrayView selectReply)
{
    return TextBetween(selectReply, "[UIDVALIDITY ", ']');
}

int ImapParseExists(QByteArrayView selectReply)
{
    const qsizetype keyword = IndexOfNoCase(selectReply, " EXISTS\r\n");
    if (keyword < 0)
        return 0;
    const qsizetype star = selectReply.first(keyword).lastIndexOf('*');
    if (star < 0)
        return 0;
    return int(std::clamp<qint64>(ReadNumber(selectReply.first(keyword), star + 2), 0, kImapMaxExists));
}

int ImapParseUidsByNumber(QByteArrayView reply, int n, std::span<QByteArray> texts, bool withValidity,
                          QByteArrayView validity)
{
    const qint64 last = std::min<qint64>(n, qint64(texts.size()));
    std::vector<bool> placed(size_t(std::max<qint64>(last, 0)), false);
    int count = 0;
    // The caller's list bounds what is kept; every message of a large mailbox needs its UID.
    ForEachResponse(reply, std::numeric_limits<qsizetype>::max(), [&](qsizetype start, const ResponseWalk& walk) {
        const QByteArrayView line = FirstLine(reply, start, walk);
        const qint64 number = MessageNumber(line);
        if (number < 1 || number > last)
            return true;
        QByteArray uid = UidOf(line, withValidity, validity);
        if (uid.isEmpty())
            return true;
        texts[size_t(number - 1)] = std::move(uid);
        if (!placed[size_t(number - 1)]) {
            placed[size_t(number - 1)] = true;
            ++count;
        }
        return true;
    });
    return count;
}

QList<QByteArray> ImapParseUidList(QByteArrayView reply, bool withValidity, QByteArrayView validity, int& count)
{
    QList<QByteArray> uids;
    ForEachResponse(reply, kImapMaxFetchLines, [&](qsizetype start, const ResponseWalk& walk) {
        const QByteArrayView line = FirstLine(reply, start, walk);
        if (line.startsWith("* ")) {
            QByteArray uid = UidOf(line, withValidity, validity);
            if (!uid.isEmpty())
                uids.append(std::move(uid));
        }
        return true;
    });
    count = int(uids.size());
    return uids;
}

int ImapParseSizesByNumber(QByteArrayView reply, int n, std::span<int> sizes)
{
    const qint64 last = std::min<qint64>(n, qint64(sizes.size()));
    std::vector<bool> placed(size_t(std::max<qint64>(last, 0)), false);
    int count = 0;
    ForEachResponse(reply, std::numeric_limits<qsizetype>::max(), [&](qsizetype start, const ResponseWalk& walk) {
        const QByteArrayView line = FirstLine(reply, start, walk);
        const qint64 number = MessageNumber(line);
        const qsizetype at = FindItemValue(line, "RFC822.SIZE ");
        if (number < 1 || number > last || at < 0)
            return true;
        sizes[size_t(number - 1)] = int(std::clamp<qint64>(ReadNumber(line, at), 0, std::numeric_limits<int>::max()));
        if (!placed[size_t(number - 1)]) {
            placed[size_t(number - 1)] = true;
            ++count;
        }
        return true;
    });
    return count;
}

QByteArray ImapStripLiteral(QByteArrayView response)
{
    qsizetype afterPos = 0;
    const qint64 size = ImapLiteralSize(response, afterPos);
    if (afterPos == 0)
        return response.toByteArray();
    const qsizetype open = response.lastIndexOf('{', afterPos - 4);
    const qsizetype dataEnd = afterPos + qsizetype(std::min<qint64>(size, response.size() - afterPos));
    return response.first(open).toByteArray() + kCrLf.toByteArray() + response.sliced(dataEnd).toByteArray();
}

QByteArray ImapFetchUid(QByteArrayView response)
{
    return UidOf(ImapStripLiteral(response), false, {});
}

qint64 ImapFetchSize(QByteArrayView response)
{
    const QByteArray stripped = ImapStripLiteral(response);
    const qsizetype at = FindItemValue(stripped, "RFC822.SIZE ");
    return at < 0 ? 0 : ReadNumber(stripped, at);
}

QByteArray ImapFlagsText(QByteArrayView response)
{
    const QByteArray stripped = ImapStripLiteral(response);
    const qsizetype at = FindItemValue(stripped, "FLAGS (");
    if (at < 0)
        return {};
    const qsizetype close = stripped.indexOf(')', at);
    return close < 0 ? QByteArray() : stripped.sliced(at, close - at);
}

int ImapParseFlags(QByteArrayView response)
{
    return FlagMask(ImapFlagsText(response));
}

QString ImapParseListLine(QByteArrayView line, int& attributes, bool raw, const QString& mailDirectory,
                          QString* refusal)
{
    const ListLine parsed = SplitListLine(line);
    attributes = parsed.attributes;
    QString reason;
    const QString name = ListEntryName(parsed, raw, mailDirectory, reason);
    if (refusal)
        *refusal = name.isEmpty() ? reason : QString();
    return name;
}

QByteArray ImapJoinLiteralLines(const QList<QByteArray>& lines, int i, int count, int& used)
{
    used = 1;
    const qsizetype end = std::min<qsizetype>(count, lines.size());
    if (i < 0 || i >= end)
        return {};
    const QByteArray& line = lines[i];
    const qsizetype open = line.lastIndexOf('{');
    if (!line.endsWith('}') || open < 0)
        return line;
    const qint64 length = LiteralLength(QByteArrayView(line).sliced(open + 1, line.size() - open - 2));
    if (length < 0)
        return line;
    QByteArray joined = line.first(open);
    if (length < 1)
        return joined;
    if (i + 1 >= end) {
        used = 2;
        return joined;
    }
    qsizetype dataLength = 0;
    for (qsizetype next = i + 1; next < end && dataLength < length; ++next, ++used) {
        if (next > i + 1) {
            joined += kCrLf.toByteArray();
            dataLength += 2;
        }
        joined += lines[next];
        dataLength += lines[next].size();
    }
    return joined;
}

QList<ImapListEntry> ImapParseListResponse(QByteArrayView reply, int& count, bool& overflow, bool raw,
                                           const QString& mailDirectory, QStringList* refused)
{
    QList<ImapListEntry> entries;
    overflow = false;
    const qsizetype limit = qsizetype(std::max(MaxImap4FolderCount, 0)) * 10;
    ForEachResponse(reply, limit, [&](qsizetype start, const ResponseWalk& walk) {
        if (!StartsWithNoCase(reply, start, "* LIST "))
            return true;
        const qsizetype end = walk.end < 0 ? reply.size() : walk.end;
        const ListLine parsed = SplitListLine(reply.sliced(start, end - start));
        QString reason;
        const QString name = ListEntryName(parsed, raw, mailDirectory, reason);
        if (name.isEmpty()) {
            if (refused && !reason.isEmpty())
                refused->append(u'"' + PrintableServerName(parsed.name) + u"\": "_s + reason);
            return true;
        }
        if (entries.size() >= MaxImap4FolderCount) {
            overflow = true;
            return false;
        }
        entries.append({name, parsed.attributes});
        return true;
    });
    count = int(entries.size());
    return entries;
}

void ImapForceInbox(QList<ImapListEntry>& entries, int count)
{
    const qsizetype considered = std::clamp<qsizetype>(count, 0, entries.size());
    for (qsizetype i = 0; i < considered; ++i) {
        if (entries[i].name.compare(u"INBOX", Qt::CaseInsensitive) == 0)
            return;
    }
    // Added after the listed entries, never over one of them: that mailbox would vanish from the
    // folder list.
    entries.insert(considered, {QStringLiteral("INBOX"), ImapListNoInferiors});
}

QByteArray ImapParseSearchResult(QByteArrayView reply)
{
    return ImapLineAfterKey(reply, "* SEARCH ", true);
}

QByteArray ImapUidRun(const QList<QByteArray>& texts, int start, int count, int& used)
{
    used = 0;
    const qsizetype end = std::min<qsizetype>(count, texts.size());
    if (start < 0 || start >= end)
        return {};
    const qint64 first = ReadNumber(texts[start]);
    qsizetype length = 1;
    while (start + length < end && ReadNumber(texts[start + length]) == first + length)
        ++length;
    used = int(length);
    if (length == 1)
        return texts[start];
    return texts[start] + ':' + texts[start + length - 1];
}

QByteArray ImapFlagListText(int mask)
{
    static constexpr struct {
        int bit;
        QByteArrayView name;
    } kOrder[] = {
        {ImapFlagSeen, "\\Seen"},       {ImapFlagAnswered, "\\Answered"}, {ImapFlagFlagged, "\\Flagged"},
        {ImapFlagDeleted, "\\Deleted"}, {ImapFlagDraft, "\\Draft"},
    };
    QByteArray text = "(";
    for (const auto& flag : kOrder) {
        if (mask & flag.bit) {
            if (text.size() > 1)
                text += ' ';
            text += flag.name;
        }
    }
    return text + ')';
}

QByteArray ImapMakeLiteral(QByteArrayView bytes, bool nonSynchronizing)
{
    return '{' + QByteArray::number(bytes.size()) + (nonSynchronizing ? "+}\r\n" : "}\r\n") + bytes.toByteArray();
}

int ImapFirstNonZero(std::span<const int> values)
{
    const auto found = std::find_if(values.begin(), values.end(), [](int value) { return value != 0; });
    return found == values.end() ? -1 : int(found - values.begin());
}
