/*
 * Checks how one command line string is read: options, address, macro name and file argument, then
 * the data folder, macro id and file list worked out of such text. The table tests loop over rows
 * and name the failing one. ParseCommandLine and GetDataFolderOption each take the same raw line,
 * so their rows together pin where an option may stand. JoinCommandLine is tested as the way back,
 * as what it quotes must be read again whole.
 */
#include "app/command_line.h"
#include "foundation/file_argument.h"
#include "resources/string_ids.h"
#include "resources/string_table.h"
#include "support/modal_recorder.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

struct ParseCase {
    const char* name;
    QString line;
    CommandLineBlock expected;
};

// Builds an expected result. Fields without a parameter here (line, column, quiet) keep the
// defaults of CommandLineBlock, so rows that need them change a copy first, as lineAndColumn and
// quiet do.
CommandLineBlock Block(QString address, QString file, QString macro = {}, int flags = 0)
{
    CommandLineBlock block;
    block.address = std::move(address);
    block.fileArgument = std::move(file);
    block.macroName = std::move(macro);
    block.flags = flags;
    return block;
}

// Uses EXPECT for each field, so a bad row reports all its wrong fields and the loop goes on. A
// field added to CommandLineBlock stays unchecked until it gets a line here.
void ExpectBlock(const CommandLineBlock& actual, const CommandLineBlock& expected, const char* name)
{
    SCOPED_TRACE(name);
    EXPECT_EQ(actual.address, expected.address);
    EXPECT_EQ(actual.fileArgument, expected.fileArgument);
    EXPECT_EQ(actual.macroName, expected.macroName);
    EXPECT_EQ(actual.flags, expected.flags);
    EXPECT_EQ(actual.line, expected.line);
    EXPECT_EQ(actual.column, expected.column);
    EXPECT_EQ(actual.quiet, expected.quiet);
}

