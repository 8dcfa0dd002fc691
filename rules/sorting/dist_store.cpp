// The store half of CDistManeger: the section of the account settings file, the rule-array
// operations of the rule page, the folder fix-ups and the sections of other accounts' files.

#include "rules/sorting/dist_maneger.h"

#include "foundation/account_paths.h"
#include "foundation/file_io.h"
#include "foundation/paths.h"
#include "foundation/program_data_file.h"
#include "rules/filter/wall_maneger.h"
#include "transport/account_file.h"
#include "transport/account_table.h"

#include <algorithm>
#include <memory>

namespace {

// A rule's three strings with their zero units, and its integers.
qsizetype RuleBytes(const DistRule& rule)
{
    // A string takes two bytes per unit, and the 3 counts the three zero units. With a folder of 4
    // units, a first pattern of 1 and an empty second one, this gives 2 * (4 + 1 + 0 + 3) = 16
    // bytes on top of the integers.
    return DistRuleIntBytes + 2 * (rule.TargetFolder.size() + rule.Pattern1.size() + rule.Pattern2.size() + 3);
}

// The order of the writes is the stored format. ReadDistRule must read the same fields in the same
// order, and RuleBytes must count them, so a change here needs a change in both.
void WriteRule(DataFileWriter& out, const DistRule& rule)
{
    out.WriteInt32(rule.StateWord);
    out.WriteString(rule.TargetFolder);
    out.WriteInt32(rule.Item1);
    out.WriteString(rule.Pattern1);
    out.WriteInt32(rule.Options1);
    out.WriteInt32(rule.Conjunction);
    out.WriteInt32(rule.Item2);
    out.WriteString(rule.Pattern2);
    out.WriteInt32(rule.Options2);
    out.WriteInt32(rule.Action);
}

DistRule ReadDistRule(DataFileReader& in)
{
    // Nothing is checked while reading. MeasureSection asks the reader's Ok() after each rule, and
    // ParseSection relies on that check having passed.
    DistRule rule;
    rule.StateWord = in.ReadInt32();
    rule.TargetFolder = in.ReadString();
    rule.Item1 = in.ReadInt32();
    rule.Pattern1 = in.ReadString();
    rule.Options1 = in.ReadInt32();
    rule.Conjunction = in.ReadInt32();
    rule.Item2 = in.ReadInt32();
    rule.Pattern2 = in.ReadString();
    rule.Options2 = in.ReadInt32();
    rule.Action = in.ReadInt32();
    return rule;
}

// Reads a section into count and rules (an array of MaxDistRules); its length, or 0 (count 0)
// when it is not a whole valid section.
qsizetype ParseSection(QByteArrayView data, int* count, DistRule* rules)
{
    *count = 0;
    // Measuring comes before the first write to rules, so data that does not measure leaves the
    // array untouched.
    const qsizetype length = CDistManeger::MeasureSection(data);
    if (length == 0)
        return 0;
    DataFileReader in(data.first(length));
    // A negative stored count is taken as no rules.
    const qint32 stored = std::max<qint32>(in.ReadInt32(), 0);
    for (qint32 i = 0; i < stored; ++i)
        rules[i] = ReadDistRule(in);
    *count = stored;
    return length;
}

// A folder path (".ctx") without its extension and with a separator: the prefix of the paths of
// its subfolders.
QString TargetSubfolderPrefix(const QString& folderPath)
{
    // Only a dot after the last slash starts an extension: "/m/Sub.ctx" gives "/m/Sub/", while
    // "/m/a.b/Sub" keeps its dot and gives "/m/a.b/Sub/".
    const qsizetype dot = folderPath.lastIndexOf(u'.');
    const qsizetype slash = folderPath.lastIndexOf(u'/');
    const QString stem = dot > slash ? folderPath.left(dot) : folderPath;
    return stem + u'/';
}

bool TargetsFolder(const DistRule& rule, const QString& folderPath, const QString& prefix)
{
    // A rule without a target folder matches no folder.
    if (rule.TargetFolder.isEmpty())
        return false;
    const QString target = RebaseAccountPath(rule.TargetFolder);
    // The prefix ends with a slash, so that for "/m/Sub.ctx" the target "/m/Sub/X.ctx" matches but
    // "/m/Sub2.ctx" does not.
    return target == folderPath || target.startsWith(prefix);
}

bool AnyRuleTargets(int count, const DistRule* rules, const QString& folderPath)
{
    const QString prefix = TargetSubfolderPrefix(folderPath);
    return std::any_of(rules, rules + count,
                       [&](const DistRule& rule) { return TargetsFolder(rule, folderPath, prefix); });
}

// Rewrites the targets that name the old folder or lie below it; true when one changed.
bool RenameTargets(int count, DistRule* rules, const QString& oldPath, const QString& newPath)
{
    const QString oldPrefix = TargetSubfolderPrefix(oldPath);
    const QString newPrefix = TargetSubfolderPrefix(newPath);
    bool changed = false;
    for (int i = 0; i < count; ++i) {
        QString& stored = rules[i].TargetFolder;
        if (stored.isEmpty())
            continue;
        // The comparison uses the rebased path, and a changed target is stored in that form.
        // Targets that do not match keep their stored text.
        const QString target = RebaseAccountPath(stored);
        if (target == oldPath) {
            stored = newPath;
            changed = true;
        } else if (target.startsWith(oldPrefix)) {
            // With "/m/A.ctx" renamed to "/m/B.ctx", the target "/m/A/X.ctx" becomes "/m/B/" +
            // "X.ctx".
            stored = newPrefix + target.mid(oldPrefix.size());
            changed = true;
        }
    }
    return changed;
}

// The other used accounts whose rules the folder fix-ups look at.
template <typename Visit>
bool ForEachOtherAccount(Visit visit)
{
    // Stops at the first account whose visit returns true and passes that on. The current account
    // is left out because the callers handle the rules held in memory themselves.
    for (int slot = 0; slot < DistAccountSlots; ++slot) {
        if (slot == CurrentAccountIndex || !TheAccountManager().IsAccountUsed(slot))
            continue;
        if (visit(slot))
            return true;
    }
    return false;
}

QString AccountSettingsPath(int account)
{
    if (!TheAccountManager().IsAccountUsed(account))
        return QString();
    const QString folder = GetAccountFolderPath(account);
    // The file name is appended without a separator, so this relies on the folder path ending with
    // one. An empty result tells ReadAccountSettings that there is nothing to read.
    return folder.isEmpty() ? QString() : folder + AccountFileName;
}

// The whole settings file of a used account, when it is not larger than the rules may read.
QByteArray ReadAccountSettings(int account)
{
    const QString path = AccountSettingsPath(account);
    if (path.isEmpty())
        return QByteArray();
    const ByteBuffer buffer = ReadWholeFileToBuffer(path, DistAccountFileMaxBytes, false, false);
    // The bytes are copied, as the buffer ends with this function. A failed read gives an empty
    // array, just as an unused account does.
    return buffer ? QByteArray(buffer.data(), buffer.length()) : QByteArray();
}

// Hands the account file code the lengths of the two rule sections through its own interface; the
// formats stay with the rule classes.
class SortingRuleMeasure final : public AccountRuleBlockMeasure {
public:
    qsizetype MeasureSortingRules(QByteArrayView data) const override { return CDistManeger::MeasureSection(data); }
    qsizetype MeasureServerFilter(QByteArrayView data) const override { return CWallRuleSet::MeasureSection(data); }
};

}  // namespace

