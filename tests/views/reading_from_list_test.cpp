// From the list to the panes: messages stored by the receive store into a throw-away data folder,
// a real message list over that folder, a real reading view (with an editor that keeps its text)
// and a real attachment pane, joined by ReadingPaneNeighbours. Selecting rows must show what was
// stored: the decoded text in the header form asked for, the files that exist, and HTML newsletters
// in the view's browser without a single connection to the network.

#include "support/html_display_support.h"
#include "views/message/reading_panes.h"

#include "foundation/data_folder.h"
#include "foundation/mailer_settings.h"
#include "foundation/scope_guards.h"
#include "foundation/temporary_data_folder.h"
#include "foundation/text_printers.h"
#include "mail/mail_manager.h"
#include "mail/store_received.h"
#include "support/fake_store_rules.h"
#include "support/mail_window_document.h"
#include "support/modal_recorder.h"
#include "support/scoped_setting.h"
#include "views/list/message_list_model.h"
#include "views/list/reg_list.h"
#include "views/message/attachment_panes.h"
#include "views/message/message_browser.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHostAddress>
#include <QImage>
#include <QItemSelectionModel>
#include <QTcpSocket>
#include <QTextDocument>
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

// The editing window of the reading view as far as these tests look: the text it was given last.
class TextKeepingEditor : public ViewEditor {
public:
    explicit TextKeepingEditor(QWidget* parent) : widget(parent) {}

    QWidget widget;
    QString text;
    int headerLines = -1;

    QWidget* Widget() override { return &widget; }
    void ReplaceAllText(const QString& newText, int lines) override
    {
        text = newText;
        headerLines = lines;
    }
    void BindDocumentState(bool) override {}
    void InsertText(std::uint32_t, const QString&, bool, bool) override {}
    void DeleteText(std::uint32_t, std::uint32_t, bool) override {}
    void InsertWithUndo(std::uint32_t, const QString&) override {}
    void TakeRowTables() override {}
    void LayoutRange(std::uint32_t, std::uint32_t) override {}
    void Redraw() override {}
    void RestoreCaret() override {}
    QPoint CaretPoint() const override { return {}; }
    std::uint32_t CaretOffset() const override { return 0; }
    void TakeSelectionAsFindText() override {}
    void FindNext(bool) override {}
    int PlayMacroOperation(int, int, const QByteArray&) override { return 0; }
    std::uint32_t GetWindowWrapColumn() const override { return 0; }
    std::uint32_t RowCount() const override { return 0; }
    std::uint32_t LogicalLineCount() const override { return 0; }
    bool RunCommand(int) override { return false; }
    bool UpdateCommand(int, bool&, bool&) override { return false; }
};

class TextKeepingParts : public MessageViewParts {
public:
    TextKeepingEditor* editor = nullptr;
    std::unique_ptr<ViewEditor> CreateEditor(ViewDocument&, QWidget* parent) override
    {
        auto made = std::make_unique<TextKeepingEditor>(parent);
        editor = made.get();
        return made;
    }
};

// The mail window's document, a text document that gets an editor.
class ReadingDocument : public MailWindowDocument {
public:
    std::uint32_t ModeWord() const override { return 1; }
};

// The window's side while messages are stored: the list reads the folder afterwards.
class NoViews : public StoreViewUpdates {
public:
    void AppendStoredMessage(const QString&, const QString&, const QString&, int, const QString&, const QString&,
                             int) override
    {}
    void NoteFolderModified(const QString&, bool) override {}
    void WarningBeep() override {}
};

// A message as a POP3 server hands it over: CR LF line ends, dot-stuffed, ended by a line ".".
QByteArray TransferForm(const QByteArray& message)
{
    QByteArray transfer;
    for (const QByteArray& line : message.chopped(message.endsWith('\n') ? 1 : 0).split('\n')) {
        if (line.startsWith('.'))
            transfer.append('.');
        transfer.append(line);
        transfer.append("\r\n");
    }
    return transfer + ".\r\n";
}

QByteArray Base64Lines(const QByteArray& bytes)
{
    QByteArray encoded = bytes.toBase64();
    QByteArray lines;
    for (qsizetype at = 0; at < encoded.size(); at += 76)
        lines += encoded.mid(at, 76) + '\n';
    return lines;
}

