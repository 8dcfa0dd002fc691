#include "views/tree/folder_color_table.h"

#include "foundation/file_io.h"
#include "transport/account_table.h"

#include <QFile>
#include <QtEndian>

using namespace Qt::StringLiterals;

namespace {

// The path without its extension, then '/': where the folder's sub-folders lie.
QString BaseOf(const QString& relative)
{
    const qsizetype dot = relative.lastIndexOf(u'.');
    const qsizetype slash = relative.lastIndexOf(u'/');
    return (dot > slash ? relative.left(dot) : relative) + u'/';
}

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
    table.Reset();
    QFile file(FolderColorFilePath());
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray bytes = file.read(FolderColorTable::kMaxFileBytes);
    Reader reader(bytes);
    quint32 pairs = 0;
    if (!reader.U32(&pairs) || pairs > quint32(FolderColorTable::kAccountPairs) || reader.Left() < qsizetype(8 * pairs))
        return 0;
    for (quint32 i = 0; i < pairs; ++i) {
        reader.U32(&table.accountText[i]);
        reader.U32(&table.accountBackground[i]);
    }
    quint32 count = 0;
    if (!reader.U32(&count) || count > quint32(FolderColorTable::kMaxFolderEntries))
        return 1;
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
