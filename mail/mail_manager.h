#pragma once
// CMailManeger: the one global object of the message text library. Most of its operations hold
// no state and may run on worker threads.
//
// Charset numbers name a character set by a small integer: 0 ISO-2022-JP, 1 UTF-7, 2 UTF-8,
// 3 Shift_JIS, 4 EUC-JP, 7 Big5, 8 GB2312, 9 HZ-GB-2312, 10 GB18030, 11 EUC-KR, 12 ISO-2022-KR,
// 13 KS_C_5601-1987, 21-29 ISO-8859-1 to -9, 30-36 ISO-8859-10 to -16, 37 windows-874,
// 38-41 windows-1250 to -1253, 42-45 windows-1255 to -1258, 46 KOI8-R, 47 KOI8-U, 48 ASMO-708,
// 49 ISO-8859-8-I, 59 named but unknown, 60 none.

#include "mail/folder_files.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <QByteArrayView>
#include <array>
#include <map>
#include <memory>
#include <mutex>

struct ExtraHeaderFields;
struct ParsedMessageRecord;
struct MessageListRecord;

class CMailManeger final {
public:
    // Message charset classes of ClassifyMessageCharset.
    enum MessageCharsetClass {
        CharsetClassIso2022Jp = 0,
        CharsetClassUsAscii = 1,
        CharsetClassIso8859_1 = 2,
        CharsetClassIso8859_2 = 3,
        CharsetClassOther = 200,
        CharsetClassNone = 201,
    };

    virtual ~CMailManeger() = default;

    // ---- Header fields, encoded words and MIME structure ----
    // (field look-up, unfolding, encoded words, content types, transfer encodings, parts)
    //
    // Wide text is UTF-16 as folders keep it; byte text is the 8-bit form as received. Lines end
    // in CR LF; a bare LF is read as a line end too, so that LF-only text parses the same way.
    // Field names are passed with their colon ("Subject:"); a blank after the colon in the name
    // ("Message-Id: ") also matches a field written without one, so cut values with
    // GetHeaderValue or HeaderFieldValue, never by the length of the name.

    static constexpr int kAccountSlots = 50;

    CMailManeger();

    // Clears the last stored folder and number of one account, or of all with index -1.
    void ResetAccountLastStore(int accountIndex);

    // Length of the header part (through the line end of its last line); 0 when the text has no
    // empty line (and is not a message in POP3 form that ends in a line of one dot).
    qsizetype SplitHeaderBody(QStringView text) const;
    qsizetype SplitHeaderBodyA(QByteArrayView bytes) const;
    // Length of the body and its start behind the empty line; 0 and offset 0 for an empty text.
    qsizetype GetBodyRange(QStringView text, qsizetype* offset) const;
    qsizetype GetBodyRangeA(QByteArrayView bytes, qsizetype* offset) const;
    QString GetBodyText(const QString& text) const;
    // The header part, with decode set decoded by DecodeHeaderText.
    QString GetHeaderPart(QStringView text, bool decode) const;
    QByteArray GetHeaderPartA(QByteArrayView bytes) const;
    // The header part of byte text as decoded text; accountCharset is the receive-charset setting
    // of the job's account, -1 without a job.
    QString DecodeHeaderPartA(QByteArrayView bytes, int accountCharset = -1) const;

    // The first field of that name at a line start, through the line end of its last continuation
    // line; empty when absent or when its last line has no line end.
    QString GetHeaderField(QStringView text, QStringView name) const;
    QByteArray GetHeaderFieldA(QByteArrayView bytes, QByteArrayView name) const;
    // GetHeaderField on the undecoded header part of a message.
    QString GetHeaderLine(const QString& message, const QString& name) const;
    // That line without its name, the blanks behind the colon and the final line end.
    QString GetHeaderValue(const QString& message, const QString& name) const;
    // The value of a parameter of a field ("charset", "boundary", "name"); empty when absent.
    QString GetHeaderParam(QStringView field, QStringView name) const;
    QByteArray GetHeaderParamA(QByteArrayView field, QByteArrayView name) const;