// Subject "会議の資料" and From "山田太郎" as encoded words, the body "本文です。", all in ISO-2022-JP
// (encoded by Python's iso2022_jp codec).
const QByteArray kJapaneseMail
    = "From: =?ISO-2022-JP?B?GyRCOzNFREJATzobKEI=?= <yamada@example.jp>\n"
      "To: reader@example.jp\n"
      "Subject: =?ISO-2022-JP?B?GyRCMnE1RCROO3FOQRsoQg==?=\n"
      "Date: Mon, 08 Jan 2024 09:21:00 +0900\n"
      "Message-ID: <kaigi@example.jp>\n"
      "X-Mailer: only in the whole header\n"
      "MIME-Version: 1.0\n"
      "Content-Type: text/plain; charset=ISO-2022-JP\n"
      "Content-Transfer-Encoding: 7bit\n"
      "\n"
      "\x1b$BK\\J8$G$9!#\x1b(B\n";

const QByteArray kPlainMail
    = "From: other@example.jp\n"
      "To: reader@example.jp\n"
      "Subject: plain\n"
      "Date: Mon, 08 Jan 2024 10:00:00 +0900\n"
      "Message-ID: <plain@example.jp>\n"
      "Content-Type: text/plain; charset=us-ascii\n"
      "\n"
      "just text\n";

QByteArray AttachmentPart(const char* type, const char* name, const QByteArray& bytes)
{
    return QByteArray("--mixed\nContent-Type: ") + type + "; name=\"" + name
           + "\"\nContent-Disposition: attachment; filename=\"" + name + "\"\nContent-Transfer-Encoding: base64\n\n"
           + Base64Lines(bytes);
}

QByteArray AttachmentsMail()
{
    return QByteArray(
               "From: files@example.jp\nTo: reader@example.jp\nSubject: files\n"
               "Date: Mon, 08 Jan 2024 11:00:00 +0900\nMessage-ID: <files@example.jp>\n"
               "MIME-Version: 1.0\nContent-Type: multipart/mixed; boundary=\"mixed\"\n\n"
               "--mixed\nContent-Type: text/plain; charset=us-ascii\n\nfour files attached\n")
           + AttachmentPart("application/pdf", "report.pdf", "%PDF-1.4\n%%EOF\n")
           + AttachmentPart("image/png", "photo.png", PngBytes(Qt::yellow))
           + AttachmentPart("text/plain", "notes.txt", "notes\n")
           + AttachmentPart("application/zip", "gone.zip", "PK\x05\x06") + "--mixed--\n";
}

// A newsletter whose page shows an inline image and reaches out to the server in three ways.
QByteArray Newsletter(const QString& server)
{
    const QByteArray page
        = u"<html><head><meta charset=\"utf-8\">"
          "<link rel=\"stylesheet\" type=\"text/css\" href=\"%1/news.css\">"
          "<style>body { background-image: url(%1/bg.png); }</style></head>"
          "<body><p>今月のお知らせ</p><img src=\"cid:logo@example.jp\"><img src=\"%1/remote.png\"></body></html>"_s
              .arg(server)
              .toUtf8();
    return "From: news@example.jp\nTo: reader@example.jp\nSubject: news\n"
           "Date: Mon, 08 Jan 2024 12:00:00 +0900\nMessage-ID: <news@example.jp>\n"
           "MIME-Version: 1.0\nContent-Type: multipart/related; boundary=\"rel\"\n\n"
           "--rel\nContent-Type: multipart/alternative; boundary=\"alt\"\n\n"
           "--alt\nContent-Type: text/plain; charset=us-ascii\n\nthis month\n"
           "--alt\nContent-Type: text/html; charset=utf-8\nContent-Transfer-Encoding: base64\n\n"
           + Base64Lines(page)
           + "--alt--\n"
             "--rel\nContent-Type: image/png; name=\"logo.png\"\nContent-ID: <logo@example.jp>\n"
             "Content-Transfer-Encoding: base64\n\n"
           + Base64Lines(PngBytes(Qt::green)) + "--rel--\n";
}

class ReadingFromListTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        QDir().mkpath(DataFolders.accountFolder + u"Account1/受信"_s);
        QDir().mkpath(DataFolders.accountFolder + u"Account1/空"_s);
        inbox = DataFolders.accountFolder + u"Account1/受信.ctx"_s;
        empty = DataFolders.accountFolder + u"Account1/空.ctx"_s;
        TheMailManager().ResetAccountLastStore(-1);

        previousParts = SetMessageViewParts(&parts);
        view = CTesmoView::Create(document);
        ASSERT_TRUE(view);
        ASSERT_NE(parts.editor, nullptr);
        ASSERT_EQ(MailMessageView(), view.get());
        view->resize(600, 400);
        view->show();
        pane = std::make_unique<CAttachmentView>(nullptr);
        neighbours = std::make_unique<ReadingPaneNeighbours>(*view, pane.get());
        previousNeighbours = SetListNeighbours(neighbours.get());
        list = std::make_unique<CRegList>();
        list->OnCreate();
        hooks = std::make_unique<ListHtmlDisplayHooks>(*list);
        previousHooks = SetHtmlDisplayHooks(hooks.get());
    }
    void TearDown() override
    {
        SetHtmlDisplayHooks(previousHooks);
        if (list)
            list->OnDestroy();
        list.reset();
        SetListNeighbours(previousNeighbours);
        pane.reset();
        view.reset();
        SetMessageViewParts(previousParts);
    }

    // Stores the messages into the inbox as a receive without sorting rules does, and shows it.
    void StoreAndShow(const std::vector<QByteArray>& messages)
    {
        FakeStoreRules rules;
        NoViews views;
        StoreRulesStep* const previousRules = SetStoreRulesStep(&rules);
        StoreViewUpdates* const previousViews = SetStoreViewUpdates(&views);
        for (const QByteArray& message : messages) {
            int ruleHit = -1;
            EXPECT_TRUE(TheMailManager().StoreReceivedMessage(nullptr, TransferForm(message), inbox, 2, nullptr,
                                                              &ruleHit, true, false));
        }
        SetStoreViewUpdates(previousViews);
        SetStoreRulesStep(previousRules);
        list->Reload(inbox, true);
        ASSERT_EQ(list->GetRowCount(), int(messages.size()));
    }

    // Selects the row of the nth stored message, as a click does.
    void SelectMessage(int item)
    {
        for (int row = 0; row < list->GetRowCount(); ++row) {
            if (list->RowToItem(row) != item)
                continue;
            list->selectionModel()->setCurrentIndex(list->ListModel()->index(row, CRegList::kSubjectColumn),
                                                    QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
            return;
        }
        ADD_FAILURE() << "no row shows message " << item;
    }

    QString StoredText(int item) const
    {
        return TheMailManager().ReadMessageText(inbox, item, TheMailManager().ReadFolderIndex(inbox));
    }
    TextKeepingEditor& Editor() const { return *parts.editor; }
    bool EditorShown() const { return Editor().widget.isVisibleTo(view.get()); }

    TemporaryDataFolder data;
    const ScopedSetting<std::atomic<int>> workerThreads_{WorkerThreadSwitch, 0};
    const ScopedSetting<int> threadView_{ThreadViewFlag, 0}, sortKey_{CurrentSortKey, 0};
    const ScopedSetting<int> cacheCount_{ListCacheCount, 20000}, leastCached_{LeastCacheCount, 1};
    const ScopedSetting<int> firstViewing_{FirstViewing, 1};
    const ScopedSetting<int> readWaiting_{ReadWaitingSec, 0}, specialWaiting_{SpecialRWaitingMs, 0};
    const ScopedSetting<int> delayChange_{EnDelayItemchanged, 0};
    const ScopedSetting<int> noPreviewByAlt_{EnNoPreviewByAlt, 0};
    const ScopedSetting<int> headerMode_{RegulateViewHeader, 0};
    const ScopedSetting<int> headerEdit_{EnableHeaderEdit, 0};
    const ScopedSetting<int> viewByEuc_{ViewByEuc, 0};
    const ScopedSetting<int> reassembly_{GuideForReAssembling, 0};
    const ScopedSetting<int> html_{DisplayHtmlMail, 0}, directHtml_{EnDirectHtml, 0};
    const ScopedSetting<int> offHtml_{OffHtmlOnThisAction, 0};
    const ScopedSetting<int> checkBase_{CheckSecurityBase, 1}, highSecurity_{HighSecurity, 0};
    const ScopedSetting<int> adjustSplitter_{AdjustSplitter, 0};
    ModalRecorder boxes;
    ReadingDocument document;
    TextKeepingParts parts;
    QString inbox;
    QString empty;
    std::unique_ptr<CTesmoView> view;
    std::unique_ptr<CAttachmentView> pane;
    std::unique_ptr<ReadingPaneNeighbours> neighbours;
    std::unique_ptr<CRegList> list;
    std::unique_ptr<ListHtmlDisplayHooks> hooks;
    MessageViewParts* previousParts = nullptr;
    ListNeighbours* previousNeighbours = nullptr;
    HtmlDisplayHooks* previousHooks = nullptr;
};

}  // namespace

