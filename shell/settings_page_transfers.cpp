/*
 * Moves settings between the program's global variables and the value structs of the settings
 * pages. A Fill function takes a snapshot for a page; the matching Apply function writes the
 * edited values back and returns a bit mask of the work the changes call for.
 * RunSettingsPageFollowUps then acts on such a mask, reading the new values from the globals, so
 * it has to come after the Apply calls. Apply functions compare before they store, since
 * afterwards the old value is gone.
 */
#include "shell/settings_page_transfers.h"

#include "extensions/ext_menu_manager.h"
#include "foundation/frame_settings.h"
#include "foundation/mailer_settings.h"
#include "foundation/program_data_file.h"
#include "shell/ext_bar.h"
#include "shell/frame_bars.h"
#include "shell/frame_shutdown_services.h"
#include "shell/mail_command_targets.h"
#include "shell/main_frame.h"
#include "shell/popup_manager.h"
#include "shell/tab_bar.h"
#include "shell/tesmo_status_bar.h"

#include <QStatusBar>
#include <QToolBar>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

// A line of the indent-string list holds at most this many units.
constexpr int kIndentStringUnits = 24;
// The pop-up menu's entries, as many as the menu holds.
constexpr size_t kMaxPopupChoiceEntries = size_t(CPopupManeger::kMaxEntries);

// Stores a value and tells whether it differed.
template <typename T>
bool Take(T& setting, const T& value)
{
    // The store is part of the test, so a call must not be skipped by short-circuiting. Callers
    // gather results with |=, which evaluates its right side each time, or put the call first in a
    // condition.
    if (setting == value)
        return false;
    setting = value;
    return true;
}

}  // namespace

QString JoinPageLines(const QStringList& lines)
{
    // Each line gets a line end, the last one too: "a" and "b" become "a\r\nb\r\n", and an empty
    // list gives an empty text. SplitPageLines drops the empty piece that the final line end
    // leaves.
    QString text;
    for (const QString& line : lines)
        text += line + u"\r\n"_s;
    return text;
}

QStringList SplitPageLines(const QString& text, int maxLines, int maxUnits)
{
    QStringList lines;
    for (QString line : text.split(u"\r\n"_s)) {
        // A lone CR or LF never stays inside a stored line.
        line.remove(u'\r').remove(u'\n');
        // The test comes after the stray characters are removed, so a piece holding just a lone LF
        // counts as empty, while "a\nb" is kept as "ab". Blank pieces are skipped before the limit
        // is checked and use up no place: with maxLines 2, "a", "", "b", "c" give "a" and "b".
        if (line.isEmpty())
            continue;
        if (lines.size() >= maxLines)
            break;
        lines << line.left(maxUnits);
    }
    return lines;
}

EditorPageValues FillEditorPage()
{
    EditorPageValues page;
    page.padSpaceForMoving = PadSpaceForMoving;
    page.enableDragDropEdit = EnableDragDropEdit;
    page.clickableUrlEmail = ClickableUrlEmail;
    page.clipHistory = ClipHistory;
    page.openImeForEditor = OpenImeForEditor;
    page.directAdrBookOpen = DirectAdrBookOpen;
    page.priorAttachmentForDragDrop = PriorAttachmentForDragDrop;
    page.priorAttachmentForCommandLine = PriorAttachmentForCommandLine;
    page.tabOnlyForFocusMoving = TabOnlyForFocusMoving;
    page.useExternalEditor = UseExternalEditor;
    page.externalEditorPath = ExternalEditorPath;
    page.externalEditorParam = ExternalEditorParam;
    page.autoExternalEditor = AutoExternalEditor;
    page.useHtmlEditor = UseHtmlEditor;
    page.htmlEditorPath = HtmlEditorPath;
    page.htmlEditorParam = HtmlEditorParam;
    page.autoHtmlEditor = AutoHtmlEditor;
    page.notAutoNew = NotAutoNew;
    page.dsLongLineWarning = DsLongLineWarning;
    page.autoSave = AutoSave;
    page.autoSaveIntervalSec = AutoSaveIntervalSec;
    page.autoSaveAlsoFile = AutoSaveAlsoFile;
    // The order in these arrays is a contract with ApplyEditorPage, whose pointer tables pair the
    // same index with the same global. Adding or moving an entry has to be done in both places.
    page.quoteMarks = {UserLineComment, UserLineComment1, UserLineComment2, UserLineComment3, UserLineComment4};
    page.quoteColours = {ULCommentColor, ULComment1Color, ULComment2Color, ULComment3Color, ULComment4Color};
    page.ulCommentApplyZen = ULCommentApplyZen;
    page.ulCommentLELen = ULCommentLELen;
    page.multiRefColours = {MultiRefColor1, MultiRefColor2, MultiRefColor3};
    page.priorToULComment = PriorToULComment;
    page.colorMultiReferences = ColorMultiReferences;
    page.noAutoWrapOnRef = NoAutoWrapOnRef;
    page.rindentStr = RindentStr;
    page.noLineEndStr = NoLineEndStr;
    page.enAutoComplete = EnAutoComplete;
    page.nameComplete = NameComplete;
    page.caseSenseComplete = CaseSenseComplete;
    return page;
}

