/*
 * Builds the real new-mail pop-up, result dialog and size dialog and reads their widgets back by
 * control id. Content goes in as a NewMailPopupContent, while sizes, places and closing behaviour
 * come from global settings that the tests override for one scope. What a pop-up does to the rest
 * of the program is caught by fakes installed behind service hooks, so these have to be in place
 * before the window acts. Account names come from a shared table that a fixture fills before its
 * tests build their windows.
 */
#include "shell/new_mail_popup_window.h"
#include "shell/result_dialog.h"

#include "foundation/mailer_settings.h"
#include "platform/modal.h"
#include "support/scoped_setting.h"
#include "transport/account_table.h"
#include "support/scoped_install.h"
#include "support/beep_counter.h"
#include "shell/navigation_targets.h"
#include "shell/frame_shutdown_services.h"
#include "shell/main_frame.h"
#include "foundation/frame_settings.h"
#include "foundation/startup_password.h"
#include "shell/popup_size_dialog.h"

#include <QApplication>
#include <QPointer>
#include <QAbstractButton>
#include <QPushButton>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QTest>
#include <QTreeWidget>
#include <gtest/gtest.h>

#include <array>

using namespace Qt::StringLiterals;

namespace {

// The windows name their controls by decimal id. The result is null when the window made no such
// list, which the counts-only test relies on.
QTreeWidget* List(QWidget* window, int id)
{
    return window->findChild<QTreeWidget*>(QString::number(id));
}

// Flattens each top-level row to its cells joined by bars. An empty cell keeps its bar: a blank
// middle column gives アカウント4||5, and a two-column separator row gives a single bar.
QStringList RowTexts(QTreeWidget* list)
{
    QStringList rows;
    for (int i = 0; i < list->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* item = list->topLevelItem(i);
        QStringList cells;
        for (int c = 0; c < list->columnCount(); ++c)
            cells << item->text(c);
        rows << cells.join('|');
    }
    return rows;
}

// The account table is global, so the slots filled here would leak into later tests without
// TearDown(). A fixture that overrides SetUp() has to call this one before it builds a window.
class NamedAccounts : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (int i = 0; i < 4; ++i) {
            TheAccountManager().Slot(i)->inUse = 1;
            TheAccountManager().Slot(i)->accountName = u"アカウント%1"_s.arg(i + 1);
        }
    }
    void TearDown() override
    {
        for (int i = 0; i < 4; ++i) {
            TheAccountManager().Slot(i)->inUse = 0;
            TheAccountManager().Slot(i)->accountName.clear();
        }
    }
};

using ResultDialogTest = NamedAccounts;

TEST_F(ResultDialogTest, ListsOnlyTheAccountsWithNewMailInTheirOrder)
{
    const int counts[] = {0, 3, 0, 12};
    // Runs parallel to counts: entry 1 pairs count 3 with slot 1, entry 3 pairs count 12 with slot
    // 3. A count of 0 gives no row.
    const int accounts[] = {0, 1, 2, 3};
    CResultDialog dialog(counts, accounts, 4);
    dialog.OnInitDialog();
    EXPECT_EQ(dialog.windowTitle(), u"Korvi"_s);
    EXPECT_EQ(RowTexts(List(&dialog, CResultDialog::ListId)), (QStringList{u"アカウント2|3"_s, u"アカウント4|12"_s}));

    CResultDialog empty(counts, accounts, 0);
    empty.OnInitDialog();
    EXPECT_EQ(List(&empty, CResultDialog::ListId)->topLevelItemCount(), 0);
}

using NewMailPopupWindowTest = NamedAccounts;

// Slot 1 has new mail and a total, slot 3 a total only, so both a filled and a blank count cell
// appear. The empty row in the middle is the separator: rows 0 and 2 are messages, row 1 is not.
NewMailPopupContent TwoAccountsThreeRows()
{
    NewMailPopupContent content;
    content.news[1] = 2;
    content.totals[1] = 2;
    content.totals[3] = 5;
    content.replacementCount = 2;
    // The sender comes before the subject here, though the list shows the subject first. The
    // fourth field is the item number later passed to SelectItemWithId(), 1 for row 2.
    content.rows = {
        {u"花子"_s, u"会議"_s, u"/d/in.ctx"_s, 4, QString()}, {}, {u"次郎"_s, u"報告"_s, u"/d/in.ctx"_s, 1, QString()}};
    return content;
}

