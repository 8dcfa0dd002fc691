// The list's commands on its selection: marks and their count, reply kinds, select all with the
// selection count, the senders handed to the address book, rereading through its dialog, and the
// find over the listed messages (a dot searched in the stored, dot-stuffed form).

#include "reg_list_reload_fixture.h"

#include "foundation/frame_settings.h"
#include "platform/beep.h"
#include "resources/string_ids.h"
#include "views/list/message_list_model.h"
#include "views/reg_list_test_access.h"

#include <QItemSelectionModel>

namespace {

int commandBeeps = 0;
void CountCommandBeep()
{
    ++commandBeeps;
}

// What the commands hand on: server flags, address-book pairs, found messages, the rereading
// dialog's answer and what was stored again.
class CommandNeighbours : public FixedFolderProperties {
public:
    int flaggedMark = 0;
    bool online = true;
    std::vector<std::pair<QList<int>, bool>> flaggedUpdates;
    QStringList bookNames;
    QStringList bookAddresses;
    int bookCalls = 0;
    struct Found {
        QString text;
        int item = -1;
        QString pattern;
        bool forward = true;
    };
    std::vector<Found> found;
    bool dialogAccepts = true;
    int dialogScope = 0;
    int dialogCharset = 0;
    std::pair<int, int> dialogGiven{-1, -1};
    QStringList storedTexts;
    QStringList storedFolders;
    QStringList importedSources;

    int ImapFlaggedMarkNumber() override { return flaggedMark; }
    bool ImapOnlineCheck() override { return online; }
    void UpdateImapFlaggedFlags(const QString&, const QList<int>& items, bool flagged) override
    {
        flaggedUpdates.emplace_back(items, flagged);
    }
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

struct StoredMail {
    QString text;  // as the ".mbx" holds it: dot-stuffed
    int mark = 0;
    quint8 replyState = 0;
    QString from = u"sender@example.jp"_s;
};

class ListCommandsTest : public ListFixture {
protected:
    void SetUp() override
    {
        ListFixture::SetUp();
        NewItemOnTop = 0;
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
        for (size_t i = 0; i < mails.size(); ++i) {
            const StoredMail& mail = mails[i];
            index += QString::number(mailbox.size() * 2) + u"\r\n"_s + QString::number(mail.text.size() * 2) + u"\r\n"_s
                     + mail.from + u"\r\nreader@example.jp\r\n件名"_s + QString::number(i)
                     + u"\r\n1700000000\r\n00\r\n<m"_s + QString::number(i) + u"@example.jp>\x01\x01\r\n"_s;
            // The reply character: the kind's digit with the two thread bits above it.
            const QChar reply(char16_t((u'0' + (mail.replyState & 0x0F)) | (mail.replyState & 0xC0)));
            status += u"110"_s + QString::number(mail.mark) + reply + u"\r\n"_s;
            mailbox += mail.text;
        }
        ASSERT_TRUE(WriteBytes(GetMailboxPath(folder), Utf16(mailbox)));
        WriteFolder(folder, status, index);
        list->Reload(folder, true);
        ASSERT_EQ(list->GetRowCount(), int(mails.size()));
        commands.found.clear();
    }
    void Select(const std::vector<int>& rows)
    {
        list->selectionModel()->clearSelection();
        for (const int row : rows)
            list->selectionModel()->setCurrentIndex(list->ListModel()->index(row, CRegList::kSubjectColumn),
                                                    QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }
    // Status character n of every message, as the ".ctx" on disk holds it.
    QString StatusColumn(int n) const
    {
        QString column;
        for (const QString& line : ReadUtf16Le(folder).split(u"\r\n"_s, Qt::SkipEmptyParts))
            column += line.mid(n, 1);
        return column;
    }

    CommandNeighbours commands;
    QString folder;
    const ScopedSetting<int> headerMode_{RegulateViewHeader, 1};
    const ScopedSetting<int> viewByEuc_{ViewByEuc, 0};
    const ScopedSetting<int> findRound_{FindRound, 1};
    const ScopedSetting<int> rereadType_{RereadType, 0};
    const ScopedSetting<int> rereadAcs_{RereadAcs, 0};
    const ScopedSetting<int> countSuppressed_{SelectionCountSuppressed, 0};
    const ScopedSetting<int> countShown_{SelectionCountShown, 0};
    platform::RefusalBeepFunction previousBeep_ = nullptr;
};

QString CommandMail(const QString& body)
{
    return u"Subject: x\r\n\r\n"_s + body;
}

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
        bool online = true;
    };
    const Case cases[] = {
        {"mark 3 on two unmarked and a marked one", {0, 0, 0, 2}, {0, 1, 3}, 3, u"3303"_s, 3},
        {"taking the mark off lowers by the marked ones", {1, 0, 5, 2}, {0, 1, 2}, 0, u"0002"_s, 1},
        {"another mark over a mark counts nothing", {1, 1}, {0}, 8, u"81"_s, 2},
        {"the flagged mark goes to the server", {0, 0}, {1}, 4, u"04"_s, 1, 4},
        {"a refused online check changes nothing", {0, 2}, {0}, 4, u"02"_s, 1, 4, false},
        {"a refused check without a flagged mark is no matter", {0, 0}, {0}, 4, u"40"_s, 1, 0, false},
    };
    for (const Case& c : cases) {
        std::vector<StoredMail> mails;
        for (const int mark : c.before)
            mails.push_back({CommandMail(u"本文\r\n"_s), mark});
        Show(mails);
        commands.flaggedMark = c.flaggedMark;
        commands.online = c.online;
        commands.flaggedUpdates.clear();
        Select(c.rows);
        frame->SetPaneTextNow(OverwritePaneId, QString());

        list->SetMarkOfSelected(c.mark);

        EXPECT_EQ(StatusColumn(3), c.after) << c.name;
        EXPECT_EQ(list->MarkedCount(), c.count) << c.name;
        if (c.flaggedMark == 0 || c.online) {
            EXPECT_EQ(Pane(OverwritePaneId).trimmed(), QString::number(c.count)) << c.name;
        }
        if (c.flaggedMark != 0 && c.online) {
            ASSERT_EQ(commands.flaggedUpdates.size(), 1u) << c.name;
            EXPECT_EQ(commands.flaggedUpdates[0].second, c.mark == c.flaggedMark) << c.name;
        } else {
            EXPECT_TRUE(commands.flaggedUpdates.empty()) << c.name;
        }
    }
}

TEST_F(ListCommandsTest, MarkCommandsReachTheList)
{
    Show({{CommandMail(u"一\r\n"_s)}, {CommandMail(u"二\r\n"_s)}});
    Select({1});
    EXPECT_TRUE(list->IsListCommandEnabled(CRegList::ID_MARK_FIRST + 4));
    EXPECT_TRUE(list->OnListCommand(CRegList::ID_MARK_FIRST + 4));
    EXPECT_EQ(StatusColumn(3), u"05"_s);
    EXPECT_TRUE(list->OnListCommand(CRegList::ID_MARK_CLEAR));
    EXPECT_EQ(StatusColumn(3), u"00"_s);
    list->selectionModel()->clearSelection();
    EXPECT_FALSE(list->IsListCommandEnabled(CRegList::ID_MARK_CLEAR));
    EXPECT_FALSE(list->IsListCommandEnabled(CRegList::ID_REPLY_KIND_CLEAR));
    EXPECT_FALSE(list->IsListCommandEnabled(CRegList::ID_REREAD));
    EXPECT_TRUE(list->IsListCommandEnabled(CRegList::ID_SELECT_ALL));
}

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
        EXPECT_EQ(list->Items()[1].replyState, 0x02) << c.name;
        // What the status file holds reads back the same.
        list->Reload(folder, true);
        EXPECT_EQ(list->Items()[0].replyState, c.after) << c.name;
    }
}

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
    list->OnListCommand(CRegList::ID_REREAD);
    EXPECT_EQ(RereadType, 1);
    EXPECT_EQ(RereadAcs, 4);
    ASSERT_EQ(commands.storedTexts.size(), 1);
    EXPECT_EQ(commands.storedTexts[0], CommandMail(u"本文\r\n.\r\n終わり\r\n"_s));
    EXPECT_EQ(commands.storedFolders[0], folder);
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

