// The message view over fakes of its document, editor, header bar, rulers and neighbours: the
// places of its children, what each update hint does to the editor and the header bar, the
// reading view's registration and mail-edit write-back, write protection and the update patterns
// of the forwarded commands.

#include "support/mail_window_document.h"
#include "support/scoped_setting.h"

#include "foundation/frame_settings.h"
#include "foundation/mailer_settings.h"
#include "mail/parsed_message_record.h"
#include "platform/beep.h"
#include "resources/string_ids.h"
#include "views/message/tesmo_view.h"

#include <QApplication>
#include <QClipboard>
#include <QCoreApplication>

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <vector>

namespace {

// Counts the refusal beeps raised since it was last zeroed. It sits at file scope because
// CountBeep takes no argument that could lead it to the running test. SetUp zeroes it, and table
// tests that expect a beep count per row zero it again at the top of each row.
int g_beeps = 0;
void CountBeep()
{
    ++g_beeps;
}

// The mail window's document with the state the view reads and writes kept in members.
class FakeDocument : public MailWindowDocument {
public:
    // Decides which kind of view Create builds: true gives a composition with a header bar, false
    // gives the mail window's reading view. Change it before Create for that, or afterwards to see
    // how a finished view answers for the other kind.
    bool message = true;
    bool plainFile = false;
    // Create makes an editor and rulers when this is 1 and leaves them out when it is 0. Several
    // tests set it to 0 on a finished view, so the editor still exists but commands must behave as
    // outside edit mode.
    std::uint32_t modeWord = 1;
    bool rowTable = true;
    bool readOnly = false;
    bool locked = false;
    bool editLocked = false;
    // The length 120 is what the expected editor calls are built on: appends land at offset 120, a
    // full layout covers "0 120", and an insert before a 20 character signature lands at 100.
    QString text = QString(120, QLatin1Char('x'));
    bool textFails = false;
    bool modified = false;
    // Starts at 99, as does the header row word, so that a view which forgot to write the 0
    // expected after showing or clearing a message would be noticed.
    std::uint32_t messagePosition = 99;
    std::uint32_t headerRows = 99;
    // How many characters of the hint's text hints 49 and 50 insert. With 3 and the text "abcdef"
    // the editor receives "abc"; with 0 it receives nothing. The delete count below plays the same
    // part for hints 65 and 66.
    int pendingInsert = 0;
    int pendingDelete = 0;
    // Differs from the 72 of RecordingEditor, so taking over the editor's width shows up as a
    // change and as one entry in reloads.
    std::uint32_t wrapColumn = 60;
    std::vector<std::pair<std::uint32_t, bool>> reloads;
    QString path;
    QString title = QStringLiteral("無題");
    FontDescription font{12, 400, false, QString()};
    bool japaneseFlag = false;
    std::map<int, QStringList> addresses;
    QStringList attachments;

    bool IsTesmoDocument() const override { return message; }
    bool IsPlainFileDocument() const override { return plainFile; }
    std::uint32_t ModeWord() const override { return modeWord; }
    bool HasRowTable() const override { return rowTable; }
    bool ReadOnlyWord() const override { return readOnly; }
    void SetReadOnlyWord(bool value) override { readOnly = value; }
    bool IsLocked() const override { return locked; }
    // Beeps only when the document is locked and the caller asks for it. A command that checks the
    // lock with the beep turned on therefore raises the count by exactly one.
    bool IsEditLocked(bool beep) const override
    {
        if (editLocked && beep)
            platform::RefusalBeep();
        return editLocked;
    }
    std::uint32_t TextLength() const override { return static_cast<std::uint32_t>(text.size()); }
    // On failure the output string is left untouched, so a caller has to go by the return value
    // and not by whether the text is empty.
    bool GetWholeText(QString& out) const override
    {
        if (textFails)
            return false;
        out = text;
        return true;
    }
    void SetModifiedFlag(bool value) override { modified = value; }
    void SetMessagePosition(std::uint32_t position) override { messagePosition = position; }
    void SetHeaderRowWord(std::uint32_t rows) override { headerRows = rows; }
    std::uint32_t HeaderRowWord() const override { return headerRows; }
    int PendingInsertCount() const override { return pendingInsert; }
    int PendingDeleteCount() const override { return pendingDelete; }
    std::uint32_t WindowWrapColumn() const override { return wrapColumn; }
    void SetWindowWrapColumn(std::uint32_t column) override { wrapColumn = column; }
    void ReloadEditorSettings(std::uint32_t column, bool keepFont) override { reloads.emplace_back(column, keepFont); }
    QString PathName() const override { return path; }
    QString Title() const override { return title; }
    std::uint32_t CharacterCode() const override { return 2; }
    std::uint32_t LineEndKind() const override { return 1; }
    QStringList AttachmentPaths() const override { return attachments; }
    void SetAttachmentPaths(const QStringList& paths) override { attachments = paths; }
    FontDescription DisplayFont() const override { return font; }
    void SetJapaneseFontFlag(bool japanese) override { japaneseFlag = japanese; }
    // Looks the list up with find because the method is const and operator[] would add an entry. A
    // list that was never stored reads as empty.
    QStringList AddressList(int list) const override
    {
        const auto it = addresses.find(list);
        return it == addresses.end() ? QStringList() : it->second;
    }
    void SetAddressList(int list, const QStringList& value) override { addresses[list] = value; }
};

// Writes every call the view makes as one line.
class RecordingEditor : public ViewEditor {
public:
    QWidget widget;
    // The calls in the order they came. Tests compare the whole vector, so an extra call fails
    // them just as a missing or swapped one does; those that care about the last step look at
    // back().
    std::vector<QString> log;
    // The ids the editor has an update handler for: it answers disabled and checked.
    std::set<int> updateIds;
    // Hint 148 inserts at this offset. The value 7 differs from both 0 and the text length 120, so
    // inserting at the caret can't be mistaken for inserting at either end.
    std::uint32_t caretOffset = 7;
    std::uint32_t wrapColumn = 72;

