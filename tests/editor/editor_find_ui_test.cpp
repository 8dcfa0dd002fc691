// The editing window's find and replace (start, range, wrap and whole-word rules of the engines),
// its line marks and marked strings, and the find and replace dialog.

#include "editor/view/editor_find.h"
#include "editor/view/find_boxes.h"
#include "editor/view/fr_dialog_window.h"
#include "editor/view/tesmo_ev_window.h"

#include "editor/text/text_buffer.h"
#include "editor/text/undo_replay.h"
#include "foundation/frame_settings.h"
#include "foundation/keyword_search.h"
#include "foundation/mailer_settings.h"
#include "foundation/message_box.h"
#include "rules/search/find_replace_maneger_a.h"

#include "document_fixture.h"
#include "support/scoped_install.h"
#include "support/stepping_clock.h"
#include "support/screenshot_support.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QMouseEvent>
#include <QPushButton>

#include <memory>

namespace {

// How often replace-all looks for the cancelling click, by the program's clock.
constexpr qint64 kLookEveryMs = 50;

class EditorFindTest : public DocumentTest {
protected:
    CTesmoEV& Open(const QString& text, std::uint32_t wrapColumn = 80)
    {
        neighbours_.settings.wrapColumn = wrapColumn;
        neighbours_.settings.tabWidth = 4;
        window_.reset();
        doc_ = CTesmoDoc::Create(DocumentTemplate::Composition);
        EXPECT_TRUE(doc_);
        SetText(*doc_, text);
        window_ = std::make_unique<CTesmoEV>(*doc_);
        window_->resize(800, 600);
        window_->BindDocumentState(true);
        return *window_;
    }
    QString Text() const { return TextOf(*doc_); }
    void CaretTo(std::uint32_t offset)
    {
        window_->CancelSelection(true);
        window_->MoveCaretToOffset(offset);
    }
    // The selection as [start, end) or {-1, -1}.
    std::pair<int, int> Selected() const
    {
        if (!window_->SelectionActive())
            return {-1, -1};
        return {int(window_->SelectionStart()), int(window_->SelectionEnd()) + 1};
    }

