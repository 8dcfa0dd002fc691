#include "mail/store_received.h"

#include "foundation/base64_utf.h"
#include "foundation/file_io.h"
#include "foundation/global_locks.h"
#include "foundation/japanese_unicode.h"
#include "foundation/mailer_settings.h"
#include "foundation/message_pump.h"
#include "foundation/paths.h"
#include "foundation/text_search.h"
#include "mail/dot_stuffing.h"
#include "mail/folder_files.h"
#include "mail/folder_views.h"
#include "mail/mail_dates.h"
#include "mail/mail_manager.h"
#include "mail/multipart_store.h"
#include "mail/own_header_fields.h"
#include "mail/source_copies.h"
#include "mail/stored_attachments.h"
#include "platform/messages.h"
#include "platform/seam.h"

#include <memory>
#include <mutex>
#include <optional>

using namespace Qt::StringLiterals;

std::atomic<int> WaitingMessageCount{0};
std::atomic<int> NewMailArrivedFlag{0};
std::atomic<int> TrayNewMailFlag{0};
std::atomic<int> NewMailNoticeFlag{0};

namespace {

platform::Seam<StoreRulesStep> storeRulesStepSeam{"StoreRulesStep"};
platform::Seam<StoreViewUpdates> storeViewUpdatesSeam{"StoreViewUpdates"};

// The number of the rule that hit in the store running on this thread. Stores run on several
// threads at once, so the value an entry point hands back must not be shared between them.
thread_local int currentRuleHit = 0;
// Set while StoreLocalMessage runs on this thread: the text is the program's own, so its own
// fields stay as they are.
thread_local int storingLocalMessage = 0;

// Stand-ins for a missing Content-Type or Content-Transfer-Encoding field.
constexpr int kTypeNone = -1;
constexpr int kEncodingNone = -1;
// The store kind of incoming mail that the receiving job's account rules decide.
constexpr int kStoreKindIncoming = 2;

// Literals for code written once for text and bytes.
template <typename Text>
Text Lit(const char* ascii)
{
    if constexpr (std::is_same_v<Text, QString>)
        return QString::fromLatin1(ascii);
    else
        return QByteArray(ascii);
}

// What the folder files read of the job; without a job (or without the accounts side) the
// current account.
struct JobView {
    FolderStoreJob view;
    bool present = false;