// Stores the page and returns the follow-ups left for the caller. With a frame, the display change
// and the auto-save and external editor switches go to the frame in one call, and the mask can
// hold only the completion bit. Without one, they are stored here and a display change is returned
// as repaint bits.
unsigned ApplyEditorPage(const EditorPageValues& page, CMainFrame* frame)
{
    // This block is stored without comparing, so a change in it requests no follow-up. The
    // auto-save switch, its interval and the two use-editor switches are left out here because
    // they are settled at the end, depending on the frame.
    PadSpaceForMoving = page.padSpaceForMoving;
    EnableDragDropEdit = page.enableDragDropEdit;
    ClipHistory = page.clipHistory;
    OpenImeForEditor = page.openImeForEditor;
    DirectAdrBookOpen = page.directAdrBookOpen;
    PriorAttachmentForDragDrop = page.priorAttachmentForDragDrop;
    PriorAttachmentForCommandLine = page.priorAttachmentForCommandLine;
    TabOnlyForFocusMoving = page.tabOnlyForFocusMoving;
    ExternalEditorPath = page.externalEditorPath;
    ExternalEditorParam = page.externalEditorParam;
    AutoExternalEditor = page.autoExternalEditor;
    HtmlEditorPath = page.htmlEditorPath;
    HtmlEditorParam = page.htmlEditorParam;
    AutoHtmlEditor = page.autoHtmlEditor;
    NotAutoNew = page.notAutoNew;
    DsLongLineWarning = page.dsLongLineWarning;
    AutoSaveAlsoFile = page.autoSaveAlsoFile;
    NoAutoWrapOnRef = page.noAutoWrapOnRef;
    // The wrapping page carries this string as well, so whichever of the two pages is applied last
    // decides it.
    RindentStr = page.rindentStr;
    NoLineEndStr = page.noLineEndStr;

    // What the compositions draw: a change repaints them.
    bool displayChanged = Take(ClickableUrlEmail, page.clickableUrlEmail);
    // The tables hold pointers so that the loop can compare and store each global in place; index
    // 0 is the variable without a number in its name.
    QString* marks[] = {&UserLineComment, &UserLineComment1, &UserLineComment2, &UserLineComment3, &UserLineComment4};
    int* colours[] = {&ULCommentColor, &ULComment1Color, &ULComment2Color, &ULComment3Color, &ULComment4Color};
    for (size_t i = 0; i < page.quoteMarks.size(); ++i) {
        // With |= each mark and colour is stored even after an earlier one has already set the
        // flag; a || chain would stop storing at the first difference.
        displayChanged |= Take(*marks[i], page.quoteMarks[i]);
        displayChanged |= Take(*colours[i], page.quoteColours[i]);
    }
    int* multiRefs[] = {&MultiRefColor1, &MultiRefColor2, &MultiRefColor3};
    for (size_t i = 0; i < page.multiRefColours.size(); ++i)
        displayChanged |= Take(*multiRefs[i], page.multiRefColours[i]);
    displayChanged |= Take(ULCommentApplyZen, page.ulCommentApplyZen);
    displayChanged |= Take(ULCommentLELen, page.ulCommentLELen);
    displayChanged |= Take(PriorToULComment, page.priorToULComment);
    displayChanged |= Take(ColorMultiReferences, page.colorMultiReferences);

    unsigned followUps = kFollowUpNone;
    // Completion's list is built for its mode: turning it on or changing the mode builds it again.
    const bool completionOn = EnAutoComplete == 0 && page.enAutoComplete != 0;
    // A mode change matters only while completion is on in the new values. Going from 0 to 1 asks
    // for the list through completionOn, going from 1 to 0 asks for nothing even if the mode
    // changed too. Both tests need the old globals, so the three stores come after them.
    const bool modeChanged = page.enAutoComplete != 0
                             && (NameComplete != page.nameComplete || CaseSenseComplete != page.caseSenseComplete);
    if (completionOn || modeChanged)
        followUps |= kFollowUpCompletionList;
    EnAutoComplete = page.enAutoComplete;
    NameComplete = page.nameComplete;
    CaseSenseComplete = page.caseSenseComplete;

    if (frame) {
        // The frame gets these values before the globals are touched here, so it can still compare
        // them with the current ones.
        CMainFrame::EditorSettingsPages pages;
        pages.autoSave = page.autoSave;
        pages.autoSaveIntervalSec = page.autoSaveIntervalSec;
        pages.useExternalEditor = page.useExternalEditor;
        pages.useHtmlEditor = page.useHtmlEditor;
        pages.displayChanged = displayChanged;
        frame->ApplyEditorSettings(pages);
    } else {
        AutoSave = page.autoSave;
        AutoSaveIntervalSec = page.autoSaveIntervalSec;
        UseExternalEditor = page.useExternalEditor;
        UseHtmlEditor = page.useHtmlEditor;
        if (displayChanged)
            followUps |= kFollowUpRepaintCompositions | kFollowUpRepaintFrame;
    }
    return followUps;
}

