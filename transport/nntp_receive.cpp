// The reception of one group: where it starts, its headers by overview or by NEXT and HEAD, its
// whole articles, articles fetched by Message-ID, and the tests a header passes on the way.
//
// A group's next article number moves only past articles that were stored or passed over on
// purpose (the server filter refused them, the server no longer has them, its overview did not
// list them). A store that fails, or a connection that drops, leaves it at the first article not
// yet taken, so the next receive takes the rest, each article once. Nothing of a reply that did
// not end with its end line is stored.

#include "transport/nntp_client.h"

#include "foundation/address_text.h"
#include "foundation/mailer_settings.h"
#include "mail/dot_stuffing.h"
#include "mail/mail_manager.h"
#include "transport/account_table.h"
#include "transport/com_info.h"
#include "transport/news_lists.h"
#include "transport/server_filter.h"
#include "transport/transfer_progress.h"

#include <algorithm>
#include <limits>
#include <utility>

using namespace Qt::StringLiterals;

namespace {

// The thread state of a parent whose thread the user watches.
constexpr int kWatchedThreadState = 2;
// Stored bytes up to this many kilobytes each.
constexpr qint64 kKilobyte = 1024;

// The job's current group while its articles are stored.
class CurrentGroupScope {
public:
    CurrentGroupScope(CComInfo* job, const QString& group) : job_(job) { job_->newsGroupName = group; }
    ~CurrentGroupScope() { job_->newsGroupName.clear(); }
    CurrentGroupScope(const CurrentGroupScope&) = delete;
    CurrentGroupScope& operator=(const CurrentGroupScope&) = delete;

private:
    CComInfo* job_;
};

void EnterPhase(CNewsProgress* progress, int mode, int total, const QString& group)
{
    if (progress == nullptr)
        return;
    progress->SetMode(mode);
    progress->SetCounts(total, 0);
    progress->SetTarget(group);
}

void ShowPosition(CNewsProgress* progress, int total, int current)
{
    if (progress == nullptr)
        return;
    progress->SetCounts(total, current);
    progress->ShowReceiving(0, nullptr);
}

// The lines of multi-line data, without the end line, the dot-stuffing and the line ends.
QList<QByteArray> DataLines(const QByteArray& data)
{
    QList<QByteArray> lines = UndoDotStuffingA(data, true).split('\n');
    for (QByteArray& line : lines) {
        if (line.endsWith('\r'))
            line.chop(1);
    }
    return lines;
}

// The reply data is an article without a line of text: only the end line.
bool IsEmptyArticle(const QByteArray& data)
{
    return data.isEmpty() || data == ".\r\n";
}

// Where the article text stands for itself: bytes as they came, one character each.
QString ByteText(QByteArrayView bytes)
{
    return QString::fromLatin1(bytes);
}

// A Message-ID goes into a command line: one that holds blanks, line ends, control characters
// or angle brackets would change the command, so it is not asked for.
bool IsSafeMessageId(const QString& id)
{
    for (const QChar c : id) {
        if (c.unicode() <= 0x20 || c == u'<' || c == u'>' || c.unicode() == 0x7F)
            return false;
    }
    return !id.isEmpty();
}

bool SkipsReceivedArticles(const CComInfo* job)
{
    return TheAccountManager().HasAccountFlag(job->accountIndex, kFlagSkipReceivedNews);
}

// An overview line fit to be stored; one whose fields are out of place is skipped with a line in
// the protocol log saying so (its start, control characters shown as '?').
bool TakesOverviewLine(SessionLogs& logs, QStringView line)
{
    if (IsWellFormedOverviewLine(line))
        return true;
    constexpr qsizetype kShownChars = 64;
    QString shown = line.left(kShownChars).toString();
    for (QChar& c : shown) {
        if (c.unicode() < 0x20)
            c = u'?';
    }
    logs.AppendProtocolLine(u"Overview line out of order, skipped: "_s + shown + u"\r\n"_s);
    return false;
}

// The number after an article's: the largest number has none, and stays.
ArticleNumber NumberAfter(ArticleNumber number)
{
    return number < std::numeric_limits<ArticleNumber>::max() ? number + 1 : number;
}

// How many numbers first to last span (neither below 0), as far as the largest number reaches.
ArticleNumber RangeSize(ArticleNumber first, ArticleNumber last)
{
    if (last < first)
        return 0;
    const quint64 size = quint64(last) - quint64(first) + 1;
    return ArticleNumber(std::min<quint64>(size, quint64(std::numeric_limits<ArticleNumber>::max())));
}

// The next article number moves past an article taken or passed over, never back.
void MovePast(ArticleNumber* next, ArticleNumber number)
{
    if (number > 0 && number >= *next)
        *next = NumberAfter(number);
}

}  // namespace

