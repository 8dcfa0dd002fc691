// The frame's navigation commands by id: which are guarded and recorded, what each asks the list
// and the tree for (criterion, direction, mark, id), their enabling; the received-message ring's
// positions in status pane 0 and its beeps; a posted command reaching the same handler.

#include "frame_fakes.h"

#include "foundation/mailer_settings.h"
#include "shell/navigation_targets.h"
#include "support/scoped_setting.h"
#include "transport/recent_messages.h"

namespace {

// The mail window as the jumps see it: every search is logged and finds nothing, unless the list
// is told to find; the ring's items are found unless their id was compacted away.
class LoggedTargets final : public NavigationTargets {
public:
    QStringList log;
    // False by default, so a search runs to its failing end and the beeps can be counted.
    bool listFinds = false;
    bool mailWindowActive = true;

    bool HasListAndTree() override { return true; }
    // An empty id leaves two blanks in the entry: an unread search forward gives "list unread next
    // -1  0", the final 0 meaning that it did not start from the edge.
    bool SelectInList(const JumpRequest& request, bool fromEdge) override
    {
        log << u"list %1 %2 %3 %4 %5"_s.arg(KindName(request.kind), request.forward ? u"next"_s : u"previous"_s)
                   .arg(request.mark)
                   .arg(request.id)
                   .arg(fromEdge ? 1 : 0);
        return listFinds;
    }
    bool SelectAccountOfFolderPath(const QString& path) override
    {
        log << u"account of "_s + path;
        return true;
    }
    bool SelectFolderByPath(const QString& path) override
    {
        log << u"folder "_s + path;
        return true;
    }
    // Only the one id fails, standing for a message that is no longer in its folder; any other
    // item is found at whatever number was asked for.
    bool SelectItemWithId(int item, const QString& id) override
    {
        log << u"item %1 %2"_s.arg(item).arg(id);
        return id != u"<gone@example.jp>"_s;
    }
    bool IsMailWindowActive() override { return mailWindowActive; }
    void ActivatePane(MailPane pane) override { log << u"pane %1"_s.arg(int(pane)); }
    void PageReadingView(bool forward) override { log << (forward ? u"page on"_s : u"page back"_s); }
    bool IsComposerActive() override { return composerActive; }
    // Answers before it logs, so a pane the composer lacks leaves no entry and the caller sees the
    // failure.
    bool FocusComposerPane(ComposerPane pane) override
    {
        if (!composerPanes.contains(int(pane)))
            return false;
        log << u"composer pane %1"_s.arg(int(pane));
        return true;
    }
    bool composerActive = false;
    // The panes the active composer has (a plain file: the editor only).
    QList<int> composerPanes{0, 1, 2, 3};

