// A user who writes beside the main window (EnEditFrame on): 新規メッセージ opens the message in a
// window of its own, with the column ruler and the line-number bar following the caret as the
// user types, and the View menu of that window turns the line-number bar off and on again. The
// window's large tool buttons carry the names the user gave them, and the tips of the user's own
// tool and remembered folder name them.
#include "journey.h"

#include "app/app_command_neighbours.h"
#include "app/composition_template.h"
#include "editor/compose/edit_frame_window.h"
#include "editor/document/tesmo_doc.h"
#include "editor/view/ruler_bars_window.h"
#include "editor/view/tesmo_ev_window.h"
#include "extensions/menu_tool_manager.h"
#include "foundation/frame_settings.h"
#include "foundation/mailer_settings.h"
#include "shell/tool_bar_texts.h"
#include "views/message/tesmo_view.h"

#include <QFile>
#include <QHelpEvent>
#include <QMenuBar>
#include <QTest>
#include <QToolBar>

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
        WriteProfile(u"Mailer"_s, u"LargeButton"_s, u"1"_s);
        // The user renamed the send button in the template folder's button-name file.
        ASSERT_TRUE(QDir().mkpath(folder + u"/Template"_s));
        const QString names = u"直ぐ送信=今すぐ送る\r\n"_s;
        QFile file(folder + u"/Template/ebtnname.txt"_s);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("\xFF\xFE", 2);
        file.write(reinterpret_cast<const char*>(names.utf16()), names.size() * 2);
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
    ScopedSetting<int> largeButton_{LargeButton};
    ScopedSetting<QString> editorNames_{TheMenuToolManager().editorNameText};
    ScopedSetting<UserToolRecord> firstTool_{TheMenuToolManager().tools[0]};
    ScopedSetting<int> toolCount_{TheMenuToolManager().toolCount};
    ScopedSetting<int> editorButtonCount_{TheMenuToolManager().editorButtonCount};
    ScopedSetting<std::array<quint32, kMaxToolbarButtons>> editorButtons_{TheMenuToolManager().editorButtons};
    ScopedSetting<std::array<QString, 4>> folders_{FrequentlyUsedDirectory};
};

// The tip the button of the command shows when the pointer rests on it.
QString TipOf(QToolBar* bar, quint32 command)
{
    QAction* action = bar ? bar->findChild<QAction*>(QString::number(command)) : nullptr;
    QWidget* button = action ? bar->widgetForAction(action) : nullptr;
    if (!button)
        return u"(no button)"_s;
    QHelpEvent ask(QEvent::ToolTip, QPoint(2, 2), button->mapToGlobal(QPoint(2, 2)));
    QCoreApplication::sendEvent(button, &ask);
    return action->toolTip();
}

TEST_F(EditFrameJourney, ANewMessageOpensInAWindowOfItsOwnWithItsRulers)
{
    StartProgram();
    // The user's first tool and first remembered folder have buttons on the composer's bar.
    UserToolRecord tool;
    tool.title = u"差分を見る"_s;
    tool.command = u"/usr/bin/diff"_s;
    TheMenuToolManager().tools[0] = tool;
    TheMenuToolManager().toolCount = 1;
    TheMenuToolManager().editorButtons[0] = kFirstUserToolCommand;
    TheMenuToolManager().editorButtons[1] = FrequentFolderFirstCommand;
    TheMenuToolManager().editorButtons[2] = quint32(SendNowCommandId);
    TheMenuToolManager().editorButtonCount = 3;
    FrequentlyUsedDirectory[0] = folder + u"/書類"_s;
    ASSERT_TRUE(user.RunCommand(kFileNewCommand));
    ASSERT_TRUE(user.WaitFor([] { return OpenFrame() != nullptr; }, u"the message's own window"_s, 10000));
    CEditFrame* frame = OpenFrame();
    EXPECT_EQ(frame->parentWidget(), nullptr);
    QAction* send = frame->ToolBar()->findChild<QAction*>(QString::number(quint32(SendNowCommandId)));
    ASSERT_NE(send, nullptr);
    EXPECT_EQ(send->text(), u"今すぐ送る"_s);
    EXPECT_EQ(frame->ToolBar()->toolButtonStyle(), Qt::ToolButtonTextUnderIcon);
    EXPECT_EQ(TipOf(frame->ToolBar(), kFirstUserToolCommand), u"差分を見る"_s);
    EXPECT_EQ(TipOf(frame->ToolBar(), FrequentFolderFirstCommand), MakeNumberMenuText(folder + u"/書類"_s, 0));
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
