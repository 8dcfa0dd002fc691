/*
 * Picks addresses and display names out of mail header text, makes message ids, parses subject
 * tags and markers, and treats URLs and HTML as plain strings. The Extract functions run
 * RemoveQuotedPart and then scanMailAddress; SplitNameAndAddress takes the name from the text
 * around the address found, and the display name lists put each entry through it. QuotedStrings
 * tracks quoting for several helpers and must be asked at rising positions. MapUrlToLocalPath
 * chains SplitUrlHostAndPath and resolveWebSegments. Apart from the counter in MakeUniqueName the
 * functions keep no state between calls, though some read global settings such as RemoveTailDot.
 */
#include "foundation/address_text.h"

#include "foundation/alternation.h"
#include "foundation/char_classes.h"
#include "foundation/file_io.h"
#include "foundation/mailer_settings.h"
#include "foundation/string_lists.h"
#include "foundation/text_search.h"

#include <QDateTime>

#include <algorithm>
#include <atomic>
#include <ctime>
#include <random>

using namespace Qt::StringLiterals;

namespace {

constexpr int kMaxDisplayNames = 10;
constexpr qsizetype kHtmlSniffLength = 10240;
constexpr int kMaxGifMatches = 1000;

bool isAsciiLetterOrDigit(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z') || (u >= u'0' && u <= u'9');
}

// The characters a mail address is made of; square brackets only when a domain literal is
// being looked for.
bool isAddressChar(QChar c, bool acceptBrackets)
{
    if (isAsciiLetterOrDigit(c))
        return true;
    switch (c.unicode()) {
    case u'`':
    case u'@':
    case u'.':
    case u'_':
    case u'-':
    case u'=':
    case u'!':
    case u'#':
    case u'$':
    case u'%':
    case u'&':
    case u'\'':
    case u'*':
    case u'+':
    case u'~':
    case u'/':
    case u'?':
    case u'^':
    case u'{':
    case u'|':
    case u'}':
        return true;
    case u'[':
    case u']':
        return acceptBrackets;
    default:
        return false;
    }
}

// The first address in the text: the first '@' with address characters on both sides (a quoted
// local part counts when the '@' follows a quotation mark), taken backwards and forwards over
// address characters. Trailing full stops are sentence ends, not part of the domain, when
// RemoveTailDot is on.
QString scanMailAddress(const QString& text, bool acceptBrackets)
{
    const qsizetype n = text.size();
    // An '@' that lacks address characters on one side is passed over for the next one. Since '@'
    // is itself an address character, "a@b@c" is taken whole.
    for (qsizetype at = text.indexOf(u'@'); at >= 0; at = text.indexOf(u'@', at + 1)) {
        qsizetype start = at;
        if (at > 0 && text[at - 1] == u'"') {
            // With '@' at index 1 the start index is -1, which Qt counts from the end of the text;
            // the test below discards such a hit. It also refuses an empty pair of marks as a
            // local part.
            const qsizetype open = text.lastIndexOf(u'"', at - 2);
            if (open >= 0 && open < at - 2)
                start = open;
        }
        if (start == at) {
            while (start > 0 && isAddressChar(text[start - 1], acceptBrackets))
                --start;
        }
        qsizetype end = at + 1;
        while (end < n && isAddressChar(text[end], acceptBrackets))
            ++end;
        if (RemoveTailDot) {
            while (end > at + 1 && text[end - 1] == u'.')
                --end;
        }
        if (start < at && end > at + 1)
            return text.mid(start, end - start);
    }
    return {};
}

// Index just past the quoted string that opens at `open`, or -1 when it never closes. A backslash
// takes the character after it into the string (a quoted pair).
qsizetype quotedStringEnd(QStringView text, qsizetype open)
{
    for (qsizetype i = open + 1; i < text.size(); ++i) {
        if (text[i] == u'\\')
            ++i;
        else if (text[i] == u'"')
            return i + 1;
    }
    return -1;
}

// The quoted strings of a text, asked for in order of their opening marks. Once a quotation mark
// finds no close, no later one can (its scan would run as the failed one did), so from there on
// the text is plain: a hostile value full of quotation marks costs one pass, not one per mark.
class QuotedStrings {
public:
    explicit QuotedStrings(QStringView text) : text_(text) {}

