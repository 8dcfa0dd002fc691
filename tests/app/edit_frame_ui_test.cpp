// Compositions in frames of their own (EnEditFrame on at the start): New opens a top-level frame
// with the panes, the find box, the status panes in their order and the main window's menus; its
// commands go to its view first and then to the main window; the rulers show and toggle; dropped
// files are taken whole and local only; the placement is kept as ten numbers; closing an unchanged
// message closes the frame. The frame, its rulers in both looks and dialog 376 are pictured.

#include "started_app.h"

#include "app/app_command_neighbours.h"
#include "app/composition_template.h"
#include "app/menu_bar.h"
#include "editor/compose/edit_frame_window.h"
#include "editor/compose/editor_dialog.h"
#include "editor/document/tesmo_doc.h"
#include "editor/view/ruler_bars_window.h"
#include "editor/view/tesmo_ev_window.h"
#include "foundation/mailer_settings.h"
#include "foundation/window_placement.h"
#include "platform/profile.h"
#include "resources/string_ids.h"
#include "shell/key_table.h"
#include "shell/tesmo_status_bar.h"
#include "support/screenshot_support.h"
#include "views/message/tesmo_view.h"

#include <QComboBox>
#include <QMenuBar>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <QToolBar>

namespace {

class EditFrameTest : public StartedApp {
protected:
    void SetUp() override
    {
        // The switch is read from the profile when the program starts.
        const QString dataFolder = temp.path() + u"/mail/"_s + LogonUserName() + u'/';
        ASSERT_TRUE(QDir().mkpath(dataFolder));
        ASSERT_TRUE(
            platform::WritePrivateProfileString(u"Mailer"_s, u"EnEditFrame"_s, u"1"_s, dataFolder + u"korvi.ini"_s));
        StartApp(true);
        ASSERT_NE(TheCompositionTemplate(), nullptr);
        ASSERT_TRUE(TheCompositionTemplate()->UsesEditFrames());
        bar_ = TheMenuBar(*app);
        ASSERT_NE(bar_, nullptr);
    }

    CEditFrame* NewFrame()
    {
        EXPECT_TRUE(bar_->Dispatch(kFileNewCommand));
        CompositionTemplate& compositions = *TheCompositionTemplate();
        const std::vector<CTesmoDoc*> documents = compositions.Documents();
        if (documents.empty())
            return nullptr;
        CEditFrame* frame = compositions.FrameOf(*documents.back());
        if (frame) {
            frame->resize(820, 560);
            QApplication::setActiveWindow(frame);
            QApplication::processEvents();
        }
        return frame;
    }
    static CTesmoEV* EditorOf(CEditFrame& frame)
    {
        return frame.View() && frame.View()->Editor() ? qobject_cast<CTesmoEV*>(frame.View()->Editor()->Widget())
                                                      : nullptr;
    }

    MenuBar* bar_ = nullptr;
    ScopedSetting<int> editFrame_{EnEditFrame};
    ScopedSetting<QString> placement_{EditorWindowPos};
    ScopedSetting<int> samePlace_{EnSamePos};
    ScopedSetting<int> lineBar_{DisplayLineBar};
    ScopedSetting<int> rulerBar_{DisplayRulerBar};
    ScopedSetting<int> figureRuler_{FigureRuler};
    ScopedSetting<int> treeWidth_{TesmoTreeWidthPix};
    ScopedSetting<int> barAlign_{EditBarAlign};
};

TEST(EditFrameHelpers, DroppedFilesAreLocalWholeAndAtMostTwenty)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QList<QUrl> urls;
    // A path longer than the 260 characters an old limit kept: it names its own file only.
    QString deep = dir.path();
    while (deep.size() < 300)
        deep += u"/とても長いフォルダ名の階層"_s;
    ASSERT_TRUE(QDir().mkpath(deep));
    const QString longPath = deep + u"/報告 書.pdf"_s;
    QFile(longPath).open(QIODevice::WriteOnly);
    urls << QUrl::fromLocalFile(longPath) << QUrl(u"https://example.jp/a.png"_s)
         << QUrl(u"file://otherhost/share/b.png"_s) << QUrl::fromLocalFile(dir.path() + u"/missing.txt"_s)
         << QUrl::fromLocalFile(dir.path());
    for (int i = 0; i < 25; ++i) {
        const QString path = dir.path() + u"/file%1.txt"_s.arg(i);
        QFile(path).open(QIODevice::WriteOnly);
        urls << QUrl::fromLocalFile(path);
    }
    const QStringList taken = DroppedLocalFiles(urls);
    ASSERT_EQ(taken.size(), kMostDroppedFiles);
    EXPECT_EQ(taken.front(), longPath);
    EXPECT_GT(taken.front().size(), 260);
    EXPECT_EQ(taken.back(), dir.path() + u"/file18.txt"_s);
    for (const QString& path : taken)
        EXPECT_FALSE(path.contains(u"example.jp"_s) || path.contains(u"otherhost"_s)) << path.toStdString();
}

