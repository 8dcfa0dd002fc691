// The FETCH commands of receiving and what their replies hold: UID, size and flag lists of the
// whole mailbox, one message's header or text, and the headers of a range in one reply.

#include "transport/imap_client.h"

#include "foundation/mailer_settings.h"
#include "transport/imap_response.h"
#include "transport/transfer_progress.h"

#include <limits>

namespace {

// "* <n> FETCH": n, or 0 for any other response.
qint64 FetchNumber(QByteArrayView response)
{
    if (!response.startsWith("* "))
        return 0;
    qint64 number = 0;
    qsizetype at = 2;
    for (; at < response.size() && response[at] >= '0' && response[at] <= '9'; ++at) {
        if (number > std::numeric_limits<qint64>::max() / 10)
            return 0;
        number = number * 10 + (response[at] - '0');
    }
    if (at == 2 || !response.sliced(at).startsWith(" FETCH"))
        return 0;
    return number;
}

// The message data in the form the store takes: a second "." before every "." that begins a line
// (at the start or after CR LF). Copied in runs between those dots, not byte by byte.
QByteArray DotStuffed(QByteArrayView data)
{
    const bool leading = data.startsWith('.');
    qsizetype at = data.indexOf("\r\n.");
    if (!leading && at < 0)
        return data.toByteArray();
    QByteArray out;
    out.reserve(data.size() + 64);
    if (leading)
        out.append('.');
    qsizetype from = 0;
    for (; at >= 0; at = data.indexOf("\r\n.", from)) {
        out.append(data.sliced(from, at + 3 - from));
        out.append('.');
        from = at + 3;
    }
    out.append(data.sliced(from));
    return out;
}

// One FETCH response that carries a literal, taken apart; false when it has no whole literal.
bool TakeFetchResponse(QByteArrayView response, CImapManeger::Fetched& out)
{
    qsizetype after = 0;
    const qint64 size = ImapLiteralSizeOrMinusOne(response, after);
    // A literal whose data the reply does not hold whole is never taken as the message.
    if (size < 0 || after <= 0 || size > response.size() - after)
        return false;
    const QByteArrayView data = response.sliced(after, qsizetype(size));
    out.text = DotStuffed(data);
    // Stuffing that added nothing left the data as it was: the two share one buffer then.
    out.plain = out.text.size() == data.size() ? out.text : data.toByteArray();
    const QByteArray items = ImapStripLiteral(response);
    out.uid = ImapFetchUid(items);
    out.size = ImapFetchSize(items);
    out.flags = ImapParseFlags(items);
    return true;
}

// Calls take(response) for each untagged response of the reply, in order, until it says stop.
template <typename Take>
void ForEachUntagged(QByteArrayView reply, Take take)
{
    qsizetype at = 0;
    while (at < reply.size() && reply.sliced(at).startsWith("* ")) {
        const qsizetype end = ImapResponseEnd(reply, at);
        if (end <= at)
            return;
        if (!take(reply.sliced(at, end - at)))
            return;
        at = end;
    }
}

// The FETCH response of message number (0: any) in a reply; false when there is none whole.
bool FindMessage(QByteArrayView reply, qint64 number, QByteArrayView uid, CImapManeger::Fetched& out)
{
    bool found = false;
    ForEachUntagged(reply, [&](QByteArrayView response) {
        const qint64 at = FetchNumber(response);
        if (at == 0 || (number > 0 && at != number))
            return true;
        CImapManeger::Fetched taken;
        if (!TakeFetchResponse(response, taken))
            return true;  // a flag update of the message, without data
        if (!uid.isEmpty() && taken.uid != uid)
            return true;
        out = std::move(taken);
        found = true;
        return false;
    });
    return found;
}

// The responses of a range fetch that carry both a header and a UID, at most max of them.
void CollectHeaders(QByteArrayView reply, int max, std::vector<CImapManeger::Fetched>& out)
{
    out.clear();
    ForEachUntagged(reply, [&](QByteArrayView response) {
        if (int(out.size()) >= max)
            return false;
        CImapManeger::Fetched taken;
        if (FetchNumber(response) > 0 && TakeFetchResponse(response, taken) && !taken.uid.isEmpty())
            out.push_back(std::move(taken));
        return true;
    });
}

// UID 0 does not exist; a first UID of 0 asks from 1 unless the setting allows 0.
QByteArray FirstUid(QByteArrayView first)
{
    if ((first.isEmpty() || first == "0") && EnUidZero == 0)
        return "1";
    return first.isEmpty() ? QByteArray("0") : first.toByteArray();
}

}  // namespace

