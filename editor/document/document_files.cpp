// A document's file: loading it (converting other Japanese codes first), writing it back as
// UTF-16LE with the byte-order mark, and Save As.
//
// Saves never write over the file in place: the new content goes to a temporary file beside it,
// is put on the disk and renamed over the old one, so that a crash, a full disk or a refused
// write leaves the old file whole. A binary document keeps one byte per unit both ways, so a
// binary file comes back byte for byte.

#include "editor/document/tesmo_doc.h"

#include "foundation/file_io.h"
#include "foundation/frame_settings.h"
#include "foundation/japanese_unicode.h"
#include "foundation/message_box.h"
#include "foundation/text_conversions.h"
#include "platform/file.h"
#include "resources/string_ids.h"
#include "views/message/update_hints.h"

#include <QFileInfo>

#include <algorithm>
#include <array>

namespace {

constexpr char16_t kByteOrderMark = 0xFEFF;
constexpr char16_t kSwappedByteOrderMark = 0xFFFE;
constexpr qsizetype kStoreChunkBytes = 30720;
// The proposed name of an untitled document keeps this many characters of the title.
constexpr qsizetype kProposedNameLength = 8;

bool SameFile(const QString& a, const QString& b)
{
    if (a.isEmpty() || b.isEmpty())
        return false;
    const QFileInfo left(a);
    const QFileInfo right(b);
    const QString canonicalLeft = left.canonicalFilePath();
    if (!canonicalLeft.isEmpty() && canonicalLeft == right.canonicalFilePath())
        return true;
    return left.absoluteFilePath() == right.absoluteFilePath();
}

// Writes the units through a chunk buffer: with the mark and as 16-bit little-endian values, or
// (binary) one byte each.
bool StoreUnits(platform::File& file, const CPsbManeger& text, std::uint32_t length, bool binary)
{
    std::array<unsigned char, kStoreChunkBytes> chunk{};
    qsizetype used = 0;
    const auto flush = [&] {
        const bool ok = used == 0 || file.write(chunk.data(), used);
        used = 0;
        return ok;
    };
    const auto put16 = [&](char16_t unit) {
        chunk[size_t(used++)] = static_cast<unsigned char>(unit & 0xFF);
        chunk[size_t(used++)] = static_cast<unsigned char>(unit >> 8);
    };
    if (!binary)
        put16(kByteOrderMark);
    const TextUnits units(text);
    for (std::uint32_t i = 0; i < length; ++i) {
        if (used + 2 > qsizetype(chunk.size()) && !flush())
            return false;
        if (binary)
            chunk[size_t(used++)] = static_cast<unsigned char>(units[i] & 0xFF);
        else
            put16(units[i]);
    }
    return flush();
}

// UTF-16 big-endian without a mark: its line ends read 00 0D / 00 0A at even offsets, and never
// 0D 00 / 0A 00. Text with no line end at all cannot be told apart and is read as it stands.
bool LooksLikeUnmarkedBigEndian(QByteArrayView head)
{
    if (head.size() < 2 || (quint8(head[0]) == 0xFF && quint8(head[1]) == 0xFE)
        || (quint8(head[0]) == 0xFE && quint8(head[1]) == 0xFF))
        return false;
    bool bigEndianBreak = false;
    for (qsizetype i = 0; i + 1 < head.size(); i += 2) {
        const char a = head[i];
        const char b = head[i + 1];
        if (b == '\0' && (a == '\r' || a == '\n'))
            return false;
        if (a == '\0' && (b == '\r' || b == '\n'))
            bigEndianBreak = true;
    }
    return bigEndianBreak;
}

// Big-endian units as little-endian bytes, every line end made CR LF; *lineEnd tells the first
// kind found.
QByteArray BigEndianToCrLfLittleEndian(QByteArrayView bytes, std::uint32_t* lineEnd)
{
    QByteArray out;
    out.reserve(bytes.size() + bytes.size() / 8);
    const auto put = [&out](char16_t unit) {
        out.append(char(unit & 0xFF));
        out.append(char(unit >> 8));
    };
    *lineEnd = 0;
    const qsizetype n = bytes.size() / 2;
    const auto unitAt = [&](qsizetype k) { return char16_t((quint8(bytes[2 * k]) << 8) | quint8(bytes[2 * k + 1])); };
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t unit = unitAt(i);
        if (unit == u'\r' || unit == u'\n') {
            const bool pair = unit == u'\r' && i + 1 < n && unitAt(i + 1) == u'\n';
            if (*lineEnd == 0)
                *lineEnd = pair ? FileLineEndCrLf : unit == u'\r' ? FileLineEndCr : FileLineEndLf;
            put(u'\r');
            put(u'\n');
            if (pair)
                ++i;
            continue;
        }
        put(unit);
    }
    if (*lineEnd == 0)
        *lineEnd = FileLineEndCrLf;
    return out;
}

}  // namespace

