/*
 * Builds the folder and box paths of an account, judges attachment references and chosen data
 * folders, and reads file heads, file parts and ini sections. The account paths grow from
 * DataFolders.accountFolder, so they come out empty until that is set. GetFolderPathInAccount
 * undoes what GetAccountFolderPath builds, and IsReserveBox compares its result with
 * GetReserveBoxPath. IsAllowedAttachmentPath cuts off the attachment folder and leaves the rest to
 * IsRelativePathAllowed, whose strictness follows the global AheaderCheckLevel. The functions
 * named StatusLocked hold StatusByteLock for the whole of their file access.
 */
#include "foundation/account_paths.h"

#include "foundation/char_classes.h"
#include "foundation/data_folder.h"
#include "foundation/file_io.h"
#include "foundation/folder_operations.h"
#include "foundation/global_locks.h"
#include "foundation/mailer_settings.h"
#include "foundation/paths.h"
#include "foundation/scope_guards.h"
#include "foundation/text_search.h"
#include "platform/file.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QStandardPaths>

#include <array>

using namespace Qt::StringLiterals;

namespace {

constexpr qsizetype kUtf16ProbeBytes = 2048;
constexpr int kMaxDatFilesLooked = 8;
constexpr qsizetype kMaxRelativePathChars = 260;

constexpr int kAccountSlots = 50;
const QString kSentFolderTitle = u"送信"_s;
const QString kDefaultReserveBoxTitle = u"予約"_s;
const QString kDraftsBoxTitle = u"草稿"_s;
const QString kFolderExtension = u".ctx"_s;

bool hasParentComponent(QStringView path)
{
    for (const QStringView component : path.split(u'/')) {
        // A whole component has to equal "..", so "a/../b" is caught while "a..b/c" passes.
        if (component == u"..")
            return true;
    }
    return false;
}

}  // namespace

QString GetAccountFolderPath(int slot)
{
    if (slot < 0 || slot >= kAccountSlots || DataFolders.accountFolder.isEmpty())
        return {};
    // Slots count from 0 and folders from 1: slot 0 gives "Account1/", slot 49 "Account50/". The
    // accounts folder must already end in its separator, since nothing is put between the two.
    return DataFolders.accountFolder + u"Account"_s + QString::number(slot + 1) + u'/';
}

QString GetFolderPathInAccount(const QString& path)
{
    const QString prefix = DataFolders.accountFolder + u"Account"_s;
    if (DataFolders.accountFolder.isEmpty() || !path.startsWith(prefix))
        return {};
    qsizetype i = prefix.size();
    qsizetype digits = 0;
    // A third digit is taken so that the test below can refuse it: "Account12/x" gives "x",
    // "Account123/x" gives nothing.
    while (i < path.size() && digits < 3 && path[i] >= u'0' && path[i] <= u'9') {
        ++i;
        ++digits;
    }
    if (digits < 1 || digits > 2 || i >= path.size() || path[i] != u'/')
        return {};
    return path.mid(i + 1);
}

QString GetReserveBoxPath()
{
    const QString title = RsvBoxTitle.isEmpty() ? kDefaultReserveBoxTitle : RsvBoxTitle;
    return kSentFolderTitle + u'/' + title + kFolderExtension;
}

QString GetAccountReserveBoxPath(int slot)
{
    const QString accountFolder = GetAccountFolderPath(slot);
    return accountFolder.isEmpty() ? QString() : accountFolder + GetReserveBoxPath();
}

bool IsReserveBox(const QString& folderPath, bool isRelative)
{
    // Folder names compare with case, as the files they name do.
    const QString inAccount = isRelative ? folderPath : GetFolderPathInAccount(folderPath);
    return !inAccount.isEmpty() && inAccount == GetReserveBoxPath();
}

QString GetAccountDraftsBoxPath(int slot)
{
    const QString accountFolder = GetAccountFolderPath(slot);
    if (accountFolder.isEmpty())
        return {};
    return accountFolder + kSentFolderTitle + u'/' + kDraftsBoxTitle + kFolderExtension;
}

