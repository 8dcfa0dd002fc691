// New compositions for addresses and mailto texts.

#include "app/mailto_composer.h"

#include "app/app_command_neighbours.h"
#include "app/child_frame_window.h"
#include "app/composition_template.h"
#include "app/tesmo_app.h"
#include "editor/document/tesmo_doc.h"
#include "editor/view/tesmo_mcw_window.h"
#include "foundation/file_argument.h"
#include "foundation/frame_settings.h"
#include "foundation/mailer_settings.h"
#include "mail/account_flags.h"
#include "mail/mail_manager.h"
#include "mail/mailto_links.h"
#include "mail/parsed_message_record.h"
#include "platform/messages.h"
#include "shell/frame_messages.h"
#include "shell/main_frame.h"
#include "transport/account_table.h"
#include "transport/news_url.h"
#include "views/message/tesmo_view.h"
#include "views/message/update_hints.h"
#include "views/tree/folder_tree.h"

using namespace Qt::StringLiterals;

namespace {

constexpr QStringView kMailtoScheme = u"mailto:";

bool StartsWithMailto(const QString& text)
{
    return text.startsWith(kMailtoScheme, Qt::CaseInsensitive);
}

QString WithoutMailtoScheme(const QString& text)
{
    // "MAILTO:a@x" loses its first seven characters and gives "a@x"; a text without the scheme
    // comes back whole.
    return StartsWithMailto(text) ? text.mid(kMailtoScheme.size()) : text;
}

// A decoded "%0D%0A" is text of a link, never a line of the header: the header fields keep one
// line each, the break read as a blank.
QString OneHeaderLine(QString value)
{
    for (QChar& c : value) {
        // Each break character becomes its own blank, so a CR LF pair leaves two and the length
        // stays the same.
        if (c == u'\r' || c == u'\n')
            c = u' ';
    }
    return value;
}

// The addresses of one field ("a@x, b@y") appended to the composition's list of that field.
void AppendAddresses(QString* list, int& count, const QString& addresses)
{
    // Breaks are replaced before the split, so none reaches a list entry. "a@x, ,b@y" gives two
    // entries: the middle piece trims to nothing and is dropped.
    for (const QString& address : OneHeaderLine(addresses).split(u',', Qt::SkipEmptyParts)) {
        const QString trimmed = address.trimmed();
        // The count refers to the record's own field, so new addresses follow those already there,
        // such as the automatic Cc. Once the list is full, further addresses are dropped without
        // notice.
        if (!trimmed.isEmpty() && count < ParsedMessageRecord::kMaxAddresses)
            list[count++] = trimmed;
    }
}

// The body goes in as a new message's text is filled: in one step, the caret left where it is.
void FillBody(CTesmoDoc& doc, const QString& body)
{
    if (body.isEmpty())
        return;
    // The update hint carries only a pointer, so the length, in UTF-16 units, has to be set on the
    // document first. The pointer belongs to the caller's string and is good only while that
    // string lives.
    doc.SetPendingInsertCount(std::uint32_t(body.size()));
    doc.UpdateAllViews(UpdateHintFillPending, reinterpret_cast<quintptr>(body.utf16()));
}

}  // namespace

CTesmoDoc* OpenComposerForMailto(const QString& text, const QString& files, bool attachFiles, bool withCcBcc)
{
    if (!text.isEmpty() && IsNewsUrl(text)) {
        // The message is posted and handled after this function has returned, so it carries a heap
        // copy, not the caller's string.
        platform::PostFrameMessage(WM_NAVIGATE_TO, 0, reinterpret_cast<qintptr>(new QString(text)));
        return nullptr;
    }
    CompositionTemplate* compositions = TheCompositionTemplate();
    if (!compositions)
        return nullptr;
    // With files "a.eml" and attachFiles false this is false: the path is opened as the document
    // and gets neither signature nor attachments.
    const bool newMessage = files.isEmpty() || attachFiles;
    CTesmoDoc* doc = compositions->OpenDocument(newMessage ? QString() : files);
    if (!doc)
        return nullptr;

    const QString address = WithoutMailtoScheme(text);
    if (!address.isEmpty()) {
        QString to, cc, bcc, subject, body;
        // The header fields are the document's; its views show them at the relayout below.
        ParsedMessageRecord& header = doc->HeaderSet();
        // The scheme is already off, so "a@x" and "mailto:a@x" reach the parser in the same form.
        if (ParseMailtoUrl(address, to, cc, bcc, subject, body)) {
            AppendAddresses(header.to, header.toCount, to);
            if (withCcBcc) {
                AppendAddresses(header.cc, header.ccCount, cc);
                AppendAddresses(header.bcc, header.bccCount, bcc);
            }
            if (!subject.isEmpty())
                header.subject = OneHeaderLine(subject);
            FillBody(*doc, body);
        } else {
            // The address decoded: "%40" in a quoted local part, "%20" in a display name.
            AppendAddresses(header.to, header.toCount, to);
        }
    }
    if (newMessage) {
        // Runs after the body is filled, so the signature is added to a document that already
        // holds the text.
        doc->InsertDefaultSignature();
        if (attachFiles && !files.isEmpty()) {
            if (CTesmoView* view = compositions->ViewOf(*doc))
                view->AddAttachments(SplitFileArgument(files, kMaxMailtoAttachments, ConvToLongFileName != 0));
        }
    }
    // The header record was written directly, behind the views' backs; this update has to follow
    // the last of those changes.
    doc->UpdateAllViews(UpdateHintRelayout);
    compositions->Activate(*doc);
    return doc;
}

