/*
 * Cuts texts and byte buffers into lists, and quotes and joins strings. The quote-aware splitters
 * work in rounds: a reader takes one item from the front and reports how far it came, and the loop
 * stores the item, skips the separators and starts again there. An empty item from the reader ends
 * the list, whether nothing stood there or the item was too long. The functions share no state,
 * and those that fill an array clear it first, so an earlier result never mixes with a new one.
 */
#include "foundation/string_lists.h"

#include "foundation/text_search.h"

#include <algorithm>

namespace {

// Item and token buffers of the list readers: an item that fills one is refused, which ends the list.
constexpr qsizetype kQuotedItemCapacity = 512;
constexpr qsizetype kLineTokenCapacity = 256;

// Asked outside quotes only. In header mode a blank (32) does not separate, so a name of several
// words stays one item up to the comma; otherwise everything up to and including the blank does.
bool IsListSeparator(char16_t c, bool headerMode)
{
    return headerMode ? (c < 32 && c != u'\t') : c < 33;
}

// A step starts with at most 511 characters stored and writes at most two, so 513 places suffice;
// a shorter text needs no more than its own length, since each character written uses up at least
// one read. consumed stops on the separator, which the caller skips.
QString ReadQuotedItem(QStringView text, bool headerMode, bool keepQuotes, qsizetype& consumed)
{
    // An item grows by two characters at most per step and is refused once it fills the buffer.
    QString item(std::min(text.size(), kQuotedItemCapacity + 1), Qt::Uninitialized);
    char16_t* const out = reinterpret_cast<char16_t*>(item.data());
    qsizetype length = 0;
    bool quoted = false;
    qsizetype i = 0;
    const qsizetype n = text.size();
    while (i < n) {
        const char16_t c = text[i].unicode();
        if (!quoted && (IsListSeparator(c, headerMode) || c == u','))
            break;
        if (quoted && headerMode && keepQuotes && c == u'\\' && i + 1 < n) {
            // A quoted pair of a header value stays whole for the parser that reads the item again:
            // its quotation mark neither ends the quoted string nor pairs with the next one.
            out[length++] = c;
            out[length++] = text[i + 1].unicode();
            i += 2;
        } else if (c == u'"') {
            // A pair of quotes gives one and leaves the quoted state alone: "a""b" opens at the
            // first quote, takes the pair as one character and closes at the last, giving a"b when
            // the grouping quotes are dropped.
            if (i + 1 < n && text[i + 1] == u'"') {
                out[length++] = u'"';
                i += 2;
            } else {
                quoted = !quoted;
                if (keepQuotes)
                    out[length++] = u'"';
                ++i;
            }
        } else {
            out[length++] = (headerMode && c == u'\t') ? u' ' : c;
            ++i;
        }
        // An item of 511 characters still passes. The test follows each step, before the next one
        // writes, so the buffer cannot overrun.
        if (length >= kQuotedItemCapacity) {
            consumed = i;
            return QString();
        }
    }
    consumed = i;
    item.truncate(length);
    return headerMode ? UnfoldHeaderLines(item) : item;
}

// One of two overloads that let SplitAt turn a piece of either view type into an owning copy, so
// that the entries outlive the caller's buffer.
QString Copy(QStringView text)
{
    return text.toString();
}

QByteArray Copy(QByteArrayView bytes)
{
    return bytes.toByteArray();
}

// The loop ends when start reaches the end of the text, so a final separator adds nothing: ",a,"
// split at the comma gives an empty piece and "a". Once max pieces are stored the rest of the text
// is dropped, not added to the last piece.
template <typename List, typename View, typename Char>
int SplitAt(View text, Char ch, List& array, int max)
{
    array.clear();
    qsizetype start = 0;
    const qsizetype n = text.size();
    while (int(array.size()) < max && start < n) {
        const qsizetype at = text.indexOf(ch, start);
        if (at < 0) {
            array.append(Copy(text.sliced(start)));
            break;
        }
        array.append(Copy(text.sliced(start, at - start)));
        start = at + 1;
    }
    return int(array.size());
}

// Offset of string n of a NUL list, walking only inside the buffer.
qsizetype NulListStart(const QChar* list, qsizetype length, int n)
{
    // For the list a NUL b NUL NUL (length 5), string 0 starts at 0, string 1 at 2, string 2 is
    // the closing empty string at 4, and string 3 gives -1.
    if (!list || length < 1 || n < 0)
        return -1;
    qsizetype offset = 0;
    for (int i = 0; i < n; ++i) {
        if (offset >= length || list[offset].isNull())
            return -1;  // the list ended before string n
        while (offset < length && !list[offset].isNull())
            ++offset;
        ++offset;  // past the string's NUL
    }
    // A string that ran to the buffer's end without its NUL leaves offset past length, so the
    // string after it is reported as absent.
    return offset < length ? offset : -1;
}

}  // namespace

