/*
 * Drives the editor's input handling from the outside and reads the outcome back. Open builds the
 * document and its window and hooks up the recorder, so it has to run before the other helpers,
 * which use both pointers unchecked. Keys, committed text and mouse events go through
 * QApplication::sendEvent, which returns once the event is handled, so a test can look at the
 * text, selection, undo count or recorded calls right after a helper. Time passes for the timers
 * through Elapse, which moves the fake clock and then fires what is due.
 */
#pragma once
// An editing window on a composition document, shown, with surroundings that record what the
// keys and the mouse ask of them, a fake clock for the window's timers, and helpers that send
// key, input-method and mouse events the way the windowing system delivers them.

#include "editor/view/tesmo_ev_window.h"

#include "editor/text/undo_records.h"
#include "foundation/frame_settings.h"
#include "foundation/mailer_settings.h"

#include "document_fixture.h"
#include "support/fake_clock.h"
#include "support/scoped_setting.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTest>

#include <memory>
#include <utility>
#include <vector>

// Answers come from the public fields a test sets beforehand; requests are counted or appended in
// the order they arrive.
class RecordingInput : public EditorInputNeighbours {
public:
    // The same link is returned whatever the offset, so a test decides by setting it whether the
    // mouse is over one.
    EditorLink LinkAt(const CTesmoEV& /*window*/, std::uint32_t /*offset*/) const override { return link; }
    void LinkClick(CTesmoEV& /*window*/, const TextCell& cell) override { linkClicks.push_back(cell); }
    DragResult StartTextDrag(CTesmoEV& /*window*/, const QString& text) override
    {
        dragged.push_back(text);
        return dragResult;
    }
    void FocusTreePane(CTesmoEV& /*window*/) override { ++treeFocus; }
    bool FocusAttachmentPane(CTesmoEV& /*window*/) override
    {
        // A refused focus request is not counted: attachmentFocus grows only when the answer is
        // true.
        if (attachmentItems)
            ++attachmentFocus;
        return attachmentItems;
    }
    void FocusSubjectField(CTesmoEV& /*window*/) override { ++subjectFocus; }
    void SendCommand(CTesmoEV& /*window*/, int id) override { commands.push_back(id); }
    bool IsComposerActive() const override { return composerActive; }
    bool MessageListDelete(bool immediate) override
    {
        // Without a list the request is refused and leaves no entry, so listDeletes holds only the
        // accepted ones, each with its immediate flag.
        if (!listExists)
            return false;
        listDeletes.push_back(immediate);
        return true;
    }
    void RecordOperation(int operation, int flags) override { operations.emplace_back(operation, flags); }
    void SetStatusText(const QString& text) override { status = text; }

    EditorLink link;
    std::vector<TextCell> linkClicks;
    std::vector<QString> dragged;
    DragResult dragResult = DragResult::Cancelled;
    int treeFocus = 0;
    int attachmentFocus = 0;
    int subjectFocus = 0;
    bool attachmentItems = false;
    std::vector<int> commands;
    bool composerActive = false;
    bool listExists = false;
    std::vector<bool> listDeletes;
    std::vector<std::pair<int, int>> operations;
    QString status;
};

