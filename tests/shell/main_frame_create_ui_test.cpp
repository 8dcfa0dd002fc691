// The frame made offscreen: its bars, status panes and timers, the switch between the mail window
// and a composition, and the texts that reach the status bar.

#include "frame_fakes.h"

#include "extensions/menu_tool_manager.h"
#include "foundation/device_units.h"
#include "foundation/program_data_file.h"
#include "foundation/window_helpers_widgets.h"
#include "platform/messages.h"
#include "shell/frame_bars.h"
#include "foundation/frame_settings.h"
#include "shell/tesmo_status_bar.h"
#include "shell/ext_bar.h"
#include "shell/tab_bar.h"
#include "shell/tool_bar_texts.h"
#include "support/scoped_setting.h"
#include "support/scripted_tray.h"

#include <QAction>
#include <QComboBox>
#include <QHelpEvent>
#include <QMdiArea>
#include <QMenuBar>
#include <QMdiSubWindow>
#include <QProgressBar>
#include <QTextEdit>
#include <QToolBar>
#include <thread>
#include <vector>

namespace {

// One MDI child stands for a composition whose document is a plain file with the given codes.
class StandInCompositions : public CompositionServices {
public:
    const QMdiSubWindow* composition = nullptr;
    bool plainFile = true;
    int charCode = 1;
    int lineEnd = 1;
    int charCountRefreshes = 0;

    bool IsCompositionFrame(const QMdiSubWindow* child) override { return child && child == composition; }
    CTesmoDoc* DocumentOf(const QMdiSubWindow* child) override
    {
        return IsCompositionFrame(child) ? reinterpret_cast<CTesmoDoc*>(this) : nullptr;
    }
    bool PlainFileCodes(CTesmoDoc*, int* code, int* end) override
    {
        *code = charCode;
        *end = lineEnd;
        return plainFile;
    }
    void RefreshCharCount(QWidget*) override { ++charCountRefreshes; }
};

class FrameCreateTest : public FrameFixture {
protected:
    void SetUp() override
    {
        FrameFixture::SetUp();
        previousCompositions_ = SetCompositionServices(&compositions);
    }
    void TearDown() override
    {
        FrameFixture::TearDown();
        SetCompositionServices(previousCompositions_);
        FrameCreatedFlag = 0;
    }
    // A new frame made after the test's settings; the old one goes first, as its end uninstalls
    // the frame's hooks.
    void Create()
    {
        frame.reset();
        frame = std::make_unique<CMainFrame>();
        ASSERT_EQ(frame->OnCreate(), 0);
    }
    std::vector<int> PaneIds() const
    {
        std::vector<int> ids;
        for (int i = 0; i < frame->StatusBar()->PaneCount(); ++i)
            ids.push_back(frame->StatusBar()->GetItemID(i));
        return ids;
    }
    QMdiSubWindow* OpenComposition()
    {
        QMdiSubWindow* child = frame->MdiArea()->addSubWindow(new QTextEdit);
        compositions.composition = child;
        frame->MdiArea()->setActiveSubWindow(child);
        return child;
    }

