/*
 * Holds ini sections as text while values change, or passes each value straight to the profile
 * functions, depending on the mode given at construction. In memory, LoadIniSections has to come
 * first: it fills the texts and notes whether the file was read whole. WriteIniValueDirect then
 * edits lines inside those texts, and WriteIniSections joins them into one file. That last write
 * is refused without a complete load, so a failed read does not cost the user the old settings.
 */
#include "app/ini_sections.h"

#include "platform/code_page_932.h"
#include "platform/file.h"
#include "platform/profile.h"

using namespace Qt::StringLiterals;

namespace {

const QString kCrLf = u"\r\n"_s;
const std::array<QString, 3> kSectionNames = {u"Settings"_s, u"Mailer"_s, u"Recent File List"_s};

QString HeaderLine(const QString& name)
{
    return u'[' + name + u']';
}

QString DecodeProfile(const QByteArray& bytes)
{
    // FF FE marks UTF-16LE. Each later pair is joined low byte first, so 41 00 gives 0x0041; an
    // odd last byte is dropped.
    if (bytes.size() >= 2 && uchar(bytes[0]) == 0xFF && uchar(bytes[1]) == 0xFE) {
        QString text;
        text.reserve((bytes.size() - 2) / 2);
        for (qsizetype i = 2; i + 1 < bytes.size(); i += 2)
            text += QChar(char16_t(uchar(bytes[i]) | (uchar(bytes[i + 1]) << 8)));
        return text;
    }
    // A profile without the mark is in the ANSI code page, as the profile functions read it.
    return platform::Cp932BytesToString(bytes);
}

QByteArray EncodeProfile(const QString& text)
{
    QByteArray bytes;
    bytes.reserve(2 + text.size() * 2);
    bytes.append('\xFF').append('\xFE');
    for (const QChar c : text)
        bytes.append(char(c.unicode() & 0xFF)).append(char(c.unicode() >> 8));
    return bytes;
}

// Lines as a list, each without its line end: a CR LF, a lone CR or a lone LF ends a line, so
// that a profile edited with other line ends still has its sections found.
QStringList SplitLines(const QString& text)
{
    QString normal = text;
    normal.replace(kCrLf, u"\n"_s).replace(u'\r', u'\n');
    QStringList lines = normal.split(u'\n');
    // A closing line end leaves an empty last piece that is no line of its own.
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

bool IsHeaderOf(QStringView line, const QString& name)
{
    return line.trimmed().compare(HeaderLine(name), Qt::CaseInsensitive) == 0;
}

// Where the value of key starts in a line ("key=value", blanks around the key allowed as the
// profile functions allow them); -1 when the line does not name the key.
qsizetype ValueStart(QStringView line, const QString& key)
{
    // For the key "Key", the line "  Key = 5" has its key end at 5 and "=" at 6, so the result is
    // 7 and the blank before the 5 belongs to the value. "KeyTwo=1" stops at the "T" and gives -1.
    const QStringView trimmed = line.trimmed();
    if (!trimmed.startsWith(key, Qt::CaseInsensitive))
        return -1;
    const qsizetype keyEnd = line.indexOf(trimmed) + key.size();
    qsizetype at = keyEnd;
    while (at < line.size() && (line[at] == u' ' || line[at] == u'\t'))
        ++at;
    return at < line.size() && line[at] == u'=' ? at + 1 : -1;
}

}  // namespace

IniSections::IniSections(const QString& profilePath, bool inMemory) : profilePath_(profilePath), inMemory_(inMemory)
{
    for (std::size_t i = 0; i < texts_.size(); ++i)
        texts_[i] = HeaderLine(kSectionNames[i]) + kCrLf;
}

bool IniSections::LoadIniSections()
{
    // Starting from the bare headers keeps a second load from adding the lines twice.
    for (std::size_t i = 0; i < texts_.size(); ++i)
        texts_[i] = HeaderLine(kSectionNames[i]) + kCrLf;
    loaded_ = true;
    readable_ = true;
    if (!inMemory_)
        return true;

    platform::File file;
    if (!file.open(profilePath_, platform::File::Mode::Read)) {
        // A profile that does not exist yet counts as read, so the final write can create it;
        // other open errors block that write.
        readable_ = file.error() == platform::FileError::NotFound;
        return readable_;
    }
    const qint64 length = file.length();
    if (length < 0 || length > kLargestProfileBytes) {
        readable_ = false;
        return false;
    }
    QByteArray bytes(length, Qt::Uninitialized);
    if (file.read(bytes.data(), length) != length) {
        readable_ = false;
        return false;
    }

    const QStringList lines = SplitLines(DecodeProfile(bytes));
    for (std::size_t i = 0; i < texts_.size(); ++i) {
        // The first matching header wins, and its lines run up to the next one that begins with a
        // bracket. A section not found keeps its bare header.
        qsizetype at = 0;
        while (at < lines.size() && !IsHeaderOf(lines[at], kSectionNames[i]))
            ++at;
        if (at == lines.size())
            continue;
        for (++at; at < lines.size() && !lines[at].trimmed().startsWith(u'['); ++at)
            texts_[i] += lines[at] + kCrLf;
    }
    return true;
}

bool IniSections::WriteIniValueDirect(const QString& section, const QString& key, const QString& text)
{
    // A line break would end the value early and leave the rest as lines of their own.
    qsizetype cut = text.size();
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == u'\r' || text[i] == u'\n') {
            cut = i;
            break;
        }
    }
    const QString stored = text.first(cut);
    if (!inMemory_)
        return platform::WritePrivateProfileString(section, key, stored, profilePath_);

    QString* sectionText = nullptr;
    if (section.compare(kSectionNames[SettingsSection], Qt::CaseInsensitive) == 0)
        sectionText = &texts_[SettingsSection];
    else if (section.compare(kSectionNames[MailerSection], Qt::CaseInsensitive) == 0)
        sectionText = &texts_[MailerSection];
    if (!sectionText)
        return true;

    // The header line is skipped: a key never stands there.
    qsizetype lineStart = sectionText->indexOf(kCrLf);
    // lineStart stands on the CR LF before the next line. In "[Mailer]" CR LF "A=1" CR LF it goes
    // from 8 to 10, the line ends at 13 and the value is the one character at 12. With the header
    // alone, 8 + 2 equals the size and the loop is skipped.
    while (lineStart >= 0 && lineStart + 2 < sectionText->size()) {
        lineStart += 2;
        qsizetype lineEnd = sectionText->indexOf(kCrLf, lineStart);
        if (lineEnd < 0)
            lineEnd = sectionText->size();
        const QStringView line = QStringView(*sectionText).sliced(lineStart, lineEnd - lineStart);
        const qsizetype valueAt = ValueStart(line, key);
        if (valueAt >= 0) {
            // The line is a view into the section text, so it must not be used once the
            // replacement has changed that text.
            if (line.sliced(valueAt) != stored)
                sectionText->replace(lineStart + valueAt, lineEnd - lineStart - valueAt, stored);
            return true;
        }
        lineStart = lineEnd;
    }
    if (!sectionText->endsWith(kCrLf))
        *sectionText += kCrLf;
    *sectionText += key + u'=' + stored + kCrLf;
    return true;
}

bool IniSections::WriteIniInt(const QString& section, const QString& key, int value)
{
    return WriteIniValueDirect(section, key, QString::number(value));
}

bool IniSections::WriteIniSections()
{
    if (!inMemory_)
        return true;
    // Before a load the texts hold bare headers, and writing them would wipe the profile's values.
    if (!loaded_ || !readable_)
        return false;
    QString whole;
    for (std::size_t i = 0; i < texts_.size(); ++i) {
        QString text = texts_[i];
        // A loaded section keeps the blank line that stood before the next header. Cutting it here
        // and adding one below keeps the gap at one line instead of growing with every save.
        while (text.endsWith(u'\r') || text.endsWith(u'\n'))
            text.chop(1);
        whole += text + kCrLf;
        if (i + 1 < texts_.size())
            whole += kCrLf;
    }
    const QByteArray bytes = EncodeProfile(whole);
    platform::FileReplacement replacement;
    return replacement.begin(profilePath_) && replacement.content().write(bytes.constData(), bytes.size())
           && replacement.commit();
}
