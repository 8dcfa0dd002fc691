/*
 * Searches mail folders record by record and collects the hits in a table of fixed size.
 * QueryFolder reads a folder's status and index texts, QueryShownFolder takes records already
 * loaded; both store the query in members that the matching methods then read. If a plain term
 * must occur in one known index line, QueryLeadHits searches the index text for it; otherwise
 * WalkRecords tests one record after another. Both pass candidates to MatchOfRun and store hits
 * through AddHit. Reset starts a new search and takes over the record limits, while folder runs
 * after it add to the same table.
 */
#include "rules/search/query_maneger.h"

#include "editor/search/text_match.h"
#include "foundation/address_text.h"
#include "foundation/keyword_search.h"
#include "foundation/line_ends.h"
#include "foundation/mailer_settings.h"
#include "mail/folder_files.h"
#include "mail/folder_paths.h"
#include "mail/mail_dates.h"
#include "mail/mail_manager.h"
#include "mail/mail_text_utilities.h"
#include "mail/query_cache.h"
#include "rules/search/find_replace_maneger_a.h"
#include "transport/account_table.h"

#include <QFileInfo>

#include <algorithm>

using namespace Qt::StringLiterals;

int QueryRunningFlag = 0;
// Raised when a run ends because the progress window asked for a stop; the code below sets it but
// does not clear it.
int QueryStoppedFlag = 0;

namespace {

// Added to an end date, which the dialog stores as that day's midnight: with an end of 1000000, a
// record at 1086399 passes and one at 1086400 does not.
constexpr qint64 kSecondsOfDay = 86400;
// The recipient field's appendix starts at this character.
constexpr QChar kRecipientAppendix = QChar(0x0001);
// The order cheap terms run first in, when the joiners allow reordering.
constexpr int kQueryTermOrder[]
    = {QueryTermSubject, QueryTermSender, QueryTermRecipient, QueryTermBody, QueryTermHeader};
// Indexed by kind minus QueryTermBody, so the order must follow the term kinds: body, header,
// subject, sender, recipient.
constexpr QStringView kQueryOpeners[] = {u"{b=", u"{h=", u"{s=", u"{f=", u"{t="};
// Status records of a folder start with this character while their message is stored.
constexpr QChar kStoredMessageMark = u'1';

bool IsBlank(QChar c)
{
    return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n';
}

// The first opener of any kind at or after from, or -1.
qsizetype NextOpener(QStringView text, qsizetype from)
{
    // Looks for each opener separately and keeps the smallest position. In "{s=a} and {b=c}" from
    // position 3 the result is 10.
    qsizetype best = -1;
    for (QStringView opener : kQueryOpeners) {
        const qsizetype at = text.indexOf(opener, from);
        if (at >= 0 && (best < 0 || at < best))
            best = at;
    }
    return best;
}

// Whether any status record of the text begins with the stored mark.
bool HoldsStoredMessage(QStringView status)
{
    // Steps by whole records and looks at the first character of each. QueryFolder uses this to
    // pass over a folder with nothing stored before it reads the index.
    for (qsizetype at = 0; at < status.size(); at += FolderStatusRecord::Length)
        if (status[at] == kStoredMessageMark)
            return true;
    return false;
}

// The start of the line that holds position at, lines ending as ListTextLines ends them.
qsizetype LineStartOf(QStringView text, qsizetype at)
{
    // Takes the last CR before the position. In "ab\r\ncd" position 5 finds the CR at 2, sees the
    // LF behind it and gives 4; with no CR before it, the line starts at 0.
    const qsizetype cr = at > 0 ? text.first(at).lastIndexOf(u'\r') : -1;
    if (cr < 0)
        return 0;
    return cr + 1 < text.size() && text[cr + 1] == u'\n' ? cr + 2 : cr + 1;
}

// The start of the line before the one that starts at start (start > 0).
qsizetype PreviousLineStart(QStringView text, qsizetype start)
{
    // Moves back onto the end of the line before. With CR LF it must go on to the CR, or
    // LineStartOf would find that same CR and return the start it was given. In "ab\r\ncd\r\nef",
    // start 8 goes to 6 and gives 4.
    qsizetype lineEnd = start - 1;
    if (lineEnd > 0 && text[lineEnd] == u'\n' && text[lineEnd - 1] == u'\r')
        --lineEnd;
    return LineStartOf(text, lineEnd);
}

int CompareIgnoringCase(const QString& a, const QString& b)
{
    return a.compare(b, Qt::CaseInsensitive);
}

QString FolderTitleOf(const QString& folder)
{
    // Drops the directories and the last suffix only: "mail/work.old.dat" gives "work.old".
    return QFileInfo(folder).completeBaseName();
}

}  // namespace

