/*
 * Counts, finds, cuts and rewrites lines in UTF-16 text, in byte text and in files. The byte and
 * UTF-16 versions of counting, fetching, normalizing and cleaning share one template, reached
 * through Units, so a change there alters both. The functions that address lines by number look
 * for CR and step two characters, so they need text whose line ends are CR LF already; Normalize
 * makes such text from any mixture. FindLineRangeInFile applies a stricter rule, CR directly
 * followed by LF, and gives ReadLinesFromFile the byte range to load.
 */
#include "foundation/line_ends.h"

#include "foundation/text_search.h"
#include "platform/code_page_932.h"
#include "platform/file.h"

#include <algorithm>
#include <cstring>

using namespace Qt::StringLiterals;

namespace {

constexpr char16_t Cr = u'\r';
constexpr char16_t Lf = u'\n';

// First match, exact, stepping over Shift_JIS characters; -1 when none.
qsizetype FindMbcs(QByteArrayView bytes, QByteArrayView pattern)
{
    const char* found = FindInMbcsBuffer(bytes.data(), bytes.size(), pattern, true, true);
    return found ? found - bytes.data() : -1;
}

// The same, but a lead byte before CR steps alone, so a broken character cannot hide a line end.
qsizetype FindMbcsCr(QByteArrayView bytes, QByteArrayView pattern)
{
    const char* found = FindInMbcsBufferCr(bytes.data(), bytes.size(), pattern, true, true);
    return found ? found - bytes.data() : -1;
}

qsizetype FindWide(QStringView text, QStringView pattern)
{
    // The search disregards case, which makes no difference for the patterns used here, since they
    // are line ends and the quotation mark.
    const QChar* found = FindInWideBuffer(text.data(), text.size(), pattern, true, false);
    return found ? found - text.data() : -1;
}

// The earlier of two positions where -1 means none.
qsizetype Earlier(qsizetype a, qsizetype b)
{
    if (a < 0)
        return b;
    if (b < 0)
        return a;
    return std::min(a, b);
}

template <typename Unit>
qsizetype CountLines(std::span<const Unit> text)
{
    const qsizetype n = qsizetype(text.size());
    if (n <= 1)
        return n;
    const qsizetype crs = std::count(text.begin(), text.end(), Unit('\r'));
    // A CR in the last place but one means that the text ends with its line end, and no further
    // line follows. "a\r\nb" has one CR and counts 2, "a\r\nb\r\n" has two and counts 2 as well.
    return text[n - 2] == Unit('\r') ? crs : crs + 1;
}

// Index of the first CR at or after from, or the length.
template <typename Unit>
qsizetype NextCr(std::span<const Unit> text, qsizetype from)
{
    const auto it = std::find(text.begin() + from, text.end(), Unit('\r'));
    return it - text.begin();
}

// Where the line after the one starting at start starts (two characters after its CR); -1 when
// there is no such line.
template <typename Unit>
qsizetype NextLineStartAfter(std::span<const Unit> text, qsizetype start)
{
    const qsizetype cr = NextCr(text, start);
    // A CR as the very last character leaves no room for its second character and starts no line.
    // After a complete final CR LF the result equals the length, so callers must still compare it
    // with the length.
    if (cr >= qsizetype(text.size()) || cr + 2 > qsizetype(text.size()))
        return -1;
    return cr + 2;
}

// Where line k starts (two characters after the k-th CR); -1 when there is no such line.
template <typename Unit>
qsizetype LineStart(std::span<const Unit> text, qsizetype k)
{
    if (k < 0)
        return -1;
    qsizetype start = 0;
    // Each call walks from the start of the text, so fetching many lines by number one at a time
    // repeats the work; GetLines and TextLineStarts go on from the line they have reached.
    for (qsizetype found = 0; found < k; ++found) {
        start = NextLineStartAfter(text, start);
        if (start < 0)
            return -1;
    }
    return start;
}

template <typename Unit, typename Line>
qsizetype GetLines(std::span<const Unit> text, std::span<Line> lines, qsizetype k)
{
    // All entries are cleared before any early return, so those beyond the returned count are
    // empty and hold nothing from an earlier call.
    for (Line& line : lines)
        line.clear();
    const qsizetype n = qsizetype(text.size());
    qsizetype pos = LineStart(text, k);
    if (n == 0 || pos < 0 || pos >= n)
        return 0;
    qsizetype stored = 0;
    while (stored < qsizetype(lines.size()) && pos < n) {
        const qsizetype end = NextCr(text, pos);
        // The cast turns char16_t into the QChar that QString is built from and changes nothing
        // for bytes. The line is copied without its line end.
        lines[stored++] = Line(reinterpret_cast<const typename Line::value_type*>(text.data() + pos), end - pos);
        pos = end + 2;
    }
    return stored;
}

// Writes into out while there is room; the count of units written.
template <typename Unit>
class BoundedWriter {
public:
    explicit BoundedWriter(std::span<Unit> out) : out_(out) {}
    void put(Unit c)
    {
        if (written_ < qsizetype(out_.size()))
            out_[written_++] = c;
    }
    qsizetype written() const { return written_; }

private:
    std::span<Unit> out_;
    qsizetype written_ = 0;
};

// The output can be twice as long as the input, when every unit is a lone line end, so the two
// must not share memory. Working byte by byte suits Shift_JIS, whose trail bytes never have the
// values of CR or LF.
template <typename Unit>
qsizetype Normalize(std::span<const Unit> in, std::span<Unit> out)
{
    BoundedWriter<Unit> writer(out);
    const qsizetype n = qsizetype(in.size());
    for (qsizetype i = 0; i < n; ++i) {
        const Unit c = in[i];
        if (c == Unit('\r') || c == Unit('\n')) {
            writer.put(Unit('\r'));
            writer.put(Unit('\n'));
            // The LF of a CR LF is skipped so that the pair gives one line end. "\r\r\n" becomes
            // two: the first CR stands alone and the second takes the LF with it.
            if (c == Unit('\r') && i + 1 < n && in[i + 1] == Unit('\n'))
                ++i;
        } else {
            writer.put(c);
        }
    }
    return writer.written();
}

// The result is never longer than the input, so room for the input's length is enough. NUL becomes
// a blank, a CR without LF disappears and a lone LF stays: "a\rb\n" gives "ab\n".
template <typename Unit>
qsizetype CleanLoneCr(std::span<Unit> out, std::span<const Unit> in)
{
    BoundedWriter<Unit> writer(out);
    const qsizetype n = qsizetype(in.size());
    for (qsizetype i = 0; i < n; ++i) {
        const Unit c = in[i];
        if (c == Unit(0)) {
            writer.put(Unit(' '));
        } else if (c == Unit('\r')) {
            if (i + 1 < n && in[i + 1] == Unit('\n')) {
                writer.put(Unit('\r'));
                writer.put(Unit('\n'));
                ++i;
            }
        } else {
            writer.put(c);
        }
    }
    return writer.written();
}

// Takes over the buffer and gives back either that same one or a new one, so the caller must go on
// with the returned buffer. A lone CR is left as it is.
template <typename Unit>
OwnedBuffer<Unit> ConvertLfToCrLf(OwnedBuffer<Unit> buffer, OwnedBuffer<Unit> (*allocate)(qsizetype))
{
    const std::span<const Unit> text = buffer.span();
    qsizetype loneLfs = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == Unit('\n') && (i == 0 || text[i - 1] != Unit('\r')))
            ++loneLfs;
    }
    if (loneLfs == 0)
        return buffer;
    // One extra unit for each lone LF would be enough; the rest is slack. "a\nb\r\n" has 5 units
    // and one lone LF, so 107 are asked for and 6 written.
    OwnedBuffer<Unit> converted = allocate(qsizetype(text.size()) + 2 * loneLfs + 100);
    // Without memory the text comes back unconverted, so a returned buffer is no proof that its
    // line ends are CR LF.
    if (!converted)
        return buffer;
    qsizetype written = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        // This test must stay the same as the counting one above, because the room was worked out
        // from that count.
        if (text[i] == Unit('\n') && (i == 0 || text[i - 1] != Unit('\r')))
            converted.data()[written++] = Unit('\r');
        converted.data()[written++] = text[i];
    }
    converted.setLength(written);
    return converted;
}

