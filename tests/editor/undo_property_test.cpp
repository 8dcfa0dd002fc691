// Random edits, undos and redos on a document against a plain model: the text as a
// std::u16string and each store as a list of records with their removed texts, bounded the same
// way (512 records, 65,536 bytes of copies, the oldest dropped first). After every step the
// document's text and stores must match the model; and whenever one command replays every record
// an edit made, the text must be the one the edit log kept from before (undo) or after (redo) it.

#include "editor/document/tesmo_doc.h"
#include "editor/text/undo_records.h"
#include "editor/text/undo_replay.h"
#include "support/modal_recorder.h"

#include <gtest/gtest.h>

#include <QString>
#include <deque>
#include <map>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr std::size_t ModelSlots = 512;
constexpr std::size_t ModelBytes = 65536;

struct ModelRecord {
    std::uint32_t kind;
    std::uint32_t position;
    std::uint32_t length;
    std::u16string saved;  // the removed text, for the kinds that keep one
    int edit;              // which logged edit the record belongs to
};

bool KeepsText(std::uint32_t kind)
{
    return kind == 2 || kind == 3 || kind == 5 || kind == 7;
}

class ModelStore {
public:
    void Push(ModelRecord record)
    {
        if (!KeepsText(record.kind))
            record.saved.clear();
        const std::size_t needed = 2 * record.saved.size();
        if (records.size() == ModelSlots) {
            DropOldest();
            ++droppedForSlots;
        }
        while (ModelBytes - used < needed) {
            DropOldest();
            ++droppedForBytes;
        }
        used += needed;
        records.push_back(std::move(record));
    }
    void Pop()
    {
        used -= 2 * records.back().saved.size();
        records.pop_back();
    }
    void Clear()
    {
        if (!records.empty())
            lostRecords = true;
        records.clear();
        used = 0;
    }

    std::deque<ModelRecord> records;
    std::size_t used = 0;
    bool lostRecords = false;  // some record went without being replayed
    int droppedForSlots = 0;
    int droppedForBytes = 0;

private:
    void DropOldest()
    {
        used -= 2 * records.front().saved.size();
        records.pop_front();
        lostRecords = true;
    }
};

// The model's replay of the newest record of `from`; adds the records it consumed per edit.
enum class ModelStep { Nothing, Done };

ModelStep ModelReplay(std::u16string& text, ModelStore& from, ModelStore& to, std::map<int, int>& consumed)
{
    if (from.records.empty())
        return ModelStep::Nothing;
    const ModelRecord top = from.records.back();
    switch (top.kind) {
    case 1:
        to.Push({2, top.position, top.length, text.substr(top.position, top.length), top.edit});
        text.erase(top.position, top.length);
        from.Pop();
        ++consumed[top.edit];
        return ModelStep::Done;
    case 2:
        text.insert(top.position, top.saved);
        to.Push({1, top.position, top.length, {}, top.edit});
        from.Pop();
        ++consumed[top.edit];
        return ModelStep::Done;
    case 4:
    case 6:
    case 8: {
        if (from.records.size() == 1) {
            from.Clear();
            return ModelStep::Nothing;
        }
        const ModelRecord first = from.records[from.records.size() - 2];
        if (first.kind != top.kind - 1) {
            from.Pop();
            from.lostRecords = true;
            return ModelStep::Nothing;
        }
        const std::uint32_t firstKind = top.kind == 8 ? 7 : 5;
        to.Push({firstKind, top.position, top.length, text.substr(top.position, top.length), top.edit});
        text.erase(top.position, top.length);
        text.insert(first.position, first.saved);
        to.Push({firstKind + 1, first.position, first.length, {}, top.edit});
        from.Pop();
        from.Pop();
        consumed[top.edit] += 2;
        return ModelStep::Done;
    }
    default:
        return ModelStep::Nothing;
    }
}

struct Profile {
    const char* name;
    std::uint32_t seed;
    int steps;
    std::uint32_t startUnits;
    std::uint32_t maxInserted;  // units of one insertion
    std::uint32_t maxRemoved;   // units of one deletion or replaced range
    int undoPercent;            // of the steps that run undo or redo
    bool dropsForSlots;         // the run must fill all slots
    bool dropsForBytes;         // the run must fill the data area
};

class UndoPropertyRun {
public:
    explicit UndoPropertyRun(const Profile& profile) : m_profile(profile), m_random(profile.seed)
    {
        m_doc = CTesmoDoc::Create();
        m_text = RandomText(profile.startUnits);
        m_doc->BufferEdits().InsertText(0, m_text.data(), std::uint32_t(m_text.size()), false);
        m_start = m_text;
    }