QStringView QueryTermOpener(int kind)
{
    // An unknown kind gives an empty view, which InsertQueryFieldTerm takes as its sign to refuse.
    if (kind < QueryTermBody || kind > QueryTermRecipient)
        return {};
    return kQueryOpeners[kind - QueryTermBody];
}

int QueryTermKindOfLetter(QChar letter)
{
    switch (letter.unicode()) {
    case u'b':
        return QueryTermBody;
    case u'h':
        return QueryTermHeader;
    case u's':
        return QueryTermSubject;
    case u'f':
        return QueryTermSender;
    case u't':
        return QueryTermRecipient;
    // Zero is not a term kind, and the parser rejects the whole condition on it.
    default:
        return 0;
    }
}

// Splits a condition such as "{b=x} and {s=y}" into terms and returns their number, or 0 when it
// is malformed. That example returns 2 with the subject term first, since a single joiner
// throughout allows the reordering. After a 0 the arrays may hold terms read before the error, so
// callers must go by the count.
int ParseQueryConditionString(QStringView condition, std::span<QString, kQueryTermSlots> texts,
                              std::span<int, kQueryTermSlots> joiners, std::span<int, kQueryTermSlots> kinds)
{
    // Gives each slot a valid value first, so that slots beyond the returned count hold an empty
    // body term.
    for (int i = 0; i < kQueryTermSlots; ++i) {
        texts[i].clear();
        joiners[i] = kQueryJoinerAnd;
        kinds[i] = QueryTermBody;
    }
    // The shortest condition accepted is one term with one character, such as "{b=x}".
    if (condition.size() < 5)
        return 0;
    const qsizetype last = condition.size() - 1;
    int count = 0;
    bool ended = false;
    qsizetype pos = 0;
    while (count < kQueryTermSlots) {
        const qsizetype open = condition.indexOf(u'{', pos);
        // An opener needs a letter, an equals sign and a closing brace behind it. Leaving the loop
        // here means the end was not reached, so the result is 0.
        if (open < 0 || condition.size() - open - 1 < 3)
            break;
        const int kind = QueryTermKindOfLetter(condition[open + 1]);
        if (kind == 0 || condition[open + 2] != u'=')
            return 0;
        const qsizetype equals = open + 2;
        // A term ends at the last closing brace before the next opener, so its text may hold
        // braces itself. In "{s=a}b} and {b=c}" the next opener is at 12, the brace before it at
        // 6, and the text is "a}b".
        const qsizetype next = NextOpener(condition, equals + 1);
        qsizetype close = -1;
        if (next >= 0) {
            close = condition.left(next).lastIndexOf(u'}');
        } else {
            // Without a further opener this is the final term, and its closing brace must be the
            // last character of the condition.
            close = condition.lastIndexOf(u'}');
            if (close != last)
                return 0;
        }
        // The backward search may have found no brace, or one that closes an earlier term; both
        // lie before the equals sign. A term with empty text has its brace right behind it and
        // passes.
        if (close <= equals)
            return 0;
        texts[count] = condition.mid(equals + 1, close - equals - 1).toString();
        kinds[count] = kind;
        ++count;
        // Only a term that closes on the last character ends the condition properly.
        if (close == last) {
            ended = true;
            break;
        }
        // The blanks before a joiner may be missing, so "{s=a}and{b=c}" is read as well.
        QStringView rest = condition.mid(close + 1);
        while (!rest.isEmpty() && IsBlank(rest.front()))
            rest = rest.mid(1);
        if (rest.startsWith(u"and"))
            joiners[count - 1] = kQueryJoinerAnd;
        else if (rest.startsWith(u"or"))
            joiners[count - 1] = kQueryJoinerOr;
        else
            return 0;
        pos = close + 1;
    }
    // Also reached when the slots ran out before the end of the text: a condition with too many
    // terms is refused, not cut.
    if (!ended)
        return 0;
    // The last term joins nothing.
    joiners[count - 1] = kQueryJoinerAnd;
    if (count < 2)
        return count;
    // Mixed joiners keep the typed order, because MatchFieldTerms evaluates from left to right and
    // moving a term would change its group.
    const bool uniform
        = std::all_of(joiners.begin(), joiners.begin() + count - 1, [&](int joiner) { return joiner == joiners[0]; });
    if (!uniform)
        return count;
    // With one joiner throughout the order does not change the answer: the cheap terms go first.
    const int joiner = joiners[0];
    std::array<QString, kQueryTermSlots> ordered;
    std::array<int, kQueryTermSlots> orderedKinds{};
    int kept = 0;
    for (int kind : kQueryTermOrder) {
        for (int i = 0; i < count; ++i) {
            if (kinds[i] == kind) {
                ordered[kept] = texts[i];
                orderedKinds[kept] = kind;
                ++kept;
                break;
            }
        }
    }
    // Rewrites the slots from the ordered copy. Only a slot with a term after it carries the
    // joiner: with three terms, slots 0 and 1 have it and slot 2 gets "and".
    for (int i = 0; i < kQueryTermSlots; ++i) {
        texts[i] = i < kept ? ordered[i] : QString();
        kinds[i] = i < kept ? orderedKinds[i] : QueryTermBody;
        joiners[i] = i + 1 < kept ? joiner : kQueryJoinerAnd;
    }
    return kept;
}