// A path outside the attachment folder comes back unchanged, as does any path while that folder is
// unset, so the result alone does not tell whether a prefix was cut.
QString StripAttachmentFolderPrefix(const QString& path)
{
    const QString& folder = DataFolders.attachmentFolder;
    if (folder.isEmpty() || !path.startsWith(folder))
        return path;
    return path.mid(folder.size());
}

bool IsAllowedAttachmentPath(const QString& path)
{
    // Whatever the level, the path has to lie in the attachment folder: the references come from
    // received messages.
    const QString& folder = DataFolders.attachmentFolder;
    // The attachment folder itself is refused too: something has to follow the prefix.
    if (folder.isEmpty() || path.size() <= folder.size() || !path.startsWith(folder))
        return false;
    return IsRelativePathAllowed(path.mid(folder.size()));
}

bool IsRelativePathAllowed(const QString& relativePath)
{
    const int level = AheaderCheckLevel;
    // Every level keeps the reference inside the attachment folder.
    if (hasParentComponent(relativePath))
        return false;
    // At level 0 and below the ".." test is the whole check, so even an empty reference passes.
    if (level <= 0)
        return true;
    // A full stop right before a slash or backslash is refused wherever it stands, so "a./b" fails
    // as "./b" does.
    if (relativePath.isEmpty() || relativePath.size() > kMaxRelativePathChars || HasControlChar(relativePath)
        || relativePath.contains(u".\\") || relativePath.contains(u"./"))
        return false;
    if (level == 1)
        return true;
    // From level 2 on the name must start with eight ASCII digits and '_', with at least one
    // character after them: "12345678_a" has the least length of 10.
    if (relativePath.size() < 10 || relativePath[8] != u'_')
        return false;
    for (qsizetype i = 0; i < 8; ++i) {
        if (relativePath[i] < u'0' || relativePath[i] > u'9')
            return false;
    }
    return true;
}

QString GetSpecialFolderPath(int csidl)
{
    QString folder;
    switch (csidl) {
    case kAppDataFolder:
        folder = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
        break;
    case kSystemRootFolder:
        folder = u"/etc"_s;
        break;
    case kSystemFolder:
        folder = u"/usr/lib"_s;
        break;
    case kProgramFilesFolder:
        folder = u"/usr"_s;
        break;
    default:
        return {};
    }
    // The empty case is kept apart, because a separator appended to an empty folder would name the
    // root.
    return folder.isEmpty() ? QString() : AppendBackslash(folder);
}

bool IsUnderSystemFolders(const QString& path)
{
    if (path.isEmpty())
        return false;
    // The path as written and, when it exists, with its links resolved (/bin lies in /usr).
    QStringList forms = {AppendBackslash(path)};
    const QString canonical = QFileInfo(path).canonicalFilePath();
    if (!canonical.isEmpty())
        forms.append(AppendBackslash(canonical));
    for (const int csidl : {kProgramFilesFolder, kSystemFolder, kSystemRootFolder}) {
        const QString folder = GetSpecialFolderPath(csidl);
        for (const QString& form : std::as_const(forms)) {
            // Both sides end in a separator, so "/usr" itself counts as inside while "/usrdata"
            // does not.
            if (!folder.isEmpty() && form.startsWith(folder))
                return true;
        }
    }
    return false;
}

QString ProgramExecutableName()
{
    // completeBaseName drops just the last extension: "mail.v2.bin" gives "mail.v2". The fixed
    // name below stands in when Qt reports no usable path.
    const QString name = QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName();
    return name.isEmpty() ? u"korvi"_s : name;
}

QString GetAppDataFolderPath(bool withSeparator)
{
    const QString appData = GetSpecialFolderPath(kAppDataFolder);
    if (appData.isEmpty())
        return {};
    const QString folder = appData + ProgramExecutableName();
    return withSeparator ? folder + u'/' : folder;
}

