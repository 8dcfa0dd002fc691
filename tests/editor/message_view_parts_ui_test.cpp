// The message view over a real document and a real editing window: a message shown in the mail
// window's view, the document's text hints carried to the editing window through the view, the
// editor's place in the view, mail-edit write-back and the editing commands the view forwards.

#include "editor/view/message_view_parts_window.h"

#include "document_fixture.h"
#include "foundation/frame_settings.h"
#include "foundation/mailer_settings.h"
#include "views/message/tesmo_view.h"

#include <QApplication>
#include <QClipboard>

#include <gtest/gtest.h>

namespace {

using namespace Qt::Literals::StringLiterals;

// The message list as the view's write-back sees it.
class RecordingList : public MessageViewNeighbours {
public:
    // Tells the view that there is a list to write an edited message back to.
    bool ListExists() const override { return true; }
    // Keeps the arguments for the test to inspect and reports success, which
    // SaveEditedMessageToFolder is expected to pass on as its own result.
    bool ReplaceStoredMessage(const ShownMessage& message, const QString& text, bool headerEdit,
                              bool hasHeaderRows) override
    {
        replaced.push_back({message, text, headerEdit, hasHeaderRows});
        return true;
    }
    // Holds copies rather than references, so a recorded call can still be read after the view's
    // own strings have changed or gone.
    struct Replacement {
        ShownMessage message;
        QString text;
        bool headerEdit = false;
        bool hasHeaderRows = false;
    };
    std::vector<Replacement> replaced;
};

// Takes the properties the view hands its dialog.
class RecordingChildren : public MessageViewChildren {
public:
    // Records the values instead of opening a dialog, so the properties command returns at once
    // and no window waits for input.
    void ShowPropertiesDialog(const ViewPropertyValues& values, QWidget*) override { shown.push_back(values); }
    std::vector<ViewPropertyValues> shown;
};

// Three rows, each closed by CRLF. Its size is therefore also the offset at which the body starts,
// which the mail-edit test relies on.
const QString kHeader = u"From: 山田 太郎 <taro@example.jp>\r\nTo: 花子 <hanako@example.jp>\r\n件名: 会議の件\r\n"_s;
// Starts with the empty row that parts header from body. With the header this makes 3 + 1 + 2 = 6
// rows, the least the reading test accepts.
const QString kBody = u"\r\nお疲れさまです。\r\n資料は添付のとおりです。\r\n"_s;
// Must equal the number of rows in kHeader; it is passed to the view separately and is not derived
// from the text.
constexpr int kHeaderLines = 3;

// Puts the real editing parts and the two recorders in place of the process-wide ones for the
// length of a test, then opens a document with its view on request. Tests drive the view or its
// editing window and read the result from the document or the recorders.
class MessageViewPartsTest : public DocumentTest {
protected:
    // The parts have to be installed before Open creates a view, since the view gets its editing
    // window from them. Each setter returns what was installed before, which TearDown needs.
    void SetUp() override
    {
        DocumentTest::SetUp();
        previousParts_ = SetMessageViewParts(InstallMessageViewParts());
        previousNeighbours_ = SetMessageViewNeighbours(&list_);
        previousChildren_ = SetMessageViewChildren(&children_);
    }
    void TearDown() override
    {
        // The view goes before the document it was created on, and both go before the recorders
        // are taken out, so nothing the view does while closing meets a replaced neighbour.
        view_.reset();
        doc_.reset();
        SetMessageViewChildren(previousChildren_);
        SetMessageViewNeighbours(previousNeighbours_);
        SetMessageViewParts(previousParts_);
        DocumentTest::TearDown();
    }

    // Creates the document, its view and the editing window in that order and shows them at a
    // fixed size. A test calls it once before it touches doc_, view_ or window_.
    void Open(DocumentTemplate kind)
    {
        doc_ = CTesmoDoc::Create(kind);
        ASSERT_TRUE(doc_);
        view_ = CreateMessageView(*doc_);
        ASSERT_TRUE(view_);
        ASSERT_TRUE(view_->Editor());
        // The cast gives null if the view's editor is some other widget, and the assertion below
        // then stops the setup.
        window_ = qobject_cast<CTesmoEV*>(view_->Editor()->Widget());
        ASSERT_TRUE(window_);
        view_->resize(640, 480);
        view_->show();
        // Lets the pending show and resize events arrive, so the window is laid out before a test
        // reads rows or geometry.
        QCoreApplication::processEvents();
    }

