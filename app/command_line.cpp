#include "app/command_line.h"

#include "app/tesmo_app.h"
#include "foundation/mailer_settings.h"
#include "foundation/message_box.h"
#include "resources/string_ids.h"

#include <QCoreApplication>
#include <QRegularExpression>

using namespace Qt::StringLiterals;

namespace {

bool IsBlank(QChar ch)
{
    return ch == u' ' || ch == u'\t';
}

qsizetype SkipBlanks(QStringView line, qsizetype pos)
{
    while (pos < line.size() && IsBlank(line[pos]))
        ++pos;
    return pos;
}

// The decimal number the text starts with, as the C library reads one; 0 without digits.
int LeadingNumber(const QString& text)
{
    qsizetype i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == u'-' || text[i] == u'+'))
        negative = text[i++] == u'-';
    qint64 value = 0;
    for (; i < text.size() && text[i].isDigit() && text[i].unicode() < 0x80; ++i)
        value = qMin<qint64>(value * 10 + (text[i].unicode() - u'0'), 0x7fffffff);
    return int(negative ? -value : value);
}

// The start of an option's value: after the blanks that follow the letter, an optional '=' and
// the blanks after it ("/A mailto:..." as well as "/T=2").
qsizetype OptionValueStart(QStringView line, qsizetype pos)
{
    pos = SkipBlanks(line, pos);
    if (pos < line.size() && line[pos] == u'=')
        pos = SkipBlanks(line, pos + 1);
    return pos;
}

// An absolute path begins with the option character: a word that holds a second '/' before a
// blank or '=' is a path ("/home/u/a.txt"), any other is an option ("/Ddd", "/A=news://...").
bool IsAbsolutePathWord(QStringView line, qsizetype pos)
{
    for (qsizetype i = pos + 1; i < line.size() && !IsBlank(line[i]) && line[i] != u'='; ++i)
        if (line[i] == u'/')
            return true;
    return false;
}

// The /F value read as a token from start: a quote never closed gives none, and an unquoted value
// also ends at a line break or an ideographic space.
QString DataFolderValue(QStringView line, qsizetype start, const CommandLineToken& token)
{
    if (start < line.size() && line[start] == u'"')
        return line.indexOf(u'"', start + 1) < 0 ? QString() : token.value;
    qsizetype end = 0;
    while (end < token.value.size()) {
        const QChar ch = token.value[end];
        if (ch == u'\r' || ch == u'\n' || ch == QChar(0x3000))
            break;
        ++end;
    }
    return token.value.left(end);
}

}  // namespace

QString JoinCommandLine(const QStringList& arguments)
{
    // A double quote inside a quoted argument would end it early and let the rest read as options.
    // A link never holds a bare one: written as "%22" it means the same.
    static const QRegularExpression link(u"^[A-Za-z][A-Za-z0-9+.-]+:"_s);
    QStringList parts;
    for (QString argument : arguments) {
        if (link.match(argument).hasMatch())
            argument.replace(u'"', u"%22"_s);
        const bool quote = argument.isEmpty() || argument.contains(u' ') || argument.contains(u'\t');
        parts.append(quote ? u'"' + argument + u'"' : argument);
    }
    return parts.join(u' ');
}

CommandLineToken GetCommandLineToken(QStringView line, qsizetype pos, bool quotesAllowed)
{
    CommandLineToken token;
    pos = qMin(pos, line.size());
    qsizetype end = 0;
    qsizetype next = 0;
    if (quotesAllowed && pos < line.size() && line[pos] == u'"') {
        ++pos;
        end = line.indexOf(u'"', pos);
        if (end < 0)
            end = line.size();
        next = end < line.size() ? end + 1 : end;
    } else {
        end = pos;
        while (end < line.size() && !IsBlank(line[end]))
            ++end;
        next = end;
    }
    token.next = SkipBlanks(line, next);
    if (end - pos >= kMaxCommandLineValue)
        token.dropped = true;
    else
        token.value = line.sliced(pos, end - pos).toString();
    return token;
}