    // Index just past the quoted string that opens at i, or -1 when none opens there.
    qsizetype EndAt(qsizetype i)
    {
        // The index must lie within the text. Callers jump to the returned end before they ask
        // again; asked at a closing mark, this would take it for an opening one.
        if (!closedOnesLeft_ || text_[i] != u'"')
            return -1;
        const qsizetype end = quotedStringEnd(text_, i);
        closedOnesLeft_ = end >= 0;
        return end;
    }

private:
    QStringView text_;
    bool closedOnesLeft_ = true;
};

bool isNameMark(QChar c)
{
    return c == u'"' || c == u'<' || c == u'>' || c == u'(' || c == u')';
}

// A name as shown. A quoted string gives its text with the quoted pairs unescaped, its marks kept:
// they belong to the name, not to a comment or the address. Elsewhere the quotation marks, angle
// brackets and comment parentheses go; an unclosed quotation mark is one of them.
QString cleanName(QStringView text)
{
    QString name;
    name.reserve(text.size());
    QuotedStrings quotes(text);
    for (qsizetype i = 0; i < text.size(); ++i) {
        const qsizetype end = quotes.EndAt(i);
        if (end >= 0) {
            // end - 1 is the closing mark. An escaped character stands before it, as
            // quotedStringEnd skips such pairs, so text[j] stays inside the string after the extra
            // step.
            for (qsizetype j = i + 1; j < end - 1; ++j) {
                if (text[j] == u'\\')
                    ++j;
                name += text[j];
            }
            // The loop's own step then moves past the closing mark.
            i = end - 1;
        } else if (!isNameMark(text[i])) {
            name += text[i];
        }
    }
    return TrimWhiteSpace(name).toString();
}

// The first '<' outside quoted strings, or -1.
qsizetype angleOutsideQuotes(QStringView text)
{
    QuotedStrings quotes(text);
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == u'<')
            return i;
        const qsizetype end = quotes.EndAt(i);
        if (end >= 0)
            i = end - 1;
    }
    return -1;
}

// Where the address stands in the display: its first occurrence outside quoted strings (a quoted
// name may spell the address too), else its first occurrence at all.
qsizetype addressPosition(QStringView display, QStringView address)
{
    QuotedStrings quotes(display);
    qsizetype outside = 0;  // a place outside quoted strings, at or before the occurrence
    for (qsizetype at = display.indexOf(address); at >= 0; at = display.indexOf(address, outside)) {
        qsizetype end = -1;
        // The -1 for no quoted string passes this test too and moves on by one character. A string
        // that ends at or before the occurrence is jumped whole; one that runs past it stops the
        // loop short of the occurrence.
        while (outside < at && (end = quotes.EndAt(outside)) <= at)
            outside = end >= 0 ? end : outside + 1;
        if (outside == at)
            return at;
        outside = end;  // the occurrence lies in the quoted string that ends here
    }
    return display.indexOf(address);
}

// The part of a group's text before its list ("Team: a@example.com" names the group, not the
// member): the text through the last colon outside quotes. After an unclosed quotation mark
// nothing counts.
qsizetype groupLabelEnd(QStringView text)
{
    qsizetype end = -1;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == u'"') {
            const qsizetype close = quotedStringEnd(text, i);
            // A colon found before the unclosed mark still counts.
            if (close < 0)
                break;
            i = close - 1;
        } else if (text[i] == u':') {
            end = i + 1;
        }
    }
    return end;
}

using NameSplitter = void (*)(const QString&, QString&, QString&);

QString displayNameOf(const QString& entry, NameSplitter split, bool inList)
{
    QString address;
    QString name;
    split(entry, address, name);
    // The name comes first, then the address, then the entry's own text, so an entry that cannot
    // be split is still shown.
    if (!name.isEmpty())
        return name;
    if (!address.isEmpty())
        return address;
    const QString bare = StripTrailingEmptyAngle(entry);
    return inList ? StripTrailingChar(bare, u')', true) : bare;
}

