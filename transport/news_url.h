#pragma once
// News URLs ("news:" and "nntp:" links that open a newsgroup or an article), a pattern search
// over a range of UTF-16 text, and a few one-line text functions. They hold no state.

#include <QChar>
#include <QString>
#include <QStringView>

// True for a news URL: trimmed, 6 to 500 characters, beginning with "news:" or "nntp:"
// ignoring case.
bool IsNewsUrl(QStringView text);
// Empties the outputs (port -1), then for a news URL fills what it holds; false for any other
// text and for a URL that names no server where it has to. A port outside 1..65535 is refused.
bool ParseNewsUrl(QStringView text, QString* server, QString* group, int* port, QString* article);
// The first (stopAtFirst) or last match of pattern in [start, end); null when none.
const QChar* ScanPatternInRange(const QChar* start, const QChar* end, QStringView pattern, bool stopAtFirst,
                                bool caseSensitive, bool wholeWords);
QString EncloseInDoubleQuotes(const QString& text);
// A text of one or two blanks or tabs becomes empty.
void ClearShortBlankString(QString& text);
// text + ":" + number in decimal.
QString AppendColonNumber(const QString& text, int number);
// "%u"
QString FormatUnsigned(quint32 number);
// Puts key in place of the menu text's access key; the changed text.
QString ReplaceMenuAccessKey(QString& menuText, QChar key);
