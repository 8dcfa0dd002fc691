/*
 * Turns a sorting rule into one line of text and back. FormatDistRuleText writes state sign, one
 * or two conditions, arrow, target folder and then segments for mark, sound, flags and match
 * options; ParseDistRuleText takes these pieces off the front in the same order, each step handing
 * on the rest of the line. What the writer emits must therefore stay something the reader looks
 * for. Whole sets are written under a header each, as an export text or a numbered list, and
 * DistImportBlockLines cuts one set's lines out of an exported text.
 */
#include "rules/sorting/dist_rule_text.h"

#include "foundation/mailer_settings.h"
#include "foundation/paths.h"
#include "transport/account_table.h"

#include <array>

using namespace Qt::StringLiterals;

namespace {

// The position is the DistItem number, so these are items 0 to 14 and their order is fixed by the
// stored rules.
constexpr std::array<QStringView, 15> kFixedItemNames = {
    u"差出人",     u"件名",           u"宛先",        u"Cc",       u"本文",
    u"Errors-To",  u"Reply-To",       u"Return-Path", u"Sender",   u"X-Sender",
    u"X-Sequence", u"X-Mailing-List", u"X-ML-Name",   u"X-Mailer", u"X-Priority",
};
constexpr std::array<QStringView, 3> kLastItemNames = {u"ヘッダ", u"差出人グループ", u"宛先グループ"};

// A condition is written with "] " at its end, so together they give "]  >>  ", which the last
// entry of kConditionEnds finds.
constexpr QStringView kArrow = u" >>  ";
// What ends a condition's bracket: the first of these after it.
constexpr std::array<QStringView, 4> kConditionEnds = {u"] AND ", u"] OR ", u"] >> ", u"]  >> "};
// A segment starts with one of these four-character marks; ReadSegments relies on that length when
// it cuts out the value.
constexpr std::array<QStringView, 5> kSegmentStarts = {u"* : ", u"# : ", u"$ : ", u"% : ", u"& : "};
// The same marks with a blank before them: a sign glued to the preceding text does not end a
// segment.
constexpr std::array<QStringView, 5> kSegmentBreaks = {u" * : ", u" # : ", u" $ : ", u" % : ", u" & : "};

constexpr QStringView kLeaveOnServer = u"サーバーに残す";
constexpr QStringView kDeleteOnServer = u"サーバーから削除";
constexpr QStringView kMarkRead = u"既読にする";
constexpr QStringView kNoNewIcon = u"新着アイコン表示しない";

// One match option bit and its word; RuleOptionList and RuleOptionBits share the table, so text
// and bits cannot drift apart.
struct OptionWord {
    int bit;
    QStringView word;
};
// In the order the text lists them.
constexpr std::array<OptionWord, 5> kOptionWords = {{{DistOptionCase, u"大小"},
                                                     {DistOptionWholeWord, u"単語"},
                                                     {DistOptionKeywords, u"andor"},
                                                     {DistOptionWidthsAlike, u"全半"},
                                                     {DistOptionRegex, u"正規"}}};

// DistImportBlockLines finds a set by its header and ends it at the next line starting with "[",
// so each header has to start with that bracket.
constexpr std::array<QStringView, 3> kSetHeaders = {u"[受信]", u"[送信]", u"[ローカル]"};
constexpr std::array<QStringView, 3> kListHeaders = {u"----- 受信 -----", u"----- 送信 -----", u"----- ローカル -----"};

QString ItemName(const DistRuleNames& names, int item)
{
    return item >= 0 && item < names.items.size() ? names.items[item] : QString();
}

QStringView TrimStart(QStringView text)
{
    return TrimRuleStart(text);
}

QStringView TrimEnd(QStringView text)
{
    qsizetype n = text.size();
    while (n > 0 && text[n - 1].isSpace())
        --n;
    return text.first(n);
}

// The item name up to the next blank: items 0..19 without case, the last three exactly; -1 when
// it is none of them. *rest gets the text after the blank.
int ReadItem(QStringView text, const DistRuleNames& names, int lastItem, QStringView* rest)
{
    // A blank at position 0 would mean an empty name, and no blank at all means nothing can follow
    // the item; both are refused.
    const qsizetype blank = text.indexOf(u' ');
    if (blank <= 0)
        return -1;
    const QStringView name = text.first(blank);
    *rest = TrimStart(text.sliced(blank + 1));
    // The smaller of 20 and the list's length, so a short name list is never read past its end.
    const int caseBlindItems = std::min<int>(DistItemCustom5 + 1, int(names.items.size()));
    for (int item = 0; item < caseBlindItems; ++item) {
        if (name.compare(names.items[item], Qt::CaseInsensitive) == 0)
            return item;
    }
    for (int item = DistItemHeader; item <= lastItem && item < names.items.size(); ++item) {
        if (name == names.items[item])
            return item;
    }
    return -1;
}

// A condition "[pattern]" with its operator prefix, up to the bracket before the first separator.
bool ReadCondition(QStringView text, QString* pattern, int* operatorBits, QStringView* rest)
{
    if (!text.contains(u'['))
        return false;
    // The end is the position of the "]" itself, so the slice below keeps the bracket, while the
    // separator's words stay in the rest.
    const qsizetype end = RuleConditionEnd(text);
    if (end < 0)
        return false;
    const QStringView condition = text.first(end + 1);
    // The shortest condition is "[x]", three characters.
    if (condition.size() < 3)
        return false;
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
    const qsizetype open = condition.indexOf(u'[');
    // The last bracket counts, so a pattern may hold brackets of its own: "![ab]c]" gives the
    // pattern "ab]c".
    const qsizetype close = condition.lastIndexOf(u']');
    // An empty pattern is refused.
    if (close <= open + 1)
        return false;
    *pattern = condition.sliced(open + 1, close - open - 1).toString();
    *rest = TrimStart(text.sliced(end + 1));
    return true;
}

// Reads the segments into *rule, adding to what it holds. An unknown mark or sound name fails the
// line, while an unknown $ or % value is skipped, and text that starts no segment ends the reading
// without an error. A failure can leave *rule half changed, which is why ParseDistRuleText passes
// its own copy.
bool ReadSegments(QStringView text, const DistRuleNames& names, DistRule* rule)
{
    // Every segment is read: a rule with a mark, a sound, flags and options reads back whole.
    while (text.size() >= 4) {
        const auto start = std::find_if(kSegmentStarts.begin(), kSegmentStarts.end(),
                                        [&](QStringView s) { return text.startsWith(s); });
        if (start == kSegmentStarts.end())
            return true;
        qsizetype end = text.size();
        for (QStringView stop : kSegmentBreaks) {
            // The search starts at the blank that ends the four-character mark, so an empty value
            // directly followed by another segment is still cut there. The end is then 3, and the
            // length below is held at 0 instead of -1.
            const qsizetype at = text.indexOf(stop, 3);
            if (at >= 0 && at < end)
                end = at;
        }
        const QStringView value = TrimEnd(text.sliced(4, std::max<qsizetype>(end - 4, 0)));
        switch ((*start)[0].unicode()) {
        case u'*': {
            const qsizetype mark = names.marks.indexOf(value.toString());
            if (mark < 0)
                return false;
            // The action word keeps the list position plus one, as 0 means no mark; the old mark
            // is cleared first, so the last of several mark segments wins.
            rule->Action = (rule->Action & ~DistActionMarkMask) | int(mark + 1);
            break;
        }
        case u'#': {
            const qsizetype sound = names.sounds.indexOf(value.toString());
            if (sound < 0)
                return false;
            // The second sound in the list is position 1, kept as (1 + 1) << 4 = 0x20.
            rule->Action = (rule->Action & ~DistActionSoundMask) | (int(sound + 1) << DistActionSoundShift);
            break;
        }
        case u'$':
            if (value == kLeaveOnServer)
                rule->Action |= DistActionLeaveOnServer;
            else if (value == kDeleteOnServer)
                rule->Action |= DistActionDeleteOnServer;
            break;
        case u'%':
            if (value == kMarkRead)
                rule->Action |= DistActionMarkRead;
            else if (value == kNoNewIcon)
                rule->Action |= DistActionNoNewMailIcon;
            break;
        default:
            // Match options belong to the whole rule and sit in Options1 beside the first
            // condition's operator, so the bits are added and the operator stays.
            rule->Options1 |= RuleOptionBits(value);
            break;
        }
        // The end is at least 3, so every pass shortens the text and the loop finishes.
        text = TrimStart(text.sliced(end));
    }
    return true;
}

}  // namespace

