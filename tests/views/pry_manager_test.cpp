// A folder's ".pry" file byte for byte: the bytes a test writes here follow the file's layout
// (eight little-endian u32 words, a UTF-16LE text and its NUL), not the code under test.
#include "views/list/pry_manager.h"

#include "foundation/paths.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtEndian>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Builds folder property files from literal bytes and checks how the manager loads, saves and
// applies them to subject lines. The fixture supplies a fresh folder for each file test, which
// either writes bytes and loads them or saves a record and reads the raw bytes back. Expected
// files are put together by the two byte helpers, so an error shared by the loader and the saver
// would still show. The subject and record tests work on values in memory and need no folder,
// hence no fixture.
QByteArray Words(std::initializer_list<quint32> words)
{
    QByteArray bytes;
    for (quint32 word : words) {
        char le[4];
        qToLittleEndian(word, le);
        bytes.append(le, 4);
    }
    return bytes;
}

// Puts the low byte first whatever the host's byte order: メ (U+30E1) becomes E1 30. The result is
// 2n + 2 bytes for n UTF-16 units, so an empty text still gives two zero bytes.
QByteArray Utf16Z(const QString& text)
{
    QByteArray bytes;
    for (QChar ch : text) {
        bytes.append(char(ch.unicode() & 0xFF));
        bytes.append(char(ch.unicode() >> 8));
    }
    return bytes + QByteArray(2, '\0');
}

// GoogleTest makes a new fixture object for each test, so every test starts with its own temporary
// directory and no property file.
class PryManagerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir_.isValid());
        folder_ = dir_.filePath(u"受信.ctx"_s);
        // Only the directory beside the .ctx path is made; the .ctx file itself is not created.
        // The property file lies inside this directory, and writing it would fail without it.
        ASSERT_TRUE(QDir(dir_.path()).mkpath(u"受信"_s));
        path_ = GetDisplayPropPath(folder_);
        ASSERT_EQ(path_, dir_.filePath(u"受信/受信.pry"_s));
    }
    void WriteFile(const QByteArray& bytes)
    {
        QFile file(path_);
        // Truncation matters because the tests write many lengths to one path; the tail of a
        // longer earlier file would otherwise change the length being tested. The file closes when
        // the function returns, so the bytes are there for the next load.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ASSERT_EQ(file.write(bytes), bytes.size());
    }
    // Gives an empty array both for a missing file and for an empty one, so a test for deletion
    // has to ask whether the file exists.
    QByteArray FileBytes() const
    {
        QFile file(path_);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    QTemporaryDir dir_;
    QString folder_;
    QString path_;
};