CTesmoDoc* ComposeToAddress(const QString& text)
{
    AppCommandNeighbours& neighbours = TheAppCommandNeighbours();
    CTesmoDoc* doc = neighbours.OpenComposition({});
    if (!doc)
        return nullptr;
    // Read once, so the automatic Cc and Bcc and the HTML editor check below go by the same
    // account.
    const int account = ActiveAccountIndex;
    ParsedMessageRecord& header = doc->HeaderSet();
    TheMailManager().AddDefaultCcBcc(account, header);
    if (!text.isEmpty()) {
        QString to, cc, bcc, subject, body;
        // A clicked address gives To, Subject and body; its Cc and Bcc are not taken.
        if (ParseMailtoUrl(WithoutMailtoScheme(text), to, cc, bcc, subject, body)) {
            AppendAddresses(header.to, header.toCount, to);
            if (!subject.isEmpty())
                header.subject = OneHeaderLine(subject);
            FillBody(*doc, body);
            doc->InsertDefaultSignature();
        } else if (!(EnableFPForNewThisAdr != 0 && doc->InitNewMessageFromFolder(OneHeaderLine(to)) != 0)) {
            // Reached when the folder setting is off or the folder initialisation returned 0;
            // after a nonzero result neither the address nor the signature is added here.
            AppendAddresses(header.to, header.toCount, to);
            doc->InsertDefaultSignature();
        }
    } else if (!(EnableFPForNewThisAdr != 0 && doc->InitNewMessageFromFolder(QString()) != 0)) {
        doc->InsertDefaultSignature();
    }
    doc->UpdateAllViews(UpdateHintRelayout);
    if (CMainFrame* frame = TheMainFrame())
        frame->SetComposerTitle(doc, CMainFrame::TitleNew, nullptr, 0);
    doc->ActivateViewFrame();
    // Comes after all the filling, so the prepared text alone does not count as a change by the
    // user.
    doc->SetModifiedFlag(false);
    neighbours.AddToTabBar(*doc);
    // The HTML editor goes first; the external editor is considered only when one of these
    // conditions fails, so at most one of the two is started.
    if (TheAccountManager().HasAccountFlag(account, kFlagAllowHtml) && UseHtmlEditor && AutoHtmlEditor && !NotAutoNew)
        neighbours.StartHtmlEditor(*doc);
    else if (UseExternalEditor && AutoExternalEditor)
        neighbours.StartExternalEditor(*doc);
    neighbours.SendPluginEvent(kPluginEventNewMessage, doc);
    return doc;
}

void ComposeForAutomation(CTesmoApp& app, const QString& text)
{
    if (!text.isEmpty() && app.mainFrame)
        app.mainFrame->ActivateMailWindow();
    // MailtoAccountNum counts from one and 0 selects nothing: 3 selects the root at index 2. A
    // plain address without the scheme leaves the tree's selection alone.
    if (MailtoAccountNum > 0 && StartsWithMailto(text) && app.mailWindow && app.mailWindow->Tree())
        app.mailWindow->Tree()->SelectAccountRoot(MailtoAccountNum - 1);
    OpenComposerForMailto(text, QString(), false, true);
}

void OpenFileInComposer(const QString& path, bool asDocument)
{
    // In the other branch the empty text skips the header fields, and attachFiles false makes the
    // path the opened document. An empty path would give a blank new message with a signature
    // instead.
    if (asDocument)
        TheAppCommandNeighbours().OpenComposition(path);
    else
        OpenComposerForMailto(QString(), path, false, false);
}