int SplitQuotedList(QStringView text, QStringList& array, int max, bool headerMode, bool keepQuotes)
{
    array.clear();
    qsizetype pos = 0;
    const qsizetype n = text.size();
    while (int(array.size()) < max && pos < n) {
        qsizetype consumed = 0;
        QString item = ReadQuotedItem(text.sliced(pos), headerMode, keepQuotes, consumed);
        if (item.isEmpty())
            break;
        array.append(item);
        pos += consumed;
        // Blanks and control characters are skipped here in header mode too, so the blank after a
        // comma does not begin the next item. Runs of commas collapse: "a,,b" gives two items, not
        // three.
        while (pos < n && (text[pos].unicode() < 33 || text[pos] == u','))
            ++pos;
    }
    return int(array.size());
}

QString QuoteIfNeeded(const QString& text, bool alsoComma)
{
    if (text.contains(u' ') || (alsoComma && text.contains(u',')))
        return u'"' + text + u'"';
    return text;
}

QString QuoteIfHasComma(const QString& text)
{
    // The comma test comes first because front() and back() need a text that is not empty.
    if (text.contains(u',') && text.front() != u'"' && text.back() != u'"')
        return u'"' + text + u'"';
    return text;
}

QString QuoteIfAddressLike(const QString& text)
{
    // This return also takes out the empty text, so front() and back() below have a character to
    // read.
    if (!text.contains(u'@') && !text.contains(u','))
        return text;
    QString result = text;
    if (text.front() != u'"')
        result.prepend(u'"');
    if (text.size() > 1 && text.back() != u'"')
        result.append(u'"');
    return result;
}

int SplitSeparatedList(QStringView text, QStringList& array, int max, bool convert, bool keepDash)
{
    array.clear();
    QString copy = text.toString();
    if (convert) {
        for (QChar& c : copy) {
            if (c == u',' || c == u':' || (c == u'-' && !keepDash))
                c = u' ';
        }
    }
    const QStringView rest = TrimWhiteSpace(copy);
    qsizetype pos = 0;
    while (int(array.size()) < max && pos < rest.size()) {
        // Only the blank splits here; a TAB between two words stays inside one entry.
        qsizetype end = rest.indexOf(u' ', pos);
        if (end < 0)
            end = rest.size();
        array.append(rest.sliced(pos, end - pos).toString());
        pos = end;
        while (pos < rest.size() && rest[pos] == u' ')
            ++pos;
    }
    return int(array.size());
}

// Stops on the first blank outside quotes without consuming it. A quote that is never closed makes
// the token run to the end of the buffer, and a null buffer gives an empty token with 0 consumed.
QString ReadLineToken(const QChar* buffer, qsizetype length, qsizetype* consumed)
{
    QString token;
    bool quoted = false;
    qsizetype i = 0;
    while (buffer && i < length) {
        const QChar c = buffer[i];
        if (!quoted && c == u' ')
            break;
        if (c == u'"') {
            if (i + 1 < length && buffer[i + 1] == u'"') {
                token += u'"';
                i += 2;
            } else {
                quoted = !quoted;
                ++i;
            }
        } else {
            token += c;
            ++i;
        }
        if (token.size() >= kLineTokenCapacity) {
            token.clear();
            break;
        }
    }
    if (consumed)
        *consumed = i;
    return token;
}

// For a "b c" d the reader returns a, then b c without its quotes, then d. Blanks are skipped only
// after a token.
int SplitBlankSeparatedTokens(QStringView text, QStringList& array, int max)
{
    array.clear();
    qsizetype pos = 0;
    const qsizetype n = text.size();
    while (int(array.size()) < max && pos < n) {
        qsizetype consumed = 0;
        QString token = ReadLineToken(text.data() + pos, n - pos, &consumed);
        if (token.isEmpty())
            break;
        array.append(token);
        pos += consumed;
        while (pos < n && text[pos] == u' ')
            ++pos;
    }
    return int(array.size());
}