bool CImapManeger::ImapFetchAllUids(int n, std::vector<QByteArray>& texts)
{
    texts.assign(size_t(std::max(n, 0)), QByteArray());
    QByteArray reply;
    if (!ImapFetch("1:* UID", reply, true))
        return false;
    ImapParseUidsByNumber(reply, n, texts, true, uidValidityText);
    return true;
}

bool CImapManeger::ImapUidFetchUidsFrom(QByteArrayView first, QList<QByteArray>& uids)
{
    QByteArray reply;
    if (!ImapUid("FETCH " + FirstUid(first) + ":* UID", reply, true))
        return false;
    int count = 0;
    uids = ImapParseUidList(reply, false, {}, count);
    return true;
}

bool CImapManeger::ImapFetchAllSizes(int n, std::vector<int>& sizes)
{
    sizes.assign(size_t(std::max(n, 0)), 0);
    QByteArray reply;
    if (!ImapFetch("1:* RFC822.SIZE", reply, true))
        return false;
    ImapParseSizesByNumber(reply, n, sizes);
    return true;
}

bool CImapManeger::FetchOne(int index, const QByteArray& args, bool byUid, Fetched& out, CRecvProgress* progress)
{
    QByteArray reply;
    const bool sent = byUid ? ImapUid("FETCH " + args, reply, true, progress) : ImapFetch(args, reply, true, progress);
    if (!sent)
        return false;
    const QByteArrayView uid = byUid ? QByteArrayView(args).first(args.indexOf(' ')) : QByteArrayView();
    return FindMessage(reply, byUid ? 0 : index + 1, uid, out);
}

bool CImapManeger::ImapFetchHeader(int i, Fetched& out)
{
    return FetchOne(i, QByteArray::number(i + 1) + " (UID FLAGS BODY.PEEK[HEADER])", false, out, nullptr);
}

bool CImapManeger::ImapFetchBody(int i, Fetched& out)
{
    return FetchOne(i, QByteArray::number(i + 1) + " (UID FLAGS BODY.PEEK[])", false, out, nullptr);
}

bool CImapManeger::ImapUidFetchBody(QByteArrayView uid, Fetched& out)
{
    if (!FetchOne(-1, uid.toByteArray() + " (FLAGS BODY.PEEK[])", true, out, nullptr))
        return false;
    if (out.uid.isEmpty())
        out.uid = uid.toByteArray();
    return true;
}

bool CImapManeger::ImapFetchHeadersFrom(int i, int max, std::vector<Fetched>& out, CRecvProgress* progress)
{
    QByteArray reply;
    if (!ImapFetch(QByteArray::number(i + 1) + ":* (UID RFC822.SIZE FLAGS BODY.PEEK[HEADER])", reply, true, progress))
        return false;
    CollectHeaders(reply, max, out);
    return true;
}

bool CImapManeger::ImapUidFetchHeadersFrom(QByteArrayView first, int max, std::vector<Fetched>& out,
                                           CRecvProgress* progress)
{
    QByteArray reply;
    if (!ImapUid("FETCH " + FirstUid(first) + ":* (RFC822.SIZE FLAGS BODY.PEEK[HEADER])", reply, true, progress))
        return false;
    CollectHeaders(reply, max, out);
    return true;
}

// ---- Fetches sent ahead: in bodies mode the next messages are asked for while one is stored ----

bool CImapManeger::SendFetchesAhead(const std::vector<int>& indexes, std::vector<QByteArray>& tags)
{
    std::vector<QByteArray> lines;
    lines.reserve(indexes.size());
    tags.clear();
    for (const int index : indexes) {
        QByteArray tag;
        const QByteArray args = QByteArray::number(index + 1) + " (UID FLAGS BODY.PEEK[])";
        lines.push_back(ImapBuildCommand(ImapCommandTable[ImapCmdFetch], tag, args));
        tags.push_back(tag);
    }
    return ImapSendRawLines(Socket(), lines);
}

bool CImapManeger::ReadSentFetch(int index, const QByteArray& tag, Fetched& out, CRecvProgress* progress)
{
    QByteArray reply;
    if (!ImapReadServerData(Socket(), tag, &reply, progress) || !ImapStatusIsOk(ImapGetTaggedStatus(reply, tag, true)))
        return false;
    // A server may run pipelined FETCHes side by side: a message's data can come in the reply
    // of an earlier command. Every message's data is kept by its number until its turn.
    ForEachUntagged(reply, [this](QByteArrayView response) {
        const qint64 number = FetchNumber(response);
        Fetched taken;
        if (number > 0 && number <= std::numeric_limits<int>::max() && TakeFetchResponse(response, taken))
            arrivedAhead_.insert(int(number), std::move(taken));
        return true;
    });
    const auto found = arrivedAhead_.find(index + 1);
    if (found == arrivedAhead_.end())
        return false;
    out = std::move(*found);
    arrivedAhead_.erase(found);
    return true;
}
