#pragma once
// Whole-file reading and writing, part reads, range replacement, and the buffers they hand out.
// The program keeps almost every file small enough to handle whole: it is read into one buffer,
// changed in memory and written back whole, with explicit size limits.
//
// Failures are results (false, 0, a null buffer, an empty text), never exceptions. A failed
// allocation shows the out-of-memory box. A whole-file write or a range replacement goes to a
// new file beside the old one that is renamed over it once it is on the disk, so a crash leaves
// either the old content or the new; an append only adds at the end.

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>
#include <QtGlobal>
#include <algorithm>
#include <functional>
#include <limits>
#include <memory>
#include <span>
#include <utility>

template <typename Unit>
class OwnedBuffer;
namespace platform {
class File;
}

using ByteBuffer = OwnedBuffer<char>;
using WideBuffer = OwnedBuffer<char16_t>;

ByteBuffer AllocNoThrow(qsizetype bytes);

struct NoThrowBlockFree {
    void operator()(void* block) const { ::operator delete(block); }
};

// A block from the no-throw allocator with one owner at a time. length() counts units of the
// data; the block may be larger (whole-file buffers keep 10 spare bytes after the data, room to
// write a UTF-16 terminator in place). A default-made buffer is null.
template <typename Unit>
class OwnedBuffer {
public:
    OwnedBuffer() = default;

    explicit operator bool() const { return block_ != nullptr; }
    Unit* data() const { return static_cast<Unit*>(block_.get()); }
    qsizetype length() const { return length_; }
    qsizetype capacity() const { return bytes_ / qsizetype(sizeof(Unit)); }
    // Sets the length of the data; it never exceeds the capacity.
    void setLength(qsizetype length) { length_ = std::clamp<qsizetype>(length, 0, capacity()); }
    std::span<Unit> span() const { return {data(), size_t(length_)}; }
    // The whole block, spare room included.
    std::span<Unit> room() const { return {data(), size_t(capacity())}; }

    // The same block seen as units of another size (a byte buffer read from a UTF-16 file);
    // an odd byte at the end falls out of the length.
    template <typename Other>
    OwnedBuffer<Other> as() &&
    {
        OwnedBuffer<Other> other;
        other.block_ = std::move(block_);
        other.bytes_ = std::exchange(bytes_, 0);
        other.length_ = std::exchange(length_, 0) * qsizetype(sizeof(Unit)) / qsizetype(sizeof(Other));
        return other;
    }

private:
    template <typename>
    friend class OwnedBuffer;
    friend ByteBuffer AllocNoThrow(qsizetype bytes);

    OwnedBuffer(void* block, qsizetype bytes) : block_(block), bytes_(bytes), length_(bytes / qsizetype(sizeof(Unit)))
    {}

    std::unique_ptr<void, NoThrowBlockFree> block_;
    qsizetype bytes_ = 0;
    qsizetype length_ = 0;
};

// Allocation. A failure shows the out-of-memory box and gives a null buffer. The length of a new
// buffer is its whole size.
WideBuffer AllocWideNoThrow(qsizetype characters);
// The bytes with 10 spare bytes after them.
ByteBuffer CopyToNewBuffer(QByteArrayView bytes);
// The low 8 bits of each character, with 10 spare bytes; null for an empty text.
ByteBuffer TextToByteBuffer(QStringView text);

// Reading. The count forms read into the caller's span and never past it.

// Up to buffer.size() bytes from the start of the file; the number read, 0 on failure.
qsizetype ReadFileHead(const QString& path, std::span<char> buffer);
qsizetype ReadFileHeadWide(const QString& path, std::span<char16_t> buffer);  // characters
// Up to buffer.size() bytes from offset, when offset lies inside the file; else 0.
qsizetype ReadFilePart(const QString& path, qint64 offset, std::span<char> buffer);
// The same under the mailbox-file lock, so that no part is read while another thread appends to
// the file or replaces a range in it.
qsizetype ReadFilePartLocked(const QString& path, qint64 offset, std::span<char> buffer);
// The locked part read with the offset in bytes and the result in characters.
qsizetype ReadFilePartWide(const QString& path, qint64 offset, std::span<char16_t> buffer);

