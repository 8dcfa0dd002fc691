#include "mail/multipart_store.h"

#include "foundation/base64_utf.h"
#include "foundation/charsets.h"
#include "foundation/data_folder.h"
#include "foundation/file_io.h"
#include "foundation/folder_operations.h"
#include "foundation/japanese_codecs.h"
#include "foundation/mailer_settings.h"
#include "foundation/paths.h"
#include "foundation/text_search.h"
#include "mail/attachment_names.h"
#include "mail/binhex.h"
#include "mail/dot_stuffing.h"
#include "mail/header_fields.h"
#include "mail/html_display_preparation.h"
#include "mail/mail_manager.h"
#include "mail/outgoing_header_lines.h"
#include "mail/own_header_fields.h"
#include "mail/pgp_mime.h"
#include "mail/stored_attachments.h"
#include "mail/uuencode.h"
#include "platform/file.h"

#include <QDir>
#include <QFile>
#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <new>

using namespace Qt::StringLiterals;

namespace {

constexpr qsizetype kMaxInlineLength = 2097152;

QByteArray toBytes(QStringView text)
{
    return text.toLatin1();
}

bool isAllBytes(QStringView text)
{
    for (QChar c : text) {
        if (c.unicode() > 0xFF)
            return false;
    }
    return true;
}

QByteArray crlfLineEnds(const QByteArray& bytes)
{
    if (!bytes.contains('\n'))
        return bytes;
    QByteArray out;
    out.reserve(bytes.size() + bytes.size() / 16);
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        if (bytes[i] == '\n' && (i == 0 || bytes[i - 1] != '\r'))
            out.append('\r');
        out.append(bytes[i]);
    }
    return out;
}

bool hasBareLf(QByteArrayView bytes)
{
    for (qsizetype at = bytes.indexOf('\n'); at >= 0; at = bytes.indexOf('\n', at + 1)) {
        if (at == 0 || bytes[at - 1] != '\r')
            return true;
    }
    return false;
}

// The part's body after its header and the empty line.
QByteArrayView partBody(const CMailManeger& manager, QByteArrayView part)
{
    const qsizetype headerLength = manager.SplitHeaderBodyA(part);
    QByteArrayView body = part.sliced(headerLength);
    if (body.startsWith("\r\n"))
        body = body.sliced(2);
    else if (body.startsWith('\n'))
        body = body.sliced(1);
    return body;
}

QStringView partBody(const CMailManeger& manager, QStringView part)
{
    const qsizetype headerLength = manager.SplitHeaderBody(part);
    QStringView body = part.sliced(headerLength);
    if (body.startsWith(u"\r\n"))
        body = body.sliced(2);
    else if (body.startsWith(u'\n'))
        body = body.sliced(1);
    return body;
}

// A text that names a charset other than ISO-2022-JP, UTF-7 or UTF-8 (or none) may still be
// EUC-JP, read so with HeavyEuc on, or carry ISO-2022-JP escapes, read so with
// DoFromJisConversion on when it was not taken for EUC-JP.
int mislabelledJapaneseCharset(QByteArrayView bytes, int charset)
{
    if (charset == 0 || charset == 1 || charset == 2 || charset == 59 || charset == 60)
        return charset;
    if (HeavyEuc != 0 && LooksLikeEucJpHead(bytes.data(), bytes.size()))
        return 4;
    if (DoFromJisConversion != 0 && LooksLikeIso2022JpHead(bytes.data(), bytes.size()))
        return 0;
    return charset;
}

// A text file as UTF-16 with its byte order mark.
QByteArray utf16FileBytes(const QString& text)
{
    QByteArray bytes("\xFF\xFE", 2);
    bytes.append(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
    return bytes;
}

// Parts that share a name get title + "_" + their number among them + extension.
void numberSharedNames(QStringList& names)
{
    const qsizetype count = names.size();
    for (qsizetype k = 0; k < count; ++k) {
        const QString name = names[k];
        if (name.isEmpty() || names.count(name) < 2)
            continue;
        const QString title = GetPathWithoutExtension(name);
        const QString extension = GetPathExtension(name);
        int number = 0;
        for (qsizetype j = k; j < count; ++j) {
            if (names[j] == name)
                names[j] = title + u"_%1"_s.arg(++number, 2, 10, QLatin1Char('0')) + extension;
        }
    }
}

// The file name a part gets from its header: its own name made safe, else "Attach$" and the
// extension of its type (of a PGP/MIME part for part 1), else "Attach$.xxx".
template <typename PgpExtension>
QString fileNameOfPart(const CMailManeger& manager, const QString& partHeader, int index, PgpExtension pgpExtension)
{
    int mainType = 0, subtype = 0, charset = 0, encoding = 0;
    QString name;
    manager.ClassifyPart(partHeader, &mainType, &subtype, &charset, &name, &encoding, nullptr);
    name = SafeAttachmentFileName(name);
    if (name.isEmpty()) {
        QString extension = manager.ExtensionForContentType(mainType, subtype);
        if (index == 1 && extension.isEmpty())
            extension = pgpExtension();
        name = u"Attach$"_s + (extension.isEmpty() ? u".xxx"_s : extension);
    }
    return name;
}

QByteArray decodeTransfer(QByteArrayView body, int encoding, bool* ok)
{
    *ok = true;
    if (encoding == EncodingBase64) {
        QByteArray out(body.size() / 4 * 3 + 3, Qt::Uninitialized);
        const qsizetype n = Base64Decode(reinterpret_cast<const unsigned char*>(body.data()), body.size(),
                                         reinterpret_cast<unsigned char*>(out.data()), out.size());
        if (n < 0) {
            *ok = false;
            return QByteArray();
        }
        out.truncate(n);
        return out;
    }
    if (encoding == EncodingQuotedPrintable)
        return DecodeQuotedPrintableA(body.toByteArray());
    return body.toByteArray();
}

bool hasDotLine(QByteArrayView text)
{
    const char* p = text.data();
    const char* end = p + text.size();
    while (const void* found = std::memchr(p, '\n', size_t(end - p))) {
        p = static_cast<const char*>(found) + 1;
        if (p < end && *p == '.')
            return true;
    }
    return false;
}

// The message out of transfer form. Most messages have no stuffed line but their end line; they
// are only cut, not copied line by line.
QByteArray outOfTransferForm(QByteArrayView message)
{
    QByteArrayView text = message;
    if (text.endsWith("\r\n.\r\n"))
        text.chop(3);
    // The caller's message outlives the conversion, so its bytes are borrowed, not copied.
    if (!text.startsWith('.') && !hasDotLine(text))
        return QByteArray::fromRawData(text.data(), text.size());
    return UndoDotStuffingA(message.toByteArray(), true);
}

QString outOfTransferForm(QStringView message)
{
    return UndoDotStuffing(message.toString(), true);
}

}  // namespace

