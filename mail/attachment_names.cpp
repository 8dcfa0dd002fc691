/*
 * Turns attachment names into Content-Disposition text and back, and reduces a received name to a
 * plain file name. Writing splits a long name into pieces and formats each piece as one numbered
 * parameter line. Reading tries the extended form first: each line is reduced to bytes, the bytes
 * are joined, and the charset is applied once to the whole; the plain parameter is the fallback.
 * Reading leaves folder parts in the name, so SafeAttachmentFileName is a separate step that has
 * to come between a parsed name and the file system.
 */
#include "mail/attachment_names.h"

#include "foundation/japanese_codecs.h"
#include "foundation/japanese_mail_text.h"
#include "foundation/mailer_settings.h"
#include "foundation/paths.h"
#include "mail/header_fields.h"
#include "mail/mail_manager.h"
#include "platform/code_page_932.h"

using namespace Qt::StringLiterals;

namespace {

constexpr QStringView kPrefix = u"iso-2022-jp'ja'";
constexpr qsizetype kSectionChars = 12;
// With 12 characters a section this caps a written name at 240 characters.
constexpr int kMaxSections = 20;
constexpr int kMaxFieldLines = 20;
constexpr qsizetype kMaxKeptExtension = 16;

bool needsEscapedForm(QStringView piece)
{
    for (QChar c : piece) {
        if (c.unicode() >= 128 || c == u' ' || c == u';')
            return true;
    }
    return false;
}

bool isAsciiAlnum(unsigned char b)
{
    return (b >= '0' && b <= '9') || (b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z');
}

// Escapes everything but ASCII letters and digits, so quotes, percent signs and the ESC bytes of
// ISO-2022-JP never appear raw: 0x1B becomes "%1B". Three characters a byte is the worst case,
// hence the reserve.
QString percentEncodeBytes(QByteArrayView bytes)
{
    static constexpr char kHex[] = "0123456789ABCDEF";
    QString out;
    out.reserve(bytes.size() * 3);
    for (char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        if (isAsciiAlnum(b)) {
            out.append(QChar(b));
        } else {
            out.append(u'%');
            out.append(QChar(kHex[b >> 4]));
            out.append(QChar(kHex[b & 15]));
        }
    }
    return out;
}

int hexValue(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= '0' && u <= '9')
        return u - '0';
    if (u >= 'A' && u <= 'F')
        return u - 'A' + 10;
    if (u >= 'a' && u <= 'f')
        return u - 'a' + 10;
    return -1;
}

// The characters as bytes: text that holds bytes one per character gives them back; other text
// (a header decoded already) gives its UTF-8.
QByteArray charactersAsBytes(QStringView text)
{
    for (QChar c : text) {
        if (c.unicode() > 0xFF)
            return text.toUtf8();
    }
    return text.toLatin1();
}

// A "%" without two hex digits after it is kept as an ordinary character, so malformed input loses
// nothing. "%1B$B" gives the three bytes 1B 24 42.
QByteArray percentDecode(QStringView text)
{
    QByteArray out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == u'%' && i + 2 < text.size() && hexValue(text[i + 1]) >= 0 && hexValue(text[i + 2]) >= 0) {
            out.append(char(hexValue(text[i + 1]) * 16 + hexValue(text[i + 2])));
            i += 2;
        } else {
            out.append(charactersAsBytes(text.sliced(i, 1)));
        }
    }
    return out;
}

QStringView unquote(QStringView value)
{
    if (value.size() >= 2 && value.front() == u'"' && value.back() == u'"')
        return value.sliced(1, value.size() - 2);
    return value;
}

// Removes one "=" at most; blanks are trimmed after it, not before, so the caller passes text that
// already starts at the "=".
QStringView dropLeadingEquals(QStringView value)
{
    if (value.startsWith(u'='))
        value = value.sliced(1);
    return value.trimmed();
}

bool isDeviceName(QStringView title)
{
    static const char16_t* const kDevices[] = {u"CON", u"PRN", u"AUX", u"NUL", u"CLOCK$", u"CONIN$", u"CONOUT$"};
    for (const char16_t* device : kDevices) {
        if (title.compare(QStringView(device), Qt::CaseInsensitive) == 0)
            return true;
    }
    // COM1-COM9 and LPT1-LPT9.
    return title.size() == 4 && title.last(1).toString().toInt() >= 1 && title[3].isDigit()
           && (title.first(3).compare(u"COM", Qt::CaseInsensitive) == 0
               || title.first(3).compare(u"LPT", Qt::CaseInsensitive) == 0);
}

bool hidesMeaning(char16_t c)
{
    // C0 and C1 controls, DEL, and the marks that reorder or hide text (a name could show
    // "txt.exe" as "exe.txt").
    return c < 0x20 || (c >= 0x7F && c <= 0x9F) || c == 0x200E || c == 0x200F || (c >= 0x202A && c <= 0x202E)
           || (c >= 0x2066 && c <= 0x2069) || c == 0xFEFF;
}

