#include "views/list/reg_list.h"
// The attachment references in a stored message's header: removed (with a record of what went),
// added, and filled with copied files; an item's attachment files deleted; and the plain-text
// rendition put in front of an HTML message while it is shown.
//
// A reference list is outside input like any header: a name with a line break would end the
// field early and start a header line of its own, and only files inside the attachment folder are
// ever read, deleted or copied over.

#include "foundation/account_paths.h"
#include "foundation/data_folder.h"
#include "foundation/file_io.h"
#include "foundation/folder_operations.h"
#include "foundation/global_locks.h"
#include "foundation/line_ends.h"
#include "foundation/mailer_settings.h"
#include "foundation/message_box.h"
#include "foundation/paths.h"
#include "foundation/scope_guards.h"
#include "foundation/string_parsing.h"
#include "foundation/system_helpers.h"
#include "mail/mail_manager.h"
#include "platform/beep.h"
#include "resources/string_ids.h"

#include <QFile>
#include <QFileInfo>
#include <QItemSelectionModel>

using namespace Qt::StringLiterals;

namespace {

constexpr QLatin1StringView kDeletedAttachmentField("X-Korvi-DeletedAttachment: ");
constexpr QLatin1StringView kRenditionHead("[HTML Tag Removed Part by Korvi]\r\n\r\n");
constexpr QLatin1StringView kRenditionHtmlHead("\r\n\r\n[HTML Part]\r\n\r\n");
// The body's first characters that tell an HTML body; an attachment read for the rendition
// may be this large.
constexpr qsizetype kRenditionProbeChars = 300;
constexpr qint64 kMaxRenditionFileBytes = 4194304;

bool HasLineBreak(const QString& text)
{
    return text.contains(u'\r') || text.contains(u'\n');
}

}  // namespace

// ---- Rewriting the reference list of the selected message ----

bool CRegList::ReadOnlySelectedMessage(QString* text, QStringList* references)
{
    text->clear();
    references->clear();
    if (GetSelectedCount() != 1)
        return false;
    ReadSelectionText(text, true);
    TheMailManager().GetAttachmentFileList(*text, references);
    return !text->isEmpty();
}

void CRegList::ReplaceSelectedMessage(const QString& text, const QString& addedHeaderLines)
{
    const qsizetype headerLength = TheMailManager().SplitHeaderBody(text);
    const int item = RowToItem(GetNextSelectedRow(-1));
    if (!IsValidItem(item)
        || !SaveEditToItem(item, Item(item).messageId, text.mid(headerLength),
                           text.first(headerLength) + addedHeaderLines, false))
        return;
    ShowSelectedMessage();
    UpdateAttachmentPane();
}

