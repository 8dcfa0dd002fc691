/*
 * Finds image references by scanning HTML for tags and rewrites them in two directions. For
 * display, relative values get a base folder in front, and files inside that folder are entered in
 * allowedImages_. For sending, a local reference becomes a "cid:" id only when its file is in that
 * set, so a display rewrite or AllowInlineImage has to come first. The set is guarded by
 * allowedMutex_ and holds resolved paths. Both rewrites collect replacements by their offset in
 * the original text and splice them in afterwards.
 */
#include "mail/html_image_references.h"

#include "foundation/address_text.h"
#include "foundation/mailer_settings.h"
#include "foundation/message_box.h"
#include "mail/html_text.h"
#include "resources/string_ids.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

// Case is ignored; a blank at the end of the pattern also matches any control character, so
// "<IMG " finds a tag whose name is followed by a tab or a line break.
bool TagPatternAt(QStringView text, qsizetype pos, QStringView pattern)
{
    // This test keeps the index pos + i in the loop inside the text.
    if (pattern.size() > text.size() - pos)
        return false;
    for (qsizetype i = 0; i < pattern.size(); ++i) {
        const QChar want = pattern[i];
        const QChar have = text[pos + i];
        if (i == pattern.size() - 1 && want == u' ' && (have == u' ' || have.unicode() < 0x20))
            continue;
        if (have.toCaseFolded() != want.toCaseFolded())
            return false;
    }
    return true;
}

qsizetype FindTag(QStringView text, qsizetype from, QStringView pattern)
{
    for (qsizetype at = text.indexOf(u'<', from); at >= 0; at = text.indexOf(u'<', at + 1)) {
        if (TagPatternAt(text, at, pattern))
            return at;
    }
    return -1;
}

struct AttributeValue {
    qsizetype start = -1;  // -1: the tag has no such attribute
    qsizetype length = 0;
};

// The value of the attribute in the tag that starts at tagStart; never past the tag's ">".
AttributeValue FindAttributeValue(QStringView text, qsizetype tagStart, QStringView attribute)
{
    qsizetype tagEnd = text.indexOf(u'>', tagStart);
    if (tagEnd < 0)
        tagEnd = text.size();
    const QStringView tag = text.sliced(tagStart, tagEnd - tagStart);
    const qsizetype name = tag.indexOf(attribute, 0, Qt::CaseInsensitive);
    if (name < 0)
        return {};
    qsizetype pos = tagStart + name + attribute.size();
    bool quoted = false;
    // Skips any run of blanks, control characters, "=" and quotes between the name and the value,
    // and remembers whether a quote was among them.
    while (pos < tagEnd && (text[pos].unicode() < 33 || text[pos] == u'=' || text[pos] == u'"')) {
        quoted = quoted || text[pos] == u'"';
        ++pos;
    }
    // A blank (32) may stand in a quoted value but ends an unquoted one: SRC="my pic.gif" gives
    // all 10 characters, SRC=my pic.gif gives "my". Other control characters end both.
    const char16_t limit = quoted ? 32 : 33;
    qsizetype end = pos;
    while (end < tagEnd && text[end] != u'"' && text[end].unicode() >= limit)
        ++end;
    // A present but empty attribute gives a valid start and length 0, which callers can tell from
    // the start of -1 for a missing one.
    return {pos, end - pos};
}

bool IsRemoteReference(QStringView value)
{
    return value.contains(u"ftp://") || value.contains(u"http://") || value.contains(u"https://");
}

// A value the display rewrite leaves alone: a file URL, a drive path ("C:...") or an absolute path.
bool IsAbsoluteReference(QStringView value)
{
    return value.contains(u"file://") || (value.size() > 1 && value[1] == u':') || value.startsWith(u'/');
}

// The path with ".", ".." and links resolved, so that two spellings of one file compare equal.
QString ComparablePath(const QString& path)
{
    // canonicalFilePath returns an empty string for a file that does not exist. The cleaned
    // absolute path then stands in, with "." and ".." resolved but links left as they are.
    const QString canonical = QFileInfo(path).canonicalFilePath();
    return canonical.isEmpty() ? QDir::cleanPath(QFileInfo(path).absoluteFilePath()) : canonical;
}

// A stretch of the original text and what takes its place. The offsets refer to the unchanged
// html, so they stay valid while further replacements are collected.
struct Replacement {
    qsizetype start;
    qsizetype length;
    QString text;
};

}  // namespace

