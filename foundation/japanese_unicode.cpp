/*
 * Converts Shift_JIS, ISO-2022-JP and EUC-JP to UTF-16 for buffers, strings and whole text files,
 * with some conversions to UTF-8 and back to JIS, and probes for the spelling library and for
 * writable folders. Shift_JIS is the hub: JIS and EUC-JP input is turned into it first, and code
 * page 932 then gives the UTF-16. Line ends are expanded at one stage of that path only. The file
 * reader settles the encoding, runs the matching path and returns a buffer, which the file
 * converter writes out.
 */
#include "foundation/japanese_unicode.h"

#include "foundation/char_classes.h"
#include "foundation/japanese_codecs.h"
#include "foundation/mailer_settings.h"
#include "foundation/text_conversions.h"
#include "platform/file.h"
#include "platform/code_page_932.h"

#include <QDir>
#include <QLibrary>
#include <QTemporaryFile>
#include <QTime>
#include <QtEndian>
#include <memory>
#include <new>

using namespace Qt::StringLiterals;

namespace {

constexpr char kNarrowCr = '\r';
constexpr char kNarrowLf = '\n';
constexpr char16_t kUtf16Bom = 0xFEFF;

// Every line end (CR LF, a lone CR, a lone LF) as the given sequence; out holds 2n bytes.
qsizetype RewriteLineEnds(const char* src, qsizetype n, const char* lineEnd, qsizetype lineEndLength, char* out)
{
    char* const start = out;
    for (qsizetype i = 0; i < n; ++i) {
        if (src[i] == kNarrowCr || src[i] == kNarrowLf) {
            // Skipping the LF makes CR LF count as one line end: with LF as the new sequence, the
            // five bytes a CR LF b CR become a LF b LF. Testing single bytes is enough for
            // Shift_JIS, whose trail bytes start at 0x40 and so are never CR or LF.
            if (src[i] == kNarrowCr && i + 1 < n && src[i + 1] == kNarrowLf)
                ++i;
            for (qsizetype k = 0; k < lineEndLength; ++k)
                *out++ = lineEnd[k];
        } else {
            *out++ = src[i];
        }
    }
    return out - start;
}

using ToShiftJis = qsizetype (*)(const char*, char*, qsizetype, bool);

// Converts to Shift_JIS first (line ends made CR LF there when asked), then to UTF-16.
QByteArray ViaShiftJisToUtf16(const char* bytes, qsizetype n, bool expandLineEnds, bool noMark, ToShiftJis convert)
{
    if (n <= 0)
        return QByteArray("");
    QByteArray shiftJis(2 * n + 100, Qt::Uninitialized);
    const qsizetype length = convert(bytes, shiftJis.data(), n, expandLineEnds);
    // The line ends were already expanded by convert when asked for, so the second stage is told
    // to leave them.
    return ShiftJisToUtf16Buffer(shiftJis.constData(), length, false, noMark);
}

bool BeginsWithBigEndianMark(platform::File& file)
{
    // A file shorter than two bytes counts as having no such mark. The seek goes back to the start
    // so that a later read of the contents includes the mark.
    unsigned char head[2] = {};
    const bool bigEndian = file.read(head, 2) == 2 && head[0] == 0xFE && head[1] == 0xFF;
    file.seek(0);
    return bigEndian;
}

// UTF-16 file bytes as little-endian with CR LF line ends (an existing CR LF is kept).
qsizetype Utf16FileToCrLf(const char* bytes, qsizetype n, bool bigEndian, char* out)
{
    char* const start = out;
    // An odd last byte is left out. A unit yields at most four bytes, so out needs up to 2n.
    const qsizetype units = n / 2;
    auto unitAt = [&](qsizetype i) {
        const auto* p = reinterpret_cast<const unsigned char*>(bytes) + 2 * i;
        return bigEndian ? qFromBigEndian<quint16>(p) : qFromLittleEndian<quint16>(p);
    };
    for (qsizetype i = 0; i < units; ++i) {
        // Comparing whole units keeps U+0A0D from passing for a line end. The mark is copied like
        // any other unit, so FE FF in a big-endian file comes out as FF FE.
        const quint16 unit = unitAt(i);
        if (unit == u'\r' || unit == u'\n') {
            if (unit == u'\r' && i + 1 < units && unitAt(i + 1) == u'\n')
                ++i;
            qToLittleEndian<quint16>(u'\r', out);
            qToLittleEndian<quint16>(u'\n', out + 2);
            out += 4;
        } else {
            qToLittleEndian<quint16>(unit, out);
            out += 2;
        }
    }
    return out - start;
}

}  // namespace

