/*
 * Checks how the program's data file is saved, loaded, measured and refused, by comparing bytes
 * and fields with fixture files and with sections built by hand. Most tests run on the global
 * DataFile, write to one path in a temporary folder, and read the outcome from three places: the
 * return value, the message boxes recorded and the bytes on disk. Because the object, the section
 * owners, the folders and the services are global, the fixture class resets them around each test.
 * The last tests turn to the owner interface, the dial-up block, the auto-disconnect rule and the
 * bounded writer.
 */
#include "foundation/data_folder.h"
#include "foundation/mailer_settings.h"
#include "foundation/password_scrambler.h"
#include "foundation/program_data_file.h"
#include "platform/file.h"
#include "resources/string_table.h"
#include "support/modal_recorder.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtEndian>
#include <gtest/gtest.h>
#include "support/scoped_setting.h"
#include "support/test_files.h"
#include "data_file_bytes.h"

using namespace Qt::StringLiterals;

namespace {

// The fixtures: files built from the published layout by make_program_data_fixtures.py, and the
// offsets at which their 26 sections end.
QByteArray ProgramDataFixture(const char* name)
{
    return DataFixture(QLatin1String(name) + u".dat"_s);
}

// The list is zero-based while the sections are counted from 1: ends[k] is where section k + 1
// ends and section k + 2 starts. So ends[4] is both the end of section 5 and the start of section
// 6.
QList<qsizetype> SectionEnds(const char* name)
{
    return DataFixtureEnds(QLatin1String(name) + u".txt"_s);
}

// Stands in for the program behind the data file. The count lets a test tell a load that went
// through, or found no file, from one that failed, since a failed read leaves it at 0.
class CountingServices : public DataFileServices {
public:
    void ApplyAdminSlotTemplates() override { ++adminApplied; }
    bool IsOwnDialupConnectionUp() override { return ownConnection; }
    int adminApplied = 0;
    bool ownConnection = false;
};

class ProgramDataFileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid());
        path = folder.filePath("korvi.dat");
        DataFile = CDataFile();
        // With no owner installed, the foreign sections are handled as plain bytes, which the
        // tests that compare whole files rely on.
        for (int i = 0; i < kForeignSectionCount; ++i)
            InstallDataFileSection(static_cast<ForeignSection>(i), nullptr);
        DataFolders = DataFolderPaths();
        // The global now points at a member of this fixture, so TearDown has to put the former
        // pointer back before the fixture is destroyed.
        previousServices = SetDataFileServices(&services);
    }
    void TearDown() override
    {
        SetDataFileServices(previousServices);
        DataFile = CDataFile();
        DataFolders = DataFolderPaths();
    }

    // Saves the default object and gives the file's bytes.
    QByteArray SavedBytes(CDataFile& file)
    {
        // EXPECT and not ASSERT, because a fatal gtest assertion can only be used in a function
        // that returns void.
        EXPECT_TRUE(file.SaveDataFile(path, false));
        return ReadAll(path);
    }

    QTemporaryDir folder;
    QString path;
    CountingServices services;
    DataFileServices* previousServices = nullptr;
    ModalRecorder boxes;
};

}  // namespace

TEST_F(ProgramDataFileTest, DefaultsOfANewObject)
{
    const CDataFile file;
    EXPECT_EQ(file.numberingPatterns, QStringList({"(%d)", "（%d）"}));
    EXPECT_TRUE(file.openWithPrograms.isEmpty());
    EXPECT_TRUE(file.headerFields.isEmpty());
    EXPECT_EQ(file.dialup.redialCount, 5);
    EXPECT_EQ(file.dialup.redialIntervalSeconds, 5);
    EXPECT_EQ(file.dialup.useDialup, 0);
    for (const LogFontRecord& font : file.fonts) {
        EXPECT_EQ(font.FaceName(), u"ＭＳ Ｐゴシック"_s);
        EXPECT_EQ(font.height, 9);
        EXPECT_EQ(font.weight, 400);
        EXPECT_EQ(font.charSet, 128);
        EXPECT_EQ(font.pitchAndFamily, 50);
        EXPECT_EQ(font.quality, 1);
    }
    EXPECT_EQ(FixedFontFace(4).charSet, 0);
    EXPECT_EQ(FixedFontFace(2).quality, 0);
    EXPECT_EQ(FixedFontFace(7).FaceName(), u"MS UI Gothic"_s);
}

