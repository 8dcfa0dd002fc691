// The nickname table and "NickName.nic": the fullest table the dialog can make (100 pairs of
// 30-character nicknames and 200-character address texts) written and read back whole, hand-made
// files of every shape the reader meets, writes that fail (or die before the new file takes the old
// one's name) keeping the old file, and which recipients the table replaces.

#include "addressbook/adr_maneger.h"

#include "foundation/data_folder.h"
#include "foundation/message_box.h"
#include "platform/file.h"
#include "resources/string_ids.h"
#include "support/beep_counter.h"
#include "support/modal_recorder.h"
#include "support/scoped_setting.h"
#include "support/test_files.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <memory>
#include <optional>

using namespace Qt::StringLiterals;

namespace {

// UTF-16LE code units, byte by byte, without a byte-order mark.
QByteArray Utf16Le(const QString& text)
{
    // QChar is one UTF-16 code unit, so a character outside the basic plane goes out as its two
    // surrogates in text order. The low byte comes first: the CR at U+000D becomes 0D 00 and 部 at
    // U+90E8 becomes E8 90.
    QByteArray bytes;
    for (const QChar c : text) {
        bytes.append(char(c.unicode() & 0xFF));
        bytes.append(char(c.unicode() >> 8));
    }
    return bytes;
}

// The file image of lines, each ended with CR LF.
QByteArray FileOfLines(const QStringList& lines)
{
    // The last line gets its CR LF too, and an empty list gives an empty image. A row that needs
    // an unterminated last line therefore has to call Utf16Le directly.
    QString text;
    for (const QString& line : lines)
        text += line + u"\r\n"_s;
    return Utf16Le(text);
}

// Gives each test its own temporary address folder by redirecting the global
// DataFolders.addressFolder, so the managers read and write there without being told a path.
class NicknamesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fatal failure here skips the test body. Without it an invalid directory has an empty
        // path, and the next line would point the managers at "/Address/" in the file system root.
        ASSERT_TRUE(base_.isValid());
        // The trailing slash is needed because the file name is appended to this string as it
        // stands.
        DataFolders.addressFolder = base_.path() + u"/Address/"_s;
        ASSERT_TRUE(QDir().mkpath(DataFolders.addressFolder));
    }
    // Clears the hook here as well, so that a test which leaves early cannot pass its injected
    // fault on to the next one.
    void TearDown() override { platform::SetFileFaultHook({}); }

    static QString FilePath() { return DataFolders.addressFolder + u"NickName.nic"_s; }
    // Hidden and system files are listed too, so a temporary file left by a write shows up
    // whatever its attributes are.
    static QStringList FolderEntries()
    {
        return QDir(DataFolders.addressFolder).entryList(QDir::Files | QDir::Hidden | QDir::System);
    }
    // A fresh manager, as at the next start, reading the file.
    static std::unique_ptr<CAdrManeger> Reloaded(bool* read = nullptr)
    {
        // The new manager has been given no pairs, so what it holds afterwards came from the file.
        // It is returned even when the read failed, which lets the caller check that the table
        // stayed empty.
        auto manager = std::make_unique<CAdrManeger>();
        const bool ok = manager->ReadNicknameFile();
        if (read)
            *read = ok;
        return manager;
    }
    static int CountOf(const CAdrManeger& manager)
    {
        // GetNicknames fills a table as well as returning the count; the copy is dropped here.
        NicknameTable pairs;
        return manager.GetNicknames(pairs);
    }

    // Takes the old folder before SetUp changes it. Being declared first it is destroyed last, so
    // the setting goes back after the temporary directory has been removed.
    const ScopedSetting<QString> addressFolder_{DataFolders.addressFolder};
    QTemporaryDir base_;
    const BeepCounter beepCounter_;
};

// Nickname k: 30 characters; its address text: 200 characters, a Japanese name and an address.
NicknamePair MaximalPair(int k)
{
    // The number is padded with zeros to 28 digits, which with the two characters of 担当 makes 30.
    // The number also keeps the 100 nicknames distinct.
    const QString nickname = u"担当%1"_s.arg(k, kMaxNicknameLength - 2, 10, QChar(u'0'));
    const QString head = u"営業部 担当者%1 <"_s.arg(k, 3, 10, QChar(u'0'));
    const QString tail = u"@mail.example.co.jp>"_s;
    // The head is 12 characters and the tail 20, so 168 x's fill the text up to 200.
    return {nickname, head + QString(kMaxNicknameAddressLength - head.size() - tail.size(), u'x') + tail};
}

