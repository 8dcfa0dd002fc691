// A user who writes beside the main window (EnEditFrame on): 新規メッセージ opens the message in a
// window of its own, with the column ruler and the line-number bar following the caret as the
// user types, and the View menu of that window turns the line-number bar off and on again.
#include "journey.h"

#include "app/composition_template.h"
#include "editor/compose/edit_frame_window.h"
#include "editor/document/tesmo_doc.h"
#include "editor/view/ruler_bars_window.h"
#include "editor/view/tesmo_ev_window.h"
#include "foundation/mailer_settings.h"
#include "views/message/tesmo_view.h"

#include <QMenuBar>
#include <QTest>

namespace {

class EditFrameJourney : public Journey {
protected:
    void SetUp() override
    {
        Journey::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        QString error;
        ASSERT_TRUE(peers::WriteDemoDataFolder(folder, programPath, peers::DemoAccount(), &error))
            << error.toStdString();
        WriteProfile(u"Mailer"_s, u"EnEditFrame"_s, u"1"_s);
        WriteProfile(u"Settings"_s, u"DisplayLineBar"_s, u"1"_s);
    }
    bool NeedsServers() const override { return false; }

    static CEditFrame* OpenFrame()
    {
        for (QWidget* window : QApplication::topLevelWidgets())
            if (auto* frame = qobject_cast<CEditFrame*>(window); frame && frame->isVisible())
                return frame;
        return nullptr;
    }

    // What the start reads from the profile, put back for the next journey.
    ScopedSetting<int> editFrame_{EnEditFrame};
    ScopedSetting<int> lineBar_{DisplayLineBar};
    ScopedSetting<int> rulerBar_{DisplayRulerBar};
    ScopedSetting<QString> placement_{EditorWindowPos};
};

TEST_F(EditFrameJourney, ANewMessageOpensInAWindowOfItsOwnWithItsRulers)
{
    StartProgram();
    ASSERT_TRUE(user.RunCommand(kFileNewCommand));
    ASSERT_TRUE(user.WaitFor([] { return OpenFrame() != nullptr; }, u"the message's own window"_s, 10000));
    CEditFrame* frame = OpenFrame();
    EXPECT_EQ(frame->parentWidget(), nullptr);
    QApplication::setActiveWindow(frame);
    QApplication::processEvents();
    CTesmoView* view = frame->View();
    ASSERT_NE(view, nullptr);
    auto* editor = qobject_cast<CTesmoEV*>(view->Editor() ? view->Editor()->Widget() : nullptr);
    ASSERT_NE(editor, nullptr);
    editor->setFocus();

    ASSERT_TRUE(user.TypeText(u"お世話になっております。"_s));
    // The driver's own key presses go to the main window: this one goes to the message's window.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    ASSERT_TRUE(user.TypeText(u"See you on Monday."_s));
    QString text;
    frame->Document().GetWholeText(text);
    EXPECT_EQ(text, u"お世話になっております。\r\nSee you on Monday."_s);

    auto* ruler = qobject_cast<CRulerBar*>(view->ColumnRuler() ? view->ColumnRuler()->Widget() : nullptr);
    auto* lineBar = qobject_cast<CLineBar*>(view->LineRuler() ? view->LineRuler()->Widget() : nullptr);
    ASSERT_NE(ruler, nullptr);
    ASSERT_NE(lineBar, nullptr);
    EXPECT_TRUE(ruler->isVisible());
    EXPECT_TRUE(lineBar->isVisible());
    EXPECT_EQ(ruler->CaretColumn(), 18);
    EXPECT_EQ(lineBar->CurrentRow(), 1);
    const QString shots = QStringLiteral(KORVI_SCREENSHOT_DIR) + u"/journeys"_s;
    QDir().mkpath(shots);
    EXPECT_TRUE(frame->grab().save(shots + u"/edit_frame_with_rulers.png"_s));

    // 表示 > 行番号 in the message's own window.
    QAction* lineNumbers = frame->menuBar()->findChild<QAction*>(u"command-32807"_s);
    ASSERT_NE(lineNumbers, nullptr);
    lineNumbers->trigger();
    EXPECT_FALSE(lineBar->isVisible());
    lineNumbers->trigger();
    EXPECT_TRUE(lineBar->isVisible());

    // Put away unsent: the window goes with its message.
    frame->Document().SetModifiedFlag(false);
    frame->close();
    ASSERT_TRUE(user.WaitFor([] { return OpenFrame() == nullptr; }, u"the message's window to close"_s, 10000));
}

}  // namespace
