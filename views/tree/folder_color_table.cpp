/*
 * Holds the folder colours and display order in memory and converts them to and from one
 * little-endian file. Loading replaces the table; lookups and edits then work on that shared
 * instance, turning full paths into relative ones before they compare. The file holds three
 * sections in a fixed sequence: account colour pairs, folder entries, order paths. The reading and
 * writing code must agree on it, as nothing in the file marks where a section starts. Of the
 * edits, only the colour rename saves by itself.
 */
#include "views/tree/folder_color_table.h"

#include "foundation/file_io.h"
#include "foundation/file_lists.h"
#include "foundation/message_box.h"
#include "foundation/paths.h"
#include "platform/beep.h"
#include "transport/account_table.h"

#include <QFile>
#include <QtEndian>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

// The path without its extension, then '/': where the folder's sub-folders lie.
QString BaseOf(const QString& relative)
{
    // A dot counts only after the last slash: "a/b.ctx" gives "a/b/", while "a.b/c" keeps its dot
    // and gives "a.b/c/".
    const qsizetype dot = relative.lastIndexOf(u'.');
    const qsizetype slash = relative.lastIndexOf(u'/');
    return (dot > slash ? relative.left(dot) : relative) + u'/';
}

// A forward cursor over the file's bytes. It keeps a reference, so the byte array must outlive it.
// A failed read leaves the position where it was.
class Reader {
public:
    explicit Reader(const QByteArray& bytes) : bytes_(bytes) {}
    bool U32(quint32* out)
    {
        if (bytes_.size() - pos_ < 4)
            return false;
        *out = qFromLittleEndian<quint32>(bytes_.constData() + pos_);
        pos_ += 4;
        return true;
    }
    // A UTF-16 string up to its NUL; false when the NUL is missing.
    bool String(QString* out)
    {
        out->clear();
        // Needs two whole bytes for each unit, so an odd last byte ends the loop as a missing NUL.
        // By then the output may hold part of the text.
        for (qsizetype at = pos_; bytes_.size() - at >= 2; at += 2) {
            const char16_t c = qFromLittleEndian<quint16>(bytes_.constData() + at);
            if (c == 0) {
                pos_ = at + 2;
                return true;
            }
            out->append(QChar(c));
        }
        return false;
    }
    qsizetype Left() const { return bytes_.size() - pos_; }

private:
    const QByteArray& bytes_;
    qsizetype pos_ = 0;
};

// The directory of a relative path, with its '/'; the directory itself for one ending in '/'.
QString DirectoryOf(const QString& relative)
{
    // Without a slash lastIndexOf gives -1, so left(0) returns an empty directory, which stands
    // for the top level.
    return relative.left(relative.lastIndexOf(u'/') + 1);
}

// An order entry lies directly in the directory: it begins with it and goes no further down.
// Exact, as the folder slots compare: names on the disk differ by case.
bool LiesDirectlyIn(const QString& entry, const QString& directory)
{
    // The search for a further slash starts behind the directory: for "a/", "a/b.ctx" matches and
    // "a/b/c.ctx" does not. With an empty directory, entries without any slash match.
    return entry.startsWith(directory) && entry.indexOf(u'/', directory.size()) < 0;
}

QString FolderNameOf(const QString& entry)
{
    // Only the last extension goes: "a/b.c.ctx" gives "b.c".
    const QString name = entry.mid(entry.lastIndexOf(u'/') + 1);
    const qsizetype dot = name.lastIndexOf(u'.');
    return dot >= 0 ? name.left(dot) : name;
}

bool IsAccountIndex(int account)
{
    return account >= 0 && account < FolderColorTable::kAccountPairs;
}

constexpr QStringView kTooManyOrderedFoldersText
    = u"表示順を指定するフォルダ数が多過ぎます。不要なものを削除してから、再度実行してください。";

void PutU32(QByteArray* out, quint32 value)
{
    char bytes[4];
    qToLittleEndian(value, bytes);
    out->append(bytes, 4);
}

void PutString(QByteArray* out, const QString& text)
{
    for (const QChar c : text) {
        char bytes[2];
        qToLittleEndian(quint16(c.unicode()), bytes);
        out->append(bytes, 2);
    }
    // The terminator is a full UTF-16 unit, two zero bytes, as the reader expects.
    out->append(2, '\0');
}

}  // namespace

void FolderColorTable::Reset()
{
    accountText.fill(0xFFFFFFFFu);
    accountBackground.fill(0xFFFFFFFFu);
    folders.clear();
    order.clear();
}

FolderColorTable& TheFolderColorTable()
{
    static FolderColorTable table;
    return table;
}

QString FolderColorFilePath()
{
    return DataFolderPath() + u"korvi.fcr"_s;
}

