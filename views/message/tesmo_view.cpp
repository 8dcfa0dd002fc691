// The message view: creation, layout, update hints, mail-edit mode and commands.

#include "views/message/tesmo_view.h"

#include "foundation/frame_settings.h"
#include "foundation/mailer_settings.h"
#include "mail/parsed_message_record.h"
#include "platform/beep.h"
#include "resources/string_ids.h"
#include "views/message/message_browser.h"

#include <QApplication>
#include <QClipboard>
#include <QFileInfo>
#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QPointer>
#include <QResizeEvent>

#include <algorithm>
#include <cstdlib>
#include <iterator>

namespace {

// Builds and runs the view that shows or edits one document: an editor, two rulers, an optional
// header bar and an optional browser page inside a single widget. Create makes the font, the ruler
// sizes and the children in that order, and every resize lays the children out again. OnUpdate
// turns document hints into editor and header bar calls, while OnCommand and UpdateCommand offer a
// command to the header bar first, then to the view's own cases, then to the editor or the
// document. This pointer names the mail window's view, which saving and printing treat specially.
CTesmoView* g_mailMessageView = nullptr;

// The commands forwarded to the editor, by the update pattern they follow.
constexpr int kEnableCommands[] = {
    32768,           32769, 32770, 32771,  // line marks: set, next, previous, clear
    32772,           32773, 32774, 32775,  // marked strings: set, next, previous, clear all
    32798,           32799, 32959,         // align right, centre, left
    32826,           32827, 32828,         // insert date, time, a string
    32960,                                 // matching bracket
    33171,           33740,                // the address: to the address book, copy
    kReplaceCommand,
};
// UpdateCommand asks the editor about these and disables them when there is no editor or it gives
// no answer.
constexpr int kEditorElseDisabledCommands[] = {
    32801, 32802,                                            // tabs to blanks and back
    32804, 32805,                                            // append-cut, append-copy
    32816, 32817, 32818, 32819, 32820, 32821, 32822, 32825,  // case, width and kana conversions
    32823, 32824,                                            // split, join lines
    32923, 32924, 33021, 33023, 33024, 33025, 33026,         // paste selected, from the history
    33071, 33072, 33073, 33074, 33166, 33168, 33169,         // reformat and its settings
    33204, 33205, 33207,                                     // maximise view, list, across
    33222,                                                   // select between anchors
    33719,                                                   // copy to the notepad
    34293, 34294, 34295,                                     // reply to, write to this address
    34512, 34513, 34514,                                     // watch, ignore this poster; fetch this id
    34669, 34670,                                            // clear, copy the subject
};
// For these the editor's answer is returned as it is; without one the result is false and the
// caller's state stays untouched.
constexpr int kEditorElseUntouchedCommands[] = {
    34394,                // make the subject
    34400, 34430,         // external editor, HTML editor
    34407, 34408,         // paste, copy with quote marks
    34452, 34453,         // selection end, start/end
    57634, 57635, 57637,  // copy, cut, paste
    57643, 57644,         // undo, redo
};
// UpdateCommand returns false for these and changes nothing, yet OnCommand still forwards them to
// the editor.
constexpr int kNoUpdateCommands[] = {
    32803,  // select all
    32875,
    32876,
    32920,
    33172,  // write to this address
    33221,  // set the anchor
    kCloseWithoutSavingCommand,
    33703,
    33704,  // read mail: next, previous
    33742,
    33743,  // the URL: open in the browser, copy
    33790,
    33791,  // to the message of this id, to those referring to it
    34377,  // context menu
    57636,  // find
};

// These run only in a tesmo document that is not locked for editing; RunNeedsTextCommand makes
// that check before the editor sees the command.
constexpr int kNeedsTextCommands[]
    = {kPgpSignCommand, kPgpEncryptCommand, kPgpSignEncryptCommand, kPgpAttachKeyCommand, kSpellCheckCommand};

// Status panes: enabled in edit mode, asked of the editor, always disabled.
constexpr int kEditModePanes[] = {LinePaneId, ColumnPaneId, ThirdPositionPaneId};
constexpr int kEditorPanes[] = {OverwritePaneId, ReadOnlyPaneId};
constexpr int kDisabledPanes[] = {CaretCodePaneId, FileCodePaneId, LineEndPaneId};

template <typename Table>
bool Contains(const Table& table, int id)
{
    return std::find(std::begin(table), std::end(table), id) != std::end(table);
}

bool IsListMarkCommand(int id)
{
    return (id >= kFirstListMarkCommand && id <= kLastListMarkCommand) || id == kListMarkCommand;
}

const QString* HintText(quintptr arg)
{
    // A hint carries the address of the caller's string as an integer. The string must therefore
    // live until OnUpdate returns, and a zero argument comes out as a null pointer that callers
    // have to test.
    return reinterpret_cast<const QString*>(arg);
}

// Turns a program-wide switch off for a while and puts it back on every exit path.
class SwitchOff {
public:
    // The old value is saved by the initialiser before the body writes 0; the other way round the
    // destructor would restore 0. The object holds a reference, so the switch must outlive it.
    explicit SwitchOff(int& value) : m_value(value), m_saved(value) { m_value = 0; }
    ~SwitchOff() { m_value = m_saved; }
    // A copy would put the saved value back a second time, perhaps after the switch had been
    // changed again.
    SwitchOff(const SwitchOff&) = delete;
    SwitchOff& operator=(const SwitchOff&) = delete;

private:
    int& m_value;
    int m_saved;
};

}  // namespace

ForwardPattern ForwardedCommandPattern(int id)
{
    // The tables are tried in this order and the first that holds the id decides. An id found in
    // none of them is left to the document's own command handling.
    if (Contains(kEnableCommands, id))
        return ForwardPattern::Enable;
    if (Contains(kEditorElseDisabledCommands, id))
        return ForwardPattern::EditorElseDisabled;
    if (Contains(kEditorElseUntouchedCommands, id))
        return ForwardPattern::EditorElseUntouched;
    if (Contains(kNoUpdateCommands, id))
        return ForwardPattern::None;
    return ForwardPattern::NotForwarded;
}

