/*
 * Runs the news commands of the frame on the NNTP client and carries queued news posts, each
 * posting session on a client of its own. Callers reach the steps through InstalledNewsFrameSteps,
 * which gives the installed replacement or else the default object. Apart from an account receive
 * with ownClient set, the steps here share the global client. A posting session is keyed by its
 * job pointer: opening puts its client into a map, posting looks it up and closing takes it out.
 */
#include "shell/news_frame_steps.h"

#include "transport/account_table.h"
#include "transport/com_info.h"
#include "transport/nntp_client.h"
#include "transport/transfer_progress.h"
#include "platform/seam.h"

namespace {

NewsFrameSteps DefaultNewsSteps;
platform::Seam<NewsFrameSteps> newsFrameStepsSeam{"NewsFrameSteps"};

struct NewsServer {
    QString host;
    int port = 0;
};

// An account without a news record gives an empty host and port 0.
NewsServer NewsServerOf(int accountIndex)
{
    const AccountNewsRecord* record = TheAccountManager().NewsRecord(accountIndex);
    return record ? NewsServer{record->newsServer, record->nntpPort} : NewsServer{};
}

}  // namespace

NewsFrameSteps* SetNewsFrameSteps(NewsFrameSteps* steps)
{
    return newsFrameStepsSeam.Set(steps);
}

NewsFrameSteps& InstalledNewsFrameSteps()
{
    NewsFrameSteps* steps = newsFrameStepsSeam.Installed();
    return steps ? *steps : DefaultNewsSteps;
}

int NewsFrameSteps::ReceiveNewsAccount(CComInfo* job, bool ownClient)
{
    if (!ownClient)
        return TheNntpManager().ReceiveNewsAccount(job);
    // The global client belongs to the interface thread's commands.
    auto client = std::make_unique<CNntpManeger>();
    return client->ReceiveNewsAccount(job);
}

int NewsFrameSteps::ReceiveNewsGroup(CComInfo* job, const QString& group)
{
    return TheNntpManager().ReceiveNewsAccount(job, group);
}

int NewsFrameSteps::ListHeadersForSelection(CComInfo* job, const QString& folder, int* count)
{
    return TheNntpManager().ListHeadersForSelection(job, folder, QString(), count);
}

int NewsFrameSteps::ReceiveArticleBodies(CComInfo* job, const QString& group, const QStringList& ids,
                                         std::vector<int>* stored)
{
    return TheNntpManager().ReceiveArticleBodies(job, group, ids, stored);
}

QString NewsFrameSteps::ListNewsgroups(CComInfo* job, const QString& date)
{
    const NewsServer server = NewsServerOf(job->accountIndex);
    CNewsProgress progress(0, job->accountIndex, server.host);
    CNntpManeger& client = TheNntpManager();
    int postingAllowed = 0;
    // A failed open returns without CloseSession; after a good one the session is closed whatever
    // the listing gave.
    if (!client.OpenSession(job, server.host, server.port, &progress, &postingAllowed))
        return {};
    const QString text = client.ListNewsgroups(job, &progress, date);
    client.CloseSession(job);
    return text;
}

// ---- Posts

NewsClientPostServices::NewsClientPostServices() = default;
NewsClientPostServices::~NewsClientPostServices() = default;

// The lock covers the lookup only. The map keeps ownership, so the pointer holds until the job's
// entry is closed or replaced.
CNntpManeger* NewsClientPostServices::ClientOf(CComInfo* job)
{
    std::lock_guard lock(mutex_);
    const auto found = clients_.find(job);
    return found == clients_.end() ? nullptr : found->second.get();
}

bool NewsClientPostServices::OpenPostingSession(CComInfo* job, CSendProgress* progress)
{
    auto client = std::make_unique<CNntpManeger>();
    const NewsServer server = NewsServerOf(job->accountIndex);
    int postingAllowed = 0;
    if (!client->OpenPostingSession(job, server.host, server.port, progress, &postingAllowed))
        return false;
    // Locked only once connected, so one job's slow log-on does not hold up the others; a client
    // that failed to open never enters the map.
    std::lock_guard lock(mutex_);
    clients_[job] = std::move(client);
    return true;
}

bool NewsClientPostServices::PostArticle(CComInfo* job, const QByteArray& text, CSendProgress* progress)
{
    CNntpManeger* client = ClientOf(job);
    return client && client->PostArticle(job, progress, text) == 1;
}

void NewsClientPostServices::CloseSession(CComInfo* job)
{
    // Declared outside the locked block, so the client outlives its map entry and closes without
    // holding the mutex. A second close finds nothing and returns.
    std::unique_ptr<CNntpManeger> client;
    {
        std::lock_guard lock(mutex_);
        const auto found = clients_.find(job);
        if (found == clients_.end())
            return;
        client = std::move(found->second);
        clients_.erase(found);
    }
    client->CloseSession(job);
}
