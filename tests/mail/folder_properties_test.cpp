// Folder property files against the fixtures that tools/make_folder_property_fixtures.py writes
// from the file layout, broken and hostile files, and the inheritance walk up a folder tree.
#include "mail/folder_properties.h"

#include "folder_test_support.h"
#include "foundation/paths.h"
#include "platform/file.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace {

QString FixturePath(const QString& name)
{
    return QString::fromUtf8(KORVI_TEST_DATA) + u"/folder_properties/"_s + name;
}

// A file that cannot be opened gives a marker text instead of an empty array, so a comparison can
// tell a missing file from an empty one.
QByteArray ReadBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// A failed ASSERT leaves only this helper, and the calling test goes on; the failure is still
// recorded against that test.
void WriteBytes(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(file.write(bytes), bytes.size());
}

// Sets the count and the leading entries and leaves the entries behind them as they were. The
// caller must pass no more entries than the list has room for, 200, because the loop does not
// check.
void SetList(FolderPropertyRecord::AddressList& list, const QStringList& entries)
{
    list.count = int(entries.size());
    for (int i = 0; i < list.count; ++i)
        list.entries[size_t(i)] = entries[i];
}

// Character set, precisions and quality are the same for each font made here; the tests vary only
// what is passed in. They have to match the bytes in the fixtures, or the comparisons of whole
// records fail.
LogFontRecord Font(qint32 height, qint32 weight, quint8 italic, quint8 pitch, const QString& face)
{
    LogFontRecord font;
    font.height = height;
    font.weight = weight;
    font.italic = italic;
    font.charSet = 128;
    font.outPrecision = 3;
    font.clipPrecision = 2;
    font.quality = 1;
    font.pitchAndFamily = pitch;
    font.SetFaceName(face);
    return font;
}

// The values the fixture script writes, field by field: the parts up to the reserved strings,
// the font fields, and the reply and forward parts.
void FillHead(FolderPropertyRecord& r)
{
    SetList(r.newLists.to, {u"山田 太郎 <taro@example.co.jp>"_s, u"hanako@example.jp"_s});
    SetList(r.newLists.cc, {u"営業部 <sales@example.co.jp>"_s});
    SetList(r.newLists.replyTo, {u"support@example.com"_s});
    r.fixedSubject = u"週報"_s;
    r.fixedBody = u"定型文A"_s;
    r.newSignature = u"会社用"_s;
    r.replyHeader = u"返信ヘッダ標準"_s;
    r.folderIcon = 3;
    r.inheritBits = 5;
    r.reserved1 = u"予備1"_s;
}

void FillFont(FolderPropertyRecord& r)
{
    r.customFontFlag = 1;
    r.customFont = Font(12, 700, 1, 0x31, u"ＭＳ ゴシック"_s);
}

// The reply From and the forward signature stay empty on purpose of the comparison: the long form
// then carries empty strings among full ones, and a reader that skipped an empty string would
// shift the fields after it.
void FillTail(FolderPropertyRecord& r)
{
    SetList(r.replyLists.to, {u"reply@example.org"_s});
    SetList(r.replyLists.bcc, {u"archive@example.co.jp"_s});
    SetList(r.forwardLists.to, {u"boss@example.co.jp"_s, u"鈴木 一郎 <ichiro@example.jp>"_s});
    SetList(r.forwardLists.cc, {u"team@example.co.jp"_s});
    r.replySignature = u"個人用"_s;
    r.forwardHeader = u"転送ヘッダ"_s;
    r.newFrom = u"山田 太郎 <taro@example.co.jp>"_s;
    r.forwardFrom = u"Taro Yamada <taro@example.com>"_s;
    r.replyQuoteMark = u">> "_s;
    r.forwardQuoteMark = u"| "_s;
}

// A mail folder "受信" in a temporary directory, with its companion directory.
class FolderPropertyFiles : public ::testing::Test {
protected:
    // The fault hook is global. Clearing it here keeps a test that ended early on a failed
    // assertion from making the file operations of later tests fail.
    void TearDown() override { platform::SetFileFaultHook({}); }

    QString PropertyFile() const { return GetFolderPropertyPath(folder_.folder()); }
    void Install(const QByteArray& bytes) const { WriteBytes(PropertyFile(), bytes); }

