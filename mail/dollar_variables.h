#pragma once
// Dollar variables in texts the user writes (print headers and footers, the date insert of the
// editor, template fields, tool arguments): "$" and a letter becomes the current date and time in
// many forms, the Japanese era year, a day count, the edited file's name, the caret's line and
// column or the program's version; "$r[name]" starts a macro. The expansion lives beside the mail
// date formatting and the version text it is made of.
//
// Text from outside the user's own template (message data) must go through DoubleDollarSigns
// before it is placed in a template, or it could start a macro.

#include "platform/messages.h"

#include <QString>
#include <QStringView>
#include <array>

// Posted to the main frame to run a macro; lParam is a new QString* holding the macro's name,
// which the receiver deletes.
constexpr unsigned kRunMacroMessage = platform::WM_USER + 83;

// The expansion stops before a piece that would take the result past this many characters.
constexpr qsizetype kDollarExpansionLimit = 10240;
// The longest macro name that "$r[...]" takes.
constexpr qsizetype kDollarMacroNameLimit = 80;

// How inserted values go into the result. ShellWord is for texts that become command lines: each
// inserted value is one single-quoted POSIX shell word, whatever characters it holds; the
// template's own characters stay as they are.
enum class DollarValueForm { Plain, ShellWord };

// The language switch of the shell: in English mode "$e" gives the English weekday abbreviation.
// Without a test installed the mode is Japanese. Returns the previous test.
using EnglishModeTest = bool (*)();
EnglishModeTest SetDollarEnglishModeTest(EnglishModeTest test);

// The template with its variables replaced; filePath may be empty (no file). The time is read once
// from the program's clock.
QString ExpandDollarVariables(QStringView templateText, const QString& filePath, int lineNumber, int columnNumber,
                              DollarValueForm form = DollarValueForm::Plain);

// The Japanese weekday name (one character, Sunday first) of a time value.
QString GetJapaneseWeekdayName(qint64 time);

// The variables and their descriptions, in the order the program lists them to the user.
extern const std::array<QStringView, 32> DollarVariableHelpTexts;
// The same in English, without the five that only Japanese use ($G, $i, $P, $g, $t).
extern const std::array<QStringView, 27> DollarVariableHelpTextsEnglish;

// A value as one POSIX shell word: in single quotes, each quote in it written as '\''.
QString QuoteShellWord(const QString& value);