int PartCharsetNumber(int charsetNumber, int accountCharset)
{
    return charsetNumber == 60 && accountCharset >= 0 ? AccountCharsetToNumber(accountCharset) : charsetNumber;
}

QByteArray WrapAsMultipartMixed(QByteArrayView message)
{
    if (message.isEmpty())
        return QByteArray();
    const QByteArray boundary(kWrapBoundary);
    QByteArray out;
    out.reserve(message.size() + 300);
    out += "Content-Type: multipart/mixed; boundary=\"" + boundary + "\"\r\n\r\n\r\n";
    out += "--" + boundary + "\r\nContent-Type: text/plain; charset=US-ASCII\r\n"
           "Content-Transfer-Encoding: 7bit\r\n\r\n\r\n";
    out += "--" + boundary + "\r\n";
    QByteArrayView payload = message;
    const qsizetype endLine = payload.lastIndexOf("\r\n.\r\n");
    if (endLine >= 0 && endLine + 5 == payload.size() && payload.size() - endLine <= 10)
        payload.chop(5);
    out += payload;
    out += "\r\n--" + boundary + "--\r\n\r\n.\r\n";
    return out;
}

QByteArray StuffJisDotLines(QByteArrayView bytes)
{
    if (CkAlternativeDotChar == 0 || bytes.size() < 4)
        return bytes.toByteArray();
    static const QByteArray escapeDot("\x1b(B.");
    QByteArray out = bytes.toByteArray();
    bool changed = false;
    if (out.size() >= 6) {
        QByteArray pattern = "\r\n" + escapeDot;
        for (qsizetype at = out.indexOf(pattern); at >= 0; at = out.indexOf(pattern, at + pattern.size() + 1)) {
            out.insert(at + pattern.size(), '.');
            changed = true;
        }
    }
    if (out.startsWith(escapeDot)) {
        out.prepend('.');
        changed = true;
    }
    return changed ? out : bytes.toByteArray();
}

QByteArray DecodeQuotedPrintableKeepingDots(const QByteArray& bytes)
{
    if (CkAlternativeDotChar == 0 || bytes.size() < 3)
        return DecodeQuotedPrintableA(bytes);
    QByteArray stuffed = bytes;
    if (stuffed.startsWith("=2E"))
        stuffed.prepend('.');
    if (stuffed.size() >= 5) {
        for (qsizetype at = stuffed.indexOf("\r\n=2E"); at >= 0; at = stuffed.indexOf("\r\n=2E", at + 6))
            stuffed.insert(at + 5, '.');
    }
    return DecodeQuotedPrintableA(stuffed);
}

bool IsPlainFileTarget(const QString& path)
{
    const QString extension = GetPathExtension(path);
    return !extension.isEmpty() && extension.compare(u".ctx", Qt::CaseInsensitive) != 0;
}

// ---- Classification and decoding ----

void CMailManeger::ClassifyPart(const QString& partHeader, int* mainType, int* subtype, int* charsetNumber,
                                QString* name, int* transferEncoding, bool* isInline) const
{
    QString partName;
    ClassifyContentHeaders(partHeader, mainType, subtype, charsetNumber, &partName, transferEncoding);
    const QString dispositionName = GetDispositionFileName(partHeader);
    if (!dispositionName.isEmpty())
        partName = dispositionName;
    if (name)
        *name = partName;
    const bool textType = (*mainType == MainTypeText && (*subtype == SubtypePlain || *subtype == SubtypeHtml))
                          || (*mainType == MainTypeOther && *subtype == SubtypeOther);
    bool inlinePart = partName.isEmpty() && textType;
    if (ExcludeCapForInlineOkCase != 0
        && FindNoCase(GetHeaderField(partHeader, u"Content-Type:"), u"message/rfc822") >= 0)
        inlinePart = false;
    if (isInline)
        *isInline = inlinePart;
}

template <typename View>
QString CMailManeger::partHeaderText(View part, int accountCharset) const
{
    if constexpr (std::is_same_v<View, QStringView>)
        return GetHeaderPart(part, true);
    else
        return DecodeHeaderPartA(part, accountCharset);
}

template <typename View>
View CMailManeger::multipartPartOf(View text, int index, View boundary) const
{
    qsizetype start = 0;
    const qsizetype length = header_text::MultipartPartOf(*this, index, boundary, text, &start);
    return text.sliced(start, length);
}

template <typename View>
bool CMailManeger::isInlinePartText(View part, int accountCharset) const
{
    if (part.size() > kMaxInlineLength)
        return false;
    int mainType = 0, subtype = 0, charset = 0, encoding = 0;
    bool isInline = false;
    ClassifyPart(partHeaderText(part, accountCharset), &mainType, &subtype, &charset, nullptr, &encoding, &isInline);
    return isInline;
}

bool CMailManeger::IsInlineTextPartA(QByteArrayView bytes, int index, QByteArrayView boundary, int accountCharset) const
{
    return isInlinePartText(multipartPartOf(bytes, index, boundary), accountCharset);
}

bool CMailManeger::IsInlineTextPart(QStringView text, int index, QStringView boundary) const
{
    return isInlinePartText(multipartPartOf(text, index, boundary), -1);
}

template <typename View>
int CMailManeger::countInlineTextParts(View text, View boundary, int partCount, int accountCharset) const
{
    int count = 0;
    for (const auto& span : partSpans(text, boundary, partCount)) {
        if (isInlinePartText(text.sliced(span.start, span.length), accountCharset))
            ++count;
    }
    return count;
}

int CMailManeger::CountInlineTextPartsA(QByteArrayView bytes, QByteArrayView boundary, int partCount,
                                        int accountCharset) const
{
    return countInlineTextParts(bytes, boundary, partCount, accountCharset);
}

int CMailManeger::CountInlineTextParts(QStringView text, QStringView boundary, int partCount) const
{
    return countInlineTextParts(text, boundary, partCount, -1);
}

namespace {

// Start and length of parts 0 to partCount - 1, as find(k, &start) gives them.
template <typename Span, typename Find>
std::vector<Span> collectSpans(int partCount, Find find)
{
    std::vector<Span> spans;
    spans.reserve(size_t(qMax(0, partCount)));
    for (int k = 0; k < partCount; ++k) {
        Span span;
        span.length = find(k, &span.start);
        spans.push_back(span);
    }
    return spans;
}

}  // namespace

std::vector<CMailManeger::PartSpan> CMailManeger::partSpans(QByteArrayView bytes, QByteArrayView boundary,
                                                            int partCount) const
{
    return collectSpans<PartSpan>(
        partCount, [&](int k, qsizetype* start) { return GetMultipartPartA(k, boundary, bytes, start); });
}