QString toDisplayNameList(const QString& list, NameSplitter split)
{
    if (!list.contains(u','))
        return displayNameOf(list, split, false);
    QStringList entries;
    // One entry more than is shown is asked for, so that a count of 11 tells that the list goes
    // on. The result then ends in ", " after the tenth name.
    const int count = SplitQuotedList(list, entries, kMaxDisplayNames + 1, true, true);
    if (count == 0)
        return list;
    QStringList names;
    for (int i = 0; i < std::min(count, kMaxDisplayNames); ++i)
        names.append(displayNameOf(entries[i], split, true));
    QString result = names.join(u", "_s);
    if (count > kMaxDisplayNames)
        result += u", "_s;
    return result;
}

QString addressKey(const QString& entry)
{
    const QString address = ExtractMailAddressPlain(entry);
    return address.isEmpty() ? entry : address;
}

bool isAllAsciiDigits(QStringView text)
{
    // Empty text is refused, and digits outside ASCII do not count, unlike with QChar::isDigit.
    return !text.isEmpty() && std::all_of(text.begin(), text.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}

QString trimLeft(QStringView text)
{
    qsizetype i = 0;
    while (i < text.size() && IsTrimmableSpace(text[i]))
        ++i;
    return text.mid(i).toString();
}

// host + path resolved: "." segments dropped, ".." taking back the segment before it but never
// the host. Empty when the host itself is "." or "..".
QString resolveWebSegments(const QString& host, const QString& path)
{
    if (host == u"." || host == u"..")
        return {};
    QStringList kept;
    const QStringList segments = path.split(u'/');
    for (qsizetype i = 0; i < segments.size(); ++i) {
        const QString& segment = segments[i];
        const bool last = i == segments.size() - 1;
        if (segment == u".") {
            // A final "." or ".." names a folder; the empty segment makes the result end in '/',
            // so "/a/." gives "/a/".
            if (last)
                kept.append(QString());
        } else if (segment == u"..") {
            // A path that starts with '/' leaves an empty first segment, which stands for the root
            // and must stay. "/a/../../b" therefore resolves to "/b" and does not climb above the
            // host.
            if (!kept.isEmpty() && !(kept.size() == 1 && kept[0].isEmpty()))
                kept.removeLast();
            if (last)
                kept.append(QString());
        } else {
            kept.append(segment);
        }
    }
    QString joined = kept.join(u'/');
    if (!joined.startsWith(u'/'))
        joined.prepend(u'/');
    return host + joined;
}

}  // namespace

QString ExtractMailAddressPlain(const QString& display)
{
    // Removing the quoted part first keeps an address spelled in a quoted name from being taken
    // for the real one.
    return scanMailAddress(RemoveQuotedPart(display), false);
}

QString ExtractMailAddress(const QString& display)
{
    const QString text = RemoveQuotedPart(display);
    const QString address = scanMailAddress(text, false);
    if (!address.isEmpty() || !text.contains(u"@["))
        return address;
    return scanMailAddress(text, true);
}

void SplitNameAndAddress(const QString& display, QString& address, QString& name)
{
    address.clear();
    name.clear();
    if (display.isEmpty())
        return;
    address = ExtractMailAddressPlain(display);
    if (address.isEmpty()) {
        // With no address, what stands before the first '<' is the name: "Bob <>" gives "Bob".
        const qsizetype angle = angleOutsideQuotes(display);
        name = cleanName(angle >= 0 ? QStringView(display).left(angle) : QStringView(display));
        return;
    }
    // The address was found in text that may have lost its quoted part, so its place has to be
    // looked up again in the full display.
    const qsizetype at = addressPosition(display, address);
    if (at < 0)
        return;
    QStringView before = QStringView(display).left(at);
    QString after = display.mid(at + address.size());
    // A bare address has no name; name stays empty and displayNameOf then shows the address.
    if (before.isEmpty() && after.isEmpty())
        return;
    // Group syntax: the label before the colon and the ';' that ends the group are no name.
    const qsizetype labelEnd = groupLabelEnd(before);
    if (labelEnd >= 0)
        before = before.sliced(labelEnd);
    after.remove(u';');
    const QString nameBefore = cleanName(before);
    after = cleanName(after);
    if (nameBefore.size() > after.size())
        name = nameBefore;
    else if (after.size() > nameBefore.size())
        name = after;
}

