/*
 * Checks how an account's settings file is built, validated, read and saved, and how the account
 * table uses it to make jobs. The expected bytes are put together by hand, section by section, so
 * the layout is tested against the table and not against the writer itself. Most tests put a file
 * into a temporary data folder, read it into the fixture's options, rule blocks and data file, and
 * then compare the fields, the bytes left on disk and the messages the recorder caught. The last
 * tests leave the settings file and cover the account's ini file, signature text and font. Some of
 * these use program-wide state, which must be put back before the test ends.
 */
#include "transport/account_file.h"

#include "foundation/base64_utf.h"
#include "foundation/temporary_data_folder.h"
#include "platform/file.h"
#include "support/modal_recorder.h"
#include "support/test_files.h"
#include "transport/account_table.h"
#include "transport/com_info.h"
#include "support/filled_account_options.h"
#include "support/stored_bytes.h"

#include <QDir>
#include <gtest/gtest.h>

#include <map>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

// The writer works directly in room through the span, so room must stay alive and keep its size
// until Write is done. Bytes the record does not write stay zero.
QByteArray FontBytes(const LogFontRecord& font)
{
    QByteArray room(LogFontRecord::kSize, 0);
    DataFileWriter out(std::span<char>(room.data(), room.size()));
    font.Write(out);
    return room;
}

// The default file repeats this record in sections 15, 16 and 19, so a change of the default face
// or height shows up in all three.
QByteArray DefaultFont()
{
    LogFontRecord font = FixedFontFace(kDefaultFontFaceIndex);
    font.height = 9;
    return FontBytes(font);
}

// The 24 sections at the defaults of the published table, built by hand.
std::map<int, QByteArray> DefaultSections()
{
    // The key is the section's number in the file. The map keeps its keys sorted, and Join relies
    // on that to put the sections in file order.
    std::map<int, QByteArray> s;
    s[1] = Word(0);
    s[2] = Word(0) + Str(u""_s) + Word(5) + Word(5) + Word(0) + Str(u""_s) + Str(u""_s) + Word(0);
    s[3] = Word(1) + Str(u"\"> \""_s) + Word(1) + Word(0);
    s[4] = Str(u""_s);
    s[5] = Word(10) + Word(2);
    s[6] = Word(0) + Word(1) + Str(u"ac"_s) + Str(u""_s);
    s[7] = Word(0) + Word(0) + Word(0) + Word(0) + Word(0);
    s[8] = Str(u""_s);
    for (int i = 0; i < 7; ++i)
        s[9] += Str(u""_s);
    s[10] = Word(0) + Str(u""_s) + Str(u""_s);
    s[11] = Word(0) + Word(7);
    s[12] = Str(u""_s) + Str(u"> "_s);
    s[13] = Word(0) + Word(3) + Word(0) + Word(1439) + Word(1) + Word(0) + Word(0);
    s[14] = Word(0) + Word(1000);
    s[15] = Word(0) + Word(0) + Word(0) + Word(0) + DefaultFont();
    s[16] = DefaultFont() + DefaultFont();
    s[17] = Word(0);
    s[18] = Word(0) + Str(u""_s) + Word(0) + Str(u""_s) + Word(80) + Word(0) + Word(80) + Str(u""_s);
    // A leading word, the number of entries, then the entries themselves, each a word followed by
    // a font record. The count has to match the entries appended below, or every later section is
    // read from the wrong place.
    s[19] = Word(0) + Word(4);
    for (int i = 0; i < 4; ++i)
        s[19] += Word(0) + DefaultFont();
    s[20] = Str(u""_s) + Str(u""_s);
    s[21] = Str(u"Trash"_s) + Str(u""_s);
    s[22] = Str(u"Draft"_s) + Str(u"Wait"_s) + Str(u"Sent"_s) + Word(0);
    s[23] = Word(0) + Word(0) + Word(0) + Word(0) + Word(1) + Word(0);
    s[24] = Word(0) + Word(0) + Word(0) + Str(u""_s) + Str(u""_s) + Str(u""_s) + Str(u""_s);
    return s;
}

// With last below 24 the result is a file that ends exactly between two sections: Join(d, 5) holds
// sections 1 to 5 and nothing of section 6.
QByteArray Join(const std::map<int, QByteArray>& sections, int last = 24)
{
    QByteArray bytes;
    for (const auto& [number, section] : sections) {
        if (number <= last)
            bytes += section;
    }
    return bytes;
}

