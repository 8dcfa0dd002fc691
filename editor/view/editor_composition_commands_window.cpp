// The editing window's commands that deal with messages rather than text: the subject from the
// selection, quoted copy and paste, the keyboard selection mode, the external editors, the
// right-click menu with its link finders, and the services other parts read (the selection with
// its header field, a macro in the text, quoted and URL lines, quote depth).

#include "editor/view/tesmo_ev_window.h"

#include "addressbook/book_entry_adding.h"
#include "editor/document/tesmo_doc.h"
#include "extensions/html_path_dialog.h"
#include "foundation/char_classes.h"
#include "foundation/frame_settings.h"
#include "foundation/line_ends.h"
#include "foundation/mailer_settings.h"
#include "foundation/text_conversions.h"
#include "mail/dollar_variables.h"
#include "mail/mail_manager.h"
#include "platform/beep.h"
#include "platform/modal.h"
#include "resources/menu_table.h"
#include "resources/menu_table_widgets.h"
#include "shell/frame_bars.h"
#include "shell/frame_services.h"
#include "views/message/update_hints.h"
#include "views/message/view_document.h"

#include <QApplication>
#include <QClipboard>
#include <QGuiApplication>
#include <QKeySequence>
#include <QMenu>
#include <QStyle>

#include <algorithm>
#include <array>
#include <string_view>

using namespace Qt::StringLiterals;

namespace {

// A selection longer than this is no text for the commands that take it.
constexpr std::uint32_t kCommandSelectionLimit = 255;
// A selection a right click takes as its link text or id.
constexpr std::uint32_t kLinkSelectionLimit = 500;
// The plug-ins' event for a menu about to show, with the codes of the address and the URL menus.
constexpr int kPluginMenuEvent = 1001;
constexpr int kPluginAddressMenu = 11;
constexpr int kPluginUrlMenu = 12;
// What the header-field lookup and the link finders read around a position.
constexpr std::uint32_t kFieldSelectionLimit = 100;
constexpr qsizetype kFieldPrefixLimit = 1001;
constexpr std::uint32_t kLinkWindow = 250;
// The most of a URL that the finder measures: more than any link the opener accepts; and the most
// that one MeasureUrlToken call measures.
constexpr std::uint32_t kUrlMeasureLimit = 65536;
constexpr qsizetype kUrlTokenReach = 250;
constexpr std::uint32_t kUrlLineReach = 250;
constexpr qsizetype kMacroTextLimit = 307200;
// A clipboard text of more bytes than this is not pasted.
constexpr qsizetype kClipboardByteLimit = 5242880;
// A clipboard block above this is not quoted.
constexpr qsizetype kClipboardQuoteByteLimit = 0x500000;
constexpr char16_t kNulUnit = 0;
constexpr int kQuoteDepthLimit = 8;
constexpr int kQuoteLevelCycle = 4;

constexpr std::array<QStringView, 3> kMessageIdFields = {u"Message-Id:", u"In-Reply-To:", u"References:"};
constexpr QStringView kMacroStartMarker = u"// Start of Korvi Macro";
constexpr QStringView kMacroEndMarker = u"// End of Korvi Macro";

// The cut is at the first CR, so a lone LF stays in the result; text without a CR comes back
// whole.
QString FirstLine(const QString& text)
{
    const qsizetype cr = text.indexOf(u'\r');
    return cr < 0 ? text : text.left(cr);
}

// The clipboard's text as a paste takes it: none when it is empty or too big, cut at a NUL.
QString ClipboardTextForPaste()
{
    QString text = QGuiApplication::clipboard()->text();
    // The limit counts bytes at two per unit, so 2621440 units still pass. It is tested on the
    // full text, before the cut at a NUL.
    if (text.isEmpty() || text.size() * qsizetype(sizeof(char16_t)) > kClipboardByteLimit)
        return {};
    const qsizetype nul = text.indexOf(QChar(u'\0'));
    if (nul >= 0)
        text.truncate(nul);
    return text;
}

// A window of p ± kLinkWindow and p's place in it.
struct LinkWindow {
    // The text starts at document offset origin, so a hit at index i in it lies at origin + i in
    // the document.
    QString text;
    std::uint32_t origin = 0;
    std::uint32_t p = 0;
};

// Takes up to 250 units before p and 251 from p on. For p = 1000 in a long text, origin is 750,
// the copy holds 501 units and p becomes 250; for p = 100, origin is 0 and p stays 100. The caller
// must pass an offset inside the text, which LinkCellOffset checks.
LinkWindow CopyLinkWindow(const CTesmoDoc& doc, std::uint32_t p)
{
    LinkWindow window;
    const std::uint32_t length = doc.TextLength();
    window.origin = p > kLinkWindow ? p - kLinkWindow : 0;
    const std::uint32_t end = std::min(length, p + kLinkWindow + 1);
    window.text = doc.GetText(window.origin, end - window.origin);
    window.p = p - window.origin;
    return window;
}

// The command's icon in menus, where menus show them.
QIcon MenuIcon(int id)
{
    if (EnBitmapMenu == 0)
        return {};
    QStyle* style = QApplication::style();
    switch (id) {
    case MenuWriteToAddressCommand:
    case ReplyToClickedCommand:
        return style->standardIcon(QStyle::SP_FileIcon);
    case MenuAddToBookCommand:
        return style->standardIcon(QStyle::SP_FileDialogNewFolder);
    case MenuJumpToMessageIdCommand:
    case MenuJumpToReferringCommand:
        return style->standardIcon(QStyle::SP_ArrowForward);
    case MenuCopyLinkCommand:
    case MenuCopyUrlCommand:
        return style->standardIcon(QStyle::SP_DialogSaveButton);
    case MenuOpenUrlCommand:
        return style->standardIcon(QStyle::SP_DirOpenIcon);
    default:
        return {};
    }
}

}  // namespace

