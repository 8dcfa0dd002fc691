// The list's commands on its selection: marks and their count, reply kinds, select all with the
// selection count, the senders handed to the address book, rereading through its dialog, and the
// find over the listed messages (a dot searched in the stored, dot-stuffed form).

#include "reg_list_reload_fixture.h"

#include "foundation/frame_settings.h"
#include "platform/beep.h"
#include "resources/string_ids.h"
#include "views/list/message_list_model.h"
#include "views/reg_list_test_access.h"
#include "extensions/macro_flags.h"
#include "foundation/message_box.h"
#include "shell/frame_services.h"
#include "mail/account_flags.h"
#include "mail/mail_manager.h"
#include "rules/search/find_replace_maneger_a.h"
#include "support/current_account_guard.h"
#include "transport/account_file.h"
#include "views/list/list_window_services.h"

#include <QItemSelectionModel>

namespace {

// The beep hook is a plain function with no object behind it, so the count lives at file scope.
// SetUp sets it back to 0, which lets a test expect an exact number of refusals.
int commandBeeps = 0;
void CountCommandBeep()
{
    ++commandBeeps;
}

// What the commands hand on: server flags, address-book pairs, found messages, the rereading
// dialog's answer and what was stored again.
class CommandNeighbours : public FixedFolderProperties {
public:
    // Zero means that no mark number stands for the server's flag. A test that sets 4 makes mark 4
    // the flagged one, and GetItemReadState then adds the flagged bit to a message carrying it.
    int flaggedMark = 0;
    QStringList bookNames;
    QStringList bookAddresses;
    int bookCalls = 0;
    struct Found {
        QString text;
        int item = -1;
        QString pattern;
        bool forward = true;
    };
    // Show empties this vector, and tests that run several finds on one folder clear it before
    // each find. The other records here pile up for the whole test, so counts such as bookCalls
    // are totals.
    std::vector<Found> found;
    bool dialogAccepts = true;
    int dialogScope = 0;
    int dialogCharset = 0;
    // Holds what the dialog was opened with, taken before the answer overwrites it. The start
    // value -1, -1 differs from the pair the reread test expects, so a dialog that never ran
    // cannot pass for one that did.
    std::pair<int, int> dialogGiven{-1, -1};
    QStringList storedTexts;
    QStringList storedFolders;
    QStringList importedSources;
    QList<int> fontHeights;  // -1: the view's own font

    void ApplyReadingViewFont(const LogFontRecord* font, const QString&) override
    {
        fontHeights.append(font ? font->height : -1);
    }

    int ImapFlaggedMarkNumber() override { return flaggedMark; }
    void AddAddressToBook(const QStringList& names, const QStringList& addresses) override
    {
        ++bookCalls;
        bookNames = names;
        bookAddresses = addresses;
    }
    void ShowFoundMessage(const QString& text, int, const QString&, int item, const QString&, const QString& pattern,
                          bool forward) override
    {
        found.push_back({text, item, pattern, forward});
    }
    // Both pointers carry values in and out. The incoming pair is recorded first; on a refusal the
    // function returns before writing, so the caller's values stay as they were, as with a
    // cancelled dialog.
    bool RunRereadDialog(int* scope, int* charset) override
    {
        dialogGiven = {*scope, *charset};
        if (!dialogAccepts)
            return false;
        *scope = dialogScope;
        *charset = dialogCharset;
        return true;
    }
    bool ImportSourceFile(const QString& path, const QString&, int) override
    {
        importedSources.append(path);
        return true;
    }
    bool StoreAsReceived(const QString& text, const QString& folder) override
    {
        storedTexts.append(text);
        storedFolders.append(folder);
        return true;
    }
};

// The tests fill this by position, as in {text, 0, 0x41} for mark 0 and reply state 0x41. The
// order of the fields is therefore part of every test's data: a new field belongs at the end, with
// a default.
struct StoredMail {
    QString text;  // as the ".mbx" holds it: dot-stuffed
    int mark = 0;
    quint8 replyState = 0;
    QString from = u"sender@example.jp"_s;
    bool unread = false;
};

// Each test gets a fresh fixture object, so the recorder and the scoped settings below start anew
// every time. Show must run before Select or a command, because it fills the list and sets the
// folder that StatusColumn reads.
class ListCommandsTest : public ListFixture {
protected:
    void SetUp() override
    {
        ListFixture::SetUp();
        // With this at 0 the list runs oldest first, so row n shows item n. Many tests use the
        // same number for both and would check the wrong message under the other order.
        NewItemOnTop = 0;
        // Comes after the base SetUp so that this recorder is the one the list talks to from here
        // on.
        SetListNeighbours(&commands);
        previousBeep_ = platform::SetRefusalBeep(CountCommandBeep);
        commandBeeps = 0;
    }
    void TearDown() override
    {
        platform::SetRefusalBeep(previousBeep_);
        ListFixture::TearDown();
    }

