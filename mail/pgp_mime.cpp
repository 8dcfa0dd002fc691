/*
 * Recognises PGP/MIME messages and their parts by Content-Type, recognises stored PGP attachments
 * by extension and first bytes, and folds a decrypted entity back into its message. The tests on
 * whole messages rest on GetPgpMimeKind, whose codes are 0 for signed, 1 for encrypted and 10 for
 * neither; the part functions return codes of their own. The availability flag and the decryption
 * pointer are shared by the whole program, and until they are set the feature reads as off and
 * MergeDecryptedEntity fails. Nothing here checks a signature: both Verify members return false.
 */
#include "mail/pgp_mime.h"

#include "foundation/base64_utf.h"
#include "foundation/mailer_settings.h"
#include "foundation/paths.h"
#include "foundation/text_search.h"
#include "mail/dot_stuffing.h"
#include "mail/header_fields.h"
#include "mail/mail_manager.h"
#include "mail/parsed_message_record.h"

#include <QFile>
#include <atomic>

using namespace Qt::StringLiterals;

namespace {

// Both are atomic, so they can be set on one thread and read on another without a lock. They start
// as "off" and "none installed".
std::atomic<bool> pgpAvailable{false};
std::atomic<PgpDecryptFunction> pgpDecrypt{nullptr};

constexpr QStringView kSignatureType = u"application/pgp-signature";
constexpr QStringView kEncryptedType = u"application/pgp-encrypted";
constexpr QStringView kMarkerOpen = u"X-Korvi-PGP: 0\r\n";
constexpr QStringView kMarkerClose = u"X-Korvi-PGP: 1\r\n";

bool containsNoCase(QStringView text, QStringView pattern)
{
    return FindNoCase(text, pattern) >= 0;
}

// The extension of the last attachment, lower-cased and with its dot, or empty. The dot must come
// after the last slash, so "/a.b/x.SIG" gives ".sig" while "/a.b/x" gives nothing instead of
// ".b/x".
QString lastAttachmentExtension(const ParsedMessageRecord& record)
{
    if (record.attachmentCount <= 0)
        return QString();
    const QString& path = record.attachmentPaths[record.attachmentCount - 1];
    const qsizetype dot = path.lastIndexOf(u'.');
    const qsizetype slash = path.lastIndexOf(u'/');
    return dot > slash ? path.mid(dot).toLower() : QString();
}

bool fileHeadIsPgp(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    // Only the first 1024 bytes are looked at, upper-cased so that case does not matter. The two
    // words may stand anywhere in them, in either order; a file that cannot be opened counts as
    // not PGP.
    const QByteArray head = file.read(1024).toUpper();
    return head.contains("BEGIN") && head.contains("PGP");
}

}  // namespace

void SetPgpAvailable(bool available)
{
    pgpAvailable = available;
}

bool IsPgpAvailable()
{
    return pgpAvailable;
}

bool IsPgpFeatureOn()
{
    return pgpAvailable && EnPgpMime != 0;
}

void InstallPgpDecryption(PgpDecryptFunction decrypt)
{
    pgpDecrypt = decrypt;
}

bool DecryptTextWithPgp(QString& messageText)
{
    // The pointer is loaded once, so the one tested against null is the one called even if
    // InstallPgpDecryption runs in between.
    const PgpDecryptFunction decrypt = pgpDecrypt;
    return decrypt != nullptr && decrypt(messageText);
}

QString GetPgpOriginalTextPath(const QString& sigPath)
{
    return GetPathWithoutExtension(sigPath) + u"_$org$_.txt"_s;
}

// Both types are searched for anywhere in the field, so a multipart/signed message counts as
// signed through its protocol="application/pgp-signature" parameter. The signature type is tested
// first and wins if both occur.
int CMailManeger::GetPgpMimeKind(const QString& header) const
{
    if (header.isEmpty())
        return 10;
    const QString contentType = GetHeaderField(header, u"Content-Type:");
    if (contentType.isEmpty())
        return 10;
    if (containsNoCase(contentType, kSignatureType))
        return 0;
    if (containsNoCase(contentType, kEncryptedType))
        return 1;
    return 10;
}

