// Simple sorting: smdist.lst read and written byte for byte, hostile lines refused, the first
// match deciding, and the folder tree's rename and delete carried into the list.
#include "rules/sorting/sm_dist_manager.h"

#include "foundation/data_folder.h"
#include "support/scoped_setting.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// The code units are copied as they lie in memory, two bytes to a unit and without a BOM, so on a
// little-endian machine the result is the UTF-16LE the list file holds. The copy is deep and
// outlives the text.
QByteArray SmDistBytes(const QString& text)
{
    return QByteArray(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
}

// A file that cannot be opened reads as empty, just like an empty one, which is why the test of
// the deleted list asks QFile::exists instead.
QByteArray ReadSmDistFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A failed ASSERT here leaves only this helper, not the calling test, and needs the void return
// type. The file is closed when the function returns, so the manager can read it straight after.
void WriteSmDistFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

// Only the existence of the file counts for these tests, so it stays empty. The directories up to
// the last slash are made first, as opening a file does not create them.
void TouchStatusFile(const QString& path)
{
    QDir().mkpath(path.left(path.lastIndexOf(u'/')));
    WriteSmDistFile(path, QByteArray());
}

// The folder is relative to the account folder, with forward slashes, as the list stores it. State
// 0 leaves the removed bit clear.
SmDistRule Rule(const QString& address, const QString& folder, int state = 0)
{
    return SmDistRule{state, address, u"名前"_s, folder, QString()};
}

class SmDistManagerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir_.isValid());
        // The trailing slash matters: file names are appended to these paths without a separator.
        DataFolders.templateFolder = dir_.path() + u"/Template/"_s;
        DataFolders.accountFolder = dir_.path() + u"/Account/"_s;
        QDir().mkpath(DataFolders.templateFolder);
        QDir().mkpath(DataFolders.accountFolder);
        list_ = DataFolders.templateFolder + u"smdist.lst"_s;
    }

    // Declared first and so destroyed last, after the manager and the temporary directory.
    const ScopedSetting<DataFolderPaths> folders_{DataFolders};
    QTemporaryDir dir_;
    QString list_;
    CSmDistManager manager_;
};

TEST_F(SmDistManagerTest, FileRoundTripsByteForByteWithoutRemovedRules)
{
    // State, TAB, address, TAB, name, TAB, folder, TAB, spare; UTF-16LE, no BOM, CR LF.
    const QString text
        = u"0\ta@example.jp\t山田\tAccount1/受信/取引先.ctx\t\r\n"
          u"6\tb@example.com\tBee\tAccount1/x.ctx\tspare\tstays\r\n"_s;
    WriteSmDistFile(list_, SmDistBytes(text));
    manager_.Load();
    ASSERT_EQ(manager_.Rules().size(), 2u);
    EXPECT_EQ(manager_.Rules()[1].State, 6);
    // Whatever follows the fourth TAB belongs to the spare field, further TABs included; otherwise
    // the sixth column would be lost on saving.
    EXPECT_EQ(manager_.Rules()[1].Spare, u"spare\tstays"_s);
    ASSERT_TRUE(manager_.Save());
    EXPECT_EQ(ReadSmDistFile(list_), SmDistBytes(text));

    std::vector<SmDistRule> rules = manager_.Rules();
    // The bit is added to the state and the rule stays in the vector; leaving it out is the work
    // of Save.
    rules[0].State |= SmDistRemoved;
    manager_.SetRules(rules);
    ASSERT_TRUE(manager_.Save());
    EXPECT_EQ(ReadSmDistFile(list_), SmDistBytes(u"6\tb@example.com\tBee\tAccount1/x.ctx\tspare\tstays\r\n"_s));

    // An empty list deletes the file.
    manager_.SetRules({});
    ASSERT_TRUE(manager_.Save());
    EXPECT_FALSE(QFile::exists(list_));
}

