/*
 * Provides sessions and lexicons for spell checking on top of Hunspell. A caller opens a session,
 * adds lexicons to it and then checks words; a lexicon is either a Hunspell dictionary or a word
 * list with accepted words and change rules. A check asks the word lists first and the
 * dictionaries after them, while suggestions come from the dictionaries alone. Sessions, loaded
 * dictionaries and the dictionary folder live in function-level statics without a lock, so calls
 * must not overlap between threads.
 */
#include "editor/spell/spell_engine.h"

#include "foundation/japanese_unicode.h"
#include "foundation/mailer_settings.h"
#include "platform/iconv_codec.h"

#include <hunspell.hxx>

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSet>

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

// At most this much of a word list file is read: a huge or damaged file gives its first words,
// never the whole memory.
constexpr qint64 kWordListReadLimit = 16 * 1024 * 1024;
// Bounds the sessions open at one time, since the slot of a closed one is used again.
constexpr int kMaxSessions = 64;
constexpr int kMaxLexicons = 64;
// Negative, so it cannot be taken for a handle, a lexicon id or a count; callers test for a result
// below 0.
constexpr int kSpellFailed = -1;

// A loaded Hunspell dictionary and the conversions to and from its encoding.
class MainDictionary {
public:
    MainDictionary(const QString& aff, const QString& dic)
        : m_hunspell(QFile::encodeName(aff).constData(), QFile::encodeName(dic).constData())
    {
        const std::string& encoding = m_hunspell.get_dict_encoding();
        // A dictionary that reports no encoding is treated as UTF-8. For an encoding other than
        // UTF-8 each word is converted on its way in and each suggestion on its way out.
        m_utf8 = encoding.empty() || QByteArray::fromStdString(encoding).compare("UTF-8", Qt::CaseInsensitive) == 0;
        if (!m_utf8)
            m_encoding = QByteArray::fromStdString(encoding);
    }

    bool Spell(const QString& word)
    {
        std::string bytes;
        // A word that cannot be encoded counts as unknown, not as an error: a Japanese word
        // checked against an ISO 8859-1 dictionary is simply not found.
        return Encode(word, bytes) && m_hunspell.spell(bytes);
    }
    QStringList Suggest(const QString& word)
    {
        std::string bytes;
        QStringList result;
        if (!Encode(word, bytes))
            return result;
        for (const std::string& suggestion : m_hunspell.suggest(bytes))
            result.append(Decode(suggestion));
        return result;
    }

private:
    // False for a word the dictionary's encoding cannot hold: no dictionary word matches it.
    bool Encode(const QString& word, std::string& out) const
    {
        if (m_utf8) {
            out = word.toStdString();
            return true;
        }
        // The target encoding comes first and the source second, the order of iconv_open; Decode
        // passes them the other way round.
        platform::IconvCodec codec(m_encoding.constData(), "UTF-8");
        if (!codec.isValid())
            return false;
        const QByteArray utf8 = word.toUtf8();
        QByteArray converted;
        int error = 0;
        // All the input must be consumed without an error. A partly converted word could otherwise
        // match a different, shorter dictionary entry.
        if (codec.convert(utf8.constData(), size_t(utf8.size()), converted, &error) != size_t(utf8.size()) || error)
            return false;
        out = converted.toStdString();
        return true;
    }
    QString Decode(const std::string& bytes) const
    {
        if (m_utf8)
            return QString::fromStdString(bytes);
        platform::IconvCodec codec("UTF-8", m_encoding.constData());
        QByteArray converted;
        int error = 0;
        if (!codec.isValid())
            return {};
        codec.convert(bytes.data(), bytes.size(), converted, &error);
        return QString::fromUtf8(converted);
    }

    Hunspell m_hunspell;
    bool m_utf8 = true;
    QByteArray m_encoding;
};

// The dictionaries stay loaded once read: a second check opens them at once.
std::map<QString, std::shared_ptr<MainDictionary>>& LoadedDictionaries()
{
    // The key is the path of the ".dic" file, so a dictionary opened with or without that ending
    // shares one entry. Lexicons hold shared pointers, and closing one leaves the entry loaded.
    static std::map<QString, std::shared_ptr<MainDictionary>> loaded;
    return loaded;
}

