// News threads against a real INN on loopback: articles with References (Japanese and English
// subjects, several levels, a reply dated before its parent, replies to articles nobody has) are
// posted through the server's reader, received into their group folder by the news receive, and
// the list in thread display places them exactly as the independent reference
// (tools/thread_reference.py) does from the folder's own files. A second receive appends replies,
// which the list links through the thread file written by the first build.
#include "foundation/busy_state.h"
#include "foundation/mailer_settings.h"
#include "foundation/paths.h"
#include "foundation/scope_guards.h"
#include "support/inn_environment.h"
#include "support/news_test_account.h"
#include "support/scoped_setting.h"
#include "support/shown_transfer_texts.h"
#include "transport/account_table.h"
#include "transport/nntp_client.h"
#include "views/list/reg_list.h"

#include <QDateTime>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <atomic>

using namespace Qt::StringLiterals;

namespace {

using peers::inn;

// The thread file is UTF-16 with one CR LF ended line per item.
qsizetype ThreadFileLineCount(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray bytes = file.readAll();
    return QString::fromUtf16(reinterpret_cast<const char16_t*>(bytes.constData()), bytes.size() / 2).count(u"\r\n"_s);
}

// Cleaned before use: the test data folder named on the way need not exist.
const QString kThreadReference = QDir::cleanPath(QStringLiteral(KORVI_TEST_DATA "/../../../tools/thread_reference.py"));

// One article of the test: its short name (the Message-ID's first part), the name of the article
// it answers (empty: none), the References it carries before that one, its subject and its date.
struct NewsPost {
    QString name;
    QString parent;
    QStringList earlierReferences;
    QString subject;
    QString date;
};

class InnThreads : public ::testing::Test {
public:
    void SetUp() override
    {
        if (!inn)
            GTEST_SKIP() << peers::innError.toStdString();
        tag_ = u"th%1"_s.arg(QDateTime::currentMSecsSinceEpoch());
        group_ = u"korvi.threads."_s + tag_;
        settings_.user = u"reader"_s + tag_;
        settings_.password = u"pass "_s + tag_;
        settings_.port = inn->ReaderPort();
        ASSERT_TRUE(inn->AddUser(settings_.user, settings_.password));
        QString error;
        ASSERT_TRUE(inn->CreateGroup(group_, true, &error)) << error.toStdString();
        ASSERT_TRUE(data_.isValid());
        job_ = peers::PrepareNewsAccount(data_.path(), settings_);
        ASSERT_NE(job_, nullptr);
        peers::SubscribeNewsGroups({group_});
    }

    QByteArray Id(const QString& name) const { return "<" + name.toUtf8() + "." + tag_.toUtf8() + "@example.net>"; }

    QByteArray Article(const NewsPost& post) const
    {
        QByteArray references;
        for (const QString& earlier : post.earlierReferences)
            references += Id(earlier) + " ";
        if (!post.parent.isEmpty())
            references += Id(post.parent);
        QByteArray article = "From: =?UTF-8?B?5bGx55Sw5aSq6YOO?= <taro.yamada@example.net>\r\n"
                             "Newsgroups: " + group_.toUtf8() + "\r\n"
                             "Subject: =?UTF-8?B?" + post.subject.toUtf8().toBase64() + "?=\r\n"
                             "Date: " + post.date.toUtf8() + "\r\n"
                             "Message-ID: " + Id(post.name) + "\r\n";
        if (!references.isEmpty())
            article += "References: " + references.trimmed() + "\r\n";
        article += "MIME-Version: 1.0\r\n"
                   "Content-Type: text/plain; charset=UTF-8\r\n"
                   "Content-Transfer-Encoding: 8bit\r\n"
                   "\r\n"
                   "本文: " + post.name.toUtf8() + "\r\n"
                   ".\r\n";
        return article;
    }

    // Posts the articles in the order given, through the reader as a user posts them.
    void Post(const QList<NewsPost>& posts)
    {
        CNntpManeger poster;
        int posting = 0;
        ASSERT_EQ(poster.OpenSession(job_.get(), settings_.host, settings_.port, nullptr, &posting), 1)
            << poster.Logs().ProtocolText().toStdString();
        for (const NewsPost& post : posts)
            ASSERT_EQ(poster.PostArticle(job_.get(), nullptr, Article(post)), 1)
                << post.name.toStdString() << "\n"
                << poster.Logs().ProtocolText().toStdString();
        poster.CloseSession(job_.get());
    }

    void Receive()
    {
        CNntpManeger client;
        ASSERT_EQ(client.ReceiveNewsAccount(job_.get()), 1) << client.Logs().ProtocolText().toStdString();
    }

