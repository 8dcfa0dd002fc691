/*
 * Tests saving, loading and checking the second data file: a 604-byte header, the history strings
 * and twelve sections, with little-endian words. A save gathers the global DataFileA,
 * StartupPassword, CustomColors, the installed history owner and the section owners into one
 * image; a load checks the image before it hands any part over. The tests compare saved bytes with
 * fixtures, or feed damaged bytes in and check that nothing changed. Since this state is global,
 * the fixture class resets it before and after each test, and owners must be uninstalled before
 * they are destroyed.
 */
#include "foundation/data_folder.h"
#include "foundation/device_units.h"
#include "foundation/mailer_settings.h"
#include "foundation/password_scrambler.h"
#include "foundation/second_data_file.h"
#include "foundation/startup_password.h"
#include "platform/file.h"
#include "resources/string_table.h"
#include "support/modal_recorder.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtEndian>
#include <gtest/gtest.h>
#include <unistd.h>
#include "support/scoped_setting.h"
#include "support/test_files.h"
#include "data_file_bytes.h"

using namespace Qt::StringLiterals;

namespace {

// The fixtures: files built from the published layout by tools/make_second_data_fixtures.py, and
// the offsets at which their histories and their twelve sections end.
QByteArray SecondDataFixture(const char* name)
{
    return DataFixture(QLatin1String(name) + u".daa"_s);
}

// Index 0 is the end of the histories and index n the end of section n, so section n runs from
// ends[n - 1] to ends[n]. Section 5, for example, lies between ends[4] and ends[5].
QList<qsizetype> PartEnds(const char* name)
{
    return DataFixtureEnds(QLatin1String(name) + u".txt"_s);
}

// The offset is not checked: four bytes must follow it.
qint32 WordAt(const QByteArray& bytes, qsizetype offset)
{
    return qFromLittleEndian<qint32>(bytes.constData() + offset);
}

// The bytes with their first word set to their length, as a file of that length would hold.
QByteArray WithLength(QByteArray bytes)
{
    // Data under four bytes has no room for the length word and comes back unchanged. The
    // parameter is a copy, so the caller's bytes stay as they were.
    if (bytes.size() >= 4)
        qToLittleEndian(qint32(bytes.size()), bytes.data());
    return bytes;
}

// An owner of the histories that the test can look into.
class RecordingHistories : public FindHistoryOwner {
public:
    // A save asks for the histories here and gets a copy; a load delivers them through
    // TakeHistories.
    FindHistories Histories() const override { return histories; }
    void TakeHistories(FindHistories taken) override
    {
        histories = std::move(taken);
        ++takes;
    }
    FindHistories histories;
    // Counts the deliveries, so a test can prove that a refused file handed nothing over even if
    // the contents look the same.
    int takes = 0;
};

// An owner of a section that keeps the bytes it is given and writes what the test sets.
class RecordingSection : public DataFileSection {
public:
    qsizetype Write(DataFileWriter& out) override
    {
        out.WriteBytes(toWrite);
        // The returned size matches the bytes given to the writer.
        return toWrite.size();
    }
    qsizetype Read(QByteArrayView data) override
    {
        read = data.toByteArray();
        return data.size();
    }
    // A count, then that many words.
    qsizetype Measure(QByteArrayView data) const override
    {
        if (data.size() < 4)
            return 0;
        // A count of 2 measures 4 + 4 * 2 = 12 bytes, and a negative count is taken as 0 and
        // measures 4. The result is 0 when the data is too short for the count or for the words it
        // announces.
        const qsizetype length = 4 + 4 * std::max(qFromLittleEndian<qint32>(data.data()), 0);
        return length <= data.size() ? length : 0;
    }
    // A count of zero, the smallest section that Measure accepts.
    QByteArray toWrite = Word(0);
    QByteArray read;
};

class SecondDataFileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid());
        path = folder.filePath("korvi.daa");
        ResetEverything();
        // Has to follow ResetEverything, which uninstalls the history owner.
        InstallFindHistoryOwner(&histories);
    }
    void TearDown() override
    {
        // The global pointer must be cleared while the histories member still exists, as the
        // fixture object is destroyed after TearDown.
        InstallFindHistoryOwner(nullptr);
        ResetEverything();
    }
    // Puts the globals back to their starting values and leaves no owner installed. A test that
    // calls it in a loop must install its history owner again afterwards.
    void ResetEverything()
    {
        DataFileA = CDataFileA();
        StartupPassword.clear();
        CustomColors.fill(kInitialCustomColor);
        SetNewTypePassForInvoke(false);
        SetNewTypePass(false);
        InstallFindHistoryOwner(nullptr);
        for (int i = 0; i < kSecondFileSectionCount; ++i)
            InstallDataFileASection(static_cast<SecondFileSection>(i), nullptr);
    }

    // The full fixture as the save after its load writes it: the counter one higher.
    static QByteArray FullAfterOneLoad()
    {
        QByteArray full = SecondDataFixture("second-data-full");
        // Offset 600 is the last word of the header, the load counter. The fixture holds 41 there,
        // the load makes it 42, and the save writes 42.
        qToLittleEndian(qint32(42), full.data() + 600);
        return full;
    }

    QTemporaryDir folder;
    QString path;
    RecordingHistories histories;
    ModalRecorder boxes;
    // Off by default, so the find history is stored unless a test turns the switch on.
    const ScopedSetting<int> throwFindStr{ThrowFindStr, 0};
    // Keeps the folder paths as they were, since the backup test changes supportFolder.
    const ScopedSetting<DataFolderPaths> folders{DataFolders};
};

}  // namespace