    StandInCompositions compositions;
    // Every setting the tests touch goes back afterwards.
    const ScopedSetting<int> guards_[18]
        = {ScopedSetting<int>(MailBarAlign),     ScopedSetting<int>(EditBarAlign),
           ScopedSetting<int>(EnEditFrame),      ScopedSetting<int>(DisplayExtBar),
           ScopedSetting<int>(DisplayCharCode),  ScopedSetting<int>(DisplayCodeEnter),
           ScopedSetting<int>(ViewMode),         ScopedSetting<int>(ToolBarShown),
           ScopedSetting<int>(EnglishUiSwitch),  ScopedSetting<int>(TabBarPosition),
           ScopedSetting<int>(ExtBarPosition),   ScopedSetting<int>(ExtBarFixedFirst),
           ScopedSetting<int>(AutoSave),         ScopedSetting<int>(TrayIconAlways),
           ScopedSetting<int>(EnStatusBarLF),    ScopedSetting<int>(LargeButton),
           ScopedSetting<int>(DispCurCharCount), ScopedSetting<int>(DisplayMailerExtBar)};
    const ScopedSetting<int> mailerCount_{TheMenuToolManager().mailerButtonCount};
    const ScopedSetting<std::array<quint32, kMaxToolbarButtons>> mailerButtons_{TheMenuToolManager().mailerButtons};
    const ScopedSetting<LogFontRecord> statusFont_{DataFile.fonts[3]};
    CompositionServices* previousCompositions_ = nullptr;
};

TEST_F(FrameCreateTest, TheFindBoxTakesItsPlaceInTheEditBarsButtonList)
{
    const ScopedSetting<int> count(TheMenuToolManager().editorButtonCount);
    const ScopedSetting<std::array<quint32, kMaxToolbarButtons>> buttons(TheMenuToolManager().editorButtons);
    // Between the save button and the send button, as the list puts it.
    TheMenuToolManager().editorButtons[0] = 57603;
    TheMenuToolManager().editorButtons[1] = CMainFrame::ID_FIND_COMBO;
    TheMenuToolManager().editorButtons[2] = 33081;
    TheMenuToolManager().editorButtonCount = 3;
    Create();
    QList<QAction*> actions = frame->EditBar()->actions();
    ASSERT_EQ(actions.size(), 3);
    auto* box = qobject_cast<QComboBox*>(frame->EditBar()->widgetForAction(actions[1]));
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->objectName(), u"194"_s);
    EXPECT_EQ(actions[0]->data().toUInt(), 57603u);
    EXPECT_EQ(actions[2]->data().toUInt(), 33081u);

    // A list without the find box's place leaves it off the bar.
    TheMenuToolManager().editorButtonCount = 1;
    Create();
    actions = frame->EditBar()->actions();
    ASSERT_EQ(actions.size(), 1);
    EXPECT_EQ(actions[0]->data().toUInt(), 57603u);
}

TEST_F(FrameCreateTest, ComesUpWithEightPanesMailBarTickAndHiddenEditBar)
{
    AutoSave = 1;
    Create();
    EXPECT_EQ(PaneIds(), (std::vector<int>{0, 59143, 59144, 59147, 59145, 59146, 59149, 59556}));
    CTesmoStatusBar* status = frame->StatusBar();
    // Each pane is as wide as its id's text: "33333" is wider than "333".
    EXPECT_GT(status->PaneWidth(1), status->PaneWidth(2));
    EXPECT_EQ(status->PaneWidth(2), status->PaneWidth(3));
    EXPECT_EQ(frame->PaneText(59146), u" 書禁"_s);
    EXPECT_TRUE(frame->EditBar()->isHidden());
    EXPECT_FALSE(frame->MailBar()->isHidden());
    EXPECT_TRUE(frame->ExtBar()->isHidden());
    EXPECT_FALSE(frame->TabBar()->isHidden());
    EXPECT_EQ(frame->toolBarArea(frame->TabBar()), Qt::TopToolBarArea);
    EXPECT_EQ(frame->TimerInterval(10), 1000);
    EXPECT_EQ(frame->TimerInterval(5), 30 * 1000);
    EXPECT_EQ(FrameCreatedFlag, 1);
    // The mail bar carries the default button list with separators between the groups.
    EXPECT_EQ(frame->MailBar()->actions().size(), int(DefaultMailerButtons().size()));
    ASSERT_NE(frame->MailBar()->findChild<QObject*>(u"33111"_s), nullptr);
}

TEST_F(FrameCreateTest, PaneSetsFollowTheCodeSwitches)
{
    struct Case {
        int charCode;
        int codeEnter;
        std::vector<int> panes;
    };
    const Case cases[] = {
        {1, 1, {0, 59143, 59144, 59147, 59508, 59497, 59498, 59145, 59146, 59149, 59556}},
        {1, 0, {0, 59143, 59144, 59147, 59508, 59145, 59146, 59149, 59556}},
        {0, 1, {0, 59143, 59144, 59147, 59497, 59498, 59145, 59146, 59149, 59556}},
        {0, 0, {0, 59143, 59144, 59147, 59145, 59146, 59149, 59556}},
    };
    for (const Case& c : cases) {
        DisplayCharCode = c.charCode;
        DisplayCodeEnter = c.codeEnter;
        Create();
        EXPECT_EQ(PaneIds(), c.panes) << c.charCode << c.codeEnter;
    }
}

