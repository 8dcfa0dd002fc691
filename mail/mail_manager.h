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
#include "platform/file.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <QByteArrayView>
#include <array>
#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

class CComInfo;
class FolderIndexText;
class HeaderFieldIndex;
namespace platform {
class ProfileFile;
}
struct ExtraHeaderFields;
struct FolderPropertyRecord;
struct ParsedMessageRecord;
struct MessageListRecord;
struct ReplacedCopyNotice;

// Main type codes of a Content-Type field (ClassifyContentType).
enum MainTypeCode {
    MainTypeMultipart = 0,
    MainTypeText = 1,
    MainTypeImage = 2,
    MainTypeApplication = 3,
    MainTypeAudio = 4,
    MainTypeVideo = 5,
    MainTypeOther = 99,  // also: no field
};

// Subtype codes of a Content-Type field (ClassifyContentType).
enum SubtypeCode {
    SubtypeMixed = 200,
    SubtypePlain = 201,
    SubtypeHtml = 202,
    SubtypeGif = 203,
    SubtypeJpeg = 204,
    SubtypeOctetStream = 205,
    SubtypeMacBinHex = 206,
    SubtypeUuencode = 207,
    SubtypeAppleFile = 208,
    SubtypeRfc822Headers = 209,
    SubtypeOther = 299,  // also: no field
};