// ---- Document kind and selection

bool CTesmoEV::IsMessageDocument() const
{
    // A plain file opened in the editor is no message, so the subject commands and the external
    // editors are refused for it.
    return Document().IsTesmoDocument() && !Document().IsPlainFileDocument();
}

void CTesmoEV::EndKeyboardSelection()
{
    m_selectionMode = 0;
}

// An empty result covers three cases: no selection, a box selection, and one longer than the
// limit. The limit itself still fits: with 255, a selection of 255 units is returned and one of
// 256 is not.
QString CTesmoEV::FittingSelectionText(std::uint32_t limit) const
{
    if (!m_selActive || m_selKind != SelectionCharacters)
        return {};
    std::uint32_t end = m_selEnd;
    StepForward(end);
    const std::uint32_t units = end - m_selStart;
    if (units == 0 || units > limit)
        return {};
    return Document().GetText(m_selStart, units);
}

// ---- Commands

bool CTesmoEV::UpdateCompositionCommand(int id, bool& enabled, bool& checked) const
{
    // True means that the id is known here, even when the command is disabled. For an unknown id
    // both flags keep the caller's values, so the caller can ask elsewhere.
    switch (id) {
    case QuotedPasteCommand:
        enabled = OnUpdatePaste();
        return true;
    case SelectAllCommand:
    case kContextMenuCommand:
    case ToggleSelectionModeCommand:
        enabled = true;
        // Of the three ids sharing this case only the selection mode can show a check mark; the
        // other two are set to unchecked.
        checked = id == ToggleSelectionModeCommand && SelectionMode();
        return true;
    case QuotedCopyCommand:
        enabled = SelectionActive();
        return true;
    case SubjectFromSelectionCommand:
        enabled = IsMessageDocument() && SelectionActive() && m_selKind == SelectionCharacters;
        return true;
    case ClearSubjectCommand:
    case CopySubjectCommand:
        enabled = IsMessageDocument();
        return true;
    case ExternalEditorCommand:
        enabled = IsMessageDocument() && UseExternalEditor != 0 && !ExternalEditorPath.isEmpty();
        return true;
    case HtmlEditorCommand:
        // Without a program the command asks for one.
        enabled = IsMessageDocument() && UseHtmlEditor != 0;
        return true;
    case EndSelectionModeCommand:
        enabled = SelectionMode();
        return true;
    case ReplyToClickedCommand:
    case ComposeToSelectionCommand:
    case ReplyToSelectionCommand:
    case WatchAddressCommand:
    case IgnoreAddressCommand:
    case FetchMessageIdCommand:
        // The main frame's replies to a text and the news-group registrations are not reachable
        // from the editor yet.
        enabled = false;
        return true;
    case MenuCopyLinkCommand:
    case MenuCopyUrlCommand:
    case MenuOpenUrlCommand:
        // The text comes from the last ShowLinkMenuAt call, which clears it first, so these items
        // stay disabled when that click found no address or URL.
        enabled = !m_clickedText.isEmpty();
        return true;
    case MenuWriteToAddressCommand:
    case MenuJumpToMessageIdCommand:
    case MenuJumpToReferringCommand:
        enabled = true;
        return true;
    case MenuAddToBookCommand:
        enabled = NewAddressDialogInstalled();
        return true;
    default:
        return false;
    }
}

