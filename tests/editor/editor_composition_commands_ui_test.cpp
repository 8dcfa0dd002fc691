// The editing window's message commands and the services other parts read: enabling by document
// kind and selection, the subject from the selection, quoted copy and paste (hostile clipboards
// too), the selection's header field, a macro cut out of a text, URL and quoted lines, quote depth,
// the link finders, selection utilities and the replay of recorded operations.
#include "editor_input_fixture.h"

#include "extensions/html_path_dialog.h"
#include "mail/reply_services.h"
#include "shell/frame_bars.h"
#include "views/message/view_document.h"
#include "support/beep_counter.h"
#include "support/modal_dialog_driver.h"
#include "views/message/update_hints.h"

#include <QCheckBox>
#include <QClipboard>
#include <QGuiApplication>
#include <QLineEdit>

namespace {

// The account's quote mark as the account settings store it.
class QuoteMarkAccount : public ReplyServices {
public:
    explicit QuoteMarkAccount(QString mark) : m_mark(std::move(mark)) {}
    // Only the quote mark is filled in; the other options keep their defaults. The mark is handed
    // over as stored, with its enclosing quotes and markers, since expanding it is left to the
    // window.
    ReplyAccountOptions CurrentAccountOptions() override
    {
        ReplyAccountOptions options;
        options.replyQuoteMark = m_mark;
        return options;
    }

private:
    QString m_mark;
};

// Records the subject hints with their texts.
class SubjectRecorder : public DocumentView {
public:
    DocumentViewKind ViewKind() const override { return DocumentViewKind::TesmoView; }
    // For the append hint, arg is the address of a QString, so the text is copied while the call
    // runs. Clear and copy leave just their hint number, and hints of other kinds are ignored.
    void OnUpdate(CTesmoDoc&, int hint, quintptr arg) override
    {
        if (hint == UpdateHintAppendSubject)
            appended.push_back(*reinterpret_cast<const QString*>(arg));
        else if (hint == UpdateHintClearSubject || hint == UpdateHintCopySubject)
            others.push_back(hint);
    }
    std::vector<QString> appended;
    std::vector<int> others;
};

// The open compositions as the program's template holds them: here the one under test.
class ComposerDocuments : public CompositionServices {
public:
    explicit ComposerDocuments(CTesmoDoc& doc) : doc_(doc) {}
    void ApplyToAllComposerDocuments() override
    {
        ++applied;
        doc_.DropEditorWorkFiles();
    }
    int applied = 0;

private:
    CTesmoDoc& doc_;
};

class CompositionCommands : public EditorInputTest {
protected:
    // The earlier services are put back while account_ still exists. The condition asks for
    // account_ and not for previous_, because the earlier services may have been null.
    void TearDown() override
    {
        if (account_)
            SetReplyServices(previous_);
        EditorInputTest::TearDown();
    }
    // To be called at most once in a test: previous_ has to hold the services from before the
    // test, not an account made here.
    void UseQuoteMark(const QString& mark)
    {
        account_ = std::make_unique<QuoteMarkAccount>(mark);
        previous_ = SetReplyServices(account_.get());
    }
    // The same window on a mail-window document (the text shown for reading).
    CTesmoEV& OpenShown(const QString& text)
    {
        CTesmoEV& window = Open(text);
        // Open has made a window on a document of its own. The kind comes from the template given
        // to Create, so both are replaced, the window first because it refers to the document.
        window_.reset();
        doc_ = CTesmoDoc::Create(DocumentTemplate::MailWindow);
        SetText(*doc_, text);
        window_ = std::make_unique<CTesmoEV>(*doc_);
        window_->SetInputNeighbours(&input_);
        window_->resize(640, 400);
        window_->show();
        window_->BindDocumentState(true);
        static_cast<void>(window);
        return *window_;
    }

