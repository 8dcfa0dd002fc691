/*
 * Splits search expressions into words and connectives, finds the words in a text or a file, and
 * works out whether the expression holds. TokenizeKeywords and SplitAndOrWords feed
 * KeywordExpression, whose andFlags run parallel to its words and to the found flags set by
 * MarkWordsFound; Evaluate then reads those flags from the last connective back to the first word.
 * FindPatternInRange is separate from that path: it walks one pattern over a range in overlapping
 * windows and keeps its place in the caller's SearchPause. MatchNumberingPattern stands apart too
 * and measures a line's start through CountCharsOfClass.
 */
#include "foundation/keyword_search.h"

#include "foundation/char_classes.h"
#include "foundation/file_lists.h"
#include "foundation/string_lists.h"
#include "foundation/text_conversions.h"
#include "foundation/text_search.h"
#include "platform/file.h"

#include <algorithm>
#include <array>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

bool IsConnective(const QString& word, QStringView connective)
{
    return CompareNoCase(word, connective) == 0;
}

// Digits are not word characters, so "cat" in "cat5" still stands as a whole word. isLetter covers
// the letters of all scripts, kana and kanji included, which is why WholeWordAt needs its
// double-width exception.
bool IsWordChar(QChar c)
{
    return c.isLetter() || c == u'_';
}

// A pattern is word-tested only when it has a letter and nothing but letters, '_' and '\''.
bool NeedsWordTest(QStringView pattern)
{
    bool hasLetter = false;
    for (const QChar c : pattern) {
        if (c.isLetter())
            hasLetter = true;
        else if (c != u'_' && c != u'\'')
            return false;
    }
    return hasLetter;
}

// The match must lie inside the text with all of the pattern's characters, since the character
// after it is found by adding the pattern's length. The exception applies to the character before
// the match alone: a double-width letter directly after it blocks in both variants.
bool WholeWordAt(const QChar* text, qsizetype length, const QChar* match, QStringView pattern,
                 bool doubleWidthSeparates)
{
    if (!NeedsWordTest(pattern))
        return true;
    if (match > text) {
        const QChar before = match[-1];
        if (IsWordChar(before) && !(doubleWidthSeparates && IsFullWidthChar(before.unicode())))
            return false;
    }
    const QChar* after = match + pattern.size();
    return !(after < text + length && IsWordChar(*after));
}

// MarkKeywordsFound over the places below positionsEnd of a text whose words may run on to
// length. Each word is looked for on its own, so a word that shares its place with an earlier
// word of the list ("mail" and "mailbox" in "mailbox") is found as well.
void MarkWordsFound(const QChar* text, qsizetype length, qsizetype positionsEnd, const QStringList& words,
                    std::span<bool> found, bool caseSensitive)
{
    for (qsizetype j = 0; j < words.size() && j < qsizetype(found.size()); ++j) {
        const QString& word = words[j];
        if (found[size_t(j)] || word.isEmpty())
            continue;
        // A word may start at any place below positionsEnd and run past it, but not past length.
        // With positionsEnd 10 and a word of 4 characters the search ends at 13, so the last start
        // tried is 9.
        const qsizetype searchEnd = std::min(length, positionsEnd + word.size() - 1);
        if (FindInWideBuffer(text, searchEnd, word, true, caseSensitive))
            found[size_t(j)] = true;
    }
}

// The search words of an expression and the connective before each.
struct KeywordExpression {
    QStringList words;
    QList<int> andFlags;

    explicit KeywordExpression(QStringView expression)
    {
        // The limit on tokens also bounds the words kept, so the found arrays of MaxKeywordWords
        // entries have room for every index that Evaluate uses.
        TokenizeKeywords(expression, words, MaxKeywordWords);
        SplitAndOrWords(words, andFlags);
    }

    // One word, or only "or": satisfied by the caller's finding any of them.
    bool SatisfiedByAnyWord() const
    {
        // An expression without words passes here as well, so Evaluate is reached with two words
        // or more and may read found[0].
        return words.size() < 2 || std::none_of(andFlags.begin(), andFlags.end(), [](int flag) { return flag != 0; });
    }

    // The last connective decides first: a found word after "or" satisfies the expression, a
    // missing word after "and" fails it; at the first word, whether it was found.
    bool Evaluate(std::span<const bool> found) const
    {
        // There is no precedence of "and" over "or". For "a or b and c" the flags are 0, 0, 1: a
        // missing c fails the whole expression even when a was found. For "a and b or c" a found c
        // is enough, and without it both b and a are needed.
        for (qsizetype i = words.size() - 1; i >= 1; --i) {
            if (found[size_t(i)] && andFlags[i] == 0)
                return true;
            if (!found[size_t(i)] && andFlags[i] != 0)
                return false;
        }
        return found[0];
    }
};

