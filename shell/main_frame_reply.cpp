// Replies from the mail window: the reply commands, their enabling rule, and the compositions they
// open for the selected messages, filled by the mail manager's reply builders with the settings of
// the account and of the list's folder.

#include "shell/main_frame.h"

#include "foundation/address_text.h"
#include "foundation/file_lists.h"
#include "foundation/mailer_settings.h"
#include "foundation/paths.h"
#include "foundation/message_box.h"
#include "mail/account_flags.h"
#include "mail/folder_properties.h"
#include "mail/html_text.h"
#include "mail/mail_manager.h"
#include "mail/parsed_message_record.h"
#include "mail/reply_building.h"
#include "platform/seam.h"
#include "resources/string_ids.h"
#include "shell/frame_services.h"
#include "shell/mail_command_targets.h"
#include "transport/account_file.h"
#include "transport/account_table.h"

#include <QFile>
#include <QMdiArea>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

MailCommandTargets NeutralMailCommandTargets;
platform::Seam<MailCommandTargets> mailCommandTargetsSeam{"MailCommandTargets"};

// A folder's value in place of the account's: an empty one leaves the account's, and one equal to
// DollarEmpty stands for an empty value (a folder can thus switch the account's signature off).
void TakeFolderValue(QString& accountValue, const QString& folderValue)
{
    if (folderValue.isEmpty())
        return;
    accountValue = folderValue == DollarEmpty ? QString() : folderValue;
}

// The current account's header name, signature and quote mark of a reply (or a forward), which
// the builders read from the account's options: a folder's properties replace them for one
// command, and they are the account's own again when it ends, however it ends.
class AnswerSettingsOverride {
public:
    explicit AnswerSettingsOverride(bool forward)
        : forward_(forward),
          header_(HeaderField()),
          signature_(DefaultAccountOptions.signatureTitle),
          quoteMark_(QuoteMarkField())
    {}
    ~AnswerSettingsOverride()
    {
        HeaderField() = header_;
        DefaultAccountOptions.signatureTitle = signature_;
        QuoteMarkField() = quoteMark_;
    }
    AnswerSettingsOverride(const AnswerSettingsOverride&) = delete;
    AnswerSettingsOverride& operator=(const AnswerSettingsOverride&) = delete;

    void Apply(const FolderPropertyRecord& properties)
    {
        TakeFolderValue(HeaderField(), forward_ ? properties.forwardHeader : properties.replyHeader);
        TakeFolderValue(DefaultAccountOptions.signatureTitle,
                        forward_ ? properties.forwardSignature : properties.replySignature);
        TakeFolderValue(QuoteMarkField(), forward_ ? properties.forwardQuoteMark : properties.replyQuoteMark);
    }
    QString& QuoteMarkField() const
    {
        return forward_ ? DefaultAccountOptions.forwardQuoteMark : DefaultAccountOptions.replyQuoteMark;
    }

private:
    QString& HeaderField() const
    {
        return forward_ ? DefaultAccountOptions.forwardHeaderTemplate : DefaultAccountOptions.replyHeaderTemplate;
    }
    const bool forward_;
    const QString header_;
    const QString signature_;
    const QString quoteMark_;
};

// With one message and a quote mark holding "%y", only the text selected in the reading view is
// quoted, under the mark without its prefix; quotedText is then that selection (a preset text is
// dropped for it).
void ApplySelectionQuoteRule(const CMainFrame& frame, int count, QString& quoteMark, QString& quotedText)
{
    if (count != 1 || !quoteMark.contains(u"%y"_s))
        return;
    QString mark = Unquote(quoteMark);
    if (!StripPercentYPrefix(mark))
        return;
    frame.GetReadingViewSelection(&quotedText);
    quoteMark = mark;
}

// The kind of answer a composition records for its origin and title.
constexpr int kReplyComposerKind = 1;
constexpr int kForwardComposerKind = 2;
// The PGP state of a message that is neither signed nor encrypted.
constexpr int kPgpStatePlain = 10;

// The next selected message after *row, its header parsed (as HTML where the account allows it);
// *row becomes -1 when no more are selected. False when the header cannot be parsed.
bool ReadNextSelectedParsed(MailCommandTargets& targets, bool htmlAccount, int* row, QString* text, int* item,
                            ParsedMessageRecord* parent, int* htmlBody)
{
    *row = targets.ReadNextSelectedMessage(*row, text, item);
    if (*row < 0)
        return false;
    CMailManeger& manager = TheMailManager();
    return htmlAccount ? manager.ParseMessageHeaderHtml(*text, *parent, false, false, nullptr, htmlBody)
                       : manager.ParseMessageHeader(*text, *parent, false, false);
}

}  // namespace

