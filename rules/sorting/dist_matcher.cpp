// The matcher half of CDistManeger: which rule of a set a message meets, and what that rule does.
//
// A rule sees the text a user reads: header values with their encoded words decoded and a body
// out of its transfer encoding and charset. The stores hand over a message in its stored form
// (header decoded, body decoded); a message still in the form it was received in, one byte per
// character, is decoded here first.

#include "rules/sorting/dist_maneger.h"

#include "foundation/address_text.h"
#include "foundation/japanese_codecs.h"
#include "foundation/mailer_settings.h"
#include "foundation/paths.h"
#include "foundation/text_search.h"
#include "mail/dot_stuffing.h"
#include "mail/encoded_words.h"
#include "mail/folder_index_text.h"
#include "mail/mail_manager.h"
#include "mail/parsed_message_record.h"
#include "mail/reply_subjects.h"
#include "platform/seam.h"

#include <memory>
#include <utility>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

platform::Seam<DistAddressGroups> distAddressGroupsSeam{"DistAddressGroups"};

// To and Cc entries are joined with a line end: a rule's pattern is one line, so it can match
// inside one address (and a contains-pattern of one address still does) but never across two.
constexpr QStringView kEntrySeparator = u"\r\n";

QString GroupOf(const QString& address)
{
    const DistAddressGroups* groups = distAddressGroupsSeam.Installed();
    return groups != nullptr ? groups->GroupOfAddress(address) : QString();
}

// While a news receive stores one newsgroup's articles, item 2 is that group when the article
// names it.
QString ToValue(const ParsedMessageRecord& record, const QString& newsgroup)
{
    const int count = std::clamp(record.toCount, 0, ParsedMessageRecord::kMaxAddresses);
    if (newsgroup.isEmpty())
        return JoinAddressEntries(record.to, count);
    for (int i = 0; i < count; ++i) {
        if (record.to[i].compare(newsgroup, Qt::CaseInsensitive) == 0)
            return newsgroup;
    }
    return QString();
}

QString ToGroupsValue(const ParsedMessageRecord& record)
{
    QString value;
    const int count = std::clamp(record.toCount, 0, ParsedMessageRecord::kMaxAddresses);
    for (int i = 0; i < count; ++i) {
        value += GroupOf(ExtractMailAddress(record.to[i]));
        if (!value.isEmpty())
            value += u' ';
    }
    return value.trimmed();
}

bool IsByteText(QStringView text)
{
    for (QChar c : text) {
        if (c.unicode() > 0xFF)
            return false;
    }
    return true;
}

QByteArray ToBytes(QStringView text)
{
    QByteArray bytes(text.size(), Qt::Uninitialized);
    for (qsizetype i = 0; i < text.size(); ++i)
        bytes[i] = char(text[i].unicode());
    return bytes;
}

// A message still in received form: every character a byte, and something only undecoded mail
// holds (an escape sequence, an 8-bit byte or an encoded word in the header).
bool IsReceivedForm(QStringView text, QStringView header)
{
    if (!IsByteText(text))
        return false;
    for (QChar c : text) {
        if (c.unicode() == 0x1B || c.unicode() >= 0x80)
            return true;
    }
    int row = 0;
    return FindEncodedWordStart(header, 0, &row) >= 0;
}

bool IsBase64Body(QByteArrayView body)
{
    for (char c : body) {
        const bool alphabet = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+'
                              || c == '/' || c == '=' || c == '\r' || c == '\n';
        if (!alphabet)
            return false;
    }
    return true;
}

// The body of a received-form message as text: a single part out of its transfer encoding and
// charset, a multipart message as its inline text parts; the bytes as they are when neither
// applies.
QString DecodeReceivedBody(const CMailManeger& manager, QByteArrayView message, const QString& header)
{
    qsizetype offset = 0;
    const qsizetype length = manager.GetBodyRangeA(message, &offset);
    const QByteArrayView body = message.sliced(offset, length);
    QString text;
    QByteArray boundary;
    int parts = 0;
    if (manager.CountMultipartPartsA(message, &boundary, &parts) && parts > 0) {
        for (int k = 0; k < parts; ++k) {
            QString part;
            if (manager.IsInlineTextPartA(message, k, boundary)
                && manager.DecodeTextPartAtA(message, k, boundary, &part))
                text += part;
        }
        return text;
    }
    int encoding = 0;
    manager.ClassifyTransferEncoding(manager.GetHeaderField(header, u"Content-Transfer-Encoding:"), &encoding);
    const bool stillEncoded = encoding != EncodingBase64 || IsBase64Body(body);
    if (stillEncoded && manager.DecodeTextPartA(message, &text))
        return text;
    return QString::fromLatin1(body);
}