    TestFolder folder_;
    // A reference to the manager the program itself uses, not an instance of this fixture, so it
    // outlives each test.
    CFolderPropertyManeger& manager_ = TheFolderPropertyManager();
};

TEST_F(FolderPropertyFiles, EveryFormReadsItsFieldsAndWritesTheFixturesBytes)
{
    struct Row {
        const char* fixture;
        std::function<void(FolderPropertyRecord&)> fill;
        const char* written;  // the full form the program writes for the same values
    };
    const Row rows[] = {
        {"short-reserved.prx", FillHead, "short-reserved-full.prx"},
        {"short-font.prx",
         [](FolderPropertyRecord& r) {
             FillHead(r);
             FillFont(r);
         },
         "short-font-full.prx"},
        {"long.prx",
         [](FolderPropertyRecord& r) {
             FillHead(r);
             FillFont(r);
             FillTail(r);
         },
         "long.prx"},
        {"font-only.prx", [](FolderPropertyRecord& r) { r.customFont.height = 1600; }, "font-only.prx"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.fixture);
        // Records live on the heap throughout these tests because they are large: three kinds with
        // four address lists each and room for 200 entries per list make 2400 strings.
        auto expected = std::make_unique<FolderPropertyRecord>();
        row.fill(*expected);
        Install(ReadBytes(FixturePath(QString::fromLatin1(row.fixture))));
        auto loaded = std::make_unique<FolderPropertyRecord>();
        // Loading has to overwrite what the record held before. In the font-only row the expected
        // subject is empty, so a leftover "stale" would make the comparison below fail.
        loaded->fixedSubject = u"stale"_s;
        ASSERT_TRUE(manager_.LoadProperties(folder_.folder(), *loaded));
        EXPECT_TRUE(*loaded == *expected);
        EXPECT_EQ(loaded->newQuoteMark, QString());

        // The fixture just installed is removed first, so the bytes compared next can only come
        // from this save.
        QFile::remove(PropertyFile());
        ASSERT_TRUE(manager_.SaveProperties(folder_.folder(), *expected));
        EXPECT_EQ(ReadBytes(PropertyFile()), ReadBytes(FixturePath(QString::fromLatin1(row.written))));
        EXPECT_FALSE(expected->IsEmpty());
    }
}

// A record equal to the defaults is stored as no file at all. Saving one therefore removes an
// existing file, and succeeds as well when there was none.
TEST_F(FolderPropertyFiles, ARecordOfDefaultsDeletesTheFile)
{
    auto record = std::make_unique<FolderPropertyRecord>();
    EXPECT_TRUE(record->IsEmpty());
    EXPECT_TRUE(manager_.SaveProperties(folder_.folder(), *record)) << "no file to delete is no error";
    EXPECT_FALSE(QFile::exists(PropertyFile()));

    Install(ReadBytes(FixturePath(u"long.prx"_s)));
    ASSERT_TRUE(manager_.LoadProperties(folder_.folder(), *record));
    // The record was full of the long fixture's values. After Clear and one changed font height,
    // the saved file must match font-only.prx byte for byte, which shows that no earlier field
    // survived Clear.
    record->Clear();
    record->customFont.height = 1600;
    ASSERT_TRUE(manager_.SaveProperties(folder_.folder(), *record));
    EXPECT_EQ(ReadBytes(PropertyFile()), ReadBytes(FixturePath(u"font-only.prx"_s)));

    // The default face compared as fonts are: its case does not make a setting.
    record->customFont = DefaultFolderFont();
    // The face name differs from the default "MS UI Gothic" in case alone. The record still counts
    // as empty, so the save below deletes the file written just before.
    record->customFont.SetFaceName(u"ms ui gothic");
    EXPECT_TRUE(record->IsEmpty());
    ASSERT_TRUE(manager_.SaveProperties(folder_.folder(), *record));
    EXPECT_FALSE(QFile::exists(PropertyFile()));
}

