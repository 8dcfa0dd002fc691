/*
 * Turns a server-filter rule into one line of text and back. FormatWallRuleLine writes the enabled
 * mark, one or two conditions, the action and the options in that order, and ParseWallRuleLine
 * takes them off the front in the same order, passing the unread remainder along in rest. A size
 * is held as bare digits in the pattern; its unit text is added on writing and dropped on reading.
 */
#include "rules/filter/wall_rule_text.h"

#include "rules/sorting/dist_rule_text.h"

#include <array>

using namespace Qt::StringLiterals;

namespace {

constexpr QStringView kSizeItemName = u"メールサイズ";
constexpr QStringView kAtLeast = u" KB 以上";
constexpr QStringView kAtMost = u" KB 以下";
// Reads the name up to the first blank and moves rest behind it; -1 when there is no blank,
// nothing stands before it or the name is unknown.
int ReadItem(QStringView text, const QStringList& names, QStringView* rest)
{
    const qsizetype blank = text.indexOf(u' ');
    if (blank <= 0)
        return -1;
    const QStringView name = text.first(blank);
    *rest = TrimRuleStart(text.sliced(blank + 1));
    for (int item = 0; item < names.size() && item <= DistItemCustom5; ++item) {
        if (name.compare(names[item], Qt::CaseInsensitive) == 0)
            return item;
    }
    return names.size() > DistItemHeader && name == names[DistItemHeader] ? int(DistItemHeader) : -1;
}

// One condition; for the size item its text is the leading digits.
bool ReadCondition(QStringView text, int item, QString* pattern, int* operatorBits, QStringView* rest)
{
    const qsizetype end = RuleConditionEnd(text);
    const qsizetype open = text.indexOf(u'[');
    if (end < 0 || open < 0 || open > end)
        return false;
    const QStringView condition = text.first(end + 1);
    if (condition.startsWith(u"["))
        *operatorBits = 0;
    else if (condition.startsWith(u"!["))
        *operatorBits = DistOperatorNotContains;
    else if (condition.startsWith(u"=["))
        *operatorBits = DistOperatorEquals;
    else if (condition.startsWith(u"!=["))
        *operatorBits = DistOperatorNotEquals;
    else
        return false;
    const qsizetype close = condition.lastIndexOf(u']');
    if (close <= open + 1)
        return false;
    const QStringView inner = condition.sliced(open + 1, close - open - 1);
    if (item == WallItemSize) {
        // From "5 KB 以下" only the 5 is kept, and writing the number back drops leading zeros:
        // "007" is stored as "7". An operator in front of a size is accepted but cleared.
        const qint64 size = WallSizeDigits(inner);
        if (size < 0)
            return false;
        *pattern = QString::number(size);
        *operatorBits = 0;
    } else {
        *pattern = inner.toString();
    }
    *rest = TrimRuleStart(text.sliced(end + 1));
    return true;
}

}  // namespace

QStringList WallItemPageTexts()
{
    QStringList names = DistItemPageTexts().mid(0, DistItemHeader + 1);
    names[WallItemSize] = kSizeItemName.toString();
    return names;
}

QStringList WallActionNames()
{
    return {u"ロードする"_s, u"ロードせずにサーバーに残す"_s, u"ロードせずにサーバーから削除"_s};
}

qint64 WallSizeDigits(QStringView text)
{
    qsizetype digits = 0;
    while (digits < text.size() && digits < 12 && text[digits] >= u'0' && text[digits] <= u'9')
        ++digits;
    // Reading stops at 12 digits, which fit a qint64; a thirteenth digit refuses the text instead
    // of cutting the number short.
    if (digits == 0 || (digits < text.size() && text[digits] >= u'0' && text[digits] <= u'9'))
        return -1;
    const qint64 value = text.first(digits).toLongLong();
    return value <= WallSizeRuleMaxKb ? value : -1;
}