std::vector<CMailManeger::PartSpan> CMailManeger::partSpans(QStringView text, QStringView boundary, int partCount) const
{
    return collectSpans<PartSpan>(partCount,
                                  [&](int k, qsizetype* start) { return GetMultipartPart(k, boundary, text, start); });
}

QString CMailManeger::DecodeBodyToText(QStringView body, int transferEncoding, int charsetNumber, bool isText,
                                       int accountCharset) const
{
    if (!isAllBytes(body))
        return body.toString();  // read as UTF-16 already
    return decodeBodyBytes(toBytes(body), transferEncoding, charsetNumber, isText, accountCharset, true);
}

QString CMailManeger::decodeBodyBytes(QByteArrayView body, int transferEncoding, int charsetNumber, bool isText,
                                      int accountCharset, bool readMislabelledJapanese) const
{
    bool ok = true;
    QByteArray bytes = decodeTransfer(body, transferEncoding, &ok);
    if ((transferEncoding == EncodingBase64 || transferEncoding == EncodingQuotedPrintable) && isText
        && hasBareLf(bytes))
        bytes = crlfLineEnds(bytes);
    int charset = PartCharsetNumber(charsetNumber, accountCharset);
    if (readMislabelledJapanese)
        charset = mislabelledJapaneseCharset(bytes, charset);
    if (charset == 59 || charset == 60)
        charset = 0;  // unnamed: ISO-2022-JP, which also reads ASCII and tells EUC-JP apart
    return DecodeBytesToText(charset, bytes.constData(), bytes.size());
}

template <typename View>
bool CMailManeger::decodeTextPart(View part, QString* text, int accountCharset) const
{
    text->clear();
    if (part.isEmpty() || part.size() > kMaxInlineLength)
        return false;
    int mainType = 0, subtype = 0, charset = 0, encoding = 0;
    bool isInline = false;
    ClassifyPart(partHeaderText(part, accountCharset), &mainType, &subtype, &charset, nullptr, &encoding, &isInline);
    if (!isInline)
        return false;
    const bool isText = mainType == MainTypeText;
    if constexpr (std::is_same_v<View, QStringView>)
        *text = DecodeBodyToText(partBody(*this, part), encoding, charset, isText, accountCharset);
    else
        *text = decodeBodyBytes(partBody(*this, part), encoding, charset, isText, accountCharset);
    return true;
}

bool CMailManeger::DecodeTextPartA(QByteArrayView part, QString* text, int accountCharset) const
{
    return decodeTextPart(part, text, accountCharset);
}

bool CMailManeger::DecodeTextPart(QStringView part, QString* text) const
{
    return decodeTextPart(part, text, -1);
}

bool CMailManeger::DecodeTextPartAtA(QByteArrayView bytes, int index, QByteArrayView boundary, QString* text,
                                     int accountCharset) const
{
    return decodeTextPart(multipartPartOf(bytes, index, boundary), text, accountCharset);
}

bool CMailManeger::DecodeTextPartAt(QStringView text, int index, QStringView boundary, QString* out) const
{
    return decodeTextPart(multipartPartOf(text, index, boundary), out, -1);
}

// ---- Part file names ----

template <typename View>
QString CMailManeger::partFileName(View message, View part, int index, int accountCharset) const
{
    return fileNameOfPart(*this, partHeaderText(part, accountCharset), index, [&] {
        if constexpr (std::is_same_v<View, QStringView>)
            return GetPgpPartExtension(message, part);
        else
            return GetPgpPartExtensionA(message, part);
    });
}

QString CMailManeger::GetPartFileNameA(QByteArrayView bytes, int index, QByteArrayView boundary,
                                       int accountCharset) const
{
    return partFileName(bytes, multipartPartOf(bytes, index, boundary), index, accountCharset);
}

QString CMailManeger::GetPartFileName(QStringView text, int index, QStringView boundary) const
{
    return partFileName(text, multipartPartOf(text, index, boundary), index, -1);
}

template <typename View>
QStringList CMailManeger::partFileNames(View text, const std::vector<PartSpan>& spans, int accountCharset) const
{
    QStringList names;
    for (int k = 0; k < int(spans.size()); ++k)
        names.append(partFileName(text, text.sliced(spans[k].start, spans[k].length), k, accountCharset));
    numberSharedNames(names);
    return names;
}

// The store of a received message names its parts through the byte form.
template QStringList CMailManeger::partFileNames(QByteArrayView, const std::vector<PartSpan>&, int) const;

QStringList CMailManeger::GetPartFileNamesA(QByteArrayView bytes, QByteArrayView boundary, int partCount,
                                            int accountCharset) const
{
    return partFileNames(bytes, partSpans(bytes, boundary, partCount), accountCharset);
}

QStringList CMailManeger::GetPartFileNames(QStringView text, QStringView boundary, int partCount) const
{
    return partFileNames(text, partSpans(text, boundary, partCount), -1);
}

// ---- Attachment files ----

template <typename View>
QString CMailManeger::buildAttachmentFileField(View text, View boundary, int partCount, QString* folder, QString* field,
                                               int accountCharset) const
{
    folder->clear();
    field->clear();
    const QString folderName = MakeAttachmentFolderName();
    if (folderName.isEmpty())
        return QString();
    const auto spans = partSpans(text, boundary, partCount);
    const QStringList names = partFileNames(text, spans, accountCharset);
    QStringList paths;
    for (int k = 0; k < partCount; ++k) {
        if (!isInlinePartText(text.sliced(spans[k].start, spans[k].length), accountCharset))
            paths.append(folderName + u'/' + names[k]);
    }
    *folder = folderName;
    *field = MakeAttachmentFileField(paths);
    if (!paths.isEmpty())
        paths.removeFirst();
    return paths.isEmpty() ? QString() : MakeAttachmentFileField(paths);
}

QString CMailManeger::BuildAttachmentFileFieldA(QByteArrayView bytes, QByteArrayView boundary, int partCount,
                                                QString* folder, QString* field, int accountCharset) const
{
    return buildAttachmentFileField(bytes, boundary, partCount, folder, field, accountCharset);
}

QString CMailManeger::BuildAttachmentFileField(QStringView text, QStringView boundary, int partCount, QString* folder,
                                               QString* field) const
{
    return buildAttachmentFileField(text, boundary, partCount, folder, field, -1);
}

