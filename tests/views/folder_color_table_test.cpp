// The folder colours and display order in "korvi.fcr": the bytes written, files with odd counts
// or cut anywhere, and the order and colour rules a rename and the properties sheet rely on.
#include "views/tree/folder_color_table.h"

#include "foundation/data_folder.h"
#include "support/modal_recorder.h"
#include "support/scoped_setting.h"
#include "transport/account_table.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtEndian>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace folder_color_table_test {

// Marks a colour that was not chosen, for account and folder colours alike. The colours set in
// these tests leave the top byte zero, so none of them can equal it.
constexpr quint32 kNotSet = 0xFFFFFFFFu;

// An unreadable file and an empty one both come back as empty bytes, so a caller that needs the
// file must check for that itself.
QByteArray ReadFileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Little-endian whatever the host is: 51 becomes the bytes 33 00 00 00.
QByteArray U32(quint32 value)
{
    char bytes[4];
    qToLittleEndian(value, bytes);
    return QByteArray(bytes, 4);
}

// Builds just the account section: the count, then a text and a background colour for each
// account, 4 + 8 * count bytes. Pair 9 is 0x010009 and 0x020009, so a wrong offset shows in the
// value. Callers append the counts of the two sections that follow.
QByteArray PairsOf(int count)
{
    QByteArray bytes = U32(quint32(count));
    for (int i = 0; i < count; ++i)
        bytes += U32(quint32(0x010000 + i)) + U32(quint32(0x020000 + i));
    return bytes;
}

// The colour table is one global object, so it is emptied both before and after each test; entries
// left by one test would change the sizes and orders the next one checks.
class FolderColors : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(data_.isValid());
        // The trailing slash is needed because Full() joins by plain concatenation.
        DataFolders.accountFolder = data_.path() + u"/Account/"_s;
        // Creates Account1 on the way. Opening a QFile for writing does not create missing
        // directories, so MakeFolderFile relies on both levels.
        ASSERT_TRUE(QDir().mkpath(DataFolders.accountFolder + u"Account1/受信"_s));
        TheFolderColorTable().Reset();
    }
    void TearDown() override { TheFolderColorTable().Reset(); }
    QString Full(const QString& relative) const { return DataFolders.accountFolder + relative; }
    // An empty file is enough: the tests depend on whether the folder's file exists, not on its
    // content.
    void MakeFolderFile(const QString& relative) const
    {
        QFile file(Full(relative));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    // Opening with WriteOnly truncates, so nothing of a longer earlier file remains. The data is
    // flushed when the QFile goes out of scope, before the caller loads it.
    void WriteFile(const QByteArray& bytes) const
    {
        QFile file(FolderColorFilePath());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }

    const ScopedSetting<DataFolderPaths> folders_{DataFolders};
    QTemporaryDir data_;
};

TEST_F(FolderColors, WrittenBytesMatchTheLayoutAndReadBack)
{
    for (const QString& path : {u"Account1/受信.ctx"_s, u"Account1/送信.ctx"_s, u"Account1/受信/ML.ctx"_s})
        MakeFolderFile(path);
    // One call sets two pairs: text and background of the account with that index, then text and
    // background of the folder at the path.
    SetFolderColors(0, 0x000000FF, kNotSet, Full(u"Account1/受信.ctx"_s), 0x000000FF, kNotSet);
    SetFolderColors(1, kNotSet, 0x00FFFF00, Full(u"Account1/受信/ML.ctx"_s), 0x00008000, 0x00E0E0E0);
    // The path only tells which siblings are meant; the names are bare, without directory or
    // ".ctx". 受信 comes second, hence index 1 at the end of the test.
    SetSiblingOrder(Full(u"Account1/受信.ctx"_s), {u"送信"_s, u"受信"_s});
    SaveFolderColors();
    // The fixture comes from tools/write_folder_files.py.
    const QByteArray expected = ReadFileBytes(QStringLiteral(KORVI_TEST_DATA "/folder-files/korvi.fcr"));
    // Without this check a missing fixture would equal a missing output file, both read as empty.
    ASSERT_FALSE(expected.isEmpty());
    EXPECT_EQ(ReadFileBytes(FolderColorFilePath()), expected);

    // Empties the memory copy so that the values below can only come from the file.
    TheFolderColorTable().Reset();
    EXPECT_EQ(LoadFolderColors(), 1);
    quint32 text, back, folderText, folderBack;
    GetFolderColors(1, &text, &back, Full(u"Account1/受信/ML.ctx"_s), &folderText, &folderBack);
    EXPECT_EQ(text, kNotSet);
    EXPECT_EQ(back, 0x00FFFF00u);
    EXPECT_EQ(folderText, 0x00008000u);
    EXPECT_EQ(folderBack, 0x00E0E0E0u);
    EXPECT_EQ(GetFolderOrderIndex(Full(u"Account1/受信.ctx"_s)), 1);
}