namespace {

using namespace header_text;

// The header of a part as text: the byte form decodes only the part header, as the message may be
// many megabytes.
QString PartHeaderText(const CMailManeger& manager, QStringView part)
{
    return manager.GetHeaderPart(part, true);
}

QString PartHeaderText(const CMailManeger& manager, QByteArrayView part)
{
    return manager.DecodeHeaderTextA(part.first(manager.SplitHeaderBodyA(part)));
}

// One body for the text and the byte form; PartHeaderText is chosen by the type of the view.
// Returns 3 for a signed message, 4 for an encrypted one and 0 for anything else, so 0 here means
// "not PGP", unlike the 0 of GetPgpMimeKind.
template <typename View>
int PgpPartKind(const CMailManeger& manager, const QString& header, View text, int partCount, View boundary)
{
    if (header.isEmpty() || text.isEmpty() || boundary.isEmpty() || partCount != 2)
        return 0;
    const int kind = manager.GetPgpMimeKind(header);
    if (kind == 10)
        return 0;
    qsizetype start = 0;
    // The part that proves the kind differs: a signed message carries its signature in the second
    // part (index 1), an encrypted one its control part in the first (index 0).
    const qsizetype length = MultipartPartOf(manager, kind == 0 ? 1 : 0, boundary, text, &start);
    if (length <= 0)
        return 0;
    const QString partHeader = PartHeaderText(manager, text.sliced(start, length));
    if (kind == 0 && containsNoCase(partHeader, kSignatureType))
        return 3;
    if (kind == 1 && containsNoCase(partHeader, kEncryptedType))
        return 4;
    return 0;
}

// Maps the roles of GetPgpPartRole to file extensions: 0 to ".sig", 1 to ".asc", and 10 to an
// empty string. HasPgpAttachment and the two attachment tests below look for these same
// extensions.
QString ExtensionOfPartRole(int role)
{
    switch (role) {
    case 0:
        return u".sig"_s;
    case 1:
        return u".asc"_s;
    default:
        return QString();
    }
}

}  // namespace

int CMailManeger::GetPgpPartKind(const QString& header, QStringView text, int partCount, QStringView boundary) const
{
    return PgpPartKind(*this, header, text, partCount, boundary);
}

int CMailManeger::GetPgpPartKindA(const QByteArray& header, QByteArrayView bytes, int partCount,
                                  QByteArrayView boundary) const
{
    return PgpPartKind(*this, QString::fromLatin1(header), bytes, partCount, boundary);
}

bool CMailManeger::HasPgpSignatureType(QStringView text) const
{
    return containsNoCase(GetHeaderField(GetHeaderPart(text, false), u"Content-Type:"), kSignatureType);
}

bool CMailManeger::HasPgpSignatureTypeA(QByteArrayView bytes) const
{
    return containsNoCase(QString::fromLatin1(GetHeaderFieldA(GetHeaderPartA(bytes), "Content-Type:")), kSignatureType);
}

// Returns 0 when the part is the signature of a signed message, 1 when it is the octet-stream
// cipher part of an encrypted one, otherwise 10. The control part of an encrypted message
// therefore gets 10.
int CMailManeger::GetPgpPartRole(QStringView text, QStringView partText) const
{
    if (text.isEmpty() || partText.isEmpty())
        return 10;
    const QString header = GetHeaderPart(text, false);
    // Both PGP types begin with this text, so an ordinary message leaves here before any field is
    // extracted.
    if (!containsNoCase(header, u"application/pgp"))
        return 10;
    const QString messageType = GetHeaderField(header, u"Content-Type:");
    const QString partType = GetHeaderField(GetHeaderPart(partText, false), u"Content-Type:");
    if (containsNoCase(messageType, kSignatureType))
        return containsNoCase(partType, kSignatureType) ? 0 : 10;
    if (containsNoCase(messageType, kEncryptedType))
        return containsNoCase(partType, u"application/octet-stream") ? 1 : 10;
    return 10;
}

