// The [Mailer] settings: every key of the catalogue with its default, the value rules of the
// load, the keys held twice, the account order text and hostile profiles. Expected values are
// taken from the catalogue's key list (data/mailer_catalogue_defaults.tsv) and the rule tables.

#include "foundation/mailer_settings.h"
#include "foundation/mailer_settings_catalogue.h"
#include "platform/file.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QMap>
#include <QSet>
#include <QTemporaryDir>

#include <climits>

using namespace Qt::StringLiterals;

namespace {

// One line of the expected key list. A key with written false is loaded but left out by the save.
struct CatalogueKey {
    QString key;
    QString kind;  // int, text, int64, order
    QString defaultText;
    bool written = true;
};

std::vector<CatalogueKey> ExpectedCatalogue()
{
    QFile file(QString::fromUtf8(KORVI_TEST_DATA "/mailer_catalogue_defaults.tsv"));
    // A function that returns a value cannot use the asserting form. If the file does not open,
    // the list stays empty, and the tests notice it by their counts.
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    std::vector<CatalogueKey> keys;
    for (const QByteArray& line : file.readAll().split('\n')) {
        if (line.isEmpty() || line.startsWith('#'))
            continue;
        // Each line that is not empty or a comment must hold four fields divided by tabs. The
        // default text is read as UTF-8 because some defaults are Japanese.
        const QList<QByteArray> fields = line.split('\t');
        keys.push_back({QString::fromLatin1(fields[0]), QString::fromLatin1(fields[1]), QString::fromUtf8(fields[2]),
                        fields[3] == "w"});
    }
    return keys;
}

// Builds the bytes of a UTF-16 profile: the byte order mark, then each character with its low byte
// first.
QByteArray MarkedUtf16Le(const QString& text)
{
    QByteArray bytes("\xFF\xFE", 2);
    for (QChar c : text) {
        bytes.append(static_cast<char>(c.unicode() & 0xFF));
        bytes.append(static_cast<char>(c.unicode() >> 8));
    }
    return bytes;
}

// Skips the first two bytes without checking that they are a mark, and ignores a single byte left
// over at the end. The casts to unsigned char matter: a byte of 0x80 or more would otherwise be
// widened as a negative number and spoil the upper half of the character.
QString FromUtf16Le(const QByteArray& bytes)
{
    QString text;
    for (qsizetype i = 2; i + 1 < bytes.size(); i += 2)
        text += QChar(static_cast<char16_t>(static_cast<unsigned char>(bytes[i])
                                            | (static_cast<unsigned char>(bytes[i + 1]) << 8)));
    return text;
}

// A file that cannot be opened gives the same empty result as an empty file.
QByteArray ReadBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void WriteBytes(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    // This assertion leaves only the helper; the calling test goes on.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// The key lines of one section of a saved UTF-16 profile, in file order (names as written).
QList<std::pair<QString, QString>> SectionLines(const QByteArray& bytes, const QString& section)
{
    QList<std::pair<QString, QString>> lines;
    bool inside = false;
    for (const QString& line : FromUtf16Le(bytes).split(u"\r\n"_s)) {
        if (line.startsWith(u'[')) {
            // Each header switches the flag anew, so the lines of every section with exactly this
            // name are gathered, and the spelling has to match in case too.
            inside = line == u'[' + section + u']';
            continue;
        }
        const qsizetype equals = line.indexOf(u'=');
        // A line with no equals sign, or with nothing before it, is not a key line.
        if (inside && equals > 0)
            lines.append({line.left(equals), line.mid(equals + 1)});
    }
    return lines;
}

// For lookups by name. A repeated key keeps its last value and the file order is lost, so tests
// about places use the line list.
QMap<QString, QString> SectionMap(const QByteArray& bytes, const QString& section)
{
    QMap<QString, QString> map;
    for (const auto& [key, value] : SectionLines(bytes, section))
        map.insert(key, value);
    return map;
}

// The settings are global variables, so only the folder is new for each test. The values that
// another test loaded remain until the next load.
class MailerSettingsTest : public ::testing::Test {
protected:
    QString ProfilePath() const { return dir.filePath(u"korvi.ini"_s); }
    QString SavedPath() const { return dir.filePath(u"saved.ini"_s); }

    // Replaces the whole profile, so keys that are not named here go back to their defaults at the
    // load.
    void LoadMailer(const QString& mailerLines)
    {
        WriteBytes(ProfilePath(), MarkedUtf16Le(u"[Mailer]\r\n"_s + mailerLines));
        LoadSettings(ProfilePath());
    }
    // Saves into a profile of its own and gives the [Mailer] keys written.
    QMap<QString, QString> SaveMailer()
    {
        // A save keeps lines it does not know, so an earlier file would let old keys slip into the
        // result.
        QFile::remove(SavedPath());
        SaveSettings(SavedPath());
        return SectionMap(ReadBytes(SavedPath()), u"Mailer"_s);
    }

    QTemporaryDir dir;
};

TEST_F(MailerSettingsTest, CatalogueHoldsEveryKeyOnceWithItsKindAndSaving)
{
    const auto expected = ExpectedCatalogue();
    // Stops here when the list could not be read, since comparing key by key would then say
    // nothing.
    ASSERT_EQ(expected.size(), 827u);
    // Holds pointers to the catalogue's own entries, so the catalogue has to outlive the loop that
    // fills it.
    QMap<QString, const MailerSetting*> table;
    for (const MailerSetting& setting : MailerSettingsCatalogue()) {
        const QString key = QString::fromLatin1(setting.key);
        // Testing before the insert is what finds a duplicate, because the insert would silently
        // replace the first entry.
        EXPECT_FALSE(table.contains(key)) << setting.key << " twice";
        table.insert(key, &setting);
    }
    // The equal count rules out extra keys in the catalogue, and the lookup of each listed key
    // below rules out missing ones.
    EXPECT_EQ(table.size(), 827);
    for (const CatalogueKey& key : expected) {
        const MailerSetting* setting = table.value(key.key);
        ASSERT_NE(setting, nullptr) << key.key.toStdString();
        // Every kind other than the three named falls into "order", the word the key list uses for
        // the account order.
        const char* kind = setting->kind == MailerSetting::Kind::Integer ? "int"
                           : setting->kind == MailerSetting::Kind::Text  ? "text"
                           : setting->kind == MailerSetting::Kind::Int64 ? "int64"
                                                                         : "order";
        EXPECT_EQ(key.kind.toStdString(), kind) << key.key.toStdString();
        EXPECT_EQ(key.written, setting->written) << key.key.toStdString();
    }
}

TEST_F(MailerSettingsTest, IntegersHoldTheirDefaultsBeforeTheLoad)
{
    // Nothing has been loaded in this process before the first test of the program runs this.
    EXPECT_EQ(MaxAttachmentFileMB, 30);
    EXPECT_EQ(EnImap4MflagBit, -1);
    EXPECT_EQ(PrintTextCr, -1);
    EXPECT_EQ(QueryBackColor, 0xFFFFFF);
    // The copy that will be saved has to start with its default too, or a save before any load
    // would write something else.
    EXPECT_EQ(NewItemOnTopToSave, 1);
    // Before a load each slot of the account order holds its own number.
    EXPECT_EQ(SeamlessAccountArray[49], 49);
}

// An empty profile yields every default, except the three progress boxes (the progress-box
// switch defaults to off) and the settings version, which becomes current.
TEST_F(MailerSettingsTest, EmptyProfileLoadsAndSavesTheDefaults)
{
    WriteBytes(ProfilePath(), QByteArray());
    LoadSettings(ProfilePath());
    const QMap<QString, QString> saved = SaveMailer();

    QString identity;
    // The comma goes before every slot but the first, which gives "0,1,...,49".
    for (int slot = 0; slot < 50; ++slot)
        identity += (slot ? u","_s : QString()) + QString::number(slot);
    // These keys are expected to differ from the text in the key list; all others are compared
    // with that text.
    const QMap<QString, QString> exceptions = {
        {u"DisplayDialingBox"_s, u"0"_s}, {u"DisplaySendingBox"_s, u"0"_s},      {u"DisplayReceivingBox"_s, u"0"_s},
        {u"PrevVerType"_s, u"2"_s},       {u"SeamlessAccountArray"_s, identity},
    };
    int written = 0;
    for (const CatalogueKey& key : ExpectedCatalogue()) {
        // The save starts from a profile without any keys, so a read-only key found there could
        // only have been written by it.
        if (!key.written) {
            EXPECT_FALSE(saved.contains(key.key)) << key.key.toStdString() << " is read only";
            continue;
        }
        ++written;
        ASSERT_TRUE(saved.contains(key.key)) << key.key.toStdString();
        EXPECT_EQ(saved.value(key.key).toStdString(), exceptions.value(key.key, key.defaultText).toStdString())
            << key.key.toStdString();
    }
    // 700 of the 827 keys are saved. The second check shows that the save adds no key beyond them.
    EXPECT_EQ(written, 700);
    EXPECT_EQ(saved.size(), 700);

    // Read-only keys in memory.
    EXPECT_EQ(MaxImap4FolderCount, 310);
    EXPECT_EQ(MacAmOrgStr, u"AM"_s);
    EXPECT_EQ(BbsLeftBr, u"["_s);
    EXPECT_EQ(EnComThread, 1);
    EXPECT_EQ(UsePropFont, 1);
    EXPECT_EQ(ViewFontNo, 7);
    EXPECT_EQ(NoLineEndStr.back(), QChar(0xFF62));  // the half-width corner bracket
    EXPECT_EQ(RindentStr.back(), u'-');
}

// The rules repair a bad value in different ways. Some pull it to a limit, as SubjectCLen 300
// becomes 256; others replace it by a fixed value, as RegListHeightPix 2000 becomes 130. A key may
// have only one row, because in a profile the first of several equal keys is the one that counts.
struct RuleCase {
    const char* key;
    const char* stored;
    const char* expected;  // what the save writes, or the value in memory for a read-only key
};

// One row per key, each value chosen against the key's rule; the whole set forms one profile.
const RuleCase kWholeProfile[] = {
    {"IconCLen", "11", "10"},
    {"IconCLen_Wide", "-1", "10"},
    {"IconCLen_River", "10", "10"},
    {"SubjectCLen", "300", "256"},
    {"SenderCLen_Wide", "256", "256"},
    {"KbSizeCLen_River", "257", "256"},
    {"FolderWidthPix", "0", "124"},
    {"FolderWidthPrevPix", "-5", "124"},
    {"RegListHeightPix", "2000", "130"},
    {"HtmlListHeightPix", "2500", "200"},
    {"TesmoTreeWidthPix", "2001", "115"},
    {"RegListWidthPix", "5001", "300"},
    {"HtmlListWidthPix", "5001", "200"},
    {"ViewFontPoint", "4", "9"},
    {"DlgFontPoint", "101", "9"},
    {"TbFontPoint", "4", "8"},
    {"DlgFontNo", "4", "7"},
    {"TbFontNo", "5", "5"},
    {"ReglistFontPoint", "21", "0"},
    {"ActiveAccountIndex", "50", "0"},
    {"MaxReceiveMailLen", "10485760", "44040192"},
    {"MaxAttachmentFileMB", "20", "30"},
    {"RejectLogFileMaxKb", "100", "100"},
    {"MaxBackupFileCount", "9", "20"},
    {"MaxWebTopFileCount", "1000", "20"},
    {"AttachmentViewHeightPix", "401", "60"},
    {"AttachmentViewWidthPix", "400", "400"},
    {"TesmoAttachViewHeightPix", "9", "60"},
    {"DistributionTarget", "5", "0"},
    {"SaveMailType", "6", "0"},
    {"SaveSepType", "2", "0"},
    {"NewsZeroType", "-1", "0"},
    {"RepeatScrollCount", "0", "50"},
    {"AutoWrappingColCount", "9", "64"},
    {"EncodeType", "3", "0"},
    {"SuggestDepth", "101", "30"},
    {"OverLappedLineCount", "0", "1"},
    {"ReallocLenForOver", "32767", "102400"},
    {"AdrbookNameColumnPix", "501", "110"},
    {"AdrbookAdrColumnPix", "-1", "185"},
    {"AdrbookCommentColumnPix", "501", "136"},
    {"ReadCountForWarning", "9", "10000"},
    {"ExtMenuIndexForPopup", "20", "0"},
    {"FindDialogLeftPos", "5001", "0"},
    {"FindDialogTopPos", "5000", "5000"},
    {"ScrollRestLineCount", "11", "0"},
    {"ScrollUpRestLineCount", "-1", "0"},
    {"InputRestLineCount", "10", "10"},
    {"MLRestLineCount", "51", "0"},
    {"MLUpRestLineCount", "50", "50"},
    {"MailtoAccountNum", "51", "0"},
    {"MailerUpHeightPercent", "9", "50"},
    {"MailerLeftWidthPercent", "91", "50"},
    {"DisableTRStartH", "25", "8"},
    {"DisableTREndH", "25", "23"},
    {"DialingBoxLeftPos", "10001", "0"},
    {"ReceivingBoxTopPos", "-1", "0"},
    {"SendingBoxTopPos", "10000", "10000"},
    {"ReadWaitingSec", "3601", "3"},
    {"MarkNoForX", "9", "1"},
    {"MarkNoForY", "0", "2"},
    {"DiskFreeSpaceCheckType", "3", "1"},
    {"MinDiskFreeSpaceKb", "99", "500"},
    {"DistTypeForLocal", "3", "0"},
    {"CompactionTarget", "4", "0"},
    {"ViewTitleLen", "11", "24"},
    {"MaxAttachNameLen", "201", "100"},
    {"MaxHeadNewsCount", "49", "4000"},
    {"MaxArticleNewsCount", "50001", "3000"},
    {"MultiMessageIdCount", "51", "1"},
    {"LargeButtonWidthPix", "19", "65"},
    {"SmoothPixUnit", "0", "2"},
    {"TabBarAlign", "3", "0"},
    {"TabBarShortWidthPix", "95", "192"},
    {"LastPageLcount", "21", "2"},
    {"ColumnOutCount", "4", "2"},
    {"AllowedLogCount", "4", "100"},
    {"MbxGettedLineCount", "1999", "10000"},
    {"OneKeyActionType", "2", "66"},
    {"UnitOpeningCount", "31", "10"},
    {"UnitSendingCount", "2001", "1000"},
    {"ThreadAdjustingSec", "8640001", "10"},
    {"MaxCombiMailCount", "5001", "200"},
    {"NMPWidthPix", "230", "230"},
    {"NMPHeightPix", "161", "161"},
    {"NMPLeftPos", "-115", "-115"},
    {"NMPTopPos", "-81", "0"},
    {"NMPItemHeightPix", "9", "100"},
    {"NMPItemMaxHeightPix", "3001", "200"},
    {"NMPSubjectWidthPix", "3001", "120"},
    {"NMPFromWidthPix", "-1", "80"},
    {"AccountNameWidthPix", "3001", "120"},
    {"NMPCountWidthPix", "3001", "45"},
    {"NMPTotalWidthPix", "3001", "45"},
    {"NMPSound", "121", "0"},
    {"WarningPercentForFolder", "0", "20"},
    {"KYVOldPageCountForCheck", "21", "1"},
    {"PropAdjustValue", "4", "13"},
    {"PropNewAdjustValue", "-101", "0"},
    {"ComWaitingMs2", "5001", "500"},
    {"SepWidthPix", "31", "8"},
    {"FlatExtBtnHeightPix", "14", "16"},
    {"DiscWaitingSec", "1001", "5"},
    {"TRDiscWaitingSec", "-1", "5"},
    {"AttachAdjustPix", "61", "0"},
    {"BaseIconItemPix", "2001", "16"},
    {"ExIconItemPix", "201", "16"},
    {"DelaySelchangedMs", "49", "300"},
    {"DelayItemchangedMs", "5001", "100"},
    {"MarkNumForNews", "9", "0"},
    {"QueryMarkIndex", "9", "0"},
    {"DropImportType", "7", "1"},
    {"SimThreadCount", "21", "1"},
    {"BbsThreadCount", "31", "1"},
    {"NmpClosingSec", "0", "3"},
    {"NmpTRClosingSec", "1001", "3"},
    {"ListCacheCount", "4999", "20000"},
    {"NewsZeroArtCount", "9", "100"},
    {"DDMessageTarget", "4", "0"},
    {"DivAfwdUnit", "9", "500"},
    {"DivAfwdMaxCount", "101", "10"},
    {"Imap4TimerSec", "1", "120"},
    {"RmAddPrevType", "5", "2"},
    {"SpmAddPrevType", "-1", "2"},
    {"SmdistClm0Len", "2001", "190"},
    {"SmdistClm1Len", "2001", "160"},
    // Rules between keys: the first key of each pair is read before the second.
    {"EnProgressBox", "0", "0"},
    {"DisplayDialingBox", "1", "0"},
    {"DisplaySendingBox", "1", "0"},
    {"DisplayReceivingBox", "1", "0"},
    {"AddImageOnLarge", "0", "1"},
    {"AddTextOnLarge", "0", "1"},
    {"ByBaseTime", "1", "1"},
    {"IntervalMinutes", "45", "30"},
    {"TRIntmForTelepho", "-1", "30"},
    {"PrevVerType", "1", "2"},
    {"bSeamlessAccount", "0", "1"},
    // Values fixed whatever the profile says; these four are written back.
    {"EnPgpMime", "1", "0"},
    {"EnThreadProperty", "1", "0"},
    {"EnAutoFwd", "1", "0"},
    {"EnDivPat", "1", "0"},
    // Keys held twice: both copies take the loaded value.
    {"NewItemOnTop", "0", "0"},
    {"SmallAttachIcon", "1", "1"},
    // Texts.
    {"ExtHtmlExt", "html", ""},
    {"NewsGroupFolderName", "  News  ", "News"},
    {"BbsFolderName", "a?b", "BbsGroup"},
    {"RsvBoxTitle", " 予約 ", "予約"},
    {"UnreadCountMark", "[]", "()+"},
    {"MacAmStr", "午前", "午前"},
    {"UsingPgpVersion", "ＰＧＰ", ""},
    {"HtmlIniStr", "a\\nb\\Nc", "a\\nb\\nc"},
    {"SeamlessAccountArray", "19,18,17,16,15,14,13,12,11,10,9,8,7,6,5,4,3,2,1,0",
     "19,18,17,16,15,14,13,12,11,10,9,8,7,6,5,4,3,2,1,0,20,21,22,23,24,25,26,27,28,29,30,31,32,33,34,35,"
     "36,37,38,39,40,41,42,43,44,45,46,47,48,49"},
    {"QueryStartDate", "86399", "86400"},
    {"QueryEndDate", "1700000000", "1700000000"},
    {"EmptyTrashBinDate", "4102444800", "4102444800"},
    {"RsvIniBindate", "12abc", "12"},
    // Plain keys keep what they read, whatever it is.
    {"WarningForRemote", "0", "0"},
    {"MultiRefColor1", "-16777216", "-16777216"},
    {"PgpExeName", "gpg", "gpg"},
};

// Read-only keys with rules: what the load leaves in memory.
struct MemoryCase {
    const char* key;
    const char* stored;
    // Points to the global variable itself, so the comparison reads what the latest load left
    // there.
    const int* value;
    int expected;
};

// Three kinds of rule meet here: a value out of range is replaced (MaxImap4FolderCount 811 becomes
// 310), a fixed one ignores the profile (EnComThread stays 1), and EnImap4MflagBit keeps the 5 it
// reads.
const MemoryCase kReadOnlyRules[] = {
    {"MaxImap4FolderCount", "811", &MaxImap4FolderCount, 310},
    {"AdjustingZoneDiffMinutes", "-1441", &AdjustingZoneDiffMinutes, 0},
    {"MaxHugeRcptCount", "199", &MaxHugeRcptCount, 5100},
    {"RcvSocketBufferLen", "4095", &RcvSocketBufferLen, 16384},
    {"Pop3RcvBufferKb", "3", &Pop3RcvBufferKb, 16},
    {"HdxReadingUnitLen", "51199", &HdxReadingUnitLen, 204800},
    {"SpecialRWaitingMs", "2001", &SpecialRWaitingMs, 80},
    {"LeastCacheCount", "0", &LeastCacheCount, 1},
    {"QueryBufLenMb", "101", &QueryBufLenMb, 4},
    {"SaveOrgSource", "3", &SaveOrgSource, 1},
    {"LongLineCharCount", "19", &LongLineCharCount, 100},
    {"MlDeltaCount", "99", &MlDeltaCount, 2000},
    {"ThCheckingMessageCount", "499", &ThCheckingMessageCount, 5000},
    {"ThFullCheckingCount", "1999", &ThFullCheckingCount, 12000},
    {"MaxRebuildCount", "1000001", &MaxRebuildCount, 2000},
    {"EnComThread", "0", &EnComThread, 1},
    {"RepeatSmtpSession", "0", &RepeatSmtpSession, 1},
    {"GetMailDataEachNew", "0", &GetMailDataEachNew, 1},
    {"UsePropFont", "0", &UsePropFont, 1},
    {"ViewByEuc", "1", &ViewByEuc, 0},
    {"EnImap4MflagBit", "5", &EnImap4MflagBit, 5},
};

TEST_F(MailerSettingsTest, WholeProfileThroughLoadAndSaveKeyByKey)
{
    // Other sections and a key the program does not know surround the settings and must survive.
    QString profile = u"[Settings]\r\nWindowPos=1,2\r\n\r\n[Mailer]\r\nFutureKey=7\r\n"_s;
    for (const RuleCase& row : kWholeProfile)
        profile += QString::fromLatin1(row.key) + u'=' + QString::fromUtf8(row.stored) + u"\r\n"_s;
    for (const MemoryCase& row : kReadOnlyRules)
        profile += QString::fromLatin1(row.key) + u'=' + QString::fromUtf8(row.stored) + u"\r\n"_s;
    profile += u"\r\n[Recent File List]\r\nFile1=a.txt\r\n"_s;
    WriteBytes(ProfilePath(), MarkedUtf16Le(profile));

    LoadSettings(ProfilePath());
    // The save does not write these keys, so memory is the only place where their rules can be
    // seen.
    for (const MemoryCase& row : kReadOnlyRules)
        EXPECT_EQ(*row.value, row.expected) << row.key;
    // The stored text has \n once in small and once in capital form. Both become CR LF in memory,
    // and the save writes both back in the small form.
    EXPECT_EQ(HtmlIniStr, u"a\r\nb\r\nc"_s);
    // For a key held twice the load has to set both copies. If it set only one, the next save
    // would write an old value.
    EXPECT_EQ(NewItemOnTop, 0);
    EXPECT_EQ(NewItemOnTopToSave, 0);
    EXPECT_EQ(ListCacheCount, 20000);
    EXPECT_EQ(ListCacheCountToSave, 20000);
    EXPECT_EQ(RsvBoxTitle, u"予約"_s);
    EXPECT_EQ(RsvBoxTitleToSave, u"予約"_s);
    EXPECT_EQ(QueryEndDate, Q_INT64_C(1700000000));

    // The settings pages change the copy to be saved; the run keeps the value in effect.
    NewItemOnTopToSave = 1;
    // Now both pairs differ, so the save reveals which copy it takes.
    SmallAttachIconToSave = 0;

    // This time the save goes into the loaded profile, so its unknown lines and their order can be
    // checked.
    SaveSettings(ProfilePath());
    const QByteArray bytes = ReadBytes(ProfilePath());
    const QMap<QString, QString> saved = SectionMap(bytes, u"Mailer"_s);

    // The expectation is laid down in layers, and a later insert replaces an earlier one. First
    // come the defaults, then the results of the rules, then the two copies changed above, and
    // last the read-only keys as stored. In another order the defaults would cover the rule
    // results.
    QMap<QString, QString> expected;
    for (const CatalogueKey& key : ExpectedCatalogue()) {
        if (key.written)
            expected.insert(key.key, key.defaultText);
    }
    for (const RuleCase& row : kWholeProfile)
        expected.insert(QString::fromLatin1(row.key), QString::fromUtf8(row.expected));
    expected.insert(u"NewItemOnTop"_s, u"1"_s);
    expected.insert(u"SmallAttachIcon"_s, u"0"_s);
    // The read-only keys stay in the profile as the user wrote them: the save does not touch them.
    for (const MemoryCase& row : kReadOnlyRules)
        expected.insert(QString::fromLatin1(row.key), QString::fromUtf8(row.stored));
    expected.insert(u"FutureKey"_s, u"7"_s);

    for (auto it = expected.cbegin(); it != expected.cend(); ++it)
        EXPECT_EQ(saved.value(it.key(), u"<absent>"_s).toStdString(), it.value().toStdString())
            << it.key().toStdString();
    // Together with the loop above, equal sizes mean that no unexpected key was written.
    EXPECT_EQ(saved.size(), expected.size());
    // Saving takes the copy but does not carry it over into the value in effect.
    EXPECT_EQ(NewItemOnTop, 0);

    // Sections and their order stay; the keys that were there keep their places.
    const QString text = FromUtf16Le(bytes);
    // The key unknown to the program stays in front, and IconCLen is changed from 11 to 10 where
    // it stood.
    EXPECT_TRUE(text.startsWith(u"[Settings]\r\nWindowPos=1,2\r\n\r\n[Mailer]\r\nFutureKey=7\r\nIconCLen=10\r\n"_s));
    // The keys added by the save have to go in before the empty line that closes the section, so
    // that line still stands ahead of the next header.
    EXPECT_TRUE(text.endsWith(u"\r\n\r\n[Recent File List]\r\nFile1=a.txt\r\n"_s));
    const auto lines = SectionLines(bytes, u"Mailer"_s);
    EXPECT_EQ(lines[1].first, u"IconCLen"_s);
    EXPECT_EQ(lines[static_cast<qsizetype>(std::size(kWholeProfile)) + 1].first, u"MaxImap4FolderCount"_s);
}

TEST_F(MailerSettingsTest, BoundariesOfTheRules)
{
    struct Boundary {
        const char* key;
        const char* stored;
        const int* value;
        int expected;
    };
    // A rule need not be a plain range. MaxReceiveMailLen keeps 10485761 and 209715200, but
    // 20971520 between them is replaced by 44040192. ReglistFontPoint keeps 0 and 20 and turns 4
    // into 0.
    const Boundary cases[] = {
        {"MaxReceiveMailLen", "10485761", &MaxReceiveMailLen, 10485761},
        {"MaxReceiveMailLen", "20971520", &MaxReceiveMailLen, 44040192},
        {"MaxReceiveMailLen", "1048575", &MaxReceiveMailLen, 44040192},
        {"MaxReceiveMailLen", "209715200", &MaxReceiveMailLen, 209715200},
        {"MaxAttachmentFileMB", "21", &MaxAttachmentFileMB, 21},
        {"MaxAttachmentFileMB", "10", &MaxAttachmentFileMB, 30},
        {"MaxAttachmentFileMB", "1", &MaxAttachmentFileMB, 30},
        {"MaxAttachmentFileMB", "200", &MaxAttachmentFileMB, 200},
        {"RejectLogFileMaxKb", "2048", &RejectLogFileMaxKb, 2048},
        {"RejectLogFileMaxKb", "2049", &RejectLogFileMaxKb, 300},
        {"DlgFontNo", "5", &DlgFontNo, 5},
        {"DlgFontNo", "8", &DlgFontNo, 7},
        {"DlgFontNo", "-1", &DlgFontNo, 7},
        {"TbFontNo", "4", &TbFontNo, 7},
        {"ReglistFontPoint", "0", &ReglistFontPoint, 0},
        {"ReglistFontPoint", "20", &ReglistFontPoint, 20},
        {"ReglistFontPoint", "4", &ReglistFontPoint, 0},
        {"ListCacheCount", "0", &ListCacheCount, 0},
        {"ListCacheCount", "5000", &ListCacheCount, 5000},
        {"ListCacheCount", "200001", &ListCacheCount, 20000},
        {"ActiveAccountIndex", "49", &ActiveAccountIndex, 49},
        {"ActiveAccountIndex", "-1", &ActiveAccountIndex, 0},
        {"FolderWidthPrevPix", "1999", &FolderWidthPrevPix, 1999},
        {"FolderWidthPrevPix", "2000", &FolderWidthPrevPix, 124},
        {"HtmlListHeightPix", "-1", &HtmlListHeightPix, 200},
        {"RepeatScrollCount", "100", &RepeatScrollCount, 100},
        {"RepeatScrollCount", "101", &RepeatScrollCount, 50},
        {"EncodeType", "2", &EncodeType, 2},
        {"EncodeType", "-1", &EncodeType, 0},
        {"OneKeyActionType", "64", &OneKeyActionType, 64},
        {"OneKeyActionType", "1", &OneKeyActionType, 1},
        {"OneKeyActionType", "3", &OneKeyActionType, 3},
        {"ThreadAdjustingSec", "-5", &ThreadAdjustingSec, -5},
        {"ThreadAdjustingSec", "8640000", &ThreadAdjustingSec, 8640000},
        {"AdjustingZoneDiffMinutes", "-1440", &AdjustingZoneDiffMinutes, -1440},
        {"AdjustingZoneDiffMinutes", "1441", &AdjustingZoneDiffMinutes, 0},
        {"PropNewAdjustValue", "-100", &PropNewAdjustValue, -100},
        {"LeastCacheCount", "-3", &LeastCacheCount, 1},
        {"LongLineCharCount", "20", &LongLineCharCount, 20},
        {"ThCheckingMessageCount", "500", &ThCheckingMessageCount, 500},
        {"BaseIconItemPix", "2000", &BaseIconItemPix, 2000},
        {"IconCLen", "0", &IconCLen, 0},
        {"MLRestLineCount", "-1", &MLRestLineCount, 0},
    };
    for (const Boundary& row : cases) {
        // Each row loads a profile with one key in it, so no row depends on the one before.
        LoadMailer(QString::fromLatin1(row.key) + u'=' + QString::fromLatin1(row.stored) + u"\r\n"_s);
        EXPECT_EQ(*row.value, row.expected) << row.key << "=" << row.stored;
    }
}

TEST_F(MailerSettingsTest, RulesBetweenKeysFollowTheKeyReadFirst)
{
    // With ByBaseTime off, 45 minutes are kept; with it on, the whole profile above turns 45 into
    // 30. The other interval does not follow the switch, and 1441 falls back to 30 by its own
    // limit.
    LoadMailer(u"ByBaseTime=0\r\nIntervalMinutes=45\r\nTRIntmForTelepho=1441\r\n"_s);
    EXPECT_EQ(IntervalMinutes, 45);
    EXPECT_EQ(TRIntmForTelepho, 30);
    LoadMailer(u"ByBaseTime=0\r\nIntervalMinutes=0\r\n"_s);
    EXPECT_EQ(IntervalMinutes, 30);
    // With ByBaseTime on, 0 is a valid interval, while the load before this one replaced it by 30.
    LoadMailer(u"ByBaseTime=1\r\nIntervalMinutes=0\r\nTRIntmForTelepho=30\r\n"_s);
    EXPECT_EQ(IntervalMinutes, 0);
    EXPECT_EQ(TRIntmForTelepho, 30);

    // A position may lie outside by at most half of the size. Half of 230 is 115, so -116 is
    // replaced by 0; half of 160 is 80, so -80 is just allowed.
    LoadMailer(u"NMPWidthPix=230\r\nNMPLeftPos=-116\r\nNMPHeightPix=160\r\nNMPTopPos=-80\r\n"_s);
    EXPECT_EQ(NMPLeftPos, 0);
    EXPECT_EQ(NMPTopPos, -80);
    // A width out of range is repaired first, and the position is measured against the repair.
    LoadMailer(u"NMPWidthPix=10\r\nNMPLeftPos=-115\r\nNMPTopPos=3001\r\n"_s);
    EXPECT_EQ(NMPWidthPix, 230);
    EXPECT_EQ(NMPLeftPos, -115);
    EXPECT_EQ(NMPTopPos, 0);
    // Half of 231 is rounded down to 115, so the limit is the same as for 230.
    LoadMailer(u"NMPWidthPix=231\r\nNMPLeftPos=-115\r\n"_s);
    EXPECT_EQ(NMPLeftPos, -115);
    LoadMailer(u"NMPWidthPix=231\r\nNMPLeftPos=-116\r\n"_s);
    EXPECT_EQ(NMPLeftPos, 0);

    // With the common switch on, each box follows its own key, and the two that are not named take
    // the default 1.
    LoadMailer(u"EnProgressBox=1\r\nDisplaySendingBox=0\r\n"_s);
    EXPECT_EQ(DisplayDialingBox, 1);
    EXPECT_EQ(DisplaySendingBox, 0);
    EXPECT_EQ(DisplayReceivingBox, 1);

    // One of the two may be off as long as the other is on. When both are 0, as in the whole
    // profile above, both are set to 1.
    LoadMailer(u"AddImageOnLarge=0\r\nAddTextOnLarge=1\r\n"_s);
    EXPECT_EQ(AddImageOnLarge, 0);
    EXPECT_EQ(AddTextOnLarge, 1);

    // bSeamlessAccount keeps its 0 when the stored version is 0, whereas a stored version of 1
    // turns it into 1, as the whole profile shows. In both cases the version itself is 2 after the
    // load.
    LoadMailer(u"PrevVerType=0\r\nbSeamlessAccount=0\r\n"_s);
    EXPECT_EQ(bSeamlessAccount, 0);
    EXPECT_EQ(PrevVerType, 2);
    LoadMailer(u"PrevVerType=1\r\nbSeamlessAccount=1\r\n"_s);
    EXPECT_EQ(bSeamlessAccount, 1);
    EXPECT_EQ(PrevVerType, 2);
    LoadMailer(u"PrevVerType=7\r\n"_s);
    EXPECT_EQ(SaveMailer().value(u"PrevVerType"_s), u"2"_s);
}

TEST_F(MailerSettingsTest, TextRules)
{
    struct TextCase {
        const char* key;
        QString stored;
        const QString* value;
        QString expected;
    };
    // The rows come in pairs around the limits: ".abcdefghi" has 10 characters and is kept, one
    // more letter empties the setting; a folder name of 50 characters is kept, one of 51 gives the
    // default. UnreadCountMark takes exactly three characters. In the last row the text holds two
    // backslashes and an n: the first backslash is an ordinary character and the second forms the
    // line break, so a backslash cannot be escaped.
    const TextCase cases[] = {
        {"ExtHtmlExt", u".html"_s, &ExtHtmlExt, u".html"_s},
        {"ExtHtmlExt", u".abcdefghi"_s, &ExtHtmlExt, u".abcdefghi"_s},
        {"ExtHtmlExt", u".abcdefghij"_s, &ExtHtmlExt, QString()},
        {"NewsGroupFolderName", QString(), &NewsGroupFolderName, u"NewsGroup"_s},
        {"NewsGroupFolderName", QString(50, u'n'), &NewsGroupFolderName, QString(50, u'n')},
        {"NewsGroupFolderName", QString(51, u'n'), &NewsGroupFolderName, u"NewsGroup"_s},
        {"NewsGroupFolderName", u"a,b"_s, &NewsGroupFolderName, u"NewsGroup"_s},
        {"NewsGroupFolderName", u"a\u00A0b"_s, &NewsGroupFolderName, u"NewsGroup"_s},
        {"BbsFolderName", u"\tボード "_s, &BbsFolderName, u"ボード"_s},
        {"RsvBoxTitle", u"a/b"_s, &RsvBoxTitle, QString()},
        {"RsvBoxTitle", QString(101, u'r'), &RsvBoxTitle, QString()},
        {"RsvBoxTitle", QString(100, u'r'), &RsvBoxTitleToSave, QString(100, u'r')},
        {"UnreadCountMark", u"<>*"_s, &UnreadCountMark, u"<>*"_s},
        {"UnreadCountMark", u"<>**"_s, &UnreadCountMark, u"()+"_s},
        {"MacAmStr", QString(101, u'a'), &MacAmStr, QString()},
        {"MacPmStr2", QString(100, u'p'), &MacPmStr2, QString(100, u'p')},
        {"MacAmOrgStr", QString(101, u'a'), &MacAmOrgStr, u"AM"_s},
        {"MacPmOrgStr", QString(101, u'p'), &MacPmOrgStr, u"PM"_s},
        {"UsingPgpVersion", u"6.5.8"_s, &UsingPgpVersion, u"6.5.8"_s},
        {"UsingPgpVersion", u"6.5\u00E9"_s, &UsingPgpVersion, QString()},
        {"HtmlIniStr", u"<p>\\n</p>"_s, &HtmlIniStr, u"<p>\r\n</p>"_s},
        {"HtmlIniStr", u"\\\\n"_s, &HtmlIniStr, u"\\\r\n"_s},
    };
    for (const TextCase& row : cases) {
        LoadMailer(QString::fromLatin1(row.key) + u'=' + row.stored + u"\r\n"_s);
        EXPECT_EQ(row.value->toStdString(), row.expected.toStdString()) << row.key;
    }
}

TEST_F(MailerSettingsTest, HtmlIniStrKeepsItsLineBreaksEscapedInTheProfile)
{
    LoadMailer(u"HtmlIniStr=a\\nb\r\n"_s);
    EXPECT_EQ(HtmlIniStr, u"a\r\nb"_s);
    // The value is set directly, as if it had been edited during the run. A real line break would
    // end the key's line in the profile, so each CR LF has to be written as backslash and n.
    HtmlIniStr = u"<html>\r\n<body>\r\n"_s;
    EXPECT_EQ(SaveMailer().value(u"HtmlIniStr"_s), u"<html>\\n<body>\\n"_s);
}

TEST_F(MailerSettingsTest, AccountOrderText)
{
    // The parser stores its result in the global account order and the formatter reads it from
    // there, so the text that comes back shows what was accepted.
    const auto setOrder = [](const QString& text) {
        ParseOrderList50(text);
        return FormatOrderList50();
    };
    QString identity;
    QString reversed;
    for (int slot = 0; slot < 50; ++slot) {
        identity += (slot ? u","_s : QString()) + QString::number(slot);
        reversed += (slot ? u","_s : QString()) + QString::number(49 - slot);
    }
    EXPECT_EQ(setOrder(reversed), reversed);
    EXPECT_EQ(SeamlessAccountArray[0], 49);
    // An empty text resets the order that the line before had reversed.
    EXPECT_EQ(setOrder(QString()), identity);

    // The copy must be taken now, because the list below changes the reversed text itself. After
    // the replacement slot 48 appears twice and slot 49 is missing.
    QString repeated = reversed;
    repeated.replace(u"49,48,"_s, u"48,48,"_s);
    // Each text breaks one rule: a repeated slot, a slot number of 50, too few entries, a blank
    // before a comma, a negative slot, 21 entries where only 20 or 50 will do, and no number at
    // all.
    const QString malformed[] = {
        repeated,
        reversed.replace(u"49,"_s, u"50,"_s),
        u"1,0"_s,
        u"1 ,0,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18,19"_s,
        u"-1,"_s + identity.mid(2),
        u"1,0,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18,19,20"_s,
        u"x"_s,
    };
    for (const QString& text : malformed) {
        // Spoils the order first, so the identity can only come from the parser and not from an
        // earlier round.
        SeamlessAccountArray[0] = 7;
        EXPECT_EQ(setOrder(text), identity) << text.toStdString();
    }
    // Twenty entries of an older profile, then the slots added later in their own places.
    EXPECT_EQ(setOrder(u"1,0,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18,19"_s), u"1,0"_s + identity.mid(3));
    // Blanks and a sign before a number are read; text after the 50th number is ignored.
    QString spaced = u" +1, 0"_s + identity.mid(3) + u",77,x"_s;
    // Taking three characters off the identity removes "0,1" and leaves ",2,3,...", so "1,0" in
    // front of it is the same order with the first two slots swapped.
    EXPECT_EQ(setOrder(spaced), u"1,0"_s + identity.mid(3));
    // A comma after the twentieth number does not make the list invalid.
    EXPECT_EQ(setOrder(u"1,0,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18,19,"_s), u"1,0"_s + identity.mid(3));
    // Twenty entries that name a later slot keep it, and the repeated slot makes all identity.
    EXPECT_EQ(setOrder(u"20,0,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18,19"_s), identity);
}

// Hostile profiles: whatever cannot be read gives its default, nothing crashes, and the save
// keeps everything it did not write.
TEST_F(MailerSettingsTest, HostileProfiles)
{
    // No [Mailer] section at all.
    WriteBytes(ProfilePath(), MarkedUtf16Le(u"[Settings]\r\nMaxAttachmentFileMB=50\r\n"_s));
    // The key stands in the wrong section, so its 50 must not be read.
    LoadSettings(ProfilePath());
    EXPECT_EQ(MaxAttachmentFileMB, 30);

    // Duplicated keys and sections: the first of each counts. Names match without regard to case.
    LoadMailer(u"maxattachmentfilemb=40\r\nMaxAttachmentFileMB=50\r\n[MAILER]\r\nIconCLen=5\r\n"_s);
    EXPECT_EQ(MaxAttachmentFileMB, 40);
    // The second section is spelled [MAILER] and counts as a repetition of the first, so its 5 is
    // ignored and the default 3 is used.
    EXPECT_EQ(IconCLen, 3);

    // Numbers that are not numbers read as the platform reads them, then meet the rule.
    LoadMailer(
        u"MaxAttachmentFileMB=abc\r\nIconCLen=7px\r\nSubjectCLen=\r\n"
        "FolderWidthPix=99999999999\r\nRsvIniBindate=99999999999999999999\r\n"_s);
    // The five results show the cases apart: no digits at all, digits followed by text, an empty
    // value, a number too large for 32 bits, and one too large for 64 bits, which stops at the
    // largest value.
    EXPECT_EQ(MaxAttachmentFileMB, 30);
    EXPECT_EQ(IconCLen, 7);
    EXPECT_EQ(SubjectCLen, 40);
    EXPECT_EQ(FolderWidthPix, 124);
    EXPECT_EQ(RsvIniBindate, std::numeric_limits<qint64>::max());

    // An overlong line: a text setting keeps it whole; a number reads its leading digits.
    const QString longText(1 << 20, u'x');
    LoadMailer(u"AttachBoundaryText="_s + longText + u"\r\nMaxAttachNameLen="_s + QString(100000, u'1') + u"\r\n"_s);
    EXPECT_EQ(AttachBoundaryText, longText);
    // The 100000 digits are far outside the key's range, so the rule puts 100 in their place.
    EXPECT_EQ(MaxAttachNameLen, 100);
}

TEST_F(MailerSettingsTest, BinaryFileInPlaceOfTheProfile)
{
    // The multiplier is odd, so each run of 256 bytes holds every byte value once, NUL and the
    // line end characters among them. The data starts with 7 and 138 and so carries no byte order
    // mark.
    QByteArray garbage;
    for (int i = 0; i < 4096; ++i)
        garbage.append(static_cast<char>((i * 131 + 7) % 256));
    WriteBytes(ProfilePath(), garbage);
    LoadSettings(ProfilePath());
    EXPECT_EQ(MaxAttachmentFileMB, 30);
    EXPECT_EQ(PgpExeName, u"pgp"_s);

    SaveSettings(ProfilePath());
    const QByteArray saved = ReadBytes(ProfilePath());
    // The save may only add its section behind what it found; the old bytes have to stay as they
    // are. The new lines are found as single-byte text, because the file is not marked as UTF-16.
    EXPECT_TRUE(saved.startsWith(garbage));
    EXPECT_TRUE(saved.contains("\r\n[Mailer]\r\n"));
    EXPECT_TRUE(saved.contains("\r\nMaxAttachmentFileMB=30\r\n"));

    // A UTF-16 file of odd length keeps its last byte.
    WriteBytes(ProfilePath(), MarkedUtf16Le(u"[Mailer]\r\nIconCLen=4\r\n"_s) + QByteArray("\x01", 1));
    LoadSettings(ProfilePath());
    EXPECT_EQ(IconCLen, 4);
    SaveSettings(ProfilePath());
    // The pairs of bytes do not come out even here. The single last byte belongs to no character
    // and still has to be the last byte after the save.
    EXPECT_TRUE(ReadBytes(ProfilePath()).endsWith(QByteArray("\x01", 1)));
}

// A save that cannot read the profile, or cannot finish writing it, leaves the file as it was.
TEST_F(MailerSettingsTest, FailedSaveLeavesTheProfile)
{
    LoadMailer(u"IconCLen=4\r\n"_s);
    // The bytes to compare with are taken before the first failing save, and all three rounds are
    // measured against them.
    const QByteArray original = ReadBytes(ProfilePath());
    for (platform::FileOp failing : {platform::FileOp::Open, platform::FileOp::Write, platform::FileOp::Rename}) {
        // The hook makes just one kind of operation fail per round and lets the others through.
        const auto previous
            = platform::SetFileFaultHook([failing](platform::FileOp op, const QString&) { return op == failing; });
        SaveSettings(ProfilePath());
        // The former hook goes back before anything else happens, so the failure stays limited to
        // the one save.
        platform::SetFileFaultHook(previous);
        EXPECT_EQ(ReadBytes(ProfilePath()), original) << static_cast<int>(failing);
    }
}

TEST_F(MailerSettingsTest, MissingProfileGivesDefaultsAndSaveCreatesAUtf16Profile)
{
    // The file does not exist, and loading it is no error: every key gets its default.
    LoadSettings(dir.filePath(u"none.ini"_s));
    EXPECT_EQ(MaxReceiveMailLen, 44040192);
    EXPECT_EQ(CustomHF3, u"Custom3:"_s);
    SaveSettings(dir.filePath(u"none.ini"_s));
    const QByteArray bytes = ReadBytes(dir.filePath(u"none.ini"_s));
    // The length of 22 is the mark's 2 bytes plus 10 characters of 2 bytes each, the header's 8
    // and CR LF. It has to be given because every second byte is a NUL.
    EXPECT_TRUE(bytes.startsWith(QByteArray("\xFF\xFE[\0M\0a\0i\0l\0e\0r\0]\0\r\0\n\0", 22)));
    EXPECT_EQ(SectionMap(bytes, u"Mailer"_s).value(u"HeiseiPrefixKanji"_s), u"平成"_s);
}

// Stands in for the profile during a save and notes each call as "section|key|value" in the order
// of arrival. Returning true tells the save that the value was written.
class RecordingWriter final : public IniValueWriter {
public:
    bool WriteIniInt(const QString& section, const QString& key, int value) override
    {
        // Numbers are noted as decimal text, so both kinds of calls can be compared in the same
        // form.
        calls.append(section + u'|' + key + u'|' + QString::number(value));
        return true;
    }
    bool WriteIniValueDirect(const QString& section, const QString& key, const QString& text) override
    {
        calls.append(section + u'|' + key + u'|' + text);
        return true;
    }
    QStringList calls;
};

TEST_F(MailerSettingsTest, InstalledWriterReceivesEverySavedKeyInLoadOrder)
{
    LoadMailer(QString());
    RecordingWriter writer;
    IniValueWriter* previous = SetIniValueWriter(&writer);
    SaveSettings(dir.filePath(u"untouched.ini"_s));
    // The writer lives on this test's stack, so it has to be taken out before the first assertion
    // that can leave the test.
    SetIniValueWriter(previous);

    // With a writer installed the save does not touch the path it is given.
    EXPECT_FALSE(QFile::exists(dir.filePath(u"untouched.ini"_s)));
    // Has to stop the test on a wrong count, since reading the first entry of an empty list would
    // not be valid.
    ASSERT_EQ(writer.calls.size(), 700);
    EXPECT_EQ(writer.calls.front(), u"Mailer|WarningForRemote|1"_s);
    EXPECT_TRUE(writer.calls.contains(u"Mailer|EmptyTrashBinDate|0"_s));
    EXPECT_TRUE(writer.calls.contains(u"Mailer|QueryStartDate|86400"_s));
    // The second half begins with EnAutoFwd and holds the reject and spam keys.
    const qsizetype second = writer.calls.indexOf(u"Mailer|EnAutoFwd|0"_s);
    // A missing entry gives index -1, and the comparisons with this index below would then mean
    // nothing.
    ASSERT_GT(second, 0);
    EXPECT_GT(writer.calls.indexOf(u"Mailer|RejectMode|0"_s), second);
    // This also makes sure that the entry exists; with -1 the order check after it would pass for
    // the wrong reason. The version has to come before bSeamlessAccount, as the rule between the
    // two keys needs it.
    EXPECT_GT(writer.calls.indexOf(u"Mailer|PrevVerType|2"_s), 0);
    EXPECT_LT(writer.calls.indexOf(u"Mailer|PrevVerType|2"_s), writer.calls.indexOf(u"Mailer|bSeamlessAccount|1"_s));
}

}  // namespace