MailCommandTargets* SetMailCommandTargets(MailCommandTargets* targets)
{
    return mailCommandTargetsSeam.Set(targets);
}

MailCommandTargets& InstalledMailCommandTargets()
{
    MailCommandTargets* targets = mailCommandTargetsSeam.Installed();
    return targets ? *targets : NeutralMailCommandTargets;
}

// A filled composition goes to the external or the HTML editor when the settings start one there,
// and its opening is told.
void StartComposerEditing(MailCommandTargets& targets, CTesmoDoc* doc, bool html)
{
    if (!html && UseExternalEditor != 0 && AutoExternalEditor != 0)
        targets.StartExternalEditor(doc);
    else if (html && UseHtmlEditor != 0 && AutoHtmlEditor != 0)
        targets.StartHtmlEditor(doc);
    targets.NotifyComposerOpened(doc);
}

void CMainFrame::OnReply(int replyAll)
{
    if (FrameServices* services = InstalledFrameServices())
        services->RecordOperation(kRecordCommand, replyAll ? ID_REPLY_ALL : ID_REPLY);
    // A composition in front answers its own message, or refuses; the list's selection is not
    // what the user is looking at then.
    if (ReplyFromEditorWindow(replyAll, nullptr) == 0)
        ReplyFromMailWindow(replyAll, nullptr);
}

bool CMainFrame::OnUpdateReply() const
{
    MailCommandTargets& targets = InstalledMailCommandTargets();
    if (!targets.ListExists())
        return false;
    if (const std::optional<bool> plainFile = targets.ActiveComposerIsPlainFile())
        return *plainFile;
    return targets.SelectedMessageCount() > 0;
}

void CMainFrame::ApplyFolderFontToComposer(CTesmoDoc* doc)
{
    const std::optional<QString> path = InstalledMailCommandTargets().TreeSelectedFolderPath();
    if (doc && path)
        ApplyComposerFont(doc, *path);
}

void CMainFrame::ApplyComposerFont(CTesmoDoc* doc, const QString& folder)
{
    if (!doc)
        return;
    MailCommandTargets& targets = InstalledMailCommandTargets();
    if (EnableCustomFontForEditting != 0) {
        if (!folder.isEmpty())
            targets.ApplyFolderDisplaySettings(doc, folder, false);
        return;
    }
    LogFontRecord accountFont;
    if (GetDefaultAccountFont(&accountFont))
        targets.ApplyFolderDisplaySettings(doc, folder, true);
}

int CMainFrame::ReplyFromMailWindow(int replyAll, const QString* presetText)
{
    MailCommandTargets& targets = InstalledMailCommandTargets();
    int count = targets.SelectedMessageCount();
    if (count <= 0)
        return 0;
    if (count > UnitOpeningCount) {
        Beep();
        count = std::max(UnitOpeningCount, 0);
    }

    const QString folder = targets.ListFolderPath();
    AnswerSettingsOverride settings(false);
    const std::unique_ptr<FolderPropertyRecord> properties
        = CFolderPropertyManeger().FindEffectiveProperties(kFolderPropertyReply, folder);
    if (properties)
        settings.Apply(*properties);

    QString quotedText = presetText ? *presetText : QString();
    ApplySelectionQuoteRule(*this, count, settings.QuoteMarkField(), quotedText);

    int row = -1;
    for (int done = 0; done < count; ++done) {
        QString text;
        int item = -1;
        row = targets.ReadNextSelectedMessage(row, &text, &item);
        if (row < 0)
            break;
        // An unparsable message is passed over; the others are still answered.
        ReplyToMessage(text, replyAll, CurrentAccountIndex, properties.get(), quotedText, folder, item);
    }
    return 1;
}