TEST_F(ReadingFromListTest, SelectedMessageShowsItsDecodedTextInTheHeaderFormAskedFor)
{
    StoreAndShow({kPlainMail, kJapaneseMail});
    // The store keeps the transfer form; the message is what comes before its end sequence.
    QString stored = StoredText(1);
    ASSERT_TRUE(stored.endsWith(u"\r\n.\r\n"_s));
    stored.chop(5);
    const QString storedHeader = stored.section(u"\r\n\r\n"_s, 0, 0);
    const int storedHeaderLines = int(storedHeader.count(u"\r\n"_s)) + 1;

    struct Row {
        const char* name;
        int mode;
        bool wholeHeader;
    };
    for (const Row& row : {Row{"summary", 0, false}, Row{"whole header", 1, true}}) {
        SCOPED_TRACE(row.name);
        RegulateViewHeader = row.mode;
        SelectMessage(0);
        SelectMessage(1);
        const QString& text = Editor().text;
        EXPECT_TRUE(text.contains(u"Subject: 会議の資料\r\n"_s)) << text.toStdString();
        EXPECT_TRUE(text.contains(u"From: 山田太郎 <yamada@example.jp>\r\n"_s)) << text.toStdString();
        EXPECT_FALSE(text.contains(u"=?ISO-2022-JP?"_s, Qt::CaseInsensitive));
        EXPECT_TRUE(text.trimmed().endsWith(u"\r\n\r\n本文です。"_s)) << text.toStdString();
        EXPECT_EQ(text.contains(u"X-Mailer"_s), row.wholeHeader);
        // The header lines handed on are those the text begins with; an empty line follows them.
        const QStringList lines = text.split(u"\r\n"_s);
        ASSERT_GT(lines.size(), Editor().headerLines);
        EXPECT_TRUE(lines[Editor().headerLines].isEmpty());
        for (int i = 0; i < Editor().headerLines; ++i)
            EXPECT_TRUE(lines[i].contains(u':')) << lines[i].toStdString();
        if (row.wholeHeader) {
            EXPECT_EQ(text.toStdString(), stored.toStdString());
            EXPECT_EQ(Editor().headerLines, storedHeaderLines);
        } else {
            EXPECT_TRUE(text.startsWith(u" Subject: 会議の資料\r\n"_s)) << text.toStdString();
            EXPECT_LT(Editor().headerLines, storedHeaderLines);
        }
        // An edit would go back into this message, and into no other.
        EXPECT_EQ(view->Shown().folder, inbox);
        EXPECT_EQ(view->Shown().item, 1);
        EXPECT_EQ(view->Shown().ownId, u"<kaigi@example.jp>"_s);
        EXPECT_TRUE(EditorShown());
    }
}

TEST_F(ReadingFromListTest, AttachmentPaneListsTheStoredFilesThatExist)
{
    StoreAndShow({AttachmentsMail(), kPlainMail});
    QStringList named;
    ASSERT_EQ(TheMailManager().GetAttachmentFileList(StoredText(0), &named), 4);
    const QString folder = QFileInfo(named[0]).absolutePath() + u'/';
    ASSERT_TRUE(QFile::remove(folder + u"gone.zip"_s));

    SelectMessage(0);
    // What is on the disk, as the directory lists it, is what the pane shows.
    QStringList onDisk;
    for (const QString& name : QDir(folder).entryList(QDir::Files))
        onDisk << folder + name;
    QStringList listed = pane->CopyAttachmentPaths();
    onDisk.sort();
    listed.sort();
    EXPECT_EQ(listed, onDisk);
    EXPECT_EQ(listed.size(), 3);
    EXPECT_EQ(pane->Model()->rowCount(), 3);
    EXPECT_TRUE(pane->isVisible());
    EXPECT_TRUE(Editor().text.contains(u"four files attached"_s));

    // A message without files hides the pane and leaves it empty.
    SelectMessage(1);
    EXPECT_FALSE(pane->isVisible());
    EXPECT_FALSE(pane->HasItems());
    EXPECT_EQ(pane->Model()->rowCount(), 0);
}

