// The jump order over two accounts (the open folder's list, the account's folders, the next
// account) with its wrap-around and refusal switches, against a small mail store held here; the
// Id forms with Esc; the join texts and the new-mail position text.

#include "shell/navigation_rules.h"

#include <gtest/gtest.h>

#include <map>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

// A store of accounts, each with folders in tree order, each with its messages' match flags. The
// searches behave as the list's and the tree's: after the focus, after the selected folder, after
// the current account up to 49.
class StoreSearcher final : public JumpSearcher {
public:
    std::map<int, std::vector<std::vector<bool>>> accounts;
    int account = 0;
    int folder = -1;
    int focus = -1;
    int cancelAfterSearches = -1;  // Esc held from this search on
    int searches = 0;

    bool SelectInList(bool fromEdge) override
    {
        ++searches;
        if (folder < 0)
            return false;
        const std::vector<bool>& messages = accounts[account][size_t(folder)];
        for (int i = (fromEdge || focus < 0) ? 0 : focus + 1; i < int(messages.size()); ++i) {
            if (messages[size_t(i)]) {
                focus = i;
                return true;
            }
        }
        return false;
    }
    QString FindFolder(bool fromEdge) override
    {
        ++searches;
        const auto& folders = accounts[account];
        for (int f = (fromEdge || folder < 0) ? 0 : folder + 1; f < int(folders.size()); ++f) {
            if (HasMatch(folders[size_t(f)]))
                return PathOf(account, f);
        }
        return {};
    }
    int FindAccount(bool fromStart) override
    {
        ++searches;
        for (int a = fromStart ? 0 : account + 1; a <= 49; ++a) {
            const auto it = accounts.find(a);
            if (it == accounts.end())
                continue;
            for (const auto& messages : it->second)
                if (HasMatch(messages))
                    return a;
        }
        return -1;
    }
    bool SelectFolder(const QString& path) override
    {
        const QStringList parts = path.split(u'/');
        if (parts.size() != 2 || parts[0].toInt() != account)
            return false;
        folder = parts[1].toInt();
        focus = -1;
        return true;
    }
    bool SelectAccountRoot(int index) override
    {
        if (!accounts.contains(index))
            return false;
        account = index;
        folder = -1;
        focus = -1;
        return true;
    }
    bool TakeSearchCancel() override { return cancelAfterSearches >= 0 && searches > cancelAfterSearches; }

    static QString PathOf(int a, int f) { return QString::number(a) + u'/' + QString::number(f); }
    static bool HasMatch(const std::vector<bool>& messages)
    {
        return std::find(messages.begin(), messages.end(), true) != messages.end();
    }
};

struct Where {
    int account;
    int folder;
    int focus;
    friend bool operator==(const Where&, const Where&) = default;
};

void PrintTo(const Where& where, std::ostream* out)
{
    *out << "account " << where.account << " folder " << where.folder << " focus " << where.focus;
}

// Account 0: 受信 with an unread message before the focus's folder; the open folder (1) with its
// only unread message at 2, the focus past it at 3. Account 3: an unread message in its second
// folder. Account 49 and account 0 (again, from the far end) make the no-wrap case.
StoreSearcher TwoAccounts()
{
    StoreSearcher store;
    store.accounts[0] = {{false, true, false}, {false, false, true, false}};
    store.accounts[3] = {{false}, {true, false}};
    store.account = 0;
    store.folder = 1;
    store.focus = 3;
    return store;
}

constexpr Where kStays{0, 1, 3};
constexpr Where kWrappedInFolder{0, 1, 2};
constexpr Where kWrappedInAccount{0, 0, 1};
constexpr Where kNextAccount{3, 1, 0};

struct UnreadCase {
    const char* name;
    int scope;
    JumpSettings settings;
    bool wrapFlag;
    JumpOutcome outcome;
    Where where;
};

JumpSettings Round(int jumpRound, int enUnreadRound = 0)
{
    JumpSettings settings;
    settings.jumpRound = jumpRound;
    settings.enUnreadRound = enUnreadRound;
    return settings;
}

JumpSettings Communicating(int enJumpUnreadOnCom, int tourReceiving, int tourSending, int timerReceiving)
{
    JumpSettings settings;
    settings.communicating = 1;
    settings.enJumpUnreadOnCom = enJumpUnreadOnCom;
    settings.acForTourReceiving = tourReceiving;
    settings.acForTourSending = tourSending;
    settings.acForTimerReceiving = timerReceiving;
    return settings;
}

