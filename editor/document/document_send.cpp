// The checks before a composed message leaves, the send-now command and the composer-send
// thread's SMTP and news bodies.

#include "editor/document/tesmo_doc.h"

#include "editor/compose/header_bar_rules.h"
#include "editor/keywords/keyword_sets.h"
#include "foundation/address_text.h"
#include "foundation/mailer_settings.h"
#include "foundation/message_box.h"
#include "mail/account_flags.h"
#include "mail/folder_views.h"
#include "mail/mail_manager.h"
#include "mail/outgoing_header_lines.h"
#include "mail/parsed_message_record.h"
#include "mail/smtp_manager.h"
#include "platform/beep.h"
#include "platform/messages.h"
#include "resources/string_ids.h"
#include "shell/frame_messages.h"
#include "transport/account_table.h"
#include "transport/com_info.h"
#include "transport/division_manager.h"
#include "transport/nntp_client.h"
#include "transport/smtp_client.h"
#include "transport/worker_threads.h"
#include "platform/seam.h"

#include <QFileInfo>

#include <atomic>

using namespace Qt::StringLiterals;

namespace {

// Plug-in events before sending and the answer that stops the send.
constexpr int PluginEventBeforeChecks = 1008;
// PluginEventBeforeChecks goes out ahead of all the tests in CheckBeforeSend, this one after the
// recipients are confirmed and expanded; the answer below stops the send at either point.
constexpr int PluginEventAfterChecks = 1009;
constexpr int PluginAnswerStop = 2;
// The most characters of one field the machine-dependent question lists.
constexpr int MachineCharactersShown = 40;
// A qint64, so that a product with it is worked out in 64 bits.
constexpr qint64 OneMegabyte = 1048576;

// Stands in whenever nothing is installed in the seam, so TheCompositionSendNeighbours can return
// a reference without a null case.
CompositionSendNeighbours DefaultSendNeighbours;
// Null until SetSendCheckDialogRunners is called; AskLongLine then answers IDNO, which
// CheckBeforeSend takes as a stop. Each dialog loads the pointer once, so the null test and the
// call use the same value.
std::atomic<LongLineDialogRunner> LongLineRunner{nullptr};
std::atomic<RecipientDialogRunner> RecipientRunner{nullptr};
platform::Seam<CompositionSendNeighbours> compositionSendNeighboursSeam{"CompositionSendNeighbours"};

void Beep()
{
    platform::RefusalBeep();
}

QString PlatformCharacterSet()
{
    // Built on the first call and kept for the rest of the run; the language makes the set-up of a
    // static local happen once even when two threads arrive together.
    static const QString set = [] {
        KeywordSets sets;
        CKeywordManeger::AddPlatformCharacters(sets, 0);
        // The words of set 0 are joined into one string, since the search looks at single
        // characters and has no use for word borders.
        QString all;
        for (int w = 0; w < sets[0].wordCount; ++w)
            all += sets[0].words[size_t(w)];
        return all;
    }();
    return set;
}

// Every line of the text between CR LF pairs, measured; true when one reaches limit units.
bool HasLongLine(QStringView text, qsizetype limit)
{
    qsizetype start = 0;
    // Equality is allowed so that the empty line behind a closing CR LF is measured too. With
    // limit 5, "abc", CR LF, "abcdef" gives a line from 0 to 3 (3 units), then one from 5 to 11 (6
    // units), so the answer is true.
    while (start <= text.size()) {
        qsizetype end = text.indexOf(u"\r\n", start);
        if (end < 0)
            end = text.size();
        if (end - start >= limit)
            return true;
        start = end + 2;
    }
    return false;
}

// Counts entries as they stand in the three lists: a duplicate counts again, and an entry that
// expands to several addresses counts as one until it has been expanded.
int RecipientCount(const ParsedMessageRecord& record)
{
    return record.toCount + record.ccCount + record.bccCount;
}

// A confirmation pattern applies when an entry of To, Cc or Bcc holds its text (case ignored) and
// its mode is "0" or the message has more than one recipient.
bool PatternApplies(const QString& pattern, const ParsedMessageRecord& record)
{
    // The first character is the mode and the rest the text. A pattern without text is dropped
    // here, because an empty text would be found in every entry. "0sales" applies to a single
    // recipient holding "Sales"; "1sales" needs at least two recipients in the message.
    if (pattern.size() < 2)
        return false;
    const QStringView text = QStringView(pattern).sliced(1);
    if (pattern[0] != u'0' && RecipientCount(record) <= 1)
        return false;
    auto holds = [&](const QString* list, int count) {
        for (int i = 0; i < count; ++i) {
            if (list[i].contains(text, Qt::CaseInsensitive))
                return true;
        }
        return false;
    };
    return holds(record.to, record.toCount) || holds(record.cc, record.ccCount) || holds(record.bcc, record.bccCount);
}

// The three flags are independent and one match is enough; the patterns are fetched only when
// neither of the simpler rules has already decided.
bool RecipientConfirmationNeeded(quint32 flags, const ParsedMessageRecord& record)
{
    if (flags & kFlagConfirmAlways)
        return true;
    if ((flags & kFlagConfirmSeveral) && RecipientCount(record) > 1)
        return true;
    if (flags & kFlagConfirmAddresses) {
        for (const QString& pattern : TheCompositionSendNeighbours().ConfirmationPatterns()) {
            if (PatternApplies(pattern, record))
                return true;
        }
    }
    return false;
}

// The part that signing or encrypting as PGP/MIME added: one of the PGP work files.
bool IsPgpMimeAttachment(const QString& path)
{
    // Only the file name is compared, so the folder holding the file plays no part.
    return QFileInfo(path).fileName().startsWith(u"Attach$_"_s, Qt::CaseInsensitive);
}

}  // namespace