QString CFindReplaceManeger::RewriteImagesForDisplay(const QString& html, QStringList* values,
                                                     const QString& baseFolder, int* count) const
{
    QStringList recorded;
    std::vector<Replacement> replacements;
    QString base = baseFolder;
    // After this, base is empty or ends with a slash, so a relative value can simply be appended
    // to it.
    if (!base.isEmpty() && !base.endsWith(u'/'))
        base += u'/';
    // A file URL of an absolute path: "file://" + "/folder/...".
    const QString prefix = AddFileUrlPrefix ? u"file://"_s : QString();

    auto visit = [&](AttributeValue value) {
        if (value.start < 0 || value.length == 0)
            return;
        const QStringView text = QStringView(html).sliced(value.start, value.length);
        if (IsRemoteReference(text))
            return;
        // An absolute value stays as it is in the html but takes an empty entry in the list, so it
        // counts towards the total and the limit. A remote value takes no entry.
        if (IsAbsoluteReference(text)) {
            recorded.append(QString());
            return;
        }
        recorded.append(text.toString());
        replacements.push_back({value.start, value.length, prefix + base + text.toString()});
        // The message's own images may go out again with a reply or forward; a value that leads
        // out of its folder may not.
        const QString file = ComparablePath(base + text.toString());
        // The added slash keeps out a neighbour whose name merely begins alike: with the base
        // "/mail/1/", the file "/mail/12/a.gif" does not match. Since ComparablePath has already
        // resolved "..", a value such as "../x.gif" does not match either.
        if (!base.isEmpty() && file.startsWith(ComparablePath(base) + u'/'))
            allowImage(file);
    };

    const QStringView text(html);
    // A bare "<BODY>" does not match this pattern, but it has no attribute to rewrite either.
    const qsizetype body = FindTag(text, 0, u"<BODY ");
    if (body >= 0)
        visit(FindAttributeValue(text, body, u"BACKGROUND"));
    // The background is already in the count here. Once kMaxImages entries are recorded, the
    // remaining tags keep their text.
    for (qsizetype tag = FindTag(text, 0, u"<IMG "); tag >= 0 && recorded.size() < kMaxImages;
         tag = FindTag(text, tag + 1, u"<IMG "))
        visit(FindAttributeValue(text, tag, u"SRC"));

    // The background is visited first even if an image tag stands before the body tag. The splice
    // below needs ascending starts, or a slice would get a negative length.
    std::sort(replacements.begin(), replacements.end(),
              [](const Replacement& a, const Replacement& b) { return a.start < b.start; });
    QString result;
    // This is the exact final size, as each replacement keeps its old value and gains only the
    // prefix and the base.
    result.reserve(html.size() + qsizetype(replacements.size()) * (base.size() + prefix.size()));
    qsizetype copied = 0;
    for (const Replacement& replacement : replacements) {
        result += text.sliced(copied, replacement.start - copied);
        result += replacement.text;
        copied = replacement.start + replacement.length;
    }
    result += text.sliced(copied);
    if (values)
        *values = recorded;
    if (count)
        *count = int(recorded.size());
    return result;
}

void CFindReplaceManeger::AllowInlineImage(const QString& path)
{
    allowImage(path);
}

// Const because RewriteImagesForDisplay, itself const, records through it; the set and its mutex
// therefore have to be mutable.
void CFindReplaceManeger::allowImage(const QString& path) const
{
    if (path.isEmpty())
        return;
    // The path is resolved before the lock is taken, so that file system access does not hold up
    // other threads.
    const QString comparable = ComparablePath(path);
    const std::lock_guard lock(allowedMutex_);
    allowedImages_.insert(comparable);
}

bool CFindReplaceManeger::IsInlineImageAllowed(const QString& path) const
{
    if (path.isEmpty())
        return false;
    const QString comparable = ComparablePath(path);
    const std::lock_guard lock(allowedMutex_);
    return allowedImages_.count(comparable) > 0;
}

// Afterwards no local reference passes IsInlineImageAllowed until a display rewrite or
// AllowInlineImage fills the set again.
void CFindReplaceManeger::ClearAllowedInlineImages()
{
    const std::lock_guard lock(allowedMutex_);
    allowedImages_.clear();
}

// Returns the index behind the tag's ">", or the text's length when there is none, so that a scan
// can go on from there. The value is empty for a missing and for an empty SRC alike; a
// valuePosition of -1 marks the missing one.
qsizetype CFindReplaceManeger::ScanImgTag(const QString& html, qsizetype tagStart, QString* value,
                                          qsizetype* valuePosition) const
{
    const AttributeValue found = FindAttributeValue(html, tagStart, u"SRC");
    if (value)
        *value = found.start < 0 ? QString() : html.mid(found.start, found.length);
    if (valuePosition)
        *valuePosition = found.start;
    const qsizetype end = html.indexOf(u'>', tagStart);
    return end < 0 ? html.size() : end + 1;
}

