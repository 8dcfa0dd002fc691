// A composition document's window and the editing window's text drops: the attachment row's
// sizes, the place beside the mail window's list, the tree width kept when the window goes, the
// refused close of a document in use, the tool tips; drops onto the selection itself, moves inside
// one document, copies between documents and from other programs, and the drag that holds off
// the auto-save.

#include "editor/view/tesmo_mcw_window.h"

#include "editor/view/composition_frame_neighbours.h"
#include "editor/view/message_view_parts_window.h"
#include "editor/view/tesmo_ole_drop_target_window.h"
#include "editor/view/tesmo_tree_window.h"
#include "shell/frame_shutdown_services.h"
#include "views/message/attachment_panes.h"
#include "views/message/tesmo_view.h"
#include "web/weber_splitter.h"

#include "editor_input_fixture.h"

#include <QDropEvent>
#include <QFile>
#include <QMdiArea>
#include <QMimeData>
#include <QTemporaryDir>
#include <QUrl>

#include <optional>

namespace {

// ---- the window

class RecordingFrameNeighbours : public CompositionFrameNeighbours {
public:
    // Installing this object hands back the neighbours that stood there before, and the destructor
    // puts those back. Several of them must therefore go in the reverse order of their making.
    RecordingFrameNeighbours() { previous_ = SetCompositionFrameNeighbours(this); }
    ~RecordingFrameNeighbours() override { SetCompositionFrameNeighbours(previous_); }
    std::optional<QPoint> MailListCornerPoint() override { return corner; }
    QString FrequentFolderPath(int index) override { return u"/data/受信/フォルダ"_s + QString::number(index); }
    QString UserToolMenuText(int command) override { return u"ツール "_s + QString::number(command); }
    bool ActivatesWithoutShowing() override { return switching; }
    int OtherCompositionCount(const CTesmoDoc&) override { return others; }

    // Answers that tests set before Open(). The default of one other composition keeps a window
    // from opening maximised, as 0 would.
    std::optional<QPoint> corner;
    bool switching = false;
    int others = 1;

private:
    CompositionFrameNeighbours* previous_ = nullptr;
};

// Says whether the document is in use and notes each destruction asked for without carrying it
// out. The fixture still owns the document, so the recorded pointer stays valid for comparison.
class ClosingNeighbours : public FakeNeighbours {
public:
    bool IsDocumentInUse(const CTesmoDoc&) override { return inUse; }
    void DestroyDocument(CTesmoDoc& doc) override { destroyed.push_back(&doc); }
    bool inUse = false;
    std::vector<const CTesmoDoc*> destroyed;
};

// One document and one MDI area serve a whole test while windows come and go on them. A test
// deletes its window before opening the next, since frame_ follows only the latest one.
class CompositionWindowTest : public DocumentTest {
protected:
    void SetUp() override
    {
        DocumentTest::SetUp();
        previousParts_ = SetMessageViewParts(InstallMessageViewParts());
        area_.resize(900, 700);
        area_.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&area_));
        doc_ = CTesmoDoc::Create(DocumentTemplate::Composition);
        ASSERT_TRUE(doc_);
    }
    void TearDown() override
    {
        // The window was built on the document, so it goes first. If a test has deleted it
        // already, the QPointer is null and the delete does nothing.
        delete frame_.data();
        doc_.reset();
        SetMessageViewParts(previousParts_);
        DocumentTest::TearDown();
    }

    // Takes a window through the steps of opening: the client panes, a size, a place in the area,
    // then the activation, which may maximise, move or hide it. The wait of 0 ms runs the events
    // still queued, so that tests measure a settled layout. The check is an EXPECT because ASSERT
    // needs a function returning void.
    CTesmoMCW* Open()
    {
        frame_ = new CTesmoMCW(*doc_);
        EXPECT_TRUE(frame_->OnCreateClient());
        frame_->resize(800, 500);
        area_.addSubWindow(frame_);
        frame_->ActivateFrame();
        QTest::qWait(0);
        return frame_;
    }
    CWeberSplitterWnd* Inner() const { return qobject_cast<CWeberSplitterWnd*>(frame_->View()->parentWidget()); }
    CWeberSplitterWnd* Outer() const { return qobject_cast<CWeberSplitterWnd*>(frame_->Tree()->parentWidget()); }
    // The rows the splitter gives the view and the attachments (a hidden row keeps a widget of
    // height 1 that shows nothing).
    int ViewRow() const { return Inner()->CurrentSize(0); }
    int AttachmentRow() const { return Inner()->CurrentSize(1); }
    // Makes the view row (with the attachment row hidden) the given height.
    void ViewHeight(int height)
    {
        // With the attachment row hidden, a change in the window's height goes to the view row in
        // full: a row of 470 that should be 400 gives a delta of 70, and a 500-pixel window
        // shrinks to 430. The ASSERT below leaves this helper only, not the calling test.
        const int delta = ViewRow() - height;
        frame_->resize(frame_->width(), frame_->height() - delta);
        QTest::qWait(0);
        ASSERT_EQ(ViewRow(), height);
    }

    const ScopedSetting<int> attachHeight_{TesmoAttachViewHeightPix, 60};
    const ScopedSetting<int> dispSize_{DispAttachSize, 1};
    const ScopedSetting<int> smallIcons_{SmallAttachIcon, 0};
    const ScopedSetting<int> adjust_{AttachAdjustPix, 0};
    const ScopedSetting<int> treeWidth_{TesmoTreeWidthPix, 115};
    const ScopedSetting<int> adjustPos_{AdjustEditorWndPos, 1};
    ClosingNeighbours documents_;
    RecordingFrameNeighbours frames_;
    MessageViewParts* previousParts_ = nullptr;
    QMdiArea area_;
    std::unique_ptr<CTesmoDoc> doc_;
    // Becomes null by itself when the window is deleted, so a test can check that a window is
    // still there.
    QPointer<CTesmoMCW> frame_;
};