int CMailManeger::GetPgpPartRoleA(QByteArrayView bytes, QByteArrayView partBytes) const
{
    // Only the ASCII field names and types are looked at, which Latin-1 keeps as they are.
    return GetPgpPartRole(QString::fromLatin1(GetHeaderPartA(bytes)) + u"\r\n"_s,
                          QString::fromLatin1(GetHeaderPartA(partBytes)) + u"\r\n"_s);
}

QString CMailManeger::GetPgpPartExtension(QStringView text, QStringView partText) const
{
    return ExtensionOfPartRole(GetPgpPartRole(text, partText));
}

QString CMailManeger::GetPgpPartExtensionA(QByteArrayView bytes, QByteArrayView partBytes) const
{
    return ExtensionOfPartRole(GetPgpPartRoleA(bytes, partBytes));
}

// A null text skips the feature switch and the kMayCarryPgpFlag test and judges the attachments
// alone; GetPgpState calls it that way after testing the switch itself. The content of a given
// text is not read.
bool CMailManeger::HasPgpAttachment(const ParsedMessageRecord& record, const QString* text) const
{
    if (text != nullptr && (!IsPgpFeatureOn() || (record.flags & ParsedMessageRecord::kMayCarryPgpFlag) == 0))
        return false;
    if (record.attachmentCount <= 0)
        return false;
    const QString extension = lastAttachmentExtension(record);
    // A ".sig" counts as the last of several attachments, an ".asc" only when it stands alone.
    // With three files ending in ".sig" the head of the third is read; with two ending in ".asc"
    // the answer is false.
    if (extension == u".sig" || (extension == u".asc" && record.attachmentCount == 1))
        return fileHeadIsPgp(record.attachmentPaths[record.attachmentCount - 1]);
    return false;
}

int CMailManeger::GetPgpState(const ParsedMessageRecord& record, const QString& text) const
{
    if (!IsPgpFeatureOn() || !HasPgpAttachment(record, nullptr) || text.isEmpty())
        return 10;
    const QString header = GetHeaderPart(text, false);
    return header.isEmpty() ? 10 : GetPgpMimeKind(header);
}

bool CMailManeger::IsSignedWithSigAttachment(const ParsedMessageRecord& record, const QString& text) const
{
    return record.attachmentCount == 1 && lastAttachmentExtension(record) == u".sig"
           && GetPgpMimeKind(GetHeaderPart(text, false)) == 0;
}

// True for an encrypted message whose single ".asc" attachment is the cipher text and not the
// control part, which is told apart by how the stored body begins.
bool CMailManeger::IsArmouredCipherAttachment(const ParsedMessageRecord& record, const QString& text) const
{
    if (record.attachmentCount != 1 || lastAttachmentExtension(record) != u".asc"
        || GetPgpMimeKind(GetHeaderPart(text, false)) != 1)
        return false;
    qsizetype offset = 0;
    const qsizetype length = GetBodyRange(text, &offset);
    QStringView body = QStringView(text).sliced(offset, length);
    while (!body.isEmpty() && body.front().isSpace())
        body = body.sliced(1);
    constexpr QStringView kVersion = u"Version: 1";
    // A body shorter than the 10 characters of "Version: 1" fails as well, so an empty or blank
    // body gives false.
    return body.size() >= kVersion.size() && !body.startsWith(kVersion, Qt::CaseInsensitive);
}

QString CMailManeger::MakeMimeEntity(const QString& text) const
{
    const qsizetype headerLength = SplitHeaderBody(text);
    const QStringView header = QStringView(text).first(headerLength);
    QString entity = GetHeaderField(header, u"Content-Type:");
    entity += GetHeaderField(header, u"Content-Transfer-Encoding:");
    // Only the end line goes: the line end before it ends the body's last line, and a signature
    // covers it.
    QString rest = text.mid(headerLength);
    // The dot and its line end are three characters: "a\r\n.\r\n" becomes "a\r\n". This precedes
    // the unstuffing, while the end line still has its stored form.
    if (rest.endsWith(u"\r\n.\r\n"))
        rest.chop(3);
    entity += UndoDotStuffing(rest, false);
    return entity;
}