    // "name<TAB>depth" for a Message-ID of this test; the id itself for any other.
    QString Row(const QString& messageId, int depth) const
    {
        const QRegularExpression ours(u"^<(\\w+)\\."_s + QRegularExpression::escape(tag_) + u"@example\\.net>$"_s);
        const QRegularExpressionMatch match = ours.match(messageId);
        return (match.hasMatch() ? match.captured(1) : messageId) + u'\t' + QString::number(depth);
    }

    // The rows of a freshly opened list of the group folder in thread display, top to bottom.
    QStringList ListedThreads() const
    {
        CRegList list;
        list.OnCreate();
        list.Reload(peers::NewsGroupFolder(group_), true);
        QStringList rows;
        if (ThreadViewFlag != 1)
            rows << u"thread display is off"_s;
        for (int row = 0; row < list.GetRowCount(); ++row) {
            const int item = list.RowToItem(row);
            rows << Row(list.Items()[item].messageId, list.GetItemDepth(item));
        }
        list.OnDestroy();
        return rows;
    }

    // What the reference makes of the folder's index and status files.
    QStringList ReferenceThreads() const
    {
        QProcess python;
        python.start(u"python3"_s, {kThreadReference, peers::NewsGroupFolder(group_)});
        if (!python.waitForFinished(60000) || python.exitCode() != 0)
            return {u"<reference failed: "_s + QString::fromUtf8(python.readAllStandardError()) + u'>'};
        QStringList rows;
        for (const QString& line : QString::fromUtf8(python.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts)) {
            const qsizetype tab = line.lastIndexOf(u'\t');
            rows << Row(line.left(tab), line.mid(tab + 1).toInt());
        }
        return rows;
    }

