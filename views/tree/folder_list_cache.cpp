/*
 * Carries the folder tree's contents from one run to the next as a single text, so that folder
 * listings and icon classes can be answered by string search. On saving, the used slots become
 * entries, the entries lines, and the lines UTF-16LE bytes; loading reverses the last step,
 * deletes the file and checks the text before returning it. The tree's two lookups strip the data
 * folder from a path and search m_strListCache, which has to hold a loaded text by then. Writer,
 * loader and both searches depend on the same line format and have to change together.
 */
#include "views/tree/folder_list_cache.h"

#include "foundation/file_io.h"
#include "foundation/mailer_settings.h"
#include "transport/account_table.h"
#include "views/tree/folder_tree.h"
#include "views/tree/folder_tree_model.h"

#include <QFile>
#include <QtEndian>

#include <vector>

using namespace Qt::StringLiterals;

namespace {

constexpr QStringView kLineEnd = u"\r\n";
constexpr QStringView kFolderFileExtension = u".ctx";
// Room kept free after each line or listed entry.
constexpr qsizetype kSpareChars = 10;

// Tells a real path match from one in the middle of a longer path; position 0 is tested first
// because no character precedes it.
bool IsLineStart(QStringView text, qsizetype at)
{
    return at == 0 || text[at - 1] == u'\n';
}

// A listed entry is a file of the directory asked for: no "." or ".." part, no empty part, no
// control character that a path joined from it could carry.
bool IsPlainRelativePath(QStringView relative)
{
    if (relative.isEmpty() || relative.startsWith(u'/'))
        return false;
    for (const QStringView part : relative.tokenize(u'/')) {
        if (part.isEmpty() || part == u"." || part == u"..")
            return false;
    }
    for (const QChar c : relative) {
        if (c.unicode() < 0x20)
            return false;
    }
    return true;
}

}  // namespace

QString FolderListCachePath()
{
    // Joined without a separator, so DataFolderPath() has to end in one.
    return DataFolderPath() + u"korvi.fst"_s;
}

QString FolderListCacheText(std::span<const FolderListCacheEntry> entries)
{
    QString text;
    text.reserve(kMaxFolderListCacheChars + 1000);
    for (const FolderListCacheEntry& entry : entries) {
        // The class has to fit the single digit of the line, and both searches need a path before
        // the tab.
        if (entry.iconClass < 0 || entry.iconClass > 3 || entry.relativePath.isEmpty())
            continue;
        // One entry too many drops the whole text, since a shortened list would hide folders. With
        // 409580 characters written, a path of 10 still passes (409600) and one of 11 does not.
        if (entry.relativePath.size() + text.size() + kSpareChars > kMaxFolderListCacheChars)
            return {};
        text += entry.relativePath;
        text += u'\t';
        text += QChar(u'0' + entry.iconClass);
        text += kLineEnd;
    }
    return text;
}

void WriteFolderListCache(const QString& text)
{
    const QString path = FolderListCachePath();
    if (!EnFolderStateSaving) {
        // An older file must not survive, or it would be read once the setting is on again.
        DeleteFolderListCache();
        return;
    }
    // Two bytes for each UTF-16 unit, in little-endian order whatever the machine's own order is.
    QByteArray bytes(text.size() * 2, Qt::Uninitialized);
    qToLittleEndian<quint16>(text.utf16(), text.size(), bytes.data());
    if (!WriteBufferToFile(path, bytes, false))
        DeleteFolderListCache();
}

void DeleteFolderListCache()
{
    QFile::remove(FolderListCachePath());
}

QString LoadFolderListCache()
{
    if (!EnFolderStateSaving)
        return {};
    QFile file(FolderListCachePath());
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // Longer than any cache the tree writes: what lies past the limit would be missing.
    const bool tooLong = file.size() > kMaxFolderListCacheBytes;
    const QByteArray bytes = file.read(kMaxFolderListCacheBytes);
    file.close();
    // Deleted before the text is judged, so a refused file is gone as well and no list is used for
    // two starts.
    DeleteFolderListCache();
    // An odd last byte is dropped by the division: 2049 bytes give 1024 characters.
    QString text(bytes.size() / 2, Qt::Uninitialized);
    qFromLittleEndian<quint16>(bytes.constData(), text.size(), text.data());
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    // A file cut by a crash or by the size limit ends inside a line: its last folders would be
    // missing from the tree, so the disk is read instead.
    if (tooLong || text.size() < kMinTrustedFolderListCacheChars || !text.endsWith(kLineEnd)
        || !text.contains(u"Account"_s, Qt::CaseInsensitive)
        || !text.contains(kFolderFileExtension, Qt::CaseInsensitive))
        return {};
    return text;
}

