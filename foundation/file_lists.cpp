#include "foundation/file_lists.h"

#include "foundation/paths.h"

#include <QDir>

#include <algorithm>

namespace {

// The path of a folder that still fits the 260-character buffers the callers keep.
constexpr int kMaxPath = 260;
constexpr int kMaxToken = 256;

struct FileSearch {
    QString folder;
    QStringList names;
    qsizetype next = 0;
};

FileSearch Search;

QStringList matchingFiles(const QString& pattern, QString* folder)
{
    *folder = GetPathFolder(pattern);
    const QString name = GetPathFileName(pattern);
    if (folder->isEmpty() || name.isEmpty())
        return {};
    return QDir(*folder).entryList({name}, QDir::Files | QDir::Hidden, QDir::Name);
}

int takeNext(FileSearch& search, QString* fullPath)
{
    if (search.next >= search.names.size()) {
        search = FileSearch();
        return 1;
    }
    if (fullPath)
        *fullPath = search.folder + search.names[search.next];
    ++search.next;
    return 0;
}

bool isBlank(QChar ch)
{
    return ch == u' ' || ch == u'\t';
}

}  // namespace

bool SetCurrentFolder(const QString& path, bool usePathFolder, QString* previous)
{
    if (previous) {
        const QString current = QDir::currentPath();
        if (current.size() >= kMaxPath)
            return false;
        *previous = current;
    }
    return QDir::setCurrent(usePathFolder ? GetPathFolder(path) : path);
}

int FindFirstFileInFolder(const QString& pattern, QString* fullPath)
{
    Search = FileSearch();
    Search.names = matchingFiles(pattern, &Search.folder);
    return takeNext(Search, fullPath);
}

int FindNextFileInFolder(QString* fullPath)
{
    return takeNext(Search, fullPath);
}

void CloseFileSearch()
{
    Search = FileSearch();
}

QString NormalizeFilePath(const QString& path)
{
    if (path.size() < 2 || !path.startsWith(u'/'))
        return path;
    FileSearch own;
    own.names = matchingFiles(path, &own.folder);
    QString found;
    return takeNext(own, &found) == 0 ? found : path;
}

void ReadQuotedToken(QStringView text, QString* token, int* consumed)
{
    QString collected;
    bool quoted = false;
    qsizetype i = 0;
    for (; i < text.size(); ++i) {
        const QChar ch = text[i];
        if (isBlank(ch) && !quoted)
            break;
        if (ch == u'"') {
            if (quoted && i + 1 < text.size() && text[i + 1] == u'"') {
                ++i;
            } else {
                quoted = !quoted;
                continue;
            }
        }
        collected += ch;
        if (collected.size() == kMaxToken) {
            ++i;
            break;
        }
    }
    if (token)
        *token = collected;
    if (consumed)
        *consumed = int(i);
}

int SplitFileList(const QString& text, QStringList* entries, int maximum, bool normalise)
{
    QStringList tokens;
    QStringView rest(text);
    while (tokens.size() < maximum) {
        while (!rest.isEmpty() && isBlank(rest.front()))
            rest = rest.mid(1);
        QString token;
        int consumed = 0;
        ReadQuotedToken(rest, &token, &consumed);
        if (token.isEmpty())
            break;
        tokens << token;
        rest = rest.mid(consumed);
    }
    // Several names count only when every one is an absolute path; otherwise the text is one name
    // that holds blanks.
    const bool allPaths = std::all_of(tokens.cbegin(), tokens.cend(),
                                      [](const QString& token) { return token.size() >= 2 && token.startsWith(u'/'); });
    if (tokens.size() < 2 || !allPaths)
        tokens = QStringList{text};
    if (normalise)
        for (QString& entry : tokens)
            entry = NormalizeFilePath(entry);
    if (entries)
        *entries = tokens;
    return int(tokens.size());
}

ByteBuffer AllocBlockNoThrow(qsizetype bytes)
{
    return AllocNoThrow(bytes);
}

ByteBuffer AllocMemNoThrow(qsizetype bytes)
{
    return AllocNoThrow(bytes);
}

bool RemoveFileQuietly(const QString& path)
{
    DeleteFileQuietly(path);
    return true;
}

bool PathExists(const QString& path)
{
    return FileExists(path);
}

QString GetFileNameOfPath(const QString& path)
{
    return GetPathFileName(path);
}

QString GetFolderOfPath(const QString& path)
{
    return GetPathFolder(path);
}

bool RenameFileIfTargetMissing(const QString& from, const QString& to)
{
    return MoveFileIfTargetAbsent(from, to);
}

int LastBackslashIndex(QStringView text, int length)
{
    return int(text.left(std::max(length, 0)).lastIndexOf(u'/'));
}

QString ToForwardSlashes(const QString& path)
{
    QString result = path;
    return result.replace(u'\\', u'/');
}

QString FixDoubleBackslashAfterDrive(const QString& path)
{
    return path.startsWith(u"//") ? path.mid(1) : path;
}

QString Unquote(const QString& text)
{
    QString result = text;
    if (result.startsWith(u'"'))
        result.remove(0, 1);
    if (result.endsWith(u'"'))
        result.chop(1);
    return result;
}