// Each test gets a fresh fixture. The data folder is declared first, so it is set up before the
// other members and goes away after them.
class AccountFileTest : public ::testing::Test {
protected:
    QString PathOf(const char* name) const { return data.base() + QLatin1String(name); }

    // Returns the reader's own result: 1 when the file was loaded, 0 when it was missing,
    // unreadable or invalid. What was read lands in the fixture's members, where the tests look
    // for it.
    int Read(const QString& path) { return ReadAccountSettingsFile(path, {options, rules, dataFile}); }

    TemporaryDataFolder data;
    ModalRecorder recorder;
    AccountOptions options;
    AccountRuleBlocks rules;
    CDataFile dataFile;
};

TEST_F(AccountFileTest, DefaultsAreWrittenAsTheTableLaysThemOut)
{
    AccountOptions defaults;
    AccountRuleBlocks defaultRules;
    CDataFile defaultDataFile;
    QByteArray bytes;
    ASSERT_TRUE(BuildAccountSettingsFile({defaults, defaultRules, defaultDataFile}, &bytes));
    const QByteArray expected = Join(DefaultSections());
    // The sizes are compared first and stop the test, since after a missing or extra field a byte
    // comparison would say little about where the layout went wrong.
    ASSERT_EQ(bytes.size(), expected.size());
    EXPECT_EQ(bytes, expected);
    // The quotation marks belong to the stored value: the mark is four characters long, a quote,
    // >, a blank and a quote.
    EXPECT_EQ(defaults.replyQuoteMark, u"\"> \""_s);
}

// Writes filled settings, reads them into the empty fixture and writes those again. Equal fields
// show that nothing was lost; equal bytes show that the stored form, passwords included, depends
// on the values alone. A random element in the password scrambling would break the second
// comparison.
TEST_F(AccountFileTest, EveryFieldComesBackAndTheFileIsRewrittenByteForByte)
{
    AccountOptions filled = FilledOptions();
    AccountRuleBlocks filledRules;
    filledRules.sortingRules = Word(1) + Word(0x10001) + Str(u"/t.ctx"_s) + Word(0) + Str(u"pat"_s) + Word(0) + Word(0)
                               + Word(0) + Str(u""_s) + Word(0) + Word(0);
    // The first word is the number of rules, here 1, and the six words on the last line follow the
    // rules. The default section 13 has the same shape with 0 rules: its count is followed
    // directly by its six words.
    filledRules.serverFilter = Word(1) + Word(1) + Word(2) + Word(0) + Str(u"spam"_s) + Word(0) + Word(0) + Word(0)
                               + Str(u""_s) + Word(0) + Word(0) + Str(u"log"_s) + Word(0)  // one rule
                               + Word(2) + Word(60) + Word(600) + Word(0) + Word(1) + Word(10);
    CDataFile filledDataFile;
    filledDataFile.dialup.useDialup = 1;
    filledDataFile.dialup.entryName = u"ISP"_s;
    filledDataFile.dialup.password = u"dialPw"_s;
    const QString path = PathOf("korvi.acd");
    ASSERT_EQ(WriteAccountSettingsFile(path, {filled, filledRules, filledDataFile}), 1);
    const QByteArray written = ReadAll(path);

    ASSERT_EQ(Read(path), 1);
    EXPECT_TRUE(options == filled);
    // Compared with literal texts, so a password that the filled options or their comparison left
    // out would still be noticed. The non-ASCII characters must survive the scrambling too.
    EXPECT_EQ(options.smtpAuthPassword, u"smtp-秘密"_s);
    EXPECT_EQ(options.deliveryPassword, u"deliver-パス"_s);
    EXPECT_TRUE(rules == filledRules);
    EXPECT_EQ(dataFile.dialup, filledDataFile.dialup);

    ASSERT_EQ(WriteAccountSettingsFile(path, {options, rules, dataFile}), 1);
    EXPECT_EQ(ReadAll(path), written);
    EXPECT_EQ(recorder.count(), 0);

    // No password stands in the file in the clear, in either byte order or as base64.
    for (const QString& password : {filled.smtpAuthPassword, filled.deliveryPassword, filledDataFile.dialup.password}) {
        EXPECT_FALSE(written.contains(Utf16(password))) << password.toStdString();
        EXPECT_FALSE(written.contains(Utf16(EncodeBase64Text(password, true)))) << password.toStdString();
    }
}