TEST_F(PryManagerTest, LoadAcceptsTheTwoFormsAndRefusesOtherLengths)
{
    struct Case {
        const char* name;
        QByteArray bytes;
        int result;
        FolderDisplayProps expected;
    };
    // 32 bytes of words, 4 of text and 2 of NUL: 38 in all.
    const QByteArray full = Words({1, 2, 1, 4, 1, 3, 14, 8}) + Utf16Z(u"メモ"_s);
    FolderDisplayProps fullRecord{1, 2, 1, 4, 1, 3, 14, 8, u"メモ"_s};
    FolderDisplayProps oldRecord{1, 2, 1, 4, 1, 0, 0, 0, QString()};
    const std::vector<Case> cases = {
        {"full form", full, 1, fullRecord},
        {"20 bytes: the older form sets the first five words", Words({1, 2, 1, 4, 1}), 1, oldRecord},
        {"33 bytes: one byte of text, no character", Words({0, 0, 0, 0, 0, 1, 5, 0}) + QByteArray(1, 'x'), 1,
         FolderDisplayProps{0, 0, 0, 0, 0, 1, 5, 0, QString()}},
        {"text without its NUL runs to the end", Words({0, 0, 0, 0, 0, 0, 0, 0}) + QByteArray("a\0b\0", 4), 1,
         FolderDisplayProps{0, 0, 0, 0, 0, 0, 0, 0, u"ab"_s}},
        {"text stops at its NUL", Words({0, 0, 0, 0, 0, 0, 0, 0}) + QByteArray("a\0\0\0b\0", 6), 1,
         FolderDisplayProps{0, 0, 0, 0, 0, 0, 0, 0, u"a"_s}},
        {"25 bytes refused", Words({1, 2, 1, 4, 1, 3, 14}).left(25), 0, {}},
        {"32 bytes refused", Words({1, 2, 1, 4, 1, 3, 14, 8}), 0, {}},
        {"19 bytes refused", Words({1, 2, 1, 4, 1}).left(19), 0, {}},
        {"empty file refused", QByteArray(), 0, {}},
        {"over 204,800 bytes not read", Words({1, 2, 1, 4, 1, 3, 14, 8}) + QByteArray(204800, 'a'), 0, {}},
    };
    for (const Case& c : cases) {
        WriteFile(c.bytes);
        CPryManeger manager;
        // A value found in no expected record. A refused load must therefore reset the record to
        // its defaults, not just return 0.
        manager.props.SortKey = 99;
        EXPECT_EQ(manager.Load(folder_), c.result) << c.name;
        EXPECT_EQ(manager.props, c.expected) << c.name;
        // The static loader fills a record of the caller's and must agree with the member function
        // in both result and content.
        FolderDisplayProps separate;
        EXPECT_EQ(CPryManeger::LoadRecord(folder_, &separate), c.result) << c.name;
        EXPECT_EQ(separate, c.expected) << c.name;
    }
}

TEST_F(PryManagerTest, AFileCutAtAnyLengthGivesTheDefaultOrWhatItHolds)
{
    const QByteArray full = Words({3, 2, 1, 4, 1, 3, 14, 8}) + Utf16Z(u"メモ"_s);
    // Runs from 0 to 38 bytes. Lengths 0 to 19 and 21 to 32 are refused, 20 is the older form, and
    // 33 onwards is the full form with its text cut short.
    for (qsizetype length = 0; length <= full.size(); ++length) {
        WriteFile(full.left(length));
        CPryManeger manager;
        const int result = manager.Load(folder_);
        if (length == 20) {
            EXPECT_EQ(result, 1);
            EXPECT_EQ(manager.props, (FolderDisplayProps{3, 2, 1, 4, 1, 0, 0, 0, QString()}));
        } else if (length >= 33) {
            EXPECT_EQ(result, 1) << length;
            EXPECT_EQ(manager.props.Flags, 8u) << length;
            // A cut may fall inside a character: 35 bytes leave one and a half. The check asks
            // only that the text be a beginning of the original, which an empty text also is.
            EXPECT_TRUE(u"メモ"_s.startsWith(manager.props.text)) << length;
        } else {
            EXPECT_EQ(result, 0) << length;
            EXPECT_EQ(manager.props, FolderDisplayProps{}) << length;
        }
    }
}

// A missing file counts as success with defaults, unlike an empty file, which is refused with 0.
// Each load follows a changed field, so the default state must come from the load itself.
TEST_F(PryManagerTest, AMissingFileOrNoFolderIsTheDefaultRecord)
{
    CPryManeger manager;
    manager.props.BaseOrder = 2;
    EXPECT_EQ(manager.Load(folder_), 1);
    EXPECT_EQ(manager.IsDefault(), 1);
    manager.props.Flags = 4;
    EXPECT_EQ(manager.Load(QString()), 1);
    EXPECT_EQ(manager.IsDefault(), 1);
}

