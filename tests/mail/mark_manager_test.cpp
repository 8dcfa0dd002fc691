/*
 * Pins down the table of eight marks: its defaults, the lookup by number and by name, copying, and
 * the binary section it is stored as. Fixture bytes go in through ReadSection, the table is looked
 * at through Marks() and the getters, and WriteSection turns it back into bytes to compare with
 * the fixture. The last test goes through the data file's section owner instead, which fills the
 * table shared by the whole process, so that table has to be saved before the read and put back
 * after it.
 */
#include "mail/mark_manager.h"

#include "foundation/program_data_file.h"
#include "support/stored_bytes.h"
#include "support/test_files.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Sections built from the published layout by tools/make_menu_section_fixtures.py.
QByteArray MarkSection(const char* name)
{
    return ReadAll(QString::fromUtf8(KORVI_TEST_DATA "/") + QLatin1String(name));
}

QByteArray Written(const CMarkManeger& marks)
{
    std::vector<char> room(4096);
    DataFileWriter out(room);
    const qsizetype size = marks.WriteSection(out);
    EXPECT_EQ(size, out.Size());
    return out.Written().toByteArray();
}

// Red is the lowest byte, the reverse of QRgb: Rgb(64, 128, 128) gives 0x808040, where Qt would
// hold 0x408080.
constexpr quint32 Rgb(quint32 r, quint32 g, quint32 b)
{
    return r | g << 8 | b << 16;
}

}  // namespace

TEST(MarkManager, FreshTableHoldsTheDefaultsAndWritesThemAsPublished)
{
    const CMarkManeger marks;
    struct Expected {
        const char16_t* name;
        quint32 colour;
        qint32 background;
    };
    const Expected expected[kMarkCount] = {
        {u"マーク(F) 1", Rgb(255, 0, 0), 0},   {u"マーク(F) 2", Rgb(0, 0, 255), 0},
        {u"マーク(F) 3", Rgb(255, 0, 255), 0}, {u"マーク(F) 4", Rgb(64, 128, 128), 0},
        {u"マーク(B) 5", Rgb(0, 255, 0), 1},   {u"マーク(B) 6", Rgb(0, 255, 255), 1},
        {u"マーク(B) 7", Rgb(255, 255, 0), 1}, {u"マーク(B) 8", Rgb(128, 255, 128), 1},
    };
    for (int i = 0; i < kMarkCount; ++i) {
        SCOPED_TRACE(i);
        QString name;
        // The starting values differ from each expected one, so a getter that reports 1 without
        // filling its outputs is noticed.
        quint32 colour = 0;
        qint32 background = -1;
        EXPECT_EQ(marks.GetMarkName(i, name), 1);
        EXPECT_EQ(name, QString::fromUtf16(expected[i].name));
        EXPECT_EQ(marks.GetMarkColors(i, colour, background), 1);
        EXPECT_EQ(colour, expected[i].colour);
        EXPECT_EQ(background, expected[i].background);
        EXPECT_TRUE(marks.Marks()[i].secondText.isEmpty());
    }
    EXPECT_EQ(Written(marks), MarkSection("marks-default.bin"));
}

TEST(MarkManager, MarkNumbersOutsideTheTableGiveNothing)
{
    const CMarkManeger marks;
    // 8 is the first number past the table. The getters differ in what they leave behind:
    // GetMarkName empties the caller's string, GetMarkColors leaves both values as they were.
    for (int n : {8, 9, -1}) {
        QString name = u"前の値"_s;
        quint32 colour = 0x123456;
        qint32 background = 7;
        EXPECT_EQ(marks.GetMarkName(n, name), 0) << n;
        EXPECT_TRUE(name.isEmpty()) << n;
        EXPECT_EQ(marks.GetMarkColors(n, colour, background), 0) << n;
        EXPECT_EQ(colour, 0x123456u) << n;
        EXPECT_EQ(background, 7) << n;
    }
}

TEST(MarkManager, CustomSectionReadsAndWritesBackByteForByte)
{
    const QByteArray section = MarkSection("marks-custom.bin");
    ASSERT_EQ(CMarkManeger::GetSectionSize(section, section.size()), section.size());
    CMarkManeger marks;
    EXPECT_EQ(marks.ReadSection(section), section.size());

    const MarkEntry& third = marks.Marks()[2];
    EXPECT_EQ(third.name, u"保留"_s);
    EXPECT_EQ(third.secondText, u"来週まで"_s);
    EXPECT_EQ(third.enabled, 0);
    EXPECT_EQ(third.colour, Rgb(128, 0, 128));
    // The result 0 alone does not tell a disabled mark from a number outside the table; for the
    // disabled one the name is still filled in.
    QString name;
    EXPECT_EQ(marks.GetMarkName(5, name), 0);  // disabled, still named
    EXPECT_EQ(name, u"旅行の計画"_s);
    EXPECT_EQ(Written(marks), section);
}