    FakeNeighbours neighbours_;
    RecordingList list_;
    RecordingChildren children_;
    std::unique_ptr<CTesmoDoc> doc_;
    // Declared after doc_, so that even without TearDown the view would be destroyed first.
    std::unique_ptr<CTesmoView> view_;
    // Borrowed from the view's editor and never deleted here; not to be used once view_ has been
    // reset.
    CTesmoEV* window_ = nullptr;

private:
    // What was installed before SetUp, put back by TearDown; not owned.
    MessageViewParts* previousParts_ = nullptr;
    MessageViewNeighbours* previousNeighbours_ = nullptr;
    MessageViewChildren* previousChildren_ = nullptr;
};

TEST_F(MessageViewPartsTest, MailWindowShowsAJapaneseMessageReadOnlyWithTheCaretAtTheTop)
{
    Open(DocumentTemplate::MailWindow);
    EXPECT_EQ(MailMessageView(), view_.get());
    EXPECT_EQ(doc_->FindTesmoView(), doc_->Views().front());
    ASSERT_EQ(doc_->Views().size(), 1u);
    // The reading view made the document read-only.
    EXPECT_TRUE(doc_->PlainFileMark());

    // A caret left in the middle of an earlier message goes back to the top.
    view_->ShowMessageText(u"前のメッセージ\r\n二行目\r\n"_s, 0);
    // Moves the caret off the origin first; otherwise the checks for column and row 0 would pass
    // even if showing a message left the caret alone.
    window_->SetCaret(2, 1, false, false);
    view_->ShowMessageText(kHeader + kBody, kHeaderLines, ShownMessage{u"受信箱"_s, 4, u"<a@example.jp>"_s});

    EXPECT_EQ(TextOf(*doc_), kHeader + kBody);
    EXPECT_EQ(window_->Caret().column, 0);
    EXPECT_EQ(window_->Caret().row, 0);
    EXPECT_EQ(view_->Editor()->CaretOffset(), 0u);
    EXPECT_EQ(window_->HeaderLineCount(), kHeaderLines);
    // The document's word is one more than the number of header rows: 4 for the three rows here.
    EXPECT_EQ(doc_->HeaderRowWord(), std::uint32_t(kHeaderLines + 1));
    EXPECT_EQ(doc_->MessagePosition(), 0u);
    EXPECT_GE(doc_->RowCount(), 6u);
    // Shown for reading only: typing leaves the message as it is.
    const char16_t typed = u'x';
    // The second argument is the number of UTF-16 units, as the pointer is to a single character
    // without a terminator.
    window_->TypeText(&typed, 1, true);
    EXPECT_EQ(TextOf(*doc_), kHeader + kBody);

    // Destroying the view must take it out of the document's list and clear the global mail view,
    // or both would keep a pointer to a dead object.
    view_.reset();
    EXPECT_TRUE(doc_->Views().empty());
    EXPECT_EQ(MailMessageView(), nullptr);
}

TEST_F(MessageViewPartsTest, TheDocumentsTextHintsReachTheEditingWindowThroughTheView)
{
    struct Case {
        const char* name;
        int hint;
        QString start;
        QString text;  // the hint's text; empty: the argument is the offset
        // Used only when text is empty; the two share the hint's single argument.
        std::uint32_t offset;
        std::uint32_t pendingInsert;
        std::uint32_t pendingDelete;
        QString expected;
        std::uint32_t rows;
        std::uint32_t caret;  // where the caret is after the hint; it starts at the top
    };
    // The pending counts limit what a hint does. With 2 pending, hint 49 takes only あい from あいう
    // and leaves the caret at 2 + 2 = 4. Hint 65 at offset 1 with 2 pending removes 文追 from 本文追記,
    // leaving 本記. In the last row 5 are pending at offset 3, but just one character is left there,
    // so only that one goes.
    const Case cases[] = {
        {"48 appends the whole text", UpdateHintAppendText, u"本文"_s, u"追記\r\n次"_s, 0, 0, 0, u"本文追記\r\n次"_s, 2,
         7},
        {"49 appends the pending count", UpdateHintAppendPending, u"本文"_s, u"あいう"_s, 0, 2, 0, u"本文あい"_s, 1, 4},
        {"50 fills without moving the caret", UpdateHintFillPending, u"本文"_s, u"あいう"_s, 0, 3, 0, u"本文あいう"_s,
         1, 0},
        {"49 with nothing pending", UpdateHintAppendPending, u"本文"_s, u"あいう"_s, 0, 0, 0, u"本文"_s, 1, 0},
        {"65 deletes at the offset, caret there", UpdateHintDeletePending, u"本文追記"_s, QString(), 1, 0, 2, u"本記"_s,
         1, 1},
        {"66 deletes at the offset, caret left", UpdateHintDeletePendingQuiet, u"本文追記"_s, QString(), 1, 0, 2,
         u"本記"_s, 1, 0},
        {"66 cut at the text's end", UpdateHintDeletePendingQuiet, u"本文追記"_s, QString(), 3, 0, 5, u"本文追"_s, 1,
         0},
    };
    Open(DocumentTemplate::Composition);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Gives each case a fresh text with the caret at the top, so no case depends on the one
        // before.
        view_->Editor()->ReplaceAllText(c.start, 0);
        // Both counts are set before the hint is sent, because they travel through the document
        // and not in the hint's argument. Setting them each time also clears what the previous
        // case left.
        doc_->SetPendingInsertCount(c.pendingInsert);
        doc_->SetPendingDeleteCount(c.pendingDelete);
        // The argument is a plain integer that carries either an offset or the address of UTF-16
        // text. The address points into c.text, which outlives the call.
        doc_->UpdateAllViews(c.hint, c.text.isEmpty() ? quintptr(c.offset) : quintptr(c.text.utf16()));
        EXPECT_EQ(TextOf(*doc_), c.expected);
        // The window laid the changed text out again.
        EXPECT_EQ(doc_->RowCount(), c.rows);
        EXPECT_EQ(view_->Editor()->CaretOffset(), c.caret);
    }
}