// When dictionary is set, the other fields stay empty and AddToLex refuses the lexicon.
struct Lexicon {
    std::shared_ptr<MainDictionary> dictionary;  // a main dictionary; else a word list
    QString file;                                // the word list's file; empty: temporary
    // Spellings as they were added; ListAccepts works out the other letter cases.
    QSet<QString> accepted;
    // From the exact spelling to its replacement. CheckWord looks here before it looks at the
    // accepted words.
    QHash<QString, QString> changes;
};

// The index in the vector is the lexicon id, and a null entry is a free slot. Closing must reset
// an entry and not erase it, or the ids behind it would shift.
struct Session {
    std::vector<std::unique_ptr<Lexicon>> lexicons;
};

// A handle is the index plus one, which leaves 0 to mean no session. The sessions are held by
// pointer, so a Session stays where it is when the vector grows.
std::vector<std::unique_ptr<Session>>& Sessions()
{
    static std::vector<std::unique_ptr<Session>> sessions;
    return sessions;
}

// The folder must end in a slash because dictionary names are appended to it directly;
// SetSpellDictionaryFolder keeps this true.
QString& DictionaryFolder()
{
    static QString folder = u"/usr/share/hunspell/"_s;
    return folder;
}

// Handle 1 is index 0. The result is nullptr for 0, for a number beyond the table and for a closed
// session, so callers need this one test.
Session* SessionOf(std::uint16_t handle)
{
    auto& sessions = Sessions();
    if (handle == 0 || handle > sessions.size())
        return nullptr;
    return sessions[handle - 1].get();
}

// Unlike session handles, lexicon ids start at 0. A closed lexicon gives nullptr, just as an id
// out of range does.
Lexicon* LexiconOf(Session& session, std::uint16_t id)
{
    if (id >= session.lexicons.size())
        return nullptr;
    return session.lexicons[id].get();
}

// Takes the first free slot before growing the table. The slot also decides the order in which
// CheckWord asks the lexicons. If the table is full, the lexicon passed in is destroyed on return.
std::int16_t AddLexicon(Session& session, std::unique_ptr<Lexicon> lexicon)
{
    for (std::size_t i = 0; i < session.lexicons.size(); ++i) {
        if (!session.lexicons[i]) {
            session.lexicons[i] = std::move(lexicon);
            return std::int16_t(i);
        }
    }
    if (session.lexicons.size() >= std::size_t(kMaxLexicons))
        return kSpellFailed;
    session.lexicons.push_back(std::move(lexicon));
    return std::int16_t(session.lexicons.size() - 1);
}

// The main dictionary's two files for a path with or without its ".dic".
bool DictionaryFiles(const QString& path, QString& aff, QString& dic)
{
    // Both "en_US" and "en_US.dic" lead to "en_US.aff" and "en_US.dic". Unless both files exist,
    // OpenLex takes the path for a word list.
    const QString base = path.endsWith(u".dic"_s) ? path.chopped(4) : path;
    aff = base + u".aff"_s;
    dic = base + u".dic"_s;
    return QFileInfo(aff).isFile() && QFileInfo(dic).isFile();
}

bool IsListWord(QStringView word)
{
    // U+FFFD is what Qt puts in place of broken UTF-8, so this test drops damaged lines. The
    // length is counted in UTF-16 units.
    return !word.isEmpty() && word.size() <= SpellWordLimit && !word.contains(u'\uFFFD') && !word.contains(u'\0');
}

// The words of a word list file, as far as it can be read: lines that are no word (too long,
// broken UTF-8, control characters) are passed over.
void ReadWordList(QFile& file, QSet<QString>& words)
{
    const QByteArray bytes = file.read(kWordListReadLimit);
    qsizetype start = 0;
    while (start < bytes.size()) {
        qsizetype end = bytes.indexOf('\n', start);
        // The last line may lack its line end. In "cat\r\ndog" the first line ends at 4 and
        // trimming removes the "\r"; the second runs to the size, 8, and start becomes 9, which
        // ends the loop.
        if (end < 0)
            end = bytes.size();
        QString word = QString::fromUtf8(bytes.constData() + start, end - start).trimmed();
        if (IsListWord(word))
            words.insert(word);
        start = end + 1;
    }
}

// The forms a lexicon word may take in a text: as written, and a capitalised or upper-case form
// of a lower-case word.
bool ListAccepts(const Lexicon& lexicon, const QString& word)
{
    if (lexicon.accepted.contains(word))
        return true;
    const QString lower = word.toLower();
    // A word already in lower case has no further form to try, so a listed "NATO" does not accept
    // "nato".
    if (lower == word)
        return false;
    const bool upper = word == word.toUpper();
    // With "linux" listed, "Linux" and "LINUX" pass but "LiNux" does not. A single capital letter
    // is covered by the upper-case test.
    const bool capitalised = word.size() > 1 && word.sliced(1) == lower.sliced(1);
    return (upper || capitalised) && lexicon.accepted.contains(lower);
}

}  // namespace

