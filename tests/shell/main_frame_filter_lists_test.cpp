// The frame's spam-list and reject-list commands for the selected message: when they open the
// list dialogs, what they offer from the message, and when the spam list's follow-up takes the
// selection to the trash.
#include "foundation/mailer_settings.h"
#include "mail/folder_test_support.h"
#include "shell/mail_command_targets.h"
#include "shell/main_frame.h"
#include "support/scoped_setting.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>

using namespace Qt::StringLiterals;

namespace {

// The list fake reports this folder by default. The fixture registers the other path as the trash
// folder, so a test can show the trash by swapping one for the other.
const QString kInbox = u"/data/Account1/受信.ctx"_s;
const QString kTrash = u"/data/Account1/ごみ箱.ctx"_s;

const QString kMessage
    = u"Received: from mx.example.jp by pop.example.jp\r\n"
      u"From: Spam Sender <offer@spam.example>\r\n"
      u"To: taro@example.jp,\r\n hanako@example.jp\r\n"
      u"Subject: 今だけ\r\n"
      u"X-Mailer: BulkMailer 9\r\n"
      u"\r\n"
      u"See http://www.w3.org/ and http://cheap.example/now for more.\r\n"_s;

class FakeListTargets : public MailCommandTargets {
public:
    bool ListExists() override { return listExists; }
    int SelectedMessageCount() override { return selected; }
    QString ListFolderPath() override { return folder; }
    // Walks the selection the way the caller does: a negative row asks for the first message and
    // gets row 0, and passing 0 back gets -1, the end. One message is handed out even when
    // `selected` is 2.
    int ReadNextSelectedMessage(int row, QString* text, int* item) override
    {
        if (row >= 0 || selected == 0)
            return -1;
        *text = kMessage;
        *item = 0;
        return 0;
    }
    QString ViewSelectedText() override { return viewSelection; }
    void DeleteSelectedFromList() override { ++trashed; }

    bool listExists = true;
    int selected = 1;
    QString folder = kInbox;
    QString viewSelection;
    int trashed = 0;
};

class FakeListDialogs : public RuleListDialogs {
public:
    // Copies the offered texts, so a test can read them after the command has returned. A null
    // pointer is kept as an empty optional, which tells a dialog opened without entries from one
    // offered blank ones.
    int OpenRejectListDialog(const FilterFieldTexts* newEntries) override
    {
        rejectOffered = newEntries ? std::optional(*newEntries) : std::nullopt;
        ++rejectOpened;
        return answer;
    }
    int OpenSpamListDialog(const FilterFieldTexts* newEntries) override
    {
        spamOffered = newEntries ? std::optional(*newEntries) : std::nullopt;
        ++spamOpened;
        return answer;
    }
    // What both dialogs return: 1 stands for OK and 0 for cancel.
    int answer = 1;
    int rejectOpened = 0, spamOpened = 0;
    std::optional<FilterFieldTexts> rejectOffered, spamOffered;
};

class FilterListCommands : public ::testing::Test {
protected:
    // The fakes go in before the frame is made and come out after it is destroyed, so the frame
    // never lives without them. The earlier targets and dialogs are put back for later tests.
    void SetUp() override
    {
        previousTargets_ = SetMailCommandTargets(&targets);
        previousDialogs_ = SetRuleListDialogs(&dialogs);
        views.trashFolder = kTrash;
        frame = std::make_unique<CMainFrame>();
    }
    void TearDown() override
    {
        frame.reset();
        SetRuleListDialogs(previousDialogs_);
        SetMailCommandTargets(previousTargets_);
    }

