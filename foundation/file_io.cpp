/*
 * Moves file contents between disk and heap buffers, as bytes, UTF-16LE text or code page 932
 * text. Whole-file reads check the length against a limit, then go through ReadOpenFile, which
 * allocates with AllocNoThrow; a null buffer means failure, while an empty file gives a buffer of
 * length 0. Writes take one of three ways: a replacement that takes effect on commit, an append
 * that is cut back when it fails, or an overwrite in place. The range functions read or rebuild
 * parts of a file without holding all of it in memory.
 */
#include "foundation/file_io.h"

#include "foundation/char_classes.h"
#include "foundation/global_locks.h"
#include "foundation/japanese_unicode.h"
#include "foundation/line_ends.h"
#include "foundation/mailer_settings.h"
#include "foundation/message_box.h"
#include "foundation/scope_guards.h"
#include "platform/code_page_932.h"
#include "platform/file.h"
#include "resources/string_ids.h"

#include <bit>
#include <cstdint>
#include <limits>
#include <new>
#include <sys/mman.h>
#include <unistd.h>

// The program's own files are UTF-16LE; buffers hand them over without swapping bytes.
static_assert(std::endian::native == std::endian::little);

using platform::File;
using platform::FileError;
using platform::FileReplacement;

namespace {

constexpr qint64 OneMiB = 1048576;
// Whole-file buffers keep this much room after the data.
constexpr qsizetype SpareBytes = 10;

// A whole folder file is tens of megabytes. Backing such a block with large pages costs one fault
// per 2 MiB instead of one per 4 KiB, which otherwise takes longer than reading the file.
constexpr qsizetype LargeBlockBytes = 4 * 1048576;

// The start is rounded up and the end down to whole pages, because madvise wants a page-aligned
// start and the neighbouring memory is not ours: with pages of 4096, a block at 4112 is advised
// from 8192. The result is ignored, since the call is a hint and the block works without it.
void AdviseLargeBlock(void* block, qsizetype bytes)
{
    static const uintptr_t pageBytes = uintptr_t(::sysconf(_SC_PAGESIZE));
    const uintptr_t begin = (uintptr_t(block) + pageBytes - 1) & ~(pageBytes - 1);
    const uintptr_t end = (uintptr_t(block) + uintptr_t(bytes)) & ~(pageBytes - 1);
    if (end > begin)
        ::madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
}

// Gives a missing file the same form as an empty one: a buffer that is not null but has length 0.
ByteBuffer EmptyFileBuffer()
{
    ByteBuffer buffer = AllocNoThrow(SpareBytes);
    if (buffer) {
        buffer.data()[0] = 0;
        buffer.setLength(0);
    }
    return buffer;
}

// Reads the open file's first `wanted` bytes (a request of up to `request`) into a new buffer
// with spare room; null when the read fails.
ByteBuffer ReadOpenFile(File& file, qint64 wanted, qint64 request, bool addNul)
{
    ByteBuffer buffer = AllocNoThrow(wanted + SpareBytes);
    if (!buffer)
        return {};
    // The cap keeps two bytes free for the zeros below. For a file of 100 bytes the buffer has
    // 110, up to 105 are requested, and the zeros then lie at 105 and 106 at the latest.
    const qint64 got = file.read(buffer.data(), std::min(request, wanted + SpareBytes - 2));
    if (got < 0)
        return {};
    // The length is what was really read, so a file that shrank after its length was taken gives a
    // shorter buffer.
    buffer.setLength(got);
    if (addNul) {
        // Two zero bytes end the data both as a byte string and as UTF-16; the length does not
        // count them.
        buffer.data()[got] = 0;
        buffer.data()[got + 1] = 0;
    }
    return buffer;
}

QString TextOfBuffer(const ByteBuffer& bytes)
{
    // The halving drops an odd last byte: 5 bytes give 2 characters.
    return QString(reinterpret_cast<const QChar*>(bytes.data()), bytes.length() / 2);
}

void StripByteOrderMark(QString& text)
{
    if (text.size() >= 2 && text[0] == QChar(0xFEFF))
        text.remove(0, 1);
}

// Copies n bytes from the source's current position to the target; false on a short read.
bool CopyBytes(File& source, File& target, qint64 n, std::span<char> chunk)
{
    // The chunk must not be empty while n is positive, as n shrinks by at most the chunk's size in
    // each round. With n = 0 nothing is read and the result is true.
    while (n > 0) {
        const qint64 want = std::min<qint64>(n, qint64(chunk.size()));
        if (source.read(chunk.data(), want) != want || !target.write(chunk.data(), want))
            return false;
        n -= want;
    }
    return true;
}

}  // namespace

