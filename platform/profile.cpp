/*
 * Reads, edits and writes ini files as a list of lines, so that lines nobody touched go out as
 * they came in. Load fetches the bytes and FromBytes splits them into lines that ParseLine
 * classifies; FindSection and FindKey search the list, SetUnitsValue edits it, and ToBytes turns
 * it back into bytes for saving. Names are converted to the file's own units by ToUnits before a
 * search, and values found are converted back by the FromUnits methods, both according to
 * encoding_. The free functions that take a path load the file anew on each call.
 */
#include "platform/profile.h"

#include "platform/code_page_932.h"
#include "platform/file.h"

using namespace Qt::StringLiterals;

namespace platform {

namespace {

bool IsBlank(QChar c)
{
    return c == u' ' || c == u'\t';
}

QStringView Trimmed(QStringView text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && IsBlank(text[begin]))
        ++begin;
    while (end > begin && IsBlank(text[end - 1]))
        --end;
    return text.mid(begin, end - begin);
}

QStringView WithoutQuotes(QStringView value)
{
    // At least two characters are required, because a lone quote would otherwise match itself as
    // both ends. One pair is removed at most, and a value such as "abc' with unequal ends stays
    // whole.
    if (value.size() >= 2 && (value.front() == u'"' || value.front() == u'\'') && value.back() == value.front())
        return value.mid(1, value.size() - 2);
    return value;
}

char16_t FoldAscii(char16_t unit)
{
    return (unit >= u'a' && unit <= u'z') ? static_cast<char16_t>(unit - (u'a' - u'A')) : unit;
}

// The byte after a lead byte of code page 932 is never a letter of its own, so it is compared
// exactly, never folded.
bool SameAnsiName(QStringView a, QStringView b)
{
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i) {
        const char16_t unitA = a[i].unicode();
        const char16_t unitB = b[i].unicode();
        // A lead byte and the byte after it are compared as one character and skipped together.
        // The bytes 0x83 0x61 and 0x83 0x41 are different characters, although 0x61 and 0x41 alone
        // are the letters a and A and would fold to the same.
        if (unitA <= 0xFF && IsCp932LeadByte(static_cast<unsigned char>(unitA))) {
            if (unitA != unitB)
                return false;
            // A lead byte may be the last unit of a name; the bounds check keeps the comparison
            // from reading past the end. The sizes are equal here, so one check serves both names.
            if (i + 1 < a.size() && a[i + 1] != b[i + 1])
                return false;
            ++i;
            continue;
        }
        if (FoldAscii(unitA) != FoldAscii(unitB))
            return false;
    }
    return true;
}

QString AnsiToText(const QByteArray& bytes)
{
    return Cp932BytesToString(bytes);
}

QByteArray TextToAnsi(QStringView text)
{
    return StringToCp932Bytes(text);
}

QStringView UpToLineBreak(QStringView value)
{
    for (qsizetype i = 0; i < value.size(); ++i) {
        if (value[i] == u'\r' || value[i] == u'\n')
            return value.left(i);
    }
    return value;
}

}  // namespace

// Classifies one line and fills in its name and value. The original text and line end are kept
// whatever the outcome, since ToBytes writes those and not the parsed parts. Blank lines, comments
// and lines without a usable name stay LineKind::Other.
ProfileFile::Line ProfileFile::ParseLine(QString text, QString end)
{
    Line line;
    line.text = std::move(text);
    line.end = std::move(end);
    // This is a view into line.text, so the text has to be moved into the line first and must not
    // change while the view is in use.
    const QStringView content = Trimmed(line.text);
    if (content.isEmpty())
        return line;
    if (content.front() == u'[') {
        // The last bracket closes the header, so "[a]b] tail" names the section "a]b" and the tail
        // is ignored. Without a closing bracket the line stays Other and does not end the section
        // before it.
        const qsizetype close = content.lastIndexOf(u']');
        if (close > 0) {
            line.kind = LineKind::Section;
            line.name = Trimmed(content.mid(1, close - 1)).toString();
        }
        return line;
    }
    if (content.front() == u';')
        return line;
    const qsizetype equals = content.indexOf(u'=');
    if (equals <= 0)
        return line;
    const QStringView name = Trimmed(content.left(equals));
    if (name.isEmpty())
        return line;
    line.kind = LineKind::Key;
    line.name = name.toString();
    // Blanks go before quotes, so blanks inside the quotes survive: from name = " x " the value is
    // x with one blank on either side.
    line.value = WithoutQuotes(Trimmed(content.mid(equals + 1))).toString();
    return line;
}

