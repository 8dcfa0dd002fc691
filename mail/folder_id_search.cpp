// The Message-Id and reference searches over one folder's index file, and the Esc that ends them.

#include "mail/id_search.h"
#include "mail/mail_manager.h"
#include "mail/message_list_records.h"
#include "mail/stored_message_views.h"

std::atomic<int> IdSearchCancelFlag{0};

namespace {

std::atomic<IdSearchEscapeProbe> InstalledEscapeProbe{nullptr};

constexpr qsizetype kStatusRecordLength = FolderStatusRecord::Length;

// Some valid record's id field (0: its Message-Id, 1: its parent id) equals the id.
bool FolderHasIdField(const CMailManeger& manager, const QString& folder, const QString& id, int field)
{
    if (IdSearchEscapePressed())
        return true;
    if (id.isEmpty())
        return false;
    const QString index = manager.ReadFolderIndex(folder);
    // Most folders do not hold the id at all: one plain search answers them.
    if (!index.contains(id))
        return false;
    const QString status = manager.ReadFolderStatus(folder);
    ListTextLines cursor(index);
    QStringView lines[FolderIndexRecord::LineCount];
    for (qsizetype n = 0; TakeIndexLines(cursor, lines); ++n) {
        const qsizetype at = n * kStatusRecordLength;
        if (at >= status.size() || status[at] != u'1')
            continue;
        const QStringView ids = lines[FolderIndexRecord::Ids];
        const qsizetype separator = ids.indexOf(QChar(1));
        const QStringView own = separator < 0 ? ids : ids.left(separator);
        if (field == 0) {
            if (own == id)
                return true;
            continue;
        }
        if (separator < 0)
            continue;
        const QStringView rest = ids.mid(separator + 1);
        const qsizetype end = rest.indexOf(QChar(1));
        if ((end < 0 ? rest : rest.left(end)) == id)
            return true;
    }
    return false;
}

}  // namespace

IdSearchEscapeProbe SetIdSearchEscapeProbe(IdSearchEscapeProbe probe)
{
    return InstalledEscapeProbe.exchange(probe);
}

bool IdSearchEscapePressed()
{
    if (IdSearchCancelFlag.load() != 0)
        return true;
    // The window's Esc: the probe of the frame's search when one runs, else the mail window's own.
    const IdSearchEscapeProbe probe = InstalledEscapeProbe.load();
    if (probe ? probe() : GetStoredMessageViews().EscapePressed())
        IdSearchCancelFlag = 1;
    return IdSearchCancelFlag.load() != 0;
}

bool CMailManeger::FolderHasMessageWithId(const QString& folder, const QString& id) const
{
    return FolderHasIdField(*this, folder, id, 0);
}

bool CMailManeger::FolderHasMessageReferringToId(const QString& folder, const QString& id) const
{
    return FolderHasIdField(*this, folder, id, 1);
}
