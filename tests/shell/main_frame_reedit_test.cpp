// Editing stored messages again against a fake mail window: which folders allow it, what leaves
// the outbox (only what the drafts took), and an open composition activated instead of a second.

#include "frame_fakes.h"

#include "foundation/data_folder.h"
#include "mail/parsed_message_record.h"
#include "shell/mail_command_targets.h"
#include "support/scoped_setting.h"
#include "transport/account_table.h"

#include <QStringList>

#include <array>

using namespace Qt::StringLiterals;

namespace {

// Composer documents are stood in for by addresses in this array. The fake compares and subtracts
// them but does not read through them, so no document object is needed. The number passed to
// ReEditComposer must stay below 16.
std::array<char, 16> ReEditComposerSlots;
CTesmoDoc* ReEditComposer(int n)
{
    return reinterpret_cast<CTesmoDoc*>(&ReEditComposerSlots[size_t(n)]);
}

// Folder names are appended directly, so the trailing slash is needed. DeleteAndPurge also cuts a
// prefix of exactly this length from the paths it notes.
const QString kReeditAccountFolder = u"/data/Account1/"_s;

// Builds message n as header lines, a blank line and a body: Stored(2, "other-2") has the subject
// 会議 2, the id header other-2 and the text "body 2".
QString Stored(int n, const QString& storedId = {})
{
    QString text = u"From: Taro Yamada <taro@example.jp>\r\nTo: hanako@example.jp\r\nSubject: 会議 %1\r\n"_s.arg(n);
    // The id line has to go in before the blank line below, or it would become part of the body.
    if (!storedId.isEmpty())
        text += u"X-Korvi-MessageId: "_s + storedId + u"\r\n"_s;
    return text + u"\r\nbody %1\r\n"_s.arg(n);
}

// Keeps two records. What the compositions were filled with goes into subjects and storedIds,
// while deletions and activations go into the call log, so a test can compare the log without the
// filling steps getting in the way.
class FakeSendingFolders : public MailCommandTargets, public CallLog {
public:
    QString folder;
    QStringList messages;
    int selected = 0;
    // The draft saves that fail, by the order of the compositions.
    QList<int> failingSaves;
    // Returned for the id keep-1 alone; while it is null, no stored message counts as already
    // open.
    CTesmoDoc* openWithId = nullptr;
    // When false, TreeFolderContains gives no answer at all, which is different from answering
    // that the path is outside.
    bool tree = true;
    int opened = 0;
    QStringList subjects;
    QStringList storedIds;