// Copies the global settings, so changes made to them during a search do not affect it until the
// next Reset.
QueryLimits QueryLimits::FromSettings()
{
    QueryLimits limits;
    limits.startOn = EnQuerySDate != 0;
    limits.start = QueryStartDate;
    limits.endOn = EnQueryEDate != 0;
    limits.end = QueryEndDate;
    limits.unreadOnly = QueryUnread != 0;
    limits.readOnly = QueryRead != 0;
    limits.markOn = EnQueryMark != 0;
    limits.markIndex = QueryMarkIndex;
    return limits;
}

// The limits are combined: a record must pass each one that is switched on.
bool PassesQueryFilters(const MessageListRecord& record, const QueryLimits& limits)
{
    // The start is inclusive: a record stamped exactly at the start time passes.
    if (limits.startOn && record.time < limits.start)
        return false;
    // The whole end day counts.
    if (limits.endOn && record.time >= limits.end + kSecondsOfDay)
        return false;
    if (limits.unreadOnly && record.read != 0)
        return false;
    if (limits.readOnly && record.read == 0)
        return false;
    if (limits.markOn) {
        // An index beyond the any-mark entry sets no limit at all, so even records without a mark
        // pass.
        if (limits.markIndex > kQueryAnyMark)
            return true;
        if (record.mark == 0)
            return false;
        if (limits.markIndex == kQueryAnyMark)
            return true;
        // A record counts its marks from 1, with 0 for none, while the index counts from 0: index
        // 2 selects the records with mark 3.
        return record.mark == limits.markIndex + 1;
    }
    return true;
}

// The result table gets its full size at once; count_ tells how many slots are in use.
CQueryManeger::CQueryManeger(const CFindReplaceManegerA& finder) : finder_(finder), results_(kQueryResultSlots) {}

CQueryManeger::~CQueryManeger() = default;

// Must come before the first folder of a search. The run methods do not empty the table, so hits
// from several folders add up, and the limits are refreshed here, not at each run.
void CQueryManeger::Reset()
{
    for (QueryResultRecord& result : results_)
        result = QueryResultRecord();
    count_ = 0;
    query_.clear();
    place_ = 0;
    termCount_ = 0;
    limits = QueryLimits::FromSettings();
}

CQueryManeger::RecordFields CQueryManeger::FieldsOf(const MessageListRecord& record)
{
    // The fields are views into the record's strings, so the record must outlive them.
    return {&record, record.subject, record.from, record.recipients, record.messageId};
}

bool CQueryManeger::MatchValue(QStringView value, QStringView text) const
{
    // The finder's own options decide how the text is compared; only case sensitivity is taken
    // from the current run. A null pointer means no match.
    return finder_.MatchText(value, text, true, caseSensitive_, value.size()) != nullptr;
}

bool CQueryManeger::MatchMessageText(QStringView message, QStringView text, int place) const
{
    if (message.isEmpty())
        return false;
    const CMailManeger& mail = TheMailManager();
    switch (place) {
    case QueryPlaceWhole:
        return MatchValue(message, text);
    case QueryPlaceHeader:
        // SplitHeaderBody gives the length of the header part, so left() leaves the body out.
        return MatchValue(message.left(mail.SplitHeaderBody(message)), text);
    case QueryPlaceBody: {
        qsizetype offset = 0;
        const qsizetype bodyLength = mail.GetBodyRange(message, &offset);
        // A message without a body never matches here, whatever the text.
        return bodyLength > 0 && MatchValue(message.mid(offset, bodyLength), text);
    }
    default:
        return false;
    }
}

