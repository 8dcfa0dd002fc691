// The editing window's geometry, caret, selection, binding and sizing.

#include "editor/view/tesmo_ev_window.h"

#include "document_fixture.h"
#include "extensions/macro_flags.h"
#include "foundation/frame_settings.h"

#include <QCoreApplication>
#include <QScrollBar>

#include <gtest/gtest.h>

namespace {

using namespace Qt::Literals::StringLiterals;

class RecordingHost : public EditorViewHost {
public:
    bool WrapsAtWindowWidth() const override { return true; }
    void CaretMoved(const TextCell& caret) override { moves.push_back(caret); }
    void ShowCharacterCount() override { ++counts; }
    void PostPluginEvent(int account, int event) override { events.emplace_back(account, event); }
    std::vector<TextCell> moves;
    int counts = 0;
    std::vector<std::pair<int, int>> events;
};

// The view's part in a settings reload: it hands the document's hints to its editing window.
class ForwardingView : public DocumentView {
public:
    explicit ForwardingView(CTesmoEV& window) : m_window(window) {}
    DocumentViewKind ViewKind() const override { return DocumentViewKind::TesmoView; }
    void OnUpdate(CTesmoDoc&, int hint, quintptr arg) override { m_window.OnUpdate(hint, arg); }

private:
    CTesmoEV& m_window;
};

class EditorWindowTest : public DocumentTest {
protected:
    std::unique_ptr<CTesmoEV> Open(const QString& text, EditorViewHost* host = nullptr)
    {
        doc_ = CTesmoDoc::Create();
        EXPECT_TRUE(doc_);
        SetText(*doc_, text);
        auto window = std::make_unique<CTesmoEV>(*doc_, host);
        window->resize(640, 480);
        window->BindDocumentState(true);
        return window;
    }
    std::uint32_t OffsetAt(const CTesmoEV& window, QPoint point)
    {
        const TextCell cell = window.PointToColumnRow(point);
        int beyond = 0;
        std::uint32_t offset = window.OffsetFromColumnRow(cell.column, cell.row, &beyond, false);
        if (beyond != 0)
            window.StepForward(offset);
        return offset;
    }