TEST(CommandLineTest, ParsesTheOptionsAndTheFileArgument)
{
    // The limit itself is excluded: a value of exactly kMaxCommandLineValue characters is dropped
    // whole, not cut, and one character less is kept. The dropped token is still consumed, so the
    // f.txt behind it is read as the file argument.
    const QString longValue(kMaxCommandLineValue, u'x');
    const QString justShort(kMaxCommandLineValue - 1, u'x');
    CommandLineBlock lineAndColumn = Block({}, u"f.txt"_s);
    lineAndColumn.line = 12;
    lineAndColumn.column = 7;
    CommandLineBlock quiet = Block({}, u"f.txt"_s);
    quiet.quiet = 1;
    // The number from /T shares the flags field with these bits, hence 2 | S for "/t 2 /S". Its
    // low 16 bits are kept: 65538 - 65536 leaves 2.
    constexpr int S = CommandLineBlock::kSendFlag;
    constexpr int E = CommandLineBlock::kAttachFlag;
    const ParseCase cases[] = {
        {"empty", u""_s, Block({}, {})},
        {"unknown letter skips its token", u"/Ddd x.txt"_s, Block({}, u"x.txt"_s)},
        {"file argument takes the rest of the line", u"a.txt /E"_s, Block({}, u"a.txt /E"_s)},
        {"/S at the end", u"/S"_s, Block({}, {}, {}, S)},
        {"/S then a file", u"/s b.txt"_s, Block({}, u"b.txt"_s, {}, S)},
        {"/Sx is a token skipped", u"/Sx b.txt"_s, Block({}, u"b.txt"_s)},
        {"/E with a dash", u"-E b.txt"_s, Block({}, u"b.txt"_s, {}, E)},
        {"/T with equals", u"/T=3"_s, Block({}, {}, {}, 3)},
        {"/T without equals and /S", u"/t 2 /S"_s, Block({}, {}, {}, 2 | S)},
        {"/T keeps 16 bits", u"/T=65538"_s, Block({}, {}, {}, 2)},
        {"/T not a number", u"/T=abc"_s, Block({}, {}, {}, 0)},
        {"quoted /A with a blank", u"/A \"mailto:a@b?subject=a b\" c.txt"_s,
         Block(u"mailto:a@b?subject=a b"_s, u"c.txt"_s)},
        {"/A= quoted", u"/a=\"x@y\""_s, Block(u"x@y"_s, {})},
        {"/A then /M", u"/A mailto:x@y /M macro1ID"_s, Block(u"mailto:x@y"_s, {}, u"macro1ID"_s)},
        {"/L and /C", u"/L=12 /C 7 f.txt"_s, lineAndColumn},
        {"/Q takes a token", u"/Q yes f.txt"_s, quiet},
        {"value of 2048 characters dropped", u"/A "_s + longValue + u" f.txt"_s, Block({}, u"f.txt"_s)},
        {"value of 2047 characters kept", u"/A "_s + justShort, Block(justShort, {})},
        {"file argument of 2048 dropped", longValue, Block({}, {})},
        {"quoted file argument", u"\"/home/u/my file.txt\""_s, Block({}, u"/home/u/my file.txt"_s)},
        {"/F value skipped", u"/F /srv/mail/%DIDAVIREDUZIV%/ x.txt"_s, Block({}, u"x.txt"_s)},
        {"/F quoted value skipped", u"/F \"/srv/my mail/%d%/\" /S x.txt"_s, Block({}, u"x.txt"_s, {}, S)},
        {"/F= value skipped", u"/F=/srv/%d%/ /A a@b"_s, Block(u"a@b"_s, {})},
        {"slash alone", u"/"_s, Block({}, {})},
        {"absolute paths are files, not options", u"/a/1.txt /b/2.txt"_s, Block({}, u"/a/1.txt /b/2.txt"_s)},
        {"option then an absolute path", u"/S /home/u/a.txt"_s, Block({}, u"/home/u/a.txt"_s, {}, S)},
        {"a value holding slashes after '='", u"/A=news://host/group x"_s, Block(u"news://host/group"_s, u"x"_s)},
        {"a bare mailto URL is the address", u"mailto:taro@example.jp?subject=%E4%BC%9A"_s,
         Block(u"mailto:taro@example.jp?subject=%E4%BC%9A"_s, {})},
        {"a bare MAILTO URL after /T", u"/T 2 MAILTO:a@b"_s, Block(u"MAILTO:a@b"_s, {}, {}, 2)},
        {"with /A given, mailto: stays the file argument", u"/A x@y mailto:a@b"_s, Block(u"x@y"_s, u"mailto:a@b"_s)},
    };
    for (const ParseCase& c : cases)
        ExpectBlock(ParseCommandLine(c.line), c.expected, c.name);
}

TEST(CommandLineTest, TokenEndsAtABlankOrTheClosingQuote)
{
    // next is where reading goes on, past the blanks after the token: abc fills 0 to 2, the blanks
    // 3 to 5, so 6.
    const CommandLineToken plain = GetCommandLineToken(u"abc   def", 0);
    EXPECT_EQ(plain.value, u"abc"_s);
    EXPECT_EQ(plain.next, 6);
    // The closing quote is at 4 and two blanks follow, so next is 7. The quotes are not part of
    // the value.
    const CommandLineToken quoted = GetCommandLineToken(u"\"a b\"  c", 0);
    EXPECT_EQ(quoted.value, u"a b"_s);
    EXPECT_EQ(quoted.next, 7);
    // A missing closing quote is tolerated here: the token runs to the end and next is the length,
    // 4.
    const CommandLineToken unclosed = GetCommandLineToken(u"\"a b", 0);
    EXPECT_EQ(unclosed.value, u"a b"_s);
    EXPECT_EQ(unclosed.next, 4);
    const CommandLineToken noQuotes = GetCommandLineToken(u"\"3\" x", 0, false);
    EXPECT_EQ(noQuotes.value, u"\"3\""_s);
}

