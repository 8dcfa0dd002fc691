// Selecting and reading in the message list: when the selected message becomes read and what
// is written then, the delayed showing behind a held navigation key, what reaches the reading
// view and the attachment pane, the reassembly request of a split message, and the
// header-display mode command.

#include "reg_list_reload_fixture.h"
#include "reg_list_test_access.h"
#include "support/beep_counter.h"
#include "support/fake_clock.h"

#include "foundation/paths.h"
#include "foundation/program_data_file.h"
#include "foundation/window_helpers_widgets.h"
#include "mail/folder_paths.h"
#include "platform/messages.h"
#include "platform/profile.h"
#include "platform/window_timers.h"
#include "transport/worker_threads.h"
#include "views/list/message_list_model.h"

#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QScrollBar>
#include <QTest>

namespace {

// What the list hands to the reading view, the attachment pane and the plug-ins.
class RecordingNeighbours : public FixedFolderProperties {
public:
    // The arguments of one ShowMessageText call. A call the list never made leaves no entry, so
    // the size of the vector below counts how often a message was shown.
    struct Shown {
        QString text;
        qsizetype length = 0;
        int headerLines = 0;
        QString folder;
        int item = -1;
        QString ownId;
    };
    std::vector<Shown> shown;
    int clears = 0;
    int paneHides = 0;
    // Holds the calls of SetAttachmentPaneVisible in order. HideAttachmentPane is counted apart in
    // paneHides, so a test can tell which of the two ways of hiding the pane the list took.
    std::vector<bool> paneVisibility;
    QStringList paneFiles;
    std::vector<int> pluginEvents;
    // Event 1010 rewrites the summary into this when it is not empty.
    QString rewrittenSummary;

    // Forgets what was recorded but leaves rewrittenSummary, pagesLeft, atTop and pageRequests as
    // they are; a test that uses those sets or clears them itself.
    void Reset()
    {
        shown.clear();
        clears = paneHides = 0;
        paneVisibility.clear();
        paneFiles.clear();
        pluginEvents.clear();
    }

    void ClearReadingView() override { ++clears; }
    void HideAttachmentPane() override { ++paneHides; }
    bool MailWindowExists() const override { return true; }
    void ShowMessageText(const QString& text, qsizetype length, int headerLines, const QString& folder, int item,
                         const QString& ownId) override
    {
        shown.push_back({text, length, headerLines, folder, item, ownId});
    }
    void SetAttachmentPaneVisible(bool visible) override { paneVisibility.push_back(visible); }
    // Keeps the last list of files and drops the one before, unlike the vectors that grow with
    // each call.
    void FillAttachmentPane(const QStringList& paths) override { paneFiles = paths; }
    void DispatchPluginEvent(int, int event, QString* text, qsizetype) override
    {
        // Recorded before the text is looked at, so events that carry no text are counted too.
        pluginEvents.push_back(event);
        if (text != nullptr && !rewrittenSummary.isEmpty())
            *text = rewrittenSummary;
    }
    // A reading view with pagesLeft more pages below the one shown.
    bool ReadingViewExists() const override { return true; }
    int pagesLeft = 0;
    bool atTop = true;
    std::vector<bool> pageRequests;
    // Stands in for a view of several pages. Forward uses up one page; back from anywhere below
    // the top goes to the top in one step and gives back a single page. With pagesLeft 2, two
    // steps forward leave 0 and one step back makes it 1. The result false means the view could
    // not move, which SpacePaging takes as the sign to change the message.
    bool PageReadingView(bool forward) override
    {
        // Requests the view refuses are recorded as well, so pageRequests counts attempts and not
        // pages turned.
        pageRequests.push_back(forward);
        if (forward && pagesLeft > 0) {
            --pagesLeft;
            atTop = false;
            return true;
        }
        if (!forward && !atTop) {
            ++pagesLeft;
            atTop = true;
            return true;
        }
        return false;
    }
    bool ReadingViewShowsTop() const override { return atTop; }
};

// Commands posted to the main frame.
class FrameRecorder : public QObject {
public:
    QList<quintptr> commands;
    // Takes the place of the main frame. The list posts its commands, so they arrive here only
    // after sendPostedEvents(&frameRecorder); a test that looks at the list of commands before
    // that sees nothing.
    bool event(QEvent* event) override
    {
        if (event->type() != platform::FrameMessageEvent::eventType())
            return QObject::event(event);
        const auto* message = static_cast<platform::FrameMessageEvent*>(event);
        if (message->message() == WM_COMMAND)
            commands.append(message->wParam());
        // Frame messages other than WM_COMMAND are swallowed too: they count as handled but leave
        // no trace.
        return true;
    }
};

// One message for WriteMails: read becomes the second digit of its status line, attachment the
// first digit of the flags in its index entry.
struct Mail {
    QString text;
    bool read = false;
    bool attachment = false;
};

// A plain message with the subject, a header of five fields and a body of one line.
QString PlainMail(const QString& subject)
{
    // X-Other tells the header modes apart, because it reaches the view only when the whole header
    // is shown.
    return u"Subject: "_s + subject
           + u"\r\nFrom: sender@example.jp\r\nTo: reader@example.jp\r\nDate: Mon, 08 Jan 2024 09:21:00 +0900\r\n"
             u"X-Other: kept only in the full header\r\n\r\n本文です。\r\n"_s;
}

class SelectionTest : public ListFixture {
protected:
    void SetUp() override
    {
        ListFixture::SetUp();
        DataFolders.attachmentFolder = dir_.path() + u"/Attachment/"_s;
        // Oldest first makes row n show item n, so the tests can use one number for both.
        NewItemOnTop = 0;
        previousNeighbours_ = SetListNeighbours(&reading);
        previousFrame_ = platform::SetMainFrameReceiver(&frameRecorder);
    }
    void TearDown() override
    {
        // The list goes first, while the recorders it may still call are installed; only then do
        // the former receivers come back.
        list.reset();
        platform::SetMainFrameReceiver(previousFrame_);
        SetListNeighbours(previousNeighbours_);
        ListFixture::TearDown();
    }

