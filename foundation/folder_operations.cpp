/*
 * Lists folders by wildcard pattern and builds folder creation, copying, moving and guarded
 * removal on those listings. readEntries takes a snapshot of one folder. The list routines pass it
 * through a ListBuilder that enforces the caller's capacity, while the shared enumeration keeps it
 * in one static state and hands out a name per call. Copiers and removers list first and act
 * afterwards, so an overflowing list stops them before they touch the files it was to name. The
 * shared enumeration has no lock and belongs to one thread; the two window callbacks are guarded
 * by a mutex.
 */
#include "foundation/folder_operations.h"

#include "foundation/data_folder.h"
#include "foundation/mailer_settings.h"
#include "foundation/message_box.h"
#include "foundation/paths.h"
#include "platform/file.h"
#include "platform/modal.h"
#include "resources/string_ids.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <mutex>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

constexpr int kMaxPathLevels = 30;
// Files are copied in pieces of 1 MiB, so memory use does not grow with the file.
constexpr qint64 kCopyChunkBytes = 1 << 20;

// Other covers sockets, pipes and devices. Neither the folder nor the file listings return them,
// so a folder holding one is not emptied and its rmdir fails.
enum class EntryKind { Folder, File, Other };

struct Entry {
    QString name;
    EntryKind kind;
};

// '*' any run, '?' any one character; names match with case.
bool wildcardMatch(QStringView name, QStringView pattern)
{
    qsizetype n = 0;
    qsizetype p = 0;
    // Position of the last '*' met, or -1 before the first. Only this one is ever retried. For
    // "abcbd" against "a*bd", the first 'b' fits but 'c' is not 'd', so the star takes on "b",
    // then "bc", and the rest matches.
    qsizetype starPattern = -1;
    qsizetype starName = 0;
    while (n < name.size()) {
        if (p < pattern.size() && (pattern[p] == u'?' || pattern[p] == name[n])) {
            ++n;
            ++p;
        } else if (p < pattern.size() && pattern[p] == u'*') {
            starPattern = p++;
            starName = n;
        } else if (starPattern >= 0) {
            // Mismatch after a star: the star swallows one more character and the pattern is tried
            // again from just behind it.
            p = starPattern + 1;
            n = ++starName;
        } else {
            return false;
        }
    }
    // The name is used up, and stars left over may stand for nothing, so "ab" matches "ab*".
    while (p < pattern.size() && pattern[p] == u'*')
        ++p;
    return p == pattern.size();
}

// A final ".*" also matches a name without any extension, so "*.*" lists every entry.
bool matchesPattern(QStringView name, QStringView pattern)
{
    if (wildcardMatch(name, pattern))
        return true;
    // "README" fails "*.*" for want of a dot but matches the "*" that remains; "notes.*" takes
    // "notes" in the same way.
    return pattern.endsWith(u".*") && wildcardMatch(name, pattern.chopped(2));
}

QString patternFolder(const QString& pattern)
{
    return pattern.left(pattern.lastIndexOf(u'/') + 1);
}

QString patternName(const QString& pattern)
{
    return pattern.mid(pattern.lastIndexOf(u'/') + 1);
}

// The entries of the pattern's folder whose names match, in name order, each classified without
// following links.
std::vector<Entry> readEntries(const QString& pattern)
{
    std::vector<Entry> entries;
    const QString name = patternName(pattern);
    // A pattern ending in '/' has no name part and lists nothing.
    if (name.isEmpty())
        return entries;
    const QString folder = patternFolder(pattern);
    // A bare pattern reads the current folder, while the callers' prefix stays empty, so their
    // results stay relative.
    const QDir dir(folder.isEmpty() ? u"."_s : folder);
    // Hidden and System entries must be asked for, or a remover would miss dot files and dangling
    // links and its rmdir would fail. IgnoreCase affects only the sorting, not the match.
    const QFileInfoList infos = dir.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                                                  QDir::Name | QDir::IgnoreCase);
    for (const QFileInfo& info : infos) {
        if (!matchesPattern(info.fileName(), name))
            continue;
        EntryKind kind = EntryKind::Other;
        // The link test has to come first: isDir follows links, and a linked folder classed as
        // Folder would lead the tree walks out of the tree.
        if (info.isSymLink() || info.isFile())
            kind = EntryKind::File;
        else if (info.isDir())
            kind = EntryKind::Folder;
        entries.push_back({info.fileName(), kind});
    }
    return entries;
}