// The one place where the whole-file functions get their memory. A failure shows the out-of-memory
// message here, so callers just pass the null buffer on. A negative size counts as a failure, and
// a size of 0 still allocates one byte, so that success is not null.
ByteBuffer AllocNoThrow(qsizetype bytes)
{
    void* block = bytes >= 0 ? ::operator new(size_t(std::max<qsizetype>(bytes, 1)), std::nothrow) : nullptr;
    if (!block) {
        MessageBoxById(OutOfMemoryStringId, MB_OK);
        return {};
    }
    if (bytes >= LargeBlockBytes)
        AdviseLargeBlock(block, bytes);
    return ByteBuffer(block, bytes);
}

WideBuffer AllocWideNoThrow(qsizetype characters)
{
    // Checked before the doubling below, which would otherwise overflow.
    if (characters < 0 || characters > std::numeric_limits<qsizetype>::max() / 2) {
        MessageBoxById(OutOfMemoryStringId, MB_OK);
        return {};
    }
    return AllocNoThrow(characters * 2).as<char16_t>();
}

ByteBuffer CopyToNewBuffer(QByteArrayView bytes)
{
    ByteBuffer buffer = AllocNoThrow(bytes.size() + SpareBytes);
    if (!buffer)
        return {};
    std::copy(bytes.begin(), bytes.end(), buffer.data());
    buffer.setLength(bytes.size());
    return buffer;
}

// Keeps the low byte of each UTF-16 unit and converts nothing: U+0041 becomes 41 hexadecimal, but
// U+3042 becomes 42. An empty text gives a null buffer, just as a failed allocation does.
ByteBuffer TextToByteBuffer(QStringView text)
{
    if (text.isEmpty())
        return {};
    ByteBuffer buffer = AllocNoThrow(text.size() + SpareBytes);
    if (!buffer)
        return {};
    for (qsizetype i = 0; i < text.size(); ++i)
        buffer.data()[i] = char(text[i].unicode() & 0xFF);
    buffer.setLength(text.size());
    return buffer;
}

// Returns the bytes read; a file that cannot be opened or read gives 0, the same as an empty one.
qsizetype ReadFileHead(const QString& path, std::span<char> buffer)
{
    File file;
    if (!file.open(path, File::Mode::Read))
        return 0;
    return std::max<qint64>(file.read(buffer.data(), qint64(buffer.size())), 0);
}

qsizetype ReadFileHeadWide(const QString& path, std::span<char16_t> buffer)
{
    return ReadFileHead(path, {reinterpret_cast<char*>(buffer.data()), buffer.size() * 2}) / 2;
}

qsizetype ReadFilePart(const QString& path, qint64 offset, std::span<char> buffer)
{
    File file;
    if (offset < 0 || !file.open(path, File::Mode::Read))
        return 0;
    // An offset at or past the end gives 0 without a read.
    if (offset >= file.length() || !file.seek(offset))
        return 0;
    return std::max<qint64>(file.read(buffer.data(), qint64(buffer.size())), 0);
}

qsizetype ReadFilePartLocked(const QString& path, qint64 offset, std::span<char> buffer)
{
    // The lock is held over the opening, seeking and reading together, so no other holder of it
    // can change the file in between.
    CCriticSec guard(MailboxFileLock);
    return ReadFilePart(path, offset, buffer);
}

// The offset counts bytes but the result counts characters. The lock is taken by the function it
// calls.
qsizetype ReadFilePartWide(const QString& path, qint64 offset, std::span<char16_t> buffer)
{
    return ReadFilePartLocked(path, offset, {reinterpret_cast<char*>(buffer.data()), buffer.size() * 2}) / 2;
}