TEST_F(NewMailPopupWindowTest, ShowsTheCountsAndTheMessagesWithTheSeparator)
{
    CNMPopupWnd popup(TwoAccountsThreeRows());
    EXPECT_TRUE(popup.windowTitle().startsWith(u"新着通知 - "_s));
    EXPECT_TRUE(popup.windowTitle().endsWith(u" - (3)"_s));
    EXPECT_TRUE(popup.windowFlags() & Qt::WindowStaysOnTopHint);
    // A zero count shows as empty text.
    EXPECT_EQ(RowTexts(List(&popup, CNMPopupWnd::AccountListId)),
              (QStringList{u"アカウント2|2|2"_s, u"アカウント4||5"_s}));
    EXPECT_EQ(RowTexts(List(&popup, CNMPopupWnd::MessageListId)),
              (QStringList{u"会議|花子"_s, u"|"_s, u"報告|次郎"_s}));

    NewMailPopupContent countsOnly;
    // Counts without rows: the title then carries no bracketed number, and the message list is not
    // created at all rather than left empty.
    countsOnly.news[0] = countsOnly.totals[0] = 1;
    CNMPopupWnd bare(countsOnly);
    EXPECT_FALSE(bare.windowTitle().contains('('));
    EXPECT_EQ(List(&bare, CNMPopupWnd::MessageListId), nullptr);
}

TEST_F(NewMailPopupWindowTest, ColumnsTakeTheirWidthsFromTheSettings)
{
    // Five different widths, so that a column reading another column's setting would fail. They
    // are set before the window is built, which applies them.
    const ScopedSetting<int> account(AccountNameWidthPix, 150), news(NMPCountWidthPix, 41), total(NMPTotalWidthPix, 52),
        subject(NMPSubjectWidthPix, 133), sender(NMPFromWidthPix, 77);
    CNMPopupWnd popup(TwoAccountsThreeRows());
    QTreeWidget* accounts = List(&popup, CNMPopupWnd::AccountListId);
    QTreeWidget* messages = List(&popup, CNMPopupWnd::MessageListId);
    EXPECT_EQ((std::array{accounts->columnWidth(0), accounts->columnWidth(1), accounts->columnWidth(2)}),
              (std::array{150, 41, 52}));
    EXPECT_EQ((std::array{messages->columnWidth(0), messages->columnWidth(1)}), (std::array{133, 77}));
}

TEST_F(NewMailPopupWindowTest, ClosingRuleActsWhenItsTimeHasCome)
{
    struct Case {
        int type;
        bool closed, minimised;
    };
    // Type 1 minimises the pop-up and keeps it, type 2 closes and deletes it.
    const Case cases[] = {{1, false, true}, {2, true, false}};
    for (const Case& c : cases) {
        NewMailPopupContent content = TwoAccountsThreeRows();
        content.closingType = c.type;
        content.closingSeconds = 0;
        // On the heap because a type 2 pop-up deletes itself; the QPointer turns null when that
        // happens, and only a survivor is deleted below.
        auto* popup = new CNMPopupWnd(content);
        QPointer<CNMPopupWnd> alive(popup);
        popup->show();
        for (int i = 0; i < 20; ++i)
            QApplication::processEvents();
        // processEvents() called outside a running event loop leaves deferred deletions in the
        // queue, so they are delivered by hand; otherwise the closed pop-up would still look
        // alive.
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(alive.isNull(), c.closed) << c.type;
        if (alive) {
            EXPECT_EQ(alive->isMinimized(), c.minimised) << c.type;
            delete alive.data();
        }
    }
}