// ---- Article positioning ----

int CNntpManeger::ApplyNewsZero(ArticleNumber* start, ArticleNumber first, ArticleNumber last)
{
    if (start == nullptr || *start != 0 || NewsZeroType != 1 || NewsZeroArtCount < 1)
        return 0;
    if (first < 0 || RangeSize(first, last) <= NewsZeroArtCount)
        return 0;
    *start = last - NewsZeroArtCount + 1;
    return 1;
}

int CNntpManeger::FindFirstArticle(ArticleNumber start, ArticleNumber first, ArticleNumber last,
                                   ArticleNumber* position)
{
    if (first > last || start > last)
        return kNntpFailed;
    start = std::max(start, first);
    if (DirectMode()) {
        *position = start;
        return kNntpOk;
    }
    ArticleNumber number = 0;
    QString messageId;
    if (NntpStatFirst && start == first && Stat(start, &number, &messageId) == kNntpOk) {
        *position = start;
        return kNntpOk;
    }
    if (UseNextForPos) {
        int notSupported = 0;
        const int next = Next(&number, &messageId, &notSupported);
        if (next == kNntpFailed && notSupported) {
            SetDirectMode(1);
            *position = start;
            return kNntpOk;
        }
        if (next != kNntpOk)
            return next;
        start = std::max(start, number);
        // NEXT went past the range GROUP gave: nothing from start on was there then.
        if (start > last)
            return kNntpNone;
    }
    for (ArticleNumber candidate = start; candidate <= last; ++candidate) {
        const int found = Stat(candidate, &number, &messageId);
        if (found == kNntpOk) {
            *position = candidate;
            return kNntpOk;
        }
        if (found == kNntpFailed || candidate == last)
            return found == kNntpFailed ? kNntpFailed : kNntpNone;
    }
    return kNntpNone;
}

int CNntpManeger::SelectGroup(GroupRun& run, ArticleNumber* count)
{
    ArticleNumber first = 0;
    ArticleNumber last = 0;
    if (Group(run.group, count, &first, &last) != kNntpOk)
        return kNntpFailed;
    if (*count == 0)
        return kNntpNone;
    // Articles are numbered from 1: a number below that names none.
    first = std::max<ArticleNumber>(first, 0);
    last = std::max<ArticleNumber>(last, 0);
    run.first = std::min(first, last);
    run.last = std::max(first, last);
    return kNntpOk;
}

int CNntpManeger::BeginGroup(GroupRun& run, bool locate, ArticleNumber* start)
{
    ArticleNumber count = 0;
    const int selected = SelectGroup(run, &count);
    if (selected != kNntpOk)
        return selected;
    const ArticleNumber first = run.first;
    const ArticleNumber last = run.last;
    ArticleNumber from = run.next;
    const bool moved = ApplyNewsZero(&from, first, last) != 0;
    if (SkipsReceivedArticles(run.job) || moved) {
        if (from > last) {
            run.next = NumberAfter(last);
            return kNntpNone;
        }
    } else {
        from = first;
    }
    from = std::max(from, first);
    if (locate) {
        ArticleNumber position = 0;
        const int found = FindFirstArticle(from, first, last, &position);
        if (found == kNntpNone) {
            MovePast(&run.next, last);
            return kNntpNone;
        }
        if (found != kNntpOk)
            return kNntpFailed;
        from = std::max(position, first);
    }
    // Nothing before the start is there to take.
    run.next = from;
    *start = from;
    return kNntpOk;
}