    const ScopedSetting<int> viewMode_{ViewMode, 0};
    const ScopedSetting<int> round_{FindRound, 1};
    const ScopedSetting<int> whole_{WholeWord, 0};
    const ScopedSetting<int> multi_{MultiText, 0};
    const ScopedSetting<int> escapes_{EnableEscapeSequence, 0};
    const ScopedSetting<int> leftPos_{FindDialogLeftPos, 0};
    const ScopedSetting<int> topPos_{FindDialogTopPos, 0};
    const ScopedSetting<quint16> regex_{TheFindReplaceManegerA().regularExpression, 0};
    const ScopedSetting<int> widths_{TheFindReplaceManegerA().widthsDistinct, 1};
    FakeNeighbours neighbours_;
    std::unique_ptr<CTesmoDoc> doc_;
    std::unique_ptr<CTesmoEV> window_;
};

// The tool bar's box as the find commands see it, with the refills counted.
class TypedFindBox : public FindBoxes {
public:
    QString FindBoxText() override { return typed; }
    void RefillFindCombo() override { ++refills; }
    QString typed;
    int refills = 0;
};

class RecordedData : public EditorInputNeighbours {
public:
    void RecordOperationData(int operation, int flags, const QByteArray& data) override
    {
        records.push_back({operation, flags, data});
    }
    struct Record {
        int operation;
        int flags;
        QByteArray data;
    };
    std::vector<Record> records;
};

// Little-endian words and NUL-ended UTF-16LE texts, written out by hand.
QByteArray Le(std::initializer_list<quint32> words)
{
    QByteArray bytes;
    for (const quint32 word : words)
        for (int shift = 0; shift < 32; shift += 8)
            bytes.append(char((word >> shift) & 0xFF));
    return bytes;
}

QByteArray Utf16LeZ(const QString& text)
{
    QByteArray bytes;
    for (const QChar unit : text) {
        bytes.append(char(unit.unicode() & 0xFF));
        bytes.append(char(unit.unicode() >> 8));
    }
    return bytes + QByteArray(2, '\0');
}

TEST_F(EditorFindTest, FindNextSearchesTheBoxTextAndRecordsIt)
{
    TypedFindBox box;
    const ScopedInstall installed(SetFindBoxes, &box);
    RecordedData recorder;
    Open(u"一つ目のテスト、二つ目のテスト"_s);
    window_->SetInputNeighbours(&recorder);
    CaretTo(0);
    box.typed = u"テスト"_s;
    window_->FindNext(true);
    EXPECT_EQ(Selected(), std::make_pair(4, 7));
    EXPECT_EQ(TheFindReplaceManegerA().searchHistory.value(0), u"テスト"_s);
    EXPECT_EQ(box.refills, 1);
    ASSERT_EQ(recorder.records.size(), 1u);
    EXPECT_EQ(recorder.records[0].operation, OperationFindNext);
    EXPECT_EQ(recorder.records[0].flags, 1);
    EXPECT_EQ(recorder.records[0].data, Utf16LeZ(u"テスト"_s));

    // An empty box, or one over 80 units, beeps and searches nothing.
    for (const QString& typed : {QString(), QString(81, u'x')}) {
        box.typed = typed;
        beepCount = 0;
        window_->FindNext(false);
        EXPECT_EQ(beepCount, 1);
        EXPECT_EQ(recorder.records.size(), 1u);
    }
    window_->SetInputNeighbours(nullptr);
}

TEST(FindRecords, TheDialogRecordHoldsItsWordsAndTextsInOrder)
{
    FindReplaceRecord record;
    record.replaceAll = true;
    record.matchCase = true;
    record.down = true;
    record.findText = u"テスト"_s;
    record.replaceText = u"試験"_s;
    record.wholeWord = true;
    record.findInFolder = false;
    const QByteArray expected
        = Le({0, 0, 0, 1, 1, 1}) + Utf16LeZ(u"テスト"_s) + Utf16LeZ(u"試験"_s) + Le({1, 0, 0, 1, 1, 0, 0});
    EXPECT_EQ(FindReplaceRecordData(record), expected);
    EXPECT_EQ(FindReplaceRecordData({}).size(), 6 * 4 + 2 + 2 + 7 * 4);
}

TEST_F(EditorFindTest, FindNextWrapsAroundOnlyWhenAsked)
{
    struct Case {
        const char* name;
        int round;
        std::uint32_t caret;
        std::pair<int, int> selected;
        int beeps;
    };
    const Case cases[] = {
        {"after the last, wrap on: the first", 1, 20, {0, 3}, 0},
        {"after the last, wrap off: beep", 0, 20, {-1, -1}, 1},
        {"before the second: the second", 0, 5, {10, 13}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ScopedSetting<int> round{FindRound, c.round};
        Open(u"abc-------abc-------xyz"_s);
        CaretTo(c.caret);
        beepCount = 0;
        window_->FindAndSelect(u"abc"_s, true, false);
        EXPECT_EQ(Selected(), c.selected);
        EXPECT_EQ(beepCount, c.beeps);
        EXPECT_EQ(TheEditorFindState().found, c.beeps == 0 ? 1 : 0);
    }
}

TEST_F(EditorFindTest, ASelectionThatIsTheFindTextMovesOnToTheNextOccurrence)
{
    Open(u"テスト テスト テスト"_s);
    window_->FindAndSelect(u"テスト"_s, true, false);
    EXPECT_EQ(Selected(), std::make_pair(0, 3));
    window_->FindAndSelect(u"テスト"_s, true, false);
    EXPECT_EQ(Selected(), std::make_pair(4, 7));
    // Backward from there: the occurrence before the selection.
    window_->FindAndSelect(u"テスト"_s, false, false);
    EXPECT_EQ(Selected(), std::make_pair(0, 3));
}

TEST_F(EditorFindTest, WholeWordsAndCase)
{
    const ScopedSetting<int> whole{WholeWord, 1};
    Open(u"cat concatenate Cat cat_x cat."_s);
    CaretTo(1);
    window_->FindAndSelect(u"cat"_s, true, true);
    // "concatenate" and "cat_x" touch letters or "_"; "Cat" differs in case.
    EXPECT_EQ(Selected(), std::make_pair(26, 29));
    CaretTo(1);
    window_->FindAndSelect(u"cat"_s, true, false);
    EXPECT_EQ(Selected(), std::make_pair(16, 19));
}

TEST_F(EditorFindTest, ARegularExpressionThatMatchesNothingIsNotFound)
{
    const ScopedSetting<quint16> regex{TheFindReplaceManegerA().regularExpression, 1};
    Open(u"abc abc"_s);
    EXPECT_FALSE(window_->FindAndSelect(u"x*"_s, true, false));
    EXPECT_EQ(beepCount, 1);
    EXPECT_FALSE(window_->SelectionActive());
    EXPECT_TRUE(window_->FindAndSelect(u"b+c"_s, true, false));
    EXPECT_EQ(Selected(), std::make_pair(1, 3));
}

TEST_F(EditorFindTest, ReplaceAllCountsAndNeverSearchesInsertedText)
{
    struct Case {
        const char* name;
        QString text, find, replace;
        int count;
        QString after;
    };
    const Case cases[] = {
        {"shrinking", u"aaaa"_s, u"aa"_s, u"a"_s, 2, u"aa"_s},
        {"growing", u"aaa"_s, u"a"_s, u"aa"_s, 3, u"aaaaaa"_s},
        {"Japanese", u"テストの結果、テストを再テスト"_s, u"テスト"_s, u"試験"_s, 3, u"試験の結果、試験を再試験"_s},
        {"deleting", u"a-b-c"_s, u"-"_s, QString(), 2, u"abc"_s},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Open(c.text);
        const int before = boxes_.count();
        EXPECT_EQ(window_->ReplaceAll(c.find, c.replace, false), c.count);
        EXPECT_EQ(Text(), c.after);
        ASSERT_EQ(boxes_.count(), before + 1);
        EXPECT_EQ(boxes_.texts().last(), QString::number(c.count) + u" 回置換しました。"_s);
    }
}

TEST_F(EditorFindTest, ReplaceAllStaysInsideTheRangeAndItsEndFollows)
{
    Open(u"ab ab ab ab"_s);
    window_->SetSearchRange(3, 8);  // "ab ab"
    EXPECT_EQ(window_->ReplaceAll(u"ab"_s, u"xyz"_s, false), 2);
    EXPECT_EQ(Text(), u"ab xyz xyz ab"_s);
    EXPECT_EQ(window_->SearchRange().end, 10u);
    EXPECT_EQ(window_->ReplaceAll(u"xyz"_s, u"q"_s, false), 2);
    EXPECT_EQ(Text(), u"ab q q ab"_s);
    EXPECT_EQ(window_->SearchRange().end, 6u);
}

// The rows are laid out once for a whole run of replacements, and again before each look for the
// cancelling click (the dialog is open) and before the text's block grows (the views read the
// rows then): they must be the rows of the same text laid out afresh.
TEST_F(EditorFindTest, ReplaceAllOverManyRowsLeavesTheRowsOfAFreshLayout)
{
    const QString replacement = u"試験\r\n"_s + QString(70, u'長');
    QString text;
    QString replaced;
    for (int i = 0; i < 400; ++i) {
        text += u"行%1 テストの結果 words\r\n"_s.arg(i);
        replaced += u"行%1 "_s.arg(i) + replacement + u"の結果 words\r\n"_s;
    }
    ASSERT_GT(replaced.size(), qsizetype(TextBufferGrowthStep));
    const auto rowsOf = [this] {
        const CTesmoDoc& doc = *doc_;
        return std::vector<std::uint32_t>(doc.RowStarts(), doc.RowStarts() + doc.RowCount());
    };
    // Every look for the cancelling click is due: the rows are laid out before each.
    const SteppingClock clock(kLookEveryMs);
    for (const bool dialog : {false, true}) {
        SCOPED_TRACE(dialog ? "from the dialog" : "without the dialog");
        Open(text, 12);
        if (dialog)
            window_->OpenFindDialog(true);
        ASSERT_EQ(window_->ReplaceAll(u"テスト"_s, replacement, false), 400);
        ASSERT_EQ(Text(), replaced);
        const std::vector<std::uint32_t> rows = rowsOf();
        EXPECT_EQ(window_->CaretOffset(), std::uint32_t(replaced.lastIndexOf(u"の結果"_s)));
        // The last replacement is undone first.
        UndoEdit(window_->WindowEdits());
        UndoEdit(window_->WindowEdits());
        EXPECT_TRUE(Text().endsWith(u"行399 テストの結果 words\r\n"_s));
        EXPECT_TRUE(Text().startsWith(u"行0 "_s + replacement));
        Open(replaced, 12);
        EXPECT_EQ(rows, rowsOf());
    }
}

// A left press on the dialog, seen while a literal search is still on its way to the first hit,
// asks "中止しますか？": yes stops the replace-all with nothing replaced, no lets it run to the end.
// The clock moves so that the look before the first search is not due yet and the first look
// inside the search (after 2,001 places) is.
TEST_F(EditorFindTest, APressOnTheDialogDuringTheSearchAsksWhetherToStop)
{
    const QString text = QString(10 * SearchPauseEvery, u'x') + u"テスト テスト テスト"_s;
    struct Case {
        const char* name;
        int answer;
        int count;
        QString after;
    };
    const Case cases[] = {
        {"yes stops", platform::IDYES, 0, text},
        {"no goes on", platform::IDNO, 3, QString(10 * SearchPauseEvery, u'x') + u"試験 試験 試験"_s},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Open(text);
        window_->OpenFindDialog(true);
        CFRDialog* dialog = window_->FindDialog();
        ASSERT_TRUE(dialog);
        const SteppingClock clock(kLookEveryMs * 3 / 5);
        QCoreApplication::postEvent(dialog, new QMouseEvent(QEvent::MouseButtonPress, QPointF(5, 5), QPointF(5, 5),
                                                            Qt::LeftButton, Qt::LeftButton, Qt::NoModifier));
        boxes_.queueAnswer(c.answer);
        const int before = boxes_.count();
        beepCount = 0;
        EXPECT_EQ(window_->ReplaceAll(u"テスト"_s, u"試験"_s, false), c.count);
        EXPECT_EQ(Text(), c.after);
        ASSERT_GE(boxes_.count(), before + 1);
        EXPECT_EQ(boxes_.texts()[before], u"中止しますか？"_s);
        EXPECT_EQ(beepCount, c.count == 0 ? 1 : 0);
    }
}

// A replacement the text has no room for is not begun: the occurrence stays whole, the count
// is of the replacements made, and each of those is undone on its own.
TEST_F(EditorFindTest, ReplaceAllStopsAtTheFirstReplacementTheTextCannotGrowFor)
{
    QString text;
    for (int i = 0; i < 10; ++i)
        text += u"ab "_s;
    text += QString(32700 - text.size(), u'-');
    Open(u""_s);
    window_.reset();
    doc_ = CTesmoDoc::Create(DocumentTemplate::Composition, &MaybeFailingReallocate);
    ASSERT_TRUE(doc_);
    SetText(*doc_, text);
    window_ = std::make_unique<CTesmoEV>(*doc_);
    window_->resize(800, 600);
    window_->BindDocumentState(true);
    const QString replacement = u"abcdefghijklmnop"_s;
    const int growth = int(replacement.size()) - 2;
    const int fits = (int(doc_->Text().Capacity()) - 2 - int(text.size())) / growth;
    ASSERT_GT(fits, 0);
    ASSERT_LT(fits, 10);

    failAllocations = true;
    const int count = window_->ReplaceAll(u"ab"_s, replacement, false);
    failAllocations = false;
    EXPECT_EQ(count, fits);
    QString expected = text;
    for (int i = 0; i < fits; ++i)
        expected.replace(i * int(replacement.size() + 1), 2, replacement);
    EXPECT_EQ(Text(), expected);
    EXPECT_EQ(boxes_.texts(),
              (QStringList{QString::fromUtf16(OutOfMemoryBoxText), QString::number(fits) + u" 回置換しました。"_s}));
    UndoEdit(window_->WindowEdits());
    UndoEdit(window_->WindowEdits());
    EXPECT_EQ(Text(), expected.replace((fits - 1) * int(replacement.size() + 1), replacement.size(), u"ab"_s));
}

// An occurrence too long for the undo store asks whether to go on without undo; "no" ends the
// run there, and that occurrence is neither replaced nor counted.
TEST_F(EditorFindTest, ReplaceAllEndsWhereTheUserWillNotGoOnWithoutUndo)
{
    const ScopedSetting<quint16> regex{TheFindReplaceManegerA().regularExpression, 1};
    const QString longRun(40000, u'-');
    Open(u"a-b"_s + longRun + u"c-d"_s);
    boxes_.queueAnswer(platform::IDNO);
    EXPECT_EQ(window_->ReplaceAll(u"-+"_s, u"="_s, false), 1);
    EXPECT_EQ(Text(), u"a=b"_s + longRun + u"c-d"_s);
    ASSERT_EQ(boxes_.count(), 2);
    EXPECT_EQ(boxes_.texts().last(), u"1 回置換しました。"_s);
}

TEST_F(EditorFindTest, EachReplacementIsUndoneOnItsOwn)
{
    Open(u"テスト1 テスト2 テスト3"_s);
    ASSERT_EQ(window_->ReplaceAll(u"テスト"_s, u"試験"_s, false), 3);
    const QStringList steps{u"試験1 試験2 テスト3"_s, u"試験1 テスト2 テスト3"_s, u"テスト1 テスト2 テスト3"_s};
    for (const QString& expected : steps) {
        UndoEdit(window_->WindowEdits());
        UndoEdit(window_->WindowEdits());
        EXPECT_EQ(Text(), expected);
    }
}

TEST_F(EditorFindTest, NothingToReplaceBeepsWithoutAMessage)
{
    Open(u"abc"_s);
    EXPECT_EQ(window_->ReplaceAll(u"x"_s, u"y"_s, false), 0);
    EXPECT_EQ(beepCount, 1);
    EXPECT_EQ(boxes_.count(), 0);
    EXPECT_EQ(Text(), u"abc"_s);
}

TEST_F(EditorFindTest, ReplaceOneTakesTheSelectionAndShowsTheNext)
{
    Open(u"cat dog cat"_s);
    window_->FindAndSelect(u"cat"_s, true, false);
    ASSERT_TRUE(window_->ReplaceCurrent(u"cat"_s, u"猫"_s, true, false));
    EXPECT_EQ(Text(), u"猫 dog cat"_s);
    EXPECT_EQ(Selected(), std::make_pair(6, 9));
    // Without a selection there is nothing to replace.
    CaretTo(0);
    EXPECT_FALSE(window_->ReplaceCurrent(u"cat"_s, u"猫"_s, true, false));
    EXPECT_EQ(beepCount, 1);
}

TEST_F(EditorFindTest, LineMarksMarkParagraphsAndStopAtAHundred)
{
    // A paragraph of 30 characters wraps at 20: its second row is no paragraph start.
    QString text = u"012345678901234567890123456789\r\n"_s;
    for (int i = 0; i < 120; ++i)
        text += u"line\r\n"_s;
    Open(text, 20);
    CaretTo(25);
    ASSERT_EQ(window_->Caret().row, 1);
    window_->ToggleLineMark();
    EXPECT_EQ(beepCount, 1);
    EXPECT_EQ(doc_->markedLineCount, 0u);
    CaretTo(0);
    window_->ToggleLineMark();
    EXPECT_EQ(doc_->markedLineCount, 1u);
    EXPECT_TRUE(window_->IsRowLineMarked(0));
    // Set again: cleared.
    window_->ToggleLineMark();
    EXPECT_EQ(doc_->markedLineCount, 0u);
    for (int row = 2; row < 102; ++row) {
        window_->SetCaret(0, row, false, true);
        window_->ToggleLineMark();
    }
    EXPECT_EQ(doc_->markedLineCount, 100u);
    EXPECT_EQ(beepCount, 1);
    window_->SetCaret(0, 110, false, true);
    window_->ToggleLineMark();
    EXPECT_EQ(beepCount, 2);
    EXPECT_EQ(doc_->markedLineCount, 100u);
    // Next from row 110 wraps to the first mark; previous goes back to the last.
    window_->GoToLineMark(true);
    EXPECT_EQ(window_->Caret().row, 2);
    window_->GoToLineMark(false);
    EXPECT_EQ(window_->Caret().row, 101);
    // An insertion above keeps the marks on their lines.
    window_->InsertText(0, u"new\r\n", 5, true, false);
    EXPECT_TRUE(window_->IsRowLineMarked(3));
    EXPECT_FALSE(window_->IsRowLineMarked(2));
    window_->ClearLineMarks();
    EXPECT_EQ(doc_->markedLineCount, 0u);
}

TEST_F(EditorFindTest, MarkedStringsRefuseTabsLongTextsAndToggle)
{
    Open(u"alpha\tbeta gamma delta"_s);
    window_->SelectRange(4, 7);  // "a\tb"
    window_->ToggleMarkedString();
    EXPECT_EQ(beepCount, 1);
    EXPECT_EQ(doc_->markedStringCount, 0u);
    window_->SelectRange(11, 16);  // "gamma"
    window_->ToggleMarkedString();
    ASSERT_EQ(doc_->markedStringCount, 1u);
    EXPECT_EQ(doc_->markedStrings[0].position, 11u);
    EXPECT_EQ(doc_->markedStrings[0].length, 5u);
    EXPECT_EQ(QString::fromUtf16(doc_->markedStrings[0].text.data()), u"gamma"_s);
    // The caret inside it removes it again.
    CaretTo(13);
    window_->ToggleMarkedString();
    EXPECT_EQ(doc_->markedStringCount, 0u);
    // Without a selection nothing is marked.
    window_->ToggleMarkedString();
    EXPECT_EQ(beepCount, 2);
}

TEST_F(EditorFindTest, MarkAllStopsAtAHundredAndBeeps)
{
    QString text;
    for (int i = 0; i < 150; ++i)
        text += u"猫 "_s;
    Open(text);
    window_->MarkAllMatches(u"猫"_s, true);
    EXPECT_EQ(doc_->markedStringCount, 100u);
    EXPECT_EQ(beepCount, 1);
    Open(u"犬 猫 犬 猫"_s);
    window_->MarkAllMatches(u"猫"_s, true);
    EXPECT_EQ(doc_->markedStringCount, 2u);
    EXPECT_EQ(beepCount, 1);
    // Jumped to the first marked string; next goes on, and wraps around.
    EXPECT_EQ(window_->CaretOffset(), 2u);
    window_->GoToMarkedString(true);
    EXPECT_EQ(window_->CaretOffset(), 6u);
    window_->GoToMarkedString(true);
    EXPECT_EQ(window_->CaretOffset(), 2u);
}

TEST_F(EditorFindTest, TheDialogsCarryTheirControlsAndFindByKeyboard)
{
    Open(u"東京 大阪 東京"_s);
    window_->show();
    window_->OpenFindDialog(false);
    CFRDialog* dialog = window_->FindDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->objectName(), u"1540"_s);
    for (int id :
         {376, 1041, 1040, 1042, 1045, 1046, 163, 164, 1044, 1043, 1072, 1056, 1057, 1, 444, 445, 2, 1038, 1152})
        EXPECT_NE(dialog->findChild<QWidget*>(QString::number(id)), nullptr) << id;
    auto* combo = dialog->findChild<QComboBox*>(u"376"_s);
    combo->setCurrentText(u"東京"_s);
    dialog->findChild<QPushButton*>(u"445"_s)->click();
    EXPECT_EQ(Selected(), std::make_pair(0, 2));
    dialog->findChild<QPushButton*>(u"1"_s)->click();
    EXPECT_EQ(Selected(), std::make_pair(6, 8));
    EXPECT_EQ(TheFindReplaceManegerA().searchHistory.value(0), u"東京"_s);
    // The replace dialog closes the find dialog first.
    window_->OpenFindDialog(true);
    QApplication::processEvents();
    CFRDialog* replace = window_->FindDialog();
    ASSERT_NE(replace, nullptr);
    EXPECT_EQ(replace->objectName(), u"1541"_s);
    for (int id : {376, 378, 1041, 1040, 1042, 163, 164, 1044, 1043, 1, 1024, 1025, 2, 1038, 1152, 1153})
        EXPECT_NE(replace->findChild<QWidget*>(QString::number(id)), nullptr) << id;
    replace->findChild<QComboBox*>(u"376"_s)->setCurrentText(u"東京"_s);
    replace->findChild<QComboBox*>(u"378"_s)->setCurrentText(u"京都"_s);
    replace->findChild<QPushButton*>(u"1025"_s)->click();
    EXPECT_EQ(Text(), u"京都 大阪 京都"_s);
    QApplication::processEvents();
    EXPECT_EQ(window_->FindDialog(), nullptr);
}

TEST_F(EditorFindTest, TheDialogStaysOnAVisibleScreen)
{
    const QList<QRect> screens{QRect(0, 0, 1920, 1080)};
    const QSize size(400, 300);
    // Not stored: the main window's top right corner, 2 pixels in.
    EXPECT_EQ(CFRDialog::PlacedPosition({0, 0}, QRect(100, 50, 1000, 800), size, screens), QPoint(698, 52));
    // Stored on a display that is gone: pulled onto the screen.
    EXPECT_EQ(CFRDialog::PlacedPosition({3000, 2000}, QRect(100, 50, 1000, 800), size, screens), QPoint(1520, 780));
    EXPECT_EQ(CFRDialog::PlacedPosition({200, 100}, QRect(100, 50, 1000, 800), size, screens), QPoint(200, 100));
}

TEST_F(EditorFindTest, ScreenshotsOfTheFindAndReplaceDialogs)
{
    const ScopedSetting<QStringList> history{TheFindReplaceManegerA().searchHistory,
                                             QStringList{u"打ち合わせ"_s, u"資料"_s}};
    const ScopedSetting<QStringList> replaced{TheFindReplaceManegerA().replaceHistory, QStringList{u"会議"_s}};
    Open(u"来週の打ち合わせについて\r\n資料を送ります。"_s);
    window_->show();
    window_->setFocus();
    for (const auto& [command, name] : {std::pair{FindDialogCommand, u"editor_find_dialog_1540"_s},
                                        std::pair{ReplaceDialogCommand, u"editor_replace_dialog_1541"_s}}) {
        ASSERT_TRUE(window_->RunMarkCommand(command));
        CFRDialog* dialog = window_->FindDialog();
        ASSERT_NE(dialog, nullptr);
        Pump();
        // The find text takes the focus, the newest history entry in it.
        EXPECT_EQ(dialog->FindText(), u"打ち合わせ"_s);
        Shoot(dialog, name);
    }
}

}  // namespace