void SplitNameAndAddressAlt(const QString& display, QString& address, QString& name)
{
    // Gives what SplitNameAndAddress gives, so ToDisplayNameList and ToDisplayNameList2 come out
    // alike.
    SplitNameAndAddress(display, address, name);
}

QString GetAddressOrText(const QString& display)
{
    const QString address = ExtractMailAddress(display);
    return address.isEmpty() ? display : address;
}

QString GetAddressDomainPart(const QString& address)
{
    const qsizetype at = address.indexOf(u'@');
    // The '@' stays at the front of the result, and MakeMessageIdLine relies on that. Text without
    // '@' comes back whole.
    return at < 0 ? address : address.mid(at);
}

QString LeftOfAt(const QString& address)
{
    const qsizetype at = address.indexOf(u'@');
    return at < 0 ? address : address.left(at);
}

bool IsAddressInList(std::span<const QString> list, const QString& display)
{
    const QString address = ExtractMailAddress(display);
    if (address.isEmpty())
        return false;
    // The address is looked for anywhere in an entry, with case, so entries may carry a display
    // name around it.
    return std::any_of(list.begin(), list.end(), [&](const QString& entry) { return entry.contains(address); });
}

QString RemoveQuotedPart(const QString& display)
{
    const qsizetype open = display.indexOf(u'"');
    if (open < 0)
        return display;
    const qsizetype close = display.indexOf(u'"', open + 1);
    if (close < 0)
        return display;
    // Text that is quoted as a whole is kept, as nothing would be left of it otherwise.
    if (open == 0 && close == display.size() - 1)
        return display;
    // Quoted text without '@' does no harm to the address scan and stays. This also keeps a quoted
    // local part, whose '@' follows the closing mark.
    if (!QStringView(display).mid(open, close - open + 1).contains(u'@'))
        return display;
    if (open == 0)
        return display.mid(close + 1);
    if (close == display.size() - 1)
        return display.left(open);
    // A quoted part with text on both sides is left in place.
    return display;
}

QString StripAngleBrackets(const QString& text)
{
    QStringView view = TrimWhiteSpace(text);
    while (view.startsWith(u'<'))
        view = view.mid(1);
    view = TrimWhiteSpace(view);
    while (view.endsWith(u'>'))
        view.chop(1);
    return view.toString();
}

void StripLeadingAt(QString& text)
{
    if (text.startsWith(u'@'))
        text.remove(0, 1);
}

void StripLeadingOpenMark(QString& text)
{
    if (text.startsWith(u'"') || text.startsWith(u'<') || text.startsWith(u'('))
        text.remove(0, 1);
}

QString ExtractDelimitedInner(const QString& text, QChar open, QChar close, bool wholeWhenNone, bool useLast)
{
    // Marks must have codes below 64, which lets in '"', '(' and '<' but not '['. Other marks give
    // an empty result.
    if (open.unicode() >= 64 || close.unicode() >= 64 || text.isEmpty())
        return {};
    QString inner;
    bool found = false;
    const qsizetype openAt = useLast ? text.lastIndexOf(open) : text.indexOf(open);
    if (openAt >= 0 && openAt != text.size() - 1) {
        // The search starts after the opening mark, so open and close may be the same character.
        const qsizetype closeAt = text.indexOf(close, openAt + 1);
        if (closeAt >= 0) {
            inner = text.mid(openAt, closeAt - openAt + 1);
            found = true;
        }
    }
    if (!found)
        inner = wholeWhenNone ? text : QString();
    // The marks are cut here both for a pair found and for the whole text, so with wholeWhenNone
    // the unclosed "(abc" gives "abc".
    if (inner.startsWith(open))
        inner.remove(0, 1);
    if (!inner.isEmpty() && inner.endsWith(close))
        inner.chop(1);
    return inner;
}

