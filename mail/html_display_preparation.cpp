/*
 * Finds the base tag in a document's head and wraps it in an HTML comment. CommentOutBaseTag
 * drives the work: GetHeadContent cuts out the head and reports its offset, and GetBaseTag then
 * searches only that text.
 */
#include "mail/html_display_preparation.h"

#include "foundation/text_search.h"

using namespace Qt::StringLiterals;

QString CHtmlManeger::GetHeadContent(QStringView html, qsizetype* start) const
{
    *start = 0;
    const qsizetype head = FindNoCase(html, u"<HEAD");
    if (head < 0)
        return QString();
    const qsizetype tagEnd = html.indexOf(u'>', head);
    const qsizetype headEnd = FindNoCase(html, u"</HEAD>");
    // An end tag in front of the start tag's ">" is refused, which keeps the length below from
    // becoming negative.
    if (tagEnd < 0 || headEnd < 0 || tagEnd >= headEnd)
        return QString();
    *start = tagEnd + 1;
    return html.sliced(tagEnd + 1, headEnd - tagEnd - 1).toString();
}

QString CHtmlManeger::GetBaseTag(QStringView head, bool wholeTag, qsizetype* position) const
{
    *position = 0;
    const qsizetype base = FindNoCase(head, u"<BASE");
    if (base < 0)
        return QString();
    const qsizetype tagEnd = head.indexOf(u'>', base);
    if (tagEnd < 0)
        return QString();
    if (wholeTag) {
        *position = base;
        return head.sliced(base, tagEnd - base + 1).toString();
    }
    const QString inside = head.sliced(base + 5, tagEnd - base - 5).trimmed().toString();
    if (!inside.isEmpty())
        *position = base + 5;
    return inside;
}

QString CHtmlManeger::CommentOutBaseTag(const QString& html) const
{
    qsizetype headStart = 0;
    const QString head = GetHeadContent(html, &headStart);
    if (head.isEmpty())
        return html;
    qsizetype at = 0;
    const QString tag = GetBaseTag(head, true, &at);
    if (tag.isEmpty() || FindNoCase(tag, u"HREF") < 0)
        return html;
    // The tag's position counts from the head text, so both offsets are added: in
    // "<HTML><HEAD><BASE HREF=x></HEAD>" the head text starts at 12 and the tag at 0 within it,
    // giving 12.
    const qsizetype tagStart = headStart + at;
    return html.first(tagStart) + u"<!-- "_s + tag + u" -->"_s + html.sliced(tagStart + tag.size());
}

const CHtmlManeger& TheHtmlManager()
{
    static const CHtmlManeger manager;
    return manager;
}