std::span<const char16_t> Units(QStringView text)
{
    return {text.utf16(), size_t(text.size())};
}

std::span<const char> Units(QByteArrayView bytes)
{
    return {bytes.data(), size_t(bytes.size())};
}

}  // namespace

qsizetype CountTextLines(QStringView text)
{
    return CountLines(Units(text));
}

qsizetype CountByteLines(QByteArrayView bytes)
{
    return CountLines(Units(bytes));
}

// Mode 1 looks for the first line end, any other mode for the first blank line. *length tells how
// many bytes the caller must step over, and it is set even when the result is null.
const char* FindBlankLineStyle(QByteArrayView bytes, int mode, qsizetype* length)
{
    const bool firstLineEnd = mode == 1;
    const qsizetype whole = FindMbcs(bytes, firstLineEnd ? "\r\n" : "\r\n\r\n");
    const qsizetype lone
        = Earlier(FindMbcs(bytes, firstLineEnd ? "\n" : "\n\n"), FindMbcs(bytes, firstLineEnd ? "\r" : "\r\r"));
    const qsizetype loneLength = firstLineEnd ? 1 : 2;
    qsizetype found = lone;
    *length = loneLength;
    // The single CR search also hits the CR of a CR LF, so a tie must go to the pair. In "a\r\nb"
    // with mode 1 both are at 1, and the length becomes 2 instead of 1.
    if (whole >= 0 && (lone < 0 || lone >= whole)) {
        found = whole;
        *length = 2 * loneLength;
    }
    return found < 0 ? nullptr : bytes.data() + found;
}