    QWidget* Widget() override { return &widget; }
    // An empty text leaves two blanks in the line, "Replace  0", which is what the test of
    // ClearMessage expects.
    void ReplaceAllText(const QString& text, int headerLines) override
    {
        log.push_back(QStringLiteral("Replace %1 %2").arg(text).arg(headerLines));
    }
    void BindDocumentState(bool relayout) override { log.push_back(QStringLiteral("Bind %1").arg(relayout)); }
    // The two flags are written as words, as in "Insert 120 abc redraw caret". The text and the
    // words go in through one arg call, which fills the places together, so a percent sign in the
    // text is not taken for a place marker.
    void InsertText(std::uint32_t offset, const QString& text, bool redraw, bool moveCaret) override
    {
        log.push_back(QStringLiteral("Insert %1 %2 %3 %4")
                          .arg(offset)
                          .arg(text, redraw ? u"redraw" : u"quiet", moveCaret ? u"caret" : u"stay"));
    }
    void DeleteText(std::uint32_t offset, std::uint32_t count, bool moveCaret) override
    {
        log.push_back(QStringLiteral("Delete %1 %2 %3").arg(offset).arg(count).arg(moveCaret ? u"caret" : u"stay"));
    }
    void InsertWithUndo(std::uint32_t offset, const QString& text) override
    {
        log.push_back(QStringLiteral("Undoable %1 %2").arg(offset).arg(text));
    }
    void TakeRowTables() override { log.push_back(QStringLiteral("Tables")); }
    void LayoutRange(std::uint32_t offset, std::uint32_t length) override
    {
        log.push_back(QStringLiteral("Layout %1 %2").arg(offset).arg(length));
    }
    void Redraw() override { log.push_back(QStringLiteral("Redraw")); }
    void RestoreCaret() override { log.push_back(QStringLiteral("Caret")); }
    QPoint CaretPoint() const override { return {5, 6}; }
    std::uint32_t CaretOffset() const override { return caretOffset; }
    void TakeSelectionAsFindText() override { log.push_back(QStringLiteral("TakeFind")); }
    void FindNext(bool forward) override { log.push_back(QStringLiteral("Find %1").arg(forward)); }
    int PlayMacroOperation(int, int, const QByteArray&) override { return 1; }
    std::uint32_t GetWindowWrapColumn() const override { return wrapColumn; }
    std::uint32_t RowCount() const override { return 40; }
    std::uint32_t LogicalLineCount() const override { return 31; }
    bool RunCommand(int id) override
    {
        log.push_back(QStringLiteral("Run %1").arg(id));
        return true;
    }
    // Returning false without touching the flags tells the view that the editor has no handler for
    // the id, which is different from a handler that disables the item. A known id answers
    // disabled and checked, so the test can see whose answer was used.
    bool UpdateCommand(int id, bool& enabled, bool& checked) override
    {
        if (!updateIds.count(id))
            return false;
        enabled = false;
        checked = true;
        return true;
    }
};

// Hands the view its editor. The view owns it, while last is a borrowed pointer that is good only
// as long as that view lives and is overwritten by the next editor made. Tests with several views
// must save it before creating another one.
class FakeParts : public MessageViewParts {
public:
    RecordingEditor* last = nullptr;
    std::unique_ptr<ViewEditor> CreateEditor(ViewDocument&, QWidget* parent) override
    {
        auto editor = std::make_unique<RecordingEditor>();
        // The widget is a member of the fake and also a child of the view. Qt deletes the children
        // a parent still has, so the view must destroy the editor first; the widget then takes
        // itself out of the parent's list.
        editor->widget.setParent(parent);
        // The ids the update tests count on. 34670 and 57643 are left out, so the table of
        // forwarded commands also covers an editor that has no handler.
        editor->updateIds = {32801, 57634, OverwritePaneId, kPgpSignCommand};
        last = editor.get();
        return editor;
    }
};

// A header bar whose height, fields and signature length the test sets, and which logs the calls
// that change it. Its client height of 60 and offset of 4 give the header area of 64 that the
// placement tests count from.
class FakeHeaderBar : public ViewHeaderBar {
public:
    QWidget widget;
    int clientHeight = 60;
    int offset = 4;
    std::vector<QString> log;
    std::map<int, QString> fields;
    int signatureLength = 0;
    QStringList attachments;

    QWidget* Widget() override { return &widget; }
    int ClientHeight() const override { return clientHeight; }
    int GetViewOffsetForLayout() const override { return offset; }
    void ReloadFields() override { log.push_back(QStringLiteral("Reload")); }
    // A field that was never set reads as empty, and looking it up adds nothing to the map.
    QString FieldText(int field) const override
    {
        const auto it = fields.find(field);
        return it == fields.end() ? QString() : it->second;
    }
    void SetFieldText(int field, const QString& text) override
    {
        fields[field] = text;
        // The brackets make an emptied field visible in the log: clearing the subject reads "Set
        // 492 []".
        log.push_back(QStringLiteral("Set %1 [%2]").arg(field).arg(text));
    }
    // Only logs the call and leaves fields as it was, so a test must look for appended text in the
    // log and not through FieldText.
    void AppendToField(int field, const QString& text, bool withSeparator) override
    {
        log.push_back(QStringLiteral("Append %1 %2 %3").arg(field).arg(text, withSeparator ? u"sep" : u"nosep"));
    }
    void RelayoutRows() override { log.push_back(QStringLiteral("Rows")); }
    // Answers a fixed length whatever the text is. That lets a test claim 121 characters for a
    // text of 120 and check that the view doesn't compute an offset below zero from it.
    int SignatureLengthAtEnd(const QString&) const override { return signatureLength; }
    void AddAttachments(const QStringList& paths) override { attachments += paths; }
};

// Serves as both the column ruler and the line ruler. FakeChildren keeps a separate pointer to
// each, so their geometry and logs can be told apart.
class FakeRuler : public ViewRuler {
public:
    QWidget widget;
    std::vector<QString> log;
    QWidget* Widget() override { return &widget; }
    void RepaintNow() override { log.push_back(QStringLiteral("Repaint")); }
    void ReloadSettings() override { log.push_back(QStringLiteral("Reload")); }
    void MarkCaret(int position) override { log.push_back(QStringLiteral("Mark %1").arg(position)); }
    void ScrollRows(int rows) override { log.push_back(QStringLiteral("Rows %1").arg(rows)); }
    void ScrollPixels(int pixels, int row) override
    {
        log.push_back(QStringLiteral("Pixels %1 %2").arg(pixels).arg(row));
    }
};

// Makes the header bar and rulers, and records the dialogs and printing the view asks for. The
// view owns what the Create methods return; the raw pointers kept here are valid while that view
// lives and point to the newest child of each kind.
class FakeChildren : public MessageViewChildren {
public:
    // Copied into each new header bar together with the offset. Changing these later has no effect
    // on an existing bar, so a test that wants other rows afterwards changes the bar itself.
    int headerHeight = 60;
    int headerOffset = 4;
    FakeHeaderBar* headerBar = nullptr;
    FakeRuler* columnRuler = nullptr;
    FakeRuler* lineRuler = nullptr;
    std::vector<ViewPropertyValues> properties;

    std::unique_ptr<ViewHeaderBar> CreateHeaderBar(ViewDocument&, QWidget* parent) override
    {
        auto bar = std::make_unique<FakeHeaderBar>();
        bar->widget.setParent(parent);
        bar->clientHeight = headerHeight;
        bar->offset = headerOffset;
        headerBar = bar.get();
        return bar;
    }
    std::unique_ptr<ViewRuler> CreateColumnRuler(ViewDocument&, QWidget* parent) override
    {
        auto ruler = std::make_unique<FakeRuler>();
        ruler->widget.setParent(parent);
        columnRuler = ruler.get();
        return ruler;
    }
    std::unique_ptr<ViewRuler> CreateLineRuler(ViewDocument&, QWidget* parent) override
    {
        auto ruler = std::make_unique<FakeRuler>();
        ruler->widget.setParent(parent);
        lineRuler = ruler.get();
        return ruler;
    }
    void ShowPropertiesDialog(const ViewPropertyValues& values, QWidget*) override { properties.push_back(values); }
    // What printing was asked to do, one line a call, naming the view by its document's title.
    QStringList printing;
    // The answer of the page layout dialog: false is a dialog that stored nothing. The dialog is
    // logged in either case, so a test can tell "not shown" from "shown but not stored".
    bool pageLayoutStored = true;
    bool RunPageLayoutDialog(QWidget*) override
    {
        printing.append(QStringLiteral("layout"));
        return pageLayoutStored;
    }
    void PrintView(CTesmoView& view, bool preview) override
    {
        printing.append((preview ? QStringLiteral("preview ") : QStringLiteral("print ")) + view.Document().Title());
    }
    void PreviewInCompositionFrame(CTesmoView& view) override
    {
        printing.append(QStringLiteral("frame preview ") + view.Document().Title());
    }
};

// The main frame and the message list as the view sees them.
class RecordingList : public MessageViewNeighbours {
public:
    // Keeps copies of the arguments of one write-back, so they can be checked after the view has
    // shown another message or was cleared.
    struct Replacement {
        ShownMessage message;
        QString text;
        bool headerEdit = false;
        bool hasHeaderRows = false;
    };
    bool imap4 = false;
    bool listExists = true;
    // The row the list's focus is on; the view must not write there unless it showed it.
    int focusedItem = -1;
    std::vector<Replacement> replacements;
    QStringList threadIndexDeletions;
    std::vector<int> listCommands;
    std::vector<std::pair<int, int>> macroCommands;
    std::vector<bool> rulerBroadcasts;
    // Mail-edit mode as the main frame runs it: off writes the edited text back first.
    FakeDocument* document = nullptr;

