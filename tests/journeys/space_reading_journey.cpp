// Reading on with Space: a long message in 受信 is paged through, each message is marked read as
// it is read, Space at a message's end goes on to the next unread one (passing the one already
// read), at the folder's end on into the next folder with unread mail; after quitting and
// starting again every message read is still read. No servers: the mail is stored before the
// program starts, as a receive stores it.
#include "journey.h"

#include "editor/view/tesmo_ev_window.h"
#include "platform/messages.h"
#include "shell/frame_messages.h"
#include "views/list/reg_list.h"
#include "views/tree/folder_tree.h"
#include "views/message/tesmo_view.h"

#include <QLineEdit>
#include <QTest>

#include <algorithm>

namespace {

const QString kMeetingFolder = u"会議"_s;
const QString kLong = u"社内報 第12号"_s;
const QString kAlreadyRead = u"既読の案内"_s;
const QString kShortJa = u"会議室の予約"_s;
const QString kShortEn = u"Lunch on Friday"_s;
const QString kMinutesJa = u"議事録"_s;
const QString kMinutesEn = u"Minutes of the review"_s;
constexpr int kLongLines = 150;

class SpaceReading : public Journey {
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
        // Reading on goes as far as the other folders of the account.
        WriteProfile(u"Mailer"_s, u"ScrollUnreadJumpType"_s, u"1"_s);
        WriteProfile(u"Mailer"_s, u"UnreadJumpType"_s, u"1"_s);
        // The read mark comes from reading on, not from the reading timer running out meanwhile.
        WriteProfile(u"Mailer"_s, u"ReadWaitingSec"_s, u"600"_s);
        const peers::AccountTableGuard guard;
        DataFolderInput.programFilePath = programPath;
        DataFolderInput.multiUserDataFolder = folder + u'/';
        InstallAccountDataFileSections();
        ASSERT_TRUE(SetUpDataFolders() && LoadDataFile(DataFolders.dataFile));
        const QString account = TheAccountManager().GetAccountFolderPath(0);
        const QString inbox = account + u"受信.ctx"_s;
        const QString meeting = account + kMeetingFolder + u".ctx"_s;
        ASSERT_TRUE(QDir().mkpath(meeting.chopped(4)));

        QString longBody;
        for (int line = 1; line <= kLongLines; ++line)
            longBody += u"第%1行：今月の社内報の本文です。\n"_s.arg(line);
        // The list shows the last one received on top: the long message heads 受信, the others
        // follow it in the order they came.
        ASSERT_NO_FATAL_FAILURE(Store(inbox, kShortEn, 9, u"Shall we meet at noon?\n"_s));
        ASSERT_NO_FATAL_FAILURE(Store(inbox, kShortJa, 10, u"第二会議室を押さえました。\n"_s));
        ASSERT_NO_FATAL_FAILURE(Store(inbox, kAlreadyRead, 11, u"読み終えた案内です。\n"_s));
        ASSERT_NO_FATAL_FAILURE(Store(inbox, kLong, 12, longBody));
        ASSERT_NO_FATAL_FAILURE(Store(meeting, kMinutesEn, 13, u"The minutes are below.\n"_s));
        ASSERT_NO_FATAL_FAILURE(Store(meeting, kMinutesJa, 14, u"議事録を添付します。\n"_s));
    }

    void Store(const QString& folderPath, const QString& subject, int hour, const QString& body)
    {
        StoreTextMail(folderPath, subject, hour, body, "space");
    }

    CRegList* List() const { return user.MailWindow() ? user.MailWindow()->List() : nullptr; }

    QString ShownFolderName() const
    {
        const CRegList* list = List();
        return list ? QFileInfo(list->GetFolderPath()).completeBaseName() : QString();
    }

    // The editing window of the reading view, where the message's rows scroll.
    CTesmoEV* ReadingWindow() const
    {
        CTesmoView* view = user.MailWindow() ? user.MailWindow()->View() : nullptr;
        return view && view->Editor() ? qobject_cast<CTesmoEV*>(view->Editor()->Widget()) : nullptr;
    }

    int ShownTopRow() const
    {
        const CTesmoEV* window = ReadingWindow();
        return window ? window->TopRow() : -1;
    }

    void PressSpace()
    {
        ASSERT_TRUE(user.PressKey(Qt::Key_Space));
        ASSERT_TRUE(user.WaitUntilIdle(u"the posted reading command"_s));
    }

    void ExpectReading(const QString& folderName, const QString& subject)
    {
        ASSERT_TRUE(user.WaitFor([&] { return ShownFolderName() == folderName && user.SelectedSubject() == subject; },
                                 u"the list to show "_s + folderName + u" with "_s + subject + u" selected"_s, 10000))
            << ShownFolderName().toStdString() << ": " << user.SelectedSubject().toStdString();
    }

    void ExpectUnread(const QStringList& subjects)
    {
        EXPECT_EQ(user.UnreadSubjects(), subjects)
            << ShownFolderName().toStdString() << ": " << user.UnreadSubjects().join(u", "_s).toStdString() << " of "
            << user.ListSubjects().join(u", "_s).toStdString();
    }
};

