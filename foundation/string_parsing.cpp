/*
 * Reads numbers, dates, fields and header values out of texts, reduces HTML to plain text and
 * builds macro arguments. Most functions stand alone and report input they cannot use through
 * their result: an empty string, the caller's default or the current time. The state shared here
 * is the hook object behind the seam, which the macro functions fetch on each call, so a newly
 * installed one takes effect at once. HtmlToPlainText is the one longer path; it runs the HTML
 * helpers in an order that matters.
 */
#include "foundation/string_parsing.h"

#include "foundation/account_paths.h"
#include "foundation/address_text.h"
#include "foundation/line_ends.h"
#include "foundation/text_search.h"
#include "platform/seam.h"

#include <QDate>

#include <array>
#include <ctime>
#include <limits>

using namespace Qt::StringLiterals;

namespace {

constexpr QChar kIdeographicSpace = QChar(0x3000);

// Narrower than QChar::isDigit, which also accepts digits of other scripts; for those, subtracting
// '0' would not give the digit's value.
bool isAsciiDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

int hexDigitValue(QChar c)
{
    if (isAsciiDigit(c))
        return c.unicode() - u'0';
    if (c >= u'a' && c <= u'f')
        return c.unicode() - u'a' + 10;
    if (c >= u'A' && c <= u'F')
        return c.unicode() - u'A' + 10;
    return -1;
}

// The digit value of an ASCII or a full-width digit, -1 for anything else.
int digitValue(QChar c)
{
    if (isAsciiDigit(c))
        return c.unicode() - u'0';
    if (c.unicode() >= 0xFF10 && c.unicode() <= 0xFF19)
        return c.unicode() - 0xFF10;
    return -1;
}

// Cuts U+0020 only. QString::trimmed would also take TABs, line breaks and ideographic spaces,
// which callers here keep or handle themselves.
QString trimBlanks(const QString& text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && text[begin] == u' ')
        ++begin;
    while (end > begin && text[end - 1] == u' ')
        --end;
    return text.mid(begin, end - begin);
}

// The base class object handed to the seam; its font conversions report false and an empty string.
MacroLanguageHooks noMacroLanguageHooks;
platform::Seam<MacroLanguageHooks> macroLanguageHooksSeam{"MacroLanguageHooks", &noMacroLanguageHooks};

QString escapeForMacro(const QString& text)
{
    return macroLanguageHooksSeam.Get()->EscapeText(text);
}

// MacroArgInt and MacroArgBool append it each time, the string forms only when more arguments
// follow.
const QString kMacroSeparator = u" , "_s;

constexpr qsizetype kLocationHeadLength = 2048;

// The text with its line breaks removed: CR LF first, then a lone CR, then a lone LF.
QString removeLineBreaks(QString text)
{
    text.remove(u"\r\n"_s);
    text.remove(u'\r');
    text.remove(u'\n');
    return text;
}

// Outside "<pre>" ... "</pre>" sections the line breaks go (HTML does not show them); each
// section is kept as it stands, tags included.
QString convertPreBlocks(const QString& html)
{
    QString result;
    qsizetype pos = 0;
    for (;;) {
        // Each round handles the text before one section and the section itself. An opening tag
        // without a closing one ends the loop, and its text then loses its line breaks like the
        // rest.
        const qsizetype open = FindNoCaseFrom(html, pos, u"<pre>");
        const qsizetype close = open < 0 ? -1 : FindNoCaseFrom(html, open, u"</pre>");
        if (open < 0 || close < 0)
            break;
        result += removeLineBreaks(html.mid(pos, open - pos));
        // 6 is the length of "</pre>", so the copy includes the closing tag and the next search
        // starts right behind it.
        result += QStringView(html).mid(open, close + 6 - open);
        pos = close + 6;
    }
    return result + removeLineBreaks(html.mid(pos));
}

// Every part from the start pattern through the end pattern removed (without regard to case); an
// unterminated part stays.
QString removeBetween(const QString& text, QStringView start, QStringView end)
{
    if (text.isEmpty() || start.isEmpty() || end.isEmpty())
        return {};
    QString result;
    qsizetype pos = 0;
    for (;;) {
        // pos equals the text's length when a removed part ended the text; the test avoids a
        // search from there.
        const qsizetype from = pos < text.size() ? FindNoCaseFrom(text, pos, start) : -1;
        // The search for the end starts behind the start pattern, so the two cannot overlap. In
        // "x<style>a</style>y" from is 1 and to is 9; pos moves to 17 and "xy" remains.
        const qsizetype to = from < 0 ? -1 : FindNoCaseFrom(text, from + start.size(), end);
        if (from < 0 || to < 0) {
            result += QStringView(text).mid(pos);
            return result;
        }
        result += QStringView(text).mid(pos, from - pos);
        pos = to + end.size();
    }
}

