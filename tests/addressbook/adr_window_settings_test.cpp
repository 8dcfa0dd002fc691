// The address-book window's adr.ini and adrfind.his: defaults, a byte-exact round trip that keeps
// the file's other lines, and damaged or hostile values.
#include "addressbook/adr_window_settings.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Each test runs on a new fixture object, so root_ is an empty folder of its own and no file
// passes from one test to the next.
class AdrWindowSettingsFiles : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(root_.isValid()); }
    // The slash at the end matters: Put and Bytes append the file name directly, and the functions
    // under test get this same string.
    QString Folder() const { return root_.path() + u"/"_s; }
    // Opening for writing empties an existing file, so a second Put of the same name replaces the
    // first. The file is closed when Put returns, before anything reads it.
    void Put(const QString& name, const QByteArray& bytes) const
    {
        QFile file(Folder() + name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    // A missing file and an empty one both give an empty array.
    QByteArray Bytes(const QString& name) const
    {
        QFile file(Folder() + name);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    // Copies the characters' memory as it lies, two bytes per UTF-16 unit and no byte order mark.
    // This equals UTF-16LE only on a little-endian machine.
    static QByteArray Utf16(const QString& text)
    {
        return QByteArray(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
    }
    QTemporaryDir root_;
};

TEST_F(AdrWindowSettingsFiles, MissingFilesGiveTheDefaults)
{
    const AdrWindowSettings settings = ReadAdrWindowSettings(Folder());
    EXPECT_EQ(settings, AdrWindowSettings{});
    // The comparison above would still pass if a default were changed, so a few defaults are also
    // held to literal values.
    EXPECT_EQ(settings.memoColNames[0], u"メモ"_s);
    EXPECT_EQ(FormatAdrImportCol(settings.adrImportCol), u"1,2,3,0,0,0,0"_s);
    EXPECT_EQ(settings.findPix, (std::array<int, 4>{118, 125, 192, 120}));
}

TEST_F(AdrWindowSettingsFiles, WrittenValuesReadBackAndOtherLinesStayByteForByte)
{
    // [Settings] is the last section and lacks the program's keys, so the new lines can follow
    // Unknown=1 and the old text stays whole at the start of the file.
    Put(u"adr.ini"_s, "; kept comment\r\n[Other]\r\nKey=value\r\n[Settings]\r\nUnknown=1\r\n");
    AdrWindowSettings settings;
    // The fourth name is empty and must come back empty.
    settings.memoColNames = {u"会社"_s, u"部署"_s, u"Phone"_s, {}, u"メモ4"_s};
    settings.memoColPix = {0, 60, 70, 80, 90};
    settings.adrFindItem = 2;
    settings.adrFindPlace = u"ldap.example.jp"_s;
    settings.findPix = {100, 200, 300, 40};
    settings.ldapOtherItemPos = u"2,0"_s;
    // 100 is the highest column number accepted here and 7 the highest sort type; the range test
    // below shows 101 and 8 falling back.
    settings.adrImportCol = {2, 1, 0, 4, 5, 6, 100};
    settings.adrResultSortType = 7;
    settings.dsFindHis = 1;
    settings.ldapItemStr = u"cn displayName,mail"_s;
    // TABs part the items, so the comma and blank in the last of the three are plain text.
    settings.findHistory = u"山田\tyamada\tSato, Ichiro"_s;
    ASSERT_TRUE(WriteAdrWindowSettings(Folder(), settings));

    EXPECT_EQ(ReadAdrWindowSettings(Folder()), settings);
    const QByteArray ini = Bytes(u"adr.ini"_s);
    EXPECT_TRUE(ini.startsWith("; kept comment\r\n[Other]\r\nKey=value\r\n[Settings]\r\nUnknown=1\r\n"));
    EXPECT_TRUE(ini.contains("AdrImportCol=2,1,0,4,5,6,100\r\n"));
    // The history: UTF-16LE, no byte order mark, exactly the items.
    EXPECT_EQ(Bytes(u"adrfind.his"_s), Utf16(settings.findHistory));

    // Writing the same values again changes no byte of either file.
    ASSERT_TRUE(WriteAdrWindowSettings(Folder(), settings));
    EXPECT_EQ(Bytes(u"adr.ini"_s), ini);
    EXPECT_EQ(Bytes(u"adrfind.his"_s), Utf16(settings.findHistory));
}

TEST_F(AdrWindowSettingsFiles, ValuesOutOfRangeGiveTheirDefaults)
{
    const AdrWindowSettings defaults;
    struct Case {
        const char* line;
        // A plain function pointer is enough because the lambdas below capture nothing; the
        // defaults therefore come in as the second argument.
        bool (*holdsDefault)(const AdrWindowSettings&, const AdrWindowSettings&);
    };
    // AdrImportCol needs exactly seven numbers from 0 to 100. With 1,2,3,0,0,0,101 only the last
    // number differs from the default 1,2,3,0,0,0,0, so the 101 alone decides the case.
    const Case cases[] = {
        {"MemoColPix1=-5", [](auto& s, auto& d) { return s.memoColPix[1] == d.memoColPix[1]; }},
        {"MemoColPix4=99999999", [](auto& s, auto& d) { return s.memoColPix[4] == d.memoColPix[4]; }},
        {"FindNamePix=-1", [](auto& s, auto& d) { return s.findPix[0] == d.findPix[0]; }},
        {"AdrResultSortType=8", [](auto& s, auto&) { return s.adrResultSortType == 0; }},
        {"AdrResultSortType=-1", [](auto& s, auto&) { return s.adrResultSortType == 0; }},
        {"AdrFindItem=-3", [](auto& s, auto&) { return s.adrFindItem == 0; }},
        {"AdrImportCol=1,2,3", [](auto& s, auto& d) { return s.adrImportCol == d.adrImportCol; }},
        {"AdrImportCol=1,2,3,0,0,0,101", [](auto& s, auto& d) { return s.adrImportCol == d.adrImportCol; }},
        {"AdrImportCol=1,2,3,0,0,0,-1", [](auto& s, auto& d) { return s.adrImportCol == d.adrImportCol; }},
        {"AdrImportCol=a,b,c,d,e,f,g", [](auto& s, auto& d) { return s.adrImportCol == d.adrImportCol; }},
        {"AdrImportCol=1,2,3,0,0,0,0,0", [](auto& s, auto& d) { return s.adrImportCol == d.adrImportCol; }},
    };
    for (const Case& c : cases) {
        // The whole file is rewritten for each case, so its line is the only setting present.
        Put(u"adr.ini"_s, QByteArray("[Settings]\r\n") + c.line + "\r\n");
        EXPECT_TRUE(c.holdsDefault(ReadAdrWindowSettings(Folder()), defaults)) << c.line;
    }

    // Over-long texts are cut, not refused.
    Put(u"adr.ini"_s,
        "[Settings]\r\nMemoColName2=" + QByteArray(300, 'x') + "\r\nLdapItemStr=" + QByteArray(300, 'y') + "\r\n");
    const AdrWindowSettings cut = ReadAdrWindowSettings(Folder());
    // 300 characters come back as the first 100 for a memo column name, and as the first 200 for
    // the LDAP item text.
    EXPECT_EQ(cut.memoColNames[2], QString(100, u'x'));
    EXPECT_EQ(cut.ldapItemStr, QString(200, u'y'));
}

TEST_F(AdrWindowSettingsFiles, HistoryOverOneMebibyteIsNotReadAndAByteOrderMarkIsDropped)
{
    // Unlike an over-long text in adr.ini, a history that is too large is ignored as a whole, not
    // cut.
    Put(u"adrfind.his"_s, QByteArray(2 * 1024 * 1024, 'a'));
    EXPECT_TRUE(ReadAdrWindowSettings(Folder()).findHistory.isEmpty());

    Put(u"adrfind.his"_s, Utf16(u"\uFEFFnew\told"_s));
    EXPECT_EQ(ReadAdrWindowSettings(Folder()).findHistory, u"new\told"_s);
}

}  // namespace