TEST_F(SecondDataFileTest, NewObjectWritesThePublishedEmptyLayout)
{
    EXPECT_EQ(DataFileA.TextA(), QString());
    EXPECT_EQ(DataFileA.loadCounter, 0);
    ASSERT_TRUE(DataFileA.SaveDataFileA(path, false));
    // Compares the whole file byte by byte, so a change in any default or in the order of the
    // parts shows up here.
    EXPECT_EQ(ReadAll(path), SecondDataFixture("second-data-default"));
    EXPECT_EQ(boxes.count(), 0);
}

TEST_F(SecondDataFileTest, FullFileLoadsEveryPartAndSavesBackIdentical)
{
    WriteAll(path, SecondDataFixture("second-data-full"));
    ASSERT_TRUE(DataFileA.LoadDataFileA(path));
    EXPECT_EQ(boxes.count(), 0);

    EXPECT_EQ(DataFileA.TextA(), u"テキストA-abc"_s);
    EXPECT_EQ(DataFileA.TextB(), u"Bフィールド"_s);
    // The stored 41 plus one for this load.
    EXPECT_EQ(DataFileA.loadCounter, 42);
    EXPECT_EQ(DataFileA.protectedText, u"abc"_s);
    EXPECT_EQ(StartupPassword, u"Pass123"_s);
    EXPECT_EQ(CustomColors[0], 0x00102030u);
    EXPECT_EQ(CustomColors[15], 0x0010203Fu);

    ASSERT_EQ(histories.takes, 1);
    // The entries of 80 characters here and of 260 in the third list are the longest the format
    // allows; one more character is refused in the bounds test.
    EXPECT_EQ(histories.histories.entries[0], QStringList({u"検索語"_s, u"Subject:"_s, QString(80, u'x')}));
    EXPECT_EQ(histories.histories.entries[1], QStringList({u"置換前"_s, u"Ｆｕｌｌ"_s}));
    EXPECT_EQ(histories.histories.entries[2], QStringList({QString(260, u'q'), u"クイック"_s}));
    EXPECT_TRUE(histories.histories.firstOption);
    EXPECT_TRUE(histories.histories.secondOption);  // bit 1 clear
    EXPECT_TRUE(histories.histories.thirdOption);
    EXPECT_EQ(histories.histories.fourthOption, 2);
    EXPECT_EQ(histories.histories.fifthOption, 1);

    // The parts of owners that do not exist yet are kept as they were read.
    ASSERT_TRUE(DataFileA.SaveDataFileA(path, false));
    EXPECT_EQ(ReadAll(path), FullAfterOneLoad());
}