TEST_F(ProgramDataFileTest, DefaultObjectWritesThePublishedLayout)
{
    // A byte-for-byte comparison: a changed default, section order or count format makes this fail
    // even if loading and saving still agree with each other.
    EXPECT_EQ(SavedBytes(DataFile), ProgramDataFixture("program-data-default"));
}

TEST_F(ProgramDataFileTest, FullFileLoadsEverySectionAndSavesBackIdentical)
{
    const QByteArray full = ProgramDataFixture("program-data-full");
    WriteAll(path, full);
    ASSERT_TRUE(LoadDataFile(path));
    EXPECT_EQ(boxes.count(), 0);
    EXPECT_EQ(services.adminApplied, 1);

    EXPECT_EQ(DataFile.openWithPrograms, QStringList({"/usr/bin/gimp", "/usr/bin/ビューア"}));
    EXPECT_EQ(DataFile.numberingPatterns, QStringList({"(%d)", "（%d）", "%a."}));
    EXPECT_EQ(DataFile.sendConfirmations, QStringList({"1taro@example.jp", "0*@example.com"}));
    // The 35 fields come from two places, 20 in section 6 and 15 in section 26. Indexes 19 and 20
    // below are the two sides of that seam, so a lost or doubled entry at the join would show
    // there.
    ASSERT_EQ(DataFile.headerFields.size(), 35);
    EXPECT_EQ(DataFile.headerFields[0], u"Subject:"_s);
    EXPECT_EQ(DataFile.headerFields[19], u"X-Field-19:"_s);
    EXPECT_EQ(DataFile.headerFields[20], u"X-Field-20:"_s);
    EXPECT_EQ(DataFile.headerFields[34], u"!"_s);
    EXPECT_EQ(DataFile.treePositions[0], u"Account/1/受信.ctx"_s);
    // An empty position in the middle has to keep its slot, or the third path would move up to
    // index 1.
    EXPECT_EQ(DataFile.treePositions[1], QString());
    EXPECT_EQ(DataFile.treePositions[2], u"Account/2/送信.ctx"_s);
    EXPECT_EQ(DataFile.fonts[0].FaceName(), u"ＭＳ ゴシック"_s);
    EXPECT_EQ(DataFile.fonts[0].height, 12);
    EXPECT_EQ(DataFile.fonts[1].FaceName(), u"Arial"_s);
    EXPECT_EQ(DataFile.fonts[1].weight, 700);
    EXPECT_EQ(DataFile.fonts[1].italic, 1);
    EXPECT_EQ(DataFile.fonts[6].FaceName(), u"標準明朝"_s);
    EXPECT_EQ(DataFile.fonts[6].height, 1100);
    EXPECT_EQ(DataFile.fonts[7].FaceName(), u"MS UI Gothic"_s);

    // Sections of owners that do not exist yet are kept as they were read.
    ASSERT_TRUE(DataFile.SaveDataFile(path, false));
    EXPECT_EQ(ReadAll(path), full);
}

TEST_F(ProgramDataFileTest, HeaderFieldListIsSplitAfterTwentyEntries)
{
    CDataFile file;
    for (int i = 0; i < 35; ++i)
        file.headerFields.append(u"F%1:"_s.arg(i));
    const QByteArray bytes = SavedBytes(file);
    const QList<qsizetype> ends = SectionEnds("program-data-default");
    // Section 6 starts where section 5 ends; section 26 where section 25 ends.
    EXPECT_EQ(qFromLittleEndian<qint32>(bytes.constData() + ends[4]), 20);
    // The section ends of the fixture do not hold past section 5 here, since section 6 has grown,
    // so the start of section 26 is counted back from the end of the file. Entries 20 to 29 and 30
    // to 34 all have four characters, 10 bytes each with the closing zero unit, which puts the
    // count 15 * 10 + 4 = 154 bytes before the end.
    const qsizetype section26 = bytes.size() - (Str("F20:").size() * 10 + Str("F30:").size() * 5 + 4);
    EXPECT_EQ(qFromLittleEndian<qint32>(bytes.constData() + section26), 15);

    ASSERT_TRUE(LoadDataFile(path));
    EXPECT_EQ(DataFile.headerFields, file.headerFields);
}

