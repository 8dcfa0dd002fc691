#include "mail/html_image_references.h"

#include "foundation/mailer_settings.h"

#include <algorithm>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

// Case is ignored; a blank at the end of the pattern also matches any control character, so
// "<IMG " finds a tag whose name is followed by a tab or a line break.
bool TagPatternAt(QStringView text, qsizetype pos, QStringView pattern)
{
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
    while (pos < tagEnd && (text[pos].unicode() < 33 || text[pos] == u'=' || text[pos] == u'"')) {
        quoted = quoted || text[pos] == u'"';
        ++pos;
    }
    const char16_t limit = quoted ? 32 : 33;
    qsizetype end = pos;
    while (end < tagEnd && text[end] != u'"' && text[end].unicode() >= limit)
        ++end;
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
        if (IsAbsoluteReference(text)) {
            recorded.append(QString());
            return;
        }
        recorded.append(text.toString());
        replacements.push_back({value.start, value.length, prefix + base + text.toString()});
    };

    const QStringView text(html);
    const qsizetype body = FindTag(text, 0, u"<BODY ");
    if (body >= 0)
        visit(FindAttributeValue(text, body, u"BACKGROUND"));
    for (qsizetype tag = FindTag(text, 0, u"<IMG "); tag >= 0 && recorded.size() < kMaxImages;
         tag = FindTag(text, tag + 1, u"<IMG "))
        visit(FindAttributeValue(text, tag, u"SRC"));

    std::sort(replacements.begin(), replacements.end(),
              [](const Replacement& a, const Replacement& b) { return a.start < b.start; });
    QString result;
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

CFindReplaceManeger& TheFindReplaceManager()
{
    static CFindReplaceManeger manager;
    return manager;
}