QString LfToCrLf(const QString& text)
{
    return NormalizeLineEndsToCrLf(text);
}

bool HasIbmExtensionChars(const QString& text)
{
    const QByteArray bytes = MakeAnsiString(text);
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const auto lead = static_cast<unsigned char>(bytes[i]);
        if (!platform::IsCp932LeadByte(lead))
            continue;
        if (lead == 0xED || lead == 0xEE || (lead >= 0xFA && lead <= 0xFC))
            return true;
        // Steps over the trail byte, which can have the value of an extension lead: in 0x88 0xED
        // the second byte must not be tested as a lead.
        ++i;
    }
    return false;
}

qsizetype ShiftJisToUtf8(const char* bytes, char* out, qsizetype n, int lineMode)
{
    if (n <= 0)
        return 0;
    // Declared outside the block because bytes points into it until the conversion below. Each
    // line end becomes one byte, so n bytes are enough; lone CRs and LFs are changed too.
    QByteArray normalized;
    if (lineMode != 0) {
        normalized.resize(n);
        normalized.truncate(RewriteLineEnds(bytes, n, lineMode == 1 ? "\r" : "\n", 1, normalized.data()));
        bytes = normalized.constData();
        n = normalized.size();
    }
    const QString text = platform::Cp932BytesToString(QByteArrayView(bytes, n));
    return Utf16ToUtf8(QStringView(text).utf16(), 2 * text.size(), out);
}

QString ShiftJisToUtf8String(const QByteArray& bytes)
{
    // Three bytes per source byte is the worst case: the single half-width katakana byte 0xB1 is
    // U+FF71, which UTF-8 writes as EF BD B1.
    QByteArray utf8(3 * bytes.size() + 100, Qt::Uninitialized);
    utf8.truncate(ShiftJisToUtf8(bytes.constData(), utf8.data(), bytes.size(), 0));
    return platform::Cp932BytesToString(utf8);
}

qsizetype AnsiToUtf16(const char* bytes, char* out, qsizetype n, bool expandLineEnds, bool noMark)
{
    // Empty input writes nothing, not even the byte order mark.
    if (n <= 0)
        return 0;
    QByteArray expanded;
    if (expandLineEnds) {
        expanded.resize(2 * n);
        expanded.truncate(RewriteLineEnds(bytes, n, "\r\n", 2, expanded.data()));
        bytes = expanded.constData();
        n = expanded.size();
    }
    char* const start = out;
    // The mark needs both the caller's consent and the setting. It takes two bytes of out beyond
    // the text.
    if (!noMark && AddBomWord) {
        qToLittleEndian<quint16>(kUtf16Bom, out);
        out += 2;
    }
    const auto* src = reinterpret_cast<const unsigned char*>(bytes);
    // The direct call stores native 16-bit units, which fits only a little-endian machine and an
    // aligned address. Otherwise the text is built separately and copied out bytewise.
    if (Q_BYTE_ORDER == Q_LITTLE_ENDIAN && reinterpret_cast<quintptr>(out) % alignof(char16_t) == 0) {
        out += 2 * platform::Cp932ToUtf16(src, n, reinterpret_cast<char16_t*>(out));
    } else {
        const QString text = platform::Cp932BytesToString(QByteArrayView(bytes, n));
        qToLittleEndian<quint16>(QStringView(text).utf16(), text.size(), out);
        out += 2 * text.size();
    }
    return out - start;
}