bool InClass(QChar c, int charClass)
{
    const char16_t u = c.unicode();
    // Double-width characters go to the full-width tests and never reach the ranges below. Among
    // the other characters a letter is whatever isLetter accepts, not just A to Z.
    if (IsFullWidthChar(u)) {
        const QStringView one(&c, 1);
        switch (charClass) {
        case NumberingDigits:
            return IsSingleFullWidthDigit(one);
        case NumberingLetters:
            return IsSingleFullWidthLetter(one);
        default:
            return IsSingleFullWidthAlnum(one);
        }
    }
    switch (charClass) {
    case NumberingDigits:
        return u >= u'0' && u <= u'9';
    case NumberingLetters:
        return c.isLetter();
    default:
        return (u >= u'0' && u <= u'9') || c.isLetter();
    }
}

// -1 means that the character after '%' is no class code, and MatchNumberingPattern then compares
// the '%' itself as a literal character.
int ClassOfCode(QChar code)
{
    switch (code.unicode()) {
    case u'd':
        return NumberingDigits;
    case u'a':
        return NumberingLetters;
    case u'm':
        return NumberingLettersOrDigits;
    default:
        return -1;
    }
}

bool HasClassCode(QStringView pattern)
{
    return pattern.contains(u"%d"_s) || pattern.contains(u"%a"_s) || pattern.contains(u"%m"_s);
}

}  // namespace

int TokenizeKeywords(QStringView expression, QStringList& words, int max)
{
    words.clear();
    const qsizetype n = expression.size();
    qsizetype pos = 0;
    while (int(words.size()) < max) {
        while (pos < n && expression[pos] == u' ')
            ++pos;
        int consumed = 0;
        QString word;
        ReadQuotedToken(expression.sliced(pos), &word, &consumed);
        // The end of the expression gives an empty word too, so this is the normal way out when
        // fewer than max words are present.
        if (word.isEmpty())
            break;
        words.append(word);
        // consumed counts from pos, not from the start of the expression, because ReadQuotedToken
        // was handed the rest alone.
        pos += consumed;
    }
    return int(words.size());
}

int SplitAndOrWords(QStringList& words, QList<int>& andFlags)
{
    andFlags.clear();
    if (words.size() < 2) {
        andFlags.fill(0, words.size());
        return int(words.size());
    }
    QStringList kept{words[0]};
    andFlags.append(0);
    // The words are taken in pairs of connective and word, so a connective with nothing after it
    // is dropped: "a and" leaves just "a". In "a and b c d" the pair "c d" has no connective, and
    // the list ends as "a", "b".
    for (qsizetype i = 1; i + 1 < words.size(); i += 2) {
        const bool isAnd = IsConnective(words[i], u"and");
        if (!isAnd && !IsConnective(words[i], u"or"))
            break;
        kept.append(words[i + 1]);
        andFlags.append(isAnd ? 1 : 0);
    }
    words = kept;
    return int(words.size());
}

bool IsWholeWordAt(const QChar* text, qsizetype length, const QChar* match, QStringView pattern)
{
    return WholeWordAt(text, length, match, pattern, true);
}

bool IsWholeWordAtPlain(const QChar* text, qsizetype length, const QChar* match, QStringView pattern)
{
    return WholeWordAt(text, length, match, pattern, false);
}

const QChar* FindPatternInRange(const QChar* rangeStart, const QChar* rangeEnd, QStringView pattern, bool stopAtFirst,
                                bool caseSensitive, bool wholeWord)
{
    return FindPatternInRange(rangeStart, rangeEnd, pattern, stopAtFirst, caseSensitive, wholeWord, nullptr);
}