    explicit JobView(const CComInfo* job)
    {
        StoreRulesStep* rules = storeRulesStepSeam.Installed();
        if (job != nullptr && rules != nullptr) {
            rules->DescribeJob(job, &view);
            present = true;
        }
    }
    const FolderStoreJob* get() const { return present ? &view : nullptr; }
    int AccountIndex() const { return present ? view.accountIndex : ActiveAccountIndex; }
};

int AccountIndexOf(const CComInfo* job)
{
    return JobView(job).AccountIndex();
}

int ReceiveCharsetOf(const CComInfo* job)
{
    StoreRulesStep* rules = storeRulesStepSeam.Installed();
    return rules != nullptr ? rules->ReceiveCharsetOfJob(job) : -1;
}

void WarningBeep()
{
    if (StoreViewUpdates* views = storeViewUpdatesSeam.Installed())
        views->WarningBeep();
}

bool IsValidSlot(int accountIndex)
{
    return accountIndex >= 0 && accountIndex < CMailManeger::kAccountSlots;
}

// Incoming mail may carry fields that look like the program's own; they are renamed before the
// program adds its own. The receiver's own "X-Korvi-Uidl: " line, put in front of the message in
// server-copy mode, is the one kept.
template <typename Text>
Text RenameForeignFields(const Text& text)
{
    qsizetype keep = 0;
    if (text.startsWith(Lit<Text>("X-Korvi-Uidl: "))) {
        const qsizetype end = text.indexOf(Lit<Text>("\r\n"));
        keep = end < 0 ? 0 : end + 2;
    }
    if constexpr (std::is_same_v<Text, QString>) {
        return text.first(keep) + TheMailManager().RenameForeignOwnFields(text.sliced(keep));
    } else {
        // A message of many megabytes is not copied when nothing in its header is renamed.
        if (keep == 0)
            return TheMailManager().RenameForeignOwnFieldsA(text);
        return text.first(keep) + TheMailManager().RenameForeignOwnFieldsA(text.sliced(keep));
    }
}

// A message without the empty line behind its header gets one and an empty body line.
QByteArray RepairMissingBody(QByteArray text)
{
    QByteArray repaired = TheMailManager().AddEmptyBodyLineA(text);
    return repaired.isEmpty() ? text : repaired;
}

QString RepairMissingBody(QString text)
{
    QString repaired = TheMailManager().AddEmptyBodyLine(text);
    return repaired.isEmpty() ? text : repaired;
}

// The body without the end line of the transfer form (a last line holding only ".").
QByteArrayView WithoutEndLine(QByteArrayView body)
{
    if (body == ".\r\n")
        return {};
    if (body.endsWith("\r\n.\r\n"))
        return body.first(body.size() - 3);
    return body;
}

// The body as stored: transfer encoding undone and converted to text from its charset, a body
// that names none in the account's receive charset (accountCharset, -1 none).
// base64 is decoded (and not stuffed again); quoted-printable is decoded with the stuffing of the
// transfer form kept; other encodings are kept as they came.
QString DecodeBody(QByteArrayView body, int mainType, int namedCharset, int encoding, int accountCharset)
{
    const CMailManeger& manager = TheMailManager();
    const int charset = PartCharsetNumber(namedCharset, accountCharset);
    const bool textType = mainType == MainTypeText || mainType == kTypeNone;
    if (encoding == EncodingBase64 && textType) {
        const QByteArrayView encoded = WithoutEndLine(body);
        qsizetype length = 0;
        const auto decoded
            = Base64DecodeToBuffer(reinterpret_cast<const unsigned char*>(encoded.data()), encoded.size(), &length);
        if (decoded != nullptr) {
            QString text = manager.DecodeBytesToText(charset, reinterpret_cast<const char*>(decoded.get()), length);
            if (text.contains(u'\n'))
                text = LfToCrLf(text);
            return text;
        }
    } else if (encoding == EncodingQuotedPrintable) {
        const QByteArray decoded = DecodeQuotedPrintableKeepingDots(WithoutEndLine(body).toByteArray());
        QString text = manager.DecodeBytesToText(charset, decoded.constData(), decoded.size());
        if (textType && text.contains(u'\n'))
            text = LfToCrLf(text);
        return text;
    }
    if (charset == 0 || charset == 60) {
        // A stuffed line that starts with an escape sequence keeps its stuffing once the escape
        // is gone.
        const QByteArray stuffed = StuffJisDotLines(body);
        return manager.DecodeBytesToText(charset, stuffed.constData(), stuffed.size());
    }
    return manager.DecodeBytesToText(charset, body.data(), body.size());
}

bool IsAllByteValues(QStringView text)
{
    for (const QChar c : text) {
        if (c.unicode() > 0xFF)
            return false;
    }
    return true;
}

bool IsUnknownEncoding(int encoding)
{
    return encoding != Encoding7Bit && encoding != Encoding8Bit && encoding != EncodingBase64
           && encoding != EncodingQuotedPrintable && encoding != kEncodingNone;
}

struct ContentClass {
    int mainType = kTypeNone;
    int subtype = 0;
    int charset = 60;
    int encoding = kEncodingNone;
    QString name;
};

// The content headers, telling a missing field from an unknown value (both read as "other").
ContentClass ClassifyForStore(const QString& header)
{
    const CMailManeger& manager = TheMailManager();
    ContentClass content;
    const QString type = manager.GetHeaderField(header, u"Content-Type:");
    const QString transfer = manager.GetHeaderField(header, u"Content-Transfer-Encoding:");
    manager.ClassifyContentFields(type, transfer, &content.mainType, &content.subtype, &content.charset, &content.name,
                                  &content.encoding);
    if (type.isEmpty())
        content.mainType = kTypeNone;
    if (transfer.isEmpty())
        content.encoding = kEncodingNone;
    return content;
}

// A single part that is itself an attachment: the caller saves it as a file instead.
bool IsFileOnlyPart(int mainType, int subtype)
{
    return mainType == MainTypeImage || mainType == MainTypeAudio || mainType == MainTypeVideo || subtype == SubtypeGif
           || subtype == SubtypeJpeg || subtype == SubtypeOctetStream;
}

// What the single-part writer refuses to store as text with the split flag on, for the multipart
// writer to save as a file instead: a part that is a file by its kind, with AttachThanInline one
// whose Content-Disposition names a file, and an embedded message.
bool IsRefusedAsSplitText(const QString& header, const ContentClass& content)
{
    if (content.mainType == MainTypeText || content.mainType == kTypeNone)
        return false;
    if (IsFileOnlyPart(content.mainType, content.subtype))
        return true;
    const CMailManeger& manager = TheMailManager();
    if (AttachThanInline != 0 && !manager.GetDispositionFileName(header).isEmpty())
        return true;
    return FindNoCase(manager.GetHeaderField(header, u"Content-Type:"), u"message/rfc822") >= 0;
}

// A single part whose header names a file is an attachment as a whole (split flag off).
bool IsNamedAttachmentMessage(const QString& header, const ContentClass& content)
{
    return content.mainType != MainTypeText && content.mainType != kTypeNone
           && TheMailManager().PartHasFileName(header);
}

// A re-store replaces a message of its source folder; when that one was read, so is its
// replacement.
bool ReplacedMessageWasRead()
{
    const CMailManeger& manager = TheMailManager();
    const int number = manager.StoreContextKind;
    const QString& sourceFolder = manager.StoreContextStrings[1];
    if (number < 0 || sourceFolder.isEmpty())
        return false;
    const QString status = manager.ReadFolderStatus(sourceFolder);
    const qsizetype at = qsizetype(number) * FolderStatusRecord::Length;
    return at < status.size() && status[at] == u'0';
}

// A reply takes the thread state of its parent in the target folder: 1 stores it as seen, 2 as new.
void InheritThreadState(QStringView text, StoreDecision* decision)
{
    const CMailManeger& manager = TheMailManager();
    const QString parentId = manager.GetParentIdOfMessage(text);
    bool found = false;
    const int state = manager.GetParentThreadState(parentId, decision->folder, &found);
    if (!found)
        return;
    if (state == 1)
        decision->seen = 1;
    else if (state == 2)
        decision->seen = 0;
    decision->threadState = state;
}

// The decision of the rules step for one message (run under MessageFileLock).
StoreDecision DecideTarget(CComInfo* job, QStringView header, QStringView text, const QString& defaultFolder,
                           int storeKind)
{
    StoreDecision decision;
    decision.folder = defaultFolder;
    StoreRulesRequest request;
    request.job = job;
    request.header = header;
    request.text = text;
    request.defaultFolder = defaultFolder;
    request.storeKind = storeKind;
    StoreRulesStep* rules = storeRulesStepSeam.Installed();
    if (rules != nullptr)
        rules->ApplyRules(request, &decision);
    if (storeKind != 0 && storeKind != 1) {
        if (ReplacedMessageWasRead())
            decision.seen = 1;
        if (EnThreadProperty && !decision.folder.isEmpty())
            InheritThreadState(text, &decision);
        if (rules != nullptr)
            rules->FinishIncomingTarget(request, &decision);
    }
    decision.mark = (decision.mark >= 0 && decision.mark <= 8) ? decision.mark : 0;
    return decision;
}

}  // namespace