// A file longer than max is refused, not cut; one of exactly max bytes is read.
ByteBuffer ReadWholeFileToBuffer(const QString& path, qint64 max, bool addNul, bool emptyIfMissing)
{
    File file;
    if (!file.open(path, File::Mode::Read)) {
        // Just a missing file counts as empty. An existing file that cannot be opened still gives
        // null, so the caller does not take its content for nothing.
        if (emptyIfMissing && file.error() == FileError::NotFound)
            return EmptyFileBuffer();
        return {};
    }
    const qint64 length = file.length();
    if (length < 0 || length > max)
        return {};
    // Asking for a few bytes more than the length reads the whole file even when it grew a little.
    return ReadOpenFile(file, length, length + 5, addNul);
}

WideBuffer ReadWholeFileToWideBuffer(const QString& path, qint64 maxCharacters, bool addNul, bool emptyIfMissing)
{
    // A limit too large to double becomes the largest number instead of overflowing.
    const qint64 maxBytes = maxCharacters > std::numeric_limits<qint64>::max() / 2 ? std::numeric_limits<qint64>::max()
                                                                                   : maxCharacters * 2;
    return ReadWholeFileToBuffer(path, maxBytes, addNul, emptyIfMissing).as<char16_t>();
}

// Unlike ReadWholeFileToBuffer, a file above max is cut to its first max bytes. fileSize receives
// the full length, so a caller can tell that something was left out; it stays unset when the file
// cannot be opened, except for a missing one accepted as empty.
ByteBuffer ReadFileHeadToBuffer(const QString& path, qint64 max, qint64* fileSize, bool addNul, bool emptyIfMissing)
{
    File file;
    if (!file.open(path, File::Mode::Read)) {
        if (!emptyIfMissing || file.error() != FileError::NotFound)
            return {};
        if (fileSize)
            *fileSize = 0;
        return EmptyFileBuffer();
    }
    const qint64 length = file.length();
    if (length < 0 || max < 0)
        return {};
    if (fileSize)
        *fileSize = length;
    if (length > max)
        return ReadOpenFile(file, max, max, addNul);
    return ReadOpenFile(file, length, length + 5, addNul);
}

ByteBuffer ReadFileToGlobalMemory(const QString& path)
{
    File file;
    if (!file.open(path, File::Mode::Read))
        return {};
    const qint64 length = file.length();
    // The limit is read from the setting at each call, and a file above it gives null.
    if (length < 0 || length > qint64(MaxAttachmentFileMB) * OneMiB)
        return {};
    return ReadOpenFile(file, length, length, false);
}

// An empty file and a failed read both return an empty text; ok tells them apart.
QString ReadUnicodeTextFile(const QString& path, qint64 maxBytes, bool* ok, bool stripBom)
{
    QString text = ReadUnicodeTextFileRaw(path, maxBytes, ok);
    if (stripBom)
        StripByteOrderMark(text);
    return text;
}

QString ReadUnicodeTextFileRaw(const QString& path, qint64 maxBytes, bool* ok)
{
    const ByteBuffer bytes = ReadWholeFileToBuffer(path, maxBytes, false, false);
    if (ok)
        *ok = bool(bytes);
    return bytes ? TextOfBuffer(bytes) : QString();
}

QByteArray ReadTextFileToStringA(const QString& path, qint64 maxBytes, bool* ok)
{
    const ByteBuffer bytes = ReadWholeFileToBuffer(path, maxBytes, false, false);
    if (ok)
        *ok = bool(bytes);
    return bytes ? QByteArray(bytes.data(), bytes.length()) : QByteArray();
}

QString ReadTextFileAutoDetect(const QString& path, qint64 maxBytes, bool* ok, bool stripBom)
{
    const ByteBuffer bytes = ReadWholeFileToBuffer(path, maxBytes, false, false);
    if (ok)
        *ok = bool(bytes);
    if (!bytes)
        return {};
    QString text;
    // A byte-order mark matters in this branch alone. Line ends are converted at the end for both
    // encodings.
    if (IsUtf16Buffer(bytes.data(), bytes.length())) {
        text = TextOfBuffer(bytes);
        if (stripBom)
            StripByteOrderMark(text);
    } else {
        text = platform::Cp932BytesToString(QByteArrayView(bytes.data(), bytes.length()));
    }
    return LfToCrLf(text);
}