WrappingPageValues FillWrappingPage()
{
    WrappingPageValues page;
    page.doAutoWrapping = DoAutoWrapping;
    page.autoWrappingColCount = AutoWrappingColCount;
    page.doRealIndent = DoRealIndent;
    page.laterLineLeft = LaterLineLeft;
    page.laterLineRight = LaterLineRight;
    page.laterLineExtRight = LaterLineExtRight;
    page.rindentStr = RindentStr;
    // A list longer than the page can show is cut to its first kMaxIndentStrings entries; a
    // shorter one is taken whole.
    page.indentStrings = DataFile.numberingPatterns.mid(0, kMaxIndentStrings);
    page.padHalfSpace = PadHalfSpace;
    page.includeSymbol = IncludeSymbol;
    page.noPadAfterThis = NoPadAfterThis;
    page.noPadAfterStr = NoPadAfterStr;
    page.noPadBeforeThis = NoPadBeforeThis;
    page.noPadBeforeStr = NoPadBeforeStr;
    page.padAfterThis = PadAfterThis;
    page.padAfterStr = PadAfterStr;
    page.padBeforeThis = PadBeforeThis;
    page.padBeforeStr = PadBeforeStr;
    page.padOnRepeat = PadOnRepeat;
    page.notApplyToHalfNum = NotApplyToHalfNum;
    return page;
}

unsigned ApplyWrappingPage(const WrappingPageValues& page)
{
    // Only the wrapping switch and the column count lead to a new layout. The other values of the
    // page are stored without a follow-up.
    bool relayout = Take(DoAutoWrapping, page.doAutoWrapping);
    relayout |= Take(AutoWrappingColCount, page.autoWrappingColCount);
    DoRealIndent = page.doRealIndent;
    LaterLineLeft = page.laterLineLeft;
    LaterLineRight = page.laterLineRight;
    LaterLineExtRight = page.laterLineExtRight;
    RindentStr = page.rindentStr;
    QStringList indents;
    for (const QString& line : page.indentStrings) {
        // The limit counts the strings kept, not the lines read, so empty lines take no place. The
        // finished list replaces the old one as a whole, and a page with nothing but empty lines
        // clears it.
        if (indents.size() >= kMaxIndentStrings)
            break;
        if (!line.isEmpty())
            indents << line.left(kIndentStringUnits);
    }
    DataFile.numberingPatterns = indents;
    PadHalfSpace = page.padHalfSpace;
    IncludeSymbol = page.includeSymbol;
    NoPadAfterThis = page.noPadAfterThis;
    NoPadAfterStr = page.noPadAfterStr;
    NoPadBeforeThis = page.noPadBeforeThis;
    NoPadBeforeStr = page.noPadBeforeStr;
    PadAfterThis = page.padAfterThis;
    PadAfterStr = page.padAfterStr;
    PadBeforeThis = page.padBeforeThis;
    PadBeforeStr = page.padBeforeStr;
    PadOnRepeat = page.padOnRepeat;
    NotApplyToHalfNum = page.notApplyToHalfNum;
    return relayout ? kFollowUpRelayoutViews : kFollowUpNone;
}