// "&amp;lt;" becomes "&lt;" and stays so, because the pass for "&lt;" is over by then. "&nbsp;"
// becomes an ordinary blank, which a later trim can remove.
QString decodeCharacterReferences(const QString& text)
{
    // "&amp;" last, so that an escaped escape decodes one level only.
    static constexpr std::pair<QStringView, QStringView> kReferences[] = {
        {u"&lt;", u"<"},  {u"&gt;", u">"},   {u"&quot;", u"\""}, {u"&#60;", u"<"},  {u"&#62;", u">"},
        {u"&#38;", u"&"}, {u"&#34;", u"\""}, {u"&#39;", u"'"},   {u"&nbsp;", u" "}, {u"&amp;", u"&"},
    };
    QString result = text;
    for (const auto& [reference, character] : kReferences)
        result = ReplaceAllNoCase(result, reference, character);
    return result;
}

}  // namespace

// Reading stops at the first character that is no digit, so "12abc" gives 12, and a text without
// digits reads as 0. The default is returned only when the number lies outside min to max: "abc"
// with 1 to 10 gives the default, with 0 to 10 it gives 0. A min greater than max switches the
// range test off.
int ParseIntInRange(const QString& text, int min, int max, int defaultValue)
{
    // Read as the run-time library's long conversion does, except that a leading zero stays
    // decimal: values typed by hand such as "08" or "09" mean eight and nine.
    qsizetype i = 0;
    const qsizetype n = text.size();
    while (i < n && (text[i] == u' ' || (text[i] >= u'\t' && text[i] <= u'\r')))
        ++i;
    bool negative = false;
    if (i < n && (text[i] == u'+' || text[i] == u'-')) {
        negative = text[i] == u'-';
        ++i;
    }
    int base = 10;
    // The prefix counts only when a hexadecimal digit follows; "0x" alone reads as decimal 0 and
    // stops at the x.
    if (i + 2 < n && text[i] == u'0' && (text[i + 1] == u'x' || text[i + 1] == u'X')
        && hexDigitValue(text[i + 2]) >= 0) {
        base = 16;
        i += 2;
    }
    qint64 value = 0;
    for (; i < n; ++i) {
        const int digit = base == 16 ? hexDigitValue(text[i]) : (isAsciiDigit(text[i]) ? text[i].unicode() - u'0' : -1);
        if (digit < 0)
            break;
        value = value * base + digit;
        // Capped at 2147483648 after each digit, so a long run cannot overflow the 64-bit value.
        // The cap is one above the largest int because the smallest int, once negated, needs it; a
        // positive value is brought down to 2147483647 below.
        if (value > qint64(std::numeric_limits<int>::max()) + 1)
            value = qint64(std::numeric_limits<int>::max()) + 1;
    }
    if (negative)
        value = -value;
    const int result
        = int(qBound(qint64(std::numeric_limits<int>::min()), value, qint64(std::numeric_limits<int>::max())));
    if (min > max || (result >= min && result <= max))
        return result;
    return defaultValue;
}

// The comparison regards case: apart from the empty text, "FALSE" and "0", everything counts as
// true, "false" included.
bool IsTrueString(const QString& text)
{
    return !(text.isEmpty() || text == u"FALSE" || text == u"0");
}

QString IntToDecimalString(int n)
{
    return QString::number(n);
}

QString Int64ToString(qint64 number)
{
    return QString::number(number);
}

QString BoolToTrueFalse(bool flag)
{
    return flag ? u"TRUE"_s : u"FALSE"_s;
}