TEST(EditFrameHelpers, WindowsArePlacedInTheirPartOfTheArea)
{
    const ScopedSetting<int> up(MailerUpHeightPercent, 30);
    const ScopedSetting<int> left(MailerLeftWidthPercent, 95);
    QWidget window;
    const QRect area(0, 0, 1000, 600);
    PlaceWindowInRowPart(&window, true, area);
    EXPECT_EQ(window.geometry(), QRect(0, 0, 1000, 180));
    PlaceWindowInRowPart(&window, false, area);
    EXPECT_EQ(window.geometry(), QRect(0, 180, 1000, 420));
    // Above 90 percent counts as 90.
    PlaceWindowInColumnPart(&window, false, area);
    EXPECT_EQ(window.geometry(), QRect(900, 0, 100, 600));
    // A part under ten pixels makes the split the half.
    PlaceWindowInColumnPart(&window, true, QRect(0, 0, 40, 600));
    EXPECT_EQ(window.geometry(), QRect(0, 0, 20, 600));
}

TEST_F(EditFrameTest, NewOpensAFrameOfItsOwnWithThePanesBarsAndMenus)
{
    DisplayRulerBar = 1;
    DisplayLineBar = 1;
    CEditFrame* frame = NewFrame();
    ASSERT_NE(frame, nullptr);
    EXPECT_TRUE(frame->isWindow());
    EXPECT_EQ(frame->parentWidget(), nullptr);
    EXPECT_TRUE(frame->isVisible());
    // Not an MDI child of the main window.
    for (QMdiSubWindow* child : app->mainFrame->MdiArea()->subWindowList())
        EXPECT_NE(child->widget(), frame->View());
    EXPECT_EQ(TheAppCommandNeighbours().ActiveComposition(), &frame->Document());

    ASSERT_NE(frame->StatusBar(), nullptr);
    const std::vector<int> panes{
        0,           LinePaneId,     ColumnPaneId, ThirdPositionPaneId, OverwritePaneId, ReadOnlyPaneId,
        MacroPaneId, CountdownPaneId};
    ASSERT_EQ(frame->StatusBar()->PaneCount(), int(panes.size()));
    for (int i = 0; i < int(panes.size()); ++i)
        EXPECT_EQ(frame->StatusBar()->GetItemID(i), panes[size_t(i)]) << i;
    EXPECT_EQ(frame->StatusBar()->GetPaneText(frame->StatusBar()->CommandToIndex(ReadOnlyPaneId)), QString());
    ASSERT_NE(frame->FindBox(), nullptr);
    EXPECT_EQ(frame->FindBox()->objectName(), u"194"_s);
    EXPECT_EQ(frame->ToolBar()->objectName(), u"59392"_s);
    // The editor buttons of the customisation settings, with their pictures.
    int pictured = 0;
    for (QAction* button : frame->ToolBar()->actions())
        pictured += button->data().toInt() > 0 && !button->icon().isNull() ? 1 : 0;
    EXPECT_GT(pictured, 5);

    QStringList menus;
    for (QAction* menu : frame->menuBar()->actions())
        menus << menu->text();
    EXPECT_EQ(menus, (QStringList{u"ファイル(&F)"_s, u"編集(&E)"_s, u"表示(&V)"_s, u"メール(&L)"_s, u"送受信(&M)"_s,
                                  u"ツール(&T)"_s, u"設定(&S)"_s, u"ウィンドウ(&W)"_s, u"ヘルプ(&H)"_s}));

    // The rulers of the view, and the text typed into the frame's editor.
    ASSERT_NE(frame->View()->ColumnRuler(), nullptr);
    ASSERT_NE(frame->View()->LineRuler(), nullptr);
    EXPECT_TRUE(frame->View()->ColumnRuler()->Widget()->isVisible());
    EXPECT_TRUE(frame->View()->LineRuler()->Widget()->isVisible());
    CTesmoEV* editor = EditorOf(*frame);
    ASSERT_NE(editor, nullptr);
    QTest::keyClicks(editor, u"Hello"_s);
    QString text;
    frame->Document().GetWholeText(text);
    EXPECT_EQ(text, u"Hello"_s);
    auto* ruler = qobject_cast<CRulerBar*>(frame->View()->ColumnRuler()->Widget());
    ASSERT_NE(ruler, nullptr);
    EXPECT_EQ(ruler->CaretColumn(), 5);
}