namespace {

// A part whose file is its body as it stands or base64-decoded, with nothing that needs the whole
// data at once (BinHex and uuencode check the data as a whole, text is re-encoded, an AppleSingle
// part gives its data fork by the offsets of its header, an HTML part its declared charset).
bool isWrittenInPieces(int mainType, int subtype, int charset, int encoding)
{
    if (encoding == EncodingQuotedPrintable || encoding == EncodingUuencode)
        return false;
    if (mainType == MainTypeApplication
        && (subtype == SubtypeMacBinHex || subtype == SubtypeUuencode || subtype == SubtypeAppleFile))
        return false;
    if (mainType == MainTypeText && (subtype == SubtypePlain || (subtype == SubtypeHtml && charset < 59)))
        return false;
    return true;
}

// Writes a part body to a new file, base64-decoded with encoding 1, a piece at a time: a large
// attachment never needs its decoded copy in memory. The decoded bytes are those that decoding
// the body whole gives.
bool writeBodyInPieces(QByteArrayView body, int encoding, const QString& path)
{
    platform::File file;
    if (!file.open(path, platform::File::Mode::CreateReadWrite))
        return false;
    if (encoding != EncodingBase64)
        return file.write(body.data(), body.size()) && FlushAttachmentFile(file);
    static const std::array<bool, 256> counted = [] {
        std::array<bool, 256> table{};
        for (int c = 0; c < 256; ++c)
            table[size_t(c)] = Base64CharValue(char16_t(c)) != -2;  // the alphabet and '='
        return table;
    }();
    constexpr qsizetype kPiece = qsizetype(1) << 20;
    QByteArray decoded(kPiece / 4 * 3 + 6, Qt::Uninitialized);
    const auto* data = reinterpret_cast<const unsigned char*>(body.data());
    for (qsizetype at = 0; at < body.size();) {
        // A piece ends behind a whole number of four-character groups, so that no group is cut
        // (it holds at most kPiece + 3 of them, whatever else stands between them).
        qsizetype end = at;
        qsizetype characters = 0;
        while (end < body.size() && (end - at < kPiece || characters % 4 != 0))
            characters += counted[data[end++]] ? 1 : 0;
        const qsizetype written
            = Base64Decode(data + at, end - at, reinterpret_cast<unsigned char*>(decoded.data()), decoded.size());
        if (written < 0 || !file.write(decoded.constData(), written))
            return false;
        // A '=' that ends the data ends the decoding, as it does for the body decoded whole.
        if (written < characters / 4 * 3)
            break;
        at = end;
    }
    return FlushAttachmentFile(file);
}

}  // namespace

QByteArray CMailManeger::DecodePartForFile(QByteArrayView part, int accountCharset, bool* ok) const
{
    *ok = true;
    const QString header = DecodeHeaderPartA(part, accountCharset);
    int mainType = 0, subtype = 0, charset = 0, encoding = 0;
    ClassifyContentHeaders(header, &mainType, &subtype, &charset, nullptr, &encoding);
    const QByteArrayView body = partBody(*this, part);
    if (body.isEmpty())
        return QByteArray();

    QByteArray data;
    if (mainType == MainTypeApplication && subtype == SubtypeMacBinHex) {
        qsizetype length = 0;
        const auto decoded = BinHexDecode(body.data(), body.size(), &length);
        if (!decoded) {
            *ok = false;
            return QByteArray();
        }
        data = QByteArray(decoded.get(), length);
    } else if ((mainType == MainTypeApplication && subtype == SubtypeUuencode) || encoding == EncodingUuencode) {
        qsizetype length = 0;
        const auto decoded = UuDecode(body.data(), body.size(), &length);
        if (!decoded) {
            *ok = false;
            return QByteArray();
        }
        data = QByteArray(decoded.get(), length);
    } else {
        data = decodeTransfer(body, encoding, ok);
        if (!*ok)
            return QByteArray();
    }

    if (mainType == MainTypeText && subtype == SubtypePlain) {
        const int textCharset = PartCharsetNumber(charset, accountCharset);
        const QString text = DecodeBytesToText(textCharset >= 59 ? 0 : textCharset, data.constData(), data.size());
        const bool japanese = textCharset == 0 || textCharset == 3 || textCharset == 4 || textCharset >= 59;
        if (japanese) {
            // Japanese text files are kept in Shift_JIS, the code page their readers expect.
            // Bytes without a JIS escape were read as Shift_JIS, so written back as Shift_JIS
            // they must come out unchanged; when they do not, they were of another charset
            // (UTF-8 sent without a charset, a binary file called text) and are kept as they
            // came rather than written with their characters lost.
            QByteArray shiftJis = EncodeTextForSendCharset(kSendCharsetShiftJis, text);
            const bool readAsShiftJis = (textCharset == 0 || textCharset >= 59) && !data.contains('\x1b');
            if (readAsShiftJis && shiftJis != data)
                return data;
            return shiftJis;
        }
        return utf16FileBytes(text);
    }
    if (mainType == MainTypeText && subtype == SubtypeHtml && charset < 59) {
        const int declared = GetMessageCharsetIndexA(data);
        if (declared < 59 && declared != charset)
            return EncodeTextToCharset(declared, DecodeBytesToText(charset, data.constData(), data.size()));
    }
    if (mainType == MainTypeApplication && subtype == SubtypeAppleFile) {
        qsizetype offset = 0, length = 0;
        if (FindAppleSingleFork(header, reinterpret_cast<const unsigned char*>(data.constData()), data.size(), &offset,
                                &length))
            return data.mid(offset, length);
    }
    return data;
}

bool CMailManeger::SavePartAsFileA(QByteArrayView bytes, int index, QByteArrayView boundary, const QString& folder,
                                   const QString& fileName, int accountCharset) const
{
    return savePartBytes(multipartPartOf(bytes, index, boundary), folder, fileName, accountCharset);
}

namespace {

// The path of an attachment file, its folder made; empty when the names could lead elsewhere or
// the folder cannot be made.
QString attachmentFilePath(const QString& folder, const QString& fileName)
{
    const QString root = DataFolders.attachmentFolder;
    if (root.isEmpty() || folder.isEmpty() || fileName.isEmpty())
        return QString();
    // Both names were made safe already; this is the last check before a file is written.
    if (folder.contains(u'/') || fileName.contains(u'/') || folder.startsWith(u'.') || fileName.startsWith(u'.'))
        return QString();
    if (!CreateFolderPath(root + folder + u'/'))
        return QString();
    return root + folder + u'/' + fileName;
}

}  // namespace

bool CMailManeger::savePartBytes(QByteArrayView part, const QString& folder, const QString& fileName,
                                 int accountCharset) const
{
    const QString path = attachmentFilePath(folder, fileName);
    if (path.isEmpty())
        return false;
    int mainType = 0, subtype = 0, charset = 0, encoding = 0;
    ClassifyContentHeaders(DecodeHeaderPartA(part, accountCharset), &mainType, &subtype, &charset, nullptr, &encoding);
    if (isWrittenInPieces(mainType, subtype, charset, encoding))
        return writeBodyInPieces(partBody(*this, part), encoding, path);
    bool ok = true;
    const QByteArray data = part.isEmpty() ? QByteArray() : DecodePartForFile(part, accountCharset, &ok);
    // A part that does not decode (a BinHex block with a bad CRC, say) writes no file: the
    // conversion then fails and the message is kept as it arrived, the part with it.
    if (!ok)
        return false;
    return WriteAttachmentFile(path, data);
}

