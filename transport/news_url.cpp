/*
 * Recognises news: and nntp: addresses and takes them apart into server, port, group and article,
 * next to a few small text helpers. ParseNewsUrl resets its outputs, lets IsNewsUrl check scheme
 * and length, then branches on whether "//" introduces a server. ParsePort validates the port, and
 * SplitGroupAndArticle handles what follows the server.
 */
#include "transport/news_url.h"

#include "foundation/char_classes.h"
#include "foundation/keyword_search.h"

#include <algorithm>

namespace {

constexpr qsizetype kMinNewsUrlLength = 6;
constexpr qsizetype kMaxNewsUrlLength = 500;
constexpr qsizetype kSchemeLength = 5;  // "news:" and "nntp:"
constexpr int kMaxPort = 65535;

void Assign(QString* out, QStringView value)
{
    // A null pointer means the caller does not want that part.
    if (out)
        *out = value.toString();
}

// The decimal port, or -1 when the text is not one within 1..65535.
int ParsePort(QStringView text)
{
    bool ok = false;
    const int port = text.toInt(&ok, 10);
    // toInt alone would also take a sign or surrounding blanks, as in "+80".
    const bool digitsOnly
        = !text.isEmpty() && std::all_of(text.begin(), text.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
    return ok && digitsOnly && port >= 1 && port <= kMaxPort ? port : -1;
}

// What follows the server (and port): a group, and after a '/' an article.
void SplitGroupAndArticle(QStringView rest, QString* group, QString* article)
{
    // Only the first slash divides: "comp.lang.c/12/3" gives the group "comp.lang.c" and the
    // article "12/3".
    const qsizetype slash = rest.indexOf(u'/');
    if (slash < 0) {
        Assign(group, rest);
        return;
    }
    Assign(group, rest.first(slash));
    Assign(article, rest.sliced(slash + 1));
}

}  // namespace

bool IsNewsUrl(QStringView text)
{
    const QStringView url = text.trimmed();
    return url.size() >= kMinNewsUrlLength && url.size() <= kMaxNewsUrlLength
           && (url.startsWith(u"news:", Qt::CaseInsensitive) || url.startsWith(u"nntp:", Qt::CaseInsensitive));
}

bool ParseNewsUrl(QStringView text, QString* server, QString* group, int* port, QString* article)
{
    // Resetting first means a refused address leaves empty strings and port -1, not values from an
    // earlier call.
    for (QString* out : {server, group, article}) {
        if (out)
            out->clear();
    }
    if (port)
        *port = -1;
    if (!IsNewsUrl(text))
        return false;
    QStringView rest = text.trimmed().sliced(kSchemeLength);
    while (!rest.isEmpty() && rest.front() == u' ')
        rest = rest.sliced(1);

    if (!rest.startsWith(u"//")) {
        if (rest.startsWith(u'/'))
            return false;
        // Without a server, an '@' marks an article: "news:1@host" sets article,
        // "news:comp.lang.c" sets group.
        Assign(rest.contains(u'@') ? article : group, rest);
        return true;
    }
    rest = rest.sliced(2);
    if (rest.isEmpty())
        return false;
    const qsizetype colon = rest.indexOf(u':');
    const qsizetype slash = rest.indexOf(u'/');
    if (colon >= 0 && (slash < 0 || colon < slash)) {
        Assign(server, rest.first(colon));
        const QStringView afterColon = rest.sliced(colon + 1);
        const qsizetype portEnd = afterColon.indexOf(u'/');
        const int number = ParsePort(portEnd < 0 ? afterColon : afterColon.first(portEnd));
        if (number < 0) {
            // The server was already stored, so it is emptied again to keep the outputs blank on
            // failure.
            Assign(server, {});
            return false;
        }
        if (port)
            *port = number;
        if (portEnd >= 0)
            SplitGroupAndArticle(afterColon.sliced(portEnd + 1), group, article);
        return true;
    }
    if (slash < 0) {
        Assign(server, rest);
        return true;
    }
    Assign(server, rest.first(slash));
    SplitGroupAndArticle(rest.sliced(slash + 1), group, article);
    return true;
}

const QChar* ScanPatternInRange(const QChar* start, const QChar* end, QStringView pattern, bool stopAtFirst,
                                bool caseSensitive, bool wholeWords)
{
    return FindPatternInRange(start, end, pattern, stopAtFirst, caseSensitive, wholeWords);
}

QString EncloseInDoubleQuotes(const QString& text)
{
    return u'"' + text + u'"';
}

void ClearShortBlankString(QString& text)
{
    const bool blanksOnly = std::all_of(text.begin(), text.end(), [](QChar c) { return c == u' ' || c == u'\t'; });
    // One or two blanks or tabs are cleared; three or more stay.
    if (!text.isEmpty() && text.size() <= 2 && blanksOnly)
        text.clear();
}

QString AppendColonNumber(const QString& text, int number)
{
    return text + u':' + QString::number(number);
}

QString FormatUnsigned(quint32 number)
{
    return QString::number(number);
}

// Overwrites the character after the marker, in the caller's string as well as in the result:
// "&File" with 'X' becomes "&Xile". A key that is not a half-width graphic character changes
// nothing.
QString ReplaceMenuAccessKey(QString& menuText, QChar key)
{
    if (!IsHalfWidthGraphicChar(key.unicode()))
        return menuText;
    // The key stands after the '&' of the access key, or else after the control mark that some
    // menu texts carry in its place.
    for (QChar marker : {QChar(u'&'), QChar(u'\x1e')}) {
        const qsizetype at = menuText.indexOf(marker);
        // A marker at the very end has no character to replace, so the next marker is tried.
        if (at >= 0 && at + 1 < menuText.size()) {
            menuText[at + 1] = key;
            break;
        }
    }
    return menuText;
}
