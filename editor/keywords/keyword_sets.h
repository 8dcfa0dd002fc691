#pragma once
// The five extended keyword sets: lists of words that the editing window paints in a colour of
// their own wherever they occur in the text. One manager serves the whole program; the keyword
// dialog edits a copy of its sets, and the program data file keeps them as a section. By default
// set 1 warns about characters that do not travel well in mail: the half-width katakana and the
// platform-dependent symbols.

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QtGlobal>
#include <array>

constexpr int kKeywordSetCount = 5;
constexpr int kKeywordSetCapacity = 200;

// Colour references (red in the low byte, then green, then blue) of sets 1 to 5.
constexpr std::array<quint32, kKeywordSetCount> kKeywordSetDefaultColours
    = {0xFF00FF, 0x0000FF, 0x00FF00, 0x00FFFF, 0xFFFF00};

struct KeywordSet {
    qint32 wordCount = 0;       // the first wordCount words are in use, 0 to 200
    quint32 colourDisplay = 1;  // 1: the set's words are coloured
    quint32 reserved = 0;       // kept and stored; nothing reads it
    quint32 caseSensitive = 1;
    quint32 wholeWord = 1;
    quint32 colour = 0;
    std::array<QString, kKeywordSetCapacity> words;

    bool operator==(const KeywordSet&) const = default;
};

using KeywordSets = std::array<KeywordSet, kKeywordSetCount>;

class CKeywordManeger {
public:
    CKeywordManeger();
    virtual ~CKeywordManeger() = default;

    // Every set empty with colour display, case sensitivity and whole words on and its default
    // colour; then set 1 gets the half-width katakana and the platform-dependent symbols.
    void ResetKeywordSets();

    // Append the preset words to sets[setIndex], one character per word: 1, or 0 (nothing
    // changed) for a set index of 5 or more or when the set would exceed 200 words.
    static int AddHalfWidthKatakana(KeywordSets& sets, int setIndex);
    static int AddPlatformCharacters(KeywordSets& sets, int setIndex);

    // Copies the header words and the words in use of all five sets; the slots behind each
    // set's count keep what they held.
    static void CopyKeywordSets(KeywordSets& destination, const KeywordSets& source);

    // The section of the program data file: uint32 set count (5), then per set the six header
    // words and the words in use, each as UTF-16LE units ended by a zero unit.
    QByteArray WriteKeywordSets() const;
    // Reads a section at the start of data and gives the bytes consumed. More than five sets are
    // read as five. A set of more than 200 words, a word without its zero unit or a section cut
    // short is refused whole: 0, and the sets keep what they held.
    qsizetype ReadKeywordSets(QByteArrayView data);

    KeywordSets& Sets() { return sets_; }
    const KeywordSets& Sets() const { return sets_; }

private:
    KeywordSets sets_;
};

// The program's keyword sets.
CKeywordManeger& TheKeywordManager();

// Makes the keyword sets the owner of their section of the program data file.
void InstallKeywordSetsDataFileSection();
