#pragma once
// The one-line text form of a sorting rule: what the rule page's list and list window show, what
// the export file ("<account>_dist.txt") holds, and what the import reads back. For example a
// disabled rule, From contains a OR Subject equals b, moving to Sub of the account Main with the
// mark Red, case-sensitive:
//   × 差出人 [a] OR 件名 =[b]  >>  Main\Sub  * : Red & : 大小
// Folder levels are written with '\', so that an export reads the same on every machine.

#include "rules/sorting/dist_maneger.h"

#include <QString>
#include <QStringList>
#include <QStringView>

#include <functional>

// The rule text's item names, index = item 0..22: the fixed names, the custom header names
// (CustomHF1..5, else "Custom1:".."Custom5:"), then ヘッダ, 差出人グループ, 宛先グループ.
QStringList DistItemPageTexts();
// A custom item's name from its setting: the setting, or "Custom<n>:" when it is empty.
QString CustomItemName(int n, const QString& setting);

// The names a rule text shows, and the folder translation; the page fills it from the marks,
// the sound list and the account table.
struct DistRuleNames {
    QStringList items;   // 23
    QStringList marks;   // 8, mark n is index n - 1
    QStringList sounds;  // 120, sound n is index n - 1
    // A target folder path as "<account name>\<folder without extension>", and back (the path
    // of an existing status file, empty when there is none).
    std::function<QString(const QString&)> folderToText;
    std::function<QString(const QString&)> textToFolder;
};
// The account table's translation of folders, and the item names of the current settings.
DistRuleNames AccountDistRuleNames(const QStringList& marks, const QStringList& sounds);

QString FormatDistRuleText(const DistRule& rule, const DistRuleNames& names);
// The inverse; false for a line that is not a rule or names an unknown item, mark, sound or a
// folder that does not exist. The rule's set is the caller's.
bool ParseDistRuleText(QStringView line, const DistRuleNames& names, DistRule* rule);

// Export refusals: a mark or sound name that would make the text ambiguous, a pattern that holds
// a separator.
bool DistNamesBlockExport(const DistRuleNames& names);
bool DistPatternBlocksExport(const QString& pattern);

// The export file's text: "[受信]", the receive rules, an empty line, "[送信]", the send rules,
// an empty line, "[ローカル]", the local rules; CR LF after every line.
QString FormatDistExportText(const std::array<QList<DistRule>, 3>& sets, const DistRuleNames& names);
// The lines of the block of one set ("[受信]", "[送信]", "[ローカル]"): after its header line up
// to the next line that begins with "["; empty when the header is missing.
QStringList DistImportBlockLines(QStringView text, int set);
inline constexpr int DistImportMaxLines = 1500;
inline constexpr int DistRuleTextMaxChars = 2048;
inline constexpr qint64 DistImportMaxBytes = 1048576;

// Pieces the server filter's lines share: the operator's bracket (" [", " ![", " =[", " !=["),
// the option list (" & : 大小 単語 ..." or empty), the option bits of a list's words, the text
// without its leading blanks, and where a condition's bracket ends (the first "] AND ", "] OR ",
// "] >> " or "]  >> "; -1 when none).
QString RuleOperatorPrefix(int options);
QString RuleOptionList(int options);
int RuleOptionBits(QStringView words);
QStringView TrimRuleStart(QStringView text);
qsizetype RuleConditionEnd(QStringView text);

// The rule page's list window text: a header per set, each rule numbered "%.3d".
QString FormatDistListText(const std::array<QList<DistRule>, 3>& sets, const DistRuleNames& names);
