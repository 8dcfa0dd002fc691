// Temporary: stand-ins until the reply parsers and text helpers arrive (weak, so the real ones win).
#include "transport/imap_response.h"
#include "transport/imap_text.h"

// Finds what the callers need in an IMAP reply by plain text search and quotes strings for
// commands. The functions keep no state and can be called in any order, and a search that finds
// nothing gives an empty or zero result.
__attribute__((weak)) bool ImapStatusIsOk(QByteArrayView status)
{
    return status.size() >= 2 && QByteArrayView(status.data(), 2).compare("OK", Qt::CaseInsensitive) == 0;
}

__attribute__((weak)) QByteArray ImapGetTaggedStatus(QByteArrayView reply, QByteArrayView tag, bool)
{
    qsizetype at = 0;
    while (at < reply.size()) {
        qsizetype end = reply.indexOf('\n', at);
        end = end < 0 ? reply.size() : end + 1;
        const QByteArrayView line = reply.sliced(at, end - at);
        // The space must follow the tag directly, so tag A1 does not match a line "A10 OK". The
        // strict size test keeps line[tag.size()] in range.
        if (line.size() > tag.size() && line.first(tag.size()).compare(tag, Qt::CaseInsensitive) == 0
            && line[tag.size()] == ' ')
            return line.sliced(tag.size() + 1).trimmed().toByteArray();
        at = end;
    }
    return {};
}

__attribute__((weak)) int ImapParsePermanentFlags(QByteArrayView reply)
{
    // Upper-casing a byte array changes no lengths, so the offset found in the copy is valid in
    // reply too.
    const qsizetype at = reply.toByteArray().toUpper().indexOf("[PERMANENTFLAGS (");
    if (at < 0)
        return 0;
    const qsizetype end = reply.indexOf(')', at);
    const QByteArray list = reply.sliced(at, (end < 0 ? reply.size() : end) - at).toByteArray().toUpper();
    int mask = 0;
    if (list.contains("\\SEEN")) mask |= 1;
    if (list.contains("\\ANSWERED")) mask |= 2;
    if (list.contains("\\FLAGGED")) mask |= 4;
    if (list.contains("\\DELETED")) mask |= 8;
    if (list.contains("\\DRAFT")) mask |= 16;
    // A list of \Seen and \Draft gives 1 | 16 = 17.
    return mask;
}

__attribute__((weak)) QByteArray ImapQuote(QByteArrayView text)
{
    QByteArray out = "\"";
    for (const char c : text) {
        if (c == '"' || c == '\\')
            out += '\\';
        out += c;
    }
    return out + '"';
}
