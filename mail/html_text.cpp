/*
 * Turns plain text into HTML and back, and edits HTML pages as strings, without building a
 * document tree. Tags are found by case-insensitive searches, and an edit copies the text before a
 * hit, adds the new piece and goes on behind it. The insert and replace functions fall back step
 * by step when a page lacks a tag: body tag, then head end or html tag, then the start or end of
 * the text. Most functions return a new string and touch no state, but the folder functions read
 * DataFolders, and the thread export reads the installed ThreadExportSource. The export combines
 * several of the helpers: it escapes the messages, marks quoted lines and builds an index whose
 * links match the anchors in the bodies.
 */
#include "mail/html_text.h"

#include "foundation/address_text.h"
#include "foundation/data_folder.h"
#include "foundation/folder_operations.h"
#include "foundation/paths.h"
#include "foundation/text_search.h"
#include "mail/mail_manager.h"
#include "platform/seam.h"

#include <QDir>

using namespace Qt::StringLiterals;

namespace {

// TextToHtml and MarkLines recognise only this pair as a line break, so text with lone line feeds
// must be converted before it reaches them.
const QString kTextLineBreak = u"\r\n"_s;

// The search ignores case, so "&LT;" is decoded like "&lt;" and an upper-case break tag is found
// like a lower-case one.
QString replaceAll(const QString& text, QStringView search, QStringView replacement)
{
    return ReplaceAllNoCase(text, search, replacement);
}

// A character that is no hex digit counts as 0 and cannot be told from a real "0"; PercentDecode
// relies on this when it treats a value of 0 as "not an escape".
int hexValueOrZero(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= u'0' && u <= u'9')
        return u - u'0';
    if (u >= u'a' && u <= u'f')
        return u - u'a' + 10;
    if (u >= u'A' && u <= u'F')
        return u - u'A' + 10;
    return 0;
}

// Index of the ">" that ends the tag found at `at`, or -1.
qsizetype tagEnd(const QString& html, qsizetype at)
{
    // Accepting -1 lets callers pass a search result straight in and test only once, for both "no
    // tag" and "tag not closed".
    return at < 0 ? -1 : html.indexOf(u'>', at);
}

// The body start tag with attributes or a line break after its name; a bare "<body>" is not it.
qsizetype findBodyStartTag(const QString& html)
{
    // The patterns are tried one after the other, so a tag with a blank after its name wins over
    // one with a line break, wherever they stand.
    for (const QStringView tag : {QStringView(u"<body "), QStringView(u"<body\r\n"), QStringView(u"<body\n")}) {
        const qsizetype at = FindNoCase(html, tag);
        if (at >= 0)
            return at;
    }
    return -1;
}

// The head end tag, else the html start tag.
qsizetype findHeadEndOrHtml(const QString& html)
{
    const qsizetype head = FindNoCase(html, u"</head");
    return head >= 0 ? head : FindNoCase(html, u"<html");
}

// Text that contains a plain break tag is taken to be HTML already, even when asHtml is false;
// converting it would escape its tags and show them as text.
QString asHtmlPiece(const QString& text, bool asHtml)
{
    if (asHtml || text.contains(u"<br>", Qt::CaseInsensitive))
        return text;
    return TextToHtml(text);
}

// The charset parameter of a meta tag's text; empty when none.
QString metaCharset(QStringView meta)
{
    const qsizetype at = FindNoCase(meta, u"charset");
    if (at < 0)
        return {};
    QStringView rest = meta.mid(at + 7);
    qsizetype i = 0;
    // Skips what may stand between the name and the value, so both charset=utf-8 and charset =
    // "utf-8" yield utf-8.
    while (i < rest.size() && (rest[i] == u' ' || rest[i] == u'=' || rest[i] == u'"' || rest[i] == u'\t'))
        ++i;
    rest = rest.mid(i);
    // The value counts only when a character that ends it follows; a value running to the end of
    // the text gives an empty result. GetHtmlContentTypeLine therefore puts the closing ">" back
    // before it calls this.
    for (qsizetype j = 0; j < rest.size(); ++j) {
        const QChar c = rest[j];
        if (c == u' ' || c == u'"' || c == u'>' || c == u'\t' || c == u'\r' || c == u'\n')
            return rest.left(j).trimmed().toString();
    }
    return {};
}