bool CTesmoEV::RunCompositionCommand(int id)
{
    // Cases that call this do so before they act. The external editor's case leaves the recording
    // to OnPreviewText, which records after its own checks.
    const auto record = [this, id] { InputNeighbours().RecordOperation(OperationCommand, id); };
    switch (id) {
    case SelectAllCommand:
        OnSelectAll();
        return true;
    case kContextMenuCommand:
        ShowContextMenuAtCaret();
        return true;
    case QuotedPasteCommand:
        PasteWithQuoteMark();
        return true;
    case QuotedCopyCommand:
        CopyWithQuoteMark();
        return true;
    case ToggleSelectionModeCommand:
        record();
        m_selectionMode = m_selectionMode != 0 ? 0 : 1;
        return true;
    case EndSelectionModeCommand:
        record();
        EndKeyboardSelection();
        return true;
    case SubjectFromSelectionCommand: {
        record();
        if (!IsMessageDocument())
            return true;
        // A subject is one line of at most 255 selected units. A longer selection gives an empty
        // string and so no update at all, not a shortened subject.
        QString line = FirstLine(FittingSelectionText(kCommandSelectionLimit));
        line.removeIf([](QChar c) { return c.unicode() < UnitBlank; });
        // The hint carries the address of a local string, so the views must read or copy it before
        // UpdateAllViews returns.
        if (!line.isEmpty())
            Document().UpdateAllViews(UpdateHintAppendSubject, reinterpret_cast<quintptr>(&line));
        return true;
    }
    case ClearSubjectCommand:
    case CopySubjectCommand:
        record();
        if (IsMessageDocument())
            Document().UpdateAllViews(id == ClearSubjectCommand ? UpdateHintClearSubject : UpdateHintCopySubject);
        return true;
    case ExternalEditorCommand:
        OnPreviewText();
        return true;
    case HtmlEditorCommand:
        if (IsMessageDocument() && UseHtmlEditor != 0) {
            record();
            // Without a path the dialog asks for one. It can be accepted with the editor switched
            // off or the path still empty, so both settings are tested again before the preview.
            if (HtmlEditorPath.isEmpty() && !AskHtmlEditorSettings())
                return true;
            if (UseHtmlEditor != 0 && !HtmlEditorPath.isEmpty())
                Document().PreviewAsHtml(false);
        }
        return true;
    case MenuCopyLinkCommand:
    case MenuCopyUrlCommand:
        OnCopyLinkText();
        return true;
    case MenuOpenUrlCommand:
        OnOpenLinkInBrowser();
        return true;
    case MenuWriteToAddressCommand:
        OnWriteToAddress();
        return true;
    case MenuAddToBookCommand:
        OnAddAddressToBook();
        return true;
    case MenuJumpToMessageIdCommand:
        OnJumpToMessageId();
        return true;
    case MenuJumpToReferringCommand:
        OnJumpToReferringMessage();
        return true;
    case ReplyToClickedCommand:
    case ComposeToSelectionCommand:
    case ReplyToSelectionCommand:
    case WatchAddressCommand:
    case IgnoreAddressCommand:
    case FetchMessageIdCommand:
        // These ids count as handled though nothing runs, which keeps ShowLinkMenuAt from sending
        // them on to the neighbours.
        return true;
    default:
        return false;
    }
}

// ---- Quoted copy and paste

void CTesmoEV::OnPreviewText()
{
    // The same conditions as in UpdateCompositionCommand are tested again, so a call that did not
    // pass through the command's enabled state does nothing and is not recorded.
    if (!IsMessageDocument() || UseExternalEditor == 0 || ExternalEditorPath.isEmpty())
        return;
    InputNeighbours().RecordOperation(OperationCommand, ExternalEditorCommand);
    Document().PreviewAsText(false);
}

// The result ends with the empty line that closes the header, so a body can be appended directly.
// It is empty when the document has no text or no header lines.
QString CTesmoEV::ShownHeaderBlock() const
{
    const CTesmoDoc& doc = Document();
    if (doc.TextLength() == 0 || m_headerLineCount <= 0)
        return {};
    QString text;
    doc.GetWholeText(text);
    const qsizetype blankLine = text.indexOf(u"\r\n\r\n"_s);
    // The four units added are the two CRLF pairs, so the empty line stays with the header.
    if (blankLine >= 0)
        return text.left(blankLine + 4);
    // Without an empty line the whole text counts as header, and what is missing of the closing is
    // added: one CRLF when the last line is already ended, two when it is not.
    return text + (text.endsWith(u'\n') ? u"\r\n"_s : u"\r\n\r\n"_s);
}

void CTesmoEV::ShowConvertedText(const char16_t* buffer, std::uint32_t length)
{
    if (!m_host)
        return;
    m_host->TurnMailEditOff();
    const QString converted = CleanLoneCrBuffer(QStringView(buffer, qsizetype(length)));
    // The header is read from the document before ShowConvertedMessage receives the new text,
    // since it is the header of the message shown until then.
    const QString header = ShownHeaderBlock();
    const int headerLines = header.isEmpty() ? 0 : int(CountTextLines(header)) - 1;
    m_host->ShowConvertedMessage(header + converted, headerLines);
}

// The document must not be a message under composition and the host must be the mail window's
// view. The layout functions below all depend on this test.
bool CTesmoEV::InMailWindow() const
{
    return !IsMessageDocument() && m_host && m_host->IsMainMessageView();
}

bool CTesmoEV::GetMailWindowLayout(int& river, int& center, int& size0, int& size1, int& size2) const
{
    // The neighbour fills the values in the order river, center, then the three sizes, the same
    // order SetMailWindowLayout passes. On failure the caller's variables are left unchanged.
    std::array<int, 5> values{};
    if (!InMailWindow() || !TheMessageViewNeighbours().GetMailWindowLayout(values))
        return false;
    river = values[0];
    center = values[1];
    size0 = values[2];
    size1 = values[3];
    size2 = values[4];
    return true;
}

bool CTesmoEV::SetMailWindowLayout(int river, int center, int size0, int size1, int size2)
{
    if (!InMailWindow())
        return false;
    TheMessageViewNeighbours().SetMailWindowLayout({river, center, size0, size1, size2});
    return true;
}

bool CTesmoEV::RestoreMailWindowPanes()
{
    if (!InMailWindow())
        return false;
    TheMessageViewNeighbours().RestoreMailWindowPanes();
    return true;
}

QString CTesmoEV::ReplaceHeaderOfText(const QString& text) const
{
    // While a message is edited with its header open to changes, the text brings its own header
    // and is returned as it is. Otherwise its header is dropped and the shown one is put before
    // its body.
    if (m_host && m_host->IsMessageEditMode() && EnableHeaderEdit != 0)
        return text;
    return ShownHeaderBlock() + TheMailManager().GetBodyText(text);
}

