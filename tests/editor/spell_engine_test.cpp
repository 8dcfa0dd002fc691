// The spelling engine over a small Hunspell dictionary of the test's own: the result bits, the
// temporary and the user lexicons, suggestions cut by the depth, and word list files that are
// broken, huge or missing.

#include "editor/spell/spell_engine.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <utility>

using namespace Qt::StringLiterals;

namespace {

// The file is closed and its bytes flushed when the local QFile goes out of scope, so the engine
// can open it as soon as this returns.
void WriteFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(file.write(bytes), bytes.size());
}

// A file that cannot be opened gives the same empty array as an empty file, so a test that cares
// about the difference has to check for existence itself.
QByteArray ReadFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The fixture writes its dictionary into a temporary folder and opens it before each test, so
// results do not depend on what is installed. Tests reach other files through Path(), which keeps
// them inside that folder.
class SpellEngineTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir_.isValid());
        // A dictionary in Latin-1, so that words pass through a conversion.
        WriteFile(Path(u"mini.aff"_s), "SET ISO8859-1\nTRY esianrtolcdugmphbyfvkwz'\n");
        // The leading 9 is the number of words that follow. \xEF is the single Latin-1 byte of
        // "ï", in line with the SET line of the .aff file; the escape ends there because "v" is
        // not a hex digit.
        WriteFile(Path(u"mini.dic"_s), "9\nthis\nis\na\ntest\nof\nthe\nspelling\ngood\nna\xEFve\n");
        session_ = SpellEng_OpenSession();
        ASSERT_GT(session_, 0);
        // The name is given without an extension and stands for the .aff and .dic pair.
        // FailuresAreNegative relies on this first lexicon having the number 0.
        ASSERT_GE(SpellEng_OpenLex(Session(), Path(u"mini"_s), 0), 0);
    }
    void TearDown() override { SpellEng_CloseSession(Session()); }

    QString Path(const QString& name) const { return dir_.filePath(name); }
    std::uint16_t Session() const { return std::uint16_t(session_); }
    int Check(const QString& word)
    {
        QString replacement;
        return SpellEng_CheckWord(Session(), word, replacement);
    }

    // The folder is deleted with the fixture object, which happens after TearDown has closed the
    // session that uses its files.
    QTemporaryDir dir_;
    std::int16_t session_ = -1;
};

TEST_F(SpellEngineTest, ResultBitsOfTheCheck)
{
    // The cast would turn a negative failure code into a large lexicon number, -1 into 65535, so
    // it is the AddToLex assertions below that show whether creating worked.
    const std::uint16_t temporary = std::uint16_t(SpellEng_CreateLex(Session(), QString(), SpellLanguageEnglish));
    ASSERT_EQ(SpellEng_AddToLex(Session(), temporary, u"Korvi"_s, SpellActionAccept, QString()), 0);
    ASSERT_EQ(SpellEng_AddToLex(Session(), temporary, u"tset"_s, SpellActionChange, u"tést"_s), 0);
    // Each row is a word and the exact result expected, 0 meaning accepted. The last word has a
    // Cyrillic "ё", which Latin-1 cannot express: it has to come out as unknown, neither as an
    // error nor as a match for "test" after a lossy conversion.
    const struct {
        const char* name;
        QString word;
        int result;
    } rows[] = {
        {"dictionary word", u"spelling"_s, 0},
        {"capitalised dictionary word", u"This"_s, 0},
        {"word outside Latin-1 of the dictionary's code", u"naïve"_s, 0},
        {"unknown word", u"speling"_s, SpellResultSuggest},
        {"ignored for all", u"Korvi"_s, 0},
        {"changed for all", u"tset"_s, SpellResultAutoChange},
        {"a word the dictionary's code cannot hold", u"tёst"_s, SpellResultSuggest},
    };
    // The row name goes into the message because a failing EXPECT in a loop would otherwise not
    // say which word it was about.
    for (const auto& row : rows)
        EXPECT_EQ(Check(row.word), row.result) << row.name;
    QString replacement;
    ASSERT_EQ(SpellEng_CheckWord(Session(), u"tset"_s, replacement), SpellResultAutoChange);
    // The replacement comes back as it was given, not through a code page.
    EXPECT_EQ(replacement, u"tést"_s);
    // Once the lexicon is gone, so are its words.
    ASSERT_EQ(SpellEng_CloseLex(Session(), temporary), 0);
    // The same word gave 0 in the table above, so its acceptance came from the lexicon just
    // closed. The second close then shows that a used-up lexicon number is an error and not
    // silently ignored.
    EXPECT_EQ(Check(u"Korvi"_s), SpellResultSuggest);
    EXPECT_LT(SpellEng_CloseLex(Session(), temporary), 0);
}

