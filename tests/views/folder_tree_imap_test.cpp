// The folders of an IMAP4 account made from the server's mailbox list: what the tree makes, the
// IMAP4 state it writes (read back by the readers the program uses), and hostile paths that must
// not make or touch anything outside the account's folder.
#include "folder_tree_fixture.h"

#include "foundation/paths.h"
#include "mail/mail_manager.h"
#include "mail/account_flags.h"
#include "platform/profile.h"
#include "transport/imap_folder_state.h"
#include "transport/imap_response.h"

#include <QCoreApplication>
#include <QDirIterator>

#include <sys/stat.h>

using namespace folder_tree_test;

namespace {

class FolderTreeImap : public FolderTreeFixture {
protected:
    void SetUp() override
    {
        FolderTreeFixture::SetUp();
        TheAccountManager().SetAccountFlag(0, true, kFlagImap4);
    }

    static int NoInferiors(const QString& path)
    {
        return platform::GetPrivateProfileInt(kImapStateSection, kNoInferiorsKey, -1, GetImapInfoPath(path));
    }

    // Every file and folder below the temporary folder, relative to it.
    QStringList Entries() const
    {
        QStringList entries;
        QDirIterator it(dir_.path(), QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden,
                        QDirIterator::Subdirectories);
        while (it.hasNext())
            entries.append(it.next().mid(dir_.path().size()));
        entries.sort();
        return entries;
    }
};

TEST_F(FolderTreeImap, TheListMakesMissingFoldersWithTheirParentsAndMarksTheListedOnesRemote)
{
    Open();
    const QStringList paths
        = {FolderPath(0, u"受信"_s), FolderPath(0, u"a/b/c"_s), FolderPath(0, u"メーリングリスト"_s),
           FolderPath(0, u"末端"_s), FolderPath(0, u"受信"_s)};
    // The second 受信 entry's flags are never taken: the first equal entry gives them.
    const QList<int> flags = {0, 0, ImapListNoSelect, ImapListNoInferiors, ImapListNoSelect};
    ASSERT_EQ(tree->CreateImapFoldersFromList(paths, 0, flags), 1);

    for (const QString& made : {u"a"_s, u"a/b"_s, u"a/b/c"_s, u"メーリングリスト"_s, u"末端"_s}) {
        SCOPED_TRACE(made.toStdString());
        EXPECT_TRUE(QFileInfo::exists(FolderPath(0, made)));
        EXPECT_NE(Item(0, made), nullptr);
    }
    // Each made folder hangs below the one above it.
    ASSERT_NE(Item(0, u"a/b/c"_s), nullptr);
    EXPECT_EQ(Item(0, u"a/b/c"_s)->Parent(), Item(0, u"a/b"_s));
    EXPECT_EQ(Item(0, u"a/b"_s)->Parent(), Item(0, u"a"_s));

    struct Expected {
        QString folder;
        bool remote;
        bool selectable;
        int noInferiors;  // -1: never written
    };
    const Expected expected[] = {
        {u"受信"_s, true, true, 0},
        // Only the listed path gets the server's state, not the folders made above it.
        {u"a"_s, false, false, -1},
        {u"a/b"_s, false, false, -1},
        {u"a/b/c"_s, true, true, 0},
        {u"メーリングリスト"_s, true, false, 0},
        {u"末端"_s, true, true, 1},
        // A folder the list does not name stays local.
        {u"アーカイブ"_s, false, false, -1},
    };
    for (const Expected& folder : expected) {
        SCOPED_TRACE(folder.folder.toStdString());
        const QString path = FolderPath(0, folder.folder);
        EXPECT_EQ(ReadImapFolderRemoteFlag(path), folder.remote);
        EXPECT_EQ(IsRemoteFolderOfImapAccount(path), folder.remote);
        EXPECT_EQ(IsSelectableRemoteImapFolder(path), folder.selectable);
        EXPECT_EQ(NoInferiors(path), folder.noInferiors);
    }
    ExpectSlotInvariants(*tree);
    EXPECT_EQ(modal.count(), 0) << modal.texts().join(u'\n').toStdString();

    // A second list (the reread) makes nothing twice and takes the server's new state.
    const int items = Labels(Item(0, u"a/b"_s)).size();
    ASSERT_EQ(tree->CreateImapFoldersFromList({FolderPath(0, u"a/b/c"_s)}, 0, {ImapListNoSelect}), 1);
    EXPECT_EQ(Labels(Item(0, u"a/b"_s)).size(), items);
    EXPECT_FALSE(IsSelectableRemoteImapFolder(FolderPath(0, u"a/b/c"_s)));
    ExpectSlotInvariants(*tree);
}

// A folder the list makes gets its state file in one write, byte for byte what the unread count's
// write followed by the list flags' write leave in a file of their own; its item is drawn from it
// at once (overlay, grey when it cannot be selected). A reread that finds the same flags leaves the
// file alone; changed flags replace it.
TEST_F(FolderTreeImap, ANewFolderStateIsOneWriteOfWhatTheTwoWritesLeft)
{
    Open();
    const QString leaf = FolderPath(0, u"a/b/c"_s);
    const QString grey = FolderPath(0, u"灰色"_s);
    ASSERT_EQ(tree->CreateImapFoldersFromList({leaf, grey}, 0, {0, ImapListNoSelect | ImapListNoInferiors}), 1);

    const auto bytesOf = [](const QString& path) {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(missing)");
    };
    const auto twoWrites = [&](const QString& name, const ImapListedFlags* listed) {
        const QString folder = dir_.path() + u'/' + name + u".ctx"_s;
        QDir().mkpath(QFileInfo(GetImapInfoPath(folder)).path());
        platform::WritePrivateProfileString(u"Info", u"UnreadCount", u"0", GetImapInfoPath(folder));
        if (listed)
            WriteImapFolderListFlags(folder, listed->noInferiors, listed->noSelect);
        return bytesOf(GetImapInfoPath(folder));
    };
    const ImapListedFlags plain{false, false};
    const ImapListedFlags noSelect{true, true};
    EXPECT_EQ(bytesOf(GetImapInfoPath(leaf)), twoWrites(u"leaf"_s, &plain));
    EXPECT_EQ(bytesOf(GetImapInfoPath(grey)), twoWrites(u"grey"_s, &noSelect));
    EXPECT_EQ(bytesOf(GetImapInfoPath(FolderPath(0, u"a"_s))), twoWrites(u"parent"_s, nullptr));
    EXPECT_EQ(
        bytesOf(GetImapInfoPath(leaf)),
        "\xFF\xFE" + Utf16(u"[Info]\r\nUnreadCount=0\r\n[Imap4]\r\nNoInferiors=0\r\nNoSelect=0\r\nRemote=1\r\n"_s));
    EXPECT_EQ(TheMailManager().GetFolderUnreadCount(leaf), 0);

    struct Drawn {
        QString folder;
        int overlay;
        bool grey;
    };
    for (const Drawn& drawn : {Drawn{u"a"_s, 0, false}, Drawn{u"a/b/c"_s, 1, false}, Drawn{u"灰色"_s, 1, true}}) {
        SCOPED_TRACE(drawn.folder.toStdString());
        HTREEITEM item = Item(0, drawn.folder);
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(item->overlay, drawn.overlay);
        EXPECT_EQ(item->image >= tree->GreyFolderFirstImage() && item->image < tree->RemoteOverlayImage(), drawn.grey);
    }

    const auto inode = [](const QString& path) {
        struct stat info {};
        return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_ino : ino_t(0);
    };
    const QByteArray before = bytesOf(GetImapInfoPath(leaf));
    const auto leafInode = inode(GetImapInfoPath(leaf));
    ASSERT_EQ(tree->CreateImapFoldersFromList({leaf, grey}, 0, {0, ImapListNoInferiors}), 1);
    EXPECT_EQ(inode(GetImapInfoPath(leaf)), leafInode) << "unchanged flags write nothing";
    EXPECT_EQ(bytesOf(GetImapInfoPath(leaf)), before);
    EXPECT_TRUE(IsSelectableRemoteImapFolder(grey)) << "changed flags are written";
}

TEST_F(FolderTreeImap, AListForAnotherAccountOrAnEmptyListMakesNothing)
{
    Open();
    const QStringList before = Entries();
    EXPECT_EQ(tree->CreateImapFoldersFromList({FolderPath(1, u"新規"_s)}, 1, {0}), 0);
    EXPECT_EQ(tree->CreateImapFoldersFromList({}, 0, {}), 1);
    EXPECT_EQ(Entries(), before);
}

TEST_F(FolderTreeImap, APathThatLeavesTheAccountFolderMakesNothingAnywhere)
{
    Open();
    const QString account = AccountFolder(0);
    const QString outside = u"korvi-escape-"_s + QString::number(QCoreApplication::applicationPid());
    const QString longName(300, u'長');
    struct Case {
        const char* name;
        QString path;
    };
    const Case cases[] = {
        {"dot-dot level", account + u"../../"_s + outside + u".ctx"_s},
        {"dot-dot below a folder", account + u"受信/../../../"_s + outside + u".ctx"_s},
        {"dot-dot alone", account + u"...ctx"_s},
        {"empty level", account + u"a//b.ctx"_s},
        {"absolute path elsewhere", QDir::tempPath() + u'/' + outside + u".ctx"_s},
        {"another account's folder", AccountFolder(1) + u"x.ctx"_s},
        {"no folder extension", account + u"plain"_s},
        {"very long name", account + longName + u".ctx"_s},
    };
    const QStringList before = Entries();
    const int slotsBefore = [this] {
        int used = 0;
        for (int slot = 0; slot < CFolderTree::kSlotCount; ++slot)
            used += tree->IsSlotUsed(slot) ? 1 : 0;
        return used;
    }();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(tree->CreateImapFoldersFromList({c.path}, 0, {0}), 1);
    }
    EXPECT_EQ(Entries(), before);
    EXPECT_FALSE(QFileInfo::exists(QDir::tempPath() + u'/' + outside + u".ctx"_s));
    EXPECT_FALSE(QFileInfo::exists(QDir::tempPath() + u'/' + outside));
    int slotsAfter = 0;
    for (int slot = 0; slot < CFolderTree::kSlotCount; ++slot)
        slotsAfter += tree->IsSlotUsed(slot) ? 1 : 0;
    EXPECT_EQ(slotsAfter, slotsBefore);
    // Each refused path is named to the user (the setting is on by default).
    EXPECT_EQ(modal.count(), int(std::size(cases)));
    EXPECT_TRUE(modal.texts().join(u'\n').contains(longName.left(CFolderTree::kMaxShownPathChars - account.size())))
        << modal.texts().join(u'\n').toStdString();

