/*
 * Cuts single values out of server reply text and builds quoted strings and paths, as free
 * functions without shared state. The line lookups build on one another: ImapLineAfterKey asks
 * ImapFindLineStart for the position, which uses IndexOf for lines after the first. Searches that
 * find nothing give -1 or an empty result and report no error.
 */
#include "transport/imap_text.h"

#include "foundation/paths.h"
#include "foundation/string_parsing.h"

using namespace Qt::StringLiterals;

namespace {

qsizetype IndexOf(QByteArrayView text, QByteArrayView key, qsizetype from, bool exactCase)
{
    if (exactCase)
        return text.indexOf(key, from);
    // QByteArrayView::indexOf has no case option, hence the comparison at each position; the bound
    // keeps the slice inside the text.
    for (qsizetype i = from; i + key.size() <= text.size(); ++i) {
        if (text.sliced(i, key.size()).compare(key, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

}  // namespace

qsizetype ImapFindLineStart(QByteArrayView text, QByteArrayView key, bool exactCase)
{
    if (text.size() < key.size())
        return -1;
    if (text.first(key.size()).compare(key, exactCase ? Qt::CaseSensitive : Qt::CaseInsensitive) == 0)
        return 0;
    // The start of the text was tested above because no CR LF precedes it. Later lines are found
    // by their break, which is then stepped over: in "OK", CR LF, "FLAGS" the key FLAGS is found
    // at 2 and 4 is returned.
    const QByteArray lineKey = "\r\n" + key.toByteArray();
    const qsizetype found = IndexOf(text, lineKey, 0, exactCase);
    return found < 0 ? -1 : found + 2;
}

QByteArray ImapLineAfterKey(QByteArrayView text, QByteArrayView key, bool skipKey)
{
    if (text.isEmpty() || key.isEmpty() || text.size() <= key.size())
        return {};
    const qsizetype start = ImapFindLineStart(text, key, false);
    if (start < 0)
        return {};
    // The last line may lack its CR LF; it then runs to the end of the text. With skipKey a space
    // behind the key stays in the result.
    qsizetype end = text.indexOf("\r\n", start + key.size());
    if (end < 0)
        end = text.size();
    const qsizetype from = skipKey ? start + key.size() : start;
    return text.sliced(from, end - from).toByteArray();
}

QByteArray ImapQuote(QByteArrayView text)
{
    QByteArray quoted;
    quoted.reserve(text.size() + 2);
    quoted.append('"');
    for (char c : text) {
        if (c == '"' || c == '\\')
            quoted.append('\\');
        quoted.append(c);
    }
    quoted.append('"');
    return quoted;
}

QByteArray LeadingDigits(QByteArrayView text)
{
    qsizetype n = 0;
    while (n < text.size() && text[n] >= '0' && text[n] <= '9')
        ++n;
    return text.first(n).toByteArray();
}

QString MakeFolderCompanionPath(const QString& folderPath, bool asPrefix, const QString& text)
{
    if (asPrefix)
        return GetPathFolder(folderPath) + text + GetPathFileName(folderPath);
    return GetPathWithoutExtension(folderPath) + text + GetPathExtension(folderPath);
}

QString GetRedirectUrl(QStringView reply)
{
    // A Location header wins, so the page is searched only without one.
    const QString location = GetLocationHeader(reply.toString());
    if (!location.isEmpty())
        return location;
    const qsizetype headStart = reply.indexOf(u"<head", 0, Qt::CaseInsensitive);
    if (headStart < 0)
        return {};
    const qsizetype headEnd = reply.indexOf(u"</head>", headStart, Qt::CaseInsensitive);
    if (headEnd < 0)
        return {};
    const QStringView head = reply.sliced(headStart, headEnd - headStart);
    for (qsizetype tag = head.indexOf(u"<meta ", 0, Qt::CaseInsensitive); tag >= 0;
         tag = head.indexOf(u"<meta ", tag + 1, Qt::CaseInsensitive)) {
        const qsizetype tagEnd = head.indexOf(u'>', tag);
        const QStringView meta = head.sliced(tag, (tagEnd < 0 ? head.size() : tagEnd) - tag);
        // The word is matched with its single quotes, in upper or lower case. From content='0; URL
        // = x.html' the steps below cut x.html, ending at the closing quote.
        const qsizetype refresh = meta.indexOf(u"'REFRESH'", 0, Qt::CaseInsensitive);
        if (refresh < 0)
            continue;
        const qsizetype url = meta.indexOf(u"URL", refresh, Qt::CaseInsensitive);
        if (url < 0)
            continue;
        QStringView target = meta.sliced(url + 3);
        auto dropLeading = [&target](QChar c) {
            while (!target.isEmpty() && target.front() == c)
                target = target.sliced(1);
        };
        dropLeading(u' ');
        dropLeading(u'=');
        dropLeading(u' ');
        const qsizetype quote = target.indexOf(u'\'');
        return (quote < 0 ? target : target.first(quote)).toString();
    }
    return {};
}