TEST_F(FrameCreateTest, MailBarDocksByMailBarAlign)
{
    const std::pair<int, Qt::ToolBarArea> cases[] = {{0, Qt::TopToolBarArea},
                                                     {1, Qt::LeftToolBarArea},
                                                     {2, Qt::BottomToolBarArea},
                                                     {3, Qt::RightToolBarArea},
                                                     {7, Qt::TopToolBarArea}};
    for (const auto& [align, side] : cases) {
        MailBarAlign = align;
        EditBarAlign = align;
        Create();
        EXPECT_EQ(frame->toolBarArea(frame->MailBar()), side) << align;
        EXPECT_EQ(frame->toolBarArea(frame->EditBar()), side) << align;
    }
}

// On a shared side with ExtBarFixedFirst on, the extension bar is made (and docked) first.
TEST_F(FrameCreateTest, TabAndExtensionBarOrder)
{
    struct Case {
        int tabTop;
        int extTop;
        int fixedFirst;
        bool extFirst;
    };
    const Case cases[] = {
        {1, 1, 1, true},
        {1, 1, 0, false},
        {1, 0, 1, false},
        {0, 0, 1, true},
    };
    for (const Case& c : cases) {
        TabBarPosition = c.tabTop;
        ExtBarPosition = c.extTop;
        ExtBarFixedFirst = c.fixedFirst;
        Create();
        // The frame's children keep the order in which the bars were made.
        const QList<QToolBar*> made = frame->findChildren<QToolBar*>(Qt::FindDirectChildrenOnly);
        EXPECT_EQ(made.indexOf(frame->ExtBar()) < made.indexOf(frame->TabBar()), c.extFirst)
            << c.tabTop << c.extTop << c.fixedFirst;
        EXPECT_EQ(frame->toolBarArea(frame->ExtBar()), c.extTop ? Qt::TopToolBarArea : Qt::BottomToolBarArea);
    }
}

TEST_F(FrameCreateTest, TrayIconAlwaysShowsTheIconWhereThereIsATray)
{
    TrayIconAlways = 1;
    {
        ScriptedTray none(false);
        Create();
        EXPECT_EQ(frame->TrayIconShown(), 0);
    }
    ScriptedTray tray;
    Create();
    EXPECT_EQ(frame->TrayIconShown(), 1);
    ASSERT_NE(ScriptedTray::Shown(), nullptr);
    EXPECT_EQ(ScriptedTray::Shown()->ToolTip(), u"Korvi"_s);
}

// The user's status-bar font holds hundredths of a point.
TEST_F(FrameCreateTest, StatusBarTakesTheUsersFontWhenSwitchedOn)
{
    EnStatusBarLF = 1;
    DataFile.fonts[3] = FixedFontFace(5);
    DataFile.fonts[3].height = 1200;
    Create();
    EXPECT_EQ(frame->StatusBar()->font().pixelSize(), ScalePointsToDevice(ScreenResolution(), 12));
    EnStatusBarLF = 0;
    Create();
    EXPECT_EQ(frame->StatusBar()->font().pixelSize(), ScalePointsToDevice(ScreenResolution(), 9));
}

// The fixed-text pane's and the message list's own fonts store whole points, unlike the bars'.
TEST_F(FrameCreateTest, TheListAndFixedTextFontsTakeTheUsersPointSlotsWhenSwitchedOn)
{
    const ScopedSetting<int> listSwitch(EnMlistLF);
    const ScopedSetting<int> templateSwitch(EnableTemplateLF);
    const ScopedSetting<int> listPoints(ReglistFontPoint);
    const ScopedSetting<LogFontRecord> templateSlot(DataFile.fonts[1]);
    const ScopedSetting<LogFontRecord> listSlot(DataFile.fonts[7]);
    DataFile.fonts[1] = FixedFontFace(5);
    DataFile.fonts[1].height = 14;
    DataFile.fonts[7] = FixedFontFace(5);
    DataFile.fonts[7].height = 11;
    DataFile.fonts[7].weight = 400;
    ReglistFontPoint = 0;
    const int resolution = ScreenResolution();

    EnMlistLF = 1;
    EnableTemplateLF = 1;
    Create();
    EXPECT_EQ(frame->MailFonts().list.pixelSize(), ScalePointsToDevice(resolution, 11));
    EXPECT_FALSE(frame->MailFonts().list.bold());
    EXPECT_EQ(frame->MailFonts().listBold.pixelSize(), ScalePointsToDevice(resolution, 11));
    EXPECT_TRUE(frame->MailFonts().listBold.bold());
    EXPECT_EQ(frame->MailFonts().templatePane.pixelSize(), ScalePointsToDevice(resolution, 14));

    // Switched off: the list at its default 9 points, the pane at the view's size.
    EnMlistLF = 0;
    EnableTemplateLF = 0;
    Create();
    EXPECT_EQ(frame->MailFonts().list.pixelSize(), ScalePointsToDevice(resolution, 9));
    EXPECT_TRUE(frame->MailFonts().listBold.bold());
    EXPECT_EQ(frame->MailFonts().templatePane.pixelSize(), frame->MailFonts().view.pixelSize());
}