    void Run()
    {
        for (int step = 0; step < m_profile.steps; ++step) {
            SCOPED_TRACE(testing::Message() << "step " << step);
            const int roll = Uniform(0, 99);
            if (roll < m_profile.undoPercent / 2)
                UndoRun();
            else if (roll < m_profile.undoPercent)
                RedoRun();
            else
                RandomEdit();
            CompareWithModel(step % 64 == 0);
            if (testing::Test::HasFailure())
                return;
        }
        // Everything the undo store still holds, backwards; then as many Redo commands forwards.
        const std::u16string end = m_text;
        m_redo.lostRecords = false;
        int undone = 0;
        while (Undo())
            ++undone;
        CompareWithModel(true);
        if (!m_undo.lostRecords) {
            EXPECT_TRUE(m_text == m_start) << "undoing everything restores the start";
        }
        const bool redoKept = !m_redo.lostRecords;
        for (int i = 0; i < undone; ++i)
            EXPECT_TRUE(Redo());
        CompareWithModel(true);
        if (redoKept) {
            EXPECT_TRUE(m_text == end) << "redoing what was undone restores the end";
        }
    }

    // How many records the bounds dropped from either store, for slots and for bytes.
    int DroppedForSlots() const { return m_undo.droppedForSlots + m_redo.droppedForSlots; }
    int DroppedForBytes() const { return m_undo.droppedForBytes + m_redo.droppedForBytes; }

private:
    int Uniform(int low, int high) { return std::uniform_int_distribution<int>(low, high)(m_random); }

    std::u16string RandomText(std::uint32_t units)
    {
        static const std::u16string pieces[] = {u"日本語", u"のテキスト",     u"abc",      u"Hello ", u"\r\n", u"𠮷",
                                                u"x",      u"漢字かな交じり", u"\r\n\r\n", u"𠮷野家"};
        std::u16string text;
        while (text.size() < units)
            text += pieces[Uniform(0, 9)];
        return text;
    }

    std::uint32_t Length() const { return std::uint32_t(m_text.size()); }

    // ---- The editing window's edits, recorded as it records them, and their model.
    int BeginEdit()
    {
        const int edit = int(m_before.size());
        m_before.push_back(m_text);
        m_recordCount.push_back(0);
        m_redo.Clear();
        m_redo.lostRecords = false;
        return edit;
    }
    void EndEdit() { m_after.push_back(m_text); }

    void Record(int edit, std::uint32_t kind, std::uint32_t position, std::uint32_t length)
    {
        const int result = m_doc->RecordEdit(m_doc->UndoStore(), kind, position, length, true);
        ASSERT_EQ(result, RecordEditStored);
        m_undo.Push({kind, position, length, m_text.substr(position, length), edit});
        ++m_recordCount[edit];
    }

    void Insert(std::uint32_t position, const std::u16string& text, bool moveCaret)
    {
        ASSERT_TRUE(m_doc->BufferEdits().InsertText(position, text.data(), std::uint32_t(text.size()), moveCaret));
        m_text.insert(position, text);
    }
    void Delete(std::uint32_t position, std::uint32_t count, bool moveCaret)
    {
        m_doc->BufferEdits().DeleteText(position, count, moveCaret);
        m_text.erase(position, count);
    }

    // One replacement: the first member before, the second after.
    void Replace(int edit, std::uint32_t firstKind)
    {
        const std::uint32_t position = std::uint32_t(Uniform(0, int(Length())));
        const std::uint32_t count = std::uint32_t(Uniform(0, int(std::min(m_profile.maxRemoved, Length() - position))));
        const std::u16string text = RandomText(std::uint32_t(Uniform(1, int(m_profile.maxInserted))));
        Record(edit, firstKind, position, count);
        Delete(position, count, false);
        Insert(position, text, true);
        Record(edit, firstKind + 1, position, std::uint32_t(text.size()));
    }

    void RandomEdit()
    {
        // Keep the text near its starting size so that long runs neither empty nor balloon it.
        const bool shrink = Length() > 2 * m_profile.startUnits + 1000;
        const int what = shrink ? 1 : Uniform(0, 9);
        const int edit = BeginEdit();
        if (what <= 3) {
            const std::uint32_t position = std::uint32_t(Uniform(0, int(Length())));
            const std::u16string text = RandomText(std::uint32_t(Uniform(1, int(m_profile.maxInserted))));
            Insert(position, text, true);
            Record(edit, UndoKindInserted, position, std::uint32_t(text.size()));
        } else if (what <= 6) {
            const std::uint32_t position = std::uint32_t(Uniform(0, int(Length())));
            const std::uint32_t count
                = std::uint32_t(Uniform(0, int(std::min(m_profile.maxRemoved, Length() - position))));
            Record(edit, UndoKindDeleted, position, count);
            Delete(position, count, true);
        } else if (what == 7) {
            Replace(edit, UndoKindReplaced);
        } else if (what == 8) {
            Replace(edit, UndoKindBoxReplaced);
        } else {
            // A reformat: one overwrite pair, then chained pairs elsewhere.
            Replace(edit, UndoKindReplaced);
            for (int n = Uniform(1, 4); n > 0; --n)
                Replace(edit, UndoKindChainReplaced);
        }
        EndEdit();
    }