// The first two bytes decide the encoding. Empty input leaves it Unknown, and the first write then
// chooses it.
ProfileFile ProfileFile::FromBytes(const QByteArray& bytes)
{
    ProfileFile profile;
    QString units;
    if (bytes.size() >= 2 && static_cast<unsigned char>(bytes[0]) == 0xFF
        && static_cast<unsigned char>(bytes[1]) == 0xFE) {
        profile.encoding_ = Encoding::Utf16Le;
        // Whole units after the two mark bytes: 7 bytes in the file give (7 - 2) / 2 = 2 units,
        // and the byte left over is kept in oddByte_.
        const qsizetype count = (bytes.size() - 2) / 2;
        units.resize(count);
        for (qsizetype i = 0; i < count; ++i) {
            const auto low = static_cast<unsigned char>(bytes[2 + 2 * i]);
            const auto high = static_cast<unsigned char>(bytes[3 + 2 * i]);
            units[i] = QChar(static_cast<char16_t>(low | (high << 8)));
        }
        if ((bytes.size() - 2) % 2 != 0)
            profile.oddByte_ = bytes.right(1);
    } else if (!bytes.isEmpty()) {
        profile.encoding_ = Encoding::Ansi;
        // Latin-1 maps each byte to the character of the same number, so toLatin1 restores the
        // exact bytes later. Decoding code page 932 waits until a value is handed out.
        units = QString::fromLatin1(bytes);
    }

    qsizetype start = 0;
    while (start < units.size()) {
        qsizetype pos = start;
        while (pos < units.size() && units[pos] != u'\r' && units[pos] != u'\n')
            ++pos;
        qsizetype endLength = 0;
        // A carriage return followed by a line feed counts as one line end of two units; either of
        // them alone counts as one. The last line may have none, and its length is then 0.
        if (pos < units.size())
            endLength = (units[pos] == u'\r' && pos + 1 < units.size() && units[pos + 1] == u'\n') ? 2 : 1;
        profile.lines_.push_back(ParseLine(units.mid(start, pos - start), units.mid(pos, endLength)));
        start = pos + endLength;
    }
    return profile;
}

ProfileFile ProfileFile::Load(const QString& path, bool* readable)
{
    if (readable)
        *readable = true;
    File file;
    if (!file.open(path, File::Mode::Read)) {
        // A file that does not exist, or a path that cannot name one, counts as readable, so that
        // a writer may go on with an empty profile. Any other open error reports false.
        if (readable)
            *readable = file.error() == FileError::NotFound || file.error() == FileError::BadPath;
        return {};
    }
    const qint64 length = file.length();
    QByteArray bytes(length > 0 ? length : 0, Qt::Uninitialized);
    // A short read is a failure too: a profile built from part of the file would lose the rest
    // when saved.
    if (length < 0 || file.read(bytes.data(), length) != length) {
        if (readable)
            *readable = false;
        return {};
    }
    return FromBytes(bytes);
}

// Writes text and line end of every line in the units they were read in. The byte order mark is
// not part of lines_, so it is put back here, and the odd last byte follows at the very end.
QByteArray ProfileFile::ToBytes() const
{
    QByteArray bytes;
    if (encoding_ == Encoding::Utf16Le) {
        bytes.append("\xFF\xFE", 2);
        for (const Line& line : lines_) {
            for (const QString* part : {&line.text, &line.end}) {
                for (QChar unit : *part) {
                    bytes.append(static_cast<char>(unit.unicode() & 0xFF));
                    bytes.append(static_cast<char>(unit.unicode() >> 8));
                }
            }
        }
        bytes.append(oddByte_);
        return bytes;
    }
    for (const Line& line : lines_) {
        bytes.append(line.text.toLatin1());
        bytes.append(line.end.toLatin1());
    }
    return bytes;
}