    bool ListExists() const override { return listExists; }
    bool IsImap4Account() const override { return imap4; }
    void DeleteThreadIndexFile(const QString& folder) override { threadIndexDeletions.append(folder); }
    // Accepts whatever it is given. A write-back that fails in these tests was therefore refused
    // by the view before it got here, and replacements stays as long as it was.
    bool ReplaceStoredMessage(const ShownMessage& message, const QString& text, bool headerEdit,
                              bool hasHeaderRows) override
    {
        replacements.push_back({message, text, headerEdit, hasHeaderRows});
        return true;
    }
    void SendCommandToList(int id) override { listCommands.push_back(id); }
    // More than one selected message sends printing from the reading view to
    // PrintSelectedMessages; a composition prints itself whatever the count.
    int selectedMessages = 1;
    bool activeComposition = false;
    QStringList collections;
    int SelectedMessageCount() const override { return selectedMessages; }
    void PrintSelectedMessages(bool preview) override
    {
        collections.append(preview ? QStringLiteral("preview") : QStringLiteral("print"));
    }
    bool HasActiveCompositionView(CTesmoView*) const override { return activeComposition; }
    void RecordMacroCommand(int kind, int id) override { macroCommands.emplace_back(kind, id); }
    void ApplyRulerSettingToOtherViews(CTesmoView*, bool columnRuler) override
    {
        rulerBroadcasts.push_back(columnRuler);
    }
    void SetMailEditMode(bool on) override
    {
        // Without a document the switch does nothing. Only a test that needs the whole cycle of
        // turning the mode on, writing back and turning it off sets the pointer.
        if (!document)
            return;
        if (on) {
            document->readOnly = false;
        } else {
            // The write-back has to come before the document is made read-only again, because
            // SaveEditedMessageToFolder refuses while the read-only word is set. The reading view
            // may not exist, hence the check.
            if (MailMessageView())
                MailMessageView()->SaveEditedMessageToFolder();
            document->readOnly = true;
        }
    }
};

// Installs the fakes in the global hooks through which the view finds its editor, children and
// neighbours. Views made in a test are locals of its body and so are gone before TearDown takes
// the fakes out again.
class MessageViewTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        g_beeps = 0;
        // Each setter returns the previous hook. It is kept so that TearDown can put it back and
        // no later test is left with pointers into a destroyed fixture.
        m_previousBeep = platform::SetRefusalBeep(CountBeep);
        m_previousParts = SetMessageViewParts(&parts);
        m_previousChildren = SetMessageViewChildren(&children);
        m_previousNeighbours = SetMessageViewNeighbours(&list);
    }
    void TearDown() override
    {
        SetMessageViewNeighbours(m_previousNeighbours);
        SetMessageViewChildren(m_previousChildren);
        SetMessageViewParts(m_previousParts);
        platform::SetRefusalBeep(m_previousBeep);
    }

    // The mail window's reading view over a document of its own.
    std::unique_ptr<CTesmoView> MakeReadingView(FakeDocument& document)
    {
        // Must be set before Create, which looks at the kind of document when it builds the view.
        // The document is passed by reference and has to outlive the view, so tests declare it
        // first.
        document.message = false;
        return CTesmoView::Create(document);
    }

    // Fixes the settings the layout and write-back depend on: both rulers shown, the line ruler
    // with ticks instead of figures, and the header not editable. Tests override single ones with
    // a ScopedSetting of their own.
    const ScopedSetting<int> m_rulerBar{DisplayRulerBar, 1};
    const ScopedSetting<int> m_lineBar{DisplayLineBar, 1};
    const ScopedSetting<int> m_figure{FigureRuler, 0};
    const ScopedSetting<int> m_headerEdit{EnableHeaderEdit, 0};
    FakeParts parts;
    FakeChildren children;
    RecordingList list;
    FakeDocument document;

private:
    platform::RefusalBeepFunction m_previousBeep = nullptr;
    MessageViewParts* m_previousParts = nullptr;
    MessageViewChildren* m_previousChildren = nullptr;
    MessageViewNeighbours* m_previousNeighbours = nullptr;
};