// Returns 1 to 64. The number of a closed session may be given out again, so a caller must drop
// its handle after closing.
std::int16_t SpellEng_OpenSession()
{
    auto& sessions = Sessions();
    for (std::size_t i = 0; i < sessions.size(); ++i) {
        if (!sessions[i]) {
            sessions[i] = std::make_unique<Session>();
            return std::int16_t(i + 1);
        }
    }
    if (sessions.size() >= std::size_t(kMaxSessions))
        return kSpellFailed;
    sessions.push_back(std::make_unique<Session>());
    return std::int16_t(sessions.size());
}

// The session's lexicons go with it and their ids lose their meaning. The slot itself remains,
// which keeps the other handles valid.
std::int16_t SpellEng_CloseSession(std::uint16_t session)
{
    if (!SessionOf(session))
        return kSpellFailed;
    Sessions()[session - 1].reset();
    return 0;
}

std::int16_t SpellEng_OpenLex(std::uint16_t handle, const QString& path, int /*flags*/)
{
    Session* session = SessionOf(handle);
    if (!session || path.isEmpty())
        return kSpellFailed;
    auto lexicon = std::make_unique<Lexicon>();
    QString aff;
    QString dic;
    if (DictionaryFiles(path, aff, dic)) {
        // A reference into the cache: assigning to it stores the new dictionary for later calls as
        // well, so the files are parsed on the first opening only.
        std::shared_ptr<MainDictionary>& loaded = LoadedDictionaries()[dic];
        if (!loaded)
            loaded = std::make_shared<MainDictionary>(aff, dic);
        lexicon->dictionary = loaded;
    } else {
        QFile file(path);
        if (!QFileInfo(path).isFile() || !file.open(QIODevice::ReadOnly))
            return kSpellFailed;
        lexicon->file = path;
        ReadWordList(file, lexicon->accepted);
    }
    return AddLexicon(*session, std::move(lexicon));
}

// An empty path gives a lexicon held in memory. Otherwise opening for append creates a missing
// file, keeps the content of an existing one and shows that it can be written. Words already in
// the file are not loaded; OpenLex does that.
std::int16_t SpellEng_CreateLex(std::uint16_t handle, const QString& path, int /*language*/)
{
    Session* session = SessionOf(handle);
    if (!session)
        return kSpellFailed;
    auto lexicon = std::make_unique<Lexicon>();
    if (!path.isEmpty()) {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Append))
            return kSpellFailed;
        lexicon->file = path;
    }
    return AddLexicon(*session, std::move(lexicon));
}

std::int16_t SpellEng_CloseLex(std::uint16_t handle, std::uint16_t id)
{
    Session* session = SessionOf(handle);
    if (!session || !LexiconOf(*session, id))
        return kSpellFailed;
    // Nothing needs saving here, because AddToLex writes accepted words to the file as they come.
    // The id becomes free for the next lexicon.
    session->lexicons[id].reset();
    return 0;
}

std::int16_t SpellEng_AddToLex(std::uint16_t handle, std::uint16_t id, const QString& word, int action,
                               const QString& other)
{
    Session* session = SessionOf(handle);
    Lexicon* lexicon = session ? LexiconOf(*session, id) : nullptr;
    // Hunspell dictionaries cannot be extended. A line break inside a word would make two words of
    // it when the file is read again.
    if (!lexicon || lexicon->dictionary || !IsListWord(word) || word.contains(u'\n') || word.contains(u'\r'))
        return kSpellFailed;
    if (action == SpellActionChange) {
        if (other.size() > SpellWordLimit)
            return kSpellFailed;
        // Rules are kept in memory even for a lexicon with a file. A second rule for the same word
        // replaces the first, and an empty replacement is accepted.
        lexicon->changes.insert(word, other);
        return 0;
    }
    if (action != SpellActionAccept)
        return kSpellFailed;
    // Returning here keeps the file free of a second line for the same word.
    if (lexicon->accepted.contains(word))
        return 0;
    if (!lexicon->file.isEmpty()) {
        QFile file(lexicon->file);
        if (!file.open(QIODevice::ReadWrite))
            return kSpellFailed;
        // A file whose last line has no line end gets one first, so that the word stands alone.
        if (file.size() > 0 && file.seek(file.size() - 1) && file.read(1) != "\n")
            file.write("\n");
        file.seek(file.size());
        if (file.write(word.toUtf8() + '\n') < 0)
            return kSpellFailed;
    }
    // Comes after the file work, so a failed open or write leaves the word unaccepted in memory
    // too.
    lexicon->accepted.insert(word);
    return 0;
}

