/*
 * Names, writes, lists and deletes the attachment files of stored messages, and unpacks uuencoded
 * blocks of a message body into such files. The files lie under DataFolders.attachmentFolder, and
 * the message header names them by paths relative to it in the kAttachmentFileField field.
 * AutoUudecodeInBody takes the whole way in: it finds the blocks, makes a folder, writes the files
 * and enters them in that field, from which GetAttachmentFileList rebuilds full paths. Deleting
 * goes from the parsed header through GetMessageAttachments to DeleteAttachmentFiles. Writes end
 * in FlushAttachmentFile, which flushes at once or leaves the file to the AttachmentFlushBatch
 * open on the same thread.
 */
#include "mail/stored_attachments.h"

#include "foundation/account_paths.h"
#include "foundation/data_folder.h"
#include "foundation/folder_operations.h"
#include "foundation/mailer_settings.h"
#include "foundation/paths.h"
#include "foundation/text_search.h"
#include "mail/attachment_names.h"
#include "mail/header_fields.h"
#include "mail/mail_manager.h"
#include "mail/own_header_fields.h"
#include "mail/dot_stuffing.h"
#include "mail/parsed_message_record.h"
#include "mail/uuencode.h"
#include "platform/file.h"

#include <QDateTime>
#include <QDir>
#include <atomic>
#include <random>
#include <utility>

using namespace Qt::StringLiterals;

namespace {

// The 36 characters that MakeAttachmentSuffix picks from; its modulus must stay equal to their
// number.
constexpr char16_t kSuffixCharacters[] = u"0123456789abcdefghijklmnopqrstuvwxyz";

std::atomic<unsigned> suffixCounter{0};

// The innermost batch open on this thread, null when there is none. Being per thread, a batch does
// not delay the flushes of other threads.
thread_local AttachmentFlushBatch* openFlushBatch = nullptr;

}  // namespace

// Tries numbered names beside a taken path: with a.txt present it goes on to a_01.txt, then
// a_02.txt, up to a_99.txt. The name is only tested, not reserved.
QString MakeUniqueFilePath(const QString& path)
{
    if (!FileExists(path))
        return path;
    const QString stem = GetPathWithoutExtension(path);
    const QString extension = GetPathExtension(path);
    QString candidate;
    for (int i = 1; i <= 99; ++i) {
        candidate = stem + u"_%1"_s.arg(i, 2, 10, QLatin1Char('0')) + extension;
        if (!FileExists(candidate))
            return candidate;
    }
    return candidate;
}

bool WriteAttachmentFile(const QString& path, QByteArrayView bytes)
{
    platform::File file;
    if (!file.open(path, platform::File::Mode::CreateReadWrite))
        return false;
    return file.write(bytes.data(), bytes.size()) && FlushAttachmentFile(file);
}

// Inside a batch the path is only noted and true is returned before anything is forced to disk, so
// the real outcome is known only from the batch's Flush.
bool FlushAttachmentFile(platform::File& file)
{
    if (openFlushBatch == nullptr)
        return file.flushToDisk();
    openFlushBatch->written_.append(file.path());
    return true;
}

// Batches nest as a stack: the new one becomes the open one and remembers the one before. They
// must therefore end in reverse order, on the thread that made them.
AttachmentFlushBatch::AttachmentFlushBatch() : outer_(std::exchange(openFlushBatch, this)) {}

AttachmentFlushBatch::~AttachmentFlushBatch()
{
    // The result is lost here, so a caller that must know whether the files reached the disk calls
    // Flush itself first; the list is then empty and this call does nothing.
    Flush();
    openFlushBatch = outer_;
}

bool AttachmentFlushBatch::Flush()
{
    bool ok = true;
    for (const QString& path : std::as_const(written_)) {
        platform::File file;
        // The flush stands before "&& ok" so that it still runs for the remaining files after one
        // has failed.
        if (file.open(path, platform::File::Mode::Read))
            ok = file.flushToDisk() && ok;
        else if (file.error() != platform::FileError::NotFound)
            ok = false;
    }
    written_.clear();
    return ok;
}

QString CMailManeger::MakeAttachmentSuffix() const
{
    // Seeded by the time and a counter, so that two stores in the same second differ.
    std::mt19937 random(unsigned(QDateTime::currentMSecsSinceEpoch()) + suffixCounter.fetch_add(1));
    QString suffix;
    for (int i = 0; i < 6; ++i)
        suffix += QChar(kSuffixCharacters[random() % 36]);
    return suffix;
}