bool CTesmoEV::AskHtmlEditorSettings()
{
    CHtmlPathDialog dialog(this);
    dialog.LoadFromSettings();
    if (platform::RunModalDialog(u"CHtmlPathDialog"_s, [&dialog] { return dialog.exec(); }) != QDialog::Accepted)
        return false;
    // The comparison needs the old setting, so it must come before the dialog's values are stored.
    // Only a change from on to off is passed on to the composer documents.
    const bool switchedOff = UseHtmlEditor != 0 && !dialog.useEditor;
    dialog.StoreToSettings();
    if (switchedOff)
        InstalledCompositionServices().ApplyToAllComposerDocuments();
    return true;
}

// An empty prefix does nothing, even with text on the clipboard; an empty or too big clipboard
// still inserts the prefix alone. Both parts go in with one insert call.
void CTesmoEV::PasteClipboardWithPrefix(const QString& text)
{
    if (text.isEmpty() || IsEditRefused())
        return;
    const QString whole = text + ClipboardTextForPaste();
    InsertTextAtCaret(reinterpret_cast<const char16_t*>(whole.utf16()), std::uint32_t(whole.size()));
}

// Mirrors PasteClipboardWithPrefix with the clipboard's text first: an empty suffix does nothing,
// and an unusable clipboard leaves the suffix alone to be inserted.
void CTesmoEV::PasteClipboardWithSuffix(const QString& text)
{
    if (text.isEmpty() || IsEditRefused())
        return;
    const QString whole = ClipboardTextForPaste() + text;
    InsertTextAtCaret(reinterpret_cast<const char16_t*>(whole.utf16()), std::uint32_t(whole.size()));
}

void CTesmoEV::PasteWithQuoteMark()
{
    // The keyboard selection mode ends even when the edit is then refused or the clipboard has
    // nothing to paste.
    EndKeyboardSelection();
    if (IsEditRefused())
        return;
    QString text = ClipboardTextForPaste();
    if (text.isEmpty())
        return;
    const QString mark = TheMailManager().GetQuoteMark(Document().GetEditAccountIndex(), {});
    // An account without a quote mark pastes the text unquoted.
    if (!mark.isEmpty()) {
        const QString quoted = PrefixEveryLine(text, text.size(), mark);
        if (quoted.isEmpty())
            return;  // too big once quoted
        text = quoted;
    }
    InsertTextAtCaret(reinterpret_cast<const char16_t*>(text.utf16()), std::uint32_t(text.size()));
}

// Returns 1 once the quoted text has replaced the clipboard's, and 0 when the clipboard was left
// alone. With the closing NUL counted, the largest text is 2621439 units, one fewer than
// ClipboardTextForPaste takes.
int CTesmoEV::QuoteClipboardText(const QString& mark)
{
    QString text = QGuiApplication::clipboard()->text();
    // The clipboard's block holds the text and its closing NUL.
    if (text.isEmpty() || mark.isEmpty() || (text.size() + 1) * qsizetype(sizeof(char16_t)) > kClipboardQuoteByteLimit)
        return 0;
    if (const qsizetype nul = text.indexOf(QChar(kNulUnit)); nul >= 0)
        text.truncate(nul);
    const QString quoted = PrefixEveryLine(text, text.size(), mark);
    if (quoted.isEmpty())
        return 0;
    CopyToClipboard(quoted);
    return 1;
}

void CTesmoEV::CopyWithQuoteMark()
{
    EndKeyboardSelection();
    if (!m_selActive)
        return;
    QString mark = TheMailManager().GetQuoteMark(FrameCurrentAccount(), {});
    const bool messagePane = m_host && m_host->IsMainMessageView();
    // Outside the mail window the template is expanded with an empty date and sender, unless the
    // setting inhibits it; in the mail window it is expanded whatever the setting says.
    if (messagePane || InhibitPercentOnInsertText == 0) {
        // The message pane shows the selected message: its header gives the values.
        QString shown;
        if (messagePane)
            Document().GetWholeText(shown);
        const QString date = messagePane ? TheMailManager().GetHeaderValue(shown, u"Date:"_s).trimmed() : QString();
        const QString sender = messagePane ? TheMailManager().GetHeaderValue(shown, u"From:"_s).trimmed() : QString();
        mark = TheMailManager().ExpandHeaderTemplate(mark, {}, date, sender, false, nullptr,
                                                     messagePane ? &shown : nullptr);
    }
    // The dollar variables come after the header template, so they also apply to text the template
    // put in. Row and column are passed counted from one: the caret in the first cell gives 1 and
    // 1.
    mark = ExpandDollarVariables(mark, Document().Title(), m_caret.row + 1, m_caret.column + 1);
    if (m_selKind != SelectionCharacters)
        return;
    // The quoted text goes to the clipboard in one step: a big selection is not copied twice.
    std::uint32_t end = m_selEnd;
    StepForward(end);
    const QString text = Document().GetText(m_selStart, end - m_selStart);
    const QString quoted = mark.isEmpty() ? QString() : PrefixEveryLine(text, text.size(), mark);
    // With no mark, or when quoting gives nothing back, the selection is copied unquoted, so the
    // clipboard still receives the selected text.
    const QString& copied = quoted.isEmpty() ? text : quoted;
    CopyToClipboard(copied);
}