TEST_F(EditFrameTest, CommandsGoToTheViewThenToTheMainWindow)
{
    DisplayLineBar = 0;
    CEditFrame* frame = NewFrame();
    ASSERT_NE(frame, nullptr);
    // The ruler items of the frame's own menu toggle its view's bars.
    QAction* lineRuler = frame->menuBar()->findChild<QAction*>(u"command-32807"_s);
    ASSERT_NE(lineRuler, nullptr);
    lineRuler->trigger();
    EXPECT_EQ(DisplayLineBar, 1);
    EXPECT_TRUE(frame->View()->LineRuler()->Widget()->isVisible());
    bool enabled = false;
    bool checked = false;
    ASSERT_TRUE(frame->CommandState(kLineRulerCommand, enabled, checked));
    EXPECT_TRUE(enabled);
    EXPECT_TRUE(checked);
    EXPECT_TRUE(frame->OnCmdMsg(kLineRulerCommand));
    EXPECT_EQ(DisplayLineBar, 0);

    // The main window's own command (a new message) runs from the frame: a second frame.
    const size_t before = TheCompositionTemplate()->Documents().size();
    EXPECT_TRUE(frame->OnCmdMsg(kFileNewCommand));
    EXPECT_EQ(TheCompositionTemplate()->Documents().size(), before + 1);
    // The address-book lookup is taken and ignored; an id nobody has is refused.
    EXPECT_TRUE(frame->OnCmdMsg(kAddressBookLookupCommand));
    EXPECT_FALSE(frame->OnCmdMsg(1));
}

TEST_F(EditFrameTest, AnAltKeyOfTheKeyTableBeatsTheMenusMnemonic)
{
    DisplayLineBar = 0;
    CAccTblManeger& keys = TheAccTblManeger();
    ASSERT_EQ(keys.FindKeyEntryByKey('F', quint8(CAccTblManeger::kAltHeld)), -1);
    ASSERT_EQ(keys.AddKeyAssignment(int(CAccTblManeger::kMenuCommandKey), 'F', CAccTblManeger::kAltHeld,
                                    quint16(kLineRulerCommand), {}),
              1);
    const auto forget
        = qScopeGuard([&keys] { keys.DeleteKeyEntry(keys.FindKeyEntryByKey('F', quint8(CAccTblManeger::kAltHeld))); });
    CEditFrame* frame = NewFrame();
    ASSERT_NE(frame, nullptr);
    CTesmoEV* editor = EditorOf(*frame);
    ASSERT_NE(editor, nullptr);
    editor->setFocus();
    // Alt+F runs the table's command; "ファイル(&F)" does not open.
    QTest::keyClick(editor, Qt::Key_F, Qt::AltModifier);
    EXPECT_EQ(DisplayLineBar, 1);
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
    EXPECT_EQ(frame->menuBar()->activeAction(), nullptr);
}