TEST_F(NewMailPopupWindowTest, InstalledHostKeepsOnePopupUntilItIsClosed)
{
    const ScopedInstall<NewMailWindows> noWindows(SetNewMailWindows, nullptr);
    InstallNewMailWindows();
    NewMailWindows* windows = InstalledNewMailWindows();
    ASSERT_NE(windows, nullptr);
    EXPECT_FALSE(windows->PopupOpen());
    ASSERT_TRUE(windows->CreatePopup(TwoAccountsThreeRows(), -5000, -5000, 230, 160, true));
    EXPECT_TRUE(windows->PopupOpen());
    EXPECT_EQ(windows->PopupContent().totals[3], 5);
    EXPECT_EQ(windows->PopupContent().rows.size(), 3u);

    // A place off the screen is brought back to the corner.
    CNMPopupWnd* popup = nullptr;
    for (QWidget* top : QApplication::topLevelWidgets()) {
        if (auto* found = dynamic_cast<CNMPopupWnd*>(top))
            popup = found;
    }
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(popup->pos(), QPoint(0, 0));

    // The close button ends it at once for the frame, even before the window is gone.
    popup->findChild<QAbstractButton*>(QString::number(CNMPopupWnd::CloseCommand))->click();
    EXPECT_FALSE(windows->PopupOpen());
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    ASSERT_TRUE(windows->CreatePopup(TwoAccountsThreeRows(), 10, 10, 230, 160, false));
    windows->DestroyPopup();
    EXPECT_FALSE(windows->PopupOpen());
}

// ---- The message list's height, the window's place

TEST(NewMailListHeightTest, RowsGrowTheListBetweenItsLeastAndGreatestHeight)
{
    // The height is (row height + 2) * rows + 10, held between least and greatest, or simply least
    // when fixed is set. For 20 rows of 16 that is 18 * 20 + 10 = 370, cut to 200; one row of 20
    // gives 22 + 10 = 32.
    const struct {
        int rowHeight, rows, fixed, least, greatest, height;
    } cases[] = {
        {16, 3, 0, 100, 200, 100},   // 64 is below the least
        {16, 5, 0, 100, 200, 100},   // exactly the least
        {16, 6, 0, 100, 200, 118},   // (16 + 2) * 6 + 10
        {16, 20, 0, 100, 200, 200},  // capped at the greatest
        {16, 20, 1, 100, 200, 100},  // fixed at the least
        {20, 1, 0, 10, 3000, 32},
    };
    for (const auto& c : cases) {
        // The function takes its limits from these globals at the call, so each case sets all
        // three first.
        const ScopedSetting<int> fixed(NMPFixItemHeight, c.fixed), least(NMPItemHeightPix, c.least),
            greatest(NMPItemMaxHeightPix, c.greatest);
        EXPECT_EQ(NewMailListHeight(c.rowHeight, c.rows), c.height) << c.rowHeight << 'x' << c.rows;
    }
}

