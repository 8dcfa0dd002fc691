// The recent-file list: its order as files are opened, its menu texts, and its section of a real
// profile file read back and written again beside the other sections.

#include "app/recent_file_list.h"
#include "platform/profile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Exercises CRecentFileList in three ways: the order of its entries, the texts it gives the menu,
// and its section of a profile file. Each AddCase feeds its paths to Add on a fresh list and
// compares Entries with the expected order. The profile tests work in a temporary directory, so
// nothing outlives them. The round trip writes a raw file with WriteProfile, loads it with
// ReadList, stores it with WriteList, then checks the result by reading single keys and through a
// second list.
struct AddCase {
    const char* name;
    int size;
    QStringList opened;  // in the order opened
    QStringList expected;
};

class RecentFileAdd : public ::testing::TestWithParam<AddCase> {};

TEST_P(RecentFileAdd, KeepsTheMostRecentFirstAndEachPathOnce)
{
    const AddCase& c = GetParam();
    CRecentFileList list(c.size);
    // The order of the calls is the input. With size 4, opening a, b, c, a must give a, c, b: the
    // second a moves its entry up instead of adding one. With size 2, opening a, b, c must drop a,
    // and a size of 0 must still keep the newest path.
    for (const QString& path : c.opened)
        list.Add(path);
    EXPECT_EQ(list.Entries(), c.expected);
}

