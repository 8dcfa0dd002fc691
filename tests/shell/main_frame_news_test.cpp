// The frame's news commands: the newsgroup window command with the group-list load, the list-file
// sort, the reception of the marked articles' bodies, the news receive bodies and the send starter
// of news accounts, with the news client's calls and the views recorded instead of run.

#include "frame_fakes.h"

#include "foundation/account_paths.h"
#include "foundation/mailer_settings.h"
#include "foundation/temporary_data_folder.h"
#include "mail/account_flags.h"
#include "platform/clock.h"
#include "platform/code_page_932.h"
#include "resources/string_ids.h"
#include "resources/string_table.h"
#include "shell/news_frame_steps.h"
#include "support/scoped_setting.h"
#include "transport/news_lists.h"
#include "transport/newsgroup_editing.h"
#include "transport/nntp_client.h"
#include "transport/nntp_fake_server.h"

#include <QDir>
#include <QFile>

using namespace Qt::StringLiterals;

namespace {

// The account that the fixture marks as in use, gives a folder and puts into each job; the
// expected "create folders 2" entries carry it too.
constexpr int kAccount = 2;

// Stands in for the news client: each call is noted and answered from the fields, so the frame's
// side can be tested without a server.
class RecordingNewsSteps : public NewsFrameSteps, public CallLog {
public:
    int receiveResult = 1;
    // Left empty, it makes the frame treat the listing as failed, which the failed-listing test
    // relies on.
    QString groupList;
    // One entry for each requested id in the same order, 1 for a body that arrived.
    std::vector<int> storedFlags;
    int headsListed = 0;

    // The note tells which client the frame chose: its own for the worker thread's body, the
    // global one for the inline body.
    int ReceiveNewsAccount(CComInfo*, bool ownClient) override
    {
        Note(ownClient ? u"receive own"_s : u"receive global"_s);
        return receiveResult;
    }
    int ListHeadersForSelection(CComInfo*, const QString& folder, int* count) override
    {
        Note(u"list heads "_s + QFileInfo(folder).fileName());
        // The caller may pass no counter, so it is written only when there is one.
        if (count)
            *count = headsListed;
        return 1;
    }
    int ReceiveArticleBodies(CComInfo*, const QString& group, const QStringList& ids, std::vector<int>* stored) override
    {
        Note(u"bodies %1 %2"_s.arg(group, ids.join(u',')));
        *stored = storedFlags;
        // The answer is the number of bodies that arrived, so flags 1, 0, 1 give 2, while the
        // caller gets the flags themselves through the out-parameter.
        return int(std::count(storedFlags.begin(), storedFlags.end(), 1));
    }
    QString ListNewsgroups(CComInfo*, const QString& date) override
    {
        // An empty date asks for the full list and is noted as "all".
        Note(u"list groups "_s + (date.isEmpty() ? u"all"_s : date));
        return groupList;
    }
};

// Plays the folder tree and the message list: the tests set what is marked and which folder is
// open, then read which changes the frame asked for.
class FakeNewsViews : public NewsViewServices, public CallLog {
public:
    bool tree = true;
    bool list = true;
    QString listFolder;
    QString selected;
    int marked = 0;
    QStringList markedIds;
    std::vector<int> markedPositions;
    // The frame can ask for mark -1, so -2 is what says that it has not asked at all.
    int markAsked = -2;
    std::vector<int> storedPositions;

