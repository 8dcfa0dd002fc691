// The owners that the real start-up installs behind the views and the opener: what a user does in
// the mail window reaches the real code behind them.

#include "started_app.h"

#include "app/app_command_neighbours.h"
#include "app/menu_bar.h"
#include "editor/document/tesmo_doc.h"
#include "editor/template/template_store.h"
#include "mail/folder_properties.h"
#include "mail/folder_property_sheet.h"
#include "mail/mark_manager.h"
#include "settings/mailer/mark_page_transfers.h"
#include "views/list/reg_list.h"

#include "foundation/mailer_settings.h"
#include "foundation/message_box.h"
#include "mail/account_flags.h"
#include "shell/imap_queueing.h"
#include "shell/main_frame.h"
#include "support/modal_dialog_driver.h"
#include "support/recording_desktop_starter.h"
#include "support/test_files.h"
#include "transport/imap_folder_state.h"
#include "transport/worker_threads.h"
#include "views/message/attachment_panes.h"
#include "views/message/tesmo_view.h"
#include "views/tree/folder_tree.h"
#include "views/tree/folder_tree_model.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QFileDialog>
#include <QLabel>
#include <QTimer>
#include <QUrl>

namespace {

const QString kOpenAttachmentQuestion
    = u"添付ファイルには、ウィルスやマシン環境を壊す可能性のあるものが含まれている場合がありますが、実行してよろしいですか？\n\n出所不明の添付ファイルは、「いいえ」を選択した後、削除することをお勧めします。"_s;

class ViewWiringTest : public StartedApp {
protected:
    // An attachment file of a received message, in the started program's attachment folder.
    QString WriteAttachment(const QString& name, const QByteArray& bytes)
    {
        const QString folder = DataFolders.attachmentFolder + u"20261217_0001/"_s;
        EXPECT_TRUE(QDir().mkpath(folder));
        WriteAll(folder + name, bytes);
        return folder + name;
    }

    // The mail window's attachment pane listing the file, its row selected as a user clicks it.
    CAttachmentView& PaneListing(const QString& path)
    {
        CAttachmentView& pane = *app->mailWindow->Attachments();
        pane.FillFromPaths({path}, false);
        pane.selectionModel()->select(pane.model()->index(0, 0), QItemSelectionModel::ClearAndSelect);
        return pane;
    }

    // The local files handed to the desktop's opener.
    QStringList Opened() const
    {
        QStringList files;
        for (const auto& start : desktop.starts)
            files << (start.arguments.size() == 1 ? QUrl(start.arguments[0]).toLocalFile() : u"<bad arguments>"_s);
        return files;
    }

    void SetUp() override
    {
        StartApp(true);
        ASSERT_NE(app->mailWindow->Attachments(), nullptr);
    }

    // The security settings as a new user has them; the browser choice is left out of the test.
    ScopedSetting<int> checkBase{CheckSecurityBase, 1};
    ScopedSetting<int> warning1{WarningSecurity1, 0};
    ScopedSetting<int> warning4{WarningSecurity4, 1};
    ScopedSetting<int> htmlWarning{WarningHtmlSecurity, 1};
    ScopedSetting<int> existingBrowser{UseExistingIE, 1};
    RecordingDesktopStarter desktop;
};

// Active content in an HTML attachment is disarmed into a copy in the work folder, and only the
// copy reaches the desktop, after the user said yes to opening an attachment at all.
TEST_F(ViewWiringTest, HtmlAttachmentReachesTheDesktopAsItsDisarmedCopyAfterTheQuestion)
{
    const QString page = WriteAttachment(u"請求書.html"_s,
                                         "<p>\x90\xbf\x8b\x81</p><img src=x onerror=steal()><script>steal()</script>");
    CAttachmentView& pane = PaneListing(page);

    ModalRecorder boxes;
    boxes.queueAnswer(IDYES);
    EXPECT_TRUE(pane.RunCommand(AttachmentOpenCommand));

    ASSERT_GE(boxes.texts().size(), 1);
    EXPECT_EQ(boxes.texts()[0], kOpenAttachmentQuestion);
    EXPECT_EQ(boxes.count(), 2);  // then the notice that active content was left out
    ASSERT_EQ(Opened().size(), 1);
    EXPECT_EQ(Opened()[0], DataFolders.workFolder + u"$$index.html"_s);
    EXPECT_EQ(ReadAll(Opened()[0]),
              QByteArray("<p>\x90\xbf\x8b\x81</p><img src=x x-onerror=steal()><!-- SCRIPT>steal()</script> -->"));
}

// A program among the attachments never reaches the desktop, whatever its name says: it is offered
// for saving instead.
TEST_F(ViewWiringTest, ExecutableAttachmentIsOfferedForSavingNotOpened)
{
    const QString program = WriteAttachment(u"見積書.pdf"_s, ReadAll(u"/bin/true"_s));
    CAttachmentView& pane = PaneListing(program);

    QString offered;
    QTimer::singleShot(0, [&offered] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        offered = dialog->selectedFiles().value(0);
        dialog->reject();
    });
    ModalRecorder boxes;
    boxes.queueAnswer(IDYES);
    EXPECT_TRUE(pane.RunCommand(AttachmentOpenCommand));

