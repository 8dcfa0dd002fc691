// The spelling engine with Debian's own American and British dictionaries: each spells "colour"
// its way, both together accept either, and the suggestions a user is offered hold the right word.

#include "editor/spell/spell_engine.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Each test gets a fresh session from SetUp and opens the dictionaries it needs itself, so the
// order of the Open calls is part of the test.
class SpellDictionaries : public ::testing::Test {
protected:
    void SetUp() override
    {
        // This check has to come before the session is opened: a skipped test still runs TearDown,
        // which then finds session_ at -1 and closes nothing.
        if (!SpellDictionaryExists(u"en_US"_s) || !SpellDictionaryExists(u"en_GB"_s))
            GTEST_SKIP() << "hunspell-en-us and hunspell-en-gb are not installed";
        session_ = SpellEng_OpenSession();
        ASSERT_GT(session_, 0);
    }
    void TearDown() override
    {
        if (session_ > 0)
            SpellEng_CloseSession(Session());
    }
    std::uint16_t Session() const { return std::uint16_t(session_); }
    // ASSERT_GE returns without a value when it fails, so this helper has to stay void. Zero
    // counts as success, since lexicon numbers may start there.
    void Open(const QString& name) { ASSERT_GE(SpellEng_OpenLex(Session(), SpellDictionaryFolder() + name, 0), 0); }
    int Check(const QString& word)
    {
        QString replacement;
        return SpellEng_CheckWord(Session(), word, replacement);
    }
    QStringList Suggest(const QString& word)
    {
        QStringList suggestions;
        SpellEng_Suggest(Session(), word, 30, suggestions, 200);
        return suggestions;
    }

    std::int16_t session_ = -1;
};

TEST_F(SpellDictionaries, ColourIsBritish)
{
    Open(u"en_US"_s);
    EXPECT_EQ(Check(u"colour"_s), SpellResultSuggest);
    EXPECT_EQ(Check(u"color"_s), 0);
    // value(0) gives an empty string for an empty list, so a lack of suggestions fails the
    // comparison instead of reading past the end.
    EXPECT_EQ(Suggest(u"colour"_s).value(0), u"color"_s);
}

TEST_F(SpellDictionaries, ColorIsAmerican)
{
    Open(u"en_GB"_s);
    EXPECT_EQ(Check(u"colour"_s), 0);
    EXPECT_EQ(Check(u"color"_s), SpellResultSuggest);
    EXPECT_EQ(Suggest(u"color"_s).value(0), u"colour"_s);
}

TEST_F(SpellDictionaries, BothTogetherAcceptEitherAndSuggestOnce)
{
    Open(u"en_US"_s);
    Open(u"en_GB"_s);
    EXPECT_EQ(Check(u"colour"_s), 0);
    EXPECT_EQ(Check(u"color"_s), 0);
    const QStringList suggestions = Suggest(u"tset"_s);
    EXPECT_TRUE(suggestions.contains(u"test"_s)) << suggestions.join(u',').toStdString();
    // Both dictionaries know "test", so the engine has to merge their suggestions; simply joining
    // the two lists would give a count of 2.
    EXPECT_EQ(suggestions.count(u"test"_s), 1);
}

TEST_F(SpellDictionaries, TheWordsOfTheWordRules)
{
    Open(u"en_US"_s);
    // Abbreviations with their dots, hyphenated words and apostrophes as the editor cuts them.
    for (const QString& word : {u"e.g."_s, u"well-known"_s, u"it's"_s, u"This"_s})
        EXPECT_EQ(Check(word), 0) << word.toStdString();
    // Here contains() is enough: the right word must be on offer, whatever its rank, while the
    // colour tests pin the first place.
    EXPECT_TRUE(Suggest(u"Thsi"_s).contains(u"This"_s));
    EXPECT_TRUE(Suggest(u"speling"_s).contains(u"spelling"_s));
}

}  // namespace