void CTesmoDoc::Serialize(DocumentArchive& archive)
{
    if (archive.storing) {
        archive.failed = archive.storeFile == nullptr
                         || !StoreUnits(*archive.storeFile, m_text, m_textLength, m_mode == DocumentModeBinary);
        return;
    }
    const QByteArrayView bytes = archive.loadBytes;
    if (bytes.isEmpty() || (m_mode != DocumentModeText && m_mode != DocumentModeBinary))
        return;
    const bool binary = m_mode == DocumentModeBinary;
    qsizetype n = binary ? bytes.size() : bytes.size() / 2;
    if (n == 0)
        return;
    if (n > qsizetype(DocumentTextMaximum)) {
        MessageBoxByStringId(TextTooLongStringId, MB_OK | MB_ICONWARNING);
        n = DocumentTextMaximum;
    }
    if (m_text.EnsureCapacity(std::uint32_t(n)) == CapacityNoMemory) {
        MessageBoxByStringId(OutOfMemoryStringId, MB_OK | MB_ICONHAND);
        return;
    }
    char16_t* out = m_text.PointerAt(0, std::uint32_t(n));
    const auto* raw = reinterpret_cast<const unsigned char*>(bytes.data());
    std::uint32_t stored = 0;
    if (binary) {
        for (qsizetype i = 0; i < n; ++i)
            out[stored++] = raw[i];
    } else {
        bool swap = false;
        qsizetype i = 0;
        const auto unitAt = [&](qsizetype k) {
            const char16_t low = raw[2 * k];
            const char16_t high = raw[2 * k + 1];
            return swap ? char16_t((low << 8) | high) : char16_t((high << 8) | low);
        };
        const char16_t first = unitAt(0);
        if (first == kByteOrderMark) {
            i = 1;
        } else if (first == kSwappedByteOrderMark) {
            swap = true;
            i = 1;
        }
        for (; i < n; ++i) {
            char16_t unit = unitAt(i);
            if (unit == u'\r') {
                if (i + 1 < n && unitAt(i + 1) == u'\n') {
                    out[stored++] = u'\r';
                    out[stored++] = u'\n';
                    ++i;
                } else {
                    loadRepairFlag = true;
                }
                continue;
            }
            if (unit == 0) {
                unit = u' ';
                loadRepairFlag = true;
            }
            out[stored++] = unit;
        }
    }
    SetTextLength(stored);
    if (stored != 0)
        UpdateAllViews(binary ? UpdateHintRepaintFirst : UpdateHintBind);
}

bool CTesmoDoc::OnNewDocument()
{
    SetTextLength(0);
    ClearUndoStores(*m_undo, *m_redo);
    SetModifiedFlag(false);
    if (!IsTesmoDocument())
        SetTitle(QString::fromUtf16(MailWindowTitle));
    return true;
}