TEST_F(FrameCreateTest, ViewActivationSwitchesBarsAndPanes)
{
    struct Case {
        const char* name;
        int composer;
        int editFrame;
        int toolBarShown;
        int extBar;
        bool online;
        const char* touched;  // the bars the row sets: e(dit), m(ail), x (extension), o(nline)
        int mailWindowActive;
        bool editBar, mailBar, extensionBar, onlineBar;
        const char16_t* overwrite;  // pane 59145
        const char16_t* readOnly;   // pane 59146
        const char16_t* macro;      // pane 59149
    };
    // Before each row the three panes hold "x"; every bar the row sets is in the opposite state,
    // every other one already in the expected state (the opposite of what the other branch sets).
    const Case cases[] = {
        {"composition", 1, 0, 1, 0, false, "emxo", 0, true, false, false, false, u" 上書", u" 書禁", u""},
        {"composition, edit bar off", 1, 0, 0, 1, false, "emxo", 0, false, false, true, false, u" 上書", u" 書禁", u""},
        {"mail window", 0, 0, 1, 0, false, "emxo", 1, false, true, false, false, u"", u"", u""},
        {"mail window online", 0, 0, 1, 1, true, "emxo", 1, false, true, true, true, u"", u"", u""},
        {"separate editor frames, composition", 1, 1, 1, 1, false, "", 0, false, true, false, true, u"x", u"x", u"x"},
        {"separate editor frames, mail window", 0, 1, 1, 1, false, "x", 1, true, false, true, true, u"x", u"x", u"x"},
    };
    const ScopedSetting<int> online(EnImap4Online);
    Create();
    // The online bar shows only with something on it.
    frame->OnlineModeBar()->addAction(u"オンライン"_s);
    OpenComposition();
    for (const Case& c : cases) {
        EnEditFrame = c.editFrame;
        ToolBarShown = c.toolBarShown;
        DisplayExtBar = c.extBar;
        EnImap4Online = c.online ? 1 : 0;
        MailWindowActiveFlag = 1 - c.mailWindowActive;
        const QByteArray touched(c.touched);
        frame->EditBar()->setVisible(touched.contains('e') != c.editBar);
        frame->MailBar()->setVisible(touched.contains('m') != c.mailBar);
        frame->ExtBar()->setVisible(touched.contains('x') != c.extensionBar);
        frame->OnlineModeBar()->setVisible(touched.contains('o') != c.onlineBar);
        for (int pane : {59145, 59146, 59149})
            frame->StatusBar()->SetPaneText(frame->StatusBar()->CommandToIndex(pane), u"x"_s);

        frame->OnViewActivated(c.composer);

        EXPECT_EQ(MailWindowActiveFlag, c.mailWindowActive) << c.name;
        EXPECT_EQ(!frame->EditBar()->isHidden(), c.editBar) << c.name;
        EXPECT_EQ(!frame->MailBar()->isHidden(), c.mailBar) << c.name;
        EXPECT_EQ(!frame->ExtBar()->isHidden(), c.extensionBar) << c.name;
        EXPECT_EQ(!frame->OnlineModeBar()->isHidden(), c.onlineBar) << c.name;
        EXPECT_EQ(frame->PaneText(59145), QString::fromUtf16(c.overwrite)) << c.name;
        EXPECT_EQ(frame->PaneText(59146), QString::fromUtf16(c.readOnly)) << c.name;
        EXPECT_EQ(frame->PaneText(59149), QString::fromUtf16(c.macro)) << c.name;
    }
}