namespace {

bool SaveBytes(const QString& path, const QByteArray& bytes, FileReplacement::Flush flush)
{
    FileReplacement replacement;
    if (!replacement.begin(path))
        return false;
    // The order matters: commit is reached only when the whole content was written, so a failed
    // write does not replace the file.
    return replacement.content().write(bytes.constData(), bytes.size()) && replacement.commit(flush);
}

}  // namespace

bool ProfileFile::Save(const QString& path) const
{
    return SaveBytes(path, ToBytes(), FileReplacement::Flush::Each);
}

bool ProfileFile::SaveUnflushed(const QString& path) const
{
    return SaveBytes(path, ToBytes(), FileReplacement::Flush::Later);
}

// In an ANSI file the units are single bytes, and folding them as Unicode characters would alter
// parts of two-byte characters; there only a to z fold. UTF-16 names use Qt's case-insensitive
// comparison.
bool ProfileFile::SameName(QStringView a, QStringView b) const
{
    if (encoding_ == Encoding::Ansi)
        return SameAnsiName(a, b);
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// Gives an index into lines_, or -1. Inserting or erasing lines can make the index stale, so
// callers search and use it without a change in between.
int ProfileFile::FindSection(QStringView section) const
{
    for (std::size_t i = 0; i < lines_.size(); ++i) {
        if (lines_[i].kind == LineKind::Section && SameName(lines_[i].name, section))
            return static_cast<int>(i);
    }
    return -1;
}

int ProfileFile::FindKey(int sectionLine, QStringView key) const
{
    for (std::size_t i = static_cast<std::size_t>(sectionLine) + 1; i < lines_.size(); ++i) {
        // The next header ends the search, even one of the same name: a key that stands only in a
        // repeated section is not found.
        if (lines_[i].kind == LineKind::Section)
            break;
        if (lines_[i].kind == LineKind::Key && SameName(lines_[i].name, key))
            return static_cast<int>(i);
    }
    return -1;
}

std::optional<QString> ProfileFile::UnitsValue(QStringView section, QStringView key) const
{
    const int sectionLine = FindSection(section);
    if (sectionLine < 0)
        return std::nullopt;
    const int keyLine = FindKey(sectionLine, key);
    if (keyLine < 0)
        return std::nullopt;
    return lines_[static_cast<std::size_t>(keyLine)].value;
}

// Expects all three arguments in the file's own units, with encoding_ already decided. It either
// adds a section with its key, rewrites the key's line, or inserts a new line into the section.
void ProfileFile::SetUnitsValue(QStringView section, QStringView key, QStringView value)
{
    value = UpToLineBreak(value);
    const QString crLf = u"\r\n"_s;
    const int sectionLine = FindSection(section);
    if (sectionLine < 0) {
        // A last line without an end would otherwise run together with the new header: "a=1" and
        // "[b]" would become "a=1[b]".
        if (!lines_.empty() && lines_.back().end.isEmpty())
            lines_.back().end = crLf;
        lines_.push_back(ParseLine(u'[' + section.toString() + u']', crLf));
        lines_.push_back(ParseLine(key.toString() + u'=' + value.toString(), crLf));
        return;
    }
    const int keyLine = FindKey(sectionLine, key);
    if (keyLine >= 0) {
        Line& line = lines_[static_cast<std::size_t>(keyLine)];
        // The name comes from the line and not from the caller, which keeps the file's spelling;
        // blanks around it are dropped. Writing 2 as KEY over "Key = 1" gives "Key=2". The line is
        // parsed again so that the stored value matches what a later load would read, and it keeps
        // its own line end.
        const QString text = line.name + u'=' + value.toString();
        if (line.text != text)
            line = ParseLine(text, line.end);
        return;
    }
    // After the last line of the section that is not blank, so that a blank line that parts it
    // from the next section stays where it is.
    std::size_t last = static_cast<std::size_t>(sectionLine);
    // With the header at 0, "a=1" at 1, a blank line at 2 and the next header at 3, last ends as 1
    // and the new key goes in at 2. Comments count as not blank, and in an empty section the key
    // follows the header directly.
    for (std::size_t i = last + 1; i < lines_.size() && lines_[i].kind != LineKind::Section; ++i) {
        if (!Trimmed(lines_[i].text).isEmpty())
            last = i;
    }
    if (lines_[last].end.isEmpty())
        lines_[last].end = crLf;
    lines_.insert(lines_.begin() + static_cast<std::ptrdiff_t>(last + 1),
                  ParseLine(key.toString() + u'=' + value.toString(), crLf));
}

// Text for an ANSI file is encoded to code page 932 and then held as one character per byte, the
// form in which lines_ is stored and compared.
QString ProfileFile::ToUnits(QStringView text) const
{
    if (encoding_ == Encoding::Ansi)
        return QString::fromLatin1(TextToAnsi(text));
    return text.toString();
}

QString ProfileFile::ToUnits(const QByteArray& bytes) const
{
    // Bytes are decoded only for a UTF-16 file; for an ANSI file they already are the file's units
    // and are just widened.
    if (encoding_ == Encoding::Utf16Le)
        return AnsiToText(bytes);
    return QString::fromLatin1(bytes);
}

QString ProfileFile::FromUnitsToText(const QString& units) const
{
    if (encoding_ == Encoding::Ansi)
        return AnsiToText(units.toLatin1());
    return units;
}

QByteArray ProfileFile::FromUnitsToAnsi(const QString& units) const
{
    if (encoding_ == Encoding::Utf16Le)
        return TextToAnsi(units);
    return units.toLatin1();
}

std::optional<QString> ProfileFile::Value(QStringView section, QStringView key) const
{
    const auto units = UnitsValue(ToUnits(section), ToUnits(key));
    if (!units)
        return std::nullopt;
    return FromUnitsToText(*units);
}

void ProfileFile::SetValue(QStringView section, QStringView key, QStringView value)
{
    // The encoding must be settled before ToUnits runs, because it selects the conversion.
    if (encoding_ == Encoding::Unknown)
        encoding_ = Encoding::Utf16Le;
    SetUnitsValue(ToUnits(section), ToUnits(key), ToUnits(value));
}

bool ProfileFile::HasSection(QStringView section) const
{
    return FindSection(ToUnits(section)) >= 0;
}

void ProfileFile::AddSection(QStringView section)
{
    if (encoding_ == Encoding::Unknown)
        encoding_ = Encoding::Utf16Le;
    const QString units = ToUnits(section);
    // The search comes before any change to the list, so a section that exists leaves the profile
    // as it was, apart from an Unknown encoding, which is settled above.
    if (FindSection(units) >= 0)
        return;
    const QString crLf = u"\r\n"_s;
    if (!lines_.empty() && lines_.back().end.isEmpty())
        lines_.back().end = crLf;
    lines_.push_back(ParseLine(u'[' + units + u']', crLf));
}

void ProfileFile::RemoveValue(QStringView section, QStringView key)
{
    const int sectionLine = FindSection(ToUnits(section));
    if (sectionLine < 0)
        return;
    const int keyLine = FindKey(sectionLine, ToUnits(key));
    if (keyLine >= 0)
        lines_.erase(lines_.begin() + keyLine);
}

void ProfileFile::RemoveSection(QStringView section)
{
    const int sectionLine = FindSection(ToUnits(section));
    if (sectionLine < 0)
        return;
    // The range runs from the header up to the next header or the end of the file, so comments and
    // blank lines in between go with the section.
    auto end = lines_.begin() + sectionLine + 1;
    while (end != lines_.end() && end->kind != LineKind::Section)
        ++end;
    lines_.erase(lines_.begin() + sectionLine, end);
}

std::optional<QByteArray> ProfileFile::ValueAnsi(const QByteArray& section, const QByteArray& key) const
{
    const auto units = UnitsValue(ToUnits(section), ToUnits(key));
    if (!units)
        return std::nullopt;
    return FromUnitsToAnsi(*units);
}

void ProfileFile::SetValueAnsi(const QByteArray& section, const QByteArray& key, const QByteArray& value)
{
    if (encoding_ == Encoding::Unknown)
        encoding_ = Encoding::Ansi;
    SetUnitsValue(ToUnits(section), ToUnits(key), ToUnits(value));
}

int ProfileValueToInt(QStringView value, int defaultValue)
{
    // Only a truly empty value takes the default; one without digits, such as "abc", passes
    // through the loops and gives 0.
    if (value.isEmpty())
        return defaultValue;
    qsizetype pos = 0;
    while (pos < value.size() && IsBlank(value[pos]))
        ++pos;
    bool negative = false;
    if (pos < value.size() && (value[pos] == u'-' || value[pos] == u'+')) {
        negative = value[pos] == u'-';
        ++pos;
    }
    // Unsigned arithmetic makes overflow wrap instead of being undefined: "4294967297" gives 1.
    // For "-5" the digits give 5 and 0u - 5 becomes -5 in the cast.
    quint32 number = 0;
    while (pos < value.size() && value[pos] >= u'0' && value[pos] <= u'9') {
        number = number * 10 + static_cast<quint32>(value[pos].unicode() - u'0');
        ++pos;
    }
    if (negative)
        number = 0u - number;
    return static_cast<int>(number);
}

QString GetPrivateProfileString(QStringView section, QStringView key, QStringView defaultText, const QString& path,
                                int bufferChars)
{
    // The load result is not checked here, so a file that cannot be read gives the default, just
    // as an absent key does.
    const auto value = ProfileFile::Load(path).Value(section, key);
    QString result = value ? *value : QString();
    if (!value) {
        qsizetype end = defaultText.size();
        while (end > 0 && IsBlank(defaultText[end - 1]))
            --end;
        result = defaultText.left(end).toString();
    }
    // One place is left for the terminator a buffer would need: with bufferChars 5, "abcdef"
    // becomes "abcd", and with 1 the result is empty. Zero or less means no limit. The default is
    // cut in the same way.
    if (bufferChars > 0 && result.size() > bufferChars - 1)
        result.truncate(bufferChars - 1);
    return result;
}

int GetPrivateProfileInt(QStringView section, QStringView key, int defaultValue, const QString& path)
{
    const auto value = ProfileFile::Load(path).Value(section, key);
    return value ? ProfileValueToInt(*value, defaultValue) : defaultValue;
}

bool WritePrivateProfileString(QStringView section, QStringView key, QStringView value, const QString& path)
{
    bool readable = true;
    ProfileFile profile = ProfileFile::Load(path, &readable);
    // Load returns an empty profile on failure, and saving that would replace the file's content
    // with this one key.
    if (!readable)
        return false;
    profile.SetValue(section, key, value);
    return profile.Save(path);
}

QByteArray GetPrivateProfileStringAnsi(const QByteArray& section, const QByteArray& key, const QByteArray& defaultText,
                                       const QString& path, int bufferBytes)
{
    const auto value = ProfileFile::Load(path).ValueAnsi(section, key);
    QByteArray result;
    if (value) {
        result = *value;
    } else {
        qsizetype end = defaultText.size();
        while (end > 0 && (defaultText[end - 1] == ' ' || defaultText[end - 1] == '\t'))
            --end;
        result = defaultText.left(end);
    }
    // The limit counts bytes here, so a two-byte character takes two places.
    if (bufferBytes > 0 && result.size() > bufferBytes - 1)
        result.truncate(bufferBytes - 1);
    return result;
}

int GetPrivateProfileIntAnsi(const QByteArray& section, const QByteArray& key, int defaultValue, const QString& path)
{
    const auto value = ProfileFile::Load(path).ValueAnsi(section, key);
    // Widening each byte to one character is enough, since blanks, signs and digits are all ASCII.
    return value ? ProfileValueToInt(QString::fromLatin1(*value), defaultValue) : defaultValue;
}

bool WritePrivateProfileStringAnsi(const QByteArray& section, const QByteArray& key, const QByteArray& value,
                                   const QString& path)
{
    bool readable = true;
    ProfileFile profile = ProfileFile::Load(path, &readable);
    if (!readable)
        return false;
    profile.SetValueAnsi(section, key, value);
    return profile.Save(path);
}

}  // namespace platform