    FakeListTargets targets;
    FakeListDialogs dialogs;
    FakeFolderViews views;
    std::unique_ptr<CMainFrame> frame;
    // Starts each test with the move to the trash switched on; a test may then assign the global
    // directly.
    ScopedSetting<int> toTrash{ToTrashCurrentSelected, 1};

private:
    MailCommandTargets* previousTargets_ = nullptr;
    RuleListDialogs* previousDialogs_ = nullptr;
};

TEST_F(FilterListCommands, BothNeedAListWithExactlyOneMessageSelected)
{
    struct Case {
        const char* name;
        bool listExists;
        int selected;
        bool enabled;
    };
    // The last case keeps one message selected, so only the missing list can disable the commands.
    for (const Case& c : {Case{"one selected", true, 1, true}, Case{"two selected", true, 2, false},
                          Case{"none selected", true, 0, false}, Case{"no list", false, 1, false}}) {
        SCOPED_TRACE(c.name);
        targets.listExists = c.listExists;
        targets.selected = c.selected;
        // Clears the counters, so each case counts its own openings from 0.
        dialogs = FakeListDialogs();
        EXPECT_EQ(frame->OnUpdateAddSelectedToLists(), c.enabled);
        // The handlers are called even when the update test says no: they must refuse by
        // themselves.
        frame->OnAddSelectedToRejectList();
        frame->OnAddSelectedToSpamList();
        EXPECT_EQ(dialogs.rejectOpened, c.enabled ? 1 : 0);
        EXPECT_EQ(dialogs.spamOpened, c.enabled ? 1 : 0);
    }
}

TEST_F(FilterListCommands, TheRejectListIsOfferedTheMessagesFilterFields)
{
    frame->OnAddSelectedToRejectList();
    ASSERT_TRUE(dialogs.rejectOffered);
    const FilterFieldTexts& offered = *dialogs.rejectOffered;
    EXPECT_EQ(offered[0], u"Spam Sender <offer@spam.example>"_s);
    EXPECT_TRUE(offered[1].contains(u"taro@example.jp"_s) && offered[1].contains(u"hanako@example.jp"_s))
        << offered[1].toStdString();
    EXPECT_EQ(offered[2], u"今だけ"_s);
    EXPECT_EQ(offered[3], u"BulkMailer 9"_s);
    EXPECT_EQ(offered[4], u"from mx.example.jp by pop.example.jp"_s);
    // The dialog answered OK and the trash switch is on, the same state in which the spam list
    // does move the selection.
    EXPECT_EQ(targets.trashed, 0) << "the reject list takes nothing out of the folder";
}

TEST_F(FilterListCommands, TheSpamListIsOfferedTheSelectedTextOrTheFirstForeignAddressAsItsBodyText)
{
    struct Case {
        const char* name;
        QString selection;
        QString offered;
    };
    const QString longSelection(150, u'あ');
    // With no selection the address is offered only up to the slash after its host, without "now".
    // A selection wins over the address and ends at the first tab or line break.
    for (const Case& c :
         {Case{"nothing selected", {}, u"http://cheap.example/"_s},
          Case{"a selection", u"激安セール"_s, u"激安セール"_s}, Case{"ends at a tab", u"激安\tセール"_s, u"激安"_s},
          Case{"ends at its line", u"激安\r\nセール"_s, u"激安"_s},
          Case{"cut to 100 characters", longSelection, longSelection.left(100)}}) {
        SCOPED_TRACE(c.name);
        targets.viewSelection = c.selection;
        frame->OnAddSelectedToSpamList();
        ASSERT_TRUE(dialogs.spamOffered);
        EXPECT_EQ((*dialogs.spamOffered)[0], u"Spam Sender <offer@spam.example>"_s);
        // Slot 4 carries the body text here, while the reject list gets the Received field in it.
        EXPECT_EQ((*dialogs.spamOffered)[4], c.offered);
    }
}

TEST_F(FilterListCommands, ALongAddressIsNoBodyText)
{
    // 7 + 120 + 9 = 136 characters. An over-long address is dropped whole, unlike a long
    // selection, which is cut to 100.
    const QString longUrl = u"http://"_s + QString(120, u'x') + u".example/"_s;
    EXPECT_EQ(SpamListBodyText({}, u"see "_s + longUrl + u" now"_s), QString());
    EXPECT_EQ(SpamListBodyText({}, u"no address at all"_s), QString());
}

TEST_F(FilterListCommands, TheSpamListTakesTheSelectionToTheTrashOnlyWhenItShould)
{
    struct Case {
        const char* name;
        int answer;
        int toTrashSetting;
        QString folder;
        int trashed;
    };
    // The first case meets every condition; each of the others breaks just one of them.
    for (const Case& c : {Case{"OK, switch on", 1, 1, kInbox, 1}, Case{"cancelled", 0, 1, kInbox, 0},
                          Case{"switch off", 1, 0, kInbox, 0}, Case{"the trash shown", 1, 1, kTrash, 0}}) {
        SCOPED_TRACE(c.name);
        dialogs.answer = c.answer;
        ToTrashCurrentSelected = c.toTrashSetting;
        targets.folder = c.folder;
        // The fake only counts upwards, so the count starts again for each case.
        targets.trashed = 0;
        frame->OnAddSelectedToSpamList();
        EXPECT_EQ(targets.trashed, c.trashed);
    }
}

}  // namespace