QString StripTrailingEmptyAngle(const QString& text)
{
    if (!text.endsWith(u"<>"))
        return text;
    return TrimWhiteSpaceRight(QStringView(text).chopped(2)).toString();
}

QString ToDisplayNameList(const QString& list)
{
    return toDisplayNameList(list, &SplitNameAndAddress);
}

QString ToDisplayNameList2(const QString& list)
{
    return toDisplayNameList(list, &SplitNameAndAddressAlt);
}

QString NormalizeAddressList2(const QString& list)
{
    return ToDisplayNameList2(list);
}

qsizetype KeepAddressesNotInList(QStringList& array, qsizetype count, std::span<const QString> exclusions)
{
    QStringList excludedKeys;
    for (const QString& exclusion : exclusions)
        excludedKeys.append(addressKey(exclusion));
    count = std::clamp<qsizetype>(count, 0, array.size());
    // The kept entries move to the front in their old order and the excluded ones follow them. The
    // array is not shortened, so the caller must use the returned count; entries past the given
    // count are not touched.
    const auto kept = std::stable_partition(array.begin(), array.begin() + count, [&](const QString& entry) {
        return !excludedKeys.contains(addressKey(entry));
    });
    return kept - array.begin();
}

QString MakeUniqueName(bool withHeader)
{
    static std::atomic<unsigned> counter{0};
    static constexpr char16_t kDigits[] = u"0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
    // Seeded with a counter as well as the time, so that two names made in one second differ.
    std::minstd_rand generator(counter.fetch_add(1) + unsigned(std::time(nullptr)));
    // The name has 25 characters: 14 digits of local time, a full stop and 10 characters drawn
    // from the 36 in kDigits.
    QString name = QDateTime::currentDateTime().toString(u"yyyyMMddHHmmss"_s) + u'.';
    for (int i = 0; i < 10; ++i)
        name += QChar(kDigits[generator() % 36]);
    if (!withHeader)
        return name;
    return u"X-Korvi-MessageId: "_s + name + u"\r\n"_s;
}

QString MakeMessageIdLine(const QString& senderDisplay, const QString& fallbackHost)
{
    const QString address = ExtractMailAddress(senderDisplay);
    QString domain;
    if (address.contains(u'@')) {
        domain = GetAddressDomainPart(address);
    } else {
        QString host = fallbackHost;
        // An angle bracket in the host would break the pair that encloses the id.
        host.replace(u'<', u'x').replace(u'>', u'x');
        domain = u'@' + host;
    }
    return u"Message-Id: <"_s + MakeUniqueName(false) + domain + u">\r\n"_s;
}

bool ParseSubjectTag(const QString& subject, QString& name, QString& number, QString& rest, bool& parenthesised)
{
    name.clear();
    number.clear();
    rest.clear();
    parenthesised = false;
    const QString text = TrimWhiteSpace(subject).toString();
    qsizetype close = -1;
    if (text.startsWith(u'[')) {
        close = text.indexOf(u']');
    } else if (text.startsWith(u'(')) {
        close = text.indexOf(u')');
        parenthesised = true;
    } else {
        return false;
    }
    // On a false return the outputs carry no result: "(abc" fails here with parenthesised already
    // set.
    if (close < 0)
        return false;
    rest = trimLeft(QStringView(text).mid(close + 1));
    // An empty tag "[]" still counts as a tag, with name and number empty.
    if (close <= 1)
        return true;
    const QString inner = TrimWhiteSpace(QStringView(text).mid(1, close - 1)).toString();
    // Digits are taken from the end of the tag. "[list:0012] Hi" gives number "0012", name "list:"
    // and rest "Hi"; the separator is cut below.
    qsizetype digits = inner.size();
    while (digits > 0 && inner[digits - 1].isDigit())
        --digits;
    number = inner.mid(digits);
    if (digits == 0)
        return true;
    name = inner.left(digits);
    // The last character is cut as a separator when a number followed it; a tag such as "[note:]"
    // keeps its colon.
    if (!number.isEmpty() && (name.endsWith(u' ') || name.endsWith(u':') || name.endsWith(u',')))
        name.chop(1);
    name = TrimWhiteSpace(name).toString();
    return true;
}

