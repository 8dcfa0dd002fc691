#pragma once
// What the protocol clients (POP3 now, IMAP4 and NNTP later) ask of the server filter and the
// reject list, which belong to the rules subsystem. That subsystem installs its answers at
// start-up; tests install fakes. With nothing installed the filter is inactive, the reject list
// is empty and a stored message carries no server flags, so every message is simply received.

#include <QByteArrayView>
#include <QString>
#include <QtGlobal>

class CComInfo;

class ServerFilterServices {
public:
    virtual ~ServerFilterServices() = default;

    // ---- The job account's server filter
    // The filter has enabled rules and its mode allows running now.
    virtual bool IsActiveNow(const CComInfo* job) = 0;
    // An enabled rule tests the message size.
    virtual bool HasSizeRule(const CComInfo* job) = 0;
    // The filter's size limit in KB (0: none): smaller messages are not tested.
    virtual int SizeLimitKb(const CComInfo* job) = 0;
    // The filter's consent to the reject check (used when RejectMode is 1).
    virtual bool AllowsRejectCheck(const CComInfo* job) = 0;
    // The action of the first matching rule for a message head, or the filter's default action:
    // 0 receive, 1 leave on the server, 2 delete on the server. logText gets the filter's text
    // for its log.
    virtual int FilterServerHeaders(CComInfo* job, QByteArrayView header, qint64 size, QString* logText) = 0;
    // With filter logging on, appends the text of a message deleted on the server to the log.
    virtual void AppendDeletedToLog(CComInfo* job, const QString& text) = 0;

    // ---- The reject list
    virtual bool RejectListHasEntries() = 0;
    // True when the head matches the reject list (the message is deleted on the server without
    // being received); logText gets the entry for the reject log.
    virtual bool RejectServerMessage(QByteArrayView header, QString* logText) = 0;
    virtual void AppendToRejectLog(const QString& text) = 0;

    // ---- The sorting rules' server actions
    // The server flags of the sorting rule that stored a message (ruleHit, 0 none): 0x1000 keep
    // it on the server, 0x2000 delete it there, 0x8000 do not count it as new mail.
    virtual int StoreFlagsOfRule(CComInfo* job, int ruleHit) = 0;
};

// Returns the previous services; null stands for the neutral answers above.
ServerFilterServices* SetServerFilterServices(ServerFilterServices* services);

// The installed answers, or the neutral ones.
bool ServerFilterActiveNow(const CComInfo* job);
bool ServerFilterHasSizeRule(const CComInfo* job);
int ServerFilterSizeLimitKb(const CComInfo* job);
bool ServerFilterAllowsRejectCheck(const CComInfo* job);
int FilterServerHeaders(CComInfo* job, QByteArrayView header, qint64 size, QString* logText);
void AppendFilterDeletedToLog(CComInfo* job, const QString& text);
bool RejectListHasEntries();
bool RejectServerMessage(QByteArrayView header, QString* logText);
void AppendToRejectLog(const QString& text);
int StoreFlagsOfRule(CComInfo* job, int ruleHit);

// ---- What the receivers share: one server message head judged
// The filter result of a head: 0 receive, 1 leave on the server, 2 delete on the server.
constexpr int kServerVerdictReceive = 0;
constexpr int kServerVerdictLeave = 1;
constexpr int kServerVerdictDelete = 2;
// The reject list takes part for the job: RejectMode 0 when it has entries, 1 when the filter
// consents, any other value never.
bool RejectListApplies(const CComInfo* job);
// The verdict on a head: kServerVerdictDelete when the reject list is on and takes it (the reject
// log gets it), else with the filter active its verdict (a deletion goes to the filter's log when
// logDeleted), else kServerVerdictReceive.
int ServerVerdictOfHead(CComInfo* job, QByteArrayView head, qint64 size, bool rejectOn, bool filterActive,
                        bool logDeleted);