TEST_F(NicknamesTest, FullestTableIsWrittenWholeAndReadsBack)
{
    NicknameTable table;
    QStringList lines;
    for (int k = 0; k < kMaxNicknames; ++k) {
        // The expected lines alternate nickname and address text, which is the order the file must
        // have.
        table[size_t(k)] = MaximalPair(k);
        // The lengths are written as plain numbers because the file size expected below is worked
        // out from them; a changed constant fails here first.
        ASSERT_EQ(table[size_t(k)].nickname.size(), 30);
        ASSERT_EQ(table[size_t(k)].address.size(), 200);
        lines << table[size_t(k)].nickname << table[size_t(k)].address;
    }
    CAdrManeger manager;
    // Setting the table also writes the file: the bytes are read below with no separate write call
    // in between.
    ASSERT_TRUE(manager.SetNicknames(table, kMaxNicknames));

    // 100 x (30 + 2 + 200 + 2) characters: more than the 23,000 that earlier files were cut at.
    const QByteArray bytes = ReadAll(FilePath());
    // 100 pairs of 234 characters are 23,400 characters, or 46,800 bytes at two bytes each. The
    // exact size also shows that there is no byte-order mark.
    EXPECT_EQ(bytes.size(), 23400 * 2);
    EXPECT_EQ(bytes, FileOfLines(lines));

    bool read = false;
    const auto next = Reloaded(&read);
    ASSERT_TRUE(read);
    NicknameTable loaded;
    ASSERT_EQ(next->GetNicknames(loaded), kMaxNicknames);
    for (int k = 0; k < kMaxNicknames; ++k) {
        EXPECT_EQ(loaded[size_t(k)].nickname, table[size_t(k)].nickname) << k;
        EXPECT_EQ(loaded[size_t(k)].address, table[size_t(k)].address) << k;
    }

    // Written back unchanged, the file is the same to the byte.
    ASSERT_TRUE(next->WriteNicknameFile());
    EXPECT_EQ(ReadAll(FilePath()), bytes);
}

// Each file is read by a manager that already holds two nicknames: a refused file leaves the table
// empty, never the old pairs nor part of the new ones.
TEST_F(NicknamesTest, ReadsWholePairsAndRefusesTheRest)
{
    // 201 lines are one more than 100 pairs need, and an odd number, so the last nickname has no
    // address text.
    QStringList lines201;
    for (int k = 0; k < 201; ++k)
        lines201 << u"nick%1"_s.arg(k);
    // The added line makes the count even again. The 101st pair is then whole but has no room in
    // the table, and the reader is expected to drop it and still succeed.
    QStringList lines202 = lines201;
    lines202 << u"nick201"_s;
    QStringList maximal;
    for (int k = 0; k < kMaxNicknames; ++k)
        maximal << MaximalPair(k).nickname << MaximalPair(k).address;
    // This image is as long as an accepted file can be, 23,400 characters; the last row adds a
    // single character to it.
    const QByteArray maximalImage = FileOfLines(maximal);

    // What one file must lead to: the reader's return value, the number of pairs held afterwards,
    // the beeps and message boxes, and the first pair.
    struct Row {
        const char* name;
        std::optional<QByteArray> file;  // none: no file
        bool ok;
        int count;
        int beeps;
        int boxes;
        // Compared when count is above 0, so the rows for refused and empty files leave both texts
        // empty.
        QString firstNickname;
        QString firstAddress;
    };
    // The outcomes differ on purpose. A missing file fails silently, an empty one succeeds with no
    // pairs, a wrong line count beeps, and a file that is too long shows a box.
    const Row rows[] = {
        {"no file", std::nullopt, false, 0, 0, 0, {}, {}},
        {"empty file", QByteArray(), true, 0, 0, 0, {}, {}},
        {"Japanese pair", FileOfLines({u"部長"_s, u"山田 太郎 <yamada@example.jp>"_s}), true, 1, 0, 0, u"部長"_s,
         u"山田 太郎 <yamada@example.jp>"_s},
        {"half-width katakana, last line without CR LF", Utf16Le(u"ﾀﾅｶ\r\ntanaka@example.jp"_s), true, 1, 0, 0,
         u"ﾀﾅｶ"_s, u"tanaka@example.jp"_s},
        {"odd line count", FileOfLines({u"boss"_s, u"boss@example.jp"_s, u"orphan"_s}), false, 0, 1, 0, {}, {}},
        {"201 lines", FileOfLines(lines201), false, 0, 1, 0, {}, {}},
        {"202 lines: the first 100 pairs", FileOfLines(lines202), true, 100, 0, 0, u"nick0"_s, u"nick1"_s},
        {"one character over the fullest table", maximalImage + Utf16Le(u"x"_s), false, 0, 0, 1, {}, {}},
    };
    for (const Row& row : rows) {
        CAdrManeger manager;
        NicknameTable before;
        before[0] = {u"old"_s, u"old@example.jp"_s};
        before[1] = {u"older"_s, u"older@example.jp"_s};
        ASSERT_TRUE(manager.SetNicknames(before, 2));
        // SetNicknames has just written the two old pairs to this path. Without the removal the
        // "no file" row would read them back.
        QFile::remove(FilePath());
        if (row.file)
            WriteAll(FilePath(), *row.file);

        // Created after the table was set, so the boxes counted are the reader's own. The beep
        // count is set back to zero for the same reason.
        const ModalRecorder modals;
        beeps = 0;
        EXPECT_EQ(manager.ReadNicknameFile(), row.ok) << row.name;
        NicknameTable pairs;
        EXPECT_EQ(manager.GetNicknames(pairs), row.count) << row.name;
        EXPECT_EQ(beeps, row.beeps) << row.name;
        EXPECT_EQ(modals.count(), row.boxes) << row.name;
        if (row.boxes > 0) {
            // value(0) gives an empty string when no box was recorded, so a missing box fails the
            // comparison instead of reading past the list.
            EXPECT_EQ(modals.texts().value(0), QString::fromUtf16(OutOfMemoryBoxText)) << row.name;
        }
        if (row.count > 0) {
            EXPECT_EQ(pairs[0].nickname, row.firstNickname) << row.name;
            EXPECT_EQ(pairs[0].address, row.firstAddress) << row.name;
        }
        if (row.file) {
            EXPECT_EQ(ReadAll(FilePath()), *row.file) << row.name << ": the reader never changes the file";
        }
    }
}