int CNntpManeger::StepToNextArticle(ArticleNumber* number)
{
    if (DirectMode()) {
        ++*number;
        return kNntpOk;
    }
    ArticleNumber next = 0;
    QString messageId;
    int notSupported = 0;
    const int result = Next(&next, &messageId, &notSupported);
    if (result == kNntpOk) {
        *number = next;
        return kNntpOk;
    }
    if (result == kNntpFailed && notSupported) {
        SetDirectMode(1);
        ++*number;
        return kNntpOk;
    }
    return result;
}

// ---- Tests on a header ----

bool CNntpManeger::PassesServerFilterText(GroupRun& run, QByteArrayView header, qint64 bytes)
{
    if (header.isEmpty() || !ServerFilterActiveNow(run.job))
        return true;
    const int limitKb = ServerFilterSizeLimitKb(run.job);
    if (bytes > 0 && limitKb >= 1 && bytes < limitKb * kKilobyte)
        return true;
    QString logText;
    return FilterServerHeaders(run.job, header, bytes, &logText) == kServerVerdictReceive;
}

bool CNntpManeger::PassesServerFilter(GroupRun& run, ArticleNumber number)
{
    if (!ServerFilterActiveNow(run.job))
        return true;
    // The overview gives the size the filter's limit asks for; the filter's rules may test any
    // field, which only the whole header has.
    qint64 bytes = 0;
    QByteArray overviewHeader;
    if (ServerFilterSizeLimitKb(run.job) >= 1) {
        QByteArray data;
        int statusSeen = 0;
        if (Xover(number, number, &data, &statusSeen) == kNntpOk) {
            for (const QByteArray& line : DataLines(data)) {
                if (line.isEmpty())
                    continue;
                int size = 0;
                overviewHeader = XoverLineToArticle(ByteText(line), run.group, nullptr, &size).toLatin1();
                bytes = size;
                break;
            }
        }
    }
    QByteArray header;
    ArticleNumber headNumber = 0;
    QString messageId;
    if (Head(QString::number(number), &header, &headNumber, &messageId) != kNntpOk)
        header = overviewHeader;
    return PassesServerFilterText(run, header, bytes);
}

bool CNntpManeger::WantsWholeArticle(GroupRun& run, QStringView header)
{
    const int account = run.job->accountIndex;
    if (EnThreadProperty) {
        CMailManeger& manager = TheMailManager();
        const QString parent = manager.GetParentMessageId(header);
        if (!parent.isEmpty() && NewsViews().FolderExists(run.folder)) {
            bool found = false;
            const int state = manager.GetParentThreadState(parent, run.folder, &found);
            if (found && state == kWatchedThreadState && !IsAuthorIgnored(account, header))
                return true;
        }
    }
    return IsAuthorWatched(account, header);
}

// ---- Storing ----

bool CNntpManeger::StoreArticle(GroupRun& run, QByteArrayView article, int kind)
{
    const CurrentGroupScope current(run.job, run.group);
    if (TheMailManager().StoreNewsArticle(run.job, run.folder, article, kind) == 0)
        return false;
    if (kind == kNewsStoreReceived && !TRPopupPassNews)
        TheMailManager().NoteReceivedMessage(run.job->accountIndex, ByteText(article), true, -1);
    return true;
}