TEST_F(CompositionWindowTest, ShowingTheAttachmentRowTakesItsHeightFromTheViewAndHidingGivesItBack)
{
    struct Case {
        const char* name;
        int dispSize;
        int smallIcons;
        int heightPix;
        int view;
        int viewAfter;
    };
    // The row takes the set height of 60, plus 8 for large icons with sizes: 400 - 68 = 332. Small
    // icons take 60 - 35 = 25, and 40 - 35 = 5 is raised to 10. Where the row would need the whole
    // view or more, as 68 of 50, the view keeps 33 and the row gets 17. A view of 61 still gives
    // the full 60 and keeps 1.
    const Case cases[] = {
        {"large icons with sizes", 1, 0, 60, 400, 332},
        {"large icons without sizes", 0, 0, 60, 400, 340},
        {"small icons: the height less 35, sizes or not", 1, 1, 60, 400, 375},
        {"small icons never under 10", 0, 1, 40, 400, 390},
        {"a view no taller than the row gives a third", 1, 0, 60, 50, 33},
        {"a view just taller gives the row", 0, 0, 60, 61, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DispAttachSize = c.dispSize;
        SmallAttachIcon = c.smallIcons;
        TesmoAttachViewHeightPix = c.heightPix;
        Open();
        ViewHeight(c.view);
        ASSERT_EQ(AttachmentRow(), 0);

        frame_->ShowAttachmentPane(true);
        EXPECT_EQ(ViewRow(), c.viewAfter);
        EXPECT_EQ(AttachmentRow(), c.view - c.viewAfter);
        frame_->ShowAttachmentPane(true);
        EXPECT_EQ(ViewRow(), c.viewAfter) << "shown already: nothing";

        frame_->ShowAttachmentPane(false);
        EXPECT_EQ(ViewRow(), c.view);
        EXPECT_EQ(AttachmentRow(), 0);
        // The view's ideal height ends 10 above its real one: 410 for a row of 400.
        EXPECT_EQ(Inner()->IdealSize(0), c.view + 10);
        delete frame_.data();
    }
}

TEST_F(CompositionWindowTest, SmallIconsFitTheRowToItsContentWithTheMarginAndAtMostHalf)
{
    struct Case {
        const char* name;
        int smallIcons;
        bool shownBefore;
        int content;
        int attachmentAfter;
    };
    // A 400-pixel view; shown before, the small-icon row is 25 high.
    const Case cases[] = {
        {"hidden row: margin, content and its border", 1, false, 30, 5 + 30 + 2},
        {"shown row: margin and content", 1, true, 30, 5 + 30},
        {"never more than half of both rows", 1, true, 500, 200},
        {"no content hides the row", 1, true, 0, 0},
        {"large icons keep their row", 0, true, 30, 68},
    };
    // The margin of 5 in the sums above. A hidden row also needs 2 for its border, 37 in all,
    // where a shown one needs 35. A content of 500 is cut to half of the 400 pixels, and large
    // icons ignore the content and keep 60 + 8 = 68.
    AttachAdjustPix = 5;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SmallAttachIcon = c.smallIcons;
        Open();
        ViewHeight(400);
        if (c.shownBefore)
            frame_->ShowAttachmentPane(true);
        frame_->AdjustAttachmentPane(c.content);
        EXPECT_EQ(AttachmentRow(), c.attachmentAfter);
        EXPECT_EQ(ViewRow() + AttachmentRow(), 400);
        delete frame_.data();
    }
}