ExtMenuPageValues FillExtMenuPage()
{
    const CExtMenuManeger& manager = TheExtMenuManager();
    ExtMenuPageValues page;
    // Each menu is added, even one without items, so the position in page.menus stays the menu's
    // number, which ApplyExtMenuPage relies on.
    for (int m = 0; m < kMaxExtMenus; ++m) {
        const ExtMenuRecord& record = manager.menus[size_t(m)];
        ExtMenuPageMenu menu;
        menu.title = record.title;
        menu.delay = record.delay;
        // The stored count is capped so that the loop stays within the item arrays.
        const int count = std::min<int>(int(record.count), kMaxExtMenuItems);
        for (int i = 0; i < count; ++i)
            menu.items << ExtMenuPageItem{record.commands[size_t(i)], record.accessKeys[size_t(i)],
                                          manager.itemTexts[size_t(m)][size_t(i)]};
        page.menus << menu;
    }
    return page;
}

unsigned ApplyExtMenuPage(const ExtMenuPageValues& page)
{
    CExtMenuManeger& manager = TheExtMenuManager();
    bool changed = false;
    for (int m = 0; m < kMaxExtMenus; ++m) {
        // Starting from a new record means that nothing of the old menu survives by accident: a
        // menu beyond the end of page.menus is replaced by a default one, and item places past the
        // count do not keep earlier commands or texts.
        ExtMenuRecord record;
        std::array<QString, kMaxExtMenuItems> texts;
        if (m < page.menus.size()) {
            const ExtMenuPageMenu& menu = page.menus[m];
            record.title = menu.title;
            record.delay = menu.delay;
            const int count = std::min<int>(int(menu.items.size()), kMaxExtMenuItems);
            record.count = quint32(count);
            for (int i = 0; i < count; ++i) {
                record.commands[size_t(i)] = menu.items[i].command;
                record.accessKeys[size_t(i)] = menu.items[i].accessKey;
                texts[size_t(i)] = menu.items[i].macroName;
            }
        }
        ExtMenuRecord& kept = manager.menus[size_t(m)];
        // The comparison takes in the whole arrays, not just the first count entries, and must
        // come before the record is overwritten. One differing menu is enough to ask for a refresh
        // of the bar.
        changed |= kept.title != record.title || kept.delay != record.delay || kept.count != record.count
                   || kept.commands != record.commands || kept.accessKeys != record.accessKeys
                   || manager.itemTexts[size_t(m)] != texts;
        kept = record;
        manager.itemTexts[size_t(m)] = texts;
    }
    return changed ? kFollowUpExtBar : kFollowUpNone;
}

BarsPageValues FillBarsPage()
{
    BarsPageValues page;
    page.displayStatusBar = DisplayStatusBar;
    page.displayTabBar = DisplayTabBar;
    page.buttonStyleTabBar = ButtonStyleTabBar;
    page.tabBarPosition = TabBarPosition;
    page.displayCharCode = DisplayCharCode;
    page.displayCodeEnter = DisplayCodeEnter;
    page.displayAlwaysShiftJis = DisplayAlwaysShiftJis;
    page.displayExtBar = DisplayExtBar;
    page.extBarPosition = ExtBarPosition;
    page.extMenuCount = ExtMenuCount;
    page.addDocNumber = AddDocNumber;
    page.displayMailerExtBar = DisplayMailerExtBar;
    page.tabBarShortWidthPix = TabBarShortWidthPix;
    // The bar is made movable or not at start: the page shows and sets the value the next start takes.
    page.tabBarMoveAble = TabBarMoveAbleToSave;
    page.flatExtMenuBar = FlatExtMenuBar;
    page.addImageToFlatExt = AddImageToFlatExt;
    page.addSepToFlatExt = AddSepToFlatExt;
    page.dispCurCharCount = DispCurCharCount;
    // These copies are kept apart from the editable values. ApplyBarsPage holds them against the
    // globals to notice a change that its own stores would not reveal.
    page.drawUnderLineAtFill = DrawUnderLine;
    page.displayCodeEnterAtFill = DisplayCodeEnter;
    page.displayCharCodeAtFill = DisplayCharCode;
    return page;
}