StoreRulesStep* SetStoreRulesStep(StoreRulesStep* step)
{
    return storeRulesStepSeam.Set(step);
}

StoreViewUpdates* SetStoreViewUpdates(StoreViewUpdates* views)
{
    return storeViewUpdatesSeam.Set(views);
}

StoreRulesStep* GetStoreRulesStep()
{
    return storeRulesStepSeam.Installed();
}

StoreViewUpdates* GetStoreViewUpdates()
{
    return storeViewUpdatesSeam.Installed();
}

bool PostMessageStored(const QString& folder, const QString& statusRecord, const QString& indexRecord,
                       int replacedNumber, const QString& replacedId, const QString& sourceFolder, int newNumber)
{
    auto notice = std::make_unique<StoredMessageNotice>();
    notice->strings[0] = folder;
    notice->strings[1] = statusRecord;
    notice->strings[2] = indexRecord;
    notice->strings[3] = replacedId;
    notice->strings[4] = sourceFolder;
    notice->strings[5] = QString::number(newNumber);
    return platform::PostFrameMessage(WM_MESSAGE_STORED, quintptr(qintptr(replacedNumber)), std::move(notice));
}

void CMailManeger::AnnounceStoredMessage(const QString& folder, const QString& statusRecord, const QString& indexRecord,
                                         int number, int replacedNumber, const QString& replacedId,
                                         const QString& sourceFolder)
{
    StoreViewUpdates* views = storeViewUpdatesSeam.Installed();
    if (IsMainUiThread()) {
        MarkFolderHasNewMail(folder, statusRecord);
        if (FolderViews* tree = GetFolderViews())
            tree->UpdateUnreadMark(folder);
        if (views != nullptr)
            views->AppendStoredMessage(folder, statusRecord, indexRecord, replacedNumber, replacedId, sourceFolder, -1);
    } else {
        // The list's cached copy of the folder is stale from now on, not only once the frame has
        // handled the notice.
        if (views != nullptr)
            views->NoteFolderModified(folder, false);
        PostMessageStored(folder, statusRecord, indexRecord, replacedNumber, replacedId, sourceFolder, number);
    }
}