const char16_t* FindFirstLineEndOrQuote(QStringView text)
{
    const qsizetype found = Earlier(FindWide(text, u"\r\n"), FindWide(text, u"\""));
    return found < 0 ? nullptr : text.utf16() + found;
}

const char* FindFirstLineEndOrQuoteA(QByteArrayView bytes)
{
    const qsizetype found = Earlier(FindMbcsCr(bytes, "\r\n"), FindMbcsCr(bytes, "\""));
    return found < 0 ? nullptr : bytes.data() + found;
}

qsizetype SkipPastLineEnd(QByteArrayView bytes, qsizetype pos)
{
    const qsizetype n = bytes.size();
    // A position outside the bytes is clamped, and without a further CR LF the result is the
    // length, which ends a caller's walk. A lone CR or LF is passed over.
    const qsizetype found = bytes.indexOf("\r\n", std::clamp<qsizetype>(pos, 0, n));
    return found < 0 ? n : std::min(found + 2, n);
}

// Splits the buffer in place: the CR is overwritten with NUL, so the line before it becomes a
// terminated string. For "ab\r\ncd" from 0, index 2 becomes NUL and the result is 4. The last line
// has no CR, and nothing is written for it.
qsizetype NextLineStart(qsizetype pos, std::span<char16_t> buffer)
{
    const qsizetype n = qsizetype(buffer.size());
    if (pos >= n)
        return n;
    const qsizetype cr = NextCr(std::span<const char16_t>(buffer), std::max<qsizetype>(pos, 0));
    if (cr >= n)
        return n;
    buffer[cr] = 0;
    // A CR without LF is stepped over by one, unlike in LineStart, so the first character of the
    // next line is kept.
    return cr + 1 < n && buffer[cr + 1] == Lf ? cr + 2 : cr + 1;
}

QString GetTextLine(QStringView text, qsizetype k)
{
    const qsizetype start = LineStart(Units(text), k);
    if (start < 0 || start >= text.size())
        return {};
    return text.mid(start, NextCr(Units(text), start) - start).toString();
}

qsizetype GetTextLines(QStringView text, std::span<QString> lines, qsizetype k)
{
    return GetLines(Units(text), lines, k);
}

qsizetype GetTextLinesA(QByteArrayView bytes, std::span<QByteArray> lines, qsizetype k)
{
    return GetLines(Units(bytes), lines, k);
}

std::vector<qsizetype> TextLineStarts(QStringView text, qsizetype step)
{
    std::vector<qsizetype> starts;
    const auto units = Units(text);
    const qsizetype n = text.size();
    // A step below 1 would never move start on, and the loop below would not end.
    if (step < 1)
        return starts;
    qsizetype start = 0;
    while (start >= 0 && start < n) {
        starts.push_back(start);
        // One walk over the text serves all the starts. For "a\r\nb\r\nc" and step 2 the start
        // moves from 0 over 3 to 6, and the result is 0 and 6.
        for (qsizetype skipped = 0; skipped < step && start >= 0; ++skipped)
            start = NextLineStartAfter(units, start);
    }
    return starts;
}