bool CTesmoDoc::OnOpenDocument(const QString& path, int codeChoice)
{
    int choice = codeChoice >= 0 ? codeChoice : CodeSelection;
    if (choice < 0 || choice > int(FileCodeUnicode))
        choice = int(FileCodeShiftJis);
    if (SaveCodeSelection == 0)
        CodeSelection = 0;
    SetFileCode(FileCodeShiftJis, FileLineEndCrLf);

    // Other codes are converted in memory; a file that cannot be converted (or is UTF-16 with
    // CR LF already) is read as it stands. One too large to convert is refused: read as it stands
    // it would show as UTF-16 what is not.
    ByteBuffer converted;
    qsizetype convertedLength = 0;
    if (m_mode != DocumentModeBinary) {
        int code = 0;
        int lineEnd = 0;
        bool tooLarge = false;
        converted = ReadTextFileAsUtf16(path, choice, &convertedLength, &code, &lineEnd, &tooLarge);
        if (tooLarge) {
            MessageBoxByStringId(ConvertedFileTooLargeStringId, MB_OK | MB_ICONHAND, path,
                                 QString::number(QFileInfo(path).size()));
            return false;
        }
        if (converted)
            SetFileCode(std::uint32_t(code), std::uint32_t(lineEnd));
    }

    platform::File file;
    if (!file.open(path, platform::File::Mode::Read)) {
        MessageBoxByStringId(OpenDocumentFailedStringId, MB_OK | MB_ICONHAND);
        return false;
    }
    QByteArray swapped;
    if (m_mode != DocumentModeBinary && !converted) {
        // Read as it stands: UTF-16 already, or a file the conversion could not take.
        int lineEnd = LineEndCrLf;
        if (DetectFileTextKind(file, &lineEnd, true) == TextKindUtf16)
            SetFileCode(FileCodeUnicode, std::uint32_t(lineEnd + 1));
        if (choice == 0 || choice == int(FileCodeUnicode)) {
            std::array<char, 4096> head{};
            const qint64 headLength = file.read(head.data(), qint64(head.size()));
            file.seek(0);
            if (headLength > 0 && LooksLikeUnmarkedBigEndian(QByteArrayView(head.data(), headLength))) {
                const qint64 length = file.length();
                QByteArray raw(qsizetype(std::min(length, 2 * qint64(DocumentTextMaximum) + 4)), Qt::Uninitialized);
                const qint64 read = file.read(raw.data(), raw.size());
                if (read >= 0) {
                    raw.truncate(qsizetype(read));
                    std::uint32_t lineEndKind = FileLineEndCrLf;
                    swapped = BigEndianToCrLfLittleEndian(raw, &lineEndKind);
                    SetFileCode(FileCodeUnicode, lineEndKind);
                }
            }
        }
    }
    ByteBuffer whole;
    QByteArrayView bytes;
    if (!swapped.isNull()) {
        bytes = swapped;
    } else if (converted) {
        bytes = QByteArrayView(converted.data(), convertedLength);
    } else {
        const qint64 length = file.length();
        // Enough to see that a text is too long; the rest is never read.
        const qint64 readLimit = 2 * qint64(DocumentTextMaximum) + 4;
        const qint64 wanted = std::min(length, readLimit);
        if (wanted > 0) {
            whole = AllocNoThrow(qsizetype(wanted));
            if (!whole) {
                MessageBoxByStringId(OutOfMemoryStringId, MB_OK | MB_ICONHAND);
                return false;
            }
            const qint64 read = file.read(whole.data(), wanted);
            if (read < 0) {
                MessageBoxByStringId(OpenDocumentFailedStringId, MB_OK | MB_ICONHAND);
                return false;
            }
            bytes = QByteArrayView(whole.data(), qsizetype(read));
        }
    }
    file.close();

    SetTextLength(0);
    ClearUndoStores(*m_undo, *m_redo);
    loadRepairFlag = false;
    SetModifiedFlag(true);
    const qsizetype units = m_mode == DocumentModeBinary ? bytes.size() : bytes.size() / 2;
    DocumentArchive archive;
    archive.loadBytes = bytes;
    Serialize(archive);
    // A text cut to fit keeps its source name for Save As only: the cut text written over it
    // would lose the rest of the file.
    truncatedSourcePath = units > qsizetype(DocumentTextMaximum) ? path : QString();
    m_pathName = path;
    SetTitle(LongTitle != 0 ? path : QFileInfo(path).fileName());
    TheDocumentNeighbours().AddToRecentFileList(path);
    SetModifiedFlag(false);
    return true;
}

