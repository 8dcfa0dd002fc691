// Long random runs of insertions and deletions (Japanese and English words, blanks, hanging and
// opening punctuation, tabs, line breaks, surrogate pairs), some of them in runs laid out once at
// their end, as replace-all lays out its replacements. After every edit (or run) the rows that the
// re-layout left in the document must equal the rows of the same text laid out from its first
// character, and the marks must still mark what they marked: each line mark and the tag-jump
// line its line (followed by line number in a model of its own), each marked string its text.

#include "editor/document/tesmo_doc.h"
#include "editor/text/buffer_edits.h"
#include "editor/view/text_layout.h"
#include "foundation/frame_settings.h"
#include "foundation/mailer_settings.h"
#include "support/modal_recorder.h"
#include "support/scoped_setting.h"

#include "document_fixture.h"

#include <gtest/gtest.h>

#include <QString>
#include <algorithm>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

using LayoutNeighbours = FakeNeighbours;

const std::u16string kPieces[] = {
    u"a",
    u"word",
    u"mail",
    u"http://example.jp/x",
    u"longerthanthewrapcolumn",
    u" ",
    u"  ",
    u"　",
    u"あ",
    u"漢字",
    u"かな",
    u"。",
    u"、",
    u"「",
    u"」",
    u"(",
    u")",
    u".",
    u",",
    u"ｱｲ",
    u"\t",
    u"\r\n",
    u"\r\n\r\n",
    u"𠮷",
    u"a𠮷b",
};

struct Settings {
    std::uint32_t wrap;
    std::uint32_t tab;
    bool wordWrap;
    bool lineBreakRules;
};

class LayoutRun {
public:
    LayoutRun(std::uint32_t seed, const Settings& settings) : random_(seed)
    {
        neighbours_.settings.wrapColumn = settings.wrap;
        neighbours_.settings.tabWidth = settings.tab;
        neighbours_.settings.options[OptionWordWrap] = settings.wordWrap;
        neighbours_.settings.options[OptionLineBreakRules] = settings.lineBreakRules;
        doc_ = CTesmoDoc::Create();
        layout_ = std::make_unique<EditorTextLayout>(*doc_);
        lineMarks_.assign(1, false);
    }

    void Run(int edits)
    {
        for (int i = 0; i < edits; ++i) {
            SCOPED_TRACE(testing::Message() << "edit " << i);
            if (doc_->markedStringCount < 3)
                MarkRandomStrings();
            if (random_() % 8 == 0)
                MarkRandomLines();
            if (random_() % 6 == 0)
                ReplaceRun();
            else
                Edit(nullptr, 0);
            CheckRows();
            CheckMarks();
            if (testing::Test::HasFailure())
                return;
        }
    }

private:
    std::uint32_t Below(std::size_t n) { return std::uint32_t(random_() % n); }

    // One insertion or deletion at or behind floor, laid out at once or left to run; returns the
    // end of what it inserted (or where it deleted).
    std::uint32_t Edit(EditRun* run, std::uint32_t floor)
    {
        const std::size_t len = text_.size();
        if (len == 0 || random_() % 100 < (len < 600 ? 62 : 40))
            return Insert(run, floor);
        return Delete(run, floor);
    }
    // Up to eight edits, each behind the one before, and the rows laid out once behind them.
    void ReplaceRun()
    {
        const std::uint32_t edits = 1 + Below(8);
        SCOPED_TRACE(testing::Message() << "a run of " << edits);
        EditRun run;
        std::uint32_t floor = BoundaryOffset();
        for (std::uint32_t i = 0; i < edits && !testing::Test::HasFailure(); ++i)
            floor = Edit(&run, floor);
        layout_->LayOutRun(run);
    }
    // A random offset at or behind floor that does not split a line break or a surrogate pair.
    std::uint32_t BoundaryOffset(std::uint32_t floor = 0)
    {
        floor = std::min<std::uint32_t>(floor, std::uint32_t(text_.size()));
        auto offset = floor + Below(text_.size() - floor + 1);
        if (offset > floor && offset < text_.size()) {
            const char16_t before = text_[offset - 1];
            if (before == u'\r' || (before >= 0xD800 && before <= 0xDBFF))
                --offset;
        }
        return offset;
    }

    // Line of offset and whether offset begins it.
    std::pair<std::size_t, bool> LineOf(std::uint32_t offset) const
    {
        const auto line = std::size_t(std::count(text_.begin(), text_.begin() + offset, u'\n'));
        const bool start = offset == 0 || (offset >= 2 && text_[offset - 2] == u'\r');
        return {line, start};
    }