// ---- The entry points ----

namespace {

// The entry of both twins: Text is QByteArray for bytes as received, QString for UTF-16 text.
template <typename Text>
bool StoreMessageEntry(CMailManeger& manager, CComInfo* job, Text text, const QString& defaultFolder, int storeKind,
                       const QString* extraHeader, int* ruleHit, bool takeStoreLock, bool keepSource)
{
    std::unique_lock<CriticalSection> storeLock(StoreLock, std::defer_lock);
    if (takeStoreLock)
        storeLock.lock();
    if (ruleHit != nullptr)
        *ruleHit = 0;
    currentRuleHit = 0;
    const int account = AccountIndexOf(job);
    if (IsValidSlot(account))
        manager.ResetAccountLastStore(account);
    if (!storingLocalMessage && storeKind != 1)
        text = RenameForeignFields(text);

    bool stored = false;
    Text boundary;
    int partCount = 0;
    if constexpr (std::is_same_v<Text, QByteArray>) {
        if (manager.CountMultipartPartsA(text, &boundary, &partCount))
            stored = manager.StoreMultipartMessageA(job, text, partCount, boundary, defaultFolder, storeKind,
                                                    extraHeader, keepSource);
        else
            stored = manager.StoreSinglePartMessageA(job, RepairMissingBody(std::move(text)), nullptr, defaultFolder,
                                                     false, storeKind, extraHeader, 0);
    } else {
        if (manager.CountMultipartParts(text, &boundary, &partCount))
            stored = manager.StoreMultipartMessage(job, text, partCount, boundary, defaultFolder, storeKind,
                                                   extraHeader, keepSource);
        else
            stored = manager.StoreSinglePartMessage(job, RepairMissingBody(std::move(text)), nullptr, defaultFolder,
                                                    false, storeKind, extraHeader, 0);
    }
    StoreRulesStep* rules = storeRulesStepSeam.Installed();
    if (stored && rules != nullptr && rules->IsCurrentWaitingFolder(defaultFolder))
        WaitingMessageCount = 1;
    if (ruleHit != nullptr)
        *ruleHit = currentRuleHit;
    return stored;
}

}  // namespace

bool CMailManeger::StoreReceivedMessage(CComInfo* job, QByteArrayView bytes, const QString& defaultFolder,
                                        int storeKind, const QString* extraHeader, int* ruleHit, bool takeStoreLock,
                                        bool keepSource)
{
    // The caller's bytes outlive the store and are only read; a step that changes the text works
    // on a copy of its own.
    return StoreMessageEntry(*this, job, QByteArray::fromRawData(bytes.data(), bytes.size()), defaultFolder, storeKind,
                             extraHeader, ruleHit, takeStoreLock, keepSource);
}

bool CMailManeger::StoreReceivedMessageW(CComInfo* job, QStringView text, const QString& defaultFolder, int storeKind,
                                         const QString* extraHeader, int* ruleHit, bool takeStoreLock, bool keepSource)
{
    return StoreMessageEntry(*this, job, text.toString(), defaultFolder, storeKind, extraHeader, ruleHit, takeStoreLock,
                             keepSource);
}

bool CMailManeger::StoreMessageFromWideBuffer(CComInfo* job, QStringView buffer, const QString& defaultFolder,
                                              int storeKind, const QString* extraHeader, int* ruleHit,
                                              bool takeStoreLock, bool keepSource)
{
    if (buffer.isEmpty())
        return true;
    QByteArray bytes(buffer.size(), Qt::Uninitialized);
    for (qsizetype i = 0; i < buffer.size(); ++i)
        bytes[i] = char(buffer[i].unicode() & 0xFF);
    return StoreReceivedMessage(job, bytes, defaultFolder, storeKind, extraHeader, ruleHit, takeStoreLock, keepSource);
}

bool CMailManeger::StoreLocalMessage(CComInfo* job, QStringView buffer, const QString& folder, int storeKind,
                                     const QString* extraHeader, bool keepSource)
{
    if (storeKind == 1 && job != nullptr) {
        StoreRulesStep* rules = storeRulesStepSeam.Installed();
        if (rules == nullptr || !rules->IsWebBoardJob(job))
            keepSource = true;
    }
    struct LocalScope {
        LocalScope() { ++storingLocalMessage; }
        ~LocalScope() { --storingLocalMessage; }
    } local;
    return StoreMessageFromWideBuffer(job, buffer, folder, storeKind, extraHeader, nullptr, true, keepSource);
}