QString FormatSubjectTag(const QString& subject, int mode)
{
    QString name, number, rest;
    bool parenthesised = false;
    if (!ParseSubjectTag(subject, name, number, rest, parenthesised))
        return subject;
    switch (mode) {
    case 1:
        return rest;
    case 2:
        // The tag is rebuilt without its number: "[list:12] Hi" becomes "[list] Hi".
        return parenthesised ? u"("_s + name + u") "_s + rest : u"["_s + name + u"] "_s + rest;
    default:
        return subject;
    }
}

QString DropSerialTagInReplyPrefix(const QString& subject)
{
    // The shortest serial tag, "[1]", has three characters.
    if (subject.size() < 3)
        return subject;
    static constexpr QStringView kPrefixChars = u"RrEe:^*[() 0123456789";
    for (qsizetype i = 0; i < subject.size(); ++i) {
        const QChar c = subject[i];
        // A '[' right after an 'e' is a reply count as in "Re[2]:", not a serial tag. Such a
        // subject comes back whole, because ']' is no prefix character.
        if (c == u'[' && (i == 0 || (subject[i - 1] != u'E' && subject[i - 1] != u'e'))) {
            const qsizetype close = subject.indexOf(u']', i + 1);
            if (close < 0 || !isAllAsciiDigits(QStringView(subject).mid(i + 1, close - i - 1)))
                return subject;
            // "Re: [0012] Hello" becomes "Re: Hello": the text before the tag stays, and the
            // blanks after it go.
            return subject.left(i) + trimLeft(QStringView(subject).mid(close + 1));
        }
        if (!kPrefixChars.contains(c))
            return subject;
    }
    return subject;
}

QString CutBeforeFromMarker(const QString& text)
{
    const qsizetype marker = text.indexOf(kFromMarker);
    return marker < 0 ? text : text.left(marker);
}

QString JoinWithFromMarker(const QString& text, const QString& sender)
{
    // An earlier marker and its sender are cut first, so a second call replaces the sender instead
    // of adding another.
    QString result = CutBeforeFromMarker(text);
    result.append(kFromMarker);
    return result + sender;
}

QString CutAtFirstBlank(const QString& text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        // Space and the control characters lie below 0x21; a full-width space does not and stays
        // in the text.
        if (text[i].unicode() < 0x21)
            return text.left(i);
    }
    return text;
}

bool StripPercentYPrefix(QString& text)
{
    if (text.size() < 2 || !text.startsWith(u"%y"))
        return false;
    text.remove(0, 2);
    return true;
}

bool ParseMarkerModifiers(QChar marker, QStringView buffer, qsizetype pos, bool& dot, bool& upper, int& consumed)
{
    dot = false;
    upper = false;
    consumed = 0;
    // At least the marker and one flag character must remain from pos on, which also covers a pos
    // past the end.
    if (pos < 0 || buffer.size() - pos < 2 || buffer[pos] != marker)
        return false;
    const auto takeFlag = [&](QChar c) {
        if (c == u'.')
            dot = true;
        else if (c == u'L')
            upper = true;
        else
            return false;
        return true;
    };
    if (!takeFlag(buffer[pos + 1]))
        return false;
    consumed = 2;
    // A second marker with a flag is taken along. With marker '%', "%.%L" sets both flags and
    // consumes 4, while "%.%d" sets dot and consumes 2, leaving "%d" to the caller.
    if (buffer.size() - pos >= 4 && buffer[pos + 2] == marker && (buffer[pos + 3] == u'.' || buffer[pos + 3] == u'L')) {
        takeFlag(buffer[pos + 3]);
        consumed = 4;
    }
    return true;
}

