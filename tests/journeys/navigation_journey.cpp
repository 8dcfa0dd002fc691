// A user moves through received mail with the frame's navigation commands: the new-mail ring from
// the first to the last received message and past it (a beep), the jump to the next unread
// message, the Message-Id jumps to a reply that now lies in another folder, the keyboard focus
// from pane to pane, the selected messages joined into one numbered text, and in a new message the
// focus between its boxes and its text.
#include "journey.h"

#include "app/app_command_neighbours.h"
#include "app/child_frame_window.h"
#include "app/composition_template.h"
#include "editor/document/tesmo_doc.h"
#include "editor/view/tesmo_mcw_window.h"
#include "editor/view/tesmo_tree_window.h"
#include "foundation/mailer_settings.h"
#include "foundation/window_helpers_widgets.h"
#include "platform/messages.h"
#include "shell/main_frame.h"
#include "support/beep_counter.h"
#include "support/scoped_setting.h"
#include "transport/recent_messages.h"
#include "views/list/reg_list.h"
#include "views/message/tesmo_view.h"
#include "views/tree/folder_tree.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>

namespace {

class Navigation : public Journey {
protected:
    CRegList* List() const { return user.MailWindow() ? user.MailWindow()->List() : nullptr; }
    CFolderTree* Tree() const { return user.MailWindow() ? user.MailWindow()->Tree() : nullptr; }
    // The first status pane, where the new-mail jumps show their place.
    QString PaneZero() const
    {
        const QStringList panes = user.StatusPanes();
        return panes.isEmpty() ? QString() : panes.first();
    }
    // Whether the widget or one inside it has the keyboard focus.
    static bool HasFocusWithin(const QWidget* pane)
    {
        for (const QWidget* w = QApplication::focusWidget(); w; w = w->parentWidget())
            if (w == pane)
                return true;
        return false;
    }
    // The text of the newest composition; empty when none is open.
    QString NewestCompositionText() const
    {
        CompositionTemplate* compositions = TheCompositionTemplate();
        if (!compositions)
            return {};
        QString text;
        for (QMdiSubWindow* child : user.Frame()->MdiArea()->subWindowList()) {
            if (const CTesmoDoc* doc = compositions->DocumentOf(child))
                doc->GetWholeText(text);
        }
        return text;
    }
    // The jump and join settings, as the settings pages would set them once the program runs.
    void ChooseJumpSettings()
    {
        UnreadJumpType = 1;
        MessageIdJumpType = 1;
        JumpRound = 1;
        CombiSeparator = u"-- $c/$t"_s;
        MaxCombiMailCount = 10;
    }
    ScopedSetting<int> unreadScope{UnreadJumpType};
    ScopedSetting<int> idScope{MessageIdJumpType};
    ScopedSetting<int> round{JumpRound};
    ScopedSetting<QString> separator{CombiSeparator};
    ScopedSetting<int> joinCount{MaxCombiMailCount};
    ScopedSetting<QString> messageId{JumpMessageId};
    ScopedSetting<QString> referenceId{JumpReferenceId};
};

TEST_F(Navigation, NewMailRingUnreadAndIdJumpsFocusAndJoinedText)
{
    StartMailServers();
    WriteMailAccount();
    StartProgram();
    ChooseJumpSettings();
    Receive();
    OpenFolder(u"受信"_s);
    ExpectListed({u"来週の打ち合わせについて"_s, u"Welcome aboard"_s, u"資料を送ります"_s});
    ASSERT_EQ(GetReceivedMessageRecordCount(), 5);
    // The next unread message from the first one; a posted command reaches the same handler.
    SelectRow(u"来週の打ち合わせについて"_s);
    const QString before = user.SelectedSubject();
    const QStringList unreadBefore = user.UnreadSubjects();
    QApplication::postEvent(user.Frame(), new platform::FrameMessageEvent(WM_COMMAND, CMainFrame::ID_NEXT_UNREAD, 0));
    ASSERT_TRUE(user.WaitFor([&] { return user.SelectedSubject() != before; }, u"the unread jump"_s));
    EXPECT_TRUE(unreadBefore.contains(user.SelectedSubject())) << user.SelectedSubject().toStdString();

    // The ring from its first entry to its last, then a beep past the end.
    const BeepCounter beepCounter;
    ASSERT_TRUE(user.RunCommand(CMainFrame::ID_FIRST_NEW_MAIL));
    EXPECT_EQ(PaneZero(), u"新着 1/5"_s) << user.StatusPanes().join(u'|').toStdString();
    // The ring reads newest first, as the list shows the newest on top.
    EXPECT_EQ(user.SelectedSubject(), u"Re: 来週の打ち合わせについて"_s);
    for (int step = 2; step <= 5; ++step)
        ASSERT_TRUE(user.RunCommand(CMainFrame::ID_NEXT_NEW_MAIL));
    EXPECT_EQ(PaneZero(), u"新着 5/5"_s);
    EXPECT_EQ(user.SelectedSubject(), u"来週の打ち合わせについて"_s);
    user.Screenshot(u"new_mail_jump"_s);
    EXPECT_EQ(beeps, 0);
    ASSERT_TRUE(user.RunCommand(CMainFrame::ID_NEXT_NEW_MAIL));
    EXPECT_EQ(beeps, 1);
    EXPECT_EQ(user.SelectedSubject(), u"来週の打ち合わせについて"_s);

    // The reply goes to the trash; from the message it answers, the reference jump finds it there.
    SelectRow(u"Re: 来週の打ち合わせについて"_s);
    ASSERT_TRUE(user.PressKey(Qt::Key_Delete));
    ASSERT_TRUE(user.WaitFor([this] { return !user.ListSubjects().contains(u"Re: 来週の打ち合わせについて"_s); },
                             u"the reply to leave the inbox"_s));
    SelectRow(u"来週の打ち合わせについて"_s);
    // What the reading view's Id command takes from a selected Message-Id.
    JumpMessageId = u"<demo.1@example.jp>"_s;
    JumpReferenceId = u"<demo.1@example.jp>"_s;
    ASSERT_TRUE(user.RunCommand(CMainFrame::ID_NEXT_REFERRING));
    ASSERT_TRUE(user.WaitFor([&] { return user.SelectedSubject() == u"Re: 来週の打ち合わせについて"_s; },
                             u"the reference jump to select the reply"_s));
    EXPECT_TRUE(List()->GetFolderPath().contains(u"ごみ箱"_s)) << List()->GetFolderPath().toStdString();
    // And back to the message it answers, in the inbox before the trash.
    ASSERT_TRUE(user.RunCommand(CMainFrame::ID_PREVIOUS_MESSAGE_ID));
    ASSERT_TRUE(user.WaitFor([&] { return user.SelectedSubject() == u"来週の打ち合わせについて"_s; },
                             u"the Id jump to select the original"_s));
    EXPECT_TRUE(List()->GetFolderPath().contains(u"受信"_s)) << List()->GetFolderPath().toStdString();
    EXPECT_EQ(beeps, 1);

    // Esc pressed while an Id search runs ends it silently, and the key goes no further.
    JumpMessageId = u"<nowhere@example.jp>"_s;
    QApplication::postEvent(List(), new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier));
    ASSERT_TRUE(user.Frame()->DispatchNavigationCommand(CMainFrame::ID_NEXT_MESSAGE_ID));
    EXPECT_EQ(beeps, 1);
    EXPECT_EQ(user.SelectedSubject(), u"来週の打ち合わせについて"_s);