// While no source is installed, BuildThreadHtmlParts counts zero messages and returns empty text.
platform::Seam<ThreadExportSource> threadExportSourceSeam{"ThreadExportSource"};

}  // namespace

QString EscapeHtml(const QString& text)
{
    // The ampersand must go first. Replaced later, it would also hit the entities just written,
    // and "<" would end as "&amp;lt;".
    QString result = replaceAll(text, u"&", u"&amp;");
    result = replaceAll(result, u"<", u"&lt;");
    result = replaceAll(result, u">", u"&gt;");
    return replaceAll(result, u"\"", u"&quot;");
}

QString TextToHtml(const QString& text)
{
    QString result = EscapeHtml(text);
    // Runs after the escaping, so the ampersand of "&nbsp;" stays intact. One ordinary blank of
    // each pair is kept, which lets the browser still wrap the line there.
    result = replaceAll(result, u"  ", u" &nbsp;");
    return replaceAll(result, kTextLineBreak, u"<br>\r\n");
}

QString DecodeHtmlEntities(const QString& text)
{
    // "&amp;" stands last so that its result is not decoded again: "&amp;lt;" becomes "&lt;" and
    // not "<".
    static constexpr std::pair<QStringView, QStringView> kEntities[] = {
        {u"&lt;", u"<"},  {u"&gt;", u">"},   {u"&quot;", u"\""}, {u"&#60;", u"<"},  {u"&#62;", u">"},
        {u"&#38;", u"&"}, {u"&#34;", u"\""}, {u"&#39;", u"'"},   {u"&nbsp;", u" "}, {u"&amp;", u"&"},
    };
    QString result = text;
    for (const auto& [entity, character] : kEntities)
        result = replaceAll(result, entity, character);
    return result;
}

QString PercentDecode(const QString& text)
{
    QString result;
    result.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        // Both digits must exist, so a "%" among the last two characters is copied as it is.
        if (text[i] == u'%' && i + 2 < text.size()) {
            const int value = hexValueOrZero(text[i + 1]) * 16 + hexValueOrZero(text[i + 2]);
            // A value of 0 leaves the "%" in place and the scan continues with the next character.
            // Thus "%zz" stays as written and "%00" never puts a null character into the result,
            // while "%41" becomes "A".
            if (value != 0) {
                result += QChar(char16_t(value));
                i += 2;
                continue;
            }
        }
        result += text[i];
    }
    return result;
}

QString PercentEncode(const QString& text)
{
    QString result;
    result.reserve(text.size() * 3);
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if ((u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z') || (u >= u'0' && u <= u'9')) {
            result += c;
        } else {
            result += u'%';
            // Padding to two digits keeps small values readable for PercentDecode: a tab becomes
            // "%09", a blank "%20".
            result += QString::number(u, 16).toUpper().rightJustified(2, u'0');
        }
    }
    return result;
}

QString HtmlBreaksToCrLf(const QString& text)
{
    QString result = replaceAll(text, u"<br>", kTextLineBreak);
    result = replaceAll(result, u"<p>", kTextLineBreak);
    return replaceAll(result, u"</p>", kTextLineBreak);
}

QString ParagraphEndsToBreaks(const QString& text)
{
    return replaceAll(text, u"</p>", u"<br>");
}

// The lines are joined without a blank between them: "a", line break, "b" gives "ab".
QString RemoveLineBreaks(const QString& text)
{
    QString result = text;
    result.remove(kTextLineBreak);
    result.remove(u'\r');
    result.remove(u'\n');
    return result;
}