unsigned ApplyBarsPage(const BarsPageValues& page)
{
    unsigned followUps = kFollowUpNone;
    // The three visibility switches have a bit each, so that showing or hiding one bar does not
    // disturb the others.
    if (Take(DisplayStatusBar, page.displayStatusBar))
        followUps |= kFollowUpStatusBar;
    if (Take(DisplayTabBar, page.displayTabBar))
        followUps |= kFollowUpTabBar;
    if (Take(DisplayExtBar, page.displayExtBar))
        followUps |= kFollowUpExtBarShown;
    ButtonStyleTabBar = page.buttonStyleTabBar;
    TabBarPosition = page.tabBarPosition;
    ExtBarPosition = page.extBarPosition;
    DisplayMailerExtBar = page.displayMailerExtBar;
    // The live TabBarMoveAble is left alone, so the short-width test further down still sees how
    // the running bar was made.
    TabBarMoveAbleToSave = page.tabBarMoveAble;

    // Another page of the sheet may have changed these since the sheet was filled.
    if (DrawUnderLine != page.drawUnderLineAtFill)
        followUps |= kFollowUpRepaintCompositions | kFollowUpRepaintFrame;
    const bool codeEnterChanged = Take(DisplayCodeEnter, page.displayCodeEnter);
    // After the store the global equals the page's value, so the second test compares the new
    // value with the one at filling. If the page was filled with 0 and both the global and the
    // page now hold 1, the store reports no change, but 1 against 0 still asks for the update.
    if (codeEnterChanged || DisplayCodeEnter != page.displayCodeEnterAtFill)
        followUps |= kFollowUpCodePanes;
    const bool charCodeChanged
        = Take(DisplayCharCode, page.displayCharCode) || DisplayCharCode != page.displayCharCodeAtFill;
    // Turning this on (0 to 1) asks for the focus step, while turning it off alone does not. The
    // character code test above it asks in either direction.
    const bool shiftJisChanged = Take(DisplayAlwaysShiftJis, page.displayAlwaysShiftJis);
    if (charCodeChanged || (shiftJisChanged && DisplayAlwaysShiftJis != 0))
        followUps |= kFollowUpFocusComposition;

    bool extBarChanged = Take(ExtMenuCount, page.extMenuCount);
    extBarChanged |= Take(FlatExtMenuBar, page.flatExtMenuBar);
    extBarChanged |= Take(AddImageToFlatExt, page.addImageToFlatExt);
    extBarChanged |= Take(AddSepToFlatExt, page.addSepToFlatExt);
    // The copies to be saved follow the live values, so they are taken after the stores above.
    FlatExtMenuBarToSave = FlatExtMenuBar;
    AddImageToFlatExtToSave = AddImageToFlatExt;
    if (extBarChanged)
        followUps |= kFollowUpExtBar;

    if (Take(AddDocNumber, page.addDocNumber))
        followUps |= kFollowUpTabBarSelection;
    // Only a bar made movable at the top at start lays its short buttons out again.
    if (Take(TabBarShortWidthPix, page.tabBarShortWidthPix) && TabBarAlign != 0 && TabBarMoveAble != 0
        && TabBarPositionAtStart != 0)
        followUps |= kFollowUpTabBarSelection;
    // The store stands first in the condition so that it happens in either case. Going from 0 to 1
    // asks for a count, going from 1 to 0 is only stored.
    if (Take(DispCurCharCount, page.dispCurCharCount) && DispCurCharCount != 0)
        followUps |= kFollowUpCharCount;
    return followUps;
}

RulerPageValues FillRulerPage()
{
    RulerPageValues page;
    page.displayLineBar = DisplayLineBar;
    page.displayRulerBar = DisplayRulerBar;
    // Any nonzero setting reaches the page as 1, so the page deals with just two values.
    page.figureRuler = FigureRuler != 0 ? 1 : 0;
    page.lineCursorColorref = LineCursorColorref;
    page.lineBackColorref = LineBackColorref;
    page.rulerCursorColorref = RulerCursorColorref;
    page.rulerBackColorref = RulerBackColorref;
    page.rulerClmBorderColor = RulerClmBorderColor;
    page.rulerAutoWrapBorderColor = RulerAutoWrapBorderColor;
    page.rulerFigureColor = RulerFigureColor;
    page.lineFigureColor = LineFigureColor;
    return page;
}