QByteArray ShiftJisToUtf16Buffer(const char* bytes, qsizetype n, bool expandLineEnds, bool noMark)
{
    if (n <= 0)
        return QByteArray("");
    QByteArray utf16;
    // One byte gives at most one unit, or two when it is a line end that grows to CR LF. A lone LF
    // with the mark fills the six bytes exactly.
    utf16.resize(2 + (expandLineEnds ? 4 : 2) * n);
    utf16.truncate(AnsiToUtf16(bytes, utf16.data(), n, expandLineEnds, noMark));
    return utf16;
}

QByteArray Iso2022JpToUtf16Buffer(const char* bytes, qsizetype n, bool expandLineEnds, bool noMark)
{
    return ViaShiftJisToUtf16(bytes, n, expandLineEnds, noMark, Iso2022JpToShiftJisExt);
}

QByteArray EucJpToUtf16Buffer(const char* bytes, qsizetype n, bool expandLineEnds, bool noMark)
{
    return ViaShiftJisToUtf16(bytes, n, expandLineEnds, noMark, EucJpToShiftJisExt);
}

QString ShiftJisBytesToString(const char* bytes, qsizetype n)
{
    if (n <= 0)
        return {};
    return platform::Cp932BytesToString(QByteArrayView(bytes, n));
}

QString Iso2022JpBytesToString(const char* bytes, qsizetype n)
{
    if (n <= 0)
        return {};
    QByteArray shiftJis(2 * n + 100, Qt::Uninitialized);
    shiftJis.truncate(Iso2022JpToShiftJisExt(bytes, shiftJis.data(), n, false));
    return platform::Cp932BytesToString(shiftJis);
}

QString EucJpBytesToString(const char* bytes, qsizetype n)
{
    if (n <= 0)
        return {};
    QByteArray shiftJis(2 * n + 100, Qt::Uninitialized);
    shiftJis.truncate(EucJpToShiftJisExt(bytes, shiftJis.data(), n, false));
    return platform::Cp932BytesToString(shiftJis);
}

QString DecodeIso2022JpToText(const QString& text)
{
    const QByteArray bytes = NarrowToBytes(text);
    return Iso2022JpBytesToString(bytes.constData(), bytes.size());
}

QByteArray EncodeIso2022JpString(const QString& text)
{
    // Takes real text through the code page, unlike DecodeIso2022JpToText, whose input characters
    // already stand for bytes.
    const QByteArray bytes = MakeAnsiString(text);
    QByteArray encoded(Iso2022JpEncodedCapacity(bytes.size()), Qt::Uninitialized);
    encoded.truncate(ShiftJisToIso2022Jp(bytes.constData(), encoded.data(), bytes.size(), 0));
    return encoded;
}

QByteArray NarrowToBytes(const QString& text)
{
    return MakeStringAFromWideBuffer(QStringView(text).utf16(), text.size());
}

QByteArray MakeStringAFromWideBuffer(const char16_t* units, qsizetype n)
{
    // Lossy above 0xFF: U+3042 becomes 0x42. Use it only for texts that hold byte values.
    QByteArray bytes(n, Qt::Uninitialized);
    for (qsizetype i = 0; i < n; ++i)
        bytes[i] = static_cast<char>(units[i] & 0xFF);
    return bytes;
}