bool CMailManeger::savePartText(QStringView part, const QString& folder, const QString& fileName) const
{
    if (isAllBytes(part))
        return savePartBytes(toBytes(part), folder, fileName, -1);
    const QString path = attachmentFilePath(folder, fileName);
    if (path.isEmpty())
        return false;
    int mainType = 0, subtype = 0, charset = 0, encoding = 0;
    ClassifyContentHeaders(GetHeaderPart(part, true), &mainType, &subtype, &charset, nullptr, &encoding);
    // Characters beyond bytes were decoded already: the file holds them in Shift_JIS, the code
    // page Japanese text files are read in, when it can carry them, else in UTF-16.
    const QString text = DecodeBodyToText(partBody(*this, part), encoding, charset, true, -1);
    return WriteAttachmentFile(
        path, CanEncodeInShiftJis(text) ? EncodeTextForSendCharset(kSendCharsetShiftJis, text) : utf16FileBytes(text));
}

bool CMailManeger::SavePartIfAttachmentA(QByteArrayView bytes, int index, QByteArrayView boundary,
                                         const QString& folder, const QString& fileName, int accountCharset) const
{
    if (IsInlineTextPartA(bytes, index, boundary, accountCharset))
        return true;
    return SavePartAsFileA(bytes, index, boundary, folder, fileName, accountCharset);
}

bool CMailManeger::SavePartIfAttachment(QStringView text, int index, QStringView boundary, const QString& folder,
                                        const QString& fileName) const
{
    const QStringView part = multipartPartOf(text, index, boundary);
    return isInlinePartText(part, -1) || savePartText(part, folder, fileName);
}

// ---- The converted message ----

template <typename View>
bool CMailManeger::convertMultipartForStore(View message, const QString& extraHeader, int accountCharset,
                                            QString* storedText, QString* folder) const
{
    constexpr bool wide = std::is_same_v<View, QStringView>;
    storedText->clear();
    folder->clear();
    // The parts are read out of transfer form; the stored text is stuffed again at the end, so
    // that a decoded line of one "." can never end the stored message early.
    const auto plain = outOfTransferForm(message);
    const View plainView(plain);
    std::conditional_t<wide, QString, QByteArray> boundary;
    int partCount = 0;
    bool counted = false;
    if constexpr (wide)
        counted = CountMultipartParts(plainView, &boundary, &partCount);
    else
        counted = CountMultipartPartsA(plainView, &boundary, &partCount);
    if (!counted || partCount < 2)
        return false;
    const auto spans = partSpans(plainView, View(boundary), partCount);
    const auto partAt = [&](int k) { return plainView.sliced(spans[size_t(k)].start, spans[size_t(k)].length); };
    std::vector<bool> inlineParts(size_t(partCount), false);
    int inlineCount = 0;
    for (int k = 0; k < partCount; ++k) {
        inlineParts[size_t(k)] = isInlinePartText(partAt(k), accountCharset);
        inlineCount += inlineParts[size_t(k)] ? 1 : 0;
    }
    if (inlineCount < 1 || inlineCount > partCount)
        return false;
    // More files than one message can list would be written and never found again: such a
    // message is kept as it arrived instead.
    if (partCount - inlineCount > kMaxAttachmentFiles)
        return false;

    // The sender's header (the store renamed its own-looking fields on the way in), then ours.
    QString header;
    if constexpr (wide)
        header = GetHeaderPart(plainView, true);
    else
        header = DecodeHeaderPartA(plainView, accountCharset);
    header += extraHeader;

    QString field;
    if (partCount > inlineCount) {
        const QString folderName = MakeAttachmentFolderName();
        if (folderName.isEmpty())
            return false;
        const QStringList names = partFileNames(plainView, spans, accountCharset);
        QStringList paths;
        // The files are written before the message is stored: a stored message never lists a
        // file that is not there.
        for (int k = 0; k < partCount; ++k) {
            if (inlineParts[size_t(k)])
                continue;
            bool saved = false;
            if constexpr (wide)
                saved = savePartText(partAt(k), folderName, names[k]);
            else
                saved = savePartBytes(partAt(k), folderName, names[k], accountCharset);
            if (!saved) {
                RemoveAttachmentFolder(folderName);
                return false;
            }
            paths.append(folderName + u'/' + names[k]);
        }
        field = MakeAttachmentFileField(paths);
        *folder = folderName;
    }

    QString body;
    bool first = true;
    for (int k = 0; k < partCount; ++k) {
        if (!inlineParts[size_t(k)])
            continue;
        QString text;
        bool decoded = false;
        if constexpr (wide)
            decoded = DecodeTextPart(partAt(k), &text);
        else
            decoded = DecodeTextPartA(partAt(k), &text, accountCharset);
        if (!decoded)
            continue;
        if (!first) {
            if (!AttachBoundaryText.isEmpty()) {
                body += u"\r\n";
                if (!body.endsWith(u"\r\n\r\n"))
                    body += u"\r\n";
                body += AttachBoundaryText + u"\r\n\r\n"_s;
            } else if (!body.endsWith(u'\n')) {
                body += u"\r\n";
            }
        }
        body += text;
        first = false;
    }
    *storedText = ApplyDotStuffing(header + field + u"\r\n"_s + body, true);
    return true;
}

bool CMailManeger::ConvertMultipartForStoreA(QByteArrayView message, const QString& extraHeader, int accountCharset,
                                             QString* storedText, QString* folder) const
{
    // Called on its own, not through the store's entry that renames them first.
    const QByteArray renamed = RenameForeignOwnFieldsA(message.toByteArray());
    return convertMultipartForStore(QByteArrayView(renamed), extraHeader, accountCharset, storedText, folder);
}

void CMailManeger::RemoveAttachmentFolder(const QString& folder) const
{
    if (folder.isEmpty() || folder.contains(u'/') || folder.startsWith(u'.') || DataFolders.attachmentFolder.isEmpty())
        return;
    QDir(DataFolders.attachmentFolder + folder).removeRecursively();
}

// ---- Stored-form helpers ----

