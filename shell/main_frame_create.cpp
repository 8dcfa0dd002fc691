// The frame's creation: the bars in their order, the status bar, the bar fonts and the first
// timers. Qt's tool-bar areas stand in for the rebar: the bars dock on the frame's sides, each on
// a row of its own.

#include "shell/main_frame.h"

#include "extensions/ext_menu_manager.h"
#include "extensions/menu_tool_manager.h"
#include "foundation/device_units.h"
#include "foundation/frame_settings.h"
#include "foundation/mailer_settings.h"
#include "foundation/program_data_file.h"
#include "foundation/window_helpers_widgets.h"
#include "transport/worker_threads.h"
#include "platform/messages.h"
#include "resources/string_ids.h"
#include "shell/atab_manager.h"
#include "shell/bar_layout.h"
#include "shell/ext_bar.h"
#include "shell/frame_messages.h"
#include "shell/key_table.h"
#include "shell/tab_bar.h"
#include "shell/tesmo_status_bar.h"
#include "shell/tool_bars.h"

#include <QEvent>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QToolBar>
#include <QToolButton>

using namespace Qt::StringLiterals;

int FrameCreatedFlag = 0;
int MailWindowActiveFlag = 0;

namespace {

// The program data file's font slots of the bars; their heights are hundredths of a point.
constexpr int kFolderTreeFontSlot = 0;
constexpr int kTemplatePaneFontSlot = 1;
constexpr int kMessageListFontSlot = 7;
// The list-font point size that 0 stands for.
constexpr int kDefaultListPoints = 9;
// The folder tree's face when it has no font of the user's.
constexpr int kFolderTreeFace = 7;
constexpr int kExtBarFontSlot = 2;
constexpr int kStatusBarFontSlot = 3;
constexpr int kToolBarFontSlot = 4;
constexpr int kTabBarFontSlot = 6;
constexpr int kSlotHeightPerPoint = 100;
// The interface font: face 5 at 9 points, or face 4 at 10 points for English texts.
constexpr int kInterfaceFace = 5;
constexpr int kInterfacePoints = 9;
constexpr int kEnglishInterfaceFace = 4;
constexpr int kEnglishInterfacePoints = 10;
// The tab labels' face: 7, or the interface's 4 for English texts, at 9 points.
constexpr int kTabLabelFace = 7;
// The find box: face 4 at 9 points for English texts, else FindBoxFontNo (2 read as 6, 3 as 5)
// at 11 points.
constexpr int kEnglishFindBoxPoints = 9;
constexpr int kFindBoxPoints = 11;
// The find box shows about this many characters of its text.
constexpr int kFindBoxCharacters = 20;
// The tab bar's floating form: TabBarAlign 2 with the bar on top and movable.
constexpr int kFloatingTabBarAlign = 2;

QFont InterfaceFont(int resolution)
{
    return EnglishUiSwitch
               ? CreateFontFromSetting(resolution, kEnglishInterfaceFace, kEnglishInterfacePoints, nullptr, false)
               : CreateFontFromSetting(resolution, kInterfaceFace, kInterfacePoints, nullptr, false);
}

// The user's font of the slot when its switch is on, else the interface font.
QFont BarFont(int resolution, int enabled, int slot)
{
    if (!enabled)
        return InterfaceFont(resolution);
    LogFontRecord record = DataFile.fonts[size_t(slot)];
    const int points = qAbs(record.height) / kSlotHeightPerPoint;
    if (points <= 0)
        return InterfaceFont(resolution);  // a zero height asks for the default size
    record.height = -ScalePointsToDevice(resolution, points);
    record.width = 0;
    return FontFromRecord(record);
}

// The folder tree's, the fixed-text pane's and the message list's slots store their heights in
// points, not hundredths.
QFont PointSlotFont(int resolution, int slot, bool bold)
{
    LogFontRecord record = DataFile.fonts[size_t(slot)];
    record.height = -ScalePointsToDevice(resolution, qAbs(record.height));
    record.width = 0;
    if (bold)
        record.weight = 700;
    return FontFromRecord(record);
}

bool TabBarFloats()
{
    return TabBarAlign == kFloatingTabBarAlign && TabBarPosition && TabBarMoveAble;
}

// WM_USER+22: extended menu i opens at the screen point, packed as x in the high and y in the
// low 16 bits.
void PostExtMenuOpening(int menu, const QPoint& at)
{
    platform::PostFrameMessage(WM_RUN_EXT_MENU_COMMAND, quintptr(menu), PackFramePoint(at.x(), at.y()));
}

}  // namespace