// Drops line breaks outside pre blocks, where HTML treats them as mere white space, and copies
// each block with its tags unchanged, because breaks inside it are visible.
QString ConvertHtmlPreBlocks(const QString& text)
{
    if (FindNoCase(text, u"<pre>") < 0)
        return RemoveLineBreaks(text);
    QString result;
    qsizetype p = 0;
    for (;;) {
        const qsizetype open = FindNoCaseFrom(text, p, u"<pre>");
        const qsizetype close = FindNoCaseFrom(text, p, u"</pre>");
        // An opening tag without an end, or a stray end tag before it, stops the search; all the
        // remaining text then loses its line breaks.
        if (open < 0 || close < 0 || close < open)
            break;
        result += RemoveLineBreaks(text.mid(p, open - p));
        const qsizetype after = close + 6;
        result += QStringView(text).mid(open, after - open);
        p = after;
    }
    result += RemoveLineBreaks(text.mid(p));
    return result;
}

// Removes each stretch together with its two markers. When any of the three arguments is empty the
// result is empty, not the unchanged text.
QString RemoveBetween(const QString& text, const QString& start, const QString& end)
{
    if (text.isEmpty() || start.isEmpty() || end.isEmpty())
        return {};
    QString result;
    qsizetype p = 0;
    while (p < text.size()) {
        const qsizetype s = FindNoCaseFrom(text, p, start);
        if (s < 0)
            break;
        // The search begins behind the start marker, so the two markers cannot overlap. A start
        // marker without an end removes nothing: the rest is copied as it is.
        const qsizetype e = FindNoCaseFrom(text, s + start.size(), end);
        if (e < 0)
            break;
        result += QStringView(text).mid(p, s - p);
        p = e + end.size();
    }
    result += QStringView(text).mid(p);
    return result;
}

QString StripStylesAndTags(const QString& text)
{
    // The start marker has no ">" so that style tags with attributes match too. The style blocks
    // go first, while their tags are still there to mark where the rules begin and end.
    return StripHtmlTags(RemoveBetween(text, u"<style"_s, u"</style>"_s));
}

QString InsertAfterHeadEnd(const QString& html, const QString& text)
{
    if (text.isEmpty())
        return html;
    const qsizetype gt = tagEnd(html, findHeadEndOrHtml(html));
    // With no head end or html tag, or with one that is never closed, the text goes in front of
    // the page.
    if (gt < 0)
        return text + html;
    return html.left(gt + 1) + kTextLineBreak + text + html.mid(gt + 1);
}

QString InsertBeforeHtmlEnd(const QString& html, const QString& text)
{
    if (text.isEmpty())
        return html;
    const qsizetype end = FindNoCase(html, u"</html");
    if (end < 0)
        return html + text;
    return html.left(end) + text + kTextLineBreak + html.mid(end);
}

QString ReplaceBetweenHeadAndHtmlEnd(const QString& html, const QString& text)
{
    const qsizetype gt = tagEnd(html, findHeadEndOrHtml(html));
    if (gt < 0)
        return text;
    const qsizetype end = FindNoCase(html, u"</html");
    // The old content is dropped only when an html end tag follows the insertion point. Otherwise
    // everything behind that point is kept, and the text is merely inserted.
    const QString rest = end > gt ? html.mid(end) : html.mid(gt + 1);
    return html.left(gt + 1) + kTextLineBreak + text + rest;
}

QString InsertTextAfterBodyTag(const QString& html, const QString& text, bool asHtml)
{
    if (text.isEmpty())
        return html;
    const QString piece = asHtmlPiece(text, asHtml);
    const qsizetype body = findBodyStartTag(html);
    // A page whose body tag has no attributes also takes this way, because findBodyStartTag does
    // not report a bare tag.
    if (body < 0)
        return InsertAfterHeadEnd(html, piece);
    const qsizetype gt = tagEnd(html, body);
    if (gt < 0)
        return piece + html;
    return html.left(gt + 1) + kTextLineBreak + piece + html.mid(gt + 1);
}