    // A good path after a hostile one in the same list is still made.
    ASSERT_EQ(tree->CreateImapFoldersFromList({cases[0].path, FolderPath(0, u"正常"_s)}, 0, {0, 0}), 1);
    EXPECT_TRUE(ReadImapFolderRemoteFlag(FolderPath(0, u"正常"_s)));
    ExpectSlotInvariants(*tree);
}

TEST_F(FolderTreeImap, ManyRefusedNamesInOneListingShowOneBoxWithTheCount)
{
    Open();
    const QString account = AccountFolder(0);
    QStringList paths;
    for (int i = 0; i < 40; ++i)
        paths << account + u"bad"_s + QString::number(i) + u"\r"_s + u".ctx"_s;
    paths << account + u"../up.ctx"_s << account + QString(300, u'x') + u".ctx"_s << FolderPath(0, u"良い"_s);
    const QStringList before = Entries();
    ASSERT_EQ(tree->CreateImapFoldersFromList(paths, 0, QList<int>(paths.size(), 0)), 1);
    ASSERT_EQ(modal.count(), 1) << modal.texts().join(u'\n').toStdString();
    EXPECT_TRUE(modal.texts().first().contains(u"bad0"_s));
    EXPECT_TRUE(modal.texts().first().contains(u"41"_s)) << modal.texts().first().toStdString();
    EXPECT_TRUE(QFileInfo::exists(FolderPath(0, u"良い"_s)));
    QStringList after = Entries();
    after.removeIf([](const QString& entry) { return entry.contains(u"良い"_s); });
    EXPECT_EQ(after, before);
}

