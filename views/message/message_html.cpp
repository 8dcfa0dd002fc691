// The message view's HTML display: the page file, the browser inside the view, and the route
// that hands a message's HTML to the desktop's browser instead.

#include "views/message/message_browser.h"
#include "views/message/tesmo_view.h"

#include "foundation/data_folder.h"
#include "foundation/desktop_opening.h"
#include "foundation/mailer_settings.h"
#include "foundation/message_box.h"
#include "foundation/paths.h"
#include "foundation/system_helpers.h"
#include "foundation/text_search.h"
#include "mail/html_safety.h"
#include "mail/mail_manager.h"
#include "resources/string_ids.h"
#include "platform/seam.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QScrollBar>
#include <QUrl>

using namespace Qt::StringLiterals;

namespace {

platform::Seam<HtmlDisplayHooks> htmlDisplayHooksSeam{"HtmlDisplayHooks"};

// The page name until the settings give the process its own.
constexpr QStringView kDefaultPageName = u"$$index.html";
constexpr QStringView kBlankPage = u"about:blank";

// The charsets whose pages are written in the system's own encoding; on this system that is UTF-8,
// which every reader takes once the page says so.
bool IsSystemEncodingCharset(int charset)
{
    return charset == 0 || charset == 3 || charset == 59;
}

// Page kinds of the shown page, as the main frame reads them.
constexpr int kPageKindOne = 1;
constexpr int kPageKindTwo = 2;

// The HTML with every charset declaration naming UTF-8, or one added when it has none, so that
// the bytes written in UTF-8 are read as what they are.
QString DeclareUtf8(const QString& html)
{
    static const QRegularExpression metaTag(u"<meta\\b[^>]*>"_s, QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression charsetParam(u"charset\\s*=\\s*([\"']?)[^\"'\\s;>/]*"_s,
                                                 QRegularExpression::CaseInsensitiveOption);
    QString result;
    result.reserve(html.size() + 40);
    qsizetype copied = 0;
    bool declared = false;
    for (auto it = metaTag.globalMatch(html); it.hasNext();) {
        const QRegularExpressionMatch tag = it.next();
        QString text = tag.captured();
        if (!charsetParam.match(text).hasMatch())
            continue;
        text.replace(charsetParam, u"charset=\\1utf-8"_s);
        result += QStringView(html).sliced(copied, tag.capturedStart() - copied);
        result += text;
        copied = tag.capturedEnd();
        declared = true;
    }
    result += QStringView(html).sliced(copied);
    if (declared)
        return result;
    static const QRegularExpression headTag(u"<head\\b[^>]*>"_s, QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch head = headTag.match(result);
    const QString declaration = u"<meta charset=\"utf-8\">"_s;
    result.insert(head.hasMatch() ? head.capturedEnd() : 0, declaration);
    return result;
}

// Writes the page file in the folder (all levels made); its path, or empty when it cannot be written.
QString WriteHtmlPageFile(const QByteArray& bytes, const QString& folder)
{
    const QString path = HtmlPageFilePath(folder);
    if (!QDir().mkpath(GetPathFolder(path)))
        return {};
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
        return {};
    return path;
}

// The text of an HTML file's bytes, in the charset that the file names (the system code page
// when it names none).
QString HtmlFileText(const QByteArray& bytes)
{
    const CMailManeger& manager = TheMailManager();
    const int charset = manager.GetMessageCharsetIndexA(bytes);
    if (charset == 60)
        return MakeStringFromMbcs(bytes.constData(), bytes.size());
    return manager.DecodeBytesToText(charset, bytes.constData(), bytes.size());
}

void WarnActiveContent()
{
    if (WarningSecurity1)
        return;
    if (WarningHtmlSecurity)
        MessageBoxByStringId(ActiveContentIgnoredStringId, MB_OK | MB_ICONWARNING);
    else
        ShowNeutralizedHtmlStatus();
}

// The parts of a message that both routes start from.
struct HtmlMessage {
    bool valid = false;
    QString header;
    int kind = 0;
    QString attachmentFolder;
    QString htmlFile;
};

HtmlMessage ReadHtmlMessage(const QString& message)
{
    HtmlMessage result;
    if (message.isEmpty())
        return result;
    const CMailManeger& manager = TheMailManager();
    result.header = manager.GetHeaderPart(message, false);
    if (result.header.isEmpty() || result.header.size() + 2 > message.size())
        return result;
    result.valid = true;
    result.kind = manager.FindHtmlAttachment(result.header, &result.attachmentFolder, &result.htmlFile);
    return result;
}

// The charset of the message: its Content-Type, or for an unknown or missing one the first
// Content-Type further in (a part's header).
int MessageCharset(const QString& message, const QString& header)
{
    const CMailManeger& manager = TheMailManager();
    int charset = 60;
    manager.ClassifyContentHeaders(header, nullptr, nullptr, &charset, nullptr, nullptr);
    if (charset != 59 && charset != 60)
        return charset;
    const QString body = manager.GetBodyText(message);
    int further = 60;
    if (manager.ClassifyFirstContentType(body, nullptr, nullptr, &further, nullptr, nullptr) && further != 59
        && further != 60)
        return further;
    return charset;
}

// The folder for a page of kind 2 that holds no active content: its attachment folder, unless it
// refers to the attached files while that is not allowed (then the work folder).
QString FolderForAttachedPage(const QString& body, const QString& attachmentFolder)
{
    return GetHtmlIfAttachmentsReferenced(body, attachmentFolder).isEmpty() ? attachmentFolder : QString();
}

// Settings changed for one call and put back afterwards.
class SettingOverride {
public:
    SettingOverride(int& setting, int value) : m_setting(setting), m_saved(setting) { setting = value; }
    ~SettingOverride() { m_setting = m_saved; }
    SettingOverride(const SettingOverride&) = delete;
    SettingOverride& operator=(const SettingOverride&) = delete;

private:
    int& m_setting;
    int m_saved;
};

}  // namespace

HtmlDisplayHooks* SetHtmlDisplayHooks(HtmlDisplayHooks* hooks)
{
    return htmlDisplayHooksSeam.Set(hooks);
}

QString HtmlPageFilePath(const QString& folder)
{
    const QString name
        = DataFolders.htmlWorkFileName.isEmpty() ? kDefaultPageName.toString() : DataFolders.htmlWorkFileName;
    QString base = folder.isEmpty() ? DataFolders.workFolder : folder;
    if (!base.endsWith(u'/'))
        base += u'/';
    return base + name;
}

void DeleteHtmlPageFile()
{
    const QString path = HtmlPageFilePath();
    if (QFile::exists(path))
        QFile::remove(path);
}

bool CTesmoView::IsBrowserShown() const
{
    return DisplayHtmlMail && m_browser;
}

void CTesmoView::ShowMessageAsHtml(const QString& message)
{
    if (!DisplayHtmlMail)
        return;
    const HtmlMessage html = ReadHtmlMessage(message);
    if (!html.valid) {
        CloseBrowser(false);
        return;
    }
    const int charset = MessageCharset(message, html.header);
    switch (html.kind) {
    case 1: {
        QString body = TheMailManager().GetBodyText(message);
        if (CheckSecurityBase && HasActiveHtmlContent(body))
            WarnActiveContent();
        ShowTextAsHtmlPage(body, QString(), kPageKindTwo, charset);
        return;
    }
    case 2: {
        QString body = TheMailManager().GetBodyText(message);
        if (CheckSecurityBase && HasActiveHtmlContent(body)) {
            WarnActiveContent();
            ShowTextAsHtmlPage(body, QString(), kPageKindOne, charset);
            return;
        }
        ShowTextAsHtmlPage(body, FolderForAttachedPage(body, html.attachmentFolder), kPageKindOne, charset);
        return;
    }
    case 3:
    case 4: {
        const int pageKind = html.kind == 3 ? kPageKindTwo : kPageKindOne;
        if (!CheckSecurityBase) {
            NavigateBrowser(html.htmlFile, pageKind);
            return;
        }
        const QByteArray disarmed = HtmlFileHasActiveContentA(html.htmlFile);
        if (!disarmed.isEmpty()) {
            WarnActiveContent();
            ShowBytesAsHtmlPage(disarmed, QString(), pageKind);
            return;
        }
        const QByteArray referencing = GetHtmlFileBytesIfAttachmentsReferenced(html.htmlFile);
        if (!referencing.isEmpty())
            ShowBytesAsHtmlPage(referencing, QString(), pageKind);
        else
            NavigateBrowser(html.htmlFile, pageKind);
        return;
    }
    default:
        CloseBrowser(false);
        return;
    }
}

void CTesmoView::OpenMessageHtmlExternally(const QString& message, bool beepWhenNone)
{
    const HtmlMessage html = ReadHtmlMessage(message);
    if (!html.valid)
        return;
    // This route writes UTF-8 that says so: the desktop's browser then reads the page whatever
    // charset the message came in.
    const auto openPage = [this](const QString& text, const QString& folder) {
        const QString path = WriteHtmlPageFile(DeclareUtf8(text).toUtf8(), folder);
        if (!path.isEmpty())
            OpenFileInExternalBrowser(path);
    };
    switch (html.kind) {
    case 1: {
        QString body = TheMailManager().GetBodyText(message);
        if (CheckSecurityBase && HasActiveHtmlContent(body))
            WarnActiveContent();
        openPage(body, QString());
        return;
    }
    case 2: {
        QString body = TheMailManager().GetBodyText(message);
        if (CheckSecurityBase && HasActiveHtmlContent(body)) {
            WarnActiveContent();
            openPage(body, QString());
            return;
        }
        openPage(body, FolderForAttachedPage(body, html.attachmentFolder));
        return;
    }
    case 3:
    case 4: {
        if (!CheckSecurityBase) {
            OpenFileInExternalBrowser(html.htmlFile);
            return;
        }
        // The bytes, read in the charset the file names, rather than the text in the system
        // code page: the page is written again in UTF-8.
        const QByteArray disarmed = HtmlFileHasActiveContentA(html.htmlFile);
        if (!disarmed.isEmpty()) {
            WarnActiveContent();
            openPage(HtmlFileText(disarmed), QString());
            return;
        }
        const QByteArray referencing = GetHtmlFileBytesIfAttachmentsReferenced(html.htmlFile);
        if (!referencing.isEmpty())
            openPage(HtmlFileText(referencing), QString());
        else
            OpenFileInExternalBrowser(html.htmlFile);
        return;
    }
    default:
        if (beepWhenNone)
            MessageBeep();
        return;
    }
}

void CTesmoView::NavigateBrowser(const QString& path, int pageKind)
{
    const QString url = path.compare(kBlankPage, Qt::CaseInsensitive) == 0 ? path : u"file://"_s + path;
    if (!m_browser) {
        m_browser = std::make_unique<MessageBrowser>(this);
        HideEditorChildren();
        PlaceBrowser();
        m_browser->show();
    }
    m_browser->Navigate(url);
    m_browserPageKind = pageKind;
}

void CTesmoView::PlaceBrowser()
{
    if (m_browser) {
        m_browser->setGeometry(0, 0, width(), height());
        m_browser->repaint();
    }
}

void CTesmoView::ShowTextAsHtmlPage(const QString& text, const QString& folder, int pageKind, int charset)
{
    if (text.isEmpty())
        return;
    QByteArray bytes;
    if (IsSystemEncodingCharset(charset)) {
        bytes = DeclareUtf8(text).toUtf8();
    } else {
        const CMailManeger& manager = TheMailManager();
        const int named = manager.GetMessageCharsetIndex(text);
        bytes = manager.EncodeTextToCharset(named != 60 ? named : charset, text);
    }
    const QString path = WriteHtmlPageFile(bytes, folder);
    if (!path.isEmpty())
        NavigateBrowser(path, pageKind);
}

void CTesmoView::ShowBytesAsHtmlPage(const QByteArray& bytes, const QString& folder, int pageKind)
{
    if (bytes.isEmpty())
        return;
    const QString path = WriteHtmlPageFile(bytes, folder);
    if (!path.isEmpty())
        NavigateBrowser(path, pageKind);
}

void CTesmoView::OpenBytesInExternalBrowser(const QByteArray& bytes, const QString& folder, int)
{
    if (bytes.isEmpty())
        return;
    const QString path = WriteHtmlPageFile(bytes, folder);
    if (!path.isEmpty())
        OpenFileInExternalBrowser(path);
}

void CTesmoView::OpenFileInExternalBrowser(const QString& path)
{
    // The page was checked already: the opener must not disarm it a second time.
    const SettingOverride noCheck(CheckSecurityBase, 0);
    const SettingOverride existingBrowser(UseExistingIE,
                                          DirectNaviMode != 0 ? int(DirectNaviMode == 1) : UseExistingIE);
    // Encoded, so that a blank, '#' or '%' in a folder name stays part of the path.
    OpenHtmlWithNeutralizing(QUrl::fromLocalFile(path).toString(QUrl::FullyEncoded));
}

void CTesmoView::CloseBrowser(bool noRefocus)
{
    if (!m_browser)
        return;
    QWidget* focus = QApplication::focusWidget();
    const bool focusWasInside = focus && (focus == m_browser.get() || m_browser->isAncestorOf(focus));
    m_browser.reset();
    m_browserPageKind = 0;
    if (noRefocus)
        return;
    ShowEditorChildren();
    if (!focusWasInside)
        return;
    if (HtmlDisplayHooks* hooks = m_htmlHooks ? m_htmlHooks : htmlDisplayHooksSeam.Installed())
        hooks->ActivateMessageList();
}

void CTesmoView::ToggleHtmlDisplay()
{
    if (MailMessageView() != this)
        return;
    if (DisplayHtmlMail) {
        const bool pageShown = m_browserPageKind != 0;
        CloseBrowser(false);
        DisplayHtmlMail = 0;
        if (!pageShown)
            return;
    } else {
        DisplayHtmlMail = 1;
    }
    if (HtmlDisplayHooks* hooks = m_htmlHooks ? m_htmlHooks : htmlDisplayHooksSeam.Installed())
        hooks->ShowSelectedMessageAgain();
}

void CTesmoView::TurnHtmlDisplayOff()
{
    if (MailMessageView() != this || !DisplayHtmlMail)
        return;
    CloseBrowser(false);
    DisplayHtmlMail = 0;
}

int CTesmoView::BrowserPageDown()
{
    if (!IsBrowserShown())
        return 0;
    m_browser->verticalScrollBar()->triggerAction(QAbstractSlider::SliderPageStepAdd);
    return 1;
}

bool CTesmoView::PageForReading(bool forward)
{
    if (IsBrowserShown()) {
        // The browser's page keys always take; only a moved scroll bar shows that it paged.
        const int before = m_browser->verticalScrollBar()->value();
        if (forward)
            BrowserPageDown();
        else
            BrowserPageUp();
        return m_browser->verticalScrollBar()->value() != before;
    }
    return m_editor && m_editor->PageForReading(forward, OverLappedLineCount);
}

std::array<int, 3> CTesmoView::ReadingPlacement() const
{
    return m_editor ? m_editor->ReadingPlacement() : std::array<int, 3>{};
}

bool CTesmoView::PlaceForReading(const std::array<int, 3>& placement)
{
    return m_editor && m_editor->PlaceForReading(placement[0], placement[1], placement[2]);
}

bool CTesmoView::ShowsMessageTop() const
{
    if (IsBrowserShown())
        return m_browser->verticalScrollBar()->value() == 0;
    return !m_editor || m_editor->ShowsTop();
}

int CTesmoView::BrowserPageUp()
{
    if (!IsBrowserShown())
        return 0;
    m_browser->verticalScrollBar()->triggerAction(QAbstractSlider::SliderPageStepSub);
    return 1;
}

// The rulers belong to the composition layout; the view hides and shows them with the editor
// once it has them.
void CTesmoView::HideEditorChildren()
{
    if (m_editor && m_editor->Widget())
        m_editor->Widget()->hide();
}

void CTesmoView::ShowEditorChildren()
{
    if (m_editor && m_editor->Widget())
        m_editor->Widget()->show();
}