TEST_F(PryManagerTest, SaveWritesTheFullFormAndADefaultRecordDeletesTheFile)
{
    CPryManeger manager;
    FolderDisplayProps record;
    record.text = u"x"_s;
    ASSERT_EQ(manager.Save(folder_, &record), 1);
    // Only the text is set: still the full form, 34 + 2n bytes.
    EXPECT_EQ(FileBytes(), Words({0, 0, 0, 0, 0, 0, 0, 0}) + Utf16Z(u"x"_s));

    record = {2, 1, 1, 3, 1, 3, 5, 16, QString()};
    ASSERT_EQ(manager.Save(folder_, &record), 1);
    // An empty text still writes its NUL, giving 34 bytes. The words alone would be 32, a length
    // that loading refuses.
    EXPECT_EQ(FileBytes(), Words({2, 1, 1, 3, 1, 3, 5, 16}) + Utf16Z(QString()));
    // No load comes in between: saving a passed record also makes it the manager's own, and these
    // getters read that copy.
    EXPECT_EQ(manager.GetShowRecipient(), 1u);
    EXPECT_EQ(manager.TestFlag(kPryFlagCloseAllThreads), 1);
    EXPECT_EQ(manager.TestFlag(kPryFlagOpenAllThreads), 0);
    EXPECT_EQ(IsExemptFromUnreadJump(folder_), 0);

    // Without a record argument, the manager's own props are saved. Being all defaults, they
    // remove the file, and that still returns 1.
    manager.props = {};
    ASSERT_EQ(manager.Save(folder_), 1);
    EXPECT_FALSE(QFile::exists(path_));
}

TEST_F(PryManagerTest, AFailedWriteIsReportedAndTheRecordKept)
{
    // The folder's own directory is missing: nothing can be written there.
    const QString nowhere = dir_.filePath(u"無い/箱.ctx"_s);
    CPryManeger manager;
    FolderDisplayProps record;
    // A field other than its default forces a real write; a default record would ask for deletion
    // instead.
    record.SortKey = 3;
    EXPECT_EQ(manager.Save(nowhere, &record), 0);
    EXPECT_EQ(manager.props.SortKey, 3u);
}

// Mode 0 keeps the tag, 1 drops it with the space after it, and 2 keeps just the number inside the
// original brackets, so "(ml 45) Hi" becomes "(45) Hi". A tag without a number vanishes in mode 2.
// An unknown mode such as 7 acts like 0.
TEST(PryManagerSubjects, MakeDisplaySubjectByTagMode)
{
    struct Case {
        quint32 mode;
        QString subject;
        QString shown;
    };
    const std::vector<Case> cases = {
        {0, u"[ml:123] Hello"_s, u"[ml:123] Hello"_s},
        {1, u"[ml:123] Hello"_s, u"Hello"_s},
        {2, u"[ml:123] Hello"_s, u"[123] Hello"_s},
        {2, u"(ml 45) Hi"_s, u"(45) Hi"_s},
        {2, u"[ml] Hello"_s, u"Hello"_s},
        {1, u"No tag here"_s, u"No tag here"_s},
        {2, u"No tag here"_s, u"No tag here"_s},
        {7, u"[ml:1] Hello"_s, u"[ml:1] Hello"_s},
    };
    for (const Case& c : cases) {
        CPryManeger manager;
        manager.props.DisplayTagMode = c.mode;
        QString shown;
        manager.MakeDisplaySubject(&shown, c.subject);
        EXPECT_EQ(shown, c.shown) << c.mode << " " << c.subject.toStdString();
    }
}