TEST_F(FolderPropertyFiles, BrokenAndHostileFilesLoadNothing)
{
    // A file whose one string is long enough to bring it to the given size, valid otherwise.
    const auto sized = [](qsizetype size) {
        // Four list counts of 4 bytes and four string ends of 2 bytes make 24 bytes, and the icon
        // index and bits bring it to 32. For 2 MiB that leaves 2097152 - 32 - 4 = 2097116 bytes of
        // text, or 1048558 characters of two bytes. The size must be even, or the closing zeros
        // would not lie on a character boundary.
        QByteArray bytes(16 + 8, '\0');                     // four empty lists, four empty strings
        bytes += QByteArray(8, '\0');                       // icon index and bits
        bytes += QByteArray(size - bytes.size() - 4, 'a');  // reserved string 1...
        bytes += QByteArray(4, '\0');                       // ...its zero, and an empty reserved string 2
        return bytes;
    };
    auto record = std::make_unique<FolderPropertyRecord>();
    // The limit itself is still accepted. The row with two bytes more has the same valid
    // structure, so its size alone is what gets it rejected.
    Install(sized(CFolderPropertyManeger::kMaxFileSize));
    EXPECT_TRUE(manager_.LoadProperties(folder_.folder(), *record)) << "2 MiB exactly is still read";

    struct Row {
        const char* name;
        QByteArray bytes;
    };
    // The count of 201 is one more than a list has room for, and -1 would pass a check that looked
    // at the upper bound alone.
    const Row rows[] = {
        {"24 bytes", ReadBytes(FixturePath(u"bytes-24.prx"_s))},
        {"a count of 201", ReadBytes(FixturePath(u"count-201.prx"_s))},
        {"a count of -1", ReadBytes(FixturePath(u"count-negative.prx"_s))},
        {"a string without its zero", ReadBytes(FixturePath(u"string-unended.prx"_s))},
        {"over 2 MiB", sized(CFolderPropertyManeger::kMaxFileSize + 2)},
        {"empty", QByteArray()},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Install(row.bytes);
        // The two readers treat a bad file differently. LoadProperties resets the caller's record
        // to the defaults, so the stale subject must go, while ReadCustomFont returns 0 and leaves
        // the caller's font as it was.
        record->fixedSubject = u"stale"_s;
        EXPECT_FALSE(manager_.LoadProperties(folder_.folder(), *record));
        EXPECT_TRUE(record->IsEmpty()) << "the record holds the defaults";
        LogFontRecord font = Font(9, 400, 0, 0, u"untouched"_s);
        EXPECT_EQ(manager_.ReadCustomFont(folder_.folder(), font), 0u);
        EXPECT_EQ(font.FaceName(), u"untouched"_s);
    }
    QFile::remove(PropertyFile());
    EXPECT_FALSE(manager_.LoadProperties(folder_.folder(), *record)) << "no file";
    EXPECT_EQ(manager_.ReadFolderIconIndex(folder_.folder()), 0);

    // The stored index is 11, one above the highest accepted, and is reported as 0, the same
    // answer as for a missing file. The long fixture afterwards shows that an index in range does
    // come through.
    Install(ReadBytes(FixturePath(u"icon-11.prx"_s)));
    EXPECT_EQ(manager_.ReadFolderIconIndex(folder_.folder()), 0) << "an index above 10";
    Install(ReadBytes(FixturePath(u"long.prx"_s)));
    EXPECT_EQ(manager_.ReadFolderIconIndex(folder_.folder()), 3);
}