QString InsertTextIntoHtmlBody(const QString& html, const QString& text, bool asHtml)
{
    if (text.isEmpty())
        return html;
    const QString piece = asHtmlPiece(text, asHtml);
    const qsizetype end = FindNoCase(html, u"</body");
    // Without a body end tag the piece goes before the html end tag, and without that one to the
    // end of the page.
    if (end < 0)
        return InsertBeforeHtmlEnd(html, piece);
    return html.left(end) + piece + kTextLineBreak + html.mid(end);
}

// Unlike the insert functions, this does not return early on empty text, so an empty text clears
// the body.
QString ReplaceHtmlBody(const QString& html, const QString& text, bool asHtml)
{
    const QString piece = asHtmlPiece(text, asHtml);
    const qsizetype body = findBodyStartTag(html);
    if (body < 0)
        return ReplaceBetweenHeadAndHtmlEnd(html, piece);
    const qsizetype gt = tagEnd(html, body);
    if (gt < 0)
        return piece;
    const qsizetype end = FindNoCase(html, u"</body");
    const QString rest = end > gt ? html.mid(end) : html.mid(gt + 1);
    return html.left(gt + 1) + kTextLineBreak + piece + rest;
}

QString WrapHtmlInBlockquote(const QString& html)
{
    // Both calls pass true for asHtml; otherwise the lone tags would be escaped and shown as text.
    // Each half takes its own fallback when the page has no matching body tag.
    return InsertTextIntoHtmlBody(InsertTextAfterBodyTag(html, u"<blockquote>"_s, true), u"</blockquote>"_s, true);
}

QString GetHtmlContentTypeLine(const QString& html)
{
    const QString fallback = u"Content-Type: text/html;"_s;
    const qsizetype head = FindNoCase(html, u"<head");
    if (head < 0)
        return fallback;
    const qsizetype headEnd = FindNoCaseFrom(html, head, u"</head");
    if (headEnd < 0)
        return fallback;
    const QStringView headText = QStringView(html).mid(head, headEnd - head);
    qsizetype p = 0;
    // Looks at no more than 20 meta tags, and only inside the head.
    for (int n = 0; n < 20; ++n) {
        const qsizetype meta = FindNoCaseFrom(headText, p, u"<meta");
        if (meta < 0)
            break;
        qsizetype gt = headText.indexOf(u'>', meta);
        if (gt < 0)
            gt = headText.size();
        const QStringView tag = headText.mid(meta, gt - meta);
        // The first meta tag that mentions Content-Type decides. If it names no charset the
        // fallback is returned, even when a later tag has one.
        if (FindNoCase(tag, u"Content-Type") >= 0) {
            // The slice ends before the ">", which metaCharset needs to see the end of an unquoted
            // value, so it is added again when the tag really had one.
            const QString charset = metaCharset(gt < headText.size() ? tag.toString() + u'>' : tag.toString());
            return charset.isEmpty() ? fallback : u"Content-Type: text/html; charset="_s + charset;
        }
        p = gt;
        if (p >= headText.size())
            break;
    }
    return fallback;
}

QByteArray GetHtmlContentTypeLineA(const QByteArray& html)
{
    // The markers are ASCII and no Shift_JIS trail byte is one of the characters that end a
    // charset, so the bytes are read one per character and the result written back.
    return GetHtmlContentTypeLine(QString::fromLatin1(html)).toLatin1();
}

