// The frame's mail commands against a fake mail window: each command's enabling, check and
// recording, what it asks of the list and the view, the refusals while the list works on an IMAP4
// server, the focus rule, and the forwards' limits, kinds and failed immediate sends.

#include "frame_fakes.h"

#include "mail/parsed_message_record.h"
#include "mail/reply_building.h"
#include "shell/mail_command_targets.h"
#include "support/scoped_setting.h"

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QStringList>

#include <array>

using namespace Qt::StringLiterals;

namespace {

// Stand-ins for compositions: the frame only hands them on.
std::array<char, 64> ComposerSlots;
// Each n gives the address of another byte of ComposerSlots, so compositions differ by pointer
// alone, and nothing may be read through one. n has to stay below 64, since the array index is not
// checked.
CTesmoDoc* FakeComposer(int n)
{
    return reinterpret_cast<CTesmoDoc*>(&ComposerSlots[size_t(n)]);
}

QString Message(int n)
{
    return u"From: Taro Yamada <taro@example.jp>\r\nTo: hanako@example.jp\r\nSubject: report %1\r\n"
           "Date: Mon, 14 Dec 2026 09:12:00 +0900\r\nMessage-ID: <r%1@example.jp>\r\n\r\nbody %1\r\n"_s.arg(n);
}

// Questions are answered from the public fields, which a test sets before it runs a command. Most
// actions leave a line through Note, so Calls() gives them in order; opening, filling and setting
// the origin of a composition go to the counters and string lists instead and do not show up in
// Calls().
class FakeMailWindow : public MailCommandTargets, public CallLog {
public:
    bool list = true;
    bool mailWindowActive = true;
    int selected = 1;
    // Texts by list row: row 0 is the first one. The selection is the first rows up to selected,
    // so both this list and selected limit what can be read.
    QStringList messages;
    // Three states: empty while no composition is in front, false for a composition that is not a
    // plain file, true for a message shown as one. It is set apart from activeComposer, so a test
    // has to keep the two in step.
    std::optional<bool> composerPlainFile;
    bool threads = false;
    bool newestFirst = true;
    bool markable = true;
    Pane focus = Pane::None;
    QString folder = u"/data/Account1/inbox.ctx"_s;
    bool sendSucceeds = true;
    // Compositions open at the moment: opening raises it and CloseComposer lowers it. A test may
    // preset it to act as if others were open already.
    int openComposers = 0;
    // Compositions opened so far; closing does not lower it. It also picks the next slot for
    // FakeComposer.
    int opened = 0;
    // One entry for each composition filled, in the order of filling, so the order of the answered
    // messages can be compared too.
    QStringList subjects;
    QStringList bodies;
    QStringList origins;
    // The composition in front and the message it shows.
    CTesmoDoc* activeComposer = nullptr;
    QString composerText;
    QString composerSelection;
    int composerAccount = 0;
    QString composerFolder;
    int composerItem = -1;
    QMdiSubWindow* mailFrame = nullptr;