    // Header text with every RFC 2047 encoded word decoded.
    QString DecodeHeaderText(QStringView text) const;
    // eucHint: the body looked like EUC-JP; accountCharset as in DecodeHeaderPartA.
    QString DecodeHeaderTextA(QByteArrayView bytes, bool eucHint = false, int accountCharset = -1) const;
    // The lenient decoder that the two above fall back to on an encoded word without its end.
    QString DecodeEncodedWordsLoose(QStringView text) const;
    QString DecodeEncodedWordsLooseA(QByteArrayView bytes, bool eucHint = false, int rawCharset = 3) const;

    // Content-Type and Content-Transfer-Encoding of a message or part: main type and subtype
    // codes, charset number, the "name" parameter and the transfer encoding code.
    void ClassifyContentHeaders(const QString& text, int* mainType, int* subtype, int* charsetNumber,
                                QString* name, int* transferEncoding) const;
    // The same on the text up to the end of its first Content-Type line; false without one.
    bool ClassifyFirstContentType(const QString& text, int* mainType, int* subtype, int* charsetNumber,
                                  QString* name, int* transferEncoding) const;
    // ISO-2022-JP bytes converted to Shift_JIS in a new buffer of 2n + 100 bytes; null when n is 0
    // or memory is short (length 0).
    std::unique_ptr<char[]> JisToShiftJisBuffer(const char* bytes, qsizetype n, qsizetype* outLength) const;

    // Content types: main type 0 multipart, 1 text, 2 image, 3 application, 4 audio, 5 video,
    // 99 other; subtype 200 mixed, 201 plain, 202 html, 203 gif, 204 jpeg, 205 octet-stream,
    // 206 mac-binhex40, 207 x-uuencode, 208 applefile, 209 rfc822-headers, 299 other; transfer
    // encoding 0 7bit, 1 base64, 2 quoted-printable, 3 8bit, 4 x-uuencode, 9 other.
    void ClassifyContentType(const QString& contentType, int* mainType, int* subtype) const;
    void ClassifyTransferEncoding(const QString& transferEncoding, int* code) const;
    // True when the text has a header whose Content-Type is multipart with a boundary.
    bool GetMultipartBoundary(QStringView text, QString* boundary) const;
    bool GetMultipartBoundaryA(QByteArrayView bytes, QByteArray* boundary) const;
    bool CountMultipartParts(QStringView text, QString* boundary, int* count) const;
    bool CountMultipartPartsA(QByteArrayView bytes, QByteArray* boundary, int* count) const;
    // Length and start of part k (from 0), its own header lines first; 0 when there is none.
    qsizetype GetMultipartPart(int k, QStringView boundary, QStringView text, qsizetype* start) const;
    qsizetype GetMultipartPartA(int k, QByteArrayView boundary, QByteArrayView bytes, qsizetype* start) const;
    QString ExtensionForContentType(int mainType, int subtype) const;
    // The message with its first Content-Type line (and attachment-file line) made inert by "X-";
    // partHeaderLeft tells whether a part's Content-Type line is still in it.
    QString NeutraliseContentTypeLines(const QString& message, bool* partHeaderLeft) const;
    bool ContainsFromLine(const QString& text) const;

    // Store state: per account the folder and number of the last message stored; the context of
    // the store call in progress; the running unread count; the unread-count cache of the tree.
    struct FolderValueEntry {
        QString folderPath;
        int value = 0;
    };
    QString LastStoredFolder[kAccountSlots];
    int LastStoredNumber[kAccountSlots];
    int StoreContextKind = -1;
    QString StoreContextStrings[2];
    int RunningCountActive = 0;
    int RunningCount = 0;
    QString RunningCountFolder;
    int FolderValueCacheCount = 0;
    int FolderValueCacheNext = 0;
    FolderValueEntry FolderValueCache[kAccountSlots];
    int DownloadStoreFlag = 0;
    int StoreOption = 0;

    // ---- Parsed message records, address extraction and dot-stuffing ----
    // (filling a ParsedMessageRecord from a header; name and address splitting; end-of-data line)
    //
    // The parser does not decode encoded words: callers pass a header decoded already, or decode
    // the record's strings themselves. Settings read: EnableExheader, PriorNewsgroups, EncodeType,
    // MultiMessageIdCount, AheaderCheckLevel.

