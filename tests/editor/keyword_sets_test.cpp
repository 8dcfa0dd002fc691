/*
 * Checks the five keyword sets: their presets, the fillers and the copy, and the bytes they become
 * in the program data file. Expected and broken sections are laid out by hand with Section, so the
 * writer and the reader are measured against a form neither of them produced. EditedSets supplies
 * contents that can be told from the presets, and ExpectSameInUse compares only the words below
 * each count. The first tests use managers of their own or plain sets; those on the
 * KeywordSetsDataFile fixture use the shared manager and data file, which it resets around each
 * test.
 */
#include "editor/keywords/keyword_sets.h"
#include "foundation/program_data_file.h"
#include "foundation/temporary_data_folder.h"
#include "foundation/text_printers.h"
#include "support/modal_recorder.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QString>
#include <QtEndian>
#include <functional>
#include <string>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

// The 63 and 83 preset characters in the order the sets must hold them, since the tests compare
// slot by slot. Each is a single UTF-16 unit, so the length of a string is also the number of
// words it gives.
const QString HalfWidthKatakana = u"｡｢｣､･ｦｧｨｩｪｫｬｭｮｯｰｱｲｳｴｵｶｷｸｹｺｻｼｽｾｿﾀﾁﾂﾃﾄﾅﾆﾇﾈﾉﾊﾋﾌﾍﾎﾏﾐﾑﾒﾓﾔﾕﾖﾗﾘﾙﾚﾛﾜﾝﾞﾟ"_s;
const QString PlatformCharacters
    = u"①②③④⑤⑥⑦⑧⑨⑩⑪⑫⑬⑭⑮⑯⑰⑱⑲⑳ⅠⅡⅢⅣⅤⅥⅦⅧⅨⅩ㍉㌔㌢㍍㌘㌧㌃㌶㍑㍗㌍㌦㌣㌫㍊㌻㎜㎝㎞㎎㎏㏄㎡㍻〝〟№㏍℡"
      u"㊤㊥㊦㊧㊨㈱㈲㈹㍾㍽㍼≒≡∫∮∑√⊥∠∟⊿∵∩∪"_s;

// A keyword-set section laid out by hand: little-endian words, words as UTF-16LE units.
struct Section {
    QByteArray bytes;

    // Writes the low byte first whatever machine the test runs on. Like the other builders it
    // returns the section itself, so calls can be chained in file order.
    Section& U32(quint32 value)
    {
        char le[4];
        qToLittleEndian(value, le);
        bytes.append(le, 4);
        return *this;
    }
    // The six words in front of each set's text, 24 bytes in all, in the order in which they lie
    // in the file.
    Section& Header(quint32 count, quint32 display, quint32 reserved, quint32 caseSensitive, quint32 wholeWord,
                    quint32 colour)
    {
        return U32(count).U32(display).U32(reserved).U32(caseSensitive).U32(wholeWord).U32(colour);
    }
    Section& Units(QStringView text)
    {
        // Goes by UTF-16 units and not by characters, so 𠮷 takes two of them, or four bytes.
        for (QChar c : text) {
            char le[2];
            qToLittleEndian(c.unicode(), le);
            bytes.append(le, 2);
        }
        return *this;
    }
    // The _s matters: it makes a string of length one that holds the NUL. A bare literal turned
    // into a view would end at the NUL and add nothing.
    Section& Word(QStringView text) { return Units(text).Units(u"\0"_s); }
};

// The words a set holds in use, for comparing sets whose slots behind the count differ.
QStringList InUse(const KeywordSet& set)
{
    QStringList words;
    for (int i = 0; i < set.wordCount; ++i)
        words << set.words[i];
    return words;
}

// Reports each field on its own, with the set's number counted from 1, so a failure names the set
// and the field that differ.
void ExpectSameInUse(const KeywordSets& actual, const KeywordSets& expected)
{
    for (int s = 0; s < kKeywordSetCount; ++s) {
        SCOPED_TRACE("set " + std::to_string(s + 1));
        EXPECT_EQ(actual[s].wordCount, expected[s].wordCount);
        EXPECT_EQ(actual[s].colourDisplay, expected[s].colourDisplay);
        EXPECT_EQ(actual[s].reserved, expected[s].reserved);
        EXPECT_EQ(actual[s].caseSensitive, expected[s].caseSensitive);
        EXPECT_EQ(actual[s].wholeWord, expected[s].wholeWord);
        EXPECT_EQ(actual[s].colour, expected[s].colour);
        EXPECT_EQ(InUse(actual[s]), InUse(expected[s]));
    }
}