// ---- Services

QString CTesmoEV::GetSelectionWithHeaderField(QString& text, QString& fieldName) const
{
    // The field name has three outcomes: a tab when no field was found, an empty string when the
    // selection stands in the body of a message shown read-only, and otherwise the name with its
    // colon.
    fieldName = u"\t"_s;
    text.clear();
    const QString selection = FittingSelectionText(kFieldSelectionLimit);
    if (selection.isEmpty())
        return text;
    text = FirstLine(selection);
    const CTesmoDoc& doc = Document();
    if (m_selStart >= doc.TextLength())
        return text;
    const std::uint32_t bodyRow = GetBodyStartRow();
    const bool headerReadOnly = m_host && m_host->IsMainMessageView() && !m_host->IsMessageEditMode();
    if (headerReadOnly && bodyRow != 0 && RowOfOffset(m_selStart) >= bodyRow) {
        fieldName.clear();
        return text;
    }
    // The line's part before the selection names the field it stands in.
    const std::int64_t cr = CrAtOrBefore(m_selStart == 0 ? 0 : m_selStart - 1);
    // The line begins two units after the previous CR, behind the CRLF. In "To: a\r\nCc: b" with
    // the b selected at 11, the CR is at 5, the line starts at 7, and the part before the
    // selection gives "Cc:".
    const std::uint32_t lineStart = cr < 0 ? 0 : std::uint32_t(cr) + 2;
    // A selection at the very start of its line has nothing before it to name a field, and a
    // prefix of 1001 units or more is not searched.
    if (m_selStart <= lineStart || m_selStart - lineStart >= kFieldPrefixLimit)
        return text;
    const QString before = doc.GetText(lineStart, m_selStart - lineStart).trimmed();
    const qsizetype colon = before.indexOf(u':');
    if (colon >= 0)
        fieldName = before.left(colon + 1);
    return text;
}

QString CTesmoEV::GetMacroText() const
{
    const CTesmoDoc& doc = Document();
    if (doc.TextLength() == 0)
        return {};
    // The whole text length as limit lets a character selection of any size through. Without one,
    // the macro is looked for in the first 307200 units of the document.
    QString text = FittingSelectionText(doc.TextLength());
    if (text.isEmpty())
        text = doc.GetText(0, std::min<std::uint32_t>(doc.TextLength(), kMacroTextLimit));
    for (qsizetype start = text.indexOf(kMacroStartMarker); start >= 0;
         start = text.indexOf(kMacroStartMarker, start + 1)) {
        // A start marker counts only at the beginning of a line; one inside a line is skipped and
        // the search goes on behind it.
        if (start != 0 && text[start - 1] != u'\n')
            continue;
        const qsizetype end = text.indexOf(kMacroEndMarker, start + kMacroStartMarker.size());
        // Without an end marker after it the start marker is ignored, and the whole text is
        // returned as if it had no markers.
        if (end < 0)
            break;
        const qsizetype lineEnd = text.indexOf(u"\r\n"_s, end);
        // The result runs from the start marker through the end of the end marker's line, CRLF
        // included. When that line is the last one and has no line end, the length -1 takes the
        // rest of the text.
        return text.mid(start, lineEnd < 0 ? -1 : lineEnd + 2 - start);
    }
    return text;
}

// With fromPosition the test begins at the position itself, otherwise at the start of its line. At
// most 250 units are read, so a scheme further along the line is not seen.
bool CTesmoEV::IsUrlLine(std::uint32_t position, bool fromPosition) const
{
    const CTesmoDoc& doc = Document();
    position = std::min(position, doc.TextLength());
    std::uint32_t from = position;
    if (!fromPosition) {
        // Position 0 is handled apart because subtracting 1 from the unsigned value would wrap;
        // any negative result means that the line starts the text.
        const std::int64_t cr = position == 0 ? -2 : CrAtOrBefore(position - 1);
        // A position between CR and LF would otherwise start behind itself: with the CR at 5 and
        // position 6, 5 + 2 is 7 and the limit brings it back to 6.
        from = cr < 0 ? 0 : std::min(std::uint32_t(cr) + 2, position);
    }
    QString line = doc.GetText(from, std::min(kUrlLineReach, doc.TextLength() - from));
    line = FirstLine(line);
    if (!line.contains(u':'))
        return false;
    return std::any_of(EditorUrlSchemes.begin(), EditorUrlSchemes.end(), [&](std::u16string_view scheme) {
        return line.contains(QStringView(scheme.data(), qsizetype(scheme.size())));
    });
}