TEST(MarkManager, SectionMeasureRefusesWhatBreaksTheLayout)
{
    const QByteArray custom = MarkSection("marks-custom.bin");
    struct Case {
        const char* name;
        QByteArray bytes;
        qsizetype expected;
    };
    // Zero means refused, while 4 is a section of just its count. Two of the cuts fall inside the
    // first entry: 4 + 11 bytes lack the last of its 12 bytes of integers, and 4 + 12 + 4 leave
    // four bytes of name with no terminating zero.
    const Case cases[] = {
        {"count 9", MarkSection("marks-count-9.bin"), 0},
        {"count 0 is an empty section", MarkSection("marks-count-0.bin"), 4},
        {"negative count is an empty section", Word(-3), 4},
        {"shorter than the count", Word(0).left(3), 0},
        {"three entries", MarkSection("marks-three.bin"), MarkSection("marks-three.bin").size()},
        {"entry integers cut", custom.left(4 + 11), 0},
        {"name without its zero", custom.left(4 + 12 + 4), 0},
        {"last second text cut", custom.left(custom.size() - 1), 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CMarkManeger::GetSectionSize(c.bytes, c.bytes.size()), c.expected) << c.name;
    // The length given bounds the walk even when more bytes follow.
    EXPECT_EQ(CMarkManeger::GetSectionSize(custom, custom.size() - 2), 0);
}

TEST(MarkManager, ShortSectionsReplaceOnlyTheMarksTheyHold)
{
    CMarkManeger marks;
    // A count of zero takes up its 4 bytes and changes no mark, so the defaults are written out
    // again.
    EXPECT_EQ(marks.ReadSection(MarkSection("marks-count-0.bin")), 4);
    EXPECT_EQ(Written(marks), MarkSection("marks-default.bin"));

    EXPECT_EQ(marks.ReadSection(MarkSection("marks-three.bin")), MarkSection("marks-three.bin").size());
    EXPECT_EQ(marks.Marks()[0].name, u"至急"_s);
    EXPECT_EQ(marks.Marks()[2].name, u"保留"_s);
    EXPECT_EQ(marks.Marks()[3].name, u"マーク(F) 4"_s);
}

TEST(MarkManager, FindMarkByNameIsExact)
{
    CMarkManeger marks;
    marks.ReadSection(MarkSection("marks-custom.bin"));
    EXPECT_EQ(marks.FindMarkByName(u"要返信"), 1);
    EXPECT_EQ(marks.FindMarkByName(u"Invoice"), 3);
    // A difference in case, a trailing space or only the beginning of a name is no match, which
    // gives -1.
    EXPECT_EQ(marks.FindMarkByName(u"invoice"), -1);
    EXPECT_EQ(marks.FindMarkByName(u"要返信 "), -1);
    EXPECT_EQ(marks.FindMarkByName(u"保"), -1);
    // The eighth mark's name is empty: an empty name finds it, as the first equal name.
    EXPECT_EQ(marks.FindMarkByName(u""), 7);
}

TEST(MarkManager, CopyMarksTakesAllFiveFields)
{
    CMarkManeger source;
    source.ReadSection(MarkSection("marks-custom.bin"));
    CMarkManeger target;
    target.CopyMarks(source.Marks());
    EXPECT_EQ(target.Marks(), source.Marks());
    EXPECT_EQ(target.Marks()[6].secondText, u"memo"_s);
}

TEST(MarkManager, InstalledTableIsTheOwnerOfItsDataFileSection)
{
    InstallMarkDataFileSection();
    // The data file refuses a whole file whose mark section holds nine marks; the owner's
    // measure is the one in force.
    DataFileSection* owner = InstallDataFileSection(ForeignSection::MessageMarks, nullptr);
    ASSERT_NE(owner, nullptr);
    EXPECT_EQ(owner->Measure(MarkSection("marks-count-9.bin")), 0);
    const QByteArray custom = MarkSection("marks-custom.bin");
    EXPECT_EQ(owner->Measure(custom), custom.size());

    // Read replaces the marks in the shared table. The checks up to CopyMarks are EXPECTs, which
    // go on after a failure, so the old marks come back either way.
    const MarkTable before = TheMarkManager().Marks();
    EXPECT_EQ(owner->Read(custom), custom.size());
    EXPECT_EQ(TheMarkManager().Marks()[0].name, u"至急"_s);
    std::vector<char> room(4096);
    DataFileWriter out(room);
    EXPECT_EQ(owner->Write(out), custom.size());
    EXPECT_EQ(out.Written().toByteArray(), custom);
    TheMarkManager().CopyMarks(before);
}