TEST_F(FolderColors, PairCounts)
{
    // Fewer pairs than a saved file holds are accepted: slots 0 to 9 are filled and slot 10 stays
    // unset.
    WriteFile(PairsOf(10) + U32(0) + U32(0));
    EXPECT_EQ(LoadFolderColors(), 1);
    EXPECT_EQ(TheFolderColorTable().accountText[9], 0x010009u);
    EXPECT_EQ(TheFolderColorTable().accountText[10], kNotSet);

    // One pair more than the 50 of a saved file makes the load fail. Slot 0 held 0x010000 from the
    // load above, so the check also shows that a failed load clears old colours.
    WriteFile(PairsOf(51) + U32(0) + U32(0));
    EXPECT_EQ(LoadFolderColors(), 0);
    EXPECT_EQ(TheFolderColorTable().accountText[0], kNotSet);
}

// The file cut at every length: no read past its end, and each section is whole or empty.
TEST_F(FolderColors, CutAtEveryLength)
{
    // No folder files are created in this test, so the expected sizes also show that loading keeps
    // entries whose folder is absent.
    const QByteArray whole = ReadFileBytes(QStringLiteral(KORVI_TEST_DATA "/folder-files/korvi.fcr"));
    const qsizetype pairsEnd = 4 + 50 * 8;
    // Counts back from the end over the order section: a 4-byte count and two paths of 15 UTF-16
    // units plus one more each, 4 + 2 * 16 * 2 = 68 bytes. 送信 and 受信 are equally long, so one
    // path's size serves for both.
    const qsizetype foldersEnd = whole.size() - (4 + 2 * (QStringView(u"Account1/送信.ctx").size() + 1) * 2);
    for (qsizetype length = 0; length <= whole.size(); ++length) {
        SCOPED_TRACE(length);
        WriteFile(whole.left(length));
        const int result = LoadFolderColors();
        const FolderColorTable& table = TheFolderColorTable();
        // The result depends on the account pairs alone: from byte 404 on it is 1, even when a
        // later section is cut and left empty.
        EXPECT_EQ(result, length >= pairsEnd ? 1 : 0);
        EXPECT_EQ(table.accountText[0], length >= pairsEnd ? 0x000000FFu : kNotSet);
        EXPECT_EQ(table.folders.size(), length >= foldersEnd ? 2 : 0);
        EXPECT_EQ(table.order.size(), length == whole.size() ? 2 : 0);
    }
}

TEST_F(FolderColors, RenameChangesTheFolderAndItsSubFoldersOnly)
{
    ASSERT_TRUE(QDir().mkpath(Full(u"Account1/A"_s)));
    // AB shares the first letter but is no sub-folder of A, and "a" differs only by case; neither
    // may be renamed.
    for (const QString& path : {u"Account1/A.ctx"_s, u"Account1/A/x.ctx"_s, u"Account1/AB.ctx"_s, u"Account1/a.ctx"_s})
        MakeFolderFile(path);
    for (const QString& path : {u"Account1/A.ctx"_s, u"Account1/A/x.ctx"_s, u"Account1/AB.ctx"_s, u"Account1/a.ctx"_s})
        SetFolderColors(0, kNotSet, kNotSet, Full(path), 0x11, kNotSet);
    TheFolderColorTable().order = {u"Account1/a.ctx"_s, u"Account1/A.ctx"_s};
    // Colours and order are renamed by separate calls, and each changes its entries in place, so
    // their positions stay the same.
    EXPECT_EQ(RenameFolderColors(Full(u"Account1/A.ctx"_s), Full(u"Account1/B.ctx"_s)), 1);
    RenameFolderInOrder(Full(u"Account1/A.ctx"_s), Full(u"Account1/B.ctx"_s));
    QStringList paths;
    for (const FolderColorEntry& entry : TheFolderColorTable().folders)
        paths << entry.path;
    EXPECT_EQ(paths,
              (QStringList{u"Account1/B.ctx"_s, u"Account1/B/x.ctx"_s, u"Account1/AB.ctx"_s, u"Account1/a.ctx"_s}));
    // A folder whose name differs only by case is another folder.
    EXPECT_EQ(TheFolderColorTable().order, (QStringList{u"Account1/a.ctx"_s, u"Account1/B.ctx"_s}));
}