// Leaving print preview puts each bar back as its setting says; the edit and extension bars only
// over a composition.
TEST_F(FrameCreateTest, LeavingPrintPreviewRestoresTheBars)
{
    const ScopedSetting<int> tabBar(DisplayTabBar, 0);
    const ScopedSetting<int> statusBar(DisplayStatusBar, 0);
    DisplayExtBar = 1;
    Create();
    const auto shown = [this](QWidget* bar) { return !bar->isHidden(); };
    for (QWidget* bar : {static_cast<QWidget*>(frame->EditBar()), static_cast<QWidget*>(frame->ExtBar()),
                         static_cast<QWidget*>(frame->TabBar()), static_cast<QWidget*>(frame->StatusBar())})
        bar->show();
    frame->OnSetPreviewMode(0);
    EXPECT_FALSE(shown(frame->EditBar()));
    EXPECT_FALSE(shown(frame->ExtBar()));
    EXPECT_FALSE(shown(frame->TabBar()));
    EXPECT_FALSE(shown(frame->StatusBar()));

    OpenComposition();
    DisplayTabBar = 1;
    DisplayStatusBar = 1;
    frame->OnSetPreviewMode(0);
    EXPECT_TRUE(shown(frame->EditBar()));
    EXPECT_TRUE(shown(frame->ExtBar()));
    EXPECT_TRUE(shown(frame->TabBar()));
    EXPECT_TRUE(shown(frame->StatusBar()));
}

// A bar that nothing filled takes no row: the top bar lies right under the menu bar, over the mail
// window, after print preview and over a composition.
TEST_F(FrameCreateTest, ABarWithNothingToShowTakesNoRow)
{
    // The tab bar always holds the mail window's tab: switched off it takes no row either. The
    // extension bar holds one tab per extended menu: none with no menus.
    const ScopedSetting<int> menus(ExtMenuCount, 0);
    DisplayExtBar = 1;
    DisplayMailerExtBar = 1;
    ToolBarShown = 1;
    const ScopedSetting<int> tabBar(DisplayTabBar, 0);
    Create();
    frame->menuBar()->addMenu(u"ファイル(&F)"_s);
    frame->resize(800, 600);
    frame->show();
    const auto topBarUnderTheMenuBar = [this](QToolBar* bar) {
        QCoreApplication::processEvents();
        EXPECT_TRUE(frame->TabBar()->isHidden());
        EXPECT_TRUE(frame->ExtBar()->isHidden());
        EXPECT_FALSE(bar->isHidden());
        EXPECT_EQ(bar->geometry().top(), frame->menuBar()->geometry().bottom() + 1);
    };
    {
        SCOPED_TRACE("mail window");
        frame->OnViewActivated(0);
        topBarUnderTheMenuBar(frame->MailBar());
    }
    {
        SCOPED_TRACE("after print preview");
        frame->OnSetPreviewMode(0);
        topBarUnderTheMenuBar(frame->MailBar());
    }
    {
        SCOPED_TRACE("composition");
        OpenComposition();
        frame->OnViewActivated(1);
        topBarUnderTheMenuBar(frame->EditBar());
    }
    frame->hide();
}

TEST_F(FrameCreateTest, CompositionHelpersSeeOnlyTheComposition)
{
    Create();
    EXPECT_EQ(frame->GetActiveComposerFrame(), nullptr);
    QMdiSubWindow* mailWindow = frame->MdiArea()->addSubWindow(new QTextEdit);
    QMdiSubWindow* composition = OpenComposition();
    EXPECT_EQ(frame->GetActiveComposerFrame(), composition);
    EXPECT_EQ(frame->GetActiveComposerView(), composition->widget());
    frame->MdiArea()->setActiveSubWindow(mailWindow);
    EXPECT_EQ(frame->GetActiveComposerFrame(), nullptr);
    EXPECT_EQ(frame->GetActiveComposerView(), nullptr);

    // With the character count on, a composition becoming active counts again, unless a macro
    // plays.
    DispCurCharCount = 1;
    frame->MdiArea()->setActiveSubWindow(composition);
    frame->OnViewActivated(1);
    services.playing = true;
    frame->OnViewActivated(1);
    EXPECT_EQ(compositions.charCountRefreshes, 1);
}