int ViewFontHeight(int storedHeight, int pixelsPerInch)
{
    constexpr int kLargestPointSize = 100;
    constexpr int kPointsPerInch = 72;
    // Magnitudes up to 100 count as points, larger ones as hundredths of the height. At 96 pixels
    // per inch, 12 and -12 both give -(12 * 96 / 72) = -16, and -1600 gives -16 as well. The sign
    // of a larger value is kept, but MakeViewFont uses the magnitude alone.
    if (std::abs(storedHeight) <= kLargestPointSize)
        return -(std::abs(storedHeight) * pixelsPerInch / kPointsPerInch);
    return storedHeight / 100;
}

RulerSizes ComputeRulerSizes(bool figureRuler, int digitWidth, int pixelsPerInchX, int pixelsPerInchY)
{
    // Lengths are kept in tenths of a millimetre: 254 of them to the inch.
    constexpr int kTenthsPerInch = 254;
    constexpr int kTickRulerTenths = 80;
    constexpr int kFigureMarginTenths = 15;
    constexpr int kFigureDigits = 5;
    constexpr int kColumnRulerTenths = 39;
    constexpr int kMostInverseSteps = 10;

    RulerSizes sizes;
    sizes.lineRulerTenths = kTickRulerTenths;
    // Without the figure ruler, or with a resolution of zero, the tick ruler's width stands; the
    // second test also keeps the division below from dividing by zero.
    if (figureRuler && pixelsPerInchX > 0) {
        const int pixels = pixelsPerInchX * kFigureMarginTenths / kTenthsPerInch + kFigureDigits * digitWidth;
        // The tenths whose forward conversion gives exactly these pixels, when a few steps find it.
        int tenths = pixels * kTenthsPerInch / pixelsPerInchX;
        // Integer division loses remainders, so the first guess can fall short. With 96 pixels per
        // inch and digits 8 wide, pixels is 5 + 40 = 45 and the guess is 119, which converts
        // forward to 44; one step up, 120 gives 45 and the loop ends. If no step matches, the last
        // value tried is used.
        for (int step = 0; step < kMostInverseSteps; ++step) {
            const int forward = pixelsPerInchX * tenths / kTenthsPerInch;
            if (forward == pixels)
                break;
            tenths += forward < pixels ? 1 : -1;
        }
        sizes.lineRulerTenths = tenths;
    }
    // One pixel is added to both converted sizes. At 96 pixels per inch the column ruler is 96 *
    // 39 / 254 + 1 = 15 high, and the tick ruler 96 * 80 / 254 + 1 = 31 wide.
    sizes.columnRulerHeight = pixelsPerInchY * kColumnRulerTenths / kTenthsPerInch + 1;
    sizes.lineRulerPixels = pixelsPerInchX * sizes.lineRulerTenths / kTenthsPerInch + 1;
    return sizes;
}

CTesmoView* MailMessageView()
{
    return g_mailMessageView;
}

// ---- Creation and destruction

std::unique_ptr<CTesmoView> CTesmoView::Create(ViewDocument& document, QWidget* parent)
{
    // A document without a row table gets no view: the caller receives null and no widget has been
    // made.
    if (!document.HasRowTable())
        return nullptr;
    std::unique_ptr<CTesmoView> view(new CTesmoView(document, parent));
    // The font has to come first, because ComputeRulers measures its digits in m_viewFont.
    view->MakeViewFont();
    view->ComputeRulers();
    view->CreateChildren();
    view->m_created = true;
    return view;
}

CTesmoView::CTesmoView(ViewDocument& document, QWidget* parent) : QWidget(parent), m_document(document)
{
    setFocusPolicy(Qt::StrongFocus);
}

CTesmoView::~CTesmoView()
{
    // The neighbours hear of the end first, while the view and its children are still whole.
    TheMessageViewNeighbours().ForgetView(this);
    CloseBrowser(true);
    // Only the view that holds the global pointer clears it, so closing a different view leaves
    // MailMessageView as it was.
    if (g_mailMessageView == this) {
        g_mailMessageView = nullptr;
        // The page file of the HTML display goes with the mail window's view.
        DeletePreviewFile();
    }
    // The children go before the widget base deletes their windows.
    m_headerBar.reset();
    m_lineRuler.reset();
    m_columnRuler.reset();
    m_editor.reset();
}

void CTesmoView::MakeViewFont()
{
    const ViewDocument::FontDescription description = m_document.DisplayFont();
    QFont font;
    if (!description.face.isEmpty())
        font.setFamily(description.face);
    const int height = ViewFontHeight(description.height, TheMessageViewNeighbours().ScreenPixelsPerInchY());
    // The sign is dropped because setPixelSize takes a positive size. A height of 0 leaves the
    // font at its default size.
    if (height != 0)
        font.setPixelSize(std::abs(height));
    // Both scales run from 100 (thin) to 900 (black); 0 leaves the default.
    if (description.weight > 0)
        font.setWeight(QFont::Weight(std::clamp(description.weight, 100, 900)));
    font.setItalic(description.italic);
    m_viewFont = font;
    setFont(font);
    // QFontInfo reports the family really in use, so the flag describes a substitute font when the
    // requested face is not installed.
    const bool japanese = QFontDatabase::writingSystems(QFontInfo(font).family()).contains(QFontDatabase::Japanese);
    m_document.SetJapaneseFontFlag(japanese);
}