TEST_F(ProgramDataFileTest, MissingFileIsSuccessWithDefaultsAndAdminValues)
{
    // A marker value: it must survive both loads, which shows that an absent file leaves the
    // object as it is and does not reset it. The admin templates are still applied, once for each
    // load.
    DataFile.openWithPrograms = {u"kept"_s};
    EXPECT_TRUE(LoadDataFile(folder.filePath("absent.dat")));
    EXPECT_TRUE(LoadDataFile(folder.filePath("no-such-folder/absent.dat")));
    EXPECT_EQ(boxes.count(), 0);
    EXPECT_EQ(services.adminApplied, 2);
    EXPECT_EQ(DataFile.openWithPrograms, QStringList({"kept"}));
}

TEST_F(ProgramDataFileTest, UnreadableFileShowsTheReadError)
{
    EXPECT_FALSE(LoadDataFile(folder.path()));  // a folder cannot be read as the file
    // The box tells the failures apart: 59419 when the file cannot be read, 59421 when its
    // contents are refused and 59420 when saving fails.
    EXPECT_EQ(boxes.texts(), QStringList({Box(59419)}));
    EXPECT_EQ(services.adminApplied, 0);
}

TEST_F(ProgramDataFileTest, FileCutAtEveryPositionLoadsOnlyAtSectionEnds)
{
    const QByteArray full = ProgramDataFixture("program-data-full");
    const QList<qsizetype> ends = SectionEnds("program-data-full");
    // Stops one byte short of the whole file, which the full load test covers.
    for (qsizetype n = 0; n < full.size(); ++n) {
        SCOPED_TRACE(n);
        ModalRecorder cutBoxes;
        DataFile = CDataFile();
        // One entry, where the fixture has two, so the size of the list later tells whether
        // section 2 was taken from the file.
        DataFile.openWithPrograms = {u"before"_s};
        WriteAll(path, full.left(n));
        // The number of sections that lie completely within the first n bytes. A cut exactly at an
        // end counts that section as whole.
        const qsizetype sectionsWhole = std::count_if(ends.begin(), ends.end(), [n](qsizetype e) { return e <= n; });
        // A file may stop after any section, but not inside one. Files of fewer than four bytes
        // are refused in any case.
        const bool atSectionEnd = n >= 4 && ends.contains(n);
        ASSERT_EQ(LoadDataFile(path), atSectionEnd);
        if (!atSectionEnd) {
            ASSERT_EQ(cutBoxes.texts(), QStringList({Box(59421)}));
            ASSERT_EQ(DataFile.openWithPrograms, QStringList({"before"}));  // nothing taken over
            ASSERT_EQ(ReadAll(path), full.left(n));                         // and the file left alone
            continue;
        }
        ASSERT_EQ(cutBoxes.count(), 0);
        // Section 2 is the open-with list; later sections keep their values when cut off.
        ASSERT_EQ(DataFile.openWithPrograms.size(), sectionsWhole >= 2 ? 2 : 1);
        // The last font is stored in section 21. A file cut before that end still loads, and the
        // font keeps its default face.
        ASSERT_EQ(DataFile.fonts[7].FaceName(), sectionsWhole >= 21 ? u"MS UI Gothic"_s : u"ＭＳ Ｐゴシック"_s);
    }
}

TEST_F(ProgramDataFileTest, FileCutAfterSectionTwelveKeepsFontsAndLaterSections)
{
    const QByteArray full = ProgramDataFixture("program-data-full");
    // Index 11 is the end of section 12, the last one before the first font slot.
    WriteAll(path, full.left(SectionEnds("program-data-full")[11]));
    ASSERT_TRUE(LoadDataFile(path));
    EXPECT_EQ(boxes.count(), 0);
    EXPECT_EQ(DataFile.treePositions[2], u"Account/2/送信.ctx"_s);
    EXPECT_EQ(DataFile.fonts, CDataFile().fonts);
    // Only the part of the list in section 6 is present; the entries from index 20 on would come
    // from section 26, which is cut off.
    EXPECT_EQ(DataFile.headerFields.size(), 20);
}