// The fixture cut at every length: each length is valid or not by where it ends, and every
// reader stays within the bytes it was given (the copies are exactly as long as the data).
TEST_F(FolderPropertyFiles, AFileCutAtEveryOffsetIsJudgedByWhereItEnds)
{
    const QByteArray whole = ReadBytes(FixturePath(u"long.prx"_s));
    // The offsets file holds four numbers separated by spaces: where the icon bits, the reserved
    // strings, the font and the address lists end in long.prx. They must be regenerated together
    // with that fixture.
    const QList<QByteArray> numbers = ReadBytes(FixturePath(u"long.offsets.txt"_s)).trimmed().split(' ');
    ASSERT_EQ(numbers.size(), 4);
    const qsizetype bitsEnd = numbers[0].toInt(), reservedEnd = numbers[1].toInt(), fontEnd = numbers[2].toInt(),
                    listsEnd = numbers[3].toInt();
    auto record = std::make_unique<FolderPropertyRecord>();
    for (qsizetype n = 0; n < whole.size(); ++n) {
        SCOPED_TRACE(n);
        // A QByteArray keeps a zero behind its data, which could hide a read one byte too far.
        // This vector has exactly n bytes, so a memory checker can notice such a read.
        const std::vector<char> exact(whole.begin(), whole.begin() + n);
        // A cut from the end of the bits up to and including the end of the font is a shorter but
        // valid form. Past the font, the file must reach beyond the address lists: fontEnd + 1 and
        // listsEnd are invalid, listsEnd + 1 is valid again even though the strings after the
        // lists are incomplete.
        const bool valid = (n >= bitsEnd && n <= fontEnd) || n > listsEnd;
        EXPECT_EQ(CFolderPropertyManeger::ValidateImage(QByteArrayView(exact.data(), n)), valid);

        Install(whole.left(n));
        EXPECT_EQ(manager_.LoadProperties(folder_.folder(), *record), valid);
        if (valid) {
            // A cut inside the reserved string may shorten it, down to nothing at n == bitsEnd,
            // but must not add a wrong character from half of a two-byte one.
            EXPECT_TRUE(u"予備1"_s.startsWith(record->reserved1)) << "what the data held of it";
            if (n >= reservedEnd) {
                EXPECT_EQ(record->reserved1, u"予備1"_s);
            }
            EXPECT_EQ(record->customFontFlag, n >= fontEnd ? 1u : 0u) << "a font cut short stays default";
            // The reply lists are filled once the file goes beyond all lists. In the short forms,
            // which end at the font or earlier, the count stays at its default of 0.
            EXPECT_EQ(record->replyLists.bcc.count, n > listsEnd ? 1 : 0);
        }
        // The icon and font readers ask only whether their own part is complete, not whether the
        // whole file is valid. With a cut between fontEnd and listsEnd, LoadProperties fails, yet
        // the icon is still 3 and the custom font is still returned.
        EXPECT_EQ(manager_.ReadFolderIconIndex(folder_.folder()), n >= bitsEnd ? 3 : 0);
        LogFontRecord font = DefaultFolderFont();
        EXPECT_EQ(manager_.ReadCustomFont(folder_.folder(), font), n >= fontEnd ? 1u : 0u);
        EXPECT_EQ(font.FaceName(), n >= fontEnd ? u"ＭＳ ゴシック"_s : u"MS UI Gothic"_s);
    }
}

TEST_F(FolderPropertyFiles, AFailedSaveLeavesTheOldFileWhole)
{
    const QByteArray old = ReadBytes(FixturePath(u"long.prx"_s));
    Install(old);
    auto record = std::make_unique<FolderPropertyRecord>();
    SetList(record->newLists.to, {u"別の宛先 <other@example.jp>"_s});
    // Returning true makes the operation fail. Only writes are hit, so opening, renaming and
    // deleting work as usual and the save has to clean up after a failure in its middle.
    platform::SetFileFaultHook([](platform::FileOp op, const QString&) { return op == platform::FileOp::Write; });
    EXPECT_FALSE(manager_.SaveProperties(folder_.folder(), *record));
    platform::SetFileFaultHook({});
    EXPECT_EQ(ReadBytes(PropertyFile()), old);
    // The companion directory must list the property file and nothing else; a temporary file left
    // by the broken save would show up here.
    EXPECT_EQ(QDir(GetPathWithoutExtension(folder_.folder())).entryList(QDir::Files), QStringList{u"受信.prx"_s})
        << "no temporary file is left behind";
}