    EXPECT_EQ(boxes.texts(), QStringList{kOpenAttachmentQuestion});
    EXPECT_TRUE(desktop.starts.isEmpty());
    EXPECT_EQ(QFileInfo(offered).fileName(), u"見積書.pdf"_s);
}

// ---- The folder tree

// The started program's first account made an IMAP4 account, and a second account beside it; the
// table is put back when the test ends.
class TreeWiringTest : public ViewWiringTest {
protected:
    void SetUp() override
    {
        ViewWiringTest::SetUp();
        CAccountManeger& accounts = TheAccountManager();
        flags0 = accounts.AccountFlags(0);
        flags1 = accounts.AccountFlags(1);
        accounts.ResetAccountSlot(1);
        accounts.Slot(1)->inUse = 1;
        accounts.Slot(1)->accountName = u"仕事"_s;
        // Forming the account's paths makes it the active one: the first stays active.
        accounts.SetDefaultAccountPaths(1);
        ASSERT_TRUE(QDir().mkpath(accounts.GetAccountFolderPath(1)));
        accounts.SetDefaultAccountPaths(0);
    }
    void TearDown() override
    {
        ViewWiringTest::TearDown();
        CAccountManeger& accounts = TheAccountManager();
        for (const auto& [account, flags] : {std::pair{0, flags0}, std::pair{1, flags1}}) {
            accounts.SetAccountFlag(account, false, ~quint32(0));
            accounts.SetAccountFlag(account, true, flags);
        }
    }

    CFolderTree& Tree() { return *app->mailWindow->Tree(); }
    // A folder of the first account, made on the disk ("サーバー" -> ".../サーバー.ctx") with the
    // sub-directory that holds its companion files.
    static QString MakeFolder(const QString& name)
    {
        const QString path = TheAccountManager().GetAccountFolderPath(0) + name + u".ctx"_s;
        WriteAll(path, QByteArray());
        EXPECT_TRUE(QDir().mkpath(path.chopped(4)));
        return path;
    }
    HTREEITEM TopLevelItem(const QString& label)
    {
        FolderTreeModel& model = *Tree().TreeModel();
        for (int i = 0; i < model.TopLevelCount(); ++i)
            if (model.TopLevelItem(i)->label == label)
                return model.TopLevelItem(i);
        return nullptr;
    }

    ScopedSetting<AccountTableSlot> slot1{*TheAccountManager().Slot(1)};
    quint32 flags0 = 0, flags1 = 0;
};

// A mailbox that exists only on the server carries the overlay mark, and one that cannot be
// selected is grey; a local folder of the same account has neither.
TEST_F(TreeWiringTest, ImapServerOnlyFoldersAreMarkedAndUnselectableOnesGrey)
{
    // The folders' images follow their classes (the grey ones among them).
    const ScopedSetting<int> classes{ConsiderSubFolderUnread, 1};
    TheAccountManager().SetAccountFlag(0, true, kFlagImap4);
    const QString remote = MakeFolder(u"サーバー"_s);
    WriteImapFolderRemoteFlag(remote, true);
    const QString noSelect = MakeFolder(u"Lists"_s);
    WriteImapFolderNoSelectFlag(noSelect, true);
    const QString local = MakeFolder(u"手元"_s);

    Tree().Rebuild();

    HTREEITEM remoteItem = Tree().GetItemOfPath(remote);
    HTREEITEM noSelectItem = Tree().GetItemOfPath(noSelect);
    HTREEITEM localItem = Tree().GetItemOfPath(local);
    ASSERT_TRUE(remoteItem && noSelectItem && localItem);
    EXPECT_EQ(remoteItem->overlay, 1);
    EXPECT_EQ(noSelectItem->overlay, 0);
    EXPECT_EQ(localItem->overlay, 0);
    const int grey = Tree().GreyFolderFirstImage();
    EXPECT_GE(noSelectItem->image, grey);
    EXPECT_LT(noSelectItem->image, grey + 4);
    EXPECT_TRUE(remoteItem->image < grey || remoteItem->image >= grey + 8);
    EXPECT_TRUE(localItem->image < grey || localItem->image >= grey + 8);
}