void CRegList::RemoveAttachmentRefs(const QStringList& names, bool record)
{
    if (names.isEmpty())
        return;
    CCriticSec store(StoreLock);
    if (GetSelectedCount() == 0 && currentIndex().isValid())
        selectionModel()->select(currentIndex(), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    QString text;
    QStringList references;
    if (!ReadOnlySelectedMessage(&text, &references))
        return;
    QStringList kept;
    QString removedLines;
    for (const QString& reference : std::as_const(references)) {
        // File names differ by case on this system: only the very name is meant.
        if (!names.contains(reference) || HasLineBreak(reference)) {
            kept.append(reference);
            continue;
        }
        removedLines += kDeletedAttachmentField + StripAttachmentFolderPrefix(reference) + u"\r\n"_s;
    }
    if (kept.size() == references.size())
        return;
    ReplaceSelectedMessage(TheMailManager().RemoveAttachmentPath(text, kept), record ? removedLines : QString());
}

void CRegList::AddAttachmentRefs(const QStringList& paths)
{
    QString text;
    QStringList references;
    if (paths.isEmpty() || !ReadOnlySelectedMessage(&text, &references))
        return;
    const qsizetype before = references.size();
    for (const QString& path : paths) {
        if (references.size() >= kMaxRowAttachments)
            break;
        if (!references.contains(path) && !HasLineBreak(path) && IsAllowedAttachmentPath(path))
            references.append(path);
    }
    if (references.size() == before)
        return;
    ReplaceSelectedMessage(TheMailManager().RemoveAttachmentPath(text, references), QString());
}

void CRegList::AttachFilesToMessage(const QStringList& paths)
{
    QString text;
    QStringList references;
    if (paths.isEmpty() || !ReadOnlySelectedMessage(&text, &references))
        return;
    QString folder;
    if (references.isEmpty()) {
        folder = TheMailManager().MakeAttachmentFolder();
    } else {
        folder = GetPathFolder(references.first());
        if (folder.endsWith(u'/'))
            folder.chop(1);
        if (!PathIsFolder(folder) && !CreateFolderPath(folder))
            folder.clear();
    }
    if (folder.isEmpty())
        return;
    QStringList copied;
    for (const QString& path : paths) {
        const QString target = folder + u'/' + GetPathFileName(path);
        if (target == path || HasLineBreak(target))
            continue;
        if (FileExists(target)
            && MessageBoxByStringId(OverwriteExistingFileStringId, MB_YESNO | MB_ICONQUESTION, target) != IDYES)
            continue;
        if (CopyFileThroughMemory(target, path))
            copied.append(target);
    }
    if (!copied.isEmpty())
        AddAttachmentRefs(copied);
}

// ---- An item's attachment files ----

int CRegList::GetItemAttachmentNames(int item, QStringList* names) const
{
    return GetAttachmentPathsOfItem(item, names);
}

void CRegList::DeleteItemAttachmentFiles(int item)
{
    QStringList names;
    if (GetItemAttachmentNames(item, &names) == 0)
        return;
    if (!TheMailManager().DeleteAttachmentFiles(names))
        MessageBeep();
}

bool CRegList::SelectionHasAttachmentFiles() const
{
    QStringList paths;
    for (int row = GetNextSelectedRow(-1); row >= 0; row = GetNextSelectedRow(row)) {
        GetAttachmentPathsOfRow(row, &paths);
        for (const QString& path : std::as_const(paths)) {
            if (FileExists(path))
                return true;
        }
    }
    return false;
}

// ---- The rendition of an HTML message ----

void CRegList::AddHtmlRendition(QString* text, const QString& header) const
{
    if (AddTagRemovedPart == 0)
        return;
    const QString body = text->size() > header.size() + 2 ? text->mid(header.size() + 2) : QString();
    const QStringView probe = QStringView(body).first(std::min(body.size(), kRenditionProbeChars));
    if (!probe.isEmpty()) {
        if (probe.contains(u"<htm", Qt::CaseInsensitive)
            && header.contains(u"\r\nContent-Type: text/htm", Qt::CaseInsensitive))
            *text
                = header + u"\r\n"_s + kRenditionHead + HtmlToPlainText(body, false, false) + kRenditionHtmlHead + body;
        return;
    }
    // A message of attachments only: its first attachment, when it is an HTML file.
    CMailManeger& manager = TheMailManager();
    QStringList references;
    if (manager.GetAttachmentFileList(*text, &references) == 0)
        return;
    const QString& path = references.first();
    const QString extension = GetPathExtension(path).toLower();
    if ((extension != u".html" && extension != u".htm") || !IsAllowedAttachmentPath(path))
        return;
    QFile file(path);
    if (!QFileInfo(path).isFile() || file.size() < 1 || file.size() > kMaxRenditionFileBytes
        || !file.open(QIODevice::ReadOnly))
        return;
    const QByteArray bytes = file.readAll();
    if (bytes.size() != file.size() || bytes.contains('\0'))
        return;
    // Read in the charset its own meta declaration names.
    const QString html
        = manager.DecodeBytesToText(manager.GetMessageCharsetIndexA(bytes), bytes.constData(), bytes.size());
    *text = header + u"\r\n"_s + kRenditionHead + CleanLoneCrString(HtmlToPlainText(html, false, false));
}