TEST_F(FolderPropertyFiles, AListCountBeyondTheRoomIsWrittenAs200)
{
    auto record = std::make_unique<FolderPropertyRecord>();
    for (int i = 0; i < FolderPropertyRecord::kMaxAddresses; ++i)
        record->forwardLists.cc.entries[size_t(i)] = u"user"_s + QString::number(i) + u"@example.jp"_s;
    // The count claims 50 entries more than the list has room for. The writer must limit both the
    // number it stores and the entries it writes, as a stored 250 with 200 strings would make a
    // reader take the following fields for addresses.
    record->forwardLists.cc.count = 250;
    ASSERT_TRUE(manager_.SaveProperties(folder_.folder(), *record));
    auto loaded = std::make_unique<FolderPropertyRecord>();
    ASSERT_TRUE(manager_.LoadProperties(folder_.folder(), *loaded));
    EXPECT_EQ(loaded->forwardLists.cc.count, 200);
    EXPECT_EQ(loaded->forwardLists.cc.entries[199], u"user199@example.jp"_s);
    // This field lies behind the long list and was never set, so one of the addresses appearing in
    // it would mean the reader had lost its place.
    EXPECT_EQ(loaded->forwardFrom, QString()) << "nothing after the list was shifted";
}

// Each row changes one field of a default record and expects just the test of its own kind to
// notice.
TEST(FolderPropertyRecordTest, KindTestsLookOnlyAtTheirKindsFields)
{
    struct Row {
        const char* field;
        std::function<void(FolderPropertyRecord&)> set;
        bool isNew, isReply, isForward;
    };
    // The list rows set a count and leave the entries empty, so the count alone decides. The last
    // six rows, from the new quote to the font, belong to no kind: all three kind tests still see
    // an empty part, although the record as a whole is not empty.
    const Row rows[] = {
        {"new Bcc", [](auto& r) { r.newLists.bcc.count = 1; }, true, false, false},
        {"fixed subject", [](auto& r) { r.fixedSubject = u"週報"_s; }, true, false, false},
        {"fixed body", [](auto& r) { r.fixedBody = u"定型文"_s; }, true, false, false},
        {"new signature", [](auto& r) { r.newSignature = u"会社用"_s; }, true, false, false},
        {"new From", [](auto& r) { r.newFrom = u"taro@example.jp"_s; }, true, false, false},
        {"reply Reply-To", [](auto& r) { r.replyLists.replyTo.count = 1; }, false, true, false},
        {"reply signature", [](auto& r) { r.replySignature = u"個人用"_s; }, false, true, false},
        {"reply header", [](auto& r) { r.replyHeader = u"標準"_s; }, false, true, false},
        {"reply From", [](auto& r) { r.replyFrom = u"taro@example.jp"_s; }, false, true, false},
        {"reply quote", [](auto& r) { r.replyQuoteMark = u">"_s; }, false, true, false},
        {"forward To", [](auto& r) { r.forwardLists.to.count = 1; }, false, false, true},
        {"forward signature", [](auto& r) { r.forwardSignature = u"個人用"_s; }, false, false, true},
        {"forward header", [](auto& r) { r.forwardHeader = u"転送"_s; }, false, false, true},
        {"forward From", [](auto& r) { r.forwardFrom = u"taro@example.jp"_s; }, false, false, true},
        {"forward quote", [](auto& r) { r.forwardQuoteMark = u"|"_s; }, false, false, true},
        {"new quote", [](auto& r) { r.newQuoteMark = u">"_s; }, false, false, false},
        {"icon", [](auto& r) { r.folderIcon = 4; }, false, false, false},
        {"bits", [](auto& r) { r.inheritBits = 7; }, false, false, false},
        {"reserved", [](auto& r) { r.reserved2 = u"x"_s; }, false, false, false},
        {"font flag", [](auto& r) { r.customFontFlag = 1; }, false, false, false},
        {"font", [](auto& r) { r.customFont.weight = 700; }, false, false, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.field);
        auto r = std::make_unique<FolderPropertyRecord>();
        row.set(*r);
        EXPECT_EQ(!r->IsNewPartEmpty(), row.isNew);
        EXPECT_EQ(!r->IsReplyPartEmpty(), row.isReply);
        EXPECT_EQ(!r->IsForwardPartEmpty(), row.isForward);
        EXPECT_FALSE(r->IsEmpty());
    }
}

// ---- inheritance

// What one folder of the tree holds: settings of some kinds, marked with its name in their From
// lines, and its apply-to-subfolders bits.
struct FolderSettings {
    QString folder;  // the path below the account folder, without ".ctx"
    // The kinds double as indexes into arrays ordered new, reply, forward, so they must stay
    // within 0 to 2.
    QList<int> kinds;
    uint32_t bits = 0;
};