// A list being filled: refuses an entry once the used characters reach the reserve.
class ListBuilder {
public:
    // Keeps a reference to the caller's list and starts counting at zero, so the list must be
    // empty and must outlive the builder.
    ListBuilder(QStringList& out, qsizetype capacity) : out_(out), capacity_(capacity) {}
    bool add(const QString& entry)
    {
        // Tests where the entry would begin, not where it ends: with capacity 409600 entries are
        // refused once 409339 characters are used. A capacity of 261 or less refuses even the
        // first one.
        if (used_ >= capacity_ - kListPathReserve)
            return false;
        out_.append(entry);
        // The extra one counts the entry's terminator.
        used_ += entry.size() + 1;
        return true;
    }
    qsizetype used() const { return used_; }
    qsizetype remaining() const { return capacity_ - used_; }
    // Takes back the entries added after a mark (a listing that overflowed part-way).
    void truncate(qsizetype entryCount, qsizetype used)
    {
        // Both values must have been read from count() and used() at the same moment, or the
        // accounting no longer fits the list.
        out_.resize(entryCount);
        used_ = used;
    }
    qsizetype count() const { return out_.size(); }

private:
    QStringList& out_;
    qsizetype capacity_;
    qsizetype used_ = 0;
};

// Adds the direct subfolders that match and returns their number. On overflow it returns -1 and
// leaves those already added in the list. Full paths end in '/', so a pattern can be appended to
// them directly.
qsizetype appendSubfolders(const QString& pattern, ListBuilder& list, bool fullPath)
{
    const QString folder = patternFolder(pattern);
    qsizetype added = 0;
    for (const Entry& entry : readEntries(pattern)) {
        if (entry.kind != EntryKind::Folder)
            continue;
        if (!list.add(fullPath ? folder + entry.name + u'/' : entry.name))
            return -1;
        ++added;
    }
    return added;
}

qsizetype appendFiles(const QString& pattern, ListBuilder& list)
{
    const QString folder = patternFolder(pattern);
    qsizetype added = 0;
    for (const Entry& entry : readEntries(pattern)) {
        if (entry.kind != EntryKind::File)
            continue;
        if (!list.add(folder + entry.name))
            return -1;
        ++added;
    }
    return added;
}

// Walks the tree breadth first, using out itself as the queue; out must be the very list that the
// builder fills. The pattern's name part selects only the first level, and below it every folder
// is taken.
qsizetype appendFolderTree(const QString& folderPattern, QStringList& out, ListBuilder& list)
{
    const qsizetype start = out.size();
    if (appendSubfolders(folderPattern, list, true) < 0)
        return -1;
    // The size is read again on each pass because the body appends. With b/ and c/ on top and d/
    // in b/, the order is b/, c/, b/d/, so parents precede their children.
    for (qsizetype i = start; i < out.size(); ++i) {
        if (appendSubfolders(out[i] + u"*.*"_s, list, true) < 0)
            return -1;
    }
    return out.size() - start;
}

void showTooManyEntries()
{
    MessageBoxById(TooManyEntriesStringId, MB_OK);
}

// The state of the one shared enumeration.
struct SharedFind {
    bool open = false;
    // A snapshot taken at the start, so deleting or adding files between two calls does not
    // disturb the enumeration.
    std::vector<Entry> entries;
    size_t next = 0;
    QString folder;
    QStringList patterns;
    qsizetype patternIndex = 0;
};

SharedFind& sharedFind()
{
    static SharedFind find;
    return find;
}

void startShared(const QString& pattern)
{
    // Replaces whatever enumeration is running; the remaining entries of the earlier one are
    // dropped.
    SharedFind& find = sharedFind();
    find.entries = readEntries(pattern);
    find.next = 0;
    find.folder = patternFolder(pattern);
    find.open = true;
}