void CTesmoView::ComputeRulers()
{
    const QFontMetrics metrics(m_viewFont);
    // A variable-pitch font's average width says little of its digits: measure "0" instead.
    const int digitWidth
        = QFontInfo(m_viewFont).fixedPitch() ? metrics.averageCharWidth() : metrics.horizontalAdvance(QLatin1Char('0'));
    const MessageViewNeighbours& neighbours = TheMessageViewNeighbours();
    m_rulers = ComputeRulerSizes(FigureRuler != 0, digitWidth, neighbours.ScreenPixelsPerInchX(),
                                 neighbours.ScreenPixelsPerInchY());
}

void CTesmoView::CreateChildren()
{
    // The editor and both rulers exist only when the mode word is 1 and a parts factory is set.
    // Code elsewhere in the view therefore tests each child for null before using it, and its
    // widget as well.
    if (m_document.ModeWord() == 1 && TheMessageViewParts()) {
        m_editor = TheMessageViewParts()->CreateEditor(m_document, this);
        MessageViewChildren& children = TheMessageViewChildren();
        m_columnRuler = children.CreateColumnRuler(m_document, this);
        m_lineRuler = children.CreateLineRuler(m_document, this);
        if (m_editor && m_editor->Widget())
            m_editor->Widget()->show();
        if (m_columnRuler && m_columnRuler->Widget())
            m_columnRuler->Widget()->setVisible(DisplayRulerBar != 0);
        // The line ruler is shown whatever DisplayLineBar says; with the setting off,
        // LayOutChildren shrinks it to an empty rectangle.
        if (m_lineRuler && m_lineRuler->Widget())
            m_lineRuler->Widget()->show();
    }
    if (m_document.IsTesmoDocument()) {
        // Without a header bar the view goes on without one.
        m_headerBar = TheMessageViewChildren().CreateHeaderBar(m_document, this);
        if (m_headerBar && m_headerBar->Widget()) {
            // The bar's own height is stored apart from the whole area's height, so that
            // RelayoutHeaderArea can add a new offset to it without the old offset being counted
            // twice.
            m_headerBarHeight = m_headerBar->ClientHeight();
            m_headerAreaHeight = m_headerBarHeight + m_headerBar->GetViewOffsetForLayout();
            m_headerBar->Widget()->setVisible(!m_document.IsPlainFileDocument());
        } else {
            // A bar without a widget is dropped, so from here on a non-null m_headerBar has had a
            // widget.
            m_headerBar.reset();
        }
        setFocus();
    } else {
        // A view on any other kind of document starts read-only, and so outside mail-edit mode.
        // The first one created becomes the mail window's view, and later ones do not replace it
        // while it lives.
        m_document.SetReadOnlyWord(true);
        if (!g_mailMessageView)
            g_mailMessageView = this;
    }
}

bool CTesmoView::IsEditMode() const
{
    return m_document.ModeWord() == 1;
}

bool CTesmoView::IsMailEditMode() const
{
    // Mail-edit mode is not stored anywhere: it holds while a document that is not a tesmo
    // document has its read-only word cleared.
    return !m_document.IsTesmoDocument() && !m_document.ReadOnlyWord();
}

ViewEditor* CTesmoView::EditModeEditor() const
{
    // Callers get the mode check and the editor in one answer and need to test for null only. Null
    // means either that the mode word is not 1 or that no editor was made.
    return IsEditMode() ? m_editor.get() : nullptr;
}

void CTesmoView::Repaint()
{
    update();
}

// ---- Layout

void CTesmoView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    LayOutChildren(event->size().width(), event->size().height());
}

void CTesmoView::RelayoutHeaderArea()
{
    // The offset is asked for again because it can change while the bar's own height, taken at
    // creation, is kept.
    if (m_headerBar)
        m_headerAreaHeight = m_headerBarHeight + m_headerBar->GetViewOffsetForLayout();
    LayOutChildren(width(), height());
}

void CTesmoView::LayOutChildren(int cx, int cy)
{
    if (!IsEditMode())
        return;
    const bool headerShown = m_document.IsTesmoDocument() && !m_document.IsPlainFileDocument();
    // These three are the room taken at the top by the header and the column ruler, and at the
    // left by the line ruler. With h = 90, c = 15 and l = 46 in a window of 800 by 600, the editor
    // runs from (46, 105) to (800, 600). A plain file's header bar is hidden, so h is 0 and the
    // rest moves up.
    const int h = headerShown ? m_headerAreaHeight : 0;
    const int c = DisplayRulerBar != 0 ? m_rulers.columnRulerHeight : 0;
    const int l = DisplayLineBar != 0 ? m_rulers.lineRulerPixels : 0;
    // Rectangles as (left, top, right, bottom).
    const auto place = [](QWidget* widget, int left, int top, int right, int bottom) {
        if (!widget)
            return;
        // A window smaller than its bars would give negative sizes; they are cut to 0.
        widget->setGeometry(QRect(left, top, std::max(0, right - left), std::max(0, bottom - top)));
        widget->update();
    };
    if (m_editor)
        place(m_editor->Widget(), l, h + c, cx, cy);
    if (m_headerBar)
        place(m_headerBar->Widget(), 0, 0, cx, m_headerAreaHeight);
    if (m_columnRuler) {
        // A ruler that is switched off gets an empty rectangle as well, so it covers nothing even
        // where its widget counts as visible.
        if (DisplayRulerBar != 0)
            place(m_columnRuler->Widget(), 0, h, cx, h + c);
        else
            place(m_columnRuler->Widget(), 0, h, 0, h);
    }
    if (m_lineRuler) {
        if (DisplayLineBar != 0)
            place(m_lineRuler->Widget(), 0, h + c, l, cy);
        else
            place(m_lineRuler->Widget(), 0, 0, 0, 0);
    }
    if (m_browser) {
        // The browser page comes last and is raised, so that it lies over the editor and rulers
        // just placed.
        PlaceBrowser();
        m_browser->raise();
    }
}