QString GetFirstByteLine(QByteArrayView bytes, qsizetype* consumed)
{
    const qsizetype cr = NextCr(Units(bytes), 0);
    // Without a CR the whole input is the line and is consumed whole; a CR as the last byte is
    // kept from counting one byte too many.
    if (consumed)
        *consumed = std::min(cr + 2, bytes.size());
    return platform::Cp932BytesToString(bytes.first(cr));
}

QString JoinFirstLineBreak(const QString& text)
{
    const qsizetype cr = text.indexOf(Cr);
    if (cr < 0)
        return text;
    QStringView rest = QStringView(text).mid(std::min(cr + 2, text.size()));
    // The white space skipped includes further line ends, and nothing is put in place of the
    // break: "a\r\n\r\n  b" becomes "ab".
    while (!rest.isEmpty() && rest.front().isSpace())
        rest = rest.mid(1);
    return text.left(cr) + rest.toString();
}

// Cuts after the last line end within the leading blanks, so the indentation of the first line
// with text stays: "\r\n \r\n  x" gives "  x".
QString DropLeadingBlankLines(const QString& text)
{
    qsizetype run = 0;
    qsizetype lastCr = -1;
    for (; run < text.size(); ++run) {
        const char16_t c = text[run].unicode();
        if (c == Cr)
            lastCr = run;
        else if (c != Lf && c != u'\t' && c != u' ')
            break;
    }
    // Text that is blank throughout is returned unchanged. Reading the character after lastCr is
    // within range because the run stopped before the end of the text.
    if (lastCr < 0 || run == text.size() || text[lastCr + 1] != Lf)
        return text;
    return text.mid(lastCr + 2);
}

QString TruncateAtLineEnd(const QString& text, qsizetype n)
{
    if (n <= 0)
        return {};
    if (text.size() <= n)
        return text;
    const QString cut = text.left(n);
    const qsizetype cr = cut.lastIndexOf(Cr);
    if (cr < 0)
        return cut;
    // The cut fell between CR and LF, so the half line end goes too: "ab\r\ncd" cut at 3 gives
    // "ab". Cut at 5 it gives "ab\r\n", since the unfinished last line is dropped.
    if (cr == cut.size() - 1)
        return cut.left(cr);
    return cut.left(cr + 2);
}

qsizetype ExpandLineEndsToCrLf(QByteArrayView in, std::span<char> out)
{
    // Text with mixed line ends must not gain an empty line at every CR LF it already has.
    return NormalizeLineEndsA(in, out);
}

qsizetype NormalizeLineEndsA(QByteArrayView in, std::span<char> out)
{
    return Normalize(Units(in), out);
}

qsizetype NormalizeLineEnds(QStringView in, std::span<char16_t> out)
{
    return Normalize(Units(in), out);
}

QString NormalizeLineEndsString(const QString& text)
{
    // Twice the length is the most that normalizing can produce, so the bounded writer drops
    // nothing here.
    QString result(text.size() * 2, Qt::Uninitialized);
    const qsizetype length
        = NormalizeLineEnds(text, {reinterpret_cast<char16_t*>(result.data()), size_t(result.size())});
    result.truncate(length);
    return result;
}

ByteBuffer ConvertLfToCrLfBuffer(ByteBuffer buffer)
{
    return ConvertLfToCrLf<char>(std::move(buffer), &AllocNoThrow);
}

WideBuffer ConvertLfToCrLfWideBuffer(WideBuffer buffer)
{
    return ConvertLfToCrLf<char16_t>(std::move(buffer), &AllocWideNoThrow);
}

QString EnsureEndsWithCrLf(const QString& text)
{
    if (text.isEmpty())
        return u"\r\n"_s;
    // Appending to a text that is just a CR would give CR CR LF, so that text is replaced instead.
    if (text == QStringView(u"\r"))
        return u"\r\n"_s;
    if (text.endsWith(QStringView(u"\r\n")))
        return text;
    return text + u"\r\n"_s;
}

qsizetype CleanLoneCrAndNul(std::span<char16_t> out, QStringView in)
{
    return CleanLoneCr(out, Units(in));
}

qsizetype CleanLoneCrAndNulA(std::span<char> out, QByteArrayView in)
{
    return CleanLoneCr(out, Units(in));
}

QString CleanLoneCrString(const QString& text)
{
    if (text.isEmpty())
        return text;
    const QString cleaned = CleanLoneCrBuffer(text);
    // A text of lone CRs cleans to nothing and is then returned as it was, so a non-empty text
    // never turns empty here. CleanLoneCrBuffer itself does give the empty result.
    return cleaned.isEmpty() ? text : cleaned;
}