// Each run of ASCII or full-width digits is one group and whatever stands between is a separator,
// so "2024/3/5" and "2024-03-05" read alike. The order is year, month, day, then hour, minute,
// second, taken as local time. A text that does not fit gives the current time, so the caller
// cannot tell failure from a real "now".
qint64 ParseTimeText(const QString& text)
{
    const qint64 now = std::time(nullptr);
    std::array<qint64, 10> groups{};
    int count = 0;
    bool inGroup = false;
    for (QChar c : text) {
        const int digit = digitValue(c);
        if (digit < 0) {
            inGroup = false;
            continue;
        }
        if (!inGroup) {
            if (count == int(groups.size()))
                return now;  // more groups than are ever looked at: not a date
            groups[count++] = 0;
            inGroup = true;
        }
        // Cap long runs so that they stay invalid instead of overflowing.
        groups[count - 1] = std::min<qint64>(groups[count - 1] * 10 + digit, 1'000'000);
    }
    // Three groups are a date at midnight, six a date with its time.
    if (count != 3 && count != 6)
        return now;
    qint64 year = groups[0];
    // Two-digit years turn at 70: 69 becomes 2069 and 70 becomes 1970.
    if (year < 100)
        year += year < 70 ? 2000 : 1900;
    const qint64 month = groups[1];
    const qint64 day = groups[2];
    const qint64 hour = count == 6 ? groups[3] : 0;
    const qint64 minute = count == 6 ? groups[4] : 0;
    const qint64 second = count == 6 ? groups[5] : 0;
    // Hour, minute and second need no lower bound: a minus sign is only a separator, so no group
    // is negative.
    if (year < 1970 || year > 3000 || month < 1 || month > 12 || day < 1 || day > 31 || hour > 23 || minute > 59
        || second > 59)
        return now;
    // tm_year counts from 1900 and tm_mon from 0, so 2024/3/5 is stored as 124, 2 and 5.
    std::tm local{};
    local.tm_year = int(year - 1900);
    local.tm_mon = int(month - 1);
    local.tm_mday = int(day);
    local.tm_hour = int(hour);
    local.tm_min = int(minute);
    local.tm_sec = int(second);
    local.tm_isdst = -1;  // the platform decides whether daylight saving applies
    const std::time_t formed = std::mktime(&local);
    return formed == std::time_t(-1) ? now : qint64(formed);
}

// A length of 70 gives 70 / 7 + 10 = 20. With isPath the length is the size of the file named by
// the text; an empty text gives 10 either way.
qsizetype EstimateCountFromLength(const QString& text, bool isPath)
{
    const qint64 length = (isPath && !text.isEmpty()) ? GetFileSizeStatusLocked(text) : text.size();
    return qsizetype(length / 7 + 10);
}

// A month outside 1 to 12 gives 0. QDate knows the leap years: February has 29 days in 2024 and 28
// in 2023.
int DaysInMonth(int year, int month)
{
    if (month < 1 || month > 12)
        return 0;
    if (month == 12)
        return 31;
    return QDate(year, month, 1).daysInMonth();
}

// Fields count from 0 and keep their quotes: field 1 of a,"b,c",d is "b,c" with both quotes. A
// field the line does not have gives an empty string, just as an empty field does.
QString GetCsvField(const QString& line, int n)
{
    if (n < 0 || line.isEmpty())
        return {};
    int field = 0;
    qsizetype start = 0;
    bool quoted = false;
    // Runs one step past the last character so that the end of the line closes the last field; end
    // is tested before line[i] is read.
    for (qsizetype i = 0; i <= line.size(); ++i) {
        const bool end = i == line.size();
        if (!end && line[i] == u'"') {
            quoted = !quoted;
            continue;
        }
        if (end || (line[i] == u',' && !quoted)) {
            if (field == n)
                return line.mid(start, i - start);
            ++field;
            start = i + 1;
        }
    }
    return {};
}

// Adds only the quote that is missing at either end, so a field already in quotes comes back
// unchanged. Quotes inside the text are not doubled.
QString QuoteFieldIfHasComma(const QString& text)
{
    if (!text.contains(u','))
        return text;
    QString result = text;
    if (!result.startsWith(u'"'))
        result.prepend(u'"');
    if (!text.endsWith(u'"'))
        result.append(u'"');
    return result;
}

// An empty string keeps its place: "a", "" and "b" joined with a comma give "a,,b".
QByteArray JoinWithSeparator(std::span<const QByteArray> strings, char separator)
{
    QByteArray result;
    for (size_t i = 0; i < strings.size(); ++i) {
        if (i > 0)
            result.append(separator);
        result.append(strings[i]);
    }
    return result;
}

// start may lie anywhere in a line, and a negative one counts as 0. Without a CR LF at or after it
// there is no next line and the result is empty.
QString GetTextAfterLine(const QString& text, qsizetype start)
{
    if (start < 0)
        start = 0;
    if (start >= text.size())
        return {};
    const qsizetype lineEnd = text.indexOf(u"\r\n", start);
    if (lineEnd < 0)
        return {};
    return text.mid(lineEnd + 2);
}

