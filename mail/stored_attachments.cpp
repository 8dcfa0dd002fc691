#include "mail/stored_attachments.h"

#include "foundation/account_paths.h"
#include "foundation/data_folder.h"
#include "foundation/mailer_settings.h"
#include "foundation/paths.h"
#include "foundation/text_search.h"
#include "mail/attachment_names.h"
#include "mail/header_fields.h"
#include "mail/mail_manager.h"
#include "mail/own_header_fields.h"
#include "platform/file.h"

#include <QDateTime>
#include <QDir>
#include <atomic>
#include <random>

namespace {

constexpr QStringView kAttachmentField = u"X-Korvi-Attachment-File: ";
constexpr char16_t kSuffixCharacters[] = u"0123456789abcdefghijklmnopqrstuvwxyz";

std::atomic<unsigned> suffixCounter{0};

}  // namespace

QString MakeUniqueFilePath(const QString& path)
{
    if (!FileExists(path))
        return path;
    const QString stem = GetPathWithoutExtension(path);
    const QString extension = GetPathExtension(path);
    QString candidate;
    for (int i = 1; i <= 99; ++i) {
        candidate = stem + QStringLiteral("_%1").arg(i, 2, 10, QLatin1Char('0')) + extension;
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
    return file.write(bytes.data(), bytes.size()) && file.flushToDisk();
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
    for (int attempt = 0; attempt < 100; ++attempt) {
        const QString name = QDateTime::currentDateTime().toString(u"yyyyMMdd_HHmmss") + u'_' + MakeAttachmentSuffix();
        if (root.isEmpty() || !FileExists(root + name))
            return name;
    }
    return QString();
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
    const QString field = GetHeaderField(GetHeaderPart(text, false), kAttachmentField);
    if (field.isEmpty())
        return 0;
    const QString value = HeaderFieldValue(UnfoldHeaderLines(field), kAttachmentField);
    for (const QString& entry : SplitAttachmentFileList(value)) {
        if (paths->size() >= kMaxAttachmentFiles)
            break;
        if (IsRelativePathAllowed(entry))
            paths->append(DataFolders.attachmentFolder + entry);
    }
    return int(paths->size());
}

bool CMailManeger::IsMultipartWithoutAttachmentField(QStringView text) const
{
    QString boundary;
    if (!GetMultipartBoundary(text, &boundary))
        return false;
    const QString field = GetHeaderField(text.first(SplitHeaderBody(text)), kAttachmentField).trimmed();
    return field.size() <= kAttachmentField.size() + 2;
}

bool CMailManeger::IsMultipartWithAttachmentField(QStringView text) const
{
    QString boundary;
    if (!GetMultipartBoundary(text, &boundary))
        return false;
    const QString field = GetHeaderField(text.first(SplitHeaderBody(text)), kAttachmentField).trimmed();
    return field.size() > kAttachmentField.size() + 2;
}

bool CMailManeger::ParsePartialInfo(const QString& text, QString* id, int* number, int* total) const
{
    *number = 0;
    *total = 0;
    id->clear();
    const QString field = GetHeaderField(GetHeaderPart(text, false), u"Content-Type:");
    if (FindNoCase(field, u"message/partial") < 0)
        return false;
    const QString unfolded = UnfoldHeaderLines(field) + QStringLiteral("\r\n");
    *id = GetHeaderParam(unfolded, u"id");
    *number = GetHeaderParam(unfolded, u"number").trimmed().toInt();
    *total = GetHeaderParam(unfolded, u"total").trimmed().toInt();
    return !id->isEmpty() && *number != 0;
}

bool CMailManeger::HasUuencodeBlock(QStringView text, bool strict) const
{
    for (qsizetype at = FindNoCase(text, u"begin "); at >= 0; at = FindNoCaseFrom(text, at + 6, u"begin ")) {
        if (at > 0 && text[at - 1] != u'\n')
            continue;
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
    return GetPathWithoutExtension(defaultName) + GetPathExtension(name);
}
