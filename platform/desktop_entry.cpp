#include "platform/desktop_entry.h"

#include "platform/desktop_opener.h"
#include "platform/profile.h"

#include <QStandardPaths>

using namespace Qt::StringLiterals;

namespace platform {

namespace {

// Characters that make an Exec argument need quotes.
constexpr QStringView kReservedCharacters = u" \t\n\"'\\><~|&;$*?#()`";
// Characters that need a backslash inside the quotes.
constexpr QStringView kQuotedEscapes = u"\"`$\\";

bool needsQuotes(QStringView argument)
{
    for (const QChar ch : argument)
        if (kReservedCharacters.contains(ch))
            return true;
    return false;
}

}  // namespace

QString DesktopExecArgument(QStringView argument)
{
    if (argument.isEmpty() || HasControlCharacter(argument))
        return {};
    QString quoted;
    if (needsQuotes(argument)) {
        quoted += u'"';
        for (const QChar ch : argument) {
            if (kQuotedEscapes.contains(ch))
                quoted += u'\\';
            quoted += ch;
        }
        quoted += u'"';
    } else {
        quoted = argument.toString();
    }
    QString value;
    for (const QChar ch : quoted) {
        if (ch == u'%' || ch == u'\\')
            value += ch;
        value += ch;
    }
    return value;
}

QString UserApplicationsFolder()
{
    const QString dataHome = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    return dataHome.isEmpty() ? QString() : dataHome + u"/applications/"_s;
}

bool SetDefaultDesktopHandler(const QString& entryName, const QString& mimeType)
{
    const QString configHome = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    if (configHome.isEmpty())
        return false;
    RunDesktopTool(u"xdg-mime"_s, {u"default"_s, entryName, mimeType});
    // The user's list of default applications is where xdg-mime records the choice. Its query
    // cannot confirm it: it passes over an entry whose program is quoted, which every other
    // reader of desktop entries starts as it should.
    const QString defaults
        = GetPrivateProfileString(u"Default Applications", mimeType, u"", configHome + u"/mimeapps.list"_s);
    return defaults.section(u';', 0, 0).trimmed() == entryName;
}

}  // namespace platform
