#include "rules/search/quick_search.h"

#include "foundation/data_folder.h"
#include "foundation/frame_settings.h"
#include "foundation/message_box.h"
#include "foundation/paths.h"
#include "foundation/text_conversions.h"
#include "mail/folder_paths.h"
#include "resources/string_ids.h"
#include "rules/search/find_replace_maneger_a.h"
#include "transport/account_table.h"

#include <QDir>

using namespace Qt::StringLiterals;

namespace {

// The folder that a pattern's folder part names, with its trailing '/'.
QString PatternFolder(const QString& pattern)
{
    return GetPathFolder(pattern);
}

}  // namespace

// The names in the folder that the file part matches, in name order. "*.*" takes every file,
// with or without an extension. Links to folders are not followed.
QStringList StartSharedFind(const QString& folder, const QString& filePart)
{
    QDir dir(folder);
    if (filePart != kAllFilesPart)
        dir.setNameFilters({filePart});
    return dir.entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
}

namespace {

QStringList SubFolders(const QString& folder)
{
    return QDir(folder).entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::NoSymLinks | QDir::Hidden, QDir::Name);
}

// The data folder's path taken off the start of the path (compared without regard to case).
QString WithoutDataFolder(const QString& path)
{
    const QString& dataFolder = DataFolders.dataFolder;
    if (dataFolder.isEmpty() || !path.startsWith(dataFolder, Qt::CaseInsensitive))
        return path;
    return path.mid(dataFolder.size());
}

// The display path of the mail folder whose message file this is: its directory names the folder.
QString FolderDisplayPathOfMailbox(const QString& mailboxPath)
{
    const QString status = RemoveTrailingBackslash(GetPathFolder(mailboxPath)) + kStatusFileExtension.toString();
    return TheAccountManager().MakeFolderDisplayPathFromFull(status);
}

// The hit text begins with the path it was given; the rest starts at its "(", which a folder name
// may hold too, so the path is taken off by its length rather than by SplitTagLine.
QString ResultLineOf(int target, const QString& filePath, const QString& displayPath, const QString& hitText)
{
    if (!hitText.startsWith(filePath))
        return hitText;
    const QString rest = hitText.mid(filePath.size());
    if (IsMessageTarget(target)) {
        if (displayPath.isEmpty())
            return hitText;
        return kMessageHitPrefix.toString() + displayPath + rest;
    }
    return kFileHitPrefix.toString() + WithoutDataFolder(filePath) + rest;
}

// The path with its "." and ".." resolved when it lies below the data folder, else empty: a result
// line is text any view may show, and a path climbing out of the data folder is not followed.
QString InsideDataFolder(const QString& path)
{
    const QString& dataFolder = DataFolders.dataFolder;
    if (dataFolder.isEmpty() || !QDir::isAbsolutePath(path))
        return {};
    const QString cleaned = QDir::cleanPath(path);
    return cleaned.startsWith(QDir::cleanPath(dataFolder) + u'/') ? cleaned : QString();
}

}  // namespace

QStringList QuickFindTargetTexts()
{
    return {u"メッセージ(現在のフォルダ)"_s,
            u"メッセージ(現在+下位フォルダ)"_s,
            u"メッセージ(現在のアカウント)"_s,
            u"メッセージ(すべてのアカウント)"_s,
            u"アドレス帳"_s,
            u"添付ファイル"_s,
            u"Logフォルダ"_s,
            u"Supportフォルダ"_s,
            u"Templateフォルダ"_s};
}

QString MakeQuickFindTargetPath(int target, const QuickFindPlaces& places)
{
    QString folder;
    QStringView filePart = kAllFilesPart;
    switch (target) {
    case QuickFindCurrentFolder:
    case QuickFindFolderAndBelow:
        if (!places.listFolder.isEmpty())
            folder = GetPathFolder(GetMailboxPath(places.listFolder));
        filePart = kMailboxFilePart;
        break;
    case QuickFindCurrentAccount:
        folder = places.accountFolder;
        filePart = kMailboxFilePart;
        break;
    case QuickFindAllAccounts:
        folder = DataFolders.accountFolder;
        filePart = kMailboxFilePart;
        break;
    case QuickFindAddressBooks:
        folder = DataFolders.addressFolder;
        filePart = kAddressBookFilePart;
        break;
    case QuickFindAttachments:
        folder = DataFolders.attachmentFolder;
        break;
    case QuickFindLogFolder:
        if (!DataFolders.filterLogFolder.isEmpty())
            folder = GetPathFolder(RemoveTrailingBackslash(DataFolders.filterLogFolder));
        break;
    case QuickFindSupportFolder:
        folder = DataFolders.supportFolder;
        break;
    case QuickFindTemplateFolder:
        folder = DataFolders.templateFolder;
        break;
    default:
        return {};
    }
    if (folder.isEmpty())
        return {};
    return AppendBackslash(folder) + filePart.toString();
}

bool IsSubFolderTarget(int target)
{
    return target == QuickFindFolderAndBelow || target == QuickFindCurrentAccount || target == QuickFindAllAccounts
           || target == QuickFindAttachments;
}

bool IsMessageTarget(int target)
{
    return target >= QuickFindCurrentFolder && target <= QuickFindAllAccounts;
}

QString QuickSearchText(const CFindReplaceManegerA& engine)
{
    if (engine.searchHistory.isEmpty())
        return {};
    const QString newest = engine.searchHistory.first();
    if (!EnableEscapeSequence)
        return newest;
    // The unescaper works only while its switch is on; the find's own setting turns it on here.
    TextConversionSettings& options = TextConversionOptions();
    const bool before = options.unescapeBackslashes;
    options.unescapeBackslashes = true;
    const QString text = UnescapeBackslashSequences(newest);
    options.unescapeBackslashes = before;
    return text;
}

