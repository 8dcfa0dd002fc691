#pragma once
// CTesmoView: the view that shows the text of a document. In the mail window it is the reading
// view under the message list (read-only, or editable in mail-edit mode, or showing the message
// as an HTML page); in a composition window it holds the header bar, the two rulers and the
// editing window. The view draws nothing itself: it creates and places its children, turns the
// document's update hints into editor calls and forwards the edit commands.
//
// Files: tesmo_view.cpp (creation, layout, hints, mail-edit mode, commands),
// message_html.cpp (the HTML display).

#include "views/message/view_document.h"

#include <QString>
#include <QWidget>

#include <cstdint>
#include <memory>

class MessageBrowser;

class CTesmoView : public QWidget {
    Q_OBJECT
public:
    // Null when the document has no row table (the view cannot be made).
    static std::unique_ptr<CTesmoView> Create(ViewDocument& document, QWidget* parent = nullptr);
    ~CTesmoView() override;

    ViewDocument& Document() const { return m_document; }
    ViewEditor* Editor() const { return m_editor.get(); }
    bool IsEditMode() const;

    // ---- Showing messages (tesmo_view.cpp)
    void ShowMessageText(const QString& text, int headerLines, bool flag = false);
    void ClearMessage();
    // The document's update hints, as the editor's adapter hands them over.
    void OnUpdate(int hint, quintptr arg);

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
    void HideEditorChildren();
    void ShowEditorChildren();
    int BrowserPageKind() const { return m_browserPageKind; }
    MessageBrowser* Browser() const { return m_browser.get(); }
    // Keeps the browser over the whole client area (the layout calls it).
    void PlaceBrowser();

protected:
    explicit CTesmoView(ViewDocument& document, QWidget* parent);
    void resizeEvent(QResizeEvent* event) override;

private:
    ViewDocument& m_document;
    std::unique_ptr<ViewEditor> m_editor;
    // ---- HTML display
    std::unique_ptr<MessageBrowser> m_browser;
    int m_browserPageKind = 0;
};

// The mail window's message view: the first reading view made while none is registered.
CTesmoView* MailMessageView();

// ---- HTML display (message_html.cpp)
// What the HTML display asks of the mail window's message list. Installed by the list's owner;
// without it nothing happens.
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