// Stored heights up to 100 are points and give a negative pixel height; larger ones are hundredths
// of a pixel and give a positive one. Ten points at 96 dpi are 10 * 96 / 72 = 13.3, so -13, while
// 1500 is 15 at any resolution.
TEST(MessageViewSizes, FontHeightFromTheStoredOne)
{
    struct Case {
        const char* name;
        int stored;
        int dpi;
        int height;
    };
    // 100 and 101 sit on the two sides of the limit: 100 is still points and comes to -133 at 96
    // dpi, while 101 is a single pixel. The point size loses its sign first, so -10 gives the same
    // -13 as 10.
    const Case cases[] = {
        {"ten points at 96", 10, 96, -13},      {"a negative point size counts by its size", -10, 96, -13},
        {"100 is still points", 100, 96, -133}, {"101 is hundredths of a pixel", 101, 96, 1},
        {"1500 hundredths", 1500, 96, 15},      {"zero stays zero", 0, 144, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ViewFontHeight(c.stored, c.dpi), c.height) << c.name;
}

// Millimetres are cut down to whole pixels before the extra pixel is added. At 96 dpi 3.9 mm is
// 14.7, so 14 + 1 = 15, and 8.0 mm is 30.2, so 30 + 1 = 31.
TEST(MessageViewSizes, RulersAtTheScreenResolution)
{
    struct Case {
        const char* name;
        bool figure;
        int digitWidth;
        int dpi;
        RulerSizes expected;
    };
    // Column ruler 3.9 mm + 1 px; tick ruler 8.0 mm + 1 px; figure ruler 1.5 mm + five digits,
    // its tenths the inverse of the forward conversion.
    const Case cases[] = {
        {"ticks at 96", false, 8, 96, {80, 31, 15}},
        {"ticks at 144", false, 8, 144, {80, 46, 23}},
        {"figures 8 px wide at 96", true, 8, 96, {120, 46, 15}},
        {"figures 10 px wide at 144", true, 10, 144, {103, 59, 23}},
    };
    for (const Case& c : cases) {
        const RulerSizes sizes = ComputeRulerSizes(c.figure, c.digitWidth, c.dpi, c.dpi);
        EXPECT_EQ(sizes.lineRulerTenths, c.expected.lineRulerTenths) << c.name;
        EXPECT_EQ(sizes.lineRulerPixels, c.expected.lineRulerPixels) << c.name;
        EXPECT_EQ(sizes.columnRulerHeight, c.expected.columnRulerHeight) << c.name;
    }
}

// Without a row table there is no view at all. With one, mode 0 still gives a view and its header
// bar but neither editor nor column ruler, so users of Editor() must be ready for null.
TEST_F(MessageViewTest, CreationNeedsARowTableAndMakesTheEditorOnlyForModeOne)
{
    document.rowTable = false;
    EXPECT_EQ(CTesmoView::Create(document), nullptr);

    document.rowTable = true;
    document.modeWord = 0;
    auto withoutEditor = CTesmoView::Create(document);
    ASSERT_NE(withoutEditor, nullptr);
    EXPECT_EQ(withoutEditor->Editor(), nullptr);
    EXPECT_EQ(withoutEditor->ColumnRuler(), nullptr);
    EXPECT_NE(withoutEditor->HeaderBar(), nullptr);

    document.modeWord = 1;
    auto withEditor = CTesmoView::Create(document);
    EXPECT_EQ(withEditor->Editor(), parts.last);
    EXPECT_NE(withEditor->ColumnRuler(), nullptr);
    // The bar's client height of 60 plus its layout offset of 4.
    EXPECT_EQ(withEditor->HeaderAreaHeight(), 64);
}

// Every row builds a new view of 400 x 300 and compares the rectangles. In the first, the column
// ruler lies under the header at 64 and ends at 79, and the line ruler takes 31 px on the left,
// which leaves the editor 400 - 31 = 369 by 300 - 79 = 221.
TEST_F(MessageViewTest, ChildrenArePlacedByTheLayoutRule)
{
    struct Case {
        const char* name;
        bool message;
        bool plainFile;
        int rulerBar;
        int lineBar;
        QRect editor;
        QRect columnRuler;
        QRect lineRuler;
    };
    // 400 x 300 at 96 dpi: column ruler 15 px high, line ruler 31 px wide, header area 60 + 4.
    const Case cases[] = {
        {"composition, both rulers", true, false, 1, 1, {31, 79, 369, 221}, {0, 64, 400, 15}, {0, 79, 31, 221}},
        {"composition, no rulers", true, false, 0, 0, {0, 64, 400, 236}, {0, 64, 0, 0}, {0, 0, 0, 0}},
        {"composition, column ruler only", true, false, 1, 0, {0, 79, 400, 221}, {0, 64, 400, 15}, {0, 0, 0, 0}},
        {"plain file: no header area", true, true, 1, 1, {31, 15, 369, 285}, {0, 0, 400, 15}, {0, 15, 31, 285}},
        {"mail window, line ruler only", false, false, 0, 1, {31, 0, 369, 300}, {0, 0, 0, 0}, {0, 0, 31, 300}},
    };
    for (const Case& c : cases) {
        // Both settings have to be in force before Create and stay so until the checks are done,
        // so they live as long as the row's view.
        const ScopedSetting<int> rulerBar(DisplayRulerBar, c.rulerBar), lineBar(DisplayLineBar, c.lineBar);
        document.message = c.message;
        document.plainFile = c.plainFile;
        auto view = CTesmoView::Create(document);
        view->resize(400, 300);
        // isVisible is false for a child as long as its parent is not shown, so without this call
        // the visibility checks below would say nothing about the rulers.
        view->show();
        EXPECT_EQ(parts.last->widget.geometry(), c.editor) << c.name;
        EXPECT_EQ(children.columnRuler->widget.geometry(), c.columnRuler) << c.name;
        EXPECT_EQ(children.lineRuler->widget.geometry(), c.lineRuler) << c.name;
        EXPECT_EQ(children.columnRuler->widget.isVisible(), c.rulerBar != 0) << c.name;
        // The mail window's view isn't asked about a header bar. For a plain file the bar exists
        // and still gets its 400 x 64 rectangle, but it is hidden and the layout ignores its
        // height.
        if (c.message) {
            EXPECT_EQ(children.headerBar->widget.geometry(), QRect(0, 0, 400, 64)) << c.name;
            EXPECT_EQ(children.headerBar->widget.isVisible(), !c.plainFile) << c.name;
        }
    }
}

// A changed offset takes effect when RelayoutHeaderArea is called. The area becomes 60 + 30 = 90,
// the 15 px column ruler moves to 90, and the editor starts at 105 and keeps 300 - 105 = 195 of
// the height.
TEST_F(MessageViewTest, HeaderBarRowsChangingMoveTheEditor)
{
    auto view = CTesmoView::Create(document);
    view->resize(400, 300);
    view->show();
    children.headerBar->offset = 30;
    view->RelayoutHeaderArea();
    EXPECT_EQ(children.headerBar->widget.geometry(), QRect(0, 0, 400, 90));
    EXPECT_EQ(children.columnRuler->widget.geometry(), QRect(0, 90, 400, 15));
    EXPECT_EQ(parts.last->widget.geometry(), QRect(31, 105, 369, 195));
}

// Turning the column ruler off gives its 15 px to the editor, which moves from 79 up to 64 and
// grows from 221 to 236. The other views are told which ruler changed, and the caret is restored
// as the editor's last call.
TEST_F(MessageViewTest, RulerToggleFlipsTheSettingAndPlacesTheChildrenAgain)
{
    auto view = CTesmoView::Create(document);
    view->resize(400, 300);
    view->show();
    ASSERT_TRUE(view->OnCommand(kColumnRulerCommand));
    EXPECT_EQ(DisplayRulerBar, 0);
    EXPECT_FALSE(children.columnRuler->widget.isVisible());
    EXPECT_EQ(parts.last->widget.geometry(), QRect(31, 64, 369, 236));
    EXPECT_EQ(list.rulerBroadcasts, std::vector<bool>{true});
    EXPECT_EQ(parts.last->log.back(), QStringLiteral("Caret"));

    CommandUpdate update;
    view->UpdateCommand(kLineRulerCommand, update);
    EXPECT_TRUE(update.enabled);
    EXPECT_TRUE(update.checked);

    // Outside edit mode the command still counts as handled, so OnCommand returns true, but the
    // setting stays as it is and the menu item is disabled.
    document.modeWord = 0;
    EXPECT_TRUE(view->OnCommand(kLineRulerCommand));
    EXPECT_EQ(DisplayLineBar, 1) << "outside edit mode the toggle does nothing";
    view->UpdateCommand(kLineRulerCommand, update);
    EXPECT_FALSE(update.enabled);
}

// Each row sends one hint to a new view and compares the full logs of editor and header bar. An
// empty list means that neither creating the view nor the hint may have called anything that is
// logged.
TEST_F(MessageViewTest, UpdateHintsDriveTheEditorAndTheHeaderBar)
{
    struct Case {
        const char* name;
        bool message;
        int hint;
        QString text;
        quintptr offset;  // the hint object of 65 and 66
        int pendingInsert;
        int pendingDelete;
        int signature;
        std::vector<QString> editorCalls;
        std::vector<QString> headerCalls;
    };
    // Hint 147 shows how an offset comes about: 120 characters less a signature of 20 gives 100. A
    // reported length of 121 can't fit into the text, so it is ignored and the insert goes to the
    // end at 120, as it does without a signature.
    const Case cases[] = {
        {"16 lays the whole text out", true, 16, {}, 0, 0, 0, 0, {"Tables", "Layout 0 120"}, {}},
        {"17 takes the tables", true, 17, {}, 0, 0, 0, 0, {"Tables"}, {}},
        {"35 rebinds without layout", true, 35, {}, 0, 0, 0, 0, {"Bind 0"}, {}},
        {"34 reloads the header and redraws", true, 34, {}, 0, 0, 0, 0, {"Redraw"}, {"Reload"}},
        {"34 on the mail window only redraws", false, 34, {}, 0, 0, 0, 0, {"Redraw"}, {}},
        {"48 appends", true, 48, "ab", 0, 0, 0, 0, {"Insert 120 ab redraw caret"}, {}},
        {"48 empty changes nothing", true, 48, "", 0, 0, 0, 0, {}, {}},
        {"49 appends the pending count", true, 49, "abcdef", 0, 3, 0, 0, {"Insert 120 abc redraw caret"}, {}},
        {"50 appends leaving the caret", true, 50, "abcdef", 0, 3, 0, 0, {"Insert 120 abc redraw stay"}, {}},
        {"49 with count 0 changes nothing", true, 49, "abcdef", 0, 0, 0, 0, {}, {}},
        {"50 with count 0 changes nothing", true, 50, "abcdef", 0, 0, 0, 0, {}, {}},
        {"65 deletes at the offset, caret there", true, 65, {}, 10, 0, 4, 0, {"Delete 10 4 caret"}, {}},
        {"66 deletes at the offset, caret left", true, 66, {}, 10, 0, 4, 0, {"Delete 10 4 stay"}, {}},
        {"65 with count 0 changes nothing", true, 65, {}, 10, 0, 0, 0, {}, {}},
        {"66 with count 0 changes nothing", true, 66, {}, 10, 0, 0, 0, {}, {}},
        {"144 appends to To", true, 144, "a@b", 0, 0, 0, 0, {}, {"Append 491 a@b sep"}},
        {"145 appends to Subject", true, 145, "Re", 0, 0, 0, 0, {}, {"Append 492 Re nosep"}},
        {"146 inserts at the end", true, 146, "本文", 0, 0, 0, 0, {"Undoable 120 本文"}, {}},
        {"146 empty inserts nothing", true, 146, "", 0, 0, 0, 0, {}, {}},
        {"147 goes before the signature", true, 147, "t", 0, 0, 0, 20, {"Undoable 100 t"}, {}},
        {"147 without signature goes at the end", true, 147, "t", 0, 0, 0, 0, {"Undoable 120 t"}, {}},
        {"147 ignores a signature longer than the text", true, 147, "t", 0, 0, 0, 121, {"Undoable 120 t"}, {}},
        {"148 inserts at the caret", true, 148, "t", 0, 0, 0, 0, {"Undoable 7 t"}, {}},
        {"149 appends to Cc", true, 149, "c@d", 0, 0, 0, 0, {}, {"Append 494 c@d sep", "Rows"}},
        {"150 appends to Bcc", true, 150, "e@f", 0, 0, 0, 0, {}, {"Append 496 e@f sep", "Rows"}},
        {"151 clears Subject", true, 151, {}, 0, 0, 0, 0, {}, {"Set 492 []"}},
        {"153 does nothing", true, 153, "x", 0, 0, 0, 0, {}, {}},
        {"146 on the mail window only repaints", false, 146, "x", 0, 0, 0, 0, {}, {}},
        {"130 only repaints", true, 130, {}, 0, 0, 0, 0, {}, {}},
    };
    for (const Case& c : cases) {
        document.message = c.message;
        document.pendingInsert = c.pendingInsert;
        document.pendingDelete = c.pendingDelete;
        auto view = CTesmoView::Create(document);
        // The pointer is still null if the row's view made no header bar, as may be the case for
        // the rows of the mail window.
        if (children.headerBar)
            children.headerBar->signatureLength = c.signature;
        // The hint object has two forms. Hints 65 and 66 take the offset as the number itself, the
        // others the address of a QString. Offset 0 selects the text form here, so a row that
        // deletes must use an offset other than 0.
        const quintptr arg = c.offset ? c.offset : reinterpret_cast<quintptr>(&c.text);
        view->OnUpdate(c.hint, arg);
        EXPECT_EQ(parts.last->log, c.editorCalls) << c.name;
        if (c.message) {
            EXPECT_EQ(children.headerBar->log, c.headerCalls) << c.name;
        }
        // The bar dies with this row's view. Clearing the pointer keeps the next row from writing
        // to it should its view not make a bar of its own.
        children.headerBar = nullptr;
    }
}

// The hint passes the address of an int. With 0 the editor is bound again with layout and the
// ruler reloads its settings, but the font stays even though the document's has changed; with 1
// the font is made anew as well.
TEST_F(MessageViewTest, DisplaySettingsHintRemakesTheFontOnlyWithItsFlag)
{
    auto view = CTesmoView::Create(document);
    const int before = view->ViewFont().pixelSize();
    // Above 100 the height counts as hundredths of a pixel, so 2400 gives 24 px whatever the
    // screen's resolution is.
    document.font.height = 2400;
    int flag = 0;
    view->OnUpdate(UpdateHintSettings, reinterpret_cast<quintptr>(&flag));
    EXPECT_EQ(view->ViewFont().pixelSize(), before);
    EXPECT_EQ(parts.last->log, std::vector<QString>{"Bind 1"});
    EXPECT_EQ(children.columnRuler->log, std::vector<QString>{"Reload"});
    flag = 1;
    view->OnUpdate(UpdateHintSettings, reinterpret_cast<quintptr>(&flag));
    EXPECT_EQ(view->ViewFont().pixelSize(), 24);
}

// The text on the clipboard comes from the header bar's subject field. The hint object is an empty
// string, so the subject can't have come from there.
TEST_F(MessageViewTest, SubjectHintCopiesTheSubjectToTheClipboard)
{
    auto view = CTesmoView::Create(document);
    children.headerBar->fields[kHeaderSubjectField] = QStringLiteral("会議の件");
    const QString none;
    view->OnUpdate(UpdateHintCopySubject, reinterpret_cast<quintptr>(&none));
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("会議の件"));
}