// The first size is a lower bound, the second an upper one. With AND, 100 and 500 give a range
// while 500 and 100 could match nothing; with OR, 500 and 100 mean outside that range while 100
// and 500 would match every size. Equal sizes pass in both cases.
bool WallSizeOrderValid(int conjunction, qint64 first, qint64 second)
{
    if (conjunction == DistAnd)
        return first <= second;
    if (conjunction == DistOr)
        return first >= second;
    return true;
}

QString FormatWallRuleLine(const WallRule& rule, const QStringList& itemNames)
{
    QString line = rule.Enabled != 0 ? u"○ "_s : u"× "_s;
    line += itemNames.value(rule.Item1) + RuleOperatorPrefix(rule.Options1) + rule.Pattern1;
    if (rule.Item1 == WallItemSize)
        line += kAtLeast.toString();
    line += u"] "_s;
    if (rule.Conjunction != DistOneCondition) {
        line += rule.Conjunction == DistAnd ? u"AND "_s : u"OR "_s;
        line += itemNames.value(rule.Item2) + RuleOperatorPrefix(rule.Options2) + rule.Pattern2;
        if (rule.Item2 == WallItemSize)
            line += kAtMost.toString();
        line += u"] "_s;
    }
    line += u" >>  "_s + WallActionNames().value(rule.WallAction);
    line += RuleOptionList(rule.Options1);
    return line;
}

bool ParseWallRuleLine(QStringView line, const QStringList& itemNames, WallRule* rule)
{
    if (line.isEmpty() || line.size() > WallRuleTextMaxChars)
        return false;
    line = line.trimmed();
    if (line.size() < 4)
        return false;
    // Filled apart from *rule, so a line refused halfway leaves the caller's rule unchanged.
    WallRule parsed;
    if (line[0] == u'○')
        parsed.Enabled = 1;
    else if (line[0] != u'×')
        return false;
    QStringView rest = TrimRuleStart(line.sliced(2));
    int operatorBits = 0;
    parsed.Item1 = ReadItem(rest, itemNames, &rest);
    if (parsed.Item1 < 0 || !ReadCondition(rest, parsed.Item1, &parsed.Pattern1, &operatorBits, &rest))
        return false;
    parsed.Options1 = operatorBits;
    if (rest.startsWith(u"AND") || rest.startsWith(u"OR")) {
        parsed.Conjunction = rest.startsWith(u"AND") ? DistAnd : DistOr;
        // AND takes 4 characters with its blank, OR takes 3. The minimum covers a line that ends
        // right after the word, where cutting 4 from 3 would be out of range.
        rest = TrimRuleStart(rest.sliced(std::min<qsizetype>(rest.size(), parsed.Conjunction == DistAnd ? 4 : 3)));
        parsed.Item2 = ReadItem(rest, itemNames, &rest);
        if (parsed.Item2 < 0 || !ReadCondition(rest, parsed.Item2, &parsed.Pattern2, &operatorBits, &rest))
            return false;
        parsed.Options2 = operatorBits;
        if (parsed.Item1 == WallItemSize && parsed.Item2 == WallItemSize
            && !WallSizeOrderValid(parsed.Conjunction, parsed.Pattern1.toLongLong(), parsed.Pattern2.toLongLong()))
            return false;
    }
    if (!rest.startsWith(u">>"))
        return false;
    rest = TrimRuleStart(rest.sliced(2));
    // The action name ends at the first blank, so no name in WallActionNames may contain one.
    qsizetype nameEnd = rest.indexOf(u' ');
    if (nameEnd < 0)
        nameEnd = rest.size();
    parsed.WallAction = int(WallActionNames().indexOf(rest.first(nameEnd).toString()));
    if (parsed.WallAction < 0)
        return false;
    rest = TrimRuleStart(rest.sliced(nameEnd));
    if (rest.startsWith(u"& : ")) {
        QStringView options = rest.sliced(4);
        const qsizetype next = options.indexOf(u" & : ");
        if (next >= 0)
            options = options.first(next);
        // Merged in, because Options1 already holds the operator of the first condition.
        parsed.Options1 |= RuleOptionBits(options);
    }
    *rule = parsed;
    return true;
}