void CTesmoView::focusInEvent(QFocusEvent* event)
{
    QWidget::focusInEvent(event);
    // The view itself accepts focus but does no typing, so focus is passed on to the editor's
    // widget when there is one.
    if (ViewEditor* editor = EditModeEditor(); editor && editor->Widget())
        editor->Widget()->setFocus();
}

// ---- Showing messages

void CTesmoView::ShowMessageText(const QString& text, int headerLines, bool flag)
{
    (void)flag;
    m_convertedText = false;
    if (m_editor) {
        // While a mail's header may be edited, the editor is told of no header rows, whereas the
        // document below still records the real number.
        const bool headerEditable = IsMailEditMode() && EnableHeaderEdit != 0;
        m_editor->ReplaceAllText(text, headerEditable ? 0 : headerLines);
    }
    m_document.SetMessagePosition(0);
    // The word holds the header's row count plus one, so 7 header lines are stored as 8 and 0 is
    // left to mean no header. SaveEditedMessageToFolder relies on that zero.
    m_document.SetHeaderRowWord(headerLines > 0 ? static_cast<std::uint32_t>(headerLines) + 1 : 0);
}

void CTesmoView::ShowMessageText(const QString& text, int headerLines, const ShownMessage& shown)
{
    // The identity is set before the text goes in, so that code running during the replacement
    // already finds the new message. The overload without an identity leaves m_shown as it is.
    m_shown = shown;
    ShowMessageText(text, headerLines);
}

void CTesmoView::ClearMessage()
{
    m_convertedText = false;
    // The identity goes together with the text, so that a later save cannot name the message that
    // has left the view.
    m_shown = ShownMessage();
    if (m_editor)
        m_editor->ReplaceAllText(QString(), 0);
    m_document.SetMessagePosition(0);
    m_document.SetHeaderRowWord(0);
    // The focus stays where it is, but the emptied view is its editor again: a page closed here
    // would otherwise leave every later message in a hidden editor.
    CloseBrowser(true);
    ShowEditorChildren();
}

// ---- Update hints

void CTesmoView::OnUpdate(int hint, quintptr arg)
{
    // What arg holds depends on the hint: the address of an int for settings, the address of a
    // string for text, or a plain text offset for deletions. The editor is null outside edit mode,
    // and most of the cases then just repaint or return.
    ViewEditor* editor = EditModeEditor();
    switch (hint) {
    case UpdateHintBind:
        if (editor) {
            // The editor needs the current row tables before it lays out the whole text. A rebind
            // takes the tables too but asks for no new layout.
            editor->TakeRowTables();
            editor->LayoutRange(0, m_document.TextLength());
        }
        Repaint();
        return;
    case UpdateHintRebind:
        if (editor)
            editor->TakeRowTables();
        Repaint();
        return;
    case UpdateHintSettings: {
        // A null address or a zero flag means that the settings changed but the font did not, so
        // the font is kept and the ruler sizes alone are computed again.
        const int* flagWord = reinterpret_cast<const int*>(arg);
        const bool remake = flagWord && *flagWord != 0;
        if (remake)
            MakeViewFont();
        ComputeRulers();
        if (editor) {
            editor->BindDocumentState(true);
            if (m_columnRuler)
                m_columnRuler->ReloadSettings();
            if (m_lineRuler)
                m_lineRuler->ReloadSettings();
        }
        // A new font can change the rulers' sizes, so both are applied again; each call also lays
        // the children out with the new m_rulers.
        if (remake) {
            ApplyLineRulerSetting();
            ApplyColumnRulerSetting();
        }
        Repaint();
        return;
    }
    case UpdateHintRelayout:
        if (m_document.IsTesmoDocument() && m_headerBar)
            m_headerBar->ReloadFields();
        if (editor)
            editor->Redraw();
        Repaint();
        return;
    case UpdateHintReset:
        if (editor)
            editor->BindDocumentState(false);
        Repaint();
        return;
    case UpdateHintAppendText: {
        // Missing or empty text is ignored. Otherwise it goes in at the document's end, not at the
        // caret.
        const QString* text = HintText(arg);
        if (editor && text && !text->isEmpty())
            editor->InsertText(m_document.TextLength(), *text, true, true);
        return;
    }
    case UpdateHintAppendPending:
    case UpdateHintFillPending: {
        // Filling a new message in bulk leaves the caret where it is.
        const int count = m_document.PendingInsertCount();
        const QString* text = HintText(arg);
        if (editor && count >= 1 && text)
            editor->InsertText(m_document.TextLength(), text->left(count), true, hint == UpdateHintAppendPending);
        return;
    }
    case UpdateHintDeletePending:
    case UpdateHintDeletePendingQuiet: {
        // Here arg is the offset where the deletion starts, and the length comes from the
        // document. The quiet hint differs only in the last argument handed to the editor.
        const int count = m_document.PendingDeleteCount();
        if (editor && count >= 1)
            editor->DeleteText(static_cast<std::uint32_t>(arg), static_cast<std::uint32_t>(count),
                               hint == UpdateHintDeletePending);
        return;
    }
    default:
        break;
    }
    // These hints are meant for the header bar, which only a tesmo document has; a mail view just
    // repaints. Hints outside the range that no case above took also end in a repaint.
    if (hint >= UpdateHintCompositionFirst && hint <= UpdateHintCompositionLast) {
        if (!m_document.IsTesmoDocument()) {
            Repaint();
            return;
        }
        const QString* text = HintText(arg);
        OnHeaderBarHint(hint, text ? *text : QString());
        return;
    }
    Repaint();
}