bool CNntpManeger::StoreHeaderRecord(GroupRun& run, QByteArrayView header)
{
    const CurrentGroupScope current(run.job, run.group);
    if (TheMailManager().StoreNewsHeaderRecord(run.job, run.folder, header) == 0)
        return false;
    if (!TRPopupPassNews)
        TheMailManager().NoteReceivedMessage(run.job->accountIndex, ByteText(header), true, -1);
    return true;
}

int CNntpManeger::FetchWholeArticle(GroupRun& run, const QString& messageId)
{
    GroupRun fetch = run;
    fetch.stored = 0;
    std::vector<int> stored;
    const int ok = ReceiveBodiesByMessageId(fetch, {messageId}, &stored, 0, nullptr, 0);
    run.stored += fetch.stored;
    if (!ok)
        return -1;
    return fetch.stored > 0 ? 1 : 0;
}

// ---- Receiving one group ----

int CNntpManeger::ReadOverview(GroupRun& run, ArticleNumber start, ArticleNumber last, QList<QByteArray>* lines)
{
    QByteArray data;
    int statusSeen = 0;
    const int result = Xover(start, last, &data, &statusSeen, run.progress);
    if (result == kNntpOk)
        *lines = DataLines(data);
    else if (result == kNntpFailed && !statusSeen && Connected())
        run.overviewUnsupported = 1;
    return result;
}

int CNntpManeger::ReceiveGroupHeaders(GroupRun& run)
{
    ArticleNumber start = 0;
    const int begun = BeginGroup(run, false, &start);
    if (begun != kNntpOk)
        return begun == kNntpNone ? 1 : 0;
    ArticleNumber last = run.last;
    if (RangeSize(start, last) > MaxHeadNewsCount)
        last = start + MaxHeadNewsCount - 1;
    const int total = int(RangeSize(start, last));
    EnterPhase(run.progress, CNewsProgress::ArticleListAgain, total, run.group);

    QList<QByteArray> lines;
    const int result = ReadOverview(run, start, last, &lines);
    if (result == kNntpNone) {
        // No article in the range: they were all taken off the server.
        MovePast(&run.next, last);
        return 1;
    }
    if (result != kNntpOk)
        return 0;

    int position = 0;
    for (const QByteArray& line : lines) {
        if (line.isEmpty())
            continue;
        ShowPosition(run.progress, total, position++);
        if (!TakesOverviewLine(logs_, ByteText(line)))
            continue;
        ArticleNumber number = 0;
        int bytes = 0;
        const QString article = XoverLineToArticle(ByteText(line), run.group, &number, &bytes);
        const QByteArray articleBytes = article.toLatin1();
        if (!PassesServerFilterText(run, articleBytes, bytes)) {
            MovePast(&run.next, number);
            continue;
        }
        if (WantsWholeArticle(run, article)) {
            const QString messageId = StripAngleBrackets(TheMailManager().GetMessageId(article));
            const int fetched = FetchWholeArticle(run, messageId);
            EnterPhase(run.progress, CNewsProgress::ArticleListAgain, total, run.group);
            if (fetched == 1) {
                MovePast(&run.next, number);
                continue;
            }
        }
        if (!StoreHeaderRecord(run, articleBytes))
            return 1;
        ++run.stored;
        MovePast(&run.next, number);
    }
    // The overview came whole: numbers it did not list are not on the server.
    MovePast(&run.next, last);
    return 1;
}