const QChar* FindPatternInRange(const QChar* rangeStart, const QChar* rangeEnd, QStringView pattern, bool stopAtFirst,
                                bool caseSensitive, bool wholeWord, SearchPause* pause)
{
    // A search that ends without pausing leaves the pause ready for the next search.
    const qsizetype resumeAt = pause ? pause->resumeAt : -1;
    if (pause) {
        // resumeAt was copied before this reset. With both fields cleared first, every return
        // below except the pausing one leaves the state of a finished search.
        pause->paused = false;
        pause->resumeAt = -1;
    }
    if (pattern.isEmpty() || !rangeStart || rangeEnd <= rangeStart)
        return nullptr;
    const qsizetype length = rangeEnd - rangeStart;
    const qsizetype k = pattern.size();
    // Forward: the next place to try; backward: the end the match must lie before.
    qsizetype from = stopAtFirst && resumeAt >= 0 ? std::min(resumeAt, length) : 0;
    // The resume place is clamped because the range may have become shorter during the pause; a
    // forward search resumed at or beyond the end then finds nothing instead of reading outside.
    qsizetype end = !stopAtFirst && resumeAt >= 0 ? std::min(resumeAt, length) : length;
    // Without a pause the whole rest is one piece; with one, pieces of SearchPauseEvery places.
    const qsizetype piece = pause ? SearchPauseEvery : length;
    while (from < length && end > 0) {
        // A window holds piece starting places plus the k - 1 characters that a match at the last
        // of them needs. With piece 2001 and k 5 the first forward window ends at 2005 and tries
        // the starts 0 to 2000.
        const qsizetype pieceEnd = stopAtFirst ? std::min(length, from + piece + k - 1) : end;
        const qsizetype pieceStart = stopAtFirst ? from : std::max<qsizetype>(0, end - piece - k + 1);
        const QChar* hit
            = stopAtFirst ? FindInWideBuffer(rangeStart + from, pieceEnd - from, pattern, true, caseSensitive)
                          : FindInWideBuffer(rangeStart + pieceStart, end - pieceStart, pattern, false, caseSensitive);
        if (!hit) {
            if (stopAtFirst ? pieceEnd == length : pieceStart == 0)
                return nullptr;
            // The next window overlaps this one by k - 1 characters, so a match across the border
            // is not lost and no start is tried twice. Forward, a window ending at 2005 with k 5
            // is followed by one from 2001; backward, a window starting at 7995 is followed by one
            // ending at 7999, whose last start is 7994.
            if (stopAtFirst)
                from = pieceEnd - k + 1;
            else
                end = pieceStart + k - 1;
            if (pause && pause->due && pause->due()) {
                pause->paused = true;
                pause->resumeAt = stopAtFirst ? from : end;
                return nullptr;
            }
            continue;
        }
        // The test gets the whole range, not the window, so that a letter just beyond the window's
        // edge still counts as a neighbour.
        if (!wholeWord || IsWholeWordAt(rangeStart, length, hit, pattern))
            return hit;
        // A refused match moves the search by a single place, so overlapping matches stay
        // reachable. Backward, a refusal at 40 with k 3 sets end to 42, which makes 39 the last
        // start left.
        if (stopAtFirst)
            from = hit - rangeStart + 1;
        else
            end = hit - rangeStart + k - 1;
    }
    return nullptr;
}

void MarkKeywordsFound(const QChar* text, qsizetype length, const QStringList& words, std::span<bool> found,
                       bool caseSensitive)
{
    if (text && length > 0)
        MarkWordsFound(text, length, length, words, found, caseSensitive);
}

// The connectives serve only to separate the words here; whether the other words are present is
// left to MatchKeywordExpression. matchedWord stays untouched when nothing is found.
const QChar* FindAnyKeyword(const QChar* rangeStart, qsizetype length, QStringView expression, bool stopAtFirst,
                            bool caseSensitive, QString* matchedWord)
{
    const KeywordExpression parsed(expression);
    int index = -1;
    const QChar* hit = FindFirstOfStrings(rangeStart, length,
                                          std::span<const QString>(parsed.words.data(), size_t(parsed.words.size())),
                                          &index, stopAtFirst, caseSensitive);
    if (hit && matchedWord)
        *matchedWord = parsed.words[index];
    return hit;
}

bool MatchKeywordExpression(const QChar* text, qsizetype length, QStringView expression, bool caseSensitive,
                            bool /*wholeWord*/)
{
    if (!text || length <= 0)
        return false;
    const KeywordExpression parsed(expression);
    if (parsed.SatisfiedByAnyWord())
        return true;
    std::array<bool, MaxKeywordWords> found{};
    MarkKeywordsFound(text, length, parsed.words, found, caseSensitive);
    return parsed.Evaluate(found);
}

