#pragma once
// The recent-file list: the files last opened, the most recent first, kept in the profile's
// [Recent File List] section as File1, File2, ... A file opened again moves to the top; the list
// never holds a path twice and never more entries than its size.

#include <QString>
#include <QStringList>

inline constexpr char16_t kRecentFileListSection[] = u"Recent File List";
inline constexpr char16_t kRecentFileEntryFormat[] = u"File%1";
inline constexpr int kMaxRecentFileListSize = 16;

class CRecentFileList {
public:
    // size is cut to 1..kMaxRecentFileListSize.
    explicit CRecentFileList(int size);

    int Size() const { return size_; }
    const QStringList& Entries() const { return entries_; }

    // Puts the path at the top (as an absolute, cleaned path), taking it out of its old place;
    // the last entry drops off a full list. An empty path changes nothing.
    void Add(const QString& path);
    void Remove(int index);

    // Reads File1..File<size> of the profile; empty and repeated entries are skipped.
    void ReadList(const QString& profilePath);
    // Replaces the section by the entries, in order. False when the profile could not be read
    // whole (it is then left as it is) or could not be written.
    bool WriteList(const QString& profilePath) const;

    // The entry as the menu shows it: the name alone for a file of the current folder, else the
    // path shortened in its middle to at most kDisplayNameLength characters.
    static constexpr int kDisplayNameLength = 30;
    QString GetDisplayName(int index, const QString& currentFolder) const;
    // "&1 name" ... "&9 name", "1&0 name", then "11 name": the number as the mnemonic, an "&" of
    // the name doubled so that it shows.
    QStringList MenuTexts(const QString& currentFolder) const;

private:
    int size_;
    QStringList entries_;
};
