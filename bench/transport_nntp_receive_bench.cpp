// Receiving a group of 10,000 articles of 4 KiB from a real INN on plain loopback, whole
// articles, each stored into the group's folder and its next number written to the subscribed
// list; against suck pulling the same group into one file per article in the same run.
//
// Needs root (INN switches to user news) and suck for the comparison; each benchmark reports why
// when it cannot run. Timings are items (articles) per second.
#include "foundation/busy_state.h"
#include "foundation/mailer_settings.h"
#include "mail/mail_manager.h"
#include "platform/modal.h"
#include "support/inn_server.h"
#include "suck_group.h"
#include "support/news_test_account.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

constexpr int kArticleCount = 10000;
constexpr int kArticleBytes = 4096;
const QString kGroup = u"korvi.bench.receive"_s;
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
            articles.reserve(kArticleCount);
            for (int i = 1; i <= kArticleCount; ++i)
                articles.append(peers::MakeTestArticle(kGroup, i, kArticleBytes, u"bench"_s));
            s->up = s->inn.FeedArticles(articles, &s->error) == kArticleCount;
        }
    }
    return *server;
}

// A fresh data folder whose account has the group subscribed, never received.
struct ReceiveRun {
    QTemporaryDir data;
    std::unique_ptr<CComInfo> job;

    explicit ReceiveRun(const Server& s)
    {
        peers::NewsAccountSettings account;
        account.port = s.inn.ReaderPort();
        account.user = kUser;
        account.password = kPassword;
        job = peers::PrepareNewsAccount(data.path(), account);
        if (job)
            peers::SubscribeNewsGroups({kGroup});
    }
    bool Receive()
    {
        CNntpManeger client;
        const bool ok = client.ReceiveNewsAccount(job.get()) == 1;
        CMailManeger::WritePendingUnreadCounts();
        return ok;
    }
    bool StoredEveryArticle() const
    {
        return TheMailManager().CountFolderMessages(peers::NewsGroupFolder(kGroup), nullptr) == kArticleCount
               && peers::NextNewsArticle(kGroup) == kArticleCount + 1;
    }
};

void BM_NntpReceiveArticles(benchmark::State& state)
{
    Server& s = TheServer();
    if (!s.up) {
        state.SkipWithError(s.error.toStdString().c_str());
        return;
    }
    for (auto _ : state) {
        state.PauseTiming();
        auto run = std::make_unique<ReceiveRun>(s);
        if (!run->job) {
            state.SkipWithError("no account");
            break;
        }
        state.ResumeTiming();
        const bool ok = run->Receive();
        state.PauseTiming();
        if (!ok || !run->StoredEveryArticle()) {
            state.SkipWithError("the receive failed");
            break;
        }
        run.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kArticleCount);
}
BENCHMARK(BM_NntpReceiveArticles)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3)->UseRealTime();

void BM_Suck(benchmark::State& state)
{
    Server& s = TheServer();
    RunSuckBenchmark(state, s.up, s.error, s.inn.ReaderPort(), kUser, kPassword, kGroup, kArticleCount);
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
    UseNextForPos = 1;
    NntpStatFirst = 1;
    NewsGroupFolderName = u"NewsGroup"_s;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // INN is stopped and waited for while the application still exists.
    server.reset();
    return 0;
}
