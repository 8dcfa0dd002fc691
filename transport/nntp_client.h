#pragma once
// CNntpManeger: the news client (RFC 977 with AUTHINFO USER/PASS, XOVER and NEWGROUPS; RFC 4642
// STARTTLS) over CAySocket. It receives the new articles of an account's subscribed groups
// (whole, or headers only), lists article headers for selective reception, fetches chosen
// articles by Message-ID, loads the server's group list and posts articles. Articles go to the
// mail manager's news stores, into the group's folder.
//
// A news account asks for TLS through the receive security of its basic page: TLS from the
// connect, or STARTTLS once CAPABILITIES offers it (never a plain fallback).
//
// One global instance (TheNntpManager) serves receiving and listing; each posting connection of
// a send body makes its own.

#include "transport/protocol_logs.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <memory>
#include <vector>

class CAySocket;
class CComInfo;
class Pop3ReplyReader;
class CNewsProgress;
class CSendProgress;

// An article number: a server may number up to 2^63 - 1, so every sum and comparison of one is
// done in 64 bits.
using ArticleNumber = qint64;

// One line of a LIST or NEWGROUPS answer.
struct GroupListEntry {
    QString name;
    ArticleNumber last = 0;
    ArticleNumber first = 0;
    qint32 postingAllowed = 0;  // the fourth field is "y", ignoring case
};

// How the status line of a multi-line reply is judged.
enum NntpReplyKind : int {
    NntpReplyList = 0,      // LIST, NEWGROUPS: any 2xx
    NntpReplyHead = 1,      // 2xx with three fields; 423, 430: no such article
    NntpReplyArticle = 2,   // as HEAD
    NntpReplyOverview = 3,  // XOVER: 2xx; 420: no article
};

// The reply codes the client tells apart.
enum NntpReplyCode : int {
    NntpCapabilityList = 101,
    NntpReadyPostingAllowed = 200,
    NntpReadyNoPosting = 201,
    NntpClosing = 205,
    NntpPosted = 240,
    NntpAuthAccepted = 281,
    NntpSendArticle = 340,
    NntpPasswordRequired = 381,
    NntpContinueWithTls = 382,
    NntpNoSuchGroup = 411,
    NntpNoArticleInRange = 420,
    NntpNoNextArticle = 421,
    NntpNoArticleWithNumber = 423,
    NntpNoArticleWithId = 430,
    NntpAuthRequired = 480,
    NntpUnknownCommand = 500,
};
// Any 2xx reply is a success.
constexpr bool NntpSuccess(int code)
{
    return code >= 200 && code <= 299;
}

// Results of the simple commands and of HEAD, ARTICLE and XOVER.
inline constexpr int kNntpOk = 0;
inline constexpr int kNntpNone = 1;  // 411 no such group, 421 no next, 423/430 no such article, 420
inline constexpr int kNntpFailed = 2;

// The data buffer of a multi-line reply starts at this size and grows by ReallocLenForOver bytes
// at most kNntpMaxGrowths times.
inline constexpr qsizetype kNntpInitialDataBytes = 118785;
inline constexpr int kNntpMaxGrowths = 550;
// The most one receive of a reply takes.
inline constexpr qsizetype kNntpReceiveBytes = 16384;
// The most of one line the client keeps: of a reply line the rest is read and dropped, an
// overview field is cut there before it becomes a header line.
inline constexpr qsizetype kNntpKeptLineBytes = 65536;
// The most Message-IDs one body fetch takes.
inline constexpr int kNntpMaxBodyIds = 10000;

// Store kinds of the news-article store: a listing record for selective reception, a received
// article.
inline constexpr int kNewsStoreListing = 0;
inline constexpr int kNewsStoreReceived = 2;

// The data ends with CR LF "." CR LF.
bool EndsWithEndMarker(QByteArrayView data);
// The lines of a text (CR LF, LF or CR ends), without their ends.
QStringList SplitLinesToNewArray(const QString& text);

// What a session asks of the main frame; installed by the shell, harmless defaults without it.
class NntpFrameServices {
public:
    virtual ~NntpFrameServices() = default;
    virtual void EnableStopButtons(int enable) { (void)enable; }
    virtual bool DisconnectRequested() { return false; }
    virtual void ClearDisconnectRequest() {}
    virtual void Beep() {}
};
// Returns the previous one; null restores the defaults.
NntpFrameServices* SetNntpFrameServices(NntpFrameServices* services);
NntpFrameServices& NntpFrame();