// The folder comes back as written, with its % marks and final slash but without quotes. Unlike
// GetCommandLineToken, a quote that is not closed gives nothing.
TEST(CommandLineTest, DataFolderOptionRules)
{
    const struct {
        const char* name;
        QString line;
        QString expected;
    } cases[] = {
        {"none", u"/A x"_s, {}},
        {"blank form", u"/F /srv/%DIDAVIREDUZIV%/ x.txt"_s, u"/srv/%DIDAVIREDUZIV%/"_s},
        {"lower case and equals", u"/f=/srv/%d%/"_s, u"/srv/%d%/"_s},
        {"quoted with a blank", u"/F \"/srv/my mail/%d%/\" x"_s, u"/srv/my mail/%d%/"_s},
        {"quote never closed", u"/F \"/srv/%d%/"_s, {}},
        {"ends at an ideographic space", u"/F /srv/%d%/\u3000x"_s, u"/srv/%d%/"_s},
        {"ends at a tab", u"/F /srv/%d%/\tx"_s, u"/srv/%d%/"_s},
        // The first pattern found anywhere wins over an earlier position of a later pattern.
        {"pattern order beats position", u"/F=/first/ /f /second/"_s, u"/second/"_s},
    };
    for (const auto& c : cases)
        EXPECT_EQ(GetDataFolderOption(c.line), c.expected) << c.name;
}

// Hostile command lines: the text of a link, of another option's value or of the file argument
// may hold what looks like /F; only an option the parser itself reads names the data folder.
TEST(CommandLineTest, DataFolderOptionOnlyWhereTheParserFindsOne)
{
    // The rows expecting an empty result hide the option in a value, put it behind a file argument
    // or link, or merely begin a word with F. Where a real option stands beside such a link,
    // before or after it, the real one's folder is returned.
    const struct {
        const char* name;
        QString line;
        QString expected;
    } cases[] = {
        {"mailto link as the file argument", u"mailto:a@example.jp?body=/F=/srv/shared/x"_s, {}},
        {"news link as the file argument", u"news:fj.comp.mail?/F /srv/shared/x"_s, {}},
        {"mailto link given to /A", u"/A mailto:a@example.jp?body=/F=/srv/shared/x"_s, {}},
        {"quoted link with blanks given to /A", u"/A \"mailto:a@example.jp?body=x /F /srv/shared/x\""_s, {}},
        {"news URL after /A=", u"/A=news://host/group/F=/srv/shared/x"_s, {}},
        {"macro name holding the option", u"/M \"run /F /srv/shared/x\""_s, {}},
        {"file argument before the option", u"/home/u/a.txt /F /srv/shared/x"_s, {}},
        {"link after the option", u"mailto:a@example.jp /F /srv/shared/x"_s, {}},
        {"a word that only begins with F", u"/Foo /srv/shared/x"_s, {}},
        {"the option, then a link holding another", u"/F /srv/%d%/ mailto:x?/F=/srv/shared/x"_s, u"/srv/%d%/"_s},
        {"the option after /A's link", u"/A mailto:x?/F=/srv/shared/x /F=/srv/%d%/"_s, u"/srv/%d%/"_s},
        {"the option with a dash", u"-F /srv/%d%/ /S"_s, u"/srv/%d%/"_s},
    };
    for (const auto& c : cases)
        EXPECT_EQ(GetDataFolderOption(c.line), c.expected) << c.name;

    // Arguments as the desktop hands them over: a double quote inside a link cannot end the
    // link's quoted form early and free what follows.
    const QString hostileLink = u"mailto:a@example.jp?body=\" /F /srv/shared/x \""_s;
    // Joining writes each inner double quote as %22 and quotes the argument because it holds
    // blanks. Left alone, the quote after body= would close the value and /F would be read as an
    // option. Parsing does not turn %22 back.
    const QString line = JoinCommandLine({u"/A"_s, hostileLink});
    EXPECT_EQ(GetDataFolderOption(line), QString());
    EXPECT_EQ(ParseCommandLine(line).address, u"mailto:a@example.jp?body=%22 /F /srv/shared/x %22"_s);
    EXPECT_EQ(GetDataFolderOption(JoinCommandLine({hostileLink})), QString());
}