QString GetLastLineOfBytes(const char* bytes, qsizetype n)
{
    if (!bytes || n <= 0)
        return {};
    QByteArrayView view(bytes, n);
    // A final line break is cut first; otherwise the search below would find it and the last line
    // would be empty. "a" CR LF "b" CR LF gives "b".
    if (view.endsWith("\r\n"))
        view.chop(2);
    const qsizetype lineEnd = view.lastIndexOf("\r\n");
    if (lineEnd < 0)
        return MakeStringFromMbcs(bytes, n);
    return MakeStringFromMbcs(bytes + lineEnd + 2, view.size() - lineEnd - 2);
}

QString ReplaceFirstTab(const QString& text, const QString& insert)
{
    const qsizetype tab = text.indexOf(u'\t');
    if (tab < 0)
        return text;
    return text.left(tab) + insert + text.mid(tab + 1);
}

QString ParseNameAndNumber(const QString& text, int& number)
{
    number = -1;
    // The last colon divides, so the name may hold colons itself: "a:b:25" gives "a:b" and 25. A
    // colon in first place would leave no name and is refused.
    const qsizetype colon = text.lastIndexOf(u':');
    if (colon <= 0)
        return {};
    const qsizetype digits = text.size() - colon - 1;
    // Seven digits reach 9999999 at most, so value cannot overflow an int.
    if (digits < 1 || digits > 7)
        return {};
    int value = 0;
    for (qsizetype i = colon + 1; i < text.size(); ++i) {
        if (!isAsciiDigit(text[i]))
            return {};
        value = value * 10 + (text[i].unicode() - u'0');
    }
    number = value;
    return text.left(colon);
}

QString GetLocationHeader(const QString& response)
{
    // Only the first 2048 characters are looked at; the blank line that ends the head must lie
    // within them, or the result is empty.
    const QString head = NormalizeLineEndsString(response.left(kLocationHeadLength));
    const qsizetype headEnd = head.indexOf(u"\r\n\r\n");
    if (headEnd < 0)
        return {};
    // Field names are compared without regard to case, as HTTP defines them.
    const QString header = head.left(headEnd + 2);
    // The leading CR LF ties the name to the start of a line and leaves out the first line of the
    // response. header keeps the CR LF of its last field, so the search for the value's end finds
    // one even there.
    const qsizetype field = FindNoCase(header, u"\r\nLocation:");
    if (field < 0)
        return {};
    // 11 is the length of CR LF plus "Location:".
    const qsizetype valueStart = field + 11;
    const qsizetype valueEnd = header.indexOf(u"\r\n", valueStart);
    QStringView value = QStringView(header).mid(valueStart, valueEnd - valueStart);
    while (!value.isEmpty() && (value.front() == u' ' || value.front() == u'\t'))
        value = value.mid(1);
    while (!value.isEmpty() && (value.back() == u' ' || value.back() == u'\t'))
        value.chop(1);
    return value.toString();
}

QString ExtractHttpSchemeAndHost(const QString& text, qsizetype& position)
{
    position = 0;
    const qsizetype begin = text.indexOf(u"http://");
    if (begin < 0)
        return {};
    for (qsizetype i = begin + 7; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == u' ' || c == u'/' || c == kIdeographicSpace || c == u'\r' || c == u'\n' || c == u'\t' || c == u'"') {
            position = begin;
            return text.mid(begin, i - begin + (c == u'/' ? 1 : 0));
        }
    }
    return {};
}

bool HasAddressSeparatorComma(const QString& text)
{
    // A quoted string or a comment counts as one piece only when it is closed later; an unclosed
    // quote or parenthesis is an ordinary character.
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text[i];
        if (c == u'"') {
            // Jumps to the closing quote, and the loop's own step moves past it. Without one
            // indexOf gives -1, i stays, and commas further on count.
            const qsizetype close = text.indexOf(u'"', i + 1);
            if (close > i)
                i = close;
        } else if (c == u'(') {
            // Nested comments are counted: in "(a,(b),c)" depth goes 1, 2, 1, 0, so both commas
            // are passed over. If j reaches n the parenthesis was never closed and i stays where
            // it is.
            int depth = 0;
            qsizetype j = i;
            for (; j < n; ++j) {
                if (text[j] == u'(')
                    ++depth;
                else if (text[j] == u')' && --depth == 0)
                    break;
            }
            if (j < n)
                i = j;
        } else if (c == u',') {
            return true;
        }
    }
    return false;
}

// One round of blanks, ideographic spaces and blanks again; the last step takes the blanks that
// stood behind the ideographic ones.
QString TrimBlanksAndIdeographicSpaces(const QString& text)
{
    QString result = trimBlanks(text);
    if (!result.contains(kIdeographicSpace))
        return result;
    qsizetype begin = 0;
    qsizetype end = result.size();
    while (begin < end && result[begin] == kIdeographicSpace)
        ++begin;
    while (end > begin && result[end - 1] == kIdeographicSpace)
        --end;
    return trimBlanks(result.mid(begin, end - begin));
}

