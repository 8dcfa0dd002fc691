/*
 * Holds small text helpers that work only on their arguments, apart from the time zone setting
 * read by the date formatter. The line functions build on SplitLines, which hides how lines ended,
 * so each of them writes its own line ends or none. Where text and byte versions exist side by
 * side, one template does the work and the public functions only convert types and check ranges.
 * AlignLabelValue passes its result through IndentContinuationLines, and ParseFourFields reads its
 * parts with GetDelimitedFieldW.
 */
#include "mail/mail_text_utilities.h"

#include "foundation/date_time.h"
#include "foundation/mailer_settings.h"
#include "foundation/string_parsing.h"
#include "foundation/text_conversions.h"
#include "foundation/text_search.h"
#include "mail/header_fields.h"
#include "platform/code_page_932.h"

#include <QDateTime>
#include <QTimeZone>

#include <algorithm>

namespace {

constexpr qsizetype kFormatterLimit = 1024;

// The lines of a text: split at LF, a CR before the LF dropped; a final line break opens no line.
QList<QStringView> SplitLines(QStringView text)
{
    // The lines are views into the text and are valid only as long as it is. "a CR LF CR LF b LF"
    // gives "a", an empty line and "b".
    QList<QStringView> lines;
    qsizetype pos = 0;
    while (pos < text.size()) {
        qsizetype end = text.indexOf(u'\n', pos);
        const qsizetype next = end < 0 ? text.size() : end + 1;
        if (end < 0)
            end = text.size();
        qsizetype lineEnd = end;
        // A CR is dropped only in front of a LF that was found; one at the very end of the text
        // stays. The check against pos keeps an empty line from reaching back into the line before
        // it.
        if (lineEnd > pos && end < text.size() && text[lineEnd - 1] == u'\r')
            --lineEnd;
        lines.append(text.sliced(pos, lineEnd - pos));
        pos = next;
    }
    return lines;
}

QStringView TrimLeadingWhiteSpace(QStringView text)
{
    qsizetype begin = 0;
    while (begin < text.size() && IsTrimmableSpace(text[begin]))
        ++begin;
    return text.sliced(begin);
}

// Replaces the "%s" codes in turn by the arguments; every other code stays as it is.
QString FormatWithArguments(QStringView format, std::initializer_list<QStringView> arguments)
{
    QString result;
    auto argument = arguments.begin();
    // Only the format is scanned, so a "%s" inside an argument is not replaced. "%s: 5%%" with
    // "Disk" gives "Disk: 5%".
    for (qsizetype i = 0; i < format.size() && result.size() < kFormatterLimit; ++i) {
        if (format[i] == u'%' && i + 1 < format.size()) {
            if (format[i + 1] == u'%') {
                result.append(u'%');
                ++i;
                continue;
            }
            // Once the arguments are used up, a further "%s" is copied as text: "%s %s" with only
            // "a" gives "a %s".
            if (format[i + 1] == u's' && argument != arguments.end()) {
                result.append(*argument++);
                ++i;
                continue;
            }
        }
        result.append(format[i]);
    }
    // The loop checks the length only between steps, so one long argument can pass the limit and
    // has to be cut here.
    result.truncate(kFormatterLimit);
    return result;
}

QString TwoDigits(int value)
{
    return QString::number(value).rightJustified(2, u'0');
}

}  // namespace

QString IntToString(int n)
{
    return IntToDecimalString(n);
}

QString FormatWithOne(QStringView format, QStringView value)
{
    return FormatWithArguments(format, {value});
}

QString FormatWithTwo(QStringView format, QStringView a, QStringView b)
{
    return FormatWithArguments(format, {a, b});
}

bool BufferEndsWith(const char* bytes, qsizetype n, QStringView text)
{
    // The comparison is made in code page 932 bytes, because n counts bytes and a character may
    // take two.
    const QByteArray tail = platform::StringToCp932Bytes(text);
    // Tested before the pointer, so an empty text matches even a null buffer.
    if (tail.isEmpty())
        return true;
    if (bytes == nullptr || n < tail.size())
        return false;
    return QByteArrayView(bytes, n).endsWith(tail);
}

