/*
 * Checks the growing text block of the editor and the functions that insert, delete and replace
 * text in it. The block does not know how long its text is: the length is kept beside it, and the
 * edit functions take both and update both. An edit first makes room, which can move the block,
 * tell the views to rebind, or fail with a message box and leave the text as it was. Initialise
 * has to succeed before a block can hold anything. Memory failures are staged through one shared
 * flag, and a plain array serves as the model for long random runs.
 */
#include "editor/text/buffer_edits.h"
#include "editor/text/text_buffer.h"
#include "foundation/message_box.h"
#include "resources/string_ids.h"
#include "resources/string_table.h"
#include "support/modal_recorder.h"

#include <gtest/gtest.h>

#include <QString>
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace {

// Reallocation that fails while failNextAllocations is on, as an exhausted memory would.
bool failNextAllocations = false;
void* FailingReallocate(void* block, std::size_t bytes)
{
    // A null answer leaves the old block untouched, as a failing realloc does, so the buffer can
    // go on using it.
    return failNextAllocations ? nullptr : std::realloc(block, bytes);
}

// Switches the shared flag off at the end instead of restoring it, so two of these must not be
// nested.
class ScopedAllocationFailure {
public:
    ScopedAllocationFailure() { failNextAllocations = true; }
    ~ScopedAllocationFailure() { failNextAllocations = false; }
};

class RecordingViews : public TextBufferViews {
public:
    void SendUpdateHint(int hint) override { hints.push_back(hint); }
    std::vector<int> hints;
};

// A buffer with its text length, as the document keeps them.
struct BufferedText {
    // The checks are EXPECT because ASSERT contains a return and cannot stand in a constructor.
    // The reallocate function is in use from Initialise on, so a failure has to be switched on
    // after this constructor if the text is to be stored.
    explicit BufferedText(const QString& text = {}, TextBlockReallocate reallocate = nullptr) : buffer(reallocate)
    {
        EXPECT_EQ(buffer.Initialise(), 1);
        EXPECT_TRUE(Insert(0, text));
    }
    bool Insert(std::uint32_t position, const QString& text)
    {
        // The length goes in by reference and comes back grown, or unchanged when the insertion is
        // refused. The views hear of a block that may have moved.
        return InsertIntoBuffer(buffer, length, position, reinterpret_cast<const char16_t*>(text.utf16()),
                                std::uint32_t(text.size()), &views);
    }
    QString Text() const
    {
        QString text(qsizetype(length), QChar(u'\0'));
        buffer.ReadChars(reinterpret_cast<char16_t*>(text.data()), 0, length);
        return text;
    }

    CPsbManeger buffer;
    std::uint32_t length = 0;
    RecordingViews views;
};

QString TooLongText()
{
    return StringTableText(TextTooLongStringId);
}

}  // namespace

TEST(TextBuffer, GrowsToTheNextStepStrictlyAboveTheLengthPlusTwoSpareUnits)
{
    struct Row {
        const char* name;
        std::uint32_t length;
        int result;
        std::uint32_t capacity;
    };
    // The need is the length plus 2, and the capacity is the next multiple of 32768 strictly above
    // it. 32765 needs 32767 and fits; 32766 needs 32768 and grows to 65536; 65534 needs 65536 and
    // grows to 98304. A need that reaches the maximum is refused and leaves the capacity alone.
    // UINT32_MAX + 2 would wrap to 1 in 32 bits and seem to fit.
    const Row rows[] = {
        {"empty text fits", 0, CapacityEnough, 32768},
        {"last length that fits the first block", 32765, CapacityEnough, 32768},
        {"two spare units no longer fit", 32766, CapacityGrown, 65536},
        {"needed just below two steps", 65533, CapacityGrown, 65536},
        {"needed exactly two steps", 65534, CapacityGrown, 98304},
        {"longest text", TextUnitsMaximum - 3, CapacityGrown, TextUnitsMaximum},
        {"needed reaches the maximum", TextUnitsMaximum - 2, CapacityTooLong, 32768},
        {"length that would wrap round with the spare units", UINT32_MAX, CapacityTooLong, 32768},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        CPsbManeger buffer;
        EXPECT_EQ(buffer.Capacity(), 32768u);
        ASSERT_EQ(buffer.Initialise(), 1);
        EXPECT_EQ(buffer.EnsureCapacity(row.length), row.result);
        EXPECT_EQ(buffer.Capacity(), row.capacity);
        if (row.result != CapacityTooLong) {
            // The whole block is usable: its last unit can be written and read back.
            buffer.SetCharAt(row.capacity - 1, u'Z');
            EXPECT_EQ(buffer.CharAt(row.capacity - 1), u'Z');
        }
    }
}