QFont FindBoxFont(int resolution)
{
    if (EnglishUiSwitch)
        return CreateFontFromSetting(resolution, kEnglishInterfaceFace, kEnglishFindBoxPoints, nullptr, false);
    int face = FindBoxFontNo;
    if (face == 2)
        face = 6;
    else if (face == 3)
        face = 5;
    return CreateFontFromSetting(resolution, face, kFindBoxPoints, nullptr, false);
}

Qt::ToolBarArea CMainFrame::DockSide(int align)
{
    switch (align) {
    case 1:
        return Qt::LeftToolBarArea;
    case 2:
        return Qt::BottomToolBarArea;
    case 3:
        return Qt::RightToolBarArea;
    default:
        return Qt::TopToolBarArea;  // 0 is the framework's default place, the top
    }
}

int CMainFrame::OnCreate()
{
    const int resolution = ScreenResolution();
    TheMenuToolManager().LoadToolButtonBitmaps();
    LoadCustomIcons();
    tbFont_ = CreateFontFromSetting(resolution, TbFontNo, TbFontPoint, nullptr, false);
    toolBarFont_ = CreateToolBarFont(resolution);
    statusBarFont_ = CreateStatusBarFont(resolution);
    tabBarFont_ = CreateTabBarFont(resolution);
    extBarFont_ = CreateExtBarFont(resolution);
    if (CreateEditBar() == -1)
        return -1;
    InstallKeyTranslation(*this, [this](int eventType, int virtualKey) {
        if (eventType == QEvent::ShortcutOverride)
            return keySequence_.pending != 0;
        return TakeKeySequenceKey(eventType == QEvent::KeyPress, virtualKey);
    });
    // The program's activation as the system reports it (the external editors' work comes back).
    connect(qApp, &QGuiApplication::applicationStateChanged, this,
            [this](Qt::ApplicationState state) { OnActivateApp(state == Qt::ApplicationActive); });
    statusBar_ = new CTesmoStatusBar(this);
    statusBar_->setObjectName(QString::number(AFX_IDW_STATUS_BAR));
    setStatusBar(statusBar_);
    if (!SetStatusIndicators())
        return -1;
    barFont_ = InterfaceFont(resolution);
    secondFont_ = InterfaceFont(resolution);
    statusBar_->setFont(EnStatusBarLF ? statusBarFont_ : barFont_);
    statusBar_->SetTransientFont(statusBarFont_);
    SetStatusIndicators();  // the pane widths follow the font
    SetReadOnlyPaneText(ViewMode);
    if (EnEditFrame)
        ClearEditStatusPanes();
    logPixelsX_ = resolution;
    logPixelsY_ = resolution;
    editBar_->hide();
    statusBar_->setVisible(DisplayStatusBar != 0);
    onlineModeBar_ = NewBar(u"online"_s);
    DockBar(onlineModeBar_, Qt::TopToolBarArea);
    onlineModeBar_->hide();
    if (TabBarPosition != ExtBarPosition || ExtBarFixedFirst == 0) {
        CreateTabBar();
        CreateExtBar();
    } else {
        CreateExtBar();
        CreateTabBar();
    }
    if (AutoSave)
        SetTimer(kAutoSaveTimer, AutoSaveIntervalSec * 1000);
    if (CreateMailBar() == -1)
        return -1;
    FrameCreatedFlag = 1;
    RestoreFloatingTabBar();
    RefitTabBar();
    macroPaneIndex_ = statusBar_->CommandToIndex(MacroPaneId);
    WatchCtrlTab();
    if (TrayIconAlways) {
        // A tray that is not up yet at the log-in may take the icon at the second try.
        if (AddTrayIcon() == 0)
            AddTrayIcon();
    }
    return 0;
}