    // The folder's three files, written here as the store writes them.
    void Show(const std::vector<StoredMail>& mails, const QString& name = u"受信"_s)
    {
        folder = Folder(name);
        QString mailbox;
        QString status;
        QString index;
        // Every message goes to three places in the same turn: eight lines to the index, one line
        // to the status and its text to the mailbox. Message i must have the same position in all
        // of them, since the records carry no number of their own.
        for (size_t i = 0; i < mails.size(); ++i) {
            const StoredMail& mail = mails[i];
            // Offset and length are bytes while size() counts UTF-16 units, hence the doubling.
            // The offset is taken before this message's text is appended. A first text of 17 units
            // gives the record "0", "34", and the second record then starts at "34".
            index += QString::number(mailbox.size() * 2) + u"\r\n"_s + QString::number(mail.text.size() * 2) + u"\r\n"_s
                     + mail.from + u"\r\nreader@example.jp\r\n件名"_s + QString::number(i)
                     + u"\r\n1700000000\r\n00\r\n<m"_s + QString::number(i) + u"@example.jp>\x01\x01\r\n"_s;
            // The reply character: the kind's digit with the two thread bits above it.
            const QChar reply(char16_t((u'0' + (mail.replyState & 0x0F)) | (mail.replyState & 0xC0)));
            // Character 1 is the read digit, 3 the mark and 4 the reply character, so a mark must
            // be a single digit or the reply would slide out of place. Reply state 0x41 becomes
            // 0x31 with 0x40 set, which is 0x71; kinds up to 0x0F end at 0x3F and never touch the
            // thread bits.
            status += (mail.unread ? u"100"_s : u"110"_s) + QString::number(mail.mark) + reply + u"\r\n"_s;
            mailbox += mail.text;
        }
        ASSERT_TRUE(WriteBytes(GetMailboxPath(folder), Utf16(mailbox)));
        WriteFolder(folder, status, index);
        // The list reads the folder from disk, so all three files have to be written before this
        // call.
        list->Reload(folder, true);
        // A failed ASSERT leaves only this helper; the calling test goes on with its next
        // statement.
        ASSERT_EQ(list->GetRowCount(), int(mails.size()));
        commands.found.clear();
    }
    void Select(const std::vector<int>& rows)
    {
        // The rows are added one by one to an emptied selection, and each also becomes the current
        // row. The last number given therefore ends up with the focus, which is where
        // FindInMessages starts.
        list->selectionModel()->clearSelection();
        for (const int row : rows)
            list->selectionModel()->setCurrentIndex(list->ListModel()->index(row, CRegList::kSubjectColumn),
                                                    QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }
    // Status character n of every message, as the ".ctx" on disk holds it.
    QString StatusColumn(int n) const
    {
        // Reads the file and not the list, so a command that changed only the list in memory would
        // show here. The result has one character per message in file order: "3303" means that
        // message 2 alone has mark 0.
        QString column;
        for (const QString& line : ReadUtf16Le(folder).split(u"\r\n"_s, Qt::SkipEmptyParts))
            column += line.mid(n, 1);
        return column;
    }

    CommandNeighbours commands;
    QString folder;
    // These guards give every test the same starting settings and put the old values back when the
    // fixture goes. Tests may therefore assign to the globals directly, as the find tests do with
    // FindRound and RegulateViewHeader.
    const ScopedSetting<int> headerMode_{RegulateViewHeader, 1};
    const ScopedSetting<int> viewByEuc_{ViewByEuc, 0};
    const ScopedSetting<int> findRound_{FindRound, 1};
    const ScopedSetting<int> rereadType_{RereadType, 0};
    const ScopedSetting<int> rereadAcs_{RereadAcs, 0};
    const ScopedSetting<int> countSuppressed_{SelectionCountSuppressed, 0};
    const ScopedSetting<int> countShown_{SelectionCountShown, 0};
    platform::RefusalBeepFunction previousBeep_ = nullptr;
};

// Fourteen characters of header and blank line come before the body. The body is taken as stored,
// so a line of one dot has to be passed as two.
QString CommandMail(const QString& body)
{
    return u"Subject: x\r\n\r\n"_s + body;
}

// The count must move by the messages that change between marked and unmarked, not by the rows
// selected. In the first case three rows are selected but one already has mark 2, so the count
// goes from 1 to 3 and not to 4.
TEST_F(ListCommandsTest, MarksFollowTheSelectionAndTheMarkedCount)
{
    struct Case {
        const char* name;
        std::vector<int> before;
        std::vector<int> rows;
        int mark;
        QString after;  // status character 3 of each message
        int count;
        int flaggedMark = 0;
    };
    // A local folder: the flagged mark stays a mark of this folder's files.
    const Case cases[] = {
        {"mark 3 on two unmarked and a marked one", {0, 0, 0, 2}, {0, 1, 3}, 3, u"3303"_s, 3},
        {"taking the mark off lowers by the marked ones", {1, 0, 5, 2}, {0, 1, 2}, 0, u"0002"_s, 1},
        {"another mark over a mark counts nothing", {1, 1}, {0}, 8, u"81"_s, 2},
        {"the flagged mark in a local folder", {0, 0}, {1}, 4, u"04"_s, 1, 4},
    };
    for (const Case& c : cases) {
        std::vector<StoredMail> mails;
        for (const int mark : c.before)
            mails.push_back({CommandMail(u"本文\r\n"_s), mark});
        Show(mails);
        commands.flaggedMark = c.flaggedMark;
        Select(c.rows);
        // Emptied before the command so that a number found in the pane afterwards was written by
        // this command and not by Show or the case before.
        frame->SetPaneTextNow(OverwritePaneId, QString());

        list->SetMarkOfSelected(c.mark);

        EXPECT_EQ(StatusColumn(3), c.after) << c.name;
        EXPECT_EQ(list->MarkedCount(), c.count) << c.name;
        EXPECT_EQ(Pane(OverwritePaneId).trimmed(), QString::number(c.count)) << c.name;
    }
}

// The command number carries the mark: ID_MARK_FIRST stands for mark 1, so ID_MARK_FIRST + 4 sets
// mark 5.
TEST_F(ListCommandsTest, MarkCommandsReachTheList)
{
    Show({{CommandMail(u"一\r\n"_s)}, {CommandMail(u"二\r\n"_s)}});
    Select({1});
    EXPECT_TRUE(list->IsListCommandEnabled(CRegList::ID_MARK_FIRST + 4));
    EXPECT_TRUE(list->OnListCommand(CRegList::ID_MARK_FIRST + 4));
    EXPECT_EQ(StatusColumn(3), u"05"_s);
    EXPECT_TRUE(list->OnListCommand(CRegList::ID_MARK_CLEAR));
    EXPECT_EQ(StatusColumn(3), u"00"_s);
    // Commands that work on selected messages are disabled without a selection. Select all needs
    // none and has to stay enabled.
    list->selectionModel()->clearSelection();
    EXPECT_FALSE(list->IsListCommandEnabled(CRegList::ID_MARK_CLEAR));
    EXPECT_FALSE(list->IsListCommandEnabled(CRegList::ID_REPLY_KIND_CLEAR));
    EXPECT_FALSE(list->IsListCommandEnabled(CRegList::ID_REREAD));
    EXPECT_TRUE(list->IsListCommandEnabled(CRegList::ID_SELECT_ALL));
}

// The low four bits hold the reply kind and the top two belong to the thread view. Setting a kind
// replaces the low part only: 0x41 with the second kind command becomes 0x42, and clearing 0xC3
// leaves 0xC0. Writing the whole byte would lose the thread's state.
TEST_F(ListCommandsTest, ReplyKindsKeepTheThreadBits)
{
    struct Case {
        const char* name;
        quint8 before;
        int command;
        quint8 after;
    };
    const Case cases[] = {
        {"forwarded over replied in a closed thread", 0x41, CRegList::ID_REPLY_KIND_FIRST + 1, 0x42},
        {"replied on nothing", 0x00, CRegList::ID_REPLY_KIND_FIRST, 0x01},
        {"kind 4", 0x80, CRegList::ID_REPLY_KIND_LAST, 0x84},
        {"taken off, both bits kept", 0xC3, CRegList::ID_REPLY_KIND_CLEAR, 0xC0},
    };
    for (const Case& c : cases) {
        Show({{CommandMail(u"本文\r\n"_s), 0, c.before}, {CommandMail(u"他\r\n"_s), 0, 0x02}});
        Select({0});
        ASSERT_TRUE(list->OnListCommand(c.command)) << c.name;
        EXPECT_EQ(list->Items()[0].replyState, c.after) << c.name;
        // The second message is not selected, so its state of 0x02 shows that the command kept to
        // the selection.
        EXPECT_EQ(list->Items()[1].replyState, 0x02) << c.name;
        // What the status file holds reads back the same.
        list->Reload(folder, true);
        EXPECT_EQ(list->Items()[0].replyState, c.after) << c.name;
    }
}

// SelectionCountShown records that the status text now showing is the selection count. Select all
// sets it together with the text, and narrowing the selection to one row clears both.
TEST_F(ListCommandsTest, SelectAllShowsTheCountOnceAndOneRowTakesItAway)
{
    Show({{CommandMail(u"一\r\n"_s)}, {CommandMail(u"二\r\n"_s)}, {CommandMail(u"三\r\n"_s)}});
    ASSERT_TRUE(list->OnListCommand(CRegList::ID_SELECT_ALL));
    EXPECT_EQ(list->GetSelectedCount(), 3);
    EXPECT_EQ(frame->StatusText(), u"選択中のメッセージ数 : 3"_s);
    EXPECT_EQ(SelectionCountShown, 1);

    Select({1});
    EXPECT_EQ(frame->StatusText(), QString());
    EXPECT_EQ(SelectionCountShown, 0);
}

// Names and addresses go out as two parallel lists, so a sender without an address is left out of
// both. Three senders give two pairs here, and the bare address gets an empty name to keep the
// positions matched.
TEST_F(ListCommandsTest, SendersGoToTheAddressBookAsNameAndAddress)
{
    Show({{CommandMail(u"一\r\n"_s), 0, 0, u"山田 太郎 <taro@example.jp>"_s},
          {CommandMail(u"二\r\n"_s), 0, 0, u"plainword"_s},
          {CommandMail(u"三\r\n"_s), 0, 0, u"only@example.jp"_s}});
    Select({0, 1, 2});
    ASSERT_TRUE(list->IsListCommandEnabled(CRegList::ID_REGISTER_SENDERS));
    list->OnListCommand(CRegList::ID_REGISTER_SENDERS);
    ASSERT_EQ(commands.bookCalls, 1);
    EXPECT_EQ(commands.bookAddresses, (QStringList{u"taro@example.jp"_s, u"only@example.jp"_s}));
    EXPECT_EQ(commands.bookNames, (QStringList{u"山田 太郎"_s, QString()}));

    // Nothing to register: the book is not opened.
    Select({1});
    list->RegisterSendersInAddressBook();
    EXPECT_EQ(commands.bookCalls, 1);
}

TEST_F(ListCommandsTest, RereadRunsWhatTheDialogChoseAndKeepsTheChoice)
{
    Show({{CommandMail(u"本文\r\n..\r\n終わり\r\n"_s)}, {CommandMail(u"二\r\n"_s)}});
    Select({0});
    // These two are what the dialog must be offered. They differ from each other, so swapped
    // arguments would show in dialogGiven.
    RereadType = 0;
    RereadAcs = 2;

    // Cancel: nothing stored, the settings as they were.
    commands.dialogAccepts = false;
    list->OnListCommand(CRegList::ID_REREAD);
    EXPECT_EQ(commands.dialogGiven, std::make_pair(0, 2));
    EXPECT_TRUE(commands.storedTexts.isEmpty());
    EXPECT_EQ(RereadType, 0);

    // The body: the text is stored again as received, its dot-stuffing undone.
    commands.dialogAccepts = true;
    commands.dialogScope = 1;
    commands.dialogCharset = 4;
    // The cancelled run before this stored nothing, so the single text expected below comes from
    // this run alone. The stored ".." line must come out as "." because the text is stored again
    // as if it had just been received.
    list->OnListCommand(CRegList::ID_REREAD);
    EXPECT_EQ(RereadType, 1);
    EXPECT_EQ(RereadAcs, 4);
    ASSERT_EQ(commands.storedTexts.size(), 1);
    EXPECT_EQ(commands.storedTexts[0], CommandMail(u"本文\r\n.\r\n終わり\r\n"_s));
    EXPECT_EQ(commands.storedFolders[0], folder);
    // The flag must be back at 0 once the rereading is over.
    EXPECT_EQ(RestoringFlag, 0);

    // Two rows: no rereading at all.
    Select({0, 1});
    EXPECT_FALSE(list->IsListCommandEnabled(CRegList::ID_REREAD));
}

TEST_F(ListCommandsTest, RereadFromTheSourceWaitsForTransfersAndNeedsALoggedSource)
{
    Show({{CommandMail(u"本文\r\n"_s)}});
    Select({0});
    // A transfer may be storing into the folder: refused.
    CommunicatingFlag = 1;
    list->RereadFromSource();
    EXPECT_EQ(commandBeeps, 1);
    CommunicatingFlag = 0;
    // No receive log names the message's source: nothing to import.
    list->RereadFromSource();
    EXPECT_TRUE(commands.importedSources.isEmpty());
    EXPECT_EQ(RereadingFlag, 0);
}

// The text has no blank line to end a header, so it cannot be taken as a received message. The
// command refuses it with one beep and must not store anything.
TEST_F(ListCommandsTest, RereadAsReceivedBeepsAtATextWithoutHeader)
{
    Show({{u"no header at all"_s}});
    Select({0});
    list->RereadAsReceived();
    EXPECT_TRUE(commands.storedTexts.isEmpty());
    EXPECT_EQ(commandBeeps, 1);
}

// The search begins at the row next to the focused one and reaches the focused row only after
// going all the way round. Row 3 holds the first word of row 0 as well, yet a forward search from
// row 3 wraps to row 0, and finds nothing when wrapping is off.
TEST_F(ListCommandsTest, FindGoesFromTheFocusedRowAndWrapsAsSet)
{
    Show({{CommandMail(u"打ち合わせの件\r\n"_s)},
          {CommandMail(u"一行目\r\n..\r\n"_s)},
          {CommandMail(u"日程表を添付します\r\n"_s)},
          {CommandMail(u"打ち合わせの日程表\r\n"_s)}});
    struct Case {
        const char* name;
        QString text;
        bool forward;
        int from;
        int round;
        int foundRow;  // -1: not found
    };
    const Case cases[] = {
        {"forward to the next holder", u"日程表"_s, true, 0, 1, 2},
        {"forward past the end wraps", u"打ち合わせ"_s, true, 3, 1, 0},
        {"forward past the end stops without wrapping", u"打ち合わせ"_s, true, 3, 0, -1},
        {"backward wraps to the last row", u"日程表"_s, false, 0, 1, 3},
        {"backward without wrapping finds nothing", u"日程表"_s, false, 0, 0, -1},
        {"the focused row itself comes last", u"一行目"_s, true, 1, 1, 1},
        {"a lone dot pair is searched stuffed", u".."_s, true, 0, 1, 1},
        {"nothing holds it", u"見つからない"_s, true, 0, 1, -1},
    };
    for (const Case& c : cases) {
        FindRound = c.round;
        // Sets the starting point as well as the selection: the row given here becomes the current
        // one.
        Select({c.from});
        commands.found.clear();
        const bool found = list->FindInMessages(c.text, c.forward, 0);
        EXPECT_EQ(found, c.foundRow >= 0) << c.name;
        if (c.foundRow < 0) {
            EXPECT_TRUE(commands.found.empty()) << c.name;
            // A search without a result must leave the selection where it was.
            EXPECT_EQ(list->GetNextSelectedRow(-1), c.from) << c.name;
            continue;
        }
        EXPECT_EQ(list->GetSelectedCount(), 1) << c.name;
        EXPECT_EQ(list->GetNextSelectedRow(-1), c.foundRow) << c.name;
        ASSERT_EQ(commands.found.size(), 1u) << c.name;
        // The view is handed the item number, not the row. The two agree in this order of the
        // list, but the conversion keeps the check right for any order.
        EXPECT_EQ(commands.found[0].item, list->RowToItem(c.foundRow)) << c.name;
        EXPECT_EQ(commands.found[0].pattern, c.text) << c.name;
        EXPECT_EQ(commands.found[0].forward, c.forward) << c.name;
    }
}

// The text searched for decides which form of the message is used. Text with two dots in a row, or
// with a dot right after a CR LF pair, is compared with the stored form; other text is compared
// with the message as read.
TEST_F(ListCommandsTest, DotsAreSearchedInTheStoredFormAndOtherTextsInTheShownForm)
{
    // Stored: a line of one dot is kept as two.
    Show({{CommandMail(u"a\r\n..\r\nb\r\n"_s)}, {CommandMail(u"a.b\r\n"_s)}});
    EXPECT_TRUE(list->SearchRowForText(0, u".."_s, true, 0, true));
    EXPECT_TRUE(list->SearchRowForText(0, u"\r\n..\r\n"_s, true, 0, true));
    EXPECT_FALSE(list->SearchRowForText(1, u".."_s, true, 0, true));
    // A dot after a line break is about the stored form too: the stuffed line does not match.
    EXPECT_FALSE(list->SearchRowForText(0, u"a\r\n.\r\nb"_s, true, 0, true));
    // Any other text sees the message as read: the stuffing undone.
    EXPECT_TRUE(list->SearchRowForText(0, u"\n.\r"_s, true, 0, true));
    // A bare line feed before the dots does not count as the line break that selects the stored
    // form. The message as read has a single dot on that line, so two dots do not match.
    EXPECT_FALSE(list->SearchRowForText(0, u"\n..\r"_s, true, 0, true));
    // The case of letters counts only when asked.
    EXPECT_TRUE(list->SearchRowForText(1, u"A.B"_s, true, 0, true));
    // The same text matched just above without the flag, so only the case of the letters can make
    // this fail.
    EXPECT_FALSE(list->SearchRowForText(1, u"A.B"_s, true, CRegList::kFindMatchCase, true));
    // SearchRowForText only answers whether the row holds the text. Showing the message is left to
    // FindInMessages.
    EXPECT_TRUE(commands.found.empty());
}

// Unless the whole header is shown, a find sees the view's header summary and the body: a text in
// a field the summary leaves out is not found, one in a shown field is, also when it runs on into
// the body. A regular expression whose first character is in no header still finds the summary.
TEST_F(ListCommandsTest, TheFindSeesTheHeaderAsTheViewShowsIt)
{
    // Each searched word has its own place: row 0 has one word in the subject and another in
    // X-Note, row 1 has that second word in the body, and row 2 has a third word in X-Note only.
    // The row found thus tells which part of the message was searched.
    Show({{u"Subject: 見積書の件\r\nX-Note: 請求書\r\n\r\n本文です\r\n"_s},
          {u"Subject: x\r\n\r\n請求書を送ります\r\n"_s},
          {u"Subject: y\r\nX-Note: 納品書\r\n\r\n..\r\n納品の日程\r\n"_s}});
    CFindReplaceManegerA& engine = TheFindReplaceManegerA();
    // The search engine is shared by the whole program, so its regular expression switch is kept
    // here and put back at the end of the test.
    const ScopedSetting<quint16> regularExpression(engine.regularExpression);
    struct Case {
        const char* name;
        QString text;
        int headerMode;  // RegulateViewHeader
        quint16 regex;
        int foundRow;  // from the top, forward, without wrapping; -1: not found
    };
    const Case cases[] = {
        {"a shown field", u"見積書"_s, 0, 0, 0},
        {"a field the summary leaves out", u"請求書"_s, 0, 0, 1},
        {"the same field with the whole header shown", u"請求書"_s, 1, 0, 0},
        {"from the summary on into the body", u"見積書の件\r\n\r\n本文"_s, 0, 0, 0},
        {"a first character in no header", u"本文です"_s, 0, 0, 0},
        {"only a left-out field holds it", u"納品書"_s, 0, 0, -1},
        {"a body behind a stuffed line", u"納品の日程"_s, 0, 0, 2},
        {"a regular expression over the summary", u"[見]積書"_s, 0, 1, 0},
        {"a regular expression over a left-out field", u"[納]品書"_s, 0, 1, -1},
    };
    const ScopedSetting<int> round(FindRound, 0);
    for (const Case& c : cases) {
        RegulateViewHeader = c.headerMode;
        engine.regularExpression = c.regex;
        list->selectionModel()->clearSelection();
        // Clearing the selection does not move the current row. Without an invalid current index
        // the next search would start from the row found in the previous case instead of from the
        // top.
        list->selectionModel()->setCurrentIndex({}, QItemSelectionModel::NoUpdate);
        commands.found.clear();
        const bool found = list->FindInMessages(c.text, true, 0);
        EXPECT_EQ(found, c.foundRow >= 0) << c.name;
        if (found) {
            EXPECT_EQ(list->GetNextSelectedRow(-1), c.foundRow) << c.name;
        }
        // A single row's search agrees with the search over the list.
        for (int row = 0; row < 3; ++row) {
            const bool rowHolds = list->SearchRowForText(row, c.text, true, 0, true);
            if (c.foundRow >= 0 && row < c.foundRow) {
                EXPECT_FALSE(rowHolds) << c.name << " row " << row;
            }
            if (row == c.foundRow) {
                EXPECT_TRUE(rowHolds) << c.name;
            }
        }
    }
}

}  // namespace

TEST_F(ListCommandsTest, FindOpensAClosedThreadThatHidesAMatch)
{
    // Item 0 heads replies 1 and 2; item 3 stands alone. Only reply 2 holds the text.
    Show({{CommandMail(u"打ち合わせの件\r\n"_s)},
          {CommandMail(u"出席します\r\n"_s)},
          {CommandMail(u"日程表を添付します\r\n"_s)},
          {CommandMail(u"別の話\r\n"_s)}});
    const ScopedSetting<int> threads(ThreadViewFlag, 1);
    // Depth 0 starts a thread and greater depths hang below it, so items 0 to 2 form one thread
    // and item 3 another. Depth and row are written straight into the records, because the test
    // mails have no reply headers to build a thread from.
    const int depths[] = {0, 1, 2, 0};
    for (int item = 0; item < 4; ++item) {
        list->MutableItem(item)->threadDepth = quint8(depths[item]);
        list->MutableItem(item)->row = decltype(MessageListRecord::row)(item);
    }
    const std::vector<int> order{0, 1, 2, 3};
    // Has to follow the loop above, so that the order is set on records that already have their
    // depths and rows.
    RegListTestAccess::SetThreadOrder(*list, order);
    struct Case {
        const char* name;
        QString text;
        bool forward;
        int foundItem;  // -1: not found, the thread stays closed
    };
    const Case cases[] = {
        {"forward into the hidden reply", u"日程表"_s, true, 2},
        {"backward from below reaches the last hidden reply first", u"日程表"_s, false, 2},
        {"a text only the head holds leaves the thread closed", u"打ち合わせ"_s, true, 0},
        {"a text no message holds", u"見つからない"_s, true, -1},
    };
    for (const Case& c : cases) {
        list->CloseThread(0);
        ASSERT_EQ(list->GetRowCount(), 2) << c.name;
        // With the thread closed the two rows show items 0 and 3, so row 1 is item 3. A forward
        // search starts below the thread and comes to it only by wrapping, which the fixture's
        // FindRound of 1 allows.
        Select({1});
        const bool found = list->FindInMessages(c.text, c.forward, 0);
        EXPECT_EQ(found, c.foundItem >= 0) << c.name;
        // Item 0 is the head and stays visible in a closed thread, so finding it needs no opening.
        // Only a hidden reply, which has a number above 0 in these cases, makes the list grow from
        // 2 rows to 4.
        const bool opened = c.foundItem > 0;
        EXPECT_EQ(list->GetRowCount(), opened ? 4 : 2) << c.name;
        if (found) {
            // Compared by item because rows shift when the thread opens: item 3 is at row 1 while
            // it is closed and at row 3 afterwards.
            EXPECT_EQ(list->RowToItem(list->GetNextSelectedRow(-1)), c.foundItem) << c.name;
        }
        // Two of the cases leave the thread closed. Opening it here gives CloseThread at the top
        // of the loop the same starting state each time.
        list->OpenThread(0);
    }
}

namespace {

TEST_F(ListCommandsTest, FirstUnreadInRowOrderIsSelectedAlone)
{
    Show({{CommandMail(u"一\r\n"_s)},
          {CommandMail(u"二\r\n"_s), 0, 0, u"a@example.jp"_s, true},
          {CommandMail(u"三\r\n"_s), 0, 0, u"a@example.jp"_s, true}});
    // Oldest first: row order is item order, so row 1 is the first unread row.
    Select({0, 2});
    list->SelectFirstUnread();
    EXPECT_EQ(list->GetSelectedCount(), 1);
    EXPECT_EQ(list->GetNextSelectedRow(-1), 1);

    Show({{CommandMail(u"一\r\n"_s)}, {CommandMail(u"二\r\n"_s)}});
    Select({1});
    // With every message read there is nothing to select, and the old selection is dropped instead
    // of kept.
    list->SelectFirstUnread();
    EXPECT_EQ(list->GetSelectedCount(), 0);
}

// In the trash both Yes and No end with the message deleted; only Cancel keeps it. In other
// folders the key deletes without asking.
TEST_F(ListCommandsTest, DeleteKeyAsksOnlyInTheTrashAndCancelKeepsEverything)
{
    const ScopedSetting<AccountFolderSet> folders(CurrentFolderSet);
    CurrentFolderSet.trash = Folder(u"ごみ箱"_s);
    struct Case {
        const char* name;
        QString folderName;
        int answer;  // 0: no question expected
        bool deleted;
    };
    const Case cases[] = {
        {"trash, Cancel", u"ごみ箱"_s, IDCANCEL, false},
        {"trash, Yes", u"ごみ箱"_s, IDYES, true},
        {"trash, No", u"ごみ箱"_s, IDNO, true},
        {"inbox: no question", u"受信"_s, 0, true},
    };
    for (const Case& c : cases) {
        Show({{CommandMail(u"一\r\n"_s)}, {CommandMail(u"二\r\n"_s)}}, c.folderName);
        Select({0});
        // The count of message boxes runs on through all the cases, so each case looks at the
        // difference.
        const int asked = modal.count();
        // An answer is queued only where a question is expected. One left over from the inbox case
        // would answer some later question instead.
        if (c.answer != 0)
            modal.queueAnswer(c.answer);
        list->OnDeleteKey();
        // An ASSERT, because the checks below take the last text and flags and need at least one
        // box to have been shown.
        ASSERT_EQ(modal.count() - asked, c.answer != 0 ? 1 : 0) << c.name;
        if (c.answer != 0) {
            EXPECT_TRUE(modal.texts().last().startsWith(u"選択中のメッセージを完全に"_s)) << c.name;
            // The third button of a Yes, No and Cancel box is Cancel, so pressing Enter without
            // reading keeps the message.
            EXPECT_EQ(modal.flags().last(), unsigned(MB_YESNOCANCEL | MB_ICONQUESTION | MB_DEFBUTTON3)) << c.name;
        }
        EXPECT_EQ(list->IsValidItem(0), !c.deleted) << c.name;
        EXPECT_TRUE(list->IsValidItem(1)) << c.name;
    }
    // With nothing selected the key does nothing.
    Show({{CommandMail(u"一\r\n"_s)}}, u"ごみ箱"_s);
    list->selectionModel()->clearSelection();
    const int asked = modal.count();
    list->OnDeleteKey();
    EXPECT_EQ(modal.count(), asked);
    EXPECT_TRUE(list->IsValidItem(0));
}

// A played command leaves its two arguments in the shared player record and, if it is a list
// command, also runs it. 70000 does not fit in 16 bits, so the value must be kept in a wider field
// than a word.
TEST_F(ListCommandsTest, PlayedListCommandsRunWithTheirArguments)
{
    Show({{CommandMail(u"一\r\n"_s)}, {CommandMail(u"二\r\n"_s)}});
    Select({1});
    const ScopedSetting<MacroPlayerArguments> arguments(TheMacroPlayerArguments());
    EXPECT_EQ(list->PlayListCommand(kRecordListCommand, CRegList::ID_MARK_FIRST + 2, 7, 70000), 1);
    EXPECT_EQ(StatusColumn(3), u"03"_s);
    EXPECT_EQ(TheMacroPlayerArguments().word, 7);
    EXPECT_EQ(TheMacroPlayerArguments().value, 70000u);
    // Another kind only leaves its arguments.
    EXPECT_EQ(list->PlayListCommand(kRecordCommand, CRegList::ID_MARK_CLEAR, 1, 2), 1);
    EXPECT_EQ(StatusColumn(3), u"03"_s);
    EXPECT_EQ(TheMacroPlayerArguments().value, 2u);
    // A sort command of the list's menu.
    EXPECT_EQ(list->PlayListCommand(kRecordListCommand, CRegList::ID_SORT_BY_MARK, 0, 0), 1);
    EXPECT_EQ(CurrentSortKey, kSortByMarkKey);
}

// The mark is set through the mail manager by folder, item number and message id. The number alone
// is not enough: when the id at that position differs, the item keeps its old state.
TEST_F(ListCommandsTest, ASentReplyMarksTheShownRowAndAStatusWriteKeepsIt)
{
    // Offers this list's services while the test runs, since the calls below go to the mail
    // manager and not to the list.
    const ListWindowServicesScope services(list.get());
    const ScopedSetting<int> modify(ModifyListIcon, 1);
    struct Case {
        const char* name;
        int kind;
        int item;
        QString id;
        bool modifyIcon;
        quint8 after;
    };
    const Case cases[] = {
        {"replied", 1, 0, u"<m0@example.jp>"_s, true, 0x41},
        {"forwarded over replied", 2, 1, u"<m1@example.jp>"_s, true, 0x02},
        {"the number now names another message", 1, 0, u"<m1@example.jp>"_s, true, 0x40},
        {"not a reply kind", 3, 0, u"<m0@example.jp>"_s, true, 0x40},
        {"icons are not updated", 1, 0, u"<m0@example.jp>"_s, false, 0x40},
    };
    for (const Case& c : cases) {
        // Written anew for every case, so item 0 always starts with a thread bit and no kind, and
        // item 1 with kind 1 and no thread bit.
        Show({{CommandMail(u"一\r\n"_s), 0, 0x40}, {CommandMail(u"二\r\n"_s), 0, 0x01}});
        ModifyListIcon = c.modifyIcon ? 1 : 0;
        TheMailManager().SetMessageReplyMark(c.kind, folder, c.item, c.id);
        EXPECT_EQ(list->Items()[c.item].replyState, c.after) << c.name;
        // A later write of the list's status keeps the new kind: the list holds it.
        list->SetStatusDirty(true);
        list->SaveStatusFile(folder);
        list->Reload(folder, true);
        EXPECT_EQ(list->Items()[c.item].replyState, c.after) << c.name;
    }

    // A folder not on show: its status file takes the mark; the shown list is left alone.
    Show({{CommandMail(u"一\r\n"_s)}}, u"送信"_s);
    // Copied because the next Show replaces the folder member with the path of the inbox.
    const QString sent = folder;
    Show({{CommandMail(u"二\r\n"_s)}});
    ModifyListIcon = 1;
    TheMailManager().SetMessageReplyMark(2, sent, 0, u"<m0@example.jp>"_s);
    // Show numbers its ids from 0, so both folders have a message 0 with the same id. Only the
    // folder path tells them apart, and a mark set by number and id alone would land in the shown
    // list.
    EXPECT_EQ(list->Items()[0].replyState, 0);
    EXPECT_EQ(TheMailManager().GetReplyKindChar(TheMailManager().ReadFolderStatus(sent), 0), 2);
}

TEST_F(ListCommandsTest, ReadingFontFollowsTheMessageCharset)
{
    const CurrentAccountGuard account;
    DefaultAccountOptions.charsetFonts[0].enabled = 1;
    DefaultAccountOptions.charsetFonts[0].font.height = 21;
    // Slot 2 gets a height but is not enabled by this test. A 23 among the recorded heights would
    // mean that the enabled switch was passed over.
    DefaultAccountOptions.charsetFonts[2].font.height = 23;
    const QString iso2022 = u"Content-Type: text/plain; charset=ISO-2022-JP\r\n\r\n"_s;
    const QString latin1 = u"Content-Type: text/plain; charset=iso-8859-1\r\n\r\n"_s;

    list->ApplyCharsetFont(iso2022);
    // While the switch is off the view is not touched at all. Once it is on, a charset without an
    // enabled font calls for the view's own font, recorded as -1.
    EXPECT_TRUE(commands.fontHeights.isEmpty());  // the switch is off
    DefaultAccountOptions.switchFontByCharset = 1;
    list->ApplyCharsetFont(iso2022);
    list->ApplyCharsetFont(latin1);  // its class has no font of its own
    list->ApplyCharsetFont(u"Content-Type: text/plain; charset=utf-8\r\n\r\n"_s);
    EXPECT_EQ(commands.fontHeights, (QList<int>{21, -1, -1}));
}

// The group folders of the current news account: "<account>/ニュース/<group>.ctx".
class CrossPostTest : public ListCommandsTest {
protected:
    void SetUp() override
    {
        ListCommandsTest::SetUp();
        // The account guard is a member and so exists before SetUp runs; it covers this change of
        // the account's flag.
        TheAccountManager().SetAccountFlag(CurrentAccountGuard::kIndex, true, kFlagNews);
    }
    // The group folder with the ids, every one unread, new mail flagged as the store leaves it.
    void WriteGroup(const QString& path, const QStringList& ids)
    {
        QString status;
        QString index;
        // Only the first line has its new-mail digit, character 2, set, and that is enough for the
        // folder to count as holding new mail. The offsets and lengths are mere fillers: no
        // mailbox file is written for these groups.
        for (int i = 0; i < ids.size(); ++i) {
            status += (i == 0 ? u"10100\r\n"_s : u"10000\r\n"_s);
            index += QString::number(i * 100)
                     + u"\r\n100\r\nposter@example.jp\r\nfj.test\r\n件名\r\n1700000000\r\n00\r\n"_s + ids[i]
                     + u"\x01\x01\r\n"_s;
        }
        WriteFolder(path, status, index);
    }
    // Status character 1 (read) of every record.
    static QString ReadColumn(const QString& path)
    {
        QString column;
        for (const QString& line : ReadUtf16Le(path).split(u"\r\n"_s, Qt::SkipEmptyParts))
            column += line.mid(1, 1);
        return column;
    }