QString ForceShiftJisCharsetInHead(const QString& html)
{
    // A quick way out for pages that do not mention the charset at all; a mention outside the head
    // passes this test but changes nothing later.
    if (FindNoCase(html, u"iso-2022-jp") < 0)
        return html;
    const qsizetype head = FindNoCase(html, u"<head");
    const qsizetype headEnd = FindNoCase(html, u"</head");
    if (head < 0 || headEnd < 0 || headEnd < head)
        return html;
    bool changed = false;
    // Only the label inside the head is rewritten; the text itself is not converted here.
    const QString newHead
        = ReplaceAllNoCase(html.mid(head, headEnd - head), u"charset=iso-2022-jp", u"charset=shift_jis", &changed);
    if (!changed)
        return html;
    return html.left(head) + newHead + html.mid(headEnd);
}

QString FileUrlToPath(const QString& url, bool resolveRelative)
{
    if (url.isEmpty())
        return url;
    // Local paths are '/' paths here: "file:///home/a" keeps the slash that begins "/home/a".
    if (url.startsWith(u"file:///", Qt::CaseInsensitive)) {
        QString rest = url.mid(7);
        if (rest.size() > 2 && rest[2] == u'|')
            rest[2] = u':';
        return rest;
    }
    if (url.startsWith(u"file://", Qt::CaseInsensitive))
        return url.mid(7);
    // Targets that begin with a slash or two backslashes, or have a colon as second character,
    // count as absolute. The others are appended directly to the work folder, whose path must
    // therefore end with its separator.
    if (resolveRelative && !url.startsWith(u'/') && !url.startsWith(u"\\\\") && !(url.size() > 1 && url[1] == u':'))
        return DataFolders.workFolder + url;
    return url;
}

QString RewriteAttachmentLinks(const QString& html)
{
    static constexpr QStringView kFileUrl = u"file:///";
    static constexpr QStringView kAttachmentPart = u"/Attachment/";
    QString result;
    qsizetype copied = 0;
    qsizetype search = 0;
    for (;;) {
        const qsizetype i = html.indexOf(kFileUrl, search);
        if (i < 0)
            break;
        const qsizetype g = html.indexOf(u'>', i);
        const qsizetype l = html.indexOf(u'<', i);
        const qsizetype a = html.indexOf(kAttachmentPart, i);
        // The address must lie inside a tag, that is, a ">" comes before the next "<", and the
        // folder part must come before that ">". This keeps addresses in visible text unchanged.
        if (g >= 0 && (l < 0 || g <= l) && a >= 0 && a < g) {
            result += QStringView(html).mid(copied, i - copied);
            result += u"..";
            result += html.mid(a, g + 1 - a).replace(u'\\', u'/');
            copied = search = g + 1;
        } else {
            // Only the search position moves on; the skipped text is still uncopied and goes out
            // with the next piece.
            search = i + kFileUrl.size();
        }
    }
    result += QStringView(html).mid(copied);
    return result;
}

