#pragma once
// The one-line text form of a server-filter rule: what the filter page's list shows and what the
// export file ("<account>_filter.txt") holds, one rule a line, and its reader for the import:
//   ○ 件名 ![sale] OR メールサイズ [5 KB 以下]  >>  ロードせずにサーバーに残す & : 大小

#include "rules/filter/wall_maneger.h"

#include <QString>
#include <QStringList>
#include <QStringView>

// The filter's item names, index = item 0..20: the sorting rules' with メールサイズ as item 4 and
// no group items.
QStringList WallItemPageTexts();
// The three action names, index = WallAction.
QStringList WallActionNames();

inline constexpr int WallImportMaxLines = 300;
inline constexpr int WallRuleTextMaxChars = 2048;

QString FormatWallRuleLine(const WallRule& rule, const QStringList& itemNames);
// The inverse; false for a line that is not a rule, names an unknown item or action, or holds a
// size that is not a number of at most 1048576 KB (or out of order with the other size).
bool ParseWallRuleLine(QStringView line, const QStringList& itemNames, WallRule* rule);
// Two size conditions must bound a range: AND wants first <= second, OR first >= second.
bool WallSizeOrderValid(int conjunction, qint64 first, qint64 second);
// The leading decimal digits of a size text as a number; -1 when there are none or it exceeds
// WallSizeRuleMaxKb.
qint64 WallSizeDigits(QStringView text);