bool SplitTagLine(const QString& tagLine, TagLineParts* parts)
{
    const qsizetype close = tagLine.indexOf(u"):");
    if (close <= 0)
        return false;
    const qsizetype open = tagLine.lastIndexOf(u'(', close - 1);
    if (open < 0)
        return false;
    bool ok = false;
    const qint64 line = QStringView(tagLine).sliced(open + 1, close - open - 1).toLongLong(&ok);
    if (!ok || line < 0)
        return false;
    parts->path = tagLine.left(open);
    parts->line = line;
    parts->text = tagLine.mid(close + 2);
    return true;
}

QString MakeQuickFindResultLine(int target, const QString& filePath, const QString& hitText)
{
    return ResultLineOf(target, filePath, IsMessageTarget(target) ? FolderDisplayPathOfMailbox(filePath) : QString(),
                        hitText);
}

QString ResolveQuickFindPath(const QString& pathPart)
{
    if (pathPart.size() < 3)
        return pathPart;
    const QString rest = pathPart.mid(2);
    if (pathPart.startsWith(kFileHitPrefix))
        return InsideDataFolder(DataFolders.dataFolder + rest);
    if (pathPart.startsWith(kMessageHitPrefix)) {
        const QString folder = TheAccountManager().MakeFolderPathFromDisplayPath(rest);
        return folder.isEmpty() ? QString() : InsideDataFolder(GetMailboxPath(folder));
    }
    return pathPart;
}

QuickSearch::QuickSearch(CFindReplaceManegerA& engine, QuickSearchNeighbours& neighbours, Request request)
    : engine_(engine), neighbours_(neighbours), request_(std::move(request))
{
    engine_.ClearStop();
    if (request_.pattern.isEmpty() || request_.text.isEmpty())
        return;
    filePart_ = GetPathFileName(request_.pattern);
    folders_.push_back(PatternFolder(request_.pattern));
}

QuickSearch::~QuickSearch()
{
    if (fileOpen_)
        engine_.CloseFile();
}

bool QuickSearch::FindNextOfPatterns(QString* path)
{
    while (folderFiles_.isEmpty()) {
        if (folders_.empty())
            return false;
        const QString folder = folders_.front();
        folders_.pop_front();
        folderFiles_ = StartSharedFind(folder, filePart_);
        for (QString& name : folderFiles_)
            name.prepend(folder);
        // Breadth first: the folders below join the end of the queue, after every folder of
        // this level. Only the pattern's own folder is searched without sub-folders.
        if (request_.subFolders) {
            for (const QString& below : SubFolders(folder))
                folders_.push_back(folder + below + u'/');
        }
    }
    *path = folderFiles_.takeFirst();
    return true;
}

QString QuickSearch::ResultLine(const QString& hitLine) const
{
    return ResultLineOf(request_.target, currentFile_, currentDisplayPath_, hitLine);
}

bool QuickSearch::Step()
{
    if (ended_)
        return false;
    int chunks = 0;
    int hits = 0;
    int opened = 0;
    while (chunks < kChunksPerStep && hits < kHitsPerStep && opened < kFilesPerStep) {
        if (stopRequested_ || neighbours_.StopRequested() || engine_.StopRequested()) {
            End();
            return false;
        }
        if (!fileOpen_) {
            QString path;
            if (!FindNextOfPatterns(&path)) {
                End();
                return false;
            }
            ++files_;
            ++opened;
            currentFile_ = path;
            currentDisplayPath_ = IsMessageTarget(request_.target) ? FolderDisplayPathOfMailbox(path) : QString();
            neighbours_.ShowSearchingFile(GetPathFileName(path));
            // A file that cannot be opened, converted or read is passed over without a word.
            fileOpen_ = engine_.BeginFileSearch(path, request_.text);
            continue;
        }
        QuickFindInFile(&chunks, &hits);
    }
    return true;
}

void QuickSearch::QuickFindInFile(int* chunks, int* hits)
{
    QString hitLine;
    switch (engine_.SearchFileStep(request_.text, 1, &hitLine)) {
    case CFindReplaceManegerA::StepResult::Hit:
        ++hits_;
        ++*hits;
        neighbours_.AppendResultLine(ResultLine(hitLine));
        neighbours_.ShowFoundCount(hits_);
        break;
    case CFindReplaceManegerA::StepResult::MoreToRead:
        ++*chunks;
        break;
    case CFindReplaceManegerA::StepResult::Finished:
        ++*chunks;
        fileOpen_ = false;
        break;
    }
}

void QuickSearch::RunToEnd()
{
    while (Step()) {
    }
}

void QuickSearch::End()
{
    if (ended_)
        return;
    ended_ = true;
    if (fileOpen_) {
        engine_.CloseFile();
        fileOpen_ = false;
    }
    folders_.clear();
    folderFiles_.clear();
    if (hits_ == 0)
        neighbours_.CloseResultDocument();
    neighbours_.SearchEnded();
    if (request_.showSummary)
        ShowQuickFindSummary(files_, hits_);
}

void ShowQuickFindSummary(int files, int hits)
{
    const QString caption = EnglishUiSwitch ? u"Quick Find"_s : u"クイック検索"_s;
    platform::ShowMessageBox(
        FormatStringById(QuickFindSummaryStringId, QString::number(uint(files)), QString::number(uint(hits))), caption,
        platform::MB_OK | platform::MB_ICONINFORMATION);
}