namespace {

// The parser of the command line; dataFolder, when given, receives the value of the last /F option
// it reads. An option is only ever taken where the parser finds one, never from the text of a
// value or of the file argument (a link's text may hold anything).
CommandLineBlock parseCommandLine(QStringView line, QString* dataFolder)
{
    CommandLineBlock block;
    qsizetype pos = 0;
    for (;;) {
        pos = SkipBlanks(line, pos);
        if (pos >= line.size())
            break;
        const QChar first = line[pos];
        if ((first != u'/' && first != u'-') || (first == u'/' && IsAbsolutePathWord(line, pos))) {
            // The file argument runs to the end, blanks and all: several files are given as one
            // argument of absolute paths.
            if (first == u'"')
                ++pos;
            qsizetype end = line.indexOf(u'"', pos);
            if (end < 0)
                end = line.size();
            if (end - pos < kMaxCommandLineValue)
                block.fileArgument = line.sliced(pos, end - pos).toString();
            break;
        }
        ++pos;
        if (pos >= line.size())
            break;
        const QChar letter = line[pos].toUpper();
        const bool endsAfterLetter = pos + 1 >= line.size() || IsBlank(line[pos + 1]);
        CommandLineToken token;
        switch (letter.unicode()) {
        case u'F':
            // Its value is a path whose levels are separated by '/', so it is one token, quoted or
            // not, not up to the next '/'. Only "/F value" and "/F=value" name a data folder.
            if (!endsAfterLetter && line[pos + 1] != u'=') {
                token = GetCommandLineToken(line, pos);
                break;
            }
            token = GetCommandLineToken(line, OptionValueStart(line, pos + 1));
            if (dataFolder)
                *dataFolder = token.dropped ? QString() : DataFolderValue(line, OptionValueStart(line, pos + 1), token);
            break;
        case u'A':
        case u'M':
            token = GetCommandLineToken(line, OptionValueStart(line, pos + 1));
            if (!token.dropped)
                (letter == u'A' ? block.address : block.macroName) = token.value;
            break;
        case u'T':
            token = GetCommandLineToken(line, OptionValueStart(line, pos + 1), false);
            if (!token.dropped)
                block.flags = (block.flags & ~CommandLineBlock::kAccountNumberMask)
                              | (LeadingNumber(token.value) & CommandLineBlock::kAccountNumberMask);
            break;
        case u'L':
        case u'C':
            token = GetCommandLineToken(line, OptionValueStart(line, pos + 1));
            if (!token.dropped)
                (letter == u'L' ? block.line : block.column) = LeadingNumber(token.value);
            break;
        case u'Q':
            token = GetCommandLineToken(line, SkipBlanks(line, pos + 1));
            if (!token.dropped)
                block.quiet = 1;
            break;
        case u'S':
        case u'E':
            if (endsAfterLetter) {
                block.flags |= letter == u'S' ? CommandLineBlock::kSendFlag : CommandLineBlock::kAttachFlag;
                token.next = pos + 1;
                break;
            }
            token = GetCommandLineToken(line, pos);
            break;
        default:
            token = GetCommandLineToken(line, pos);
            break;
        }
        pos = token.next;
    }
    // A bare "mailto:" URL (a link handed over by the desktop, or typed) is the address, not a file.
    if (block.address.isEmpty() && block.fileArgument.startsWith(u"mailto:", Qt::CaseInsensitive)) {
        block.address = block.fileArgument;
        block.fileArgument.clear();
    }
    return block;
}

}  // namespace

CommandLineBlock ParseCommandLine(QStringView line)
{
    return parseCommandLine(line, nullptr);
}

QString GetDataFolderOption(QStringView line)
{
    QString folder;
    parseCommandLine(line, &folder);
    return folder;
}

QString CheckMacroName(const QString& name, const QString& macroExecId)
{
    const QString shownName = name.left(kMacroNameInMessage);
    if (macroExecId.isEmpty()) {
        MessageBoxByStringId(MacroNeedsMacroIdStringId, MB_OK, shownName);
        return {};
    }
    if (!name.endsWith(macroExecId, Qt::CaseSensitive)) {
        MessageBoxByStringId(MacroWithoutMacroIdStringId, MB_OK, shownName);
        return {};
    }
    return name.chopped(macroExecId.size());
}

QString CTesmoApp::CommandLineText() const
{
    if (!commandLineText.isEmpty() || !QCoreApplication::instance())
        return commandLineText;
    return JoinCommandLine(QCoreApplication::arguments().mid(1));
}

void CTesmoApp::ParseCommandLine()
{
    commandLine = ::ParseCommandLine(CommandLineText());
}

QString CTesmoApp::CheckMacroName(const QString& name) const
{
    return ::CheckMacroName(name, MacroExecId);
}
