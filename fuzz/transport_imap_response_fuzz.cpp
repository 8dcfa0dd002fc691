// The IMAP4 reply parsers on arbitrary bytes: the tagged status, literal headers, the walk over
// responses with literals, the response counter, SELECT and FETCH items, LIST lines and replies,
// UID runs. Besides reads and writes past the buffers, the walks must move forward and stay
// inside the reply, and what they find must agree with each other.

#include "foundation/mailer_settings.h"
#include "transport/imap_response.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <array>
#include <cstddef>
#include <cstdint>

namespace {

void Check(bool holds)
{
    if (!holds)
        __builtin_trap();
}

// A mapped name is a relative path that cannot leave the account folder.
bool StaysInside(const QString& local)
{
    for (const QChar c : local) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7F)
            return false;
    }
    for (const QStringView level : QStringView(local).split(u'/')) {
        if (level.isEmpty() || level == u"." || level == u"..")
            return false;
    }
    return true;
}

void WalkResponses(QByteArrayView reply)
{
    // Every complete response ends after its start and inside the reply; a waiting literal is
    // only reported for a response the bytes cut short.
    qsizetype complete = 0;
    for (qsizetype at = 0; at < reply.size();) {
        qint64 waiting = -2;
        const qsizetype end = ImapResponseEnd(reply, at, &waiting);
        Check(end == -1 || (end > at && end <= reply.size()));
        Check(waiting >= -1 && (end == -1 || waiting == -1));
        // The response ends where it ends, whatever follows it.
        if (end > 0)
            Check(ImapResponseEnd(reply.first(end), at) == end);
        if (end < 0)
            break;
        ++complete;
        at = end;
    }

    // The untagged walk moves forward, stays inside the reply and counts what the counter counts.
    int steps = 0;
    for (qsizetype at = 0; at < reply.size();) {
        const qsizetype next = ImapNextUntaggedStart(reply, at);
        Check(next == 0 || (next > at && next <= reply.size()));
        if (next == 0)
            break;
        ++steps;
        at = next;
    }
    Check(steps <= complete);
    Check(ImapCountFetchResponses(reply) == steps);
}

void TakeApart(QByteArrayView reply, QByteArrayView tag)
{
    for (const bool literalAware : {false, true}) {
        const QByteArray status = ImapGetTaggedStatus(reply, tag, literalAware);
        Check(status.size() <= reply.size());
        ImapStatusIsOk(status);
    }
    ImapTextHasLineStartingWith(reply, tag);

    qsizetype afterPos = -1;
    const qint64 size = ImapLiteralSize(reply, afterPos);
    Check(size >= 0 && afterPos >= 0 && afterPos <= reply.size());
    const qint64 orMinusOne = ImapLiteralSizeOrMinusOne(reply, afterPos);
    Check(orMinusOne == (afterPos == 0 ? -1 : size));
    Check(ImapLiteralSizeOfBytes(reply.data(), reply.size(), afterPos) == size);
    Check(ImapLiteralText(reply, false).size() <= reply.size());
    ImapLiteralText(reply, true);

    Check(ImapStripLiteral(reply).size() <= reply.size() + 2);
    ImapFetchUid(reply);
    ImapFetchSize(reply);
    ImapFlagsText(reply);
    const int flags = ImapParseFlags(reply);
    Check(flags >= 0 && flags < 32);

    const int permanent = ImapParsePermanentFlags(reply);
    Check(permanent >= 0 && permanent < 32);
    ImapParseUidValidity(reply);
    const int exists = ImapParseExists(reply);
    Check(exists >= 0 && exists <= kImapMaxExists);
    ImapParseSearchResult(reply);

    std::array<QByteArray, 16> texts;
    const int placed = ImapParseUidsByNumber(reply, int(texts.size()), texts, true, "7");
    Check(placed >= 0 && placed <= int(texts.size()));
    std::array<int, 16> sizes{};
    const int sized = ImapParseSizesByNumber(reply, int(sizes.size()), sizes);
    Check(sized >= 0 && sized <= int(sizes.size()));
    for (const int s : sizes)
        Check(s >= 0);

    int count = -1;
    const QList<QByteArray> uids = ImapParseUidList(reply, false, {}, count);
    Check(count == uids.size() && count <= kImapMaxFetchLines);
    for (int start = 0; start < uids.size() && start < 64;) {
        int used = 0;
        const QByteArray run = ImapUidRun(uids, start, int(uids.size()), used);
        Check(used >= 1 && start + used <= uids.size() && !run.isEmpty());
        start += used;
    }
}

void ParseLists(QByteArrayView reply)
{
    for (const bool raw : {true, false}) {
        int attributes = -1;
        QString refusal;
        const QString name = ImapParseListLine(reply, attributes, raw, QString(), &refusal);
        Check(attributes >= 0 && attributes < 16);
        Check(name.isEmpty() || refusal.isEmpty());
        Check(raw || name.isEmpty() || StaysInside(name));

        int count = -1;
        bool overflow = false;
        QStringList refused;
        QList<ImapListEntry> entries
            = ImapParseListResponse(reply, count, overflow, raw, raw ? QString() : QStringLiteral("Mail/"), &refused);
        Check(count == entries.size() && count <= MaxImap4FolderCount);
        for (const ImapListEntry& entry : entries) {
            Check(!entry.name.isEmpty());
            if (!raw)
                Check(StaysInside(entry.name));
        }
        ImapForceInbox(entries, count);
    }

    const QList<QByteArray> lines = QByteArray(reply.toByteArray()).split('\n');
    for (int i = 0; i < lines.size() && i < 64;) {
        int used = 0;
        ImapJoinLiteralLines(lines, i, int(lines.size()), used);
        Check(used >= 1);
        i += used;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArrayView reply(reinterpret_cast<const char*>(data), qsizetype(size));
    WalkResponses(reply);
    TakeApart(reply, "A0001");
    ParseLists(reply);
    Check(ImapMakeLiteral(reply).size() >= reply.size() + 5);
    return 0;
}
