#pragma once
// The header lines of outgoing mail and news: each builder returns one complete line (or a few
// folded lines) ending with CR LF, or an empty string when there is nothing to write. Here also
// live the charset decisions for header words and bodies, the Content-Type and
// Content-Disposition lines of parts, the address-list files that expand a pseudo-recipient, and
// the Date and Message-Id forms. None keeps state between calls.
//
// What goes out on the wire, whatever the record holds:
// - A CR or LF inside a subject, name, address, identifier or file name never starts a new header
//   line: a line break followed by a blank or TAB is unfolded, any other becomes one blank.
// - Header lines are 7-bit, whatever came from a received message: non-ASCII text travels in
//   RFC 2047 encoded words where the field allows them and is dropped where it does not, so no
//   character reaches the one-byte-per-character wire form as a CR, LF or "." of its low byte.
// - Non-ASCII text travels in RFC 2047 encoded words of at most 75 characters, split only between
//   whole characters (each word is a complete text in its charset). An encoded word stands as a
//   word of its own, never glued to ASCII beside it, and a quoted name becomes encoded words
//   without its quotes, since a decoder does not look for encoded words inside quotes.
// - Header lines are folded at blanks so that none passes 76 characters where the text has a
//   blank to fold at.
//
// Charset codes of an account: 0 automatic, 1 ISO-2022-JP else UTF-8 with the account's
// transfer encoding, 2 ISO-2022-JP else UTF-7, 3-37 a fixed entry of the outgoing charset table.
// Transfer-encoding codes: 0 7bit, 1 base64, 2 quoted-printable, 3 8bit.

#include <QString>
#include <QStringList>
#include <QStringView>

struct ParsedMessageRecord;

// The sending account's settings as the assembly reads them. The job object of a send (above the
// mail manager) fills one; without a job the current account's are asked of OutgoingServices.
struct OutgoingAccountSettings {
    int charsetCode = 0;
    int transferEncoding = 0;
    bool isNews = false;
    bool makeMessageId = false;  // the account's make-Message-Id flag
    QString smtpServer;
    QString newsServer;
    QString ownFromAddress;  // the account's own From text (Resent-From)
};

// What the outgoing assembly needs of the subsystems above the mail manager: the transport's
// current account, the PGP support's last signature and the board reader's HTML-to-text
// conversion. The program
// installs one object at start-up; until then the defaults below answer.
class OutgoingServices {
public:
    virtual ~OutgoingServices() = default;
    // The current account's settings (the account-specific option block when that switch is on).
    virtual OutgoingAccountSettings CurrentAccountSettings() { return {}; }
    // The micalg of the last signature and the text file the signature was made over.
    virtual QString PgpMicAlgorithm()
    {
        using namespace Qt::StringLiterals;
        return u"pgp-sha1"_s;
    }
    virtual QString PgpSignedTextPath() { return {}; }
    // HTML as plain text (line breaks, "<pre>", tags and entities); the default is a plain
    // conversion with the routines of the mail manager.
    virtual QString HtmlToText(const QString& html);
};
// Null restores the defaults. Returns the previous object.
OutgoingServices* SetOutgoingServices(OutgoingServices* services);
OutgoingServices& TheOutgoingServices();

// The charset code of the job (or the current account) and, in encoding, its transfer encoding.
int GetSendCharsetAndEncoding(const OutgoingAccountSettings* job, int* encoding);

// The outgoing charset table: the name of an index (0-37); empty for another index.
QString SendCharsetName(int index);
constexpr int kSendCharsetIso2022Jp = 33;
constexpr int kSendCharsetUtf8 = 34;
constexpr int kSendCharsetUtf7 = 35;
constexpr int kSendCharsetUsAscii = 36;
constexpr int kSendCharsetShiftJis = 37;

// The value as one header line's worth of text: line breaks unfolded or made blanks.
QString OneLineHeaderValue(QStringView value);
// The same in 7 bits, for a value that no encoded word may carry (message ids, dates, newsgroup
// names, the address inside angle brackets): characters of code 128 or more are dropped.
QString SevenBitHeaderValue(QStringView value);
// Extra header lines as they go out: each CR LF line of the text on one line (a lone CR or LF
// inside becomes a blank, so no hidden line starts), with non-ASCII text in encoded words of the
// job's header charset. Lines are not folded: a stored copy is kept decoded, and a later send
// reads its extra header back as whole lines only.
QString EncodeExtraHeaderLines(const OutgoingAccountSettings* job, const QString& lines);
// Every line of the header text longer than 76 characters folded before a blank, so that it fits
// where a blank allows.
QString FoldHeaderLines(const QString& lines);

// ---- Charset decisions ----

// The body's charset name; index and encoding get the table index and the transfer encoding.
QString ChooseBodyCharset(int charsetCode, int encodingCode, const ParsedMessageRecord& record, int* index,
                          int* encoding);