// Tells "filename=" from "filename*=" and "filename*0=" by the first character after the word,
// with blanks between them allowed. A line without the word is not plain either and returns false.
bool isPlainFilenameLine(QStringView line)
{
    const qsizetype at = line.indexOf(u"filename", 0, Qt::CaseInsensitive);
    return at >= 0 && !line.sliced(at + 8).trimmed().startsWith(u'*');
}

}  // namespace

// A negative section leaves the number out. "a.txt" gives "filename=a.txt" for section -1 and
// "filename*1=a.txt" for section 1; a piece that needs escaping gives "filename*1*=" and the
// escapes.
QString MakeRfc2231FilenameParameter(QStringView piece, int section, QStringView prefix)
{
    QString line = u"\tfilename"_s;
    if (section >= 0)
        line += u'*' + QString::number(section);
    if (!needsEscapedForm(piece)) {
        line += u'=';
        line += piece;
        return line;
    }
    // ShiftJisToIso2022Jp works on code page 932 bytes, so the piece takes that detour. The buffer
    // is made at full capacity first and then cut to the length the conversion returns.
    const QByteArray shiftJis = platform::StringToCp932Bytes(piece);
    QByteArray jis(Iso2022JpEncodedCapacity(shiftJis.size()), '\0');
    jis.truncate(ShiftJisToIso2022Jp(shiftJis.constData(), jis.data(), shiftJis.size(), 0));
    line += u"*=";
    line += prefix;
    line += percentEncodeBytes(jis);
    return line;
}

QString CMailManeger::BuildContentDispositionFileName(const QString& fileName, bool finalLineBreak) const
{
    if (fileName.isEmpty())
        return QString();
    // ISO-2022-JP has no half-width kana. Converting before the split also means that the sections
    // are measured on the characters really written.
    const QString name = HalfWidthKanaToFullWidth(fileName);
    QString field = u"Content-Disposition: attachment;\r\n"_s;
    if (name.size() <= kSectionChars) {
        const QString parameter = MakeRfc2231FilenameParameter(name, -1, kPrefix);
        field += parameter;
        if (finalLineBreak && !parameter.isEmpty())
            field += u"\r\n";
        return field;
    }
    // A name of 30 characters gives sections 0, 1 and 2 with 12, 12 and 6 characters.
    for (int section = 0; section < kMaxSections; ++section) {
        const qsizetype start = section * kSectionChars;
        const QStringView piece = QStringView(name).mid(start, kSectionChars);
        // Only section 0 carries the charset prefix. If that piece is plain ASCII no charset is
        // written at all, and GetRfc2231FileName then relies on its ISO-2022-JP default.
        field += MakeRfc2231FilenameParameter(piece, section, section == 0 ? kPrefix : QStringView());
        // A ";" may follow only when another section really comes; the last one ends the field,
        // either because the name is used up or because the section limit is reached.
        if (start + kSectionChars < name.size() && section + 1 < kMaxSections) {
            field += u";\r\n";
        } else {
            if (finalLineBreak)
                field += u"\r\n";
            break;
        }
    }
    return field;
}

QByteArray ParseRfc2231FilenameLine(QStringView line, bool* sectionSeen, QString* charset)
{
    *sectionSeen = false;
    const qsizetype at = line.indexOf(u"filename", 0, Qt::CaseInsensitive);
    if (at < 0)
        return QByteArray();
    // 8 is the length of "filename". Trimming also removes the CR left by splitting at LF, which
    // would otherwise hide the closing ";" from the next test.
    QStringView rest = line.sliced(at + 8).trimmed();
    if (rest.endsWith(u';'))
        rest.chop(1);

    // Takes a value that still starts with its "*". Two apostrophes mark the charset and language
    // prefix, and what follows them is percent-decoded; a single apostrophe counts as malformed
    // and gives no bytes.
    auto escapedValue = [&](QStringView value) -> QByteArray {
        value = dropLeadingEquals(value.sliced(1));
        const qsizetype first = value.indexOf(u'\'');
        if (first >= 0) {
            const qsizetype second = value.indexOf(u'\'', first + 1);
            if (second < 0)
                return QByteArray();
            if (charset)
                *charset = value.first(first).trimmed().toString();
            return percentDecode(value.sliced(second + 1));
        }
        // Without a prefix, as in sections after the first, the "*" directly before the "="
        // decides: "filename*1*=%41" is decoded to "A", while other forms keep their characters as
        // they are.
        const qsizetype equals = line.indexOf(u'=');
        if (equals > 0 && line[equals - 1] == u'*')
            return percentDecode(value);
        return charactersAsBytes(value);
    };

    if (!rest.startsWith(u'*'))
        return charactersAsBytes(unquote(dropLeadingEquals(rest)));
    // The shortest usable rest is three characters, such as "*=x"; this also keeps the index in
    // the next test in range.
    if (rest.size() < 3)
        return QByteArray();
    if (!rest[1].isDigit())
        return escapedValue(rest);
    qsizetype i = 1;
    while (i < rest.size() && rest[i].isDigit())
        ++i;
    rest = rest.sliced(i).trimmed();
    if (!rest.isEmpty())
        *sectionSeen = true;
    if (rest.startsWith(u'*'))
        return escapedValue(rest);
    return charactersAsBytes(unquote(dropLeadingEquals(rest)));
}