TEST_F(SecondDataFileTest, InstalledOwnersGetTheirOwnBytesAndWriteInTheirPlace)
{
    const QByteArray full = SecondDataFixture("second-data-full");
    const QList<qsizetype> ends = PartEnds("second-data-full");
    RecordingSection printSettings;
    RecordingSection mailerButtons;
    // The owners write something other than what they will read, so the saved bytes show whether
    // their Write was used or the bytes from the load were kept.
    printSettings.toWrite = QByteArray(kPrintSettingsSize, '\x07');
    mailerButtons.toWrite = Word(1) + Word(33110);
    InstallDataFileASection(SecondFileSection::PrintSettings, &printSettings);
    InstallDataFileASection(SecondFileSection::MailerButtons, &mailerButtons);
    // The owner's own measure is the section's bound: the mailer buttons section is one word here.
    const QByteArray file = WithLength(full.left(ends[9]) + Word(0) + full.mid(ends[10]));
    // Section 10 has shrunk to a single zero count, so the length word was set anew; a wrong one
    // would have the file refused.
    WriteAll(path, file);

    ASSERT_TRUE(DataFileA.LoadDataFileA(path));
    EXPECT_EQ(printSettings.read, full.mid(4, kPrintSettingsSize));
    EXPECT_EQ(mailerButtons.read, Word(0));
    EXPECT_EQ(StartupPassword, u"Pass123"_s);

    ASSERT_TRUE(DataFileA.SaveDataFileA(path, false));
    const QByteArray saved = ReadAll(path);
    EXPECT_EQ(saved.mid(4, kPrintSettingsSize), printSettings.toWrite);
    // The owner now writes 8 bytes, a count of 1 and one word, where the file had 4. Sections 11
    // and 12 must follow directly after them, unchanged.
    EXPECT_EQ(saved.mid(ends[9], 8), mailerButtons.toWrite);
    EXPECT_EQ(saved.mid(ends[9] + 8), full.mid(ends[10]));
    // The owners are locals that are gone before TearDown runs, so they are uninstalled here.
    InstallDataFileASection(SecondFileSection::PrintSettings, nullptr);
    InstallDataFileASection(SecondFileSection::MailerButtons, nullptr);
}

TEST_F(SecondDataFileTest, ThrowFindStrStoresTheFindHistoryEmptyAndKeepsTheOthers)
{
    histories.histories.entries = {QStringList{u"find"_s}, QStringList{u"replace"_s}, QStringList{u"query"_s}};
    const ScopedSetting<int> on(ThrowFindStr, 1);
    ASSERT_TRUE(DataFileA.SaveDataFileA(path, false));
    const QByteArray saved = ReadAll(path);
    // The words at 476, 480 and 484 are the entry counts of the three histories.
    EXPECT_EQ(WordAt(saved, 476), 0);
    EXPECT_EQ(WordAt(saved, 480), 1);
    EXPECT_EQ(WordAt(saved, 484), 1);
    // With no find strings stored, the second history's text comes first, directly after the
    // 604-byte header.
    EXPECT_EQ(saved.mid(604, Str("replace").size()), Str("replace"));

    // The load replaces the owner's lists, so its find history, still filled during the save, is
    // now empty.
    ASSERT_TRUE(DataFileA.LoadDataFileA(path));
    EXPECT_EQ(histories.histories.entries[0], QStringList());
    EXPECT_EQ(histories.histories.entries[1], QStringList({u"replace"_s}));
    EXPECT_EQ(histories.histories.entries[2], QStringList({u"query"_s}));
}

TEST_F(SecondDataFileTest, EveryLoadRaisesTheStoredCounterByOne)
{
    WriteAll(path, SecondDataFixture("second-data-full"));
    for (int i = 0; i < 5; ++i) {
        ASSERT_TRUE(DataFileA.LoadDataFileA(path));
        ASSERT_TRUE(DataFileA.SaveDataFileA(path, false));
    }
    // Five loads take 41 to 46. The five saves between them add nothing, or the result would be
    // higher.
    EXPECT_EQ(WordAt(ReadAll(path), 600), 41 + 5);
}

TEST_F(SecondDataFileTest, ProtectedTextsSurviveASaveAndALoadInBothScramblingModes)
{
    const QString passwords[] = {
        u"Pass123"_s,
        // Lost by the character layer alone: above 255, above 127, and one whose scrambled byte is 0.
        u"ぁ"_s,
        u"パス1"_s,
        u"caf\u00e9"_s,
        u"a\u00ff"_s,
    };
    for (bool forInvoke : {false, true}) {
        for (bool newTypePass : {false, true}) {
            SetNewTypePassForInvoke(forInvoke);
            SetNewTypePass(newTypePass);
            for (const QString& password : passwords) {
                SCOPED_TRACE(password.toStdString() + (forInvoke ? " invoke" : " plain")
                             + (newTypePass ? " block" : ""));
                StartupPassword = password;
                // The prefix makes this text differ from the password, so that mixing up the two
                // would be noticed.
                DataFileA.protectedText = u"C:"_s + password;
                ASSERT_TRUE(DataFileA.SaveDataFileA(path, false));
                // Both are emptied so that what is compared below can only come from the file.
                StartupPassword.clear();
                DataFileA.protectedText.clear();
                ASSERT_TRUE(DataFileA.LoadDataFileA(path));
                EXPECT_EQ(StartupPassword, password);
                EXPECT_EQ(DataFileA.protectedText, u"C:"_s + password);
            }
        }
    }
}