bool CQueryManeger::MatchRecordField(const RecordFields& fields, QStringView text, int place) const
{
    switch (place) {
    case QueryPlaceSubject:
        return MatchValue(fields.subject, text);
    case QueryPlaceSender:
        return MatchValue(fields.from, text);
    case QueryPlaceRecipient: {
        // Searches only the part before the appendix character, the same part MakeResult shows as
        // the address, so a hit can be seen in the result.
        const qsizetype end = fields.recipients.indexOf(kRecipientAppendix);
        return MatchValue(end < 0 ? fields.recipients : fields.recipients.left(end), text);
    }
    default:
        return false;
    }
}

bool CQueryManeger::MatchFields(const QString& folder, const RecordFields& fields, QStringView text, int place,
                                bool fast) const
{
    // The filters need only numbers already at hand, so a record they drop costs no message read.
    if (!PassesQueryFilters(*fields.numbers, limits))
        return false;
    // Relies on the order of the place constants: whole, body and header need the message, and the
    // greater ones are answered from the index fields.
    if (place > QueryPlaceHeader)
        return MatchRecordField(fields, text, place);
    // The message is asked for as the only item of a list of one: only its offset and length count.
    const CMailManeger& mail = TheMailManager();
    // The cache is used in place, without a copy. If it has no text for the message, the search
    // falls through to reading it from the folder.
    if (fast) {
        qsizetype length = 0;
        if (const char16_t* inPlace = mail.GetQueryCacheText(folder, 0, fields.numbers, 1, &length))
            return MatchMessageText(QStringView(inPlace, length), text, place);
    }
    const QString message = mail.ReadMessageForQuery(folder, 0, fields.numbers, 1);
    return MatchMessageText(message, text, place);
}

bool CQueryManeger::MatchRecord(const QString& folder, std::span<const MessageListRecord> items, int n,
                                QStringView text, int place) const
{
    // An index outside the list is simply no match, here and in the two methods below.
    if (n < 0 || n >= qsizetype(items.size()))
        return false;
    return MatchFields(folder, FieldsOf(items[size_t(n)]), text, place, EnFastQuery != 0);
}

bool CQueryManeger::MatchRecordFast(const QString& folder, std::span<const MessageListRecord> items, int n,
                                    QStringView text, int place) const
{
    if (n < 0 || n >= qsizetype(items.size()))
        return false;
    // Differs from MatchRecord only in trying the cache even if the fast query setting is off.
    return MatchFields(folder, FieldsOf(items[size_t(n)]), text, place, true);
}

bool CQueryManeger::MatchConditionTerms(const QString& folder, std::span<const MessageListRecord> items, int n,
                                        int termCount, std::span<const QString, kQueryTermSlots> texts,
                                        std::span<const int, kQueryTermSlots> joiners,
                                        std::span<const int, kQueryTermSlots> kinds) const
{
    if (n < 0 || n >= qsizetype(items.size()))
        return false;
    return MatchFieldTerms(folder, FieldsOf(items[size_t(n)]), termCount, texts, joiners, kinds);
}

// Evaluates from left to right with "or" binding tighter than "and": "a or b and c" means (a or b)
// and c. If a matches, b is skipped and c decides; if a fails, b must match before c is tried.
bool CQueryManeger::MatchFieldTerms(const QString& folder, const RecordFields& fields, int termCount,
                                    std::span<const QString, kQueryTermSlots> texts,
                                    std::span<const int, kQueryTermSlots> joiners,
                                    std::span<const int, kQueryTermSlots> kinds) const
{
    if (termCount <= 0)
        return false;
    const bool fast = EnFastQuery != 0;
    int i = 0;
    while (true) {
        // A term's kind is the place it searches.
        const bool match = MatchFields(folder, fields, texts[i], kinds[i], fast);
        // Once the last term is reached, the terms before it are already satisfied or were failed
        // members of its own or-group, so its match is the answer.
        if (i == termCount - 1)
            return match;
        // A term followed by "and" is either alone or the last of its or-group. Reaching it means
        // the earlier members failed, so its failure ends the whole condition.
        if (joiners[i] == kQueryJoinerAnd) {
            if (!match)
                return false;
            ++i;
            continue;
        }
        if (!match) {
            ++i;
            continue;
        }
        // A matching or-group member: on to the term after the group's closing "and".
        int next = -1;
        // Stops before the last slot, whose joiner joins nothing but is stored as "and". Taking it
        // as a group end would move i past the last term.
        for (int j = i + 1; j < termCount - 1; ++j) {
            if (joiners[j] == kQueryJoinerAnd) {
                next = j;
                break;
            }
        }
        // No "and" follows, so the or-group runs to the end and one matching member is enough.
        if (next < 0)
            return true;
        i = next + 1;
    }
}

