#include "foundation/ini_escapes.h"

#include "foundation/char_classes.h"
#include "platform/code_page_932.h"

#include <QFile>
#include <optional>

namespace {

constexpr qsizetype kValueLimit = 255;

// Stand-in until the private-profile functions land: the value of key in section (both without
// regard to case), trimmed and without enclosing quotation marks.
std::optional<QString> ReadProfileValue(const QString& section, const QString& key,
                                        const QString& iniPath, bool ansiFile)
{
    QFile file(iniPath);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray raw = file.readAll();
    QString text;
    if (!ansiFile && raw.startsWith("\xff\xfe"))
        text = QString::fromUtf16(reinterpret_cast<const char16_t*>(raw.constData() + 2), (raw.size() - 2) / 2);
    else
        text = platform::Cp932BytesToString(raw);
    bool inSection = false;
    for (QStringView line : QStringView(text).split(u'\n')) {
        line = line.trimmed();
        if (line.startsWith(u'[')) {
            const qsizetype close = line.indexOf(u']');
            inSection = close > 0 && line.mid(1, close - 1).trimmed().compare(section, Qt::CaseInsensitive) == 0;
            continue;
        }
        const qsizetype equals = line.indexOf(u'=');
        if (!inSection || equals < 0 || line.left(equals).trimmed().compare(key, Qt::CaseInsensitive) != 0)
            continue;
        QStringView value = line.mid(equals + 1).trimmed();
        if (value.size() >= 2 && ((value.front() == u'"' && value.back() == u'"')
                                  || (value.front() == u'\'' && value.back() == u'\'')))
            value = value.mid(1, value.size() - 2);
        return value.toString();
    }
    return std::nullopt;
}

bool IsEscapeLetter(QChar c)
{
    switch (c.unicode()) {
    case 'n': case 'N': case 's': case 'S': case 'e': case 'E': case '\\':
        return true;
    default:
        return false;
    }
}

// Whether what the character at i is written as begins with an escape letter or a backslash, so
// that a backslash before it must be doubled.
bool StartsEscape(QStringView value, qsizetype i, qsizetype first, qsizetype last)
{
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
        if (c != u'\\' || i + 1 == value.size()) {
            result.append(c);
            continue;
        }
        switch (value[i + 1].unicode()) {
        case 'n': case 'N': result.append(u"\r\n"); ++i; break;
        case 's': case 'S': result.append(u' '); ++i; break;
        case 'e': case 'E': ++i; break;
        case '\\': result.append(u'\\'); ++i; break;
        default: result.append(c); break;
        }
    }
    return result;
}

QString EscapeIniValue(QStringView value)
{
    if (value.isEmpty())
        return QStringLiteral("\\e");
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
            result.append(u"\\\\");
        } else {
            result.append(c);
        }
    }
    return result;
}

QString GetProfileStringEscaped(const QString& section, const QString& key,
                                const QString& defaultValue, const QString& iniPath, bool unescape)
{
    QString value = ReadProfileValue(section, key, iniPath, false).value_or(defaultValue).left(kValueLimit);
    return unescape ? UnescapeIniValue(value) : value;
}

QString GetProfileStringEscAnsi(const QString& section, const QString& key,
                                const QString& defaultValue, const QString& iniPath, bool unescape)
{
    const std::optional<QString> stored = ReadProfileValue(section, key, iniPath, true);
    const QByteArray bytes = MakeAnsiString(stored.value_or(defaultValue)).left(kValueLimit);
    const QString value = platform::Cp932BytesToString(bytes);
    return unescape ? UnescapeIniValue(value) : value;
}

int GetProfileIntAnsi(const QString& section, const QString& key, int defaultValue,
                      const QString& iniPath)
{
    const std::optional<QString> stored = ReadProfileValue(section, key, iniPath, true);
    if (!stored)
        return defaultValue;
    qsizetype digits = 0;
    const qsizetype sign = stored->startsWith(u'-') ? 1 : 0;
    while (sign + digits < stored->size() && stored->at(sign + digits).isDigit()
           && stored->at(sign + digits).unicode() < 128)
        ++digits;
    return digits == 0 ? 0 : stored->left(sign + digits).toInt();
}