// An empty result means either a failure or a file that needs no conversion, being little-endian
// UTF-16 with CR LF already. The outputs are preset to describe that second case and are replaced
// only on success, so an early return leaves the presets, apart from tooLarge.
ByteBuffer ReadTextFileAsUtf16(const QString& path, int encoding, qsizetype* length, int* outEncoding, int* outLineEnds,
                               bool* tooLarge)
{
    if (tooLarge)
        *tooLarge = false;
    if (length)
        *length = 0;
    if (outEncoding)
        *outEncoding = TextKindUtf16;
    if (outLineEnds)
        *outLineEnds = LineEndCrLf + 1;
    platform::File file;
    if (!file.open(path, platform::File::Mode::Read))
        return {};
    int lineEnd = LineEndCrLf;
    // Detection runs even when the caller names an encoding, because it also finds the line ends.
    // A value outside the range tested below leaves the detected kind in force.
    int kind = DetectFileTextKind(file, &lineEnd, encoding == TextKindUtf16);
    if (encoding >= TextKindShiftJis && encoding <= TextKindUtf16)
        kind = encoding;
    // A big-endian file is turned around even when its line ends are right.
    const bool bigEndian = kind == TextKindUtf16 && BeginsWithBigEndianMark(file);
    if (kind == TextKindUtf16 && lineEnd == LineEndCrLf && !bigEndian)
        return {};
    const qint64 size = file.length();
    // A large UTF-16 file is still UTF-16 when the caller reads it as it stands; any other is not.
    if (size > MaxConvertedTextFileBytes && kind != TextKindUtf16 && tooLarge)
        *tooLarge = true;
    if (size < 0 || size > MaxConvertedTextFileBytes)
        return {};

    ByteBuffer source = AllocNoThrow(qsizetype(size) + 100);
    if (!source)
        return {};
    const qint64 read = file.read(source.data(), size);
    if (read < 0)
        return {};
    const qsizetype n = qsizetype(read);
    // For the byte encodings this one flag covers the whole file; the UTF-16 path rewrites line
    // ends regardless.
    const bool expand = lineEnd != LineEndCrLf;
    // Room for every byte becoming a CR LF pair of UTF-16 units, and the mark.
    ByteBuffer result = AllocNoThrow(4 * n + 100);
    if (!result)
        return {};
    qsizetype written = 0;
    switch (kind) {
    case TextKindIso2022Jp:
    case TextKindEucJp: {
        // The sizes chain: ten LF bytes become at most 20 bytes here, then 40 bytes of UTF-16 in
        // result, plus two for the mark.
        ByteBuffer shiftJis = AllocNoThrow(2 * n + 100);
        if (!shiftJis)
            return {};
        const qsizetype shiftJisLength = kind == TextKindIso2022Jp
                                             ? Iso2022JpToShiftJisExt(source.data(), shiftJis.data(), n, expand)
                                             : EucJpToShiftJisExt(source.data(), shiftJis.data(), n, expand);
        written = AnsiToUtf16(shiftJis.data(), result.data(), shiftJisLength, false, false);
        break;
    }
    case TextKindUtf16:
        // No mark is added on this path; one already in the file is carried over.
        written = Utf16FileToCrLf(source.data(), n, bigEndian, result.data());
        break;
    default:
        written = AnsiToUtf16(source.data(), result.data(), n, expand, false);
        break;
    }
    result.setLength(written);
    if (length)
        *length = written;
    // Both outputs describe the source file, not the converted buffer, and the line-end value is
    // one above the internal constant.
    if (outEncoding)
        *outEncoding = kind;
    if (outLineEnds)
        *outLineEnds = lineEnd + 1;
    return result;
}

bool ConvertTextFileToUtf16(const QString& sourcePath, int encoding, const QString& targetPath, int* outEncoding,
                            int* outLineEnds)
{
    qsizetype length = 0;
    const ByteBuffer converted = ReadTextFileAsUtf16(sourcePath, encoding, &length, outEncoding, outLineEnds);
    // False also covers a file that needed no conversion; the target is not written then, and the
    // caller can use the source as it stands.
    if (!converted)
        return false;
    return WriteBufferToFile(targetPath, QByteArrayView(converted.data(), length), false);
}

bool LoadSpellEngineLibrary()
{
    // The handle stays for the life of the process; a failed load is tried again next time.
    static std::unique_ptr<QLibrary> engine;
    if (engine)
        return true;
    auto library = std::make_unique<QLibrary>(u"hunspell-1.7"_s, 0);
    if (!library->load())
        return false;
    // Stored only after a successful load, so a non-null engine means the library is loaded.
    engine = std::move(library);
    return true;
}

bool IsFolderWritable(const QString& folder)
{
    // A name of its own, never an existing file: a user's file that happens to carry the
    // probe's name must not be overwritten and deleted.
    const QString name = u"temp"_s + QTime::currentTime().toString(u"HHmmss"_s) + u"XXXXXX.txt"_s;
    // At 09:05:07 the name starts with temp090507, and QTemporaryFile fills in the XXXXXX with
    // characters that make it unique. Its destructor removes the file on either return below.
    QTemporaryFile probe(QDir(folder).filePath(name));
    if (!probe.open())
        return false;
    return probe.write("test") == 4;
}