    // ---- Undo and redo, in the document and in the model.
    bool Undo()
    {
        std::map<int, int> consumed;
        bool changed = false;
        for (;;) {
            const bool chained = !m_undo.records.empty() && m_undo.records.back().kind == 8;
            if (ModelReplay(m_text, m_undo, m_redo, consumed) == ModelStep::Nothing)
                break;
            changed = true;
            if (!chained)
                break;
        }
        EXPECT_EQ(UndoEdit(m_doc->BufferEdits()), changed);
        CheckAgainstLog(consumed, m_before);
        return changed;
    }

    bool Redo()
    {
        std::map<int, int> consumed;
        bool changed = false;
        while (ModelReplay(m_text, m_redo, m_undo, consumed) == ModelStep::Done) {
            changed = true;
            if (m_redo.records.empty() || m_redo.records.back().kind != 8)
                break;
        }
        EXPECT_EQ(RedoEdit(m_doc->BufferEdits()), changed);
        CheckAgainstLog(consumed, m_after);
        return changed;
    }

    void UndoRun()
    {
        for (int n = Uniform(1, 6); n > 0; --n)
            Undo();
    }
    void RedoRun()
    {
        for (int n = Uniform(1, 6); n > 0; --n)
            Redo();
    }

    // One command that replayed all of an edit's records leaves the logged text.
    void CheckAgainstLog(const std::map<int, int>& consumed, const std::vector<std::u16string>& log)
    {
        if (consumed.size() != 1)
            return;
        const auto [edit, count] = *consumed.begin();
        if (count == m_recordCount[edit]) {
            EXPECT_TRUE(m_text == log[edit]) << "edit " << edit;
        }
    }

    void CompareWithModel(bool withCopies)
    {
        QString text;
        m_doc->GetWholeText(text);
        ASSERT_TRUE(std::u16string_view(reinterpret_cast<const char16_t*>(text.utf16()), text.size()) == m_text)
            << "the document's text differs from the model's";
        CompareStore(m_doc->UndoStore(), m_undo, "undo", withCopies);
        CompareStore(m_doc->RedoStore(), m_redo, "redo", withCopies);
    }

    static void CompareStore(const CTesmoRD& store, const ModelStore& model, const char* name, bool withCopies)
    {
        ASSERT_EQ(std::size_t(store.Count()), model.records.size()) << name;
        ASSERT_EQ(store.DataUsed(), model.used) << name;
        for (int i = 0; i < store.Count(); ++i) {
            const UndoRecord& record = store.At(i);
            const ModelRecord& expected = model.records[std::size_t(i)];
            ASSERT_EQ(record.kind, expected.kind) << name << " record " << i;
            ASSERT_EQ(record.position, expected.position) << name << " record " << i;
            ASSERT_EQ(record.length, expected.length) << name << " record " << i;
            if (withCopies && KeepsText(record.kind)) {
                ASSERT_TRUE(std::u16string_view(store.DataOf(record), record.length) == expected.saved)
                    << name << " copy of record " << i;
            }
        }
    }

    Profile m_profile;
    std::mt19937 m_random;
    std::unique_ptr<CTesmoDoc> m_doc;
    std::u16string m_text;
    std::u16string m_start;
    ModelStore m_undo;
    ModelStore m_redo;
    // The edit log: the text before and after each edit, and how many records it made.
    std::vector<std::u16string> m_before;
    std::vector<std::u16string> m_after;
    std::vector<int> m_recordCount;
};

TEST(UndoProperty, RandomEditsUndosAndRedosMatchTheModel)
{
    const Profile profiles[] = {
        {"short mixed", 1, 300, 200, 12, 10, 40, false, false},
        {"short mixed", 2, 300, 200, 12, 10, 40, false, false},
        {"short mixed", 3, 300, 50, 6, 6, 50, false, false},
        {"short mixed", 0x5eed, 300, 500, 30, 40, 30, false, false},
        {"undo-heavy", 77, 400, 300, 20, 20, 70, false, false},
        // More records than the store has slots.
        {"many small edits", 11, 1500, 500, 4, 4, 15, true, false},
        {"many small edits", 12, 1500, 500, 4, 4, 25, true, false},
        // Copies larger than the area holds at once.
        {"large deletions", 21, 300, 30000, 6000, 6000, 40, false, true},
        {"large deletions", 22, 300, 30000, 3000, 9000, 30, false, true},
    };
    ModalRecorder boxes;
    for (const Profile& profile : profiles) {
        SCOPED_TRACE(testing::Message() << profile.name << ", seed " << profile.seed);
        UndoPropertyRun run(profile);
        run.Run();
        if (HasFailure())
            return;
        if (profile.dropsForSlots) {
            EXPECT_GT(run.DroppedForSlots(), 0) << "the run never filled the slots";
        }
        if (profile.dropsForBytes) {
            EXPECT_GT(run.DroppedForBytes(), 0) << "the run never filled the data area";
        }
    }
    EXPECT_EQ(boxes.count(), 0) << "no single copy exceeds the area";
}

}  // namespace