// What the news client and the news commands ask of the folder tree and the message list. The
// tree and the list install it; with nothing installed the group folders are made where the
// tree would make them, there is no list (nothing marked) and no tree.
class NewsViewServices {
public:
    virtual ~NewsViewServices() = default;
    virtual bool FolderTreeExists() { return false; }
    // The ".ctx" path of the group's folder: the account folder + NewsGroupFolderName + "/" +
    // group + ".ctx"; with an empty group the parent folder of the group folders (no ".ctx").
    // Empty when the account has no folder.
    virtual QString MakeNewsGroupFolderPath(int accountIndex, const QString& group);
    // The folder's files exist.
    virtual bool FolderExists(const QString& folderPath);
    // Makes the folders of the named groups under the account's news folder; false when refused.
    virtual bool CreateNewsgroupFolders(int accountIndex, const QStringList& names);
    // Re-sorts the account's news folders.
    virtual void RefreshNewsgroupFolders(int accountIndex) { (void)accountIndex; }
    // The selected folder's ".ctx" path; empty for none or an account root.
    virtual QString SelectedFolderPath() { return {}; }
    // The path is the account's remote folder of the selective receive.
    virtual bool IsRemoteFolderPath(const QString& path)
    {
        (void)path;
        return false;
    }

    // ---- The message list
    virtual bool ListExists() { return false; }
    // The folder the list shows; empty when none.
    virtual QString ListFolderPath() { return {}; }
    // The rows with the mark (0..7), or with any mark for -1.
    virtual int CountMarkedRows(int markIndex)
    {
        (void)markIndex;
        return 0;
    }
    // The Message-IDs (without angle brackets) and row positions of the shown folder's rows marked
    // with the mark (-1 any), leaving out rows whose body is there with attachments; at most
    // maximum; the count.
    virtual int CollectMarkedNewsRows(int markIndex, QStringList* ids, std::vector<int>* positions, int maximum)
    {
        (void)markIndex, (void)ids, (void)positions, (void)maximum;
        return 0;
    }
    // The articles of the group folder marked for body reception, leaving out those whose
    // author the account's ignore list names (IsAuthorIgnored); their Message-IDs and record
    // numbers. Nothing when the list or the folder does not exist.
    virtual int CollectPendingBodies(int accountIndex, const QString& folderPath, QStringList* ids,
                                     std::vector<int>* recordNumbers)
    {
        (void)accountIndex, (void)folderPath, (void)ids, (void)recordNumbers;
        return 0;
    }
    // Puts the received bodies in place of their header rows (position -1: not received).
    virtual void StoreReceivedBodies(const QString& folderPath, const std::vector<int>& positions,
                                     const QStringList& ids)
    {
        (void)folderPath, (void)positions, (void)ids;
    }
};
// Returns the previous one; null restores the defaults.
// The ".ctx" path of the group's folder below the account's news folder; with an empty group the
// news folder's own path without ".ctx". Empty when the account has no folder or the group's name
// would name another place. Always the given account's: a news job never writes into another's.
QString MakeNewsGroupFolderPath(int accountIndex, const QString& group);
NewsViewServices* SetNewsViewServices(NewsViewServices* services);
NewsViewServices& NewsViews();

class CNntpManeger {
public:
    // The time one reply may take before the session gives up on the server; a multi-line
    // reply gets it anew each time another kNntpReceiveBytes of its data have arrived, never for
    // less, so a server trickling a reply cannot hold the session.
    static inline int ReplyTimeoutMs = 120000;

    CNntpManeger();
    virtual ~CNntpManeger();
    CNntpManeger(const CNntpManeger&) = delete;
    CNntpManeger& operator=(const CNntpManeger&) = delete;

    // ---- Connections (1 success, 0 failure; failures are reported)
    int OpenSession(CComInfo* job, const QString& host, int port, CNewsProgress* progress, int* postingAllowed);
    int OpenPostingSession(CComInfo* job, const QString& host, int port, CSendProgress* progress, int* postingAllowed);
    void CloseSession(CComInfo* job);
    bool Connected() const { return socket_ != nullptr && !broken_; }