int SplitByChar(QStringView text, QChar ch, QStringList& array, int max)
{
    return SplitAt(text, ch, array, max);
}

int SplitByCharA(QByteArrayView bytes, char ch, QList<QByteArray>& array, int max)
{
    return SplitAt(bytes, ch, array, max);
}

int SplitNulListA(QByteArrayView bytes, QStringList& array, int max)
{
    array.clear();
    qsizetype pos = 0;
    while (int(array.size()) < max && pos < bytes.size()) {
        qsizetype end = bytes.indexOf('\0', pos);
        if (end < 0)
            end = bytes.size();  // a last string without its NUL ends at the buffer's end
        // Two NULs in a row end the list, so what follows them in the buffer is not read.
        if (end == pos)
            break;
        array.append(MakeStringFromMbcs(bytes.data() + pos, end - pos));
        pos = end + 1;
    }
    return int(array.size());
}

const QChar* NulListAt(const QChar* list, qsizetype length, int n)
{
    const qsizetype offset = NulListStart(list, length, n);
    return offset < 0 ? nullptr : list + offset;
}

qsizetype NulListOffset(const QChar* list, qsizetype length, int n)
{
    return NulListStart(list, length, n);
}

// Entries "a", "" and "b" with the suffix ";" give "a;", an empty line and "b;", each ended by CR
// LF.
QString JoinLinesWithSuffix(std::span<const QString> entries, QStringView suffix, bool skipEmpty)
{
    QString result;
    for (const QString& entry : entries) {
        if (entry.isEmpty()) {
            if (!skipEmpty)
                result += u"\r\n";
            continue;
        }
        result += entry;
        result += suffix;
        result += u"\r\n";
    }
    return result;
}

// Both results are cleared before the buffer is read, so the buffer must not belong to either of
// them. For "a,b,c" first is "a", second is "b", and the rest is dropped.
void SplitAtSeparator(const QChar* buffer, qsizetype length, QChar separator, QString& first, QString& second)
{
    first.clear();
    second.clear();
    if (!buffer || length < 1)
        return;
    const QStringView text(buffer, length);
    const qsizetype at = text.indexOf(separator);
    if (at < 0) {
        first = text.toString();
        return;
    }
    first = text.first(at).toString();
    qsizetype end = text.indexOf(separator, at + 1);
    if (end < 0)
        end = length;
    second = text.sliced(at + 1, end - at - 1).toString();
}

// Signs and decimal points are not part of a run: "-1.5" gives "1" and "5". isDigit also accepts
// decimal digits of other scripts, such as full-width ones, and they are stored unconverted.
int ExtractNumbers(QStringView text, QStringList& array, int max)
{
    array.clear();
    qsizetype pos = 0;
    const qsizetype n = text.size();
    while (int(array.size()) < max && pos < n) {
        if (!text[pos].isDigit()) {
            ++pos;
            continue;
        }
        const qsizetype start = pos;
        while (pos < n && text[pos].isDigit())
            ++pos;
        array.append(text.sliced(start, pos - start).toString());
    }
    return int(array.size());
}

int GetLastAngleItems(QStringView text, QStringList& array, int max)
{
    array.clear();
    if (max < 1)
        return 0;
    QList<qsizetype> openers;
    // Walks back from the end and prepends, which restores the order of the text. The test for 0
    // is needed because lastIndexOf takes -1 as the last character and would start over from the
    // end.
    for (qsizetype at = text.lastIndexOf(u'<'); at >= 0 && openers.size() < max;
         at = at > 0 ? text.lastIndexOf(u'<', at - 1) : -1)
        openers.prepend(at);
    // With max 2, "<a> <b> <c>" has the openers 4 and 8 here and gives "<b>" and "<c>". An opener
    // with no '>' after it is dropped, so fewer than max items can result.
    for (qsizetype at : openers) {
        const qsizetype end = text.indexOf(u'>', at + 1);
        if (end >= 0)
            array.append(text.sliced(at, end - at + 1).toString());
    }
    return int(array.size());
}
