#pragma once
// The conversions of a selected text: letter case (ASCII letters only), full-width and half-width
// forms, hiragana and katakana, and tabs and runs of blanks. Each takes the selected units and
// gives their converted form; the editing window puts it in place as one undoable step.

#include <QString>
#include <QStringView>

enum class CaseConversion { Invert, Upper, Lower, Capitalize };

// before: the character in front of the text (a NUL at the text's start); Capitalize raises a
// letter that follows no half-width graphic character.
QString ConvertLetterCase(QStringView text, CaseConversion kind, QChar before);
// Half-width to full-width: a half-width katakana followed by a sound mark becomes the one voiced
// full-width katakana; a sound mark standing alone becomes the spacing full-width mark.
QString ConvertToFullWidthForms(QStringView text);
// Full-width to half-width: a voiced katakana becomes two half-width units.
QString ConvertToHalfWidthForms(QStringView text);
// Same length: each hiragana with a katakana partner becomes it, or back.
QString ConvertHiraganaToKatakana(QStringView text);
QString ConvertKatakanaToHiragana(QStringView text);
// Each tab as the blanks up to the next tab stop (at most to the wrap column; 0: no wrap
// column), counted from startColumn, the column of the text's first unit; a CR LF starts column 0.
QString ConvertTabsToSpaces(QStringView text, int startColumn, int tabWidth, int wrapColumn);
// Every run of half-width blanks of at least a tab width becomes tabs, each up to the next tab
// stop, while a whole tab width of the run remains; the rest stays blanks.
QString ConvertSpacesToTabs(QStringView text, int startColumn, int tabWidth);