TEST_F(ListCommandsTest, RereadAsReceivedBeepsAtATextWithoutHeader)
{
    Show({{u"no header at all"_s}});
    Select({0});
    list->RereadAsReceived();
    EXPECT_TRUE(commands.storedTexts.isEmpty());
    EXPECT_EQ(commandBeeps, 1);
}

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
        Select({c.from});
        commands.found.clear();
        const bool found = list->FindInMessages(c.text, c.forward, 0);
        EXPECT_EQ(found, c.foundRow >= 0) << c.name;
        if (c.foundRow < 0) {
            EXPECT_TRUE(commands.found.empty()) << c.name;
            EXPECT_EQ(list->GetNextSelectedRow(-1), c.from) << c.name;
            continue;
        }
        EXPECT_EQ(list->GetSelectedCount(), 1) << c.name;
        EXPECT_EQ(list->GetNextSelectedRow(-1), c.foundRow) << c.name;
        ASSERT_EQ(commands.found.size(), 1u) << c.name;
        EXPECT_EQ(commands.found[0].item, list->RowToItem(c.foundRow)) << c.name;
        EXPECT_EQ(commands.found[0].pattern, c.text) << c.name;
        EXPECT_EQ(commands.found[0].forward, c.forward) << c.name;
    }
}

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
    EXPECT_FALSE(list->SearchRowForText(0, u"\n..\r"_s, true, 0, true));
    // The case of letters counts only when asked.
    EXPECT_TRUE(list->SearchRowForText(1, u"A.B"_s, true, 0, true));
    EXPECT_FALSE(list->SearchRowForText(1, u"A.B"_s, true, CRegList::kFindMatchCase, true));
    EXPECT_TRUE(commands.found.empty());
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
    const int depths[] = {0, 1, 2, 0};
    for (int item = 0; item < 4; ++item) {
        list->MutableItem(item)->threadDepth = quint8(depths[item]);
        list->MutableItem(item)->row = decltype(MessageListRecord::row)(item);
    }
    const std::vector<int> order{0, 1, 2, 3};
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
        Select({1});
        const bool found = list->FindInMessages(c.text, c.forward, 0);
        EXPECT_EQ(found, c.foundItem >= 0) << c.name;
        const bool opened = c.foundItem > 0;
        EXPECT_EQ(list->GetRowCount(), opened ? 4 : 2) << c.name;
        if (found) {
            EXPECT_EQ(list->RowToItem(list->GetNextSelectedRow(-1)), c.foundItem) << c.name;
        }
        list->OpenThread(0);
    }
}