// The active account stays while a periodic receive runs (it goes back to its first account at
// the end) or an IMAP4 online operation works on the current account's folders; afterwards the
// same click switches, and the main window's title names the new account.
TEST_F(TreeWiringTest, AccountSwitchWaitsForThePeriodicReceiveAndTheOnlineMode)
{
    ASSERT_EQ(CurrentAccountIndex, 0);
    Tree().Rebuild();
    ASSERT_NE(TopLevelItem(u"仕事"_s), nullptr);

    struct Busy {
        const char* what;
        std::atomic<int>& flag;
    };
    for (const Busy& busy : {Busy{"periodic receive", TourReceiveFlag}, Busy{"patrol receive", PatrolReceiveFlag},
                             Busy{"online operation", ImapOnlineOperationFlag}}) {
        SCOPED_TRACE(busy.what);
        busy.flag = 1;
        Tree().SelectItem(TopLevelItem(u"仕事"_s));
        busy.flag = 0;
        EXPECT_EQ(CurrentAccountIndex, 0);
        Tree().SelectItem(TopLevelItem(TheAccountManager().GetAccountName(0)));
    }

    Tree().SelectItem(TopLevelItem(u"仕事"_s));
    EXPECT_EQ(CurrentAccountIndex, 1);
    ASSERT_NE(TheMainFrame(), nullptr);
    EXPECT_EQ(TheMainFrame()->windowTitle(), u"Korvi : 仕事"_s);
}

// ---- The reading view

// The properties command of the reading view shows the document's properties.
TEST_F(ViewWiringTest, ReadingViewPropertiesShowTheDocument)
{
    CTesmoView& view = *app->mailWindow->View();
    QStringList shown;
    QTimer::singleShot(0, [&shown] {
        QWidget* dialog = QApplication::activeModalWidget();
        if (!dialog)
            return;
        shown << dialog->objectName();
        if (auto* name = dialog->findChild<QLabel*>(u"445"_s))
            shown << name->text();
        qobject_cast<QDialog*>(dialog)->accept();
    });
    EXPECT_TRUE(view.OnCommand(kPropertiesCommand));
    EXPECT_EQ(shown, (QStringList{u"171"_s, view.Document().Title()}));
}

// Activating the reading view gives the main frame's bars back to the mail window.
TEST_F(ViewWiringTest, ActivatingTheReadingViewBringsTheMailBarsBack)
{
    ASSERT_NE(TheMainFrame(), nullptr);
    TheMainFrame()->OnViewActivated(1);
    ASSERT_EQ(MailWindowActiveFlag, 0);
    CTesmoView& view = *app->mailWindow->View();
    view.OnActivateView(true, &view, nullptr);
    EXPECT_EQ(MailWindowActiveFlag, 1);
}

// ---- Folder properties

