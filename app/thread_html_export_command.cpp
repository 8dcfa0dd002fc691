/*
 * Turns each thread of the shown list into an HTML page in a fresh folder, then writes an index
 * page from the links gathered on the way. RunThreadHtmlExport drives the loop: the list selects a
 * thread, BuildThreadHtmlParts makes body and links from that selection, WriteThreadPage stores
 * the page, and the selection moves on. ListThreadExportSource is the reading side:
 * SelectedMessageCount fills a cache of items and the two text getters index it, so the count has
 * to be taken again after each change of selection.
 */
#include "app/thread_html_export_command.h"

#include <QFile>

#include "app/escape_key_watch.h"
#include "foundation/data_folder.h"
#include "foundation/file_io.h"
#include "foundation/message_box.h"
#include "foundation/message_pump.h"
#include "foundation/scope_guards.h"
#include "foundation/system_helpers.h"
#include "mail/mail_manager.h"
#include "platform/messages.h"
#include "shell/main_frame.h"
#include "transport/worker_threads.h"
#include "views/list/reg_list.h"

#include <QCoreApplication>

using namespace Qt::StringLiterals;

namespace {

// Messages of the command.
constexpr int kBusyMessage = 59761;
constexpr int kNoThreadsMessage = 59955;
constexpr int kExportQuestion = 59954;

// A template file is read up to this many bytes.
constexpr qint64 kTemplateMostBytes = 102400;
// The run ends after this many pages.
constexpr int kMostThreadPages = 100000;

// An empty template counts like a missing one, so emptying the file brings back the built-in text
// instead of a blank head or foot.
QString TemplateOrBuiltIn(const QString& fileName, QString (*builtIn)())
{
    const QString text = ReadThreadPageTemplate(fileName);
    return text.isEmpty() ? builtIn() : text;
}

}  // namespace

// The head leaves a <pre> open that the foot closes, so a template for one of them has to fit the
// other's tags. The byte-order mark WriteThreadPage puts first takes precedence in browsers over
// the charset named here.
QString BuiltInThreadPageHead()
{
    return u"<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.01 Transitional//EN\">\r\n"
           "<html>\r\n"
           "<head>\r\n"
           "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=Shift_JIS\">\r\n"
           "<title>メールログ</title>\r\n"
           "\r\n"
           "<style type=\"text/css\">\r\n"
           "<!--\r\n"
           "h1 { font-size: 13pt; text-indent: 7px; background-color:#ccccff; text-align: left; "
           "padding-top: 2px; padding-bottom: 2px; }\r\n"
           "div { background-color: #ccccff; }\r\n"
           ".inyo { color: #008000; }\r\n"
           "-->\r\n"
           "</style>\r\n"
           "</head>\r\n"
           "\r\n"
           "<body bgcolor=#F7F7F7>\r\n"
           "<h1>メールログ</h1>\r\n"
           "<pre>\r\n"_s;
}

QString BuiltInThreadPageFoot()
{
    return u"</pre>\r\n</body>\r\n</html>"_s;
}

QString ReadThreadPageTemplate(const QString& fileName)
{
    bool ok = false;
    const QString text = ReadUnicodeTextFile(DataFolders.templateFolder + fileName, kTemplateMostBytes, &ok, true);
    // Text from a failed read is dropped, so callers see one case only: empty means no usable
    // template.
    return ok ? text : QString();
}

QString ThreadPageFileName(int n)
{
    // Numbering starts at the caller's n, which is 0 for the first thread: "qvh0.html".
    return u"qvh"_s + QString::number(n) + u".html"_s;
}

bool WriteThreadPage(const QString& path, const QString& text)
{
    // The pages go into a folder made for this export: there is no earlier file to keep safe, so
    // no replacement file and no flush to disk for each of a thousand pages.
    const QString page = QString(QChar(u'\uFEFF')) + text;
    // The view only points into page, which must outlive the write. The size counts UTF-16 units,
    // so ten characters of the basic plane plus the mark make 22 bytes.
    const QByteArrayView bytes(reinterpret_cast<const char*>(page.utf16()), page.size() * 2);
    QFile file(path);
    // A short write counts as failure, and the flush hands Qt's buffer to the system now, so that
    // a full disk is noticed here and not lost in the destructor.
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate)
           && file.write(bytes.data(), bytes.size()) == bytes.size() && file.flush();
}

// ---- the list's selection

int ListThreadExportSource::SelectedMessageCount() const
{
    // Starting from -1 finds the first selected row and a negative row ends the walk. Without a
    // list the cache stays empty and the count is 0.
    items_.clear();
    if (const CRegList* list = TheRegList()) {
        for (int row = list->GetNextSelectedRow(-1); row >= 0; row = list->GetNextSelectedRow(row))
            items_.push_back(list->GetRowItem(row));
    }
    return int(items_.size());
}