// The prefix brings the blank that ReadItem needs to find the end of the item name. Should several
// operator bits be set, the first one tested here is written.
QString RuleOperatorPrefix(int options)
{
    if (options & DistOperatorNotContains)
        return u" !["_s;
    if (options & DistOperatorEquals)
        return u" =["_s;
    if (options & DistOperatorNotEquals)
        return u" !=["_s;
    return u" ["_s;
}

// Operator bits in the same word are passed over, because the table knows the match options alone.
// Case and keywords, 0x05, give " & : " and the two words with a blank between them; no option
// gives an empty string.
QString RuleOptionList(int options)
{
    QStringList words;
    for (const OptionWord& option : kOptionWords) {
        if (options & option.bit)
            words << option.word.toString();
    }
    return words.isEmpty() ? QString() : u" & : "_s + words.join(u' ');
}

// Looks for each word anywhere in the text, so order and separators do not matter. This works as
// long as no option word is part of another.
int RuleOptionBits(QStringView words)
{
    int bits = 0;
    for (const OptionWord& option : kOptionWords) {
        if (words.contains(option.word))
            bits |= option.bit;
    }
    return bits;
}

QStringView TrimRuleStart(QStringView text)
{
    qsizetype i = 0;
    while (i < text.size() && text[i].isSpace())
        ++i;
    return text.sliced(i);
}