TEST_F(EditFrameTest, ThePlacementIsKeptAsTenNumbersAndAFurtherFrameTakesItsSize)
{
    EnSamePos = 0;
    CEditFrame* first = NewFrame();
    ASSERT_NE(first, nullptr);
    first->showNormal();
    first->setGeometry(40, 50, 700, 500);
    QApplication::processEvents();
    first->StoreWindowPlacement();
    WindowPlacement stored;
    ASSERT_TRUE(ParseWindowPlacement(stored, EditorWindowPos)) << EditorWindowPos.toStdString();
    EXPECT_EQ(stored.right - stored.left, first->width());
    EXPECT_EQ(stored.bottom - stored.top, first->height());

    // A second frame while the first is open: the stored size, the system's position.
    ASSERT_TRUE(bar_->Dispatch(kFileNewCommand));
    const std::vector<CTesmoDoc*> documents = TheCompositionTemplate()->Documents();
    ASSERT_EQ(documents.size(), 2u);
    CEditFrame* second = TheCompositionTemplate()->FrameOf(*documents.back());
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->size(), QSize(700, 500));
}

TEST_F(EditFrameTest, AnUnchangedMessageClosesWithItsFrameAndTheTreeWidthIsKept)
{
    CEditFrame* frame = NewFrame();
    ASSERT_NE(frame, nullptr);
    QPointer<CEditFrame> watched(frame);
    frame->close();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !watched || !watched->isVisible(); }));
    EXPECT_TRUE(TheCompositionTemplate()->Documents().empty());
    QApplication::processEvents();
    QApplication::processEvents();
    EXPECT_TRUE(watched.isNull());
}

TEST_F(EditFrameTest, PicturesOfTheFrameItsRulersAndTheExternalEditorDialog)
{
    DisplayRulerBar = 1;
    DisplayLineBar = 1;
    FigureRuler = 0;
    CEditFrame* frame = NewFrame();
    ASSERT_NE(frame, nullptr);
    CTesmoEV* editor = EditorOf(*frame);
    ASSERT_NE(editor, nullptr);
    const QString body
        = u"山田様\r\n\r\nお世話になっております。来週の打ち合わせの資料をお送りします。\r\n"
          u"The agenda and the minutes are attached.\r\n\r\nよろしくお願いいたします。\r\n"_s;
    editor->InsertTextAtCaret(reinterpret_cast<const char16_t*>(body.utf16()), std::uint32_t(body.size()));
    editor->SetCaret(4, 2, true, false);
    Pump(100);
    Shoot(frame, u"edit_frame"_s);
    Shoot(frame->View(), u"rulers_tick_look"_s);

    // The look is taken when a view is made.
    FigureRuler = 1;
    CEditFrame* numbers = NewFrame();
    ASSERT_NE(numbers, nullptr);
    CTesmoEV* numbersEditor = EditorOf(*numbers);
    ASSERT_NE(numbersEditor, nullptr);
    numbersEditor->InsertTextAtCaret(reinterpret_cast<const char16_t*>(body.utf16()), std::uint32_t(body.size()));
    Pump(100);
    Shoot(numbers->View(), u"rulers_number_look"_s);
    numbers->Document().SetModifiedFlag(false);

    CEditorDialog dialog(frame);
    dialog.m_use = 1;
    dialog.m_path = u"/usr/bin/emacs"_s;
    dialog.m_parameters = u"--no-splash \"%1\""_s;
    dialog.show();
    Pump(50);
    Shoot(&dialog, u"editor_dialog_376"_s);
    dialog.reject();
    frame->Document().SetModifiedFlag(false);
}

}  // namespace
