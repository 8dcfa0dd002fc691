/*
 * Checks the sorting helpers for text lists, parallel arrays and index lists: the order itself,
 * both directions, the entry limit and use from two threads. The sorts rearrange the container
 * passed in, while arrays of keys stay as they were. A refused sort beeps through a replaceable
 * platform function, so BeepCounter swaps in CountBeep, which adds to the shared beeps counter.
 */
#include "foundation/sorting.h"

#include "platform/beep.h"

#include <QStringList>
#include <atomic>
#include <gtest/gtest.h>
#include <thread>
#include <vector>

using namespace Qt::Literals::StringLiterals;

namespace {

std::atomic<int> beeps{0};

void CountBeep()
{
    ++beeps;
}

// Counts refusal beeps for one test and puts the previous sound back.
class BeepCounter {
public:
    // Installing returns the function set before, which the destructor puts back even when the
    // test leaves early. The count restarts at 0 for each guard.
    BeepCounter() : previous_(platform::SetRefusalBeep(&CountBeep)) { beeps = 0; }
    ~BeepCounter() { platform::SetRefusalBeep(previous_); }
    BeepCounter(const BeepCounter&) = delete;
    BeepCounter& operator=(const BeepCounter&) = delete;

private:
    platform::RefusalBeepFunction previous_;
};

// Works on a copy, so a row's input can be sorted again in the other direction.
QStringList Sorted(QStringList texts, bool ascending)
{
    SortStringArrayByIndex(texts, ascending);
    return texts;
}

}  // namespace