bool CTesmoDoc::OnSaveDocument(const QString& path)
{
    if (SameFile(path, truncatedSourcePath)) {
        MessageBoxByStringId(TextTooLongStringId, MB_OK | MB_ICONWARNING);
        return false;
    }
    platform::FileReplacement replacement;
    if (!replacement.begin(path)) {
        MessageBoxByStringId(InvalidFileNameStringId, MB_OK | MB_ICONHAND);
        return false;
    }
    DocumentArchive archive;
    archive.storing = true;
    archive.storeFile = &replacement.content();
    Serialize(archive);
    if (archive.failed || !replacement.commit()) {
        MessageBoxByStringId(SaveDocumentFailedStringId, MB_OK | MB_ICONHAND);
        return false;
    }
    SetModifiedFlag(false);
    SetFileCode(FileCodeUnicode, FileLineEndCrLf);
    TheDocumentNeighbours().RefreshCodePanes();
    return true;
}

bool CTesmoDoc::DoSave(const QString& path, bool replace)
{
    DocumentNeighbours& neighbours = TheDocumentNeighbours();
    const std::uint32_t oldCode = m_characterCode;
    const std::uint32_t oldLineEnd = m_lineEndKind;
    QString target = SameFile(path, truncatedSourcePath) ? QString() : path;
    if (target.isEmpty()) {
        QString proposed = m_pathName;
        if (proposed.isEmpty()) {
            proposed = m_baseTitle.left(kProposedNameLength);
            if (IsPlainFileDocument()) {
                const qsizetype colon = proposed.indexOf(u':');
                if (colon >= 0 && colon != 1)
                    proposed.truncate(colon);
            }
            const qsizetype cut = std::ranges::find_first_of(proposed, QStringView(u" #%;/\\")) - proposed.begin();
            proposed.truncate(cut);
            if (neighbours.DefaultFileTypeIsFirst())
                proposed += u".txt";
        }
        SaveAsRequest request;
        request.proposedName = proposed;
        request.characterCode = m_characterCode;
        request.lineEndKind = m_lineEndKind;
        request.binary = m_mode == DocumentModeBinary;
        const std::optional<SaveAsAnswer> answer = neighbours.AskSaveAsPath(request);
        if (!answer || answer->path.isEmpty())
            return false;
        target = answer->path;
        if (answer->codeChoice >= FileCodeShiftJis && answer->codeChoice <= FileCodeEuc)
            m_characterCode = answer->codeChoice;
        if (answer->lineEndChoice >= FileLineEndCrLf && answer->lineEndChoice <= FileLineEndLf)
            m_lineEndKind = answer->lineEndChoice;
    }
    if (!OnSaveDocument(target)) {
        // Nothing to remove: a failed save never leaves a file behind, and never touches the
        // file that was there.
        m_characterCode = oldCode;
        m_lineEndKind = oldLineEnd;
        return false;
    }
    if (replace) {
        m_pathName = target;
        neighbours.AddToRecentFileList(target);
        SetTitle(LongTitle != 0 ? target : QFileInfo(target).fileName());
    }
    neighbours.RefreshTabBar();
    return true;
}

bool CTesmoDoc::OnFileSave()
{
    if (fileOperationsLock)
        return false;
    TheDocumentNeighbours().RecordOperation(DocumentCommandRecordKind, SaveCommandId, {});
    const QFileInfo info(m_pathName);
    const bool writable = !m_pathName.isEmpty() && info.isReadable() && info.isWritable();
    return DoSave(writable ? m_pathName : QString(), true);
}

bool CTesmoDoc::OnFileSaveAs(const QString& macroPath)
{
    if (fileOperationsLock)
        return false;
    const bool saved = macroPath.isEmpty() ? DoSave(QString(), true) : DoSave(macroPath, true);
    TheDocumentNeighbours().RecordOperation(DocumentCommandRecordKind, SaveAsCommandId, saved ? m_pathName : QString());
    return saved;
}