// The same decision on any text (the parts of an HTML message decide on their own text).
QString ChooseBodyCharsetForText(int charsetCode, int encodingCode, const QString& text, int* index, int* encoding);
// "=?" + charset name + "?B?" for a text with non-ASCII characters, else empty (index 36).
QString MakeEncodedWordPrefix(int charsetCode, const QString& text, int* index);

// ---- Line builders ----

// "Date: " + the record's date for a re-sent message that has one, else now; CR LF.
QString BuildDateLine(const ParsedMessageRecord& record);
QString MakeResentDateLine();
QString MakeFromLine(const OutgoingAccountSettings* job, const ParsedMessageRecord& record);
QString MakeResentFromLine(const OutgoingAccountSettings* job);
// Address lists folded as the program always has: a continuation (CR LF and four blanks) before
// an entry once the line would reach 73 characters, counted before encoding.
QString MakeReplyToLine(const OutgoingAccountSettings* job, const ParsedMessageRecord& record);
QString MakeToLine(const OutgoingAccountSettings* job, const ParsedMessageRecord& record);
QString MakeCcLine(const OutgoingAccountSettings* job, const ParsedMessageRecord& record);
QString MakeBccLine(const OutgoingAccountSettings* job, const ParsedMessageRecord& record);
QString MakeSubjectLine(const OutgoingAccountSettings* job, const ParsedMessageRecord& record);
QString MakeOriginalMessageIdLine(const ParsedMessageRecord& record);
// A new Message-Id line: the domain of the From address, else the fallback host, else (with
// neither) the name of this machine, so that the identifier always has a domain.
QString MakeNewMessageIdLine(const QString& fromText, const QString& fallbackHost);
QString BuildInReplyToLine(const ParsedMessageRecord& record);
QString MakeReferencesLine(const ParsedMessageRecord& record);
QString MakeNewsgroupsLine(const ParsedMessageRecord& record);
QString MakeFollowupToLine(const ParsedMessageRecord& record);
QString MakeTextPlainHeader(const OutgoingAccountSettings* job, const ParsedMessageRecord& record);
QString MakeTextHtmlHeader(const OutgoingAccountSettings* job, const ParsedMessageRecord& record);
// The two lines of a text part for a charset and transfer encoding already chosen.
QString MakeTextPartHeader(bool html, int charsetIndex, int encoding);
// "Content-Transfer-Encoding: " of a text part's encoding code, without CR LF.
QString MakeTextTransferEncodingLine(int encoding);

// The kinds of Content-Type line MakeContentTypeLine writes.
enum ContentTypeKind {
    ContentTypeMultipartMixed = 0,
    ContentTypeTextIso2022Jp = 1,
    ContentTypeNamedOctetStream = 2,
    ContentTypeByExtensionIso2022Jp = 3,  // text types carry charset=ISO-2022-JP
    ContentTypeByExtension = 4,
    ContentTypeUuencodedFile = 5,
    ContentTypeBinHexFile = 6,
    ContentTypeTextUsAscii = 7,
    ContentTypeMessageRfc822 = 8,
    ContentTypeMultipartSigned = 9,
    ContentTypePgpSignature = 10,
    ContentTypeMultipartEncrypted = 11,
    ContentTypePgpEncrypted = 12,
    ContentTypeOctetStream = 13,
};

// The transfer form of an attachment: the EncodeType setting and the status field's digit.
enum AttachmentEncodingCode {
    AttachmentBase64 = 0,
    AttachmentUuencode = 1,
    AttachmentBinHex = 2,
};

// Content-Type by kind, without CR LF; empty for a kind not in ContentTypeKind.
QString MakeContentTypeLine(int kind, const QString& path, const QString& boundary,
                            const OutgoingAccountSettings* job = nullptr);
QString MakeMultipartAlternativeLine(const QString& boundary);
QString MakeMultipartRelatedLine(const QString& boundary);
QString MakeAttachmentContentType(const QString& path, int encoding, const OutgoingAccountSettings* job = nullptr);
QString MakeTransferEncodingLine(int encoding);
QString MakeContentDisposition(int kind, const QString& path, bool addCrLf,
                               const OutgoingAccountSettings* job = nullptr);
QString MakeMessagePartDisposition(const QString& path, bool addCrLf, const OutgoingAccountSettings* job = nullptr);
bool NeedsRfc2231FileName(const QString& name);

// ---- Address-list files, version ----

// The recipients of the address-list file named by a Bcc entry "$$name": the file
// "$$name.adx" of the address folder. The entry must be a plain file name; one that holds a
// folder separator, "..", or a control character names no file and gives no list.
QStringList ReadAddressListFile(const QString& name, int* count);
// "5.00": the text after "Ver" in the X-Mailer text.
QString GetProgramVersionNumber();