    bool ListExists() override { return true; }
    int SelectedMessageCount() override { return selected; }
    QString ListFolderPath() override { return folder; }
    // The selection is the first `selected` rows. The call takes the previous row and returns the
    // next: with three selected, -1 gives 0, then 1, 2 and finally -1. Row and item number are the
    // same here.
    int ReadNextSelectedMessage(int row, QString* text, int* item) override
    {
        const int next = row + 1;
        if (next >= selected || next >= messages.size())
            return -1;
        *text = messages[next];
        *item = next;
        return next;
    }
    // Compositions are numbered from 0 in the order they are opened, and failingSaves refers to
    // these numbers. The counter is not reset between two runs within a test.
    CTesmoDoc* OpenComposerDocument() override { return ReEditComposer(opened++); }
    void FillComposer(CTesmoDoc*, const ParsedMessageRecord& header, const QString& text) override
    {
        subjects << header.subject + u'|' + text.trimmed();
    }
    void SetComposerSource(CTesmoDoc*, const QString& from, const QString&, const QString& storedId) override
    {
        storedIds << from + u'|' + storedId;
    }
    bool SaveComposerToDrafts(CTesmoDoc* doc) override
    {
        // The distance from the start of the array gives back the composition's number: the second
        // one opened sits at offset 1, so failingSaves = {1} fails its save.
        return !failingSaves.contains(int(reinterpret_cast<char*>(doc) - ReEditComposerSlots.data()));
    }
    // The deletion is noted but `messages` stays as it is, so a second run in the same test reads
    // the same rows again.
    void DeleteAndPurge(const QString& from, const QList<int>& items) override
    {
        QStringList numbers;
        for (int item : items)
            numbers << QString::number(item);
        // Items 0 and 2 of the outbox become "delete 送信/待ち.ctx 0,2"; an empty item list leaves the
        // line ending in a space.
        Note(u"delete "_s + from.mid(kReeditAccountFolder.size()) + u' ' + numbers.join(u','));
    }
    CTesmoDoc* FindComposerByStoredId(const QString& id) override { return id == u"keep-1"_s ? openWithId : nullptr; }
    void ActivateComposer(CTesmoDoc*) override { Note("activate"); }
    std::optional<bool> TreeFolderContains(const QString& sent, const QString& path) override
    {
        if (!tree)
            return std::nullopt;
        // Dropping the four characters of ".ctx" turns the sent folder's file into its directory,
        // so 送信/2026.ctx lies below 送信.ctx, while 受信.ctx and the sent folder itself do not.
        return path.startsWith(sent.chopped(4) + u'/');
    }
};

class ReEditTest : public FrameFixture {
protected:
    void SetUp() override
    {
        FrameFixture::SetUp();
        // The earlier targets are put back in TearDown, because `window` is destroyed together
        // with the fixture.
        previousTargets_ = SetMailCommandTargets(&window);
        // Row n holds message n + 1, so item 0 is 会議 1.
        for (int n = 0; n < 5; ++n)
            window.messages << Stored(n + 1);
        CurrentFolderSet.sent = kReeditAccountFolder + u"送信.ctx"_s;
        CurrentFolderSet.waiting = kReeditAccountFolder + u"送信/待ち.ctx"_s;
        CurrentFolderSet.drafts = kReeditAccountFolder + u"送信/草稿.ctx"_s;
        CurrentFolderSet.inbox = kReeditAccountFolder + u"受信.ctx"_s;
    }
    void TearDown() override
    {
        SetMailCommandTargets(previousTargets_);
        FrameFixture::TearDown();
    }