// ---- The neighbours' defaults

int CompositionSendNeighbours::DispatchSendPluginEvent(int, int, CTesmoDoc&)
{
    // Anything other than PluginAnswerStop lets the send go on.
    return 0;
}
void CompositionSendNeighbours::CommitHeaderBar(CTesmoDoc&) {}
void CompositionSendNeighbours::RefreshHeaderBar(CTesmoDoc&) {}
void CompositionSendNeighbours::FocusToField(CTesmoDoc&) {}
QString CompositionSendNeighbours::SelectedExtraHeaderText(CTesmoDoc&)
{
    return {};
}
int CompositionSendNeighbours::PromptSubject(CTesmoDoc&, QString*)
{
    // The function passed here answers IDCANCEL, which ends the send of a message without a
    // subject.
    return platform::RunModalDialog(u"CSubjectPromptDialog"_s, [] { return int(IDCANCEL); });
}
int CompositionSendNeighbours::ChooseReservation(CTesmoDoc&, int, ReservationChoice*)
{
    return platform::RunModalDialog(u"CRsvDialog"_s, [] { return int(IDCANCEL); });
}
int CompositionSendNeighbours::AskLongLine()
{
    return platform::RunModalDialog(u"CLongLineDialog"_s, [] {
        const LongLineDialogRunner run = LongLineRunner.load();
        return run ? run() : int(IDNO);
    });
}
int CompositionSendNeighbours::ConfirmRecipients(const ParsedMessageRecord& record, int accountIndex)
{
    return platform::RunModalDialog(u"CSendAdrCheckDialog"_s, [&record, accountIndex] {
        // Without a runner the answer is IDCANCEL, so a message that needs confirmation is held
        // back rather than sent unconfirmed.
        const RecipientDialogRunner run = RecipientRunner.load();
        return run ? run(record, accountIndex) : int(IDCANCEL);
    });
}
bool CompositionSendNeighbours::ExpandNicknames(ParsedMessageRecord&)
{
    // False tells CheckBeforeSend that no entry was changed, so the header bar needs no refresh.
    return false;
}
bool CompositionSendNeighbours::ExpandThroughAddressBooks(ParsedMessageRecord&, QString*)
{
    // True means the expansion succeeded; false would make CheckBeforeSend report too many
    // addresses, naming the text left in the second argument.
    return true;
}
QStringList CompositionSendNeighbours::ConfirmationPatterns()
{
    return {};
}
int CompositionSendNeighbours::BoardInputLimit(int, const QString&)
{
    // Negative means the board is not known and 0 means no limit, so this default refuses every
    // web board message.
    return -1;
}
int CompositionSendNeighbours::DivisionPartCount(const ParsedMessageRecord& record)
{
    DivisionParts parts;
    int count = 0;
    // A failed division counts as one part, which keeps CheckBeforeSend from asking about
    // dividing. The pieces are thrown away; SendComposedSmtp divides again for the real send.
    return TheDivManager().DivideMessage(record, parts, &count, 0) ? count : 1;
}
bool CompositionSendNeighbours::AutomaticRun()
{
    return false;
}
bool CompositionSendNeighbours::SendBusy()
{
    // A stopped job that is still winding down blocks a new send just as a running one does.
    return SendJobFlag != 0 || StoppedJobRunningFlag != 0;
}
bool CompositionSendNeighbours::StartComposerSendThread(std::unique_ptr<CComInfo> job)
{
    return StartJobThread(&SendThreadProc, std::move(job));
}
bool CompositionSendNeighbours::FolderUnreachable(const QString&)
{
    return false;
}
void CompositionSendNeighbours::CloseDocument(CTesmoDoc&) {}
void CompositionSendNeighbours::ShowNewestItem(const QString&) {}