TEST_F(CompositionWindowTest, TheDocumentsFilesShowInTheAttachmentRowWhenTheWindowOpens)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    QStringList paths;
    for (const QString& name : {u"見積書.pdf"_s, u"日程表.txt"_s}) {
        QFile file(folder.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("x");
        paths << file.fileName();
    }
    // Set before the window exists, because opening has to pick up the paths by itself.
    DocumentForView(*doc_).SetAttachmentPaths(paths);
    frames_.others = 0;
    Open();
    EXPECT_EQ(frame_->Attachments()->CopyAttachmentPaths(), paths);
    EXPECT_GT(AttachmentRow(), 0);
    EXPECT_GT(ViewRow(), AttachmentRow());
}

TEST(PlaceBesideMailWindow, TheLongerStripBelowOrRightOfTheListsCornerUnlessTooNarrow)
{
    struct Case {
        const char* name;
        QPoint corner;
        std::optional<QRect> strip;
    };
    const QSize client(800, 600);
    // The strip below has the height left under the corner, the strip on the right the width left
    // beside it; the longer wins and a tie goes below. At (600, 200) that is 400 against 200, at
    // (500, 300) it is 300 against 300. A winner under 20 gives no place: (790, 590) ties at 10,
    // and (785, 590) leaves 15 on the right.
    const Case cases[] = {
        {"more room below", {600, 200}, QRect(0, 200, 800, 400)},
        {"as much room either way: below", {500, 300}, QRect(0, 300, 800, 300)},
        {"more room to the right", {200, 500}, QRect(200, 0, 600, 600)},
        {"right strip of exactly 20", {780, 590}, QRect(780, 0, 20, 600)},
        {"below strip under 20", {790, 590}, std::nullopt},
        {"right strip under 20", {785, 590}, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(PlaceBesideRect(client, c.corner), c.strip);
    }
}

TEST_F(CompositionWindowTest, ANewWindowGoesBesideTheMailListOnlyWhenAdjustingIsOn)
{
    const QSize client = area_.viewport()->size();
    // Only 100 pixels remain under this corner and far more to its right, so the right strip is
    // expected, from x = 200 over the full height.
    frames_.corner = QPoint(200, client.height() - 100);
    Open();
    EXPECT_EQ(frame_->geometry(), QRect(200, 0, client.width() - 200, client.height()));
    delete frame_.data();

    AdjustEditorWndPos = 0;
    Open();
    EXPECT_NE(frame_->geometry(), QRect(200, 0, client.width() - 200, client.height()));
}

TEST_F(CompositionWindowTest, TheOnlyCompositionOpensMaximisedAndASwitchDoesNotShowIt)
{
    frames_.others = 0;
    Open();
    EXPECT_TRUE(frame_->isMaximized());
    delete frame_.data();

    frames_.others = 2;
    Open();
    EXPECT_TRUE(frame_->isVisible());
    EXPECT_FALSE(frame_->isMaximized());
    delete frame_.data();

    // The two other compositions remain, so the switch alone makes the difference: activation now
    // leaves the new window hidden.
    frames_.switching = true;
    Open();
    EXPECT_FALSE(frame_->isVisible());
}

TEST_F(CompositionWindowTest, TheTreeWidthIsKeptWhenAShownWindowGoes)
{
    Open();
    Outer()->SetIdealSize(0, 150);
    // The new ideal size takes effect with the layout. The ASSERT makes sure the width really left
    // the 115 of the fixture before the window goes.
    Outer()->RecalcLayout();
    ASSERT_EQ(frame_->Tree()->width(), 150);
    delete frame_.data();
    EXPECT_EQ(TesmoTreeWidthPix, 150);

    // A window that was never shown has no width of its own.
    frame_ = new CTesmoMCW(*doc_);
    // The tree exists after this call, but the window is neither put in the area nor activated, so
    // its width must not replace the 150 saved before.
    ASSERT_TRUE(frame_->OnCreateClient());
    delete frame_.data();
    EXPECT_EQ(TesmoTreeWidthPix, 150);
}

TEST_F(CompositionWindowTest, ClosingADocumentInUseBeepsAndKeepsTheWindow)
{
    Open();
    documents_.inUse = true;
    EXPECT_FALSE(frame_->close());
    EXPECT_EQ(beepCount, 1);
    EXPECT_TRUE(frame_);
    EXPECT_TRUE(frame_->isVisible());
    EXPECT_TRUE(documents_.destroyed.empty());

    documents_.inUse = false;
    // This close asks for the destruction of the document, once and without a further beep. The
    // fake only records the request, so the document is still there for the comparison and for
    // TearDown.
    frame_->close();
    QTest::qWait(0);
    EXPECT_EQ(beepCount, 1);
    ASSERT_EQ(documents_.destroyed.size(), 1u);
    EXPECT_EQ(documents_.destroyed[0], doc_.get()) << "the document closes and takes its window";
}

TEST_F(CompositionWindowTest, ToolTipsOfUserToolsAndRememberedFoldersComeFromTheirOwners)
{
    Open();
    const QString framework = u"既定"_s;
    // Commands 32851 to 32870 are user tools, asked for by the command itself. Commands 32877 to
    // 32880 are folders, asked for by their distance from 32877, so 32880 gives folder 3. The
    // commands just outside both ranges keep the framework's text, which would show a range that
    // is off by one.
    const std::pair<int, QString> cases[] = {
        {32850, framework}, {32851, u"ツール 32851"_s},         {32870, u"ツール 32870"_s},         {32871, framework},
        {32876, framework}, {32877, u"/data/受信/フォルダ0"_s}, {32880, u"/data/受信/フォルダ3"_s}, {32881, framework},
    };
    for (const auto& [command, text] : cases)
        EXPECT_EQ(frame_->OnNotify(command, framework), text) << command;
}

// ---- drops on the editing window

class TextDropTest : public EditorInputTest {
protected:
    void TearDown() override
    {
        // The drag leaves, so that no window of this test stays the application's drop target.
        if (window_) {
            QDragLeaveEvent leave;
            QApplication::sendEvent(window_->viewport(), &leave);
        }
        EditorInputTest::TearDown();
    }

    // The drag events as the windowing system delivers them; each gives the action taken, or
    // IgnoreAction when the window refused the data. A drag enters before it moves or drops.
    static Qt::DropAction Enter(CTesmoEV& window, QPoint point, const QMimeData& data,
                                Qt::KeyboardModifiers modifiers = {})
    {
        QDragEnterEvent enter(point, Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, modifiers);
        QApplication::sendEvent(window.viewport(), &enter);
        // The event holds a drop action even when it was refused, so acceptance is asked first.
        return enter.isAccepted() ? enter.dropAction() : Qt::IgnoreAction;
    }
    static Qt::DropAction DragOver(CTesmoEV& window, QPoint point, const QMimeData& data)
    {
        QDragMoveEvent move(point, Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, {});
        QApplication::sendEvent(window.viewport(), &move);
        return move.isAccepted() ? move.dropAction() : Qt::IgnoreAction;
    }
    static Qt::DropAction Drop(CTesmoEV& window, QPoint point, const QMimeData& data,
                               Qt::KeyboardModifiers modifiers = {})
    {
        // A refusal on entering ends the drag, and the drop is then not sent at all.
        if (Enter(window, point, data, modifiers) == Qt::IgnoreAction)
            return Qt::IgnoreAction;
        QDropEvent drop(QPointF(point), Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, modifiers);
        // The event starts as a move, so a CopyAction in the answer must have come from the
        // window.
        drop.setDropAction(Qt::MoveAction);
        QApplication::sendEvent(window.viewport(), &drop);
        return drop.isAccepted() ? drop.dropAction() : Qt::IgnoreAction;
    }
    static std::unique_ptr<QMimeData> TextData(const QString& text)
    {
        auto data = std::make_unique<QMimeData>();
        data->setText(text);
        return data;
    }
    // Presses Shift and the right arrow once for each unit. The ranges in use stay inside a line,
    // so no press has to cross a line end of two units.
    void Select(std::uint32_t from, std::uint32_t to)
    {
        CaretTo(from);
        for (std::uint32_t i = from; i < to; ++i)
            Key(Qt::Key_Right, Qt::ShiftModifier);
    }
    QPoint PointAt(std::uint32_t offset) const
    {
        TextCell cell;
        window_->ColumnRowOfOffset(offset, cell);
        return PointOf(cell);
    }
};

// Offsets used below: the first line has units 0 to 4 and its line end 5 and 6; the second line
// starts at 7, its line end at 12, and the whole text is 14 units long.
const QString kText = u"あいうえお\r\nかきくけこ\r\n"_s;

TEST_F(TextDropTest, ASelectionDroppedOntoItselfChangesNothingAndSucceeds)
{
    CTesmoEV& window = Open(kText);
    Select(1, 3);
    const int undo = UndoCount();
    // Makes this window the source of the running drag, by which a drop can tell the window's own
    // selection from text that comes from elsewhere.
    const ScopedTextDrag drag(window);
    const auto data = TextData(u"いう"_s);
    EXPECT_NE(Drop(window, PointAt(2), *data), Qt::IgnoreAction);
    EXPECT_EQ(Text(), kText);
    EXPECT_EQ(UndoCount(), undo);
    EXPECT_EQ(drag.Result(Qt::CopyAction), EditorInputNeighbours::DragResult::Cancelled)
        << "the source cancels its selection and removes nothing";
}

TEST_F(TextDropTest, AMoveInsideOneWindowTakesTheSelectionToTheDropPoint)
{
    struct Case {
        const char* name;
        std::uint32_t from, to, dropAt;
        QString after;
    };
    // The drop offset counts in the text before the move. Forward, the two units taken out at 1
    // lie before the drop at 8, so the insertion goes to 6, between か and き. Backward, the removal
    // at 8 lies behind the drop at 1, which stays as it is.
    const Case cases[] = {
        {"forward, across a line", 1, 3, 8, u"あえお\r\nかいうきくけこ\r\n"_s},
        {"backward", 8, 10, 1, u"あきくいうえお\r\nかけこ\r\n"_s},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CTesmoEV& window = Open(kText);
        Select(c.from, c.to);
        const ScopedTextDrag drag(window);
        const auto data = TextData(kText.mid(c.from, c.to - c.from));
        EXPECT_EQ(Drop(window, PointAt(c.dropAt), *data), Qt::MoveAction);
        EXPECT_EQ(Text(), c.after);
        EXPECT_FALSE(window.SelectionActive());
        EXPECT_EQ(drag.Result(Qt::MoveAction), EditorInputNeighbours::DragResult::Copied)
            << "the move is complete: the source must not remove its selection again";
        // Two undo records: the removal and the insertion.
        window.OnEditUndo();
        window.OnEditUndo();
        EXPECT_EQ(Text(), kText);
    }
}

TEST_F(TextDropTest, ADropFromAnotherDocumentCopiesWithOrWithoutCtrl)
{
    for (const Qt::KeyboardModifiers modifiers :
         {Qt::KeyboardModifiers(), Qt::KeyboardModifiers(Qt::ControlModifier)}) {
        SCOPED_TRACE(modifiers == Qt::NoModifier ? "without Ctrl" : "with Ctrl");
        CTesmoEV& target = Open(kText);
        // Declared before the window on it, so that the window goes first at the end of each
        // round.
        auto otherDoc = CTesmoDoc::Create(DocumentTemplate::Composition);
        ASSERT_TRUE(otherDoc);
        SetText(*otherDoc, u"別の文書です\r\n"_s);
        CTesmoEV source(*otherDoc);
        source.resize(400, 200);
        source.show();
        source.BindDocumentState(true);
        const ScopedTextDrag drag(source);
        const auto data = TextData(u"文書"_s);
        // Inside one document a drop without Ctrl moves the text; between documents the source
        // keeps its text either way.
        EXPECT_EQ(Drop(target, PointAt(7), *data, modifiers), Qt::CopyAction);
        EXPECT_EQ(Text(), u"あいうえお\r\n文書かきくけこ\r\n"_s);
        EXPECT_EQ(TextOf(*otherDoc), u"別の文書です\r\n"_s);
        EXPECT_EQ(drag.Result(Qt::CopyAction), EditorInputNeighbours::DragResult::Copied);
    }
}

TEST_F(TextDropTest, TextFromAnotherProgramIsCopiedAndOtherDataIsRefused)
{
    CTesmoEV& window = Open(kText);
    // No editing window is marked as the source here, so the drop counts as foreign. The lone line
    // feed is stored as a carriage return and a line feed.
    const auto text = TextData(u"外部の text\nです"_s);
    EXPECT_EQ(Drop(window, PointAt(7), *text), Qt::CopyAction) << "the other program keeps its text";
    EXPECT_EQ(Text(), u"あいうえお\r\n外部の text\r\nですかきくけこ\r\n"_s);

    const QString before = Text();
    QMimeData files;
    // QMimeData::hasText() is true for data with nothing but URLs as well, so the refusal cannot
    // rest on that call alone.
    files.setUrls({QUrl::fromLocalFile(u"/tmp/添付.txt"_s)});
    EXPECT_EQ(Drop(window, PointAt(1), files), Qt::IgnoreAction);
    EXPECT_EQ(Text(), before);
}

TEST_F(TextDropTest, ADragOverTheTextHoldsOffTheAutoSaveAndMovesTheCaret)
{
    CTesmoEV& window = Open(kText);
    const ScopedSetting<int> countdown(AutoSaveCountdownSeconds, 7);
    QMimeData files;
    files.setUrls({QUrl::fromLocalFile(u"/tmp/a.txt"_s)});
    EXPECT_EQ(Enter(window, PointAt(8), files), Qt::IgnoreAction);
    EXPECT_EQ(AutoSaveCountdownSeconds, 7);

    const auto data = TextData(u"文"_s);
    EXPECT_EQ(Enter(window, PointAt(3), *data), Qt::CopyAction) << "another program's text is copied";
    EXPECT_EQ(CaretOffset(), 3u);
    // Entering moves the caret but leaves the countdown alone; the first move over the text sets
    // it to 0.
    EXPECT_EQ(AutoSaveCountdownSeconds, 7);
    EXPECT_EQ(DragOver(window, PointAt(8), *data), Qt::CopyAction);
    EXPECT_EQ(AutoSaveCountdownSeconds, 0);
    EXPECT_EQ(CaretOffset(), 8u);
}

TEST_F(TextDropTest, ADragHeldNearTheBottomScrollsOnlyAfterTheTimerArmsIt)
{
    CTesmoEV& window = Open(Lines(200));
    const auto data = TextData(u"文"_s);
    const QPoint nearBottom(40, window.viewport()->height() - 2);
    ASSERT_NE(Enter(window, QPoint(40, 40), *data), Qt::IgnoreAction);
    DragOver(window, nearBottom, *data);
    EXPECT_EQ(window.TopRow(), 0);
    // State 0 is no waiting, 1 is waiting for the timer and 2 is armed. The first move near the
    // edge only starts the wait, and once the timer has armed the scrolling, the next move there
    // carries it out.
    EXPECT_EQ(window.DragScrollState(), 1);
    Elapse(EditorDragScrollArmMs);
    EXPECT_EQ(window.DragScrollState(), 2);
    DragOver(window, nearBottom, *data);
    EXPECT_GT(window.TopRow(), 0);

    // Back in the middle the waiting stops.
    DragOver(window, QPoint(40, window.viewport()->height() / 2), *data);
    EXPECT_EQ(window.DragScrollState(), 0);
}

}  // namespace
