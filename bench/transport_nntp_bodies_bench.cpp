// Fetching the bodies of 1,000 selected articles of 4 KiB by their Message-IDs from a real INN on
// plain loopback, as the frame's command for the selected articles asks the news client: one
// session, each article fetched and stored into the group's folder; against suck pulling the same
// group into one file per article in the same run.
//
// Needs root (INN switches to user news) and suck for the comparison; each benchmark reports why
// when it cannot run. Timings are items (articles) per second.
#include "suck_group.h"

#include "foundation/busy_state.h"
#include "foundation/mailer_settings.h"
#include "mail/mail_manager.h"
#include "platform/modal.h"
#include "support/inn_server.h"
#include "support/news_test_account.h"
#include "transport/nntp_client.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

constexpr int kBodyCount = 1000;
constexpr int kArticleBytes = 4096;
const QString kGroup = u"korvi.bench.bodies"_s;
const QString kTag = u"body"_s;
const QString kUser = u"bench"_s;
const QString kPassword = u"bench-secret"_s;

struct Server {
    peers::InnServer inn;
    QString error;
    bool up = false;
};

std::unique_ptr<Server> server;

Server& TheServer()
{
    if (!server) {
        server = std::make_unique<Server>();
        Server* s = server.get();
        s->up = peers::InnServer::CanRun(&s->error) && s->inn.Start(&s->error) && s->inn.AddUser(kUser, kPassword)
                && s->inn.CreateGroup(kGroup, true, &s->error);
        if (s->up) {
            QList<QByteArray> articles;
            articles.reserve(kBodyCount);
            for (int i = 1; i <= kBodyCount; ++i)
                articles.append(peers::MakeTestArticle(kGroup, i, kArticleBytes, kTag));
            s->up = s->inn.FeedArticles(articles, &s->error) == kBodyCount;
        }
    }
    return *server;
}

// The selected rows' ids as the command passes them: without their angle brackets.
QStringList SelectedIds()
{
    QStringList ids;
    ids.reserve(kBodyCount);
    for (int i = 1; i <= kBodyCount; ++i) {
        const QByteArray id = peers::TestArticleId(i, kTag);
        ids.append(QString::fromLatin1(id.mid(1, id.size() - 2)));
    }
    return ids;
}

void BM_NntpArticleBodies(benchmark::State& state)
{
    Server& s = TheServer();
    if (!s.up) {
        state.SkipWithError(s.error.toStdString().c_str());
        return;
    }
    const QStringList ids = SelectedIds();
    for (auto _ : state) {
        state.PauseTiming();
        // A fresh data folder whose account has the group subscribed.
        auto data = std::make_unique<QTemporaryDir>();
        peers::NewsAccountSettings account;
        account.port = s.inn.ReaderPort();
        account.user = kUser;
        account.password = kPassword;
        std::unique_ptr<CComInfo> job = peers::PrepareNewsAccount(data->path(), account);
        if (!job) {
            state.SkipWithError("no account");
            break;
        }
        peers::SubscribeNewsGroups({kGroup});
        std::vector<int> stored;
        state.ResumeTiming();
        const int count = CNntpManeger().ReceiveArticleBodies(job.get(), kGroup, ids, &stored);
        CMailManeger::WritePendingUnreadCounts();
        state.PauseTiming();
        if (count != kBodyCount
            || TheMailManager().CountFolderMessages(peers::NewsGroupFolder(kGroup), nullptr) != kBodyCount) {
            state.SkipWithError("the bodies were not all stored");
            break;
        }
        job.reset();
        data.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kBodyCount);
}
BENCHMARK(BM_NntpArticleBodies)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3)->UseRealTime();

void BM_Suck(benchmark::State& state)
{
    Server& s = TheServer();
    RunSuckBenchmark(state, s.up, s.error, s.inn.ReaderPort(), kUser, kPassword, kGroup, kBodyCount);
}
BENCHMARK(BM_Suck)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3)->UseRealTime();

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    platform::SetModalHook([](const platform::ModalRequest&) { return 1; });
    CommunicatingFlag = 1;
    MaxArticleNewsCount = 50000;
    MaxHeadNewsCount = 50000;
    NewsGroupFolderName = u"NewsGroup"_s;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // INN is stopped and waited for while the application still exists.
    server.reset();
    return 0;
}