    FakeSendingFolders window;
    // Members are constructed before SetUp runs, so this one is built from CurrentFolderSet before
    // SetUp overwrites its paths.
    const ScopedSetting<AccountFolderSet> folders_{CurrentFolderSet};
    const ScopedSetting<QString> accountFolder_{DataFolders.accountFolder, u"/data/"_s};
    const ScopedSetting<QString> reserveTitle_{RsvBoxTitle, QString()};
    // Ten is more than the five messages prepared, so the limit matters just in the test that
    // lowers it.
    const ScopedSetting<int> opening_{UnitOpeningCount, 10};
    const ScopedSetting<int> external_{UseExternalEditor, 0};
    const ScopedSetting<int> html_{UseHtmlEditor, 0};
    MailCommandTargets* previousTargets_ = nullptr;
};

TEST_F(ReEditTest, TheSendingFoldersAndThoseBelowTheSentFolderAllowIt)
{
    const struct {
        QString folder;
        bool tree;
        bool allowed;
    } cases[] = {
        {kReeditAccountFolder + u"送信/待ち.ctx"_s, false, true},
        {kReeditAccountFolder + u"送信/草稿.ctx"_s, false, true},
        {kReeditAccountFolder + u"送信.ctx"_s, false, true},
        {kReeditAccountFolder + u"送信/予約.ctx"_s, false, true},  // the reserved-sending box
        {kReeditAccountFolder + u"送信/2026.ctx"_s, true, true},
        {kReeditAccountFolder + u"送信/2026.ctx"_s, false, false},  // below the sent folder needs the tree
        {kReeditAccountFolder + u"受信.ctx"_s, true, false},
        {kReeditAccountFolder + u"送信/待ち.CTX"_s, false, false},  // paths keep their case
        {QString(), true, false},
    };
    // The path alone is given to IsReEditFolder, while OnUpdateReEdit gets the folder and the
    // selection from the window; both have to agree.
    for (const auto& c : cases) {
        window.tree = c.tree;
        window.folder = c.folder;
        window.selected = 1;
        EXPECT_EQ(IsReEditFolder(c.folder), c.allowed) << c.folder.toStdString();
        EXPECT_EQ(frame->OnUpdateReEdit(), c.allowed) << c.folder.toStdString();
        // Even a folder that allows editing keeps the command disabled while nothing is selected.
        window.selected = 0;
        EXPECT_FALSE(frame->OnUpdateReEdit());
    }
}

// An outbox message leaves the outbox only once the drafts hold it: a failed draft save leaves it
// where it was, not only in a window.
TEST_F(ReEditTest, OnlyMessagesTheDraftsTookLeaveTheOutbox)
{
    window.folder = CurrentFolderSet.waiting;
    window.selected = 3;
    // The second composition's save fails, so items 0 and 2 leave and item 1 stays, although all
    // three compositions were opened and filled.
    window.failingSaves = {1};
    frame->ReEditSelected();
    EXPECT_EQ(window.subjects, (QStringList{u"会議 1|body 1"_s, u"会議 2|body 2"_s, u"会議 3|body 3"_s}));
    // An outbox message's composition is a new message: it carries no stored id.
    EXPECT_EQ(window.storedIds.value(0), CurrentFolderSet.waiting + u'|');
    EXPECT_EQ(window.Calls(), (QStringList{u"delete 送信/待ち.ctx 0,2"_s}));

    window.calls.clear();
    // The first run used compositions 0 to 2, so this run opens 3 to 5; the list has to reach that
    // far for every save to fail.
    window.failingSaves = {0, 1, 2, 3, 4, 5};
    frame->ReEditSelected();
    EXPECT_TRUE(window.Calls().isEmpty());
}

TEST_F(ReEditTest, AReservedBoxRefusesWhileASendRuns)
{
    window.folder = kReeditAccountFolder + u"送信/予約.ctx"_s;
    window.selected = 1;
    // The refusal comes before any composition is opened. Once the flag is cleared, the same
    // selection goes through, so the refusal leaves nothing behind.
    SendJobFlag = 1;
    frame->ReEditSelected();
    EXPECT_EQ(services.beeps, 1);
    EXPECT_EQ(window.opened, 0);
    SendJobFlag = 0;
    frame->ReEditSelected();
    EXPECT_EQ(window.Calls(), (QStringList{u"delete 送信/予約.ctx 0"_s}));
}

// A sent message keeps its stored id, so that saving the composition replaces its copies; one an
// open composition already edits brings that composition forward with a beep.
TEST_F(ReEditTest, ASentMessageAlreadyOpenActivatesItsComposition)
{
    window.folder = CurrentFolderSet.sent;
    window.messages = {Stored(1, u"keep-1"_s), Stored(2, u"other-2"_s)};
    // Slot 9 is well away from the numbers OpenComposerDocument hands out from 0, so the open
    // composition cannot be mistaken for a new one.
    window.openWithId = ReEditComposer(9);
    window.selected = 2;
    frame->ReEditSelected();
    EXPECT_EQ(services.beeps, 1);
    // The first message activates the open composition and beeps; the loop still goes on to the
    // second, which gets a composition of its own with its stored id.
    EXPECT_EQ(window.opened, 1);
    EXPECT_EQ(window.storedIds, (QStringList{CurrentFolderSet.sent + u"|other-2"_s}));
    // Nothing leaves the sent folder.
    EXPECT_EQ(window.Calls(), (QStringList{u"activate"_s}));
}

TEST_F(ReEditTest, TheDraftsArePurgedAndTheLimitBeeps)
{
    window.folder = CurrentFolderSet.drafts;
    window.selected = 5;
    // Overrides the fixture's limit of ten for this test: of five selected drafts two are opened,
    // and reaching the limit beeps once.
    const ScopedSetting<int> opening{UnitOpeningCount, 2};
    frame->ReEditSelected();
    EXPECT_EQ(services.beeps, 1);
    EXPECT_EQ(window.opened, 2);
    // The trailing space is an empty item list: the purge is asked for without naming a message to
    // delete.
    EXPECT_EQ(window.Calls(), (QStringList{u"delete 送信/草稿.ctx "_s}));
}

}  // namespace
