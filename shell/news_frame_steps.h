#pragma once
// What the frame's news commands and receive bodies ask of the news client, one call per
// connection: the defaults run the real client (a client of its own for the thread receive, the
// global one on the interface thread); tests replace them to see what the frame asked for.
// Also the news side of the queued-send posts: one client per posting session.

#include "shell/frame_services.h"

#include <QString>
#include <QStringList>

#include <map>
#include <memory>
#include <mutex>
#include <vector>

class CComInfo;
class CNntpManeger;

class NewsFrameSteps {
public:
    virtual ~NewsFrameSteps() = default;
    // All subscribed groups of the job's account; ownClient: on a client made for the job.
    virtual int ReceiveNewsAccount(CComInfo* job, bool ownClient);
    // The one subscribed group of the job's account, on the interface thread's client.
    virtual int ReceiveNewsGroup(CComInfo* job, const QString& group);
    // The heads of the subscribed groups into folder for selective reception; 1 on success.
    virtual int ListHeadersForSelection(CComInfo* job, const QString& folder, int* count);
    // The articles of the Message-IDs in the group; stored[i] set for each one stored.
    virtual int ReceiveArticleBodies(CComInfo* job, const QString& group, const QStringList& ids,
                                     std::vector<int>* stored);
    // A connection to the account's news server for LIST (date empty) or NEWGROUPS since date; the
    // list text, empty when the connection, the log-on or the listing failed.
    virtual QString ListNewsgroups(CComInfo* job, const QString& date);
};
// Returns the previous one; null restores the defaults.
NewsFrameSteps* SetNewsFrameSteps(NewsFrameSteps* steps);
NewsFrameSteps& InstalledNewsFrameSteps();

// The queued-send posts of news accounts through the news client, a client for each posting
// session (keyed by its job, so that two send threads never share one); boards and plug-ins
// decline, as without any post services.
class NewsClientPostServices final : public QueuePostServices {
public:
    NewsClientPostServices();
    ~NewsClientPostServices() override;
    bool OpenPostingSession(CComInfo* job, CSendProgress* progress) override;
    bool PostArticle(CComInfo* job, const QByteArray& text, CSendProgress* progress) override;
    void CloseSession(CComInfo* job) override;
    int LoadBoardList(CComInfo*) override { return 0; }
    bool AnyBoardMarkedForReading() override { return false; }
    bool PostToBoard(CComInfo*, const QByteArray&, CWebProgress*) override { return false; }
    void FreeBoardList() override {}
    int DispatchPluginEvent(int, int, const QByteArray&, CComInfo*) override { return 0; }

private:
    CNntpManeger* ClientOf(CComInfo* job);
    std::mutex mutex_;
    std::map<CComInfo*, std::unique_ptr<CNntpManeger>> clients_;
};