TEST(TextBuffer, GrowthKeepsTheTextAndTheBlockNeverShrinks)
{
    BufferedText text(QStringLiteral("first line\r\nsecond"));
    const QString tail(40000, QChar(u'x'));
    ASSERT_TRUE(text.Insert(text.length, tail));
    EXPECT_EQ(text.buffer.Capacity(), 65536u);
    // The text of 18 units plus 40000 outgrows the first block, which may move. Pointers taken
    // earlier are then stale, so the views get one hint to fetch them again.
    EXPECT_EQ(text.views.hints, std::vector<int>{UpdateHintRebind});
    EXPECT_EQ(text.Text(), QStringLiteral("first line\r\nsecond") + tail);
    // A pointer taken after the rebind reaches the text.
    EXPECT_EQ(*text.buffer.PointerAt(6, 4), u'l');

    DeleteFromBuffer(text.buffer, text.length, 0, text.length);
    EXPECT_EQ(text.length, 0u);
    EXPECT_EQ(text.buffer.EnsureCapacity(10), CapacityEnough);
    EXPECT_EQ(text.buffer.Capacity(), 65536u);
    EXPECT_EQ(text.views.hints.size(), 1u);
}

TEST(TextBuffer, HoldsTheLongestTextAndRefusesOneUnitMore)
{
    ModalRecorder boxes;
    BufferedText text;
    // With its two spare units this text needs one unit less than the maximum. A single unit more
    // would reach the maximum, which is already too long.
    const QString longest(qsizetype(TextUnitsMaximum - 3), QChar(u'a'));
    ASSERT_TRUE(text.Insert(0, longest));
    EXPECT_EQ(text.length, TextUnitsMaximum - 3);
    EXPECT_EQ(boxes.count(), 0);

    text.views.hints.clear();
    EXPECT_FALSE(text.Insert(0, QStringLiteral("b")));
    EXPECT_EQ(text.length, TextUnitsMaximum - 3);
    EXPECT_EQ(text.buffer.CharAt(0), u'a');
    EXPECT_EQ(text.buffer.CharAt(TextUnitsMaximum - 3), 0) << "past the block's end";
    EXPECT_EQ(boxes.texts(), QStringList{TooLongText()});
    EXPECT_TRUE(text.views.hints.empty()) << "the block did not move";
}

TEST(TextBuffer, InsertionWhoseLengthLeavesTheUnitRangeIsRefusedAsTooLong)
{
    ModalRecorder boxes;
    CPsbManeger buffer;
    ASSERT_EQ(buffer.Initialise(), 1);
    // The length is passed in 64 bits on purpose: cut to 32 bits it would be 4 and seem to fit.
    // Null for the views is allowed when nobody has to be told.
    EXPECT_FALSE(EnsureTextRoom(buffer, std::uint64_t(UINT32_MAX) + 5, nullptr));
    EXPECT_EQ(buffer.Capacity(), 32768u);
    EXPECT_EQ(boxes.texts(), QStringList{TooLongText()});
}

TEST(TextBuffer, FailedGrowthKeepsTheTextShowsOutOfMemoryAndRebinds)
{
    ModalRecorder boxes;
    BufferedText text(QStringLiteral("kept\r\n"), &FailingReallocate);
    {
        ScopedAllocationFailure failure;
        // The direct call only reports the failure by its result. The box and the hint checked
        // below, one of each, come from the insertion, which sends the rebind even though the
        // growth failed.
        EXPECT_EQ(text.buffer.EnsureCapacity(32766), CapacityNoMemory);
        EXPECT_FALSE(text.Insert(2, QString(40000, QChar(u'x'))));
    }
    EXPECT_EQ(text.buffer.Capacity(), 32768u);
    EXPECT_EQ(text.length, 6u);
    EXPECT_EQ(text.Text(), QStringLiteral("kept\r\n"));
    EXPECT_EQ(text.views.hints, std::vector<int>{UpdateHintRebind});
    EXPECT_EQ(boxes.texts(), QStringList{QString::fromUtf16(OutOfMemoryBoxText)});

    // Once memory is back, the same insertion goes through.
    EXPECT_TRUE(text.Insert(2, QStringLiteral("xy")));
    EXPECT_EQ(text.Text(), QStringLiteral("kexypt\r\n"));
}