TEST_F(SpellEngineTest, FailuresAreNegative)
{
    QString replacement;
    QStringList suggestions;
    // 999 stands for a session that this test never opened. The calls with it use otherwise
    // ordinary arguments, so the session number is what gets refused.
    EXPECT_LT(SpellEng_CheckWord(999, u"test"_s, replacement), 0);
    // A word of 81 letters and an empty word are errors, which callers must keep apart from a
    // misspelling: those report SpellResultSuggest.
    EXPECT_LT(SpellEng_CheckWord(Session(), QString(81, u'a'), replacement), 0);
    EXPECT_LT(SpellEng_CheckWord(Session(), QString(), replacement), 0);
    EXPECT_LT(SpellEng_Suggest(999, u"tst"_s, 30, suggestions, 10), 0);
    // Neither name exists in the folder. The first has the extension of a user word list, the
    // second is a bare dictionary name, so both ways of opening are covered; opening does not
    // create a file, which is left to SpellEng_CreateLex.
    EXPECT_LT(SpellEng_OpenLex(Session(), Path(u"missing.tlx"_s), 0), 0);
    EXPECT_LT(SpellEng_OpenLex(Session(), Path(u"missing"_s), 0), 0);
    EXPECT_LT(SpellEng_CloseSession(999), 0);
    // A main dictionary takes no words; a word with a line end would break the file's lines.
    const std::uint16_t list = std::uint16_t(SpellEng_CreateLex(Session(), Path(u"u.tlx"_s), SpellLanguageEnglish));
    EXPECT_LT(SpellEng_AddToLex(Session(), 0, u"word"_s, SpellActionAccept, QString()), 0);
    EXPECT_LT(SpellEng_AddToLex(Session(), list, u"two\nlines"_s, SpellActionAccept, QString()), 0);
    EXPECT_LT(SpellEng_AddToLex(Session(), list, u"word"_s, 0, QString()), 0);
    // The refused words must leave no trace in the file, not even a first half such as "two" or an
    // empty line.
    EXPECT_EQ(ReadFile(Path(u"u.tlx"_s)), QByteArray());
}

TEST_F(SpellEngineTest, SuggestionsAreCutToTheDepth)
{
    QStringList suggestions;
    ASSERT_GT(SpellEng_Suggest(Session(), u"Thsi"_s, 30, suggestions, 200), 0);
    EXPECT_EQ(suggestions.value(0), u"This"_s);
    // The copy is needed because the next call reuses the list. That call must replace the old
    // content: appended to it, the result could not equal the first entry of the full list.
    const QStringList all = suggestions;
    EXPECT_EQ(SpellEng_Suggest(Session(), u"Thsi"_s, 1, suggestions, 200), 1);
    EXPECT_EQ(suggestions, all.first(1));
    // A limit of zero in either place is a valid request for nothing, with the result 0 and not a
    // negative error.
    EXPECT_EQ(SpellEng_Suggest(Session(), u"Thsi"_s, 30, suggestions, 0), 0);
    EXPECT_EQ(SpellEng_Suggest(Session(), u"Thsi"_s, 0, suggestions, 200), 0);
    // Latin-1 suggestions come back as text.
    ASSERT_GT(SpellEng_Suggest(Session(), u"naive"_s, 30, suggestions, 200), 0);
    EXPECT_TRUE(suggestions.contains(u"naïve"_s)) << suggestions.join(u',').toStdString();
}