// The next entry of the kind; at the end the enumeration closes.
bool nextShared(EntryKind kind, QString& name)
{
    SharedFind& find = sharedFind();
    while (find.open && find.next < find.entries.size()) {
        // Entries of another kind are stepped over for good, so asking for folders and then for
        // files in one enumeration misses the files already passed.
        const Entry& entry = find.entries[find.next++];
        if (entry.kind == kind) {
            name = entry.name;
            return true;
        }
    }
    CloseSharedFind();
    return false;
}

int nextSharedFolder(QString& out, bool fullPath)
{
    QString name;
    // The shared calls return 0 with a name and 1 at the end, when out is left as it was.
    if (!nextShared(EntryKind::Folder, name))
        return 1;
    out = fullPath ? sharedFind().folder + name + u'/' : name;
    return 0;
}

int nextSharedFile(QString& out)
{
    QString name;
    if (!nextShared(EntryKind::File, name))
        return 1;
    out = sharedFind().folder + name;
    return 0;
}

// Guards both callbacks below, since a std::function must not be read while another thread assigns
// it.
std::mutex uiHooksMutex;
OverwriteQuestion overwriteQuestion;
WaitCursorSwitch waitCursorSwitch;

class WaitCursor {
public:
    WaitCursor()
    {
        std::lock_guard lock(uiHooksMutex);
        // Keeps its own copy, so the switch that was turned on is also the one turned off, even if
        // SetWaitCursorSwitch replaces it meanwhile. It is called here with the mutex held and
        // therefore must not set either callback itself.
        switch_ = waitCursorSwitch;
        if (switch_)
            switch_(true);
    }
    ~WaitCursor()
    {
        if (switch_)
            switch_(false);
    }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;

private:
    WaitCursorSwitch switch_;
};

// Copies one file over the target. The new content replaces the target in one rename, so a
// failed copy leaves the old target as it was; with durable it is on the disk before the rename.
// A link in the target's place is not written through: the copy would land outside the folder.
bool copyFileReplacing(const QString& source, const QString& target, bool durable)
{
    // Has to precede the exists() test below, which answers false for a dangling link and would
    // take the name as free.
    if (QFileInfo(target).isSymLink())
        return false;
    platform::File in;
    if (!in.open(source, platform::File::Mode::Read))
        return false;
    if (!durable && !QFileInfo::exists(target)) {
        // A copy into a free name, with the source kept: nothing is lost if the machine stops
        // before the copy reaches the disk, so it is written as a plain copy is, without waiting
        // for the disk file by file. A failed copy leaves no half file.
        platform::File out;
        if (!out.open(target, platform::File::Mode::CreateReadWrite))
            return false;
        QByteArray chunk(kCopyChunkBytes, Qt::Uninitialized);
        for (;;) {
            const qint64 n = in.read(chunk.data(), chunk.size());
            if (n == 0)
                return true;
            if (n < 0 || !out.write(chunk.constData(), n)) {
                out.close();
                // The name was free when checked, so what goes is the part written here.
                QFile::remove(target);
                return false;
            }
        }
    }
    // Reached for a durable copy or a taken name. Every early return below leaves before commit(),
    // the step that puts the new content in place.
    platform::FileReplacement out;
    if (!out.begin(target))
        return false;
    QByteArray chunk(kCopyChunkBytes, Qt::Uninitialized);
    for (;;) {
        const qint64 n = in.read(chunk.data(), chunk.size());
        if (n < 0)
            return false;
        if (n == 0)
            break;
        if (!out.content().write(chunk.constData(), n))
            return false;
    }
    return out.commit();
}

// The removers' guard: only the accounts folder and what lies in it may go.
bool isRemovableFolder(const QString& folder)
{
    const QString& accounts = DataFolders.accountFolder;
    // An empty accounts path must be refused explicitly, because every string starts with the
    // empty string. The required final '/' is what RemoveFolderWithFiles later cuts off.
    if (folder.isEmpty() || !folder.endsWith(u'/') || folder == u"/" || accounts.isEmpty()
        || !folder.startsWith(accounts))
        return false;
    // The prefix test alone would let "Account/../x/" through. The empty component after the last
    // '/' is accepted.
    for (const QStringView component : QStringView(folder).mid(accounts.size()).split(u'/')) {
        if (component == u"." || component == u"..")
            return false;
    }
    // A link on the way must not lead out of the accounts folder.
    const QString resolvedFolder = QFileInfo(folder).canonicalFilePath();
    const QString resolvedAccounts = QFileInfo(accounts).canonicalFilePath();
    // canonicalFilePath is empty for a path that does not exist, so a missing folder is refused
    // too.
    if (resolvedFolder.isEmpty() || resolvedAccounts.isEmpty())
        return false;
    // Canonical paths carry no final '/'; without adding it, "/d/Account2" would count as lying in
    // "/d/Account".
    return resolvedFolder == resolvedAccounts || resolvedFolder.startsWith(resolvedAccounts + u'/');
}