    // The focus from pane to pane.
    const struct {
        int command;
        QWidget* pane;
    } panes[] = {{CMainFrame::ID_FOCUS_TREE, Tree()},
                 {CMainFrame::ID_FOCUS_VIEW, user.MailWindow()->View()},
                 {CMainFrame::ID_FOCUS_LIST, List()}};
    for (const auto& step : panes) {
        ASSERT_TRUE(user.RunCommand(step.command));
        EXPECT_TRUE(HasFocusWithin(step.pane)) << "command " << step.command;
    }

    // Every message of the inbox joined, numbered, the separator after the last one too.
    ASSERT_TRUE(user.RunCommand(CRegList::ID_SELECT_ALL));
    const int count = List()->GetSelectedCount();
    ASSERT_EQ(count, 4);
    ASSERT_TRUE(user.RunCommand(CMainFrame::ID_JOIN_MESSAGES));
    QString joined;
    ASSERT_TRUE(user.WaitFor(
        [&] {
            joined = NewestCompositionText();
            return joined.contains(u"-- 4/4"_s);
        },
        u"the joined text to open"_s, 10000))
        << joined.toStdString();
    for (int k = 1; k <= 4; ++k)
        EXPECT_TRUE(joined.contains(u"-- %1/4\r\n"_s.arg(k))) << joined.toStdString();
    EXPECT_TRUE(joined.contains(u"資料を送ります"_s));
    EXPECT_TRUE(joined.contains(u"Welcome aboard"_s));
    user.Screenshot(u"joined_messages"_s);