namespace {

template <typename Text, typename View>
Text WithoutControls(View text, bool keepBlanks)
{
    // The blank (32) is the only character that the flag decides; a TAB (9) goes either way.
    const char16_t limit = keepBlanks ? 32 : 33;
    Text result;
    result.reserve(text.size());
    for (const auto c : text) {
        if (header_text::UnitOf(c) >= limit)
            result.append(c);
    }
    return result;
}

}  // namespace

QString RemoveBlanksAndControls(QStringView text, bool keepBlanks)
{
    return WithoutControls<QString>(text, keepBlanks);
}

QByteArray RemoveBlanksAndControlsA(QByteArrayView bytes, bool keepBlanks)
{
    return WithoutControls<QByteArray>(bytes, keepBlanks);
}

QString RemoveChar(QStringView text, QChar c)
{
    QString result = text.toString();
    result.remove(c);
    return result;
}

QString RemoveChars(QStringView text, QStringView set)
{
    if (text.isEmpty() || set.isEmpty())
        return text.toString();
    QString result;
    result.reserve(text.size());
    for (QChar c : text) {
        if (!set.contains(c))
            result.append(c);
    }
    return result;
}

QString RemoveLineBreaksAndTabs(QStringView text, bool keepFinal)
{
    // A single CR, LF or TAB is therefore returned as it is, even without keepFinal.
    if (text.size() < 2)
        return text.toString();
    QString result;
    result.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        const bool lineBreak = c == u'\r' || c == u'\n';
        // What stays is decided by position, not by whether the characters form a pair: "a CR LF b
        // CR LF" becomes "ab CR LF". A TAB in the last two places still goes.
        if (lineBreak && keepFinal && i >= text.size() - 2)
            result.append(c);
        else if (!lineBreak && c != u'\t')
            result.append(c);
    }
    return result;
}

QString RemoveFirstOccurrence(QStringView text, QStringView part)
{
    if (text.isEmpty() || part.isEmpty() || part.size() > text.size())
        return text.toString();
    const qsizetype at = text.indexOf(part);
    if (at < 0)
        return text.toString();
    // Only one occurrence is cut: "abab" without "ab" leaves "ab".
    return text.first(at).toString().append(text.sliced(at + part.size()));
}

QString InsertAt(QStringView text, qsizetype position, QStringView insert)
{
    // first() and sliced() need a position inside the text, so it is clamped before they are
    // called.
    const qsizetype at = std::clamp<qsizetype>(position, 0, text.size());
    return text.first(at).toString().append(insert).append(text.sliced(at));
}

QString UnfoldHeaderLinesKeepSpace(QStringView value, bool addCrLf)
{
    QString result;
    result.reserve(value.size() + 2);
    for (QStringView line : SplitLines(value)) {
        // One character goes and the rest of the indentation stays: "a", then a line of two blanks
        // and "b", gives "a b". The first line is treated the same way.
        if (!line.isEmpty() && (line[0] == u'\t' || line[0] == u' '))
            line = line.sliced(1);
        result.append(line);
    }
    if (addCrLf)
        result.append(u"\r\n");
    return result;
}

QString JoinLinesWithBlank(QStringView text)
{
    QString result;
    result.reserve(text.size());
    const QList<QStringView> lines = SplitLines(text);
    for (qsizetype i = 0; i < lines.size(); ++i) {
        // Empty lines still bring their blank, so "a", an empty line and "b" are joined with two
        // blanks.
        if (i > 0)
            result.append(u' ');
        result.append(TrimWhiteSpace(lines[i]));
    }
    return result;
}

// The last line gets a CR LF even if it had none: "a LF b" with the prefix "> " gives "> a CR LF >
// b CR LF". An empty text has no lines and stays empty.
QString PrefixLines(QStringView text, QStringView prefix)
{
    QString result;
    const QList<QStringView> lines = SplitLines(text);
    result.reserve(text.size() + lines.size() * (prefix.size() + 2));
    for (QStringView line : lines) {
        result.append(prefix);
        result.append(line);
        result.append(u"\r\n");
    }
    return result;
}