bool CTesmoEV::IsQuotedLine(std::uint32_t position, bool fromPosition) const
{
    const CTesmoDoc& doc = Document();
    position = std::min(position, doc.TextLength());
    std::uint32_t from = position;
    if (!fromPosition) {
        const std::int64_t cr = position == 0 ? -2 : CrAtOrBefore(position - 1);
        from = cr < 0 ? 0 : std::min(std::uint32_t(cr) + 2, position);
    }
    // The reach comes from a setting, and a mark counts anywhere within it, not just at the front,
    // so text such as initials may stand before the mark.
    const auto reach = std::uint32_t(CheckedQuoteMarkReach(ULCommentLELen));
    const QString head = doc.GetText(from, std::min(reach, doc.TextLength() - from));
    for (const QuoteMarkSetting& quote : QuoteMarkSettings()) {
        // An empty string is contained in any text, so an unset mark would make every line a
        // quoted one.
        if (quote.mark->isEmpty())
            continue;
        if (head.contains(*quote.mark))
            return true;
        if (ULCommentApplyZen != 0) {
            // With this setting on, the mark written in full-width characters counts as well.
            const QString wide = ConvertToFullWidth(*quote.mark);
            if (!wide.isEmpty() && head.contains(wide))
                return true;
        }
    }
    return false;
}

// The caller is expected to have found the first mark at position; it is counted without a check,
// so the result is at least 1. The length is the offset where counting ends, not a count from
// position. For "> > > text" with the mark ">" at 0, marks match at 2 and 4, the text stops the
// loop, and the depth is 3.
int CTesmoEV::QuoteDepth(std::uint32_t position, std::uint32_t length, QStringView mark) const
{
    const std::uint32_t size = std::uint32_t(mark.size());
    if (size == 0 || position > length || length - position < size)
        return 1;
    const TextUnits text(Document().Text());
    const auto markAt = [&](std::uint32_t q) {
        // The unsigned subtraction cannot wrap: the scan position starts at or below length,
        // blanks are skipped only below it, and a mark is stepped over only when it fits.
        if (length - q < size)
            return false;
        for (std::uint32_t i = 0; i < size; ++i) {
            if (text[q + i] != mark[i].unicode())
                return false;
        }
        return true;
    };
    int depth = 1;
    std::uint32_t p = position + size;
    // Deeper nesting is not counted beyond 8, the highest level that QuoteDepthColour gives a
    // colour of its own cycle.
    while (depth < kQuoteDepthLimit) {
        while (p < length && IsBlankChar(text[p]))
            ++p;
        if (!markAt(p))
            break;
        ++depth;
        p += size;
    }
    return depth;
}

std::uint32_t CTesmoEV::QuoteDepthColour(int level, std::uint32_t base)
{
    // Levels 5 to 8 repeat the colours of 1 to 4: level 5 becomes 1 and takes the base colour,
    // level 6 becomes 2 and takes the first of the three settings. Levels outside 1 to 8 also get
    // the base colour.
    if (level > kQuoteLevelCycle && level <= kQuoteDepthLimit)
        level -= kQuoteLevelCycle;
    const std::array<int, 3> deeper = {MultiRefColor1, MultiRefColor2, MultiRefColor3};
    // The background flag is removed from the setting's value, so the result is a plain text
    // colour.
    if (level >= 2 && level <= kQuoteLevelCycle)
        return std::uint32_t(deeper[std::size_t(level - 2)]) & ~CellBackgroundBit;
    return base;
}

// ---- Link finders

bool CTesmoEV::LinkCellOffset(int column, int row, std::uint32_t* offset) const
{
    const CTesmoDoc& doc = Document();
    if (row < 0 || std::uint32_t(row) >= doc.RowCount() || doc.TextLength() == 0)
        return false;
    int beyond = 0;
    const std::uint32_t p = OffsetFromColumnRow(column, row, &beyond, false);
    if (beyond != 0 || p >= doc.TextLength())
        return false;
    *offset = p;
    return true;
}

bool CTesmoEV::FindUrlAt(int column, int row, QString& url, std::uint32_t& start, std::uint32_t& length) const
{
    const CTesmoDoc& doc = Document();
    std::uint32_t p = 0;
    if (!LinkCellOffset(column, row, &p))
        return false;
    const LinkWindow window = CopyLinkWindow(doc, p);
    const auto* units = reinterpret_cast<const char16_t*>(window.text.utf16());
    // The schemes are tried in table order, and the first token that covers the clicked offset is
    // taken.
    for (std::u16string_view scheme : EditorUrlSchemes) {
        const QStringView name(scheme.data(), qsizetype(scheme.size()));
        for (qsizetype hit = window.text.indexOf(name, 0, Qt::CaseInsensitive); hit >= 0;) {
            const qsizetype n = MeasureUrlToken(units + hit, window.text.size() - hit);
            const auto from = std::uint32_t(hit);
            const auto to = std::uint32_t(hit + n);
            // The token's end is exclusive, so a click on the character right behind the URL does
            // not hit it.
            if (from <= window.p && window.p < to) {
                start = window.origin + from;
                url = window.text.mid(hit, n);
                // A URL that runs on past the window is measured whole, so that what is opened or
                // copied is the link itself and not its first few hundred characters.
                if (n >= kUrlTokenReach) {
                    // A hit lies at or before the clicked offset and the window holds 251 units
                    // from there on, so a shorter token was not cut by the window. Longer ones are
                    // measured again from the document, with at most 65536 units.
                    const std::uint32_t reach = std::min<std::uint32_t>(doc.TextLength() - start, kUrlMeasureLimit);
                    const QString rest = doc.GetText(start, reach);
                    const auto* restUnits = reinterpret_cast<const char16_t*>(rest.utf16());
                    qsizetype whole = 0;
                    // A full step of 250 units means that the URL may go on; a shorter one ends
                    // it. A URL of 600 units is measured as 250, 250 and 100.
                    for (qsizetype step = kUrlTokenReach; step >= kUrlTokenReach && whole < rest.size();) {
                        step = MeasureUrlToken(restUnits + whole, rest.size() - whole);
                        whole += step;
                    }
                    url = rest.left(whole);
                }
                length = std::uint32_t(url.size());
                return true;
            }
            // The hits come in ascending order, so once a token ends or starts behind the clicked
            // offset, no later hit of this scheme can cover it.
            if (to > window.p || from > window.p)
                break;
            // The search moves on by at least one unit, so a token measured as empty cannot hold
            // the loop in place.
            hit = window.text.indexOf(name, std::max<qsizetype>(hit + 1, hit + n), Qt::CaseInsensitive);
        }
    }
    return false;
}