    // Fills the record from a message text; false for an empty text. undoDotStuffing: the body
    // leaves transfer form. keepThreadIds false: parent id and references are prepared for a
    // reply to this message. extraHeader: the lines of the fields the program does not handle.
    bool ParseMessageHeader(const QString& text, ParsedMessageRecord& record, bool undoDotStuffing,
                            bool keepThreadIds, QString* extraHeader = nullptr, QString* htmlPath = nullptr,
                            int* htmlBody = nullptr) const;
    // The same for a message whose HTML part was split off into a file (FindHtmlAttachment kind
    // not 0): for kinds 2 to 4 the body is the HTML file with its image references made absolute
    // (htmlBody 1), and the HTML file and the images it shows leave the attachment list of kinds 3
    // and 4; an unreadable file leaves the text body. Kind 1 keeps the body and sets htmlBody.
    bool ParseMessageHeaderHtml(const QString& text, ParsedMessageRecord& record, bool undoDotStuffing,
                                bool keepThreadIds, QString* extraHeader = nullptr, int* htmlBody = nullptr) const;
    // The HTML kind of a stored message by its header: 0 none, 1 a text/html message without its
    // attachment folder, 2 with it, 3 an HTML file of a multipart/alternative or related message,
    // 4 another HTML attachment. folder gets the attachment folder of the message (when it
    // exists), htmlPath the HTML file of kinds 3 and 4.
    int FindHtmlAttachment(const QString& header, QString* folder, QString* htmlPath) const;
    // A record of a text file: the file (at most half of MaxReceiveMailLen) in the system code
    // page with CR LF line ends as body, the active account's From text as sender and only
    // recipient, the file name as subject. False when the file cannot be read or is too large.
    bool MakeMessageFromTextFile(const QString& path, ParsedMessageRecord& record) const;
    // The value for the to list: "To:", else "Newsgroups:" (the other way round with PriorNewsgroups).
    QString GetToOrNewsgroups(const QString& header, qsizetype n) const;
    // The value for the bcc list: "Bcc:", else "Followup-To:" (the other way round with PriorNewsgroups).
    QString GetBccOrFollowupTo(const QString& header, qsizetype n) const;
    // The header lines of the first n characters whose fields the program does not handle, each
    // with CR LF; *omitted becomes true when a line was left out.
    QString ExtractExtraHeaderLines(const QString& text, qsizetype n, bool* omitted = nullptr) const;
    QString ExtractExtraHeaderLines2(const QString& text, qsizetype n, bool* omitted = nullptr) const;
    bool IsKnownHeaderLine(QStringView line) const;
    // The first path ending in ".html" or ".htm" (case ignored), else empty.
    QString FindHtmlPath(const QString* paths, int count) const;

    // ---- The program's own header fields, reply subjects, summaries and field rewriting ----
    // (X-Korvi- fields; thread identifiers; display and quote summaries; repeated fields)

    // "X-Korvi-Status: " with "1" for 1, "2" for 2 and "0" for anything else, then CR LF.
    QString MakeStatusHeaderLine(int value) const;
    // "X-Korvi-Log: " name, offset and length separated by blanks, CR LF; empty for an empty name.
    QString MakeLogHeader(const QString& fileName, qint64 offset, qint64 length) const;
    // The log file name of the message's "X-Korvi-Log: " field with its offset and length; an
    // empty name and both numbers 0 when the field is missing or any item is malformed.
    QString ParseLogHeaderLine(QStringView message, qint64* offset, qint64* length) const;
    // The identifier a server copy is known by when the server gives no UIDL: the Message-Id
    // value as written; empty when the message has none.
    QString ComputeMessageUidl(QStringView messageText, bool textIsBytes) const;
    // Incoming mail may carry fields that look like the program's own; left as they are, they
    // would be believed (attachment paths, log offsets, schedules, parents). Before the store adds
    // its own fields, every header line beginning with "X-Korvi" is renamed to "X-Korvi-Org-" +
    // the line, so that no look-up of an own field or of a kept former value can find it.
    QString RenameForeignOwnFields(const QString& messageText) const;
    QByteArray RenameForeignOwnFieldsA(const QByteArray& messageText) const;
    // The attachment form of part partIndex of a multipart message: 1 when its subtype or its
    // transfer encoding is x-uuencode, 2 when its subtype is mac-binhex40, else 0 (also when the
    // part does not exist). The part's header is decoded before it is read.
    int GetAttachmentEncoding(QStringView text, int partIndex, QStringView boundary) const;
    int GetAttachmentEncodingA(QByteArrayView bytes, int partIndex, QByteArrayView boundary) const;
    // The receive log mailbox of today for the account at accountIndex: "Log/Receive/" of the data
    // folder, "a", accountIndex + 1, "_", the date as yymmdd and ".mbx"; empty when the folder
    // cannot be made.
    QString MakeReceiveLogName(int accountIndex) const;