    std::uint32_t Insert(EditRun* run, std::uint32_t floor)
    {
        std::u16string units;
        const std::uint32_t pieces = 1 + Below(random_() % 10 == 0 ? 40 : 6);
        for (std::uint32_t i = 0; i < pieces; ++i)
            units += kPieces[Below(std::size(kPieces))];
        const std::uint32_t offset = BoundaryOffset(floor);
        SCOPED_TRACE(testing::Message() << "insert at " << offset << " of " << text_.size());

        // The marked lines: the lines behind the insertion move down with the new line breaks;
        // a line break alone at a line start takes that line's mark to the line it pushed down.
        const auto [line, atStart] = LineOf(offset);
        const auto breaks = std::size_t(std::count(units.begin(), units.end(), u'\n'));
        const auto follow = [&](std::vector<bool>& marks) {
            marks.insert(marks.begin() + std::ptrdiff_t(line) + 1, breaks, false);
            if (units == u"\r\n" && atStart) {
                marks[line + 1] = marks[line];
                marks[line] = false;
            }
        };
        std::vector<bool> tag(lineMarks_.size(), false);
        follow(lineMarks_);
        if (tagLine_) {
            tag[*tagLine_] = true;
            follow(tag);
            tagLine_ = std::size_t(std::find(tag.begin(), tag.end(), true) - tag.begin());
        }

        text_.insert(offset, units);
        const auto n = std::uint32_t(units.size());
        if (run)
            EXPECT_TRUE(layout_->ReplaceInRun(*run, offset, 0, units.data(), n));
        else
            EXPECT_TRUE(layout_->InsertLaidOut(offset, units.data(), n).applied);
        return offset + n;
    }

    std::uint32_t Delete(EditRun* run, std::uint32_t floor)
    {
        const std::uint32_t offset = BoundaryOffset(floor);
        std::uint32_t end = offset;
        const std::uint32_t characters = random_() % 12 == 0 ? Below(300) : 1 + Below(12);
        for (std::uint32_t i = 0; i < characters; ++i)
            layout_->StepForward(end);
        const std::uint32_t count = end - offset;
        if (count == 0)
            return offset;
        SCOPED_TRACE(testing::Message() << "delete " << count << " at " << offset << " of " << text_.size());

        // The deleted line breaks take their lines' marks. From a line's start through a line
        // break the first line goes; the line then beginning there keeps its mark when the range
        // ended at its start.
        const auto [line, atStart] = LineOf(offset);
        const auto removed = std::size_t(std::count(text_.begin() + offset, text_.begin() + end, u'\n'));
        const bool endsWithBreak = count >= 2 && text_[end - 2] == u'\r';
        const auto follow = [&](std::vector<bool>& marks) {
            if (removed == 0)
                return;
            if (atStart)
                marks[line] = endsWithBreak && marks[line + removed];
            marks.erase(marks.begin() + std::ptrdiff_t(line) + 1, marks.begin() + std::ptrdiff_t(line + removed) + 1);
        };
        std::vector<bool> tag(lineMarks_.size(), false);
        follow(lineMarks_);
        if (tagLine_) {
            tag[*tagLine_] = true;
            follow(tag);
            const auto found = std::find(tag.begin(), tag.end(), true);
            tagLine_ = found == tag.end() ? std::nullopt : std::optional(std::size_t(found - tag.begin()));
        }

        text_.erase(offset, count);
        if (run)
            EXPECT_TRUE(layout_->ReplaceInRun(*run, offset, count, nullptr, 0));
        else
            EXPECT_TRUE(layout_->DeleteLaidOut(offset, count).applied);
        return offset;
    }

    // The CR before each line (-2 for the first), as the document keeps line marks.
    std::vector<std::int64_t> LineMarkOffsets() const
    {
        std::vector<std::int64_t> offsets{-2};
        for (std::size_t q = 0; q + 1 < text_.size(); ++q) {
            if (text_[q] == u'\r')
                offsets.push_back(std::int64_t(q));
        }
        return offsets;
    }

    void MarkRandomLines()
    {
        const std::vector<std::int64_t> offsets = LineMarkOffsets();
        doc_->markedLineCount = 0;
        for (std::size_t line = 0; line < offsets.size(); ++line) {
            lineMarks_[line] = doc_->markedLineCount < MarkedLineCapacity && random_() % 3 == 0;
            if (lineMarks_[line])
                doc_->markedLines[doc_->markedLineCount++] = std::uint32_t(std::int32_t(offsets[line]));
        }
        tagLine_ = Below(offsets.size());
        doc_->SetTagJumpPosition(std::int32_t(offsets[*tagLine_]));
    }

