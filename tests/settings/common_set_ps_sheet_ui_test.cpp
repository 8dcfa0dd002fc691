// The account settings sheet with stand-in pages: its tabs and the order in which the pages are
// filled and applied, the page it opens on, a page that refuses to be left, which pages are asked
// at all, the help topic of each page, and the keys.

#include "foundation/mailer_settings.h"
#include "platform/help.h"
#include "platform/modal.h"
#include "settings/account/account_settings_sheet.h"
#include "settings/account/common_set_ps_sheet.h"
#include "shell/main_frame.h"
#include "support/beep_counter.h"
#include "support/dialog_keyboard.h"
#include "support/fake_account_pages.h"
#include "support/modal_dialog_driver.h"
#include "support/scoped_setting.h"
#include "transport/account_table.h"
#include "transport/worker_threads.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTest>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

struct PageRow {
    int id;
    const char16_t* tab;
    int help;
};

// The sheet's eight pages, given to the sheet in an order of their own.
constexpr PageRow kPages[] = {
    {436, u"詳細", 33109},      {1591, u"その他", 34288}, {142, u"接続", 33085},     {192, u"基本", 33109},
    {1585, u"フィルタ", 33781}, {1567, u"受信", 33159},   {190, u"振り分け", 33106}, {1581, u"送信", 33732},
};

// The help callback is a plain function and cannot carry a fixture, so its record lives outside
// the class and SetUp empties it for each test.
std::vector<int> helpRequests;
void RecordHelp(int context)
{
    helpRequests.push_back(context);
}

class CommonSetPSTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        SetApplicationHelp(&RecordHelp);
        helpRequests.clear();
        for (const PageRow& row : kPages) {
            // The row is copied into the maker, which the sheet keeps and calls later, when it is
            // run. The log is passed by address, so all the pages write into one list and their
            // order can be compared.
            sheet.makers.push_back([this, row] {
                return std::make_unique<FakeAccountPage>(row.id, QString::fromUtf16(row.tab), row.help, &log);
            });
        }
    }
    void TearDown() override { SetApplicationHelp(nullptr); }

    // Runs the sheet; act looks at it while it is up and closes it.
    int Run(const std::function<void(CCommonSetPS&)>& act)
    {
        // The driver has to exist before the sheet is run, because OnAccountSettings returns only
        // after the sheet has closed. Anything a test wants to know about the open sheet must be
        // copied out inside act.
        ModalDialogDriver driver([&act](QDialog* dialog) {
            auto* sheet = qobject_cast<CCommonSetPS*>(dialog);
            ASSERT_NE(sheet, nullptr);
            act(*sheet);
        });
        return sheet.OnAccountSettings();
    }
    static FakeAccountPage& Page(CCommonSetPS& sheet, int index)
    {
        // The cast holds because every maker in these tests builds a FakeAccountPage. The index is
        // the position among the tabs, not the row in kPages: index 0 is page 192, which is the
        // fourth row.
        return *static_cast<FakeAccountPage*>(sheet.GetPage(index));
    }
    static QStringList Tabs(CCommonSetPS& sheet)
    {
        QStringList tabs;
        for (int i = 0; i < sheet.TabBar()->count(); ++i)
            tabs << sheet.TabBar()->tabText(i);
        return tabs;
    }
    static void Click(CCommonSetPS& sheet, int id)
    {
        // The buttons are found by object name, which is their id written in decimal.
        auto* button = sheet.findChild<QPushButton*>(QString::number(id));
        ASSERT_NE(button, nullptr);
        button->click();
    }
    // Picks the log lines that begin with the given word and a space, in the order they were
    // written, so "fill" gives "fill 192", "fill 1567" and so on.
    QStringList Entries(const QString& what) const { return log.filter(QRegularExpression(u"^"_s + what + u' ')); }

    // Tests start without the detail page, which leaves seven tabs with the indexes 0 to 6.
    ScopedSetting<int> detail_{EnDetailSetting, 0};
    ScopedSetting<int> current_{CurrentAccountIndex, 0};
    // Declared before the sheet and so destroyed after it, since pages made through the sheet
    // write to this list.
    QStringList log;
    AccountSettingsSheet sheet;
};

}  // namespace