QString CleanLoneCrBuffer(QStringView text)
{
    QString result(text.size(), Qt::Uninitialized);
    result.truncate(CleanLoneCrAndNul({reinterpret_cast<char16_t*>(result.data()), size_t(result.size())}, text));
    return result;
}

// One leading line end of the body is dropped and the header's ending decides how many are added:
// "H\r\n" and "\r\nB" give "H\r\n\r\nB". If either part is shorter than two characters they are
// joined as they stand.
QString JoinWithBlankLine(const QString& header, const QString& body)
{
    if (header.size() < 2 || body.size() < 2)
        return header + body;
    const QString rest = body.startsWith(QStringView(u"\r\n")) ? body.mid(2) : body;
    if (header.endsWith(QStringView(u"\r\n\r\n")))
        return header + rest;
    if (header.endsWith(QStringView(u"\r\n")))
        return header + u"\r\n"_s + rest;
    return header + u"\r\n\r\n"_s + rest;
}

// Lines count from 0, and the result is the length in bytes of the range, its line ends included.
// For "a\r\nb\r\nc" with first 1 and count 1 the offset is 3 and the length 3. Zero stands for a
// failure as well as for a line that does not exist.
qint64 FindLineRangeInFile(const QString& path, qint64 first, qint64 count, qint64* offset)
{
    constexpr qint64 ChunkBytes = 1048576;
    if (offset)
        *offset = 0;
    platform::File file;
    if (count < 1 || first < 0 || !file.open(path, platform::File::Mode::Read))
        return 0;
    const qint64 size = file.length();
    if (size <= 0 || first >= size)
        return 0;
    // Limiting count to the file size keeps the sum from overflowing when a caller passes a huge
    // count to mean the rest of the file.
    const qint64 last = first + std::min(count, size);
    const ByteBuffer chunk = AllocNoThrow(ChunkBytes + 100);
    if (!chunk)
        return 0;

    qint64 lineEnds = 0;
    qint64 start = first == 0 ? 0 : -1;
    qint64 end = -1;
    for (qint64 chunkStart = 0; chunkStart < size && end < 0;) {
        const qint64 want = std::min(ChunkBytes, size - chunkStart);
        if (!file.seek(chunkStart) || file.read(chunk.data(), want) != want)
            return 0;
        const char* bytes = chunk.data();
        for (const char* cr = static_cast<const char*>(std::memchr(bytes, '\r', size_t(want))); cr;
             cr = static_cast<const char*>(std::memchr(cr + 1, '\r', size_t(bytes + want - cr - 1)))) {
            if (cr + 1 >= bytes + want || cr[1] != '\n')
                continue;
            ++lineEnds;
            const qint64 after = chunkStart + (cr - bytes) + 2;
            if (lineEnds == first) {
                // Nothing follows this line end, so the line asked for does not exist.
                if (after >= size)
                    return 0;
                start = after;
            }
            if (lineEnds == last) {
                end = after;
                break;
            }
        }
        // A CR at the chunk's end is looked at again with the byte after it.
        const bool splitLineEnd = bytes[want - 1] == '\r' && chunkStart + want < size;
        chunkStart += splitLineEnd ? want - 1 : want;
    }
    if (start < 0)
        return 0;
    // Fewer lines than asked for, or a last line without a line end: the range runs to the end of
    // the file.
    if (end < 0)
        end = size;
    if (offset)
        *offset = start;
    return end - start;
}

ByteBuffer ReadLinesFromFile(const QString& path, qint64 first, qint64 count)
{
    qint64 offset = 0;
    const qint64 length = FindLineRangeInFile(path, first, count, &offset);
    if (length <= 0)
        return {};
    ByteBuffer buffer = AllocNoThrow(length + 100);
    if (!buffer)
        return {};
    // The file is opened anew for this, so it may have changed since the range was found; a part
    // of another length is refused instead of returned half filled.
    if (ReadFilePart(path, offset, buffer.room().first(size_t(length))) != length)
        return {};
    // NUL bytes become blanks so that code reading the result as a terminated string does not stop
    // early; the length stays the same.
    std::replace(buffer.data(), buffer.data() + length, '\0', ' ');
    buffer.setLength(length);
    return buffer;
}