QString CMailManeger::MakeAttachmentFolderName() const
{
    const QString root = DataFolders.attachmentFolder;
    // A name already taken gets a new time and suffix on the next try; after 100 tries the result
    // is empty, which callers must treat as failure. Without an attachment folder the first name
    // is returned untested.
    for (int attempt = 0; attempt < 100; ++attempt) {
        const QString name = QDateTime::currentDateTime().toString(u"yyyyMMdd_HHmmss") + u'_' + MakeAttachmentSuffix();
        if (root.isEmpty() || !FileExists(root + name))
            return name;
    }
    return QString();
}

QString CMailManeger::MakeAttachmentFolder() const
{
    const QString root = DataFolders.attachmentFolder;
    const QString name = MakeAttachmentFolderName();
    if (root.isEmpty() || name.isEmpty())
        return QString();
    // mkdir of a name that did not exist: a folder another store made meanwhile is refused.
    const QString path = root + name;
    // The root may exist already, which mkpath accepts, but mkdir fails on an existing folder, so
    // a path returned here was created by this very call.
    return QDir().mkpath(root) && QDir().mkdir(path) ? path : QString();
}

QString CMailManeger::GetContentId(const QString& partHeader) const
{
    return HeaderFieldValue(UnfoldHeaderLines(GetHeaderField(partHeader, u"Content-ID:")), u"Content-ID:").trimmed();
}

QString CMailManeger::BuildAttachmentFieldFromList(const QString& folder, const QStringList& fileNames) const
{
    QStringList paths;
    for (const QString& name : fileNames.mid(0, kMaxAttachmentFiles))
        paths.append(folder + u'/' + name);
    return MakeAttachmentFileField(paths);
}

int CMailManeger::GetAttachmentFileList(const QString& text, QStringList* paths) const
{
    paths->clear();
    const QString field = GetHeaderField(GetHeaderPart(text, false), kAttachmentFileField);
    if (field.isEmpty())
        return 0;
    const QString value = HeaderFieldValue(UnfoldHeaderLines(field), kAttachmentFileField);
    for (const QString& entry : SplitAttachmentFileList(value)) {
        if (paths->size() >= kMaxAttachmentFiles)
            break;
        // Entries that could lead out of the attachment folder are left out and do not count
        // towards the limit.
        if (IsRelativePathAllowed(entry))
            paths->append(DataFolders.attachmentFolder + entry);
    }
    return int(paths->size());
}

// A field that is missing and one that holds no more than two characters after its name are
// treated alike, as no attachments. For a multipart text this is the exact opposite of
// IsMultipartWithAttachmentField; without a boundary both are false.
bool CMailManeger::IsMultipartWithoutAttachmentField(QStringView text) const
{
    QString boundary;
    if (!GetMultipartBoundary(text, &boundary))
        return false;
    const QString field = GetHeaderField(text.first(SplitHeaderBody(text)), kAttachmentFileField).trimmed();
    return field.size() <= kAttachmentFileField.size() + 2;
}

bool CMailManeger::IsMultipartWithAttachmentField(QStringView text) const
{
    QString boundary;
    if (!GetMultipartBoundary(text, &boundary))
        return false;
    const QString field = GetHeaderField(text.first(SplitHeaderBody(text)), kAttachmentFileField).trimmed();
    return field.size() > kAttachmentFileField.size() + 2;
}

bool CMailManeger::ParsePartialInfo(const QString& text, QString* id, int* number, int* total) const
{
    *number = 0;
    *total = 0;
    id->clear();
    const QString field = GetHeaderField(GetHeaderPart(text, false), u"Content-Type:");
    if (FindNoCase(field, u"message/partial") < 0)
        return false;
    const QString unfolded = UnfoldHeaderLines(field) + u"\r\n"_s;
    *id = GetHeaderParam(unfolded, u"id");
    *number = GetHeaderParam(unfolded, u"number").trimmed().toInt();
    *total = GetHeaderParam(unfolded, u"total").trimmed().toInt();
    // A part needs an id and a number to be usable, but not a total: "number=2" without a total
    // gives true with *total 0. A number that is missing or not numeric reads as 0 and fails here.
    return !id->isEmpty() && *number != 0;
}

bool CMailManeger::HasUuencodeBlock(QStringView text, bool strict) const
{
    for (qsizetype at = FindNoCase(text, u"begin "); at >= 0; at = FindNoCaseFrom(text, at + 6, u"begin ")) {
        // "begin " counts only at the start of a line, so the word inside a sentence is passed
        // over.
        if (at > 0 && text[at - 1] != u'\n')
            continue;
        // Strict asks for a three-digit mode: "begin 644 a.txt" passes, while a line of prose such
        // as "begin the day" does not.
        if (strict) {
            const QStringView mode = text.mid(at + 6, 3);
            if (mode.size() < 3 || !mode[0].isDigit() || !mode[1].isDigit() || !mode[2].isDigit())
                continue;
        }
        if (text.indexOf(u"\r\nend", at) >= 0)
            return true;
    }
    return false;
}