QString ListThreadExportSource::SelectedListText(int i) const
{
    const CRegList* list = TheRegList();
    // The index is checked against the cached items, not the live selection: before the first
    // count every index gives an empty text.
    if (!list || i < 0 || size_t(i) >= items_.size())
        return {};
    QString subject, sender, date, size, treeLines;
    list->GetCellTexts(items_[size_t(i)], &subject, &sender, &date, &size, &treeLines, -1);
    return subject;
}

QString ListThreadExportSource::SelectedDisplayText(int i) const
{
    const CRegList* list = TheRegList();
    if (!list || i < 0 || size_t(i) >= items_.size())
        return {};
    QString text;
    list->ReadItemMessageText(&text, items_[size_t(i)], true);
    QString view;
    int headerLines = 0;
    TheMailManager().MakeViewText(text, &view, &headerLines, false);
    return view;
}

// ---- the command

int RunThreadHtmlExport(CMainFrame& frame, CRegList* list)
{
    if (!list || ListOperationFlag != 0)
        return -1;
    // The keep-alive of IMAP4 and the scheduled sends wait until the run ends, however it ends.
    const CSetTheFlag modal(FrameOperationFlag, 1);
    if (IsBusy(0) != 0) {
        MessageBoxByStringId(kBusyMessage, MB_OK | MB_ICONWARNING);
        return -1;
    }
    // The export walks thread by thread, so it needs the thread display on and the sort key at 0.
    if (!list->IsThreadDisplayActive() || CurrentSortKey != 0) {
        MessageBoxByStringId(kNoThreadsMessage, MB_OK | MB_ICONWARNING);
        return -1;
    }
    if (MessageBoxByStringId(kExportQuestion, MB_YESNO | MB_ICONQUESTION) != IDYES)
        return -1;

    // The order matters: threads are opened first, then the focus goes to the top, so that the
    // selection made next is the first thread and the loop can walk down from there.
    list->OpenAllThreads();
    list->HandleNavigationKey(Qt::Key_Home);
    if (!list->SelectFocusedThread()) {
        MessageBeep();
        return -1;
    }
    QString shortName;
    const QString folder = MakeUniqueHtmlFolder(&shortName);
    if (folder.isEmpty()) {
        MessageBeep();
        return -1;
    }
    // The name the user knows: the folder below "Source".
    shortName = shortName.mid(shortName.lastIndexOf(u'/') + 1);
    const QString head = TemplateOrBuiltIn(QString::fromUtf16(kThreadPageHeadFile), &BuiltInThreadPageHead);
    const QString foot = TemplateOrBuiltIn(QString::fromUtf16(kThreadPageFootFile), &BuiltInThreadPageFoot);
    // No built-in text stands behind this one: when the file is missing, the empty string itself
    // goes to BuildThreadHtmlParts.
    const QString atReplacement = ReadThreadPageTemplate(QString::fromUtf16(kThreadPageAtFile));

    QString index;
    int written = 0;
    {
        // Selection changes show nothing while the pages are made; cleared on every way out.
        const CSetTheFlag exporting(RebuildingThreadsFlag, 1);
        EscapeKeyWatch escape;
        // One pass makes one page. Every break leads on to the index below, so a run stopped early
        // still gets an index of what was gathered.
        for (int n = 0; n < kMostThreadPages; ++n) {
            const QString fileName = ThreadPageFileName(n);
            QString links;
            const QString body = BuildThreadHtmlParts(fileName, u"qv", &links, atReplacement);
            if (body.isEmpty())
                break;
            index += links;
            // The thread's own links stand above the rule on its page, and the same links go into
            // the common index.
            if (!WriteThreadPage(folder + fileName, head + links + u"<hr>"_s + body + foot)) {
                MessageBeep();
                break;
            }
            ++written;
            if (!list->SelectNextThread())
                break;
            // Pumping keeps the window painting and lets the Escape key arrive during a long run;
            // a posted quit ends the loop.
            if (!PumpWaitingMessages() || platform::QuitMessagePosted())
                break;
            if (escape.Pressed())
                break;
            frame.ShowStatusText(shortName + u" へHTML作成中... : "_s + QString::number(written) + u"  個"_s
                                 + u"  -  Escキーで中断できます"_s);
        }
    }
    // No links means that not even the first thread gave a body, so no index page is written and
    // the result is 0.
    if (index.isEmpty())
        return written;
    frame.ShowStatusText(QString());
    // The index page counts as a file too: three threads give a total of 4 in the message and the
    // result.
    if (WriteThreadPage(folder + QString::fromUtf16(kThreadIndexPageFile), head + index + foot))
        ++written;
    else
        MessageBeep();
    MessageBoxText(shortName + u" へHTMLファイルを "_s + QString::number(written) + u" 個作成しました"_s,
                   MB_OK | MB_ICONINFORMATION);
    return written;
}
