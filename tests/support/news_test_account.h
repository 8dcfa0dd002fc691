#pragma once
// A news account in a data folder of its own, for the news interop tests and the news receive
// benchmark: account 1 of the table pointed at a news server, its subscribed groups written
// through the list's own writer, the next article numbers read back, and the test articles of a
// group folder counted through the store's own reading.
//
// Header only: it uses the transport library, which the peer support library does not link.

#include "mail/account_flags.h"
#include "support/pop3_test_account.h"
#include "transport/news_lists.h"
#include "transport/nntp_client.h"

#include <QMap>
#include <QRegularExpression>

namespace peers {

struct NewsAccountSettings {
    QString host = u"127.0.0.1"_s;
    int port = 119;
    QString user;
    QString password;
    int security = 0;  // 0 none, 1 TLS from the connect, 2 STARTTLS
};

// Lays the data folder out under base and fills account slot 0 as a news account that skips
// articles it received before.
inline std::unique_ptr<CComInfo> PrepareNewsAccount(const QString& base, const NewsAccountSettings& settings)
{
    Pop3AccountSettings mail;
    mail.host = settings.host;
    mail.user = settings.user;
    mail.tlsMode = settings.security;
    if (!PreparePop3Account(base, mail))
        return nullptr;
    AccountNewsRecord* news = TheAccountManager().NewsRecord(0);
    news->newsServer = settings.host;
    news->nntpPort = settings.port;
    news->newsUserId = settings.user;
    news->newsPassword = settings.password;
    TheAccountManager().SetAccountFlag(0, true, kFlagSkipReceivedNews);
    return MakePop3Job(mail);
}

// subsc.lst of account 1: the groups, subscribed, never received; headersOnly as the flag says.
inline void SubscribeNewsGroups(const QStringList& groups, bool headersOnly = false)
{
    auto records = std::make_unique<NewsgroupRecords>();
    for (qsizetype i = 0; i < groups.size(); ++i) {
        NewsgroupRecord& record = (*records)[size_t(i)];
        record.name = groups[i];
        record.flags = kGroupSubscribed | (headersOnly ? kGroupHeadersOnly : 0);
    }
    TheNewsManager().WriteNewsgroupList(0, records->data(), int(groups.size()));
}

// The group's next article number in subsc.lst of account 1; -1 when it is not listed.
inline int NextNewsArticle(const QString& group)
{
    auto records = std::make_unique<NewsgroupRecords>();
    const int count = TheNewsManager().ReadNewsgroupList(0, records->data());
    const int at = FindNewsgroupRecord(group, records->data(), count);
    return at < 0 ? -1 : (*records)[size_t(at)].nextArticle;
}

inline QString NewsGroupFolder(const QString& group)
{
    return NewsViews().MakeNewsGroupFolderPath(0, group);
}

// The group folder's messages as the store reads them back.
inline QStringList StoredNewsTexts(const QString& group)
{
    CMailManeger manager;
    const QString folder = NewsGroupFolder(group);
    QStringList texts;
    const int stored = manager.CountFolderMessages(folder, nullptr);
    const QString index = manager.ReadFolderIndex(folder);
    for (int n = 0; n < stored; ++n)
        texts.append(manager.ReadMessageText(folder, n, index));
    return texts;
}

// How often each test article (by NUMBER in "<news.NUMBER.TAG@example.net>") stands in the group
// folder; messages of another form count under 0.
inline QMap<int, int> CountStoredTestArticles(const QString& group, const QString& tag)
{
    QMap<int, int> counts;
    const QRegularExpression messageId(
        u"\\nMessage-ID: <news\\.(\\d+)\\."_s + QRegularExpression::escape(tag) + u"@example\\.net>"_s,
        QRegularExpression::CaseInsensitiveOption);
    for (const QString& text : StoredNewsTexts(group)) {
        const QRegularExpressionMatch match = messageId.match(text);
        ++counts[match.hasMatch() ? match.captured(1).toInt() : 0];
    }
    return counts;
}

}  // namespace peers