void CTesmoView::OnHeaderBarHint(int hint, const QString& text)
{
    ViewEditor* editor = EditModeEditor();
    switch (hint) {
    case UpdateHintAppendTo:
        if (m_headerBar)
            m_headerBar->AppendToField(kHeaderToField, text, true);
        return;
    case UpdateHintAppendSubject:
        if (m_headerBar)
            m_headerBar->AppendToField(kHeaderSubjectField, text, false);
        return;
    case UpdateHintInsertAtEnd:
    case UpdateHintInsertBeforeSignature:
    case UpdateHintInsertAtCaret: {
        if (!editor || text.isEmpty())
            return;
        // The end of the text is the fallback offset. In a text of 500 characters with a signature
        // of 40, inserting before the signature gives 460; with no signature, no header bar or a
        // length beyond the text, the offset stays 500.
        const std::uint32_t length = m_document.TextLength();
        std::uint32_t offset = length;
        if (hint == UpdateHintInsertAtCaret) {
            offset = editor->CaretOffset();
        } else if (hint == UpdateHintInsertBeforeSignature && m_headerBar) {
            QString whole;
            if (m_document.GetWholeText(whole)) {
                const int signature = m_headerBar->SignatureLengthAtEnd(whole);
                if (signature >= 1 && static_cast<std::uint32_t>(signature) <= length)
                    offset = length - static_cast<std::uint32_t>(signature);
            }
        }
        editor->InsertWithUndo(offset, text);
        return;
    }
    case UpdateHintAppendCc:
    case UpdateHintAppendBcc:
        if (m_headerBar) {
            m_headerBar->AppendToField(hint == UpdateHintAppendCc ? kHeaderCcField : kHeaderBccField, text, true);
            m_headerBar->RelayoutRows();
        }
        return;
    case UpdateHintClearSubject:
        if (m_headerBar)
            m_headerBar->SetFieldText(kHeaderSubjectField, QString());
        return;
    case UpdateHintCopySubject:
        if (m_headerBar)
            QGuiApplication::clipboard()->setText(m_headerBar->FieldText(kHeaderSubjectField));
        return;
    default:
        return;
    }
}

// ---- Mail-edit mode

bool CTesmoView::SaveEditedMessageToFolder()
{
    // Only the mail window's view in mail-edit mode has something to write back. This makes the
    // call harmless from OnActivateView, which makes it whenever that view loses its place.
    if (g_mailMessageView != this || !IsMailEditMode())
        return false;
    MessageViewNeighbours& neighbours = TheMessageViewNeighbours();
    if (neighbours.IsImap4Account()) {
        platform::RefusalBeep();
        return false;
    }
    // The text goes back into the message it was shown from, never into whatever row the list's
    // selection or focus has moved to since.
    if (!neighbours.ListExists() || !m_shown.IsValid())
        return false;
    QString text;
    // An emptied editor is never written back, so the stored message keeps its text.
    if (!m_document.GetWholeText(text) || text.isEmpty())
        return false;
    // With header editing on, the stored header may be about to change, so the folder's thread
    // index file is deleted before the message is replaced.
    if (EnableHeaderEdit != 0)
        neighbours.DeleteThreadIndexFile(m_shown.folder);
    return neighbours.ReplaceStoredMessage(m_shown, text, EnableHeaderEdit != 0, m_document.HeaderRowWord() != 0);
}

void CTesmoView::MarkShownMessageModified()
{
    if (g_mailMessageView != this || IsMailEditMode())
        return;
    // Header editing is off for the whole trip into mail-edit mode and back, and the setting
    // returns when the function ends.
    const SwitchOff headerEditOff(EnableHeaderEdit);
    MessageViewNeighbours& neighbours = TheMessageViewNeighbours();
    neighbours.SetMailEditMode(true);
    // The flag is set between the two mode switches, while the view is in mail-edit mode.
    m_document.SetModifiedFlag(true);
    neighbours.SetMailEditMode(false);
}

// ---- Other operations

void CTesmoView::AddAttachments(const QStringList& paths)
{
    if (m_document.IsTesmoDocument() && !m_document.IsPlainFileDocument() && m_headerBar)
        m_headerBar->AddAttachments(paths);
    else
        platform::RefusalBeep();
}

void CTesmoView::ApplyFolderDisplaySettings(const QString& folder)
{
    m_document.ApplyFolderDisplaySettings(folder, false);
}

void CTesmoView::UpdateWrapColumnFromWidth()
{
    if (!m_document.IsTesmoDocument())
        FollowWindowWidth(EnableMailViewReturning != 0);
}

void CTesmoView::UpdateFileWrapColumnFromWidth()
{
    // Plain files follow the window by a setting of their own, apart from the one for mail. A
    // tesmo document that is not a plain file follows neither.
    if (m_document.IsTesmoDocument() && m_document.IsPlainFileDocument())
        FollowWindowWidth(EnableEditViewReturning != 0);
}

// The document wraps at the editor's width while following is on, else at its own column.
void CTesmoView::FollowWindowWidth(bool follow)
{
    if (!follow) {
        m_document.SetWindowWrapColumn(0);
        m_document.ReloadEditorSettings(0, false);
        return;
    }
    if (!m_editor)
        return;
    const std::uint32_t column = m_editor->GetWindowWrapColumn();
    // An unknown or unchanged column ends here, so a resize that leaves the wrap at 80 costs no
    // reload, while a move from 80 to 84 stores 84 and reloads the settings.
    if (column == 0 || column == m_document.WindowWrapColumn())
        return;
    m_document.SetWindowWrapColumn(column);
    m_document.ReloadEditorSettings(0, false);
}

bool CTesmoView::UsesSmoothScroll() const
{
    // The program-wide switch overrules everything. When it is on, a mail view scrolls smoothly
    // and a tesmo document decides for itself.
    if (SmoothScroll == 0)
        return false;
    return !m_document.IsTesmoDocument() || m_document.UsesSmoothScroll();
}

void CTesmoView::RestoreCaret()
{
    if (ViewEditor* editor = EditModeEditor())
        editor->RestoreCaret();
}

bool CTesmoView::GetContextMenuPoint(QPoint& point) const
{
    ViewEditor* editor = EditModeEditor();
    if (!editor || !editor->Widget())
        return false;
    // The caret's place is relative to the editor's widget, while a menu needs screen coordinates.
    // On a false return the caller's point has not been changed.
    point = editor->Widget()->mapToGlobal(editor->CaretPoint());
    return true;
}