QString AnchorsToText(const QString& html, const QString& keptExtensions, const QString& baseUrl)
{
    if (html.size() < 15 || FindNoCase(html, u"<a href") < 0)
        return html;
    // The blank added here, and to the extension below, makes the end of a name count: ".htm" does
    // not match a list that holds only ".html".
    const QString kept = keptExtensions.isEmpty() ? keptExtensions : keptExtensions + u' ';
    QString result;
    qsizetype copied = 0;
    qsizetype p = 0;
    for (;;) {
        const qsizetype i = FindNoCaseFrom(html, p, u"<a href");
        if (i < 0)
            break;
        const qsizetype g = html.indexOf(u'>', i);
        if (g < 0)
            break;
        QString href = html.mid(i + 7, g - i - 7).trimmed();
        if (href.startsWith(u'='))
            href = href.mid(1).trimmed();
        while (href.startsWith(u'"'))
            href.remove(0, 1);
        while (href.endsWith(u'"'))
            href.chop(1);
        const qsizetype quote = href.indexOf(u'"');
        if (quote >= 0)
            href.truncate(quote);
        if (href.isEmpty() || href.size() > 2048) {
            p = g + 1;
            continue;
        }
        if (!kept.isEmpty()) {
            const qsizetype dot = href.lastIndexOf(u'.');
            // Only a dot in the last path segment starts an extension, so the dots of a host name
            // followed by a path are not taken for one.
            if (dot >= 0 && dot > href.lastIndexOf(u'/') && !href.endsWith(u'/')) {
                const QString extension = href.mid(dot);
                if (FindNoCase(kept, extension + u' ') >= 0) {
                    p = g + 1;
                    continue;
                }
            }
        }
        const qsizetype close = FindNoCaseFrom(html, g, u"</a>");
        if (close < 0)
            break;
        const qsizetype nextAnchor = FindNoCaseFrom(html, g, u"<a href");
        // Another anchor opens before this one ends, so the end tag found belongs to the later
        // one. This anchor stays as it is and the search goes on inside it.
        if (nextAnchor >= 0 && nextAnchor < close) {
            p = g + 1;
            continue;
        }
        const QString linkText = html.mid(g + 1, close - g - 1);
        // The address is already visible, so the anchor is kept. The comparison uses the address
        // as written, before it is resolved against baseUrl.
        if (linkText == href) {
            p = close + 4;
            continue;
        }
        // A colon in the first 11 characters is taken as the end of a scheme, so "mailto:a@b" is
        // left alone and "page.html" is resolved.
        if (!baseUrl.isEmpty() && !href.left(11).contains(u':'))
            href = ResolveRelativeUrl(baseUrl, href);
        result += QStringView(html).mid(copied, i - copied);
        result += linkText + u" ("_s + href + u") "_s;
        copied = p = close + 4;
    }
    result += QStringView(html).mid(copied);
    return result;
}

QString MarkLines(const QString& text, const QString& marker, const QString& openTag, const QString& closeTag)
{
    if (marker.isEmpty())
        return text;
    // The marker must directly follow a line break, so a marker at the very start of the text is
    // not matched.
    const QString lineStart = kTextLineBreak + marker;
    QString result;
    qsizetype copied = 0;
    for (;;) {
        const qsizetype at = text.indexOf(lineStart, copied);
        if (at < 0)
            break;
        const qsizetype lineBegin = at + 2;
        qsizetype lineEnd = text.indexOf(kTextLineBreak, lineBegin);
        if (lineEnd < 0)
            lineEnd = text.size();
        result += QStringView(text).mid(copied, lineBegin - copied);
        result += openTag + text.mid(lineBegin, lineEnd - lineBegin) + closeTag;
        // Stops before the line break, not behind it, because the next match needs that break as
        // its beginning; otherwise every second line of a quoted block would be missed.
        copied = lineEnd;
    }
    result += QStringView(text).mid(copied);
    return result;
}

QString MarkQuoteLines(const QString& text)
{
    const QString open = u"<span class=\"inyo\">"_s;
    const QString close = u"</span>"_s;
    // Expects text that went through EscapeHtml, where ">" is already "&gt;". A line marked by one
    // pass begins with the span tag, so the later passes do not mark it again.
    QString result = MarkLines(text, u"&gt;"_s, open, close);
    result = MarkLines(result, u"|"_s, open, close);
    return MarkLines(result, u"＞"_s, open, close);
}

QString FindFirstForeignUrl(const QString& text)
{
    QStringView rest(text);
    // Gives up after ten addresses, so a text with ten W3C addresses first yields an empty result.
    for (int tries = 0; tries < 10; ++tries) {
        const qsizetype at = rest.indexOf(u"http://");
        if (at < 0)
            return {};
        qsizetype end = at + 7;
        while (end < rest.size()) {
            const QChar c = rest[end];
            if (c == u' ' || c == u'/' || c == u'\u3000' || c == u'\r' || c == u'\n' || c == u'\t' || c == u'"')
                break;
            ++end;
        }
        if (end < rest.size() && rest[end] == u'/')
            ++end;
        const QStringView url = rest.mid(at, end - at);
        // W3C addresses are passed over, since HTML doctypes and namespace declarations commonly
        // contain them without loading anything.
        if (url != u"http://www.w3.org/" && url != u"http://www.w3.org")
            return url.toString();
        rest = rest.mid(end);
    }
    return {};
}