void SetSendCheckDialogRunners(LongLineDialogRunner longLine, RecipientDialogRunner recipients)
{
    LongLineRunner = longLine;
    RecipientRunner = recipients;
}

// Passing null is how the default comes back into use, as TheCompositionSendNeighbours falls back
// to it when nothing is installed.
CompositionSendNeighbours* SetCompositionSendNeighbours(CompositionSendNeighbours* neighbours)
{
    return compositionSendNeighboursSeam.Set(neighbours);
}

CompositionSendNeighbours& TheCompositionSendNeighbours()
{
    CompositionSendNeighbours* installed = compositionSendNeighboursSeam.Installed();
    return installed ? *installed : DefaultSendNeighbours;
}

// Gives each character found once, in the order of its first appearance: if the set holds x and y,
// the text "ayxya" gives "yx". An empty result means there is nothing to ask about.
QString FindMachineDependentCharacters(const QString& text)
{
    const QString& set = PlatformCharacterSet();
    QString found;
    for (qsizetype i = 0; i < text.size(); ++i) {
        // The symbols are all in the basic plane; a surrogate half is never one of them.
        const QChar c = text[i];
        if (set.contains(c) && !found.contains(c))
            found += c;
    }
    return found;
}

// ---- Which account sends, and what

int CTesmoDoc::SendingAccountIndex() const
{
    // Either the account this document was opened with or the program's current one; every later
    // step of a send is handed this index instead of choosing again.
    return SendFromOpenedAccount != 0 ? m_accountIndex : ::CurrentAccountIndex;
}

std::unique_ptr<ParsedMessageRecord> CTesmoDoc::MakeSendRecord(int accountIndex) const
{
    // A copy, so later edits of the document do not reach it. The header comes from m_header,
    // while the body is taken from the document's whole text.
    auto record = std::make_unique<ParsedMessageRecord>(m_header);
    GetWholeText(record->body);
    // With the setting off, the sender edited in the document stays in the record.
    if (UseCurAccountFromAdr != 0)
        record->sender = TheAccountManager().MakeFromAddress(accountIndex);
    return record;
}

QString CTesmoDoc::RecipientAddressList()
{
    // To alone decides: entries in Cc or Bcc do not make up for an empty To, and the caller gets
    // an empty string.
    if (m_header.toCount <= 0) {
        Beep();
        TheCompositionSendNeighbours().FocusToField(*this);
        return {};
    }
    QString list;
    auto add = [&](const QString* entries, int count) {
        for (int i = 0; i < count; ++i) {
            // An entry from which no address can be taken goes into the list whole, so it is not
            // silently lost.
            const QString bare = ExtractMailAddress(entries[i]);
            list += (bare.isEmpty() ? entries[i] : bare) + u' ';
        }
    };
    add(m_header.to, m_header.toCount);
    add(m_header.cc, m_header.ccCount);
    add(m_header.bcc, m_header.bccCount);
    // Takes off the blank that follows the last entry, and any other white space at the end.
    while (!list.isEmpty() && list.back().isSpace())
        list.chop(1);
    return list;
}