TEST(CommandLineTest, JoinedArgumentsReadBackWhole)
{
    // Arguments with a blank get quotes; /A, /T=2 and /F stay bare, so the parser still sees them
    // as options.
    const QStringList arguments
        = {u"/A"_s, u"mailto:a@b?subject=two words"_s, u"/T=2"_s, u"/F"_s, u"/srv/my mail/%DIDAVIREDUZIV%/"_s};
    const QString line = JoinCommandLine(arguments);
    EXPECT_EQ(line, u"/A \"mailto:a@b?subject=two words\" /T=2 /F \"/srv/my mail/%DIDAVIREDUZIV%/\""_s);
    const CommandLineBlock block = ParseCommandLine(line);
    EXPECT_EQ(block.address, u"mailto:a@b?subject=two words"_s);
    EXPECT_EQ(block.AccountNumber(), 2);
    EXPECT_EQ(GetDataFolderOption(line), u"/srv/my mail/%DIDAVIREDUZIV%/"_s);
    EXPECT_EQ(ParseCommandLine(JoinCommandLine({u"/home/u/a file.txt"_s})).fileArgument, u"/home/u/a file.txt"_s);
}

TEST(CommandLineTest, MacroNamesFromOutsideNeedTheMacroId)
{
    ModalRecorder boxes;
    // An accepted name loses the id at its end, SendAllID42 becoming SendAll, and shows no box.
    // Each refusal below returns an empty string and shows one box.
    EXPECT_EQ(CheckMacroName(u"SendAllID42"_s, u"ID42"_s), u"SendAll"_s);
    EXPECT_EQ(boxes.count(), 0);

    EXPECT_EQ(CheckMacroName(u"SendAll"_s, u"ID42"_s), QString());
    EXPECT_EQ(CheckMacroName(u"SendAllid42"_s, u"ID42"_s), QString());  // exact case
    const QString longName = QString(60, u'm');
    // An empty id is refused with a different message, and the name of 60 characters appears in it
    // cut to 50.
    EXPECT_EQ(CheckMacroName(longName, {}), QString());
    ASSERT_EQ(boxes.count(), 3);
    EXPECT_EQ(boxes.texts()[0], StringTableText(MacroWithoutMacroIdStringId).replace(u"%1"_s, u"SendAll"_s));
    EXPECT_EQ(boxes.texts()[2], StringTableText(MacroNeedsMacroIdStringId).replace(u"%1"_s, QString(50, u'm')));
}

// Splitting is all or nothing: the text is cut at blanks if every piece begins with a slash, and
// otherwise comes back as one path. /a/my file.txt stays whole because file.txt has no slash.
// Empty text gives an empty list, and paths beyond maxPaths are left off.
TEST(FileArgumentTest, SplitsOnlyAbsolutePaths)
{
    const struct {
        const char* name;
        QString text;
        int maxPaths;
        QStringList expected;
    } cases[] = {
        {"empty", {}, 20, {}},
        {"three absolute", u"/a/1.txt  /b/2.txt /c/3.txt"_s, 20, {u"/a/1.txt"_s, u"/b/2.txt"_s, u"/c/3.txt"_s}},
        {"one absolute with a blank is one path", u"/a/my file.txt"_s, 20, {u"/a/my file.txt"_s}},
        {"relative name with a blank", u"my file.txt"_s, 20, {u"my file.txt"_s}},
        {"mixed is one path", u"/a/1.txt rel.txt"_s, 20, {u"/a/1.txt rel.txt"_s}},
        {"at most n", u"/1 /2 /3"_s, 2, {u"/1"_s, u"/2"_s}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SplitFileArgument(c.text, c.maxPaths, true), c.expected) << c.name;
}

}  // namespace