// Mode 3 adds the sender's display name after the number. With no name the space stays, as in "[7
// ]"; with neither number nor name the tag goes. "Re:" is removed only behind a tag that the mode
// rewrites, so modes 0 and 4 and untagged subjects keep it even when removal is on.
TEST(PryManagerSubjects, MakeReplySubjectByTagMode)
{
    struct Case {
        quint32 mode;
        quint32 removeRe;
        QString subject;
        QString sender;
        QString reply;
    };
    const QString taro = u"Taro <taro@example.jp>"_s;
    const std::vector<Case> cases = {
        {0, 1, u"[ml:123] Re: Hello"_s, taro, u"[ml:123] Re: Hello"_s},
        {1, 0, u"[ml:123] Re: Hello"_s, taro, u"Re: Hello"_s},
        {1, 1, u"[ml:123] Re: Hello"_s, taro, u"Hello"_s},
        {2, 1, u"[ml:123] Re: Hello"_s, taro, u"[123] Hello"_s},
        {2, 0, u"(ml 45) Hi"_s, taro, u"(45) Hi"_s},
        {2, 0, u"[ml] Hello"_s, taro, u"Hello"_s},
        {3, 1, u"[ml:123] Re: Hello"_s, taro, u"[123 Taro] Hello"_s},
        {3, 0, u"[ml:123] Re: Hello"_s, taro, u"[123 Taro] Re: Hello"_s},
        {3, 1, u"[ml:123] Hello"_s, u"\"山田 太郎\" <taro@example.jp>"_s, u"[123 山田 太郎] Hello"_s},
        {3, 0, u"[ml] Hello"_s, taro, u"[Taro] Hello"_s},
        {3, 0, u"[ml:7] Hello"_s, u"taro@example.jp"_s, u"[7 ] Hello"_s},
        {3, 0, u"[ml] Hello"_s, u"taro@example.jp"_s, u"Hello"_s},
        // A name carrying a line break must not add a header line to the reply.
        {3, 0, u"[ml:1] Hi"_s, u"\"Ta\r\nBcc: x@example.jp\" <t@example.jp>"_s, u"[1 Ta  Bcc: x@example.jp] Hi"_s},
        {3, 1, u"No tag Re: here"_s, taro, u"No tag Re: here"_s},
        {4, 1, u"[ml:1] Re: Hi"_s, taro, u"[ml:1] Re: Hi"_s},
    };
    for (const Case& c : cases) {
        CPryManeger manager;
        manager.props.ReplyTagMode = c.mode;
        manager.props.RemoveReAfterTag = c.removeRe;
        QString reply;
        manager.MakeReplySubject(&reply, c.subject, c.sender);
        EXPECT_EQ(reply, c.reply) << c.mode << " " << c.subject.toStdString();
        // Holds for every row, apart from the exact comparison: CR and LF each turn into a space,
        // which is why the expected name has two spaces before "Bcc:".
        EXPECT_FALSE(reply.contains(u'\r') || reply.contains(u'\n'));
    }
}

}  // namespace

TEST(PryManagerRecord, CheckRecordLengthTakesTheOlderFormAndTheFullForm)
{
    const struct {
        qint64 length;
        int accepted;
    } cases[] = {{0, 0}, {19, 0}, {20, 1}, {21, 0}, {32, 0}, {33, 1}, {34, 1}, {4096, 1}};
    FolderDisplayProps record;
    // A marker value: the length check must judge the length alone and leave the record as it was.
    record.Flags = 0x55;
    for (const auto& c : cases)
        EXPECT_EQ(CPryManeger::CheckRecordLength(&record, c.length), c.accepted) << c.length;
    EXPECT_EQ(record.Flags, 0x55u);
}

// The second argument chooses between setting (1) and clearing (0) the bits in the third; an empty
// mask changes nothing.
TEST(PryManagerRecord, SetRecordFlagsChangesOnlyTheGivenBits)
{
    FolderDisplayProps record;
    record.Flags = kPryFlagDecodeWordsInBody | kPryFlagOpenAllThreads;
    CPryManeger::SetRecordFlags(&record, 0, 0);
    EXPECT_EQ(record.Flags, kPryFlagDecodeWordsInBody | kPryFlagOpenAllThreads);
    // Setting a bit that is already set must keep it, which a toggle would not.
    CPryManeger::SetRecordFlags(&record, 1, kPryFlagOpenAllThreads);
    EXPECT_EQ(record.Flags, kPryFlagDecodeWordsInBody | kPryFlagOpenAllThreads);
    CPryManeger::SetRecordFlags(&record, 1, kPryFlagNoOutsideUnreadJump);
    EXPECT_EQ(record.Flags, kPryFlagDecodeWordsInBody | kPryFlagOpenAllThreads | kPryFlagNoOutsideUnreadJump);
    // One of these two bits is set and the other is not. Clearing both must drop the first without
    // turning on the second.
    CPryManeger::SetRecordFlags(&record, 0, kPryFlagDecodeWordsInBody | kPryFlagCloseAllThreads);
    EXPECT_EQ(record.Flags, kPryFlagOpenAllThreads | kPryFlagNoOutsideUnreadJump);
}