TEST_F(ProgramDataFileTest, FlippedBytesNeverReadPastTheDataAndRefusalsChangeNothing)
{
    const QByteArray full = ProgramDataFixture("program-data-full");
    const CDataFile untouched = DataFile;
    int refused = 0;
    for (qsizetype i = 0; i < full.size(); ++i) {
        // The masks flip the lowest bit, the highest bit and all bits of a byte. On a count's low
        // byte the first is a small change, such as 20 to 21, while 0x80 on its top byte makes it
        // negative.
        for (char mask : {char(0x01), char(0x80), char(0xFF)}) {
            QByteArray damaged = full;
            damaged[i] = char(damaged[i] ^ mask);
            WriteAll(path, damaged);
            // An earlier round may have loaded its damaged file, so the object is put back before
            // each try.
            DataFile = untouched;
            ModalRecorder flipBoxes;
            // A load that succeeds is not checked further: a flipped bit inside a string can give
            // another valid string. Only refusals must leave both the object and the file as they
            // were.
            if (!LoadDataFile(path)) {
                ++refused;
                ASSERT_EQ(flipBoxes.texts(), QStringList({Box(59421)})) << i;
                ASSERT_EQ(DataFile.openWithPrograms, untouched.openWithPrograms) << i;
                ASSERT_EQ(DataFile.headerFields, untouched.headerFields) << i;
                ASSERT_EQ(ReadAll(path), damaged) << i;
            }
        }
    }
    // Guards the test itself: if every damaged file were accepted, the checks inside the branch
    // would not run and the test would prove nothing.
    EXPECT_GT(refused, 100);
}

TEST_F(ProgramDataFileTest, TooShortAndTooLongFilesAreInvalid)
{
    for (int n : {0, 1, 2, 3}) {
        ModalRecorder shortBoxes;
        WriteAll(path, QByteArray(n, '\x01'));
        EXPECT_FALSE(LoadDataFile(path)) << n;
        EXPECT_EQ(shortBoxes.texts(), QStringList({Box(59421)})) << n;
    }
    EXPECT_FALSE(ValidateDataFile(QByteArray(kDataFileBufferSize, 0)));
    // A default file padded with a long numbering pattern up to the buffer's size is refused.
    QByteArray huge = ProgramDataFixture("program-data-default");
    // Keeps the bytes in front of the numbering patterns, so that the count and the pattern added
    // next are read as section 3.
    huge.truncate(88);
    // At two bytes a character, half the buffer size in characters fills the whole buffer size
    // before the kept bytes, the count and the closing zero unit are added.
    huge += Word(1) + Str(QString(kDataFileBufferSize / 2, QChar('x')));
    WriteAll(path, huge);
    ModalRecorder hugeBoxes;
    EXPECT_FALSE(LoadDataFile(path));
    EXPECT_EQ(hugeBoxes.texts(), QStringList({Box(59421)}));
}