// Sets that differ from the reset ones in every field, with Japanese words, a word of the
// dialog's 30 characters and the reserved word in use.
KeywordSets EditedSets()
{
    KeywordSets sets;
    // Set 2 stays empty, so a set without words also lies between filled ones. The sentence in set
    // 4 has 31 characters and is cut to 30, and 𠮷野家 brings in a surrogate pair.
    const QStringList words[kKeywordSetCount] = {
        {u"至急"_s, u"㈱"_s, u"𠮷野家"_s},
        {},
        {u"TODO"_s, u"FIXME"_s},
        {u"三十文字の言葉はダイアログが受け付ける最も長いキーワードです。"_s.left(30)},
        {u"ﾊﾝｶｸ"_s},
    };
    for (int s = 0; s < kKeywordSetCount; ++s) {
        KeywordSet& set = sets[s];
        set.wordCount = static_cast<qint32>(words[s].size());
        for (int w = 0; w < set.wordCount; ++w)
            set.words[w] = words[s][w];
        // The values change from set to set, so sets that change places are noticed. colourDisplay
        // runs 0, 1, 0, 1, 0 and caseSensitive 1, 0, 1, 0, 1, so mixing up these two fields shows
        // as well.
        set.colourDisplay = s % 2;
        // Has its top bit set and fits no flag or count, so it shows whether all 32 bits are
        // carried along untouched.
        set.reserved = 0xDEADBEEF - s;
        set.caseSensitive = (s + 1) % 2;
        set.wholeWord = 0;
        set.colour = 0x102030 + s;
    }
    return sets;
}

TEST(KeywordSets, ResetGivesSetOneEachPresetCharacterAsAWordOfItsOwn)
{
    CKeywordManeger manager;
    // Run twice: on a new manager, which must hold the presets without being asked, and again
    // after a reset.
    const auto check = [&manager] {
        const KeywordSets& sets = manager.Sets();
        QStringList expected;
        // The katakana come first and the symbols follow, each as a word of one character, which
        // makes 146.
        for (QChar c : HalfWidthKatakana + PlatformCharacters)
            expected << QString(c);
        ASSERT_EQ(expected.size(), 63 + 83);
        EXPECT_EQ(sets[0].wordCount, 146);
        EXPECT_EQ(InUse(sets[0]), expected);
        const quint32 colours[kKeywordSetCount] = {0xFF00FF, 0x0000FF, 0x00FF00, 0x00FFFF, 0xFFFF00};
        for (int s = 0; s < kKeywordSetCount; ++s) {
            SCOPED_TRACE("set " + std::to_string(s + 1));
            // Only the first set has preset words; the others start empty but share its flags, and
            // each has a colour of its own.
            if (s > 0) {
                EXPECT_EQ(sets[s].wordCount, 0);
            }
            EXPECT_EQ(sets[s].colourDisplay, 1u);
            EXPECT_EQ(sets[s].reserved, 0u);
            EXPECT_EQ(sets[s].caseSensitive, 1u);
            EXPECT_EQ(sets[s].wholeWord, 1u);
            EXPECT_EQ(sets[s].colour, colours[s]);
        }
    };
    check();

    // Every set is overwritten first, so the second check passes only if the reset puts back the
    // words, the flags and the colours.
    CKeywordManeger::CopyKeywordSets(manager.Sets(), EditedSets());
    manager.ResetKeywordSets();
    check();
}