TEST(TextBuffer, InitialiseWithoutMemoryFailsAndTheBufferStaysSafe)
{
    ScopedAllocationFailure failure;
    // The failure is already on, so the buffer never gets a block. Reads then give 0 or null, and
    // the writes and moves below have to return without touching memory.
    CPsbManeger buffer(&FailingReallocate);
    EXPECT_EQ(buffer.Initialise(), 0);
    EXPECT_EQ(buffer.CharAt(0), 0);
    EXPECT_EQ(buffer.PointerAt(0), nullptr);
    buffer.SetCharAt(0, u'a');
    const char16_t source[] = u"abc";
    buffer.WriteChars(0, source, 3);
    buffer.OpenRange(1, 0, 2);
    // Without a block there is no room to report.
    EXPECT_EQ(buffer.EnsureCapacity(0), CapacityNoMemory);
}

TEST(TextBuffer, InsertionAndDeletionCutPositionsAndCountsAtTheTextEnd)
{
    struct Row {
        const char* name;
        bool insert;
        std::uint32_t position;
        std::uint32_t count;  // deletions only
        const char* inserted;
        const char* expected;
    };
    // The text ends at 6, so an insertion at 1000 lands at 6 and a deletion at 7 does nothing. A
    // count is cut to what is left behind the position: 3 + UINT32_MAX would wrap to 2, in front
    // of the start, so the end must not be worked out by a plain sum.
    const Row rows[] = {
        {"insert at the start moves the whole text up", true, 0, 0, "xy", "xyABCDEF"},
        {"insert in the middle", true, 3, 0, "xy", "ABCxyDEF"},
        {"insert at the end moves nothing", true, 6, 0, "xy", "ABCDEFxy"},
        {"insert past the end lands at the end", true, 1000, 0, "xy", "ABCDEFxy"},
        {"delete at the start moves the rest down", false, 0, 2, "", "CDEF"},
        {"delete in the middle", false, 2, 3, "", "ABF"},
        {"delete the last units", false, 4, 2, "", "ABCD"},
        {"delete a count past the end stops there", false, 3, 1000, "", "ABC"},
        {"delete a count that wraps round stops at the end", false, 3, UINT32_MAX, "", "ABC"},
        {"delete past the end deletes nothing", false, 7, 2, "", "ABCDEF"},
        {"delete nothing", false, 2, 0, "", "ABCDEF"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        BufferedText text(QStringLiteral("ABCDEF"));
        if (row.insert)
            ASSERT_TRUE(text.Insert(row.position, QString::fromLatin1(row.inserted)));
        else
            DeleteFromBuffer(text.buffer, text.length, row.position, row.count);
        EXPECT_EQ(text.Text(), QString::fromLatin1(row.expected));
    }
}

TEST(TextBuffer, MovesAndCopiesStopAtTheBlockEnd)
{
    CPsbManeger buffer;
    ASSERT_EQ(buffer.Initialise(), 1);
    const std::uint32_t end = buffer.Capacity();
    const char16_t source[] = u"abcde";

    // Two of the five units fit before the end and the others are dropped. Reading works the same
    // way and leaves the rest of its destination as it was.
    buffer.WriteChars(end - 2, source, 5);
    EXPECT_EQ(buffer.CharAt(end - 2), u'a');
    EXPECT_EQ(buffer.CharAt(end - 1), u'b');
    EXPECT_EQ(buffer.CharAt(end), 0);

    char16_t read[5] = {u'-', u'-', u'-', u'-', u'-'};
    buffer.ReadChars(read, end - 2, 5);
    EXPECT_EQ(QString::fromUtf16(read, 5), QStringLiteral("ab---"));

    // Opening room near the end moves only what still fits behind the target.
    buffer.WriteChars(end - 6, source, 4);
    // The last six units are abcdab here. Four units are to go up by three places, but only three
    // fit behind the target, so abc is copied over dab and the block ends in abcabc.
    buffer.OpenRange(end - 3, end - 6, 4);
    char16_t tail[6];
    buffer.ReadChars(tail, end - 6, 6);
    EXPECT_EQ(QString::fromUtf16(tail, 6), QStringLiteral("abcabc"));
    buffer.CloseRange(0, end - 1, 10);
    EXPECT_EQ(buffer.CharAt(0), u'c');

    EXPECT_EQ(buffer.PointerAt(end), nullptr);
    // A pointer cannot be cut short the way a copy can, so a range that leaves the block gives
    // null.
    EXPECT_EQ(buffer.PointerAt(end - 2, 3), nullptr);
    EXPECT_NE(buffer.PointerAt(end - 2, 2), nullptr);
    buffer.SetCharAt(end, u'z');  // ignored
}

namespace {

// The block as one flat array, moved with memmove: what every call must keep answering, wherever
// the buffer keeps its units.
class FlatBlock {
public:
    explicit FlatBlock(std::uint32_t capacity) : units(capacity, u'\0') {}
    void Grow(std::uint32_t capacity) { units.resize(capacity, u'\0'); }
    // How many of the count units from the position lie in the block: in a block of 32768, 20
    // units from 32760 give 8. Subtracting after the comparison keeps the sum of both from
    // wrapping.
    std::uint32_t Inside(std::uint32_t position, std::uint32_t count) const
    {
        const auto size = std::uint32_t(units.size());
        return position >= size ? 0 : std::min(count, size - position);
    }
    void Write(std::uint32_t position, const std::u16string& source)
    {
        const std::uint32_t count = Inside(position, std::uint32_t(source.size()));
        std::copy_n(source.begin(), count, units.begin() + position);
    }
    void Move(std::uint32_t to, std::uint32_t from, std::uint32_t count)
    {
        // The shorter of both ends decides, at the source and at the target. Source and target may
        // overlap, which memmove allows. A count of 0 can mean a place outside the array, so no
        // address is formed for it.
        count = std::min(Inside(from, count), Inside(to, count));
        if (count)
            std::memmove(units.data() + to, units.data() + from, std::size_t(count) * sizeof(char16_t));
    }
    std::u16string units;
};

std::u16string BlockOf(const CPsbManeger& buffer)
{
    // Takes the whole capacity and not just the text, since moves and writes may also change units
    // behind the text's end.
    std::u16string units(buffer.Capacity(), u'?');
    buffer.ReadChars(units.data(), 0, buffer.Capacity());
    return units;
}

// The first position where the buffer and the flat array differ, or -1: a whole block would not
// read well in a failure.
std::int64_t FirstDifference(const CPsbManeger& buffer, const std::u16string& flat)
{
    const std::u16string units = BlockOf(buffer);
    // The form with four iterators stops at the end of the shorter range. Blocks of different
    // sizes therefore count as different, with the shorter size as the position, even where their
    // shared part is equal.
    const auto differs = std::mismatch(units.begin(), units.end(), flat.begin(), flat.end());
    return differs.first == units.end() && differs.second == flat.end() ? -1 : differs.first - units.begin();
}

// Units no two writes share, so that a unit read from the wrong place shows.
std::u16string FreshUnits(std::uint32_t count, char16_t& next)
{
    std::u16string units(count, u'\0');
    for (char16_t& unit : units) {
        unit = next;
        // The counter runs on from call to call and skips 0, because 0 is also what the buffer
        // answers for places outside its block.
        next = next == 0xFFFF ? 1 : char16_t(next + 1);
    }
    return units;
}

}  // namespace

// Random calls as the document makes them (insertions and deletions at a moving caret, long runs
// at one place, pastes larger than the gap's room, growth) and as no document does (moves that do
// not end at the text's end, writes and pointers anywhere): after each, every unit of the block,
// read through every accessor, is the flat array's.
TEST(TextBuffer, EveryCallLeavesTheBlockAsTheFlatArrayWould)
{
    // A fixed seed gives the same run each time, so a failing step can be found again by its
    // number.
    std::mt19937 random(6502);
    const auto below = [&](std::uint32_t n) { return n == 0 ? 0 : std::uint32_t(random() % n); };
    char16_t next = 1;
    BufferedText text;
    FlatBlock flat(text.buffer.Capacity());
    flat.Write(0, BlockOf(text.buffer));  // the first block's units are whatever it held
    std::uint32_t caret = 0;

    for (int step = 0; step < 4000; ++step) {
        SCOPED_TRACE(step);
        const std::uint32_t capacity = text.buffer.Capacity();
        const std::uint32_t length = text.length;
        // Out of 100, 35 values insert, 30 delete, 7 only move the caret, 6 move a range, 6 write
        // at some place, 10 take pointers and 6 read single units.
        const std::uint32_t kind = below(100);
        if (kind < 35) {
            // A key at the caret, sometimes a paste, now and then larger than the gap's room.
            const std::uint32_t count = kind < 30 ? 1 + below(3) : kind < 34 ? below(5000) : 40000 + below(3000);
            const std::u16string units = FreshUnits(count, next);
            const std::uint32_t position = std::min(caret, length);
            // Room is made before the insertion and not left to it, so that the test can give the
            // grown part known values in both blocks first. Otherwise its undefined units would
            // count as differences.
            ASSERT_TRUE(EnsureTextRoom(text.buffer, std::uint64_t(length) + count, nullptr));
            if (text.buffer.Capacity() != capacity) {
                flat.Grow(text.buffer.Capacity());
                // The grown part holds no value yet: give both the same.
                const std::u16string grown = FreshUnits(text.buffer.Capacity() - capacity, next);
                text.buffer.WriteChars(capacity, grown.data(), std::uint32_t(grown.size()));
                flat.Write(capacity, grown);
            }
            ASSERT_TRUE(text.Insert(position, QString::fromStdU16String(units)));
            // The model moves its tail up before it writes, since the new units would cover that
            // tail otherwise.
            if (position < length)
                flat.Move(position + count, position, length - position);
            flat.Write(position, units);
            caret = position + count;
        } else if (kind < 65) {
            // Backspace or Delete at the caret, sometimes a whole selection.
            const std::uint32_t count = kind < 60 ? 1 + below(2) : below(length / 2 + 1);
            // Odd kinds delete forward from the caret, even ones backward: with the caret at 5 and
            // a count of 2, the deletion starts at 5 or at 3. Near the start, a backward deletion
            // begins at 0 and keeps its full count.
            const std::uint32_t position = kind % 2 ? std::min(caret, length) : (caret > count ? caret - count : 0);
            const std::uint32_t cut = std::min(count, length - std::min(position, length));
            DeleteFromBuffer(text.buffer, text.length, position, count);
            if (position < length && position + cut < length)
                flat.Move(position, position + cut, length - position - cut);
            caret = std::min(position, text.length);
        } else if (kind < 72) {
            caret = below(length + 1);
        } else if (kind < 78) {
            // A move that ends anywhere, up or down, reaching past the block now and then.
            const std::uint32_t from = below(capacity);
            const std::uint32_t to = below(capacity);
            const std::uint32_t count = below(capacity);
            // The buffer has one call for moves up and another for moves down, while the model's
            // memmove serves both. The text length stays as it is, so later edits work on whatever
            // the move left there.
            if (to >= from)
                text.buffer.OpenRange(to, from, count);
            else
                text.buffer.CloseRange(to, from, count);
            flat.Move(to, from, count);
        } else if (kind < 84) {
            const std::uint32_t position = below(capacity + 10);
            const std::u16string units = FreshUnits(below(200), next);
            text.buffer.WriteChars(position, units.data(), std::uint32_t(units.size()));
            flat.Write(position, units);
            text.buffer.SetCharAt(position / 2, u'#');
            flat.Write(position / 2, u"#");
        } else if (kind < 94) {
            // A pointer to a range anywhere, across the gap or the text's end as well.
            const std::uint32_t position = below(capacity);
            // The range is kept inside the block, because PointerAt gives null for one that leaves
            // it. A count of 0 is drawn as well and must still give a pointer.
            const std::uint32_t count = below(std::min<std::uint32_t>(capacity - position, 3000) + 1);
            const char16_t* units = std::as_const(text.buffer).PointerAt(position, count);
            ASSERT_NE(units, nullptr);
            ASSERT_EQ(std::u16string(units, count), flat.units.substr(position, count));
            char16_t* writable = text.buffer.PointerAt(position, count);
            // A unit written through the pointer has to reach the buffer itself and not a copy,
            // which the comparison after this step shows.
            if (count) {
                writable[count - 1] = u'%';
                flat.Write(position + count - 1, u"%");
            }
        } else {
            const std::uint32_t position = below(capacity);
            const TextUnits units(text.buffer);
            ASSERT_EQ(units[position], flat.units[position]);
            ASSERT_EQ(units[capacity], 0);
            ASSERT_EQ(text.buffer.CharAt(position), flat.units[position]);
        }
        ASSERT_EQ(text.buffer.Capacity(), flat.units.size());
        // Comparing the whole block is costly, so plain edits and caret moves are checked on every
        // eighth step and the rarer calls each time. The indexed reader is then sampled at every
        // 97th unit.
        if (step % 8 == 0 || kind >= 72) {
            ASSERT_EQ(FirstDifference(text.buffer, flat.units), -1) << "after a call of kind " << kind;
            const TextUnits units(text.buffer);
            for (std::uint32_t i = 0; i < capacity; i += 97)
                ASSERT_EQ(units[i], flat.units[i]) << i;
        }
    }
    // Guards the test itself: the run must have grown the block at least twice, or growth was
    // hardly tried.
    EXPECT_GT(text.buffer.Capacity(), 65536u) << "the run never grew the block";
}

// The places where a gap goes wrong most easily, each on a text whose gap was first put
// elsewhere: the first and last unit, both sides of the gap, a run longer than its room.
TEST(TextBuffer, EditsAtTheEndsAndAtTheGapsEdgesKeepTheText)
{
    struct Row {
        const char* name;
        std::uint32_t gapAt;  // an edit here first puts the gap there
        bool insert;
        std::uint32_t position;  // of the edit under test
        std::uint32_t count;     // units inserted or deleted
    };
    // The star goes in at gapAt and the gap is then behind it, so 501 is the gap's edge for a star
    // at 500. The star also makes the text one longer, which is why 1001 units are everything and
    // 490 + 11 ends right at the gap.
    const Row rows[] = {
        {"insert at the start", 500, true, 0, 3},
        {"insert at the end", 500, true, 1000, 3},
        {"insert just before the gap", 500, true, 499, 2},
        {"insert right at the gap", 500, true, 501, 2},
        {"insert just behind the gap", 500, true, 502, 2},
        {"delete the first unit", 500, false, 0, 1},
        {"delete the last unit", 500, false, 1000, 1},
        {"delete up to the gap", 500, false, 490, 11},
        {"delete from the gap on", 500, false, 501, 40},
        {"delete across the gap", 500, false, 480, 60},
        {"delete everything", 500, false, 0, 1001},
        {"insert a run longer than the gap's room", 500, true, 300, 50000},
        {"delete a run longer than the gap's room", 20, false, 100, 45000},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        QString original;
        for (int i = 0; i < 50000; ++i)
            original += QChar(u'A' + i % 26);
        // The last row is found by its name, because it alone needs a text long enough to lose
        // 45000 units. Renaming that row means changing the name here too.
        original.truncate(row.name == std::string("delete a run longer than the gap's room") ? 50000 : 1000);
        BufferedText text(original);
        ASSERT_TRUE(text.Insert(row.gapAt, QStringLiteral("*")));
        QString expected = original;
        expected.insert(row.gapAt, u'*');
        if (row.insert) {
            const QString inserted(qsizetype(row.count), QChar(u'あ'));
            ASSERT_TRUE(text.Insert(row.position, inserted));
            expected.insert(row.position, inserted);
        } else {
            DeleteFromBuffer(text.buffer, text.length, row.position, row.count);
            expected.remove(row.position, row.count);
        }
        // Copied out before a pointer is taken: one pointer over the whole text needs the units in
        // one piece, which may move the gap away from where the edit left it.
        EXPECT_EQ(text.Text(), expected);
        // Reading the whole text through one pointer gives the same units.
        EXPECT_EQ(QString::fromUtf16(text.buffer.PointerAt(0, text.length), text.length), expected);
    }
}

TEST(TextBuffer, ReplacementGivesWhatTheDeletionAndInsertionWouldAndMovesTheRestOnce)
{
    struct Row {
        const char* name;
        std::uint32_t gapAt;  // an edit here first puts the gap there
        std::uint32_t position;
        std::uint32_t count;
        qsizetype inserted;
    };
    // The star makes the text 1001 units long, so 900 + 101 ends exactly at its end, and from 990
    // only 11 of the 5000 units exist to be replaced by 3. A count of 0 or an empty insertion has
    // to work as the plain insertion or deletion. The last row also grows the block to 65536.
    const Row rows[] = {
        {"longer text in the middle", 20, 300, 100, 130},
        {"shorter text in the middle", 20, 300, 130, 100},
        {"as long, overwritten in place", 900, 300, 100, 100},
        {"the range across the gap", 500, 480, 60, 70},
        {"the range ending the text", 20, 900, 101, 40},
        {"a count past the end stops there", 20, 990, 5000, 3},
        {"nothing replaced: an insertion", 20, 10, 0, 5},
        {"nothing inserted: a deletion", 20, 10, 5, 0},
        {"the whole text", 500, 0, 1001, 40000},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        QString original;
        for (int i = 0; i < 1000; ++i)
            original += QChar(u'A' + i % 26);
        BufferedText text(original);
        ASSERT_TRUE(text.Insert(row.gapAt, QStringLiteral("*")));
        QString expected = original;
        expected.insert(row.gapAt, u'*');
        const QString inserted(row.inserted, QChar(u'漢'));
        ASSERT_TRUE(ReplaceInBuffer(text.buffer, text.length, row.position, row.count,
                                    reinterpret_cast<const char16_t*>(inserted.utf16()), std::uint32_t(inserted.size()),
                                    &text.views));
        // QString::replace cuts a count past the end as well, so it serves as the model for that
        // row too.
        expected.replace(row.position, row.count, inserted);
        EXPECT_EQ(text.length, std::uint32_t(expected.size()));
        EXPECT_EQ(text.Text(), expected);
        EXPECT_EQ(QString::fromUtf16(text.buffer.PointerAt(0, text.length), text.length), expected);
    }
}

TEST(TextBuffer, ReplacementThatCannotGrowKeepsTheReplacedText)
{
    ModalRecorder boxes;
    BufferedText text(QStringLiteral("keep this\r\n"), &FailingReallocate);
    const QString longer(40000, QChar(u'x'));
    {
        ScopedAllocationFailure failure;
        // Room has to be made before the old units are given up. Deleting first would lose the
        // four units of "keep" when the growth fails.
        EXPECT_FALSE(ReplaceInBuffer(text.buffer, text.length, 0, 4, reinterpret_cast<const char16_t*>(longer.utf16()),
                                     std::uint32_t(longer.size()), &text.views));
    }
    EXPECT_EQ(text.Text(), QStringLiteral("keep this\r\n"));
    EXPECT_EQ(boxes.texts(), QStringList{QString::fromUtf16(OutOfMemoryBoxText)});
}

TEST(TextBuffer, AnEmptyTextReadsAsEmptyAndTakesItsFirstUnits)
{
    BufferedText text;
    EXPECT_EQ(text.Text(), QString());
    // Null is kept for a range outside the block or a missing block; an empty range in a block
    // that exists has an address.
    EXPECT_NE(text.buffer.PointerAt(0, 0), nullptr);
    DeleteFromBuffer(text.buffer, text.length, 0, 5);
    EXPECT_EQ(text.length, 0u);
    ASSERT_TRUE(text.Insert(0, QStringLiteral("x")));
    // Empties the text once more, so that the next insertion starts from a used block and not from
    // a fresh one.
    DeleteFromBuffer(text.buffer, text.length, 0, 1);
    ASSERT_TRUE(text.Insert(0, QStringLiteral("yz")));
    EXPECT_EQ(text.Text(), QStringLiteral("yz"));
}
