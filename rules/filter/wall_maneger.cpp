// The server filter's decision for one message on the server, and its daily log.

#include "rules/filter/wall_maneger.h"

#include "foundation/data_folder.h"
#include "foundation/file_io.h"
#include "mail/mail_manager.h"
#include "mail/parsed_message_record.h"
#include "mail/reply_subjects.h"
#include "platform/clock.h"

#include <QDateTime>
#include <memory>
#include <mutex>

using namespace Qt::StringLiterals;

namespace {

// Jobs of several accounts may log at once; each entry goes to the file whole.
std::mutex logMutex;

// A stored action the filter does not know receives: only a known action may leave or delete.
int KnownAction(qint32 action)
{
    return action == WallLeaveOnServer || action == WallDeleteOnServer ? action : WallReceive;
}

// A header part whose first line is not a field ("Name:" of printable ASCII) is not a header the
// filter can read: the server sent something else, and a message is never deleted on a guess.
bool StartsWithField(QStringView header)
{
    for (qsizetype i = 0; i < header.size(); ++i) {
        const char16_t c = header[i].unicode();
        if (c == u':')
            return i > 0;
        if (c <= 0x20 || c >= 0x7F)
            return false;
    }
    return false;
}

}  // namespace

bool CWallManeger::TestSize(qint64 size, const QString& pattern, bool lowerBound)
{
    if (size <= 0 || pattern.isEmpty())
        return false;
    bool ok = false;
    const qint64 kb = pattern.trimmed().toLongLong(&ok, 10);
    if (!ok || kb < 0 || kb > WallSizeRuleMaxKb)
        return false;
    const qint64 limit = kb * 1024;
    return lowerBound ? size >= limit : size <= limit;
}

bool CWallManeger::MatchCondition(int item, const QString& pattern, const ParsedMessageRecord& record,
                                  const DistExtraHeaders& extra, int optionBits, const QString& headerPart, bool equals)
{
    // Items 21 and 22 are not the filter's: like every unknown item they read the body, which a
    // header alone does not have.
    QString value = item == DistItemSenderGroup || item == DistItemToGroup
                        ? record.body
                        : RuleItemValue(item, record, extra, headerPart);
    return MatchRuleValue(std::move(value), pattern, optionBits, equals);
}

int CWallManeger::FilterServerHeaders(QByteArrayView headerText, qint64 size, int headerMask, QString* logText,
                                      int accountCharset) const
{
    if (!ruleSet.IsActiveNow() || headerText.isEmpty())
        return WallReceive;
    const CMailManeger& manager = TheMailManager();
    const QString header = manager.DecodeHeaderPartA(headerText, accountCharset);
    if (!StartsWithField(header))
        return WallReceive;
    const QString working = header + WallLogEntryEnd.toString();
    if (logText != nullptr)
        *logText = working;

    auto record = std::make_unique<ParsedMessageRecord>();
    if (!manager.ParseMessageHeader(working, *record, false, true))
        return WallReceive;
    DistExtraHeaders extra;
    if (headerMask != 0) {
        ExtraHeaderFields fields;
        manager.GetExtraHeaderFields(working, &fields, headerMask);
        extra = fields.values;
    }

    const auto condition = [&](int item, const QString& pattern, int operatorBits, int matchBits, bool lowerBound) {
        if (item == WallItemSize)
            return TestSize(size, pattern, lowerBound);
        const bool matched = MatchCondition(item, pattern, *record, extra, matchBits & DistMatchOptionMask, header,
                                            RuleWantsWholeValue(operatorBits));
        return RuleIsNegated(operatorBits) ? !matched : matched;
    };
    for (int i = 0; i < ruleSet.count; ++i) {
        const WallRule& rule = ruleSet.rules[size_t(i)];
        if (rule.Enabled == 0)
            continue;
        // The match options are the rule's, kept in Options1; they govern both conditions.
        const bool first = condition(rule.Item1, rule.Pattern1, rule.Options1, rule.Options1, true);
        bool matched = first;
        if (rule.Conjunction != DistOneCondition) {
            const bool second = condition(rule.Item2, rule.Pattern2, rule.Options2, rule.Options1, false);
            matched = rule.Conjunction == DistAnd ? first && second : first || second;
        }
        if (matched)
            return KnownAction(rule.WallAction);
    }
    return KnownAction(ruleSet.defaultAction);
}

QString CWallManeger::GetDailyLogPath()
{
    return DataFolders.filterLogFolder + WallLogPrefix.toString()
           + platform::CurrentLocalDateTime().date().toString(u"yyMMdd"_s) + WallLogExtension.toString();
}

void CWallManeger::AppendDeletedToLog(const QString& text) const
{
    if (ruleSet.logDeleted == 0 || text.isEmpty())
        return;
    const std::lock_guard lock(logMutex);
    // A log that cannot be written is skipped: the deletion it records has happened anyway.
    WriteWideBufferToFile(GetDailyLogPath(), text, true);
}