QString CMailManeger::GetUuencodedExportName(const QString& text, const QString& defaultName) const
{
    if (UueOldEnableBegin == 0)
        return defaultName;
    qsizetype offset = 0;
    GetBodyRange(text, &offset);
    // Starts two characters before the body so that the line break ending the header is included;
    // otherwise a "begin" on the first body line would not match the search below. Only the first
    // 1024 characters of the body are looked at.
    const QStringView head = QStringView(text).mid(offset > 0 ? offset - 2 : 0, 1024 + 2);
    const qsizetype at = head.indexOf(u"\r\nbegin");
    if (at < 0)
        return defaultName;
    const qsizetype lineEnd = head.indexOf(u"\r\n", at + 2);
    // "begin" + blank + three-character mode + blank + name.
    const QStringView line = head.mid(at + 2, lineEnd < 0 ? -1 : lineEnd - at - 2);
    const QString name = line.mid(10).trimmed().toString();
    if (name.isEmpty() || name.size() >= 260 || !IsValidFileName(name))
        return defaultName;
    // Only the extension comes from the block: default name mail.txt and "begin 644 photo.jpg"
    // give mail.jpg.
    return GetPathWithoutExtension(defaultName) + GetPathExtension(name);
}

namespace {

std::atomic<AttachmentInUseTest> installedInUseTest{nullptr};

}  // namespace

// Returns the test installed before, so that it can be put back; null means that no file counts as
// in use.
AttachmentInUseTest InstallAttachmentInUseTest(AttachmentInUseTest test)
{
    return installedInUseTest.exchange(test);
}

int CMailManeger::GetMessageAttachments(const QString& folder, int n, const QString& indexText,
                                        QStringList* paths) const
{
    paths->clear();
    const QString text = ReadMessageText(folder, n, indexText);
    if (text.isEmpty())
        return 0;
    ParsedMessageRecord record;
    if (!ParseMessageHeader(text, record, false, true))
        return 0;
    for (int i = 0; i < record.attachmentCount && i < kMaxAttachmentFiles; ++i)
        paths->append(record.attachmentPaths[i]);
    return int(paths->size());
}

void CMailManeger::DeleteMessageAttachments(const QString& folder, int n, const QString& indexText) const
{
    QStringList paths;
    if (GetMessageAttachments(folder, n, indexText, &paths) == 0)
        return;
    DeleteAttachmentFiles(paths);
}

bool CMailManeger::DeleteAttachmentFiles(const QStringList& paths) const
{
    if (paths.isEmpty())
        return true;
    // All paths are tested before the first deletion, so one file in use keeps the whole set. The
    // result is then true with nothing deleted: false reports only a path that was refused, not a
    // file that is still there.
    if (const AttachmentInUseTest inUse = installedInUseTest.load()) {
        for (const QString& path : paths) {
            if (inUse(path))
                return true;
        }
    }
    bool allAllowed = true;
    for (const QString& path : paths) {
        // A stored header is outside input: a path that leads out of the attachment folder is
        // never deleted.
        if (!IsAllowedAttachmentPath(path)) {
            allAllowed = false;
            continue;
        }
        DeleteFileQuietly(path);
        DeleteSignatureOriginal(path);
    }
    // The message's own folder goes only when nothing else is left in it; a reference straight
    // in the attachment folder never takes the attachment folder itself with it.
    const QString folder = GetPathFolder(paths.first());
    // The first path is checked again because the loop skips a refused path without removing it
    // from the list. rmdir fails on a folder that is not empty, which protects other files in it.
    if (IsAllowedAttachmentPath(paths.first()) && folder != DataFolders.attachmentFolder)
        QDir().rmdir(folder);
    return allAllowed;
}