void CDistManeger::ClearRules()
{
    // The array keeps its old entries; count alone decides which of them are valid.
    count = 0;
    CurrentNewsgroup.clear();
}

qsizetype CDistManeger::ReadRules(QByteArrayView section)
{
    // The result is the section's length, so a caller can go on with the data behind it. On 0 the
    // store is left with no rules, whatever it held before.
    return ParseSection(section, &count, rules.data());
}

QByteArray CDistManeger::WriteRules() const
{
    return WriteRuleArray(count, rules.data());
}

QByteArray CDistManeger::WriteRuleArray(int count, const DistRule* rules)
{
    // The clamped count goes into the head and bounds both loops, so they agree: a count of -1
    // writes just the four bytes of a zero head.
    const int written = std::clamp(count, 0, MaxDistRules);
    qsizetype size = 4;
    for (int i = 0; i < written; ++i)
        size += RuleBytes(rules[i]);
    QByteArray section(size, Qt::Uninitialized);
    DataFileWriter out(std::span<char>(section.data(), size_t(size)));
    out.WriteInt32(written);
    for (int i = 0; i < written; ++i)
        WriteRule(out, rules[i]);
    // A string with a zero unit inside is written up to it, so the section may come out shorter.
    section.truncate(out.Size());
    return section;
}

qsizetype CDistManeger::MeasureSection(QByteArrayView data)
{
    // Rules vary in length with their strings, so the end of the section is found only by reading
    // through every rule. The values read are dropped.
    return MeasureCountedEntries(data, MaxDistRules, false, [](DataFileReader& in) {
        // A rest shorter than a rule's integers cannot hold a rule, so it is refused before
        // reading.
        if (in.Remaining() < DistRuleIntBytes)
            return false;
        ReadDistRule(in);
        return in.Ok();
    });
}

bool CDistManeger::CheckSectionHead(QByteArrayView data)
{
    // Looks at the leading count alone and says nothing about the rules behind it; MeasureSection
    // does that.
    DataFileReader in(data);
    const qint32 stored = in.ReadInt32();
    return in.Ok() && stored <= MaxDistRules;
}

