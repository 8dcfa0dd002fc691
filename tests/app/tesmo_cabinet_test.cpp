// The workspace file: what its reader accepts and takes, what its writer builds, and that a write
// that cannot be made keeps the previous file. The files are built here from the format's table,
// word by word, not by the writer under test.
#include "app/tesmo_cabinet.h"

#include "foundation/frame_settings.h"
#include "foundation/system_helpers.h"
#include "platform/modal.h"
#include "resources/string_ids.h"
#include "tests/support/scoped_setting.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtEndian>

#include <gtest/gtest.h>

#include <functional>

using namespace Qt::StringLiterals;

// The cases name only the fields of a file they change.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

namespace {

// A workspace file, assembled field by field.
struct CabinetBytes {
    QByteArray bytes;
    // Appends four bytes with the lowest first, whatever the byte order of the machine, so the
    // built files are the same everywhere.
    void Word(std::uint32_t value)
    {
        char raw[4];
        qToLittleEndian(value, raw);
        bytes.append(raw, 4);
    }
    // Writes one 16-bit unit per QChar, so the stored length counts UTF-16 units. With the closing
    // zero, "/a.txt" takes (6 + 1) * 2 = 14 bytes.
    void Text(const QString& text, bool withNul = true)
    {
        for (QChar c : text)
            Word16(c.unicode());
        if (withNul)
            Word16(0);
    }
    void Word16(quint16 value)
    {
        char raw[2];
        qToLittleEndian(value, raw);
        bytes.append(raw, 2);
    }
    // Overwrites four bytes that are already there and does not grow the array, so offset + 4 must
    // lie within it.
    void SetWord(qsizetype offset, std::uint32_t value) { qToLittleEndian(value, bytes.data() + offset); }
};

std::array<std::uint32_t, CabinetHeaderWords> DefaultHeader()
{
    return CTesmoCabinet().header;
}

// The defaults describe the smallest accepted file, so a case names only what it changes. Words
// and records are counted by Build; the tail is free to contradict itself.
struct FileShape {
    std::uint32_t format = 1;
    QStringList records;  // paths of window records
    std::array<std::uint32_t, CabinetHeaderWords> header = DefaultHeader();
    QStringList words;
    std::function<void(CabinetBytes&)> tail;  // what follows the words
};

// Puts the parts in file order: two leading words, the records, the header, the word count, the
// words and the tail. The leading words are reserved as zeros first, because the header's offset
// is known only after the records are written.
QByteArray Build(const FileShape& shape)
{
    CabinetBytes file;
    file.Word(0);
    file.Word(0);
    for (const QString& path : shape.records) {
        file.Text(path);
        // Sixteen words make the 64 bytes that follow each path. The first is 44, the size of the
        // placement block; the others stay zero.
        for (int i = 0; i < 16; ++i)
            file.Word(i == 0 ? 44 : 0);
    }
    // Without records the header starts at 8. With the single record "/a.txt" it starts at 8 + 14
    // + 64 = 86.
    const qsizetype offset = file.bytes.size();
    // The format sits in the top byte and the record count in the lower 24 bits: format 1 with
    // three records gives 0x01000003.
    file.SetWord(0, (shape.format << 24) | std::uint32_t(shape.records.size()));
    file.SetWord(4, std::uint32_t(offset));
    std::array<std::uint32_t, CabinetHeaderWords> header = shape.header;
    // The number of words is stored twice, in the header and again just before the words. The two
    // must agree, so Build overwrites whatever the shape's header held here.
    header[CabinetWordCountWord] = std::uint32_t(shape.words.size());
    for (std::uint32_t word : header)
        file.Word(word);
    file.Word(std::uint32_t(shape.words.size()));
    for (const QString& word : shape.words)
        file.Text(word);
    if (shape.tail)
        shape.tail(file);
    return file.bytes;
}

// Changes single header words by index and leaves the rest at their defaults. The index is not
// checked, so it must be below CabinetHeaderWords.
std::array<std::uint32_t, CabinetHeaderWords> HeaderWith(std::initializer_list<std::pair<int, std::uint32_t>> changes)
{
    auto header = DefaultHeader();
    for (const auto& [index, value] : changes)
        header[size_t(index)] = value;
    return header;
}

// The default header with its colour words replaced by palette numbers, the form a file of format
// 0 needs; with the default colours that format is refused.
std::array<std::uint32_t, CabinetHeaderWords> PaletteHeader()
{
    auto header = DefaultHeader();
    // These three words get 0x8003, a palette number with the top bit of the low half set, while
    // words 15 to 22 get a plain 5.
    for (int i : {13, 14, 23})
        header[size_t(i)] = 0x8000 | 3;
    for (int i = 15; i <= 22; ++i)
        header[size_t(i)] = 5;
    return header;
}

struct ValidationCase {
    const char* name;
    // A function rather than finished bytes, so a case can build a valid file and then damage it
    // in a few lines.
    std::function<QByteArray()> file;
    bool valid;
};

TEST(CabinetValidation, AcceptsWhatTheFormatAllowsAndRefusesTheRest)
{
    const ValidationCase cases[] = {
        {"smallest file: header and a word count", [] { return Build({}); }, true},
        {"one byte short of the smallest", [] { return Build({}).chopped(1); }, false},
        {"format byte 2", [] { return Build({.format = 2}); }, false},
        {"wrap column 9",
         [] {
             // Word 0 is the wrap column. 9 is too small, 250 is the largest accepted value and
             // 251 is one too many.
             return Build({.header = HeaderWith({{0, 9}})});
         },
         false},
        {"wrap column 250",
         [] {
             return Build({.header = HeaderWith({{0, 250}})});
         },
         true},
        {"wrap column 251",
         [] {
             return Build({.header = HeaderWith({{0, 251}})});
         },
         false},
        {"editor switch 2",
         [] {
             return Build({.header = HeaderWith({{2, 2}})});
         },
         false},
        {"file type 3",
         [] {
             return Build({.header = HeaderWith({{12, 3}})});
         },
         false},
        {"format 0 with colour words", [] { return Build({.format = 0}); }, false},
        {"format 0 with palette numbers", [] { return Build({.format = 0, .header = PaletteHeader()}); }, true},
        {"format 0 with palette 17",
         [] {
             auto header = PaletteHeader();
             // Word 16 is one of those that PaletteHeader sets to 5, so the number 17 is the only
             // difference from the accepted file above.
             header[16] = 17;
             return Build({.format = 0, .header = header});
         },
         false},
        {"word count differs from word 24",
         [] {
             QByteArray file = Build({.words = {u"a"_s}});
             // Changes only the header's copy of the count. Without records it lies at 8 + 24 * 4
             // = 104; the copy before the words still says 1.
             qToLittleEndian(std::uint32_t(2), file.data() + 8 + CabinetWordCountWord * 4);
             return file;
         },
         false},
        {"201 words",
         [] {
             // Each word is valid by itself, so only their number can be the reason for the
             // refusal.
             QStringList words;
             for (int i = 0; i < 201; ++i)
                 words << u"w"_s;
             return Build({.words = words});
         },
         false},
        {"a word without its NUL",
         [] {
             QByteArray file = Build({.words = {u"至急"_s}});
             // The two bytes cut off are exactly the closing zero, so the text itself is complete
             // but its end is not marked.
             return file.chopped(2);
         },
         false},
        {"three records",
         [] {
             return Build({.records = {u"/a.txt"_s, u"/b.txt"_s, u"/c.txt"_s}});
         },
         true},
        {"a record cut short: the walk misses the header",
         [] {
             QByteArray file = Build({.records = {u"/a.txt"_s}});
             // The first word now claims two records while one is stored. Reading a second one
             // runs into the header's bytes, so the walk cannot end at the stored offset.
             qToLittleEndian(std::uint32_t((1u << 24) | 2), file.data());
             return file;
         },
         false},
        {"31 records",
         [] {
             // One more than the 30 records the writer puts out at most.
             QStringList paths;
             for (int i = 0; i < 31; ++i)
                 paths << u"/p"_s;
             return Build({.records = paths});
         },
         false},
        {"header offset past the end",
         [] {
             QByteArray file = Build({});
             // The offset equals the file size, the first position outside the file, so no header
             // can be read there.
             qToLittleEndian(std::uint32_t(file.size()), file.data() + 4);
             return file;
         },
         false},
        {"204,799 bytes", [] { return Build({.tail = [](CabinetBytes& f) { f.bytes.resize(204799); }}); }, true},
        {"204,800 bytes", [] { return Build({.tail = [](CabinetBytes& f) { f.bytes.resize(204800); }}); }, false},
    };
    for (const ValidationCase& c : cases)
        EXPECT_EQ(IsValidCabinetContent(c.file()), c.valid) << c.name;
}

TEST(CabinetReading, ARefusedFileKeepsEveryDefault)
{
    CTesmoCabinet cabinet;
    // Set to something other than the default, to show that a refused file changes nothing at all
    // and does not reset the object either.
    cabinet.words = {u"keep"_s};
    EXPECT_FALSE(ReadCabinetContent(cabinet, Build({.header = HeaderWith({{0, 9}})})));
    EXPECT_EQ(cabinet.header[CabinetWrapWord], 80u);
    EXPECT_EQ(cabinet.words, QStringList{u"keep"_s});
}

TEST(CabinetReading, AWordOfThirtyOneUnitsIsDroppedAndTheOthersMoveUp)
{
    CTesmoCabinet cabinet;
    // 31 units is one above the longest word taken; the word of 30 in the same file marks the
    // limit from the other side.
    const QString tooLong(31, u'長');
    ASSERT_TRUE(ReadCabinetContent(cabinet, Build({.words = {u"至急"_s, tooLong, QString(30, u'x'), u"重要"_s}})));
    EXPECT_EQ(cabinet.words, (QStringList{u"至急"_s, QString(30, u'x'), u"重要"_s}));
    // The header's count has to follow the list: the file said 4, and after the drop it must say
    // 3, or a later use of the count would not match the words.
    EXPECT_EQ(cabinet.header[CabinetWordCountWord], 3u);
    EXPECT_EQ(cabinet.DisplaySettings().keywords.size(), 3u);
}

TEST(CabinetReading, AFileEndingAfterTheWordsGivesTheDefaultsForTheRest)
{
    CTesmoCabinet cabinet;
    // These fields are set away from their defaults first, so the checks below prove that the
    // reader resets them and does not just leave them alone.
    cabinet.files = {u"/old.txt"_s};
    cabinet.wholeWords = 0;
    cabinet.urlColour = 7;
    cabinet.filters[0] = {{u"x"_s, u"*.x"_s}};
    ASSERT_TRUE(ReadCabinetContent(cabinet, Build({.header = HeaderWith({{0, 72}}), .words = {u"至急"_s}})));
    EXPECT_EQ(cabinet.header[CabinetWrapWord], 72u);
    EXPECT_EQ(cabinet.LayoutSettings().wrapColumn, 72u);
    EXPECT_EQ(cabinet.wordWrap, 1u);
    EXPECT_EQ(cabinet.filters, CTesmoCabinet().filters);
    EXPECT_EQ(cabinet.wholeWords, 1u);
    EXPECT_EQ(cabinet.matchCase, 1u);
    EXPECT_EQ(cabinet.underlineColours, (std::array<std::uint32_t, 2>{0x00400080, 0x00400080}));
    EXPECT_TRUE(cabinet.files.isEmpty());
    EXPECT_EQ(cabinet.urlColour, 0x00FF0000u);
}

// What follows the words: the editor word, three filter lists, options, colours, files, URL colour.
void WriteTail(CabinetBytes& f, std::int32_t fileCount, const QStringList& files, std::int32_t firstFilterCount = 1)
{
    f.Word(0);  // word wrap off
    // Both counts are written as given, whatever follows them, so a case can claim more entries
    // than it stores.
    f.Word(std::uint32_t(firstFilterCount));
    // At most 12 pairs are written, however large the claimed count, and a negative count writes
    // none.
    for (std::int32_t i = 0; i < std::min(firstFilterCount, 12); ++i) {
        f.Text(u"Mail(*.eml)"_s);
        f.Text(u"*.eml"_s);
    }
    // The second and the third filter list are empty: a count of zero and no pairs.
    f.Word(0);
    f.Word(0);
    f.Word(0);  // whole words
    f.Word(0);  // match case
    f.Word(0x111111);
    f.Word(0x222222);
    f.Word(std::uint32_t(fileCount));
    for (const QString& path : files)
        f.Text(path);
    // The URL colour follows the files, so a reader that loses its way in the file list cannot
    // find it either.
    f.Word(0x333333);
}

TEST(CabinetReading, TheListsAfterTheWordsAreTakenOrRefusedAsAWhole)
{
    CTesmoCabinet cabinet;
    ASSERT_TRUE(ReadCabinetContent(cabinet, Build({.tail = [](CabinetBytes& f) {
                                       WriteTail(f, 2, {u"/m/a.txt"_s, u"/m/b.txt"_s});
                                   }})));
    EXPECT_EQ(cabinet.wordWrap, 0u);
    // Each pair is written as name, bar, pattern, bar, so the string also ends with a bar.
    EXPECT_EQ(cabinet.BuildFilterString(0), u"Mail(*.eml)|*.eml|"_s);
    EXPECT_TRUE(cabinet.filters[1].isEmpty());
    EXPECT_EQ(cabinet.wholeWords, 0u);
    EXPECT_EQ(cabinet.underlineColours[1], 0x222222u);
    EXPECT_EQ(cabinet.files, (QStringList{u"/m/a.txt"_s, u"/m/b.txt"_s}));
    EXPECT_EQ(cabinet.urlColour, 0x333333u);
    EXPECT_EQ(cabinet.filterIndex, 0);

    // Damage in the file list does not refuse the whole workspace: the read succeeds and only the
    // list comes out empty. The "/before" entry shows that the old list is dropped too, not kept.
    struct Hostile {
        const char* name;
        std::function<void(CabinetBytes&)> tail;
    };
    const Hostile hostile[] = {
        {"201 files", [](CabinetBytes& f) { WriteTail(f, 201, {u"/a"_s}); }},
        {"a path of 261 units", [](CabinetBytes& f) { WriteTail(f, 1, {QString(261, u'p')}); }},
        {"more files counted than stored", [](CabinetBytes& f) { WriteTail(f, 3, {u"/a"_s}); }},
        {"a path without its NUL",
         [](CabinetBytes& f) {
             WriteTail(f, 1, {u"/a"_s});
             // Takes off the four bytes of the URL colour and the two of the path's closing zero,
             // so the file ends right after the path's last letter.
             f.bytes.chop(4 + 2);
         }},
    };
    for (const Hostile& h : hostile) {
        CTesmoCabinet read;
        read.files = {u"/before"_s};
        ASSERT_TRUE(ReadCabinetContent(read, Build({.tail = h.tail}))) << h.name;
        EXPECT_TRUE(read.files.isEmpty()) << h.name;
    }

    CTesmoCabinet elevenFilters;
    // All eleven pairs are really stored, so only their number is wrong. Nothing after the list is
    // taken then: the tail says 0 for whole words, yet the default 1 is expected.
    ASSERT_TRUE(ReadCabinetContent(elevenFilters, Build({.tail = [](CabinetBytes& f) { WriteTail(f, 0, {}, 11); }})));
    EXPECT_EQ(elevenFilters.filters, CTesmoCabinet().filters);
    EXPECT_TRUE(elevenFilters.files.isEmpty());
    EXPECT_EQ(elevenFilters.wholeWords, 1u);
}

TEST(CabinetWriting, RecordsComeFirstAndTheReaderTakesTheRestBack)
{
    CTesmoCabinet cabinet;
    cabinet.header[CabinetWrapWord] = 72;
    cabinet.header[CabinetHighlightColourWord] = 0x000000FF;
    cabinet.words = {u"至急"_s, u"urgent"_s};
    cabinet.files = {u"/home/u/メモ.txt"_s};
    cabinet.filters[2] = {{u"Mail(*.eml)"_s, u"*.eml"_s}};
    cabinet.urlColour = 0x123456;
    // Only the middle record gets values of its own. Finding them at computed offsets also proves
    // the length of the record before it.
    std::vector<CabinetWindowRecord> records(3);
    records[0].path = u"/m/one.txt"_s;
    records[1].path = u"/m/二.txt"_s;
    records[1].active = true;
    records[1].modes = {1, 2, 3};
    records[1].position = {4, 5, 6};
    records[2].path = u"/m/three.txt"_s;

    const QByteArray file = WriteCabinetContent(cabinet, records);
    ASSERT_FALSE(file.isEmpty());
    EXPECT_EQ(qFromLittleEndian<std::uint32_t>(file.data()), (1u << 24) | 3u);
    // Records: path, 44-byte placement, active word, packed modes, three position words.
    const qsizetype second = 8 + (u"/m/one.txt"_s.size() + 1) * 2 + 64;
    const qsizetype secondTail = second + (u"/m/二.txt"_s.size() + 1) * 2;
    EXPECT_EQ(qFromLittleEndian<std::uint32_t>(file.data() + secondTail), 44u);
    EXPECT_EQ(qFromLittleEndian<std::uint32_t>(file.data() + secondTail + 44), 1u);
    // The modes 1, 2 and 3 share one word, the first in the lowest byte: 0x030201.
    EXPECT_EQ(qFromLittleEndian<std::uint32_t>(file.data() + secondTail + 48), 0x030201u);
    // The three position words start 52 bytes into the fixed part, so the third, holding 6, is at
    // 60.
    EXPECT_EQ(qFromLittleEndian<std::int32_t>(file.data() + secondTail + 60), 6);

    CTesmoCabinet read;
    ASSERT_TRUE(ReadCabinetContent(read, file));
    // Word 24 is written as the number of words, whatever it held.
    auto expected = cabinet.header;
    expected[CabinetWordCountWord] = 2;
    EXPECT_EQ(read.header, expected);
    EXPECT_EQ(read.words, cabinet.words);
    EXPECT_EQ(read.files, cabinet.files);
    EXPECT_EQ(read.filters, cabinet.filters);
    EXPECT_EQ(read.urlColour, 0x123456u);
    EXPECT_EQ(read.DisplaySettings().keyword, 0x0000FFu);
    EXPECT_EQ(read.DisplaySettingsBlock(), cabinet.DisplaySettingsBlock());
}

TEST(CabinetWriting, AWorkspaceTooLargeForTheReaderIsNotWrittenAndTheOldFileStays)
{
    QTemporaryDir folder;
    // Sends every load and save of this test to the temporary folder; the path is put back at the
    // end.
    const ScopedSetting path(CabinetPath, folder.filePath(u"zizida.cab"_s));
    QString boxText;
    // Answers the message box in place of the screen and keeps its text. It refers to a local
    // variable, so the previous runner must be back before the test ends.
    const platform::MessageBoxRunner previous
        = platform::SetMessageBoxRunner([&](const QString& text, const QString&, unsigned) {
              boxText = text;
              return platform::IDOK;
          });
    CTesmoCabinet& cabinet = TheCabinet();
    // SaveCabinet works on the shared workspace object, so its state is kept here and restored at
    // the end.
    const CTesmoCabinet saved = cabinet;
    // A first save that succeeds leaves a good file, whose bytes the failed save further down must
    // not touch.
    ASSERT_TRUE(SaveCabinet({}));
    QFile written(CabinetPath);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    const QByteArray before = written.readAll();
    written.close();

    // 30 records are allowed, so the size alone is the obstacle: each takes 4001 * 2 + 64 = 8066
    // bytes, together 241,980, above the 204,799 the reader accepts.
    std::vector<CabinetWindowRecord> records(30);
    for (CabinetWindowRecord& record : records)
        record.path = QString(4000, u'p');
    EXPECT_TRUE(WriteCabinetContent(cabinet, records).isEmpty());
    EXPECT_FALSE(SaveCabinet(records));
    EXPECT_EQ(boxText, u"Failed to write to Cabinet"_s);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_EQ(written.readAll(), before);

    // Nine records fit: more than 30 are never written.
    std::vector<CabinetWindowRecord> many(40);
    for (CabinetWindowRecord& record : many)
        record.path = u"/x"_s;
    // The mask drops the format byte and leaves the record count: of the 40 short records 30 are
    // written.
    EXPECT_EQ(qFromLittleEndian<std::uint32_t>(WriteCabinetContent(cabinet, many).data()) & 0xFFFFFF, 30u);
    platform::SetMessageBoxRunner(previous);
    cabinet = saved;
}

TEST(CabinetLoading, ARefusedFileSaysSoAndTheStartGoesOn)
{
    QTemporaryDir folder;
    const ScopedSetting path(CabinetPath, folder.filePath(u"zizida.cab"_s));
    QFile file(CabinetPath);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // A wrap column of 9 is enough to have the file refused; everything else in it is valid.
    file.write(Build({.header = HeaderWith({{0, 9}})}));
    file.close();
    QStringList boxes;
    const platform::MessageBoxRunner previous
        = platform::SetMessageBoxRunner([&](const QString& text, const QString&, unsigned) {
              boxes << text;
              return platform::IDOK;
          });
    EXPECT_FALSE(LoadCabinet());
    // Put back before the checks, since a failing ASSERT leaves the test at once and the runner
    // would keep a reference to the local list.
    platform::SetMessageBoxRunner(previous);
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_EQ(boxes[0], u"キャビネットファイルの内容が不正のため読み込めません。"_s);
    EXPECT_EQ(TheCabinet().header[CabinetWrapWord], 80u);
}

TEST(CabinetFilters, TheBuiltInListsFollowTheInterfaceLanguage)
{
    {
        // Valid for this block only; the checks after it run with the interface language the test
        // began with.
        const ScopedSetting english(EnglishInterface, 1);
        std::array<CabinetFilter, CabinetMaxFilterPairs> pairs;
        ASSERT_EQ(CTesmoCabinet::GetDefaultFilters(0, pairs), 3);
        EXPECT_EQ(pairs[0], (CabinetFilter{u"Text(*.txt)"_s, u"*.txt"_s}));
        EXPECT_EQ(CTesmoCabinet().BuildFilterString(0),
                  u"Text(*.txt)|*.txt|HTML(*.html;*.htm)|*.html;*.htm|All Files(*.*)|*.*|"_s);
        EXPECT_EQ(CTesmoCabinet().DisplaySettingsBlock().FaceName(), u"Courier New"_s);
    }
    std::array<CabinetFilter, CabinetMaxFilterPairs> pairs;
    EXPECT_EQ(CTesmoCabinet::GetDefaultFilters(1, pairs), 6);
    // A list number of 7 is answered too, with six pairs. The check below looks at what this call
    // left in the array, and it begins with the source-file filter.
    EXPECT_EQ(CTesmoCabinet::GetDefaultFilters(7, pairs), 6);
    EXPECT_EQ(pairs[0], (CabinetFilter{u"ｿｰｽ(*.c;*.cpp)"_s, u"*.c;*.cpp"_s}));
    const LogFontRecord font = CTesmoCabinet().DisplaySettingsBlock();
    EXPECT_EQ(font.FaceName(), u"MS UI Gothic"_s);
    EXPECT_EQ(font.charSet, 128);
    EXPECT_EQ(font.pitchAndFamily, 50);
}

}  // namespace