// Copies the texts into strings, since the fields may be views into index text that goes away when
// the folder's run ends.
QueryResultRecord CQueryManeger::MakeResult(const QString& folder, const RecordFields& fields, int index) const
{
    const MessageListRecord& numbers = *fields.numbers;
    QueryResultRecord result;
    result.valid = 1;
    result.folder = folder;
    result.index = index;
    result.offset = numbers.offset;
    result.length = numbers.length;
    result.subject = fields.subject.toString();
    result.from = fields.from.toString();
    const qsizetype appendix = fields.recipients.indexOf(kRecipientAppendix);
    result.address = (appendix < 0 ? fields.recipients : fields.recipients.left(appendix)).toString();
    // A missing time becomes -1, which GetResultTexts treats specially and CompareResults sorts
    // before dated messages when ascending.
    result.time = numbers.time == 0 ? -1 : numbers.time;
    result.attachment = numbers.attachment;
    result.read = numbers.read;
    result.messageId = IndexIdFieldsOf(fields.messageId).messageId.toString();
    return result;
}

QueryResultRecord CQueryManeger::MakeResultRecord(const QString& folder, const MessageListRecord& record,
                                                  int index) const
{
    return MakeResult(folder, FieldsOf(record), index);
}

// Returns false as soon as a hit finds no slot; the hits stored before it stay in the table.
bool CQueryManeger::AddResults(std::span<const QueryResultRecord> hits)
{
    for (const QueryResultRecord& hit : hits) {
        if (count_ >= kQueryResultSlots)
            return false;
        results_[count_++] = hit;
    }
    return true;
}

// Tells whether loading the mailbox cache is worthwhile. For a condition it reads the parsed
// kinds, so it must be called after the parsing.
bool CQueryManeger::NeedsMessageText() const
{
    return place_ <= QueryPlaceHeader
           || (place_ == QueryPlaceCondition && std::any_of(kinds_.begin(), kinds_.begin() + termCount_, [](int kind) {
                   return kind == QueryTermBody || kind == QueryTermHeader;
               }));
}

bool CQueryManeger::MatchOfRun(const QString& folder, const RecordFields& fields) const
{
    // A condition that did not parse has no terms, and MatchFieldTerms then matches nothing.
    if (place_ == QueryPlaceCondition)
        return MatchFieldTerms(folder, fields, termCount_, texts_, joiners_, kinds_);
    return MatchFields(folder, fields, query_, place_, EnFastQuery != 0);
}

bool CQueryManeger::AddHit(const QString& folder, const RecordFields& fields, qsizetype n, bool* full,
                           QueryProgress* progress)
{
    const QueryResultRecord hit = MakeResult(folder, fields, int(n));
    // The table counts as full when a hit cannot be stored, not when the last slot is taken. Only
    // stored hits are reported to the progress.
    if (!AddResults({&hit, 1})) {
        *full = true;
        return false;
    }
    if (progress)
        progress->AddFoundCount(1);
    return true;
}

bool CQueryManeger::FillFieldsInPlace(std::span<const QStringView, 8> lines, QStringView status, qsizetype n,
                                      MessageListRecord* numbers, RecordFields* fields)
{
    // mid() beyond the end of the status text gives an empty view, so a record without a status
    // entry is dropped by the test below.
    const QStringView statusLine = status.mid(n * FolderStatusRecord::Length, FolderStatusRecord::Length);
    // A record whose message waits for the purge is no longer stored.
    if (statusLine.isEmpty() || statusLine.front() != kStoredMessageMark)
        return false;
    FillRecordNumbersFromIndexLines(lines, numbers);
    FillRecordFromStatusLine(statusLine, numbers);
    // The fields point at the caller's numbers and at the index text. The callers reuse both
    // structures, so the contents hold only until the next record is filled.
    fields->numbers = numbers;
    fields->from = lines[FolderIndexRecord::From];
    fields->recipients = lines[FolderIndexRecord::Recipients];
    fields->subject = lines[FolderIndexRecord::Subject];
    fields->messageId = lines[FolderIndexRecord::Ids];
    return true;
}