QString IndentContinuationLines(QStringView text, int n)
{
    const QList<QStringView> lines = SplitLines(text);
    if (lines.size() < 2 || lines.size() > 200)
        return text.toString();
    // A negative n counts as 0, which still removes the old indentation.
    const QString indent(std::max(n, 0), u' ');
    QString result;
    result.reserve(text.size() + lines.size() * (indent.size() + 2));
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (i > 0) {
            result.append(u"\r\n");
            // Empty lines stay empty and get no trailing blanks. A line of white space alone is
            // not empty and becomes just the indent.
            if (!lines[i].isEmpty()) {
                result.append(indent);
                result.append(TrimLeadingWhiteSpace(lines[i]));
            }
        } else {
            result.append(lines[i]);
        }
    }
    // SplitLines does not show a final line break, so it is put back here, as CR LF even if it was
    // a lone LF.
    if (text.endsWith(u'\n'))
        result.append(u"\r\n");
    return result;
}

QString AlignLabelValue(QStringView value, QStringView label, int width, int indent)
{
    if (width <= label.size())
        return value.toString();
    // The label itself is not in the result; only its length counts. With width 10 and the label
    // "To:" the value gets 7 blanks in front, so it starts in column 10 once the caller has
    // written the label.
    QString result(width - label.size(), u' ');
    result.append(TrimLeadingWhiteSpace(value));
    // The padding survives this step because the first line is left unchanged there.
    if (indent != 0)
        result = IndentContinuationLines(result, indent);
    return result;
}

namespace {

template <typename View, typename Out>
int SplitAtMarker(View text, View marker, Out& fields, int skip, int max)
{
    // Cleared before any return, so a result of 0 never leaves old fields behind.
    fields.clear();
    if (marker.isEmpty() || text.isEmpty() || max <= 0)
        return 0;
    // A text no longer than the marker is taken whole as one field, whether or not it is the
    // marker.
    if (text.size() <= marker.size() && skip <= 0) {
        fields.append(typename Out::value_type(text.data(), text.size()));
        return 1;
    }
    qsizetype pos = 0;
    // With the marker ";" the text "a;b;c" gives "a;", "b;" and "c"; with skip 1 it gives "b;" and
    // "c". A negative skip passes over nothing.
    for (int i = 0; i < skip; ++i) {
        const qsizetype at = text.indexOf(marker, pos);
        if (at < 0)
            return 0;
        pos = at + marker.size();
    }
    int count = 0;
    // A text that ends with the marker gets no empty field after it, and skipping its last marker
    // leaves no fields at all.
    while (count < max && pos < text.size()) {
        const qsizetype at = text.indexOf(marker, pos);
        const qsizetype end = at < 0 ? text.size() : at + marker.size();
        // Each field is a copy, so the list stays valid after the text is gone.
        fields.append(typename Out::value_type(text.data() + pos, end - pos));
        ++count;
        pos = end;
    }
    return count;
}

}  // namespace

int SplitTextAtMarker(QStringView text, qsizetype n, QStringView marker, QStringList& fields, int skip, int max)
{
    return SplitAtMarker(text.first(std::clamp<qsizetype>(n, 0, text.size())), marker, fields, skip, max);
}

int SplitTextAtMarkerA(const char* bytes, qsizetype n, QByteArrayView marker, QList<QByteArray>& fields, int skip,
                       int max)
{
    // Here n must be the true length of the buffer, as there is nothing to clamp it against; the
    // text version limits it to the size of the text.
    const QByteArrayView text = bytes == nullptr || n < 0 ? QByteArrayView() : QByteArrayView(bytes, n);
    return SplitAtMarker(text, marker, fields, skip, max);
}

namespace {

// Unlike SplitAtMarker it leaves the separator out. In "a,b,,d" field 1 is "b", field 2 is empty,
// and field 4 does not exist, which the callers also see as empty.
template <typename View, typename Char>
View DelimitedField(View line, int k, Char separator)
{
    if (k < 0)
        return {};
    qsizetype pos = 0;
    for (int i = 0; i < k; ++i) {
        const qsizetype at = line.indexOf(separator, pos);
        if (at < 0)
            return {};
        pos = at + 1;
    }
    qsizetype end = line.indexOf(separator, pos);
    if (end < 0)
        end = line.size();
    return line.sliced(pos, end - pos);
}

}  // namespace

QByteArray GetDelimitedField(QByteArrayView line, int k, char separator)
{
    return DelimitedField(line, k, separator).toByteArray();
}

QString GetDelimitedFieldW(QStringView line, int k, QChar separator)
{
    return DelimitedField(line, k, separator).toString();
}