// The first reading view registers itself, and neither a second one nor a composition takes its
// place. Creating it also sets the document's read-only word.
TEST_F(MessageViewTest, OnlyTheFirstReadingViewIsTheMailWindowsMessageView)
{
    document.readOnly = false;
    FakeDocument secondDocument;
    FakeDocument composition;
    {
        auto first = MakeReadingView(document);
        EXPECT_TRUE(document.readOnly) << "the reading view only shows messages";
        auto second = MakeReadingView(secondDocument);
        auto compositionView = CTesmoView::Create(composition);
        EXPECT_EQ(MailMessageView(), first.get());
        // The second reading view is still alive here but does not move up: the registration stays
        // empty until another reading view is created.
        first.reset();
        EXPECT_EQ(MailMessageView(), nullptr) << "cleared by the registered view only";
    }
    // The place is free, so a view over the document that came second before is now registered.
    // Its earlier view ended with the block, so two views never share the document.
    auto again = MakeReadingView(secondDocument);
    EXPECT_EQ(MailMessageView(), again.get());
}

// Showing a message resets the converted mark and the message position. The header row word
// becomes the header lines plus one, 5 giving 6, while 0 lines stay 0.
TEST_F(MessageViewTest, ShowingAndClearingAMessage)
{
    auto view = MakeReadingView(document);
    view->SetConvertedText(true);
    view->ShowMessageText(QStringLiteral("本文"), 5);
    EXPECT_FALSE(view->IsConvertedText());
    EXPECT_EQ(parts.last->log.back(), QStringLiteral("Replace 本文 5"));
    EXPECT_EQ(document.messagePosition, 0u);
    EXPECT_EQ(document.headerRows, 6u);

    view->ShowMessageText(QStringLiteral("本文"), 0);
    EXPECT_EQ(document.headerRows, 0u);

    // In mail-edit mode with the header editable the header rows are not protected.
    const ScopedSetting<int> headerEdit(EnableHeaderEdit, 1);
    document.readOnly = false;
    // Both conditions are needed here: the setting on and the document writable. The editor is
    // then told 0 protected lines, but the header row word still records 3 + 1 = 4.
    view->ShowMessageText(QStringLiteral("h"), 3);
    EXPECT_EQ(parts.last->log.back(), QStringLiteral("Replace h 0"));
    EXPECT_EQ(document.headerRows, 4u);

    view->ClearMessage();
    EXPECT_EQ(parts.last->log.back(), QStringLiteral("Replace  0"));
    EXPECT_EQ(document.headerRows, 0u);
    EXPECT_FALSE(view->Shown().IsValid());
}