TEST_F(FrameCreateTest, ViewModeMacroAndCodePanes)
{
    DisplayCodeEnter = 1;
    ViewMode = 1;
    Create();
    EXPECT_EQ(frame->PaneText(59146), u"閲覧"_s);
    frame->SetReadOnlyPaneText(0);
    EXPECT_EQ(frame->PaneText(59146), u" 書禁"_s);

    frame->SetMacroStatusPane(0, 12);
    EXPECT_EQ(frame->PaneText(59149), u"記録中 12         "_s);
    frame->SetMacroStatusPane(1, 13);
    EXPECT_EQ(frame->PaneText(59149), u"記録中 12         "_s);
    EnglishUiSwitch = 1;
    frame->SetMacroStatusPane(0, 3);
    EXPECT_EQ(frame->PaneText(59149), u"Rec 3         "_s);
    EnglishUiSwitch = 0;

    OpenComposition();
    struct Case {
        int charCode;
        int lineEnd;
        const char16_t* code;
        const char16_t* end;
    };
    const Case cases[] = {{1, 1, u"SJIS", u"CRLF"}, {2, 2, u"JIS", u"CR"}, {3, 3, u"EUC", u"LF"}, {0, 4, u"", u""}};
    for (const Case& c : cases) {
        compositions.charCode = c.charCode;
        compositions.lineEnd = c.lineEnd;
        frame->UpdateCodePanes(nullptr);
        EXPECT_EQ(frame->PaneText(59497), QString::fromUtf16(c.code)) << c.charCode;
        EXPECT_EQ(frame->PaneText(59498), QString::fromUtf16(c.end)) << c.lineEnd;
    }
    // A document that is not a plain file, or English texts, leave the panes as they are.
    compositions.charCode = 1;
    compositions.plainFile = false;
    frame->UpdateCodePanes(nullptr);
    EXPECT_EQ(frame->PaneText(59497), u""_s);
    compositions.plainFile = true;
    EnglishUiSwitch = 1;
    frame->UpdateCodePanes(nullptr);
    EXPECT_EQ(frame->PaneText(59497), u""_s);
}

// What the frame receives before each posted message shows in pane 0 when the previous one is
// handled, so the pane's texts can be read one by one.
class PaneZeroRecorder : public QObject {
public:
    explicit PaneZeroRecorder(CMainFrame* frame) : frame_(frame) { frame->installEventFilter(this); }
    QStringList seen;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == platform::FrameMessageEvent::eventType())
            seen << frame_->PaneText(0);
        return false;
    }

private:
    CMainFrame* frame_;
};

TEST_F(FrameCreateTest, WorkerTextsReachPaneZeroInOrderWithAccountNames)
{
    Create();
    WorkerThreadSwitch = 1;
    PaneZeroRecorder recorder(frame.get());
    std::thread worker([] {
        for (int i = 0; i < 20; ++i)
            ShowStatusMessage(u"受信中 %1/20"_s.arg(i + 1), 1, -1);
    });
    worker.join();
    // The interface thread's own text, in threaded mode, queues behind the worker's.
    frame->SetStatusMessage(u"受信完了"_s, 0, 3);
    EXPECT_EQ(frame->PaneText(0), u""_s);
    QCoreApplication::processEvents();
    QStringList expected{u""_s};
    for (int i = 0; i < 20; ++i)
        expected << u"受信中 %1/20"_s.arg(i + 1);
    EXPECT_EQ(recorder.seen, expected);
    EXPECT_EQ(frame->PaneText(0), u"アカウント4 : 受信完了"_s);

    frame->SetStatusMessageNow(u"送信中"_s, -1);
    EXPECT_EQ(frame->PaneText(0), u"送信中"_s);
}