// Gives 0 for an accepted word, a negative value for unusable arguments, SpellResultAutoChange
// with replacement filled in, or SpellResultSuggest for an unknown word.
std::int16_t SpellEng_CheckWord(std::uint16_t handle, const QString& word, QString& replacement)
{
    replacement.clear();
    Session* session = SessionOf(handle);
    if (!session || word.isEmpty() || word.size() > SpellWordLimit)
        return kSpellFailed;
    bool anyDictionary = false;
    // The first word list with an opinion decides, in slot order, and its change rule goes before
    // its accepted words. This is why a word can be changed even though a dictionary knows it.
    for (const auto& lexicon : session->lexicons) {
        if (!lexicon || lexicon->dictionary)
            continue;
        if (const auto change = lexicon->changes.constFind(word); change != lexicon->changes.cend()) {
            replacement = *change;
            return SpellResultAutoChange;
        }
        if (ListAccepts(*lexicon, word))
            return 0;
    }
    const auto known = [&](const QString& form) {
        for (const auto& lexicon : session->lexicons) {
            if (lexicon && lexicon->dictionary) {
                anyDictionary = true;
                if (lexicon->dictionary->Spell(form))
                    return true;
            }
        }
        return false;
    };
    // known() also sets anyDictionary, so it has to stand on the left of the "||". With no
    // dictionary open, words pass instead of the whole text being flagged.
    if (known(word) || !anyDictionary)
        return 0;
    // An abbreviation the dictionaries do not list ("e.g.") passes when each of its parts does,
    // as Hunspell's own checker splits it.
    if (word.contains(u'.')) {
        const QStringList parts = word.split(u'.', Qt::SkipEmptyParts);
        // "e.g." splits into "e" and "g", and both must be known. "wrod." leaves a single part and
        // falls through to be flagged.
        if (parts.size() > 1 && std::all_of(parts.begin(), parts.end(), known))
            return 0;
    }
    return SpellResultSuggest;
}

std::int16_t SpellEng_Suggest(std::uint16_t handle, const QString& word, int depth, QStringList& suggestions, int count)
{
    suggestions.clear();
    Session* session = SessionOf(handle);
    if (!session || word.isEmpty() || word.size() > SpellWordLimit || count < 0)
        return kSpellFailed;
    // With a count of 200 and a depth of 5 the limit is 5; a depth of 0 or less gives an empty
    // list and the result 0, which is not a failure.
    const int limit = std::min(count, std::max(depth, 0));
    for (const auto& lexicon : session->lexicons) {
        if (!lexicon || !lexicon->dictionary)
            continue;
        for (const QString& suggestion : lexicon->dictionary->Suggest(word)) {
            if (suggestions.size() >= limit)
                break;
            // Two dictionaries can offer the same word; the first one found keeps its place.
            if (!suggestions.contains(suggestion))
                suggestions.append(suggestion);
        }
    }
    return std::int16_t(suggestions.size());
}

QString SpellDictionaryFolder()
{
    return DictionaryFolder();
}

QString SetSpellDictionaryFolder(const QString& folder)
{
    // Copied before the change, so the caller can put the old folder back later. "/opt/dict" is
    // stored as "/opt/dict/".
    QString previous = DictionaryFolder();
    DictionaryFolder() = folder.endsWith(u'/') ? folder : folder + u'/';
    return previous;
}

bool SpellDictionaryExists(const QString& name)
{
    QString aff;
    QString dic;
    // An empty name is refused first, as it would otherwise look for files called just ".aff" and
    // ".dic" in the folder.
    return !name.isEmpty() && DictionaryFiles(DictionaryFolder() + name, aff, dic);
}

bool LoadSpellEngine()
{
    // One of the two dictionaries is enough, and they are looked for only once the library has
    // loaded.
    return LoadSpellEngineLibrary() && (SpellDictionaryExists(UsDicName) || SpellDictionaryExists(BrDicName));
}