// ---- The checks

int CTesmoDoc::CheckBeforeSend(int accountIndex, bool quiet)
{
    // Returns 1 when the message may go and 0 when it may not. With quiet set nothing is asked or
    // shown: whatever would need an answer from the user counts as a refusal, and the checks end
    // before the long-line question.
    CompositionSendNeighbours& neighbours = TheCompositionSendNeighbours();
    CAccountManeger& accounts = TheAccountManager();
    // A reference to the document's own header, not a copy: a prompted subject and expanded
    // recipients stay in the document even if a later check stops the send.
    ParsedMessageRecord& record = m_header;
    // Returns 0 in either mode, so a check can end with "return stop(...)". The test is for a null
    // string, not an empty one: an argument that is empty but not null is still handed to the
    // message.
    auto stop = [&](int id, const QString& argument = QString()) {
        if (!quiet) {
            if (argument.isNull())
                MessageBoxByStringId(id, MB_OK | MB_ICONWARNING);
            else
                MessageBoxByStringId(id, MB_OK | MB_ICONWARNING, argument);
        }
        return 0;
    };

    // Runs before the header is looked at, so a change a plug-in makes to it still goes through
    // the checks below.
    if (!quiet && neighbours.DispatchSendPluginEvent(accountIndex, PluginEventBeforeChecks, *this) == PluginAnswerStop)
        return 0;

    const quint32 flags = accounts.AccountFlags(accountIndex);
    const bool news = (flags & kFlagNews) != 0;
    const bool board = (flags & kFlagWebBoard) != 0;
    const AccountTableSlot* slot = accounts.Slot(accountIndex);
    const AccountNewsRecord* newsRecord = accounts.NewsRecord(accountIndex);
    // A web board account is not asked for a server name; the placeholder only gets it past the
    // emptiness test below. A missing slot or news record gives an empty name and is refused
    // there.
    const QString server = board  ? u"dummy"_s
                           : news ? (newsRecord ? newsRecord->newsServer : QString())
                                  : (slot ? slot->smtpServer : QString());
    // An account without a name and an address gives " <>": no sender either.
    const QString sender = accounts.MakeFromAddress(accountIndex).trimmed();
    if (server.isEmpty() || sender.isEmpty() || sender.endsWith(u"<>"_s))
        return stop(board ? BoardAccountInfoMissingStringId : AccountInfoMissingStringId);

    // The beep sounds in quiet mode as well; only the message and the focus change depend on quiet
    // and on there being a view.
    if (record.toCount <= 0) {
        Beep();
        if (!quiet && FindTesmoView()) {
            MessageBoxByStringId(NoRecipientStringId, MB_OK | MB_ICONWARNING);
            neighbours.FocusToField(*this);
        }
        return 0;
    }

    if (board) {
        QString text;
        GetWholeText(text);
        // The first To entry names the board, and the check above has made sure there is one. A
        // text exactly as long as the limit passes; 0 switches the length test off.
        const int limit = neighbours.BoardInputLimit(accountIndex, record.to[0]);
        if (limit < 0)
            return stop(BoardNotFoundStringId);
        if (limit > 0 && text.size() > limit)
            return stop(BoardInputLimitStringId);
    }

    // The expansion has to come first in the condition: it must run even when there is no view to
    // refresh.
    if (neighbours.ExpandNicknames(record) && FindTesmoView())
        neighbours.RefreshHeaderBar(*this);

    if (record.subject.isEmpty()) {
        if (quiet)
            return 0;
        QString subject;
        if (neighbours.PromptSubject(*this, &subject) != IDOK)
            return 0;
        // A prompt answered with nothing still leaves the message without a subject.
        if (subject.trimmed().isEmpty()) {
            Beep();
            return 0;
        }
        // Stored as typed; trimming served only to recognise an answer made of blanks.
        record.subject = subject;
    }

    // Skipped only when both hold: the setting against error boxes is on and this is an automatic
    // run. The setting alone does not switch the check off.
    if ((flags & kFlagCheckMachineChars) && !(DoNotOpenErrorBoxForTR != 0 && neighbours.AutomaticRun())) {
        QString text;
        GetWholeText(text);
        QString names;
        // The names run together without a separator, which does no harm because the search is for
        // single characters.
        for (int i = 0; i < record.attachmentCount; ++i)
            names += QFileInfo(record.attachmentPaths[i]).fileName();
        const std::pair<int, QString> fields[] = {
            {SubjectColumnStringId, record.subject}, {BodyFieldStringId, text}, {AttachmentNamesFieldStringId, names}};
        // Each field with a find gets its own question, and all must be answered Yes. The default
        // button is No, so a hasty Enter stops the send.
        for (const auto& [fieldId, fieldText] : fields) {
            const QString found = FindMachineDependentCharacters(fieldText);
            if (found.isEmpty())
                continue;
            if (quiet)
                return 0;
            if (MessageBoxByStringId(MachineCharactersQuestionStringId, MB_YESNO | MB_DEFBUTTON2 | MB_ICONQUESTION,
                                     FormatStringById(fieldId, QString()), found.left(MachineCharactersShown))
                != IDYES)
                return 0;
        }
    }

    // Widened before multiplying: 2048 MB is 2147483648 bytes, one more than a 32-bit int can
    // hold.
    const qint64 attachmentLimit = qint64(MaxAttachmentFileMB) * OneMegabyte;
    for (int i = 0; i < record.attachmentCount; ++i) {
        const QString& path = record.attachmentPaths[i];
        // An empty path still takes up a place in attachmentCount, so it is passed over instead of
        // being reported as missing.
        if (path.isEmpty())
            continue;
        const QFileInfo info(path);
        if (!info.exists())
            return stop(AttachmentMissingStringId, path);
        // Opened only to prove that it can be read and to take its size; it closes when the loop
        // step ends. A folder exists too, hence the isFile test.
        QFile file(path);
        if (!info.isFile() || !file.open(QIODevice::ReadOnly))
            return stop(AttachmentUnreadableStringId, path);
        if (file.size() > attachmentLimit)
            return stop(SourceTooLargeStringId, path);
    }

    // With two or more attachments, the last one must be the PGP work file when the record carries
    // this flag. A single attachment is not tested.
    if ((record.flags & ParsedMessageRecord::kMayCarryPgpFlag) && record.attachmentCount > 1
        && !IsPgpMimeAttachment(record.attachmentPaths[record.attachmentCount - 1]))
        return stop(PgpMimeAttachmentStringId);

    // Everything past this point may ask the user something, and sendWhole keeps its earlier value
    // in a quiet check.
    if (quiet)
        return 1;

    // The setting is inverted: 0 means the warning is on.
    if (DsLongLineWarning == 0) {
        QString text;
        GetWholeText(text);
        // The total length is compared first because a text shorter than the limit cannot hold a
        // line that reaches it. A limit of 0 would make every line long, so it switches the check
        // off.
        if (LongLineCharCount > 0 && text.size() >= LongLineCharCount && HasLongLine(text, LongLineCharCount)
            && neighbours.AskLongLine() != IDYES)
            return 0;
    }

    // True without a dialog when no rule asks for confirmation. It reads the record when called,
    // so running it before or after the expansion can change the recipient count it sees.
    auto confirm = [&] {
        return !RecipientConfirmationNeeded(flags, record)
               || neighbours.ConfirmRecipients(record, accountIndex) == IDOK;
    };
    auto expand = [&] {
        QString overflow;
        if (neighbours.ExpandThroughAddressBooks(record, &overflow))
            return true;
        MessageBoxByStringId(TooManyAddressesStringId, MB_OK | MB_ICONWARNING, overflow);
        return false;
    };
    // With the setting on, the user confirms the entries as written and they are expanded
    // afterwards; otherwise the expanded addresses are confirmed. One entry that expands to three
    // thus counts as several recipients only in the second order. A refusal in the first step
    // skips the second.
    if (CheckSendAdrWithGroupName != 0 ? !(confirm() && expand()) : !(expand() && confirm()))
        return 0;

    if (neighbours.DispatchSendPluginEvent(accountIndex, PluginEventAfterChecks, *this) == PluginAnswerStop)
        return 0;

    // Cleared on each full check, so a No given for an earlier send does not keep this one
    // undivided.
    sendWhole = false;
    if (!news && !board && EnDivPat != 0) {
        // Counted on a record built the same way as the one that is sent, with the body and the
        // sender filled in, so that the count fits the real message.
        const std::unique_ptr<ParsedMessageRecord> divided = MakeSendRecord(accountIndex);
        const int parts = neighbours.DivisionPartCount(*divided);
        // With the question switched off or in an automatic run, sendWhole stays false and the
        // message is divided without asking.
        if (parts >= 2 && ConfirmDivPat != 0 && !neighbours.AutomaticRun()) {
            const int answer = MessageBoxByStringId(DivisionQuestionStringId, MB_YESNOCANCEL | MB_ICONQUESTION,
                                                    QString::number(parts));
            if (answer == IDCANCEL)
                return 0;
            // No means: send it as one message, undivided.
            sendWhole = answer == IDNO;
        }
    }
    return 1;
}