// The view remembers folder, item and id given with the text and writes back to that message, here
// item 3, although the list's focus has gone on to row 9. The two header lines it was shown with
// are reported as hasHeaderRows.
TEST_F(MessageViewTest, EditedTextGoesBackIntoTheShownMessageOnly)
{
    auto view = MakeReadingView(document);
    const ShownMessage shown{QStringLiteral("/data/受信箱"), 3, QStringLiteral("<a@example.jp>")};
    view->ShowMessageText(QStringLiteral("Subject: x\n\nbody"), 2, shown);

    EXPECT_FALSE(view->SaveEditedMessageToFolder()) << "not in mail-edit mode";
    EXPECT_TRUE(list.replacements.empty());

    // MakeReadingView left the document read-only, which is why the save above was refused. A
    // writable document is what mail-edit mode means to the view.
    document.readOnly = false;
    list.focusedItem = 9;  // the list's focus moved on after the message was shown
    document.text = QStringLiteral("edited");
    EXPECT_TRUE(view->SaveEditedMessageToFolder());
    ASSERT_EQ(list.replacements.size(), 1u);
    EXPECT_EQ(list.replacements[0].message.folder, shown.folder);
    EXPECT_EQ(list.replacements[0].message.item, 3);
    EXPECT_EQ(list.replacements[0].message.ownId, shown.ownId);
    EXPECT_EQ(list.replacements[0].text, QStringLiteral("edited"));
    EXPECT_FALSE(list.replacements[0].headerEdit);
    EXPECT_TRUE(list.replacements[0].hasHeaderRows);
    EXPECT_TRUE(list.threadIndexDeletions.isEmpty());

    {
        // With the header editable the folder's thread index goes first.
        const ScopedSetting<int> headerEdit(EnableHeaderEdit, 1);
        EXPECT_TRUE(view->SaveEditedMessageToFolder());
        EXPECT_EQ(list.threadIndexDeletions, QStringList{shown.folder});
        EXPECT_TRUE(list.replacements.back().headerEdit);
    }

    struct Refusal {
        const char* name;
        bool imap4;
        bool listExists;
        bool textFails;
        QString text;
        int beeps;
    };
    // Each row spoils one condition and leaves the others good, so the refusal can be put down to
    // that one. Only the IMAP4 account beeps; the rest are refused silently, and empty text must
    // not replace a stored message.
    const Refusal refusals[] = {
        {"IMAP4 account beeps", true, true, false, "edited", 1},
        {"no list", false, false, false, "edited", 0},
        {"text cannot be had", false, true, true, "edited", 0},
        {"empty text", false, true, false, "", 0},
    };
    for (const Refusal& r : refusals) {
        g_beeps = 0;
        list.imap4 = r.imap4;
        list.listExists = r.listExists;
        document.textFails = r.textFails;
        document.text = r.text;
        const size_t before = list.replacements.size();
        EXPECT_FALSE(view->SaveEditedMessageToFolder()) << r.name;
        EXPECT_EQ(list.replacements.size(), before) << r.name;
        EXPECT_EQ(g_beeps, r.beeps) << r.name;
    }
    // Puts all conditions back to good ones, so that the refusal after ClearMessage can only come
    // from there being no shown message.
    list.imap4 = false;
    list.listExists = true;
    document.textFails = false;
    document.text = QStringLiteral("edited");

    view->ClearMessage();
    EXPECT_FALSE(view->SaveEditedMessageToFolder()) << "nothing shown, nothing to write into";
}

// Both views show a message and both documents are writable, so being registered is the only
// difference between them. Losing activation writes back from the first view and not from the
// other.
TEST_F(MessageViewTest, DeactivationWritesBackButOnlyTheRegisteredView)
{
    auto view = MakeReadingView(document);
    FakeDocument otherDocument;
    auto other = MakeReadingView(otherDocument);
    const ShownMessage shown{QStringLiteral("/data/受信箱"), 1, QStringLiteral("<b@example.jp>")};
    view->ShowMessageText(QStringLiteral("t"), 0, shown);
    other->ShowMessageText(QStringLiteral("t"), 0, shown);
    document.readOnly = otherDocument.readOnly = false;

    other->OnActivateView(false, view.get(), other.get());
    EXPECT_TRUE(list.replacements.empty());
    view->OnActivateView(false, other.get(), view.get());
    EXPECT_EQ(list.replacements.size(), 1u);

    // An IMAP4 account refuses on this path too, with its beep, and the count of replacements
    // stays at the 1 written before.
    list.imap4 = true;
    view->OnActivateView(false, other.get(), view.get());
    EXPECT_EQ(list.replacements.size(), 1u);
    EXPECT_EQ(g_beeps, 1);
}

// Runs the full cycle through SetMailEditMode: the mode goes on, the text is written back while
// the document is writable, and the mode goes off, which leaves it read-only. The write-back
// reports no header edit although the setting is 1, and the setting must read 1 again afterwards.
TEST_F(MessageViewTest, MarkingTheShownMessageModifiedWritesItBackWithoutTheHeader)
{
    list.document = &document;
    auto view = MakeReadingView(document);
    view->ShowMessageText(QStringLiteral("decoded"), 2, {QStringLiteral("/data/f"), 4, QStringLiteral("<c@d>")});
    const ScopedSetting<int> headerEdit(EnableHeaderEdit, 1);
    view->MarkShownMessageModified();
    ASSERT_EQ(list.replacements.size(), 1u);
    EXPECT_FALSE(list.replacements[0].headerEdit);
    EXPECT_EQ(list.replacements[0].message.item, 4);
    EXPECT_TRUE(document.modified);
    EXPECT_TRUE(document.readOnly);
    EXPECT_EQ(EnableHeaderEdit, 1);

    // With the document already writable the user may be in the middle of an edit, so the call
    // must not start a write-back of its own.
    document.readOnly = false;
    view->MarkShownMessageModified();
    EXPECT_EQ(list.replacements.size(), 1u) << "does nothing while mail-edit mode is on";
}

// The lock stops protection from being taken away, not from being added: locked and protected
// beeps and stays, locked but writable becomes protected. The command is recorded for the macro in
// every row, even when it was refused or left the document alone.
TEST_F(MessageViewTest, WriteProtectionFlipsUnlessLocked)
{
    struct Case {
        const char* name;
        bool message;
        bool locked;
        bool readOnly;
        bool readOnlyAfter;
        int beeps;
    };
    const Case cases[] = {
        {"writable becomes protected", true, false, false, true, 0},
        {"protected becomes writable", true, false, true, false, 0},
        {"locked and protected beeps", true, true, true, true, 1},
        {"locked but writable may be protected", true, true, false, true, 0},
        {"the mail window's document is left alone", false, false, true, true, 0},
    };
    for (const Case& c : cases) {
        g_beeps = 0;
        list.macroCommands.clear();
        FakeDocument doc;
        auto view = CTesmoView::Create(doc);
        // Set after Create, since building a reading view makes its document read-only and would
        // overwrite the row's starting state.
        doc.message = c.message;
        doc.locked = c.locked;
        doc.readOnly = c.readOnly;
        EXPECT_TRUE(view->OnCommand(kWriteProtectCommand)) << c.name;
        EXPECT_EQ(doc.readOnly, c.readOnlyAfter) << c.name;
        EXPECT_EQ(g_beeps, c.beeps) << c.name;
        EXPECT_EQ(list.macroCommands, (std::vector<std::pair<int, int>>{{kMacroCommandKind, kWriteProtectCommand}}))
            << c.name;
        CommandUpdate update;
        view->UpdateCommand(kWriteProtectCommand, update);
        EXPECT_EQ(update.enabled, c.message) << c.name;
        // The item is shown unchecked for the mail window's document although that one is
        // read-only.
        EXPECT_EQ(update.checked, c.message && c.readOnlyAfter) << c.name;
    }
}