TEST_F(SmDistManagerTest, MalformedAndHostileLinesAreSkipped)
{
    struct Case {
        const char16_t* line;
        bool taken;
    };
    const Case cases[] = {
        {u"0\ta@x\tn\tAccount1/a.ctx\t", true},
        {u"12abc\ta@x\tn\tAccount1/a.ctx\t", true},  // the state as far as it reads
        {u"0\t\tn\tAccount1/a.ctx\t", false},        // no address
        {u"0\ta@x\tn\t\t", false},                   // no folder
        {u"0\ta@x\tn\tAccount1/a.ctx", false},       // three TABs
        {u"0\ta@x\tn\t../x.ctx\t", false},
        {u"0\ta@x\tn\tAccount1/../../x.ctx\t", false},
        {u"0\ta@x\tn\tAccount1\\..\\x.ctx\t", false},
        {u"0\ta@x\tn\t/etc/x.ctx\t", false},
        {u"0\ta@x\tn\tC:\\x.ctx\t", false},
    };
    for (const Case& c : cases) {
        // A view made from a bare pointer ends at the first NUL, so the case with a NUL inside
        // cannot be in this table and follows below.
        const std::vector<SmDistRule> rules = ParseSmDistText(QStringView(c.line));
        EXPECT_EQ(rules.size(), c.taken ? 1u : 0u) << QString::fromUtf16(c.line).toStdString();
    }
    EXPECT_EQ(ParseSmDistText(u"12abc\ta@x\tn\tAccount1/a.ctx\t")[0].State, 12);

    // NULs inside a line do not end the read; the line is kept as it stands.
    const QString withNul = u"0\ta\u0000b\tn\tAccount1/a.ctx\t\r\n0\tc@x\tn\tAccount1/b.ctx\t\r\n"_s;
    EXPECT_EQ(ParseSmDistText(withNul).size(), 2u);
}

TEST_F(SmDistManagerTest, ListLongerThanTheOldReadLimitIsReadAndNotLostOnSave)
{
    // 9,000 rules with 300-character folder paths: about 3 million characters.
    QString text;
    // 9 + 280 + 4 = 293 characters. With a four-digit user number a line comes to 320, so 9,000
    // lines make nearly 2.9 million, above the size asserted below.
    const QString deep = u"Account1/"_s + QString(280, u'd') + u".ctx"_s;
    for (int i = 0; i < 9000; ++i)
        text += u"0\tuser%1@example.jp\tn\t%2\t\r\n"_s.arg(i).arg(deep);
    ASSERT_GT(text.size(), 2561024);
    WriteSmDistFile(list_, SmDistBytes(text));
    manager_.Load();
    EXPECT_EQ(manager_.Rules().size(), 9000u);
    ASSERT_TRUE(manager_.Save());
    EXPECT_EQ(ReadSmDistFile(list_), SmDistBytes(text));

    // At most 10,000 lines are taken.
    QString many;
    for (int i = 0; i < 10005; ++i)
        many += u"0\tu%1@x\tn\tAccount1/a.ctx\t\r\n"_s.arg(i);
    EXPECT_EQ(ParseSmDistText(many).size(), size_t(MaxSmDistRules));
}

TEST_F(SmDistManagerTest, FirstMatchingRuleDecidesEvenWhenItsFolderIsGone)
{
    TouchStatusFile(DataFolders.accountFolder + u"Account1/b.ctx"_s);
    // The first two rules both match, and only the second one's folder exists. The empty result
    // shows that the search ends at the first match instead of trying the next rule.
    manager_.SetRules({Rule(u"abc"_s, u"Account1/missing.ctx"_s), Rule(u"abc"_s, u"Account1/b.ctx"_s),
                       Rule(u"to@example.jp"_s, u"Account1/b.ctx"_s)});
    // Letters without case, anywhere in From.
    EXPECT_EQ(manager_.ApplyToFields(u"xx ABC yy", u""), QString());
    manager_.SetRules({Rule(u"abc"_s, u"Account1/b.ctx"_s), Rule(u"to@example.jp"_s, u"Account1/missing.ctx"_s)});
    EXPECT_EQ(manager_.ApplyToFields(u"\"X\" <xABCy@example.jp>", u"to@example.jp"),
              DataFolders.accountFolder + u"Account1/b.ctx"_s);
    // From first, then To.
    EXPECT_EQ(manager_.ApplyToFields(u"nobody@example.jp", u"TO@example.JP"), QString());
    EXPECT_EQ(manager_.ApplyToFields(u"nobody@example.jp", u"nobody"), QString());
    // Every kind of address finds itself inside a longer text, and only there.
    const char16_t* addresses[] = {u"taro.yamada@example.jp", u"@example.jp", u"example.jp", u"a@e", u"ro.y"};
    for (const char16_t* address : addresses) {
        manager_.SetRules({Rule(QString::fromUtf16(address), u"Account1/b.ctx"_s)});
        EXPECT_FALSE(manager_.ApplyToFields(u"\"Taro\" <TARO.YAMADA@EXAMPLE.JP>", u"x").isEmpty())
            << QString::fromUtf16(address).toStdString();
        EXPECT_FALSE(manager_.ApplyToFields(u"x", u"a, a@e, taro.yamada@example.jp").isEmpty());
        // The expected value comes from a plain substring search, which works because both texts
        // are lower case. With .co.jp, "a@e" and "ro.y" are still found, while the three addresses
        // ending in example.jp are not.
        EXPECT_EQ(manager_.ApplyToFields(u"taro.yamada@example.co.jp", u"").isEmpty(),
                  !u"taro.yamada@example.co.jp"_s.contains(QString::fromUtf16(address)));
    }
    manager_.SetRules({Rule(u"abc"_s, u"Account1/b.ctx"_s), Rule(u"to@example.jp"_s, u"Account1/missing.ctx"_s)});
    // The whole message: From and To out of its header.
    EXPECT_EQ(manager_.ApplyToMessage(u"From: abc@example.jp\r\nTo: t@example.jp\r\nSubject: s\r\n\r\nbody\r\n"),
              DataFolders.accountFolder + u"Account1/b.ctx"_s);
}