// The tabs and the work follow two different orders: the tab 送信 (1581) stands before 受信 (1567),
// but 1567 is filled and applied first. The detail page comes last in both.
TEST_F(CommonSetPSTest, TabsInTheirOrderAndFillAndApplyInTheirs)
{
    struct Case {
        const char* name;
        int detail;
        QStringList tabs;
        QStringList order;
    };
    const Case cases[] = {
        {"without the detail settings",
         0,
         {u"基本"_s, u"送信"_s, u"受信"_s, u"接続"_s, u"振り分け"_s, u"フィルタ"_s, u"その他"_s},
         {u"192"_s, u"1567"_s, u"1581"_s, u"142"_s, u"190"_s, u"1585"_s, u"1591"_s}},
        {"with the detail settings",
         1,
         {u"基本"_s, u"送信"_s, u"受信"_s, u"接続"_s, u"振り分け"_s, u"フィルタ"_s, u"その他"_s, u"詳細"_s},
         {u"192"_s, u"1567"_s, u"1581"_s, u"142"_s, u"190"_s, u"1585"_s, u"1591"_s, u"436"_s}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EnDetailSetting = c.detail;
        // The log runs on from one Run to the next, so it is emptied to keep the first case's
        // entries out of the second.
        log.clear();
        QStringList tabs;
        EXPECT_EQ(Run([&tabs](CCommonSetPS& shown) {
                      tabs = Tabs(shown);
                      shown.accept();
                  }),
                  platform::IDOK);
        EXPECT_EQ(tabs, c.tabs);
        QStringList fills, applies;
        for (const QString& page : c.order) {
            fills << u"fill "_s + page;
            applies << u"apply "_s + page;
        }
        EXPECT_EQ(Entries(u"fill"_s), fills);
        EXPECT_EQ(Entries(u"apply"_s), applies);
        // indexOf gives -1 for an entry that is not there, so this also fails if page 192 is never
        // initialised.
        EXPECT_LT(log.indexOf(fills.last()), log.indexOf(u"init 192"_s))
            << "every page is filled before the sheet shows";
    }
}

TEST_F(CommonSetPSTest, CancelAppliesNothingAndTheSheetReopensOnTheLastPage)
{
    EXPECT_EQ(Run([](CCommonSetPS& shown) {
                  EXPECT_EQ(shown.GetActiveIndex(), 0) << "the first run opens on the first page";
                  EXPECT_TRUE(shown.SetActivePage(3));
                  shown.reject();
              }),
              platform::IDCANCEL);
    EXPECT_TRUE(Entries(u"apply"_s).isEmpty());
    // The page is remembered even though the sheet was cancelled; cancelling drops the edits only.
    EXPECT_EQ(sheet.startPage, 3);

    // -1 is no valid index, so the check below would also notice if the sheet had never come up.
    int opened = -1;
    QString tab;
    Run([&](CCommonSetPS& shown) {
        opened = shown.GetActiveIndex();
        tab = shown.TabBar()->tabText(shown.TabBar()->currentIndex());
        shown.reject();
    });
    EXPECT_EQ(opened, 3);
    EXPECT_EQ(tab, u"接続"_s);

    // A remembered page that no longer exists (the detail page switched off) opens the first.
    sheet.startPage = 7;
    // Index 7 would be the detail page, and with the setting off the last index is 6. The sheet
    // falls back to 0, not to the nearest page.
    Run([&](CCommonSetPS& shown) {
        opened = shown.GetActiveIndex();
        shown.reject();
    });
    EXPECT_EQ(opened, 0);
}

// The fake page refuses to be left while its field says "bad". The refusal is tried twice, by a
// change of tab and by OK, and then the text is corrected so that the sheet can close.
TEST_F(CommonSetPSTest, ARefusingPageKeepsTheSheetOnIt)
{
    const BeepCounter beepCounter;
    bool stillOpen = false;
    QString selected;
    int activeAfterTab = -1;
    QString focusedName;
    EXPECT_EQ(Run([&](CCommonSetPS& shown) {
                  FakeAccountPage& basic = Page(shown, 0);
                  basic.field->setText(u"bad"_s);
                  shown.TabBar()->setCurrentIndex(2);
                  activeAfterTab = shown.GetActiveIndex();
                  EXPECT_EQ(shown.TabBar()->currentIndex(), 0) << "the tab goes back to the refusing page";
                  // The page the user asked for is not started until the old one has agreed to be
                  // left.
                  EXPECT_FALSE(Page(shown, 2).initialised);
                  focusedName = QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QString();
                  selected = basic.field->selectedText();

                  Click(shown, platform::IDOK);
                  stillOpen = shown.isVisible() && shown.result() != QDialog::Accepted;

                  basic.field->setText(u"good"_s);
                  Click(shown, platform::IDOK);
              }),
              platform::IDOK);
    EXPECT_EQ(activeAfterTab, 0);
    EXPECT_EQ(focusedName, u"1000"_s);
    EXPECT_EQ(selected, u"bad"_s);
    EXPECT_TRUE(stillOpen) << "OK is refused too";
    // One beep for the change of tab and one for OK; the second OK, with "good" in the field, adds
    // none.
    EXPECT_EQ(beeps, 2);
}

// Separates the steps a page goes through: all eight are filled and applied, but only a page that
// was shown is initialised and asked on leaving. One that was never shown applies the value it was
// filled with.
TEST_F(CommonSetPSTest, OnlyShownPagesAreAskedAndUnshownOnesApplyTheirFill)
{
    EnDetailSetting = 1;
    // The makers keep a reference to this local map and stay in the sheet after the test body, so
    // they may be called only by the Run below.
    std::map<int, QString> applied;
    sheet.makers.clear();
    for (const PageRow& row : kPages) {
        const int id = row.id;
        sheet.makers.push_back([this, row, id, &applied] {
            return std::make_unique<FakeAccountPage>(
                row.id, QString::fromUtf16(row.tab), row.help, &log, QString(),
                [id] { return u"stored "_s + QString::number(id); },
                [id, &applied](const QString& value) { applied[id] = value; });
        });
    }
    Run([](CCommonSetPS& shown) {
        Page(shown, 0).field->setText(u"typed on the basic page"_s);
        // Goes straight from page 0 to page 6; the pages between them are passed over and count as
        // never shown.
        shown.SetActivePage(6);  // その他
        Page(shown, 6).field->setText(u"typed on the other page"_s);
        Click(shown, platform::IDOK);
    });
    EXPECT_EQ(Entries(u"init"_s), (QStringList{u"init 192"_s, u"init 1591"_s}));
    EXPECT_EQ(Entries(u"leave"_s), (QStringList{u"leave 192"_s, u"leave 1591"_s}));
    EXPECT_EQ(applied[192], u"typed on the basic page"_s);
    EXPECT_EQ(applied[1591], u"typed on the other page"_s);
    for (const int untouched : {1581, 1567, 142, 190, 1585, 436})
        EXPECT_EQ(applied[untouched], u"stored "_s + QString::number(untouched)) << untouched;
}

TEST_F(CommonSetPSTest, HelpAsksForThePagesTopic)
{
    EnDetailSetting = 1;
    Run([](CCommonSetPS& shown) {
        // With the detail page there are eight pages, each shown in turn. The topic reaches the
        // help function with 0x10000 added, so page 192 asks for 65536 + 33109 = 98645.
        for (int i = 0; i < shown.GetPageCount(); ++i) {
            shown.SetActivePage(i);
            Click(shown, CCommonSetPS::ID_HELP);
        }
        shown.reject();
    });
    // Tab order: 基本, 送信, 受信, 接続, 振り分け, フィルタ, その他, 詳細; 詳細 shares 基本's topic.
    EXPECT_EQ(helpRequests, (std::vector<int>{0x10000 + 33109, 0x10000 + 33732, 0x10000 + 33159, 0x10000 + 33085,
                                              0x10000 + 33106, 0x10000 + 33781, 0x10000 + 34288, 0x10000 + 33109}));
}

TEST_F(CommonSetPSTest, KeysTurnThePagesEnterIsOkAndEscIsCancel)
{
    QList<int> tabStops;
    EXPECT_EQ(Run([&](CCommonSetPS& shown) {
                  ShowActive(&shown);
                  Page(shown, 0).field->setFocus();
                  tabStops = TabOrder(&shown, 5);
                  QTest::keyClick(&shown, Qt::Key_Tab, Qt::ControlModifier);
                  EXPECT_EQ(shown.GetActiveIndex(), 1);
                  // The first press goes back from 1 to 0, and the second passes the start and
                  // lands on the last page.
                  QTest::keyClick(&shown, Qt::Key_PageUp, Qt::ControlModifier);
                  QTest::keyClick(&shown, Qt::Key_PageUp, Qt::ControlModifier);
                  EXPECT_EQ(shown.GetActiveIndex(), shown.GetPageCount() - 1) << "the pages turn round";
                  QTest::keyClick(&shown, Qt::Key_V, Qt::AltModifier);
                  EXPECT_EQ(QApplication::focusWidget(), Page(shown, shown.GetActiveIndex()).field);
                  // Sent to the field and not to the sheet, so the key has to find its way up from
                  // the control that has the focus.
                  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
              }),
              platform::IDCANCEL);
    // From the field: OK, Cancel, Help, then round by the tab row back to the field.
    EXPECT_EQ(tabStops.mid(0, 4),
              (QList<int>{FakeAccountPage::kFieldId, platform::IDOK, platform::IDCANCEL, CCommonSetPS::ID_HELP}));
    EXPECT_EQ(Run([](CCommonSetPS& shown) {
                  ShowActive(&shown);
                  // The first run ended on the last page and the sheet reopens there, so the
                  // active page is asked for instead of assuming index 0.
                  FakeAccountPage& page = Page(shown, shown.GetActiveIndex());
                  page.field->setFocus();
                  QTest::keyClick(page.field, Qt::Key_Return);
              }),
              platform::IDOK);
}

TEST_F(CommonSetPSTest, RefusedWhileTheListMovesMessagesAndHoldsThePeriodicReceiveWhileOpen)
{
    {
        const BeepCounter beepCounter;
        // Holds only within this block. The setting has to be back before the second Run, or that
        // sheet would be refused as well.
        const ScopedSetting<std::atomic<int>> busy(ListImapOperationFlag, 1);
        int shown = 0;
        // A refused sheet returns 0, which is neither IDOK nor IDCANCEL, and act is never called,
        // so shown stays 0.
        EXPECT_EQ(Run([&shown](CCommonSetPS& s) {
                      ++shown;
                      s.reject();
                  }),
                  0);
        EXPECT_EQ(shown, 0);
        EXPECT_EQ(beeps, 1);
        EXPECT_TRUE(log.isEmpty()) << "no page is even made";
    }
    int flagWhileOpen = 0;
    Run([&flagWhileOpen](CCommonSetPS& s) {
        // Read while the sheet is up, because the flag has to be 1 only during that time and is
        // back at 0 when Run returns, here after a cancel.
        flagWhileOpen = FrameOperationFlag;
        s.reject();
    });
    EXPECT_EQ(flagWhileOpen, 1);
    EXPECT_EQ(FrameOperationFlag, 0);
}
