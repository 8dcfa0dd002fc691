// The compositions' windows and quick find, without servers: Ctrl+N three times opens three new
// messages titled 新規1 to 新規3 on their tabs, each with the account's automatic Cc and Bcc and the inbox's own To;
// the window list brings the second to the front, 上下に並べて表示 tiles them, すべてのファイルを閉じる stops at a
// cancelled save prompt. Quick find over 受信 lists its hits as "0:" lines whose file and line the
// jump window shows; a word found nowhere leaves no window and a summary of 0.
#include "journey.h"

#include "app/app_command_neighbours.h"
#include "app/composition_template.h"
#include "app/quick_search_command.h"
#include "editor/document/tesmo_doc.h"
#include "editor/view/tesmo_ev_window.h"
#include "editor/view/tesmo_mcw_window.h"
#include "foundation/mailer_settings.h"
#include "foundation/window_helpers_widgets.h"
#include "mail/folder_properties.h"
#include "platform/ime_context.h"
#include "platform/messages.h"
#include "rules/search/quick_find_dialog.h"
#include "rules/search/quick_search.h"
#include "shell/tab_bar.h"

#include <QAction>
#include <QMenu>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTest>

#include <algorithm>

namespace {

constexpr int kSecondWindowCommand = CMainFrame::ID_WINDOW_LIST_FIRST + 1;

class EditorWindowsJourney : public Journey {
protected:
    bool NeedsServers() const override { return false; }

    void SetUp() override
    {
        Journey::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        ASSERT_NO_FATAL_FAILURE(WriteDemoAccountWithInbox([](const QString& inbox) {
            StoreTextMail(inbox, u"来週の会議"_s, 9, u"会議は月曜の十時から。\n資料は前日までに送ります。\n"_s,
                          "meeting");
            StoreTextMail(inbox, u"昼食"_s, 10, u"十二時に一階で。\n"_s, "lunch");
            // The inbox's settings for new messages: a To of its own.
            FolderPropertyRecord properties;
            properties.newLists.to.count = 1;
            properties.newLists.to.entries[0] = u"営業部 <sales@example.jp>"_s;
            ASSERT_TRUE(TheFolderPropertyManager().SaveProperties(inbox, properties));
        }));
        ASSERT_NO_FATAL_FAILURE(EditAccount([](CAccountManeger&, AccountOptions& options) {
            options.autoCc = 1;
            options.ccAddresses = u"minutes@example.jp"_s;
            options.autoBcc = 1;
            options.bccAddresses = u"archive@example.jp"_s;
        }));
        WriteProfile(u"Mailer"_s, u"DispQuickFindResult"_s, u"1"_s);
        WriteProfile(u"Mailer"_s, u"DispQuickFinding"_s, u"0"_s);
    }