// The recorder belongs to the fixture, not to the window: a second Open in one test keeps the
// calls and counts gathered so far.
class EditorInputTest : public DocumentTest {
protected:
    // A shown window on a composition holding text, wrap column 80, tab width 4.
    CTesmoEV& Open(const QString& text, EditorViewHost* host = nullptr)
    {
        neighbours_.settings.wrapColumn = 80;
        neighbours_.settings.tabWidth = 4;
        // The old window refers to the old document, so it must go before the assignment to doc_
        // destroys that document.
        window_.reset();
        doc_ = CTesmoDoc::Create(DocumentTemplate::Composition);
        EXPECT_TRUE(doc_);
        SetText(*doc_, text);
        window_ = std::make_unique<CTesmoEV>(*doc_, host);
        // Connected before the window is shown, so requests made while it is being shown reach the
        // recorder too.
        window_->SetInputNeighbours(&input_);
        window_->resize(640, 400);
        window_->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(window_.get()));
        window_->BindDocumentState(true);
        return *window_;
    }

    QString Text() const { return TextOf(*doc_); }

    // The goal is set to the same cell as the caret, so none is left over from an earlier
    // movement.
    void CaretTo(std::uint32_t offset)
    {
        TextCell cell;
        window_->ColumnRowOfOffset(offset, cell);
        window_->SetCaret(cell.column, cell.row, false, true);
        window_->SetGoal(cell);
    }
    // When the window reports the caret as beyond the offset it returns, one step forward gives
    // the position that tests compare.
    std::uint32_t CaretOffset() const
    {
        int beyond = 0;
        std::uint32_t offset = window_->CaretOffset(&beyond);
        if (beyond != 0)
            window_->StepForward(offset);
        return offset;
    }
    QString SelectedText() const
    {
        if (!window_->SelectionActive())
            return {};
        // SelectionEnd is the last selected unit, not the one after it: start 4 and end 6 take 6 +
        // 1 - 4 = 3 units.
        return Text().mid(window_->SelectionStart(), window_->SelectionEnd() + 1 - window_->SelectionStart());
    }

    // A key as the windowing system sends it: pressed with its text, optionally an automatic
    // repeat with a repeat count.
    void Key(Qt::Key key, Qt::KeyboardModifiers modifiers = {}, const QString& text = {}, bool autoRepeat = false,
             int count = 1)
    {
        QKeyEvent press(QEvent::KeyPress, key, modifiers, text, autoRepeat, quint16(count));
        QApplication::sendEvent(window_.get(), &press);
        QKeyEvent release(QEvent::KeyRelease, key, modifiers, text, autoRepeat, quint16(count));
        QApplication::sendEvent(window_.get(), &release);
    }
    // The key code is unknown, so the window has only the text to go by.
    void Type(const QString& character) { Key(Qt::Key_unknown, {}, character); }

    void Commit(const QString& text)
    {
        QInputMethodEvent event;
        event.setCommitString(text);
        QApplication::sendEvent(window_.get(), &event);
    }

    // The middle of a cell, in viewport pixels.
    QPoint PointOf(TextCell cell) const
    {
        // Half a cell is added each way to stay clear of the borders: cells of 8 by 16 pixels give
        // the corner plus (4, 8).
        return window_->ColumnRowToPoint(cell) + QPoint(window_->CharWidth() / 2, window_->RowHeight() / 2);
    }
    void Mouse(QEvent::Type type, QPoint point, Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers = {})
    {
        QWidget* viewport = window_->viewport();
        // Qt names the button that caused an event apart from those held during it; a move is
        // caused by none, even while dragging.
        QMouseEvent event(type, point, viewport->mapToGlobal(point),
                          type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, buttons, modifiers);
        QApplication::sendEvent(viewport, &event);
    }
    void Press(QPoint point, Qt::KeyboardModifiers modifiers = {})
    {
        Mouse(QEvent::MouseButtonPress, point, Qt::LeftButton, modifiers);
    }
    void MoveHeld(QPoint point) { Mouse(QEvent::MouseMove, point, Qt::LeftButton); }
    void Release(QPoint point, Qt::KeyboardModifiers modifiers = {})
    {
        // The released button no longer counts as held, hence NoButton here.
        Mouse(QEvent::MouseButtonRelease, point, Qt::NoButton, modifiers);
    }

    // Lets the window's timers run for ms on the fake clock.
    void Elapse(qint64 ms)
    {
        // The clock must move first, or the timers would not be due yet.
        clock_.Advance(ms);
        window_->Timers().FireDueTimers();
    }

    // Rows "行0" to "行{n-1}", each closed by a line break.
    static QString Lines(int n)
    {
        // Lines(2) is "行0\r\n行1\r\n". Rows 0 to 9 take 4 units each and rows 10 to 99 take 5, so
        // row 3 starts at offset 12 and row 11 at 45.
        QString text;
        for (int i = 0; i < n; ++i)
            text += u"行"_s + QString::number(i) + u"\r\n"_s;
        return text;
    }

    int UndoCount() const { return doc_->UndoStore().Count(); }

    // Fixed for the fixture's lifetime so that tests start from the same values; a test needing
    // another one overrides it locally.
    const ScopedSetting<bool> overwrite_{EditorOverwriteMode, false};
    const ScopedSetting<int> deleteSelection_{DeleteSelectionAtInput, 1};
    const ScopedSetting<int> newPos_{NewPosResetSelection, 1};
    const ScopedSetting<int> stopAtTop_{StopAtLineTop, 0};
    const ScopedSetting<int> oneScroll_{OneScrollNotRepeat, 1};
    const ScopedSetting<int> lineCount_{ScrollLineCount, 2};
    const ScopedSetting<int> autoInt_{AutoScrollInt, 30};
    const ScopedSetting<int> autoCount_{AutoScrollCount, 5};
    const ScopedSetting<int> autoBreak_{AutoScrollBreak, 0};
    const ScopedSetting<int> restDown_{ScrollRestLineCount, 0};
    const ScopedSetting<int> restUp_{ScrollUpRestLineCount, 0};
    const ScopedSetting<int> inputRest_{InputRestLineCount, 0};
    const ScopedSetting<int> oldScroll_{OldTypeScroll, 0};
    const ScopedSetting<int> lastPage_{LastPageLcount, 2};
    const ScopedSetting<int> tabFocus_{TabOnlyForFocusMoving, 0};
    const ScopedSetting<int> imeChars_{CharBaseFromIme, 0};
    const ScopedSetting<int> dragEdit_{EnableDragDropEdit, 0};
    const ScopedSetting<int> clickableUrl_{ClickableUrlEmail, 1};
    const ScopedSetting<int> headerEdit_{EnableHeaderEdit, 0};
    const ScopedSetting<int> fullEnter_{FullEnterModeSx, 1};
    // Members are destroyed in reverse order: the window goes first, then its document, then the
    // recorder, neighbours and clock. Keep window_ last.
    FakeClock clock_;
    FakeNeighbours neighbours_;
    RecordingInput input_;
    std::unique_ptr<CTesmoDoc> doc_;
    std::unique_ptr<CTesmoEV> window_;
};
