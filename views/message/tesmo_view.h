#pragma once
// CTesmoView: the view that shows the text of a document. In the mail window it is the reading
// view under the message list (read-only, or editable in mail-edit mode, or showing the message
// as an HTML page); in a composition window it holds the header bar, the two rulers and the
// editing window. The view draws nothing itself: it creates and places its children, turns the
// document's update hints into editor calls and forwards the edit commands.
//
// Files: tesmo_view.cpp (creation, layout, hints, mail-edit mode, commands),
// message_html.cpp (the HTML display).

#include "views/message/update_hints.h"
#include "views/message/view_document.h"

#include <QFont>
#include <QString>
#include <QWidget>

#include <cstdint>
#include <memory>

class MessageBrowser;
struct ParsedMessageRecord;

// ---- Commands the view carries out itself (the forwarded ones are listed in tesmo_view.cpp)
inline constexpr int kFindNextCommand = 195;
inline constexpr int kJumpCommand = 32788;
inline constexpr int kWriteProtectCommand = 32789;
inline constexpr int kFindBoxCommand = 32790;
inline constexpr int kFindPreviousPlainCommand = 32792;
inline constexpr int kColumnRulerCommand = 32806;
inline constexpr int kLineRulerCommand = 32807;
inline constexpr int kFindNextPlainCommand = 32850;
inline constexpr int kFindPreviousCommand = 33020;
inline constexpr int kPageLayoutCommand = 32791;
inline constexpr int kPropertiesCommand = 33030;
inline constexpr int kBrowserFocusCommand = 33143;
inline constexpr int kPgpSignCommand = 33195;
inline constexpr int kPgpEncryptCommand = 33196;
inline constexpr int kPgpSignEncryptCommand = 33197;
inline constexpr int kPgpAttachKeyCommand = 33198;
inline constexpr int kSpellCheckCommand = 33201;
inline constexpr int kFirstListMarkCommand = 33211;  // 33211-33218 and 33220 go to the list
inline constexpr int kLastListMarkCommand = 33218;
inline constexpr int kListMarkCommand = 33220;
inline constexpr int kCloseWithoutSavingCommand = 33223;
inline constexpr int kDoNothingCommand = 33224;
inline constexpr int kPrintCommand = 57607;
inline constexpr int kPrintPreviewCommand = 57609;
inline constexpr int kReplaceCommand = 57641;
// The macro recorder's kind of a recorded command; the plug-ins' menu events of the write
// protection and the jump items.
inline constexpr int kMacroCommandKind = 512;
inline constexpr int kPluginMenuWriteProtect = 4;
inline constexpr int kPluginMenuJump = 5;

// The update of a menu item or a bar button, as an update handler leaves it.
struct CommandUpdate {
    bool enabled = false;
    bool checked = false;
    // The item's menu is being shown (the plug-ins get to see some of them).
    bool menuShown = false;
};

// How the update handler of a command forwarded to the editor treats it.
enum class ForwardPattern {
    NotForwarded,
    Enable,               // enabled exactly in edit mode
    EditorElseDisabled,   // in edit mode the editor decides, else disabled
    EditorElseUntouched,  // in edit mode the editor decides, else left as it is
    None,                 // no update handler
};
ForwardPattern ForwardedCommandPattern(int id);

// The view font's height from the stored one: up to 100 (absolute) a size in points at dpi,
// given as a negative character height; above 100 hundredths of a pixel.
int ViewFontHeight(int storedHeight, int pixelsPerInch);

// The ruler sizes in pixels (line ruler also in tenths of a millimetre) at the screen's
// resolution; digitWidth is used with FigureRuler only.
struct RulerSizes {
    int lineRulerTenths = 80;
    int lineRulerPixels = 0;
    int columnRulerHeight = 0;
};
RulerSizes ComputeRulerSizes(bool figureRuler, int digitWidth, int pixelsPerInchX, int pixelsPerInchY);

class HtmlDisplayHooks;