TEST_F(AccountFileTest, TheOldBase64DeliveryPasswordIsReadOnceAndStoredScrambledAfter)
{
    std::map<int, QByteArray> sections = DefaultSections();
    // The second string after the three words is the delivery password, stored here in the old
    // base64 form that the reader must still accept.
    sections[24] = Word(1) + Word(0) + Word(0) + Str(u"a@b"_s) + Str(EncodeBase64Text(u"pass1234"_s, true)) + Str(u""_s)
                   + Str(u""_s);
    const QString path = PathOf("old.acd");
    WriteAll(path, Join(sections));
    ASSERT_EQ(Read(path), 1);
    EXPECT_EQ(options.deliveryPassword, u"pass1234"_s);

    ASSERT_EQ(WriteAccountSettingsFile(path, {options, rules, dataFile}), 1);
    const QByteArray rewritten = ReadAll(path);
    EXPECT_FALSE(rewritten.contains(Utf16(EncodeBase64Text(u"pass1234"_s, true))));
    EXPECT_FALSE(rewritten.contains(Utf16(u"pass1234"_s)));
    // Cleared so that the value checked below can only come from the rewritten file, not from the
    // first read.
    options.deliveryPassword.clear();
    ASSERT_EQ(Read(path), 1);
    EXPECT_EQ(options.deliveryPassword, u"pass1234"_s);
}