TEST_F(ProgramDataFileTest, SectionBoundsOfTheDataFileOwnLists)
{
    const QByteArray defaults = ProgramDataFixture("program-data-default");
    const QList<qsizetype> ends = SectionEnds("program-data-default");
    // Replaces section number (1-based) by the given bytes, keeping everything before it.
    auto withSection = [&](int number, const QByteArray& section) {
        // Everything after the replaced section is left out, which is allowed because a file may
        // end at any section end. The verdict then depends on the replaced bytes alone. Section 2
        // follows ends[0]; section 1 has nothing before it and needs its own case, as the index
        // would be -1.
        return defaults.left(number > 1 ? ends[number - 2] : 0) + section;
    };
    struct Case {
        const char* name;
        int section;
        QByteArray bytes;
        bool valid;
    };
    // Where a limit is tested from both sides, the pair differs by one: 20 and 21 entries for the
    // open-with list, 30 and 31 for send confirmations, 130 and 131 for section 26. Negative
    // counts follow no common rule: -1 is refused for the open-with list but accepted for the
    // numbering patterns and the account slots. The account slot count is not a plain range
    // either, since 0 and 21 are refused while 50 is accepted. The remaining cases cut a section
    // inside a string, an integer or a fixed block.
    const Case cases[] = {
        {"open-with count -1", 2, Word(-1), false},
        {"open-with count 21", 2, Word(21) + Str("a").repeated(21), false},
        {"open-with count 20", 2, Word(20) + Str("a").repeated(20), true},
        {"open-with string without end", 2, Word(1) + QByteArray("a\0b", 3), false},
        {"numbering count -1", 3, Word(-1), true},
        {"numbering count 21", 3, Word(21) + Str("a").repeated(21), false},
        {"numbering with 3 bytes", 3, QByteArray(3, 0), false},
        {"send confirmation count 30", 8, Word(30) + Str("1a").repeated(30), true},
        {"send confirmation count 31", 8, Word(31) + Str("1a").repeated(31), false},
        {"tree positions with 2 bytes", 12, QByteArray(2, 0), false},
        {"tree positions missing the third", 12, Str("a") + Str("b") + QByteArray("c", 1), false},
        {"font slot with 91 bytes", 13, QByteArray(91, 0), false},
        {"header fields 21 on: 131", 26, Word(131) + Str("X:").repeated(131), false},
        {"header fields 21 on: 130", 26, Word(130) + Str("X:").repeated(130), true},
        {"move menu with 0 groups", 10, Word(0), false},
        {"move menu group with 21 entries", 10, Word(1) + Str("t") + Word(21) + Str("n").repeated(42), false},
        {"move menu group with 20 entries", 10, Word(1) + Str("t") + Word(20) + Str("n").repeated(40), true},
        {"marks count 9", 5, Word(9) + (QByteArray(12, 0) + Str("m") + Str("")).repeated(9), false},
        {"marks count 0", 5, Word(0), true},
        {"marks entry cut in its integers", 5, Word(1) + QByteArray(8, 0), false},
        {"account slots count 0", 1, Word(0), false},
        {"account slots count 21", 1, Word(21) + QByteArray(84, 0), false},
        {"account slots count 50", 1, Word(50) + QByteArray(200, 0), true},
        {"account slots count -1", 1, Word(-1), true},
        {"used slot cut in its strings", 1, Word(1) + Word(1) + Str("name") + Word(25), false},
        {"second part account flags 30", 17, Word(30) + QByteArray(120, 0), true},
        {"second part account flags 31", 17, Word(31) + QByteArray(124, 0), false},
        {"sounds count 25", 7, Word(25) + (Word(0) + Str("") + Str("")).repeated(25), false},
        {"keyword word of 31 characters", 9, Word(1) + Word(1) + QByteArray(20, 0) + Str(QString(31, u'k')), false},
        {"keyword word of 30 characters", 9, Word(1) + Word(1) + QByteArray(20, 0) + Str(QString(30, u'k')), true},
        {"account history count -1", 19, Word(-1), false},
        {"tab bar entry short of its 12 bytes", 20, Word(1) + Str("t") + Word(0) + Str("p") + QByteArray(11, 0), false},
        {"auto-forward count 51", 22, Word(51) + Str("a").repeated(51), false},
        {"division count 6", 23, Word(6) + (Str("d") + Word(1)).repeated(6), false},
        {"reserved entry for account 50", 25, Word(1) + Word(50) + QByteArray(8, 0), false},
        {"reserved entry for account 49", 25, Word(1) + Word(49) + QByteArray(8, 0), true},
        {"reserved count -1", 25, Word(-1), false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ValidateDataFile(withSection(c.section, c.bytes)), c.valid) << c.name;
}

TEST_F(ProgramDataFileTest, NegativeNumberingCountReadsAsAnEmptyList)
{
    const QByteArray defaults = ProgramDataFixture("program-data-default");
    // Ends right after a section 3 that holds only the count. A new object has two patterns, so an
    // empty list shows that the section was read and not skipped.
    WriteAll(path, defaults.left(SectionEnds("program-data-default")[1]) + Word(-1));
    ASSERT_TRUE(LoadDataFile(path));
    EXPECT_TRUE(DataFile.numberingPatterns.isEmpty());
}

TEST_F(ProgramDataFileTest, HeaderFieldListNeverGrowsPastFiftyEntries)
{
    const QByteArray defaults = ProgramDataFixture("program-data-default");
    const QList<qsizetype> ends = SectionEnds("program-data-default");
    // Rebuilds the file around two changed sections: new bytes for section 6, then sections 7 to
    // 25 copied unchanged from the defaults, then a new section 26.
    QByteArray file = defaults.left(ends[4]) + Word(20) + Str("H:").repeated(20);
    file += defaults.mid(ends[5], ends[24] - ends[5]);
    file += Word(130) + Str("R:").repeated(130);
    WriteAll(path, file);
    ASSERT_TRUE(LoadDataFile(path));
    // The file offers 20 + 130 = 150 names and each section is within its own limit, so the load
    // succeeds. The list is filled up to the capacity and the rest is dropped.
    ASSERT_EQ(DataFile.headerFields.size(), CDataFile::kHeaderFieldCapacity);
    EXPECT_EQ(DataFile.headerFields[20], u"R:"_s);
}

TEST_F(ProgramDataFileTest, OversizedDataIsNotWrittenAndTheOldFileStays)
{
    WriteAll(path, ProgramDataFixture("program-data-full"));
    CDataFile file;
    // 30 entries is the most that this section accepts, so the save fails because of the size and
    // not because of the count.
    file.sendConfirmations = QStringList(30, QString(5000, QChar('a')));  // 300,000 bytes
    EXPECT_FALSE(file.SaveDataFile(path, false));
    EXPECT_EQ(boxes.texts(), QStringList({Box(59420)}));
    EXPECT_EQ(ReadAll(path), ProgramDataFixture("program-data-full"));
}

TEST_F(ProgramDataFileTest, FailedWriteLeavesTheOldFileWhole)
{
    WriteAll(path, ProgramDataFixture("program-data-full"));
    // Makes each write operation fail while other file operations go on as usual. The hook is
    // global, so the former one is put back right after the save; the check in between is an
    // EXPECT, which does not leave the test early.
    const auto previous
        = platform::SetFileFaultHook([](platform::FileOp op, const QString&) { return op == platform::FileOp::Write; });
    EXPECT_FALSE(DataFile.SaveDataFile(path, false));
    platform::SetFileFaultHook(previous);
    EXPECT_EQ(boxes.texts(), QStringList({Box(59420)}));
    EXPECT_EQ(ReadAll(path), ProgramDataFixture("program-data-full"));
    // Lists the whole folder, so a partly written temporary file left behind by the failed save
    // would be found too.
    const QStringList leftovers = QDir(folder.path()).entryList(QDir::Files);
    EXPECT_EQ(leftovers, QStringList({"korvi.dat"}));
}

TEST_F(ProgramDataFileTest, BackupIsWrittenOnlyWhenAsked)
{
    // Written in mixed case on purpose: the backup name expected below is lower case, so it does
    // not copy the spelling of the data file.
    DataFolders.dataFile = folder.filePath("Korvi.DAT");
    DataFolders.supportFolder = folder.filePath("Support/");
    ASSERT_TRUE(QDir().mkpath(DataFolders.supportFolder));
    const QString backup = folder.filePath("Support/korvi_bk.dat");
    EXPECT_EQ(GetDataFileBackupPath(), backup);

    // The save without a backup has to come first, since the backup file would already exist after
    // the other one.
    ASSERT_TRUE(DataFile.SaveDataFile(DataFolders.dataFile, false));
    EXPECT_FALSE(QFile::exists(backup));
    ASSERT_TRUE(DataFile.SaveDataFile(DataFolders.dataFile, true));
    EXPECT_EQ(ReadAll(backup), ProgramDataFixture("program-data-default"));
}

// An owner whose section its own measure refuses would make a file that the next start-up
// throws away: such bytes replace neither the file nor its backup.
TEST_F(ProgramDataFileTest, BytesTheReaderWouldRefuseAreNeverWritten)
{
    class UnreadableOwner : public DataFileSection {
    public:
        qsizetype Write(DataFileWriter& out) override
        {
            out.WriteInt32(0);  // no groups, which the measure below refuses
            return 4;
        }
        qsizetype Read(QByteArrayView) override { return 0; }
        // Measure gives the length of the section in bytes, or 0 to refuse it. Here it refuses the
        // very count that Write puts out, so the save can only notice by measuring its own output.
        qsizetype Measure(QByteArrayView data) const override
        {
            return data.size() >= 4 && qFromLittleEndian<qint32>(data.data()) > 0 ? 4 : 0;
        }
    };
    DataFolders.dataFile = path;
    DataFolders.supportFolder = folder.filePath("Support/");
    ASSERT_TRUE(QDir().mkpath(DataFolders.supportFolder));
    const QByteArray full = ProgramDataFixture("program-data-full");
    WriteAll(path, full);
    // The backup starts with known contents as well, so the test can see that a refused save with
    // the backup switched on leaves both files alone.
    WriteAll(GetDataFileBackupPath(), full);
    UnreadableOwner owner;
    InstallDataFileSection(ForeignSection::MoveMenu, &owner);
    EXPECT_FALSE(DataFile.SaveDataFile(path, true));
    // The owner is a local object, so its pointer must be taken out of the global table before the
    // test ends.
    InstallDataFileSection(ForeignSection::MoveMenu, nullptr);
    EXPECT_EQ(boxes.texts(), QStringList({Box(59420)}));
    EXPECT_EQ(ReadAll(path), full);
    EXPECT_EQ(ReadAll(GetDataFileBackupPath()), full);
}

TEST_F(ProgramDataFileTest, StringsWithAZeroUnitAreStoredUpToIt)
{
    CDataFile file;
    // If all the units were written, the reader would stop at the zero and take "cd" for the
    // second entry. The second string shows that the reading stays in step after the shortened
    // one.
    file.openWithPrograms = {u"ab"_s + QChar(0) + u"cd"_s, u"next"_s};
    SavedBytes(file);
    ASSERT_TRUE(LoadDataFile(path));
    EXPECT_EQ(DataFile.openWithPrograms, QStringList({"ab", "next"}));
}

TEST_F(ProgramDataFileTest, InstalledOwnersWriteAndReadTheirSectionsInFileOrder)
{
    // Each owner's section is just its own number in four bytes. All owners share one log, so the
    // log shows the order of the calls across them.
    class RecordingOwner : public DataFileSection {
    public:
        RecordingOwner(QList<int>* log, int id) : log_(log), id_(id) {}
        qsizetype Write(DataFileWriter& out) override
        {
            out.WriteInt32(id_);
            log_->append(id_);
            return 4;
        }
        qsizetype Read(QByteArrayView data) override
        {
            // Logs the number found in the bytes and not id_, so the check covers which bytes were
            // handed over as well as the order of the calls.
            log_->append(qFromLittleEndian<qint32>(data.data()));
            return 4;
        }
        qsizetype Measure(QByteArrayView data) const override { return data.size() >= 4 ? 4 : 0; }

    private:
        QList<int>* log_;
        int id_;
    };
    QList<int> log;
    std::vector<std::unique_ptr<RecordingOwner>> owners;
    for (int i = 0; i < kForeignSectionCount; ++i) {
        owners.push_back(std::make_unique<RecordingOwner>(&log, i));
        // Installing returns the owner that was there before, which is null here because SetUp has
        // cleared the table.
        EXPECT_EQ(InstallDataFileSection(static_cast<ForeignSection>(i), owners.back().get()), nullptr);
    }
    QList<int> fileOrder;
    for (int i = 0; i < kForeignSectionCount; ++i)
        fileOrder.append(i);
    SavedBytes(DataFile);
    // Comparing the whole list also shows that a save calls each Write exactly once and reads
    // nothing back through the owners.
    EXPECT_EQ(log, fileOrder);
    log.clear();
    ASSERT_TRUE(LoadDataFile(path));
    EXPECT_EQ(log, fileOrder);
    // The table holds plain pointers and the vector owns the objects, so all of them are taken out
    // before the vector is destroyed.
    for (int i = 0; i < kForeignSectionCount; ++i)
        EXPECT_EQ(InstallDataFileSection(static_cast<ForeignSection>(i), nullptr), owners[i].get());
}

TEST_F(ProgramDataFileTest, DialupBlockRoundTripsWithTheScrambledPassword)
{
    // The round trip has to work with either way of scrambling, and that choice is a global
    // switch, set before the block is written and put back at the end of each round.
    for (bool newType : {false, true}) {
        const bool previous = IsNewTypePassOn();
        SetNewTypePass(newType);
        CDataFile file;
        file.dialup = {1, u"会社"_s, 3, 30, 1, u"taro"_s, u"ひみつpass"_s, 1};
        std::array<char, 4096> room;
        DataFileWriter out(room);
        const qsizetype length = file.WriteDialupBlock(out);
        ASSERT_EQ(length, out.Size());
        const QByteArray bytes = out.Written().toByteArray();
        // The closing zero unit is cut from the search text, so the plain password would be found
        // even if other characters followed it.
        EXPECT_FALSE(bytes.contains(Str(u"ひみつpass"_s).chopped(2)));
        EXPECT_EQ(MeasureDialupBlock(bytes), length);
        // Each cut, from no bytes to one short of the whole block, must measure as 0. A shorter
        // length would make the reader take a part of the block as complete.
        for (qsizetype n = 0; n < length; ++n)
            ASSERT_EQ(MeasureDialupBlock(bytes.left(n)), 0) << n;

        CDataFile read;
        // In the file other sections follow the block, so the reader must stop at its own end and
        // return that length, whatever comes after it.
        EXPECT_EQ(read.ReadDialupBlock(bytes + QByteArray("tail")), length);
        EXPECT_EQ(read.dialup, file.dialup);
        DialupBlock copy;
        read.CopyDialupBlock(copy);
        EXPECT_EQ(copy, file.dialup);
        SetNewTypePass(previous);
    }
}

TEST_F(ProgramDataFileTest, AutoDisconnectNeedsTheSwitchTheBlockAndTheOwnConnection)
{
    const ScopedSetting enableAutoDisconnectSwitch(EnableAutoDisconnectSwitch);
    const ScopedSetting discOnlyByMe(DiscOnlyByMe);
    struct Case {
        int enableSwitch, blockOn, onlyByMe;
        bool own, expected;
    };
    // The switch and the block's own flag are both needed. The connection only matters when
    // onlyByMe is set: the first row disconnects although the connection is not the program's own,
    // while the fourth, with onlyByMe on, does not. The third shows that owning the connection
    // does not make up for a cleared flag.
    const Case cases[] = {
        {1, 1, 0, false, true},  {0, 1, 0, false, false}, {1, 0, 0, true, false},
        {1, 1, 1, false, false}, {1, 1, 1, true, true},
    };
    CDataFile file;
    for (const Case& c : cases) {
        EnableAutoDisconnectSwitch = c.enableSwitch;
        DiscOnlyByMe = c.onlyByMe;
        file.dialup.autoDisconnect = c.blockOn;
        services.ownConnection = c.own;
        EXPECT_EQ(file.ShouldAutoDisconnect(), c.expected);
    }
    EXPECT_EQ(file.WebManagerText(), QString());
}

TEST(DataFileWriter, StopsAtItsRoomAndRemembersTheOverflow)
{
    std::array<char, 10> room;
    DataFileWriter out(room);
    out.WriteInt32(7);
    // The integer takes 4 bytes and the string 2 * 2 plus a zero unit of 2, so 10 of 10 are used.
    // Filling the room exactly is not an overflow.
    out.WriteString(u"ab"_s);  // 6 bytes: fits exactly
    EXPECT_FALSE(out.Overflowed());
    out.WriteInt32(1);
    EXPECT_TRUE(out.Overflowed());
    out.WriteBytes(QByteArray("x"));
    // Neither the integer nor the single byte that came after the room was full is counted, so the
    // size stays within the array.
    EXPECT_EQ(out.Size(), 10);
}