    // The rest of the subject behind one reply prefix ("Re:", "Re2:", "RE[3]:", "Re^2 "); count
    // gets the number of replies the prefix states (0 when there is no prefix).
    QString StripReplyPrefix(const QString& subject, int* count) const;
    // The subject of a reply in the folder's style (folderStyle v > 0 means style v - 1; 0 means
    // the global ReplySubjectStyle).
    QString MakeReplySubject(const QString& subject, int folderStyle = 0) const;
    QString MakeForwardSubject(const QString& subject) const;
    // "Message-Id: " value unfolded, with its angle brackets; empty when absent.
    QString GetMessageId(QStringView messageText) const;
    // The id this message answers as one angle-bracket item (In-Reply-To, else References).
    QString GetParentMessageId(QStringView messageText) const;
    // Fills the record with the fields whose bit is set in mask (bit i: field i of the record).
    void GetExtraHeaderFields(QStringView messageText, ExtraHeaderFields* record, int mask) const;

    // Every occurrence of a field: its name at the text start or behind CR LF (case ignored),
    // through the CR LF of its last continuation line. An occurrence without a final CR LF is
    // not taken.
    qsizetype CollectFieldLines(QStringView text, QStringView fieldName, QStringList* lines,
                                qsizetype capacity) const;
    QString CollectFieldText(QStringView text, QStringView fieldName) const;
    QString RemoveFieldFromHeader(QStringView text, QStringView fieldName) const;
    QString RemoveHeaderLine(QStringView messageText, QStringView fieldName) const;
    // The unfolded values of at most 20 occurrences joined with CR LF.
    QString JoinFieldValues(QStringView text, QStringView fieldName) const;
    // Every occurrence (at most 200) on one line: the first occurrence unfolded with its name,
    // then ", " and the unfolded value of each further non-empty occurrence.
    QString JoinRepeatedField(QStringView text, QStringView fieldName) const;
    // Replaces (or with addIfMissing adds) a field; an empty newLine removes it. With keepOld the
    // first change leaves the former field as "X-Korvi-Org-" + field (or "X-Korvi-Org-" + name +
    // " none" when there was none), which later changes never overwrite.
    QString ReplaceHeaderField(const QString& header, QStringView fieldName, const QString& newLine,
                               bool addIfMissing, bool keepOld) const;
    QString ReplaceMessageField(const QString& messageText, QStringView fieldName,
                                const QString& newLine, bool addIfMissing, bool keepOld) const;
    QString MakeInReplyToLine(const QString& header, const QString& messageId, const QString& date) const;
    QString ExtractMimeFields(const QString& header, bool* hasSubject) const;
    QString RemoveMimeFields(const QString& header, bool keepSubject) const;
    // Distinct field names (with their colon) in header order, at most capacity.
    qsizetype ListHeaderFieldNames(QStringView header, QStringList* names, qsizetype capacity) const;
    // Every occurrence of a field as display lines: name right-aligned to nameWidth, continuation
    // lines indented by continuationIndent blanks.
    QString GetFieldDisplayLines(QStringView header, QStringView fieldName, int nameWidth,
                                 int continuationIndent) const;
    // The header as the reading view shows it, from the display-field list of the data file.
    QString BuildDisplayHeader(QStringView header) const;
    // The values the rules match against, in a fixed order without gaps; fromAddress gets the
    // bare address of From. 0 when capacity is under 19 or the text is empty.
    qsizetype GetRuleFieldValues(QStringView messageText, QStringList* values, qsizetype capacity,
                                 bool isNews, QString* fromAddress) const;
    // From, To (all joined), Subject, X-Mailer and Received values for the filters.
    void GetFilterFields(QStringView messageText, std::array<QString, 5>* fields) const;
    QString GetReplyToForDisplay(QStringView messageText) const;