// Tries every update pattern in and outside edit mode. The return value says whether the view
// dealt with the item, the enabled flag what it did, and for patterns that leave an item untouched
// both must show it.
TEST_F(MessageViewTest, ForwardedCommandsFollowTheirUpdatePattern)
{
    struct Case {
        const char* name;
        int id;
        ForwardPattern pattern;
        bool handledInEdit;
        bool enabledInEdit;
        bool handledOutside;
        bool enabledOutside;  // the item starts enabled: untouched stays enabled
    };
    // The editor has update handlers for 32801 and 57634 that answer disabled.
    const Case cases[] = {
        {"enable: line mark", 32768, ForwardPattern::Enable, true, true, true, false},
        {"enable: the address to the book", 33171, ForwardPattern::Enable, true, true, true, false},
        {"editor else disabled: tabs to blanks", 32801, ForwardPattern::EditorElseDisabled, true, false, true, false},
        {"editor else disabled, editor without handler", 34670, ForwardPattern::EditorElseDisabled, true, false, true,
         false},
        {"editor else untouched: copy", 57634, ForwardPattern::EditorElseUntouched, true, false, false, true},
        {"editor else untouched, editor without handler", 57643, ForwardPattern::EditorElseUntouched, false, true,
         false, true},
        {"none: select all", 32803, ForwardPattern::None, false, true, false, true},
        {"none: find", 57636, ForwardPattern::None, false, true, false, true},
        {"line and column panes", LinePaneId, ForwardPattern::NotForwarded, true, true, true, false},
        {"overwrite pane asks the editor", OverwritePaneId, ForwardPattern::NotForwarded, true, false, false, true},
        {"code pane always disabled", CaretCodePaneId, ForwardPattern::NotForwarded, true, false, true, false},
    };
    // Created in edit mode so that the editor exists for the whole table; the loop then switches
    // only the mode word.
    auto view = CTesmoView::Create(document);
    RecordingEditor* editor = parts.last;
    for (const Case& c : cases) {
        EXPECT_EQ(ForwardedCommandPattern(c.id), c.pattern) << c.name;
        for (const bool editMode : {true, false}) {
            document.modeWord = editMode ? 1 : 0;
            CommandUpdate update;
            update.enabled = true;
            EXPECT_EQ(view->UpdateCommand(c.id, update), editMode ? c.handledInEdit : c.handledOutside)
                << c.name << (editMode ? " in edit mode" : " outside");
            EXPECT_EQ(update.enabled, editMode ? c.enabledInEdit : c.enabledOutside)
                << c.name << (editMode ? " in edit mode" : " outside");
        }
        // The status bar panes are updated but are not commands to run, so the part below does not
        // apply to them.
        if (c.pattern == ForwardPattern::NotForwarded)
            continue;
        editor->log.clear();
        document.modeWord = 0;
        // Outside edit mode the view still claims the command, but the editor gets nothing. In
        // edit mode the same id reaches it exactly once.
        EXPECT_TRUE(view->OnCommand(c.id)) << c.name;
        EXPECT_TRUE(editor->log.empty()) << c.name << ": outside edit mode nothing runs";
        document.modeWord = 1;
        EXPECT_TRUE(view->OnCommand(c.id)) << c.name;
        EXPECT_EQ(editor->log, std::vector<QString>{QStringLiteral("Run %1").arg(c.id)}) << c.name;
    }
    EXPECT_FALSE(view->OnCommand(40000)) << "not a command of the view";
}

// Covers commands whose conditions go beyond the forwarding patterns. The reading view is created
// first, so after the second Create parts.last is the composition's editor, and it is kept before
// anything can replace it.
TEST_F(MessageViewTest, CommandsWithConditionsOfTheirOwn)
{
    auto reading = MakeReadingView(document);
    FakeDocument compositionDocument;
    auto composition = CTesmoView::Create(compositionDocument);
    RecordingEditor* compositionEditor = parts.last;

    // The mark commands go to the list from the reading view only.
    EXPECT_TRUE(reading->OnCommand(33215));
    // The composition handles the command too, but the list must not hear of it: the expected
    // vector holds 33215 once.
    EXPECT_TRUE(composition->OnCommand(33215));
    EXPECT_TRUE(reading->OnCommand(kListMarkCommand));
    EXPECT_EQ(list.listCommands, (std::vector<int>{33215, kListMarkCommand}));

    // Replacing runs only for a message document.
    reading->OnCommand(kReplaceCommand);
    composition->OnCommand(kReplaceCommand);
    EXPECT_EQ(compositionEditor->log, std::vector<QString>{QStringLiteral("Run %1").arg(kReplaceCommand)});

    // PGP: refused with the document's beep while editing is locked.
    compositionEditor->log.clear();
    compositionDocument.editLocked = true;
    composition->OnCommand(kPgpSignCommand);
    EXPECT_TRUE(compositionEditor->log.empty());
    EXPECT_EQ(g_beeps, 1);
    compositionDocument.editLocked = false;
    composition->OnCommand(kSpellCheckCommand);
    EXPECT_EQ(compositionEditor->log, std::vector<QString>{QStringLiteral("Run %1").arg(kSpellCheckCommand)});

    // Find next and previous in edit mode only.
    compositionEditor->log.clear();
    composition->OnCommand(kFindNextCommand);
    composition->OnCommand(kFindPreviousPlainCommand);
    compositionDocument.modeWord = 0;
    composition->OnCommand(kFindPreviousCommand);
    // The previous search was asked for outside edit mode and must leave no line, so only the
    // forward search, 1, and the backward one, 0, are in the log.
    compositionDocument.modeWord = 1;
    EXPECT_EQ(compositionEditor->log, (std::vector<QString>{"Find 1", "Find 0"}));

    CommandUpdate update;
    update.enabled = true;
    reading->UpdateCommand(kPgpSignCommand, update);
    EXPECT_FALSE(update.enabled) << "not a message document";
    update.enabled = true;
    composition->UpdateCommand(kPgpSignCommand, update);
    EXPECT_FALSE(update.enabled) << "the editor's handler decides";
    // Both views end up disabled, so that flag alone does not tell the two reasons apart. The
    // checked mark does, as it comes from the editor's own answer.
    EXPECT_TRUE(update.checked);
}

// A value of -1 stands for one that is not available outside edit mode. In edit mode the code and
// line end come from the document and the two line counts, 40 and 31, from the editor. The name is
// the last part of the path, or the title when there is no path.
TEST_F(MessageViewTest, PropertiesShowEditModeValuesOnlyInEditMode)
{
    document.path = QStringLiteral("/home/u/メモ.txt");
    auto view = CTesmoView::Create(document);
    view->OnCommand(kPropertiesCommand);
    document.modeWord = 0;
    document.path.clear();
    view->OnCommand(kPropertiesCommand);
    ASSERT_EQ(children.properties.size(), 2u);
    const ViewPropertyValues& edit = children.properties[0];
    EXPECT_EQ(edit.name, QStringLiteral("メモ.txt"));
    EXPECT_EQ(edit.editSize, 120);
    EXPECT_EQ(edit.characterCode, 2);
    EXPECT_EQ(edit.lineEnd, 1);
    EXPECT_EQ(edit.rows, 40);
    EXPECT_EQ(edit.logicalLines, 31);
    const ViewPropertyValues& other = children.properties[1];
    EXPECT_EQ(other.name, QStringLiteral("無題"));
    EXPECT_EQ(other.characterCode, -1);
    EXPECT_EQ(other.lineEnd, -1);
    EXPECT_EQ(other.rows, -1);
    EXPECT_EQ(other.logicalLines, -1);
}