    void MarkRandomStrings()
    {
        for (int i = 0; i < 5 && !text_.empty(); ++i) {
            const std::uint32_t position = Below(text_.size());
            const std::uint32_t length = std::min<std::uint32_t>(1 + Below(6), std::uint32_t(text_.size()) - position);
            MarkedString& mark = doc_->markedStrings[doc_->markedStringCount++];
            mark.position = position;
            mark.length = length;
            mark.text.fill(0);
            std::copy_n(text_.begin() + position, length, mark.text.begin());
        }
    }

    void CheckRows()
    {
        ASSERT_EQ(doc_->TextLength(), text_.size());
        QString text;
        doc_->GetWholeText(text);
        ASSERT_EQ(text, QString::fromStdU16String(text_));
        ASSERT_EQ(doc_->LastCharPosition(), LastCharacterPosition(doc_->Text(), doc_->TextLength()));

        std::vector<std::uint32_t> starts;
        std::vector<std::uint16_t> flags;
        for (std::int32_t start = text_.empty() ? -1 : 0; start >= 0;
             start = layout_->NextRowStart(std::uint32_t(start))) {
            starts.push_back(std::uint32_t(start));
            flags.push_back(start >= 2 && text_[std::size_t(start) - 2] == u'\r' ? 1 : 0);
        }
        ASSERT_EQ(doc_->RowCount(), starts.size());
        const std::vector<std::uint32_t> laidStarts(doc_->RowStarts(), doc_->RowStarts() + doc_->RowCount());
        const std::vector<std::uint16_t> laidFlags(doc_->RowFlags(), doc_->RowFlags() + doc_->RowCount());
        ASSERT_EQ(laidStarts, starts);
        ASSERT_EQ(laidFlags, flags);
    }

    void CheckMarks()
    {
        const std::vector<std::int64_t> offsets = LineMarkOffsets();
        ASSERT_EQ(lineMarks_.size(), offsets.size());
        std::vector<std::int64_t> expected;
        for (std::size_t line = 0; line < offsets.size(); ++line) {
            if (lineMarks_[line])
                expected.push_back(offsets[line]);
        }
        std::vector<std::int64_t> marks;
        for (std::uint32_t i = 0; i < doc_->markedLineCount; ++i)
            marks.push_back(std::int32_t(doc_->markedLines[i]));
        std::sort(marks.begin(), marks.end());
        EXPECT_EQ(marks, expected);
        EXPECT_EQ(doc_->TagJumpPosition(), tagLine_ ? offsets[*tagLine_] : -1);

        for (std::uint32_t i = 0; i < doc_->markedStringCount; ++i) {
            const MarkedString& mark = doc_->markedStrings[i];
            ASSERT_LE(std::size_t(mark.position) + mark.length, text_.size());
            EXPECT_EQ(text_.substr(mark.position, mark.length), std::u16string(mark.text.data(), mark.length));
        }
    }

    LayoutNeighbours neighbours_;
    std::mt19937 random_;
    std::unique_ptr<CTesmoDoc> doc_;
    std::unique_ptr<EditorTextLayout> layout_;
    std::u16string text_;
    std::vector<bool> lineMarks_;
    std::optional<std::size_t> tagLine_;
};

TEST(TextLayoutPropertyTest, EditedRowsEqualAFreshLayout)
{
    const ScopedSetting<QString> columnOut(ColumnOutString, QString::fromUtf16(kColumnOutStringDefault));
    const ScopedSetting<QString> noLineEnd(NoLineEndStr, u"（［｛「『([{｢"_s);
    const ScopedSetting<int> settingsChanging(SettingsChangingFlag, 0);
    ModalRecorder boxes;
    const Settings settings[] = {
        {10, 4, true, true},  {16, 8, true, true},  {7, 4, true, true},    {30, 4, true, true},
        {10, 4, false, true}, {10, 3, true, false}, {12, 4, false, false},
    };
    // Fixed seeds, so that every run checks the same edits; the first found a blank left alone on
    // its row by a long word that a deletion then shortened. KORVI_LAYOUT_SEED tries others.
    std::uint32_t seed = qEnvironmentVariableIsSet("KORVI_LAYOUT_SEED")
                             ? std::uint32_t(qEnvironmentVariableIntValue("KORVI_LAYOUT_SEED"))
                             : 4029204465u - 4u;
    for (const Settings& s : settings) {
        for (int i = 0; i < 4; ++i, ++seed) {
            SCOPED_TRACE(testing::Message()
                         << "seed " << seed << " wrap " << s.wrap << " tab " << s.tab
                         << (s.wordWrap ? " word wrap" : "") << (s.lineBreakRules ? " line-break rules" : ""));
            LayoutRun(seed, s).Run(600);
            if (testing::Test::HasFailure())
                return;
        }
    }
    EXPECT_EQ(boxes.count(), 0);
}

}  // namespace