TEST_F(FrameCreateTest, CountdownPane)
{
    // Before the frame has a status bar the text is dropped.
    frame->SetCountdownPaneText(u"00:13"_s, 0);
    EXPECT_EQ(frame->CountdownPaneText(), u""_s);

    Create();
    frame->SetCountdownPaneText(u"00:13"_s, 0);
    EXPECT_EQ(frame->PaneText(59556), u"00:13"_s);
    std::thread worker([this] { frame->SetCountdownPaneText(u"00:12"_s, 1); });
    worker.join();
    EXPECT_EQ(frame->CountdownPaneText(), u"00:13"_s);
    QCoreApplication::processEvents();
    EXPECT_EQ(frame->CountdownPaneText(), u"00:12"_s);
}

// A long operation's progress bar sits at the left of pane 0, up to x = 100, the pane's text moved
// right of it, and goes with its end; before the bar is laid out nothing is made.
TEST_F(FrameCreateTest, ProgressBarInPaneZero)
{
    Create();
    CTesmoStatusBar* status = frame->StatusBar();
    CTesmoStatusBar unshown(nullptr);
    const std::array<int, 1> paneZero{0};
    ASSERT_TRUE(unshown.SetIndicators(paneZero));
    unshown.CreateProgress();
    unshown.SetProgressPos(3);
    EXPECT_EQ(unshown.Progress(), nullptr);

    frame->resize(800, 600);
    frame->show();
    QCoreApplication::processEvents();
    status->CreateProgress();
    QProgressBar* bar = status->Progress();
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->objectName(), QString::number(kStatusProgressId));
    EXPECT_EQ(bar->geometry().right() + 1, 100);
    EXPECT_TRUE(bar->isVisible());
    status->SetProgressRange(0, 60);
    status->SetProgressPos(12);
    EXPECT_EQ(bar->maximum(), 60);
    EXPECT_EQ(bar->value(), 12);
    status->CreateProgress();
    EXPECT_EQ(status->Progress(), bar);
    status->DestroyProgress();
    EXPECT_EQ(status->Progress(), nullptr);
    EXPECT_EQ(status->findChild<QProgressBar*>(), nullptr);
}

// A 0 in the button list is a gap of 8 pixels along the bar, wherever the bar docks.
TEST_F(FrameCreateTest, ZeroEntryIsAnEightPixelSeparator)
{
    TheMenuToolManager().mailerButtons = {};
    const quint32 list[] = {33111, 0, 33090, 33089};
    std::copy(std::begin(list), std::end(list), TheMenuToolManager().mailerButtons.begin());
    TheMenuToolManager().mailerButtonCount = 4;
    for (int align : {0, 1}) {
        MailBarAlign = align;
        Create();
        frame->resize(800, 600);
        frame->show();
        QCoreApplication::processEvents();
        QToolBar* bar = frame->MailBar();
        const QList<QAction*> actions = bar->actions();
        ASSERT_EQ(actions.size(), 4);
        const QRect receive = bar->widgetForAction(actions[0])->geometry();
        const QRect gap = bar->widgetForAction(actions[1])->geometry();
        const QRect send = bar->widgetForAction(actions[2])->geometry();
        if (align == 0) {
            EXPECT_EQ(gap.width(), 8);
            EXPECT_LE(receive.right(), gap.left());
            EXPECT_LE(gap.right(), send.left());
        } else {
            EXPECT_EQ(gap.height(), 8);
            EXPECT_LE(receive.bottom(), gap.top());
            EXPECT_LE(gap.bottom(), send.top());
        }
        frame->hide();
    }
}

TEST_F(FrameCreateTest, LargeButtonsCarryTheirTexts)
{
    LargeButton = 1;
    const ScopedSetting<int> text(AddTextOnLarge, 1);
    const ScopedSetting<int> image(AddImageOnLarge, 0);
    const ScopedSetting<UserToolRecord> tool(TheMenuToolManager().tools[0]);
    const ScopedSetting<int> tools(TheMenuToolManager().toolCount, 1);
    TheMenuToolManager().tools[0].title = u"差分を見る"_s;
    TheMenuToolManager().mailerButtons = {};
    const quint32 list[] = {33111, 0, kFirstUserToolCommand};
    std::copy(std::begin(list), std::end(list), TheMenuToolManager().mailerButtons.begin());
    TheMenuToolManager().mailerButtonCount = 3;
    const int counter = MailBarStringCounter;
    Create();
    const QList<QAction*> actions = frame->MailBar()->actions();
    ASSERT_EQ(actions.size(), 3);
    EXPECT_EQ(actions[0]->text(), u"受信"_s);
    EXPECT_TRUE(actions[0]->icon().isNull());
    EXPECT_EQ(actions[2]->text(), u"差分を見る"_s);
    EXPECT_EQ(frame->MailBar()->toolButtonStyle(), Qt::ToolButtonTextOnly);
    EXPECT_EQ(MailBarStringCounter, counter + 1);
}

