#include "mail/job_state.h"

#include "mail/mail_manager.h"
#include "mail/parsed_message_record.h"

#include <atomic>

namespace {

std::atomic<MailTransportServices*> transportServices{nullptr};

// The file name of an attachment path: the text behind its last folder separator.
QStringView FileNameOfPath(QStringView path)
{
    const qsizetype slash = std::max(path.lastIndexOf(u'/'), path.lastIndexOf(u'\\'));
    return path.sliced(slash + 1);
}

}  // namespace

MailTransportServices* SetMailTransportServices(MailTransportServices* services)
{
    return transportServices.exchange(services);
}

MailTransportServices* TheMailTransportServices()
{
    return transportServices.load();
}

void CMailManeger::DropAttachmentEntries(ParsedMessageRecord& record, const QStringList& names) const
{
    const int count = std::clamp(record.attachmentCount, 0, ParsedMessageRecord::kMaxAttachments);
    int kept = 0;
    // The first entry goes; of the others those whose file name is one of the names.
    for (int i = 1; i < count; ++i) {
        const QString& path = record.attachmentPaths[i];
        if (path.isEmpty() || names.contains(FileNameOfPath(path).toString(), Qt::CaseSensitive))
            continue;
        record.attachmentPaths[kept++] = path;
    }
    for (int i = kept; i < count; ++i)
        record.attachmentPaths[i].clear();
    record.attachmentCount = kept;
}