TEST_F(SecondDataFileTest, SwitchOnWithNewTypePassStoresTheBlockForm)
{
    // The default fixture's offsets fit here because the password lies in section 5 and does not
    // move the sections before it.
    const QList<qsizetype> ends = PartEnds("second-data-default");
    StartupPassword = u"Pass123"_s;
    SetNewTypePass(true);
    SetNewTypePassForInvoke(true);
    ASSERT_TRUE(DataFileA.SaveDataFileA(path, false));
    // Section 5 starts after section 4: an empty protected text, then two marker units 0xFFFF.
    const QByteArray bytes = ReadAll(path);
    // The explicit length of 6 is needed: the expected bytes begin with zeros, at which a plain C
    // string would end.
    EXPECT_EQ(bytes.mid(ends[4], 6), QByteArray("\0\0\xFF\xFF\xFF\xFF", 6));
}

TEST(StartupPasswordTyped, EveryPasswordTheSettingsAcceptSurvivesTheCharacterLayer)
{
    // The settings page refuses what IsAlnumPassword refuses; everything it accepts, at every
    // position of the 32 the prompt allows, comes back from the plain stored form.
    const QString alnum = u"0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"_s;
    for (QChar c : alnum) {
        // The same character in all 32 places covers each combination of character and position.
        const QString password(32, c);
        ASSERT_TRUE(IsAlnumPassword(password));
        QString stored = password;
        ApplyCharacterLayer(stored);
        // A zero character would end the stored text early and cut the password when it is read
        // back.
        ASSERT_FALSE(stored.contains(QChar(0)));
        RemoveCharacterLayer(stored);
        ASSERT_EQ(stored, password);
    }
    // Characters the character layer alone loses are refused when typed.
    for (const QString& lost : {u"ぁ"_s, u"pass\u00e9"_s, u"\u0141"_s, u"ＡＢＣ"_s})
        EXPECT_FALSE(IsAlnumPassword(lost)) << lost.toStdString();
}

TEST_F(SecondDataFileTest, MissingFileIsSuccessAndUnreadableFileShowsTheReadError)
{
    // A mark that a load would change. A missing file counts as success but loads nothing, so the
    // 7 is neither replaced nor raised.
    DataFileA.loadCounter = 7;
    EXPECT_TRUE(DataFileA.LoadDataFileA(folder.filePath("absent.daa")));
    EXPECT_TRUE(DataFileA.LoadDataFileA(folder.filePath("no-such-folder/absent.daa")));
    EXPECT_EQ(boxes.count(), 0);
    EXPECT_FALSE(DataFileA.LoadDataFileA(folder.path()));  // a folder cannot be read as the file
    // A file that cannot be read shows this box, while one that is read but has bad contents shows
    // 59421.
    EXPECT_EQ(boxes.texts(), QStringList({Box(59419)}));
    EXPECT_EQ(DataFileA.loadCounter, 7);
    EXPECT_EQ(histories.takes, 0);
}