qsizetype CFindReplaceManeger::ScanBodyTag(const QString& html, qsizetype tagStart, QString* value,
                                           qsizetype* valuePosition) const
{
    const AttributeValue found = FindAttributeValue(html, tagStart, u"BACKGROUND");
    if (value)
        *value = found.start < 0 ? QString() : html.mid(found.start, found.length);
    if (valuePosition)
        *valuePosition = found.start;
    const qsizetype end = html.indexOf(u'>', tagStart);
    return end < 0 ? html.size() : end + 1;
}

namespace {

// The local file a reference names, as the sending rewrite reads it.
QString ReferencedFile(QStringView value)
{
    // Percent escapes are decoded first, so FileUrlToPath works on plain characters.
    // HasLocalInlineImages and RewriteImagesForSending both read references through here, which
    // keeps their answers in step.
    return FileUrlToPath(PercentDecode(value.toString()), true);
}

}  // namespace

// Applies the same tests as RewriteImagesForSending without changing anything, and stops at the
// first reference that passes.
bool CFindReplaceManeger::HasLocalInlineImages(const QString& html) const
{
    const QStringView text(html);
    auto carries = [&](AttributeValue value) {
        if (value.start < 0 || value.length == 0)
            return false;
        const QStringView reference = text.sliced(value.start, value.length);
        return !IsRemoteReference(reference) && IsInlineImageAllowed(ReferencedFile(reference));
    };
    const qsizetype body = FindTag(text, 0, u"<BODY ");
    if (body >= 0 && carries(FindAttributeValue(text, body, u"BACKGROUND")))
        return true;
    for (qsizetype tag = FindTag(text, 0, u"<IMG "); tag >= 0; tag = FindTag(text, tag + 1, u"<IMG "))
        if (carries(FindAttributeValue(text, tag, u"SRC")))
            return true;
    return false;
}

QString CFindReplaceManeger::RewriteImagesForSending(const QString& html, QStringList* paths, QStringList* ids,
                                                     int* count) const
{
    QStringList collectedPaths;
    QStringList collectedIds;
    std::vector<Replacement> replacements;
    const QStringView text(html);
    auto visit = [&](AttributeValue value) {
        // Only references that are really replaced count towards the limit here; remote images and
        // files outside the allowed set do not use it up.
        if (value.start < 0 || value.length == 0 || collectedPaths.size() >= kMaxImages)
            return;
        const QStringView reference = text.sliced(value.start, value.length);
        if (IsRemoteReference(reference))
            return;
        const QString file = ReferencedFile(reference);
        if (!IsInlineImageAllowed(file))
            return;
        // Paths and ids grow together, so ids[i] belongs to paths[i]. A file that is referenced
        // twice gets two ids and two entries.
        const QString id = MakeUniqueName(false);
        collectedPaths.append(file);
        collectedIds.append(id);
        replacements.push_back({value.start, value.length, u"cid:"_s + id});
    };
    if (!html.isEmpty()) {
        const qsizetype body = FindTag(text, 0, u"<BODY ");
        if (body >= 0)
            visit(FindAttributeValue(text, body, u"BACKGROUND"));
        for (qsizetype tag = FindTag(text, 0, u"<IMG "); tag >= 0 && collectedPaths.size() < kMaxImages;
             tag = FindTag(text, tag + 1, u"<IMG "))
            visit(FindAttributeValue(text, tag, u"SRC"));
    }
    std::sort(replacements.begin(), replacements.end(),
              [](const Replacement& a, const Replacement& b) { return a.start < b.start; });
    QString result;
    qsizetype copied = 0;
    for (const Replacement& replacement : replacements) {
        result += text.sliced(copied, replacement.start - copied);
        result += replacement.text;
        copied = replacement.start + replacement.length;
    }
    result += text.sliced(copied);
    if (collectedPaths.size() >= kMaxImages)
        MessageBoxByStringId(TooManyImagesStringId, MB_OK | MB_ICONWARNING);
    // Each result pointer may be null when the caller does not need that result.
    if (paths)
        *paths = collectedPaths;
    if (ids)
        *ids = collectedIds;
    if (count)
        *count = int(collectedPaths.size());
    return result;
}

CFindReplaceManeger& TheFindReplaceManager()
{
    // Display and sending have to share this one object, because the set of allowed images lives
    // in it.
    static CFindReplaceManeger manager;
    return manager;
}