// ---- Send now

int CTesmoDoc::SendNow()
{
    if (!IsTesmoDocument() || IsPlainFileDocument()) {
        Beep();
        return 0;
    }
    const int account = SendingAccountIndex();
    if (TheAccountManager().AccountFlags(account) & (kFlagNews | kFlagWebBoard))
        return SendArticleNow(account);
    return SendMailNow(account);
}

namespace {

// The start both kinds share: refused while a send runs, the checks, the header bar's edits, the
// job and its thread. Mail also refuses a sent folder that cannot be reached.
int StartComposerSend(CTesmoDoc& doc, int accountIndex, bool mail)
{
    CompositionSendNeighbours& neighbours = TheCompositionSendNeighbours();
    // One send at a time: a second is refused while the first one's job exists.
    if (neighbours.SendBusy() || doc.sendJobRunning) {
        Beep();
        return 0;
    }
    // Raised before the checks because their dialogs can keep this function waiting, and SendBusy
    // must refuse another send meanwhile. Until a job takes the flag over, each early return has
    // to clear it by hand.
    SendJobFlag = 1;
    if (!doc.CheckBeforeSend(accountIndex, false)) {
        SendJobFlag = 0;
        return 0;
    }
    // MakeSendRecord below copies the header, so edits still held by the header bar have to reach
    // the document before that.
    neighbours.CommitHeaderBar(doc);
    std::unique_ptr<CComInfo> job(TheAccountManager().NewAccountInfo(accountIndex));
    if (!job) {
        SendJobFlag = 0;
        return 0;
    }
    // From here the job owns the flag: deleting it clears the flag.
    job->MarkSendJob();
    // No clearing of SendJobFlag here: returning destroys the job, and the job clears it.
    if (mail && neighbours.FolderUnreachable(job->sentFolder)) {
        Beep();
        return 0;
    }
    // The thread sends what the document holds now; the user may not edit it meanwhile anyway.
    doc.sendRecord = doc.MakeSendRecord(accountIndex);
    // Fetched here and kept in the document, so the thread body need not ask the header bar for
    // it.
    doc.sendExtraHeader = neighbours.SelectedExtraHeaderText(doc);
    // The pointer and sendJobRunning are both set before the thread starts. Set afterwards, the
    // flag could overwrite the false written by a body that has already ended, and the composer
    // would refuse every later send.
    job->composer = &doc;
    doc.sendJobRunning = true;
    // If no thread starts, no ComposerSendRun will exist to lower sendJobRunning, so it is done
    // here.
    if (!neighbours.StartComposerSendThread(std::move(job))) {
        doc.sendJobRunning = false;
        return 0;
    }
    return 1;
}

// What follows a composed message that went out and whose sent copy is stored.
void FinishComposedSend(CComInfo& job, CTesmoDoc& doc, const ParsedMessageRecord& record)
{
    // Only now, with the sent copy safe, do the drafts of this message go.
    if (!doc.storedCopyId.isEmpty()) {
        const QString folder = job.draftsFolder;
        const QString id = doc.storedCopyId;
        // Passing the addresses of two locals works because the message is sent, not posted: the
        // call returns only after the frame has handled it.
        platform::SendFrameMessage(WM_DELETE_STORED_COPIES, reinterpret_cast<quintptr>(&id),
                                   reinterpret_cast<qintptr>(&folder));
    }
    doc.SetModifiedFlag(false);
    // Posted without waiting, so the notice carries its own copies of the folder path and the
    // parent's id. A message that is no reply, or has no known parent folder, marks nothing.
    if (doc.replyKind != 0 && !doc.parentFolderPath.isEmpty()) {
        platform::PostFrameMessage(
            WM_SET_REPLY_MARK, 0,
            std::make_unique<ReplyMarkNotice>(ReplyMarkNotice{int(doc.replyKind), doc.parentFolderPath,
                                                              int(doc.parentRecordNumber), record.parentId}));
    }
    job.closeComposer = 1;
}

// A send body's run on its composer: the job's sound and tray icon start with it, and the composer
// is free for another send when the body ends, however it ends. No composer or nothing to send:
// Doc() is null and nothing starts.
class ComposerSendRun {
public:
    explicit ComposerSendRun(CComInfo* job) : doc_(job ? job->composer : nullptr)
    {
        if (!doc_ || !doc_->sendRecord) {
            doc_ = nullptr;
            return;
        }
        job->StartSoundRepeat(job->sendingSoundEvent);
        job->StartTrayIcon(0);
    }
    // Runs on each way out of the body. Both bodies declare their run first, so it is destroyed
    // after their other locals and the composer is freed last.
    ~ComposerSendRun()
    {
        if (doc_)
            doc_->sendJobRunning = false;
    }
    // A copy would lower sendJobRunning when it died, while the body was still sending.
    ComposerSendRun(const ComposerSendRun&) = delete;
    ComposerSendRun& operator=(const ComposerSendRun&) = delete;
    CTesmoDoc* Doc() const { return doc_; }

private:
    // Not owned; the composer has to outlive the body's run.
    CTesmoDoc* doc_;
};

void AskReceiveAfterSend(const CComInfo& job)
{
    // Both bodies come here after trying to send, whether or not the send succeeded; their earlier
    // returns skip it. Plug-in accounts are left out.
    if (job.receiveAfterSend != 0 && !(TheAccountManager().AccountFlags(job.accountIndex) & kFlagPlugin))
        platform::SendFrameMessage(WM_RECEIVE_AFTER_SEND, quintptr(job.accountIndex), 0);
}

}  // namespace