QFont CMainFrame::CreateToolBarFont(int resolution) const
{
    return BarFont(resolution, EnToolBarLF, kToolBarFontSlot);
}

void CMainFrame::CreateFolderTreeFont(int resolution)
{
    if (!EnableFolderLF) {
        folderTreeFont_ = CreateFontFromSetting(resolution, kFolderTreeFace, ViewFontPoint, nullptr, false);
        return;
    }
    folderTreeFont_ = PointSlotFont(resolution, kFolderTreeFontSlot, false);
}

void CMainFrame::CreateTemplatePaneFont(int resolution)
{
    mailFonts_.templatePane = EnableTemplateLF
                                  ? PointSlotFont(resolution, kTemplatePaneFontSlot, false)
                                  : CreateFontFromSetting(resolution, ViewFontNo, ViewFontPoint, nullptr, false);
}

void CMainFrame::CreateMessageListFonts(int resolution)
{
    if (EnMlistLF) {
        mailFonts_.list = PointSlotFont(resolution, kMessageListFontSlot, false);
        mailFonts_.listBold = PointSlotFont(resolution, kMessageListFontSlot, true);
        return;
    }
    // Without the user's own list font the list shares the view's face.
    const int points = ReglistFontPoint == 0 ? kDefaultListPoints : ReglistFontPoint;
    mailFonts_.list = CreateFontFromSetting(resolution, ViewFontNo, points, nullptr, false);
    mailFonts_.listBold = CreateFontFromSetting(resolution, ViewFontNo, points, nullptr, true);
}

QFont CMainFrame::CreateStatusBarFont(int resolution) const
{
    return BarFont(resolution, EnStatusBarLF, kStatusBarFontSlot);
}

QFont CMainFrame::CreateTabBarFont(int resolution) const
{
    return BarFont(resolution, EnTabBarLF, kTabBarFontSlot);
}

QFont CMainFrame::CreateExtBarFont(int resolution) const
{
    return BarFont(resolution, EnExtMenuBarLF, kExtBarFontSlot);
}

QToolBar* CMainFrame::NewBar(const QString& title)
{
    return SetUpBar(new CTesmoToolBar(title, this));
}

QToolBar* CMainFrame::SetUpBar(QToolBar* bar)
{
    bar->setObjectName(QString::number(AFX_IDW_TOOLBAR));
    bar->setAllowedAreas(Qt::AllToolBarAreas);
    return bar;
}

void CMainFrame::DockBar(QToolBar* bar, Qt::ToolBarArea side)
{
    bool sideTaken = false;
    for (QToolBar* other : findChildren<QToolBar*>()) {
        if (other != bar && toolBarArea(other) == side)
            sideTaken = true;
    }
    if (sideTaken)
        addToolBarBreak(side);
    addToolBar(side, bar);
}

int CMainFrame::CreateEditBar()
{
    editBar_ = SetUpBar(new CToolStyleBar(u"編集"_s, this));
    editBar_->setMovable(true);
    if (EnToolBarLF)
        editBar_->setFont(toolBarFont_);
    FillBarButtons(editBar_, false);
    DockBar(editBar_, DockSide(EditBarAlign));
    findBox_ = new CFindComboBox(editBar_);
    findBox_->setObjectName(QString::number(ID_FIND_COMBO));
    findBox_->setEditable(true);
    // The history decides the entries: a typed text joins it only when a search runs.
    findBox_->setInsertPolicy(QComboBox::NoInsert);
    findBox_->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    findBox_->setMinimumContentsLength(kFindBoxCharacters);
    findBox_->setToolTip(u"検索文字列入力"_s);
    findBoxFont_ = FindBoxFont(ScreenResolution());
    findBox_->setFont(findBoxFont_);
    LayoutEditBarButtons(true);
    return 0;
}