int CMainFrame::ReplyWithFolderProperties(int replyAll, const QString* presetText, const QString& folder)
{
    MailCommandTargets& targets = InstalledMailCommandTargets();
    int count = targets.SelectedMessageCount();
    if (count <= 0)
        return 0;
    if (count > UnitOpeningCount) {
        Beep();
        count = std::max(UnitOpeningCount, 0);
    }
    CAccountManeger& accounts = TheAccountManager();
    const std::unique_ptr<FolderPropertyRecord> properties
        = CFolderPropertyManeger().LoadForKind(kFolderPropertyReply, folder);
    if (!properties) {
        MessageBoxByStringId(NoFolderPropertiesStringId, MB_OK | MB_ICONWARNING,
                             accounts.MakeFolderDisplayPathFromFull(folder));
        return 1;
    }
    const int account = accounts.GetAccountIndexOfFolderChecked(folder, false);
    if (account < 0 || !accounts.IsAccountUsed(account)) {
        Beep();
        return 1;
    }
    accounts.SelectCurrentAccount(account);
    // The account's own texts come back however the replies end.
    AnswerSettingsOverride settings(false);
    settings.Apply(*properties);
    QString quotedText = presetText ? *presetText : QString();
    ApplySelectionQuoteRule(*this, count, settings.QuoteMarkField(), quotedText);

    const QString listFolder = targets.ListFolderPath();
    int row = -1;
    for (int done = 0; done < count; ++done) {
        QString text;
        int item = -1;
        row = targets.ReadNextSelectedMessage(row, &text, &item);
        if (row < 0)
            break;
        ReplyToMessage(text, replyAll, account, properties.get(), quotedText, listFolder, item, &folder);
    }
    return 1;
}

bool CMainFrame::ReplyToMessage(const QString& text, int replyAll, int account, const FolderPropertyRecord* properties,
                                const QString& quotedText, const QString& folder, int item, const QString* fontFolder)
{
    MailCommandTargets& targets = InstalledMailCommandTargets();
    const bool htmlAccount = (FrameAccountFlags(account) & kFlagAllowHtml) != 0;
    CMailManeger& manager = TheMailManager();
    // The records are large: on the heap, one pair per message.
    auto parent = std::make_unique<ParsedMessageRecord>();
    int htmlBody = 0;
    const bool parsed = htmlAccount ? manager.ParseMessageHeaderHtml(text, *parent, false, false, nullptr, &htmlBody)
                                    : manager.ParseMessageHeader(text, *parent, false, false);
    if (!parsed)
        return false;
    CTesmoDoc* doc = targets.OpenComposerDocument();
    if (!doc)
        return false;
    // The folder-property reply takes the chosen folder's font, the others the tree's folder's.
    if (fontFolder)
        ApplyComposerFont(doc, *fontFolder);
    else
        ApplyFolderFontToComposer(doc);

    auto reply = std::make_unique<ParsedMessageRecord>();
    manager.MakeReplyMessage(*parent, *reply, replyAll != 0, properties, QString(), account, text);
    const bool htmlReply = htmlAccount && htmlBody == 1;
    // The builder quotes the record's body when it has one, else the message's.
    reply->body = htmlReply ? parent->body : quotedText;
    QString body = manager.MakeQuoteHeader(text, parent->sender, QString(), *reply, htmlReply);
    const QString signature = GetDefaultAccountSignatureText(true);
    if (htmlReply) {
        body = InsertTextIntoHtmlBody(body, signature, false);
        reply->flags |= ParsedMessageRecord::kHtmlSendingFlag;
    } else {
        body += signature;
    }
    reply->body.clear();
    targets.FillComposer(doc, *reply, body);
    SetComposerTitle(doc, TitleReply, &reply->subject, 0);
    targets.SetComposerOrigin(doc, folder, item, kReplyComposerKind);
    StartComposerEditing(targets, doc, htmlReply);
    return true;
}

int CMainFrame::ReplyFromEditorWindow(int replyAll, const QString* presetText)
{
    MailCommandTargets& targets = InstalledMailCommandTargets();
    CTesmoDoc* doc = targets.ActiveComposerDocument();
    const std::optional<bool> plainFile = targets.ActiveComposerIsPlainFile();
    if (!doc || !plainFile)
        return 0;
    // A message being written has nothing to answer.
    if (!*plainFile) {
        Beep();
        return 1;
    }
    QString quotedText = targets.EditViewSelectedText(GetActiveComposerEditView());
    if (quotedText.isEmpty() && presetText)
        quotedText = *presetText;
    QString folder;
    int item = -1;
    const QString text = targets.ComposerMessageText(doc, &folder, &item);

    AnswerSettingsOverride settings(false);
    const std::unique_ptr<FolderPropertyRecord> properties
        = CFolderPropertyManeger().FindEffectiveProperties(kFolderPropertyReply, folder);
    if (properties)
        settings.Apply(*properties);
    int account = targets.ComposerAccount(doc);
    if (account < 0)
        account = CurrentAccountIndex;
    if (!ReplyToMessage(text, replyAll, account, properties.get(), quotedText, folder, item))
        Beep();
    else if (CloseOrgEditView != 0)
        targets.CloseComposer(doc);
    return 1;
}

