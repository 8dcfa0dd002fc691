// Reading a long message in the reading view with the keyboard and the mouse: Space pages keeping
// OverLappedLineCount rows, Shift+Space on the first row goes back to the message before, Space on
// the last row goes on to the next one; a wheel notch scrolls three rows and so do eight small
// touchpad deltas; the middle button shows its origin marker; Tab and Esc move the focus to the
// tree and the list; the view-pane command from the view maximises and restores the view pane.
#include "journey.h"

#include "app/child_frame_window.h"
#include "editor/view/tesmo_ev_window.h"
#include "views/list/reg_list.h"
#include "views/message/tesmo_view.h"
#include "views/tree/folder_tree.h"

#include <QTest>
#include <QWheelEvent>

namespace {

const QString kLong = u"月報 2026年11月"_s;
const QString kBefore = u"Weekly notes"_s;
const QString kAfter = u"会議の議題"_s;
constexpr int kLongLines = 160;
constexpr int kOverlap = 2;

class ReadingWheel : public Journey {
protected:
    bool NeedsServers() const override { return false; }

    void SetUp() override
    {
        Journey::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        QString error;
        ASSERT_TRUE(peers::WriteDemoDataFolder(folder, programPath, peers::DemoAccount(), &error))
            << error.toStdString();
        WriteProfile(u"Mailer"_s, u"OverLappedLineCount"_s, QString::number(kOverlap));
        WriteProfile(u"Mailer"_s, u"ReadWaitingSec"_s, u"600"_s);
        WriteProfile(u"Settings"_s, u"WheelLineCount"_s, u"3"_s);
        const peers::AccountTableGuard guard;
        DataFolderInput.programFilePath = programPath;
        DataFolderInput.multiUserDataFolder = folder + u'/';
        InstallAccountDataFileSections();
        ASSERT_TRUE(SetUpDataFolders() && LoadDataFile(DataFolders.dataFile));
        const QString inbox = TheAccountManager().GetAccountFolderPath(0) + u"受信.ctx"_s;
        QString body;
        for (int line = 1; line <= kLongLines; ++line)
            body += u"%1行目: Monthly report line %1、今月の報告です。\n"_s.arg(line);
        // Newest on top: 会議の議題, the long report, then the weekly notes.
        ASSERT_NO_FATAL_FAILURE(StoreTextMail(inbox, kBefore, 9, u"Notes of the week.\n"_s, "wheel"));
        ASSERT_NO_FATAL_FAILURE(StoreTextMail(inbox, kLong, 10, body, "wheel"));
        ASSERT_NO_FATAL_FAILURE(StoreTextMail(inbox, kAfter, 11, u"議題は三つです。\n"_s, "wheel"));
    }

    CTesmoEV* Reading() const
    {
        CTesmoView* view = user.MailWindow() ? user.MailWindow()->View() : nullptr;
        return view && view->Editor() ? qobject_cast<CTesmoEV*>(view->Editor()->Widget()) : nullptr;
    }

    void FocusReading()
    {
        CTesmoEV* reading = Reading();
        ASSERT_NE(reading, nullptr);
        QTest::mouseClick(reading->viewport(), Qt::LeftButton, {}, QPoint(30, 30));
        ASSERT_TRUE(user.WaitFor([&] { return reading->hasFocus(); }, u"the reading view to have the focus"_s));
    }

    void Press(Qt::Key key, Qt::KeyboardModifiers modifiers = {})
    {
        ASSERT_TRUE(user.PressKey(key, modifiers));
        ASSERT_TRUE(user.WaitUntilIdle(u"the posted reading command"_s));
    }

