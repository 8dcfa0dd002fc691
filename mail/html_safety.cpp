#include "mail/html_safety.h"

#include "foundation/data_folder.h"
#include "foundation/file_io.h"
#include "foundation/folder_operations.h"
#include "foundation/mailer_settings.h"
#include "foundation/message_box.h"
#include "foundation/paths.h"
#include "foundation/charsets.h"
#include "foundation/text_search.h"
#include "mail/header_fields.h"
#include "platform/desktop_opener.h"
#include "resources/string_ids.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <type_traits>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

constexpr char16_t kSafeCopyName[] = u"$$index.html";

bool isAsciiLetter(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z');
}

bool isNameChar(QChar c)
{
    const char16_t u = c.unicode();
    return isAsciiLetter(c) || (u >= u'0' && u <= u'9') || u == u'-' || u == u'_' || u == u':';
}

// Characters that separate attributes inside a tag, as browsers read them.
bool isTagSpace(QChar c)
{
    return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n' || c == u'\f' || c == u'/';
}

// The attribute value as a browser reads the URL in it: character references decoded (numeric
// ones and the few named ones that spell a scheme), every character up to the blank dropped,
// letters folded. Enough to recognise a scheme however it is disguised.
QString normalisedUrlStart(QStringView value)
{
    QString result;
    for (qsizetype i = 0; i < value.size() && result.size() < 16; ++i) {
        QChar c = value[i];
        if (c == u'&') {
            const qsizetype semicolon = value.indexOf(u';', i);
            qsizetype end = semicolon;
            QStringView entity;
            if (semicolon > i)
                entity = value.mid(i + 1, semicolon - i - 1);
            if (entity.startsWith(u'#')) {
                bool ok = false;
                const uint code = entity.startsWith(u"#x", Qt::CaseInsensitive) ? entity.mid(2).toUInt(&ok, 16)
                                                                                : entity.mid(1).toUInt(&ok, 10);
                if (ok && code < 0x10000) {
                    c = QChar(char16_t(code));
                    i = end;
                }
            } else if (entity.compare(u"colon", Qt::CaseInsensitive) == 0) {
                c = u':';
                i = end;
            } else if (entity.compare(u"tab", Qt::CaseInsensitive) == 0
                       || entity.compare(u"newline", Qt::CaseInsensitive) == 0) {
                continue;
            }
        }
        if (c.unicode() <= 0x20)
            continue;
        result += c.toLower();
    }
    return result;
}

bool isScriptUrl(QStringView value)
{
    const QString start = normalisedUrlStart(value);
    return start.startsWith(u"javascript:") || start.startsWith(u"vbscript:") || start.startsWith(u"livescript:");
}

