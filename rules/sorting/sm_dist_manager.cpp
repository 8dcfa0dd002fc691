/*
 * Turns a list of address rules into a target folder for a message, and keeps that list in a file
 * of tab-separated UTF-16 lines. Load parses the file into rules_, from which RebuildKeys derives
 * keys_ and heads_, parallel to it by index; ApplyToFields walks all three in list order. The
 * calls that take a folder first reduce it with RelativeFolderPath, so a full path and a relative
 * one compare alike. RenameFolderPaths and RemoveFolderPaths save by themselves, while after the
 * other changes Save is left to the caller. Jobs see a change only after PublishSimpleSorting has
 * copied the global list.
 */
#include "rules/sorting/sm_dist_manager.h"

#include "foundation/data_folder.h"
#include "foundation/file_io.h"
#include "foundation/paths.h"
#include "mail/mail_manager.h"
#include "platform/beep.h"

#include <QFile>
#include <QSaveFile>

#include <algorithm>
#include <array>
#include <bitset>
#include <mutex>

using namespace Qt::StringLiterals;

namespace {

// A folder field that stays inside the accounts folder: relative, no ".." level, no NUL, no
// drive. '\' (a list written elsewhere) counts as a level separator.
bool IsSafeRelativeFolder(QStringView folder)
{
    if (folder.isEmpty() || folder.startsWith(u'/') || folder.startsWith(u'\\') || folder.contains(QChar(0)))
        return false;
    if (folder.size() >= 2 && folder[1] == u':')
        return false;
    qsizetype start = 0;
    // The bound is inclusive so that an empty level after a trailing separator is passed too.
    // Whole levels are compared: "a/../b" is refused, "a/..b" is not.
    while (start <= folder.size()) {
        qsizetype end = start;
        while (end < folder.size() && folder[end] != u'/' && folder[end] != u'\\')
            ++end;
        if (folder.sliced(start, end - start) == u"..")
            return false;
        start = end + 1;
    }
    return true;
}

QString WithSlashes(QStringView path)
{
    QString text = path.toString();
    text.replace(u'\\', u'/');
    return text;
}

bool ParseLine(QStringView line, SmDistRule* rule)
{
    // Four TABs are required, which makes five fields. Further TABs stay in Spare, because the
    // search stops at the fourth.
    std::array<qsizetype, 4> tabs{};
    qsizetype from = 0;
    for (qsizetype& tab : tabs) {
        tab = line.indexOf(u'\t', from);
        if (tab < 0)
            return false;
        from = tab + 1;
    }
    const QStringView address = line.sliced(tabs[0] + 1, tabs[1] - tabs[0] - 1);
    const QStringView folder = line.sliced(tabs[2] + 1, tabs[3] - tabs[2] - 1);
    if (address.isEmpty() || !IsSafeRelativeFolder(folder))
        return false;
    // The state is the number as far as it reads.
    const QStringView state = line.first(tabs[0]);
    // An optional minus and ASCII digits are taken, so "12x" gives 12. Without digits, or with a
    // number too large for int, toInt gives 0 and the line is still accepted. The 0x80 test is
    // needed because isDigit also accepts the digits of other scripts.
    qsizetype digits = state.startsWith(u'-') ? 1 : 0;
    while (digits < state.size() && state[digits].isDigit() && state[digits].unicode() < 0x80)
        ++digits;
    rule->State = state.first(digits).toInt();
    rule->Address = address.toString();
    rule->Name = line.sliced(tabs[1] + 1, tabs[2] - tabs[1] - 1).toString();
    rule->Folder = WithSlashes(folder);
    rule->Spare = line.sliced(tabs[3] + 1).toString();
    return true;
}

// Four characters of a text hashed to a bit of a small map. Every four characters of an address
// stand in the text when the address does, so an address whose chosen four are not in the map of
// a message's texts cannot match it. Shorter addresses have no bit and are always searched.
constexpr int kHeadChars = 4;
constexpr int kHeadBits = 4096;
// Lies outside the 4096 bits, and bitset::test throws for such a position, so it has to be
// compared before the map is asked.
constexpr quint32 kNoHead = ~quint32(0);

quint32 HeadBitAt(QStringView text, qsizetype at)
{
    quint64 head = 0;
    for (int i = 0; i < kHeadChars; ++i)
        head = (head << 16) | text[at + i].unicode();
    // The shift leaves the top 12 of 64 bits, a value from 0 to 4095. It has to change together
    // with kHeadBits.
    return quint32((head * 0x9E3779B97F4A7C15ull) >> 52);
}

// The four characters that end at the at-sign: the end of the local part tells addresses of one
// domain apart, where the start of the address often does not.
quint32 KeyBit(QStringView key)
{
    if (key.size() < kHeadChars)
        return kNoHead;
    const qsizetype at = key.indexOf(u'@');
    const qsizetype start = at >= kHeadChars - 1 ? at - (kHeadChars - 1) : 0;
    return HeadBitAt(key, std::min(start, key.size() - kHeadChars));
}

// Bits are only added, so one map can hold several texts. Two different groups may share a bit;
// that costs a needless search but never loses a match.
void AddHeadBits(QStringView text, std::bitset<kHeadBits>* bits)
{
    for (qsizetype at = 0; at + kHeadChars <= text.size(); ++at)
        bits->set(HeadBitAt(text, at));
}

bool SameFolder(const QString& a, const QString& b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

}  // namespace

std::vector<SmDistRule> ParseSmDistText(QStringView text)
{
    std::vector<SmDistRule> rules;
    qsizetype start = 0;
    int lines = 0;
    while (start < text.size() && lines < MaxSmDistRules) {
        qsizetype end = text.indexOf(u"\r\n", start);
        if (end < 0)
            end = text.size();
        // Counted before parsing, so refused and empty lines use up the limit as well.
        ++lines;
        SmDistRule rule;
        if (ParseLine(text.sliced(start, end - start), &rule))
            rules.push_back(std::move(rule));
        // When the last line has no CR LF this lands beyond the end, which ends the loop.
        start = end + 2;
    }
    return rules;
}

QString FormatSmDistText(const std::vector<SmDistRule>& rules)
{
    QString text;
    for (const SmDistRule& rule : rules) {
        // Only bit 0 is tested; other State bits are written back as part of the number.
        if ((rule.State & SmDistRemoved) != 0)
            continue;
        text += QString::number(rule.State) + u'\t' + rule.Address + u'\t' + rule.Name + u'\t' + rule.Folder + u'\t'
                + rule.Spare + u"\r\n"_s;
    }
    return text;
}

QString CSmDistManager::FilePath() const
{
    return path_.isEmpty() ? DataFolders.templateFolder + SmDistFileName.toString() : path_;
}

void CSmDistManager::Load(const QString& path)
{
    path_ = path;
    rules_.clear();
    const QString file = FilePath();
    qint64 size = 0;
    const ByteBuffer bytes = ReadFileHeadToBuffer(file, SmDistHardMaxBytes, &size, false, true);
    if (bytes && bytes.length() > 0) {
        // A list cut at the limit loses its last, partial line only.
        const QStringView text(reinterpret_cast<const char16_t*>(bytes.data()), bytes.length() / 2);
        rules_ = ParseSmDistText(text);
    }
    RebuildKeys();
}

bool CSmDistManager::Save() const
{
    const QString file = FilePath();
    const QString text = FormatSmDistText(rules_);
    // The text is also empty when every rule left is marked removed, and the file is then deleted
    // too. Having no file to delete counts as success.
    if (text.isEmpty())
        return !QFile::exists(file) || QFile::remove(file);
    // Written beside and renamed over: a failed save leaves the old list whole.
    QSaveFile out(file);
    if (!out.open(QIODevice::WriteOnly))
        return false;
    const QByteArray bytes(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
    return out.write(bytes) == bytes.size() && out.commit();
}

void CSmDistManager::SetRules(std::vector<SmDistRule> rules)
{
    rules_ = std::move(rules);
    RebuildKeys();
}

// Has to run after any change to the addresses, their number or their order, or a key would lead
// to another rule's folder. Changes to Folder or State alone do not need it.
void CSmDistManager::RebuildKeys()
{
    keys_.clear();
    heads_.clear();
    keys_.reserve(rules_.size());
    heads_.reserve(rules_.size());
    for (const SmDistRule& rule : rules_) {
        keys_.push_back(rule.Address.toLower());
        heads_.push_back(KeyBit(keys_.back()));
    }
}

QString CSmDistManager::ApplyToMessage(QStringView messageText) const
{
    if (rules_.empty())
        return QString();
    std::array<QString, 5> fields;
    TheMailManager().GetFilterFields(messageText, &fields);
    return ApplyToFields(fields[0], fields[1]);
}

QString CSmDistManager::ApplyToFields(QStringView from, QStringView to) const
{
    const QString fromKey = from.toString().toLower();
    const QString toKey = to.toString().toLower();
    std::bitset<kHeadBits> bits;
    AddHeadBits(fromKey, &bits);
    AddHeadBits(toKey, &bits);
    // List order decides, not the header field: if rule 3 occurs in To and rule 5 in From, rule 3
    // wins.
    for (size_t i = 0; i < keys_.size(); ++i) {
        const QString& key = keys_[i];
        // An empty key is contained in every text and would catch all mail, so it is skipped here;
        // ParseLine refuses empty addresses, but SetRules and ReplaceRulesForFolder do not check
        // for them.
        if (key.isEmpty() || (heads_[i] != kNoHead && !bits.test(heads_[i])))
            continue;
        if (!(fromKey.contains(key) || toKey.contains(key)))
            continue;
        // The first match decides, even when its folder is gone.
        const QString target = FileInsideFolder(DataFolders.accountFolder, rules_[i].Folder);
        return !target.isEmpty() && FileExists(target) ? target : QString();
    }
    return QString();
}

QString CSmDistManager::RelativeFolderPath(const QString& folder)
{
    const QString path = WithSlashes(folder);
    const QString root = DataFolders.accountFolder;
    // The root is cut off by length, so accountFolder has to end in '/' for the result to start
    // without one.
    if (!root.isEmpty() && path.startsWith(root, Qt::CaseInsensitive))
        return path.mid(root.size());
    return IsSafeRelativeFolder(path) ? path : QString();
}

int CSmDistManager::CountRulesForFolder(const QString& folder) const
{
    const QString relative = RelativeFolderPath(folder);
    // Rules marked removed are counted as well, since they still occupy the list.
    return int(std::count_if(rules_.begin(), rules_.end(),
                             [&](const SmDistRule& rule) { return SameFolder(rule.Folder, relative); }));
}

std::vector<SmDistRule> CSmDistManager::GetRulesForFolder(const QString& folder) const
{
    const QString relative = RelativeFolderPath(folder);
    std::vector<SmDistRule> found;
    for (const SmDistRule& rule : rules_) {
        if (SameFolder(rule.Folder, relative))
            found.push_back(rule);
    }
    return found;
}

void CSmDistManager::RemoveRulesForFolder(const QString& folder)
{
    const QString relative = RelativeFolderPath(folder);
    std::erase_if(rules_, [&](const SmDistRule& rule) { return SameFolder(rule.Folder, relative); });
    RebuildKeys();
}

bool CSmDistManager::ReplaceRulesForFolder(const QString& folder, const std::vector<SmDistRule>& replacement)
{
    const int present = CountRulesForFolder(folder);
    // With 9990 rules, 5 of them this folder's, 15 new ones give exactly 10000 and pass, while 16
    // are refused. A replacement no larger than the present set is accepted whatever the size of
    // the list.
    if (qsizetype(replacement.size()) > present
        && qsizetype(rules_.size()) - present + qsizetype(replacement.size()) > MaxSmDistRules) {
        platform::RefusalBeep();
        return false;
    }
    // The replacement must not be the vector that Rules() returns, because this call erases from
    // it before it is copied.
    RemoveRulesForFolder(folder);
    rules_.insert(rules_.end(), replacement.begin(), replacement.end());
    RebuildKeys();
    return true;
}

void CSmDistManager::SortRulesByAddress(std::vector<SmDistRule>& rules)
{
    // Stable, so rules whose addresses differ only in case keep their order, which matters where
    // the first match decides.
    std::stable_sort(rules.begin(), rules.end(), [](const SmDistRule& a, const SmDistRule& b) {
        return a.Address.compare(b.Address, Qt::CaseInsensitive) < 0;
    });
}

bool CSmDistManager::RenameFolderPaths(const QString& oldPath, const QString& newPath)
{
    const QString oldRelative = RelativeFolderPath(oldPath);
    const QString newRelative = RelativeFolderPath(newPath);
    if (oldRelative.isEmpty() || newRelative.isEmpty())
        return false;
    // A folder's subfolders live in the directory named like it without its extension.
    const QString oldDirectory = GetPathWithoutExtension(oldRelative) + u'/';
    const QString newDirectory = GetPathWithoutExtension(newRelative) + u'/';
    bool changed = false;
    for (SmDistRule& rule : rules_) {
        if (rule.Folder == oldRelative) {
            rule.Folder = newRelative;
            changed = true;
        } else if (rule.Folder.startsWith(oldDirectory)) {
            rule.Folder = newDirectory + rule.Folder.mid(oldDirectory.size());
            changed = true;
        }
    }
    if (changed)
        Save();
    return changed;
}

bool CSmDistManager::RemoveFolderPaths(const QString& path)
{
    const QString relative = RelativeFolderPath(path);
    if (relative.isEmpty())
        return false;
    const QString directory = GetPathWithoutExtension(relative) + u'/';
    bool changed = false;
    for (SmDistRule& rule : rules_) {
        if (rule.Folder == relative || rule.Folder.startsWith(directory)) {
            // Marked instead of erased, so the indexes of keys_ and heads_ stay right without a
            // rebuild, and the address still stops the search before later rules.
            rule.State |= SmDistRemoved;
            changed = true;
        }
    }
    if (changed)
        Save();
    return changed;
}

CSmDistManager& GlobalSmDistManager()
{
    static CSmDistManager manager;
    return manager;
}

namespace {
// Guards the pointer only; the list behind it is const and is read without the lock.
std::mutex smDistSnapshotLock;
std::shared_ptr<const CSmDistManager> smDistSnapshot;
}  // namespace

void PublishSimpleSorting()
{
    // The copy reads the global list and is made before locking, so a job waits for the pointer
    // exchange and not for the copying of the rules.
    auto copy = std::make_shared<const CSmDistManager>(GlobalSmDistManager());
    const std::lock_guard lock(smDistSnapshotLock);
    smDistSnapshot = std::move(copy);
}

// Null until the first publish, so callers have to test it. A holder keeps its own list alive and
// unchanged when a newer one is published.
std::shared_ptr<const CSmDistManager> SimpleSortingSnapshot()
{
    const std::lock_guard lock(smDistSnapshotLock);
    return smDistSnapshot;
}