// Takes the earliest separator of any kind: in "[a] AND Cc [b] >> " it returns 2, the bracket
// before AND, and not the later one before the arrow. Returns -1 when there is none.
qsizetype RuleConditionEnd(QStringView text)
{
    qsizetype end = -1;
    for (QStringView separator : kConditionEnds) {
        const qsizetype at = text.indexOf(separator);
        if (at >= 0 && (end < 0 || at < end))
            end = at;
    }
    return end;
}

QString CustomItemName(int n, const QString& setting)
{
    return setting.isEmpty() ? u"Custom%1:"_s.arg(n) : setting;
}

// Builds the list in DistItem order: 15 fixed names, the five custom headers as items 15 to 19,
// then items 20 to 22. An empty custom setting still gets a name, such as "Custom1:", so the later
// positions never shift.
QStringList DistItemPageTexts()
{
    QStringList names;
    for (QStringView name : kFixedItemNames)
        names << name.toString();
    const std::array<const QString*, 5> custom = {&CustomHF1, &CustomHF2, &CustomHF3, &CustomHF4, &CustomHF5};
    for (int n = 0; n < 5; ++n)
        names << CustomItemName(n + 1, *custom[size_t(n)]);
    for (QStringView name : kLastItemNames)
        names << name.toString();
    return names;
}

// The two folder functions capture nothing and ask the account manager on each call, so they
// follow the accounts as they are then, not as they were when the names were made.
DistRuleNames AccountDistRuleNames(const QStringList& marks, const QStringList& sounds)
{
    DistRuleNames names;
    names.items = DistItemPageTexts();
    names.marks = marks;
    names.sounds = sounds;
    names.folderToText = [](const QString& path) {
        const CAccountManeger& accounts = TheAccountManager();
        const QString target = RebaseAccountPath(path);
        // A folder of no account is written as its whole path; otherwise the account's name
        // replaces its folder path.
        const int account = accounts.GetAccountIndexOfFolder(target);
        if (account < 0)
            return GetPathWithoutExtension(target).replace(u'/', u'\\');
        // The closing separator is part of the root, so cutting off its length leaves a relative
        // path without a leading one.
        const QString root = AppendBackslash(accounts.GetAccountFolderPath(account));
        QString relative = GetPathWithoutExtension(target.mid(root.size()));
        return accounts.GetAccountName(account) + u'\\' + relative.replace(u'/', u'\\');
    };
    names.textToFolder = [](const QString& text) {
        // The account name ends at the first backslash, and later ones separate folders. An empty
        // result, which makes the parser refuse the line, stands for a missing account name, an
        // unknown account or a folder file that does not exist.
        const qsizetype separator = text.indexOf(u'\\');
        if (separator <= 0)
            return QString();
        const CAccountManeger& accounts = TheAccountManager();
        const int account = accounts.FindAccountIndexByName(text.first(separator));
        if (account < 0)
            return QString();
        QString relative = text.mid(separator + 1);
        relative.replace(u'\\', u'/');
        const QString path
            = FileInsideFolder(AppendBackslash(accounts.GetAccountFolderPath(account)), relative + u".ctx"_s);
        return !path.isEmpty() && FileExists(path) ? path : QString();
    };
    return names;
}