// A new message made with the inbox's properties takes the fixed subject and body that the
// properties name from the template store.
TEST_F(ViewWiringTest, NewMessageFromFolderPropertiesTakesTheFixedSubjectAndBody)
{
    ASSERT_TRUE(CTemplateManeger::WriteSubjectContent(u"定例会議"_s, u"【定例】週次会議のお知らせ"_s));
    ASSERT_TRUE(CTemplateManeger::WriteBodyContent(u"議事録"_s, u"各位\r\n\r\n議事録を送ります。\r\n"_s));
    const QString inbox = TheAccountManager().GetInboxFolderPath(0);
    FolderPropertyRecord properties;
    properties.fixedSubject = u"定例会議"_s;
    properties.fixedBody = u"議事録"_s;
    properties.newSignature = DollarEmpty;  // no signature: the text is the body alone
    ASSERT_TRUE(TheFolderPropertyManager().SaveProperties(inbox, properties));

    MenuBar* bar = TheMenuBar(*app);
    ASSERT_NE(bar, nullptr);
    ASSERT_TRUE(bar->Dispatch(kFileNewCommand));
    CTesmoDoc* doc = TheAppCommandNeighbours().ActiveComposition();
    ASSERT_NE(doc, nullptr);
    ModalRecorder boxes;
    ASSERT_EQ(doc->ApplyFolderProperties(inbox), 1) << boxes.texts().join(u'\n').toStdString();

    EXPECT_EQ(doc->HeaderSet().subject, u"【定例】週次会議のお知らせ"_s);
    QString text;
    ASSERT_TRUE(doc->GetWholeText(text));
    EXPECT_TRUE(text.contains(u"議事録を送ります。"_s)) << text.toStdString();
}

// The folder property page offers the template store's titles in its combos.
TEST_F(ViewWiringTest, FolderPropertyPageOffersTheTemplateStoresTitles)
{
    CTemplateManeger& store = TheTemplateManager();
    const auto savedSubjects = store.subjects;
    store.subjects.count = 2;
    store.subjects.titles[0] = u"週報"_s;
    store.subjects.titles[1] = u"月次報告"_s;
    const ScopedSetting<int> kind{FolderPropertyEditKind, kFolderPropertyNew};

    CFolderPropertyDialog page;
    page.folderPath = TheAccountManager().GetInboxFolderPath(0);
    page.OnInitDialog();
    auto* subjects = page.findChild<QComboBox*>(QString::number(CFolderPropertyDialog::kSubjectComboId));
    store.subjects = savedSubjects;

    ASSERT_NE(subjects, nullptr);
    QStringList offered;
    for (int i = 0; i < subjects->count(); ++i)
        offered << subjects->itemText(i);
    EXPECT_TRUE(offered.contains(u"週報"_s) && offered.contains(u"月次報告"_s)) << offered.join(u',').toStdString();
}

// The page's template buttons open the registration of their own kind; the forward headers' quote
// mark is an account's setting, hidden here.
TEST_F(ViewWiringTest, FolderPropertyTemplateButtonsOpenTheirKindsRegistration)
{
    QStringList opened;
    bool quoteMarkHidden = false;
    ModalDialogDriver driver([&](QDialog* dialog) {
        opened << dialog->objectName();
        if (QWidget* mark = dialog->findChild<QWidget*>(u"765"_s))
            quoteMarkHidden = mark->isHidden();
        dialog->reject();
    });
    FolderPropertyPageServices& services = TheFolderPropertyPageServices();
    for (const int list : {kSignatureTemplates, kFixedSubjectTemplates, kFixedBodyTemplates, kReplyHeaderTemplates,
                           kForwardHeaderTemplates}) {
        QStringList titles;
        EXPECT_FALSE(services.EditTemplates(list, titles, QString(), app->mainFrame.get()));
    }
    EXPECT_EQ(opened, (QStringList{u"1566"_s, u"1565"_s, u"193"_s, u"1571"_s, u"1584"_s}));
    EXPECT_TRUE(quoteMarkHidden);
}

// ---- The mark page

// Counts the paints of a widget.
class PaintCounter : public QObject {
public:
    explicit PaintCounter(QWidget* widget) { widget->installEventFilter(this); }
    int paints = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            ++paints;
        return false;
    }
};

// Applying the mark page repaints the message list, whose rows show the marks' colours.
TEST_F(ViewWiringTest, AppliedMarkColoursRepaintTheMessageList)
{
    StoreDemoMail();
    CRegList& list = *app->mailWindow->List();
    list.LoadFolderList(TheAccountManager().GetInboxFolderPath(0), true);
    app->mainFrame->show();
    QCoreApplication::processEvents();
    const MarkTable saved = TheMarkManager().Marks();
    const ScopedSetting<int> markX{MarkNoForX}, markY{MarkNoForY};

    PaintCounter counter(list.viewport());
    MarkTable marks = saved;
    marks[0].colour = 0x0000ffu;
    ApplyMarkPage(marks, MarkNoForX, MarkNoForY);
    QCoreApplication::processEvents();
    TheMarkManager().CopyMarks(saved);

    EXPECT_GE(counter.paints, 1);
}

}  // namespace