class CTesmoView : public QWidget {
    Q_OBJECT
public:
    // Null when the document has no row table (the view cannot be made).
    static std::unique_ptr<CTesmoView> Create(ViewDocument& document, QWidget* parent = nullptr);
    ~CTesmoView() override;

    ViewDocument& Document() const { return m_document; }
    ViewEditor* Editor() const { return m_editor.get(); }
    ViewHeaderBar* HeaderBar() const { return m_headerBar.get(); }
    ViewRuler* ColumnRuler() const { return m_columnRuler.get(); }
    ViewRuler* LineRuler() const { return m_lineRuler.get(); }
    bool IsEditMode() const;
    // The mail window's document with its read-only word off.
    bool IsMailEditMode() const;
    const QFont& ViewFont() const { return m_viewFont; }
    const RulerSizes& Rulers() const { return m_rulers; }
    int HeaderAreaHeight() const { return m_headerAreaHeight; }

    // ---- Showing messages (tesmo_view.cpp)
    // A message of the list: an edited text is later written back into that message only.
    void ShowMessageText(const QString& text, int headerLines, const ShownMessage& shown);
    // Another form of the message already shown (a converted text): the shown message stays.
    void ShowMessageText(const QString& text, int headerLines, bool flag = false);
    const ShownMessage& Shown() const { return m_shown; }
    void ClearMessage();
    // The view shows a converted form of the shown message (a decoded text, for example).
    void SetConvertedText(bool converted) { m_convertedText = converted; }
    // The main frame made this view to print or preview several selected messages together.
    void SetPrintCollection(bool collection) { m_printCollection = collection; }
    bool IsPrintCollection() const { return m_printCollection; }
    bool IsConvertedText() const { return m_convertedText; }
    // The document's update hints, as the editor's adapter hands them over. Texts come as a
    // pointer to a QString, the flag word of hint 32 as a pointer to an int.
    void OnUpdate(int hint, quintptr arg);

    // ---- Mail-edit mode
    // True when the edited text was written back into the shown message.
    bool SaveEditedMessageToFolder();
    void MarkShownMessageModified();

    // ---- Other operations
    void AddAttachments(const QStringList& paths);
    void ApplyFolderDisplaySettings(const QString& folder);
    void UpdateWrapColumnFromWidth();
    void UpdateFileWrapColumnFromWidth();
    bool UsesSmoothScroll() const;
    void RestoreCaret();
    // In edit mode the caret's place on the screen; false (point untouched) otherwise.
    bool GetContextMenuPoint(QPoint& point) const;
    int PlayMacroOperation(int kind, int command, const QByteArray& data);
    void RedrawRuler();
    void RepaintColumnRuler();
    void RepaintLineRuler();
    void SetRulerCaretColumn(int column);
    void MoveRulerMarks(int column, int row);
    void ScrollLineRulerRows(int rows);
    void ScrollLineRulerPixels(int pixels, int row);
    void ApplyColumnRulerSetting();
    void ApplyLineRulerSetting();
    void GetAddressFields(ParsedMessageRecord& record) const;
    void SetAddressFields(const ParsedMessageRecord& record);
    void PostCloseWithoutSaving();
    static bool ReplaceFirstToken(QString& text, const QString& token, const QString& value);
    void RelayoutHeaderArea();
    // The main frame's activation of a view: activate, the view activated, the one deactivated.
    void OnActivateView(bool activate, CTesmoView* activated, CTesmoView* deactivated);

    // ---- Commands: true when the view has the command (it may still do nothing); the update
    // handler answers true when it set the item.
    bool OnCommand(int id);
    bool UpdateCommand(int id, CommandUpdate& update);