int CNntpManeger::WalkGroupHeaders(GroupRun& run)
{
    ArticleNumber start = 0;
    const int begun = BeginGroup(run, true, &start);
    if (begun != kNntpOk)
        return begun == kNntpNone ? 1 : 0;
    const int total = int(std::min<ArticleNumber>(RangeSize(start, run.last), MaxHeadNewsCount));
    EnterPhase(run.progress, CNewsProgress::ArticleList, total, run.group);

    ArticleNumber number = start;
    int headers = 0;
    for (int i = 0; i < total && headers < MaxHeadNewsCount; ++i) {
        if (i > 0 && StepToNextArticle(&number) != kNntpOk)
            break;
        ShowPosition(run.progress, total, i);
        QByteArray header;
        ArticleNumber headNumber = 0;
        QString messageId;
        const int result = Head(DirectMode() ? QString::number(number) : QString(), &header, &headNumber, &messageId);
        if (result == kNntpFailed)
            break;
        if (result == kNntpNone) {
            MovePast(&run.next, number);
            continue;
        }
        if (headNumber > 0)
            number = headNumber;
        const QString headerText = ByteText(header);
        if (!PassesServerFilterText(run, header, 0)) {
            MovePast(&run.next, number);
            continue;
        }
        if (WantsWholeArticle(run, headerText)) {
            if (messageId.isEmpty())
                messageId = StripAngleBrackets(TheMailManager().GetMessageId(headerText));
            const int fetched = FetchWholeArticle(run, StripAngleBrackets(messageId));
            if (fetched < 0)
                break;
            EnterPhase(run.progress, CNewsProgress::ArticleList, total, run.group);
            // The fetch selected the group anew: the walk goes on from this article.
            ArticleNumber position = 0;
            if (!DirectMode() && FindFirstArticle(number, run.first, run.last, &position) != kNntpOk) {
                if (fetched == 1)
                    MovePast(&run.next, number);
                break;
            }
            if (fetched == 1) {
                MovePast(&run.next, number);
                continue;
            }
        }
        if (!StoreHeaderRecord(run, header))
            break;
        ++headers;
        ++run.stored;
        MovePast(&run.next, number);
    }
    return 1;
}

int CNntpManeger::ReceiveGroupArticles(GroupRun& run)
{
    ArticleNumber start = 0;
    const int begun = BeginGroup(run, true, &start);
    if (begun != kNntpOk)
        return begun == kNntpNone ? 1 : 0;
    // The walk ends at the cap long before a range this wide would.
    const int total = int(std::min<ArticleNumber>(RangeSize(start, run.last), std::numeric_limits<int>::max()));
    EnterPhase(run.progress, CNewsProgress::Article, total, run.group);

    ArticleNumber number = start;
    int articles = 0;
    for (int i = 0; i < total && articles < MaxArticleNewsCount; ++i) {
        if (i > 0) {
            const int stepped = StepToNextArticle(&number);
            if (stepped == kNntpNone)
                break;
            if (stepped != kNntpOk)
                return Connected() ? 1 : 0;
        }
        ShowPosition(run.progress, total, i);
        if (!PassesServerFilter(run, number)) {
            MovePast(&run.next, number);
            continue;
        }
        QByteArray article;
        ArticleNumber articleNumber = 0;
        QString messageId;
        const int result
            = Article(DirectMode() ? QString::number(number) : QString(), &article, &articleNumber, &messageId);
        if (result == kNntpFailed)
            return Connected() ? 1 : 0;
        if (articleNumber > 0)
            number = articleNumber;
        if (result == kNntpNone || IsEmptyArticle(article)) {
            MovePast(&run.next, number);
            continue;
        }
        // A store that fails ends the group here: a later article stored would carry the next
        // number past this one, and it would never come again.
        if (!StoreArticle(run, article, kNewsStoreReceived))
            break;
        ++articles;
        ++run.stored;
        MovePast(&run.next, number);
    }
    return 1;
}

// ---- Fetching articles by Message-ID ----