    bool FolderTreeExists() override { return tree; }
    QString SelectedFolderPath() override { return selected; }
    bool CreateNewsgroupFolders(int accountIndex, const QStringList& names) override
    {
        Note(u"create folders %1 %2"_s.arg(accountIndex).arg(names.join(u',')));
        return true;
    }
    void RefreshNewsgroupFolders(int accountIndex) override { Note(u"refresh folders %1"_s.arg(accountIndex)); }
    bool ListExists() override { return list; }
    QString ListFolderPath() override { return listFolder; }
    int CountMarkedRows(int markIndex) override
    {
        markAsked = markIndex;
        return marked;
    }
    // Cuts the ids to the maximum but hands over the positions whole; the tests give both the same
    // length, within the limit.
    int CollectMarkedNewsRows(int, QStringList* ids, std::vector<int>* positions, int maximum) override
    {
        *ids = markedIds.mid(0, maximum);
        *positions = markedPositions;
        return int(ids->size());
    }
    void StoreReceivedBodies(const QString& folderPath, const std::vector<int>& positions,
                             const QStringList& ids) override
    {
        Note(u"store bodies %1 %2"_s.arg(QFileInfo(folderPath).fileName(), ids.join(u',')));
        // Kept beside the log, whose entry holds only the folder and the ids, so that a test can
        // see which positions were blanked.
        storedPositions = positions;
    }
};

// Posts of a news account's queue, recorded.
class RecordingPosts : public QueuePostServices, public CallLog {
public:
    // Opening and posting succeed every time, so the log shows the whole sequence of a good
    // session. The board calls are there only to complete the interface.
    bool OpenPostingSession(CComInfo*, CSendProgress*) override
    {
        Note("open");
        return true;
    }
    bool PostArticle(CComInfo*, const QByteArray& text, CSendProgress*) override
    {
        // Latin-1 turns each byte into one character, so the noted text stands for the exact bytes
        // handed over.
        Note(u"post "_s + QString::fromLatin1(text));
        return true;
    }
    void CloseSession(CComInfo*) override { Note("close"); }
    int LoadBoardList(CComInfo*) override { return 0; }
    bool AnyBoardMarkedForReading() override { return false; }
    bool PostToBoard(CComInfo*, const QByteArray&, CWebProgress*) override { return false; }
    void FreeBoardList() override {}
    int DispatchPluginEvent(int, int, const QByteArray&, CComInfo*) override { return 0; }
};

// One waiting message in the outbox.
class OneMessageOutbox : public OutboxServices, public CallLog {
public:
    int waiting = 1;
    // The text already ends with the line holding a single dot, and the tests expect it to be
    // passed on unchanged.
    QByteArray article = "article\r\n.\r\n";
    int CountFolderMessages(const QString&, int* count) override
    {
        *count = waiting;
        return 1;
    }
    bool ReadOutbox(const QString&) override { return true; }
    bool IsMessageIndexValid(int index) override { return index == 0; }
    bool IsMessageWaiting(int) override { return waiting > 0; }
    bool LoadMessageRecord(int, QString* subject) override
    {
        *subject = u"hello"_s;
        return true;
    }
    int DivideMessage(int) override { return 0; }
    QByteArray BuildOutgoingMessage(CComInfo*, int, int) override { return article; }
    QByteArray BuildSentCopyOfDivided(CComInfo*, int) override { return {}; }
    // Mail sessions are refused here, so the posts the tests expect can only have gone through the
    // queue's post services.
    bool OpenSession(CComInfo*) override { return false; }
    bool SendMessageSplitting(CComInfo*, const QByteArray&, CSendProgress*) override { return false; }
    void CloseSession(CComInfo*) override {}
    bool SaveMessageToFolder(const QString&, const QByteArray&) override
    {
        Note("copy");
        return true;
    }
    void MarkMessageSent(const QString&, int) override {}
    bool DeleteFolderMessages(const QString&, const QByteArray& marks) override
    {
        // The marks hold one byte per message, 1 for each one to delete, so the note gives the
        // number of deleted messages.
        Note(u"delete %1"_s.arg(marks.count('\1')));
        // From here on the outbox counts as empty, so a further look at the queue does not find
        // the same message waiting.
        waiting = 0;
        return true;
    }
};

class FixedClock : public platform::Clock {
public:
    // Noon on 1 March 2024, just after a leap day, which makes one year back differ from 365 days
    // back.
    QDateTime CurrentLocalDateTime() const override { return QDateTime(QDate(2024, 3, 1), QTime(12, 0)); }
    qint64 MonotonicMilliseconds() const override { return 0; }
};

// Whether the newsgroup window's runner is there (the window is built apart).
NewsgroupDialogData* RunnerData = nullptr;
// Stands for the button that closes the window: true for OK, false for Cancel.
bool RunnerAnswer = true;
// The runner is a plain function pointer and cannot capture anything, so it takes its data and its
// answer from the two globals. Without data, what the frame passed in stays as it was.
bool RecordingRunner(NewsgroupDialogData& data)
{
    if (RunnerData)
        data = *RunnerData;
    return RunnerAnswer;
}
// Installs a runner that answers true, asks once and puts the earlier one back. False therefore
// means that the installed runner was not reached, and the tests needing the window are skipped.
bool DialogRunnerBuilt()
{
    const NewsgroupDialogRunner before = SetNewsgroupDialogRunner(+[](NewsgroupDialogData&) { return true; });
    NewsgroupDialogData probe;
    const bool runs = RunNewsgroupDialog(probe);
    SetNewsgroupDialogRunner(before);
    return runs;
}

// Makes one news account with a folder on disk and swaps in the fakes. The fakes are members, so
// TearDown has to take them out again before they are destroyed.
class FrameNewsTest : public FrameFixture {
protected:
    void SetUp() override
    {
        FrameFixture::SetUp();
        services.flags = kFlagNews;
        services.currentAccount = kAccount;
        AccountTableSlot* slot = TheAccountManager().Slot(kAccount);
        slot->inUse = 1;
        // The tests write list files straight into this folder, and QFile does not create missing
        // directories.
        QDir().mkpath(GetAccountFolderPath(kAccount));
        previousSteps_ = SetNewsFrameSteps(&steps);
        previousViews_ = SetNewsViewServices(&views);
        previousDialup_ = SetDialupWindows(&hangUps);
        previousRunner_ = SetNewsgroupDialogRunner(&RecordingRunner);
        // The runner's globals outlive a test, so they go back to no data and OK each time.
        RunnerData = nullptr;
        RunnerAnswer = true;
        // Off unless a test turns it on, so only the tests about hanging up expect one.
        EnableAutoDisconnectSwitch = 0;
        DiscOnlyByMe = 0;
    }
    void TearDown() override
    {
        // Undoes the installations in the reverse order of SetUp while every fake still exists.
        SetNewsgroupDialogRunner(previousRunner_);
        SetDialupWindows(previousDialup_);
        SetNewsViewServices(previousViews_);
        SetNewsFrameSteps(previousSteps_);
        *TheAccountManager().Slot(kAccount) = AccountTableSlot();
        FrameFixture::TearDown();
    }
    std::unique_ptr<CComInfo> Job() { return services.NewAccountInfo(kAccount); }
    // For "fj.comp" the path ends in NewsGroup/fj.comp.ctx below the account folder; the frame
    // gets the group name back from that file name.
    static QString GroupFolder(const QString& group)
    {
        return GetAccountFolderPath(kAccount) + u"NewsGroup/"_s + group + u".ctx"_s;
    }
    // A file that cannot be opened reads as empty, so where it matters whether a file exists the
    // tests ask for that separately.
    static QByteArray ReadFile(const QString& path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    static void WriteFile(const QString& path, const QByteArray& bytes)
    {
        QFile file(path);
        // ASSERT_TRUE leaves only this helper; the test goes on, but with the failure recorded. It
        // is also why the helper returns nothing.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // The bytes go out as given, since the file is not opened in text mode; the tests depend
        // on exact line ends. The file is closed when the function returns, before the frame reads
        // it.
        file.write(bytes);
    }

    // Declared ahead of the fakes and in place before SetUp runs, so the account folder is made
    // inside it.
    TemporaryDataFolder data_;
    RecordingNewsSteps steps;
    FakeNewsViews views;
    HangUps hangUps;
    const ScopedSetting<int> autoDisconnect_{EnableAutoDisconnectSwitch}, discOnlyByMe_{DiscOnlyByMe},
        markNum_{MarkNumForNews}, maxArticles_{MaxArticleNewsCount}, folderAuto_{FolderAutoCreate},
        sortWith_{SortWithNewsg}, crossPost_{EnCrossPostRead}, zeroType_{NewsZeroType}, zeroCount_{NewsZeroArtCount};
    const ScopedSetting<QString> folderName_{NewsGroupFolderName};
    NewsFrameSteps* previousSteps_ = nullptr;
    NewsViewServices* previousViews_ = nullptr;
    DialupWindows* previousDialup_ = nullptr;
    NewsgroupDialogRunner previousRunner_ = nullptr;
};

// ---- The group-list files

TEST_F(FrameNewsTest, SortingAListFileOrdersItsLinesIgnoringCaseAndWritesThemBackInTheAnsiCodePage)
{
    const QString path = GetAllGroupsListPath(kAccount);
    const QByteArray japanese = platform::StringToCp932Bytes(u"c.z 日本語"_s);
    // The three lines end in three ways: with a line feed, with both characters, and with nothing.
    // After the sort each has the full line end, the last one included.
    WriteFile(path, "b.x\nA.y\r\n" + japanese);
    QString text;
    frame->SortAllGroupsListFile(kAccount, &text);
    EXPECT_EQ(text, u"A.y\r\nb.x\r\nc.z 日本語\r\n"_s);
    // The Japanese line has to come back as the same code page 932 bytes, although the text handed
    // out is Unicode.
    EXPECT_EQ(ReadFile(path), "A.y\r\nb.x\r\n" + japanese + "\r\n");
    EXPECT_EQ(frame->ReadAllGroupsListText(kAccount), text);
    EXPECT_EQ(services.beeps, 0);

    // An empty or missing file is left alone and gives no text.
    const QString recent = GetRecentGroupsListPath(kAccount);
    // A marker text: it shows that the out-parameter is not written at all, not even with an empty
    // text.
    QString none = u"untouched"_s;
    frame->SortRecentGroupsListFile(kAccount, &none);
    EXPECT_EQ(none, u"untouched"_s);
    // Sorting a missing list must not create an empty file in its place.
    EXPECT_FALSE(QFile::exists(recent));
    EXPECT_TRUE(frame->ReadRecentGroupsListText(kAccount).isEmpty());
}

TEST_F(FrameNewsTest, AListOfMoreThanHalfAMillionLinesBeepsAndKeepsItsOrder)
{
    const QString path = GetAllGroupsListPath(kAccount);
    QByteArray bytes;
    bytes.reserve(500001 * 8);
    // One line over the half million, counting down, so any sort would move g1 to the front and
    // change the file.
    for (int i = 500001; i > 0; --i)
        bytes += "g" + QByteArray::number(i) + "\r\n";
    WriteFile(path, bytes);
    QString text;
    frame->SortAllGroupsListFile(kAccount, &text);
    EXPECT_EQ(services.beeps, 1);
    EXPECT_EQ(ReadFile(path), bytes);
    // The text is handed out even though it was not sorted, so the caller still has the list to
    // show.
    EXPECT_TRUE(text.startsWith(u"g500001\r\ng500000\r\n"_s));
}

// ---- The newsgroup window

TEST_F(FrameNewsTest, OkStoresTheListAndSettingsAndMakesTheFoldersWhileCancelStoresNothing)
{
    // Without a runner that is reached, the frame could not get the edited data and every check
    // below would be meaningless.
    if (!DialogRunnerBuilt())
        GTEST_SKIP() << "needs the newsgroup window's runner";
    FolderAutoCreate = 1;
    // The mark number and the start count begin away from the edited 3 and 50, so both a lost
    // change and an unwanted one show.
    MarkNumForNews = 0;
    NewsZeroArtCount = 100;
    NewsgroupDialogData edited;
    edited.records[0].name = u"fj.comp"_s;
    edited.records[0].flags = kGroupSubscribed;
    edited.records[1].name = u"fj.news"_s;
    edited.records[1].flags = kGroupSubscribed;
    edited.recordCount = 2;
    edited.markIndex = 3;
    edited.zeroStartCount = 50;
    edited.createFolders = 1;
    edited.folderName = u"News"_s;
    RunnerData = &edited;

    // The runner fills in the edited data before it answers, so this checks that the frame throws
    // the changes away and does not merely see none.
    RunnerAnswer = false;
    frame->OnNewsgroupList();
    EXPECT_FALSE(QFile::exists(GetSubscribedListPath(kAccount)));
    EXPECT_EQ(MarkNumForNews, 0);
    EXPECT_EQ(NewsZeroArtCount, 100);
    EXPECT_TRUE(views.Calls().isEmpty());

    RunnerAnswer = true;
    frame->OnNewsgroupList();
    NewsgroupRecords read;
    // Read back from the stored list, not from memory, so the count of 2 covers the writing as
    // well.
    EXPECT_EQ(TheNewsManager().ReadNewsgroupList(kAccount, read.data()), 2);
    EXPECT_EQ(read[1].name, u"fj.news"_s);
    EXPECT_EQ(MarkNumForNews, 3);
    EXPECT_EQ(NewsZeroArtCount, 50);
    EXPECT_EQ(NewsGroupFolderName, u"News"_s);
    // Both subscribed groups go to the tree in one call, in list order, for account 2.
    EXPECT_EQ(views.Calls(), QStringList{u"create folders 2 fj.comp,fj.news"_s});
    // No load was requested in the window, so OK must not go to the server.
    EXPECT_TRUE(steps.Calls().isEmpty());
}

TEST_F(FrameNewsTest, OkWithTheNewGroupsLoadAndNoDateLoadsTheGroupsOfTheLastYearIntoTheRecentList)
{
    if (!DialogRunnerBuilt())
        GTEST_SKIP() << "needs the newsgroup window's runner";
    FixedClock clock;
    // The clock override points to a local object, so it is taken out again right after the
    // command and ahead of the checks.
    platform::Clock* previousClock = platform::SetClockOverride(&clock);
    NewsgroupDialogData edited;
    // The load has to be requested and also be set to new groups; the date is left empty so that
    // the frame must choose one.
    edited.loadRequested = 1;
    edited.loadNewGroups = 1;
    edited.showingNewGroups = 1;
    RunnerData = &edited;
    steps.groupList = u"fj.new 10 1 y\r\nfj.newer 5 1 n\r\n"_s;
    frame->OnNewsgroupList();
    platform::SetClockOverride(previousClock);

    // One calendar year before 1 March 2024. Going back 365 days would give 20230302, because 29
    // February 2024 lies between.
    EXPECT_EQ(steps.Calls(), QStringList{u"list groups 20230301"_s});
    EXPECT_EQ(ReadFile(GetRecentGroupsListPath(kAccount)), "fj.new 10 1 y\r\nfj.newer 5 1 n\r\n");
    // New groups go only into the recent list; the list of all groups must not be created or
    // replaced by them.
    EXPECT_FALSE(QFile::exists(GetAllGroupsListPath(kAccount)));
    QString date;
    // The date used is stored for the account, so it can be read back later.
    EXPECT_EQ(TheAccountManager().ReadNewsListInfo(kAccount, &date), 1);
    EXPECT_EQ(date, u"20230301"_s);
}

TEST_F(FrameNewsTest, AFailedListingLeavesTheListFileAsItWas)
{
    WriteFile(GetAllGroupsListPath(kAccount), "fj.old 1 1 y\r\n");
    std::unique_ptr<CComInfo> job = Job();
    // A null date asks for the full list. The fake's list is empty, so the frame reports 0 and
    // must not overwrite the old file with nothing.
    EXPECT_EQ(frame->FetchNewsgroupList(job.get(), QString()), 0);
    EXPECT_EQ(steps.Calls(), QStringList{u"list groups all"_s});
    EXPECT_EQ(ReadFile(GetAllGroupsListPath(kAccount)), "fj.old 1 1 y\r\n");
}

TEST_F(FrameNewsTest, ASubscribedListThatCannotBeReadIsNotOpenedForEditing)
{
    // Larger than the list may be: it reads as unreadable, and an OK would have replaced it.
    const QByteArray big(int(kMaxSubscribedListBytes) + 1, 'x');
    WriteFile(GetSubscribedListPath(kAccount), big);
    NewsgroupDialogData edited;
    // The runner would answer OK with no groups at all, so opening the window would end in an
    // empty list; the unchanged bytes prove that it was not stored.
    RunnerData = &edited;
    frame->OnNewsgroupList();
    EXPECT_EQ(boxes.count(), 1);
    EXPECT_EQ(ReadFile(GetSubscribedListPath(kAccount)), big);
}

// ---- The marked articles' bodies

TEST_F(FrameNewsTest, MarkedBodiesAreRefusedByMessageOrBeep)
{
    views.listFolder = GroupFolder(u"fj.comp"_s);
    // No marked row: said so.
    views.marked = 0;
    std::unique_ptr<CComInfo> job = Job();
    frame->ReceiveMarkedNewsBodies(job.get());
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_EQ(boxes.texts().last(), StringTableText(NotFoundStringId).replace(u"%1"_s, u"マークしたメッセージ"_s));
    // With no marked row the frame has still asked the list, here for mark -1.
    EXPECT_EQ(views.markAsked, -1);

    // More than MaxArticleNewsCount, or a transfer running: only the beep.
    MaxArticleNewsCount = 3000;
    // One more than the maximum of 3000, which is the first count to be refused.
    views.marked = 3001;
    MarkNumForNews = 2;
    frame->ReceiveMarkedNewsBodies(job.get());
    // The setting is one above the index the list is asked for: 2 gives 1.
    EXPECT_EQ(views.markAsked, 1);
    views.marked = 3;
    CommunicatingFlag = 1;
    frame->ReceiveMarkedNewsBodies(job.get());
    // Cleared straight after the call, since the flag is global and would make later receptions
    // refuse as well.
    CommunicatingFlag = 0;
    EXPECT_EQ(services.beeps, 2);
    // Still the one box from the first case: the two later refusals only beep.
    EXPECT_EQ(boxes.count(), 1);
    EXPECT_TRUE(steps.Calls().isEmpty());
}

// No subscribed list is written for this test, so the group taken from the folder name cannot be
// found and is named in the message.
TEST_F(FrameNewsTest, MarkedBodiesOfAGroupOutsideTheListsAreRefused)
{
    views.listFolder = GroupFolder(u"fj.unknown"_s);
    views.marked = 2;
    std::unique_ptr<CComInfo> job = Job();
    frame->ReceiveMarkedNewsBodies(job.get());
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_EQ(boxes.texts().last(), StringTableText(NotSubscribedGroupStringId).replace(u"%1"_s, u"fj.unknown"_s));
    EXPECT_TRUE(steps.Calls().isEmpty());
}

TEST_F(FrameNewsTest, MarkedBodiesThatDidNotArriveKeepTheirRowsAndTheLineIsHungUp)
{
    NewsgroupRecords records;
    records[0].name = u"fj.comp"_s;
    records[0].flags = kGroupSubscribed;
    // The group has to be in the stored list; otherwise the reception is refused before it reaches
    // the client.
    TheNewsManager().WriteNewsgroupList(kAccount, records.data(), 1);
    EnableAutoDisconnectSwitch = 1;
    views.listFolder = GroupFolder(u"fj.comp"_s);
    views.marked = 3;
    views.markedIds = {u"a@x"_s, u"b@x"_s, u"c@x"_s};
    views.markedPositions = {4, 7, 9};
    // The second body is the one that does not arrive; ids, positions and flags belong together by
    // index.
    steps.storedFlags = {1, 0, 1};
    std::unique_ptr<CComInfo> job = Job();
    job->dataFile.dialup.autoDisconnect = 1;
    frame->ReceiveMarkedNewsBodies(job.get());
    EXPECT_EQ(steps.Calls(), QStringList{u"bodies fj.comp a@x,b@x,c@x"_s});
    EXPECT_EQ(views.Calls(), QStringList{u"store bodies fj.comp.ctx a@x,b@x,c@x"_s});
    // The position 7 of the missing body becomes -1 instead of being removed, so the positions
    // still line up with the full list of ids.
    EXPECT_EQ(views.storedPositions, (std::vector<int>{4, -1, 9}));
    EXPECT_EQ(hangUps.count.load(), 1);
}

// ---- Receive bodies and the selective listing

TEST_F(FrameNewsTest, ACheckWithoutReceivingIsNotOfferedAndCountsNothing)
{
    std::unique_ptr<CComInfo> job = Job();
    // Starts at -1 so that the expected 0 has to be written by the call.
    int count = -1;
    // Passing a counter asks for a check without receiving. News accounts answer it with a box and
    // a beep, yet the result is 1 and the client is not called.
    EXPECT_EQ(frame->ReceiveNewsAccountInline(job.get(), 1, &count, nullptr), 1);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(boxes.count(), 1);
    EXPECT_EQ(services.beeps, 1);
    EXPECT_TRUE(steps.Calls().isEmpty());
}

// The line is hung up once after a reception that stands alone, even a failed one, and not at all
// inside a tour. The result must stay that of the reception.
TEST_F(FrameNewsTest, ReceiveBodiesKeepTheirResultAcrossTheHangUp)
{
    EnableAutoDisconnectSwitch = 1;
    struct Case {
        const char* name;
        bool inlineRun;
        int session;
        int partOfTour;
        QString call;
        int hangUps;
    };
    const Case cases[] = {
        {"inline", true, 1, 0, u"receive global"_s, 1},           {"inline fails", true, 0, 0, u"receive global"_s, 1},
        {"inline in a tour", true, 1, 1, u"receive global"_s, 0}, {"thread", false, 1, 0, u"receive own"_s, 1},
        {"thread in a tour", false, 0, 1, u"receive own"_s, 0},
    };
    for (const Case& c : cases) {
        steps.calls.clear();
        hangUps.count = 0;
        steps.receiveResult = c.session;
        std::unique_ptr<CComInfo> job = Job();
        job->dataFile.dialup.autoDisconnect = 1;
        // The inline body is called on the frame directly, the thread's body through the installed
        // receive services; only the second works with a client of its own.
        const int result = c.inlineRun
                               ? frame->ReceiveNewsAccountInline(job.get(), c.partOfTour, nullptr, nullptr)
                               : InstalledReceiveServices().ReceiveNewsAccount(job.get(), c.partOfTour, nullptr, 0);
        EXPECT_EQ(result, c.session) << c.name;
        EXPECT_EQ(steps.Calls(), QStringList{c.call}) << c.name;
        EXPECT_EQ(hangUps.count.load(), c.hangUps) << c.name;
    }
    // A session already open on the interface thread is not disturbed.
    CommunicatingFlag = 1;
    steps.calls.clear();
    std::unique_ptr<CComInfo> job = Job();
    // With a transfer already running, the body answers 0 and does not reach the client.
    EXPECT_EQ(frame->ReceiveNewsAccountInline(job.get(), 0, nullptr, nullptr), 0);
    CommunicatingFlag = 0;
    EXPECT_TRUE(steps.Calls().isEmpty());
}

TEST_F(FrameNewsTest, TheSelectiveListingOfANewsAccountListsIntoTheRemoteFolder)
{
    // Gives the listing a folder path and says that emptying it worked, so the frame goes on to
    // the client.
    class RemoteFolder : public SelectiveReceiveServices {
    public:
        QString path;
        QString RemoteFolderPath(int) override { return path; }
        bool EmptyFolder(const QString&) override { return true; }
    } selective;
    selective.path = GetAccountFolderPath(kAccount) + u"Remote.ctx"_s;
    SelectiveReceiveServices* previous = SetSelectiveReceiveServices(&selective);
    steps.headsListed = 12;
    const ScopedSetting<int> warning{WarningForRemote, 0};
    std::unique_ptr<CComInfo> job = Job();
    int count = -1;
    EXPECT_EQ(frame->FetchSelectiveHeaders(job.get(), &count), 1);
    SetSelectiveReceiveServices(previous);
    // The client's 12 has to pass through to the caller's counter in place of the starting -1.
    EXPECT_EQ(count, 12);
    EXPECT_EQ(steps.Calls(), QStringList{u"list heads Remote.ctx"_s});
}

// ---- The send starter

TEST_F(FrameNewsTest, WithoutWorkerThreadsQueuedNewsIsPostedAtOnce)
{
    // Without workers the whole post happens inside StartQueuedPost, which is why local fakes can
    // serve it and be taken out right after.
    WorkerThreadSwitch = 0;
    RecordingPosts posts;
    OneMessageOutbox outbox;
    QueuePostServices* previousPosts = SetQueuePostServices(&posts);
    OutboxServices* previousOutbox = SetOutboxServices(&outbox);
    std::unique_ptr<CComInfo> job = Job();
    // The frame takes over the job; it must not be used here afterwards.
    const int result = frame->StartQueuedPost(std::move(job));
    SetOutboxServices(previousOutbox);
    SetQueuePostServices(previousPosts);
    EXPECT_EQ(result, 1);
    EXPECT_EQ(posts.Calls(), (QStringList{u"open"_s, u"post article\r\n.\r\n"_s, u"close"_s}));
    // The copy is saved before the message is deleted from the outbox. The other order would lose
    // the message if saving the copy failed.
    EXPECT_EQ(outbox.Calls(), (QStringList{u"copy"_s, u"delete 1"_s}));
    // The job ended with the call: the send is no longer running.
    EXPECT_EQ(SendJobFlag, 0);
}

TEST_F(FrameNewsTest, TheSendStarterRefusesWhileASendRuns)
{
    // Two separate refusals, each with one beep: first a send marked as running, then, without
    // workers, a transfer in progress.
    SendJobFlag = 1;
    EXPECT_EQ(frame->StartQueuedPost(Job()), 0);
    EXPECT_EQ(services.beeps, 1);
    SendJobFlag = 0;
    WorkerThreadSwitch = 0;
    CommunicatingFlag = 1;
    EXPECT_EQ(frame->StartQueuedPost(Job()), 0);
    CommunicatingFlag = 0;
    EXPECT_EQ(services.beeps, 2);
}

// ---- With the news client, against the scripted news server

class FrameNewsClientTest : public FrameNewsTest {
protected:
    void SetUp() override
    {
        FrameNewsTest::SetUp();
        // The real client's calls, not the recorded ones.
        SetNewsFrameSteps(nullptr);
        // Points the account at the local machine, where the scripted server listens; the port is
        // filled in for each session.
        AccountNewsRecord* record = TheAccountManager().NewsRecord(kAccount);
        record->newsServer = u"127.0.0.1"_s;
        record->newsUserId = u"taro"_s;
        record->newsPassword = u"secret"_s;
    }
    void TearDown() override
    {
        *TheAccountManager().NewsRecord(kAccount) = AccountNewsRecord();
        // The base class puts the earlier steps back, so the null set above needs no undoing here.
        FrameNewsTest::TearDown();
    }
    // One session of the news server on a port of its own.
    template <typename Run>
    auto WithServer(nntptest::FakeNewsServer& news, Run run)
    {
        sockettest::ScriptedServer server([&news](QSslSocket& s) { nntptest::ServeNntp(s, news); });
        // The port is known only once the server exists, so the account gets it anew for every
        // session.
        TheAccountManager().NewsRecord(kAccount)->nntpPort = server.Port();
        const auto result = run();
        // Waits until the server has finished its session, so the tests read the recorded posts
        // and quits after the last one was written.
        server.Wait();
        return result;
    }
};

TEST_F(FrameNewsClientTest, TheServersGroupsAndTheNewOnesLoadIntoTheirFiles)
{
    nntptest::FakeNewsServer news;
    // The arguments are the first article and the number of articles: 3 and 2 give the last
    // article 4, hence the line "fj.test 4 3 y" with the last number first.
    news.groups = {nntptest::MakeGroup("fj.test", 3, 2), nntptest::MakeGroup("fj.new", 1, 1)};
    // Later than the 20261115 asked for below, so this group counts as new.
    news.groups[1].created = "20261201";
    std::unique_ptr<CComInfo> job = Job();
    EXPECT_EQ(WithServer(news, [&] { return frame->FetchNewsgroupList(job.get(), QString()); }), 1);
    const QByteArray all = ReadFile(GetAllGroupsListPath(kAccount));
    EXPECT_TRUE(all.contains("fj.test 4 3 y") && all.contains("fj.new 1 1 y")) << all.constData();

    // A date sends the result to the recent list, and the list of all groups must keep its bytes.
    // The server handles one session per call, so this needs a second one.
    EXPECT_EQ(WithServer(news, [&] { return frame->FetchNewsgroupList(job.get(), u"20261115"_s); }), 1);
    EXPECT_EQ(ReadFile(GetRecentGroupsListPath(kAccount)), "fj.new 1 1 y");
    EXPECT_EQ(ReadFile(GetAllGroupsListPath(kAccount)), all);
    // Each of the two loads has to end its own session with QUIT.
    EXPECT_EQ(news.quits, 2);
}

TEST_F(FrameNewsClientTest, WithoutWorkerThreadsQueuedNewsGoesToTheNewsServer)
{
    WorkerThreadSwitch = 0;
    nntptest::FakeNewsServer news;
    news.groups = {nntptest::MakeGroup("fj.test", 1, 1)};
    NewsClientPostServices posts;
    OneMessageOutbox outbox;
    // The dotted line is already doubled and the closing dot is in place. The client has to send
    // the bytes as they are; doubling again would deliver "...dotted".
    outbox.article = "Newsgroups: fj.test\r\nSubject: test\r\n\r\n..dotted\r\n.\r\n";
    QueuePostServices* previousPosts = SetQueuePostServices(&posts);
    OutboxServices* previousOutbox = SetOutboxServices(&outbox);
    const int result = WithServer(news, [&] { return frame->StartQueuedPost(Job()); });
    SetOutboxServices(previousOutbox);
    SetQueuePostServices(previousPosts);
    EXPECT_EQ(result, 1);
    // The server keeps the post as it arrived, closing line included, so this compares every byte
    // sent.
    EXPECT_EQ(news.posted, QList<QByteArray>{outbox.article});
    EXPECT_EQ(outbox.Calls(), (QStringList{u"copy"_s, u"delete 1"_s}));
    EXPECT_EQ(news.quits, 1);
}

}  // namespace