    bool ListExists() override { return list; }
    int SelectedMessageCount() override { return list ? selected : 0; }
    QString ListFolderPath() override { return folder; }
    // Steps through the selection from the row given: -1 leads to row 0, and with three selected
    // the calls give 0, 1, 2 and then -1. At the end text and item are left as they were, so only
    // the return value tells that there is no more.
    int ReadNextSelectedMessage(int row, QString* text, int* item) override
    {
        const int next = row + 1;
        if (next >= selected || next >= messages.size())
            return -1;
        *text = messages[next];
        *item = next;
        return next;
    }
    std::optional<bool> ActiveComposerIsPlainFile() override { return composerPlainFile; }
    // The slot is the count before this opening, so the first composition gets slot 0.
    CTesmoDoc* OpenComposerDocument() override
    {
        ++openComposers;
        return FakeComposer(opened++);
    }
    void FillComposer(CTesmoDoc*, const ParsedMessageRecord& header, const QString& text) override
    {
        subjects << header.subject;
        bodies << text;
    }
    // Kept as one line of folder, item and kind, for instance "/data/Account2/inbox.ctx 6 1".
    void SetComposerOrigin(CTesmoDoc*, const QString& originFolder, int item, int kind) override
    {
        origins << u"%1 %2 %3"_s.arg(originFolder).arg(item).arg(kind);
    }
    CTesmoDoc* ActiveComposerDocument() override { return activeComposer; }
    QString EditViewSelectedText(QWidget*) override { return composerSelection; }
    int ComposerAccount(CTesmoDoc*) override { return composerAccount; }
    QString ComposerMessageText(CTesmoDoc*, QString* originFolder, int* item) override
    {
        *originFolder = composerFolder;
        *item = composerItem;
        return composerText;
    }
    QMdiSubWindow* MailWindowFrame() override { return mailFrame; }
    void StoreMessageBeingEdited() override { Note("store edited"); }
    void SelectAccountRoot(int account) override { Note(u"select %1"_s.arg(account)); }
    void ExpandAccountItem(int account) override { Note(u"expand %1"_s.arg(account)); }
    void CollapseAccountItem(int account) override { Note(u"collapse %1"_s.arg(account)); }
    void NotifyComposerOpened(CTesmoDoc*) override { Note("opened"); }
    // The call is noted before the result is given, so a failed send shows in the log just as a
    // successful one does.
    bool SendComposerNow(CTesmoDoc*) override
    {
        Note("send");
        return sendSucceeds;
    }
    int OpenComposerCount() override { return openComposers; }
    void CloseComposer(CTesmoDoc*) override
    {
        --openComposers;
        Note("close");
    }
    // Hands out slot 0 without touching opened or openComposers, so a file opened this way does
    // not count as a composition in the tests' sums.
    CTesmoDoc* OpenFileAsComposer(const QString& path) override
    {
        Note(u"open file "_s + path);
        return FakeComposer(0);
    }
    bool IsMailWindowActive() override { return mailWindowActive; }
    Pane FocusedPane() override { return focus; }
    void ActivateListPane() override { Note("list pane"); }
    void MarkSelectedRead() override { Note("read"); }
    void MarkSelectedUnread() override { Note("unread"); }
    // The argument is ignored: marking as read and as unread are allowed under the same condition.
    bool CanMarkSelected(bool) override { return markable && selected > 0; }
    void RedisplayCurrentMessage() override { Note("redisplay"); }
    void SetThreadMode(int mode) override { Note(u"thread mode %1"_s.arg(mode)); }
    bool ThreadDisplay() override { return threads; }
    bool NewestFirst() override { return newestFirst; }
    // The key is noted in hexadecimal, without a prefix, which is the form the expected texts use.
    void HandleNavigationKey(int key) override { Note(u"key %1"_s.arg(key, 0, 16)); }
    void ReadNextPageOrMessage(bool forward, bool crossFolder) override
    {
        Note(u"page %1 %2"_s.arg(forward ? "on" : "back").arg(crossFolder ? "across" : "here"));
    }
    void DeleteSelectedFromList() override { Note("delete"); }
};

// Puts the fake mail window in place of the frame's real targets, with twelve messages and one of
// them selected. googletest builds a new fixture for each test, so counters, logs and fields start
// afresh.
class MailCommandsTest : public FrameFixture {
protected:
    void SetUp() override
    {
        FrameFixture::SetUp();
        // The targets in force until now are kept, to be put back in TearDown.
        previousTargets_ = SetMailCommandTargets(&window);
        // Row n holds message n + 1, so row 0 is "report 1" and row 11 is "report 12".
        for (int n = 0; n < 12; ++n)
            window.messages << Message(n + 1);
    }
    void TearDown() override
    {
        // The fake is a member and dies with the fixture, so it has to be unregistered here or the
        // registered pointer would outlive it.
        SetMailCommandTargets(previousTargets_);
        FrameFixture::TearDown();
    }
    // The services log holds other calls as well; only the lines of recorded commands are picked
    // out, in their order.
    QStringList Records()
    {
        QStringList records;
        for (const QString& call : services.Calls())
            if (call.startsWith(u"record "_s))
                records << call;
        return records;
    }