// Given an address found by FindAddressAt, returns the whole mailto link when the scheme stands
// directly before it, and otherwise just the address.
QString CTesmoEV::MailtoLinkAround(std::uint32_t start, std::uint32_t length) const
{
    static constexpr QStringView scheme = u"mailto:";
    const CTesmoDoc& doc = Document();
    const auto schemeLength = std::uint32_t(scheme.size());
    if (start < schemeLength
        || doc.GetText(start - schemeLength, schemeLength).compare(scheme, Qt::CaseInsensitive) != 0)
        return doc.GetText(start, length);
    // The link runs on past the address with its "?subject=...&body=..." fields.
    const std::uint32_t from = start - schemeLength;
    const QString rest = doc.GetText(from, std::min<std::uint32_t>(doc.TextLength() - from, kUrlTokenReach));
    const qsizetype n = MeasureUrlToken(reinterpret_cast<const char16_t*>(rest.utf16()), rest.size());
    // The measured link is used only if it reaches past the address; otherwise scheme and address
    // are returned together, so the address is never cut short.
    return n > qsizetype(schemeLength + length) ? rest.left(n) : doc.GetText(from, schemeLength + length);
}

bool CTesmoEV::FindAddressAt(int column, int row, QString& address, std::uint32_t& start, std::uint32_t& length) const
{
    const CTesmoDoc& doc = Document();
    std::uint32_t p = 0;
    if (!LinkCellOffset(column, row, &p))
        return false;
    const LinkWindow window = CopyLinkWindow(doc, p);
    const auto* units = reinterpret_cast<const char16_t*>(window.text.utf16());
    for (qsizetype at = window.text.indexOf(u'@'); at >= 0; at = window.text.indexOf(u'@', at + 1)) {
        qsizetype from = 0;
        qsizetype n = MeasureMailAddressAt(units, window.text.size(), at, &from);
        if (n <= 0)
            continue;
        // Closing dots are dropped before the click is compared with the range, so a click on the
        // full stop behind an address does not hit it.
        if (RemoveTailDot != 0) {
            while (n > 0 && window.text[from + n - 1] == u'.')
                --n;
        }
        if (std::uint32_t(from) <= window.p && window.p < std::uint32_t(from + n)) {
            address = window.text.mid(from, n);
            start = window.origin + std::uint32_t(from);
            length = std::uint32_t(n);
            return true;
        }
    }
    return false;
}

// Finds an id in angle brackets around the click, provided one of the message id fields is named
// before it in the same row. The returned id keeps its brackets, and the range covers them.
bool CTesmoEV::FindMessageIdAt(int column, int row, QString& id, std::uint32_t& start, std::uint32_t& length) const
{
    const CTesmoDoc& doc = Document();
    std::uint32_t p = 0;
    if (!LinkCellOffset(column, row, &p))
        return false;
    const std::uint32_t rowStart = RowStartOffset(std::uint32_t(row));
    // A row continued by a soft wrap lends its next row to the search for ">".
    std::uint32_t searchEnd = RowLastCharOfRow(std::uint32_t(row));
    if (std::uint32_t(row) + 1 < doc.RowCount() && doc.RowFlags() && doc.RowFlags()[row + 1] == 0)
        searchEnd = RowLastCharOfRow(std::uint32_t(row) + 1);
    // The last character's offset becomes an exclusive end, held within the text.
    searchEnd = std::min(searchEnd + 1, doc.TextLength());
    const QString line = doc.GetText(rowStart, searchEnd - rowStart);
    const qsizetype at = qsizetype(p - rowStart);
    const qsizetype open = line.lastIndexOf(u'<', at);
    const qsizetype close = line.indexOf(u'>', at);
    // A "<" at the front of the row is refused too, since nothing stands before it that could name
    // the field. Both searches include the clicked character, so a click on either bracket still
    // counts.
    if (open <= 0 || close < 0 || close < open)
        return false;
    const QStringView before = QStringView(line).left(open);
    if (std::none_of(kMessageIdFields.begin(), kMessageIdFields.end(),
                     [&](QStringView field) { return before.contains(field, Qt::CaseInsensitive); }))
        return false;
    id = line.mid(open, close - open + 1);
    start = rowStart + std::uint32_t(open);
    length = std::uint32_t(close - open + 1);
    return true;
}

// ---- The right-click menu

QString& ClickedMessageId()
{
    // One string serves all editing windows: ShowLinkMenuAt clears and sets it at each click, so
    // its value belongs to the latest click in whichever window that was.
    static QString id;
    return id;
}