int CTesmoDoc::SendMailNow(int accountIndex)
{
    return StartComposerSend(*this, accountIndex, true);
}

int CTesmoDoc::SendArticleNow(int accountIndex)
{
    return StartComposerSend(*this, accountIndex, false);
}

// EnableExheader governs only the chosen lines; fixedHeaderLines go out either way, and first.
QString CTesmoDoc::ExtraHeaderLines(const QString& chosen, const OutgoingAccountSettings& settings) const
{
    // Checked again here: whatever gave the text, only whole lines of the user's own fields go out.
    return fixedHeaderLines + (EnableExheader != 0 ? OutgoingExtraHeaderText(chosen, &settings) : QString());
}

// ---- The composer-send thread's SMTP body

int CTesmoDoc::SendComposedSmtp(CComInfo* job)
{
    const ComposerSendRun run(job);
    CTesmoDoc* doc = run.Doc();
    if (!doc)
        return 0;

    CAccountManeger& accounts = TheAccountManager();
    const AccountTableSlot* slot = accounts.Slot(job->accountIndex);
    if (!slot)
        return 0;
    // The record StartComposerSend prepared, not m_header: changes made here do not show in the
    // composer.
    ParsedMessageRecord& record = *doc->sendRecord;
    // Handed to the SMTP session in every case, but it replaces the sender in the record only when
    // the setting asks for it.
    const QString sender = accounts.MakeFromAddressOfInfo(job);
    if (UseCurAccountFromAdr != 0)
        record.sender = sender;
    const OutgoingAccountSettings settings = OutgoingSettingsOf(job);
    const QString extra = doc->ExtraHeaderLines(doc->sendExtraHeader, settings);

    // Divided only if the user did not choose to send it whole and the division gives two parts or
    // more; a result of one part goes the undivided way.
    DivisionParts pieces;
    int partCount = 0;
    const bool divided
        = !doc->sendWhole && TheDivManager().DivideMessage(record, pieces, &partCount, 0) != 0 && partCount >= 2;
    // Works on a copy for each part, so the record keeps its full subject and body for the next
    // part and for the rest of the run.
    auto build = [&](const QString& subject, const QString& body) {
        ParsedMessageRecord part(record);
        part.subject = subject;
        part.body = body;
        return TheSmtpManager().BuildOutgoingMessage(&settings, part, extra, QString());
    };
    // What is stored is the whole message; divided, with the subject that names every part.
    const QString whole = divided ? build(CDivManager::MakePartSubjectEx(record.subject, partCount), record.body)
                                  : TheSmtpManager().BuildOutgoingMessage(&settings, record, extra, QString());
    // Tested before the session is opened, so a message that cannot be built causes no connection.
    if (whole.isEmpty())
        return 0;

    CSmtpSession& session = TheSmtpSession();
    bool sent = session.OpenSession(job, slot->smtpServer, slot->smtpPort, nullptr) == 1;
    if (sent) {
        if (divided) {
            // Ends at the first part that fails. If the second of three fails, the first is
            // already out, the third is not tried, and sent is false, so nothing is stored and the
            // drafts stay.
            for (int k = 0; k < partCount && sent; ++k) {
                const QString text
                    = build(CDivManager::MakePartSubject(record.subject, k, partCount), pieces[size_t(k)]);
                sent = !text.isEmpty()
                       && session.SendMessageSplitting(job, record, QString(), slot->smtpServer, slot->smtpPort,
                                                       nullptr, sender, text)
                              == 1;
            }
        } else {
            sent = session.SendMessageSplitting(job, record, QString(), slot->smtpServer, slot->smtpPort, nullptr,
                                                sender, whole)
                   == 1;
        }
        // Closed after a failed part as well, but not when opening the session failed.
        session.CloseSession();
    }

    bool stored = false;
    if (sent) {
        // Set before storing: the message has gone out even if saving the copy then fails.
        doc->sentFlag = true;
        stored = TheMailManager().SaveMessageToFolderFromThread(job, whole, job->sentFolder, 1, nullptr) == 1;
    }
    // If storing fails, the drafts, the modified flag and the open composer are left as they are,
    // so the text is not lost.
    if (stored)
        FinishComposedSend(*job, *doc, record);
    AskReceiveAfterSend(*job);
    return sent && stored ? 1 : 0;
}