// Returns true only when at least one block was written to a file; on false, text is unchanged.
bool CMailManeger::AutoUudecodeInBody(QString& text, bool strict) const
{
    if (!HasUuencodeBlock(text, strict))
        return false;
    // Blocks are found and decoded in the text without dot stuffing, since an added dot would
    // spoil a data line; the stuffing is put back at the end.
    const QString plain = UndoDotStuffing(text, true);
    const qsizetype headerLength = SplitHeaderBody(plain);
    QString header = plain.left(headerLength);
    QString body = plain.mid(headerLength);

    struct Block {
        qsizetype start = 0;
        qsizetype end = 0;  // after the "end" line
        QString name;
    };
    std::vector<Block> blocks;
    for (qsizetype at = 0; blocks.size() < size_t(kMaxAttachmentFiles);) {
        const qsizetype begin = body.indexOf(u"begin "_s, at);
        if (begin < 0)
            break;
        if (begin > 0 && body[begin - 1] != u'\n') {
            at = begin + 6;
            continue;
        }
        const qsizetype lineEnd = body.indexOf(u'\n', begin);
        const qsizetype endLine = body.indexOf(u"\r\nend"_s, begin);
        // Without an "end" line after this "begin" no later one can have it either, so the search
        // stops and keeps the blocks found so far.
        if (lineEnd < 0 || endLine < 0)
            break;
        qsizetype blockEnd = body.indexOf(u'\n', endLine + 2);
        blockEnd = blockEnd < 0 ? body.size() : blockEnd + 1;
        // "begin" + blank + mode + blank + name.
        const QString line = body.mid(begin, lineEnd - begin).trimmed();
        // Looks for the blank after the mode, whatever its length: in "begin 0644 a b.txt" it is
        // at 10 and the name is "a b.txt".
        const qsizetype nameStart = line.indexOf(u' ', 6);
        Block block;
        block.start = begin;
        block.end = blockEnd;
        block.name = SafeAttachmentFileName(nameStart < 0 ? QString() : line.mid(nameStart + 1).trimmed());
        blocks.push_back(block);
        at = blockEnd;
    }
    // HasUuencodeBlock ignores case and sees the header too, while the loop above wants a
    // lowercase "begin " in the body, so there may be no block here.
    if (blocks.empty())
        return false;
    int unnamed = 0;
    for (Block& block : blocks) {
        if (block.name.isEmpty())
            block.name = u"Attach$_%1.xxx"_s.arg(++unnamed, 2, 10, QLatin1Char('0'));
    }
    // A name that a later block has too is changed, so that the last block of a name keeps it.
    int renamed = 0;
    // Names are compared without case, as the files share one folder. Three blocks named a.txt
    // become $01_a.txt, $02_a.txt and a.txt.
    for (size_t i = 0; i < blocks.size(); ++i) {
        for (size_t j = i + 1; j < blocks.size(); ++j) {
            if (blocks[i].name.compare(blocks[j].name, Qt::CaseInsensitive) == 0) {
                blocks[i].name = u"$%1_"_s.arg(++renamed, 2, 10, QLatin1Char('0')) + blocks[i].name;
                break;
            }
        }
    }

    const QString folderName = MakeAttachmentFolderName();
    const QString root = DataFolders.attachmentFolder;
    if (folderName.isEmpty() || root.isEmpty() || !CreateFolderPath(root + folderName + u'/'))
        return false;
    QStringList written;
    std::vector<bool> kept(blocks.size(), false);
    for (size_t i = 0; i < blocks.size(); ++i) {
        const QByteArray bytes = body.mid(blocks[i].start, blocks[i].end - blocks[i].start).toLatin1();
        qsizetype length = 0;
        const auto data = UuDecode(bytes.constData(), bytes.size(), &length);
        // A block that cannot be decoded or written is skipped and stays in the body as text; the
        // others go on.
        if (!data
            || !WriteAttachmentFile(root + folderName + u'/' + blocks[i].name, QByteArrayView(data.get(), length)))
            continue;
        written.append(folderName + u'/' + blocks[i].name);
        kept[i] = true;
    }
    if (written.isEmpty()) {
        RemoveAttachmentFolder(folderName);
        return false;
    }
    if (CutUudataInBody != 0) {
        // Goes from the last block to the first, because each replacement changes the body's
        // length and would shift the offsets of the blocks after it.
        for (size_t i = blocks.size(); i-- > 0;) {
            if (kept[i])
                body.replace(blocks[i].start, blocks[i].end - blocks[i].start, u'[' + blocks[i].name + u"]\r\n"_s);
        }
    }
    const QString existing = GetHeaderField(header, kAttachmentFileField);
    if (!existing.isEmpty()) {
        // Earlier entries stay in front of the new ones and the field is replaced where it stands,
        // so the header does not get a second one.
        QStringList paths
            = SplitAttachmentFileList(HeaderFieldValue(UnfoldHeaderLines(existing), kAttachmentFileField));
        paths += written;
        header.replace(header.indexOf(existing), existing.size(),
                       MakeAttachmentFileField(paths.mid(0, kMaxAttachmentFiles)));
    } else {
        header += MakeAttachmentFileField(written);
    }
    text = ApplyDotStuffing(header + body, true);
    return true;
}