TEST_F(MessageViewPartsTest, ASwitchedSignatureIsDeletedAndAppendedByTheDocumentThroughTheView)
{
    Open(DocumentTemplate::Composition);
    view_->Editor()->ReplaceAllText(u"本文です。\r\n-- \r\n署名A"_s, 0);
    // The old signature must stand at the very end of the text. It is removed and the new one
    // appended, while the "-- " row above it stays.
    doc_->ReplaceTrailingText(u"署名A"_s, u"新しい署名\r\n二行目"_s);
    EXPECT_EQ(TextOf(*doc_), u"本文です。\r\n-- \r\n新しい署名\r\n二行目"_s);
    // The caret follows the appended text.
    EXPECT_EQ(view_->Editor()->CaretOffset(), doc_->TextLength());
    // The body row, the separator row and the two rows of the new signature.
    EXPECT_EQ(doc_->RowCount(), 4u);
}

TEST_F(MessageViewPartsTest, TheViewPlacesTheEditingWindowBesideTheRulers)
{
    struct Case {
        const char* name;
        int columnRuler;
        int lineRuler;
    };
    const Case cases[] = {{"no rulers", 0, 0}, {"column ruler", 1, 0}, {"both rulers", 1, 1}};
    Open(DocumentTemplate::MailWindow);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Both settings last for one pass of the loop and are restored at its end, so they must be
        // in force before ApplyColumnRulerSetting reads them.
        const ScopedSetting<int> column{DisplayRulerBar, c.columnRuler};
        const ScopedSetting<int> line{DisplayLineBar, c.lineRuler};
        view_->resize(700, 500);
        view_->ApplyColumnRulerSetting();
        const int left = c.lineRuler ? view_->Rulers().lineRulerPixels : 0;
        const int top = c.columnRuler ? view_->Rulers().columnRulerHeight : 0;
        // A ruler that is off takes no room, so without rulers the editing window fills all 700 by
        // 500 pixels. Each visible ruler moves the matching edge and shrinks that dimension by its
        // own thickness.
        EXPECT_EQ(window_->geometry(), QRect(left, top, 700 - left, 500 - top));
    }
}