bool CDistManeger::IsRuleActive(int set, int index) const
{
    if (index < 0 || index >= count)
        return false;
    // The low 16 bits are the enabled state and the high 16 bits the rule set. 0x00010001 is
    // active for set 1, while 0x00020000 belongs to set 2 but is disabled.
    const qint32 state = rules[index].StateWord;
    return (state & 0xFFFF) != 0 && (state >> 16) == set;
}

bool CDistManeger::IsFolderUsedByRules(const QString& folderPath) const
{
    // The rules in memory are asked first, which saves reading the other accounts' files when one
    // matches.
    if (AnyRuleTargets(count, rules.data(), folderPath))
        return true;
    // One array serves all accounts in turn; entries past otherCount may be left from the account
    // before.
    auto other = std::make_unique<DistRule[]>(MaxDistRules);
    return ForEachOtherAccount([&](int slot) {
        int otherCount = 0;
        return ReadRulesOfAccount(slot, &otherCount, other.get()) > 0
               && AnyRuleTargets(otherCount, other.get(), folderPath);
    });
}

void CDistManeger::RenameRuleTargets(const QString& oldPath, const QString& newPath)
{
    // The store's own rules change in memory only. The other accounts' files are written within
    // the loop, and only where a target changed.
    RenameTargets(count, rules.data(), oldPath, newPath);
    auto other = std::make_unique<DistRule[]>(MaxDistRules);
    ForEachOtherAccount([&](int slot) {
        int otherCount = 0;
        if (ReadRulesOfAccount(slot, &otherCount, other.get()) > 0
            && RenameTargets(otherCount, other.get(), oldPath, newPath))
            WriteRulesOfAccount(slot, otherCount, other.get());
        // False keeps the walk going, so that every other account is visited.
        return false;
    });
}

bool CDistManeger::InsertRule(DistRule* rules, int* count, int index, const DistRule& rule)
{
    // An index equal to the count appends. The array must have room for MaxDistRules entries.
    if (*count >= MaxDistRules || index < 0 || index > *count)
        return false;
    // The tail is shifted from its end so that no entry is overwritten before it has moved: with 3
    // rules and index 1, entry 2 goes to 3, then 1 to 2. The new rule must not be a reference into
    // this array, since the shift runs before it is copied.
    std::move_backward(rules + index, rules + *count, rules + *count + 1);
    rules[index] = rule;
    ++*count;
    return true;
}

void CDistManeger::RemoveRule(DistRule* rules, int* count, int index)
{
    if (index < 0 || index >= *count)
        return;
    std::move(rules + index + 1, rules + *count, rules + index);
    // The slot freed at the end is reset, so it does not keep leftovers of a moved rule.
    rules[*count - 1] = DistRule();
    --*count;
}

void CDistManeger::MoveRuleUp(DistRule* rules, int count, int index)
{
    if (count < 2 || index <= 0 || index >= count)
        return;
    std::swap(rules[index - 1], rules[index]);
}

void CDistManeger::MoveRuleDown(DistRule* rules, int count, int index)
{
    // The last rule has no neighbour below to swap with; with 3 rules, index 2 is refused.
    if (count < 2 || index < 0 || index >= count - 1)
        return;
    std::swap(rules[index], rules[index + 1]);
}

qsizetype CDistManeger::ReadRulesOfAccount(int account, int* count, DistRule* rules)
{
    *count = 0;
    const QByteArray file = ReadAccountSettings(account);
    // The whole section must lie in the file: a cut file must not give rules made of its rest.
    if (!CheckSectionHead(file))
        return 0;
    return ParseSection(file, count, rules);
}

bool CDistManeger::WriteRulesOfAccount(int account, int count, const DistRule* rules)
{
    if (count < 0 || count > MaxDistRules)
        return false;
    // The file is read again so that everything behind its rule section can be carried over
    // unchanged.
    const QByteArray file = ReadAccountSettings(account);
    if (!CheckSectionHead(file))
        return false;
    const qsizetype oldEnd = MeasureSection(file);
    // Without the old section's end the start of the remaining data is unknown, so nothing is
    // written.
    if (oldEnd == 0)
        return false;
    const QByteArray rewritten = WriteRuleArray(count, rules) + file.sliced(oldEnd);
    // Growth is limited against the present size. If the old section takes 200 of 1000 bytes and
    // the new one 300, the result is 1100 bytes and must not exceed 1000 +
    // DistAccountFileSpareBytes.
    if (rewritten.size() > file.size() + DistAccountFileSpareBytes)
        return false;
    return WriteBufferToFile(AccountSettingsPath(account), rewritten, false);
}

CDistManeger& GlobalDistManeger()
{
    static CDistManeger store;
    return store;
}

void InstallRuleBlockMeasure()
{
    // Static because its address is handed over and has to stay valid after this function returns.
    static SortingRuleMeasure measure;
    SetAccountRuleBlockMeasure(&measure);
}