int CNntpManeger::ReceiveBodiesByMessageId(GroupRun& run, const QStringList& ids, std::vector<int>* storedFlags,
                                           int mode, const std::vector<int>* recordNumbers, int value)
{
    if (storedFlags != nullptr)
        storedFlags->assign(size_t(ids.size()), 0);
    ArticleNumber count = 0;
    const int selected = SelectGroup(run, &count);
    if (selected != kNntpOk)
        return selected == kNntpNone ? 1 : 0;
    const int total = int(ids.size());
    EnterPhase(run.progress, CNewsProgress::Article, total, run.group);
    int taken = 0;
    for (int i = 0; i < total && taken < MaxHeadNewsCount; ++i) {
        const QString& id = ids[i];
        if (!IsSafeMessageId(id))
            continue;
        ShowPosition(run.progress, total, i);
        QByteArray article;
        ArticleNumber number = 0;
        QString messageId;
        const int result = Article(u'<' + id + u'>', &article, &number, &messageId);
        if (result == kNntpFailed)
            return 0;
        if (result == kNntpNone || IsEmptyArticle(article))
            continue;
        bool stored = false;
        if (mode == 1) {
            if (recordNumbers == nullptr || size_t(i) >= recordNumbers->size())
                continue;
            const CurrentGroupScope current(run.job, run.group);
            // The body takes its header's place: no sorting rule moves it elsewhere.
            const qint32 sorting = std::exchange(run.job->options.sortReceived, 0);
            stored = TheMailManager().StoreNewsArticleBody(run.job, run.folder, (*recordNumbers)[size_t(i)], value,
                                                           article, kNewsStoreReceived)
                     != 0;
            run.job->options.sortReceived = sorting;
            if (stored && !TRPopupPassNews)
                TheMailManager().NoteReceivedMessage(run.job->accountIndex, ByteText(article), true, -1);
        } else {
            stored = StoreArticle(run, article, kNewsStoreReceived);
        }
        if (!stored)
            continue;
        if (storedFlags != nullptr)
            (*storedFlags)[size_t(i)] = 1;
        ++taken;
        ++run.stored;
    }
    return 1;
}

// ---- Listing headers for selective reception ----

int CNntpManeger::ListGroupHeaders(GroupRun& run)
{
    ArticleNumber estimate = 0;
    const int selected = SelectGroup(run, &estimate);
    if (selected != kNntpOk)
        return selected == kNntpNone ? 1 : 0;
    const int count = int(std::min<ArticleNumber>(estimate, std::numeric_limits<int>::max()));
    EnterPhase(run.progress, CNewsProgress::ArticleListAgain, count, run.group);
    QList<QByteArray> lines;
    const int result = ReadOverview(run, run.first, run.last, &lines);
    if (result != kNntpOk)
        return result == kNntpNone ? 1 : 0;
    int position = 0;
    for (const QByteArray& line : lines) {
        if (line.isEmpty())
            continue;
        ShowPosition(run.progress, count, position++);
        if (!TakesOverviewLine(logs_, ByteText(line)))
            continue;
        const QByteArray article = XoverLineToArticle(ByteText(line), run.group).toLatin1();
        if (!StoreArticle(run, article, kNewsStoreListing))
            break;
        ++run.stored;
    }
    return 1;
}

int CNntpManeger::WalkGroupHeadersForSelection(GroupRun& run)
{
    ArticleNumber estimate = 0;
    const int selected = SelectGroup(run, &estimate);
    if (selected != kNntpOk)
        return selected == kNntpNone ? 1 : 0;
    const int count = int(std::min<ArticleNumber>(estimate, std::numeric_limits<int>::max()));
    EnterPhase(run.progress, CNewsProgress::ArticleList, count, run.group);
    ArticleNumber number = run.first;
    int listed = 0;
    for (int i = 0; i < count && listed < MaxHeadNewsCount; ++i) {
        if (i > 0 && StepToNextArticle(&number) != kNntpOk)
            break;
        ShowPosition(run.progress, count, i);
        QByteArray header;
        ArticleNumber headNumber = 0;
        QString messageId;
        const int result = Head(DirectMode() ? QString::number(number) : QString(), &header, &headNumber, &messageId);
        if (result == kNntpFailed)
            break;
        if (result == kNntpNone)
            continue;
        if (headNumber > 0)
            number = headNumber;
        if (!StoreArticle(run, header, kNewsStoreListing))
            break;
        ++listed;
        ++run.stored;
    }
    return 1;
}