    // The folder's three files: the texts in the ".mbx", each indexed by its byte offset and length.
    void WriteMails(const QString& folder, const std::vector<Mail>& mails)
    {
        QString mailbox;
        QString status;
        QString index;
        // An index entry has eight lines: offset, length, sender, recipient, subject, time, flags
        // and message id. The time is the same for all, and the subject is numbered by position
        // whatever the Subject line of the text says.
        for (size_t i = 0; i < mails.size(); ++i) {
            const Mail& mail = mails[i];
            // Offsets and lengths are in bytes, two for each UTF-16 unit. If the first text has
            // 150 units, its entry says 0 and 300, and the second entry starts at 300.
            index += QString::number(mailbox.size() * 2) + u"\r\n"_s + QString::number(mail.text.size() * 2)
                     + u"\r\nsender@example.jp\r\nreader@example.jp\r\n件名"_s + QString::number(i)
                     + u"\r\n1700000000\r\n"_s + (mail.attachment ? u"10"_s : u"00"_s) + u"\r\n<m"_s
                     + QString::number(i) + u"@example.jp>\x01\x01\r\n"_s;
            status += mail.read ? u"11000\r\n"_s : u"10000\r\n"_s;
            // Appended last, because the size of the mailbox before this text is the offset
            // written above.
            mailbox += mail.text;
        }
        // A failed ASSERT leaves this helper only; the calling test goes on, and the row count
        // checked in ShowMails is the next thing to catch it.
        ASSERT_TRUE(WriteBytes(GetMailboxPath(folder), Utf16(mailbox)));
        WriteFolder(folder, status, index);
    }
    // Shows the folder with the mails and forgets what showing it did.
    void ShowMails(const std::vector<Mail>& mails)
    {
        // Kept for ReadFlagsOnDisk and UnreadCountFile, which read the files of this folder.
        inbox = Folder(u"受信"_s);
        WriteMails(inbox, mails);
        list->Reload(inbox, true);
        ASSERT_EQ(list->GetRowCount(), int(mails.size()));
        // Showing the folder can itself touch the reading view and the pane. Clearing here lets a
        // test count from its own first step.
        reading.Reset();
    }
    // Moves the current row and changes the selection in one call. The default replaces the
    // selection; with Select the row is added to those already selected, which is how the tests
    // get two rows.
    void Select(int row, QItemSelectionModel::SelectionFlags how = QItemSelectionModel::ClearAndSelect)
    {
        list->selectionModel()->setCurrentIndex(list->ListModel()->index(row, CRegList::kSubjectColumn),
                                                how | QItemSelectionModel::Rows);
    }
    // No real time passes. The fake clock moves, the timers now due fire, and then the events
    // posted to the list are delivered, including those a timer has just posted. Events for the
    // frame recorder need their own call.
    void Advance(qint64 milliseconds)
    {
        clock.Advance(milliseconds);
        list->Timers().FireDueTimers();
        QCoreApplication::sendPostedEvents(list.get());
    }
    bool ItemRead(int item) const { return list->Items()[item].read != 0; }
    // The read flags as the ".ctx" on disk holds them.
    QString ReadFlagsOnDisk() const
    {
        // Takes the second digit of each line in file order: "11000" and then "10000" give "10".
        QString flags;
        const QStringList lines = ReadUtf16Le(inbox).split(u"\r\n"_s, Qt::SkipEmptyParts);
        for (const QString& line : lines)
            flags += line.mid(1, 1);
        return flags;
    }
    int UnreadCountFile() const
    {
        // The default of -1 tells a count that was never written from a written count of 0.
        return platform::GetPrivateProfileInt(u"Info", u"UnreadCount", -1, GetImapInfoPath(inbox));
    }
    // Sends a Down key straight to the list, whatever has the focus. autoRepeat marks the press
    // and release pairs that a held key produces, as opposed to the user's own press and release.
    void SendKey(QEvent::Type type, bool autoRepeat)
    {
        QKeyEvent event(type, Qt::Key_Down, Qt::NoModifier, QString(), autoRepeat);
        QCoreApplication::sendEvent(list.get(), &event);
    }