// The last argument turns each case's name into the end of the test's name, so names must be
// unique and made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, RecentFileAdd,
    ::testing::Values(AddCase{"NewestFirst", 4, {u"/d/a"_s, u"/d/b"_s, u"/d/c"_s}, {u"/d/c"_s, u"/d/b"_s, u"/d/a"_s}},
                      AddCase{"OpenedAgainMovesToTop",
                              4,
                              {u"/d/a"_s, u"/d/b"_s, u"/d/c"_s, u"/d/a"_s},
                              {u"/d/a"_s, u"/d/c"_s, u"/d/b"_s}},
                      AddCase{"FullListDropsTheOldest", 2, {u"/d/a"_s, u"/d/b"_s, u"/d/c"_s}, {u"/d/c"_s, u"/d/b"_s}},
                      AddCase{"SamePathWrittenTwoWaysIsOneEntry", 4, {u"/d/x/../a"_s, u"/d/./a"_s}, {u"/d/a"_s}},
                      AddCase{"EmptyPathIgnored", 4, {u"/d/a"_s, QString()}, {u"/d/a"_s}},
                      AddCase{"SizeBelowOneHoldsOne", 0, {u"/d/a"_s, u"/d/b"_s}, {u"/d/b"_s}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(RecentFileList, MenuTextsNumberTheEntriesAndShowAnAmpersand)
{
    CRecentFileList list(16);
    // Counting down leaves f1 newest of the numbered files. R&D, added last, then takes index 0,
    // which puts f1 at index 1, f9 at index 9 and f10 at index 10: twelve entries, below the size
    // of 16.
    for (int i = 11; i >= 1; --i)
        list.Add(u"/d/f%1"_s.arg(i));
    list.Add(u"/d/R&D"_s);
    const QStringList texts = list.MenuTexts(u"/elsewhere"_s);
    ASSERT_EQ(texts.size(), 12);
    // Qt reads a single ampersand in a menu text as the mark of the access key, so the one in the
    // path has to be doubled to be seen.
    EXPECT_EQ(texts[0], u"&1 /d/R&&D"_s);
    EXPECT_EQ(texts[1], u"&2 /d/f1"_s);
    // The tenth entry has its access key on the 0 of 10; from the eleventh on there is none.
    EXPECT_EQ(texts[9], u"1&0 /d/f9"_s);
    EXPECT_EQ(texts[10], u"11 /d/f10"_s);
}

TEST(RecentFileList, DisplayNamesAreShortForTheMenu)
{
    CRecentFileList list(4);
    const QString deep = u"/home/user/projects/mail/drafts/2026/letter.txt"_s;
    const QString longName = u"/home/"_s + QString(40, u'n') + u".txt"_s;
    // Added in reverse of the indexes used below: the note ends at index 0, the deep path at 1 and
    // the long name at 2.
    list.Add(longName);
    list.Add(deep);
    list.Add(u"/work/note.txt"_s);
    // The second argument is the directory the name is shown relative to: a file lying directly in
    // it loses its path, while any other keeps it.
    EXPECT_EQ(list.GetDisplayName(0, u"/work"_s), u"note.txt"_s);
    EXPECT_EQ(list.GetDisplayName(0, u"/"_s), u"/work/note.txt"_s);
    const QString shortened = list.GetDisplayName(1, u"/"_s);
    // The middle directories give way to dots while the first, the last and the file name stay,
    // which takes the path from 47 characters to 25.
    EXPECT_EQ(shortened, u"/home/.../2026/letter.txt"_s);
    EXPECT_LE(shortened.size(), CRecentFileList::kDisplayNameLength);
    // The file name alone has 44 characters; its directory is dropped, but the name itself is not
    // cut.
    EXPECT_EQ(list.GetDisplayName(2, u"/"_s), QString(40, u'n') + u".txt"_s);
}

// A profile as the exit leaves it: UTF-16 with its BOM, three sections, the recent files last.
void WriteProfile(const QString& path, const QString& text)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The length is given because these are raw bytes, not text. The BOM announces little-endian
    // UTF-16, and the code units are copied as they lie in memory, two bytes each, so the two
    // agree on a little-endian machine.
    QByteArray bytes("\xFF\xFE", 2);
    bytes.append(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
    file.write(bytes);
}

TEST(RecentFileList, RoundTripThroughTheProfile)
{
    QTemporaryDir dir;
    const QString profile = dir.filePath(u"korvi.ini"_s);
    WriteProfile(profile,
                 u"[Settings]\r\nLongTitle=1\r\n\r\n[Mailer]\r\nBeepSoundType=2\r\n\r\n"
                 u"[Recent File List]\r\nFile1=/d/one.txt\r\nFile2=\r\nFile3=/d/three.txt\r\n"
                 u"File4=/d/one.txt\r\nFile5=/d/five.txt\r\n"_s);

    CRecentFileList list(4);
    list.ReadList(profile);
    // An empty entry and a repeated one are skipped; File5 lies beyond the list's size.
    EXPECT_EQ(list.Entries(), (QStringList{u"/d/one.txt"_s, u"/d/three.txt"_s}));

    // Three entries are now held, one fewer than the size, so the old File4 and File5 must vanish
    // on writing instead of lingering as stale keys.
    list.Add(u"/d/new file.txt"_s);
    ASSERT_TRUE(list.WriteList(profile));

    const auto value = [&](const QString& section, const QString& key) {
        // The default is a text no entry has, which tells a missing key from one that is present
        // but empty.
        return platform::GetPrivateProfileString(section, key, u"(none)", profile);
    };
    EXPECT_EQ(value(u"Recent File List"_s, u"File1"_s), u"/d/new file.txt"_s);
    EXPECT_EQ(value(u"Recent File List"_s, u"File2"_s), u"/d/one.txt"_s);
    EXPECT_EQ(value(u"Recent File List"_s, u"File3"_s), u"/d/three.txt"_s);
    EXPECT_EQ(value(u"Recent File List"_s, u"File4"_s), u"(none)"_s);
    EXPECT_EQ(value(u"Recent File List"_s, u"File5"_s), u"(none)"_s);
    EXPECT_EQ(value(u"Settings"_s, u"LongTitle"_s), u"1"_s);
    EXPECT_EQ(value(u"Mailer"_s, u"BeepSoundType"_s), u"2"_s);

    // A fresh list must read back what was written, including the path with a space in it.
    CRecentFileList again(4);
    again.ReadList(profile);
    EXPECT_EQ(again.Entries(), list.Entries());
}

TEST(RecentFileList, MissingProfileReadsEmptyAndIsCreatedOnWrite)
{
    QTemporaryDir dir;
    const QString profile = dir.filePath(u"korvi.ini"_s);
    CRecentFileList list(4);
    // A file that does not exist is no error for reading; it simply leaves the list empty.
    list.ReadList(profile);
    EXPECT_TRUE(list.Entries().isEmpty());
    list.Add(u"/d/a.txt"_s);
    ASSERT_TRUE(list.WriteList(profile));
    EXPECT_EQ(platform::GetPrivateProfileString(u"Recent File List", u"File1", u"", profile), u"/d/a.txt"_s);
}

}  // namespace