namespace {

// text with an empty line put between its header and a body that has none, given where its
// header ends; empty when it has a body or is too short to be a message. Bytes and text alike: a
// message of many megabytes is not converted to find that it has a body.
template <typename View>
auto withEmptyBodyLine(View text, qsizetype headerLength)
{
    using Owned = std::conditional_t<std::is_same_v<View, QStringView>, QString, QByteArray>;
    const auto literal = [](const char* ascii) {
        if constexpr (std::is_same_v<Owned, QString>)
            return QString::fromLatin1(ascii);
        else
            return QByteArray(ascii);
    };
    const auto own = [](View view) {
        if constexpr (std::is_same_v<Owned, QString>)
            return view.toString();
        else
            return view.toByteArray();
    };
    if (headerLength == 0)
        return own(text) + literal("\r\n");
    if (headerLength >= text.size() || text.size() - headerLength > 5)
        return Owned();
    const View rest = text.sliced(headerLength);
    if (rest == literal("\r\n.\r\n"))
        return own(text.chopped(3)) + literal("\r\n.\r\n");
    if (rest == literal(".\r\n"))
        return own(text.chopped(3)) + literal("\r\n\r\n.\r\n");
    return Owned();
}

}  // namespace

QString CMailManeger::AddEmptyBodyLine(QStringView text) const
{
    if (AddEnterIfNoEmptyLine == 0 || text.size() < 3)
        return QString();
    return withEmptyBodyLine(text, SplitHeaderBody(text));
}

QByteArray CMailManeger::AddEmptyBodyLineA(QByteArrayView bytes) const
{
    if (AddEnterIfNoEmptyLine == 0 || bytes.size() < 3)
        return QByteArray();
    return withEmptyBodyLine(bytes, SplitHeaderBodyA(bytes));
}

QString CMailManeger::RemoveAttachmentPath(const QString& text, const QStringList& paths) const
{
    const QString header = GetHeaderPart(text, false);
    const QString existing = GetHeaderField(header, kAttachmentFileField);
    if (text.isEmpty() || (existing.isEmpty() && paths.isEmpty()))
        return text;
    QStringList relative;
    const QString root = DataFolders.attachmentFolder;
    for (const QString& path : paths)
        relative.append(!root.isEmpty() && path.startsWith(root) ? path.mid(root.size()) : path);
    const QString field = relative.isEmpty() ? QString() : MakeAttachmentFileField(relative);
    if (existing.isEmpty()) {
        // Appended to the header, before the empty line.
        return header + field + text.mid(header.size());
    }
    QString result = text;
    const qsizetype at = result.indexOf(existing);
    result.replace(at, existing.size(), field);
    return result;
}

// ---- Storing the converted message ----

bool CMailManeger::storeConvertedText(CComInfo* job, const QString& stored, const QString& folder,
                                      const QString& target, int storeKind)
{
    // The text is in stored form already: it is appended as it is, never decoded a second time.
    const qsizetype headerLength = SplitHeaderBody(stored);
    if (StoreHeaderAndBody(job, stored.sliced(headerLength + 2), stored.first(headerLength), target, storeKind))
        return true;
    // Files of a message that was not stored would be listed nowhere.
    RemoveAttachmentFolder(folder);
    return false;
}

template <typename View>
bool CMailManeger::storeSplitMessage(CComInfo* job, View message, const QString& target, int storeKind,
                                     const QString* extraHeader, int accountCharset)
{
    QString stored;
    QString folder;
    return convertMultipartForStore(message, extraHeader ? *extraHeader : QString(), accountCharset, &stored, &folder)
           && storeConvertedText(job, stored, folder, target, storeKind);
}

// The multipart writers of the store call it too.
template bool CMailManeger::storeSplitMessage(CComInfo*, QByteArrayView, const QString&, int, const QString*, int);
template bool CMailManeger::storeSplitMessage(CComInfo*, QStringView, const QString&, int, const QString*, int);

bool CMailManeger::StoreMultipartSplitA(CComInfo* job, QByteArrayView bytes, const QString& target, int storeKind,
                                        const QString* extraHeader, int accountCharset)
{
    const QByteArray renamed = RenameForeignOwnFieldsA(bytes.toByteArray());
    return storeSplitMessage(job, QByteArrayView(renamed), target, storeKind, extraHeader, accountCharset);
}

bool CMailManeger::StoreMultipartSplit(CComInfo* job, QStringView text, const QString& target, int storeKind,
                                       const QString* extraHeader)
{
    const QString renamed = RenameForeignOwnFields(text.toString());
    return storeSplitMessage(job, QStringView(renamed), target, storeKind, extraHeader, -1);
}

bool CMailManeger::StoreSinglePartAttachment(CComInfo* job, int accountCharset, QByteArrayView bytes,
                                             const QString& target, int storeKind, const QString* extraHeader)
{
    if (bytes.isEmpty())
        return false;
    // The sender's header stays the message's; its content fields describe the attachment, which
    // becomes the second part of the wrapper.
    const qsizetype headerLength = SplitHeaderBodyA(bytes);
    QString outer = QString::fromLatin1(bytes.first(headerLength));
    for (const char16_t* name : {u"Content-Type:", u"Content-Transfer-Encoding:", u"Content-Disposition:"})
        outer = RemoveFieldFromHeader(outer, name);
    const QByteArray message = outer.toLatin1() + WrapAsMultipartMixed(bytes);
    return storeSplitMessage(job, QByteArrayView(message), target, storeKind, extraHeader, accountCharset);
}

// ---- The flattened store of related and nested multipart messages ----

bool CMailManeger::DecodeTextPartForStoreA(QByteArrayView part, QString* text, bool skipAttachmentTypes, bool skipHtml,
                                           int accountCharset) const
{
    text->clear();
    if (part.size() > kMaxInlineLength)
        return false;
    int mainType = 0, subtype = 0, charset = 0, encoding = 0;
    QString name;
    ClassifyPart(DecodeHeaderPartA(part, accountCharset), &mainType, &subtype, &charset, &name, &encoding, nullptr);
    const bool textType = mainType == MainTypeText || (mainType == MainTypeOther && subtype == SubtypeOther);
    if (!textType || (skipAttachmentTypes && !name.isEmpty())
        || (skipHtml && mainType == MainTypeText && subtype == SubtypeHtml))
        return false;
    *text = decodeBodyBytes(partBody(*this, part), encoding, charset, true, accountCharset);
    return true;
}

bool CMailManeger::DecodeTextPartForStore(QStringView part, QString* text, bool skipAttachmentTypes,
                                          bool skipHtml) const
{
    return DecodeTextPartForStoreA(toBytes(part), text, skipAttachmentTypes, skipHtml, -1);
}

bool CMailManeger::saveWalkPart(QByteArrayView message, QByteArrayView part, int index, const QString& folder,
                                QString* fileName, QString* contentId, int accountCharset) const
{
    const QString root = DataFolders.attachmentFolder;
    const QString planned = partFileName(message, part, index, accountCharset);
    const QString path = MakeUniqueFilePath(root + folder + u'/' + planned);
    *fileName = GetPathFileName(path);
    *contentId = GetContentId(DecodeHeaderPartA(part, accountCharset));
    return savePartBytes(part, folder, *fileName, accountCharset);
}