int LoadFolderColors()
{
    FolderColorTable& table = TheFolderColorTable();
    // Cleared before the file is opened, so a missing file leaves every colour unset and both
    // lists empty instead of keeping old values.
    table.Reset();
    QFile file(FolderColorFilePath());
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    // At most 2 MiB is read; a longer file is cut there and its last record is handled like that
    // of a truncated one.
    const QByteArray bytes = file.read(FolderColorTable::kMaxFileBytes);
    Reader reader(bytes);
    quint32 pairs = 0;
    // The count is checked before it is multiplied, so 8 * pairs is at most 400. The length check
    // here is what lets the loop ignore the results of its reads. With fewer than 50 pairs the
    // remaining accounts stay unset.
    if (!reader.U32(&pairs) || pairs > quint32(FolderColorTable::kAccountPairs) || reader.Left() < qsizetype(8 * pairs))
        return 0;
    for (quint32 i = 0; i < pairs; ++i) {
        reader.U32(&table.accountText[i]);
        reader.U32(&table.accountBackground[i]);
    }
    quint32 count = 0;
    if (!reader.U32(&count) || count > quint32(FolderColorTable::kMaxFolderEntries))
        return 1;
    // Gathered in a local list and stored only when complete: a record cut short leaves the table
    // without folder entries, while the account colours already read are kept. The order list
    // below works the same way.
    QList<FolderColorEntry> folders;
    for (quint32 i = 0; i < count; ++i) {
        FolderColorEntry entry;
        if (!reader.String(&entry.path) || !reader.U32(&entry.text) || !reader.U32(&entry.background))
            return 1;
        folders << entry;
    }
    table.folders = folders;
    if (!reader.U32(&count) || count > quint32(FolderColorTable::kMaxOrderEntries))
        return 1;
    QStringList order;
    for (quint32 i = 0; i < count; ++i) {
        QString path;
        if (!reader.String(&path))
            return 1;
        // An empty path ends the list early; the paths before it are still taken.
        if (path.isEmpty())
            break;
        order << path;
    }
    table.order = order;
    return 1;
}

void SaveFolderColors()
{
    const FolderColorTable& table = TheFolderColorTable();
    QByteArray bytes;
    // All 50 pairs are written, set or not, so this section takes 4 + 400 bytes.
    PutU32(&bytes, FolderColorTable::kAccountPairs);
    for (int i = 0; i < FolderColorTable::kAccountPairs; ++i) {
        PutU32(&bytes, table.accountText[size_t(i)]);
        PutU32(&bytes, table.accountBackground[size_t(i)]);
    }
    PutU32(&bytes, quint32(table.folders.size()));
    for (const FolderColorEntry& entry : table.folders) {
        PutString(&bytes, entry.path);
        PutU32(&bytes, entry.text);
        PutU32(&bytes, entry.background);
    }
    PutU32(&bytes, quint32(table.order.size()));
    for (const QString& path : table.order)
        PutString(&bytes, path);
    WriteBufferToFile(FolderColorFilePath(), bytes, false);
}

int RenameFolderColors(const QString& oldPath, const QString& newPath)
{
    FolderColorTable& table = TheFolderColorTable();
    const QString oldRelative = StripDataFolderPrefix(oldPath);
    const QString newRelative = StripDataFolderPrefix(newPath);
    if (oldRelative.isEmpty() || newRelative.isEmpty() || table.folders.isEmpty())
        return 0;
    // Both bases end in a slash, so renaming "a/b.ctx" to "a/c.ctx" turns "a/b/d.ctx" into
    // "a/c/d.ctx" but leaves "a/bc.ctx" alone.
    const QString oldBase = BaseOf(oldRelative);
    const QString newBase = BaseOf(newRelative);
    bool changed = false;
    for (FolderColorEntry& entry : table.folders) {
        if (entry.path == oldRelative) {
            entry.path = newRelative;
            changed = true;
        } else if (entry.path.startsWith(oldBase)) {
            entry.path = newBase + entry.path.mid(oldBase.size());
            changed = true;
        }
    }
    if (changed)
        SaveFolderColors();
    return changed ? 1 : 0;
}

void RenameFolderInOrder(const QString& oldPath, const QString& newPath)
{
    const QString oldRelative = StripDataFolderPrefix(oldPath);
    const QString newRelative = StripDataFolderPrefix(newPath);
    if (oldRelative.isEmpty() || newRelative.isEmpty())
        return;
    for (QString& entry : TheFolderColorTable().order) {
        if (entry.compare(oldRelative, Qt::CaseInsensitive) == 0) {
            entry = newRelative;
            return;
        }
    }
}