QString EnsureUrlTrailingSlash(const QString& url)
{
    if (url.isEmpty())
        return u"/"_s;
    // A dot behind the last slash is taken as part of a file name: "docs/a.html" stays, while
    // "docs/a" becomes "docs/a/".
    if (url.endsWith(u'/') || url.lastIndexOf(u'/') < url.lastIndexOf(u'.'))
        return url;
    return url + u'/';
}

// Creates the first free folder of html0 to html2999 below the source folder and returns its path
// with a final slash. The result is empty when the source folder is not set, when creating fails
// or when all the names are taken; relativePath is cleared first and so is empty as well.
QString MakeUniqueHtmlFolder(QString* relativePath)
{
    if (relativePath)
        relativePath->clear();
    if (DataFolders.sourceFolder.isEmpty())
        return {};
    for (int n = 0; n < 3000; ++n) {
        const QString folder = DataFolders.sourceFolder + u"html"_s + QString::number(n) + u'/';
        if (QDir(folder).exists())
            continue;
        if (!CreateFolderPath(folder))
            return {};
        if (relativePath) {
            *relativePath = RelativeToDataFolder(folder);
            // The relative path is handed out without its final slash, unlike the returned one.
            relativePath->chop(1);
        }
        return folder;
    }
    return {};
}

ThreadExportSource* SetThreadExportSource(ThreadExportSource* source)
{
    return threadExportSourceSeam.Set(source);
}

QString BuildThreadHtmlExport(const QString& fileName, QString* index, const QString& atReplacement)
{
    return BuildThreadHtmlParts(fileName, u"mx", index, atReplacement);
}

// Returns the message bodies and puts the list of links into index. Both use the same name,
// anchorName plus the position from 0, so with "mx" the first link ends in "#mx0" and leads to the
// anchor mx0. When nothing is selected both are empty.
QString BuildThreadHtmlParts(const QString& fileName, QStringView anchorName, QString* index,
                             const QString& atReplacement)
{
    if (index)
        index->clear();
    const ThreadExportSource* source = threadExportSourceSeam.Installed();
    const int count = source ? source->SelectedMessageCount() : 0;
    if (count <= 0)
        return {};
    QString links;
    QString bodies;
    for (int i = 0; i < count; ++i) {
        const QString anchor = anchorName.toString() + QString::number(i);
        const QString line = EscapeHtml(source->SelectedListText(i));
        qsizetype lead = 0;
        // Leading blanks, also full-width ones, and one tree corner (U+2514) stay outside the
        // link, so only the text behind the indentation is clickable.
        while (lead < line.size() && (line[lead] == u' ' || line[lead] == u'\u3000'))
            ++lead;
        if (lead < line.size() && line[lead] == u'\u2514')
            ++lead;
        links
            += line.left(lead) + u"<a href=\""_s + fileName + u'#' + anchor + u"\">"_s + line.mid(lead) + u"</a>\r\n"_s;

        QString text = MarkQuoteLines(EscapeHtml(source->SelectedDisplayText(i)));
        if (!atReplacement.isEmpty())
            text.replace(u'@', atReplacement);
        // The length must be taken after escaping, marking and the "@" replacement, because each
        // of them shifts positions; a length measured earlier would cut this text in the wrong
        // place.
        const qsizetype headerLength = TheMailManager().SplitHeaderBody(text);
        bodies += u"<a name=\""_s + anchor + u"\"> </a>\r\n"_s;
        bodies
            += u"<div><font class=\"headf\">"_s + text.left(headerLength) + u"</font></div>"_s + text.mid(headerLength);
        bodies += u"\r\n<hr>"_s;
    }
    if (index)
        *index = links + kTextLineBreak;
    return bodies;
}