TEST_F(FolderTreeImap, TenThousandMailboxesStopAtTheLimitOfAutomaticFolders)
{
    Open();
    // Slots taken without folders on disk stand for a tree that already holds many folders.
    while (tree->CountUsedSlots() < 1200)
        ASSERT_GE(tree->AllocateSlot(FolderPath(0, u"既存/"_s + QString::number(tree->CountUsedSlots()))), 0);
    QStringList paths;
    for (int i = 0; i < 10000; ++i)
        paths << FolderPath(0, u"大量/"_s + QString::number(i));
    ASSERT_EQ(tree->CreateImapFoldersFromList(paths, 0, QList<int>(paths.size(), 0)), 0);
    // Each mailbox needs two levels: the run stops once one more would pass the limit.
    EXPECT_GE(tree->CountUsedSlots(), CFolderTree::kMaxAutoFolders - 1);
    EXPECT_LE(tree->CountUsedSlots(), CFolderTree::kMaxAutoFolders);
    ASSERT_EQ(modal.count(), 1);
    EXPECT_TRUE(modal.texts().first().contains(u"フォルダ自動作成はできません"_s))
        << modal.texts().first().toStdString();
    EXPECT_LE(QDir(AccountFolder(0) + u"大量"_s).entryList({u"*.ctx"_s}, QDir::Files).size(), 80);
}

TEST_F(FolderTreeImap, WithTheSettingOffRefusedPathsAreSkippedSilently)
{
    const ScopedSetting<int> quiet{DispRemoteFolderInvalid, 0};
    Open();
    ASSERT_EQ(tree->CreateImapFoldersFromList({AccountFolder(0) + u"../x.ctx"_s}, 0, {0}), 1);
    EXPECT_EQ(modal.count(), 0);
    EXPECT_FALSE(QFileInfo::exists(AccountFolder(0) + u"../x.ctx"_s));
}

}  // namespace