int CTesmoView::PlayMacroOperation(int kind, int command, const QByteArray& data)
{
    ViewEditor* editor = EditModeEditor();
    return editor ? editor->PlayMacroOperation(kind, command, data) : 0;
}

void CTesmoView::RedrawRuler()
{
    if (IsEditMode() && m_columnRuler && DisplayRulerBar != 0)
        m_columnRuler->RepaintNow();
}

void CTesmoView::RepaintColumnRuler()
{
    // Unlike RedrawRuler, this repaints without looking at DisplayRulerBar.
    if (IsEditMode() && m_columnRuler)
        m_columnRuler->RepaintNow();
}

void CTesmoView::RepaintLineRuler()
{
    if (IsEditMode() && m_lineRuler && DisplayLineBar != 0)
        m_lineRuler->RepaintNow();
}

void CTesmoView::SetRulerCaretColumn(int column)
{
    (void)column;  // the ruler reads the caret column itself when it repaints
    if (IsEditMode() && m_columnRuler && DisplayRulerBar != 0)
        m_columnRuler->RepaintNow();
}

void CTesmoView::MoveRulerMarks(int column, int row)
{
    if (!IsEditMode())
        return;
    if (m_columnRuler && DisplayRulerBar != 0)
        m_columnRuler->MarkCaret(column);
    if (m_lineRuler && DisplayLineBar != 0)
        m_lineRuler->MarkCaret(row);
}

void CTesmoView::ScrollLineRulerRows(int rows)
{
    if (IsEditMode() && m_lineRuler && DisplayLineBar != 0)
        m_lineRuler->ScrollRows(rows);
}

void CTesmoView::ScrollLineRulerPixels(int pixels, int row)
{
    if (IsEditMode() && m_lineRuler && DisplayLineBar != 0)
        m_lineRuler->ScrollPixels(pixels, row);
}

void CTesmoView::ApplyColumnRulerSetting()
{
    LayOutChildren(width(), height());
    // While a browser page is shown the ruler stays hidden even if its setting is on. The layout
    // above still runs, so its rectangle is right when it appears again.
    if (m_columnRuler && m_columnRuler->Widget())
        m_columnRuler->Widget()->setVisible(DisplayRulerBar != 0 && m_browserPageKind == 0);
}

void CTesmoView::ApplyLineRulerSetting()
{
    LayOutChildren(width(), height());
    if (m_lineRuler && m_lineRuler->Widget())
        m_lineRuler->Widget()->setVisible(DisplayLineBar != 0 && m_browserPageKind == 0);
}

void CTesmoView::ToggleRuler(bool columnRuler)
{
    if (!IsEditMode())
        return;
    // This refers to the program-wide setting itself, so flipping it holds for all views; the
    // others are told further down. Any value other than 0 counts as on and becomes 0.
    int& setting = columnRuler ? DisplayRulerBar : DisplayLineBar;
    setting = setting != 0 ? 0 : 1;
    ViewRuler* ruler = columnRuler ? m_columnRuler.get() : m_lineRuler.get();
    if (ruler && ruler->Widget())
        ruler->Widget()->setVisible(setting != 0);
    LayOutChildren(width(), height());
    TheMessageViewNeighbours().ApplyRulerSettingToOtherViews(this, columnRuler);
    RestoreCaret();
    // Showing or hiding the line ruler moves the editor's left edge, so the column ruler has to be
    // drawn again to match the text below it.
    if (!columnRuler && m_columnRuler && DisplayRulerBar != 0)
        m_columnRuler->RepaintNow();
}

void CTesmoView::GetAddressFields(ParsedMessageRecord& record) const
{
    const auto copy = [this](int list, int& count, QString* entries) {
        const QStringList addresses = m_document.AddressList(list);
        // The count is capped at the record's room, which keeps the loop inside the array.
        // Addresses beyond it are left out, and entries past the count keep their old contents.
        count = static_cast<int>(std::min<qsizetype>(addresses.size(), ParsedMessageRecord::kMaxAddresses));
        for (int i = 0; i < count; ++i)
            entries[i] = addresses[i];
    };
    if (!m_document.IsTesmoDocument()) {
        // A mail view reports no addresses: the counts become 0 and the arrays are left alone, so
        // callers must go by the counts.
        record.replyToCount = record.toCount = record.ccCount = record.bccCount = 0;
        return;
    }
    copy(kReplyToList, record.replyToCount, record.replyTo);
    copy(kToList, record.toCount, record.to);
    copy(kCcList, record.ccCount, record.cc);
    copy(kBccList, record.bccCount, record.bcc);
}

void CTesmoView::SetAddressFields(const ParsedMessageRecord& record)
{
    // A plug-in's count is not trusted beyond the record's room.
    const auto list = [](int count, const QString* entries) {
        QStringList addresses;
        for (int i = 0; i < std::clamp(count, 0, ParsedMessageRecord::kMaxAddresses); ++i)
            addresses.append(entries[i]);
        return addresses;
    };
    m_document.SetAddressList(kReplyToList, list(record.replyToCount, record.replyTo));
    m_document.SetAddressList(kToList, list(record.toCount, record.to));
    m_document.SetAddressList(kCcList, list(record.ccCount, record.cc));
    m_document.SetAddressList(kBccList, list(record.bccCount, record.bcc));
    // The bar reads its fields again once all four lists are in the document, so it does not show
    // a mixture of old and new addresses.
    if (m_document.IsTesmoDocument() && m_headerBar)
        m_headerBar->ReloadFields();
}

