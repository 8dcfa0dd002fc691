// The news client's stores: articles as the server sent them go through the store of received
// messages, into the group's folder (or where the account's rules send them). A received article
// and a header-only record are received messages of the job's account; a listing record for
// selective reception is not sorted by any rule; a body fetched later replaces the record that
// held its header.

#include "foundation/address_text.h"
#include "foundation/folder_operations.h"
#include "mail/folder_paths.h"
#include "mail/job_state.h"
#include "mail/mail_manager.h"
#include "mail/store_received.h"

#include <QFile>
#include <QFileInfo>

namespace {

// The news client's kinds: a listing record, a received article.
constexpr int kNewsKindListing = 0;
constexpr int kNewsKindReceived = 2;
// The store kinds they go through: no job's rules, incoming by the job account's rules.
constexpr int kStoreKindNoRules = 0;
constexpr int kStoreKindAccountRules = 2;

int StoreKindOf(int newsKind)
{
    return newsKind == kNewsKindReceived ? kStoreKindAccountRules : kStoreKindNoRules;
}

int AccountOfJob(const CComInfo* job)
{
    FolderStoreJob view;
    StoreRulesStep* rules = GetStoreRulesStep();
    if (job == nullptr || rules == nullptr)
        return -1;
    rules->DescribeJob(job, &view);
    return view.accountIndex;
}

}  // namespace

bool CMailManeger::MakeNewsGroupFolder(const QString& groupFolder)
{
    if (!groupFolder.endsWith(kStatusFileExtension))
        return false;
    const QString directory = groupFolder.chopped(kStatusFileExtension.size()) + u'/';
    if (!QFileInfo(directory).isDir() && !CreateFolderPath(directory))
        return false;
    if (QFileInfo::exists(groupFolder))
        return true;
    QFile status(groupFolder);
    return status.open(QIODevice::WriteOnly);
}

int CMailManeger::StoreNewsArticle(CComInfo* job, const QString& groupFolder, QByteArrayView article, int kind)
{
    if (article.isEmpty() || (kind != kNewsKindListing && kind != kNewsKindReceived) || job == nullptr
        || !MakeNewsGroupFolder(groupFolder))
        return 0;
    return StoreReceivedMessage(job, article, groupFolder, StoreKindOf(kind), nullptr, nullptr, true,
                                kind == kNewsKindReceived)
               ? 1
               : 0;
}

int CMailManeger::StoreNewsHeaderRecord(CComInfo* job, const QString& folder, QByteArrayView header)
{
    // The header with its end line is a message without a body; the store gives it the empty
    // line and an empty body.
    return StoreNewsArticle(job, folder, header, kNewsKindReceived);
}

int CMailManeger::StoreNewsArticleBody(CComInfo* job, const QString& folder, int recordNumber, int value,
                                       QByteArrayView article, int kind)
{
    if (article.isEmpty() || job == nullptr || recordNumber < 0 || recordNumber > kMaxMarkableMessage)
        return 0;
    // The record must still hold this article's header: a purge since the list was made may have
    // given its number to another message, which must not be taken out in its place.
    ReplacedCopyNotice record;
    if (!DescribeReplacedCopy(folder, recordNumber, &record))
        return 0;
    const QString articleId = StripAngleBrackets(GetMessageId(QString::fromLatin1(GetHeaderPartA(article))));
    if (articleId.isEmpty() || articleId != StripAngleBrackets(record.messageId))
        return 0;
    return StoreMessageAndMarkReadA(job, AccountOfJob(job), recordNumber, record.messageId, folder, article,
                                    StoreKindOf(kind), value, nullptr)
               ? 1
               : 0;
}
