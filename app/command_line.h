#pragma once
// The command line: its options, the data-folder option and the macro names it may carry.
//
// The program reads one command-line text, as the options were written to be read. On Linux the
// arguments after the program's name are joined with one blank between them, and an argument that
// holds a blank or a tab, or is empty, is put in double quotes, so that a quoted value or file
// name reads back whole; a double quote inside a link is written "%22". An absolute path begins
// with the option character '/': a word holding a second '/' before a blank or '=' is read as a
// path, not as an option. Options are read only where the parser finds them: the value of another
// option and the file argument (a mailto: or news: link) never hold one.

#include "app/tesmo_app.h"
#include "foundation/data_folder.h"

#include <QString>
#include <QStringList>
#include <QStringView>

using CommandLineBlock = CTesmoApp::CommandLineBlock;

// A value this long or longer is dropped: the option has no effect.
inline constexpr qsizetype kMaxCommandLineValue = 2048;

// A macro name is cut to this many characters in those messages.
inline constexpr qsizetype kMacroNameInMessage = 50;

// The arguments (without the program's name) as one command-line text.
QString JoinCommandLine(const QStringList& arguments);

// A token from position pos: to the next blank, or, when it opens with a double quote and
// quotes are allowed, to the next double quote. next is the position after the token, its closing
// quote and the blanks that follow. The value is empty when it is kMaxCommandLineValue characters
// or longer (dropped is then set).
struct CommandLineToken {
    QString value;
    qsizetype next = 0;
    bool dropped = false;
};
CommandLineToken GetCommandLineToken(QStringView line, qsizetype pos, bool quotesAllowed = true);

CommandLineBlock ParseCommandLine(QStringView commandLine);

// The data-folder option (/F) as the parser finds it (the last one given), or empty.
QString GetDataFolderOption(QStringView commandLine);

// The macro to run: the name without the macro ID at its end; empty, after message 59779 (no
// macro ID set) or 59780 (the name does not end with it), otherwise.
QString CheckMacroName(const QString& name, const QString& macroExecId);