TEST_F(SecondDataFileTest, EachBoundIsRefusedWithNothingTakenOver)
{
    const QByteArray defaults = SecondDataFixture("second-data-default");
    const QList<qsizetype> ends = PartEnds("second-data-default");
    // The default file with words replaced in its header.
    auto withWord = [&](qsizetype offset, qint32 value) {
        // The length word is left alone, so the helper can also set a wrong length by writing at
        // offset 0.
        QByteArray bytes = defaults;
        qToLittleEndian(value, bytes.data() + offset);
        return bytes;
    };
    // A default header whose history counts are given, followed by these history strings.
    auto withHistories = [&](qint32 find, qint32 second, qint32 third, const QByteArray& strings) {
        // The default file has no history strings, so byte 604 is both the end of the header and
        // the start of section 1. The given strings go in between.
        QByteArray bytes = defaults.left(604) + strings + defaults.mid(604);
        qToLittleEndian(find, bytes.data() + 476);
        qToLittleEndian(second, bytes.data() + 480);
        qToLittleEndian(third, bytes.data() + 484);
        return WithLength(bytes);
    };
    // The default file with section number (1-based) and everything after it replaced.
    auto withSection
        = [&](int number, const QByteArray& section) { return WithLength(defaults.left(ends[number - 1]) + section); };
    // The default file with section number (1-based) alone replaced.
    auto replacingSection = [&](int number, const QByteArray& section) {
        // The later sections are kept, so the case also shows that the reader finds the right
        // start of the next section.
        return WithLength(defaults.left(ends[number - 1]) + section + defaults.mid(ends[number]));
    };
    // A default file of the given size: a long protected text, and one byte more in section 12
    // for an odd size.
    auto ofSize = [&](qsizetype size) {
        // The other parts of the default file take an even number of bytes, so an odd size needs
        // the single flag byte in section 12: the last part is then 4 + 1 + 4 = 9 bytes instead of
        // 8.
        const bool odd = size % 2;
        const QByteArray last = odd ? Word(1) + QByteArray(1, 1) + Word(0) : Word(0) + Word(0);
        const QByteArray middle = defaults.mid(ends[5], ends[11] - ends[5]);
        // What is left for the first text of section 5, after 2 bytes for the empty password. A
        // text of n characters takes 2n + 2 bytes, so 20 bytes would be filled by 20 / 2 - 1 = 9
        // characters.
        const qsizetype textBytes = size - ends[4] - 2 - middle.size() - last.size();
        return WithLength(defaults.left(ends[4]) + Str(QString(textBytes / 2 - 1, u'a')) + Str("") + middle + last);
    };
    const QByteArray toolMenu = Str("m") + Str("") + Str("") + QByteArray(12, 0);
    // Ten bytes: an empty string of 2 and two words. The case with 12 bytes keeps 8 of them after
    // the count, two too few.
    const QByteArray emptyMenu = Str("") + Word(0) + Word(0);
    struct Case {
        const char* name;
        QByteArray bytes;
        bool valid;
    };
    // Limits are tried on both sides: 20 history entries pass and 21 fail, a file of 204,798 bytes
    // passes and one of 204,799 fails. Cases made by withSection end the file after the given
    // bytes, which is allowed when a section ends there. Negative counts such as -1 in section 6
    // or -5 in section 10 are accepted and stand for no entries, while a count of 0 is refused in
    // sections 6 and 9.
    const Case cases[] = {
        {"length word one less", withWord(0, qint32(defaults.size()) - 1), false},
        {"length word one more", withWord(0, qint32(defaults.size()) + 1), false},
        {"603 bytes", WithLength(defaults.left(603)), false},
        {"604 bytes", WithLength(defaults.left(604)), true},
        {"204,798 bytes", ofSize(kDataFileAMaxLength), true},
        {"204,799 bytes", ofSize(kDataFileAMaxLength + 1), false},
        {"204,800 bytes", ofSize(kDataFileABufferSize), false},
        {"find history 21 entries", withHistories(21, 0, 0, Str("f").repeated(21)), false},
        {"second history 21 entries", withHistories(0, 21, 0, Str("f").repeated(21)), false},
        {"third history 21 entries", withHistories(0, 0, 21, Str("f").repeated(21)), false},
        {"histories of 20 entries", withHistories(20, 20, 20, Str("f").repeated(60)), true},
        {"find entry of 81", withHistories(1, 0, 0, Str(QString(81, u'x'))), false},
        {"second entry of 81", withHistories(0, 1, 0, Str(QString(81, u'x'))), false},
        {"third entry of 261", withHistories(0, 0, 1, Str(QString(261, u'x'))), false},
        {"entries of 80, 80, 260",
         withHistories(1, 1, 1, Str(QString(80, u'x')) + Str(QString(80, u'y')) + Str(QString(260, u'z'))), true},
        {"history entry without end", WithLength(withHistories(1, 0, 0, QByteArray()).left(604) + QByteArray("a", 1)),
         false},
        {"21 tool-menu records", withSection(1, Word(21) + toolMenu.repeated(21) + Word(0) + Word(0)), false},
        {"20 tool-menu records", withSection(1, Word(20) + toolMenu.repeated(20) + Word(0) + Word(0)), true},
        {"editor buttons beyond the section", withSection(1, Word(0) + Word(0) + Word(2) + Word(1)), false},
        {"custom colours short by one byte", withSection(2, QByteArray(63, 0)), false},
        {"conversion count 11",
         withSection(3, Word(11) + Word(0) + (Word(0) + Str("a") + Word(0) + Str("b")).repeated(11)), false},
        {"conversion count 10",
         withSection(3, Word(10) + Word(0) + (Word(0) + Str("a") + Word(0) + Str("b")).repeated(10)), true},
        {"empty conversion table as the last 8 bytes", withSection(3, Word(0) + Word(0)), false},
        {"conversion pair cut in its second string",
         withSection(3, Word(1) + Word(0) + Word(0) + Str("a") + Word(0) + QByteArray("b", 1)), false},
        {"context menu count 31", withSection(4, Word(31) + QByteArray(124, 0)), false},
        {"context menu count 30", withSection(4, Word(30) + QByteArray(120, 0)), true},
        {"texts with 1 byte", withSection(5, QByteArray(1, 0)), false},
        {"password without end", withSection(5, Str("c") + QByteArray("p", 1)), false},
        {"extended menus count 0", withSection(6, Word(0) + QByteArray(12, 0)), false},
        {"extended menus count 21", withSection(6, Word(21) + emptyMenu.repeated(21)), false},
        {"extended menus count -1", replacingSection(6, Word(-1)), true},
        {"extended menus with 12 bytes", withSection(6, Word(1) + emptyMenu.left(8)), false},
        {"extended menu items cut", withSection(6, Word(1) + Str("t") + Word(0) + Word(3) + QByteArray(10, 0)), false},
        {"retired pairs 31", withSection(7, Word(31) + (Str("") + Str("") + QByteArray(60, 0)).repeated(31)), false},
        {"retired pairs 30", withSection(7, Word(30) + (Str("") + Str("") + QByteArray(60, 0)).repeated(30)), true},
        {"retired strings 101", withSection(8, Word(101) + Str("s").repeated(101)), false},
        {"retired strings 100", withSection(8, Word(100) + Str("s").repeated(100)), true},
        {"second extended menus count 0", withSection(9, Word(0) + Word(0)), false},
        {"second extended menus with 4 bytes", withSection(9, Word(1)), false},
        {"second extended menu string without end", withSection(9, Word(1) + Word(1) + QByteArray("s", 1)), false},
        {"mailer buttons beyond the section", withSection(10, Word(3) + Word(1) + Word(2)), false},
        {"mailer buttons count -5", withSection(10, Word(-5)), true},
        {"second context menu count 31", withSection(11, Word(31) + QByteArray(124, 0)), false},
        {"third context menus count 31", withSection(12, Word(31) + QByteArray(31, 0) + Word(0)), false},
        {"third context menus second list cut",
         withSection(12, Word(1) + QByteArray(1, 0) + Word(2) + QByteArray(1, 0)), false},
        {"third context menus 30 and -1", withSection(12, Word(30) + QByteArray(30, 0) + Word(-1)), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A recorder for this case alone, so boxes from earlier cases do not count.
        ModalRecorder caseBoxes;
        // A valid case before this one has left its values in the object, so each case starts from
        // a new one with marks of its own.
        DataFileA = CDataFileA();
        DataFileA.loadCounter = 77;
        DataFileA.protectedText = u"before"_s;
        // Valid cases raise the count, so a refusal is measured against the value just before it.
        const int takes = histories.takes;
        // The check alone and the load must agree on each case.
        EXPECT_EQ(ValidateDataFileA(c.bytes), c.valid);
        EXPECT_EQ(DataFileA.TakeOverDataFileA(c.bytes), c.valid);
        if (c.valid)
            continue;
        EXPECT_EQ(caseBoxes.texts(), QStringList({Box(59421)}));
        EXPECT_EQ(DataFileA.loadCounter, 77);
        EXPECT_EQ(DataFileA.protectedText, u"before"_s);
        EXPECT_EQ(histories.takes, takes);
    }
}

TEST_F(SecondDataFileTest, RetiredListsAreSteppedOverAndWrittenEmpty)
{
    const QByteArray defaults = SecondDataFixture("second-data-default");
    const QList<qsizetype> ends = PartEnds("second-data-default");
    const QByteArray pairs = Word(2) + (Str("名前") + Str("値") + QByteArray(60, '\x05')).repeated(2);
    const QByteArray strings = Word(3) + Str("a") + Str("bb") + Str("");
    // Sections 7 and 8 are replaced by filled lists: two records of two strings and 60 bytes each,
    // then three strings. The sections after them are the default ones, so the load succeeds only
    // if both lists are measured correctly.
    WriteAll(path, WithLength(defaults.left(ends[6]) + pairs + strings + defaults.mid(ends[8])));
    ASSERT_TRUE(DataFileA.LoadDataFileA(path));
    ASSERT_TRUE(DataFileA.SaveDataFileA(path, false));
    // The lists are not kept: the save writes them empty again, so apart from the counter, raised
    // from 0 to 1, the default file comes out.
    QByteArray expected = defaults;
    qToLittleEndian(qint32(1), expected.data() + 600);  // the counter
    EXPECT_EQ(ReadAll(path), expected);
}

TEST_F(SecondDataFileTest, FileCutAnywhereIsRefusedUnlessItEndsAfterAWholePart)
{
    const QByteArray full = SecondDataFixture("second-data-full");
    const QList<qsizetype> ends = PartEnds("second-data-full");
    for (qsizetype n = 0; n < full.size(); ++n) {
        SCOPED_TRACE(n);
        // Copies of exactly n bytes, so that a read past them is an overflow a sanitizer sees.
        const QByteArray cut = full.left(n);
        // The length word still holds the full size, so each cut is refused, even one at the end
        // of a part.
        ASSERT_FALSE(ValidateDataFileA(cut));
        // With the length word corrected, only the structure can give the cut away.
        const QByteArray fixed = WithLength(full.left(n));
        const bool atPartEnd = ends.contains(n);
        ASSERT_EQ(ValidateDataFileA(fixed), atPartEnd);

        ModalRecorder cutBoxes;
        ResetEverything();
        // The reset has just uninstalled the owner, and without it a delivery would go unnoticed.
        InstallFindHistoryOwner(&histories);
        histories.takes = 0;
        StartupPassword = u"before"_s;
        DataFileA.loadCounter = 5;
        ASSERT_EQ(DataFileA.TakeOverDataFileA(fixed), atPartEnd);
        if (!atPartEnd) {
            // A refusal shows one box and leaves the marks set above as they were.
            ASSERT_EQ(cutBoxes.texts(), QStringList({Box(59421)}));
            ASSERT_EQ(StartupPassword, u"before"_s);
            ASSERT_EQ(DataFileA.loadCounter, 5);
            ASSERT_EQ(histories.takes, 0);
            continue;
        }
        // Section 5 holds the password; a file cut before its end keeps the old one.
        const qsizetype sectionsWhole = ends.indexOf(n);
        ASSERT_EQ(StartupPassword, sectionsWhole >= 5 ? u"Pass123"_s : u"before"_s);
        ASSERT_EQ(DataFileA.loadCounter, 42);
        // Even the shortest accepted cut ends after the histories, so these are always complete.
        ASSERT_EQ(histories.histories.entries[2].size(), 2);
    }
}

TEST_F(SecondDataFileTest, FileCutInTheProtectedTextsIsRefusedAndOneCutAfterTheContextMenuLoads)
{
    const QByteArray full = SecondDataFixture("second-data-full");
    const QList<qsizetype> ends = PartEnds("second-data-full");
    DataFileA.protectedText = u"kept"_s;
    StartupPassword = u"kept"_s;
    // Takes away the last two bytes of section 5, the end mark of the password.
    WriteAll(path, WithLength(full.left(ends[5] - 2)));
    EXPECT_FALSE(DataFileA.LoadDataFileA(path));
    EXPECT_EQ(boxes.texts(), QStringList({Box(59421)}));
    // Without any of section 5 the file is valid again, and the texts it would have held keep
    // their present values.
    WriteAll(path, WithLength(full.left(ends[4])));
    EXPECT_TRUE(DataFileA.LoadDataFileA(path));
    // Still the one box from the refused file above.
    EXPECT_EQ(boxes.count(), 1);
    EXPECT_EQ(DataFileA.protectedText, u"kept"_s);
    EXPECT_EQ(StartupPassword, u"kept"_s);
    // The colours lie in section 2, before the cut, so they were taken over.
    EXPECT_EQ(CustomColors[1], 0x00102031u);
}

TEST_F(SecondDataFileTest, FlippedBytesNeverReadPastTheDataAndRefusalsChangeNothing)
{
    const QByteArray full = SecondDataFixture("second-data-full");
    int refused = 0;
    for (qsizetype i = 0; i < full.size(); ++i) {
        // Flips the lowest bit, the highest bit and all bits of each byte, which gives counts that
        // are off by a little, negative or very large.
        for (char mask : {char(0x01), char(0x80), char(0xFF)}) {
            QByteArray damaged = full;
            damaged[i] = char(damaged[i] ^ mask);
            ResetEverything();
            InstallFindHistoryOwner(&histories);
            histories.takes = 0;
            StartupPassword = u"before"_s;
            ModalRecorder flipBoxes;
            // Many flips still leave a valid file, for instance inside a text, so an accepted file
            // is not examined further.
            if (!DataFileA.TakeOverDataFileA(damaged)) {
                ++refused;
                ASSERT_EQ(flipBoxes.texts(), QStringList({Box(59421)})) << i;
                ASSERT_EQ(StartupPassword, u"before"_s) << i;
                ASSERT_EQ(DataFileA.loadCounter, 0) << i;
                ASSERT_EQ(histories.takes, 0) << i;
                ASSERT_EQ(CustomColors[0], kInitialCustomColor) << i;
            }
        }
    }
    // The checks above run only for refused files. This makes sure that there were enough of them
    // for the test to mean something.
    EXPECT_GT(refused, 100);
}

TEST_F(SecondDataFileTest, OversizedDataIsNotWrittenAndTheOldFileStays)
{
    WriteAll(path, SecondDataFixture("second-data-full"));
    // Fits the working buffer only without the header and the sections.
    DataFileA.protectedText = QString(kDataFileABufferSize / 2 - 400, u'a');
    EXPECT_FALSE(DataFileA.SaveDataFileA(path, false));
    EXPECT_EQ(boxes.texts(), QStringList({Box(59420)}));
    EXPECT_EQ(ReadAll(path), SecondDataFixture("second-data-full"));
    // Too many history entries for the reader are not written either.
    DataFileA.protectedText.clear();
    // One entry more than the 20 a load accepts. Writing it would produce a file that the next
    // load refuses.
    histories.histories.entries[1] = QStringList(21, u"h"_s);
    EXPECT_FALSE(DataFileA.SaveDataFileA(path, false));
    EXPECT_EQ(ReadAll(path), SecondDataFixture("second-data-full"));
    EXPECT_EQ(boxes.count(), 2);
}

TEST_F(SecondDataFileTest, SaveReplacesTheFileInOneStepAndAFailedWriteLeavesItWhole)
{
    WriteAll(path, SecondDataFixture("second-data-full"));
    // A second name for the old file: written in place, it would change too.
    const QString oldName = folder.filePath("old.daa");
    // A hard link shares the file's contents, not just its name. A save that puts a new file under
    // the path leaves the old contents reachable here.
    ASSERT_EQ(::link(QFile::encodeName(path).constData(), QFile::encodeName(oldName).constData()), 0);
    ASSERT_TRUE(DataFileA.SaveDataFileA(path, false));
    EXPECT_EQ(ReadAll(path), SecondDataFixture("second-data-default"));
    EXPECT_EQ(ReadAll(oldName), SecondDataFixture("second-data-full"));

    WriteAll(path, SecondDataFixture("second-data-full"));
    // The hook answers true for write operations, which makes them fail, and lets the others
    // through.
    const auto previous
        = platform::SetFileFaultHook([](platform::FileOp op, const QString&) { return op == platform::FileOp::Write; });
    EXPECT_FALSE(DataFileA.SaveDataFileA(path, false));
    // Put back before the files are read again, and reached even if the save did not fail, because
    // the line above is no ASSERT.
    platform::SetFileFaultHook(previous);
    EXPECT_EQ(boxes.texts(), QStringList({Box(59420)}));
    EXPECT_EQ(ReadAll(path), SecondDataFixture("second-data-full"));
    // The failed save must not leave a partly written file of another name in the folder.
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files), QStringList({"korvi.daa", "old.daa"}));
}