PopupChoicePageValues FillPopupChoicePage()
{
    const CPopupManeger& popups = ThePopupManager();
    PopupChoicePageValues page;
    const size_t count = std::min(popups.editorIds.size(), kMaxPopupChoiceEntries);
    page.commands.assign(popups.editorIds.begin(), popups.editorIds.begin() + qsizetype(count));
    // Keys are padded with 0 to the number of commands, because the stored key list may be
    // shorter: three commands with two keys give a third key of 0. The copy loop is therefore
    // bounded by both sizes.
    page.accessKeys.resize(count, 0);
    for (size_t i = 0; i < count && i < popups.editorKeys.size(); ++i)
        page.accessKeys[i] = popups.editorKeys[i];
    page.useExtMenuForPopup = UseExtMenuForPopup;
    // The page counts menus from 1 and the setting from 0, so index 0 is shown as 1.
    page.extMenuNumber = ExtMenuIndexForPopup + 1;
    return page;
}

unsigned ApplyPopupChoicePage(const PopupChoicePageValues& page)
{
    CPopupManeger& popups = ThePopupManager();
    const size_t count = std::min(page.commands.size(), kMaxPopupChoiceEntries);
    popups.editorIds.assign(page.commands.begin(), page.commands.begin() + qsizetype(count));
    // The key list is rebuilt at the length of the command list, which keeps the two parallel;
    // surplus keys from the page are dropped.
    popups.editorKeys.assign(count, 0);
    for (size_t i = 0; i < count && i < page.accessKeys.size(); ++i)
        popups.editorKeys[i] = page.accessKeys[i];
    UseExtMenuForPopup = page.useExtMenuForPopup;
    // Back to counting from 0, held within the existing menus: 1 gives index 0, an entered 0 would
    // give -1 and becomes 0, and a number above kMaxExtMenus ends at the last menu.
    ExtMenuIndexForPopup = std::clamp(page.extMenuNumber - 1, 0, kMaxExtMenus - 1);
    return kFollowUpNone;
}

// Carries out the requested steps in a fixed order, each at most once, however many changes set
// its bit. Masks from several pages can be joined with | before the call. A missing status bar,
// tab bar or menu bar is skipped.
void RunSettingsPageFollowUps(CMainFrame& frame, unsigned followUps)
{
    FrameCompositionServices& compositions = InstalledFrameCompositionServices();
    if (followUps & kFollowUpStatusBar)
        if (QStatusBar* bar = frame.StatusBar())
            bar->setVisible(DisplayStatusBar != 0);
    if (followUps & kFollowUpTabBar)
        if (QToolBar* bar = frame.TabBar())
            bar->setVisible(DisplayTabBar != 0);
    // The bar is refreshed before the window in front is activated again below, so its new content
    // is in place when the bars are shown. A mere change of visibility skips the refresh and goes
    // straight to the activation.
    if ((followUps & kFollowUpExtBar) && frame.ExtBar())
        frame.ExtBar()->Refresh();
    // The bars of the window in front are shown again as its kind wants them.
    if (followUps & (kFollowUpExtBar | kFollowUpExtBarShown))
        frame.OnViewActivated(frame.GetActiveComposerFrame() != nullptr ? 1 : 0);
    if (followUps & kFollowUpRelayoutViews)
        frame.RelayoutOtherViewsC(nullptr);
    if (followUps & kFollowUpRepaintCompositions)
        compositions.RepaintAllCompositions();
    if (followUps & kFollowUpRepaintFrame)
        frame.update();
    if (followUps & kFollowUpCodePanes)
        frame.UpdateCodePanes(InstalledMailCommandTargets().ActiveComposerDocument());
    // No Apply function here sets this bit; it takes effect when the caller adds it to the mask.
    if (followUps & kFollowUpSaveWorkspace)
        frame.SaveWorkspaceNow();
    if (followUps & kFollowUpFocusComposition)
        frame.FocusActiveComposition();
    // Without a composer view in front there is nothing to count, and the step is passed over.
    if (followUps & kFollowUpCharCount)
        if (QWidget* view = frame.GetActiveComposerView())
            InstalledCompositionServices().RefreshCharCount(view);
}