TEST_F(FrameCreateTest, TipsNameTheToolAndTheRememberedFolderAsTheyAreWhenShown)
{
    const ScopedSetting<UserToolRecord> first(TheMenuToolManager().tools[0]);
    const ScopedSetting<UserToolRecord> second(TheMenuToolManager().tools[1]);
    const ScopedSetting<int> tools(TheMenuToolManager().toolCount, 2);
    const ScopedSetting<int> editorCount(TheMenuToolManager().editorButtonCount, 4);
    const ScopedSetting<std::array<quint32, kMaxToolbarButtons>> editorButtons(TheMenuToolManager().editorButtons);
    const ScopedSetting<std::array<QString, 4>> folders(FrequentlyUsedDirectory);
    TheMenuToolManager().tools[0].kind = UserToolRecord::Separator;
    TheMenuToolManager().tools[1].kind = UserToolRecord::Command;
    TheMenuToolManager().tools[1].title = u"差分を見る"_s;
    const quint32 list[] = {kFirstUserToolCommand, kFirstUserToolCommand + 1, 32877, 32878};
    std::copy(std::begin(list), std::end(list), TheMenuToolManager().editorButtons.begin());
    FrequentlyUsedDirectory
        = {u"/home/taro/書類/見積もり/二〇二六年度/第三四半期/顧客別/東京支店"_s, QString(), QString(), QString()};
    Create();
    // A composition frame's bar, filled by the frame as the mail window's is.
    QToolBar bar;
    frame->FillBarButtons(&bar, false);
    const auto tipOf = [&bar](quint32 command) {
        QAction* action = bar.findChild<QAction*>(QString::number(command));
        QWidget* button = action ? bar.widgetForAction(action) : nullptr;
        if (!button)
            return u"(no button)"_s;
        QHelpEvent ask(QEvent::ToolTip, QPoint(2, 2), button->mapToGlobal(QPoint(2, 2)));
        QCoreApplication::sendEvent(button, &ask);
        return action->toolTip();
    };
    // Tool 1 is the first tool after the separator; tool 2 does not exist.
    EXPECT_EQ(tipOf(kFirstUserToolCommand), u"差分を見る"_s);
    EXPECT_EQ(tipOf(kFirstUserToolCommand + 1), u"ユーザーツール2"_s);
    EXPECT_EQ(tipOf(32877), u"/ho...もり/二〇二六年度/第三四半期/顧客別/東京支店"_s);
    // A folder set after the bar was filled shows as it is now; an unset one keeps the name.
    EXPECT_EQ(tipOf(32878), u"フォルダ2"_s);
    FrequentlyUsedDirectory[1] = u"/srv/共有"_s;
    EXPECT_EQ(tipOf(32878), u"/srv/共有"_s);
}

TEST(ToolBarTexts, NumberedMenuTextsShortenLongTexts)
{
    const QString thirty(30, u'あ');
    const QString longer = u"abc"_s + QString(10, u'x') + u"012345678901234567890123"_s;
    const QString huge(261, u'z');
    EXPECT_EQ(MakeNumberMenuText(thirty, 0), thirty);
    EXPECT_EQ(MakeNumberMenuText(longer, 0), u"abc...012345678901234567890123"_s);
    EXPECT_EQ(MakeNumberMenuText(huge, 0), u"zzz..."_s);
    EXPECT_EQ(MakeNumberMenuText(huge.left(260), 0), u"zzz..."_s + QString(24, u'z'));
    EXPECT_EQ(MakeNumberMenuText(u"/tmp"_s, 3), u"&3 /tmp"_s);
    EXPECT_EQ(MakeNumberMenuText(u"/tmp"_s, 10), u"&0 /tmp"_s);
}

}  // namespace