// ---- The composer-send thread's news body

int CTesmoDoc::PostComposedNntp(CComInfo* job)
{
    const ComposerSendRun run(job);
    CTesmoDoc* doc = run.Doc();
    if (!doc)
        return 0;

    CAccountManeger& accounts = TheAccountManager();
    const AccountNewsRecord* server = accounts.NewsRecord(job->accountIndex);
    if (!server)
        return 0;
    ParsedMessageRecord& record = *doc->sendRecord;
    if (UseCurAccountFromAdr != 0)
        record.sender = accounts.MakeFromAddressOfInfo(job);
    const OutgoingAccountSettings settings = OutgoingSettingsOf(job);
    const QString article = TheSmtpManager().BuildOutgoingMessage(
        &settings, record, doc->ExtraHeaderLines(doc->sendExtraHeader, settings), QString());
    if (article.isEmpty())
        return 0;

    // A client of its own: the interface thread's client may be reading a group meanwhile.
    CNntpManeger client;
    int postingAllowed = 0;
    bool sent = client.OpenPostingSession(job, server->newsServer, server->nntpPort, nullptr, &postingAllowed) == 1;
    if (sent)
        sent = client.PostArticle(job, nullptr, article.toLatin1()) == 1;
    // Called even when opening failed, unlike the SMTP body, which closes only a session it has
    // opened.
    client.CloseSession(job);

    bool stored = false;
    if (sent) {
        doc->sentFlag = true;
        stored = TheMailManager().StoreLocalMessage(job, article, job->sentFolder, 1, nullptr, false);
    }
    if (stored)
        FinishComposedSend(*job, *doc, record);
    AskReceiveAfterSend(*job);
    // As with SMTP, 1 needs both a posted article and a stored copy; 0 can therefore also mean
    // that the article is out but was not saved.
    return sent && stored ? 1 : 0;
}