TEST(KeywordSets, FillersAppendOnlyWhenTheWholeListFits)
{
    struct Row {
        const char* name;
        std::function<int(KeywordSets&, int)> filler;
        const QString* characters;
        qint32 countBefore;
        int result;
    };
    // A set holds 200 words. 137 + 63 and 117 + 83 both come to exactly 200 and are accepted; one
    // word more beforehand gives 201, and then nothing at all may be added.
    const Row rows[] = {
        {"katakana into an empty set", CKeywordManeger::AddHalfWidthKatakana, &HalfWidthKatakana, 0, 1},
        {"katakana filling the set to 200", CKeywordManeger::AddHalfWidthKatakana, &HalfWidthKatakana, 137, 1},
        {"katakana one word too many", CKeywordManeger::AddHalfWidthKatakana, &HalfWidthKatakana, 138, 0},
        {"symbols filling the set to 200", CKeywordManeger::AddPlatformCharacters, &PlatformCharacters, 117, 1},
        {"symbols one word too many", CKeywordManeger::AddPlatformCharacters, &PlatformCharacters, 118, 0},
        {"symbols into a full set", CKeywordManeger::AddPlatformCharacters, &PlatformCharacters, 200, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        KeywordSets sets;
        for (int s = 0; s < kKeywordSetCount; ++s) {
            // All five sets get the same count and all 200 slots a word of their own, so a write
            // to the wrong set or slot cannot go unnoticed.
            sets[s].wordCount = row.countBefore;
            for (int w = 0; w < kKeywordSetCapacity; ++w)
                sets[s].words[w] = u"w"_s + QString::number(w);
        }
        const KeywordSets before = sets;

        EXPECT_EQ(row.filler(sets, 2), row.result);
        for (int s = 0; s < kKeywordSetCount; ++s) {
            // The other four sets must never change; the set being filled must stay as it was only
            // when the filler refused.
            if (s != 2 || row.result == 0) {
                EXPECT_EQ(sets[s], before[s]) << "set " << s + 1;
            }
        }
        if (row.result == 1) {
            const qsizetype added = row.characters->size();
            EXPECT_EQ(sets[2].wordCount, row.countBefore + added);
            for (int w = 0; w < row.countBefore; ++w) {
                EXPECT_EQ(sets[2].words[w], before[2].words[w]);
            }
            // The new words start right behind the old ones: with 137 words before, slots 0 to 136
            // are kept and 137 to 199 are filled.
            for (qsizetype i = 0; i < added; ++i) {
                EXPECT_EQ(sets[2].words[row.countBefore + i], QString(row.characters->at(i)));
            }
        }
    }
}

TEST(KeywordSets, FillersRefuseASetIndexOutsideTheFive)
{
    CKeywordManeger manager;
    KeywordSets sets = manager.Sets();
    const KeywordSets before = sets;
    // 5 is the first index behind the last valid one, 4, and -1 lies in front of the first. Both
    // fillers must report 0 and leave the sets alone.
    for (int index : {5, 6, -1}) {
        EXPECT_EQ(CKeywordManeger::AddHalfWidthKatakana(sets, index), 0) << index;
        EXPECT_EQ(CKeywordManeger::AddPlatformCharacters(sets, index), 0) << index;
    }
    EXPECT_EQ(sets, before);
}

TEST(KeywordSets, CopyTakesTheWordsInUseAndLeavesTheSlotsBehind)
{
    CKeywordManeger manager;
    // The target starts with the 146 presets, more words than any edited set has, so there are old
    // slots left to look at after the copy.
    KeywordSets copy = manager.Sets();
    const KeywordSets edited = EditedSets();
    CKeywordManeger::CopyKeywordSets(copy, edited);
    ExpectSameInUse(copy, edited);
    // Set 1 held 146 words; the slots behind the new count of 3 still hold the old presets.
    EXPECT_EQ(copy[0].words[3], QString(HalfWidthKatakana[3]));
    EXPECT_EQ(copy[0].words[145], u"∪"_s);
}

TEST(KeywordSets, SectionLayoutIsCountThenHeaderWordsAndWordsWithTheirNul)
{
    CKeywordManeger manager;
    KeywordSets sets;
    // Only the colours are filled in; the flags expected below, 1, 0, 1 and 1, are those a set has
    // when it is created.
    for (int s = 0; s < kKeywordSetCount; ++s)
        sets[s].colour = kKeywordSetDefaultColours[s];
    sets[1].wordCount = 2;
    sets[1].words[0] = u"鈴木"_s;
    sets[1].words[1] = u"A"_s;
    sets[1].reserved = 0x01020304;
    // Lies in slot 2 while the count is 2, so it must not turn up in the bytes.
    sets[1].words[2] = u"behind the count"_s;
    CKeywordManeger::CopyKeywordSets(manager.Sets(), sets);

    Section expected;
    // The number of sets comes first. The second set takes 24 bytes of header, 6 for 鈴木 with its
    // NUL and 4 for A, and the empty ones 24 each, so the section is 4 + 5 * 24 + 10 = 134 bytes
    // long.
    expected.U32(5).Header(0, 1, 0, 1, 1, 0xFF00FF);
    expected.Header(2, 1, 0x01020304, 1, 1, 0x0000FF).Word(u"鈴木").Word(u"A");
    expected.Header(0, 1, 0, 1, 1, 0x00FF00).Header(0, 1, 0, 1, 1, 0x00FFFF).Header(0, 1, 0, 1, 1, 0xFFFF00);
    EXPECT_EQ(manager.WriteKeywordSets(), expected.bytes);
}

TEST(KeywordSets, WrittenSectionReadsBackWithTheReservedWordAndJapaneseWords)
{
    CKeywordManeger writer;
    CKeywordManeger::CopyKeywordSets(writer.Sets(), EditedSets());
    const QByteArray bytes = writer.WriteKeywordSets();
    // Exactly the section's bytes, so the reader is shown where it must stop.
    const std::vector<char> exact(bytes.begin(), bytes.end());

    // A new manager holds the presets, so whatever matches the edited sets afterwards must have
    // come from the bytes.
    CKeywordManeger reader;
    EXPECT_EQ(reader.ReadKeywordSets(QByteArrayView(exact.data(), qsizetype(exact.size()))), bytes.size());
    ExpectSameInUse(reader.Sets(), EditedSets());
    EXPECT_EQ(reader.Sets()[0].reserved, 0xDEADBEEF);
    EXPECT_EQ(reader.Sets()[0].words[2], u"𠮷野家"_s);

    // Data behind the section is not the reader's.
    EXPECT_EQ(reader.ReadKeywordSets(bytes + QByteArray("trailing")), bytes.size());
    // The measure has to stop at the same place as the reader, or the data that follows the
    // section would be looked for at the wrong offset.
    EXPECT_EQ(MeasureForeignSection(ForeignSection::KeywordSets, bytes + QByteArray("trailing")), bytes.size());
}

// Broken and hostile sections: the reader stays within the data and either reads a whole
// section or nothing. Within the program data file the measure runs first, so what it accepts
// the reader must read to the same length, and what the reader refuses it must refuse.
TEST(KeywordSets, HostileSectionsAreReadWholeOrNotAtAll)
{
    // 4 bytes for the set count, 24 for the header and 4 for each of the two words: 36 bytes.
    // twoSets has the same content but announces a second set, which its row in the table adds
    // without its word.
    const Section valid = Section().U32(1).Header(2, 0, 7, 0, 0, 0x123456).Word(u"甲").Word(u"乙");
    const Section twoSets = Section().U32(2).Header(2, 0, 7, 0, 0, 0x123456).Word(u"甲").Word(u"乙");
    // All 201 words are really there, so nothing but the count, one above the capacity, can be the
    // reason to refuse it.
    QByteArray manyWords = Section().U32(1).Header(201, 1, 0, 1, 1, 0).bytes;
    for (int w = 0; w < 201; ++w)
        manyWords += Section().Word(u"x").bytes;

    struct Row {
        const char* name;
        QByteArray bytes;
        qsizetype consumed;
    };
    // A result of 0 means refused. The cuts of valid leave 18 bytes, in the middle of the fourth
    // header word; 28, with no words; 33, half of 乙; and 34, 乙 without its NUL. Where the section
    // announces no sets, only the 4 bytes of the count are taken.
    const Row rows[] = {
        {"empty input", {}, 0},
        {"cut in the set count", QByteArray("\x01\x00", 2), 0},
        {"cut in a header word", valid.bytes.first(4 + 4 * 3 + 2), 0},
        {"cut after the header words", valid.bytes.first(4 + 24), 0},
        {"cut in a word", valid.bytes.first(valid.bytes.size() - 3), 0},
        {"last word without its NUL", valid.bytes.first(valid.bytes.size() - 2), 0},
        {"word count 201", manyWords, 0},
        {"word count with the top bit set", Section().U32(1).Header(0x80000001u, 1, 0, 1, 1, 0).Word(u"x").bytes, 0},
        {"second set cut short", Section(twoSets).Header(1, 1, 0, 1, 1, 0).bytes, 0},
        {"one whole set", valid.bytes, valid.bytes.size()},
        {"no sets", Section().U32(0).bytes, 4},
        {"set count with the top bit set reads no sets", Section().U32(0xFFFFFFFF).Header(0, 1, 0, 1, 1, 0).bytes, 4},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        CKeywordManeger manager;
        const KeywordSets before = manager.Sets();
        // An exact copy on the heap: a QByteArray keeps a NUL behind its data, which could hide a
        // read past the end.
        const std::vector<char> exact(row.bytes.begin(), row.bytes.end());
        const QByteArrayView data(exact.data(), qsizetype(exact.size()));

        const qsizetype consumed = manager.ReadKeywordSets(data);
        EXPECT_EQ(consumed, row.consumed);
        const qsizetype measured = MeasureForeignSection(ForeignSection::KeywordSets, data);
        // A refusal must leave no trace. In the row with the second set cut short, the first set
        // is complete and still must not be taken over.
        if (consumed == 0) {
            EXPECT_EQ(manager.Sets(), before);
            EXPECT_EQ(measured, 0);
        }
        // Checked in one direction only: what the measure accepts, the reader must read to the
        // same length, but the measure may refuse a section the reader would take.
        if (measured > 0) {
            EXPECT_EQ(consumed, measured);
        }
    }

    CKeywordManeger manager;
    ASSERT_EQ(manager.ReadKeywordSets(valid.bytes), valid.bytes.size());
    EXPECT_EQ(InUse(manager.Sets()[0]), (QStringList{u"甲"_s, u"乙"_s}));
    EXPECT_EQ(manager.Sets()[0].reserved, 7u);
    EXPECT_EQ(manager.Sets()[1].wordCount, 0);  // the sets the section does not hold keep theirs
    EXPECT_EQ(manager.Sets()[1].colour, 0x0000FFu);
}

TEST(KeywordSets, MoreThanFiveSetsAreReadAsFive)
{
    Section section;
    section.U32(6);
    for (int s = 0; s < 6; ++s)
        section.Header(1, 1, 0, 1, 1, 0x100 + s).Word(QString::number(s));
    // 28 bytes. Each of the six sets is that long, so the section has 4 + 6 * 28 = 172 bytes, of
    // which 144 are read.
    const qsizetype sixth = 6 * 4 + 4;  // header and the word "5" with its NUL

    CKeywordManeger manager;
    EXPECT_EQ(manager.ReadKeywordSets(section.bytes), section.bytes.size() - sixth);
    for (int s = 0; s < kKeywordSetCount; ++s) {
        EXPECT_EQ(InUse(manager.Sets()[s]), QStringList{QString::number(s)});
        // The colours 0x100 to 0x104 show that the first five sets were kept, each in its own
        // place.
        EXPECT_EQ(manager.Sets()[s].colour, 0x100u + s);
    }
}

// These tests go through the global data file and the shared keyword manager, so both are put into
// a known state before and after each one.
class KeywordSetsDataFile : public ::testing::Test {
protected:
    void SetUp() override
    {
        DataFile = CDataFile();
        InstallKeywordSetsDataFileSection();
        TheKeywordManager().ResetKeywordSets();
        path = data.base() + u"korvi.dat"_s;
    }
    void TearDown() override
    {
        // Passing null takes the keyword sets out of the data file again, so that tests elsewhere
        // do not find them installed.
        InstallDataFileSection(ForeignSection::KeywordSets, nullptr);
        TheKeywordManager().ResetKeywordSets();
        DataFile = CDataFile();
    }

    TemporaryDataFolder data;
    // Counts the boxes that come up; the tests expect none, as loading and saving should have
    // nothing to report.
    ModalRecorder recorder;
    QString path;
};

TEST_F(KeywordSetsDataFile, SetsTravelThroughTheProgramDataFile)
{
    CKeywordManeger::CopyKeywordSets(TheKeywordManager().Sets(), EditedSets());
    ASSERT_TRUE(DataFile.SaveDataFile(path, false));

    // Wipes the edited sets from memory, so that the comparison can only succeed with what the
    // file brought back.
    TheKeywordManager().ResetKeywordSets();
    ASSERT_TRUE(LoadDataFile(path));
    ExpectSameInUse(TheKeywordManager().Sets(), EditedSets());
    EXPECT_EQ(TheKeywordManager().Sets()[3].words[0].size(), 30);
    EXPECT_EQ(recorder.count(), 0);
}

// Before the sets install themselves, the file's stand-in keeps the section: it must accept the
// owner's section and give it back unchanged.
TEST_F(KeywordSetsDataFile, StandInKeepsTheOwnersSection)
{
    CKeywordManeger::CopyKeywordSets(TheKeywordManager().Sets(), EditedSets());
    ASSERT_TRUE(DataFile.SaveDataFile(path, false));
    QFile written(path);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    const QByteArray ownerBytes = written.readAll();
    written.close();

    // Takes the owner away before loading. The keyword manager still holds the edited sets, but
    // the next save must get the section from what was kept of the file.
    InstallDataFileSection(ForeignSection::KeywordSets, nullptr);
    ASSERT_TRUE(LoadDataFile(path));
    const QString copyPath = data.base() + u"copy.dat"_s;
    ASSERT_TRUE(DataFile.SaveDataFile(copyPath, false));
    QFile copy(copyPath);
    ASSERT_TRUE(copy.open(QIODevice::ReadOnly));
    // The whole files are compared, so the other sections also have to come through loading and
    // saving byte for byte.
    EXPECT_EQ(copy.readAll(), ownerBytes);
    EXPECT_EQ(recorder.count(), 0);
}

}  // namespace