QString CMailManeger::WrapOriginalHeader(const QString& text) const
{
    const QString header = GetHeaderPart(text, false);
    if (header.isEmpty())
        return QString();
    return kMarkerOpen.toString() + header + kMarkerClose.toString();
}

// The counterpart of WrapOriginalHeader: gives what stands between the two marker lines, or an
// empty string when either is absent. The closing marker is sought only behind the opening one.
QString CMailManeger::ExtractOriginalHeader(const QString& text) const
{
    if (text.isEmpty())
        return text;
    const qsizetype open = text.indexOf(kMarkerOpen);
    if (open < 0)
        return QString();
    const qsizetype start = open + kMarkerOpen.size();
    const qsizetype close = text.indexOf(kMarkerClose, start);
    if (close < 0)
        return QString();
    return text.mid(start, close - start);
}

// Gives the decoded body of a text message, without its header; any other main type returns the
// whole text, header included. The count is set to 0 and the path list emptied in both cases.
QString CMailManeger::DecodeDecryptedBody(const QString& text, int* count, QStringList* paths) const
{
    *count = 0;
    if (paths)
        paths->clear();
    int mainType = 0, subtype = 0, charset = 0, encoding = 0;
    QString name;
    const QString header = GetHeaderPart(text, false);
    ClassifyContentHeaders(header, &mainType, &subtype, &charset, &name, &encoding);
    // A multipart or other non-text entity would need the conversion through a temporary
    // mailbox, which this system does not have: the text stays as it is.
    if (mainType != MainTypeText)
        return text;
    qsizetype offset = 0;
    const qsizetype length = GetBodyRange(text, &offset);
    return DecodeBodyToText(QStringView(text).sliced(offset, length), encoding, charset, true, -1);
}

// Works on a copy, so on each false return the caller's text is still the encrypted message as it
// was passed in.
bool CMailManeger::MergeDecryptedEntity(QString& text) const
{
    const QString header = GetHeaderPart(text, false);
    if (GetPgpMimeKind(header) != 1)
        return false;
    QString decrypted = text;
    if (!DecryptTextWithPgp(decrypted))
        return false;
    // Stuffing can lengthen the text, so the header length and the offsets below are taken only
    // afterwards.
    decrypted = ApplyDotStuffing(decrypted, true);
    const qsizetype headerLength = SplitHeaderBody(decrypted);
    // Leaves room for the blank line (2 characters) and the 20 characters examined below, with at
    // least one more behind them.
    if (headerLength <= 0 || decrypted.size() <= headerLength + 22)
        return false;
    // The blank line that ends the header, then the entity.
    qsizetype entityStart = headerLength;
    if (decrypted.mid(entityStart, 2) == u"\r\n")
        entityStart += 2;
    if (!decrypted.mid(entityStart, 20).startsWith(u"content-type:", Qt::CaseInsensitive))
        return false;
    // The entity must start with its own Content-Type, as just tested; the old one, which names
    // the encrypted form, has to go or the merged header would hold two.
    QString mergedHeader = RemoveFieldFromHeader(QStringView(decrypted).first(headerLength), u"Content-Type:");
    mergedHeader = RemoveFieldFromHeader(mergedHeader, u"X-Korvi-Attachment-File:");
    // The entity's own header lines join the message header; whatever it says is the sender's
    // word, so fields that look like the program's own are renamed first.
    text = mergedHeader + RenameForeignOwnFields(decrypted.mid(entityStart));
    return true;
}

bool CMailManeger::VerifySigAttachments(const QString& text, const ParsedMessageRecord& record) const
{
    // Recognition only: the PGP support verifies.
    Q_UNUSED(text);
    Q_UNUSED(record);
    return false;
}

bool CMailManeger::VerifySignedBody(const QString& text, const ParsedMessageRecord& record) const
{
    Q_UNUSED(text);
    Q_UNUSED(record);
    return false;
}