bool CMailManeger::StoreWideBufferInFolder(CComInfo* job, QStringView buffer, const QString& folder,
                                           const QString* extraHeader, int storeKind, int imapStoreFlag)
{
    if (buffer.isEmpty())
        return true;
    QByteArray bytes(buffer.size(), Qt::Uninitialized);
    for (qsizetype i = 0; i < buffer.size(); ++i)
        bytes[i] = char(buffer[i].unicode() & 0xFF);
    return StoreImapMessage(job, bytes, folder, extraHeader, storeKind, imapStoreFlag);
}

bool CMailManeger::StoreImapMessage(CComInfo* job, QByteArrayView bytes, const QString& folder,
                                    const QString* extraHeader, int storeKind, int imapStoreFlag)
{
    std::lock_guard<CriticalSection> storeLock(StoreLock);
    const int account = AccountIndexOf(job);
    if (IsValidSlot(account))
        ResetAccountLastStore(account);
    currentRuleHit = 0;
    const int savedFlag = DownloadStoreFlag;
    DownloadStoreFlag = imapStoreFlag;
    QByteArray text = RenameForeignFields(bytes.toByteArray());
    bool stored = false;
    QByteArray boundary;
    if (GetMultipartBoundaryA(text, &boundary)) {
        stored = StoreFirstPartOnlyA(job, text, boundary, folder, extraHeader, storeKind);
    } else {
        text = RepairMissingBody(std::move(text));
        stored = StoreSinglePartMessageA(job, text, nullptr, folder, false, storeKind, extraHeader, 0);
    }
    DownloadStoreFlag = savedFlag;
    return stored;
}

bool CMailManeger::StoreFirstPartOnlyA(CComInfo* job, QByteArrayView bytes, const QByteArray& boundary,
                                       const QString& folder, const QString* extraHeader, int storeKind)
{
    // The header says the message has attachments, and lists none: the server keeps them.
    QString header = DecodeHeaderPartA(bytes, ReceiveCharsetOf(job));
    if (extraHeader != nullptr)
        header += *extraHeader;
    header += kAttachmentFileField;
    header += u"\r\n";
    qsizetype start = 0;
    const qsizetype length = GetMultipartPartA(0, boundary, bytes, &start);
    if (length <= 0)
        return StoreHeaderAndBody(job, QString(), header, folder, storeKind, 0);
    const QByteArray part0 = RepairMissingBody(bytes.sliced(start, length).toByteArray());
    return StoreSinglePartMessageA(job, part0, &header, folder, false, storeKind, nullptr, 0);
}

// ---- The writers ----

namespace {

// A multipart message is stored as its inline text parts joined when it has inline text parts
// beside a first one that is inline text, or any when the first one is not.
bool SpreadsInlineParts(int inlineCount, bool firstInline)
{
    return firstInline ? inlineCount > 1 : inlineCount >= 1;
}

// The common tail of the writers: a plain file is replaced by the text; a folder gets the rules
// step and the three appends under MessageFileLock, then the tree and list hear of the message.
bool StoreTextInFolder(CComInfo* job, const QString& stored, const QString& indexSource, const QString& defaultFolder,
                       int storeKind, int replyKind)
{
    if (IsPlainFileTarget(defaultFolder))
        return WriteWideBufferToFile(defaultFolder, stored, false);

    CMailManeger& manager = TheMailManager();
    const JobView jobView(job);
    StoreDecision decision;
    QString statusRecord;
    QString indexRecord;
    int number = -1;
    {
        std::lock_guard<CriticalSection> messageLock(MessageFileLock);
        const qsizetype headerLength = manager.SplitHeaderBody(stored);
        decision = DecideTarget(job, QStringView(stored).first(headerLength), stored, defaultFolder, storeKind);
        currentRuleHit = decision.ruleHit;
        if (decision.folder.isEmpty())
            return true;  // dropped by the rules
        statusRecord = manager.BuildStatusRecord(jobView.get(), decision.folder, decision.mark, storeKind, replyKind,
                                                 decision.seen != 0);
        number = manager.AppendMessageToFolder(jobView.get(), decision.folder, stored, indexSource, statusRecord,
                                               decision.threadState, &indexRecord);
        if (number < 0)
            return false;
    }

    manager.AnnounceStoredMessage(decision.folder, statusRecord, indexRecord, number, manager.StoreContextKind,
                                  manager.StoreContextStrings[0], manager.StoreContextStrings[1]);
    return true;
}

// Whether the single-part writer takes uuencoded blocks out of the body into files, and with
// the strict test or not: incoming mail with the setting on (a single part that is itself an
// attachment is not looked into), or one store without a job's rules that the interface asked
// for, which uses the request up.
std::optional<bool> UudecodeTest(int storeKind, bool split)
{
    if (storeKind == kStoreKindIncoming && !split && ::AutoUudecodeInBody != 0)
        return CheckUuencodeMore != 0;
    if (storeKind == 0 && TheMailManager().UudecodeOnceRequest.exchange(0) != 0)
        return false;
    return std::nullopt;
}

// A decoded message as stored: the text placed before the header when there is one (the index is
// built from it then), the header with the extra lines, the empty line and the body, closed by
// the end line. With uudecodeStrict, uuencoded blocks of the body become files first.
bool StoreDecodedText(CComInfo* job, const QString* prefix, QString header, const QString* extraHeader,
                      const QString& body, const QString& defaultFolder, int storeKind, int replyKind,
                      std::optional<bool> uudecodeStrict = std::nullopt)
{
    if (extraHeader != nullptr)
        header += *extraHeader;
    QString stored = (prefix != nullptr ? *prefix : QString()) + header + u"\r\n"_s + body;
    QString indexSource = prefix != nullptr ? *prefix : header;
    if (uudecodeStrict.has_value()) {
        const CMailManeger& manager = TheMailManager();
        // The header gained the files' field: the index is built from it as it is now.
        if (manager.AutoUudecodeInBody(stored, *uudecodeStrict))
            indexSource = stored.first(manager.SplitHeaderBody(stored));
    }
    if (!stored.endsWith(kEndOfDataText))
        stored += kEndOfDataText;
    return StoreTextInFolder(job, stored, indexSource, defaultFolder, storeKind, replyKind);
}

// A single-part message as received: its header decoded with the account's charset, the bytes
// handed to the attachment store as they are, the body decoded by its own fields.
struct ReceivedBytes {
    QByteArrayView message;
    int accountCharset;