void pruneLogFolder(const QString& folder, qsizetype capacity)
{
    if (folder.isEmpty())
        return;
    QStringList files;
    const qsizetype count = ListMatchingFiles(folder + u"*.mbx"_s, files, capacity);
    // An overflowed listing arrives as -1 and normally ends here too, so nothing is deleted on the
    // strength of a partial list.
    if (count <= AllowedLogCount)
        return;
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    std::vector<std::pair<qint64, QString>> byTime;
    for (const QString& file : std::as_const(files)) {
        const QDateTime modified = QFileInfo(file).lastModified();
        // A file whose time cannot be read counts as modified now, which puts it among the newest,
        // the last to be deleted.
        byTime.emplace_back(modified.isValid() ? modified.toSecsSinceEpoch() : now, file);
    }
    std::stable_sort(byTime.begin(), byTime.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    // Newest come first, so with a limit of 2 and five files the indexes 2 to 4, the three oldest,
    // are deleted.
    for (size_t i = size_t(std::max(AllowedLogCount, 0)); i < byTime.size(); ++i)
        DeleteFileQuietly(byTime[i].second);
}

}  // namespace

int FindFirstFolderShared(const QString& pattern, QString& out, bool fullPath)
{
    startShared(pattern);
    return nextSharedFolder(out, fullPath);
}

int FindNextFolderShared(QString& out, bool fullPath)
{
    return nextSharedFolder(out, fullPath);
}

int FindFirstFileEntryShared(const QString& pattern, QString& out)
{
    startShared(pattern);
    return nextSharedFile(out);
}

int FindNextFileEntryShared(QString& out)
{
    return nextSharedFile(out);
}

int StartSharedFileFind(const QString& pattern, QString& out)
{
    SharedFind& find = sharedFind();
    find.patterns = {pattern};
    find.patternIndex = 0;
    return FindFirstFileEntryShared(pattern, out);
}

int FindNextFileOfPatterns(QString& out)
{
    if (nextSharedFile(out) == 0)
        return 0;
    SharedFind& find = sharedFind();
    while (find.patternIndex + 1 < find.patterns.size()) {
        ++find.patternIndex;
        if (FindFirstFileEntryShared(find.patterns[find.patternIndex], out) == 0)
            return 0;
    }
    return 1;
}

void CloseSharedFind()
{
    // The patterns stay untouched: nextShared closes at the end of each pattern, and
    // FindNextFileOfPatterns still reads them after that.
    SharedFind& find = sharedFind();
    find.open = false;
    find.entries.clear();
    find.next = 0;
}

qsizetype ListSubfolders(const QString& pattern, QStringList& out, qsizetype capacity, bool fullPath)
{
    out.clear();
    ListBuilder list(out, capacity);
    return appendSubfolders(pattern, list, fullPath);
}

qsizetype ListFolderTree(const QString& folderPattern, QStringList& out, qsizetype capacity)
{
    out.clear();
    ListBuilder list(out, capacity);
    return appendFolderTree(folderPattern, out, list);
}

qsizetype ListMatchingFiles(const QString& pattern, QStringList& out, qsizetype capacity)
{
    out.clear();
    ListBuilder list(out, capacity);
    return appendFiles(pattern, list);
}

