// The FETCH commands of receiving and what their replies hold: UID, size and flag lists of the
// whole mailbox, one message's header or text, and the headers of a range in one reply.

#include "transport/imap_client.h"

#include "foundation/mailer_settings.h"
#include "transport/imap_response.h"
#include "transport/transfer_progress.h"

#include <algorithm>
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

// ---- Batches: in bodies mode the next messages are asked for while one is stored ----

namespace {

// The first batch of a receive, before any message's size is known.
constexpr int kFirstFetchBatch = 8;
// Later batches ask for about this many bytes, and at most kMaxFetchBatch messages: enough that
// the commands cost the server little beside the data, few enough that reading what is owed to
// its end (after a stop, before a rule's command) stays short.
constexpr qint64 kFetchBatchBytes = qint64(1) << 20;
constexpr int kMaxFetchBatch = 256;

// A UID as a server sends it: digits only, so that it can go into a command as it is.
bool IsUidText(QByteArrayView uid)
{
    return !uid.isEmpty() && uid.size() <= 10
           && std::all_of(uid.begin(), uid.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// The key a batch keeps a message's data under: its UID, or "#" and its number.
QByteArray NumberKey(qint64 number)
{
    return '#' + QByteArray::number(number);
}

}  // namespace

int CImapManeger::NextBatchSize() const
{
    if (batchedMessages_ == 0)
        return kFirstFetchBatch;
    const qint64 mean = std::max<qint64>(batchedBytes_ / batchedMessages_, 1);
    return int(std::clamp<qint64>(kFetchBatchBytes / mean, 1, kMaxFetchBatch));
}

bool CImapManeger::SendFetchBatch(const std::vector<int>& indexes, const std::vector<QByteArray>& uids)
{
    if (indexes.empty())
        return true;
    const bool byUid = indexes.size() == uids.size() && std::all_of(uids.begin(), uids.end(), IsUidText);
    const auto value = [&](size_t k) { return byUid ? uids[k].toLongLong() : qint64(indexes[k]) + 1; };
    // Messages next to each other become one range "first:last". UIDs grow with message
    // numbers, so no message outside the batch lies inside such a range.
    QByteArray set;
    for (size_t k = 0; k < indexes.size();) {
        size_t last = k;
        while (last + 1 < indexes.size() && indexes[last + 1] == indexes[last] + 1 && value(last + 1) > value(last))
            ++last;
        if (!set.isEmpty())
            set += ',';
        set += QByteArray::number(value(k));
        if (last > k)
            set += ':' + QByteArray::number(value(last));
        k = last + 1;
    }
    QByteArray tag;
    const QByteArray line
        = byUid ? ImapBuildCommand(ImapCommandTable[ImapCmdUid], tag, "FETCH " + set + " (FLAGS BODY.PEEK[])")
                : ImapBuildCommand(ImapCommandTable[ImapCmdFetch], tag, set + " (UID FLAGS BODY.PEEK[])");
    if (!ImapSendRawLines(Socket(), {line}))
        return false;
    batches_.push_back(tag);
    for (size_t k = 0; k < indexes.size(); ++k) {
        QByteArray key = byUid ? uids[k] : NumberKey(value(k));
        owed_.insert(key);
        queued_.emplace_back(indexes[k], std::move(key));
    }
    return true;
}

bool CImapManeger::ReadBatchResponse(CRecvProgress* progress)
{
    QByteArray response;
    // Without a tag the reader ends with the first response, its literals included.
    if (!ImapReadServerData(Socket(), {}, &response, progress))
        return false;
    if (!response.startsWith("* ")) {
        // A tagged line ends its batch. The batches' lines may come in any order; a line that
        // ends none of them means the replies are out of step with the commands.
        const auto ended = std::find_if(batches_.begin(), batches_.end(), [&response](const QByteArray& tag) {
            return response.size() > tag.size() && response.startsWith(tag) && response[tag.size()] == ' ';
        });
        if (ended == batches_.end()) {
            broken_ = true;
            pending_.clear();
            return false;
        }
        // A batch refused in part still brought what it brought: a message it did not bring
        // stops the run in its turn.
        batches_.erase(ended);
        return true;
    }
    // Flag updates, EXISTS, EXPUNGE and data nobody asked for are passed over.
    const qint64 number = FetchNumber(response);
    Fetched taken;
    if (number <= 0 || !TakeFetchResponse(response, taken))
        return true;
    QByteArray key = taken.uid;
    if (key.isEmpty() || !owed_.contains(key))
        key = NumberKey(number);
    if (owed_.remove(key))
        arrived_.insert(key, std::move(taken));
    return true;
}

bool CImapManeger::SettleFetchesAhead()
{
    while (!batches_.empty()) {
        if (!ReadBatchResponse(nullptr))
            return false;
    }
    return !Broken();
}

bool CImapManeger::TakeFetchAhead(int index, Fetched& out, CRecvProgress* progress)
{
    if (queued_.empty() || queued_.front().first != index) {
        // Not asked for: whatever was is read first, so that replies stay in step.
        if (!SettleFetchesAhead())
            return false;
        ClearFetchesAhead();
        return ImapFetchBody(index, out);
    }
    const QByteArray key = std::move(queued_.front().second);
    queued_.pop_front();
    auto found = arrived_.find(key);
    while (found == arrived_.end()) {
        // Every batch has ended without it: the server did not send it.
        if (batches_.empty() || !ReadBatchResponse(progress)) {
            owed_.remove(key);
            return false;
        }
        found = arrived_.find(key);
    }
    out = std::move(*found);
    arrived_.erase(found);
    batchedBytes_ += out.text.size();
    ++batchedMessages_;
    return true;
}

void CImapManeger::ClearFetchesAhead()
{
    batches_.clear();
    queued_.clear();
    owed_.clear();
    arrived_.clear();
}