    QString Header(const CMailManeger& manager) const { return manager.DecodeHeaderPartA(message, accountCharset); }

    bool StoreAttachment(CMailManeger& manager, CComInfo* job, const QString& defaultFolder, int storeKind,
                         const QString* extraHeader) const
    {
        return manager.StoreSinglePartAttachment(job, accountCharset, message, defaultFolder, storeKind, extraHeader);
    }

    QString Body(const CMailManeger& manager, CComInfo*, const ContentClass& content) const
    {
        qsizetype bodyOffset = 0;
        const qsizetype bodyLength = manager.GetBodyRangeA(message, &bodyOffset);
        return DecodeBody(message.sliced(bodyOffset, bodyLength), content.mainType, content.charset, content.encoding,
                          accountCharset);
    }
};

// A single-part message already in wide text.
struct WideText {
    QStringView message;

    QString Header(const CMailManeger& manager) const { return manager.GetHeaderPart(message, true); }

    // The attachment store works on the bytes as received; a text that holds other characters is
    // kept whole.
    bool StoreAttachment(CMailManeger& manager, CComInfo* job, const QString& defaultFolder, int storeKind,
                         const QString* extraHeader) const
    {
        return IsAllByteValues(message)
               && manager.StoreSinglePartAttachment(job, -1, message.toLatin1(), defaultFolder, storeKind, extraHeader);
    }

    QString Body(const CMailManeger& manager, CComInfo* job, const ContentClass& content) const
    {
        qsizetype bodyOffset = 0;
        const qsizetype bodyLength = manager.GetBodyRange(message, &bodyOffset);
        const QStringView rawBody = message.sliced(bodyOffset, bodyLength);
        if (content.encoding != EncodingBase64 && content.encoding != EncodingQuotedPrintable)
            return rawBody.toString();
        // An encoded body is ASCII; its low bytes decode as in the byte twin.
        QByteArray bytes(rawBody.size(), Qt::Uninitialized);
        for (qsizetype i = 0; i < rawBody.size(); ++i)
            bytes[i] = char(rawBody[i].unicode() & 0xFF);
        return DecodeBody(bytes, content.mainType, content.charset, content.encoding, ReceiveCharsetOf(job));
    }
};

template <typename Message>
bool StoreSinglePart(CMailManeger& manager, CComInfo* job, const Message& message, const QString* prefix,
                     const QString& defaultFolder, bool split, int storeKind, const QString* extraHeader, int replyKind)
{
    const QString header = message.Header(manager);
    const ContentClass content = ClassifyForStore(header);
    if (split && IsRefusedAsSplitText(header, content))
        return false;
    // A message that is one named file keeps its header with an empty body and the file beside
    // it. When it cannot be converted it is stored as it arrived.
    if (!split && prefix == nullptr && IsNamedAttachmentMessage(header, content)
        && message.StoreAttachment(manager, job, defaultFolder, storeKind, extraHeader))
        return true;
    if (IsUnknownEncoding(content.encoding))
        WarningBeep();
    const QString body = message.Body(manager, job, content);
    return StoreDecodedText(job, prefix, header, extraHeader, body, defaultFolder, storeKind, replyKind,
                            UudecodeTest(storeKind, split));
}

}  // namespace