void CTesmoView::PostCloseWithoutSaving()
{
    if (!m_document.CloseWithoutSaving())
        return;
    // The command is queued and runs after the caller has returned to the event loop. The view may
    // be gone by then, and the guarded pointer is null in that case.
    QPointer<CTesmoView> self(this);
    QMetaObject::invokeMethod(
        this,
        [self] {
            if (self && self->m_editor)
                self->m_editor->RunCommand(kCloseWithoutSavingCommand);
        },
        Qt::QueuedConnection);
}

bool CTesmoView::ReplaceFirstToken(QString& text, const QString& token, const QString& value)
{
    // An empty token would be found at position 0 and the value would be put in front of the text.
    // Only the first match is replaced: "%1" with "X" turns "a%1b%1" into "aXb%1".
    if (token.isEmpty())
        return false;
    const qsizetype at = text.indexOf(token);
    if (at < 0)
        return false;
    text.replace(at, token.size(), value);
    return true;
}

void CTesmoView::OnActivateView(bool activate, CTesmoView* activated, CTesmoView* deactivated)
{
    MessageViewNeighbours& neighbours = TheMessageViewNeighbours();
    // One call can concern two views, so each branch also checks that this view is the one meant.
    if (!activate && deactivated == this) {
        constexpr int kCtrlTabsThatKeepThePrevious = 2;
        // The view is remembered as the previous one only while the Ctrl+Tab count is below 2, so
        // a longer run of switching keeps the one remembered earlier.
        if (m_document.IsTesmoDocument() && neighbours.CtrlTabCount() < kCtrlTabsThatKeepThePrevious)
            neighbours.RememberPreviousCompositionView(this);
        // An edited message is written back before another view takes over.
        if (g_mailMessageView == this)
            SaveEditedMessageToFolder();
        return;
    }
    if (!activate || activated != this)
        return;
    if (m_document.IsTesmoDocument()) {
        neighbours.SelectDocumentTab(&m_document);
        if (IsEditMode())
            neighbours.UpdateCodePanes(m_document);
        neighbours.OnViewActivated(true);
    } else {
        neighbours.SelectDocumentTab(nullptr);
        neighbours.OnViewActivated(false);
        neighbours.UpdatePositionDisplay();
        neighbours.UpdateUnreadCountDisplay();
    }
    m_document.PublishJapaneseFontFlag();
}

// ---- Commands

void CTesmoView::ToggleWriteProtection()
{
    // The command is recorded before any check, so a macro also contains a toggle that is refused
    // here.
    TheMessageViewNeighbours().RecordMacroCommand(kMacroCommandKind, kWriteProtectCommand);
    if (!m_document.IsTesmoDocument())
        return;
    // A locked document may go from writable to read-only, but not back.
    if (m_document.IsLocked() && m_document.ReadOnlyWord()) {
        platform::RefusalBeep();
        return;
    }
    m_document.SetReadOnlyWord(!m_document.ReadOnlyWord());
    if (m_document.IsPlainFileDocument())
        OnUpdate(UpdateHintRepaint, 0);
}

void CTesmoView::ShowProperties()
{
    ViewPropertyValues values;
    values.path = m_document.PathName();
    // A document without a path is listed under its title, others under the file name without its
    // folders.
    values.name = values.path.isEmpty() ? m_document.Title() : QFileInfo(values.path).fileName();
    values.editSize = m_document.TextLength();
    // Outside edit mode these four values keep the defaults they were constructed with.
    if (ViewEditor* editor = EditModeEditor()) {
        values.characterCode = static_cast<int>(m_document.CharacterCode());
        values.lineEnd = static_cast<int>(m_document.LineEndKind());
        values.rows = static_cast<int>(editor->RowCount());
        values.logicalLines = static_cast<int>(editor->LogicalLineCount());
    }
    TheMessageViewChildren().ShowPropertiesDialog(values, this);
}

// Several selected messages print together through the main frame; a collection view made for
// that hands its print command to the reading view when composition windows live inside the
// main window.
void CTesmoView::PrintOrPreview(bool preview)
{
    MessageViewNeighbours& neighbours = TheMessageViewNeighbours();
    MessageViewChildren& children = TheMessageViewChildren();
    CTesmoView* const mailView = MailMessageView();
    if (mailView == this && neighbours.SelectedMessageCount() > 1) {
        neighbours.PrintSelectedMessages(preview);
        return;
    }
    if (!preview) {
        // The test against this keeps the mail view from posting the command to itself for ever.
        // The call is queued with the mail view as its context, so Qt drops it if that view is
        // destroyed first.
        if (EnEditFrame == 0 && m_printCollection && mailView && mailView != this) {
            QMetaObject::invokeMethod(
                mailView, [mailView] { mailView->OnCommand(kPrintCommand); }, Qt::QueuedConnection);
            return;
        }
        children.PrintView(*this, false);
        return;
    }
    // The composition frame's preview is used only when such frames are in use and this is not the
    // mail view; every other preview goes to PrintView.
    if (EnEditFrame != 0 && mailView != this && neighbours.HasActiveCompositionView(this)) {
        children.PreviewInCompositionFrame(*this);
        return;
    }
    children.PrintView(*this, true);
}

bool CTesmoView::RunNeedsTextCommand(int id)
{
    // A refusal also returns true: the command counts as handled and goes no further.
    if (!m_document.IsTesmoDocument() || m_document.IsEditLocked(true))
        return true;
    if (ViewEditor* editor = EditModeEditor())
        editor->RunCommand(id);
    return true;
}