// Picks a text that each hit must contain in one known line of its index record. When an empty
// LeadTerm comes back, QueryFolder walks the records one at a time.
CQueryManeger::LeadTerm CQueryManeger::LeadTermOfRun() const
{
    QStringView text;
    int place = place_;
    if (place_ == QueryPlaceCondition) {
        // Terms run in order and an "and" after the first makes it needed.
        if (termCount_ < 1 || (termCount_ > 1 && joiners_[0] != kQueryJoinerAnd))
            return {};
        text = texts_[0];
        place = kinds_[0];
    } else {
        text = query_;
    }
    int line = -1;
    switch (place) {
    case QueryPlaceSubject:
        line = FolderIndexRecord::Subject;
        break;
    case QueryPlaceSender:
        line = FolderIndexRecord::From;
        break;
    case QueryPlaceRecipient:
        line = FolderIndexRecord::Recipients;
        break;
    // Body, header and whole-message searches look at text the index does not hold.
    default:
        return {};
    }
    // Only a plain search finds in the whole text what it finds in the line alone: the other
    // engines may match fewer characters than the pattern has, or read the line's neighbours.
    const FindOptions options = finder_.CurrentFindOptions(caseSensitive_);
    if (text.isEmpty() || options.regularExpression || !options.widthsDistinct || options.multiText
        || options.wholeWord)
        return {};
    // A line end in the pattern could match across two index lines, and the appendix character
    // lies outside the recipient part that MatchRecordField searches.
    if (text.contains(u'\r') || text.contains(u'\n') || text.contains(kRecipientAppendix))
        return {};
    return {text, line};
}

// Jumps from one occurrence of the lead text to the next instead of parsing each record. An
// occurrence only names a candidate: the limits and the whole query are still checked by
// MatchOfRun.
int CQueryManeger::QueryLeadHits(const QString& folder, QStringView index, QStringView status, qsizetype count,
                                 const LeadTerm& lead, bool* full, bool* aborted, QueryProgress* progress)
{
    // Loaded only if the query reads message text and the fast setting is on. The loop is left by
    // break, not return, so that the release below is reached.
    const bool cacheLoaded = NeedsMessageText() && EnFastQuery != 0 && LoadQueryMailboxCache(folder);
    const char16_t* units = index.utf16();
    const qsizetype size = index.size();
    qsizetype from = 0;     // where the search goes on
    qsizetype counted = 0;  // line ends are counted up to here
    qsizetype lines = 0;    // line ends before counted: the line that counted lies in
    MessageListRecord numbers;
    RecordFields fields;
    int hits = 0;
    while (from < size) {
        if (progress && progress->StopRequested()) {
            *aborted = true;
            QueryStoppedFlag = 1;
            break;
        }
        const QChar* found
            = FindPatternInRange(index.data() + from, index.data() + size, lead.text, true, caseSensitive_, false);
        if (!found)
            break;
        const qsizetype at = found - index.data();
        // A line ends at CR (an LF behind it belongs to the end), so the CRs before the hit
        // number its line.
        lines += std::count(units + counted, units + at, u'\r');
        counted = at;
        const qsizetype n = lines / FolderIndexRecord::LineCount;
        const qsizetype line = lines % FolderIndexRecord::LineCount;
        // The search moves forward only, so later hits would lie beyond the usable records too.
        if (n >= count)
            break;
        // The text stands in another field of the record. The search goes on one character
        // further, not at the next record, because the wanted line may still follow.
        if (line != lead.line) {
            from = at + 1;
            continue;
        }
        // Goes from the hit's line back to the first line of its record, which is where
        // TakeIndexLines has to begin.
        qsizetype recordStart = LineStartOf(index, at);
        for (qsizetype back = 0; back < line; ++back)
            recordStart = PreviousLineStart(index, recordStart);
        ListTextLines cursor(index.mid(recordStart));
        QStringView recordLines[FolderIndexRecord::LineCount];
        if (!TakeIndexLines(cursor, recordLines))
            break;
        // The cursor counts from the record's start, so that offset is added to get a position in
        // the whole index.
        const qsizetype next = recordStart + cursor.Position();
        // A record no longer stored is dropped here, even though its index lines still hold the
        // lead text.
        if (FillFieldsInPlace(recordLines, status, n, &numbers, &fields) && MatchOfRun(folder, fields)) {
            if (!AddHit(folder, fields, n, full, progress))
                break;
            ++hits;
        }
        // One hit a record: on from the next record.
        from = next;
        // Both counters move to the start of record n + 1 together; changing one without the other
        // would give later hits a wrong record number.
        counted = next;
        lines = (n + 1) * FolderIndexRecord::LineCount;
    }
    if (cacheLoaded)
        FreeQueryMailboxCache();
    return hits;
}