TEST(SortStringArrayByIndex, FoldsOnlyAsciiCapitalsToSmallLetters)
{
    // Capitals compare as small letters, so '_' (0x5F) falls before every letter and '[' (0x5B)
    // too; full-width letters keep their own values.
    struct Row {
        const char* name;
        QStringList input;
        QStringList ascending;
    } rows[] = {
        {"capitals as small letters", {u"b"_s, u"C"_s, u"a"_s}, {u"a"_s, u"b"_s, u"C"_s}},
        {"underscore before letters", {u"B"_s, u"_"_s, u"a"_s}, {u"_"_s, u"a"_s, u"B"_s}},
        {"bracket before letters", {u"z"_s, u"["_s, u"A"_s}, {u"["_s, u"A"_s, u"z"_s}},
        {"prefix first", {u"abc"_s, u"AB"_s, u"a"_s}, {u"a"_s, u"AB"_s, u"abc"_s}},
        {"full width not folded", {u"ａ"_s, u"Ｂ"_s, u"Ａ"_s}, {u"Ａ"_s, u"Ｂ"_s, u"ａ"_s}},
        {"digits before letters", {u"x1"_s, u"X0"_s, u"9"_s}, {u"9"_s, u"X0"_s, u"x1"_s}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(Sorted(row.input, true), row.ascending);
        // An exact reverse can be expected only because no row holds two texts that are equal
        // after folding.
        QStringList descending = row.ascending;
        ReverseStringArray(descending);
        EXPECT_EQ(Sorted(row.input, false), descending);
    }
}

TEST(SortStringArrayByIndex, EqualTextsInAnyCaseStayTogether)
{
    const QStringList sorted = Sorted({u"b"_s, u"A"_s, u"a"_s}, true);
    ASSERT_EQ(sorted.size(), 3);
    // The order of "A" and "a" between themselves is left open, hence the comparison in small
    // letters.
    EXPECT_EQ(sorted[0].toLower(), u"a"_s);
    EXPECT_EQ(sorted[1].toLower(), u"a"_s);
    EXPECT_EQ(sorted[2], u"b"_s);
}

TEST(SortStringArrayByIndex2, ParallelArraysFollowTheTexts)
{
    QStringList names{u"carol"_s, u"Alice"_s, u"bob"_s};
    QStringList addresses{u"c@x"_s, u"a@x"_s, u"b@x"_s};
    std::vector<uchar> kinds{3, 1, 2};
    QStringList notes{u"third"_s, u"first"_s, u"second"_s};
    // The names decide the order and the rest follow by position: carol moves from 0 to 2 and
    // takes c@x, 3 and third along.
    SortStringArrayByIndex2(names, true, addresses, kinds, notes);
    EXPECT_EQ(names, QStringList({u"Alice"_s, u"bob"_s, u"carol"_s}));
    EXPECT_EQ(addresses, QStringList({u"a@x"_s, u"b@x"_s, u"c@x"_s}));
    EXPECT_EQ(kinds, (std::vector<uchar>{1, 2, 3}));
    EXPECT_EQ(notes, QStringList({u"first"_s, u"second"_s, u"third"_s}));

    // A parallel array that is too short is left alone, the others still follow.
    QStringList shortList{u"only"_s};
    SortStringArrayByIndex2(names, false, addresses, {}, shortList);
    EXPECT_EQ(names, QStringList({u"carol"_s, u"bob"_s, u"Alice"_s}));
    EXPECT_EQ(addresses, QStringList({u"c@x"_s, u"b@x"_s, u"a@x"_s}));
    EXPECT_EQ(shortList, QStringList({u"only"_s}));
}

TEST(SortStringsByKeys, TextsTakeTheOrderOfTheirKeysAndTheKeysStay)
{
    QStringList texts{u"ten"_s, u"minus"_s, u"big"_s, u"zero"_s};
    // -5 must count as signed; read as unsigned it would land after 2000000000.
    const std::vector<int> keys{10, -5, 2000000000, 0};
    SortStringsByIntKeys(texts, keys, true);
    EXPECT_EQ(texts, QStringList({u"minus"_s, u"zero"_s, u"ten"_s, u"big"_s}));
    EXPECT_EQ(keys, (std::vector<int>{10, -5, 2000000000, 0}));

    QStringList wide{u"2^32"_s, u"-1"_s, u"0"_s};
    // Cut to 32 bits, 2^32 would become 0 and tie with the third key. The cast comes before the
    // shift because a 32-bit int cannot be shifted by 32.
    const std::vector<qint64> wideKeys{qint64(1) << 32, -1, 0};
    SortStringsByInt64Keys(wide, wideKeys, false);
    EXPECT_EQ(wide, QStringList({u"2^32"_s, u"0"_s, u"-1"_s}));
}

TEST(SortByNumericValue, LeadingDigitsAreTheKeyAndNoDigitsCountZero)
{
    QStringList texts{u"10"_s, u"9"_s, u"x"_s};
    SortByNumericValue(texts, true);
    EXPECT_EQ(texts, QStringList({u"x"_s, u"9"_s, u"10"_s}));

    // The keys are 12, -3, 7 and 100: reading skips the leading blank, takes the sign and stops at
    // the first non-digit.
    QStringList mixed{u"12abc"_s, u"-3"_s, u" 7"_s, u"100"_s};
    SortByNumericValue(mixed, false);
    EXPECT_EQ(mixed, QStringList({u"100"_s, u"12abc"_s, u" 7"_s, u"-3"_s}));
}

TEST(SortIndex, OrdersIndexesBySignedKeys)
{
    const std::vector<qint64> wideKeys{qint64(1) << 32, 0, -1};
    std::vector<int> index{0, 1, 2};
    SortIndexByInt64(index, wideKeys, true);
    EXPECT_EQ(index, (std::vector<int>{2, 1, 0}));
    SortIndexByInt64(index, wideKeys, false);
    EXPECT_EQ(index, (std::vector<int>{0, 1, 2}));

    // Only the entries given are sorted, and they may name any key.
    const std::vector<int> keys{5, -7, 3, 9};
    // Names three of the four keys, 9, 5 and -7, so ascending order gives 1, 0, 3. Index 2 never
    // enters.
    std::vector<int> some{3, 0, 1};
    SortIndexByInt(some, keys, true);
    EXPECT_EQ(some, (std::vector<int>{1, 0, 3}));
}

TEST(SortStringArrayByIndex, MoreThanTheLimitIsRefusedWithABeep)
{
    BeepCounter counter;
    QStringList texts;
    texts.reserve(MaxSortEntries + 1);
    // Runs from the limit down to 0, one entry too many, in descending order so that a sort would
    // show. Padding to 7 digits makes text order equal number order.
    for (qsizetype i = MaxSortEntries; i >= 0; --i)
        texts.append(QString::number(i).rightJustified(7, u'0'));
    const QStringList before = texts;

    SortStringArrayByIndex(texts, true);
    EXPECT_EQ(beeps, 1);
    EXPECT_EQ(texts, before);

    texts.removeLast();  // the limit itself is sorted
    SortStringArrayByIndex(texts, true);
    EXPECT_EQ(beeps, 1);
    EXPECT_EQ(texts.first(), u"0000001"_s);
    EXPECT_EQ(texts.last(), u"0500000"_s);
    EXPECT_TRUE(std::is_sorted(texts.begin(), texts.end()));
}

TEST(SortStringsByKeys, SortsOnTwoThreadsAtOnceKeepTheirOwnKeysAndDirection)
{
    // Two sorts in opposite directions over different keys; a context shared between them makes
    // one sort by the other's keys or direction.
    constexpr int n = 2000;
    auto run = [](bool ascending, int seed, bool* ok) {
        *ok = true;
        for (int round = 0; round < 200 && *ok; ++round) {
            QStringList texts;
            std::vector<int> keys;
            for (int i = 0; i < n; ++i) {
                // 7919 shares no factor with 2000, so a round's keys are 0 to 1999, each once, and
                // position i must hold i or n - 1 - i. Seed and round only shift the sequence:
                // seed 1, round 0 begins 729, 648.
                const int key = (i * 7919 + seed * 104729 + round) % n;
                keys.push_back(key);
                texts.append(QString::number(key));
            }
            SortStringsByIntKeys(texts, keys, ascending);
            for (int i = 0; i < n && *ok; ++i)
                *ok = texts[i].toInt() == (ascending ? i : n - 1 - i);
            SortStringArrayByIndex(texts, ascending);
            for (int i = 1; i < n && *ok; ++i)
                *ok = ascending ? texts[i - 1] <= texts[i] : texts[i - 1] >= texts[i];
        }
    };
    bool upOk = false;
    bool downOk = false;
    std::thread up(run, true, 1, &upOk);
    std::thread down(run, false, 2, &downOk);
    // Both joins come before the checks, so each thread's last write to its flag is finished and
    // visible.
    up.join();
    down.join();
    EXPECT_TRUE(upOk);
    EXPECT_TRUE(downOk);
}
