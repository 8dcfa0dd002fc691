#include "editor/keywords/keyword_sets.h"

#include "foundation/program_data_file.h"

#include <QStringView>
#include <algorithm>
#include <vector>

namespace {

// U+FF61 to U+FF9F in order.
constexpr char16_t kHalfWidthKatakana[] = u"｡｢｣､･ｦｧｨｩｪｫｬｭｮｯｰｱｲｳｴｵｶｷｸｹｺｻｼｽｾｿﾀﾁﾂﾃﾄﾅﾆﾇﾈﾉﾊﾋﾌﾍﾎﾏﾐﾑﾒﾓﾔﾕﾖﾗﾘﾙﾚﾛﾜﾝﾞﾟ";
// Symbols that only some Japanese platforms' character sets hold, so a receiver may see
// something else.
constexpr char16_t kPlatformCharacters[]
    = u"①②③④⑤⑥⑦⑧⑨⑩⑪⑫⑬⑭⑮⑯⑰⑱⑲⑳ⅠⅡⅢⅣⅤⅥⅦⅧⅨⅩ㍉㌔㌢㍍㌘㌧㌃㌶㍑㍗㌍㌦㌣㌫㍊㌻㎜㎝㎞㎎㎏㏄㎡㍻〝〟№㏍℡"
      u"㊤㊥㊦㊧㊨㈱㈲㈹㍾㍽㍼≒≡∫∮∑√⊥∠∟⊿∵∩∪";

// Each character of the list becomes a word of its own, so that every one is coloured wherever
// it stands. All of them are single UTF-16 units.
int AppendCharacterWords(KeywordSets& sets, int setIndex, QStringView characters)
{
    if (setIndex < 0 || setIndex >= kKeywordSetCount)
        return 0;
    KeywordSet& set = sets[setIndex];
    const qsizetype count = std::max(set.wordCount, 0);
    if (count > kKeywordSetCapacity || count + characters.size() > kKeywordSetCapacity)
        return 0;
    set.wordCount = static_cast<qint32>(count);
    for (const QChar c : characters)
        set.words[set.wordCount++] = QString(c);
    return 1;
}

// The words of a set that are written and copied: its count, kept within the slots.
int WordsInUse(const KeywordSet& set)
{
    return std::clamp(set.wordCount, 0, kKeywordSetCapacity);
}

class KeywordSetsDataFileSection : public DataFileSection {
public:
    qsizetype Write(DataFileWriter& out) override
    {
        const QByteArray bytes = TheKeywordManager().WriteKeywordSets();
        out.WriteBytes(bytes);
        return bytes.size();
    }
    qsizetype Read(QByteArrayView data) override { return TheKeywordManager().ReadKeywordSets(data); }
    qsizetype Measure(QByteArrayView data) const override
    {
        return MeasureForeignSection(ForeignSection::KeywordSets, data);
    }
};

}  // namespace

CKeywordManeger::CKeywordManeger()
{
    ResetKeywordSets();
}

void CKeywordManeger::ResetKeywordSets()
{
    for (int i = 0; i < kKeywordSetCount; ++i) {
        KeywordSet& set = sets_[i];
        set.wordCount = 0;
        set.colourDisplay = 1;
        set.reserved = 0;
        set.caseSensitive = 1;
        set.wholeWord = 1;
        set.colour = kKeywordSetDefaultColours[i];
    }
    AddHalfWidthKatakana(sets_, 0);
    AddPlatformCharacters(sets_, 0);
}

int CKeywordManeger::AddHalfWidthKatakana(KeywordSets& sets, int setIndex)
{
    return AppendCharacterWords(sets, setIndex, kHalfWidthKatakana);
}

int CKeywordManeger::AddPlatformCharacters(KeywordSets& sets, int setIndex)
{
    return AppendCharacterWords(sets, setIndex, kPlatformCharacters);
}

void CKeywordManeger::CopyKeywordSets(KeywordSets& destination, const KeywordSets& source)
{
    for (int i = 0; i < kKeywordSetCount; ++i) {
        const KeywordSet& from = source[i];
        KeywordSet& to = destination[i];
        to.wordCount = from.wordCount;
        to.colourDisplay = from.colourDisplay;
        to.reserved = from.reserved;
        to.caseSensitive = from.caseSensitive;
        to.wholeWord = from.wholeWord;
        to.colour = from.colour;
        const int inUse = WordsInUse(from);
        std::copy_n(from.words.begin(), inUse, to.words.begin());
    }
}

QByteArray CKeywordManeger::WriteKeywordSets() const
{
    qsizetype room = 4;
    for (const KeywordSet& set : sets_) {
        room += 6 * 4;
        for (int w = 0; w < WordsInUse(set); ++w)
            room += 2 * (set.words[w].size() + 1);
    }
    QByteArray bytes(room, Qt::Uninitialized);
    DataFileWriter out(std::span<char>(bytes.data(), bytes.size()));
    out.WriteInt32(kKeywordSetCount);
    for (const KeywordSet& set : sets_) {
        const int inUse = WordsInUse(set);
        out.WriteInt32(inUse);
        out.WriteInt32(static_cast<qint32>(set.colourDisplay));
        out.WriteInt32(static_cast<qint32>(set.reserved));
        out.WriteInt32(static_cast<qint32>(set.caseSensitive));
        out.WriteInt32(static_cast<qint32>(set.wholeWord));
        out.WriteInt32(static_cast<qint32>(set.colour));
        for (int w = 0; w < inUse; ++w)
            out.WriteString(set.words[w]);
    }
    bytes.truncate(out.Size());  // a word holding a zero unit is written up to it
    return bytes;
}

qsizetype CKeywordManeger::ReadKeywordSets(QByteArrayView data)
{
    DataFileReader in(data);
    // A count whose top bit is set reads as no sets, as the data file measures it: the file then
    // goes on right behind the count.
    const qint32 setCount = in.ReadInt32();
    if (!in.Ok())
        return 0;
    // The sets are read into a copy, so that a refused section leaves the live sets whole.
    KeywordSets read = sets_;
    const int setsRead = std::clamp(setCount, 0, kKeywordSetCount);
    for (int s = 0; s < setsRead; ++s) {
        KeywordSet& set = read[s];
        const quint32 wordCount = static_cast<quint32>(in.ReadInt32());
        set.colourDisplay = static_cast<quint32>(in.ReadInt32());
        set.reserved = static_cast<quint32>(in.ReadInt32());
        set.caseSensitive = static_cast<quint32>(in.ReadInt32());
        set.wholeWord = static_cast<quint32>(in.ReadInt32());
        set.colour = static_cast<quint32>(in.ReadInt32());
        if (!in.Ok() || wordCount > kKeywordSetCapacity)
            return 0;
        set.wordCount = static_cast<qint32>(wordCount);
        for (quint32 w = 0; w < wordCount; ++w) {
            set.words[w] = in.ReadString();
            if (!in.Ok())
                return 0;
        }
    }
    sets_ = std::move(read);
    return in.Position();
}

CKeywordManeger& TheKeywordManager()
{
    static CKeywordManeger manager;
    return manager;
}

void InstallKeywordSetsDataFileSection()
{
    static KeywordSetsDataFileSection section;
    InstallDataFileSection(ForeignSection::KeywordSets, &section);
}