bool HasForeignDatFile(const QString& folder)
{
    QStringList files;
    ListMatchingFiles(AppendBackslash(folder) + u"*.dat"_s, files, kFolderListCapacity);
    const QString own = ProgramExecutableName().toLower();
    for (qsizetype i = 0; i < std::min<qsizetype>(files.size(), kMaxDatFilesLooked); ++i) {
        // Both names are lowered, so a difference in case does not make a file foreign. A folder
        // without such files gives false.
        if (GetPathFileTitle(files[i]).toLower() != own)
            return true;
    }
    return false;
}

bool IsUtf16File(const QString& path)
{
    std::array<char, kUtf16ProbeBytes> head;
    const qsizetype n = ReadFileHead(path, head);
    // A file that yields no bytes counts as UTF-16.
    return n == 0 || IsUtf16Buffer(head.data(), n);
}

bool FileHeadHasNulChar(const QString& path, qsizetype n)
{
    if (n <= 0)
        return false;
    QByteArray head(n, Qt::Uninitialized);
    // The buffer starts uninitialized, so the loop below must stay within the bytes really read.
    const qsizetype read = ReadFileHead(path, std::span<char>(head.data(), size_t(n)));
    // The step of 2 keeps to whole UTF-16 units: two zero bytes count when the pair starts at an
    // even offset, and an odd last byte is ignored.
    for (qsizetype i = 0; i + 1 < read; i += 2) {
        if (head[i] == 0 && head[i + 1] == 0)
            return true;
    }
    return false;
}

qint64 GetFileSizeStatusLocked(const QString& path)
{
    CCriticSec lock(StatusByteLock);
    platform::File file;
    if (!file.open(path, platform::File::Mode::Read))
        return 0;
    // A negative length is reported as 0, the same as a file that cannot be opened.
    return std::max<qint64>(file.length(), 0);
}

qsizetype ReadFilePartStatusLocked(const QString& path, qint64 offset, std::span<char> buffer)
{
    CCriticSec lock(StatusByteLock);
    return ReadFilePart(path, offset, buffer);
}

qsizetype ReadFilePartCharsStatusLocked(const QString& path, qint64 offset, std::span<char16_t> buffer)
{
    CCriticSec lock(StatusByteLock);
    const std::span<char> bytes(reinterpret_cast<char*>(buffer.data()), buffer.size() * 2);
    // Two bytes make one character: offset 10 with room for 4 characters reads 8 bytes from byte
    // 20. Halving the result drops an odd last byte from the count.
    return ReadFilePart(path, offset * 2, bytes) / 2;
}

QString GetIniSectionText(const QString& text, const QString& name, bool nameIsHeader)
{
    if (text.isEmpty() || name.isEmpty())
        return {};
    const QString headerLine = (nameIsHeader ? name : u'[' + name + u']') + u"\r\n"_s;
    qsizetype bodyStart = -1;
    // A header on the first line has no CR LF before it, so the search in the else branch would
    // miss it.
    if (FindNoCase(QStringView(text).left(headerLine.size()), headerLine) == 0) {
        bodyStart = headerLine.size();
    } else {
        const qsizetype header = FindNoCase(text, QString(u"\r\n"_s + headerLine));
        if (header < 0)
            return {};
        // Skips the CR LF before the header, then the header line. For "[x]" in
        // "a=1\r\n[x]\r\nb=2" the match is at 3, and the body starts at 3 + 2 + 5 = 10.
        bodyStart = header + 2 + headerLine.size();
    }
    // Starting two characters back lets the CR LF of this header line also open the next header. A
    // section with no lines then gives next = bodyStart - 2 and an empty text instead of running
    // into the following section.
    const qsizetype next = FindNoCaseFrom(text, bodyStart - 2, u"\r\n[");
    if (next < 0)
        return text.mid(bodyStart);
    return text.mid(bodyStart, next + 2 - bodyStart);
}