    static std::vector<CTesmoDoc*> Compositions()
    {
        const CompositionTemplate* compositions = TheCompositionTemplate();
        return compositions ? compositions->Documents() : std::vector<CTesmoDoc*>();
    }
    static QStringList Addresses(const QString* list, int count)
    {
        return QStringList(list, list + std::max(count, 0));
    }
    static QString TextOf(const CTesmoDoc& doc)
    {
        QString text;
        doc.GetWholeText(text);
        return text;
    }
};

TEST_F(EditorWindowsJourney, ThreeNewMessagesListedTiledAndClosedUpToACancel)
{
    StartProgram();
    OpenFolder(u"受信"_s);
    for (int n = 1; n <= 3; ++n) {
        // Ctrl+N, the key table's 新規メッセージ(&M)...: pressed on the window in front, which is the
        // mail window first and then the composition just opened.
        ASSERT_TRUE(user.PressKey(Qt::Key_N, Qt::ControlModifier));
        ASSERT_TRUE(user.WaitFor([n] { return Compositions().size() == size_t(n); },
                                 u"new message "_s + QString::number(n) + u" to open"_s, 10000));
    }
    // Each titled by its kind and number, on its own tab after the mail window's.
    CTabBar* tabs = user.Frame()->TabBar();
    ASSERT_NE(tabs, nullptr);
    QStringList tabTexts;
    for (int i = tabs->FixedTabCount(); i < tabs->Control()->count(); ++i)
        tabTexts << tabs->GetTabText(i);
    EXPECT_EQ(tabTexts, (QStringList{u"新規1"_s, u"新規2"_s, u"新規3"_s})) << tabTexts.join(u" | "_s).toStdString();
    EXPECT_EQ(tabs->GetCurrentTab(), tabs->FixedTabCount() + 2) << "the newest tab selected";
    for (CTesmoDoc* doc : Compositions()) {
        const ParsedMessageRecord& header = doc->HeaderSet();
        EXPECT_EQ(Addresses(header.to, header.toCount), QStringList{u"営業部 <sales@example.jp>"_s})
            << "the inbox's To";
        EXPECT_EQ(Addresses(header.cc, header.ccCount), QStringList{u"minutes@example.jp"_s});
        EXPECT_EQ(Addresses(header.bcc, header.bccCount), QStringList{u"archive@example.jp"_s});
        EXPECT_FALSE(doc->IsModified()) << "a new message is not a change yet";
    }
    AppCommandNeighbours& neighbours = TheAppCommandNeighbours();
    const std::vector<CTesmoDoc*> opened = Compositions();
    EXPECT_EQ(neighbours.ActiveComposition(), opened[2]) << "the newest in front";

    // The ウィンドウ menu lists the three, the one in front checked.
    QMenu* windowMenu = nullptr;
    for (QMenu* menu : user.Frame()->findChildren<QMenu*>())
        if (menu->title() == u"ウィンドウ(&W)"_s)
            windowMenu = menu;
    ASSERT_NE(windowMenu, nullptr);
    emit windowMenu->aboutToShow();
    QStringList listed;
    for (QAction* action : windowMenu->actions())
        if (const int id = action->data().toInt();
            action->isVisible() && id >= CMainFrame::ID_WINDOW_LIST_FIRST && id <= CMainFrame::ID_WINDOW_LIST_LAST)
            listed << action->text();
    EXPECT_EQ(listed.size(), 3) << listed.join(u", "_s).toStdString();
    windowMenu->adjustSize();
    EXPECT_TRUE(windowMenu->grab().save(QStringLiteral(KORVI_SCREENSHOT_DIR) + u"/journeys/editor_window_menu.png"_s));
    emit windowMenu->aboutToHide();

    // The window list: its second item brings the second message to the front.
    ASSERT_TRUE(user.RunCommand(kSecondWindowCommand));
    ASSERT_TRUE(user.WaitFor([&] { return neighbours.ActiveComposition() == opened[1]; },
                             u"the second message to come to the front"_s, 5000));

    // Tiled one above the other: the whole width each, one after the other down the area.
    ASSERT_TRUE(user.RunCommand(CMainFrame::ID_TILE_HORIZONTAL));
    QMdiArea* area = user.Frame()->MdiArea();
    QList<int> tops;
    for (QMdiSubWindow* child : area->subWindowList(QMdiArea::CreationOrder)) {
        if (!child->isVisible())
            continue;
        EXPECT_EQ(child->width(), area->viewport()->width()) << child->windowTitle().toStdString();
        tops << child->y();
    }
    ASSERT_EQ(tops.size(), 4) << "the mail window and three messages";
    EXPECT_TRUE(std::is_sorted(tops.begin(), tops.end())) << "one above the other";
    EXPECT_LT(tops.first(), tops.last());
    user.Screenshot(u"editor_windows_tiled"_s);

    // The second message gets a text; closing all asks about it, and Cancel keeps it and the
    // third open, while the first (unchanged) is gone.
    auto* editor = TheCompositionTemplate()->WindowOf(*opened[1])->findChild<CTesmoEV*>();
    ASSERT_NE(editor, nullptr);
    QTest::mouseClick(editor->viewport(), Qt::LeftButton);
    ASSERT_TRUE(user.WaitFor([&] { return editor->hasFocus(); }, u"the text to take the focus"_s, 5000));
    ASSERT_TRUE(user.TypeText(u"会議の議事録です。"_s));
    ASSERT_TRUE(user.WaitFor([&] { return opened[1]->IsModified(); }, u"the message to be changed"_s, 5000));
    // The input method opens its conversion window at the caret and composes in the text's font.
    const QVariant spot = editor->property(platform::kImeConversionSpotProperty);
    ASSERT_TRUE(spot.isValid());
    const QWidget* asWidget = editor;
    EXPECT_EQ(asWidget->inputMethodQuery(Qt::ImCursorRectangle).toRectF().topLeft().toPoint(), spot.toPoint());
    EXPECT_GT(spot.toPoint().x(), 0) << "the caret moved right with the typed text";
    EXPECT_TRUE(editor->property(platform::kImeCompositionFontProperty).isValid());
    user.AnswerNextModal(u"キャンセル"_s);
    ASSERT_TRUE(user.RunCommand(CMainFrame::ID_CLOSE_ALL_FILES));
    ASSERT_TRUE(user.ModalAnswered(u"the save prompt of the changed message"_s));
    const std::vector<CTesmoDoc*> left = Compositions();
    ASSERT_EQ(left.size(), 2u);
    EXPECT_EQ(left[0], opened[1]);
    EXPECT_EQ(left[1], opened[2]);
    EXPECT_TRUE(TextOf(*opened[1]).contains(u"会議の議事録です。"_s));

    // Closing the program asks again; this time the text is dropped.
    user.AnswerNextModal(u"いいえ"_s);
    CloseProgram();
}

TEST_F(EditorWindowsJourney, QuickFindOverTheInboxAndAJumpToAHit)
{
    StartProgram();
    OpenFolder(u"受信"_s);

    // A word found nowhere: no result window, the summary counts the one file and 0 hits.
    const auto typeAndSearch = [this](const QString& word) {
        user.AnswerNextModal(u"OK"_s, [this, word](QWidget* dialog) {
            QApplication::setActiveWindow(dialog);
            QWidget* text = dialog->findChild<QWidget*>(QString::number(CQuickFindDialog::TextId));
            ASSERT_NE(text, nullptr);
            text->setFocus();
            ASSERT_TRUE(user.TypeText(word));
        });
    };
    typeAndSearch(u"存在しない語"_s);
    user.AnswerNextModal(u"OK"_s);
    ASSERT_TRUE(user.RunCommand(kQuickFindCommand));
    ASSERT_TRUE(user.ModalAnswered(u"the quick find dialog"_s));
    ASSERT_TRUE(user.ModalAnswered(u"the summary"_s));
    EXPECT_TRUE(
        user.AnsweredModalTexts().join(u'\n').contains(u"検索したファイルの数： 1\n\n見つかった個数        ： 0"_s))
        << user.AnsweredModalTexts().join(u'\n').toStdString();
    EXPECT_TRUE(Compositions().empty()) << "no result window without a hit";

    // 会議: every hit a "0:" line of the inbox.
    typeAndSearch(u"会議"_s);
    user.AnswerNextModal(u"OK"_s);
    ASSERT_TRUE(user.RunCommand(kQuickFindCommand));
    ASSERT_TRUE(user.ModalAnswered(u"the quick find dialog"_s));
    ASSERT_TRUE(user.ModalAnswered(u"the summary"_s));
    ASSERT_EQ(Compositions().size(), 1u);
    CTesmoDoc* result = Compositions().front();
    const QStringList lines = TextOf(*result).split(u"\r\n"_s, Qt::SkipEmptyParts);
    ASSERT_FALSE(lines.isEmpty());
    QString bodyHit;
    for (const QString& line : lines) {
        EXPECT_TRUE(line.startsWith(u"0:"_s) && line.contains(u"/受信("_s)) << line.toStdString();
        if (line.endsWith(u"会議は月曜の十時から。"_s))
            bodyHit = line;
    }
    ASSERT_FALSE(bodyHit.isEmpty()) << lines.join(u'\n').toStdString();
    user.Screenshot(u"quick_find_result"_s);

    // The hit's line back to its file: the jump window shows the file around it, the line
    // selected under the caret.
    TagLineParts parts;
    ASSERT_TRUE(SplitTagLine(bodyHit, &parts));
    const QString file = CMainFrame::ResolveQuickFindPath(parts.path);
    ASSERT_TRUE(file.endsWith(u"/受信.mbx"_s)) << file.toStdString();
    user.Frame()->ShowFileAtLine(file, parts.line - 1);
    ASSERT_EQ(Compositions().size(), 2u);
    CTesmoDoc* jump = Compositions().back();
    EXPECT_EQ(TheAppCommandNeighbours().ActiveComposition(), jump);
    const QStringList shown = TextOf(*jump).split(u"\r\n"_s);
    ASSERT_GE(shown.size(), parts.line);
    EXPECT_TRUE(shown[parts.line - 1].endsWith(u"会議は月曜の十時から。"_s)) << shown.join(u'\n').toStdString();
    auto* editor = TheCompositionTemplate()->WindowOf(*jump)->findChild<CTesmoEV*>();
    ASSERT_NE(editor, nullptr);
    EXPECT_TRUE(editor->SelectionActive()) << "the line is selected";
    user.Screenshot(u"quick_find_jump"_s);

    // A device named by a hostile line is not read: a beep, and no window.
    user.Frame()->ShowFileAtLine(u"/dev/zero"_s, 0);
    EXPECT_EQ(Compositions().size(), 1u) << "the jump window went, nothing shown";

    user.AnswerNextModal(u"いいえ"_s);
    CloseProgram();
}

// The editors' two toggles: the 編集 menu's half-width padding item, offered while lines wrap,
// shows its state as a check mark; the command mode, which has no menu item, comes as a command
// to the frame (a key or a macro sends it) and the editors' recording-only commands follow it.
TEST_F(EditorWindowsJourney, TheHalfWidthPaddingAndCommandModeToggles)
{
    WriteProfile(u"Mailer"_s, u"DoAutoWrapping"_s, u"1"_s);
    WriteProfile(u"Mailer"_s, u"PadHalfSpace"_s, u"0"_s);
    StartProgram();
    ASSERT_TRUE(user.PressKey(Qt::Key_N, Qt::ControlModifier));
    ASSERT_TRUE(user.WaitFor([&] { return Compositions().size() == 1; }, u"a new message"_s, 10000));

    ASSERT_TRUE(user.RunCommand(CMainFrame::ID_TOGGLE_PAD_HALF_SPACE));
    EXPECT_EQ(PadHalfSpace, 1);
    QAction* padding = nullptr;
    for (QAction* action : user.Frame()->findChildren<QAction*>())
        if (action->data().toInt() == CMainFrame::ID_TOGGLE_PAD_HALF_SPACE && action->isCheckable())
            padding = action;
    ASSERT_NE(padding, nullptr) << "no menu item for the padding";
    // The check mark as the 編集 menu shows it when opened.
    const auto shownChecked = [padding] {
        for (QObject* owner : padding->associatedObjects())
            if (auto* menu = qobject_cast<QMenu*>(owner))
                emit menu->aboutToShow();
        return padding->isChecked();
    };
    EXPECT_TRUE(shownChecked());
    ASSERT_TRUE(user.RunCommand(CMainFrame::ID_TOGGLE_PAD_HALF_SPACE));
    EXPECT_EQ(PadHalfSpace, 0);
    EXPECT_FALSE(shownChecked());

    ASSERT_EQ(Command33075Mode, 0) << "off at every start";
    ASSERT_TRUE(platform::PostFrameMessage(WM_COMMAND, CMainFrame::ID_TOGGLE_COMMAND_MODE, 0));
    EXPECT_TRUE(user.WaitFor([] { return Command33075Mode == 1; }, u"the command mode to be on"_s, 5000));
    ASSERT_TRUE(platform::PostFrameMessage(WM_COMMAND, CMainFrame::ID_TOGGLE_COMMAND_MODE, 0));
    EXPECT_TRUE(user.WaitFor([] { return Command33075Mode == 0; }, u"the command mode to be off"_s, 5000));
}

}  // namespace