TEST_F(SpellEngineTest, UserDictionaryKeepsItsWordsInUtf8)
{
    const QString path = Path(u"userdic.tlx"_s);
    // Opening fails while the file is missing, so the first use of a user dictionary goes through
    // CreateLex, and later sessions can open what it left behind.
    EXPECT_LT(SpellEng_OpenLex(Session(), path, 0), 0);
    const std::int16_t created = SpellEng_CreateLex(Session(), path, SpellLanguageEnglish);
    ASSERT_GE(created, 0);
    ASSERT_TRUE(QFile::exists(path));
    ASSERT_EQ(SpellEng_AddToLex(Session(), std::uint16_t(created), u"speling"_s, SpellActionAccept, QString()), 0);
    ASSERT_EQ(SpellEng_AddToLex(Session(), std::uint16_t(created), u"Zoë"_s, SpellActionAccept, QString()), 0);
    // A word already there is not written twice.
    ASSERT_EQ(SpellEng_AddToLex(Session(), std::uint16_t(created), u"speling"_s, SpellActionAccept, QString()), 0);
    // The comparison is on raw bytes: one word per line, each ended by a bare LF, in the order
    // added. "ë" is U+00EB and takes the two bytes C3 AB in UTF-8, where the Latin-1 of the main
    // dictionary would use one.
    EXPECT_EQ(ReadFile(path), "speling\nZo\xC3\xAB\n");
    // Case works in one direction. The lower-case entry "speling" also covers "Speling" and
    // "SPELING", but the capitalised entry "Zoë" does not cover "zoë", as fits a name.
    EXPECT_EQ(Check(u"Speling"_s), 0);
    EXPECT_EQ(Check(u"SPELING"_s), 0);
    EXPECT_EQ(Check(u"zoë"_s), SpellResultSuggest);
    ASSERT_EQ(SpellEng_CloseLex(Session(), std::uint16_t(created)), 0);
    EXPECT_EQ(Check(u"speling"_s), SpellResultSuggest);

    // Opened again in a new session, as the next check does.
    const std::int16_t next = SpellEng_OpenSession();
    ASSERT_GT(next, 0);
    // This time the main dictionary is named by its .dic file; SetUp uses the bare name. Both
    // forms must open, and the fixture's own session is still open beside this one.
    ASSERT_GE(SpellEng_OpenLex(std::uint16_t(next), Path(u"mini.dic"_s), 0), 0);
    ASSERT_GE(SpellEng_OpenLex(std::uint16_t(next), path, 0), 0);
    QString replacement;
    EXPECT_EQ(SpellEng_CheckWord(std::uint16_t(next), u"speling"_s, replacement), 0);
    EXPECT_EQ(SpellEng_CheckWord(std::uint16_t(next), u"Zoë"_s, replacement), 0);
    EXPECT_EQ(SpellEng_CloseSession(std::uint16_t(next)), 0);
}

TEST_F(SpellEngineTest, DamagedUserDictionaryIsReadAsFarAsItGoes)
{
    const QString path = Path(u"damaged.tlx"_s);
    // CR LF lines, broken UTF-8, a NUL, an overlong line, and a last word without its line end.
    WriteFile(path, "first\r\n\xFF\xFEjunk\nbad\0word\n" + QByteArray(500, 'x') + "\nsecond\nlast");
    const std::int16_t lexicon = SpellEng_OpenLex(Session(), path, 0);
    ASSERT_GE(lexicon, 0);
    EXPECT_EQ(Check(u"first"_s), 0);
    EXPECT_EQ(Check(u"second"_s), 0);
    EXPECT_EQ(Check(u"last"_s), 0);
    // FF and FE cannot occur in valid UTF-8. The line that starts with them must not be taken in
    // as the bare word "junk", and it must not stop the reading of "second" and "last" after it.
    EXPECT_EQ(Check(u"junk"_s), SpellResultSuggest);
    // A word added after a last line without its end stands on a line of its own.
    ASSERT_EQ(SpellEng_AddToLex(Session(), std::uint16_t(lexicon), u"added"_s, SpellActionAccept, QString()), 0);
    EXPECT_TRUE(ReadFile(path).endsWith("\nlast\nadded\n"));
}

TEST_F(SpellEngineTest, HugeUserDictionaryGivesItsFirstWords)
{
    const QString path = Path(u"huge.tlx"_s);
    {
        // The inner block closes the file, so that buffered bytes reach the disk before its size
        // is read and the engine opens it.
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("early\n");
        // "filler\n" has 7 bytes, so the block holds 1048576 / 7 = 149796 lines, or 1048572 bytes.
        // A hundred blocks make 104857200 bytes, which clears the 100000000 asserted below.
        const QByteArray block = QByteArray("filler\n").repeated(1024 * 1024 / 7);
        for (int i = 0; i < 100; ++i)
            ASSERT_EQ(file.write(block), block.size());
        file.write("late\n");
    }
    ASSERT_GE(QFileInfo(path).size(), 100LL * 1000 * 1000);
    ASSERT_GE(SpellEng_OpenLex(Session(), path, 0), 0);
    EXPECT_EQ(Check(u"early"_s), 0);
    // The word "late" at the end is deliberately not looked up: the test asks for the first words
    // of a huge file and leaves open how far the engine reads.
    EXPECT_EQ(Check(u"filler"_s), 0);
}

TEST(SpellEngine, NoDictionaryFolderMeansNoEngine)
{
    QTemporaryDir empty;
    // The folder is a setting shared by the whole process. The previous one is kept and put back
    // at the end, and the checks between are EXPECTs, so a failure still reaches the line that
    // restores it.
    const QString previous = SetSpellDictionaryFolder(empty.path());
    EXPECT_FALSE(SpellDictionaryExists(u"en_US"_s));
    EXPECT_FALSE(LoadSpellEngine());
    SetSpellDictionaryFolder(previous);
}

}  // namespace