int CMainFrame::GetActiveComposerAccount() const
{
    MailCommandTargets& targets = InstalledMailCommandTargets();
    CTesmoDoc* doc = targets.ActiveComposerDocument();
    return doc ? targets.ComposerAccount(doc) : -1;
}

QWidget* GetComposerEditView(QWidget* view)
{
    return view ? InstalledMailCommandTargets().ComposerEditView(view) : nullptr;
}

QWidget* CMainFrame::GetActiveComposerEditView() const
{
    MailCommandTargets& targets = InstalledMailCommandTargets();
    CTesmoDoc* doc = targets.ActiveComposerDocument();
    return doc ? GetComposerEditView(targets.ComposerViewOf(doc)) : nullptr;
}

void CMainFrame::ActivateMailWindow()
{
    QMdiSubWindow* mail = InstalledMailCommandTargets().MailWindowFrame();
    if (!mail || !mdiArea_ || mdiArea_->currentSubWindow() == mail)
        return;
    mdiArea_->setActiveSubWindow(mail);
}

int CMainFrame::GetReadingViewSelection(QString* text) const
{
    *text = InstalledMailCommandTargets().ViewSelectedText();
    return int(text->size());
}

bool CMainFrame::IsMailWindowActive() const
{
    return InstalledMailCommandTargets().IsMailWindowActive();
}

void CMainFrame::OnForward(int kind)
{
    // A composition in front keeps the command to itself.
    if (!IsMailWindowActive())
        return;
    RecordFrameCommand(kind == ForwardAsItIs ? ID_FORWARD_AS_IT_IS : ID_FORWARD);
    ForwardFromMailWindow(kind, 0);
}

bool CMainFrame::OnUpdateForward() const
{
    MailCommandTargets& targets = InstalledMailCommandTargets();
    return targets.ListExists() && targets.IsMailWindowActive() && targets.SelectedMessageCount() > 0;
}

void CMainFrame::OnForwardAsAttachment()
{
    if (!IsMailWindowActive())
        return;
    RecordFrameCommand(ID_FORWARD_AS_ATTACHMENT);
    ForwardAsAttachment(::ForwardAsAttachment);
}

int CMainFrame::ForwardAsAttachment(int kind)
{
    if (kind != ForwardBare && kind != ::ForwardAsAttachment)
        return 0;
    MailCommandTargets& targets = InstalledMailCommandTargets();
    const int count = targets.SelectedMessageCount();
    if (count <= 0 || count > kMaxForwardedSources)
        return 0;
    const QString folder = targets.ListFolderPath();
    CMailManeger& manager = TheMailManager();
    QStringList sources;
    QString firstText;
    int firstItem = -1;
    int row = -1;
    for (int done = 0; done < count; ++done) {
        QString text;
        int item = -1;
        row = targets.ReadNextSelectedMessage(row, &text, &item);
        if (row < 0)
            break;
        QString source = manager.ReadMessageSource(text, true);
        // The work file is named after the subject: with several messages each moves to a
        // numbered name of its own, so that the next one of the same subject cannot replace it.
        if (!source.isEmpty() && count > 1) {
            const QString numbered = MakeUniqueFileName(source);
            source = !numbered.isEmpty() && QFile::rename(source, numbered) ? numbered : QString();
        }
        if (source.isEmpty()) {
            for (const QString& made : sources)
                QFile::remove(made);
            return 0;
        }
        sources << source;
        if (done == 0) {
            firstText = text;
            firstItem = item;
        }
    }
    if (sources.isEmpty())
        return 0;

    AnswerSettingsOverride settings(true);
    const std::unique_ptr<FolderPropertyRecord> properties
        = CFolderPropertyManeger().FindEffectiveProperties(kFolderPropertyForward, folder);
    if (properties)
        settings.Apply(*properties);
    auto parent = std::make_unique<ParsedMessageRecord>();
    manager.ParseMessageHeader(firstText, *parent, false, false);
    CTesmoDoc* doc = targets.OpenComposerDocument();
    if (!doc)
        return 0;
    ApplyFolderFontToComposer(doc);
    auto forward = std::make_unique<ParsedMessageRecord>();
    manager.MakeForwardMessage(*parent, *forward, properties.get(), kind);
    forward->subject = sources.size() == 1 ? parent->subject : QString();
    if (forward->subject.isEmpty())
        forward->subject = u"Encapsulated message (%1)"_s.arg(sources.size());
    forward->attachmentCount = int(std::min<qsizetype>(sources.size(), ParsedMessageRecord::kMaxAttachments));
    for (int i = 0; i < forward->attachmentCount; ++i)
        forward->attachmentPaths[i] = sources[i];
    forward->body.clear();
    targets.FillComposer(doc, *forward, GetDefaultAccountSignatureText(true));
    SetComposerTitle(doc, TitleForward, &forward->subject, 0);
    targets.SetComposerOrigin(doc, folder, firstItem, kForwardComposerKind);
    StartComposerEditing(targets, doc, false);
    return 1;
}