    FakeNeighbours neighbours_;
    std::unique_ptr<CTesmoDoc> doc_;
};

TEST_F(EditorWindowTest, EmptyDocumentHasNoRowsAndTheCaretAtTheOrigin)
{
    auto window = Open(QString());
    EXPECT_EQ(doc_->RowCount(), 0u);
    EXPECT_EQ(window->Caret().column, 0);
    EXPECT_EQ(window->Caret().row, 0);
    EXPECT_EQ(window->CaretOffset(), 0u);
    EXPECT_FALSE(window->SelectionActive());
}

TEST_F(EditorWindowTest, MarginsAndCellsConvertToPixelsAndBack)
{
    const ScopedSetting<int> left{LeftMarginLM, 254};
    const ScopedSetting<int> top{TopMarginLM, 600};  // outside 0..500: the default
    auto window = Open(u"abc"_s);
    const int dpi = window->logicalDpiY();
    EXPECT_EQ(window->TextOrigin(), QPoint(254 * dpi / 254, 15 * dpi / 254));
    const int cw = window->CharWidth();
    const int rh = window->RowHeight();
    for (const TextCell cell : {TextCell{0, 0}, TextCell{3, 0}, TextCell{7, 1}}) {
        const QPoint at = window->ColumnRowToPoint(cell);
        const TextCell back = window->PointToColumnRow(at + QPoint(cw / 2, rh / 2));
        EXPECT_EQ(back.column, cell.column);
        EXPECT_EQ(back.row, std::min(cell.row, int(doc_->RowCount())));
    }
    EXPECT_EQ(window->ColumnFromX(-5), 0);
    EXPECT_EQ(window->ColumnFromX(cw * 1000), window->MaxColumn());
}

TEST_F(EditorWindowTest, ClickOnTheRightHalfOfAWideCharacterLandsBehindIt)
{
    auto window = Open(u"日本語のメール\r\n𠮷野家"_s);
    const int cw = window->CharWidth();
    const int rh = window->RowHeight();
    const QPoint origin = window->TextOrigin();
    // 本 covers columns 2 and 3.
    EXPECT_EQ(OffsetAt(*window, origin + QPoint(2 * cw + 1, 1)), 1u);
    EXPECT_EQ(OffsetAt(*window, origin + QPoint(3 * cw + 1, 1)), 2u);
    // 𠮷 is one character of two units on columns 0 and 1 of the second row.
    EXPECT_EQ(OffsetAt(*window, origin + QPoint(1, rh + 1)), 9u);
    EXPECT_EQ(OffsetAt(*window, origin + QPoint(cw + 1, rh + 1)), 11u);
    // Behind the row's end the caret stands behind its last character, before the CR LF.
    EXPECT_EQ(OffsetAt(*window, origin + QPoint(40 * cw, 1)), 7u);
}

TEST_F(EditorWindowTest, SelectionCoversAnchorToOneBeforeTheMovingEnd)
{
    auto window = Open(u"お世話になっております。\r\n山田です。"_s);
    window->SelectFromTo({2, 0}, {8, 0});
    ASSERT_TRUE(window->SelectionActive());
    EXPECT_EQ(window->SelectionStart(), 1u);
    EXPECT_EQ(window->SelectionEnd(), 3u);
    EXPECT_FALSE(window->CaretShown());
    // Extending backwards past the anchor flips the range.
    window->ExtendSelection(0, true, true);
    EXPECT_EQ(window->SelectionStart(), 0u);
    EXPECT_EQ(window->SelectionEnd(), 0u);
    // Back at the anchor the selection ends and the caret shows again.
    window->ExtendSelection(1, true, true);
    EXPECT_FALSE(window->SelectionActive());
    EXPECT_TRUE(window->CaretShown());

    window->SelectFromTo({0, 0}, {0, 1});
    window->SetSelectionMode(true);
    window->CancelSelection(true);
    EXPECT_FALSE(window->SelectionActive());
    EXPECT_FALSE(window->SelectionMode());
    EXPECT_EQ(window->SelectionKind(), SelectionCharacters);
    EXPECT_TRUE(window->CaretShown());
}

TEST_F(EditorWindowTest, CaretFarDownScrollsItIntoView)
{
    QString text;
    for (int i = 0; i < 300; ++i)
        text += u"行 "_s + QString::number(i) + u"\r\n"_s;
    auto window = Open(text);
    ASSERT_GT(window->VisibleRows(), 0);
    window->SetCaret(2, 250, true, false);
    EXPECT_LE(window->TopRow(), 250);
    EXPECT_GT(window->TopRow() + window->VisibleRows(), 250);
    EXPECT_EQ(window->verticalScrollBar()->value(), window->TopRow());
    // Without scrolling the top row stays.
    const int top = window->TopRow();
    window->SetCaret(0, 0, true, true);
    EXPECT_EQ(window->TopRow(), top);
}

TEST_F(EditorWindowTest, RebindingKeepsTheTopLineAndTheCaretOffset)
{
    QString text;
    for (int i = 0; i < 100; ++i)
        text += u"これは折り返しの試験のための長い行です。"_s + QString::number(i) + u"\r\n"_s;
    auto window = Open(text);
    window->show();
    // The caret on line 50, which is the top line: both stay visible at any wrap column.
    window->SetCaret(0, 99, true, false);
    const std::uint32_t caretOffset = std::uint32_t(text.indexOf(u"行です。50"_s));
    TextCell cell;
    window->ColumnRowOfOffset(caretOffset, cell);
    window->SetCaret(cell.column, cell.row, true, false);
    ASSERT_EQ(window->TopRow(), cell.row);
    const std::uint32_t topOffset = window->RowStartOffset(std::uint32_t(window->TopRow()));

    neighbours_.settings.wrapColumn = 20;
    doc_->ReloadEditorSettings(0, true);
    window->BindDocumentState(true);
    EXPECT_EQ(window->WrapColumn(), 20u);
    EXPECT_EQ(window->CaretOffset(), caretOffset);
    EXPECT_EQ(window->RowStartOffset(std::uint32_t(window->TopRow())), window->RowStartOf(topOffset));
    EXPECT_FALSE(window->SelectionActive());
}

TEST_F(EditorWindowTest, SizeGivesVisibleRowsAndColumnsAndTheWindowWrapColumn)
{
    RecordingHost host;
    neighbours_.request.plainFileSource = 1;  // a plain text file: wrapping may follow the width
    auto window = Open(u"本文の一行目です。\r\n二行目です。"_s, &host);
    ASSERT_TRUE(doc_->IsPlainFileDocument());
    ForwardingView view(*window);
    doc_->AddView(&view);
    window->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    window->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    const QPoint origin = window->TextOrigin();
    window->resize(origin.x() + 60 * window->CharWidth(), origin.y() + 10 * window->RowHeight());
    window->show();
    QCoreApplication::processEvents();
    EXPECT_EQ(window->VisibleColumns(), 60);
    EXPECT_EQ(window->VisibleRows(), 10);
    EXPECT_EQ(window->WrapColumn(), 55u);
    // 60 columns fit: the window wrap column is 55, and the document lays out to it.
    EXPECT_EQ(window->GetWindowWrapColumn(), 55u);
    EXPECT_EQ(doc_->WindowWrapColumn(), 55u);
    EXPECT_FALSE(host.moves.empty());
    // Too narrow: no window wrap column, and the document keeps its own.
    window->resize(origin.x() + 14 * window->CharWidth(), window->height());
    QCoreApplication::processEvents();
    EXPECT_EQ(window->GetWindowWrapColumn(), 0u);
    EXPECT_EQ(doc_->WindowWrapColumn(), 55u);
    // The range holds the columns that fit, before the five spare ones come off.
    const struct {
        int fit;
        std::uint32_t wrap;
    } widths[] = {{100, 95}, {15, 10}, {19, 14}, {255, 250}, {256, 0}, {300, 0}};
    for (const auto& w : widths) {
        window->resize(origin.x() + w.fit * window->CharWidth(), window->height());
        QCoreApplication::processEvents();
        EXPECT_EQ(window->GetWindowWrapColumn(), w.wrap) << w.fit;
    }
    doc_->RemoveView(&view);
}

TEST_F(EditorWindowTest, TextChangeShowsTheCountAndTellsThePlugIns)
{
    const ScopedSetting<int> count{DispCurCharCount, 1};
    RecordingHost host;
    auto window = Open(u"本文"_s, &host);
    host.events.clear();
    host.counts = 0;
    window->InsertLaidOut(2, u"です", 2);
    EXPECT_EQ(host.counts, 1);
    ASSERT_EQ(host.events.size(), 1u);
    EXPECT_EQ(host.events[0], std::make_pair(doc_->GetEditAccountIndex(), EditorPluginEventTextChanged));
    // A macro being recorded keeps the count as it is.
    TheMacroRecordingFlags().recording = true;
    window->InsertLaidOut(0, u"x", 1);
    TheMacroRecordingFlags().recording = false;
    EXPECT_EQ(host.counts, 1);
    EXPECT_EQ(host.events.size(), 2u);
}

}  // namespace