    static QString KindName(JumpKind kind)
    {
        // Without a default label, compilers can warn when a kind is added and not named here; the
        // empty text after the switch is for values outside the enumeration.
        switch (kind) {
        case JumpKind::Unread:
            return u"unread"_s;
        case JumpKind::Mark:
            return u"mark"_s;
        case JumpKind::MessageId:
            return u"id"_s;
        case JumpKind::Referring:
            return u"referring"_s;
        }
        return {};
    }
};

// Puts the logging targets behind the frame and fixes the jump settings, so that the entries
// expected below depend only on the command id and on what a test changes.
class MainFrameNavigationTest : public FrameFixture {
protected:
    void SetUp() override
    {
        FrameFixture::SetUp();
        previousTargets_ = SetNavigationTargets(&targets);
        // The ring of received messages is process-wide; records left by another test would change
        // the positions and the enabling checked here.
        ResetReceivedMessageRecords(true);
    }
    void TearDown() override
    {
        ResetReceivedMessageRecords(true);
        // Put back while the targets member still exists, so the frame is not left pointing at a
        // destroyed object.
        SetNavigationTargets(previousTargets_);
        FrameFixture::TearDown();
    }
    // What one command did: the frame services' calls, then the targets' log.
    QStringList Run(int id)
    {
        {
            // The inner block frees the mutex before the command is dispatched, so a service that
            // takes it to record its call is not held up.
            std::lock_guard lock(services.mutex);
            services.calls.clear();
        }
        targets.log.clear();
        EXPECT_TRUE(frame->DispatchNavigationCommand(id)) << id;
        // The two logs are joined, not merged by time. The order inside each is real, but a
        // service call standing before a target call does not prove that it came first.
        return services.Calls() + targets.log;
    }
    LoggedTargets targets;
    // At scope 0 a search stays in the list: each failed jump below logs one list entry and
    // nothing about folders.
    ScopedSetting<int> unreadScope{UnreadJumpType, 0};
    ScopedSetting<int> markScope{MarkJumpType, 0};
    ScopedSetting<int> idScope{MessageIdJumpType, 0};
    ScopedSetting<int> round{JumpRound, 0};
    ScopedSetting<int> markX{MarkNoForX, 0};
    ScopedSetting<int> markY{MarkNoForY, 3};
    ScopedSetting<QString> messageId{JumpMessageId, u"<a@example.jp>"_s};
    ScopedSetting<QString> referenceId{JumpReferenceId, u"<p@example.jp>"_s};
    ScopedSetting<std::atomic<int>> listImap{ListImapOperationFlag, 0};
    // The ring is read oldest first.
    ScopedSetting<int> newestOnTop{NewItemOnTop, 0};

private:
    NavigationTargets* previousTargets_ = nullptr;
};

TEST_F(MainFrameNavigationTest, EachJumpCommandIsGuardedRecordedAndSearchesAsItsIdSays)
{
    const QString store = u"store edited"_s;
    const auto record = [](int id) { return u"record 512 %1"_s.arg(id); };
    // The rows differ in more than the search. "store edited" is missing for the plain mark pair
    // 33748 and 33747, the record is missing for these and for 33767 and 33770, and the id jumps
    // record before they store.
    const struct {
        int id;
        QStringList calls;
        int beeps;
    } cases[] = {
        {33707, {store, record(33707), u"list unread next -1  0"_s}, 1},
        {33708, {store, record(33708), u"list unread previous -1  0"_s}, 1},
        {33748, {u"list mark next -1  0"_s}, 1},
        {33747, {u"list mark previous -1  0"_s}, 1},
        {33765, {store, record(33765), u"list mark next -1  0"_s}, 1},
        {33766, {store, record(33766), u"list mark previous -1  0"_s}, 1},
        {33751, {store, record(33751), u"list mark next 2  0"_s}, 1},
        {33764, {store, record(33764), u"list mark previous 7  0"_s}, 1},
        {33767, {store, u"list mark next -1  0"_s}, 1},
        {33770, {store, u"list mark previous 2  0"_s}, 1},
        // The Id jumps at scope 0 end silently when the folder has no match.
        {33792, {record(33792), store, u"list id next -1 <a@example.jp> 0"_s}, 0},
        {33793, {record(33793), store, u"list id previous -1 <a@example.jp> 0"_s}, 0},
        {33794, {record(33794), store, u"list referring next -1 <p@example.jp> 0"_s}, 0},
        {33795, {record(33795), store, u"list referring previous -1 <p@example.jp> 0"_s}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        // Run clears the logs but not the beep counter, so each case resets it itself.
        services.beeps = 0;
        EXPECT_EQ(Run(c.id), c.calls);
        EXPECT_EQ(services.beeps, c.beeps);
    }
    // Found in the folder: no beep.
    targets.listFinds = true;
    services.beeps = 0;
    Run(33707);
    EXPECT_EQ(services.beeps, 0);
}

TEST_F(MainFrameNavigationTest, AnImapOperationOfTheListRefusesTheGuardedJumps)
{
    ListImapOperationFlag = 1;
    // Every row ends with one beep, but not for one reason: the guarded jumps beep because they
    // are refused, while 33748 does search and beeps because the list finds nothing.
    const struct {
        int id;
        QStringList calls;
    } cases[] = {
        {33707, {}},
        {33751, {}},
        {33767, {}},
        // The plain mark pair has no guard.
        {33748, {u"list mark next -1  0"_s}},
        // The Id jumps are recorded, then refused.
        {33792, {u"record 512 33792"_s}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        services.beeps = 0;
        EXPECT_EQ(Run(c.id), c.calls);
        EXPECT_EQ(services.beeps, 1);
    }
}

TEST_F(MainFrameNavigationTest, EnablingFollowsTheIdsTheRingAndTheMailWindow)
{
    bool enabled = false;
    // Starts as true so that the first call has to write false; a command state that left it alone
    // would fail the check.
    bool checked = true;
    const auto state = [&](int id) {
        EXPECT_TRUE(frame->NavigationCommandState(id, &enabled, &checked)) << id;
        EXPECT_FALSE(checked);
        return enabled;
    };
    EXPECT_TRUE(state(33707));
    EXPECT_TRUE(state(33792));
    // Disables only the jumps by message id; 33794 goes by the reference id and stays enabled.
    JumpMessageId.clear();
    EXPECT_FALSE(state(33792));
    EXPECT_FALSE(state(33793));
    EXPECT_TRUE(state(33794));
    // These six depend on the ring: disabled while it is empty, enabled as soon as it holds one
    // record, even at item 0.
    for (int id : {34437, 34438, 34441, 34442, 34443, 34440})
        EXPECT_FALSE(state(id)) << id;
    AddReceivedMessageRecord({}, {}, u"/d/受信.ctx"_s, 0, u"<r@example.jp>"_s);
    for (int id : {34437, 34438, 34441, 34442, 34443, 34440})
        EXPECT_TRUE(state(id)) << id;
    EXPECT_TRUE(state(34456));
    targets.mailWindowActive = false;
    EXPECT_FALSE(state(34457));
    // An id that is not a navigation command is answered with false by both calls, unlike a known
    // command that is merely disabled.
    EXPECT_FALSE(frame->NavigationCommandState(33111, &enabled, &checked));
    EXPECT_FALSE(frame->DispatchNavigationCommand(33111));
}

TEST_F(MainFrameNavigationTest, NewMailRingShowsThePositionAndBeepsPastItsEnds)
{
    // The number is the item in the folder, not the place in the ring: this record is first in the
    // ring and is selected as item 4.
    AddReceivedMessageRecord({}, {}, u"/d/受信.ctx"_s, 4, u"<r1@example.jp>"_s);
    AddReceivedMessageRecord({}, {}, u"/d/仕事.ctx"_s, 7, u"<r2@example.jp>"_s);
    AddReceivedMessageRecord({}, {}, u"/d/受信.ctx"_s, 5, u"<gone@example.jp>"_s);

    // With newest-on-top off, the first entry is the oldest record. The account is selected before
    // the folder and the folder before the item, each step relying on the one before.
    EXPECT_EQ(Run(34437), (QStringList{u"record 512 34437"_s, u"store edited"_s, u"account of /d/受信.ctx"_s,
                                       u"folder /d/受信.ctx"_s, u"item 4 <r1@example.jp>"_s}));
    EXPECT_EQ(frame->StatusText(), u"新着 1/3"_s);
    Run(34441);
    EXPECT_EQ(frame->StatusText(), u"新着 2/3"_s);
    EXPECT_EQ(services.beeps, 0);
    // The third entry's message was compacted away: a beep, the position still moves on.
    Run(34441);
    EXPECT_EQ(frame->StatusText(), u"新着 3/3"_s);
    EXPECT_EQ(services.beeps, 1);
    // Past the end: a beep and nothing shown.
    const QStringList past = Run(34441);
    // The failed step leaves the position at the third entry, which is why the step back below
    // shows 2/3 and not 3/3.
    EXPECT_EQ(past, QStringList{u"record 512 34441"_s});
    EXPECT_EQ(services.beeps, 2);
    Run(34442);
    EXPECT_EQ(frame->StatusText(), u"新着 2/3"_s);
    // Goes straight to the last entry from wherever the position stands.
    Run(34438);
    EXPECT_EQ(frame->StatusText(), u"新着 3/3"_s);
}

TEST_F(MainFrameNavigationTest, FocusCommandsActOnlyInTheMailWindowAndRecordWhenTheyAct)
{
    EXPECT_EQ(Run(34458), (QStringList{u"record 512 34458"_s, u"pane 2"_s}));
    EXPECT_EQ(Run(34456), (QStringList{u"record 512 34456"_s, u"pane 0"_s}));
    targets.mailWindowActive = false;
    // Run also expects the dispatch to answer true, so a focus command outside the mail window is
    // handled but neither acts nor is recorded.
    EXPECT_EQ(Run(34457), QStringList());
}

TEST_F(MainFrameNavigationTest, ComposerFocusCommandsNeedAComposerAndRecordOnlyWhenAPaneTookTheFocus)
{
    bool enabled = true;
    bool checked = true;
    // Without a composer the commands are still known, so the state call succeeds and reports them
    // disabled, and dispatching them does nothing.
    for (int id : {34459, 34460, 34461, 34462}) {
        ASSERT_TRUE(frame->NavigationCommandState(id, &enabled, &checked)) << id;
        EXPECT_FALSE(enabled) << id;
        EXPECT_EQ(Run(id), QStringList()) << id;
    }
    targets.composerActive = true;
    // The pane is the distance of the id from 34459, so 34461 asks for pane 2. Recording has to
    // wait for the fake's answer: with panes 0, 2 and 3, command 34460 is turned down and leaves
    // no record.
    const struct {
        int id;
        QList<int> panes;
        QStringList expected;
    } rows[] = {
        {34459, {0, 1, 2, 3}, {u"record 512 34459"_s, u"composer pane 0"_s}},
        {34460, {0, 1, 2, 3}, {u"record 512 34460"_s, u"composer pane 1"_s}},
        {34461, {0, 1, 2, 3}, {u"record 512 34461"_s, u"composer pane 2"_s}},
        {34462, {0, 1, 2, 3}, {u"record 512 34462"_s, u"composer pane 3"_s}},
        // No template pane; a plain text file has no header bar: nothing happens, nothing recorded.
        {34460, {0, 2, 3}, {}},
        {34461, {0}, {}},
        {34462, {0}, {}},
        {34459, {0}, {u"record 512 34459"_s, u"composer pane 0"_s}},
    };
    for (const auto& row : rows) {
        targets.composerPanes = row.panes;
        ASSERT_TRUE(frame->NavigationCommandState(row.id, &enabled, &checked));
        // Enabling looks only at whether a composer is active: 34461 is enabled even for the
        // composer that has just the editor.
        EXPECT_TRUE(enabled) << row.id;
        EXPECT_EQ(Run(row.id), row.expected) << row.id;
    }
}

TEST_F(MainFrameNavigationTest, PageCommandsPageTheReadingViewWithoutBeingRecorded)
{
    EXPECT_EQ(Run(34454), QStringList{u"page on"_s});
    EXPECT_EQ(Run(34455), QStringList{u"page back"_s});
    // Both start at the opposite of what is expected, so the state call has to write each of them.
    bool enabled = false;
    bool checked = true;
    ASSERT_TRUE(frame->NavigationCommandState(34454, &enabled, &checked));
    EXPECT_TRUE(enabled);
    EXPECT_FALSE(checked);
}

}  // namespace