int CMainFrame::ForwardFromMailWindow(int kind, int sendNow)
{
    MailCommandTargets& targets = InstalledMailCommandTargets();
    int count = targets.SelectedMessageCount();
    if (count <= 0)
        return 0;
    const int limit = sendNow ? UnitSendingCount : UnitOpeningCount;
    if (count > limit) {
        Beep();
        count = std::max(limit, 0);
    }

    const QString folder = targets.ListFolderPath();
    AnswerSettingsOverride settings(true);
    const std::unique_ptr<FolderPropertyRecord> properties
        = CFolderPropertyManeger().FindEffectiveProperties(kFolderPropertyForward, folder);
    if (properties)
        settings.Apply(*properties);
    QString quotedText;
    ApplySelectionQuoteRule(*this, count, settings.QuoteMarkField(), quotedText);

    const int account = CurrentAccountIndex;
    const bool htmlAccount = (FrameAccountFlags(account) & kFlagAllowHtml) != 0;
    const bool asItIs = kind == ForwardAsItIs;
    CMailManeger& manager = TheMailManager();
    int row = -1;
    for (int done = 0; done < count; ++done) {
        QString text;
        int item = -1;
        // The records are large: on the heap, one pair per message.
        auto parent = std::make_unique<ParsedMessageRecord>();
        int htmlBody = 0;
        const bool parsed = ReadNextSelectedParsed(targets, htmlAccount, &row, &text, &item, parent.get(), &htmlBody);
        if (row < 0)
            break;
        if (!parsed)
            continue;
        // A signed or encrypted message sent on as it is no longer carries a valid signature.
        if ((asItIs || sendNow) && manager.GetPgpState(*parent, text) != kPgpStatePlain)
            pgpWarningFlags_ |= kPgpWarningBit;
        CTesmoDoc* doc = targets.OpenComposerDocument();
        if (!doc)
            continue;
        ApplyFolderFontToComposer(doc);

        auto forward = std::make_unique<ParsedMessageRecord>();
        manager.MakeForwardMessage(*parent, *forward, properties.get(), kind);
        const bool htmlForward = htmlAccount && htmlBody == 1;
        forward->body = htmlForward ? parent->body : quotedText;
        QString body = manager.MakeForwardQuoteHeader(text, parent->sender, QString(), asItIs, *forward, htmlForward);
        if (kind == ForwardPlain) {
            const QString signature = GetDefaultAccountSignatureText(true);
            body = htmlForward ? InsertTextIntoHtmlBody(body, signature, false) : body + signature;
        }
        if (htmlForward)
            forward->flags |= ParsedMessageRecord::kHtmlSendingFlag;
        forward->body.clear();
        targets.FillComposer(doc, *forward, body);
        SetComposerTitle(doc, TitleForward, &forward->subject, 0);
        targets.SetComposerOrigin(doc, folder, item, kForwardComposerKind);
        if (sendNow) {
            if (!targets.SendComposerNow(doc)) {
                Beep();
                // The failed composition stays open for the user to mend, unless too many are.
                if (targets.OpenComposerCount() > kMaxComposersKeptAfterFailedSend)
                    targets.CloseComposer(doc);
            }
            continue;
        }
        StartComposerEditing(targets, doc, htmlForward);
    }
    return 1;
}