TEST(NavigationRulesTest, UnreadJumpFollowsScopeRoundAndTransfers)
{
    const JumpOutcome selected = JumpOutcome::Selected;
    const JumpOutcome refused = JumpOutcome::Refused;
    const UnreadCase cases[] = {
        {"folder scope, no round: beep", 0, Round(0), false, refused, kStays},
        {"folder scope, round: back to the folder's first unread", 0, Round(1), false, selected, kWrappedInFolder},
        {"account scope, no round: the last folder beeps", 1, Round(0), false, refused, kStays},
        {"account scope, round: wraps to the account's first folder", 1, Round(1), false, selected, kWrappedInAccount},
        {"account scope, reading round with wrap flag: the folder first", 1, Round(1, 1), true, selected,
         kWrappedInFolder},
        {"account scope, reading round without wrap flag: the account", 1, Round(1, 1), false, selected,
         kWrappedInAccount},
        {"all accounts, no round: the next account", 2, Round(0), false, selected, kNextAccount},
        {"all accounts, round only: no wrap in the account, the next account", 2, Round(1), false, selected,
         kNextAccount},
        {"all accounts, reading round: the folder first", 2, Round(1, 1), true, selected, kWrappedInFolder},
        {"all accounts while a transfer runs: refused", 2, Communicating(0, 0, 0, 0), false, refused, kStays},
        {"transfer, allowed and no tour switches accounts", 2, Communicating(1, 0, 0, 0), false, selected,
         kNextAccount},
        {"transfer, allowed but the receive tour switches", 2, Communicating(1, 1, 0, 0), false, refused, kStays},
        {"transfer, allowed but the send tour switches", 2, Communicating(1, 0, 1, 0), false, refused, kStays},
        {"transfer, allowed but the timer tour switches", 2, Communicating(1, 0, 0, 1), false, refused, kStays},
    };
    for (const UnreadCase& c : cases) {
        SCOPED_TRACE(c.name);
        StoreSearcher store = TwoAccounts();
        EXPECT_EQ(RunUnreadJump(store, c.scope, c.wrapFlag, c.settings), c.outcome);
        EXPECT_EQ((Where{store.account, store.folder, store.focus}), c.where);
    }
}

TEST(NavigationRulesTest, AccountsDoNotWrapFromTheLastBackToTheFirst)
{
    StoreSearcher store;
    store.accounts[0] = {{true}};
    store.accounts[49] = {{false, false}};
    store.account = 49;
    store.folder = 0;
    store.focus = 1;
    for (const JumpSettings& settings : {Round(0), Round(1, 1)}) {
        EXPECT_EQ(RunUnreadJump(store, kJumpScopeAllAccounts, true, settings), JumpOutcome::Refused);
        EXPECT_EQ(RunMarkJump(store, kJumpScopeAllAccounts, settings), JumpOutcome::Refused);
        EXPECT_EQ(store.account, 49);
    }
}

TEST(NavigationRulesTest, AFolderThatCannotBeSelectedBeeps)
{
    StoreSearcher store = TwoAccounts();
    store.accounts[0][0] = {true};
    // The tree names a folder the selection refuses (another account's path).
    class Refusing final : public JumpSearcher {
    public:
        bool SelectInList(bool) override { return false; }
        QString FindFolder(bool) override { return u"0/0"_s; }
        int FindAccount(bool) override { return -1; }
        bool SelectFolder(const QString&) override { return false; }
        bool SelectAccountRoot(int) override { return false; }
    } refusing;
    EXPECT_EQ(RunUnreadJump(refusing, kJumpScopeAccount, false, Round(1)), JumpOutcome::Refused);
    EXPECT_EQ(RunMarkJump(refusing, kJumpScopeAccount, Round(1)), JumpOutcome::Refused);
    EXPECT_EQ(RunIdJump(refusing, kJumpScopeAccount, false, Round(1)), JumpOutcome::Refused);
}

TEST(NavigationRulesTest, MarkJumpNeverLeavesTheAccountWhileATransferRuns)
{
    struct Case {
        const char* name;
        int scope;
        JumpSettings settings;
        JumpOutcome outcome;
        Where where;
    };
    const Case cases[] = {
        {"folder scope, round", 0, Round(1), JumpOutcome::Selected, kWrappedInFolder},
        {"account scope, round", 1, Round(1), JumpOutcome::Selected, kWrappedInAccount},
        {"account scope, no round", 1, Round(0), JumpOutcome::Refused, kStays},
        {"all accounts: no wrap in the account", 2, Round(1), JumpOutcome::Selected, kNextAccount},
        {"all accounts, transfer even when unread jumps are allowed", 2, Communicating(1, 0, 0, 0),
         JumpOutcome::Refused, kStays},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StoreSearcher store = TwoAccounts();
        EXPECT_EQ(RunMarkJump(store, c.scope, c.settings), c.outcome);
        EXPECT_EQ((Where{store.account, store.folder, store.focus}), c.where);
    }
}