TEST_F(SpaceReading, SpacePagesEachMessageThenReadsOnIntoTheNextFolderAndTheReadStatesStay)
{
    StartProgram();
    OpenFolder(u"受信"_s);
    ExpectListed({kLong, kAlreadyRead, kShortJa, kShortEn});
    // One message was read before.
    SelectRow(kAlreadyRead);
    ASSERT_TRUE(user.RunCommand(CMainFrame::ID_MARK_READ));
    ExpectUnread({kLong, kShortJa, kShortEn});

    // The long message: the first Space marks it read and pages it; the list stays on it.
    SelectRow(kLong);
    ExpectShown(u"第1行"_s);
    ASSERT_EQ(ShownTopRow(), 0);
    ASSERT_NO_FATAL_FAILURE(PressSpace());
    EXPECT_EQ(user.SelectedSubject(), kLong);
    EXPECT_GT(ShownTopRow(), 0);
    ExpectUnread({kShortJa, kShortEn});
    user.Screenshot(u"space_reading_paged"_s);

    // Page by page to its end: every page moves on, none skips a row.
    const int visible = ReadingWindow()->VisibleRows();
    ASSERT_GT(visible, 2);
    int pages = 1;
    while (user.SelectedSubject() == kLong) {
        const int top = ShownTopRow();
        ASSERT_NO_FATAL_FAILURE(PressSpace());
        if (user.SelectedSubject() == kLong) {
            EXPECT_EQ(ShownTopRow(), top + visible - 1);
            ++pages;
        }
        ASSERT_LT(pages, kLongLines) << "Space never left the long message";
    }
    EXPECT_GT(pages, 2);
    // Past the message read before, to the next unread one.
    ExpectReading(u"受信"_s, kShortJa);
    ExpectShown(u"第二会議室"_s);

    // A message that fits on one page: Space reads it and goes on.
    ASSERT_NO_FATAL_FAILURE(PressSpace());
    ExpectReading(u"受信"_s, kShortEn);
    ExpectUnread({kShortEn});

    // The folder's last unread message: Space goes on into 会議, to its first unread message.
    ASSERT_NO_FATAL_FAILURE(PressSpace());
    ExpectReading(kMeetingFolder, kMinutesJa);
    ExpectShown(u"議事録を添付"_s);
    user.Screenshot(u"space_reading_next_folder"_s);

    // Space in the reading view reads on as in the list.
    CTesmoEV* reading = ReadingWindow();
    ASSERT_NE(reading, nullptr);
    QTest::mouseClick(reading->viewport(), Qt::LeftButton, {}, QPoint(20, 20));
    ASSERT_TRUE(user.WaitFor([&] { return reading->hasFocus(); }, u"the reading view to have the focus"_s, 5000));
    ASSERT_NO_FATAL_FAILURE(PressSpace());
    ExpectReading(kMeetingFolder, kMinutesEn);
    ExpectUnread({kMinutesEn});
    // Nothing unread is left: Space reads the last one and stays there.
    ASSERT_NO_FATAL_FAILURE(PressSpace());
    ExpectReading(kMeetingFolder, kMinutesEn);
    ExpectUnread({});

    // Quit and start again: everything read stays read.
    CloseProgram();
    StartProgram();
    OpenFolder(u"受信"_s);
    ExpectListed({kLong, kAlreadyRead, kShortJa, kShortEn});
    ExpectUnread({});
    OpenFolder(kMeetingFolder);
    ExpectListed({kMinutesJa, kMinutesEn});
    ExpectUnread({});
}

// The frame's messages as they arrive: the tree's first filling tells the plug-ins through the
// frame's queue.
class FrameMessageWatch : public QObject {
public:
    FrameMessageWatch() { qApp->installEventFilter(this); }
    ~FrameMessageWatch() override { qApp->removeEventFilter(this); }
    std::vector<std::pair<quintptr, qintptr>> pluginEvents;

protected:
    bool eventFilter(QObject* target, QEvent* event) override
    {
        if (event->type() == platform::FrameMessageEvent::eventType() && qobject_cast<CMainFrame*>(target)) {
            const auto* message = static_cast<platform::FrameMessageEvent*>(event);
            if (message->message() == WM_ACCOUNT_PLUGIN_EVENT)
                pluginEvents.emplace_back(message->wParam(), message->lParam());
        }
        return false;
    }
};

// In the folder tree: Space pages the shown message as the list's Space would; Tab and Esc move
// the focus and type nothing into the reading view or the tree's labels. The filled tree's
// plug-in event 100 reached the frame's queue with the active account.
TEST_F(SpaceReading, SpaceInTheTreePagesTheShownMessage)
{
    const FrameMessageWatch watch;
    StartProgram();
    ASSERT_TRUE(user.WaitUntilIdle(u"the start-up's posted messages"_s));
    EXPECT_TRUE(std::ranges::find(watch.pluginEvents,
                                  std::pair<quintptr, qintptr>(CFolderTree::kPluginEventTreeReady, CurrentAccountIndex))
                != watch.pluginEvents.end());
    OpenFolder(u"受信"_s);
    SelectRow(kLong);
    ExpectShown(u"第1行"_s);
    ASSERT_EQ(ShownTopRow(), 0);
    const QString shown = user.ViewText();

    ASSERT_TRUE(user.RunCommand(CMainFrame::ID_FOCUS_TREE));
    ASSERT_NO_FATAL_FAILURE(PressSpace());
    EXPECT_GT(ShownTopRow(), 0);
    EXPECT_EQ(user.SelectedSubject(), kLong);

    for (const Qt::Key key : {Qt::Key_Tab, Qt::Key_Escape}) {
        ASSERT_TRUE(user.RunCommand(CMainFrame::ID_FOCUS_TREE));
        ASSERT_TRUE(user.PressKey(key));
        EXPECT_EQ(user.ViewText(), shown);
        const auto* label = user.MailWindow()->Tree()->findChild<QLineEdit*>();
        EXPECT_TRUE(!label || !label->isVisible()) << "a label editor opened";
    }
}

}  // namespace