qsizetype ListMatchingFilesInTree(const QString& pattern, QStringList& out, qsizetype capacity)
{
    out.clear();
    ListBuilder list(out, capacity);
    qsizetype total = appendFiles(pattern, list);
    if (total < 0) {
        showTooManyEntries();
        return -1;
    }
    QStringList folders;
    // The folders have a list and capacity of their own, so they use up none of the caller's room.
    // If they overflow, those that fitted are still searched.
    ListBuilder folderList(folders, kFolderListCapacity);
    const bool foldersComplete = appendFolderTree(patternFolder(pattern) + u"*.*"_s, folders, folderList) >= 0;
    const QString name = patternName(pattern);
    qsizetype listed = 0;
    for (const QString& folder : std::as_const(folders)) {
        if (list.remaining() < kListPathReserve)
            break;
        const qsizetype entriesBefore = list.count();
        const qsizetype usedBefore = list.used();
        const qsizetype added = appendFiles(folder + name, list);
        // A folder is listed whole or not at all: its partial entries are taken back, so total
        // agrees with out.
        if (added < 0) {
            list.truncate(entriesBefore, usedBefore);
            break;
        }
        total += added;
        ++listed;
    }
    // Folders left out bring the message, but the result is still the number of files in out; -1
    // comes only from the pattern's own folder.
    if (!foldersComplete || listed < folders.size())
        showTooManyEntries();
    return total;
}

bool CreateFolderPath(const QString& path)
{
    QStringList levels;
    if (SplitPathLevels(path, levels, kMaxPathLevels) == 0)
        return false;
    for (const QString& level : std::as_const(levels)) {
        // Existing levels are passed over. A failure stops the loop and leaves the levels created
        // so far.
        if (!IsExistingFolder(level) && !platform::CreateFolder(level))
            return false;
    }
    return true;
}