// The message as the rules read it: header decoded, body decoded in received form; dot-stuffing
// undone. False when the header cannot be parsed.
bool PrepareMessage(const QString& messageText, ParsedMessageRecord& record, QString* header)
{
    const CMailManeger& manager = TheMailManager();
    const qsizetype headerLength = manager.SplitHeaderBody(messageText);
    const QStringView rawHeader = QStringView(messageText).first(headerLength);
    if (IsReceivedForm(messageText, rawHeader)) {
        const QByteArray bytes = UndoDotStuffingA(ToBytes(messageText), true);
        *header = manager.DecodeHeaderPartA(bytes);
        const QString body = DecodeReceivedBody(manager, bytes, *header);
        return manager.ParseMessageHeader(*header + u"\r\n"_s + body, record, false, true);
    }
    *header = DecodeHeaderFields(manager, rawHeader);
    return manager.ParseMessageHeader(*header + messageText.sliced(headerLength), record, true, true);
}

// The decoded target of a rule: rebased onto this data folder, empty when the folder is gone.
QString ExistingTarget(const DistRule& rule)
{
    if (rule.TargetFolder.isEmpty())
        return QString();
    const QString target = RebaseAccountPath(rule.TargetFolder);
    return FileExists(target) ? target : QString();
}

bool AnyRuleActive(const CDistManeger& store, int set)
{
    for (int i = 0; i < store.count; ++i) {
        if (store.IsRuleActive(set, i))
            return true;
    }
    return false;
}

}  // namespace

DistAddressGroups* SetDistAddressGroups(DistAddressGroups* groups)
{
    return distAddressGroupsSeam.Set(groups);
}

QString JoinAddressEntries(const QString* entries, int count)
{
    QString joined;
    for (int i = 0; i < count; ++i) {
        if (i > 0)
            joined += kEntrySeparator;
        joined += entries[i];
    }
    return joined;
}

// The operator's two halves: does-not-equal asks for a whole-value match and negates it.
bool RuleWantsWholeValue(int operatorBits)
{
    return (operatorBits & (DistOperatorEquals | DistOperatorNotEquals)) != 0;
}

bool RuleIsNegated(int operatorBits)
{
    return (operatorBits & (DistOperatorNotContains | DistOperatorNotEquals)) != 0;
}

QString RuleItemValue(int item, const ParsedMessageRecord& record, const DistExtraHeaders& extra,
                      const QString& headerPart)
{
    switch (item) {
    case DistItemFrom:
        return record.sender;
    case DistItemSubject:
        return record.subject;
    case DistItemTo:
        return JoinAddressEntries(record.to, std::clamp(record.toCount, 0, ParsedMessageRecord::kMaxAddresses));
    case DistItemCc:
        return JoinAddressEntries(record.cc, std::clamp(record.ccCount, 0, ParsedMessageRecord::kMaxAddresses));
    case DistItemHeader:
        return headerPart;
    default:
        if (item >= DistFirstExtraItem && item < DistFirstExtraItem + DistExtraItemCount)
            return extra[size_t(item - DistFirstExtraItem)];
        return record.body;  // the body, and every item the page does not know
    }
}

FindOptions RuleMatchOptions(int optionBits)
{
    FindOptions options;
    options.matchCase = (optionBits & DistOptionCase) != 0;
    options.wholeWord = (optionBits & DistOptionWholeWord) != 0;
    options.multiText = (optionBits & DistOptionKeywords) != 0;
    options.regularExpression = (optionBits & DistOptionRegex) != 0;
    options.widthsDistinct = (optionBits & DistOptionWidthsAlike) == 0;
    return options;
}

namespace {

// The match of a value already made ready (converted from EUC-like text where that is on).
bool MatchReadyValue(const QString& value, const QString& pattern, int optionBits, bool equals)
{
    if (value.isEmpty())
        return false;
    const int matchBits
        = optionBits
          & (DistOptionCase | DistOptionWholeWord | DistOptionKeywords | DistOptionRegex | DistOptionWidthsAlike);
    if (matchBits == 0) {
        const QChar* at = FindInWideBuffer(value.constData(), value.size(), pattern, true, false);
        return at != nullptr && (!equals || pattern.size() == value.size());
    }
    // The options live in this call alone: a worker's rule never changes what another search sees.
    bool wholeValue = false;
    const QChar* at = FindWithOptions(value, pattern, RuleMatchOptions(matchBits), true, nullptr, &wholeValue);
    return at != nullptr && (!equals || wholeValue);
}

QString ItemValue(int item, const ParsedMessageRecord& record, const DistExtraHeaders& extra, const QString& headerPart,
                  const QString& newsgroup)
{
    if (item == DistItemTo)
        return ToValue(record, newsgroup);
    if (item == DistItemSenderGroup)
        return EnSenderGroup != 0 ? GroupOf(ExtractMailAddress(record.sender)) : QString();
    if (item == DistItemToGroup)
        return ToGroupsValue(record);
    return RuleItemValue(item, record, extra, headerPart);
}

QString ReadyValue(QString value)
{
    if (ViewByEuc != 0 && !value.isEmpty())
        ConvertEucLikeText(value);
    return value;
}

// The items' values of one message, each made once: hundreds of rules over one subject would
// otherwise each make, convert and drop a copy of it.
class ItemValues {
public:
    ItemValues(const ParsedMessageRecord& record, const DistExtraHeaders& extra, const QString& headerPart,
               const QString& newsgroup)
        : record_(record), extra_(extra), headerPart_(headerPart), newsgroup_(newsgroup)
    {}
    const QString& Of(int item)
    {
        for (const auto& [known, value] : values_)
            if (known == item)
                return value;
        return values_.emplace_back(item, ReadyValue(ItemValue(item, record_, extra_, headerPart_, newsgroup_))).second;
    }

private:
    const ParsedMessageRecord& record_;
    const DistExtraHeaders& extra_;
    const QString& headerPart_;
    const QString& newsgroup_;
    std::vector<std::pair<int, QString>> values_;
};

}  // namespace

