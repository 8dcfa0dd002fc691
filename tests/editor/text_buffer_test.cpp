#include "editor/text/buffer_edits.h"
#include "editor/text/text_buffer.h"
#include "foundation/message_box.h"
#include "resources/string_ids.h"
#include "resources/string_table.h"
#include "support/modal_recorder.h"

#include <gtest/gtest.h>

#include <QString>
#include <cstdlib>
#include <vector>

namespace {

// Reallocation that fails while failNextAllocations is on, as an exhausted memory would.
bool failNextAllocations = false;
void* FailingReallocate(void* block, std::size_t bytes)
{
    return failNextAllocations ? nullptr : std::realloc(block, bytes);
}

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
    explicit BufferedText(const QString& text = {}, TextBlockReallocate reallocate = nullptr) : buffer(reallocate)
    {
        EXPECT_EQ(buffer.Initialise(), 1);
        EXPECT_TRUE(Insert(0, text));
    }
    bool Insert(std::uint32_t position, const QString& text)
    {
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

    buffer.WriteChars(end - 2, source, 5);
    EXPECT_EQ(buffer.CharAt(end - 2), u'a');
    EXPECT_EQ(buffer.CharAt(end - 1), u'b');
    EXPECT_EQ(buffer.CharAt(end), 0);

    char16_t read[5] = {u'-', u'-', u'-', u'-', u'-'};
    buffer.ReadChars(read, end - 2, 5);
    EXPECT_EQ(QString::fromUtf16(read, 5), QStringLiteral("ab---"));

    // Opening room near the end moves only what still fits behind the target.
    buffer.WriteChars(end - 6, source, 4);
    buffer.OpenRange(end - 3, end - 6, 4);
    char16_t tail[6];
    buffer.ReadChars(tail, end - 6, 6);
    EXPECT_EQ(QString::fromUtf16(tail, 6), QStringLiteral("abcabc"));
    buffer.CloseRange(0, end - 1, 10);
    EXPECT_EQ(buffer.CharAt(0), u'c');

    EXPECT_EQ(buffer.PointerAt(end), nullptr);
    EXPECT_EQ(buffer.PointerAt(end - 2, 3), nullptr);
    EXPECT_NE(buffer.PointerAt(end - 2, 2), nullptr);
    buffer.SetCharAt(end, u'z');  // ignored
}
