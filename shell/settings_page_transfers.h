#pragma once
// The copy-in and copy-out of the settings pages that show the editor's settings: each page is a
// plain value struct; Fill takes it from the settings in force, Apply puts it back and answers
// which follow-ups the change needs (RunSettingsPageFollowUps does those the frame owns).

#include <QList>
#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>
#include <vector>

class CMainFrame;

// What applying a page asks of the program afterwards, as bits.
enum SettingsPageFollowUp : unsigned {
    kFollowUpNone = 0,
    kFollowUpCompletionList = 1u << 1,  // completion turned on or its mode changed
    kFollowUpRelayoutViews = 1u << 2,   // every composition view lays its lines out again
    kFollowUpExtBar = 1u << 3,          // the extension bar is built again
    kFollowUpRepaintCompositions = 1u << 4,
    kFollowUpRepaintFrame = 1u << 5,
    kFollowUpSaveWorkspace = 1u << 6,
    kFollowUpStatusBar = 1u << 7,  // shown or hidden as DisplayStatusBar says
    kFollowUpTabBar = 1u << 8,     // shown or hidden as DisplayTabBar says
    kFollowUpExtBarShown = 1u << 9,
    kFollowUpCodePanes = 1u << 10,
    kFollowUpFocusComposition = 1u << 11,
    kFollowUpTabBarSelection = 1u << 12,
    kFollowUpCharCount = 1u << 13,
};

// The editor pages.
struct EditorPageValues {
    int padSpaceForMoving = 0;
    int enableDragDropEdit = 0;
    int clickableUrlEmail = 0;
    int clipHistory = 0;
    int openImeForEditor = 0;
    int directAdrBookOpen = 0;
    int priorAttachmentForDragDrop = 0;
    int priorAttachmentForCommandLine = 0;
    int tabOnlyForFocusMoving = 0;
    int useExternalEditor = 0;
    QString externalEditorPath;
    QString externalEditorParam;
    int autoExternalEditor = 0;
    int useHtmlEditor = 0;
    QString htmlEditorPath;
    QString htmlEditorParam;
    int autoHtmlEditor = 0;
    int notAutoNew = 0;
    int dsLongLineWarning = 0;
    int autoSave = 0;
    int autoSaveIntervalSec = 0;
    int autoSaveAlsoFile = 0;
    std::array<QString, 5> quoteMarks;  // UserLineComment, UserLineComment1 to 4
    std::array<int, 5> quoteColours{};  // ULCommentColor, ULComment1Color to 4
    int ulCommentApplyZen = 0;
    int ulCommentLELen = 0;
    std::array<int, 3> multiRefColours{};
    int priorToULComment = 0;
    int colorMultiReferences = 0;
    int noAutoWrapOnRef = 0;
    QString rindentStr;
    QString noLineEndStr;
    int enAutoComplete = 0;
    int nameComplete = 0;
    int caseSenseComplete = 0;
    bool operator==(const EditorPageValues&) const = default;
};
EditorPageValues FillEditorPage();
// With a frame, the autosave and the two editor switches go through its ApplyEditorSettings (the
// timers and the open external edits follow); without one they are only stored.
unsigned ApplyEditorPage(const EditorPageValues& page, CMainFrame* frame);

// The wrapping page, with the indent-string list of the program data file.
struct WrappingPageValues {
    int doAutoWrapping = 0;
    int autoWrappingColCount = 0;
    int doRealIndent = 0;
    int laterLineLeft = 0;
    int laterLineRight = 0;
    int laterLineExtRight = 0;
    QString rindentStr;
    QStringList indentStrings;
    int padHalfSpace = 0;
    int includeSymbol = 0;
    int noPadAfterThis = 0;
    QString noPadAfterStr;
    int noPadBeforeThis = 0;
    QString noPadBeforeStr;
    int padAfterThis = 0;
    QString padAfterStr;
    int padBeforeThis = 0;
    QString padBeforeStr;
    int padOnRepeat = 0;
    int notApplyToHalfNum = 0;
    bool operator==(const WrappingPageValues&) const = default;
};
WrappingPageValues FillWrappingPage();
unsigned ApplyWrappingPage(const WrappingPageValues& page);
// The page's several-line text of the indent strings (one per line, each ended by CR LF) and back;
// at most kMaxIndentStrings lines are kept.
inline constexpr int kMaxIndentStrings = 20;
QString JoinPageLines(const QStringList& lines);
QStringList SplitPageLines(const QString& text, int maxLines, int maxUnits);