QString CMailManeger::GetRfc2231FileName(QStringView field) const
{
    // Only asks whether an extended parameter exists anywhere in the field. Without one the result
    // is empty, which sends GetDispositionFileName to the plain parameter.
    qsizetype star = -1;
    for (qsizetype from = 0;;) {
        const qsizetype at = field.indexOf(u"filename", from, Qt::CaseInsensitive);
        if (at < 0)
            break;
        if (at + 8 < field.size() && field[at + 8] == u'*') {
            star = at;
            break;
        }
        from = at + 8;
    }
    if (star < 0)
        return QString();

    QByteArray bytes;
    QString charset;
    int lines = 0;
    for (QStringView line : field.tokenize(u'\n')) {
        if (++lines > kMaxFieldLines)
            break;
        // A plain "filename=" beside the extended form is the fallback for older readers; joined
        // to it, it would garble the name.
        if (isPlainFilenameLine(line))
            continue;
        bool sectionSeen = false;
        QString lineCharset;
        // Bytes are collected from all lines before decoding, because a multi-byte character or an
        // escape sequence may be split between two sections.
        bytes += ParseRfc2231FilenameLine(line, &sectionSeen, &lineCharset);
        // The first charset found holds for the whole name; later ones are ignored.
        if (charset.isEmpty())
            charset = lineCharset;
    }
    // The value is in the charset its first section names; a value that names none is read as
    // ISO-2022-JP, which also reads plain ASCII.
    const int charsetNumber = charset.isEmpty() ? 0 : CharsetNumberOfName(charset);
    QString name = DecodeBytesToText(charsetNumber, bytes.constData(), bytes.size());
    name.removeIf([](QChar c) { return c.unicode() < 32; });
    return name;
}

QString CMailManeger::GetDispositionFileName(const QString& header) const
{
    if (header.size() < 10)
        return QString();
    const QString field = GetHeaderField(header, u"Content-Disposition:");
    if (field.isEmpty())
        return QString();
    const QString extended = GetRfc2231FileName(field);
    if (!extended.isEmpty())
        return extended;
    return DecodeHeaderText(GetHeaderParam(field, u"filename"));
}

QString SafeAttachmentFileName(const QString& name)
{
    // Only the last component: a name is never a path.
    const qsizetype slash = qMax(name.lastIndexOf(u'/'), name.lastIndexOf(u'\\'));
    QString result = name.mid(slash + 1);
    // Runs before the trimming below, so a tab or line break at either end has already become "$"
    // and stays visible instead of being trimmed as a blank.
    for (QChar& c : result) {
        if (hidesMeaning(c.unicode()))
            c = u'$';
    }
    qsizetype begin = 0;
    while (begin < result.size() && (result[begin] == u'.' || result[begin].isSpace()))
        ++begin;
    qsizetype end = result.size();
    while (end > begin && (result[end - 1] == u'.' || result[end - 1].isSpace()))
        --end;
    result = result.sliced(begin, end - begin);
    if (result.isEmpty())
        return result;

    // The device test looks at the part before the first dot, not the last: "con.tar.gz" has the
    // title "con" and becomes "_con.tar.gz".
    const qsizetype dot = result.indexOf(u'.');
    if (isDeviceName(QStringView(result).first(dot < 0 ? result.size() : dot)))
        result.prepend(u'_');

    // A setting of 0 or less counts as 1, so the cut below cannot ask for a negative length.
    const qsizetype limit = qMax(1, MaxAttachNameLen);
    if (result.size() > limit) {
        QString extension = GetPathExtension(result);
        // An extension that is too long, or that would leave no room for the title, is given up
        // and the name is simply cut at the limit. With a limit of 20 and an extension of 4
        // characters, 16 characters of the title remain.
        if (extension.size() > kMaxKeptExtension || extension.size() >= limit)
            extension.clear();
        QString title = result.left(limit - extension.size());
        // The cut may fall inside a surrogate pair; the lone first half would not be a valid
        // character.
        if (!title.isEmpty() && title.back().isHighSurrogate())
            title.chop(1);
        result = title + extension;
    }
    // The characters file names cannot hold, and the file system's limit of 255 UTF-8 bytes.
    return SanitizeFileName(result);
}