TEST(NavigationRulesTest, IdJumpGoesOnAcrossAccountsAndEndsSilentlyOnEsc)
{
    // Folder scope: nothing found ends without a beep.
    StoreSearcher store = TwoAccounts();
    EXPECT_EQ(RunIdJump(store, kJumpScopeFolder, false, Round(0)), JumpOutcome::Silent);
    // From the start: the open folder's own match first.
    store = TwoAccounts();
    EXPECT_EQ(RunIdJump(store, kJumpScopeFolder, true, Round(0)), JumpOutcome::Selected);
    EXPECT_EQ((Where{store.account, store.folder, store.focus}), kWrappedInFolder);
    // Across accounts, never while a transfer runs.
    store = TwoAccounts();
    EXPECT_EQ(RunIdJump(store, kJumpScopeAllAccounts, false, Round(0)), JumpOutcome::Selected);
    EXPECT_EQ((Where{store.account, store.folder, store.focus}), kNextAccount);
    store = TwoAccounts();
    EXPECT_EQ(RunIdJump(store, kJumpScopeAllAccounts, false, Communicating(1, 0, 0, 0)), JumpOutcome::Refused);
    store = TwoAccounts();
    EXPECT_EQ(RunIdJump(store, kJumpScopeAccount, false, Round(1)), JumpOutcome::Refused);
    // Esc during the list's search, during the tree's: ended, nothing more searched or selected.
    for (int cancelAt : {0, 1, 2}) {
        SCOPED_TRACE(cancelAt);
        store = TwoAccounts();
        store.cancelAfterSearches = cancelAt;
        EXPECT_EQ(RunIdJump(store, kJumpScopeAllAccounts, false, Round(0)), JumpOutcome::Cancelled);
        EXPECT_EQ(store.account, 0);
        EXPECT_EQ(store.searches, cancelAt + 1);
    }
}

TEST(NavigationRulesTest, SelectedTextBecomesAnIdInBrackets)
{
    const std::pair<QString, QString> cases[] = {
        {u"abc@example.jp"_s, u"<abc@example.jp>"_s},
        {u"<abc@example.jp>"_s, u"<abc@example.jp>"_s},
        {u"  <abc@\r\n example.jp>\r\n"_s, u"<abc@ example.jp>"_s},
        {u"ab"_s, QString()},
        {u"\r\n a \r\n"_s, QString()},
        {QString(), QString()},
    };
    for (const auto& [selection, id] : cases)
        EXPECT_EQ(MakeJumpId(selection), id) << selection.toStdString();
    // A long selection over many lines is an Id too (it simply matches nothing).
    QString longSelection;
    for (int i = 0; i < 1000; ++i)
        longSelection += u"abcdefgh\r\n"_s;
    const QString id = MakeJumpId(longSelection);
    EXPECT_EQ(id.size(), 8000 + 2);
    EXPECT_FALSE(id.contains(u'\r'));
}

TEST(NavigationRulesTest, JoinedTextsNumberEachMessageAndFollowTheLast)
{
    const QString separator = u"-- $c/$t"_s;
    QString joined;
    const QString texts[] = {u"One\r\n"_s, u"Two"_s, u"三"_s};
    for (int k = 1; k <= 3; ++k)
        AppendJoinedMessage(&joined, texts[k - 1], k, 3, separator);
    EXPECT_EQ(joined, u"One\r\n-- 1/3\r\nTwo\r\n-- 2/3\r\n三-- 3/3\r\n"_s);

    const std::tuple<QString, int, int, QString> expansions[] = {
        {u"-- $c/$t"_s, 2, 5, u"-- 2/5"_s}, {u"$C of $T$N"_s, 1, 2, u"1 of 2\r\n"_s}, {u"$n$n"_s, 1, 1, u"\r\n\r\n"_s},
        {u"$$c"_s, 7, 9, u"$7"_s},          {u"no fields"_s, 1, 1, u"no fields"_s},
    };
    for (const auto& [pattern, number, total, text] : expansions)
        EXPECT_EQ(ExpandCombiSeparator(pattern, number, total), text) << pattern.toStdString();

    // Without a separator only the line ends between the messages; a joined text of one
    // character so far takes none.
    QString plain;
    AppendJoinedMessage(&plain, u"ab"_s, 1, 3, QString());
    AppendJoinedMessage(&plain, u"cd"_s, 2, 3, QString());
    AppendJoinedMessage(&plain, u"ef"_s, 3, 3, QString());
    EXPECT_EQ(plain, u"ab\r\ncd\r\nef"_s);
    QString single;
    AppendJoinedMessage(&single, u"a"_s, 1, 2, QString());
    EXPECT_EQ(single, u"a"_s);
}

TEST(NavigationRulesTest, PrintedJoinPutsAFormFeedBetweenMessages)
{
    QString joined;
    AppendPrintedMessage(&joined, u"first"_s, 1, 3);
    AppendPrintedMessage(&joined, u"second\r\n"_s, 2, 3);
    AppendPrintedMessage(&joined, u"third"_s, 3, 3);
    EXPECT_EQ(joined, u"first\r\n\f\r\nsecond\r\n\f\r\nthird"_s);
}

TEST(NavigationRulesTest, NewMailPositionText)
{
    EXPECT_EQ(NewMailPositionText(1, 5), u"新着 1/5"_s);
    EXPECT_EQ(NewMailPositionText(200, 200), u"新着 200/200"_s);
}

}  // namespace
