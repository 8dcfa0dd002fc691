// The message view's HTML display.

#include "views/message/message_browser.h"
#include "views/message/tesmo_view.h"

bool CTesmoView::IsBrowserShown() const { return false; }
void CTesmoView::ShowMessageAsHtml(const QString&) {}
void CTesmoView::OpenMessageHtmlExternally(const QString&, bool) {}
void CTesmoView::NavigateBrowser(const QString&, int) {}
void CTesmoView::ShowTextAsHtmlPage(const QString&, const QString&, int, int) {}
void CTesmoView::ShowBytesAsHtmlPage(const QByteArray&, const QString&, int) {}
void CTesmoView::OpenBytesInExternalBrowser(const QByteArray&, const QString&, int) {}
void CTesmoView::OpenFileInExternalBrowser(const QString&) {}
void CTesmoView::CloseBrowser(bool) {}
void CTesmoView::ToggleHtmlDisplay() {}
void CTesmoView::TurnHtmlDisplayOff() {}
int CTesmoView::BrowserPageDown() { return 0; }
int CTesmoView::BrowserPageUp() { return 0; }
void CTesmoView::HideEditorChildren() {}
void CTesmoView::ShowEditorChildren() {}