TEST_F(EditorWindowTest, SmallQueriesAnswerForTheCaretTheRowsAndTheText)
{
    const ScopedSetting<QString> noEnd{NoLineEndStr, u"（(「"_s};
    auto window = Open(u"一行目（括弧\r\n二行目(x\r\n三"_s);
    window->show();
    QCoreApplication::processEvents();

    // The caret at the text's end and back, and its pixel position.
    window->MoveCaretToTextStartOrEnd(false);
    EXPECT_EQ(window->Caret().row, 2);
    EXPECT_EQ(window->Caret().column, 2) << "behind the full-width 三";
    QPoint pixel;
    window->GetCaretPixel(pixel);
    EXPECT_EQ(pixel, window->ColumnRowToPoint(window->Caret()));
    window->MoveCaretToTextStartOrEnd(true);
    EXPECT_EQ(window->CaretOffset(), 0u);

    // A character that may not end a row hangs two columns when full-width, one when half-width;
    // a CR is two wide; any other character does not hang.
    EXPECT_EQ(window->GetHangingCharWidth(3), 2);   // （
    EXPECT_EQ(window->GetHangingCharWidth(0), 0);   // 一
    EXPECT_EQ(window->GetHangingCharWidth(11), 1);  // (
    EXPECT_EQ(window->GetHangingCharWidth(6), 0);   // CR, not in the list
    EXPECT_EQ(window->GetHangingCharWidth(100), 0);

    // Rows past the count are not visible; the column is held against the widest one.
    const int rows = int(doc_->RowCount());
    EXPECT_TRUE(window->IsRowRangeVisible(0, 0, rows));
    EXPECT_FALSE(window->IsRowRangeVisible(rows + 1, 0, rows));
    EXPECT_FALSE(window->IsRowRangeVisible(0, 0, rows + 1));
    EXPECT_FALSE(window->IsRowRangeVisible(0, window->MaxColumn() + 1, 0));

    const QString text = u"Keyword keyword KEYWORD"_s;
    EXPECT_EQ(CTesmoEV::FindKeywordInText(text, u"keyword"_s, true), text.constData() + 8);
    EXPECT_EQ(CTesmoEV::FindKeywordInText(text, u"keyword"_s, false), text.constData());
    EXPECT_EQ(CTesmoEV::FindKeywordInText(text, u"none"_s, false), nullptr);
    EXPECT_EQ(CTesmoEV::FindKeywordInText(text, QString(), false), nullptr);
}