// The extended-menu page: the twenty menus with their items.
struct ExtMenuPageItem {
    std::uint32_t command = 0;
    std::uint8_t accessKey = 0;
    QString macroName;
    bool operator==(const ExtMenuPageItem&) const = default;
};
struct ExtMenuPageMenu {
    QString title;
    std::uint32_t delay = 0;
    QList<ExtMenuPageItem> items;
    bool operator==(const ExtMenuPageMenu&) const = default;
};
struct ExtMenuPageValues {
    QList<ExtMenuPageMenu> menus;
    bool operator==(const ExtMenuPageValues&) const = default;
};
ExtMenuPageValues FillExtMenuPage();
unsigned ApplyExtMenuPage(const ExtMenuPageValues& page);

// The bars page. The three display words another page of the sheet sets are kept as they were
// when the sheet opened, so applying this page can tell what that page changed.
struct BarsPageValues {
    int displayStatusBar = 0;
    int displayTabBar = 0;
    int buttonStyleTabBar = 0;
    int tabBarPosition = 0;
    int displayCharCode = 0;
    int displayCodeEnter = 0;
    int displayAlwaysShiftJis = 0;
    int displayExtBar = 0;
    int extBarPosition = 0;
    int extMenuCount = 0;
    int addDocNumber = 0;
    int displayMailerExtBar = 0;
    int tabBarShortWidthPix = 0;
    int tabBarMoveAble = 0;
    int flatExtMenuBar = 0;
    int addImageToFlatExt = 0;
    int addSepToFlatExt = 0;
    int dispCurCharCount = 0;
    int drawUnderLineAtFill = 0;
    int displayCodeEnterAtFill = 0;
    int displayCharCodeAtFill = 0;
    bool operator==(const BarsPageValues&) const = default;
};
BarsPageValues FillBarsPage();
unsigned ApplyBarsPage(const BarsPageValues& page);

// The ruler page (shown, never applied here: its own page writes the settings).
struct RulerPageValues {
    int displayLineBar = 0;
    int displayRulerBar = 0;
    int figureRuler = 0;  // 0 or 1
    int lineCursorColorref = 0;
    int lineBackColorref = 0;
    int rulerCursorColorref = 0;
    int rulerBackColorref = 0;
    int rulerClmBorderColor = 0;
    int rulerAutoWrapBorderColor = 0;
    int rulerFigureColor = 0;
    int lineFigureColor = 0;
    bool operator==(const RulerPageValues&) const = default;
};
RulerPageValues FillRulerPage();

// The choice of the editor's pop-up menu: its entries (command and access key), and whether an
// extended menu stands in for it. The page shows the extended menu's index from 1.
struct PopupChoicePageValues {
    std::vector<std::uint32_t> commands;
    std::vector<std::uint8_t> accessKeys;
    int useExtMenuForPopup = 0;
    int extMenuNumber = 1;  // ExtMenuIndexForPopup + 1
    bool operator==(const PopupChoicePageValues&) const = default;
};
PopupChoicePageValues FillPopupChoicePage();
unsigned ApplyPopupChoicePage(const PopupChoicePageValues& page);

// Does the follow-ups the frame owns: bars shown or hidden, the extension bar, the views' layout,
// repaints, the code panes, the workspace file, the focus and the character count. The tab-bar
// selection and the completion list are left to the caller, which owns them.
void RunSettingsPageFollowUps(CMainFrame& frame, unsigned followUps);