    FakeMailWindow window;
    // These give each test the same starting settings whatever the program's defaults are. Tests
    // then assign to the setting variables directly, as the limits test does with
    // UnitOpeningCount.
    const ScopedSetting<int> opening_{UnitOpeningCount, 10};
    const ScopedSetting<int> sending_{UnitSendingCount, 10};
    const ScopedSetting<int> euc_{ViewByEuc, 0};
    const ScopedSetting<int> focusTree_{FocusToMaillist, 0};
    const ScopedSetting<int> focusView_{FocusToMaillist2, 0};
    const ScopedSetting<int> external_{UseExternalEditor, 0};
    const ScopedSetting<int> html_{UseHtmlEditor, 0};
    MailCommandTargets* previousTargets_ = nullptr;
};

// Every command's state with one message selected and with none, whether it records itself, and
// what it asks of the mail window.
TEST_F(MailCommandsTest, EachCommandsEnablingRecordingAndWhatItAsks)
{
    struct Case {
        int id;
        bool enabledWithOne;
        bool enabledWithNone;
        bool recorded;
        const char* asks;  // the mail window's calls, joined by "; "
    };
    // The key texts are Qt key codes: 1000015 is Key_Down, 1000013 Key_Up, 1000010 Key_Home and
    // 1000011 Key_End. The four plain moves are thus handed to the list as key presses. They and
    // the unread reading stay enabled with nothing selected.
    const Case cases[] = {
        {CMainFrame::ID_MARK_READ, true, false, true, "read"},
        {CMainFrame::ID_MARK_UNREAD, true, false, true, "unread"},
        {CMainFrame::ID_VIEW_AS_EUC, true, true, false, "redisplay"},
        {CMainFrame::ID_THREAD_DISPLAY, true, true, false, "thread mode 2"},
        {CMainFrame::ID_NEWEST_FIRST, true, true, false, "thread mode 0"},
        {CMainFrame::ID_OLDEST_FIRST, true, true, false, "thread mode 1"},
        {CMainFrame::ID_READ_NEXT_UNREAD, true, true, true, "page on across"},
        {CMainFrame::ID_READ_PREVIOUS_UNREAD, true, true, true, "page back across"},
        {CMainFrame::ID_NEXT_MESSAGE, true, true, true, "key 1000015"},
        {CMainFrame::ID_PREVIOUS_MESSAGE, true, true, true, "key 1000013"},
        {CMainFrame::ID_FIRST_MESSAGE, true, true, true, "key 1000010"},
        {CMainFrame::ID_LAST_MESSAGE, true, true, true, "key 1000011"},
        {CMainFrame::ID_DELETE_CURRENT, true, false, false, "delete"},
        {CMainFrame::ID_REPLY, true, false, true, "opened"},
        {CMainFrame::ID_REPLY_ALL, true, false, true, "opened"},
        {CMainFrame::ID_FORWARD, true, false, true, "opened"},
        {CMainFrame::ID_FORWARD_AS_IT_IS, true, false, true, "opened"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        ASSERT_TRUE(CMainFrame::IsMailCommand(c.id));
        // None is tried first, so that one message is selected when the command itself runs below.
        window.selected = 0;
        EXPECT_EQ(frame->OnUpdateMailCommand(c.id, nullptr), c.enabledWithNone);
        window.selected = 1;
        EXPECT_EQ(frame->OnUpdateMailCommand(c.id, nullptr), c.enabledWithOne);
        // Cleared after the enabling queries, so that the comparisons see only what the command
        // does.
        services.calls.clear();
        window.calls.clear();
        ASSERT_TRUE(frame->OnMailCommand(c.id));
        EXPECT_EQ(Records(), c.recorded ? QStringList{u"record 512 %1"_s.arg(c.id)} : QStringList());
        // The whole log is compared, so an additional call fails as well. A reply shows just
        // "opened" because the filling of its composition goes to subjects and bodies.
        EXPECT_EQ(window.Calls().join(u"; "_s), QString::fromUtf8(c.asks));
    }
    // A command of the frame that belongs to another handler must be answered with false, not
    // swallowed.
    EXPECT_FALSE(CMainFrame::IsMailCommand(CMainFrame::ID_RECEIVE_MAIL));
    EXPECT_FALSE(frame->OnMailCommand(CMainFrame::ID_RECEIVE_MAIL));
}

TEST_F(MailCommandsTest, WithoutAListTheListsCommandsAreDisabled)
{
    // selected is still 1, but SelectedMessageCount gives 0 without a list, so neither way of
    // asking finds a message.
    window.list = false;
    for (const int id : {CMainFrame::ID_REPLY, CMainFrame::ID_REPLY_ALL, CMainFrame::ID_FORWARD,
                         CMainFrame::ID_FORWARD_AS_IT_IS, CMainFrame::ID_MARK_READ, CMainFrame::ID_MARK_UNREAD,
                         CMainFrame::ID_THREAD_DISPLAY, CMainFrame::ID_NEWEST_FIRST, CMainFrame::ID_OLDEST_FIRST,
                         CMainFrame::ID_MESSAGE_SOURCE, CMainFrame::ID_DELETE_CURRENT})
        EXPECT_FALSE(frame->OnUpdateMailCommand(id, nullptr)) << id;
}

// The three orders check exactly one item: threads whatever their order, else the flat order.
TEST_F(MailCommandsTest, TheOrderSwitchesCheckTheOrderInForce)
{
    struct Case {
        bool threads;
        bool newestFirst;
        bool thread, newest, oldest;
    };
    // The second row is the telling one: with threads on and the oldest first, the thread item
    // alone is checked and the oldest-first item is not.
    const Case cases[] = {
        {true, true, true, false, false},
        {true, false, true, false, false},
        {false, true, false, true, false},
        {false, false, false, false, true},
    };
    for (const Case& c : cases) {
        window.threads = c.threads;
        window.newestFirst = c.newestFirst;
        // One variable goes through all three queries, so each has to write its answer, false
        // included. In the first row the thread item leaves true behind, and the newest-first
        // query must overwrite it.
        bool checked = false;
        frame->OnUpdateMailCommand(CMainFrame::ID_THREAD_DISPLAY, &checked);
        EXPECT_EQ(checked, c.thread);
        frame->OnUpdateMailCommand(CMainFrame::ID_NEWEST_FIRST, &checked);
        EXPECT_EQ(checked, c.newest);
        frame->OnUpdateMailCommand(CMainFrame::ID_OLDEST_FIRST, &checked);
        EXPECT_EQ(checked, c.oldest);
    }
}

TEST_F(MailCommandsTest, TheEucSwitchTogglesTheWordAndChecksIt)
{
    // Starts as the opposite of the expected answer, so a query that wrote nothing would fail.
    bool checked = true;
    frame->OnUpdateMailCommand(CMainFrame::ID_VIEW_AS_EUC, &checked);
    EXPECT_FALSE(checked);
    frame->OnMailCommand(CMainFrame::ID_VIEW_AS_EUC);
    EXPECT_EQ(ViewByEuc, 1);
    frame->OnUpdateMailCommand(CMainFrame::ID_VIEW_AS_EUC, &checked);
    EXPECT_TRUE(checked);
    frame->OnMailCommand(CMainFrame::ID_VIEW_AS_EUC);
    EXPECT_EQ(ViewByEuc, 0);
}

// While the list copies or moves on an IMAP4 server the unread reading beeps; the plain moves go on.
TEST_F(MailCommandsTest, AnImapListOperationRefusesOnlyTheUnreadReading)
{
    ListImapOperationFlag = 1;
    for (const int id : {CMainFrame::ID_READ_NEXT_UNREAD, CMainFrame::ID_READ_PREVIOUS_UNREAD}) {
        // The beep count runs on through the loop, so each pass compares it with its own starting
        // value.
        const int beeps = services.beeps;
        window.calls.clear();
        services.calls.clear();
        frame->OnMailCommand(id);
        EXPECT_EQ(services.beeps, beeps + 1) << id;
        EXPECT_TRUE(window.Calls().isEmpty()) << id;
        // A refused reading is not recorded either, so the refusal has to come before the
        // recording.
        EXPECT_TRUE(Records().isEmpty()) << id;
    }
    for (const int id : {CMainFrame::ID_NEXT_MESSAGE, CMainFrame::ID_PREVIOUS_MESSAGE, CMainFrame::ID_FIRST_MESSAGE,
                         CMainFrame::ID_LAST_MESSAGE}) {
        const int beeps = services.beeps;
        window.calls.clear();
        frame->OnMailCommand(id);
        EXPECT_EQ(services.beeps, beeps) << id;
        // One call means the key alone: focus is Pane::None here, so the focus rule adds no "list
        // pane".
        EXPECT_EQ(window.Calls().size(), 1) << id;
    }
}

TEST_F(MailCommandsTest, DeletingTheCurrentMessageBeepsWhileACompositionIsActive)
{
    window.composerPlainFile = false;
    // The command is disabled, and the next line runs it all the same: the handler has to refuse
    // by itself and not rely on the menu's state.
    EXPECT_FALSE(frame->OnUpdateMailCommand(CMainFrame::ID_DELETE_CURRENT, nullptr));
    frame->OnMailCommand(CMainFrame::ID_DELETE_CURRENT);
    EXPECT_EQ(services.beeps, 1);
    EXPECT_TRUE(window.Calls().isEmpty());
}

TEST_F(MailCommandsTest, TheFocusRuleBringsTheListForwardFromThePanesTheSettingsName)
{
    using Pane = MailCommandTargets::Pane;
    // fromTree is written to FocusToMaillist and fromView to FocusToMaillist2.
    struct Case {
        int fromTree;
        int fromView;
        Pane focus;
        bool activates;
    };
    // The first setting covers the tree alone, the second the view's editor and its attachments.
    // With {1, 0, ViewEditor} nothing happens, as the setting for that pane is off. A focus on the
    // list itself, or on no pane, brings nothing forward even with both on.
    const Case cases[] = {
        {0, 0, Pane::Tree, false},      {1, 0, Pane::Tree, true},        {1, 0, Pane::ViewEditor, false},
        {0, 1, Pane::ViewEditor, true}, {0, 1, Pane::Attachments, true}, {0, 1, Pane::Tree, false},
        {1, 1, Pane::List, false},      {1, 1, Pane::None, false},
    };
    for (const Case& c : cases) {
        FocusToMaillist = c.fromTree;
        FocusToMaillist2 = c.fromView;
        window.focus = c.focus;
        window.calls.clear();
        frame->OnMailCommand(CMainFrame::ID_NEXT_MESSAGE);
        // The key of the move is in the log as well, so the test looks for the line and does not
        // compare the whole log.
        EXPECT_EQ(window.Calls().contains(u"list pane"_s), c.activates) << c.fromTree << c.fromView << int(c.focus);
    }
    // A list that shows no folder is left alone.
    FocusToMaillist = 1;
    window.focus = Pane::Tree;
    window.folder.clear();
    window.calls.clear();
    frame->ActivateListPaneIfSet();
    EXPECT_FALSE(window.Calls().contains(u"list pane"_s));
}

TEST_F(MailCommandsTest, TheSourceNeedsOneMessageOfAMailAccount)
{
    // Two selected messages disable the command and one enables it, so this is stricter than
    // having any selection.
    window.selected = 2;
    EXPECT_FALSE(frame->OnUpdateMailCommand(CMainFrame::ID_MESSAGE_SOURCE, nullptr));
    window.selected = 1;
    EXPECT_TRUE(frame->OnUpdateMailCommand(CMainFrame::ID_MESSAGE_SOURCE, nullptr));
    // One message is still selected, so it is the flag word alone that disables the command.
    for (const int kind : {0x40000, 0x100000}) {
        services.flags = kind;
        EXPECT_FALSE(frame->OnUpdateMailCommand(CMainFrame::ID_MESSAGE_SOURCE, nullptr)) << kind;
    }
}

// A forward acts only from the mail window: with a composition in front it does nothing at all.
TEST_F(MailCommandsTest, AForwardNeedsTheMailWindowActive)
{
    // The list exists and one message is selected, so the inactive mail window is the only reason
    // left for refusing.
    window.mailWindowActive = false;
    EXPECT_FALSE(frame->OnUpdateMailCommand(CMainFrame::ID_FORWARD, nullptr));
    frame->OnMailCommand(CMainFrame::ID_FORWARD);
    EXPECT_EQ(window.opened, 0);
    EXPECT_TRUE(Records().isEmpty());
}

TEST_F(MailCommandsTest, ForwardKindsGiveTheirSubjects)
{
    window.selected = 1;
    ASSERT_EQ(frame->ForwardFromMailWindow(ForwardPlain, 0), 1);
    ASSERT_EQ(frame->ForwardFromMailWindow(ForwardAsItIs, 0), 1);
    // The plain forward puts "Fwd: " before the subject, while the one as it is keeps the subject
    // unchanged.
    EXPECT_EQ(window.subjects, (QStringList{u"Fwd: report 1"_s, u"report 1"_s}));
    window.selected = 0;
    EXPECT_EQ(frame->ForwardFromMailWindow(ForwardPlain, 0), 0);
}

// The limit of one command: UnitOpeningCount for forwards that open, UnitSendingCount for those
// sent at once; more beeps once and answers the first ones.
TEST_F(MailCommandsTest, TheLimitsCutTheSelectionWithABeep)
{
    struct Case {
        const char* name;
        int sendNow;
        int opening, sending;
        int composers, beeps;
    };
    // Which limit counts depends on sendNow: the second row stops at 3 although 10 may be opened.
    // The third row has exactly as many messages as the limit, which still passes in full and
    // without a beep.
    const Case cases[] = {
        {"twelve, opening 10", 0, 10, 3, 10, 1},
        {"twelve, sending 3", 1, 10, 3, 3, 1},
        {"twelve within both", 0, 12, 12, 12, 0},
    };
    window.selected = 12;
    for (const Case& c : cases) {
        UnitOpeningCount = c.opening;
        UnitSendingCount = c.sending;
        // Reset so that each row counts its own compositions, and so that the slots are used from
        // 0 again.
        window.opened = 0;
        const int beeps = services.beeps;
        frame->ForwardFromMailWindow(ForwardPlain, c.sendNow);
        EXPECT_EQ(window.opened, c.composers) << c.name;
        EXPECT_EQ(services.beeps - beeps, c.beeps) << c.name;
    }
}

// An immediate send that fails beeps; its composition is closed only when more than twenty are open.
TEST_F(MailCommandsTest, AFailedImmediateSendClosesItsCompositionOnlyPastTwenty)
{
    window.sendSucceeds = false;
    window.selected = 1;
    struct Case {
        int alreadyOpen;
        bool closed;
    };
    // The composition being sent counts too: 19 open become 20, which is not more than twenty, so
    // it stays; 20 become 21 and it is closed.
    for (const Case c : {Case{19, false}, Case{20, true}, Case{0, false}}) {
        window.openComposers = c.alreadyOpen;
        window.calls.clear();
        const int beeps = services.beeps;
        frame->ForwardFromMailWindow(ForwardPlain, 1);
        EXPECT_EQ(services.beeps, beeps + 1) << c.alreadyOpen;
        // Comparing the whole list also fixes the order: the close comes after the failed send.
        EXPECT_EQ(window.Calls(), c.closed ? (QStringList{u"send"_s, u"close"_s}) : QStringList{u"send"_s})
            << c.alreadyOpen;
    }
    // A send that starts leaves its composition to the send.
    window.sendSucceeds = true;
    // This makes 31 open, well past twenty, so the missing close is due to the send's success and
    // not to the count.
    window.openComposers = 30;
    window.calls.clear();
    frame->ForwardFromMailWindow(ForwardPlain, 1);
    EXPECT_EQ(window.Calls(), QStringList{u"send"_s});
}

// A message whose header does not parse (nothing could be read of it) is passed over; the others
// are still forwarded.
TEST_F(MailCommandsTest, AnUnparsableMessageIsSkippedAndTheRestForwarded)
{
    // Index 1 is "report 2". The empty text is still a row of the selection, so the reading goes
    // on to row 2 behind it.
    window.messages[1].clear();
    window.selected = 3;
    frame->ForwardFromMailWindow(ForwardPlain, 0);
    EXPECT_EQ(window.subjects, (QStringList{u"Fwd: report 1"_s, u"Fwd: report 3"_s}));
}

}  // namespace

namespace {

// With a composition in front the reply commands are its own: a message it shows as a plain file
// is answered from that text (the editor's selection quoted, else the given text, else the whole
// body), any other composition beeps; the list's selection is left alone either way.
TEST_F(MailCommandsTest, AReplyWithACompositionInFrontAnswersItsOwnMessageOrBeeps)
{
    const ScopedSetting<QString> mark{DefaultAccountOptions.replyQuoteMark, u"> "_s};
    const ScopedSetting<int> closeOriginal{CloseOrgEditView, 0};
    // Three list messages are selected so that a reply taken from the list by mistake would show
    // up as opened compositions.
    window.selected = 3;
    window.activeComposer = FakeComposer(40);
    window.composerPlainFile = false;
    // The command counts as handled even though it only beeps.
    ASSERT_TRUE(frame->OnMailCommand(CMainFrame::ID_REPLY));
    EXPECT_EQ(services.beeps, 1);
    EXPECT_EQ(window.opened, 0);
    // Unlike the unread reading refused during an IMAP4 operation, this refusal comes after the
    // command has been recorded.
    EXPECT_EQ(Records(), QStringList{u"record 512 33091"_s});

    // From here the composition shows message 7 as item 6 of another account's folder. None of
    // this matches the list's selection, so the subject and origin below tell where the answer
    // came from.
    window.composerPlainFile = true;
    window.composerText = Message(7);
    window.composerFolder = u"/data/Account2/inbox.ctx"_s;
    window.composerItem = 6;
    // quoted must be in the new body and notQuoted must not; the latter names the source that
    // should have lost.
    struct Case {
        QString selection;
        std::optional<QString> preset;
        QString quoted;
        QString notQuoted;
    };
    // The last row sets both sources: the selection wins, and the given text may not appear even
    // without a quote mark, which is why notQuoted has none there.
    const Case cases[] = {
        {{}, std::nullopt, u"> body 7"_s, u"> chosen"_s},
        {u"chosen words"_s, std::nullopt, u"> chosen words"_s, u"> body 7"_s},
        {{}, u"given text"_s, u"> given text"_s, u"> body 7"_s},
        {u"chosen words"_s, u"given text"_s, u"> chosen words"_s, u"given text"_s},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.selection.toStdString() + " / " + c.preset.value_or(u"-"_s).toStdString());
        window.composerSelection = c.selection;
        window.bodies.clear();
        // A null pointer means that no text is given, which lets the body or the selection be
        // used.
        ASSERT_EQ(frame->ReplyFromEditorWindow(0, c.preset ? &*c.preset : nullptr), 1);
        ASSERT_EQ(window.bodies.size(), 1);
        EXPECT_TRUE(window.bodies[0].contains(c.quoted)) << window.bodies[0].toStdString();
        EXPECT_FALSE(window.bodies[0].contains(c.notQuoted)) << window.bodies[0].toStdString();
        EXPECT_EQ(window.subjects.last(), u"Re: report 7"_s);
        EXPECT_EQ(window.origins.last(), u"/data/Account2/inbox.ctx 6 1"_s);
    }
    // The one beep is that of the refused reply above; the four answers added none. With
    // CloseOrgEditView at 0 the original stays open as well.
    EXPECT_EQ(services.beeps, 1);
    EXPECT_FALSE(window.Calls().contains(u"close"_s));