bool MatchRuleValue(QString value, const QString& pattern, int optionBits, bool equals)
{
    return MatchReadyValue(ReadyValue(std::move(value)), pattern, optionBits, equals);
}

int CDistManeger::GetNeededHeaderMask(int set) const
{
    int mask = 0;
    const auto add = [&mask](int item) {
        if (item >= DistFirstExtraItem && item < DistFirstExtraItem + DistExtraItemCount)
            mask |= 1 << (item - DistFirstExtraItem);
    };
    for (int i = 0; i < count; ++i) {
        if (!IsRuleActive(set, i))
            continue;
        add(rules[i].Item1);
        if (rules[i].Conjunction != DistOneCondition)
            add(rules[i].Item2);
    }
    return mask;
}

void CDistManeger::SetRuleMatchOptions(int optionBits, FindOptions* previous)
{
    // The options belong to this store, and a job's store to that job's thread alone: a rule's
    // options can reach no other search, and the user's find options are never touched, so no
    // lock is needed around the match.
    *previous = matchOptions_;
    matchOptions_ = RuleMatchOptions(optionBits);
}

void CDistManeger::RestoreRuleMatchOptions(const FindOptions& previous)
{
    matchOptions_ = previous;
}

bool CDistManeger::MatchCondition(int item, const QString& pattern, const ParsedMessageRecord& record,
                                  const DistExtraHeaders& extra, int optionBits, const QString& headerPart, bool equals)
{
    return MatchRuleValue(ItemValue(item, record, extra, headerPart, CurrentNewsgroup), pattern, optionBits, equals);
}

DistResult CDistManeger::ApplyDistRules(int set, const QString& messageText, int headerMask)
{
    DistResult result;
    if (!AnyRuleActive(*this, set))
        return result;

    auto record = std::make_unique<ParsedMessageRecord>();
    QString header;
    if (!PrepareMessage(messageText, *record, &header))
        return result;
    DistExtraHeaders extra;
    if (headerMask != 0) {
        ExtraHeaderFields fields;
        TheMailManager().GetExtraHeaderFields(header, &fields, headerMask);
        extra = fields.values;
    }

    ItemValues values(*record, extra, header, CurrentNewsgroup);
    const auto condition = [&](int item, const QString& pattern, int operatorBits, int matchBits) {
        const bool matched = MatchReadyValue(values.Of(item), pattern, matchBits & DistMatchOptionMask,
                                             RuleWantsWholeValue(operatorBits));
        return RuleIsNegated(operatorBits) ? !matched : matched;
    };
    const bool through = CheckDistThrough != 0;
    for (int i = 0; i < count; ++i) {
        if (!IsRuleActive(set, i))
            continue;
        const DistRule& rule = rules[i];
        // The match options are the rule's, kept in Options1; condition 2 is evaluated only when
        // the conjunction is not already decided.
        bool matched = condition(rule.Item1, rule.Pattern1, rule.Options1, rule.Options1);
        if (rule.Conjunction == DistAnd && matched)
            matched = condition(rule.Item2, rule.Pattern2, rule.Options2, rule.Options1);
        else if (rule.Conjunction != DistOneCondition && rule.Conjunction != DistAnd && !matched)
            matched = condition(rule.Item2, rule.Pattern2, rule.Options2, rule.Options1);
        if (!matched)
            continue;

        const int mark = rule.Action & DistActionMarkMask;
        const int sound = (rule.Action & DistActionSoundMask) >> DistActionSoundShift;
        if (!through) {
            result.folder = ExistingTarget(rule);
            result.mark = mark;
            result.sound = sound;
            result.actionFlags = rule.Action & DistActionFlagMask;
            result.ruleHit = i + 1;
            return result;
        }
        if (result.ruleHit == 0)
            result.ruleHit = i + 1;
        if (result.folder.isEmpty())
            result.folder = ExistingTarget(rule);
        if (result.mark == 0)
            result.mark = mark;
        if (result.sound == 0)
            result.sound = sound;
        result.actionFlags |= rule.Action & DistActionFlagMask;
    }
    return result;
}

DistResult CDistManeger::ApplyRulesToStoredMessage(int set, const QString& folder, const FolderIndexText& index,
                                                   int number, int headerMask, QString* messageText)
{
    if (messageText)
        messageText->clear();
    if (!AnyRuleActive(*this, set))
        return DistResult();
    const QString text = TheMailManager().ReadMessageText(folder, number, index);
    if (messageText)
        *messageText = text;
    return ApplyDistRules(set, text, headerMask);
}