// Calls fieldsAt once for each n in rising order, which QueryFolder's version needs because it
// reads on from a cursor. A null result skips the record, but its number still counts.
template <typename FieldsAt>
int CQueryManeger::WalkRecords(const QString& folder, qsizetype count, FieldsAt fieldsAt, bool* full, bool* aborted,
                               QueryProgress* progress)
{
    const bool cacheLoaded = NeedsMessageText() && EnFastQuery != 0 && LoadQueryMailboxCache(folder);
    int hits = 0;
    for (qsizetype n = 0; n < count; ++n) {
        // Asked before each record, so a stop takes effect between records and the hits found so
        // far stay in the table.
        if (progress && progress->StopRequested()) {
            *aborted = true;
            QueryStoppedFlag = 1;
            break;
        }
        const RecordFields* fields = fieldsAt(n);
        if (!fields || !MatchOfRun(folder, *fields))
            continue;
        if (!AddHit(folder, *fields, n, full, progress))
            break;
        ++hits;
    }
    if (cacheLoaded)
        FreeQueryMailboxCache();
    return hits;
}

// Returns the number of hits added by this folder. The flag full means the table had no room left,
// and aborted that a stop was requested; a plain 0 with neither means nothing was found or the
// folder could not be searched.
int CQueryManeger::QueryFolder(const QString& folder, const QString& query, int /*direction*/, bool caseSensitive,
                               bool* full, bool* aborted, QueryProgress* progress)
{
    *full = false;
    *aborted = false;
    if (progress && progress->StopRequested()) {
        *aborted = true;
        QueryStoppedFlag = 1;
        return 0;
    }
    query_ = query;
    // The place comes from the global setting at the start of each run, not from a parameter.
    place_ = FindPlace;
    caseSensitive_ = caseSensitive;
    if (count_ >= kQueryResultSlots) {
        *full = true;
        return 0;
    }
    CMailManeger& mail = TheMailManager();
    const QString status = mail.ReadStatusFileLocked(folder, kMaxStatusFileChars);
    // The status text is checked first, so the index of a folder without stored messages is not
    // read.
    if (status.isEmpty() || !HoldsStoredMessage(status))
        return 0;
    const QString index = mail.ReadIndexFileLocked(GetIndexPath(folder), kMaxIndexFileChars);
    if (index.isEmpty())
        return 0;
    // The records the list would show (FillListRecords): none unless the index holds whole
    // records, and only those that both texts hold.
    const qsizetype lineCount = CountTextLines(index);
    if (lineCount % FolderIndexRecord::LineCount != 0)
        return 0;
    // Takes the smaller count: with 10 records in the index and 8 in the status text, the first 8
    // are searched.
    const qsizetype count
        = std::min(lineCount / FolderIndexRecord::LineCount, status.size() / FolderStatusRecord::Length);
    // Clears the count from an earlier run, so terms still in the arrays are not used for a query
    // that is no condition.
    termCount_ = 0;
    if (place_ == QueryPlaceCondition)
        termCount_ = ParseQueryConditionString(query_, texts_, joiners_, kinds_);
    if (const LeadTerm lead = LeadTermOfRun(); lead.line >= 0)
        return QueryLeadHits(folder, index, status, count, lead, full, aborted, progress);
    // The records are read where they lie in the texts: numbers parsed, texts viewed, and a
    // string made only for a hit.
    ListTextLines cursor(index);
    // One pair of structures serves the whole walk, and index and status must stay unchanged until
    // it ends, as the fields view into them.
    MessageListRecord numbers;
    RecordFields fields;
    const auto fieldsAt = [&](qsizetype n) -> const RecordFields* {
        QStringView lines[FolderIndexRecord::LineCount];
        // Taken before the status is looked at, because this also moves the cursor on; skipping it
        // for a dropped record would shift the lines of those after it.
        TakeIndexLines(cursor, lines);
        return FillFieldsInPlace(lines, status, n, &numbers, &fields) ? &fields : nullptr;
    };
    return WalkRecords(folder, count, fieldsAt, full, aborted, progress);
}