// Content-Transfer-Encoding codes (ClassifyTransferEncoding); an outgoing body's encoding uses
// the first four.
enum TransferEncodingCode {
    Encoding7Bit = 0,
    EncodingBase64 = 1,
    EncodingQuotedPrintable = 2,
    Encoding8Bit = 3,
    EncodingUuencode = 4,
    EncodingOther = 9,  // also: no field
};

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
    void ClassifyContentHeaders(const QString& text, int* mainType, int* subtype, int* charsetNumber, QString* name,
                                int* transferEncoding) const;
    // The same on the two fields' values as GetHeaderField gives them (empty: no such field),
    // for a caller that has looked them up already.
    void ClassifyContentFields(const QString& contentType, const QString& transferEncodingField, int* mainType,
                               int* subtype, int* charsetNumber, QString* name, int* transferEncoding) const;
    // The same on the text up to the end of its first Content-Type line; false without one.
    bool ClassifyFirstContentType(const QString& text, int* mainType, int* subtype, int* charsetNumber, QString* name,
                                  int* transferEncoding) const;
    // ISO-2022-JP bytes converted to Shift_JIS in a new buffer of 2n + 100 bytes; null when n is 0
    // or memory is short (length 0).
    std::unique_ptr<char[]> JisToShiftJisBuffer(const char* bytes, qsizetype n, qsizetype* outLength) const;

    // Content type and transfer encoding codes: MainTypeCode, SubtypeCode, TransferEncodingCode.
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
    // The running count: while active, the unread count of RunningCountFolder is kept here and
    // not in the cache (-1: counted again from the status file when next asked for). Written
    // under the folder-state lock by the unread-count updates.
    int RunningCountActive = 0;
    int RunningCount = 0;
    QString RunningCountFolder;
    int FolderValueCacheCount = 0;
    int FolderValueCacheNext = 0;
    FolderValueEntry FolderValueCache[kAccountSlots];
    int DownloadStoreFlag = 0;
    int StoreOption = 0;
    // Set by the interface for the next store without a job's rules (store kind 0): that store
    // takes the uuencoded blocks of its body out into files, whatever the settings say, and
    // clears the request.
    std::atomic<int> UudecodeOnceRequest{0};

    // ---- Parsed message records, address extraction and dot-stuffing ----
    // (filling a ParsedMessageRecord from a header; name and address splitting; end-of-data line)
    //
    // The parser does not decode encoded words: callers pass a header decoded already, or decode
    // the record's strings themselves. Settings read: EnableExheader, PriorNewsgroups, EncodeType,
    // MultiMessageIdCount, AheaderCheckLevel.

    // Fills the record from a message text; false for an empty text. undoDotStuffing: the body
    // leaves transfer form. keepThreadIds false: parent id and references are prepared for a
    // reply to this message. extraHeader: the lines of the fields the program does not handle.
    bool ParseMessageHeader(const QString& text, ParsedMessageRecord& record, bool undoDotStuffing, bool keepThreadIds,
                            QString* extraHeader = nullptr, QString* htmlPath = nullptr, int* htmlBody = nullptr) const;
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
    // Reads message n of the folder (through the index text) and parses it with dot-stuffing
    // undone and its thread ids kept; flag 0x20 is set when the message may carry PGP data.
    bool LoadMessageRecord(const QString& folder, const QString& indexText, int n, ParsedMessageRecord& record,
                           QString* extraHeader = nullptr, QString* htmlPath = nullptr, int* htmlBody = nullptr) const;
    // The same for a message text already read.
    bool LoadMessageRecordFromText(const QString& text, ParsedMessageRecord& record, QString* extraHeader = nullptr,
                                   QString* htmlPath = nullptr, int* htmlBody = nullptr) const;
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
    // The user's extra-header text as header lines: the first n characters cut at CR LF (at most
    // kMaxExtraHeaderLines lines; a final CR LF adds no empty line), keeping each line that is a
    // whole "Name: value" line of a field the program does not write itself, each with CR LF.
    // A line fails when it is empty, begins with a blank or TAB, has no ':', names a field of the
    // program's own (also without the blank after the colon), has a name that is not printable
    // ASCII without blanks, or holds a CR, LF or other control character (a peer may take it for
    // a line end). *error becomes true when any line failed.
    QString NormalizeExtraHeaderText(const QString& text, qsizetype n, bool* error = nullptr) const;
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
    // Deletes the earlier saved copies of a composition from a folder: the unread messages whose
    // "X-Korvi-MessageId: " value begins with compositionId, through the message list (listFlag
    // passed on) and, for a remote IMAP folder, on the server. Called on the interface thread.
    void DeleteStoredCopies(const QString& folder, const QString& compositionId, int listFlag);
    // The numbers of the folder's messages not taken out whose "X-Korvi-MessageId: " value is
    // compositionId (exact) or begins with it; one pass over the folder's index.
    QList<int> FindStoredCopies(const QString& folder, const QString& compositionId, bool exact) const;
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
    QString GetMessageId(const HeaderFieldIndex& header) const;
    // The id this message answers as one angle-bracket item (In-Reply-To, else References).
    QString GetParentMessageId(QStringView messageText) const;
    QString GetParentMessageId(const HeaderFieldIndex& header) const;
    // Fills the record with the fields whose bit is set in mask (bit i: field i of the record).
    void GetExtraHeaderFields(QStringView messageText, ExtraHeaderFields* record, int mask) const;

    // Every occurrence of a field: its name at the text start or behind CR LF (case ignored),
    // through the CR LF of its last continuation line. An occurrence without a final CR LF is
    // not taken.
    qsizetype CollectFieldLines(QStringView text, QStringView fieldName, QStringList* lines, qsizetype capacity) const;
    QString CollectFieldText(QStringView text, QStringView fieldName) const;
    QString RemoveFieldFromHeader(QStringView text, QStringView fieldName) const;
    QString RemoveHeaderLine(QStringView messageText, QStringView fieldName) const;
    // The message without the program's own status fields ("X-Korvi-Status: " and
    // "X-Korvi-Status2: ") in its header: what an exported copy should not carry.
    QString RemoveStatusFields(QStringView messageText) const;
    // The unfolded values of at most 20 occurrences joined with CR LF.
    QString JoinFieldValues(QStringView text, QStringView fieldName) const;
    // Every occurrence (at most 200) on one line: the first occurrence unfolded with its name,
    // then ", " and the unfolded value of each further non-empty occurrence.
    QString JoinRepeatedField(QStringView text, QStringView fieldName) const;
    // Replaces (or with addIfMissing adds) a field; an empty newLine removes it. With keepOld the
    // first change leaves the former field as "X-Korvi-Org-" + field (or "X-Korvi-Org-" + name +
    // " none" when there was none), which later changes never overwrite.
    QString ReplaceHeaderField(const QString& header, QStringView fieldName, const QString& newLine, bool addIfMissing,
                               bool keepOld) const;
    QString ReplaceMessageField(const QString& messageText, QStringView fieldName, const QString& newLine,
                                bool addIfMissing, bool keepOld) const;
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
    qsizetype GetRuleFieldValues(QStringView messageText, QStringList* values, qsizetype capacity, bool isNews,
                                 QString* fromAddress) const;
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
    // (mail/job_state.h has the services of the higher subsystems these members call)

    // Before every send or receive job: empties the ring of recently received messages (its
    // strings kept) and resets every account's last store.
    void ResetMailManager();
    // True when the folder that received the account's last stored message is the trash.
    bool TestAccountFolder(int accountIndex) const;
    // Records a stored message for the new-mail pop-up (and, during a timed receive, for
    // auto-forwarding), as the pop-up settings ask. textIsBytes: every character holds one byte
    // of the message in charsetCode (the account's receive charset, -1 none).
    void NoteReceivedMessage(int accountSlot, QStringView messageText, bool textIsBytes, int charsetCode);
    // The decoded header's Subject, From and Message-Id values, unfolded.
    void GetNoticeFields(QStringView messageText, QString* subject, QString* from, QString* messageId) const;
    void GetNoticeFieldsA(QByteArrayView messageBytes, QString* subject, QString* from, QString* messageId,
                          int charsetCode) const;
    // Stores a message that replaces message messageNumber of folder (the store context of its
    // notice: the number, contextString and the folder; storeOption for the rules step) and then
    // marks that message read, unless the list shows it as the account's last store already.
    bool StoreMessageAndMarkRead(CComInfo* job, int accountIndex, int messageNumber, const QString& contextString,
                                 const QString& folder, QStringView text, int storeKind, int storeOption,
                                 const QString* extraHeader);
    // The same for a message held as bytes (8-bit text stays as it came).
    bool StoreMessageAndMarkReadA(CComInfo* job, int accountIndex, int messageNumber, const QString& contextString,
                                  const QString& folder, QByteArrayView bytes, int storeKind, int storeOption,
                                  const QString* extraHeader);
    // Marks the messages read in the folder's status file; false (nothing written) for no
    // numbers, an empty status file or a number beyond it. Numbers above 51,999 are skipped.
    bool MarkMessagesRead(const QString& folder, const QList<int>& numbers);
    // The notice of older copy n of a folder, from its index record now; false when the record
    // cannot be read. MarkReplacedCopy takes the copy out as MarkMessagesRead does, but only while
    // record n still names the noticed message; false (nothing changed) when it names another.
    bool DescribeReplacedCopy(const QString& folder, int n, ReplacedCopyNotice* notice) const;
    bool MarkReplacedCopy(int n, const ReplacedCopyNotice& notice);
    // Marks the listed messages deleted (status character 0 "0") in the folder's status file, for
    // the purge to take out; numbers beyond the file are left alone.
    void DeleteMessagesByIndex(const QString& folder, const QList<int>& items);
    // Marks the messages seen in the status file at statusPath.
    void MarkMessagesSeenInFile(const QString& statusPath, const QList<int>& numbers);
    // The 7-character status record of message n; empty when the file does not hold it.
    QString ReadStatusRecord(const QString& statusPath, int n) const;
    // Unread but already seen: from the list when it shows the folder, else from the file.
    bool IsUnreadButSeen(const QString& folder, int n) const;
    // The low four bits of the record's second character; 0 for a shorter record.
    int GetStatusDigit(QStringView statusRecord) const;
    QString GetParentIdOfMessage(QStringView messageText) const;
    // The thread state (0-3) of the parent's index record, searched from the end of the folder's
    // index; 0 and found false when there is none.
    int GetParentThreadState(const QString& parentId, const QString& folder, bool* found) const;
    // The IMAP flag changes the job is to make on the server for the message's seen state and mark.
    void ComputeImapFlagChanges(CComInfo* job, bool seen, int markNumber) const;
    // The folder a message goes to when the job receives into requestedFolder and its rules chose
    // ruleFolder; empty when it is to be moved on the server instead of stored now.
    QString ResolveImapTargetFolder(CComInfo* job, const QString& requestedFolder, const QString& ruleFolder) const;
    bool IsSpamCheckOn(const CComInfo* job) const;
    // The job's spam-mark text when the spam check applies and finds the message to be spam.
    QString GetSpamMarkText(CComInfo* job, QStringView messageText) const;
    // Saves a composed message into a folder: a remote IMAP folder by upload, any other by the
    // local store (storeKind and extraHeader as StoreLocalMessage takes them).
    int SaveMessageToFolder(CComInfo* job, QStringView text, const QString& folder, int storeKind,
                            const QString* extraHeader);
    // The same from a worker thread: the upload runs on the interface thread.
    int SaveMessageToFolderFromThread(CComInfo* job, QStringView text, const QString& folder, int storeKind,
                                      const QString* extraHeader);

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
    // The same with the record looked up in an index whose record starts are known: for runs
    // over many messages of one folder.
    QString ReadMessageText(const QString& folder, int n, const FolderIndexText& index,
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
    // Some valid record's Message-Id (or, for the referring form, its stored parent id) is the id;
    // an empty id matches nothing. Esc noticed during the scan (IdSearchEscapeProbe) sets
    // IdSearchCancelFlag and answers true, so that the caller stops there.
    bool FolderHasMessageWithId(const QString& folder, const QString& id) const;
    bool FolderHasMessageReferringToId(const QString& folder, const QString& id) const;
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
    // As SetFolderUnreadCount (without the tree) for a caller that writes the folder's ".ifx"
    // itself, info, with its own values in the same write.
    void PutFolderUnreadCount(const QString& folder, int count, platform::ProfileFile* info);
    // As SetFolderUnreadCount, but the file is written at most once a second (the rest when the
    // second is up, at a direct set or at exit), for counts that change with every stored message.
    void SetFolderUnreadCountSoon(const QString& folder, int count, bool updateTree);
    void AddFolderUnreadCount(const QString& folder, int added, bool updateTree);
    // After an append: raises the folder's new-mail state for the new records among them. The
    // raised count is current at once in memory and the tree; ".ifx" gets it at most once a second
    // per folder while mail arrives, the rest shortly after (WritePendingUnreadCounts).
    void MarkFolderHasNewMail(const QString& folder, QStringView statusRecords);
    // Writes the unread counts that new mail raised and that are not in ".ifx" yet (also run by a
    // timer on the interface thread and at exit).
    static void WritePendingUnreadCounts();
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
    QString BuildStatusRecord(const FolderStoreJob* job, const QString& folder, int mark, int storeKind, int replyKind,
                              bool seenFlag) const;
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
    // takes nothing and gives -1 (error 10). A message that would end past kMaxMailboxFileBytes
    // of ".mbx" is refused the same way, with the folder full (FullFolderOfLastAppend) and
    // error 8. The caller holds MessageFileLock when it chose the folder under it.
    // headerText is the header the index record is built from (empty: the header part of the
    // message text).
    int AppendMessageToFolder(const FolderStoreJob* job, const QString& folder, QStringView messageText,
                              const QString& headerText, QStringView statusRecord, int threadState,
                              QString* indexRecord = nullptr);
    // Appends several stored messages at once, as AppendMessageToFolder appends one: their texts
    // to ".mbx", then indexTextAt(offset), their index records for texts that start at that byte
    // offset of ".mbx", to ".hdx", then their status records to ".ctx". Any failure cuts all three
    // files back to where they were. The number of the first message appended, or -1.
    int AppendMessagesToFolder(const QString& folder, QStringView texts,
                               const std::function<QString(qint64)>& indexTextAt, QStringView statusText);
    // The same for texts too large to be joined first: textBytes bytes of UTF-16 text that
    // writeTexts hands on to put piece by piece, giving false when it could not have or put one.
    using TextPieceWriter = std::function<bool(const std::function<bool(QByteArrayView)>& put)>;
    int AppendMessagesToFolder(const QString& folder, qint64 textBytes, const TextPieceWriter& writeTexts,
                               const std::function<QString(qint64)>& indexTextAt, QStringView statusText);
    // Puts the folder's three files on the disk (and their directory entries). A receiver calls
    // it before it lets a server delete what was stored or records it as received, not after
    // every message.
    bool FlushFolderFiles(const QString& folder);
    // Each of a folder's three files as a stat of its path told: the length (0 when missing) and
    // which file it is (0 and 0 when missing).
    struct FolderFileState {
        qint64 length = 0;
        quint64 device = 0, inode = 0;
    };
    struct FolderFileStates {
        FolderFileState status, index, mailbox;
    };
    // Puts in step what a broken-off append left in the folder, as the next append would: a
    // partial record cut off, a message with text and index record but no status record given
    // one (unread, new) and announced to the tree and list as a stored message, so that the
    // folder shows it and counts it. False when the folder cannot be put in step (unreadable,
    // or damaged otherwise).
    bool CompleteBrokenAppend(const QString& folder);
    // The folder (".ctx" path) that refused this thread's last AppendMessageToFolder because its
    // ".mbx" would have grown past kMaxMailboxFileBytes (the folder is full); empty when the
    // last append was not refused for that.
    QString FullFolderOfLastAppend() const;
    // Tells the folder tree and message list of message number of folder, just appended with its
    // status and index records: on the interface thread the folder's new-mail state and unread
    // count are raised and the list given the message; from a worker the list's copy of the
    // folder is marked stale and a StoredMessageNotice posted. replacedNumber, replacedId and
    // sourceFolder describe a re-store (-1 and empty for none).
    void AnnounceStoredMessage(const QString& folder, const QString& statusRecord, const QString& indexRecord,
                               int number, int replacedNumber = -1, const QString& replacedId = QString(),
                               const QString& sourceFolder = QString());

    // ---- Message list records, the list cache and storing received messages ----
    //
    // A message is handed over in transfer form (header, empty line, dot-stuffed body, end line
    // "."), as bytes or as UTF-16 text. The store decides the target folder through the rules
    // step, turns the text into its stored form (header decoded, body transfer-decoded and in
    // UTF-16, the program's own fields of the sender renamed out of the way), appends it to the
    // folder's files and tells the tree and list: directly on the interface thread, by a posted
    // StoredMessageNotice from a worker thread. It never flushes the files (receivers call the
    // folder flush before a server may delete what was stored).
    //
    // job may be null (the current account). storeKind: 0 no job's rules, 1 created by the
    // system, 2 and others incoming by the job account's rules (every kind but 0 needs a job).
    // extraHeader: lines appended to the header. ruleHit: the number of the rule that hit.
    // takeStoreLock: hold StoreLock for the whole store. A message that the rules drop counts as
    // stored; a failed write reports error 8, 9 or 10 and returns false.
    bool StoreReceivedMessage(CComInfo* job, QByteArrayView bytes, const QString& defaultFolder, int storeKind,
                              const QString* extraHeader, int* ruleHit, bool takeStoreLock, bool keepSource);
    bool StoreReceivedMessageW(CComInfo* job, QStringView text, const QString& defaultFolder, int storeKind,
                               const QString* extraHeader, int* ruleHit, bool takeStoreLock, bool keepSource);
    // The low byte of every character through StoreReceivedMessage; true for an empty buffer.
    bool StoreMessageFromWideBuffer(CComInfo* job, QStringView buffer, const QString& defaultFolder, int storeKind,
                                    const QString* extraHeader, int* ruleHit, bool takeStoreLock, bool keepSource);
    // A message the system created: under StoreLock, no rule-hit value; store kind 1 with a job
    // whose account is not a web board keeps the source.
    bool StoreLocalMessage(CComInfo* job, QStringView buffer, const QString& folder, int storeKind,
                           const QString* extraHeader, bool keepSource);
    // IMAP download: the low bytes through StoreImapMessage; true for an empty buffer.
    bool StoreWideBufferInFolder(CComInfo* job, QStringView buffer, const QString& folder, const QString* extraHeader,
                                 int storeKind, int imapStoreFlag);
    bool StoreImapMessage(CComInfo* job, QByteArrayView bytes, const QString& folder, const QString* extraHeader,
                          int storeKind, int imapStoreFlag);
    // A downloaded multipart message as its first part only: the outer header (with the extra
    // lines and an attachment field without entries) in front of part 0 stored as a single part;
    // the header with an empty body when there is no part 0. The other parts are not saved.
    bool StoreFirstPartOnlyA(CComInfo* job, QByteArrayView bytes, const QByteArray& boundary, const QString& folder,
                             const QString* extraHeader, int storeKind);
    // Imports a file of messages into the folder (empty: the import folder, mailbox_import.h),
    // each stored as a received message through StoreReceivedMessage or its UTF-16 twin. kind:
    // kImportWideText goes to ImportWideMailbox, kImportUnixMailbox a Unix mailbox, any other a
    // byte file cut at the separator. wholeMessage: NULs are blanked in the whole message, not
    // only in its beginning. False when nothing was imported (a message box or a beep said why),
    // or when some messages could not be stored (the user is told how many; the others are in).
    bool ImportMessageFiles(const QString& path, int kind, const QString& separator, const QString& folder,
                            bool wholeMessage);
    // The same for a UTF-16 file cut at the separator.
    bool ImportWideMailbox(const QString& path, int flag, const QString& separator, const QString& folder,
                           bool wholeMessage);
    // The single-part writer. prefix: text placed before the header (the index is built from it
    // then); split: an attachment-type part is refused (false) for the caller to save as a file;
    // replyKind: the digit of status character 4.
    bool StoreSinglePartMessageA(CComInfo* job, QByteArrayView bytes, const QString* prefix,
                                 const QString& defaultFolder, bool split, int storeKind, const QString* extraHeader,
                                 int replyKind);
    bool StoreSinglePartMessage(CComInfo* job, QStringView text, const QString* prefix, const QString& defaultFolder,
                                bool split, int storeKind, const QString* extraHeader, int replyKind);
    // The multipart writer.
    bool StoreMultipartMessageA(CComInfo* job, QByteArrayView bytes, int partCount, const QByteArray& boundary,
                                const QString& defaultFolder, int storeKind, const QString* extraHeader,
                                bool keepSource);
    bool StoreMultipartMessage(CComInfo* job, QStringView text, int partCount, const QString& boundary,
                               const QString& defaultFolder, int storeKind, const QString* extraHeader,
                               bool keepSource);
    // After a receive that brought mail: the two new-mail flags, the account's new-mail state and
    // the job's sound.
    void NoteNewMailArrived(CComInfo* job);
    // Messages received for each account in the current receive.
    void SetAccountNewMailCount(int accountIndex, int count);
    int GetAccountNewMailCount(int accountIndex) const;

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

    // AppleSingle (application/applefile) part data: offset and length of its data fork (entry 1);
    // false unless the magic 00 05 16 00, the Content-Type, 1 to 1000 entries inside the data and
    // a data fork of at least one byte inside the data all hold.
    bool FindAppleSingleFork(const QString& partHeader, const unsigned char* data, qsizetype size, qsizetype* offset,
                             qsizetype* length) const;
    // True when part partIndex is a message/rfc822 part; content (when given) gets the embedded
    // message: the part after its header and the one empty line.
    bool GetRfc822Content(QStringView text, int partIndex, QStringView boundary, QString* content) const;
    bool GetRfc822ContentA(QByteArrayView bytes, int partIndex, QByteArrayView boundary, QByteArray* content) const;
    bool HasRfc822Part(QStringView text, QStringView boundary, int partCount) const;
    bool HasRfc822PartA(QByteArrayView bytes, QByteArrayView boundary, int partCount) const;
    // The text put before an embedded message: (with separator) CR LF and AttachBoundaryText, an
    // empty line, then the decoded header (wholeHeader) or its short summary, and CR LF.
    QString MakeRfc822Intro(QStringView embedded, bool wholeHeader, bool separator) const;
    // The same of byte text, in the system code page; accountCharset as in DecodeHeaderPartA.
    QByteArray MakeRfc822IntroA(QByteArrayView embedded, bool wholeHeader, bool separator,
                                int accountCharset = -1) const;
    // True when the part's Content-Disposition file name or Content-Type name is not empty.
    bool PartHasFileName(const QString& partHeader) const;
    // A message that is one named part is an attachment as a whole.
    bool IsNamedSinglePart(QStringView text) const;
    bool IsNamedSinglePartA(QByteArrayView bytes) const;

    // PGP/MIME (RFC 3156). Kinds: 0 signed (the Content-Type holds application/pgp-signature),
    // 1 encrypted (application/pgp-encrypted), 10 neither. Part kinds of a two-part message:
    // 3 its signature part, 4 its encryption control part, 0 none. Part roles: 0 signature data,
    // 1 encrypted data, 10 none.
    int GetPgpMimeKind(const QString& header) const;
    int GetPgpPartKind(const QString& header, QStringView text, int partCount, QStringView boundary) const;
    int GetPgpPartKindA(const QByteArray& header, QByteArrayView bytes, int partCount, QByteArrayView boundary) const;
    bool HasPgpSignatureType(QStringView text) const;
    bool HasPgpSignatureTypeA(QByteArrayView bytes) const;
    int GetPgpPartRole(QStringView text, QStringView partText) const;
    int GetPgpPartRoleA(QByteArrayView bytes, QByteArrayView partBytes) const;
    // ".sig" for role 0, ".asc" for role 1, else empty.
    QString GetPgpPartExtension(QStringView text, QStringView partText) const;
    QString GetPgpPartExtensionA(QByteArrayView bytes, QByteArrayView partBytes) const;
    // The record's last attachment is a ".sig" file (or the only one, a ".asc" file) whose first
    // 1024 bytes hold "BEGIN" and "PGP"; with a text also the PGP feature switch and flag 0x20.
    bool HasPgpAttachment(const ParsedMessageRecord& record, const QString* text) const;
    int GetPgpState(const ParsedMessageRecord& record, const QString& text) const;
    bool IsSignedWithSigAttachment(const ParsedMessageRecord& record, const QString& text) const;
    bool IsArmouredCipherAttachment(const ParsedMessageRecord& record, const QString& text) const;
    // Content-Type and Content-Transfer-Encoding lines, then the body out of transfer form.
    QString MakeMimeEntity(const QString& text) const;
    // The header between the lines "X-Korvi-PGP: 0" and "X-Korvi-PGP: 1", and back.
    QString WrapOriginalHeader(const QString& text) const;
    QString ExtractOriginalHeader(const QString& text) const;
    // The decoded body of a decrypted text entity; any other text comes back unchanged.
    QString DecodeDecryptedBody(const QString& text, int* count, QStringList* paths) const;
    // Decrypts an encrypted message and puts the decrypted entity's header lines into the
    // message header (own fields renamed); false when nothing was merged.
    bool MergeDecryptedEntity(QString& text) const;
    // Verification belongs to the PGP support; these answer false.
    bool VerifySigAttachments(const QString& text, const ParsedMessageRecord& record) const;
    bool VerifySignedBody(const QString& text, const ParsedMessageRecord& record) const;

    // Stored attachments. A message's files lie in a folder of their own directly below the
    // attachment folder, named by the time of storing and a random suffix of six characters.
    QString MakeAttachmentSuffix() const;
    // A new folder name ("yyyyMMdd_HHmmss_" + suffix) that does not exist yet; empty on failure.
    QString MakeAttachmentFolderName() const;
    // A new folder of that name, created in the attachment folder: its path (no trailing "/");
    // empty when it could not be created.
    QString MakeAttachmentFolder() const;
    // The unfolded Content-ID value, angle brackets included.
    QString GetContentId(const QString& partHeader) const;
    // The "X-Korvi-Attachment-File: " field for files of one folder (at most 50).
    QString BuildAttachmentFieldFromList(const QString& folder, const QStringList& fileNames) const;
    // The message's attachment files as absolute paths (at most 50); entries that could lead out
    // of the attachment folder are left out. Returns their number.
    int GetAttachmentFileList(const QString& text, QStringList* paths) const;
    // A multipart message whose header lists no attachment file (or an empty field), and one that
    // lists some: the message list tells stored conversions apart by these.
    bool IsMultipartWithoutAttachmentField(QStringView text) const;
    bool IsMultipartWithAttachmentField(QStringView text) const;
    // The id, number and total of a message/partial Content-Type; true when id and a non-zero
    // number are present (total 0 when absent).
    bool ParsePartialInfo(const QString& text, QString* id, int* number, int* total) const;
    // The header of a message joined from its "message/partial" parts, from part 1's outer header
    // and the header of the message it encloses: the outer fields in order except Content-*,
    // Subject, Message-ID, Encrypted and MIME-Version, then those fields of the enclosed header in
    // order; the enclosed header's other fields are dropped. Each field ends in CR LF.
    QString MergePartialHeaders(QStringView outerHeader, QStringView enclosedHeader) const;
    // A "begin " line at a line start and a later "\r\nend"; strict: three digits of mode.
    bool HasUuencodeBlock(QStringView text, bool strict) const;
    // With UueOldEnableBegin: the default name with the extension of a uuencoded file named in
    // the first 1024 characters of the body.
    QString GetUuencodedExportName(const QString& text, const QString& defaultName) const;

    // The attachment paths of message n of a folder (at most 50); their number.
    int GetMessageAttachments(const QString& folder, int n, const QString& indexText, QStringList* paths) const;
    // Deletes the files of message n (and their signature originals), then their folder when it
    // is empty; nothing when one of them is open in a composition window.
    void DeleteMessageAttachments(const QString& folder, int n, const QString& indexText) const;
    // The same for the listed paths: each allowed one is deleted with its signature original, then
    // the folder of the first when it is empty. Nothing when one is open in a composition window;
    // false when a path lies outside the attachment folder (it is left alone).
    bool DeleteAttachmentFiles(const QStringList& paths) const;
    // Takes up to 50 uuencoded blocks of a stored-form text into files of a new attachment
    // folder and lists them in the header (with CutUudataInBody the blocks become "[name]");
    // true when a file was written.
    bool AutoUudecodeInBody(QString& text, bool strict) const;

    // Multipart conversion. Part types as ClassifyContentHeaders gives them; a part is inline
    // text when it names no file and is text/plain, text/html or untyped, is not a message/rfc822
    // part with ExcludeCapForInlineOkCase on, and has at most 2,097,152 units. Byte twins take the
    // receive-charset setting of the job's account (-1 without a job); a text part that names no
    // charset is read in it. The wide twins read wide text as it stands, and a text whose
    // characters are all bytes as the byte twins do.
    void ClassifyPart(const QString& partHeader, int* mainType, int* subtype, int* charsetNumber, QString* name,
                      int* transferEncoding, bool* isInline) const;
    bool IsInlineTextPart(QStringView text, int index, QStringView boundary) const;
    bool IsInlineTextPartA(QByteArrayView bytes, int index, QByteArrayView boundary, int accountCharset = -1) const;
    int CountInlineTextParts(QStringView text, QStringView boundary, int partCount) const;
    int CountInlineTextPartsA(QByteArrayView bytes, QByteArrayView boundary, int partCount,
                              int accountCharset = -1) const;
    // An inline text part decoded (transfer encoding, then charset); false for any other part.
    bool DecodeTextPart(QStringView part, QString* text) const;
    bool DecodeTextPartA(QByteArrayView part, QString* text, int accountCharset = -1) const;
    bool DecodeTextPartAt(QStringView text, int index, QStringView boundary, QString* out) const;
    bool DecodeTextPartAtA(QByteArrayView bytes, int index, QByteArrayView boundary, QString* text,
                           int accountCharset = -1) const;
    // The file name of part index: its Content-Disposition or Content-Type name made safe
    // (SafeAttachmentFileName), else "Attach$" + the type's extension (".sig" or ".asc" for the
    // second part of a PGP/MIME message), else "Attach$.xxx".
    QString GetPartFileName(QStringView text, int index, QStringView boundary) const;
    QString GetPartFileNameA(QByteArrayView bytes, int index, QByteArrayView boundary, int accountCharset = -1) const;
    // The names of all parts; names shared by several parts get "_01", "_02", ... in their title.
    QStringList GetPartFileNames(QStringView text, QStringView boundary, int partCount) const;
    QStringList GetPartFileNamesA(QByteArrayView bytes, QByteArrayView boundary, int partCount,
                                  int accountCharset = -1) const;
    // field gets the attachment field for the parts that are not inline text, folder a new
    // folder name; returns the field without its first path.
    QString BuildAttachmentFileField(QStringView text, QStringView boundary, int partCount, QString* folder,
                                     QString* field) const;
    QString BuildAttachmentFileFieldA(QByteArrayView bytes, QByteArrayView boundary, int partCount, QString* folder,
                                      QString* field, int accountCharset = -1) const;
    // Decodes part index (base64, quoted-printable, BinHex, uuencode; the data fork of AppleSingle;
    // text/plain re-encoded as Shift_JIS or UTF-16) into attachment folder + folder + "/" +
    // fileName, replacing a file of that name. True when written.
    bool SavePartAsFileA(QByteArrayView bytes, int index, QByteArrayView boundary, const QString& folder,
                         const QString& fileName, int accountCharset = -1) const;
    bool SavePartIfAttachment(QStringView text, int index, QStringView boundary, const QString& folder,
                              const QString& fileName) const;
    bool SavePartIfAttachmentA(QByteArrayView bytes, int index, QByteArrayView boundary, const QString& folder,
                               const QString& fileName, int accountCharset = -1) const;
    // A received multipart message (transfer form) as the text to store: the header with the
    // attachment field, and the inline text parts joined, in transfer form again; the other
    // parts are written to files first. False (nothing kept) when the message is not one to
    // convert: fewer than two parts, no inline text part, more than 50 files, a file not written.
    bool ConvertMultipartForStoreA(QByteArrayView message, const QString& extraHeader, int accountCharset,
                                   QString* storedText, QString* folder) const;
    // Converts a received multipart message and stores it through the single-part writer into
    // the target (the rules step decides the folder); false, with no file left, when the message
    // is not converted or not stored, for the caller to store it as it arrived.
    bool StoreMultipartSplitA(CComInfo* job, QByteArrayView bytes, const QString& target, int storeKind,
                              const QString* extraHeader, int accountCharset);
    bool StoreMultipartSplit(CComInfo* job, QStringView text, const QString& target, int storeKind,
                             const QString* extraHeader);
    // A single-part message that is an attachment as a whole (IsNamedSinglePart): wrapped as the
    // second part of a multipart/mixed message and stored with an empty body and its file.
    bool StoreSinglePartAttachment(CComInfo* job, int accountCharset, QByteArrayView bytes, const QString& target,
                                   int storeKind, const QString* extraHeader);
    // The flattened store of related and nested multipart messages: text parts joined into the
    // body, every other part saved under a unique name in one new attachment folder, "cid:"
    // references of a related message rewritten to the saved files' names.
    struct FlatStoreFile {
        QString name;
        QString contentId;
    };
    struct FlatStoreState {
        bool related = false;
        int walks = 0;
        QString body;
        QString folder;
        std::vector<FlatStoreFile> files;
    };
    // A text part (not named, with skipAttachmentTypes; not HTML, with skipHtml) decoded to text.
    bool DecodeTextPartForStoreA(QByteArrayView part, QString* text, bool skipAttachmentTypes, bool skipHtml,
                                 int accountCharset = -1) const;
    bool DecodeTextPartForStore(QStringView part, QString* text, bool skipAttachmentTypes, bool skipHtml) const;
    // Saves part index of a multipart message under a unique name in the folder; its file name
    // and Content-ID.
    bool SaveWalkPartA(QByteArrayView bytes, int index, QByteArrayView boundary, const QString& folder,
                       QString* fileName, QString* contentId, int accountCharset = -1) const;
    bool SaveWalkPart(QStringView text, int index, QStringView boundary, const QString& folder, QString* fileName,
                      QString* contentId) const;
    // Walks the parts recursively (nested multiparts are not entered after 1000 walks); false
    // when a part could not be saved or more than 50 files would be saved.
    bool WalkPartsA(QByteArrayView bytes, QByteArrayView boundary, int partCount, FlatStoreState* state,
                    int accountCharset = -1) const;
    bool WalkParts(QStringView text, QStringView boundary, int partCount, FlatStoreState* state) const;
    // Replaces "cid:" references of the saved parts by their file names; true when any was.
    bool RewriteCidInText(QString& text, const FlatStoreState& state) const;
    bool RewriteCidInHtmlFile(const QString& path, const FlatStoreState& state) const;
    // state (when given) gets what the walk collected, for KeepPgpSourceOfSig.
    bool StoreFlatPartsA(CComInfo* job, QByteArrayView bytes, const QString& defaultFolder, int storeKind,
                         const QString* extraHeader, int accountCharset, FlatStoreState* state = nullptr);
    bool StoreFlatParts(CComInfo* job, QStringView text, const QString& defaultFolder, int storeKind,
                        const QString* extraHeader);
    // A multipart/digest message stored as one message: its header, the preamble, every part as
    // its header and its content decoded as text, the epilogue. False (nothing stored) when a
    // part does not decode as text.
    bool StoreDigestA(CComInfo* job, QByteArrayView bytes, const QString& defaultFolder, int storeKind,
                      const QString* extraHeader, int accountCharset);
    bool StoreDigest(CComInfo* job, QStringView text, const QString& defaultFolder, int storeKind,
                     const QString* extraHeader);
    // After the flattened store of a PGP/MIME signed message whose signature part became a ".sig"
    // file: the signed first part, exactly as it was signed, is kept as that file's companion
    // source text (GetPgpOriginalTextPath) unless one exists. True when written.
    bool KeepPgpSourceOfSig(const QString& header, QByteArrayView bytes, QByteArrayView boundary,
                            const FlatStoreState& state) const;
    bool KeepPgpSourceOfSig(const QString& header, QStringView text, QStringView boundary,
                            const FlatStoreState& state) const;
    // The Content-Type of the header holds multipart/related, multipart/digest (case ignored).
    bool IsMultipartRelated(const QString& header) const;
    bool IsMultipartDigest(const QString& header) const;
    // One of the first partCount parts is itself multipart with a boundary.
    bool HasMultipartInPartA(QByteArrayView bytes, QByteArrayView boundary, int partCount) const;
    bool HasMultipartInPart(QStringView text, QStringView boundary, int partCount) const;
    // header + CR LF + body (in stored form) with the end line, stored like the single-part
    // writer stores its text (rules step, the three appends, the notice); true when stored or
    // dropped by the rules. replyKind: the digit of status character 4.
    bool StoreHeaderAndBody(CComInfo* job, const QString& body, const QString& header, const QString& defaultFolder,
                            int storeKind, int replyKind = 0);
    // A header-only message gets its empty line and an empty body line; null when nothing changes.
    QString AddEmptyBodyLine(QStringView text) const;
    QByteArray AddEmptyBodyLineA(QByteArrayView bytes) const;
    // The text with its attachment field listing exactly these paths (none: no field).
    QString RemoveAttachmentPath(const QString& text, const QStringList& paths) const;

    // ---- Quote headers, replies, forwards and news cancels ----
    // (mail/quote_templates.h, mail/reply_building.h; the neighbours' parts in mail/reply_services.h)

    // The template with its codes filled from the message: date, sender, the third text (%s),
    // header summary (none: %h empty, %b and %B the letters) and the message's fields (none: no
    // "{Name:}" references). Inserted values never expand further; with expandDollar the result
    // goes through the dollar-variable expansion.
    QString ExpandHeaderTemplate(const QString& templateText, const QString& thirdText, const QString& dateText,
                                 const QString& senderText, bool expandDollar, const QString* headerSummary,
                                 const QString* messageText) const;
    // The opening of a reply body (introduction and quoted body) and of a forward body; with html
    // the HTML builders below do the work on the record's body.
    QString MakeQuoteHeader(const QString& messageText, const QString& senderText, const QString& thirdText,
                            const ParsedMessageRecord& reply, bool html) const;
    QString MakeForwardQuoteHeader(const QString& messageText, const QString& senderText, const QString& thirdText,
                                   bool asItIs, const ParsedMessageRecord& forward, bool html) const;
    QString BuildHtmlReplyBody(const QString& parentText, const QString& senderName, const QString& dateText,
                               const QString& htmlBody) const;
    QString BuildHtmlForwardBody(const QString& parentText, const QString& senderName, bool asItIs,
                                 const QString& htmlBody) const;
    // The account's reply quote mark, expanded for the parent when one is given.
    QString GetQuoteMark(int accountIndex, const QString& parentText) const;

    void MakeReplyMessage(const ParsedMessageRecord& parent, ParsedMessageRecord& reply, bool replyToAll,
                          const FolderPropertyRecord* properties, const QString& explicitAddress, int accountIndex,
                          const QString& parentText) const;
    // kind: a ForwardKind (mail/reply_building.h).
    void MakeForwardMessage(const ParsedMessageRecord& parent, ParsedMessageRecord& forward,
                            const FolderPropertyRecord* properties, int kind) const;
    void AddDefaultCcBcc(int accountIndex, ParsedMessageRecord& record) const;
    bool PrependToAddress(ParsedMessageRecord& record, const QString& address) const;
    void GetNewsgroupForFolder(int accountIndex, ParsedMessageRecord& record) const;
    void GetBoardForFolder(int accountIndex, ParsedMessageRecord& record) const;
    int GetArticleNewsgroups(const QString& text, QStringList* newsgroups) const;
    void TakeAllFromAddresses(const QString& parentText, qsizetype headerLength, ParsedMessageRecord& reply) const;
    void TakeAllReplyToAddresses(const QString& parentText, qsizetype headerLength, ParsedMessageRecord& reply) const;
    // The subject without reply prefixes and mailing-list tags, for sorting and threading.
    QString GetSubjectBase(const QString& subject) const;
    // The folder's address lists added to the new message's lists of the same name.
    void ApplyFolderReplyAddresses(ParsedMessageRecord& record, const FolderPropertyRecord& properties) const;
    void ApplyFolderForwardAddresses(ParsedMessageRecord& record, const FolderPropertyRecord& properties) const;

    // The cancel article of a news article the user posted: its record and body; the caller adds
    // the control line. GetControlLine reads an article's own "Control:" field (news accounts).
    void MakeCancelMessage(const ParsedMessageRecord& parent, ParsedMessageRecord& cancel) const;
    QString MakeCancelBody(const ParsedMessageRecord& parent) const;
    QString GetControlLine(const QString& messageText, int accountIndex) const;

    // ---- Outgoing header lines, message assembly and HTML mail ----

    // ---- Division of outgoing mail into message/partial parts ----
    // Cuts the text (without dot-stuffing) into pieces of at most limit characters: a piece never
    // ends between CR and LF, and ends right after its last line when that line end lies beyond
    // its first 100 characters. The whole text is one piece when it is not longer than limit.
    // Returns the number of pieces; 0 (with message 59645) when it would take 200 or more, and 0
    // for a limit below 2.
    int SplitTextForDivision(const QString& text, qsizetype limit, QStringList* pieces) const;
    int SplitTextIntoParts(const QString& text, qsizetype limit, QStringList* pieces) const
    {
        return SplitTextForDivision(text, limit, pieces);
    }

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

    // ---- Folder repair from the message file ----
    // (mail/folder_repair.h reads a message file into its messages)

    // Rebuilds the folder's index and status files from its message file alone: one index
    // record per message in file order, every message unread and new, the folder's new-mail flag
    // raised when it holds any; marks and reply states are lost. A message file that ends inside
    // a message (a store killed while it appended) gets that message completed by an append of
    // what it lacks, so that it is indexed too; the message file is never rewritten. Holds
    // StoreLock and MessageFileLock from its first read to its last write, so that no store into
    // the folder falls between them. A message file that cannot be read leaves the index and
    // status files as they were (a beep or message 59766 or 59748 said why); an empty one empties
    // them, and a missing one too (the folder's directory is made when missing).
    void RepairFolder(const QString& folder);
    // Deletes the folder's IMAP4 state file (".ifx").
    void DeleteImapInfoFile(const QString& folder);

    // ---- Rebuilt messages, message sources and the query cache ----
    // (mail/message_export.h has what the rebuild loops use of the list and the status bar;
    // mail/message_sources.h the source files, mail/query_cache.h the cache itself)

    // The selected messages rebuilt into standard mail and joined, as Unix mailbox entries with
    // mbox; empty when nothing is selected. Esc ends the loop with what was done; a result that
    // would pass MaxReceiveMailLen stops before the message that would pass it (message 59699).
    QString BuildRebuiltMailbox(bool mbox);
    // The selected messages for a copy to a server: each message's kept received source as it
    // came, else the message rebuilt. flags gets each text's row state (kRowReadFlag,
    // kRowServerMarkFlag). Empty (count 0) when nothing was made, when Esc stopped the loop, or
    // when more than MaxRebuildCount are selected (message 35274).
    QStringList ReconstructSelection(int* count, QList<int>* flags);
    // A message in transfer form as a Unix mailbox entry: its separator line, then the text
    // without dot-stuffing and end line, every line that begins "From " (after any run of ">")
    // given one more ">"; with leadingLineBreak a CR LF in front.
    QString ToMboxText(const QString& messageText, bool leadingLineBreak) const;
    // "From " + the bare From address + " " + the Date value, cut to kMboxFromLineMax, CR LF.
    QString MakeMboxFromLine(const QString& messageText) const;

    // The value of the message's "X-Korvi-Source: " header field, trimmed; empty without one.
    QString GetSourceFieldValue(QStringView messageText) const;
    // The kept source file the field names (inside the Source folder only) as text of one byte
    // per character, at most MaxReceiveMailLen; empty when there is none.
    QString ReadSourceText(QStringView messageText) const;
    // Deletes the source file named by the header of the message at (offset, length) of the
    // message file (a ".mbx"), as DeleteSourceFileOfText does.
    void DeleteSourceFileOfMessage(const QString& mailboxPath, qint64 offset, qint64 length) const;
    // Some unread message of the folder carries an "X-Korvi-MessageId: " value starting with id.
    bool HasUnreadMessageWithOwnId(const QString& folder, const QString& ownId) const;
    // The first part of a multipart message (with multipart), else the body, in the system code
    // page; empty for a multipart message of fewer than two parts.
    QString GetFirstPartText(QByteArrayView message, bool multipart) const;

    // Message n of the folder's list records (count of them) through the query cache when it
    // holds the folder, else from the message file.
    QString ReadMessageForQuery(const QString& folder, int n, const MessageListRecord* items, int count) const;
    // The message inside the cache's window, without reading the file except to move the
    // window; null when it is not there. length gets its length in characters.
    const char16_t* GetQueryCacheText(const QString& folder, int n, const MessageListRecord* items, int count,
                                      qsizetype* length) const;

    // ---- Stored-message services: sources, copies and small services of stored messages ----
    // (mail/stored_message_services.cpp, mail/message_copy.cpp)

    // The received source of a stored message, from the receive log mailbox its "X-Korvi-Log: "
    // header field names. Only a file inside the receive log folder is read: a name that leads
    // elsewhere counts as no source. ReadMessageSource writes the source, dot-stuffing undone, to a
    // work file named after the Subject and gives its path; ReadMessageSourceText gives the bytes
    // as received, one character each. Both check that the source carries the stored message's
    // Message-Id; with showErrors a failure is told in a message box. Empty on any failure.
    QString ReadMessageSource(const QString& messageText, bool showErrors) const;
    QString ReadMessageSourceText(const QString& messageText, bool showErrors) const;
    // The "Message-Id: " / "Subject:" value of the header, unfolded and trimmed at both ends.
    QString GetMessageIdValue(QStringView messageText) const;
    QString GetSubjectValue(QStringView messageText) const;

    // Appends message n of the source folder (its text given, or read when messageText is empty)
    // to the target folder through the store's append, with its status record copied unchanged:
    // read state, seen state, mark and reply kind stay the source's. The target's list-cache entry
    // is dropped first. False when record n is not in the source texts or the append fails (the
    // target then holds nothing of it).
    bool CopyMessagesToFolder(const QString& sourceFolder, const QString& sourceStatus, const QString& sourceIndex,
                              int n, const QString& targetFolder, const QString& messageText = QString());
    // The same with the record looked up in an index whose record starts are known.
    bool CopyMessagesToFolder(const QString& sourceFolder, const QString& sourceStatus,
                              const FolderIndexText& sourceIndex, int n, const QString& targetFolder,
                              const QString& messageText = QString());

    // The reading view's text: with ViewByEuc the header read as EUC-JP first (in messageText);
    // with DisplayHtmlMail the whole text. Otherwise the header summary (the header as it is with
    // RegulateViewHeader 1, or while the view edits the message with EnableHeaderEdit on), with
    // marker a U+0008 behind it, then the body; RegulateViewHeader 2 (or 7 with an empty summary)
    // shows the body alone. headerLines gets the line count of the header part shown.
    void MakeViewText(QString& messageText, QString* viewText, int* headerLines, bool marker) const;
    // With ViewByEuc: a header of 8-bit bytes that reads otherwise as EUC-JP is replaced by that text.
    void ConvertEucHeader(QString& messageText) const;
    // With ConvEucMailAtReceive: an 8-bit byte text that looks like EUC-JP is converted; true then.
    bool ConvertEucText(QString& text) const;
    // Some unread message of the folder has the id as its message id (or, Swapped, as its parent
    // id: an unread reply to it). Esc during the scan ends it with true and sets UnreadScanAborted
    // (mail/stored_message_views.h).
    bool FindUnreadForNavigation(const QString& folder, const QString& messageId) const;
    bool FindUnreadForNavigationSwapped(const QString& folder, const QString& messageId) const;
    // Selects the folder in the tree and message n in the list and, when any of the view values is
    // 0 or more, has the reading view put its caret there; a warning beep and false when any step
    // fails.
    bool ShowMessageInFolder(const QString& folder, int n, int caretLine, int caretColumn, int thirdValue) const;
    // CR put before every LF of the header part (its empty line included) that has none; the same
    // bytes when nothing changes. The body is left alone.
    QByteArray FixBareLfInHeader(const QByteArray& bytes) const;
    // The header / message without any "Received:" field (header part only).
    QString RemoveReceivedFields(QStringView header) const;
    QString RemoveReceivedFieldsFromMessage(QStringView messageText) const;
    // The low four bits of the record's flags set to kind.
    void SetRecordKind(ParsedMessageRecord& record, int kind) const;
    // EnHtmlSending is on and the record is flagged for HTML sending (and, with checkHtmlPart, has
    // a body).
    bool IsHtmlSendingRecord(const ParsedMessageRecord& record, bool checkHtmlPart) const;
    // ---- The news client's stores (store_news.cpp); each 1 when stored, 0 when not
    // An article (transfer form, as the server sent it) into the group folder: kind 2 a received
    // article, kind 0 a listing record for selective reception.
    int StoreNewsArticle(CComInfo* job, const QString& groupFolder, QByteArrayView article, int kind);
    // A header-only record of an article (its header and the end line).
    int StoreNewsHeaderRecord(CComInfo* job, const QString& folder, QByteArrayView header);
    // A fetched article as the body of the folder's existing record recordNumber (value passed
    // through from the caller).
    int StoreNewsArticleBody(CComInfo* job, const QString& folder, int recordNumber, int value, QByteArrayView article,
                             int kind);
    // The group folder's directory and empty status file, made when missing; false when they
    // cannot be.
    bool MakeNewsGroupFolder(const QString& groupFolder);
    // The news client's hook that nothing answers.
    int EmptyNewsHook(void*, void*, void*, void*, void*, void*, void*, void*, void*, void*, void*) const;
    // The field name begins at least two lines of the text.
    bool HasRepeatedField(QStringView text, QStringView fieldName) const;
    // The header part of part n (from 0) of a multipart message, and in bodyOffset where the part's
    // body starts behind its empty line; empty and 0 when there is no such part.
    QString GetPartHeaderAt(QStringView text, int n, qsizetype* bodyOffset) const;
    QByteArray GetPartHeaderAtA(QByteArrayView bytes, int n, qsizetype* bodyOffset) const;
    bool IsRfc822Message(const QString& header) const;
    bool IsMultipartAlternative(const QString& header) const;
    // Line h of the template folder's "$permac" + n + ".txt" (n 0..9, 24 lines of at most 2048
    // characters), h being the current hour; empty when the file has no such line.
    QString GetPermanentMacroLine(int n) const;
    // The record without its body, and only the attachment paths whose files exist.
    void CopyRecordKeepingFiles(const ParsedMessageRecord& source, ParsedMessageRecord& target) const;
    // ISO-2022-JP bytes held one per character, as Shift_JIS (see JisToShiftJisBuffer) or as text.
    std::unique_ptr<char[]> JisTextToSjisBuffer(QStringView text, qsizetype* outLength) const;
    QString JisTextToUtf16Buffer(QStringView text) const;
    // A message as received, read as the store reads a single-part message: its header decoded,
    // an empty line, and its body decoded from base64 or quoted-printable and its charset.
    QString DecodeMessageTextA(QByteArrayView bytes) const;

private:
    // ---- State: the object, job and store context ----
    // The last-stored table, the store context fields, the running count, the download store
    // flag and the store option are the public fields of the header-field section: the store
    // writes them under its locks. The ring of recently received messages (transport) is
    // touched only under NewMailListLock.

    // The account's last-stored folder and number, read under the folder-state lock; false (empty
    // and -1) for an index outside the table.
    bool ReadLastStore(int accountIndex, QString* folder, int* number) const;
    // The store context set around store(), and the replaced message marked read afterwards.
    bool StoreReplacingAndMarkRead(int accountIndex, int messageNumber, const QString& contextString,
                                   const QString& folder, int storeOption, const std::function<bool()>& store);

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
    // While the running count is active for the folder, its unread count is kept there instead
    // of in the cache. Both with folderStateMutex_ held.
    bool IsRunningCountFolder(const QString& folder) const;
    void CacheFolderUnreadCount(const QString& folder, int count);
    // Caches the count and shows it beside the folder in the tree; the file is the caller's.
    void ShowFolderUnreadCount(const QString& folder, int count, bool updateTree);
    // completedFrom (when given): the number of the first message it gave a status record, -1
    // when it gave none. states (when given): the files as the folder was left in step.
    bool PrepareFolderForAppend(const QString& folder, const QString& indexPath, const QString& mailboxPath,
                                qsizetype* completedFrom = nullptr, FolderFileStates* states = nullptr);
    // The three files of the folder appended to last, kept open between its appends (under
    // MessageFileLock; each file used under its own lock, as every append to it is). Any other
    // open of one of them in the process closes it, so they never hold back another reader or
    // writer; FlushFolderFiles, which opens them, ends a series that way.
    struct FolderAppendFiles {
        QString folder;
        platform::ParkedFile mailbox, index, status;
        // The folder's first status record, read through the parked status file, as long as
        // nobody else opened that file since (under folderStateMutex_).
        QString statusHead;
    };
    FolderAppendFiles appendFiles_;
    // The kept files of the folder, closing those of another folder first.
    FolderAppendFiles& KeptAppendFiles(const QString& folder);
    // The status record appended through the kept file; statusHead brought up to date.
    bool AppendStatusRecord(FolderAppendFiles& files, const FolderFileState& state, QStringView statusRecord,
                            qint64* oldLength);
    // The folder's first status record when the kept status file tells it without a read.
    bool KnownStatusHead(const QString& folder, QString* head) const;

    // ---- State: list cache and storing ----
    // Messages received per account in the current receive; read and written by receive threads.
    std::atomic<int> accountNewMailCounts_[kAccountSlots] = {};

    // ---- State: attachments and outgoing assembly ----
    struct PartSpan {
        qsizetype start = 0;
        qsizetype length = 0;
    };
    // Start and length of every part, found once: asking the part walker for part k walks the
    // parts before it again.
    std::vector<PartSpan> partSpans(QByteArrayView bytes, QByteArrayView boundary, int partCount) const;
    std::vector<PartSpan> partSpans(QStringView text, QStringView boundary, int partCount) const;
    // The byte and wide twins of one part walk share these bodies (View is QByteArrayView or
    // QStringView; a wide text ignores accountCharset, its header being decoded already).
    template <typename View>
    QString partHeaderText(View part, int accountCharset) const;
    template <typename View>
    View multipartPartOf(View text, int index, View boundary) const;
    template <typename View>
    bool isInlinePartText(View part, int accountCharset) const;
    template <typename View>
    bool decodeTextPart(View part, QString* text, int accountCharset) const;
    template <typename View>
    int countInlineTextParts(View text, View boundary, int partCount, int accountCharset) const;
    // readMislabelledJapanese: a charset other than ISO-2022-JP, UTF-7 or UTF-8 gives way to
    // EUC-JP with HeavyEuc and to ISO-2022-JP with DoFromJisConversion when the bytes look so.
    QString decodeBodyBytes(QByteArrayView body, int transferEncoding, int charsetNumber, bool isText,
                            int accountCharset, bool readMislabelledJapanese = false) const;
    template <typename View>
    QString partFileName(View message, View part, int index, int accountCharset) const;
    template <typename View>
    QStringList partFileNames(View text, const std::vector<PartSpan>& spans, int accountCharset) const;
    bool hasMultipartIn(QByteArrayView bytes, const std::vector<PartSpan>& spans) const;
    QByteArray DecodePartForFile(QByteArrayView part, int accountCharset, bool* ok) const;
    bool savePartBytes(QByteArrayView part, const QString& folder, const QString& fileName, int accountCharset) const;
    // A wide part whose characters are all bytes is saved as savePartBytes saves it; any other is
    // text already and is written as a text file.
    bool savePartText(QStringView part, const QString& folder, const QString& fileName) const;
    // The shared steps of the byte and wide twins (View is QByteArrayView or QStringView).
    template <typename View>
    bool convertMultipartForStore(View message, const QString& extraHeader, int accountCharset, QString* storedText,
                                  QString* folder) const;
    template <typename View>
    QString buildAttachmentFileField(View text, View boundary, int partCount, QString* folder, QString* field,
                                     int accountCharset) const;
    // The split store of a message whose own-looking fields the store's entry renamed already
    // (or that the program made); StoreMultipartSplitA and its twin rename first.
    template <typename View>
    bool storeSplitMessage(CComInfo* job, View message, const QString& target, int storeKind,
                           const QString* extraHeader, int accountCharset);
    // Stores a converted text through the writers; its files are removed when it is not stored.
    bool storeConvertedText(CComInfo* job, const QString& stored, const QString& folder, const QString& target,
                            int storeKind);
    // Saves a part of message (its index there) under a unique name; see SaveWalkPartA.
    bool saveWalkPart(QByteArrayView message, QByteArrayView part, int index, const QString& folder, QString* fileName,
                      QString* contentId, int accountCharset) const;
    void RemoveAttachmentFolder(const QString& folder) const;
    // The header summary with the short block whatever RegulateViewHeader says.
    QString ShortHeaderSummary(const QString& header) const;
    // A part body in its transfer encoding and charset as text (bytes held one per character when
    // the text is not all of one byte each are read as UTF-16 already).
    QString DecodeBodyToText(QStringView body, int transferEncoding, int charsetNumber, bool isText,
                             int accountCharset) const;
};

// The program's one mail manager.
CMailManeger& TheMailManager();

// The number the next message appended to a folder gets: its status file's length in bytes / 2 / 7.
qint64 StatusBytesToMessageNumber(qint64 statusBytes);
// A stored kind value as its digit ("0" + value & 15) and as its number (value & 15).
QChar KindDigit(int value);
int KindNibble(int value);