TEST_F(NicknamesTest, EmptyTableDeletesTheFile)
{
    NicknameTable table;
    table[0] = {u"boss"_s, u"部長 <boss@example.jp>"_s};
    CAdrManeger manager;
    ASSERT_TRUE(manager.SetNicknames(table, 1));
    ASSERT_TRUE(QFileInfo::exists(FilePath()));

    // The table still holds the pair; the count of 0 alone makes it empty and removes the file.
    EXPECT_TRUE(manager.SetNicknames(table, 0));
    EXPECT_FALSE(QFileInfo::exists(FilePath()));
    EXPECT_EQ(FolderEntries(), QStringList());
    EXPECT_TRUE(manager.WriteNicknameFile()) << "no file to delete";

    // Starts as true so that the false expected below must have come from the reader.
    bool read = true;
    const auto next = Reloaded(&read);
    EXPECT_FALSE(read) << "a missing file";
    EXPECT_EQ(CountOf(*next), 0);
    EXPECT_EQ(beeps, 0);
}

// A table the reader would refuse or misread is not written, and a write cut off before the new
// file takes the old one's name leaves nothing behind: the old file stays and still reads.
TEST_F(NicknamesTest, AFailedWriteKeepsTheOldFile)
{
    // Pair 0 is the good one already in the file, and each row changes pair 1. One bad pair must
    // therefore stop the whole table from being written.
    NicknameTable table;
    table[0] = {u"boss"_s, u"部長 <boss@example.jp>"_s};
    CAdrManeger manager;
    ASSERT_TRUE(manager.SetNicknames(table, 1));
    const QByteArray old = ReadAll(FilePath());

    struct Row {
        const char* name;
        NicknamePair pair;
        bool crashBeforeRename;
    };
    // The first address text would turn two pairs into five lines, an odd count that the reader
    // refuses. The third is 40,000 characters by itself, against 23,400 for the fullest table.
    const Row rows[] = {
        {"line end in an address text", {u"team"_s, u"a@example.jp\r\nb@example.jp"_s}, false},
        {"line feed in a nickname", {u"te\nam"_s, u"team@example.jp"_s}, false},
        {"longer than the fullest table", {u"long"_s, QString(kMaxNicknameAddressLength * 200, u'x')}, false},
        {"the program dies before the rename", {u"team"_s, u"team@example.jp"_s}, true},
    };
    for (const Row& row : rows) {
        table[1] = row.pair;
        // The hook reports a fault for the rename alone, so the new file's earlier steps go
        // through and the failure comes at the last moment.
        if (row.crashBeforeRename)
            platform::SetFileFaultHook(
                [](platform::FileOp op, const QString&) { return op == platform::FileOp::Rename; });
        EXPECT_FALSE(manager.SetNicknames(table, 2)) << row.name;
        // Cleared at once so that the fault does not reach the next row or the reload at the end.
        platform::SetFileFaultHook({});
        EXPECT_EQ(ReadAll(FilePath()), old) << row.name;
        // Exactly one entry means that no half-written file stayed beside the old one.
        EXPECT_EQ(FolderEntries(), QStringList{u"NickName.nic"_s}) << row.name;
    }
    NicknameTable loaded;
    ASSERT_EQ(Reloaded()->GetNicknames(loaded), 1);
    EXPECT_EQ(loaded[0].address, u"部長 <boss@example.jp>"_s);
}