    // ---- Operations
    // All subscribed groups of the job's account, or only group when it is not empty.
    int ReceiveNewsAccount(CComInfo* job, const QString& group = {});
    // The headers of the subscribed groups (or of group) into folder for selective reception;
    // *count gets the number listed. 1 success.
    int ListHeadersForSelection(CComInfo* job, const QString& folder, const QString& group = {}, int* count = nullptr);
    // Fetches articles by Message-ID (without angle brackets) in the group; stored[i] is set for
    // each stored one (zeroed first). mode 0: each a new article; mode 1: the body of the
    // article's list record recordNumbers[i] (value passed through to the store). The number
    // stored; a count outside 1..kNntpMaxBodyIds beeps and gives 0.
    int ReceiveArticleBodies(CComInfo* job, const QString& group, const QStringList& ids, std::vector<int>* stored,
                             int mode = 0, const std::vector<int>* recordNumbers = nullptr, int value = 0);
    // LIST, or NEWGROUPS since date ("YYYYMMDD") when given; needs an open connection. The list
    // text without dot-stuffing and end line; empty on failure (reported).
    QString ListNewsgroups(CComInfo* job, CNewsProgress* progress, const QString& date = {});
    // POST of a complete article (ending with the line "."); needs an open connection. 1 when the
    // server took it.
    int PostArticle(CComInfo* job, CSendProgress* progress, const QByteArray& article);
    static std::vector<GroupListEntry> ParseGroupListLines(const QString& text);

    // ---- Commands and replies (the reception steps build on these)
    // Sends a command line (CR LF added). With wantReply the reply code read next, else 0; -1
    // on a send failure. withAuth: a 480 authenticates and sends the command once more.
    int SendCommand(const QString& command, bool wantReply, bool withAuth = false);
    // The reply code of a single-line reply (the whole line is read, however long); -1 on a
    // failure or a reply shorter than three bytes. *line gets the line without its end.
    int ReadReply(QString* line = nullptr);
    // A multi-line reply of kind: true with *statusOk 1 and data ending in CR LF "." CR LF (the
    // end marker is only the end: a closed connection before it is a failure); true with
    // *statusOk 0 and no data when the status line refuses; false when the status line or the
    // data could not be read (the connection is then not used again: Connected() is false).
    // *status gets the status line. With RegulateBadLineEnd the data of HEAD and ARTICLE is
    // repaired.
    bool ReadMultiLine(int kind, QByteArray* data, int* statusOk, QString* status = nullptr,
                       CNewsProgress* progress = nullptr);
    int Authenticate();
    // GROUP: kNntpOk with count, first and last; kNntpNone on 411 (reported with 59652).
    int Group(const QString& name, ArticleNumber* count, ArticleNumber* first, ArticleNumber* last);
    // NEXT: kNntpOk with the number and Message-ID; kNntpNone on 421; kNntpFailed, with
    // *notSupported set on 500.
    int Next(ArticleNumber* number, QString* messageId, int* notSupported);
    int Stat(ArticleNumber number, ArticleNumber* outNumber, QString* messageId);
    // HEAD and ARTICLE of argument (a number, "<id>", or empty for the current article): the
    // raw data (with the end marker), the article number and Message-ID of the status line.
    int Head(const QString& argument, QByteArray* data, ArticleNumber* number, QString* messageId);
    int Article(const QString& argument, QByteArray* data, ArticleNumber* number, QString* messageId);
    // XOVER start-end (end -1: open range; end <= start: only start). *statusSeen: a positive
    // status line came (so a failure without it while connected means the command is not
    // supported).
    int Xover(ArticleNumber start, ArticleNumber end, QByteArray* data, int* statusSeen,
              CNewsProgress* progress = nullptr);
    bool Quit();

    // ---- State shared with the reception steps
    int DirectMode() const { return directMode_; }
    void SetDirectMode(int on) { directMode_ = on; }
    const QString& ServerName() const { return logs_.ServerName(); }
    SessionLogs& Logs() { return logs_; }
    // Reports the error of the string id (with %1) through the error dialog or the status bar.
    void ReportError(int stringId, const QString& argument = {});

    // ---- Reception (nntp_receive.cpp)
    // Start position of a group never received; 1 when it moved the start.
    static int ApplyNewsZero(ArticleNumber* start, ArticleNumber first, ArticleNumber last);
    // kNntpOk with *position, kNntpNone (nothing from start on), kNntpFailed.
    int FindFirstArticle(ArticleNumber start, ArticleNumber first, ArticleNumber last, ArticleNumber* position);

private:
    struct Opening;

    int Open(CComInfo* job, const QString& host, int port, CSendProgress* progress, int* postingAllowed,
             bool setConnectedWord);
    void DropSocket();
    // A connection whose command or reply failed is out of step with its server: not used again.
    bool Usable() const { return socket_ != nullptr && !broken_; }
    int AuthenticateOnce();
    // The next line of the connection without its end, read whole; false on a failure (logged as what).
    bool ReadLine(QByteArray* line, QStringView what);
    // The data of a multi-line reply through its end line, after its status line.
    bool ReadData(QByteArray* data, int kind, CNewsProgress* progress);
    bool Send(const QByteArray& bytes, const QString& logged);
    // A multi-line command: sent, its reply read, and after a 480 authenticated and sent once more.
    // The status code (-1: the command or its reply failed); *statusOk as ReadMultiLine's.
    int MultiLineCommand(const QString& command, int kind, QByteArray* data, int* statusOk, QString* status,
                         CNewsProgress* progress = nullptr);
    int ArticleCommand(const QString& verb, const QString& argument, int kind, QByteArray* data, ArticleNumber* number,
                       QString* messageId);
    void LogReply(QByteArrayView line);
    void ShowProgressText(const QString& text);