qsizetype OrderPathsByDepth(qsizetype count, const QStringList& list, QStringList& out)
{
    // Cleared before the input is read, so out must not be the same object as list.
    out.clear();
    std::vector<std::pair<qsizetype, QString>> byDepth;
    const qsizetype n = std::min(count, list.size());
    for (qsizetype i = 0; i < n; ++i) {
        // Depth is the number of slashes: "/a/b/" has 3, "/a/" has 2, and "a/" with 1 is dropped.
        // A subfolder has more than its parent and so sorts ahead of it.
        const qsizetype depth = list[i].count(u'/');
        if (depth >= 2)
            byDepth.emplace_back(depth, list[i]);
    }
    std::stable_sort(byDepth.begin(), byDepth.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    for (auto& [depth, path] : byDepth)
        out.append(std::move(path));
    return out.size();
}

void SetOverwriteQuestion(OverwriteQuestion question)
{
    std::lock_guard lock(uiHooksMutex);
    overwriteQuestion = std::move(question);
}

void SetWaitCursorSwitch(WaitCursorSwitch cursorSwitch)
{
    std::lock_guard lock(uiHooksMutex);
    waitCursorSwitch = std::move(cursorSwitch);
}

bool RemoveFolderWithFiles(const QString& folder, bool onlyFolder)
{
    if (!isRemovableFolder(folder))
        return false;
    const QString withoutSeparator = folder.chopped(1);
    if (!onlyFolder) {
        QStringList files;
        if (ListMatchingFiles(folder + u"*.*"_s, files, kFolderListCapacity) < 0) {
            showTooManyEntries();
            return false;
        }
        // The outcome of the deletions shows in the rmdir below, which fails while anything is
        // left in the folder.
        DeleteFiles(files);
    }
    return QDir().rmdir(withoutSeparator);
}

bool RemoveFolderTree(const QString& folder, bool onlyFolders)
{
    if (!isRemovableFolder(folder))
        return false;
    QStringList folders;
    if (ListFolderTree(folder + u"*.*"_s, folders, kFolderListCapacity) < 0) {
        showTooManyEntries();
        return false;
    }
    QStringList deepestFirst;
    OrderPathsByDepth(folders.size(), folders, deepestFirst);
    bool allRemoved = true;
    for (const QString& sub : std::as_const(deepestFirst)) {
        // A failure does not stop the loop; the other folders are still removed, each passing the
        // guard again.
        if (!RemoveFolderWithFiles(sub, onlyFolders))
            allRemoved = false;
    }
    // The call stands before allRemoved on purpose: the other way round, one failed subfolder
    // would skip the top folder altogether.
    return RemoveFolderWithFiles(folder, onlyFolders) && allRemoved;
}

void PruneLogMailboxes()
{
    if (!DeleteOverCountedLog)
        return;
    // Room for 2000 paths whose names have up to 19 characters, plus 1024. A receive folder path
    // of 40 characters gives 60 * 2000 + 1024 = 121024, used for both folders.
    const qsizetype capacity = (DataFolders.receiveLogFolder.size() + 20) * 2000 + 1024;
    pruneLogFolder(DataFolders.receiveLogFolder, capacity);
    pruneLogFolder(DataFolders.sendLogFolder, capacity);
}

int AskToOverwrite(const QString& target, const QString& shownName, bool copying)
{
    if (!FileExists(target))
        return 0;
    OverwriteQuestion question;
    {
        std::lock_guard lock(uiHooksMutex);
        // Copied out so that the mutex is not held while the question is on screen.
        question = overwriteQuestion;
    }
    platform::ModalRequest request;
    request.kind = platform::ModalRequest::Kind::Dialog;
    request.text = u"CAskToOverwriteDialog"_s;
    request.caption = u"上書きの確認"_s;
    request.run = [question, shownName, copying] { return question ? question(shownName, copying) : 3; };
    const int answer = platform::RunModal(request);
    // An answer outside 0 to 3 counts as cancel, so an unexpected result never overwrites a file.
    return answer >= 0 && answer <= 3 ? answer : 3;
}

bool CopyFolderFiles(const QString& target, const QString& source, bool ask, int& choice, bool move)
{
    choice = 0;
    if (!target.endsWith(u'/') || !source.endsWith(u'/') || !CreateFolderPath(target))
        return false;
    QStringList files;
    if (ListMatchingFiles(source + u"*.*"_s, files, kFolderListCapacity) < 0) {
        showTooManyEntries();
        return false;
    }
    bool allDone = true;
    // Carries the last answer from file to file: 1 ends the asking, whereas after 0 or 2 the next
    // file is asked about again.
    int current = 0;
    for (const QString& file : std::as_const(files)) {
        // A link is not followed: what it points at does not belong to the folder.
        if (QFileInfo(file).isSymLink())
            continue;
        const QString name = GetPathFileName(file);
        const QString targetFile = target + name;
        if (ask && current != 1) {
            current = AskToOverwrite(targetFile, name, !move);
            // Cancelling leaves allDone as it is, so a caller learns of it only through choice. A
            // skipped file is no failure either.
            if (current == 3)
                break;
        }
        if (current == 2) {
            current = 0;
            continue;
        }
        // A move deletes the source next: its copy must be on the disk first.
        if (!copyFileReplacing(file, targetFile, move)) {
            allDone = false;
            continue;
        }
        // When the source cannot be deleted both files remain, and the move is reported as
        // incomplete.
        if (move && !DeleteFileQuietly(file))
            allDone = false;
    }
    choice = (current == 1 || current == 3) ? current : 0;
    return allDone;
}

bool CopyFolderTree(const QString& target, const QString& source, bool move)
{
    if (!target.endsWith(u'/') || !source.endsWith(u'/'))
        return false;
    WaitCursor waitCursor;
    QStringList folders;
    // The folder list is complete before the first copy, so folders the copy creates do not join
    // it.
    if (ListFolderTree(source + u"*.*"_s, folders, kFolderListCapacity) < 0) {
        showTooManyEntries();
        return false;
    }
    bool ask = true;
    bool allDone = true;
    int choice = 0;
    for (const QString& folder : std::as_const(folders)) {
        if (folder.size() < source.size())
            continue;
        // The part behind source is put onto target: with source "/a/s/" and target "/b/t/",
        // "/a/s/x/" goes to "/b/t/x/". The call creates that folder, so empty folders are copied
        // too. A move deletes files only and leaves the source folders standing.
        if (!CopyFolderFiles(target + folder.mid(source.size()), folder, ask, choice, move))
            allDone = false;
        if (ask && choice == 3)
            return false;
        // "Overwrite all" given in one folder holds for all that follow.
        if (choice == 1)
            ask = false;
    }
    if (!CopyFolderFiles(target, source, ask, choice, move))
        allDone = false;
    // The source's own files come last, and a cancel there shows only in choice, so it is tested
    // here.
    return allDone && !(ask && choice == 3);
}