// Calls the validator on bytes in memory, without a file. Each case changes or cuts the default
// sections in one place, and the name is printed when the verdict differs.
TEST_F(AccountFileTest, ValidationSectionBySection)
{
    const std::map<int, QByteArray> d = DefaultSections();
    // Replaces one section in a copy of the defaults and joins up to last. With last equal to
    // number the file ends right after the changed section, so nothing behind it can stand in for
    // the bytes it lacks.
    auto with = [&](int number, const QByteArray& section, int last) {
        std::map<int, QByteArray> s = d;
        s[number] = section;
        return Join(s, last);
    };
    // The counts are tried just past what is accepted: section 19 passes with 4 or 6 entries but
    // not with 0 or 51, and 501 sorting rules or 101 filter rules are refused. Bytes after section
    // 24 do not make a file invalid.
    struct Case {
        const char* name;
        QByteArray bytes;
        bool valid;
    } cases[] = {
        {"three bytes", QByteArray(3, 0), false},
        {"0x3C000 bytes", QByteArray(0x3C000, 0), false},
        {"sections 1 to 5 only", Join(d, 5), false},
        {"sections 1 to 23 only", Join(d, 23), false},
        {"every section", Join(d), true},
        {"section 5 with 7 bytes left", Join(d, 4) + QByteArray(7, 0), false},
        {"signature without its zero", Join(d, 3) + Utf16(u"sig"_s), false},
        {"section 19 with 6 entries", with(19, Word(0) + Word(6) + (Word(0) + DefaultFont()).repeated(6), 24), true},
        {"section 19 with count 0", with(19, Word(0) + Word(0), 24), false},
        {"section 19 with count 51", with(19, Word(0) + Word(51) + (Word(0) + DefaultFont()).repeated(51), 24), false},
        {"section 19 cut inside its entries", with(19, Word(0) + Word(4) + Word(0), 19), false},
        {"501 sorting rules", with(1, Word(501), 24), false},
        {"sorting rule cut short", with(1, Word(1) + Word(0), 24), false},
        {"101 server-filter rules", with(13, Word(101), 24), false},
        {"server filter without its six words", with(13, Word(0) + Word(3), 13), false},
        {"dial-up block cut in its strings", Join(d, 1) + Word(1) + Utf16(u"entry"_s), false},
        {"trailing bytes after section 24", Join(d) + Word(0), true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ValidateAccountSettingsFile(c.bytes.size(), c.bytes.constData()), c.valid) << c.name;
}

// A cut file is refused at every length, also where the cut falls between two sections: the
// defaults of what is missing would switch delete-after-receive back on. No job is made from it,
// so nothing is taken off the server; the whole file still loads.
TEST_F(AccountFileTest, EveryCutOfASavedFileIsRefusedAndMakesNoJob)
{
    CAccountManeger table;
    table.RenameAccount(0, u"仕事"_s);
    const QString path = table.GetAccountFolderPath(0) + AccountFileName;
    // The account's folder must be there before its settings file can be written into it.
    ASSERT_TRUE(QDir().mkpath(table.GetAccountFolderPath(0)));
    AccountOptions saved = FilledOptions();
    saved.deleteAfterReceive = 0;  // the user keeps the messages on the server
    ASSERT_EQ(WriteAccountSettingsFile(path, {saved, rules, dataFile}), 1);
    const QByteArray whole = ReadAll(path);

    ASSERT_EQ(Read(path), 1);
    // The caller owns the job that NewAccountInfo returns, and null means it was refused. The
    // uncut file has to give a job first, or the refusals below would prove nothing.
    std::unique_ptr<CComInfo> job(table.NewAccountInfo(0));
    ASSERT_NE(job, nullptr);
    EXPECT_TRUE(job->options == saved);
    ASSERT_EQ(recorder.count(), 0);

    // The lengths are collected and judged after the loop, so a failure gives one message instead
    // of one per byte. The loop runs downwards, which makes the first entry of a list the longest
    // cut.
    QList<qsizetype> loaded, jobsMade, jobsThatDelete;
    // Shortened a byte at a time from the end: a truncation to zero per row would make the
    // file system give back and take a block each time, which is slow on some disks.
    for (qsizetype length = whole.size() - 1; length >= 0; --length) {
        ASSERT_TRUE(QFile::resize(path, length));
        if (Read(path) == 1)
            loaded.append(length);
        job.reset(table.NewAccountInfo(0));
        if (job)
            jobsMade.append(length);
        if (job && job->options.deleteAfterReceive != 0)
            jobsThatDelete.append(length);
    }
    EXPECT_TRUE(loaded.isEmpty()) << loaded.size() << " cuts loaded, the longest " << loaded.value(0);
    EXPECT_TRUE(jobsMade.isEmpty()) << jobsMade.size() << " jobs made, the longest cut " << jobsMade.value(0);
    EXPECT_TRUE(jobsThatDelete.isEmpty())
        << jobsThatDelete.size() << " would delete, the longest cut " << jobsThatDelete.value(0);
    // Each cut is reported twice: by the settings reader, and by the job that was not made.
    ASSERT_EQ(recorder.count(), 2 * whole.size());
    EXPECT_EQ(recorder.texts().value(0), u"データファイルの内容が不正です。データは読み飛ばされます。"_s);
    // Entry 0 came from Read and entry 1 from NewAccountInfo, both for the first cut. The second
    // must name the account and mention the server.
    const QString refused = recorder.texts().value(1);
    EXPECT_TRUE(refused.contains(u"仕事"_s)) << refused.toStdString();
    EXPECT_TRUE(refused.contains(u"サーバー"_s)) << refused.toStdString();

    // The same table makes a job again once the file is whole, so a refusal is not remembered.
    WriteAll(path, whole);
    job.reset(table.NewAccountInfo(0));
    ASSERT_NE(job, nullptr);
    EXPECT_EQ(job->options.deleteAfterReceive, 0);
}

// A file that cannot be read is refused for a job as well; a missing one is a new account's.
TEST_F(AccountFileTest, AJobIsRefusedForAnUnreadableFileAndMadeWithoutOne)
{
    CAccountManeger table;
    const QString path = table.GetAccountFolderPath(0) + AccountFileName;
    std::unique_ptr<CComInfo> job(table.NewAccountInfo(0));
    ASSERT_NE(job, nullptr);
    EXPECT_TRUE(job->options == AccountOptions());
    EXPECT_EQ(recorder.count(), 0);

    // mkpath also creates the account's folder on the way. With a folder of that name in place the
    // path exists but cannot be read as a file, which must not be taken for a new account.
    ASSERT_TRUE(QDir().mkpath(path));  // a folder where the file should be
    job.reset(table.NewAccountInfo(0));
    EXPECT_EQ(job, nullptr);
    ASSERT_EQ(recorder.count(), 1);
    EXPECT_TRUE(recorder.texts().value(0).contains(u"NewAcc01"_s)) << recorder.texts().value(0).toStdString();
}

// Values the reader has to correct without refusing the file: a number of days out of range, and
// more charset fonts than it keeps.
TEST_F(AccountFileTest, OutOfRangeDaysAndExtraCharsetFonts)
{
    struct Case {
        qint32 stored;
        // Stored days from 1 to 1000 are kept and others become the default 7: 1000 stays 1000,
        // while 1001, 0 and -5 are all read as 7.
        qint32 read;
    } days[] = {{0, 7}, {1, 1}, {1000, 1000}, {1001, 7}, {-5, 7}};
    for (const Case& c : days) {
        std::map<int, QByteArray> sections = DefaultSections();
        sections[11] = Word(1) + Word(c.stored);
        WriteAll(PathOf("days.acd"), Join(sections));
        ASSERT_EQ(Read(PathOf("days.acd")), 1);
        EXPECT_EQ(options.deleteAfterDays, c.read) << c.stored;
    }

    std::map<int, QByteArray> sections = DefaultSections();
    LogFontRecord marked = FixedFontFace(0);
    marked.height = 77;
    QByteArray entries;
    // Each entry's word is its index plus one, so the entry at index 3 must come back with enabled
    // 4. A shifted or swapped entry would show another number.
    for (int i = 0; i < 6; ++i)
        entries += Word(i + 1) + FontBytes(marked);
    sections[19] = Word(1) + Word(6) + entries;
    WriteAll(PathOf("fonts.acd"), Join(sections));
    ASSERT_EQ(Read(PathOf("fonts.acd")), 1);
    EXPECT_EQ(options.charsetFonts[3].enabled, 4);
    EXPECT_EQ(options.charsetFonts[3].font.height, 77);
    EXPECT_EQ(options.smtpAuthUserId, u""_s);  // section 20 read from after the skipped entries
    // The name comes from section 21. A reader that did not step over the extra entries would look
    // for it inside a font record.
    EXPECT_EQ(options.imapTrashFolder, u"Trash"_s);
}

TEST_F(AccountFileTest, AnInvalidFileLoadsDefaultsAndStaysOnDiskUntilTheNextSave)
{
    const QString path = PathOf("bad.acd");
    // Four whole sections and seven more bytes, too few for the two words of section 5.
    const QByteArray bad = Join(DefaultSections(), 4) + QByteArray(7, 0);
    WriteAll(path, bad);
    // A value that is not the default, so the check after the failed read shows that the options
    // were reset and not just left alone.
    options.signatureTitle = u"before"_s;
    EXPECT_EQ(Read(path), 0);
    EXPECT_EQ(options.signatureTitle, u""_s);
    ASSERT_EQ(recorder.count(), 1);
    EXPECT_EQ(recorder.texts().value(0), u"データファイルの内容が不正です。データは読み飛ばされます。"_s);
    EXPECT_EQ(ReadAll(path), bad);

    ASSERT_EQ(WriteAccountSettingsFile(path, {options, rules, dataFile}), 1);
    EXPECT_EQ(Read(path), 1);
}

// A missing file, or a missing folder above it, gives 0 without a message, as there is nothing to
// report. A folder in the file's place gives 0 with a read error, worded differently from the one
// for invalid content.
TEST_F(AccountFileTest, MissingAndUnreadableFiles)
{
    EXPECT_EQ(Read(PathOf("absent.acd")), 0);
    EXPECT_EQ(Read(PathOf("no-folder/absent.acd")), 0);
    EXPECT_EQ(recorder.count(), 0);

    QDir().mkpath(PathOf("folder.acd"));
    EXPECT_EQ(Read(PathOf("folder.acd")), 0);
    ASSERT_EQ(recorder.count(), 1);
    EXPECT_EQ(recorder.texts().value(0),
              u"データファイルの読み込みでエラーが発生しました。対応するデータはデフォルト値となります。"_s);
}

TEST_F(AccountFileTest, AFailedSaveLeavesTheOldFileWhole)
{
    const QString path = PathOf("keep.acd");
    AccountOptions first = FilledOptions();
    ASSERT_EQ(WriteAccountSettingsFile(path, {first, rules, dataFile}), 1);
    const QByteArray before = ReadAll(path);

    // Makes each write operation fail until the previous hook is put back. The check in between is
    // an EXPECT, which does not leave the test, so the hook cannot stay behind for later tests.
    platform::FileFaultHook previous
        = platform::SetFileFaultHook([](platform::FileOp op, const QString&) { return op == platform::FileOp::Write; });
    AccountOptions second;
    EXPECT_EQ(WriteAccountSettingsFile(path, {second, rules, dataFile}), 0);
    platform::SetFileFaultHook(previous);
    EXPECT_EQ(recorder.texts().value(0),
              u"データファイルの書き込みでエラーが発生しました。対応するデータは保存できません。"_s);
    EXPECT_EQ(ReadAll(path), before);
    // The old file must be the only one in the folder: a failed save may not leave a partly
    // written file beside it.
    EXPECT_EQ(QDir(data.base()).entryList(QDir::Files), QStringList{u"keep.acd"_s});
}

TEST_F(AccountFileTest, ContentTooLongForTheFileIsRefusedWhole)
{
    const QString path = PathOf("long.acd");
    ASSERT_EQ(WriteAccountSettingsFile(path, {options, rules, dataFile}), 1);
    const QByteArray before = ReadAll(path);
    AccountOptions huge;
    // At two bytes a character plus the closing zero, this one field is already larger than
    // 0x3C000 (245,760) bytes, a size the validation test has refused.
    huge.ccAddresses = QString(130000, u'a');  // 260,002 bytes on its own
    EXPECT_EQ(WriteAccountSettingsFile(path, {huge, rules, dataFile}), 0);
    EXPECT_EQ(recorder.count(), 1);
    EXPECT_EQ(ReadAll(path), before);

    // The longest content that fits is written and read back.
    huge.ccAddresses = QString(100000, u'a');
    // 100,000 characters take 200,002 bytes, which leaves room for the other sections below that
    // size.
    ASSERT_EQ(WriteAccountSettingsFile(path, {huge, rules, dataFile}), 1);
    ASSERT_EQ(Read(path), 1);
    EXPECT_EQ(options.ccAddresses.size(), 100000);
}

TEST_F(AccountFileTest, NewsListInfoOfTheAccountIniFile)
{
    CAccountManeger table;
    // Starts with a value so that the check shows the date is emptied when nothing is stored yet.
    QString date = u"stale"_s;
    EXPECT_EQ(table.ReadNewsListInfo(0, &date), 0);
    EXPECT_EQ(date, u""_s);
    EXPECT_EQ(table.GetAccountIniPath(3), u""_s);  // unused slot

    QDir().mkpath(table.GetAccountFolderPath(0));
    table.WriteNewsListInfo(0, 1, u"20261214 170000"_s);
    // Slots count from 0 and folder names from 1: slot 0 is Account1, and slot 3 would be
    // Account4, the path checked at the end.
    EXPECT_EQ(table.GetAccountIniPath(0), DataFolders.accountFolder + u"Account1/korvi.aci"_s);
    EXPECT_EQ(table.ReadNewsListInfo(0, &date), 1);
    EXPECT_EQ(date, u"20261214 170000"_s);
    table.WriteNewsListInfo(3, 1, u"x"_s);  // nothing for an unused slot
    EXPECT_FALSE(QFile::exists(DataFolders.accountFolder + u"Account4/korvi.aci"_s));
}

// The default and the selected account are two separate sets of options. Each function must read
// its own set, so the two are given different values here.
TEST_F(AccountFileTest, SignatureAndFontOfTheCurrentAndTheSelectedAccount)
{
    class Templates : public AccountTableServices {
    public:
        QString ReadSignatureContent(const QString& title) override { return u"-- "_s + title; }
    } services;
    // The table now points at an object on this test's stack, so the previous services must be set
    // again before the test returns.
    AccountTableServices* previous = SetAccountTableServices(&services);
    DefaultAccountOptions.signatureTitle = u"default"_s;
    SelectedAccountOptions.signatureTitle.clear();
    // True puts two line breaks before the signature. An empty title gives no text at all, not
    // even the breaks, as the selected account shows.
    EXPECT_EQ(GetDefaultAccountSignatureText(true), u"\r\n\r\n-- default"_s);
    EXPECT_EQ(GetDefaultAccountSignatureText(false), u"-- default"_s);
    EXPECT_EQ(GetCurrentAccountSignatureText(true), u""_s);

    LogFontRecord font;
    // A marker value: without a custom font the function returns 0 and must leave the caller's
    // record as it was, so 42 is still there after the first call and replaced by -16 after the
    // second.
    font.height = 42;
    SelectedAccountOptions.useCustomFont = 1;
    SelectedAccountOptions.customFont.height = -16;
    EXPECT_EQ(GetDefaultAccountFont(&font), 0);
    EXPECT_EQ(font.height, 42);
    EXPECT_EQ(GetCurrentAccountFont(&font), 1);
    EXPECT_EQ(font.height, -16);
    DefaultAccountOptions = AccountOptions();
    SelectedAccountOptions = AccountOptions();
    SetAccountTableServices(previous);
}

}  // namespace