TEST_F(SecondDataFileTest, BackupIsWrittenOnlyWhenAsked)
{
    DataFolders.supportFolder = folder.filePath("Support/");
    ASSERT_TRUE(QDir().mkpath(DataFolders.supportFolder));
    const QString program = folder.filePath("Korvi.DAA");
    const QString backup = folder.filePath("Support/korvi_bk.daa");
    // The backup's name is in lower case although the program's file is not: Korvi.DAA gives
    // korvi_bk.daa.
    ASSERT_EQ(GetSecondDataFileBackupPath(program), backup);

    ASSERT_TRUE(DataFileA.SaveDataFileA(program, false));
    EXPECT_FALSE(QFile::exists(backup));
    ASSERT_TRUE(DataFileA.SaveDataFileA(program, true));
    // The first save with false made no backup, so this one comes from the save with true.
    EXPECT_EQ(ReadAll(backup), SecondDataFixture("second-data-default"));

    // A backup that cannot be written does not make the save fail.
    ASSERT_TRUE(QDir(DataFolders.supportFolder).removeRecursively());
    // The support folder is gone, so the backup cannot be written; the save still succeeds and
    // shows no box.
    EXPECT_TRUE(DataFileA.SaveDataFileA(program, true));
    EXPECT_EQ(boxes.count(), 0);
}