qsizetype ReadTextFileLines(const QString& path, std::span<QString> lines, qsizetype maxCharacters)
{
    // Cleared before the read, so a failure leaves no old text behind and the entries past the
    // returned count are empty.
    for (QString& line : lines)
        line.clear();
    const WideBuffer text = ReadWholeFileToWideBuffer(path, maxCharacters, false, false);
    if (!text)
        return 0;
    const qsizetype stored = GetTextLines(QStringView(text.data(), text.length()), lines, 0);
    for (qsizetype i = 0; i < stored; ++i) {
        for (QChar& c : lines[i]) {
            // Control characters, such as a tab, become blanks, so each line can be shown as a
            // single line.
            if (c.unicode() < 0x20)
                c = u' ';
        }
    }
    return stored;
}

bool WriteBufferToFile(const QString& path, QByteArrayView bytes, bool append, qint64* oldLength)
{
    if (append) {
        File file;
        // A file is created just when the error says that it does not exist; any other error ends
        // the call.
        if (!file.open(path, File::Mode::OpenReadWrite)
            && (file.error() != FileError::NotFound || !file.open(path, File::Mode::CreateReadWrite)))
            return false;
        return AppendToOpenFile(file, bytes, oldLength) == AppendOutcome::Appended;
    }
    FileReplacement replacement;
    // The order matters: commit is reached after the whole content has been written, so a failed
    // write does not put a partial file in place.
    if (!replacement.begin(path) || !replacement.content().write(bytes.data(), bytes.size()) || !replacement.commit())
        return false;
    // A replaced file counts as starting from nothing, so the new bytes begin at 0 whatever was
    // there before.
    if (oldLength)
        *oldLength = 0;
    return true;
}

namespace {

// Appends at end, the file's length; positional writes there without moving the file's position,
// else the file's position must be at end already.
AppendOutcome AppendAtEnd(File& file, qint64 end, QByteArrayView bytes, qint64* oldLength, qint64 maxLength,
                          bool positional)
{
    if (end < 0)
        return AppendOutcome::Failed;
    // The room is found by subtraction, so that end plus size cannot overflow. With maxLength 100
    // and end 90, ten bytes fit and eleven give TooLong with nothing written.
    if (end > maxLength || bytes.size() > maxLength - end)
        return AppendOutcome::TooLong;
    if (!(positional ? file.writeAt(end, bytes.data(), bytes.size()) : file.write(bytes.data(), bytes.size()))) {
        // A half-written record would shift every later one in a fixed-width file.
        file.setLength(end);
        return AppendOutcome::Failed;
    }
    if (oldLength)
        *oldLength = end;
    return AppendOutcome::Appended;
}

}  // namespace

AppendOutcome AppendToOpenFile(File& file, QByteArrayView bytes, qint64* oldLength, qint64 maxLength)
{
    // Leaves the position at the end, which the plain write in AppendAtEnd needs.
    const qint64 end = file.seekToEnd();
    if (end < 0)
        return AppendOutcome::Failed;
    return AppendAtEnd(file, end, bytes, oldLength, maxLength, false);
}

// The caller must pass the file's true length as end: a smaller value would overwrite data, and
// after a failed write the file is cut to it.
AppendOutcome AppendToOpenFileAt(File& file, qint64 end, QByteArrayView bytes, qint64* oldLength, qint64 maxLength)
{
    return AppendAtEnd(file, end, bytes, oldLength, maxLength, true);
}

bool WriteWideBufferToFile(const QString& path, QStringView text, bool append, qint64* oldLength)
{
    return WriteBufferToFile(path, QByteArrayView(reinterpret_cast<const char*>(text.utf16()), text.size() * 2), append,
                             oldLength);
}