TEST_F(FolderColors, ClearingBothColoursRemovesTheEntryAndAFullTableReusesAStaleOne)
{
    const QString inbox = Full(u"Account1/受信.ctx"_s);
    SetFolderColors(0, kNotSet, kNotSet, inbox, 0x11, kNotSet);
    SetFolderColors(0, kNotSet, kNotSet, inbox, kNotSet, kNotSet);
    EXPECT_TRUE(TheFolderColorTable().folders.isEmpty());

    for (int i = 0; i < FolderColorTable::kMaxFolderEntries; ++i) {
        const QString relative = u"Account1/f%1.ctx"_s.arg(i);
        // The last entry gets a colour but no file, which makes it the stale one.
        if (i != 199)
            MakeFolderFile(relative);
        SetFolderColors(0, kNotSet, kNotSet, Full(relative), 0x22, kNotSet);
    }
    MakeFolderFile(u"Account1/new.ctx"_s);
    // All 200 slots are taken, so the new folder replaces f199 in its slot and the size stays 200.
    SetFolderColors(0, kNotSet, kNotSet, Full(u"Account1/new.ctx"_s), 0x33, kNotSet);
    EXPECT_EQ(TheFolderColorTable().folders.size(), 200);
    EXPECT_EQ(TheFolderColorTable().folders[199].path, u"Account1/new.ctx"_s);
}

TEST_F(FolderColors, SiblingOrderSkipsDeeperAndGoneFolders)
{
    for (const QString& path : {u"Account1/受信/x.ctx"_s, u"Account1/受信/y.ctx"_s})
        MakeFolderFile(path);
    // Only y and x qualify: z lies one level deeper, gone has no file and 送信 lies one level
    // higher. The result follows the table's order, so y precedes x.
    TheFolderColorTable().order = {u"Account1/受信/y.ctx"_s, u"Account1/受信/deep/z.ctx"_s, u"Account1/受信/gone.ctx"_s,
                                   u"Account1/送信.ctx"_s, u"Account1/受信/x.ctx"_s};
    EXPECT_EQ(GetSiblingOrder(Full(u"Account1/受信/x.ctx"_s)), (QStringList{u"y"_s, u"x"_s}));
}

TEST_F(FolderColors, TooManyOrderEntriesAreRefused)
{
    // A reference to the live list, so the checks below see what SetSiblingOrder does; "before" is
    // a copy.
    QStringList& order = TheFolderColorTable().order;
    // 585 entries of another account and 5 siblings make 590. New names replace the siblings, so
    // 11 names would give 596, which is refused with the table untouched, and 10 give 595, which
    // is accepted.
    for (int i = 0; i < 585; ++i)
        order << u"Account2/f%1.ctx"_s.arg(i);
    for (int i = 0; i < 5; ++i)
        order << u"Account1/受信/s%1.ctx"_s.arg(i);
    const QStringList before = order;
    QStringList names;
    for (int i = 0; i < 11; ++i)
        names << u"n%1"_s.arg(i);
    ModalRecorder modals;
    SetSiblingOrder(Full(u"Account1/受信/s0.ctx"_s), names);
    EXPECT_EQ(order, before);
    ASSERT_EQ(modals.count(), 1);
    EXPECT_TRUE(modals.texts().last().startsWith(u"表示順を指定するフォルダ数が多過ぎます。"_s));

    SetSiblingOrder(Full(u"Account1/受信/s0.ctx"_s), names.mid(0, 10));
    EXPECT_EQ(order.size(), 595);
    EXPECT_EQ(order.last(), u"Account1/受信/n9.ctx"_s);
}

}  // namespace folder_color_table_test