bool CMailManeger::SaveWalkPartA(QByteArrayView bytes, int index, QByteArrayView boundary, const QString& folder,
                                 QString* fileName, QString* contentId, int accountCharset) const
{
    return saveWalkPart(bytes, multipartPartOf(bytes, index, boundary), index, folder, fileName, contentId,
                        accountCharset);
}

bool CMailManeger::SaveWalkPart(QStringView text, int index, QStringView boundary, const QString& folder,
                                QString* fileName, QString* contentId) const
{
    return SaveWalkPartA(toBytes(text), index, toBytes(boundary), folder, fileName, contentId, -1);
}

bool CMailManeger::WalkPartsA(QByteArrayView bytes, QByteArrayView boundary, int partCount, FlatStoreState* state,
                              int accountCharset) const
{
    const QString header = DecodeHeaderPartA(bytes, accountCharset);
    if (FindNoCase(GetHeaderField(header, u"Content-Type:"), u"multipart/related") >= 0)
        state->related = true;
    const auto spans = partSpans(bytes, boundary, partCount);
    for (int k = 0; k < partCount; ++k) {
        QByteArrayView part = bytes.sliced(spans[k].start, spans[k].length);
        if (DoInlineCap != 0) {
            QByteArray embedded;
            if (GetRfc822ContentA(bytes, k, boundary, &embedded)) {
                if (AddCapHeader != 0 && k > 0)
                    state->body
                        += QString::fromLatin1(MakeRfc822IntroA(embedded, AddCapHeader == 2, true, accountCharset));
                QByteArray innerBoundary;
                int innerCount = 0;
                if (CountMultipartPartsA(embedded, &innerBoundary, &innerCount) && ++state->walks < 1000) {
                    if (!WalkPartsA(embedded, innerBoundary, innerCount, state, accountCharset))
                        return false;
                    continue;
                }
                QString text;
                if (DecodeTextPartForStoreA(embedded, &text, true, false, accountCharset)) {
                    state->body += text;
                    continue;
                }
            }
        }
        QByteArray innerBoundary;
        int innerCount = 0;
        if (CountMultipartPartsA(part, &innerBoundary, &innerCount)) {
            // Deeper nesting than the walk enters would drop the parts inside it: the walk fails,
            // and the message is stored another way with them.
            if (++state->walks >= 1000 || !WalkPartsA(part, innerBoundary, innerCount, state, accountCharset))
                return false;
            continue;
        }
        QString text;
        const bool textCandidate = k == 0 || (DoInlineCap != 0 && GetPgpPartRoleA(bytes, part) != 0);
        if (textCandidate && DecodeTextPartForStoreA(part, &text, true, k != 0, accountCharset)) {
            state->body += text;
            continue;
        }
        // More files than a message can list would be written and never found: the walk fails
        // and the message is kept as it arrived.
        if (state->files.size() >= kMaxAttachmentFiles)
            return false;
        FlatStoreFile file;
        if (!saveWalkPart(bytes, part, k, state->folder, &file.name, &file.contentId, accountCharset))
            return false;
        state->files.push_back(file);
    }
    return true;
}

bool CMailManeger::WalkParts(QStringView text, QStringView boundary, int partCount, FlatStoreState* state) const
{
    return WalkPartsA(toBytes(text), toBytes(boundary), partCount, state, -1);
}

bool CMailManeger::RewriteCidInText(QString& text, const FlatStoreState& state) const
{
    bool replaced = false;
    for (const FlatStoreFile& file : state.files) {
        const QString& id = file.contentId;
        if (id.size() < 3 || !id.startsWith(u'<') || !id.endsWith(u'>'))
            continue;
        QString inner = id.mid(1, id.size() - 2);
        if (ReplacePercentInCid != 0)
            inner.replace(u'%', u"%25"_s);
        const QString reference = u"cid:"_s + inner;
        for (qsizetype at = FindNoCase(text, reference); at >= 0;
             at = FindNoCaseFrom(text, at + file.name.size(), reference)) {
            text.replace(at, reference.size(), file.name);
            replaced = true;
        }
    }
    // The references point at the local files now; a base tag would send them elsewhere.
    if (replaced)
        text = TheHtmlManager().CommentOutBaseTag(text);
    return replaced;
}

bool CMailManeger::RewriteCidInHtmlFile(const QString& path, const FlatStoreState& state) const
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.size() > 0x1E00000)
        return false;
    const QByteArray bytes = file.readAll();
    file.close();
    // References are ASCII; Latin-1 keeps every other byte as it is.
    QString html = QString::fromLatin1(bytes);
    if (!RewriteCidInText(html, state))
        return false;
    return WriteAttachmentFile(path, html.toLatin1());
}

bool CMailManeger::StoreFlatPartsA(CComInfo* job, QByteArrayView bytes, const QString& defaultFolder, int storeKind,
                                   const QString* extraHeader, int accountCharset, FlatStoreState* outState)
{
    const QByteArray plain = outOfTransferForm(bytes);
    QByteArray boundary;
    int partCount = 0;
    if (!CountMultipartPartsA(plain, &boundary, &partCount))
        return false;
    FlatStoreState state;
    state.folder = MakeAttachmentFolderName();
    if (state.folder.isEmpty())
        return false;
    if (!WalkPartsA(plain, boundary, partCount, &state, accountCharset)) {
        RemoveAttachmentFolder(state.folder);
        return false;
    }
    QString header = DecodeHeaderPartA(plain, accountCharset);
    if (extraHeader != nullptr)
        header += *extraHeader;
    QStringList names;
    for (const FlatStoreFile& file : state.files)
        names.append(file.name);
    if (names.isEmpty())
        RemoveAttachmentFolder(state.folder);
    else
        header += BuildAttachmentFieldFromList(state.folder, names);
    if (partCount > 1)
        header += MakeStatusHeaderLine(GetAttachmentEncodingA(plain, 1, boundary));
    if (state.related) {
        for (const FlatStoreFile& file : state.files) {
            if (file.name.endsWith(u".html", Qt::CaseInsensitive) || file.name.endsWith(u".htm", Qt::CaseInsensitive))
                RewriteCidInHtmlFile(DataFolders.attachmentFolder + state.folder + u'/' + file.name, state);
        }
        RewriteCidInText(state.body, state);
    }
    const int replyKind = GetPgpPartKindA(GetHeaderPartA(plain), plain, partCount, boundary);
    // The body is put in stored form here; the header goes as it is.
    const QString body = ApplyDotStuffing(state.body, true);
    if (!StoreHeaderAndBody(job, body, header, defaultFolder, storeKind, replyKind)) {
        RemoveAttachmentFolder(state.folder);
        return false;
    }
    if (outState != nullptr)
        *outState = std::move(state);
    return true;
}