bool CMailManeger::StoreHeaderAndBody(CComInfo* job, const QString& body, const QString& header,
                                      const QString& defaultFolder, int storeKind, int replyKind)
{
    return StoreDecodedText(job, nullptr, header, nullptr, body, defaultFolder, storeKind, replyKind);
}

bool CMailManeger::StoreSinglePartMessageA(CComInfo* job, QByteArrayView bytes, const QString* prefix,
                                           const QString& defaultFolder, bool split, int storeKind,
                                           const QString* extraHeader, int replyKind)
{
    return StoreSinglePart(*this, job, ReceivedBytes{bytes, ReceiveCharsetOf(job)}, prefix, defaultFolder, split,
                           storeKind, extraHeader, replyKind);
}

bool CMailManeger::StoreSinglePartMessage(CComInfo* job, QStringView text, const QString* prefix,
                                          const QString& defaultFolder, bool split, int storeKind,
                                          const QString* extraHeader, int replyKind)
{
    return StoreSinglePart(*this, job, WideText{text}, prefix, defaultFolder, split, storeKind, extraHeader, replyKind);
}

bool CMailManeger::StoreMultipartMessageA(CComInfo* job, QByteArrayView bytes, int partCount,
                                          const QByteArray& boundary, const QString& defaultFolder, int storeKind,
                                          const QString* extraHeader, bool keepSource)
{
    const int charset = ReceiveCharsetOf(job);
    const QString extra = extraHeader != nullptr ? *extraHeader : QString();
    const auto storeWhole = [&] {
        const QByteArray text = RepairMissingBody(bytes.toByteArray());
        return StoreSinglePartMessageA(job, text, nullptr, defaultFolder, false, storeKind, extraHeader, 0);
    };
    if (partCount < 1)
        return storeWhole();
    const QString outerHeader = DecodeHeaderPartA(bytes, charset);
    // Where each part lies, found once: every search for a part walks the message from its start.
    const std::vector<PartSpan> spans = partSpans(bytes, boundary, partCount);
    const auto partAt = [&](int k) { return bytes.sliced(spans[size_t(k)].start, spans[size_t(k)].length); };

    // Related and nested messages (and embedded messages shown inline) are flattened: every text
    // part joins the body, every other part becomes a file. When that cannot be done the next
    // ways are tried.
    if (IsMultipartRelated(outerHeader) || hasMultipartIn(bytes, spans)
        || (DoInlineCap != 0 && HasRfc822PartA(bytes, boundary, partCount))) {
        FlatStoreState state;
        if (StoreFlatPartsA(job, bytes, defaultFolder, storeKind, extraHeader, charset, &state)) {
            KeepPgpSourceOfSig(outerHeader, bytes, boundary, state);
            return true;
        }
    }
    if (IsMultipartDigest(outerHeader) && StoreDigestA(job, bytes, defaultFolder, storeKind, extraHeader, charset))
        return true;

    // Inline text parts joined into one body, the other parts as files.
    if (SpreadPartInline && partCount >= 2) {
        if (SpreadsInlineParts(CountInlineTextPartsA(bytes, boundary, partCount, charset),
                               IsInlineTextPartA(bytes, 0, boundary, charset))) {
            if (storeSplitMessage(job, bytes, defaultFolder, storeKind, extraHeader, charset))
                return true;
            return storeWhole();  // not one to convert: kept as it arrived
        }
    }

    // Part 0 becomes the text, every other part a file. The header lists the files twice over:
    // A without part 0 (stored as text) and B with it (when part 0 cannot be text).
    const QByteArray part0 = RepairMissingBody(partAt(0).toByteArray());
    const QString part0Header = DecodeHeaderPartA(part0, charset);
    const bool firstIsText = !IsRefusedAsSplitText(part0Header, ClassifyForStore(part0Header));
    // More files than one message can list would be written and never found again: such a
    // message is kept as it arrived.
    if (partCount - (firstIsText ? 1 : 0) > kMaxAttachmentFiles)
        return storeWhole();
    const QString header = outerHeader + extra;
    const QString attachmentFolder = MakeAttachmentFolderName();
    if (attachmentFolder.isEmpty())
        return false;
    const QStringList names = partFileNames(bytes, spans, charset);
    QStringList paths;
    for (int k = 0; k < partCount; ++k)
        paths.append(attachmentFolder + u'/' + names.value(k));
    QString statusLine;
    if (partCount > 1) {
        // The attachment form of part 1: uuencode or BinHex.
        const ContentClass part1 = ClassifyForStore(DecodeHeaderPartA(partAt(1), charset));
        const int kind = (part1.subtype == SubtypeUuencode || part1.encoding == EncodingUuencode) ? 1
                         : part1.subtype == SubtypeMacBinHex                                      ? 2
                                                                                                  : 0;
        statusLine = MakeStatusHeaderLine(kind);
    }
    QString textA = header + (paths.size() > 1 ? MakeAttachmentFileField(paths.mid(1)) : QString()) + statusLine;
    const QString textB = header + MakeAttachmentFileField(paths) + statusLine;

    if (GetPgpMimeKind(header) == 0) {
        textA += WrapOriginalHeader(QString::fromLatin1(part0));
        // The signed part is stored decoded; the check of its signature needs it as it came.
        if (keepSource && SaveOrgSource == 1 && NeedsBodyDecoding(DecodeHeaderPartA(part0, charset))) {
            // The message as received, out of transfer form; the header line names its copy.
            textA += SaveSourceCopyA(bytes, true);
        }
    }
    const int replyKind = GetPgpPartKindA(GetHeaderPartA(bytes), bytes, partCount, boundary);

    // The files are written before the message that lists them is stored, so that a stored
    // message never lists a file that is not there.
    for (int k = firstIsText ? 1 : 0; k < partCount; ++k) {
        if (!savePartBytes(partAt(k), attachmentFolder, names.value(k), charset)) {
            RemoveAttachmentFolder(attachmentFolder);
            return false;
        }
    }
    bool stored = false;
    if (firstIsText) {
        stored = StoreSinglePartMessageA(job, part0, &textA, defaultFolder, true, storeKind, nullptr, replyKind);
    } else {
        const QString text = textB + u"\r\n"_s + kEndOfDataText.toString();
        stored = StoreTextInFolder(job, text, textB, defaultFolder, storeKind, replyKind);
    }
    if (!stored)
        RemoveAttachmentFolder(attachmentFolder);
    return stored;
}