// Tells three ways of printing apart: the view on its own, the selected messages together through
// the list, and the preview in the composition's frame. The fakes log the view by its document's
// title, so each document needs one of its own.
TEST_F(MessageViewTest, PrintingGoesWhereTheViewAndTheSelectionSay)
{
    FakeDocument mailDocument;
    mailDocument.title = QStringLiteral("受信箱");
    auto reading = MakeReadingView(mailDocument);
    FakeDocument collectionDocument;
    collectionDocument.title = QStringLiteral("まとめ");
    auto collection = MakeReadingView(collectionDocument);
    collection->SetPrintCollection(true);
    auto composition = CTesmoView::Create(document);  // titled 無題

    struct Case {
        const char* name;
        CTesmoView* view;
        int command;
        int editFrame;
        int selected;
        bool activeComposition;
        QStringList printing;
        QStringList collections;
    };
    // The frame preview needs all three conditions: a preview command, EnEditFrame at 1 and an
    // active composition. The last two rows each take one away and fall back to the plain preview.
    // A collection prints itself with EnEditFrame at 1 and otherwise hands over to the list.
    const Case cases[] = {
        {"one message prints on its own", reading.get(), kPrintCommand, 0, 1, false, {"print 受信箱"}, {}},
        {"several messages print together", reading.get(), kPrintCommand, 0, 3, false, {}, {"print"}},
        {"several messages preview together", reading.get(), kPrintPreviewCommand, 1, 3, false, {}, {"preview"}},
        {"a composition prints on its own", composition.get(), kPrintCommand, 0, 3, false, {"print 無題"}, {}},
        {"a collection hands printing to the reading view",
         collection.get(),
         kPrintCommand,
         0,
         3,
         false,
         {},
         {"print"}},
        {"a collection prints itself in its own frame",
         collection.get(),
         kPrintCommand,
         1,
         3,
         false,
         {"print まとめ"},
         {}},
        {"a framed composition previews in its frame",
         composition.get(),
         kPrintPreviewCommand,
         1,
         1,
         true,
         {"frame preview 無題"},
         {}},
        {"a composition without an active one previews plainly",
         composition.get(),
         kPrintPreviewCommand,
         1,
         1,
         false,
         {"preview 無題"},
         {}},
        {"inside the main window it previews plainly",
         composition.get(),
         kPrintPreviewCommand,
         0,
         1,
         true,
         {"preview 無題"},
         {}},
    };
    for (const Case& c : cases) {
        const ScopedSetting<int> editFrame(EnEditFrame, c.editFrame);
        list.selectedMessages = c.selected;
        list.activeComposition = c.activeComposition;
        children.printing.clear();
        list.collections.clear();
        c.view->OnCommand(c.command);
        // Lets work the command may have queued run before the logs are read, and before the next
        // row clears them and changes the settings.
        QCoreApplication::processEvents();
        EXPECT_EQ(children.printing, c.printing) << c.name;
        EXPECT_EQ(list.collections, c.collections) << c.name;
    }

    // Both are there to use exactly in edit mode.
    CommandUpdate update;
    composition->UpdateCommand(kPrintPreviewCommand, update);
    EXPECT_TRUE(update.enabled);
    document.modeWord = 0;
    update = {};
    composition->UpdateCommand(kPrintCommand, update);
    EXPECT_FALSE(update.enabled);
}

// The dialog is opened both times, but the macro gets a single entry, from the run whose dialog
// reported its result as stored.
TEST_F(MessageViewTest, PageLayoutIsRecordedOnlyWhenStored)
{
    auto view = CTesmoView::Create(document);
    view->OnCommand(kPageLayoutCommand);
    children.pageLayoutStored = false;
    view->OnCommand(kPageLayoutCommand);
    EXPECT_EQ(children.printing, QStringList({QStringLiteral("layout"), QStringLiteral("layout")}));
    EXPECT_EQ(list.macroCommands, (std::vector<std::pair<int, int>>{{kMacroCommandKind, kPageLayoutCommand}}));
}

// The composition's files are checked before the other views are made, because a later view may
// replace children.headerBar. A plain file and the mail window refuse with one beep each, which
// brings the count to 1 and then 2.
TEST_F(MessageViewTest, AttachmentsGoToTheHeaderBarOfACompositionOnly)
{
    const QStringList files{QStringLiteral("/tmp/a.pdf"), QStringLiteral("/tmp/b.png")};
    auto composition = CTesmoView::Create(document);
    composition->AddAttachments(files);
    EXPECT_EQ(children.headerBar->attachments, files);
    EXPECT_EQ(g_beeps, 0);

    FakeDocument plainFile;
    plainFile.plainFile = true;
    // The view is a temporary that is destroyed at the end of this statement, while its document
    // lives on to the end of the test.
    CTesmoView::Create(plainFile)->AddAttachments(files);
    EXPECT_EQ(g_beeps, 1);
    FakeDocument mailWindow;
    MakeReadingView(mailWindow)->AddAttachments(files);
    EXPECT_EQ(g_beeps, 2);
}

// The document's column starts at 60. An editor column of 72 replaces it and reloads the settings
// once; 60 is no change and 0 is no usable width, so both leave it alone. With the setting off the
// column becomes 0 whatever the editor reports.
TEST_F(MessageViewTest, WrapColumnFollowsTheWidthOfTheReadingView)
{
    struct Case {
        const char* name;
        int returning;
        std::uint32_t editorColumn;
        std::uint32_t columnAfter;
        size_t reloads;
    };
    const Case cases[] = {
        {"a new width is stored", 1, 72, 72, 1},
        {"the same width changes nothing", 1, 60, 60, 0},
        {"no width changes nothing", 1, 0, 60, 0},
        {"returning off clears the column", 0, 72, 0, 1},
    };
    for (const Case& c : cases) {
        const ScopedSetting<int> returning(EnableMailViewReturning, c.returning);
        FakeDocument doc;
        auto view = MakeReadingView(doc);
        parts.last->wrapColumn = c.editorColumn;
        view->UpdateWrapColumnFromWidth();
        EXPECT_EQ(doc.wrapColumn, c.columnAfter) << c.name;
        EXPECT_EQ(doc.reloads.size(), c.reloads) << c.name;
        // This one acts for plain files. Called on the reading view it must not add a reload to
        // those the row has already counted.
        view->UpdateFileWrapColumnFromWidth();
        EXPECT_EQ(doc.reloads.size(), c.reloads) << c.name << ": not a plain file";
    }
}

// The counts in the record can't be taken at their word: 5000 is cut down to the room of the
// array, as reading on would run past its end, and -3 counts as none. The header bar is reloaded
// once after all three lists are stored.
TEST_F(MessageViewTest, AddressFieldsKeepToTheRecordsRoom)
{
    auto view = CTesmoView::Create(document);
    auto record = std::make_unique<ParsedMessageRecord>();
    record->toCount = 2;
    record->to[0] = QStringLiteral("a@b");
    record->to[1] = QStringLiteral("c@d");
    record->ccCount = 5000;  // a plug-in's count beyond the room
    record->bccCount = -3;
    view->SetAddressFields(*record);
    EXPECT_EQ(document.addresses[kToList], (QStringList{"a@b", "c@d"}));
    EXPECT_EQ(document.addresses[kCcList].size(), ParsedMessageRecord::kMaxAddresses);
    EXPECT_TRUE(document.addresses[kBccList].isEmpty());
    EXPECT_EQ(children.headerBar->log, std::vector<QString>{"Reload"});

    auto back = std::make_unique<ParsedMessageRecord>();
    view->GetAddressFields(*back);
    EXPECT_EQ(back->toCount, 2);
    EXPECT_EQ(back->to[1], QStringLiteral("c@d"));
    EXPECT_EQ(back->ccCount, ParsedMessageRecord::kMaxAddresses);

    document.message = false;
    // For a document that isn't a message the counts are written as 0. The record still holds 2
    // and the full Cc count from the call above, so leaving it untouched would fail here.
    view->GetAddressFields(*back);
    EXPECT_EQ(back->toCount, 0);
    EXPECT_EQ(back->ccCount, 0);
}

// The text is changed in place and the result says whether the token was found, so "&p / &p"
// becomes "3 / &p" and the second token is left for another call. An empty token has to be refused
// on its own account, as a search for an empty string in Qt succeeds at position 0.
TEST(MessageViewTokens, FirstTokenOnlyIsReplaced)
{
    QString text = QStringLiteral("&p / &p");
    EXPECT_TRUE(CTesmoView::ReplaceFirstToken(text, QStringLiteral("&p"), QStringLiteral("3")));
    EXPECT_EQ(text, QStringLiteral("3 / &p"));
    EXPECT_FALSE(CTesmoView::ReplaceFirstToken(text, QStringLiteral("&d"), QStringLiteral("x")));
    EXPECT_FALSE(CTesmoView::ReplaceFirstToken(text, QString(), QStringLiteral("x")));
    EXPECT_EQ(text, QStringLiteral("3 / &p"));
}

}  // namespace