class FolderPropertyInheritance : public ::testing::Test {
protected:
    // StatusPath appends the folder name directly, so the account folder has to end in a slash.
    void SetUp() override { views_.accountFolder = account_.path() + u"/Account1/"_s; }

    QString StatusPath(const QString& folder) const { return views_.accountFolder + folder + u".ctx"_s; }

    void Write(const FolderSettings& settings) const
    {
        const QString path = StatusPath(settings.folder);
        // The property file lies in the companion directory, which must exist before the save. The
        // same directory also holds the status files of subfolders, so it forms the tree the walk
        // climbs.
        ASSERT_TRUE(QDir().mkpath(GetPathWithoutExtension(path)));
        auto record = std::make_unique<FolderPropertyRecord>();
        // Bits alone are enough to get a file written. With no kinds and no bits the record would
        // be all defaults, and the save would leave no file.
        record->inheritBits = settings.bits;
        for (int kind : settings.kinds) {
            QString* from[] = {&record->newFrom, &record->replyFrom, &record->forwardFrom};
            *from[kind] = settings.folder;
        }
        ASSERT_TRUE(TheFolderPropertyManager().SaveProperties(path, *record));
    }

    // The folder whose settings apply, by the name in the From line of the kind; "-" for none.
    QString Effective(int kind) const
    {
        // The walk starts at the folder selected in views_, so a test has to set that first. A
        // null result means that neither the selected folder nor an ancestor supplied the kind.
        const std::unique_ptr<FolderPropertyRecord> record = TheFolderPropertyManager().FindEffectiveProperties(kind);
        if (!record)
            return u"-"_s;
        const QString from[] = {record->newFrom, record->replyFrom, record->forwardFrom};
        return from[kind];
    }

    QTemporaryDir account_;
    PropertyTreeViews views_;
};

// The selected folder's own settings count with or without the bit. An ancestor counts only if it
// has both settings of the wanted kind and that kind's bit, and one lacking either is passed over
// and the walk goes on.
TEST_F(FolderPropertyInheritance, TheNearestAncestorThatPassesTheKindDownWins)
{
    using K = FolderPropertyKind;
    constexpr uint32_t N = FolderPropertyRecord::kInheritNew, R = FolderPropertyRecord::kInheritReply,
                       F = FolderPropertyRecord::kInheritForward;
    struct Row {
        const char* name;
        QList<FolderSettings> tree;
        QString selected;  // below the account folder; empty: nothing selected
        int kind;
        QString expected;
    };
    const QString leaf = u"仕事/案件A/見積"_s;
    // For example, a leaf that holds only new-message settings has nothing for a reply, even with
    // the reply bit set; the walk moves to its parent, which has reply settings and the reply bit,
    // and stops there.
    const Row rows[] = {
        {"no file anywhere", {}, leaf, K::kFolderPropertyReply, u"-"_s},
        {"own settings without the bit", {{leaf, {K::kFolderPropertyReply}, 0}}, leaf, K::kFolderPropertyReply, leaf},
        {"own settings with the bit", {{leaf, {K::kFolderPropertyReply}, R}}, leaf, K::kFolderPropertyReply, leaf},
        {"parent passes replies down",
         {{u"仕事/案件A"_s, {K::kFolderPropertyReply}, R}},
         leaf,
         K::kFolderPropertyReply,
         u"仕事/案件A"_s},
        {"parent holds replies without the bit",
         {{u"仕事/案件A"_s, {K::kFolderPropertyReply}, 0}},
         leaf,
         K::kFolderPropertyReply,
         u"-"_s},
        {"a parent without the bit is skipped, not a barrier",
         {{u"仕事/案件A"_s, {K::kFolderPropertyReply}, 0}, {u"仕事"_s, {K::kFolderPropertyReply}, R}},
         leaf,
         K::kFolderPropertyReply,
         u"仕事"_s},
        {"a parent with the bit but no reply settings is skipped",
         {{u"仕事/案件A"_s, {K::kFolderPropertyNew}, R | N}, {u"仕事"_s, {K::kFolderPropertyReply}, R}},
         leaf,
         K::kFolderPropertyReply,
         u"仕事"_s},
        {"a parent with only another kind's bit is skipped",
         {{u"仕事/案件A"_s, {K::kFolderPropertyReply}, N | F}},
         leaf,
         K::kFolderPropertyReply,
         u"-"_s},
        {"own new settings only: a reply looks further up",
         {{leaf, {K::kFolderPropertyNew}, R}, {u"仕事/案件A"_s, {K::kFolderPropertyReply}, R}},
         leaf,
         K::kFolderPropertyReply,
         u"仕事/案件A"_s},
        {"the nearer of two passing ancestors",
         {{u"仕事/案件A"_s, {K::kFolderPropertyForward}, F}, {u"仕事"_s, {K::kFolderPropertyForward}, F}},
         leaf,
         K::kFolderPropertyForward,
         u"仕事/案件A"_s},
        {"new messages take the new bit",
         {{u"仕事"_s, {K::kFolderPropertyNew, K::kFolderPropertyReply}, N}},
         leaf,
         K::kFolderPropertyNew,
         u"仕事"_s},
        {"a file without any settings", {{leaf, {}, N | R | F}}, leaf, K::kFolderPropertyNew, u"-"_s},
        {"nothing or the root selected",
         {{u"仕事"_s, {K::kFolderPropertyNew}, N}},
         QString(),
         K::kFolderPropertyNew,
         u"-"_s},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // The files of the previous row must go, since a leftover ancestor with its bit set would
        // answer for this row.
        QDir(views_.accountFolder).removeRecursively();
        for (const FolderSettings& settings : row.tree)
            Write(settings);
        // An empty name must stay an empty path. StatusPath would turn it into the account folder
        // plus ".ctx", which is a selection and not the absence of one.
        views_.selected = row.selected.isEmpty() ? QString() : StatusPath(row.selected);
        EXPECT_EQ(Effective(row.kind), row.expected);
    }
}