    // ---- HTML display (message_html.cpp)
    bool IsBrowserShown() const;
    void ShowMessageAsHtml(const QString& message);
    void OpenMessageHtmlExternally(const QString& message, bool beepWhenNone);
    void NavigateBrowser(const QString& path, int pageKind);
    void ShowTextAsHtmlPage(const QString& text, const QString& folder, int pageKind, int charset);
    void ShowBytesAsHtmlPage(const QByteArray& bytes, const QString& folder, int pageKind);
    void OpenBytesInExternalBrowser(const QByteArray& bytes, const QString& folder, int pageKind);
    void OpenFileInExternalBrowser(const QString& path);
    void CloseBrowser(bool noRefocus);
    void ToggleHtmlDisplay();
    void TurnHtmlDisplayOff();
    int BrowserPageDown();
    int BrowserPageUp();
    // Reading by pages: the browser when it is shown, else the editor, a page on (forward) or
    // back with OverLappedLineCount rows kept; false when the message could not move (its end
    // or its top is already on screen).
    bool PageForReading(bool forward);
    // The message's first line is on screen.
    bool ShowsMessageTop() const;
    // The reading position of the shown text (top row, caret row, caret column; all 0 without an
    // editor), and the text placed there again; false when the position does not fit the text.
    std::array<int, 3> ReadingPlacement() const;
    bool PlaceForReading(const std::array<int, 3>& placement);
    void HideEditorChildren();
    void ShowEditorChildren();
    int BrowserPageKind() const { return m_browserPageKind; }
    MessageBrowser* Browser() const { return m_browser.get(); }
    // Keeps the browser over the whole client area (the layout calls it).
    void PlaceBrowser();
    // The message list the HTML display of this view serves (null: the installed hooks, if any).
    // The owner keeps them alive while the view may ask.
    void SetHtmlHooks(HtmlDisplayHooks* hooks) { m_htmlHooks = hooks; }

protected:
    explicit CTesmoView(ViewDocument& document, QWidget* parent);
    void resizeEvent(QResizeEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;

private:
    void FollowWindowWidth(bool follow);
    void MakeViewFont();
    void ComputeRulers();
    void CreateChildren();
    void LayOutChildren(int cx, int cy);
    void Repaint();
    ViewEditor* EditModeEditor() const;
    void OnHeaderBarHint(int hint, const QString& text);
    void ToggleRuler(bool columnRuler);
    void ToggleWriteProtection();
    void ShowProperties();
    void PrintOrPreview(bool preview);
    bool RunNeedsTextCommand(int id);

    ViewDocument& m_document;
    std::unique_ptr<ViewEditor> m_editor;
    std::unique_ptr<ViewRuler> m_columnRuler;
    std::unique_ptr<ViewRuler> m_lineRuler;
    std::unique_ptr<ViewHeaderBar> m_headerBar;
    QFont m_viewFont;
    RulerSizes m_rulers;
    int m_headerBarHeight = 0;
    int m_headerAreaHeight = 0;
    bool m_created = false;
    bool m_convertedText = false;
    bool m_printCollection = false;
    ShownMessage m_shown;
    // ---- HTML display
    std::unique_ptr<MessageBrowser> m_browser;
    int m_browserPageKind = 0;
    HtmlDisplayHooks* m_htmlHooks = nullptr;
};

// The mail window's message view: the first reading view made while none is registered.
CTesmoView* MailMessageView();

// ---- HTML display (message_html.cpp)
// What the HTML display asks of the mail window's message list. The list's owner gives them to its
// view (CTesmoView::SetHtmlHooks); a view given none asks the installed ones; without either
// nothing happens.
class HtmlDisplayHooks {
public:
    virtual ~HtmlDisplayHooks() = default;
    // The list shows its selected message again (text, then HTML when the display is on).
    virtual void ShowSelectedMessageAgain() = 0;
    // The list becomes the active view of the mail window (the focus was inside the closed page).
    virtual void ActivateMessageList() = 0;
};
HtmlDisplayHooks* SetHtmlDisplayHooks(HtmlDisplayHooks* hooks);
// The page file in the folder (the work folder when empty): the process-wide page name, rewritten
// for every page.
QString HtmlPageFilePath(const QString& folder = QString());
// Deletes the page file of the work folder when it exists (the mail window's message view does it
// when it is destroyed).
void DeleteHtmlPageFile();