    QString tag_;
    QString group_;
    peers::NewsAccountSettings settings_;
    QTemporaryDir data_;
    std::unique_ptr<CComInfo> job_;
    ShownTransferTexts shown_;
    const ScopedSetting<std::atomic<int>> workerThreads_{WorkerThreadSwitch, 0};
    const ScopedSetting<std::atomic<int>> communicating_{CommunicatingFlag, 1};
    const ScopedSetting<int> enableWaiting_{EnableWaitingTime2, 1}, waitingMs_{ComWaitingMs2, 100};
    const ScopedSetting<int> retry_{RetrySocketRcv, 1}, hostFirst_{UseReceiveHostFirst, 1};
    const ScopedSetting<int> maxHeads_{MaxHeadNewsCount, 4000}, maxArticles_{MaxArticleNewsCount, 3000};
    const ScopedSetting<int> authFirst_{NntpAuthFirst, 0}, nextForPosition_{UseNextForPos, 1};
    const ScopedSetting<int> statFirst_{NntpStatFirst, 1};
    const ScopedSetting<int> zeroType_{NewsZeroType, 0}, zeroCount_{NewsZeroArtCount, 100};
    const ScopedSetting<QString> groupFolderName_{NewsGroupFolderName, u"NewsGroup"_s};
    const ScopedSetting<int> viewing_{ThreadViewing, 1}, threadView_{ThreadViewFlag, 0}, sortKey_{CurrentSortKey, 0};
};

TEST_F(InnThreads, ReceivedArticlesThreadAsTheReferenceSaysAndStaySoAfterMoreArrive)
{
    // Posted out of time order, so that the folder's item order is not the thread order.
    Post({
        {u"j2b"_s, u"j2"_s, {}, u"Re: 春の合宿のお知らせ"_s, u"Wed, 01 May 2024 10:30:00 +0900"_s},
        {u"e1"_s, {}, {}, u"Release plan for the spring"_s, u"Wed, 01 May 2024 09:00:00 +0900"_s},
        {u"e1a"_s, u"e1"_s, {}, u"Re: Release plan for the spring"_s, u"Wed, 01 May 2024 09:10:00 +0900"_s},
        {u"j2"_s, {}, {}, u"春の合宿のお知らせ"_s, u"Wed, 01 May 2024 10:00:00 +0900"_s},
        {u"e1b"_s, u"e1a"_s, {u"e1"_s}, u"Re: Release plan — 日程の件"_s, u"Wed, 01 May 2024 09:20:00 +0900"_s},
        {u"e1c"_s,
         u"e1b"_s,
         {u"e1"_s, u"e1a"_s},
         u"Re: Release plan — 日程の件"_s,
         u"Wed, 01 May 2024 09:30:00 +0900"_s},
        // Dated before the article it answers: a thread of its own.
        {u"j2old"_s,
         u"j2"_s,
         {},
         u"Re: 春の合宿のお知らせ (時計が遅れています)"_s,
         u"Wed, 01 May 2024 09:50:00 +0900"_s},
        {u"j2oldr"_s, u"j2old"_s, {u"j2"_s}, u"Re: 時計が遅れています"_s, u"Wed, 01 May 2024 10:40:00 +0900"_s},
        {u"e1d"_s, u"e1"_s, {}, u"Re: Release plan for the spring"_s, u"Wed, 01 May 2024 09:15:00 +0900"_s},
        {u"e1e"_s, u"e1"_s, {}, u"Re: Release plan for the spring"_s, u"Wed, 01 May 2024 09:05:00 +0900"_s},
        // Answers to articles the group never had: the last References entry is the parent.
        {u"lost"_s, u"neverposted"_s, {}, u"Re: 行方不明の記事について"_s, u"Wed, 01 May 2024 11:00:00 +0900"_s},
        {u"gap"_s, u"expired"_s, {u"e1"_s}, u"Re: Release plan (old thread)"_s, u"Wed, 01 May 2024 11:10:00 +0900"_s},
        // The same time as its parent.
        {u"j2same"_s, u"j2"_s, {}, u"Re: 春の合宿のお知らせ"_s, u"Wed, 01 May 2024 10:00:00 +0900"_s},
    });
    if (HasFatalFailure())
        return;
    Receive();
    if (HasFatalFailure())
        return;
    ASSERT_EQ(peers::StoredNewsTexts(group_).size(), 13);

    const QStringList threads{u"e1\t0"_s,  u"e1e\t1"_s,   u"e1a\t1"_s,    u"e1b\t2"_s, u"e1c\t3"_s,
                              u"e1d\t1"_s, u"j2old\t0"_s, u"j2oldr\t1"_s, u"j2\t0"_s,  u"j2same\t1"_s,
                              u"j2b\t1"_s, u"lost\t0"_s,  u"gap\t0"_s};
    EXPECT_EQ(ReferenceThreads(), threads);
    EXPECT_EQ(ListedThreads(), ReferenceThreads());
    // The build kept the links for the next reload, one line per article.
    const QString threadFile = GetThreadInfoPath(peers::NewsGroupFolder(group_));
    ASSERT_EQ(ThreadFileLineCount(threadFile), 13);

    // More arrive: a fifth level, replies in both old threads and to the unknown article's answer,
    // and a new thread. The list links them by extending the thread file.
    Post({
        {u"n1a"_s, u"n1"_s, {}, u"Re: Weekly build report"_s, u"Wed, 01 May 2024 12:35:00 +0900"_s},
        {u"e1f"_s,
         u"e1c"_s,
         {u"e1"_s, u"e1a"_s, u"e1b"_s},
         u"Re: Release plan — 日程の件"_s,
         u"Wed, 01 May 2024 12:00:00 +0900"_s},
        {u"j2c"_s, u"j2b"_s, {u"j2"_s}, u"Re: 春の合宿のお知らせ"_s, u"Wed, 01 May 2024 12:10:00 +0900"_s},
        {u"lostr"_s,
         u"lost"_s,
         {u"neverposted"_s},
         u"Re: 行方不明の記事について"_s,
         u"Wed, 01 May 2024 12:20:00 +0900"_s},
        {u"n1"_s, {}, {}, u"Weekly build report"_s, u"Wed, 01 May 2024 12:30:00 +0900"_s},
    });
    if (HasFatalFailure())
        return;
    Receive();
    if (HasFatalFailure())
        return;
    ASSERT_EQ(peers::StoredNewsTexts(group_).size(), 18);
    const QStringList more{u"e1\t0"_s,  u"e1e\t1"_s,   u"e1a\t1"_s,    u"e1b\t2"_s, u"e1c\t3"_s,    u"e1f\t4"_s,
                           u"e1d\t1"_s, u"j2old\t0"_s, u"j2oldr\t1"_s, u"j2\t0"_s,  u"j2same\t1"_s, u"j2b\t1"_s,
                           u"j2c\t2"_s, u"lost\t0"_s,  u"lostr\t1"_s,  u"gap\t0"_s, u"n1\t0"_s,     u"n1a\t1"_s};
    EXPECT_EQ(ReferenceThreads(), more);
    EXPECT_EQ(ListedThreads(), ReferenceThreads());
    // The extended file now has a line for every article.
    EXPECT_EQ(ThreadFileLineCount(threadFile), 18);

    // Without the thread file the search gives the same.
    ASSERT_TRUE(QFile::remove(threadFile));
    EXPECT_EQ(ListedThreads(), more);
}

}  // namespace
