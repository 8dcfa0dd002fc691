// The server's message list: UIDL and LIST, the identity of a message without UIDL, the
// search for new messages against the received-id store, and the server filter.

#include "transport/pop3_session.h"

#include "foundation/mailer_settings.h"
#include "foundation/md5.h"
#include "mail/mail_manager.h"
#include "transport/com_info.h"
#include "transport/received_id_store.h"
#include "transport/server_filter.h"
#include "transport/transfer_progress.h"

#include <QDateTime>
#include <QHash>

#include <functional>

using namespace Qt::StringLiterals;

namespace {

// Calls back with each line of multi-line data (the end line excluded), without its line end.
void ForEachDataLine(QByteArrayView data, const std::function<void(QByteArrayView)>& take)
{
    qsizetype start = 0;
    while (start < data.size()) {
        qsizetype end = data.indexOf('\n', start);
        if (end < 0)
            end = data.size();
        QByteArrayView line = data.sliced(start, end - start);
        if (line.endsWith('\r'))
            line.chop(1);
        start = end + 1;
        if (line == ".")
            break;
        take(line);
    }
}

// "n value": the message number and the rest, trimmed.
bool SplitNumberedLine(QByteArrayView line, int* number, QByteArrayView* value)
{
    const qsizetype blank = line.indexOf(' ');
    if (blank <= 0)
        return false;
    bool ok = false;
    *number = line.first(blank).toInt(&ok);
    *value = line.sliced(blank + 1).trimmed();
    return ok;
}

}  // namespace

bool CPop3Maneger::Session::ReadNumberedData(const std::function<void(Pop3Message&, QByteArrayView)>& take)
{
    qsizetype length = 0;
    bool partial = false;
    if (!ReadData(DataKind::List, 0, &length, &partial) || partial)
        return false;
    const int count = int(messages.size());
    ForEachDataLine(Data(length), [&](QByteArrayView text) {
        int number = 0;
        QByteArrayView value;
        if (SplitNumberedLine(text, &number, &value) && number >= 1 && number <= count)
            take(messages[size_t(number - 1)], value);
    });
    return true;
}

bool CPop3Maneger::Session::ListUidls()
{
    uidlRefused = false;
    if (!SendCommand("UIDL") || !ReadLine(u"Read Server Reply"))
        return false;
    if (!ReplyOk()) {
        uidlRefused = true;
        return false;
    }
    return ReadNumberedData(
        [](Pop3Message& message, QByteArrayView value) { message.id = QString::fromLatin1(value); });
}

bool CPop3Maneger::Session::ListSizes()
{
    if (!Command("LIST"))
        return false;
    return ReadNumberedData([](Pop3Message& message, QByteArrayView value) {
        bool ok = false;
        const qint64 size = value.toLongLong(&ok);
        if (ok && size >= 0)
            message.size = size;
    });
}

bool CPop3Maneger::Session::Top(int number, int lines, qsizetype* length)
{
    *length = 0;
    if (!Command("TOP " + QByteArray::number(number) + ' ' + QByteArray::number(lines)))
        return false;
    bool partial = false;
    return ReadData(DataKind::Top, 0, length, &partial) && !partial;
}

QString CPop3Maneger::Session::IdentityOfHead(QByteArrayView message)
{
    // The header part: through the line end before the empty line, or all but the end line.
    qsizetype headerLength = message.indexOf(QByteArrayView("\r\n\r\n", 4));
    if (headerLength >= 0) {
        headerLength += 2;
    } else {
        headerLength = message.size();
        if (message.endsWith(QByteArrayView("\r\n.\r\n", 5)))
            headerLength -= 3;
        else if (message == QByteArrayView(".\r\n", 3))
            headerLength = 0;
    }
    const QByteArrayView head = message.first(headerLength);
    const QString messageId = TheMailManager().ComputeMessageUidl(QString::fromLatin1(head), true);
    if (!messageId.isEmpty())
        return messageId;
    if (head.isEmpty())
        return {};
    // Without UIDL and Message-ID the head itself is the identity: the server hands out the same
    // head for the same message in every session, so a kept message is not received again.
    return u"head-md5:"_s + QString::fromLatin1(Md5HexA(head.toByteArray()));
}

bool CPop3Maneger::Session::ComputeIdentitiesWithTop()
{
    for (size_t i = 0; i < messages.size(); ++i) {
        qsizetype length = 0;
        if (!Top(int(i) + 1, 0, &length))
            return false;
        messages[i].id = IdentityOfHead(Data(length));
    }
    return true;
}

bool CPop3Maneger::Session::NeedIdentities() const
{
    return KeepOnServer() || UseNormalRetr == 0;
}

