/*
 * Turns the text of the user's link file into an ordered list of name and target pairs held by one
 * shared manager.
 */
#include "shell/help_links.h"

#include "foundation/file_io.h"

#include <QFileInfo>

using namespace Qt::StringLiterals;

void COhManeger::Parse(QStringView text)
{
    if (text.isEmpty())
        return;
    std::vector<Link> links;
    qsizetype lines = 0;
    for (QStringView line : text.tokenize(u'\n')) {
        // Skipped lines count too: after 100 lines, blank ones included, reading stops.
        if (++lines > kMaxLinks)
            break;
        if (line.endsWith(u'\r'))
            line.chop(1);
        const qsizetype tab = line.indexOf(u'\t');
        const QStringView name = tab < 0 ? line : line.left(tab);
        if (name.isEmpty())
            continue;
        QStringView target = tab < 0 ? QStringView() : line.mid(tab + 1);
        // Further fields are dropped: "a<TAB>b<TAB>c" gives target "b".
        if (const qsizetype second = target.indexOf(u'\t'); second >= 0)
            target = target.left(second);
        links.push_back({name.left(kMaxNameChars).toString(), target.left(kMaxTargetChars).toString()});
    }
    // Replaces the old list whole, so a non-empty text without any named line leaves no links.
    links_ = std::move(links);
}

void COhManeger::Load(const QString& templateFolder)
{
    const QString path = templateFolder + u"favor.txt"_s;
    if (!QFileInfo::exists(path))
        return;
    bool ok = false;
    const QString text = ReadUnicodeTextFile(path, kMaxFileBytes, &ok, true);
    if (ok)
        Parse(text);
}

COhManeger& TheOhManager()
{
    static COhManeger manager;
    return manager;
}