TEST_F(MessageViewPartsTest, MailEditWritesTheEditedDocumentTextBackIntoTheShownMessage)
{
    // With header editing off the header rows are protected even in mail-edit mode, which the
    // first typing below depends on.
    const ScopedSetting<int> headerEdit{EnableHeaderEdit, 0};
    Open(DocumentTemplate::MailWindow);
    const ShownMessage shown{u"受信箱"_s, 7, u"<own@example.jp>"_s};
    view_->ShowMessageText(kHeader + kBody, kHeaderLines, shown);
    // The mail window's view opens its document read-only; clearing that word is what turns on
    // mail-edit mode.
    view_->Document().SetReadOnlyWord(false);
    ASSERT_TRUE(view_->IsMailEditMode());

    // The header rows stay as they came; the body takes the typing.
    const char16_t typed = u'追';
    // The caret is still at the top after ShowMessageText, so this typing falls in a header row
    // and must change nothing.
    window_->TypeText(&typed, 1, true);
    EXPECT_EQ(TextOf(*doc_), kHeader + kBody);
    TextCell bodyStart;
    // The header's length is the offset of the empty row after it. Text typed there lands before
    // that row's CRLF, hence the expected header, 追, then the unchanged body.
    window_->ColumnRowOfOffset(std::uint32_t(kHeader.size()), bodyStart);
    window_->SetCaret(bodyStart.column, bodyStart.row, false, false);
    window_->TypeText(&typed, 1, true);
    const QString edited = kHeader + u"追"_s + kBody;
    ASSERT_EQ(TextOf(*doc_), edited);

    EXPECT_TRUE(view_->SaveEditedMessageToFolder());
    ASSERT_EQ(list_.replaced.size(), 1u);
    EXPECT_EQ(list_.replaced[0].text, edited);
    // The item number and own id given to ShowMessageText come back unchanged; they tell the list
    // which message to replace.
    EXPECT_EQ(list_.replaced[0].message.item, 7);
    EXPECT_EQ(list_.replaced[0].message.ownId, shown.ownId);
    EXPECT_FALSE(list_.replaced[0].headerEdit);
    EXPECT_TRUE(list_.replaced[0].hasHeaderRows);
}

TEST_F(MessageViewPartsTest, CopyUndoAndRedoForwardedByTheView)
{
    Open(DocumentTemplate::Composition);
    view_->Editor()->ReplaceAllText(u"一行目\r\n二行目"_s, 0);
    CommandUpdate update;
    ASSERT_TRUE(view_->UpdateCommand(EditCopyCommand, update));
    // Copy is known to the view but disabled, as nothing is selected yet.
    EXPECT_FALSE(update.enabled);

    // Positions are display columns, not characters: the three full-width characters of 一行目 take
    // two columns each, so the selection ends at column 6.
    window_->SelectFromTo({0, 0}, {6, 0});
    ASSERT_TRUE(view_->UpdateCommand(EditCopyCommand, update));
    EXPECT_TRUE(update.enabled);
    // Emptied first, so that the text found afterwards can only come from this copy.
    QGuiApplication::clipboard()->clear();
    EXPECT_TRUE(view_->OnCommand(EditCopyCommand));
    EXPECT_EQ(QGuiApplication::clipboard()->text(), u"一行目"_s);

    // The replaced text left nothing to undo; typing does.
    window_->CancelSelection(false);
    ASSERT_TRUE(view_->UpdateCommand(EditUndoCommand, update));
    EXPECT_FALSE(update.enabled);
    // Column 6 of the second row is the end of 二行目, so the typing is appended to the text.
    window_->SetCaret(6, 1, false, false);
    const char16_t typed[] = u"です";
    // The length is 2 because the array also holds a terminating zero, which must not be typed.
    window_->TypeText(typed, 2, true);
    ASSERT_EQ(TextOf(*doc_), u"一行目\r\n二行目です"_s);
    ASSERT_TRUE(view_->UpdateCommand(EditUndoCommand, update));
    EXPECT_TRUE(update.enabled);

    // One undo takes back both characters, since they were typed in a single call; one redo brings
    // both back.
    EXPECT_TRUE(view_->OnCommand(EditUndoCommand));
    EXPECT_EQ(TextOf(*doc_), u"一行目\r\n二行目"_s);
    ASSERT_TRUE(view_->UpdateCommand(EditRedoCommand, update));
    EXPECT_TRUE(update.enabled);
    EXPECT_TRUE(view_->OnCommand(EditRedoCommand));
    EXPECT_EQ(TextOf(*doc_), u"一行目\r\n二行目です"_s);
    // An id the editing window has no handler for stays with the view.
    EXPECT_FALSE(view_->Editor()->RunCommand(32823));
}

TEST_F(MessageViewPartsTest, PropertiesCountDisplayRowsAndLogicalLines)
{
    Open(DocumentTemplate::Composition);
    // The second line wraps once at the document's 80 columns.
    view_->Editor()->ReplaceAllText(u"一行目\r\n"_s + QString(100, u'a') + u"\r\n三"_s, 0);
    ASSERT_TRUE(view_->OnCommand(kPropertiesCommand));
    ASSERT_EQ(children_.shown.size(), 1u);
    // The 100 letters fill one row of 80 and one of 20, giving 1 + 2 + 1 = 4 display rows, while
    // only the two CRLFs divide the logical lines.
    EXPECT_EQ(children_.shown[0].rows, 4);
    EXPECT_EQ(children_.shown[0].logicalLines, 3);
    EXPECT_EQ(children_.shown[0].characterCode, int(FileCodeUnicode));
}

}  // namespace
