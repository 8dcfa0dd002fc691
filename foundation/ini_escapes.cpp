/*
 * Turns ini values into their escaped stored form and back, and reads them from UTF-16 and
 * Shift_JIS profiles. UnescapeIniValue restores what EscapeIniValue wrote, except that a lone CR
 * or LF comes back as CR LF. The two string readers fetch the stored form first and undo the
 * escapes afterwards, so the read limit counts escaped characters, and a pair cut at the limit
 * leaves a lone backslash.
 */
#include "foundation/ini_escapes.h"

#include "foundation/char_classes.h"
#include "platform/code_page_932.h"
#include "platform/profile.h"

using namespace Qt::StringLiterals;

namespace {

// A value is read into a buffer of 256 characters (bytes in the ANSI form).
constexpr int kValueBuffer = 256;

bool IsEscapeLetter(QChar c)
{
    switch (c.unicode()) {
    case 'n':
    case 'N':
    case 's':
    case 'S':
    case 'e':
    case 'E':
    case '\\':
        return true;
    default:
        return false;
    }
}

// Whether what the character at i is written as begins with an escape letter or a backslash, so
// that a backslash before it must be doubled.
bool StartsEscape(QStringView value, qsizetype i, qsizetype first, qsizetype last)
{
    // A line break is written as \n and an edge blank as \s, so a backslash before one of these
    // would pair up with the backslash that follows.
    const QChar c = value[i];
    return IsEscapeLetter(c) || c == u'\r' || c == u'\n' || (c == u' ' && (i < first || i >= last));
}

}  // namespace

QString UnescapeIniValue(QStringView value)
{
    QString result;
    result.reserve(value.size() + 8);
    for (qsizetype i = 0; i < value.size(); ++i) {
        const QChar c = value[i];
        // A backslash at the very end has no letter to pair with and stays.
        if (c != u'\\' || i + 1 == value.size()) {
            result.append(c);
            continue;
        }
        switch (value[i + 1].unicode()) {
        case 'n':
        case 'N':
            result.append(u"\r\n");
            ++i;
            break;
        case 's':
        case 'S':
            result.append(u' ');
            ++i;
            break;
        case 'e':
        case 'E':
            ++i;
            break;
        case '\\':
            result.append(u'\\');
            ++i;
            break;
        // An unknown pair keeps its backslash; i is not moved past the letter, which the next turn
        // copies.
        default:
            result.append(c);
            break;
        }
    }
    return result;
}

QString EscapeIniValue(QStringView value)
{
    if (value.isEmpty())
        return u"\\e"_s;
    // first and last bound the part between the edge blanks; for a value of blanks alone both
    // equal its size, so each blank becomes \s.
    qsizetype first = 0;
    while (first < value.size() && value[first] == u' ')
        ++first;
    qsizetype last = value.size();
    while (last > first && value[last - 1] == u' ')
        --last;
    QString result;
    result.reserve(value.size() + 16);
    for (qsizetype i = 0; i < value.size(); ++i) {
        const QChar c = value[i];
        if (c == u' ' && (i < first || i >= last)) {
            result.append(u"\\s");
        } else if (c == u'\r' || c == u'\n') {
            result.append(u"\\n");
            if (c == u'\r' && i + 1 < value.size() && value[i + 1] == u'\n')
                ++i;
        } else if (c == u'\\' && i + 1 < value.size() && StartsEscape(value, i + 1, first, last)) {
            // C:\new is stored as C:\\new, while the backslash in C:\data stays single.
            result.append(u"\\\\");
        } else {
            result.append(c);
        }
    }
    return result;
}

// The default takes the same path as a stored value, so escapes in it are undone too.
QString GetProfileStringEscaped(const QString& section, const QString& key, const QString& defaultValue,
                                const QString& iniPath, bool unescape)
{
    const QString value = platform::GetPrivateProfileString(section, key, defaultValue, iniPath, kValueBuffer);
    return unescape ? UnescapeIniValue(value) : value;
}

QString GetProfileStringEscAnsi(const QString& section, const QString& key, const QString& defaultValue,
                                const QString& iniPath, bool unescape)
{
    const QByteArray bytes = platform::GetPrivateProfileStringAnsi(MakeAnsiString(section), MakeAnsiString(key),
                                                                   MakeAnsiString(defaultValue), iniPath, kValueBuffer);
    const QString value = platform::Cp932BytesToString(bytes);
    return unescape ? UnescapeIniValue(value) : value;
}

int GetProfileIntAnsi(const QString& section, const QString& key, int defaultValue, const QString& iniPath)
{
    return platform::GetPrivateProfileIntAnsi(MakeAnsiString(section), MakeAnsiString(key), defaultValue, iniPath);
}
