// The server filter's rule set: its stored section, the questions the receivers ask of it and
// the rule-list edits of its page.

#include "rules/filter/wall_maneger.h"

#include "foundation/program_data_file.h"
#include "platform/clock.h"

#include <QDateTime>
#include <algorithm>

namespace {

// The order of these calls is the stored format. ReadWallRule has to mirror it, and RuleBytes has
// to count the same fields.
void WriteRule(DataFileWriter& out, const WallRule& rule)
{
    out.WriteInt32(rule.Enabled);
    out.WriteInt32(rule.WallAction);
    out.WriteInt32(rule.Item1);
    out.WriteString(rule.Pattern1);
    out.WriteInt32(rule.Options1);
    out.WriteInt32(rule.Conjunction);
    out.WriteInt32(rule.Item2);
    out.WriteString(rule.Pattern2);
    out.WriteInt32(rule.Options2);
    out.WriteInt32(rule.Reserved1);
    out.WriteString(rule.ActionText);
    out.WriteInt32(rule.Reserved2);
}

// Does not check for a short read itself; MeasureSection asks in.Ok() after each call.
WallRule ReadWallRule(DataFileReader& in)
{
    WallRule rule;
    rule.Enabled = in.ReadInt32();
    rule.WallAction = in.ReadInt32();
    rule.Item1 = in.ReadInt32();
    rule.Pattern1 = in.ReadString();
    rule.Options1 = in.ReadInt32();
    rule.Conjunction = in.ReadInt32();
    rule.Item2 = in.ReadInt32();
    rule.Pattern2 = in.ReadString();
    rule.Options2 = in.ReadInt32();
    rule.Reserved1 = in.ReadInt32();
    rule.ActionText = in.ReadString();
    rule.Reserved2 = in.ReadInt32();
    return rule;
}

// A rule's stored length with its strings' zero units.
qsizetype RuleBytes(const WallRule& rule)
{
    // Nine integers of 4 bytes, plus three strings of 2-byte units with one zero unit each. A rule
    // whose only text is "spam" takes 36 + 2 * (4 + 3) = 50 bytes.
    return 9 * 4 + 2 * (rule.Pattern1.size() + rule.Pattern2.size() + rule.ActionText.size() + 3);
}

bool TestsSize(const WallRule& rule)
{
    // Item2 counts only when the rule has a second condition, since the field may hold a value
    // even without one.
    return rule.Item1 == WallItemSize || (rule.Conjunction != DistOneCondition && rule.Item2 == WallItemSize);
}

}  // namespace

void CWallRuleSet::SetDefaults()
{
    count = 0;
    // Resets the slots beyond count too, so no old rule stays behind.
    rules.fill(WallRule());
    mode = WallNever;
    windowStart = 0;
    windowEnd = WallWindowLastMinute;
    logDeleted = 1;
    defaultAction = WallReceive;
    minimumSizeKb = 0;
}

// Walks a stored section without keeping it and returns its length in bytes, or 0 if the count is
// too large or the data ends early.
qsizetype CWallRuleSet::MeasureSection(QByteArrayView data)
{
    DataFileReader in(data);
    const qint32 stored = in.ReadInt32();
    // A count below 0 is an empty set, as the reader takes it.
    if (!in.Ok() || stored > MaxWallRules)
        return 0;
    for (qint32 i = 0; i < stored; ++i) {
        // Checked before each rule, so a large count over short data stops at once.
        if (in.Remaining() < WallRuleMinBytes)
            return 0;
        ReadWallRule(in);
        if (!in.Ok())
            return 0;
    }
    if (in.Remaining() < WallTrailerBytes)
        return 0;
    return in.Position() + WallTrailerBytes;
}

qsizetype CWallRuleSet::Write(DataFileWriter& out) const
{
    const qsizetype start = out.Size();
    // Clamped so that the stored count and the number of rules written agree and stay within the
    // array.
    const int written = std::clamp(count, 0, MaxWallRules);
    out.WriteInt32(written);
    for (int i = 0; i < written; ++i)
        WriteRule(out, rules[size_t(i)]);
    // Read takes the six trailing words in this same order.
    for (qint32 word : {mode, windowStart, windowEnd, logDeleted, defaultAction, minimumSizeKb})
        out.WriteInt32(word);
    return out.Size() - start;
}

QByteArray CWallRuleSet::Write() const
{
    // 4 bytes for the count, the trailer, and the length of each rule to be written.
    qsizetype size = 4 + WallTrailerBytes;
    for (int i = 0; i < std::clamp(count, 0, MaxWallRules); ++i)
        size += RuleBytes(rules[size_t(i)]);
    QByteArray section(size, Qt::Uninitialized);
    DataFileWriter out(std::span<char>(section.data(), size_t(size)));
    // A string with a zero unit inside is written up to it, so the section may come out shorter.
    section.truncate(Write(out));
    return section;
}

