// The jumps' searches for marked messages and for a Message-Id across folders and accounts, read
// from status and index files written here byte by byte: the folder searches in tree order from
// the selection, the per-account tests, the searches by account index and along the top-level
// items (the mark forms round with JumpRound, the Id forms never), the send tour's accounts.

#include "folder_tree_fixture.h"

#include "mail/account_flags.h"
#include "mail/id_search.h"

namespace folder_tree_test {
namespace {

// A status record with the mark digit; listed unless taken out.
QString MarkedRecord(int markDigit, bool listed = true)
{
    return QString(listed ? u'1' : u'0') + u"10"_s + QChar(u'0' + markDigit) + u"0\r\n"_s;
}

QString IndexRecord(const QString& id, const QString& parent)
{
    return u"0\r\n100\r\nfrom@example.jp\r\nto@example.jp\r\n件名\r\n1700000000\r\n00\r\n"_s + id + QChar(1) + parent
           + QChar(1) + u"\r\n"_s;
}

class MarkAndIdJumps : public FolderTreeFixture {
protected:
    static void MakeCurrent(int account)
    {
        TheAccountManager().SelectCurrentAccount(account);
        CurrentAccountIndex = account;
    }
    // The folder's status records with these mark digits.
    static void WriteMarks(int account, const QString& relative, std::initializer_list<int> marks)
    {
        QString status;
        for (int mark : marks)
            status += MarkedRecord(mark);
        WriteStatus(account, relative, status);
    }
    static void WriteStatus(int account, const QString& relative, const QString& status)
    {
        QFile file(FolderPath(account, relative));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(Utf16(status));
    }
    // One listed message with the Id and the reference.
    static void WriteMessage(int account, const QString& relative, const QString& id, const QString& parent = {})
    {
        WriteStatus(account, relative, MarkedRecord(0));
        const QString path = FolderPath(account, relative);
        const QString index = path.chopped(4) + u'/' + QFileInfo(path).completeBaseName() + u".hdx"_s;
        QDir().mkpath(QFileInfo(index).path());
        QFile file(index);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(Utf16(IndexRecord(id, parent)));
    }
    void Select(int account, const QString& relative)
    {
        ASSERT_EQ(tree->SelectFolderByPath(FolderPath(account, relative), true), 1) << relative.toStdString();
    }
    const ScopedSetting<int> round_{JumpRound, 1};
};

// Tree order of the first account: 受信, 送信, 送信/待ち, 送信/草稿, ごみ箱, アーカイブ, 仕事,
// 仕事/予定, 仕事/予定/来週, 仕事/報告, 空.
TEST_F(MarkAndIdJumps, FolderSearchesFollowTheTreeFromTheSelection)
{
    WriteMarks(0, u"送信/待ち"_s, {0, 3});
    WriteMarks(0, u"仕事/報告"_s, {1});
    WriteMarks(0, u"空"_s, {0, 0});
    Open();
    MakeCurrent(0);

    const struct {
        const char* name;
        QString selected;  // empty: the account item
        int mark;
        bool next;
        bool fromEdge;
        QString expected;
    } cases[] = {
        {"no folder selected: from the first", {}, -1, true, false, u"送信/待ち"_s},
        {"no folder selected: from the last", {}, -1, false, false, u"仕事/報告"_s},
        {"after the selection", u"ごみ箱"_s, -1, true, false, u"仕事/報告"_s},
        {"before the selection", u"仕事/報告"_s, -1, false, false, u"送信/待ち"_s},
        {"mark index 2 finds mark digit 3", {}, 2, true, false, u"送信/待ち"_s},
        {"mark index 0 finds mark digit 1 only", {}, 0, true, false, u"仕事/報告"_s},
        {"mark index 7: none", {}, 7, true, false, {}},
        {"the last folder selected: nothing after it", u"空"_s, -1, true, false, {}},
        {"the first folder selected: nothing before it", u"受信"_s, -1, false, false, {}},
        {"from the first again finds the selected folder itself", u"仕事/報告"_s, 0, true, true, u"仕事/報告"_s},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.selected.isEmpty())
            tree->SelectItem(tree->GetAccountRootItem(0));
        else
            Select(0, c.selected);
        const QString found = c.next ? tree->FindNextMarkedFolder(c.mark, c.fromEdge)
                                     : tree->FindPreviousMarkedFolder(c.mark, c.fromEdge);
        EXPECT_EQ(found, c.expected.isEmpty() ? QString() : FolderPath(0, c.expected));
    }
}

TEST_F(MarkAndIdJumps, PerAccountTestsReadTheFoldersOnDisk)
{
    WriteMarks(1, u"ごみ箱"_s, {0, 2});
    WriteStatus(3, u"受信"_s, MarkedRecord(5, false));  // taken out of the list: never counts
    WriteMessage(3, u"送信"_s, u"<b@example.jp>"_s, u"<a@example.jp>"_s);
    Open();
    EXPECT_TRUE(tree->AccountHasMarkedFolder(1, -1));
    EXPECT_TRUE(tree->AccountHasMarkedFolder(1, 1));
    EXPECT_FALSE(tree->AccountHasMarkedFolder(1, 0));
    EXPECT_FALSE(tree->AccountHasMarkedFolder(3, 4));
    EXPECT_FALSE(tree->AccountHasMarkedFolder(2, -1)) << "no account";
    EXPECT_TRUE(tree->AccountHasFolderWithMessageId(3, u"<b@example.jp>"_s));
    EXPECT_FALSE(tree->AccountHasFolderWithMessageId(3, u"<a@example.jp>"_s));
    EXPECT_TRUE(tree->AccountHasFolderReferringToId(3, u"<a@example.jp>"_s));
    EXPECT_FALSE(tree->AccountHasFolderReferringToId(1, u"<a@example.jp>"_s));
}

TEST_F(MarkAndIdJumps, AccountsByIndexInTheSingleAccountMode)
{
    const ScopedSetting<int> single{bSeamlessAccount, 0};
    WriteMarks(0, u"受信"_s, {4});
    WriteMarks(3, u"受信"_s, {4});
    WriteMessage(1, u"受信"_s, u"<x@example.jp>"_s, u"<p@example.jp>"_s);
    AccountTableSlot* last = TheAccountManager().Slot(49);
    last->inUse = 1;
    last->accountName = u"最後"_s;
    MakeFolder(49, u"受信"_s);
    Open();

    MakeCurrent(1);
    EXPECT_EQ(tree->FindNextAccountWithMark(3), 3);
    EXPECT_EQ(tree->FindPreviousAccountWithMark(3), 0);
    EXPECT_EQ(tree->FindNextAccountWithMark(-1), 3);
    EXPECT_EQ(tree->FindNextAccountWithMessageId(u"<x@example.jp>"_s, false), -1);
    EXPECT_EQ(tree->FindNextAccountWithMessageId(u"<x@example.jp>"_s, true), 1) << "from account 0";
    EXPECT_EQ(tree->FindNextAccountReferringToId(u"<p@example.jp>"_s, true), 1);
    MakeCurrent(3);
    EXPECT_EQ(tree->FindPreviousAccountWithMessageId(u"<x@example.jp>"_s), 1);
    EXPECT_EQ(tree->FindPreviousAccountReferringToId(u"<p@example.jp>"_s), 1);
    MakeCurrent(49);
    EXPECT_EQ(tree->FindNextAccountWithMark(-1), -1) << "no account after 49, no wrap-around";
    MakeCurrent(0);
    EXPECT_EQ(tree->FindPreviousAccountWithMark(-1), -1) << "none before 0";
    // The current account not in use: nothing.
    CurrentAccountIndex = 2;
    EXPECT_EQ(tree->FindNextAccountWithMark(-1), -1);
    EXPECT_EQ(tree->FindNextAccountWithMessageId(u"<x@example.jp>"_s, true), -1);
}

TEST_F(MarkAndIdJumps, AccountsAlongTheTopLevelItems)
{
    // The tree shows 趣味 (3), 仕事 (0), 個人 (1).
    SeamlessAccountArray.fill(-1);
    SeamlessAccountArray[0] = 3;
    SeamlessAccountArray[1] = 0;
    SeamlessAccountArray[2] = 1;
    WriteMarks(3, u"ごみ箱"_s, {8});
    WriteMessage(3, u"受信"_s, u"<x@example.jp>"_s, u"<p@example.jp>"_s);
    Open();

    MakeCurrent(0);
    EXPECT_EQ(tree->FindPreviousAccountWithMark(7), 3);
    EXPECT_EQ(tree->FindNextAccountWithMark(7), 3) << "round to the first item";
    {
        const ScopedSetting<int> noRound{JumpRound, 0};
        EXPECT_EQ(tree->FindNextAccountWithMark(7), -1);
    }
    // The Id forms never round: after 仕事 come only 個人.
    EXPECT_EQ(tree->FindNextAccountWithMessageId(u"<x@example.jp>"_s, false), -1);
    EXPECT_EQ(tree->FindNextAccountWithMessageId(u"<x@example.jp>"_s, true), 3) << "the first item tested first";
    EXPECT_EQ(tree->FindPreviousAccountWithMessageId(u"<x@example.jp>"_s), 3);
    EXPECT_EQ(tree->FindNextAccountReferringToId(u"<p@example.jp>"_s, true), 3);
    EXPECT_EQ(tree->FindPreviousAccountReferringToId(u"<p@example.jp>"_s), 3);
    MakeCurrent(1);
    EXPECT_EQ(tree->FindPreviousAccountReferringToIdInTreeOrder(u"<p@example.jp>"_s), 3);
    // The first item, current and alone with a match: the round returns it.
    MakeCurrent(3);
    EXPECT_EQ(tree->FindNextAccountWithMarkInTreeOrder(7), 3);
    EXPECT_EQ(tree->FindPreviousAccountWithMarkInTreeOrder(7), 3);
    EXPECT_EQ(tree->FindPreviousAccountWithMessageIdInTreeOrder(u"<x@example.jp>"_s), -1);
}

TEST_F(MarkAndIdJumps, EscDuringAnIdScanReportsTheFolderWhereItStopped)
{
    WriteMessage(0, u"空"_s, u"<x@example.jp>"_s);
    Open();
    MakeCurrent(0);
    tree->SelectItem(tree->GetAccountRootItem(0));
    int probes = 0;
    static int* probeCount = nullptr;
    probeCount = &probes;
    const IdSearchEscapeProbe previous = SetIdSearchEscapeProbe([] { return ++*probeCount >= 2; });
    // Esc heard at the second folder (送信): the search stops there, with the flag for the caller.
    EXPECT_EQ(tree->FindNextFolderWithMessageId(false, u"<x@example.jp>"_s), FolderPath(0, u"送信"_s));
    EXPECT_EQ(IdSearchCancelFlag.load(), 1);
    EXPECT_EQ(probes, 2);
    SetIdSearchEscapeProbe(previous);
    IdSearchCancelFlag = 0;
    EXPECT_EQ(tree->FindNextFolderWithMessageId(false, u"<x@example.jp>"_s), FolderPath(0, u"空"_s));
}

TEST_F(MarkAndIdJumps, SendTourAccountsInTreeOrder)
{
    SeamlessAccountArray.fill(-1);
    SeamlessAccountArray[0] = 3;
    SeamlessAccountArray[1] = 0;
    SeamlessAccountArray[2] = 1;
    TheAccountManager().SetAccountFlag(1, true, kFlagSendTour);
    TheAccountManager().SetAccountFlag(3, true, kFlagSendTour);
    Open();
    std::array<int, 50> accounts{};
    ASSERT_EQ(tree->CollectSendTourAccounts(accounts.data()), 2);
    EXPECT_EQ(accounts[0], 3);
    EXPECT_EQ(accounts[1], 1);
}

}  // namespace
}  // namespace folder_tree_test