// Elements that run code, load other documents into the page, send what the reader types, or
// change where relative links point.
bool isActiveElement(QStringView name)
{
    static constexpr QStringView kNames[]
        = {u"object", u"applet", u"script", u"iframe", u"frame", u"embed", u"form", u"base"};
    for (const QStringView active : kNames)
        if (name.compare(active, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

struct Attribute {
    qsizetype nameStart;
    qsizetype nameLength;
    qsizetype valueStart;  // -1 without a value
    qsizetype valueLength;
};

// Disarms every tag of the text: active elements become comments, event attributes are renamed,
// script URLs are replaced. Returns whether anything changed.
bool disarmTags(QString& text)
{
    QString out;
    qsizetype copied = 0;
    qsizetype p = 0;
    const qsizetype n = text.size();
    while (p < n) {
        const qsizetype lt = text.indexOf(u'<', p);
        if (lt < 0 || lt + 1 >= n)
            break;
        if (!isAsciiLetter(text[lt + 1])) {
            p = lt + 1;
            continue;
        }
        qsizetype q = lt + 1;
        while (q < n && isNameChar(text[q]))
            ++q;
        const QStringView name = QStringView(text).mid(lt + 1, q - lt - 1);
        // Attributes up to the tag's end; a quoted value may hold ">".
        std::vector<Attribute> attributes;
        while (q < n && text[q] != u'>') {
            if (isTagSpace(text[q]) || text[q] == u'"' || text[q] == u'\'' || text[q] == u'=') {
                ++q;
                continue;
            }
            Attribute attribute{q, 0, -1, 0};
            while (q < n && !isTagSpace(text[q]) && text[q] != u'>' && text[q] != u'=')
                ++q;
            attribute.nameLength = q - attribute.nameStart;
            qsizetype r = q;
            while (r < n && (text[r] == u' ' || text[r] == u'\t' || text[r] == u'\r' || text[r] == u'\n'))
                ++r;
            if (r < n && text[r] == u'=') {
                ++r;
                while (r < n && (text[r] == u' ' || text[r] == u'\t' || text[r] == u'\r' || text[r] == u'\n'))
                    ++r;
                if (r < n && (text[r] == u'"' || text[r] == u'\'')) {
                    const QChar quote = text[r];
                    qsizetype close = text.indexOf(quote, r + 1);
                    if (close < 0)
                        close = n;
                    attribute.valueStart = r + 1;
                    attribute.valueLength = close - r - 1;
                    q = close < n ? close + 1 : n;
                } else {
                    qsizetype end = r;
                    while (end < n && !isTagSpace(text[end]) && text[end] != u'>')
                        ++end;
                    // An unquoted value may itself end in '/' ("href=javascript:a/"): keep it whole.
                    while (end < n && text[end] == u'/')
                        ++end;
                    attribute.valueStart = r;
                    attribute.valueLength = end - r;
                    q = end;
                }
            }
            attributes.push_back(attribute);
        }
        const qsizetype tagEnd = q;

        bool refresh = false;
        if (name.compare(u"meta", Qt::CaseInsensitive) == 0) {
            for (const Attribute& a : attributes) {
                if (a.valueStart >= 0
                    && QStringView(text).mid(a.nameStart, a.nameLength).compare(u"http-equiv", Qt::CaseInsensitive) == 0
                    && QStringView(text)
                               .mid(a.valueStart, a.valueLength)
                               .trimmed()
                               .compare(u"refresh", Qt::CaseInsensitive)
                           == 0)
                    refresh = true;
            }
        }
        if (isActiveElement(name) || refresh) {
            out += QStringView(text).mid(copied, lt - copied);
            out += u"<!-- "_s + name.toString().toUpper();
            copied = lt + 1 + name.size();
        } else {
            for (const Attribute& a : attributes) {
                const QStringView attributeName = QStringView(text).mid(a.nameStart, a.nameLength);
                if (attributeName.startsWith(u"on", Qt::CaseInsensitive)) {
                    out += QStringView(text).mid(copied, a.nameStart - copied);
                    out += u"x-";
                    copied = a.nameStart;
                }
                if (a.valueStart >= 0 && isScriptUrl(QStringView(text).mid(a.valueStart, a.valueLength))) {
                    out += QStringView(text).mid(copied, a.valueStart - copied);
                    out += u'#';
                    copied = a.valueStart + a.valueLength;
                }
            }
        }
        p = tagEnd < n ? tagEnd + 1 : n;
    }
    if (copied == 0)
        return false;
    out += QStringView(text).mid(copied);
    text = out;
    return true;
}

// The end of the tag whose name ends at from: the index behind its ">" (a quoted value may hold
// one), or the text's length.
qsizetype tagEndAfter(const QString& text, qsizetype from)
{
    QChar quote;
    for (qsizetype q = from; q < text.size(); ++q) {
        const QChar c = text[q];
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
        } else if (c == u'"' || c == u'\'') {
            quote = c;
        } else if (c == u'>') {
            return q + 1;
        }
    }
    return text.size();
}

// Every active element the disarming turned into "<!-- NAME" becomes a closed comment: the
// elements that hold content (a script, an object, an applet, an inline frame) through their end
// tag, the others just their opening tag. Left open, the comment would swallow the rest of the
// page. Inside the comment, "--" is broken up, so nothing in a script can end it early.
void closeDisarmedComments(QString& text)
{
    static const QStringList kWithContent = {u"SCRIPT"_s, u"OBJECT"_s, u"APPLET"_s, u"IFRAME"_s};
    static const QStringList kTagOnly = {u"FRAME"_s, u"EMBED"_s, u"FORM"_s, u"BASE"_s, u"META"_s};
    const QString opening = u"<!-- "_s;
    qsizetype p = 0;
    while ((p = text.indexOf(opening, p)) >= 0) {
        const qsizetype nameStart = p + opening.size();
        qsizetype nameEnd = nameStart;
        while (nameEnd < text.size() && text[nameEnd].isLetter())
            ++nameEnd;
        const QString name = text.mid(nameStart, nameEnd - nameStart);
        const bool withContent = kWithContent.contains(name);
        if (!withContent && !kTagOnly.contains(name)) {
            p = nameStart;
            continue;
        }
        qsizetype end = tagEndAfter(text, nameEnd);
        if (withContent) {
            const qsizetype close = text.indexOf(u"</"_s + name, end, Qt::CaseInsensitive);
            if (close >= 0)
                end = tagEndAfter(text, close + 2 + name.size());
        }
        QString inner = text.mid(nameStart, end - nameStart);
        while (inner.contains(u"--"_s))
            inner.replace(u"--"_s, u"- -"_s);
        text = text.left(nameStart) + inner + u" -->"_s + text.mid(end);
        p = nameStart + inner.size() + 4;
    }
}

// The disarmed form of the text; changed tells whether it differs.
QString disarmed(const QString& text, bool* changed)
{
    bool object = false;
    bool applet = false;
    bool script = false;
    QString result = ReplaceAllNoCase(text, u"<OBJECT", u"<!-- OBJECT", &object);
    result = ReplaceAllNoCase(result, u"<APPLET", u"<!-- APPLET", &applet);
    result = ReplaceAllNoCase(result, u"<SCRIPT", u"<!-- SCRIPT", &script);
    const bool tags = disarmTags(result);
    *changed = object || applet || script || tags;
    if (*changed)
        closeDisarmedComments(result);
    return result;
}

bool userKeepsActiveContent()
{
    return WarningSecurity1
           && MessageBoxByStringId(ActiveContentQuestionStringId, MB_YESNO | MB_ICONWARNING | MB_DEFBUTTON2) == IDYES;
}

// A link of another scheme than "file://" ("http://...", "ftp://..."): never a local file.
bool isOtherSchemeLink(const QString& target)
{
    const bool local = target.startsWith(u'/') || target.startsWith(u'\\') || (target.size() > 1 && target[1] == u':');
    return !local && !target.startsWith(u"file://", Qt::CaseInsensitive) && target.contains(u"://");
}

QByteArray readHtmlFileBytes(const QString& path, bool* ok)
{
    return ReadTextFileToStringA(path, MaxReceiveMailLen, ok);
}

QString workCopyPath()
{
    return DataFolders.workFolder + QString::fromUtf16(kSafeCopyName);
}

bool ensureWorkFolder()
{
    return !DataFolders.workFolder.isEmpty() && CreateFolderPath(DataFolders.workFolder);
}

bool isInsideAttachmentFolder(const QString& path)
{
    const QString& folder = DataFolders.attachmentFolder;
    return !folder.isEmpty() && path.startsWith(folder, Qt::CaseInsensitive);
}

// Step 5 of the reference test: does a name of the list stand in the stripped text?
template <typename Str, typename View>
bool namesAnyFile(const Str& stripped, const QStringList& names, bool withExtension)
{
    for (const QString& name : names) {
        if (name.isEmpty())
            continue;
        const QString key = withExtension ? GetPathFileName(name) : GetPathFileTitle(name);
        if (key.isEmpty())
            continue;
        qsizetype at = -1;
        if constexpr (std::is_same_v<Str, QString>) {
            at = FindNoCase(stripped, key);
        } else {
            at = FindInMbcsString(View(stripped), TextToCodePageBytes(kSystemCodePage, key).value_or(QByteArray()));
        }
        if (at < 0)
            continue;
        if (EnSimpleExist)
            return true;
        const qsizetype gt = stripped.indexOf('>', at);
        const qsizetype lt = stripped.indexOf('<', at);
        if (gt >= 0 && (lt < 0 || gt < lt))
            return true;
    }
    return false;
}

// The names of the folder's files left for the reference test; empty when none remain.
QStringList referenceCandidates(const QString& folder, const QString& ownEntry, bool forFile)
{
    QStringList names;
    const int count = ListFilesOfPattern(AppendBackslash(folder) + u"*.*"_s, &names, 50);
    if (count == 0 || (forFile && count < 2))
        return {};
    const qsizetype left = DropMediaAndArchiveEntries(names, names.size(), ownEntry);
    if (left == 0)
        return {};
    return names;
}

qsizetype nonEmptyCount(const QStringList& names)
{
    return std::count_if(names.begin(), names.end(), [](const QString& name) { return !name.isEmpty(); });
}

enum class FileReferenceVerdict { None, Referenced, TestNames };

// Steps 1 to 4 of the reference test of a file: its candidates and bytes, and whether the names
// still have to be looked for.
FileReferenceVerdict prepareFileReferenceTest(const QString& path, QStringList* names, QByteArray* bytes)
{
    if (!HighSecurity || !isInsideAttachmentFolder(path))
        return FileReferenceVerdict::None;
    *names = referenceCandidates(GetPathFolder(path), GetPathFileName(path), true);
    if (names->isEmpty())
        return FileReferenceVerdict::None;
    bool ok = false;
    *bytes = readHtmlFileBytes(path, &ok);
    if (!ok || bytes->isEmpty())
        return FileReferenceVerdict::None;
    if (NavigateOutside && (!CheckMeToo || nonEmptyCount(*names) >= 2))
        return FileReferenceVerdict::Referenced;
    return FileReferenceVerdict::TestNames;
}

// The local path of a target: a "file:" URL's path, or the target itself; empty for a file
// address that names nothing here.
QString localHtmlPath(const QString& target)
{
    return platform::IsFileUrl(target) ? platform::LocalPathOfTarget(target) : target;
}

// The disarmed bytes of an HTML file, or empty: not HTML, nothing disarmed or kept by the user.
// unreadable is set for an HTML file that could not be read whole (missing, refused, larger than
// MaxReceiveMailLen) or a file address that names no local file.
QByteArray disarmedHtmlFile(const QString& target, bool* unreadable)
{
    *unreadable = false;
    const QString path = localHtmlPath(target);
    if (path.isEmpty()) {
        *unreadable = true;
        return {};
    }
    if (!IsHtmlFileName(GetPathExtension(path)))
        return {};
    bool ok = false;
    QByteArray bytes = readHtmlFileBytes(path, &ok);
    if (!ok) {
        *unreadable = true;
        return {};
    }
    if (!HasActiveHtmlContentA(bytes))
        return {};
    return bytes;
}

}  // namespace

bool HasActiveHtmlContent(QString& text)
{
    if (text.isEmpty())
        return false;
    bool changed = false;
    QString result = disarmed(text, &changed);
    if (!changed || userKeepsActiveContent())
        return false;
    text = result;
    return true;
}

bool HasActiveHtmlContentA(QByteArray& bytes)
{
    if (bytes.isEmpty())
        return false;
    // One byte per character: every marker is ASCII and no byte of a double-byte character is
    // "<", ">", "=", a quote or a blank, so tag boundaries read the same as on the bytes.
    QString text = QString::fromLatin1(bytes);
    if (!HasActiveHtmlContent(text))
        return false;
    bytes = text.toLatin1();
    return true;
}

QString HtmlFileHasActiveContent(const QString& path)
{
    const QByteArray bytes = HtmlFileHasActiveContentA(path);
    return bytes.isEmpty() ? QString() : MakeStringFromMbcs(bytes.constData(), bytes.size());
}

QByteArray HtmlFileHasActiveContentA(const QString& path)
{
    bool unreadable = false;
    return disarmedHtmlFile(path, &unreadable);
}

bool IsExecutableLink(const QString& target)
{
    if (target.size() < 3)
        return false;
    if (isOtherSchemeLink(target))
        return false;
    // A file address that names nothing on this machine cannot be shown to be harmless; a link of
    // another scheme ("mailto:") is no file at all.
    const QString path = platform::LocalPathOfTarget(target);
    if (path.isEmpty())
        return platform::IsFileUrl(target);
    return platform::IsProgramFile(path);
}

bool ConfirmExecutableLink(const QString& target)
{
    if (!IsExecutableLink(target))
        return true;
    return MessageBoxByStringId(ExecutableLinkQuestionStringId, MB_YESNO | MB_ICONWARNING | MB_DEFBUTTON2) == IDYES;
}

QString MakeSafeHtmlCopy(const QString& path, bool* failed)
{
    if (failed)
        *failed = false;
    if (path.size() < 3 || isOtherSchemeLink(path))
        return {};
    // An HTML file that cannot be read cannot be shown to hold no active content.
    bool unreadable = false;
    const QByteArray bytes = disarmedHtmlFile(path, &unreadable);
    if (bytes.isEmpty()) {
        if (failed)
            *failed = unreadable;
        return {};
    }
    const QString copy = workCopyPath();
    if (!ensureWorkFolder() || !WriteBufferToFile(copy, bytes, false)) {
        if (failed)
            *failed = true;
        return {};
    }
    return copy;
}

QString CopyReferencingHtmlToWork(const QString& path)
{
    if (path.size() < 3 || isOtherSchemeLink(path) || !IsHtmlFileName(GetPathExtension(path)))
        return {};
    if (GetHtmlFileIfAttachmentsReferenced(path).isEmpty())
        return {};
    const QString copy = workCopyPath();
    if (!ensureWorkFolder() || !CopyFileThroughMemory(copy, path))
        return {};
    return copy;
}

QString GetHtmlIfAttachmentsReferenced(const QString& html, const QString& folder)
{
    if (!HighSecurity || html.isEmpty())
        return {};
    const QStringList names = referenceCandidates(folder, QString(), false);
    if (names.isEmpty())
        return {};
    if (NavigateOutside)
        return html;
    return namesAnyFile<QString, QStringView>(StripForReferenceTest(html), names, false) ? html : QString();
}

QString GetHtmlFileIfAttachmentsReferenced(const QString& path)
{
    QStringList names;
    QByteArray bytes;
    const FileReferenceVerdict verdict = prepareFileReferenceTest(path, &names, &bytes);
    if (verdict == FileReferenceVerdict::None)
        return {};
    const QString text = MakeStringFromMbcs(bytes.constData(), bytes.size());
    if (verdict == FileReferenceVerdict::Referenced)
        return text;
    return namesAnyFile<QString, QStringView>(StripForReferenceTest(text), names, false) ? text : QString();
}

QByteArray GetHtmlFileBytesIfAttachmentsReferenced(const QString& path)
{
    QStringList names;
    QByteArray bytes;
    const FileReferenceVerdict verdict = prepareFileReferenceTest(path, &names, &bytes);
    if (verdict == FileReferenceVerdict::None)
        return {};
    if (verdict == FileReferenceVerdict::Referenced)
        return bytes;
    return namesAnyFile<QByteArray, QByteArrayView>(StripForReferenceTestA(bytes), names, true) ? bytes : QByteArray();
}

namespace {

template <typename Text>
Text WithoutBlanksPlusAndQuotes(const Text& text)
{
    Text result;
    result.reserve(text.size());
    for (const auto c : text) {
        const char16_t unit = header_text::UnitOf(c);
        if (unit >= 0x21 && unit != u'+' && unit != u'\'')
            result += c;
    }
    return result;
}

}  // namespace

QString StripForReferenceTest(const QString& text)
{
    return WithoutBlanksPlusAndQuotes(text);
}

QByteArray StripForReferenceTestA(const QByteArray& bytes)
{
    return WithoutBlanksPlusAndQuotes(bytes);
}

int ListFilesOfPattern(const QString& pattern, QStringList* names, int maximum)
{
    names->clear();
    const QString folder = GetPathFolder(pattern);
    QString wildcard = GetPathFileName(pattern);
    // "*.*" names every file, with an extension or without, as it always has.
    if (wildcard == u"*.*")
        wildcard = u"*"_s;
    const QStringList found = QDir(folder).entryList({wildcard}, QDir::Files | QDir::Hidden, QDir::Name);
    const qsizetype capacity = qsizetype(maximum) * 520 + 200;
    qsizetype used = 0;
    for (const QString& name : found) {
        if (names->size() >= maximum)
            break;
        used += name.size() + 1;
        if (used > capacity) {
            names->clear();
            return 0;
        }
        names->append(name);
    }
    return int(names->size());
}

void ClearWorkFolder()
{
    const QString& folder = DataFolders.workFolder;
    if (folder.size() + 3 < 12)
        return;
    const QStringList files = QDir(folder).entryList(QDir::Files | QDir::Hidden);
    for (const QString& name : files)
        QFile::remove(folder + name);
}