// Works on records the caller already has, so it reads no index or status text and has no lead
// search. The position in items becomes the index of the result.
int CQueryManeger::QueryShownFolder(const QString& folder, std::span<const MessageListRecord> items,
                                    const QString& query, int /*direction*/, bool caseSensitive, bool* full,
                                    bool* aborted, QueryProgress* progress)
{
    *full = false;
    *aborted = false;
    query_ = query;
    place_ = FindPlace;
    caseSensitive_ = caseSensitive;
    if (count_ >= kQueryResultSlots) {
        *full = true;
        return 0;
    }
    if (items.empty())
        return 0;
    termCount_ = 0;
    if (place_ == QueryPlaceCondition)
        termCount_ = ParseQueryConditionString(query_, texts_, joiners_, kinds_);
    RecordFields fields;
    const auto fieldsAt = [&](qsizetype n) -> const RecordFields* {
        const MessageListRecord& item = items[size_t(n)];
        // An invalid entry is passed over but keeps its position, so the indexes of later results
        // still match the list.
        if (item.valid == 0)
            return nullptr;
        fields = FieldsOf(item);
        return &fields;
    };
    return WalkRecords(folder, qsizetype(items.size()), fieldsAt, full, aborted, progress);
}

const QueryResultRecord& CQueryManeger::Result(int i) const
{
    // Lets the method return a reference for an index out of range as well; callers test its valid
    // field.
    static const QueryResultRecord none;
    if (i < 0 || i >= count_)
        return none;
    return results_[size_t(i)];
}

QueryResultTexts CQueryManeger::GetResultTexts(int i) const
{
    QueryResultTexts texts;
    const QueryResultRecord& result = Result(i);
    // Leaves the texts empty for an index without a result.
    if (!result.valid)
        return texts;
    texts.subject = result.subject;
    texts.sender = result.from;
    if (DisplayOnlyNameOnList != 0)
        texts.sender = ToDisplayNameList(texts.sender);
    // A message without time shows the start of the clock in the custom form.
    if (CustomFormDateOnList != 0)
        texts.date = FormatDateTimeAmPm(CustomFormDateStr, result.time < 0 ? 0 : result.time, false);
    else
        texts.date = result.time < 0 ? QString() : FormatDateTimeByStyle(result.time, 1);
    texts.folder = FolderTitleOf(result.folder);
    texts.account = TheAccountManager().GetAccountNameOfFolder(result.folder);
    return texts;
}

bool CQueryManeger::GetResultLocation(int i, QString* folder, int* index) const
{
    const QueryResultRecord& result = Result(i);
    // On false neither output is written, so the caller must test the return value first.
    if (!result.valid)
        return false;
    *folder = result.folder;
    *index = result.index;
    return true;
}

// Compares two result numbers in the manner of a sort callback: negative puts a first, positive b.
// An invalid number or an unknown kind counts as equal.
int CQueryManeger::CompareResults(int a, int b, int kind) const
{
    if (a < 0 || a >= count_ || b < 0 || b >= count_)
        return 0;
    const QueryResultRecord& x = results_[size_t(a)];
    const QueryResultRecord& y = results_[size_t(b)];
    const auto ordered = [](int order, bool descending) { return descending ? -order : order; };
    // Kinds come in pairs, odd ascending and even descending: 3 sorts senders upwards, 4
    // downwards.
    const bool descending = kind % 2 == 0;
    switch (kind) {
    case 0:
        // Kind 0 is the reverse of the order in which the hits were stored: for a = 2 and b = 5
        // the result is 1, so the later hit comes first.
        return a < b ? 1 : (a > b ? -1 : 0);
    case 1:
    case 2:
        return ordered(CompareIgnoringCase(x.subject, y.subject), descending);
    case 3:
    case 4:
        return ordered(CompareIgnoringCase(x.from, y.from), descending);
    case 5:
    case 6:
        return ordered(x.time < y.time ? -1 : (x.time > y.time ? 1 : 0), descending);
    case 7:
    case 8:
        // Only the title is compared, so folders of the same name in different places count as
        // equal.
        return ordered(CompareIgnoringCase(FolderTitleOf(x.folder), FolderTitleOf(y.folder)), descending);
    case 9:
    case 10: {
        const CAccountManeger& accounts = TheAccountManager();
        return ordered(
            CompareIgnoringCase(accounts.GetAccountNameOfFolder(x.folder), accounts.GetAccountNameOfFolder(y.folder)),
            descending);
    }
    default:
        return 0;
    }
}
