// The recent-file list and its place in the profile.

#include "app/recent_file_list.h"

#include "platform/profile.h"

#include <QDir>
#include <QFileInfo>
#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

QString EntryKey(int number)
{
    return QString::fromUtf16(kRecentFileEntryFormat).arg(number);
}

QString NormalisedPath(const QString& path)
{
    // absoluteFilePath anchors a relative name at the process's current folder and cleanPath folds
    // "." and ".." parts, so one file named in two ways gives one text. Symbolic links are not
    // resolved: two links to the same file stay two entries.
    return QDir::cleanPath(QFileInfo(path).absoluteFilePath());
}

// The path with folders taken out of its middle: the first folder, "...", and as many of the last
// parts as fit; the file name alone when even that does not fit.
QString AbbreviatedPath(const QString& path, int length)
{
    if (path.size() <= length)
        return path;
    const QStringList parts = path.split(u'/');
    const QString fileName = parts.last();
    const QString head = parts.size() > 2 && path.startsWith(u'/') ? u"/"_s + parts[1] + u"/..."_s : u"..."_s;
    QString tail = u"/"_s + fileName;
    if (head.size() + tail.size() > length)
        return fileName;
    // Runs from the folder next to the file name towards the root and stops at index 2: part 0 is
    // the empty text before the leading slash, and part 1 is already in the head.
    for (qsizetype i = parts.size() - 2; i > 1; --i) {
        const QString longer = u"/"_s + parts[i] + tail;
        if (head.size() + longer.size() > length)
            break;
        tail = longer;
    }
    return head + tail;
}

}  // namespace

// A size of 0 becomes 1 and 40 becomes 16, so Add has room for at least the entry it has just put
// in.
CRecentFileList::CRecentFileList(int size) : size_(std::clamp(size, 1, kMaxRecentFileListSize)) {}

void CRecentFileList::Add(const QString& path)
{
    if (path.isEmpty())
        return;
    const QString entry = NormalisedPath(path);
    entries_.removeAll(entry);
    entries_.prepend(entry);
    while (entries_.size() > size_)
        entries_.removeLast();
}

void CRecentFileList::Remove(int index)
{
    if (index >= 0 && index < entries_.size())
        entries_.removeAt(index);
}

void CRecentFileList::ReadList(const QString& profilePath)
{
    entries_.clear();
    const platform::ProfileFile profile = platform::ProfileFile::Load(profilePath);
    const QString section = QString::fromUtf16(kRecentFileListSection);
    // A missing number does not end the reading: with File1 and File3 present, File3 becomes the
    // second entry.
    for (int number = 1; number <= size_; ++number) {
        const QString path = profile.Value(section, EntryKey(number)).value_or(QString());
        // Of repeated paths the lowest number wins, which is the more recent place. Paths are
        // compared as stored, without NormalisedPath.
        if (!path.isEmpty() && !entries_.contains(path))
            entries_.append(path);
    }
}

bool CRecentFileList::WriteList(const QString& profilePath) const
{
    bool readable = false;
    platform::ProfileFile profile = platform::ProfileFile::Load(profilePath, &readable);
    if (!readable)
        return false;
    // Entries beyond the list's size (a larger count last time) must not come back.
    const QString section = QString::fromUtf16(kRecentFileListSection);
    profile.RemoveSection(section);
    profile.AddSection(section);
    for (qsizetype i = 0; i < entries_.size(); ++i)
        profile.SetValue(section, EntryKey(int(i) + 1), entries_[i]);
    return profile.Save(profilePath);
}

QString CRecentFileList::GetDisplayName(int index, const QString& currentFolder) const
{
    if (index < 0 || index >= entries_.size())
        return {};
    const QString& path = entries_[index];
    const QFileInfo info(path);
    // Both sides are cleaned, so a trailing slash on the current folder makes no difference.
    if (!currentFolder.isEmpty() && QDir::cleanPath(info.absolutePath()) == QDir::cleanPath(currentFolder))
        return info.fileName();
    return AbbreviatedPath(path, kDisplayNameLength);
}

QStringList CRecentFileList::MenuTexts(const QString& currentFolder) const
{
    QStringList texts;
    for (int i = 0; i < entries_.size(); ++i) {
        const int number = i + 1;
        QString prefix;
        if (number < 10)
            prefix = u"&%1 "_s.arg(number);
        else if (number == 10)
            prefix = u"1&0 "_s;
        else
            prefix = u"%1 "_s.arg(number);
        // The doubling comes after the shortening, so the length limit counts the characters
        // shown. The prefix keeps its single "&": "R&D.txt" in first place gives "&1 R&&D.txt".
        texts << prefix + GetDisplayName(i, currentFolder).replace(u'&', u"&&"_s);
    }
    return texts;
}