bool CMailManeger::StoreFlatParts(CComInfo* job, QStringView text, const QString& defaultFolder, int storeKind,
                                  const QString* extraHeader)
{
    return isAllBytes(text) && StoreFlatPartsA(job, toBytes(text), defaultFolder, storeKind, extraHeader, -1);
}

// ---- Digests, signed sources and the multipart tests of the writer ----

bool CMailManeger::IsMultipartRelated(const QString& header) const
{
    return FindNoCase(GetHeaderField(header, u"Content-Type:"), u"multipart/related") >= 0;
}

bool CMailManeger::IsMultipartDigest(const QString& header) const
{
    return FindNoCase(GetHeaderField(header, u"Content-Type:"), u"multipart/digest") >= 0;
}

bool CMailManeger::HasMultipartInPartA(QByteArrayView bytes, QByteArrayView boundary, int partCount) const
{
    return hasMultipartIn(bytes, partSpans(bytes, boundary, partCount));
}

bool CMailManeger::hasMultipartIn(QByteArrayView bytes, const std::vector<PartSpan>& spans) const
{
    QByteArray innerBoundary;
    for (const auto& span : spans) {
        // Only the part's own header says what it is; its body may quote anything.
        const QByteArrayView part = bytes.sliced(span.start, span.length);
        qsizetype bodyOffset = 0;
        GetBodyRangeA(part, &bodyOffset);
        if (SplitHeaderBodyA(part) > 0 && GetMultipartBoundaryA(part.first(bodyOffset), &innerBoundary))
            return true;
    }
    return false;
}

bool CMailManeger::HasMultipartInPart(QStringView text, QStringView boundary, int partCount) const
{
    return isAllBytes(text) && HasMultipartInPartA(toBytes(text), toBytes(boundary), partCount);
}

bool CMailManeger::StoreDigestA(CComInfo* job, QByteArrayView bytes, const QString& defaultFolder, int storeKind,
                                const QString* extraHeader, int accountCharset)
{
    const QByteArray plain = outOfTransferForm(bytes);
    QByteArray boundary;
    int partCount = 0;
    if (!CountMultipartPartsA(plain, &boundary, &partCount) || partCount < 1)
        return false;
    const auto spans = partSpans(plain, boundary, partCount);
    const QByteArray dashBoundary = "--" + boundary;
    QString body;
    // The preamble: what stands between the header and the first delimiter line.
    qsizetype bodyStart = 0;
    GetBodyRangeA(plain, &bodyStart);
    const qsizetype firstDelimiter = plain.lastIndexOf(dashBoundary, spans[0].start);
    if (firstDelimiter > bodyStart)
        body += decodeBodyBytes(QByteArrayView(plain).sliced(bodyStart, firstDelimiter - bodyStart), 0, 60, true,
                                accountCharset);
    for (const auto& span : spans) {
        const QByteArrayView part = QByteArrayView(plain).sliced(span.start, span.length);
        QString partHeader;
        QString text;
        if (part.startsWith("\r\n") || part.startsWith('\n') || part.isEmpty()) {
            // No header of its own: the part is an embedded message, kept whole as text.
            const QByteArrayView content = part.sliced(part.startsWith("\r\n") ? 2 : part.startsWith('\n') ? 1 : 0);
            if (content.size() > kMaxInlineLength)
                return false;
            text = decodeBodyBytes(content, 0, 60, true, accountCharset);
        } else {
            if (!DecodeTextPartForStoreA(part, &text, false, false, accountCharset))
                return false;  // not a digest of texts: the writer tries its next way
            partHeader = DecodeHeaderPartA(part, accountCharset);
        }
        // The line end before a delimiter line belongs to the delimiter.
        body += QString::fromLatin1(dashBoundary) + u"\r\n"_s + partHeader + u"\r\n"_s + text + u"\r\n"_s;
    }
    body += QString::fromLatin1(dashBoundary) + u"--\r\n"_s;
    // The epilogue: what follows the close delimiter line.
    const PartSpan& last = spans.back();
    const qsizetype close = plain.indexOf(dashBoundary + "--", last.start + last.length);
    if (close >= 0) {
        const qsizetype lineEnd = plain.indexOf('\n', close);
        if (lineEnd >= 0 && lineEnd + 1 < plain.size())
            body += decodeBodyBytes(QByteArrayView(plain).sliced(lineEnd + 1), 0, 60, true, accountCharset);
    }
    // The last line end of the text is the end line's.
    if (body.endsWith(u"\r\n"))
        body.chop(2);
    QString header = DecodeHeaderPartA(plain, accountCharset);
    if (extraHeader != nullptr)
        header += *extraHeader;
    return StoreHeaderAndBody(job, ApplyDotStuffing(body, true), header, defaultFolder, storeKind);
}

bool CMailManeger::StoreDigest(CComInfo* job, QStringView text, const QString& defaultFolder, int storeKind,
                               const QString* extraHeader)
{
    return isAllBytes(text) && StoreDigestA(job, toBytes(text), defaultFolder, storeKind, extraHeader, -1);
}

bool CMailManeger::KeepPgpSourceOfSig(const QString& header, QByteArrayView bytes, QByteArrayView boundary,
                                      const FlatStoreState& state) const
{
    if (state.files.empty() || GetPgpMimeKind(header) != 0)
        return false;
    const QByteArray plain = outOfTransferForm(bytes);
    int partCount = 0;
    QByteArray countedBoundary;
    if (!CountMultipartPartsA(plain, &countedBoundary, &partCount) || countedBoundary != boundary
        || GetPgpPartKindA(GetHeaderPartA(plain), plain, partCount, boundary) != 3)
        return false;
    // The signature is the message's last part, so its file is the last one the walk saved.
    const QString& sigName = state.files.back().name;
    if (GetPathExtension(sigName).compare(u".sig", Qt::CaseInsensitive) != 0)
        return false;
    const QString source = GetPgpOriginalTextPath(DataFolders.attachmentFolder + state.folder + u'/' + sigName);
    if (FileExists(source))
        return false;
    // The signed entity byte for byte, each byte one UTF-16 unit, as the outgoing assembly reads it.
    qsizetype start = 0;
    const qsizetype length = GetMultipartPartA(0, boundary, plain, &start);
    return WriteWideBufferToFile(source, QString::fromLatin1(QByteArrayView(plain).sliced(start, length)), false);
}

bool CMailManeger::KeepPgpSourceOfSig(const QString& header, QStringView text, QStringView boundary,
                                      const FlatStoreState& state) const
{
    return isAllBytes(text) && KeepPgpSourceOfSig(header, toBytes(text), toBytes(boundary), state);
}
