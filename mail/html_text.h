#pragma once
// The string-level HTML work of the mail manager: escaping text for HTML and decoding character
// references, HTML line structure to plain lines and back, inserting a text into an HTML document
// at its head, body or end, marking quoted lines, the charset an HTML document declares, links
// rewritten for previews and exports, the HTML export of a message thread, and the URL routines of
// the web-board readers. Each routine returns a new string and leaves its arguments alone; searches
// described as "without regard to case" fold the ASCII letters only (foundation/text_search.h).
//
// ReplaceAllNoCase, the primitive most of these build on, lives in foundation/text_search.h and
// GetUrlSchemeAndHost in foundation/address_text.h, because the foundation uses them too.

#include <QByteArray>
#include <QString>
#include <QStringView>

// ---- Escaping and decoding ----

// "&", "<", ">" and the quotation mark as character references ("&" first).
QString EscapeHtml(const QString& text);
// Plain text as HTML that shows the same: the characters of EscapeHtml escaped, two blanks as
// " &nbsp;" and every CR LF as "<br>" CR LF. "&" is escaped too, so that a text holding "&lt;"
// shows those four characters instead of a less-than sign.
QString TextToHtml(const QString& text);
// "&lt;", "&gt;", "&quot;", "&#60;", "&#62;", "&#38;", "&#34;", "&#39;", "&nbsp;" and last "&amp;"
// decoded (case ignored), so that an escaped escape loses one level only. Nothing else is decoded.
QString DecodeHtmlEntities(const QString& text);
// "%" and two hexadecimal digits (either case; another character counts as 0) give the character
// of that code. A value of 0 keeps the "%" as an ordinary character; "%00" in particular never
// becomes U+0000, which would cut a path short wherever it is handed on. A "%" with fewer than two
// characters behind it stays.
QString PercentDecode(const QString& text);
// Every character that is not an ASCII letter or digit as "%" and two upper-case hex digits.
QString PercentEncode(const QString& text);

// ---- Line structure ----

// "<br>", "<p>" and "</p>" (case ignored) as CR LF each.
QString HtmlBreaksToCrLf(const QString& text);
// "</p>" (case ignored) as "<br>".
QString ParagraphEndsToBreaks(const QString& text);
// CR LF, then lone CR, then lone LF removed.
QString RemoveLineBreaks(const QString& text);
// Line breaks removed outside "<pre>" ... "</pre>" sections; each section copied unchanged.
QString ConvertHtmlPreBlocks(const QString& text);
// Every stretch from start through end (case ignored) cut out; an unterminated stretch stays.
// Empty when the text, start or end is empty.
QString RemoveBetween(const QString& text, const QString& start, const QString& end);
// Style sections cut out, then every tag removed.
QString StripStylesAndTags(const QString& text);

// ---- Insertion into a document (asHtml false: the piece is plain text, made HTML first) ----

QString InsertAfterHeadEnd(const QString& html, const QString& text);
QString InsertBeforeHtmlEnd(const QString& html, const QString& text);
QString ReplaceBetweenHeadAndHtmlEnd(const QString& html, const QString& text);
QString InsertTextAfterBodyTag(const QString& html, const QString& text, bool asHtml);
// Inserts before the body's end tag.
QString InsertTextIntoHtmlBody(const QString& html, const QString& text, bool asHtml);
QString ReplaceHtmlBody(const QString& html, const QString& text, bool asHtml);
QString WrapHtmlInBlockquote(const QString& html);

// ---- Charset, links and marks ----

// "Content-Type: text/html; charset=" and the charset the head's Content-Type meta tag names
// (among its first 20 meta tags), else "Content-Type: text/html;".
QString GetHtmlContentTypeLine(const QString& html);
QByteArray GetHtmlContentTypeLineA(const QByteArray& html);
// In a head that names iso-2022-jp, every "charset=iso-2022-jp" as "charset=shift_jis".
QString ForceShiftJisCharsetInHead(const QString& html);
// A "file:" URL as a local path ("file:///home/a" gives "/home/a"); with resolveRelative a
// relative path is taken inside the work folder. Other URLs unchanged.
QString FileUrlToPath(const QString& url, bool resolveRelative);
// Links into the attachment folder made relative ("../Attachment/...") for the editor's preview.
QString RewriteAttachmentLinks(const QString& html);
// Anchors as "text (href) " for the board readers; keptExtensions: extensions with their dots
// separated by blanks whose links stay anchors; baseUrl makes relative hrefs absolute.
QString AnchorsToText(const QString& html, const QString& keptExtensions, const QString& baseUrl);
// Every line that begins with the marker (not the first line of the text) wrapped in the tags.
QString MarkLines(const QString& text, const QString& marker, const QString& openTag, const QString& closeTag);
// Quoted lines ("&gt;", "|", full-width "＞") wrapped in <span class="inyo">; the text is escaped.
QString MarkQuoteLines(const QString& text);
// The scheme and host (with its slash) of the first "http://" URL that is not the consortium's
// document-type address; empty when there is none within ten tries.
QString FindFirstForeignUrl(const QString& text);
// The URL with "/" appended unless it ends in "/" or names a file; "/" for an empty URL.
QString EnsureUrlTrailingSlash(const QString& url);

// ---- Thread export ----

// The first free folder "Source/html<n>/" (n < 3000) of the data folder, created; its full path.
// relativePath gets "Source/html<n>". Empty when none can be made.
QString MakeUniqueHtmlFolder(QString* relativePath);

// The message list (a window above the mail manager) installs what the thread export reads of
// the selected messages; tests install a fake.
class ThreadExportSource {
public:
    virtual ~ThreadExportSource() = default;
    virtual int SelectedMessageCount() const = 0;
    // The list text of selected message i: its subject line with its thread indentation.
    virtual QString SelectedListText(int i) const = 0;
    // The display text of selected message i: decoded header, empty line, body.
    virtual QString SelectedDisplayText(int i) const = 0;
};
// Null removes it. Returns the previous one.
ThreadExportSource* SetThreadExportSource(ThreadExportSource* source);

// The HTML of the selected messages' bodies; index gets the list of links to them (fileName +
// "#mx" + i). atReplacement, when not empty, stands for every "@" of the bodies.
QString BuildThreadHtmlExport(const QString& fileName, QString* index, const QString& atReplacement);
// The same with the anchors named anchorName + i. A list text's indentation, and the thread line
// "└" right after it, stay in front of its link.
QString BuildThreadHtmlParts(const QString& fileName, QStringView anchorName, QString* index,
                             const QString& atReplacement);