    // In a new message, the focus from box to box and into the text, by the frame's commands.
    QMdiSubWindow* joinedWindow = user.Frame()->MdiArea()->currentSubWindow();
    ASSERT_TRUE(user.RunCommand(kFileNewCommand));
    QMdiSubWindow* composition = nullptr;
    ASSERT_TRUE(user.WaitFor(
        [&] {
            composition = user.Frame()->MdiArea()->currentSubWindow();
            return composition && composition != joinedWindow && !qobject_cast<CChildFrame*>(composition);
        },
        u"the new message to open"_s, 10000));
    auto* to = composition->findChild<QLineEdit*>(QString::number(kHeaderToField));
    auto* subject = composition->findChild<QLineEdit*>(QString::number(kHeaderSubjectField));
    auto* window = qobject_cast<CTesmoMCW*>(composition);
    ASSERT_TRUE(to && subject && window && window->View());
    ViewEditor* editor = window->View()->Editor();
    ASSERT_TRUE(editor && editor->Widget());
    const struct {
        int command;
        QWidget* pane;
    } composerPanes[] = {{CMainFrame::ID_FOCUS_COMPOSER_SUBJECT, subject},
                         {CMainFrame::ID_FOCUS_COMPOSER_EDITOR, editor->Widget()},
                         {CMainFrame::ID_FOCUS_COMPOSER_TO, to}};
    for (const auto& step : composerPanes) {
        ASSERT_TRUE(user.RunCommand(step.command));
        EXPECT_TRUE(HasFocusWithin(step.pane)) << "command " << step.command;
    }
    // The template pane takes the focus when the message has one; otherwise the focus stays.
    ASSERT_TRUE(user.RunCommand(CMainFrame::ID_FOCUS_COMPOSER_TEMPLATE));
    QWidget* templatePane = window->Tree();
    if (templatePane && templatePane->isVisible())
        EXPECT_TRUE(HasFocusWithin(templatePane));
    else
        EXPECT_TRUE(HasFocusWithin(to));
}

// Five new messages, two of them split by a rule into 会議: the ring's first entry shows 1/5, the
// next ones reach every message in the folder it went to, and past the fifth a beep.
TEST_F(Navigation, NewMailSplitByARuleIsReachedInEachFolder)
{
    StartMailServers();
    WriteMailAccount();
    ASSERT_NO_FATAL_FAILURE(WriteSubjectRule(u"会議"_s, u"打ち合わせ"_s));
    StartProgram();
    Receive();
    ASSERT_EQ(GetReceivedMessageRecordCount(), 5);
    const BeepCounter beepCounter;
    QStringList reached;
    for (int position = 1; position <= 5; ++position) {
        ASSERT_TRUE(user.RunCommand(position == 1 ? CMainFrame::ID_FIRST_NEW_MAIL : CMainFrame::ID_NEXT_NEW_MAIL));
        EXPECT_EQ(PaneZero(), u"新着 %1/5"_s.arg(position)) << user.StatusPanes().join(u'|').toStdString();
        const QString subject = user.SelectedSubject();
        const QString folderPath = List()->GetFolderPath();
        const bool meeting = subject.contains(u"打ち合わせ"_s);
        EXPECT_TRUE(folderPath.endsWith(meeting ? u"会議.ctx"_s : u"受信.ctx"_s))
            << subject.toStdString() << " in " << folderPath.toStdString();
        reached << subject;
    }
    reached.removeDuplicates();
    EXPECT_EQ(reached.size(), 5) << reached.join(u'|').toStdString();
    EXPECT_EQ(beeps, 0);
    ASSERT_TRUE(user.RunCommand(CMainFrame::ID_NEXT_NEW_MAIL));
    EXPECT_EQ(beeps, 1);
    EXPECT_EQ(PaneZero(), u"新着 5/5"_s);
}

}  // namespace