namespace {

// Builds one of the link menus from its table; each item carries its command id.
void FillLinkMenu(QMenu& menu, std::span<const MenuEntry> table, const CTesmoEV& window)
{
    FillMenuFromTable(menu, table, [&window](QAction& action, const MenuEntry& entry) {
        action.setIcon(MenuIcon(entry.id));
        bool enabled = true;
        bool checked = false;
        if (window.UpdateCompositionCommand(entry.id, enabled, checked))
            action.setEnabled(enabled);
    });
}

}  // namespace

void CTesmoEV::ShowContextMenuAtCaret()
{
    QPoint point = ColumnRowToPoint(m_caret);
    // A caret scrolled out of view puts the menu at the viewport's top left corner, while the link
    // search still uses the caret's cell.
    if (!viewport()->rect().contains(point))
        point = QPoint(0, 0);
    const QPoint screen = viewport()->mapToGlobal(point);
    if (!ShowLinkMenuAt(m_caret, screen, IsModifierDown(KeyControl)))
        ShowGeneralMenu(screen);
}

// Returns true once a link menu was shown, even if nothing was chosen from it, and false when the
// cell offers no link, so that the caller can show the general menu.
bool CTesmoEV::ShowLinkMenuAt(const TextCell& cell, QPoint screen, bool control)
{
    std::uint32_t p = 0;
    // A click on no character is treated as one at the caret, so a selection around the caret can
    // still supply the text.
    if (!LinkCellOffset(cell.column, cell.row, &p))
        p = std::min(CaretOffset(), Document().TextLength());
    // The offset directly behind the last selected character still counts as inside, as a caret at
    // the selection's end stands there.
    const bool selectionHoldsPoint
        = m_selActive && m_selKind == SelectionCharacters && m_selStart <= p && p <= m_selEnd + 1;
    const QString selection = selectionHoldsPoint ? FittingSelectionText(kLinkSelectionLimit) : QString();

    QString& clickedId = ClickedMessageId();
    // Both results of the previous click are cleared before the finders run, or an old id or link
    // could enable the wrong menu items.
    clickedId.clear();
    m_clickedText.clear();
    QString found;
    std::uint32_t start = 0;
    std::uint32_t length = 0;
    // With a selection the found id is not used: the selection's first line takes its place, and a
    // selection that does not hold the point, or is over 500 units, gives no id at all.
    if (EnableClickableMessageId != 0 && FindMessageIdAt(cell.column, cell.row, found, start, length)) {
        if (!m_selActive)
            clickedId = found;
        else if (!selection.isEmpty())
            clickedId = FirstLine(selection);
    }

    std::span<const MenuEntry> table;
    // An address counts only when nothing is selected or the selection holds the point; the
    // selected text then goes before the address found, so the user can correct what the finder
    // took.
    if (ClickableUrlEmail != 0 && FindAddressAt(cell.column, cell.row, found, start, length)
        && (!m_selActive || !selection.isEmpty())) {
        m_clickedText = selection.isEmpty() ? found : selection;
        if (EnableClickableMessageId != 0 && clickedId.isEmpty() && !selection.isEmpty())
            clickedId = FirstLine(selection);
        table = AddressPopupMenuTable();
    } else if (clickedId.isEmpty() && control && !selection.isEmpty()) {
        clickedId = FirstLine(selection);
    }
    if (table.empty() && !clickedId.isEmpty())
        table = AddressPopupMenuTable();
    // A URL is looked for last, only when neither an address nor an id has already chosen the
    // address menu.
    if (table.empty() && ClickableUrlEmail != 0 && FindUrlAt(cell.column, cell.row, found, start, length)
        && (!m_selActive || !selection.isEmpty())) {
        m_clickedText = selection.isEmpty() ? found : selection;
        table = UrlPopupMenuTable();
    }
    if (table.empty())
        return false;
    // The two tables are told apart by where their entries are stored, so AddressPopupMenuTable
    // must return the same storage at each call.
    const bool addressMenu = table.data() == AddressPopupMenuTable().data();
    QMenu menu(this);
    menu.setObjectName(addressMenu ? u"menu-173"_s : u"menu-220"_s);
    FillLinkMenu(menu, table, *this);
    // The plug-ins may add their items to the menu as loaded.
    FrameMessageTargets& targets = InstalledFrameMessageTargets();
    if (targets.PluginsLoaded()) {
        const int account = InstalledFrameServices() ? InstalledFrameServices()->CurrentAccountIndex() : -1;
        // The plug-ins get the menu's address before it is opened, so items they add can be chosen
        // like the others. The menu is a local, so the address is no longer valid once this
        // function returns.
        targets.DispatchPluginEvent(account, kPluginMenuEvent, addressMenu ? kPluginAddressMenu : kPluginUrlMenu,
                                    reinterpret_cast<qintptr>(&menu));
    }
    const QAction* chosen = menu.exec(screen);
    // A dismissed menu still counts as shown; returning false would open the general menu right
    // after it.
    if (!chosen)
        return true;
    const int id = chosen->data().toInt();
    // Ids that the composition commands do not know, for example those of added items, are sent on
    // as ordinary commands.
    if (!RunCompositionCommand(id))
        InputNeighbours().SendCommand(*this, id);
    return true;
}