TEST(NewMailPopupPlaceTest, AStoredPlaceOffTheScreenGoesToTheCorner)
{
    // A stored place is kept up to 50 pixels before the right and bottom edges, 800 - 50 = 750 and
    // 600 - 50 = 550, and up to half the window beyond the left, -230 / 2 = -115. One step further
    // on either axis sends both coordinates to 0, so (751, 100) does not become (0, 100). At the
    // top, -81 is refused, one past half of 160.
    const QSize window(230, 160), screen(800, 600);
    const struct {
        QPoint stored, placed;
    } cases[] = {
        {{100, 100}, {100, 100}}, {{750, 550}, {750, 550}}, {{751, 100}, {0, 0}}, {{100, 551}, {0, 0}},
        {{-115, 0}, {-115, 0}},   {{-116, 0}, {0, 0}},      {{0, -81}, {0, 0}},   {{-5000, -5000}, {0, 0}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FitNewMailPopupPosition(c.stored, window, screen), c.placed) << c.stored.x() << ',' << c.stored.y();
}

// ---- Picking and reading through the mail window

// The mail window as the pop-up sees it: records what it is asked and pages as told.
class FakeMailWindow : public NavigationTargets {
public:
    QStringList calls;
    bool view = true;
    bool selectable = true;
    int pagesLeft = 0;  // pages the view can still move

    bool HasListAndTree() override { return true; }
    bool HasReadingView() override { return view; }
    bool SelectAccountOfFolderPath(const QString& path) override
    {
        calls << u"account "_s + path;
        return true;
    }
    bool SelectFolderByPath(const QString& path) override
    {
        calls << u"folder "_s + path;
        return true;
    }
    bool SelectItemWithId(int item, const QString& id) override
    {
        calls << u"item %1 %2"_s.arg(item).arg(id);
        return selectable;
    }
    // Paging on and back draw on the same pagesLeft budget and fail once it is 0, the answer that
    // makes the list change rows. The jumps to end and start succeed without touching it.
    bool PageReadingViewFromPopup(ViewPaging how) override
    {
        // Indexed by the numeric value of ViewPaging, so the order must match the enum; a fifth
        // value would read past the array.
        static const char* names[] = {"on", "back", "end", "start"};
        calls << u"page "_s + QString::fromLatin1(names[int(how)]);
        if (how == ViewPaging::ToEnd || how == ViewPaging::ToStart)
            return true;
        if (pagesLeft == 0)
            return false;
        --pagesLeft;
        return true;
    }
};

// Keeps one pop-up with a fake mail window behind it for each test. Members are destroyed in
// reverse order, so popup goes first: the fake is still installed while it dies, and the settings
// it writes are put back only afterwards. Moving popup above them would break that.
class NewMailPopupReadingTest : public NamedAccounts {
protected:
    void SetUp() override
    {
        NamedAccounts::SetUp();
        popup = std::make_unique<CNMPopupWnd>(TwoAccountsThreeRows());
        list = popup->MessageList();
        ASSERT_NE(list, nullptr);
    }
    int Selected() const
    {
        const QList<QTreeWidgetItem*> selected = list->selectedItems();
        return selected.isEmpty() ? -1 : list->indexOfTopLevelItem(selected.first());
    }
    FakeMailWindow mail;
    const ScopedInstall<NavigationTargets> installed{SetNavigationTargets, &mail};
    BeepCounter beepCounter;
    // The pop-up writes its place and widths back when it goes.
    const ScopedSetting<int> left{NMPLeftPos}, top{NMPTopPos}, accountWidth{AccountNameWidthPix},
        countWidth{NMPCountWidthPix}, totalWidth{NMPTotalWidthPix}, subjectWidth{NMPSubjectWidthPix},
        fromWidth{NMPFromWidthPix};
    std::unique_ptr<CNMPopupWnd> popup;
    CNmpListCtrl* list = nullptr;
};

TEST_F(NewMailPopupReadingTest, PickingARowShowsItsMessageAndTheSeparatorBeeps)
{
    // Row 2 leads to account, folder and item in that order. The 1 in the item request is the
    // row's item number, not its index.
    list->SelectRow(2);
    EXPECT_EQ(mail.calls, (QStringList{u"account /d/in.ctx"_s, u"folder /d/in.ctx"_s, u"item 1 "_s}));
    EXPECT_EQ(beeps, 0);

    mail.calls.clear();
    list->SelectRow(1);
    EXPECT_TRUE(mail.calls.isEmpty());
    EXPECT_EQ(beeps, 1);

    // The message is gone from its folder: a beep, and the pop-up stays.
    mail.selectable = false;
    list->SelectRow(0);
    EXPECT_EQ(mail.calls.size(), 3);
    EXPECT_EQ(beeps, 2);
    EXPECT_FALSE(popup->Closed());
}

TEST_F(NewMailPopupReadingTest, SpacePagesTheMessageThenMovesToTheNextRow)
{
    list->SelectRow(0);
    mail.calls.clear();
    // One page left: the first Space uses it and the row stays, the second is answered with false
    // and moves to row 1, the separator. The budget stays 0, so Shift+Space cannot page back and
    // returns to row 0.
    mail.pagesLeft = 1;
    QTest::keyClick(list, Qt::Key_Space);
    EXPECT_EQ(Selected(), 0);
    QTest::keyClick(list, Qt::Key_Space);  // the view is at the message's end
    EXPECT_EQ(Selected(), 1);
    // Shift+Space pages back, then goes to the previous row.
    QTest::keyClick(list, Qt::Key_Space, Qt::ShiftModifier);
    EXPECT_EQ(Selected(), 0);
    // Ctrl reaches the message's end, Ctrl+Shift its start; the row stays.
    mail.calls.clear();
    QTest::keyClick(list, Qt::Key_Space, Qt::ControlModifier);
    QTest::keyClick(list, Qt::Key_Space, Qt::ControlModifier | Qt::ShiftModifier);
    QTest::keyClick(list, Qt::Key_Left, Qt::ControlModifier);
    EXPECT_EQ(mail.calls, (QStringList{u"page end"_s, u"page start"_s, u"page start"_s}));
    EXPECT_EQ(Selected(), 0);
}

TEST_F(NewMailPopupReadingTest, AFullWidthSpaceReadsOnAsSpaceDoes)
{
    list->SelectRow(0);
    mail.calls.clear();
    // The character can arrive as text committed by an input method or, below, as a key press with
    // key code 0 that only its text identifies. With pagesLeft at 0 each one moves a row, from 0
    // to 1 and then to 2.
    QInputMethodEvent committed;
    committed.setCommitString(u"\u3000"_s);
    QApplication::sendEvent(list, &committed);
    EXPECT_EQ(Selected(), 1);
    QKeyEvent typed(QEvent::KeyPress, 0, Qt::NoModifier, u"\u3000"_s);
    QApplication::sendEvent(list, &typed);
    EXPECT_EQ(Selected(), 2);
    EXPECT_EQ(mail.calls.filter(u"page on"_s).size(), 2);
}

TEST_F(NewMailPopupReadingTest, UpAndDownStopAtTheEnds)
{
    QTest::keyClick(list, Qt::Key_Up);  // none selected: the last row
    EXPECT_EQ(Selected(), 2);
    QTest::keyClick(list, Qt::Key_Down);
    EXPECT_EQ(Selected(), 2);
    // From row 2 the three presses give 1, 0 and 0: the list stops and does not wrap to the last
    // row.
    QTest::keyClick(list, Qt::Key_Up);
    QTest::keyClick(list, Qt::Key_Up);
    QTest::keyClick(list, Qt::Key_Up);
    EXPECT_EQ(Selected(), 0);
    // Without a reading view Space is the list's own.
    mail.view = false;
    mail.calls.clear();
    QTest::keyClick(list, Qt::Key_Right);
    EXPECT_TRUE(mail.calls.filter(u"page"_s).isEmpty());
}

TEST_F(NewMailPopupReadingTest, ClosingRemembersThePlaceAndTheColumnWidths)
{
    popup->move(120, 90);
    popup->show();
    QApplication::processEvents();
    list->setColumnWidth(0, 150);
    popup->findChild<QTreeWidget*>(QString::number(CNMPopupWnd::AccountListId))->setColumnWidth(1, 61);
    // The settings are written when the pop-up is destroyed, so it has to go before they are
    // checked. list points into it and must not be used afterwards.
    popup.reset();
    // A Wayland client cannot place its top-level windows or learn where they are, so the position
    // is compared only on other platforms.
    if (!QGuiApplication::platformName().startsWith(u"wayland"_s)) {
        EXPECT_EQ(QPoint(NMPLeftPos, NMPTopPos), QPoint(120, 90));
    }
    EXPECT_EQ(NMPSubjectWidthPix, 150);
    EXPECT_EQ(NMPCountWidthPix, 61);
}

TEST_F(NewMailPopupWindowTest, ClosingTypesThreeAndFourWaitWhileAListHasTheFocus)
{
    // Types 3 and 4 end as types 1 and 2 do, minimised or closed, but not while a list has the
    // focus.
    const struct {
        int type;
        bool focusInList, closed, minimised;
    } cases[] = {
        {3, true, false, false},
        {3, false, false, true},
        {4, true, false, false},
        {4, false, true, false},
    };
    for (const auto& c : cases) {
        NewMailPopupContent content = TwoAccountsThreeRows();
        content.closingType = c.type;
        // Long enough for the real timer not to interfere; the rule is triggered by calling
        // OnClosingTimer() directly.
        content.closingSeconds = 3;
        CNMPopupWnd popup(content);
        popup.show();
        QApplication::setActiveWindow(&popup);
        QWidget* target = c.focusInList ? static_cast<QWidget*>(popup.MessageList())
                                        : popup.findChild<QAbstractButton*>(QString::number(CNMPopupWnd::CloseCommand));
        target->setFocus(Qt::OtherFocusReason);
        QApplication::processEvents();
        popup.OnClosingTimer();
        EXPECT_EQ(popup.Closed(), c.closed) << c.type << ' ' << c.focusInList;
        EXPECT_EQ(popup.isMinimized(), c.minimised) << c.type << ' ' << c.focusInList;
    }
    // While the size dialog runs, a previewed pop-up stays.
    NewMailPopupContent content = TwoAccountsThreeRows();
    content.closingType = 2;
    CNMPopupWnd preview(content);
    const ScopedSetting<int> dialogOpen(PopupSizeDialogOpen, 1);
    preview.OnClosingTimer();
    EXPECT_FALSE(preview.Closed());
}

TEST_F(NewMailPopupWindowTest, EnterAndCtrlEnterFollowToHomeByEnter)
{
    for (const int toHome : {1, 0}) {
        const ScopedSetting<int> setting(ToHomeByEnter, toHome);
        for (const bool control : {false, true}) {
            CNMPopupWnd popup(TwoAccountsThreeRows());
            popup.show();
            QTest::keyClick(&popup, Qt::Key_Return, control ? Qt::ControlModifier : Qt::NoModifier);
            // Ctrl reverses the setting: with 1, Enter confirms and Ctrl+Enter acknowledges; with
            // 0, the other way round.
            const bool confirmed = (toHome != 0) != control;
            // Confirm closes; acknowledge minimises and keeps the window.
            EXPECT_EQ(popup.Closed(), confirmed) << toHome << control;
            EXPECT_EQ(popup.isMinimized(), !confirmed) << toHome << control;
        }
    }
}

TEST_F(NewMailPopupWindowTest, TheListGrowsTheWindowAndTheStoredHeightStaysWithoutIt)
{
    const ScopedSetting<int> height(NMPHeightPix, 160), least(NMPItemHeightPix, 100), fixed(NMPFixItemHeight, 0);
    CNMPopupWnd withList(TwoAccountsThreeRows());
    // Three rows stay at the least height as long as a row is no taller than 28 pixels: (28 + 2) *
    // 3 + 10 = 100.
    EXPECT_EQ(withList.MessageList()->height(), 100);
    // The stored 160 covers the window without the message list; the list adds its own 100 and a
    // further 10, 270 in all.
    EXPECT_EQ(withList.WindowHeight(), 160 + 100 + 10);
    NewMailPopupContent countsOnly;
    countsOnly.news[0] = countsOnly.totals[0] = 1;
    CNMPopupWnd bare(countsOnly);
    EXPECT_EQ(bare.WindowHeight(), 160);
}

// ---- The size dialog

QLineEdit* Field(QWidget* dialog, int id)
{
    return dialog->findChild<QLineEdit*>(QString::number(id));
}

TEST(PopupSizeDialogTest, ValuesOutsideTheirRangesAreRefusedWithTheFieldSelected)
{
    BeepCounter beepCounter;
    // 49 and 3001 lie one outside the width's range of 50 to 3000, and 9 one below the least
    // maximum height; the others are not numbers.
    const struct {
        int field;
        const char16_t* text;
    } refused[] = {
        {CPopupSizeDialog::kWidthEditId, u"49"},   {CPopupSizeDialog::kWidthEditId, u"3001"},
        {CPopupSizeDialog::kHeightEditId, u"abc"}, {CPopupSizeDialog::kMaxHeightEditId, u"9"},
        {CPopupSizeDialog::kMaxHeightEditId, u""},
    };
    for (const auto& c : refused) {
        CPopupSizeDialog dialog;
        // Gives every field a valid value, so the refusal can come only from the one changed next.
        dialog.OnDefaults();
        Field(&dialog, c.field)->setText(QString::fromUtf16(c.text));
        const int before = beeps;
        dialog.accept();
        // 0 is the result a dialog starts with: accept() returned without finishing it.
        EXPECT_EQ(dialog.result(), 0) << c.field;
        EXPECT_EQ(beeps, before + 1) << c.field;
        EXPECT_EQ(Field(&dialog, c.field)->selectedText(), QString::fromUtf16(c.text)) << c.field;
    }
    CPopupSizeDialog dialog;
    Field(&dialog, CPopupSizeDialog::kWidthEditId)->setText(u"50"_s);
    Field(&dialog, CPopupSizeDialog::kHeightEditId)->setText(u"3000"_s);
    Field(&dialog, CPopupSizeDialog::kMaxHeightEditId)->setText(u"10"_s);
    dialog.accept();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ((std::array{dialog.width, dialog.height, dialog.maxHeight}), (std::array{50, 3000, 10}));
}

TEST(PopupSizeDialogTest, DefaultsAndApplyMakeTheValuesLive)
{
    // No values are given: the current settings are only kept for putting back, because OnApply()
    // overwrites them.
    const ScopedSetting<int> width(NMPWidthPix), height(NMPHeightPix), greatest(NMPItemMaxHeightPix);
    CPopupSizeDialog dialog;
    dialog.OnDefaults();
    EXPECT_EQ(Field(&dialog, CPopupSizeDialog::kWidthEditId)->text(), u"230"_s);
    EXPECT_EQ(Field(&dialog, CPopupSizeDialog::kHeightEditId)->text(), u"160"_s);
    EXPECT_EQ(Field(&dialog, CPopupSizeDialog::kMaxHeightEditId)->text(), u"200"_s);
    Field(&dialog, CPopupSizeDialog::kWidthEditId)->setText(u"400"_s);
    dialog.OnApply();
    EXPECT_EQ((std::array{NMPWidthPix, NMPHeightPix, NMPItemMaxHeightPix}), (std::array{400, 160, 200}));
}

// ---- 確認 brings the main window back, behind the start-up password

class TrayFrameServices : public FrameShutdownServices {
public:
    bool AddTrayIcon() override { return true; }
    bool CtrlKeyHeld() override { return false; }
    void RestoreFromTray(int removeIcon) override
    {
        ++restores;
        (void)removeIcon;
    }
    int restores = 0;
};

class AnsweringPrompt : public StartupPasswordPrompt {
public:
    bool Ask(QObject*, const QString&) override
    {
        ++asked;
        return answer;
    }
    bool answer = false;
    int asked = 0;
};

TEST_F(NewMailPopupWindowTest, ConfirmFromTheTrayAsksThePasswordFirst)
{
    TrayFrameServices tray;
    const ScopedInstall<FrameShutdownServices> trayInstalled(SetFrameShutdownServices, &tray);
    AnsweringPrompt prompt;
    const ScopedInstall<StartupPasswordPrompt> promptInstalled(SetStartupPasswordPrompt, &prompt);
    const ScopedSetting<int> resident(ResidentMode, 1), onRestore(ApplyPasswordAtRestore, 1);
    const ScopedSetting<QString> password(StartupPassword, u"secret1"_s);
    CMainFrame frame;
    frame.show();
    frame.close();
    // Precondition: with ResidentMode set, close() hides the frame to the tray instead of ending
    // it. Otherwise OnConfirm() would have nothing to restore.
    ASSERT_EQ(frame.HiddenToTrayFlag(), 1);

    CNMPopupWnd refused(TwoAccountsThreeRows());
    refused.OnConfirm();
    EXPECT_EQ(prompt.asked, 1);
    EXPECT_EQ(tray.restores, 0);
    EXPECT_FALSE(refused.Closed());

    // The frame is still in the tray after the refusal, so the second pop-up asks again and the
    // count reaches 2.
    prompt.answer = true;
    CNMPopupWnd accepted(TwoAccountsThreeRows());
    accepted.OnConfirm();
    EXPECT_EQ(prompt.asked, 2);
    EXPECT_EQ(tray.restores, 1);
    EXPECT_TRUE(accepted.Closed());
}

}  // namespace