qsizetype CWallRuleSet::Read(QByteArrayView data)
{
    SetDefaults();
    DataFileReader in(data);
    // A negative count becomes 0 and one that is too large becomes MaxWallRules, so the loop stays
    // inside the array.
    const qint32 stored = std::clamp<qint32>(in.ReadInt32(), 0, MaxWallRules);
    for (qint32 i = 0; i < stored; ++i)
        rules[size_t(i)] = ReadWallRule(in);
    count = stored;
    mode = in.ReadInt32();
    windowStart = in.ReadInt32();
    windowEnd = in.ReadInt32();
    logDeleted = in.ReadInt32();
    defaultAction = in.ReadInt32();
    minimumSizeKb = in.ReadInt32();
    return in.Position();
}

bool CWallRuleSet::HasEnabledRule() const
{
    return std::any_of(rules.begin(), rules.begin() + std::clamp(count, 0, MaxWallRules),
                       [](const WallRule& rule) { return rule.Enabled != 0; });
}

// Collects which extra header items the enabled rules test, one bit per item counted from
// DistFirstExtraItem. A rule on item DistFirstExtraItem + 2 sets bit 2, value 4; items outside
// that range add nothing.
int CWallRuleSet::GetNeededHeaderMask() const
{
    int mask = 0;
    const auto add = [&mask](int item) {
        if (item >= DistFirstExtraItem && item < DistFirstExtraItem + DistExtraItemCount)
            mask |= 1 << (item - DistFirstExtraItem);
    };
    for (int i = 0; i < count; ++i) {
        const WallRule& rule = rules[size_t(i)];
        if (rule.Enabled == 0)
            continue;
        add(rule.Item1);
        if (rule.Conjunction != DistOneCondition)
            add(rule.Item2);
    }
    return mask;
}

bool CWallRuleSet::HasSizeRule() const
{
    return std::any_of(rules.begin(), rules.begin() + std::clamp(count, 0, MaxWallRules),
                       [](const WallRule& rule) { return rule.Enabled != 0 && TestsSize(rule); });
}

// The cheap tests come first, so the clock is read only when an enabled rule exists.
bool CWallRuleSet::IsActiveNow() const
{
    return mode != WallNever && HasEnabledRule() && IsScheduledNow();
}

bool CWallRuleSet::IsScheduledNow() const
{
    if (mode == WallAlways)
        return true;
    const QTime time = platform::CurrentLocalDateTime().time();
    // Minutes since midnight, the unit of the window bounds: 17:30 is 1050.
    const int now = time.hour() * 60 + time.minute();
    switch (mode) {
    case WallInsideWindow:
        // Both ends belong to the window, so an end of 17:30 holds until 17:30:59. The outside
        // mode is the exact opposite.
        return windowStart <= now && now <= windowEnd;
    case WallOutsideWindow:
        return now < windowStart || now > windowEnd;
    default:
        return false;
    }
}

void CWallRuleSet::RemoveRule(int index)
{
    if (index < 0 || index >= count)
        return;
    // Closes the gap and clears the freed slot. With five rules and index 1, slots 2..4 move to
    // 1..3 and slot 4 is reset.
    std::move(rules.begin() + index + 1, rules.begin() + count, rules.begin() + index);
    --count;
    rules[size_t(count)] = WallRule();
}

bool CWallRuleSet::InsertRule(int index, const WallRule& rule)
{
    if (count >= MaxWallRules || index < 0 || index > count)
        return false;
    // Moves from the back because the ranges overlap; a forward move would overwrite rules not yet
    // shifted. The count check above guarantees the free slot at the end. An index equal to count
    // appends.
    std::move_backward(rules.begin() + index, rules.begin() + count, rules.begin() + count + 1);
    rules[size_t(index)] = rule;
    ++count;
    return true;
}

void CWallRuleSet::MoveRuleUp(int index)
{
    // The first rule has nothing above it, so valid indexes start at 1.
    if (count < 2 || index < 1 || index >= count)
        return;
    std::swap(rules[size_t(index)], rules[size_t(index - 1)]);
}

void CWallRuleSet::MoveRuleDown(int index)
{
    // The last rule cannot move down, so valid indexes end at count - 2.
    if (count < 2 || index < 0 || index >= count - 1)
        return;
    std::swap(rules[size_t(index)], rules[size_t(index + 1)]);
}
