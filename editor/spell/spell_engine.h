#pragma once
// The spelling engine: sessions that hold lexicons, a word check and suggestions, with Hunspell
// and its dictionaries doing the checking. A lexicon is one of three kinds: a main dictionary
// (a path naming a Hunspell ".aff"/".dic" pair), a word list file (the user dictionary: UTF-8
// words, one a line) or a temporary list that lives in memory. Words pass in and out as UTF-16;
// each main dictionary converts them to its own encoding, so nothing is lost to a code page.
//
// Results are 16-bit: a negative one is a failure. Interface thread only.

#include <QString>
#include <QStringList>

#include <cstdint>

// The language code a created lexicon is given.
inline constexpr int SpellLanguageEnglish = 24941;
// What SpellEng_AddToLex does with the word: take it as correct, or change it into the other word.
inline constexpr int SpellActionAccept = 105;
inline constexpr int SpellActionChange = 97;
// The result bits of SpellEng_CheckWord.
inline constexpr int SpellResultSuggest = 1;            // flagged; suggestions are asked for
inline constexpr int SpellResultAutoChange = 2;         // changed into the replacement at once
inline constexpr int SpellResultConditionalChange = 4;  // shown with the replacement alone
inline constexpr int SpellResultCapitalization = 8;     // shown with suggestions
inline constexpr int SpellResultDoubledWord = 16;       // shown with suggestions
// A lexicon id that names none.
inline constexpr std::uint16_t SpellNoLexicon = 65535;
// The longest word (in units) the engine takes; a longer one is refused.
inline constexpr int SpellWordLimit = 80;

std::int16_t SpellEng_OpenSession();
std::int16_t SpellEng_CloseSession(std::uint16_t session);
// Opens a main dictionary (path without extension, or the ".dic" file) or a word list file;
// fails for a file that does not exist. flags is 0.
std::int16_t SpellEng_OpenLex(std::uint16_t session, const QString& path, int flags);
// A new empty word list file at path (an existing one is kept as it is), or a temporary lexicon
// for an empty path.
std::int16_t SpellEng_CreateLex(std::uint16_t session, const QString& path, int language);
std::int16_t SpellEng_CloseLex(std::uint16_t session, std::uint16_t lexicon);
// Adds the word to a word list (a file's list is written through at once); a main dictionary
// takes no words.
std::int16_t SpellEng_AddToLex(std::uint16_t session, std::uint16_t lexicon, const QString& word, int action,
                               const QString& other);
// 0 when a lexicon accepts the word; SpellResultAutoChange with the replacement when a lexicon
// changes it; SpellResultSuggest when no dictionary knows it.
std::int16_t SpellEng_CheckWord(std::uint16_t session, const QString& word, QString& replacement);
// Up to count suggestions, the dictionaries' best first, cut to depth; the number given.
std::int16_t SpellEng_Suggest(std::uint16_t session, const QString& word, int depth, QStringList& suggestions,
                              int count);

// Where the main dictionaries lie (ends with '/'); Debian's Hunspell folder unless set. Returns
// the previous folder.
QString SpellDictionaryFolder();
QString SetSpellDictionaryFolder(const QString& folder);
// The dictionary of that name in the folder: both of its files are there.
bool SpellDictionaryExists(const QString& name);
// The engine can check: its library loads and at least one of the configured dictionaries is
// there. Loaded once, at first use; it stays loaded.
bool LoadSpellEngine();