bool MatchKeywordExpressionInFile(const QString& path, QStringView expression, bool caseSensitive, bool /*wholeWord*/)
{
    const KeywordExpression parsed(expression);
    // This comes before the file is opened, so an expression without "and" costs no file access.
    if (parsed.SatisfiedByAnyWord())
        return true;
    platform::File file;
    if (!file.open(path, platform::File::Mode::Read))
        return true;
    qsizetype longestWord = 0;
    for (const QString& word : parsed.words)
        longestWord = std::max(longestWord, word.size());

    std::array<bool, MaxKeywordWords> found{};
    const auto wordCount = size_t(parsed.words.size());
    std::vector<QChar> piece(static_cast<size_t>(KeywordFilePieceChars));
    qint64 offset = 0;
    // Reading stops early once all words are found, because Evaluate gives true for any mixture of
    // connectives then.
    while (!std::all_of(found.begin(), found.begin() + wordCount, [](bool f) { return f; })) {
        if (!file.seek(offset))
            break;
        const qint64 bytes = file.read(piece.data(), KeywordFilePieceChars * qint64(sizeof(QChar)));
        // An odd byte at the end of the file is dropped: 7 bytes read give 3 characters. A failed
        // read counts as the end, and the words found so far decide.
        const qsizetype chars = bytes > 0 ? qsizetype(bytes / qint64(sizeof(QChar))) : 0;
        if (chars == 0)
            break;
        qsizetype cut = chars;   // the places searched in this piece
        qsizetype view = chars;  // the text a word found there may run on to
        if (chars == KeywordFilePieceChars) {
            // A full piece ends after its last line end, so that no line is split. A piece with no
            // line end is searched up to where the longest word still fits, and the next piece
            // starts there, so that a word across the two is found and the walk goes on.
            const auto lastLf = std::find(piece.rbegin(), piece.rend(), QChar(u'\n'));
            if (lastLf != piece.rend()) {
                // With the last line end at index 30000 this gives 30001, so the LF belongs to
                // this piece and the next begins with the character after it.
                cut = view = qsizetype(piece.rend() - lastLf);
            } else {
                // With a longest word of 5 characters cut is 32764: a word starting at 32763 still
                // ends inside the piece, and the next piece starts at 32764.
                cut = chars - (longestWord - 1);
            }
        }
        MarkWordsFound(piece.data(), view, cut, parsed.words, found, caseSensitive);
        // The offset advances by the places searched, not by the characters read, so the
        // unsearched tail is read again. A short piece is searched whole, and the read after it
        // finds nothing and ends the loop.
        offset += qint64(cut) * qint64(sizeof(QChar));
    }
    return parsed.Evaluate(found);
}

// max limits characters, not columns: a full-width 1 followed by an ASCII 2 gives *count 2 and the
// width 3.
int CountCharsOfClass(QStringView text, int charClass, int max, int* count)
{
    int width = 0;
    int taken = 0;
    while (taken < max && taken < text.size() && InClass(text[taken], charClass)) {
        width += IsFullWidthChar(text[taken].unicode()) ? 2 : 1;
        ++taken;
    }
    if (count)
        *count = taken;
    return width;
}

// For "(%d)" and the text "(12) x" the literal gives 1 column, the code takes "12" for 2 and the
// closing parenthesis gives 1, so the result is 4. The match must begin at the first character;
// leading blanks are not skipped.
int MatchNumberingPattern(QStringView text, QStringView pattern)
{
    if (text.isEmpty() || pattern.isEmpty() || text.size() < pattern.size())
        return 0;
    if (!HasClassCode(pattern))
        return text.startsWith(pattern) ? GetDisplayWidth(pattern) : 0;
    int width = 0;
    qsizetype t = 0;
    qsizetype p = 0;
    while (p < pattern.size()) {
        const int charClass = p + 1 < pattern.size() && pattern[p] == u'%' ? ClassOfCode(pattern[p + 1]) : -1;
        if (charClass >= 0) {
            int taken = 0;
            // A code takes as many characters as it can and never gives any back: "%m%d" fails on
            // "12. a" because "%m" has taken both digits. At the limit of 6 the seventh digit must
            // match the next part of the pattern, so "%d." fails on "1234567.".
            const int classWidth = CountCharsOfClass(text.mid(t), charClass, MaxNumberingClassChars, &taken);
            if (taken == 0)
                return 0;
            width += classWidth;
            t += taken;
            p += 2;
        } else {
            if (t >= text.size() || text[t] != pattern[p])
                return 0;
            width += GetCharColumnWidth(text[t].unicode());
            ++t;
            ++p;
        }
    }
    return width;
}
