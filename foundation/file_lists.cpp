/*
 * Turns a text of file names into paths, steps through the files that match a pattern, changes the
 * current folder and reads a range of lines out of a file. SplitFileList cuts the text with
 * ReadQuotedToken and can send each entry through NormalizeFilePath, which runs a private search.
 * FindFirstFileInFolder and FindNextFileInFolder instead share one variable, so the first must
 * come before the second, and a new first call drops the names still left. Several small functions
 * only pass on to the path, file and allocation routines.
 */
#include "foundation/file_lists.h"

#include "foundation/line_ends.h"
#include "foundation/paths.h"
#include "foundation/text_conversions.h"
#include "platform/code_page_932.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cstring>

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

// The names are listed once, in name order, so a file made later is not found and one deleted
// meanwhile is still returned.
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
    // A default-made search has no names and ends here too, so after the reset each further call
    // gives 1 until a new search starts.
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
        // Tested before anything is changed: on this failure both *previous and the current folder
        // stay as they were.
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
    // A search of its own, so that one in progress through FindNextFileInFolder keeps its place.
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
    // For the text "a ""b"" c" d the token is a "b" c and i stops at 11, on the blank before d;
    // the blanks inside the quotation marks are kept.
    for (; i < text.size(); ++i) {
        const QChar ch = text[i];
        if (isBlank(ch) && !quoted)
            break;
        if (ch == u'"') {
            if (quoted && i + 1 < text.size() && text[i + 1] == u'"') {
                // Steps over the second mark of the pair; ch still holds the first, which is added
                // below.
                ++i;
            } else {
                quoted = !quoted;
                continue;
            }
        }
        collected += ch;
        if (collected.size() == kMaxToken) {
            // The break skips the loop's own increment, so the character just kept is counted
            // here.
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
    // The text /a/my file.eml splits into /a/my and file.eml; the second is not absolute, so the
    // whole text becomes the one entry. An empty text also gives one (empty) entry, so the result
    // is never 0.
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
    // A negative length is raised to 0, so nothing is searched and the result is -1.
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
    // The end is tested after the start has been cut, so a text of a single quotation mark loses
    // it once and becomes empty.
    if (result.startsWith(u'"'))
        result.remove(0, 1);
    if (result.endsWith(u'"'))
        result.chop(1);
    return result;
}

namespace {
// The head of a file whose kind is tested, as the text readers test it.
constexpr qint64 kTextKindProbeBytes = 4096;
}  // namespace

std::optional<QString> ReadFileLineRange(const QString& path, qint64 firstLine, qint64 lineCount)
{
    const QFileInfo info(path);
    if (path.isEmpty() || !info.isFile() || firstLine < 0 || lineCount < 0)
        return std::nullopt;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    // peek leaves the read position at the start, so the loop below still sees the file from its
    // first byte.
    const QByteArray head = file.peek(kTextKindProbeBytes);
    int lineEnd = 0;
    if (DetectTextKind(head.constData(), head.size(), &lineEnd, false) != TextKindUtf16) {
        file.close();
        const ByteBuffer bytes = ReadLinesFromFile(path, firstLine, lineCount);
        return bytes ? platform::Cp932BytesToString(QByteArrayView(bytes.data(), bytes.length())) : QString();
    }
    // The folders' message files are UTF-16: a line ends at an LF unit, not at any 0x0A byte. The
    // LFs are found by memchr in large pieces, so a line millions down costs one pass over the
    // bytes before it; the piece size is even, so a unit never straddles two pieces.
    constexpr qint64 kPieceBytes = qint64(1) << 20;
    QByteArray piece(kPieceBytes, Qt::Uninitialized);
    QByteArray bytes;
    qint64 line = 0;
    const qint64 endLine = firstLine + lineCount;
    while (line < endLine) {
        const qint64 got = file.read(piece.data(), kPieceBytes);
        if (got < 0)
            return std::nullopt;
        if (got == 0)
            break;
        const char* const begin = piece.constData();
        const char* const end = begin + got;
        // Where the wanted bytes begin in this piece, null while there are none. A piece that
        // starts inside the range is wanted from its first byte; this also serves firstLine 0,
        // which the count of LFs below never equals.
        const char* taken = line >= firstLine ? begin : nullptr;
        for (const char* at = begin; at < end && line < endLine;) {
            const void* found = std::memchr(at, '\n', size_t(end - at));
            if (!found)
                break;
            const char* lf = static_cast<const char*>(found);
            at = lf + 1;
            // A line end is the byte 0A at an even offset followed by 00. U+0A41 is stored as 41
            // 0A, with the 0A at an odd offset, and U+010A as 0A 01; neither ends a line.
            if ((lf - begin) % 2 != 0 || at >= end || *at != '\0')
                continue;
            ++at;
            ++line;
            // line counts the LFs passed. With firstLine 2 and lineCount 3, copying starts after
            // the second LF and stops after the fifth, which is included.
            if (line == firstLine) {
                taken = at;
            } else if (line == endLine && taken) {
                bytes.append(taken, at - taken);
                taken = nullptr;
            }
        }
        if (taken)
            bytes.append(taken, end - taken);
    }
    QString text(bytes.size() / 2, Qt::Uninitialized);
    // Units are put together low byte first, whatever the byte order of the machine. Without uchar
    // a byte from 0x80 up could be sign-extended: E9 00 would give FFE9 instead of 00E9.
    for (qsizetype i = 0; i < text.size(); ++i)
        text[i] = QChar(char16_t(uchar(bytes[2 * i]) | uchar(bytes[2 * i + 1]) << 8));
    if (firstLine == 0 && text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    text.replace(QChar(0), u' ');
    return text;
}