QString ExtractBetweenDelimiters(QStringView text, QChar first, QChar second, bool wholeWhenMissing, bool fromLast)
{
    const qsizetype begin = fromLast ? text.lastIndexOf(first) : text.indexOf(first);
    // The search starts behind the first delimiter, so both may be the same character, as with a
    // pair of quotes.
    const qsizetype end = begin < 0 ? -1 : text.indexOf(second, begin + 1);
    if (end < 0)
        return wholeWhenMissing ? text.toString() : QString();
    return text.sliced(begin, end - begin + 1).toString();
}

// The text must not be a view of a or b, because both are overwritten while it is still being
// read.
bool ParseFourFields(QStringView text, QString& a, QString& b, int& number, QString& d)
{
    constexpr QChar kSeparator(0x0001);
    if (text.size() < 2 || !text.contains(kSeparator)) {
        a.clear();
        b.clear();
        number = 0;
        d = text.toString();
        return false;
    }
    a = GetDelimitedFieldW(text, 0, kSeparator);
    b = GetDelimitedFieldW(text, 1, kSeparator);
    // A missing third field, or one that is not a number, gives 0. The result is still true, since
    // only the separator decides that.
    number = GetDelimitedFieldW(text, 2, kSeparator).toInt();
    d = GetDelimitedFieldW(text, 3, kSeparator);
    return true;
}

QString FormatDateTimeByStyle(qint64 time, int style)
{
    QDateTime moment;
    if (AdjustTimeDifference != 0) {
        int biasMinutes = 0;
        GetTimeZoneBias(&biasMinutes);
        // The bias is subtracted here and the result read as UTC, so that Qt adds no offset of its
        // own. A bias of -540 moves the time on by 32400 seconds, which is nine hours.
        moment = QDateTime::fromSecsSinceEpoch(time - qint64(biasMinutes) * 60, QTimeZone::utc());
    } else {
        // Without the setting Qt applies the system time zone, with the offset that held at that
        // moment.
        moment = QDateTime::fromSecsSinceEpoch(time, Qt::LocalTime);
    }
    const QDate date = moment.date();
    const QString year = QString::number(date.year()).rightJustified(4, u'0');
    // The remainder of a negative year is negative in C++, so 100 is added and the remainder taken
    // again: -5 gives 95.
    const QString shortYear = TwoDigits(((date.year() % 100) + 100) % 100);
    const QString month = TwoDigits(date.month());
    const QString day = TwoDigits(date.day());
    const QString clock = TwoDigits(moment.time().hour()) + u':' + TwoDigits(moment.time().minute());
    switch (style) {
    case 1:
        return shortYear + u'/' + month + u'/' + day + u' ' + clock;
    case 2:
        return month + u'/' + day + u'/' + year + u' ' + clock;
    case 3:
        return month + u'/' + day + u'/' + shortYear + u' ' + clock;
    default:
        return year + u'/' + month + u'/' + day + u' ' + clock;
    }
}

// The result is still bytes in the charset of the encoded word and has to be decoded to text
// afterwards. It is never longer than the input.
QByteArray DecodeQEncodingA(QByteArrayView bytes)
{
    QByteArray result;
    result.reserve(bytes.size());
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const char c = bytes[i];
        if (c == '_') {
            result.append(' ');
        } else if (c == '=' && i + 2 < bytes.size() && IsAllHexDigitsA(bytes.sliced(i + 1, 2))) {
            result.append(static_cast<char>(HexDigitValue(bytes[i + 1]) * 16 + HexDigitValue(bytes[i + 2])));
            i += 2;
        } else {
            result.append(c);
        }
    }
    return result;
}

void AddNumberToList(QString& list, int number)
{
    constexpr qsizetype kMaxDigits = 5;
    const QString digits = QString::number(number);
    // A longer number leaves the list unchanged without any notice. A minus sign counts as one of
    // the five characters.
    if (digits.size() > kMaxDigits)
        return;
    // The first number goes in without a blank in front; later ones bring their own separator.
    if (list.isEmpty()) {
        list = digits;
        return;
    }
    // "12" is not in "112 5": a number matches only a whole item of the list.
    for (QStringView item : QStringView(list).split(u' ', Qt::SkipEmptyParts)) {
        if (item == digits)
            return;
    }
    list += u' ' + digits;
}