// An enabled rule that looks for foo in item 1 and sets a mark named red ends in "[foo]  >>  * :
// red". Mark and sound get two blanks before them when something precedes them, while flags and
// options bring their own single blank.
QString FormatDistRuleText(const DistRule& rule, const DistRuleNames& names)
{
    QString text = (rule.StateWord & 0xFFFF) == 1 ? u"○ "_s : u"× "_s;
    text += ItemName(names, rule.Item1) + RuleOperatorPrefix(rule.Options1) + rule.Pattern1 + u"] "_s;
    if (rule.Conjunction != DistOneCondition) {
        text += rule.Conjunction == DistAnd ? u"AND "_s : u"OR "_s;
        text += ItemName(names, rule.Item2) + RuleOperatorPrefix(rule.Options2) + rule.Pattern2 + u"] "_s;
    }
    text += kArrow;
    const int mark = rule.Action & DistActionMarkMask;
    const int sound = (rule.Action & DistActionSoundMask) >> DistActionSoundShift;
    // Without a target nothing is written here, and the parser tells that case by the colon of the
    // segment that follows the arrow.
    if (!rule.TargetFolder.isEmpty()) {
        text += names.folderToText ? names.folderToText(rule.TargetFolder) : rule.TargetFolder;
        if (mark != 0 || sound != 0)
            text += u"  "_s;
    }
    if (mark != 0) {
        // Marks and sounds count from 1 in the action word, so the list position is one less; a
        // number beyond the list gives an empty name.
        text += u"* : "_s + names.marks.value(mark - 1);
        if (sound != 0)
            text += u"  "_s;
    }
    if (sound != 0)
        text += u"# : "_s + names.sounds.value(sound - 1);
    if (rule.Action & DistActionLeaveOnServer)
        text += u" $ : "_s + kLeaveOnServer.toString();
    if (rule.Action & DistActionDeleteOnServer)
        text += u" $ : "_s + kDeleteOnServer.toString();
    if (rule.Action & DistActionMarkRead)
        text += u" % : "_s + kMarkRead.toString();
    if (rule.Action & DistActionNoNewMailIcon)
        text += u" % : "_s + kNoNewIcon.toString();
    text += RuleOptionList(rule.Options1);
    return text;
}

// Returns false for a line it cannot read and leaves *rule as it was, since everything is gathered
// in a local rule and copied at the end.
bool ParseDistRuleText(QStringView line, const DistRuleNames& names, DistRule* rule)
{
    if (line.isEmpty() || line.size() > DistRuleTextMaxChars || line.trimmed().size() <= 3)
        return false;
    DistRule parsed;
    // Just the low half of the state word is set; the rule set in the high half stays 0 and is not
    // part of the line.
    if (line[0] == u'○')
        parsed.StateWord = 1;
    else if (line[0] == u'×')
        parsed.StateWord = 0;
    else
        return false;
    QStringView rest = TrimStart(line.sliced(2));
    int operatorBits = 0;
    parsed.Item1 = ReadItem(rest, names, DistItemToGroup, &rest);
    if (parsed.Item1 < 0 || !ReadCondition(rest, &parsed.Pattern1, &operatorBits, &rest))
        return false;
    parsed.Options1 = operatorBits;
    if (rest.size() < 3)
        return false;
    if (rest.startsWith(u"AND", Qt::CaseInsensitive) || rest.startsWith(u"OR", Qt::CaseInsensitive)) {
        parsed.Conjunction = rest.startsWith(u"AND", Qt::CaseInsensitive) ? DistAnd : DistOr;
        // Three characters cover "AND" as well as "OR" with its blank; the length test above makes
        // the cut valid.
        rest = TrimStart(rest.sliced(3));
        parsed.Item2 = ReadItem(rest, names, DistItemToGroup, &rest);
        if (parsed.Item2 < 0 || !ReadCondition(rest, &parsed.Pattern2, &operatorBits, &rest))
            return false;
        parsed.Options2 = operatorBits;
        if (rest.size() < 3)
            return false;
    }
    if (!rest.startsWith(u">>"))
        return false;
    rest = TrimStart(rest.sliced(2));
    // Something has to follow the arrow, so a rule with neither target nor segment is refused.
    if (rest.size() < 3)
        return false;
    // A segment such as "* : red" has its colon at position 2; any other text with no colon at 1
    // or 2 starts with a target folder.
    if (rest[1] != u':' && rest[2] != u':') {
        const qsizetype colon = rest.indexOf(u':');
        // The segment's sign and blank stand before the first colon, so the target ends two
        // characters earlier: in "acct\in  * : red" the colon is at 11, the cut at 9, and the
        // trimmed target is "acct\in". Without a colon the target takes the whole rest.
        const qsizetype end = colon < 2 ? rest.size() : colon - 2;
        const QStringView target = TrimEnd(rest.first(end));
        if (target.isEmpty() || !names.textToFolder)
            return false;
        parsed.TargetFolder = names.textToFolder(target.toString());
        if (parsed.TargetFolder.isEmpty())
            return false;
        rest = TrimStart(rest.sliced(end));
    }
    if (!ReadSegments(rest, names, &parsed))
        return false;
    *rule = parsed;
    return true;
}