// The whole file, when it is at most max bytes (larger: null, no message). With addNul two zero
// bytes follow the data. With emptyIfMissing a file that does not exist gives an empty buffer
// instead of null (a file that exists but cannot be opened still gives null).
ByteBuffer ReadWholeFileToBuffer(const QString& path, qint64 max, bool addNul, bool emptyIfMissing);
WideBuffer ReadWholeFileToWideBuffer(const QString& path, qint64 maxCharacters, bool addNul, bool emptyIfMissing);
// Like ReadWholeFileToBuffer, but a file larger than max gives its first max bytes;
// *fileSize (when given) is the whole file's size.
ByteBuffer ReadFileHeadToBuffer(const QString& path, qint64 max, qint64* fileSize, bool addNul, bool emptyIfMissing);
// A file of at most MaxAttachmentFileMB MiB, with 10 spare bytes; null when larger or unreadable.
ByteBuffer ReadFileToGlobalMemory(const QString& path);
// The file as UTF-16LE text; with stripBom a leading U+FEFF goes (texts of 2 characters or more).
QString ReadUnicodeTextFile(const QString& path, qint64 maxBytes, bool* ok, bool stripBom);
QString ReadUnicodeTextFileRaw(const QString& path, qint64 maxBytes, bool* ok);
QByteArray ReadTextFileToStringA(const QString& path, qint64 maxBytes, bool* ok);
// UTF-16 when the bytes say so, else the system code page; lone LFs become CR LF.
QString ReadTextFileAutoDetect(const QString& path, qint64 maxBytes, bool* ok, bool stripBom);
// Empties every entry of lines and stores the file's first lines into them (read as UTF-16, at
// most maxCharacters), characters below U+0020 turned into blanks; returns the number stored.
qsizetype ReadTextFileLines(const QString& path, std::span<QString> lines, qsizetype maxCharacters);

// Writing.

// Without append (or when the file does not exist yet) the file gets exactly these bytes; with
// append they go after its end, and *oldLength (when given) is the length before (0 for a new
// file). A failed append leaves the file as it was. false on any failure, *oldLength untouched.
bool WriteBufferToFile(const QString& path, QByteArrayView bytes, bool append, qint64* oldLength = nullptr);
// The append of WriteBufferToFile on a file already open for writing: the bytes go after its end,
// *oldLength (when given) the length before. A file that would grow past maxLength takes nothing
// (TooLong); a failed write is cut back, leaving the file as it was.
enum class AppendOutcome { Appended, TooLong, Failed };
AppendOutcome AppendToOpenFile(platform::File& file, QByteArrayView bytes, qint64* oldLength = nullptr,
                               qint64 maxLength = std::numeric_limits<qint64>::max());
// The same for a file whose length (end) the caller already knows, saving the seek.
AppendOutcome AppendToOpenFileAt(platform::File& file, qint64 end, QByteArrayView bytes, qint64* oldLength,
                                 qint64 maxLength);
bool WriteWideBufferToFile(const QString& path, QStringView text, bool append, qint64* oldLength = nullptr);
// A stretch of a file: its first byte and its length.
struct FileByteRange {
    qint64 offset = 0;
    qint64 length = 0;
};
// Reads the ranges of the open file in their order and hands their bytes on to put in pieces of
// at most kFileRangePieceBytes, ranges that follow each other in the file read as one: copying
// many short stretches costs about what one read of their total does. false when a range could
// not be read whole or put refused a piece.
inline constexpr qint64 kFileRangePieceBytes = qint64(1) << 20;
bool ReadFileRanges(platform::File& source, std::span<const FileByteRange> ranges,
                    const std::function<bool(QByteArrayView)>& put);
// Writes the bytes over the file (created when missing) and cuts it to their length, in place,
// with no sync of file or folder: for copies that may be lost on a crash (diagnostic copies
// rewritten for every message), where the atomic, synced replacement of WriteBufferToFile would
// cost far more than the write. A failure may leave the file partly written.
bool OverwriteFileUnsynced(const QString& path, QByteArrayView bytes);
// The same on a file already open for writing.
bool OverwriteOpenFile(platform::File& file, QByteArrayView bytes);
// The source (at most MaxAttachmentFileMB MiB, not empty) written to the target.
bool CopyFileThroughMemory(const QString& target, const QString& source);
// Replaces the oldLength bytes at offset by newBytes, moving the rest of the file. false, with
// the file unchanged, when it does not exist, the range lies outside it or the result would be
// larger than maxSize.
bool ReplaceFileRange(const QString& path, qint64 maxSize, qint64 offset, qint64 oldLength, QByteArrayView newBytes);