    // With CloseOrgEditView the message's window goes once it is answered.
    CloseOrgEditView = 1;
    ASSERT_EQ(frame->ReplyFromEditorWindow(1, nullptr), 1);
    EXPECT_TRUE(window.Calls().contains(u"close"_s));

    // No composition in front: the list's messages are answered.
    window.activeComposer = nullptr;
    // Both fields have to be cleared, or the fake would still report a plain file in front.
    window.composerPlainFile.reset();
    window.subjects.clear();
    // This method answers only a composition in front and gives 0 without one. Turning to the list
    // is done in OnMailCommand, which then answers all three selected messages.
    EXPECT_EQ(frame->ReplyFromEditorWindow(0, nullptr), 0);
    frame->OnMailCommand(CMainFrame::ID_REPLY);
    EXPECT_EQ(window.subjects, (QStringList{u"Re: report 1"_s, u"Re: report 2"_s, u"Re: report 3"_s}));
}

TEST_F(MailCommandsTest, TheActiveCompositionsAccountAndTheMailWindowBroughtForward)
{
    // The fake would answer 0 if asked, so -1 shows that no account is looked up while there is no
    // composition.
    EXPECT_EQ(frame->GetActiveComposerAccount(), -1);
    window.activeComposer = FakeComposer(41);
    window.composerAccount = 3;
    EXPECT_EQ(frame->GetActiveComposerAccount(), 3);

    // A real MDI area is used here, since the outcome is read from its current subwindow. The area
    // takes ownership of the subwindows added to it.
    QMdiArea* area = frame->MdiArea();
    frame->show();
    auto* mail = area->addSubWindow(new QWidget);
    auto* composition = area->addSubWindow(new QWidget);
    mail->show();
    composition->show();
    area->setActiveSubWindow(composition);
    // Before the mail window is made there is nothing to bring forward.
    frame->ActivateMailWindow();
    // mailFrame is still null, and the call has to leave the composition in front.
    EXPECT_EQ(area->currentSubWindow(), composition);
    window.mailFrame = mail;
    frame->ActivateMailWindow();
    EXPECT_EQ(area->currentSubWindow(), mail);
}

// The account pop-up's three ranges: the account made current (refused while the list works on an
// IMAP4 server), and with every account in the tree its branch expanded or collapsed.
TEST_F(MailCommandsTest, TheAccountPopupsCommandsReachTheTreesAccountItems)
{
    const ScopedSetting<int> current{CurrentAccountIndex, 0};
    const ScopedSetting<int> seamless{bSeamlessAccount, 1};
    struct Case {
        int id;
        int seamlessWord;
        int imapBusy;
        const char* asks;
        bool recorded;
        bool beeps;
    };
    // Three ranges of fifty ids follow one another, each counting accounts from 0: 34516 makes an
    // account current, 34566 expands and 34616 collapses. So 34518 is account 2, 34569 is 3 and
    // 34665 is 49. Account 0 is the current one already, so 34516 stores the edited message but
    // selects nothing. With bSeamlessAccount at 0 the branch commands do nothing, without a beep
    // or a record.
    const Case cases[] = {
        {34518, 1, 0, "store edited; select 2", true, false},
        {34516, 1, 0, "store edited", true, false},
        {34565, 0, 0, "store edited; select 49", true, false},
        {34517, 1, 1, "", false, true},
        {34569, 1, 0, "expand 3", true, false},
        {34665, 1, 0, "collapse 49", true, false},
        {34616, 1, 1, "collapse 0", true, false},
        {34567, 0, 0, "", false, false},
        {34617, 0, 0, "", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        bSeamlessAccount = c.seamlessWord;
        ListImapOperationFlag = c.imapBusy;
        window.calls.clear();
        services.calls.clear();
        const int beeps = services.beeps;
        // An id within the ranges is claimed even if the command is refused or has nothing to do.
        ASSERT_TRUE(frame->OnAccountMenuCommand(c.id));
        EXPECT_EQ(window.Calls().join(u"; "_s), QString::fromUtf8(c.asks));
        EXPECT_EQ(Records(), c.recorded ? QStringList{u"record 512 %1"_s.arg(c.id)} : QStringList());
        EXPECT_EQ(services.beeps, beeps + (c.beeps ? 1 : 0));
    }
    ListImapOperationFlag = 0;
    // The ids just below the first range and just above the last one are left to other handlers.
    EXPECT_FALSE(frame->OnAccountMenuCommand(34515));
    EXPECT_FALSE(frame->OnAccountMenuCommand(34666));

    CurrentAccountIndex = 1;
    // With account 1 current, its item is checked in all three ranges, at offset 1 in each;
    // accounts 0 and 2 are not checked.
    for (const auto& [id, checks] :
         {std::pair{34517, true}, {34567, true}, {34617, true}, {34516, false}, {34618, false}}) {
        // Starts as the opposite of the expected mark, so the handler has to write it in both
        // cases.
        bool checked = !checks;
        EXPECT_TRUE(frame->OnUpdateAccountMenuCommand(id, &checked)) << id;
        EXPECT_EQ(checked, checks) << id;
    }
}

}  // namespace