    void Wheel(int delta)
    {
        QWidget* viewport = Reading()->viewport();
        const QPointF at(60, 60);
        QWheelEvent event(at, viewport->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        QApplication::sendEvent(viewport, &event);
    }

    void ExpectSelected(const QString& subject)
    {
        ASSERT_TRUE(user.WaitFor([&] { return user.SelectedSubject() == subject; }, u"the list to select "_s + subject))
            << user.SelectedSubject().toStdString();
    }
};

TEST_F(ReadingWheel, SpaceWheelAndMiddleButtonReadALongMessage)
{
    StartProgram();
    OpenFolder(u"受信"_s);
    ExpectListed({kAfter, kLong, kBefore});
    SelectRow(kLong);
    ExpectShown(u"1行目"_s);
    ASSERT_NO_FATAL_FAILURE(FocusReading());
    CTesmoEV* reading = Reading();
    const int visible = reading->VisibleRows();
    ASSERT_GT(visible, kOverlap + 1);

    // Shift+Space on the first row goes back to the message before (the list's previous row).
    reading->SetCaret(0, 0, true, true);
    ASSERT_NO_FATAL_FAILURE(Press(Qt::Key_Space, Qt::ShiftModifier));
    ExpectSelected(kAfter);
    SelectRow(kLong);
    ExpectShown(u"1行目"_s);
    ASSERT_NO_FATAL_FAILURE(FocusReading());
    reading = Reading();

    // Space pages, keeping the overlap's rows of the page before on the screen.
    ASSERT_EQ(reading->TopRow(), 0);
    ASSERT_NO_FATAL_FAILURE(Press(Qt::Key_Space));
    EXPECT_EQ(reading->TopRow(), visible - kOverlap);
    ASSERT_NO_FATAL_FAILURE(Press(Qt::Key_Space));
    EXPECT_EQ(reading->TopRow(), 2 * (visible - kOverlap));
    EXPECT_EQ(user.SelectedSubject(), kLong);

    // The wheel: a notch scrolls three rows down, and eight touchpad deltas of 15 do the same.
    const int top = reading->TopRow();
    Wheel(-120);
    EXPECT_EQ(reading->TopRow(), top + 3);
    for (int i = 0; i < 8; ++i)
        Wheel(-15);
    EXPECT_EQ(reading->TopRow(), top + 6);
    Wheel(120);
    EXPECT_EQ(reading->TopRow(), top + 3);

    // The middle button: the marker stands at the click, the text creeps towards the pointer.
    QTest::mousePress(reading->viewport(), Qt::MiddleButton, {}, QPoint(200, 80));
    QWidget* marker = CTesmoEV::AutoScrollOriginWindow();
    ASSERT_NE(marker, nullptr);
    EXPECT_TRUE(marker->isVisible());
    user.Screenshot(u"reading_auto_scroll_marker"_s);
    QTest::mouseRelease(reading->viewport(), Qt::MiddleButton, {}, QPoint(200, 80));
    const int beforeScroll = reading->TopRow();
    QTest::mouseMove(reading->viewport(), QPoint(200, 80 + 8 * reading->RowHeight()));
    ASSERT_TRUE(user.WaitFor([&] { return reading->TopRow() > beforeScroll; }, u"the automatic scroll"_s));
    // Any click ends it and takes the marker away.
    QTest::mouseClick(reading->viewport(), Qt::LeftButton, {}, QPoint(40, 40));
    EXPECT_FALSE(reading->MiddleButtonScrolling());
    EXPECT_EQ(CTesmoEV::AutoScrollOriginWindow(), nullptr);

    // Space from the last page's last row reads on into the next message.
    reading->ScrollVertically(ScrollBottom, 0);
    ASSERT_NO_FATAL_FAILURE(FocusReading());
    ASSERT_NO_FATAL_FAILURE(Press(Qt::Key_Space));
    ExpectSelected(kBefore);
    ExpectShown(u"Notes of the week"_s);

    // Tab goes to the folder tree, Esc in the view to the list.
    ASSERT_NO_FATAL_FAILURE(FocusReading());
    const QString shown = user.ViewText();
    ASSERT_NO_FATAL_FAILURE(Press(Qt::Key_Tab));
    EXPECT_TRUE(user.MailWindow()->Tree()->hasFocus());
    ASSERT_NO_FATAL_FAILURE(FocusReading());
    ASSERT_NO_FATAL_FAILURE(Press(Qt::Key_Escape));
    EXPECT_TRUE(user.MailWindow()->List()->isAncestorOf(QApplication::focusWidget())
                || user.MailWindow()->List()->hasFocus());
    EXPECT_EQ(user.ViewText(), shown) << "the keys typed nothing";

    // The view-pane command from the view maximises the view pane, and again brings the list back.
    ASSERT_NO_FATAL_FAILURE(FocusReading());
    ASSERT_TRUE(user.RunCommand(CChildFrame::ID_MAXIMIZE_VIEW));
    EXPECT_TRUE(user.MailWindow()->IsViewPaneMaximized());
    ASSERT_NO_FATAL_FAILURE(FocusReading());
    ASSERT_TRUE(user.RunCommand(CChildFrame::ID_MAXIMIZE_VIEW));
    EXPECT_FALSE(user.MailWindow()->IsViewPaneMaximized());
}

}  // namespace
