#pragma once
// Simple sorting: one program-wide list of mail addresses, each with a destination folder. A
// message whose From, or else To, text holds one of the addresses goes to that address's folder.
// It is asked only when the sorting rules gave no folder. The list lives in memory for the whole
// run and in smdist.lst of the template folder (UTF-16LE, no byte-order mark, CR LF lines:
// State TAB Address TAB Name TAB Folder TAB Spare). Interface thread only; a receive job sorts
// with a copy it takes when it starts storing.

#include <QString>
#include <QStringView>

#include <memory>
#include <vector>

inline constexpr int MaxSmDistRules = 10000;
// The longest address and name the dialog accepts.
inline constexpr int SmDistFieldMaxChars = 100;
// State bit 0: the folder was deleted; the rule still matches (giving no folder) until the
// program ends, but no save writes it.
inline constexpr int SmDistRemoved = 0x1;
inline constexpr QStringView SmDistFileName = u"smdist.lst";
// The most of the file a load reads. It is far above what 10000 rules of edited length take, so
// that a list with long folder paths or spare fields is read up to the rule limit rather than
// dropped as a whole and then overwritten by the next save.
inline constexpr qsizetype SmDistHardMaxBytes = qsizetype(64) * 1024 * 1024;

struct SmDistRule {
    qint32 State = 0;
    QString Address;
    QString Name;
    QString Folder;  // the status-file path relative to the accounts folder, '/' between levels
    QString Spare;   // read and written unchanged

    bool operator==(const SmDistRule&) const = default;
};

// The rules of the file's text, with the load's checks: four TABs, an address and a safe folder.
std::vector<SmDistRule> ParseSmDistText(QStringView text);
// The text a save writes: every rule but the removed ones.
QString FormatSmDistText(const std::vector<SmDistRule>& rules);

class CSmDistManager {
public:
    // The list from the given file (the template folder's smdist.lst when empty); a missing or
    // unreadable file gives an empty list.
    void Load(const QString& path = QString());
    // The list written whole, atomically; an empty list deletes the file. False when writing failed.
    bool Save() const;

    // The accounts-folder path of the first rule whose address the From, or else the To, text
    // holds (letters without case); empty when none matches or its folder does not exist.
    QString ApplyToMessage(QStringView messageText) const;
    // The same over From and To texts already taken from the header.
    QString ApplyToFields(QStringView from, QStringView to) const;

    // A folder given by its full path or its relative one; compared without case.
    int CountRulesForFolder(const QString& folder) const;
    std::vector<SmDistRule> GetRulesForFolder(const QString& folder) const;
    void RemoveRulesForFolder(const QString& folder);
    // The folder's rules become the given ones, at the end of the list; false (after the refusal
    // beep) when the list would exceed MaxSmDistRules.
    bool ReplaceRulesForFolder(const QString& folder, const std::vector<SmDistRule>& replacement);
    static void SortRulesByAddress(std::vector<SmDistRule>& rules);

    // The folder tree's rename or move (within an account) and delete. True when a rule changed;
    // the list is then saved.
    bool RenameFolderPaths(const QString& oldPath, const QString& newPath);
    bool RemoveFolderPaths(const QString& path);

    // A path relative to the accounts folder, with '/'; empty when it lies outside it.
    static QString RelativeFolderPath(const QString& folder);

    const std::vector<SmDistRule>& Rules() const { return rules_; }
    void SetRules(std::vector<SmDistRule> rules);
    // Where Load read from and Save writes to.
    QString FilePath() const;

private:
    void RebuildKeys();

    std::vector<SmDistRule> rules_;
    // The addresses folded to lower case once, so a match folds only the message's two texts,
    // and for each the bit of four of its characters: an address whose four characters occur
    // nowhere in the two texts is passed by without a search.
    std::vector<QString> keys_;
    std::vector<quint32> heads_;
    QString path_;
};

// The program's list; interface thread only.
CSmDistManager& GlobalSmDistManager();
// A receive or send job sorts with the list as it was when the job first asked: the interface
// thread publishes the global list after every change, and a job takes the latest published copy.
void PublishSimpleSorting();
std::shared_ptr<const CSmDistManager> SimpleSortingSnapshot();