TEST_F(SmDistManagerTest, RenameAndRemoveFollowTheFolderTree)
{
    const QString root = DataFolders.accountFolder;
    manager_.SetRules({Rule(u"a@x"_s, u"Account1/A.ctx"_s), Rule(u"b@x"_s, u"Account1/A/Sub.ctx"_s),
                       Rule(u"c@x"_s, u"Account1/A2.ctx"_s)});
    // The tree passes full paths while the rules hold relative ones. Renaming A.ctx also moves
    // what lies under A/, so A/Sub.ctx becomes B/Sub.ctx, but A2.ctx merely begins with the same
    // letter and must stay.
    EXPECT_TRUE(manager_.RenameFolderPaths(root + u"Account1/A.ctx"_s, root + u"Account1/B.ctx"_s));
    EXPECT_EQ(manager_.Rules()[0].Folder, u"Account1/B.ctx"_s);
    EXPECT_EQ(manager_.Rules()[1].Folder, u"Account1/B/Sub.ctx"_s);
    EXPECT_EQ(manager_.Rules()[2].Folder, u"Account1/A2.ctx"_s);
    EXPECT_TRUE(QFile::exists(list_));  // saved on change
    // No rule lies in or under Z, so nothing changes and the result is false.
    EXPECT_FALSE(manager_.RenameFolderPaths(root + u"Account1/Z.ctx"_s, root + u"Account1/Y.ctx"_s));

    // Removed rules stay counted in memory but are never saved.
    EXPECT_TRUE(manager_.RemoveFolderPaths(root + u"Account1/B.ctx"_s));
    EXPECT_EQ(manager_.Rules().size(), 3u);
    CSmDistManager reread;
    reread.Load();
    ASSERT_EQ(reread.Rules().size(), 1u);
    EXPECT_EQ(reread.Rules()[0].Address, u"c@x"_s);
}

TEST_F(SmDistManagerTest, FolderRulesAreReplacedWithinTheLimit)
{
    const QString folder = DataFolders.accountFolder + u"Account1/F.ctx"_s;
    // The first folder differs from the third only in case, and both count as the same folder,
    // hence the 2 below.
    manager_.SetRules({Rule(u"z@x"_s, u"account1/f.ctx"_s), Rule(u"o@x"_s, u"Account1/other.ctx"_s),
                       Rule(u"a@x"_s, u"Account1/F.ctx"_s)});
    EXPECT_EQ(manager_.CountRulesForFolder(folder), 2);
    std::vector<SmDistRule> mine = manager_.GetRulesForFolder(folder);
    CSmDistManager::SortRulesByAddress(mine);
    EXPECT_EQ(mine[0].Address, u"a@x"_s);
    // Both old rules of the folder go and the new one is added behind the rules of other folders:
    // o@x, then n@x.
    EXPECT_TRUE(manager_.ReplaceRulesForFolder(folder, {Rule(u"n@x"_s, u"Account1/F.ctx"_s)}));
    ASSERT_EQ(manager_.Rules().size(), 2u);
    EXPECT_EQ(manager_.Rules()[1].Address, u"n@x"_s);

    // The limit applies to the list as it would be after the replacement. 9,999 foreign rules plus
    // one fit exactly; replacing that one by two would give 10,001, so the call is refused and the
    // list stays as it was.
    std::vector<SmDistRule> full(MaxSmDistRules - 1, Rule(u"o@x"_s, u"Account1/other.ctx"_s));
    manager_.SetRules(full);
    EXPECT_TRUE(manager_.ReplaceRulesForFolder(folder, {Rule(u"1@x"_s, u"Account1/F.ctx"_s)}));
    EXPECT_FALSE(manager_.ReplaceRulesForFolder(
        folder, {Rule(u"1@x"_s, u"Account1/F.ctx"_s), Rule(u"2@x"_s, u"Account1/F.ctx"_s)}));
    EXPECT_EQ(manager_.Rules().size(), size_t(MaxSmDistRules));
}

}  // namespace