    std::unique_ptr<CAySocket> socket_;
    SessionLogs logs_{ProtocolLog::Nntp};
    int directMode_ = 0;
    CComInfo* job_ = nullptr;
    QString user_;
    QString password_;
    // The reply reader's buffers: one receive's worth (and the bytes read past the last reply),
    // and the data of a multi-line reply.
    QByteArray input_;
    QByteArray data_;
    std::unique_ptr<Pop3ReplyReader> reader_;
    QString lastReply_;  // the last single-line reply, without its end
    int cancelWord_ = 0;
    bool busy_ = false;
    bool broken_ = false;

    // ---- Reception steps (nntp_receive.cpp, nntp_account.cpp)
    // One group on its way in: what the step reads, and what came of it.
    struct GroupRun {
        CComInfo* job = nullptr;
        CNewsProgress* progress = nullptr;
        QString group;
        QString folder;                     // the ".ctx" path its articles go to
        ArticleNumber next = 0;             // in: the record's next article number; out: the new one
        ArticleNumber first = 0, last = 0;  // GROUP's range
        int stored = 0;
        int overviewUnsupported = 0;  // XOVER failed without a status line, still connected
    };
    // GROUP: kNntpOk with the range in run (first not above last), kNntpNone for a group
    // without articles, kNntpFailed.
    int SelectGroup(GroupRun& run, ArticleNumber* count);
    // GROUP and where reception starts (with locate, positioned on the first article there).
    // kNntpOk with *start; kNntpNone when nothing is new; kNntpFailed.
    int BeginGroup(GroupRun& run, bool locate, ArticleNumber* start);
    // XOVER start-last: kNntpOk with its lines (without the end line and the stuffing),
    // kNntpNone, kNntpFailed (run.overviewUnsupported set when the server refused it).
    int ReadOverview(GroupRun& run, ArticleNumber start, ArticleNumber last, QList<QByteArray>* lines);
    int ReceiveGroupHeaders(GroupRun& run);
    int WalkGroupHeaders(GroupRun& run);
    int ReceiveGroupArticles(GroupRun& run);
    // mode 0: new articles; mode 1: bodies of the list records recordNumbers[i].
    int ReceiveBodiesByMessageId(GroupRun& run, const QStringList& ids, std::vector<int>* storedFlags, int mode,
                                 const std::vector<int>* recordNumbers, int value);
    int ReceiveMarkedBodies(GroupRun& run);
    int ListGroupHeaders(GroupRun& run);
    int WalkGroupHeadersForSelection(GroupRun& run);
    // The step to the next article of a walk: NEXT, or the next number in direct mode (NEXT
    // answered 500 switches to it). kNntpOk with *number, kNntpNone at the end, kNntpFailed.
    int StepToNextArticle(ArticleNumber* number);
    bool PassesServerFilter(GroupRun& run, ArticleNumber number);
    bool PassesServerFilterText(GroupRun& run, QByteArrayView header, qint64 bytes);
    bool WantsWholeArticle(GroupRun& run, QStringView header);
    // 1 stored whole, 0 not there (or not stored), -1 the fetch failed.
    int FetchWholeArticle(GroupRun& run, const QString& messageId);
    bool StoreArticle(GroupRun& run, QByteArrayView article, int kind);
    bool StoreHeaderRecord(GroupRun& run, QByteArrayView header);
    // ---- End of the reception steps
};

// An overview line as an article text (header only, ending with the end line); number, bytes
// and lines from its fields when asked. A NUL or a bare CR in a field becomes a blank, and a
// field is cut to kNntpKeptLineBytes characters.
QString XoverLineToArticle(QStringView line, const QString& group, ArticleNumber* number = nullptr,
                           int* bytes = nullptr, int* lines = nullptr);

// False for an overview line whose fields are out of place (a tab inside a field): its number,
// Message-ID, byte and line counts are not what they must be. A line of fewer than eight fields
// is well formed (the server has no overview of that article).
bool IsWellFormedOverviewLine(QStringView line);

// The global client of receiving and listing.
CNntpManeger& TheNntpManager();