void CMainFrame::LayoutEditBarButtons(bool keepHidden)
{
    // The find box takes the place of its entry in the button list; a list without one has no
    // find box on the bar. The bar is laid out once, when it is made: a refill would take the box
    // down with its place.
    QAction* place = nullptr;
    for (QAction* action : editBar_->actions()) {
        if (action->data().toUInt() == quint32(ID_FIND_COMBO)) {
            place = action;
            break;
        }
    }
    if (place) {
        editBar_->insertWidget(place, findBox_);
        editBar_->removeAction(place);
        delete place;
    } else {
        findBox_->hide();
    }
    editBar_->hide();
    if (!EnEditFrame && ToolBarShown != 0 && !keepHidden)
        editBar_->show();
}

void CMainFrame::CreateTabBar()
{
    tabBar_ = new CTabBar(u"タブ"_s, this);
    SetUpBar(tabBar_);
    tabBar_->setMovable(TabBarPosition && TabBarMoveAble > 0);
    tabBar_->Control()->setFont(
        EnTabBarLF ? tabBarFont_
                   : CreateFontFromSetting(ScreenResolution(), EnglishUiSwitch ? kEnglishInterfaceFace : kTabLabelFace,
                                           kInterfacePoints, nullptr, false));
    tabBar_->beep = [this] { Beep(); };
    tabBar_->listBusy = [] { return ListOperationFlag != 0; };
    tabBar_->onTabChosen = [this](int tab) { OnTabChosen(tab); };
    tabBar_->onTabMenu = [this](int tab, const QPoint& at) { OnTabMenu(tab, at); };
    tabBar_->onMoved = [this] { RecalcLayout(); };
    connect(tabBar_, &QToolBar::topLevelChanged, this, [this] { RecalcLayout(); });
    SetTabBarBlankButtons(TabBarFloats() ? TabBarButtonCount(0, true) : 1);
    DockBar(tabBar_, TabBarPosition ? Qt::TopToolBarArea : Qt::BottomToolBarArea);
    RebuildTabBar();
    if (TabBarFloats())
        tabBar_->setAllowedAreas(Qt::TopToolBarArea | Qt::BottomToolBarArea);
}

void CMainFrame::CreateExtBar()
{
    extBar_ = new CExtBar(u"拡張"_s, this);
    SetUpBar(extBar_);
    if (EnExtMenuBarLF)
        extBar_->setFont(extBarFont_);
    extBar_->Initialise();
    if (CExtBarCtrl* tabs = extBar_->Control())
        tabs->setFont(EnExtMenuBarLF ? extBarFont_ : InterfaceFont(ScreenResolution()));
    extBar_->onSelectionCleared = [] { platform::PostFrameMessage(WM_REFRESH_EXT_BAR, 0, 0); };
    extBar_->onOpenMenu = [](int menu, const QPoint& at) { PostExtMenuOpening(menu, at); };
    extBar_->onFlatButton = [this](int command) { OnFlatExtButton(command); };
    DockBar(extBar_, ExtBarPosition > 0 ? Qt::TopToolBarArea : Qt::BottomToolBarArea);
    extBar_->hide();
    extBar_->Refresh();
    extBar_->SetBarSize();
}

void CMainFrame::OnFlatExtButton(int id)
{
    const int menu = id - kFirstFlatExtButton;
    if (!extBar_ || menu < 0 || menu >= kMaxExtMenus)
        return;
    PostExtMenuOpening(menu, extBar_->FlatButtonMenuPoint(menu));
}

void CMainFrame::OnExtBarChanged()
{
    if (extBar_)
        extBar_->SelectTab(-1);
}

QString CMainFrame::FindBoxText() const
{
    return findBox_ ? findBox_->currentText() : QString();
}

void CMainFrame::FocusFindBox()
{
    if (!findBox_)
        return;
    findBox_->setFocus(Qt::ShortcutFocusReason);
    if (QLineEdit* field = findBox_->lineEdit())
        field->selectAll();
}

void CMainFrame::RefillFindCombo(const QStringList& history)
{
    if (!findBox_)
        return;
    findBox_->clear();
    findBox_->addItems(history);
    if (findBox_->count() > 0)
        findBox_->setCurrentIndex(0);
    if (QLineEdit* field = findBox_->lineEdit())
        field->selectAll();
}