int IconClassInCacheText(QStringView cache, const QString& relativePath)
{
    if (cache.isEmpty() || relativePath.isEmpty())
        return -1;
    // The tab closes the key, so a path that merely begins with this one does not match.
    const QString key = relativePath + u'\t';
    // Folder names on the disk differ by case, so only the same path is the folder's line.
    for (qsizetype at = cache.indexOf(key); at >= 0; at = cache.indexOf(key, at + 1)) {
        if (!IsLineStart(cache, at))
            continue;
        const qsizetype digit = at + key.size();
        if (digit >= cache.size())
            return -1;
        // The low four bits of a digit character are its value: '2' is 0x32 and gives 2, while '7'
        // gives 7 and is refused.
        const int iconClass = cache[digit].unicode() & 0x0F;
        return iconClass > 3 ? -1 : iconClass;
    }
    return -1;
}

// Entries are appended as they are found, so after a negative result out may already hold some of
// them and must not be taken as a listing.
int ListFolderFilesInCacheText(QStringView cache, const QString& relativeDirectory, QStringList* out,
                               qsizetype capacity)
{
    if (cache.isEmpty() || relativeDirectory.isEmpty())
        return kCacheListingUnusable;
    const QString accounts = DataFolderPath();
    int count = 0;
    qsizetype written = 0;
    qsizetype from = 0;
    while (from < cache.size()) {
        const qsizetype match = cache.indexOf(relativeDirectory, from);
        // No further match is a valid answer, even with a count of 0; only the negative codes say
        // that the cache could not answer.
        if (match < 0)
            return count;
        const qsizetype tab = cache.indexOf(u'\t', match);
        const qsizetype cr = cache.indexOf(u'\r', match);
        // In a line without a tab the search runs on to a later line's tab, which then lies behind
        // this line's CR.
        if (tab < 0 || cr < 0 || cr < tab)
            return kCacheListingUnusable;
        // Steps over CR LF to the next line before any check can skip this one. For
        // "Acc/In/Sub.ctx", tab, digit at position 0 the CR is at 16 and the search resumes at 18.
        from = cr + 2;
        // The directory's name inside another folder's path (a folder of the same name further
        // down) is not this directory.
        if (!IsLineStart(cache, match))
            continue;
        const QStringView relative = cache.mid(match, tab - match);
        if (!IsPlainRelativePath(relative))
            return kCacheListingUnusable;
        // Relies on the directory's closing '/': for "Acc/In/" the search starts at 7, so
        // "Acc/In/Sub.ctx" passes and "Acc/In/Sub/X.ctx" is skipped.
        if (relative.indexOf(u'/', relativeDirectory.size()) >= 0)
            continue;  // a folder deeper down
        if (relative.size() < 4 || !relative.endsWith(kFolderFileExtension, Qt::CaseInsensitive))
            return kCacheListingUnusable;
        const QString entry = accounts + relative.toString();
        // Counts as if the entries lay in one buffer, each with its NUL. With 20-character entries
        // and a capacity of 51 the second just fits (21 + 30) and the third does not (42 + 30).
        if (written + entry.size() + kSpareChars > capacity)
            return kCacheListingTooSmall;
        out->append(entry);
        written += entry.size() + 1;
        ++count;
    }
    return count;
}

void CFolderTree::BuildFolderListCache(QString* text) const
{
    std::vector<FolderListCacheEntry> entries;
    entries.reserve(kSlotCount);
    for (int slot = 0; slot < kSlotCount; ++slot) {
        const FolderSlot entry = GetFolderSlot(slot);
        if (!entry.used || !entry.item || entry.path.isEmpty())
            continue;
        const QString relative = StripDataFolderPrefix(entry.path);
        if (relative.isEmpty())
            continue;
        // The class comes from the image the item shows now; one outside 0 to 3 is dropped later
        // by FolderListCacheText.
        entries.push_back({relative, GetIconClassOfImage(entry.item->image)});
    }
    *text = FolderListCacheText(entries);
}

void CFolderTree::SaveFolderListCache() const
{
    QString text;
    if (EnFolderStateSaving)
        BuildFolderListCache(&text);
    // Called with the setting off too, because that call is what removes the old file.
    WriteFolderListCache(text);
}

int CFolderTree::GetIconClassFromCache(const QString& path) const
{
    if (path.isEmpty() || m_strListCache.isEmpty())
        return -1;
    return IconClassInCacheText(m_strListCache, StripDataFolderPrefix(path));
}

int CFolderTree::ListFolderFilesFromCache(const QString& prefix, QStringList* out, qsizetype capacity) const
{
    // A listing needs both settings, the fill flag and a loaded text, whereas the icon lookup
    // above needs only the text.
    if (!EnFolderStateSaving || !ListUpFromFst || !m_bFillFromListCache || m_strListCache.isEmpty())
        return kCacheListingUnusable;
    const QString relative = StripDataFolderPrefix(prefix);
    if (relative.isEmpty())
        return kCacheListingUnusable;
    return ListFolderFilesInCacheText(m_strListCache, relative, out, capacity);
}