    // The short header block of the reading view and the reply openings, by RegulateViewHeader
    // (BuildViewHeader when DispMultiHeaderLine is on).
    QString BuildHeaderSummary(const QString& header) const;
    // The same block showing every occurrence of From, Reply-To, To and Cc.
    QString BuildViewHeader(const QString& header) const;
    // The block of the user's own field list.
    QString BuildCustomHeaderView(const QString& header) const;
    // Subject, Date, From, To and Message-Id, each display line behind "> ".
    QString BuildQuoteHeaderBlock(const QString& header) const;

    // ---- Mail text utilities and date routines ----
    // (small mail text helpers; Date field reading and writing)

    // ---- Object state, job state, store notices and per-message state ----

    // Removes the first attachment entry of the record (an HTML file shown as the body), then
    // every entry whose file name is one of the names (with case); the rest move up.
    void DropAttachmentEntries(ParsedMessageRecord& record, const QStringList& names) const;

    // ---- Folder files, locked file primitives and companion paths ----
    // (mail/folder_files.h has the formats; mail/folder_paths.h the paths of the companion files)
    //
    // "folder" is always the path of the folder's ".ctx" file. A missing or unreadable file reads
    // as an empty text, which callers take as a folder without messages.

    // The whole ".ctx" under StatusByteLock; empty when missing or over kMaxStatusFileChars.
    QString ReadFolderStatus(const QString& folder) const;
    // The whole ".hdx" under IndexFileLock; empty when missing or over kMaxIndexFileChars.
    QString ReadFolderIndex(const QString& folder) const;
    // The text of message n: offset and length from record n of the index text, read from ".mbx"
    // under MailboxFileLock. Empty when the record is missing or malformed, its length is above
    // kMaxMessageBytes or it starts beyond the file's end; a stretch that runs past the end gives
    // what lies inside. lines, when given, gets the record (empty lines when there is none).
    QString ReadMessageText(const QString& folder, int n, const QString& indexText,
                            FolderIndexRecord* lines = nullptr) const;
    // The same, with offset and length from item n of a list's records (count of them).
    QString ReadListItemText(const QString& folder, int n, const MessageListRecord* items, int count) const;
    // True when the index text's line count is a multiple of 8 and n is below line count / 8.
    bool IsMessageIndexValid(int n, QStringView indexText) const;
    // True when character 7n exists and is "1".
    bool IsMessageUnread(int n, QStringView statusText) const;
    // True when the first record of ".ctx" can be read and its new-mail flag is "1".
    bool HasFolderNewFlag(const QString& folder) const;
    // The number of records; unread (when given) gets how many of them are unread.
    int CountFolderMessages(const QString& folder, int* unread) const;
    // The records that are unread and new; 0 while the folder's new-mail flag is off.
    int CountNewMessages(const QString& folder) const;
    bool FolderHasUnread(const QString& folder) const;
    // The message list exists, n is a message of the folder and its index record carries the id
    // (and, for MessageMatches, also that subject and time): the number still names the message.
    bool MessageHasId(const QString& folder, int n, const QString& messageId) const;
    bool MessageMatches(const QString& folder, int n, const QString& messageId, const QString& subject,
                        qint64 time) const;
    // Some record is unread with a mark: any mark for m = -1, else mark m + 1 (m in 0..7).
    bool FolderHasUnreadMarked(const QString& folder, int m) const;
    // The count shown beside the folder in the tree: cached, else "Info"/"UnreadCount" of ".ifx"
    // (-1 when absent), which is then cached.
    int GetFolderUnreadCount(const QString& folder);

