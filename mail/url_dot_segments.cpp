#include "mail/url_dot_segments.h"

#include <QRegularExpression>

using namespace Qt::StringLiterals;

namespace {

constexpr QStringView kDotDotSegment = u"/../";

// Where the path of an address with a host begins: the "/", "?" or "#" after the host, or the end
// of the URL; -1 for an address without "scheme://" or a leading "//".
qsizetype pathStartAfterHost(QStringView url)
{
    static const QRegularExpression schemeAndSlashes(u"^([A-Za-z][A-Za-z0-9+.-]*:)?//"_s);
    const QRegularExpressionMatch match = schemeAndSlashes.match(url);
    if (!match.hasMatch())
        return -1;
    qsizetype end = match.capturedLength();
    while (end < url.size() && url[end] != u'/' && url[end] != u'?' && url[end] != u'#')
        ++end;
    return end;
}

}  // namespace

QString NormalizeUrlDotSegments(QStringView url, bool& changed)
{
    changed = false;
    if (url.size() < kMinDotSegmentUrlLength || url.size() > kMaxDotSegmentUrlLength || !url.contains(kDotDotSegment))
        return url.toString();
    const qsizetype hostPathStart = pathStartAfterHost(url);
    const bool hasHost = hostPathStart >= 0;
    const qsizetype pathStart = hasHost ? hostPathStart : 0;
    qsizetype pathEnd = pathStart;
    while (pathEnd < url.size() && url[pathEnd] != u'?' && url[pathEnd] != u'#')
        ++pathEnd;

    const QStringView path = url.sliced(pathStart, pathEnd - pathStart);
    QString out;
    out.reserve(path.size());
    for (qsizetype i = 0; i < path.size();) {
        if (!path.sliced(i).startsWith(kDotDotSegment)) {
            out += path[i++];
            continue;
        }
        const qsizetype previous = out.lastIndexOf(u'/');
        if (previous >= 0)
            out.truncate(previous);
        else if (!hasHost)
            return url.toString();
        // Go on with the "/" after "..": it may begin the next "/../".
        i += kDotDotSegment.size() - 1;
    }
    QString result = url.first(pathStart).toString() + out;
    result += url.sliced(pathEnd);
    changed = result != url;
    return result;
}