QString FormatNumberText(const QString& number, bool stripZeros, bool toFullWidth)
{
    if (number.isEmpty() || (!stripZeros && !toFullWidth))
        return number;
    const qsizetype signLength = (number.startsWith(u'+') || number.startsWith(u'-')) ? 1 : 0;
    const QStringView digits = QStringView(number).mid(signLength);
    // Text that is not a sign and digits comes back untouched, without widening either.
    if (!isAllAsciiDigits(digits))
        return number;
    QString result = number;
    if (stripZeros) {
        qsizetype zeros = 0;
        // The last digit is spared, so "000" gives "0" and "-0012" gives "-12".
        while (zeros < digits.size() - 1 && digits[zeros] == u'0')
            ++zeros;
        result = number.left(signLength) + digits.mid(zeros).toString();
    }
    return toFullWidth ? ConvertToFullWidth(result) : result;
}

int UrlSchemeKind(const QString& text)
{
    // The schemes are compared with case and https is not among them, so SplitUrlHostAndPath and
    // MapUrlToLocalPath refuse it.
    if (text.startsWith(u"http://"))
        return 1;
    if (text.startsWith(u"ftp://"))
        return 2;
    return 0;
}

bool SplitUrlHostAndPath(const QString& url, QString& host, QString& path)
{
    host.clear();
    path.clear();
    const int kind = UrlSchemeKind(url);
    if (kind == 0)
        return false;
    const qsizetype prefix = kind == 1 ? 7 : 6;
    if (url.size() < prefix + 3)
        return false;
    const qsizetype slash = url.indexOf(u'/', prefix);
    if (slash < 0) {
        host = url.mid(prefix);
        path = u"/"_s;
    } else {
        host = url.mid(prefix, slash - prefix);
        path = url.mid(slash);
    }
    // An empty host fails here although path is already set, so the outputs count only on true.
    return !host.isEmpty();
}

QString MapUrlToLocalPath(const QString& url, const QString& baseFolder, bool asFileUrl)
{
    QString host;
    QString path;
    if (!SplitUrlHostAndPath(url, host, path) || path.isEmpty())
        return {};
    QString relative = resolveWebSegments(host, path);
    if (relative.isEmpty())
        return {};
    // A folder address is stored under a file name. With base "/c/", host "a.jp" and path
    // "/x/../y/" the result is "/c/a.jp/y/index.html".
    if (relative.endsWith(u'/'))
        relative += u"index.html"_s;
    // Nothing is put between the two, so baseFolder has to bring its own trailing separator.
    QString result = baseFolder + relative;
    if (asFileUrl)
        result.prepend(u"file://"_s);
    // The loop covers the whole result, so these characters are replaced in the base folder as
    // well.
    for (QChar& c : result) {
        if (c == u'?' || c == u'*' || c == u'|')
            c = u'$';
    }
    for (qsizetype i = 21; i + 2 < result.size(); ++i) {
        if (result[i] == u':'
            && ((result[i + 1] == u'/' && result[i + 2] == u'/') || (result[i + 1] == u'\\' && result[i + 2] == u'\\')))
            result.replace(i, 3, u"$$$"_s);
    }
    return result;
}

QString UrlBaseFolder(const QString& url)
{
    // Text with no slash at all is returned whole, where UrlFolderPart gives an empty string.
    if (url.endsWith(u'/') || !url.contains(u'/'))
        return url;
    return url.left(url.lastIndexOf(u'/') + 1);
}

QString UrlFolderPart(const QString& url, bool keepSlash)
{
    const qsizetype slash = url.lastIndexOf(u'/');
    if (slash < 0)
        return {};
    return url.left(slash + (keepSlash ? 1 : 0));
}

QString StripUrlFragment(const QString& url)
{
    const qsizetype hash = url.lastIndexOf(u'#');
    // A '#' before the last slash is taken as part of the path and kept.
    if (hash >= 0 && hash > url.lastIndexOf(u'/'))
        return url.left(hash);
    return url;
}