void GetFolderColors(int account, quint32* accountText, quint32* accountBackground, const QString& folder,
                     quint32* folderText, quint32* folderBackground)
{
    *accountText = *accountBackground = *folderText = *folderBackground = 0xFFFFFFFFu;
    if (!IsAccountIndex(account))
        return;
    const FolderColorTable& table = TheFolderColorTable();
    *accountText = table.accountText[size_t(account)];
    *accountBackground = table.accountBackground[size_t(account)];
    // Without a folder only the account's colours are filled in.
    if (folder.isEmpty())
        return;
    const QString relative = StripDataFolderPrefix(folder);
    for (const FolderColorEntry& entry : table.folders) {
        if (entry.path == relative) {
            *folderText = entry.text;
            *folderBackground = entry.background;
            return;
        }
    }
}

void SetFolderColors(int account, quint32 accountText, quint32 accountBackground, const QString& folder,
                     quint32 folderText, quint32 folderBackground)
{
    // A bad account index drops the folder colours as well, not just the account's.
    if (!IsAccountIndex(account))
        return;
    FolderColorTable& table = TheFolderColorTable();
    table.accountText[size_t(account)] = accountText;
    table.accountBackground[size_t(account)] = accountBackground;
    if (folder.isEmpty())
        return;
    const QString relative = StripDataFolderPrefix(folder);
    const auto found
        = std::find_if(table.folders.begin(), table.folders.end(), [&](const auto& e) { return e.path == relative; });
    // Unset in both colours means no entry at all, which frees a place in the limited list. One
    // set colour is enough to keep it.
    if (folderText == 0xFFFFFFFFu && folderBackground == 0xFFFFFFFFu) {
        if (found != table.folders.end())
            table.folders.erase(found);
        return;
    }
    const FolderColorEntry entry{relative, folderText, folderBackground};
    if (found != table.folders.end()) {
        *found = entry;
        return;
    }
    // Reached only for a path without an entry, so plain updates never look at the disk. The first
    // entry whose file is gone is reused even while the list still has room, and the beep comes
    // only when all 200 files exist.
    const auto stale = std::find_if(table.folders.begin(), table.folders.end(),
                                    [](const auto& e) { return !FileExists(MakeDataFolderPath(e.path)); });
    if (stale != table.folders.end())
        *stale = entry;
    else if (table.folders.size() < FolderColorTable::kMaxFolderEntries)
        table.folders.append(entry);
    else
        platform::RefusalBeep();
}

int GetFolderOrderIndex(const QString& path)
{
    const QStringList& order = TheFolderColorTable().order;
    if (path.isEmpty() || order.isEmpty())
        return -1;
    // The position is in the whole list across all directories, so it is useful for comparing
    // siblings rather than as a rank among them.
    return int(order.indexOf(StripDataFolderPrefix(path)));
}

QStringList GetSiblingOrder(const QString& path)
{
    QStringList names;
    const QStringList& order = TheFolderColorTable().order;
    if (path.isEmpty() || order.isEmpty())
        return names;
    const QString directory = DirectoryOf(StripDataFolderPrefix(path));
    for (const QString& entry : order) {
        // The directory test comes first, so the disk is asked only about siblings.
        if (LiesDirectlyIn(entry, directory) && FileExists(MakeDataFolderPath(entry)))
            names.append(FolderNameOf(entry));
    }
    return names;
}

void ClearSiblingOrder(const QString& path)
{
    const QString directory = DirectoryOf(StripDataFolderPrefix(path));
    // Entries of deeper directories stay, and the rest keep their relative order.
    TheFolderColorTable().order.removeIf([&](const QString& entry) { return LiesDirectlyIn(entry, directory); });
}

void SetSiblingOrder(const QString& path, const QStringList& names)
{
    if (path.isEmpty())
        return;
    QStringList& order = TheFolderColorTable().order;
    // The directory's old entries count too: they are removed only once the new ones fit.
    if (order.size() + names.size() > FolderColorTable::kMaxOrderEntries) {
        MessageBoxText(kTooManyOrderedFoldersText.toString(), MB_OK);
        return;
    }
    // Old entries must go before the new ones are appended, or a folder would be listed twice and
    // its old position found first. Empty names therefore just clear the directory's order.
    ClearSiblingOrder(path);
    const QString directory = DirectoryOf(StripDataFolderPrefix(path));
    for (const QString& name : names) {
        if (order.size() >= FolderColorTable::kMaxOrderEntries)
            break;
        // Puts back the directory and extension that GetSiblingOrder strips, so its result can be
        // rearranged and passed in here. The group moves to the end of the list, which leaves the
        // order within other directories unchanged.
        order.append(directory + name + u".ctx"_s);
    }
}