bool CTesmoView::OnCommand(int id)
{
    // The header bar's buttons, layouts and pickers are its own.
    if (m_headerBar && m_headerBar->RunCommand(id))
        return true;
    ViewEditor* editor = EditModeEditor();
    switch (id) {
    case kWriteProtectCommand:
        ToggleWriteProtection();
        return true;
    case kPropertiesCommand:
        ShowProperties();
        return true;
    case kPageLayoutCommand:
        // The macro gets the command only if the dialog reports success, so a cancelled one leaves
        // no trace.
        if (TheMessageViewChildren().RunPageLayoutDialog(this))
            TheMessageViewNeighbours().RecordMacroCommand(kMacroCommandKind, id);
        return true;
    case kPrintCommand:
    case kPrintPreviewCommand:
        PrintOrPreview(id == kPrintPreviewCommand);
        return true;
    case kColumnRulerCommand:
    case kLineRulerCommand:
        ToggleRuler(id == kColumnRulerCommand);
        return true;
    case kFindNextCommand:
    case kFindPreviousCommand:
        if (editor) {
            // With Ctrl held down, the selection becomes the text to find before the search
            // starts. The two plain commands further down neither look at Ctrl nor move the focus.
            if (QGuiApplication::keyboardModifiers() & Qt::ControlModifier)
                editor->TakeSelectionAsFindText();
            if (editor->Widget())
                editor->Widget()->setFocus();
            editor->FindNext(id == kFindNextCommand);
        }
        return true;
    case kFindNextPlainCommand:
    case kFindPreviousPlainCommand:
        if (editor)
            editor->FindNext(id == kFindNextPlainCommand);
        return true;
    case kFindBoxCommand:
        TheMessageViewNeighbours().FocusFindBox(EnEditFrame != 0);
        return true;
    case kDoNothingCommand:
        return true;
    case kBrowserFocusCommand:
        if (m_browser)
            m_browser->setFocus();
        return true;
    case kJumpCommand:
        if (editor)
            editor->RunCommand(id);
        return true;
    case kReplaceCommand:
        // Replacing is also in the table of enabled commands, but this case comes first and keeps
        // it from running in a mail view.
        if (editor && m_document.IsTesmoDocument())
            editor->RunCommand(id);
        return true;
    default:
        break;
    }
    if (IsListMarkCommand(id)) {
        // List marks go to the message list from a mail view alone. Elsewhere the command is
        // swallowed.
        if (editor && !m_document.IsTesmoDocument())
            TheMessageViewNeighbours().SendCommandToList(id);
        return true;
    }
    if (Contains(kNeedsTextCommands, id))
        return RunNeedsTextCommand(id);
    // Commands in none of the tables belong to the document, whose answer is returned. All others,
    // including those without an update pattern, go to the editor below.
    if (ForwardedCommandPattern(id) == ForwardPattern::NotForwarded)
        return m_document.RunDocumentCommand(id);
    if (editor)
        editor->RunCommand(id);
    return true;
}

bool CTesmoView::UpdateCommand(int id, CommandUpdate& update)
{
    // The bar works on copies, so an answer of false leaves the caller's state as it was for the
    // checks that follow.
    if (bool enabled = update.enabled, checked = update.checked;
        m_headerBar && m_headerBar->UpdateCommand(id, enabled, checked)) {
        update.enabled = enabled;
        update.checked = checked;
        return true;
    }
    ViewEditor* editor = EditModeEditor();
    // The editor is asked through copies in the same way, and a missing editor counts as no
    // answer.
    const auto askEditor = [&update, editor, id] {
        bool enabled = update.enabled;
        bool checked = update.checked;
        if (!editor || !editor->UpdateCommand(id, enabled, checked))
            return false;
        update.enabled = enabled;
        update.checked = checked;
        return true;
    };
    switch (id) {
    case kWriteProtectCommand:
        if (m_document.IsTesmoDocument()) {
            update.enabled = true;
            update.checked = m_document.ReadOnlyWord();
            // Plug-ins hear of this only when a menu is being shown, not at other updates of the
            // command's state.
            if (update.menuShown)
                TheMessageViewNeighbours().PluginMenuEvent(kPluginMenuWriteProtect);
        } else {
            update.enabled = false;
        }
        return true;
    case kPropertiesCommand:
    case kPageLayoutCommand:
        update.enabled = true;
        return true;
    case kPrintCommand:
    case kPrintPreviewCommand:
        update.enabled = IsEditMode();
        return true;
    case kColumnRulerCommand:
    case kLineRulerCommand:
        update.enabled = IsEditMode();
        // Outside edit mode the check mark is left as it came in; only the enabled state is
        // changed.
        if (IsEditMode())
            update.checked = (id == kColumnRulerCommand ? DisplayRulerBar : DisplayLineBar) != 0;
        return true;
    // The find box and the find commands: a view without text beeps at the search.
    case kFindBoxCommand:
    case kFindNextCommand:
    case kFindPreviousCommand:
    case kFindNextPlainCommand:
    case kFindPreviousPlainCommand:
        update.enabled = true;
        return true;
    case kJumpCommand:
        update.enabled = true;
        if (update.menuShown)
            TheMessageViewNeighbours().PluginMenuEvent(kPluginMenuJump);
        return true;
    default:
        break;
    }
    if (Contains(kNeedsTextCommands, id)) {
        // A mail view, a missing editor and an editor without an answer all lead to the same
        // result, a disabled command.
        if (m_document.IsTesmoDocument() && editor && askEditor())
            return true;
        update.enabled = false;
        return true;
    }
    if (Contains(kEditModePanes, id)) {
        update.enabled = IsEditMode();
        return true;
    }
    if (Contains(kEditorPanes, id)) {
        return askEditor();
    }
    if (Contains(kDisabledPanes, id)) {
        update.enabled = false;
        return true;
    }
    switch (ForwardedCommandPattern(id)) {
    case ForwardPattern::Enable:
        update.enabled = IsEditMode();
        return true;
    case ForwardPattern::EditorElseDisabled:
        if (editor && askEditor())
            return true;
        update.enabled = false;
        return true;
    case ForwardPattern::EditorElseUntouched:
        return askEditor();
    case ForwardPattern::None:
        // Returning false tells the caller that nothing was decided here.
        return false;
    case ForwardPattern::NotForwarded:
        // The document can change the enabled state only; it is not handed the check mark.
        return m_document.UpdateDocumentCommand(id, update.enabled);
    }
    return false;
}