TEST_F(NicknamesTest, NoAddressFolderNoFile)
{
    // With no folder the path shrinks to the bare file name, which would land in the working
    // directory; the last check looks there. The fixture restores the setting.
    DataFolders.addressFolder.clear();
    NicknameTable table;
    table[0] = {u"boss"_s, u"boss@example.jp"_s};
    CAdrManeger manager;
    EXPECT_FALSE(manager.SetNicknames(table, 1));
    EXPECT_FALSE(manager.ReadNicknameFile());
    EXPECT_FALSE(QFileInfo::exists(u"NickName.nic"_s));
}

TEST(Nicknames, ValidNicknames)
{
    // A valid nickname has 1 to 30 characters, and the rows at 30 and 31 fix that limit. Blank,
    // comma, at sign, tab and line end each make it invalid.
    const struct {
        QString nickname;
        bool valid;
    } rows[] = {
        {u"boss"_s, true},          {u"部長"_s, true},        {u"ﾌﾞﾁｮｳ"_s, true},     {QString(30, u'n'), true},
        {QString(31, u'n'), false}, {QString(), false},       {u"the boss"_s, false}, {u"boss,team"_s, false},
        {u"boss@work"_s, false},    {u"boss\tteam"_s, false}, {u"boss\r\n"_s, false},
    };
    for (const auto& row : rows)
        EXPECT_EQ(IsValidNickname(row.nickname), row.valid) << row.nickname.toStdString();
}

TEST(Nicknames, ExpansionReplacesExactNicknamesOnly)
{
    NicknameTable table;
    table[0] = {u"boss"_s, u"部長 <boss@example.jp>"_s};
    table[1] = {u"team"_s, u"team@example.jp"_s};
    const ScopedSetting addressFolder(DataFolders.addressFolder, QString());  // nothing to write
    CAdrManeger manager;
    // The result is not checked because it is false without an address folder. The pairs are still
    // held in memory, and the rows below rely on that.
    manager.SetNicknames(table, 2);
    CAdrManeger empty;

    struct Row {
        const char* name;
        const CAdrManeger* manager;
        QStringList list;
        // Passed separately from the list, so a row can hold more items than it lets the manager
        // look at.
        int count;
        bool replaced;
        QStringList expected;
    };
    // An item must equal a nickname exactly, including case and blanks. The result is true as soon
    // as one item is replaced, as in the first row, where items 0 and 2 change and item 1 stays.
    const Row rows[] = {
        {"nicknames among addresses",
         &manager,
         {u"boss"_s, u"taro@example.jp"_s, u"team"_s},
         3,
         true,
         {u"部長 <boss@example.jp>"_s, u"taro@example.jp"_s, u"team@example.jp"_s}},
        {"other case", &manager, {u"Boss"_s, u"TEAM"_s}, 2, false, {u"Boss"_s, u"TEAM"_s}},
        {"blank around it", &manager, {u" boss"_s}, 1, false, {u" boss"_s}},
        {"every item holds an at sign",
         &manager,
         {u"boss@example.jp"_s, u"team@example.jp"_s},
         2,
         false,
         {u"boss@example.jp"_s, u"team@example.jp"_s}},
        {"empty items stay", &manager, {QString(), u"team"_s}, 2, true, {QString(), u"team@example.jp"_s}},
        {"only the counted items", &manager, {u"taro"_s, u"boss"_s}, 1, false, {u"taro"_s, u"boss"_s}},
        {"count 0", &manager, {u"boss"_s}, 0, false, {u"boss"_s}},
        {"no nickname", &empty, {u"boss"_s}, 1, false, {u"boss"_s}},
    };
    for (const Row& row : rows) {
        // The list is expanded in place, so each row works on its own copy.
        std::vector<QString> list(row.list.begin(), row.list.end());
        EXPECT_EQ(row.manager->ExpandNicknamesInList(list, row.count), row.replaced) << row.name;
        EXPECT_EQ(QStringList(list.begin(), list.end()), row.expected) << row.name;
    }
}

}  // namespace