// Each edge blank is replaced one for one and inner blanks stay: " a b  " with "_" gives "_a b__".
QString ReplaceEdgeBlanks(const QString& text, const QString& replacement)
{
    if (!text.startsWith(u' ') && !text.endsWith(u' '))
        return text;
    qsizetype begin = 0;
    while (begin < text.size() && text[begin] == u' ')
        ++begin;
    qsizetype end = text.size();
    // Stopping at begin keeps a text of blanks alone from being counted from both ends; two blanks
    // give two replacements, not four.
    while (end > begin && text[end - 1] == u' ')
        --end;
    return replacement.repeated(begin) + text.mid(begin, end - begin) + replacement.repeated(text.size() - end);
}

QString InsertAfterIndent(const QString& text, const QString& insert)
{
    qsizetype indent = 0;
    while (indent < text.size() && text[indent] == u' ')
        ++indent;
    if (indent < text.size() && text[indent] == QChar(0x2514))  // the tree branch "└"
        ++indent;
    return text.left(indent) + insert + text.mid(indent);
}

// n limits the characters without the closing NUL, and one place of the buffer is kept for that
// NUL. "abcdef" with n 10 into four places stores "abc" and returns 3. An n of 0 or less stores an
// empty string; an empty buffer is not written to.
qsizetype CopyTruncatedToBuffer(std::span<QChar> buffer, const QString& text, qsizetype n)
{
    if (buffer.empty())
        return 0;
    qsizetype length = (n <= 0 || text.isEmpty()) ? 0 : std::min(text.size(), n);
    length = std::min<qsizetype>(length, qsizetype(buffer.size()) - 1);
    std::copy_n(text.constData(), length, buffer.begin());
    buffer[length] = QChar(0);
    return length;
}

QString HtmlToPlainText(const QString& html, bool preBlocks, bool trimEdges)
{
    if (html.isEmpty())
        return html;
    // The source's own line breaks must go before the tags below put new ones in, or those would
    // be removed as well.
    QString text = preBlocks ? convertPreBlocks(html) : html;
    for (const QStringView lineBreak : {QStringView(u"<br>"), QStringView(u"<p>"), QStringView(u"</p>")})
        text = ReplaceAllNoCase(text, lineBreak, u"\r\n");
    // Style sections go with their content first; stripping the tags alone would leave the style
    // rules in the text.
    text = StripHtmlTags(removeBetween(text, u"<style", u"</style>"));
    // Decoded after the tags are stripped, so that "&lt;b&gt;" ends up as the visible text "<b>"
    // and is not taken for a tag.
    text = decodeCharacterReferences(text);
    return trimEdges ? TrimBlanksAndIdeographicSpaces(text) : text;
}

// The base version leaves the font record untouched and reports false.
bool MacroLanguageHooks::FontFromArguments(const QStringList&, MacroFontRecord&) const
{
    return false;
}

QString MacroLanguageHooks::FontToArguments(const MacroFontRecord&) const
{
    return {};
}

// The macro functions call through this pointer later on, so the object must live for as long as
// it is installed.
MacroLanguageHooks* SetMacroLanguageHooks(MacroLanguageHooks* hooks)
{
    return macroLanguageHooksSeam.Set(hooks);
}

// The separator is always added, so this cannot form the last argument of a call: 5 gives "5 , ".
// The string forms can end a list, with more set to false.
QString MacroArgInt(int n)
{
    return QString::number(n) + kMacroSeparator;
}

QString MacroArgBool(bool flag)
{
    return BoolToTrueFalse(flag) + kMacroSeparator;
}

QString MacroArgString(const QString& text, bool more)
{
    return escapeForMacro(text) + (more ? kMacroSeparator : QString());
}

// The text is escaped before the outer quotes are added, so the escaping does not touch them.
QString MacroArgQuotedString(const QString& text, bool more)
{
    return u'"' + escapeForMacro(text) + u'"' + (more ? kMacroSeparator : QString());
}

bool MacroArgumentsToFontRecord(const QStringList& arguments, MacroFontRecord& font)
{
    return macroLanguageHooksSeam.Get()->FontFromArguments(arguments, font);
}

QString FontRecordToMacroArguments(const MacroFontRecord& font)
{
    return macroLanguageHooksSeam.Get()->FontToArguments(font);
}