    // Rewrites the whole ".ctx" (through a new file renamed over the old one).
    bool WriteFolderStatus(const QString& folder, QStringView statusText);
    // Sets the new-mail flag of record 0 when the file holds a record.
    void SetFolderNewFlag(const QString& folder);
    // Record edits in a status text held by the caller, who writes it back. A position outside
    // the text changes nothing.
    void SetMessageMark(QString& statusText, int n, int mark) const;
    void SetReplyKindChar(QString& statusText, int n, int kind) const;
    int GetReplyKindChar(QStringView statusText, int n) const;
    // After a reply (kind 1) or forward (2) was sent, or to clear the mark (0).
    void SetMessageReplyMark(int kind, const QString& folder, int n, const QString& messageId);
    void SetFolderUnreadCount(const QString& folder, int count, bool updateTree);
    void AddFolderUnreadCount(const QString& folder, int added, bool updateTree);
    // After an append: raises the folder's new-mail state for the new records among them.
    void MarkFolderHasNewMail(const QString& folder, QStringView statusRecords);
    void DeleteThreadIndexFile(const QString& folder);

    // Locked file primitives: one whole-file operation each under its file lock. Texts are UTF-16
    // written as UTF-16LE; with append the text goes after the end and oldLength (when given) gets
    // the file's byte length before. A failed append leaves the file as it was; a whole write
    // replaces the file through a new one renamed over it.
    bool WriteWideFileLocked(const QString& path, QStringView text, bool append, qint64* oldLength = nullptr);
    bool WriteIndexFileLocked(const QString& path, QStringView text, bool append, qint64* oldLength = nullptr);
    bool WriteMailboxFileLocked(const QString& path, QStringView text, bool append, qint64* oldLength = nullptr);
    // The whole file as text; empty when missing, unreadable or over maxChars characters.
    QString ReadStatusFileLocked(const QString& path, qsizetype maxChars) const;
    QString ReadIndexFileLocked(const QString& path, qsizetype maxChars) const;
    // Replaces bytes [offset, offset + oldLength) by newBytes; false (file unchanged) when the
    // range lies outside the file or the result would exceed maxSize bytes.
    bool ReplaceFileRangeLocked(const QString& path, qint64 maxSize, qint64 offset, qint64 oldLength,
                                QByteArrayView newBytes);
    bool ReplaceFileRangeW(const QString& path, qint64 maxSize, qint64 offset, qint64 oldLength, QStringView newText);

    // The 7-character record of a new message (mark above 8 taken as 0, replyKind outside 1..4
    // as 0). storeKind 0 means a store without a job.
    QString BuildStatusRecord(const FolderStoreJob* job, const QString& folder, int mark, int storeKind,
                              int replyKind, bool seenFlag) const;
    // The 8 lines of a new message's index record, each with CR LF, from its header text.
    QString BuildIndexRecord(const FolderStoreJob* job, const QString& headerText, qint64 byteOffset,
                             qsizetype lengthChars, int threadState) const;
    // The same with the offset in characters.
    QString BuildIndexRecordAtChar(const FolderStoreJob* job, const QString& headerText, qint64 charOffset,
                                   qsizetype lengthChars, int threadState) const;
    // In-Reply-To may name the parent: CheckInReplyTo off, or the value begins with "<", or its
    // first ">" stands at index length - 10 or later.
    bool IsInReplyToUsable(QStringView value) const;

    // Appends one message to a folder: its text to ".mbx", the index record built from its header
    // to ".hdx", statusRecord to ".ctx", and records folder and number as the job's account's
    // last store. Returns the new message's number, or -1 with the three files as they were
    // before (error 8, 9 or 10 shown to the maintainer). indexRecord (when given) gets the record
    // written. What a broken-off append left is first put in step (a partial record cut off, a
    // stored message without status record given one as unread); a folder damaged otherwise
    // takes nothing and gives -1 (error 10). The caller holds MessageFileLock when it chose the
    // folder under it.
    // headerText is the header the index record is built from (empty: the header part of the
    // message text).
    int AppendMessageToFolder(const FolderStoreJob* job, const QString& folder, QStringView messageText,
                              const QString& headerText, QStringView statusRecord, int threadState,
                              QString* indexRecord = nullptr);
    // Puts the folder's three files on the disk (and their directory entries). A receiver calls
    // it before it lets a server delete what was stored or records it as received, not after
    // every message.
    bool FlushFolderFiles(const QString& folder);