bool CMailManeger::StoreMultipartMessage(CComInfo* job, QStringView text, int partCount, const QString& boundary,
                                         const QString& defaultFolder, int storeKind, const QString* extraHeader,
                                         bool keepSource)
{
    // The part walk and the attachment saver work on the bytes as received; a text that holds
    // only byte values goes that way, any other is kept whole as it came.
    bool bytesOnly = true;
    for (const QChar c : text)
        bytesOnly = bytesOnly && c.unicode() < 0x100;
    if (bytesOnly) {
        return StoreMultipartMessageA(job, text.toLatin1(), partCount, boundary.toLatin1(), defaultFolder, storeKind,
                                      extraHeader, keepSource);
    }
    // Inline text parts joined into one body, the other parts as files, as the byte writer does.
    if (SpreadPartInline && partCount >= 2
        && SpreadsInlineParts(CountInlineTextParts(text, boundary, partCount), IsInlineTextPart(text, 0, boundary))
        && storeSplitMessage(job, text, defaultFolder, storeKind, extraHeader, -1))
        return true;
    const QString message = RepairMissingBody(text.toString());
    return StoreSinglePartMessage(job, message, nullptr, defaultFolder, false, storeKind, extraHeader, 0);
}

// ---- Bookkeeping of the receivers ----

void CMailManeger::NoteNewMailArrived(CComInfo* job)
{
    NewMailArrivedFlag = 1;
    NewMailNoticeFlag = 1;
    TrayNewMailFlag = 1;
    if (StoreRulesStep* rules = storeRulesStepSeam.Installed())
        rules->NoteNewMail(job);
}

void CMailManeger::SetAccountNewMailCount(int accountIndex, int count)
{
    if (IsValidSlot(accountIndex))
        accountNewMailCounts_[accountIndex] = count;
}

int CMailManeger::GetAccountNewMailCount(int accountIndex) const
{
    return IsValidSlot(accountIndex) ? accountNewMailCounts_[accountIndex].load() : 0;
}

QString CMailManeger::DecodeMessageTextA(QByteArrayView bytes) const
{
    // The single-part writer's reading of a message, without the store.
    const ReceivedBytes message{bytes, -1};
    const QString header = message.Header(*this);
    return header + u"\r\n"_s + message.Body(*this, nullptr, ClassifyForStore(header));
}