TEST_F(ReadingFromListTest, NewsletterShowsInTheBrowserWithItsInlineImageAndNoConnection)
{
    CountingServer web;
    DisplayHtmlMail = 1;
    StoreAndShow({kPlainMail, Newsletter(web.base())});

    SelectMessage(1);
    ASSERT_TRUE(view->IsBrowserShown());
    EXPECT_TRUE(neighbours->IsViewInHtmlState());
    EXPECT_FALSE(EditorShown());
    // The page covers the view; the pane holds the newsletter's files but is not brought up for them.
    EXPECT_TRUE(pane->HasItems());
    EXPECT_FALSE(pane->isVisible());
    MessageBrowser& browser = *view->Browser();
    // Images and style sheets are asked for when the page is laid out and painted.
    browser.document()->adjustSize();
    browser.grab();
    ProcessEvents();

    EXPECT_TRUE(browser.toPlainText().contains(u"今月のお知らせ"_s)) << browser.toPlainText().toStdString();
    const QStringList& log = browser.PolicyLog();
    const auto logged = [&log](const QString& prefix, const QString& end) {
        return std::any_of(log.begin(), log.end(),
                           [&](const QString& line) { return line.startsWith(prefix) && line.endsWith(end); });
    };
    EXPECT_TRUE(logged(u"loaded "_s, u"/logo.png"_s)) << log.join(u'\n').toStdString();
    for (const QString& remote : {u"/news.css"_s, u"/bg.png"_s, u"/remote.png"_s})
        EXPECT_TRUE(logged(u"refused "_s, web.base() + remote)) << remote.toStdString() << "\n"
                                                                << log.join(u'\n').toStdString();
    EXPECT_EQ(web.connections, 0);
    EXPECT_FALSE(web.server.hasPendingConnections());

    // The view's switch goes back to the list, which shows the selection again: as text when
    // turned off, as the page when turned on again.
    view->ToggleHtmlDisplay();
    EXPECT_EQ(DisplayHtmlMail, 0);
    EXPECT_FALSE(view->IsBrowserShown());
    EXPECT_TRUE(EditorShown());
    EXPECT_TRUE(Editor().text.contains(u"this month"_s)) << Editor().text.toStdString();
    view->ToggleHtmlDisplay();
    EXPECT_EQ(DisplayHtmlMail, 1);
    ASSERT_TRUE(view->IsBrowserShown());
    EXPECT_TRUE(view->Browser()->toPlainText().contains(u"今月のお知らせ"_s));
    EXPECT_EQ(web.connections, 0);
}

TEST_F(ReadingFromListTest, PlainMessageAfterThePageShowsTextAndClearingEmptiesViewAndPane)
{
    CountingServer web;
    struct Row {
        const char* name;
        int offHtml;
        int displayAfter;
    };
    for (const Row& row : {Row{"display stays on", 0, 1}, Row{"display turned off by the selection", 1, 0}}) {
        SCOPED_TRACE(row.name);
        DisplayHtmlMail = 1;
        OffHtmlOnThisAction = 0;
        if (list->GetRowCount() == 0)
            StoreAndShow({kPlainMail, Newsletter(web.base()), AttachmentsMail()});
        SelectMessage(1);
        ASSERT_TRUE(view->IsBrowserShown());

        OffHtmlOnThisAction = row.offHtml;
        SelectMessage(0);
        EXPECT_EQ(DisplayHtmlMail, row.displayAfter);
        EXPECT_FALSE(view->IsBrowserShown());
        EXPECT_EQ(view->Browser(), nullptr);
        EXPECT_TRUE(EditorShown());
        EXPECT_TRUE(Editor().text.trimmed().endsWith(u"just text"_s)) << Editor().text.toStdString();
        EXPECT_EQ(view->Shown().ownId, u"<plain@example.jp>"_s);
    }

    // Another folder: the view forgets the message, the pane its files.
    DisplayHtmlMail = 1;
    OffHtmlOnThisAction = 0;
    SelectMessage(2);
    ASSERT_TRUE(pane->HasItems());
    SelectMessage(1);
    ASSERT_TRUE(view->IsBrowserShown());
    list->Reload(empty, true);
    EXPECT_TRUE(Editor().text.isEmpty());
    EXPECT_FALSE(view->Shown().IsValid());
    EXPECT_EQ(view->Browser(), nullptr);
    EXPECT_FALSE(pane->HasItems());
    EXPECT_FALSE(pane->isVisible());

    // Back in the inbox a plain message is readable again, page or no page before.
    list->Reload(inbox, true);
    SelectMessage(0);
    EXPECT_TRUE(Editor().text.trimmed().endsWith(u"just text"_s));
    EXPECT_TRUE(EditorShown());

    // The list's own clearing does the same.
    SelectMessage(2);
    ASSERT_TRUE(pane->HasItems());
    neighbours->ClearReadingView();
    neighbours->HideAttachmentPane();
    EXPECT_TRUE(Editor().text.isEmpty());
    EXPECT_FALSE(view->Shown().IsValid());
    EXPECT_FALSE(pane->HasItems());
}