    // ---- Message list records, the list cache and storing received messages ----

    // ---- Attachments, BinHex and uuencode, PGP/MIME, embedded messages, multipart store ----

    // The "Content-Disposition: attachment;" field naming the file in RFC 2231 form: pieces of 12
    // characters (at most 20), each plain or escaped ISO-2022-JP on its own; CR LF at the end with
    // finalLineBreak. Empty for an empty name.
    QString BuildContentDispositionFileName(const QString& fileName, bool finalLineBreak) const;
    // The RFC 2231 "filename*" value of a Content-Disposition field (its lines joined in order and
    // decoded in the charset the value names); empty when the field has no "filename*".
    QString GetRfc2231FileName(QStringView field) const;
    // The file name of a header's Content-Disposition field: the RFC 2231 form first, else the
    // "filename" parameter with its encoded words decoded.
    QString GetDispositionFileName(const QString& header) const;

    // ---- Outgoing header lines, message assembly and HTML mail ----

    // ---- Charset numbers and text conversion ----

    // The code page of a charset number; kNoCodePage (foundation/charsets.h) when it has none.
    int CodePageOfCharset(int charsetNumber) const;

    // Bytes of the charset to text. ISO-2022-JP that is really EUC-JP is read as EUC-JP, and an
    // unnamed charset (60) as whichever of the two the bytes show. When no conversion can read
    // them (or the text would pass MaxReceiveMailLen), every byte becomes one character and ok,
    // when given, is set false.
    QString DecodeBytesToText(int charsetNumber, const char* bytes, qsizetype length, bool* ok = nullptr) const;

    // Text to bytes of the charset (the program's own ISO-2022-JP encoder for 0, 59, 60 and the
    // charsets without a code page). When the system conversion cannot be had, the text in the
    // system code page and ok set false.
    QByteArray EncodeTextToCharset(int charsetNumber, QStringView text, bool* ok = nullptr) const;
    // The same for a send-charset index of the outgoing assembly (unknown indexes: ISO-2022-JP).
    QByteArray EncodeTextForSendCharset(int sendCharsetIndex, QStringView text, bool* ok = nullptr) const;

    // The class of the charset named by the header's (last of at most two) Content-Type field.
    int ClassifyMessageCharset(const QString& header) const;
    // The charset number that the Content-Type meta tag of an HTML document names; 60 for none.
    int GetMessageCharsetIndex(const QString& html) const;
    int GetMessageCharsetIndexA(const QByteArray& html) const;
    // True when the body is base64 or quoted-printable, or in UTF-7 or UTF-8.
    bool NeedsBodyDecoding(const QString& header) const;

private:
    // ---- State: the object, job and store context ----

    // ---- State: folder files (last-stored table, unread-count cache) ----
    // The last-stored table and the unread-count cache (public fields above) are touched under
    // this lock; the lengths of the three files of each folder last seen agreeing, so that an
    // append checks the folder again only after someone else changed it.
    mutable std::mutex folderStateMutex_;
    struct FolderFileLengths {
        qint64 status = -1, index = -1, mailbox = -1;
        friend bool operator==(const FolderFileLengths&, const FolderFileLengths&) = default;
    };
    std::map<QString, FolderFileLengths> checkedFolderLengths_;
    bool ReadRecordWithId(const QString& folder, int n, const QString& messageId, MessageListRecord* record) const;
    void CacheFolderUnreadCount(const QString& folder, int count);  // with folderStateMutex_ held
    bool PrepareFolderForAppend(const QString& folder, const QString& indexPath, const QString& mailboxPath);

    // ---- State: list cache and storing ----

    // ---- State: attachments and outgoing assembly ----
};

// The program's one mail manager.
CMailManeger& TheMailManager();