TEST_F(FolderPropertyInheritance, TheWalkStopsAfter200Levels)
{
    // The folder 200 levels above the selected one is the last the walk looks at.
    QString deep = u"a"_s;
    for (int level = 1; level <= 200; ++level)
        deep += u"/f"_s;
    // The selected path is "a" followed by 200 times "/f", so "a/f" lies 199 levels above it. The
    // levels between have no files and the walk has to pass them all.
    Write({u"a/f"_s, {kFolderPropertyReply}, FolderPropertyRecord::kInheritReply});
    views_.selected = StatusPath(deep);
    EXPECT_EQ(Effective(kFolderPropertyReply), u"a/f"_s) << "199 levels up";
    // A different kind is used here, because the reply settings in "a/f" would otherwise be found
    // first and hide whether "a" was reached.
    Write({u"a"_s, {kFolderPropertyForward}, FolderPropertyRecord::kInheritForward});
    EXPECT_EQ(Effective(kFolderPropertyForward), u"-"_s) << "200 levels up";
}

// All three kinds are stored with no bits set, and loading still works: this call reads one given
// folder and does not ask whether it passes its settings down.
TEST_F(FolderPropertyInheritance, LoadForKindNeedsTheTreeAPathAndAKnownKind)
{
    Write({u"仕事"_s, {kFolderPropertyNew, kFolderPropertyReply, kFolderPropertyForward}, 0});
    const QString folder = StatusPath(u"仕事"_s);
    const CFolderPropertyManeger& manager = TheFolderPropertyManager();
    EXPECT_NE(manager.LoadForKind(kFolderPropertyForward, folder), nullptr);
    EXPECT_EQ(manager.LoadForKind(3, folder), nullptr);
    EXPECT_EQ(manager.LoadForKind(-1, folder), nullptr);
    EXPECT_EQ(manager.LoadForKind(kFolderPropertyNew, QString()), nullptr);
    // Without the tree both calls give nothing, although the file exists and a folder is selected,
    // so the missing tree is the sole reason.
    views_.treeExists = false;
    views_.selected = folder;
    EXPECT_EQ(manager.LoadForKind(kFolderPropertyNew, folder), nullptr);
    EXPECT_EQ(Effective(kFolderPropertyNew), u"-"_s);
}

}  // namespace