    // These values are set while the fixture is constructed, so they are already in force when
    // SetUp runs. Tests that need others assign the settings directly.
    const ScopedSetting<int> readWaiting_{ReadWaitingSec, 3};
    // Counts only when the wait in seconds is 0. With 3 seconds set above, a message is still
    // unread after 2999 ms.
    const ScopedSetting<int> specialWaiting_{SpecialRWaitingMs, 80};
    const ScopedSetting<int> readNow_{ReadNowForReading, 1};
    const ScopedSetting<int> delayChange_{EnDelayItemchanged, 1};
    const ScopedSetting<int> delayMs_{DelayItemchangedMs, 100};
    const ScopedSetting<int> firstViewing_{FirstViewing, 1};
    const ScopedSetting<int> noPreviewByAlt_{EnNoPreviewByAlt, 0};
    const ScopedSetting<int> headerMode_{RegulateViewHeader, 0};
    const ScopedSetting<int> customView_{EnableHeaderCustomView, 0};
    const ScopedSetting<int> switchSimple_{HvSwitchSimple, 0};
    const ScopedSetting<int> switchCustomFull_{HvSwitchCustomFull, 1};
    const ScopedSetting<int> headerEdit_{EnableHeaderEdit, 0};
    const ScopedSetting<int> html_{DisplayHtmlMail, 0};
    const ScopedSetting<int> directHtml_{EnDirectHtml, 0};
    const ScopedSetting<int> viewByEuc_{ViewByEuc, 0};
    const ScopedSetting<int> multiHeaderLine_{DispMultiHeaderLine, 0};
    const ScopedSetting<int> guideReassembly_{GuideForReAssembling, 1};
    const ScopedSetting<int> crossPost_{EnCrossPostRead, 0};
    const ScopedSetting<int> testPopup_{TestNMPWnd, 0};
    const ScopedSetting<QStringList> headerFields_{DataFile.headerFields};
    FakeClock clock;
    // The list reaches this object and the frame recorder through pointers set in SetUp. TearDown
    // takes them out before the members are destroyed.
    RecordingNeighbours reading;
    FrameRecorder frameRecorder;
    QString inbox;
    ListNeighbours* previousNeighbours_ = nullptr;
    QObject* previousFrame_ = nullptr;
};

// Each selected message gets a wait of its own. In the first case row 0 is left after 2999 ms and
// row 1 then needs its full 3000 ms, so it becomes read at 5999 ms and not at 3000.
TEST_F(SelectionTest, AnUnreadMessageBecomesReadOnlyWhenItStaysShownForTheWait)
{
    struct Case {
        const char* name;
        int readWaitingSec;
        int specialWaitingMs;
        qint64 wait;
    };
    const Case cases[] = {
        {"seconds", 3, 80, 3000},
        {"milliseconds", 0, 80, 80},
    };
    for (const Case& c : cases) {
        ReadWaitingSec = c.readWaitingSec;
        SpecialRWaitingMs = c.specialWaitingMs;
        ShowMails({{PlainMail(u"一"_s)}, {PlainMail(u"二"_s)}, {PlainMail(u"三"_s)}});

        Select(0);
        Advance(c.wait - 1);
        EXPECT_FALSE(ItemRead(0)) << c.name;
        // Moving on kills the wait: the first message stays unread for good.
        Select(1);
        // A wait still running for row 0 would end within this step, since it had one millisecond
        // left.
        Advance(c.wait - 1);
        EXPECT_FALSE(ItemRead(1)) << c.name;
        Advance(1);
        EXPECT_FALSE(ItemRead(0)) << c.name;
        EXPECT_TRUE(ItemRead(1)) << c.name;
        EXPECT_EQ(list->UnreadCount(), 2) << c.name;
        EXPECT_EQ(UnreadCountFile(), 2) << c.name;
        // The status waits for the folder change; the ".ctx" still says unread.
        EXPECT_TRUE(list->StatusDirty()) << c.name;
        EXPECT_EQ(ReadFlagsOnDisk(), u"000"_s) << c.name;
        // Longer than both waits, so a timer that was left over or that repeated would change the
        // count here.
        Advance(10000);
        EXPECT_EQ(list->UnreadCount(), 2) << c.name;
    }
}

TEST_F(SelectionTest, WithoutAWaitTheMessageIsReadAtOnceAndTheStatusWrittenForTheLastUnread)
{
    // With both waits at 0 no timer is involved: the test never advances the clock, and Select
    // alone has to mark the message.
    ReadWaitingSec = 0;
    SpecialRWaitingMs = 0;
    ShowMails({{PlainMail(u"一"_s)}, {PlainMail(u"二"_s), true}, {PlainMail(u"三"_s)}});

    Select(0);
    EXPECT_TRUE(ItemRead(0));
    EXPECT_EQ(UnreadCountFile(), 1);
    // The 1 is row 1, which was stored as read. The change to row 0 is so far in memory and in the
    // count file only.
    EXPECT_EQ(ReadFlagsOnDisk(), u"010"_s);
    EXPECT_TRUE(list->StatusDirty());

    Select(1);
    // Row 1 was read already, so selecting it changes nothing and causes no write.
    EXPECT_EQ(ReadFlagsOnDisk(), u"010"_s);

    Select(2);
    EXPECT_EQ(list->UnreadCount(), 0);
    EXPECT_EQ(UnreadCountFile(), 0);
    // Once the count reaches 0 the whole status is written, and with it the change to row 0 that
    // had been waiting since the first selection.
    EXPECT_EQ(ReadFlagsOnDisk(), u"111"_s);
    EXPECT_FALSE(list->StatusDirty());
}

TEST_F(SelectionTest, AHeldDownKeyShowsOnlyTheRowWhereItIsReleased)
{
    std::vector<Mail> mails;
    for (int i = 0; i < 5; ++i)
        mails.push_back({PlainMail(u"件名"_s + QString::number(i))});
    ShowMails(mails);
    // The delay belongs to the keys: a row selected in another way is shown at once, even with
    // EnDelayItemchanged on.
    Select(0);
    ASSERT_EQ(reading.shown.size(), 1u);
    reading.Reset();

    SendKey(QEvent::KeyPress, false);
    // The first press moves from row 0 to row 1 and the three repeats go on to row 4. The steps of
    // 30 ms stay below the delay of 100 ms.
    for (int repeat = 0; repeat < 3; ++repeat) {
        Advance(30);
        // A held key sends releases as well. They carry the repeat flag and must not be taken for
        // the end of the movement.
        SendKey(QEvent::KeyRelease, true);
        SendKey(QEvent::KeyPress, true);
    }
    SendKey(QEvent::KeyRelease, false);
    EXPECT_EQ(list->selectionModel()->currentIndex().row(), 4);
    // The clock stood still between the last repeat and the real release, so the 100 ms run from
    // that moment.
    Advance(99);
    EXPECT_TRUE(reading.shown.empty());

    Advance(1);
    ASSERT_EQ(reading.shown.size(), 1u);
    EXPECT_TRUE(reading.shown[0].text.startsWith(u" Subject: 件名4\r\n"_s)) << reading.shown[0].text.toStdString();
    // The view learns which stored message it shows: an edit goes back into that one only.
    EXPECT_EQ(reading.shown[0].ownId, u"<m4@example.jp>"_s);
    EXPECT_GE(reading.shown[0].item, 0);
    EXPECT_FALSE(reading.shown[0].folder.isEmpty());

    // Without the delay every step shows its row at once.
    EnDelayItemchanged = 0;
    reading.Reset();
    SendKey(QEvent::KeyPress, false);
    SendKey(QEvent::KeyRelease, false);
    ASSERT_EQ(reading.shown.size(), 0u) << "the last row has no row below";
    // Row 4 was the last, so the check starts again from the top. The reset that follows drops the
    // showing of row 0 itself.
    Select(0);
    reading.Reset();
    SendKey(QEvent::KeyPress, false);
    SendKey(QEvent::KeyPress, true);
    // Row 1 and row 2: without the delay a repeated press shows its row just as the first one
    // does.
    EXPECT_EQ(reading.shown.size(), 2u);
}

TEST_F(SelectionTest, FirstViewingClearsTheViewForSeveralRowsAndKeepsItForNone)
{
    struct Case {
        const char* name;
        int firstViewing;
        bool twoRows;
        int clears;
    };
    // Several rows clear the view whatever the setting. FirstViewing matters for an empty
    // selection: when it is on, the last message stays in view.
    const Case cases[] = {
        {"two rows", 1, true, 1},
        {"no row", 1, false, 0},
        {"two rows, first viewing off", 0, true, 1},
        {"no row, first viewing off", 0, false, 1},
    };
    for (const Case& c : cases) {
        FirstViewing = c.firstViewing;
        ShowMails({{PlainMail(u"一"_s)}, {PlainMail(u"二"_s)}});
        Select(0);
        reading.Reset();
        // Adding row 1 leaves row 0 selected, so there are two. clearSelection empties the
        // selection but leaves the current row where it was, so the list has to go by the
        // selection and not by the current row.
        if (c.twoRows)
            Select(1, QItemSelectionModel::Select);
        else
            list->selectionModel()->clearSelection();
        EXPECT_EQ(reading.clears, c.clears) << c.name;
        // In the cases with two rows, row 1 has become the current row and must still not be
        // shown.
        EXPECT_TRUE(reading.shown.empty()) << c.name;
    }
}

TEST_F(SelectionTest, MarkingTheSelectionWritesTheStatusAndPagingOnlyTheCount)
{
    ShowMails({{PlainMail(u"一"_s)}, {PlainMail(u"二"_s)}, {PlainMail(u"三"_s)}});
    // The clock is not advanced in this test, so the wait for reading never ends and selecting
    // alone marks nothing.
    Select(0);
    Select(1, QItemSelectionModel::Select);

    // Paging reads one message at a time.
    list->MarkSelectedRead(true);
    // The argument true stands for paging, which does nothing while two rows are selected.
    EXPECT_EQ(list->UnreadCount(), 3);

    list->MarkSelectedRead(false);
    // Both selected rows are marked, three unread less two. Unlike reading by selection or paging,
    // this writes the status at once even though unread messages remain.
    EXPECT_EQ(list->UnreadCount(), 1);
    EXPECT_EQ(ReadFlagsOnDisk(), u"110"_s);
    EXPECT_EQ(UnreadCountFile(), 1);
    EXPECT_FALSE(list->StatusDirty());

    list->MarkSelectedUnread();
    EXPECT_EQ(list->UnreadCount(), 3);
    EXPECT_EQ(ReadFlagsOnDisk(), u"000"_s);
    EXPECT_EQ(UnreadCountFile(), 3);

    // Paging past one message: the count is written, the status waits for the folder change.
    Select(2);
    list->MarkSelectedReadOnPaging();
    EXPECT_TRUE(ItemRead(2));
    EXPECT_EQ(UnreadCountFile(), 2);
    // The file still holds what MarkSelectedUnread wrote; only the count has moved on from 3 to 2.
    EXPECT_EQ(ReadFlagsOnDisk(), u"000"_s);
    EXPECT_TRUE(list->StatusDirty());
    // Nothing left to read: nothing more happens.
    list->MarkSelectedRead(true);
    EXPECT_EQ(UnreadCountFile(), 2);
}

// The first argument of SpacePaging means backward, the second that Ctrl is held. The list first
// asks the reading view to turn a page and moves to another message only when the view answers
// that it cannot.
TEST_F(SelectionTest, SpacePagesTheShownMessageThenMovesToTheNextAndReadsBackToThePrevious)
{
    ShowMails({{PlainMail(u"一"_s)}, {PlainMail(u"二"_s)}, {PlainMail(u"三"_s)}});
    Select(0);
    reading.pagesLeft = 2;
    reading.atTop = true;

    // Two pages of the first message, each step reading it; the list stays on it.
    list->SpacePaging(false, false);
    EXPECT_TRUE(ItemRead(0));
    // Uses up the second of the two pages, so the next step is the first one the view refuses.
    list->SpacePaging(false, false);
    EXPECT_EQ(list->GetNextSelectedRow(-1), 0);
    EXPECT_EQ(reading.pagesLeft, 0);
    // Its end: on to the next message, not yet read (the next step reads it).
    list->SpacePaging(false, false);
    EXPECT_EQ(list->GetNextSelectedRow(-1), 1);
    EXPECT_FALSE(ItemRead(1));

    // Backward from the top of a message: it stays unread, the previous one is shown.
    reading.atTop = true;
    // The recorder does not return to the top when another message is shown, so the test sets the
    // position of the view by hand before each step that depends on it.
    reading.pagesLeft = 0;
    list->SpacePaging(true, false);
    EXPECT_EQ(list->GetNextSelectedRow(-1), 0);
    EXPECT_FALSE(ItemRead(1));

    // Backward from further down: a page back, and the message counts as read.
    Select(1);
    // Below the top the view accepts the step back, and the list therefore stays on row 1.
    reading.atTop = false;
    list->SpacePaging(true, false);
    EXPECT_EQ(list->GetNextSelectedRow(-1), 1);
    EXPECT_TRUE(ItemRead(1));

    // Ctrl+Space reads and neither pages nor moves.
    Select(2);
    // Compared by count, because pageRequests still holds the requests of the steps before.
    const size_t requests = reading.pageRequests.size();
    list->SpacePaging(false, true);
    EXPECT_TRUE(ItemRead(2));
    EXPECT_EQ(reading.pageRequests.size(), requests);
    EXPECT_EQ(list->GetNextSelectedRow(-1), 2);

    // The last page of the last message: nothing more than reading it.
    reading.atTop = true;
    list->SpacePaging(false, false);
    EXPECT_EQ(list->GetNextSelectedRow(-1), 2);
}

TEST_F(SelectionTest, PagingTheReadingViewNeverMovesTheSelection)
{
    ShowMails({{PlainMail(u"一"_s)}, {PlainMail(u"二"_s)}});
    Select(0);
    // With no page left and the top shown, the view refuses both directions. SpacePaging would
    // change the message here; PageReadingView of the list must not.
    reading.pagesLeft = 0;
    reading.atTop = true;
    // Back from the top: nothing is read, and the list stays where it is.
    list->PageReadingView(false);
    EXPECT_FALSE(ItemRead(0));
    EXPECT_EQ(list->GetNextSelectedRow(-1), 0);
    // On past the message's end: read, and still no move to the next message.
    list->PageReadingView(true);
    EXPECT_TRUE(ItemRead(0));
    EXPECT_EQ(list->GetNextSelectedRow(-1), 0);
    // Both requests did reach the view, although it turned no page.
    EXPECT_EQ(reading.pageRequests, (std::vector<bool>{false, true}));

    const BeepCounter counter;
    // While a list operation runs the command ends in a beep before the view is asked, so the
    // number of requests stays at 2.
    const ScopedSetting<std::atomic<int>> busy(ListOperationFlag, 1);
    list->PageReadingView(true);
    EXPECT_EQ(beeps, 1);
    EXPECT_EQ(reading.pageRequests.size(), 2u);
}

TEST_F(SelectionTest, SpaceInTheListRunsTheReadingCommandsUnlessAListOperationRuns)
{
    ShowMails({{PlainMail(u"一"_s)}, {PlainMail(u"二"_s)}});
    Select(0);
    // There are pages to turn, so a key that did page would find the view willing. That
    // pageRequests stays empty shows that the key only posts its command.
    reading.pagesLeft = 5;
    const struct {
        const char* name;
        Qt::KeyboardModifiers modifiers;
        QList<quintptr> posted;
        bool paged;
    } cases[] = {
        {"Space reads on", Qt::NoModifier, {CMainFrame::ID_READ_NEXT_UNREAD}, false},
        {"Shift+Space reads back", Qt::ShiftModifier, {CMainFrame::ID_READ_PREVIOUS_UNREAD}, false},
        {"Ctrl+Space has no command: the list only reads", Qt::ControlModifier, {}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        frameRecorder.commands.clear();
        reading.pageRequests.clear();
        QTest::keyClick(list.get(), Qt::Key_Space, c.modifiers);
        // The commands are posted and not sent; before this call the recorder has received
        // nothing.
        QCoreApplication::sendPostedEvents(&frameRecorder);
        EXPECT_EQ(frameRecorder.commands, c.posted);
        EXPECT_EQ(reading.pageRequests.empty(), !c.paged);
        // The control's own Space never toggles the selection.
        EXPECT_EQ(list->GetSelectedCount(), 1);
        EXPECT_EQ(list->GetNextSelectedRow(-1), 0);
    }

    const BeepCounter counter;
    frameRecorder.commands.clear();
    {
        // The flag is tested when the key arrives. It is released again before the posted events
        // are delivered, and even then no command turns up.
        const ScopedSetting<std::atomic<int>> busy(ListOperationFlag, 1);
        QTest::keyClick(list.get(), Qt::Key_Space);
    }
    QCoreApplication::sendPostedEvents(&frameRecorder);
    EXPECT_EQ(beeps, 1);
    EXPECT_TRUE(frameRecorder.commands.isEmpty());
}

TEST_F(SelectionTest, TheHeaderModeDecidesTheTextAndHeaderLinesTheViewGets)
{
    const QString mail = PlainMail(u"会議"_s);
    // The five header lines, each with its line end but without the blank line after them. The
    // whole text must start with exactly this.
    const QString header = mail.section(u"\r\n\r\n"_s, 0, 0) + u"\r\n"_s;
    // The custom view shows the fields named here, which is why it comes to a single header line.
    DataFile.headerFields = {u"Subject:"_s};
    ShowMails({{mail}});
    Select(0);
    ASSERT_EQ(reading.shown.size(), 1u);

    // headerLines counts the lines before the blank line: 4 in the summary, 5 in the whole header,
    // 0 for the body alone. Where a plug-in rewrites the custom view it is counted from the new
    // text, so it becomes 2 instead of 1.
    struct Case {
        const char* name;
        int mode;
        QString rewrite;
        int headerLines;
        QString start;
        QString end;
        bool fullHeader;
    };
    const Case cases[] = {
        // Subject, Date, From and To of the summary; Reply-To and Cc are absent.
        {"summary", 0, {}, 4, u" Subject: 会議\r\n    Date:"_s, u"\r\n\r\n本文です。\r\n"_s, false},
        {"whole text", 1, {}, 5, header, u"\r\n\r\n本文です。\r\n"_s, true},
        {"body alone", 2, {}, 0, u"本文です。\r\n"_s, u"本文です。\r\n"_s, false},
        {"custom view", 7, {}, 1, u" Subject: 会議\r\n\r\n"_s, u"\r\n\r\n本文です。\r\n"_s, false},
        {"custom view rewritten by a plug-in", 7, u"件名: 会議\r\n要約\r\n"_s, 2, u"件名: 会議\r\n要約\r\n\r\n"_s,
         u"\r\n\r\n本文です。\r\n"_s, false},
    };
    for (const Case& c : cases) {
        reading.Reset();
        // Reset does not touch this, so each case sets it, and an empty text means no rewriting.
        reading.rewrittenSummary = c.rewrite;
        // The second argument names the mode directly. The first case asks for mode 0, which is
        // already in force, and the message is still shown again once.
        list->CycleHeaderViewMode(false, c.mode);
        EXPECT_EQ(RegulateViewHeader, c.mode) << c.name;
        ASSERT_EQ(reading.shown.size(), 1u) << c.name;
        const RecordingNeighbours::Shown& shown = reading.shown[0];
        EXPECT_EQ(shown.length, shown.text.size()) << c.name;
        EXPECT_EQ(shown.headerLines, c.headerLines) << c.name;
        EXPECT_TRUE(shown.text.startsWith(c.start)) << c.name << ": " << shown.text.toStdString();
        EXPECT_TRUE(shown.text.endsWith(c.end)) << c.name;
        EXPECT_EQ(shown.text.contains(u"X-Other"_s), c.fullHeader) << c.name;
        // The body does not contain the word, so it is missing exactly when the header is left
        // out.
        EXPECT_EQ(shown.text.contains(u"会議"_s), c.mode != 2) << c.name;
        // Re-showing is no new reading: the plug-ins hear of the summary only.
        const bool summaryEvent = c.mode == 7;
        EXPECT_EQ(reading.pluginEvents, summaryEvent ? std::vector<int>{kPluginEventHeaderSummary} : std::vector<int>{})
            << c.name;
    }
}

TEST_F(SelectionTest, EncodedWordsAreDecodedForAFolderThatAsksForIt)
{
    // The encoded word stands once in the subject and once in the body after a lone carriage
    // return. Decoding the body also removes that carriage return, so 本文 and 会議 end up on one
    // line.
    const QString mail
        = u"Subject: =?ISO-2022-JP?B?GyRCMnE1RBsoQg==?=\r\nFrom: sender@example.jp\r\n\r\n"
          u"本文\r=?ISO-2022-JP?B?GyRCMnE1RBsoQg==?=\r\n"_s;
    // Whole text mode adds and drops nothing, so without decoding the view must get the stored
    // message character for character.
    RegulateViewHeader = 1;
    for (const bool decode : {false, true}) {
        // Written before the folder is shown, so the flag is in place when the message is loaded.
        // The pass without decoding writes its properties too.
        WriteFolderProperties(Folder(u"受信"_s), {.flags = decode ? kFolderFlagDecodeWords : 0});
        ShowMails({{mail}});
        Select(0);
        ASSERT_EQ(reading.shown.size(), 1u);
        const QString expected = decode ? u"Subject: 会議\r\nFrom: sender@example.jp\r\n\r\n本文会議\r\n"_s : mail;
        EXPECT_EQ(reading.shown[0].text, expected) << decode;
        EXPECT_EQ(reading.shown[0].headerLines, 2) << decode;
    }
}

TEST_F(SelectionTest, APartOfASplitMessageAsksTheFrameToReassembleUnlessTheContextMenuSelectedIt)
{
    const auto part = [](int number, int total) {
        return u"Subject: 分割\r\nContent-Type: message/partial; id=\"split@example.jp\"; number="_s
               + QString::number(number) + u"; total="_s + QString::number(total) + u"\r\n\r\n部分\r\n"_s;
    };
    // Part 2 of 3 needs its other parts, part 1 of 1 is complete by itself, and the third is no
    // part at all. Only the first may lead to a request.
    ShowMails({{part(2, 3)}, {part(1, 1)}, {PlainMail(u"一"_s)}});

    Select(0);
    QCoreApplication::sendPostedEvents(&frameRecorder);
    EXPECT_EQ(frameRecorder.commands, QList<quintptr>{CRegList::ID_REASSEMBLE_MESSAGE});
    EXPECT_EQ(ReassemblyRequestedFlag, 1);
    // The recorder only notes the command and carries nothing out, so the test has to clear the
    // flag itself.
    ReassemblyRequestedFlag = 0;

    frameRecorder.commands.clear();
    Select(1);
    Select(2);
    RegListTestAccess::SetContextMenuPending(*list, true);
    // The same message that caused a request above. It is still shown, but a selection made for
    // the context menu asks for nothing.
    Select(0);
    RegListTestAccess::SetContextMenuPending(*list, false);
    // Showing it again for a new header mode is not the user's reading either.
    list->CycleHeaderViewMode(false);
    QCoreApplication::sendPostedEvents(&frameRecorder);
    EXPECT_TRUE(frameRecorder.commands.isEmpty());
    // Four selections after the folder was shown count with the one further showing for the header
    // mode: rows 0, 1, 2, 0 and then row 0 again.
    EXPECT_EQ(reading.shown.size(), 5u);
}

TEST_F(SelectionTest, TheAttachmentPaneShowsTheFilesOfTheSelectedMessage)
{
    const QString withFile
        = u"Subject: 添付\r\nContent-Type: multipart/mixed; boundary=\"b\"\r\n"
          u"X-Korvi-Attachment-File: 20240108_092100_abcdef/報告.pdf\r\n\r\n本文\r\n"_s;
    const QString signedOnly
        = u"Subject: 署名\r\nContent-Type: multipart/signed; "
          u"protocol=\"application/pgp-signature\"; boundary=\"b\"\r\n"
          u"X-Korvi-Attachment-File: 20240108_092100_fedcba/signature.sig\r\n\r\n本文\r\n"_s;
    // The flag in the index entry and the header line that names the file have to agree, so both
    // messages with files are written with attachment set.
    ShowMails({{withFile, false, true}, {PlainMail(u"なし"_s)}, {signedOnly, false, true}});

    Select(0);
    EXPECT_EQ(reading.paneVisibility, std::vector<bool>{true});
    // The header holds a path relative to the attachment folder; the pane gets the full one. The
    // folder set in SetUp ends with a slash, so the two parts are simply joined.
    EXPECT_EQ(reading.paneFiles, QStringList{DataFolders.attachmentFolder + u"20240108_092100_abcdef/報告.pdf"_s});
    EXPECT_TRUE(list->SelectedMessageHasAttachments());

    reading.Reset();
    Select(1);
    // A message without files goes through HideAttachmentPane and makes no call of
    // SetAttachmentPaneVisible.
    EXPECT_EQ(reading.paneHides, 1);
    EXPECT_TRUE(reading.paneVisibility.empty());
    EXPECT_FALSE(list->SelectedMessageHasAttachments());

    reading.Reset();
    Select(2);
    // A signature alone is no reason to open the pane. It is still filled with the one file, but
    // kept hidden.
    EXPECT_EQ(reading.paneVisibility, std::vector<bool>{false});
    EXPECT_EQ(reading.paneFiles.size(), 1);

    reading.Reset();
    Select(0, QItemSelectionModel::Select);
    // Rows 2 and 0 are now selected together. Both have files, yet several rows count as having no
    // attachments to show.
    EXPECT_EQ(reading.paneHides, 1);
    EXPECT_FALSE(list->SelectedMessageHasAttachments());
    // With AdjustSplitter a real resize shows or hides the pane for the selection as it stands.
    const ScopedSetting adjust(AdjustSplitter, 1);
    const ScopedSetting riverLayout(RiverTypeLayout, 0);
    // Qt holds back the resize events of a hidden widget, so the list has to be visible for the
    // sizes below to arrive.
    list->show();
    const auto resize = [&](int width, int height) {
        list->resize(width, height);
        QCoreApplication::sendPostedEvents(list.get());
    };
    reading.Reset();
    resize(300, 200);
    // Rows 0 and 2 are still selected, so the pane stays hidden.
    EXPECT_EQ(reading.paneVisibility, std::vector<bool>{false});
    Select(0);
    reading.Reset();
    resize(320, 200);
    resize(0, 200);
    // One entry for two calls: the resize to 320 shows the pane, and a width of 0 is passed over.
    EXPECT_EQ(reading.paneVisibility, std::vector<bool>{true});
}

// HvSwitchCustomFull goes before HvSwitchSimple. When it is on, mode 1 leads to mode 0, or to 7 if
// the custom view is enabled, and the other modes tested lead to 1. The direction makes no
// difference there.
TEST_F(SelectionTest, TheHeaderModeCommandFollowsTheSwitchingSettings)
{
    struct Case {
        int customFull;
        int simple;
        bool custom;
        bool backward;
        int from;
        int to;
    };
    // Simple 1 and 4 go round 0, 1, 2, with 7 between 1 and 2 if custom is on; a mode outside the
    // round leads to 0. Simple 3 goes round 0, 1, 2 without custom and 7, 1, 2 with it, and a mode
    // outside leads to the first of the round. The last group goes round 0 to 6, with 7 again
    // between 1 and 2 if custom is on. Backward runs the same rounds the other way.
    const Case cases[] = {
        // The default: the full header and back.
        {1, 0, false, false, 1, 0},
        {1, 0, true, false, 1, 7},
        {1, 0, false, false, 0, 1},
        {1, 0, false, true, 5, 1},
        {1, 3, true, true, 7, 1},
        // Simple switching 1 and 4.
        {0, 1, false, false, 0, 1},
        {0, 1, false, false, 1, 2},
        {0, 1, true, false, 1, 7},
        {0, 1, false, false, 2, 0},
        {0, 4, false, false, 7, 2},
        {0, 4, false, false, 4, 0},
        {0, 1, false, true, 0, 2},
        {0, 1, false, true, 1, 0},
        {0, 1, false, true, 2, 1},
        {0, 4, true, true, 2, 7},
        {0, 1, false, true, 7, 1},
        {0, 4, true, true, 5, 0},
        // Simple switching 3.
        {0, 3, false, false, 0, 1},
        {0, 3, false, false, 1, 2},
        {0, 3, false, false, 2, 0},
        {0, 3, false, false, 7, 1},
        {0, 3, false, false, 5, 0},
        {0, 3, false, true, 0, 2},
        {0, 3, false, true, 1, 0},
        {0, 3, false, true, 2, 1},
        {0, 3, false, true, 7, 2},
        {0, 3, false, true, 3, 0},
        {0, 3, true, false, 0, 1},
        {0, 3, true, false, 1, 2},
        {0, 3, true, false, 2, 7},
        {0, 3, true, false, 7, 1},
        {0, 3, true, false, 4, 7},
        {0, 3, true, true, 0, 2},
        {0, 3, true, true, 1, 7},
        {0, 3, true, true, 2, 1},
        {0, 3, true, true, 7, 2},
        {0, 3, true, true, 6, 7},
        // Every mode in turn.
        {0, 0, false, false, 0, 1},
        {0, 0, false, false, 1, 2},
        {0, 2, false, false, 3, 4},
        {0, 0, false, false, 6, 0},
        {0, 0, false, false, 7, 2},
        {0, 0, true, false, 1, 7},
        {0, 0, true, false, 2, 3},
        {0, 0, false, true, 0, 6},
        {0, 0, false, true, 4, 3},
        {0, 0, false, true, 1, 0},
        {0, 0, false, true, 2, 1},
        {0, 0, true, true, 2, 7},
        {0, 0, false, true, 7, 1},
    };
    // Sets all four values each time, so the order of the cases does not matter. No folder is
    // shown in this test: the mode changes without a message to show again.
    for (const Case& c : cases) {
        HvSwitchCustomFull = c.customFull;
        HvSwitchSimple = c.simple;
        EnableHeaderCustomView = c.custom ? 1 : 0;
        RegulateViewHeader = c.from;
        list->CycleHeaderViewMode(c.backward);
        EXPECT_EQ(RegulateViewHeader, c.to)
            << "full " << c.customFull << " simple " << c.simple << " custom " << c.custom
            << (c.backward ? " backward from " : " forward from ") << c.from;
    }
    // A plug-in names the mode itself.
    list->CycleHeaderViewMode(false, 5);
    // The settings of the last case still hold, and a step forward from mode 1 would give 2.
    // Getting 5 shows that a named mode bypasses the rounds.
    EXPECT_EQ(RegulateViewHeader, 5);
}

}  // namespace

// A narrow list keeps its icon columns in sight when a row far down is brought into view.
TEST_F(SelectionTest, BringingARowIntoViewNeverScrollsSideways)
{
    std::vector<Mail> mails;
    for (int i = 0; i < 60; ++i)
        mails.push_back({PlainMail(u"件名"_s + QString::number(i))});
    ShowMails(mails);
    list->resize(180, 120);
    list->show();
    // Lets the layout settle, so that the ranges of the scroll bars belong to the small size.
    QCoreApplication::processEvents();
    // Without room to scroll sideways the check for 0 below could not fail.
    ASSERT_GT(list->horizontalScrollBar()->maximum(), 0);

    EXPECT_EQ(list->SelectMessageByIndex(59, 0), 1);
    EXPECT_EQ(list->horizontalScrollBar()->value(), 0);
    // Shows that the list did scroll down to the row, so the horizontal 0 is not just the result
    // of nothing having moved.
    EXPECT_NE(list->verticalScrollBar()->value(), 0);
}
