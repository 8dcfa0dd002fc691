// The status and index records of a new message.

#include "foundation/account_paths.h"
#include "foundation/date_time.h"
#include "foundation/mailer_settings.h"
#include "foundation/string_lists.h"
#include "mail/header_fields.h"
#include "mail/header_rewriting.h"
#include "mail/mail_dates.h"
#include "mail/mail_manager.h"

#include <atomic>
#include <ctime>

using namespace Qt::StringLiterals;

namespace {

std::atomic<CurrentOutgoingFoldersFunction> outgoingFoldersFunction{nullptr};

QStringList ActiveAccountOutgoingFolders()
{
    const QString account = GetAccountFolderPath(ActiveAccountIndex);
    if (account.isEmpty())
        return {};
    return {account + u"送信.ctx"_s, account + u"送信/待ち.ctx"_s, account + u"送信/草稿.ctx"_s};
}

bool SamePath(const QString& a, const QString& b)
{
    return !a.isEmpty() && a.compare(b, Qt::CaseInsensitive) == 0;
}

// The first entry of a recipients value: split at commas and blanks, double quotes grouping.
QString FirstEntry(const QString& value)
{
    QStringList entries;
    SplitQuotedList(value, entries, 1, false, false);
    return entries.isEmpty() ? QString() : entries.front();
}

// Seconds since 1970 UTC of the Date value; when it does not parse, the time of receipt
// (receiveTime, when not 0) or else the time of storing.
qint64 IndexTime(const QString& dateValue, qint64 receiveTime)
{
    int64_t time = 0;
    int correction = 0;
    qint64 clock = 0;  // the clock reading of the value taken as UTC
    int zoneMinutes = 0;
    const qint64 standardWest = StandardZoneSecondsWest();
    if (!dateValue.isEmpty() && ParseRfc822Date(dateValue, &time, &correction)) {
        // The parse reads the clock as local standard time; take that back to the bare reading.
        clock = qint64(time) - standardWest;
        bool ok = false;
        const QString zone = GetDateZonePart(dateValue).section(u' ', 0, 0);
        const int minutes = zone.isEmpty() ? 0 : ZoneTokenMinutes(zone, &ok);
        zoneMinutes = ok ? minutes : 0;
    } else {
        clock = receiveTime != 0 ? receiveTime : qint64(std::time(nullptr));
    }
    qint64 result = clock - 60 * qint64(zoneMinutes);
    int bias = 0;
    if (AdjustTimeDifference != 0 && GetTimeZoneBias(&bias) != kTimeZoneIdInvalid)
        result += 60 * qint64(bias) - standardWest;
    return result;
}

}  // namespace

CurrentOutgoingFoldersFunction SetCurrentOutgoingFoldersFunction(CurrentOutgoingFoldersFunction function)
{
    return outgoingFoldersFunction.exchange(function);
}

bool CMailManeger::IsInReplyToUsable(QStringView value) const
{
    if (CheckInReplyTo == 0 || value.startsWith(u'<'))
        return true;
    const qsizetype close = value.indexOf(u'>');
    return close >= 0 && close >= value.size() - 10;
}

QString CMailManeger::BuildStatusRecord(const FolderStoreJob* job, const QString& folder, int mark, int storeKind,
                                        int replyKind, bool seenFlag) const
{
    bool seen = seenFlag;
    if (!seen && job && storeKind != 0) {
        seen = storeKind == 1 || SamePath(job->sentFolder, folder) || SamePath(job->waitingFolder, folder)
               || SamePath(job->draftsFolder, folder);
    } else if (!seen) {
        const CurrentOutgoingFoldersFunction function = outgoingFoldersFunction.load();
        const QStringList outgoing = function ? function() : ActiveAccountOutgoingFolders();
        for (const QString& path : outgoing)
            seen = seen || SamePath(path, folder);
    }
    QString record = u"1000000"_s;
    record[FolderStatusRecord::SeenState] = seen ? u'1' : u'0';
    record[FolderStatusRecord::Mark] = QChar(u'0' + (mark >= 0 && mark <= 8 ? mark : 0));
    record[FolderStatusRecord::ReplyKind] = QChar(u'0' + (replyKind >= 1 && replyKind <= 4 ? replyKind : 0));
    record[5] = u'\r';
    record[6] = u'\n';
    return record;
}

QString CMailManeger::BuildIndexRecord(const FolderStoreJob* job, const QString& headerText, qint64 byteOffset,
                                       qsizetype lengthChars, int threadState) const
{
    const HeaderFieldIndex fields(QStringView(headerText).left(HeaderPartLength(headerText)));
    const auto value = [&](QStringView name) { return fields.Value(name); };

    QString recipients;
    const QString to = value(u"To:");
    const QString newsgroups = value(u"Newsgroups:");
    if (PriorNewsgroups != 0)
        recipients = FirstEntry(newsgroups.isEmpty() ? to : newsgroups);
    else
        recipients = FirstEntry(to.isEmpty() ? newsgroups : to);
    if (job && !job->imapKeyText.isEmpty())
        recipients += QChar(1) + job->imapKeyText;
    if (job && job->imapKeyNumber != 0)
        recipients += QChar(1) + QString::number(job->imapKeyNumber);

    const bool hasAttachment = !value(u"X-Korvi-Attachment-File:").isEmpty();
    const QChar threadDigit(u'0' + std::clamp(threadState, 0, 15));

    QString record;
    record.reserve(256);
    const auto line = [&](const QString& text) {
        record += text;
        record += u"\r\n";
    };
    line(QString::number(byteOffset));
    line(QString::number(qint64(lengthChars) * 2));
    line(value(u"From:"));
    line(recipients);
    line(value(u"Subject:"));
    line(QString::number(IndexTime(value(u"Date:"), job ? job->receiveTime : 0)));
    line(QString(hasAttachment ? u'1' : u'0') + threadDigit);
    line(GetMessageId(fields) + QChar(1) + GetParentMessageId(fields) + QChar(1));
    return record;
}

QString CMailManeger::BuildIndexRecordAtChar(const FolderStoreJob* job, const QString& headerText, qint64 charOffset,
                                             qsizetype lengthChars, int threadState) const
{
    return BuildIndexRecord(job, headerText, charOffset * 2, lengthChars, threadState);
}