// Joins the ranges, in the order given, into pieces of kFileRangePieceBytes; the last may be
// shorter. With a piece size of 10, ranges of 4 and 9 bytes reach put as 10 and then 3. A false
// result can come after some pieces have been handed over, so the receiver must be able to drop
// them.
bool ReadFileRanges(File& source, std::span<const FileByteRange> ranges, const std::function<bool(QByteArrayView)>& put)
{
    // The file is read in large windows, straight through the gaps between ranges that lie close
    // together: one read serves many short ranges, and a seek is made only past a wide gap.
    QByteArray window;
    qint64 windowStart = 0;
    // No offset equals -1, so the first read seeks wherever the file's position was.
    qint64 filePosition = -1;
    QByteArray piece;
    piece.reserve(kFileRangePieceBytes);
    for (const FileByteRange& range : ranges) {
        if (range.offset < 0 || range.length < 0)
            return false;
        const qint64 end = range.offset + range.length;
        for (qint64 at = range.offset; at < end;) {
            if (at < windowStart || at >= windowStart + window.size()) {
                // Follows straight on from the last read without a seek when the window was used
                // up exactly.
                if (at != filePosition && !source.seek(at))
                    return false;
                window.resize(kFileRangePieceBytes);
                const qint64 got = source.read(window.data(), window.size());
                // Reading nothing means that the range reaches past the end of the file, which is
                // a failure.
                if (got <= 0)
                    return false;
                window.resize(qsizetype(got));
                windowStart = at;
                filePosition = at + got;
            }
            // The smallest of three amounts: what the range still needs, what the window still
            // holds, and what the piece still has room for.
            const qint64 n
                = std::min({end - at, windowStart + window.size() - at, kFileRangePieceBytes - piece.size()});
            piece.append(window.constData() + (at - windowStart), qsizetype(n));
            at += n;
            if (piece.size() == kFileRangePieceBytes) {
                if (!put(piece))
                    return false;
                piece.clear();
            }
        }
    }
    // If all ranges were empty, put is not called and the result is true.
    return piece.isEmpty() || put(piece);
}

bool OverwriteFileUnsynced(const QString& path, QByteArrayView bytes)
{
    // Written over the old bytes and cut to length afterwards, not truncated first: a file cut to
    // nothing and written again is pushed to the disk when it is closed on common file systems
    // (their guard for programs that replace files that way), nearly the cost of a sync.
    File file;
    if (!file.open(path, File::Mode::OpenReadWrite)
        && (file.error() != FileError::NotFound || !file.open(path, File::Mode::CreateReadWrite)))
        return false;
    return OverwriteOpenFile(file, bytes);
}

// The cut removes what is left of a longer old content: 60 bytes written over 100 leave 40 to
// drop. It is skipped when the write fails.
bool OverwriteOpenFile(File& file, QByteArrayView bytes)
{
    return file.writeAt(0, bytes.data(), bytes.size()) && file.setLength(bytes.size());
}

// An empty source, or one above the attachment limit, gives false before the target is touched.
bool CopyFileThroughMemory(const QString& target, const QString& source)
{
    const ByteBuffer block = ReadFileToGlobalMemory(source);
    if (!block || block.length() < 1)
        return false;
    return WriteBufferToFile(target, QByteArrayView(block.data(), block.length()), false);
}

// Builds the new file from the part before the range, the new bytes and the part after it. With
// 100 bytes, offset 40 and old length 10, the tail is 50, so 25 new bytes give a file of 115.
bool ReplaceFileRange(const QString& path, qint64 maxSize, qint64 offset, qint64 oldLength, QByteArrayView newBytes)
{
    if (offset < 0 || oldLength < 0)
        return false;
    FileReplacement replacement;
    if (!replacement.begin(path) || !replacement.original().isOpen())
        return false;
    File& original = replacement.original();
    const qint64 size = original.length();
    // Range and final size are checked before anything is written, and comparing with size -
    // oldLength avoids a sum that could overflow.
    if (size < 0 || offset > size - oldLength || size - oldLength + newBytes.size() > maxSize)
        return false;
    const qint64 tail = size - offset - oldLength;
    // One chunk serves both copies: as large as the longer part, up to 1 MiB, with 100 bytes added
    // so that it is not empty.
    const ByteBuffer chunk = AllocNoThrow(qsizetype(std::min(OneMiB, std::max(offset, tail)) + 100));
    if (!chunk)
        return false;
    File& content = replacement.content();
    // The steps must run in this order, as content is written from front to back; the first one to
    // fail stops the chain before the commit.
    return original.seek(0) && CopyBytes(original, content, offset, chunk.span())
           && content.write(newBytes.data(), newBytes.size()) && original.seek(offset + oldLength)
           && CopyBytes(original, content, tail, chunk.span()) && replacement.commit();
}