// True when a mark or sound name would not come back from the text: a name like "a * : b" would be
// split into two segments, and a blank at the end is trimmed off in reading.
bool DistNamesBlockExport(const DistRuleNames& names)
{
    const auto blocks = [](const QString& name) {
        for (QStringView start : {u"* :", u"# :", u"$ :", u"% :", u"& :"}) {
            if (name.contains(start))
                return true;
        }
        return name.endsWith(u' ');
    };
    return std::any_of(names.marks.begin(), names.marks.end(), blocks)
           || std::any_of(names.sounds.begin(), names.sounds.end(), blocks);
}

// A pattern holding one of the separators, such as "x] OR y", would end its condition too early
// when read back.
bool DistPatternBlocksExport(const QString& pattern)
{
    return std::any_of(kConditionEnds.begin(), kConditionEnds.end(),
                       [&](QStringView end) { return pattern.contains(end); });
}

// The sets come in DistRuleSet order, each under its header, with an empty line between two sets.
QString FormatDistExportText(const std::array<QList<DistRule>, 3>& sets, const DistRuleNames& names)
{
    QString text;
    for (size_t set = 0; set < sets.size(); ++set) {
        if (set > 0)
            text += u"\r\n"_s;
        text += kSetHeaders[set].toString() + u"\r\n"_s;
        for (const DistRule& rule : sets[set])
            text += FormatDistRuleText(rule, names) + u"\r\n"_s;
    }
    return text;
}

// Returns the lines below the set's header as they stand, empty ones included, up to the next
// header, the line limit or the end of the text. A missing header, or one without a line end,
// gives an empty list.
QStringList DistImportBlockLines(QStringView text, int set)
{
    const QStringView header = kSetHeaders[size_t(std::clamp(set, 0, 2))];
    qsizetype at = -1;
    if (text.startsWith(header, Qt::CaseInsensitive))
        at = 0;
    else {
        // Searching with the line end in front accepts a header at the start of a line only; the
        // two characters are then skipped.
        const qsizetype found = text.indexOf(u"\r\n"_s + header.toString(), 0, Qt::CaseInsensitive);
        if (found >= 0)
            at = found + 2;
    }
    if (at < 0)
        return {};
    const qsizetype lineEnd = text.indexOf(u"\r\n", at);
    if (lineEnd < 0)
        return {};
    QStringList lines;
    qsizetype start = lineEnd + 2;
    while (start < text.size() && lines.size() < DistImportMaxLines) {
        qsizetype end = text.indexOf(u"\r\n", start);
        // The last line may lack its line end; start then moves past the text and the loop stops.
        if (end < 0)
            end = text.size();
        const QStringView line = text.sliced(start, end - start);
        if (line.startsWith(u'['))
            break;
        lines << line.toString();
        start = end + 2;
    }
    return lines;
}

// Numbers restart at 001 in each set. The number in front makes ParseDistRuleText refuse these
// lines, so this text is for reading, not for import.
QString FormatDistListText(const std::array<QList<DistRule>, 3>& sets, const DistRuleNames& names)
{
    QString text;
    for (size_t set = 0; set < sets.size(); ++set) {
        if (set > 0)
            text += u"\r\n"_s;
        text += kListHeaders[set].toString() + u"\r\n"_s;
        for (qsizetype i = 0; i < sets[set].size(); ++i)
            text += u"%1 "_s.arg(i + 1, 3, 10, QChar(u'0')) + FormatDistRuleText(sets[set][i], names) + u"\r\n"_s;
    }
    return text;
}