bool CPop3Maneger::Session::FindNewMessages(bool needIdentities)
{
    const bool keep = KeepOnServer();
    storeCount = TheReadManager().Load(job, &storeIds, &storeTimes);
    if (storeCount < 0) {
        // An unreadable store must not make every kept message new again, nor be rewritten over
        // what it held: the session ends with the receive error.
        storeCount = 0;
        return false;
    }
    // A delete-after-receive account asks for UIDL too: it is one command, and it lets a message
    // stored by a receive that was cut off before its QUIT be deleted instead of stored again.
    if (!ListUidls()) {
        if (!uidlRefused)
            return false;
        if (needIdentities || storeCount > 0) {
            if (!ComputeIdentitiesWithTop()) {
                if (desynchronised || keep)
                    return false;
                // Without any identity the recorded ids of a delete account cannot be matched;
                // they are dropped so that they cannot stop receiving for ever.
                for (Pop3Message& message : messages)
                    message.id.clear();
                TheReadManager().Forget(job, QSet<QString>(storeIds.cbegin(), storeIds.cend()));
                storeCount = 0;
                return true;
            }
        }
    }

    QHash<QString, int> known;
    known.reserve(storeCount);
    for (int i = 0; i < storeCount; ++i) {
        if (!storeIds[size_t(i)].isEmpty())
            known.insert(storeIds[size_t(i)], i);
    }
    std::vector<bool> onServer(size_t(storeCount), false);
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    const qint64 unit = ShorterCountForOverDated != 0 ? 60 : 86400;
    int oldCount = 0;
    for (Pop3Message& message : messages) {
        if (message.id.isEmpty())
            continue;
        const auto found = known.constFind(message.id);
        if (found == known.constEnd())
            continue;
        message.old = true;
        onServer[size_t(*found)] = true;
        ++oldCount;
        if (keep) {
            const qint64 stored = storeTimes[size_t(*found)];
            // The stored time comes from a file: compared as an age, so that no value overflows.
            if (job->options.deleteOldOnServer != 0 && stored != 0
                && now - stored > qint64(job->options.deleteAfterDays) * unit)
                message.deleteOld = true;
        } else {
            // Stored by an earlier receive whose deletion was never committed.
            message.deleteOld = true;
        }
    }
    // Only when every server message was seen can an id missing from the list be gone. The ids
    // are taken out of the store as it is now: another job of the account may have appended to
    // it since it was loaded.
    if (serverCount <= int(messages.size())) {
        QSet<QString> gone;
        for (int i = 0; i < storeCount; ++i) {
            const QString& id = storeIds[size_t(i)];
            if (!id.isEmpty() && !onServer[size_t(known.value(id))])
                gone.insert(id);
        }
        TheReadManager().Forget(job, gone);
    }
    if (oldCount > ReadCountForWarning)
        job->tooManyReadWarning = 1;
    return true;
}

bool CPop3Maneger::Session::FilterWanted() const
{
    return ServerFilterActiveNow(job) || RejectListApplies(job);
}

int CPop3Maneger::Session::CountToReceive() const
{
    int count = 0;
    for (const Pop3Message& message : messages)
        count += !message.old && message.filter == kFilterReceive ? 1 : 0;
    return count;
}

int CPop3Maneger::Session::FilterMessages(const std::vector<Pop3SelectionEntry>* selection)
{
    if (!FilterWanted())
        return CountToReceive();
    Status(u"フィルタ処理中 ..."_s);
    const bool filterActive = ServerFilterActiveNow(job);
    const bool rejectOn = RejectListApplies(job);
    const int limitKb = filterActive ? ServerFilterSizeLimitKb(job) : 0;
    if ((filterActive && ServerFilterHasSizeRule(job)) || limitKb > 0) {
        if (!ListSizes()) {
            Pop3Beep();
            client.logs_.AppendProtocolLine(u"LISTコマンドでのメールサイズ取得に失敗\r\n"_s);
        }
    }
    const int count = int(messages.size());
    for (int i = 0; i < count; ++i) {
        Pop3Message& message = messages[size_t(i)];
        if (message.old)
            continue;
        if (selection != nullptr && (*selection)[size_t(i)].action == kActionNone)
            continue;
        if (filterActive && limitKb > 0 && message.size >= 0 && message.size < qint64(limitKb) * 1024)
            continue;
        Status(u"フィルタ処理中 %1/%2 ... "_s.arg(i + 1).arg(count));
        qsizetype length = 0;
        if (!Top(i + 1, 0, &length)) {
            Pop3Beep();
            client.logs_.AppendProtocolLine(u"TOPコマンドでのメールヘッダ取得に失敗\r\n"_s);
            // Filtering stops here: this message and the ones after it are received as they
            // are. A filter that cannot read a header never deletes or holds back mail on that
            // account; a server without TOP would otherwise never deliver anything.
            break;
        }
        const QByteArrayView head = Data(length);
        if (head.isEmpty() || head == QByteArrayView(".\r\n", 3))
            continue;
        message.filter = ServerVerdictOfHead(job, head, message.size, rejectOn, filterActive, true);
    }
    return CountToReceive();
}