    const CurrentAccountGuard account_;
    const ScopedSetting<QString> newsFolder_{NewsGroupFolderName, u"ニュース"_s};
    const ScopedSetting<int> crossPost_{EnCrossPostRead, 1};
};

TEST_F(CrossPostTest, OnlyPlainGroupNamesInsideTheAccountAreMarked)
{
    const QString id = u"<x1@example.jp>"_s;
    const QString other = Folder(u"ニュース/fj.other"_s);
    const QString inbox = Folder(u"受信"_s);
    const QString outside = DataFolders.accountFolder + u"outside.ctx"_s;
    // The wanted id comes second, after an article with another id. A correct mark reads "01",
    // while marking the first article or the whole folder would read "10" or "11".
    WriteGroup(other, {u"<y@example.jp>"_s, id});
    WriteGroup(inbox, {id});
    WriteGroup(outside, {id});
    Show({{CommandMail(u"本文\r\n"_s)}}, u"ニュース/fj.shown"_s);

    // Group names carry no extension, so the four characters of ".ctx" are cut off. With the
    // extension added again, this name would lead exactly to the file outside the news folder.
    const QString outsideName = QString(outside).chopped(4);
    struct Case {
        const char* name;
        QString group;
    };
    const Case hostile[] = {
        {"up to the inbox", u"../受信"_s},     {"an absolute path", outsideName},
        {"an empty name", QString()},          {"a dot", u"."_s},
        {"a blank inside", u"fj other"_s},     {"a backslash", u"..\\受信"_s},
        {"a double dot part", u"fj..other"_s},
    };
    // Each name is tried on its own and all three folders are read again each time, so a stray
    // mark is reported with the name that caused it.
    for (const Case& c : hostile) {
        list->MarkArticleReadInGroup(c.group, id);
        EXPECT_EQ(ReadColumn(inbox), u"0"_s) << c.name;
        EXPECT_EQ(ReadColumn(outside), u"0"_s) << c.name;
        EXPECT_EQ(ReadColumn(other), u"00"_s) << c.name;
    }

    // 150 names of which one is a real group: that group alone is marked, the shown one never.
    std::vector<QString> names;
    // The loop gives 50 names leading to the inbox, 50 empty ones and 49 groups that do not exist.
    // The real group comes last, so the marking has to get past every bad name before it.
    for (int i = 0; i < 149; ++i)
        names.push_back(i % 3 == 0 ? u"../受信"_s : i % 3 == 1 ? QString() : u"fj.none%1"_s.arg(i));
    names.push_back(u"fj.other"_s);
    list->MarkCrossPostsRead(names, id);
    EXPECT_EQ(ReadColumn(other), u"01"_s);
    EXPECT_EQ(ReadColumn(inbox), u"0"_s);
    EXPECT_EQ(ReadColumn(outside), u"0"_s);
    // The mark in the folder tree may have gone to either recorder, the base fixture's or this
    // one's, and both are accepted.
    EXPECT_TRUE(neighbours.treeMarks.contains(other) || commands.treeMarks.contains(other));
}

TEST_F(CrossPostTest, CopiesAreMarkedOnlyWhenEveryConditionHolds)
{
    const QString id = u"<x1@example.jp>"_s;
    const QString other = Folder(u"ニュース/fj.other"_s);
    Show({{CommandMail(u"本文\r\n"_s)}}, u"ニュース/fj.shown"_s);
    // The first name is the folder on show and the second the copy to be marked. The other list
    // has one name only, which means that the article was not posted to several groups.
    const std::vector<QString> two{u"fj.shown"_s, u"fj.other"_s};
    const std::vector<QString> one{u"fj.other"_s};
    struct Case {
        const char* name;
        int crossPost;
        bool news;
        std::vector<QString> names;
        QString id;
        QString after;
    };
    const Case cases[] = {
        {"all hold", 1, true, two, id, u"1"_s},
        {"switched off", 0, true, two, id, u"0"_s},
        {"not a news account", 1, false, two, id, u"0"_s},
        {"posted to one group", 1, true, one, id, u"0"_s},
        {"no id", 1, true, two, QString(), u"0"_s},
    };
    for (const Case& c : cases) {
        // Written again each time, because the first case marks the copy as read and would hide a
        // wrong mark in the cases after it.
        WriteGroup(other, {id});
        EnCrossPostRead = c.crossPost;
        TheAccountManager().SetAccountFlag(CurrentAccountGuard::kIndex, c.news, kFlagNews);
        list->MarkCrossPostsRead(c.names, c.id);
        EXPECT_EQ(ReadColumn(other), c.after) << c.name;
    }
    // A folder without its new-mail flag holds no unread copy to mark.
    EnCrossPostRead = 1;
    TheAccountManager().SetAccountFlag(CurrentAccountGuard::kIndex, true, kFlagNews);
    // The same unread article, but with character 2 at 0. All the conditions of the first case
    // hold again, so the missing flag alone must keep the read digit at 0.
    WriteFolder(other, u"10000\r\n"_s,
                u"0\r\n100\r\np@example.jp\r\nfj\r\ns\r\n1700000000\r\n00\r\n"_s + id + u"\x01\x01\r\n"_s);
    list->MarkCrossPostsRead(two, id);
    EXPECT_EQ(ReadColumn(other), u"0"_s);
}

TEST_F(ListCommandsTest, QueriesOnRowsItemsAndTheSelection)
{
    Show({{CommandMail(u"一\r\n"_s), 4, 0, u"山田 太郎 <taro@example.jp>"_s},
          {CommandMail(u"二\r\n"_s), 0, 0, u"b@example.jp"_s, true},
          {CommandMail(u"三\r\n"_s), 2, 0, u"c@example.jp"_s},
          {CommandMail(u"四\r\n"_s), 0, 0, u"d@example.jp"_s}});
    // The deleted item keeps its row: the list still counts four messages, while the walks over
    // valid items pass from 1 to 3.
    list->InvalidateItem(2);
    commands.flaggedMark = 4;
    EXPECT_EQ(list->GetShownMessageCount(), 4);
    // Item 0 has mark 4, which is the flagged number at this point. Once that number is 0 again,
    // the same mark adds no bit.
    EXPECT_EQ(list->GetItemReadState(0), CRegList::kItemReadBit | CRegList::kItemFlaggedBit);
    EXPECT_EQ(list->GetItemReadState(1), 0);
    EXPECT_TRUE(list->IsItemRead(0));
    EXPECT_FALSE(list->IsItemRead(1));
    commands.flaggedMark = 0;
    EXPECT_EQ(list->GetItemReadState(0), CRegList::kItemReadBit);

    EXPECT_EQ(list->GetRowItem(3), 3);
    EXPECT_EQ(list->GetRowItem(4), -1);
    EXPECT_EQ(list->GetRowItem(-1), -1);
    // The search starts after the number given, so -1 asks for the first valid item and the last
    // item has no successor.
    EXPECT_EQ(list->GetNextValidItem(-1), 0);
    EXPECT_EQ(list->GetNextValidItem(1), 3);
    EXPECT_EQ(list->GetNextValidItem(3), -1);

    Select({0, 2, 3});
    struct Row {
        int from;
        int previous;
    };
    // The walk looks strictly before the given row. Both -1 and a row past the end start from the
    // bottom. Deleted items are not skipped here: going back from row 3 gives row 2.
    for (const Row r : {Row{-1, 3}, Row{9, 3}, Row{3, 2}, Row{2, 0}, Row{1, 0}, Row{0, -1}})
        EXPECT_EQ(list->GetPreviousSelectedRow(r.from), r.previous) << r.from;
    // Starts at -2, a value that neither call below returns, so both results prove that the
    // function wrote to it.
    int item = -2;
    EXPECT_EQ(list->GetNextSelectedRowAndItem(0, &item), 3);  // row 2's item was deleted
    EXPECT_EQ(item, 3);
    EXPECT_EQ(list->GetNextSelectedRowAndItem(3, &item), -1);
    EXPECT_EQ(item, -1);

    QString summary;
    const ScopedSetting<int> onlyName(DisplayOnlyNameOnList, 1);
    // Starting from -1, the first selected row is returned and its summary filled in. From the
    // last selected row there is no next one, so -1 comes back and the old summary is emptied.
    EXPECT_EQ(list->GetRowSummary(-1, &summary), 0);
    EXPECT_TRUE(summary.startsWith(u"件名0 - 山田 太郎 "_s)) << summary.toStdString();
    EXPECT_EQ(list->GetRowSummary(3, &summary), -1);
    EXPECT_TRUE(summary.isEmpty());

    list->SelectItemRow(1, true);
    EXPECT_EQ(list->GetSelectedCount(), 1);
    EXPECT_EQ(list->GetNextSelectedRow(-1), 1);
    list->SelectItemRow(2, false);  // deleted: no row, the selection stays
    EXPECT_EQ(list->GetNextSelectedRow(-1), 1);
    // With true the old selection is cleared before the row is looked up. A deleted item then
    // leaves nothing selected, whereas false left row 1 alone.
    list->SelectItemRow(2, true);
    EXPECT_EQ(list->GetSelectedCount(), 0);
}

TEST_F(ListCommandsTest, PluginColumnTitlesAndTheProgramsOwnBack)
{
    ZKA_SetListColumnName(u"投稿者"_s, u"宛先"_s);  // no mail window list: nothing to take them
    list->SetPluginColumnNames(u"投稿者"_s, u"宛先"_s);
    EXPECT_EQ(list->PluginSenderTitle(), u"投稿者"_s);
    EXPECT_EQ(list->PluginRecipientTitle(), u"宛先"_s);
    list->ClearPluginColumnNames();
    EXPECT_TRUE(list->PluginSenderTitle().isEmpty());

    for (const int english : {0, 1}) {
        EngHeaderName = english;
        // Set anew in both rounds, so that the reset has plugin titles to drop and not just empty
        // ones.
        list->SetPluginColumnNames(u"投稿者"_s, u"宛先"_s);
        list->ResetColumnTitles();
        EXPECT_TRUE(list->PluginRecipientTitle().isEmpty());
        const QStringList expected = english != 0 ? QStringList{u"Subject"_s, u"Sender"_s, u"Date"_s, u"KB"_s}
                                                  : QStringList{u"件名"_s, u"差出人"_s, u"日付"_s, u"KB"_s};
        // The four columns are consecutive numbers from subject to size, and subtracting the first
        // turns a column into an index of the expected titles. A column added between them needs a
        // title in both lists.
        for (int column = CRegList::kSubjectColumn; column <= CRegList::kSizeColumn; ++column)
            EXPECT_EQ(list->GetColumnText(column), expected[column - CRegList::kSubjectColumn]) << english;
    }
}

}  // namespace