    std::unique_ptr<QuoteMarkAccount> account_;
    ReplyServices* previous_ = nullptr;
    const ScopedSetting<int> inhibit_{InhibitPercentOnInsertText, 0};
    const ScopedSetting<int> external_{UseExternalEditor, 1};
    // /bin/true exits at once, so the external editor counts as set up without a real program. The
    // HTML editor below is in use but has no path, the state in which its command asks first.
    const ScopedSetting<QString> externalPath_{ExternalEditorPath, u"/bin/true"_s};
    const ScopedSetting<int> html_{UseHtmlEditor, 1};
    const ScopedSetting<QString> htmlPath_{HtmlEditorPath, QString()};
};

TEST_F(CompositionCommands, EnablingFollowsTheDocumentKindAndTheSelection)
{
    struct Case {
        const char* name;
        bool composition;
        bool selected;
        int id;
        bool enabled;
    };
    const Case cases[] = {
        {"subject from a selection in a composition", true, true, SubjectFromSelectionCommand, true},
        {"subject without a selection", true, false, SubjectFromSelectionCommand, false},
        {"subject from a shown message", false, true, SubjectFromSelectionCommand, false},
        {"quoted copy needs a selection", true, false, QuotedCopyCommand, false},
        {"quoted copy of a shown message", false, true, QuotedCopyCommand, true},
        {"subject clear in a composition", true, false, ClearSubjectCommand, true},
        {"subject copy of a shown message", false, false, CopySubjectCommand, false},
        {"external editor in a composition", true, false, ExternalEditorCommand, true},
        {"external editor of a shown message", false, false, ExternalEditorCommand, false},
        {"HTML editor without its path asks for it", true, false, HtmlEditorCommand, true},
        {"HTML editor of a shown message", false, false, HtmlEditorCommand, false},
        {"selection mode always", false, false, ToggleSelectionModeCommand, true},
        {"selection end only while the mode is on", true, false, EndSelectionModeCommand, false},
        {"select all always", true, false, SelectAllCommand, true},
        {"reply to a clicked address: not reachable yet", false, true, ReplyToClickedCommand, false},
        {"news registration: not reachable yet", false, true, WatchAddressCommand, false},
    };
    for (const Case& c : cases) {
        CTesmoEV& window = c.composition ? Open(u"本文 text\r\n"_s) : OpenShown(u"本文 text\r\n"_s);
        if (c.selected)
            window.SelectRange(0, 2);
        // Starts at the opposite of what is expected, so a call that leaves it untouched fails.
        // The return value tells that the command is known here, which holds for disabled ones
        // too.
        bool enabled = !c.enabled;
        bool checked = false;
        ASSERT_TRUE(window.UpdateCompositionCommand(c.id, enabled, checked)) << c.name;
        EXPECT_EQ(enabled, c.enabled) << c.name;
    }
}

TEST_F(CompositionCommands, TheHtmlEditorWithoutItsProgramAsksForItFirst)
{
    const ScopedSetting<int> autoStart{AutoHtmlEditor, 1};
    const ScopedSetting<int> notAutoNew{NotAutoNew, 0};
    const ScopedSetting<QString> parameters{HtmlEditorParam, QString()};
    CTesmoEV& window = Open(u"本文\r\n"_s);
    {
        // Cancel: nothing stored, nothing started.
        ModalDialogDriver driver([](QDialog* dialog) { dialog->reject(); });
        // The call returns when the modal dialog has closed, so the driver has to be in place
        // before it; inspected shows that the dialog did appear.
        window.RunCompositionCommand(HtmlEditorCommand);
        EXPECT_EQ(driver.inspected, 1);
        EXPECT_EQ(UseHtmlEditor, 1);
        EXPECT_TRUE(doc_->htmlEditorFile.isEmpty());
    }
    {
        // The editor in use with no path: OK beeps and the dialog stays; switched off it closes.
        const BeepCounter counter;
        // The first accept is refused, since the editor is in use and has no path. Clearing the
        // check lets the second one pass, and the parameters and the other check are stored with
        // it. The controls are found by their number as object name.
        ModalDialogDriver driver([](QDialog* dialog) {
            dialog->accept();
            EXPECT_TRUE(dialog->isVisible());
            dialog->findChild<QCheckBox*>(QString::number(CHtmlPathDialog::kUseEditorCheckId))->setChecked(false);
            dialog->findChild<QLineEdit*>(QString::number(CHtmlPathDialog::kParametersEditId))->setText(u"--new"_s);
            dialog->findChild<QCheckBox*>(QString::number(CHtmlPathDialog::kNoAutoStartForNewCheckId))
                ->setChecked(true);
            dialog->accept();
        });
        ComposerDocuments composers(*doc_);
        CompositionServices* previous = SetCompositionServices(&composers);
        // Both work files are set so that the outcome shows which one is let go: after OK the
        // change goes to the open compositions, whose HTML editor is now off while
        // UseExternalEditor is still 1.
        doc_->htmlEditorFile = u"/tmp/$kor001.html"_s;
        doc_->externalEditorFile = u"/tmp/$kor001.txt"_s;
        window.RunCompositionCommand(HtmlEditorCommand);
        SetCompositionServices(previous);
        EXPECT_EQ(beeps, 1);
        EXPECT_EQ(UseHtmlEditor, 0);
        EXPECT_EQ(HtmlEditorParam, u"--new"_s);
        EXPECT_EQ(NotAutoNew, 1);
        EXPECT_EQ(composers.applied, 1);
        EXPECT_TRUE(doc_->htmlEditorFile.isEmpty()) << "an editor switched off lets go of its file";
        EXPECT_FALSE(doc_->externalEditorFile.isEmpty()) << "the text editor is still in use";
    }
    EXPECT_EQ(input_.operations, (std::vector<std::pair<int, int>>{{OperationCommand, HtmlEditorCommand},
                                                                   {OperationCommand, HtmlEditorCommand}}));
}

TEST_F(CompositionCommands, SelectionModeTogglesWithItsCheckAndRecordsItself)
{
    CTesmoEV& window = Open(u"abc\r\n"_s);
    ASSERT_TRUE(window.RunCompositionCommand(ToggleSelectionModeCommand));
    bool enabled = false;
    bool checked = false;
    window.UpdateCompositionCommand(ToggleSelectionModeCommand, enabled, checked);
    EXPECT_TRUE(checked);
    window.UpdateCompositionCommand(EndSelectionModeCommand, enabled, checked);
    EXPECT_TRUE(enabled);
    window.RunCompositionCommand(EndSelectionModeCommand);
    EXPECT_FALSE(window.SelectionMode());
    EXPECT_EQ(input_.operations, (std::vector<std::pair<int, int>>{{OperationCommand, ToggleSelectionModeCommand},
                                                                   {OperationCommand, EndSelectionModeCommand}}));
}

TEST_F(CompositionCommands, TheSubjectTakesTheSelectionsFirstLineWithoutControlCharacters)
{
    CTesmoEV& window = Open(u"会議\tの件\r\n二行目\r\n"_s);
    SubjectRecorder recorder;
    doc_->AddView(&recorder);
    // The selection runs over the CR LF at 5 and 6 to the end of the second line. The subject
    // stops before the CR, and the tab at 2 is dropped without a blank in its place.
    window.SelectRange(0, 10);
    window.RunCompositionCommand(SubjectFromSelectionCommand);
    window.RunCompositionCommand(ClearSubjectCommand);
    window.RunCompositionCommand(CopySubjectCommand);
    // The recorder is a local and the document outlives it, so it has to be taken off the document
    // before the test returns.
    doc_->RemoveView(&recorder);
    EXPECT_EQ(recorder.appended, std::vector<QString>{u"会議の件"_s});
    EXPECT_EQ(recorder.others, (std::vector<int>{UpdateHintClearSubject, UpdateHintCopySubject}));
}

TEST_F(CompositionCommands, QuotedCopyPutsTheExpandedMarkBeforeEveryLine)
{
    // The stored mark: quoted, with the %y and %x markers in front and the caret's place in it.
    UseQuoteMark(u"\"%y%x$l:$c> \""_s);
    CTesmoEV& window = Open(u"一行目\r\nsecond\r\nrest"_s);
    window.SelectRange(0, 13);
    const TextCell caret = window.Caret();
    window.RunCompositionCommand(QuotedCopyCommand);
    // $l and $c give the caret's row and column counted from 1, while Caret counts from 0. Both
    // lines carry the same numbers, as the caret's place counts and not the line's. The outer
    // quotes, %y and %x leave no trace, and no mark follows the last CR LF.
    const QString mark = QString::number(caret.row + 1) + u':' + QString::number(caret.column + 1) + u"> "_s;
    EXPECT_EQ(QGuiApplication::clipboard()->text(), mark + u"一行目\r\n"_s + mark + u"second\r\n"_s);
}

TEST_F(CompositionCommands, QuotedPasteQuotesEveryLineAndRefusesHostileClipboards)
{
    UseQuoteMark(u"> "_s);
    struct Case {
        const char* name;
        QString clipboard;
        QString expected;
    };
    // The large text has 3145728 units of two bytes, 6291456 bytes in all, and is left out as a
    // whole, not cut. Text before a NUL is still pasted with its mark.
    const Case cases[] = {
        {"two lines", u"引用\r\nquote"_s, u"> 引用\r\n> quote"_s},
        {"a NUL ends the text", u"before"_s + QChar(u'\0') + u"after"_s, u"> before"_s},
        {"a 6 MB clipboard is ignored", QString(3 * 1024 * 1024, u'x'), QString()},
    };
    for (const Case& c : cases) {
        CTesmoEV& window = Open(QString());
        QGuiApplication::clipboard()->setText(c.clipboard);
        window.RunCompositionCommand(QuotedPasteCommand);
        EXPECT_EQ(Text(), c.expected) << c.name;
    }
}

TEST_F(CompositionCommands, TheSelectionNamesTheHeaderFieldItStandsIn)
{
    struct Case {
        const char* name;
        qsizetype from;
        qsizetype to;
        QString text;
        QString field;
    };
    // The first line has its CR at 26, «To:» starts at 28 and the address fills 32 to 48. The end
    // given to SelectRange is exclusive, so 32 to 49 is the full address, and 6 to 40 runs from
    // the name in the first line into the second.
    const QString message = u"From: 山田 <taro@example.jp>\r\nTo: hanako@example.jp\r\n\r\nbody\r\n"_s;
    const Case cases[] = {
        {"an address after its header name", 32, 49, u"hanako@example.jp"_s, u"To:"_s},
        {"at the start of a line: undecided", 28, 30, u"To"_s, u"\t"_s},
        {"the text stops at its first CR", 6, 40, u"山田 <taro@example.jp>"_s, u"From:"_s},
    };
    for (const Case& c : cases) {
        CTesmoEV& window = Open(message);
        window.SelectRange(std::uint32_t(c.from), std::uint32_t(c.to));
        QString text;
        QString field;
        window.GetSelectionWithHeaderField(text, field);
        EXPECT_EQ(text, c.text) << c.name;
        EXPECT_EQ(field, c.field) << c.name;
    }
    CTesmoEV& window = Open(message);
    // Filled beforehand, so the check shows that the call clears the text when nothing is
    // selected. The field gets a tab then, the same answer as for a selection at the start of a
    // line.
    QString text = u"old"_s;
    QString field;
    window.GetSelectionWithHeaderField(text, field);
    EXPECT_EQ(text, QString()) << "no selection";
    EXPECT_EQ(field, u"\t"_s);
}

// The cut runs from the start marker through the end marker's line, with its CR LF if there is
// one. Without a start marker at the beginning of a line, or without an end marker, the text comes
// back whole.
TEST_F(CompositionCommands, AMacroIsCutOutOfTheTextBetweenItsMarkersAtLineStarts)
{
    const QString macro = u"// Start of Korvi Macro\r\nDelete(1);\r\n// End of Korvi Macro\r\n"_s;
    struct Case {
        const char* name;
        QString text;
        QString expected;
    };
    const Case cases[] = {
        {"a received message holding a macro", u"Subject: 便利\r\n\r\n使って\r\n"_s + macro + u"以上\r\n"_s, macro},
        {"the end marker's line without CR LF", u"// Start of Korvi Macro\r\nx\r\n// End of Korvi Macro"_s,
         u"// Start of Korvi Macro\r\nx\r\n// End of Korvi Macro"_s},
        {"a start marker inside a line: the whole text", u"see // Start of Korvi Macro\r\n// End of Korvi Macro\r\n"_s,
         u"see // Start of Korvi Macro\r\n// End of Korvi Macro\r\n"_s},
        {"no end marker: the whole text", u"// Start of Korvi Macro\r\n"_s, u"// Start of Korvi Macro\r\n"_s},
        {"an empty document", QString(), QString()},
    };
    for (const Case& c : cases) {
        CTesmoEV& window = Open(c.text);
        EXPECT_EQ(window.GetMacroText(), c.expected) << c.name;
    }
}

TEST_F(CompositionCommands, UrlAndQuotedLinesAndQuoteDepth)
{
    const ScopedSetting<QString> mark(UserLineComment, u">"_s);
    const ScopedSetting<QString> mark1(UserLineComment1, u"|"_s);
    const ScopedSetting<QString> mark2(UserLineComment2, QString());
    const ScopedSetting<QString> mark3(UserLineComment3, QString());
    const ScopedSetting<QString> mark4(UserLineComment4, QString());
    const ScopedSetting<int> reach(ULCommentLELen, 10);
    const ScopedSetting<int> zen(ULCommentApplyZen, 1);
    // The first three lines start at offsets 0, 25 and 38. With the flag false, an offset inside a
    // line stands for the whole line; with true the search begins at the offset itself, so 18,
    // behind the scheme, finds no URL.
    CTesmoEV& window
        = Open(u"see https://example.jp/\r\n> > >> deep\r\nplain: text\r\n          > far\r\n＞ wide\r\n"_s);
    EXPECT_TRUE(window.IsUrlLine(10, false));
    EXPECT_FALSE(window.IsUrlLine(18, true)) << "from the position, the scheme lies behind";
    EXPECT_FALSE(window.IsUrlLine(40, false));
    EXPECT_TRUE(window.IsQuotedLine(27, false));
    EXPECT_FALSE(window.IsQuotedLine(40, false));
    EXPECT_FALSE(window.IsQuotedLine(54, false)) << "the mark lies beyond the reach";
    EXPECT_TRUE(window.IsQuotedLine(71, false)) << "the full-width form";
    const std::uint32_t length = doc_->TextLength();
    // Counts the marks at 25, 27, 29 and 30, passing over the blanks between them, and stops at
    // «deep». An empty mark, or a start at the end of the text, gives 1 and not 0.
    EXPECT_EQ(window.QuoteDepth(25, length, u">"), 4);
    EXPECT_EQ(window.QuoteDepth(25, length, u""), 1);
    EXPECT_EQ(window.QuoteDepth(length, length, u">"), 1);
    const ScopedSetting<int> c1(MultiRefColor1, 0x11);
    const ScopedSetting<int> c2(MultiRefColor2, 0x22);
    const ScopedSetting<int> c3(MultiRefColor3, 0x33);
    // The colours repeat every four levels: level 1 takes the colour passed in, here 7, and 2 to 4
    // take the three settings, so 5 and 9 are back at 7 and 8 has the third setting. Level 0 is
    // treated like 1.
    const std::pair<int, std::uint32_t> colours[]
        = {{1, 7}, {2, 0x11}, {3, 0x22}, {4, 0x33}, {5, 7}, {6, 0x11}, {8, 0x33}, {9, 7}, {0, 7}};
    for (const auto& [level, colour] : colours)
        EXPECT_EQ(CTesmoEV::QuoteDepthColour(level, 7), colour) << "level " << level;
}

TEST_F(CompositionCommands, TheLinkFindersTakeTheExtentAroundTheCell)
{
    // The finders take a column and a row and give back the text, start offset and length of what
    // they find. In row 0 the id starts at column 12; in row 3 the address fills columns 5 to 19
    // and the URL 24 to 36.
    CTesmoEV& window = Open(
        u"Message-Id: <abc@example.jp>\r\nReferences: <a@x.jp>\r\n <ref@example.jp>\r\nmail taro@example.jp or http://x.jp/a\r\n"_s);
    QString found;
    std::uint32_t start = 0;
    std::uint32_t length = 0;
    EXPECT_TRUE(window.FindMessageIdAt(14, 0, found, start, length));
    EXPECT_EQ(found, u"<abc@example.jp>"_s);
    EXPECT_EQ(start, 12u);
    EXPECT_FALSE(window.FindMessageIdAt(5, 2, found, start, length)) << "a continuation line starts with a blank";
    EXPECT_TRUE(window.FindMessageIdAt(15, 1, found, start, length)) << "the header's first line";
    EXPECT_TRUE(window.FindAddressAt(5, 3, found, start, length));
    EXPECT_EQ(found, u"taro@example.jp"_s);
    EXPECT_FALSE(window.FindAddressAt(2, 3, found, start, length));
    EXPECT_TRUE(window.FindUrlAt(24, 3, found, start, length)) << "the URL's first character";
    EXPECT_EQ(found, u"http://x.jp/a"_s);
    EXPECT_FALSE(window.FindUrlAt(37, 3, found, start, length)) << "just behind its last character";
}

TEST_F(CompositionCommands, SelectionUtilities)
{
    CTesmoEV& window = Open(u"ab\r\ncd\r\nef"_s);
    window.OnSelectAll();
    EXPECT_EQ(SelectedText(), u"ab\r\ncd\r\nef"_s);
    std::array<char16_t, 8> buffer{};
    // The range is given backwards, and the text still comes in reading order. Its four units need
    // a fifth for the closing NUL, so a buffer of four gets nothing rather than a cut text.
    window.SelectRange(4, 0);
    EXPECT_EQ(window.GetSelectedText(buffer), 4u) << "«ab» with its CR LF";
    EXPECT_EQ(QString::fromUtf16(buffer.data()), u"ab\r\n"_s);
    EXPECT_EQ(window.GetSelectedText(std::span(buffer).first(4)), 0u) << "no room for the NUL";
    window.CancelSelection(true);
    window.SelectRows(1, 2, true);
    EXPECT_EQ(SelectedText(), u"cd\r\nef"_s);
    // The search goes back from the offset to the CR at 2. No CR lies at or before offset 1, and
    // the answer is then -2, which is no offset.
    EXPECT_EQ(window.CrAtOrBefore(5), 2);
    EXPECT_EQ(window.CrAtOrBefore(1), -2);
    // Open replaces window_, so the reference taken at the top is no longer valid from here on.
    Open(QString()).OnSelectAll();
    EXPECT_FALSE(window_->SelectionActive()) << "select all in an empty document";
}

TEST_F(CompositionCommands, ThePrintedFormOfUnits)
{
    CTesmoEV& window = Open(u"a\tb\r\n\b\r\nc"_s);
    using Unit = CTesmoEV::PrintedUnit;
    // The tab prints as a blank, the CR as nothing, and the backspace character at offset 5 as a
    // rule. Offset 9 is the text's length: an offset behind the last unit is accepted and gives
    // Nothing.
    const std::pair<std::uint32_t, Unit> cases[] = {{0, Unit::Glyph}, {1, Unit::Blank}, {3, Unit::Nothing},
                                                    {5, Unit::Rule},  {8, Unit::Glyph}, {9, Unit::Nothing}};
    for (const auto& [offset, unit] : cases)
        EXPECT_EQ(window.PrintedFormOfUnit(offset), unit) << "offset " << offset;
}

// The mail window's message view as the editing window's host: what it was asked to show.
class ShownMessageHost : public EditorViewHost {
public:
    bool IsMainMessageView() const override { return true; }
    bool IsMessageEditMode() const override { return editMode; }
    void TurnMailEditOff() override { ++editModeOff; }
    void ShowConvertedMessage(const QString& text, int headerLines) override
    {
        shown = text;
        shownHeaderLines = headerLines;
    }
    bool editMode = false;
    int editModeOff = 0;
    QString shown;
    int shownHeaderLines = -1;
};

TEST_F(CompositionCommands, ConvertedTextAndARereadMessageKeepTheShownHeader)
{
    ShownMessageHost host;
    CTesmoEV& window = Open(QString(), &host);
    const QString message = u"From: a@example.jp\r\nSubject: 件名\r\n\r\n=?ISO-2022-JP?B?...?=\r\n"_s;
    window.ReplaceAllText(reinterpret_cast<const char16_t*>(message.utf16()), std::uint32_t(message.size()), true,
                          false, true, 2);
    // The literal's suffix takes the length from the literal, so the embedded NUL does not end the
    // string and size() covers the text behind it.
    const QString converted = u"復号した本文\r\n\0途中\r改行\r\n"_s;
    window.ShowConvertedText(reinterpret_cast<const char16_t*>(converted.utf16()), std::uint32_t(converted.size()));
    EXPECT_EQ(host.editModeOff, 1);
    EXPECT_EQ(host.shown, u"From: a@example.jp\r\nSubject: 件名\r\n\r\n復号した本文\r\n 途中改行\r\n"_s)
        << "NUL becomes a blank and a lone CR goes";
    EXPECT_EQ(host.shownHeaderLines, 2) << "the two header lines, not the empty one";

    const QString reread = u"From: b@example.jp\r\nX-Other: 1\r\n\r\n新しい本文\r\n"_s;
    // The fake host just records, so the window still holds the first message. Its header, up to
    // the empty line, replaces that of the reread text, and X-Other is dropped.
    EXPECT_EQ(window.ReplaceHeaderOfText(reread), u"From: a@example.jp\r\nSubject: 件名\r\n\r\n新しい本文\r\n"_s);
    // Both conditions are met from here on, the setting and the host's edit mode, and the text
    // comes back unchanged.
    const ScopedSetting<int> headerEdit{EnableHeaderEdit, 1};
    host.editMode = true;
    EXPECT_EQ(window.ReplaceHeaderOfText(reread), reread) << "a header edited in place stays as read";

    // A shown text without an empty line is all header: the converted text follows a blank line.
    const QString headerOnly = u"From: a@example.jp\r\n"_s;
    window.ReplaceAllText(reinterpret_cast<const char16_t*>(headerOnly.utf16()), std::uint32_t(headerOnly.size()), true,
                          false, true, 1);
    window.ShowConvertedText(u"x", 1);
    EXPECT_EQ(host.shown, u"From: a@example.jp\r\n\r\nx"_s);
}

// The mail window's panes as the program's frame keeps them.
class MailWindowPanes : public MessageViewNeighbours {
public:
    bool GetMailWindowLayout(std::array<int, 5>& values) const override
    {
        values = layout;
        return true;
    }
    void SetMailWindowLayout(const std::array<int, 5>& values) override { layout = values; }
    void RestoreMailWindowPanes() override { ++restored; }
    std::array<int, 5> layout{0, 1, 180, 240, 300};
    int restored = 0;
};

TEST_F(CompositionCommands, TheMailWindowsLayoutIsReachedOnlyFromItsMessageView)
{
    MailWindowPanes panes;
    MessageViewNeighbours* previous = SetMessageViewNeighbours(&panes);
    ShownMessageHost host;
    // A composer's window has no mail window around it.
    CTesmoEV& composer = Open(u"本文\r\n"_s, &host);
    int values[5] = {-1, -1, -1, -1, -1};
    EXPECT_FALSE(composer.GetMailWindowLayout(values[0], values[1], values[2], values[3], values[4]));
    EXPECT_FALSE(composer.RestoreMailWindowPanes());
    EXPECT_EQ(values[2], -1);

    doc_ = CTesmoDoc::Create(DocumentTemplate::MailWindow);
    SetText(*doc_, u"From: a@example.jp\r\n\r\n本文\r\n"_s);
    window_ = std::make_unique<CTesmoEV>(*doc_, &host);
    ASSERT_TRUE(window_->GetMailWindowLayout(values[0], values[1], values[2], values[3], values[4]));
    EXPECT_EQ(values[2], 180);
    EXPECT_TRUE(window_->SetMailWindowLayout(1, 0, 200, 260, 320));
    EXPECT_EQ(panes.layout, (std::array<int, 5>{1, 0, 200, 260, 320}));
    EXPECT_TRUE(window_->RestoreMailWindowPanes());
    EXPECT_EQ(panes.restored, 1);
    // host and panes are locals of this test. The window goes while both still stand, since the
    // fixture would destroy it only after them.
    window_.reset();
    SetMessageViewNeighbours(previous);
}

TEST_F(CompositionCommands, RecordedOperationsPlayBack)
{
    CTesmoEV& window = Open(u"abc\r\ndef\r\n"_s);
    CaretTo(0);
    // 20 Right, 17 End with Shift (a selection), 288 deletes it, 272 types, 256 runs a command.
    EXPECT_EQ(window.PlayOperation(OperationRight, 0, {}), 1);
    EXPECT_EQ(CaretOffset(), 1u);
    EXPECT_EQ(window.PlayOperation(OperationEnd, OperationFlagExtended, {}), 1);
    EXPECT_EQ(SelectedText(), u"bc"_s);
    EXPECT_EQ(window.PlayOperation(OperationDeletion, 1, {}), 1);
    EXPECT_EQ(Text(), u"a\r\ndef\r\n"_s);
    const QString typed = u"文字"_s;
    // Typed text travels as the raw bytes of its UTF-16 units, so these two characters are four
    // bytes.
    EXPECT_EQ(window.PlayOperation(OperationTypedText, 0,
                                   QByteArray(reinterpret_cast<const char*>(typed.utf16()), typed.size() * 2)),
              1);
    EXPECT_EQ(Text(), u"a文字\r\ndef\r\n"_s);
    EXPECT_EQ(window.PlayOperation(OperationCommand, SelectAllCommand, {}), 1);
    EXPECT_TRUE(window.SelectionActive());
    EXPECT_EQ(window.PlayOperation(OperationDown, 0, {}), 1);
    EXPECT_EQ(window.PlayOperation(OperationFindNext, 0, {}), 0) << "find records belong to the find dialog";
}

}  // namespace