QString GetUrlSchemeAndHost(const QString& url, bool withSlash)
{
    const qsizetype slashes = url.indexOf(u"//");
    if (slashes < 0)
        return {};
    // Without a slash after the host the result is empty; ResolveRelativeUrl handles that case
    // itself.
    const qsizetype slash = url.indexOf(u'/', slashes + 2);
    if (slash < 0)
        return {};
    return url.left(withSlash ? slash + 1 : slash);
}

QString UrlExtension(const QString& url)
{
    if (url.size() <= 1 || url.endsWith(u'/'))
        return {};
    const qsizetype dot = url.lastIndexOf(u'.');
    if (dot < 0 || dot < url.lastIndexOf(u'/'))
        return {};
    return url.mid(dot);
}

QString ResolveRelativeUrl(const QString& base, const QString& href)
{
    QString page = base;
    // The query goes first, since a slash inside it would mislead the search for the page's
    // folder.
    const qsizetype query = page.indexOf(u'?');
    if (query >= 0)
        page.truncate(query);
    if (page.isEmpty() || href.isEmpty() || href.startsWith(u"http://") || href.startsWith(u"https://"))
        return href;
    if (href.startsWith(u'/')) {
        // A base that is all scheme and host ("http://example.jp") has no path to cut off.
        const QString root = GetUrlSchemeAndHost(page, false);
        return (root.isEmpty() && page.contains(u"//") ? page : root) + href;
    }
    return UrlBaseFolder(page) + href;
}

QString StripHtmlTags(const QString& text)
{
    QString result;
    result.reserve(text.size());
    qsizetype pos = 0;
    while (pos < text.size()) {
        const qsizetype open = text.indexOf(u'<', pos);
        if (open < 0)
            break;
        const qsizetype close = text.indexOf(u'>', open + 1);
        // A '<' that never closes is plain text, so it and everything after it are kept below.
        if (close < 0)
            break;
        result += QStringView(text).mid(pos, open - pos);
        pos = close + 1;
    }
    result += QStringView(text).mid(pos);
    return result;
}

bool LooksLikeHtml(const QString& text)
{
    return FindNoCase(QStringView(text).left(kHtmlSniffLength), u"<html") >= 0;
}

QString GetFromBodyTag(const QString& html)
{
    // The forms are tried in this order, so a "<body " anywhere wins over an earlier "<body" that
    // ends its line. With no match the html comes back whole.
    for (const QStringView tag : {QStringView(u"<body "), QStringView(u"<body\r\n"), QStringView(u"<body\n")}) {
        const qsizetype at = FindNoCase(html, tag);
        if (at >= 0)
            return html.mid(at);
    }
    return html;
}

bool HtmlReferencesGif(const QString& text, const QString& file)
{
    if (text.isEmpty() && file.isEmpty())
        return false;
    QString html;
    if (!file.isEmpty()) {
        bool ok = false;
        html = ReadUnicodeTextFile(file, MaxReceiveMailLen, &ok, false);
    }
    // The file takes precedence; text is used when no file is given or nothing was read from it.
    if (html.isEmpty())
        html = text;
    qsizetype from = 0;
    for (int i = 0; i < kMaxGifMatches; ++i) {
        const qsizetype match = FindNoCaseFrom(html, from, u".gif");
        if (match < 0)
            return false;
        from = match + 4;
        const qsizetype next = match + 4;
        // A name that ends the text has no '>' after it and so cannot stand in a closed tag.
        if (next >= html.size())
            return false;
        const QChar after = html[next];
        // The extension must end here: ".gift" or ".gif?x" is passed over and the search goes on.
        if (after != u'"' && after != u'>' && after != u' ' && after != u'\t' && after != u'\r' && after != u'\n')
            continue;
        qsizetype open = -1;
        // The match has to stand between '<' and '>', and a tag that begins with "<!", such as a
        // comment, does not count.
        if (IsInsidePair(html, match, u'<', u'>', &open) && open >= 0 && open + 1 < html.size()
            && html[open + 1] != u'!')
            return true;
    }
    return false;
}
